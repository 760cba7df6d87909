// The main window's start-up after its creation (logon, active book, live
// model, link), the link's life (connected, lost, silent reconnections),
// the change of user, and moving the configuration to and from the frame.

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/audio/uAudioClient.h"
#include "control/core/LinkLog.h"
#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/LvcSession.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVoIP.h"
#include "control/views/udmVuMeters.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database_ui/DialogQuestions.h"
#include "database_ui/uLogin.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"
#include "ui/TitleFit.h"
#include "ui/WaitCursor.h"
#include "ui/uLoadApp.h"

#include <QAction>
#include <QMenu>

namespace talmaro {

namespace {

// The window is disabled while a start-up runs and enabled again however
// it ends.
class TDisabledWhile {
 public:
  explicit TDisabledWhile(QWidget* w) : w_(w) { w_->setEnabled(false); }
  ~TDisabledWhile() {
    if (w_) w_->setEnabled(true);
  }

 private:
  QPointer<QWidget> w_;
};

void ShowError(const std::exception& e) { MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK); }

}  // namespace

// --- first activation ------------------------------------------------------------------

void TfmMainLVC::FormActivate() {
  if (Started || inActivate_ || terminateRequested_ || closed_ || !session_->Security) return;
  const QPointer<TfmMainLVC> self(this);
  struct TActivating {
    QPointer<TfmMainLVC> window;
    ~TActivating() {
      if (!window) return;
      window->inActivate_ = false;
      window->splash_.reset();
    }
  } activating{self};
  inActivate_ = true;
  TDisabledWhile disabled(this);
  try {
    const QString name = StartupLogon();
    if (!self || name.isEmpty() || terminateRequested_ || closed_) return;
    UserName = name;
    UserId = session_->Security->GetUserId(name);
    barModel_->SetUserName(name);
    if (options_.Resources) options_.Resources->SetLanguage(session_->Security->GetUserLanguage(name));

    if (!OpenActiveBook()) return;
    RvlnMode = session_->Kernel->HasRVLNRouter();
    OptimizedCodecs = session_->Kernel->OptimizedCodecsActive() || RvlnMode;

    splash_ = std::make_unique<TfmLoadApp>(false);
    splash_->SetStatus(Translate(QStringLiteral("Loading Application")));
    splash_->SetMax(21);

    session_->Security->LoadUser(name, false, splash_.get());
    CreateLiveModel();
    session_->LvcDatabase = std::make_unique<TdmLVCDatabase>(session_->Engine.get());
    if (session_->Book()) session_->Book()->LoadLogicLineTypeNames();
    session_->BookSettings = std::make_unique<TdmBookSettings>(session_->Engine.get());
    session_->BookSettings->DeleteAccessProfileHook = AccessProfileDeleter([this] { return session_->Security.get(); });
    session_->BookSettings->OpenPresetTables();
    CreateLink();
    // Made once for the session: a logon again keeps the monitor in use.
    if (!session_->VoIP)
      session_->VoIP = CreateVoIPWhenNeeded(
          *session_->Engine, *session_->Kernel, session_->Link.get(),
          [](const QString& localInterface) { return std::make_unique<TAudioClient>(localInterface); });
    ShowVoIPPanel(session_->VoIP.get());

    FillSelectors();
    BuildTouchPanelMenu();
    Started = true;
    LoadUserActions();
    if (!session_->VuMeters) session_->VuMeters = std::make_unique<TdmVuMeters>(session_->Engine.get());

    OfflineMode = !session_->Link->Online();
    barModel_->SetOfflineMode(OfflineMode);
    barModel_->SetHost(session_->Engine->ControllerHost);
    if (!OfflineMode) {
      try {
        session_->Link->RestartVuListeners();
      } catch (const std::exception& e) {
        qCWarning(lcLvc) << "the VU listeners did not start:" << e.what();
      }
    }
    RestoreDefaultView();
    ApplyEntryVisibilityByPriority();
    CreateKeyHook();
    // The view's panels are shown: the window keeps to the screen.
    FitInsideScreen(*this);
  } catch (const EAbort&) {
    qCInfo(lcLvc) << "the start-up was abandoned by the operator";
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "the start-up stopped:" << e.what();
    ShowError(e);
  }
}

QString TfmMainLVC::StartupLogon() {
  const QStringList parameters = options_.Arguments.mid(1);
  if (parameters.isEmpty()) {
    TLogon logon(session_->Security.get());
    logon.RequestTerminate = [this] { Terminate(); };
    return logon.LogonUser(true);
  }
  // User and password from the command line; a refused logon is said and
  // closes the window, which ends the program with its exit code.
  const QString user = parameters.value(0);
  if (session_->Security->CheckLogon(user, parameters.value(1))) return user;
  const QString refused = Translate(QStringLiteral("Invalid password or username! Cannot login to Talmaro System!"));
  EndStartup(lecLogonRefused, refused, [&] { MessageDlg(refused, MsgDlgType::Error, mbOK); });
  close();
  return QString();
}

bool TfmMainLVC::OpenActiveBook() {
  session_->Kernel = std::make_unique<TdmKernel>(session_->Engine.get());
  const int idBook = session_->Kernel->GetActiveBookId();
  if (idBook == 0) {
    const QString none = Translate(QStringLiteral("No Active Book found."));
    EndStartup(lecDatabasesUnusable, none, [&] { MessageDlg(none, MsgDlgType::Error, mbOK); });
    return false;
  }
  for (;;) {
    try {
      session_->Engine->OpenBook(idBook);
      break;
    } catch (const EDatabaseError& e) {
      // One that another program holds locked may be tried again.
      if (!e.InUse()) {
        // A book that cannot be opened ends the start-up as a missing one
        // does.
        EndStartup(lecDatabasesUnusable, e.Message(), [&] { ShowError(e); });
        return false;
      }
      if (!AskTryAgain(e.Message())) {
        EndStartup(lecDatabaseInUse, e.Message(), [] {});
        return false;
      }
    } catch (const std::exception& e) {
      EndStartup(lecDatabasesUnusable, ExceptionText(e), [&] { ShowError(e); });
      return false;
    }
  }
  session_->Kernel->RelinkKernelTables();
  session_->Kernel->CreateMissingKernelLinks();
  return true;
}

void TfmMainLVC::CreateLiveModel() {
  session_->Live = std::make_unique<TdmLVCStatus>(session_->Engine->ConnBook(), session_->Kernel.get());
  BindModel();
  // A model the book could not fill is a database error of the start-up:
  // reported, and the start-up ends there rather than going on with an
  // empty or half-built model.
  if (!session_->Live->DataModuleCreate()) {
    const QString why = session_->Live->BuildError();
    qCWarning(lcLvc) << "the live model could not be built:" << why;
    session_->Live.reset();
    QString text = Translate(QStringLiteral("The matrix status could not be loaded from the book."));
    if (!why.isEmpty()) text += QLatin1Char('\n') + why;
    throw EDatabaseError(text);
  }
  session_->Conflicts = std::make_unique<TSalvoConflictChecker>(*session_->Live, [this] { return session_->Book(); });
  session_->Take = std::make_unique<TLogicTake>(*session_->Live);
}

void TfmMainLVC::BindModel() {
  TdmLVCStatus& m = *session_->Live;
  m.GetUserPriority = [this] { return GetUserPriority(); };
  m.GetUserId = [this] { return UserId; };
  m.CanOperate = [this](int idAccessProfile) {
    const TdmSecurity* security = session_->Security.get();
    return security && security->CurrentSecurity && security->CurrentSecurity->CheckOperateAccess(idAccessProfile);
  };
  // The window watches the model as every other window does.
  connect(&m.Events(), &TLiveEvents::DspLoad, this, &TfmMainLVC::DspLoadChanged);
  connect(&m.Events(), &TLiveEvents::AlarmActive, this, &TfmMainLVC::SetAlarmActive);
  // The controller's VU list asked for by a restored view reaches its VU
  // meter windows.
  connect(&m.Events(), &TLiveEvents::VuMetersLoaded, this, &TfmMainLVC::VuMetersLoaded);
  // A connection table the book does not take writes for (a full disk) is
  // told in the status bar until it is in step again.
  m.StatusTable().OnStaleChanged = [bar = QPointer<TLVCStatusBarModel>(barModel_.get())](const QString& why) {
    if (bar) bar->SetTableStale(why);
  };
}

void TfmMainLVC::CreateLink() {
  TdsIni ini;
  const auto port = static_cast<quint16>(ReadSetting(ini, ini::ControllerPort));
  // The rack's cluster group, from the kernel's rack of that address.
  TClusterGroupReader cluster = [session = session_.get()](const QString& host) {
    TClusterGroup group;
    if (TdmBook* book = session->Book()) {
      try {
        book->GetMulticastForCluster(host, group.Group, group.Port);
      } catch (const std::exception& e) {
        qCWarning(lcLvc) << "no cluster group for" << host << ":" << e.what();
      }
    }
    return group;
  };
  session_->Link = std::make_unique<TdmNetwork>(session_->Engine->ControllerHost, "CLIENT", port, nullptr, cluster);
  TdmNetwork* link = session_->Link.get();
  connect(link, &TdmNetwork::Connected, this, Reported(&TfmMainLVC::NetworkConnected));
  connect(link, &TdmNetwork::Disconnected, this, Reported(&TfmMainLVC::NetworkDisconnected));
  connect(link, &TdmNetwork::ErrorOccurred, this, Reported(&TfmMainLVC::NetworkDisconnected));
  connect(link, &TdmNetwork::RxActivity, this, &TfmMainLVC::ShowRxActivity);
  connect(link, &TdmNetwork::TxActivity, this, &TfmMainLVC::ShowTxActivity);
  connect(link, &TdmNetwork::ConfigurationChanged, this, &TfmMainLVC::ShowConfigChanged);
  // A command of any window refused while the link is down says so here,
  // without a box in the operator's way.
  connect(link, &TdmNetwork::CommandRefused, barModel_.get(), [this](const QString& why) {
    barModel_->ShowMessage(why, why == TdmNetwork::NotConnectedText() ? TdmNetwork::NotConnectedBrief() : QString());
  });
  link->RvlnMode = RvlnMode;
  // The window's one-second timer is the one owner of the reconnections.
  link->ReconnectsItself = false;
  link->SetStatusModel(session_->Live.get());
  session_->Live->SetNetwork(link);
  RouteVuLevelsToMeters(*link, [this] { return session_->VuMeters.get(); });
  link->Open();
}

// --- the link ----------------------------------------------------------------------------

void TfmMainLVC::NetworkConnected() {
  tiDisconnected->stop();
  barModel_->SetLinkState(lsConnecting);
  ShowConnectionState();
  // What was said about the lost link no longer holds.
  if (barModel_->Message() == TdmNetwork::NotConnectedText()) barModel_->ShowMessage(QString());
  // The grids drop their choices before the controller's state fills them
  // anew; the attempts while the link was down left them alone.
  ResetConnectionViews(nullptr, true);
  if (session_->Link) session_->Link->SendUser(session_->Security->GetHwUserId(UserName));
  RequestFullState();
}

void TfmMainLVC::NetworkDisconnected() {
  barModel_->SetLinkState(lsNotConnected);
  ShowConnectionState();
  try {
    if (session_->Live) session_->Live->ResetDspIndications();
    for (int kind = 0; kind <= 5; ++kind) DspLoadChanged(kind, 0, {});
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "the DSP indications were not reset after the link was lost:" << e.what();
  }
  if (!closed_) tiDisconnected->start();
}

void TfmMainLVC::RequestFullState() {
  if (session_->Live) session_->Live->ReloadAlarms();
  SetAlarmActive(false);
  if (session_->Link) session_->Link->RequestInitialState();
}

void TfmMainLVC::ConnectController(bool silent) {
  if (Connecting || !session_->Live || !session_->Link) return;
  struct TClearConnecting {
    bool& flag;
    ~TClearConnecting() { flag = false; }
  } clear{Connecting};
  const QPointer<TfmMainLVC> self(this);

  // A retry of the timer while the link is down leaves the matrix as the
  // controller last reported it: the views keep showing it and the grids
  // keep the operator's choice. The full state read when the link is back
  // replaces it (the request empties the model first), and the grids drop
  // their choice then.
  const bool retry = silent && !OfflineMode && !session_->Link->IsConnected();
  // The crosspoints and the status tables empty as the full-state request
  // empties them (it logs a refusal of the database itself).
  if (!retry) session_->Live->ClearMatrixState();
  session_->Live->ReloadAlarms();
  session_->Live->ResetDspIndications();
  session_->Link->ClearTasks();
  if (!retry) ResetConnectionViews(nullptr, OfflineMode);

  if (!OfflineMode) {
    Connecting = true;
    barModel_->SetLinkState(lsConnecting);
    ShowConnectionState();
    try {
      const bool open = session_->Link->Reconnect();
      QCoreApplication::processEvents();
      if (!self) return;
      if (open) {
        try {
          session_->Link->RestartVuListeners();
        } catch (const std::exception& e) {
          qCWarning(lcLvc) << "the VU listeners did not restart:" << e.what();
        }
      }
    } catch (const std::exception& e) {
      qCWarning(lcLink) << "reconnecting to the controller failed:" << e.what();
      barModel_->SetLinkState(lsNotConnected);
      ShowConnectionState();
      if (!silent && !tiDisconnected->isActive())
        MessageDlg(Translate(QStringLiteral("Can\u00B4t connect to Talmaro!")), MsgDlgType::Error, mbOK);
    }
    // While the link stays down, a silent attempt follows every second; the
    // link does not retry by itself, so a failed non-silent attempt whose
    // loss was already reported keeps the timer the report started.
    if (session_->Link->IsConnected())
      tiDisconnected->stop();
    else if (silent)
      tiDisconnected->start();
  }
  ShowConnectionState();
}

// --- menus -----------------------------------------------------------------------------

void TfmMainLVC::Refresh1Click() {
  if (session_->Security && !session_->Security->ViewActionRefused(19)) {
    ConnectController(false);
    return;
  }
  MessageDlg(Translate(QStringLiteral("Cannot execute that operation due to user permissions.")), MsgDlgType::Error,
             mbOK);
}

void TfmMainLVC::miChangeUserClick() {
  if (!Started) return;
  TLogon logon(session_->Security.get());
  const QString name = logon.LogonUser(false);
  if (name.isEmpty()) return;
  UserName = name;
  UserId = session_->Security->GetUserId(name);
  barModel_->SetUserName(name);
  if (session_->Link) session_->Link->SendUser(session_->Security->GetHwUserId(name));

  splash_ = std::make_unique<TfmLoadApp>(false);
  splash_->SetMax(21);
  session_->Security->LoadUser(name, false, splash_.get());

  FillSelectors();
  ShowTouchPanel(-1);
  BuildTouchPanelMenu();
  LoadUserActions();
  // Every view goes, those floating outside the desk too: none stays with
  // the rights of the user before, nor twice once the new user's default
  // view is restored.
  CloseEveryView();
  LoadViewBars(false, false, false);
  LoadViewButtons({});

  session_->Live->ReloadAlarms();
  RestoreDefaultView();
  ApplyEntryVisibilityByPriority();
  CreateKeyHook();
  ConnectController(false);
}

void TfmMainLVC::miSavecfgClick() {
  if (MessageDlg(Translate(QStringLiteral("All Frame views will be overwrited. Really save configuration into frame?")),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  // Another program holding the databases locked: said as such, and
  // nothing is closed or sent.
  if (const QString inUse = session_->Engine->DatabasesInUse(); !inUse.isEmpty()) {
    MessageDlg(
        Translate(QStringLiteral("The configuration could not be saved into the frame.")) + QLatin1Char('\n') + inUse,
        MsgDlgType::Warning, mbOK);
    return;
  }
  const int idBook = session_->Kernel->GetActiveBookId();
  bool saved = false;
  {
    TWaitCursor wait;
    if (session_->Link) session_->Link->SetKeepAliveHold(true);
    try {
      session_->Engine->OpenBook(-1);
      session_->Engine->SetKernelFile(QString());
      saved = session_->EngineLVC->SaveDataFilesToFrame();
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "saving the configuration into the frame failed:" << e.what();
    }
    try {
      session_->Engine->OpenKernel();
      session_->Engine->OpenBook(idBook);
      session_->Kernel->RelinkKernelTables();
      session_->Kernel->CreateMissingKernelLinks();
      if (session_->LvcDatabase && !session_->LvcDatabase->ViewsActive()) session_->LvcDatabase->OpenViews();
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "reopening the book after saving into the frame failed:" << e.what();
      if (session_->Link) session_->Link->SetKeepAliveHold(false);
      ShowError(e);
      return;
    }
    if (session_->Link) session_->Link->SetKeepAliveHold(false);
  }
  // Said plainly: the operator must not believe the frame holds it.
  if (!saved)
    MessageDlg(Translate(QStringLiteral("The configuration could not be saved into the frame.")) + QLatin1Char('\n') +
                   session_->EngineLVC->LastError(),
               MsgDlgType::Warning, mbOK);
  ConnectController(false);
}

void TfmMainLVC::miLoadcfgClick() {
  if (MessageDlg(Translate(QStringLiteral("All Local views will be lost. Close program needed. Really load "
                                          "configuration from frame?")),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  bool fetchFailed = false;
  {
    TWaitCursor wait;
    if (session_->Link) session_->Link->SetKeepAliveHold(true);
    try {
      session_->Engine->OpenBook(-1);
      session_->Engine->SetKernelFile(QString());
      // The question above told the operator what the fetch replaces.
      fetchFailed = !session_->EngineLVC->LoadDataFromFrame(true) && session_->EngineLVC->FetchFailed();
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "loading the configuration from the frame failed:" << e.what();
    }
  }
  // The operator asked for the fetch: one that failed is said before the
  // program closes.
  if (fetchFailed) MessageDlg(session_->EngineLVC->LastError(), MsgDlgType::Warning, mbOK);
  close();
}

void TfmMainLVC::Exit1Click() { close(); }

void TfmMainLVC::tbExitClick() { close(); }

}  // namespace talmaro
