// The hardware editor as TalmaroSetup's "Talmaro System" node opens it on
// the demo data, and closed again through its own button.

#include <gtest/gtest.h>

#include <QToolButton>

#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroSystem.h"

namespace talmaro::test {
namespace {

class SystemEditorInSetup : public SetupTest {
 public:
  SystemEditorInSetup() {
    prepareSession = [](TSetupSession& s) { InstallSystemEditor(s); };
  }
};

TEST_F(SystemEditorInSetup, TheSystemNodeOpensTheEditorOnTheDemoFrames) {
  ASSERT_TRUE(Start());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgSystem));
  auto* editor = qobject_cast<TfmTalmaroSystem*>(window->Module());
  ASSERT_TRUE(editor);
  const int frames = SqlValue(session->Engine->ConnKernel(), "SELECT COUNT(*) FROM Rack").toInt();
  ASSERT_GT(frames, 0);
  EXPECT_EQ(editor->FrameCount(), frames);
  EXPECT_GT(editor->BoardCount(), 0);
  EXPECT_TRUE(editor->ShowPage("Physical Lines"));
  editor->btClose->click();
  EXPECT_TRUE(WaitUntil([&] { return window->Module() == nullptr; }));
}

}  // namespace
}  // namespace talmaro::test
