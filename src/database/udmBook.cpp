/*
 * Holds the named queries and edit tables through which windows read and change the open book,
 * plus helpers for transactions, prepared statements and small lookups. Building the module only
 * registers the statements; a data set runs its own when opened and then keeps all rows in memory
 * until it is refreshed or closed. Values the SQL cannot give are calculated per row when a cell
 * is read. Edits go through separate tables, which are opened on demand, placed on one record or
 * given a new one. Links to other modules are replaceable functions, asked at the time of the
 * call.
 */
#include "database/udmBook.h"

#include <QSqlError>
#include <QSqlField>

#include "common/CodecTable.h"
#include "common/GainDspTexts.h"
#include "common/Tasks.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"

namespace talmaro {

namespace {

// The working groups that meet Condition (" Where ..." or nothing), sorted
// by their names as shown: the sort carries no more of a name than that.
QString GroupsSql(const QString& condition) {
  // The condition must bring its own leading space. Order by Name means the bounded result column,
  // not WK.Name, because SQLite looks among the result names first.
  return QStringLiteral(
             "Select WK.IdWorkingGroup, bounded(WK.Name, 'WorkingGroup', 'Name') AS Name, "
             "bounded(WK.Alias, 'WorkingGroup', 'Alias') AS Alias, WK.IDVIEWPROPERTIES "
             "From WorkingGroup wk") +
         condition + QStringLiteral(" Order by Name");
}

}  // namespace

// ---------------------------------------------------------------------------
// TBookDataSet
// ---------------------------------------------------------------------------

TBookDataSet::TBookDataSet(const QString& name, const QString& sql, QObject* parent)
    : QSqlQueryModel(parent), name_(name), sql_(sql) {}

// Parameters and filter are kept, so they apply to the new statement too; the set stays closed
// until it is opened again.
void TBookDataSet::SetSql(const QString& sql) {
  Close();
  sql_ = sql;
}

// The connection is kept for later reloads by Refresh and SetFilter. If loading throws, active_ is
// not set, so a set that was closed still counts as closed.
void TBookDataSet::Open(const QSqlDatabase& db) {
  db_ = db;
  Load();
  active_ = true;
}

// Only the rows go. Filter, parameters and calculated fields stay for the next Open.
void TBookDataSet::Close() {
  if (!active_) return;
  clear();
  active_ = false;
}

void TBookDataSet::Refresh() {
  if (active_) Load();
}

// Sets the value for the next load and does not reload by itself; an open set needs Refresh to
// show the change. Names match without regard to case, so a second call replaces the first value.
void TBookDataSet::SetParam(const QString& name, const QVariant& value) {
  for (auto& p : params_)
    if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
      p.second = value;
      return;
    }
  params_.emplace_back(name, value);
}

// The text is an SQL condition and goes into the statement as it is; an empty one removes the
// filter. On a closed set it is only stored, and Open applies it.
void TBookDataSet::SetFilter(const QString& filter) {
  filter_ = filter;
  if (active_) Load();
}

// The field's column number follows from the order of these calls, behind the columns of the
// statement.
void TBookDataSet::AddCalcField(const QString& name, CalcField calc) {
  calcFields_.emplace_back(name, std::move(calc));
}

// Changes only what is displayed for the column; Value still gives the raw value. A second text
// for the same column replaces the first.
void TBookDataSet::SetDisplayText(const QString& column, DisplayText text) {
  displayTexts_[column.toLower()] = std::move(text);
}

// With the statement "SELECT * FROM Macros" and the filter "IdMacro = 3" the engine gets "SELECT *
// FROM (SELECT * FROM Macros) WHERE IdMacro = 3". The filter can therefore name result columns,
// aliases included, but no tables of the inner statement.
void TBookDataSet::Load() {
  // A filter limits the rows of the statement as a whole; the statement's
  // own order is kept by ordering the outer select the same way would need
  // parsing, so SQLite's pass-through of the inner order is relied on.
  const QString sql =
      filter_.isEmpty() ? sql_ : QStringLiteral("SELECT * FROM (") + sql_ + QStringLiteral(") WHERE ") + filter_;
  QSqlQuery q(db_);
  if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text() + QStringLiteral(" in ") + name_);
  // Parameters outlive a change of statement, so one that the present statement does not mention
  // is passed over and not bound.
  for (const auto& [pname, value] : params_)
    if (sql.contains(QLatin1Char(':') + pname, Qt::CaseInsensitive)) q.bindValue(QLatin1Char(':') + pname, value);
  if (!q.exec()) throw EDatabaseError(q.lastError().text() + QStringLiteral(" in ") + name_);
  // The Qt model fetches rows in blocks as a view scrolls. Fetching goes on to the end here, so
  // that rowCount, and with it the range checks of Value, Text and CurrentId, covers the whole
  // result.
  setQuery(std::move(q));
  while (canFetchMore()) fetchMore();
  // Catches an error that came up while rows were being fetched, after exec had already succeeded.
  if (lastError().isValid()) throw EDatabaseError(lastError().text());
}

// Columns of the statement come first and calculated fields follow: with 4 columns, the first
// calculated field has index 4. Where a join gives two columns the same name, the first one is
// found.
int TBookDataSet::FieldIndex(const QString& name) const {
  const QSqlRecord rec = record();
  for (int i = 0; i < rec.count(); ++i)
    if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  for (size_t i = 0; i < calcFields_.size(); ++i)
    if (calcFields_[i].first.compare(name, Qt::CaseInsensitive) == 0) return rec.count() + static_cast<int>(i);
  return -1;
}

// An unknown column and a row out of range both give an invalid value, which converts to 0 or an
// empty text.
QVariant TBookDataSet::Value(int row, const QString& column) const {
  const int col = FieldIndex(column);
  if (col < 0 || row < 0 || row >= rowCount()) return {};
  return data(index(row, col), Qt::EditRole);
}

// Reads under the display role, so display texts apply here, unlike in Value.
QString TBookDataSet::Text(int row, const QString& column) const {
  const int col = FieldIndex(column);
  if (col < 0 || row < 0 || row >= rowCount()) return {};
  return data(index(row, col), Qt::DisplayRole).toString();
}

// A table has no child rows, so any valid parent has no columns.
int TBookDataSet::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return QSqlQueryModel::columnCount(parent) + static_cast<int>(calcFields_.size());
}

QVariant TBookDataSet::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid()) return {};
  // The base class count, without the calculated fields; the class's own columnCount would include
  // them and no column would be seen as calculated.
  const int base = QSqlQueryModel::columnCount();
  const bool calc = idx.column() >= base;
  // A display text comes before everything else, also for a calculated field. It receives the
  // whole row, which is read under the edit role, where no display text applies; a text function
  // can so read its own column without calling itself.
  if (role == Qt::DisplayRole) {
    const QString colName =
        calc ? calcFields_[static_cast<size_t>(idx.column() - base)].first : record().fieldName(idx.column());
    auto it = displayTexts_.find(colName.toLower());
    if (it != displayTexts_.end()) return it->second(record(idx.row()));
  }
  // Roles such as font or alignment are left to the base class, so the calculation does not run
  // for them.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QSqlQueryModel::data(idx, role);
  // Calculated on every read and not stored, so a calculation that queries the book does so each
  // time the cell is drawn.
  if (calc) return calcFields_[static_cast<size_t>(idx.column() - base)].second(record(idx.row()));
  return QSqlQueryModel::data(idx, role);
}

QVariant TBookDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
  const int base = QSqlQueryModel::columnCount();
  // The base class knows nothing of the added columns, so their names are given here.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= base &&
      section - base < static_cast<int>(calcFields_.size()))
    return calcFields_[static_cast<size_t>(section - base)].first;
  return QSqlQueryModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------
// Small tables
// ---------------------------------------------------------------------------

QString DspPresetTable(int idDspType) {
  // Types without a preset table give a null text, which a caller must check before building a
  // statement from it.
  switch (idDspType) {
    case 1:
      return QStringLiteral("HPLHPFPRESET");
    case 2:
      return QStringLiteral("NGPRESET");
    case 3:
      return QStringLiteral("REVERBPRESET");
    case 4:
      return QStringLiteral("DELAYPRESET");
    case 5:
      return QStringLiteral("PITCHPRESET");
    case 6:
      return QStringLiteral("EQPRESET");
    case 11:
      return QStringLiteral("COMPLIMIPRESET");
    default:
      return {};
  }
}

int DspProcessCountIndex(int idDspType) {
  // A set of its own, not the one of DspPresetTable: type 5 has a preset table but no index here,
  // while types 14 and 9 have the indexes 6 and 7 but no table there. A caller must test for -1
  // before using the answer as an array index.
  switch (idDspType) {
    case 6:
      return 0;
    case 1:
      return 1;
    case 11:
      return 2;
    case 2:
      return 3;
    case 4:
      return 4;
    case 3:
      return 5;
    case 14:
      return 6;
    case 9:
      return 7;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------
// TdmBook: life cycle and data sets
// ---------------------------------------------------------------------------

TdmBook::TdmBook(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
  // Checked before the first use, since the next statement already needs the engine's book
  // connection.
  if (!engine_) throw EDatabaseError(QStringLiteral("No database engine"));
  // The book connection has temporary views, so its temporary database
  // exists; kept on disk, every sort or materialised view of a statement
  // would cost a file of its own (most of a millisecond a statement).
  ExecSql(Book(), QStringLiteral("PRAGMA temp_store = MEMORY"));
  // The calculated fields registered here read the hooks only when a cell is read, so it does no
  // harm that the hooks are set afterwards.
  CreateDataSets();
  // Default functions; the code that wires the module can put others in their place after
  // construction.
  CountCodecChannelHook = [](std::array<int, 5>& counts, int frequency, int bitRate, int codec) {
    CountCodecChannel(counts, frequency, bitRate, codec);
  };
  CodecNameHook = [](int frequency, int bitRate, int codec) { return CodecName(frequency, bitRate, codec); };
}

TdmBook::~TdmBook() {
  // Data sets and tables are children of this object and are deleted only by the QObject base
  // class, after this body. Closing them here, and dropping the prepared statements next, releases
  // the book's statements while the module's members still exist.
  CloseAllDataSets();
  prepared_.clear();
  xyPanel_.reset();
}

void TdmBook::MakeXYPanelModule() {
  // Repeated calls keep the first module.
  if (!xyPanel_) xyPanel_ = std::make_unique<TdmXYPanel>(engine_);
}

void TdmBook::LinkModules(std::function<TdmSecurity*()> security, std::function<TdmKernel*()> kernel) {
  // Both arguments are functions that look a module up, not the modules themselves, so a module
  // may be made after this call or be replaced later.
  DeleteAccessProfileHook = AccessProfileDeleter(std::move(security));
  IsLineMicHook = [kernel = std::move(kernel)](int idBoard, int boardModel, int lineNumber) {
    // Looked up at each call. Without a lookup function, or while it gives no kernel module, a
    // line counts as no microphone.
    TdmKernel* k = kernel ? kernel() : nullptr;
    return k && k->IsLineMic(idBoard, boardModel, lineNumber);
  };
}

void TdmBook::RegisterWithEngine(TdmSQLEngine& engine, std::function<void(TdmBook&)> wire) {
  // The factory keeps this pointer and uses it whenever a book module is made, so the engine must
  // outlive the factory.
  TdmSQLEngine* e = &engine;
  engine.SetBookModuleFactory([e, wire = std::move(wire)]() -> std::unique_ptr<QObject> {
    auto book = std::make_unique<TdmBook>(e);
    // Runs after the constructor, so it finds the default hooks set and can replace them.
    if (wire) wire(*book);
    return book;
  });
}

void TdmBook::RegisterWithEngine(TdmSQLEngine& engine, TdmKernel& kernel) {
  // For programs without a security module: the security lookup is left empty. The kernel module
  // is kept by address and must live as long as any book made by this factory.
  RegisterWithEngine(engine, [k = &kernel](TdmBook& book) { book.LinkModules({}, [k] { return k; }); });
}

// Asked of the engine on each call and not stored, so a statement runs on the connection the
// engine has at that moment.
QSqlDatabase TdmBook::Book() const { return engine_->ConnBook(); }
QSqlDatabase TdmBook::KernelDb() const { return engine_->ConnKernel(); }

// The key is in lower case, which makes lookups independent of case; the set keeps the name as
// written. The map holds plain pointers, and this object owns the sets as their parent.
TBookDataSet* TdmBook::Add(const QString& name, const QString& sql) {
  auto* ds = new TBookDataSet(name, sql, this);
  dataSets_[name.toLower()] = ds;
  return ds;
}

// An unknown name raises an error, so callers use the result without a null check.
TBookDataSet* TdmBook::DataSet(const QString& name) const {
  auto it = dataSets_.find(name.toLower());
  if (it == dataSets_.end()) throw EDatabaseError(QStringLiteral("No data set ") + name);
  return it->second;
}

QStringList TdmBook::DataSetNames() const {
  QStringList names;
  for (const auto& [key, ds] : dataSets_) names << ds->Name();
  // Gives the names as they were registered, not the lower-case keys of the map.
  return names;
}

// Closes first, so an open set is read anew and takes up the engine's present connection.
TBookDataSet* TdmBook::Open(const QString& name) {
  TBookDataSet* ds = DataSet(name);
  ds->Close();
  ds->Open(Book());
  return ds;
}

// Registers each statement under its name without running it. Statements with a name after a colon
// need SetParam before they are opened. Since FieldIndex takes the first column of a name, the
// column order in statements that join tables matters to callers.
void TdmBook::CreateDataSets() {
  // Lines and layers. The lines are sorted by their names as shown, and
  // the names of the signal and input/output types are read once a
  // statement, bounded, however many lines share them: a sort carries every
  // column of every row, and a name of megabytes that the file may hold
  // would be copied through it row by row.
  auto* pl =
      Add(QStringLiteral("qryPhysicLines"),
          QStringLiteral("WITH ") + SignalTypeNames() + QStringLiteral(", ") + IOTypeNames() +
              QStringLiteral(" SELECT p.IdPhysicLine, p.IdSignalType, p.IdKernelLine, "
                             "bounded(p.Name, 'PhysicLines', 'Name') AS Name, "
                             "bounded(p.Alias, 'PhysicLines', 'Alias') AS Alias, p.Blocked, p.IOType, "
                             "p.Gain, p.Frequency, p.BitRate, p.Codec, p.Router, io.Description AS IOTypeDesc, "
                             "st.Name AS SignalTypeName, st.DoAudioProcess AS STDoAudioProcess, "
                             "CASE WHEN f.IdKernelPhysicalLine IS NULL THEN 0 ELSE -1 END AS HasLine, "
                             "CASE WHEN f.IdKernelPhysicalLine IS NULL THEN '' "
                             "ELSE printf('(%02d,%02d,%03d)', f.IdRack, f.RackSlot, f.LineNumber) END AS Line, "
                             "f.LineNumber, f.IdBoard, f.BoardModel, f.LineStyle AS Linestyle, "
                             "CASE WHEN f.BoardModel IN (3, 243) THEN -1 WHEN f.BoardModel IN (11, 12) THEN "
                             "COALESCE((SELECT m.IsBoardSlaveMIC FROM MasterMADINumLineIsMIC m WHERE "
                             "m.IdBoardMADIMaster = f.IdBoard AND m.IdLineNumberMADIMasterSlave = f.LineNumber), 0) "
                             "ELSE 0 END AS IsMIC "
                             "FROM PhysicLines p LEFT JOIN IOTypeNames io ON io.IOType = p.IOType "
                             "LEFT JOIN SignalTypeNames st ON st.IdSignalType = p.IdSignalType "
                             "LEFT JOIN vKernel_FullLineId f ON f.IdKernelPhysicalLine = p.IdKernelLine "
                             "ORDER BY Name"));
  // Depends on the line style of the kernel line: style 5 names the codec, style 6 shows the bit
  // rate, and others, including a physical line without a kernel line, stay empty.
  pl->AddCalcField(QStringLiteral("CodecInfo"), [this](const QSqlRecord& r) -> QVariant {
    const int style = r.value(QStringLiteral("Linestyle")).toInt();
    if (style == 5)
      return CodecNameHook
                 ? CodecNameHook(r.value(QStringLiteral("Frequency")).toInt(),
                                 r.value(QStringLiteral("BitRate")).toInt(), r.value(QStringLiteral("Codec")).toInt())
                 : QString();
    // The pattern is translated as a whole and the number put in afterwards, so a translation may
    // place it elsewhere. A bit rate of 128 gives "128 kbs" where the pattern is not changed.
    if (style == 6)
      return Translate(QStringLiteral("%d kbs"))
          .replace(QStringLiteral("%d"), r.value(QStringLiteral("BitRate")).toString());
    return QString();
  });
  // The statement gives IsMIC as -1 for board models 3 and 243, takes it from the MADI table for
  // 11 and 12, and gives 0 otherwise; it selects how the stored gain number is turned into text.
  pl->SetDisplayText(QStringLiteral("Gain"), [](const QSqlRecord& r) {
    const QVariant g = r.value(QStringLiteral("Gain"));
    // A null gain would convert to 0, which is a stored value of its own, so it is answered before
    // the conversion.
    if (g.isNull()) return QStringLiteral("0.0 db");
    return PhysicalLineGainText(g.toInt(), r.value(QStringLiteral("IsMIC")).toInt() == -1);
  });
  // Sorted by the names as shown, as the physical lines are.
  auto* ll =
      Add(QStringLiteral("qryLogicLines"),
          QStringLiteral("WITH ") + LineTypeNames() +
              QStringLiteral(
                  " SELECT LL.IdLogicLine, bounded(LL.Name, 'LogicLines', 'Name') AS Name, "
                  "bounded(LL.Alias, 'LogicLines', 'Alias') AS Alias, LL.IdLogicLineType, T.Description AS LineType, "
                  "LL.AllowMixing AS MixAllow, LL.ActiveFade AS Fade, LL.VuMeters, LL.IdAccessProfile, "
                  "bounded(LL.DisplayText, 'LogicLines', 'DisplayText') AS DisplayText, "
                  "bounded(LL.ShortDisplayText, 'LogicLines', 'ShortDisplayText') AS ShortDisplayText, "
                  "LL.IdRoutingMode, LL.LevelGain, "
                  "CASE WHEN LL.IdLogicLineType > 7 THEN "
                  "(SELECT count(*) FROM PLLayers x WHERE x.IdLogicLine = LL.IdLogicLine) ELSE "
                  "(SELECT count(*) FROM PLLayers x WHERE x.IdLogicLine = LL.IdLogicLine AND EXISTS "
                  "(SELECT 1 FROM PhysicLines p WHERE p.IdPhysicLine = x.IdPhysicLine)) END AS HasPhysicLines, "
                  "(SELECT count(*) FROM LogicLinePreset lp WHERE lp.IdLogicLine = LL.IdLogicLine) AS HasProcesses "
                  "FROM LogicLines LL LEFT JOIN LineTypeNames T ON T.IdLogicLineType = LL.IdLogicLineType "
                  "ORDER BY Name"));
  // Turns the number of preset rows counted by the statement into a yes or no.
  ll->AddCalcField(QStringLiteral("Preset"),
                   [](const QSqlRecord& r) -> QVariant { return r.value(QStringLiteral("HasProcesses")).toInt() > 0; });
  Add(QStringLiteral("tbPLLayers"), QStringLiteral("SELECT * FROM PLLayers ORDER BY IdLogicLine, CrossLayer"));
  Add(QStringLiteral("qryDetailLayer"),
      QStringLiteral("SELECT p.*, st.Name AS SignalTypeDesc, io.Description AS IOTypeDesc FROM PhysicLines p "
                     "LEFT JOIN SignalTypes st ON st.IdSignalType = p.IdSignalType "
                     "LEFT JOIN IOTypes io ON io.IOType = p.IOType"));
  Add(QStringLiteral("qryLogicLineTypes"), QStringLiteral("SELECT * FROM LogicLineTypes ORDER BY IdLogicLineType"));
  Add(QStringLiteral("qrySignalTypes"), QStringLiteral("SELECT * FROM SignalTypes ORDER BY Name"));
  Add(QStringLiteral("tbSignalTypes"), QStringLiteral("SELECT * FROM SignalTypes"));
  Add(QStringLiteral("qryIOTypes"), QStringLiteral("SELECT IOType, Description AS InOut FROM IOTypes"));
  Add(QStringLiteral("qryDSPFunctionsType"), QStringLiteral("SELECT * FROM DSPFunctionsType"));
  Add(QStringLiteral("tbWorkingGroups"), QStringLiteral("SELECT * FROM WorkingGroup"));
  Add(QStringLiteral("qryWGDet"), QStringLiteral("SELECT * FROM WorkingGroup ORDER BY Name"));
  // Starts with all groups; OpenGroups later replaces this statement by one with a condition.
  Add(QStringLiteral("qryWorkingGroup"), GroupsSql(QString()));
  Add(QStringLiteral("qryLogicLineName"),
      QStringLiteral("SELECT IdLogicLine, Name AS LogicLine, ShortDisplayText FROM LogicLines ORDER BY Name"));
  Add(QStringLiteral("qryCrossLinesName"), QStringLiteral("SELECT * FROM PhysicLines ORDER BY Name"));
  // Needs the parameter IdWorkingGroup. The hardware id comes from IdHwLogicLine for types 1 and 9
  // and from IdHwLogicIO for types 3, 4 and 8, but bears the name IdHwLogicLine in both cases, so
  // readers need not tell the types apart.
  Add(QStringLiteral("qryInputLogicLines"),
      QStringLiteral("SELECT LL.IdLogicLine, LL.Name, LL.Alias, LL.IdLogicLineType, LL.IdAccessProfile, "
                     "LL.DisplayText, LL.ShortDisplayText, LL.LevelGain, LL.IdLogicLineType AS LineType, "
                     "CASE WHEN LL.IdLogicLineType IN (1, 9) THEN LL.IdHwLogicLine ELSE LL.IdHwLogicIO END "
                     "AS IdHwLogicLine FROM LogicLines LL INNER JOIN LogicLinesWG WG ON WG.IdLogicLine = "
                     "LL.IdLogicLine WHERE WG.IdWorkingGroup = :IdWorkingGroup AND LL.IdLogicLineType IN "
                     "(1, 3, 4, 8, 9) ORDER BY LL.Name"));
  // Lines of types 3, 4 and 8 appear here and among the inputs, yet with different hardware ids:
  // as an output, such a line is known by IdHwLogicLine. The two ids must not be mixed up when an
  // input and an output are compared.
  Add(QStringLiteral("qryOutputLogicLines"),
      QStringLiteral("SELECT LL.IdLogicLine, LL.Name, LL.Alias, LL.IdLogicLineType, LL.IdAccessProfile, "
                     "LL.DisplayText, LL.ShortDisplayText, LL.LevelGain, LL.IdLogicLineType AS LineType, "
                     "LL.IdHwLogicLine FROM LogicLines LL INNER JOIN "
                     "LogicLinesWG WG ON WG.IdLogicLine = LL.IdLogicLine WHERE WG.IdWorkingGroup = :IdWorkingGroup "
                     "AND LL.IdLogicLineType > 1 AND LL.IdLogicLineType <> 9 ORDER BY LL.Name"));
  Add(QStringLiteral("qryKPL"),
      QStringLiteral("SELECT k.*, b.IdRack, b.RackSlot, b.BoardModel FROM KernelPhysicalLine k "
                     "LEFT JOIN Board b ON b.IdBoard = k.IdBoard"));
  Add(QStringLiteral("qryK"), QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine"));
  // Needs the parameter Board. The inner join leaves out physical lines that have no kernel line.
  Add(QStringLiteral("qryMultiplexor"),
      QStringLiteral("SELECT p.IdPhysicLine, p.Name, p.Frequency, p.BitRate, p.Codec, k.LineNumber FROM PhysicLines p "
                     "INNER JOIN KernelPhysicalLine k ON k.IdKernelPhysicalLine = p.IdKernelLine "
                     "WHERE k.IdBoard = :Board ORDER BY k.LineNumber"));
  // The left join keeps a preset whose layer row is missing; ProcessActive is then null.
  auto* lp = Add(QStringLiteral("qryLogicLinesPreset"),
                 QStringLiteral("SELECT P.IdLogicLine, P.CrossLayer, P.IdDSPType, P.IdPreset, P.Active, "
                                "L.ProcessActive FROM LogicLinePreset P LEFT JOIN PLLayers L ON L.IdLogicLine = "
                                "P.IdLogicLine AND L.CrossLayer = P.CrossLayer WHERE P.IdLogicLine = :pIDLogicLIne "
                                "ORDER BY P.IdDSPType, P.IdPreset, P.CrossLayer"));
  // The table that holds the preset depends on the DSP type, which differs from row to row, so the
  // name is looked up per row and not joined in the statement.
  lp->AddCalcField(QStringLiteral("PresetName"), [this](const QSqlRecord& r) -> QVariant {
    return PresetName(r.value(QStringLiteral("IdDSPType")).toInt(), r.value(QStringLiteral("IdPreset")).toInt());
  });
  lp->AddCalcField(QStringLiteral("DSPParams"), [this](const QSqlRecord& r) -> QVariant {
    return PresetDspParams(r.value(QStringLiteral("IdDSPType")).toInt(), r.value(QStringLiteral("IdPreset")).toInt());
  });
  Add(QStringLiteral("tbDSPData"), QStringLiteral("SELECT * FROM DSPData"));

  // Actions.
  Add(QStringLiteral("qryMacros"), QStringLiteral("SELECT * FROM Macros ORDER BY Name"));
  Add(QStringLiteral("qryMacrosIO"), QStringLiteral("SELECT * FROM Macros"));
  Add(QStringLiteral("qryMacroAT"), QStringLiteral("SELECT * FROM MacroActionType"));
  // Order is an SQL keyword and stands in brackets to be read as a column name.
  Add(QStringLiteral("tbMacroActions"),
      QStringLiteral("SELECT a.*, t.Name AS ActionTypeName FROM MacroActions a LEFT JOIN MacroActionType t ON "
                     "t.idMacroActionType = a.IdMacroActionType ORDER BY a.IdMacro, a.[Order]"));
  Add(QStringLiteral("qryMacroActions"),
      QStringLiteral(
          "SELECT IdMacroActionType, ActionData FROM MacroActions WHERE IdMacro = :pIdMacro ORDER BY [Order]"));
  Add(QStringLiteral("qryMacrosLVC"),
      QStringLiteral("SELECT M.IdHwAction, M.IdAccessProfile, bounded(M.Name, 'Macros', 'Name') AS Name, "
                     "bounded(M.Alias, 'Macros', 'Alias') AS Alias FROM Macros M INNER JOIN MacrosWG W ON "
                     "W.IdMacro = M.IdMacro WHERE W.IdWorkingGroup = :IdWorkingGroup ORDER BY Name"));
  Add(QStringLiteral("qrySalvos"), QStringLiteral("SELECT * FROM Salvos ORDER BY Name"));
  Add(QStringLiteral("tbSalvosContent"), QStringLiteral("SELECT * FROM SalvosContent ORDER BY IdSalvo, [Order]"));
  Add(QStringLiteral("qrySalvosLVC"),
      QStringLiteral("SELECT S.IdHwActionTake, S.IdHwActionRelease, S.IdAccessProfile, "
                     "bounded(S.Name, 'Salvos', 'Name') AS Name, bounded(S.Alias, 'Salvos', 'Alias') AS Alias "
                     "FROM Salvos S INNER JOIN SalvosWG W ON W.IdSalvo = S.IdSalvo "
                     "WHERE W.IdWorkingGroup = :IdWorkingGroup ORDER BY Name"));
  // The crosspoints of the salvo a take or release action fires, by the
  // hardware ids the live model keys its crosspoints with.
  Add(QStringLiteral("qrySalvoConflict"),
      QStringLiteral("SELECT S.IdSalvo, CASE WHEN LI.IdLogicLineType IN (3, 4, 8) THEN LI.IdHwLogicIO "
                     "ELSE LI.IdHwLogicLine END AS InputLine, LO.IdHwLogicLine AS OutputLine, C.Connect, C.Protect, "
                     "S.Name, LI.Name AS InputName, LO.Name AS OutputName FROM Salvos S "
                     "INNER JOIN SalvosContent C ON C.IdSalvo = S.IdSalvo "
                     "INNER JOIN LogicLines LI ON LI.IdLogicLine = C.InputLine "
                     "INNER JOIN LogicLines LO ON LO.IdLogicLine = C.OutputLine "
                     "WHERE S.IdHwActionTake = :pIdHwActionTake OR S.IdHwActionRelease = :pIdHwActionRelease "
                     "ORDER BY C.[Order]"));
  // Left joins throughout, so a resource stays in the list when its macro or kernel resource is
  // gone. HasIOResource tells the two cases apart, with -1 for a resource that was found and 0 for
  // one that was not.
  Add(QStringLiteral("qryIOResources"),
      QStringLiteral("SELECT R.*, A.IOActivationModeDesc, M.Name AS MacroName, K.IdBoard, K.IOType AS KernelIOType, "
                     "K.IONumber, CASE WHEN K.IdIOResource IS NULL THEN 0 ELSE -1 END AS HasIOResource, "
                     "T.Description AS IOTypeDesc "
                     "FROM LogicIOResources R LEFT JOIN IOActivationMode A ON A.IdIOActivationMode = R.ActivationMode "
                     "LEFT JOIN Macros M ON M.IdMacro = R.IdMacroToFire LEFT JOIN IOResources K ON "
                     "K.IdIOResource = R.IdIOResource LEFT JOIN IOTypes T ON T.IOType = K.IOType ORDER BY R.Name"));
  Add(QStringLiteral("qryPanic"),
      QStringLiteral("SELECT P.*, M.Name AS MacroName FROM PanicFunctions P LEFT JOIN Macros M ON "
                     "M.IdMacro = P.IdMacroToFire ORDER BY P.Name"));
  // Macros is joined twice under two aliases, since each alarm can name one macro for on and
  // another for off.
  Add(QStringLiteral("qryAlarm"),
      QStringLiteral("SELECT A.*, MON.Name AS MacroOnName, MOFF.Name AS MacroOffName, S.Description AS EventTypeDesc "
                     "FROM AlarmFunctions A LEFT JOIN SystemEvents S ON S.IdSystemEvent = A.IdEventSourceType "
                     "LEFT JOIN Macros MON ON MON.IdMacro = A.idMacroON LEFT JOIN Macros MOFF ON "
                     "MOFF.IdMacro = A.idMacroOFF ORDER BY A.Name"));
  auto* cross =
      Add(QStringLiteral("qryCross"),
          QStringLiteral("SELECT C.*, LI.Name AS InputName, LO.Name AS OutputName, MC.Name AS MacroOnConnName, "
                         "MD.Name AS MacroOnDiscName FROM CrossPointsCheck C LEFT JOIN LogicLines LI ON "
                         "LI.IdLogicLine = C.InputLine LEFT JOIN LogicLines LO ON LO.IdLogicLine = C.OutputLine "
                         "LEFT JOIN Macros MC ON MC.IdMacro = C.idMacroOnConn LEFT JOIN Macros MD ON "
                         "MD.IdMacro = C.idMacroOnDisc ORDER BY LI.Name, LO.Name"));
  // Any number but zero counts as connected, so -1 and 1 read the same; a null reads as not
  // connected.
  cross->AddCalcField(QStringLiteral("Connected"), [](const QSqlRecord& r) -> QVariant {
    return r.value(QStringLiteral("ConnectValue")).toInt() != 0;
  });
  cross->AddCalcField(QStringLiteral("Protected"), [](const QSqlRecord& r) -> QVariant {
    return r.value(QStringLiteral("ProtectValue")).toInt() != 0;
  });
  // The null text has no unit here, unlike the one for the gain of a physical line.
  cross->SetDisplayText(QStringLiteral("Gain"), [](const QSqlRecord& r) {
    const QVariant g = r.value(QStringLiteral("Gain"));
    return g.isNull() ? QStringLiteral("0.0") : CrosspointGainText(g.toInt(), true);
  });

  // Status, panels, control units, schedules.
  Add(QStringLiteral("qryConnections"),
      QStringLiteral("SELECT S.*, LI.Name AS InputName, LI.Alias AS InputAlias, LI.LevelGain AS InputLevelGain, "
                     "TI.Description AS InputTypeDesc, LO.Name AS OutputName, LO.Alias AS OutputAlias, "
                     "LO.LevelGain AS OutputLevelGain, TO_.Description AS OutputTypeDesc, ' => ' AS Direction "
                     "FROM StatusConnections S LEFT JOIN LogicLines LI ON LI.IdLogicLine = S.InputLine "
                     "LEFT JOIN LogicLineTypes TI ON TI.IdLogicLineType = LI.IdLogicLineType "
                     "LEFT JOIN LogicLines LO ON LO.IdLogicLine = S.OutputLine "
                     "LEFT JOIN LogicLineTypes TO_ ON TO_.IdLogicLineType = LO.IdLogicLineType"));
  Add(QStringLiteral("qryXYPanels"), QStringLiteral("SELECT * FROM XYPanel ORDER BY Name"));
  Add(QStringLiteral("qryConsole"), QStringLiteral("SELECT * FROM DMConsole ORDER BY Name"));
  Add(QStringLiteral("qryLocalPanel"), QStringLiteral("SELECT * FROM LocalPanel ORDER BY IdLocalPanel"));
  auto* lpm = Add(QStringLiteral("qryLPanelMacros"),
                  QStringLiteral("SELECT L.*, M.Name AS MacroName FROM LPanelMacros L LEFT JOIN Macros M ON "
                                 "M.IdMacro = L.IdAction ORDER BY L.IdLocalPanel, L.IdLine"));
  // Shows a word for the known codes 0, 1 and 2; another number, such as 7, is shown as it is.
  lpm->AddCalcField(QStringLiteral("OnConflictAction"), [](const QSqlRecord& r) -> QVariant {
    const QVariant v = r.value(QStringLiteral("ConflictAction"));
    switch (v.toInt()) {
      case 0:
        // A null converts to 0 and lands in this case too; it is passed on as null, so that an
        // unset action is not shown as "Normal".
        return v.isNull() ? v : QVariant(QStringLiteral("Normal"));
      case 1:
        return QStringLiteral("Cancel");
      case 2:
        return QStringLiteral("Overwrite");
      default:
        return v;
    }
  });
  Add(QStringLiteral("qryCUs"), QStringLiteral("SELECT * FROM CU ORDER BY Name"));
  Add(QStringLiteral("qryVCU"), QStringLiteral("SELECT * FROM VCU"));
  Add(QStringLiteral("qryCUData"),
      QStringLiteral("SELECT D.*, P.Name AS LineName FROM CUDATA D LEFT JOIN PhysicLines P ON "
                     "P.IdPhysicLine = D.IdPhysicLine"));
  Add(QStringLiteral("qryIsTalkover"), QStringLiteral("SELECT * FROM ISTalkover"));
  // NormalLine holds an id of either kind: with IO other than 0 it names a logic line, with 0 a
  // physical one. Both tables are joined and the CASE picks the name that fits; the other join may
  // hit an unrelated line with the same number. TransLine is always a physical line.
  Add(QStringLiteral("qryRouter"),
      QStringLiteral("SELECT T.*, CASE WHEN T.IO <> 0 THEN bounded(LL.Name, 'LogicLines', 'Name') "
                     "ELSE bounded(PN.Name, 'PhysicLines', 'Name') END AS NormalName, "
                     "PT.Name AS TransName FROM TransportCrosspoints T LEFT JOIN PhysicLines PN ON "
                     "PN.IdPhysicLine = T.NormalLine LEFT JOIN LogicLines LL ON LL.IdLogicLine = T.NormalLine "
                     "LEFT JOIN PhysicLines PT ON PT.IdPhysicLine = T.TransLine"));
  Add(QStringLiteral("qryConnTypes"), QStringLiteral("SELECT * FROM ConnTypes ORDER BY IdConnType"));
  // Both tables have an IdObject. A lookup by name finds the one of Schedule, which comes first
  // and is there even when no object row matches.
  Add(QStringLiteral("qryScheduler"),
      QStringLiteral("SELECT * FROM Schedule LEFT JOIN ScheduleObject ON ScheduleObject.IdObject = Schedule.IdObject"));
  // Only status rows that belong to no schedule are listed, and only those whose object row
  // exists, since this is an inner join.
  auto* tasks = Add(QStringLiteral("qrySchedulerTasks"),
                    QStringLiteral("Select * From ScheduleStatus S, ScheduleObject O Where (S.idSchedule is null) and "
                                   "(S.idObject = O.idObject)"));
  tasks->AddCalcField(QStringLiteral("OnConflict"), [](const QSqlRecord& r) -> QVariant {
    return TaskModeText(r.value(QStringLiteral("ConflictAction")).toInt());
  });
  tasks->AddCalcField(QStringLiteral("Status"), [](const QSqlRecord& r) -> QVariant {
    return TaskStateText(r.value(QStringLiteral("IdHwScStatus")).toInt());
  });
  // ObjectType decides which of the id columns has a meaning for the row: lines for 1, a salvo for
  // 2, a macro for 3, an input/output resource for 4. Other types give an empty text.
  tasks->AddCalcField(QStringLiteral("Action"), [this](const QSqlRecord& r) -> QVariant {
    // Missing and null columns read as 0.
    auto v = [&](const char* name) { return r.value(QString::fromLatin1(name)).toInt(); };
    switch (v("ObjectType")) {
      case 1:
        return CrossDescription(v("InputLine"), v("OutputLine"), v("Protect"), v("Connected"));
      case 2:
        return SalvoActionText(v("IdSalvo"), v("Connected"));
      case 3:
        return MacroName(v("IdMacro"));
      case 4:
        return IOResourceName(v("IdIOResource"));
      default:
        return QString();
    }
  });
  Add(QStringLiteral("tbSystemLog"), QStringLiteral("SELECT * FROM SystemLog"));

  // Edit tables.
  const std::pair<const char*, const char*> tables[] = {
      {"tbPhysicLines", "PhysicLines"},      {"tbLogicLines", "LogicLines"}, {"tbMacros", "Macros"},
      {"tbIOResources", "LogicIOResources"}, {"tbSalvos", "Salvos"},         {"tbCrossPointCheck", "CrossPointsCheck"},
      {"tbPanic", "PanicFunctions"},         {"tbAlarms", "AlarmFunctions"}, {"tbLPanelMacros", "LPanelMacros"},
      {"tbSchedules", "Schedule"},           {"tbConnTypes", "ConnTypes"}};
  // The tables are given the connection of this moment, while data sets receive theirs each time
  // they are opened. They are made closed here, and the edit methods open them when needed.
  for (const auto& [name, table] : tables)
    tables_[QString::fromLatin1(name).toLower()] =
        new TBookTable(QString::fromLatin1(name), QString::fromLatin1(table), Book(), this);
  // A new connection type takes the smallest free id.
  Table(QStringLiteral("tbConnTypes"))->BeforePostInsert = [this](TBookTable& t) {
    t.SetFieldValue(QStringLiteral("IdConnType"), NextConnTypeId());
  };
}

// The counterpart of DataSet for edit tables, with the same rule: case is ignored and an unknown
// name raises an error.
TBookTable* TdmBook::Table(const QString& name) const {
  auto it = tables_.find(name.toLower());
  if (it == tables_.end()) throw EDatabaseError(QStringLiteral("No table ") + name);
  return it->second;
}

// Common path of most edit methods. The answer is true only when a new row was begun, which is the
// case for id -1 without filterOnly. The function for the new row's values runs only then, so an
// id such as the next macro id is not worked out for a plain edit.
bool TdmBook::EditItem(const QString& table, const QString& filterPrefix, int id, bool filterOnly,
                       const std::function<std::vector<std::pair<QString, QVariant>>()>& newRow) {
  TBookTable* t = Table(table);
  if (!t->Active()) t->Open();
  // Comes before the test for -1, so filterOnly with -1 just sets a filter such as "idMacro = -1"
  // and begins no row.
  if (filterOnly) {
    t->SetFilterText(filterPrefix + QString::number(id));
    return false;
  }
  if (id == -1) {
    t->Append(newRow());
    return true;
  }
  // The filter narrows the table to the wanted record before the edit begins: prefix "idMacro = "
  // and id 7 give "idMacro = 7".
  t->SetFilterText(filterPrefix + QString::number(id));
  t->Edit();
  return false;
}

// Does not use EditItem, because it finds the record by Locate and sets no filter, so the table
// keeps its other rows.
void TdmBook::EditPhysicLine(int id, bool filterOnly) {
  TBookTable* t = Table(QStringLiteral("tbPhysicLines"));
  if (filterOnly) {
    if (!t->Active()) t->Open();
    t->Locate(QStringLiteral("idPhysicLine"), id);
    return;
  }
  if (id == -1) {
    if (!t->Active()) t->Open();
    // A new physical line is not blocked.
    t->Append(
        {{QStringLiteral("Gain"), 24}, {QStringLiteral("IsMIC"), 0}, {QStringLiteral("Blocked"), SqlBool(false)}});
    return;
  }
  // Read anew before editing, so the edit starts from the values now in the book and not from
  // those of an earlier opening.
  t->Close();
  t->Open();
  // When the line no longer exists, the table stays open without an edit begun.
  if (t->Locate(QStringLiteral("idPhysicLine"), id) >= 0) t->Edit();
}

void TdmBook::EditLogicLine(int id, bool filterOnly) {
  // A new logic line starts with the full list of physical lines; a filter left by
  // FilterPhysicLines would hide some of them.
  if (id == -1 && !filterOnly) DataSet(QStringLiteral("qryPhysicLines"))->SetFilter(QString());
  EditItem(QStringLiteral("tbLogicLines"), QStringLiteral("idLogicLine = "), id, filterOnly, [] {
    return std::vector<std::pair<QString, QVariant>>{{QStringLiteral("LevelGain"), 24}};
  });
}

void TdmBook::EditMacro(int id, bool filterOnly) {
  TBookTable* t = Table(QStringLiteral("tbMacros"));
  // Drops a new macro that was begun but not posted, before EditItem begins another and asks for
  // the next id.
  if (id == -1 && !filterOnly && t->State() == TBookTable::dsInsert) t->Cancel();
  EditItem(QStringLiteral("tbMacros"), QStringLiteral("idMacro = "), id, filterOnly, [this] {
    return std::vector<std::pair<QString, QVariant>>{{QStringLiteral("IdMacro"), NextMacroId()}};
  });
}

void TdmBook::EditLogicIOResource(int id, bool filterOnly) {
  EditItem(QStringLiteral("tbIOResources"), QStringLiteral("idLogicIOResource = "), id, filterOnly,
           [] { return std::vector<std::pair<QString, QVariant>>{}; });
}

void TdmBook::EditSalvo(int id, bool filterOnly) {
  TBookTable* t = Table(QStringLiteral("tbSalvos"));
  if (id == -1 && !filterOnly) {
    // The filter left by an earlier edit would restrict the table to that one salvo, so it is
    // lifted before a new row is begun.
    t->SetFilterText(QString());
    if (t->State() == TBookTable::dsInsert) t->Cancel();
  }
  // The two prefixes differ only in case, which SQL ignores in column names.
  EditItem(QStringLiteral("tbSalvos"), filterOnly ? QStringLiteral("IdSalvo = ") : QStringLiteral("idSalvo = "), id,
           filterOnly, [this] {
             return std::vector<std::pair<QString, QVariant>>{{QStringLiteral("IdSalvo"), NextSalvoId()}};
           });
}

void TdmBook::EditCrossPointCheck(int id, bool filterOnly) {
  EditItem(QStringLiteral("tbCrossPointCheck"), QStringLiteral("IdCrossPointCheck = "), id, filterOnly,
           [] { return std::vector<std::pair<QString, QVariant>>{}; });
}

void TdmBook::EditPanicFunction(int id, bool filterOnly) {
  EditItem(QStringLiteral("tbPanic"), QStringLiteral("IdPanicFunction = "), id, filterOnly,
           [] { return std::vector<std::pair<QString, QVariant>>{}; });
}

void TdmBook::EditAlarmFunction(int id, bool filterOnly) {
  EditItem(QStringLiteral("tbAlarms"), QStringLiteral("IdAlarmFunction = "), id, filterOnly,
           [] { return std::vector<std::pair<QString, QVariant>>{}; });
}

// Passes on the answer of EditItem, so the caller learns whether a new row was begun or an
// existing one opened.
bool TdmBook::EditLocalPanelMacro(int id, bool filterOnly) {
  return EditItem(QStringLiteral("tbLPanelMacros"), QStringLiteral("idLine = "), id, filterOnly,
                  [] { return std::vector<std::pair<QString, QVariant>>{}; });
}

// Only for schedules that exist: there is no path for a new one, and an unknown id leaves the
// table open without an edit.
void TdmBook::EditSchedule(int idSchedule) {
  TBookTable* t = Table(QStringLiteral("tbSchedules"));
  if (!t->Active()) t->Open();
  if (t->Locate(QStringLiteral("IdSchedule"), idSchedule) >= 0) t->Edit();
}

// Called by the destructor, out of which no exception may pass, so each set and table is closed in
// its own try block and a failure is only logged.
void TdmBook::CloseAllDataSets() {
  for (auto& [name, ds] : dataSets_) {
    try {
      ds->Close();
    } catch (const std::exception& e) {
      // Closing goes on with the others: none is left open for a failed one.
      qCWarning(lcDb) << "Data set" << name << "did not close cleanly:" << e.what();
    } catch (...) {
      qCWarning(lcDb) << "Data set" << name << "did not close cleanly";
    }
  }
  for (auto& [name, t] : tables_) {
    try {
      t->Close();
    } catch (const std::exception& e) {
      qCWarning(lcDb) << "Table" << name << "did not close cleanly:" << e.what();
    } catch (...) {
      qCWarning(lcDb) << "Table" << name << "did not close cleanly";
    }
  }
}

void TdmBook::RefreshLineQueries() {
  // Leaves all four sets open, also those that were closed before the call.
  for (const char* name : {"qryPhysicLines", "qryLogicLines", "qryIOResources", "qrySalvos"}) {
    TBookDataSet* ds = DataSet(QString::fromLatin1(name));
    ds->Close();
    ds->Open(Book());
  }
  // The edit table of the logic lines is read anew as well, so that it agrees with the lists
  // above.
  TBookTable* lines = Table(QStringLiteral("tbLogicLines"));
  lines->Close();
  lines->Open();
}

int TdmBook::CurrentId(const QString& dataSet, const QString& column, int row) const {
  TBookDataSet* ds = DataSet(dataSet);
  // The answer is -1 when the set is closed or the row lies outside it, for example when a grid
  // has no selection. A null id in an existing row gives 0 instead.
  if (!ds->Active() || row < 0 || row >= ds->RecordCount()) return -1;
  return ds->Value(row, column).toInt();
}

int TdmBook::CurrentPhysicLineId(int row) const {
  return CurrentId(QStringLiteral("qryPhysicLines"), QStringLiteral("IdPhysicLine"), row);
}
// The spelling of the column may differ from the statement's here and in the methods below,
// because the lookup ignores case.
int TdmBook::CurrentLogicLineId(int row) const {
  return CurrentId(QStringLiteral("qryLogicLines"), QStringLiteral("idLogicLine"), row);
}
int TdmBook::CurrentMacroId(int row) const {
  return CurrentId(QStringLiteral("qryMacros"), QStringLiteral("IDMACRO"), row);
}
int TdmBook::CurrentLogicIOResourceId(int row) const {
  return CurrentId(QStringLiteral("qryIOResources"), QStringLiteral("IdLogicIOResource"), row);
}
int TdmBook::CurrentSalvoId(int row) const {
  return CurrentId(QStringLiteral("qrySalvos"), QStringLiteral("IDSALVO"), row);
}
int TdmBook::CurrentCrossPointCheckId(int row) const {
  return CurrentId(QStringLiteral("qryCross"), QStringLiteral("IdCrossPointCheck"), row);
}
int TdmBook::CurrentPanicFunctionId(int row) const {
  return CurrentId(QStringLiteral("qryPanic"), QStringLiteral("IDPANICFUNCTION"), row);
}
int TdmBook::CurrentAlarmFunctionId(int row) const {
  return CurrentId(QStringLiteral("qryAlarm"), QStringLiteral("IDALARMFUNCTION"), row);
}

void TdmBook::FilterPhysicLines(const QString& text) {
  TBookDataSet* ds = DataSet(QStringLiteral("qryPhysicLines"));
  // On an open set this already reloads the rows; on a closed one it only stores the text, which
  // the Open below then applies. Either way the statement runs once.
  ds->SetFilter(text);
  if (!ds->Active()) ds->Open(Book());
}

void TdmBook::OpenGroups(const QString& condition) {
  TBookDataSet* ds = DataSet(QStringLiteral("qryWorkingGroup"));
  // Setting the statement closes the set, so Open starts from a closed one.
  ds->SetSql(GroupsSql(condition));
  ds->Open(Book());
}

// Lists only groups that hold at least one line usable as an input. IN keeps a group to one row
// however many of its lines match, which a join would not.
void TdmBook::OpenInputLineGroups() {
  OpenGroups(
      QStringLiteral(" Where WK.IdWorkingGroup IN (Select WG.IdWorkingGroup From LogicLinesWG WG, LogicLines LL "
                     "Where WG.IdLogicLine = LL.IdLogicLine and LL.IdLogiclineType IN (1,3,4,8))"));
}
// Types 3, 4 and 8 stand in both type lists, so a group with such a line is offered for inputs and
// for outputs.
void TdmBook::OpenOutputLineGroups() {
  OpenGroups(
      QStringLiteral(" Where WK.IdWorkingGroup IN (Select WG.IdWorkingGroup From LogicLinesWG WG, LogicLines LL "
                     "Where WG.IdLogicLine = LL.IdLogicLine and LL.IdLogiclineType IN (2,3,4,5,8))"));
}
void TdmBook::OpenMacroGroups() {
  OpenGroups(QStringLiteral(" Where WK.IdWorkingGroup IN (Select IdWorkingGroup From MacrosWG)"));
}
void TdmBook::OpenSalvoGroups() {
  OpenGroups(QStringLiteral(" Where WK.IdWorkingGroup IN (Select IdWorkingGroup From SalvosWG)"));
}
// Removes the condition a former call put into the statement, so groups without any member are
// listed again.
void TdmBook::OpenAllGroups() { OpenGroups(QString()); }

int TdmBook::NextConnTypeId() {
  try {
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdConnType FROM ConnTypes ORDER BY 1"));
    // Counts up while the sorted ids follow without a gap: 1, 2, 4 stops at 4 and gives 3; 1, 2, 3
    // gives 4; an empty table gives 1.
    int next = 1;
    while (q.next() && q.value(0).toInt() == next) ++next;
    return next;
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "Connection types not read, the next id given is 1:" << e.Message();
    // A failed read is logged and does not stop the caller.
    return 1;
  }
}

// ---------------------------------------------------------------------------
// Small helpers and TalmaroLVC lookups
// ---------------------------------------------------------------------------

int TdmBook::Count(const QString& sql, const QVariantList& values) { return SqlValue(Book(), sql, values).toInt(); }

// Errors pass to the caller as exceptions, which InTransaction relies on to notice a failed step.
void TdmBook::Exec(const QString& sql, const QVariantList& values) { ExecSql(Book(), sql, values); }

void TdmBook::InTransaction(const std::function<void()>& job) {
  // Savepoints nest, so a deletion that calls another runs as one change.
  const QString name = QStringLiteral("BookChange%1").arg(transactionDepth_);
  // The outermost call uses BookChange0, a call made inside its job BookChange1, and so on.
  // Nothing is final until the outermost savepoint is released.
  Exec(QStringLiteral("SAVEPOINT ") + name);
  // Raised only after the savepoint was made; had that failed, the exception would leave the depth
  // as it was.
  ++transactionDepth_;
  try {
    job();
  } catch (...) {
    --transactionDepth_;
    // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE must follow to
    // remove it. Both run without Exec, whose exception would take the place of the one that is
    // passed on below.
    QSqlQuery(Book()).exec(QStringLiteral("ROLLBACK TO ") + name);
    QSqlQuery(Book()).exec(QStringLiteral("RELEASE ") + name);
    throw;
  }
  --transactionDepth_;
  Exec(QStringLiteral("RELEASE ") + name);
}

QSqlQuery& TdmBook::Prepared(const QString& sql) {
  // A prepared statement belongs to the connection it was made on, so all of them are dropped once
  // the book's connection has changed. References handed out earlier are invalid from then on.
  if (preparedOn_.Changed(Book())) {
    prepared_.clear();
    preparedOn_.Mark(Book());
  }
  // The same text gives the same query object each time. A caller must finish reading its result
  // before the same text is run again, as the second run replaces the result.
  auto& slot = prepared_[sql];
  if (!slot) {
    slot = std::make_unique<QSqlQuery>(Book());
    slot->setForwardOnly(true);
    if (!slot->prepare(sql)) {
      // The error text is taken before the reset, which destroys the query it comes from. The
      // empty slot makes the next call try to prepare again.
      const QString why = slot->lastError().text();
      slot.reset();
      throw EDatabaseError(why);
    }
  }
  return *slot;
}

void TdmBook::LoadLogicLineTypeNames() {
  logicLineTypeNames_.clear();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdLogicLineType, Description FROM LogicLineTypes"));
  std::vector<std::pair<int, QString>> rows;
  while (q.next()) rows.emplace_back(q.value(0).toInt(), q.value(1).toString());
  // Type n is stored at index n - 1, and the list is as long as the table has rows, so the ids are
  // expected to run from 1 without gaps. An id outside that range is skipped, which keeps the
  // index valid.
  logicLineTypeNames_.resize(static_cast<qsizetype>(rows.size()));
  for (const auto& [id, name] : rows)
    if (id >= 1 && id <= static_cast<int>(rows.size())) logicLineTypeNames_[id - 1] = name;
}

// Only -1, the value these programs write for true, counts here. The answer depends on whether a
// row was found, so a line that does not exist allows no mixing.
bool TdmBook::AllowsMixing(int idLogicLine) {
  return SqlValue(Book(), QStringLiteral("Select 1 From LogicLines Where (AllowMixing = -1) and (idLogicLine = ?)"),
                  {idLogicLine})
      .isValid();
}

void TdmBook::GetLogicLineTexts(int idLogicLine, QString& name, QString& displayText) {
  // Cleared first, so an unknown line gives two empty texts and not what the caller's variables
  // held before.
  name.clear();
  displayText.clear();
  QSqlQuery q =
      OpenSql(Book(), QStringLiteral("Select Name, DisplayText From LogicLines Where idLogicLine = ?"), {idLogicLine});
  if (q.next()) {
    name = q.value(0).toString();
    displayText = q.value(1).toString();
  }
}

void TdmBook::ClearTable(const QString& tableName) {
  // The name becomes part of the statement: only the module's own tables
  // that callers empty are accepted.
  static const QStringList kAllowed = {QStringLiteral("XYSOURCE"), QStringLiteral("XYDESTINATION"),
                                       QStringLiteral("STATUSCONNECTIONS"), QStringLiteral("CONNECTIONLAYER")};
  if (!kAllowed.contains(tableName.toUpper()))
    throw EBookError(Translate(QStringLiteral("Unknown table: ")) + tableName);
  // Removes all rows of the table. The check above ignores case, so the caller's own spelling can
  // be used here.
  Exec(QStringLiteral("Delete From ") + tableName);
}

bool TdmBook::TouchPanelExists(int idTouchPanel) {
  try {
    // An error while reading gives the same answer as a missing panel, and only the log tells them
    // apart.
    return Count(QStringLiteral("Select count(*) From TouchPanel Where idTouchPanel=?"), {idTouchPanel}) > 0;
  } catch (const EDatabaseError& e) {
    qCWarning(lcDb) << "Touch panel" << idTouchPanel << "taken as missing:" << e.Message();
    return false;
  }
}

void TdmBook::GetMulticastForCluster(const QString& clusterIp, QString& mcIp, int& mcPort) {
  // An address that no rack has leaves the empty text and port 0, so a caller can tell that
  // nothing was found.
  mcIp.clear();
  mcPort = 0;
  // Read from the kernel and not from the book. Where several racks share the cluster address, the
  // first row the database returns is used.
  QSqlQuery q = OpenSql(KernelDb(), QStringLiteral("Select MCIP, MCPORT From RACK WHERE CLUSTERIP = ?"), {clusterIp});
  if (q.next()) {
    mcIp = q.value(0).toString();
    mcPort = q.value(1).toInt();
  }
}

}  // namespace talmaro
