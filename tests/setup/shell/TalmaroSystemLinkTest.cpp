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

// A frame without a cluster address is called at "0.0.0.0", where no
// controller answers (a loopback port that refuses at once): the time-out
// names the address tried, and the kernel's boards stay as they were.
TEST_F(SystemEditorLink, GetFrameBoardListNamesTheAddressThatDidNotAnswer) {
  const quint16 refused = FreeLoopbackPort();
  inst.WriteSetting(QStringLiteral("SETUP"), QStringLiteral("PORT"), QString::number(refused));
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Main', '10.0.0.9', '127.0.0.1', 2000)");
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Studio', '10.0.0.10', '0.0.0.0', 2000)");
  const int studio = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
  session.Kernel->AddBoard(studio, 1, 1);
  TfmTalmaroSystem editor(session);
  editor.BoardListTimeOutMs = 300;
  ASSERT_TRUE(editor.SelectFrame(studio));
  editor.btGetBoardList->click();
  EXPECT_EQ(Script().Texts(),
            QStringList{QStringLiteral("Controller Comunication Timeout! Process aborted! 0.0.0.0:%1").arg(refused)});
  EXPECT_EQ(QueryRows(session.Engine->ConnKernel(), "SELECT RackSlot || ':' || BoardModel FROM Board WHERE IdRack = ?",
                      {studio}),
            QStringLiteral("1:1"));
  EXPECT_EQ(editor.CurrentFrameId(), studio);
  EXPECT_EQ(editor.BoardCount(), 1);
}

}  // namespace talmaro::test
