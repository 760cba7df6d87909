// The main window's start-up after its creation (logon, active book, live
// model, link), the link's life (connected, lost, silent reconnections),
// the change of user, and moving the configuration to and from the frame.

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>

#include "platform/DialogService.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "ui/uLoadApp.h"
#include "database/uLogin.h"
#include "control/lvc/uMainLVC.h"
#include "control/core/uNetwork.h"
#include "database/udmBook.h"
#include "dsp/udmBookSettings.h"
#include "database/udmKernel.h"
#include "control/views/udmLVCDatabase.h"
#include "control/core/udmLVCStatus.h"
#include "common/udmResources.h"
#include "database/udmSQLEngine.h"
#include "control/core/udmSQLEngineLVC.h"
#include "database/udmSecurity.h"
#include "control/views/udmVoIP.h"
#include "control/views/udmVuMeters.h"

#include <QAction>
#include <QMdiArea>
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

// The hourglass while a long step runs.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

void ShowError(const std::exception& e) {
  MessageDlg(QString::fromUtf8(e.what()), MsgDlgType::Error, mbOK);
}

}  // namespace

// --- first activation ------------------------------------------------------------------

void TfmMainLVC::FormActivate() {
  if (Started || inActivate_ || terminateRequested_ || closed_ || !security_) return;
  const QPointer<TfmMainLVC> self(this);
  struct TActivating {
    QPointer<TfmMainLVC> window;
    ~TActivating() {
      if (!window) return;
      window->inActivate_ = false;
      if (fmLoadApp == window->splash_.get()) fmLoadApp = nullptr;
      window->splash_.reset();
    }
  } activating{self};
  inActivate_ = true;
  TDisabledWhile disabled(this);
  try {
    const QString name = StartupLogon();
    if (!self || name.isEmpty() || terminateRequested_ || closed_) return;
    UserName = name;
    UserId = security_->GetUserId(name);
    barModel_->SetUserName(name);
    if (dmResources) dmResources->SetLanguage(security_->GetUserLanguage(name));

    if (!OpenActiveBook()) return;
    RvlnMode = kernel_->HasRVLNRouter();
    OptimizedCodecs = kernel_->OptimizedCodecsActive() || RvlnMode;

    splash_ = std::make_unique<TfmLoadApp>(false, options_.Arguments);
    fmLoadApp = splash_.get();
    splash_->SetStatus(Translate(QStringLiteral("Loading Application")));
    splash_->SetMax(21);

    security_->LoadUser(name, false);
    CreateLiveModel();
    lvcDatabase_ = std::make_unique<TdmLVCDatabase>(engine_.get());
    if (dmBook) dmBook->LoadLogicLineTypeNames();
    bookSettings_ = std::make_unique<TdmBookSettings>(engine_.get());
    bookSettings_->OpenPresetTables();
    CreateLink();
    if (!dmVoIP) voip_ = CreateVoIPWhenNeeded(*kernel_, this);

    FillSelectors();
    BuildTouchPanelMenu();
    Started = true;
    LoadUserActions();
    if (!dmVuMeters) vuMeters_ = std::make_unique<TdmVuMeters>(engine_.get());

    OfflineMode = !network_->Online();
    barModel_->SetOfflineMode(OfflineMode);
    barModel_->SetHost(engine_->ControllerHost);
    if (!OfflineMode) {
      try {
        network_->RestartVuListeners();
      } catch (const std::exception&) {
      }
    }
    RestoreDefaultView();
    ApplyEntryVisibilityByPriority();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

QString TfmMainLVC::StartupLogon() {
  const QStringList parameters = options_.Arguments.mid(1);
  if (parameters.isEmpty()) {
    TLogon logon(security_.get());
    logon.RequestTerminate = [this] { Terminate(); };
    return logon.LogonUser(true);
  }
  // User and password from the command line; a refused logon closes the
  // window, which ends the program.
  const QString user = parameters.value(0);
  if (security_->CheckLogon(user, parameters.value(1))) return user;
  close();
  return QString();
}

bool TfmMainLVC::OpenActiveBook() {
  kernel_ = std::make_unique<TdmKernel>(engine_.get());
  const int idBook = kernel_->GetActiveBookId();
  if (idBook == 0) {
    MessageDlg(Translate(QStringLiteral("No Active Book found.")), MsgDlgType::Error, mbOK);
    Terminate();
    return false;
  }
  try {
    engine_->OpenBook(idBook);
  } catch (const std::exception& e) {
    // A book that cannot be opened ends the start-up as a missing one does.
    ShowError(e);
    Terminate();
    return false;
  }
  kernel_->RelinkKernelTables();
  kernel_->CreateMissingKernelLinks();
  return true;
}

void TfmMainLVC::CreateLiveModel() {
  status_ = std::make_unique<TdmLVCStatus>(engine_->ConnBook(), kernel_.get());
  BindModel();
  status_->DataModuleCreate();
  conflicts_ = std::make_unique<TSalvoConflictChecker>(*status_);
  take_ = std::make_unique<TLogicTake>(*status_);
}

void TfmMainLVC::BindModel() {
  TdmLVCStatus& m = *status_;
  m.GetUserPriority = [this] { return GetUserPriority(); };
  m.GetUserId = [this] { return UserId; };
  m.OnDspLoad = [this](int role, int average, const std::vector<int>& cards) { DspLoadChanged(role, average, cards); };
  m.OnAlarmActive = [this](bool active) { SetAlarmActive(active); };
  m.OnCrosspointChanged = [this](int input, int state, int output) {
    NotifyCrosspointChanged(nullptr, input, state, output);
  };
  m.OnProtectChanged = [this](int input, int priority, int output) {
    NotifyProtectChanged(nullptr, input, priority, output);
  };
  m.OnConnectPriorityChanged = [this](int input, int priority, int output) {
    NotifyConnectPriorityChanged(nullptr, input, priority, output);
  };
}

void TfmMainLVC::CreateLink() {
  TdsIni ini;
  const auto port = static_cast<quint16>(ReadSetting(ini, ini::ControllerPort));
  // The rack's cluster group, from the kernel's rack of that address.
  TClusterGroupReader cluster = [](const QString& host) {
    TClusterGroup group;
    if (dmBook) {
      try {
        dmBook->GetMulticastForCluster(host, group.Group, group.Port);
      } catch (const std::exception&) {
      }
    }
    return group;
  };
  network_ = std::make_unique<TdmNetwork>(engine_->ControllerHost, "CLIENT", port, nullptr, cluster);
  dmNetwork = network_.get();
  TdmNetwork* link = network_.get();
  connect(link, &TdmNetwork::Connected, this, Reported(&TfmMainLVC::NetworkConnected));
  connect(link, &TdmNetwork::Disconnected, this, Reported(&TfmMainLVC::NetworkDisconnected));
  connect(link, &TdmNetwork::ErrorOccurred, this, Reported(&TfmMainLVC::NetworkDisconnected));
  connect(link, &TdmNetwork::RxActivity, this, &TfmMainLVC::ShowRxActivity);
  connect(link, &TdmNetwork::TxActivity, this, &TfmMainLVC::ShowTxActivity);
  connect(link, &TdmNetwork::ConfigurationChanged, this, &TfmMainLVC::ShowConfigChanged);
  link->RvlnMode = RvlnMode;
  link->SetStatusModel(status_.get());
  status_->SetNetwork(link);
  RouteVuLevelsToMeters(*link);
  link->Open();
}

// --- the link ----------------------------------------------------------------------------

void TfmMainLVC::NetworkConnected() {
  tiDisconnected->stop();
  barModel_->SetLinkState(lsConnecting);
  ShowConnectionState();
  if (network_) network_->SendUser(security_->GetHwUserId(UserName));
  RequestFullState();
}

void TfmMainLVC::NetworkDisconnected() {
  barModel_->SetLinkState(lsNotConnected);
  ShowConnectionState();
  try {
    if (status_) status_->ResetDspIndications();
    for (int kind = 0; kind <= 5; ++kind) DspLoadChanged(kind, 0, {});
  } catch (const std::exception&) {
  }
  if (!closed_) tiDisconnected->start();
}

void TfmMainLVC::RequestFullState() {
  if (status_) status_->ReloadAlarms();
  SetAlarmActive(false);
  if (network_) network_->RequestInitialState();
}

void TfmMainLVC::ClearStatusTables() {
  engine_->ExecSQL(QStringLiteral("DELETE FROM StatusConnections"), true);
  engine_->ExecSQL(QStringLiteral("DELETE FROM ConnectionLayer"), true);
}

void TfmMainLVC::ConnectController(bool silent) {
  if (Connecting || !status_ || !network_) return;
  struct TClearConnecting {
    bool& flag;
    ~TClearConnecting() { flag = false; }
  } clear{Connecting};
  const QPointer<TfmMainLVC> self(this);

  status_->CrossPoints().Clear();
  status_->ReloadAlarms();
  status_->ResetDspIndications();
  network_->ClearTasks();
  try {
    ClearStatusTables();
  } catch (const std::exception&) {
  }
  // The connection lists refresh and the XY views drop their selection
  // here once the operator views exist.

  if (!OfflineMode) {
    Connecting = true;
    barModel_->SetLinkState(lsConnecting);
    ShowConnectionState();
    try {
      const bool open = network_->Reconnect();
      QCoreApplication::processEvents();
      if (!self) return;
      if (open) {
        try {
          network_->RestartVuListeners();
        } catch (const std::exception&) {
        }
      }
    } catch (const std::exception&) {
      barModel_->SetLinkState(lsNotConnected);
      ShowConnectionState();
      if (!silent && !tiDisconnected->isActive())
        MessageDlg(Translate(QStringLiteral("Can\u00B4t connect to Talmaro!")), MsgDlgType::Error, mbOK);
    }
    // While the link stays down, a silent attempt follows every second.
    if (silent && !network_->IsConnected())
      tiDisconnected->start();
    else
      tiDisconnected->stop();
  }
  ShowConnectionState();
}

// --- menus -----------------------------------------------------------------------------

void TfmMainLVC::Refresh1Click() {
  if (security_ && !security_->ViewActionRefused(19)) {
    ConnectController(false);
    return;
  }
  MessageDlg(Translate(QStringLiteral("Cannot execute that operation due to user permissions.")), MsgDlgType::Error,
             mbOK);
}

void TfmMainLVC::miChangeUserClick() {
  if (!Started) return;
  TLogon logon(security_.get());
  const QString name = logon.LogonUser(false);
  if (name.isEmpty()) return;
  UserName = name;
  UserId = security_->GetUserId(name);
  barModel_->SetUserName(name);
  if (network_) network_->SendUser(security_->GetHwUserId(name));

  splash_ = std::make_unique<TfmLoadApp>(false, options_.Arguments);
  fmLoadApp = splash_.get();
  splash_->SetMax(21);
  security_->LoadUser(name, false);

  FillSelectors();
  touchPanelId_ = -1;
  BuildTouchPanelMenu();
  LoadUserActions();
  MDIArea->closeAllSubWindows();
  LoadViewBars(false, false, false);

  status_->ReloadAlarms();
  RestoreDefaultView();
  ApplyEntryVisibilityByPriority();
  ConnectController(false);
}

void TfmMainLVC::miSavecfgClick() {
  if (MessageDlg(Translate(QStringLiteral("All Frame views will be overwrited. Really save configuration into frame?")),
                 MsgDlgType::Confirmation, mbYesNo) != mrYes)
    return;
  const int idBook = kernel_->GetActiveBookId();
  bool saved = false;
  {
    TWaitCursor wait;
    if (network_) network_->SetKeepAliveHold(true);
    try {
      engine_->OpenBook(-1);
      engine_->SetKernelFile(QString());
      saved = engineLVC_->SaveDataFilesToFrame();
    } catch (const std::exception&) {
    }
    try {
      engine_->OpenKernel();
      engine_->OpenBook(idBook);
      kernel_->RelinkKernelTables();
      kernel_->CreateMissingKernelLinks();
      if (lvcDatabase_ && !lvcDatabase_->ViewsActive()) lvcDatabase_->OpenViews();
    } catch (const std::exception& e) {
      if (network_) network_->SetKeepAliveHold(false);
      ShowError(e);
      return;
    }
    if (network_) network_->SetKeepAliveHold(false);
  }
  // Said plainly: the operator must not believe the frame holds it.
  if (!saved)
    MessageDlg(Translate(QStringLiteral("The configuration could not be saved into the frame.")) + QLatin1Char('\n') +
                   engineLVC_->LastError(),
               MsgDlgType::Warning, mbOK);
  ConnectController(false);
}

void TfmMainLVC::miLoadcfgClick() {
  if (MessageDlg(Translate(QStringLiteral("All Local views will be lost. Close program needed. Really load "
                                          "configuration from frame?")),
                 MsgDlgType::Confirmation, mbYesNo) != mrYes)
    return;
  {
    TWaitCursor wait;
    if (network_) network_->SetKeepAliveHold(true);
    try {
      engine_->OpenBook(-1);
      engine_->SetKernelFile(QString());
      engineLVC_->LoadDataFromFrame(true);
    } catch (const std::exception&) {
    }
  }
  close();
}

void TfmMainLVC::Exit1Click() { close(); }

void TfmMainLVC::tbExitClick() { close(); }

}  // namespace talmaro
