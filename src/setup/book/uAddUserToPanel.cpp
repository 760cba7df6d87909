// The users of an XY panel and the panel user picker.

#include "setup/book/uAddUserToPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/XYPanelSetup.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// Shows the users of an XY panel in two dialogs, one that assigns and removes them and one that
// picks a single user. Both build their grids here and fill them through FillUsers, which stores
// each user's id in the row so that CurrentUser can read it back. In the first dialog each button
// writes to the book at once and then reads both grids again, so closing it saves nothing more.
// The picker writes nothing and hands the id of its current row to the caller. Book errors are
// caught in the dialogs, logged, and shown to the user when a change failed.
QTreeWidget* UserGrid(QWidget* parent, const char* name, bool withPriority) {
  auto* grid = new QTreeWidget(parent);
  grid->setObjectName(QLatin1String(name));
  grid->setRootIsDecorated(false);
  QStringList headers{Translate(QStringLiteral("User Name"))};
  if (withPriority) headers << Translate(QStringLiteral("Priority"));
  grid->setHeaderLabels(headers);
  return grid;
}

// The id sits in column 0 under Qt::UserRole, where FillUsers puts it. The -1 for no current row
// is what AddUser and the picker's callers test against.
int CurrentUser(const QTreeWidget* grid) {
  const QTreeWidgetItem* item = grid->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Fills a grid again standing on the user that was current; a user that
// left the list leaves the place to the next one.
void FillUsers(QTreeWidget* grid, const std::vector<TXYPanelSetup::TUserRow>& rows, bool withPriority) {
  // Id and place must be read before clear(), which deletes the items they come from.
  const int user = CurrentUser(grid);
  const int place = grid->currentItem() ? grid->indexOfTopLevelItem(grid->currentItem()) : 0;
  grid->clear();
  QTreeWidgetItem* current = nullptr;
  for (const auto& row : rows) {
    QStringList texts{row.UserName};
    if (withPriority) texts << row.Priority;
    auto* item = new QTreeWidgetItem(grid, texts);
    item->setData(0, Qt::UserRole, row.IdUser);
    if (row.IdUser == user) current = item;
  }
  const int count = grid->topLevelItemCount();
  // With the current row 1 gone, the row that moved up to 1 becomes current; with the last of five
  // gone, place 4 is clamped to 3. The count test also keeps the clamp's upper bound from falling
  // below 0. An empty list is left with no current row.
  if (!current && count > 0) current = grid->topLevelItem(std::clamp(place, 0, count - 1));
  if (current) grid->setCurrentItem(current);
  // A user name as long as its field shows whole.
  FitColumns(grid);
}

}  // namespace

TfmAddUserToPanel::TfmAddUserToPanel(TdmBook& book, int idXYPanel, QWidget* parent)
    : QDialog(parent), book_(book.Book()), panel_(idXYPanel) {
  setObjectName(QStringLiteral("fmAddUserToPanel"));
  setWindowTitle(Translate(QStringLiteral("Add/Remove User(s) To Current Panel")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Panel Users Setup")), this));
  auto* grids = new QGridLayout;
  grids->addWidget(new QLabel(Translate(QStringLiteral("Avaliable System Users")), this), 0, 0);
  grids->addWidget(new QLabel(Translate(QStringLiteral("Panel Users")), this), 0, 2);
  grAvailable = UserGrid(this, "grAvailable", true);
  grPanelUsers = UserGrid(this, "grPanelUsers", true);
  grids->addWidget(grAvailable, 1, 0);
  auto* middle = new QVBoxLayout;
  btAdd = new QPushButton(Translate(QStringLiteral("Add User To Panel")), this);
  btAdd->setObjectName(QStringLiteral("btAdd"));
  btRemove = new QPushButton(Translate(QStringLiteral("Remove User")), this);
  btRemove->setObjectName(QStringLiteral("btRemove"));
  // A focused auto-default button would take the Enter key, so with this off Enter goes to OK and
  // can't add or remove a user by accident.
  for (QPushButton* b : {btAdd, btRemove}) b->setAutoDefault(false);
  middle->addStretch();
  middle->addWidget(btAdd);
  middle->addWidget(btRemove);
  middle->addStretch();
  grids->addLayout(middle, 1, 1);
  grids->addWidget(grPanelUsers, 1, 2);
  layout->addLayout(grids);
  auto* foot = new QHBoxLayout;
  foot->addStretch();
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  foot->addWidget(btOK);
  layout->addLayout(foot);
  connect(btAdd, &QPushButton::clicked, this, [this] { AddUser(); });
  connect(btRemove, &QPushButton::clicked, this, [this] { RemoveUser(); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  // A double click only closes the dialog, just as OK does; it doesn't assign the user.
  connect(grAvailable, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(grPanelUsers, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  // The two grids share the room alike.
  grids->setColumnStretch(0, 1);
  grids->setColumnStretch(2, 1);
  // The rows must be in before the widths below are measured, or the longest names wouldn't count.
  RefreshUsers();
  resize(620, 360);
  // Wider where a user's name needs it, in either grid.
  const int spacing = std::max(grids->horizontalSpacing(), 0);
  // The grids get equal shares, so the wider one is counted twice. With 200 and 260 needed, 120
  // for the buttons and a spacing of 6, the width is 520 + 120 + 12 = 652; adding 200 and 260
  // instead would leave the wider grid short.
  WidenForColumns(*this, 2 * std::max(ColumnsWidth(grAvailable), ColumnsWidth(grPanelUsers)) +
                             middle->sizeHint().width() + 2 * spacing);
}

// Each list is read in full before its grid is cleared, so a failed read leaves that grid's old
// rows standing. If only the second read fails, the first grid is already new. The error goes to
// the log and no message is shown.
void TfmAddUserToPanel::RefreshUsers() {
  try {
    FillUsers(grAvailable, TXYPanelSetup::PanelUsers(book_, panel_, false), true);
    FillUsers(grPanelUsers, TXYPanelSetup::PanelUsers(book_, panel_, true), true);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "the users of XY panel" << panel_ << "could not be listed:" << e.Message();
  }
}

// Without a current row nothing happens. The grids are read again after a failure too, so they
// show what the book really holds. The added user leaves the left grid and its place passes to the
// next row, so repeated clicks assign one user after another.
void TfmAddUserToPanel::AddUser() {
  const int user = CurrentUser(grAvailable);
  if (user < 0) return;
  try {
    // Lives inside the try block, so it is gone before the catch block opens its message.
    TWaitCursor wait;
    TXYPanelSetup::AddUser(book_, panel_, user);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "user" << user << "could not be assigned to XY panel" << panel_ << ":" << e.Message();
    MessageDlg(Translate(QStringLiteral("The user could not be assigned to the panel: ")) + e.Message(),
               MsgDlgType::Error, mbOK);
  }
  RefreshUsers();
}

void TfmAddUserToPanel::RemoveUser() {
  const QTreeWidgetItem* item = grPanelUsers->currentItem();
  if (!item) return;
  const int user = item->data(0, Qt::UserRole).toInt();
  // Both texts go into one arg call, which fills them in a single pass, so a user name containing
  // %1 is shown as it is.
  const QString question = QStringLiteral("%1: %2").arg(
      Translate(QStringLiteral("Really delete user? All configuration for this user will be deleted!")), item->text(0));
  // Cancel is the preset answer, and anything but OK leaves the book untouched.
  if (MessageDlg(question, MsgDlgType::Confirmation, mbOKCancel, mbCancel) != mrOk) return;
  try {
    TWaitCursor wait;
    TXYPanelSetup::RemoveUser(book_, panel_, user);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "user" << user << "could not be removed from XY panel" << panel_ << ":" << e.Message();
    MessageDlg(Translate(QStringLiteral("The user could not be removed from the panel: ")) + e.Message(),
               MsgDlgType::Error, mbOK);
  }
  RefreshUsers();
}

void ShowPanelUsers(TdmBook& book, int idXYPanel, QWidget* parent) {
  TfmAddUserToPanel dialog(book, idXYPanel, parent);
  // The result is dropped because changes were already written when their buttons were clicked.
  dialog.exec();
}

TfmAddUserToPanelKey::TfmAddUserToPanelKey(TdmBook& book, int idXYPanel, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmAddUserToPanelKey"));
  setWindowTitle(Translate(QStringLiteral("Select User ")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Available Users")), this));
  grUsers = UserGrid(this, "grUsers", false);
  layout->addWidget(grUsers);
  auto* foot = new QHBoxLayout;
  foot->addStretch();
  btOK = new QPushButton(Translate(QStringLiteral("&OK")), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  foot->addWidget(btOK);
  foot->addWidget(btCancel);
  layout->addLayout(foot);
  connect(btOK, &QPushButton::clicked, this, [this] { btOkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Goes through btOkClick like the button does, so both ways of choosing meet the same check for
  // an empty list.
  connect(grUsers, &QTreeWidget::itemDoubleClicked, this, [this] { btOkClick(); });
  try {
    // Only users already assigned to the panel are offered. The grid had no current row before, so
    // the first user becomes current and Enter alone picks that one. If the read fails the grid
    // stays empty, and OK then answers with the empty list warning.
    FillUsers(grUsers, TXYPanelSetup::PanelUsers(book.Book(), idXYPanel, true), false);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "the users of XY panel" << idXYPanel << "could not be listed:" << e.Message();
  }
  WidenForColumns(*this, grUsers);
}

int TfmAddUserToPanelKey::ChosenUser() const { return CurrentUser(grUsers); }

// With an empty list the dialog stays open after the warning, and Cancel remains the way out.
// Otherwise it only accepts; the choice is read afterwards through ChosenUser.
void TfmAddUserToPanelKey::btOkClick() {
  if (grUsers->topLevelItemCount() == 0) {
    MessageDlg(Translate(QStringLiteral("User list empty.")), MsgDlgType::Warning, mbOK);
    return;
  }
  accept();
}

// The current row is read after exec() returns but while the dialog still exists, as the grid goes
// with it. A caller must check for -1 before using the result as a user id.
int PickPanelUser(TdmBook& book, int idXYPanel, QWidget* parent) {
  TfmAddUserToPanelKey dialog(book, idXYPanel, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenUser() : -1;
}

}  // namespace talmaro
