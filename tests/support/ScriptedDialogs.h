#pragma once
// A dialog service for tests: records every message box, question and input
// box, and answers from a script queued by the test.

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/DialogService.h"

namespace talmaro::test {

struct ShownDialog {
  enum Kind { Message, Show, Input } kind;
  QString text;     // message text, or the prompt of an input box
  MsgDlgType type;  // for Message
  MsgDlgButtons buttons;
  QString caption;  // for Input
};

class ScriptedDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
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
  QStringList Texts() const;
  void Reset();
};

// Installs a fresh scripted service (done by the test main) and returns it.
ScriptedDialogs& InstallScriptedDialogs();
// The scripted service installed for the current test; reset between tests.
ScriptedDialogs& Script();

}  // namespace talmaro::test
