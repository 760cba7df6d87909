#include "ui/FrameCheck.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/UiLog.h"

#ifdef TALMARO_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace talmaro {

QString TFrameFinding::Describe() const {
  if (Kind == TKind::OffScreen) return QStringLiteral("off the screen: %1").arg(Text);
  if (Kind == TKind::OverMenu) return QStringLiteral("over the main menu: %1").arg(Text);
  if (Kind == TKind::AwayFromPlace) return QStringLiteral("away from its place: %1").arg(Text);
  return QStringLiteral("cut title: \"%1\" needs %2 px, has %3 px").arg(Text.left(100)).arg(Needed).arg(Given);
}

bool FramesCanBeChecked() {
#ifdef TALMARO_HAVE_XCB
  return QGuiApplication::platformName() == QLatin1String("xcb") && qGuiApp &&
         qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
#else
  return false;
#endif
}

#ifdef TALMARO_HAVE_XCB

namespace {

// A reply of xcb, freed with free().
template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
TReply<T> Owned(T* reply) {
  return TReply<T>(reply, &std::free);
}

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto reply =
      Owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The bytes of a window's property, empty when it has none.
QByteArray Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
  const auto reply =
      Owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ANY, 0, 4096), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

struct TTree {
  xcb_window_t Root = XCB_WINDOW_NONE;
  xcb_window_t Parent = XCB_WINDOW_NONE;
  std::vector<xcb_window_t> Children;
};

TTree Tree(xcb_connection_t* c, xcb_window_t window) {
  TTree tree;
  const auto reply = Owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!reply) return tree;
  tree.Root = reply->root;
  tree.Parent = reply->parent;
  const xcb_window_t* children = xcb_query_tree_children(reply.get());
  tree.Children.assign(children, children + xcb_query_tree_children_length(reply.get()));
  return tree;
}

// A window's rectangle within its parent; null when it is gone.
QRect Geometry(xcb_connection_t* c, xcb_window_t window) {
  const auto reply = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  return reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
}

bool Viewable(xcb_connection_t* c, xcb_window_t window) {
  const auto reply = Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A window as the window manager frames it.
struct TFramed {
  xcb_window_t Client = XCB_WINDOW_NONE;
  xcb_window_t Frame = XCB_WINDOW_NONE;  // the window manager's, a child of the root
  xcb_window_t Root = XCB_WINDOW_NONE;
  QRect Screen;
  QRect Outer;    // the frame on the screen
  int Top = 0;    // the frame's height above the client: its title bar
  QString Title;  // as the frame shows it
};

// How the window manager framed the shown Window, read from the X server
// once the window said it is placed (ui/TitleFit.h: the window manager had
// framed it then); false when it has no frame.
bool Framed(const QWidget& window, TFramed& out) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  out.Client = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
  const QByteArray extents = Property(c, out.Client, extentsAtom);
  const TTree tree = Tree(c, out.Client);
  if (extents.size() < 16 || tree.Parent == tree.Root || tree.Parent == XCB_WINDOW_NONE) return false;
  const auto* sides = reinterpret_cast<const uint32_t*>(extents.constData());  // left, right, top, bottom
  // The frame is the client's ancestor whose parent is the root.
  xcb_window_t at = out.Client;
  for (int depth = 0; depth < 8; ++depth) {
    const TTree up = Tree(c, at);
    out.Root = up.Root;
    if (up.Parent == up.Root || up.Parent == XCB_WINDOW_NONE) break;
    at = up.Parent;
  }
  out.Frame = at;
  out.Screen = Geometry(c, out.Root);
  const auto where =
      Owned(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, out.Client, out.Root, 0, 0), nullptr));
  const QRect client = Geometry(c, out.Client);
  if (!where || client.isNull()) return false;
  out.Top = static_cast<int>(sides[2]);
  out.Outer = QRect(where->dst_x - static_cast<int>(sides[0]), where->dst_y - out.Top,
                    client.width() + static_cast<int>(sides[0] + sides[1]),
                    client.height() + static_cast<int>(sides[2] + sides[3]));
  QByteArray title = Property(c, out.Client, Atom(c, "_NET_WM_NAME"));
  if (title.isEmpty()) title = Property(c, out.Client, XCB_ATOM_WM_NAME);
  out.Title = QString::fromUtf8(title);
  return true;
}

// The widest viewable child of Window lying within its top Height pixels,
// and its width; 0 when there is none.
std::pair<xcb_window_t, int> WidestChild(xcb_connection_t* c, xcb_window_t window, int height) {
  std::pair<xcb_window_t, int> widest{XCB_WINDOW_NONE, 0};
  for (xcb_window_t child : Tree(c, window).Children) {
    const QRect r = Geometry(c, child);
    if (r.isNull() || r.top() < 0 || r.top() >= height || r.height() > height || !Viewable(c, child)) continue;
    if (r.width() > widest.second) widest = {child, r.width()};
  }
  return widest;
}

// The room the title bar gives the title: its label, the widest part of
// the title bar (the frame's child across its top) beside the icon and the
// buttons. 0 when the frame has no title bar.
int TitleRoom(const TFramed& framed) {
  xcb_connection_t* c = Connection();
  if (framed.Top <= 0) return 0;
  const auto [bar, barWidth] = WidestChild(c, framed.Frame, framed.Top);
  if (bar == XCB_WINDOW_NONE) return 0;
  const auto [label, labelWidth] = WidestChild(c, bar, framed.Top);
  return label == XCB_WINDOW_NONE ? barWidth : labelWidth;
}

// The width the window manager's font gives Title on a screen of 96 dots
// an inch (the window manager's, whatever the program's own resolution).
int TitleWidth(const QWidget& window, const QString& title) {
  QFont font = window.font();
  font.setBold(true);
  const QStringList named = qEnvironmentVariable("TALMARO_WM_TITLE_FONT").split(QLatin1Char(','));
  if (named.size() >= 2) {
    font = QFont(named.at(0).trimmed());
    font.setPointSizeF(named.at(1).toDouble());
    font.setBold(named.size() >= 3 && named.at(2).trimmed() == QLatin1String("bold"));
  }
  const QFontMetricsF metrics(font);
  const double dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
  const double width =
      named.size() >= 2 ? metrics.horizontalAdvance(title) * 96.0 / dpi : metrics.horizontalAdvance(title);
  return static_cast<int>(std::ceil(width));
}

}  // namespace

QList<TFrameFinding> CheckFrame(const QWidget& window) {
  QList<TFrameFinding> findings;
  if (!FramesCanBeChecked() || !window.isWindow()) return findings;
  TFramed framed;
  if (!Framed(window, framed)) {
    qCWarning(lcUi) << "the frame check found" << window.windowTitle() << "not framed by a window manager";
    return findings;
  }
  if (!framed.Screen.contains(framed.Outer))
    findings << TFrameFinding{TFrameFinding::TKind::OffScreen,
                              QStringLiteral("\"%1\" at %2,%3 size %4x%5 on a screen of %6x%7")
                                  .arg(framed.Title)
                                  .arg(framed.Outer.x())
                                  .arg(framed.Outer.y())
                                  .arg(framed.Outer.width())
                                  .arg(framed.Outer.height())
                                  .arg(framed.Screen.width())
                                  .arg(framed.Screen.height()),
                              0, 0};
  const int room = TitleRoom(framed);
  // The label keeps a few pixels clear at its ends.
  constexpr int kLabelPadding = 4;
  const int needed = TitleWidth(window, framed.Title) + kLabelPadding;
  if (room > 0 && needed > room) findings << TFrameFinding{TFrameFinding::TKind::CutTitle, framed.Title, needed, room};
  return findings;
}

QRect FrameGeometry(const QWidget& window) {
  if (!FramesCanBeChecked() || !window.isWindow()) return {};
  TFramed framed;
  return Framed(window, framed) ? framed.Outer : QRect();
}

bool InFront(const QWidget& window) {
  if (!FramesCanBeChecked() || !window.isWindow()) return true;
  TFramed framed;
  if (!Framed(window, framed)) return true;
  xcb_connection_t* c = Connection();
  // The root's children come bottom first: every window stacked above the
  // frame that the window manager shows (menus and tips, which it does not
  // stack, aside) must lie clear of it.
  const std::vector<xcb_window_t> stack = Tree(c, framed.Root).Children;
  const auto at = std::find(stack.begin(), stack.end(), framed.Frame);
  if (at == stack.end()) return true;
  for (auto above = at + 1; above != stack.end(); ++above) {
    const auto attributes = Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *above), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect) continue;
    if (Geometry(c, *above).intersects(framed.Outer)) return false;
  }
  return true;
}

#endif

namespace {

QString RectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether a frame stands where it opens along one axis: its centre at
// Wanted (within a few pixels), or moved from there only as far as an edge
// pushed it: towards Low while it touches High, or towards High while it
// touches Low.
bool Placed(int centre, int wanted, int low, int high, int frameLow, int frameHigh) {
  constexpr int kTolerance = 4;
  if (std::abs(centre - wanted) <= kTolerance) return true;
  return centre < wanted ? frameHigh >= high - kTolerance : frameLow <= low + kTolerance;
}

}  // namespace

QList<TFrameFinding> CheckPlacement(const QWidget& window, const QWidget* owner, TOpensAt at, const QWidget* main) {
  QList<TFrameFinding> findings;
  const QRect frame = FrameGeometry(window);
  if (frame.isNull() || !window.screen()) return findings;
  const QRect screen = window.screen()->availableGeometry();
  const QString title = QStringLiteral("\"%1\" at %2").arg(window.windowTitle(), RectText(frame));
  if (!screen.contains(frame))
    findings << TFrameFinding{TFrameFinding::TKind::OffScreen,
                              QStringLiteral("%1 on a screen of %2").arg(title, RectText(screen)), 0, 0};
  if (at == TOpensAt::Anywhere) return findings;
  const QRect ownerFrame = owner && owner != &window ? FrameGeometry(*owner) : QRect();
  QRect menu;
  const auto* mainWindow = qobject_cast<const QMainWindow*>(main);
  if (const QWidget* bar = mainWindow ? mainWindow->menuWidget() : nullptr; bar && bar->isVisible() && main != &window)
    menu = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  // A window over another window that covers the menu bar may cover it
  // too, and so may one too tall for the room below it.
  const bool mayCoverMenu = menu.isNull() || (owner && owner != main && ownerFrame.intersects(menu)) ||
                            frame.height() > screen.bottom() - menu.bottom();
  if (!mayCoverMenu && frame.intersects(menu))
    findings << TFrameFinding{TFrameFinding::TKind::OverMenu,
                              QStringLiteral("%1 covers the menu bar at %2").arg(title, RectText(menu)), 0, 0};
  QPoint wanted = at == TOpensAt::Screen || ownerFrame.isNull() ? screen.center() : ownerFrame.center();
  if (at == TOpensAt::AboveOwner) wanted.ry() -= frame.height();
  // Below the menu bar, an edge that pushes a window down.
  const int top = mayCoverMenu ? screen.top() : std::max(screen.top(), menu.bottom() + 1);
  const bool placed =
      frame.width() > screen.width() || frame.height() > screen.height() ||
      (Placed(frame.center().x(), wanted.x(), screen.left(), screen.right(), frame.left(), frame.right()) &&
       Placed(frame.center().y(), wanted.y(), top, screen.bottom(), frame.top(), frame.bottom()));
  if (!placed)
    findings << TFrameFinding{
        TFrameFinding::TKind::AwayFromPlace,
        QStringLiteral("%1, centred at %2,%3 rather than %4,%5 (%6)")
            .arg(title)
            .arg(frame.center().x())
            .arg(frame.center().y())
            .arg(wanted.x())
            .arg(wanted.y())
            .arg(at == TOpensAt::Screen  ? QStringLiteral("the screen's centre")
                 : ownerFrame.isNull()   ? QStringLiteral("the screen's centre, no owner")
                 : at == TOpensAt::Owner ? QStringLiteral("over \"%1\"").arg(owner->windowTitle())
                                         : QStringLiteral("above \"%1\"").arg(owner->windowTitle())),
        0, 0};
  return findings;
}

namespace {

// Ends Loop when Window is exposed.
class TExposeWatch final : public QObject {
 public:
  TExposeWatch(QWindow& window, QEventLoop& loop) : window_(window), loop_(loop) { window.installEventFilter(this); }
  ~TExposeWatch() override { window_.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Expose) loop_.quit();
    return false;
  }

 private:
  QWindow& window_;
  QEventLoop& loop_;
};

}  // namespace

bool BringToFront(QWidget& window, int limitMs) {
  if (InFront(window)) return true;
  QWindow* handle = window.windowHandle();
  if (!handle) return false;
  const QDeadlineTimer deadline(limitMs);
  window.raise();
  while (!InFront(window)) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    TExposeWatch watch(*handle, loop);
    QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

#ifndef TALMARO_HAVE_XCB

QList<TFrameFinding> CheckFrame(const QWidget&) { return {}; }

QRect FrameGeometry(const QWidget&) { return {}; }

bool InFront(const QWidget&) { return true; }

#endif

}  // namespace talmaro
