/*
 * Keeps the named data sets over the hardware database, small lookups on it, and the creation,
 * copying and activation of books. The constructor only registers statements; rows are read when a
 * data set is opened, either with the others through SetKernelTablesActive or one by one on
 * demand. Lookups go straight to the kernel connection and do not depend on an open data set. A
 * new book gets its BOOKS row first, because the row's id names its file, and the file is then
 * copied, opened, linked to the kernel and upgraded in that order. Writes of a BOOKS row in
 * AddBook and SetAllBooksWait are announced through OnBooksAfterPost.
 */
#include "database/udmKernel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include "common/CryptoAPI.h"
#include "common/udmResources.h"
#include "database/DatabaseCopies.h"
#include "database/DatabaseLog.h"
#include "database/SqlHelpers.h"
#include "database/udmMatrixdbUpgrade.h"
#include "database/udmSQLEngine.h"
#include "platform/PrivateFiles.h"

namespace talmaro {

namespace {

// The digest of the configuration stamp: CRC-32 with the generator
// polynomial 04C11DB7, not reflected.
constexpr int kConfigIdDigest = 260;

// The busy cursor while the data sets open or close (when the program shows
// windows at all); restored however the work ends.
class BusyCursor {
 public:
  // The cast gives null both for a console program (a plain QCoreApplication) and when no
  // application object exists, so neither touches the cursor.
  BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  // Override cursors form a stack in Qt, so each set needs exactly one restore. The destructor
  // also runs when opening a data set throws, which keeps the wait cursor from staying behind.
  ~BusyCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore a second time and pop a cursor that someone else had set.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_;
};

// The data sets SetKernelTablesActive opens, in its order; it closes them in
// kCloseOrder.
const char* const kOpenOrder[] = {
    "tblRacks", "tblRack",       "tblDSPFunctions", "tblSystemEvents", "tblIOResources",         "tblBoard",
    "tblVCCU",  "tblMonCircuit", "tbVoIp",          "qryVoIP",         "qryKernelPhysicalLines", "tblExternalResources",
    "qryBoard", "tblBooks"};
// Holds the same names as kOpenOrder in another sequence. Every name in either list must be
// registered in CreateDataSets, because SetKernelTablesActive uses the result of DataSet directly.
// A data set added to kOpenOrder alone is still closed, by the sweep over all data sets.
const char* const kCloseOrder[] = {"tblRacks",
                                   "tblRack",
                                   "qryVoIP",
                                   "tbVoIp",
                                   "tblVCCU",
                                   "tblMonCircuit",
                                   "tblDSPFunctions",
                                   "tblSystemEvents",
                                   "tblIOResources",
                                   "tblBoard",
                                   "qryKernelPhysicalLines",
                                   "tblExternalResources",
                                   "qryBoard",
                                   "tblBooks"};

// Flags are stored as -1 as well as 1, so anything other than 0 counts as true. Null is false, and
// so is the invalid QVariant.
bool ToBool(const QVariant& v) { return !v.isNull() && v.toInt() != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Data sets

TKernelDataSet::TKernelDataSet(const QString& name, const QString& sql, QObject* parent)
    : QSqlQueryModel(parent), name_(name), sql_(sql) {}

// May be called on a data set that is already open; the new rows then replace the old ones. The
// connection and values are kept before anything can fail, because Refresh runs the statement
// again from them.
void TKernelDataSet::Open(const QSqlDatabase& db, const QVariantList& values) {
  db_ = db;
  values_ = values;
  // The model moves back and forth over its rows: not forward-only.
  QSqlQuery q(db);
  if (!q.prepare(sql_)) {
    // Drops the rows of an earlier opening, so that a failed reopening leaves an empty, inactive
    // data set rather than old rows under a new parameter.
    clear();
    active_ = false;
    throw EDatabaseError(q.lastError().text());
  }
  // Values go to the question marks by position: {19, 7} for qryBoardsSlot means BoardModel = 19
  // and IdBoard <> 7. Swapped values would raise no error, only give the wrong rows.
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    clear();
    active_ = false;
    throw EDatabaseError(q.lastError().text());
  }
  // The model may fetch only a first block of rows by itself, so the loop below goes on until the
  // result is exhausted. Code that walks rowCount() can then rely on seeing every row.
  setQuery(std::move(q));
  while (canFetchMore()) fetchMore();
  // Column numbers are known only once the query has run, so the texts registered by name are
  // matched to positions again at each opening. This follows a column that has moved, as can
  // happen with SELECT *.
  displayTexts_.clear();
  for (const auto& [column, text] : pendingTexts_) {
    const int i = record().indexOf(column);
    // A name the result does not contain gives -1 and is passed over; the column's text stays
    // registered for a later opening.
    if (i >= 0) displayTexts_[i] = text;
  }
  // Set last, so that Active() is true only after the rows and the display texts are both in
  // place.
  active_ = true;
}

// Keeps the connection, the values and the registered display texts, which is what lets Refresh
// reopen after it.
void TKernelDataSet::Close() {
  clear();
  active_ = false;
}

void TKernelDataSet::Refresh() {
  // A closed data set stays closed, so callers may refresh after a change without first asking
  // whether anyone has it open.
  if (!active_) return;
  Close();
  // Open receives references to this object's own members here; assigning them to themselves
  // leaves them unchanged. A database error passes to the caller and leaves the data set closed.
  Open(db_, values_);
}

// Takes effect at the next Open, not on rows already shown. A second text for the same column
// replaces the first.
void TKernelDataSet::SetDisplayText(const QString& column, DisplayText text) {
  pendingTexts_[column] = std::move(text);
}

QVariant TKernelDataSet::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole) {
    const auto it = displayTexts_.find(index.column());
    // Only the display role is translated: a RACKSLOT of 25 shows as "F - 5", while the edit role
    // still gives 25. Code that needs the number must therefore ask for Qt::EditRole.
    if (it != displayTexts_.end()) return it->second(QSqlQueryModel::data(index, Qt::EditRole));
  }
  return QSqlQueryModel::data(index, role);
}

TdmKernel::TdmKernel(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) { CreateDataSets(); }

TdmKernel::~TdmKernel() = default;

TdmSQLEngine& TdmKernel::Engine() const { return RequireEngine(engine_); }

// Asked of the engine on each call rather than kept, so lookups follow a change of connection. An
// open data set keeps the connection it was opened with until its next Open, and Refresh uses that
// one too.
QSqlDatabase TdmKernel::Kernel() const { return Engine().ConnKernel(); }

void TdmKernel::BooksAfterPost() {
  // Calling an empty std::function would throw, and a program without a listener leaves it empty.
  if (OnBooksAfterPost) OnBooksAfterPost();
}

TKernelDataSet* TdmKernel::AddDataSet(const QString& name, const QString& sql) {
  // The module is the QObject parent and deletes the data set with itself; the map and all callers
  // only borrow the pointer.
  auto* ds = new TKernelDataSet(name, sql, this);
  // Names must be unique: a second data set of the same name would take over the entry, and
  // DataSet could no longer reach the first.
  dataSets_[name] = ds;
  return ds;
}

// Registers statements without running them, so it needs no open kernel. A mistake in a statement
// shows only when its data set is first opened.
void TdmKernel::CreateDataSets() {
  AddDataSet(QStringLiteral("tblRack"), QStringLiteral("SELECT * FROM RACK ORDER BY IDRACK"));
  AddDataSet(QStringLiteral("tblRacks"), QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM RACKS"));
  // The left join keeps a board whose model has no BoardModel row; its BoardModelDescription is
  // then null.
  AddDataSet(QStringLiteral("tblBoard"),
             QStringLiteral("SELECT b.*, bm.DESCRIPTION AS BoardModelDescription FROM BOARD b "
                            "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BOARDMODEL ORDER BY b.IDRACK, b.RACKSLOT"))
      ->SetDisplayText(QStringLiteral("RACKSLOT"), [](const QVariant& v) { return SlotName(v.toInt()); });
  AddDataSet(QStringLiteral("qryBoard"),
             QStringLiteral("SELECT *, bounded(MODEL, 'BoardModel', 'Model') || ' - ' || "
                            "bounded(DESCRIPTION, 'BoardModel', 'Description') AS BoardModelFullDesc FROM BoardModel"));
  // Unlike tblBoard this is an inner join, so a board of an unknown model does not appear.
  AddDataSet(QStringLiteral("qryGenerateBoards"),
             QStringLiteral("SELECT * FROM Board B, BoardModel BM WHERE B.BoardModel = BM.idBoardModel "
                            "ORDER BY idRack, RackSlot"));
  AddDataSet(QStringLiteral("tblDSPFunctions"),
             QStringLiteral("SELECT f.*, t.DESCRIPTION AS FunctionType FROM DSPFUNCTIONS f "
                            "LEFT JOIN DSPFunctionsType t ON t.IDDSPTYPE = f.IdDSPType"));
  AddDataSet(QStringLiteral("tblSystemEvents"),
             QStringLiteral("SELECT e.*, t.Description AS \"Event Type\" FROM SYSTEMEVENTS e "
                            "LEFT JOIN SystemEventsType t ON t.EventType = e.EVENTTYPE"));
  AddDataSet(QStringLiteral("tblExternalResources"), QStringLiteral("SELECT * FROM EXTERNALRESOURCES"));
  AddDataSet(QStringLiteral("tblBooks"), QStringLiteral("SELECT * FROM BOOKS ORDER BY IDBOOK"));
  AddDataSet(QStringLiteral("tblConsoles"), QStringLiteral("SELECT * FROM CONSOLES"));
  // A GPIO resource's hardware id is "(frame,slot,number)"; a board above
  // slot 41 (the controller card, the local panel) reports slot 22.
  AddDataSet(QStringLiteral("tblIOResources"),
             QStringLiteral("SELECT io.*, iot.Description AS DescIOTYPE, bo.IdRack, bo.RackSlot, "
                            "'(' || bo.IdRack || ',' || CASE WHEN bo.RackSlot > 41 THEN 22 ELSE bo.RackSlot END "
                            "|| ',' || io.IONumber || ')' AS HardwareId "
                            "FROM IOResources io, IOTypes iot, Board bo "
                            "WHERE io.IOType = iot.IOType AND io.IdBoard = bo.IdBoard ORDER BY io.IdIOResource"));
  // A line is a microphone line on a microphone card, and on a MADI card
  // where the master-line table marks it. The texts of the card models,
  // line styles and input/output types are read once a statement, bounded,
  // however many lines share them.
  AddDataSet(
      QStringLiteral("qryKernelPhysicalLines"),
      QStringLiteral("WITH ") +
          BoundedTextsTable(QStringLiteral("BoardModels"), QStringLiteral("BoardModel"),
                            {QStringLiteral("IdBoardModel"), QStringLiteral("IdLineStyle")},
                            {QStringLiteral("Model"), QStringLiteral("Description")}) +
          QStringLiteral(", ") +
          BoundedTextsTable(QStringLiteral("LineStyleNames"), QStringLiteral("LineStyles"),
                            {QStringLiteral("IdLineStyle")}, {QStringLiteral("Description")}) +
          QStringLiteral(", ") + IOTypeNames() +
          QStringLiteral(" SELECT k.IdKernelPhysicalLine, k.IdBoard, k.LineNumber, k.LineStyle, k.IOType, "
                         "iot.Description AS IOTypeDesc, bm.Model, bm.Description, ls.Description AS LineStyleDesc, "
                         "b.RackSlot, b.IdRack AS Rack, bm.IdBoardModel, "
                         "CASE WHEN bm.IdBoardModel IN (3, 243) THEN -1 "
                         "WHEN bm.IdBoardModel IN (11, 12, 225, 226) THEN "
                         "CASE WHEN COALESCE(m.IsBoardSlaveMIC, 0) <> 0 THEN -1 ELSE 0 END ELSE 0 END AS IsMIC, "
                         "trim(bm.Model) || ' ' || bm.Description AS BoardModel, "
                         "'(' || b.IdRack || ',' || b.RackSlot || ',' || k.LineNumber || ')' AS HardwareID "
                         "FROM KernelPhysicalLine k "
                         "INNER JOIN Board b ON b.IdBoard = k.IdBoard "
                         "INNER JOIN BoardModels bm ON bm.IdBoardModel = b.BoardModel "
                         "INNER JOIN IOTypeNames iot ON iot.IOType = k.IOType "
                         "INNER JOIN LineStyleNames ls ON ls.IdLineStyle = bm.IdLineStyle "
                         "LEFT JOIN MasterMADINumLineIsMIC m ON m.IdLineNumberMADIMasterSlave = k.LineNumber "
                         "AND m.IdBoardMADIMaster = k.IdBoard "
                         "ORDER BY k.IdKernelPhysicalLine"));
  AddDataSet(QStringLiteral("qryMasterMADINumLineIsMIC"), QStringLiteral("SELECT * FROM MasterMADINumLineIsMIC"));
  // The left join keeps the lines of cards without a QXMADI row, with both links null and InSat1
  // and InSat2 at 0. A link counts as present by being non-null, whatever its value. ORDER BY 1
  // sorts by idKernelLine.
  AddDataSet(
      QStringLiteral("qryLineTypesToGain"),
      QStringLiteral("SELECT KPL.IdKernelPhysicalLine AS idKernelLine, KPL.LineStyle, KPL.IOType, KPL.LineNumber, "
                     "B.BoardModel, QXM.idSatBoard1, QXM.idSatBoard2, "
                     "CASE WHEN QXM.idSatBoard1 IS NULL THEN 0 ELSE 1 END AS InSat1, "
                     "CASE WHEN QXM.idSatBoard2 IS NULL THEN 0 ELSE 1 END AS InSat2 "
                     "FROM KernelPhysicalLine AS KPL LEFT JOIN QXMADI AS QXM ON KPL.IdBoard = QXM.IdBoard "
                     "INNER JOIN Board AS B ON KPL.IdBoard = B.IdBoard ORDER BY 1"));
  // Registers one plain data set per settings table, named "tbl" plus the table: QX401 becomes
  // tblQX401.
  for (const char* table : {"QX401", "QX402", "QX403", "QX413", "QX414", "QX415", "QX416", "QX417", "QX418", "QX419",
                            "QX420", "QXMADI", "QXRVLN"})
    AddDataSet(QStringLiteral("tbl") + QString::fromLatin1(table),
               QStringLiteral("SELECT * FROM ") + QString::fromLatin1(table));
  AddDataSet(QStringLiteral("qryQX417"),
             QStringLiteral("SELECT IdBoard, RackSlot FROM Board WHERE BoardModel = 17 ORDER BY RackSlot"));
  AddDataSet(QStringLiteral("qryQX419"),
             QStringLiteral("SELECT IdBoard, RackSlot FROM Board WHERE BoardModel = 19 ORDER BY RackSlot"));
  AddDataSet(QStringLiteral("tblMAC"), QStringLiteral("SELECT * FROM MAC ORDER BY IdBoard, IdNumber, Total"));
  AddDataSet(QStringLiteral("tblVCCU"), QStringLiteral("SELECT * FROM VCCU"));
  AddDataSet(QStringLiteral("qryVCCU"), QStringLiteral("SELECT * FROM VCCU"));
  AddDataSet(QStringLiteral("tblMonCircuit"), QStringLiteral("SELECT * FROM MonCircuits"));
  AddDataSet(QStringLiteral("tbMainData"), QStringLiteral("SELECT * FROM MainData"));
  AddDataSet(QStringLiteral("tbVersionHWConfig"), QStringLiteral("SELECT * FROM VersionHWConfig"));
  AddDataSet(QStringLiteral("tbVoIp"), QStringLiteral("SELECT * FROM VOIP"));
  AddDataSet(QStringLiteral("qryVoIP"), QStringLiteral("SELECT * FROM VOIP ORDER BY 1, 2"))
      ->SetDisplayText(QStringLiteral("Codec"), [](const QVariant& v) { return VoipCodecText(v.toInt()); });
  AddDataSet(QStringLiteral("qryIOs"),
             QStringLiteral("SELECT B.RackSlot, IO.IONumber, IO.IOType FROM IOResources AS IO "
                            "INNER JOIN Board AS B ON IO.IdBoard = B.IdBoard"));
  AddDataSet(QStringLiteral("qryDSPFunctionsType"), QStringLiteral("SELECT * FROM DSPFunctionsType"));
  AddDataSet(QStringLiteral("qrySystemEventsType"), QStringLiteral("SELECT * FROM SystemEventsType"));
  // A row with a null AUDIO is counted neither here nor in qryMonAudioCir, since a comparison with
  // null is not true.
  AddDataSet(QStringLiteral("qryMonCircuit"),
             QStringLiteral("SELECT count(*) AS Total FROM MonCircuits WHERE AUDIO = 0"));
  // HasAudioMonCircuits runs this same statement through Sql() and reads its first column, so the
  // count must stay there.
  AddDataSet(QStringLiteral("qryMonAudioCir"),
             QStringLiteral("SELECT count(*) AS Total FROM MonCircuits WHERE AUDIO <> 0"));
  AddDataSet(QStringLiteral("qryMonAudioCirSum"),
             QStringLiteral("SELECT count(*) AS Total FROM MonCircuits WHERE SUMBUS <> 0"));
  // The parameter is the link that may stay in the list. With Ethernet cards 5 and 8 both linked,
  // passing 5 makes the inner list {8}, so card 5 is offered and 8 is not. The inner list must
  // stay free of nulls, as NOT IN is never true once the list holds one.
  AddDataSet(
      QStringLiteral("qryQX416Free"),
      QStringLiteral("SELECT IdBoard, RackSlot FROM Board WHERE (BoardModel = 16) AND "
                     "(IdBoard NOT IN (SELECT QX416Link FROM QX415 WHERE QX416Link <> ? AND QX416Link IS NOT NULL)) "
                     "ORDER BY RackSlot"));
  // The second parameter leaves out the board being edited; an id that no board has lists every
  // board of the model.
  AddDataSet(QStringLiteral("qryBoardsSlot"),
             QStringLiteral(
                 "SELECT IdBoard, RackSlot FROM Board WHERE (BoardModel = ?) AND (IdBoard <> ?) ORDER BY RackSlot"));
  AddDataSet(QStringLiteral("qryVoipBoards"),
             QStringLiteral("SELECT RackSlot FROM Board WHERE BoardModel = 19 ORDER BY RackSlot"));
}

TKernelDataSet* TdmKernel::DataSet(const QString& name) const {
  // Uses find rather than the index operator, which would insert a null entry for an unknown name,
  // and the closing sweep would then run into it.
  const auto it = dataSets_.find(name);
  return it == dataSets_.end() ? nullptr : it->second;
}

TKernelDataSet* TdmKernel::OpenQX416Free(int link) {
  TKernelDataSet* ds = DataSet(QStringLiteral("qryQX416Free"));
  // There is one data set per name, so opening it with another link replaces the rows for everyone
  // who holds the pointer. The module keeps ownership.
  ds->Open(Kernel(), {link});
  return ds;
}

TKernelDataSet* TdmKernel::OpenBoardsSlot(int boardModel, int idBoard) {
  TKernelDataSet* ds = DataSet(QStringLiteral("qryBoardsSlot"));
  ds->Open(Kernel(), {boardModel, idBoard});
  return ds;
}

void TdmKernel::SetKernelTablesActive(bool active) {
  BusyCursor busy;
  // What was read of the master-line table is read again after this.
  madiMic_.reset();
  if (active) {
    const QSqlDatabase db = Kernel();
    // When one opening fails, the error leaves the loop before tablesActive_ is changed, so
    // KernelTablesActive() reports the opened state only after all have succeeded.
    for (const char* name : kOpenOrder) DataSet(QString::fromLatin1(name))->Open(db);
  } else {
    for (const char* name : kCloseOrder) DataSet(QString::fromLatin1(name))->Close();
    // The data sets opened on demand close with the others.
    for (auto& [name, ds] : dataSets_) ds->Close();
  }
  tablesActive_ = active;
}

// Data sets that were opened on demand are closed too but not opened again; whoever uses them must
// open them anew.
void TdmKernel::ReopenKernelTables() {
  SetKernelTablesActive(false);
  SetKernelTablesActive(true);
}

void TdmKernel::RefreshKernelLines() { DataSet(QStringLiteral("qryKernelPhysicalLines"))->Refresh(); }

QString TdmKernel::SlotName(int slot) {
  // Slot 21 gives "R - 21", 22 gives "F - 2" and 41 gives "F - 21". Front positions are stored
  // with 20 added, so the first stored front slot is position 2.
  return slot > 21 ? QStringLiteral("F - %1").arg(slot - 20) : QStringLiteral("R - %1").arg(slot);
}

QString TdmKernel::VoipCodecText(int codec) {
  if (codec == 1) return QStringLiteral("G.711");
  if (codec == 2) return QStringLiteral("G.722");
  return QStringLiteral("PCM");
}

// ---------------------------------------------------------------------------
// Lookups

bool TdmKernel::IsExternalResourceActive(int id) {
  return ToBool(
      SqlValue(Kernel(), QStringLiteral("SELECT Active FROM ExternalResources WHERE IdExternalResource = ?"), {id}));
}

bool TdmKernel::OptimizedCodecsActive() { return IsExternalResourceActive(2); }

bool TdmKernel::DspCardRoutingActive() { return IsExternalResourceActive(3); }

bool TdmKernel::HasAudioMonCircuits() {
  // Takes only the statement text from the data set and runs it afresh, so the answer does not
  // depend on the data set being open or up to date.
  return SqlValue(Kernel(), DataSet(QStringLiteral("qryMonAudioCir"))->Sql()).toInt() > 0;
}

int TdmKernel::SumQX417Messages() {
  // SUM over no rows is null, which toInt turns into 0.
  return SqlValue(Kernel(), QStringLiteral("SELECT SUM(Messages) FROM QX417")).toInt();
}

bool TdmKernel::CountQXRVLNInterfaces(int idBoard, int interfaceNo) {
  // With an id of 0 or below, interfaceNo is ignored and any row of the table counts.
  const QVariant n =
      idBoard > 0
          ? SqlValue(Kernel(), QStringLiteral("SELECT count(*) FROM QXRVLN WHERE IdBoard = ? AND Interface = ?"),
                     {idBoard, interfaceNo})
          : SqlValue(Kernel(), QStringLiteral("SELECT count(*) FROM QXRVLN"));
  return n.toInt() > 0;
}

bool TdmKernel::CountLocalPanelBoards() {
  return SqlValue(Kernel(), QStringLiteral("SELECT count(*) FROM Board WHERE BOARDMODEL = ?"), {50}).toInt() > 0;
}

bool TdmKernel::CountClusterIPUses(const QString& address, int idRack) {
  // The frame's own row is left out, so saving a frame with its address unchanged is not taken for
  // a clash. For a frame not yet stored, pass an id that no row has.
  return SqlValue(Kernel(), QStringLiteral("SELECT count(*) AS NUMIP FROM rack WHERE ClusterIP = ? AND idRack <> ?"),
                  {address, idRack})
             .toInt() > 0;
}

void TdmKernel::GetModelLineCounts(int model, int& inputs, int& outputs) {
  // Set before the query, so that both are defined when the model has no row.
  inputs = outputs = 0;
  QSqlQuery q = OpenSql(
      Kernel(), QStringLiteral("SELECT NumInputs, NumOutputs FROM BoardModel BM WHERE idBoardModel = ?"), {model});
  if (q.next()) {
    inputs = q.value(0).toInt();
    outputs = q.value(1).toInt();
  }
  q.finish();
}

void TdmKernel::DeleteVoipSlot(int slot, const QSqlDatabase& connection) {
  // A default-constructed QSqlDatabase is invalid and selects the kernel. Passing a connection
  // makes the deletion part of any transaction open on it.
  const QSqlDatabase db = connection.isValid() ? connection : Kernel();
  ExecSql(db, QStringLiteral("DELETE FROM VOIP WHERE SLOT = ?"), {slot});
}

void TdmKernel::DeleteVoipChannel(int slot, int channel) {
  ExecSql(Kernel(), QStringLiteral("DELETE FROM VoIp WHERE (Slot = ?) AND (Channel = ?)"), {slot, channel});
}

bool TdmKernel::FindVoipChannel(int slot, int channel) {
  // EXISTS yields 0 or 1 and can stop at the first match, where a count would go through all of
  // them.
  return SqlValue(Kernel(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM VoIp WHERE (Slot = ?) AND (Channel = ?))"),
                  {slot, channel})
             .toInt() != 0;
}

bool TdmKernel::HasVoipChannels() {
  return SqlValue(Kernel(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM VoIp)")).toInt() != 0;
}

bool TdmKernel::HasRVLNRouter() {
  return SqlValue(Kernel(), QStringLiteral("SELECT COUNT(*) FROM BOARD WHERE BOARDMODEL = ?"), {113}).toInt() > 0;
}

int TdmKernel::NextBookHWId() {
  // Over an empty table MAX is null and so is null + 1, which COALESCE turns into 1. With ids 3
  // and 7 the answer is 8; gaps are not filled.
  return SqlValue(Kernel(), QStringLiteral("SELECT COALESCE(MAX(BookHWId) + 1, 1) FROM Books")).toInt();
}

// ---------------------------------------------------------------------------
// Books

int TdmKernel::AddBook() {
  TdmSQLEngine& engine = Engine();
  const QString unknown = Translate(QStringLiteral("Unknown"));
  QSqlQuery q = OpenSql(engine.ConnKernel(),
                        QStringLiteral("INSERT INTO BOOKS (NAME, ALIAS, IsActive, IsBackup, Send, Wait) "
                                       "VALUES (?, ?, 0, 0, 0, 0)"),
                        {unknown, unknown});
  // Read before the statement is finished; the id names the book's file and is what the caller
  // gets back.
  const int id = q.lastInsertId().toInt();
  q.finish();
  // Listeners run before the book's file is copied, so they may read the BOOKS row but must not
  // count on the file.
  BooksAfterPost();

  QString fileName;
  CopyBookFile(-1, id, fileName);
  engine.OpenBookFile(fileName);
  // The new book is the open book from here on (deleting or compacting the
  // "open book" must mean this one).
  engine.OpenBookId = id;
  // Comes after OpenBookFile because the kernel is attached to the book that is open at that
  // moment.
  RelinkKernelTables();
  CreateMissingKernelLinks();
  UpgradeBook(engine);
  return id;
}

void TdmKernel::CopyBookFile(int sourceId, int targetId, QString& fileName) {
  TdmSQLEngine& engine = Engine();
  const QString source = sourceId == -1 ? engine.EmptyBookFileName() : engine.BookFileName(sourceId);
  // Set before the copy starts, so the caller has the target's name even when the copy fails.
  fileName = engine.BookFileName(targetId);
  // Copied beside the target and renamed over it, so the target is either
  // the old file or the complete copy; the copy is one committed state of
  // the source, which the operator's program may be writing.
  const QString temp = fileName + QStringLiteral(".copy");
  // Clears away what an interrupted earlier copy may have left under the same name.
  QFile::remove(temp);
  QString why;
  // On failure the function returns here, before the target is touched; the reason goes only to
  // the log.
  if (!CopyDatabaseWhole(source, temp, &why)) {
    qCWarning(lcDb) << "Book" << source << "not copied to" << temp << ":" << why;
    return;
  }
  // A new book is the user's alone (0600), a replaced one keeps its mode;
  // either way a copy of a file marked read-only (a template on a read-only
  // medium) is a working database.
  SetNewFileMode(temp, fileName);
  // Adds the write bits to the mode already set instead of replacing it, so the other bits stay as
  // they are.
  QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
  // The old target must still be there for SetNewFileMode above, which carries its mode over, and
  // must be gone for the rename below, since QFile::rename does not overwrite an existing file.
  QFile::remove(fileName);
  if (!QFile::rename(temp, fileName)) {
    qCWarning(lcDb) << "Book copy" << temp << "not renamed to" << fileName;
    QFile::remove(temp);
  }
}

void TdmKernel::RelinkKernelTables() { Engine().AttachKernelToBook(); }

// Makes the same call as RelinkKernelTables, so the order of the two does not matter; both need an
// open book.
void TdmKernel::CreateMissingKernelLinks() { Engine().AttachKernelToBook(); }

void TdmKernel::SetActiveBook(int idBook) {
  // The IsActive condition limits the write to rows that change. An id that no book has clears the
  // flag everywhere. Unlike SetAllBooksWait, this does not call BooksAfterPost.
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE BOOKS SET IsActive = 0 WHERE IsActive <> 0 AND IDBOOK <> ?"),
          {idBook});
}

int TdmKernel::GetActiveBookId() {
  // The order makes the answer definite should several books be flagged: the lowest id wins.
  const QVariant id =
      SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IsActive <> 0 ORDER BY IDBOOK"));
  return id.isValid() ? id.toInt() : 0;
}

void TdmKernel::NewHardwareVersion(bool markBooksWait) {
  // With markBooksWait false, only the stamp changes and the books keep their Wait flags.
  StoreConfigId();
  if (markBooksWait) SetAllBooksWait();
}

void TdmKernel::StoreConfigId() {
  // An update without a condition: every row gets the same stamp, and an empty table stays empty.
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE VersionHWConfig SET IdConfig = ?"), {NewConfigId()});
}

QString TdmKernel::NewConfigId() {
  // The digest is taken over the text form, braces and hyphens included (38 characters), not over
  // the 16 raw bytes. The stamp is 32 bits wide, so it tells configurations apart but is not
  // guaranteed to be unique.
  const QByteArray guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
  QString hex;
  // StringDigest answers 0 on success and leaves the hex text in its last argument.
  if (StringDigest(kConfigIdDigest, QByteArrayView(guid), hex) != 0) return QString();
  return hex;
}

void TdmKernel::SetAllBooksWait() {
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE BOOKS SET Wait = -1"));
  // Called once after the statement, not once per book, and even when there are no books.
  BooksAfterPost();
}

}  // namespace talmaro
