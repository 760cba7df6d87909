#pragma once
// The DSP presets of the book and the book's DSP settings: one preset table
// per DSP process (a named, described parameter text each), read through
// data sets on the book connection and changed through operations with
// bound values. Table names are only ever taken from the fixed list of
// preset tables.

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace talmaro {

class TBookDataSet;
class TdmSQLEngine;

// What a preset save found wrong; pcOk when it saved.
enum TPresetCheck { pcOk, pcNoName, pcNoDescription, pcDuplicated };

class TdmBookSettings : public QObject {
 public:
  // Works on the given engine. When a book is connected, opens the preset
  // tables EQPRESET, HPLHPFPRESET, COMPLIMIPRESET, DLPPreset, TestPreset,
  // DELAYPRESET, REVERBPRESET and NGPRESET.
  explicit TdmBookSettings(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmBookSettings() override;

  // The operator program's start-up: opens EQPRESET, HPLHPFPRESET,
  // COMPLIMIPRESET, REVERBPRESET, PITCHPRESET, NGPRESET and DELAYPRESET.
  // Raises EDatabaseError.
  void OpenPresetTables();

  // Opens one preset table on the book connection (a preset list shown
  // before the start-up opened it). Raises EDatabaseError.
  void OpenPresetTable(const QString& tableName);

  // Every preset table, as the book names them.
  static const QStringList& PresetTableNames();
  // The data set of a preset table (name compared without regard to case);
  // raises EDatabaseError for a name that is no preset table.
  TBookDataSet* PresetTable(const QString& tableName) const;
  // The key column of a preset table: "id" followed by its name.
  static QString PresetKeyColumn(const QString& tableName);

  // The DSP type of a preset table, name compared without regard to case:
  // HPLHPFPRESET 1, NGPRESET 2, REVERBPRESET 3, DELAYPRESET 4, PITCHPRESET 5,
  // EQPRESET 6, COMPLIMIPRESET 11, any other name 255.
  static int PresetTableToDSPType(const QString& tableName);
  // No logic line uses the preset.
  bool IsPresetUnused(int idDspType, int idPreset);
  // Deletes a preset with its uses by logic lines and its access profile;
  // a preset in use is deleted only when the user confirms. Answers
  // whether it was deleted.
  bool DeletePreset(const QString& tableName, int idPreset);
  // Deletes a preset's access profile; the owner sets it (the program's
  // session, from its security module). Without it profiles are left alone.
  std::function<void(int idAccessProfile)> DeleteAccessProfileHook;
  // Whether a preset of that exact name exists in the table.
  bool IsNameDuplicated(const QString& tableName, const QString& name);

  // "Save as": a new preset with the name as typed, unless the trimmed name
  // or the description is empty or the name is taken. The access profile
  // is left unset.
  TPresetCheck AddPreset(const QString& tableName, const QString& name, const QString& description,
                         const QString& dspConfig);
  // "Save": overwrites a preset (no duplicate check); an id without a row
  // adds one.
  TPresetCheck UpdatePreset(const QString& tableName, int idPreset, const QString& name, const QString& description,
                            const QString& dspConfig);

  // The cross layers (joined with ",") of the logic line that use a DSP
  // setting, in layer order.
  QString GetDspLayers(int idLogicLine, int idDspSetting);
  // The parameter text of a DSP setting used by a logic line; empty when
  // there is none.
  QString GetDspConfig(int idDspSetting);

  // The setup program's check at an editor's OK: the preset table of the
  // DSP type must be open and hold rows ("Doesn't exists presets."); when
  // its current row's text differs from Text the user is asked whether to
  // assign that preset anyway.
  bool CheckPresetText(int idDspType, const QString& text);

  // ---- the book's DSP settings ----
  // The DSP settings of one logic line: the line's id and every DSPSETTING
  // column, with the calculated columns Layers (its cross layers, see
  // GetDspLayers), DSPParams (the one-line summary of its text) and
  // DSPFunction (the process's description).
  TBookDataSet* qryLLDSP = nullptr;
  // Opens qryLLDSP for a logic line (raises EDatabaseError).
  void OpenLogicLineDsp(int idLogicLine);
  // Reads qryLLDSP again, keeping its row.
  void RefreshLogicLineDsp();
  // The summary behind DSPParams: the stored-text summary unless the
  // program has its own (the operator program's live texts).
  std::function<QString(int type, QByteArrayView hex)> SummaryText;

  // Crosspoint settings and the DSP settings of the current one; the two
  // open and close together, and the detail follows the current row.
  TBookDataSet* tbCrossPointSetting = nullptr;
  TBookDataSet* qryCrossDSPSettings = nullptr;
  // Every DSP setting, with the calculated DSPFunction.
  TBookDataSet* tbDSPSetting = nullptr;
  void OpenCrosspointSettings();
  void CloseCrosspointSettings();
  // Makes Row the current crosspoint setting and reads its DSP settings.
  void SelectCrosspointSetting(int row);

  // Reads a data set again, keeping its current row when the row (by the
  // value of its first column) is still there.
  static void RefreshTable(TBookDataSet& table);
  static void RefreshQuery(TBookDataSet& query) { RefreshTable(query); }

 private:
  TdmSQLEngine& Engine() const;
  void OpenTables(const QStringList& names);
  void Refresh(const QString& tableName);
  // The table's name as listed, or raises EDatabaseError.
  static QString CheckedTable(const QString& tableName);

  // The description of a process type; empty when the book does not list it.
  QString DspFunctionName(int idDspType) const;

  TdmSQLEngine* engine_;
  std::map<QString, TBookDataSet*> presets_;  // by upper-case name
};

// The current row of a data set (the row its grid shows as current, the
// preset a DSP editor's list stands on): 0 until one is chosen, always
// within the rows.
int PresetCurrentRow(const TBookDataSet& table);
void SetPresetCurrentRow(TBookDataSet& table, int row);
// From now on the data set's current row stays on its row (found by its
// values) whenever the rows are read again.
void KeepCurrentRow(TBookDataSet& table);

}  // namespace talmaro
