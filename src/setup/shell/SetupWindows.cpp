/*
 * Passes the session to four installers in turn, one for each group of windows; a new group needs
 * its own call here.
 */
#include "setup/shell/SetupWindows.h"

#include "setup/send/uUploadBook.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"

namespace talmaro {

void InstallSetupWindows(TSetupSession& session) {
  InstallBookWindow(session);
  InstallBookDspWindows(session);
  InstallSystemEditor(session);
  InstallUploadBook(session);
}

}  // namespace talmaro
