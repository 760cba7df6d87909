#pragma once
// The book window inside TalmaroSetup: as a module of the main window (the
// tree's book nodes) and shown modally (the books list's New and Edit).

#include "setup/shell/SetupModule.h"

namespace talmaro {

class TSetupSession;
class TfmTalmaroBook;

// The book window of the open book, its panel docked in the module; the
// window's own header (name, description and close button) stays, the
// module's is hidden.
class TBookWindowModule : public TSetupModule {
  Q_OBJECT
 public:
  TBookWindowModule(TSetupSession& session, int idBook, QWidget* parent = nullptr);
  ~TBookWindowModule() override;

  TfmTalmaroBook* Window() const { return window_; }

 protected:
  // Posts the header and gives the window its panel back.
  void ModuleClose() override;

 private:
  TfmTalmaroBook* window_ = nullptr;
};

// Points the session's CreateBookWindow and ShowBookWindow at the book
// window.
void InstallBookWindow(TSetupSession& session);

}  // namespace talmaro
