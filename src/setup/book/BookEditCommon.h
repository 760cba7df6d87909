#pragma once
// Pieces the book editors share: writing a working copy back in one
// transaction, the name edits that refuse "#", the working groups of macros
// and salvos, moves that keep Order gaps, and the dialogs' common parts.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "database/SqlHelpers.h"
#include "platform/DialogService.h"

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace talmaro {

// Runs Job in one transaction of the book. False and Error (the database's
// text) when it raised EDatabaseError; everything it did is then undone.
bool InBookTransaction(const QSqlDatabase& book, const std::function<void()>& job, QString& error);

// A name or description edit of a book item: at most MaxLength characters;
// "#" cannot be typed (it separates the fields of the configuration files).
void SetBookNameEdit(QLineEdit* edit, int maxLength);

// Every working group of the book: id -> name.
std::map<int, QString> WorkingGroupNames(const QSqlDatabase& book);

// Swaps the Order of item Index with the item before (Up) or after it and
// the two items themselves, so that the list stays sorted by Order; answers
// the moved item's new index (Index itself at the ends). Order values are
// never renumbered.
template <class T>
int MoveByOrder(std::vector<T>& items, int index, bool up) {
  const int other = up ? index - 1 : index + 1;
  const int count = static_cast<int>(items.size());
  if (index < 0 || index >= count || other < 0 || other >= count) return index;
  T& a = items[static_cast<size_t>(index)];
  T& b = items[static_cast<size_t>(other)];
  std::swap(a.Order, b.Order);
  std::swap(a, b);
  return other;
}

// The working groups of a macro or salvo, each listed once.
class TWorkingGroupList {
 public:
  const std::vector<int>& Ids() const { return ids_; }
  // False when the group is already listed.
  bool Add(int idWorkingGroup);
  void Delete(int index);

 private:
  std::vector<int> ids_;
};

// The head of the macro and salvo dialogs: name, description, confirmation
// flag, and the working-group box (lookup of every group by name, showing
// WantedGroup; Add, Delete and the group list).
struct TBookItemHead {
  QLineEdit* Name = nullptr;
  QLineEdit* Alias = nullptr;
  QCheckBox* AskConfirmation = nullptr;
  QComboBox* Group = nullptr;
  QPushButton* AddGroup = nullptr;
  QPushButton* DeleteGroup = nullptr;
  QListWidget* Groups = nullptr;
  QFormLayout* Form = nullptr;
  QGroupBox* GroupsBox = nullptr;
};
TBookItemHead MakeBookItemHead(QWidget* parent, const std::map<int, QString>& groupNames, int wantedGroup);
// Lists the names of the groups (the id when a group has no name).
void ShowGroupNames(QListWidget* list, const std::vector<int>& ids, const std::map<int, QString>& groupNames);

// OK of a book editor. Refusals (untranslated, in the order the checks
// gave them) are shown as information boxes; Focus then gets the last one
// to put the cursor where it belongs. Without refusals Save writes the item
// under the hourglass; when it fails, NotSaved (untranslated) and the
// database's text are shown and the dialog stays open. Accepts the dialog
// when saved.
void AcceptBookEdit(QDialog& dialog, const QStringList& refusals, const std::function<void(const QString&)>& focus,
                    const std::function<bool(QString&)>& save, const QString& notSaved);

// The row of "OK" (the default button) and "Cancel" at the foot of a dialog.
QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// Keeps a list or grid at least Rows rows high under its header (and a
// horizontal scroll bar), so that no layout squeezes it below them.
void SetMinimumRows(QAbstractItemView* view, int rows);

// Makes the dialog and shows it modally: true when it closed with OK. A
// dialog that cannot open (its item is gone) says why instead.
template <class Dialog, class... Args>
bool ExecBookDialog(Args&&... args) {
  std::unique_ptr<Dialog> dialog;
  try {
    dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  return dialog->exec() == QDialog::Accepted;
}

}  // namespace talmaro
