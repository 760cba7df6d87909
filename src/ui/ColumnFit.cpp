#include "ui/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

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

// The columns of a grid grown to the rows as they arrive; those the
// person sizes by hand (a drag on the header) are left alone.
class TColumnGrower : public QObject {
 public:
  explicit TColumnGrower(QTableView* view) : QObject(view->horizontalHeader()), view_(view) {
    setObjectName(QStringLiteral("talmaroColumnGrower"));
    QHeaderView* header = view->horizontalHeader();
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
      if (dragging_) byHand_.insert(column);
    });
    Watch(view->model());
  }

  void Grow() {
    QAbstractItemView* view = view_;
    if (!view || !view->model()) return;
    Watch(view->model());
    QHeaderView* header = view_->horizontalHeader();
    header->setResizeContentsPrecision(kRowsRead);
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column) || byHand_.contains(column)) continue;
      const int fitted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
      if (fitted > header->sectionSize(column)) header->resizeSection(column, fitted);
    }
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) dragging_ = true;
    if (event->type() == QEvent::MouseButtonRelease) dragging_ = false;
    return false;
  }

 private:
  void Watch(QAbstractItemModel* model) {
    if (model == model_) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, &TColumnGrower::Grow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TColumnGrower::Grow);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TColumnGrower::Grow);
  }

  QPointer<QTableView> view_;
  QPointer<QAbstractItemModel> model_;
  QSet<int> byHand_;
  bool dragging_ = false;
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
  grower->Grow();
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
