/*
 * Keeps the modules of a session reachable from one another and tears them down in a fixed order.
 * LinkModules hands out getters rather than module pointers, so it can run before the security
 * module exists. Free also runs from the destructor.
 */
#include "control/views/LvcSession.h"

#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/views/uLVCPickers.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVoIP.h"
#include "control/views/udmVuMeters.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "dsp/udmBookSettings.h"

namespace talmaro {

TLvcSession::TLvcSession() = default;

TLvcSession::~TLvcSession() { Free(); }

// Null also when the engine's module is not a TdmBook.
TdmBook* TLvcSession::Book() const { return Engine ? qobject_cast<TdmBook*>(Engine->BookModule()) : nullptr; }

TPickerSource TLvcSession::Pickers() const { return {Security.get(), Engine ? Engine->ConnBook() : QSqlDatabase()}; }

void TLvcSession::LinkModules() {
  if (Engine)
    TdmBook::RegisterWithEngine(*Engine, [this](TdmBook& book) {
      // The getters read the session's pointers when called; they capture the session, which
      // therefore has to outlive their use.
      book.LinkModules([this] { return Security.get(); }, [this] { return Kernel.get(); });
    });
  UsePickListSecurity(Security.get());
}

void TLvcSession::Free() {
  VoIP.reset();
  Link.reset();
  Take.reset();
  Conflicts.reset();
  Live.reset();
  VuMeters.reset();
  BookSettings.reset();
  LvcDatabase.reset();
  Actions.reset();
  Kernel.reset();
  // The pick lists' access tests use this module, so they are detached before it is destroyed.
  if (Security) UsePickListSecurity(nullptr);
  Security.reset();
  EngineLVC.reset();
  Engine.reset();
}

}  // namespace talmaro
