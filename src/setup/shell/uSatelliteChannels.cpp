/*
 * Shows the cards of one sub-frame as a strip of panels, compares the sub-frame's line count with
 * the capacity of its links, and stores channel counts and the work mode through the kernel once
 * the user confirms them. LoadFrame is the central path: it fills boards_, sizes_ and mode_ from
 * the database and then redraws the dialog from them. The panels in panels_ run parallel to
 * boards_, and selected_ is an index into both. After a card has been changed, ReloadSelecting
 * loads the frame again and finds the card by its id, because the reload rebuilds both lists.
 */
#include "setup/shell/uSatelliteChannels.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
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
#include "setup/shell/uConnectSatellites.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

constexpr int kStripColumns = 10;

// The SQL below repeats the numbers 11 and 12, so a change to this set has to be made there as
// well.
bool IsMadi(int model) { return model == 11 || model == 12; }

// The frame's cards that some link names.
const char* const kSatelliteCard =
    "(b.IdBoard IN (SELECT idSatBoard1 FROM QXMADI WHERE idSatBoard1 IS NOT NULL) OR "
    "b.IdBoard IN (SELECT idSatBoard2 FROM QXMADI WHERE idSatBoard2 IS NOT NULL))";

// Places kSatelliteCard between head and tail. The head must therefore end in AND or AND NOT, and
// the query must give Board the alias b. The IS NOT NULL tests inside the condition matter for the
// negated form: a single null in an IN list would make NOT yield null for each unmatched card and
// drop it from the result.
QString Sql(const char* head, const char* tail = "") {
  return QString::fromLatin1(head) + QString::fromLatin1(kSatelliteCard) + QString::fromLatin1(tail);
}

}  // namespace

QString SatelliteStateText(int state) {
  switch (state) {
    case ssLinked:
      return Translate(QStringLiteral("Linked"));
    case ssDisabled:
      return Translate(QStringLiteral("Disabled"));
    default:
      return Translate(QStringLiteral("Free"));
  }
}

// Works in a fixed order: start values by model, then links, then the two InterMadi flags, then
// the channel counts. Later steps rely on the Used flags left by earlier ones, so the blocks
// cannot be swapped freely.
void ComputeSatelliteBoard(TSatelliteBoard& b, const std::function<int(int, int)>& countLines) {
  b.State1 = ssFree;
  b.State2 = ssFree;
  // Used begins as true for an interface the model does not have. Model 12 starts with both false,
  // model 11 with only Used2 true, and a card that is not MADI with both true.
  b.Used1 = !IsMadi(b.BoardModel);
  b.Used2 = b.BoardModel != 12;
  // Either link of a main-frame card may end on either interface of this card, so both Int values
  // are compared. With Int1 = -1 and Int2 = 1, the second link marks interface 1 as linked.
  if (b.Int1 == 1 || b.Int2 == 1) {
    b.Used1 = true;
    b.State1 = ssLinked;
  }
  if (b.Int1 == 2 || b.Int2 == 2) {
    b.Used2 = true;
    b.State2 = ssLinked;
  }
  if (!b.Used1) b.Used1 = b.InterMadi1;
  if (!b.Used2) b.Used2 = b.InterMadi2;
  // Comes after the link test on purpose of order: a cleared flag gives ssDisabled even where a
  // link had just set ssLinked.
  if (!b.InterMadi1) b.State1 = ssDisabled;
  if (!b.InterMadi2) b.State2 = ssDisabled;
  // The callback is asked only for an interface whose Used flag is still false; otherwise the
  // count is 0.
  b.NChannels1 = b.Used1 ? 0 : countLines(b.IdBoard, 1);
  b.NChannels2 = b.Used2 ? 0 : countLines(b.IdBoard, 2);
}

// Joins two sets with UNION: cards that have a QXMADI row, with their flags and links, and other
// cards without one, which get fixed zeros and -1. A card of model 11, 12, 20, 30 or 31 without a
// QXMADI row appears in neither. Both halves must keep the same column order, since the loop reads
// by position, and idRack is bound once for each half. Needs a session with a kernel.
QList<TSatelliteBoard> SatelliteBoards(TSetupSession& session, int idRack) {
  QSqlQuery q = OpenSql(
      session.Engine->ConnKernel(),
      QStringLiteral(
          "SELECT b.IdRack, b.IdBoard, b.RackSlot, b.BoardModel, bm.Model, bm.Description, q.InterMadi1, q.InterMadi2, "
          "COALESCE((SELECT m.IdBoard FROM QXMADI m WHERE m.idSatBoard1 = b.IdBoard LIMIT 1), -1), "
          "COALESCE((SELECT m.idInterSatBoard1 FROM QXMADI m WHERE m.idSatBoard1 = b.IdBoard LIMIT 1), -1), "
          "COALESCE((SELECT m.IdBoard FROM QXMADI m WHERE m.idSatBoard2 = b.IdBoard LIMIT 1), -1), "
          "COALESCE((SELECT m.idInterSatBoard2 FROM QXMADI m WHERE m.idSatBoard2 = b.IdBoard LIMIT 1), -1) "
          "FROM Board b INNER JOIN QXMADI q ON q.IdBoard = b.IdBoard "
          "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel WHERE b.IdRack = ? "
          "UNION "
          "SELECT b.IdRack, b.IdBoard, b.RackSlot, b.BoardModel, bm.Model, bm.Description, 0, 0, -1, -1, -1, -1 "
          "FROM Board b LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
          "WHERE b.IdRack = ? AND b.BoardModel NOT IN (11, 12, 20, 30, 31) "
          "AND b.IdBoard NOT IN (SELECT IdBoard FROM QXMADI) "
          "ORDER BY 1, 3"),
      {idRack, idRack});
  QList<TSatelliteBoard> boards;
  while (q.next()) {
    TSatelliteBoard b;
    b.IdRack = q.value(0).toInt();
    b.IdBoard = q.value(1).toInt();
    b.RackSlot = q.value(2).toInt();
    b.BoardModel = q.value(3).toInt();
    b.Model = q.value(4).toString();
    b.Description = q.value(5).toString();
    b.InterMadi1 = q.value(6).toInt() != 0;
    b.InterMadi2 = q.value(7).toInt() != 0;
    b.IdBoard1 = q.value(8).toInt();
    b.Int1 = q.value(9).toInt();
    b.IdBoard2 = q.value(10).toInt();
    b.Int2 = q.value(11).toInt();
    boards.append(b);
  }
  // The rows are all copied and the query is closed before the loop below calls into the kernel,
  // so no cursor stays open across those calls.
  q.finish();
  TdmKernel& kernel = *session.Kernel;
  for (TSatelliteBoard& b : boards)
    ComputeSatelliteBoard(b, [&kernel](int idBoard, int iface) { return kernel.CountMadiLines(idBoard, iface); });
  return boards;
}

// Cards named by a link and the remaining cards are measured apart: the remaining ones make up
// BoardInfo and RouterSize, the linked MADI cards make up LinkSize. MAX with two arguments takes
// the larger direction of each card, so one with 16 inputs and 32 outputs counts as 32. MADI cards
// without a link are counted by their KernelPhysicalLine rows instead of by their model.
TSubframeSizes SubframeSizes(TSetupSession& session, int idRack) {
  const QSqlDatabase db = session.Engine->ConnKernel();
  TSubframeSizes sizes;
  // Identical rows of the two parts are listed once.
  QSqlQuery q = OpenSql(
      db,
      Sql("SELECT ls.Description, SUM(MAX(bm.NumInputs, bm.NumOutputs)) FROM Board b "
          "INNER JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
          "INNER JOIN LineStyles ls ON ls.IdLineStyle = bm.IdLineStyle "
          "WHERE b.IdRack = ? AND b.BoardModel NOT IN (11, 12) AND MAX(bm.NumInputs, bm.NumOutputs) > 0 AND NOT ") +
          Sql(" GROUP BY ls.Description "
              "UNION "
              "SELECT ls.Description, COUNT(*) FROM KernelPhysicalLine k "
              "INNER JOIN Board b ON b.IdBoard = k.IdBoard "
              "INNER JOIN LineStyles ls ON ls.IdLineStyle = k.LineStyle "
              "WHERE b.IdRack = ? AND b.BoardModel IN (11, 12) AND k.IOType = 1 AND NOT ",
              " GROUP BY ls.Description ORDER BY 1, 2"),
      {idRack, idRack});
  while (q.next()) {
    sizes.BoardInfo.append({q.value(0).toString(), q.value(1).toInt()});
    // Summed from the rows that fill the table, so the label and the table agree. Rows of 32 and
    // 64 give 96, and a LinkSize of 64 would then bring up the warning.
    sizes.RouterSize += q.value(1).toInt();
  }
  q.finish();
  // SUM over no rows is null, and COALESCE turns it into 0. That value makes WorkModeEnabled
  // false, which greys out the mode group.
  sizes.LinkSize = SqlValue(db,
                            Sql("SELECT COALESCE(SUM(MAX(bm.NumInputs, bm.NumOutputs)), 0) FROM Board b "
                                "INNER JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                                "WHERE b.IdRack = ? AND b.BoardModel IN (11, 12) "
                                "AND MAX(bm.NumInputs, bm.NumOutputs) > 0 AND "),
                            {idRack})
                       .toInt();
  return sizes;
}

TfmSatelliteChannels::TfmSatelliteChannels(TSetupSession& session, int idRack, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(Translate(QStringLiteral("Adjust Satellite Channels")));
  resize(900, 620);
  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(Translate(QStringLiteral("Select Sub Frame To Setup MADI Audio Channels")), this));
  cbFrame = new QComboBox(this);
  head->addWidget(cbFrame, 1);
  layout->addLayout(head);

  stripArea_ = new QScrollArea(this);
  stripArea_->setWidgetResizable(true);
  stripArea_->setMinimumHeight(150);
  layout->addWidget(stripArea_, 1);

  auto* lower = new QHBoxLayout;
  gbSetupBoard = new QGroupBox(Translate(QStringLiteral("Setup Selected Board")), this);
  auto* setup = new QVBoxLayout(gbSetupBoard);
  btSetupBoard = new QPushButton(Translate(QStringLiteral("Setup Board")), gbSetupBoard);
  setup->addWidget(btSetupBoard);
  lbAutoChannels = new QLabel(
      Translate(QStringLiteral(
          "Talmaro Setup will adjust automatically the number of channels based on the physic and logic lines that "
          "are used on the board of the main frame that is linked with this board when the configuration is sent to "
          "the system.")),
      gbSetupBoard);
  lbAutoChannels->setWordWrap(true);
  setup->addWidget(lbAutoChannels);
  // Builds the box of one interface and hands its spin box and button back through the reference
  // parameters, so one body serves both interfaces. The click handler copies iface, because it
  // runs long after this call has returned.
  const auto interfaceBlock = [&](const QString& title, QSpinBox*& spin, QPushButton*& save, int iface) {
    auto* group = new QGroupBox(title, gbSetupBoard);
    auto* l = new QGridLayout(group);
    spin = new QSpinBox(group);
    // QSpinBox clamps to this range, so a count above 64 passed to setValue would show as 64.
    spin->setRange(0, 64);
    l->addWidget(spin, 0, 0);
    save = new QPushButton(Translate(QStringLiteral("Save")), group);
    l->addWidget(save, 0, 1);
    auto* note = new QLabel(Translate(QStringLiteral("Must specify maximum channels carried by this interface to and "
                                                     "from another device such a Console.")),
                            group);
    note->setWordWrap(true);
    l->addWidget(note, 1, 0, 1, 2);
    connect(save, &QPushButton::clicked, this, [this, iface] { SaveChannelsClick(iface); });
    setup->addWidget(group);
    return group;
  };
  gbInterface1 = interfaceBlock(Translate(QStringLiteral("Interface 1 Channels")), seChannels1, btSave1, 1);
  gbInterface2 = interfaceBlock(Translate(QStringLiteral("Interface 2 Channels")), seChannels2, btSave2, 2);
  setup->addStretch();
  lower->addWidget(gbSetupBoard, 1);

  auto* sizeGroup = new QGroupBox(Translate(QStringLiteral("Subframe router size")), this);
  auto* sizeLayout = new QGridLayout(sizeGroup);
  tbBoardInfo = new QTableWidget(0, 2, sizeGroup);
  tbBoardInfo->setHorizontalHeaderLabels({Translate(QStringLiteral("Line Type")), Translate(QStringLiteral("Count"))});
  tbBoardInfo->verticalHeader()->hide();
  tbBoardInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbBoardInfo->horizontalHeader()->setStretchLastSection(true);
  sizeLayout->addWidget(tbBoardInfo, 0, 0, 1, 2);
  sizeLayout->addWidget(new QLabel(Translate(QStringLiteral("Subframe Router Size:")), sizeGroup), 1, 0);
  lbRouterSize = new QLabel(sizeGroup);
  sizeLayout->addWidget(lbRouterSize, 1, 1);
  sizeLayout->addWidget(new QLabel(Translate(QStringLiteral("Link To Main Max Size:")), sizeGroup), 2, 0);
  lbLinkSize = new QLabel(sizeGroup);
  sizeLayout->addWidget(lbLinkSize, 2, 1);
  lbLinkWarning = new QLabel(Translate(QStringLiteral("Can not send all subframe audio channels to main frame due the "
                                                      "link capacity is lower than needed.")),
                             sizeGroup);
  lbLinkWarning->setWordWrap(true);
  lbLinkWarning->setStyleSheet(QStringLiteral("color: red"));
  sizeLayout->addWidget(lbLinkWarning, 3, 0, 1, 2);
  lower->addWidget(sizeGroup, 1);

  gbWorkMode = new QGroupBox(Translate(QStringLiteral("Subframe Work Mode")), this);
  auto* modeLayout = new QVBoxLayout(gbWorkMode);
  rbTransport = new QRadioButton(Translate(QStringLiteral("Transport Mode")), gbWorkMode);
  rbSatellite = new QRadioButton(Translate(QStringLiteral("Satellite Mode")), gbWorkMode);
  rbUnknown = new QRadioButton(Translate(QStringLiteral("Unknown")), gbWorkMode);
  // Stays hidden but belongs to the group. In an exclusive group a checked button can be cleared
  // only by checking another, so this one is checked when the mode is neither 1 nor 2.
  rbUnknown->hide();
  auto* modes = new QButtonGroup(this);
  modes->addButton(rbTransport);
  modes->addButton(rbSatellite);
  modes->addButton(rbUnknown);
  modeLayout->addWidget(rbTransport);
  modeLayout->addWidget(rbSatellite);
  lbBalloon =
      new QLabel(QStringLiteral("<b>") + Translate(QStringLiteral("Subframe Work Mode")) + QStringLiteral("</b><br>") +
                     Translate(QStringLiteral("First of all you must select the subframe work mode. Consult "
                                              "documentation to know more about the meaning of TRANSPORT MODE "
                                              "or SATELLITE MODE.")),
                 gbWorkMode);
  lbBalloon->setWordWrap(true);
  lbBalloon->setFrameShape(QFrame::Box);
  lbBalloon->setStyleSheet(QStringLiteral("background: #ffffe1"));
  lbBalloon->hide();
  modeLayout->addWidget(lbBalloon);
  modeLayout->addStretch();
  lower->addWidget(gbWorkMode, 1);
  layout->addLayout(lower);

  // No Cancel button is asked for, since confirmed changes are already stored and OK merely closes
  // the dialog.
  AddOkCancelRow(this, layout, btOK, nullptr);

  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btSetupBoard, &QPushButton::clicked, this, &TfmSatelliteChannels::SetupBoardClick);
  connect(rbTransport, &QRadioButton::clicked, this, &TfmSatelliteChannels::TransportModeClick);
  connect(rbSatellite, &QRadioButton::clicked, this, &TfmSatelliteChannels::SatelliteModeClick);

  // A failure here leaves the frame list incomplete, but the dialog still opens on the frame it
  // was given.
  try {
    for (const TFrameItem& item : SubFrameItems(session_)) cbFrame->addItem(item.Text, item.IdRack);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "sub-frames cannot be read:" << e.Message();
  }
  LoadFrame(idRack);
  // A frame that is not in the list gives index -1 and an empty selection, although its data is
  // loaded. Setting the index in code does not emit activated, so nothing is loaded twice.
  cbFrame->setCurrentIndex(cbFrame->findData(idRack));
  connect(cbFrame, &QComboBox::activated, this, [this](int index) {
    const int chosen = cbFrame->itemData(index).toInt();
    // The activated signal also comes when the current entry is picked again. Without this test
    // that would reload the frame and throw away the card selection.
    if (chosen == idRack_) return;
    TWaitCursor wait;
    LoadFrame(chosen);
  });
}

// Child widgets are deleted by the base class, after the members of this class are gone. Cutting
// their connections first keeps a signal sent during that deletion from reaching a handler that
// uses those members.
TfmSatelliteChannels::~TfmSatelliteChannels() {
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TfmSatelliteChannels::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog is shown again, so the flag limits this check to
  // the first one.
  if (activated_) return;
  activated_ = true;
  ShowBalloonIfUndecided();
}

void TfmSatelliteChannels::LoadFrame(int idRack) {
  idRack_ = idRack;
  // Cleared before reading, so a failed query cannot leave cards or sizes of the previous frame
  // under the new id. Whatever was read before the failure is kept, and the drawing calls after
  // the try block run in either case.
  boards_.clear();
  sizes_ = {};
  try {
    boards_ = SatelliteBoards(session_, idRack);
    sizes_ = SubframeSizes(session_, idRack);
    mode_ = session_.Kernel->GetFrameMadiModes(idRack);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "sub-frame" << idRack << "cannot be read:" << e.Message();
    mode_ = 0;
  }
  ShowBoards();
  ShowSizes();
  ShowWorkMode();
  ShowBalloonIfUndecided();
}

// Rebuilds the strip from boards_, adding one panel for each board in the same order. The old
// pointers in panels_ are dropped first, because the widgets behind them are deleted when the
// scroll area receives its new widget.
void TfmSatelliteChannels::ShowBoards() {
  panels_.clear();
  selected_ = -1;
  // A fresh strip: the old panels go with the old widget.
  auto* stripWidget = new QWidget;
  strip = new QGridLayout(stripWidget);
  for (int row = 0; row < boards_.size(); ++row) {
    const TSatelliteBoard& b = boards_[row];
    TSatelliteBoardPanel p;
    p.Panel = new QFrame(stripWidget);
    p.Panel->setFrameShape(QFrame::StyledPanel);
    // Labels and boxes inside the panel ignore mouse presses, so Qt passes these up to the frame,
    // where eventFilter sees them. A click anywhere on the panel thus selects the card.
    p.Panel->installEventFilter(this);
    auto* l = new QVBoxLayout(p.Panel);
    l->addWidget(new QLabel(TdmKernel::SlotName(b.RackSlot), p.Panel));
    l->addWidget(new QLabel(b.Model, p.Panel));
    const auto block = [&](int iface, QLabel*& state, QLabel*& channels) {
      auto* box = new QGroupBox(Translate(QStringLiteral("Interface %1")).arg(iface), p.Panel);
      auto* bl = new QVBoxLayout(box);
      state = new QLabel(SatelliteStateText(iface == 1 ? b.State1 : b.State2), box);
      bl->addWidget(state);
      channels = new QLabel(Translate(QStringLiteral("Channels")) + QStringLiteral(" ") +
                                QString::number(iface == 1 ? b.NChannels1 : b.NChannels2),
                            box);
      bl->addWidget(channels);
      auto* image = new QLabel(box);
      image->setPixmap(QApplication::style()
                           ->standardIcon((iface == 1 ? b.Used1 : b.Used2) ? QStyle::SP_DialogCancelButton
                                                                           : QStyle::SP_DialogApplyButton)
                           .pixmap(16, 16));
      bl->addWidget(image);
      l->addWidget(box);
    };
    // For other cards the label pointers of the panel stay null, so a user of Panels has to test
    // them.
    if (IsMadi(b.BoardModel)) block(1, p.State1, p.Channels1);
    if (b.BoardModel == 12) block(2, p.State2, p.Channels2);
    l->addStretch();
    // Fills the grid row by row: with ten columns, card 12 counted from 0 lands in grid row 1,
    // column 2.
    strip->addWidget(p.Panel, row / kStripColumns, row % kStripColumns);
    panels_.append(p);
  }
  // The scroll area takes ownership of the new widget and deletes the one it held before.
  stripArea_->setWidget(stripWidget);
  SelectRow(boards_.isEmpty() ? -1 : 0);
}

void TfmSatelliteChannels::ShowSizes() {
  tbBoardInfo->setRowCount(static_cast<int>(sizes_.BoardInfo.size()));
  for (int row = 0; row < sizes_.BoardInfo.size(); ++row) {
    tbBoardInfo->setItem(row, 0, new QTableWidgetItem(sizes_.BoardInfo[row].first));
    tbBoardInfo->setItem(row, 1, new QTableWidgetItem(QString::number(sizes_.BoardInfo[row].second)));
  }
  FitColumns(tbBoardInfo, 1);
  lbRouterSize->setText(QString::number(sizes_.RouterSize));
  lbLinkSize->setText(QString::number(sizes_.LinkSize));
  lbLinkWarning->setVisible(sizes_.LinkTooSmall());
  gbWorkMode->setEnabled(sizes_.WorkModeEnabled());
}

// Checking a button in code emits toggled but not clicked, so this neither asks the user nor
// stores anything.
void TfmSatelliteChannels::ShowWorkMode() {
  (mode_ == 1 ? rbTransport : mode_ == 2 ? rbSatellite : rbUnknown)->setChecked(true);
}

void TfmSatelliteChannels::ShowBalloonIfUndecided() {
  bool undecided = false;
  try {
    // A read failure counts as decided, which keeps the balloon hidden.
    undecided = session_.Kernel->FrameModeUndecided(idRack_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "work mode of sub-frame" << idRack_ << "cannot be read:" << e.Message();
  }
  lbBalloon->setVisible(undecided);
  if (undecided) ++balloons_;
}

// Asks for the label's own hidden flag, because isVisible would also be false while the dialog
// itself is not on screen.
bool TfmSatelliteChannels::BalloonVisible() const { return !lbBalloon->isHidden(); }

// Only observes the press and lets it go on to the panel. SelectRow does not rebuild panels_, so
// the loop may continue after calling it.
bool TfmSatelliteChannels::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    for (int row = 0; row < panels_.size(); ++row)
      if (panels_[row].Panel == watched) SelectRow(row);
  return QDialog::eventFilter(watched, event);
}

void TfmSatelliteChannels::SelectRow(int row) {
  // A row outside the list becomes -1, which clears the selection and hides the setup group.
  selected_ = row >= 0 && row < boards_.size() ? row : -1;
  for (int i = 0; i < panels_.size(); ++i) {
    panels_[i].Panel->setFrameShadow(i == selected_ ? QFrame::Sunken : QFrame::Raised);
    panels_[i].Panel->setLineWidth(i == selected_ ? 2 : 1);
  }
  const bool madi = selected_ >= 0 && IsMadi(boards_[selected_].BoardModel);
  gbSetupBoard->setVisible(madi);
  if (!madi) return;
  const TSatelliteBoard& b = boards_[selected_];
  // The two notices can appear together: on a model 12 card with interface 1 linked and interface
  // 2 free, the automatic text stands beside the Interface 2 box.
  lbAutoChannels->setVisible(b.State1 == ssLinked || b.State2 == ssLinked);
  gbInterface1->setVisible(b.State1 == ssFree);
  seChannels1->setValue(b.NChannels1);
  // The model is tested as well, since State2 can be ssFree on a model 11 card, which has no
  // second interface.
  gbInterface2->setVisible(b.BoardModel == 12 && b.State2 == ssFree);
  seChannels2->setValue(b.NChannels2);
}

// LoadFrame selects the first card, and the loop then moves the selection back to the given one.
// If that card is gone, the first stays selected.
void TfmSatelliteChannels::ReloadSelecting(int idBoard) {
  LoadFrame(idRack_);
  for (int row = 0; row < boards_.size(); ++row)
    if (boards_[row].IdBoard == idBoard) SelectRow(row);
}

void TfmSatelliteChannels::SaveChannelsClick(int iface) {
  if (selected_ < 0) return;
  const int idBoard = boards_[selected_].IdBoard;
  // Anything but Yes, including closing the box, stores nothing and leaves the typed number in the
  // spin box.
  if (MessageDlg(Translate(QStringLiteral("Really change MADI channels? \r\nContinue?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return;
  const int channels = (iface == 1 ? seChannels1 : seChannels2)->value();
  try {
    session_.Kernel->SetMadiChannelCount(idBoard, channels, iface);
    qCInfo(lcSetup) << "MADI card" << idBoard << "interface" << iface << "set to" << channels << "channels";
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "MADI channels not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // Also runs after a failed store, so the dialog is redrawn from the database rather than from
  // what was typed.
  ReloadSelecting(idBoard);
}

void TfmSatelliteChannels::SetupBoardClick() {
  if (selected_ < 0) return;
  // A copy rather than a reference, so it stays valid even if boards_ is replaced while the card's
  // own dialog is open.
  const TSatelliteBoard b = boards_[selected_];
  btSetupBoard->setEnabled(false);
  const bool saved = ShowSpecialBoards(session_, b.IdBoard, b.BoardModel, b.Model + QStringLiteral("-") + b.Description,
                                       b.RackSlot, this);
  btSetupBoard->setEnabled(true);
  if (saved) ReloadSelecting(b.IdBoard);
}

// The clicked signal arrives when the button is already checked, so the display runs ahead of
// mode_ until the kernel call succeeds. On an error mode_ is unchanged, and ShowWorkMode sets the
// buttons back to it.
void TfmSatelliteChannels::TransportModeClick() {
  if (mode_ == 1) return;
  if (MessageDlg(Translate(QStringLiteral("This action will set the subframe to work on TRANSPORT MODE. Continue?")),
                 MsgDlgType::Information, mbYesNo, mbNo) != mrYes) {
    rbSatellite->setChecked(true);
    return;
  }
  try {
    session_.Kernel->SetFrameTransportMode(idRack_);
    mode_ = 1;
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "transport mode not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    ShowWorkMode();
  }
}

void TfmSatelliteChannels::SatelliteModeClick() {
  if (mode_ == 2) return;
  if (MessageDlg(Translate(QStringLiteral("This action will set the subframe to work on SATELLITE MODE. Continue?")),
                 MsgDlgType::Information, mbYesNo, mbNo) != mrYes) {
    rbTransport->setChecked(true);
    return;
  }
  try {
    session_.Kernel->SetFrameSatelliteMode(idRack_, true);
    // Set only after the kernel call has returned without an exception, so mode_ keeps the
    // previous value when storing fails.
    mode_ = 2;
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "satellite mode not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    ShowWorkMode();
  }
}

// Returns nothing, because changes are stored while the dialog is open and its closing decides
// nothing.
void ShowSatelliteChannels(TSetupSession& session, int idRack, QWidget* parent) {
  TfmSatelliteChannels dialog(session, idRack, parent);
  dialog.exec();
}

}  // namespace talmaro
