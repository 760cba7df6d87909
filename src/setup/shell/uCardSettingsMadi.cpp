// The pages of the cards that carry audio between frames: MADI, the two
// transport cards and the high-speed router card.

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uCardSettings.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// Captions in these builders are UTF-8 literals; converting them explicitly keeps non-ASCII text
// intact on its way to the translation.
QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// The label wraps, so it takes its height from its width. Without the minimum width set below, the
// grid could squeeze the long notes beside the check boxes into a narrow strip.
QLabel* Note(const char* text, QWidget* parent) {
  auto* label = new QLabel(Tr(text), parent);
  label->setWordWrap(true);
  // Wrapped in lines of some 40 characters, not in a column of a few words.
  label->setMinimumWidth(40 * label->fontMetrics().averageCharWidth());
  return label;
}

}  // namespace

// Creates the widgets of four pages (MADI, QX413, QX414 and the router card) and connects them,
// but reads no settings; the Load methods and OpenRouterList fill them later. The locals w, grid,
// row and buttons are reused from page to page, so each block has to finish with AddPage before
// the next one reassigns them.
void TfmSpecialBoards::BuildMadiPages() {
  // ---- MADI ----
  auto* w = new QWidget(pcBoards);
  auto* grid = new QGridLayout(w);
  // Next free grid row. The widget in column 0 uses it as it is and the one in column 1 advances
  // it, so a pair shares a row.
  int row = 0;
  // Bound ties a check box to a column of the settings row. MadiOk never copies these boxes itself
  // and reads InterMadi1, InterMadi2 and BackupMode back from row_, so a box that is left unbound
  // here would not be saved.
  cbInterMadi1 = Bound(new QCheckBox(Tr("Active Interface 1"), w), QStringLiteral("InterMadi1"));
  cbInterMadi2 = Bound(new QCheckBox(Tr("Active Interface 2"), w), QStringLiteral("InterMadi2"));
  grid->addWidget(cbInterMadi1, row, 0);
  grid->addWidget(cbInterMadi2, row++, 1);
  rgHardware1 = new TRadioGroup(Tr("Hardware Link"), {Tr("Coaxial"), Tr("Fiber")}, w);
  rgHardware2 = new TRadioGroup(Tr("Hardware Link"), {Tr("Coaxial"), Tr("Fiber")}, w);
  grid->addWidget(rgHardware1, row, 0);
  grid->addWidget(rgHardware2, row++, 1);
  rgMadiWorkMode = new TRadioGroup(Tr("MADI Work Mode"), {QStringLiteral("56"), Tr("64 (Ext)")}, w);
  rgMadiFrequency = new TRadioGroup(Tr("Frequency"), {Tr("32 Khz"), Tr("48 Khz")}, w);
  grid->addWidget(rgMadiWorkMode, row, 0);
  grid->addWidget(rgMadiFrequency, row++, 1);
  seSynchMadi = Spin(w, 0, 21);
  auto* synch = new QHBoxLayout;
  synch->addWidget(new QLabel(Tr("Synch Clock Priority"), w));
  synch->addWidget(seSynchMadi);
  synch->addWidget(Note("This board will synch clock priority using attached board\n as master", w));
  grid->addLayout(synch, row++, 0, 1, 2);
  // Puts a box in column 0 and its note in column 1 of the same row; LoadMadiPage relies on that
  // placement to find a note again. The captures are by reference, so the lambda follows w, grid
  // and row when the QX413 block reassigns them. The note's label is returned for callers that
  // need to keep it.
  const auto option = [&](QCheckBox* box, const char* note) {
    grid->addWidget(box, row, 0);
    QLabel* label = Note(note, w);
    grid->addWidget(label, row++, 1);
    return label;
  };
  cbBackupMode = Bound(new QCheckBox(Tr("Double Madi Backup Mode"), w), QStringLiteral("BackupMode"));
  option(cbBackupMode, "Two hardware links will be used as one (redundancy)");
  cbTransportMode = Bound(new QCheckBox(Tr("Transport Mode"), w), QStringLiteral("TransportMode"));
  option(cbTransportMode, "Satellite frame does not need DSPs for routing inputs<->outputs");
  cbTransportMode->setEnabled(false);
  cbSatelliteMode = Bound(new QCheckBox(Tr("Satellite Mode"), w), QStringLiteral("SatelliteMode"));
  option(cbSatelliteMode, "Satellite frame needs DSPs for routing so that it can send return");
  cbSatelliteMode->setEnabled(false);
  cbSendReturn = Bound(new QCheckBox(Tr("Send Return"), w), QStringLiteral("SendReturn"));
  option(cbSendReturn, "Return is sent on MADI after input channels");
  cbTransportRouter = Bound(new QCheckBox(Tr("Transport Router"), w), QStringLiteral("TransportRouter"));
  lbTransportRouter = option(cbTransportRouter, "This option activate selected Router in this Transport Board.");
  cbRemoteSync = Bound(new QCheckBox(Tr("Remote Sync"), w), QStringLiteral("RemoteSync"));
  option(cbRemoteSync, "This option activate Remote Sync of AutoBackup");
  cbNoPattern = Bound(new QCheckBox(Tr("Disabled Pattern"), w), QStringLiteral("NoPattern"));
  option(cbNoPattern, "This option disactivate Pattern Mode");
  // The call creates the box and the partner spin and hands them back through its reference
  // arguments, so cbAutoBackupMadi may be bound only after this statement.
  grid->addWidget(AutoBackupGroup(cbAutoBackupMadi, sePartnerMadi, Tr("Partner Slot."), w), row, 0);
  Bound(cbAutoBackupMadi, QStringLiteral("AutoBackup"));
  gbEthernet = new QGroupBox(Tr("Ethernet"), w);
  auto* ethernet = new QFormLayout(gbEthernet);
  // Changed by its arrows alone, in steps of 192: 64 steps lead from 0 to 12288. Starting from a
  // multiple of 192, the value therefore stays one.
  seBandwidth1 = Spin(gbEthernet, 0, 12288, 192, true);
  seBandwidth2 = Spin(gbEthernet, 0, 12288, 192, true);
  lbBandwidth2 = new QLabel(Tr("Bandwidth 2"), gbEthernet);
  ethernet->addRow(Tr("Bandwidth 1"), seBandwidth1);
  ethernet->addRow(lbBandwidth2, seBandwidth2);
  grid->addWidget(gbEthernet, row++, 1);
  // Checkable, so that its toggled signal can show and hide the channels group. It starts
  // unchecked, which matches the group being hidden below.
  btAdvanced = new QPushButton(Tr("<< Advanced"), w);
  btAdvanced->setCheckable(true);
  grid->addWidget(btAdvanced, row++, 0);
  gbChannels = new QGroupBox(Tr("Physical Channels"), w);
  auto* channels = new QFormLayout(gbChannels);
  seChannels1 = Spin(gbChannels, 0, 64);
  seChannels2 = Spin(gbChannels, 0, 64);
  lbChannels2 = new QLabel(Tr("Interface 2"), gbChannels);
  // The channel counts have their own button because they are not part of the settings row:
  // MadiSaveChannels lays out the lines at once, and MadiOk does not look at these two spins.
  btSaveChannels = new QPushButton(Tr("Save"), gbChannels);
  channels->addRow(Tr("Interface 1"), seChannels1);
  channels->addRow(lbChannels2, seChannels2);
  channels->addRow(btSaveChannels);
  gbChannels->hide();
  grid->addWidget(gbChannels, row++, 0, 1, 2);
  auto* buttons = OkCancel(btOKQXMADI, btCancelQXMADI, w);
  grid->addLayout(buttons, row, 0, 1, 2);
  AddPage(TBoardPage::Madi, w);

  // Uses toggled rather than clicked, so Send Return also follows when code changes the Satellite
  // Mode box, which the user cannot click while it is disabled.
  connect(cbSatelliteMode, &QCheckBox::toggled, cbSendReturn, &QWidget::setEnabled);
  // Uses clicked, which setChecked does not emit: filling the page must not run the handler,
  // because that would clear the InterMadi2 column of the row just loaded.
  connect(cbBackupMode, &QCheckBox::clicked, this, [this] { MadiBackupModeClicked(); });
  // All three spins lead to the same handler, so a change of bandwidth or clock priority also
  // re-applies the rule for the channels of interface 2. While filling_ is set, values put in by
  // code are ignored.
  for (QSpinBox* spin : {seChannels1, seBandwidth1, seSynchMadi})
    connect(spin, &QSpinBox::valueChanged, this, [this] {
      if (!filling_) MadiChannels1Changed();
    });
  connect(cbAutoBackupMadi, &QCheckBox::clicked, this, [this] { MadiAutoBackupClicked(); });
  connect(btAdvanced, &QPushButton::toggled, gbChannels, &QWidget::setVisible);
  connect(btSaveChannels, &QPushButton::clicked, this, [this] { Guard([&] { MadiSaveChannels(); }); });
  connect(btOKQXMADI, &QPushButton::clicked, this, [this] { Guard([&] { MadiOk(); }); });
  connect(btCancelQXMADI, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- QX413 ----
  w = new QWidget(pcBoards);
  // The option lambda holds references to w, grid and row, so from here on it adds to this page.
  // The row has to go back to 0 with the new grid.
  grid = new QGridLayout(w);
  row = 0;
  cbTransportMode413 = Bound(new QCheckBox(Tr("Transport Mode"), w), QStringLiteral("TransportMode"));
  option(cbTransportMode413, "Satellite frame does not need DSPs for routing inputs<->outputs");
  seSynch413 = Spin(w, 0, 21);
  grid->addWidget(new QLabel(Tr("Synch Clock Priority"), w), row, 0);
  grid->addWidget(seSynch413, row++, 1);
  cbPattern413 = Bound(new QCheckBox(Tr("Pattern"), w), QStringLiteral("Pattern"));
  option(cbPattern413, "This option activate check audio.");
  cbTransportRouter413 = Bound(new QCheckBox(Tr("Transport Router"), w), QStringLiteral("TransportRouter"));
  lbTransportRouter413 = option(cbTransportRouter413, "This option activate selected Router in this Transport Board.");
  cbRemoteSync413 = Bound(new QCheckBox(Tr("Remote Sync"), w), QStringLiteral("RemoteSync"));
  option(cbRemoteSync413, "This option activate Remote Sync of AutoBackup");
  auto* physical = new QGroupBox(Tr(" Physical Channels "), w);
  auto* physicalForm = new QFormLayout(physical);
  seChannels413 = Spin(physical, 0, 1024);
  seBandwidth413 = Spin(physical, 0, 195072, 192, true);
  lbBandwidth413 = new QLabel(Tr("Bandwidth "), physical);
  physicalForm->addRow(Tr("Interface 1"), seChannels413);
  physicalForm->addRow(lbBandwidth413, seBandwidth413);
  grid->addWidget(physical, row, 0);
  grid->addWidget(AutoBackupGroup(cbAutoBackup413, sePartner413, Tr("Partner Slot."), w), row++, 1);
  Bound(cbAutoBackup413, QStringLiteral("AutoBackup"));
  buttons = OkCancel(btOkQX413, btCancelQX413, w);
  grid->addLayout(buttons, row, 0, 1, 2);
  AddPage(TBoardPage::QX413, w);
  // The bandwidth is shown only with autobackup. As toggled fires only on a real change of state,
  // LoadQX413Page sets the same visibility itself for a box that already had the right state.
  connect(cbAutoBackup413, &QCheckBox::toggled, this, [this](bool on) {
    lbBandwidth413->setVisible(on);
    seBandwidth413->setVisible(on);
  });
  connect(btOkQX413, &QPushButton::clicked, this, [this] { Guard([&] { QX413Ok(); }); });
  connect(btCancelQX413, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- QX414 ----
  w = new QWidget(pcBoards);
  auto* form = new QFormLayout(w);
  cbTransportMode414 = Bound(new QCheckBox(Tr("Transport Mode"), w), QStringLiteral("TransportMode"));
  seSynch414 = Spin(w, 0, 21);
  seChannels414 = Spin(w, 0, 32);
  form->addRow(cbTransportMode414);
  form->addRow(Tr("Synch Clock Priority"), seSynch414);
  auto* physical414 = new QGroupBox(Tr("Physical Channels"), w);
  (new QFormLayout(physical414))->addRow(Tr("Interface"), seChannels414);
  // The spin was created as a child of w, before its group box existed; it has to belong to the
  // group whose layout places it.
  seChannels414->setParent(physical414);
  form->addRow(physical414);
  form->addRow(AutoBackupGroup(cbAutoBackup414, sePartner414, Tr("Partner Slot."), w));
  Bound(cbAutoBackup414, QStringLiteral("AutoBackup"));
  buttons = OkCancel(btOkQX414, btCancelQX414, w);
  form->addRow(buttons);
  AddPage(TBoardPage::QX414, w);
  connect(btOkQX414, &QPushButton::clicked, this, [this] { Guard([&] { QX414Ok(); }); });
  connect(btCancelQX414, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- router card ----
  w = new QWidget(pcBoards);
  auto* vbox = new QVBoxLayout(w);
  gdQXRVLN = new QTableView(w);
  // The list is for choosing a row only. Changes go through the panel below, so that RouterOk can
  // write the row and resize its lines together.
  gdQXRVLN->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gdQXRVLN->setSelectionBehavior(QAbstractItemView::SelectRows);
  gdQXRVLN->setSelectionMode(QAbstractItemView::SingleSelection);
  gdQXRVLN->verticalHeader()->hide();
  vbox->addWidget(gdQXRVLN);
  pnButtonsRVLN = new QWidget(w);
  auto* rvlnButtons = new QHBoxLayout(pnButtonsRVLN);
  btEditInterface = new QPushButton(Tr("Edit Interface"), pnButtonsRVLN);
  btAddInterface = new QPushButton(Tr("Add Interface"), pnButtonsRVLN);
  btDeleteInterface = new QPushButton(Tr("Delete Interface"), pnButtonsRVLN);
  rvlnButtons->addWidget(btEditInterface);
  rvlnButtons->addWidget(btAddInterface);
  rvlnButtons->addWidget(btDeleteInterface);
  vbox->addWidget(pnButtonsRVLN);
  pnEditRVLN = new QWidget(w);
  auto* rvlnForm = new QFormLayout(pnEditRVLN);
  seInterface = Spin(pnEditRVLN, 1, kMaxRouterInterfaces);
  // The arrows move by 4, but typing is not blocked here, so a count that is no multiple of 4 can
  // still be entered.
  seChannelsRVLN = Spin(pnEditRVLN, 0, 1024, 4);
  btOkRVLN = new QPushButton(Tr("OK"), pnEditRVLN);
  btCancelRVLN = new QPushButton(Tr("Cancel"), pnEditRVLN);
  rvlnForm->addRow(Tr("Interface"), seInterface);
  rvlnForm->addRow(Tr("Channels"), seChannelsRVLN);
  auto* rvlnOk = new QHBoxLayout;
  rvlnOk->addWidget(btOkRVLN);
  rvlnOk->addWidget(btCancelRVLN);
  rvlnForm->addRow(rvlnOk);
  // Shown by RouterAdd and RouterEdit, and hidden again by RouterOk and RouterCancel.
  pnEditRVLN->hide();
  vbox->addWidget(pnEditRVLN);
  AddPage(TBoardPage::QXRVLN, w);
  connect(btAddInterface, &QPushButton::clicked, this, [this] { RouterAdd(); });
  connect(btEditInterface, &QPushButton::clicked, this, [this] { Guard([&] { RouterEdit(); }); });
  connect(btDeleteInterface, &QPushButton::clicked, this, [this] { Guard([&] { RouterDelete(); }); });
  connect(btOkRVLN, &QPushButton::clicked, this, [this] { Guard([&] { RouterOk(); }); });
  connect(btCancelRVLN, &QPushButton::clicked, this, [this] { RouterCancel(); });
}

// ---- MADI ----------------------------------------------------------------------

void TfmSpecialBoards::LoadMadiPage() {
  // Cards with a single interface use the same page with the controls of interface 2 hidden. The
  // hidden controls are still filled below and still written by MadiOk.
  const bool two = IsTwoInterfaceMadi(boardModel_);
  for (QWidget* only2 :
       {static_cast<QWidget*>(cbInterMadi2), static_cast<QWidget*>(rgHardware2), static_cast<QWidget*>(cbBackupMode),
        static_cast<QWidget*>(lbBandwidth2), static_cast<QWidget*>(seBandwidth2), static_cast<QWidget*>(lbChannels2),
        static_cast<QWidget*>(seChannels2)})
    only2->setVisible(two);
  // The option's note goes with it.
  if (auto* grid = qobject_cast<QGridLayout*>(cbBackupMode->parentWidget()->layout())) {
    // The note's label was not kept in a member, so it is found through the grid: same row as its
    // box, column 1. Moving the notes to another column would break this lookup.
    const int index = grid->indexOf(cbBackupMode);
    int r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    if (QLayoutItem* note = grid->itemAtPosition(r, 1)) note->widget()->setVisible(two);
  }
  // Snapshot of the layout as stored, taken before the user can edit. MadiOk compares against it
  // to decide whether the card's lines must be laid out again.
  madiOpened_ = {row_.Bool(QStringLiteral("is64")), row_.Bool(QStringLiteral("InterMadi1")),
                 row_.Bool(QStringLiteral("InterMadi2")), row_.Bool(QStringLiteral("BackupMode"))};
  rgMadiWorkMode->SetItemIndex(madiOpened_.Is64 ? 1 : 0);
  rgMadiFrequency->SetItemIndex(row_.Bool(QStringLiteral("is32_48")) ? 1 : 0);
  rgHardware1->SetItemIndex(row_.Bool(QStringLiteral("Fiber1")) ? 1 : 0);
  rgHardware2->SetItemIndex(row_.Bool(QStringLiteral("Fiber2")) ? 1 : 0);
  // The counts come from the card's existing lines, not from the settings row. They are kept as
  // the baseline from which MadiSaveChannels tells which interface was changed.
  madiChannels1_ = session_.Kernel->CountMadiLines(idBoard_, 1);
  madiChannels2_ = session_.Kernel->CountMadiLines(idBoard_, 2);
  // Setting a new value emits valueChanged, which for this spin and for Bandwidth 1 and the clock
  // priority below reaches MadiChannels1Changed unless filling_ is set.
  seChannels1->setValue(madiChannels1_);
  seChannels2->setValue(madiChannels2_);
  sePartnerMadi->setValue(row_.Int(QStringLiteral("BackupSlot")));
  seBandwidth1->setValue(row_.Int(QStringLiteral("Bandwidth1")));
  seBandwidth2->setValue(row_.Int(QStringLiteral("Bandwidth2")));
  seSynchMadi->setValue(row_.Int(QStringLiteral("SynchPriority")));
  // Brings the page to the state that MadiAutoBackupClicked keeps up afterwards; that handler runs
  // only on a click, not when the box is filled.
  const bool autoBackup = row_.Bool(QStringLiteral("AutoBackup"));
  gbEthernet->setVisible(autoBackup);
  cbNoPattern->setEnabled(autoBackup);
  // Needed besides the toggled connection, which stays silent when the loaded value equals the
  // state the box already had.
  cbSendReturn->setEnabled(cbSatelliteMode->isChecked());
}

// With the two links used as one, interface 2 has no settings of its own, so its controls are
// disabled while the box is checked and enabled again when it is cleared.
void TfmSpecialBoards::MadiBackupModeClicked() {
  const bool enabled = !cbBackupMode->isChecked();
  for (QWidget* follows :
       {static_cast<QWidget*>(cbInterMadi2), static_cast<QWidget*>(lbChannels2), static_cast<QWidget*>(seChannels2),
        static_cast<QWidget*>(lbBandwidth2), static_cast<QWidget*>(seBandwidth2)})
    follows->setEnabled(enabled);
  // InterMadi2 is cleared whichever way the box was clicked, so after leaving backup mode the user
  // has to activate interface 2 again. The column is written directly, and filling_ marks the
  // change of the box as made by code.
  if (row_.Editing()) {
    row_.SetBool(QStringLiteral("InterMadi2"), false);
    filling_ = true;
    cbInterMadi2->setChecked(false);
    filling_ = false;
  }
  // Only the number on the page changes here; the lines of interface 2 stay until Save is pressed.
  if (cbBackupMode->isChecked()) seChannels2->setValue(0);
}

// Keeps the second count in step with the first. The order matters: in backup mode the second spin
// is disabled, so if interface 1 becomes 56 the first statement copies 56 and the next one puts it
// back to 0. A disabled spin outside backup mode keeps the copy.
void TfmSpecialBoards::MadiChannels1Changed() {
  if (!seChannels2->isEnabled()) seChannels2->setValue(seChannels1->value());
  if (cbBackupMode->isChecked()) seChannels2->setValue(0);
}

void TfmSpecialBoards::MadiAutoBackupClicked() {
  const bool on = cbAutoBackupMadi->isChecked();
  gbEthernet->setVisible(on);
  // Disabled Pattern can be chosen only with autobackup. It is cleared before it is disabled, as
  // otherwise it would stay checked with no way for the user to change it.
  if (!on) cbNoPattern->setChecked(false);
  cbNoPattern->setEnabled(on);
}

// Applies the channel counts at once, independently of OK and Cancel: cancelling the page
// afterwards does not undo them. Unchanged counts return without a question, and any answer but
// Yes leaves the lines alone and the typed numbers on the page.
void TfmSpecialBoards::MadiSaveChannels() {
  const int count1 = seChannels1->value();
  const int count2 = seChannels2->value();
  if (count1 == madiChannels1_ && count2 == madiChannels2_) return;
  if (MessageDlg(MadiChannelsQuestion(), MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes) return;
  TWaitCursor wait;
  changed_ = true;
  TSqlChange change(Kernel());
  // Only an interface whose count differs is laid out again. With 56 and 56 at opening and 56 and
  // 32 now, only interface 2 is touched. Both calls share one change, so they are committed
  // together.
  if (count1 != madiChannels1_) session_.Kernel->SetMadiChannelCount(idBoard_, count1, 1);
  if (count2 != madiChannels2_) session_.Kernel->SetMadiChannelCount(idBoard_, count2, 2);
  change.Commit();
  // The baselines move only after the commit. If an error ends the method earlier they keep the
  // old counts, so pressing Save again still sees the difference.
  madiChannels1_ = count1;
  madiChannels2_ = count2;
}

// Checks the page, asks before a change that lays out the lines again, then writes row and lines
// in one change. The physical channel counts are not handled here; they have their own Save.
void TfmSpecialBoards::MadiOk() {
  if (!row_.Editing()) return;
  // The page rules are skipped only when the dialog was opened from a frame with the backup flag;
  // a dialog opened for a satellite card is always checked.
  if (!(fromFrame_ && backup_)) {
    TMadiChoice choice{cbInterMadi1->isChecked(), cbInterMadi2->isChecked(), cbTransportMode->isChecked(),
                       cbSatelliteMode->isChecked(), cbSendReturn->isChecked()};
    // The choice can come back altered: a cleared SendReturn is carried over to the box before the
    // result is tested, so the correction stays on the page even when the check fails and the
    // editor remains open.
    const bool passed = ValidateMadiPage(boardModel_, choice);
    // "Correct This?" answered Yes clears the box and the column.
    if (!choice.SendReturn && cbSendReturn->isChecked()) cbSendReturn->setChecked(false);
    if (!passed) return;
  }
  // The 56/64 choice is a radio group that is not bound to a column, so it is read from the
  // control; the other three come from row_, where the bound boxes keep them.
  const TMadiLayout now{rgMadiWorkMode->ItemIndex() == 1, row_.Bool(QStringLiteral("InterMadi1")),
                        row_.Bool(QStringLiteral("InterMadi2")), row_.Bool(QStringLiteral("BackupMode"))};
  const bool layoutChanged = MadiLayoutChanged(madiOpened_, now);
  // The question appears only if the layout differs from the one at opening, and its default
  // button is No.
  const bool regenerate =
      layoutChanged && MessageDlg(MadiRegenerationQuestion(), MsgDlgType::Information, mbYesNo, mbNo) == mrYes;
  if (layoutChanged && !regenerate) {
    // Every change of the page is dropped, not only the layout's.
    row_.Cancel();
    close();
    return;
  }
  changed_ = true;
  // The radio groups and spins are not bound, so their values are copied into the row here. This
  // must happen before Post, and only after the question, because a refusal drops the row.
  row_.SetBool(QStringLiteral("is64"), now.Is64);
  row_.SetBool(QStringLiteral("is32_48"), rgMadiFrequency->ItemIndex() == 1);
  row_.SetBool(QStringLiteral("Fiber1"), rgHardware1->ItemIndex() == 1);
  row_.SetBool(QStringLiteral("Fiber2"), rgHardware2->ItemIndex() == 1);
  row_.Set(QStringLiteral("BackupSlot"), sePartnerMadi->value());
  row_.Set(QStringLiteral("Bandwidth1"), seBandwidth1->value());
  row_.Set(QStringLiteral("Bandwidth2"), seBandwidth2->value());
  row_.Set(QStringLiteral("SynchPriority"), seSynchMadi->value());
  {
    // Settings and lines belong together: both are written before the single Commit, so the stored
    // layout cannot be committed without the lines that match it. An error skips the Commit and
    // the close below, and Guard leaves the editor open.
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    if (regenerate) {
      TWaitCursor wait;
      // What to lay out is worked out from both layouts, the one at opening and the one now, so
      // madiOpened_ must still hold the old state at this point.
      const TMadiRegeneration r = MadiRegeneration(boardModel_, madiOpened_, now);
      session_.Kernel->UpdateQXMADILines(idBoard_, boardModel_, r.Interface1Flag, r.Interface2Flag, r.Interface1Active,
                                         r.Interface2Active, r.Is64, r.WorkModeChanged);
    }
    change.Commit();
  }
  close();
}

// ---- transport cards ------------------------------------------------------------

void TfmSpecialBoards::LoadQX413Page() {
  seChannels413->setValue(row_.Int(QStringLiteral("Channels")));
  seBandwidth413->setValue(row_.Int(QStringLiteral("Bandwidth")));
  sePartner413->setValue(row_.Int(QStringLiteral("BackupSlot")));
  seSynch413->setValue(row_.Int(QStringLiteral("SynchPriority")));
  // The handler on the autobackup box runs only when its state changes, so the visibility is set
  // here for the loaded value in any case.
  const bool autoBackup = row_.Bool(QStringLiteral("AutoBackup"));
  lbBandwidth413->setVisible(autoBackup);
  seBandwidth413->setVisible(autoBackup);
}

void TfmSpecialBoards::QX413Ok() {
  if (!row_.Editing()) return;
  row_.Set(QStringLiteral("Channels"), seChannels413->value());
  row_.Set(QStringLiteral("Bandwidth"), seBandwidth413->value());
  row_.Set(QStringLiteral("BackupSlot"), sePartner413->value());
  row_.SetBool(QStringLiteral("AutoBackup"), cbAutoBackup413->isChecked());
  row_.Set(QStringLiteral("SynchPriority"), seSynch413->value());
  // The number of lines depends on the transport flags as well as on the channel count. It is
  // taken from row_, so the count has to be copied from the spin first; otherwise the lines would
  // be laid out for the old number.
  const int laid =
      QX413LaidChannels(row_.Bool(QStringLiteral("TransportMode")), row_.Bool(QStringLiteral("TransportRouter")),
                        row_.Int(QStringLiteral("Channels")));
  {
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    TWaitCursor wait;
    // Runs on every OK, with no comparison with the previous count, and in the same change as the
    // row so that both are committed together.
    session_.Kernel->ResizeQX413Lines(idBoard_, laid);
    change.Commit();
  }
  close();
}

void TfmSpecialBoards::LoadQX414Page() {
  // The limit depends on the card model and must be set before the value, because a spin box
  // clamps to its current range. With a limit of 16, a stored 20 would be shown as 16, and OK
  // would then write 16.
  seChannels414->setMaximum(QX414MaxChannels(boardModel_));
  seChannels414->setValue(row_.Int(QStringLiteral("Channels")));
  sePartner414->setValue(row_.Int(QStringLiteral("BackupSlot")));
  cbAutoBackup414->setChecked(row_.Bool(QStringLiteral("AutoBackup")));
  seSynch414->setValue(row_.Int(QStringLiteral("SynchPriority")));
}

void TfmSpecialBoards::QX414Ok() {
  if (!row_.Editing()) return;
  TWaitCursor wait;
  row_.Set(QStringLiteral("Channels"), seChannels414->value());
  row_.Set(QStringLiteral("BackupSlot"), sePartner414->value());
  row_.SetBool(QStringLiteral("AutoBackup"), cbAutoBackup414->isChecked());
  row_.Set(QStringLiteral("SynchPriority"), seSynch414->value());
  // Computed after Channels has been copied into the row, so it reflects the number on the page
  // and not the one loaded.
  const int laid = QX414LaidChannels(row_.Bool(QStringLiteral("TransportMode")), row_.Int(QStringLiteral("Channels")));
  {
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    session_.Kernel->ResizeQX414Lines(idBoard_, laid);
    change.Commit();
  }
  close();
}

// ---- router card -------------------------------------------------------------------

void TfmSpecialBoards::OpenRouterList() {
  // The data set is created on first use and kept as the grid's model; later calls only run the
  // query again, which is how the list is refreshed after each change.
  if (!routerList_)
    routerList_ = std::make_unique<TKernelDataSet>(
        QStringLiteral("qryQXRVLN"),
        QStringLiteral(
            "SELECT IdBoard, Interface, Channels FROM QXRVLN WHERE IdBoard = ? ORDER BY IdBoard, Interface"));
  // Read before the query runs again, since reloading the model can lose the current row.
  const int current = gdQXRVLN->currentIndex().row();
  routerList_->Open(Kernel(), {idBoard_});
  gdQXRVLN->setModel(routerList_.get());
  // Keeps the selection near where it was. If the last of three rows (index 2) was deleted, two
  // remain and the index is bounded to 1; with no current row, -1 becomes 0.
  if (routerList_->rowCount() > 0) gdQXRVLN->selectRow(qBound(0, current, routerList_->rowCount() - 1));
  RouterListChanged();
}

// A card holds at most kMaxRouterInterfaces interfaces, so Add is disabled once the list is full;
// Edit and Delete need at least one row. A list that was never opened counts as empty.
void TfmSpecialBoards::RouterListChanged() {
  const int rows = routerList_ ? routerList_->rowCount() : 0;
  btAddInterface->setEnabled(rows < kMaxRouterInterfaces);
  btEditInterface->setEnabled(rows > 0);
  btDeleteInterface->setEnabled(rows > 0);
}

// Opens the panel for a new row. Nothing is written until RouterOk, which tells an added row from
// an edited one by routerAdding_. The spins keep whatever they showed last.
void TfmSpecialBoards::RouterAdd() {
  routerAdding_ = true;
  row_.Cancel();
  // RouterEdit disables this spin, so it has to be enabled again here.
  seInterface->setEnabled(true);
  pnEditRVLN->show();
  // The list buttons stay off while the panel is open, so no second add, edit or delete can start
  // before OK or Cancel.
  pnButtonsRVLN->setEnabled(false);
}

void TfmSpecialBoards::RouterEdit() {
  if (!routerList_ || routerList_->rowCount() == 0) return;
  // Without a current row the first one is taken; the check above guarantees that it exists.
  const int r = gdQXRVLN->currentIndex().isValid() ? gdQXRVLN->currentIndex().row() : 0;
  const QVariant iface = routerList_->record(r).value(QStringLiteral("Interface"));
  // On this page row_ holds the interface being edited, so it is rebuilt with the two columns that
  // identify such a row. If it cannot be loaded, the panel stays closed.
  row_ = TCardRow(QStringLiteral("QXRVLN"), {QStringLiteral("IdBoard"), QStringLiteral("Interface")});
  if (!row_.Load(Kernel(), {idBoard_, iface})) return;
  routerAdding_ = false;
  // The interface number is part of the row's key and also says which lines are resized, so an
  // edit may change only the channels.
  seInterface->setEnabled(false);
  seInterface->setValue(row_.Int(QStringLiteral("Interface")));
  seChannelsRVLN->setValue(row_.Int(QStringLiteral("Channels")));
  pnEditRVLN->show();
  pnButtonsRVLN->setEnabled(false);
}

void TfmSpecialBoards::RouterOk() {
  const int iface = routerAdding_ ? seInterface->value() : row_.Int(QStringLiteral("Interface"));
  const int channels = seChannelsRVLN->value();
  // Only a new row can collide, as an edit keeps its number. The return leaves the panel open and
  // routerAdding_ set, so the user can pick another number and press OK again.
  if (routerAdding_ && session_.Kernel->CountQXRVLNInterfaces(idBoard_, iface)) {
    MessageDlg(Tr("Interface Duplicated!"), MsgDlgType::Information, mbOK);
    return;
  }
  if (!routerAdding_ && !row_.Editing()) return;
  {
    // The interface row and its lines are written in one change, so a committed channel count has
    // its lines laid out with it.
    TSqlChange change(Kernel());
    if (routerAdding_) {
      ExecSql(Kernel(), QStringLiteral("INSERT INTO QXRVLN (IdBoard, Interface, Channels) VALUES (?, ?, ?)"),
              {idBoard_, iface, channels});
    } else {
      row_.Set(QStringLiteral("Channels"), channels);
      row_.Post(Kernel());
    }
    TWaitCursor wait;
    session_.Kernel->ResizeQXRVLNInterfaceLines(idBoard_, iface, channels);
    change.Commit();
  }
  // The panel is reset only after the commit. After an error it stays open in the same mode with
  // the values entered.
  routerAdding_ = false;
  pnEditRVLN->hide();
  pnButtonsRVLN->setEnabled(true);
  OpenRouterList();
}

void TfmSpecialBoards::RouterDelete() {
  if (!routerList_ || routerList_->rowCount() == 0) return;
  const int r = gdQXRVLN->currentIndex().isValid() ? gdQXRVLN->currentIndex().row() : 0;
  const int iface = routerList_->record(r).value(QStringLiteral("Interface")).toInt();
  {
    TSqlChange change(Kernel());
    TWaitCursor wait;
    // Resizing to 0 channels takes the interface's lines away before its row is deleted; doing
    // both in one change avoids committing lines whose interface no longer exists.
    session_.Kernel->ResizeQXRVLNInterfaceLines(idBoard_, iface, 0);
    ExecSql(Kernel(), QStringLiteral("DELETE FROM QXRVLN WHERE IdBoard = ? AND Interface = ?"), {idBoard_, iface});
    change.Commit();
  }
  OpenRouterList();
}

void TfmSpecialBoards::RouterCancel() {
  routerAdding_ = false;
  pnEditRVLN->hide();
  pnButtonsRVLN->setEnabled(true);
  // Drops the row that RouterEdit loaded. After RouterAdd there is nothing to undo, since that row
  // is inserted only by RouterOk.
  row_.Cancel();
}

}  // namespace talmaro
