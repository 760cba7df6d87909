/*
 * Brings an existing SQLite database, either the kernel or a book, up to the tables, columns, rows
 * and views that the program expects. UpgradeKernel and UpgradeBook build an object on the
 * engine's connection and run numbered steps in order inside one TSqlChange, so an error that
 * escapes a step undoes the whole run. A step usually starts with a probe, a query that compiles
 * or finds a row once the step is done, which lets the run repeat at later connects. The guard
 * given to RunStep decides whether a failure ends the run, is logged and passed over, or rolls
 * back the step, with or without a message. Order matters: kernel step 44 converts columns created
 * in steps 13 and 23, and the book's last views read columns added in step 30.
 */
#include "database/udmMatrixdbUpgrade.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <utility>
#include <vector>

#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

using Guard = TdmMatrixdbUpgrade::Guard;

// The messages of the steps that report their failure. They are shown as
// they stand, without translation.
constexpr const char* kMsgBackup = "Cannot upgrade database! Backup module won\u00B4t be available!";
constexpr const char* kMsgQX403 = "Cannot upgrade database! QX403 new features won\u00B4t be available!";
constexpr const char* kMsgQX402 = "Cannot upgrade database! QX402 new features won\u00B4t be available!";
constexpr const char* kMsgNtp = "Cannot upgrade database! NTP server new features won\u00B4t be available!";
constexpr const char* kMsgMadiMic = "Cannot upgrade database! MADILineIsMic new features won\u00B4t be available!";
constexpr const char* kMsgQX203MH = "Cannot upgrade database! QX203MH new features won\u00B4t be available!";
constexpr const char* kMsgGpis = "Cannot upgrade database! Controller GPIs new features won`t be available!";
constexpr const char* kMsgActions = "Cannot upgrade database! Actions new features won`t be available!";
constexpr const char* kMsgDspOverload = "Cannot upgrade database! DSP overload new features won`t be available!";
constexpr const char* kMsgTouchPanel = "Cannot upgrade database! Touch Panel module won\u00B4t be available!";
constexpr const char* kMsgFullLine = "Cannot upgrade database! KernelFullLine new features won\u00B4t be available!";
constexpr const char* kMsgCrossOutput =
    "Cannot upgrade database! BookCrossLayerOutput new features won`t be available!";
constexpr const char* kMsgMpxEncoding =
    "Cannot upgrade database! BookLogicMpxEncoding new features won`t be available!";
constexpr const char* kMsgConnections = "Cannot upgrade database! BookConnections new features won`t be available!";
constexpr const char* kMsgCrossInput = "Cannot upgrade database! BookCrossLayerInput new features won`t be available!";

// Several messages contain the accent U+00B4, which takes two bytes in UTF-8. The conversion
// therefore relies on narrow literals being stored as UTF-8; read as Latin-1, the accent would
// become two characters.
QString S(const char* text) { return QString::fromUtf8(text); }

// A card table of the later card families: IdBoard, the columns (with any
// constraints of their own), the key on IdBoard and the link to the board,
// whose deletion takes the row with it.
QString CardTable(const char* table, const char* columns) {
  // The two-argument arg() fills both markers in one pass, so a percent sign inside the column
  // list is not taken for a marker. CardTable("QX418", "IP TEXT(15), Mac TEXT(12)") names its
  // constraints PK_QX418 and fk_Board_QX418. The list must not be empty or end in a comma, because
  // a comma follows it here. Constraints of its own must stand at its end, since SQLite accepts
  // table constraints only after the last column.
  return QStringLiteral(
             "CREATE TABLE %1 (IdBoard INTEGER NOT NULL, %2, CONSTRAINT PK_%1 PRIMARY KEY (IdBoard), "
             "CONSTRAINT fk_Board_%1 FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) "
             "ON UPDATE CASCADE ON DELETE CASCADE)")
      .arg(S(table), S(columns));
}

// The temporary views of a book that read kernel tables.
const char* kFullLineIdView =
    "CREATE TEMP VIEW vKernel_FullLineId (IdKernelPhysicalLine, IdRack, RackSlot, LineNumber, IdBoard, "
    "BoardModel, LineStyle) AS "
    "SELECT kpl.IdKernelPhysicalLine, b.IdRack, b.RackSlot, kpl.LineNumber, kpl.IdBoard, b.BoardModel, "
    "kpl.LineStyle "
    "FROM Kernel.KernelPhysicalLine kpl LEFT JOIN Kernel.Board b ON b.IdBoard = kpl.IdBoard";
// The view joins the book's main schema to the attached Kernel schema. SQLite lets only a
// temporary view reach across databases, so it cannot be stored in the book file. It gives one row
// per layer of a physical line; a line without a layer or without a matching kernel line gives
// none. Frequency and BitRate exist from book step 11 on, so the view can be read only after that
// step.
const char* kMpxEncodingView =
    "CREATE TEMP VIEW vBook_LogicLineMpxEncoding (IdLogicLine, CrossLayer, IdBoard, LineNumber, Frequency, "
    "BitRate) AS "
    "SELECT PLLayers.IdLogicLine, PLLayers.CrossLayer, kpl.IdBoard, kpl.LineNumber, PhysicLines.Frequency, "
    "PhysicLines.BitRate "
    "FROM main.PhysicLines "
    "INNER JOIN main.PLLayers ON PLLayers.IdPhysicLine = PhysicLines.IdPhysicLine "
    "INNER JOIN Kernel.KernelPhysicalLine kpl ON PhysicLines.IdKernelLine = kpl.IdKernelPhysicalLine";

// Makes a temporary view and proves that it can be read. A view of the same name is dropped from
// both schemas first: the one in temp would block the CREATE, and one in main would stay behind in
// the book file. SQLite stores a view without resolving its tables or columns, so a successful
// CREATE proves nothing yet; compiling the check query does.
void CreateTempView(const QSqlDatabase& db, const QString& name, const char* definition, const QString& check) {
  ExecSql(db, QStringLiteral("DROP VIEW IF EXISTS temp.") + name);
  ExecSql(db, QStringLiteral("DROP VIEW IF EXISTS main.") + name);
  ExecSql(db, S(definition));
  if (!Compiles(db, check)) {
    // Compiles returns only yes or no, so the check is prepared once more on a query object of
    // this function to obtain the error text for the exception.
    QSqlQuery q(db);
    q.prepare(check);
    throw EDatabaseError(q.lastError().text());
  }
}

// Naming four columns, rather than selecting all, also turns down an existing view of this name
// that lacks one of them, and the view is then made anew.
const QString kFullLineIdCheck =
    QStringLiteral("SELECT IdBoard, BoardModel, LineNumber, LineStyle FROM vKernel_FullLineId");
const QString kMpxEncodingCheck = QStringLiteral("SELECT * FROM vBook_LogicLineMpxEncoding");

}  // namespace

// One row per layer of a line that can act as an input. Line types 1 and 9 are identified by
// IdHwLogicLine and the others by IdHwLogicIO; BookConnectionsViewSql applies the same rule, so
// the two must change together. The LEFT JOIN keeps layers that have no physical line, with nulls
// in the physical columns. ReplaceView compares this text with the one SQLite stored, so even a
// changed space makes books rewrite the view at their next open.
QString BookCrossLayerInputViewSql() {
  return QStringLiteral(
      "CREATE VIEW vBook_CrossLayerInput (InputIdHwLogicLine, InputIdPhysicLine, InputTDMPos, InputCrossLayer, "
      "InputIdSignalType, InputIdRoutingMode, InputIOType, InputTdmInPos, InputKernelLine, InputIdLogicLine, "
      "InputLogicLineType, InputAllowMixing) AS "
      "SELECT CASE WHEN llInput.IdLogicLineType IN (1, 9) THEN llInput.IdHwLogicLine ELSE llInput.IdHwLogicIO END, "
      "plInput.IdPhysicLine, layerInput.TdmPos, layerInput.CrossLayer, plInput.IdSignalType, "
      "llInput.IdRoutingMode, plInput.IOType, layerInput.TdmInPos, plInput.IdKernelLine, llInput.IdLogicLine, "
      "llInput.IdLogicLineType, llInput.AllowMixing "
      "FROM LogicLines llInput "
      "INNER JOIN PLLayers layerInput ON layerInput.IdLogicLine = llInput.IdLogicLine "
      "LEFT JOIN PhysicLines plInput ON plInput.IdPhysicLine = layerInput.IdPhysicLine "
      "WHERE llInput.IdLogicLineType IN (1, 3, 4, 8, 9)");
}

// The output counterpart of the input view: types 3, 4 and 8 appear in both, and here the key is
// IdHwLogicLine for each type. Book step 9 uses this text only when the stored view lacks
// OutputAllowMixing or cannot be read. A later change to the text alone therefore does not reach a
// book whose view already has that column, unlike the two views of steps 40 and 41.
QString BookCrossLayerOutputViewSql() {
  return QStringLiteral(
      "CREATE VIEW vBook_CrossLayerOutput (OutputIdHwLogicLine, OutputIdPhysicLine, OutputTDMPos, "
      "OutputCrossLayer, OutputIdSignalType, OutputIOType, OutputTdmInPos, OutputKernelLine, OutputIdLogicLine, "
      "OutputLogicLineType, OutputAllowMixing) AS "
      "SELECT llOutput.IdHwLogicLine, plOutput.IdPhysicLine, layerOutput.TdmPos, layerOutput.CrossLayer, "
      "plOutput.IdSignalType, plOutput.IOType, layerOutput.TdmInPos, plOutput.IdKernelLine, "
      "llOutput.IdLogicLine, llOutput.IdLogicLineType, llOutput.AllowMixing "
      "FROM LogicLines llOutput "
      "INNER JOIN PLLayers layerOutput ON layerOutput.IdLogicLine = llOutput.IdLogicLine "
      "LEFT JOIN PhysicLines plOutput ON plOutput.IdPhysicLine = layerOutput.IdPhysicLine "
      "WHERE llOutput.IdLogicLineType IN (2, 3, 4, 5, 8)");
}

// Lists the connections that are made or protected: a row needs Connected other than 0 or a
// ProtectPriority above -1. Direction is the text '1' for a made connection and '0' for one that
// is listed only for its protection. InputLine is matched against IdHwLogicLine for input types 1
// and 9 and against IdHwLogicIO for the rest. Both joins to LogicLineTypes are inner joins, so a
// line whose type has no row there drops out of the view. The columns from IdColor to Comment come
// from book step 30.
QString BookConnectionsViewSql() {
  return QStringLiteral(
      "CREATE VIEW vBook_Connections (InputName, InputAlias, InputLevelGain, InputDescLineType, InputProfile, "
      "Direction, OutputName, OutputAlias, OutputLevelGain, OutputDescLineType, OutputProfile, IdConnection, "
      "InputLogicLineType, OutputLogicLineType, InputLine, OutputLine, InputIdHwLogicLine, OutputIdHwLogicLine, "
      "ProtectPriority, ConnectPriority, IdColor, IdUser, DateTimeInfo, IdConnType, Comment) AS "
      "SELECT inp.Name, inp.Alias, inp.LevelGain, tin.Description, inp.IdAccessProfile, "
      "CASE WHEN sta.Connected <> 0 THEN '1' ELSE '0' END, "
      "oup.Name, oup.Alias, oup.LevelGain, tou.Description, oup.IdAccessProfile, sta.IdConnection, "
      "inp.IdLogicLineType, oup.IdLogicLineType, sta.InputLine, sta.OutputLine, "
      "CASE WHEN inp.IdLogicLineType IN (1, 9) THEN inp.IdHwLogicLine ELSE inp.IdHwLogicIO END, "
      "oup.IdHwLogicLine, sta.ProtectPriority, sta.ConnectPriority, sta.IdColor, sta.IdUser, "
      "sta.DateTimeInfo, sta.IdConnType, sta.Comment "
      "FROM StatusConnections sta "
      "INNER JOIN LogicLines oup ON oup.IdHwLogicLine = sta.OutputLine "
      "INNER JOIN LogicLineTypes tou ON tou.IdLogicLineType = oup.IdLogicLineType "
      "INNER JOIN LogicLines inp ON ((inp.IdLogicLineType IN (1, 9) AND inp.IdHwLogicLine = sta.InputLine) "
      "OR (inp.IdLogicLineType NOT IN (1, 9) AND inp.IdHwLogicIO = sta.InputLine)) "
      "INNER JOIN LogicLineTypes tin ON tin.IdLogicLineType = inp.IdLogicLineType "
      "WHERE inp.IdLogicLineType IN (1, 3, 4, 8, 9) AND oup.IdLogicLineType IN (2, 3, 4, 5, 8) "
      "AND (sta.Connected <> 0 OR sta.ProtectPriority > -1)");
}

// QSqlDatabase is a handle to a connection, so moving it in opens nothing new: the steps work on
// the very connection the engine holds, with its attached databases and temporary views.
TdmMatrixdbUpgrade::TdmMatrixdbUpgrade(QSqlDatabase db, IUserQuestions& questions)
    : db_(std::move(db)), questions_(questions) {}

// Makes both temporary views without running any upgrade step. Temporary views vanish with their
// connection, so each new connection to a book needs them again. In contrast to CreateTempView
// nothing is checked here: on a book that still lacks a column the CREATE succeeds, and the error
// appears when the view is first read.
void TdmMatrixdbUpgrade::CreateKernelViews(const QSqlDatabase& book) {
  for (const auto& [name, definition] :
       {std::pair{"vKernel_FullLineId", kFullLineIdView}, std::pair{"vBook_LogicLineMpxEncoding", kMpxEncodingView}}) {
    ExecSql(book, QStringLiteral("DROP VIEW IF EXISTS temp.") + S(name));
    ExecSql(book, S(definition));
  }
}

// ---------------------------------------------------------------------------
// Probes and statements

bool TdmMatrixdbUpgrade::Opens(const QString& sql) { return Compiles(db_, sql); }

// Answers false for an empty result, but also when the query cannot be prepared or run, so a
// missing table looks like a missing row. A step that adds something when the row is absent then
// goes ahead and meets the real SQL error in its own statement, where its guard deals with it.
bool TdmMatrixdbUpgrade::HasRow(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return false;
  for (const QVariant& v : values) q.addBindValue(v);
  return q.exec() && q.next();
}

// A query that gives no value counts as 0, because an invalid QVariant converts to 0. Callers
// treat 0 as "row missing" and insert it.
int TdmMatrixdbUpgrade::Count(const QString& sql) { return SqlValue(db_, sql).toInt(); }

// Returns the first column of the first row as an integer. A failed query, an empty result and a
// value that is not a number all give nullopt, which compares unequal to every key, so callers can
// test the result directly against an expected id.
std::optional<qint64> TdmMatrixdbUpgrade::Value(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return std::nullopt;
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec() || !q.next()) return std::nullopt;
  bool ok = false;
  const qint64 v = q.value(0).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

bool TdmMatrixdbUpgrade::ColumnExists(const QString& table, const QString& column) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("PRAGMA main.table_info(") + table + QStringLiteral(")"))) return false;
  while (q.next())
    if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TdmMatrixdbUpgrade::Exec(const QString& sql, const QVariantList& values) { ExecSql(db_, sql, values); }

void TdmMatrixdbUpgrade::AddColumns(const QString& table, const QStringList& columnDefs) {
  // The namespace must be written out: inside the class the member of the same name hides the free
  // function, and the call with three arguments would not compile.
  talmaro::AddColumns(db_, table, columnDefs);
}

// Adds one column if the probe, a complete SELECT naming it, does not compile. The optional first
// values are the SET part of an UPDATE. A failure follows the guard, but there is no message text,
// so TransactionMessage would inform nobody. A probe also fails when the table itself is missing;
// the ALTER then fails too, which ends the run if the step is unguarded and is merely logged if it
// is tolerant.
void TdmMatrixdbUpgrade::AddColumnStep(Guard guard, const char* probe, const char* table, const char* column,
                                       const char* firstValues) {
  if (Opens(S(probe))) return;
  RunStep(guard, nullptr, [&] {
    Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(S(table), S(column)));
    // The UPDATE has no WHERE because the column is new and no row has a value in it yet. It runs
    // only together with the ALTER, so values entered later are not overwritten. For SpeedDuplex,
    // for example, existing QX416 rows get 2 once.
    if (firstValues) Exec(QStringLiteral("UPDATE %1 SET %2").arg(S(table), S(firstValues)));
  });
}

// Runs one step and applies its guard. Unguarded lets the exception through to the caller, so the
// run's commit is not reached. Tolerant logs it and goes on, but has no savepoint: statements of
// the body that succeeded before the failure stay. The two transaction guards undo the whole step
// and let the run continue, and TransactionMessage also tells the user. Only EDatabaseError is
// handled; other exceptions pass through under every guard.
void TdmMatrixdbUpgrade::RunStep(Guard guard, const char* message, const std::function<void()>& body) {
  switch (guard) {
    case Guard::Unguarded:
      body();
      return;
    case Guard::Tolerant:
      try {
        body();
      } catch (const EDatabaseError& e) {
        // A step that may fail on a book an older upgrade already touched.
        qCWarning(lcDb) << "Upgrade step left as it was:" << e.Message();
      }
      return;
    case Guard::Transaction:
    case Guard::TransactionMessage:
      break;
  }
  // A savepoint: the step's change nests in the run's own.
  bool failed = false;
  // Two levels are needed. The inner handler covers the body and the commit, while the change
  // object still exists and can be rolled back. The outer one covers what happens outside that:
  // the change that cannot be opened in the first place, or an error from the rollback itself.
  try {
    TSqlChange change(db_);
    try {
      body();
      change.Commit();
    } catch (const EDatabaseError& e) {
      qCWarning(lcDb) << "Upgrade step rolled back:" << e.Message();
      change.Rollback();
      failed = true;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "Upgrade step not run, no savepoint:" << e.Message();
    failed = true;
  }
  // The user is told after the change object has gone out of scope, so the step's savepoint is not
  // held open while the notice is shown. The run's own change is still open at this point.
  if (failed && guard == Guard::TransactionMessage && message) questions_.Inform(S(message), TNoticeKind::Error);
}

// The caller fixes the key, because later probes and updates look models up by number. The five
// numbers after the description are GPIs, GPOs, inputs, outputs and slots: the row for model 225
// ends in 0, 0, 64, 64, 1, which means no GPIs or GPOs, 64 inputs, 64 outputs and one slot.
void TdmMatrixdbUpgrade::InsertBoardModel(int id, int style, const char* model, const char* description, int gpi,
                                          int gpo, int inputs, int outputs, int slots) {
  Exec(QStringLiteral("INSERT INTO BoardModel (IdBoardModel, IdLineStyle, Model, Description, NumGPI, NumGPO, "
                      "NumInputs, NumOutputs, NumSlots) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
       {id, style, S(model), S(description), gpi, gpo, inputs, outputs, slots});
}

// The key is left out and assigned by the database, so the order of the calls decides which number
// an event gets. Kernel steps 16, 17 and 19 depend on this, and new events belong after the
// existing ones.
void TdmMatrixdbUpgrade::InsertSystemEvent(const char* name, const char* description) {
  Exec(QStringLiteral("INSERT INTO SystemEvents (Name, Description, EventType) VALUES (?, ?, 1)"),
       {S(name), S(description)});
}

// Keeps a stored view identical to its definition in the code. The drop and the create share one
// savepoint, so when the new view cannot be made or read the old one comes back and the user gets
// the message.
void TdmMatrixdbUpgrade::ReplaceView(const QString& name, const QString& definition, const char* message) {
  const QVariant stored = SqlValue(
      db_, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"),
      {name});
  // Nothing is written only if the view exists, has exactly this text and can be read. SQLite
  // keeps the text of the CREATE statement but normalises its beginning, so a definition must
  // start with "CREATE VIEW name", in capitals with single spaces and without a schema prefix.
  // Otherwise the texts would differ at every open and the view would be rewritten each time.
  if (stored.isValid() && stored.toString() == definition && Opens(QStringLiteral("SELECT * FROM ") + name)) return;
  RunStep(Guard::TransactionMessage, message, [&] {
    Exec(QStringLiteral("DROP VIEW IF EXISTS main.") + name);
    Exec(definition);
    // CREATE VIEW succeeds even if a table or column is missing, so the new view is read at once.
    // Throwing inside the body makes RunStep undo the DROP as well.
    if (!Opens(QStringLiteral("SELECT * FROM ") + name))
      throw EDatabaseError(QStringLiteral("View ") + name + QStringLiteral(" cannot be read"));
  });
}

// ---------------------------------------------------------------------------
// Kernel

bool TdmMatrixdbUpgrade::RunKernelSteps() {
  // Cleared at the start because step 8 reads it: it must tell only whether this run, not an
  // earlier one of the same object, added the column in step 2.
  qx403Upgraded_ = false;
  // One change for the whole run: a run that fails leaves the file as it
  // was, not half upgraded.
  TSqlChange run(db_);
  KernelSteps1To12();
  KernelSteps13To30();
  KernelSteps31To44();
  KernelSteps45To60();
  // An exception from a step skips this commit and goes on to the caller. The function therefore
  // reports failure by exception, and its return value is only ever true.
  run.Commit();
  return true;
}

// The first steps, mostly guarded with a message, so one missing feature does not stop the others.
// Steps 2 and 8 belong together: step 2 sets qx403Upgraded_ and step 8 resets gains only in that
// same run. Steps 9 to 12 test data rather than structure and correct it whenever it differs.
void TdmMatrixdbUpgrade::KernelSteps1To12() {
  // 1. Configuration backups.
  if (!Opens(QStringLiteral("Select count(*) From BackupConfig")))
    RunStep(Guard::TransactionMessage, kMsgBackup,
            [&] { Exec(QStringLiteral("CREATE TABLE BackupConfig (DoBackupBeforeUpload BIT, LastBackup DATETIME)")); });

  // 2. Microphone types of the microphone card.
  if (!Opens(QStringLiteral("Select MicType From QX403")))
    RunStep(Guard::TransactionMessage, kMsgQX403, [&] {
      Exec(QStringLiteral("ALTER TABLE QX403 ADD COLUMN MicType INTEGER"));
      // Set after the ALTER, so when the column cannot be added the flag stays false and step 8
      // leaves the gains alone.
      qx403Upgraded_ = true;
    });

  // 3. Sample rates of the digital line card; outputs (lines above 8, and
  // every line of the output version) run at the first rate.
  if (!Opens(QStringLiteral("Select Frequency From QX402")))
    RunStep(Guard::TransactionMessage, kMsgQX402, [&] {
      Exec(QStringLiteral("ALTER TABLE QX402 ADD COLUMN Frequency INTEGER"));
      Exec(
          QStringLiteral("UPDATE QX402 SET Frequency = 0 WHERE LineNumber > 8 "
                         "OR idBoard IN (SELECT IdBoard FROM Board WHERE BoardModel = 7)"));
    });

  // 4. Hardware frame numbers.
  if (!Opens(QStringLiteral("Select IDHWFrame From Rack"))) {
    // The ALTER stands outside the try block, so failing to add the column ends the run. Only the
    // copying of the ids may fail, and the new column then stays. With it, rack 3 starts with
    // hardware number 3.
    Exec(QStringLiteral("ALTER TABLE Rack ADD COLUMN IDHWFrame INTEGER"));
    try {
      Exec(QStringLiteral("UPDATE Rack SET IdHWFrame = IDRack"));
    } catch (const EDatabaseError& e) {
      // The frames keep no hardware number until one is entered.
      qCWarning(lcDb) << "Frames' hardware numbers not set from their ids:" << e.Message();
    }
  }

  // 5. Feature switches. The row carries its key: readers find it by key 1.
  if (!Opens(QStringLiteral("Select Description , Active From ExternalResources")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      AddColumns(QStringLiteral("ExternalResources"),
                 {QStringLiteral("Description TEXT(255)"), QStringLiteral("Active BIT")});
      // INSERT with SELECT and NOT EXISTS writes the row only if key 1 is free, so a switch that
      // is already there keeps its contents. A new one starts with Active at 0. The columns must
      // be added first, since the statement names them.
      Exec(QStringLiteral("INSERT INTO ExternalResources (IdExternalResource, Name, Description, Active) "
                          "SELECT 1, ?, ?, 0 WHERE NOT EXISTS "
                          "(SELECT 1 FROM ExternalResources WHERE IdExternalResource = 1)"),
           {QStringLiteral("Force Schedule Status"),
            QStringLiteral("Forces schedule status when restoring the system after a power off. It overrides the "
                           "status before the power off and sets the programmed schedule status.")});
    });

  // 6. NTP settings of the frames.
  if (!Opens(QStringLiteral("Select NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone From Rack")))
    RunStep(Guard::TransactionMessage, kMsgNtp, [&] {
      AddColumns(QStringLiteral("Rack"),
                 {QStringLiteral("NTPServerIP TEXT(15)"), QStringLiteral("NTPPoolInterval INTEGER"),
                  QStringLiteral("LocalNTPServer BIT"), QStringLiteral("IdTimeZone INTEGER")});
    });

  // 7. The MADI master-line table.
  if (!Opens(QStringLiteral("Select IdBoardMADIMaster, IdLineNumberMADIMasterSlave, IdRackSlave, IdBoardSlave, "
                            "IdBoardSlaveModel, IdBoardSlaveTDM, IsBoardSlaveMIC From MasterMADINumLineIsMIC")))
    RunStep(Guard::TransactionMessage, kMsgMadiMic, [&] {
      Exec(QStringLiteral(
          "CREATE TABLE MasterMADINumLineIsMIC (IdBoardMADIMaster INTEGER, IdLineNumberMADIMasterSlave INTEGER, "
          "IdRackSlave INTEGER, IdBoardSlave INTEGER, IdBoardSlaveModel INTEGER, IdBoardSlaveTDM INTEGER, "
          "IsBoardSlaveMIC BIT, "
          "CONSTRAINT PK_MADINumLineIsMIC PRIMARY KEY (IdBoardMADIMaster, IdLineNumberMADIMasterSlave))"));
    });

  // 8. Output lines of the microphone card at gain 12. This is done once, in
  // the connect that brings the card's table to its current form (step 2):
  // done at every connect it would take back every gain set since.
  if (qx403Upgraded_ && HasRow(QStringLiteral("Select IdBoard From QX403 Where LineNumber>4 AND Gain<>12")))
    RunStep(Guard::TransactionMessage, kMsgQX203MH,
            [&] { Exec(QStringLiteral("UPDATE QX403 SET Gain = 12 WHERE LineNumber > 4 AND Gain <> 12")); });

  // 9. Controller cards have at least 7 GPIs (every connect).
  if (HasRow(QStringLiteral("SELECT 1 FROM BoardModel WHERE IdBoardModel IN (30, 31) AND NumGPI < 7")))
    RunStep(Guard::TransactionMessage, kMsgGpis, [&] {
      // The condition on NumGPI is repeated in the UPDATE, so if only one of the two models is
      // below 7 the other keeps its higher number.
      Exec(QStringLiteral("UPDATE BoardModel SET NumGPI = 7 WHERE IdBoardModel IN (30, 31) AND NumGPI < 7"));
    });

  // 10, 11. Names of the actions 3 and 15.
  const auto nameAction = [&](int id, const char* name) {
    // LIKE is used without wildcards, so it compares the whole name but ignores the case of ASCII
    // letters. If the name is found under the wanted id there is nothing to do. If it is found
    // under another id, or not at all (nullopt), the action with the wanted id is renamed.
    const auto found = Value(QStringLiteral("SELECT IdAction FROM Actions WHERE Name LIKE ?"), {S(name)});
    if (found == id) return;
    RunStep(Guard::TransactionMessage, kMsgActions, [&] {
      Exec(QStringLiteral("UPDATE Actions SET Name = ? WHERE IdAction = ?"), {S(name), id});
    });
  };
  nameAction(3, "View Schedule Status");
  nameAction(15, "View Active Vumeters");

  // 12. Event 5 reports DSP overloads.
  if (Value(QStringLiteral("SELECT IdSystemEvent FROM SystemEvents WHERE Name LIKE 'CARDMALF'")) == 5)
    RunStep(Guard::TransactionMessage, kMsgDspOverload, [&] {
      // The rename is its own mark: once event 5 is called DSPOVER, the probe no longer finds
      // CARDMALF under key 5 and the step is not repeated. A book-keeping column is not needed.
      Exec(QStringLiteral(
          "UPDATE SystemEvents SET Name = 'DSPOVER', Description = 'DSP Overload' WHERE IdSystemEvent = 5"));
    });
}

// Adds the card families. A model row in BoardModel marks its step as done, so the row and the
// card's table must be made together. These blocks run unguarded: if a table fails, the exception
// undoes the model row with the rest of the run, and the next connect tries again.
void TdmMatrixdbUpgrade::KernelSteps13To30() {
  const auto noModel = [&](int id) {
    return !HasRow(QStringLiteral("Select * From BoardModel Where IdBoardModel = %1").arg(id));
  };

  // 13. The multiplexer card.
  if (noModel(15)) {
    // DigIntTypes comes before QX415, whose Link column refers to it. Its keys 0, 1 and 2 are
    // fixed here as the values that Link may hold.
    Exec(
        QStringLiteral("CREATE TABLE DigIntTypes (IdLink INTEGER NOT NULL, Name TEXT(30), "
                       "CONSTRAINT PK_DigIntTypes PRIMARY KEY (IdLink))"));
    Exec(QStringLiteral("INSERT INTO DigIntTypes (IdLink, Name) VALUES (0, 'E1 Interface')"));
    Exec(QStringLiteral("INSERT INTO DigIntTypes (IdLink, Name) VALUES (1, 'T1 Interface')"));
    Exec(QStringLiteral("INSERT INTO DigIntTypes (IdLink, Name) VALUES (2, 'J1 Interface')"));
    // Styles 5 and 6 are entered here because the models that follow use them: 15 and 16 in this
    // method, and 18 and 19 in the next one, are inserted with style 5.
    Exec(QStringLiteral("INSERT INTO LineStyles (IdLineStyle, Description) VALUES (5, 'Digital Multiplexer')"));
    Exec(QStringLiteral("INSERT INTO LineStyles (IdLineStyle, Description) VALUES (6, 'Digital Data')"));
    InsertBoardModel(15, 5, "QX415", "Multiplexer Card.", 0, 0, 0, 0, 1);
    // The Master column must stay in this definition although step 44 replaces it by
    // SynchPriority. A file that gets the table now passes through step 44 later in the same run,
    // and that step reads and drops Master.
    Exec(CardTable("QX415",
                   "InChannels INTEGER NOT NULL, OutChannels INTEGER NOT NULL, Master BIT NOT NULL, "
                   "Fibre BIT NOT NULL, Link INTEGER NOT NULL, Impedance BIT, CRC4 BIT, Framing BIT, Cable BIT, "
                   "Distance INTEGER, Threshold INTEGER, QX416Link INTEGER, MaxBitRate INTEGER, "
                   "CONSTRAINT FK_DigIntTypes_QX415 FOREIGN KEY (Link) REFERENCES DigIntTypes (IdLink)"));
  }

  // 14. The Ethernet card.
  if (noModel(16)) {
    InsertBoardModel(16, 5, "QX416", "Ethernet Card.", 0, 0, 0, 0, 1);
    Exec(CardTable("QX416",
                   "MaxBitRate INTEGER, Promiscue BIT, Mcfilter BIT, Broadcast BIT, Peth BIT, Emw BIT, Ipv6 BIT, "
                   "Arp BIT, Ipv4 BIT, Ieee BIT, Mac TEXT(12), msb INTEGER, lsb INTEGER, Mchash TEXT(16)"));
  }

  // 15. The local panel module.
  if (noModel(50)) InsertBoardModel(50, 0, "QX450", "Local Panel Module.", 0, 0, 0, 0, 1);

  // 16, 17, 19. Line, Ethernet and control-unit alarms, keys from 13 on.
  const auto noEventAbove = [&](int key) {
    // The highest event key serves as the mark for three groups. With 12 as the highest key, the
    // first group takes 13 to 20, the second 21 and 22, and the third 23 and 24. Each test looks
    // at what the previous group left, so the groups must stay in this order, and a file that
    // stopped at 20 gets only the last two.
    return !HasRow(QStringLiteral("Select * From SystemEvents Where IdSystemEvent > %1").arg(key));
  };
  if (noEventAbove(12)) {
    InsertSystemEvent("LINEFAIL", "Line Failure");
    InsertSystemEvent("CARRLOST", "Carrier Lost");
    InsertSystemEvent("SYNCLOST", "Synchronization Lost");
    InsertSystemEvent("FRAMEERR", "Frame Error");
    InsertSystemEvent("MFRAMEALARM", "MFrame Alarm");
    InsertSystemEvent("REMALARM", "Remote Alarm");
    InsertSystemEvent("SERVALARM", "Service Alarm");
    InsertSystemEvent("MAINTALARM", "Maintenance Alarm");
  }
  if (noEventAbove(20)) {
    InsertSystemEvent("ETLINKALARM", "Ethernet Link Alarm");
    InsertSystemEvent("ETACTALARM", "Ethernet Activity Alarm");
  }

  // 18. The 8-line analogue cards.
  if (noModel(8)) {
    // Model 8 is the mark for both cards and for the new description of model 1, so these three
    // statements belong to one block.
    InsertBoardModel(8, 1, "QX408", "4 Analogue Lines Input/Output(TRF) Module.", 0, 0, 4, 4, 1);
    InsertBoardModel(9, 1, "QX409", "8 Analogue Lines Input/Output Module.", 0, 0, 8, 8, 1);
    Exec(
        QStringLiteral("UPDATE BoardModel SET Description = '4 Analogue Lines Input/Output Module.' "
                       "WHERE IdBoardModel = 1"));
  }

  if (noEventAbove(22)) {
    InsertSystemEvent("CU1LINK", "CU1 Link Alarm");
    InsertSystemEvent("CU2LINK", "CU2 Link Alarm");
  }

  // 20. The commentary control unit card.
  if (noModel(17)) {
    InsertBoardModel(17, 1, "QX417", "Commentary Control Unit Card.", 0, 0, 0, 0, 1);
    Exec(CardTable("QX417", "CU1Enabled BIT, CU2Enabled BIT, CU1Power BIT, CU2Power BIT, Messages INTEGER"));
  }

  // 21. MAC filters of the Ethernet cards. The counter is the row key; the
  // key of the three columns is kept as a unique constraint.
  if (!Opens(QStringLiteral("Select * From MAC")))
    Exec(
        QStringLiteral("CREATE TABLE MAC (IdBoard INTEGER NOT NULL, IdNumber INTEGER NOT NULL, "
                       "Total INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, MacDir TEXT(12), "
                       "CONSTRAINT PK_MAC UNIQUE (IdBoard, IdNumber, Total), "
                       "CONSTRAINT fk_Board_MAC FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"));

  // 22. VCCU circuits (its key carries the name PK_MAC too).
  if (!Opens(QStringLiteral("Select * From VCCU")))
    Exec(
        QStringLiteral("CREATE TABLE VCCU (IdVCCU INTEGER NOT NULL CONSTRAINT PK_MAC PRIMARY KEY AUTOINCREMENT, "
                       "Name TEXT(30))"));

  // 23. The high-speed audio link card.
  if (noModel(13)) {
    InsertBoardModel(13, 1, "QX413", "High Speed Audio Link Card.", 0, 0, 0, 0, 1);
    // QX413 is made in its first form and is brought up to date by later steps of the same run,
    // each with its own probe: 24 and 30 add backup and bandwidth columns, 44 turns SynchClock
    // into SynchPriority, and 47 and 53 add TransportRouter and RemoteSync. A column moved into
    // this definition would clash with the step that adds it.
    Exec(CardTable("QX413", "Channels INTEGER, SynchClock BIT, TransportMode BIT"));
  }

  // 24. Automatic backup of the link card.
  if (!Opens(QStringLiteral("Select AutoBackup From QX413")))
    AddColumns(QStringLiteral("QX413"), {QStringLiteral("AutoBackup BIT"), QStringLiteral("BackupSlot INTEGER")});

  // 25. Backup boards.
  AddColumnStep(Guard::Tolerant, "Select Backup From Board", "Board", "Backup BIT");

  // 26. The router card.
  if (noModel(113)) {
    InsertBoardModel(113, 1, "QXRVLN", "High Speed Digital Audio Router.", 0, 0, 0, 0, 21);
    // CardTable does not fit here, because its key is IdBoard alone. This card has one row per
    // interface, so the key is the pair of board and interface.
    Exec(
        QStringLiteral("CREATE TABLE QXRVLN (IdBoard INTEGER NOT NULL, Interface INTEGER NOT NULL, Channels INTEGER, "
                       "CONSTRAINT PK_QXRVLN PRIMARY KEY (IdBoard, Interface), "
                       "CONSTRAINT fk_Board_QXRVLN FOREIGN KEY (IdBoard) REFERENCES Board (IdBoard) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"));
  }

  // 27. Automatic backup of the MADI and multiplexer cards.
  if (!Opens(QStringLiteral("Select AutoBackup From QXMADI"))) {
    // QXMADI is the only table probed, and it stands for QX415 too. QX415 is there by now, since
    // step 13 makes it where model 15 is missing.
    AddColumns(QStringLiteral("QXMADI"), {QStringLiteral("AutoBackup BIT"), QStringLiteral("BackupSlot INTEGER")});
    AddColumns(QStringLiteral("QX415"), {QStringLiteral("AutoBackup BIT"), QStringLiteral("BackupSlot INTEGER")});
  }

  // 28. Backup slot of a board.
  AddColumnStep(Guard::Tolerant, "Select BackupSlot From Board", "Board", "BackupSlot INTEGER");

  // 29. Automatic backup of the control unit card.
  if (!Opens(QStringLiteral("Select AutoBackup From QX417")))
    AddColumns(QStringLiteral("QX417"), {QStringLiteral("AutoBackup BIT"), QStringLiteral("BackupSlot INTEGER")});

  // 30. Bandwidths.
  if (!Opens(QStringLiteral("Select Bandwidth From QX413"))) {
    // The probe on QX413 also decides for QXMADI, so both tables must get their columns in the
    // same block.
    AddColumns(QStringLiteral("QX413"), {QStringLiteral("Bandwidth INTEGER"), QStringLiteral("Pattern BIT")});
    AddColumns(QStringLiteral("QXMADI"), {QStringLiteral("Bandwidth1 INTEGER"), QStringLiteral("Bandwidth2 INTEGER")});
  }
}

// Continues with switches, frame settings and further cards. Most blocks are unguarded, so an
// error in them ends the run. Step 44 comes last because it rewrites columns in three card tables
// that must exist by then.
void TdmMatrixdbUpgrade::KernelSteps31To44() {
  const auto noModel = [&](int id) {
    return !HasRow(QStringLiteral("Select * From BoardModel Where IdBoardModel = %1").arg(id));
  };
  // A feature switch carries its key: readers find it by key.
  const auto addResource = [&](int id, const char* name, const char* description) {
    // The key decides, not the name, so a renamed switch is not entered twice. Unlike step 5, the
    // insert does not set Active.
    if (Count(QStringLiteral("Select COUNT(*) From ExternalResources WHERE IdExternalResource = %1").arg(id)) > 0)
      return;
    Exec(QStringLiteral("INSERT INTO ExternalResources (IdExternalResource, Name, Description) VALUES (?, ?, ?)"),
         {id, S(name), S(description)});
  };

  // 31. Optimised codecs.
  addResource(2, "Optimized Codecs", "Calculate the Router DSPs with optimized codec channels.");

  // 32. Monitor circuits.
  if (!Opens(QStringLiteral("Select * From MonCircuits")))
    Exec(
        QStringLiteral("CREATE TABLE MonCircuits (IdCircuit INTEGER NOT NULL CONSTRAINT PK_MONIDCIR PRIMARY KEY "
                       "AUTOINCREMENT, Name TEXT(30))"));

  // 33, 34. Gateway and mask of the frames.
  AddColumnStep(Guard::Unguarded, "Select Gateway From Rack", "RACK", "Gateway TEXT(15)", "Gateway = '0.0.0.0'");
  AddColumnStep(Guard::Unguarded, "Select IPMask From Rack", "RACK", "IPMask TEXT(15)", "IPMask = '0.0.0.0'");

  // 35. Audio monitor circuits.
  AddColumnStep(Guard::Unguarded, "Select Audio From MonCircuits", "MonCircuits", "AUDIO BIT");

  // 36. The IP audio card.
  if (noModel(18)) {
    InsertBoardModel(18, 5, "QX418", "IP Audio 8 Port", 0, 0, 8, 8, 1);
    Exec(CardTable("QX418", "IP TEXT(15), Mac TEXT(12)"));
  }

  // 37. DSP card routing in transport frames.
  addResource(3, "DSP Card", "Routing in transport frames.");

  // 38. The control units' shared password (one row). The counter is the
  // row key.
  if (!Opens(QStringLiteral("Select * From Maindata"))) {
    Exec(QStringLiteral("CREATE TABLE Maindata (Id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, CUPassword TEXT(10))"));
    Exec(QStringLiteral("INSERT INTO Maindata (CUPassword) VALUES ('')"));
  }

  // 39. Multicast group of the frames.
  if (!Opens(QStringLiteral("Select McIP From Rack"))) {
    // McPort has a default, so frames added later start at 0. McIP has none and is filled only for
    // the existing frames, by the UPDATE below; a frame inserted without it later has null there.
    AddColumns(QStringLiteral("RACK"), {QStringLiteral("McIP TEXT(15)"), QStringLiteral("McPort INTEGER DEFAULT 0")});
    Exec(QStringLiteral("UPDATE RACK SET McPort = 0, McIP = '0.0.0.0'"));
  }

  // 40. Texts of card models (every connect; written only where they differ).
  const auto setModelText = [&](const char* column, int id, const char* text) {
    // An identifier cannot be bound as a value, so the column name is put into the text, while the
    // new text and the id are bound. IS NOT treats null as different, so a model without a text
    // gets one as well; with <> the comparison would give null and the row would be skipped. A
    // model that is not in the table is passed over: 14 and 24 may come only in step 58, which
    // enters the same texts.
    const QString c = S(column);
    if (HasRow(QStringLiteral("SELECT 1 FROM BoardModel WHERE IdBoardModel = ? AND %1 IS NOT ?").arg(c), {id, S(text)}))
      Exec(QStringLiteral("UPDATE BoardModel SET %1 = ? WHERE IdBoardModel = ?").arg(c), {S(text), id});
  };
  setModelText("Model", 30, "QX430/QX440");
  setModelText("Model", 20, "QX420/QX421");
  setModelText("Description", 14, "AoIP 32 Ch Card.");
  setModelText("Description", 24, "AoIP 64 Ch Card.");

  // 41. Event 6 is no longer raised (every connect).
  if (HasRow(QStringLiteral("SELECT 1 FROM SYSTEMEVENTS WHERE (IDSYSTEMEVENT = 6)")))
    Exec(QStringLiteral("DELETE FROM SYSTEMEVENTS WHERE (IDSYSTEMEVENT = ?)"), {6});

  // 42. The AES-10 MADI cards.
  if (noModel(225))
    RunStep(Guard::Tolerant, nullptr, [&] {
      // The column is added before the models. If the ALTER fails, neither model is inserted and,
      // since model 225 is the mark, the step is tried again at the next connect.
      Exec(QStringLiteral("ALTER TABLE Board ADD COLUMN BackupEnd INTEGER"));
      InsertBoardModel(225, 4, "QX511", "AES-10 SPF MADI I/O Card.", 0, 0, 64, 64, 1);
      InsertBoardModel(226, 4, "QX512", "AES-10 SPF Double MADI I/O Card.", 0, 0, 128, 128, 1);
    });

  // 43. The VoIP card.
  if (noModel(19)) {
    InsertBoardModel(19, 5, "QX419", "VoIP Card.", 0, 0, 0, 0, 1);
    Exec(CardTable("QX419", "Mac TEXT(12), IP TEXT(15), MASK TEXT(15), GATEWAY TEXT(15), SPEED INTEGER"));
  }

  // 44. Synchronisation flags become priorities.
  if (!Opens(QStringLiteral("Select SynchPriority From QXMADI"))) SynchFlagsToPriorities();
}

// Replaces a yes/no column by a number in three tables. The flags are read into memory, the old
// column is dropped, the new one is added and the values are written back. Its caller probes only
// QXMADI, so all three tables must still be in the old form. The step is unguarded, so an error in
// the second table undoes the first one with the whole run.
void TdmMatrixdbUpgrade::SynchFlagsToPriorities() {
  const std::pair<const char*, const char*> columns[] = {
      {"QXMADI", "SynchClock"}, {"QX413", "SynchClock"}, {"QX415", "Master"}};
  for (const auto& [table, column] : columns) {
    std::vector<std::pair<qint64, bool>> rows;
    {
      // The block ends the query before the ALTER statements. SQLite refuses to drop a column
      // while a SELECT on the table is still open. Null counts as "not set", just like 0.
      QSqlQuery q = OpenSql(db_, QStringLiteral("SELECT IDBOARD, %1 FROM %2").arg(S(column), S(table)));
      while (q.next()) rows.emplace_back(q.value(0).toLongLong(), !q.value(1).isNull() && q.value(1).toInt() != 0);
    }
    Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(S(table), S(column)));
    Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN SynchPriority INTEGER").arg(S(table)));
    // Each row that was read gets a definite value: a board whose flag was 1 gets priority 1, and
    // one with 0 or null gets 0. Without this the new column would stay null.
    for (const auto& [board, flag] : rows)
      Exec(QStringLiteral("UPDATE %1 SET SynchPriority = ? WHERE IDBOARD = ?").arg(S(table)), {flag ? 1 : 0, board});
  }
}

// Completes the cards and moves some models to new line styles. The order counts: step 54 enters
// model 10 with style 1 and step 56 changes it to 7, while step 57 creates style 8 before step 58
// enters models that use it.
void TdmMatrixdbUpgrade::KernelSteps45To60() {
  const auto noModel = [&](int id) {
    return !HasRow(QStringLiteral("Select * From BoardModel Where IdBoardModel = %1").arg(id));
  };

  // 45. VoIP channels.
  if (!Opens(QStringLiteral("Select * From Voip")))
    Exec(
        QStringLiteral("CREATE TABLE VOIP (Slot INTEGER NOT NULL, Channel INTEGER NOT NULL, Codec INTEGER, "
                       "LocalPort INTEGER, IpIn TEXT(15), PortIn INTEGER, IpOut TEXT(15), PortOut INTEGER, "
                       "TdmIn INTEGER, TdmOut INTEGER, CONSTRAINT PK_VOIP PRIMARY KEY (Slot, Channel))"));

  // 46. Backup groups.
  AddColumnStep(Guard::Tolerant, "Select BackupGroup From Board", "Board", "BackupGroup INTEGER");

  // 47. Transport routers.
  if (!Opens(QStringLiteral("Select TransportRouter From QXMADI")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      // The probe reads QXMADI, the table altered last. Finding the column there therefore means
      // that the statement for QX413 went through as well.
      Exec(QStringLiteral("ALTER TABLE QX413 ADD COLUMN TransportRouter BIT"));
      Exec(QStringLiteral("ALTER TABLE QXMADI ADD COLUMN TransportRouter BIT"));
    });

  // 48 to 53. Further card settings.
  AddColumnStep(Guard::Unguarded, "Select LOGIP From QX419", "QX419", "LogIP TEXT(15)");
  AddColumnStep(Guard::Unguarded, "Select RemoteSync From QXMADI", "QXMADI", "RemoteSync BIT");
  AddColumnStep(Guard::Unguarded, "Select SUMBUS From MonCircuits", "MonCircuits", "SUMBUS BIT");
  // The value 2 is written only in the run that adds the column, so a setting changed later is
  // kept.
  AddColumnStep(Guard::Unguarded, "Select SpeedDuplex From QX416", "QX416", "SpeedDuplex INTEGER", "SpeedDuplex = 2");
  AddColumnStep(Guard::Unguarded, "Select CHANNELS From QX419", "QX419", "CHANNELS INTEGER");
  AddColumnStep(Guard::Unguarded, "Select RemoteSync From QX413", "QX413", "RemoteSync BIT");

  // 54. The intercom panels card.
  if (noModel(10)) InsertBoardModel(10, 1, "QX410", "8 Intercom Panels Module.", 0, 0, 8, 8, 1);

  // 55. Check pattern of the MADI cards.
  AddColumnStep(Guard::Unguarded, "Select NoPattern From QXMADI", "QXMADI", "NoPattern BIT");

  // 56. Digital audio data lines.
  if (!HasRow(QStringLiteral("Select * From LineStyles Where IdLineStyle = 7"))) {
    // The row of style 7 marks the step as done, so the models are moved once. Models 10, 17 and
    // 19 must exist by now, from steps 54, 20 and 43; an UPDATE on a missing model changes nothing
    // and raises no error.
    Exec(QStringLiteral("INSERT INTO LineStyles (IdLineStyle, Description) VALUES (7, 'Digital Audio Data')"));
    Exec(QStringLiteral("UPDATE BoardModel SET IdLineStyle = 7 WHERE IdBoardModel = 10"));
    Exec(QStringLiteral("UPDATE BoardModel SET IdLineStyle = 7 WHERE IdBoardModel = 17"));
    Exec(QStringLiteral("UPDATE BoardModel SET IdLineStyle = 7 WHERE IdBoardModel = 19"));
  }

  // 57. High-speed digital audio data lines.
  if (!HasRow(QStringLiteral("Select * From LineStyles Where IdLineStyle = 8"))) {
    // Model 13 was entered with style 1 in step 23 and moves to 8 here. The description written
    // here is replaced by step 60 in the same run, which also corrects files that already had this
    // style.
    Exec(QStringLiteral("INSERT INTO LineStyles (IdLineStyle, Description) VALUES (8, 'Digital Audio Data HS')"));
    Exec(QStringLiteral("UPDATE BOARDMODEL SET IDLINESTYLE = 8 WHERE IDBOARDMODEL = 13"));
  }

  // 58. The AoIP cards. Their table also keeps the transport-router flag
  // that the configuration build reads for them.
  if (noModel(14)) {
    // These models are entered with style 8 directly, since they come after step 57. Model 14 is
    // the mark for both rows and for the table, which already has SynchPriority because step 44
    // has passed.
    InsertBoardModel(14, 8, "QX414", "AoIP 32 Ch Card.", 0, 0, 0, 0, 1);
    InsertBoardModel(24, 8, "QX424", "AoIP 64 Ch Card.", 0, 0, 0, 0, 1);
    Exec(CardTable("QX414",
                   "Channels INTEGER, TransportMode BIT, SynchPriority INTEGER, AutoBackup BIT, "
                   "BackupSlot INTEGER, TransportRouter BIT"));
  }

  // 59. Alarm e-mail account of the users.
  if (!Opens(QStringLiteral("Select DESTEMAIL From Users")))
    AddColumns(QStringLiteral("USERS"), {QStringLiteral("HOST TEXT(40)"), QStringLiteral("EUSER TEXT(40)"),
                                         QStringLiteral("EPWD TEXT(20)"), QStringLiteral("DESTEMAIL TEXT(40)")});

  // 60. Line style 8 is described as multichannel (every connect).
  if (HasRow(QStringLiteral(
          "SELECT 1 FROM LineStyles WHERE IdLineStyle = 8 AND Description IS NOT 'Digital Multichannel'")))
    Exec(QStringLiteral("UPDATE LineStyles SET Description = ? WHERE IdLineStyle = 8"),
         {QStringLiteral("Digital Multichannel")});
}

// ---------------------------------------------------------------------------
// Book

bool TdmMatrixdbUpgrade::RunBookSteps() {
  // Works like the kernel run: one change around all steps, failure reported by exception and true
  // as the only result. The connection must have the kernel database attached under the name
  // Kernel, because step 2 and the temporary views read its tables.
  TSqlChange run(db_);
  BookSteps1To15();
  BookSteps16To29();
  BookSteps30To41();
  run.Commit();
  return true;
}

// Steps 8 and 12 make temporary views, which are not stored in the file, so they run on each
// connection that does not have them yet. Step 12 must follow step 11, which adds the Frequency
// and BitRate columns its view reads, and step 15 adjusts the presets that step 4 has seeded.
void TdmMatrixdbUpgrade::BookSteps1To15() {
  // 1. History of the actions the controller ran.
  if (!Opens(QStringLiteral("Select max(IDHWAction) From ActionHistory")))
    Exec(
        QStringLiteral("CREATE TABLE ActionHistory (ActType TEXT(50), Name TEXT(200), IDHWAction INTEGER, "
                       "FromDate DATETIME, ToDate DATETIME)"));

  // 2. Gains of the physical lines: 40 on microphone cards, 24 elsewhere.
  if (!Opens(QStringLiteral("Select max(Gain) From PhysicLines")))
    RunStep(Guard::Transaction, nullptr, [&] {
      Exec(QStringLiteral("ALTER TABLE PhysicLines ADD COLUMN Gain INTEGER"));
      // The same statement runs twice with opposite conditions: a line on a board of model 3 gets
      // 40 and one on a board of model 1 gets 24. A physical line whose kernel line or board is
      // not found matches neither and keeps a null gain.
      const QString update = QStringLiteral(
          "UPDATE PhysicLines SET Gain = ? WHERE IdKernelLine IN (SELECT k.IdKernelPhysicalLine "
          "FROM KernelPhysicalLine k INNER JOIN Board b ON b.IdBoard = k.IdBoard WHERE b.BoardModel %1 (3, 243))");
      Exec(update.arg(QStringLiteral("NOT IN")), {24});
      Exec(update.arg(QStringLiteral("IN")), {40});
    });

  // 3. Touch panels.
  if (!Opens(QStringLiteral("Select count(*) From TouchPanel")))
    RunStep(Guard::TransactionMessage, kMsgTouchPanel, [&] {
      // The probe looks at TouchPanel alone. The four tables share one savepoint, so a book has
      // either all of them or, after a failure, none from this step.
      Exec(
          QStringLiteral("CREATE TABLE TouchPanel (IDTouchPanel INTEGER NOT NULL CONSTRAINT PK_TOUCHPANEL "
                         "PRIMARY KEY AUTOINCREMENT, PanelName TEXT(100), [Position] INTEGER, PanelWidth INTEGER, "
                         "PanelHeight INTEGER, ButtonWidth INTEGER, ButtonHeight INTEGER)"));
      Exec(
          QStringLiteral("CREATE TABLE TouchPanelUsers (IDTouchPanel INTEGER NOT NULL, IDUser INTEGER NOT NULL, "
                         "CONSTRAINT PK_TOUCHPANELUSERS PRIMARY KEY (IDTouchPanel, IDUser), "
                         "CONSTRAINT FK_TOUCHPAN_FK_TOUCHU_TOUCHPAN FOREIGN KEY (IDTouchPanel) "
                         "REFERENCES TouchPanel (IDTouchPanel) ON DELETE CASCADE)"));
      // AUTOINCREMENT is possible only on a single integer key, so IDButton is the key by itself
      // and the pair with the panel is kept as a unique constraint. Button ids are thus unique
      // over all panels, which ConvertButtonLayout relies on when it updates by IDButton alone.
      Exec(
          QStringLiteral("CREATE TABLE TouchPanelButtons (IDTouchPanel INTEGER NOT NULL, "
                         "IDButton INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, ButtonName TEXT(30), WorkMode INTEGER, "
                         "AskConfirmation BIT, XPos INTEGER, YPos INTEGER, OnDownActionType INTEGER, "
                         "OnDownAction INTEGER, OnUpActionType INTEGER, OnUpAction INTEGER, ImageIndex INTEGER, "
                         "ShortCut TEXT(20), FontColor INTEGER, ButonColor INTEGER, "
                         "CONSTRAINT PK_TOUCHPANELBUTTONS UNIQUE (IDTouchPanel, IDButton), "
                         "CONSTRAINT FK_TOUCHPAN_FK_TOUCHP_TOUCHPAN FOREIGN KEY (IDTouchPanel) "
                         "REFERENCES TouchPanel (IDTouchPanel) ON DELETE CASCADE)"));
      // Deleting a saved view takes its rows here with it. The link to the panel has no such rule,
      // so where foreign keys are enforced a panel that a view still shows cannot be deleted.
      Exec(
          QStringLiteral("CREATE TABLE ViewTouchPanel (IdSavedView INTEGER NOT NULL, idTouchPanel INTEGER NOT NULL, "
                         "CONSTRAINT PK_VIEWTOUCHPANEL PRIMARY KEY (IdSavedView, idTouchPanel), "
                         "CONSTRAINT FK_VIEWTOUC_FK_VIEWTO_TOUCHPAN FOREIGN KEY (idTouchPanel) "
                         "REFERENCES TouchPanel (idTouchPanel), "
                         "CONSTRAINT FK_VIEWTOUC_FK_VIEWTO_VIEWS FOREIGN KEY (IdSavedView) "
                         "REFERENCES Views (IdSavedView) ON DELETE CASCADE)"));
    });

  // 4. Test generator presets.
  if (!Opens(QStringLiteral("Select count(*) From TestPreset")))
    RunStep(Guard::Transaction, nullptr, [&] {
      Exec(
          QStringLiteral("CREATE TABLE TestPreset (IdTestPreset INTEGER NOT NULL CONSTRAINT PK_TESTPRESET "
                         "PRIMARY KEY AUTOINCREMENT, IdAccessProfile INTEGER, Name TEXT(30), DSPConfig TEXT(100), "
                         "Description TEXT(30))"));
      // Makes "Test 1" to "Test 4", which get the keys 1 to 4 in the new table. Step 15 recognises
      // untouched presets by exactly this pattern of key, name, description and DSPConfig, so a
      // change here must be made there too.
      for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("Test ") + QString::number(n);
        Exec(QStringLiteral("INSERT INTO TestPreset (Name, Description, DSPConfig) VALUES (?, ?, ?)"),
             {name, name, QStringLiteral("0000000000")});
      }
    });

  // 5. Hardware actions of crosspoint schedules.
  if (!Opens(QStringLiteral("Select IdActionTake, IdActionRelease From ScheduleObject")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      AddColumns(QStringLiteral("ScheduleObject"),
                 {QStringLiteral("IdActionTake INTEGER"), QStringLiteral("IdActionRelease INTEGER")});
    });

  // 6. Macro step type 4 is named "Salvo" (every open).
  if (HasRow(QStringLiteral("SELECT 1 FROM MacroActionType WHERE idMacroActionType = 4 AND Name IS NOT 'Salvo'")))
    Exec(QStringLiteral("Update MacroActionType set Name = ? Where idMacroActionType = 4"), {QStringLiteral("Salvo")});

  // 7. Layouts of saved windows.
  AddColumnStep(Guard::Unguarded, "Select FieldDefs From ViewForms", "ViewForms", "FieldDefs BLOB");

  // 8. The kernel lines with their boards (a temporary view of the
  // connection, as it reads kernel tables).
  if (!Opens(kFullLineIdCheck))
    RunStep(Guard::TransactionMessage, kMsgFullLine,
            [&] { CreateTempView(db_, QStringLiteral("vKernel_FullLineId"), kFullLineIdView, kFullLineIdCheck); });

  // 9. Output layers with the mixing flag.
  if (!Opens(QStringLiteral("SELECT OutputAllowMixing FROM vBook_CrossLayerOutput")))
    ReplaceView(QStringLiteral("vBook_CrossLayerOutput"), BookCrossLayerOutputViewSql(), kMsgCrossOutput);

  // 10. Local panels.
  if (!Opens(QStringLiteral("Select * From LocalPanel"))) {
    // LocalPanel is the mark for both tables, so LPanelMacros must be made in the same block. Its
    // rows go with their panel, and IdLine counts over all panels.
    Exec(
        QStringLiteral("CREATE TABLE LocalPanel (IdLocalPanel INTEGER NOT NULL CONSTRAINT PK_LocalPanel PRIMARY KEY "
                       "AUTOINCREMENT, Name TEXT(30))"));
    Exec(
        QStringLiteral("CREATE TABLE LPanelMacros (IdLocalPanel INTEGER NOT NULL, "
                       "IdLine INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, IdAccessProfile INTEGER, Name TEXT(30), "
                       "IdAction INTEGER NOT NULL, ConflictAction INTEGER, "
                       "CONSTRAINT PK_LPanelMacros UNIQUE (IdLocalPanel, IdLine), "
                       "CONSTRAINT fk_LPanelMacros2 FOREIGN KEY (IdLocalPanel) REFERENCES LocalPanel (IdLocalPanel) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"));
  }

  // 11. Codecs of multiplexed lines.
  if (!Opens(QStringLiteral("Select max(Frequency) From PhysicLines"))) {
    // The Frequency column of PhysicLines marks this step. It is added last, after both lists are
    // made and filled, so a book that has the column has the lists as well.
    Exec(
        QStringLiteral("CREATE TABLE FreqTypes (IdFreqType INTEGER NOT NULL, Name TEXT(10), "
                       "CONSTRAINT PK_FreqTypes PRIMARY KEY (IdFreqType))"));
    const char* freqs[] = {"8 Khz", "16 Khz", "24 Khz", "32 Khz", "48 Khz"};
    // Keys start at 1: 1 is "8 Khz" and 5 is "48 Khz". The bit rates below follow the same rule,
    // from 1 for "4 bits" to 4 for "24 bits". The loop limits must match the lengths of the
    // arrays.
    for (int i = 0; i < 5; ++i)
      Exec(QStringLiteral("INSERT INTO FreqTypes (IdFreqType, Name) VALUES (?, ?)"), {i + 1, S(freqs[i])});
    Exec(
        QStringLiteral("CREATE TABLE BitRateTypes (IdBitRateType INTEGER NOT NULL, Name TEXT(10), "
                       "CONSTRAINT PK_BitRateTypes PRIMARY KEY (IdBitRateType))"));
    const char* rates[] = {"4 bits", "8 bits", "16 bits", "24 bits"};
    for (int i = 0; i < 4; ++i)
      Exec(QStringLiteral("INSERT INTO BitRateTypes (IdBitRateType, Name) VALUES (?, ?)"), {i + 1, S(rates[i])});
    AddColumns(QStringLiteral("PhysicLines"), {QStringLiteral("Codec INTEGER"), QStringLiteral("Frequency INTEGER"),
                                               QStringLiteral("BitRate INTEGER")});
  }

  // 12. Codec settings of the layers of multiplexed lines (temporary view).
  if (!Opens(kMpxEncodingCheck))
    RunStep(Guard::TransactionMessage, kMsgMpxEncoding, [&] {
      CreateTempView(db_, QStringLiteral("vBook_LogicLineMpxEncoding"), kMpxEncodingView, kMpxEncodingCheck);
    });

  // 13. Codec classes of the DSP capacity.
  if (!Opens(QStringLiteral("Select * From DSPData"))) {
    Exec(
        QStringLiteral("CREATE TABLE DSPData (IdDSP INTEGER NOT NULL, Line INTEGER NOT NULL, Ndata INTEGER, "
                       "CONSTRAINT PK_DSPData PRIMARY KEY (IdDSP, Line))"));
    for (int line = 1; line <= 5; ++line)
      Exec(QStringLiteral("INSERT INTO DSPData (IdDSP, Line, Ndata) VALUES (?, ?, 0)"), {5, line});
  }

  // 14. Test generators of the DSP capacity.
  AddColumnStep(Guard::Tolerant, "Select NumTest From HwConfig", "HwConfig", "NumTest INTEGER");

  // 15. DSP presets per layer.
  if (!Opens(QStringLiteral("Select CrossLayer From LogicLinePreset")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      // If the migration fails it has already undone its own work and throws again. The tolerant
      // guard then skips the statements below, and as CrossLayer is still missing the next open
      // tries again.
      MigrateLogicLinePresets();
      Exec(QStringLiteral("ALTER TABLE PLLayers ADD COLUMN ProcessActive INTEGER"));
      // The seeded test presets 2 to 4 go and preset 1 becomes the standard
      // tone, as long as they are still as seeded; presets the users made or
      // changed stay.
      Exec(
          QStringLiteral("DELETE FROM TestPreset WHERE IdTestPreset > 1 AND DSPConfig = '0000000000' "
                         "AND Name = 'Test ' || IdTestPreset AND Description = Name AND IdAccessProfile IS NULL"));
      Exec(
          QStringLiteral("UPDATE TestPreset SET DSPConfig = '01781B' WHERE IdTestPreset = 1 "
                         "AND DSPConfig = '0000000000'"));
    });
}

void TdmMatrixdbUpgrade::MigrateLogicLinePresets() {
  // The older table kept one preset per line and process; each of its rows
  // becomes one row per layer of the line, so no assignment is lost.
  const bool old = Opens(QStringLiteral("SELECT * FROM LogicLinePreset"));
  // The rows can be carried over only if the four columns the copy reads are there. Otherwise the
  // old table is still replaced, but by an empty one.
  const bool convertible = old && ColumnExists(QStringLiteral("LogicLinePreset"), QStringLiteral("IdLogicLine")) &&
                           ColumnExists(QStringLiteral("LogicLinePreset"), QStringLiteral("IdDSPType")) &&
                           ColumnExists(QStringLiteral("LogicLinePreset"), QStringLiteral("IdPreset")) &&
                           ColumnExists(QStringLiteral("LogicLinePreset"), QStringLiteral("Active"));
  // The step runs under the tolerant guard, which has no savepoint, so this one is set by hand.
  // Without it a failure between the rename and the copy would leave the book with the old table
  // under its temporary name.
  Exec(QStringLiteral("SAVEPOINT LogicLinePreset"));
  try {
    // The new table takes the same name, so the old one must move aside before the CREATE. It is
    // dropped only after its rows have been copied.
    if (old) Exec(QStringLiteral("ALTER TABLE LogicLinePreset RENAME TO LogicLinePresetOld"));
    Exec(
        QStringLiteral("CREATE TABLE LogicLinePreset (IdLogicLine INTEGER NOT NULL, CrossLayer INTEGER NOT NULL, "
                       "IdDSPType INTEGER NOT NULL, IdPreset INTEGER, Active BIT, "
                       "CONSTRAINT PK_LogicLinePreset PRIMARY KEY (IdLogicLine, CrossLayer, IdDSPType))"));
    if (convertible)
      Exec(
          QStringLiteral("INSERT OR IGNORE INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
                         "SELECT o.IdLogicLine, l.CrossLayer, o.IdDSPType, o.IdPreset, o.Active "
                         "FROM LogicLinePresetOld o INNER JOIN PLLayers l ON l.IdLogicLine = o.IdLogicLine "
                         "WHERE o.IdDSPType IS NOT NULL"));
    if (old) Exec(QStringLiteral("DROP TABLE LogicLinePresetOld"));
    Exec(QStringLiteral("RELEASE LogicLinePreset"));
  } catch (...) {
    // These statements run directly on a query, whose exec returns false instead of throwing, so
    // the original exception is the one passed on. ROLLBACK TO undoes the changes but leaves the
    // savepoint on the stack; the RELEASE that follows removes it.
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK TO LogicLinePreset"));
    QSqlQuery(db_).exec(QStringLiteral("RELEASE LogicLinePreset"));
    throw;
  }
}

// Adds line types, control units and their settings. Type 9 is needed by vBook_Connections, which
// joins LogicLineTypes with an inner join: without this row the connections of test lines would
// not be listed.
void TdmMatrixdbUpgrade::BookSteps16To29() {
  // 16, 17. Test and VCCU lines.
  if (Count(QStringLiteral("Select Count(*) From LogicLineTypes Where IdLogicLineType = 9")) == 0)
    Exec(QStringLiteral("INSERT INTO LogicLineTypes (IdLogicLineType, Description) VALUES (9, 'Test Line')"));
  if (Count(QStringLiteral("Select Count(*) From LogicLineTypes Where IdLogicLineType = 10")) == 0)
    Exec(QStringLiteral("INSERT INTO LogicLineTypes (IdLogicLineType, Description) VALUES (10, 'VCCU Line')"));

  // 18. VCCU layers.
  AddColumnStep(Guard::Tolerant, "Select max(IdVCCU) From PLLayers", "PLLayers", "IdVCCU INTEGER");

  // 19. Control units.
  if (!Opens(QStringLiteral("Select * From CU"))) {
    // CU is created with CUNumber, so a new book passes the probe of step 20 and skips the
    // conversion of older units. The columns of steps 21 to 24 and 28 are not included here and
    // are added by those steps in the same run.
    Exec(
        QStringLiteral("CREATE TABLE CU (IdCU INTEGER NOT NULL CONSTRAINT PK_CU PRIMARY KEY AUTOINCREMENT, "
                       "RackSlot INTEGER NOT NULL, Interface SMALLINT NOT NULL, Name TEXT(16), CUNumber INTEGER, "
                       "VCU1 INTEGER, VCU2 INTEGER, VCU3 INTEGER, VCUI INTEGER, ActiveGuest BIT, IsLine BIT)"));
    Exec(
        QStringLiteral("CREATE TABLE CUDATA (IdCU INTEGER NOT NULL, IdSignal INTEGER NOT NULL, "
                       "IdPhysicLine INTEGER NOT NULL, CONSTRAINT PK_CUDATA PRIMARY KEY (IdCU, IdSignal), "
                       "CONSTRAINT fk_CUDATA FOREIGN KEY (IdCU) REFERENCES CU (IdCU) "
                       "ON UPDATE CASCADE ON DELETE CASCADE)"));
    Exec(
        QStringLiteral("CREATE TABLE VCU (IdVCU INTEGER NOT NULL CONSTRAINT PK_VCU PRIMARY KEY AUTOINCREMENT, "
                       "Idprg_go INTEGER, Idprg_rgo INTEGER, Idprg_fb INTEGER, Prg_name TEXT(16), Idcc_go INTEGER, "
                       "Idcc_rgo INTEGER, Idcc_fb INTEGER, CC_name TEXT(16), Idtb_go INTEGER, Idtb_fb INTEGER, "
                       "Idis INTEGER, is_gain INTEGER)"));
  }

  // 20. Control units of the older form: the virtual units get keys of
  // their own and the units their settings.
  if (!Opens(QStringLiteral("Select max(CUNumber) From CU")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      // The table is reshaped before the columns are added. If it fails, CUNumber is not created,
      // so the probe still fails at the next open and the step is tried again.
      ReshapeOldVCU();
      AddColumns(QStringLiteral("CU"),
                 {QStringLiteral("CUNumber INTEGER"), QStringLiteral("VCU1 INTEGER"), QStringLiteral("VCU2 INTEGER"),
                  QStringLiteral("VCU3 INTEGER"), QStringLiteral("VCUI INTEGER"), QStringLiteral("ActiveGuest BIT"),
                  QStringLiteral("IsLine BIT")});
    });

  // 21 to 24. Further control unit settings.
  AddColumnStep(Guard::Tolerant, "Select CUPassword From CU", "CU", "CUPassword TEXT(15)");
  AddColumnStep(Guard::Tolerant, "Select CUPosition From CU", "CU", "CUPosition INTEGER");
  AddColumnStep(Guard::Tolerant, "Select Idis2 From VCU", "VCU", "Idis2 INTEGER");
  AddColumnStep(Guard::Tolerant, "Select KRW From CU", "CU", "KRW INTEGER");

  // 25, 26. Automatic mixer and talkover (the talkover key carries the name
  // PK_ISIDSID too).
  if (!Opens(QStringLiteral("Select * From ISIDs")))
    Exec(
        QStringLiteral("CREATE TABLE ISIDs (IdISIDs INTEGER NOT NULL CONSTRAINT PK_ISIDSID PRIMARY KEY AUTOINCREMENT, "
                       "ModeIS BIT, Slot INTEGER, IDL INTEGER, LeftLine INTEGER, LeftIOLine INTEGER, IDR INTEGER, "
                       "RightLine INTEGER, RightIOLine INTEGER)"));
  // SQLite does not require constraint names to be unique across tables, so the repeated name does
  // not stop the CREATE.
  if (!Opens(QStringLiteral("Select * From ISTalkover")))
    Exec(
        QStringLiteral("CREATE TABLE ISTalkover (Idprg_go INTEGER NOT NULL, Idprog_sgo INTEGER NOT NULL, "
                       "CONSTRAINT PK_ISIDSID PRIMARY KEY (Idprg_go))"));

  // 27. Fades of the logic lines.
  if (!Opens(QStringLiteral("Select ActiveFade From LogicLines"))) {
    // The defaults serve lines added later and the UPDATE below sets the existing ones. Both fades
    // become 500, while ActiveFade stays null. The block runs only while ActiveFade is missing, so
    // fade times changed by users are not reset.
    AddColumns(QStringLiteral("LogicLines"),
               {QStringLiteral("ActiveFade BIT"), QStringLiteral("FadeIn INTEGER DEFAULT 500"),
                QStringLiteral("FadeOut INTEGER DEFAULT 500")});
    Exec(QStringLiteral("UPDATE LogicLines SET FadeIn = 500, FadeOut = 500"));
  }

  // 28. Panel settings of the control units.
  AddColumnStep(Guard::Tolerant, "Select Status From CU", "CU", "Status TEXT(100)");

  // 29. DLP presets. The table starts empty: a DLP preset is made by its
  // editor (seeding here more test presets would only duplicate those of
  // step 4).
  if (!Opens(QStringLiteral("Select IdDLPPreset From DLPPreset")))
    RunStep(Guard::Transaction, nullptr, [&] {
      Exec(
          QStringLiteral("CREATE TABLE DLPPreset (IdDLPPreset INTEGER NOT NULL CONSTRAINT PK_DLPPRESET PRIMARY KEY "
                         "AUTOINCREMENT, IdAccessProfile INTEGER, Name TEXT(30), DSPConfig TEXT(100), "
                         "Description TEXT(30))"));
    });
}

// Gives the older VCU table a counter as its key. It returns at once if there is no table, or if
// the table has IdVCU and neither IdCU nor IdCommentary, which is the finished form. SQLite cannot
// drop a key in place, so a second table is built, filled and renamed.
void TdmMatrixdbUpgrade::ReshapeOldVCU() {
  const QString vcu = QStringLiteral("VCU");
  if (!Opens(QStringLiteral("SELECT * FROM VCU"))) return;
  if (ColumnExists(vcu, QStringLiteral("IdVCU")) && !ColumnExists(vcu, QStringLiteral("IdCU")) &&
      !ColumnExists(vcu, QStringLiteral("IdCommentary")))
    return;
  // Rebuild the table: its old key (on the unit and commentary), its link to
  // the unit and those two columns go; a counter becomes its key.
  QStringList keep, defs;
  {
    // The columns are read from the table itself, so whatever else it holds is carried over. The
    // surrounding block ends the query before the table is dropped.
    QSqlQuery q = OpenSql(db_, QStringLiteral("PRAGMA main.table_info(VCU)"));
    while (q.next()) {
      const QString name = q.value(1).toString();
      if (name.compare(QStringLiteral("IdCU"), Qt::CaseInsensitive) == 0 ||
          name.compare(QStringLiteral("IdCommentary"), Qt::CaseInsensitive) == 0 ||
          name.compare(QStringLiteral("IdVCU"), Qt::CaseInsensitive) == 0)
        continue;
      keep << name;
      // Field 2 of table_info is the declared type. Only name and type go into the new definition;
      // defaults and NOT NULL rules of the old columns do not.
      defs << name + QLatin1Char(' ') + q.value(2).toString();
    }
  }
  Exec(QStringLiteral("SAVEPOINT ReshapeVCU"));
  try {
    // If the columns left are Idprg_go and Prg_name, the text reads "IdVCU ..., Idprg_go INTEGER,
    // Prg_name TEXT(16)". With none left the comma is omitted, so the statement stays valid.
    Exec(QStringLiteral("CREATE TABLE VCUNew (IdVCU INTEGER NOT NULL CONSTRAINT PK_VCU PRIMARY KEY AUTOINCREMENT") +
         (defs.isEmpty() ? QString() : QStringLiteral(", ") + defs.join(QStringLiteral(", "))) + QStringLiteral(")"));
    // Both markers take the same list, so the columns match in name and order. IdVCU is not listed
    // and is counted up by SQLite; sorting by rowid makes the new keys follow the order of the old
    // rows. If no column is kept, no rows are copied.
    if (!keep.isEmpty())
      Exec(QStringLiteral("INSERT INTO VCUNew (%1) SELECT %1 FROM VCU ORDER BY rowid")
               .arg(keep.join(QStringLiteral(", "))));
    // The old table has to go before the rename, since both would bear the name VCU.
    Exec(QStringLiteral("DROP TABLE VCU"));
    Exec(QStringLiteral("ALTER TABLE VCUNew RENAME TO VCU"));
    Exec(QStringLiteral("RELEASE ReshapeVCU"));
  } catch (...) {
    // As in MigrateLogicLinePresets, the cleanup does not throw, and the RELEASE takes away the
    // savepoint that ROLLBACK TO leaves open.
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK TO ReshapeVCU"));
    QSqlQuery(db_).exec(QStringLiteral("RELEASE ReshapeVCU"));
    throw;
  }
}

// The last steps end with the views, because vBook_Connections reads the columns that step 30 adds
// to StatusConnections. Step 31 runs at every open and fills ConnTypes whenever it is empty, so a
// book whose types were all deleted gets type 1 back.
void TdmMatrixdbUpgrade::BookSteps30To41() {
  // 30. Connection types and the information of a connection.
  if (!Opens(QStringLiteral("Select * From ConnTypes"))) {
    Exec(
        QStringLiteral("CREATE TABLE ConnTypes (IdConnType INTEGER NOT NULL, Name TEXT(40), "
                       "CONSTRAINT PK_ConnTypes PRIMARY KEY (IdConnType))"));
    // ConnTypes is the mark for these columns too, so both belong in one unguarded block: if the
    // columns fail, the table is undone with the run.
    AddColumns(
        QStringLiteral("StatusConnections"),
        {QStringLiteral("IdColor INTEGER"), QStringLiteral("IdUser INTEGER"), QStringLiteral("DateTimeInfo DATETIME"),
         QStringLiteral("IdConnType INTEGER"), QStringLiteral("Comment TEXT(255)")});
  }

  // 31. The first connection type.
  if (Opens(QStringLiteral("Select * From ConnTypes")) && !HasRow(QStringLiteral("Select * From ConnTypes")))
    Exec(QStringLiteral("INSERT INTO ConnTypes (IdConnType, Name) VALUES (1, 'Normal')"));

  // 32 to 34. Conflict actions and DLP capacity.
  AddColumnStep(Guard::Tolerant, "Select ConflictAction From LogicIOResources", "LogicIOResources",
                "ConflictAction INTEGER");
  AddColumnStep(Guard::Tolerant, "Select ConflictAction From AlarmFunctions", "AlarmFunctions",
                "ConflictAction INTEGER");
  AddColumnStep(Guard::Tolerant, "Select NumDLP From HwConfig", "HwConfig", "NumDLP INTEGER");

  // 35. Touch panel buttons placed in pixels. A book whose touch panel
  // tables could not be made (step 3 reports it) has no buttons to convert.
  if (!Opens(QStringLiteral("Select FontSize From TouchPanelButtons")) &&
      Opens(QStringLiteral("Select * From TouchPanelButtons"))) {
    AddColumns(QStringLiteral("TouchPanelButtons"),
               {QStringLiteral("FontSize INTEGER"), QStringLiteral("ButtonWidth INTEGER"),
                QStringLiteral("ButtonHeight INTEGER"), QStringLiteral("IdGroup INTEGER DEFAULT 0"),
                QStringLiteral("Priority INTEGER DEFAULT 0")});
    // The conversion multiplies the stored positions, so it must run exactly once, together with
    // the new columns. Running it again would treat pixels as grid cells. The block is unguarded,
    // so a failure here takes back the columns as well and the next open starts from the grid
    // positions.
    ConvertButtonLayout();
  }

  // 36 to 39. Transport crosspoints and view button captions.
  if (!Opens(QStringLiteral("Select * From TransportCrosspoints")))
    RunStep(Guard::Tolerant, nullptr, [&] {
      Exec(
          QStringLiteral("CREATE TABLE TransportCrosspoints (IdTransCross INTEGER NOT NULL CONSTRAINT PK_TRANS "
                         "PRIMARY KEY AUTOINCREMENT, NormalLine INTEGER NOT NULL, TransLine INTEGER NOT NULL)"));
      Exec(QStringLiteral("ALTER TABLE PhysicLines ADD COLUMN Router BIT"));
    });
  AddColumnStep(Guard::Tolerant, "Select IO From TransportCrosspoints", "TransportCrosspoints", "IO BIT");
  AddColumnStep(Guard::Tolerant, "Select tdmio From TransportCrosspoints", "TransportCrosspoints", "TDMIO INTEGER");
  AddColumnStep(Guard::Tolerant, "Select CAPTION From VIEWBUTTONS", "VIEWBUTTONS", "CAPTION TEXT(6)");

  // 40, 41. The connection and input layer views always read as defined
  // here (every open; rewritten only when they differ).
  ReplaceView(QStringLiteral("vBook_Connections"), BookConnectionsViewSql(), kMsgConnections);
  ReplaceView(QStringLiteral("vBook_CrossLayerInput"), BookCrossLayerInputViewSql(), kMsgCrossInput);
}

// Turns grid positions into pixels and gives each button the size of its panel's buttons and the
// font size 10. Panels and buttons are read into memory first, so no query is open on a table
// while its rows are updated. Buttons whose panel has no row in TouchPanel are not touched.
void TdmMatrixdbUpgrade::ConvertButtonLayout() {
  // Older books kept a button's place as grid column and row; a cell is the
  // button size rounded up to the next multiple of 8 (a multiple of 8 still
  // grows by 8), and buttons sit 4 pixels right and 3 down in their cell.
  struct Panel {
    qint64 id;
    int width, height;
  };
  std::vector<Panel> panels;
  {
    QSqlQuery q = OpenSql(db_, QStringLiteral("SELECT IDTouchPanel, ButtonWidth, ButtonHeight FROM TouchPanel"));
    while (q.next()) panels.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt()});
  }
  for (const Panel& p : panels) {
    // A width of 75 gives 75 - 3 + 8 = 80, and a width of 80 gives 80 - 0 + 8 = 88. There is thus
    // always a gap between neighbouring buttons. A null size is read as 0 and gives a cell of 8.
    const int cellWidth = p.width - (p.width % 8) + 8;
    const int cellHeight = p.height - (p.height % 8) + 8;
    struct Button {
      qint64 id;
      int x, y;
    };
    std::vector<Button> buttons;
    {
      QSqlQuery q = OpenSql(
          db_, QStringLiteral("SELECT IDButton, XPos, YPos FROM TouchPanelButtons where IDTouchPanel = ?"), {p.id});
      while (q.next()) buttons.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt()});
    }
    // With buttons of 75 by 50 the cell is 80 by 56, so a button in column 2 and row 1 moves to x
    // = 2 * 80 + 4 = 164 and y = 1 * 56 + 3 = 59. Column and row count from 0, and the first cell
    // starts its button at 4, 3.
    for (const Button& b : buttons)
      Exec(QStringLiteral("Update TouchPanelButtons set fontsize = 10, XPos = ?, YPos = ?, ButtonWidth = ?, "
                          "ButtonHeight = ? where IDButton = ?"),
           {b.x * cellWidth + 4, b.y * cellHeight + 3, p.width, p.height, b.id});
  }
}

// ---------------------------------------------------------------------------

bool UpgradeKernel(TdmSQLEngine& engine) {
  // The object lives for this one run. A database error that no guard holds back leaves this
  // function as an exception, so the caller must be ready to catch it and cannot rely on a false
  // result.
  TdmMatrixdbUpgrade upgrade(engine.ConnKernel(), engine.Questions());
  return upgrade.RunKernelSteps();
}

bool UpgradeBook(TdmSQLEngine& engine) {
  // Takes the book's connection, not the kernel's: the book steps change tables in main and only
  // read those of the attached kernel. Errors reach the caller as in UpgradeKernel.
  TdmMatrixdbUpgrade upgrade(engine.ConnBook(), engine.Questions());
  return upgrade.RunBookSteps();
}

}  // namespace talmaro
