#include "setup/shell/SetupSession.h"

#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "dsp/udmBookSettings.h"
#include "setup/shell/SetupModule.h"

namespace talmaro {

TSetupSession::TSetupSession() = default;

TSetupSession::~TSetupSession() {
  bookSettings_.reset();
  Kernel.reset();
  if (Security) UsePickListSecurity(nullptr);
  Security.reset();
  Actions.reset();
  Engine.reset();
}

TdmBookSettings& TSetupSession::BookSettings() {
  if (!bookSettings_) {
    bookSettings_ = std::make_unique<TdmBookSettings>(Engine.get());
    bookSettings_->DeleteAccessProfileHook = AccessProfileDeleter([this] { return Security.get(); });
  }
  return *bookSettings_;
}

void TSetupSession::LinkModules() {
  if (Engine)
    TdmBook::RegisterWithEngine(*Engine, [this](TdmBook& book) {
      book.LinkModules([this] { return Security.get(); }, [this] { return Kernel.get(); });
      // The book window's XY panel page positions the book's XY panel
      // module on a panel: every book this program opens makes one.
      book.MakeXYPanelModule();
    });
  UsePickListSecurity(Security.get());
}

}  // namespace talmaro
