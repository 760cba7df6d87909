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
    enum Kind { Question, Notice, Input } kind;
    QString text;  // the question, the notice, or the input's prompt
    TChoices choices = TChoices::YesNo;
    TNoticeKind notice = TNoticeKind::Information;
    TNoticeClose close = TNoticeClose::Ok;
    QString caption;  // of an input
    QString preset;   // the value an input was preset to
  };

  TAnswer Confirm(const QString& text, TChoices choices) override {
    asked.push_back({TAsked::Question, text, choices});
    if (answers.empty()) return SafeAnswer(choices);
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Inform(const QString& text, TNoticeKind kind, TNoticeClose close = TNoticeClose::Ok) override {
    asked.push_back({TAsked::Notice, text, TChoices::YesNo, kind, close});
  }
  bool InputText(const QString& caption, const QString& prompt, QString& value) override {
    asked.push_back(
        {TAsked::Input, prompt, TChoices::YesNo, TNoticeKind::Information, TNoticeClose::Ok, caption, value});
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
};

}  // namespace talmaro::test
