#include "support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <set>
#include <string>

namespace talmaro::test {

namespace {

// The classes the running test expects; "QWidget" expects any window.
std::set<std::string>& Expected() {
  static std::set<std::string> classes;
  return classes;
}

// A window that only shows progress (a progress bar, no button to press):
// it asks nothing of the test and goes when the work it shows ends.
bool OnlyShowsProgress(const QWidget& window) {
  return qobject_cast<const QProgressDialog*>(&window) ||
         (window.findChild<QProgressBar*>() && !window.findChild<QAbstractButton*>());
}

bool IsExpected(const QWidget& window) {
  for (const std::string& name : Expected())
    if (window.inherits(name.c_str())) return true;
  return false;
}

// Closes a window as Escape would, once its own event loop runs.
void CloseLater(QWidget* window) {
  QTimer::singleShot(0, window, [guarded = QPointer<QWidget>(window)] {
    if (!guarded || !guarded->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(guarded.data()))
      dialog->reject();
    else
      guarded->close();
  });
}

// How long a modal window the test did not declare may wait for an answer:
// a test that drives one answers it within moments, one that nobody
// answers would wait until the run's time limit.
int AnswerLimitMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("TALMARO_MODAL_ANSWER_MS", &ok);
  return ok && ms > 0 ? ms : 15000;
}

class TModalGuard final : public QObject, public ::testing::EmptyTestEventListener {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isModal() || OnlyShowsProgress(*window)) return false;
    if (IsExpected(*window)) return false;
    // Each showing is timed on its own: a window shown again starts anew.
    const int showing = ++showings_;
    window->setProperty("talmaroModalShowing", showing);
    QTimer::singleShot(AnswerLimitMs(), window, [window, showing] {
      if (!window->isVisible() || window->property("talmaroModalShowing").toInt() != showing) return;
      if (!window->isModal()) return;
      std::string what =
          std::string(window->metaObject()->className()) + " \"" + window->windowTitle().toStdString() + "\"";
      if (auto* box = qobject_cast<QMessageBox*>(window)) what += " saying \"" + box->text().toStdString() + "\"";
      ADD_FAILURE() << "a modal window the test did not expect waited " << AnswerLimitMs()
                    << " ms for an answer: " << what
                    << " (closed; a test that keeps one open on purpose says so with ExpectModal)";
      CloseLater(window);
    });
    return false;
  }
  void OnTestStart(const ::testing::TestInfo&) override { Expected().clear(); }
  void OnTestEnd(const ::testing::TestInfo&) override { Expected().clear(); }

 private:
  int showings_ = 0;
};

}  // namespace

void InstallModalGuard() {
  // Owned by GoogleTest's listeners, which outlive every test.
  auto* guard = new TModalGuard;
  qApp->installEventFilter(guard);
  ::testing::UnitTest::GetInstance()->listeners().Append(guard);
}

void ExpectModal(const char* className) { Expected().insert(className); }

void ExpectAnyModal() { Expected().insert("QWidget"); }

}  // namespace talmaro::test
