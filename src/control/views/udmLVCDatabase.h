#pragma once
// The operator's saved views: a desktop of the operator program (the main
// window's bars, its open child windows with their places and contents, the
// programmable buttons and the touch panel) stored under a name in the book,
// offered to a set of users and possibly their default.
//
// The module reads through data sets on the book connection and writes
// through operations that run bound statements. The data sets follow one
// current view (LocateView) and, for the per-window options, one current
// window (LocateForm). The windows are described by plain records, so that
// saving and restoring can be driven without any window.
//
// Booleans are stored -1/0 like everywhere in the book; every condition on a
// flag reads any non-zero value as true.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

namespace talmaro {

class TBookDataSet;
class TdmSQLEngine;

// The main window's codes of the child window classes (VIEWFORMS.IdFormStyle).
enum TViewFormStyle : int {
  vfsConnectionList = 1,
  vfsSchedule = 2,
  vfsLog = 4,
  vfsAlarm = 5,
  vfsLogicalXY = 7,
  vfsVuMeter = 8,
  vfsConnectionPanel = 9,
  vfsVuStatus = 10,
  vfsScheduleStatus = 11,
};

// The longest name of a view.
inline constexpr int kViewNameLength = 30;

// VIEWFORMS.State. A view that floated outside the desk as a window of its
// own is saved as floating: its place and size are those of the desk frame
// it would have (the window's own size with the frame's title bar and
// borders), so that a reader that knows no floating views opens it docked
// at the same size.
enum TViewFormState : int { vwsNormal = 1, vwsMinimized = 2, vwsMaximized = 3, vwsFloating = 4 };

// One child window of a view: what saving stores and what restoring reads.
struct TViewForm {
  int IdForm = 0;  // read back; ignored when saving
  int IdFormStyle = 0;
  QString Name;  // the window's caption
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int State = vwsNormal;
  bool Active = false;  // the active child of the main window
  // The window's own stream (grid layout, definition table, ...); null for
  // the windows that keep none.
  QByteArray FieldDefs;
  // Logical XY window: the key of its rows in XYSource and XYDestination
  // (saving only) and the visibility of its two tool bars.
  int XYFormId = 0;
  bool HasXYOptions = false;  // read back: a ViewXYOptions row exists
  bool Toolbar1 = false;
  bool Toolbar2 = false;
  // VU meter window: the logic line of each meter, in meter order.
  QList<int> VuLogicLines;
};

// One programmable button of a view.
struct TViewButton {
  int IdButton = 0;  // read back; the list index when saving
  int Position = 0;  // read back; the list index when saving
  QString Shortcut;
  int IdMacro = 0;
  int IdImageIndex = 0;
  bool Visible = true;
  QString Caption;
};

// What a view saves of the main window.
struct TMainWindowView {
  bool ToolBar = false;          // "Tool Bar" checked
  bool ConnectionPanel = false;  // "Connection Panel" checked
  bool ProgButtons = false;      // "Prog. Buttons" checked
  bool DebugWindow = false;      // "Debug Window" checked
  // The child windows in the main window's order: index 0 is the front-most.
  QList<TViewForm> Children;
};

// A saved view as restoring reads it.
struct TSavedView {
  int IdSavedView = 0;
  QString Name;
  bool ToolBar = false;
  bool ConnectionPanel = false;
  bool TbProgButtons = false;
  bool tbAux = false;
  bool Vumeters = false;
  bool tbVumeter = false;
  int IdUser = 0;
  // The windows in IdForm order: the back-most first, so that creating them
  // in this order gives back the stacking order.
  QList<TViewForm> Forms;
  // The buttons in POSITION order.
  QList<TViewButton> Buttons;
  // The view's touch panel, 0 when it has none.
  int IdTouchPanel = 0;
};

// One row of a user's view list.
struct TUserView {
  int IdSavedView = 0;
  QString Name;
  bool IsDefault = false;
};

class TdmLVCDatabase : public QObject {
 public:
  // Works on the given engine; opens the views at once when a book is
  // connected.
  explicit TdmLVCDatabase(TdmSQLEngine* engine, QObject* parent = nullptr);
  // Closes the views.
  ~TdmLVCDatabase() override;

  // --- data sets -------------------------------------------------------------

  // Opens Views with its detail data sets and qryViewTouchPanel on the book
  // connection as it is now (so also after the book was reconnected); the
  // current view is the first one. Raises EDatabaseError.
  void OpenViews();
  // Closes Views and every detail data set.
  void CloseViews();
  bool ViewsActive() const;

  // The data sets: tbViews, tbViewForms, tbViewButtons, tbUsersViews (details
  // of the current view), tbViewXYOptions, tbViewVuOptions (details of the
  // current window), qryViewTouchPanel (parameter IdSavedView),
  // qryUserViews, qryDefaultUserView (parameter pIdUser). Raises
  // EDatabaseError for an unknown name.
  TBookDataSet* DataSet(const QString& name) const;

  // Makes a view the current one (its details re-read); answers whether it
  // exists. Opens Views when closed.
  bool LocateView(int idSavedView);
  // The current view, 0 when none.
  int CurrentViewId() const { return currentView_; }
  // Makes a window of the current view the current one (its XY and VU
  // options re-read); answers whether it is one of the current view.
  bool LocateForm(int idForm);

  // --- queries ---------------------------------------------------------------

  // The user's default view (the first when there are several); 0 when the
  // user has none.
  int DefaultUserView(int idUser);
  // The touch panel of a view; 0 when it has none.
  int ViewTouchPanel(int idSavedView);
  // The views offered to a user, with the user's default flag.
  QList<TUserView> UserViews(int idUser);
  // The owner of a view (Views.IdUser), 0 when the view does not exist.
  int ViewOwner(int idSavedView);
  // Whether the user has the view.
  bool UserHasView(int idUser, int idSavedView);
  // A whole view; the view becomes the current one. Raises EDatabaseError
  // when it does not exist.
  TSavedView ReadView(int idSavedView);

  // --- saving ----------------------------------------------------------------

  // Saves a whole view as one change: the header with its windows, its
  // users (as their default when IsDefault), its buttons and its touch
  // panel (none for 0). Answers the new IdSavedView; when a part cannot be
  // written nothing of the view is kept and EDatabaseError says why (a
  // window whose own row cannot be written is only left out).
  int SaveWholeView(const QString& name, const TMainWindowView& mainWindow, int idUser, const QList<int>& users,
                    bool isDefault, const QList<TViewButton>& buttons, int idTouchPanel);
  // Appends a view of the main window's state owned by IdUser and stores its
  // child windows, the back-most first; answers the new IdSavedView. The
  // name is cut to kViewNameLength.
  int SaveView(const QString& name, const TMainWindowView& mainWindow, int idUser);
  // Stores one window of a view with its XY or VU options; answers the new
  // IdForm, or 0 when the row could not be written (the window is then left
  // out of the view without a message).
  int SaveViewForm(int idSavedView, const TViewForm& form, bool isActive);
  // One VIEWBUTTONS row per button in list order (IDBUTTON and POSITION the
  // index); the first Count buttons of the list.
  void SaveViewButtons(int idSavedView, int count, const QList<TViewButton>& buttons);
  // Records the view's touch panel; nothing for ids of 0 or less.
  void SaveViewTouchPanels(int idSavedView, int idTouchPanel);
  // Offers the view to the users; as their default when IsDefault, which
  // first clears every earlier default of those users.
  void SaveViewUsers(int idSavedView, const QList<int>& users, bool isDefault);

  // --- editing ---------------------------------------------------------------

  // New name and new user list of a view.
  void UpdateView(int idSavedView, const QString& name, const QList<int>& users, bool isDefault);
  // Deletes the view with its windows and their options, its buttons, its
  // users and its touch panel, as one change.
  void DeleteView(int idSavedView);
  // Clears every default view of the user.
  void ClearUserDefaults(int idUser);
  // The view becomes the default of every user who has it.
  void MakeDefaultForItsUsers(int idSavedView);

 private:
  TdmSQLEngine& Engine() const;
  TBookDataSet* Make(const QString& name, const QString& sql);
  // The row of a view in tbViews, -1 when absent.
  int ViewRow(int idSavedView) const;
  void ReopenViewDetails();
  void ReopenFormDetails();
  // Re-reads Views (when open) after a change.
  void RefreshViews();

  TdmSQLEngine* engine_;
  std::map<QString, TBookDataSet*> dataSets_;
  TBookDataSet* tbViews_;
  int currentView_ = 0;
  int currentForm_ = 0;
};

}  // namespace talmaro
