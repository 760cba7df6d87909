/*
 * Fills two session callbacks that open the DSP process settings and the codec lines of whichever
 * book is open when they are called.
 */
#include "setup/shell/BookDspWindows.h"

#include "database/udmKernel.h"
#include "setup/book/uBookDSP.h"
#include "setup/book/uProcess.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"

namespace talmaro {

void InstallBookDspWindows(TSetupSession& session) {
  session.ShowProcessSettings = [](TSetupSession& s) {
    if (TdmBook* book = s.Book())
      ShowProcessSettings(*book, s.BookSettings());
    else
      qCWarning(lcSetup) << "no open book: no DSP process settings";
  };
  session.ShowBookDSP = [](TSetupSession& s) {
    TdmBook* book = s.Book();
    // Both pointers are dereferenced into references, so a missing kernel stops the call as well.
    if (book && s.Kernel)
      ShowBookDSP(*book, *s.Kernel);
    else
      qCWarning(lcSetup) << "no open book or kernel: no codec lines";
  };
}

}  // namespace talmaro
