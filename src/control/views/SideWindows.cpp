/*
 * Shows rows that stay with their owner: the model stores only the headers and asks two callbacks
 * for the row count and each cell. The window builds the tool bar and grid, then takes its model
 * through SetModel. After the owner's rows change, ReloadRows resets the model, refits the columns
 * and selects the first row. Until a model is set, the row methods do nothing or return -1.
 */
#include "control/views/SideWindows.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/views/ViewFrame.h"
#include "ui/ColumnFit.h"

namespace talmaro {

TSideListModel::TSideListModel(QStringList headers, std::function<int()> rows,
                               std::function<QString(int row, int column)> cell, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), rows_(std::move(rows)), cell_(std::move(cell)) {}

void TSideListModel::Reload() {
  // Nothing changes between the two calls because the rows live with the owner; the reset alone
  // makes the view drop its old indexes and ask again.
  beginResetModel();
  endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int TSideListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_(); }

int TSideListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TSideListModel::data(const QModelIndex& index, int role) const {
  // The row count is asked again here, so an index made before the owner's list shrank gives an
  // empty value instead of reaching the cell callback.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_()) return {};
  return cell_(index.row(), index.column());
}

QVariant TSideListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return {};
  return headers_[section];
}

TSideListWindow::TSideListWindow(const QString& caption, const QString& objectName, const QString& deactivateText,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  setWindowTitle(Translate(caption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tbMain = new QToolBar(this);
  layout->addWidget(tbMain);
  actRefresh = tbMain->addAction(Translate(QStringLiteral("Refresh")));
  actRefresh->setToolTip(Translate(QStringLiteral("Refresh vumeters list")));
  // Without a text both deactivation pointers stay null, so code using them must test first.
  if (!deactivateText.isEmpty()) {
    actDeactivate = tbMain->addAction(Translate(deactivateText));
    actDeactivateAll = tbMain->addAction(Translate(QStringLiteral("Deactivate ALL")));
  }
  actClose = tbMain->addAction(Translate(QStringLiteral("Close")));
  // Close is the one action connected here; the others are only created.
  connect(actClose, &QAction::triggered, this, [this] { CloseView(this); });
  Grid = new QTableView(this);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  layout->addWidget(Grid, 1);
  resize(480, 300);
}

void TSideListWindow::SetModel(TSideListModel* model) {
  model->setParent(this);
  model_ = model;
  Grid->setModel(model);
  FitColumns(Grid);
}

int TSideListWindow::CurrentRow() const {
  if (!model_ || model_->rowCount() == 0) return -1;
  const QModelIndex current = Grid->currentIndex();
  // With rows but no current cell, row 0 is reported, so -1 always means no model or no rows.
  return current.isValid() ? current.row() : 0;
}

void TSideListWindow::SetCurrentRow(int row) {
  // Rows out of range are ignored, which lets ReloadRows ask for row 0 even when the list is
  // empty.
  if (!model_ || row < 0 || row >= model_->rowCount()) return;
  Grid->setCurrentIndex(model_->index(row, 0));
}

void TSideListWindow::ReloadRows() {
  if (!model_) return;
  model_->Reload();
  // Each column as wide as its caption and the rows just read: a long text
  // (a process's settings) is scrolled to, never cut.
  FitColumns(Grid);
  // Comes after the reset, which clears the grid's current index.
  SetCurrentRow(0);
}

}  // namespace talmaro
