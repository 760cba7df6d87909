/*
 * Asks for a view's name, its default mark and the users who get it. The users are split between
 * two lists held in lists_, and the list widgets only mirror them: a move button changes lists_
 * and then ShowLists fills both widgets again. With a saved view's id the dialog opens filled in
 * for editing. It writes nothing itself; the caller reads ViewName, IsDefault and Users after it
 * closes.
 */
#include "control/lvc/uLVCSaveView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/views/LvcSession.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

QList<TViewUser> AllUsers(TLvcSession& session) {
  QList<TViewUser> users;
  if (!session.Engine) return users;
  try {
    QSqlQuery q =
        OpenSql(session.Engine->ConnKernel(), QStringLiteral("SELECT IdUser, UserName FROM Users ORDER BY IdUser"));
    while (q.next()) users << TViewUser{q.value(0).toInt(), q.value(1).toString()};
  } catch (const std::exception& e) {
    // A failed read is only logged, and the dialog opens with the users read so far, possibly
    // none.
    qCWarning(lcLvc) << "the users could not be read for the view:" << e.what();
  }
  return users;
}

}  // namespace

TfmLVCSaveView::TfmLVCSaveView(TLvcSession& session, int owner, int idSavedView, QWidget* parent)
    : QDialog(parent), lists_(std::make_unique<TViewUserLists>(AllUsers(session), owner)) {
  setObjectName(QStringLiteral("fmLVCSaveView"));
  setWindowTitle(Translate(QStringLiteral("Save View")));
  edName = new QLineEdit(QStringLiteral("View"), this);
  edName->setMaxLength(kViewNameLength);
  ckDefault = new QCheckBox(Translate(QStringLiteral("Set as Default View")), this);
  lbUsers = new QListWidget(this);
  lbViewUsers = new QListWidget(this);
  for (QListWidget* list : {lbUsers, lbViewUsers}) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btRight = new QPushButton(QStringLiteral(">"), this);
  btAllRight = new QPushButton(QStringLiteral(">>"), this);
  btLeft = new QPushButton(QStringLiteral("<"), this);
  btAllLeft = new QPushButton(QStringLiteral("<<"), this);
  btSave = new QPushButton(Translate(QStringLiteral("Save")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btSave->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Name")), this), 0, 0);
  layout->addWidget(edName, 0, 1, 1, 3);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Users")), this), 1, 0);
  layout->addWidget(new QLabel(Translate(QStringLiteral("View Users")), this), 1, 2);
  layout->addWidget(lbUsers, 2, 0);
  auto* moves = new QVBoxLayout;
  for (QPushButton* b : {btRight, btAllRight, btLeft, btAllLeft}) moves->addWidget(b);
  moves->addStretch();
  layout->addLayout(moves, 2, 1);
  layout->addWidget(lbViewUsers, 2, 2, 1, 2);
  layout->addWidget(ckDefault, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btSave);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons, 4, 0, 1, 4);

  // Editing needs both a saved view's id and the database; otherwise the dialog stays as for a new
  // view.
  if (idSavedView > 0 && session.LvcDatabase) {
    setWindowTitle(Translate(QStringLiteral("Edit View")));
    // Only the owner's views are searched; when the id is not among them, the name stays "View"
    // and the default box unchecked.
    for (const TUserView& v : session.LvcDatabase->UserViews(owner))
      if (v.IdSavedView == idSavedView) {
        edName->setText(v.Name);
        ckDefault->setChecked(v.IsDefault);
      }
    // The ids are collected first and moved afterwards, because moving users changes the list this
    // loop walks.
    QList<int> having;
    for (const TViewUser& u : lists_->Left())
      if (session.LvcDatabase->UserHasView(u.Id, idSavedView)) having << u.Id;
    lists_->MoveUsersRight(having);
  }

  // Ties a button to a change of lists_ and always redraws after it, so the widgets cannot fall
  // behind. The change is stored in the connection, as this helper is gone once the constructor
  // returns.
  const auto move = [this](QPushButton* button, std::function<void()> change) {
    connect(button, &QPushButton::clicked, this, [this, change = std::move(change)] {
      change();
      ShowLists();
    });
  };
  move(btRight, [this] { lists_->MoveRight(SelectedRows(lbUsers)); });
  move(btAllRight, [this] { lists_->MoveAllRight(); });
  move(btLeft, [this] { lists_->MoveLeft(SelectedRows(lbViewUsers)); });
  move(btAllLeft, [this] { lists_->MoveAllLeft(); });
  // A double click selects the item first, so clicking the button in code moves that selection.
  connect(lbUsers, &QListWidget::itemDoubleClicked, btRight, &QPushButton::click);
  connect(lbViewUsers, &QListWidget::itemDoubleClicked, btLeft, &QPushButton::click);
  connect(btSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last so that the users moved over for an edited view show on the right at once.
  ShowLists();
}

TfmLVCSaveView::~TfmLVCSaveView() = default;

void TfmLVCSaveView::ShowLists() {
  // The pairs hold the addresses of the user lists, so the lists are not copied.
  for (const auto& [list, users] : {std::pair{lbUsers, &lists_->Left()}, std::pair{lbViewUsers, &lists_->Right()}}) {
    list->clear();
    // Items are added in the order of the user list, so a widget's row number is also the index in
    // lists_; SelectedRows and the moves depend on this, and sorting a widget would move the wrong
    // users.
    for (const TViewUser& u : *users) list->addItem(u.Name);
  }
}

QList<int> TfmLVCSaveView::SelectedRows(const QListWidget* list) {
  QList<int> rows;
  for (const QListWidgetItem* item : list->selectedItems()) rows << list->row(item);
  return rows;
}

QString TfmLVCSaveView::ViewName() const { return edName->text().left(kViewNameLength); }
bool TfmLVCSaveView::IsDefault() const { return ckDefault->isChecked(); }
QList<int> TfmLVCSaveView::Users() const { return lists_->RightIds(); }

// Both accept and reject end here. Returning without the base call keeps the dialog open, so a
// Save with no view users can be corrected, while Cancel passes unchecked.
void TfmLVCSaveView::done(int result) {
  if (result == QDialog::Accepted && lists_->Right().isEmpty()) {
    MessageDlg(Translate(QStringLiteral("Cannot save a view with empty users list.")), MsgDlgType::Error, mbOK);
    return;
  }
  QDialog::done(result);
}

}  // namespace talmaro
