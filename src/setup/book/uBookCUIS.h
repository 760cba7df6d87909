#pragma once
// The international-sound identifier sets "International Sound IDs ": each
// set ties a slot of a commentary control unit card (QX417) and two ids to
// four logic lines. A list page and a data page; a set is written on OK in
// one change.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace talmaro {

class TdmBook;

// One ISIDs row. Lines: LeftLine, RightLine, LeftIOLine, RightIOLine (0 =
// none).
struct TISSet {
  int Id = -1;  // -1 for a new set
  bool ModeIS = false;
  int Slot = 0;  // 0 = none
  int IDL = 1;
  int IDR = 1;
  std::array<int, 4> Lines{0, 0, 0, 0};
};

// The logic line types an IS line may have.
const std::vector<int>& ISLineTypes();
// The slots of the kernel's QX417 cards (model 17), by slot.
std::vector<int> QX417Slots(const QSqlDatabase& book);
// Every set, by IS number. A line that names no logic line of the book
// reads as none.
std::vector<TISSet> LoadISSets(const QSqlDatabase& book);
// The refusal of OK, untranslated ("Empty Slot!", "Empty Lines!"); empty
// when the set may be written. Only a set in IS mode is checked.
QString ISSetRefusal(const TISSet& set);
// Writes the set (a new one gets its Id); raises EDatabaseError.
void SaveISSet(const QSqlDatabase& book, TISSet& set);
void DeleteISSet(const QSqlDatabase& book, int id);
// The display text and name of a logic line; false when it does not exist.
bool LogicLineTexts(const QSqlDatabase& book, int idLogicLine, QString& displayText, QString& name);

// A line row of the IS dialogs: caption, the line's display text and name,
// a pick and a clear button.
struct TLogicLineRow {
  QLabel* Display = nullptr;
  QLabel* Name = nullptr;
  QPushButton* Pick = nullptr;
  QPushButton* Clear = nullptr;
  // Shows the line's texts (empty for none or a line that does not exist).
  void Show(const QSqlDatabase& book, int idLogicLine) const;
};
TLogicLineRow AddLogicLineRow(QGridLayout* grid, int row, const QString& caption, QWidget* parent);

// The list page of the IS dialogs: a read-only grid of whole rows over
// Model with "&Add", "&Edit", "&Remove" and a close button, added to Pages.
struct TISListPage {
  QTableView* Grid = nullptr;
  QPushButton* Add = nullptr;
  QPushButton* Edit = nullptr;
  QPushButton* Remove = nullptr;
  QPushButton* Close = nullptr;
};
TISListPage AddISListPage(QStackedWidget* pages, QAbstractItemModel* model);

class TfmBookCUIS : public QDialog {
  Q_OBJECT
 public:
  // ReadOnly: the sets are only shown (the user may not edit the book).
  TfmBookCUIS(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

  // Picks a logic line of the types; -1 when none was chosen. The line
  // picker by default.
  std::function<int(const std::vector<int>& types)> PickLine;

  bool Changed() const { return changed_; }
  // Escape on the data page goes back to the list.
  void reject() override;
  const std::vector<TISSet>& Sets() const { return sets_; }
  // The set shown on the data page.
  const TISSet& Current() const { return current_; }

  QStackedWidget* pages = nullptr;
  QTableView* grid = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btRemove = nullptr;
  QPushButton* btClose = nullptr;
  QCheckBox* cbModeIS = nullptr;
  QComboBox* cbSlot = nullptr;
  QSpinBox* edIDL = nullptr;
  QSpinBox* edIDR = nullptr;
  std::array<TLogicLineRow, 4> lines{};
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void FillList(int current);
  void ShowData(const TISSet& set);
  void ShowLine(int index);
  void OkClick();
  void EditClick();
  void RemoveClick();

  TdmBook& book_;
  bool readOnly_;
  bool changed_ = false;
  std::vector<TISSet> sets_;
  TISSet current_;
  QStandardItemModel* model_ = nullptr;
};

// Shows the IS sets of the open book; true when one was written or removed.
bool ShowBookCUIS(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

}  // namespace talmaro
