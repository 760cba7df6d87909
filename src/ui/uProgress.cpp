/*
 * Builds a frameless please-wait window whose timer, once started, pumps the event queue, and
 * offers a blocking wait that keeps events running.
 */
#include "ui/uProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace talmaro {

TfmProgress::TfmProgress() : QWidget(nullptr, Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("On Progress..."));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Please Wait While Working"), this));
  tiApp = new QTimer(this);
  tiApp->setInterval(100);
  connect(tiApp, &QTimer::timeout, this, [] { QCoreApplication::processEvents(); });
}

void TfmProgress::SetActive(bool) {}

void WaitWithMessages(int milliseconds) {
  // With no application object it returns at once, without waiting.
  if (!QCoreApplication::instance()) return;
  QElapsedTimer clock;
  clock.start();
  // Sleep in the event loop rather than spin: events are handled as they come.
  while (clock.elapsed() <= milliseconds) {
    QEventLoop loop;
    // The extra millisecond carries the clock past the limit: 40 of 100 ms gone gives 61.
    QTimer::singleShot(std::max<qint64>(1, milliseconds - clock.elapsed() + 1), &loop, &QEventLoop::quit);
    loop.exec();
  }
}

}  // namespace talmaro
