/*
 * Answers the program's dialogs in tests in two ways. ScriptedDialogs opens no window: it records
 * each request in shown and takes the reply from a queue, or a fixed fallback when the queue is
 * empty. ProgramMessageBoxes instead puts the real dialogs in place for its lifetime and answers
 * each message box from a timer. InstallScriptedDialogs has to run before Script, which
 * dereferences the pointer set there.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/ModalGuard.h"
#include "ui/WindowDialogs.h"

namespace talmaro::test {

namespace {
// Not the owner: the object belongs to whoever holds the dialog service, which is
// ProgramMessageBoxes while one lives.
ScriptedDialogs* current = nullptr;

// Clears the script before every test so that answers never leak between tests.
class ResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (current) current->Reset();
  }
};
}  // namespace

int ScriptedDialogs::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
  shown.push_back({ShownDialog::Message, text, type, buttons, {}});
  // Runs before the queue is read, so the callback can still push the answer to this very message.
  if (onShown) onShown(shown.back());
  if (!answers.empty()) {
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  if (buttons & mbYes) return mrYes;
  if (buttons & mbOK || buttons == 0) return mrOk;
  // Without Yes or OK the lowest set bit decides, and its number is the index into results: with
  // bits 1 and 3 set, the answer is mrNo. The table must keep the order of the button bits.
  for (unsigned bit = 0; bit < 10; ++bit)
    if (buttons & (1u << bit)) {
      static constexpr int results[] = {mrYes,   mrNo,     mrOk,  mrCancel,  mrAbort,
                                        mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll};
      return results[bit];
    }
  return mrOk;
}

int ScriptedDialogs::MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                                           MsgDlgButton defaultButton) {
  const int answer = MessageDlg(text, type, buttons);
  // Filled in after MessageDlg returns, so onShown does not see the default button.
  shown.back().defaultButton = defaultButton;
  return answer;
}

void ScriptedDialogs::ShowMessage(const QString& text) {
  shown.push_back({ShownDialog::Show, text, MsgDlgType::Custom, mbOK, {}});
}

bool ScriptedDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  shown.push_back({ShownDialog::Input, prompt, MsgDlgType::Custom, mbOKCancel, caption});
  // With no input queued the query counts as cancelled, and value is written only on an accepted
  // answer.
  if (inputs.empty()) return false;
  const InputAnswer a = inputs.front();
  inputs.pop_front();
  if (a.ok) value = a.value;
  return a.ok;
}

QStringList ScriptedDialogs::Texts() const {
  QStringList out;
  for (const auto& d : shown) out << d.text;
  return out;
}

void ScriptedDialogs::Reset() {
  answers.clear();
  inputs.clear();
  shown.clear();
  // Dropped with the rest, as the callback may refer to locals of a test that has ended.
  onShown = nullptr;
}

ProgramMessageBoxes::ProgramMessageBoxes(std::function<void(QMessageBox&)> answer)
    : script_(SetDialogService(std::make_unique<TWindowDialogs>())), answer_(std::move(answer)) {
  ExpectModal<QMessageBox>();
  timer_.setInterval(5);
  // The box blocks its caller in its own event loop, and the timer still ticks there, which is how
  // the answer gets in.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box is answered once; its answer may bring up the next one.
    if (!box || box->property("talmaroAnswered").toBool()) return;
    box->setProperty("talmaroAnswered", true);
    texts << box->text();
    // A box without a default button adds an empty text, so defaults and texts keep matching
    // indexes.
    defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
    answer_(*box);
  });
  timer_.start();
}

ProgramMessageBoxes::~ProgramMessageBoxes() {
  timer_.stop();
  SetDialogService(std::move(script_));
}

void PressEnter(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }

std::function<void(QMessageBox&)> YesThenEnter(int yes) {
  // Shared, so that copies of the returned function count together. With yes at 2, the first two
  // boxes get Yes and the third gets Enter.
  auto answered = std::make_shared<int>(0);
  return [answered, yes](QMessageBox& box) {
    if ((*answered)++ >= yes) {
      PressEnter(box);
      return;
    }
    for (QAbstractButton* b : box.buttons())
      if (b->text() == QLatin1String("&Yes")) b->click();
  };
}

ScriptedDialogs& InstallScriptedDialogs() {
  auto owned = std::make_unique<ScriptedDialogs>();
  current = owned.get();
  SetDialogService(std::move(owned));
  // One listener is enough for repeated installs, since it reads current anew at each test start.
  static bool listening = false;
  if (!listening) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    listening = true;
  }
  return *current;
}

ScriptedDialogs& Script() { return *current; }

}  // namespace talmaro::test
