/*
 * Puts the book window into the session in two ways, as a docked module and through
 * ShowTalmaroBook. Both callbacks first run BookOpen, which opens the requested book unless it is
 * already the open one, and they stop when no book results. OptionsFor then gives the window plain
 * pointers into the session, so the session's objects must outlive the window.
 */
#include "setup/shell/BookWindowModule.h"

#include <QLabel>
#include <QVBoxLayout>

#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"

namespace talmaro {

namespace {

TTalmaroBookOptions OptionsFor(TSetupSession& session, int idBook) {
  TTalmaroBookOptions o;
  o.Book = session.Book();
  o.Kernel = session.Kernel.get();
  o.Engine = session.Engine.get();
  o.Settings = &session.Settings;
  o.AccessProfiles = session.Security ? &session.Security->AccessProfiles() : nullptr;
  o.Actions = session.Actions.get();
  // Looks up the security module at each call, not once here. Access is refused only by an
  // existing CurrentSecurity; without one every profile passes.
  o.SetupAccess = [&session](int idAccessProfile) {
    const TdmSecurity* security = session.Security.get();
    return !security || !security->CurrentSecurity || security->CurrentSecurity->CheckSetupAccess(idAccessProfile);
  };
  o.Resources = session.Resources;
  o.Presets = &session.BookSettings();
  o.IdBook = idBook;
  return o;
}

// The book of that id open, when it is not yet; false when none is.
bool BookOpen(TSetupSession& session, int idBook) {
  if (session.Engine && (!session.Book() || session.Engine->OpenBookId != idBook)) session.Engine->OpenBook(idBook);
  if (session.Book()) return true;
  qCWarning(lcSetup) << "book" << idBook << "is not open: no book window";
  return false;
}

}  // namespace

TBookWindowModule::TBookWindowModule(TSetupSession& session, int idBook, QWidget* parent)
    : TSetupModule(QStringLiteral("fmTalmaroBook"), QStringLiteral("Talmaro Book Module"), parent) {
  window_ = new TfmTalmaroBook(OptionsFor(session, idBook), this);
  lbTitle->parentWidget()->hide();
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes the module's body the panel's parent; ModuleClose reverses this.
  layout->addWidget(window_->paMain);
  window_->CloseRequested = [this] { CloseModule(); };
}

TBookWindowModule::~TBookWindowModule() = default;

// The header is posted while the panel is still docked, then the panel goes back under window_, so
// it no longer belongs to the module's body.
void TBookWindowModule::ModuleClose() {
  window_->PostHeader();
  window_->paMain->hide();
  window_->paMain->setParent(window_);
  window_->layout()->addWidget(window_->paMain);
}

void InstallBookWindow(TSetupSession& session) {
  session.CreateBookWindow = [](TSetupSession& s, int, int idBook) -> TSetupModule* {
    if (!BookOpen(s, idBook)) return nullptr;
    return new TBookWindowModule(s, idBook);
  };
  session.ShowBookWindow = [](TSetupSession& s, int, int idBook) {
    if (BookOpen(s, idBook)) ShowTalmaroBook(OptionsFor(s, idBook));
  };
}

}  // namespace talmaro
