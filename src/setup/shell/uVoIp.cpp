/*
 * Edits one VoIP channel, a row of the VOIP table found by slot and channel number, in a dialog.
 * The constructor fills the widgets from the stored row or leaves the defaults for a new one.
 * OkClick collects them with Fields, asks VoipChannelRefusal, then calls WriteVoipChannel, and
 * closes only when both agree. isNew_ decides between insert and update. CorrectVoipPort holds the
 * even-port rule and is applied when editing of a port box ends.
 */
#include "setup/shell/uVoIp.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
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
#include "setup/shell/uIpAddressEdit.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// 0 is allowed here, unlike for the local port, which starts at 1000.
bool PortInRange(int port) { return port >= 0 && port <= 65535; }

// Reads a kernel data set again when it is open, after its rows changed.
void RefreshDataSet(TSetupSession& session, const char* name) {
  if (!session.Kernel) return;
  if (TKernelDataSet* ds = session.Kernel->DataSet(QString::fromLatin1(name)); ds && ds->Active()) ds->Refresh();
}

}  // namespace

// Leaves 0 as it is, so the remote port boxes, whose range starts at 0, can keep it. Otherwise 1
// to 999 become 1000 and an odd port goes down by one: 80 gives 1000, 5005 gives 5004, 65535 gives
// 65534.
int CorrectVoipPort(int value) {
  if (value >= 1 && value <= 999) return 1000;
  if (value % 2 != 0) return value - 1;
  return value;
}

std::optional<TVoipChannelFields> ReadVoipChannel(TSetupSession& session, int slot, int channel) {
  QSqlQuery q = OpenSql(session.Engine->ConnKernel(),
                        QStringLiteral("SELECT Codec, LocalPort, IPin, PortIn, IPout, PortOut FROM VOIP "
                                       "WHERE Slot = ? AND Channel = ?"),
                        {slot, channel});
  if (!q.next()) return std::nullopt;
  TVoipChannelFields c;
  c.Slot = slot;
  c.Channel = channel;
  c.Codec = q.value(0).toInt();
  c.LocalPort = q.value(1).toInt();
  // An empty or NULL address keeps the default of TVoipChannelFields. This matters for rows made
  // by the VoIP wizard, whose insert names no addresses.
  if (!q.value(2).toString().isEmpty()) c.IPin = q.value(2).toString();
  c.PortIn = q.value(3).toInt();
  if (!q.value(4).toString().isEmpty()) c.IPout = q.value(4).toString();
  c.PortOut = q.value(5).toInt();
  return c;
}

QList<int> VoipCardSlots(TSetupSession& session) {
  QList<int> slots;
  TKernelDataSet* cards = session.Kernel->DataSet(QStringLiteral("qryQX419"));
  cards->Open(session.Engine->ConnKernel());
  for (int row = 0; row < cards->rowCount(); ++row)
    slots.append(cards->record(row).value(QStringLiteral("RackSlot")).toInt());
  return slots;
}

// The first hit wins, and an empty result means the channel may be stored. The duplicate test is
// for new channels only: when editing, the row found would be the channel itself.
QString VoipChannelRefusal(TSetupSession& session, bool isNew, const TVoipChannelFields& channel, bool hasSlot) {
  if (!hasSlot) return Translate(QStringLiteral("Empty Slot!"));
  if (isNew && session.Kernel->FindVoipChannel(channel.Slot, channel.Channel))
    return Translate(QStringLiteral("Channel Duplicated!"));
  if (!IsIpAddressText(channel.IPin) || !IsIpAddressText(channel.IPout))
    return Translate(QStringLiteral("Invalid IP address!"));
  return {};
}

bool WriteVoipChannel(TSetupSession& session, bool isNew, const TVoipChannelFields& c) {
  // Repeats the limits of the dialog's widgets, for callers that come without it. A failed check
  // is logged and returns false, while a failed statement raises EDatabaseError, so callers must
  // handle both.
  const bool valid = c.Channel >= 1 && c.Channel <= 20 && c.Codec >= 0 && c.Codec <= 2 && c.LocalPort >= 1000 &&
                     c.LocalPort <= 65535 && PortInRange(c.PortIn) && PortInRange(c.PortOut) &&
                     IsIpAddressText(c.IPin) && IsIpAddressText(c.IPout);
  if (!valid) {
    qCWarning(lcSetup) << "VoIP channel" << c.Slot << c.Channel << "refused: out of range";
    return false;
  }
  const QSqlDatabase db = session.Engine->ConnKernel();
  if (isNew)
    ExecSql(db,
            QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, IPin, PortIn, IPout, PortOut) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {c.Slot, c.Channel, c.Codec, c.LocalPort, c.IPin, c.PortIn, c.IPout, c.PortOut});
  else
    ExecSql(db,
            QStringLiteral("UPDATE VOIP SET Codec = ?, LocalPort = ?, IPin = ?, PortIn = ?, IPout = ?, PortOut = ? "
                           "WHERE Slot = ? AND Channel = ?"),
            {c.Codec, c.LocalPort, c.IPin, c.PortIn, c.IPout, c.PortOut, c.Slot, c.Channel});
  // An open channel list would otherwise go on showing the old rows.
  RefreshDataSet(session, "tbVoIp");
  return true;
}

// Called with minimum 1000 for the local port and 0 for the two remote ones. Steps of 2 keep an
// even port even, and the lambda corrects typed ones.
QSpinBox* TfmVoIp::PortSpin(int minimum, int value) {
  auto* spin = new QSpinBox(this);
  spin->setRange(minimum, 65535);
  spin->setSingleStep(2);
  spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  spin->setValue(value);
  connect(spin, &QSpinBox::editingFinished, spin, [spin] { spin->setValue(CorrectVoipPort(spin->value())); });
  return spin;
}

// Takes channel before slot, the reverse of ShowVoipChannel; both are int, so the compiler does
// not notice a swap. A slot of 0 or less means a new channel.
TfmVoIp::TfmVoIp(TSetupSession& session, int channel, int slot, QWidget* parent)
    : QDialog(parent), session_(session), isNew_(slot <= 0) {
  setWindowTitle(Translate(QStringLiteral("VoIp")));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  cbSlot = new QComboBox(this);
  top->addRow(Translate(QStringLiteral("VoIp Slot:")), cbSlot);
  seChannel = new QSpinBox(this);
  seChannel->setRange(1, 20);
  seChannel->setValue(1);
  top->addRow(Translate(QStringLiteral("Channel")), seChannel);
  layout->addLayout(top);

  auto* modes = new QGroupBox(Translate(QStringLiteral("Audio Mode")), this);
  auto* modesLayout = new QHBoxLayout(modes);
  rgAudioMode = new QButtonGroup(this);
  for (int codec = 0; codec < 3; ++codec) {
    auto* radio = new QRadioButton(TdmKernel::VoipCodecText(codec), modes);
    // The button id is the codec number, which Fields gets back from checkedId.
    rgAudioMode->addButton(radio, codec);
    modesLayout->addWidget(radio);
  }
  rgAudioMode->button(0)->setChecked(true);
  layout->addWidget(modes);

  auto* local = new QFormLayout;
  seLocalPort = PortSpin(1000, 1000);
  local->addRow(Translate(QStringLiteral("Local Port")), seLocalPort);
  layout->addLayout(local);

  auto* transmitter = new QGroupBox(Translate(QStringLiteral("Transmiter device Config")), this);
  auto* txLayout = new QFormLayout(transmitter);
  edIPin = new TIpAddressEdit(transmitter);
  sePortIn = PortSpin(0, 0);
  txLayout->addRow(Translate(QStringLiteral("IP")), edIPin);
  txLayout->addRow(Translate(QStringLiteral("Port")), sePortIn);
  layout->addWidget(transmitter);

  auto* receiver = new QGroupBox(Translate(QStringLiteral("Receptor device Config")), this);
  auto* rxLayout = new QFormLayout(receiver);
  edIPout = new TIpAddressEdit(receiver);
  sePortOut = PortSpin(0, 0);
  rxLayout->addRow(Translate(QStringLiteral("IP ")), edIPout);
  rxLayout->addRow(Translate(QStringLiteral("Port:")), sePortOut);
  layout->addWidget(receiver);

  AddOkCancelRow(this, layout, btOK, &btCancel);
  connect(btOK, &QPushButton::clicked, this, &TfmVoIp::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(SizeForTitle(*this));

  // None must stay at index 0, since OkClick takes an index above 0 as a chosen slot.
  cbSlot->addItem(Translate(QStringLiteral("None")), -1);
  try {
    for (int s : VoipCardSlots(session_)) cbSlot->addItem(Translate(QStringLiteral("Slot %1")).arg(s), s);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "VoIP cards cannot be read:" << e.Message();
  }
  cbSlot->setCurrentIndex(0);
  if (isNew_) return;

  std::optional<TVoipChannelFields> row;
  try {
    row = ReadVoipChannel(session_, slot, channel);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "VoIP channel" << slot << channel << "cannot be read:" << e.Message();
  }
  // Reached after a failed read as well as for a missing row. Without the change of isNew_, OK on
  // a missing row would run an UPDATE that matches nothing.
  if (!row) {
    qCWarning(lcSetup) << "VoIP channel" << slot << channel << "not found: edited as a new one";
    isNew_ = true;
    return;
  }
  seChannel->setValue(row->Channel);
  // A stored codec outside 0 to 2 is shown as 0, and OK then stores it as 0.
  if (QAbstractButton* mode = rgAudioMode->button(row->Codec >= 0 && row->Codec <= 2 ? row->Codec : 0))
    mode->setChecked(true);
  seLocalPort->setValue(row->LocalPort);
  edIPin->setText(row->IPin);
  sePortIn->setValue(row->PortIn);
  edIPout->setText(row->IPout);
  sePortOut->setValue(row->PortOut);
  // findData gives -1 when no listed card has this slot. None is then shown, and OK refuses the
  // channel as having no slot.
  const int item = cbSlot->findData(row->Slot);
  cbSlot->setCurrentIndex(item < 0 ? 0 : item);
  // Slot and channel are the key in the WHERE clause of the UPDATE, so they are locked while
  // editing.
  seChannel->setEnabled(false);
  cbSlot->setEnabled(false);
}

TVoipChannelFields TfmVoIp::Fields() const {
  TVoipChannelFields c;
  c.Slot = cbSlot->currentData().toInt();
  c.Channel = seChannel->value();
  c.Codec = rgAudioMode->checkedId() < 0 ? 0 : rgAudioMode->checkedId();
  c.LocalPort = seLocalPort->value();
  c.IPin = edIPin->Address();
  c.PortIn = sePortIn->value();
  c.IPout = edIPout->Address();
  c.PortOut = sePortOut->value();
  return c;
}

void TfmVoIp::OkClick() {
  const TVoipChannelFields c = Fields();
  try {
    const QString refusal = VoipChannelRefusal(session_, isNew_, c, cbSlot->currentIndex() > 0);
    if (!refusal.isEmpty()) {
      MessageDlg(refusal, MsgDlgType::Information, mbOK);
      cbSlot->setFocus();
      return;
    }
    // False means a value out of range; the dialog stays open with the entries kept.
    if (!WriteVoipChannel(session_, isNew_, c)) return;
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "VoIP channel" << c.Slot << c.Channel << "not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

// True only after the channel was written, because OkClick calls accept as its last step.
bool ShowVoipChannel(TSetupSession& session, int slot, int channel, QWidget* parent) {
  TfmVoIp dialog(session, channel, slot, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace talmaro
