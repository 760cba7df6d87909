/*
 * Lets the user pick boards from the racks in the kernel database and hands the choice back as one
 * text. SelectFrameBoards runs the whole path: the dialog parses the model filter once,
 * FilterBoards loads one rack's boards into the grid's model, and after acceptance the selected
 * rows are turned into text. A database error while reading is logged rather than passed on, so
 * the dialog can open with short or empty lists.
 */
#include "setup/book/uSelectFrameBoards.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// Turns a filter text into a list of model numbers and a mode. "3, 5" gives Models {3, 5} to
// include; "N3,5" sets Exclude, drops the leading letter and gives the same list to leave out.
// Blank text returns early with Empty untouched.
TBoardModelFilter TBoardModelFilter::Parse(const QString& text) {
  TBoardModelFilter f;
  QString list = text.trimmed();
  if (list.isEmpty()) return f;
  f.Empty = false;
  if (list.contains(QLatin1Char('N'), Qt::CaseInsensitive)) {
    f.Exclude = true;
    list = list.mid(1);
  }
  // A part that is no number is logged and skipped, and the others still count.
  for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int model = part.trimmed().toInt(&ok);
    if (ok)
      f.Models.push_back(model);
    else
      qCWarning(lcBookEdit) << "board model filter: not a number:" << part;
  }
  return f;
}

bool TBoardModelFilter::Accepts(int boardModel) const {
  // Tested first, because without a filter the empty list would otherwise reject every model.
  if (Empty) return true;
  const bool listed = std::find(Models.begin(), Models.end(), boardModel) != Models.end();
  return Exclude ? !listed : listed;
}

// Model 0 gives no slot text, though the row keeps its RackSlot.
QString TFrameBoardRow::SlotText() const { return BoardModel == 0 ? QString() : TdmKernel::SlotName(RackSlot); }

// An idRack of -1 reads all racks. After a database error the rows gathered so far are returned,
// so an empty result does not prove that the rack has no boards.
std::vector<TFrameBoardRow> FrameBoards(const QSqlDatabase& kernel, int idRack, const TBoardModelFilter& filter) {
  std::vector<TFrameBoardRow> rows;
  try {
    // The texts are bounded before the sort, which then carries no more of
    // them.
    QSqlQuery q = OpenSql(
        kernel,
        QStringLiteral("SELECT b.IdRack, bounded(r.NAME, 'Rack', 'NAME'), ") + FrameAddressSql(QStringLiteral("r")) +
            QStringLiteral(", b.RackSlot, b.BoardModel, bounded(m.Model, 'BoardModel', 'Model'), "
                           "bounded(m.Description, 'BoardModel', 'Description') FROM Board b INNER JOIN Rack r ON "
                           "r.IDRACK = b.IdRack "
                           "LEFT JOIN BoardModel m ON m.IdBoardModel = b.BoardModel "
                           "WHERE (? = -1 OR b.IdRack = ?) ORDER BY b.IdRack, b.RackSlot, b.BoardModel"),
        {idRack, idRack});
    // The left join keeps a board whose model has no BoardModel row; its model name and
    // description then come out empty. The filter tests the number, so it works for such boards
    // too.
    while (q.next()) {
      const int model = q.value(4).toInt();
      if (!filter.Accepts(model)) continue;
      rows.push_back({q.value(0).toInt(),
                      q.value(1).toString() + QStringLiteral(" [") + q.value(2).toString() + QStringLiteral("]"),
                      q.value(3).toInt(), model, q.value(5).toString(), q.value(6).toString()});
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "boards not read:" << e.Message();
  }
  return rows;
}

// Each board adds rack, slot and model in that order, with no separator put between boards here.
// No rows give an empty text.
QString SelectedBoardsText(const std::vector<TFrameBoardRow>& rows) {
  QByteArray text;
  for (const TFrameBoardRow& r : rows)
    text = AppendHexByte(AppendHexByte(AppendHexByte(text, r.IdRack), r.RackSlot), r.BoardModel);
  return QString::fromLatin1(text);
}

void TFrameBoardModel::SetRows(std::vector<TFrameBoardRow> rows) {
  // The reset makes attached views drop their old indexes and selection, which would otherwise
  // point into the replaced rows.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TFrameBoardModel::rowCount(const QModelIndex& parent) const {
  // A valid parent has no children: the table is flat.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TFrameBoardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TFrameBoardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
  const TFrameBoardRow& r = rows_[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case 0:
      return r.Frame;
    case 1:
      return r.SlotText();
    case 2:
      return r.Model;
    default:
      return r.Description;
  }
}

QVariant TFrameBoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const names[] = {"Frame", "Slot", "Model", "Description"};
  return section >= 0 && section < 4 ? Translate(QString::fromUtf8(names[section])) : QVariant();
}

// Fills the frame list but leaves the grid empty; FilterBoards must be called before the dialog is
// shown.
TfmSelelectFrameBoards::TfmSelelectFrameBoards(const QSqlDatabase& kernel, const QString& modelFilter, QWidget* parent)
    : QDialog(parent), kernel_(kernel), filter_(TBoardModelFilter::Parse(modelFilter)) {
  setObjectName(QStringLiteral("fmSelelectFrameBoards"));
  setWindowTitle(Translate(QStringLiteral("Select Frame Board (s)")));
  resize(680, 420);
  cbFrame = new QComboBox(this);
  try {
    QSqlQuery q = OpenSql(kernel_, QStringLiteral("SELECT IDRACK, NAME, ") + FrameAddressSql(QStringLiteral("Rack")) +
                                       QStringLiteral(" FROM Rack ORDER BY IDRACK"));
    // The rack id travels as item data, which FilterBoards later searches to find the entry.
    while (q.next())
      cbFrame->addItem(q.value(1).toString() + QStringLiteral(" [") + q.value(2).toString() + QStringLiteral("]"),
                       q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "frames not read:" << e.Message();
  }
  model_ = new TFrameBoardModel(this);
  grid = new QTableView(this);
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbFrame);
  layout->addWidget(grid, 1);
  layout->addLayout(buttons);
  // The activated signal comes from user choices only, so the setCurrentIndex call in FilterBoards
  // does not trigger a second load.
  connect(cbFrame, &QComboBox::activated, this, [this] { FilterBoards(cbFrame->currentData().toInt()); });
  connect(grid, &QTableView::doubleClicked, this, &QDialog::accept);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmSelelectFrameBoards::FilterBoards(int idRack) {
  model_->SetRows(FrameBoards(kernel_, idRack, filter_));
  FitColumns(grid, 3);
  // For an id that is not listed, such as -1, findData returns -1 and the box shows no choice.
  cbFrame->setCurrentIndex(cbFrame->findData(idRack));
}

QString TfmSelelectFrameBoards::SelectedBoardsText() const {
  QModelIndexList selected = grid->selectionModel()->selectedRows();
  // The selection model promises no row order. Sorting makes the text follow the grid: picking row
  // 4 and then row 1 yields 1, 4.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<TFrameBoardRow> rows;
  for (const QModelIndex& index : selected) rows.push_back(model_->Rows()[static_cast<size_t>(index.row())]);
  // The qualifier is needed because the member of the same name hides the free function.
  return talmaro::SelectedBoardsText(rows);
}

void SelectFrameBoards(const QSqlDatabase& kernel, int idRack, const QString& modelFilter, QString& result,
                       QWidget* parent) {
  // Cleared up front, so cancelling leaves an empty result, the same as accepting with nothing
  // selected.
  result.clear();
  TfmSelelectFrameBoards dialog(kernel, modelFilter, parent);
  dialog.FilterBoards(idRack);
  if (dialog.exec() == QDialog::Accepted) result = dialog.SelectedBoardsText();
}

}  // namespace talmaro
