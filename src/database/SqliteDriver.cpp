#include "database/SqliteDriver.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringView>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <vector>

#include "database/DatabaseLog.h"

Q_DECLARE_OPAQUE_POINTER(sqlite3*)
Q_DECLARE_METATYPE(sqlite3*)
Q_DECLARE_OPAQUE_POINTER(sqlite3_stmt*)
Q_DECLARE_METATYPE(sqlite3_stmt*)

namespace talmaro {

namespace {

// The texts of the errors, as the programs have always shown them after
// the database's own message.
const QString kCannotPrepare = QStringLiteral("Unable to execute statement");
const QString kSeveralStatements = QStringLiteral("Unable to execute multiple statements at a time");
const QString kCannotReset = QStringLiteral("Unable to reset statement");
const QString kCannotBind = QStringLiteral("Unable to bind parameters");
const QString kCountMismatch = QStringLiteral("Parameter count mismatch");
const QString kCannotFetch = QStringLiteral("Unable to fetch row");
const QString kNoQuery = QStringLiteral("No query");
const QString kCannotOpen = QStringLiteral("Error opening database");
const QString kCannotClose = QStringLiteral("Error closing database");
const QString kCannotBegin = QStringLiteral("Unable to begin transaction");
const QString kCannotCommit = QStringLiteral("Unable to commit transaction");
const QString kCannotRollback = QStringLiteral("Unable to rollback transaction");

// Rows a scrollable result makes room for at first.
constexpr int kInitialRows = 128;
// A text longer than this from a column that declares no length (an
// expression over names, a memo) is logged, once per statement: every name
// the programs show has a field of its own with a length.
constexpr qsizetype kLongText = 1 << 16;

QString Utf16Text(const void* text) { return text ? QString(reinterpret_cast<const QChar*>(text)) : QString(); }

QSqlError MakeError(sqlite3* db, const QString& text, QSqlError::ErrorType type, int code) {
  return QSqlError(text, db ? Utf16Text(sqlite3_errmsg16(db)) : QString(), type, QString::number(code));
}

// The type a column's declared type gives its field in a record.
QMetaType FieldType(const QString& declared) {
  const QString type = declared.toLower();
  if (type == QLatin1String("integer") || type == QLatin1String("int")) return QMetaType::fromType<int>();
  if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("real") ||
      type.startsWith(QLatin1String("numeric")))
    return QMetaType::fromType<double>();
  if (type == QLatin1String("blob")) return QMetaType::fromType<QByteArray>();
  if (type == QLatin1String("boolean") || type == QLatin1String("bool")) return QMetaType::fromType<bool>();
  return QMetaType::fromType<QString>();
}

// The type of a column without a declared type, by the storage class of
// its first value.
QMetaType StorageType(int storage) {
  switch (storage) {
    case SQLITE_INTEGER:
      return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
      return QMetaType::fromType<double>();
    case SQLITE_BLOB:
      return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
      return QMetaType::fromType<QString>();
    default:
      return QMetaType();
  }
}

QString EscapeIdentifier(const QString& identifier, QSqlDriver::IdentifierType type) {
  QString escaped = identifier;
  // Brackets are taken as an escape written by the caller.
  if (identifier.contains(QLatin1Char('[')) && identifier.contains(QLatin1Char(']'))) return escaped;
  if (!identifier.isEmpty() && !identifier.startsWith(QLatin1Char('"')) && !identifier.endsWith(QLatin1Char('"'))) {
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (type == QSqlDriver::TableName) escaped.replace(QLatin1Char('.'), QLatin1String("\".\""));
    escaped.prepend(QLatin1Char('"')).append(QLatin1Char('"'));
  }
  return escaped;
}

// A value bound as NULL.
bool IsNullValue(const QVariant& value) {
  if (value.isNull()) return true;
  switch (value.typeId()) {
    case QMetaType::QString:
      return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
      return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
      return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
      return !static_cast<const QDate*>(value.constData())->isValid();
    case QMetaType::QTime:
      return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QUuid:
      return static_cast<const QUuid*>(value.constData())->isNull();
    default:
      return false;
  }
}

int BindText(sqlite3_stmt* statement, int index, const QString& text) {
  return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * qsizetype(sizeof(QChar))),
                             SQLITE_TRANSIENT);
}

int BindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
  if (IsNullValue(value)) return sqlite3_bind_null(statement, index);
  switch (value.typeId()) {
    case QMetaType::QByteArray: {
      const auto* bytes = static_cast<const QByteArray*>(value.constData());
      return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
      return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
      return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
      return BindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
      return BindText(statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
      return BindText(statement, index, *static_cast<const QString*>(value.constData()));
    default:
      return BindText(statement, index, value.toString());
  }
}

// The first Length characters of a text of Bytes bytes of UTF-8: only as
// many bytes are converted as such a prefix may take (at most three a
// UTF-16 unit), and a surrogate pair is never split.
QString TextPrefix(const char* text, qsizetype bytes, int length) {
  QString value = QString::fromUtf8(text, std::min<qsizetype>(bytes, qsizetype(length) * 3 + 3));
  if (value.size() > length) {
    qsizetype keep = length;
    if (value.at(keep - 1).isHighSurrogate()) --keep;
    value.truncate(keep);
  }
  return value;
}

// A text of a column declared with Length characters: when it may hold
// more, only its first Length characters are converted.
QString TextValue(sqlite3_stmt* statement, int column, int length) {
  if (length > 0) {
    const int bytes = sqlite3_column_bytes(statement, column);
    if (bytes > length)
      return TextPrefix(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)), bytes, length);
  }
  const void* text = sqlite3_column_text16(statement, column);
  return QString(reinterpret_cast<const QChar*>(text),
                 sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

QVariant ColumnValue(sqlite3_stmt* statement, int column, int length, QSql::NumericalPrecisionPolicy precision) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_BLOB: {
      qsizetype bytes = sqlite3_column_bytes(statement, column);
      if (length > 0) bytes = std::min<qsizetype>(bytes, length);
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)), bytes);
    }
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
      switch (precision) {
        case QSql::LowPrecisionInt32:
          return QVariant(sqlite3_column_int(statement, column));
        case QSql::LowPrecisionInt64:
          return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        default:
          return QVariant(sqlite3_column_double(statement, column));
      }
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<QString>());
    default:
      return TextValue(statement, column, length);
  }
}

// The SQL function bounded(Value, Table, Column): Value no longer than the
// declared length of Table.Column, for a statement that builds a text of
// names in SQL, whose result then declares no length of its own. A table
// (not a view) or column the connection does not know is an error.
void BoundedFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* named = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
  const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(arguments[2]));
  // "Schema.Table" names the table of one schema; a table alone is looked
  // for in every schema of the connection, the main one first.
  const QByteArray table = named ? QByteArray(named) : QByteArray();
  const qsizetype dot = table.indexOf('.');
  const QByteArray schema = dot < 0 ? QByteArray() : table.left(dot);
  const QByteArray name = dot < 0 ? table : table.mid(dot + 1);
  const char* declared = nullptr;
  if (!named || !column ||
      sqlite3_table_column_metadata(sqlite3_context_db_handle(context), schema.isEmpty() ? nullptr : schema.constData(),
                                    name.constData(), column, &declared, nullptr, nullptr, nullptr,
                                    nullptr) != SQLITE_OK) {
    const QByteArray error =
        QByteArray("bounded(): no column ") + (named ? named : "?") + '.' + (column ? column : "?");
    sqlite3_result_error(context, error.constData(), int(error.size()));
    return;
  }
  sqlite3_value* value = arguments[0];
  const int length = DeclaredTextLength(declared);
  const int type = sqlite3_value_type(value);
  if (length > 0 && type == SQLITE_TEXT && sqlite3_value_bytes(value) > length) {
    const QByteArray prefix =
        TextPrefix(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value), length)
            .toUtf8();
    sqlite3_result_text(context, prefix.constData(), int(prefix.size()), SQLITE_TRANSIENT);
  } else if (length > 0 && type == SQLITE_BLOB && sqlite3_value_bytes(value) > length) {
    sqlite3_result_blob(context, sqlite3_value_blob(value), length, SQLITE_TRANSIENT);
  } else {
    sqlite3_result_value(context, value);
  }
}

class TSqliteDriver;

// A statement on a connection of the driver. A result that can scroll
// keeps the rows it has read; a forward-only one only the current row.
class TSqliteResult final : public QSqlResult {
 public:
  explicit TSqliteResult(const TSqliteDriver* driver);
  ~TSqliteResult() override;
  TSqliteResult(const TSqliteResult&) = delete;
  TSqliteResult& operator=(const TSqliteResult&) = delete;

  QVariant handle() const override { return QVariant::fromValue(statement_); }
  // The connection closes: the statement goes.
  void Finalize() {
    if (!statement_) return;
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }

 protected:
  bool reset(const QString& query) override { return prepare(query) && exec(); }
  bool prepare(const QString& query) override;
  bool exec() override;
  QVariant data(int i) override;
  bool isNull(int i) override;
  bool fetch(int i) override;
  bool fetchNext() override;
  bool fetchPrevious() override { return fetch(at() - 1); }
  bool fetchFirst() override;
  bool fetchLast() override;
  int size() override { return -1; }
  int numRowsAffected() override;
  QSqlRecord record() const override;
  QVariant lastInsertId() const override;
  void detachFromResultSet() override {
    if (statement_) sqlite3_reset(statement_);
  }

 private:
  sqlite3* Connection() const;
  void Cleanup();
  void ClearValues();
  void InitColumns(bool empty);
  // Steps the statement and puts the row's values into Values from Index
  // on (none when Index is negative, unless Initial); the row read ahead
  // by exec is handed out first.
  bool Step(std::vector<QVariant>& values, int index, bool initial);
  bool CacheNext();
  int NextIndex();
  bool CanSeek(int row) const {
    return !forwardOnly_ && row >= 0 && cacheEnd_ >= (row + 1) * columnCount_ && columnCount_ > 0;
  }
  int CachedRows() const { return columnCount_ > 0 ? cacheEnd_ / columnCount_ : 0; }
  // The index of column I of the current row in the cache, -1 when none.
  int CacheIndex(int i) const;

  sqlite3_stmt* statement_ = nullptr;
  QSqlRecord columns_;
  std::vector<int> lengths_;  // by column: the declared text length, 0 for none
  std::vector<QVariant> cache_;
  int columnCount_ = 0;
  int cacheEnd_ = 0;
  bool forwardOnly_ = false;
  bool atEnd_ = false;
  std::vector<QVariant> firstRow_;
  bool skipRow_ = false;
  bool skippedStatus_ = false;
  bool toldLongText_ = false;
};

class TSqliteDriver final : public QSqlDriver {
 public:
  explicit TSqliteDriver(QObject* parent = nullptr) : QSqlDriver(parent) {}
  ~TSqliteDriver() override { close(); }
  TSqliteDriver(const TSqliteDriver&) = delete;
  TSqliteDriver& operator=(const TSqliteDriver&) = delete;

  bool hasFeature(DriverFeature feature) const override;
  bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
            const QString& options) override;
  void close() override;
  QSqlResult* createResult() const override { return new TSqliteResult(this); }
  bool beginTransaction() override { return Transaction(QStringLiteral("BEGIN"), kCannotBegin); }
  bool commitTransaction() override { return Transaction(QStringLiteral("COMMIT"), kCannotCommit); }
  bool rollbackTransaction() override { return Transaction(QStringLiteral("ROLLBACK"), kCannotRollback); }
  QStringList tables(QSql::TableType type) const override;
  QSqlRecord record(const QString& table) const override;
  QSqlIndex primaryIndex(const QString& table) const override;
  QVariant handle() const override { return QVariant::fromValue(db_); }
  QString escapeIdentifier(const QString& identifier, IdentifierType type) const override {
    return EscapeIdentifier(identifier, type);
  }

  sqlite3* Connection() const { return db_; }
  // Which opening of the connection this is: a number of its own for every
  // open that succeeds (of any connection), 0 while closed.
  quint64 Generation() const { return generation_; }
  // Gives the connection its page cache before its first statement.
  void SizeCache() const;
  void Add(TSqliteResult* result) const { results_.append(result); }
  void Forget(TSqliteResult* result) const { results_.removeOne(result); }

 private:
  bool Transaction(const QString& sql, const QString& failure);
  QSqlIndex TableInfo(const QString& table, bool primaryOnly) const;

  sqlite3* db_ = nullptr;
  quint64 generation_ = 0;
  mutable bool cacheSized_ = false;
  mutable QList<TSqliteResult*> results_;
};

// --- the result ---------------------------------------------------------------

TSqliteResult::TSqliteResult(const TSqliteDriver* driver) : QSqlResult(driver) { driver->Add(this); }

TSqliteResult::~TSqliteResult() {
  if (const auto* owner = static_cast<const TSqliteDriver*>(driver())) owner->Forget(this);
  Cleanup();
}

sqlite3* TSqliteResult::Connection() const {
  const auto* owner = static_cast<const TSqliteDriver*>(driver());
  return owner ? owner->Connection() : nullptr;
}

void TSqliteResult::ClearValues() {
  setAt(QSql::BeforeFirstRow);
  cacheEnd_ = 0;
  atEnd_ = false;
}

void TSqliteResult::Cleanup() {
  Finalize();
  columns_.clear();
  lengths_.clear();
  skippedStatus_ = false;
  skipRow_ = false;
  toldLongText_ = false;
  firstRow_.clear();
  setAt(QSql::BeforeFirstRow);
  setActive(false);
  cache_.clear();
  atEnd_ = false;
  columnCount_ = 0;
  cacheEnd_ = 0;
}

bool TSqliteResult::prepare(const QString& query) {
  if (!driver() || !driver()->isOpen() || driver()->isOpenError()) return false;
  Cleanup();
  setSelect(false);
  if (const auto* owner = static_cast<const TSqliteDriver*>(driver())) owner->SizeCache();
  const void* tail = nullptr;
  const int size = int((query.size() + 1) * qsizetype(sizeof(QChar)));
  const int res = sqlite3_prepare16_v2(Connection(), query.constData(), size, &statement_, &tail);
  if (res != SQLITE_OK) {
    setLastError(MakeError(Connection(), kCannotPrepare, QSqlError::StatementError, res));
    Finalize();
    return false;
  }
  if (!Utf16Text(tail).trimmed().isEmpty()) {
    setLastError(MakeError(Connection(), kSeveralStatements, QSqlError::StatementError, SQLITE_MISUSE));
    Finalize();
    return false;
  }
  const int columns = statement_ ? sqlite3_column_count(statement_) : 0;
  lengths_.resize(size_t(std::max(columns, 0)));
  for (int i = 0; i < columns; ++i) lengths_[size_t(i)] = DeclaredTextLength(sqlite3_column_decltype(statement_, i));
  return true;
}

bool TSqliteResult::exec() {
  const QList<QVariant> values = boundValues();
  skippedStatus_ = false;
  skipRow_ = false;
  columns_.clear();
  ClearValues();
  setLastError(QSqlError());

  int res = sqlite3_reset(statement_);
  if (res != SQLITE_OK) {
    setLastError(MakeError(Connection(), kCannotReset, QSqlError::StatementError, res));
    Finalize();
    return false;
  }
  const int parameters = statement_ ? sqlite3_bind_parameter_count(statement_) : 0;
  if (parameters != values.size()) {
    setLastError(QSqlError(kCountMismatch, QString(), QSqlError::StatementError));
    return false;
  }
  for (int i = 0; i < parameters; ++i) {
    res = BindValue(statement_, i + 1, values.at(i));
    if (res != SQLITE_OK) {
      setLastError(MakeError(Connection(), kCannotBind, QSqlError::StatementError, res));
      Finalize();
      return false;
    }
  }
  skippedStatus_ = Step(firstRow_, 0, true);
  if (lastError().isValid()) {
    setSelect(false);
    setActive(false);
    return false;
  }
  setSelect(!columns_.isEmpty());
  setActive(true);
  return true;
}

void TSqliteResult::InitColumns(bool empty) {
  const int count = sqlite3_column_count(statement_);
  if (count <= 0) return;
  // The cache takes the columns' count.
  cache_.clear();
  atEnd_ = false;
  cacheEnd_ = 0;
  forwardOnly_ = isForwardOnly();
  columnCount_ = count;
  if (forwardOnly_) {
    cache_.resize(size_t(count));
    cacheEnd_ = count;
  } else {
    cache_.resize(size_t(kInitialRows) * size_t(count));
  }
  for (int i = 0; i < count; ++i) {
    const QString name = Utf16Text(sqlite3_column_name16(statement_, i)).remove(QLatin1Char('"'));
    const QString table = Utf16Text(sqlite3_column_table_name16(statement_, i)).remove(QLatin1Char('"'));
    const QString declared = Utf16Text(sqlite3_column_decltype16(statement_, i));
    // The storage class is undefined without a row.
    const int storage = empty ? -1 : sqlite3_column_type(statement_, i);
    QSqlField field(name, declared.isEmpty() ? StorageType(storage) : FieldType(declared), table);
    field.setSqlType(storage);
    columns_.append(field);
  }
}

bool TSqliteResult::Step(std::vector<QVariant>& values, int index, bool initial) {
  if (skipRow_) {
    // The row exec read ahead.
    skipRow_ = false;
    const size_t at = size_t(std::max(index, 0));
    for (size_t i = 0; i < firstRow_.size() && at + i < values.size(); ++i) values[at + i] = firstRow_[i];
    return skippedStatus_;
  }
  skipRow_ = initial;
  if (initial) firstRow_.assign(size_t(statement_ ? std::max(sqlite3_column_count(statement_), 0) : 0), QVariant());
  if (!statement_) {
    setLastError(QSqlError(kCannotFetch, kNoQuery, QSqlError::ConnectionError));
    setAt(QSql::AfterLastRow);
    return false;
  }
  int res = sqlite3_step(statement_);
  switch (res) {
    case SQLITE_ROW: {
      if (columns_.isEmpty()) InitColumns(false);
      if (index < 0 && !initial) return true;
      const int count = columns_.count();
      const size_t at = size_t(std::max(index, 0));
      for (int i = 0; i < count && at + size_t(i) < values.size(); ++i) {
        QVariant& value = values[at + size_t(i)];
        value = ColumnValue(statement_, i, lengths_[size_t(i)], numericalPrecisionPolicy());
        if (lengths_[size_t(i)] == 0 && !toldLongText_ && value.typeId() == QMetaType::QString &&
            static_cast<const QString*>(value.constData())->size() > kLongText) {
          toldLongText_ = true;
          qCWarning(lcDb).noquote() << "Column" << i << "of" << lastQuery().simplified() << "gave a text of"
                                    << static_cast<const QString*>(value.constData())->size()
                                    << "characters: it declares no length that bounds it";
        }
      }
      return true;
    }
    case SQLITE_DONE:
      if (columns_.isEmpty()) InitColumns(true);
      setAt(QSql::AfterLastRow);
      sqlite3_reset(statement_);
      return false;
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
      // The reset gives the specific error.
      res = sqlite3_reset(statement_);
      setLastError(MakeError(Connection(), kCannotFetch, QSqlError::ConnectionError, res));
      setAt(QSql::AfterLastRow);
      return false;
    default:
      setLastError(MakeError(Connection(), kCannotFetch, QSqlError::ConnectionError, res));
      sqlite3_reset(statement_);
      setAt(QSql::AfterLastRow);
      return false;
  }
}

int TSqliteResult::NextIndex() {
  if (forwardOnly_) return 0;
  const int index = cacheEnd_;
  const size_t needed = size_t(index) + size_t(columnCount_);
  if (needed > cache_.size()) cache_.resize(std::max(needed, std::min(cache_.size() * 2, cache_.size() + 10000)));
  cacheEnd_ += columnCount_;
  return index;
}

bool TSqliteResult::CacheNext() {
  if (atEnd_) return false;
  if (isForwardOnly()) cache_.resize(size_t(columnCount_));
  if (!Step(cache_, NextIndex(), false)) {
    if (!forwardOnly_) cacheEnd_ -= columnCount_;
    atEnd_ = true;
    return false;
  }
  setAt(at() + 1);
  return true;
}

int TSqliteResult::CacheIndex(int i) const {
  const int index = forwardOnly_ ? i : at() * columnCount_ + i;
  if (i >= columnCount_ || i < 0 || at() < 0 || index >= cacheEnd_) return -1;
  return index;
}

QVariant TSqliteResult::data(int i) {
  const int index = CacheIndex(i);
  return index < 0 ? QVariant() : cache_[size_t(index)];
}

bool TSqliteResult::isNull(int i) {
  const int index = CacheIndex(i);
  return index < 0 || cache_[size_t(index)].isNull();
}

bool TSqliteResult::fetch(int i) {
  if (!isActive() || i < 0) return false;
  if (at() == i) return true;
  if (forwardOnly_) {
    // Rows before the wanted one are stepped over without their values.
    if (at() > i || at() == QSql::AfterLastRow) return false;
    while (at() < i - 1) {
      if (!Step(cache_, -1, false)) return false;
      setAt(at() + 1);
    }
    if (!Step(cache_, 0, false)) return false;
    setAt(at() + 1);
    return true;
  }
  if (CanSeek(i)) {
    setAt(i);
    return true;
  }
  if (cacheEnd_ > 0) setAt(CachedRows());
  while (at() < i + 1) {
    if (!CacheNext()) {
      if (CanSeek(i)) break;
      return false;
    }
  }
  setAt(i);
  return true;
}

bool TSqliteResult::fetchNext() {
  if (CanSeek(at() + 1)) {
    setAt(at() + 1);
    return true;
  }
  return CacheNext();
}

bool TSqliteResult::fetchFirst() {
  if (forwardOnly_ && at() != QSql::BeforeFirstRow) return false;
  if (CanSeek(0)) {
    setAt(0);
    return true;
  }
  return CacheNext();
}

bool TSqliteResult::fetchLast() {
  if (atEnd_) return forwardOnly_ ? false : fetch(CachedRows() - 1);
  int i = at();
  while (fetchNext()) ++i;
  if (forwardOnly_ && at() == QSql::AfterLastRow) {
    setAt(i);
    return true;
  }
  return fetch(i);
}

int TSqliteResult::numRowsAffected() {
  sqlite3* db = Connection();
  return db ? sqlite3_changes(db) : -1;
}

QSqlRecord TSqliteResult::record() const {
  if (!isActive() || !isSelect()) return QSqlRecord();
  return columns_;
}

QVariant TSqliteResult::lastInsertId() const {
  sqlite3* db = Connection();
  if (isActive() && db) {
    const qint64 id = sqlite3_last_insert_rowid(db);
    if (id) return QVariant(qlonglong(id));
  }
  return QVariant();
}

// --- the driver ---------------------------------------------------------------

bool TSqliteDriver::hasFeature(DriverFeature feature) const {
  switch (feature) {
    case BLOB:
    case Transactions:
    case Unicode:
    case LastInsertId:
    case PreparedQueries:
    case PositionalPlaceholders:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
      return true;
    // Named values reach the statement as positional ones: Qt puts each
    // name's value at every place the name stands.
    case NamedPlaceholders:
    case QuerySize:
    case BatchOperations:
    case MultipleResultSets:
    case CancelQuery:
    case EventNotifications:
      return false;
  }
  return false;
}

bool TSqliteDriver::open(const QString& db, const QString&, const QString&, const QString&, int,
                         const QString& options) {
  if (isOpen()) close();
  int busyTimeout = 5000;
  bool readOnly = false, uri = false, sharedCache = false, extendedCodes = true;
  for (QStringView option : QStringView(options).split(QLatin1Char(';'))) {
    option = option.trimmed();
    if (option.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT"))) {
      option = option.mid(20).trimmed();
      if (option.startsWith(QLatin1Char('='))) {
        bool ok = false;
        const int ms = option.mid(1).trimmed().toInt(&ok);
        if (ok) busyTimeout = ms;
      }
    } else if (option == QLatin1String("QSQLITE_OPEN_READONLY")) {
      readOnly = true;
    } else if (option == QLatin1String("QSQLITE_OPEN_URI")) {
      uri = true;
    } else if (option == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE")) {
      sharedCache = true;
    } else if (option == QLatin1String("QSQLITE_NO_USE_EXTENDED_RESULT_CODES")) {
      extendedCodes = false;
    }
  }
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  flags |= sharedCache ? SQLITE_OPEN_SHAREDCACHE : SQLITE_OPEN_PRIVATECACHE;
  if (uri) flags |= SQLITE_OPEN_URI;
  flags |= SQLITE_OPEN_NOMUTEX;
  const int res = sqlite3_open_v2(db.toUtf8().constData(), &db_, flags, nullptr);
  if (res != SQLITE_OK) {
    setLastError(MakeError(db_, kCannotOpen, QSqlError::ConnectionError, res));
    setOpenError(true);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, busyTimeout);
  cacheSized_ = false;
  sqlite3_extended_result_codes(db_, extendedCodes ? 1 : 0);
  sqlite3_create_function_v2(db_, "bounded", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &BoundedFunction, nullptr,
                             nullptr, nullptr);
  // Every statement prepared on an earlier opening was finalized when it
  // closed: holders of statements compare this number with the one they
  // prepared on.
  static std::atomic<quint64> openings{0};
  generation_ = ++openings;
  setOpen(true);
  setOpenError(false);
  return true;
}

void TSqliteDriver::SizeCache() const {
  // A page cache of up to 64 MB a connection, in place of SQLite's 2 MB:
  // a text of megabytes that a file written by something else may hold
  // fills more than 2 MB of pages, so that each read of it (a window's
  // list, a sort, a lookup) would fetch all of them from the file again.
  // The cache fills only with the pages read: a book of ordinary names
  // takes no more memory than before. The pragma reads the file's schema,
  // which a statement does anyway; open() leaves that to the first one, so
  // that opening a file that is locked or no database behaves as it always
  // has. Tried once: a connection it fails on keeps SQLite's own cache.
  if (cacheSized_ || !db_) return;
  cacheSized_ = true;
  const int res = sqlite3_exec(db_, "PRAGMA main.cache_size = -65536", nullptr, nullptr, nullptr);
  if (res != SQLITE_OK)
    qCDebug(lcDb) << "page cache of" << sqlite3_db_filename(db_, "main") << "not sized:" << sqlite3_errmsg(db_);
}

void TSqliteDriver::close() {
  if (!isOpen()) return;
  for (TSqliteResult* result : std::as_const(results_)) result->Finalize();
  // A statement made on the handle outside the driver keeps the connection
  // until it is finalized.
  const int res = sqlite3_close_v2(db_);
  if (res != SQLITE_OK) setLastError(MakeError(db_, kCannotClose, QSqlError::ConnectionError, res));
  db_ = nullptr;
  generation_ = 0;
  setOpen(false);
  setOpenError(false);
}

bool TSqliteDriver::Transaction(const QString& sql, const QString& failure) {
  if (!isOpen() || isOpenError()) return false;
  QSqlQuery q(createResult());
  if (!q.exec(sql)) {
    setLastError(QSqlError(failure, q.lastError().databaseText(), QSqlError::TransactionError));
    return false;
  }
  return true;
}

QStringList TSqliteDriver::tables(QSql::TableType type) const {
  QStringList names;
  if (!isOpen()) return names;
  QString where;
  if ((type & QSql::Tables) && (type & QSql::Views))
    where = QStringLiteral("type='table' OR type='view'");
  else if (type & QSql::Tables)
    where = QStringLiteral("type='table'");
  else if (type & QSql::Views)
    where = QStringLiteral("type='view'");
  if (!where.isEmpty()) {
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE %1 UNION ALL SELECT name FROM sqlite_temp_master "
                              "WHERE %1")
                   .arg(where)))
      while (q.next()) names.append(q.value(0).toString());
  }
  if (type & QSql::SystemTables) names.append(QStringLiteral("sqlite_master"));
  return names;
}

QSqlIndex TSqliteDriver::TableInfo(const QString& name, bool primaryOnly) const {
  const QString unescaped =
      isIdentifierEscaped(name, QSqlDriver::TableName) ? stripDelimiters(name, QSqlDriver::TableName) : name;
  QString table = unescaped;
  // "schema.table" and "schema.[table]" ask the schema's table_info.
  QString schema;
  const qsizetype dot = table.indexOf(QLatin1Char('.'));
  if (dot > -1) {
    const qsizetype close = table.indexOf(QLatin1Char(']'));
    if (close != table.size() - 1) {
      schema = table.left(dot + 1);
      table = table.mid(dot + 1);
    } else {
      const qsizetype open = table.lastIndexOf(QLatin1Char('['), close);
      if (open > 0) {
        schema = table.left(open);
        table = table.mid(open);
      }
    }
  }
  QSqlQuery q(createResult());
  q.setForwardOnly(true);
  q.exec(QStringLiteral("PRAGMA ") + schema + QStringLiteral("table_info (") +
         EscapeIdentifier(table, QSqlDriver::TableName) + QLatin1Char(')'));
  QSqlIndex index;
  while (q.next()) {
    const bool primary = q.value(5).toInt() != 0;
    if (primaryOnly && !primary) continue;
    const QString type = q.value(2).toString().toLower();
    QString defaultValue = q.value(4).toString();
    if (!defaultValue.isEmpty() && defaultValue.at(0) == QLatin1Char('\'')) {
      const qsizetype end = defaultValue.lastIndexOf(QLatin1Char('\''));
      if (end > 0) defaultValue = defaultValue.mid(1, end - 1);
    }
    QSqlField field(q.value(1).toString(), FieldType(type), unescaped);
    // INTEGER PRIMARY KEY is the row id, which the database gives.
    if (primary && type == QLatin1String("integer")) field.setAutoValue(true);
    field.setRequired(q.value(3).toInt() != 0);
    field.setDefaultValue(defaultValue);
    index.append(field);
  }
  return index;
}

QSqlRecord TSqliteDriver::record(const QString& table) const {
  if (!isOpen()) return QSqlRecord();
  return TableInfo(table, false);
}

QSqlIndex TSqliteDriver::primaryIndex(const QString& table) const {
  if (!isOpen()) return QSqlIndex();
  return TableInfo(table, true);
}

}  // namespace

namespace {

QMutex gRegistration;
// The registered creator, which Qt owns; held here too, so that a leak
// check run before Qt's end (a fuzzing run's) finds it held.
QSqlDriverCreatorBase* gCreator = nullptr;

const QString& RegisteredName() {
  static const QString name = QStringLiteral("TALMARO_SQLITE");
  return name;
}

// The application ends: the driver's registration goes with it.
void Unregister() {
  QMutexLocker lock(&gRegistration);
  QSqlDatabase::registerSqlDriver(RegisteredName(), nullptr);
  gCreator = nullptr;
}

}  // namespace

const QString& SqliteDriverName() {
  QMutexLocker lock(&gRegistration);
  if (!gCreator) {
    gCreator = new QSqlDriverCreator<TSqliteDriver>;
    QSqlDatabase::registerSqlDriver(RegisteredName(), gCreator);
    qAddPostRoutine(&Unregister);
  }
  return RegisteredName();
}

quint64 ConnectionGeneration(const QSqlDatabase& db) {
  const auto* driver = dynamic_cast<const TSqliteDriver*>(db.driver());
  return driver && driver->isOpen() ? driver->Generation() : 0;
}

int DeclaredTextLength(const char* declaredType) {
  if (!declaredType) return 0;
  const QByteArray type = QByteArray(declaredType).trimmed().toUpper();
  // A type of text affinity: one that names CHAR, CLOB or TEXT, and not INT.
  if (type.contains("INT") || !(type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))) return 0;
  if (!type.endsWith(')')) return 0;
  const qsizetype open = type.lastIndexOf('(');
  if (open < 0) return 0;
  bool ok = false;
  const int length = type.mid(open + 1, type.size() - open - 2).trimmed().toInt(&ok);
  return ok && length > 0 ? length : 0;
}

QVariant SqliteColumnValue(sqlite3_stmt* statement, int column) {
  return ColumnValue(statement, column, DeclaredTextLength(sqlite3_column_decltype(statement, column)),
                     QSql::LowPrecisionDouble);
}

}  // namespace talmaro
