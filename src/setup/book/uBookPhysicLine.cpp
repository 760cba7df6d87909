/*
 * Decides what a physical line may use on a kernel board, from plain values and the book's tables,
 * without any dialog state. TBookPhysicLineEdit calls the checks from Validate and takes the
 * default gain from KernelLineGain. Both band width checks build on CodecSum and compare a rounded
 * total with the limit of the board's link. The checks that read tables log a failed query and
 * return false, so an unread table counts as a failed check.
 */
#include "setup/book/uBookPhysicLine.h"

#include <QSqlQuery>
#include <algorithm>

#include "common/CodecTable.h"
#include "database/SqlHelpers.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

// The codecs of the unblocked multiplexer lines of a board in one
// direction, leaving out one physical line.
int CodecSum(const QSqlDatabase& book, int idBoard, int ioType, int leaveOut) {
  QSqlQuery q = OpenSql(book,
                        QStringLiteral("SELECT P.IdPhysicLine, P.Blocked, P.Codec, P.Frequency, P.BitRate "
                                       "FROM PhysicLines P INNER JOIN KernelPhysicalLine K ON "
                                       "K.IdKernelPhysicalLine = P.IdKernelLine WHERE K.IdBoard = ? AND "
                                       "K.LineStyle = ? AND P.IOType = ? ORDER BY P.IdPhysicLine"),
                        {idBoard, kMultiplexLineStyle, ioType});
  int sum = 0;
  while (q.next()) {
    // The edited line is left out because CheckMultiplexBandwidth adds its newly chosen codec in
    // place of the stored one.
    if (q.value(0).toInt() == leaveOut || q.value(1).toInt() != 0 || q.value(2).toInt() <= 0) continue;
    sum += CodecBandwidth(q.value(3).toInt(), q.value(4).toInt());
  }
  return sum;
}

// The Link of a board's QX415 row; -1 when it has none.
int LinkOf(const QSqlDatabase& book, int idBoard) {
  const QVariant link = SqlValue(book, QStringLiteral("SELECT Link FROM QX415 WHERE IdBoard = ?"), {idBoard});
  return link.isValid() && !link.isNull() ? link.toInt() : -1;
}

}  // namespace

int KernelLineGain(bool isMic, int ioType) {
  if (!isMic) return 24;
  return ioType == 2 ? 52 : 40;
}

bool GainLocked(bool isMic, int ioType) { return isMic && ioType == 2; }

bool CheckMultiplexBandwidth(const QSqlDatabase& book, int idPhysicLine, int ioType, int idBoard, int codec,
                             int frequency, int bitRate) {
  try {
    int sum = CodecSum(book, idBoard, ioType, idPhysicLine);
    // A codec of 0 takes no band width, so the line then adds nothing to the sum.
    if (codec > 0) sum += CodecBandwidth(frequency, bitRate);
    QSqlQuery data = OpenSql(book,
                             QStringLiteral("SELECT P.BitRate FROM PhysicLines P INNER JOIN KernelPhysicalLine K ON "
                                            "K.IdKernelPhysicalLine = P.IdKernelLine WHERE K.IdBoard = ? AND "
                                            "K.LineStyle = ? AND P.IOType = 1 ORDER BY P.IdPhysicLine"),
                             {idBoard, kDataLineStyle});
    // Just the data line with the lowest IdPhysicLine counts; a board without one adds nothing.
    if (data.next()) sum += data.value(0).toInt();
    return RoundUpTo64(sum) <= MultiplexLinkLimit(LinkOf(book, idBoard));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "multiplex band width not read:" << e.Message();
    return false;
  }
}

bool CheckDataLineBandwidth(const QSqlDatabase& book, int idBoard, int bitRate) {
  try {
    int maxBitRate = 0;
    int link = -1;
    int multiplexBoard = -1;
    // The model decides how the QX415 row is found: model 15 has it under its own IdBoard, any
    // other board is looked up through QX416Link.
    const int model =
        SqlValue(book, QStringLiteral("SELECT BoardModel FROM Board WHERE IdBoard = ?"), {idBoard}).toInt();
    QSqlQuery own =
        OpenSql(book,
                model == 15 ? QStringLiteral("SELECT IdBoard, MaxBitRate, Link FROM QX415 WHERE IdBoard = ?")
                            : QStringLiteral("SELECT IdBoard, MaxBitRate, Link FROM QX415 WHERE QX416Link = ?"),
                {idBoard});
    if (own.next()) {
      multiplexBoard = own.value(0).toInt();
      maxBitRate = own.value(1).toInt();
      link = own.value(2).toInt();
    } else {
      // Without a QX415 row multiplexBoard stays -1, so the card's own maximum is the sole limit.
      // If QX416 has no row either, the maximum is 0 and every positive rate is refused.
      maxBitRate = SqlValue(book, QStringLiteral("SELECT MaxBitRate FROM QX416 WHERE IdBoard = ?"), {idBoard}).toInt();
    }
    if (bitRate > maxBitRate) return false;
    if (multiplexBoard < 0) return true;
    // The directions are not added together. With codec sums of 256 and 320 and a data rate of 64,
    // the total before rounding is 320 + 64 = 384.
    const int codecs = std::max(CodecSum(book, multiplexBoard, 1, -1), CodecSum(book, multiplexBoard, 2, -1));
    return RoundUpTo64(codecs + bitRate) <= MultiplexLinkLimit(link);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "data line band width not read:" << e.Message();
    return false;
  }
}

bool CheckQX418Codec(const QSqlDatabase& book, int idBoard, int codec, int frequency, int bitRate) {
  try {
    if (SqlValue(book, QStringLiteral("SELECT count(*) FROM QX418 WHERE IdBoard = ?"), {idBoard}).toInt() == 0)
      return true;
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "QX418 cards not read:" << e.Message();
    return false;
  }
  const bool disabled = codec == 0 && frequency == 0 && bitRate == 0;
  const bool g722 = codec == 2 && frequency == 0 && bitRate == 1;
  return disabled || g722;
}

bool LineStyleChangeAllowed(int openingStyle, int openingBoard, int newStyle, int newBoard) {
  // Also covers a stored line whose kernel line was not found, as its opening board stays 0.
  if (openingBoard <= 0) return true;
  const auto special = [](int style) { return style == kMultiplexLineStyle || style == kDataLineStyle; };
  if (special(openingStyle) && (newStyle != openingStyle || newBoard != openingBoard)) return false;
  // A line opened on style 1 cannot move to style 5 or 6, but may move to another ordinary style
  // or board.
  if (special(newStyle) && newStyle != openingStyle) return false;
  return true;
}

}  // namespace talmaro
