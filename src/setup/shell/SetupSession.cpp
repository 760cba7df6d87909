#include "setup/shell/SetupSession.h"

#include <QCoreApplication>

#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "dsp/udmBookSettings.h"
#include "setup/shell/SetupModule.h"

namespace talmaro {

TSetupSession::TSetupSession() = default;

TSetupSession::~TSetupSession() {
  Kernel.reset();
  Security.reset();
  Actions.reset();
  Engine.reset();
}

TdmBook* TSetupSession::Book() const { return Engine ? qobject_cast<TdmBook*>(Engine->BookModule()) : nullptr; }

TdmBookSettings& TSetupSession::BookSettings() {
  // The program's one presets module, still reachable as dmBookSettings
  // for older code; it follows the program's engine and lives as long as
  // the program.
  if (!dmBookSettings) new TdmBookSettings(nullptr, QCoreApplication::instance());
  return *dmBookSettings;
}

}  // namespace talmaro
