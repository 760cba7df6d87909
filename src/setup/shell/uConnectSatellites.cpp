/*
 * Reads which MADI interfaces of the main frame's cards are linked to sub-frame cards, and lets
 * the user make, remove and configure those links. Free functions run the SQL and return plain
 * lists. The card picker and the main dialog find an entry by its row index, so list and widgets
 * are refilled together. Connecting and removing store the change through the kernel, then
 * RebuildRows reads the links back, so the screen follows the database and not the request. Failed
 * reads are logged and show as nothing; failed writes are also reported to the user.
 */
#include "setup/shell/uConnectSatellites.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/HardwareDialogParts.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "ui/BoundedStyle.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// The frames some other frame is master of.
const char* const kSubFrames = "SELECT IdSlaveRack FROM Racks WHERE IdMasterRack <> IdSlaveRack";

// Whether some main-frame card links interface Iface of card IdBoard.
const char* const kInterfaceLinked =
    "SELECT EXISTS (SELECT 1 FROM QXMADI WHERE (idSatBoard1 = ? AND idInterSatBoard1 = ?) OR "
    "(idSatBoard2 = ? AND idInterSatBoard2 = ?))";

// The argument is the opposite of the name: true means taken and gives the cancel icon, false
// gives the apply icon.
QIcon FreeIcon(bool used) {
  return QApplication::style()->standardIcon(used ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton);
}

}  // namespace

// 5 becomes " 5", 0 becomes " 0" and -3 stays "-3", so the sign and the blank take the same one
// place.
QString JetStr(int value) { return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value); }

QList<TFrameItem> SelectFrameItems(TSetupSession& session) {
  QSqlQuery q = OpenSql(session.Engine->ConnKernel(),
                        QStringLiteral("SELECT IdRack, Name, IdHWFrame, ClusterIP, IP1, IP2 FROM Rack ORDER BY Name"));
  QList<TFrameItem> items;
  // For a frame A with IdHWFrame 3 the text starts "A [ 3 ] Cluster IP= ". The blank before the 3
  // comes from JetStr, the one after it from the literal. A null address reads as an empty string
  // and leaves its label standing alone.
  while (q.next())
    items.append({q.value(0).toInt(), q.value(1).toString() + QStringLiteral(" [") + JetStr(q.value(2).toInt()) +
                                          QStringLiteral(" ]") + QStringLiteral(" Cluster IP= ") +
                                          q.value(3).toString() + QStringLiteral(" IP1=") + q.value(4).toString() +
                                          QStringLiteral(" IP2=") + q.value(5).toString()});
  return items;
}

// The nested kSubFrames select leaves out a frame that is merely its own master. Because it is
// used inside IN, a frame that occurs there several times is still listed once.
QList<TFrameItem> SubFrameItems(TSetupSession& session) {
  QSqlQuery q = OpenSql(session.Engine->ConnKernel(),
                        QStringLiteral("SELECT IdRack, Name, ") + FrameAddressSql(QStringLiteral("Rack")) +
                            QStringLiteral(" FROM Rack WHERE IdRack IN (") + QString::fromLatin1(kSubFrames) +
                            QStringLiteral(") ORDER BY IdRack"));
  QList<TFrameItem> items;
  while (q.next())
    items.append({q.value(0).toInt(),
                  q.value(1).toString() + QStringLiteral(" [") + q.value(2).toString() + QStringLiteral("]")});
  return items;
}

// Any one reason is enough. An active, unlinked interface 2 is used on model 11 but free on model
// 12; interface 1 depends on the two flags alone.
bool SubframeInterfaceUsed(int iface, int model, bool active, bool linked) {
  return linked || !active || (iface == 2 && model == 11);
}

// Works out for both interfaces whether they can still take a link. Interface 2 is also computed
// for a model 11 card, where SubframeInterfaceUsed reports it as used, so the picker can treat
// both models alike.
QList<TSubframeCard> SubframeCards(TSetupSession& session, int idRack) {
  const QSqlDatabase db = session.Engine->ConnKernel();
  QSqlQuery q = OpenSql(db,
                        QStringLiteral("SELECT b.IdBoard, b.RackSlot, b.BoardModel, bm.Model, bm.Description, "
                                       "q.InterMadi1, q.InterMadi2 FROM Board b "
                                       "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                                       "LEFT JOIN QXMADI q ON q.IdBoard = b.IdBoard "
                                       "WHERE b.IdRack = ? AND b.BoardModel IN (11, 12) ORDER BY b.IdRack, b.RackSlot"),
                        {idRack});
  QList<TSubframeCard> cards;
  while (q.next()) {
    TSubframeCard c;
    c.IdBoard = q.value(0).toInt();
    c.RackSlot = q.value(1).toInt();
    c.BoardModel = q.value(2).toInt();
    c.Model = q.value(3).toString();
    c.Description = q.value(4).toString();
    for (int iface : {1, 2}) {
      // Columns 5 and 6 hold InterMadi1 and InterMadi2, so 4 + iface picks the right one. A card
      // without a QXMADI row yields null here, which reads as 0, and so counts as switched off.
      const bool active = q.value(4 + iface).toInt() != 0;
      // A link is recorded in the row of the main-frame card, not in this card's own row, so it
      // has to be looked up by far end. The card and interface are bound twice because either link
      // of a main-frame card may point here.
      const bool linked =
          SqlValue(db, QString::fromLatin1(kInterfaceLinked), {c.IdBoard, iface, c.IdBoard, iface}).toInt();
      (iface == 1 ? c.Used1 : c.Used2) = SubframeInterfaceUsed(iface, c.BoardModel, active, linked);
    }
    cards.append(c);
  }
  return cards;
}

// Reads the cards of the frame in one query and looks up the far card of a link in a second one,
// once per linked interface. The order of the result is the row order of the panels in the main
// dialog.
QList<TSatelliteLink> SatelliteLinks(TSetupSession& session, int idRack) {
  const QSqlDatabase db = session.Engine->ConnKernel();
  QSqlQuery q =
      OpenSql(db,
              QStringLiteral(
                  "SELECT b.IdBoard, b.RackSlot, b.BoardModel, bm.Model, bm.Description, q.InterMadi1, q.InterMadi2, "
                  "q.BackupMode, q.idSatBoard1, q.idInterSatBoard1, q.idSatBoard2, q.idInterSatBoard2 FROM Board b "
                  "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                  "LEFT JOIN QXMADI q ON q.IdBoard = b.IdBoard "
                  "WHERE b.IdRack = ? AND b.BoardModel IN (11, 12) ORDER BY b.IdRack, b.RackSlot"),
              {idRack});
  QList<TSatelliteLink> links;
  while (q.next()) {
    // Model 12 yields two links, model 11 one. A frame with one card of each therefore gives three
    // entries.
    const int interfaces = q.value(2).toInt() == 12 ? 2 : 1;
    for (int iface = 1; iface <= interfaces; ++iface) {
      TSatelliteLink l;
      l.IDBoard = q.value(0).toInt();
      l.RackSlot = q.value(1).toInt();
      l.BoardModel = q.value(2).toInt();
      l.Model = q.value(3).toString();
      l.Description = q.value(4).toString();
      l.Interface = iface;
      // Column 5 for interface 1, column 6 for interface 2. With no QXMADI row the value is null
      // and the interface counts as disabled.
      l.Active = q.value(4 + iface).toInt() != 0;
      // BackupMode belongs to the card, so both interfaces of a model 12 card carry the same
      // value.
      l.Backup = q.value(7).toInt() != 0;
      // Columns 8 and 9 are the far card and far interface of link 1, columns 10 and 11 those of
      // link 2.
      const QVariant sat = q.value(iface == 1 ? 8 : 10);
      if (!sat.isNull()) {
        QSqlQuery s = OpenSql(db,
                              QStringLiteral("SELECT b.IdRack, b.RackSlot, b.BoardModel, bm.Model, bm.Description, "
                                             "r.Name, q.BackupMode FROM Board b "
                                             "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                                             "LEFT JOIN Rack r ON r.IdRack = b.IdRack "
                                             "LEFT JOIN QXMADI q ON q.IdBoard = b.IdBoard WHERE b.IdBoard = ?"),
                              {sat});
        // If the stored card no longer exists, the query has no row and the entry keeps its
        // defaults. Linked() is then false and the row is shown as unconnected.
        if (s.next()) {
          l.SatelliteID = s.value(0);
          l.SatBoard = sat.toInt();
          l.SatBoardSlot = s.value(1).toInt();
          l.SatBoardModel = s.value(2).toInt();
          l.SatModel = s.value(3).toString();
          l.SatBoardDescription = s.value(4).toString();
          // This comes from the outer query q, not from s: the far interface number is stored with
          // the main-frame card, next to the id of the far card.
          l.SatInterface = q.value(iface == 1 ? 9 : 11).toInt();
          l.SatDescription = s.value(5).toString();
          l.SatBackup = s.value(6).toInt() != 0;
        }
      }
      links.append(l);
    }
  }
  return links;
}

// --- Select Frame --------------------------------------------------------------

TfmSelectFrame::TfmSelectFrame(TSetupSession& session, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Translate(QStringLiteral("Select Frame")));
  auto* layout = new QVBoxLayout(this);
  cbFrame = new QComboBox(this);
  // As wide as its longest frame, so that the window opens that wide.
  KeepLongestItemWhole(*cbFrame);
  layout->addWidget(cbFrame);
  AddOkCancelRow(this, layout, btOK, &btCancel);
  try {
    for (const TFrameItem& item : SelectFrameItems(session)) cbFrame->addItem(item.Text, item.IdRack);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frames cannot be read:" << e.Message();
  }
  // A combo box makes its first added item current by itself. Clearing that forces a deliberate
  // choice, because OK stays off until an index of 0 or more is set.
  cbFrame->setCurrentIndex(-1);
  // The signal is connected after the reset above, so the button's first state has to be set by
  // hand.
  btOK->setEnabled(false);
  connect(cbFrame, &QComboBox::currentIndexChanged, this, [this](int index) { btOK->setEnabled(index >= 0); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The id travels as item data next to the text, so the sort order of the list doesn't matter.
int TfmSelectFrame::IdRack() const { return cbFrame->currentIndex() < 0 ? -1 : cbFrame->currentData().toInt(); }

// -1 stands for a cancelled dialog; callers test for 0 or more before they use the result.
int SelectFrame(TSetupSession& session, QWidget* parent) {
  TfmSelectFrame dialog(session, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.IdRack() : -1;
}

// --- the sub-frame card picker -----------------------------------------------------

TfmSelectSubframeBoard::TfmSelectSubframeBoard(TSetupSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(Translate(QStringLiteral("Select Frame Board (s)")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BoldLabel(Translate(QStringLiteral("Select Frame Board (s)")), this));
  cbFrame = new QComboBox(this);
  layout->addWidget(cbFrame);
  grid = new QTableWidget(0, 5, this);
  grid->setHorizontalHeaderLabels({Translate(QStringLiteral("Board Model")),
                                   Translate(QStringLiteral("Board Description")), Translate(QStringLiteral("Slot")),
                                   Translate(QStringLiteral("Interface 1")), Translate(QStringLiteral("Interface 2"))});
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setMinimumWidth(520);
  layout->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  btSelect1 = new QPushButton(Translate(QStringLiteral("Select Interface 1")), this);
  btSelect2 = new QPushButton(Translate(QStringLiteral("Select Interface 2")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addWidget(btSelect1);
  buttons->addWidget(btSelect2);
  buttons->addStretch();
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  try {
    for (const TFrameItem& item : SubFrameItems(session_)) cbFrame->addItem(item.Text, item.IdRack);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "sub-frames cannot be read:" << e.Message();
  }
  // The signals are connected further down, so the first frame's cards must be loaded by an
  // explicit call. With no sub-frame there is nothing to load, and UpdateButtons just switches
  // both select buttons off.
  if (cbFrame->count() > 0) {
    cbFrame->setCurrentIndex(0);
    LoadCards();
  } else {
    UpdateButtons();
  }
  // Unlike currentIndexChanged, activated is sent for a choice by the user and not for index
  // changes made in code. Code that sets the index must therefore call LoadCards itself.
  connect(cbFrame, &QComboBox::activated, this, [this] { LoadCards(); });
  connect(grid, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
  connect(btSelect1, &QPushButton::clicked, this, [this] {
    // Set before accept, because SelectSubframeBoard reads Interface() as soon as exec returns.
    interface_ = 1;
    accept();
  });
  connect(btSelect2, &QPushButton::clicked, this, [this] {
    interface_ = 2;
    accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmSelectSubframeBoard::~TfmSelectSubframeBoard() {
  // The grid goes with the dialog: its row changes must not call back.
  disconnect(grid, nullptr, this, nullptr);
}

// Refills cards_ and the grid together, since a grid row number is used as an index into cards_.
// The list is cleared before the read, so a failed query leaves an empty grid rather than the
// cards of the frame shown before.
void TfmSelectSubframeBoard::LoadCards() {
  cards_.clear();
  try {
    if (cbFrame->currentIndex() >= 0) cards_ = SubframeCards(session_, IdRack());
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "sub-frame cards cannot be read:" << e.Message();
  }
  // Going through zero rows drops the old items and the current cell, so no selection carries over
  // from another frame.
  grid->setRowCount(0);
  grid->setRowCount(static_cast<int>(cards_.size()));
  for (int row = 0; row < cards_.size(); ++row) {
    const TSubframeCard& c = cards_[row];
    grid->setItem(row, 0, new QTableWidgetItem(c.Model));
    grid->setItem(row, 1, new QTableWidgetItem(c.Description));
    grid->setItem(row, 2, new QTableWidgetItem(TdmKernel::SlotName(c.RackSlot)));
    for (int iface : {1, 2}) {
      const bool used = iface == 1 ? c.Used1 : c.Used2;
      auto* item =
          new QTableWidgetItem(FreeIcon(used), Translate(used ? QStringLiteral("Used") : QStringLiteral("Free")));
      // The interface number gives the column: 1 goes to column 3, 2 to column 4. The grid takes
      // ownership of the item.
      grid->setItem(row, 2 + iface, item);
    }
  }
  // The description takes the room the model, slot and interfaces leave.
  FitColumns(grid, 1);
  if (!cards_.isEmpty()) grid->setCurrentCell(0, 0);
  // Needed besides the signal from the grid: a frame without cards gets no current cell, and the
  // buttons must still be switched off.
  UpdateButtons();
}

int TfmSelectSubframeBoard::IdRack() const { return cbFrame->currentIndex() < 0 ? -1 : cbFrame->currentData().toInt(); }

// The upper bound matters while LoadCards runs, when grid and cards_ can briefly differ in length.
int TfmSelectSubframeBoard::IdBoard() const {
  const int row = grid->currentRow();
  return row >= 0 && row < cards_.size() ? cards_[row].IdBoard : -1;
}

// The range test is evaluated first in each condition and so guards the index into cards_. With no
// current row both buttons are off.
void TfmSelectSubframeBoard::UpdateButtons() {
  const int row = grid->currentRow();
  const bool card = row >= 0 && row < cards_.size();
  btSelect1->setEnabled(card && !cards_[row].Used1);
  btSelect2->setEnabled(card && !cards_[row].Used2);
}

// On cancel the three output arguments are left untouched, so the caller's starting values
// survive.
bool SelectSubframeBoard(TSetupSession& session, int& idRack, int& idBoard, int& iface, QWidget* parent) {
  TfmSelectSubframeBoard dialog(session, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  idRack = dialog.IdRack();
  idBoard = dialog.IdBoard();
  iface = dialog.Interface();
  return true;
}

// --- Connect Satellites ------------------------------------------------------

TfmConnectSatellites::TfmConnectSatellites(TSetupSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(Translate(QStringLiteral("Connect Satellites")));
  resize(720, 520);
  auto* layout = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  head->addWidget(new QLabel(Translate(QStringLiteral("Name:")), this), 0, 0);
  lbName = BoldLabel(QString(), this);
  head->addWidget(lbName, 0, 1);
  head->addWidget(new QLabel(Translate(QStringLiteral("Cluster IP:")), this), 1, 0);
  lbClusterIP = BoldLabel(QString(), this);
  head->addWidget(lbClusterIP, 1, 1);
  btSelectMainFrame = new QPushButton(Translate(QStringLiteral("Select Main Frame")), this);
  head->addWidget(btSelectMainFrame, 0, 2, 2, 1);
  head->setColumnStretch(1, 1);
  layout->addLayout(head);

  lbNoMainFrame = new QLabel(
      Translate(QStringLiteral("There is no main frame selected. Please select the MAIN frame of your configuration.")),
      this);
  lbNoMainFrame->setWordWrap(true);
  lbNoMainFrame->setAlignment(Qt::AlignCenter);
  // This notice and the scroll area below have the same stretch and take turns in the same place:
  // ShowFrame makes one visible and hides the other.
  layout->addWidget(lbNoMainFrame, 1);
  grid = new QScrollArea(this);
  grid->setWidgetResizable(true);
  layout->addWidget(grid, 1);
  AddOkCancelRow(this, layout, btOK, nullptr);
  connect(btSelectMainFrame, &QPushButton::clicked, this, &TfmConnectSatellites::SelectMainFrameClick);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  // Puts the dialog into its empty state, with the notice visible and an empty panel list. The
  // main frame itself is read later, when the dialog is first shown.
  ShowFrame(-1);
}

// The child widgets are destroyed by the base class, after the members of this class are gone. A
// signal sent during that time would run a slot on a half-destroyed dialog, so the connections are
// cut first.
TfmConnectSatellites::~TfmConnectSatellites() {
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TfmConnectSatellites::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void TfmConnectSatellites::Activate() {
  // Show events can come more than once, for example after hiding the window. The flag keeps a
  // later one from replacing a frame the user has chosen meanwhile.
  if (activated_) return;
  activated_ = true;
  int master = -1;
  try {
    master = session_.Kernel->GetMasterRackId();
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "main frame cannot be read:" << e.Message();
  }
  // If the read above failed, master is still -1 and the notice asking for a main frame appears.
  ShowFrame(master);
}

void TfmConnectSatellites::ShowFrame(int idRack) {
  bool found = false;
  try {
    QSqlQuery q = OpenSql(session_.Engine->ConnKernel(),
                          QStringLiteral("SELECT Name, ClusterIP FROM Rack WHERE IdRack = ?"), {idRack});
    if (q.next()) {
      found = true;
      lbName->setText(q.value(0).toString());
      lbClusterIP->setText(q.value(1).toString());
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame" << idRack << "cannot be read:" << e.Message();
  }
  // idRack_ is set only to a frame that was found, so RebuildRows can take -1 as "nothing to
  // read". A failed query is treated like a missing frame.
  idRack_ = found ? idRack : -1;
  if (!found) {
    lbName->clear();
    lbClusterIP->clear();
  }
  grid->setVisible(found);
  lbNoMainFrame->setVisible(!found);
  RebuildRows();
}

// Keeps links_ and panels_ in step: entry n of one describes entry n of the other, and the click
// handlers carry that n. Both are replaced here in one go, so call this after any change to the
// stored links.
void TfmConnectSatellites::RebuildRows() {
  links_.clear();
  try {
    if (idRack_ >= 0) links_ = SatelliteLinks(session_, idRack_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "links of frame" << idRack_ << "cannot be read:" << e.Message();
  }
  // The entries point to widgets that setWidget deletes below, so they must not outlive them.
  panels_.clear();
  rows_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rows_);
  for (int row = 0; row < links_.size(); ++row) {
    panels_.append(MakePanel(row, rows_));
    rowsLayout_->addWidget(panels_.last().Panel);
  }
  // The stretch takes the spare height; otherwise a few panels would be pulled apart to fill the
  // window.
  rowsLayout_->addStretch();
  grid->setWidget(rows_);  // the old panels go with the old widget
  selected_ = -1;
  // The selection returns to the first row after a rebuild. The number of rows may have changed,
  // so the old row number is not reused.
  SelectRow(links_.isEmpty() ? -1 : 0);
}

// Builds the widgets for one link and wires its buttons with the row number captured by value.
// That number stays right because a rebuild replaces the panels along with the list. Pointers for
// parts a row doesn't have stay null.
TSatellitePanel TfmConnectSatellites::MakePanel(int row, QWidget* parent) {
  const TSatelliteLink& l = links_[row];
  TSatellitePanel p;
  p.Panel = new QFrame(parent);
  p.Panel->setFrameShape(QFrame::StyledPanel);
  // Plain labels leave a mouse press unhandled, so it passes up to the panel and reaches
  // eventFilter. A press on a button is consumed there and doesn't select the row.
  p.Panel->installEventFilter(this);
  auto* layout = new QHBoxLayout(p.Panel);

  auto* card = new QGridLayout;
  card->addWidget(new QLabel(Translate(QStringLiteral("Board Slot ")) + TdmKernel::SlotName(l.RackSlot), p.Panel), 0,
                  0);
  card->addWidget(new QLabel(Translate(QStringLiteral("Model")) + QStringLiteral(" ") + l.Model, p.Panel), 0, 1);
  card->addWidget(new QLabel(l.Description, p.Panel), 1, 0, 1, 2);
  card->addWidget(
      new QLabel(Translate(QStringLiteral("Interface")) + QStringLiteral(" ") + QString::number(l.Interface), p.Panel),
      2, 0);
  p.Active = new QLabel(l.Active ? QString() : Translate(QStringLiteral("Interface Disabled")), p.Panel);
  card->addWidget(p.Active, 2, 1);
  p.Backup = new QLabel(l.Backup ? Translate(QStringLiteral("Backup")) : QString(), p.Panel);
  card->addWidget(p.Backup, 3, 0);
  // Configuration applies to the whole card, so a model 12 card offers the button on its first
  // panel and not on its second.
  if (l.Interface == 1) {
    p.ConfigBoard = new QToolButton(p.Panel);
    p.ConfigBoard->setText(Translate(QStringLiteral("Config Board")));
    p.ConfigBoard->setToolTip(Translate(QStringLiteral("Config Board")));
    p.ConfigBoard->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(p.ConfigBoard, &QToolButton::clicked, this, [this, row] { ConfigBoardClick(row, false); });
    card->addWidget(p.ConfigBoard, 3, 1);
  }
  layout->addLayout(card, 1);

  p.ConnectTo = new QPushButton(Translate(QStringLiteral("Connect To...")), p.Panel);
  // Hidden until SelectRow turns it on for the selected panel.
  p.ConnectTo->setVisible(false);
  connect(p.ConnectTo, &QPushButton::clicked, this, [this, row] { ConnectToClick(row); });
  layout->addWidget(p.ConnectTo);

  if (l.Linked()) {
    p.Satellite = new QFrame(p.Panel);
    p.Satellite->setFrameShape(QFrame::StyledPanel);
    auto* sat = new QGridLayout(p.Satellite);
    sat->addWidget(
        new QLabel(Translate(QStringLiteral("Board Slot ")) + TdmKernel::SlotName(l.SatBoardSlot), p.Satellite), 0, 0);
    sat->addWidget(new QLabel(Translate(QStringLiteral("Model")) + QStringLiteral(" ") + l.SatModel, p.Satellite), 0,
                   1);
    sat->addWidget(new QLabel(l.SatBoardDescription, p.Satellite), 1, 0, 1, 2);
    sat->addWidget(
        new QLabel(Translate(QStringLiteral("Interface")) + QStringLiteral(" ") + QString::number(l.SatInterface),
                   p.Satellite),
        2, 0);
    sat->addWidget(
        new QLabel(Translate(QStringLiteral("Sub Frame")) + QStringLiteral(" ") + l.SatDescription, p.Satellite), 2, 1);
    p.SatBackup = new QLabel(l.SatBackup ? Translate(QStringLiteral("Backup")) : QString(), p.Satellite);
    sat->addWidget(p.SatBackup, 3, 0);
    p.SatConfigBoard = new QToolButton(p.Satellite);
    p.SatConfigBoard->setText(Translate(QStringLiteral("Config Board")));
    p.SatConfigBoard->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(p.SatConfigBoard, &QToolButton::clicked, this, [this, row] { ConfigBoardClick(row, true); });
    sat->addWidget(p.SatConfigBoard, 3, 1);
    p.Remove = new QToolButton(p.Satellite);
    p.Remove->setText(Translate(QStringLiteral("Remove")));
    p.Remove->setToolTip(Translate(QStringLiteral("Delete Connection")));
    p.Remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    p.Remove->setIcon(QApplication::style()->standardIcon(QStyle::SP_TrashIcon));
    connect(p.Remove, &QToolButton::clicked, this, [this, row] { RemoveClick(row); });
    sat->addWidget(p.Remove, 4, 0, 1, 2);
    layout->addWidget(p.Satellite, 1);
  } else {
    // Takes the place of the satellite frame with the same stretch, so the card part keeps a
    // similar width in linked and unlinked rows.
    layout->addStretch(1);
  }
  return p;
}

// Only notes which panel was pressed and selects it. The result of the base class is returned, so
// the event still goes on to its normal handling.
bool TfmConnectSatellites::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    for (int row = 0; row < panels_.size(); ++row)
      if (panels_[row].Panel == watched) SelectRow(row);
  return QDialog::eventFilter(watched, event);
}

// Goes through all panels, so the former selection is undone in the same pass. With -1 no index
// matches and no panel is marked.
void TfmConnectSatellites::SelectRow(int row) {
  selected_ = row;
  for (int i = 0; i < panels_.size(); ++i) {
    panels_[i].ConnectTo->setVisible(i == row);
    panels_[i].Panel->setFrameShadow(i == row ? QFrame::Sunken : QFrame::Raised);
    panels_[i].Panel->setLineWidth(i == row ? 2 : 1);
  }
}

void TfmConnectSatellites::SelectMainFrameClick() {
  const int idRack = SelectFrame(session_, this);
  if (idRack >= 0) {
    try {
      session_.Kernel->SetMasterRack(idRack);
    } catch (const EDatabaseError& e) {
      qCWarning(lcSetup) << "main frame" << idRack << "not stored:" << e.Message();
      MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    }
  }
  ShowFrame(idRack);
}

void TfmConnectSatellites::ConnectToClick(int row) {
  // The handlers are public and may be called with any row, so the index is checked before links_
  // and panels_ are read.
  if (row < 0 || row >= links_.size()) return;
  // A copy, so that the values stay the same while the modal dialogs below run their own event
  // loops.
  const TSatelliteLink link = links_[row];
  if (!link.Active) {
    MessageDlg(Translate(QStringLiteral("Can\u00B4t use this interface because is disabled.")), MsgDlgType::Error,
               mbCancel);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Connect Board with any subframe board?")), MsgDlgType::Warning, mbYesNo,
                 mbNo) != mrYes)
    return;
  QPushButton* button = panels_[row].ConnectTo;
  button->setEnabled(false);
  int idRack = -1, idBoard = -1, iface = 1;
  const bool chosen = SelectSubframeBoard(session_, idRack, idBoard, iface, this);
  button->setEnabled(true);
  // RemoveClick passes -1 as the far card to clear a link. Stopping here keeps a missing card from
  // being stored as a removal.
  if (!chosen || idBoard < 0) return;
  try {
    // The last argument tells which interface of the main-frame card is meant: true for 1, false
    // for 2. The far interface is passed as its number.
    session_.Kernel->SetMadiSatellite(link.IDBoard, idBoard, iface, link.Interface == 1);
    qCInfo(lcSetup) << "MADI card" << link.IDBoard << "interface" << link.Interface << "linked to card" << idBoard
                    << "interface" << iface;
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "link not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // Runs after a failed store too, so the panels show what the database really holds.
  RebuildRows();
}

void TfmConnectSatellites::RemoveClick(int row) {
  if (row < 0 || row >= links_.size()) return;
  const TSatelliteLink link = links_[row];
  if (MessageDlg(Translate(QStringLiteral("Really Remove Link?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  try {
    // Card and interface -1 clear the link. The main-frame side is named as in ConnectToClick, so
    // the other interface of a model 12 card is not addressed.
    session_.Kernel->SetMadiSatellite(link.IDBoard, -1, -1, link.Interface == 1);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "link not removed:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  RebuildRows();
}

void TfmConnectSatellites::ConfigBoardClick(int row, bool satellite) {
  if (row < 0 || row >= links_.size()) return;
  const TSatelliteLink link = links_[row];
  // May be null: the second interface of a card has no button of its own, and an unlinked row has
  // none for the satellite.
  QToolButton* image = satellite ? panels_[row].SatConfigBoard : panels_[row].ConfigBoard;
  if (image) image->setEnabled(false);
  // Both branches open the same dialog, for the far or the near card, with a title such as
  // "Model-Description". The result says whether anything was saved.
  const bool saved =
      satellite
          ? ShowSpecialBoards(session_, link.SatBoard, link.SatBoardModel,
                              link.SatModel + QStringLiteral("-") + link.SatBoardDescription, link.SatBoardSlot, this)
          : ShowSpecialBoards(session_, link.IDBoard, link.BoardModel,
                              link.Model + QStringLiteral("-") + link.Description, link.RackSlot, this);
  // The rebuild deletes the old panels, and with them the button image points to. Returning here
  // keeps it from being touched afterwards.
  if (saved) {
    RebuildRows();
    return;
  }
  if (image) image->setEnabled(true);
}

void ShowConnectSatellites(TSetupSession& session, QWidget* parent) {
  TfmConnectSatellites dialog(session, parent);
  dialog.exec();
}

}  // namespace talmaro
