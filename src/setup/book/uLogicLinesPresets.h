#pragma once
// The DSP settings of a logic line's layers in the book ("DSP Settings"):
// each layer carries processes by reference to a preset of their type. The
// window edits them in a working table that the logic line editor stores
// with the line, and copies them at once to other logic lines.

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "setup/book/uBookLogicLine.h"

class QProgressBar;
class QPushButton;
class QTableView;

namespace talmaro {

class TdmBook;
class TdmBookSettings;

// One process of one layer.
struct TLogicLinePresetRow {
  int IdLogicLine = -1;
  int IdDSPType = 0;
  int CrossLayer = 0;
  int IdPreset = 0;
  bool Active = true;
  QString PhysicName;  // the layer's physical line
};

// The working table and its rules, without a window.
class TLogicLinesPresets {
 public:
  TLogicLinesPresets(TdmBook& book, int idLogicLine);

  int IdLogicLine() const { return idLogicLine_; }
  // Reads the line's stored processes; the layers that have one are
  // remembered in HadPresets.
  void LoadPresets();

  const std::vector<TLogicLinePresetRow>& Rows() const { return rows_; }
  // The rows shown: those of the filter layer, or all with filter -1.
  std::vector<int> Shown() const;

  // The layer shown and edited, -1 for all.
  int LayerFilter = -1;
  // The layers a new process goes to when all layers are shown.
  std::vector<int> TargetLayers;
  int TargetLayerCount = 0;
  // Layers with a stored process when the window was made.
  std::set<int> HadPresets;

  // The preset's name and the one-line summary of its text.
  QString PresetName(const TLogicLinePresetRow& row) const;
  QString DspParams(const TLogicLinePresetRow& row) const;

  // Adds a process with a preset to the target layers (the filter layer
  // when one layer was handed over); a layer that has the type already (or
  // the DLP/compressor pair) is refused with a message and skipped. Raises
  // EDspEditError "DSP Function not activated" for the types 5, 7 and 10.
  // Answers how many rows were added.
  int AddProcess(int idDspType, int idPreset);
  void DeleteRow(int index);
  void SetActive(int index, bool active);

  // Gives each line (other than this one) exactly these processes, a
  // line's change in one transaction; Progress is told after each line.
  void CopyToLines(const std::vector<int>& lines, const std::function<void(int done)>& progress = {});
  // Stores the working table for the saved line (inside the caller's
  // transaction); every layer that carries a process is marked active.
  void SavePresets(int idLogicLine);

 private:
  // A column of the row's preset; empty when the type has no presets.
  QString PresetColumn(const TLogicLinePresetRow& row, const char* column) const;

  TdmBook& book_;
  int idLogicLine_;
  std::vector<TLogicLinePresetRow> rows_;
};

// The grid of the shown rows: "DSP Type", "Preset Name", "DSP Settings",
// "Physical Line" and "Active" (a check box, the only editable column).
class TLogicLinesPresetsModel : public QAbstractTableModel {
 public:
  explicit TLogicLinesPresetsModel(TLogicLinesPresets& presets, QObject* parent = nullptr);
  void Reload();
  // The working row of a grid row; -1 when none.
  int RowIndex(int gridRow) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct Shown {
    int Index;
    QString PresetName, DspParams;
  };
  TLogicLinesPresets& presets_;
  std::vector<Shown> shown_;
};

class TfmLogicLinesPresets : public QDialog, public TLogicLinePresetsWindow {
 public:
  // TestLineOnly: only "Test" is offered. IdLogicLine -1 for a new line.
  // The type buttons edit and choose the presets of Presets.
  TfmLogicLinesPresets(TdmBook& book, TdmBookSettings& presets, QWidget* owner, bool testLineOnly, int idLogicLine);
  ~TfmLogicLinesPresets() override;

  void ShowLayers(int layerFilter, const std::vector<int>& targetLayers) override;
  void SavePresets(int idLogicLine) override;

  void SetLayerFilter(int crossLayer);
  void SetTargetLayers(const std::vector<int>& layers);
  TLogicLinesPresets& Presets() { return presets_; }

  // A type button: edits the text of the type's current preset and adds
  // the chosen preset.
  void AddClick(int idDspType);
  void DeleteClick();
  void LogicLinesClick();

  // The type buttons by DSP type.
  std::map<int, QPushButton*> TypeButtons;
  QPushButton* btDelete = nullptr;
  QPushButton* btLogicLines = nullptr;
  QPushButton* btExit = nullptr;
  QTableView* grid = nullptr;
  QProgressBar* ProgressBar = nullptr;

 protected:
  void done(int result) override;

 private:
  TdmBook& book_;
  TdmBookSettings& bookSettings_;
  bool testLine_;
  TLogicLinesPresets presets_;
  TLogicLinesPresetsModel* model_ = nullptr;
};

}  // namespace talmaro
