/*
 * Builds one object for each kind of child window and hands them all to the main window, then
 * binds the logical XY services to it. A window class with no special needs goes through a
 * template that takes the class and a name; the others have a kind class of their own.
 */
#include "control/lvc/ViewKinds.h"

#include "control/lvc/LogicalXYServices.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/VuWindowKinds.h"
#include "control/views/uLVCActiveProcesses.h"
#include "control/views/uLVCActiveVumeters.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCCardChanges.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCGPIOsLog.h"
#include "control/views/uLVCLog.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCScheduleView.h"

namespace talmaro {

std::vector<std::unique_ptr<TViewFormKind>> BuiltInViewKinds() {
  // Filled by push_back, because a braced list would have to copy its elements and a unique_ptr
  // cannot be copied.
  std::vector<std::unique_ptr<TViewFormKind>> kinds;
  // One line per kind of window, e.g.
  //   kinds.push_back(std::make_unique<TConnectionListKind>());
  kinds.push_back(std::make_unique<TSideWindowKind<TfmActiveVuMeters>>(QStringLiteral("fmActiveVuMeters")));
  kinds.push_back(std::make_unique<TSideWindowKind<TfmActiveProcesses>>(QStringLiteral("fmActiveProcesses")));
  kinds.push_back(std::make_unique<TSideWindowKind<TfmCardChangesView>>(QStringLiteral("fmCardChangesView")));
  kinds.push_back(std::make_unique<TScheduleWindowKind<TfmLVCSchedule, 2, false>>(QStringLiteral("fmLVCSchedule")));
  kinds.push_back(
      std::make_unique<TScheduleWindowKind<TfmLVCScheduleView, 11, true>>(QStringLiteral("fmLVCScheduleView")));
  kinds.push_back(std::make_unique<TConnectionPanelKind>());
  kinds.push_back(std::make_unique<TConnectionListKind>());
  kinds.push_back(std::make_unique<TAlarmViewKind>());
  kinds.push_back(std::make_unique<TLogViewKind>());
  kinds.push_back(std::make_unique<TSideWindowKind<TfmLVCGPIOsLog>>(QStringLiteral("fmLVCGPIOsLog")));
  kinds.push_back(std::make_unique<TLogicalXYKind>());
  kinds.push_back(std::make_unique<TVuMeterKind>());
  kinds.push_back(std::make_unique<TVuStatusKind>());
  return kinds;
}

void RegisterViewKinds(TfmMainLVC& main) {
  // The temporary vector lives until the loop ends, and each pointer is moved out of it, so
  // ownership of the kinds goes to the main window.
  for (auto& kind : BuiltInViewKinds()) main.AddViewKind(std::move(kind));
  BindLogicalXYServices(main);
}

}  // namespace talmaro
