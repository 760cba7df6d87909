/*
 * Shows the program's questions and notices as message boxes, mapping the callers' own kinds and
 * choices to dialog types and buttons and the pressed button back to an answer.
 */
#include "database_ui/DialogQuestions.h"

#include "common/udmResources.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Error leaves the switch, so a value outside the enum is shown as an error too.
MsgDlgType TypeOf(TNoticeKind kind) {
  switch (kind) {
    case TNoticeKind::Information:
      return MsgDlgType::Information;
    case TNoticeKind::Warning:
      return MsgDlgType::Warning;
    case TNoticeKind::Error:
      break;
  }
  return MsgDlgType::Error;
}

}  // namespace

// The last button passed is the one that refuses: No where it is offered, otherwise Cancel.
// YesCancel is handled after the switch so that every path returns an answer.
TAnswer TDialogQuestions::Confirm(const QString& text, TChoices choices) {
  // A box closed without an answer (Escape) is Cancel, which changes
  // nothing either.
  switch (choices) {
    case TChoices::YesNo:
      return AnswerOf(MessageDlg(text, MsgDlgType::Warning, mbYesNo, mbNo));
    case TChoices::YesNoCancel:
      return AnswerOf(MessageDlg(text, MsgDlgType::Warning, mbYesNoCancel, mbNo));
    case TChoices::YesCancel:
      break;
  }
  return AnswerOf(MessageDlg(text, MsgDlgType::Warning, mbYes | mbCancel, mbCancel));
}

void TDialogQuestions::Inform(const QString& text, TNoticeKind kind, TNoticeClose close) {
  MessageDlg(text, TypeOf(kind), close == TNoticeClose::Cancel ? mbCancel : mbOK);
}

bool TDialogQuestions::InputText(const QString& caption, const QString& prompt, QString& value) {
  return InputQuery(caption, prompt, value);
}

// Only Retry gives true; any other result, such as Cancel, ends the attempts.
bool AskTryAgain(const QString& inUse) {
  return MessageDlg(inUse + QLatin1Char('\n') + Translate(QStringLiteral("Try again?")), MsgDlgType::Warning,
                    mbRetry | mbCancel, mbCancel) == mrRetry;
}

}  // namespace talmaro
