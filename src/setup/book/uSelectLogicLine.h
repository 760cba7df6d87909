#pragma once
// The logic line picker "Select Logic Line": a modal list of the open book's
// logic lines, restricted by the caller to some line types, with a filter
// panel (name, description, line type, working group). Three entry routines
// hand back one line or several.
//
// The list is read from the book once per working group and line-type
// restriction; the name, description and type filters then narrow the rows
// in memory, so typed text never reaches SQL.

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace talmaro {

class TdmBook;

// One logic line of the list.
struct TLogicLinePickRow {
  int IdLogicLine = 0;
  QString Name;
  QString Alias;
  QString DisplayText;
  QString ShortDisplayText;
  QString TypeName;
  int IdLogicLineType = 0;
};

// The rows of the picker and its filters, without a window.
class TLogicLinePickList {
 public:
  explicit TLogicLinePickList(QSqlDatabase book);

  // The caller's restriction; empty lists every line. Rows read again.
  void SetLineTypes(const std::vector<int>& types);
  const std::vector<int>& LineTypes() const { return lineTypes_; }
  // Only lines of the working group (rows read again); none for all.
  void SetWorkingGroup(std::optional<int> idWorkingGroup);
  // Only lines of the type, within the caller's restriction; none for all.
  void SetLineType(std::optional<int> idLogicLineType);
  // Lines whose name / description begins with the text (letter case
  // ignored); empty for all.
  void SetNameFilter(const QString& text);
  void SetAliasFilter(const QString& text);
  // Drops the working group, the line type and both texts.
  void ClearSearch();

  // The rows that pass every filter, ordered by name.
  const std::vector<TLogicLinePickRow>& Rows() const { return shown_; }

  // The choices of the filter panel: every line type, and the working
  // groups some logic line uses, by name; (id, text).
  std::vector<std::pair<int, QString>> LineTypeChoices() const;
  std::vector<std::pair<int, QString>> WorkingGroupChoices() const;

  // What a filter edit keeps of typed text: upper case, without "%" and
  // "?", at most 30 characters.
  static QString FilterText(const QString& typed);

 private:
  void Read();
  void Narrow();

  QSqlDatabase book_;
  std::vector<int> lineTypes_;
  std::optional<int> group_;
  std::optional<int> type_;
  QString name_;
  QString alias_;
  std::vector<TLogicLinePickRow> read_;
  std::vector<TLogicLinePickRow> shown_;
};

// The grid's model: Name, Description, Display Text, Short Display Text,
// Type; the line id is the hidden column 5.
class TLogicLinePickModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TLogicLinePickModel(TLogicLinePickList& list, QObject* parent = nullptr);
  static constexpr int IdColumn = 5;
  // The list changed: the view reads it again.
  void Reset();
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TLogicLinePickList& list_;
};

class TfmSelectLogicLine : public QDialog {
  Q_OBJECT
 public:
  TfmSelectLogicLine(TdmBook& book, QWidget* parent = nullptr);

  TLogicLinePickList& List() { return list_; }
  // Restricts the list to the types (empty: every line).
  void SetLineTypes(const std::vector<int>& types);
  void SetMultiSelect(bool multi);
  void HideFilter(bool hide);
  // The ids of the selected rows in the order they were selected.
  std::vector<int> SelectedIds() const;
  // The id of the current row, -1 when none.
  int CurrentId() const;

  QWidget* paFilter = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QComboBox* cbLineType = nullptr;
  QComboBox* cbWorkingGroup = nullptr;
  QPushButton* btClear = nullptr;
  QTableView* grid = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void Refilter();
  void ClearSearch();

  TLogicLinePickList list_;
  TLogicLinePickModel* model_ = nullptr;
};

// Several lines of the types (empty: every line); Result is empty after
// Cancel. With DropMicLines the lines on microphone boards are left out and
// an error box says so once.
void SelectLogicLines(TdmBook& book, const std::vector<int>& lineTypes, bool dropMicLines, bool hideFilter,
                      std::vector<int>& result, QWidget* parent = nullptr);
// One line of the type, -1 on Cancel.
int SelectLogicLineOfType(TdmBook& book, int lineType, bool hideFilter, QWidget* parent = nullptr);
// One line of the types (empty: every line), -1 on Cancel.
int SelectLogicLineOfTypes(TdmBook& book, const std::vector<int>& lineTypes, bool hideFilter,
                           QWidget* parent = nullptr);

}  // namespace talmaro
