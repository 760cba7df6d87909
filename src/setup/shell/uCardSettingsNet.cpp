// The pages of the multiplexer, Ethernet, control-unit, IP and VoIP cards.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uCardSettings.h"

namespace talmaro {

namespace {

// Builds the settings pages of five card kinds and moves their values between the controls and the
// board row held in row_. BuildNetPages creates the controls and wires the buttons, a Load method
// per card fills its page from row_, and an Ok method per card writes the page back, posts the row
// and closes. Where the card owns lines or is linked to another card, the post and the kernel
// calls that adjust those run inside one TSqlChange. Controls made through Bound or BoundSpin are
// tied to a column by name, so the Ok methods do not copy them. The MAC filters are the exception:
// they are kept in their own table and are written without going through row_.
QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// Keeps the order of the texts. Callers rely on that, because the position of a text in a group or
// combo box is what gets stored or compared.
QStringList TrList(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << Tr(t);
  return out;
}

// Hexadecimal text in upper case (what is typed in lower case is raised), at
// most Length characters.
class THexValidator : public QValidator {
 public:
  // Handing the parent to QValidator makes the parent the owner of this object.
  THexValidator(int length, QObject* parent) : QValidator(parent), length_(length) {}
  // The state is either Invalid or Acceptable, never Intermediate, so a short or empty text also
  // counts as finished input. Whether a MAC or hash is complete has to be checked elsewhere, as
  // QX416Ok does through ValidateEthernetPage.
  State validate(QString& input, int&) const override {
    // The text comes in by reference, so raising it here changes what the edit shows. It must
    // happen before the loop, which accepts the letters A to F in upper case only: "af" passes as
    // "AF", while "g" is refused as "G".
    input = input.toUpper();
    if (input.size() > length_) return Invalid;
    for (QChar c : input)
      if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F'))) return Invalid;
    return Acceptable;
  }

 private:
  int length_;
};

// The validator is a child of the edit and is destroyed with it. The same length goes to both the
// edit and the validator, so the two limits must be changed together.
QLineEdit* HexEdit(int length, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(length);
  edit->setValidator(new THexValidator(length, edit));
  return edit;
}

// An address control: digits and dots, at most 15 characters.
QLineEdit* AddressEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(15);
  // The pattern looks at characters and length, not at the form of an address. Its lower bound of
  // zero lets the field be left empty.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), edit));
  return edit;
}

// "Address" ticked enables its MAC edit.
QGroupBox* MacGroup(const QString& title, QCheckBox*& address, QLineEdit*& mac, QWidget* parent) {
  // The box and the edit are handed back through the reference parameters, so the caller's members
  // are set by this call and may be used only after it. The group itself is owned by the parent
  // widget.
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QHBoxLayout(group);
  address = new QCheckBox(Tr("Address"), group);
  mac = HexEdit(kMacLength, group);
  // A new box starts unticked, and toggled is sent only when the state changes, so the matching
  // disabled state has to be set by hand.
  mac->setEnabled(false);
  layout->addWidget(address);
  layout->addWidget(mac);
  QObject::connect(address, &QCheckBox::toggled, mac, &QWidget::setEnabled);
  return group;
}

// Enabled is index 0 and Disabled index 1, the reverse of a plain bool. LoadQX417Page and QX417Ok
// both translate with that in mind.
TRadioGroup* EnabledGroup(const char* title, QWidget* parent) {
  return new TRadioGroup(Tr(title), TrList({"Enabled", "Disabled"}), parent);
}

}  // namespace

void TfmSpecialBoards::BuildNetPages() {
  // ---- multiplexer ----
  auto* w = new QWidget(pcBoards);
  // The variables w, grid and form are reused for later pages, so anything that refers to a page's
  // widget has to stand before the next assignment. The click handlers therefore capture this and
  // work on members, not on these locals.
  auto* grid = new QGridLayout(w);
  auto* channels = new QFormLayout;
  seInChannels = Spin(w, 0, 64, 1, true);
  seOutChannels = Spin(w, 0, 64, 1, true);
  channels->addRow(Tr("Input Audio Channels"), seInChannels);
  channels->addRow(Tr("Output Audio Channels"), seOutChannels);
  grid->addLayout(channels, 0, 0);
  // The index is stored in the Link column and is also the argument of LinkTypeRule: 0 is E1, 1 is
  // T1 and 2 is J1. Reordering the texts would change the meaning of stored rows.
  rgLinkType = new TRadioGroup(Tr("Link Type"), {QStringLiteral("E1"), QStringLiteral("T1"), QStringLiteral("J1")}, w);
  // Groups with two choices are stored as a bool that is true for the second text, so here 193E
  // (ESF) is true.
  rgFraming = new TRadioGroup(Tr("Framing"), {QStringLiteral("193S (D4)"), QStringLiteral("193E (ESF)")}, w);
  rgCable = new TRadioGroup(Tr("Cable"), TrList({"Short", "Long"}), w);
  rgComms = new TRadioGroup(Tr("Comms"), {QStringLiteral("RJ48"), Tr("Fibre")}, w);
  rgImpedance = new TRadioGroup(Tr("Impedance"), {QStringLiteral("120 Ohm"), QStringLiteral("75 Ohm")}, w);
  // Distance stores the index into this list, for example 5 for "-7.5dB CSU". New texts belong at
  // the end, or existing rows would show another distance.
  rgDistance = new TRadioGroup(Tr("Distance"),
                               {QStringLiteral("DSX-1 (< 50m) 0dB CSU"), QStringLiteral("DSX-1 (< 100m) 0dB CSU"),
                                QStringLiteral("DSX-1 (< 150m) 0dB CSU"), QStringLiteral("DSX-1 (< 200m) 0dB CSU"),
                                QStringLiteral("DSX-1 (< 250m) 0dB CSU"), QStringLiteral("-7.5dB CSU"),
                                QStringLiteral("-14dB CSU"), QStringLiteral("-22.5dB CSU")},
                               w, 2);
  // Three columns of the line's settings, each a pair, the distances in
  // two columns of their own across them: the page stays low enough for a
  // small screen.
  auto* link = new QFormLayout;
  // Left empty here, because the choices depend on the board; FillQX416LinkList fills it on each
  // load.
  cbQX416Link = new QComboBox(w);
  seSynch415 = Spin(w, 0, 21);
  link->addRow(Tr("QX416 Link:"), cbQX416Link);
  link->addRow(Tr("Synch Clock Priority"), seSynch415);
  grid->addLayout(link, 0, 1, 1, 2);
  grid->addWidget(rgLinkType, 1, 0);
  grid->addWidget(rgFraming, 2, 0);
  grid->addWidget(rgCable, 1, 1);
  grid->addWidget(rgComms, 2, 1);
  grid->addWidget(rgImpedance, 1, 2);
  auto* line = new QVBoxLayout;
  cbCRC4 = new QCheckBox(QStringLiteral("CRC4"), w);
  line->addWidget(cbCRC4);
  auto* threshold = new QHBoxLayout;
  lbThreshold = new QLabel(w);
  sbThresholdDown = new QToolButton(w);
  sbThresholdDown->setArrowType(Qt::DownArrow);
  sbThresholdUp = new QToolButton(w);
  sbThresholdUp->setArrowType(Qt::UpArrow);
  threshold->addWidget(new QLabel(Tr("Threshold:"), w));
  threshold->addWidget(lbThreshold);
  threshold->addWidget(sbThresholdDown);
  threshold->addWidget(sbThresholdUp);
  threshold->addStretch(1);
  line->addLayout(threshold);
  line->addStretch(1);
  grid->addLayout(line, 2, 2);
  grid->addWidget(rgDistance, 3, 0, 1, 3);
  auto* bandwidth = new QGroupBox(Tr("Max Bandwidth"), w);
  auto* bandwidthForm = new QFormLayout(bandwidth);
  // The limit of 1984 is 31 steps of 64 and holds only until ApplyLinkTypeRule sets the maximum
  // for the chosen link type. QX415Ok reads the value from the MaxBitRate column, not from this
  // control.
  seMaxBandwidth415 = BoundSpin(Spin(bandwidth, 0, 1984, 64, true), QStringLiteral("MaxBitRate"));
  bandwidthForm->addRow(new QLabel(Tr("Only Data Channel"), bandwidth));
  bandwidthForm->addRow(Tr("KBits"), seMaxBandwidth415);
  grid->addWidget(bandwidth, 4, 0);
  grid->addWidget(AutoBackupGroup(cbAutoBackup415, sePartner415, Tr("Partner Slot."), w), 4, 1, 1, 2);
  grid->addLayout(OkCancel(btOkQX415, btCancelQX415, w), 5, 0, 1, 3);
  AddPage(TBoardPage::QX415, w);
  // This covers a change made by the user. LoadQX415Page calls the rule itself after it has set
  // the index.
  connect(rgLinkType, &TRadioGroup::Clicked, this, [this] { ApplyLinkTypeRule(); });
  connect(sbThresholdDown, &QToolButton::clicked, this, [this] { StepThreshold(-1); });
  connect(sbThresholdUp, &QToolButton::clicked, this, [this] { StepThreshold(1); });
  connect(btOkQX415, &QPushButton::clicked, this, [this] { Guard([&] { QX415Ok(); }); });
  connect(btCancelQX415, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- Ethernet ----
  tsQX416 = new QTabWidget(pcBoards);
  w = new QWidget(tsQX416);
  auto* form = new QFormLayout(w);
  // LoadQX416Page replaces this maximum with one that depends on the linked multiplexer card.
  seMaxBandwidth416 = BoundSpin(Spin(w, 0, 1984, 64, true), QStringLiteral("MaxBitRate"));
  form->addRow(Tr("Max bandwidth"), seMaxBandwidth416);
  form->addRow(QString(), new QLabel(Tr("KBits"), w));
  form->addRow(MacGroup(Tr("MAC"), cbAddress416, edMac416, w));
  auto* hash = new QGroupBox(Tr("Multicast hash filter"), w);
  auto* hashLayout = new QHBoxLayout(hash);
  // Only the tick is bound to a column. The hash text beside it is loaded and saved explicitly.
  cbMcfilter = Bound(new QCheckBox(Tr("Active"), hash), QStringLiteral("Mcfilter"));
  edHash = HexEdit(kHashLength, hash);
  edHash->setEnabled(false);
  hashLayout->addWidget(cbMcfilter);
  hashLayout->addWidget(edHash);
  connect(cbMcfilter, &QCheckBox::toggled, edHash, &QWidget::setEnabled);
  form->addRow(hash);
  // Each entry holds the address of the member to fill, the caption and the column name. A further
  // flag needs only its member and a line here, since neither LoadQX416Page nor QX416Ok names
  // these boxes.
  const std::pair<QCheckBox**, std::pair<const char*, const char*>> flags[] = {
      {&cbBroadcast, {"Broadcast rejected", "Broadcast"}}, {&cbArp, {"Accept Arp messages", "Arp"}},
      {&cbEmw, {"Accept Emware messages", "Emw"}},         {&cbIpv6, {"Accept IPV6 messages", "Ipv6"}},
      {&cbIpv4, {"Accept IPV4 messages", "Ipv4"}},         {&cbIeee, {"Accept only frames <= 1500 bytes", "Ieee"}},
      {&cbPromiscue, {"Promiscue mode", "Promiscue"}}};
  for (const auto& [box, texts] : flags) {
    *box = Bound(new QCheckBox(Tr(texts.first), w), QString::fromLatin1(texts.second));
    form->addRow(*box);
  }
  auto* peth = new QGroupBox(Tr("Programmable Ethernet"), w);
  auto* pethForm = new QFormLayout(peth);
  cbPeth = Bound(new QCheckBox(Tr("Active"), peth), QStringLiteral("Peth"));
  seMsb = BoundSpin(Spin(peth, 0, 255), QStringLiteral("msb"));
  seLsb = BoundSpin(Spin(peth, 0, 255), QStringLiteral("lsb"));
  pethForm->addRow(cbPeth);
  pethForm->addRow(Tr("MSB:"), seMsb);
  pethForm->addRow(Tr("LSB:"), seLsb);
  form->addRow(peth);
  cbSpeedDuplex = new QComboBox(w);
  // SpeedDuplex stores the index, so "Auto" is 4; keep the order and append new modes at the end.
  cbSpeedDuplex->addItems(TrList(
      {"100 Mbps Full", "100 Mbps Half", "10 Mbps Full", "10 Mbps Half", "Auto", "Auto Pause", "100 Mbps Full Pause"}));
  form->addRow(Tr("Speed and Duplex"), cbSpeedDuplex);
  form->addRow(OkCancel(btOkQX416, btCancelQX416, w));
  // This must stay the first tab, because the Close button of the filter tab returns to index 0.
  tsQX416->addTab(w, Tr("Configuration"));
  w = new QWidget(tsQX416);
  auto* filters = new QVBoxLayout(w);
  gdMAC = new QTableView(w);
  gdMAC->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gdMAC->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One whole row at a time, because DeleteFilterClick removes exactly the current row.
  gdMAC->setSelectionMode(QAbstractItemView::SingleSelection);
  gdMAC->verticalHeader()->hide();
  filters->addWidget(gdMAC);
  auto* filterButtons = new QHBoxLayout;
  btAddFilter = new QPushButton(Tr("Add Filter"), w);
  btDeleteFilter = new QPushButton(Tr("Delete Filter"), w);
  filterButtons->addWidget(btAddFilter);
  filterButtons->addWidget(btDeleteFilter);
  filters->addLayout(filterButtons);
  pnFilter = new QWidget(w);
  auto* filterForm = new QFormLayout(pnFilter);
  edFilterMac = HexEdit(kMacLength, pnFilter);
  // Source must remain index 0, since FilterOk tests for that index.
  rgFilterType = new TRadioGroup(Tr("Filter Type"), TrList({"Source", "Target"}), pnFilter);
  filterForm->addRow(Tr("MAC:"), edFilterMac);
  filterForm->addRow(rgFilterType);
  filterForm->addRow(OkCancel(btOkFilter, btCancelFilter, pnFilter));
  // The panel is hidden until AddFilterClick opens it. FilterOk and the panel's Cancel hide it
  // again.
  pnFilter->hide();
  filters->addWidget(pnFilter);
  btCloseFilters = new QPushButton(Tr("Close"), w);
  filters->addWidget(btCloseFilters);
  tsQX416->addTab(w, Tr("MAC filters"));
  AddPage(TBoardPage::QX416, tsQX416);
  connect(btOkQX416, &QPushButton::clicked, this, [this] { Guard([&] { QX416Ok(); }); });
  connect(btCancelQX416, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });
  connect(btAddFilter, &QPushButton::clicked, this, [this] { AddFilterClick(); });
  connect(btOkFilter, &QPushButton::clicked, this, [this] { Guard([&] { FilterOk(); }); });
  // Cancel has nothing to undo, because the typed filter reaches the kernel only in FilterOk. Both
  // buttons that AddFilterClick disabled must be enabled again here.
  connect(btCancelFilter, &QPushButton::clicked, this, [this] {
    pnFilter->hide();
    btAddFilter->setEnabled(true);
    btDeleteFilter->setEnabled(true);
  });
  connect(btDeleteFilter, &QPushButton::clicked, this, [this] { Guard([&] { DeleteFilterClick(); }); });
  connect(btCloseFilters, &QPushButton::clicked, this, [this] { tsQX416->setCurrentIndex(0); });

  // ---- control unit ----
  w = new QWidget(pcBoards);
  grid = new QGridLayout(w);
  // The four groups share the Enabled and Disabled order, where index 0 means on.
  rgCU1 = EnabledGroup(" CU 1 Interface ", w);
  rgCU2 = EnabledGroup(" CU 2 Interface ", w);
  rgCU1Power = EnabledGroup(" CU 1 Power", w);
  rgCU2Power = EnabledGroup(" CU 2 Power", w);
  grid->addWidget(rgCU1, 0, 0);
  grid->addWidget(rgCU2, 0, 1);
  grid->addWidget(rgCU1Power, 1, 0);
  grid->addWidget(rgCU2Power, 1, 1);
  auto* messages = new QFormLayout;
  seMessages = Spin(w, 0, 8);
  messages->addRow(Tr("Play of messages"), seMessages);
  grid->addLayout(messages, 2, 0);
  grid->addWidget(AutoBackupGroup(cbAutoBackup417, sePartner417, Tr("Slot of partner."), w), 2, 1);
  grid->addLayout(OkCancel(btOkQX417, btCancelQX417, w), 3, 0, 1, 2);
  AddPage(TBoardPage::QX417, w);
  connect(btOkQX417, &QPushButton::clicked, this, [this] { Guard([&] { QX417Ok(); }); });
  connect(btCancelQX417, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- IP card ----
  w = new QWidget(pcBoards);
  form = new QFormLayout(w);
  auto* ip = new QGroupBox(Tr("Card IP"), w);
  edIP418 = AddressEdit(ip);
  (new QFormLayout(ip))->addRow(Tr("IP :"), edIP418);
  form->addRow(ip);
  form->addRow(MacGroup(Tr("MAC"), cbAddress418, edMac418, w));
  form->addRow(OkCancel(btOkQX418, btCancelQX418, w));
  AddPage(TBoardPage::QX418, w);
  connect(btOkQX418, &QPushButton::clicked, this, [this] { Guard([&] { QX418Ok(); }); });
  connect(btCancelQX418, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });

  // ---- VoIP card ----
  w = new QWidget(pcBoards);
  grid = new QGridLayout(w);
  // Same scheme as the flags above: the address of the member and the title of its group.
  const std::pair<QLineEdit**, const char*> addresses[] = {
      {&edIP419, " Card IP "}, {&edMask419, " Mask "}, {&edGateway419, " Gateway "}, {&edLogIP419, " Log "}};
  int index = 0;
  for (const auto& [edit, title] : addresses) {
    auto* group = new QGroupBox(Tr(title), w);
    *edit = AddressEdit(group);
    (new QFormLayout(group))->addRow(Tr("IP :"), *edit);
    // Fills two columns row by row: index 1 goes to row 0, column 1, and index 2 to row 1, column
    // 0. Four entries use rows 0 and 1, so a fifth would land on row 2, where the MAC group is
    // placed.
    grid->addWidget(group, index / 2, index % 2);
    ++index;
  }
  grid->addWidget(MacGroup(Tr(" MAC "), cbAddress419, edMac419, w), 2, 0);
  cbSpeed419 = new QComboBox(w);
  // Speed stores the index of the entry. The order differs from the list on the Ethernet page, so
  // the two indexes are not interchangeable.
  cbSpeed419->addItems(TrList({"Automatic", "10M Half", "10M Full", "100M Half", "100M Full"}));
  auto* speed = new QFormLayout;
  speed->addRow(Tr("Ethernet  Configuration"), cbSpeed419);
  grid->addLayout(speed, 2, 1);
  auto* physical = new QGroupBox(Tr("Physical Channels"), w);
  seChannels419 = Spin(physical, 0, 20);
  (new QFormLayout(physical))->addRow(Tr("Interface"), seChannels419);
  grid->addWidget(physical, 3, 0);
  grid->addLayout(OkCancel(btOkQX419, btCancelQX419, w), 4, 0, 1, 2);
  AddPage(TBoardPage::QX419, w);
  connect(btOkQX419, &QPushButton::clicked, this, [this] { Guard([&] { QX419Ok(); }); });
  connect(btCancelQX419, &QPushButton::clicked, this, [this] { CancelRowAndClose(); });
}

// ---- multiplexer ----------------------------------------------------------------

void TfmSpecialBoards::LoadQX415Page() {
  // Expects row_ to hold the board's row already. Most controls are independent of each other; the
  // order matters only for the link type, its rule and the bandwidth at the end.
  seInChannels->setValue(row_.Int(QStringLiteral("InChannels")));
  seOutChannels->setValue(row_.Int(QStringLiteral("OutChannels")));
  rgLinkType->SetItemIndex(row_.Int(QStringLiteral("Link")));
  rgFraming->SetItemIndex(row_.Bool(QStringLiteral("Framing")) ? 1 : 0);
  rgCable->SetItemIndex(row_.Bool(QStringLiteral("Cable")) ? 1 : 0);
  rgComms->SetItemIndex(row_.Bool(QStringLiteral("Fibre")) ? 1 : 0);
  rgImpedance->SetItemIndex(row_.Bool(QStringLiteral("Impedance")) ? 1 : 0);
  rgDistance->SetItemIndex(row_.Int(QStringLiteral("Distance")));
  cbCRC4->setChecked(row_.Bool(QStringLiteral("CRC4")));
  // A stored value outside the range is pulled to the nearer end, so ThresholdText and
  // StepThreshold start from a valid step.
  threshold_ = qBound(0, row_.Int(QStringLiteral("Threshold")), kMaxThreshold);
  lbThreshold->setText(ThresholdText(threshold_));
  seSynch415->setValue(row_.Int(QStringLiteral("SynchPriority")));
  cbAutoBackup415->setChecked(row_.Bool(QStringLiteral("AutoBackup")));
  sePartner415->setValue(row_.Int(QStringLiteral("BackupSlot")));
  FillQX416LinkList();
  // Must follow the setting of the link type and precede the bandwidth. A spin box cuts a value to
  // its current maximum, so with a maximum of 640 still in force a stored 1984 would appear as
  // 640.
  ApplyLinkTypeRule();
  seMaxBandwidth415->setValue(row_.Int(QStringLiteral("MaxBitRate")));
}

// Each item carries the board's id as its data, and "None" carries 0, which QX415Ok takes as not
// linked. The visible text shows the rack slot, which is not the id.
void TfmSpecialBoards::FillQX416LinkList() {
  cbQX416Link->clear();
  cbQX416Link->addItem(Tr("None"), 0);
  cbQX416Link->setCurrentIndex(0);
  const int link = row_.Int(QStringLiteral("QX416Link"));
  // The current link is passed along, and the loop looks for that id among the rows to select it
  // again. If no row matches, "None" stays selected and QX415Ok would store 0.
  TKernelDataSet* free = session_.Kernel->OpenQX416Free(link);
  // Without a result the list still offers "None", so the page remains usable.
  if (!free) return;
  for (int r = 0; r < free->rowCount(); ++r) {
    const QSqlRecord card = free->record(r);
    const int id = card.value(QStringLiteral("IdBoard")).toInt();
    cbQX416Link->addItem(Tr("Slot %1").arg(card.value(QStringLiteral("RackSlot")).toInt()), id);
    // The item just appended is the last one, hence count minus one.
    if (id == link) cbQX416Link->setCurrentIndex(cbQX416Link->count() - 1);
  }
}

// Disabling a group does not clear it: its choice stays as it was, and QX415Ok still writes it to
// the row.
void TfmSpecialBoards::ApplyLinkTypeRule() {
  const TLinkTypeRule rule = LinkTypeRule(rgLinkType->ItemIndex());
  rgImpedance->setEnabled(rule.Impedance);
  cbCRC4->setEnabled(rule.CRC4);
  rgFraming->setEnabled(rule.Framing);
  rgDistance->setEnabled(rule.Distance);
  // Lowering the maximum below the current value makes Qt pull the value down to it as well.
  seMaxBandwidth415->setMaximum(rule.MaxBandwidth);
}

void TfmSpecialBoards::StepThreshold(int step) {
  // At either end a further step changes nothing: from 0, a step of -1 is bounded back to 0. The
  // row gets the result only in QX415Ok.
  threshold_ = qBound(0, threshold_ + step, kMaxThreshold);
  lbThreshold->setText(ThresholdText(threshold_));
}

void TfmSpecialBoards::QX415Ok() {
  // If the row is not being edited, nothing is written and the page stays open. The other Ok
  // methods start with the same test.
  if (!row_.Editing()) return;
  row_.Set(QStringLiteral("InChannels"), seInChannels->value());
  row_.Set(QStringLiteral("OutChannels"), seOutChannels->value());
  // The index is negative when nothing is selected, and qMax turns that into 0, the first choice.
  row_.Set(QStringLiteral("Link"), qMax(0, rgLinkType->ItemIndex()));
  row_.Set(QStringLiteral("SynchPriority"), seSynch415->value());
  row_.SetBool(QStringLiteral("Fibre"), rgComms->ItemIndex() == 1);
  row_.SetBool(QStringLiteral("Impedance"), rgImpedance->ItemIndex() == 1);
  row_.SetBool(QStringLiteral("CRC4"), cbCRC4->isChecked());
  row_.SetBool(QStringLiteral("AutoBackup"), cbAutoBackup415->isChecked());
  row_.SetBool(QStringLiteral("Framing"), rgFraming->ItemIndex() == 1);
  row_.SetBool(QStringLiteral("Cable"), rgCable->ItemIndex() == 1);
  row_.Set(QStringLiteral("Distance"), qMax(0, rgDistance->ItemIndex()));
  row_.Set(QStringLiteral("Threshold"), threshold_);
  const int link = cbQX416Link->currentData().toInt();
  // Taken from the row, where the bound spin box keeps it. The same number is then used for the
  // check, the linked card and the lines.
  const int bitRate = row_.Int(QStringLiteral("MaxBitRate"));
  // A linked card needs some bandwidth, while an unlinked one may have 0. On refusal the columns
  // set above keep their new values in row_, but the link and the backup slot are not yet set.
  if (link > 0 && bitRate == 0) {
    // The editor stays open with the row unposted.
    MessageDlg(Tr("Card is linked. Bandwidth must be greater than zero.!"), MsgDlgType::Error, mbOK);
    return;
  }
  row_.Set(QStringLiteral("QX416Link"), link);
  row_.Set(QStringLiteral("BackupSlot"), sePartner415->value());
  {
    // The row, the linked card's rate and the lines have to agree, so they form one change. If a
    // step throws, neither Commit nor close is reached. The inner block ends the change before the
    // page closes.
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    if (link > 0) session_.Kernel->SetQX416MaxBitRate(link, bitRate);
    // Runs for unlinked cards too, since the channel counts may have changed without any link.
    session_.Kernel->ResizeQX415Lines(idBoard_, seInChannels->value(), seOutChannels->value(), bitRate);
    change.Commit();
  }
  close();
}

// ---- Ethernet ------------------------------------------------------------------------

void TfmSpecialBoards::LoadQX416Page() {
  // The maximum comes before the value for the same reason as on the multiplexer page: setValue
  // would otherwise be cut to the old limit.
  seMaxBandwidth416->setMaximum(EthernetMaxBandwidth(session_.Kernel->GetQX415Link(idBoard_)));
  seMaxBandwidth416->setValue(row_.Int(QStringLiteral("MaxBitRate")));
  seMsb->setValue(row_.Int(QStringLiteral("msb")));
  seLsb->setValue(row_.Int(QStringLiteral("lsb")));
  edMac416->setText(row_.Text(QStringLiteral("Mac")));
  // There is no column for the tick. It is derived from whether a MAC is present, so the text has
  // to be loaded first.
  cbAddress416->setChecked(!edMac416->text().isEmpty());
  // Set directly as well, so the edit matches the box even when setChecked changes nothing and no
  // toggled signal is sent.
  edMac416->setEnabled(cbAddress416->isChecked());
  edHash->setText(row_.Text(QStringLiteral("Mchash")));
  // Follows the column rather than the box, so it does not depend on when the bound box is filled.
  edHash->setEnabled(row_.Bool(QStringLiteral("Mcfilter")));
  cbSpeedDuplex->setCurrentIndex(row_.Int(QStringLiteral("SpeedDuplex")));
  OpenMacList();
}

void TfmSpecialBoards::OpenMacList() {
  // The data set is created once and reopened after that, by the page load and after a filter is
  // added or deleted.
  if (!macList_) {
    macList_ = std::make_unique<TKernelDataSet>(
        QStringLiteral("qryMAC"),
        QStringLiteral("SELECT IdBoard, IdNumber, Total, MacDir, CASE WHEN IdNumber < 9 THEN 'Source' ELSE 'Target' "
                       "END AS Ttype FROM MAC WHERE IdBoard = ? ORDER BY IdBoard, IdNumber"));
  }
  // The board is bound at each opening, so the list follows idBoard_.
  macList_->Open(Kernel(), {idBoard_});
  gdMAC->setModel(macList_.get());
  // Hides IdBoard, IdNumber and Total, columns 0 to 2. They stay in the query because
  // DeleteFilterClick needs them as the key. Changing the column order means adapting this test
  // and the two header indexes below.
  for (int c = 0; c < macList_->columnCount(); ++c) gdMAC->setColumnHidden(c, c < 3);
  macList_->setHeaderData(3, Qt::Horizontal, Tr("MAC"));
  macList_->setHeaderData(4, Qt::Horizontal, Tr("Type"));
  // Gives the Delete button a current row straight away; an empty list has none to select.
  if (macList_->rowCount() > 0) gdMAC->selectRow(0);
}

void TfmSpecialBoards::QX416Ok() {
  if (!row_.Editing()) return;
  // Checked before anything is copied to the row, so a refused page leaves these columns untouched
  // and stays open for correction.
  const QString error =
      ValidateEthernetPage(cbAddress416->isChecked(), edMac416->text(), cbMcfilter->isChecked(), edHash->text());
  if (!error.isEmpty()) {
    MessageDlg(error, MsgDlgType::Information, mbOK);
    return;
  }
  // A MAC that was typed before the box was unticked is not kept.
  row_.Set(QStringLiteral("Mac"), cbAddress416->isChecked() ? edMac416->text() : QStringLiteral(""));
  // Unlike the MAC, the hash text is saved even when the filter is switched off.
  row_.Set(QStringLiteral("Mchash"), edHash->text());
  row_.Set(QStringLiteral("SpeedDuplex"), cbSpeedDuplex->currentIndex());
  const int bitRate = row_.Int(QStringLiteral("MaxBitRate"));
  {
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    // The one bit rate goes to the row, the linked multiplexer cards and this card's data lines
    // within the same change, so that they cannot be committed apart.
    session_.Kernel->ApplyQX416BitRateToLinks(idBoard_, bitRate);
    session_.Kernel->ResizeQX416DataLines(idBoard_, bitRate);
    change.Commit();
  }
  close();
}

void TfmSpecialBoards::AddFilterClick() {
  // Clears what an earlier use left behind, since the panel is hidden rather than destroyed.
  edFilterMac->clear();
  rgFilterType->SetItemIndex(0);
  pnFilter->show();
  // While the panel is open, neither a second filter can be started nor one deleted.
  btAddFilter->setEnabled(false);
  btDeleteFilter->setEnabled(false);
}

void TfmSpecialBoards::FilterOk() {
  const bool source = rgFilterType->ItemIndex() == 0;
  // A false result means no filter was added, and the user sees the limit text for the chosen
  // type. The panel closes in both cases, but an exception leaves it open, as the lines below are
  // then skipped.
  if (session_.Kernel->AddMacFilter(idBoard_, edFilterMac->text(), source))
    OpenMacList();
  else
    MessageDlg(MacFilterLimitText(source), MsgDlgType::Information, mbOK);
  pnFilter->hide();
  btAddFilter->setEnabled(true);
  btDeleteFilter->setEnabled(true);
}

void TfmSpecialBoards::DeleteFilterClick() {
  if (!macList_ || macList_->rowCount() == 0) return;
  // Without a valid current cell the first row is taken; the test above ensures that there is one.
  const int r = gdMAC->currentIndex().isValid() ? gdMAC->currentIndex().row() : 0;
  const QSqlRecord filter = macList_->record(r);
  // Acts on the table directly and not through row_. The key values come from the hidden columns
  // of the record.
  ExecSql(Kernel(), QStringLiteral("DELETE FROM MAC WHERE IdBoard = ? AND IdNumber = ? AND Total = ?"),
          {idBoard_, filter.value(QStringLiteral("IdNumber")), filter.value(QStringLiteral("Total"))});
  // Reads the list again, so the deleted row disappears and the first remaining one is selected.
  OpenMacList();
}

// ---- control unit, IP and VoIP cards ----------------------------------------------

void TfmSpecialBoards::LoadQX417Page() {
  // True selects index 0, Enabled; false selects index 1, Disabled. QX417Ok reverses this by
  // comparing with 0.
  rgCU1->SetItemIndex(row_.Bool(QStringLiteral("CU1Enabled")) ? 0 : 1);
  rgCU2->SetItemIndex(row_.Bool(QStringLiteral("CU2Enabled")) ? 0 : 1);
  rgCU1Power->SetItemIndex(row_.Bool(QStringLiteral("CU1Power")) ? 0 : 1);
  rgCU2Power->SetItemIndex(row_.Bool(QStringLiteral("CU2Power")) ? 0 : 1);
  seMessages->setValue(row_.Int(QStringLiteral("Messages")));
  sePartner417->setValue(row_.Int(QStringLiteral("BackupSlot")));
  cbAutoBackup417->setChecked(row_.Bool(QStringLiteral("AutoBackup")));
}

void TfmSpecialBoards::QX417Ok() {
  if (!row_.Editing()) return;
  // Read once, so that the row and ResizeQX417Lines get the same two states.
  const bool cu1 = rgCU1->ItemIndex() == 0;
  const bool cu2 = rgCU2->ItemIndex() == 0;
  row_.SetBool(QStringLiteral("CU1Enabled"), cu1);
  row_.SetBool(QStringLiteral("CU2Enabled"), cu2);
  row_.SetBool(QStringLiteral("CU1Power"), rgCU1Power->ItemIndex() == 0);
  row_.SetBool(QStringLiteral("CU2Power"), rgCU2Power->ItemIndex() == 0);
  row_.Set(QStringLiteral("Messages"), seMessages->value());
  row_.SetBool(QStringLiteral("AutoBackup"), cbAutoBackup417->isChecked());
  row_.Set(QStringLiteral("BackupSlot"), sePartner417->value());
  {
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    // The lines depend on the number of messages and on which of the two interfaces are on, so
    // they are adjusted in the same change as the row. The power settings play no part in it.
    session_.Kernel->ResizeQX417Lines(idBoard_, seMessages->value(), cu1, cu2);
    change.Commit();
  }
  close();
}

void TfmSpecialBoards::LoadQX418Page() {
  edIP418->setText(row_.Text(QStringLiteral("IP")));
  edMac418->setText(row_.Text(QStringLiteral("Mac")));
  // As on the Ethernet page, the tick follows from the loaded text, so the order of these lines
  // matters.
  cbAddress418->setChecked(!edMac418->text().isEmpty());
  edMac418->setEnabled(cbAddress418->isChecked());
}

void TfmSpecialBoards::QX418Ok() {
  if (!row_.Editing()) return;
  row_.Set(QStringLiteral("Mac"), cbAddress418->isChecked() ? edMac418->text() : QStringLiteral(""));
  row_.Set(QStringLiteral("IP"), edIP418->text());
  // Only the row itself is written, with no lines to resize, so there is no TSqlChange around the
  // post.
  row_.Post(Kernel());
  close();
}

void TfmSpecialBoards::LoadQX419Page() {
  edIP419->setText(row_.Text(QStringLiteral("IP")));
  edMask419->setText(row_.Text(QStringLiteral("Mask")));
  edGateway419->setText(row_.Text(QStringLiteral("Gateway")));
  edLogIP419->setText(row_.Text(QStringLiteral("LogIP")));
  edMac419->setText(row_.Text(QStringLiteral("Mac")));
  // Depends on the MAC text set just above.
  cbAddress419->setChecked(!edMac419->text().isEmpty());
  edMac419->setEnabled(cbAddress419->isChecked());
  cbSpeed419->setCurrentIndex(row_.Int(QStringLiteral("Speed")));
  seChannels419->setValue(row_.Int(QStringLiteral("Channels")));
}

void TfmSpecialBoards::QX419Ok() {
  if (!row_.Editing()) return;
  // The edit's text counts only while the box is ticked, as on the other pages with a MAC.
  row_.Set(QStringLiteral("Mac"), cbAddress419->isChecked() ? edMac419->text() : QStringLiteral(""));
  row_.Set(QStringLiteral("IP"), edIP419->text());
  row_.Set(QStringLiteral("Mask"), edMask419->text());
  row_.Set(QStringLiteral("Gateway"), edGateway419->text());
  row_.Set(QStringLiteral("Speed"), cbSpeed419->currentIndex());
  row_.Set(QStringLiteral("LogIP"), edLogIP419->text());
  row_.Set(QStringLiteral("Channels"), seChannels419->value());
  {
    TSqlChange change(Kernel());
    row_.Post(Kernel());
    // The channel count stored in the row and the one passed here are the same control's value, 0
    // to 20, so the card's lines match its row once the change is committed.
    session_.Kernel->ResizeQX419Lines(idBoard_, seChannels419->value());
    change.Commit();
  }
  close();
}

}  // namespace talmaro
