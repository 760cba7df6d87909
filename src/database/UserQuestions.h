#pragma once
// The questions and notices the data layers (the database library and the
// core of the controller link) put to the user. They show no window of
// their own: the program installs on its engine (TdmSQLEngine::SetQuestions)
// an implementation that asks through its windows (TDialogQuestions,
// database_ui/DialogQuestions.h), and every question and notice of the data
// modules goes through the engine's Questions().
//
// Where none is installed nobody is asked (TNobodyToAsk): a question takes
// its safe answer, the one every question gets that nobody can answer
// (SafeAnswer of platform/DialogService.h: No to what would delete or
// replace something, Cancel where the question offers no No), an input
// that is required is given up, so that what needed it stops, and every
// question and notice is logged under the database's category: nothing
// passes unseen.

#include <QString>

namespace talmaro {

// The answer to a confirmation.
enum class TAnswer { Yes, No, Cancel };
// The answers a confirmation offers. Enter gives the safe one (SafeAnswer),
// and so does nobody.
enum class TChoices { YesNo, YesNoCancel, YesCancel };
// How a notice looks.
enum class TNoticeKind { Information, Warning, Error };
// The button that closes a notice: OK, or Cancel for a notice that refuses
// what was asked.
enum class TNoticeClose { Ok, Cancel };

class IUserQuestions {
 public:
  virtual ~IUserQuestions() = default;
  // Asks Text, offering Choices; the safe answer is the default (Enter).
  virtual TAnswer Confirm(const QString& text, TChoices choices) = 0;
  // Tells Text; returns when the user has read it.
  virtual void Inform(const QString& text, TNoticeKind kind, TNoticeClose close = TNoticeClose::Ok) = 0;
  // Asks for a text (Caption over Prompt, preset to Value): true, with Value
  // as given, when the user gave one; false, Value unchanged, when the user
  // gave up.
  virtual bool InputText(const QString& caption, const QString& prompt, QString& value) = 0;
};

// The harmless answer among Choices: the safe answer of the message box
// that offers them (No, or Cancel where there is no No).
TAnswer SafeAnswer(TChoices choices);
// The answer a message box's modal result gives: Yes, No, and Cancel for
// any other (a box closed without an answer changes nothing either).
TAnswer AnswerOf(int modalResult);
// "Yes", "No", "Cancel", as the log says them.
QString AnswerName(TAnswer answer);

// The questions where nobody can be asked: each question gets its safe
// answer, an input is given up, and everything is logged (talmaro.db).
class TNobodyToAsk final : public IUserQuestions {
 public:
  TAnswer Confirm(const QString& text, TChoices choices) override;
  void Inform(const QString& text, TNoticeKind kind, TNoticeClose close = TNoticeClose::Ok) override;
  bool InputText(const QString& caption, const QString& prompt, QString& value) override;
};

}  // namespace talmaro
