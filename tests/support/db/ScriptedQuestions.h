#pragma once
// The questions of the data layers answered from a script, for tests that
// look at what the data modules ask and tell and at the effect of each
// answer without any window: every question, notice and input is recorded;
// questions take the queued answers (none left: the safe answer), inputs
// the queued texts (none left: given up).

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "database/UserQuestions.h"

namespace talmaro::test {

class ScriptedQuestions final : public IUserQuestions {
 public:
  struct TAsked {
    enum Kind { Question, Notice, Input } kind = Question;
    QString text;  // the question, the notice, or the input's prompt
    TChoices choices = TChoices::YesNo;
    TNoticeKind notice = TNoticeKind::Information;
    TNoticeClose close = TNoticeClose::Ok;
    QString caption;  // of an input
    QString preset;   // the value an input was preset to
  };

  TAnswer Confirm(const QString& text, TChoices choices) override {
    TAsked& a = Record(TAsked::Question, text);
    a.choices = choices;
    if (answers.empty()) return SafeAnswer(choices);
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Inform(const QString& text, TNoticeKind kind, TNoticeClose close = TNoticeClose::Ok) override {
    TAsked& a = Record(TAsked::Notice, text);
    a.notice = kind;
    a.close = close;
  }
  bool InputText(const QString& caption, const QString& prompt, QString& value) override {
    TAsked& a = Record(TAsked::Input, prompt);
    a.caption = caption;
    a.preset = value;
    if (inputs.empty() || !inputs.front()) {
      if (!inputs.empty()) inputs.pop_front();
      return false;
    }
    value = *inputs.front();
    inputs.pop_front();
    return true;
  }

  // The texts of everything asked and told, in order.
  QStringList Texts() const {
    QStringList texts;
    for (const TAsked& a : asked) texts << a.text;
    return texts;
  }

  std::deque<TAnswer> answers;
  // The text typed into each input; nullopt: given up.
  std::deque<std::optional<QString>> inputs;
  std::vector<TAsked> asked;

 private:
  TAsked& Record(TAsked::Kind kind, const QString& text) {
    TAsked& a = asked.emplace_back();
    a.kind = kind;
    a.text = text;
    return a;
  }
};

}  // namespace talmaro::test
