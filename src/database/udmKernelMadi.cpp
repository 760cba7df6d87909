// The kernel module's MADI master-line table: a slave frame's lines reach the
// master frame over MADI links, and the master's MADI card carries, channel
// by channel, the TDM positions of the slave frame. MasterMADINumLineIsMIC
// records for every line of a master MADI card which slave frame, board and
// TDM position it carries and whether that board is a microphone card. Also
// the control program's check whether a line's gain may be changed.

#include <QSqlQuery>
#include <algorithm>

#include "common/CardModels.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmKernelLineWriter.h"

namespace talmaro {

namespace {

// Shared by InsertMadiMicRow and MapMasterMadiLines, so a change to the column order has to be
// made in the value lists of both.
const char* const kInsertMadiMicRow =
    "INSERT INTO MasterMADINumLineIsMIC (IdBoardMADIMaster, IdLineNumberMADIMasterSlave, IdRackSlave, IdBoardSlave, "
    "IdBoardSlaveModel, IdBoardSlaveTDM, IsBoardSlaveMIC) VALUES (?, ?, ?, ?, ?, ?, ?)";

qint64 LineKey(int idBoard, int lineNumber) {
  return (static_cast<qint64>(idBoard) << 32) | static_cast<quint32>(lineNumber);
}

// NULL counts as false, which is also what a board without a QXMADI row gets from the LEFT JOINs
// below.
bool ToBool(const QVariant& v) { return !v.isNull() && v.toInt() != 0; }
// NULL becomes -1, the mark for no board, no frame or no position that the callers compare with.
int ToId(const QVariant& v) { return v.isNull() ? -1 : v.toInt(); }

QString Text(const char* text) { return Translate(QString::fromUtf8(text)); }

}  // namespace

// ---------------------------------------------------------------------------
// The table

const std::unordered_map<qint64, TdmKernel::MadiMicRow>& TdmKernel::MadiMicRows() {
  // The table is read whole on first use and kept until madiMic_ is reset. The rows are gathered
  // in a local map and moved in at the end, so a read that throws leaves the cache unset and the
  // next call tries again.
  if (!madiMic_) {
    std::unordered_map<qint64, MadiMicRow> rows;
    QSqlQuery q =
        OpenSql(Kernel(), QStringLiteral("SELECT IdBoardMADIMaster, IdLineNumberMADIMasterSlave, IdBoardSlaveModel, "
                                         "IdBoardSlaveTDM, IsBoardSlaveMIC FROM MasterMADINumLineIsMIC"));
    while (q.next())
      rows[LineKey(q.value(0).toInt(), q.value(1).toInt())] = {ToId(q.value(2)), ToId(q.value(3)), ToBool(q.value(4))};
    madiMic_ = std::move(rows);
  }
  return *madiMic_;
}

// The pointer leads into the cached map and dies with the next reset of madiMic_, so it should be
// used at once and not kept. Null means that the table has no row for the line.
const TdmKernel::MadiMicRow* TdmKernel::FindMadiMicRow(int idBoard, int lineNumber) {
  const auto& rows = MadiMicRows();
  const auto it = rows.find(LineKey(idBoard, lineNumber));
  return it == rows.end() ? nullptr : &it->second;
}

// Other cards are microphone cards as a whole, by their model. A MADI card carries lines of
// different slave boards, so each line is looked up, and one without a row counts as no
// microphone.
bool TdmKernel::IsLineMic(int idBoard, int model, int lineNumber) {
  if (!IsMadiBoardModel(model)) return IsMicBoardModel(model);
  const MadiMicRow* row = FindMadiMicRow(idBoard, lineNumber);
  return row && row->isMic;
}

// The answer -1 covers both a line without a row and a row whose model is NULL.
int TdmKernel::GetMadiSlaveBoardModel(int idBoard, int lineNumber) {
  const MadiMicRow* row = FindMadiMicRow(idBoard, lineNumber);
  return row ? row->slaveModel : -1;
}

int TdmKernel::GetMadiSlaveTdm(int idBoard, int lineNumber) {
  const MadiMicRow* row = FindMadiMicRow(idBoard, lineNumber);
  return row ? row->slaveTdm : -1;
}

// The cached copy is dropped along with the rows, so the next lookup reads the table again.
void TdmKernel::ClearMadiMicTable() {
  madiMic_.reset();
  ExecSql(Kernel(), QStringLiteral("DELETE FROM MasterMADINumLineIsMIC"));
}

// Each call drops the cache, so alternating single inserts with lookups reads the whole table
// every time. MapMasterMadiLines writes its rows through one prepared statement instead.
void TdmKernel::InsertMadiMicRow(int idBoardMadiMaster, int lineNumber, int idRackSlave, int idBoardSlave,
                                 int slaveModel, int slaveTdm, bool slaveIsMic) {
  madiMic_.reset();
  ExecSql(Kernel(), QString::fromLatin1(kInsertMadiMicRow),
          {idBoardMadiMaster, lineNumber, idRackSlave, idBoardSlave, slaveModel, slaveTdm, SqlBool(slaveIsMic)});
}

// ---------------------------------------------------------------------------
// Reading the frames

int TdmKernel::FindMadiMaster(int idSatBoard, int interfaceNo, int& linkInterface, bool& is64, int& model) {
  QSqlQuery q =
      OpenSql(Kernel(),
              QStringLiteral("SELECT QXMADI.IdBoard, Board.BoardModel, QXMADI.is64, QXMADI.idSatBoard1, "
                             "QXMADI.idInterSatBoard1 FROM QXMADI INNER JOIN Board ON QXMADI.IdBoard = Board.IdBoard "
                             "WHERE ((QXMADI.idSatBoard1 = ?) AND (QXMADI.idInterSatBoard1 = ?)) OR "
                             "((QXMADI.idSatBoard2 = ?) AND (QXMADI.idInterSatBoard2 = ?)) ORDER BY QXMADI.IdBoard"),
              {idSatBoard, interfaceNo, idSatBoard, interfaceNo});
  // With no master found, linkInterface, is64 and model keep the values the caller gave them. If
  // several cards point at this interface, the lowest IdBoard wins through the ORDER BY.
  if (!q.next()) return -1;
  const int master = q.value(0).toInt();
  model = q.value(1).toInt();
  is64 = ToBool(q.value(2));
  // The query accepts a match on either link of the master card, so the first link is compared
  // again to learn which one it was. If both match, link 1 is reported.
  linkInterface = ToId(q.value(3)) == idSatBoard && ToId(q.value(4)) == interfaceNo ? 1 : 2;
  q.finish();
  return master;
}

// An empty optional means that the read failed, an empty vector that the frame has no boards. The
// order by slot matters, because FillSlaveTdmTable numbers the TDM positions in the order of this
// list.
std::optional<std::vector<TFrameBoard>> TdmKernel::OpenFrameBoards(int idRack) {
  try {
    QSqlQuery q =
        OpenSql(Kernel(),
                QStringLiteral("SELECT b.IdRack, b.RackSlot, b.IdBoard, bm.IdBoardModel, "
                               "MAX(COALESCE(bm.NumInputs, 0), COALESCE(bm.NumOutputs, 0)) AS MaxInputsOutputs, "
                               "x.is64, x.BackupMode FROM Board b "
                               "INNER JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                               "LEFT JOIN QXMADI x ON x.IdBoard = b.IdBoard "
                               "WHERE b.IdRack = ? ORDER BY b.RackSlot, b.IdBoard"),
                {idRack});
    std::vector<TFrameBoard> boards;
    while (q.next())
      boards.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                        q.value(4).toInt(), ToBool(q.value(5)), ToBool(q.value(6))});
    return boards;
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "Boards of frame" << idRack << "not read:" << e.Message();
    return std::nullopt;
  }
}

// The two extra joins on Board find the frames in which the satellite boards sit. An unused link
// yields NULL there, which ToId turns into -1.
std::optional<std::vector<TFrameMadiBoard>> TdmKernel::OpenFrameMadiBoards(int idRack) {
  try {
    QSqlQuery q = OpenSql(Kernel(),
                          QStringLiteral("SELECT b.IdRack, b.RackSlot, b.IdBoard, b.BoardModel, x.is64, x.BackupMode, "
                                         "x.idSatBoard1, x.idInterSatBoard1, x.InterMadi1, s1.IdRack, "
                                         "x.idSatBoard2, x.idInterSatBoard2, x.InterMadi2, s2.IdRack FROM Board b "
                                         "LEFT JOIN QXMADI x ON x.IdBoard = b.IdBoard "
                                         "LEFT JOIN Board s1 ON s1.IdBoard = x.idSatBoard1 "
                                         "LEFT JOIN Board s2 ON s2.IdBoard = x.idSatBoard2 "
                                         "WHERE b.IdRack = ? AND b.BoardModel IN (11, 12, 225, 226) "
                                         "ORDER BY b.RackSlot, b.IdBoard"),
                          {idRack});
    std::vector<TFrameMadiBoard> boards;
    while (q.next()) {
      TFrameMadiBoard b;
      b.IdRack = q.value(0).toInt();
      b.RackSlot = q.value(1).toInt();
      b.IdBoard = q.value(2).toInt();
      b.IdBoardModel = q.value(3).toInt();
      b.Is64 = ToBool(q.value(4));
      b.BackupMode = ToBool(q.value(5));
      b.IdSatBoard1 = ToId(q.value(6));
      b.IdInterSatBoard1 = ToId(q.value(7));
      b.InterMadi1 = ToBool(q.value(8));
      b.SatRack1 = ToId(q.value(9));
      b.IdSatBoard2 = ToId(q.value(10));
      b.IdInterSatBoard2 = ToId(q.value(11));
      b.InterMadi2 = ToBool(q.value(12));
      b.SatRack2 = ToId(q.value(13));
      boards.push_back(b);
    }
    return boards;
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "MADI boards of frame" << idRack << "not read:" << e.Message();
    return std::nullopt;
  }
}

// A Racks row that names the master frame as its own slave is left out, so the master is not
// mapped onto itself.
std::optional<std::vector<int>> TdmKernel::OpenSlaveRacks(int idRack) {
  try {
    QSqlQuery q =
        OpenSql(Kernel(),
                QStringLiteral("SELECT IdSlaveRack FROM Racks WHERE (IdMasterRack = ?) AND (IdSlaveRack <> ?) "
                               "ORDER BY IdSlaveRack"),
                {idRack, idRack});
    std::vector<int> racks;
    while (q.next()) racks.push_back(q.value(0).toInt());
    return racks;
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "Slave frames of frame" << idRack << "not read:" << e.Message();
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------
// Rebuilding the table

void TdmKernel::RebuildMadiMicTable() {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  ClearMadiMicTable();
  const std::optional<std::vector<int>> slaves = OpenSlaveRacks(GetMasterRackId());
  if (slaves && !slaves->empty()) {
    // One table serves all slaves, since its keys hold the frame id as well as the position.
    TSlaveTdmTable tdm;
    for (int slave : *slaves) {
      FillSlaveTdmTable(slave, tdm);
      MapMasterMadiLines(slave, tdm);
    }
  }
  change.Commit();
  // Drops a copy that may have been loaded while rows were still being written.
  madiMic_.reset();
  DataSet(QStringLiteral("qryMasterMADINumLineIsMIC"))->Refresh();
  RefreshKernelLines();
}

// Numbers the TDM positions of one frame from 1 through its boards in slot order. A first board
// with 8 inputs and 4 outputs takes positions 1 to 8, and the next board starts at 9. If the
// boards cannot be read, nothing is entered and the mapping finds no positions for this frame.
void TdmKernel::FillSlaveTdmTable(int idRackSlave, TSlaveTdmTable& table) {
  const std::optional<std::vector<TFrameBoard>> boards = OpenFrameBoards(idRackSlave);
  if (!boards) return;
  int p = 1;
  for (const TFrameBoard& b : *boards) {
    int positions = 0;
    if (IsMadiBoardModel(b.IdBoardModel)) {
      // An interface at the far end of a satellite link carries the master's
      // channels and takes no position of this frame.
      int link = 0;
      bool is64 = false;
      int model = 0;
      if (FindMadiMaster(b.IdBoard, 1, link, is64, model) == -1) positions += CountMadiLines(b.IdBoard, 1);
      // In backup mode interface 2 adds no positions. MapMasterMadiLines skips it under the same
      // condition, and the two must stay in step.
      if (MadiInterfaceCount(b.IdBoardModel) == 2 && !b.BackupMode &&
          FindMadiMaster(b.IdBoard, 2, link, is64, model) == -1)
        positions += CountMadiLines(b.IdBoard, 2);
    } else {
      positions = b.MaxInputsOutputs;
    }
    for (int i = 0; i < positions; ++i, ++p)
      table[{idRackSlave, p}] = {b.IdBoard, b.IdBoardModel, IsMicBoardModel(b.IdBoardModel)};
  }
}

void TdmKernel::MapMasterMadiLines(int idRackSlave, const TSlaveTdmTable& table) {
  const std::optional<std::vector<TFrameMadiBoard>> cards = OpenFrameMadiBoards(idRackSlave);
  if (!cards) return;
  const QSqlDatabase db = Kernel();
  TPreparedInsert insert(db, QString::fromLatin1(kInsertMadiMicRow));
  std::map<int, std::pair<int, int>> modelCounts;
  // Remembers the line counts of each model, as the loop below asks for them once per channel
  // while a frame has few different models.
  const auto counts = [&](int model) {
    auto it = modelCounts.find(model);
    if (it == modelCounts.end()) {
      int in = 0;
      int out = 0;
      GetModelLineCounts(model, in, out);
      it = modelCounts.emplace(model, std::make_pair(in, out)).first;
    }
    return it->second;
  };
  // The rows below go in without InsertMadiMicRow, so the cache has to be dropped here.
  madiMic_.reset();
  // The slave position runs on over all links of the frame, in the order in
  // which its MADI cards and their interfaces are met.
  int q = 1;
  for (const TFrameMadiBoard& card : *cards) {
    const bool second = MadiInterfaceCount(card.IdBoardModel) == 2 && !card.BackupMode;
    for (int iface = 1; iface <= (second ? 2 : 1); ++iface) {
      int link = 0;
      bool is64 = false;
      int masterModel = 0;
      const int master = FindMadiMaster(card.IdBoard, iface, link, is64, masterModel);
      // An interface without a master card uses up no slave position.
      if (master == -1) continue;
      // Master line numbers follow the master card's kernel line layout: an
      // interface 2 input from 65, an output 64 (one interface) or 128 (two
      // interfaces) above its input, in either channel mode.
      const int outputOffset = MadiLineCount(masterModel, true);
      const int first = link == 1 ? 1 : 65;
      const int channels = CountMadiLines(master, link);
      // The slave position advances in the loop header, so a channel skipped for want of a table
      // entry still uses up its number and later channels keep theirs. On link 2 of a master card
      // with two interfaces, a first channel at q = 1 is written as input 65 and output 193, the
      // second as 66 and 194 at q = 2.
      for (int line = first; line < first + channels; ++line, ++q) {
        const auto it = table.find({idRackSlave, q});
        if (it == table.end()) continue;
        const TSlaveTdmPosition& pos = it->second;
        const auto [inputs, outputs] = counts(pos.IdBoardSlaveModel);
        const QVariant mic = SqlBool(pos.IsBoardSlaveMIC);
        // A direction the slave model lacks gets no row: a board with inputs only fills the input
        // line and leaves the output line without one.
        if (inputs > 0) insert.Exec({master, line, idRackSlave, pos.IdBoardSlave, pos.IdBoardSlaveModel, q, mic});
        if (outputs > 0)
          insert.Exec({master, line + outputOffset, idRackSlave, pos.IdBoardSlave, pos.IdBoardSlaveModel, q, mic});
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The gain check of the control program

int TdmKernel::MadiOutputBase(int idBoard) {
  const int model = GetBoardModelOf(idBoard);
  if (model == 11 || model == 225) return 64;
  if (model == 12 || model == 226) return 128;
  return 0;
}

// Finds the board behind a channel of the satellite frame. The index counts from 0 across the
// frame's boards in slot order, each taking the larger of its inputs and outputs.
int TdmKernel::GetSatelliteBoardModel(int idSatBoard, int index, bool isOutput) {
  if (isOutput) index -= MadiOutputBase(idSatBoard);
  QSqlQuery q =
      OpenSql(Kernel(),
              QStringLiteral("SELECT B.idBoard, B.RackSlot, B.BoardModel, BM.NumInputs, BM.NumOutputs "
                             "FROM Board B, BoardModel BM "
                             "WHERE B.BoardModel = BM.idBoardModel AND ((BM.NumInputs > 0) OR (BM.NumOutputs > 0)) "
                             "AND (B.idRack = (SELECT B1.idRack FROM Board B1 WHERE B1.idBoard = ?)) "
                             "ORDER BY B.RackSlot, B.idBoard"),
              {idSatBoard});
  int sum = 0;
  while (q.next()) {
    // With boards of 8 and 4 channels the sum goes 8, then 12, so index 7 belongs to the first
    // board and index 8 to the second. An index of 12 runs past the end and gives -1.
    sum += std::max(q.value(3).toInt(), q.value(4).toInt());
    if (index < sum) {
      const int model = q.value(2).toInt();
      q.finish();
      return model;
    }
  }
  return -1;
}

// Returns 0 when the gain may not be changed, and fills reason only then. A result of 2 is given
// for inputs of style 3 and for inputs that lead to a microphone board on a satellite frame; the
// other permitted lines give 1.
int TdmKernel::CheckGainChange(int idKernelLine, QString& reason) {
  QSqlQuery q =
      OpenSql(Kernel(),
              QStringLiteral("SELECT KPL.LineStyle, KPL.IOType, KPL.LineNumber, QXM.idSatBoard1, QXM.idSatBoard2 "
                             "FROM KernelPhysicalLine AS KPL LEFT JOIN QXMADI AS QXM ON KPL.IdBoard = QXM.IdBoard "
                             "INNER JOIN Board AS B ON KPL.IdBoard = B.IdBoard "
                             "WHERE KPL.IdKernelPhysicalLine = ?"),
              {idKernelLine});
  if (!q.next()) {
    reason = Text("Line not found. Check your configuration.");
    return 0;
  }
  const int style = q.value(0).toInt();
  const bool input = q.value(1).toInt() == 1;
  const int lineNumber = q.value(2).toInt();
  const int sat1 = ToId(q.value(3));
  const int sat2 = ToId(q.value(4));
  q.finish();
  switch (style) {
    case 0:
      reason = Text("No inputs/outputs");
      return 0;
    case 1:
    case 2:
    case 8:
      return 1;
    case 3:
      if (input) return 2;
      reason = Text("Can\u00B4t change digital gain on headphone board");
      return 0;
    // Style 4 is what AddMadiInterfaceLines gives to satellite channels. The line itself does not
    // tell what is connected, so the answer comes from the board in the satellite frame, and
    // without a satellite the change is refused.
    case 4: {
      if (sat1 == -1 && sat2 == -1) {
        reason = Text("Can\u00B4t change digital gain on a MADI board");
        return 0;
      }
      // The first satellite is preferred and the second used when there is no first. Line numbers
      // start at 1 and the index at 0, hence the subtraction.
      const int model = GetSatelliteBoardModel(sat1 != -1 ? sat1 : sat2, lineNumber - 1, !input);
      if (model == -1) throw EKernelError(QStringLiteral("error en la funci\u00F3n GetSatelliteBoardModel()"));
      if (!IsMicBoardModel(model)) return 1;
      if (input) return 2;
      reason = Text("Can\u00B4t change digital gain on headphone board (on satellite frame)");
      return 0;
    }
    case 7:
      reason = Text("Can\u00B4t change digital gain.");
      return 0;
    // Styles 5 and 6, used for the multiplexer and Ethernet lines, end up here too.
    default:
      reason = Text("Can\u00B4t change digital gain. Unknown line style");
      return 0;
  }
}

}  // namespace talmaro
