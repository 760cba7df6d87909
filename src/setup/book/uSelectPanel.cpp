// The salvo / macro picker and the key action type question.

#include "setup/book/uSelectPanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// Reads the rows once; later filtering works in memory. Any kind other than ppkMacros lists the
// salvos.
TPanelPickList::TPanelPickList(const QSqlDatabase& book, int kind) {
  const QString sql = kind == ppkMacros ? QStringLiteral("SELECT IdMacro As ID, Name, Alias FROM macros ORDER BY Name")
                                        : QStringLiteral("SELECT IdSalvo As ID, Name, Alias FROM salvos ORDER BY Name");
  try {
    QSqlQuery q = OpenSql(book, sql);
    while (q.next()) read_.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
  } catch (const EDatabaseError& e) {
    // The error ends here, so when the query can't be opened the dialog still appears, with an
    // empty list.
    qCWarning(lcBookEdit) << "the salvos or macros could not be listed:" << e.Message();
  }
  shown_ = read_;
}

// Starts from the full set each time, so shortening a filter brings rows back. Both beginnings
// must match, in either letter case, and the order by name is kept.
void TPanelPickList::SetFilters(const QString& name, const QString& alias) {
  shown_.clear();
  for (const TPanelPickRow& row : read_)
    if (row.Name.startsWith(name, Qt::CaseInsensitive) && row.Alias.startsWith(alias, Qt::CaseInsensitive))
      shown_.push_back(row);
}

namespace {

// A filter edit: upper case, at most 30 characters.
QLineEdit* FilterEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(30);
  // Room for a dozen characters of the filter.
  edit->setMinimumWidth(12 * edit->fontMetrics().horizontalAdvance(QLatin1Char('0')));
  // setText doesn't emit textEdited, so the handler isn't entered twice, but it does emit
  // textChanged, which the dialog uses to refilter.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
      // setText would leave the cursor at the end. Typing "x" after the "A" of "ABC" gives "AXBC"
      // with the cursor still at 2.
      const int cursor = edit->cursorPosition();
      edit->setText(upper);
      edit->setCursorPosition(cursor);
    }
  });
  return edit;
}

}  // namespace

TfmSelectPanel::TfmSelectPanel(TdmBook& book, int kind, bool multiple, QWidget* parent, TdmResources* resources)
    : QDialog(parent), list_(book.Book(), kind), multiple_(multiple) {
  setObjectName(QStringLiteral("fmSelectPanel"));
  setWindowTitle(Translate(QStringLiteral("Select ")));
  const bool macros = kind == ppkMacros;
  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  lbPicture = new QLabel(this);
  lbPicture->setObjectName(QStringLiteral("lbPicture"));
  // Without resources the label simply stays empty.
  if (resources) {
    const TImageList& images = resources->imSalvos;
    const size_t index = macros ? 6 : 9;
    // The bounds check covers a shorter image list: with 9 images, index 6 for macros exists but
    // index 9 for salvos doesn't, and the label stays empty.
    if (index < images.size()) lbPicture->setPixmap(images[index]);
  }
  head->addWidget(lbPicture);
  head->addWidget(new QLabel(Translate(macros ? QStringLiteral("Macros") : QStringLiteral("Salvos")), this));
  head->addStretch();
  layout->addLayout(head);
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(Translate(QStringLiteral("Name:")), this));
  edName = FilterEdit(this, "edName");
  filters->addWidget(edName);
  filters->addWidget(new QLabel(Translate(QStringLiteral("Description:")), this));
  edAlias = FilterEdit(this, "edAlias");
  filters->addWidget(edAlias);
  btClear = new QPushButton(Translate(QStringLiteral("Clear Search")), this);
  btClear->setObjectName(QStringLiteral("btClear"));
  // Push buttons in a dialog are auto-default, so otherwise Enter in a filter edit could press
  // this one and wipe the search.
  btClear->setAutoDefault(false);
  filters->addWidget(btClear);
  layout->addLayout(filters);
  grid = new QTreeWidget(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setRootIsDecorated(false);
  grid->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Description"))});
  // Has to agree with multiple_, by which Result decides whether to read the selection or the
  // current item.
  grid->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  layout->addWidget(grid);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));
  // textChanged also fires for changes made by code, so the clear button below needs no refilter
  // of its own.
  connect(edName, &QLineEdit::textChanged, this, [this] { Refilter(); });
  connect(edAlias, &QLineEdit::textChanged, this, [this] { Refilter(); });
  connect(btClear, &QPushButton::clicked, this, [this] {
    edName->clear();
    edAlias->clear();
  });
  connect(grid, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Fills the grid before the width is adjusted, so the columns already hold their texts.
  Refilter();
  resize(460, 380);
  // Wider where a name or description needs it.
  WidenForColumns(*this, grid);
}

// Rebuilds all items, so a multiple selection doesn't survive a change of filter; the first row is
// selected instead.
void TfmSelectPanel::Refilter() {
  list_.SetFilters(edName->text(), edAlias->text());
  grid->clear();
  for (const TPanelPickRow& row : list_.Rows()) {
    auto* item = new QTreeWidgetItem(grid, {row.Name, row.Alias});
    // The id travels with the item, so Result needs no lookup in the list.
    item->setData(0, Qt::UserRole, row.Id);
  }
  FitColumns(grid, 1);
  if (grid->topLevelItemCount() > 0) grid->setCurrentItem(grid->topLevelItem(0));
}

// In single mode the result always has exactly one element, -1 for Cancel or an empty list. In
// multiple mode "nothing chosen" is an empty vector.
std::vector<int> TfmSelectPanel::Result(bool ok) const {
  if (!ok) return multiple_ ? std::vector<int>{} : std::vector<int>{-1};
  if (!multiple_) {
    const QTreeWidgetItem* item = grid->currentItem();
    return {item ? item->data(0, Qt::UserRole).toInt() : -1};
  }
  std::vector<int> ids;
  // The ids come in the order selectedItems gives them; they aren't sorted by row.
  for (const QTreeWidgetItem* item : grid->selectedItems()) ids.push_back(item->data(0, Qt::UserRole).toInt());
  return ids;
}

bool PickSalvosOrMacros(TdmBook& book, int kind, bool multiple, std::vector<int>& ids, QWidget* parent,
                        TdmResources* resources) {
  TfmSelectPanel dialog(book, kind, multiple, parent, resources);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Overwrites the caller's ids after Cancel too: with -1 in single mode, with nothing in multiple
  // mode. The return value tells Cancel from OK.
  ids = dialog.Result(ok);
  return ok;
}

// Cancel and OK without a selection both return an empty vector.
std::vector<int> PickSalvos(TdmBook& book, QWidget* parent, TdmResources* resources) {
  std::vector<int> ids;
  PickSalvosOrMacros(book, ppkSalvos, true, ids, parent, resources);
  return ids;
}

std::vector<int> PickMacros(TdmBook& book, QWidget* parent, TdmResources* resources) {
  std::vector<int> ids;
  PickSalvosOrMacros(book, ppkMacros, true, ids, parent, resources);
  return ids;
}

// Single mode delivers one element, so Cancel arrives here as -1; the test for empty only guards
// front().
int PickSalvo(TdmBook& book, QWidget* parent, TdmResources* resources) {
  std::vector<int> ids;
  PickSalvosOrMacros(book, ppkSalvos, false, ids, parent, resources);
  return ids.empty() ? -1 : ids.front();
}

int PickMacro(TdmBook& book, QWidget* parent, TdmResources* resources) {
  std::vector<int> ids;
  PickSalvosOrMacros(book, ppkMacros, false, ids, parent, resources);
  return ids.empty() ? -1 : ids.front();
}

TfmSelectActionType::TfmSelectActionType(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmSelectActionType"));
  setWindowTitle(Translate(QStringLiteral("Select Action Type")));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(Translate(QStringLiteral("Select Action Type For Current Key")), this);
  auto* radios = new QVBoxLayout(box);
  rgType = new QButtonGroup(this);
  const char* const items[] = {"Salvo", "Macro", "Input Line", "Output Line", "User"};
  for (int i = 0; i < 5; ++i) {
    auto* radio = new QRadioButton(Translate(QLatin1String(items[i])), box);
    radio->setObjectName(QStringLiteral("rbType%1").arg(i + 1));
    // Ids run from 1 for "Salvo" to 5 for "User". They start at 1 because AskKeyActionType returns
    // 0 for Cancel. The order of the items thus fixes the returned numbers.
    rgType->addButton(radio, i + 1);
    radios->addWidget(radio);
  }
  // With one button checked from the start, the exclusive group always has an answer when OK is
  // pressed.
  rgType->button(1)->setChecked(true);
  layout->addWidget(box);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// checkedId is -1 when no button is checked; that case counts as type 1.
int TfmSelectActionType::Chosen() const { return rgType->checkedId() > 0 ? rgType->checkedId() : 1; }

// Returns 1 to 5 for the chosen type, or 0 after Cancel.
int AskKeyActionType(QWidget* parent) {
  TfmSelectActionType dialog(parent);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : 0;
}

}  // namespace talmaro
