#include "setup/send/SendSession.h"

#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

TSendSession::TSendSession() = default;

TSendSession::~TSendSession() {
  // The kernel module works on the engine's connections.
  Kernel.reset();
  Engine.reset();
}

TdmBook* TSendSession::Book() const { return Engine ? qobject_cast<TdmBook*>(Engine->BookModule()) : nullptr; }

}  // namespace talmaro
