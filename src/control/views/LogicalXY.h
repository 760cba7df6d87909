#pragma once
// The rules of the logical crosspoint window, without the window: which
// lines its grid shows and how their headers look, what a take or a
// protection of the grid's selection sends to the live model, how the main
// window's notifications reach the cells, what the context menu offers on
// a cell, and the window's line rows in the book. The window
// (TfmLVCLogicalXY) owns a TzolXY and one of these over it.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>

#include "control/views/LineEditors.h"
#include "ui/zolXY.h"

namespace talmaro {

class TdmLVCStatus;
class TLVCLogicItem;
class TLVCPhysicItem;

// One line of the window's lists (and of the customization dialog's).
struct TXYLine {
  int IdLogicLine = 0;
  QString Name;
  QString Alias;
  int IdAccessProfile = -1;
  bool operator==(const TXYLine&) const = default;
};

// What the context menu shows on the hovered cell.
struct TXYMenuState {
  bool EditOutputLabel = false;  // enabled
  bool EditInputLabel = false;   // enabled
  bool TitleVisible = false;     // the "Line: name" title item
  QString Title;                 // the hovered line's name
  bool PhysicXY = false;         // "View Physic XY Layer..." enabled
  bool LayerCfgVisible = false;  // "Config Physic Layer ..." / "Config Bandwidth ..."
  QString LayerCfgCaption;
  bool ViewVUs = false;      // enabled
  bool GainControl = false;  // enabled
  bool LayerProcesses = false;
  // Visible DSP items by tag (1 test tone ... 9 DLP; index 0 unused).
  std::array<bool, 10> Dsp{};
  bool operator==(const TXYMenuState&) const = default;
};

// One radio item of "&Layer Processes": a physical line of the input.
struct TXYLayerItem {
  QString Name;
  int Tdm = -1;
};

class TLogicalXY {
 public:
  // Live may be null (no book): the grid then stays empty and nothing is
  // sent. Book holds XYSource and XYDestination.
  TLogicalXY(TzolXY& grid, TdmLVCStatus* live, QSqlDatabase book);

  // --- settings and the user (the window binds them) -------------------------
  int FormId = 0;
  // Whether the logged-on user may see lines of a profile (all when null).
  std::function<bool(int idAccessProfile)> ProfileAllowed;
  // Whether the user holds action right 16 (views of VU meters); a user
  // without a list of action rights holds every right.
  std::function<bool()> MayViewVUs;
  // CONTROLLER Connect: a cell whose take sends nothing is set back.
  bool ConnectedMode = true;
  bool AutosizeRows = true;
  bool AutosizeCols = true;
  int RowFactor = 30;
  int ColFactor = 30;
  // Where the gain and DSP editors open.
  TLineEditors Editors;

  // --- the book's line rows ----------------------------------------------------
  // The window's lines in the order of Id; empty when the query fails (said
  // in the log).
  QList<int> ReadLines(bool inputs) const;
  // Replaces the window's rows by these lines in one transaction: nothing
  // is changed when any statement fails. False then, the reason logged.
  bool WriteLines(const QList<TXYLine>& inputs, const QList<TXYLine>& outputs);
  // The window's lines that the live model knows and the user may see, in
  // order, for the customization dialog.
  QList<TXYLine> CurrentLines(bool inputs) const;

  // --- headers -------------------------------------------------------------------
  // A line is usable when one of its physical lines is not blocked and,
  // for a data line, runs at a bit rate above 0 or, for a multiplexer line,
  // has a codec.
  static bool LineUsable(const TLVCLogicItem& item);
  // Sizes the grid to the window's rows (one column and row more than
  // lines), fills the headers of the lines the model knows and the user may
  // see, then the header sizes and the line indexes.
  void LoadLineHeaders();
  // Re-evaluates Enabled of the multiplexer lines' headers and the sizes.
  void RefreshLineHeaders();
  // Every crosspoint of the live model onto the cells, while Ready is set.
  void LoadCrosspoints();
  bool Ready = false;
  int ReloadCount = 0;

  // --- notifications of the main window --------------------------------------
  void CrosspointChanged(int input, int output, bool connected);
  void ConnectPriorityChanged(int input, int output, int priority);
  void ProtectChanged(int input, int output, int protectPriority);
  // The DSP state of an input line (hardware id).
  void SetLineState(int input, bool flag);

  // --- choosing, take and protect --------------------------------------------------
  // After a press on an inner cell: one source per output unless it mixes.
  // Why the press chose nothing (the column's source stays, or the cell
  // was connected with a higher priority); empty when it stands.
  QString CellClicked(const TCellStatus& cell);
  // Why a take of the present selection will leave cells as they are (a
  // protection without the override); empty when none is left.
  QString TakeRefusals() const;
  // "Diagonal": input n offered to output n.
  void Diagonal();
  // The grid's requests (OnConnectSelectedCells, OnProtectSelectedCells);
  // answers whether the live model took the records. With the controller
  // link lost nothing is sent, the cells are set back and Refusal says so.
  bool ConnectSelectedCells(const TCellStatusList& cells);
  bool ProtectSelectedCells(const TCellStatusList& cells);
  // Progress of the two above: (done, total).
  std::function<void(int done, int total)> Progress;
  QString Refusal;

  // --- the context menu --------------------------------------------------------------
  TXYMenuState MenuState(int col, int row) const;
  // The physical lines of the hovered input row (empty elsewhere).
  QList<TXYLayerItem> LayerItems(int row) const;
  // Checked DSP items by tag for the input row's physical lines (Tdm -1:
  // all of them).
  std::array<bool, 10> DspChecks(int row, int tdm) const;
  // "Gain Control..." on a cell: false with the reason in Error for an
  // unconnected crosspoint.
  bool GainControl(int col, int row, QString& error);
  // A DSP item (tag 1..9) on an input row: the editor, then the header's
  // Mark from the line's state.
  void EditDsp(int tag, int row, int tdm);

 private:
  TLVCLogicItem* Item(int hwId, bool isInput) const;
  void FillHeaders(bool columns, bool onlyMultiplexers, int& widest);
  void ApplySizes(int widestOutput, int widestInput);

  TzolXY& grid_;
  TdmLVCStatus* live_;
  QSqlDatabase book_;
};

}  // namespace talmaro
