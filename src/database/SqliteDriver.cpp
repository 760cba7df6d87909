#include "database/SqliteDriver.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <vector>

#include "database/DatabaseLog.h"

namespace talmaro {

namespace {

// A text longer than this from a column that declares no length (an
// expression over names, a memo) is logged, once per statement: every name
// the programs show has a field of its own with a length.
constexpr qsizetype kLongText = 1 << 16;

// How many UTF-16 units of a text longer than Length are kept: Length, one
// less where the last would be the first half of a surrogate pair, so that
// no character is cut in two.
qsizetype KeptUnits(const QString& text, int length) {
  return text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate() ? length - 1 : length;
}

// The first Length characters of a text of Bytes bytes of UTF-8: only as
// many bytes are converted as such a prefix may take (at most three a
// UTF-16 unit, four a pair).
QString TextPrefix(const char* text, qsizetype bytes, int length) {
  QString value = QString::fromUtf8(text, std::min<qsizetype>(bytes, qsizetype(length) * 3 + 3));
  if (value.size() > length) value.truncate(KeptUnits(value, length));
  return value;
}

// The result of a bounded() function: Value, a text cut to Length
// characters (no bound for 0), anything else as it is.
void ResultBounded(sqlite3_context* context, sqlite3_value* value, int length) {
  if (length > 0 && sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) > length) {
    const QByteArray prefix =
        TextPrefix(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value), length)
            .toUtf8();
    sqlite3_result_text(context, prefix.constData(), int(prefix.size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_result_value(context, value);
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
  ResultBounded(context, arguments[0], DeclaredTextLength(declared));
}

// The SQL function bounded(Value, Length): Value no longer than Length
// characters. The layer wraps a reading's columns of declared lengths in
// it, so that SQLite cuts each text before Qt's driver reads it.
void BoundedToLengthFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  const sqlite3_int64 length = sqlite3_value_int64(arguments[1]);
  ResultBounded(context, arguments[0], length > 0 && length <= INT_MAX ? int(length) : 0);
}

// A name as an SQL identifier.
QString Quoted(const char* name) {
  QString text = QString::fromUtf8(name ? name : "");
  return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A handle Qt hands out as a QVariant of the named pointer type.
template <class T>
T* HandleOf(const QVariant& handle, const char* typeName) {
  if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0) return nullptr;
  return *static_cast<T* const*>(handle.constData());
}

// Qt's own SQLite driver for one connection of ours, made by Qt from its
// plugin: a database object made by driver type registers no connection and
// owns the driver it makes.
class TQtSqlite final : public QSqlDatabase {
 public:
  TQtSqlite() : QSqlDatabase(QStringLiteral("QSQLITE")) {}
};

// A statement on a connection of the driver: a statement of Qt's driver,
// read forward only, whose texts are cut to their fields' lengths. Rows a
// scrollable result has read are kept here, bounded.
class TBoundedResult final : public QSqlResult {
 public:
  TBoundedResult(const QSqlDriver* driver, QSqlDriver* qtDriver)
      : QSqlResult(driver),
        qtDriver_(qtDriver),
        qt_(qtDriver->createResult()),
        forwardOnly_(isForwardOnly()),
        at_(at()) {
    qt_.setForwardOnly(true);
  }

  QVariant handle() const override { return qt_.result()->handle(); }

 protected:
  void setForwardOnly(bool forwardOnly) override {
    QSqlResult::setForwardOnly(forwardOnly);
    forwardOnly_ = forwardOnly;
  }
  void setAt(int row) override {
    QSqlResult::setAt(row);
    at_ = row;
  }
  bool savePrepare(const QString& query) override {
    // Qt's statement parses the placeholders itself.
    clear();
    setQuery(query);
    return prepare(query);
  }
  bool prepare(const QString& query) override {
    NewStatement();
    prepared_ = query;
    byPosition_.clear();
    byName_.clear();
    return Done(Compile(query));
  }
  void bindValue(int pos, const QVariant& value, QSql::ParamType type) override {
    QSqlResult::bindValue(pos, value, type);
    qt_.bindValue(pos, value, type);
    byPosition_[pos] = {value, type};
  }
  void bindValue(const QString& placeholder, const QVariant& value, QSql::ParamType type) override {
    QSqlResult::bindValue(placeholder, value, type);
    qt_.bindValue(placeholder, value, type);
    byName_[placeholder] = {value, type};
  }
  bool exec() override {
    const bool again = released_;
    NewStatement();
    if (again && !Prepare()) return Done(false);
    return Executed(qt_.exec());
  }
  bool reset(const QString& query) override {
    NewStatement();
    prepared_ = query;
    byPosition_.clear();
    byName_.clear();
    return Executed(Compile(query) && qt_.exec());
  }
  void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy) override {
    QSqlResult::setNumericalPrecisionPolicy(policy);
    qt_.setNumericalPrecisionPolicy(policy);
  }
  void detachFromResultSet() override {
    qt_.finish();
    rows_.clear();
    rowsRead_ = 0;
  }
  bool nextResult() override {
    NewStatement();
    return Executed(qt_.nextResult());
  }

  QVariant data(int i) override {
    if (forwardOnly_) return unsigned(i) < unsigned(columns_) ? Bounded(qt_.value(i), i) : qt_.value(i);
    const qsizetype index = KeptIndex(i);
    return index < 0 ? QVariant() : rows_.at(index);
  }
  bool isNull(int i) override {
    if (forwardOnly_) return qt_.isNull(i);
    const qsizetype index = KeptIndex(i);
    return index < 0 || rows_.at(index).isNull();
  }

  bool fetch(int i) override {
    if (forwardOnly_) return Moved(qt_.seek(i));
    if (i < 0 || !ReadTo(i)) return false;
    setAt(i);
    return true;
  }
  bool fetchNext() override {
    if (forwardOnly_) return Moved(qt_.next());
    return fetch(at_ + 1);
  }
  bool fetchPrevious() override {
    if (forwardOnly_) return Moved(qt_.previous());
    return fetch(at_ - 1);
  }
  bool fetchFirst() override {
    if (forwardOnly_) return Moved(qt_.first());
    return fetch(0);
  }
  bool fetchLast() override {
    if (forwardOnly_) return Moved(qt_.last());
    ReadTo(INT_MAX - 1);
    return rowsRead_ > 0 && fetch(rowsRead_ - 1);
  }

  int size() override { return qt_.size(); }
  int numRowsAffected() override { return released_ ? affected_ : qt_.numRowsAffected(); }
  QVariant lastInsertId() const override { return released_ ? insertId_ : qt_.lastInsertId(); }
  QSqlRecord record() const override {
    if (released_) return fields_;
    QSqlRecord fields = qt_.record();
    // A column cut in SQL is an expression to SQLite: its field is told as
    // the reading's own, a text of its table.
    for (const auto& [column, table] : boundedBySql_) {
      QSqlField field = fields.field(column);
      field.setMetaType(QMetaType::fromType<QString>());
      field.setTableName(table);
      fields.replace(column, field);
    }
    fields.clearValues();
    return fields;
  }

 private:
  void NewStatement() {
    rows_.clear();
    rowsRead_ = 0;
    lengths_.clear();
    columns_ = 0;
    toldLongText_ = false;
    released_ = false;
  }

  // Qt's statement again, after Release() gave it back: prepared once more,
  // with the values bound to it.
  bool Prepare() {
    if (!qt_.prepare(compiled_)) return false;
    for (const auto& [pos, bound] : byPosition_) qt_.bindValue(pos, bound.first, bound.second);
    for (const auto& [name, bound] : byName_) qt_.bindValue(name, bound.first, bound.second);
    return true;
  }

  // A scrollable result has read Qt's statement to its end and keeps its
  // rows: Qt's result, which still holds the last row it read (its texts
  // whole, megabytes for a long name), is given back now rather than with
  // the query, which for a table model's query is when the model goes.
  // What the statement told of itself stays known, and a new run prepares
  // it again.
  void Release() {
    if (released_ || columns_ == 0 || qt_.lastError().isValid()) return;
    fields_ = record();
    affected_ = qt_.numRowsAffected();
    insertId_ = qt_.lastInsertId();
    qt_ = QSqlQuery(qtDriver_->createResult());
    qt_.setForwardOnly(true);
    qt_.setNumericalPrecisionPolicy(numericalPrecisionPolicy());
    released_ = true;
  }

  // Prepares Query on Qt's statement. A reading with columns of declared
  // text lengths is prepared once more, as a common table expression whose
  // columns SELECT again, those of a length through bounded(): Qt's driver
  // reads each text of a row it steps to whole (as UTF-16), and SQLite now
  // hands it no more of a text than its field holds. The reading's columns
  // keep their names; record() tells their types and tables as before. The
  // reading prepared first read the schema (and met a lock, if any), so the
  // second finds it read.
  bool Compile(const QString& query) {
    compiled_ = query;
    boundedBySql_.clear();
    if (!qt_.prepare(query)) return false;
    sqlite3_stmt* statement = HandleOf<sqlite3_stmt>(qt_.result()->handle(), "sqlite3_stmt*");
    const int columns = statement ? sqlite3_column_count(statement) : 0;
    // Only a table's column declares a type, so a statement that writes
    // nothing and has such columns is a reading (a SELECT, with or without
    // a WITH of its own).
    if (columns <= 0 || !sqlite3_stmt_readonly(statement)) return true;
    QStringList inner;
    QStringList outer;
    std::vector<std::pair<int, QString>> bounded;
    for (int i = 0; i < columns; ++i) {
      const QString column = QStringLiteral("c%1").arg(i);
      const QString as = QLatin1String(" AS ") + Quoted(sqlite3_column_name(statement, i));
      inner << column;
      if (const int length = DeclaredTextLength(sqlite3_column_decltype(statement, i)); length > 0) {
        outer << QStringLiteral("bounded(%1, %2)").arg(column).arg(length) + as;
        bounded.emplace_back(i, QString::fromUtf8(sqlite3_column_table_name(statement, i)));
      } else {
        outer << column + as;
      }
    }
    if (bounded.empty()) return true;
    // The reading stands inside parentheses: without the semicolons that
    // may end it, and with a comment that may end it closed by a new line.
    QStringView body = QStringView(query);
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';'))) body.chop(1);
    const QString wrapped = QLatin1String("WITH \"bounded reading\"(") + inner.join(QLatin1Char(',')) +
                            QLatin1String(") AS (") + body + QLatin1String("\n) SELECT ") +
                            outer.join(QLatin1String(", ")) + QLatin1String(" FROM \"bounded reading\"");
    if (qt_.prepare(wrapped)) {
      sqlite3_stmt* again = HandleOf<sqlite3_stmt>(qt_.result()->handle(), "sqlite3_stmt*");
      if (again && sqlite3_column_count(again) == columns) {
        compiled_ = wrapped;
        boundedBySql_ = std::move(bounded);
        return true;
      }
    }
    // Read as it is, its texts cut as Qt's driver hands them on.
    qCWarning(lcDb).noquote() << "The reading" << query.simplified()
                              << "could not be bounded in SQL:" << qt_.lastError().text();
    return qt_.prepare(query);
  }

  bool Done(bool ok) {
    setLastError(qt_.lastError());
    return ok;
  }

  // Qt's statement ran: its state is the result's, and its columns' declared
  // lengths are read for the rows to come.
  bool Executed(bool ok) {
    setLastError(qt_.lastError());
    setSelect(qt_.isSelect());
    setActive(qt_.isActive());
    setAt(qt_.at());
    if (sqlite3_stmt* statement = HandleOf<sqlite3_stmt>(qt_.result()->handle(), "sqlite3_stmt*")) {
      columns_ = ok ? std::max(sqlite3_column_count(statement), 0) : 0;
      lengths_.resize(size_t(columns_));
      for (int i = 0; i < columns_; ++i)
        lengths_[size_t(i)] = DeclaredTextLength(sqlite3_column_decltype(statement, i));
    }
    return ok;
  }

  // Qt's statement moved forward only: the result is where it is. A move
  // that failed leaves the result where the query put it (the query itself
  // places it before the first or after the last row), unless the statement
  // has run past its end.
  bool Moved(bool ok) {
    if (ok || qt_.at() < 0) setAt(qt_.at());
    if (qt_.lastError().isValid()) setLastError(qt_.lastError());
    return ok;
  }

  // The value of column I (one of the statement's) as it is handed on: a
  // text no longer than its field.
  QVariant Bounded(QVariant value, int i) {
    Bound(value, i);
    return value;
  }
  void Bound(QVariant& value, int i) {
    if (value.typeId() != QMetaType::QString) return;
    const qsizetype size = static_cast<const QString*>(value.constData())->size();
    const int length = lengths_[size_t(i)];
    if (length > 0 ? size > length : size > kLongText && !toldLongText_) BoundLong(value, i);
  }
  void BoundLong(QVariant& value, int i) {
    const QString& text = *static_cast<const QString*>(value.constData());
    const int length = lengths_[size_t(i)];
    if (length > 0) {
      value = QVariant(text.left(KeptUnits(text, length)));
      return;
    }
    toldLongText_ = true;
    qCWarning(lcDb).noquote() << "Column" << i << "of" << lastQuery().simplified() << "gave a text of" << text.size()
                              << "characters: it declares no length that bounds it";
  }

  // Where column I of the current row is kept, -1 for none.
  qsizetype KeptIndex(int i) const {
    if (unsigned(i) >= unsigned(columns_) || at_ < 0 || at_ >= rowsRead_) return -1;
    return qsizetype(at_) * columns_ + i;
  }

  // Reads rows from Qt's statement until row Row is kept; false when the
  // statement ends before it.
  bool ReadTo(int row) {
    while (rowsRead_ <= row) {
      if (columns_ == 0 || released_) return false;
      if (!qt_.next()) {
        if (qt_.lastError().isValid()) setLastError(qt_.lastError());
        Release();
        return false;
      }
      for (int i = 0; i < columns_; ++i) Bound(rows_.emplaceBack(qt_.value(i)), i);
      ++rowsRead_;
    }
    return true;
  }

  QSqlDriver* qtDriver_;
  QSqlQuery qt_;
  bool forwardOnly_;
  int at_;
  int columns_ = 0;
  std::vector<int> lengths_;  // by column: the declared text length, 0 for none
  QList<QVariant> rows_;      // a scrollable result's rows read, row by row
  int rowsRead_ = 0;
  bool toldLongText_ = false;
  // The statement prepared (or run as a text) and the values bound to it,
  // by position and by name, for Prepare().
  QString prepared_;
  // What Qt's statement prepared: the statement, or the reading wrapped by
  // Compile(), whose columns cut in SQL (with their tables) are these.
  QString compiled_;
  std::vector<std::pair<int, QString>> boundedBySql_;
  std::map<int, std::pair<QVariant, QSql::ParamType>> byPosition_;
  std::map<QString, std::pair<QVariant, QSql::ParamType>> byName_;
  // Release() gave Qt's result back; what it told of the statement.
  bool released_ = false;
  QSqlRecord fields_;
  int affected_ = -1;
  QVariant insertId_;
};

// A connection: Qt's driver's, with the function bounded() added.
class TBoundedDriver final : public QSqlDriver {
 public:
  explicit TBoundedDriver(QObject* parent = nullptr) : QSqlDriver(parent), qt_(owner_.driver()) {
    connect(qt_, &QSqlDriver::notification, this, &QSqlDriver::notification);
  }
  ~TBoundedDriver() override { close(); }
  TBoundedDriver(const TBoundedDriver&) = delete;
  TBoundedDriver& operator=(const TBoundedDriver&) = delete;

  bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
            const QString& options) override {
    const bool opened = qt_->open(db, user, password, host, port, options);
    if (opened) {
      AddBoundedFunction();
      // Every statement prepared on an earlier opening was finalized when it
      // closed: holders of statements compare this number with the one they
      // prepared on.
      static std::atomic<quint64> openings{0};
      generation_ = ++openings;
    }
    Mirror();
    return opened;
  }
  void close() override {
    qt_->close();
    generation_ = 0;
    Mirror();
  }
  // Which opening of the connection this is: a number of its own for every
  // open that succeeds (of any connection), 0 while closed.
  quint64 Generation() const { return generation_; }
  bool isOpen() const override { return qt_->isOpen(); }
  QSqlResult* createResult() const override { return new TBoundedResult(this, qt_); }
  bool hasFeature(DriverFeature feature) const override { return qt_->hasFeature(feature); }
  bool beginTransaction() override { return Mirrored(qt_->beginTransaction()); }
  bool commitTransaction() override { return Mirrored(qt_->commitTransaction()); }
  bool rollbackTransaction() override { return Mirrored(qt_->rollbackTransaction()); }
  QStringList tables(QSql::TableType type) const override { return qt_->tables(type); }
  QSqlIndex primaryIndex(const QString& table) const override { return qt_->primaryIndex(table); }
  QSqlRecord record(const QString& table) const override { return qt_->record(table); }
  QString formatValue(const QSqlField& field, bool trimStrings) const override {
    return qt_->formatValue(field, trimStrings);
  }
  QString escapeIdentifier(const QString& identifier, IdentifierType type) const override {
    return qt_->escapeIdentifier(identifier, type);
  }
  QString sqlStatement(StatementType type, const QString& table, const QSqlRecord& record,
                       bool prepared) const override {
    return qt_->sqlStatement(type, table, record, prepared);
  }
  bool isIdentifierEscaped(const QString& identifier, IdentifierType type) const override {
    return qt_->isIdentifierEscaped(identifier, type);
  }
  QString stripDelimiters(const QString& identifier, IdentifierType type) const override {
    return qt_->stripDelimiters(identifier, type);
  }
  int maximumIdentifierLength(IdentifierType type) const override { return qt_->maximumIdentifierLength(type); }
  QVariant handle() const override { return qt_->handle(); }
  bool subscribeToNotification(const QString& name) override { return Mirrored(qt_->subscribeToNotification(name)); }
  bool unsubscribeFromNotification(const QString& name) override {
    return Mirrored(qt_->unsubscribeFromNotification(name));
  }
  QStringList subscribedToNotifications() const override { return qt_->subscribedToNotifications(); }
  bool cancelQuery() override { return qt_->cancelQuery(); }

 private:
  // The state of Qt's connection is this one's.
  void Mirror() {
    setOpen(qt_->isOpen());
    setOpenError(qt_->isOpenError());
    setLastError(qt_->lastError());
  }
  bool Mirrored(bool ok) {
    setLastError(qt_->lastError());
    return ok;
  }

  void AddBoundedFunction() {
    sqlite3* db = HandleOf<sqlite3>(qt_->handle(), "sqlite3*");
    int res = db ? sqlite3_create_function_v2(db, "bounded", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              &BoundedFunction, nullptr, nullptr, nullptr)
                 : SQLITE_MISUSE;
    if (res == SQLITE_OK)
      res = sqlite3_create_function_v2(db, "bounded", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       &BoundedToLengthFunction, nullptr, nullptr, nullptr);
    if (res == SQLITE_OK) return;
    // A statement that bounds its names then fails with its own error.
    qCWarning(lcDb) << "The function bounded() could not be added to the connection:"
                    << (db ? sqlite3_errmsg(db) : "no SQLite handle");
  }

  TQtSqlite owner_;
  QSqlDriver* qt_;
  quint64 generation_ = 0;
};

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
    gCreator = new QSqlDriverCreator<TBoundedDriver>;
    QSqlDatabase::registerSqlDriver(RegisteredName(), gCreator);
    qAddPostRoutine(&Unregister);
  }
  return RegisteredName();
}

quint64 ConnectionGeneration(const QSqlDatabase& db) {
  const auto* driver = dynamic_cast<const TBoundedDriver*>(db.driver());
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
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                        sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<QString>());
    default:
      break;
  }
  const int length = DeclaredTextLength(sqlite3_column_decltype(statement, column));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int bytes = sqlite3_column_bytes(statement, column);
  return length > 0 && bytes > length ? TextPrefix(text, bytes, length) : QString::fromUtf8(text, bytes);
}

}  // namespace talmaro
