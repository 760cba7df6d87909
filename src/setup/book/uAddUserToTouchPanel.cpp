// The user picker of a touch panel.

#include "setup/book/uAddUserToTouchPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

// The list is read once, here. A std::exception from getting the connection or from the query is
// logged and not passed on, so the dialog still opens, with the rows read so far.
TfmAddUserToTouchPanel::TfmAddUserToTouchPanel(TdmSQLEngine* engine, int idTouchPanel, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("fmAddUserToTouchPanel"));
  setWindowTitle(Translate(QStringLiteral("Select User ")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Available Users")), this));
  lvUsers = new QTreeWidget(this);
  lvUsers->setObjectName(QStringLiteral("lvUsers"));
  lvUsers->setRootIsDecorated(false);
  lvUsers->setHeaderLabels({Translate(QStringLiteral("User Name"))});
  layout->addWidget(lvUsers);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(Translate(QStringLiteral("&OK")), this);
  ok->setObjectName(QStringLiteral("btOk"));
  auto* cancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  cancel->setObjectName(QStringLiteral("btCancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { btOkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvUsers, &QTreeWidget::itemDoubleClicked, this, [this] { btOkClick(); });
  try {
    // The subquery takes out users already granted to this panel; a user granted to another panel
    // stays in the list.
    QSqlQuery q = OpenSql(RequireEngine(engine).ConnBook(),
                          QStringLiteral("SELECT u.IdUser, u.UserName from Users u WHERE u.IdUser NOT IN "
                                         "(SELECT pu.IdUser from TouchPanelUsers pu WHERE pu.idTouchPanel = ?)"),
                          {idTouchPanel});
    while (q.next()) {
      auto* item = new QTreeWidgetItem(lvUsers, {q.value(1).toString()});
      // The id travels with the row in the user role of column 0, where ChosenUser reads it back;
      // the row shows just the name.
      item->setData(0, Qt::UserRole, q.value(0).toInt());
    }
  } catch (const std::exception& e) {
    qCWarning(lcBookEdit) << "the users of a touch panel could not be listed:" << e.what();
  }
  // With a first row made current, OK gives a user even when nothing was clicked.
  if (lvUsers->topLevelItemCount() > 0) lvUsers->setCurrentItem(lvUsers->topLevelItem(0));
}

int TfmAddUserToTouchPanel::ChosenUser() const {
  const QTreeWidgetItem* item = lvUsers->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfmAddUserToTouchPanel::btOkClick() {
  // An empty list keeps the dialog open after the message, so the way out is Cancel or closing it.
  if (lvUsers->topLevelItemCount() == 0) {
    MessageDlg(Translate(QStringLiteral("User list empty!")), MsgDlgType::Warning, mbOK);
    return;
  }
  accept();
}

int TfmAddUserToTouchPanel::ShowAddUser(TdmSQLEngine* engine, int idTouchPanel, QWidget* parent) {
  TfmAddUserToTouchPanel picker(engine, idTouchPanel, parent);
  // The picker lives on the stack until the return, so its current row can still be read after
  // exec has ended. A rejected dialog gives -1 whatever row was current.
  return picker.exec() == QDialog::Accepted ? picker.ChosenUser() : -1;
}

}  // namespace talmaro
