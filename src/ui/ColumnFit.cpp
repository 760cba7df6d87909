#include "ui/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// Enough rows for the widest text of a big book's page without reading
// every row of a thousand-line list.
constexpr int kRowsRead = 1000;

// The stretch column of a grid: it takes the room the other columns leave
// in the viewport and follows its width, but never gets narrower than its
// fitted texts; when there is no room left the grid scrolls sideways.
class TStretchColumn : public QObject {
 public:
  TStretchColumn(QAbstractItemView* view, QHeaderView* header) : QObject(header), view_(view), header_(header) {
    setObjectName(QStringLiteral("talmaroStretchColumn"));
    view->viewport()->installEventFilter(this);
  }

  void Set(int column) {
    column_ = column;
    fitted_ = column >= 0 ? header_->sectionSize(column) : 0;
    Apply();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // A viewport sized while its window was hidden (a saved window framed
    // before it shows) may show at that size without a resize of its own.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Apply();
    return false;
  }

 private:
  void Apply() {
    if (!view_ || column_ < 0 || column_ >= header_->count() || header_->isSectionHidden(column_)) return;
    int others = 0;
    for (int column = 0; column < header_->count(); ++column)
      if (column != column_ && !header_->isSectionHidden(column)) others += header_->sectionSize(column);
    header_->resizeSection(column_, std::max(fitted_, view_->viewport()->width() - others));
  }

  QPointer<QAbstractItemView> view_;
  QHeaderView* header_;
  int column_ = -1;
  int fitted_ = 0;
};

// The columns of a grid grown to the rows a person sees: the rows in sight
// when rows arrive or change, and those that come into sight as the person
// scrolls or the grid grows taller. Each row is measured once, until it
// changes; a reset of the model changes every row, but only those in sight
// are measured again, so that a list refreshed whole every second reads a
// screenful of rows, not a thousand. Columns the person sizes by hand (a
// drag on the header) are left alone.
class TColumnGrower : public QObject {
 public:
  explicit TColumnGrower(QTableView* view) : QObject(view->horizontalHeader()), view_(view) {
    setObjectName(QStringLiteral("talmaroColumnGrower"));
    QHeaderView* header = view->horizontalHeader();
    header->viewport()->installEventFilter(this);
    viewport_ = view->viewport();
    viewport_->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
      if (dragging_) byHand_.insert(column);
    });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &TColumnGrower::GrowSeen);
    Watch(view->model());
  }

  // Every row and caption measured anew, those in sight now.
  void GrowAll() {
    if (!view_) return;
    Watch(view_->model());
    Forget();
    GrowSeen();
  }

  // The rows in sight that were not measured since they last changed (and
  // the captions, when not measured since the model changed), each shown
  // column grown to them.
  void GrowSeen() {
    QTableView* view = view_;
    if (!view || !model_ || busy_) return;
    const QModelIndex root = view->rootIndex();
    if (static_cast<qsizetype>(measured_.size()) != model_->rowCount(root)) Forget();
    const QList<int> rows = RowsToMeasure();
    if (rows.isEmpty() && captionsMeasured_) return;
    busy_ = true;
    QHeaderView* header = view->horizontalHeader();
    // The grid line beside a cell takes a pixel of its column.
    const int grid = view->showGrid() ? 1 : 0;
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column) || byHand_.contains(column)) continue;
      int fitted = captionsMeasured_ ? 0 : header->sectionSizeHint(column);
      for (int row : rows)
        fitted = std::max(fitted, view->sizeHintForIndex(model_->index(row, column, root)).width() + grid);
      if (fitted > header->sectionSize(column)) header->resizeSection(column, fitted);
    }
    for (int row : rows) measured_[static_cast<size_t>(row)] = true;
    captionsMeasured_ = true;
    busy_ = false;
  }

  // The view is not looked at here: its viewport still gets events while
  // the view is being destroyed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == viewport_) {
      if (type == QEvent::Resize || type == QEvent::Show) GrowSeen();
    } else if (type == QEvent::MouseButtonPress) {
      dragging_ = true;
    } else if (type == QEvent::MouseButtonRelease) {
      dragging_ = false;
    }
    return false;
  }

 private:
  void Watch(QAbstractItemModel* model) {
    if (model == model_) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    Forget();
    if (!model) return;
    auto changedAll = [this] {
      Forget();
      GrowSeen();
    };
    connect(model, &QAbstractItemModel::modelReset, this, changedAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, changedAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, changedAll);
    connect(model, &QAbstractItemModel::columnsInserted, this, changedAll);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changedAll);
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
      if (orientation != Qt::Horizontal) return;
      captionsMeasured_ = false;
      GrowSeen();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
      if (!view_ || parent != view_->rootIndex()) return;
      if (first >= 0 && first <= static_cast<int>(measured_.size()) && last >= first)
        measured_.insert(measured_.begin() + first, static_cast<size_t>(last - first + 1), false);
      GrowSeen();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
      if (!view_ || parent != view_->rootIndex()) return;
      if (first >= 0 && last >= first && last < static_cast<int>(measured_.size()))
        measured_.erase(measured_.begin() + first, measured_.begin() + last + 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
              if (!view_ || topLeft.parent() != view_->rootIndex()) return;
              const int last = std::min(bottomRight.row(), static_cast<int>(measured_.size()) - 1);
              for (int row = std::max(topLeft.row(), 0); row <= last; ++row)
                measured_[static_cast<size_t>(row)] = false;
              GrowSeen();
            });
  }

  // Nothing measured: every row and the captions to be measured again.
  void Forget() {
    measured_.assign(model_ ? static_cast<size_t>(model_->rowCount(view_ ? view_->rootIndex() : QModelIndex())) : 0,
                     false);
    captionsMeasured_ = false;
  }

  // The shown rows the viewport holds now that were not measured yet.
  QList<int> RowsToMeasure() const {
    QList<int> rows;
    const QHeaderView* vertical = view_->verticalHeader();
    const int height = view_->viewport()->height();
    const int first = vertical->visualIndexAt(0);
    if (height <= 0 || first < 0) return rows;
    int last = vertical->visualIndexAt(height - 1);
    if (last < 0) last = vertical->count() - 1;
    for (int visual = first; visual <= last; ++visual) {
      const int row = vertical->logicalIndex(visual);
      if (row < 0 || row >= static_cast<int>(measured_.size()) || measured_[static_cast<size_t>(row)] ||
          vertical->isSectionHidden(row))
        continue;
      rows << row;
    }
    return rows;
  }

  QPointer<QTableView> view_;
  // The view's viewport, only to know its events by.
  QObject* viewport_ = nullptr;
  QPointer<QAbstractItemModel> model_;
  // By row: measured since it last changed.
  std::vector<bool> measured_;
  bool captionsMeasured_ = false;
  QSet<int> byHand_;
  bool dragging_ = false;
  bool busy_ = false;
};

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
  auto* keeper = header->findChild<TStretchColumn*>(QStringLiteral("talmaroStretchColumn"), Qt::FindDirectChildrenOnly);
  if (!keeper && stretch >= 0) keeper = new TStretchColumn(view, header);
  if (keeper) keeper->Set(stretch < header->count() ? stretch : -1);
}

}  // namespace

void FitColumns(QTableView* view, int stretch) {
  if (view) Fit(view, view->horizontalHeader(), stretch);
}

void FitColumns(QTreeView* view, int stretch) {
  if (view) Fit(view, view->header(), stretch);
}

void KeepColumnsFitted(QTableView* view) {
  if (!view) return;
  QHeaderView* header = view->horizontalHeader();
  auto* grower = header->findChild<TColumnGrower*>(QStringLiteral("talmaroColumnGrower"), Qt::FindDirectChildrenOnly);
  if (!grower) grower = new TColumnGrower(view);
  grower->GrowAll();
}

void FitColumnsAtLeast(QTableView* view, const QList<int>& least) {
  if (!view || !view->model()) return;
  QHeaderView* header = view->horizontalHeader();
  Fit(view, header, -1);
  for (int column = 0; column < std::min(header->count(), static_cast<int>(least.size())); ++column)
    if (!header->isSectionHidden(column) && header->sectionSize(column) < least.at(column))
      header->resizeSection(column, least.at(column));
}

int ColumnsWidth(const QTableView* view) {
  if (!view) return 0;
  const QHeaderView* rows = view->verticalHeader();
  return view->horizontalHeader()->length() + (rows->isHidden() ? 0 : rows->sizeHint().width()) +
         2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

int ColumnsWidth(const QTreeView* view) {
  if (!view) return 0;
  return view->header()->length() + 2 * view->frameWidth() +
         view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

void WidenForColumns(QWidget& window, int columns) {
  // The window's own room beside the grid: its layout's margins.
  int beside = 0;
  if (const QLayout* layout = window.layout())
    beside = layout->contentsMargins().left() + layout->contentsMargins().right();
  // No wider than its frame lets it be on the screen.
  const int width = SizeInsideScreen(window, QSize(columns + beside, window.height())).width();
  const QSize now = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
  window.resize(std::max(now.width(), width), now.height());
}

void WidenForColumns(QWidget& window, const QTableView* view) {
  if (view) WidenForColumns(window, ColumnsWidth(view));
}

void WidenForColumns(QWidget& window, const QTreeView* view) {
  if (view) WidenForColumns(window, ColumnsWidth(view));
}

}  // namespace talmaro
