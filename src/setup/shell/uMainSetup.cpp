/*
 * Runs the main window of the setup program: a tree of configuration nodes and, in its place, the
 * one module opened from it. The first show queues FormActivate, which opens the kernel, makes the
 * data modules, logs a user on and has LoadUserSession fill the tree. A chosen node goes through
 * SystemTreeChange and OpenModule to EmbedModule, which hides the tree until ModuleCloseQuery
 * brings it back. While module_ is set, no other node opens. Closing first asks CloseQuery, which
 * may refuse, and then runs FormClose, which closes the databases once.
 */
#include "setup/shell/uMainSetup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database_ui/DialogQuestions.h"
#include "database_ui/uLogin.h"
#include "platform/DialogService.h"
#include "platform/ProgramPaths.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/SetupStatusBar.h"
#include "setup/shell/uAbout.h"
#include "setup/shell/uBackupConfig.h"
#include "setup/shell/uSecurity.h"
#include "setup/shell/uTalmaroBooks.h"
#include "ui/BoundedStyle.h"
#include "ui/WaitCursor.h"
#include "ui/uLoadApp.h"
#include "ui/uProgress.h"

namespace talmaro {

namespace {

// Without resources, or with an index outside the image list, the icon is empty and the node still
// shows its text.
QIcon BigImage(const TdmResources* resources, int index) {
  if (!resources || index < 0 || index >= static_cast<int>(resources->imgBig.size())) return {};
  return QIcon(resources->imgBig[static_cast<size_t>(index)]);
}

}  // namespace

// --- creation ------------------------------------------------------------------------------------

TfmMainSetup::TfmMainSetup(TSetupSession& session, TMainSetupOptions options, QWidget* parent)
    : QMainWindow(parent), session_(session), options_(std::move(options)), splash_(options_.Splash) {
  setObjectName(QStringLiteral("fmMainSetup"));
  // The object must outlive close(): CloseWithoutQuestions, for one, still calls FormClose on it
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The data modules ask and tell the user through the program's message
  // boxes. (The unattended send builds no window: its data modules take the
  // safe answer, and the log says what was asked.)
  if (session_.Engine && !session_.Engine->QuestionsInstalled())
    session_.Engine->SetQuestions(std::make_shared<TDialogQuestions>());
  FormCreate();
}

// FormClose normally frees the module; this covers a window destroyed without having been closed.
TfmMainSetup::~TfmMainSetup() {
  if (module_) delete module_.data();
  delete splash_.data();
}

// May be called repeatedly: the pointer is cleared, so later calls return at once. The start-up
// relies on this, as several of its paths close the splash.
void TfmMainSetup::CloseSplash() {
  if (!splash_) return;
  splash_->close();
  splash_->deleteLater();
  splash_ = nullptr;
}

void TfmMainSetup::FormCreate() {
  // Before any control is made: no picker or list grows with a name of a
  // hostile size.
  UseBoundedStyle();
  setWindowTitle(Translate(QStringLiteral("Talmaro Setup")));
  ChangeUser1 = new QAction(Translate(QStringLiteral("&Change User")), this);
  ChangeUser1->setObjectName(QStringLiteral("ChangeUser1"));
  Exit1 = new QAction(Translate(QStringLiteral("&Exit")), this);
  Exit1->setObjectName(QStringLiteral("Exit1"));
  Action3 = new QAction(Translate(QStringLiteral("&About...")), this);
  Action3->setObjectName(QStringLiteral("Action3"));
  mnSystem = menuBar()->addMenu(Translate(QStringLiteral("&System")));
  mnSystem->addAction(ChangeUser1);
  mnSystem->addSeparator();
  mnSystem->addAction(Exit1);
  mnHelp = menuBar()->addMenu(Translate(QStringLiteral("&Help")));
  mnHelp->addAction(Action3);
  connect(ChangeUser1, &QAction::triggered, this, &TfmMainSetup::ChangeUser1Click);
  connect(Exit1, &QAction::triggered, this, &TfmMainSetup::Exit1Click);
  connect(Action3, &QAction::triggered, this, &TfmMainSetup::Action3Execute);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  SystemTree = new QTreeWidget(central);
  SystemTree->setObjectName(QStringLiteral("SystemTree"));
  SystemTree->setHeaderHidden(true);
  SystemTree->setIconSize(QSize(32, 32));
  SystemTree->setMouseTracking(true);
  SystemTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SystemTree->setMinimumWidth(260);
  auto* root = new QTreeWidgetItem(SystemTree, {Translate(QStringLiteral("Configuration Space"))});
  // The image index is also the kind of the node: SystemTreeChange decides by it what to open, and
  // FindNode searches for it.
  root->setData(0, ImageRole, imgRoot);
  root->setIcon(0, BigImage(session_.Resources, imgRoot));
  layout->addWidget(SystemTree);
  paMain = new QWidget(central);
  paMain->setObjectName(QStringLiteral("paMain"));
  auto* hostLayout = new QVBoxLayout(paMain);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(paMain, 1);
  setCentralWidget(central);
  MainStatus = new TSetupStatusBar(this);
  statusBar()->addWidget(MainStatus, 1);
  statusBar()->setSizeGripEnabled(false);

  connect(SystemTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // No other node is chosen while a module opens.
            if (busy_) {
              // Putting the old node back is itself a change of the current item; unblocked, it
              // would call this handler again.
              const QSignalBlocker block(SystemTree);
              SystemTree->setCurrentItem(previous);
              return;
            }
            SystemTreeChange(current);
          });

  Started = false;
  SetTreeEnabled(true);
  SetBusy(false);
  move(0, 0);

  setMinimumSize(1024, 740);
  resize(1024, 740);
}

// Makes only the data modules the session does not have yet, so those already there are kept. They
// are linked once all three exist.
void TfmMainSetup::CreateModules() {
  TdmSQLEngine* engine = session_.Engine.get();
  if (!session_.Actions) session_.Actions = std::make_unique<TdmActions>(engine);
  if (!session_.Security) session_.Security = std::make_unique<TdmSecurity>(TSecurityProgram::Setup, engine);
  if (!session_.Kernel) session_.Kernel = std::make_unique<TdmKernel>(engine);
  session_.LinkModules();
  // Every post to the books table shows in the tree at once.
  session_.Kernel->OnBooksAfterPost = [self = QPointer<TfmMainSetup>(this)] {
    // The kernel module belongs to the session and may outlive the window, hence the guarded
    // pointer. Before Started is set, LoadUserSession builds the tree itself.
    if (self && self->Started) self->BuildSystemTree();
  };
}

void TfmMainSetup::Terminate() {
  // Set before anything else: from here on no activation starts and CloseQuery no longer asks
  // about leaving.
  terminateRequested_ = true;
  if (options_.RequestTerminate) {
    options_.RequestTerminate();
  } else if (QCoreApplication::instance()) {
    // The quit is queued because quit() does nothing while no event loop runs; the caller also
    // gets to return first.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
  }
}

// --- first activation ------------------------------------------------------------------------------

void TfmMainSetup::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The start-up shows dialogs, so it waits until this event is handled. activateQueued_ keeps a
  // second show, such as after hiding the window, from queuing it again.
  if (!Started && !activateQueued_ && !terminateRequested_) {
    activateQueued_ = true;
    QTimer::singleShot(0, this, &TfmMainSetup::FormActivate);
  }
}

void TfmMainSetup::FormActivate() {
  if (Started || inActivate_ || terminateRequested_ || closed_) return;
  inActivate_ = true;
  const QPointer<TfmMainSetup> self(this);
  // Clears inActivate_ on every way out, by return or exception, and leaves the flag alone when
  // the window is already gone.
  struct TDone {
    QPointer<TfmMainSetup> w;
    ~TDone() {
      if (w) w->inActivate_ = false;
    }
  } done{self};
  TdmSQLEngine& engine = *session_.Engine;
  // The folder must be known before TryOpenKernel below is called for the first time.
  if (options_.CommandLine.Mode == 2) engine.DataDir = options_.CommandLine.DataFolder(ProgramFolder());
  // A kernel it cannot use: the reason on standard error once, then in the
  // box, then the end with an exit code that says the start was refused.
  // One that another program holds locked may be tried again; not tried
  // again, the start ends with the code of a kernel in use.
  bool opened = engine.TryOpenKernel();
  if (!opened && engine.KernelInUse) {
    // The splash goes first so that it does not stand in front of the question.
    CloseSplash();
    while (!opened && engine.KernelInUse && AskTryAgain(engine.KernelRefusal)) opened = engine.TryOpenKernel();
  }
  if (!opened) {
    refusedExitCode_ = engine.KernelInUse ? kInUseExitCode : kRefusedStartExitCode;
    refusedReason_ = engine.KernelRefusal;
    SayRefusedStart(refusedExitCode_, refusedReason_);
    CloseSplash();
    // For a kernel in use the user has already been given the reason with the question, so the box
    // is left out.
    if (!engine.KernelInUse) engine.ShowKernelRefusal();
    Terminate();
    return;
  }
  try {
    CreateModules();
    if (splash_) {
      splash_->SetStatus(QStringLiteral("Loading Security Module"));
      splash_->SetProgress(7);
    }
    CloseSplash();
    // Mode 1 brings the user and password on the command line, so the logon dialog is not shown;
    // in the other modes the user logs on by hand.
    if (options_.CommandLine.Mode == 1) {
      // A refused logon ends the program without a word.
      if (!session_.Security->CheckLogon(options_.CommandLine.User, options_.CommandLine.Password)) {
        qCInfo(lcSetup) << "the command-line logon was refused";
        close();
        return;
      }
      UserName = options_.CommandLine.User;
    } else {
      TLogon logon(session_.Security.get());
      // The logon gets these two calls so that it can end the program or remove the splash without
      // knowing this window.
      logon.RequestTerminate = [this] { Terminate(); };
      logon.CloseSplash = [this] { CloseSplash(); };
      UserName = logon.LogonUser(true);
      if (!self || UserName.isEmpty()) return;
    }
    LoadUserSession();
  } catch (const EAbort&) {
    qCInfo(lcSetup) << "the start-up was abandoned";
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "the start-up stopped:" << e.what();
    if (self) ShowError(e);
  }
}

// Loads everything that depends on the user, both at the start and after "Change User". UserName
// must be set before the call. The language, rights and actions come before the tree, and Started
// comes last, so a step that throws during the first start leaves it false.
void TfmMainSetup::LoadUserSession() {
  session_.UserName = UserName;
  MainStatus->SetUserName(UserName);
  if (UserName.isEmpty()) {
    // Nobody is logged on (a cancelled "Change User"): the previous user's
    // rights go with them; the tree keeps its state.
    if (session_.Actions) session_.Actions->CurrentActions.reset();
    qCInfo(lcSetup) << "nobody is logged on: no rights until someone logs on";
    return;
  }
  TWaitCursor wait;
  TfmLoadApp splash(false);
  splash.SetMax(10);
  splash.SetStatus(Translate(QStringLiteral("Load user language...")));
  splash.SetProgress(2);
  // Comes before BuildSystemTree, whose captions go through Translate.
  SetUserLanguage(session_.Security->GetUserLanguage(UserName));
  splash.SetStatus(Translate(QStringLiteral("Load user permission...")));
  splash.SetProgress(4);
  session_.Security->LoadUser(UserName, false, &splash);
  splash.SetStatus(Translate(QStringLiteral("Load user actions...")));
  splash.SetProgress(6);
  LoadUserActions();
  splash.SetProgress(8);
  splash.SetStatus(Translate(QStringLiteral("Load data...")));
  BuildSystemTree();
  session_.Kernel->SetKernelTablesActive(true);
  splash.SetProgress(10);
  // From now on a post to the books table rebuilds the tree, and closing the window asks first.
  Started = true;
}

void TfmMainSetup::SetUserLanguage(int id) {
  if (session_.Resources) session_.Resources->SetLanguage(id);
}

void TfmMainSetup::LoadUserActions() {
  // Replaces the previous user's actions as a whole, so nothing of them is carried over.
  session_.Actions->CurrentActions = session_.Actions->GetUserActions(session_.Security->GetUserId(UserName));
}

// --- the tree ----------------------------------------------------------------------------------------

QTreeWidgetItem* TfmMainSetup::Root() const { return SystemTree->topLevelItem(0); }

// Deletes all nodes below the root and makes them anew from the books table. Node pointers kept
// from before are invalid afterwards, which is why RememberedNode is a position and not a pointer.
void TfmMainSetup::BuildSystemTree() {
  QTreeWidgetItem* root = Root();
  // Deleting nodes can move the current item; unblocked, that would reach SystemTreeChange and
  // could open a module.
  const QSignalBlocker block(SystemTree);
  qDeleteAll(root->takeChildren());
  auto add = [resources = session_.Resources](QTreeWidgetItem* parent, const QString& text, int image) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, ImageRole, image);
    item->setIcon(0, BigImage(resources, image));
    return item;
  };
  QTreeWidgetItem* kernel = add(root, Translate(QStringLiteral("Kernel")), imgKernel);
  add(kernel, Translate(QStringLiteral("Security")), imgSecurity);
  add(kernel, Translate(QStringLiteral("Talmaro System")), imgSystem);
  QTreeWidgetItem* books = add(root, Translate(QStringLiteral("Books")), imgBooks);
  if (session_.Kernel) {
    TKernelDataSet* tblBooks = session_.Kernel->DataSet(QStringLiteral("tblBooks"));
    // Closed and opened again so that the rows are read afresh from the kernel.
    tblBooks->Close();
    tblBooks->Open(session_.Engine->ConnKernel());
    for (int row = 0; row < tblBooks->rowCount(); ++row) {
      const QSqlRecord r = tblBooks->record(row);
      const QString name = r.value(QStringLiteral("NAME")).toString();
      // The active flag wins: a book that is both active and a backup gets the active image.
      const int image = r.value(QStringLiteral("IsActive")).toBool()   ? imgActiveBook
                        : r.value(QStringLiteral("IsBackup")).toBool() ? imgBackupBook
                                                                       : imgBook;
      QTreeWidgetItem* node = add(books, name, image);
      // Only book nodes carry an id; SystemTreeChange opens a book only when it finds one.
      node->setData(0, BookIdRole, r.value(QStringLiteral("IDBOOK")).toInt());
      node->setData(0, BookNameRole, name);
    }
  }
  add(root, Translate(QStringLiteral("Backup")), imgBackup);
  root->setExpanded(true);
}

// Counts the nodes from top to bottom, children after their parent and collapsed ones included.
// With two books the root is 0, "Kernel" 1, its two children 2 and 3, "Books" 4, the books 5 and
// 6, and "Backup" 7.
int TfmMainSetup::AbsoluteIndex(const QTreeWidgetItem* node) const {
  int index = 0;
  for (QTreeWidgetItemIterator it(SystemTree); *it; ++it, ++index)
    if (*it == node) return index;
  return -1;
}

// The reverse of AbsoluteIndex. It names a place, not a certain book: after a rebuild the same
// number may be another node, or null when the tree has become shorter.
QTreeWidgetItem* TfmMainSetup::NodeAt(int absoluteIndex) const {
  if (absoluteIndex < 0) return nullptr;
  int index = 0;
  for (QTreeWidgetItemIterator it(SystemTree); *it; ++it, ++index)
    if (index == absoluteIndex) return *it;
  return nullptr;
}

// Returns the first match from the top; a negative idBook accepts any node with that image.
QTreeWidgetItem* TfmMainSetup::FindNode(int image, int idBook) const {
  for (QTreeWidgetItemIterator it(SystemTree); *it; ++it) {
    if ((*it)->data(0, ImageRole).toInt() != image) continue;
    if (idBook >= 0 && (*it)->data(0, BookIdRole).toInt() != idBook) continue;
    return *it;
  }
  return nullptr;
}

// Despite the name this hides or shows the tree. "Change User" follows it, so the user cannot be
// changed while a module is on screen.
void TfmMainSetup::SetTreeEnabled(bool value) {
  treeEnabled_ = value;
  SystemTree->setVisible(value);
  QPalette pal = SystemTree->palette();
  pal.setColor(QPalette::Base, value ? QColor(Qt::white) : palette().color(QPalette::Button));
  SystemTree->setPalette(pal);
  ChangeUser1->setEnabled(value);
}

void TfmMainSetup::SetBusy(bool value) {
  // The flag is set before the wait, so a node chosen during the wait is already turned back by
  // the tree's handler.
  busy_ = value;
  if (value && options_.BusyWaitMs > 0) WaitWithMessages(options_.BusyWaitMs);
}

// Runs the job that makes and embeds a module, with the tree marked busy. Exceptions end here, as
// a log line or a message, because Qt does not support them passing through its signal handling.
void TfmMainSetup::OpenModule(const std::function<void()>& job) {
  SetBusy(true);
  try {
    job();
  } catch (const EAbort&) {
    qCInfo(lcSetup) << "the module's opening was abandoned";
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "the module did not open:" << e.what();
    ShowError(e);
  }
  // A module that could not be embedded leaves the tree usable.
  SetBusy(false);
  if (!module_) {
    SetTreeEnabled(true);
    SystemTree->setEnabled(true);
  }
}

void TfmMainSetup::SystemTreeChange(QTreeWidgetItem* node) {
  if (!node || module_) return;
  const int image = node->data(0, ImageRole).toInt();
  // Every module works with the rights of the user logged on: with nobody
  // logged on none opens.
  const bool opensModule = image == imgBooks || image == imgBook || image == imgBackupBook || image == imgActiveBook ||
                           image == imgSystem || image == imgSecurity || image == imgBackup;
  if (opensModule && UserName.isEmpty()) {
    qCInfo(lcSetup) << "a module was asked for while nobody is logged on";
    MessageDlg(Translate(QStringLiteral("Nobody is logged on. Log on with \"Change User\" first.")),
               MsgDlgType::Information, mbOK);
    const QSignalBlocker block(SystemTree);
    // With no current item, a click on the same node counts as a change again after the logon.
    SystemTree->setCurrentItem(nullptr);
    return;
  }
  switch (image) {
    case imgBooks:
      OpenModule([&] {
        EmbedModule(new TfmTalmaroBooks(session_));
        // Kept for ModuleCloseQuery, which unfolds the node at this place after rebuilding the
        // tree.
        RememberedNode = AbsoluteIndex(node);
      });
      break;
    case imgBook:
    case imgBackupBook:
    case imgActiveBook: {
      if (!node->data(0, BookIdRole).isValid()) break;
      // The id and the position are copied before the job starts, so the job does not touch the
      // node, which a rebuild of the tree in the meantime would have deleted.
      const int idBook = node->data(0, BookIdRole).toInt();
      const int remembered = AbsoluteIndex(node);
      OpenModule([&] {
        RememberedNode = remembered;
        // The book is opened before the user is loaded again for it and before its window is made;
        // if this throws, neither happens and OpenModule shows the error.
        session_.Engine->OpenBook(idBook);
        TSetupModule* module = nullptr;
        {
          // The inner block ends the splash before the module appears. Without a CreateBookWindow
          // function module stays null, and OpenModule shows the tree again.
          TfmLoadApp splash(false);
          session_.Security->LoadUser(UserName, true, &splash);
          if (session_.CreateBookWindow) module = session_.CreateBookWindow(session_, 0, idBook);
        }
        if (module)
          EmbedModule(module);
        else
          qCInfo(lcSetup) << "no book window in this program";
      });
      break;
    }
    case imgSystem:
      OpenModule([&] {
        if (session_.CreateSystemEditor)
          EmbedModule(session_.CreateSystemEditor(session_));
        else
          qCInfo(lcSetup) << "no hardware editor in this program";
      });
      break;
    case imgSecurity:
      OpenModule([&] { EmbedModule(new TfmSecurity(session_)); });
      break;
    case imgBackup:
      OpenModule([&] {
        EmbedModule(new TfmBackupConfig(session_));
        RememberedNode = AbsoluteIndex(node);
      });
      break;
    default:
      // The root and "Kernel" open nothing.
      break;
  }
}

void TfmMainSetup::EmbedModule(TSetupModule* module) {
  if (!module) return;
  // The tree is disabled as well as hidden; ModuleCloseQuery has to undo both.
  SystemTree->setEnabled(false);
  SetTreeEnabled(false);
  // A module that outlives the window finds the guarded pointer empty and may simply close.
  module->OnCloseQuery = [self = QPointer<TfmMainSetup>(this)](TSetupModule& m) {
    return self ? self->ModuleCloseQuery(m) : true;
  };
  module_ = module;
  // Only the module's panel moves into this window. The module stays an object of its own, reached
  // through module_.
  module->paMain->setParent(paMain);
  paMain->layout()->addWidget(module->paMain);
  module->paMain->show();
}

// Called when the embedded module wants to close. It restores the tree and always agrees; a module
// that must stay open has to decide that before calling.
bool TfmMainSetup::ModuleCloseQuery(TSetupModule& module) {
  SystemTree->setEnabled(true);
  SetTreeEnabled(true);
  {
    // Clearing the choice lets the same node be chosen again; blocked, because no handler needs to
    // see it.
    const QSignalBlocker block(SystemTree);
    SystemTree->setCurrentItem(nullptr);
    SystemTree->clearSelection();
  }
  const QString name = module.objectName();
  // The object name tells which module is closing. After the backup and book modules the list of
  // books may differ, so the tree is rebuilt; after others it stays as it is.
  if (name == QStringLiteral("fmBackupConfig")) {
    // No repainting until the tree is rebuilt and unfolded, so the steps in between do not
    // flicker.
    SystemTree->setUpdatesEnabled(false);
    BuildSystemTree();
    SystemTree->expandAll();
    SystemTree->setUpdatesEnabled(true);
  } else if (name == QStringLiteral("fmTalmaroBooks") || name == QStringLiteral("fmTalmaroBook")) {
    BuildSystemTree();
    if (QTreeWidgetItem* node = NodeAt(RememberedNode)) {
      for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
      node->setExpanded(true);
    }
  }
  // Cleared last: until then SystemTreeChange opens nothing.
  module_ = nullptr;
  return true;
}

// --- commands ----------------------------------------------------------------------------------------

void TfmMainSetup::ChangeUser1Click() {
  try {
    TLogon logon(session_.Security.get());
    // An empty name from a cancelled logon is taken over too, and LoadUserSession then removes the
    // rights.
    UserName = logon.LogonUser(false);
    LoadUserSession();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TfmMainSetup::Exit1Click() {
  if (!AskExit()) return;
  // Tells CloseQuery that the question has been answered; otherwise close() would ask a second
  // time.
  exitConfirmed_ = true;
  // A module that keeps its unsaved work open keeps the program too.
  if (!close()) exitConfirmed_ = false;
}

bool TfmMainSetup::AskExit() {
  // Only "Yes" leaves: "No", the default button, and "Cancel" both keep the program open.
  return MessageDlg(Translate(QStringLiteral("Really exit?")), MsgDlgType::Warning, mbYesNoCancel, mbNo) == mrYes;
}

void TfmMainSetup::CloseWithoutQuestions() {
  // Must be set before close(), which reaches CloseQuery before it returns.
  withoutQuestions_ = true;
  if (!closed_) close();
  // Closed already, or a window that was never shown: the databases close
  // all the same.
  FormClose();
}

void TfmMainSetup::Action3Execute() { ShowAboutBox(this); }

void TfmMainSetup::ShowError(const std::exception& e) {
  // Database errors carry their text in Message(); for other exceptions ExceptionText supplies it.
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
    MessageDlg(db->Message(), MsgDlgType::Error, mbOK);
    return;
  }
  MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
}

// --- closing -------------------------------------------------------------------------------------------

void TfmMainSetup::closeEvent(QCloseEvent* event) {
  // Once closed_ is set a further close event asks nothing, and FormClose below returns at once.
  if (!closed_ && !CloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  QMainWindow::closeEvent(event);
}

// Decides whether the window may close. The exit question comes first and the module second, so a
// "No" leaves the module untouched, and a module that refuses keeps the window open.
bool TfmMainSetup::CloseQuery() {
  if (withoutQuestions_) {
    if (module_) module_->CloseWithoutQuestions();
    return true;
  }
  // Closing by the title bar is "Exit" with its question; the program's own
  // ends (the unattended send, a refused logon, "Exit" answered) ask nothing.
  if (Started && !terminateRequested_ && !exitConfirmed_ && !AskExit()) return false;
  // The module shown closes as by its own close button, which saves or asks
  // about what it holds (the docked book window's name, the security
  // editor's typed rows); freeing it would drop that silently.
  if (module_ && !module_->CloseModule()) return false;
  return true;
}

void TfmMainSetup::FormClose() {
  if (closed_) return;
  // Set before the work, so a call that arrives while the module is being freed returns at once.
  closed_ = true;
  if (module_) {
    // The module goes before the databases are closed, so it is not left on screen without its
    // data.
    delete module_.data();
    module_ = nullptr;
  }
  try {
    // The order is the reverse of opening: first the tables, then the book, then the kernel file
    // they depend on.
    if (session_.Kernel) session_.Kernel->SetKernelTablesActive(false);
    if (session_.Engine) {
      session_.Engine->SetBookFile(QString());
      session_.Engine->OpenBookId = -1;
      session_.Engine->SetKernelFile(QString());
    }
  } catch (const std::exception& e) {
    // A failure here is only logged and does not keep the window from closing.
    qCWarning(lcSetup) << "closing the databases:" << e.what();
  }
}

}  // namespace talmaro
