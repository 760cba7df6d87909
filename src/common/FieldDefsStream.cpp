/*
 * Turns a list of named tables into one byte stream and back. Write puts out the mark, the version
 * and then table after table through the Put helpers, and Read takes the same fields in the same
 * order through TReader, so a change on one side needs its match on the other. TReader stays
 * failed after its first bad read and gives zeros and empty values from then on, which lets Read
 * loop on Ok() and report one reason at the end.
 */
#include "common/FieldDefsStream.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace talmaro {

namespace {

// Has no terminating zero, so it is copied and compared with sizeof kMark and not as a C string.
constexpr char kMark[4] = {'T', 'L', 'F', 'D'};

// The numbers are part of the stored format: renumbering one would make existing streams read as
// other types.
enum TValueTag : quint8 { vtNull = 0, vtInteger = 1, vtReal = 2, vtBoolean = 3, vtText = 4, vtBytes = 5 };

template <class T>
void PutNumber(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToBigEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

void PutBytes(QByteArray& out, const QByteArray& bytes) {
  PutNumber<quint32>(out, static_cast<quint32>(bytes.size()));
  out.append(bytes);
}

void PutText(QByteArray& out, const QString& text) { PutBytes(out, text.toUtf8()); }

void PutValue(QByteArray& out, const QVariant& value) {
  if (value.isNull()) {
    PutNumber<quint8>(out, vtNull);
    return;
  }
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      PutNumber<quint8>(out, vtInteger);
      // The listed integer types all widen to qint64, so a value written from an int is read back
      // as a qlonglong.
      PutNumber<qint64>(out, value.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float: {
      PutNumber<quint8>(out, vtReal);
      const double d = value.toDouble();
      quint64 bits = 0;
      // Copies the bit pattern into an integer so that PutNumber can order its bytes; 1.0 goes out
      // as 3F F0 and six zero bytes.
      std::memcpy(&bits, &d, sizeof bits);
      PutNumber<quint64>(out, bits);
      return;
    }
    case QMetaType::Bool:
      PutNumber<quint8>(out, vtBoolean);
      PutNumber<quint8>(out, value.toBool() ? 1 : 0);
      return;
    case QMetaType::QByteArray:
      PutNumber<quint8>(out, vtBytes);
      PutBytes(out, value.toByteArray());
      return;
    default:
      PutNumber<quint8>(out, vtText);
      PutText(out, value.toString());
      return;
  }
}

// Reads from a byte range; every read checks the bytes left and a failed
// one leaves the reader failed.
class TReader {
 public:
  // Reads Bytes from Offset on; Bytes must outlive the reader.
  TReader(const QByteArray& bytes, qsizetype offset)
      : data_(bytes.constData() + offset), left_(bytes.size() - offset) {}

  bool Ok() const { return ok_; }
  qsizetype Left() const { return left_; }
  const QString& Error() const { return error_; }
  void Fail(const QString& why) {
    // Keeps the first reason; failures that follow from it do not replace it.
    if (ok_) error_ = why;
    ok_ = false;
  }

  template <class T>
  T Number() {
    if (!Take(sizeof(T))) return T{};
    // Take has already moved data_ past the number, hence the step back.
    const T value = qFromBigEndian<T>(data_ - sizeof(T));
    return value;
  }
  QByteArray Bytes() {
    const quint32 n = Number<quint32>();
    if (!ok_) return {};
    if (static_cast<quint64>(n) > static_cast<quint64>(left_)) {
      Fail(QStringLiteral("a length runs past the end"));
      return {};
    }
    Take(n);
    return QByteArray(data_ - n, n);
  }
  // Texts are written as UTF-8; bytes that are not (a damaged blob) would
  // come back as replacement characters and be saved over the original.
  QString Text() {
    const QByteArray bytes = Bytes();
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Assigning to a QString runs the decoder; with auto the conversion would wait and hasError()
    // would be asked too early.
    QString text = utf8(bytes);
    if (utf8.hasError()) {
      Fail(QStringLiteral("a text is not UTF-8"));
      return {};
    }
    return text;
  }
  // A count of items each at least MinSize bytes long.
  quint32 Count(qsizetype minSize) {
    const quint32 n = Number<quint32>();
    // Multiplied in 64 bits so that a large count cannot wrap to a small one. A claim of 100
    // tables at 12 bytes fails when fewer than 1200 bytes remain, before the loop over them
    // starts.
    if (ok_ && static_cast<quint64>(n) * static_cast<quint64>(minSize) > static_cast<quint64>(left_))
      Fail(QStringLiteral("a count exceeds the data"));
    return ok_ ? n : 0;
  }
  QVariant Value() {
    switch (Number<quint8>()) {
      case vtNull:
        return QVariant();
      case vtInteger:
        return QVariant(static_cast<qlonglong>(Number<qint64>()));
      case vtReal: {
        const quint64 bits = Number<quint64>();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return QVariant(d);
      }
      case vtBoolean: {
        const quint8 b = Number<quint8>();
        if (b > 1) Fail(QStringLiteral("a Boolean is neither 0 nor 1"));
        return QVariant(b == 1);
      }
      case vtText:
        return QVariant(Text());
      case vtBytes:
        return QVariant(Bytes());
      default:
        Fail(QStringLiteral("a value of unknown type"));
        return QVariant();
    }
  }

 private:
  bool Take(qsizetype n) {
    if (!ok_) return false;
    if (n > left_) {
      Fail(QStringLiteral("the data ends early"));
      return false;
    }
    data_ += n;
    left_ -= n;
    return true;
  }

  const char* data_;
  qsizetype left_;
  bool ok_ = true;
  QString error_;
};

}  // namespace

QByteArray TFieldDefsStream::Write(const QList<TFieldTable>& tables) {
  QByteArray out(kMark, sizeof kMark);
  PutNumber<quint16>(out, kVersion);
  PutNumber<quint32>(out, static_cast<quint32>(tables.size()));
  for (const TFieldTable& table : tables) {
    PutText(out, table.Name);
    PutNumber<quint32>(out, static_cast<quint32>(table.Columns.size()));
    for (const QString& column : table.Columns) PutText(out, column);
    PutNumber<quint32>(out, static_cast<quint32>(table.Rows.size()));
    // A row carries no count of its own, so exactly one value per column goes out: a short row is
    // filled up with nulls and surplus values are dropped.
    for (const QVariantList& row : table.Rows)
      for (qsizetype c = 0; c < table.Columns.size(); ++c) PutValue(out, c < row.size() ? row[c] : QVariant());
  }
  return out;
}

bool TFieldDefsStream::Read(const QByteArray& stream, QList<TFieldTable>& tables, QString* error) {
  tables.clear();
  const auto refuse = [&](const QString& why) {
    if (error) *error = why;
    tables.clear();
    return false;
  };
  if (stream.isEmpty()) return refuse(QStringLiteral("no data"));
  if (stream.size() < static_cast<qsizetype>(sizeof kMark) || std::memcmp(stream.constData(), kMark, sizeof kMark) != 0)
    return refuse(QStringLiteral("not a window table stream"));
  TReader in(stream, sizeof kMark);
  const quint16 version = in.Number<quint16>();
  // A cut-off version reads 0; testing Ok() first lets it be reported as an early end of data, not
  // as version 0.
  if (in.Ok() && (version == 0 || version > kVersion))
    return refuse(QStringLiteral("stream version %1 is not known (at most %2)").arg(version).arg(kVersion));
  // A table takes at least 12 bytes (its name's and its two counts), a
  // column 4, a value 1.
  const quint32 tableCount = in.Count(12);
  for (quint32 t = 0; t < tableCount && in.Ok(); ++t) {
    TFieldTable table;
    table.Name = in.Text();
    const quint32 columns = in.Count(4);
    for (quint32 c = 0; c < columns && in.Ok(); ++c) table.Columns << in.Text();
    // A value has at least its tag byte, so 10 rows of 3 columns need 30 bytes. The minimum of 1
    // keeps the bound working for a table without columns, whose rows would take none.
    const quint32 rows = in.Count(std::max<qsizetype>(1, columns));
    if (columns == 0 && rows > 0) in.Fail(QStringLiteral("rows without columns"));
    for (quint32 r = 0; r < rows && in.Ok(); ++r) {
      QVariantList row;
      row.reserve(columns);
      for (quint32 c = 0; c < columns && in.Ok(); ++c) row << in.Value();
      table.Rows << row;
    }
    tables << table;
  }
  if (in.Ok() && in.Left() != 0) in.Fail(QStringLiteral("data follows the last table"));
  if (!in.Ok()) return refuse(in.Error());
  return true;
}

const TFieldTable* TFieldDefsStream::Find(const QList<TFieldTable>& tables, const QString& name) {
  // The pointer leads into the caller's list and holds until that list changes or goes; with a
  // repeated name the first table wins.
  for (const TFieldTable& t : tables)
    if (t.Name == name) return &t;
  return nullptr;
}

}  // namespace talmaro
