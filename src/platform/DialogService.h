#pragma once
// Every message box, question and input box of both programs goes through
// one replaceable service: this is the one way to ask. The code with
// windows calls MessageDlg and its kin; the data layers ask through their
// engine's questions (database/UserQuestions.h) and the send through its
// feedback (setup/send/SendFeedback.h), and the programs answer both with
// this service. A program with windows installs the one that shows boxes
// (TWindowDialogs, ui/WindowDialogs.h); until then, and in a program
// without windows, nobody is asked (TUnattendedDialogs). Tests install a
// scripted one that records what was shown and answers from a script, so
// every path that asks the user can run headless. No widget is named here:
// every library without windows links this one.

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace talmaro {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box, combined as a set.
enum MsgDlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
};
using MsgDlgButtons = unsigned;
constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results of dialogs and message boxes.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

// The name of a modal result as a log says it ("Yes", "No", "Cancel"...);
// a value of none of them is given as "result N".
QString ModalResultName(int result);

class DialogService {
 public:
  virtual ~DialogService() = default;
  // A message box with a type and a set of buttons; answers the modal result
  // of the button pressed.
  virtual int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) = 0;
  // The same box with DefaultButton (one of Buttons) as the one Enter
  // presses: a destructive question defaults to its harmless answer. A
  // service that shows no box answers as MessageDlg does.
  virtual int MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                                    [[maybe_unused]] MsgDlgButton defaultButton) {
    return MessageDlg(text, type, buttons);
  }
  // A plain information box with one OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // An input box: true and Value changed when the user pressed OK.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
};

// The answer of a question that nobody can answer, among the Buttons it
// offers: No, else Cancel, else OK, so that nothing is deleted, given up on
// or sent on a guess. Every answer given without a person takes it: the
// unattended answers below and the data layers' (TNobodyToAsk).
ModalResult SafeAnswer(MsgDlgButtons buttons);

// The answers when nobody can be asked: a program without any display (the
// unattended send), one that closes at the system's request, or one that
// installed no service. Every message is logged; a question takes its safe
// answer (SafeAnswer); an input box is cancelled.
class TUnattendedDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
};

// The installed service (nobody's answers, TUnattendedDialogs, unless
// replaced).
DialogService& Dialogs();
// Install a service (null: nobody's answers); the previous one is returned
// to the caller.
std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service);

// Shorthands used throughout the code.
int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
// With the button Enter presses (e.g. mbNo for a question that destroys data).
int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgButton defaultButton);
void ShowMessage(const QString& text);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

// Says on standard error, once per program run, that the start was
// refused: "<program>: the program did not start (exit code N): <reason>",
// one line whatever lines the reason has (OneLine). Later calls say
// nothing; answers whether this call said it.
bool SayRefusedStart(int exitCode, const QString& reason);

// A text of several lines (a message box's, a send's rows) as one line:
// its lines trimmed, the empty ones dropped, joined by a blank.
QString OneLine(const QString& text);

// The text of an exception as a message shows it. The programs' exceptions
// carry their text in UTF-8 (QString::toStdString), whatever the locale, so
// it is read back as UTF-8.
QString ExceptionText(const std::exception& e);

// The silent stop of an operation after its message has been shown: the
// operation throws EAbort, and the event loop boundary that started it
// catches it quietly.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

}  // namespace talmaro
