// The book window's page tools: schedules, purges, the System Log page, the
// Book Data page, the touch panels' users and the local panel.

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmTouchPanel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uTalmaroBook.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Builds several pages of the book window and answers their buttons, passing the actual changes to
// logic_ and then bringing the grids up to date. The grid pages refresh along one path: open the
// data set, reload its model, fit the columns and put a current row back. On the touch panel page
// the current row of the panel list drives a second query for the users beside it. The system log
// page works on systemLog_ instead, redraws its two lists from it and writes to the book when Save
// is pressed. The Make methods create the widgets and models that the handlers use, so a page has
// to be built before its handlers run.
QToolButton* PageButton(QWidget* parent, const char* name, const char* text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(Translate(QString::fromUtf8(text)));
  b->setToolTip(b->text());
  return b;
}

// Gives a read-only, single-row list in the common look of these pages. The view does not take
// ownership of the model, so the callers parent the model to the page widget, while the delegate
// belongs to the grid itself.
QTableView* ListGrid(QWidget* parent, TBookGridModel* model, const char* name) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  // Setting a model gives the view a new selection model. Callers connect to selectionModel()
  // after this function returns, and setting another model later would leave those connections on
  // the old one.
  grid->setModel(model);
  grid->setItemDelegate(new TBookGridDelegate(grid));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont bold = grid->font();
  bold.setBold(true);
  grid->horizontalHeader()->setFont(bold);
  grid->verticalHeader()->hide();
  return grid;
}

// Leaves an existing current row alone, so a refresh does not throw the person back to the top. An
// empty list stays without a current row.
void SelectFirst(QTableView* grid) {
  if (grid->model()->rowCount() > 0 && !grid->currentIndex().isValid())
    grid->setCurrentIndex(grid->model()->index(0, 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

QWidget* TfmTalmaroBook::MakeBookDataPage() {
  auto* widget = new QWidget(pgBook);
  auto* layout = new QVBoxLayout(widget);
  auto* bar = new QHBoxLayout;
  tbAddBookData = PageButton(widget, "tbAddBookData", "New");
  tbEdBookData = PageButton(widget, "tbEdBookData", "Edit");
  tbDelBookData = PageButton(widget, "tbDelBookData", "Delete");
  tbProfileBookData = PageButton(widget, "tbProfileBookData", "Access Profile");
  for (QToolButton* b : {tbAddBookData, tbEdBookData, tbDelBookData, tbProfileBookData}) bar->addWidget(b);
  bar->addStretch(1);
  layout->addLayout(bar);
  pgBookData = new QTabWidget(widget);
  // The book and both of its data sets are dereferenced here, so they must exist when the page is
  // built.
  TdmBook& book = *options_.Book;
  // Each column pairs a heading with a field name, and the two may differ: the Description column
  // shows the field Alias.
  workingGroupsModel_ = new TBookGridModel(
      *book.DataSet(QStringLiteral("tbWorkingGroups")),
      {{QStringLiteral("Name"), QStringLiteral("Name")}, {QStringLiteral("Description"), QStringLiteral("Alias")}},
      widget);
  signalTypesModel_ = new TBookGridModel(*book.DataSet(QStringLiteral("tbSignalTypes")),
                                         {{QStringLiteral("Name"), QStringLiteral("Name")},
                                          {QStringLiteral("Audio Process"), QStringLiteral("DoAudioProcess"), true}},
                                         widget);
  grWorkingGroups = ListGrid(widget, workingGroupsModel_, "grWorkingGroups");
  grSignalTypes = ListGrid(widget, signalTypesModel_, "grSignalTypes");
  // The order of the tabs is part of the logic. The handlers take tab 0 as working groups and the
  // other as signal types, and pass that index on to logic_, so a new tab must not be put in front
  // of these.
  pgBookData->addTab(grWorkingGroups, Translate(QStringLiteral("Working Groups")));
  pgBookData->addTab(grSignalTypes, Translate(QStringLiteral("Signal Types")));
  layout->addWidget(pgBookData, 1);
  connect(tbAddBookData, &QToolButton::clicked, this, [this] { tbAddBookDataClick(); });
  connect(tbEdBookData, &QToolButton::clicked, this, [this] { tbEdBookDataClick(); });
  connect(tbDelBookData, &QToolButton::clicked, this, [this] { tbDelBookDataClick(); });
  connect(tbProfileBookData, &QToolButton::clicked, this, [this] { logic_->AccessProfile(bptBookData); });
  return widget;
}

QWidget* TfmTalmaroBook::MakeSystemLogPage() {
  paSystemLog = new QWidget(pgBook);
  auto* layout = new QVBoxLayout(paSystemLog);
  // The connection below uses clicked, which setChecked does not emit. Loading the page can
  // therefore set the box without running the click handler, and ShowSystemLogLists sets the
  // enabled state of the group itself.
  ckSystemLog = new QCheckBox(Translate(QStringLiteral("System Log &Active")), paSystemLog);
  layout->addWidget(ckSystemLog);
  auto* group = new QGroupBox(paSystemLog);
  gbLogOptions = group;
  auto* lists = new QHBoxLayout(group);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Translate(QStringLiteral("Avaliable Log Options")), group));
  lbAvailableLog = new QListWidget(group);
  left->addWidget(lbAvailableLog);
  lists->addLayout(left);
  auto* moves = new QVBoxLayout;
  btAddLog = PageButton(group, "btAddLog", ">");
  btAddAllLog = PageButton(group, "btAddAllLog", ">>");
  btRemoveLog = PageButton(group, "btRemoveLog", "<");
  btRemoveAllLog = PageButton(group, "btRemoveAllLog", "<<");
  moves->addStretch(1);
  for (QToolButton* b : {btAddLog, btAddAllLog, btRemoveLog, btRemoveAllLog}) moves->addWidget(b);
  moves->addStretch(1);
  lists->addLayout(moves);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(Translate(QStringLiteral("Current Log Options")), group));
  lbCurrentLog = new QListWidget(group);
  right->addWidget(lbCurrentLog);
  lists->addLayout(right);
  auto* device = new QGroupBox(Translate(QStringLiteral("Log Device")), group);
  auto* deviceLayout = new QVBoxLayout(device);
  // The two radio buttons exclude each other because they share the parent device. Moving one to
  // another parent would let both be checked at once.
  rbRAM = new QRadioButton(Translate(QStringLiteral("RAM")), device);
  rbUSB = new QRadioButton(Translate(QStringLiteral("USB")), device);
  deviceLayout->addWidget(rbRAM);
  deviceLayout->addWidget(rbUSB);
  deviceLayout->addStretch(1);
  lists->addWidget(device);
  layout->addWidget(group, 1);
  btSaveLog = new QPushButton(Translate(QStringLiteral("&Save")), paSystemLog);
  btSaveLog->setObjectName(QStringLiteral("btSaveLog"));
  layout->addWidget(btSaveLog, 0, Qt::AlignRight);
  connect(ckSystemLog, &QCheckBox::clicked, this, [this] { ckSystemLogClick(); });
  connect(btSaveLog, &QPushButton::clicked, this, [this] { btSaveLogClick(); });
  connect(btAddLog, &QToolButton::clicked, this, [this] { MoveLog(true, false); });
  connect(btAddAllLog, &QToolButton::clicked, this, [this] { MoveLog(true, true); });
  connect(btRemoveLog, &QToolButton::clicked, this, [this] { MoveLog(false, false); });
  connect(btRemoveAllLog, &QToolButton::clicked, this, [this] { MoveLog(false, true); });
  return paSystemLog;
}

QWidget* TfmTalmaroBook::MakeTouchPanelPage() {
  auto* widget = new QWidget(pgBook);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(2, 2, 2, 2);
  // The layout and the grid are registered under the page's tag, since this page is put together
  // by hand and does not go through MakeGridPage.
  pageLayouts_[bptTouchPanel] = layout;
  // The grid models below are built on these data set objects, so both must be created first. They
  // are still closed here; ReopenTouchPanels and dsTouchPanelDataChange open them.
  touchPanels_ = std::make_unique<TBookDataSet>(
      QStringLiteral("qryTouchPanels"),
      QStringLiteral("SELECT IDTouchPanel, PanelName FROM TouchPanel ORDER BY PanelName"));
  // The left join keeps a user entry of the panel even when its id has no row in Users; such an
  // entry is listed with an empty name. The parameter pID is set in dsTouchPanelDataChange before
  // each open.
  touchUsers_ = std::make_unique<TBookDataSet>(
      QStringLiteral("qryTouchPanelUsers"),
      QStringLiteral("SELECT T.IDUser, U.UserName FROM TouchPanelUsers T LEFT JOIN Users U ON U.IdUser = T.IDUser "
                     "WHERE T.IDTouchPanel = :pID ORDER BY U.UserName"));
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Translate(QStringLiteral("Touch Panel List:")), widget));
  auto* panels = new TBookGridModel(*touchPanels_, {{QStringLiteral("Name"), QStringLiteral("PanelName")}}, widget);
  QTableView* grid = ListGrid(widget, panels, "grid15");
  grids_[bptTouchPanel] = grid;
  left->addWidget(grid, 1);
  lists->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  auto* bar = new QHBoxLayout;
  btAddUser = PageButton(widget, "btAddUser", "Add User");
  btDelUser = PageButton(widget, "btDelUser", "Remove User");
  bar->addWidget(btAddUser);
  bar->addWidget(btDelUser);
  bar->addStretch(1);
  right->addLayout(bar);
  touchUsersModel_ = new TBookGridModel(*touchUsers_, {{QStringLiteral("User"), QStringLiteral("UserName")}}, widget);
  grTouchUsers = ListGrid(widget, touchUsersModel_, "grTouchUsers");
  right->addWidget(grTouchUsers, 1);
  lists->addLayout(right, 1);
  layout->addLayout(lists, 1);
  connect(grid, &QTableView::doubleClicked, this, [this] { GridDblClick(bptTouchPanel); });
  // This makes the user list follow the panel list, for the mouse, the keyboard and
  // setCurrentIndex alike. It must come after ListGrid has set the model, as the selection model
  // comes with it.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { dsTouchPanelDataChange(); });
  connect(btAddUser, &QToolButton::clicked, this, [this] { btAddUserClick(); });
  connect(btDelUser, &QToolButton::clicked, this, [this] { btDelUserClick(); });
  return widget;
}

QWidget* TfmTalmaroBook::MakeLocalPanelPage() {
  // MakeGridPage builds the upper part and has to leave its layout in pageLayouts_ under this tag.
  // The macro buttons and the macro grid are then added below it in that same layout.
  QWidget* widget = MakeGridPage(*BookPage(bptLocalPanel));
  auto* layout = pageLayouts_[bptLocalPanel];
  auto* bar = new QHBoxLayout;
  btAddLMacro = PageButton(widget, "btAddLMacro", "New Macro");
  btEdtLMacro = PageButton(widget, "btEdtLMacro", "Edit Macro");
  btDelLMacro = PageButton(widget, "btDelLMacro", "Delete Macro");
  for (QToolButton* b : {btAddLMacro, btEdtLMacro, btDelLMacro}) bar->addWidget(b);
  bar->addStretch(1);
  layout->addLayout(bar);
  lpMacrosModel_ = new TBookGridModel(*options_.Book->DataSet(QStringLiteral("qryLPanelMacros")),
                                      {{QStringLiteral("Name"), QStringLiteral("Name")},
                                       {QStringLiteral("MacroToFire"), QStringLiteral("MacroName")},
                                       {QStringLiteral("OnConflictAction"), QStringLiteral("OnConflictAction")}},
                                      widget);
  grLPanelMacros = ListGrid(widget, lpMacrosModel_, "grLPanelMacros");
  layout->addWidget(grLPanelMacros, 1);
  // Keeps logic_ informed of the current macro. When no row is current the index is invalid and
  // its row is -1, so that case is reported too.
  connect(grLPanelMacros->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { logic_->SetCurrentMacroRow(current.row()); });
  connect(btAddLMacro, &QToolButton::clicked, this, [this] { btAddLMacroClick(); });
  connect(btEdtLMacro, &QToolButton::clicked, this, [this] { btEdtLMacroClick(); });
  connect(btDelLMacro, &QToolButton::clicked, this, [this] { btDelLMacroClick(); });
  return widget;
}

// ---------------------------------------------------------------------------
// Schedules and purges
// ---------------------------------------------------------------------------

void TfmTalmaroBook::btSchAlarmClick() { logic_->NewAlarmSchedule(); }

void TfmTalmaroBook::btnCloneScheduleClick() { logic_->CloneSchedule(); }

// Runs either purge with one progress callback. The callback captures locals of this method by
// reference, so logic_ must call it during the purge call and not keep it for later. If it is not
// called at all, no dialog appears and the grid is not disabled.
void TfmTalmaroBook::Purge(bool physic) {
  const int tag = physic ? bptPhysicLines : bptLogicLines;
  QTableView* grid = Grid(tag);
  std::unique_ptr<QProgressDialog> dialog;
  auto progress = [&](int percent) {
    if (!dialog) {
      // Made once the question was answered with Yes.
      dialog = std::make_unique<QProgressDialog>(Translate(QStringLiteral("Operation in progress...")), QString(), 0,
                                                 100, this);
      dialog->setWindowTitle(Translate(QStringLiteral("Progress")));
      // The callback returns nothing to the purge, so a cancel button would have no way to stop
      // the work.
      dialog->setCancelButton(nullptr);
      // Without this the dialog would wait for Qt's default delay of four seconds, and a shorter
      // purge would show no progress.
      dialog->setMinimumDuration(0);
      // For a modal progress dialog setValue also processes pending events. That keeps the window
      // painted while the purge runs in this thread, and it means that other event handlers can
      // run in the middle of a purge.
      dialog->setWindowModality(Qt::WindowModal);
      // Disabled on the first progress report and not before, so the grid still looks normal while
      // the question is open. Grid may return null for a page, hence the test here and at the end.
      if (grid) grid->setEnabled(false);
    }
    lastProgress_ = percent;
    dialog->setValue(percent);
  };
  if (physic)
    logic_->PurgePhysicLines(progress);
  else
    logic_->PurgeLogicLines(progress);
  if (grid) grid->setEnabled(true);
  // At 100 the dialog has already reset and hidden itself, so this close matters for a purge that
  // ends at a lower value.
  if (dialog) dialog->close();
}

void TfmTalmaroBook::btDelPhysicClick() { Purge(true); }
void TfmTalmaroBook::btDelLogicClick() { Purge(false); }

// ---------------------------------------------------------------------------
// System Log page
// ---------------------------------------------------------------------------

void TfmTalmaroBook::LoadSystemLogPage() {
  // A failed read is logged and shown, but the page is still filled from what systemLog_ holds, so
  // the widgets and the object agree in either case.
  try {
    systemLog_.Load(*options_.Book);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the system log options were not read:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  ckSystemLog->setChecked(systemLog_.Active);
  (systemLog_.Device == 1 ? rbUSB : rbRAM)->setChecked(true);
  ShowSystemLogLists();
}

// Redraws both lists from systemLog_, which holds the real state. The row number in a list widget
// is used as the position in the matching string list, so the widgets must keep that order and
// must not be sorted.
void TfmTalmaroBook::ShowSystemLogLists() {
  gbLogOptions->setEnabled(ckSystemLog->isChecked());
  // Clearing also drops the current row. Whoever needs that row has to read it before this call,
  // as MoveLog does.
  lbAvailableLog->clear();
  lbAvailableLog->addItems(systemLog_.Available);
  lbCurrentLog->clear();
  lbCurrentLog->addItems(systemLog_.Current);
}

// Changes the look of the page alone. systemLog_.Active keeps its old value until btSaveLogClick
// copies the box into it.
void TfmTalmaroBook::ckSystemLogClick() { gbLogOptions->setEnabled(ckSystemLog->isChecked()); }

// Moves one option or all of them between the lists inside systemLog_ and then redraws both.
// Nothing is stored in the book until Save.
void TfmTalmaroBook::MoveLog(bool toCurrent, bool all) {
  if (toCurrent) {
    // Add gets the selected row and returns the row to select next, or a negative number for none.
    // It has to run before the redraw, which loses the selection. With the next row selected,
    // repeated clicks on the button can move one option after another.
    const int next = all ? -1 : systemLog_.Add(lbAvailableLog->currentRow());
    if (all) systemLog_.AddAll();
    ShowSystemLogLists();
    if (next >= 0) lbAvailableLog->setCurrentRow(next);
  } else {
    if (all)
      systemLog_.RemoveAll();
    else
      systemLog_.Remove(lbCurrentLog->currentRow());
    // No row is put back after a removal, unlike after an addition.
    ShowSystemLogLists();
  }
}

void TfmTalmaroBook::btSaveLogClick() {
  systemLog_.Active = ckSystemLog->isChecked();
  // Matches the loading side, where 1 selects USB and any other value selects RAM. A stored 2, for
  // example, is shown as RAM and becomes 0 with the next save.
  systemLog_.Device = rbRAM->isChecked() ? 0 : 1;
  // The moved options are already in systemLog_, so the whole state is stored at once. After a
  // failure the object and the page keep their values and Save can be pressed again.
  try {
    systemLog_.Save(*options_.Book);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the system log options were not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

// ---------------------------------------------------------------------------
// Book Data page
// ---------------------------------------------------------------------------

void TfmTalmaroBook::ReopenBookData() {
  // One try covers both opens, so a failure of the first skips the second. The models are reloaded
  // in any case.
  try {
    options_.Book->Open(QStringLiteral("tbSignalTypes"));
    options_.Book->Open(QStringLiteral("tbWorkingGroups"));
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // The reload must come before the column fit and the selection, which both look at the rows the
  // model now has.
  workingGroupsModel_->Reload();
  signalTypesModel_->Reload();
  FitColumns(grWorkingGroups, 1);
  FitColumns(grSignalTypes, 0);
  SelectFirst(grWorkingGroups);
  SelectFirst(grSignalTypes);
}

namespace {

// Reads the key of the current row from the data set, because the key is not among the grid's
// columns. SourceRow turns the grid row into a data set row first. An invalid value gives -1, the
// same number that tbAddBookDataClick passes for no record.
int CurrentKey(QTableView* grid, TBookGridModel* model, const char* key) {
  const int row = model->SourceRow(grid->currentIndex().row());
  const QVariant id = model->DataSet().Value(row, QString::fromLatin1(key));
  return id.isValid() ? id.toInt() : -1;
}

}  // namespace

void TfmTalmaroBook::tbAddBookDataClick() {
  // The index of the tab tells logic_ which kind of record to create. No result is looked at, so
  // the lists are read again even if the person gave up.
  logic_->EditBookData(pgBookData->currentIndex(), true, -1);
  ReopenBookData();
}

void TfmTalmaroBook::tbEdBookDataClick() {
  const bool groups = pgBookData->currentIndex() == 0;
  // The key is read before the editor opens, from the grid of the visible tab. Each table has its
  // own key field, so grid, model and field name must be switched together.
  const int id = groups ? CurrentKey(grWorkingGroups, workingGroupsModel_, "IdWorkingGroup")
                        : CurrentKey(grSignalTypes, signalTypesModel_, "IdSignalType");
  logic_->EditBookData(pgBookData->currentIndex(), false, id);
  ReopenBookData();
}

void TfmTalmaroBook::tbDelBookDataClick() {
  const bool groups = pgBookData->currentIndex() == 0;
  QTableView* grid = groups ? grWorkingGroups : grSignalTypes;
  TBookGridModel* model = groups ? workingGroupsModel_ : signalTypesModel_;
  const int id = CurrentKey(grid, model, groups ? "IdWorkingGroup" : "IdSignalType");
  // The grid is disabled for the whole call, so its current row cannot be changed by the person
  // while the record of id is being deleted.
  grid->setEnabled(false);
  // The row count is taken before the deletion and so still includes the record in question. The
  // first argument uses the same numbers as the tabs, 0 for groups and 1 for signal types.
  const bool deleted = logic_->DeleteBookData(groups ? 0 : 1, id, model->rowCount());
  grid->setEnabled(true);
  if (deleted) ReopenBookData();
}

// ---------------------------------------------------------------------------
// Touch Panel page
// ---------------------------------------------------------------------------

void TfmTalmaroBook::ReopenTouchPanels() {
  // Back on the panel that was current, by its id: a renamed or a new panel
  // moves the rows of the list. A deleted panel leaves its place to the
  // next one.
  QTableView* grid = Grid(bptTouchPanel);
  // Both the row and the id are taken before the list is closed and reloaded, as the reload can
  // lose the current index. The id is for finding the same panel again, the row is the fallback.
  const int row = grid->currentIndex().row();
  const int panel = logic_->CurrentTouchPanel();
  // A failure here is logged without a message box. The rest still runs, so the grid shows what
  // the data set then holds.
  try {
    touchPanels_->Close();
    touchPanels_->Open(options_.Book->Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the touch panels were not listed:" << e.Message();
  }
  GridModel(bptTouchPanel)->Reload();
  FitColumns(grid, 0);
  const int rows = grid->model()->rowCount();
  int current = -1;
  // A negative id skips the search altogether and leaves the choice to the fallback below.
  for (int r = 0; r < rows && current < 0 && panel >= 0; ++r)
    if (touchPanels_->Value(r, QStringLiteral("IDTouchPanel")).toInt() == panel) current = r;
  // With three panels and the middle one deleted, row 1 is clamped to the range 0 to 1 and lands
  // on the former third panel. If the last one was deleted, row 2 becomes 1, the new last row. A
  // row of -1, when nothing was current, becomes 0.
  if (current < 0 && rows > 0) current = std::clamp(row, 0, rows - 1);
  if (current >= 0) grid->setCurrentIndex(grid->model()->index(current, 0));
  // Called directly because the signal cannot be relied on: currentRowChanged is not emitted when
  // the row number stays the same, and an empty list sets no index at all. The users may be read
  // twice when the signal does come.
  dsTouchPanelDataChange();
}

// Passes the current panel to touchPanel_ and reads that panel's users. It runs on each change of
// the panel row and at the end of ReopenTouchPanels.
void TfmTalmaroBook::dsTouchPanelDataChange() {
  const int panel = logic_->CurrentTouchPanel();
  touchPanel_->SetPanelId(panel);
  try {
    touchUsers_->Close();
    // The parameter belongs between Close and Open: the query is run by Open and must see the id
    // of the new panel.
    touchUsers_->SetParam(QStringLiteral("pID"), panel);
    touchUsers_->Open(options_.Book->Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the users of a touch panel were not listed:" << e.Message();
  }
  // Reloaded after a failed open as well, so that the grid follows the data set instead of keeping
  // the users of the previous panel.
  touchUsersModel_->Reload();
  FitColumns(grTouchUsers, 0);
  SelectFirst(grTouchUsers);
}

void TfmTalmaroBook::btAddUserClick() { logic_->AddTouchPanelUserClick(); }
void TfmTalmaroBook::btDelUserClick() { logic_->RemoveTouchPanelUserClick(); }

// ---------------------------------------------------------------------------
// Local Panel page
// ---------------------------------------------------------------------------

void TfmTalmaroBook::btAddLMacroClick() { logic_->NewLocalPanelMacro(); }
void TfmTalmaroBook::btEdtLMacroClick() {
  // The grid does not repaint while the macro is edited. Updates must be switched on again
  // afterwards, or the grid would stay frozen; doing so also schedules a repaint with the new
  // contents.
  grLPanelMacros->setUpdatesEnabled(false);
  logic_->EditLocalPanelMacro();
  grLPanelMacros->setUpdatesEnabled(true);
}
void TfmTalmaroBook::btDelLMacroClick() { logic_->DeleteLocalPanelMacro(); }

}  // namespace talmaro
