#pragma once
// The pickers the XY panel setup opens for a key or a list: salvos or
// macros ("Select "), one or several, with name and description filters;
// and the action type of a key that has none ("Select Action Type").
//
// The salvos or macros are read once; the filters narrow them in memory,
// so typed text never reaches SQL.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace talmaro {

class TdmBook;
class TdmResources;

// What PickSalvosOrMacros lists.
enum TPanelPickKind : int { ppkSalvos = 1, ppkMacros = 2 };

struct TPanelPickRow {
  int Id = 0;
  QString Name;
  QString Alias;
};

// The rows of the picker and its filters, without a window.
class TPanelPickList {
 public:
  // Salvos for any kind but ppkMacros; ordered by name.
  TPanelPickList(const QSqlDatabase& book, int kind);
  // Rows whose name / description begins with the text (letter case
  // ignored; every character stands for itself); empty for all.
  void SetFilters(const QString& name, const QString& alias);
  const std::vector<TPanelPickRow>& Rows() const { return shown_; }

 private:
  std::vector<TPanelPickRow> read_;
  std::vector<TPanelPickRow> shown_;
};

class TfmSelectPanel : public QDialog {
  Q_OBJECT
 public:
  // Resources: the program's pictures, for the heading's salvo or macro
  // picture; none without.
  TfmSelectPanel(TdmBook& book, int kind, bool multiple, QWidget* parent = nullptr, TdmResources* resources = nullptr);
  // The ids the dialog hands back for its result (see PickSalvosOrMacros).
  std::vector<int> Result(bool ok) const;
  TPanelPickList& List() { return list_; }

  QLabel* lbPicture = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QPushButton* btClear = nullptr;
  QTreeWidget* grid = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void Refilter();

  TPanelPickList list_;
  bool multiple_;
};

// The modal picker: true after OK. Ids: single choice one element (the
// current row, -1 for an empty list; -1 after Cancel); multiple choice the
// selected rows in selection order (empty after Cancel).
bool PickSalvosOrMacros(TdmBook& book, int kind, bool multiple, std::vector<int>& ids, QWidget* parent = nullptr,
                        TdmResources* resources = nullptr);
std::vector<int> PickSalvos(TdmBook& book, QWidget* parent = nullptr, TdmResources* resources = nullptr);
std::vector<int> PickMacros(TdmBook& book, QWidget* parent = nullptr, TdmResources* resources = nullptr);
// One salvo / macro; -1 after Cancel.
int PickSalvo(TdmBook& book, QWidget* parent = nullptr, TdmResources* resources = nullptr);
int PickMacro(TdmBook& book, QWidget* parent = nullptr, TdmResources* resources = nullptr);

class TfmSelectActionType : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelectActionType(QWidget* parent = nullptr);
  // 1 "Salvo" ... 5 "User".
  int Chosen() const;

  QButtonGroup* rgType = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};

// The action type of a key: 1 salvo, 2 macro, 3 input line, 4 output line,
// 5 user; 0 after Cancel.
int AskKeyActionType(QWidget* parent = nullptr);

}  // namespace talmaro
