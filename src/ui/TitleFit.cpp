#include "ui/TitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/TitleBar.h"

namespace talmaro {

namespace {

// Where a window's frame may lie: the available area of its screen.
QRect ScreenArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Where a window opens (TOpensAt) when it was told.
constexpr char kOpensAtProperty[] = "talmaroOpensAt";

TOpensAt OpensAt(const QWidget& window) {
  const QVariant told = window.property(kOpensAtProperty);
  return told.isValid() ? static_cast<TOpensAt>(told.toInt()) : TOpensAt::Owner;
}

// The windows the fitting opens: windows of their own on the screen (not a
// menu popping up or a tool tip).
bool OpenedByTheFitting(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  const Qt::WindowType type = widget.windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The program's main window (a shown main window other than Besides); null
// before it shows.
const QMainWindow* MainWindow(const QWidget* besides) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (const auto* main = qobject_cast<QMainWindow*>(top); main && main != besides && main->isVisible()) return main;
  return nullptr;
}

// The frame a shown window wears, as margins; none when the window manager
// has not framed it (yet).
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
// it; until then (a new window's own is known only once it shows) the main
// window's, or another shown window's, which differ at most by a resizable
// window's grip; a title bar before any is known.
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
// shows in the main window), the active window as it opens, or the modal
// one, or the main window.
const QWidget* OwnerOf(const QWidget& window) {
  if (QWidget* parent = window.parentWidget(); parent && parent->window()->isVisible()) return parent->window();
  const QWidget* owner = QApplication::activeWindow();
  if (!owner || owner == &window) owner = QApplication::activeModalWidget();
  if (!owner || owner == &window) owner = MainWindow(&window);
  return owner == &window ? nullptr : owner;
}

// The menu bar a window keeps clear of, on the screen: the main window's,
// unless the window is the main window, opens where its code put it, or
// opens over another window that covers the menu bar itself. A null
// rectangle when there is none to keep clear of.
QRect MenuToKeepClear(const QWidget& window, const QWidget* owner) {
  const QMainWindow* main = MainWindow(&window);
  const QWidget* menu = main ? main->menuWidget() : nullptr;
  if (!menu || !menu->isVisible() || OpensAt(window) == TOpensAt::Anywhere) return {};
  const QRect bar(menu->mapToGlobal(QPoint(0, 0)), menu->size());
  if (owner && owner != main && FrameOf(*owner).intersects(bar)) return {};
  return bar;
}

// The size Window opens with: the size Qt gives a window of its layout,
// reckoned from what the window holds now, unless its code sized it; as
// wide as its title needs; no larger than the screen holds it, frame and
// all.
void SizeForOpening(QWidget& window) {
  // The layouts of what was put into the window before it is shown settle
  // now (its show handling may have filled or hidden parts of it).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (!window.testAttribute(Qt::WA_Resized)) {
    window.adjustSize();
    // Sized as Qt sizes it, not by its code: as Qt leaves a window it sized.
    window.setAttribute(Qt::WA_Resized, false);
  }
  const int title = SizeInsideScreen(window, QSize(TitleBarWidth(window, window.windowTitle()), 0)).width();
  if (title > window.width()) {
    const bool fixed = window.minimumWidth() == window.maximumWidth();
    if (window.maximumWidth() < title) window.setMaximumWidth(title);
    if (fixed) window.setMinimumWidth(title);
    window.resize(title, window.height());
  }
  const QSize inside = SizeInsideScreen(window, window.size());
  if (inside != window.size()) window.resize(inside);
}

// The frame of Window (its inside at Inside, its frame's margins Margins)
// where it opens (SetOpensAt): centred there, inside the screen and clear of
// the main window's menu bar. A window that opens where its code put it is
// only kept inside the screen. Owner: the window it opens over.
QRect OpeningFrame(const QWidget& window, const QWidget* owner, const QRect& inside, const QMargins& margins) {
  const TOpensAt at = OpensAt(window);
  QRect frame = inside.marginsAdded(margins);
  if (at != TOpensAt::Anywhere) {
    frame.moveCenter(at == TOpensAt::Screen || !owner ? ScreenArea(window).center() : FrameOf(*owner).center());
    if (at == TOpensAt::AboveOwner) frame.translate(0, -frame.height());
  }
  frame.moveTopLeft(TopLeftInsideScreen(frame, ScreenArea(window), MenuToKeepClear(window, owner)));
  return frame;
}

// Places Window where it opens, its frame as reckoned before the window
// manager has drawn it; returns the top left of its inside.
QPoint PlaceForOpening(QWidget& window, const QWidget* owner) {
  const QMargins margins = FrameMargins(window);
  // The window itself, inside its frame: a window's position before the
  // window manager has framed it is that of its inside. Asked of the native
  // window too: a size set before (Qt's own resize takes the place the
  // window system last reported) must not leave it elsewhere.
  const QRect inside = OpeningFrame(window, owner, window.geometry(), margins).marginsRemoved(margins);
  window.setGeometry(inside);
  if (QWindow* handle = window.windowHandle(); handle && handle->geometry() != inside) handle->setGeometry(inside);
  return inside.topLeft();
}

}  // namespace

// Sees each top-level window the moment before the window system shows it
// (its native window's show, which follows the widget's own show handling)
// and hands it to the window's opening.
class TWindowFitting final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWindowType()) return false;
    auto* handle = static_cast<QWindow*>(watched);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->windowHandle() == handle && OpenedByTheFitting(*window)) {
        TWindowOpening* opening = TWindowOpening::Of(*window);
        if (!opening) opening = new TWindowOpening(*window);
        opening->Showing(*handle);
        break;
      }
    return false;
  }
};

TWindowOpening::TWindowOpening(QWidget& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("talmaroWindowOpening"));
}

TWindowOpening* TWindowOpening::Of(const QWidget& window) {
  return window.findChild<TWindowOpening*>(QStringLiteral("talmaroWindowOpening"), Qt::FindDirectChildrenOnly);
}

void TWindowOpening::Showing(QWindow& handle) {
  // The native window a window shows in (made anew when the window's kind
  // changes).
  if (handle_ != &handle) {
    if (handle_) handle_->removeEventFilter(this);
    handle_ = &handle;
    handle.installEventFilter(this);
  }
  placed_ = false;
  awaitingExposure_ = true;
  awaitingMove_ = false;
  owner_ = OwnerOf(window_);
  if (shownBefore_ || window_.isMaximized() || window_.isFullScreen()) return;
  shownBefore_ = true;
  // A window its own code moved opens where it put it.
  if (window_.testAttribute(Qt::WA_Moved) && !window_.property(kOpensAtProperty).isValid())
    SetOpensAt(window_, TOpensAt::Anywhere);
  SizeForOpening(window_);
  openedAt_ = PlaceForOpening(window_, owner_);
}

bool TWindowOpening::eventFilter(QObject* watched, QEvent* event) {
  if (watched != handle_) return false;
  if (event->type() == QEvent::Expose && awaitingExposure_ && handle_->isExposed()) {
    awaitingExposure_ = false;
    // The frame is known now: the window manager draws it before it shows
    // the window.
    KeepInsideScreen();
  } else if (event->type() == QEvent::Move && awaitingMove_) {
    SetPlaced();
  }
  return false;
}

void TWindowOpening::KeepInsideScreen() {
  // What the window system says of a window's place while the window
  // manager frames it may be a step on the way (its place inside the frame,
  // or the frame's before it is moved). So a window shown for the first time
  // is judged by where it was placed, with the frame now drawn: a frame
  // other than the one reckoned moves it, once, to where that frame belongs.
  // A window shown again is moved inside the screen and clear of the menu
  // bar where it is not. Placed once the window system has moved it.
  const std::optional<QPoint> openedAt = std::exchange(openedAt_, std::nullopt);
  if (window_.isMaximized() || window_.isFullScreen()) {
    SetPlaced();
    return;
  }
  const QMargins margins = FrameMargins(window_);
  QPoint wanted;  // the frame's top left (a window's move is its frame's)
  if (openedAt) {
    const QRect frame = OpeningFrame(window_, owner_, QRect(*openedAt, window_.size()), margins);
    if (frame.marginsRemoved(margins).topLeft() == *openedAt) {
      SetPlaced();
      return;
    }
    wanted = frame.topLeft();
  } else {
    const QRect frame = FrameOf(window_);
    wanted = TopLeftInsideScreen(frame, ScreenArea(window_), MenuToKeepClear(window_, owner_));
    if (wanted == frame.topLeft()) {
      SetPlaced();
      return;
    }
  }
  awaitingMove_ = true;
  window_.move(wanted);
}

void TWindowOpening::SetPlaced() {
  awaitingMove_ = false;
  placed_ = true;
  Q_EMIT Placed();
}

bool WaitUntilPlaced(const QWidget& window, int limitMs) {
  if (!OpenedByTheFitting(window)) return true;
  // The fitting meets a window as it shows: before that it has none.
  const QPointer<TWindowOpening> opening = TWindowOpening::Of(window);
  if (!opening || opening->IsPlaced()) return true;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(opening, &TWindowOpening::Placed, &loop, &QEventLoop::quit);
  QObject::connect(opening, &QObject::destroyed, &loop, &QEventLoop::quit);
  limit.start(limitMs);
  loop.exec();
  return opening && opening->IsPlaced();
}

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

QSize SizeInsideScreen(const QWidget& window, const QSize& size) {
  const QRect screen = ScreenArea(window);
  if (!screen.isValid()) return size;
  // Its frame's sides and its title bar (at least the title bar's height
  // before the frame is known).
  const QMargins frame = FrameMargins(window);
  return size.boundedTo(QSize(screen.width() - frame.left() - frame.right(),
                              screen.height() - std::max(TitleBarHeight(window.font()), frame.top() + frame.bottom())));
}

void FitInsideScreen(QWidget& window) {
  // A maximised window is the window manager's to place.
  if (window.isMaximized() || window.isFullScreen()) return;
  const QRect area = ScreenArea(window);
  if (!area.isValid()) return;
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

QObject* FitWindowsAsTheyOpen(QApplication& app) {
  auto* fitting = new TWindowFitting(&app);
  app.installEventFilter(fitting);
  return fitting;
}

}  // namespace talmaro
