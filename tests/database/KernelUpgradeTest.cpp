// The kernel upgrade: a kernel made from the template (the oldest schema)
// reaches the current schema at its first connect, and later connects
// change nothing; the steps' own rules on older kernels.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "database/udmMatrixdbUpgrade.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

QVariant Value(const QSqlDatabase& db, const QString& sql) { return SqlValue(db, sql); }

class KernelUpgrade : public ::testing::Test {
 protected:
  Installation inst;
  QSqlDatabase Kernel() { return inst.Engine().ConnKernel(); }
  // Closes the kernel and opens it again (a new connect).
  void Reconnect() {
    inst.Engine().SetKernelFile(QString());
    inst.Engine().OpenKernel();
  }
};

TEST_F(KernelUpgrade, TemplateReachesTheCurrentSchema) {
  inst.StartWithKernel();
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join(QStringLiteral("; ")).toStdString();
  const auto db = Kernel();

  // Every table and column the steps add, and the cluster columns.
  const char* probes[] = {
      "SELECT DoBackupBeforeUpload, LastBackup FROM BackupConfig",
      "SELECT MicType FROM QX403",
      "SELECT Frequency FROM QX402",
      "SELECT IDHWFrame, NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone, Gateway, IPMask, McIP, McPort, "
      "ClusterIP, ClusterPort FROM Rack",
      "SELECT Description, Active FROM ExternalResources",
      "SELECT IdBoardMADIMaster, IdLineNumberMADIMasterSlave, IdRackSlave, IdBoardSlave, IdBoardSlaveModel, "
      "IdBoardSlaveTDM, IsBoardSlaveMIC FROM MasterMADINumLineIsMIC",
      "SELECT IdLink, Name FROM DigIntTypes",
      "SELECT IdBoard, InChannels, OutChannels, Fibre, Link, Impedance, CRC4, Framing, Cable, Distance, Threshold, "
      "QX416Link, MaxBitRate, AutoBackup, BackupSlot, SynchPriority FROM QX415",
      "SELECT IdBoard, MaxBitRate, Promiscue, Mcfilter, Broadcast, Peth, Emw, Ipv6, Arp, Ipv4, Ieee, Mac, msb, lsb, "
      "Mchash, SpeedDuplex FROM QX416",
      "SELECT IdBoard, CU1Enabled, CU2Enabled, CU1Power, CU2Power, Messages, BackupSlot, AutoBackup FROM QX417",
      "SELECT IdBoard, IdNumber, Total, MacDir FROM MAC",
      "SELECT IdVCCU, Name FROM VCCU",
      "SELECT IdBoard, Channels, TransportMode, Bandwidth, AutoBackup, BackupSlot, Pattern, SynchPriority, "
      "TransportRouter, RemoteSync FROM QX413",
      "SELECT Backup, BackupSlot, BackupEnd, BackupGroup FROM Board",
      "SELECT IdBoard, Interface, Channels FROM QXRVLN",
      "SELECT IdBoard, InterMadi1, InterMadi2, is64, idSatBoard1, idSatBoard2, idInterSatBoard1, idInterSatBoard2, "
      "is32_48, Fiber1, Fiber2, BackupMode, TransportMode, SendReturn, SatelliteMode, AutoBackup, BackupSlot, "
      "Bandwidth1, Bandwidth2, SynchPriority, TransportRouter, RemoteSync, NoPattern FROM QXMADI",
      "SELECT IdCircuit, Name, AUDIO, SUMBUS FROM MonCircuits",
      "SELECT IdBoard, IP, Mac FROM QX418",
      "SELECT Id, CUPassword FROM Maindata",
      "SELECT IdBoard, IP, Mask, Gateway, LogIP, Mac, Speed, Channels FROM QX419",
      "SELECT Slot, Channel, Codec, LocalPort, IpIn, PortIn, IpOut, PortOut, TdmIn, TdmOut FROM VOIP",
      "SELECT IdBoard, Channels, TransportMode, AutoBackup, BackupSlot, SynchPriority, TransportRouter FROM QX414",
      "SELECT HOST, EUSER, EPWD, DESTEMAIL FROM Users",
      "SELECT IdBoard, WorkMode FROM QX420",
      "SELECT * FROM vKernel_IOResources",
  };
  for (const char* sql : probes) EXPECT_TRUE(Compiles(db, QString::fromUtf8(sql))) << sql;
  // The old synchronisation flags are gone.
  for (const char* sql : {"SELECT SynchClock FROM QXMADI", "SELECT SynchClock FROM QX413", "SELECT Master FROM QX415"})
    EXPECT_FALSE(Compiles(db, QString::fromUtf8(sql))) << sql;
}

TEST_F(KernelUpgrade, ReferenceRowsOfTheSteps) {
  inst.StartWithKernel();
  const auto db = Kernel();
  struct Row {
    const char* sql;
    const char* expected;
  } rows[] = {
      // Card models seeded by the steps, and their corrected texts and counts.
      {"SELECT Model || '/' || Description || '/' || NumInputs FROM BoardModel WHERE IdBoardModel = 226",
       "QX512/AES-10 SPF Double MADI I/O Card./128"},
      {"SELECT IdLineStyle FROM BoardModel WHERE IdBoardModel = 13", "8"},
      {"SELECT IdLineStyle FROM BoardModel WHERE IdBoardModel = 19", "7"},
      {"SELECT NumSlots FROM BoardModel WHERE IdBoardModel = 113", "21"},
      {"SELECT Description FROM BoardModel WHERE IdBoardModel = 1", "4 Analogue Lines Input/Output Module."},
      {"SELECT Model FROM BoardModel WHERE IdBoardModel = 30", "QX430/QX440"},
      {"SELECT Model FROM BoardModel WHERE IdBoardModel = 20", "QX420/QX421"},
      {"SELECT Description FROM BoardModel WHERE IdBoardModel = 24", "AoIP 64 Ch Card."},
      {"SELECT group_concat(NumGPI) FROM BoardModel WHERE IdBoardModel IN (30, 31)", "7,7"},
      {"SELECT count(*) FROM BoardModel", "31"},
      // Line styles.
      {"SELECT group_concat(IdLineStyle || '=' || Description, ';') FROM LineStyles WHERE IdLineStyle >= 5",
       "5=Digital Multiplexer;6=Digital Data;7=Digital Audio Data;8=Digital Multichannel"},
      {"SELECT group_concat(IdLink || '=' || Name, ';') FROM DigIntTypes",
       "0=E1 Interface;1=T1 Interface;2=J1 Interface"},
      // Events: 5 renamed, 6 gone, 13 to 24 added in order with EventType 1.
      {"SELECT Name || '/' || Description FROM SystemEvents WHERE IdSystemEvent = 5", "DSPOVER/DSP Overload"},
      {"SELECT count(*) FROM SystemEvents WHERE IdSystemEvent = 6", "0"},
      {"SELECT group_concat(Name, ',') FROM (SELECT Name FROM SystemEvents WHERE IdSystemEvent > 12 "
       "ORDER BY IdSystemEvent)",
       "LINEFAIL,CARRLOST,SYNCLOST,FRAMEERR,MFRAMEALARM,REMALARM,SERVALARM,MAINTALARM,ETLINKALARM,ETACTALARM,"
       "CU1LINK,CU2LINK"},
      {"SELECT min(IdSystemEvent) || '-' || max(IdSystemEvent) FROM SystemEvents WHERE IdSystemEvent > 12", "13-24"},
      {"SELECT count(DISTINCT Name) = count(*) FROM SystemEvents", "1"},
      {"SELECT group_concat(DISTINCT EventType) FROM SystemEvents WHERE IdSystemEvent > 12", "1"},
      // Actions 3 and 15.
      {"SELECT Name FROM Actions WHERE IdAction = 3", "View Schedule Status"},
      {"SELECT Name FROM Actions WHERE IdAction = 15", "View Active Vumeters"},
      // Feature switches by key.
      {"SELECT group_concat(IdExternalResource || '=' || Name, ';') FROM ExternalResources",
       "1=Force Schedule Status;2=Optimized Codecs;3=DSP Card"},
      {"SELECT Active FROM ExternalResources WHERE IdExternalResource = 1", "0"},
      {"SELECT count(*) || '/' || ifnull(CUPassword, 'NULL') FROM Maindata", "1/"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Value(db, QString::fromUtf8(r.sql)).toString(), QString::fromUtf8(r.expected)) << r.sql;
}

// A second connect to an up-to-date kernel writes nothing at all: the file
// stays the same to the byte.
TEST_F(KernelUpgrade, SecondConnectChangesNothing) {
  inst.StartWithKernel();
  const QString first = SchemaDump(Kernel()) + DataDump(Kernel());
  inst.Engine().SetKernelFile(QString());
  const QByteArray bytes = FileBytes(inst.KernelPath());
  inst.Engine().OpenKernel();
  EXPECT_EQ(SchemaDump(Kernel()) + DataDump(Kernel()), first);
  inst.Engine().SetKernelFile(QString());
  EXPECT_EQ(FileBytes(inst.KernelPath()), bytes);
  EXPECT_TRUE(Script().shown.empty());
}

// A kernel of a newer schema (more tables, columns and rows than this
// program knows) opens untouched.
TEST_F(KernelUpgrade, NewerKernelOpensUntouched) {
  inst.StartWithKernel();
  inst.Engine().SetKernelFile(QString());
  ExecOnFile(inst.KernelPath(),
             {QStringLiteral("CREATE TABLE FutureCards (IdBoard INTEGER PRIMARY KEY, Mode TEXT)"),
              QStringLiteral("INSERT INTO FutureCards VALUES (1, 'x')"),
              QStringLiteral("ALTER TABLE Board ADD COLUMN FutureFlag BIT"),
              QStringLiteral("ALTER TABLE Rack ADD COLUMN FutureAddress TEXT(40)"),
              QStringLiteral("INSERT INTO BoardModel VALUES (300, 1, 'QX600', 'Future.', 0, 0, 2, 2, 1)")});
  const QByteArray bytes = FileBytes(inst.KernelPath());
  inst.Engine().OpenKernel();
  EXPECT_TRUE(inst.Engine().KernelConnected());
  inst.Engine().SetKernelFile(QString());
  EXPECT_EQ(FileBytes(inst.KernelPath()), bytes);
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(KernelUpgrade, SystemEventsAddedOncePerRange) {
  // A kernel that already has the line alarms (keys 13 to 20) gains only the
  // Ethernet and control-unit alarms.
  QStringList prepare;
  for (int i = 13; i <= 20; ++i)
    prepare << QStringLiteral("INSERT INTO SystemEvents VALUES (%1, 'OLD%1', 'Old %1', 1)").arg(i);
  ExecOnFile(inst.KernelPath(), prepare);
  inst.StartWithKernel();
  EXPECT_EQ(Value(Kernel(), QStringLiteral("SELECT group_concat(Name) FROM (SELECT Name FROM SystemEvents WHERE "
                                           "IdSystemEvent > 12 ORDER BY IdSystemEvent)"))
                .toString(),
            QStringLiteral("OLD13,OLD14,OLD15,OLD16,OLD17,OLD18,OLD19,OLD20,ETLINKALARM,ETACTALARM,CU1LINK,CU2LINK"));
  Reconnect();
  EXPECT_EQ(Value(Kernel(), QStringLiteral("SELECT count(*) FROM SystemEvents")).toInt(), 11 + 12);
}

TEST_F(KernelUpgrade, EventSixIsDeletedAtEveryConnect) {
  inst.StartWithKernel();
  ExecSql(Kernel(), QStringLiteral("INSERT INTO SystemEvents (IdSystemEvent, Name, Description, EventType) "
                                   "VALUES (6, 'FANFAIL', 'Fan Failure', 1)"));
  Reconnect();
  EXPECT_FALSE(Value(Kernel(), QStringLiteral("SELECT Name FROM SystemEvents WHERE IdSystemEvent = 6")).isValid());
}

TEST_F(KernelUpgrade, RenamedDspEventStaysRenamed) {
  inst.StartWithKernel();
  // Once renamed, step 12 is no longer due: a later description stays.
  ExecSql(Kernel(),
          QStringLiteral("UPDATE SystemEvents SET Description = 'DSP Overload (card)' WHERE IdSystemEvent = 5"));
  Reconnect();
  EXPECT_EQ(Value(Kernel(), QStringLiteral("SELECT Description FROM SystemEvents WHERE IdSystemEvent = 5")).toString(),
            QStringLiteral("DSP Overload (card)"));
}

// The output lines of a microphone card get gain 12 once, when the card's
// table is brought to its current form; gains set later stay.
TEST_F(KernelUpgrade, MicrophoneCardGainsSetOnce) {
  QStringList prepare{QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 3, 3)")};
  for (int line = 1; line <= 8; ++line)
    prepare << QStringLiteral(
                   "INSERT INTO QX403 (IdBoard, LineNumber, Gain, Phantom, IsMic, Phase) "
                   "VALUES (1, %1, 0, 0, 0, 0)")
                   .arg(line);
  ExecOnFile(inst.KernelPath(), prepare);
  inst.StartWithKernel();
  EXPECT_EQ(
      Value(Kernel(), QStringLiteral("SELECT group_concat(Gain) FROM (SELECT Gain FROM QX403 ORDER BY LineNumber)"))
          .toString(),
      QStringLiteral("0,0,0,0,12,12,12,12"));
  ExecSql(Kernel(), QStringLiteral("UPDATE QX403 SET Gain = 3 WHERE LineNumber = 6"));
  Reconnect();
  EXPECT_EQ(Value(Kernel(), QStringLiteral("SELECT Gain FROM QX403 WHERE LineNumber = 6")).toInt(), 3);
}

TEST_F(KernelUpgrade, DigitalCardOutputsGetTheFirstRate) {
  ExecOnFile(
      inst.KernelPath(),
      {QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 1, 2)"),
       QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (2, 1, 2, 7)"),
       QStringLiteral("INSERT INTO QX402 VALUES (1, 8, 0)"), QStringLiteral("INSERT INTO QX402 VALUES (1, 9, 0)"),
       QStringLiteral("INSERT INTO QX402 VALUES (2, 1, 0)")});
  inst.StartWithKernel();
  EXPECT_EQ(Value(Kernel(), QStringLiteral("SELECT group_concat(ifnull(Frequency, 'NULL')) FROM "
                                           "(SELECT Frequency FROM QX402 ORDER BY idBoard, LineNumber)"))
                .toString(),
            QStringLiteral("NULL,0,0"));
}

// Synchronisation flags of the MADI, link and multiplexer cards become
// priorities: true 1, false or null 0. The link and multiplexer tables are
// here in the form their first steps made.
TEST_F(KernelUpgrade, SynchronisationFlagsBecomePriorities) {
  ExecOnFile(inst.KernelPath(),
             {QStringLiteral("INSERT INTO BoardModel VALUES (13, 1, 'QX413', 'Link.', 0, 0, 0, 0, 1)"),
              QStringLiteral("INSERT INTO BoardModel VALUES (15, 5, 'QX415', 'Mux.', 0, 0, 0, 0, 1)"),
              QStringLiteral("INSERT INTO LineStyles VALUES (5, 'Digital Multiplexer')"),
              QStringLiteral("INSERT INTO LineStyles VALUES (6, 'Digital Data')"),
              QStringLiteral("CREATE TABLE DigIntTypes (IdLink INTEGER NOT NULL PRIMARY KEY, Name TEXT(30))"),
              QStringLiteral("INSERT INTO DigIntTypes VALUES (0, 'E1 Interface')"),
              QStringLiteral("CREATE TABLE QX415 (IdBoard INTEGER NOT NULL PRIMARY KEY, InChannels INTEGER NOT NULL, "
                             "OutChannels INTEGER NOT NULL, Master BIT NOT NULL, Fibre BIT NOT NULL, "
                             "Link INTEGER NOT NULL, Impedance BIT, CRC4 BIT, Framing BIT, Cable BIT, "
                             "Distance INTEGER, Threshold INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)"),
              QStringLiteral("CREATE TABLE QX413 (IdBoard INTEGER NOT NULL PRIMARY KEY, Channels INTEGER, "
                             "SynchClock BIT, TransportMode BIT)"),
              QStringLiteral("INSERT INTO Board (IdBoard, BoardModel) VALUES (1, 11), (2, 11), (3, 11), (4, 13), "
                             "(5, 13), (6, 15), (7, 15)"),
              QStringLiteral("INSERT INTO QXMADI (IdBoard, SynchClock) VALUES (1, -1), (2, 0), (3, NULL)"),
              QStringLiteral("INSERT INTO QX413 (IdBoard, SynchClock) VALUES (4, -1), (5, NULL)"),
              QStringLiteral("INSERT INTO QX415 VALUES (6, 0, 0, -1, 0, 0, 0, -1, -1, -1, 0, 2, 0, 0), "
                             "(7, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 2, 0, 0)")});
  inst.StartWithKernel();
  EXPECT_TRUE(Script().shown.empty());
  const auto priorities = [&](const char* table) {
    return Value(Kernel(), QStringLiteral("SELECT group_concat(SynchPriority) FROM (SELECT SynchPriority FROM %1 "
                                          "ORDER BY IdBoard)")
                               .arg(QString::fromUtf8(table)))
        .toString();
  };
  EXPECT_EQ(priorities("QXMADI"), QStringLiteral("1,0,0"));
  EXPECT_EQ(priorities("QX413"), QStringLiteral("1,0"));
  EXPECT_EQ(priorities("QX415"), QStringLiteral("1,0"));
  // The later columns of the two tables were added around them.
  EXPECT_TRUE(Compiles(Kernel(), QStringLiteral("SELECT AutoBackup, Bandwidth, TransportRouter FROM QX413")));
}

// A step under a transaction with message that fails shows its message, is
// rolled back and lets the run go on; it fails again at the next connect.
TEST_F(KernelUpgrade, FailingStepShowsItsMessageAndTheRunGoesOn) {
  // The microphone card's table is a view here: its new column cannot be
  // added.
  ExecOnFile(inst.KernelPath(), {QStringLiteral("DROP TABLE QX403"),
                                 QStringLiteral("CREATE VIEW QX403 AS SELECT IdBoard, LineNumber, Gain FROM QX401")});
  inst.StartWithKernel();
  const QString message = QString::fromUtf8("Cannot upgrade database! QX403 new features won\u00B4t be available!");
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].text, message);
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
  EXPECT_EQ(Script().shown[0].buttons, MsgDlgButtons(mbOK));
  // The steps after it ran.
  EXPECT_TRUE(Compiles(Kernel(), QStringLiteral("SELECT Frequency FROM QX402")));
  EXPECT_TRUE(Compiles(Kernel(), QStringLiteral("SELECT ClusterIP FROM Rack")));
  Reconnect();
  ASSERT_EQ(Script().shown.size(), 2u);
  EXPECT_EQ(Script().shown[1].text, message);
}

// A step under a transaction that fails is taken back alone: within the
// run, which is one change, the steps before and after it are kept on disk.
TEST_F(KernelUpgrade, FailingStepIsTakenBackAloneAndTheRunIsKept) {
  // The digital card's new column can be added, but its first values
  // cannot be written: the step's own column must go again.
  ExecOnFile(
      inst.KernelPath(),
      {QStringLiteral("INSERT INTO QX402 (idBoard, LineNumber, Phase) VALUES (99, 9, 0)"),
       QStringLiteral("CREATE TRIGGER RefuseRates BEFORE UPDATE ON QX402 BEGIN SELECT RAISE(ABORT, 'refused'); END")});
  inst.StartWithKernel();
  EXPECT_EQ(Script().Texts(),
            QStringList{QString::fromUtf8("Cannot upgrade database! QX402 new features won\u00B4t be available!")});
  inst.Engine().SetKernelFile(QString());
  WithRawDatabase(inst.KernelPath(), [](QSqlDatabase& db) {
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT Frequency FROM QX402")));             // step 3, taken back
    EXPECT_TRUE(Compiles(db, QStringLiteral("SELECT * FROM BackupConfig")));               // step 1
    EXPECT_TRUE(Compiles(db, QStringLiteral("SELECT * FROM QX416")));                      // step 14
    EXPECT_TRUE(Compiles(db, QStringLiteral("SELECT ClusterIP, ClusterPort FROM Rack")));  // after the steps
  });
}

// An unguarded step that fails ends the run and the kernel open reports the
// installation as broken; the run is taken back whole, so the file is as it
// was before the connect (the steps before the failing one kept nothing).
TEST_F(KernelUpgrade, FailingUnguardedStepEndsTheRun) {
  ExecOnFile(inst.KernelPath(), {QStringLiteral("CREATE TABLE DigIntTypes (IdLink INTEGER, Name TEXT(30))")});
  const QByteArray before = FileBytes(inst.KernelPath());
  ASSERT_FALSE(before.isEmpty());
  inst.Start();
  EXPECT_THROW(inst.Engine().OpenKernel(), EDatabaseError);
  EXPECT_FALSE(inst.Engine().KernelConnected());
  EXPECT_TRUE(inst.Engine().TerminateRequested);
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_TRUE(Script().shown[0].text.startsWith(QStringLiteral("Application not correctly installed!\n")))
      << Script().shown[0].text.toStdString();
  EXPECT_TRUE(Script().shown[0].text.contains(inst.KernelPath())) << Script().shown[0].text.toStdString();
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Information);
  EXPECT_TRUE(FileBytes(inst.KernelPath()) == before) << "the kernel file changed";
  WithRawDatabase(inst.KernelPath(), [](QSqlDatabase& db) {
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT * FROM BackupConfig")));            // step 1
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT * FROM MasterMADINumLineIsMIC")));  // step 7
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT * FROM QX416")));                   // step 14
  });
}

}  // namespace
}  // namespace talmaro::test
