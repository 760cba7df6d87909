#pragma once
// The DSP presets of the book and the book's DSP settings: one preset table
// per DSP process (a named, described parameter text each), read through
// data sets on the book connection and changed through operations with
// bound values. Table names are only ever taken from the fixed list of
// preset tables.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

namespace talmaro {

class TBookDataSet;
class TdmSQLEngine;

// What a preset save found wrong; pcOk when it saved.
enum TPresetCheck { pcOk, pcNoName, pcNoDescription, pcDuplicated };

class TdmBookSettings : public QObject {
 public:
  // Works on the given engine (the program's dmSQLEngine unless another is
  // named). When a book is connected, opens the preset tables EQPRESET,
  // HPLHPFPRESET, COMPLIMIPRESET, DLPPreset, TestPreset, DELAYPRESET,
  // REVERBPRESET and NGPRESET. The single instance is reachable through
  // dmBookSettings while it lives.
  explicit TdmBookSettings(TdmSQLEngine* engine = nullptr, QObject* parent = nullptr);
  ~TdmBookSettings() override;

  // The operator program's start-up: opens EQPRESET, HPLHPFPRESET,
  // COMPLIMIPRESET, REVERBPRESET, PITCHPRESET, NGPRESET and DELAYPRESET.
  // Raises EDatabaseError.
  void OpenPresetTables();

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

 private:
  TdmSQLEngine& Engine() const;
  void OpenTables(const QStringList& names);
  void Refresh(const QString& tableName);
  // The table's name as listed, or raises EDatabaseError.
  static QString CheckedTable(const QString& tableName);

  TdmSQLEngine* engine_;
  std::map<QString, TBookDataSet*> presets_;  // by upper-case name
};

extern TdmBookSettings* dmBookSettings;

}  // namespace talmaro
