#pragma once
// The salvo editor "Book Salvo": one salvo of the open book with its name,
// description, confirmation flag, working groups and crosspoints. The dialog
// edits a working copy (TBookSalvoEdit) and writes it back in one
// transaction on OK.

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "setup/book/BookEditCommon.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;

namespace talmaro {

class TdmBook;
class TdsIni;

// One crosspoint of a salvo: Connect 0 connects, -1 disconnects; Protect 1
// protects, 0 unprotects, 2 leaves the protection as it is.
struct TSalvoCross {
  int Input = -1;
  int Output = -1;
  int Connect = 0;
  int Protect = 2;
  int Order = 0;
  bool operator==(const TSalvoCross&) const = default;
};

// An output may take several inputs of one salvo only when it sums them.
bool IsSummingOutput(int idLogicLineType, bool allowMixing);

// The working copy of one salvo.
class TBookSalvoEdit {
 public:
  // The salvo Id of the book, or a new one for -1. Raises EBookError when
  // the stored salvo does not exist.
  TBookSalvoEdit(TdmBook& book, int idSalvo);

  int IdSalvo() const { return idSalvo_; }
  bool IsNew() const { return idSalvo_ < 0; }
  QString Name;
  QString Alias;
  bool AskConfirmation = false;
  const std::vector<int>& Groups() const { return groups_.Ids(); }
  // Sorted by Order.
  const std::vector<TSalvoCross>& Crosspoints() const { return crosspoints_; }

  // False when the group is already listed.
  bool AddGroup(int idWorkingGroup);
  void DeleteGroup(int index);

  // The first rule that refuses the crosspoint Input -> Output (-1 for an
  // empty list), untranslated; empty when it may be added.
  QString CrossRefusal(int input, int output, bool outputSums) const;
  // Appends it with the last Order + 1 (1 for the first); false when refused.
  bool AddCross(int input, int output, bool outputSums, bool connect, int protect);
  void RemoveCross(int index);
  // Swaps the Order with the crosspoint before (Up) or after; answers the
  // moved crosspoint's new index (Index itself at the ends).
  int MoveCross(int index, bool up);

  // The first failing rule on OK, untranslated; empty when valid.
  QString Validate() const;
  // Writes the salvo, its groups and crosspoints in one transaction. False
  // and Error when it failed; the book is then as it was.
  bool Save(QString& error);

 private:
  TdmBook& book_;
  int idSalvo_;
  QVariant idAccessProfile_;
  TWorkingGroupList groups_;
  std::vector<TSalvoCross> crosspoints_;
};

// One line of the salvo editor's line lists.
struct TSalvoLine {
  int IdLogicLine = 0;
  QString Name;
  QString TypeName;
  int IdLogicLineType = 0;
  bool AllowMixing = false;
};

// The inputs (Output false) or outputs of the book that the user's setup
// access allows, by name.
std::vector<TSalvoLine> SalvoLines(TdmBook& book, bool outputs);

// A line list of the editor: name and "Line Type".
class TSalvoLineModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TSalvoLineModel(std::vector<TSalvoLine> lines, QObject* parent = nullptr);
  const std::vector<TSalvoLine>& Lines() const { return lines_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TSalvoLine> lines_;
};

class TfmBookSalvo : public QDialog {
  Q_OBJECT
 public:
  TfmBookSalvo(TdmBook& book, TdsIni& settings, int idSalvo, QWidget* parent = nullptr);
  ~TfmBookSalvo() override;

  TBookSalvoEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QCheckBox* cbAskConfirmation = nullptr;
  QComboBox* cbGroup = nullptr;
  QPushButton* btAddGroup = nullptr;
  QPushButton* btDeleteGroup = nullptr;
  QListWidget* lbGroups = nullptr;
  QTableView* grInputs = nullptr;
  QTableView* grOutputs = nullptr;
  QComboBox* cbConnection = nullptr;
  QComboBox* cbProtection = nullptr;
  QTableWidget* grCross = nullptr;
  QPushButton* btAddCross = nullptr;
  QPushButton* btDeleteCross = nullptr;
  QPushButton* btUp = nullptr;
  QPushButton* btDown = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  // "&Add Cross" with the current rows of the two lists; with Shift held
  // both lists then move to their next row.
  void AddCrossClick(bool shift);

 private:
  void FillCross(int current);
  void FillGroups();
  void ShowCross(int index);
  void AddGroupClick();
  void OkClick();

  TdsIni& settings_;
  std::unique_ptr<TBookSalvoEdit> edit_;
  std::map<int, QString> groupNames_;
  std::map<int, QString> lineNames_;
  TSalvoLineModel* inputs_ = nullptr;
  TSalvoLineModel* outputs_ = nullptr;
};

// Edits salvo Id (-1: a new one); true when it closed with OK.
bool ShowBookSalvo(TdmBook& book, TdsIni& settings, int idSalvo, QWidget* parent = nullptr);

}  // namespace talmaro
