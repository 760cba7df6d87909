#pragma once
// A module of TalmaroSetup's main window (the books list, the security
// editor, the backups, a book window, the hardware editor): a form whose
// whole content lies on one panel, paMain, which the main window takes into
// its own host panel while the module is open. The module closes itself
// through its own close button: the main window is asked (it shows its tree
// again), the module takes its panel back and is freed.

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace talmaro {

class TSetupModule : public QWidget {
  Q_OBJECT
 public:
  // ObjectName is the name the main window knows the module by
  // ("fmTalmaroBooks", "fmBackupConfig", ...); Title goes in its header.
  TSetupModule(const QString& objectName, const QString& title, QWidget* parent = nullptr);
  ~TSetupModule() override;

  // Everything the module shows.
  QWidget* paMain = nullptr;
  // The header with the title and the close button.
  QLabel* lbTitle = nullptr;
  QToolButton* btClose = nullptr;

  // Asked before the module closes; set by the main window when it embeds
  // the module. False keeps the module open.
  std::function<bool(TSetupModule&)> OnCloseQuery;

  // Closes the module: asks ModuleCanClose and OnCloseQuery, then takes
  // paMain back and frees the module once control is back in the event
  // loop. False when refused.
  bool CloseModule();
  // The close when the program ends at the system's request: nothing is
  // asked (ModuleCanClose and OnCloseQuery are not), what the module keeps
  // on any close is kept (ModuleClose), and the module is freed.
  void CloseWithoutQuestions();
  bool IsClosing() const { return closing_; }

 Q_SIGNALS:
  void ModuleClosed();

 protected:
  // The content area of paMain below the header.
  QWidget* Body() const { return body_; }
  // Asked first when the module is to close, by whatever path (its close
  // button, the main window's closing): a module holding unsaved edits
  // saves them or asks about them here. False keeps it open.
  virtual bool ModuleCanClose() { return true; }
  // Runs before the panel is taken back (a module closes its tables here).
  virtual void ModuleClose() {}

 private:
  // Takes paMain back and frees the module once control is back in the
  // event loop.
  void FinishClose();

  QWidget* body_ = nullptr;
  bool closing_ = false;
};

}  // namespace talmaro
