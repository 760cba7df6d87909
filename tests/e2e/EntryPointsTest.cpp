// Every window one of the programs opens through an entry point reaches the
// real window: the setup session's windows, the book window's editors, and
// the operator windows' gain and DSP editors, logic-line picker, schedule
// dialogs and grid services. An entry point left unbound opens nothing on
// air and only logs; this fails naming it.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCVuMeter.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/SetupWindows.h"

namespace talmaro::test {
namespace {

using TBound = std::vector<std::pair<const char*, bool>>;

void ExpectAllBound(const char* where, const TBound& entries) {
  for (const auto& [name, bound] : entries) EXPECT_TRUE(bound) << where << ": " << name << " is not bound";
}

class SetupEntryPoints : public SetupTest {
 public:
  SetupEntryPoints() {
    prepareSession = [](TSetupSession& s) { InstallSetupWindows(s); };
  }
};

TEST_F(SetupEntryPoints, TheSessionAndTheBookWindowReachEveryWindow) {
  ASSERT_TRUE(Start());
  const TSetupSession& s = *session;
  ExpectAllBound("setup session", {
                                      {"RunUploadBookUnattended", bool(s.RunUploadBookUnattended)},
                                      {"ShowUploadBook", bool(s.ShowUploadBook)},
                                      {"CreateSystemEditor", bool(s.CreateSystemEditor)},
                                      {"CreateBookWindow", bool(s.CreateBookWindow)},
                                      {"ShowBookWindow", bool(s.ShowBookWindow)},
                                      {"ShowProcessSettings", bool(s.ShowProcessSettings)},
                                      {"ShowBookDSP", bool(s.ShowBookDSP)},
                                  });

  QTreeWidgetItem* node = window->FindNode(TfmMainSetup::imgActiveBook);
  ASSERT_TRUE(node);
  window->SystemTree->setCurrentItem(node);
  auto* module = qobject_cast<TBookWindowModule*>(window->Module());
  ASSERT_TRUE(module);
  const TBookEditors& e = module->Window()->Logic().Editors;
  ExpectAllBound("book window", {
                                    {"PhysicLine", bool(e.PhysicLine)},
                                    {"LogicLine", bool(e.LogicLine)},
                                    {"IOResource", bool(e.IOResource)},
                                    {"Macro", bool(e.Macro)},
                                    {"Salvo", bool(e.Salvo)},
                                    {"CrossPoints", bool(e.CrossPoints)},
                                    {"Schedule", bool(e.Schedule)},
                                    {"PanicFunction", bool(e.PanicFunction)},
                                    {"AlarmFunction", bool(e.AlarmFunction)},
                                    {"SelectXYPanel", bool(e.SelectXYPanel)},
                                    {"PositionXYPanel", bool(e.PositionXYPanel)},
                                    {"SetupXYPanel", bool(e.SetupXYPanel)},
                                    {"TouchPanel", bool(e.TouchPanel)},
                                    {"CU", bool(e.CU)},
                                    {"RouterCrosspoints", bool(e.RouterCrosspoints)},
                                    {"LinesWizard", bool(e.LinesWizard)},
                                    {"InternationalSound", bool(e.InternationalSound)},
                                    {"ISTalkover", bool(e.ISTalkover)},
                                    {"CUPassword", bool(e.CUPassword)},
                                    {"LocalPanelMacro", bool(e.LocalPanelMacro)},
                                    {"BookData", bool(e.BookData)},
                                    {"TouchPanelUser", bool(e.TouchPanelUser)},
                                    {"AccessProfile", bool(e.AccessProfile)},
                                });
}

class LvcEntryPoints : public MainLVCTest {};

TEST_F(LvcEntryPoints, TheOperatorWindowsReachEveryEditorAndDialog) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);

  // The program-wide openers: looked at by taking them out and putting
  // them back.
  TSelectLogicLines picker = SetSelectLogicLines(nullptr);
  TScheduleDialogOpener opener = SetScheduleDialogOpener(nullptr);
  const bool pickerBound = bool(picker), openerBound = bool(opener);
  SetSelectLogicLines(std::move(picker));
  SetScheduleDialogOpener(std::move(opener));
  ExpectAllBound("operator program", {{"SelectLogicLines", pickerBound}, {"OpenScheduleDialog", openerBound}});

  auto* list = qobject_cast<TfmLVCConnection*>(window->OpenConnectionList());
  ASSERT_TRUE(list);
  ExpectAllBound("connections list", {
                                         {"ShowGainControl", bool(list->Editors.ShowGainControl)},
                                         {"EditDsp", bool(list->Editors.EditDsp)},
                                         {"ShowPhysical", bool(list->ShowPhysical)},
                                     });

  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
  ASSERT_TRUE(xy);
  const TXYServices& s = xy->Services;
  ExpectAllBound("logical crosspoint grid", {
                                                {"ShowGainControl", bool(xy->Logic.Editors.ShowGainControl)},
                                                {"EditDsp", bool(xy->Logic.Editors.EditDsp)},
                                                {"ShowCustomize", bool(xy->ShowCustomize)},
                                                {"ExecuteSalvo", bool(s.ExecuteSalvo)},
                                                {"ExecuteMacro", bool(s.ExecuteMacro)},
                                                {"RefreshOtherViews", bool(s.RefreshOtherViews)},
                                                {"ShowPanic", bool(s.ShowPanic)},
                                                {"ShowPhysicXY", bool(s.ShowPhysicXY)},
                                                {"ShowLayerCfg", bool(s.ShowLayerCfg)},
                                                {"PickLines", bool(s.PickLines)},
                                            });
}

}  // namespace
}  // namespace talmaro::test
