/*
 * Searches one kind of item in a working group of the book, or the working groups themselves, and
 * selects the pick in a combo box handed in by the caller. Each change in a search box goes to the
 * row list, which queries the database again and drops rows whose access profile is refused. The
 * dialog then resets its table model, which reads straight from that list and keeps no rows of its
 * own. Selecting a row looks its id up among the combo box's items and closes the dialog.
 */
#include "setup/book/uLVCSearch.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/udmXYPanel.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Per mode: the columns (target id, name, alias, profile, and for input
// lines the IO id and the line type), the tables and their join, and the
// table alias whose Name and Alias are searched.
struct TSearchQuery {
  const char* select;
  // Has to end inside a WHERE clause, because Refresh appends its conditions starting with AND.
  // That is why the working groups entry carries WHERE 1 = 1.
  const char* from;
  const char* alias;
};

// Indexed by mode minus one, so the order of the entries must follow the mode numbers. Refresh
// reads the six columns by position; an entry without a value for one selects 0 or NULL to keep
// the places.
const TSearchQuery kQueries[] = {
    {"SELECT L.IdWorkingGroup, L.Name, L.Alias, 0, NULL, NULL", "FROM WorkingGroup L WHERE 1 = 1", "L"},
    {"SELECT L.IdHwLogicLine, L.Name, L.Alias, L.IdAccessProfile, L.IdHwLogicIO, L.IdLogicLineType",
     "FROM LogicLines L, LogicLinesWG LLL WHERE L.IdLogicLine = LLL.IdLogicLine AND LLL.IdWorkingGroup = :Group "
     "AND L.IdLogicLineType IN (1,3,4,8,9)",
     "L"},
    {"SELECT LL.IdHwLogicLine, LL.Name, LL.Alias, LL.IdAccessProfile, NULL, LL.IdLogicLineType",
     "FROM LogicLines LL, LogicLineTypes T, LogicLinesWG LLL WHERE LL.IdLogicLineType = T.IdLogicLineType "
     "AND LL.IdLogicLine = LLL.IdLogicLine AND LLL.IdWorkingGroup = :Group AND LL.IdLogicLineType IN (2,3,4,5,8)",
     "LL"},
    {"SELECT S.IdHwActionTake, S.Name, S.Alias, S.IdAccessProfile, NULL, NULL",
     "FROM Salvos S, SalvosWG SS WHERE S.IdSalvo = SS.IdSalvo AND SS.IdWorkingGroup = :Group", "S"},
    {"SELECT M.IdHwAction, M.Name, M.Alias, M.IdAccessProfile, NULL, NULL",
     "FROM Macros M, MacrosWG MM WHERE M.IdMacro = MM.IdMacro AND MM.IdWorkingGroup = :Group", "M"},
};

}  // namespace

// --- the rows ---------------------------------------------------------------------

TSearchList::TSearchList(QSqlDatabase book, int idWorkingGroup, int mode, std::function<bool(int)> profileAllowed)
    : book_(std::move(book)), group_(idWorkingGroup), mode_(mode), profileAllowed_(std::move(profileAllowed)) {}

// The list holds a single filter, shared with SetDescriptionText: the later call replaces the
// earlier one, and an empty text removes it.
void TSearchList::SetNameText(const QString& text) {
  filterColumn_ = text.isEmpty() ? QString() : QStringLiteral("Name");
  filterText_ = text;
  Refresh();
}

void TSearchList::SetDescriptionText(const QString& text) {
  filterColumn_ = text.isEmpty() ? QString() : QStringLiteral("Alias");
  filterText_ = text;
  Refresh();
}

// Empties the rows first, so a failed refresh leaves an empty list and not the previous result.
// True means that the query ran, even if no row was kept.
bool TSearchList::Refresh() {
  rows_.clear();
  // The mode indexes kQueries below, so a number outside the table has to be stopped here.
  if (mode_ < smWorkingGroups || mode_ > smMacros) {
    qCWarning(lcBookEdit) << "search: no such kind of search" << mode_;
    return false;
  }
  const TSearchQuery& q = kQueries[mode_ - 1];
  const QString a = QString::fromLatin1(q.alias);
  QString sql = QString::fromLatin1(q.select) + QLatin1Char(' ') + QString::fromLatin1(q.from) +
                QStringLiteral(" AND (UPPER(%1.Name) LIKE :Name OR UPPER(%1.Alias) LIKE :Alias)").arg(a);
  // The column is one of two fixed names; the typed text is only bound.
  if (!filterColumn_.isEmpty()) sql += QStringLiteral(" AND UPPER(%1.%2) LIKE :Text").arg(a, filterColumn_);
  sql += QStringLiteral(" ORDER BY %1.Name").arg(a);
  QSqlQuery query(book_);
  if (!query.prepare(sql)) {
    qCWarning(lcBookEdit) << "search: the query was not prepared:" << query.lastError().text();
    return false;
  }
  // Without a valid group NULL is bound; a comparison with NULL matches nothing, so the list comes
  // back empty. The working groups query has no :Group placeholder to bind.
  if (mode_ != smWorkingGroups) query.bindValue(QStringLiteral(":Group"), group_ > 0 ? QVariant(group_) : QVariant());
  // These two bare wildcards match any text but not NULL, so an item is left out only when its
  // name and alias are both NULL.
  query.bindValue(QStringLiteral(":Name"), QStringLiteral("%"));
  query.bindValue(QStringLiteral(":Alias"), QStringLiteral("%"));
  // Matches the beginning of the column, ignoring case through UPPER on both sides: typing "ca"
  // binds "CA%", which finds "Cam 1" but not "Main cam".
  if (!filterColumn_.isEmpty())
    query.bindValue(QStringLiteral(":Text"), QString(filterText_.toUpper() + QLatin1Char('%')));
  if (!query.exec()) {
    qCWarning(lcBookEdit) << "search: the query failed:" << query.lastError().text();
    return false;
  }
  while (query.next()) {
    TSearchRow r;
    r.Id = query.value(0).toInt();
    r.Name = query.value(1).toString();
    r.Alias = query.value(2).toString();
    r.IdAccessProfile = query.value(3).toInt();
    // Profile 0, which is also what a NULL reads as, means no restriction. Without a callback
    // nothing is filtered.
    if (mode_ != smWorkingGroups && profileAllowed_ && r.IdAccessProfile != 0 && !profileAllowed_(r.IdAccessProfile))
      continue;
    // Bidirectional, conference and type-8 inputs are picked by their IO
    // half.
    const int type = query.value(5).toInt();
    // For example, an input of type 3 with line id 12 and IO id 40 is listed as 40, while one of
    // type 1 keeps 12. The mode is tested because the other queries return NULL in column 4.
    if (mode_ == smInputLines && (type == 3 || type == 4 || type == 8)) r.Id = query.value(4).toInt();
    rows_.push_back(std::move(r));
  }
  return true;
}

// --- the window ------------------------------------------------------------------

class TfmLVcSearch::TRowsModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the list, so the list must stay alive as long as the model is read.
  TRowsModel(const TSearchList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.Rows().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const TSearchRow& r = list_.Rows()[static_cast<size_t>(index.row())];
    return index.column() == 0 ? r.Name : r.Alias;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section == 0 ? Translate(QStringLiteral("Name")) : Translate(QStringLiteral("Description"));
  }
  // Called after the list has already changed. The reset makes the view fetch everything again and
  // drops its current row and selection.
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TSearchList& list_;
};

TfmLVcSearch::TfmLVcSearch(QSqlDatabase book, int idWorkingGroup, int mode, QComboBox* target, const QString& caption,
                           std::function<bool(int)> profileAllowed, QWidget* owner)
    : QDialog(owner), List(std::move(book), idWorkingGroup, mode, std::move(profileAllowed)), target_(target) {
  setObjectName(QStringLiteral("fmLVcSearch"));
  setWindowTitle(Translate(QStringLiteral("Search View")));
  // Item data that holds no TObjectID gives -1.
  ItemId = [](const QVariant& data) { return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : -1; };
  auto* layout = new QVBoxLayout(this);
  lbDesc = new QLabel(QStringLiteral("< %1 >").arg(caption), this);
  lbDesc->setObjectName(QStringLiteral("lbDesc"));
  layout->addWidget(lbDesc);
  auto* form = new QFormLayout;
  EdName = new QLineEdit(this);
  EdName->setObjectName(QStringLiteral("EdName"));
  EdDescription = new QLineEdit(this);
  EdDescription->setObjectName(QStringLiteral("EdDescription"));
  form->addRow(Translate(QStringLiteral("Name:")), EdName);
  form->addRow(Translate(QStringLiteral("Description:")), EdDescription);
  layout->addLayout(form);
  model_ = new TRowsModel(List, this);
  RxDBGrid = new QTableView(this);
  RxDBGrid->setObjectName(QStringLiteral("RxDBGrid"));
  RxDBGrid->setModel(model_);
  RxDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  RxDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  RxDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RxDBGrid->horizontalHeader()->setStretchLastSection(true);
  RxDBGrid->verticalHeader()->hide();
  layout->addWidget(RxDBGrid, 1);
  auto* buttons = new QHBoxLayout;
  sbSelect = new QPushButton(Translate(QStringLiteral("Select")), this);
  sbSelect->setObjectName(QStringLiteral("sbSelect"));
  sbSelect->setToolTip(Translate(QStringLiteral("Select current line")));
  sbClose = new QPushButton(Translate(QStringLiteral("Exit")), this);
  sbClose->setObjectName(QStringLiteral("sbClose"));
  buttons->addStretch();
  buttons->addWidget(sbSelect);
  buttons->addWidget(sbClose);
  layout->addLayout(buttons);
  connect(EdName, &QLineEdit::textChanged, this, [this](const QString& text) {
    List.SetNameText(text);
    ShowRows();
  });
  connect(EdDescription, &QLineEdit::textChanged, this, [this](const QString& text) {
    List.SetDescriptionText(text);
    ShowRows();
  });
  connect(sbSelect, &QPushButton::clicked, this, &TfmLVcSearch::sbSelectClick);
  connect(RxDBGrid, &QTableView::doubleClicked, this, &TfmLVcSearch::sbSelectClick);
  connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);
  // The first fill, with no filter set, so the dialog opens with the whole list.
  List.Refresh();
  ShowRows();
  // Comes before the widening, since a fixed size set afterwards would undo it.
  resize(460, 420);
  // Wider where a name or description needs it.
  WidenForColumns(*this, RxDBGrid);
}

TfmLVcSearch::~TfmLVcSearch() = default;

// Must follow each refresh of the list, or the view would go on using the old row count. Selecting
// the first row also makes it current, so Select works at once on the first match.
void TfmLVcSearch::ShowRows() {
  model_->Reload();
  FitColumns(RxDBGrid, 1);
  if (model_->rowCount() > 0) RxDBGrid->selectRow(0);
}

// Returns the index of the first item with this id, or -1 when there is no target or no match.
int TfmLVcSearch::FindItemById(int id) const {
  if (!target_) return -1;
  for (int i = 0; i < target_->count(); ++i)
    if (ItemId(target_->itemData(i)) == id) return i;
  return -1;
}

// Serves both the button and a double click, and reads the current row. With no current row the
// index is -1 and the dialog stays open.
void TfmLVcSearch::sbSelectClick() {
  const int row = RxDBGrid->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(List.Rows().size())) return;
  // An id that the combo box does not hold gives -1, which clears its selection; the dialog is
  // accepted all the same.
  if (target_) target_->setCurrentIndex(FindItemById(List.Rows()[static_cast<size_t>(row)].Id));
  accept();
}

}  // namespace talmaro
