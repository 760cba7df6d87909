#pragma once
// "Matrix Status on System Startup": the state the matrix takes for chosen
// pairs of logic lines when the system starts, edited on a crosspoint grid
// of one frame (inputs as rows, outputs as columns) and stored one row per
// pair in CrossPointsCheck. TCrossPointsLogic holds the rules (lines by
// type and frame, header states, loading, the save rules) on a grid that
// need not be shown; TfmCrossPoints is the window around it.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/zolXY.h"

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QToolButton;
class QWidget;

namespace talmaro {

class TdmBook;
class TSliderScale;

// A frame of the kernel, as the frame lookups show it: its name and the
// address it is reached at (FrameAddress).
struct TXYFrame {
  int IdRack = 0;
  QString Name;
  QString Address;
};
// Every frame of the kernel, in table order.
std::vector<TXYFrame> XYFrames(const QSqlDatabase& book);
// The first frame of the kernel (the crosspoint windows work on it); none
// when the kernel has no frame or cannot be read.
std::optional<TXYFrame> FirstXYFrame(const QSqlDatabase& book);

// A logic line of the grid.
struct TXYLogicLine {
  int IdLogicLine = 0;
  int IdAccessProfile = 0;
  int IdLogicLineType = 0;
  QString Alias;
  QString Name;
  bool AllowMixing = false;
};
// The logic lines of the frame, by name: outputs (every type but 1 and 9)
// or inputs (types 1, 3, 4, 8 and 9). A line belongs to the frame when one
// of its layers lies on a board of the frame or on no board at all.
std::vector<TXYLogicLine> StartupLines(const QSqlDatabase& book, int idRack, bool outputs);

// The header state of a logic line, from its best physical line (unblocked
// before blocked, then the higher codec, then the lower line style).
struct THeaderLineState {
  quint8 LineStyle = TzolXY::lsNone;
  bool Unusable = false;
};
std::unordered_map<int, THeaderLineState> HeaderLineStates(const QSqlDatabase& book);

// A stored startup crosspoint.
struct TStartupRow {
  int IdCrossPointCheck = 0;
  int InputLine = 0;
  int OutputLine = 0;
  std::optional<int> ConnectValue;
  int ProtectValue = 0;
  int Gain = 51;
  std::optional<int> MacroOnConn;
  std::optional<int> MacroOnDisc;
  bool InvertPhase = false;
  bool operator==(const TStartupRow&) const = default;
};
// Every row, in table order.
std::vector<TStartupRow> StartupRows(const QSqlDatabase& book);

// What the data panel holds: check boxes with their spin box values, the
// macros (none when unset), the gain slider and the phase box.
struct TCrossPanel {
  static constexpr int kDefaultGain = 51;
  bool ConnectTicked = false;
  int ConnectPriority = 1;
  bool ProtectTicked = false;
  int ProtectPriority = 1;
  std::optional<int> MacroOnConn;
  std::optional<int> MacroOnDisc;
  int Gain = kDefaultGain;
  bool InvertPhase = false;
  // The panel's connect value: the priority when ticked, else 0.
  int ConnectValue() const { return ConnectTicked ? ConnectPriority : 0; }
  // The panel's protect value: the priority when ticked, else -1.
  int ProtectValue() const { return ProtectTicked ? ProtectPriority : -1; }
  // Nothing set: the pairs saved with it lose their rows.
  bool IsEmpty() const {
    return !ConnectTicked && !ProtectTicked && !MacroOnConn && !MacroOnDisc && Gain == kDefaultGain;
  }
};

// The grid of the setup program's crosspoint windows: the captions of the
// rows' and the columns' axes, sizes (headers 180, cells 147 x 67, never
// below 15) and line-kind colours.
void SetupCrosspointGrid(TzolXY& grid, const QString& rowsCaption, const QString& columnsCaption);
// The first panel's "INPUT: " and the second's "OUTPUT: " texts for the
// cell under the mouse: the hint texts of its row and column headers,
// empty where there is no such header.
void CrosspointHeaderTexts(TzolXY& grid, int col, int row, QString& input, QString& output);

// The cell of a pair of line ids; a null handle when either line is not on
// the grid (ids beyond the grid's 16 bits included).
TCellStatus PairCell(TzolXY& grid, int rowLine, int colLine);
// Ends a grid build: the line indexes rebuilt, painting as it was, the
// cells sized to the window once.
void FinishGridBuild(TzolXY& grid, bool oldNoPaint);
// Takes the grid's selection and answers the cells the take handed over.
TCellStatusList TakeSelectedCells(TzolXY& grid);

// What both crosspoint windows show around their grid: the toolbar with
// "Edit Data", "Clear", the frame lookup and "Close"; the grid, whose cells
// are fitted to it each time it gets a new size (the first time when the
// window is shown); the progress bar; the status bar whose two panels
// follow the mouse while Frozen() is false.
struct TCrosspointWindowParts {
  QToolButton* EditData = nullptr;
  QToolButton* Clear = nullptr;
  QToolButton* Close = nullptr;
  QComboBox* Frame = nullptr;
  QHBoxLayout* Toolbar = nullptr;
  TzolXY* Grid = nullptr;
  QProgressBar* Progress = nullptr;
  QStatusBar* Status = nullptr;
  QLabel* Input = nullptr;
  QLabel* Output = nullptr;
};
TCrosspointWindowParts MakeCrosspointWindowParts(QDialog& window, const QString& rowsCaption,
                                                 const QString& columnsCaption, std::function<bool()> frozen);
// The progress bar following OK's cells.
std::function<void(int, int)> ProgressTo(QProgressBar* bar);

class TCrossPointsLogic {
 public:
  TCrossPointsLogic(TdmBook& book, TzolXY& grid);

  // The first opening: the first frame, the grid built and loaded, and a
  // take priority that passes every protected cell.
  void Open();
  const std::optional<TXYFrame>& Frame() const { return frame_; }
  const std::vector<TXYLogicLine>& Inputs() const { return inputs_; }
  const std::vector<TXYLogicLine>& Outputs() const { return outputs_; }

  void BuildGrid();
  void LoadStartupCrosspoints();

  // After the grid toggled a cell's selection: on an output without mixing
  // the column keeps one input (the others are selected for release).
  void CellClicked(int col, int row);

  // "Edit Data": the panel as the first selected cell's stored row gives it
  // (the defaults when it has none); false with an empty selection.
  bool EditData(TCrossPanel& panel) const;

  // OK: takes the selected cells and saves each one with the panel in one
  // transaction, then reloads the grid from what is stored (also when the
  // save failed). False with the database's text in Error when nothing was
  // saved. Progress(done, total) follows the cells.
  bool Ok(const TCrossPanel& panel, QString& error, const std::function<void(int, int)>& progress = {});

 private:
  // What a pair changed by an OK stores: its row's values, no row left, or
  // its row released (ConnectValue 0, the rest as the grid shows it).
  struct TShownPair {
    enum TKind { kStored, kDeleted, kReleased };
    TKind Kind = kStored;
    int Connect = 0;
    int Protect = 0;
    int Gain = TCrossPanel::kDefaultGain;
  };
  struct TSaveContext;
  void SaveStartupCrosspoint(TSaveContext& context, int input, int output, TCellStatus cell);
  bool OutputAllowsMixing(TSaveContext& context, int output);
  bool OtherInputConnected(TSaveContext& context, TCellStatus cell);
  void ShowStoredPair(TCellStatus cell, int input, int output, int connect, int protect, int gain);
  void ShowSaved(const TSaveContext& context);
  void Reload();

  TdmBook& book_;
  TzolXY& grid_;
  std::optional<TXYFrame> frame_;
  std::vector<TXYLogicLine> inputs_;
  std::vector<TXYLogicLine> outputs_;
};

class TfmCrossPoints : public QDialog {
  Q_OBJECT
 public:
  TfmCrossPoints(TdmBook& book, QWidget* parent = nullptr);
  ~TfmCrossPoints() override;

  TCrossPointsLogic& Logic() { return *logic_; }
  bool Editing() const { return editing_; }
  // Whether an OK wrote the book.
  bool Saved() const { return saved_; }
  // The panel as the controls give it.
  TCrossPanel Panel() const;

  QToolButton* btEditData = nullptr;
  QToolButton* btClear = nullptr;
  QToolButton* btClose = nullptr;
  QComboBox* cbFrame = nullptr;
  TzolXY* zolXY = nullptr;
  QProgressBar* pbProgress = nullptr;
  QStatusBar* sbStatus = nullptr;
  QLabel* lbInput = nullptr;
  QLabel* lbOutput = nullptr;
  QWidget* paData = nullptr;
  QComboBox* cbMacroOnConn = nullptr;
  QComboBox* cbMacroOnDisc = nullptr;
  QPushButton* btClearMacroOnConn = nullptr;
  QPushButton* btClearMacroOnDisc = nullptr;
  QSlider* tbGain = nullptr;
  QLabel* lbGain = nullptr;
  TSliderScale* scGain = nullptr;
  QCheckBox* chConnect = nullptr;
  QSpinBox* seConnect = nullptr;
  QCheckBox* chProtect = nullptr;
  QSpinBox* seProtect = nullptr;
  QCheckBox* chInvertPhase = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  void EditDataClick();
  void OkClick();
  void CancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape while editing ends the edit as Cancel does; otherwise it closes
  // the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EnableDataPanel(bool enabled);
  void SelectMacroItem(QComboBox* combo, const std::optional<int>& id);

  std::unique_ptr<TCrossPointsLogic> logic_;
  bool editing_ = false;
  bool saved_ = false;
};

// Shows the startup crosspoints of the book's first frame modally; true
// when an OK wrote the book.
bool ShowCrossPoints(TdmBook& book, QWidget* parent = nullptr);

}  // namespace talmaro
