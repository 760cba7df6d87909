#include "setup/shell/SetupSession.h"

#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"

namespace talmaro {

TSetupSession::TSetupSession() = default;

TSetupSession::~TSetupSession() {
  Security.reset();
  Kernel.reset();
  Engine.reset();
}

TdmBook* TSetupSession::Book() const { return Engine ? qobject_cast<TdmBook*>(Engine->BookModule()) : nullptr; }

}  // namespace talmaro
