// The working copy of the physical line editor.

#include <QSqlQuery>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookPhysicLine.h"

namespace talmaro {

namespace {

// Reads SQL NULL as 0, the value this class uses for no signal type and no board.
int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// Validate uses this text as a warning for multiplexer lines and as a refusal for data lines.
// TfmBookPhysicLine::OkClick compares a refusal with its own copy of the literal to place the
// focus, so change both together.
const QString kFullBandWidth = QStringLiteral("Full Multiplex Band Width!");

}  // namespace

// One query gathers the line and its display texts. The inner join drops kernel lines without a
// board, while the left joins keep lines that lack a model, type or style text. Models 3 and 243
// always count as microphone lines; 11, 12, 225 and 226 do so when the line's IsBoardSlaveMIC is
// set; others do not.
std::vector<TKernelLineRow> FrameKernelLines(const QSqlDatabase& kernel, int idRack) {
  std::vector<TKernelLineRow> rows;
  QSqlQuery q =
      OpenSql(kernel,
              QStringLiteral("SELECT k.IdKernelPhysicalLine, k.IdBoard, k.LineStyle, k.IOType, "
                             "CASE WHEN bm.IdBoardModel IN (3, 243) THEN -1 "
                             "WHEN bm.IdBoardModel IN (11, 12, 225, 226) THEN "
                             "CASE WHEN COALESCE(m.IsBoardSlaveMIC, 0) <> 0 THEN -1 ELSE 0 END ELSE 0 END, "
                             "'(' || b.IdRack || ',' || b.RackSlot || ',' || k.LineNumber || ')', "
                             "iot.Description, ls.Description, trim(bounded(bm.Model, 'BoardModel', 'Model')) "
                             "|| ' ' || bounded(bm.Description, 'BoardModel', 'Description') "
                             "FROM KernelPhysicalLine k "
                             "INNER JOIN Board b ON b.IdBoard = k.IdBoard "
                             "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                             "LEFT JOIN IOTypes iot ON iot.IOType = k.IOType "
                             "LEFT JOIN LineStyles ls ON ls.IdLineStyle = k.LineStyle "
                             "LEFT JOIN MasterMADINumLineIsMIC m ON m.IdLineNumberMADIMasterSlave = "
                             "k.LineNumber AND m.IdBoardMADIMaster = k.IdBoard "
                             "WHERE b.IdRack = ? ORDER BY k.IdKernelPhysicalLine"),
              {idRack});
  // The values fill TKernelLineRow by position, so the SELECT list and the struct's fields must
  // keep the same order. The query marks a microphone line with -1, hence the test against 0.
  while (q.next())
    rows.push_back({q.value(0).toInt(), IntOf(q.value(1)), IntOf(q.value(2)), IntOf(q.value(3)), IntOf(q.value(4)) != 0,
                    q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
  return rows;
}

TBookPhysicLineEdit::TBookPhysicLineEdit(TdmBook& book, int masterRack, int idPhysicLine)
    : book_(book), idPhysicLine_(idPhysicLine < 0 ? -1 : idPhysicLine) {
  // Loaded before the early return, because a new line also has to choose from these rows.
  kernelLines_ = FrameKernelLines(book_.KernelDb(), masterRack);
  if (IsNew()) return;
  QSqlQuery row =
      OpenSql(book_.Book(),
              QStringLiteral("SELECT IdSignalType, IdKernelLine, Name, Alias, Blocked, IOType, Gain, IsMIC, "
                             "Frequency, BitRate, Codec FROM PhysicLines WHERE IdPhysicLine = ?"),
              {idPhysicLine_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The physical line does not exist any more.")));
  IdSignalType = IntOf(row.value(0));
  idKernelLine_ = IntOf(row.value(1));
  Name = row.value(2).toString();
  Alias = row.value(3).toString();
  Blocked = IntOf(row.value(4)) != 0;
  ioType_ = IntOf(row.value(5));
  Gain = IntOf(row.value(6));
  IsMIC = IntOf(row.value(7));
  // TCodecSetting is filled in the order Codec, Frequency, BitRate, while the query returns
  // Frequency, BitRate, Codec in columns 8 to 10.
  Codec = {IntOf(row.value(10)), IntOf(row.value(8)), IntOf(row.value(9))};
  // One BitRate column serves both the codec of a multiplexer line and the rate of a data line.
  // Both members start from it, and Save picks one by line style.
  BitRate = Codec.BitRate;
  QSqlQuery kernel = OpenSql(book_.KernelDb(),
                             QStringLiteral("SELECT LineStyle, IdBoard FROM KernelPhysicalLine "
                                            "WHERE IdKernelPhysicalLine = ?"),
                             {idKernelLine_});
  // If the kernel line is gone, style and board stay 0 and Validate then allows any line style.
  if (kernel.next()) {
    openingStyle_ = IntOf(kernel.value(0));
    openingBoard_ = IntOf(kernel.value(1));
  }
  for (size_t i = 0; i < kernelLines_.size(); ++i)
    if (kernelLines_[i].IdKernelLine == idKernelLine_) openingRow_ = static_cast<int>(i);
}

// Gives null for an index outside the list, including the -1 the window passes for an empty list.
// The pointer stays valid because the list is filled in the constructor and not changed
// afterwards.
const TKernelLineRow* TBookPhysicLineEdit::Row(int index) const {
  if (index < 0 || index >= static_cast<int>(kernelLines_.size())) return nullptr;
  return &kernelLines_[static_cast<size_t>(index)];
}

void TBookPhysicLineEdit::ChooseKernelLine(int index) {
  const TKernelLineRow* k = Row(index);
  if (!k) return;
  idKernelLine_ = k->IdKernelLine;
  Gain = KernelLineGain(k->IsMic, k->IOType);
}

bool TBookPhysicLineEdit::GainLocked(int kernelRow) const {
  const TKernelLineRow* k = Row(kernelRow);
  // The qualified name is needed because the member function hides the free one of the same name.
  return k && talmaro::GainLocked(k->IsMic, k->IOType);
}

void TBookPhysicLineEdit::GainUp(int kernelRow) {
  const TKernelLineRow* k = Row(kernelRow);
  // The kind of the selected row decides the step. Without a row the stored flag is used, where -1
  // means true.
  Gain = GainStepUp(Gain, k ? k->IsMic : IsMIC == -1);
}

void TBookPhysicLineEdit::GainDown() { Gain = GainStepDown(Gain); }

// Stops at the first refusal, so the order of the tests decides which message the user sees. A
// result can hold a message and still not be refused.
TPhysicLineCheck TBookPhysicLineEdit::Validate(int kernelRow, const TCodecSetting& chosen) const {
  TPhysicLineCheck check;
  auto refuse = [&check](const QString& text) {
    check.Messages << text;
    check.Refused = true;
    return check;
  };
  const TKernelLineRow* k = Row(kernelRow);
  if (!k) return refuse(QStringLiteral("At least one Kernel physical line is required!"));
  if (Name.trimmed().isEmpty()) return refuse(QStringLiteral("Empty physical line name!"));
  // Tests whether a value is present, not what it is: an unblocked line holds false and passes,
  // and the box's third state is refused.
  if (!Blocked) return refuse(QStringLiteral("Blocked values are not marked!"));
  if (IdSignalType == 0) return refuse(QStringLiteral("Empty signal type!"));
  const QSqlDatabase db = book_.Book();
  // Worked out here but reported later, since on a multiplexer line the band width message has to
  // come first.
  const bool keepsStyle =
      openingBoard_ <= 0 || LineStyleChangeAllowed(openingStyle_, openingBoard_, k->LineStyle, k->IdBoard);
  if (k->LineStyle == kMultiplexLineStyle) {
    // The band width only warns; the line's direction is that of the
    // kernel line it is written with.
    if (!CheckMultiplexBandwidth(db, idPhysicLine_, k->IOType, k->IdBoard, chosen.Codec, chosen.Frequency,
                                 chosen.BitRate))
      check.Messages << kFullBandWidth;
    // Adds to the list, so a band width warning already in it is returned along with this refusal.
    if (!keepsStyle) return refuse(QStringLiteral("Kernel line cannot change the line style!"));
    if (!CheckQX418Codec(db, k->IdBoard, chosen.Codec, chosen.Frequency, chosen.BitRate))
      return refuse(QStringLiteral("Only G.772 Codec!"));
    return check;
  }
  if (!keepsStyle) return refuse(QStringLiteral("Kernel line cannot change the line style!"));
  // Unlike on a multiplexer line, too little band width refuses a data line. The rate tested is
  // the edited BitRate, not the one in the chosen codec.
  if (k->LineStyle == kDataLineStyle && !CheckDataLineBandwidth(db, k->IdBoard, BitRate)) return refuse(kFullBandWidth);
  return check;
}

// Checks nothing but the row again; the other rules hold only if Validate has passed with the same
// row and codec.
bool TBookPhysicLineEdit::Save(int kernelRow, const TCodecSetting& chosen, QString& error) {
  const TKernelLineRow* k = Row(kernelRow);
  if (!k) {
    error = Translate(QStringLiteral("At least one Kernel physical line is required!"));
    return false;
  }
  const QSqlDatabase db = book_.Book();
  // An ordinary line writes back the codec values it was opened with, all 0 for a new line. A
  // multiplexer line takes the chosen setting, and a data line replaces just the rate.
  TCodecSetting codec = Codec;
  int bitRate = Codec.BitRate;
  if (k->LineStyle == kMultiplexLineStyle) {
    codec = chosen;
    bitRate = chosen.BitRate;
  } else if (k->LineStyle == kDataLineStyle) {
    bitRate = BitRate;
  }
  // The new id is kept in a local until the transaction succeeds, so a failed insert leaves the
  // object new and Save can be tried again.
  int id = idPhysicLine_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // The order must match the column lists of both statements below. INSERT puts the id in
        // front, UPDATE appends it for the WHERE clause. Signal type 0 is stored as NULL, the
        // reverse of IntOf.
        const QVariantList values{IdSignalType == 0 ? QVariant() : QVariant(IdSignalType),
                                  k->IdKernelLine,
                                  Name,
                                  Alias,
                                  SqlBool(Blocked.value_or(false)),
                                  k->IOType,
                                  Gain,
                                  IsMIC,
                                  codec.Frequency,
                                  bitRate,
                                  codec.Codec};
        if (IsNew()) {
          // An empty table gives id 1. The id of a deleted line is used again if it was the
          // highest.
          id = SqlValue(db, QStringLiteral("SELECT COALESCE(MAX(IdPhysicLine), 0) + 1 FROM PhysicLines")).toInt();
          ExecSql(db,
                  QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, Alias, "
                                 "Blocked, IOType, Gain, IsMIC, Frequency, BitRate, Codec) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{id} + values);
        } else {
          // An UPDATE that matches no row is not an SQL error, so a line deleted in the meantime
          // has to be detected here.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM PhysicLines WHERE IdPhysicLine = ?"), {id}).toInt() ==
              0)
            throw EDatabaseError(Translate(QStringLiteral("The physical line does not exist any more.")));
          ExecSql(db,
                  QStringLiteral("UPDATE PhysicLines SET IdSignalType = ?, IdKernelLine = ?, Name = ?, Alias = ?, "
                                 "Blocked = ?, IOType = ?, Gain = ?, IsMIC = ?, Frequency = ?, BitRate = ?, "
                                 "Codec = ? WHERE IdPhysicLine = ?"),
                  values + QVariantList{id});
        }
        // The data lines of one card share one rate when it is 192.
        if (k->LineStyle == kDataLineStyle && bitRate == 192)
          ExecSql(db,
                  QStringLiteral("UPDATE PhysicLines SET BitRate = 192 WHERE IdKernelLine IN (SELECT "
                                 "IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? AND LineStyle = ?)"),
                  {k->IdBoard, kDataLineStyle});
      },
      error);
  if (ok) idPhysicLine_ = id;
  return ok;
}

}  // namespace talmaro
