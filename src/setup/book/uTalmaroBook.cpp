/*
 * Builds and runs the window in which a book's tables are viewed and edited, one page per table,
 * with the book's name and description above. A page is known by its tag, which links its grid,
 * its layout and the logic object's data set. Rows go from the data set through a grid model,
 * which filters and colours them, to the grid; commands go the other way, from one shared tool bar
 * to the logic with the active page's tag. The logic gets callbacks for reading a page again, and
 * Reopen then puts the grid back on its row. The header is stored on closing.
 */
#include "setup/book/uTalmaroBook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Schedules.h"
#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"

namespace talmaro {

// ---------------------------------------------------------------------------
// Grid model and delegate
// ---------------------------------------------------------------------------

TBookGridModel::TBookGridModel(TBookDataSet& dataSet, std::vector<TBookGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns)) {
  // The data set may still be closed here; the grid then has no rows until Reload runs after the
  // opening. No filter is set yet, so all records pass.
  Reload();
}

// The filter is given a data set row, not a grid row. An empty filter lets every record through.
void TBookGridModel::SetRowFilter(RowFilter filter) {
  filter_ = std::move(filter);
  Reload();
}

// Rows_ and fieldIndex_ are a snapshot of the data set, so this must run after each time the data
// set is opened again; Reopen does so.
void TBookGridModel::Reload() {
  beginResetModel();
  fieldIndex_.clear();
  // The positions are looked up anew on each reload. A field that is not found counts as negative,
  // and data() then leaves its cells empty.
  for (const TBookGridColumn& c : columns_) fieldIndex_.push_back(dataSet_.FieldIndex(c.Field));
  const QStringList missing = MissingFields();
  if (!missing.isEmpty())
    qCWarning(lcBookEdit) << "book window: a grid shows fields its query does not return:" << missing;
  rows_.clear();
  if (dataSet_.Active()) {
    const int count = dataSet_.RecordCount();
    rows_.reserve(static_cast<size_t>(count));
    // Rows are added in rising order, which the binary search in GridRow needs. If five records
    // pass as 0, 2 and 4, then SourceRow(1) is 2, GridRow(2) is 1 and GridRow(3) is -1.
    for (int row = 0; row < count; ++row)
      if (!filter_ || filter_(row)) rows_.push_back(row);
  }
  endResetModel();
}

QStringList TBookGridModel::MissingFields() const {
  QStringList out;
  // A closed data set has no fields to compare with, so nothing is called missing.
  if (!dataSet_.Active()) return out;
  for (size_t i = 0; i < columns_.size() && i < fieldIndex_.size(); ++i)
    if (fieldIndex_[i] < 0) out << columns_[i].Field;
  return out;
}

int TBookGridModel::SourceRow(int gridRow) const {
  return gridRow >= 0 && gridRow < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(gridRow)] : -1;
}

// The way back from a data set row to the grid; -1 when the filter hides the row.
int TBookGridModel::GridRow(int sourceRow) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), sourceRow);
  return it != rows_.end() && *it == sourceRow ? static_cast<int>(it - rows_.begin()) : -1;
}

// No style comes back for a bad row or when the page set no style function; the view then uses its
// own colours.
std::optional<TBookRowStyle> TBookGridModel::Style(int gridRow) const {
  const int row = SourceRow(gridRow);
  if (!style_ || row < 0) return std::nullopt;
  return style_(dataSet_, row);
}

int TBookGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TBookGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TBookGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = SourceRow(index.row());
  const size_t col = static_cast<size_t>(index.column());
  if (row < 0 || col >= columns_.size()) return {};
  // Lets a view's user reach the record behind a cell without knowing the filter.
  if (role == SourceRowRole) return row;
  // Four roles share one style: the first two colour a normal row, the other two a selected one,
  // read by TBookGridDelegate.
  if (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == SelectedTextRole ||
      role == SelectedBackRole) {
    const std::optional<TBookRowStyle> style = Style(index.row());
    if (!style) return {};
    const TBookRowColours colours = BookRowColours(*style, role == SelectedTextRole || role == SelectedBackRole);
    const QColor c = role == Qt::ForegroundRole || role == SelectedTextRole ? colours.Text : colours.Back;
    // An invalid colour means "not set" and must go out as an empty value, so that the default
    // colour applies.
    return c.isValid() ? QVariant(c) : QVariant();
  }
  const int field = fieldIndex_[col];
  if (field < 0) return {};
  const QModelIndex source = dataSet_.index(row, field);
  // A check column shows only its box: any value but 0 ticks it, and no text is given beside it.
  if (columns_[col].Check) {
    if (role == Qt::CheckStateRole)
      return dataSet_.data(source, Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  // Dates are formatted from the raw edit value, other fields use the data set's own display text.
  if (role == Qt::DisplayRole)
    return columns_[col].DateTime ? QVariant(StoredDateTimeText(dataSet_.data(source, Qt::EditRole)))
                                  : dataSet_.data(source, Qt::DisplayRole);
  return {};
}

QVariant TBookGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(columns_.size()))
    return Translate(columns_[static_cast<size_t>(section)].Caption);
  return QAbstractTableModel::headerData(section, orientation, role);
}

void TBookGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The view paints a selected row from the palette, not from the model's normal colour roles, so
  // the row's selected colours are moved into the palette here. A row without them gets white on
  // navy.
  const QVariant text = index.data(TBookGridModel::SelectedTextRole);
  const QVariant back = index.data(TBookGridModel::SelectedBackRole);
  const QColor highlight = back.isValid() ? back.value<QColor>() : QColor(0, 0, 128);
  const QColor highlighted = text.isValid() ? text.value<QColor>() : QColor(Qt::white);
  // Both groups are set, so a selected row keeps its colours when the window loses the focus.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    option->palette.setColor(group, QPalette::Highlight, highlight);
    option->palette.setColor(group, QPalette::HighlightedText, highlighted);
  }
}

namespace {

// The narrowest a page's tab button gets.
constexpr int kPageButtonWidth = 125;

QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  // SetItemDelegate does not take ownership, so the grid is given as the delegate's parent.
  grid->setItemDelegate(new TBookGridDelegate(grid));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setSectionsMovable(false);
  QFont bold = grid->horizontalHeader()->font();
  bold.setBold(true);
  grid->horizontalHeader()->setFont(bold);
  grid->verticalHeader()->hide();
  // Text height plus 6: a font 16 pixels high gives rows of 22.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  return grid;
}

// Lays its widgets out left to right in rows as wide as the room it gets:
// a widget that does not fit on a row starts the next one.
class TRowsLayout : public QLayout {
 public:
  explicit TRowsLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(2);
  }
  // QLayout leaves the items to the derived class, so they are deleted here. The widgets
  // themselves belong to their parent.
  ~TRowsLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  // Qt walks a layout until it gets null; value() gives that past the end instead of failing.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A trial run that moves nothing; the parent's layout asks it how high the rows become at a
  // given width.
  int heightForWidth(int width) const override { return Place(QRect(0, 0, width, 0), false); }
  // Spacing is counted after the last widget too: two buttons of 125 with spacing 2 give a width
  // of 254.
  QSize sizeHint() const override {
    // Every widget on one row.
    QSize size;
    for (QLayoutItem* item : items_)
      if (!item->isEmpty())
        size = QSize(size.width() + item->sizeHint().width() + spacing(),
                     std::max(size.height(), item->sizeHint().height()));
    return size;
  }
  // As large as the largest single widget, so the window can shrink until one button stands on
  // each row.
  QSize minimumSize() const override {
    QSize size;
    for (QLayoutItem* item : items_)
      if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    return size;
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    Place(rect, true);
  }

 private:
  // Places the widgets in Rect (when Move) and answers the height they take.
  int Place(const QRect& rect, bool move) const {
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
      // Hidden widgets count as empty and take no room.
      if (item->isEmpty()) continue;
      const QSize size = item->sizeHint();
      // The first test keeps a widget wider than the whole room on its row instead of opening an
      // empty one. In 300 pixels, buttons of 125 with spacing 2 start at 0 and 127; a third would
      // reach 254 + 125 = 379 and so wraps. With a height of 22 it lands at y = 24, and the answer
      // is 46.
      if (x > rect.x() && x + size.width() > rect.x() + rect.width()) {
        x = rect.x();
        y += rowHeight + spacing();
        rowHeight = 0;
      }
      if (move) item->setGeometry(QRect(QPoint(x, y), size));
      x += size.width() + spacing();
      rowHeight = std::max(rowHeight, size.height());
    }
    // Taken relative to the top, so the trial run and the real placing give the same height.
    return y + rowHeight - rect.y();
  }

  QList<QLayoutItem*> items_;
};

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = QString()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(Translate(text));
  // Without a hint of its own the button shows its caption as the hint.
  b->setToolTip(Translate(hint.isEmpty() ? text : hint));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

TfmTalmaroBook::TfmTalmaroBook(TTalmaroBookOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("fmTalmaroBook"));
  setWindowTitle(Translate(QStringLiteral("Talmaro Book Module")));
  // The book must be given. The kernel, settings, actions and resources are tested before each
  // direct use here and may be null.
  TdmBook& book = *options_.Book;
  ownTouchPanel_ = std::make_unique<TdmTouchPanel>(options_.Engine);
  touchPanel_ = ownTouchPanel_.get();

  TBookEditors editors;
  TBookEditorContext context;
  context.Book = &book;
  context.Settings = options_.Settings;
  context.Engine = options_.Engine;
  context.TouchPanel = touchPanel_;
  // Without a kernel there is no master rack, and the editors are told -1.
  context.MasterRack = options_.Kernel ? options_.Kernel->GetMasterRackId() : -1;
  context.AccessProfiles = options_.AccessProfiles;
  context.Actions = options_.Actions;
  context.Presets = options_.Presets;
  context.Resources = options_.Resources;
  context.Parent = this;
  // The caller can supply its own set of editors; otherwise the standard ones are bound.
  if (options_.BindEditors)
    options_.BindEditors(editors, context);
  else
    BindBookEditors(editors, context);
  // Made before the pages, because building a page asks the logic for its data set and its row
  // filter.
  logic_ = std::make_unique<TBookWindowLogic>(book, std::move(editors));
  // Without an actions module the answer is no, and the book opens for viewing only.
  logic_->MayEdit = [actions = options_.Actions] { return actions && actions->IsActionAllowed(23); };
  logic_->SetupAccess = options_.SetupAccess;
  logic_->ControlUnitPagesShown = options_.Settings && ReadSetting(*options_.Settings, ini::ShowCU);
  logic_->Reopen = [this](int tag) { Reopen(tag); };
  logic_->ReopenTouchPanels = [this] { ReopenTouchPanels(); };
  if (options_.Kernel) logic_->KernelHasLocalPanelBoard = [k = options_.Kernel] { return k->CountLocalPanelBoards(); };
  // The touch panel grids are not made yet. The lambdas look them up when called, so the logic
  // must not call them before the pages are built. No valid id under the current row gives -1.
  logic_->CurrentTouchPanel = [this] {
    const QVariant id = touchPanels_->Value(Grid(bptTouchPanel)->currentIndex().row(), QStringLiteral("IDTouchPanel"));
    return id.isValid() ? id.toInt() : -1;
  };
  logic_->CurrentTouchPanelUser = [this] {
    const QVariant id = touchUsers_->Value(grTouchUsers->currentIndex().row(), QStringLiteral("IDUser"));
    return id.isValid() ? id.toInt() : -1;
  };
  logic_->DeleteTouchPanel = [this](int id) { touchPanel_->DeletePanel(id); };
  logic_->AddTouchPanelUser = [this](int user) { touchPanel_->AddUser(user); };
  logic_->RemoveTouchPanelUser = [this](int user) { touchPanel_->RemoveUser(user); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  paMain = new QWidget(this);
  paMain->setObjectName(QStringLiteral("paMain"));
  outer->addWidget(paMain);
  auto* layout = new QVBoxLayout(paMain);

  // Header.
  auto* header = new QHBoxLayout;
  imBook = new QLabel(paMain);
  // The picture is taken only when the list reaches index 2; otherwise the label stays empty.
  if (const TdmResources* resources = options_.Resources; resources && resources->imgBig.size() > 2)
    imBook->setPixmap(resources->imgBig[2]);
  header->addWidget(imBook);
  lbTitle = new QLabel(Translate(QStringLiteral("Talmaro Book")), paMain);
  QFont titleFont = lbTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 4);
  lbTitle->setFont(titleFont);
  QPalette blue = lbTitle->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  lbTitle->setPalette(blue);
  header->addWidget(lbTitle);
  auto* form = new QFormLayout;
  edName = new QLineEdit(paMain);
  edAlias = new QLineEdit(paMain);
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Description:")), edAlias);
  header->addLayout(form, 1);
  btClose = ToolButton(paMain, "btClose", QStringLiteral("Close"));
  header->addWidget(btClose);
  layout->addLayout(header);
  connect(btClose, &QToolButton::clicked, this, [this] { btCloseClick(); });

  // Pages; the CU pages only when [SHOW] CU is on.
  const bool showCU = logic_->ControlUnitPagesShown;
  // The pages' tabs are buttons of at least 125 pixels in as many rows as
  // the window's width needs, so that every caption shows whole.
  paPageButtons = new QWidget(paMain);
  paPageButtons->setObjectName(QStringLiteral("paPageButtons"));
  auto* pageButtonRows = new TRowsLayout(paPageButtons);
  bgPages = new QButtonGroup(this);
  bgPages->setExclusive(true);
  layout->addWidget(paPageButtons);
  // The current page's caption over it, so that the page shown is named
  // whichever of the buttons is pressed.
  lbPageTitle = new QLabel(paMain);
  lbPageTitle->setObjectName(QStringLiteral("lbPageTitle"));
  QFont pageTitleFont = lbPageTitle->font();
  pageTitleFont.setBold(true);
  pageTitleFont.setPointSizeF(pageTitleFont.pointSizeF() * 1.25);
  lbPageTitle->setFont(pageTitleFont);
  layout->addWidget(lbPageTitle);
  pgBook = new QTabWidget(paMain);
  pgBook->setObjectName(QStringLiteral("pgBook"));
  // The tab widget serves as a stack of pages only; the buttons above it do the switching.
  pgBook->tabBar()->hide();
  layout->addWidget(pgBook, 1);
  MakeToolbar();
  for (int tag : BookPageTags(showCU)) {
    // Dereferenced without a test, so every tag that BookPageTags gives must have an entry in the
    // page table.
    const TBookPageInfo& page = *BookPage(tag);
    QWidget* widget = nullptr;
    switch (tag) {
      case bptBookData:
        widget = MakeBookDataPage();
        break;
      case bptSystemLog:
        widget = MakeSystemLogPage();
        break;
      case bptTouchPanel:
        widget = MakeTouchPanelPage();
        break;
      case bptLocalPanel:
        widget = MakeLocalPanelPage();
        break;
      default:
        widget = MakeGridPage(page);
        break;
    }
    // The index of a page depends on which pages are shown, so ActiveTag and ShowPage find a page
    // by this property instead.
    widget->setProperty("Tag", tag);
    pgBook->addTab(widget, Translate(page.Caption));
    auto* button = new QToolButton(paPageButtons);
    button->setObjectName(QStringLiteral("btPage%1").arg(tag));
    button->setText(Translate(page.Caption));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(kPageButtonWidth);
    // The current page's button stands out by more than its shade: its
    // caption is bold.
    connect(button, &QToolButton::toggled, button, [button](bool on) {
      QFont font = button->font();
      font.setBold(on);
      button->setFont(font);
    });
    // The button's id is the index of the tab just added: after the first addTab the count is 1
    // and the id 0. This lets idClicked feed setCurrentIndex directly.
    bgPages->addButton(button, pgBook->count() - 1);
    pageButtonRows->addWidget(button);
  }
  connect(bgPages, &QButtonGroup::idClicked, pgBook, &QTabWidget::setCurrentIndex);
  // The other direction, for a page changed by code: its button is pressed in. SetChecked does not
  // send idClicked, so the two connections cannot chase each other.
  connect(pgBook, &QTabWidget::currentChanged, this, [this](int index) {
    if (QAbstractButton* button = bgPages->button(index)) button->setChecked(true);
  });

  // What the creation handler does.
  LoadHeader();
  // A failure here is only logged, and the window opens with the flags as they were.
  if (options_.Kernel) {
    try {
      // Which reads the kernel's lines again, with the flags it rebuilt.
      options_.Kernel->RebuildMadiMicTable();
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "book window: the microphone flags of the MADI lines were not rebuilt:" << e.Message();
    }
  }
  pgBook->setCurrentIndex(0);
  // The first tab became current while the pages were being added, before anything was connected,
  // so no signal pressed its button.
  if (QAbstractButton* first = bgPages->button(0)) first->setChecked(true);
  // Connected only now, so that adding the pages does not read them. The call below loads the
  // first page by hand.
  connect(pgBook, &QTabWidget::currentChanged, this, [this] { pgBookChange(); });
  pgBookChange();
  // Comes last, as it also sets buttons that belong to single pages and so must exist by now.
  ApplyEditRights();
  resize(1000, 640);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TfmTalmaroBook::~TfmTalmaroBook() = default;

QWidget* TfmTalmaroBook::MakeGridPage(const TBookPageInfo& page) {
  auto* widget = new QWidget(pgBook);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(2, 2, 2, 2);
  // Remembered so that PlaceToolbar can put the shared bar on top of this page.
  pageLayouts_[page.Tag] = layout;
  TBookDataSet* ds = logic_->DataSet(page.Tag);
  // The model is owned by the page widget, and it keeps a reference to the data set, which must
  // therefore outlive it.
  auto* model = new TBookGridModel(*ds, page.Columns, widget);
  const int tag = page.Tag;
  // The logic is asked once per record during Reload, so a changed condition shows only after the
  // next Reload.
  model->SetRowFilter([this, tag](int row) { return logic_->RowShown(tag, row); });
  if (tag == bptPhysicLines)
    model->SetRowStyle([](const TBookDataSet& d, int row) -> std::optional<TBookRowStyle> {
      return PhysicLineRowStyle(
          d.Value(row, QStringLiteral("HasLine")).toInt() != 0, d.Value(row, QStringLiteral("Blocked")).toInt() != 0,
          d.Value(row, QStringLiteral("Linestyle")).toInt(), d.Value(row, QStringLiteral("Codec")).toInt());
    });
  if (tag == bptLogicLines)
    model->SetRowStyle([](const TBookDataSet& d, int row) -> std::optional<TBookRowStyle> {
      return LogicLineRowStyle(d.Value(row, QStringLiteral("HasPhysicLines")).toInt());
    });
  if (tag == bptXYPanels)
    model->SetRowStyle([this](const TBookDataSet& d, int row) -> std::optional<TBookRowStyle> {
      // The colour depends on kernelXYPanels_, which Reopen fills before it reloads the model.
      return XYPanelRowStyle(KernelHasXYPanel(d.Value(row, QStringLiteral("idKXYPanel")).toInt()));
    });
  QTableView* grid = MakeGrid(widget, model);
  grid->setObjectName(QStringLiteral("grid%1").arg(tag));
  // Hidden columns stay in the model, so a column number means the same in the grid and in
  // page.Columns.
  for (size_t c = 0; c < page.Columns.size(); ++c)
    if (page.Columns[c].Hidden) grid->setColumnHidden(static_cast<int>(c), true);
  grids_[tag] = grid;
  layout->addWidget(grid, 1);
  connect(grid, &QTableView::doubleClicked, this, [this, tag] { GridDblClick(tag); });
  // The logic counts in data set rows, so the grid row is translated first; with a filter the two
  // differ. No current row arrives as -1.
  connect(
      grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
      [this, tag, model](const QModelIndex& current) { logic_->SetCurrentRow(tag, model->SourceRow(current.row())); });
  return widget;
}

void TfmTalmaroBook::MakeToolbar() {
  tbEdit = new QWidget(paMain);
  tbEdit->setObjectName(QStringLiteral("tbEdit"));
  auto* row = new QHBoxLayout(tbEdit);
  row->setContentsMargins(0, 0, 0, 0);
  btWizard = ToolButton(tbEdit, "btWizard", QStringLiteral("Wizard"), QStringLiteral("Line Generation Wizard"));
  btAdd = ToolButton(tbEdit, "btAdd", QStringLiteral("New"));
  btSchAlarm = ToolButton(tbEdit, "btSchAlarm", QStringLiteral("New Alarm"), QStringLiteral("New Alarm Schedule"));
  btEd = ToolButton(tbEdit, "btEd", QStringLiteral("Edit"));
  btDel = ToolButton(tbEdit, "btDel", QStringLiteral("Delete"));
  btnCloneSchedule = ToolButton(tbEdit, "btnCloneSchedule", QStringLiteral("Clone"));
  btProfile = ToolButton(tbEdit, "btProfile", QStringLiteral("Access Profile"));
  // Both purge buttons read the same; ShowToolbar sets the visibility of each by itself.
  btDelPhysic = ToolButton(tbEdit, "btDelPhysic", QStringLiteral("Purge"), QStringLiteral("Delete unused lines"));
  btDelLogic = ToolButton(tbEdit, "btDelLogic", QStringLiteral("Purge"), QStringLiteral("Delete unused lines"));
  btIS = ToolButton(tbEdit, "btIS", QStringLiteral("IS"));
  btISTalkover = ToolButton(tbEdit, "btISTalkover", QStringLiteral("IS Talkover"));
  btCUPassword = ToolButton(tbEdit, "btCUPassword", QStringLiteral("CU Password"));
  // The order of this list is the order on the bar.
  for (QToolButton* b : {btWizard, btAdd, btSchAlarm, btEd, btDel, btnCloneSchedule, btProfile, btDelPhysic, btDelLogic,
                         btIS, btISTalkover, btCUPassword})
    row->addWidget(b);
  row->addStretch(1);
  connect(btWizard, &QToolButton::clicked, this, [this] { logic_->Wizard(); });
  connect(btAdd, &QToolButton::clicked, this, [this] { btAddClick(); });
  connect(btEd, &QToolButton::clicked, this, [this] { btEdClick(); });
  connect(btDel, &QToolButton::clicked, this, [this] { btDelClick(); });
  connect(btProfile, &QToolButton::clicked, this, [this] { btProfileClick(); });
  connect(btSchAlarm, &QToolButton::clicked, this, [this] { btSchAlarmClick(); });
  connect(btnCloneSchedule, &QToolButton::clicked, this, [this] { btnCloneScheduleClick(); });
  connect(btDelPhysic, &QToolButton::clicked, this, [this] { btDelPhysicClick(); });
  connect(btDelLogic, &QToolButton::clicked, this, [this] { btDelLogicClick(); });
  connect(btIS, &QToolButton::clicked, this, [this] { logic_->ShowIS(); });
  connect(btISTalkover, &QToolButton::clicked, this, [this] { logic_->ShowISTalkover(); });
  connect(btCUPassword, &QToolButton::clicked, this, [this] { logic_->ShowCUPassword(); });
}

void TfmTalmaroBook::PlaceToolbar() {
  const int tag = ActiveTag();
  auto it = pageLayouts_.find(tag);
  if (!BookPageHasToolbar(tag) || it == pageLayouts_.end()) {
    tbEdit->hide();
    // Takes the bar out of the page it was on, so that it is ready for the next page that wants
    // it.
    tbEdit->setParent(paMain);
    return;
  }
  // Inserting the bar also gives it the page as its parent and removes it from the layout it was
  // in, so one bar can serve all pages.
  it->second->insertWidget(0, tbEdit);
  // A widget is hidden when its parent changes, so it has to be shown again.
  tbEdit->show();
}

// Decides by page what is visible. What is enabled goes by the person's rights and is set apart
// from this, in ApplyEditRights.
void TfmTalmaroBook::ShowToolbar(const TBookToolbar& shown) {
  btWizard->setVisible(shown.Wizard);
  btAdd->setVisible(shown.New);
  btSchAlarm->setVisible(shown.NewAlarmSchedule);
  btEd->setVisible(shown.Edit);
  btDel->setVisible(shown.Delete);
  btnCloneSchedule->setVisible(shown.CloneSchedule);
  btProfile->setVisible(shown.AccessProfile);
  btDelPhysic->setVisible(shown.PurgePhysic);
  btDelLogic->setVisible(shown.PurgeLogic);
  btIS->setVisible(shown.IS);
  btISTalkover->setVisible(shown.ISTalkover);
  btCUPassword->setVisible(shown.CUPassword);
}

QTableView* TfmTalmaroBook::Grid(int tag) const {
  auto it = grids_.find(tag);
  return it == grids_.end() ? nullptr : it->second;
}

TBookGridModel* TfmTalmaroBook::GridModel(int tag) const {
  QTableView* grid = Grid(tag);
  // The cast is not checked at run time: a grid registered under the tag must stand on a
  // TBookGridModel.
  return grid ? static_cast<TBookGridModel*>(grid->model()) : nullptr;
}

int TfmTalmaroBook::ActiveTag() const {
  QWidget* page = pgBook->currentWidget();
  return page ? page->property("Tag").toInt() : 0;
}

// False when the page is not in this window, as with the CU pages when they are switched off. A
// real change of page runs pgBookChange and so reads the page.
bool TfmTalmaroBook::ShowPage(int tag) {
  for (int i = 0; i < pgBook->count(); ++i)
    if (pgBook->widget(i)->property("Tag").toInt() == tag) {
      pgBook->setCurrentIndex(i);
      return true;
    }
  return false;
}

bool TfmTalmaroBook::KernelHasXYPanel(int idKXYPanel) const {
  // Needs the sorted list that Reopen makes. Until the XY panel page has been opened once the list
  // is empty and the answer is no.
  return std::binary_search(kernelXYPanels_.begin(), kernelXYPanels_.end(), idKXYPanel);
}

// ---------------------------------------------------------------------------
// Reopening, page change, rights
// ---------------------------------------------------------------------------

void TfmTalmaroBook::Reopen(int tag) {
  if (tag == bptTouchPanel) {
    ReopenTouchPanels();
    return;
  }
  TBookDataSet* ds = logic_->DataSet(tag);
  TBookGridModel* model = GridModel(tag);
  QTableView* grid = Grid(tag);
  // Pages without a data set or a grid of this kind have nothing to read here.
  if (!ds || !model) return;
  // Back on the row the logic stands on, by its key when it is still there.
  const int current = logic_->CurrentRow(tag);
  // Taken before the query runs again, since the row numbers may mean other records afterwards.
  // The first field serves as the key, so it must identify the record on each page.
  const QVariant key = current >= 0 ? ds->data(ds->index(current, 0), Qt::EditRole) : QVariant();
  const int gridRow = current >= 0 ? model->GridRow(current) : -1;
  const int macroRow = tag == bptLocalPanel ? grLPanelMacros->currentIndex().row() : -1;
  // No painting until the rows and the current row are settled. There is no return before updates
  // are switched on again below.
  grid->setUpdatesEnabled(false);
  try {
    TWaitCursor wait;
    if (tag == bptXYPanels && options_.Engine) {
      kernelXYPanels_.clear();
      QSqlQuery q = OpenSql(options_.Engine->ConnKernel(), QStringLiteral("SELECT IDKXYPANEL FROM XYPANELS"));
      while (q.next()) kernelXYPanels_.push_back(q.value(0).toInt());
      // KernelHasXYPanel searches this list by halves and needs it sorted.
      std::sort(kernelXYPanels_.begin(), kernelXYPanels_.end());
    }
    options_.Book->Open(ds->Name());
    if (tag == bptLocalPanel) {
      options_.Book->Open(QStringLiteral("qryLPanelMacros"));
      if (lpMacrosModel_) {
        lpMacrosModel_->Reload();
        FitColumns(grLPanelMacros);
      }
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: page" << tag << "not reopened:" << e.Message();
    // There is no return after the message: the model must still be matched to whatever state the
    // data set is in, and painting must be switched on again.
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  model->Reload();
  FitPage(tag);
  int row = -1;
  if (key.isValid())
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
      if (ds->data(ds->index(model->SourceRow(r), 0), Qt::EditRole) == key) row = r;
  // The record is gone, so its old place is used. Deleting grid row 2 selects the record that
  // moved up to 2; deleting row 4 of five gives min(4, 3) = 3. If there was no place before, the
  // next line takes the first row.
  if (row < 0) row = std::min(gridRow, model->rowCount() - 1);
  if (row < 0 && model->rowCount() > 0) row = 0;
  if (row >= 0) grid->setCurrentIndex(model->index(row, 0));
  // Said explicitly, because on an empty page no current index is set and the grid would send no
  // signal; the logic then gets -1.
  logic_->SetCurrentRow(tag, model->SourceRow(row));
  if (tag == bptLocalPanel && lpMacrosModel_) {
    // The macro grid stands where it stood (a deleted macro's place goes to
    // the next one): its Edit and Delete act on the row it shows.
    const int macros = lpMacrosModel_->rowCount();
    // With the last of three macros deleted, row 2 becomes min(2, 1) = 1. No earlier row (-1)
    // becomes 0.
    const int at = macros == 0 ? -1 : std::min(std::max(macroRow, 0), macros - 1);
    if (at >= 0) grLPanelMacros->setCurrentIndex(lpMacrosModel_->index(at, 0));
    logic_->SetCurrentMacroRow(at);
  }
  grid->setUpdatesEnabled(true);
  // The buttons depend on whether a local panel exists, which the new read may have changed. The
  // bar is shared, so it is touched only while this page is the one shown.
  if (tag == bptLocalPanel && ActiveTag() == bptLocalPanel)
    ShowToolbar(BookToolbarFor(bptLocalPanel, logic_->HasLocalPanel()));
}

void TfmTalmaroBook::FitPage(int tag) {
  const TBookPageInfo* page = BookPage(tag);
  if (!page) return;
  // The description takes the room the other columns leave.
  int description = -1;
  for (size_t c = 0; c < page->Columns.size(); ++c)
    if (page->Columns[c].Field == QLatin1String("Alias")) description = static_cast<int>(c);
  // Without an Alias column, FitColumns is given -1, for no such column.
  FitColumns(Grid(tag), description);
}

void TfmTalmaroBook::pgBookChange() {
  const int tag = ActiveTag();
  lbPageTitle->setText(pgBook->tabText(pgBook->currentIndex()));
  PlaceToolbar();
  // The logic is asked about the local panel only on that page; elsewhere the answer plays no
  // part.
  const bool hasLocalPanel = tag == bptLocalPanel && logic_->HasLocalPanel();
  ShowToolbar(BookToolbarFor(tag, hasLocalPanel));
  const bool mayEdit = logic_->MayEdit && logic_->MayEdit();
  switch (tag) {
    case bptLogicLines:
    case bptIOResources:
    case bptMacros:
    case bptSalvos:
      // The filter is settled before Reopen, which reads the rows and then applies it.
      logic_->FilterPage(tag);
      Reopen(tag);
      break;
    case bptBookData:
      ReopenBookData();
      // These buttons are not on the shared bar and ApplyEditRights does not set them, so the
      // right is applied each time the page opens.
      for (QToolButton* b : {tbAddBookData, tbEdBookData, tbDelBookData}) b->setEnabled(mayEdit);
      break;
    case bptSystemLog:
      LoadSystemLogPage();
      paSystemLog->setEnabled(mayEdit);
      break;
    case bptTouchPanel:
      ReopenTouchPanels();
      btAddUser->setEnabled(mayEdit);
      btDelUser->setEnabled(mayEdit);
      break;
    default:
      Reopen(tag);
      break;
  }
}

void TfmTalmaroBook::ApplyEditRights() {
  const bool mayEdit = logic_->MayEdit && logic_->MayEdit();
  const TBookToolbar enabled = BookToolbarEnabled(mayEdit);
  btWizard->setEnabled(enabled.Wizard);
  btAdd->setEnabled(enabled.New);
  btSchAlarm->setEnabled(enabled.NewAlarmSchedule);
  btEd->setEnabled(enabled.Edit);
  btDel->setEnabled(enabled.Delete);
  btnCloneSchedule->setEnabled(enabled.CloneSchedule);
  btProfile->setEnabled(enabled.AccessProfile);
  btDelPhysic->setEnabled(enabled.PurgePhysic);
  btDelLogic->setEnabled(enabled.PurgeLogic);
  btIS->setEnabled(enabled.IS);
  btISTalkover->setEnabled(enabled.ISTalkover);
  btCUPassword->setEnabled(enabled.CUPassword);
  // Each pointer is tested, so a button that was not made is passed over.
  for (QToolButton* b : {btAddLMacro, btEdtLMacro, btDelLMacro, tbProfileBookData})
    if (b) b->setEnabled(mayEdit);
  // With both edits disabled the texts cannot differ from those read, so PostHeader has nothing to
  // write.
  edName->setEnabled(mayEdit);
  edAlias->setEnabled(mayEdit);
}

// Reads only the pages listed; on any other page the call does nothing.
void TfmTalmaroBook::RefreshActivePage() {
  const int tag = ActiveTag();
  switch (tag) {
    case bptPhysicLines:
    case bptLogicLines:
    case bptIOResources:
    case bptMacros:
    case bptSalvos:
    case bptCross:
    case bptPanic:
    case bptAlarm:
    case bptLocalPanel:
    case bptRouter:
      Reopen(tag);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

void TfmTalmaroBook::btAddClick() { logic_->New(ActiveTag()); }
// Only the page goes along. The row is the one last reported through SetCurrentRow, which is why
// the grid and the logic must agree on it.
void TfmTalmaroBook::btEdClick() { logic_->Edit(ActiveTag()); }
void TfmTalmaroBook::btDelClick() { logic_->Delete(ActiveTag()); }
void TfmTalmaroBook::btProfileClick() { logic_->AccessProfile(ActiveTag()); }

void TfmTalmaroBook::GridDblClick(int tag) {
  // A double click on the local panel grid is left without effect; on other grids it does the same
  // as the Edit button.
  if (tag == bptLocalPanel) return;
  logic_->Edit(tag);
}

// ---------------------------------------------------------------------------
// Header and closing
// ---------------------------------------------------------------------------

void TfmTalmaroBook::LoadHeader() {
  if (!options_.Engine || options_.IdBook < 0) return;
  try {
    QSqlQuery q = OpenSql(options_.Engine->ConnKernel(),
                          QStringLiteral("SELECT NAME, ALIAS FROM BOOKS WHERE IDBOOK = ?"), {options_.IdBook});
    if (q.next()) {
      // Kept apart from the edits as the last stored texts, so that PostHeader can tell whether
      // anything was typed.
      headerName_ = q.value(0).toString();
      headerAlias_ = q.value(1).toString();
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the book's name was not read:" << e.Message();
  }
  // Runs after a failed read too: edits and stored texts are then both empty, and nothing is
  // written unless the person types.
  edName->setText(headerName_);
  edAlias->setText(headerAlias_);
}

void TfmTalmaroBook::PostHeader() {
  if (!options_.Engine || options_.IdBook < 0) return;
  // One closing can call this several times, from the button, closeEvent and done. After a
  // successful store the texts match and the later calls end here.
  if (edName->text() == headerName_ && edAlias->text() == headerAlias_) return;
  try {
    ExecSql(options_.Engine->ConnKernel(), QStringLiteral("UPDATE BOOKS SET NAME = ?, ALIAS = ? WHERE IDBOOK = ?"),
            {edName->text(), edAlias->text(), options_.IdBook});
    // Updated only once the statement has gone through. After a failure the texts still differ, so
    // the next call tries again.
    headerName_ = edName->text();
    headerAlias_ = edAlias->text();
    // Told after the store, so a listener that reads the book's row finds the new name.
    if (options_.Kernel && options_.Kernel->OnBooksAfterPost) options_.Kernel->OnBooksAfterPost();
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: the book's name was not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

void TfmTalmaroBook::btCloseClick() {
  PostHeader();
  // When a handler is set, closing is left to it; otherwise the window closes itself.
  if (CloseRequested)
    CloseRequested();
  else
    close();
}

void TfmTalmaroBook::closeEvent(QCloseEvent* event) {
  // Stored before the base class handles the event, which for a visible dialog goes on to reject()
  // and so to done().
  PostHeader();
  QDialog::closeEvent(event);
}

void TfmTalmaroBook::done(int result) {
  // Esc reaches this through reject(), without the Close button, so the header is stored here as
  // well.
  PostHeader();
  QDialog::done(result);
}

void ShowTalmaroBook(TTalmaroBookOptions options, QWidget* parent) {
  // The window lives on the stack and exec() blocks, so the objects the option pointers name must
  // stay alive until this returns.
  TfmTalmaroBook window(std::move(options), parent);
  window.exec();
}

}  // namespace talmaro
