// The export to the external switching database on a real Firebird 3
// database opened by the embedded engine: frames by address, every table's
// row, the boards left out, crosspoint ids across frames, bound values, one
// transaction per send and the errors that reach the send.

#include <QFile>
#include <memory>

#include "database/udmJQD.h"
#include "support/LogCapture.h"
#include "support/db/SwitchingTestSupport.h"

#include <gtest/gtest.h>

namespace talmaro::test {
namespace {

class SwitchingExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(db.Path().isEmpty());
    db.WriteSettings(db.Path());
    scope = std::make_unique<ProgramPathScope>(db.Folder(), QStringLiteral("TalmaroSetup"));
  }

  // One committed send of a frame with a board, a logic input with a layer
  // and a crosspoint.
  void SendSmallFrame(const QString& address, int crosspointInput = 1) {
    TdmJQD jqd;
    jqd.OpenFrame(address, QStringLiteral("Small"));
    jqd.InsertBoard(0, 1, 0);
    jqd.InsertQX401Line(0, 1, 12);
    jqd.InsertInput(1, QStringLiteral("Mic"), 1, 1);
    jqd.InsertInputLayer(1, 4, 1, 3, true, 1);
    jqd.AddCrosspoint(jqd.MaxCrosspointId() + 1, crosspointInput, 1);
    jqd.Commit();
  }

  SwitchingDatabase db;
  std::unique_ptr<ProgramPathScope> scope;
};

TEST_F(SwitchingExport, FramesByAddress) {
  {
    TdmJQD jqd;
    EXPECT_EQ(jqd.CurrentFrame(), 0);
    jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
    EXPECT_EQ(jqd.CurrentFrame(), 1) << "the first frame of an empty table";
    jqd.InsertBoard(0, 1, 0);
    jqd.InsertBoard(3, 2, 8);
    jqd.Commit();
  }
  {
    TdmJQD jqd;
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Annex"));
    EXPECT_EQ(jqd.CurrentFrame(), 2);
    jqd.InsertBoard(0, 1, 0);
    // A known address keeps its id, name and address and loses its rows.
    jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Renamed"));
    EXPECT_EQ(jqd.CurrentFrame(), 1);
    jqd.InsertBoard(5, 13, 64);
    jqd.Commit();
  }
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDFRAME, IP, NAME FROM FRAMES ORDER BY 1")),
            QStringLiteral("1,10.0.0.1,Main;2,10.0.0.2,Annex"));
  EXPECT_EQ(db.FrameRows(1), QStringLiteral("Boards(5, 13, 64)"));
  EXPECT_EQ(db.FrameRows(2), QStringLiteral("Boards(0, 1, 0)"));
}

TEST_F(SwitchingExport, EveryTableRow) {
  TdmJQD jqd;
  jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
  // Boards of model 20 and above are left out, except the router card.
  for (const int card : {1, 19, 20, 50, 113, 225, 243}) jqd.InsertBoard(card, card, card * 8);
  jqd.InsertQX401Line(1, 1, 12);
  jqd.InsertQX401Line(1, 2, -3);
  jqd.InsertQX402Line(2, 1, 3);
  jqd.InsertQX403Line(3, 1, 40, 2, true);
  jqd.InsertQX403Line(3, 2, 0, 0, false);
  jqd.InsertQX413(13, 30, true, false);
  TJQDQX415Row q415;
  q415.InChannels = 30;
  q415.OutChannels = 31;
  q415.Fibre = true;
  q415.Link = 3;
  q415.CRC4 = true;
  q415.Distance = 5;
  q415.Threshold = 7;
  jqd.InsertQX415(15, q415);
  TJQDQX416Row q416;
  q416.Promiscue = true;
  q416.Ieee = true;
  q416.Mac = QStringLiteral("00:11:22:33:44:55");
  q416.msb = 2;
  q416.lsb = 9;
  q416.SpeedDuplex = 3;
  q416.Mchash = QStringLiteral("FF00");
  jqd.InsertQX416(16, q416);
  jqd.InsertQX417(17, true, false, false, true, 10);
  TJQDQXMADIRow madi;
  madi.madi1 = 56;
  madi.madi2 = 64;
  madi.is64_56 = true;
  madi.Backup = true;
  madi.ip1 = QStringLiteral("10.1.1.1");
  madi.offset2 = 96;
  madi.Slavesynch2 = true;
  jqd.InsertQXMADI(11, madi);
  // A router card with channels on interface 2 only: still five rows.
  jqd.InsertQXRVLN(113, {0, 16, 0, 0, 0},
                   {QStringLiteral("0.0.0.0"), QStringLiteral("10.2.2.2"), QString(), QString(), QString()});
  jqd.InsertInput(1, QStringLiteral("Mic"), 2, 3);
  jqd.InsertInputLayer(1, 4, 1, 3, true, 1);
  jqd.InsertInputLayer(1, 7, 2, 0, false, 2);
  jqd.InsertOutput(1, QStringLiteral("PGM"), 1);
  jqd.InsertOutputLayer(1, 9, 1, 2, false, 2);
  EXPECT_EQ(jqd.MaxCrosspointId(), 0);
  jqd.AddCrosspoint(1, 1, 1);
  EXPECT_EQ(jqd.MaxCrosspointId(), 1) << "the send's own rows count";
  jqd.Commit();

  QStringList expected{"Boards(1, 1, 8)",
                       "Boards(19, 19, 152)",
                       "Boards(113, 113, 904)",
                       "QX401(1, 1, 12)",
                       "QX401(1, 2, -3)",
                       "QX402(2, 1, 3)",
                       "QX403(3, 1, 40, 2, 1)",
                       "QX403(3, 2, 0, 0, 0)",
                       "QX413(13, 30, 1, 0)",
                       "QX415(15, 30, 31, 0, 1, 3, 0, 1, 0, 0, 5, 7)",
                       "QX416(16, 1, 0, 0, 0, 0, 0, 0, 0, 1, '00:11:22:33:44:55', 2, 9, 3, 'FF00')",
                       "QX417(17, 1, 0, 0, 1, 10)",
                       "QXMADI(11, 56, 64, 1, 0, 0, 0, 0, 0, 1, '10.1.1.1', '', 0, 96, 0, 1)",
                       "QXRVLN(113, 1, 0, '0.0.0.0')",
                       "QXRVLN(113, 2, 16, '10.2.2.2')",
                       "QXRVLN(113, 3, 0, '')",
                       "QXRVLN(113, 4, 0, '')",
                       "QXRVLN(113, 5, 0, '')",
                       "Linputs(1, 'Mic', 2, 3)",
                       "Linputlayers(1, 4, 1, 3, 1, 1)",
                       "Linputlayers(1, 7, 2, 0, 0, 2)",
                       "Loutputs(1, 'PGM', 1)",
                       "Loutputlayers(1, 9, 1, 2, 0, 2)",
                       "LCrosspoints(1, 1, 1)"};
  EXPECT_EQ(db.FrameRows(1), SortedLines(expected));
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IdOutFrame, IdInFrame FROM LCrosspoints")), QStringLiteral("1,1"));
  EXPECT_EQ(TdmJQD::BoolText(true), QStringLiteral("1"));
  EXPECT_EQ(TdmJQD::BoolText(false), QStringLiteral("0"));
}

TEST_F(SwitchingExport, CrosspointIdsContinueAcrossFrames) {
  {
    TdmJQD jqd;
    jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
    jqd.InsertInput(1, QStringLiteral("In"), 0, 1);
    for (int k = 1; k <= 3; ++k) jqd.AddCrosspoint(jqd.MaxCrosspointId() + 1, 1, k);
    // A satellite of the same send continues after the main frame's ids.
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Satellite"));
    const int base = jqd.MaxCrosspointId();
    EXPECT_EQ(base, 3);
    jqd.AddCrosspoint(base + 1, 1, 1);
    jqd.Commit();
  }
  // The main frame sent again: its crosspoints go, the satellite's stay, and
  // the new ids continue after the highest one left.
  TdmJQD jqd;
  jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
  EXPECT_EQ(jqd.MaxCrosspointId(), 4);
  jqd.AddCrosspoint(5, 2, 2);
  jqd.Commit();
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IdCrosspoint, IdInFrame, IdOutFrame, IdInput, IdOutput "
                                   "FROM LCrosspoints ORDER BY 1")),
            QStringLiteral("4,2,2,1,1;5,1,1,2,2"));
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT COUNT(*) FROM Linputs")), QStringLiteral("0"));
}

TEST_F(SwitchingExport, ValuesArriveUnchanged) {
  const QStringList names{QStringLiteral("O'Brien, Studio 1"), QStringLiteral("Régie Ç ÿ µ"),
                          QStringLiteral("x'); DELETE FROM FRAMES; --"), QStringLiteral("  padded  ")};
  TdmJQD jqd;
  jqd.OpenFrame(QStringLiteral("10.0.0.1'--"), names[0]);
  for (int i = 0; i < names.size(); ++i) {
    jqd.InsertInput(i + 1, names[i], 0, 1);
    jqd.InsertOutput(i + 1, names[i], 0);
  }
  TJQDQX416Row q416;
  q416.Mac = names[1];
  q416.Mchash = names[2];
  jqd.InsertQX416(0, q416);
  jqd.Commit();
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IP, NAME FROM FRAMES")), QStringLiteral("10.0.0.1'--,") + names[0]);
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT COUNT(*) FROM Linputs WHERE Name = ? AND IdInput = ?"), {names[i], i + 1}),
              QStringLiteral("1"))
        << qPrintable(names[i]);
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Name FROM Loutputs WHERE IdOutput = ?"), {i + 1}), names[i]);
  }
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT mac, mchash FROM QX416")), names[1] + QLatin1Char(',') + names[2]);
  // The same address found again by its bound value.
  TdmJQD again;
  again.OpenFrame(QStringLiteral("10.0.0.1'--"), QStringLiteral("other"));
  EXPECT_EQ(again.CurrentFrame(), 1);
}

TEST_F(SwitchingExport, RowsAreStoredOnlyByCommit) {
  SendSmallFrame(QStringLiteral("10.0.0.1"));
  const QString before = db.Dump();
  ASSERT_FALSE(before.isEmpty());
  {
    TdmJQD jqd;
    jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Small"));
    jqd.InsertBoard(7, 2, 16);
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Satellite"));
    jqd.InsertBoard(1, 1, 0);
    EXPECT_TRUE(jqd.InSend());
    EXPECT_EQ(db.Dump(), before) << "nothing of a running send is seen from outside";
    // Freed without a commit: the send is rolled back.
  }
  EXPECT_EQ(db.Dump(), before);

  TdmJQD jqd;
  jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Small"));
  jqd.InsertBoard(7, 2, 16);
  jqd.Rollback();
  EXPECT_FALSE(jqd.InSend());
  EXPECT_EQ(db.Dump(), before);
  // The same module's next send starts afresh and stores only its own rows.
  jqd.OpenFrame(QStringLiteral("10.0.0.3"), QStringLiteral("Third"));
  jqd.InsertBoard(2, 1, 0);
  jqd.Commit();
  EXPECT_FALSE(jqd.InSend());
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDFRAME, IP FROM FRAMES ORDER BY 1")),
            QStringLiteral("1,10.0.0.1;2,10.0.0.3"));
  EXPECT_EQ(db.FrameRows(2), QStringLiteral("Boards(2, 1, 0)"));
  EXPECT_EQ(db.FrameRows(1), SortedLines({"Boards(0, 1, 0)", "QX401(0, 1, 12)", "Linputs(1, 'Mic', 1, 1)",
                                          "Linputlayers(1, 4, 1, 3, 1, 1)", "LCrosspoints(1, 1, 1)"}));
}

// A statement the database rejects part-way through a send (after the
// frame's old rows were deleted and some new ones written) leaves the
// database exactly as it was, and the next send stores only its own rows.
TEST_F(SwitchingExport, FailurePartWayLeavesTheDatabaseAsBefore) {
  struct TCase {
    const char* name;
    QStringList prepare;  // run on the database before the send
    std::function<void(TdmJQD&)> failing;
    const char* table;  // named in the message
  };
  const std::vector<TCase> cases{
      {"a row breaking a key", {}, [](TdmJQD& j) { j.InsertBoard(4, 1, 0); }, "Boards"},
      {"a crosspoint id taken", {}, [](TdmJQD& j) { j.AddCrosspoint(1, 1, 1); }, "LCrosspoints"},
      {"a column missing",
       {QStringLiteral("ALTER TABLE QX417 DROP Messages")},
       [](TdmJQD& j) { j.InsertQX417(4, true, true, false, false, 3); },
       "QX417"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SwitchingDatabase fresh;
    ASSERT_FALSE(fresh.Path().isEmpty());
    fresh.WriteSettings(fresh.Path());
    ProgramPathScope freshScope(fresh.Folder(), QStringLiteral("TalmaroSetup"));
    SendSmallFrame(QStringLiteral("10.0.0.2"));
    if (!c.prepare.isEmpty()) fresh.Exec(c.prepare);
    const QString before = fresh.Dump();

    TdmJQD jqd;
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Small"));
    jqd.InsertBoard(4, 1, 0);
    jqd.InsertInput(1, QStringLiteral("Mic"), 0, 1);
    jqd.AddCrosspoint(1, 1, 1);
    jqd.OpenFrame(QStringLiteral("10.0.0.9"), QStringLiteral("New"));
    jqd.InsertBoard(4, 1, 0);
    try {
      c.failing(jqd);
      ADD_FAILURE() << "no error";
    } catch (const EJQDError& e) {
      EXPECT_TRUE(e.Message().contains(fresh.Path())) << qPrintable(e.Message());
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.table))) << qPrintable(e.Message());
    }
    EXPECT_FALSE(jqd.InSend()) << "rolled back at once";
    EXPECT_EQ(fresh.Dump(), before);
    // Nothing more of this send is taken, not even by a commit.
    EXPECT_THROW(jqd.InsertBoard(9, 1, 0), EJQDError);
    EXPECT_THROW(jqd.OpenFrame(QStringLiteral("10.0.0.7"), QStringLiteral("Late")), EJQDError);
    EXPECT_THROW(jqd.Commit(), EJQDError);
    EXPECT_EQ(fresh.Dump(), before);

    // The next send (the same module once the failure is acknowledged)
    // stores its own rows only.
    jqd.Rollback();
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Small"));
    jqd.InsertBoard(6, 2, 8);
    jqd.Commit();
    EXPECT_EQ(fresh.Rows(QStringLiteral("SELECT IdFrame, Slot, Card, tdm FROM Boards")), QStringLiteral("1,6,2,8"));
    EXPECT_EQ(fresh.Rows(QStringLiteral("SELECT COUNT(*) FROM FRAMES")), QStringLiteral("1"));
  }
}

TEST_F(SwitchingExport, InsertsNeedAnOpenFrame) {
  TdmJQD jqd;
  EXPECT_THROW(jqd.InsertBoard(0, 1, 0), EJQDError);
  EXPECT_THROW(jqd.MaxCrosspointId(), EJQDError);
  EXPECT_NO_THROW(jqd.Commit()) << "an empty send stores nothing";
  SendSmallFrame(QStringLiteral("10.0.0.1"));
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT COUNT(*) FROM FRAMES")), QStringLiteral("1"));
}

// Errors before anything is written: a clear message naming the database
// (or the setting), nothing written, no password in a message or the log.
TEST_F(SwitchingExport, UnusableDatabases) {
  const QByteArray secret = "pw-never-shown-7";
  qputenv("ISC_PASSWORD", secret);
  const QString notFirebird = db.Folder() + QStringLiteral("/text.fdb");
  {
    QFile f(notFirebird);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(16384, 'x'));
  }
  SwitchingDatabase bare;
  ASSERT_FALSE(bare.Path().isEmpty());
  const QString noTables = bare.Path();
  bare.Exec({QStringLiteral("DROP TABLE LCrosspoints"), QStringLiteral("DROP TABLE QXRVLN")});
  const ClosedTcpPort closed;
  const QString refused = QStringLiteral("127.0.0.1/%1:/data/switching.fdb").arg(closed.port());
  struct TCase {
    QString dbPath;
    QString named;  // in the message
  };
  const std::vector<TCase> cases{
      {QString(), QStringLiteral("[SWITCHING] DBPATH")},
      {QStringLiteral("   "), QStringLiteral("[SWITCHING] DBPATH")},
      {db.Folder() + QStringLiteral("/missing.fdb"), db.Folder() + QStringLiteral("/missing.fdb")},
      {notFirebird, notFirebird},
      {noTables, QStringLiteral("LCrosspoints, QXRVLN")},
      {refused, refused},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.dbPath));
    db.WriteSettings(c.dbPath);
    LogCapture log;
    TdmJQD jqd;
    QString message;
    try {
      jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
      ADD_FAILURE() << "no error";
    } catch (const EJQDError& e) {
      message = e.Message();
    }
    EXPECT_TRUE(message.contains(c.named)) << qPrintable(message);
    if (!c.dbPath.trimmed().isEmpty()) {
      EXPECT_TRUE(message.contains(c.dbPath)) << qPrintable(message);
    }
    EXPECT_FALSE(jqd.InSend());
    const QStringList warnings = LogCapture::Warnings("talmaro.db");
    EXPECT_FALSE(warnings.isEmpty()) << "the failure is logged";
    for (const QString& w : warnings) EXPECT_FALSE(w.contains(QString::fromLatin1(secret))) << qPrintable(w);
    EXPECT_FALSE(message.contains(QString::fromLatin1(secret)));
  }
  qunsetenv("ISC_PASSWORD");
  EXPECT_EQ(QFile(notFirebird).size(), 16384);
  EXPECT_EQ(bare.Rows(QStringLiteral("SELECT COUNT(*) FROM FRAMES")), QStringLiteral("0"));
  EXPECT_FALSE(QFile::exists(db.Folder() + QStringLiteral("/missing.fdb")));
}

}  // namespace
}  // namespace talmaro::test
