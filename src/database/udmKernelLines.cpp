// The kernel module's kernel physical lines: every card family numbers its
// lines by a fixed layout (the book's physical lines point at the lines, the
// configuration turns line numbers into TDM positions), and changing a
// card's settings adds or deletes lines at fixed places of that layout.
//
//   family (models)            inputs                     outputs            style
//   link card (13)             1..N                       input + 1024       8
//   AoIP cards (14, 24)        1..N                       input + 64         8
//   VoIP card (19)             1..N                       input + 20         7
//   multiplexer (15)           1..In                      65..64+Out         5
//                              data pair: input 129, output 130              6
//   Ethernet (16)              1..n                       n+1..2n            6
//   control unit card (17)     unit 1: 1-6, unit 2: 9-14  25-31, 33-39       7
//                              messages 17..16+m
//   router (113), interface i  (i-1) x 1024 + 1..N        input + 5120       1
//   MADI, one interface        1..64 (1..56)              input + 64         model's
//   MADI, two interfaces       1..64 and 65..128          input + 128        model's
//                              (1..56 and 65..120)

#include <QSqlQuery>
#include <algorithm>

#include "common/CardModels.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmKernelLineWriter.h"

namespace talmaro {

namespace {

int Count(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  return SqlValue(db, sql, values).toInt();
}

// Channels of a MADI interface are at most 64.
int MadiBandWidth() { return 64; }

}  // namespace

// Prepares a statement for this one row and drops it again. A loop should keep a single
// TKernelLineWriter instead, as the resize methods below do.
void TdmKernel::InsertKernelLine(int idBoard, int lineNumber, int lineStyle, int ioType) {
  TKernelLineWriter(Kernel()).Add(idBoard, lineNumber, lineStyle, ioType);
}

// The condition is appended after an AND, which binds tighter than OR in SQL, so a condition
// holding an OR needs its own outer brackets; without them its second half would match lines of
// other boards. The board id takes the first placeholder, and values must follow the order of the
// question marks in the condition.
void TdmKernel::DeleteBoardLines(const QSqlDatabase& db, int idBoard, const QString& condition,
                                 const QVariantList& values) {
  QVariantList all{idBoard};
  all += values;
  ExecSql(db, QStringLiteral("DELETE FROM KernelPhysicalLine WHERE (IdBoard = ?) AND ") + condition, all);
}

// An empty IdLineStyle reads as 0, the style for which CheckGainChange answers that there are no
// inputs or outputs.
int TdmKernel::ModelLineStyle(int model) {
  return SqlValue(Kernel(), QStringLiteral("SELECT IdLineStyle FROM BoardModel WHERE IdBoardModel = ?"), {model})
      .toInt();
}

// Brings a card to the wanted number of channels by adding or deleting only the difference. The
// count of inputs is taken as the highest input number, so this relies on the inputs running from
// 1 without gaps and on each having its output at the same offset. Equal counts change no rows.
void TdmKernel::ResizeOffsetPairs(int idBoard, int channels, int offset, int lineStyle) {
  const QSqlDatabase db = Kernel();
  // The inputs end where the outputs begin.
  channels = std::clamp(channels, 0, offset);
  // An exception from a statement below leaves the method before both Commit and the refresh.
  TSqlChange change(db);
  const int have = Count(
      db, QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (IOType = 1)"), {idBoard});
  if (have < channels) {
    TKernelLineWriter lines(db);
    // With 4 channels present, 6 wanted and offset 20, this adds the pairs 5/25 and 6/26.
    for (int k = have + 1; k <= channels; ++k) lines.AddPair(idBoard, k, offset, lineStyle);
  } else if (have > channels) {
    // Inputs above the new count go together with their outputs. With offset 20 and 4 channels
    // left, the first part matches 5 to 20 and the second everything from 25 up, so 1 to 4 and 21
    // to 24 remain.
    DeleteBoardLines(db, idBoard, QStringLiteral("(((LineNumber > ?) AND (LineNumber < ?)) OR (LineNumber > ?))"),
                     {channels, offset + 1, channels + offset});
  }
  change.Commit();
  RefreshKernelLines();
}

void TdmKernel::ResizeQX413Lines(int idBoard, int channels) { ResizeOffsetPairs(idBoard, channels, 1024, 8); }

void TdmKernel::ResizeQX414Lines(int idBoard, int channels) { ResizeOffsetPairs(idBoard, channels, 64, 8); }

// The offset is also the upper limit: asking for 30 channels gives 20, with inputs 1 to 20 and
// outputs 21 to 40.
void TdmKernel::ResizeQX419Lines(int idBoard, int channels) { ResizeOffsetPairs(idBoard, channels, 20, 7); }

// Inputs, outputs and the data pair are sized independently, each from its own count. The first
// two share style 5 and are told apart by IOType, while style 6 marks the data pair.
void TdmKernel::ResizeQX415Lines(int idBoard, int inChannels, int outChannels, int maxBitRate) {
  const QSqlDatabase db = Kernel();
  // Inputs end below 65, where the outputs begin.
  inChannels = std::clamp(inChannels, 0, 64);
  // 64 outputs fill 65 to 128 and so end just below the data pair at 129 and 130.
  outChannels = std::clamp(outChannels, 0, 64);
  TSqlChange change(db);
  TKernelLineWriter lines(db);
  const QString countStyle5 = QStringLiteral(
      "SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (IOType = ?) AND (LineStyle = 5)");
  const int inputs = Count(db, countStyle5, {idBoard, 1});
  if (inputs < inChannels) {
    for (int k = inputs + 1; k <= inChannels; ++k) lines.Add(idBoard, k, 5, 1);
  } else if (inputs > inChannels) {
    DeleteBoardLines(db, idBoard, QStringLiteral("(LineStyle = 5) AND (LineNumber > ?) AND (LineNumber < 65)"),
                     {inChannels});
  }
  const int outputs = Count(db, countStyle5, {idBoard, 2});
  if (outputs < outChannels) {
    // Outputs are counted from 1 but stored from 65: with 3 present and 5 wanted, the new numbers
    // are 68 and 69.
    for (int k = outputs + 1; k <= outChannels; ++k) lines.Add(idBoard, 64 + k, 5, 2);
  } else if (outputs > outChannels) {
    // The style test spares the data pair, whose numbers also lie above this limit.
    DeleteBoardLines(db, idBoard, QStringLiteral("(LineStyle = 5) AND (LineNumber > ?)"), {64 + outChannels});
  }
  const int data = Count(
      db, QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (LineStyle = 6)"), {idBoard});
  // The pair depends on there being a bit rate, not on its size, so going from one positive rate
  // to another leaves both lines alone.
  if (data == 0 && maxBitRate > 0) {
    lines.Add(idBoard, 129, 6, 1);
    lines.Add(idBoard, 130, 6, 2);
  } else if (data > 0 && maxBitRate == 0) {
    DeleteBoardLines(db, idBoard, QStringLiteral("(LineStyle = 6)"));
  }
  change.Commit();
  RefreshKernelLines();
}

// The outputs start right after the inputs, so a change in the number of pairs moves the output
// numbers too. Going from one pair to two turns number 2 from an output into an input, which is
// why the lines are laid anew here and not extended at the end.
void TdmKernel::ResizeQX416DataLines(int idBoard, int bitRate) {
  const QSqlDatabase db = Kernel();
  bitRate = std::max(bitRate, 0);
  // Rounds up to one pair for each started 192 of bit rate: 0 gives 0, 192 gives 1 and 193 gives
  // 2.
  const int n = (bitRate + 191) / 192;
  TSqlChange change(db);
  const int have = Count(
      db, QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (LineStyle = 6)"), {idBoard});
  // Inputs and outputs are counted together, hence twice n. A matching count is taken as a
  // matching layout, and the rows stay.
  if (have != 2 * n) {
    DeleteBoardLines(db, idBoard, QStringLiteral("(LineStyle = 6)"));
    TKernelLineWriter lines(db);
    for (int k = 1; k <= n; ++k) lines.Add(idBoard, k, 6, 1);
    for (int k = 1; k <= n; ++k) lines.Add(idBoard, n + k, 6, 2);
  }
  change.Commit();
  RefreshKernelLines();
}

// The stored rate and the lines derived from it change under one outer TSqlChange, with the one of
// ResizeQX416DataLines nested inside.
void TdmKernel::SetQX416MaxBitRate(int idBoard, int bitRate) {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  ExecSql(db, QStringLiteral("UPDATE QX416 SET MaxBitRate = ? WHERE IdBoard = ?"), {bitRate, idBoard});
  ResizeQX416DataLines(idBoard, bitRate);
  change.Commit();
}

// Stores the rate in the QX415 rows linked to this board, then reads the channel counts back,
// because ResizeQX415Lines needs them along with the rate.
void TdmKernel::ApplyQX416BitRateToLinks(int idBoard, int bitRate) {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  ExecSql(db, QStringLiteral("UPDATE QX415 SET MaxBitRate = ? WHERE QX416Link = ?"), {bitRate, idBoard});
  QSqlQuery q =
      OpenSql(db, QStringLiteral("SELECT IdBoard, InChannels, OutChannels, MaxBitRate FROM QX415 WHERE QX416Link = ?"),
              {idBoard});
  if (q.next()) {
    const int board = q.value(0).toInt();
    const int in = q.value(1).toInt();
    const int out = q.value(2).toInt();
    const int rate = q.value(3).toInt();
    // The values are copied out beforehand, as a finished query has no current record. The read is
    // thus closed before the resize starts writing.
    q.finish();
    ResizeQX415Lines(board, in, out, rate);
  }
  q.finish();
  change.Commit();
}

// A control unit is laid or removed as a whole, while the message inputs grow and shrink by the
// difference. All these lines have style 7, so the groups can be told apart by their number bands
// but not by style.
void TdmKernel::ResizeQX417Lines(int idBoard, int messages, bool cu1Enabled, bool cu2Enabled) {
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  TKernelLineWriter lines(db);
  const auto none = [&](int from, int to) {
    return Count(db,
                 QStringLiteral(
                     "SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (LineNumber BETWEEN ? AND ?)"),
                 {idBoard, from, to}) == 0;
  };
  // Each unit: its inputs, its outputs, and the band of numbers it owns.
  const auto unit = [&](bool enabled, int firstIn, int firstOut, int bandFrom, int bandTo, int outBandFrom,
                        int outBandTo) {
    if (enabled) {
      // A line anywhere in the input band counts as the unit being there already, so a repeated
      // call adds no duplicates. The output band is not looked at.
      if (!none(bandFrom, bandTo)) return;
      for (int k = firstIn; k < firstIn + 6; ++k) lines.Add(idBoard, k, 7, 1);
      for (int k = firstOut; k < firstOut + 7; ++k) lines.Add(idBoard, k, 7, 2);
    } else {
      DeleteBoardLines(db, idBoard, QStringLiteral("((LineNumber BETWEEN ? AND ?) OR (LineNumber BETWEEN ? AND ?))"),
                       {bandFrom, bandTo, outBandFrom, outBandTo});
    }
  };
  // The input bands are wider than the six inputs laid, so 7 and 8 for unit 1 and 15 and 16 for
  // unit 2 fall under the check and the deletion as well.
  unit(cu1Enabled, 1, 25, 1, 8, 25, 31);
  unit(cu2Enabled, 9, 33, 9, 16, 33, 39);
  // Message inputs come in fours, at most two fours.
  const int m = std::min((std::max(messages, 0) + 3) / 4 * 4, 8);
  // One message gives m = (1 + 3) / 4 * 4 = 4, five give 8, and more than eight are held at 8,
  // which keeps the message lines within 17 to 24.
  const int have = Count(db,
                         QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND "
                                        "(LineNumber BETWEEN 17 AND 24)"),
                         {idBoard});
  if (have > m) {
    DeleteBoardLines(db, idBoard, QStringLiteral("(LineNumber > ?) AND (LineNumber < 25)"), {16 + m});
  } else {
    // With 4 present and 8 wanted, this adds 21 to 24; with equal counts the loop does not run.
    for (int k = have + 17; k <= m + 16; ++k) lines.Add(idBoard, k, 7, 1);
  }
  change.Commit();
  RefreshKernelLines();
}

void TdmKernel::ResizeQXRVLNInterfaceLines(int idBoard, int interfaceNo, int channels) {
  // The router card has five interfaces of 1024 channels each.
  if (interfaceNo < 1 || interfaceNo > 5) return;
  channels = std::clamp(channels, 0, 1024);
  // Base is the last number before the interface's inputs and top the last one among them: 1024
  // and 2048 for interface 2, whose inputs are 1025 to 2048.
  const int base = (interfaceNo - 1) * 1024;
  const int top = interfaceNo * 1024;
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  // Counts inside this interface's band, since the card's other interfaces have inputs in the same
  // table under the same board id.
  const int have = Count(db,
                         QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE (IdBoard = ?) AND (IOType = 1) "
                                        "AND (LineNumber > ?) AND (LineNumber <= ?)"),
                         {idBoard, base, top});
  if (have < channels) {
    TKernelLineWriter lines(db);
    for (int k = have + 1; k <= channels; ++k) lines.AddPair(idBoard, base + k, 5120, 1);
  } else if (have > channels) {
    // Interface 2 cut to 100 channels loses inputs 1125 to 2048 and outputs 6245 to 7168. The
    // lower output bound is base + channels + 5120, written from top, which lies 1024 above base.
    // The upper bounds keep the interfaces that follow out of the deletion.
    DeleteBoardLines(
        db, idBoard,
        QStringLiteral("(((LineNumber > ?) AND (LineNumber <= ?)) OR ((LineNumber > ?) AND (LineNumber <= ?)))"),
        {base + channels, top, top + channels + 4096, top + 5120});
  }
  change.Commit();
  RefreshKernelLines();
}

// ---------------------------------------------------------------------------
// MADI cards

int TdmKernel::MadiLineCount(int model, bool is64) {
  // Gives the inputs of the whole card, not of one interface. With is64 set the result also equals
  // the distance from an input to its output, and MapMasterMadiLines uses it as such.
  switch (MadiInterfaceCount(model)) {
    case 1:
      return is64 ? 64 : 56;
    case 2:
      return is64 ? 128 : 112;
    default:
      return 0;
  }
}

// Opens no change of its own, so a caller that wants the band written as a unit holds a TSqlChange
// around it. The count is in pairs: 8 from 57 with offset 128 gives inputs 57 to 64 and outputs
// 185 to 192.
void TdmKernel::AddMadiBand(int idBoard, int first, int count, int outputOffset, int lineStyle) {
  TKernelLineWriter lines(Kernel());
  for (int k = first; k < first + count; ++k) lines.AddPair(idBoard, k, outputOffset, lineStyle);
}

// For each interface one flag asks for its lines to go and another for lines to be laid.
// modeChanged must stand for a real switch of mode, because AddMadiModeLines inserts its eight
// pairs without looking whether they are there.
void TdmKernel::UpdateQXMADILines(int idBoard, int model, bool clearIface1, bool clearIface2, bool layIface1,
                                  bool layIface2, bool is64, bool modeChanged) {
  if (GetBoardModelOf(idBoard) == -1) return;
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  if (modeChanged) {
    // An interface whose lines stay only gains or loses the eight lines of
    // the 64-channel mode.
    if (clearIface1 && layIface1) {
      if (is64)
        AddMadiModeLines(idBoard, model, true);
      else
        DeleteMadiModeLines(idBoard, model, true);
      // With both flags down, the full deletion and the full laying below pass this interface by.
      clearIface1 = layIface1 = false;
    }
    if (clearIface2 && layIface2) {
      if (is64)
        AddMadiModeLines(idBoard, model, false);
      else
        DeleteMadiModeLines(idBoard, model, false);
      clearIface2 = layIface2 = false;
    }
  }
  // Deletion goes by number bands and would take freshly laid lines with it, so it runs first.
  // AddMadiLines expects the flag of interface 2 before that of interface 1.
  DeleteMadiLines(clearIface1, clearIface2, model, idBoard);
  AddMadiLines(idBoard, model, is64, layIface2, layIface1);
  change.Commit();
  RefreshKernelLines();
}

// The condition 1 holds for each row, which leaves the board id as the sole limit. A card that
// does not have two interfaces ignores clearIface2.
void TdmKernel::DeleteMadiLines(bool clearIface1, bool clearIface2, int model, int idBoard) {
  const QSqlDatabase db = Kernel();
  if (MadiInterfaceCount(model) == 2) {
    if (clearIface1 && clearIface2)
      DeleteBoardLines(db, idBoard, QStringLiteral("1"));
    else if (clearIface1)
      DeleteBoardLines(db, idBoard,
                       QStringLiteral("((LineNumber BETWEEN 1 AND 64) OR (LineNumber BETWEEN 129 AND 192))"));
    else if (clearIface2)
      DeleteBoardLines(db, idBoard,
                       QStringLiteral("((LineNumber BETWEEN 65 AND 128) OR (LineNumber BETWEEN 193 AND 256))"));
  } else if (clearIface1) {
    DeleteBoardLines(db, idBoard, QStringLiteral("1"));
  }
}

void TdmKernel::AddMadiLines(int idBoard, int model, bool is64, bool layIface2, bool layIface1) {
  const QSqlDatabase db = Kernel();
  // Without a BoardModel row there is no style to lay the lines with.
  if (!SqlValue(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM BoardModel WHERE IdBoardModel = ?)"), {model}).toInt())
    return;
  const int n = is64 ? 64 : 56;
  const int style = ModelLineStyle(model);
  TSqlChange change(db);
  if (MadiInterfaceCount(model) == 2) {
    // Interface 2 starts at 65 in both modes. With 56 channels the inputs are 1 to 56 and 65 to
    // 120, the outputs 129 to 184 and 193 to 248; the gaps are the places AddMadiModeLines fills.
    if (layIface1) AddMadiBand(idBoard, 1, n, 128, style);
    if (layIface2) AddMadiBand(idBoard, 65, n, 128, style);
  } else if (layIface1) {
    AddMadiBand(idBoard, 1, n, 64, style);
  }
  change.Commit();
  RefreshKernelLines();
}

void TdmKernel::AddMadiModeLines(int idBoard, int model, bool iface1) {
  const bool two = MadiInterfaceCount(model) == 2;
  if (!two && !iface1) return;
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  AddMadiBand(idBoard, iface1 ? 57 : 121, 8, two ? 128 : 64, ModelLineStyle(model));
  change.Commit();
  RefreshKernelLines();
}

// The interface count has to be known before a range is chosen: 121 to 128 are outputs on a card
// with one interface but inputs of interface 2 on a card with two.
void TdmKernel::DeleteMadiModeLines(int idBoard, int model, bool iface1) {
  const bool two = MadiInterfaceCount(model) == 2;
  if (!two && !iface1) return;
  const QSqlDatabase db = Kernel();
  if (!two)
    DeleteBoardLines(db, idBoard,
                     QStringLiteral("((LineNumber BETWEEN 57 AND 64) OR (LineNumber BETWEEN 121 AND 128))"));
  else if (iface1)
    DeleteBoardLines(db, idBoard,
                     QStringLiteral("((LineNumber BETWEEN 57 AND 64) OR (LineNumber BETWEEN 185 AND 192))"));
  else
    DeleteBoardLines(db, idBoard,
                     QStringLiteral("((LineNumber BETWEEN 121 AND 128) OR (LineNumber BETWEEN 249 AND 256))"));
  RefreshKernelLines();
}

// Callers rely on -1 for a board that is not in the table; UpdateQXMADILines, for one, stops on
// it.
int TdmKernel::GetBoardModelOf(int idBoard) {
  const QVariant model =
      SqlValue(Kernel(), QStringLiteral("SELECT BoardModel FROM Board WHERE idBoard = ?"), {idBoard});
  return model.isValid() ? model.toInt() : -1;
}

// Takes the larger of the two directions, so an interface with lines in one direction only still
// counts. The bands are 64 wide in either mode, and an interfaceNo other than 2 is read as
// interface 1.
int TdmKernel::CountMadiLines(int idBoard, int interfaceNo) {
  // Input band and output band of the interface by the card's layout.
  const bool two = MadiInterfaceCount(GetBoardModelOf(idBoard)) == 2;
  int inFrom = 1;
  int outFrom = two ? 129 : 65;
  if (interfaceNo == 2) {
    if (!two) return 0;
    inFrom = 65;
    outFrom = 193;
  }
  QSqlQuery q = OpenSql(Kernel(),
                        QStringLiteral("SELECT SUM(IOType = 1 AND LineNumber BETWEEN ? AND ?), "
                                       "SUM(IOType = 2 AND LineNumber BETWEEN ? AND ?) "
                                       "FROM KernelPhysicalLine WHERE IdBoard = ?"),
                        {inFrom, inFrom + 63, outFrom, outFrom + 63, idBoard});
  int count = 0;
  // SUM over no rows is NULL, which toInt turns into 0.
  if (q.next()) count = std::max(q.value(0).toInt(), q.value(1).toInt());
  q.finish();
  return count;
}

void TdmKernel::SetMadiChannelCount(int idBoard, int channels, int interfaceNo) {
  const int model = GetBoardModelOf(idBoard);
  // A one-interface card has no second interface to lay out.
  if (interfaceNo != 1 && !(interfaceNo == 2 && MadiInterfaceCount(model) == 2)) return;
  // More than 64 channels would run into the next band of the layout.
  channels = std::clamp(channels, 0, MadiBandWidth());
  const QSqlDatabase db = Kernel();
  TSqlChange change(db);
  const int have = CountMadiLines(idBoard, interfaceNo);
  if (channels < have)
    DeleteMadiInterfaceLines(idBoard, channels, interfaceNo, model);
  else if (channels > have)
    AddMadiInterfaceLines(idBoard, channels - have, interfaceNo, model);
  change.Commit();
  RefreshKernelLines();
}

void TdmKernel::AddMadiInterfaceLines(int idBoard, int count, int interfaceNo, int model) {
  const QSqlDatabase db = Kernel();
  const QVariant highest =
      SqlValue(db,
               interfaceNo == 2 ? QStringLiteral("SELECT MAX(LineNumber) FROM KernelPhysicalLine WHERE (IdBoard = ?) "
                                                 "AND (LineNumber BETWEEN 65 AND 128)")
                                : QStringLiteral("SELECT MAX(LineNumber) FROM KernelPhysicalLine WHERE (IdBoard = ?) "
                                                 "AND (LineNumber BETWEEN 1 AND 64)"),
               {idBoard});
  // Inputs of interface 2 that end at 74 go on at 75, with the output at 203 on a card with two
  // interfaces. An empty band gives NULL and starts at 65, or at 1 for interface 1.
  const int from = (highest.isNull() ? (interfaceNo == 2 ? 64 : 0) : highest.toInt()) + 1;
  // Satellite channels carry MADI audio (style 4).
  TSqlChange change(db);
  AddMadiBand(idBoard, from, count, MadiInterfaceCount(model) == 2 ? 128 : 64, 4);
  change.Commit();
  RefreshKernelLines();
}

void TdmKernel::DeleteMadiInterfaceLines(int idBoard, int channels, int interfaceNo, int model) {
  const QSqlDatabase db = Kernel();
  if (interfaceNo == 2)
    DeleteBoardLines(db, idBoard, QStringLiteral("((LineNumber BETWEEN ? AND 128) OR (LineNumber BETWEEN ? AND 256))"),
                     {channels + 65, channels + 193});
  else if (MadiInterfaceCount(model) == 2)
    DeleteBoardLines(db, idBoard, QStringLiteral("((LineNumber BETWEEN ? AND 64) OR (LineNumber BETWEEN ? AND 192))"),
                     {channels + 1, channels + 129});
  else
    DeleteBoardLines(db, idBoard, QStringLiteral("((LineNumber BETWEEN ? AND 64) OR (LineNumber BETWEEN ? AND 128))"),
                     {channels + 1, channels + 65});
  RefreshKernelLines();
}

}  // namespace talmaro
