#include "ui/FrameCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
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

// Waits for the window manager to frame Window (its frame extents set and
// the client moved into the frame); false when it did not in three seconds.
bool Framed(const QWidget& window, TFramed& out) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  out.Client = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
  QElapsedTimer waited;
  waited.start();
  QByteArray extents;
  for (;;) {
    QApplication::processEvents();
    extents = Property(c, out.Client, extentsAtom);
    const TTree tree = Tree(c, out.Client);
    if (extents.size() >= 16 && tree.Parent != tree.Root && tree.Parent != XCB_WINDOW_NONE) break;
    if (waited.elapsed() > 3000) return false;
    QThread::msleep(20);
  }
  // Settled: the manager places the frame before the program has drawn.
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
  extents = Property(c, out.Client, extentsAtom);
  const auto* sides = reinterpret_cast<const uint32_t*>(extents.constData());  // left, right, top, bottom
  // The frame is the client's ancestor whose parent is the root.
  xcb_window_t at = out.Client;
  for (int depth = 0; depth < 8; ++depth) {
    const TTree tree = Tree(c, at);
    out.Root = tree.Root;
    if (tree.Parent == tree.Root || tree.Parent == XCB_WINDOW_NONE) break;
    at = tree.Parent;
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

#else

QList<TFrameFinding> CheckFrame(const QWidget&) { return {}; }

QRect FrameGeometry(const QWidget&) { return {}; }

#endif

}  // namespace talmaro
