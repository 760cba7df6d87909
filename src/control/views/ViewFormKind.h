#pragma once
// How a kind of operator window plugs into TalmaroLVC's main window.
//
// The main window (TfmMainLVC) opens every child window of its desktop
// through one small object per window kind, registered with
// TfmMainLVC::AddViewKind. The main window does everything the kinds share:
// the window counters and captions, the place and state of a saved window,
// the action rights, the stacking order, saving and restoring views, the
// single instance of the kinds that have one, and walking the open windows
// for the notifications of the live model. The kind only makes its window,
// hands the window's own saved data to and from a view row, and maps the
// notifications to its window's operations.
//
// Adding a window kind:
//   1. implement TViewFormKind next to the window (Style, Name, Create; the
//      rest when the window keeps saved data or listens to notifications);
//   2. add one line to RegisterViewKinds (src/control/lvc/ViewKinds.cpp);
//   3. it then opens from its menu entry and tool-bar button, is saved and
//      restored with views, and appears in the gallery (scripts/gallery.sh).
// A style without a registered kind is skipped wherever it turns up.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace talmaro {

class TLvcSession;
struct TViewForm;

// The views the user's rights of views (closing, moving, resizing) apply
// to carry this property: the connection list, schedule list, controller
// log, alarm status, logical XY and VU meter views. A window of any other
// class on the desktop (a connection panel, "VU Meters and Status", the
// schedule status view) is left as it is, whatever the rights.
inline constexpr char kViewTakesRights[] = "talmaroViewRights";
inline void MarkViewTakesRights(QObject* view) {
  if (view) view->setProperty(kViewTakesRights, true);
}
inline bool ViewTakesRights(const QObject* view) { return view && view->property(kViewTakesRights).toBool(); }

// A view's own close controls (its tool-bar button, its menu entry) carry
// this property; the main window enables and disables them by the user's
// right to close views, with the close box of the window's frame.
inline constexpr char kViewCloseControl[] = "talmaroViewClose";
inline void MarkViewCloseControl(QObject* control) {
  if (control) control->setProperty(kViewCloseControl, true);
}
// The marked close controls of a view.
inline QObjectList ViewCloseControls(const QObject* view) {
  QObjectList out;
  if (!view) return out;
  for (QObject* child : view->findChildren<QObject*>())
    if (child->property(kViewCloseControl).toBool()) out << child;
  return out;
}

// What a kind's window is told by the main window (TfmMainLVC's
// notification routines). The main window has already skipped the
// originating window and applied WithXY and OptimizedCodecs.
struct TViewNotice {
  enum Kind {
    RefreshConnectionViews,  // WithXY: logical XY views too
    ResetConnectionViews,
    CrosspointChanged,       // Input, Output, Value (connected 1 / 0)
    ConnectPriorityChanged,  // Input, Output, Value (priority)
    ProtectChanged,          // Input, Output, Value (protection)
    LogicLineDspChanged,     // Input (the logic line), Value (its state)
    RefreshXYLineHeaders,
    VuMetersLoaded,  // Value (the VU capacity), Lines (the view's meters)
  };
  Kind What = RefreshConnectionViews;
  bool WithXY = false;
  int Input = 0;
  int Output = 0;
  int Value = 0;
  QList<int> Lines;
};

// What the main window hands a kind when it makes a window.
struct TViewFormOpen {
  // The saved row the window is restored from; null for a new window.
  const TViewForm* Row = nullptr;
  // Logical XY view: the id of the view (its caption number and the key of
  // its XYSource and XYDestination rows); the main window's
  // "New Logical XY View" entry's enabled state.
  int XYId = 0;
  bool XYEnabled = true;
  // The program's OptimizedCodecs flag.
  bool OptimizedCodecs = false;
  // VU meter window: the DSP cards working as VU meters (at least 1).
  int VuCards = 0;
};

class TViewFormKind {
 public:
  virtual ~TViewFormKind() = default;

  // The kind's VIEWFORMS.IdFormStyle (1 connection list, 2 schedule list,
  // 4 log, 5 alarm, 7 logical XY, 8 VU meter, 9 connection panel, 10 "VU
  // Meters and Status", 11 schedule status); 0 or less for a window that is
  // not saved with views (a side window of the View menu).
  virtual int Style() const = 0;
  // The window's object name ("fmLVCConnection"); also the file name of
  // its picture in the gallery and the key of a side window.
  virtual QString Name() const = 0;
  // Only one window of the kind exists; opening it again shows that one.
  virtual bool Single() const { return false; }

  // Makes the window (not yet shown) as a child of Parent, or answers null
  // when it cannot open (saying why in the log). The window's caption is
  // the kind's caption; the main window adds the number of a new window.
  virtual QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) = 0;

  // Restoring: the window's own data of its row (FieldDefs, the XY tool
  // bars, the VU meters). Answers false when the data could not be read;
  // the window then keeps its default layout and the main window says so.
  virtual bool LoadView(QWidget* window, const TViewForm& row) {
    (void)window;
    (void)row;
    return true;
  }
  // Saving: fills the window's own data into its row (FieldDefs, the XY
  // form id and tool bars, the VU meters).
  virtual void SaveView(QWidget* window, TViewForm& row) {
    (void)window;
    (void)row;
  }

  // Takes the window, on the desk, out of it as a window of its own, as
  // its own command to float does (a saved view that floated). False for a
  // kind that does not float: the window stays on the desk.
  virtual bool Float(QWidget* window) {
    (void)window;
    return false;
  }

  // A notification of the live model for an open window of this kind.
  virtual void Notify(QWidget* window, const TViewNotice& notice) {
    (void)window;
    (void)notice;
  }
};

}  // namespace talmaro
