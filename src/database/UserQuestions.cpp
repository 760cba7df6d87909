/*
 * Turns choices and message box results into answers, and stands in for the user where no window
 * can ask: the choices become a set of buttons, the safe button of that set is looked up, and its
 * result is mapped back to an answer that is logged and returned.
 */
#include "database/UserQuestions.h"

#include "database/DatabaseLog.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// The buttons of the message box that offers Choices.
MsgDlgButtons ButtonsOf(TChoices choices) {
  switch (choices) {
    case TChoices::YesNo:
      return mbYesNo;
    case TChoices::YesNoCancel:
      return mbYesNoCancel;
    case TChoices::YesCancel:
      // Yes with Cancel is put together after the switch, as a pair of flags.
      break;
  }
  return mbYes | mbCancel;
}

}  // namespace

TAnswer SafeAnswer(TChoices choices) { return AnswerOf(SafeAnswer(ButtonsOf(choices))); }

TAnswer AnswerOf(int modalResult) {
  switch (modalResult) {
    case mrYes:
      return TAnswer::Yes;
    case mrNo:
      return TAnswer::No;
    default:
      return TAnswer::Cancel;
  }
}

QString AnswerName(TAnswer answer) {
  switch (answer) {
    case TAnswer::Yes:
      return QStringLiteral("Yes");
    case TAnswer::No:
      return QStringLiteral("No");
    case TAnswer::Cancel:
      break;
  }
  return QStringLiteral("Cancel");
}

TAnswer TNobodyToAsk::Confirm(const QString& text, TChoices choices) {
  const TAnswer answer = SafeAnswer(choices);
  qCWarning(lcDb).noquote() << "nobody to ask:" << text << "- answered" << AnswerName(answer);
  return answer;
}

// Warnings and errors share one log level, and the closing button is ignored, since no box is
// shown.
void TNobodyToAsk::Inform(const QString& text, TNoticeKind kind, TNoticeClose) {
  if (kind == TNoticeKind::Information)
    qCInfo(lcDb).noquote() << "nobody to tell:" << text;
  else
    qCWarning(lcDb).noquote() << "nobody to tell:" << text;
}

// The value parameter is not touched, so the caller's preset survives.
bool TNobodyToAsk::InputText(const QString& caption, const QString& prompt, QString&) {
  qCWarning(lcDb).noquote() << "nobody to ask:" << caption << prompt << "- given up";
  return false;
}

}  // namespace talmaro
