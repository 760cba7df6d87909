#pragma once
// A dialog service for tests: records every message box, question and input
// box, and answers from a script queued by the test.

#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DialogService.h"

class QMessageBox;

namespace talmaro::test {

struct ShownDialog {
  enum Kind { Message, Show, Input } kind;
  QString text;     // message text, or the prompt of an input box
  MsgDlgType type;  // for Message
  MsgDlgButtons buttons;
  QString caption;  // for Input
  // The button Enter would press, for a Message that names one.
  MsgDlgButton defaultButton = MsgDlgButton(0);
};

class ScriptedDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
  int MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                            MsgDlgButton defaultButton) override;
  void ShowMessage(const QString& text) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;

  // Answers for the next message boxes, in order. With an empty script a
  // message box answers the first of Yes, OK of its buttons, else the first.
  std::deque<int> answers;
  // Answers for the next input boxes: the text typed, or nothing = Cancel.
  struct InputAnswer {
    bool ok;
    QString value;
  };
  std::deque<InputAnswer> inputs;

  std::vector<ShownDialog> shown;
  // Called as each message box is shown, to look at the windows around it.
  std::function<void(const ShownDialog&)> onShown;
  QStringList Texts() const;
  void Reset();
};

// The program's own message boxes in place of the script while the object
// lives, to see what a person sees and presses: every box that comes up is
// recorded (its text and the caption of the button Enter presses) and
// handed to Answer, which must end it.
class ProgramMessageBoxes {
 public:
  explicit ProgramMessageBoxes(std::function<void(QMessageBox&)> answer);
  ~ProgramMessageBoxes();
  ProgramMessageBoxes(const ProgramMessageBoxes&) = delete;
  ProgramMessageBoxes& operator=(const ProgramMessageBoxes&) = delete;

  QStringList texts;
  QStringList defaults;  // "" for a box without a default button

 private:
  std::unique_ptr<DialogService> script_;
  std::function<void(QMessageBox&)> answer_;
  QTimer timer_;
};
// Presses Enter in a message box.
void PressEnter(QMessageBox& box);
// An answer for ProgramMessageBoxes: Yes clicked on the first Yes boxes,
// then Enter pressed on every later one.
std::function<void(QMessageBox&)> YesThenEnter(int yes);

// Installs a fresh scripted service (done by the test main) and returns it.
ScriptedDialogs& InstallScriptedDialogs();
// The scripted service installed for the current test; reset between tests.
ScriptedDialogs& Script();

}  // namespace talmaro::test
