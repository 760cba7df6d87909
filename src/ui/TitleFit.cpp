#include "ui/TitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/TitleBar.h"

namespace talmaro {

namespace {

// Where a window's frame may lie: the available area of its screen.
QRect ScreenArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

constexpr char kFittedProperty[] = "talmaroTitleFitted";

// Fits each top-level window once, when it is first shown, before the
// window's own show handling; then once more when it is first exposed:
// under a window manager only then is the frame known (its title bar and
// borders, and where the manager put it), and the frame, not the guess of
// its title bar's height, is moved inside the screen.
class TTitleFitFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      FitFrameOnFirstExpose(watched);
      return false;
    }
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->property(kFittedProperty).toBool()) return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    window->setProperty(kFittedProperty, true);
    if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) {
      awaitingFrame_.insert(handle, window);
      connect(handle, &QObject::destroyed, this, [this, handle] { awaitingFrame_.remove(handle); });
    }
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      // A message box sizes itself from its layout whenever it is laid
      // out: its layout is made as wide as the title needs.
      if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int needed = TitleBarWidth(*box, box->windowTitle()) - margins.left() - margins.right();
        grid->setColumnMinimumWidth(grid->columnCount() - 1, needed);
      }
      return false;
    }
    FitToTitleAndScreen(*window);
    return false;
  }

 private:
  void FitFrameOnFirstExpose(QObject* watched) {
    auto* handle = qobject_cast<QWindow*>(watched);
    if (!handle || !handle->isExposed()) return;
    const auto waiting = awaitingFrame_.find(handle);
    if (waiting == awaitingFrame_.end()) return;
    const QPointer<QWidget> window = waiting.value();
    awaitingFrame_.erase(waiting);
    disconnect(handle, &QObject::destroyed, this, nullptr);
    if (window && !window->isMaximized() && !window->isFullScreen()) KeepFrameInsideScreen(*window);
  }

  // The shown windows whose frames are not yet known, by their native window.
  QHash<QWindow*, QPointer<QWidget>> awaitingFrame_;
};

}  // namespace

int TitleBarWidth(const QWidget& window, const QString& title) {
  const int needed = TitleBarWidth(window.font(), title);
  const QRect screen = ScreenArea(window);
  return screen.isValid() ? std::min(needed, screen.width()) : needed;
}

QSize SizeForTitle(const QWidget& dialog) {
  const QSize hint = dialog.sizeHint();
  return {std::max(hint.width(), TitleBarWidth(dialog, dialog.windowTitle())), hint.height()};
}

QPoint InsideScreen(const QRect& frame, const QRect& screen) {
  if (!screen.isValid()) return frame.topLeft();
  QRect inside = frame;
  if (inside.right() > screen.right()) inside.moveRight(screen.right());
  if (inside.bottom() > screen.bottom()) inside.moveBottom(screen.bottom());
  if (inside.left() < screen.left()) inside.moveLeft(screen.left());
  if (inside.top() < screen.top()) inside.moveTop(screen.top());
  return inside.topLeft();
}

void FitToTitleAndScreen(QWidget& window) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const int needed = TitleBarWidth(window, window.windowTitle());
  const int width = window.width();
  if (needed > width) {
    const bool fixed = window.minimumWidth() == window.maximumWidth();
    if (window.maximumWidth() < needed) window.setMaximumWidth(needed);
    if (fixed) window.setMinimumWidth(needed);
    window.resize(needed, window.height());
    // A dialog centred on its parent or the screen stays centred.
    if (qobject_cast<QDialog*>(&window) && !window.testAttribute(Qt::WA_Moved))
      window.move(window.x() - (needed - width) / 2, window.y());
  }
  KeepInsideScreen(window);
}

QSize SizeInsideScreen(const QWidget& window, const QSize& size) {
  const QRect screen = ScreenArea(window);
  if (!screen.isValid()) return size;
  return size.boundedTo(QSize(screen.width(), screen.height() - TitleBarHeight(window.font())));
}

void KeepInsideScreen(QWidget& window) {
  // The frame's top left corner is the window's position; its title bar
  // adds to the height.
  const QRect frame(window.pos(), QSize(window.width(), window.height() + TitleBarHeight(window.font())));
  const QPoint inside = InsideScreen(frame, ScreenArea(window));
  if (inside != window.pos()) window.move(inside);
}

void FitOnScreen(QWidget& window) {
  const QRect area = ScreenArea(window);
  if (!area.isValid()) return;
  QRect frame(window.geometry().topLeft(), window.size().boundedTo(area.size()));
  frame.moveTopLeft(InsideScreen(frame, area));
  if (frame != window.geometry()) window.setGeometry(frame);
}

void FitTitle(QWidget* window) {
  window->setMinimumWidth(std::max(window->minimumWidth(), TitleBarWidth(*window, window->windowTitle())));
}

void MoveFrameInsideScreen(QWidget& window, const QPoint& to) {
  const QPoint inside = InsideScreen(QRect(to, window.frameGeometry().size()), ScreenArea(window));
  // A window's position is its frame's.
  if (inside != window.pos()) window.move(inside);
}

void KeepFrameInsideScreen(QWidget& window) {
  // Without a frame (no window manager) the first fit stands.
  if (window.frameGeometry() == window.geometry()) return;
  MoveFrameInsideScreen(window, window.pos());
}

QString TitleWithMaximisedChild(const QString& title, const QString& mainTitle) {
  const QString lead = mainTitle + QStringLiteral(" - [");
  if (!title.startsWith(lead) || !title.endsWith(QLatin1Char(']'))) return title;
  return title.mid(lead.size(), title.size() - lead.size() - 1) + QStringLiteral(" - ") + mainTitle;
}

QObject* FitWindowsToTheirTitles(QApplication& app) {
  auto* filter = new TTitleFitFilter(&app);
  app.installEventFilter(filter);
  return filter;
}

}  // namespace talmaro
