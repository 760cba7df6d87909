#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "LinkTestSupport.h"
#include "udmLVCStatus.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// The live model over a two-line book, linked to the simulated controller.
class LiveModelLink : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(dir_.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(db_.open());
    for (const char* sql : {
             "CREATE TABLE KernelPhysicalLine (IdKernelPhysicalLine INTEGER PRIMARY KEY, IdBoard INTEGER, "
             "LineNumber INTEGER, LineStyle INTEGER, IOType INTEGER)",
             "CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT, DoAudioProcess BIT)",
             "CREATE TABLE PhysicLines (IdPhysicLine INTEGER PRIMARY KEY, IdSignalType INTEGER, IdKernelLine "
             "INTEGER, Name TEXT, Alias TEXT, Blocked BIT, IOType INTEGER, Frequency INTEGER, BitRate INTEGER, "
             "Codec INTEGER)",
             "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, IdAccessProfile INTEGER, IdLogicLineType "
             "INTEGER, Alias TEXT, Name TEXT, IdRoutingMode INTEGER, AllowMixing BIT, IdHwLogicLine INTEGER, "
             "IdHwLogicIO INTEGER)",
             "CREATE TABLE PLLayers (IdLogicLine INTEGER, CrossLayer INTEGER, IdPhysicLine INTEGER, TdmPos INTEGER, "
             "TdmInPos INTEGER)",
             "CREATE TABLE BoardModel (IdBoardModel INTEGER PRIMARY KEY, Model TEXT, Description TEXT)",
             "CREATE TABLE Board (IdBoard INTEGER PRIMARY KEY, RackSlot INTEGER, BoardModel INTEGER)",
             "CREATE TABLE QX415 (IdBoard INTEGER, Link INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)",
             "CREATE TABLE QX416 (IdBoard INTEGER, MaxBitRate INTEGER)",
             "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'In', '', 0, 1, 0, 0, 0), (2, 1, NULL, 'Out', '', 0, 2, 0, 0, 0)",
             "INSERT INTO LogicLines VALUES (1, 1, 1, '', 'In', 1, 0, 3, NULL), (2, 1, 2, '', 'Out', 1, 1, 4, NULL)",
             "INSERT INTO PLLayers VALUES (1, 0, 1, 16, 16), (2, 0, 2, 32, 32)"}) {
      QSqlQuery q(db_);
      ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
  }
  void TearDown() override {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  QString name_ = QStringLiteral("live_model_link");
  QSqlDatabase db_;
};

}  // namespace

TEST_F(LiveModelLink, TakeGoesToTheControllerWithInfo) {
  TdmLVCStatus model(db_);
  ASSERT_TRUE(model.DataModuleCreate());
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  model.SetNetwork(&link);
  const QByteArray records = model.BuildCrosspointRecords(3, 4, true);
  ASSERT_EQ(records, QByteArray("0010002001"));
  TCrosspointInfo info;
  info.Colour = 5;
  EXPECT_TRUE(model.SendCrosspointsWithInfo({records}, &info));
  ASSERT_TRUE(WaitForWord("CROSSPOINT"));
  ASSERT_TRUE(WaitForWord("SETCRINFO"));
  EXPECT_TRUE(sim_->ReceivedWord("CROSSPOINT").first().Fields.contains(records));
  EXPECT_TRUE(sim_->ReceivedWord("SETCRINFO").first().Fields.startsWith("00100020"));
  // Online, the model changes only with the controller's replies.
  EXPECT_EQ(model.CrossPoints().Count(), 0);
  EXPECT_TRUE(model.SendProtections("0003000402"));
  ASSERT_TRUE(WaitForWord("MXPR"));
  EXPECT_TRUE(sim_->ReceivedWord("MXPR").first().Fields.contains("0003000402"));
  model.SetNetwork(nullptr);
}
