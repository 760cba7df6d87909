#include "ui/uLoadApp.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace talmaro {

namespace {

// The splash window is the window of a step that shows its own progress
// (made only where a window can be shown). Installed with this unit, which
// every program that shows a splash window links.
[[maybe_unused]] const bool splashIsLoadProgress = [] {
  SetLoadProgressWindowMaker([](bool animate) -> std::unique_ptr<TLoadProgress> {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<TfmLoadApp>(animate);
  });
  return true;
}();

}  // namespace

TfmLoadApp::TfmLoadApp(bool animate) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Loading Application"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* panel = new QWidget(this);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  panel->setPalette(pal);
  auto* lay = new QVBoxLayout(panel);
  lay->addWidget(new QLabel(QStringLiteral("Loading..."), panel));
  lbLoad = new QLabel(panel);
  lay->addWidget(lbLoad);
  gb = new QProgressBar(panel);
  gb->setRange(0, 7);
  gb->setValue(0);
  gb->setTextVisible(false);
  gb->setStyleSheet(
      QStringLiteral("QProgressBar{background:white;border:1px solid #0000c0}"
                     "QProgressBar::chunk{background:#0000ff}"));
  lay->addWidget(gb);
  im = new QLabel(panel);
  im->setText(QStringLiteral("..."));
  im->setVisible(animate);
  lay->addWidget(im);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  resize(360, 120);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  show();
  qApp->installEventFilter(this);
}

TfmLoadApp::~TfmLoadApp() = default;

bool TfmLoadApp::eventFilter(QObject* watched, QEvent* event) {
  // A modal window (a warning or question of the start-up) must not stay
  // hidden under this window, which stays on top: it steps aside until the
  // last such window is gone.
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w == this || !w->isWindow() || !w->isModal()) return false;
  if (type == QEvent::Show) {
    if (!isVisible() && modalShown_.isEmpty()) return false;
    if (!modalShown_.contains(w)) modalShown_ << w;
    hide();
  } else if (modalShown_.removeAll(w) > 0) {
    modalShown_.removeIf([](const QPointer<QWidget>& shown) { return shown.isNull(); });
    if (modalShown_.isEmpty()) show();
  }
  return false;
}

void TfmLoadApp::SetStatus(const QString& text, bool hideGauge) {
  lbLoad->setText(text);
  lbLoad->repaint();
  gb->setVisible(!hideGauge);
  QCoreApplication::processEvents();
}

void TfmLoadApp::SetMax(int value) { gb->setMaximum(value); }

void TfmLoadApp::SetProgress(int value) {
  progress_ = value;
  gb->setValue(std::clamp(value, gb->minimum(), gb->maximum()));
}

int TfmLoadApp::Max() const { return gb->maximum(); }
QString TfmLoadApp::Status() const { return lbLoad->text(); }
bool TfmLoadApp::GaugeVisible() const { return !gb->isHidden(); }
bool TfmLoadApp::AnimationRunning() const { return !im->isHidden(); }

}  // namespace talmaro
