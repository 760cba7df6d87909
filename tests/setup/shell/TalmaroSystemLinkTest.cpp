// "Get Frame Board List" of the hardware editor against the simulated
// controller: the frame's cards reach the kernel and the editor's lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "control/core/uNetwork.h"
#include "setup/shell/FrameLinkTestSupport.h"
#include "setup/shell/uSynchronizeKernel.h"
#include "setup/shell/uTalmaroSystem.h"
#include "support/LogCapture.h"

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

// A frame without a cluster address ("0.0.0.0", one controller) is called
// at its controller's address; one that does not answer there (a loopback
// port that refuses at once) ends as one that never sends its list, in the
// time-out, the log naming the address and port tried, and the kernel's
// boards stay as they were.
TEST_F(SystemEditorLink, GetFrameBoardListOfAFrameThatDoesNotAnswerEndsInTheTimeOut) {
  const ClosedTcpPort closed;
  const quint16 refused = closed.port();
  inst.WriteSetting(QStringLiteral("SETUP"), QStringLiteral("PORT"), QString::number(refused));
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Main', '127.0.0.2', '127.0.0.3', 2000)");
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Studio', '127.0.0.1', '0.0.0.0', 2000)");
  const int studio = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
  session.Kernel->AddBoard(studio, 1, 1);
  TfmTalmaroSystem editor(session);
  editor.BoardListTimeOutMs = 300;
  ASSERT_TRUE(editor.SelectFrame(studio));
  LogCapture log;
  editor.btGetBoardList->click();
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Controller Comunication Timeout! Process aborted!")});
  EXPECT_FALSE(LogCapture::Warnings("talmaro.setup").filter(QStringLiteral("127.0.0.1:%1").arg(refused)).isEmpty())
      << LogCapture::Warnings("talmaro.setup").join('\n').toStdString();
  EXPECT_EQ(QueryRows(session.Engine->ConnKernel(), "SELECT RackSlot || ':' || BoardModel FROM Board WHERE IdRack = ?",
                      {studio}),
            QStringLiteral("1:1"));
  EXPECT_EQ(editor.CurrentFrameId(), studio);
  EXPECT_EQ(editor.BoardCount(), 1);
}

// Two frames with one controller each: the one chosen is reached at its
// controller's address and compared with its own cards only, the other's
// cards stay; a frame that lists no card the kernel knows is said so.
TEST_F(SystemEditorLink, GetFrameBoardListOfAFrameWithOneController) {
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Annex', '127.0.0.2', '0.0.0.0', 2000)");
  const int annex = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
  session.Kernel->AddBoard(annex, 5, 2);
  ExecSql(session.Engine->ConnKernel(),
          "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Studio', '127.0.0.1', '0.0.0.0', 2000)");
  const int studio = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
  session.Kernel->AddBoard(studio, 1, 1);
  sim->State.Cards = {{0, 1}};
  TfmTalmaroSystem editor(session);
  ASSERT_TRUE(editor.SelectFrame(studio));
  editor.btGetBoardList->click();
  EXPECT_EQ(sim->StationHello(0), "CONFIG");
  EXPECT_EQ(Script().Texts(), QStringList{"Information synchronized!"});
  const QString boards = "SELECT IdRack || ':' || RackSlot || ':' || BoardModel FROM Board ORDER BY IdRack, RackSlot";
  const QString before = QStringLiteral("%1:5:2;%2:1:1").arg(annex).arg(studio);
  EXPECT_EQ(QueryRows(session.Engine->ConnKernel(), boards), before);

  Script().Reset();
  sim->State.Cards = {};
  editor.btGetBoardList->click();
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Board list from frame was not received!")});
  EXPECT_EQ(QueryRows(session.Engine->ConnKernel(), boards), before);
}

}  // namespace talmaro::test
