#include "support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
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

class TModalGuard final : public QObject, public ::testing::EmptyTestEventListener {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isModal() || qobject_cast<QProgressDialog*>(window)) return false;
    if (IsExpected(*window)) return false;
    std::string what =
        std::string(window->metaObject()->className()) + " \"" + window->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(window)) what += " saying \"" + box->text().toStdString() + "\"";
    ADD_FAILURE() << "a modal window the test did not expect opened: " << what
                  << " (closed; a test that opens it on purpose says so with ExpectModal)";
    CloseLater(window);
    return false;
  }
  void OnTestStart(const ::testing::TestInfo&) override { Expected().clear(); }
  void OnTestEnd(const ::testing::TestInfo&) override { Expected().clear(); }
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
