// The IS talkover pairs of the book.

#include "setup/book/uBookISTalkover.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro {

std::vector<TTalkoverPair> LoadTalkoverPairs(const QSqlDatabase& book) {
  QSqlQuery q = OpenSql(book, QStringLiteral("Select T.Idprg_go, T.Idprog_sgo, L1.Name as NameGo, L2.Name as NameSGo "
                                             "From ISTalkover T, LogicLines L1, LogicLines L2 Where L1.IdLogicLine = "
                                             "T.Idprg_go and L2.IdLogicLine = T.Idprog_sgo Order By T.Idprg_go"));
  std::vector<TTalkoverPair> pairs;
  // The selected columns follow the field order of TTalkoverPair, which the braces fill by
  // position.
  while (q.next())
    pairs.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
  return pairs;
}

// Key is the Idprg_go the row was stored under, not the one in the pair, because editing may
// change that column itself: key 12 with PrgGo 15 turns row 12 into row 15.
void SaveTalkoverPair(const QSqlDatabase& book, int key, const TTalkoverPair& pair) {
  if (key <= 0)
    ExecSql(book, QStringLiteral("Insert Into ISTalkover (Idprg_go, Idprog_sgo) Values (?, ?)"),
            {pair.PrgGo, pair.ProgSGo});
  else
    ExecSql(book, QStringLiteral("Update ISTalkover Set Idprg_go = ?, Idprog_sgo = ? Where Idprg_go = ?"),
            {pair.PrgGo, pair.ProgSGo, key});
}

void DeleteTalkoverPair(const QSqlDatabase& book, int prgGo) {
  ExecSql(book, QStringLiteral("Delete From ISTalkover Where Idprg_go = ?"), {prgGo});
}

TfmBookISTalkover::TfmBookISTalkover(TdmBook& book, bool readOnly, QWidget* parent)
    : QDialog(parent), book_(book), readOnly_(readOnly) {
  setObjectName(QStringLiteral("fmBookISTalkover"));
  setWindowTitle(Translate(QStringLiteral("International Sound Mixer (Talk over)")));
  // Set before any button can call it, and public, so a caller may replace the picker after
  // construction.
  PickLine = [this] { return SelectLogicLineOfType(book_, 8, true, this); };
  auto* layout = new QVBoxLayout(this);
  pages = new QStackedWidget(this);
  layout->addWidget(pages);

  model_ = new QStandardItemModel(0, 2, this);
  model_->setHorizontalHeaderLabels(
      {Translate(QStringLiteral("PRG GO SUM")), Translate(QStringLiteral("IS + GO SUM"))});
  const TISListPage list = AddISListPage(pages, model_);
  grid = list.Grid;
  btAdd = list.Add;
  btEdit = list.Edit;
  btRemove = list.Remove;
  btClose = list.Close;

  // Added after the list page, so it has index 1; ShowData and reject rely on that number.
  auto* data = new QWidget(pages);
  auto* dataGrid = new QGridLayout(data);
  lineGo = AddLogicLineRow(dataGrid, 0, QStringLiteral("PRG GO SUM"), data);
  lineSGo = AddLogicLineRow(dataGrid, 1, QStringLiteral("IS + GO SUM"), data);
  dataGrid->addLayout(OkCancelRow(data, btOK, btCancel), 2, 0, 1, 5);
  dataGrid->setRowStretch(3, 1);
  pages->addWidget(data);

  connect(lineGo.Pick, &QPushButton::clicked, this, [this] { Pick(true); });
  connect(lineSGo.Pick, &QPushButton::clicked, this, [this] { Pick(false); });
  // Clears only the copy being edited. The stored pair stays, and OkClick refuses a line id of 0.
  connect(lineGo.Clear, &QPushButton::clicked, this, [this] {
    current_.PrgGo = 0;
    lineGo.Show(book_.Book(), 0);
  });
  connect(lineSGo.Clear, &QPushButton::clicked, this, [this] {
    current_.ProgSGo = 0;
    lineSGo.Show(book_.Book(), 0);
  });
  connect(btAdd, &QPushButton::clicked, this, [this] { ShowData(TTalkoverPair{}, 0); });
  connect(btEdit, &QPushButton::clicked, this, &TfmBookISTalkover::EditClick);
  // A double click does not depend on the Edit button being enabled, which is why EditClick tests
  // readOnly_ itself.
  connect(grid, &QTableView::doubleClicked, this, &TfmBookISTalkover::EditClick);
  connect(btRemove, &QPushButton::clicked, this, &TfmBookISTalkover::RemoveClick);
  connect(btClose, &QPushButton::clicked, this, &TfmBookISTalkover::reject);
  connect(btOK, &QPushButton::clicked, this, &TfmBookISTalkover::OkClick);
  connect(btCancel, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
  for (QPushButton* b : {btAdd, btEdit, btRemove}) b->setEnabled(!readOnly_);
  Reload(0);
  pages->setCurrentIndex(0);
}

// Rebuilds pairs_ and the model together so that grid row n is pairs_[n]; the other methods index
// pairs_ by grid row. A failed read is logged and shows an empty list.
void TfmBookISTalkover::Reload(int current) {
  try {
    pairs_ = LoadTalkoverPairs(book_.Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "talkover pairs not read:" << e.Message();
    pairs_.clear();
  }
  model_->removeRows(0, model_->rowCount());
  for (const TTalkoverPair& p : pairs_) model_->appendRow({new QStandardItem(p.NameGo), new QStandardItem(p.NameSGo)});
  // Removing the last of three pairs calls this with 2, and the clamp selects row 1. An empty list
  // is skipped, as clamp must not get an upper bound of -1 below its lower bound of 0.
  if (!pairs_.empty()) grid->selectRow(std::clamp(current, 0, static_cast<int>(pairs_.size()) - 1));
}

// Falls back to the first row when the grid has no current index; -1 means there are no pairs.
int TfmBookISTalkover::CurrentRow() const {
  if (pairs_.empty()) return -1;
  return grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
}

// Works on a copy, so Cancel leaves pairs_ alone. The key is kept apart from current_, as Pick can
// change PrgGo before the pair is saved.
void TfmBookISTalkover::ShowData(const TTalkoverPair& pair, int key) {
  current_ = pair;
  key_ = key;
  lineGo.Show(book_.Book(), pair.PrgGo);
  lineSGo.Show(book_.Book(), pair.ProgSGo);
  pages->setCurrentIndex(1);
}

// The names in current_ are not updated here: saving uses only the ids, and Reload reads the names
// again.
void TfmBookISTalkover::Pick(bool go) {
  const int id = PickLine();
  if (id < 0) return;
  (go ? current_.PrgGo : current_.ProgSGo) = id;
  (go ? lineGo : lineSGo).Show(book_.Book(), id);
}

void TfmBookISTalkover::EditClick() {
  const int row = CurrentRow();
  if (readOnly_ || row < 0) return;
  const TTalkoverPair& pair = pairs_[static_cast<size_t>(row)];
  ShowData(pair, pair.PrgGo);
}

void TfmBookISTalkover::RemoveClick() {
  const int row = CurrentRow();
  if (readOnly_ || row < 0) return;
  if (MessageDlg(Translate(QStringLiteral("Really delete it?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  QString error;
  const int key = pairs_[static_cast<size_t>(row)].PrgGo;
  if (!InBookTransaction(
          book_.Book(), [&] { DeleteTalkoverPair(book_.Book(), key); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  changed_ = true;
  Reload(row);
}

void TfmBookISTalkover::OkClick() {
  // Both ids must be set; an untouched new pair has 0 in both and is refused here.
  if (current_.PrgGo <= 0 || current_.ProgSGo <= 0) {
    MessageDlg(Translate(QStringLiteral("Empty Lines!")), MsgDlgType::Information, mbOK);
    return;
  }
  QString error;
  if (!InBookTransaction(
          book_.Book(), [&] { SaveTalkoverPair(book_.Book(), key_, current_); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  changed_ = true;
  pages->setCurrentIndex(0);
  Reload(0);
  // The list is ordered by id, so a new or changed pair may stand in any row; it is looked up by
  // its PrgGo. Without a match the first row stays selected.
  for (int row = 0; row < static_cast<int>(pairs_.size()); ++row)
    if (pairs_[static_cast<size_t>(row)].PrgGo == current_.PrgGo) grid->selectRow(row);
}

// Qt sends Escape and the window's close button here too, so on the data page only OK or Cancel
// lead back to the list.
void TfmBookISTalkover::reject() {
  if (pages->currentIndex() == 1) return;
  QDialog::reject();
}

bool ShowBookISTalkover(TdmBook& book, bool readOnly, QWidget* parent) {
  TfmBookISTalkover dialog(book, readOnly, parent);
  dialog.exec();
  // The result of exec says nothing about changes, because closing the list goes through reject
  // even after pairs were saved.
  return dialog.Changed();
}

}  // namespace talmaro
