// The main window: its panels, menus and tool bar, the status area, the
// connection panel's selectors, the action rights, and the window's own
// life (creation, close, destruction).
// Start-up and the link are in uMainLVCStartup.cpp, take and release in
// uMainLVCTake.cpp.

#include "control/lvc/uMainLVC.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/DspLimits.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/LVCActionRights.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/LvcBookDialogs.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/ViewKinds.h"
#include "control/lvc/uKeyHook.h"
#include "control/views/ConnectionColours.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/uLVCPickers.h"
#include "control/views/uPing.h"
#include "control/views/uTouchPanel.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVoIP.h"
#include "control/views/udmVuMeters.h"
#include "control/views/zolHistory.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmTouchPanel.h"
#include "database/udmXYPanel.h"
#include "database_ui/DialogQuestions.h"
#include "database_ui/udmXYPanelCombos.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"
#include "ui/BoundedStyle.h"
#include "ui/TitleFit.h"
#include "ui/uLoadApp.h"

namespace talmaro {

namespace {

// Makes a text-only button that stays down when clicked. The caller passes text that is already
// translated, and the parent owns the button.
QToolButton* MakeToggle(const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setCheckable(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// Runs one step of the selectors; a failing step leaves its combo as it was
// and is reported with its name and the reason.
template <class Step>
void Guarded(const char* what, Step step) {
  // The step runs at once, on the caller's stack, so steps may capture locals by reference. Only
  // std::exception is caught here; the next Guarded call then runs as if this one had succeeded.
  try {
    step();
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "skipped filling" << what << "of the connection panel:" << e.what();
  }
}

// The start-up's notice, whole, in an information window that holds
// nothing up (not modal) and goes when it is closed.
void ShowStartupNotice(const QString& text, QWidget* parent) {
  // Made on the heap and shown with show(), not exec(), so start-up carries on while it is open.
  // It deletes itself when closed, or goes with its parent if the window is destroyed first.
  auto* box =
      new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("StartupNotice"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

}  // namespace

// --- creation ------------------------------------------------------------------------

TfmMainLVC::TfmMainLVC(TMainLVCOptions options, QWidget* parent)
    : QMainWindow(parent),
      options_(std::move(options)),
      session_(std::make_unique<TLvcSession>()),
      bookDialogs_(std::make_unique<TLvcBookDialogs>(*session_)),
      barModel_(std::make_unique<TLVCStatusBarModel>()) {
  // The window deletes itself on close, so it has to be created with new. FormCreate may give up
  // halfway; it then leaves terminateRequested_ set, and showEvent does not queue FormActivate.
  setObjectName(QStringLiteral("fmMainLVC"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Caption());
  FormCreate();
}

QString TfmMainLVC::Caption() { return QStringLiteral("Talmaro Matrix Realtime Control"); }

// Builds the controls first, then the data modules in the order they depend on each other.
// BuildMenus has to come before the other Build steps, because BindPanelEntry looks up menu
// entries by name. Each early return leaves terminateRequested_ set and the later modules unmade,
// which is why FormClose tests its pointers.
void TfmMainLVC::FormCreate() {
  // Before any control is made: no picker grows with a name of a hostile
  // size.
  UseBoundedStyle();
  session_->DspLimits = LoadDspLimits(false);

  BuildMenus();
  BuildToolBar();
  BuildConnectionPanel();
  BuildStatusArea();
  WireViewEntries();
  RegisterViewKinds(*this);
  actLogicLineConnect = new TzolHistoryAction(Translate(QStringLiteral("Take")), this);
  actLogicLineDisConnect = new TzolHistoryAction(Translate(QStringLiteral("Release")), this);
  actSalvoConnect = new TzolHistoryAction(Translate(QStringLiteral("Take")), this);
  actSalvoDisConnect = new TzolHistoryAction(Translate(QStringLiteral("Release")), this);
  // Adapts a parameterless handler to OnExecute, whose QObject argument is ignored. Going through
  // Reported means that a failing take or release ends in a message box instead of an exception
  // leaving the action.
  const auto action = [this](void (TfmMainLVC::*handler)()) { return [run = Reported(handler)](QObject*) { run(); }; };
  actLogicLineConnect->OnExecute = action(&TfmMainLVC::actLogicLineConnectExecute);
  actLogicLineDisConnect->OnExecute = action(&TfmMainLVC::actLogicLineDisConnectExecute);
  actSalvoConnect->OnExecute = action(&TfmMainLVC::actSalvoConnectExecute);
  actSalvoDisConnect->OnExecute = action(&TfmMainLVC::actSalvoDisConnectExecute);
  connect(btTake, &QPushButton::clicked, actLogicLineConnect, &QAction::trigger);
  connect(btRelease, &QPushButton::clicked, actLogicLineDisConnect, &QAction::trigger);
  connect(btSalvoTake, &QPushButton::clicked, actSalvoConnect, &QAction::trigger);
  connect(btSalvoRelease, &QPushButton::clicked, actSalvoDisConnect, &QAction::trigger);
  connect(sbMacroExecute, &QPushButton::clicked, this, Reported(&TfmMainLVC::sbMacroExecuteClick));

  // Works as a one-second single shot: the first tick stops the timer before ConnectController
  // runs, so a slow attempt cannot be overlapped by another tick. Each further attempt needs a new
  // start().
  tiDisconnected = new QTimer(this);
  tiDisconnected->setInterval(1000);
  connect(tiDisconnected, &QTimer::timeout, this, [this] {
    tiDisconnected->stop();
    RunReported([this] { ConnectController(true); });
  });

  // Nothing is started yet: the DSP load panel is hidden, the window sits
  // at the top left and the dictionary has no language.
  Connecting = false;
  pnDSPLoad->hide();
  move(0, 0);
  resize(1024, 700);
  if (options_.Resources) options_.Resources->ivDict.SetLanguage(-1);

  // The cover that hides the desktop during long operations.
  TdsIni ini;
  // The colour goes into the Window role, which is painted because BuildConnectionPanel turned on
  // autoFillBackground for the cover.
  QPalette cover = pnCover->palette();
  cover.setColor(QPalette::Window, ReadSetting(ini, ini::ScreenBlack) ? Qt::black : Qt::gray);
  pnCover->setPalette(cover);

  // The data modules ask and tell the operator through the program's
  // message boxes.
  session_->Engine = std::make_unique<TdmSQLEngine>(std::make_shared<TDialogQuestions>());
  // The engine must exist before this and before EngineLVC, which is built on it. LinkModules runs
  // a second time below, once Security has been made.
  session_->LinkModules();
  session_->EngineLVC = std::make_unique<TdmSQLEngineLVC>(*session_->Engine);
  // The engine can ask for the end while it is being constructed. Only the flag is set here,
  // without a call to Terminate(), and it keeps showEvent from queueing FormActivate.
  if (session_->Engine->TerminateRequested) {
    terminateRequested_ = true;
    return;
  }
  // One TalmaroLVC per data folder: a second one would fetch and write the
  // databases under the first.
  if (!session_->EngineLVC->LockDataFolder()) {
    // Fetched once, so that the exit reason and the message box carry the same text. The exit code
    // separates a folder that cannot be written from one that is in use.
    const QString why = session_->EngineLVC->LastError();
    EndStartup(session_->EngineLVC->DataFolderNotWritable() ? lecDataFolderNotWritable : lecDataFolderInUse, why,
               [&] { MessageDlg(why, MsgDlgType::Error, mbOK); });
    return;
  }
  InstallHostSearchWindow();
  session_->EngineLVC->DataModuleCreate(options_.Arguments);
  // Ready is the only result looked at after DataModuleCreate. When it is false the program ends
  // through Terminate without an exit code or reason being set here.
  if (!session_->Engine->Ready) {
    Terminate();
    return;
  }
  // An offline station is a demonstration from the first showing on, also
  // while nobody has logged on yet.
  barModel_->SetOfflineMode(session_->Engine->Offline);
  // What the fetch from the frame did is told in the status bar (its first
  // line, a whole sentence, in the panel; a reason that follows in its
  // tip), not in a box that would hold a station started with nobody in
  // front of it. Databases the fetch replaced are said whole, where they
  // are kept too, in a window of its own that waits for nobody.
  if (const QString notice = session_->EngineLVC->StartupNotice; !notice.isEmpty()) {
    // Passes the whole notice and its first line separately: for a notice of two lines, section(…,
    // 0, 0) yields the text before the line break, and a notice of one line yields itself.
    barModel_->ShowMessage(notice, notice.section(QLatin1Char('\n'), 0, 0));
    if (session_->EngineLVC->ReplacedLocal()) ShowStartupNotice(notice, this);
  }
  // A kernel it cannot use ends the start-up; one that another program
  // holds locked may be tried again.
  TdmSQLEngine& engine = *session_->Engine;
  // One attempt is made without asking. After that the loop goes on only while the kernel is held
  // by another program and the operator chooses to try again, so any other refusal falls straight
  // through to the code below.
  bool opened = engine.TryOpenKernel();
  while (!opened && engine.KernelInUse && AskTryAgain(engine.KernelRefusal)) opened = engine.TryOpenKernel();
  if (!opened) {
    // For a kernel in use the operator has already read the reason in AskTryAgain, so nothing more
    // is shown. Other refusals have not been shown yet and are told by ShowKernelRefusal.
    if (engine.KernelInUse)
      EndStartup(lecDatabaseInUse, engine.KernelRefusal, [] {});
    else
      EndStartup(lecDatabasesUnusable, engine.KernelRefusal, [&] { engine.ShowKernelRefusal(); });
    return;
  }
  session_->Security = std::make_unique<TdmSecurity>(TSecurityProgram::Control, session_->Engine.get());
  // The first call ran before Security existed, so the modules are linked again now that it does.
  session_->LinkModules();

  // The editing menu and the debug window are not offered.
  mnEdit->menuAction()->setVisible(false);
  pnDebug->hide();
  AdjustStatusPanels();
  // Installed last, once the controls and modules are there, so the early returns above never
  // reach it. FormClose removes it.
  qApp->installEventFilter(this);
}

// The object name given to an entry is its key: Entry, BindPanelEntry, LoadViewBars and
// ApplyActionRights find entries by it, so a renamed entry is no longer found. Entries that are
// not connected here are only created and placed in their menu.
void TfmMainLVC::BuildMenus() {
  mnFile = menuBar()->addMenu(Translate(QStringLiteral("&File")));
  mnFile->setObjectName(QStringLiteral("mnFile"));
  AddEntry(mnFile, QStringLiteral("miNewLogicalXY"), QStringLiteral("New Logical XY View"));
  AddEntry(mnFile, QStringLiteral("miNewVuMeter"), QStringLiteral("New &Vumeter View"));
  // In menu texts a single & marks the shortcut letter and && shows one real ampersand, so this
  // reads "New Vumeter & Status View" with the t underlined.
  AddEntry(mnFile, QStringLiteral("miNewVuStatus"), QStringLiteral("New Vumeter && S&tatus View"));
  AddEntry(mnFile, QStringLiteral("miNewConnectionList"), QStringLiteral("New &Connection List View"));
  AddEntry(mnFile, QStringLiteral("miNewConnectionPanel"), QStringLiteral("New Connection &Panel View"));
  AddEntry(mnFile, QStringLiteral("miNewSchedule"), QStringLiteral("New &Schedule View"));
  AddEntry(mnFile, QStringLiteral("miNewAlarm"), QStringLiteral("New &Alarm Status View"));
  AddEntry(mnFile, QStringLiteral("miNewLog"), QStringLiteral("New &Log View"));
  connect(AddEntry(mnFile, QStringLiteral("miClose1"), QStringLiteral("Close")), &QAction::triggered, this,
          Reported(&TfmMainLVC::miClose1Click));
  connect(AddEntry(mnFile, QStringLiteral("miCloseAll1"), QStringLiteral("Clo&se All")), &QAction::triggered, this,
          Reported(&TfmMainLVC::miCloseAll1Click));
  mnFile->addSeparator();
  AddEntry(mnFile, QStringLiteral("miOpen"), QStringLiteral("&Open View"));
  AddEntry(mnFile, QStringLiteral("miSave"), QStringLiteral("Sa&ve View"));
  mnFile->addSeparator();
  // These two are kept in members because ApplyEntryVisibilityByPriority shows or hides them by
  // the user's priority.
  miSavecfg = AddEntry(mnFile, QStringLiteral("miSavecfg"), QStringLiteral("Save configuration into frame"));
  miLoadcfg = AddEntry(mnFile, QStringLiteral("miLoadcfg"), QStringLiteral("Load configuration from &frame"));
  connect(miSavecfg, &QAction::triggered, this, Reported(&TfmMainLVC::miSavecfgClick));
  connect(miLoadcfg, &QAction::triggered, this, Reported(&TfmMainLVC::miLoadcfgClick));
  mnFile->addSeparator();
  connect(AddEntry(mnFile, QStringLiteral("Exit1"), QStringLiteral("&Exit")), &QAction::triggered, this,
          &TfmMainLVC::Exit1Click);

  mnEdit = menuBar()->addMenu(Translate(QStringLiteral("&Edit")));
  mnEdit->setObjectName(QStringLiteral("mnEdit"));
  AddEntry(mnEdit, QStringLiteral("miUndo"), QStringLiteral("Undo"));
  AddEntry(mnEdit, QStringLiteral("miRedo"), QStringLiteral("Redo"));

  mnView = menuBar()->addMenu(Translate(QStringLiteral("&View")));
  mnView->setObjectName(QStringLiteral("mnView"));
  AddEntry(mnView, QStringLiteral("mnToolbar"), QStringLiteral("Tool Bar"))->setCheckable(true);
  AddEntry(mnView, QStringLiteral("mnViewConn"), QStringLiteral("Connection Panel"))->setCheckable(true);
  mnTouchPanels = mnView->addMenu(Translate(QStringLiteral("Touch Panels")));
  mnTouchPanels->setObjectName(QStringLiteral("mnTouchPanels"));
  // One group serves every rebuild of the menu: its entries leave it as
  // they are deleted.
  touchPanelGroup_ = new QActionGroup(mnTouchPanels);
  // At most one touch panel is checked, and clicking the checked one unchecks it, so having no
  // panel is a possible choice. A plainly exclusive group would not allow that.
  touchPanelGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  AddEntry(mnView, QStringLiteral("mnPrgBtn"), QStringLiteral("Prog. Buttons"))->setCheckable(true);
  AddEntry(mnView, QStringLiteral("mnScheduleLVC"), QStringLiteral("Schedule Status View"));
  AddEntry(mnView, QStringLiteral("mnActiveVU"), QStringLiteral("Active VuMeters"));
  AddEntry(mnView, QStringLiteral("mnActiveProcesses"), QStringLiteral("Active Processes"));
  AddEntry(mnView, QStringLiteral("mnCardChanges"), QStringLiteral("Card Changes View"));
  AddEntry(mnView, QStringLiteral("DSPUsage"), QStringLiteral("DSP Usage"))->setCheckable(true);
  AddEntry(mnView, QStringLiteral("mnAux"), QStringLiteral("Debug Window"))->setCheckable(true);
  AddEntry(mnView, QStringLiteral("mnGpiosLog"), QStringLiteral("GPIOs Log"));

  mnUser = menuBar()->addMenu(Translate(QStringLiteral("&User")));
  mnUser->setObjectName(QStringLiteral("mnUser"));
  connect(AddEntry(mnUser, QStringLiteral("miChangeUser"), QStringLiteral("&Change User")), &QAction::triggered, this,
          Reported(&TfmMainLVC::miChangeUserClick));

  mnWindow = menuBar()->addMenu(Translate(QStringLiteral("&Window")));
  mnWindow->setObjectName(QStringLiteral("mnWindow"));
  // Created without a menu, so that the window owns it. RebuildWindowMenu clears the menu each
  // time it opens, and actions owned by the menu would be deleted there.
  connect(AddEntry(nullptr, QStringLiteral("miCascade"), QStringLiteral("Cascade")), &QAction::triggered, this,
          [this] { MDIArea->cascadeSubWindows(); });
  const std::pair<const char*, std::pair<const char*, void (TfmMainLVC::*)()>> arrange[] = {
      {"miTileHorizontal", {"Tile Horizontal", &TfmMainLVC::TileHorizontal}},
      {"miTileVertical", {"Tile Vertical", &TfmMainLVC::TileVertical}},
      {"miArrangeIcons", {"Arrange Icons", &TfmMainLVC::ArrangeIcons}},
      {"miMinimizeAll", {"Minimize All", &TfmMainLVC::MinimizeAll}}};
  for (const auto& [name, entry] : arrange)
    connect(AddEntry(nullptr, QString::fromLatin1(name), QString::fromLatin1(entry.first)), &QAction::triggered, this,
            [this, handler = entry.second] { (this->*handler)(); });
  for (const char* name : {"miCascade", "miTileHorizontal", "miTileVertical", "miArrangeIcons", "miMinimizeAll"})
    mnWindow->addAction(Entry(QString::fromLatin1(name)));
  // The list of open windows is made afresh each time the menu is about to open, so opening,
  // closing or renaming a child window needs no bookkeeping here.
  connect(mnWindow, &QMenu::aboutToShow, this, &TfmMainLVC::RebuildWindowMenu);

  Refresh1 = menuBar()->addAction(Translate(QStringLiteral("&Refresh")));
  Refresh1->setObjectName(QStringLiteral("Refresh1"));
  connect(Refresh1, &QAction::triggered, this, Reported(&TfmMainLVC::Refresh1Click));
}

// The action belongs to the window even when it is placed in a menu, which is what lets Entry find
// it among the window's children. The text is given untranslated and is translated here. With a
// null menu the caller places the action itself.
QAction* TfmMainLVC::AddEntry(QMenu* menu, const QString& objectName, const QString& text) {
  auto* action = new QAction(Translate(text), this);
  action->setObjectName(objectName);
  if (menu) menu->addAction(action);
  return action;
}

// Searches all actions below the window at any depth and returns the first with this name, so
// names must be unique. An unknown name gives null, which ApplyActionRights tests for but
// BindPanelEntry and LoadViewBars do not.
QAction* TfmMainLVC::Entry(const QString& objectName) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->objectName() == objectName) return a;
  return nullptr;
}

void TfmMainLVC::RebuildWindowMenu() {
  // Deletes the separator and the window entries, which the menu owns, but only detaches the five
  // arranging entries, which the main window owns. That is why those can be found by name and
  // added again.
  mnWindow->clear();
  for (const char* name : {"miCascade", "miTileHorizontal", "miTileVertical", "miArrangeIcons", "miMinimizeAll"})
    mnWindow->addAction(Entry(QString::fromLatin1(name)));
  mnWindow->addSeparator();
  for (QMdiSubWindow* w : MDIArea->subWindowList()) {
    QAction* a = mnWindow->addAction(w->windowTitle());
    a->setCheckable(true);
    a->setChecked(w == MDIArea->activeSubWindow());
    // The child window can be gone by the time its entry is clicked. The QPointer is then null and
    // the click does nothing, where a plain pointer would dangle.
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (w) MDIArea->setActiveSubWindow(w);
    });
  }
}

void TfmMainLVC::BuildToolBar() {
  tbMain = new QToolBar(QStringLiteral("ToolBar"), this);
  tbMain->setObjectName(QStringLiteral("ToolBar1"));
  tbMain->setMovable(false);
  tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::TopToolBarArea, tbMain);
  const std::pair<const char*, const char*> buttons[] = {{"tbConnectionList", "Connection List"},
                                                         {"tbXYWindow", "XY Window"},
                                                         {"tbSchedules", "Schedules"},
                                                         {"tbLog", "Log"},
                                                         {"tbAlarms", "Alarms"},
                                                         {"tbVuMeters", "VU Meters"},
                                                         {"tbConnectionPanel", "Connection Panel"},
                                                         {"tbVuStatus", "VU && Status"},
                                                         {"tbProgButtons", "Prog Buttons"},
                                                         {"tbPanic", "Panic"},
                                                         {"tbExit", "Exit LVC"}};
  // The buttons are actions without a menu, named like the menu entries, so Entry finds them in
  // the same way. Only tbExit is connected in this method.
  for (const auto& [name, text] : buttons)
    tbMain->addAction(AddEntry(nullptr, QString::fromLatin1(name), QString::fromLatin1(text)));
  connect(Entry(QStringLiteral("tbExit")), &QAction::triggered, this, &TfmMainLVC::tbExitClick);
  tbMain->addSeparator();
  tbMain->addWidget(new QLabel(Translate(QStringLiteral("Active Book")) + QStringLiteral(" "), tbMain));
  lbActiveBook = new QLabel(tbMain);
  lbActiveBook->setObjectName(QStringLiteral("lbActiveBook"));
  tbMain->addWidget(lbActiveBook);
  // Hidden until its menu entry or LoadViewBars shows it. The entry bound on the next line already
  // exists because BuildMenus ran first.
  tbMain->hide();
  BindPanelEntry(QStringLiteral("mnToolbar"), tbMain);
}

// Builds the whole central area, not only the connection panel: the panel with its tabs, the
// programmable buttons, the desk for child windows, the debug panel and the cover. The panels are
// bound to their menu entries last, when both sides exist.
void TfmMainLVC::BuildConnectionPanel() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pnConnection = new QWidget(central);
  pnConnection->setObjectName(QStringLiteral("pnConnection"));
  auto* pnLayout = new QVBoxLayout(pnConnection);
  pnLayout->setContentsMargins(2, 2, 2, 2);
  pcConnection = new QTabWidget(pnConnection);
  pnLayout->addWidget(pcConnection);

  // Logic lines: input and output, each by working group, and the take.
  auto* lines = new QWidget(pcConnection);
  auto* grid = new QGridLayout(lines);
  cbInputGroup = new QComboBox(lines);
  cbInput = new QComboBox(lines);
  cbOutputGroup = new QComboBox(lines);
  cbOutput = new QComboBox(lines);
  // Each picker is as wide as its longest name, and never narrower than a
  // short one.
  for (QComboBox* c : {cbInputGroup, cbInput, cbOutputGroup, cbOutput}) {
    // Keeps room for about 18 characters even while the list is empty or holds only short names.
    c->setMinimumContentsLength(18);
    KeepLongestItemWhole(*c);
  }
  grid->addWidget(new QLabel(Translate(QStringLiteral("Input")), lines), 0, 0);
  grid->addWidget(cbInputGroup, 0, 1);
  grid->addWidget(cbInput, 0, 2);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Output")), lines), 1, 0);
  grid->addWidget(cbOutputGroup, 1, 1);
  grid->addWidget(cbOutput, 1, 2);
  btTake = new QPushButton(Translate(QStringLiteral("Take")), lines);
  btRelease = new QPushButton(Translate(QStringLiteral("Release")), lines);
  grid->addWidget(btTake, 0, 3);
  grid->addWidget(btRelease, 1, 3);
  sbProtect = MakeToggle(Translate(QStringLiteral("Protect")), lines);
  sbOverride = MakeToggle(Translate(QStringLiteral("Override")), lines);
  sbUnprotect = MakeToggle(Translate(QStringLiteral("Unprotect")), lines);
  // Protect and Unprotect: at most one is down.
  connect(sbProtect, &QToolButton::toggled, this, [this](bool on) {
    // Releasing the other button makes it emit toggled(false), which its own handler ignores, so
    // the two do not call each other endlessly. Both may be up at once, which means neither option
    // is chosen.
    if (on) sbUnprotect->setChecked(false);
  });
  connect(sbUnprotect, &QToolButton::toggled, this, [this](bool on) {
    if (on) sbProtect->setChecked(false);
  });
  auto* options = new QHBoxLayout;
  options->addWidget(sbProtect);
  options->addWidget(sbOverride);
  options->addWidget(sbUnprotect);
  grid->addLayout(options, 0, 4);
  cbConnType = new QComboBox(lines);
  cbColor = new QComboBox(lines);
  // A connection type is chosen by its name, read whole.
  KeepLongestItemWhole(*cbConnType);
  AddNamedColours(*cbColor);
  auto* info = new QHBoxLayout;
  info->addWidget(cbConnType);
  info->addWidget(cbColor);
  grid->addLayout(info, 1, 4);
  meComment = new QPlainTextEdit(lines);
  meComment->setMaximumHeight(44);
  meComment->setPlaceholderText(Translate(QStringLiteral("Comment")));
  // Placed in row 0, column 5, and spanning two rows and one column, so the comment stands beside
  // both the input line and the output line.
  grid->addWidget(meComment, 0, 5, 2, 1);
  pcConnection->addTab(lines, QStringLiteral("LogicLines"));

  // Salvos.
  auto* salvos = new QWidget(pcConnection);
  auto* sl = new QHBoxLayout(salvos);
  cbSalvoGroup = new QComboBox(salvos);
  cbSalvo = new QComboBox(salvos);
  btSalvoTake = new QPushButton(Translate(QStringLiteral("Take")), salvos);
  btSalvoRelease = new QPushButton(Translate(QStringLiteral("Release")), salvos);
  sbSalvoOverride = MakeToggle(Translate(QStringLiteral("Override")), salvos);
  for (QWidget* w :
       std::initializer_list<QWidget*>{cbSalvoGroup, cbSalvo, btSalvoTake, btSalvoRelease, sbSalvoOverride})
    sl->addWidget(w);
  sl->addStretch();
  pcConnection->addTab(salvos, QStringLiteral("Salvos"));

  // Macros.
  auto* macros = new QWidget(pcConnection);
  auto* ml = new QHBoxLayout(macros);
  cbMacroGroup = new QComboBox(macros);
  cbMacro = new QComboBox(macros);
  sbMacroExecute = new QPushButton(Translate(QStringLiteral("Exec")), macros);
  sbMacroOverride = MakeToggle(Translate(QStringLiteral("Override")), macros);
  for (QWidget* w : std::initializer_list<QWidget*>{cbMacroGroup, cbMacro, sbMacroExecute, sbMacroOverride})
    ml->addWidget(w);
  ml->addStretch();
  pcConnection->addTab(macros, QStringLiteral("Macros"));
  BuildVoIPPanel();

  // A change of group refills its list; a change of item re-enables the
  // buttons by priority.
  const std::pair<QComboBox*, std::pair<void (TfmMainLVC::*)(), void (TfmMainLVC::*)()>> groups[] = {
      {cbInputGroup, {&TfmMainLVC::RefillInputs, &TfmMainLVC::Priority}},
      {cbOutputGroup, {&TfmMainLVC::RefillOutputs, &TfmMainLVC::Priority}},
      {cbSalvoGroup, {&TfmMainLVC::RefillSalvos, &TfmMainLVC::cbSalvoChange}},
      {cbMacroGroup, {&TfmMainLVC::RefillMacros, &TfmMainLVC::cbMacroChange}}};
  // The handlers are copied into the lambda by name, because groups and the loop variables are
  // gone when a signal arrives.
  for (const auto& [combo, handlers] : groups)
    connect(combo, &QComboBox::currentIndexChanged, this, [this, refill = handlers.first, enable = handlers.second] {
      // The refill blocks the item list's signals, so the enabling step after it must be called by
      // hand. It also runs when the refill failed, since RunReported has dealt with the exception
      // by then and the buttons must match whatever the list now holds.
      RunReported([&] { (this->*refill)(); });
      (this->*enable)();
    });
  connect(cbInput, &QComboBox::currentIndexChanged, this, &TfmMainLVC::Priority);
  connect(cbOutput, &QComboBox::currentIndexChanged, this, &TfmMainLVC::Priority);
  connect(cbSalvo, &QComboBox::currentIndexChanged, this, &TfmMainLVC::cbSalvoChange);
  connect(cbMacro, &QComboBox::currentIndexChanged, this, &TfmMainLVC::cbMacroChange);
  // Nothing can be selected yet, so these start disabled; Priority, cbSalvoChange and
  // cbMacroChange are called when a selection changes and at the end of FillSelectors.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{btTake, btRelease, btSalvoTake, btSalvoRelease,
                                                                    sbSalvoOverride, sbMacroExecute, sbMacroOverride})
    b->setEnabled(false);

  pnProgButtons = new QWidget(central);
  pnProgButtons->setObjectName(QStringLiteral("pnProgButtons"));
  pnProgButtons->setMinimumHeight(32);
  tbButtons = new QToolBar(pnProgButtons);
  tbButtons->setObjectName(QStringLiteral("tbButtons"));
  tbButtons->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* buttonBar = new QHBoxLayout(pnProgButtons);
  buttonBar->setContentsMargins(0, 0, 0, 0);
  buttonBar->addWidget(tbButtons);
  MDIArea = new QMdiArea(central);
  MDIArea->setObjectName(QStringLiteral("MDIArea"));
  // Windows stay where the operator can reach them when the desk shrinks.
  KeepFramesInside(MDIArea);
  pnDebug = new QWidget(central);
  pnDebug->setObjectName(QStringLiteral("pnDebug"));
  // Takes the minimum height of the programmable-button bar, 32, so a change to that value changes
  // this panel too.
  pnDebug->setFixedHeight(pnProgButtons->minimumHeight());
  // Never added to the layout, so it takes no room from the panels and its position and size have
  // to be set by whoever shows it.
  pnCover = new QWidget(central);
  pnCover->setObjectName(QStringLiteral("pnCover"));
  pnCover->setAutoFillBackground(true);
  pnCover->hide();

  layout->addWidget(pnConnection);
  layout->addWidget(pnProgButtons);
  // The desk is the only row with a stretch factor, so it takes the height that the panels leave
  // or give back when they are hidden.
  layout->addWidget(MDIArea, 1);
  layout->addWidget(pnDebug);
  setCentralWidget(central);
  pnConnection->hide();
  pnProgButtons->hide();

  BuildSearchButtons();
  BindPanelEntry(QStringLiteral("mnViewConn"), pnConnection);
  BindPanelEntry(QStringLiteral("mnPrgBtn"), pnProgButtons);
  BindPanelEntry(QStringLiteral("mnAux"), pnDebug);
}

void TfmMainLVC::BuildStatusArea() {
  auto* bottom = new QWidget(this);
  auto* layout = new QVBoxLayout(bottom);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The load panel and the status bar are stacked in one widget, so a hidden load panel gives its
  // height back and the bar stays at the bottom.
  pnDSPLoad = new TLVCDspLoadPanel(bottom);
  StatusBar = new TLVCStatusBar(*barModel_, bottom);
  layout->addWidget(pnDSPLoad);
  layout->addWidget(StatusBar);
  // The window's own status area: docked panels (a touch panel at the
  // bottom, left or right) stay above it, as in any main window.
  auto* area = new QStatusBar(this);
  area->setObjectName(QStringLiteral("sbStatusArea"));
  area->setSizeGripEnabled(false);
  area->setContentsMargins(0, 0, 0, 0);
  area->setStyleSheet(QStringLiteral("QStatusBar::item { border: none }"));
  // A permanent widget is not covered by QStatusBar's temporary messages, such as the status tips
  // of menu entries. The stretch of 1 lets it fill the whole width.
  area->addPermanentWidget(bottom, 1);
  setStatusBar(area);
  BindPanelEntry(QStringLiteral("DSPUsage"), pnDSPLoad);
  // The model only says that the link state changed; the slot repaints the one panel that shows
  // it.
  connect(barModel_.get(), &TLVCStatusBarModel::LinkStateChanged, this, [this] { ShowConnectionState(); });
  connect(StatusBar, &TLVCStatusBar::AlarmViewRequested, this, Reported(&TfmMainLVC::StatusBarAlarmClick));
}

// Makes a checkable entry show and hide its panel. The entry must already exist, because the
// pointer from Entry is used without a test.
void TfmMainLVC::BindPanelEntry(const QString& entry, QWidget* panel) {
  QAction* action = Entry(entry);
  // triggered comes from a click and not from setChecked, so LoadViewBars can set the check marks
  // without running this.
  connect(action, &QAction::triggered, this, [this, action, panel] {
    panel->setVisible(action->isChecked());
    // The load panel is in the status area and the debug panel is below the desk, so showing them
    // does not affect the order at the top.
    if (panel != pnDSPLoad && panel != pnDebug) ArrangeTopPanels();
  });
}

void TfmMainLVC::ArrangeTopPanels() {
  // The tool bar sits in the window's top area, the connection panel and
  // the programmable-button bar below it in this order.
  auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
  // Taking a widget out of the layout neither hides it nor changes its parent, so the panels keep
  // their visibility. After the two inserts the order is connection panel, buttons, desk, debug
  // panel. The cast above needs the central widget's layout to stay a QVBoxLayout.
  layout->removeWidget(pnConnection);
  layout->removeWidget(pnProgButtons);
  layout->insertWidget(0, pnConnection);
  layout->insertWidget(1, pnProgButtons);
}

// Adds the heights of the visible bars to a fixed 85. With only the programmable buttons shown at
// a height of 32 the result is 117.
int TfmMainLVC::GetTopAreaHeight() const {
  int height = 85;
  // isVisible() is also false while the main window itself is not shown, so before the first
  // showing the result is 85 whatever bars are switched on.
  for (const QWidget* w : std::initializer_list<const QWidget*>{tbMain, pnConnection, pnProgButtons})
    if (w->isVisible()) height += w->height();
  return height;
}

void TfmMainLVC::LoadViewBars(bool toolBar, bool connectionPanel, bool progButtons) {
  const std::pair<const char*, std::pair<bool, QWidget*>> bars[] = {{"mnToolbar", {toolBar, tbMain}},
                                                                    {"mnViewConn", {connectionPanel, pnConnection}},
                                                                    {"mnPrgBtn", {progButtons, pnProgButtons}}};
  for (const auto& [name, bar] : bars) {
    // setChecked does not emit triggered, so the handler of BindPanelEntry does not run, and the
    // panel has to be shown or hidden here as well.
    Entry(QString::fromLatin1(name))->setChecked(bar.first);
    bar.second->setVisible(bar.first);
  }
  ArrangeTopPanels();
}

// --- destruction -----------------------------------------------------------------------------

void TfmMainLVC::closeEvent(QCloseEvent* event) {
  // Shuts everything down while the window still exists. The accepted close then leads to deletion
  // through WA_DeleteOnClose, and the destructor's own call of FormClose returns at once.
  FormClose();
  event->accept();
}

// Stops whatever could still call into the window (VoIP, timer, key hook, event filter, link)
// before it closes the databases, and gives up the data folder last. The modules are tested for
// null because start-up may have ended before they were made. The objects themselves stay alive
// until the destructor.
void TfmMainLVC::FormClose() {
  // Set before the work and not after it, so a close that comes in again during the steps below
  // does nothing.
  if (closed_) return;
  closed_ = true;
  CloseVoIP();
  tiDisconnected->stop();
  keyHook_.reset();
  qApp->removeEventFilter(this);
  if (session_->Link) {
    // Nothing the controller still says reaches the model once the book
    // is closed.
    session_->Link->Close();
    session_->Link->SetStatusModel(nullptr);
    session_->Link->SetConnected(false);
  }
  // The live data lets go of the network here, while the Link object still exists; it is destroyed
  // only in the destructor.
  if (session_->Live) session_->Live->SetNetwork(nullptr);
  if (session_->Engine) {
    // Book and kernel are closed in separate try blocks, so a failure with the book is logged and
    // the kernel is still closed. Errors go to the log only, as the window is on its way out.
    try {
      session_->Engine->OpenBook(-1);
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "closing the book on close failed:" << e.what();
    }
    // The kernel tables are made inactive before the engine gives up the file they belong to.
    if (session_->Kernel) session_->Kernel->SetKernelTablesActive(false);
    try {
      session_->Engine->SetKernelFile(QString());
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "closing the kernel on close failed:" << e.what();
    }
  }
  // The list holds QPointers, so a view that has already been deleted reads as null and is
  // skipped.
  for (const QPointer<QWidget>& view : VuStatusViews)
    if (view) view->close();
  // The databases are closed: another TalmaroLVC may take the folder.
  if (session_->EngineLVC) session_->EngineLVC->UnlockDataFolder();
}

// Takes the window apart from the outside in: child windows, floating views, touch panel and
// dialogs first, then the session they use. A module that refers to the session has to be released
// above session_->Free().
TfmMainLVC::~TfmMainLVC() {
  // Covers a window that is destroyed without having been closed, for example after a start-up
  // that ended early; after a normal close it does nothing.
  FormClose();
  barModel_->tiTime()->stop();
  splash_.reset();
  // The child windows and modules that read the databases go before the
  // engine removes its connections: a closed child is otherwise deleted
  // only later, still holding the book's connection.
  QList<QPointer<QMdiSubWindow>> children;
  // Listed before the windows are closed, since closing may take them off the desk's list. A
  // QPointer turns null if its window is deleted on the way, and deleting null does nothing.
  for (QMdiSubWindow* child : MDIArea->subWindowList()) children << child;
  MDIArea->closeAllSubWindows();
  for (const QPointer<QMdiSubWindow>& child : children) delete child.data();
  // So do the views floating outside the desk.
  QList<QPointer<QWidget>> floating;
  // Collected only now, after the desk's windows are gone. The QPointers matter again, because
  // deleting one view may take another with it.
  for (QWidget* view : ViewForms()) floating << view;
  for (const QPointer<QWidget>& view : floating) delete view.data();
  TfmTouchPanel::Free(touchPanel_);
  touchModule_.reset();
  // The dialogs were built on *session_, so they go before the session frees its modules.
  bookDialogs_.reset();
  // The link first (its worker and sockets), then what it reported to.
  session_->Free();
}

// Runs a job started by an event and keeps its exceptions from reaching Qt's event loop. EAbort is
// caught first, so a command that the operator gave up leaves a debug line and no box. Exceptions
// that are neither EAbort nor a std::exception still pass through.
void TfmMainLVC::RunReported(const std::function<void()>& job) {
  try {
    job();
  } catch (const EAbort&) {
    qCDebug(lcLvc) << "a command was abandoned by the operator";
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "a command failed:" << e.what();
    // The job has been unwound by the time the box opens, so its locks and signal blockers are
    // already released while the operator reads.
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
  }
}

// Returns a parameterless callable that can be connected to clicked or triggered, whose bool
// argument is dropped. It holds a plain pointer to the window and must not outlive it; the
// connections that use it name the window as their context and end with it.
std::function<void()> TfmMainLVC::Reported(void (TfmMainLVC::*handler)()) {
  return [this, handler] { RunReported([this, handler] { (this->*handler)(); }); };
}

// Ends a refused start-up: logs it, tells the operator, records the code and reason, emits
// ProgramEnds and asks for termination. It returns like any other call, so the caller must return
// straight after it. tell may hold a modal box, in which case the lines after it wait until the
// box is closed.
void TfmMainLVC::EndStartup(int exitCode, const QString& reason, const std::function<void()>& tell) {
  // Said when it is decided: under a service manager nobody may ever close
  // the box.
  SayRefusedStart(exitCode, reason);
  tell();
  // Stored before ProgramEnds is emitted, so that a receiver that looks at the window finds the
  // same values as in the signal.
  exitCode_ = exitCode;
  exitReason_ = reason;
  Q_EMIT ProgramEnds(exitCode, reason);
  Terminate();
}

// Only requests the end and returns at once. A RequestTerminate given in the options replaces the
// normal quit.
void TfmMainLVC::Terminate() {
  terminateRequested_ = true;
  if (options_.RequestTerminate) {
    options_.RequestTerminate();
  } else if (QCoreApplication::instance()) {
    // This can run from the constructor, before the event loop has started, when a direct quit()
    // would have no effect. The zero timer fires once the loop runs and ends it then.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
  }
}

// --- events -------------------------------------------------------------------------------------

void TfmMainLVC::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FitInsideScreen(*this);
  // A window can be shown many times, but activation is queued once: activateQueued_ covers the
  // time until FormActivate has run. After a refused start-up it is not queued at all.
  if (!Started && !activateQueued_ && !terminateRequested_) {
    activateQueued_ = true;
    // Posted instead of called, so that showing the window is finished before the longer start-up
    // work begins.
    QTimer::singleShot(0, this, &TfmMainLVC::FormActivate);
  }
}

void TfmMainLVC::keyPressEvent(QKeyEvent* event) {
  // A key that reaches the window itself (no control took it) is shown.
  if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    // Only the first character decides: "a" is shown and goes no further, while Enter, whose text
    // is a control character, goes on to the base class.
    ShowMessage(event->text());
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TfmMainLVC::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  AdjustStatusPanels();
}

void TfmMainLVC::AdjustStatusPanels() {
  if (StatusBar) StatusBar->update();
}

// Installed on the application, so it sees the events of every widget, and it passes mouse moves
// to the status bar in global coordinates. Moves on the bar itself are left out. Events are only
// watched: the result is the base class's, so they still reach their receivers.
bool TfmMainLVC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && StatusBar && watched != StatusBar)
    StatusBar->AppMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  return QMainWindow::eventFilter(watched, event);
}

void TfmMainLVC::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A maximised child window's title joins the main title once.
  if (event->type() != QEvent::WindowTitleChange) return;
  const QString title = TitleWithMaximisedChild(windowTitle(), Caption());
  // Setting the title sends another WindowTitleChange and so brings control back here. The
  // comparison ends that as soon as TitleWithMaximisedChild returns the title it was given.
  if (title != windowTitle()) setWindowTitle(title);
}

// --- status bar ---------------------------------------------------------------------------------

int TfmMainLVC::LinkState() const { return barModel_->LinkState(); }

// Repaints the link panel alone and not the whole bar. The state itself is in barModel_, which the
// bar was built on.
void TfmMainLVC::ShowConnectionState() { StatusBar->update(StatusBar->PanelRect(spLinkState)); }

void TfmMainLVC::ShowRxActivity() { barModel_->ShowRxActivity(); }

void TfmMainLVC::ShowTxActivity() { barModel_->ShowTxActivity(); }

void TfmMainLVC::ShowConfigChanged() { barModel_->ShowConfigChanged(); }

void TfmMainLVC::SetAlarmActive(bool active) { barModel_->SetAlarmActive(active); }

void TfmMainLVC::DspLoadChanged(int kind, int load, const std::vector<int>& cards) {
  // The state is updated even while the panel is hidden, so switching it on later shows the latest
  // load reported. Refresh comes second because it has to show the new state.
  pnDSPLoad->State.DspLoadChanged(kind, load, &cards);
  pnDSPLoad->Refresh();
}

// --- action rights --------------------------------------------------------------------------------

void TfmMainLVC::LoadUserActions() {
  // The actions module is made on first use and kept for later changes of user. Engine and
  // Security must already exist, as neither is tested.
  if (!session_->Actions) session_->Actions = std::make_unique<TdmActions>(session_->Engine.get());
  // Replaces the previous user's rights before the new ones are read, so if GetUserActions throws,
  // the rights of the user who was logged on before are not left in place.
  session_->Security->ActionRights = std::make_unique<TUserAction>();
  session_->Security->ActionRights = session_->Actions->GetUserActions(UserId);
  ApplyActionRights();
}

// Goes through the names in ActionRightEntries and enables or disables each entry that exists in
// this window; names without an action are skipped. Without a Security module the rights are null,
// and ActionRightEntryEnabled decides for that case too.
void TfmMainLVC::ApplyActionRights() {
  const TUserAction* rights = session_->Security ? session_->Security->ActionRights.get() : nullptr;
  for (const QString& name : ActionRightEntries())
    if (QAction* entry = Entry(name)) entry->setEnabled(ActionRightEntryEnabled(name, rights, RvlnMode));
}

// Gives the operating priority of the logged-on user, never less than 1: a stored 5 stays 5, while
// a stored 0 or nobody logged on gives 1. Each link of the chain is tested, so it can be called
// before a logon.
int TfmMainLVC::GetUserPriority() const {
  const int priority =
      session_->Security && session_->Security->CurrentSecurity && session_->Security->CurrentSecurity->User
          ? session_->Security->CurrentSecurity->User->OperatePriority
          : 0;
  return std::max(priority, 1);
}

void TfmMainLVC::ApplyEntryVisibilityByPriority() {
  // Compares with the highest priority that Security reports: if that is 8, a user with 8 sees the
  // two configuration entries and one with 7 does not. Security must exist here, although
  // GetUserPriority can do without it.
  const bool visible = GetUserPriority() >= session_->Security->GetHighestOperatePriority();
  miSavecfg->setVisible(visible);
  miLoadcfg->setVisible(visible);
}

// --- selectors ------------------------------------------------------------------------------------

void TfmMainLVC::SplashProgress(int step) {
  // Does nothing once FillSelectors has removed the splash, so a later refresh can report its
  // steps without a test of its own.
  if (splash_) splash_->SetProgress(step);
}

// Fills the input list for the chosen input group. Without an open book the list stays as it is.
void TfmMainLVC::RefillInputs() {
  if (!session_->Book()) return;
  // Rebuilding the list changes its current index, which would call Priority in the middle of the
  // filling. The blocker holds the signals until the method is left, also by an exception, so the
  // caller must call Priority afterwards.
  const QSignalBlocker block(cbInput);
  FillLogicLineCombo(session_->Pickers(), cbInputGroup, *cbInput,
                     *session_->Book()->DataSet(QStringLiteral("qryInputLogicLines")), true, true);
}

void TfmMainLVC::RefillOutputs() {
  if (!session_->Book()) return;
  // Blocked for the same reason as in RefillInputs; here too the caller follows with Priority.
  const QSignalBlocker block(cbOutput);
  FillLogicLineCombo(session_->Pickers(), cbOutputGroup, *cbOutput,
                     *session_->Book()->DataSet(QStringLiteral("qryOutputLogicLines")), true, true);
}

void TfmMainLVC::RefillSalvos() {
  if (!session_->Book()) return;
  // The change signal is held back, so cbSalvoChange has to be called by the caller once the list
  // is complete.
  const QSignalBlocker block(cbSalvo);
  FillSalvoCombo(session_->Pickers(), cbSalvoGroup, *cbSalvo,
                 *session_->Book()->DataSet(QStringLiteral("qrySalvosLVC")));
}

void TfmMainLVC::RefillMacros() {
  if (!session_->Book()) return;
  // As with the salvos, the caller runs cbMacroChange after the refill.
  const QSignalBlocker block(cbMacro);
  FillMacroCombo(session_->Pickers(), cbMacroGroup, *cbMacro,
                 *session_->Book()->DataSet(QStringLiteral("qryMacrosLVC")));
}

// Fills the connection panel from the open book: the group lists first, because the item lists are
// filled by the group chosen in them, then the items, and the buttons last. Steps are guarded one
// by one, so a list that cannot be read does not keep the others empty. A book must be open, as
// the group step uses it without a test.
void TfmMainLVC::FillSelectors() {
  Guarded("the active book",
          [&] { lbActiveBook->setText(QStringLiteral("BOOK %1").arg(session_->Kernel->GetActiveBookId())); });
  const std::pair<QComboBox*, void (TdmBook::*)()> groups[] = {{cbInputGroup, &TdmBook::OpenInputLineGroups},
                                                               {cbOutputGroup, &TdmBook::OpenOutputLineGroups},
                                                               {cbSalvoGroup, &TdmBook::OpenSalvoGroups},
                                                               {cbMacroGroup, &TdmBook::OpenMacroGroups}};
  for (const auto& [combo, open] : groups)
    Guarded("a group list", [&, combo = combo, open = open] {
      // Without the blocker, filling a group list would start the refill of its items through the
      // group's change handler. The items are filled once, further down.
      const QSignalBlocker block(combo);
      (session_->Book()->*open)();
      // All four lists are read through the same qryWorkingGroup data set, so each fill has to
      // follow its own open call directly. Opening all the groups first would leave only the last
      // one to read.
      FillComboByGroup(session_->Book()->Book(), nullptr, *combo,
                       *session_->Book()->DataSet(QStringLiteral("qryWorkingGroup")));
    });
  Guarded("the connection types", [&] {
    const QSignalBlocker block(cbConnType);
    FillComboFromQuery(session_->Pickers(), *cbConnType, *session_->Book()->DataSet(QStringLiteral("qryConnTypes")));
  });
  Guarded("the inputs", [&] { RefillInputs(); });
  SplashProgress(18);
  Guarded("the outputs", [&] { RefillOutputs(); });
  SplashProgress(19);
  Guarded("the salvos", [&] { RefillSalvos(); });
  SplashProgress(20);
  Guarded("the macros", [&] { RefillMacros(); });
  SplashProgress(21);
  Guarded("the VoIP selections", [&] { FillVoIPSelectors(); });
  // The signals were blocked during the filling, so these three calls bring the buttons into line
  // with the selections that the lists now have.
  Priority();
  cbSalvoChange();
  cbMacroChange();
  // The splash goes here, after the last list, and also when some of the guarded steps failed.
  splash_.reset();
}

// Rebuilds the touch panel menu for the current user, with one checkable entry for each panel that
// TouchPanelUsers assigns to that user.
void TfmMainLVC::BuildTouchPanelMenu() {
  // actions() returns its own list, so deleting the entries does not disturb the loop. A deleted
  // action leaves both the menu and touchPanelGroup_ by itself.
  for (QAction* a : mnTouchPanels->actions()) delete a;
  int rows = 0;
  try {
    QSqlQuery q = OpenSql(session_->Engine->ConnBook(),
                          QStringLiteral("Select TU.idTouchPanel, TP.PanelName From TouchPanelUsers TU, TouchPanel TP "
                                         "where (TU.idTouchPanel=TP.idTouchPanel) and idUser = ?"),
                          {UserId});
    while (q.next()) {
      QAction* item = mnTouchPanels->addAction(q.value(1).toString());
      item->setCheckable(true);
      item->setData(q.value(0).toInt());
      // The check mark follows touchPanelId_, so a rebuild keeps the current panel marked. Setting
      // it does not emit triggered and therefore does not run TouchPanelMenuClick.
      item->setChecked(q.value(0).toInt() == touchPanelId_);
      touchPanelGroup_->addAction(item);
      // The item is also the sender of this connection, so the captured pointer is valid whenever
      // the lambda runs.
      connect(item, &QAction::triggered, this, [this, item] { RunReported([&] { TouchPanelMenuClick(item); }); });
      ++rows;
    }
  } catch (const std::exception& e) {
    // A book without touch panels.
    qCWarning(lcLvc) << "no touch panels offered: they could not be read:" << e.what();
  }
  // With no rows the whole submenu is hidden. If reading fails after some rows, the entries made
  // so far remain and the submenu is shown with them.
  mnTouchPanels->menuAction()->setVisible(rows > 0);
}

}  // namespace talmaro
