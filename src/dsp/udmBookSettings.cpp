/*
 * Keeps the preset tables and DSP settings of the book database: it opens their datasets, checks,
 * adds, changes and deletes presets, and reads the settings of logic lines and crosspoints. A
 * table name from outside is first looked up in a fixed list, and the spelling found there goes
 * into the SQL text. Each preset write ends by refreshing its dataset. The current row is a
 * property on the dataset, so whoever uses the same dataset shares it, and a bookmark of column
 * values finds the row again after a reset.
 */
#include "dsp/udmBookSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "dsp/DspLog.h"
#include "dsp/DspProcesses.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Ties a table to the number under which LogicLinePreset records the uses of its presets.
struct TPresetTable {
  const char* Name;
  int DspType;
};

// Every preset table with the DSP type of its process.
constexpr TPresetTable kPresetTables[] = {
    {"HPLHPFPRESET", 1}, {"NGPRESET", 2},  {"REVERBPRESET", 3},    {"DELAYPRESET", 4}, {"PITCHPRESET", 5},
    {"EQPRESET", 6},     {"DLPPreset", 9}, {"COMPLIMIPRESET", 11}, {"TestPreset", 14},
};

// Ignores case. The pointer leads into the constant list and so stays valid; it is null for an
// unknown name.
const TPresetTable* FindPresetTable(const QString& name) {
  for (const TPresetTable& t : kPresetTables)
    if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

}  // namespace

// Creates the datasets as children of this object, which deletes them with itself. A null or
// unconnected engine is allowed here: the tables then stay closed.
TdmBookSettings::TdmBookSettings(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
  // The keys are upper case, as PresetTable looks them up: "DLPPreset" is stored under
  // "DLPPRESET".
  for (const QString& name : PresetTableNames())
    presets_[name.toUpper()] = new TBookDataSet(name, QStringLiteral("SELECT * FROM ") + name, this);
  qryLLDSP = new TBookDataSet(QStringLiteral("qryLLDSP"),
                              QStringLiteral("SELECT ll.IdLogicLine, st.* FROM LogicLinesSettings ll, DSPSetting st "
                                             "where (ll.IdLogicLine = :IdLogicLine) and (ll.idDSPSetting = "
                                             "st.idDSPSetting) ORDER BY st.IDDSPSETTING"),
                              this);
  // Needs both ids in the record, which is why the query selects IdLogicLine next to the columns
  // of the setting.
  qryLLDSP->AddCalcField(QStringLiteral("Layers"), [this](const QSqlRecord& r) {
    return GetDspLayers(r.value(QStringLiteral("IdLogicLine")).toInt(),
                        r.value(QStringLiteral("IDDSPSETTING")).toInt());
  });
  qryLLDSP->AddCalcField(QStringLiteral("DSPParams"), [this](const QSqlRecord& r) {
    const int type = r.value(QStringLiteral("IDDSPTYPE")).toInt();
    const QByteArray text = GetDspConfig(r.value(QStringLiteral("IDDSPSETTING")).toInt()).toLatin1();
    // SummaryText is looked at on each call, so a function set after construction still replaces
    // DspSummaryText.
    return SummaryText ? SummaryText(type, text) : DspSummaryText(type, text);
  });
  qryLLDSP->AddCalcField(QStringLiteral("DSPFunction"), [this](const QSqlRecord& r) {
    return DspFunctionName(r.value(QStringLiteral("IDDSPTYPE")).toInt());
  });
  tbCrossPointSetting =
      new TBookDataSet(QStringLiteral("CROSSPOINTSETTING"), QStringLiteral("SELECT * FROM CROSSPOINTSETTING"), this);
  qryCrossDSPSettings = new TBookDataSet(
      QStringLiteral("CROSSDSPSETTINGS"),
      QStringLiteral("SELECT IdCrosspointSetting, st.IdDSPSetting, IdDSPType,  DSPConfig FROM CrossDSPSettings st, "
                     "DSPSetting ds WHERE st.IdDSPSetting = ds.IdDSPSetting AND IdCrossPointSetting = "
                     ":IdCrossPointSetting"),
      this);
  tbDSPSetting = new TBookDataSet(QStringLiteral("DSPSETTING"), QStringLiteral("SELECT * FROM DSPSETTING"), this);
  // Has to follow the creation of the last dataset, since only children that exist by now are
  // found. Connecting this early also lets the row be restored before later listeners to
  // modelReset read it.
  for (TBookDataSet* set : findChildren<TBookDataSet*>()) KeepCurrentRow(*set);
  tbDSPSetting->AddCalcField(QStringLiteral("DSPFunction"), [this](const QSqlRecord& r) {
    return DspFunctionName(r.value(QStringLiteral("IDDSPTYPE")).toInt());
  });
  // PITCHPRESET isn't opened here; OpenPresetTables and OpenPresetTable can do that.
  if (engine_ && engine_->BookConnected())
    OpenTables({QStringLiteral("EQPRESET"), QStringLiteral("HPLHPFPRESET"), QStringLiteral("COMPLIMIPRESET"),
                QStringLiteral("DLPPreset"), QStringLiteral("TestPreset"), QStringLiteral("DELAYPRESET"),
                QStringLiteral("REVERBPRESET"), QStringLiteral("NGPRESET")});
}

TdmBookSettings::~TdmBookSettings() = default;

TdmSQLEngine& TdmBookSettings::Engine() const { return RequireEngine(engine_); }

const QStringList& TdmBookSettings::PresetTableNames() {
  // Built once, on the first call, so the reference handed out stays valid.
  static const QStringList names = [] {
    QStringList list;
    for (const TPresetTable& t : kPresetTables) list << QLatin1String(t.Name);
    return list;
  }();
  return names;
}

// SQL can't bind a table name as a parameter, so the name becomes part of the statement text. Only
// names in the list get through, in the list's spelling: "dlppreset" becomes "DLPPreset", and an
// unknown name raises EDatabaseError.
QString TdmBookSettings::CheckedTable(const QString& tableName) {
  const TPresetTable* t = FindPresetTable(tableName);
  if (!t) throw EDatabaseError(QStringLiteral("Not a preset table: ") + tableName);
  return QLatin1String(t->Name);
}

// For example "eqpreset" gives "idEQPRESET".
QString TdmBookSettings::PresetKeyColumn(const QString& tableName) {
  return QStringLiteral("id") + CheckedTable(tableName);
}

// The lookup can't miss: CheckedTable lets only listed names through, and the constructor made a
// dataset for each of them.
TBookDataSet* TdmBookSettings::PresetTable(const QString& tableName) const {
  return presets_.at(CheckedTable(tableName).toUpper());
}

void TdmBookSettings::OpenPresetTable(const QString& tableName) { OpenTables({tableName}); }

// An unknown name raises, and the names after it are then not opened.
void TdmBookSettings::OpenTables(const QStringList& names) {
  const QSqlDatabase db = Engine().ConnBook();
  for (const QString& name : names) PresetTable(name)->Open(db);
}

void TdmBookSettings::OpenPresetTables() {
  OpenTables({QStringLiteral("EQPRESET"), QStringLiteral("HPLHPFPRESET"), QStringLiteral("COMPLIMIPRESET"),
              QStringLiteral("REVERBPRESET"), QStringLiteral("PITCHPRESET"), QStringLiteral("NGPRESET"),
              QStringLiteral("DELAYPRESET")});
}

void TdmBookSettings::Refresh(const QString& tableName) { PresetTable(tableName)->Refresh(); }

// --- presets -------------------------------------------------------------------------

int TdmBookSettings::PresetTableToDSPType(const QString& tableName) {
  // 255 means no type, for an unknown name as well as for the two tables left out: "eqpreset"
  // gives 6, "DLPPreset" 255. DeletePreset needs the real number and so reads the list directly.
  const TPresetTable* t = FindPresetTable(tableName);
  // The DLP and test generator tables are not named here.
  if (!t || t->DspType == 9 || t->DspType == 14) return 255;
  return t->DspType;
}

// Type and id are matched together, since the id alone doesn't say which preset table it belongs
// to.
bool TdmBookSettings::IsPresetUnused(int idDspType, int idPreset) {
  return SqlValue(Engine().ConnBook(),
                  QStringLiteral("Select count(*) from LogicLinePreset where idDSPType = ? and idPreset = ?"),
                  {idDspType, idPreset})
             .toInt() == 0;
}

// False means that the user declined and nothing was changed.
bool TdmBookSettings::DeletePreset(const QString& tableName, int idPreset) {
  const QString table = CheckedTable(tableName);
  const QString key = PresetKeyColumn(table);
  const QSqlDatabase db = Engine().ConnBook();
  // Read now, because the profile's id is gone once the row is deleted.
  const QVariant profile =
      SqlValue(db, QStringLiteral("SELECT IdAccessProfile FROM %1 WHERE %2 = ?").arg(table, key), {idPreset});
  // The uses of a DLP or test generator preset are found under their own
  // DSP types, so that deleting one in use asks too and leaves no use
  // behind.
  const int dspType = FindPresetTable(table)->DspType;
  // The count comes first, so the question appears only for a preset in use.
  if (!IsPresetUnused(dspType, idPreset) &&
      MessageDlg(Translate(QStringLiteral("This line is associated to a logical line!")) +
                     Translate(QStringLiteral("Really delete Preset?")),
                 MsgDlgType::Information, mbYesNo, mbNo) != mrYes)
    return false;
  {
    // The uses and the preset are deleted as one change, committed only after both statements have
    // run.
    TSqlChange change(db);
    ExecSql(db, QStringLiteral("DELETE FROM LogicLinePreset WHERE IdDSPType = ? and idPreset = ?"),
            {dspType, idPreset});
    ExecSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {idPreset});
    change.Commit();
  }
  // Runs after the commit, and only for a preset that had a profile; null and 0 both mean none.
  if (!profile.isNull() && profile.toInt() != 0 && DeleteAccessProfileHook) DeleteAccessProfileHook(profile.toInt());
  Refresh(table);
  return true;
}

// Counts all rows of the table, including that of a preset being changed, so it suits new names
// only.
bool TdmBookSettings::IsNameDuplicated(const QString& tableName, const QString& name) {
  return SqlValue(Engine().ConnBook(),
                  QStringLiteral("Select count(*) from %1 where Name = ?").arg(CheckedTable(tableName)), {name})
             .toInt() > 0;
}

namespace {

// The name is checked first, so with both texts empty the answer is pcNoName.
TPresetCheck CheckEntry(const QString& name, const QString& description) {
  if (name.trimmed().isEmpty()) return pcNoName;
  if (description.isEmpty()) return pcNoDescription;
  return pcOk;
}

}  // namespace

// Nothing is written unless the answer is pcOk. The current row stays on the old preset; moving to
// the new one is left to the caller.
TPresetCheck TdmBookSettings::AddPreset(const QString& tableName, const QString& name, const QString& description,
                                        const QString& dspConfig) {
  const QString table = CheckedTable(tableName);
  if (const TPresetCheck c = CheckEntry(name, description); c != pcOk) return c;
  if (IsNameDuplicated(table, name)) return pcDuplicated;
  ExecSql(Engine().ConnBook(),
          QStringLiteral("INSERT INTO %1 (Name, Description, DSPConfig) VALUES (?, ?, ?)").arg(table),
          {name, description, dspConfig});
  Refresh(table);
  return pcOk;
}

// An id that matches no row, such as the -1 sent for an empty list, turns the update into an
// insert. The new row doesn't take over that id.
TPresetCheck TdmBookSettings::UpdatePreset(const QString& tableName, int idPreset, const QString& name,
                                           const QString& description, const QString& dspConfig) {
  const QString table = CheckedTable(tableName);
  if (const TPresetCheck c = CheckEntry(name, description); c != pcOk) return c;
  const QSqlDatabase db = Engine().ConnBook();
  const QString key = PresetKeyColumn(table);
  QSqlQuery q =
      OpenSql(db, QStringLiteral("UPDATE %1 SET Name = ?, Description = ?, DSPConfig = ? WHERE %2 = ?").arg(table, key),
              {name, description, dspConfig, idPreset});
  // Has to be read before finish, after which the query is inactive and reports -1. Finishing it
  // also frees the statement before the insert runs on the same connection.
  const bool updated = q.numRowsAffected() > 0;
  q.finish();
  // Saving onto an empty list adds the preset.
  if (!updated)
    ExecSql(db, QStringLiteral("INSERT INTO %1 (Name, Description, DSPConfig) VALUES (?, ?, ?)").arg(table),
            {name, description, dspConfig});
  // An edited row no longer equals its bookmark, so the search finds nothing and the current row
  // keeps its number.
  Refresh(table);
  return pcOk;
}

// --- DSP settings ----------------------------------------------------------------------

QString TdmBookSettings::GetDspLayers(int idLogicLine, int idDspSetting) {
  QSqlQuery q = OpenSql(Engine().ConnBook(),
                        QStringLiteral("SELECT CROSSLAYER FROM LLLayersSettings WHERE IdLogicLine = ? AND "
                                       "IdDSPSetting = ? ORDER BY CROSSLAYER"),
                        {idLogicLine, idDspSetting});
  // Layers 2 and 5 give "2,5"; a setting without layers gives an empty text.
  QStringList layers;
  while (q.next()) layers << q.value(0).toString();
  return layers.join(QLatin1Char(','));
}

// Goes through LogicLinesSettings, so a setting that no logic line uses isn't found here even if
// DSPSetting holds it.
QString TdmBookSettings::GetDspConfig(int idDspSetting) {
  return SqlValue(Engine().ConnBook(),
                  QStringLiteral("SELECT ds.DSPCONFIG FROM LogicLinesSettings ll, DSPSetting ds "
                                 "WHERE ll.IdDSPSetting = ? AND ds.IdDSPSetting = ll.IdDSPSetting"),
                  {idDspSetting})
      .toString();
}

void TdmBookSettings::OpenLogicLineDsp(int idLogicLine) {
  // Closed first, so that the query is opened anew with the parameter of the new line.
  qryLLDSP->Close();
  qryLLDSP->SetParam(QStringLiteral("IdLogicLine"), idLogicLine);
  qryLLDSP->Open(Engine().ConnBook());
}

void TdmBookSettings::RefreshLogicLineDsp() { RefreshQuery(*qryLLDSP); }

QString TdmBookSettings::DspFunctionName(int idDspType) const {
  // The process names live in the kernel; a book without them shows none.
  const QSqlDatabase db = Engine().ConnBook();
  // Prepared by hand, so that a missing table shows as a failed prepare and the calculated field
  // is left empty.
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("SELECT DESCRIPTION FROM DSPFunctionsType WHERE IDDSPTYPE = ?"))) {
    qCDebug(lcDsp) << "no process names in the book:" << q.lastError().text();
    return {};
  }
  q.addBindValue(idDspType);
  // A failed query and a type without an entry both give an empty name.
  if (!q.exec() || !q.next()) return {};
  return q.value(0).toString();
}

// The DSP settings depend on the chosen crosspoint setting, so that table is opened first and its
// current row then selects them.
void TdmBookSettings::OpenCrosspointSettings() {
  const QSqlDatabase db = Engine().ConnBook();
  tbCrossPointSetting->Open(db);
  SelectCrosspointSetting(PresetCurrentRow(*tbCrossPointSetting));
}

void TdmBookSettings::CloseCrosspointSettings() {
  qryCrossDSPSettings->Close();
  tbCrossPointSetting->Close();
}

// Does nothing while the table is closed.
void TdmBookSettings::SelectCrosspointSetting(int row) {
  if (!tbCrossPointSetting->Active()) return;
  SetPresetCurrentRow(*tbCrossPointSetting, row);
  // Read back through PresetCurrentRow, which brings the row into range: with 3 rows, row 7
  // selects row 2 and row -4 selects row 0.
  const QVariant id =
      tbCrossPointSetting->Value(PresetCurrentRow(*tbCrossPointSetting), QStringLiteral("IDCROSSPOINTSETTING"));
  qryCrossDSPSettings->Close();
  // With no crosspoint setting there is no id, and -1 is used so that the query still opens.
  qryCrossDSPSettings->SetParam(QStringLiteral("IdCrossPointSetting"), id.isValid() ? id : QVariant(-1));
  qryCrossDSPSettings->Open(Engine().ConnBook());
}

// --- current rows and refreshing ------------------------------------------------------

namespace {

constexpr char kCurrentRow[] = "talmaroCurrentRow";

}  // namespace

// The stored row may be out of date, so it is limited here on every read. A dataset without a
// stored row, or without rows, answers 0; callers must check RecordCount before they take 0 for a
// real row.
int PresetCurrentRow(const TBookDataSet& table) {
  const int rows = table.RecordCount();
  if (rows == 0) return 0;
  const int row = table.property(kCurrentRow).toInt();
  return std::clamp(row, 0, rows - 1);
}

// Only the lower bound is applied here, as the number of rows may change before the value is read.
void SetPresetCurrentRow(TBookDataSet& table, int row) { table.setProperty(kCurrentRow, std::max(row, 0)); }

namespace {

constexpr char kBookmark[] = "talmaroBookmark";
constexpr char kKeepsRow[] = "talmaroKeepsRow";

// A row is found again by the values of all its columns.
QVariantList RowBookmark(const TBookDataSet& table, int row) {
  // A row out of range gives an empty list, which GoToBookmark takes as no bookmark.
  QVariantList values;
  if (row < 0 || row >= table.RecordCount()) return values;
  const QSqlRecord r = table.record(row);
  for (int c = 0; c < r.count(); ++c) values << r.value(c);
  return values;
}

// The first row equal in all columns wins. If none is, the stored row number stays as it was.
void GoToBookmark(TBookDataSet& table, const QVariantList& bookmark) {
  if (bookmark.isEmpty()) return;
  for (int r = 0; r < table.RecordCount(); ++r)
    if (RowBookmark(table, r) == bookmark) {
      SetPresetCurrentRow(table, r);
      return;
    }
}

}  // namespace

// May be called repeatedly for one table: the flag stops a second pair of connections. The table
// is also the context of both connections, so they end with it.
void KeepCurrentRow(TBookDataSet& table) {
  if (table.property(kKeepsRow).toBool()) return;
  table.setProperty(kKeepsRow, true);
  // The bookmark has to be taken before the reset, while the old rows can still be read.
  QObject::connect(&table, &QAbstractItemModel::modelAboutToBeReset, &table,
                   [t = &table] { t->setProperty(kBookmark, RowBookmark(*t, PresetCurrentRow(*t))); });
  QObject::connect(&table, &QAbstractItemModel::modelReset, &table,
                   [t = &table] { GoToBookmark(*t, t->property(kBookmark).toList()); });
}

// Takes its own bookmark, so the row is kept even for a dataset that KeepCurrentRow was not called
// for. A closed table stays closed.
void TdmBookSettings::RefreshTable(TBookDataSet& table) {
  if (!table.Active()) return;
  const QVariantList bookmark = RowBookmark(table, PresetCurrentRow(table));
  table.Refresh();
  GoToBookmark(table, bookmark);
}

// True when the text equals the configuration of the table's current preset, or when the user
// agrees to the difference. A type without a table to check, a closed table and an empty one all
// answer false.
bool TdmBookSettings::CheckPresetText(int idDspType, const QString& text) {
  const TDspProcess* process = DspProcessByType(idDspType);
  // The pitch has no editor in the setup program and so no check.
  if (!process || !process->PresetTable || idDspType == 5) {
    qCWarning(lcDsp) << "no preset table to check for DSP type" << idDspType;
    return false;
  }
  TBookDataSet* table = PresetTable(QLatin1String(process->PresetTable));
  if (!table->Active()) return false;
  if (table->RecordCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Doesn't exists presets.")), MsgDlgType::Error, mbOK);
    return false;
  }
  const int row = PresetCurrentRow(*table);
  // An exact comparison: a difference in spaces or case alone already leads to the question.
  if (table->Value(row, QStringLiteral("DSPCONFIG")).toString() == text) return true;
  // Translated first and filled in afterwards, so a translation has to keep the %s where the
  // preset's name belongs.
  const QString question =
      Translate(QStringLiteral("The parameters are different from the %s present. Do you want to assign this preset?"))
          .replace(QStringLiteral("%s"), table->Value(row, QStringLiteral("NAME")).toString());
  return MessageDlg(question, MsgDlgType::Warning, mbYesNo, mbNo) == mrYes;
}

}  // namespace talmaro
