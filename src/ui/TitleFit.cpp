#include "ui/TitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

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
// Set on a window placed where it opens when it was first shown: placed
// again when it is first exposed.
constexpr char kPlacedProperty[] = "talmaroPlacedWhereItOpens";
// A window's owner when it has no parent: the window active when it was
// first placed.
constexpr char kOwnerProperty[] = "talmaroOwner";
// Where a window opens (TOpensAt) when it was told.
constexpr char kOpensAtProperty[] = "talmaroOpensAt";
// Where its frame was last placed, and the window's size then.
constexpr char kPlacedAtProperty[] = "talmaroPlacedAt";
constexpr char kPlacedSizeProperty[] = "talmaroPlacedSize";
// Set on a window its user has pressed a key or a mouse button in.
constexpr char kTouchedProperty[] = "talmaroTouched";

// The program's main window (a shown main window other than Besides); null
// before it shows.
const QMainWindow* MainWindow(const QWidget* besides) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (const auto* main = qobject_cast<QMainWindow*>(top); main && main != besides && main->isVisible()) return main;
  return nullptr;
}

// The frame a shown window wears, as margins; none when the window manager
// has not framed it yet (or not in a way that holds it: a frame is known only
// some time after the window shows).
std::optional<QMargins> KnownFrame(const QWidget& window) {
  if (!window.isVisible()) return std::nullopt;
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  if (frame == client || !frame.contains(client)) return std::nullopt;
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  // A title bar on top.
  if (margins.top() < margins.bottom()) return std::nullopt;
  return margins;
}

// The frame the window manager draws around a window, as margins: nothing
// for a window without a frame; its own once the window manager has framed
// it; until then (a new window's own is known only some time after it
// shows) the main window's, or another shown window's, which differ at most
// by a resizable window's grip; a title bar before any is known.
QMargins FrameMargins(const QWidget& window) {
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  if (const auto own = KnownFrame(window)) return *own;
  const QMainWindow* main = MainWindow(&window);
  if (const auto known = main ? KnownFrame(*main) : std::nullopt) return *known;
  for (const QWidget* top : QApplication::topLevelWidgets())
    if (top != &window && !top->windowFlags().testFlag(Qt::FramelessWindowHint))
      if (const auto known = KnownFrame(*top)) return *known;
  return {0, TitleBarHeight(window.font()), 0, 0};
}

// A window's outer rectangle, its frame included.
QRect FrameOf(const QWidget& window) { return window.geometry().marginsAdded(FrameMargins(window)); }

// The window Window opens over: its parent's window, or, for a window
// without a parent or whose parent's window is hidden (a module whose panel
// shows in the main window), the one recorded when it was first placed (the
// active window then, or the modal one, or the main window).
QWidget* OwnerOf(QWidget& window) {
  if (QWidget* parent = window.parentWidget(); parent && parent->window()->isVisible()) return parent->window();
  const QVariant recorded = window.property(kOwnerProperty);
  if (recorded.isValid()) return recorded.value<QPointer<QWidget>>().data();
  QWidget* owner = QApplication::activeWindow();
  if (!owner || owner == &window) owner = QApplication::activeModalWidget();
  if (!owner || owner == &window) owner = const_cast<QMainWindow*>(MainWindow(&window));
  window.setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QWidget>(owner)));
  return owner;
}

// The main window's menu bar on the screen (a null rectangle when no main
// window shows one), and that main window.
std::pair<QRect, const QWidget*> MainMenu(const QWidget& window) {
  const QMainWindow* main = MainWindow(&window);
  const QWidget* menu = main ? main->menuWidget() : nullptr;
  if (!menu || !menu->isVisible()) return {QRect(), main};
  return {QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()), main};
}

// Widens Window to its title's width, as far as its frame fits the screen,
// and moves it inside the screen.
void FitToTitleAndScreen(QWidget& window) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const int needed = SizeInsideScreen(window, QSize(TitleBarWidth(window, window.windowTitle()), 0)).width();
  const int width = window.width();
  if (needed > width) {
    const bool fixed = window.minimumWidth() == window.maximumWidth();
    if (window.maximumWidth() < needed) window.setMaximumWidth(needed);
    if (fixed) window.setMinimumWidth(needed);
    window.resize(needed, window.height());
  }
  MoveInsideScreen(window);
}

// Fits each top-level window once, when it is first shown, before the
// window's own show handling; then once more when it is first exposed:
// under a window manager only then is the frame known (its title bar and
// borders, and where the manager put it), and the frame, not the guess of
// its title bar's height, is moved inside the screen. A window whose
// contents settle to another size after that, before its user has touched
// it or moved it, is placed again.
class TTitleFitFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      FitFrameOnFirstExpose(watched);
      return false;
    }
    if (event->type() == QEvent::LayoutRequest) {
      PlaceAgainOnceSettled(watched);
      return false;
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && watched->isWidgetType()) {
      static_cast<QWidget*>(watched)->window()->setProperty(kTouchedProperty, true);
      return false;
    }
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->property(kFittedProperty).toBool()) return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    window->setProperty(kFittedProperty, true);
    // The layouts of what was put into the window before it was shown
    // settle now, so that the window is placed at the size it opens with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A window its own code moved opens where it put it.
    if (window->testAttribute(Qt::WA_Moved) && !window->property(kOpensAtProperty).isValid())
      SetOpensAt(*window, TOpensAt::Anywhere);
    const bool placed = window->property(kOpensAtProperty).toInt() != static_cast<int>(TOpensAt::Anywhere);
    if (placed) window->setProperty(kPlacedProperty, true);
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
    } else {
      FitToTitleAndScreen(*window);
    }
    if (placed) PlaceWhereItOpens(*window);
    return false;
  }

 private:
  // A placed window whose layout is asked to settle (what it shows
  // changed) is placed again once it has, when it changed size and stands
  // where it was placed, untouched.
  void PlaceAgainOnceSettled(QObject* watched) {
    if (!watched->isWidgetType()) return;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isVisible() || !window->property(kPlacedProperty).toBool() ||
        window->property(kTouchedProperty).toBool())
      return;
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<QWidget>(window)] {
          if (window && window->isVisible() && !window->property(kTouchedProperty).toBool() &&
              window->size() != window->property(kPlacedSizeProperty).toSize() && StandsWherePlaced(*window))
            PlaceWhereItOpens(*window);
        },
        Qt::QueuedConnection);
  }

  void FitFrameOnFirstExpose(QObject* watched) {
    auto* handle = qobject_cast<QWindow*>(watched);
    if (!handle || !handle->isExposed()) return;
    const auto waiting = awaitingFrame_.find(handle);
    if (waiting == awaitingFrame_.end()) return;
    const QPointer<QWidget> window = waiting.value();
    awaitingFrame_.erase(waiting);
    disconnect(handle, &QObject::destroyed, this, nullptr);
    if (!window || window->isMaximized() || window->isFullScreen()) return;
    // The frame and the window's final size are known now.
    if (window->property(kPlacedProperty).toBool())
      PlaceWhereItOpens(*window);
    else
      MoveFrameInsideScreen(*window);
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

QPoint TopLeftInsideScreen(const QRect& frame, const QRect& screen, const QRect& menu) {
  if (!screen.isValid()) return frame.topLeft();
  QRect inside = frame;
  if (inside.right() > screen.right()) inside.moveRight(screen.right());
  if (inside.bottom() > screen.bottom()) inside.moveBottom(screen.bottom());
  if (inside.left() < screen.left()) inside.moveLeft(screen.left());
  if (inside.top() < screen.top()) inside.moveTop(screen.top());
  if (!menu.isNull() && inside.intersects(menu)) {
    // A window taller than the room below the menu stays where the screen
    // holds it whole.
    const QRect below = inside.translated(0, menu.bottom() + 1 - inside.top());
    if (below.bottom() <= screen.bottom()) inside = below;
  }
  return inside.topLeft();
}

void SetOpensAt(QWidget& window, TOpensAt at) { window.setProperty(kOpensAtProperty, static_cast<int>(at)); }

void PlaceWhereItOpens(QWidget& window) {
  if (!window.isWindow() || window.isMaximized() || window.isFullScreen()) return;
  const QVariant told = window.property(kOpensAtProperty);
  const TOpensAt at = told.isValid() ? static_cast<TOpensAt>(told.toInt()) : TOpensAt::Owner;
  if (at == TOpensAt::Anywhere) return;
  const QRect screen = ScreenArea(window);
  QWidget* owner = OwnerOf(window);
  const QMargins margins = FrameMargins(window);
  QRect frame = window.geometry().marginsAdded(margins);
  frame.moveCenter(at == TOpensAt::Screen || !owner ? screen.center() : FrameOf(*owner).center());
  if (at == TOpensAt::AboveOwner) frame.translate(0, -frame.height());
  auto [menu, main] = MainMenu(window);
  // A window over another window that covers the menu bar may cover it too.
  if (owner && owner != main && FrameOf(*owner).intersects(menu)) menu = QRect();
  frame.moveTopLeft(TopLeftInsideScreen(frame, screen, menu));
  window.setProperty(kPlacedAtProperty, frame.topLeft());
  window.setProperty(kPlacedSizeProperty, window.size());
  // The window itself, inside its frame: a window's position before the
  // window manager has framed it is that of its inside.
  window.setGeometry(frame.marginsRemoved(margins));
}

bool StandsWherePlaced(const QWidget& window) {
  const QVariant at = window.property(kPlacedAtProperty);
  // A window manager may shift a frame by a pixel or two.
  return at.isValid() && (FrameOf(window).topLeft() - at.toPoint()).manhattanLength() <= 4;
}

QSize SizeInsideScreen(const QWidget& window, const QSize& size) {
  const QRect screen = ScreenArea(window);
  if (!screen.isValid()) return size;
  // Its frame's sides and its title bar (at least the title bar's height
  // before the frame is known).
  const QMargins frame = FrameMargins(window);
  return size.boundedTo(QSize(screen.width() - frame.left() - frame.right(),
                              screen.height() - std::max(TitleBarHeight(window.font()), frame.top() + frame.bottom())));
}

void MoveInsideScreen(QWidget& window) {
  // The frame's top left corner is the window's position; its title bar
  // adds to the height.
  const QRect frame(window.pos(), QSize(window.width(), window.height() + TitleBarHeight(window.font())));
  const QPoint inside = TopLeftInsideScreen(frame, ScreenArea(window));
  if (inside != window.pos()) window.move(inside);
}

void MoveFrameInsideScreen(QWidget& window) {
  // Without a frame (no window manager) the first fit stands.
  if (window.frameGeometry() == window.geometry()) return;
  // A window's position is its frame's.
  const QPoint inside = TopLeftInsideScreen(window.frameGeometry(), ScreenArea(window));
  if (inside != window.pos()) window.move(inside);
}

void FitInsideScreen(QWidget& window) {
  // A maximised window is the window manager's to place.
  if (window.isMaximized() || window.isFullScreen()) return;
  const QRect area = ScreenArea(window);
  if (!area.isValid()) return;
  // Its frame, as a window is placed where it opens.
  const QMargins margins = FrameMargins(window);
  QRect frame = QRect(window.geometry().topLeft(), SizeInsideScreen(window, window.size())).marginsAdded(margins);
  frame.moveTopLeft(TopLeftInsideScreen(frame, area));
  if (frame.marginsRemoved(margins) != window.geometry()) window.setGeometry(frame.marginsRemoved(margins));
}

void WidenToTitle(QWidget& window) {
  window.setMinimumWidth(std::max(window.minimumWidth(), TitleBarWidth(window, window.windowTitle())));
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
