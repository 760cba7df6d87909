#include "ui/ColumnFit.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

namespace talmaro {

namespace {

// Enough rows for the widest text of a big book's page without reading
// every row of a thousand-line list.
constexpr int kRowsRead = 1000;

template <class TView>
void Fit(TView* view, QHeaderView* header, int stretch) {
  if (!view || !view->model()) return;
  header->setResizeContentsPrecision(kRowsRead);
  header->setStretchLastSection(false);
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    view->resizeColumnToContents(column);
  }
  if (stretch >= 0 && stretch < header->count()) header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

}  // namespace

void FitColumns(QTableView* view, int stretch) {
  if (view) Fit(view, view->horizontalHeader(), stretch);
}

void FitColumns(QTreeView* view, int stretch) {
  if (view) Fit(view, view->header(), stretch);
}

int ColumnsWidth(const QTableView* view) {
  if (!view) return 0;
  const QHeaderView* rows = view->verticalHeader();
  return view->horizontalHeader()->length() + (rows->isHidden() ? 0 : rows->sizeHint().width()) +
         2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

}  // namespace talmaro
