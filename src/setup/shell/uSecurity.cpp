/*
 * Lets an administrator edit access masks, users, groups, group membership and action rights on
 * four tabbed pages. TfmSecurity puts grids over the tables held by the session's security module,
 * opens those tables before building the grids, and sends its toolbar clicks through Run, which
 * turns exceptions into messages. New or retyped masks and groups stay pending in their tables
 * until pgSecChanging asks about them on a page change or on closing. User rows are edited in a
 * separate dialog and then read again. TfmActions moves rights between two lists and saves both on
 * OK, while TfmAddUserToGroup inserts one membership at a time. After a table is read again,
 * Reselect restores the grid's place.
 */
#include "setup/shell/uSecurity.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmActions.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database_ui/uAccessProfile.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uUserSetup.h"
#include "ui/ColumnFit.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// The action number that both ApplyRights methods, and the group handlers, pass to IsActionAllowed
// before they enable changes.
constexpr int kRightSecurity = 21;
// Holds an action's id on its list item. FillLists writes it, the item carries it from list to
// list, and GrantedIds and bbOkClick read it back, since the visible text is translated and can't
// serve as a key.
constexpr int IdRole = Qt::UserRole + 1;

// The cast is made on a pointer, so an exception of another type gives null and falls through to
// ExceptionText instead of throwing again.
void ShowError(const std::exception& e) {
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
    MessageDlg(db->Message(), MsgDlgType::Error, mbOK);
  else
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
}

// Reading a table again loses its grid's current row. The row of Key in
// Field becomes current again, or, when it is gone, the row that took its
// place (the last one when it was the last).
void Reselect(QTableView* grid, QSqlTableModel& table, const char* field, const QVariant& key, int row) {
  // Counts only the rows fetched so far. With a driver that reports no result size, a caller that
  // needs the true last row must fetch the rest first, as EditUserRow does.
  const int count = table.rowCount();
  if (count == 0) return;
  const int column = table.fieldIndex(QString::fromLatin1(field));
  // A null key matches nothing, so the row passed in stands. Otherwise ids are compared as 64-bit
  // integers and a match replaces that row.
  for (int r = 0; r < count; ++r)
    if (!key.isNull() && table.index(r, column).data().toLongLong() == key.toLongLong()) row = r;
  // The current cell goes into the first visible column, because ShowColumns hides the others,
  // often including column 0.
  int shown = 0;
  while (shown < table.columnCount() && grid->isColumnHidden(shown)) ++shown;
  // The clamp handles a deleted last row: with five rows and row 4 deleted, count is 4 and
  // clamp(4, 0, 3) gives row 3.
  grid->setCurrentIndex(table.index(std::clamp(row, 0, count - 1), shown));
}

// Grids start read-only with whole-row selection; SetGridEditable loosens this later for masks and
// groups. The model may be null, as it is for grMembers. Row 0 becomes current only if the model
// already has rows, so tables and queries must be open before this call.
QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model, const char* name) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  if (model && model->rowCount() > 0) grid->setCurrentIndex(model->index(0, 0));
  return grid;
}

// Shows only the named columns of a grid, in the order named, with their
// captions. A column is found by its field, not by its header: the
// security module's tables are shared by every opening of the editor, and
// the header of a shown column holds the caption an earlier opening gave it.
void ShowColumns(QTableView* grid, const QList<QPair<QString, QString>>& columns) {
  // QSqlTableModel derives from QSqlQueryModel, so this accepts both the editable tables and the
  // plain queries. A grid without a model is left alone.
  auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
  if (!model) return;
  const QSqlRecord fields = model->record();
  QHeaderView* header = grid->horizontalHeader();
  for (int c = 0; c < model->columnCount(); ++c) grid->setColumnHidden(c, true);
  int visual = 0;
  for (const auto& [field, caption] : columns) {
    const int c = fields.indexOf(field);
    // A field missing from the table is skipped without using up a visual position, so the
    // remaining columns stay adjacent.
    if (c < 0) continue;
    model->setHeaderData(c, Qt::Horizontal, caption);
    grid->setColumnHidden(c, false);
    // moveSection works on visual positions while c is a logical index, hence the lookup. For
    // fields IdUser, UserName, Description with the last two shown, UserName moves from 1 to 0 and
    // Description from 2 to 1, which pushes the hidden IdUser to the end.
    header->moveSection(header->visualIndex(c), visual++);
  }
}

// The Users grid shows a user's language by its name, as the user editor
// lists it (empty when none is set); the row keeps the number.
class TLanguageNameDelegate : public QStyledItemDelegate {
 public:
  TLanguageNameDelegate(QStringList names, QObject* parent) : QStyledItemDelegate(parent), names_(std::move(names)) {}
  QString displayText(const QVariant& value, const QLocale&) const override {
    return UserLanguageName(value.toInt(), names_);
  }

 private:
  QStringList names_;
};

// The object name is the fixed identifier, while the translated text serves as both caption and
// tooltip. The toolbar owns the button, so callers keep plain pointers.
QToolButton* AddButton(QToolBar* bar, const char* name, const QString& text) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(text);
  bar->addWidget(b);
  return b;
}

}  // namespace

// --- action rights -----------------------------------------------------------------------------------

TfmActions::TfmActions(TdmActions& actions, bool forUser, int id, const QString& name)
    : actions_(actions), forUser_(forUser), id_(id) {
  setObjectName(QStringLiteral("fmActions"));
  setWindowTitle(Translate(QStringLiteral("Actions")));
  auto* layout = new QVBoxLayout(this);
  lbHeader =
      new QLabel((forUser ? Translate(QStringLiteral("User Actions")) : Translate(QStringLiteral("Group Actions"))) +
                     QStringLiteral(": ") + name,
                 this);
  layout->addWidget(lbHeader);
  auto* lists = new QHBoxLayout();
  // Builds a captioned list and adds it to the row at once, so the order of calls is the order on
  // screen: available actions, the move buttons, then granted actions. Both lists get stretch 1
  // and share the width equally.
  auto list = [&](const char* caption) {
    auto* box = new QVBoxLayout();
    box->addWidget(new QLabel(Translate(QString::fromUtf8(caption)), this));
    auto* l = new QListWidget(this);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, an added item goes to its alphabetical place and not to the end, so a row
    // number is no lasting handle for an item.
    l->setSortingEnabled(true);
    box->addWidget(l);
    lists->addLayout(box, 1);
    return l;
  };
  lbAvailable = list("Avaliable Actions");
  auto* moves = new QVBoxLayout();
  auto move = [&](const char* text) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(text));
    moves->addWidget(b);
    return b;
  };
  moves->addStretch(1);
  sbAdd = move(">");
  sbAddAll = move(">>");
  sbRemove = move("<");
  sbRemoveAll = move("<<");
  moves->addStretch(1);
  lists->addLayout(moves);
  lbOperate = list("Operate Actions");
  layout->addLayout(lists, 1);
  auto* buttons = new QHBoxLayout();
  bbOk = new QPushButton(Translate(QStringLiteral("OK")), this);
  bbCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addStretch(1);
  buttons->addWidget(bbOk);
  buttons->addWidget(bbCancel);
  layout->addLayout(buttons);
  connect(sbAdd, &QToolButton::clicked, this, [this] { Move(*lbAvailable, *lbOperate, false); });
  connect(sbAddAll, &QToolButton::clicked, this, [this] { Move(*lbAvailable, *lbOperate, true); });
  connect(sbRemove, &QToolButton::clicked, this, [this] { Move(*lbOperate, *lbAvailable, false); });
  connect(sbRemoveAll, &QToolButton::clicked, this, [this] { Move(*lbOperate, *lbAvailable, true); });
  // A double click passes false for "all": its first press has already selected the item, so Move
  // finds it among the selected ones.
  connect(lbAvailable, &QListWidget::itemDoubleClicked, this, [this] { Move(*lbAvailable, *lbOperate, false); });
  connect(lbOperate, &QListWidget::itemDoubleClicked, this, [this] { Move(*lbOperate, *lbAvailable, false); });
  connect(bbOk, &QPushButton::clicked, this, &TfmActions::bbOkClick);
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
  FillLists();
  ApplyRights();
}

// The dialog is created without a parent, so the caller owns it and must delete it; UserActions
// holds it in a unique_ptr.
TfmActions* TfmActions::CreateForUser(TdmActions& actions, int idUser, const QString& userName) {
  return new TfmActions(actions, true, idUser, userName);
}

TfmActions* TfmActions::CreateForGroup(TdmActions& actions, int idGroup, const QString& groupName) {
  return new TfmActions(actions, false, idGroup, groupName);
}

// Reads the rights of the user or the group, as forUser_ decides, and copies names and ids into
// the lists. The rights object is dropped at the end, so from here until OK the two lists are the
// only record of what the user has chosen.
void TfmActions::FillLists() {
  const std::unique_ptr<TUserAction> rights = forUser_ ? actions_.GetUserActions(id_) : actions_.GetGroupActions(id_);
  auto fill = [](QListWidget& list, const TMaskActionList& actions) {
    for (int i = 0; i < actions.Count(); ++i) {
      auto* item = new QListWidgetItem(Translate(actions.GetAction(i).Name));
      item->setData(IdRole, actions.GetAction(i).Id);
      list.addItem(item);
    }
  };
  fill(*lbOperate, rights->Granted);
  fill(*lbAvailable, rights->Available);
}

// Without the right the dialog still opens and shows both lists, but nothing can be moved. Move
// tests sbAdd, so disabling that button also stops the double clicks.
void TfmActions::ApplyRights() {
  const bool allowed = actions_.IsActionAllowed(kRightSecurity);
  for (QToolButton* b : {sbAdd, sbAddAll, sbRemove, sbRemoveAll}) b->setEnabled(allowed);
}

void TfmActions::Move(QListWidget& from, QListWidget& to, bool all) {
  // Every move acts only while ">" is enabled.
  if (!sbAdd->isEnabled()) return;
  // The items are collected before any is taken, because takeItem shifts the rows behind it and
  // would make a loop over row numbers skip items.
  QList<QListWidgetItem*> items;
  for (int i = 0; i < from.count(); ++i)
    if (all || from.item(i)->isSelected()) items << from.item(i);
  // The row is looked up afresh for each item: with rows 0 and 1 selected, taking the first leaves
  // the second at row 0. takeItem gives up ownership and addItem hands it to the other list, so no
  // item is copied or leaked.
  for (QListWidgetItem* item : items) to.addItem(from.takeItem(from.row(item)));
}

// Reflects the lists as they stand, including moves not yet saved. The ids come in the order of
// the translated captions, not in numeric order.
QList<int> TfmActions::GrantedIds() const {
  QList<int> ids;
  for (int i = 0; i < lbOperate->count(); ++i) ids << lbOperate->item(i)->data(IdRole).toInt();
  return ids;
}

// Rebuilds both sets from the list items and saves them together through the call that matches
// forUser_. The names passed on are the translated texts that FillLists displayed; the ids come
// from IdRole.
void TfmActions::bbOkClick() {
  TUserAction actions;
  auto take = [](const QListWidget& list, TMaskActionList& into) {
    for (int i = 0; i < list.count(); ++i) {
      const int id = list.item(i)->data(IdRole).toInt();
      into.AddSorted(TMaskAction(id, list.item(i)->text(), id));
    }
  };
  take(*lbOperate, actions.Granted);
  take(*lbAvailable, actions.Available);
  try {
    if (forUser_)
      actions_.SaveUserActions(actions, id_);
    else
      actions_.SaveGroupActions(actions, id_);
  } catch (const std::exception& e) {
    ShowError(e);
    // Returning without accept() keeps the dialog open with the lists as arranged, so the user can
    // try again or cancel.
    return;
  }
  accept();
}

// --- adding users to a group ---------------------------------------------------------------------------

TfmAddUserToGroup::TfmAddUserToGroup(TSetupSession& session, int idGroup, QWidget* parent)
    : QDialog(parent), session_(session), idGroup_(idGroup) {
  setObjectName(QStringLiteral("fmAddUserToGroup"));
  const QSqlDatabase db = session_.Engine->ConnKernel();
  const QString group = SqlValue(db, QStringLiteral("SELECT Name FROM Groups WHERE IdGroup = ?"), {idGroup}).toString();
  setWindowTitle(QStringLiteral("Add Users to.. ") + QStringLiteral(" ") + group);
  users_ = new QSqlQueryModel(this);
  QSqlQuery q(db);
  // Users already in the group are left out by the subquery, so the grid offers only users who can
  // still be added. u.* brings IdUser along for btnOKClick although only UserName is shown.
  q.prepare(
      QStringLiteral("SELECT u.* FROM Users u WHERE u.IdUser NOT IN "
                     "(SELECT ug.IdUser FROM UsersGroup ug WHERE ug.IdGroup = ?) ORDER BY u.IdUser"));
  q.addBindValue(idGroup);
  // Throwing here leaves the constructor, so the dialog never appears. When it was opened from the
  // toolbar, the exception passes through ToolButton25Click to Run, which shows it.
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  // The query is executed before it is handed over because the model takes an active query and
  // doesn't run it. The loop below then reads all rows, so AvailableCount and SelectUser see every
  // user and not just a first batch.
  users_->setQuery(std::move(q));
  while (users_->canFetchMore()) users_->fetchMore();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Available Users")), this));
  Grid = MakeGrid(this, users_, "cxGrid1");
  ShowColumns(Grid, {{QStringLiteral("UserName"), Translate(QStringLiteral("User Name"))}});
  layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout();
  btnOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btnCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &TfmAddUserToGroup::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The title names the group: the dialog opens wide enough to show it.
  resize(SizeForTitle(*this));
}

TfmAddUserToGroup::~TfmAddUserToGroup() = default;

int TfmAddUserToGroup::AvailableCount() const { return users_->rowCount(); }

// The comparison is exact and case-sensitive, and the first match wins. When no name matches, the
// current row stays as it was.
bool TfmAddUserToGroup::SelectUser(const QString& userName) {
  for (int row = 0; row < users_->rowCount(); ++row) {
    if (users_->record(row).value(QStringLiteral("UserName")).toString() == userName) {
      Grid->setCurrentIndex(users_->index(row, 0));
      return true;
    }
  }
  return false;
}

void TfmAddUserToGroup::btnOKClick() {
  if (users_->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("User list is empty! All available users are on this group!")),
               MsgDlgType::Warning, mbOK);
    return;
  }
  // With no current cell the first row is taken; the empty case has already returned above, so row
  // 0 exists.
  const int row = Grid->currentIndex().isValid() ? Grid->currentIndex().row() : 0;
  const int user = users_->record(row).value(QStringLiteral("IdUser")).toInt();
  try {
    session_.Engine->ExecSQL(QStringLiteral("INSERT INTO UsersGroup (IdGroup, IdUser) VALUES (?, ?)"), false,
                             {idGroup_, user});
  } catch (const std::exception& e) {
    ShowError(e);
    // The dialog stays open after a failed insert, so another user can be chosen.
    return;
  }
  accept();
}

// Runs modally and reports no result, so a caller has to read the members again whether or not one
// was added.
void ShowAddUsersToGroup(TSetupSession& session, int idGroup) {
  TfmAddUserToGroup dialog(session, idGroup);
  dialog.exec();
}

// --- the editor ----------------------------------------------------------------------------------------

TfmSecurity::TfmSecurity(TSetupSession& session, QWidget* parent)
    : TSetupModule(QStringLiteral("fmSecurity"), QStringLiteral("Talmaro Security Module"), parent), session_(session) {
  TdmSecurity& sec = *session_.Security;
  // The tables must be open before the grids are built: MakeGrid looks for a first row, and
  // ShowColumns finds its columns in the table's record.
  sec.OpenTables();
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  pgSec = new QTabWidget(Body());
  pgSec->setObjectName(QStringLiteral("pgSec"));
  layout->addWidget(pgSec, 1);

  // Adds a tab and points bar at its new toolbar. The same bar variable is reused for each page,
  // so a page's buttons must be added before the next call. The order of calls fixes the tab
  // indexes with which page_, pgMasks and pgMembers are compared.
  auto page = [&](const char* caption, QToolBar*& bar) {
    auto* w = new QWidget(pgSec);
    auto* l = new QVBoxLayout(w);
    bar = new QToolBar(w);
    l->addWidget(bar);
    pgSec->addTab(w, Translate(QString::fromUtf8(caption)));
    return l;
  };
  QToolBar* bar = nullptr;
  QVBoxLayout* l = page("Access Names (Masks)", bar);
  btAddMask = AddButton(bar, "btAddMask", Translate(QStringLiteral("Add")));
  btEditMask = AddButton(bar, "btEditMask", Translate(QStringLiteral("Edit")));
  btDelMask = AddButton(bar, "btDelMask", Translate(QStringLiteral("Delete")));
  grMasks = MakeGrid(pgSec, sec.tblMasks(), "grMasks");
  ShowColumns(grMasks, {{QStringLiteral("IdAccessProfile"), Translate(QStringLiteral("Access Profile"))}});
  l->addWidget(grMasks, 1);

  l = page("Users", bar);
  btAddUser = AddButton(bar, "btAddUser", Translate(QStringLiteral("Add")));
  btEdUser = AddButton(bar, "btEdUser", Translate(QStringLiteral("Edit")));
  btDelUser = AddButton(bar, "btDelUser", Translate(QStringLiteral("Delete")));
  btAPUser = AddButton(bar, "btAPUser", Translate(QStringLiteral("Access Profile")));
  tbUserActions = AddButton(bar, "tbUserActions", Translate(QStringLiteral("Actions")));
  grUsers = MakeGrid(pgSec, sec.tblUsers(), "grUsers");
  ShowColumns(grUsers, {{QStringLiteral("UserName"), Translate(QStringLiteral("User Name"))},
                        {QStringLiteral("Description"), Translate(QStringLiteral("Description"))},
                        {QStringLiteral("IdLanguage"), Translate(QStringLiteral("Language"))},
                        {QStringLiteral("DESTEMAIL"), Translate(QStringLiteral("Email"))}});
  // The index is -1 when the table lacks the field, and then no delegate is set. A view does not
  // own its delegates, so the grid is passed as parent to have it deleted with the grid.
  if (const int language = sec.tblUsers()->record().indexOf(QStringLiteral("IdLanguage")); language >= 0)
    grUsers->setItemDelegateForColumn(language, new TLanguageNameDelegate(UserLanguageNames(), grUsers));
  // Names, languages and addresses show whole, refitted whenever the users
  // are read again; the description takes the room left.
  const auto fitUsers = [this] {
    FitColumns(grUsers, session_.Security->tblUsers()->record().indexOf(QStringLiteral("Description")));
  };
  // Queued, so the fitting runs once the views have finished handling the reset. The grid as
  // context ends the connection when the grid goes, which matters because the shared table can
  // outlive this editor.
  connect(sec.tblUsers(), &QAbstractItemModel::modelReset, grUsers, fitUsers, Qt::QueuedConnection);
  // The table was read before the connection existed, so the first fitting is called directly.
  fitUsers();
  l->addWidget(grUsers, 1);

  l = page("Groups", bar);
  btAddGroup = AddButton(bar, "btAddGroup", Translate(QStringLiteral("Add")));
  btEdGroup = AddButton(bar, "btEdGroup", Translate(QStringLiteral("Edit")));
  btDelGroup = AddButton(bar, "btDelGroup", Translate(QStringLiteral("Delete")));
  btAPGroup = AddButton(bar, "btAPGroup", Translate(QStringLiteral("Access Profile")));
  tbGroupActions = AddButton(bar, "tbGroupActions", Translate(QStringLiteral("Actions")));
  grGroups = MakeGrid(pgSec, sec.tblGroups(), "grGroups");
  ShowColumns(grGroups, {{QStringLiteral("Name"), Translate(QStringLiteral("Name"))}});
  l->addWidget(grGroups, 1);

  // Qt reads a single ampersand in a tab caption as a shortcut mark; doubled, it shows as one "&".
  l = page("Users && Groups", bar);
  bar->hide();
  l->addWidget(new QLabel(Translate(QStringLiteral("Avaliable Groups")), pgSec));
  // A second view of the same table as grGroups. Each grid has its own current row, but data and
  // captions are shared, so a group renamed on one page reads the same on the other.
  grMemberGroups = MakeGrid(pgSec, sec.tblGroups(), "grMemberGroups");
  ShowColumns(grMemberGroups, {{QStringLiteral("Name"), Translate(QStringLiteral("Name"))}});
  l->addWidget(grMemberGroups, 1);
  l->addWidget(new QLabel(Translate(QStringLiteral("Selected Group Users")), pgSec));
  auto* memberBar = new QToolBar(pgSec);
  ToolButton25 = AddButton(memberBar, "ToolButton25", Translate(QStringLiteral("Add")));
  ToolButton27 = AddButton(memberBar, "ToolButton27", Translate(QStringLiteral("Remove")));
  l->addWidget(memberBar);
  // Has no model until RefreshMembers gives it the members query.
  grMembers = MakeGrid(pgSec, nullptr, "grMembers");
  l->addWidget(grMembers, 1);

  // Each toolbar handler is called inside Run, so an exception thrown by one becomes a message and
  // doesn't escape into Qt's event loop.
  auto wire = [this](QToolButton* b, void (TfmSecurity::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
  };
  wire(btAddMask, &TfmSecurity::btAddMaskClick);
  wire(btEditMask, &TfmSecurity::btEditMaskClick);
  wire(btDelMask, &TfmSecurity::btDelMaskClick);
  wire(btAddUser, &TfmSecurity::btAddUserClick);
  wire(btEdUser, &TfmSecurity::btEdUserClick);
  wire(btDelUser, &TfmSecurity::btDelUserClick);
  wire(btAPUser, &TfmSecurity::btAPUserClick);
  wire(tbUserActions, &TfmSecurity::UserActions);
  wire(btAddGroup, &TfmSecurity::btAddGroupClick);
  wire(btEdGroup, &TfmSecurity::btEdGroupClick);
  wire(btDelGroup, &TfmSecurity::btDelGroupClick);
  wire(btAPGroup, &TfmSecurity::btAPGroupClick);
  wire(tbGroupActions, &TfmSecurity::tbGroupActionsClick);
  wire(ToolButton25, &TfmSecurity::ToolButton25Click);
  wire(ToolButton27, &TfmSecurity::ToolButton27Click);
  // A view gets a new selection model whenever its model is set, so this connection must follow
  // MakeGrid and would be lost if grMemberGroups were later given another model.
  connect(grMemberGroups->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            session_.Security->SetCurrentGroupRow(current.row());
            RefreshMembers();
          });
  // The signal arrives after the tab has already changed, so the change is undone, asked about and
  // then redone. Going from tab 0 to 2, page_ is still 0: tab 0 is put back while the questions
  // are asked, and only consent brings tab 2 and sets page_ to 2. The blockers keep these two
  // steps from calling the handler again.
  connect(pgSec, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == page_) return;
    const int wanted = index;
    {
      const QSignalBlocker block(pgSec);
      pgSec->setCurrentIndex(page_);
    }
    if (!pgSecChanging()) return;
    {
      const QSignalBlocker block(pgSec);
      pgSec->setCurrentIndex(wanted);
    }
    page_ = wanted;
    pgSecChange();
  });

  pgSec->setCurrentIndex(pgMasks);
  ApplyRights();
}

TfmSecurity::~TfmSecurity() = default;

// EAbort ends the job silently, for a handler that wants to stop without a message. Other standard
// exceptions are logged and shown, and the editor goes on.
void TfmSecurity::Run(const std::function<void()>& job) {
  try {
    job();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "security editor:" << e.what();
    ShowError(e);
  }
}

// The access profile and action buttons are not in this list and stay enabled; TfmActions tests
// the same right itself. The masks grid is disabled as a whole, so it can't be edited from the
// keyboard either.
void TfmSecurity::ApplyRights() {
  const bool allowed = session_.Actions->IsActionAllowed(kRightSecurity);
  for (QToolButton* b : {btAddMask, btEditMask, btDelMask, btAddUser, btEdUser, btDelUser, btAddGroup, btEdGroup,
                         btDelGroup, ToolButton25, ToolButton27})
    b->setEnabled(allowed);
  grMasks->setEnabled(allowed);
}

// While editable, single cells are selected so that typing goes to one cell; otherwise whole rows
// are selected again. The grid stays editable until pgSecChanging next allows a change.
void TfmSecurity::SetGridEditable(QTableView* grid, bool editable) {
  grid->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

// Returns false and changes nothing for a missing model or a row out of range, so callers may pass
// row 0 of an empty table. The first visible column is chosen because a hidden cell can't be
// edited.
bool TfmSecurity::SelectRow(QTableView* grid, int row) {
  if (!grid->model() || row < 0 || row >= grid->model()->rowCount()) return false;
  int column = 0;
  while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) ++column;
  grid->setCurrentIndex(grid->model()->index(row, column));
  return true;
}

// Falls back to row 0 when nothing is current but rows exist. The result is -1 only with no
// current row and an empty or missing model, which is why most handlers test rowCount() first.
int TfmSecurity::CurrentRow(QTableView* grid) const {
  const QModelIndex current = grid->currentIndex();
  return current.isValid() ? current.row() : (grid->model() && grid->model()->rowCount() > 0 ? 0 : -1);
}

// Returns whether the page may be left. Yes saves, and refuses if saving fails; No drops the
// pending changes; Cancel refuses. Both tables are asked about even if the first one refused:
// Cancel for masks and Yes for groups saves the groups and still returns false.
bool TfmSecurity::pgSecChanging() {
  CommitTypedCells();
  TdmSecurity& sec = *session_.Security;
  bool allow = true;
  if (sec.tblMasks()->isDirty()) {
    const int answer = MessageDlg(Translate(QStringLiteral("Masks changed. Save changes?")), MsgDlgType::Warning,
                                  mbYesNoCancel, mbYes);
    if (answer == mrYes) {
      if (!sec.PostMasks()) allow = false;
    } else if (answer == mrNo) {
      sec.tblMasks()->revertAll();
    } else {
      allow = false;
    }
  }
  if (sec.tblGroups()->isDirty()) {
    const int answer = MessageDlg(Translate(QStringLiteral("Groups changed. Save changes?")), MsgDlgType::Warning,
                                  mbYesNoCancel, mbYes);
    if (answer == mrYes) {
      if (!sec.PostGroups()) allow = false;
    } else if (answer == mrNo) {
      sec.tblGroups()->revertAll();
    } else {
      allow = false;
    }
  }
  // Both grids are locked again only on consent. After a refusal they stay editable, so the user
  // can go on with the pending rows.
  if (allow) {
    SetGridEditable(grMasks, false);
    SetGridEditable(grGroups, false);
  }
  return allow;
}

// Relies on page_ already holding the new page, so the tab handler sets it first.
void TfmSecurity::pgSecChange() {
  session_.Security->SetMembersView(page_ == pgMembers);
  if (page_ == pgMembers) {
    // A negative group row becomes 0, the first group. If that row is already current, the grid
    // emits no change signal, so RefreshMembers is also called directly below.
    SelectRow(grMemberGroups, std::max(0, session_.Security->CurrentGroupRow()));
    RefreshMembers();
  }
}

void TfmSecurity::RefreshMembers() {
  TdmSecurity& sec = *session_.Security;
  // The group grid's signal can arrive while another page is shown, and then there are no members
  // to display.
  if (!sec.MembersView()) return;
  // The view is closed and opened again so that qryUsers() is taken for the group now current and
  // with its present members. The columns are set up after setModel, because ShowColumns works on
  // the model the grid holds.
  sec.SetMembersView(false);
  sec.SetMembersView(true);
  grMembers->setModel(sec.qryUsers());
  ShowColumns(grMembers, {{QStringLiteral("UserName"), Translate(QStringLiteral("User Name"))},
                          {QStringLiteral("Description"), Translate(QStringLiteral("Description"))}});
  FitColumns(grMembers, sec.qryUsers()->record().indexOf(QStringLiteral("Description")));
  if (sec.qryUsers()->rowCount() > 0) SelectRow(grMembers, 0);
}

// --- masks ---------------------------------------------------------------------------------------------

void TfmSecurity::btAddMaskClick() {
  QSqlTableModel* masks = session_.Security->tblMasks();
  // The count before the insert is the index of the appended row: with three rows, 0 to 2, the new
  // one is row 3. Nothing is written here; pgSecChanging asks about saving it later.
  const int row = masks->rowCount();
  masks->insertRow(row);
  SetGridEditable(grMasks, true);
  SelectRow(grMasks, row);
  // The toolbar's button takes no focus: the new row's cell takes it, so
  // that what the user types next names the mask.
  grMasks->setFocus(Qt::OtherFocusReason);
}

void TfmSecurity::btEditMaskClick() {
  if (session_.Security->tblMasks()->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Masks not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  // Only unlocks the grid. What is typed is saved or dropped when the page is changed or the
  // module closed.
  SetGridEditable(grMasks, true);
}

void TfmSecurity::btDelMaskClick() {
  QSqlTableModel* masks = session_.Security->tblMasks();
  if (masks->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Masks not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Delete AccessProfile?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  // Taken before the removal, because reading the table again loses the current row.
  const int row = CurrentRow(grMasks);
  masks->removeRow(row);
  // submitAll writes the table's pending changes, the removal among them. A failure is thrown and
  // shown by Run, and the steps below are skipped.
  if (!masks->submitAll()) throw EDatabaseError(masks->lastError().text());
  masks->select();
  // The null key tells Reselect to go by position: after row 2 of five is deleted, row 2 is
  // current again and holds what was row 3.
  Reselect(grMasks, *masks, "IdMask", {}, row);
}

// --- users -----------------------------------------------------------------------------------------------

void TfmSecurity::EditUserRow(int row, bool isNew) {
  QSqlTableModel* users = session_.Security->tblUsers();
  // A new row has no stored id to search for yet, so its key stays null and Reselect goes by the
  // row passed to it.
  const QVariant key = isNew ? QVariant() : users->record(row).value(QStringLiteral("IdUser"));
  const int before = CurrentRow(grUsers);
  TfmUserSetup dialog(*users, row, isNew, this);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Drops the edits, or the row that btAddUserClick inserted, so a cancelled dialog leaves nothing
  // pending in the table.
  if (!ok) users->revertAll();
  // The rows are all fetched after reading again; otherwise rowCount() - 1 might be the end of a
  // first batch and not the last user.
  users->select();
  while (users->canFetchMore()) users->fetchMore();
  // A new user is the last row; an edited one keeps its place.
  Reselect(grUsers, *users, "IdUser", key, isNew && ok ? users->rowCount() - 1 : before);
}

void TfmSecurity::btAddUserClick() {
  QSqlTableModel* users = session_.Security->tblUsers();
  // Appended as for masks, but the row never stays pending: EditUserRow settles it through its
  // dialog before returning.
  const int row = users->rowCount();
  users->insertRow(row);
  EditUserRow(row, true);
}

void TfmSecurity::btEdUserClick() {
  if (session_.Security->tblUsers()->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Users not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  EditUserRow(CurrentRow(grUsers), false);
}

void TfmSecurity::btDelUserClick() {
  QSqlTableModel* users = session_.Security->tblUsers();
  if (users->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Users not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Delete selected user?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  const int row = CurrentRow(grUsers);
  // A copy of the row, taken while it still exists; its ids are needed for the deletes and for
  // finding the place afterwards.
  const QSqlRecord r = users->record(row);
  const int idUser = r.value(QStringLiteral("IdUser")).toInt();
  // User 1 is the default user and is kept, so the check comes before the first delete.
  if (idUser == 1) {
    MessageDlg(Translate(QStringLiteral("Cannot delete default user!")), MsgDlgType::Information, mbOK);
    return;
  }
  try {
    const int profile = r.value(QStringLiteral("IdAccessProfile")).toInt();
    // The user, its memberships and its rights go together, then its profile.
    TdmSQLEngine& engine = *session_.Engine;
    engine.ExecSQL(QStringLiteral("DELETE FROM Users WHERE IdUser = ?"), false, {idUser});
    engine.ExecSQL(QStringLiteral("DELETE FROM UsersGroup WHERE IdUser = ?"), false, {idUser});
    engine.ExecSQL(QStringLiteral("DELETE FROM UserActions WHERE IdUser = ?"), false, {idUser});
    session_.Security->AccessProfiles().DeleteAccessProfile(profile);
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "user" << idUser << "not deleted:" << e.what();
    MessageDlg(Translate(QStringLiteral("Cannot perform user delete!")), MsgDlgType::Information, mbOK);
  }
  // Reached after success and failure alike, so the grid shows what the database holds. If the
  // user is still there, its key is found again; if not, the row that took its place becomes
  // current.
  users->select();
  Reselect(grUsers, *users, "IdUser", idUser, row);
}

void TfmSecurity::btAPUserClick() {
  QSqlTableModel* users = session_.Security->tblUsers();
  if (users->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Users not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int row = CurrentRow(grUsers);
  const QSqlRecord r = users->record(row);
  // The target names the user by its row number, so the table must not be read again until
  // ApplyAccessProfile has returned.
  TTableRowTarget target(*users, row);
  ApplyAccessProfile(
      {&session_.Security->AccessProfiles(), session_.Actions.get()}, target,
      r.value(QStringLiteral("IdAccessProfile")).toInt(),
      Translate(QStringLiteral("User")) + QStringLiteral(" :") + r.value(QStringLiteral("UserName")).toString(), false,
      false);
  users->select();
  Reselect(grUsers, *users, "IdUser", r.value(QStringLiteral("IdUser")), row);
}

void TfmSecurity::UserActions() {
  QSqlTableModel* users = session_.Security->tblUsers();
  if (users->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Users not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  const QSqlRecord r = users->record(CurrentRow(grUsers));
  // CreateForUser returns a dialog without a parent, so it is owned here. The users table isn't
  // read again afterwards, since the rights are kept in a table of their own.
  std::unique_ptr<TfmActions> dialog(TfmActions::CreateForUser(
      *session_.Actions, r.value(QStringLiteral("IdUser")).toInt(), r.value(QStringLiteral("UserName")).toString()));
  dialog->exec();
}

// --- groups ---------------------------------------------------------------------------------------------

void TfmSecurity::btAddGroupClick() {
  QSqlTableModel* groups = session_.Security->tblGroups();
  const int row = groups->rowCount();
  groups->insertRow(row);
  // The right is tested here as well as in ApplyRights, so the handler doesn't depend on the
  // button being disabled.
  if (session_.Actions->IsActionAllowed(kRightSecurity)) SetGridEditable(grGroups, true);
  SelectRow(grGroups, row);
  grGroups->setFocus(Qt::OtherFocusReason);
}

void TfmSecurity::btEdGroupClick() {
  if (session_.Security->tblGroups()->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Groups not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (session_.Actions->IsActionAllowed(kRightSecurity)) SetGridEditable(grGroups, true);
}

void TfmSecurity::btDelGroupClick() {
  if (MessageDlg(Translate(QStringLiteral("Delete selected group?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  QSqlTableModel* groups = session_.Security->tblGroups();
  if (groups->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Groups not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int row = CurrentRow(grGroups);
  const QSqlRecord r = groups->record(row);
  const int idGroup = r.value(QStringLiteral("IdGroup")).toInt();
  try {
    // A group that still has members is refused. Nothing has changed at this point, so the return
    // skips reading the table again.
    if (!session_.Security->CanDeleteGroup(idGroup)) {
      MessageDlg(Translate(QStringLiteral("Cannot delete group! There exist users who belong to this group!")),
                 MsgDlgType::Information, mbOK);
      return;
    }
    TdmSQLEngine& engine = *session_.Engine;
    // No memberships are deleted here, unlike for a user, because the check above lets only a
    // group without members through. The profile goes last, after the group row that refers to it.
    engine.ExecSQL(QStringLiteral("DELETE FROM Groups WHERE IdGroup = ?"), false, {idGroup});
    engine.ExecSQL(QStringLiteral("DELETE FROM GroupActions WHERE IdGroup = ?"), false, {idGroup});
    session_.Security->AccessProfiles().DeleteAccessProfile(r.value(QStringLiteral("IdAccessProfile")).toInt());
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "group" << idGroup << "not deleted:" << e.what();
    MessageDlg(Translate(QStringLiteral("Cannot perform group delete!")), MsgDlgType::Information, mbOK);
  }
  groups->select();
  Reselect(grGroups, *groups, "IdGroup", idGroup, row);
}

void TfmSecurity::btAPGroupClick() {
  QSqlTableModel* groups = session_.Security->tblGroups();
  if (groups->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Groups not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int row = CurrentRow(grGroups);
  // The record is copied because the table is read again below, and its IdGroup is then used to
  // find the same group.
  const QSqlRecord r = groups->record(row);
  TTableRowTarget target(*groups, row);
  ApplyAccessProfile(
      {&session_.Security->AccessProfiles(), session_.Actions.get()}, target,
      r.value(QStringLiteral("IdAccessProfile")).toInt(),
      Translate(QStringLiteral("Group")) + QStringLiteral(" :") + r.value(QStringLiteral("Name")).toString(), false,
      false);
  groups->select();
  Reselect(grGroups, *groups, "IdGroup", r.value(QStringLiteral("IdGroup")), row);
}

void TfmSecurity::tbGroupActionsClick() {
  QSqlTableModel* groups = session_.Security->tblGroups();
  if (groups->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Groups not available!")), MsgDlgType::Information, mbOK);
    return;
  }
  const QSqlRecord r = groups->record(CurrentRow(grGroups));
  std::unique_ptr<TfmActions> dialog(TfmActions::CreateForGroup(
      *session_.Actions, r.value(QStringLiteral("IdGroup")).toInt(), r.value(QStringLiteral("Name")).toString()));
  dialog->exec();
}

// --- members ---------------------------------------------------------------------------------------------

void TfmSecurity::ToolButton25Click() {
  // The group is the one the upper grid last reported through SetCurrentGroupRow. The members are
  // read again even after Cancel, because the dialog returns no result.
  ShowAddUsersToGroup(session_, session_.Security->CurrentGroupId());
  RefreshMembers();
}

void TfmSecurity::ToolButton27Click() {
  if (MessageDlg(Translate(QStringLiteral("Delete selected user?")), MsgDlgType::Warning, mbYesNo, mbNo) != mrYes)
    return;
  // The member is identified by its row in the grid, so the list must not be refreshed between the
  // question and this call.
  session_.Security->RemoveUserFromGroup(CurrentRow(grMembers));
  RefreshMembers();
}

void TfmSecurity::CommitTypedCells() {
  // The toolbar's buttons and the page tabs take no focus, so a cell still
  // being typed in keeps its text in its editor; it reaches the table
  // before the table is asked whether it changed.
  for (QTableView* grid : {grMasks, grGroups}) {
    const QModelIndex current = grid->currentIndex();
    // For a cell being edited, indexWidget returns its open editor. No editor means nothing is
    // half typed, and the grid is skipped.
    QWidget* editor = current.isValid() ? grid->indexWidget(current) : nullptr;
    if (!editor) continue;
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(current);
    // These are the signals a delegate sends when the user finishes a cell: the view writes the
    // editor's text into the model, then closes the editor. Closing first would lose the text.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

bool TfmSecurity::ModuleCanClose() {
  // Closing asks about typed masks and groups as changing the page does.
  return pgSecChanging();
}

void TfmSecurity::ModuleClose() {
  // The session may no longer hold its security module when the editor closes, and then there is
  // no view to switch off.
  if (session_.Security) {
    session_.Security->SetMembersView(false);
    // Detaches the grid from the members query, which belongs to the security module and not to
    // this editor.
    grMembers->setModel(nullptr);
  }
}

}  // namespace talmaro
