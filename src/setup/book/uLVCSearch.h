#pragma once
// "Search View": picks one working group, input or output logic line, salvo
// or macro out of a long list by the start of its name or description, and
// selects it in the pick list (combo box) the search was opened for. Both
// programs open it from their "Search" buttons.
//
// The rows and their filters live in TSearchList, which a test drives
// without the window. The typed text reaches the database only as a bound
// value; LIKE keeps its meaning, so "%" and "_" typed act as wildcards.

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace talmaro {

enum TSearchMode { smWorkingGroups = 1, smInputLines, smOutputLines, smSalvos, smMacros };

struct TSearchRow {
  int Id = 0;  // the id compared with the target items' ids
  QString Name;
  QString Alias;
  int IdAccessProfile = 0;
};

class TSearchList {
 public:
  // ProfileAllowed: whether the logged-on user may see objects of an
  // access profile (profile 0 always passes); not asked for working
  // groups. Null lets every row pass.
  TSearchList(QSqlDatabase book, int idWorkingGroup, int mode, std::function<bool(int)> profileAllowed);

  // The rows of the mode with the current text filter; false (the reason
  // logged, the rows emptied) when the query fails.
  bool Refresh();
  // Typing into "Name:" or "Description:": the filter of the field typed
  // last applies (the start of its text, any case); an empty field removes
  // the text filter.
  void SetNameText(const QString& text);
  void SetDescriptionText(const QString& text);

  int Mode() const { return mode_; }
  const std::vector<TSearchRow>& Rows() const { return rows_; }

 private:
  QSqlDatabase book_;
  int group_;
  int mode_;
  std::function<bool(int)> profileAllowed_;
  QString filterColumn_;  // "Name", "Alias" or empty
  QString filterText_;
  std::vector<TSearchRow> rows_;
};

class TfmLVcSearch : public QDialog {
  Q_OBJECT
 public:
  // Target: the pick list whose item is selected on OK. Caption: the
  // caller's description, shown as "< %s >".
  TfmLVcSearch(QSqlDatabase book, int idWorkingGroup, int mode, QComboBox* target, const QString& caption,
               std::function<bool(int)> profileAllowed, QWidget* owner = nullptr);
  ~TfmLVcSearch() override;

  // The index of the target item whose id (the TObjectID's, or what
  // ItemId reads) is Id; -1 when none.
  int FindItemById(int id) const;
  // Selects the current row's item in the target (none when no item has its
  // id) and closes with OK; nothing without a current row.
  void sbSelectClick();

  // Reads the id of a target item's data; the default reads a TObjectID.
  // The operator program's salvo combos carry their take action otherwise.
  std::function<int(const QVariant&)> ItemId;

  TSearchList List;
  QLabel* lbDesc = nullptr;
  QLineEdit* EdName = nullptr;
  QLineEdit* EdDescription = nullptr;
  QTableView* RxDBGrid = nullptr;
  QPushButton* sbSelect = nullptr;
  QPushButton* sbClose = nullptr;

 private:
  void ShowRows();

  QComboBox* target_;
  class TRowsModel;
  TRowsModel* model_;
};

}  // namespace talmaro
