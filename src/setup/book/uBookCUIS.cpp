// The international-sound identifier sets of the book.

#include "setup/book/uBookCUIS.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro {

// The one list of types the picker offers for all four lines of a set. It is built on the first
// call and then shared by reference.
const std::vector<int>& ISLineTypes() {
  static const std::vector<int> types{1, 2, 3, 8, 9};
  return types;
}

// Supplies the slot list of the data page in ascending order.
std::vector<int> QX417Slots(const QSqlDatabase& book) {
  QSqlQuery q = OpenSql(book, QStringLiteral("Select RackSlot From Board Where BoardModel = 17 Order By RackSlot"));
  std::vector<int> slots;
  while (q.next()) slots.push_back(q.value(0).toInt());
  return slots;
}

// Reads all sets in the order of their ids. The list page shows them in this same order, so a row
// number is also an index into the result.
std::vector<TISSet> LoadISSets(const QSqlDatabase& book) {
  // A line id that names no logic line reads as none: it shows empty and an
  // IS-mode set must be given a line again.
  const QString line =
      QStringLiteral("(Case When Exists (Select 1 From LogicLines L Where L.IdLogicLine = I.%1) Then I.%1 Else 0 End)");
  // arg() replaces every %1, so line.arg("LeftLine") puts the column name into both the Exists
  // test and the Then branch. Columns 5 to 8 are therefore the left, right, left IO and right IO
  // line, each 0 when its logic line is gone.
  QSqlQuery q = OpenSql(book, QStringLiteral("Select I.IdISIDs, I.ModeIS, I.Slot, I.IDL, I.IDR, ") +
                                  line.arg("LeftLine") + QStringLiteral(", ") + line.arg("RightLine") +
                                  QStringLiteral(", ") + line.arg("LeftIOLine") + QStringLiteral(", ") +
                                  line.arg("RightIOLine") + QStringLiteral(" From ISIDs I Order By I.IdISIDs"));
  std::vector<TISSet> sets;
  while (q.next()) {
    TISSet s;
    s.Id = q.value(0).toInt();
    s.ModeIS = q.value(1).toInt() != 0;
    s.Slot = q.value(2).toInt();
    s.IDL = q.value(3).toInt();
    s.IDR = q.value(4).toInt();
    for (int i = 0; i < 4; ++i) s.Lines[static_cast<size_t>(i)] = q.value(5 + i).toInt();
    sets.push_back(s);
  }
  return sets;
}

// A set outside IS mode is accepted even when it is incomplete. In IS mode it needs a slot and all
// four lines, and the slot is checked first. The texts are untranslated because OkClick compares
// them.
QString ISSetRefusal(const TISSet& set) {
  if (!set.ModeIS) return {};
  if (set.Slot <= 0) return QStringLiteral("Empty Slot!");
  for (int line : set.Lines)
    if (line <= 0) return QStringLiteral("Empty Lines!");
  return {};
}

// Inserts a set with a negative id and updates any other. After an insert the new id is written
// into the caller's set, which is how OkClick can find or append it in the list.
void SaveISSet(const QSqlDatabase& book, TISSet& set) {
  // Shared by both statements, so the order must match the column list of the Insert and the
  // assignments of the Update.
  const QVariantList values{SqlBool(set.ModeIS), set.Slot,     set.IDL,      set.IDR,
                            set.Lines[0],        set.Lines[1], set.Lines[2], set.Lines[3]};
  if (set.Id < 0) {
    QSqlQuery q = OpenSql(book,
                          QStringLiteral("Insert Into ISIDs (ModeIS, Slot, IDL, IDR, LeftLine, RightLine, LeftIOLine, "
                                         "RightIOLine) Values (?, ?, ?, ?, ?, ?, ?, ?)"),
                          values);
    set.Id = q.lastInsertId().toInt();
    return;
  }
  QVariantList update = values;
  // The id is bound last, for the placeholder in the Where clause.
  update << set.Id;
  ExecSql(book,
          QStringLiteral("Update ISIDs Set ModeIS = ?, Slot = ?, IDL = ?, IDR = ?, LeftLine = ?, RightLine = ?, "
                         "LeftIOLine = ?, RightIOLine = ? Where IdISIDs = ?"),
          update);
}

void DeleteISSet(const QSqlDatabase& book, int id) {
  ExecSql(book, QStringLiteral("Delete From ISIDs Where IdISIDs = ?"), {id});
}

// Both texts are cleared first, so they are empty whenever the result is false. Ids of 0 or less
// mean "no line" and are answered without a query.
bool LogicLineTexts(const QSqlDatabase& book, int idLogicLine, QString& displayText, QString& name) {
  displayText.clear();
  name.clear();
  if (idLogicLine <= 0) return false;
  QSqlQuery q =
      OpenSql(book, QStringLiteral("Select DisplayText, Name From LogicLines Where IdLogicLine = ?"), {idLogicLine});
  if (!q.next()) return false;
  displayText = q.value(0).toString();
  name = q.value(1).toString();
  return true;
}

void TLogicLineRow::Show(const QSqlDatabase& book, int idLogicLine) const {
  QString display, name;
  // A failed read is logged and leaves both labels empty, so one unreadable line does not keep the
  // page from being shown.
  try {
    LogicLineTexts(book, idLogicLine, display, name);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "logic line" << idLogicLine << "not read:" << e.Message();
  }
  Display->setText(display);
  Name->setText(name);
}

// Creates one row with its caption, two text labels and two buttons in grid columns 0 to 4. The
// parent widget owns everything, the result only holds the pointers, and the caller connects the
// buttons.
TLogicLineRow AddLogicLineRow(QGridLayout* grid, int row, const QString& caption, QWidget* parent) {
  TLogicLineRow r;
  grid->addWidget(new QLabel(Translate(caption), parent), row, 0);
  r.Display = new QLabel(parent);
  r.Name = new QLabel(parent);
  r.Display->setToolTip(Translate(QStringLiteral("Display Text")));
  r.Name->setToolTip(Translate(QStringLiteral(" Name")));
  // The labels start empty, and the minimum widths keep the columns from collapsing while no line
  // is assigned.
  r.Display->setMinimumWidth(70);
  r.Name->setMinimumWidth(160);
  r.Pick = new QPushButton(QStringLiteral("..."), parent);
  r.Clear = new QPushButton(QStringLiteral("X"), parent);
  r.Pick->setToolTip(Translate(QStringLiteral("Select Line")));
  r.Clear->setToolTip(Translate(QStringLiteral("Clear")));
  // Keeps Enter from opening the picker or clearing a line.
  for (QPushButton* b : {r.Pick, r.Clear}) b->setAutoDefault(false);
  grid->addWidget(r.Display, row, 1);
  grid->addWidget(r.Name, row, 2);
  grid->addWidget(r.Pick, row, 3);
  grid->addWidget(r.Clear, row, 4);
  return r;
}

// Builds the list page and hands its widgets back without connecting them. The page is appended to
// the stack, so the order of the calls decides its index.
TISListPage AddISListPage(QStackedWidget* pages, QAbstractItemModel* model) {
  TISListPage p;
  auto* table = new QWidget(pages);
  auto* layout = new QVBoxLayout(table);
  p.Grid = new QTableView(table);
  // The view does not take ownership of the model, so the caller must keep it alive. Here the
  // dialog is the model's parent.
  p.Grid->setModel(model);
  // Cells cannot be edited in place, which leaves the double click free to open the data page.
  p.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  p.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Edit and Remove act on one row, the current one.
  p.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  p.Grid->horizontalHeader()->setStretchLastSection(true);
  p.Grid->verticalHeader()->hide();
  layout->addWidget(p.Grid, 1);
  auto* buttons = new QHBoxLayout;
  p.Add = new QPushButton(Translate(QStringLiteral("&Add")), table);
  p.Edit = new QPushButton(Translate(QStringLiteral("&Edit")), table);
  p.Remove = new QPushButton(Translate(QStringLiteral("&Remove")), table);
  p.Close = new QPushButton(Translate(QStringLiteral("Close")), table);
  for (QPushButton* b : {p.Add, p.Edit, p.Remove}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(p.Close);
  layout->addLayout(buttons);
  pages->addWidget(table);
  return p;
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

TfmBookCUIS::TfmBookCUIS(TdmBook& book, bool readOnly, QWidget* parent)
    : QDialog(parent), book_(book), readOnly_(readOnly) {
  setObjectName(QStringLiteral("fmBookCUIS"));
  setWindowTitle(Translate(QStringLiteral("International Sound IDs ")));
  // The Pick buttons call the line picker through this member at the time of the click.
  PickLine = [this](const std::vector<int>& types) { return SelectLogicLineOfTypes(book_, types, true, this); };
  auto* layout = new QVBoxLayout(this);
  pages = new QStackedWidget(this);
  layout->addWidget(pages);

  // The four columns match the four values that FillList puts into each row.
  model_ = new QStandardItemModel(0, 4, this);
  model_->setHorizontalHeaderLabels({Translate(QStringLiteral("IS Number")), Translate(QStringLiteral("Board Slot")),
                                     Translate(QStringLiteral("ID Left")), Translate(QStringLiteral("ID Right"))});
  // Must be added before the data page: the rest of the dialog takes index 0 for the list and
  // index 1 for the data.
  const TISListPage list = AddISListPage(pages, model_);
  grid = list.Grid;
  btAdd = list.Add;
  btEdit = list.Edit;
  btRemove = list.Remove;
  btClose = list.Close;

  // "Data"
  auto* data = new QWidget(pages);
  auto* dataGrid = new QGridLayout(data);
  cbModeIS = new QCheckBox(Translate(QStringLiteral("Mode IS")), data);
  dataGrid->addWidget(cbModeIS, 0, 0, 1, 2);
  dataGrid->addWidget(new QLabel(Translate(QStringLiteral("QX417 Slot:")), data), 1, 0);
  cbSlot = new QComboBox(data);
  dataGrid->addWidget(cbSlot, 1, 1, 1, 2);
  dataGrid->addWidget(new QLabel(Translate(QStringLiteral("ID1:")), data), 2, 0);
  edIDL = new QSpinBox(data);
  dataGrid->addWidget(edIDL, 2, 1);
  dataGrid->addWidget(new QLabel(Translate(QStringLiteral("ID2:")), data), 3, 0);
  edIDR = new QSpinBox(data);
  dataGrid->addWidget(edIDR, 3, 1);
  // A spin box pulls a value outside its range to the nearest limit, so a stored id of 0 would
  // show as 1 and be saved as 1 on OK.
  for (QSpinBox* id : {edIDL, edIDR}) id->setRange(1, 8);
  const char* const captions[] = {"LEFT IS", "RIGHT IS", "LEFT IO IS", "RIGHT IO IS"};
  // The index i links caption, row and entry of current_.Lines: i = 2 is "LEFT IO IS" in grid row
  // 6.
  for (int i = 0; i < 4; ++i) {
    lines[static_cast<size_t>(i)] = AddLogicLineRow(dataGrid, 4 + i, QString::fromLatin1(captions[i]), data);
    connect(lines[static_cast<size_t>(i)].Pick, &QPushButton::clicked, this, [this, i] {
      const int id = PickLine(ISLineTypes());
      // A negative answer from the picker keeps the line that was there.
      if (id < 0) return;
      // Changes the working copy only. The set in the list stays as it is until OK has saved, so
      // Cancel has nothing to undo.
      current_.Lines[static_cast<size_t>(i)] = id;
      ShowLine(i);
    });
    connect(lines[static_cast<size_t>(i)].Clear, &QPushButton::clicked, this, [this, i] {
      current_.Lines[static_cast<size_t>(i)] = 0;
      ShowLine(i);
    });
  }
  QHBoxLayout* okRow = OkCancelRow(data, btOK, btCancel);
  // Row 8 follows the four line rows, which take rows 4 to 7.
  dataGrid->addLayout(okRow, 8, 0, 1, 5);
  pages->addWidget(data);

  cbSlot->addItem(Translate(QStringLiteral("None")), 0);
  // The slots are read before the sets, so a failure in either query leaves the list without sets.
  // The error is shown and the dialog still opens.
  try {
    for (int slot : QX417Slots(book.Book())) cbSlot->addItem(Translate(QStringLiteral("Slot %1")).arg(slot), slot);
    sets_ = LoadISSets(book.Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "IS sets not read:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  FillList(0);

  connect(btAdd, &QPushButton::clicked, this, [this] { ShowData(TISSet{}); });
  connect(btEdit, &QPushButton::clicked, this, &TfmBookCUIS::EditClick);
  connect(grid, &QTableView::doubleClicked, this, &TfmBookCUIS::EditClick);
  connect(btRemove, &QPushButton::clicked, this, &TfmBookCUIS::RemoveClick);
  connect(btClose, &QPushButton::clicked, this, &TfmBookCUIS::reject);
  connect(btOK, &QPushButton::clicked, this, &TfmBookCUIS::OkClick);
  // Going back to the list is enough, since ShowData overwrites current_ the next time the data
  // page is opened.
  connect(btCancel, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
  // Without the right to edit the book the sets are only shown.
  for (QPushButton* b : {btAdd, btEdit, btRemove}) b->setEnabled(!readOnly_);
  pages->setCurrentIndex(0);
}

// Rebuilds the list from sets_, row by row, and selects the given row or the last one if that is
// past the end. After the removal of row 2 of three sets, FillList(2) selects min(2, 1) = 1.
void TfmBookCUIS::FillList(int current) {
  // Removing the rows keeps the column headings, which clear() on the model would drop too.
  model_->removeRows(0, model_->rowCount());
  for (const TISSet& s : sets_) {
    QList<QStandardItem*> row;
    for (int value : {s.Id, s.Slot, s.IDL, s.IDR}) row << new QStandardItem(QString::number(value));
    model_->appendRow(row);
  }
  if (!sets_.empty()) grid->selectRow(std::min(current, static_cast<int>(sets_.size()) - 1));
}

// Makes a copy of the set the one being edited and turns to the data page. current_ has to be
// assigned first, because ShowLine reads the lines from it.
void TfmBookCUIS::ShowData(const TISSet& set) {
  current_ = set;
  cbModeIS->setChecked(set.ModeIS);
  edIDL->setValue(set.IDL);
  edIDR->setValue(set.IDR);
  const int slot = cbSlot->findData(set.Slot);
  // A slot that is not in the list shows as "None", and in IS mode OK is refused until another one
  // is chosen.
  cbSlot->setCurrentIndex(slot >= 0 ? slot : 0);
  for (int i = 0; i < 4; ++i) ShowLine(i);
  pages->setCurrentIndex(1);
  cbModeIS->setFocus();
}

void TfmBookCUIS::ShowLine(int index) {
  lines[static_cast<size_t>(index)].Show(book_.Book(), current_.Lines[static_cast<size_t>(index)]);
}

void TfmBookCUIS::EditClick() {
  // The double click on the table is connected even when the dialog is read-only, so disabling the
  // buttons alone would not keep the data page closed.
  if (readOnly_ || sets_.empty()) return;
  // Rows and sets_ have the same order, so the row serves as the index. Without a current row the
  // first set is taken, which exists because the empty list was ruled out above.
  const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
  ShowData(sets_[static_cast<size_t>(row)]);
}

void TfmBookCUIS::RemoveClick() {
  if (readOnly_ || sets_.empty()) return;
  const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
  if (MessageDlg(Translate(QStringLiteral("Really delete it?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  QString error;
  const int id = sets_[static_cast<size_t>(row)].Id;
  // The book is changed before the list. When the deletion fails, sets_ and the display still
  // agree with what is stored.
  if (!InBookTransaction(
          book_.Book(), [&] { DeleteISSet(book_.Book(), id); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  changed_ = true;
  sets_.erase(sets_.begin() + row);
  // The same row number now names the set that followed the deleted one, so the selection moves on
  // to it.
  FillList(row);
}

// Collects the controls into current_, whose lines are already up to date, then checks, saves and
// returns to the list. A refusal or a failed save leaves the data page open with its entries.
void TfmBookCUIS::OkClick() {
  current_.ModeIS = cbModeIS->isChecked();
  current_.Slot = cbSlot->currentData().toInt();
  current_.IDL = edIDL->value();
  current_.IDR = edIDR->value();
  const QString refusal = ISSetRefusal(current_);
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Information, mbOK);
    if (refusal == QStringLiteral("Empty Slot!")) cbSlot->setFocus();
    return;
  }
  // Saves a copy, because SaveISSet writes the new id into its argument. If the transaction then
  // fails, current_ keeps its negative id and the next OK inserts again instead of updating a row
  // that is not there.
  TISSet saved = current_;
  QString error;
  if (!InBookTransaction(
          book_.Book(), [&] { SaveISSet(book_.Book(), saved); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  changed_ = true;
  // Looks for the saved id in the list. A new set is not found, so row ends at the old size, which
  // is the index push_back gives it: with three sets, row is 3 and FillList(3) selects the new
  // one.
  int row = 0;
  for (; row < static_cast<int>(sets_.size()); ++row)
    if (sets_[static_cast<size_t>(row)].Id == saved.Id) break;
  if (row < static_cast<int>(sets_.size()))
    sets_[static_cast<size_t>(row)] = saved;
  else
    sets_.push_back(saved);
  FillList(row);
  pages->setCurrentIndex(0);
}

// Overrides the dialog's own reject, which Qt calls for Escape and for closing the window, and
// which the Close button uses as well. The dialog closes only from the list page.
void TfmBookCUIS::reject() {
  // Escape on the data page cancels the set, not the dialog.
  if (pages->currentIndex() == 1) {
    pages->setCurrentIndex(0);
    return;
  }
  QDialog::reject();
}

// The result of exec() is not needed, since each set is written on its own OK or Remove. The
// answer tells the caller whether at least one such write succeeded.
bool ShowBookCUIS(TdmBook& book, bool readOnly, QWidget* parent) {
  TfmBookCUIS dialog(book, readOnly, parent);
  dialog.exec();
  return dialog.Changed();
}

}  // namespace talmaro
