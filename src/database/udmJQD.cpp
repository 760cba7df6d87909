/*
 * Writes frames with their boards, inputs, outputs and crosspoints to a Firebird database through
 * Qt SQL. OpenFrame settles the current frame id, and the row methods then check it with
 * RequireFrame and hand their values to Run. Run finds the SQL by the statement's number, so the
 * enum, the text table and the delete table must keep the same order. Prepared queries stay in
 * queries_ until the send ends. A failing statement goes through Fail, which rolls back and sets
 * failed_, and that flag blocks further work until Rollback clears it.
 */
#include "database/udmJQD.h"

#include <QSet>
#include <QSqlError>
#include <atomic>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"

namespace talmaro {

namespace {

const char* const kDriver = "QIBASE";

// A frame's rows are deleted in this order: the crosspoints (found by their
// input frame), the layers before their lines, the card rows, the boards.
constexpr std::array<const char*, 15> kFrameTables = {
    "LCrosspoints", "LInputLayers", "LOutputLayers", "LInputs", "LOutputs", "QX401",  "QX402", "QX403",
    "QX413",        "QX415",        "QX416",         "QX417",   "QXMADI",   "QXRVLN", "Boards"};

// The statements of TdmJQD's TStatement order up to the deletions; every
// value is a parameter.
constexpr std::array<const char*, 19> kStatements = {
    "select IDFRAME from FRAMES\nwhere IP = ?",
    "SELECT max(IDFRAME) FROM FRAMES",
    "INSERT INTO Frames (IDFRAME, IP, NAME)\nVALUES (?, ?, ?)",
    "INSERT INTO Boards(IdFrame, Slot, Card, tdm)\nVALUES (?, ?, ?, ?)",
    "INSERT INTO QX401(IdFrame, Slot, LineNumber, Gain)\nVALUES (?, ?, ?, ?)",
    "INSERT INTO QX402(IdFrame, Slot, LineNumber, Frequency)\nVALUES (?, ?, ?, ?)",
    "INSERT INTO QX403(IdFrame, Slot, LineNumber, Gain, Line, Phantom)\nVALUES (?, ?, ?, ?, ?, ?)",
    "INSERT INTO QX413(IdFrame, Slot, Channels, Tmode, Sync)\nVALUES (?, ?, ?, ?, ?)",
    "INSERT INTO QX415(IdFrame, Slot, ichannels, ochannels, master, fibre, link,\n"
    "impedance, CRC4, framing, cable, distance, threshold)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO QX416(IdFrame, Slot, Promiscue, Mcfilter, Broadcast, Peth,\n"
    "Emw, Ipv6, Arp, Ipv4, Ieee, mac, msb, lsb, SpeedDuplex,  mchash)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO QX417(IdFrame, Slot, Enabled1, Enabled2, Power1, Power2, Messages)\nVALUES (?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO QXMADI(IdFrame, Slot, madi1, madi2, is64_56, tmode, synch,\n"
    "is32_48, Fo1, Fo2, Backup, ip1, ip2, offset1, offset2, Slavesynch1, Slavesynch2)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )",
    "INSERT INTO QXRVLN(IdFrame, Slot, Interface, Channels, IP)\nVALUES (?, ?, ?, ?, ?)",
    "INSERT INTO Linputs (IdFrame, IdInput, Name, LayerCount, RoutingMode)\nVALUES (?, ?, ?, ?, ?)",
    "INSERT INTO Linputlayers (IdFrame, IdInput,\nIdHWLine, Layer, IdsignalType, AudioProcess, IOType)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO Loutputs (IdFrame, IdOutput, Name, LayerCount)\nVALUES (?, ?, ?, ?)",
    "INSERT INTO Loutputlayers (IdFrame, IdOutput,\nIdHWLine, Layer, IdsignalType, AudioProcess, IOType)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    "SELECT MAX(IdCrosspoint) FROM LCrosspoints",
    "INSERT INTO LCrosspoints (IdCrosspoint, IdOutFrame, IdInFrame, IdInput, IdOutput)\nVALUES (?, ?, ?, ?, ?)",
};

// Numbers below deleteFirst index kStatements, the rest index kFrameTables. With deleteFirst at
// 19, statement 19 deletes from LCrosspoints by IdInFrame, and statement 21 gives table 2,
// LOutputLayers, by IdFrame. The limit is a parameter because the enum is private to TdmJQD.
QString StatementText(int statement, int deleteFirst) {
  if (statement < deleteFirst) return QString::fromLatin1(kStatements[static_cast<size_t>(statement)]);
  const size_t table = static_cast<size_t>(statement - deleteFirst);
  return QStringLiteral("delete from ") + QString::fromLatin1(kFrameTables[table]) +
         (table == 0 ? QStringLiteral("\nWhere IdInFrame = ?") : QStringLiteral("\nWhere IdFrame = ?"));
}

// The table a statement writes or reads, for messages.
QString StatementTable(int statement, int deleteFirst) {
  const QString text = StatementText(statement, deleteFirst);
  // simplified() turns line breaks and double blanks into single blanks, so splitting gives clean
  // words. The word after the first INTO or FROM is cut at its bracket: "Boards(IdFrame," becomes
  // "Boards".
  const QStringList words = text.simplified().split(QLatin1Char(' '));
  for (qsizetype i = 0; i + 1 < words.size(); ++i) {
    const QString w = words[i].toUpper();
    if (w == QLatin1String("INTO") || w == QLatin1String("FROM")) return words[i + 1].section(QLatin1Char('('), 0, 0);
  }
  return text;
}

int Bool(bool value) { return value ? 1 : 0; }

// A text as the statements once quoted it: an empty text is stored empty,
// never as a null.
QVariant Text(const QString& value) { return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value); }

// Qt keeps connections in one program-wide list by name, and adding a name twice replaces the
// first connection. The counter gives each module its own name, starting with
// "talmaro.switching.1".
std::atomic<int> g_connectionSerial{0};

}  // namespace

static_assert(kStatements.size() == 19, "one text per statement before the deletions");

TdmJQD::TdmJQD() : connection_(QStringLiteral("talmaro.switching.%1").arg(++g_connectionSerial)) {}

// The order matters: roll back while the connection is open, drop the queries, close, and only
// then remove the connection.
TdmJQD::~TdmJQD() {
  if (inTransaction_) {
    qCInfo(lcDb) << "Switching database: the send was not committed; its rows are rolled back";
    Rollback();
  }
  for (auto& q : queries_) q.reset();
  if (connected_) {
    {
      // The handle lives in its own block because Qt expects no handle or query to be using a
      // connection when removeDatabase is called.
      QSqlDatabase db = Db();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
}

QString TdmJQD::BoolText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// The false argument keeps Qt from opening a closed connection as a side effect of asking for its
// handle.
QSqlDatabase TdmJQD::Db() const { return QSqlDatabase::database(connection_, false); }

// Common end of every database failure. The error text arrives as a finished string, so the
// rollback below cannot overwrite it.
void TdmJQD::Fail(const QString& what, const QString& detail) {
  // The database's path is no secret; the password (when the environment
  // gives one) never reaches a message.
  const QString where = dbPath_.isEmpty() ? QString() : QStringLiteral(" (") + dbPath_ + QLatin1Char(')');
  const QString message = what + where + QStringLiteral(": ") + detail;
  qCWarning(lcDb).noquote() << "Switching database:" << message;
  // Only a failure inside a transaction sets failed_. When connecting fails, nothing was written,
  // so the flag stays clear and the next OpenFrame may try again.
  if (inTransaction_) {
    if (!Db().rollback())
      qCWarning(lcDb).noquote() << "Switching database: the rollback failed:" << Db().lastError().text();
    inTransaction_ = false;
    failed_ = true;
  }
  for (auto& q : queries_) q.reset();
  throw EJQDError(message);
}

void TdmJQD::Fail(const QString& what, const QSqlError& error) {
  QString detail = error.text().trimmed();
  if (detail.isEmpty()) detail = Translate(QStringLiteral("unknown error"));
  Fail(what, detail);
}

void TdmJQD::Connect() {
  // The path is read only when connecting. A module that is already connected keeps its database
  // even if the setting changes.
  dbPath_ = ReadSetting(ini, ini::SwitchingDbPath).trimmed();
  if (dbPath_.isEmpty())
    Fail(Translate(QStringLiteral("No external switching database is set")),
         QStringLiteral("[SWITCHING] DBPATH ") + Translate(QStringLiteral("is empty")));
  if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(kDriver)))
    Fail(Translate(QStringLiteral("Cannot open the external switching database")),
         Translate(QStringLiteral("the Firebird client (Qt SQL driver QIBASE) is not installed")));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kDriver), connection_);
    db.setDatabaseName(dbPath_);
    // The client library takes its user and password from ISC_USER and
    // ISC_PASSWORD when a connection names none; the driver always names
    // one, so they are handed on here to keep that default.
    db.setUserName(qEnvironmentVariable("ISC_USER"));
    db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
    connected_ = true;
    if (!db.open()) {
      // The error is copied first because the handle is then emptied, which removeDatabase needs.
      // With connected_ false again, the next send makes a fresh attempt under the same name.
      const QSqlError error = db.lastError();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(connection_);
      connected_ = false;
      Fail(Translate(QStringLiteral("Cannot open the external switching database")), error);
    }
  }
  qCInfo(lcDb).noquote() << "Switching database: connected to" << dbPath_;
}

void TdmJQD::CheckTables() {
  QSqlQuery q(Db());
  q.setForwardOnly(true);
  // Firebird pads the names in its system tables with blanks, hence TRIM. System flag 0 leaves out
  // the engine's own tables.
  if (!q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")))
    Fail(Translate(QStringLiteral("Cannot read the tables of the external switching database")), q.lastError());
  // Firebird stores unquoted names in capitals, so both sides are compared in capitals: "LInputs"
  // is looked up as "LINPUTS".
  QSet<QString> present;
  while (q.next()) present.insert(q.value(0).toString().toUpper());
  q.finish();
  QStringList missing;
  for (const char* table : kFrameTables)
    if (!present.contains(QString::fromLatin1(table).toUpper())) missing << QString::fromLatin1(table);
  // FRAMES is not in kFrameTables, because its row survives the deletions, so it needs a check of
  // its own.
  if (!present.contains(QStringLiteral("FRAMES"))) missing.prepend(QStringLiteral("FRAMES"));
  if (!missing.isEmpty())
    Fail(Translate(QStringLiteral("The external switching database lacks tables")), missing.join(QStringLiteral(", ")));
}

void TdmJQD::BeginSend() {
  if (!connected_) Connect();
  if (!Db().transaction()) {
    const QSqlError error = Db().lastError();
    Fail(Translate(QStringLiteral("Cannot start writing to the external switching database")), error);
  }
  // Set before the table check, so that a missing table makes Fail roll back the transaction just
  // started. tablesChecked_ then stays false and the next send checks again.
  inTransaction_ = true;
  // Zero means no frame yet: row methods refuse to write until OpenFrame has set an id.
  frameId_ = 0;
  // Once per connection: the tables do not change under a running program.
  if (!tablesChecked_) {
    CheckTables();
    tablesChecked_ = true;
  }
}

// Shared by Commit and Rollback once the transaction is over. It leaves failed_ alone; only
// Rollback clears that.
void TdmJQD::EndSend() {
  // A prepared statement belongs to the transaction it was prepared in.
  for (auto& q : queries_) q.reset();
  inTransaction_ = false;
  frameId_ = 0;
}

// failed_ is tested first, since Fail also ends the transaction and the caller would otherwise be
// told only that no frame is open. Methods that need no open frame call this just when failed_ is
// set, to raise that first message.
void TdmJQD::RequireFrame() {
  if (failed_)
    throw EJQDError(
        Translate(QStringLiteral("The export to the external switching database failed earlier in this "
                                 "send; nothing of it was stored")));
  if (!inTransaction_ || frameId_ <= 0)
    throw EJQDError(Translate(QStringLiteral("No frame is open in the external switching database")));
}

// Values are bound by position, so their number and order must match the question marks in the
// text. The returned query stands before its first row, and the caller steps with next(). The
// reference holds until the queries are reset, and another Run of the same statement reuses it.
QSqlQuery& TdmJQD::Run(int statement, const QVariantList& values) {
  std::optional<QSqlQuery>& slot = queries_[static_cast<size_t>(statement)];
  if (!slot) {
    slot.emplace(Db());
    slot->setForwardOnly(true);
    if (!slot->prepare(StatementText(statement, stDeleteFirst))) {
      // The error is copied before the reset destroys the query that holds it.
      const QSqlError error = slot->lastError();
      slot.reset();
      Fail(Translate(QStringLiteral("The external switching database refused a statement on ")) +
               StatementTable(statement, stDeleteFirst),
           error);
    }
  }
  QSqlQuery& q = *slot;
  // Ends the previous use of the query, so that one prepared statement can serve many rows.
  q.finish();
  for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(static_cast<int>(i), values[i]);
  if (!q.exec())
    Fail(Translate(QStringLiteral("The external switching database refused a row of ")) +
             StatementTable(statement, stDeleteFirst),
         q.lastError());
  return q;
}

int TdmJQD::RunInt(int statement, const QVariantList& values) {
  QSqlQuery& q = Run(statement, values);
  // A max over an empty table answers one row holding a null, which toInt() turns into 0.
  const int value = q.next() ? q.value(0).toInt() : 0;
  q.finish();
  return value;
}

void TdmJQD::OpenFrame(const QString& address, const QString& name) {
  // Without this test, a call after a failure would find no transaction running, start a new one
  // and store only the later part of the send.
  if (failed_) RequireFrame();
  if (!inTransaction_) BeginSend();
  QSqlQuery& q = Run(stFindFrame, {Text(address)});
  const std::optional<int> known = q.next() ? std::optional<int>(q.value(0).toInt()) : std::nullopt;
  // The result is copied out and the select finished before the frame's rows are changed.
  q.finish();
  if (known) {
    DeleteFrameRows(*known);
    frameId_ = *known;
  } else {
    frameId_ = InsertFrame(address, name);
  }
  qCDebug(lcDb).noquote() << "Switching database: frame" << address << "is" << frameId_;
}

int TdmJQD::InsertFrame(const QString& address, const QString& name) {
  if (failed_) RequireFrame();
  if (!inTransaction_) BeginSend();
  // With a highest id of 7 the new frame gets 8; in an empty table it gets 1. Ids made here are
  // therefore above zero when existing ones are, as RequireFrame demands. The caller makes the
  // frame current, not this method.
  const int id = RunInt(stMaxFrame, {}) + 1;
  Run(stInsertFrame, {id, Text(address), Text(name)});
  return id;
}

void TdmJQD::DeleteFrameRows(int idFrame) {
  if (failed_) RequireFrame();
  if (!inTransaction_) BeginSend();
  // Runs statements 19 to 33, one for each entry of kFrameTables and in its order.
  for (int i = 0; i < static_cast<int>(kFrameTables.size()); ++i) Run(stDeleteFirst + i, {idFrame});
}

void TdmJQD::Commit() {
  // A failed send has no transaction left, so without this test the next line would return as if
  // all had been stored.
  if (failed_) RequireFrame();
  if (!inTransaction_) return;
  // The queries are released before the commit, as they belong to the transaction it ends. If the
  // commit fails, Fail rolls back and the send counts as failed.
  for (auto& q : queries_) q.reset();
  if (!Db().commit())
    Fail(Translate(QStringLiteral("Cannot store the send in the external switching database")), Db().lastError());
  EndSend();
  qCInfo(lcDb).noquote() << "Switching database: the send is stored in" << dbPath_;
}

// Also the way out after a failure: the transaction is then already gone, so only the state is
// reset. A rollback that fails is logged and not raised, which lets the destructor call this
// method.
void TdmJQD::Rollback() {
  if (inTransaction_ && !Db().rollback())
    qCWarning(lcDb).noquote() << "Switching database: the rollback failed:" << Db().lastError().text();
  EndSend();
  failed_ = false;
}

void TdmJQD::InsertBoard(int slot, int card, int tdm) {
  RequireFrame();
  // Card 19 is written, 20 and 112 are skipped without an error, and 113 is written. The frame
  // check comes first, so even a skipped board raises when no frame is open.
  if (card >= 20 && card != 113) return;
  Run(stInsertBoard, {frameId_, slot, card, tdm});
}

void TdmJQD::InsertQX401Line(int slot, int lineNumber, int gain) {
  RequireFrame();
  Run(stInsertQX401, {frameId_, slot, lineNumber, gain});
}

void TdmJQD::InsertQX402Line(int slot, int lineNumber, int frequency) {
  RequireFrame();
  Run(stInsertQX402, {frameId_, slot, lineNumber, frequency});
}

void TdmJQD::InsertQX403Line(int slot, int lineNumber, int gain, int line, bool phantom) {
  RequireFrame();
  Run(stInsertQX403, {frameId_, slot, lineNumber, gain, line, Bool(phantom)});
}

void TdmJQD::InsertQX413(int slot, int channels, bool tmode, bool sync) {
  RequireFrame();
  Run(stInsertQX413, {frameId_, slot, channels, Bool(tmode), Bool(sync)});
}

void TdmJQD::InsertQX415(int slot, const TJQDQX415Row& r) {
  RequireFrame();
  // Thirteen values in column order. The flags go in as 1 or 0, while Link, Distance and Threshold
  // keep their numbers.
  Run(stInsertQX415, {frameId_, slot, r.InChannels, r.OutChannels, Bool(r.Master), Bool(r.Fibre), r.Link,
                      Bool(r.Impedance), Bool(r.CRC4), Bool(r.Framing), Bool(r.Cable), r.Distance, r.Threshold});
}

void TdmJQD::InsertQX416(int slot, const TJQDQX416Row& r) {
  RequireFrame();
  // The two texts pass through Text, so a null string is stored as an empty one.
  Run(stInsertQX416,
      {frameId_, slot, Bool(r.Promiscue), Bool(r.Mcfilter), Bool(r.Broadcast), Bool(r.Peth), Bool(r.Emw), Bool(r.Ipv6),
       Bool(r.Arp), Bool(r.Ipv4), Bool(r.Ieee), Text(r.Mac), r.msb, r.lsb, r.SpeedDuplex, Text(r.Mchash)});
}

void TdmJQD::InsertQX417(int slot, bool enabled1, bool enabled2, bool power1, bool power2, int messages) {
  RequireFrame();
  Run(stInsertQX417, {frameId_, slot, Bool(enabled1), Bool(enabled2), Bool(power1), Bool(power2), messages});
}

void TdmJQD::InsertQXMADI(int slot, const TJQDQXMADIRow& r) {
  RequireFrame();
  Run(stInsertQXMADI, {frameId_, slot, r.madi1, r.madi2, Bool(r.is64_56), Bool(r.tmode), Bool(r.synch), Bool(r.is32_48),
                       Bool(r.Fo1), Bool(r.Fo2), Bool(r.Backup), Text(r.ip1), Text(r.ip2), r.offset1, r.offset2,
                       Bool(r.Slavesynch1), Bool(r.Slavesynch2)});
}

void TdmJQD::InsertQXRVLN(int slot, const std::array<int, 5>& channels, const std::array<QString, 5>& addresses) {
  RequireFrame();
  // Array index 0 becomes interface 1 and index 4 becomes interface 5. One prepared statement
  // serves all five rows.
  for (size_t i = 0; i < channels.size(); ++i)
    Run(stInsertQXRVLN, {frameId_, slot, static_cast<int>(i) + 1, channels[i], Text(addresses[i])});
}

void TdmJQD::InsertInput(int idInput, const QString& name, int layerCount, int routingMode) {
  RequireFrame();
  // layerCount is stored as given; it is not compared with the number of InsertInputLayer calls.
  Run(stInsertInput, {frameId_, idInput, Text(name), layerCount, routingMode});
}

void TdmJQD::InsertInputLayer(int idInput, int idHWLine, int layer, int idSignalType, bool audioProcess, int ioType) {
  RequireFrame();
  Run(stInsertInputLayer, {frameId_, idInput, idHWLine, layer, idSignalType, Bool(audioProcess), ioType});
}

void TdmJQD::InsertOutput(int idOutput, const QString& name, int layerCount) {
  RequireFrame();
  Run(stInsertOutput, {frameId_, idOutput, Text(name), layerCount});
}

void TdmJQD::InsertOutputLayer(int idOutput, int idHWLine, int layer, int idSignalType, bool audioProcess, int ioType) {
  RequireFrame();
  Run(stInsertOutputLayer, {frameId_, idOutput, idHWLine, layer, idSignalType, Bool(audioProcess), ioType});
}

int TdmJQD::MaxCrosspointId() {
  RequireFrame();
  // The maximum covers the crosspoints of all frames, including those already written in this
  // send, and is 0 when there are none.
  return RunInt(stMaxCrosspoint, {});
}

void TdmJQD::AddCrosspoint(int idCrosspoint, int idInput, int idOutput) {
  RequireFrame();
  // The id comes from the caller and must be unused. As the input frame is the current one, the
  // deletion by IdInFrame finds these rows again at the next send.
  Run(stAddCrosspoint, {idCrosspoint, frameId_, frameId_, idInput, idOutput});
}

}  // namespace talmaro
