#pragma once
// The user picker of a touch panel ("Select User "): the users the panel
// is not yet granted to.

#include <QDialog>

class QTreeWidget;

namespace talmaro {

class TdmSQLEngine;

class TfmAddUserToTouchPanel : public QDialog {
  Q_OBJECT
 public:
  TfmAddUserToTouchPanel(TdmSQLEngine* engine, int idTouchPanel, QWidget* parent = nullptr);
  // Modal; the chosen user's id, or -1.
  static int ShowAddUser(TdmSQLEngine* engine, int idTouchPanel, QWidget* parent = nullptr);
  // "&OK" or a double click: "User list empty!" when there is none.
  void btOkClick();
  // The user of the current row; -1 when none.
  int ChosenUser() const;

  QTreeWidget* lvUsers = nullptr;
};

}  // namespace talmaro
