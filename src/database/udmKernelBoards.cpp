// The kernel module's operations on boards: the model list of the New Board
// dialog, the slot rules, adding a board with everything the kernel needs
// for it, deleting one, backup boards and MAC filters.

#include <QSqlQuery>

#include "common/CardModels.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmKernelLineWriter.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// Appends to items without clearing them, so a caller that wants only this list passes an empty
// vector. The where text goes into the statement as it stands, with nothing bound, and must be a
// complete WHERE clause built from constants.
void LoadModels(const QSqlDatabase& db, const QString& where, std::vector<TBoardModelItem>& items) {
  QSqlQuery q = OpenSql(db, QStringLiteral("SELECT Model, IdBoardmodel, Description, NumSlots, NumGPI, NumGPO, "
                                           "NumInputs, NumOutputs FROM BoardModel ") +
                                where + QStringLiteral(" ORDER BY Model"));
  while (q.next()) {
    // The model name is selected first for the caption, but TBoardInfo takes the id first, hence
    // column 1 before column 0. Reordering the SELECT means renumbering all these reads.
    TBoardInfo info(q.value(1).toInt(), q.value(0).toString(), q.value(2).toString());
    info.NumSlots = q.value(3).toInt();
    info.NumGPI = q.value(4).toInt();
    info.NumGPO = q.value(5).toInt();
    info.NumInputs = q.value(6).toInt();
    info.NumOutputs = q.value(7).toInt();
    // The arg() call binds to the last literal only, so a percent sign in a model's description is
    // never taken for a placeholder. A four-slot model ends in " 4 Slot(s).".
    const QString text =
        info.Model + QStringLiteral(" ") + info.Description + QStringLiteral(" %1 Slot(s).").arg(info.NumSlots);
    items.push_back({text, info});
  }
}

// The BoardModel row a board is laid out from.
struct ModelRow {
  // ReadModel fills these fields by position, so their order must stay that of its SELECT list.
  int lineStyle = 0;
  int inputs = 0;
  int outputs = 0;
  int gpi = 0;
  int gpo = 0;
};

// Returns nullopt when the model has no row, which callers must tell apart from a row of zeros. A
// NULL column reads as 0, so such a model simply gets no lines or GPIOs of that kind.
std::optional<ModelRow> ReadModel(const QSqlDatabase& db, int model) {
  QSqlQuery q = OpenSql(db,
                        QStringLiteral("SELECT IdLineStyle, NumInputs, NumOutputs, NumGPI, NumGPO "
                                       "FROM BoardModel BM WHERE idBoardModel = ?"),
                        {model});
  if (!q.next()) return std::nullopt;
  ModelRow row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()};
  q.finish();
  return row;
}

// Per-line settings rows of the analogue, digital and microphone cards.
class PerLineRows {
 public:
  // Any name other than QX401 and QX402 ends in the QX403 statement, so a new per-line table needs
  // its own branch here and in Add. The two must agree, because the statements take two, three and
  // four values respectively.
  PerLineRows(const QSqlDatabase& db, const QString& table)
      : table_(table),
        insert_(db,
                table == QStringLiteral("QX401")
                    ? QStringLiteral("INSERT INTO QX401 (IdBoard, LineNumber, Gain) VALUES (?, ?, 0)")
                : table == QStringLiteral("QX402")
                    ? QStringLiteral("INSERT INTO QX402 (idBoard, LineNumber, Phase, Frequency) VALUES (?, ?, 0, ?)")
                    : QStringLiteral("INSERT INTO QX403 (IdBoard, LineNumber, MicType, Gain, Phantom) "
                                     "VALUES (?, ?, ?, ?, 0)")) {}

  // Only QX402 looks at forceFrequency; for the other tables its value has no effect.
  void Add(int idBoard, int lineNumber, bool forceFrequency) {
    if (table_ == QStringLiteral("QX401")) {
      insert_.Exec({idBoard, lineNumber});
    } else if (table_ == QStringLiteral("QX402")) {
      // Outputs (lines above 8, and every line of the output card) run at
      // the first rate; inputs take the rate of their source.
      insert_.Exec({idBoard, lineNumber, forceFrequency || lineNumber > 8 ? QVariant(0) : QVariant()});
    } else {
      // The four microphone inputs start at the lowest gain of their own
      // scale; the other lines at the line gain 12.
      const bool mic = lineNumber <= 4;
      insert_.Exec({idBoard, lineNumber, mic ? QVariant(0) : QVariant(), mic ? 0 : 12});
    }
  }

 private:
  QString table_;
  TPreparedInsert insert_;
};

}  // namespace

void TdmKernel::LoadBoardModels(std::vector<TBoardModelItem>& items) {
  // Models 31 and 18 are never offered here; model 17 appears only while the ShowCU setting is on.
  QString where = QStringLiteral("WHERE (IdBoardmodel <> 31) AND (IdBoardmodel <> 18)");
  if (!ReadSetting(Engine().SetupIni, ini::ShowCU)) where += QStringLiteral(" AND (IdBoardmodel <> 17)");
  LoadModels(Kernel(), where, items);
}

void TdmKernel::LoadQX420Models(std::vector<TBoardModelItem>& items) {
  LoadModels(Kernel(), QStringLiteral("WHERE (IdBoardmodel = 20)"), items);
}

// Reports a bad slot by throwing EKernelError and never returns false. AddBoard does not call it,
// so the check has to come before a board is added.
bool TdmKernel::ValidateRackSlot(int idRack, int position, int numSlots, bool rear) {
  const int lowest = rear ? 1 : 2;
  const int highest = rear ? 21 : 24;
  // The last slot a board covers must be in range too: a two-slot rear board fits at 20 (20 and
  // 21) but not at 21.
  if (position < lowest || position + numSlots - 1 > highest)
    throw EKernelError(Translate(QStringLiteral("The rack slot range is %d to 21!"))
                           .replace(QStringLiteral("%d"), QString::number(lowest)));
  // Both sides share one numbering in Board.RackSlot: rear positions keep 1 to 21, the others are
  // shifted by 20, so position 2 becomes 22 and 24 becomes 44. The ranges do not overlap, and one
  // comparison serves both sides.
  const int slot = rear ? position : position + 20;
  QSqlQuery q = OpenSql(Kernel(),
                        QStringLiteral("SELECT B.Rackslot, M.Numslots FROM Board B, BoardModel M "
                                       "WHERE B.BoardModel = M.IdBoardModel AND B.idRack = ?"),
                        {idRack});
  bool taken = false;
  while (!taken && q.next()) {
    const int c = q.value(0).toInt();
    const int s = q.value(1).toInt();
    // Besides the same slot, a neighbour counts when the lower of the two boards is wider than one
    // slot. A new two-slot board at 5 collides with a board at 6, and a new board at 5 collides
    // with a two-slot board at 4.
    taken = slot == c || (numSlots > 1 && c == slot + 1) || (s > 1 && slot == c + 1);
  }
  // The loop can stop with rows still unread, so the statement is released explicitly before a
  // throw or return.
  q.finish();
  if (taken) throw EKernelError(Translate(QStringLiteral("This rack slot is used!")));
  return true;
}

// Creates the board row first, since its key goes into every line, GPIO and settings row that
// follows. All of it is one change, so a failure halfway leaves no partly built board. Returns the
// new key, or -1 for a model without a row. rackSlot is stored as given, in the shared numbering
// ValidateRackSlot compares with.
int TdmKernel::AddBoard(int idRack, int rackSlot, int boardModel) {
  const QSqlDatabase db = Kernel();
  const std::optional<ModelRow> model = ReadModel(db, boardModel);
  // A board of a model the kernel does not describe would have neither
  // lines nor a size; it is not added.
  if (!model) return -1;
  TSqlChange change(db);
  QSqlQuery q = OpenSql(db, QStringLiteral("INSERT INTO Board (IdRack, RackSlot, BoardModel) VALUES (?, ?, ?)"),
                        {idRack, rackSlot, boardModel});
  // The key is read before finish(), which makes the query inactive.
  const int idBoard = q.lastInsertId().toInt();
  q.finish();

  // May be null: a model can have a BoardModel row but no card entry. Such a board still gets its
  // lines and GPIOs, only no settings rows.
  const TCardModel* card = FindCardModel(boardModel);
  std::optional<PerLineRows> perLine;
  if (card && (card->PerLineInputs || card->PerLineOutputs))
    perLine.emplace(db, QString::fromLatin1(card->SettingsTable));
  {
    TKernelLineWriter lines(db);
    for (int i = 1; i <= model->inputs; ++i) {
      lines.Add(idBoard, i, model->lineStyle, 1);
      if (perLine && card->PerLineInputs) perLine->Add(idBoard, i, false);
    }
    for (int j = 1; j <= model->outputs; ++j) {
      const int line = model->inputs + j;
      lines.Add(idBoard, line, model->lineStyle, 2);
      if (perLine && card->PerLineOutputs) perLine->Add(idBoard, line, card->ForceFrequency);
    }
  }
  {
    // GPIs and GPOs of a board form one range of numbers.
    TPreparedInsert io(db, QStringLiteral("INSERT INTO IOResources (IdBoard, IOType, IONumber) VALUES (?, ?, ?)"));
    for (int k = 1; k <= model->gpi; ++k) io.Exec({idBoard, 1, k});
    // With 4 GPIs and 4 GPOs, the GPOs get the numbers 5 to 8.
    for (int k = 1; k <= model->gpo; ++k) io.Exec({idBoard, 2, model->gpi + k});
  }
  if (card && card->RowOnAdd) {
    const QString table = QString::fromLatin1(card->SettingsTable);
    // A table name missing from this chain adds no row and raises no error, so a new card with
    // RowOnAdd set needs a branch here.
    if (table == QStringLiteral("QXMADI"))
      AddQXMADIRow(idBoard, boardModel);
    else if (table == QStringLiteral("QX413"))
      AddQX413Row(idBoard);
    else if (table == QStringLiteral("QX414"))
      AddQX414Row(idBoard);
    else if (table == QStringLiteral("QX415"))
      AddQX415Row(idBoard);
    else if (table == QStringLiteral("QX416"))
      AddQX416Row(idBoard);
    else if (table == QStringLiteral("QX417"))
      AddQX417Row(idBoard);
    else if (table == QStringLiteral("QX418"))
      AddQX418Row(idBoard);
    else if (table == QStringLiteral("QX419"))
      AddQX419Row(idBoard);
    else if (table == QStringLiteral("QX420"))
      AddQX420Row(idBoard);
  }
  change.Commit();
  // Refreshed after the commit, so that the reload finds the finished board.
  RefreshKernelLines();
  // Its GPIO resources were added through the resources data set.
  DataSet(QStringLiteral("tblIOResources"))->Refresh();
  return idBoard;
}

// Without a valid connection it works on the kernel's own. The board row goes last, after the
// links and rows that refer to it. DeleteFrame and SetBoardBackup call this inside a change of
// their own, so the board is only gone for good once theirs commits.
void TdmKernel::DeleteBoardData(int idBoard, const QSqlDatabase& connection) {
  const QSqlDatabase db = connection.isValid() ? connection : Kernel();
  // Through the book connection the kernel tables are those of the kernel
  // attached to it.
  const QString k = db.connectionName() == Engine().BookConnectionName() ? QStringLiteral("Kernel.") : QString();
  TSqlChange change(db);
  // Cards of other boards may name this one as their satellite. Their links are emptied, not their
  // rows deleted, so those cards keep the rest of their settings.
  ExecSql(db, QStringLiteral("UPDATE %1QXMADI SET idSatBoard1 = NULL WHERE idSatBoard1 = ?").arg(k), {idBoard});
  ExecSql(db, QStringLiteral("UPDATE %1QXMADI SET idSatBoard2 = NULL WHERE idSatBoard2 = ?").arg(k), {idBoard});
  for (const char* table : {"QX401", "QX403", "QXMADI", "KernelPhysicalLine", "IOResources"})
    ExecSql(db, QStringLiteral("DELETE FROM %1%2 WHERE IdBoard = ?").arg(k, QString::fromLatin1(table)), {idBoard});
  // The other card tables (QX402, QX413 ... QXRVLN, MAC) go with the board
  // row through their cascading links to it.
  ExecSql(db, QStringLiteral("DELETE FROM %1Board WHERE IdBoard = ?").arg(k), {idBoard});
  change.Commit();
  RefreshKernelLines();
}

// Slot 22 turns the board into a backup board; any other value makes it a normal one with that
// BackupSlot. Callers must go on with the returned key, because a rebuilt board gets a new one; -1
// means that nothing was changed.
int TdmKernel::SetBoardBackup(int idRack, int rackSlot, int idBoard, int boardModel, int newSlot, bool wasBackup) {
  const QSqlDatabase db = Kernel();
  // A backup board becoming a normal one is rebuilt from its model's row;
  // without that row it could not be rebuilt, so it stays as it is rather
  // than being deleted for nothing.
  if (newSlot != 22 && wasBackup && !ReadModel(db, boardModel)) {
    qCWarning(lcDb) << "Board" << idBoard << "stays a backup board: its model" << boardModel << "has no BoardModel row";
    return -1;
  }
  TSqlChange change(db);
  int board = idBoard;
  if (newSlot == 22) {
    ExecSql(db, QStringLiteral("UPDATE Board SET Backup = -1, BackupSlot = 0 WHERE IdBoard = ?"), {idBoard});
    // A backup board has no lines of its own.
    if (!wasBackup) {
      // Done only on the first switch to backup; a board that already was one has had these rows
      // removed.
      ExecSql(db, QStringLiteral("DELETE FROM KernelPhysicalLine WHERE IdBoard = ?"), {idBoard});
      ExecSql(db, QStringLiteral("DELETE FROM IOResources WHERE IdBoard = ?"), {idBoard});
    }
  } else {
    if (wasBackup) {
      // A backup board becoming a normal one is built anew, with its lines
      // and default settings.
      DeleteBoardData(idBoard, db);
      // Cannot come back as -1 for want of a model row, since that was checked before the
      // deletion. From here on idBoard names a deleted row, so the update below uses board.
      board = AddBoard(idRack, rackSlot, boardModel);
    }
    ExecSql(db, QStringLiteral("UPDATE Board SET Backup = 0, BackupSlot = ? WHERE IdBoard = ?"), {newSlot, board});
  }
  change.Commit();
  RefreshKernelLines();
  return board;
}

void TdmKernel::SetBoardBackupGroup(int idBoard, int group) {
  // Group 0 means no group and is stored as NULL.
  ExecSql(Kernel(), QStringLiteral("UPDATE Board SET BackupGroup = ? WHERE IdBoard = ?"),
          {group == 0 ? QVariant() : QVariant(group), idBoard});
}

bool TdmKernel::AddMacEntry(int idBoard, const QString& macText, bool source) {
  const QSqlDatabase db = Kernel();
  // Numbers 1 to 8 belong to the source filters and 9 to 16 to the others; the bounds are
  // exclusive, hence 0 and 9, or 8 and 17. Each kind holds at most eight, and a ninth is refused
  // with false before anything is written.
  const int count =
      SqlValue(db, QStringLiteral("SELECT count(*) FROM MAC WHERE (IdBoard = ?) AND (idNumber > ?) AND (idNumber < ?)"),
               {idBoard, source ? 0 : 8, source ? 9 : 17})
          .toInt();
  if (count >= 8) return false;
  ExecSql(db, QStringLiteral("INSERT INTO MAC (IdBoard, IdNumber, MacDir) VALUES (?, ?, ?)"),
          {idBoard, source ? 1 : 9, macText});
  return true;
}

// Refreshes the data set after each single row, whereas AddBoard inserts its whole range first and
// refreshes once.
void TdmKernel::InsertIOResource(int idBoard, int ioType, int ioNumber) {
  ExecSql(Kernel(), QStringLiteral("INSERT INTO IOResources (IdBoard, IOType, IONumber) VALUES (?, ?, ?)"),
          {idBoard, ioType, ioNumber});
  DataSet(QStringLiteral("tblIOResources"))->Refresh();
}

// Prepares a statement for just one row; AddBoard keeps one PerLineRows for all lines of a board
// instead.
void TdmKernel::AddQX401Row(int idBoard, int lineNumber) {
  PerLineRows(Kernel(), QStringLiteral("QX401")).Add(idBoard, lineNumber, false);
}

void TdmKernel::AddQX402Row(int idBoard, int lineNumber, bool forceFrequency) {
  PerLineRows(Kernel(), QStringLiteral("QX402")).Add(idBoard, lineNumber, forceFrequency);
}

void TdmKernel::AddQX403Row(int idBoard, int lineNumber) {
  PerLineRows(Kernel(), QStringLiteral("QX403")).Add(idBoard, lineNumber, false);
}

// The second interface is switched on only for models with two. Both TransportMode and
// SatelliteMode start at 0, so once a link names the card, FrameModeUndecided counts it until a
// mode is set.
void TdmKernel::AddQXMADIRow(int idBoard, int model) {
  ExecSql(Kernel(),
          QStringLiteral("INSERT INTO QXMADI (IdBoard, InterMadi1, InterMadi2, is64, SynchPriority, is32_48, Fiber1, "
                         "Fiber2, BackupMode, TransportMode, SendReturn, SatelliteMode) "
                         "VALUES (?, -1, ?, -1, 0, -1, -1, -1, 0, 0, 0, 0)"),
          {idBoard, SqlBool(MadiInterfaceCount(model) == 2)});
}

void TdmKernel::AddQX413Row(int idBoard) {
  ExecSql(Kernel(),
          QStringLiteral("INSERT INTO QX413 (IdBoard, Channels, SynchPriority, TransportMode) VALUES (?, 0, 0, 0)"),
          {idBoard});
}

void TdmKernel::AddQX414Row(int idBoard) {
  ExecSql(Kernel(),
          QStringLiteral("INSERT INTO QX414 (IdBoard, Channels, SynchPriority, TransportMode) VALUES (?, 0, 0, 0)"),
          {idBoard});
}

// QX416Link starts at 0, and GetQX415Link finds the row only by the board number put there later.
void TdmKernel::AddQX415Row(int idBoard) {
  ExecSql(Kernel(),
          QStringLiteral("INSERT INTO QX415 (IdBoard, InChannels, OutChannels, Link, SynchPriority, Fibre, Impedance, "
                         "CRC4, Framing, Cable, Distance, Threshold, QX416Link, MaxBitRate) "
                         "VALUES (?, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 2, 0, 0)"),
          {idBoard});
}

void TdmKernel::AddQX416Row(int idBoard) {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  ExecSql(
      db,
      QStringLiteral("INSERT INTO QX416 (IdBoard, MaxBitRate, Promiscue, Mcfilter, Broadcast, Peth, Emw, Ipv6, Arp, "
                     "Ipv4, Ieee, Mac, msb, lsb, Mchash, SpeedDuplex) "
                     "VALUES (?, 64, -1, 0, 0, 0, 0, 0, -1, -1, 0, '', 0, 0, '', 2)"),
      {idBoard});
  // Must be the MaxBitRate just inserted, so that row and data lines agree. Both steps share one
  // change: if the resize fails, the row does not stay behind alone.
  ResizeQX416DataLines(idBoard, 64);
  change.Commit();
}

void TdmKernel::AddQX417Row(int idBoard) {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  ExecSql(db,
          QStringLiteral("INSERT INTO QX417 (IdBoard, CU1Enabled, CU2Enabled, CU1Power, CU2Power, Messages) "
                         "VALUES (?, 0, 0, 0, 0, 0)"),
          {idBoard});
  // Called with everything off, matching the zeros in the new row; the shared change keeps the two
  // together.
  ResizeQX417Lines(idBoard, 0, false, false);
  change.Commit();
}

void TdmKernel::AddQX418Row(int idBoard) {
  ExecSql(Kernel(), QStringLiteral("INSERT INTO QX418 (IdBoard, IP, Mac) VALUES (?, '', '')"), {idBoard});
}

void TdmKernel::AddQX419Row(int idBoard) {
  ExecSql(Kernel(),
          QStringLiteral("INSERT INTO QX419 (IdBoard, IP, Mask, Gateway, Mac, Speed) VALUES (?, '', '', '', '', 0)"),
          {idBoard});
}

// Unlike the other row methods, this one lets no EDatabaseError out, so a failed insert does not
// stop AddBoard from completing the board. Other exceptions still pass.
void TdmKernel::AddQX420Row(int idBoard) {
  try {
    ExecSql(Kernel(), QStringLiteral("INSERT INTO QX420 (IdBoard, WorkMode) VALUES (?, -1)"), {idBoard});
  } catch (const EDatabaseError& e) {
    // The card keeps the row it has.
    qCWarning(lcDb) << "QX420 row of board" << idBoard << "not added:" << e.Message();
  }
}

}  // namespace talmaro
