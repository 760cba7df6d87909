/*
 * Shows one user's saved views in a two-column table and runs the operator's commands on the
 * current row. Reload fills the table from the session's LvcDatabase and stores each view's id in
 * its name item, so CurrentView can turn the current row back into an id. The command handlers
 * start from that id and test their conditions again instead of relying on the button states.
 * Edit, Delete and Default change the database and then call Reload, while Open only records the
 * id and accepts the dialog, leaving SelectedView for the caller to read.
 */
#include "control/lvc/uLVCViews.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/ReportedCommand.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewUserLists.h"
#include "control/views/udmLVCDatabase.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"

namespace talmaro {

TfmLVCViews::TfmLVCViews(TLvcSession& session, int idUser, QWidget* parent)
    : QDialog(parent), session_(session), idUser_(idUser), model_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("fmLVCViews"));
  setWindowTitle(Translate(QStringLiteral("Open Views")));
  grViews = new QTableView(this);
  grViews->setModel(model_);
  grViews->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grViews->setSelectionBehavior(QAbstractItemView::SelectRows);
  grViews->setSelectionMode(QAbstractItemView::SingleSelection);
  grViews->verticalHeader()->hide();
  grViews->horizontalHeader()->setStretchLastSection(true);
  btOpen = new QPushButton(Translate(QStringLiteral("Open View")), this);
  btDelete = new QPushButton(Translate(QStringLiteral("Delete View")), this);
  btEdit = new QPushButton(Translate(QStringLiteral("Edit View")), this);
  btDefault = new QPushButton(Translate(QStringLiteral("Default")), this);
  btClose = new QPushButton(Translate(QStringLiteral("Close")), this);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(grViews, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {btOpen, btEdit, btDelete, btDefault, btClose}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);

  // Wraps a handler in ReportedCommand, so the buttons and the double click below share one way of
  // running a command.
  const auto guarded = [this](void (TfmLVCViews::*handler)()) { return ReportedCommand(this, handler); };
  connect(btOpen, &QPushButton::clicked, this, guarded(&TfmLVCViews::btOpenClick));
  connect(grViews, &QTableView::doubleClicked, this, guarded(&TfmLVCViews::btOpenClick));
  connect(btDelete, &QPushButton::clicked, this, guarded(&TfmLVCViews::btDeleteClick));
  connect(btEdit, &QPushButton::clicked, this, guarded(&TfmLVCViews::btEditClick));
  connect(btDefault, &QPushButton::clicked, this, guarded(&TfmLVCViews::btDefaultClick));
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  Reload();
  // Opens wide enough for the longest name beside the buttons.
  WidenForColumns(*this, grViews);
  // Connected after the first Reload, which sets the buttons itself. The connection outlives later
  // reloads because the table keeps the same model, and with it the same selection model.
  connect(grViews->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });
}

void TfmLVCViews::Reload() {
  // Must be read before clear(), because the id lives in the items that clear() deletes. On the
  // first call there is no current row and this is 0.
  const int keep = CurrentView();
  model_->clear();
  model_->setHorizontalHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("IsDefault"))});
  QList<TUserView> views;
  if (session_.LvcDatabase) views = session_.LvcDatabase->UserViews(idUser_);
  int current = 0;
  for (const TUserView& v : views) {
    auto* name = new QStandardItem(v.Name);
    name->setData(v.IdSavedView);
    auto* isDefault = new QStandardItem(v.IsDefault ? Translate(QStringLiteral("True")) : QString());
    // rowCount() before the append is the row this view is about to get: with two rows present the
    // third view lands in row 2. If the kept view is gone, current stays 0 and the first row is
    // chosen.
    if (v.IdSavedView == keep) current = model_->rowCount();
    model_->appendRow({name, isDefault});
  }
  if (model_->rowCount() > 0) grViews->setCurrentIndex(model_->index(current, 0));
  FitColumns(grViews, 1);
  // Called explicitly because clearing the model resets the selection model without a signal, so
  // an emptied list would otherwise keep the old button states.
  UpdateButtons();
}

int TfmLVCViews::CurrentView() const {
  const QModelIndex index = grViews->currentIndex();
  if (!index.isValid()) return 0;
  return model_->item(index.row(), 0)->data().toInt();
}

void TfmLVCViews::UpdateButtons() {
  TViewsButtons b;
  if (session_.LvcDatabase) b = ViewsButtonsFor(*session_.LvcDatabase, idUser_, CurrentView());
  btOpen->setEnabled(b.Open);
  btDefault->setEnabled(b.Default);
  btEdit->setEnabled(b.Edit);
  btDelete->setEnabled(b.Delete);
}

void TfmLVCViews::btOpenClick() {
  const int id = CurrentView();
  // A double click arrives here whatever the state of the Open button, so the id is checked again
  // and the view must still be found in the database.
  if (id <= 0 || !session_.LvcDatabase || !session_.LvcDatabase->LocateView(id)) return;
  selected_ = id;
  accept();
}

void TfmLVCViews::btDeleteClick() {
  const int id = CurrentView();
  if (id <= 0 || !session_.LvcDatabase || session_.LvcDatabase->ViewOwner(id) != idUser_) return;
  // The name comes from the table, so it is fetched while the row still exists; Reload below
  // replaces all items.
  const QString name = model_->item(grViews->currentIndex().row(), 0)->text();
  if (MessageDlg(Translate(QStringLiteral("Really delete view %s ?")).replace(QStringLiteral("%s"), name),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  session_.LvcDatabase->DeleteView(id);
  Reload();
}

void TfmLVCViews::btEditClick() {
  const int id = CurrentView();
  if (id <= 0 || !session_.LvcDatabase || session_.LvcDatabase->ViewOwner(id) != idUser_) return;
  TfmLVCSaveView edit(session_, idUser_, id, this);
  // The dialog lives on the stack, and its fields are read after exec() returns and before it goes
  // out of scope. Cancelling leaves the view and the list untouched.
  if (edit.exec() != QDialog::Accepted) return;
  session_.LvcDatabase->UpdateView(id, edit.ViewName(), edit.Users(), edit.IsDefault());
  Reload();
}

void TfmLVCViews::btDefaultClick() {
  const int id = CurrentView();
  if (id <= 0 || !session_.LvcDatabase) return;
  // The list is read again only when MakeViewDefault returns true.
  if (MakeViewDefault(*session_.LvcDatabase, idUser_, id)) Reload();
}

}  // namespace talmaro
