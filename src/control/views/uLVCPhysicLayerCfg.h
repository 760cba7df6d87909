#pragma once
// Run-time layers of a multiplexer line ("Physic Layers"): which physical
// lines of an E1/T1/J1 link carry the logic line, on which cross layer and
// with which codec. The window works on the live model's edit copy and
// sends the differences (SETMPXCHG, then MULTIPLEXER per changed card) when
// it closes, only when something changed. A post that would take the
// card's lines beyond the link's capacity is refused.
//
// Also here: the picker of the physical lines to add ("Select Physic
// Line") and the link view of a data line ("Ethernet Configuration").
// The rules live in TPhysicLayerCfg, TPhysicLinePicker and
// LoadMpxBoardView, which tests drive without a window.

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/MultiplexLinks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QToolButton;
class QPushButton;
class QRadioButton;

namespace talmaro {

class TdmLVCStatus;
class TLVCLogicItem;

struct TLayerRow {
  int IdPhysicLine = 0;
  int IdKernelLine = 0;
  int TDM = 0;
  QString Name;
  int Crosslayer = 1;
  int IdFrequency = 0, IdBitrate = 0, IdCodec = 0;
  bool Enabled = true;
  bool IsInput = true;
  int IdBoard = 0;
  bool operator==(const TLayerRow&) const = default;
};

// Whether a rounded total fits a link: 1984 on E1 (0), 1536 on T1 and J1
// (1, 2); never on another link type.
bool LinkHolds(int linkType, int total);

class TPhysicLayerCfg {
 public:
  // Builds the live model's edit copy and reads the logic line's layers.
  TPhysicLayerCfg(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool isInput, bool optimizedCodecs);

  // The rows anew from the edit copy; none when the line has no edit item.
  void LoadLayers();
  // The raw bandwidth of the posted row's card and I/O type with Row's
  // values in place of its line's; -1 when the book could not be read.
  int Bandwidth(const TLayerRow& row) const;
  // The rounded total fits the card's link.
  bool CapacityFits(const TLayerRow& row) const;

  // Posts: false (nothing applied) when the capacity check fails.
  bool PostEdit(int index, const TLayerRow& values);
  bool PostNew(const TLayerRow& values);
  void DeleteRow(int index);
  // The card new lines are picked from: the current row's, else the card
  // of the line whose layer sits at the logic line's hardware id; 0 none.
  int BoardForAdd(int currentRow) const;
  // Adds the chosen lines not yet listed whose edit item exists, each on
  // the next cross layer, each posted at once. A line that fails the check
  // is handed back (the caller keeps it open) and the rest are not added.
  std::optional<TLayerRow> AddLines(const QList<int>& idPhysicLines, bool isInput, int board);
  // Sends the edit copy's differences when anything changed; true when
  // nothing needed sending or it went out.
  bool Close();

  std::vector<TLayerRow> Rows;
  QString LogicName;
  bool OptimizedCodecs;
  bool Changed = false;
  bool Closed = false;

 private:
  TLVCLogicItem* Logic() const;
  QSqlDatabase book_;
  TdmLVCStatus& live_;
  int hwId_;
  bool isInput_;
};

// The rows of the picker over one card's physical lines.
struct TPickerLine {
  int IdPhysicLine = 0;
  QString Name, Alias, IOTypeName;
  int IOType = 0;
};

class TPhysicLinePicker {
 public:
  TPhysicLinePicker(QSqlDatabase book, int board);
  bool Load();
  // The rows passing the name and description (prefixes, "*" any run of
  // characters; "%" and "?" are dropped) and the I/O type (0: any).
  QList<int> Filter(const QString& name, const QString& alias, int ioType) const;
  std::vector<TPickerLine> Lines;

 private:
  QSqlDatabase book_;
  int board_;
};

// The link view of a data line.
struct TMpxBoardView {
  bool Found = false;
  QString Board;  // "[R-slot] model-description"
  int LinkType = 0;
  QString MaxBitrate;  // "N Kbits"
  QStringList Rates;   // 0, 64, .. up to the maximum, each "N Kbits"
  int Selected = 0;    // the line's bit rate div 64
};
TMpxBoardView LoadMpxBoardView(TdmLVCStatus& live, int hwId, bool isInput);

class TfmSelectPhysicLine : public QDialog {
  Q_OBJECT
 public:
  TfmSelectPhysicLine(QSqlDatabase book, bool isInput, int board, QWidget* parent = nullptr);
  void RefreshData();
  void ClearSearch();
  // The chosen lines in selection order; the I/O type chosen.
  QList<int> Chosen() const;
  bool ChosenInput() const;

  TPhysicLinePicker Picker;
  QLineEdit* edName = nullptr;
  QLineEdit* edDescription = nullptr;
  QComboBox* lkIOType = nullptr;
  QTableView* grid = nullptr;

 private:
  class TModel;
  TModel* model_;
  int startType_;
};

// The modal picker; an empty list unless OK.
QList<int> SelectPhysicLines(QSqlDatabase book, bool& isInput, int board, QWidget* parent = nullptr);

class TfmPhysicLayerCfg : public QDialog {
  Q_OBJECT
 public:
  TfmPhysicLayerCfg(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool optimizedCodecs, bool isInput,
                    QWidget* parent = nullptr);

  void btEditClick();
  void btSaveClick();
  void btCancelClick();
  void btDeleteClick();
  void btAddClick();
  // The row focused: an open edit is cancelled.
  void FocusRow(int row);
  bool Editing() const { return editing_; }

  TPhysicLayerCfg Cfg;
  // The picker; replaceable by tests.
  std::function<QList<int>(bool& isInput, int board)> Pick;
  QLabel* lbLogicName = nullptr;
  QLabel* lbPhysicName = nullptr;
  QLabel* lbOptimized = nullptr;
  QSpinBox* edCrossLayer = nullptr;
  QComboBox* cbAudioMode = nullptr;
  QCheckBox* chkEnabled = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btCancel = nullptr;
  QToolButton* btAdd = nullptr;
  QToolButton* btEdit = nullptr;
  QToolButton* btDelete = nullptr;
  QTableView* dbgPhysicLinesDBTableView = nullptr;

 protected:
  void done(int result) override;

 private:
  class TModel;
  void ShowRow(const TLayerRow& row);
  TLayerRow EditedRow() const;
  void SetEditing(bool on, bool insert);
  // Posts the open edit or insert; false when the check refused it.
  bool Post();
  TModel* model_;
  bool editing_ = false;
  bool inserting_ = false;
  int current_ = -1;
  TLayerRow pending_;
  bool isInput_;
};

class TfmLVCBoardMPXConfig : public QDialog {
  Q_OBJECT
 public:
  TfmLVCBoardMPXConfig(TdmLVCStatus& live, int hwId, bool optimizedCodecs, bool isInput, QWidget* parent = nullptr);
  TMpxBoardView View;
  QLabel* lbBoard = nullptr;
  QLabel* lbMaxBitrate = nullptr;
  QComboBox* cbDataBitRate = nullptr;
  QList<QRadioButton*> rgLinkType;  // "E1", "T1", "J1"
};

// What the logical crosspoint window opens from a line's header, modally:
// the layer configuration of a multiplexer line (style 5), the link view of
// a data line (style 6); false, nothing opened, for any other line.
bool ShowPhysicLayers(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool isInput, bool optimizedCodecs,
                      QWidget* parent = nullptr);

}  // namespace talmaro
