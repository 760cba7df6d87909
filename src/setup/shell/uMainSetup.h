#pragma once
// The main window of TalmaroSetup. Its start-up follows the command line
// the program read (silent logon, a data subfolder; the unattended send
// runs without this window, setup/send/UnattendedSend.h), opens the
// kernel, makes the action-rights, security and kernel modules, logs an
// administrator on and loads the user's language, rights and the system
// tree. The tree of kernel, books and backups opens one module at a time in
// the window's host panel (the tree is hidden meanwhile); the status bar
// shows the time and the user.

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "setup/send/SetupCommandLine.h"
#include "setup/shell/SetupModule.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace talmaro {

class TSetupModule;
class TSetupSession;
class TSetupStatusBar;
class TfmLoadApp;

// How the main window is started.
struct TMainSetupOptions {
  // What the program read of its parameters (TSetupCommandLine::Parse,
  // once, in the program's main): an interactive start unless set.
  TSetupCommandLine CommandLine;
  // Asked when the program is to end; the default ends the application
  // once control returns to its event loop.
  std::function<void()> RequestTerminate;
  // How long turning busy waits with the messages processed (ms).
  int BusyWaitMs = 500;
  // The start-up's splash window, made by the program before this window:
  // the window owns it from then on and closes it once the start-up no
  // longer needs it. None when the program shows none.
  TfmLoadApp* Splash = nullptr;
};

class TfmMainSetup : public QMainWindow {
  Q_OBJECT
 public:
  // Image indexes of the tree's nodes (pictures of the big image list).
  enum TNodeImage {
    imgBooks = 0,
    imgRoot = 1,
    imgBook = 2,
    imgSystem = 3,
    imgSecurity = 4,
    imgKernel = 5,
    imgBackupBook = 9,
    imgActiveBook = 11,
    imgBackup = 15
  };
  // Data roles of the tree's items: the image index, and for a book node
  // its IdBook and name at the time the tree was built.
  static constexpr int ImageRole = Qt::UserRole + 1;
  static constexpr int BookIdRole = Qt::UserRole + 2;
  static constexpr int BookNameRole = Qt::UserRole + 3;

  // FormCreate: the window's controls.
  explicit TfmMainSetup(TSetupSession& session, TMainSetupOptions options = {}, QWidget* parent = nullptr);
  ~TfmMainSetup() override;

  TSetupSession& Session() const { return session_; }
  const TSetupCommandLine& CommandLine() const { return options_.CommandLine; }

  // The first activation: kernel, modules, logon and the user's session;
  // runs once. Called by the first showing of the window.
  void FormActivate();
  // Loads language, rights and tree for UserName; nothing when it is empty.
  void LoadUserSession();
  void LoadUserActions();
  void SetUserLanguage(int id);
  // Rebuilds the tree below the root from the kernel's books.
  void BuildSystemTree();
  void SetTreeEnabled(bool value);
  void SetBusy(bool value);
  // Opens the module of a node (the tree's selection handler).
  void SystemTreeChange(QTreeWidgetItem* node);
  // Takes the module's panel into the window and hides the tree.
  void EmbedModule(TSetupModule* module);
  // Asked when a module closes: shows the tree again and rebuilds it for
  // the modules that change books.
  bool ModuleCloseQuery(TSetupModule& module);

  // "Change User", "Exit", "About...".
  void ChangeUser1Click();
  void Exit1Click();
  void Action3Execute();
  // The close when the program is asked to end (SIGTERM at a logout or a
  // shutdown, SIGHUP, SIGINT): nothing is asked, not "Really exit?" nor a
  // module's question about its unsaved rows (which stay unsaved); the
  // module shown keeps what it keeps on any close (the docked book
  // window's name), and the databases close.
  void CloseWithoutQuestions();

  // --- state ----------------------------------------------------------------
  QString UserName;
  bool Started = false;
  bool Busy() const { return busy_; }
  bool TreeEnabled() const { return treeEnabled_; }
  int RememberedNode = -1;
  bool TerminateRequested() const { return terminateRequested_; }
  // A start refused before anyone logged on: the program's exit code
  // (kRefusedStartExitCode when the kernel cannot be used, kInUseExitCode
  // when another program holds it locked and it was not tried again) and
  // the reason; 0 and empty otherwise.
  static constexpr int kRefusedStartExitCode = 3;
  static constexpr int kInUseExitCode = 5;
  int RefusedExitCode() const { return refusedExitCode_; }
  QString RefusedReason() const { return refusedReason_; }
  // The window was closed (the program ends with it).
  bool Closed() const { return closed_; }
  // The module shown, or none.
  TSetupModule* Module() const { return module_; }

  // --- tree helpers -----------------------------------------------------------
  QTreeWidgetItem* Root() const;
  // The position of a node in the whole tree counted from the first node,
  // and the node at such a position (none when there is none).
  int AbsoluteIndex(const QTreeWidgetItem* node) const;
  QTreeWidgetItem* NodeAt(int absoluteIndex) const;
  // The first node with that image (and, for books, that IdBook).
  QTreeWidgetItem* FindNode(int image, int idBook = -1) const;

  // --- controls -----------------------------------------------------------------
  QTreeWidget* SystemTree = nullptr;
  QWidget* paMain = nullptr;
  TSetupStatusBar* MainStatus = nullptr;
  QMenu* mnSystem = nullptr;
  QMenu* mnHelp = nullptr;
  QAction* ChangeUser1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Action3 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  // Asked before the window closes: the exit question, then the module's
  // own close. False keeps the window open.
  bool CloseQuery();
  bool AskExit();
  void FormClose();
  void CreateModules();
  void Terminate();
  // Closes the start-up's splash window, when it is still up; it is freed
  // once control is back in the event loop.
  void CloseSplash();
  // Runs the opening of a module with the busy flag set; an error is
  // shown and the tree stays usable.
  void OpenModule(const std::function<void()>& job);
  void ShowError(const std::exception& e);

  TSetupSession& session_;
  TMainSetupOptions options_;
  QPointer<TSetupModule> module_;
  QPointer<TfmLoadApp> splash_;
  bool busy_ = false;
  bool treeEnabled_ = true;
  bool terminateRequested_ = false;
  int refusedExitCode_ = 0;
  QString refusedReason_;
  bool activateQueued_ = false;
  bool inActivate_ = false;
  bool closed_ = false;
  // "Exit" was answered Yes: the close that follows asks nothing more.
  bool exitConfirmed_ = false;
  // The close asks nothing at all (CloseWithoutQuestions).
  bool withoutQuestions_ = false;
};

}  // namespace talmaro
