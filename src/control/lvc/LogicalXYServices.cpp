/*
 * Fills the service callbacks of the registered logical XY kind, so that requests from its windows
 * end in the main window's own methods and dialogs. Session, book and live status are read when a
 * callback runs, not when it is bound.
 */
#include "control/lvc/LogicalXYServices.h"

#include "control/lvc/uMainLVC.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPhysicLayerCfg.h"
#include "control/views/uLVCPhysicalXY.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro {

void BindLogicalXYServices(TfmMainLVC& main) {
  // A temporary kind supplies the style to look up; the cast gives null when the kind found is of
  // another class.
  auto* kind = dynamic_cast<TLogicalXYKind*>(main.ViewKind(TLogicalXYKind().Style()));
  if (!kind) return;
  // The callbacks outlive this call and keep this bare pointer, so the window must still exist
  // whenever one runs.
  TfmMainLVC* m = &main;
  kind->Services.ExecuteSalvo = [m](int action, bool release, bool override) {
    return m->ExecuteSalvo(action, release, override);
  };
  kind->Services.ExecuteMacro = [m](int action, bool override) { return m->ExecuteMacro(action, override); };
  kind->Services.RefreshOtherViews = [m](QWidget* except) { m->RefreshConnectionViews(except, true); };
  kind->Services.ShowPanic = [m](QWidget*) { m->tbPanicClick(); };
  // A cell's physical crosspoints and a header's layers, modally.
  kind->Services.ShowPhysicXY = [m](QWidget* owner, int input, bool connected, int output) {
    (new TfmPhysicalXY(m->Session(), input, connected, output, owner))->exec();
  };
  kind->Services.ShowLayerCfg = [m](QWidget* owner, int hwId, bool, bool optimizedCodecs, bool isInput) {
    // The status is passed on by reference, so without one no window opens.
    if (m->LVCStatus())
      ShowPhysicLayers(m->SQLEngine()->ConnBook(), *m->LVCStatus(), hwId, isInput, optimizedCodecs, owner);
  };
  // The book editors' picker, its filter shown and microphone lines kept.
  kind->Services.PickLines = [m](QWidget* parent, const QList<int>& types) {
    QList<int> chosen;
    TdmBook* book = m->Session().Book();
    // Without a book the caller gets an empty list.
    if (!book) return chosen;
    std::vector<int> result;
    SelectLogicLines(*book, std::vector<int>(types.cbegin(), types.cend()), false, false, result, parent);
    for (int id : result) chosen << id;
    return chosen;
  };
}

}  // namespace talmaro
