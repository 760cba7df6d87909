#include "setup/shell/SetupSession.h"

#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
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

}  // namespace talmaro
