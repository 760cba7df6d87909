/*
 * Runs a modal picker over the book's logic lines and hands back the chosen ids. Rows travel in
 * two steps: one SQL query fills a vector with the lines of the permitted types and working group,
 * and a pass in memory copies those that match the other filters into a second vector. The table
 * model keeps no rows of its own but reads that second vector directly, so each change to the list
 * has to be followed by a model reset, which Refilter does. The entry routines set the dialog up
 * before exec and ask it for ids afterwards, while it still exists.
 */
#include "setup/book/uSelectLogicLine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Shared by the edits' maximum length and the cut in FilterText, so both stop at the same count.
constexpr int kFilterLength = 30;
// The capitals a search edit shows at least: a typical line name.
constexpr int kSearchCharacters = 12;

// "(L.IdLogicLineType IN (1, 2, 5))" for the caller's types; the numbers
// are our own integers, never typed text.
QString TypeCondition(const std::vector<int>& types) {
  // An empty vector would give "IN ()", so Read calls this only when there is a type to list.
  QStringList numbers;
  for (int t : types) numbers << QString::number(t);
  return QStringLiteral("L.IdLogicLineType IN (%1)").arg(numbers.join(QStringLiteral(", ")));
}

// Expects a query with the id in the first column and the text in the second. On failure the error
// is logged and the result is empty, which leaves the combo box with just its blank entry.
std::vector<std::pair<int, QString>> Choices(const QSqlDatabase& db, const QString& sql) {
  std::vector<std::pair<int, QString>> out;
  QSqlQuery q(db);
  if (!q.exec(sql)) {
    qCWarning(lcBookEdit) << "picker choices not read:" << q.lastError().text();
    return out;
  }
  while (q.next()) out.emplace_back(q.value(0).toInt(), q.value(1).toString());
  return out;
}

}  // namespace

// ---- TLogicLinePickList ------------------------------------------------------

TLogicLinePickList::TLogicLinePickList(QSqlDatabase book) : book_(std::move(book)) { Read(); }

// The restriction is part of the SQL, so the rows are queried again; Read ends in Narrow, which
// puts the other filters back on the new rows.
void TLogicLinePickList::SetLineTypes(const std::vector<int>& types) {
  lineTypes_ = types;
  Read();
}

void TLogicLinePickList::SetWorkingGroup(std::optional<int> idWorkingGroup) {
  group_ = idWorkingGroup;
  Read();
}

// Works on the rows already read, so it can only narrow the caller's restriction, not widen it.
void TLogicLinePickList::SetLineType(std::optional<int> idLogicLineType) {
  type_ = idLogicLineType;
  Narrow();
}

void TLogicLinePickList::SetNameFilter(const QString& text) {
  name_ = text;
  Narrow();
}

void TLogicLinePickList::SetAliasFilter(const QString& text) {
  alias_ = text;
  Narrow();
}

// Resets the members directly instead of through the setters, so the rows are narrowed once and
// the book is queried only if a working group was set. The caller's line types stay in force.
void TLogicLinePickList::ClearSearch() {
  type_.reset();
  name_.clear();
  alias_.clear();
  if (group_) {
    group_.reset();
    Read();
  } else {
    Narrow();
  }
}

// Drops the two characters first and cuts last, so they don't use up the length: "ab%c?" becomes
// "ABC".
QString TLogicLinePickList::FilterText(const QString& typed) {
  QString out;
  for (QChar c : typed) {
    if (c == QLatin1Char('%') || c == QLatin1Char('?')) continue;
    out += c.toUpper();
  }
  return out.left(kFilterLength);
}

void TLogicLinePickList::Read() {
  // Emptied before the query, so a failed read shows no lines rather than those of the previous
  // restriction.
  read_.clear();
  // Sorted by the names as shown: the texts are bounded before the sort,
  // which then carries no more of a name.
  QString sql = QStringLiteral(
      "SELECT L.IdLogicLine, bounded(L.Name, 'LogicLines', 'Name') AS Name, "
      "bounded(L.Alias, 'LogicLines', 'Alias') AS Alias, "
      "bounded(LL.Description, 'LogicLineTypes', 'Description') AS Description, "
      "bounded(L.DisplayText, 'LogicLines', 'DisplayText') AS DisplayText, "
      "bounded(L.ShortDisplayText, 'LogicLines', 'ShortDisplayText') AS ShortDisplayText, L.IdLogicLineType "
      "FROM LogicLines L JOIN LogicLineTypes LL ON L.IdLogicLineType = LL.IdLogicLineType WHERE 1 = 1");
  // The "WHERE 1 = 1" above lets each condition be appended with its own AND, whether none, one or
  // both apply.
  if (!lineTypes_.empty()) sql += QStringLiteral(" AND ") + TypeCondition(lineTypes_);
  if (group_)
    sql += QStringLiteral(
        " AND L.IdLogicLine IN (SELECT LG.IdLogicLine FROM LogicLinesWG LG WHERE LG.IdWorkingGroup = ?)");
  sql += QStringLiteral(" ORDER BY Name");
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  q.prepare(sql);
  // Must be bound under the same condition that added the placeholder; it is the statement's only
  // one.
  if (group_) q.addBindValue(*group_);
  if (!q.exec()) {
    qCWarning(lcBookEdit) << "logic lines of the picker not read:" << q.lastError().text();
  } else {
    while (q.next()) {
      // The fields follow the order of the struct, not of the SELECT: column 3, the type's
      // description, comes after columns 4 and 5 because TypeName stands behind the two display
      // texts.
      read_.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(4).toString(),
                       q.value(5).toString(), q.value(3).toString(), q.value(6).toInt()});
    }
  }
  // Runs after a failed query too, so that the shown rows are emptied along with the read ones.
  Narrow();
}

// Copies the rows that pass in the order they were read, so the sorting by name survives. With
// type 2 and name "AB", a line "abc" of type 2 stays, while "CAB" is dropped because only the
// beginning counts.
void TLogicLinePickList::Narrow() {
  shown_.clear();
  for (const TLogicLinePickRow& row : read_) {
    if (type_ && row.IdLogicLineType != *type_) continue;
    if (!name_.isEmpty() && !row.Name.startsWith(name_, Qt::CaseInsensitive)) continue;
    if (!alias_.isEmpty() && !row.Alias.startsWith(alias_, Qt::CaseInsensitive)) continue;
    shown_.push_back(row);
  }
}

// Not limited to the caller's line types, so a choice here can leave the list empty.
std::vector<std::pair<int, QString>> TLogicLinePickList::LineTypeChoices() const {
  return Choices(book_, QStringLiteral("SELECT IdLogicLineType, Description FROM LogicLineTypes ORDER BY 1"));
}

std::vector<std::pair<int, QString>> TLogicLinePickList::WorkingGroupChoices() const {
  return Choices(book_, QStringLiteral("SELECT IdWorkingGroup, Name FROM WorkingGroup WHERE IdWorkingGroup IN "
                                       "(SELECT IdWorkingGroup FROM LogicLinesWG) ORDER BY Name"));
}

// ---- TLogicLinePickModel -----------------------------------------------------

TLogicLinePickModel::TLogicLinePickModel(TLogicLinePickList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// The list has already changed when this is called, so begin and end have nothing between them.
// The view loses its current row and selection, which is why Refilter sets a current row again.
void TLogicLinePickModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TLogicLinePickModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Rows().size());
}

// Counts the hidden id column as well.
int TLogicLinePickModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant TLogicLinePickModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the list as it is now, since the list can shrink before the view is
  // told by Reset.
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
  const TLogicLinePickRow& row = list_.Rows()[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case 0:
      return row.Name;
    case 1:
      return row.Alias;
    case 2:
      return row.DisplayText;
    case 3:
      return row.ShortDisplayText;
    case 4:
      return row.TypeName;
    case IdColumn:
      return row.IdLogicLine;
    default:
      return {};
  }
}

// The alias is shown under the heading "Description"; the id column has no heading.
QVariant TLogicLinePickModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return Translate(QStringLiteral("Name"));
    case 1:
      return Translate(QStringLiteral("Description"));
    case 2:
      return Translate(QStringLiteral("Display Text"));
    case 3:
      return Translate(QStringLiteral("Short Display Text"));
    case 4:
      return Translate(QStringLiteral("Type"));
    default:
      return {};
  }
}

// ---- TfmSelectLogicLine ------------------------------------------------------

TfmSelectLogicLine::TfmSelectLogicLine(TdmBook& book, QWidget* parent) : QDialog(parent), list_(book.Book()) {
  setObjectName(QStringLiteral("fmSelectLogicLine"));
  setWindowTitle(Translate(QStringLiteral("Select Logic Line")));
  resize(760, 520);

  // The filter in two rows: the search edits with room for a typical
  // name, then the choices and the clear button.
  paFilter = new QWidget(this);
  auto* filter = new QGridLayout(paFilter);
  filter->setContentsMargins(0, 0, 0, 0);
  edName = new QLineEdit(paFilter);
  edAlias = new QLineEdit(paFilter);
  for (QLineEdit* ed : {edName, edAlias}) {
    ed->setMaxLength(kFilterLength);
    ed->setMinimumWidth(ed->fontMetrics().horizontalAdvance(QLatin1Char('W')) * kSearchCharacters);
  }
  cbLineType = new QComboBox(paFilter);
  cbWorkingGroup = new QComboBox(paFilter);
  for (QComboBox* cb : {cbLineType, cbWorkingGroup}) cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  btClear = new QPushButton(Translate(QStringLiteral("Clear Search")), paFilter);
  filter->addWidget(new QLabel(Translate(QStringLiteral("Name:")), paFilter), 0, 0);
  filter->addWidget(edName, 0, 1);
  filter->addWidget(new QLabel(Translate(QStringLiteral("Description:")), paFilter), 0, 2);
  filter->addWidget(edAlias, 0, 3);
  filter->addWidget(new QLabel(Translate(QStringLiteral("Line Type:")), paFilter), 1, 0);
  filter->addWidget(cbLineType, 1, 1);
  filter->addWidget(new QLabel(Translate(QStringLiteral("Working Group")), paFilter), 1, 2);
  filter->addWidget(cbWorkingGroup, 1, 3);
  filter->addWidget(btClear, 1, 4);
  filter->setColumnStretch(1, 1);
  filter->setColumnStretch(3, 1);

  // The blank entry carries -1, which Refilter and the working group handler turn into "no
  // filter". It has to stay at index 0, because ClearSearch selects that index.
  cbLineType->addItem(QString(), -1);
  for (const auto& [id, text] : list_.LineTypeChoices()) cbLineType->addItem(text, id);
  cbWorkingGroup->addItem(QString(), -1);
  for (const auto& [id, text] : list_.WorkingGroupChoices()) cbWorkingGroup->addItem(text, id);

  model_ = new TLogicLinePickModel(list_, this);
  grid = new QTableView(this);
  grid->setModel(model_);
  // Has to follow setModel, since the header has no sections to hide before that.
  grid->setColumnHidden(TLogicLinePickModel::IdColumn, true);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();

  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(paFilter);
  layout->addWidget(grid, 1);
  layout->addLayout(buttons);

  // Cleans the edit while the user types. setText moves the cursor to the end, so its position is
  // put back, limited to the shorter text: "AB%" with the cursor at 3 becomes "AB" with the cursor
  // at 2.
  auto typed = [this](QLineEdit* ed) {
    const QString clean = TLogicLinePickList::FilterText(ed->text());
    if (clean != ed->text()) {
      const int pos = std::min(ed->cursorPosition(), static_cast<int>(clean.size()));
      ed->setText(clean);
      ed->setCursorPosition(pos);
    }
    Refilter();
  };
  // textEdited fires for user input only, so the setText inside the handler doesn't call it again.
  connect(edName, &QLineEdit::textEdited, this, [typed, this] { typed(edName); });
  connect(edAlias, &QLineEdit::textEdited, this, [typed, this] { typed(edAlias); });
  connect(cbLineType, &QComboBox::activated, this, [this] { Refilter(); });
  // The working group is passed on here and not in Refilter, because it costs a query and Refilter
  // runs on every keystroke.
  connect(cbWorkingGroup, &QComboBox::activated, this, [this] {
    const int group = cbWorkingGroup->currentData().toInt();
    list_.SetWorkingGroup(group < 0 ? std::nullopt : std::optional<int>(group));
    Refilter();
  });
  connect(btClear, &QPushButton::clicked, this, [this] { ClearSearch(); });
  connect(grid, &QTableView::doubleClicked, this, [this] { accept(); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The first fill, once all the widgets it reads from exist.
  Refilter();
}

void TfmSelectLogicLine::SetLineTypes(const std::vector<int>& types) {
  list_.SetLineTypes(types);
  Refilter();
}

void TfmSelectLogicLine::SetMultiSelect(bool multi) {
  grid->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Hides the panel only; Refilter still reads its edits and combo box.
void TfmSelectLogicLine::HideFilter(bool hide) { paFilter->setVisible(!hide); }

// Carries the panel's state into the list, then makes the view read it again. Each setter narrows
// the rows, and after the last one all three filters hold. Painting is off meanwhile, so the
// half-updated grid isn't drawn.
void TfmSelectLogicLine::Refilter() {
  const int type = cbLineType->currentData().toInt();
  list_.SetLineType(type < 0 ? std::nullopt : std::optional<int>(type));
  list_.SetNameFilter(edName->text());
  list_.SetAliasFilter(edAlias->text());
  setUpdatesEnabled(false);
  model_->Reset();
  FitColumns(grid, 1);
  // Selects the first row, so OK without a click returns the first line. In an empty list there is
  // no current row and CurrentId gives -1.
  if (model_->rowCount() > 0) grid->setCurrentIndex(model_->index(0, 0));
  setUpdatesEnabled(true);
}

// Clearing the edits and setting the combo boxes from code emits neither textEdited nor activated,
// so no handler runs in between. The list must be cleared as well, because Refilter doesn't pass
// on the working group.
void TfmSelectLogicLine::ClearSearch() {
  edName->clear();
  edAlias->clear();
  cbLineType->setCurrentIndex(0);
  cbWorkingGroup->setCurrentIndex(0);
  list_.ClearSearch();
  Refilter();
}

std::vector<int> TfmSelectLogicLine::SelectedIds() const {
  std::vector<int> ids;
  QModelIndexList rows = grid->selectionModel()->selectedRows();
  // Puts the ids in list order, whatever the order of the clicks: row 5 chosen before row 2 gives
  // the id of row 2 first.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : rows) ids.push_back(list_.Rows()[static_cast<size_t>(index.row())].IdLogicLine);
  return ids;
}

// The row index leads to the id through the shown rows, so it is valid only for the list as last
// filtered.
int TfmSelectLogicLine::CurrentId() const {
  const QModelIndex index = grid->currentIndex();
  if (!index.isValid() || index.row() >= static_cast<int>(list_.Rows().size())) return -1;
  return list_.Rows()[static_cast<size_t>(index.row())].IdLogicLine;
}

// ---- entry routines ----------------------------------------------------------

void SelectLogicLines(TdmBook& book, const std::vector<int>& lineTypes, bool dropMicLines, bool hideFilter,
                      std::vector<int>& result, QWidget* parent) {
  // Emptied before the dialog opens, so Cancel leaves no ids from an earlier call.
  result.clear();
  TfmSelectLogicLine dialog(book, parent);
  dialog.HideFilter(hideFilter);
  dialog.SetLineTypes(lineTypes);
  dialog.SetMultiSelect(true);
  if (dialog.exec() != QDialog::Accepted) return;
  // Remembers that a line was left out, so the message appears once after the loop. Of three
  // chosen lines with one microphone line, the caller gets two ids and the user one message.
  bool dropped = false;
  for (int id : dialog.SelectedIds()) {
    if (dropMicLines && book.LogicLineIsMic(id)) {
      dropped = true;
      continue;
    }
    result.push_back(id);
  }
  if (dropped)
    MessageDlg(
        Translate(QStringLiteral("Cannot create QX403MH output alarms! Selected logical lines will be ignored!")),
        MsgDlgType::Error, mbOK);
}

// Keeps the single selection set by the constructor. -1 also comes back when OK is pressed on an
// empty list.
int SelectLogicLineOfTypes(TdmBook& book, const std::vector<int>& lineTypes, bool hideFilter, QWidget* parent) {
  TfmSelectLogicLine dialog(book, parent);
  dialog.HideFilter(hideFilter);
  dialog.SetLineTypes(lineTypes);
  if (dialog.exec() != QDialog::Accepted) return -1;
  return dialog.CurrentId();
}

// The list of one type is never empty, so the restriction always applies.
int SelectLogicLineOfType(TdmBook& book, int lineType, bool hideFilter, QWidget* parent) {
  return SelectLogicLineOfTypes(book, {lineType}, hideFilter, parent);
}

}  // namespace talmaro
