#pragma once
// "Connection Panel View Customize": edits the definition table of one
// connection panel (tile size and grid, the autosize options, the input and
// output layers and the lines on each) and the book's connection types.
// The edits stay in the dialog's own tables until OK writes them back; OK
// needs at least one connection type.
//
// The table rules live in TConnPanCustom, which a test drives without the
// dialog.

#include <QDialog>
#include <QList>
#include <QString>

#include "control/views/PanelDefinition.h"

class QCheckBox;
class QListWidget;
class QSpinBox;
class QSqlTableModel;
class QTableView;

namespace talmaro {

class TLvcSession;

struct TCustomLayer {
  int IdLayer = 0;
  QString Name;
  bool operator==(const TCustomLayer&) const = default;
};

struct TCustomLine {
  int IdLayer = 0;
  int Pos = 0;
  int IdLogicLine = 0;
  QString Name;  // the tile caption, at most 20 characters
  bool operator==(const TCustomLine&) const = default;
};

class TConnPanCustom {
 public:
  static constexpr int kInputTypes[] = {1, 3, 4, 5, 8, 9};
  static constexpr int kOutputTypes[] = {2, 3, 4, 5, 7, 8};

  int ButtonHeight = 50;  // 16..100
  int ButtonWidth = 125;  // 16..250
  int Rows = 7;           // "Row Count": tiles side by side, 1..10
  int Cols = 4;           // "Col Count": rows of tiles, 1..25
  bool AutoSize = false;
  bool LayerAutoSize = false;
  QList<TCustomLayer> InLayers, OutLayers;
  QList<TCustomLine> InLines, OutLines;

  // Defaults and empty tables for an empty definition.
  void LoadDefinition(const TPanelDefinition& definition);
  void SaveDefinition(TPanelDefinition& definition) const;

  QList<TCustomLayer>& Layers(bool input) { return input ? InLayers : OutLayers; }
  QList<TCustomLine>& Lines(bool input) { return input ? InLines : OutLines; }
  // The positions in Lines of the lines of one layer, in table order.
  QList<int> LinesOf(bool input, int idLayer) const;
  // The last row's id plus 1 (1 for an empty table), named "LAYER n".
  int AddLayer(bool input);
  // The layer's lines first, then the layer.
  void DeleteLayer(bool input, int idLayer);
  // False when the layer holds the line already; the name is cut to 20.
  bool AddLine(bool input, int idLayer, int idLogicLine, const QString& name);
  // Swaps the shown line with its neighbour (Delta -1 up, +1 down) and
  // numbers the layer's Pos in the shown order; false at the ends.
  bool MoveLine(bool input, int idLayer, int shownRow, int delta);
};

class TfmLVCConnPanCustom : public QDialog {
  Q_OBJECT
 public:
  // ReadOnlyTypes: the user's priority is 32 or more.
  TfmLVCConnPanCustom(TLvcSession& session, bool readOnlyTypes, QWidget* parent = nullptr);
  ~TfmLVCConnPanCustom() override;

  void LoadDefinition(const TPanelDefinition& definition);
  void SaveDefinition(TPanelDefinition& definition);
  // Closes with OK only when the book has a connection type.
  void BitBtn1Click();

  // The rows the dialog shows; edits go through it.
  TConnPanCustom Model;
  // The lines to add to a layer (SelectLogicLines over the kinds' logic
  // line types): ids with their names. Replaceable by tests.
  std::function<QList<QPair<int, QString>>(bool input)> SelectLogicLines;

  QSpinBox* edButtonHeight = nullptr;
  QSpinBox* edButtonWidth = nullptr;
  QSpinBox* edRows = nullptr;
  QSpinBox* edCols = nullptr;
  QCheckBox* ckAutoSize = nullptr;
  QCheckBox* ckLayer = nullptr;
  QListWidget* cxLayerInputs = nullptr;
  QListWidget* cxLayerOutputs = nullptr;
  QListWidget* cxInputLines = nullptr;
  QListWidget* cxOutputLines = nullptr;
  QTableView* grTypes = nullptr;
  QSqlTableModel* ConnTypes = nullptr;

  // The tool buttons' actions on one side.
  void AddLayer(bool input);
  void EditLayer(bool input);
  void DeleteLayer(bool input);
  void AddLines(bool input);
  void EditLine(bool input);
  void DeleteLine(bool input);
  void MoveLine(bool input, int delta);

 private:
  QListWidget* LayerList(bool input) const { return input ? cxLayerInputs : cxLayerOutputs; }
  QListWidget* LineList(bool input) const { return input ? cxInputLines : cxOutputLines; }
  int CurrentLayer(bool input) const;
  void ShowLayers(bool input, int current);
  void ShowLines(bool input, int current = 0);
  QString LogicalName(int idLogicLine) const;

  TLvcSession& session_;
  QMap<int, QString> logicNames_;
};

// ShowConnPanCustom: the dialog on the panel's definition; true (and the
// definition rewritten) when it was confirmed.
bool ShowConnPanCustom(TLvcSession& session, TPanelDefinition& definition, int userPriority, QWidget* parent);

}  // namespace talmaro
