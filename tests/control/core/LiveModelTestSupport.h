/*
 * Builds a throwaway SQLite book and reads connection status back from it as short text. Each test
 * opens its own file, SetUp creates the tables empty, and Fill adds the routing rows when a test
 * asks for them. StatusRow takes the connection as a parameter, so it also serves tests that bring
 * their own book. Logic lines are tied to physical lines and TDM positions through PLLayers.
 */
#pragma once
// A book file with the tables the live model reads (the kernel's line and
// board tables beside them, as the book connection shows them), and a
// small routing fixture of plain, conference, test and internal lines.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "control/core/udmLVCStatus.h"
#include "database/SqliteDriver.h"
#include "support/TestUtil.h"

namespace talmaro::test {

// "connected/connect/protect" of the pair's status row, or "none".
inline QString StatusRow(const QSqlDatabase& db, int in, int out) {
  QSqlQuery q(db);
  q.prepare(
      QStringLiteral("SELECT Connected, ConnectPriority, ProtectPriority FROM StatusConnections "
                     "WHERE InputLine = ? AND OutputLine = ?"));
  q.addBindValue(in);
  q.addBindValue(out);
  // A failed query and a missing row both give "none". NULL columns read as 0, so a NULL priority
  // looks like priority 0, while a row with the table's defaults reads 0/-1/-1.
  if (!q.exec() || !q.next()) return QStringLiteral("none");
  return QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
}

struct LiveModelBook : ::testing::Test {
  TempDir dir;
  QString name = QStringLiteral("live_model_test");
  QSqlDatabase db;

  void SetUp() override {
    db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
    db.setDatabaseName(dir.file(QStringLiteral("book.zdb")));
    // A failed assertion returns from SetUp, and GoogleTest then skips the test body.
    ASSERT_TRUE(db.open());
    Exec("CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT, DoAudioProcess BIT)");
    Exec(
        "CREATE TABLE KernelPhysicalLine (IdKernelPhysicalLine INTEGER PRIMARY KEY, IdBoard INTEGER, "
        "LineNumber INTEGER, LineStyle INTEGER, IOType INTEGER)");
    Exec(
        "CREATE TABLE PhysicLines (IdPhysicLine INTEGER PRIMARY KEY, IdSignalType INTEGER, IdKernelLine INTEGER, "
        "Name TEXT, Alias TEXT, Blocked BIT, IOType INTEGER, IsMIC BIT, Frequency INTEGER, BitRate INTEGER, "
        "Codec INTEGER)");
    Exec(
        "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, IdAccessProfile INTEGER, IdLogicLineType "
        "INTEGER, Alias TEXT, Name TEXT, LevelGain INTEGER, DisplayText TEXT, ShortDisplayText TEXT, "
        "IdRoutingMode INTEGER, AllowMixing BIT, VuMeters BIT, IdHwLogicLine INTEGER, IdHwLogicIO INTEGER)");
    Exec(
        "CREATE TABLE BoardModel (IdBoardModel INTEGER PRIMARY KEY, IdLineStyle INTEGER, Model TEXT, "
        "Description TEXT, NumGPI INTEGER, NumGPO INTEGER, NumInputs INTEGER, NumOutputs INTEGER, NumSlots INTEGER)");
    Exec("CREATE TABLE Board (IdBoard INTEGER PRIMARY KEY, IdRack INTEGER, RackSlot INTEGER, BoardModel INTEGER)");
    Exec("CREATE TABLE QX415 (IdBoard INTEGER, Link INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)");
    Exec("CREATE TABLE QX416 (IdBoard INTEGER, MaxBitRate INTEGER)");
    Exec(
        "CREATE TABLE AlarmFunctions (IdAlarmFunction INTEGER PRIMARY KEY, IdEventSourceType INTEGER, "
        "EventData TEXT)");
    Exec(
        "CREATE TABLE StatusConnections (IdConnection INTEGER PRIMARY KEY AUTOINCREMENT, InputLine INTEGER, "
        "OutputLine INTEGER, Connected BIT DEFAULT 0, ConnectPriority INTEGER DEFAULT -1, "
        "ProtectPriority INTEGER DEFAULT -1, IdColor INTEGER, IdUser INTEGER, IdConnType INTEGER, "
        "DatetimeInfo DATETIME, Comment VARCHAR(255))");
    Exec(
        "CREATE TABLE PLLayers (IdLogicLine INTEGER, CrossLayer INTEGER, IdPhysicLine INTEGER, TdmPos INTEGER, "
        "TdmInPos INTEGER)");
  }
  void TearDown() override {
    db.close();
    // The handle must let go of the connection before removeDatabase, or Qt reports it as still in
    // use. The same connection name is then free for the next test.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  // ASSERT_TRUE leaves only this function: after a failed statement the caller goes on, though the
  // test is marked as failed.
  void Exec(const char* sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
  }
  QString Row(int in, int out) { return StatusRow(db, in, out); }
  void Fill() {
    Exec("INSERT INTO SignalTypes VALUES (1, 'Line', 0)");
    Exec("INSERT INTO KernelPhysicalLine VALUES (100, 1, 1, 1, 1), (101, 1, 2, 1, 2)");
    Exec(
        "INSERT INTO PhysicLines VALUES (10, 1, 100, 'MicIn', 'mA', 0, 1, 0, 0, 0, 0), "
        "(20, NULL, 101, 'SpkOut', 'sO', 1, 2, 0, 0, 0, 0), (30, NULL, NULL, 'ConfIn', 'cI', 0, 1, 0, 0, 0, 0), "
        "(31, NULL, NULL, 'ConfOut', 'cO', 0, 2, 0, 0, 0, 0)");
    Exec(
        "INSERT INTO LogicLines VALUES (1, 3, 1, 'a1', 'Mic', 0, '', '', 2, 0, 0, 5, NULL), "
        "(2, 3, 2, 'a2', 'Spk', 0, '', '', 1, 1, 0, 7, NULL), (3, 3, 4, 'a3', 'Conf', 0, '', '', 3, 0, 0, 3, 4), "
        "(4, 3, 9, 'a4', 'Test', 0, '', '', 1, 0, 0, 6, NULL), (5, 3, 1, 'a5', 'Mic2', 0, '', '', 1, 0, 0, 2, NULL), "
        "(6, 3, 1, 'a6', 'Internal', 0, '', '', 1, 0, 0, 1, NULL)");
    Exec(
        "INSERT INTO PLLayers VALUES (1, 0, 10, 12, 12), (5, 0, 10, 12, 12), (2, 0, 20, 8, 8), "
        "(2, 1, 20, NULL, 5), (3, 0, 30, 14, 40), (3, 1, 31, 9, 41), (4, 0, 10, 99, 3), (6, 0, NULL, 2, 2)");
  }
};

}  // namespace talmaro::test
