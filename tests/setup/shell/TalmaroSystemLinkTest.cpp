// "Get Frame Board List" of the hardware editor against the simulated
// controller: the frame's cards reach the kernel and the editor's lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "control/core/uNetwork.h"
#include "setup/shell/FrameLinkTestSupport.h"
#include "setup/shell/uSynchronizeKernel.h"
#include "setup/shell/uTalmaroSystem.h"

namespace talmaro::test {

class SystemEditorLink : public FrameLinkTest {};

TEST_F(SystemEditorLink, GetFrameBoardListAppliesTheFramesCards) {
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Main', '10.0.0.9', '127.0.0.1', 2000)");
  const int idRack = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
  session.Kernel->AddBoard(idRack, 1, 1);
  sim->State.Cards = {{0, 1}, {2, 2}};  // a new card in slot 3
  TfmTalmaroSystem editor(session);
  ASSERT_EQ(editor.BoardCount(), 1);
  // Synchronize as soon as the comparison shows.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* sync = dynamic_cast<TfmSynchronizeKernel*>(w); sync && sync->isVisible()) {
        press.stop();
        sync->sbSyncMatrix->click();
      }
  });
  press.start(5);
  editor.btGetBoardList->click();
  EXPECT_EQ(sim->StationHello(0), "CONFIG");
  EXPECT_EQ(Script().Texts(), QStringList{"Information synchronized!"});
  ASSERT_EQ(editor.BoardCount(), 2);
  EXPECT_EQ(editor.BoardTexts(1).value(0), "R - 3");
  EXPECT_EQ(editor.CurrentFrameId(), idRack);
}

}  // namespace talmaro::test
