// The kernel module's operations on frames: deleting a frame, the master
// frame with its address and port, and the satellite modes of the MADI cards
// that link a frame to its master.

#include <QSqlQuery>

#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// The satellite boards of a frame: its MADI cards that a link of some card
// names.
const char* const kSatelliteBoards =
    "IdBoard IN (SELECT IdBoard FROM Board WHERE IdRack = ?) AND "
    "(IdBoard IN (SELECT idSatBoard1 FROM QXMADI WHERE idSatBoard1 IS NOT NULL) OR "
    "IdBoard IN (SELECT idSatBoard2 FROM QXMADI WHERE idSatBoard2 IS NOT NULL))";

// The head must end in WHERE or AND. The condition's only placeholder is the frame, so values for
// placeholders in the head are bound before idRack.
QString SatelliteBoardsSql(const char* head) {
  return QString::fromLatin1(head) + QString::fromLatin1(kSatelliteBoards);
}

// The frame whose RACKS row names itself.
const char* const kMasterRacks = "WHERE idRack IN (SELECT idMasterRack FROM racks WHERE idMasterRack = idSlaveRack)";

}  // namespace

// Slaves are released first because the check that follows counts the ones still attached. Boards,
// functions and links are then removed before the Rack row they belong to.
void TdmKernel::DeleteFrame(int idRack) {
  const QSqlDatabase db = Kernel();
  // Releasing the slaves, the refusal and the deletion are one change: a
  // refused or failed deletion leaves every frame as it was.
  TSqlChange change(db);
  DetachSlaveFrames(idRack);
  // A master's row names itself and counts as one. A lone master gives 1 and may go, a slave gives
  // 0, and a master with one slave left gives 2 and is refused.
  if (SqlValue(db, QStringLiteral("SELECT count(*) FROM racks WHERE idMasterRack = ?"), {idRack}).toInt() > 1)
    throw EKernelError(Translate(QStringLiteral("Cannot delete Frame Master!")));
  // The keys are collected first, so the SELECT is closed before DeleteBoardData changes the table
  // it reads.
  std::vector<int> boards;
  {
    QSqlQuery q = OpenSql(db, QStringLiteral("SELECT idBoard FROM board WHERE idRack = ?"), {idRack});
    while (q.next()) boards.push_back(q.value(0).toInt());
  }
  for (int idBoard : boards) DeleteBoardData(idBoard, db);
  ExecSql(db, QStringLiteral("DELETE FROM DSPFunctions WHERE IdRack = ?"), {idRack});
  ExecSql(db, QStringLiteral("DELETE FROM Racks WHERE (IdMasterRack = ?) OR (idSlaveRack = ?)"), {idRack, idRack});
  ExecSql(db, QStringLiteral("DELETE FROM Rack WHERE IdRack = ?"), {idRack});
  change.Commit();
  RefreshKernelLines();
}

// The frame's own row is left out, and the list is read completely before the loop rewrites the
// same rows.
void TdmKernel::DetachSlaveFrames(int idRack) {
  std::vector<int> slaves;
  {
    QSqlQuery q =
        OpenSql(Kernel(),
                QStringLiteral("SELECT idSlaveRack FROM racks WHERE idMasterRack = ? AND idMasterRack <> idSlaveRack"),
                {idRack});
    while (q.next()) slaves.push_back(q.value(0).toInt());
  }
  for (int slave : slaves) DetachSlaveFrame(idRack, slave);
}

// Releasing a slave makes it its own master. Failures are logged, not thrown, so one slave does
// not keep the rest from being tried.
void TdmKernel::DetachSlaveFrame(int idRackMaster, int idRackSlave) {
  try {
    const QSqlDatabase db = Kernel();
    TSqlChange change(db);
    // Counts links into the slave's boards; a card whose two links both lead there counts twice.
    // With 0 or 1 the slave is released, with 2 or more it silently stays attached.
    const int links = SqlValue(db,
                               QStringLiteral("SELECT (SELECT count(*) FROM QXMADI WHERE idSatBoard1 IN "
                                              "(SELECT idBoard FROM board WHERE idRack = ?)) + "
                                              "(SELECT count(*) FROM QXMADI WHERE idSatBoard2 IN "
                                              "(SELECT idBoard FROM board WHERE idRack = ?))"),
                               {idRackSlave, idRackSlave})
                          .toInt();
    if (links < 2)
      ExecSql(db, QStringLiteral("UPDATE racks SET idMasterRack = ? WHERE idMasterRack = ? AND idSlaveRack = ?"),
              {idRackSlave, idRackMaster, idRackSlave});
    change.Commit();
  } catch (const std::exception& e) {
    // A slave that cannot be released stays attached; deleting its master
    // is then refused.
    qCWarning(lcDb) << "Slave frame" << idRackSlave << "stays attached to" << idRackMaster << ":" << e.what();
  }
}

// The cluster address wins unless it is empty or all zeros. FrameAddressSql states the same rule
// in SQL, so change both together.
QString FrameAddress(const QString& ip1, const QString& clusterIP) {
  return clusterIP.isEmpty() || clusterIP == QLatin1String("0.0.0.0") ? ip1 : clusterIP;
}

// COALESCE gives a NULL cluster address the same treatment as an empty one. bounded is not
// standard SQL, so the connection must provide it.
QString FrameAddressSql(const QString& alias) {
  return QStringLiteral(
             "(CASE WHEN COALESCE(%1.ClusterIP, '') IN ('', '0.0.0.0') THEN bounded(%1.IP1, 'Rack', 'IP1') "
             "ELSE bounded(%1.ClusterIP, 'Rack', 'ClusterIP') END)")
      .arg(alias);
}

// Answers only when exactly one frame is its own master; none or several give -1. Two rows are
// enough to know that, so no more are counted.
int TdmKernel::GetMasterRackId() {
  QSqlQuery q = OpenSql(Kernel(), QStringLiteral("SELECT IDRACK FROM rack ") + QString::fromLatin1(kMasterRacks));
  int id = -1;
  int rows = 0;
  while (q.next() && rows < 2) {
    id = q.value(0).toInt();
    ++rows;
  }
  q.finish();
  return rows == 1 ? id : -1;
}

QString TdmKernel::GetMasterRackIP() {
  QSqlQuery q =
      OpenSql(Kernel(), QStringLiteral("SELECT IP1, IP2, ClusterIP FROM rack ") + QString::fromLatin1(kMasterRacks));
  QString address;
  int rows = 0;
  while (q.next() && rows < 2) {
    address = FrameAddress(q.value(0).toString(), q.value(2).toString());
    ++rows;
  }
  q.finish();
  return rows == 1 ? address : QString();
}

QString TdmKernel::GetMasterRackName() {
  QSqlQuery q = OpenSql(Kernel(), QStringLiteral("SELECT Name FROM rack ") + QString::fromLatin1(kMasterRacks));
  QString name;
  int rows = 0;
  while (q.next() && rows < 2) {
    name = q.value(0).toString();
    ++rows;
  }
  q.finish();
  // With no row the name is still empty, so only the case of several masters needs testing.
  return rows < 2 ? name : QString();
}

// Returns 0 when no frame has the address and 2000 when several share it. A frame with the address
// in both columns is still one row.
int TdmKernel::GetRackPortByIP(const QString& address) {
  QSqlQuery q =
      OpenSql(Kernel(), QStringLiteral("SELECT Port1 FROM rack WHERE IP1 = ? OR ClusterIP = ?"), {address, address});
  int port = 0;
  int rows = 0;
  while (q.next() && rows < 2) {
    port = q.value(0).toInt();
    ++rows;
  }
  q.finish();
  if (rows == 0) return 0;
  return rows == 1 ? port : 2000;
}

// The master's address may come from either column, which is why the lookup compares both.
int TdmKernel::GetMasterRackPort() { return GetRackPortByIP(GetMasterRackIP()); }

void TdmKernel::SetMasterRack(int idRack) {
  // There is no WHERE on purpose of the rule in kMasterRacks: every row gets the new master, and
  // the row whose slave is idRack then names itself.
  ExecSql(Kernel(), QStringLiteral("UPDATE Racks SET idMasterRack = ?"), {idRack});
}

void TdmKernel::SetMadiSatellite(int idBoard, int idSatBoard, int interfaceOfSat, bool link1) {
  // -1 clears the link to NULL, which the satellite subqueries filter out.
  const QVariant sat = idSatBoard == -1 ? QVariant() : QVariant(idSatBoard);
  ExecSql(Kernel(),
          link1 ? QStringLiteral("UPDATE QXMADI SET idSatBoard1 = ?, idInterSatBoard1 = ? WHERE idBoard = ?")
                : QStringLiteral("UPDATE QXMADI SET idSatBoard2 = ?, idInterSatBoard2 = ? WHERE idBoard = ?"),
          {sat, interfaceOfSat, idBoard});
}

// Sets one mode and clears the other, as SetFrameSatelliteMode does in reverse, so these cards
// never end up with both.
void TdmKernel::SetFrameTransportMode(int idRack) {
  ExecSql(Kernel(),
          SatelliteBoardsSql("UPDATE QXMADI SET SENDRETURN = 0, SATELLITEMODE = 0, TRANSPORTMODE = -1 WHERE "),
          {idRack});
}

void TdmKernel::SetFrameSatelliteMode(int idRack, bool sendReturn) {
  ExecSql(Kernel(),
          SatelliteBoardsSql("UPDATE QXMADI SET SENDRETURN = ?, SATELLITEMODE = -1, TRANSPORTMODE = 0 WHERE "),
          {SqlBool(sendReturn), idRack});
}

// True if some satellite card has both modes set or neither. Transport -1 with satellite 0
// compares 1 = 0 and counts as decided.
bool TdmKernel::FrameModeUndecided(int idRack) {
  return SqlValue(Kernel(),
                  SatelliteBoardsSql("SELECT count(*) FROM QXMADI WHERE "
                                     "(COALESCE(TransportMode, 0) <> 0) = (COALESCE(SatelliteMode, 0) <> 0) AND "),
                  {idRack})
             .toInt() > 0;
}

// Returns 1 for transport, 2 for satellite and 0 for none or a mixture. Cards with neither mode
// are ignored: two on transport and one unset give 1, though FrameModeUndecided is true. The outer
// COALESCE covers a frame without satellite cards, where SUM is NULL.
int TdmKernel::GetFrameMadiModes(int idRack) {
  QSqlQuery q = OpenSql(Kernel(),
                        SatelliteBoardsSql("SELECT COALESCE(SUM(COALESCE(TransportMode, 0) <> 0), 0), "
                                           "COALESCE(SUM(COALESCE(SatelliteMode, 0) <> 0), 0) FROM QXMADI WHERE "),
                        {idRack});
  int transport = 0;
  int satellite = 0;
  if (q.next()) {
    transport = q.value(0).toInt();
    satellite = q.value(1).toInt();
  }
  q.finish();
  if (transport > 0 && satellite == 0) return 1;
  if (satellite > 0 && transport == 0) return 2;
  return 0;
}

// idBoard is matched against QX416Link, not the QX415 card's own IdBoard.
int TdmKernel::GetQX415Link(int idBoard) {
  return SqlValue(Kernel(), QStringLiteral("SELECT Link FROM QX415 WHERE QX416Link = ?"), {idBoard}).toInt();
}

}  // namespace talmaro
