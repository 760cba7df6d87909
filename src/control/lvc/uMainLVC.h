#pragma once
// The main window of TalmaroLVC, around which every operator window opens.
// It creates the program's data modules in their order into the program's
// session (TLvcSession), which every window is handed, logs the user in,
// builds the live model of the matrix, opens the link to the frame
// controller (or runs offline), keeps the link alive with silent
// reconnections, shows the link and the lamps in its status bar, and lets
// the operator take and release connections, salvos and macros from its
// connection panel.
//
// The decisions live outside the window: the take and release of logic
// lines in TLogicTake, the status bar in TLVCStatusBarModel, the action
// rights in LVCActionRights; the window wires them to its controls.

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "control/lvc/ProgButtons.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFormKind.h"
#include "control/views/uTouchPanel.h"
#include "control/views/udmLVCDatabase.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;

namespace talmaro {

class TKeyHook;
class TLVCDspLoadPanel;
class TLvcBookDialogs;
class TLVCStatusBar;
class TLVCStatusBarModel;
class TLogon;
class TdmResources;
class TdmTouchPanel;
class TVoipPanelModel;
class TdmVoIP;
class TfmLoadApp;
class TzolHistoryAction;
enum class TTakeResult;

// The program's exit code when its start-up ends it for a reason the
// caller must hear of (0 otherwise: a close, a cancelled logon or address).
enum TLvcExitCode : int {
  lecLogonRefused = 1,     // the command line's user and password were refused
  lecDataFolderInUse = 2,  // another TalmaroLVC works on the data folder
  // The kernel or the active book cannot be used (missing, damaged, not a
  // database of this system, unreadable), or the kernel has no active book.
  lecDatabasesUnusable = 3,
  // Nothing can be written into the data folder (a full disk, a read-only
  // folder or disk).
  lecDataFolderNotWritable = 4,
  // Another program holds the kernel or the active book locked, and the
  // start was not tried again.
  lecDatabaseInUse = 5,
};

// How the main window is started.
struct TMainLVCOptions {
  // The program and its parameters: user, password and controller address.
  QStringList Arguments = QCoreApplication::arguments();
  // Asked when the program is to end during start-up; the default ends the
  // application once control returns to its event loop.
  std::function<void()> RequestTerminate;
  // The program's dictionary, set to the operator's language at logon;
  // none when the program made none.
  TdmResources* Resources = nullptr;
};

class TfmMainLVC : public QMainWindow {
  Q_OBJECT
 public:
  // FormCreate: the DSP limits, the window's panels and menus, the SQL
  // engine (which may fetch the databases from the frame), the kernel and
  // the security module. A start-up that cannot go on asks the program to
  // end (TerminateRequested()).
  explicit TfmMainLVC(TMainLVCOptions options = {}, QWidget* parent = nullptr);
  // FormDestroy: frees the modules, the link first.
  ~TfmMainLVC() override;
  // The window's caption, "Talmaro Matrix Realtime Control". The program
  // takes it as its display name too: the window system shows a title
  // followed by the display name unless the title already ends with it, so
  // the main window's title does not repeat itself.
  static QString Caption();

  // The start-up of the first activation (the logon, the active book, the
  // live model, the link, the selectors); runs once. Called by the first
  // showing of the window.
  void FormActivate();
  // The program was asked to end during start-up.
  bool TerminateRequested() const { return terminateRequested_; }
  // The program's exit code as its start-up decided it (TLvcExitCode, 0
  // when nothing failed), and why (for standard error).
  int ExitCode() const { return exitCode_; }
  QString ExitReason() const { return exitReason_; }

  // --- state ---------------------------------------------------------------
  QString UserName;  // empty: nobody is logged on
  int UserId = 0;
  bool Started = false;
  bool Connecting = false;
  bool OfflineMode = false;
  bool RvlnMode = false;
  bool OptimizedCodecs = false;
  // 0 not connected, 1 connected, 2 connecting.
  int LinkState() const;
  // The open "VU Meters and Status" windows; they add and remove themselves.
  QList<QPointer<QWidget>> VuStatusViews;

  // --- modules (null before they are made) -------------------------------
  // Everything the program's windows are handed.
  TLvcSession& Session() const { return *session_; }
  TdmSQLEngine* SQLEngine() const { return session_->Engine.get(); }
  TdmLVCStatus* LVCStatus() const { return session_->Live.get(); }
  TdmNetwork* Network() const { return session_->Link.get(); }
  TLogicTake* LogicTake() const { return session_->Take.get(); }
  TSalvoConflictChecker* ConflictChecker() const { return session_->Conflicts.get(); }
  TLVCStatusBarModel& StatusBarModel() const { return *barModel_; }

  // --- link ------------------------------------------------------------------
  // Drops the live connection state and reconnects; nothing while a
  // connection is in progress. Silent: no message, and the one-second
  // retries go on while the link stays down.
  void ConnectController(bool silent);
  void NetworkConnected();
  void NetworkDisconnected();
  // Alarms reloaded, alarm lamp off, the whole state asked of the controller.
  void RequestFullState();

  // --- menu handlers --------------------------------------------------------
  void miChangeUserClick();
  void Refresh1Click();
  void miSavecfgClick();
  void miLoadcfgClick();
  void Exit1Click();
  void tbExitClick();
  // The user's action rights, then the entries they enable.
  void LoadUserActions();
  void ApplyActionRights();
  // The logged user's operate priority (at least 1).
  int GetUserPriority() const;

  // --- take and release -----------------------------------------------------
  void actLogicLineConnectExecute();
  void actLogicLineDisConnectExecute();
  void actSalvoConnectExecute();
  void actSalvoDisConnectExecute();
  void sbMacroExecuteClick();
  // True when the salvo passed its confirmation and its conflict check;
  // false at once, the status bar saying why, while the controller link is
  // down. A salvo that went clears the status bar's message.
  bool ExecuteSalvo(int actionId, bool release, bool override);
  // False when the operator did not confirm a critical macro, or, as for a
  // salvo, while the link is down.
  bool ExecuteMacro(int hwActionId, bool override);
  // The controller reported the connect priority of the pair.
  void SendPendingProtect(int input, int output);
  // --- search and panic (uMainLVCSearch.cpp) ---------------------------------
  // A "Search" button beside each group, line, salvo and macro combo.
  void BuildSearchButtons();
  // The search window over Target (mode 1 working groups; 2 input lines, 3
  // output lines, 4 salvos, 5 macros of the group selected in Group); the
  // line searches run only with a group selected. True when it closed with
  // OK.
  bool SearchInto(int mode, QComboBox* target, QComboBox* group);
  // "Panic": the panic functions' window; a function runs through
  // ExecuteMacro.
  void tbPanicClick();
  void ResetConnectionOptions();
  // The end of a take or release: the protection warning, or why nothing
  // went out in the status bar (cleared by a command carried out).
  void ShowTakeResult(TTakeResult result);
  // Enable the buttons by priority.
  void Priority();
  void cbSalvoChange();
  void cbMacroChange();

  // --- status bar -------------------------------------------------------------
  void ShowConnectionState();
  void ShowRxActivity();
  void ShowTxActivity();
  void ShowConfigChanged();
  void SetAlarmActive(bool active);
  void DspLoadChanged(int kind, int load, const std::vector<int>& cards);
  void AdjustStatusPanels();
  // The alarm lamp was clicked: an open alarm view comes to the front
  // (restored when minimised); without one, a new one opens when the user
  // may open alarm views, and a user who may not is told so.
  void StatusBarAlarmClick();

  // --- child windows (uMainLVCViews.cpp) -----------------------------------------
  // Registers a kind of child window (control/views/ViewFormKind.h); one of
  // the same style or name registered before is replaced.
  void AddViewKind(std::unique_ptr<TViewFormKind> kind);
  // The kind of that style or name; null when none is registered.
  TViewFormKind* ViewKind(int style) const;
  TViewFormKind* ViewKindNamed(const QString& name) const;
  const std::vector<std::unique_ptr<TViewFormKind>>& ViewKinds() const { return viewKinds_; }

  // Opens a child window of that style, restored from a saved row or new;
  // null when no kind of the style is registered or the window did not
  // open. A kind with a single window shows the open one again.
  QWidget* OpenViewForm(int style, const TViewForm* row = nullptr);
  QWidget* OpenConnectionList(const TViewForm* row = nullptr) { return OpenViewForm(vfsConnectionList, row); }
  QWidget* OpenScheduleView(const TViewForm* row = nullptr) { return OpenViewForm(vfsSchedule, row); }
  QWidget* OpenLogView(const TViewForm* row = nullptr) { return OpenViewForm(vfsLog, row); }
  QWidget* OpenAlarmView(const TViewForm* row = nullptr) { return OpenViewForm(vfsAlarm, row); }
  QWidget* OpenLogicalXYView(const TViewForm* row = nullptr) { return OpenViewForm(vfsLogicalXY, row); }
  QWidget* OpenVuMeterView(const TViewForm* row = nullptr) { return OpenViewForm(vfsVuMeter, row); }
  QWidget* OpenConnectionPanel(const TViewForm* row = nullptr) { return OpenViewForm(vfsConnectionPanel, row); }
  QWidget* OpenVuStatusView(const TViewForm* row = nullptr) { return OpenViewForm(vfsVuStatus, row); }
  QWidget* OpenScheduleStatusView(const TViewForm* row = nullptr) { return OpenViewForm(vfsScheduleStatus, row); }
  // Gives a view's frame the logged-on user's rights of views: closing,
  // resizing and moving (actions 7, 9 and 8).
  void ApplyViewRights(QMdiSubWindow* frame);
  // Shows the single window of the kind of that name (the side windows of
  // the View menu), made when absent; null when the kind is not registered.
  QWidget* ShowSingleWindow(const QString& name);

  // The style of a child window (TViewFormStyle), -1 for any other window.
  int GetViewFormStyle(const QWidget* window) const;
  // The open child windows (their contents, not their frames), the
  // back-most first.
  QList<QWidget*> ViewForms() const;
  // Caption, place, size and state of the saved row; for a VU meter window
  // also its saved id, and the VU list asked of the controller.
  void ApplyViewFormSettings(QWidget* window, const TViewForm& row, int style);
  // A window restored from a row saved floating floats again, at the
  // row's place and size, when its kind floats.
  void FloatAsSaved(QWidget* window, TViewFormKind& kind, const TViewForm& row);
  // Opens the windows of a saved view in their order under the cover with
  // the keep-alive watcher held (both released however it ends), then the
  // view's touch panel.
  void RestoreViewForms(const TSavedView& view);
  // Applies a saved view: its bars and buttons, every child window closed,
  // its windows. False when the view is not there.
  bool RestoreView(int idSavedView);
  // Copies the saved line lists of an XY view to the working ones of an
  // open XY view.
  void CopyXYViewLines(int fromFormId, int toFormId);
  // The bars and the child windows as a view saves them (front-most first).
  TMainWindowView CurrentView() const;

  // Notifications of the live model to the open children; each skips the
  // window given as Except.
  void RefreshConnectionViews(QWidget* except, bool withXY);
  void ResetConnectionViews(QWidget* except, bool withXY);
  void NotifyCrosspointChanged(QWidget* except, int input, int output, int connected);
  void NotifyConnectPriorityChanged(QWidget* except, int input, int output, int priority);
  void NotifyProtectChanged(QWidget* except, int input, int output, int protection);
  void LogicLineDspChanged(int logicLine, int state);
  void RefreshXYLineHeaders();
  // The controller's VU list arrived: every VU meter window, front-most
  // first, gets the capacity and its saved meters.
  void VuMetersLoaded();

  // "&Open View": the views dialog; the chosen view replaces the desktop.
  void miOpenClick();
  // "Sa&ve View": the save dialog; the desktop is saved as one change, and
  // a failure is shown with its reason.
  void miSaveClick();

  // Closes the active child / every child (under the cover).
  void miClose1Click();
  void miCloseAll1Click();
  // Closes and frees every view, on the desk and floating; a view that
  // refuses is freed all the same.
  void CloseEveryView();
  void TileHorizontal();
  void TileVertical();
  void ArrangeIcons();
  void MinimizeAll();

  // Window counters for the captions of new windows: one shared by
  // connection lists, connection panels and "VU Meters and Status"
  // windows, one per other style; NextXYId the id of the last XY view.
  int WindowCounter(int style) const;
  int NextXYId = 0;
  // Tenths of a second at the last broadcast refresh of the connection
  // views.
  qint64 LastViewsRefresh = 0;
  // The touch panel on show, -1 when none.
  int TouchPanelId() const { return touchPanelId_; }
  // Frees the panel shown; for an id other than -1 selects that panel of
  // the book (raises "Touch Panel not found" when it is gone) and shows it
  // with its toggles as the live model reports them.
  void ShowTouchPanel(int id);
  // An entry of "Touch Panels": a ticked entry shows its panel, an entry
  // that lost its tick closes it.
  void TouchPanelMenuClick(QAction* item);
  // The executor of the touch panel's buttons (State 0 press, 1 release;
  // -1 back when refused).
  void TouchButtonPressed(TTouchButton& button, int& state);
  // The touch panel window shown; null when none.
  TfmTouchPanel* TouchPanelWindow() const { return touchPanel_; }

  // --- programmable buttons and key hook (uMainLVCButtons.cpp) -----------------
  // The view's buttons, shared with the key hook and the editor.
  TSortButtonsList Buttons;
  // The bar's buttons and the view's bars from a saved view.
  void LoadViewBars(const TSavedView& view);
  // The list from a view's VIEWBUTTONS rows (in POSITION order), then the bar.
  void LoadViewButtons(const QList<TViewButton>& rows);
  // One tool button per list item, the last first; hidden ones stay hidden.
  void BuildButtonBar();
  // The button at that index runs its macro, with [PROG BUTTONS] Override,
  // as the book holds it now; a macro deleted or without a hardware action
  // runs nothing, and the status bar says why.
  void ProgButtonClick(int index);
  void RefuseProgButton(const TSortButtonItem& item, const QString& text);
  // The key hook found a button: key lamp, then as a click.
  void HotKeyPressed(int index);
  // "Prog Buttons": the editor over the list, the key hook paused meanwhile,
  // then the bar rebuilt.
  void tbProgButtonsClick();
  // The buttons as a view saves them.
  QList<TViewButton> ViewButtons() const;
  // Made when the user holds action 20 (or none) and [KEY HOOK] Active is
  // set; remade on a change of user. Null otherwise.
  void CreateKeyHook();
  TKeyHook* KeyHook() const { return keyHook_.get(); }
  QToolBar* tbButtons = nullptr;

  // --- selectors and views ----------------------------------------------------
  // Fills the connection panel's combos; each step on its own, a failing
  // one leaves its combo as it was.
  void FillSelectors();
  void BuildTouchPanelMenu();
  void RestoreDefaultView();
  // Ticks and shows the bars of the current saved view.
  void LoadViewBars(bool toolBar, bool connectionPanel, bool progButtons);
  // Shows the top panels in their order.
  void ArrangeTopPanels();
  // 85 and the heights of the visible top panels.
  int GetTopAreaHeight() const;

  // --- controls ----------------------------------------------------------------
  QMdiArea* MDIArea = nullptr;
  QMenu* mnFile = nullptr;
  QMenu* mnEdit = nullptr;
  QMenu* mnView = nullptr;
  QMenu* mnTouchPanels = nullptr;
  QMenu* mnUser = nullptr;
  QMenu* mnWindow = nullptr;
  // Every menu entry and tool-bar button by its object name.
  QAction* Entry(const QString& objectName) const;
  QAction* miSavecfg = nullptr;
  QAction* miLoadcfg = nullptr;
  QAction* Refresh1 = nullptr;

  QToolBar* tbMain = nullptr;
  QLabel* lbActiveBook = nullptr;
  QWidget* pnConnection = nullptr;
  QWidget* pnProgButtons = nullptr;
  QWidget* pnDebug = nullptr;
  QWidget* pnCover = nullptr;
  TLVCDspLoadPanel* pnDSPLoad = nullptr;
  TLVCStatusBar* StatusBar = nullptr;

  // Connection panel.
  QTabWidget* pcConnection = nullptr;
  QComboBox* cbInputGroup = nullptr;
  QComboBox* cbInput = nullptr;
  QComboBox* cbOutputGroup = nullptr;
  QComboBox* cbOutput = nullptr;
  QPushButton* btTake = nullptr;
  QPushButton* btRelease = nullptr;
  QToolButton* sbProtect = nullptr;
  QToolButton* sbOverride = nullptr;
  QToolButton* sbUnprotect = nullptr;
  QComboBox* cbConnType = nullptr;
  QComboBox* cbColor = nullptr;
  QPlainTextEdit* meComment = nullptr;
  QComboBox* cbSalvoGroup = nullptr;
  QComboBox* cbSalvo = nullptr;
  QPushButton* btSalvoTake = nullptr;
  QPushButton* btSalvoRelease = nullptr;
  QToolButton* sbSalvoOverride = nullptr;
  QComboBox* cbMacroGroup = nullptr;
  QComboBox* cbMacro = nullptr;
  QPushButton* sbMacroExecute = nullptr;
  QToolButton* sbMacroOverride = nullptr;

  // VoIP panel (uMainLVCVoIP.cpp): a page of the connection panel, shown
  // when the program has a VoIP monitor. Monitor listens to the line of
  // the monitor selection, Mic talks into the line of the microphone
  // selection; a selection is locked while its request runs.
  QWidget* paVoIP = nullptr;
  QComboBox* cbLineGroup = nullptr;
  QComboBox* cbLogicLine = nullptr;
  QPushButton* btMonitor = nullptr;
  QComboBox* cbMicGroup = nullptr;
  QComboBox* cbMicLine = nullptr;
  QPushButton* btMic = nullptr;
  QLabel* lbVoipProblem = nullptr;
  QTableView* grVoipChannels = nullptr;
  TVoipPanelModel& VoipPanel() const { return *voipPanel_; }
  // Binds the panel to the VoIP monitor and shows it; without one the
  // panel is hidden.
  void ShowVoIPPanel(TdmVoIP* voip);
  void EnableLineSelection(bool enabled);
  void EnableMicSelection(bool enabled);
  void btMonitorClick();
  void btMicClick();

  TzolHistoryAction* actLogicLineConnect = nullptr;
  TzolHistoryAction* actLogicLineDisConnect = nullptr;
  TzolHistoryAction* actSalvoConnect = nullptr;
  TzolHistoryAction* actSalvoDisConnect = nullptr;

  QTimer* tiDisconnected = nullptr;

 Q_SIGNALS:
  // The start-up ends the program with a non-zero exit code, for that
  // reason (after the window may be gone, the program's body still hears
  // it).
  void ProgramEnds(int exitCode, const QString& reason);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void FormClose();
  // Runs an operator's command or an event of the link: an error is shown
  // and the window goes on.
  void RunReported(const std::function<void()>& job);
  std::function<void()> Reported(void (TfmMainLVC::*handler)());
  void Terminate();
  // Ends the program during start-up with that exit code and its reason
  // (ProgramEnds). The reason goes on standard error at once, the one line
  // of the refusal; Tell then says it to the person (a box that may stay up
  // until someone comes).
  void EndStartup(int exitCode, const QString& reason, const std::function<void()>& tell);
  void BuildMenus();
  void BuildToolBar();
  void BuildConnectionPanel();
  void BuildStatusArea();
  QAction* AddEntry(QMenu* menu, const QString& objectName, const QString& text);
  // Start-up after the logon: false when the program ends.
  QString StartupLogon();
  bool OpenActiveBook();
  void CreateLiveModel();
  void CreateLink();
  void BindModel();
  void ApplyEntryVisibilityByPriority();
  void RefillInputs();
  void RefillOutputs();
  void RefillSalvos();
  void RefillMacros();
  void BuildVoIPPanel();
  // The groups of the VoIP panel's two selections, then their lines.
  void FillVoIPSelectors();
  void RefillVoipLines(QComboBox* group, QComboBox* lines);
  // Frees the VoIP monitor: its worker stopped and joined, its audio
  // channels closed.
  void CloseVoIP();
  void RebuildWindowMenu();
  void SplashProgress(int step);
  // The checkable menu entry shows and hides the panel.
  void BindPanelEntry(const QString& entry, QWidget* panel);

  TMainLVCOptions options_;
  // The program's modules: made by the start-up, freed by the destructor.
  std::unique_ptr<TLvcSession> session_;
  // The setup program's pickers and schedule dialogs behind the windows'
  // entry points, on this session's book.
  std::unique_ptr<TLvcBookDialogs> bookDialogs_;
  bool terminateRequested_ = false;
  int exitCode_ = 0;
  QString exitReason_;
  bool activateQueued_ = false;
  bool inActivate_ = false;
  bool closed_ = false;

  std::unique_ptr<TLVCStatusBarModel> barModel_;
  std::unique_ptr<TfmLoadApp> splash_;
  int touchPanelId_ = -1;
  std::vector<std::unique_ptr<TViewFormKind>> viewKinds_;
  std::unique_ptr<TKeyHook> keyHook_;
  std::map<int, int> counters_;  // by counter group
  // Walks the children, the front-most first, skipping Except.
  void NotifyViews(QWidget* except, const TViewNotice& notice, bool (*wants)(int style, const TViewNotice&));
  QMdiSubWindow* FrameOf(const QWidget* window) const;
  void WireViewEntries();
  QActionGroup* touchPanelGroup_ = nullptr;     // the touch-panel entries, one checked at most
  std::unique_ptr<TdmTouchPanel> touchModule_;  // made on first use
  QPointer<TfmTouchPanel> touchPanel_;
  TVoipPanelModel* voipPanel_ = nullptr;
};

}  // namespace talmaro
