#pragma once
// The book data module: the data sets of the open book database (lines,
// layers, working groups, macros, salvos, GPIO resources, alarms, panels,
// control units, schedules, connection status) and the operations on it.
// One instance exists while a book is open: the SQL engine makes it after
// connecting a book and frees it when the book closes (TdmSQLEngine's
// BookModule); the program's session wires it to its neighbours.
//
// Data sets are read-only snapshots (query models) that the editors and the
// live model read; changes go through the operations, each of which runs its
// statements on ConnBook with bound values.

#include <QObject>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/Layers.h"
#include "database/SqlHelpers.h"
#include "database/udmBookTables.h"

namespace talmaro {

class TdmKernel;
class TdmSQLEngine;
class TdmXYPanel;
class TdmSecurity;

// A refusal of the book module (a deletion of an item still in use, a
// reference to a line or layer that does not exist); Message() is the
// translated text.
class EBookError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// One data set of the module: a query read whole when opened, with named
// parameters, an optional filter and calculated columns appended after the
// columns of the query.
class TBookDataSet : public QSqlQueryModel {
 public:
  using CalcField = std::function<QVariant(const QSqlRecord&)>;
  using DisplayText = std::function<QString(const QSqlRecord&)>;

  TBookDataSet(const QString& name, const QString& sql, QObject* parent = nullptr);

  const QString& Name() const { return name_; }
  const QString& Sql() const { return sql_; }
  // A new statement (the data set is closed first).
  void SetSql(const QString& sql);
  bool Active() const { return active_; }
  // Runs the statement with its parameters on the connection; the filter,
  // when set, limits the rows (an SQL condition on the statement's columns).
  // Raises EDatabaseError.
  void Open(const QSqlDatabase& db);
  void Close();
  // Reads the rows again when open.
  void Refresh();
  void SetParam(const QString& name, const QVariant& value);
  // Filter is a condition; empty removes it. Applied at the next open (and
  // at once when open).
  void SetFilter(const QString& filter);
  const QString& Filter() const { return filter_; }
  // A calculated column (after the query's columns) and the display text of
  // a column.
  void AddCalcField(const QString& name, CalcField calc);
  void SetDisplayText(const QString& column, DisplayText text);

  int RecordCount() const { return rowCount(); }
  int FieldIndex(const QString& name) const;
  // The value of a column (query or calculated) of a row; invalid when the
  // row or column does not exist.
  QVariant Value(int row, const QString& column) const;
  // The text shown for a column (its display text when it has one).
  QString Text(int row, const QString& column) const;

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void Load();

  QString name_;
  QString sql_;
  QString filter_;
  QSqlDatabase db_;
  bool active_ = false;
  std::vector<std::pair<QString, QVariant>> params_;
  std::vector<std::pair<QString, CalcField>> calcFields_;
  std::map<QString, DisplayText> displayTexts_;
};

// One layer row of one side of a pair (the twelve columns of that side).
// Null integers read as 0; the null flags keep what the pairing rules need
// to tell apart.
struct TCrossLayerSide {
  int IdHwLogicLine = 0;
  int IdPhysicLine = 0;
  int TDMPos = 0;
  int CrossLayer = 0;
  int IdSignalType = 0;
  int IdRoutingMode = 0;
  int IOType = 0;
  int TdmInPos = 0;
  int KernelLine = 0;
  int IdLogicLine = 0;
  int LogicLineType = 0;
  bool AllowMixing = false;
  bool IOTypeNull = true;
  bool IdPhysicLineNull = true;
};

// One pair row: a layer of the input logic line joined to a layer of the
// output logic line. The pairing views have no routing mode column on the
// output side: only the input's is used.
struct TCrossLayerRow {
  TCrossLayerSide Input;
  TCrossLayerSide Output;
};

// A row of a one-off task with its object, with the texts the task grid
// shows.
struct TSchedulerTask {
  int IdEvent = 0;
  QString Name;
  int ObjectType = 0;
  QString OnConflict;
  QString Status;
  QString Action;
};

// Preset tables of the DSP types that have one: type -> table name.
QString DspPresetTable(int idDspType);
// The index of a DSP type in the process counts (0 equaliser ... 7 DLP), -1
// for a type that is not counted.
int DspProcessCountIndex(int idDspType);

// What deleting a macro or a salvo checks and removes (udmBookDelete.cpp).
struct TStepItemKind;

class TdmBook : public QObject {
  Q_OBJECT
 public:
  explicit TdmBook(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmBook() override;

  // Makes the book's XY panel module, freed with the book; the setup
  // program's session has every book make one.
  void MakeXYPanelModule();
  // That XY panel module; null when this book made none.
  TdmXYPanel* XYPanelModule() const { return xyPanel_.get(); }

  // Registers the module's factory with the engine: every book that opens
  // gets a module, which Wire (when given) links to the owner's other
  // modules; every book that closes frees it.
  static void RegisterWithEngine(TdmSQLEngine& engine, std::function<void(TdmBook&)> wire = {});
  // The same for an owner of a kernel module alone (a tool, a test): every
  // book is linked to that kernel, and to no access profiles.
  static void RegisterWithEngine(TdmSQLEngine& engine, TdmKernel& kernel);
  // The engine the book works on.
  TdmSQLEngine& Engine() const { return *engine_; }
  // Sets the links to the owner's security (its access profiles) and
  // kernel modules: each is asked for at every use, as either may be made
  // after the book opens (none: profiles are left alone, no line is a
  // microphone line). The owner (the program's session) outlives the book.
  void LinkModules(std::function<TdmSecurity*()> security, std::function<TdmKernel*()> kernel);

  // ---- Life cycle and data sets ----
  // The data set of that name (qryPhysicLines, qryLogicLines, ...); raises
  // EDatabaseError for an unknown name.
  TBookDataSet* DataSet(const QString& name) const;
  QStringList DataSetNames() const;
  // Opens a data set by name (parameters set before).
  TBookDataSet* Open(const QString& name);
  void CloseAllDataSets();
  void RefreshLineQueries();

  // Current-row ids of the grid queries: the key of row Row (the grid's
  // current row), -1 when the query is empty or the row does not exist.
  int CurrentPhysicLineId(int row = 0) const;
  int CurrentLogicLineId(int row = 0) const;
  int CurrentMacroId(int row = 0) const;
  int CurrentLogicIOResourceId(int row = 0) const;
  int CurrentSalvoId(int row = 0) const;
  int CurrentCrossPointCheckId(int row = 0) const;
  int CurrentPanicFunctionId(int row = 0) const;
  int CurrentAlarmFunctionId(int row = 0) const;
  // The grid row whose item deletions read the access profile from.
  void SetCurrentRow(const QString& dataSet, int row) { currentRows_[dataSet] = row; }

  void FilterPhysicLines(const QString& text);

  // The edit tables (tbPhysicLines, tbLogicLines, tbMacros, tbIOResources,
  // tbSalvos, tbCrossPointCheck, tbPanic, tbAlarms, tbLPanelMacros,
  // tbSchedules); raises EDatabaseError for an unknown name.
  TBookTable* Table(const QString& name) const;
  // Edit operations: open the table when closed; FilterOnly filters it to
  // the item; Id -1 appends a new row (pending until posted); otherwise
  // filters to the item and enters edit mode when a row is left.
  void EditPhysicLine(int id, bool filterOnly);
  void EditLogicLine(int id, bool filterOnly);
  void EditMacro(int id, bool filterOnly);
  void EditLogicIOResource(int id, bool filterOnly);
  void EditSalvo(int id, bool filterOnly);
  void EditCrossPointCheck(int id, bool filterOnly);
  void EditPanicFunction(int id, bool filterOnly);
  void EditAlarmFunction(int id, bool filterOnly);
  // True when it appended a new row.
  bool EditLocalPanelMacro(int id, bool filterOnly);
  // Opens tbSchedules, locates the schedule and enters edit mode.
  void EditSchedule(int idSchedule);

  // Working-group lists (qryWorkingGroup).
  void OpenInputLineGroups();
  void OpenOutputLineGroups();
  void OpenMacroGroups();
  void OpenSalvoGroups();
  void OpenAllGroups();

  // The key a new connection type gets: the smallest positive id not used;
  // 1 when the table is empty or cannot be read.
  int NextConnTypeId();

  // ---- TalmaroLVC lookups ----
  void LoadLogicLineTypeNames();
  const QStringList& LogicLineTypeNames() const { return logicLineTypeNames_; }
  bool AllowsMixing(int idLogicLine);
  void GetLogicLineTexts(int idLogicLine, QString& name, QString& displayText);
  // Empties one of the module's tables (only the view tables XYSOURCE and
  // XYDESTINATION and the status tables may be named).
  void ClearTable(const QString& tableName);
  bool TouchPanelExists(int idTouchPanel);
  void GetMulticastForCluster(const QString& clusterIp, QString& mcIp, int& mcPort);

  // ---- Cross layers ----
  QString GetCrossLayerView(int line, bool byHwId);
  bool FindCrossLayers(int input, int output, bool byHwId);
  bool PairLayers(int input, int output, bool byHwId);
  const std::vector<TCrossLayerRow>& CrossLayerRows() const { return rxCrossLayers_; }
  std::unique_ptr<TLayerList> GetCrossLayers(int input, int output, int protect, bool connect);
  std::unique_ptr<TLayerList> GetCrossLayersByHwId(int inputHwId, int outputHwId, int protect, bool connect);
  std::unique_ptr<TLayerList> LoadSalvoContent(int idSalvo);
  int GetLogicLineType(int idLogicLine);

  // ---- Macros and salvos ----
  int NextMacroId();
  int NextSalvoId();
  // True when running Start reaches Root through nested macro steps. Each
  // macro is walked once, so a cycle that does not pass through Root ends.
  bool MacroReaches(int root, int start);
  bool LogicLineUsedInMacros(int idLogicLine);
  bool GetAskConfirmation(int hwActionId, const QString& tableName, const QString& keyName);
  int GetMacroHwAction(int idMacro);
  int GetMacroWorkingGroup(int idMacro);

  // ---- Deletions ----
  // Refuses (EBookError) a line still in use.
  void DeleteLogicLine(int id);
  void DeleteLogicLineAndReferences(int id);
  void DeletePhysicLine(int id);
  void DeletePhysicLineAndLayers(int id);
  void DeleteMacro(int id);
  void DeleteSalvo(int id);
  void DeleteAlarmFunction(int id);
  void DeleteSchedule(int id);
  bool DeleteWorkingGroup(int id);
  bool DeleteSignalType(int id);
  void DeletePanicFunction(int id);
  void DeleteCrossPointCheck(int id);
  void DeleteLogicIOResource(int id);
  void DeleteLocalPanelMacro(int id);
  void DeleteLocalPanel(int id);
  void DeleteCU(int id);
  void DeleteTransportCrosspoint(int id);
  void DeleteXYPanel(int id);

  // ---- Schedules, panels, system log ----
  QString CrossDescription(int input, int output, int protect, int connected);
  QString SalvoActionText(int idSalvo, int connected);
  QString MacroName(int idMacro);
  QString IOResourceName(int idLogicIOResource);
  // The one-off tasks with their calculated texts.
  std::vector<TSchedulerTask> SchedulerTasks();
  void AddLocalPanel();
  bool CountCUsUsingVCU(int idVcu);
  void SaveSystemLog(bool active, const QStringList& lines, int device);
  // False and no list when the book has no SystemLog row.
  bool LoadSystemLog(std::unique_ptr<QStringList>& lines);

  // ---- Lines, presets, processes, multiplexers ----
  QString GetLayerPhysicLineName(int idLogicLine, int crossLayer);
  int MaxLogicLineId();
  bool ListUsedKernelLines();
  bool GetKernelLineStyle(int idKernelPhysicalLine);
  bool GetPhysicLineStyle(int idPhysicLine);
  int GetPhysicLineStyleValue(int idPhysicLine);
  int GetPhysicLineBoardAndStyle(int idPhysicLine);
  int GetKernelLineBoardAndStyle(int idKernelPhysicalLine);
  bool LogicLineIsMic(int idLogicLine);
  void ListBoardKernelLines(int idBoard, int bitRate);
  void InsertLogicLinePreset(int idLogicLine, int crossLayer, int idDspType, int idPreset, bool active);
  void DeleteLayerPresets(int idLogicLine, int crossLayer, bool active, int idPreset, int idDspType);
  void DeleteLogicLinePresets(int idLogicLine);
  void SetLayerProcessActive(int idLogicLine, int crossLayer, bool active);
  // Name and summary text of a line's preset (the calculated fields of
  // qryLogicLinesPreset).
  QString PresetName(int idDspType, int idPreset);
  QString PresetDspParams(int idDspType, int idPreset);
  void CountPresetsByDspType(std::array<int, 9>& counts);
  int CountQX420InMode(int workMode);
  void OpenMultiplexerLineSettings(std::array<int, 5>& counts);
  bool SumBoardBitRate(int idBoard, int ioType);
  // The summed, rounded-up bit rate SumBoardBitRate compares.
  int BoardBitRate(int idBoard, int ioType);

  // ---- Links to the neighbouring modules ----
  // Drops an item's access profile; set by the owner of the access-profile
  // module (the program's session), else profiles are left alone.
  std::function<void(int)> DeleteAccessProfileHook;
  // Whether a MADI board's line is a microphone line; set by the owner of
  // the kernel module (the program's session), else no line is one.
  std::function<bool(int idBoard, int boardModel, int lineNumber)> IsLineMicHook;
  // Counts a multiplexed line into its codec class (Counts[0..3]); by
  // default CountCodecChannel.
  std::function<void(std::array<int, 5>&, int frequency, int bitRate, int codec)> CountCodecChannelHook;
  // The codec text of a multiplexed line (CodecInfo of qryPhysicLines); by
  // default CodecName.
  std::function<QString(int frequency, int bitRate, int codec)> CodecNameHook;
  // Called after an XY panel was deleted (the XY panel module, when there
  // is one, has already reopened its table).
  std::function<void()> XYPanelsChanged;

  QSqlDatabase Book() const;
  QSqlDatabase KernelDb() const;

 private:
  TBookDataSet* Add(const QString& name, const QString& sql);
  bool EditItem(const QString& table, const QString& filterPrefix, int id, bool filterOnly,
                const std::function<std::vector<std::pair<QString, QVariant>>()>& newRow);
  void CreateDataSets();
  int CurrentId(const QString& dataSet, const QString& column, int row) const;
  int CurrentAccessProfile(const QString& dataSet, const QString& key, int id);
  int Count(const QString& sql, const QVariantList& values = {});
  void Exec(const QString& sql, const QVariantList& values = {});
  void OpenGroups(const QString& condition);
  bool MacroReachesWalk(int root, int start, std::vector<int>& seen);
  bool MacroStepsName(int stepType, int id, int (*stepTarget)(const QString&));
  void DeleteMacroOrSalvo(const TStepItemKind& kind, int id);
  void DeleteItemSchedules(const QString& column, int id);
  void DeletePanelPages(int idXYPanel, std::optional<int> idUser);
  void DropAccessProfile(int idAccessProfile);
  void InTransaction(const std::function<void()>& job);
  TCrossLayerSide ReadSide(const QSqlQuery& q, int offset, bool withRoutingMode) const;
  std::vector<TCrossLayerSide> LayerRows(int line, bool byHwId, bool input);
  std::vector<int> LineIds(const QString& sql, int hwId);
  void ReadViewRows(QSqlQuery& q, std::vector<TCrossLayerRow>& rows);
  int LineTypeFor(int line, bool byHwId, bool input);
  QSqlQuery& Prepared(const QString& sql);

  TdmSQLEngine* engine_;
  std::unique_ptr<TdmXYPanel> xyPanel_;
  std::map<QString, TBookDataSet*> dataSets_;
  std::map<QString, TBookTable*> tables_;
  std::map<QString, int> currentRows_;
  std::map<QString, std::unique_ptr<QSqlQuery>> prepared_;
  // The opening of the book the statements were prepared on: the module
  // outlives a book connected again (the same book opened again).
  TConnectionMark preparedOn_;
  std::vector<TCrossLayerRow> rxCrossLayers_;
  QStringList logicLineTypeNames_;
  int transactionDepth_ = 0;
};

}  // namespace talmaro
