#include "database/UserQuestions.h"

#include "database/DatabaseLog.h"

namespace talmaro {

TAnswer SafeAnswer(TChoices choices) { return choices == TChoices::YesCancel ? TAnswer::Cancel : TAnswer::No; }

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

void TNobodyToAsk::Inform(const QString& text, TNoticeKind kind, TNoticeClose) {
  if (kind == TNoticeKind::Information)
    qCInfo(lcDb).noquote() << "nobody to tell:" << text;
  else
    qCWarning(lcDb).noquote() << "nobody to tell:" << text;
}

bool TNobodyToAsk::InputText(const QString& caption, const QString& prompt, QString&) {
  qCWarning(lcDb).noquote() << "nobody to ask:" << caption << prompt << "- given up";
  return false;
}

}  // namespace talmaro
