#pragma once
// "XY View Customize": the dialog in which the operator chooses the input
// and output lines of a logical crosspoint window and their order, with a
// crosspoint grid previewing the result. It edits two lists that the
// window fills and reads back on OK; it writes nothing to the book. The
// list rules live in TXYLineLists, which a test drives without the dialog.

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <functional>

#include "control/views/LogicalXY.h"

class QPushButton;
class QTableWidget;

namespace talmaro {

class TLvcSession;

// One list of the dialog: rows in order with a current row.
struct TXYLineList {
  QList<TXYLine> Rows;
  int Current = -1;
};

class TXYLineLists {
 public:
  explicit TXYLineLists(QSqlDatabase book);

  TXYLineList Inputs;
  TXYLineList Outputs;
  // XY AllowDuplicate and XY Max_Lines.
  bool AllowDuplicate = false;
  int MaxLines = 1024;
  // Whether the user may see lines of a profile (all when null).
  std::function<bool(int idAccessProfile)> ProfileAllowed;

  // The picker's line types for each list.
  static QList<int> PickerTypes(bool inputs);
  // Adds the chosen lines after the current row: only lines of the list's
  // types, of the user's profiles and (unless duplicates are allowed) not
  // listed yet; the rest are skipped. Name and the line's display text as
  // Alias. False when the book could not be read (nothing added).
  bool Add(bool inputs, const QList<int>& chosen);
  // Removes the current row.
  void Delete(bool inputs);
  // Swaps the current row with its neighbour; nothing at the ends.
  void Move(bool inputs, bool up);
  // Both lists refilled from the book in name order (the user's profiles
  // only); false when the book could not be read.
  bool AllLines();
  // Whether OK may close: inputs x outputs below Max_Lines squared.
  bool Acceptable() const;

 private:
  TXYLineList& List(bool inputs) { return inputs ? Inputs : Outputs; }
  QSqlDatabase book_;
};

class TfmLVCConfigXY : public QDialog {
  Q_OBJECT
 public:
  TfmLVCConfigXY(TLvcSession& session, QWidget* parent = nullptr);

  // The buttons.
  void sbAddClick(bool inputs);
  void sbDeleteClick(bool inputs);
  void MoveClick(bool inputs, bool up);
  void SpeedButton2Click();
  void BitBtn1Click();
  // Shows the lists and the grid again.
  void RefreshPreview();

  // The logic-line picker (the chosen ids); replaceable by tests.
  std::function<QList<int>(QWidget* parent, const QList<int>& types)> PickLines;

  TXYLineLists Lists;
  QTableWidget* DBGrid2 = nullptr;  // inputs
  QTableWidget* DBGrid1 = nullptr;  // outputs
  TzolXY* zolXY1 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* bbCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowList(QTableWidget* grid, const TXYLineList& list);
  bool autosizeRows_ = true;
  bool autosizeCols_ = true;
  int rowFactor_ = 30;
  int colFactor_ = 30;
};

// The dialog on the window's lists: true (and the lists changed) on OK.
// Picker replaces the program's logic line picker when set.
bool ShowConfigXY(TLvcSession& session, QList<TXYLine>& inputs, QList<TXYLine>& outputs, QWidget* parent,
                  const std::function<QList<int>(QWidget* parent, const QList<int>& types)>& picker = nullptr);

}  // namespace talmaro
