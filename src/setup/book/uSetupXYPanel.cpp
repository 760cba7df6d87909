// "Setup XY Panel" and "Select XY Panel To Setup".

#include "setup/book/uSetupXYPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uAddUserToPanel.h"
#include "setup/book/uSelectLogicLine.h"
#include "setup/book/uSelectPanel.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// Each tree node keeps its page number under this role. Headings carry 0, the pages 1..10.
constexpr int kPageRole = Qt::UserRole + 1;

// The pictures of the keys: 0 a blank key, 1..5 one colour per key type.
QIcon KeyImage(int index) {
  static const QColor colours[] = {Qt::lightGray,
                                   QColor(0xd0, 0x60, 0x30),
                                   QColor(0x30, 0x90, 0x50),
                                   QColor(0x30, 0x60, 0xc0),
                                   QColor(0xc0, 0xa0, 0x20),
                                   QColor(0x80, 0x40, 0xa0)};
  // Any number outside 0..5 becomes the blank key, so the table is not read past its six colours.
  if (index < 0 || index > 5) index = 0;
  QPixmap pixmap(24, 24);
  // A new QPixmap holds undefined pixels; without this fill the corners outside the rounded
  // rectangle would show them.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(colours[index]);
  painter.setPen(Qt::darkGray);
  // The rectangle runs from 1 to 23 in a picture of 24, which leaves room for the outline on every
  // side.
  painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  return QIcon(pixmap);
}

const char* ListCaption(int page) {
  switch (page) {
    case xlInputs:
      return "Available input list for current user";
    case xlOutputs:
      return "Available output list for current user";
    case xlSalvos:
      return "Available salvos list for current user";
    default:
      return "Available macros list for current user";
  }
}

}  // namespace

// ---- TXYListModel -------------------------------------------------------------

void TXYListModel::SetItems(std::vector<TXYListItem> items, bool lines) {
  // The reset makes the view forget its current row, so a caller that wants to keep the place must
  // read it first, as LoadList does. The flag changes inside the reset too, because the third
  // column's heading depends on it.
  beginResetModel();
  items_ = std::move(items);
  lines_ = lines;
  endResetModel();
}

int TXYListModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent must answer 0.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int TXYListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TXYListModel::data(const QModelIndex& index, int role) const {
  // Only text is given out. The row is checked against the present list before items_ is indexed.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const TXYListItem& item = items_[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case 0:
      return item.Name;
    case 1:
      return item.Alias;
    default:
      return item.Third;
  }
}

QVariant TXYListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return Translate(QStringLiteral("Name"));
    case 1:
      return Translate(QStringLiteral("Description"));
    default:
      // The third column means different things: the type of a line, or whether a salvo or macro
      // asks for confirmation.
      return Translate(lines_ ? QStringLiteral("Type") : QStringLiteral("Ask Confirmation"));
  }
}

// ---- TfmSetupXYPanel ----------------------------------------------------------

TfmSetupXYPanel::TfmSetupXYPanel(TdmBook& book, TdmXYPanel& module, QWidget* parent, TdmResources* resources)
    : QDialog(parent),
      book_(book),
      module_(module),
      resources_(resources),
      setup_(book.Book(), module.CurrentPanelId()) {
  // Setup_ has already taken the module's current panel in the initialiser list, so the panel must
  // be open before this window is made.
  setObjectName(QStringLiteral("fmSetupXYPanel"));
  setWindowTitle(Translate(QStringLiteral("Setup XY Panel")));
  auto* layout = new QVBoxLayout(this);

  auto* head = new QFormLayout;
  lbName = new QLabel(module_.Panel().Name, this);
  lbName->setObjectName(QStringLiteral("lbName"));
  lbIP = new QLabel(module_.Panel().IP, this);
  lbIP->setObjectName(QStringLiteral("lbIP"));
  // The edit starts from the panel's row and goes back into it only in done().
  edAlias = new QLineEdit(module_.Panel().Alias, this);
  edAlias->setObjectName(QStringLiteral("edAlias"));
  SetBookNameEdit(edAlias, 30);
  head->addRow(Translate(QStringLiteral("Panel Name:")), lbName);
  head->addRow(Translate(QStringLiteral("IP:")), lbIP);
  head->addRow(Translate(QStringLiteral("Description:")), edAlias);
  layout->addLayout(head);

  auto* userRow = new QHBoxLayout;
  userRow->addWidget(new QLabel(Translate(QStringLiteral("Select User To Setup")), this));
  cbUser = new QComboBox(this);
  cbUser->setObjectName(QStringLiteral("cbUser"));
  cbUser->setMinimumWidth(180);
  userRow->addWidget(cbUser);
  btUsers = new QPushButton(Translate(QStringLiteral("Panel Users Setup")), this);
  btUsers->setObjectName(QStringLiteral("btUsers"));
  // A push button in a QDialog is an auto default button, so Enter in the description edit could
  // press it. The other push buttons of this window switch this off as well.
  btUsers->setAutoDefault(false);
  userRow->addWidget(btUsers);
  userRow->addStretch();
  layout->addLayout(userRow);

  auto* body = new QHBoxLayout;
  tvPages = new QTreeWidget(this);
  tvPages->setObjectName(QStringLiteral("tvPages"));
  tvPages->setHeaderHidden(true);
  tvPages->setMaximumWidth(200);
  // With no parent node the item goes to the top level of the tree. Page 0 marks a heading, which
  // has nothing of its own to show.
  auto node = [this](QTreeWidgetItem* under, const char* text, int page) {
    auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tvPages);
    item->setText(0, Translate(QLatin1String(text)));
    item->setData(0, kPageRole, page);
    return item;
  };
  // The number, not the place in the tree, decides what opens: the user page stands first but is
  // page 10, shown with the keys.
  node(nullptr, "User Page", 10);
  QTreeWidgetItem* content = node(nullptr, "Panel Content", 0);
  node(content, "Inputs", 1);
  node(content, "Outputs", 2);
  node(content, "Salvos", 3);
  node(content, "Macros", 4);
  QTreeWidgetItem* buttons = node(nullptr, "Panel Buttons", 0);
  node(buttons, "Input Page", 5);
  node(buttons, "Output Page", 6);
  node(buttons, "Salvos Page", 7);
  node(buttons, "Macros Page", 8);
  node(buttons, "Idle Page", 9);
  // Every page's name shows whole in the tree's own font, the tree open
  // (it stays disabled until a user is chosen).
  tvPages->expandAll();
  // QTreeView makes sizeHintForColumn protected, while QAbstractItemView has it public, hence the
  // call through the base class.
  const QAbstractItemView& view = *tvPages;  // the column's width with its indentation
  const int treeWidth = view.sizeHintForColumn(0) + 2 * tvPages->frameWidth() +
                        tvPages->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvPages);
  tvPages->setMinimumWidth(treeWidth);
  // The limit of 200 set above must give way when the names need more. A needed width of 168
  // leaves it at 200; one of 248 raises it to 248.
  tvPages->setMaximumWidth(std::max(treeWidth, tvPages->maximumWidth()));
  tvPages->setEnabled(false);
  body->addWidget(tvPages);

  pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("pages"));
  // ShowPage picks these three by index, so the order in which they are added must stay: empty,
  // list, keys.
  pages->addWidget(new QWidget(pages));  // 0: empty

  auto* listPage = new QWidget(pages);
  auto* listLayout = new QVBoxLayout(listPage);
  lbListCaption = new QLabel(listPage);
  lbListCaption->setObjectName(QStringLiteral("lbListCaption"));
  listLayout->addWidget(lbListCaption);
  auto* toolBar = new QHBoxLayout;
  // Each call appends to the tool bar, so the order of the calls is the order of the buttons.
  auto tool = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(listPage);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(Translate(QLatin1String(hint)));
    b->setIcon(style()->standardIcon(icon));
    toolBar->addWidget(b);
    return b;
  };
  btAddItem = tool("btAddItem", "Add Item", QStyle::SP_FileDialogNewFolder);
  btDeleteItem = tool("btDeleteItem", "Delete Item", QStyle::SP_TrashIcon);
  btUp = tool("btUp", "Move Up", QStyle::SP_ArrowUp);
  btDown = tool("btDown", "Move Down", QStyle::SP_ArrowDown);
  toolBar->addStretch();
  listLayout->addLayout(toolBar);
  grList = new QTableView(listPage);
  grList->setObjectName(QStringLiteral("grList"));
  // The view does not own its model; the parent given here deletes the model together with the
  // grid.
  model_ = new TXYListModel(grList);
  grList->setModel(model_);
  grList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Delete and move work on the one current row, so no more than one can be selected.
  grList->setSelectionMode(QAbstractItemView::SingleSelection);
  grList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grList->horizontalHeader()->setStretchLastSection(true);
  grList->verticalHeader()->hide();
  listLayout->addWidget(grList);
  pages->addWidget(listPage);  // 1: the lists

  auto* keyPage = new QWidget(pages);
  auto* keyGrid = new QGridLayout(keyPage);
  // Keys count from 0 in the code and from 1 in captions and object names. Six stand in a row: n =
  // 7 is "btKey8" in row 1, column 1.
  for (int n = 0; n < kXYPanelKeys; ++n) {
    auto* box = new QWidget(keyPage);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    TKeyControls& k = keys[static_cast<size_t>(n)];
    k.Key = new QToolButton(box);
    k.Key->setObjectName(QStringLiteral("btKey%1").arg(n + 1));
    k.Key->setText(QString::number(n + 1));
    k.Key->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    k.Key->setMinimumSize(64, 48);
    k.Type = new QLabel(box);
    k.Type->setObjectName(QStringLiteral("lbKeyType%1").arg(n + 1));
    k.Type->setToolTip(Translate(QStringLiteral("Key Type")));
    k.Action = new QLabel(box);
    k.Action->setObjectName(QStringLiteral("lbKeyAction%1").arg(n + 1));
    k.Action->setToolTip(Translate(QStringLiteral("Key Action")));
    k.Empty = new QPushButton(Translate(QStringLiteral("Empty Key")), box);
    k.Empty->setObjectName(QStringLiteral("btEmptyKey%1").arg(n + 1));
    k.Empty->setAutoDefault(false);
    boxLayout->addWidget(k.Key, 0, Qt::AlignHCenter);
    boxLayout->addWidget(k.Type);
    boxLayout->addWidget(k.Action);
    boxLayout->addWidget(k.Empty);
    keyGrid->addWidget(box, n / 6, n % 6);
    // N is captured by value, because the loop variable is gone by the time a key is clicked.
    connect(k.Key, &QToolButton::clicked, this, [this, n] { KeyClick(n); });
    connect(k.Empty, &QPushButton::clicked, this, [this, n] { EmptyKeyClick(n); });
  }
  pages->addWidget(keyPage);  // 2: the keys
  body->addWidget(pages, 1);
  layout->addLayout(body, 1);

  auto* foot = new QHBoxLayout;
  foot->addStretch();
  btClose = new QPushButton(Translate(QStringLiteral("Close")), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setAutoDefault(false);
  foot->addWidget(btClose);
  layout->addLayout(foot);

  // The activated signal comes only from a choice by the person, not from clear() or
  // setCurrentIndex(). FillUsers and SetUser can therefore change the box without coming back
  // here.
  connect(cbUser, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) SetUser(cbUser->itemData(index).toInt());
  });
  connect(btUsers, &QPushButton::clicked, this, [this] { UsersClick(); });
  // Clearing the current item, as UsersClick does, sends a null item, which must not open a page.
  connect(tvPages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ShowPage(item->data(0, kPageRole).toInt());
  });
  connect(btAddItem, &QToolButton::clicked, this, [this] { AddItemClick(); });
  connect(btDeleteItem, &QToolButton::clicked, this, [this] { DeleteItemClick(); });
  connect(btUp, &QToolButton::clicked, this, [this] { MoveClick(true); });
  connect(btDown, &QToolButton::clicked, this, [this] { MoveClick(false); });
  connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
  // No user is chosen for the person, not even a panel's only one: the
  // pages stay closed until a user is chosen in the list.
  FillUsers();
  resize(900, 560);
}

void TfmSetupXYPanel::FillUsers() {
  // The chosen user is taken from setup_, since clear() empties the box.
  const int current = setup_.User();
  cbUser->clear();
  for (const auto& [id, name] : module_.Users()) cbUser->addItem(name, id);
  // Qt makes the first entry added to an empty box current, so "nobody" has to be set explicitly.
  // A user who has left the panel is not found and also gives -1, which UsersClick looks for.
  cbUser->setCurrentIndex(current >= 0 ? cbUser->findData(current) : -1);
}

// Both headings carry page 0; asking for 0 gives the first one that has children, "Panel Content".
// An unknown page gives null.
QTreeWidgetItem* TfmSetupXYPanel::PageNode(int page) const {
  for (QTreeWidgetItemIterator it(tvPages); *it; ++it)
    if ((*it)->data(0, kPageRole).toInt() == page && (page != 0 || (*it)->childCount() > 0)) return *it;
  return nullptr;
}

void TfmSetupXYPanel::SetUser(int idUser) {
  // This comes before ShowPage, which reads the lists and keys through setup_ and so needs the new
  // user there.
  setup_.SetUser(idUser);
  const int index = cbUser->findData(idUser);
  if (index >= 0 && cbUser->currentIndex() != index) cbUser->setCurrentIndex(index);
  tvPages->setEnabled(true);
  tvPages->expandAll();
  // The page that was open is read again for the new user. Before the first page is opened page_
  // is 0 and the empty page stays.
  if (page_ > 0) ShowPage(page_);
}

// Catches database errors only; other exceptions pass through. After a refusal the callers carry
// on, so a variable the job was to fill keeps the value it had before: an empty list in LoadList,
// the old row in MoveClick.
bool TfmSetupXYPanel::Change(const std::function<void()>& job) {
  try {
    job();
    return true;
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "XY panel" << setup_.PanelId() << "could not be changed:" << e.Message();
    MessageDlg(Translate(QStringLiteral("The panel could not be changed: ")) + e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
}

void TfmSetupXYPanel::ShowPage(int page) {
  TWaitCursor wait;
  // A heading shows the empty page but leaves page_ on the last real page.
  if (page <= 0) {
    pages->setCurrentIndex(0);
    return;
  }
  // LoadList reads page_, so it is set first.
  page_ = page;
  if (page <= 4) {
    pages->setCurrentIndex(1);
    LoadList();
  } else {
    pages->setCurrentIndex(2);
    // The key rows go by a page type rather than by the page number, hence the conversion. If
    // loading fails, ShowKeys draws whatever keys setup_ holds.
    Change([&] { setup_.LoadKeys(XYPageTypeOfPage(page)); });
    ShowKeys();
  }
}

void TfmSetupXYPanel::LoadList() {
  if (page_ < 1 || page_ > 4) return;
  lbListCaption->setText(Translate(QLatin1String(ListCaption(page_))));
  // Read before SetItems, whose reset clears the current row.
  const int row = grList->currentIndex().row();
  std::vector<TXYListItem> items;
  Change([&] { items = setup_.List(page_); });
  // Inputs and outputs, pages 1 and 2, are lists of lines; salvos and macros are not.
  model_->SetItems(std::move(items), page_ <= xlOutputs);
  // Keeps the place as far as the new list allows. Row 4 of five, once deleted, becomes row 3 of
  // four; no current row (-1) becomes row 0. An empty list is left out, because clamp needs an
  // upper bound not below the lower one.
  if (model_->rowCount() > 0) grList->selectRow(std::clamp(row, 0, model_->rowCount() - 1));
}

void TfmSetupXYPanel::ShowKeys() {
  // Draws from setup_ without reading the book, so the keys must have been loaded or changed there
  // first.
  for (int n = 0; n < kXYPanelKeys; ++n) {
    const TXYPanelKey& key = setup_.Keys()[static_cast<size_t>(n)];
    TKeyControls& k = keys[static_cast<size_t>(n)];
    k.Key->setIcon(KeyImage(XYKeyImage(key)));
    // The number cannot be read back from an icon, so the button carries it as a property too.
    k.Key->setProperty("image", XYKeyImage(key));
    k.Type->setText(key.TypeText);
    k.Action->setText(key.ActionText);
  }
}

void TfmSetupXYPanel::KeyClick(int n) {
  if (page_ < 5) return;
  int type = setup_.KeyType(n);
  // A key that has a type goes straight to the picker of that type; the type is asked for only
  // when it is 0.
  if (type == 0) type = AskKeyActionType(this);
  // Stays -1 unless a picker answers. Cancel in the type question gives type 0, which falls to the
  // default case and ends at the test below with nothing changed.
  int id = -1;
  switch (type) {
    case xktSalvo:
      id = PickSalvo(book_, this, resources_);
      break;
    case xktMacro:
      id = PickMacro(book_, this, resources_);
      break;
    case xktInput:
      id = SelectLogicLineOfTypes(book_, XYInputLineTypes(), true, this);
      break;
    case xktOutput:
      id = SelectLogicLineOfTypes(book_, XYOutputLineTypes(), true, this);
      break;
    case xktUser:
      id = PickPanelUser(book_, setup_.PanelId(), this);
      break;
    default:
      break;
  }
  if (id < 0) return;
  Change([&] { setup_.AssignKey(n, type, id); });
  ShowKeys();
}

void TfmSetupXYPanel::EmptyKeyClick(int n) {
  if (page_ < 5) return;
  // The key is emptied at once, without a question.
  Change([&] { setup_.EmptyKey(n); });
  ShowKeys();
}

void TfmSetupXYPanel::AddItemClick() {
  if (page_ < 1 || page_ > 4) return;
  std::vector<int> ids;
  switch (page_) {
    case xlInputs:
      SelectLogicLines(book_, XYInputLineTypes(), false, false, ids, this);
      break;
    case xlOutputs:
      SelectLogicLines(book_, XYOutputLineTypes(), false, false, ids, this);
      break;
    case xlSalvos:
      ids = PickSalvos(book_, this, resources_);
      break;
    default:
      ids = PickMacros(book_, this, resources_);
      break;
  }
  // Nothing picked means nothing is written, but the list is still read again.
  if (!ids.empty()) Change([&] { setup_.AddItems(page_, ids); });
  LoadList();
}

void TfmSetupXYPanel::DeleteItemClick() {
  if (page_ < 1 || page_ > 4) return;
  if (model_->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Don`t exist data")), MsgDlgType::Warning, mbOK);
    return;
  }
  // With no current row (-1) the first item is the one deleted. The second bound keeps the index
  // inside the list.
  const int row = std::max(0, grList->currentIndex().row());
  const int id = model_->Items()[static_cast<size_t>(std::min(row, model_->rowCount() - 1))].Id;
  Change([&] { setup_.DeleteItem(page_, id); });
  LoadList();
}

void TfmSetupXYPanel::MoveClick(bool up) {
  if (page_ < 1 || page_ > 4) return;
  const int row = grList->currentIndex().row();
  // Starts as the old row, so that after a refused move the selection goes back to where it was.
  int moved = row;
  Change([&] { moved = setup_.MoveItem(page_, row, up); });
  LoadList();
  // LoadList has just selected the old row number, where another item may now stand; this follows
  // the moved item, so that repeated clicks keep moving it.
  if (moved >= 0 && moved < model_->rowCount()) grList->selectRow(moved);
}

void TfmSetupXYPanel::UsersClick() {
  ShowPanelUsers(book_, setup_.PanelId(), this);
  // FillUsers reads the module's user list, so that list is refreshed first.
  Change([&] { module_.RefreshUsers(); });
  FillUsers();
  if (setup_.User() >= 0 && cbUser->currentIndex() < 0) {
    // The user set up here was taken off the panel: the keys and lists shown
    // were theirs, and nothing may be changed for them until another user is
    // chosen.
    setup_.SetUser(-1);
    // Besides clearing the mark, this lets a later click on the same node count as a change and
    // open its page; the tree sends no signal for a node that is already current.
    tvPages->setCurrentItem(nullptr);
    tvPages->setEnabled(false);
    // With 0 here the next SetUser leaves the empty page up until a page is picked.
    page_ = 0;
    pages->setCurrentIndex(0);
    return;
  }
  if (page_ > 0) ShowPage(page_);
}

void TfmSetupXYPanel::done(int result) {
  // Close, Esc and the window's close button all end in done(), so the description is stored
  // whichever way the window goes. A failed store is reported by Change, and the window still
  // closes.
  module_.Panel().Alias = edAlias->text();
  Change([&] { module_.PostPanel(); });
  QDialog::done(result);
}

// ---- Select XY Panel To Setup ---------------------------------------------------

TfmSelectXYPanel::TfmSelectXYPanel(const std::vector<TKernelXYPanel>& panels, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmSelectXYPanel"));
  setWindowTitle(Translate(QStringLiteral("Select XY Panel To Setup")));
  auto* layout = new QVBoxLayout(this);
  grPanels = new QTreeWidget(this);
  grPanels->setObjectName(QStringLiteral("grPanels"));
  grPanels->setRootIsDecorated(false);
  grPanels->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("IP")),
                             Translate(QStringLiteral("Mask")), Translate(QStringLiteral("Gateway")),
                             Translate(QStringLiteral("PanelModel"))});
  for (const TKernelXYPanel& p : panels) {
    auto* item = new QTreeWidgetItem(grPanels, {p.Name, p.IP, p.Mask, p.Gateway, p.PanelModel});
    // The id rides on the first column, where Chosen() reads it.
    item->setData(0, Qt::UserRole, p.IdKXYPanel);
  }
  // With the first row current, OK has an answer even when nothing was clicked.
  if (grPanels->topLevelItemCount() > 0) grPanels->setCurrentItem(grPanels->topLevelItem(0));
  layout->addWidget(grPanels);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grPanels, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(560, 300);
}

int TfmSelectXYPanel::Chosen() const {
  const QTreeWidgetItem* item = grPanels->currentItem();
  // An empty grid has no current item and gives -1, the same answer as Cancel.
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int SelectXYPanel(TdmBook& book, QWidget* parent) {
  std::vector<TKernelXYPanel> panels;
  try {
    panels = AvailableKernelXYPanels(book.Book());
  } catch (const EDatabaseError& e) {
    // The list stays empty after a failed read, so the person gets the message below while the
    // reason goes to the log.
    qCWarning(lcBookEdit) << "the kernel XY panels could not be listed:" << e.Message();
  }
  if (panels.empty()) {
    MessageDlg(Translate(QStringLiteral("No XY Panels available!")), MsgDlgType::Warning, mbCancel);
    return -1;
  }
  TfmSelectXYPanel dialog(panels, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

bool ShowSetupXYPanel(TdmBook& book, int idKXYPanel, QWidget* parent, TdmResources* resources) {
  // Owns a module only when the book has none. It is declared before the form, which keeps a
  // reference to the module, and so is destroyed after it.
  std::unique_ptr<TdmXYPanel> local;
  TdmXYPanel* module = book.XYPanelModule();
  try {
    if (!module) {
      local = std::make_unique<TdmXYPanel>(&book.Engine());
      module = local.get();
    }
    // Must succeed before the form is built, because the form takes the panel current in the
    // module.
    if (!module->OpenPanel(idKXYPanel)) {
      MessageDlg(Translate(QStringLiteral("The XY panel is not in the hardware system.")), MsgDlgType::Error, mbOK);
      return false;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "XY panel" << idKXYPanel << "could not be opened:" << e.Message();
    MessageDlg(Translate(QStringLiteral("The XY panel could not be opened: ")) + e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  TfmSetupXYPanel form(book, *module, parent, resources);
  form.exec();
  // True says that the window was shown, not that anything was changed.
  return true;
}

}  // namespace talmaro
