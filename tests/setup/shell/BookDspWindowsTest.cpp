// The books list's "Processes" and "Codecs" open the DSP windows of the
// chosen book.

#include <gtest/gtest.h>

#include <QSpinBox>

#include "setup/book/uBookDSP.h"
#include "setup/book/uProcess.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroBooks.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

class BookDspWindowsInSetup : public SetupTest {
 public:
  BookDspWindowsInSetup() {
    prepareSession = [](TSetupSession& s) { InstallBookDspWindows(s); };
  }
};

TEST_F(BookDspWindowsInSetup, TheBooksListOpensBothWindowsOnTheChosenBook) {
  ASSERT_TRUE(Start());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBooks));
  auto* list = qobject_cast<TfmTalmaroBooks*>(window->Module());
  ASSERT_TRUE(list);

  // The demo book's test tone generators, written back with one more.
  int generators = -1;
  OnNextModal([&](QWidget* w) {
    auto* process = qobject_cast<TfmProcess*>(w);
    ASSERT_TRUE(process);
    generators = process->nProcTest->value();
    process->nProcTest->setValue(generators + 1);
    process->btOK->click();
  });
  list->Processes1->trigger();
  EXPECT_EQ(generators, 4);
  EXPECT_EQ(SqlValue(session->Engine->ConnBook(), "SELECT NumPitch FROM HwConfig").toInt(), 5);

  // The demo book's PCM lines, left as they are.
  int pcm = -1;
  OnNextModal([&](QWidget* w) {
    auto* codecs = qobject_cast<TfmBookDSP*>(w);
    ASSERT_TRUE(codecs);
    pcm = codecs->edPCM->value();
    codecs->edPCM->setValue(0);
    codecs->btCancel->click();
  });
  list->Codecs1->trigger();
  EXPECT_EQ(pcm, 4);
  EXPECT_EQ(SqlValue(session->Engine->ConnBook(), "SELECT Ndata FROM DSPData WHERE IdDSP = 5 AND Line = 1").toInt(), 4);
}

}  // namespace
}  // namespace talmaro::test
