#pragma once
// The users of an XY panel: "Panel Users Setup" assigns users (each with
// the key pages of a user) and removes them; "Select User " picks one of
// the panel's users as a key's action.

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTreeWidget;

namespace talmaro {

class TdmBook;

class TfmAddUserToPanel : public QDialog {
  Q_OBJECT
 public:
  TfmAddUserToPanel(TdmBook& book, int idXYPanel, QWidget* parent = nullptr);
  // "Add User To Panel" for the current available user; a refusal of the
  // book is shown and changes nothing.
  void AddUser();
  // "Remove User" for the current panel user, after the question.
  void RemoveUser();
  // Reads both grids again.
  void RefreshUsers();

  QTreeWidget* grAvailable = nullptr;
  QTreeWidget* grPanelUsers = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btRemove = nullptr;
  QPushButton* btOK = nullptr;

 private:
  QSqlDatabase book_;
  int panel_;
};

// Modal "Add/Remove User(s) To Current Panel".
void ShowPanelUsers(TdmBook& book, int idXYPanel, QWidget* parent = nullptr);

class TfmAddUserToPanelKey : public QDialog {
  Q_OBJECT
 public:
  TfmAddUserToPanelKey(TdmBook& book, int idXYPanel, QWidget* parent = nullptr);
  // "&OK" or a double click: "User list empty." when there is none.
  void btOkClick();
  // The user of the current row; -1 when none.
  int ChosenUser() const;

  QTreeWidget* grUsers = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};

// One of the panel's users; -1 after Cancel.
int PickPanelUser(TdmBook& book, int idXYPanel, QWidget* parent = nullptr);

}  // namespace talmaro
