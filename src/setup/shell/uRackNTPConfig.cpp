/*
 * Loads the time settings of one frame from its Rack row, lets the user edit them in a dialog and
 * writes them back. ReadRackNtp and WriteRackNtp hold the SQL, while the dialog reads once in its
 * constructor, keeps the result in ntp_ and copies it into the controls. On OK a new TRackNtp is
 * built from the controls and passed to WriteRackNtp. An empty ntp_ marks a frame that was missing
 * or unreadable, and OK then closes the dialog without writing.
 */
#include "setup/shell/uRackNTPConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/config/uTimeZones.h"
#include "setup/shell/HardwareDialogParts.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uIpAddressEdit.h"

namespace talmaro {

std::optional<TRackNtp> ReadRackNtp(TSetupSession& session, int idRack) {
  QSqlQuery q = OpenSql(
      session.Engine->ConnKernel(),
      QStringLiteral("SELECT NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone FROM Rack WHERE IdRack = ?"),
      {idRack});
  // A missing row gives no value at all, so the caller can tell it from a row whose columns are
  // null.
  if (!q.next()) return std::nullopt;
  TRackNtp ntp;
  const QString address = q.value(0).toString();
  // A null or empty address leaves the default of TRackNtp in place. Null numbers need no such
  // test, as toInt turns them into 0.
  if (!address.isEmpty()) ntp.ServerIP = address;
  ntp.PoolInterval = q.value(1).toInt();
  ntp.LocalServer = q.value(2).toInt() != 0;
  ntp.IdTimeZone = q.value(3).toInt();
  return ntp;
}

bool WriteRackNtp(TSetupSession& session, int idRack, const TRackNtp& ntp) {
  // The limits are tested before the UPDATE, so a refused call leaves the row as it was. An
  // interval of 65535 passes, -1 and 65536 do not.
  if (!IsIpAddressText(ntp.ServerIP) || ntp.PoolInterval < 0 || ntp.PoolInterval > 65535 ||
      !FindTimeZone(ntp.IdTimeZone)) {
    qCWarning(lcSetup) << "frame" << idRack << "time settings refused:" << ntp.ServerIP << ntp.PoolInterval
                       << ntp.IdTimeZone;
    return false;
  }
  ExecSql(session.Engine->ConnKernel(),
          QStringLiteral("UPDATE Rack SET NTPServerIP = ?, NTPPoolInterval = ?, LocalNTPServer = ?, IdTimeZone = ? "
                         "WHERE IdRack = ?"),
          {ntp.ServerIP, ntp.PoolInterval, SqlBool(ntp.LocalServer), ntp.IdTimeZone, idRack});
  // The UPDATE goes past the kernel's data set, so an open tblRack has to be refreshed to show the
  // new values. A session without a kernel, or with the table closed, skips this.
  if (session.Kernel)
    if (TKernelDataSet* racks = session.Kernel->DataSet(QStringLiteral("tblRack")); racks && racks->Active())
      racks->Refresh();
  return true;
}

TfmRackNTPConfig::TfmRackNTPConfig(TSetupSession& session, int idRack, QWidget* parent)
    : QDialog(parent), session_(session), idRack_(idRack) {
  setWindowTitle(Translate(QStringLiteral("Config NTP Server")));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BoldLabel(Translate(QStringLiteral("Frames - NTP Server Config")), this));
  // The frame edited, by its name and where it is reached.
  lbFrame = new QLabel(this);
  layout->addWidget(lbFrame);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Translate(QStringLiteral("Server IP")), this), 0, 0);
  edServerIP = new TIpAddressEdit(this);
  grid->addWidget(edServerIP, 0, 1);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Pool Interval")), this), 1, 0);
  sePoolInterval = new QSpinBox(this);
  sePoolInterval->setRange(0, 65535);
  sePoolInterval->installEventFilter(this);
  auto* interval = new QHBoxLayout;
  interval->addWidget(sePoolInterval);
  interval->addWidget(new QLabel(Translate(QStringLiteral("mins")), this));
  grid->addLayout(interval, 1, 1);
  cbLocalServer = new QCheckBox(Translate(QStringLiteral("Local NTP Service Active")), this);
  grid->addWidget(cbLocalServer, 2, 0, 1, 2);
  layout->addLayout(grid);

  layout->addWidget(new QLabel(Translate(QStringLiteral("Zona Horaria")), this));
  lbTimeZones = new QListWidget(this);
  lbTimeZones->setMinimumWidth(360);
  layout->addWidget(lbTimeZones, 1);

  AddOkCancelRow(this, layout, btOK, &btCancel);
  btOK->setDefault(true);
  connect(btOK, &QPushButton::clicked, this, &TfmRackNTPConfig::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The two reads have separate try blocks: a failure here leaves ntp_ empty, while a failure to
  // read the name below costs only the caption.
  try {
    ntp_ = ReadRackNtp(session_, idRack_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame" << idRack_ << "time settings cannot be read:" << e.Message();
  }
  try {
    QSqlQuery frame = OpenSql(session_.Engine->ConnKernel(),
                              QStringLiteral("SELECT Name, IP1, ClusterIP FROM Rack WHERE IdRack = ?"), {idRack_});
    if (frame.next())
      lbFrame->setText(
          Translate(QStringLiteral("Frame %1 at %2"))
              .arg(frame.value(0).toString(), FrameAddress(frame.value(1).toString(), frame.value(2).toString())));
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame" << idRack_ << "not named in its time settings:" << e.Message();
  }
  if (ntp_) {
    edServerIP->setText(ntp_->ServerIP);
    sePoolInterval->setValue(ntp_->PoolInterval);
    cbLocalServer->setChecked(ntp_->LocalServer);
  } else {
    qCWarning(lcSetup) << "frame" << idRack_ << "not found: its time settings are not edited";
  }
  // Runs last because it takes the row to select from ntp_.
  FillTimeZones();
}

void TfmRackNTPConfig::FillTimeZones() {
  lbTimeZones->clear();
  const TTimeZone* zones = TimeZones();
  for (int i = 0; i < kTimeZoneCount; ++i) lbTimeZones->addItem(QString::fromLatin1(zones[i].Name));
  const int zone = ntp_ ? ntp_->IdTimeZone : 0;
  // An id outside the table selects nothing here. OkClick reads a list without a current row as
  // zone 0.
  if (zone >= 0 && zone < kTimeZoneCount) {
    lbTimeZones->setCurrentRow(zone);
    lbTimeZones->scrollToItem(lbTimeZones->item(zone));
  }
}

bool TfmRackNTPConfig::eventFilter(QObject* watched, QEvent* event) {
  // The interval takes digits only: every other typed key (Backspace too)
  // is dropped, while focus keys and shortcuts still work.
  if (watched == sePoolInterval && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // These keys go through before their text is examined, because Tab, Return and Ctrl
    // combinations can carry control characters that the digit test would drop.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape || (key->modifiers() & Qt::ControlModifier))
      return false;
    const QString text = key->text();
    const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
    // Returning true swallows the key. A 7 passes as a digit and an arrow key passes because its
    // text is empty, but a minus sign is dropped. Backspace is named apart so that it is dropped
    // even with an empty text.
    if (!digit && (!text.isEmpty() || key->key() == Qt::Key_Backspace)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfmRackNTPConfig::OkClick() {
  if (!ntp_) {
    accept();
    return;
  }
  if (!edServerIP->IsValid()) {
    MessageDlg(Translate(QStringLiteral("Invalid IP address!")), MsgDlgType::Error, mbOK);
    edServerIP->setFocus();
    return;
  }
  TRackNtp ntp;
  ntp.ServerIP = edServerIP->Address();
  ntp.PoolInterval = sePoolInterval->value();
  ntp.LocalServer = cbLocalServer->isChecked();
  // The list row is stored as the zone id, so the list must keep the order of the TimeZones table,
  // without sorting or filtering.
  ntp.IdTimeZone = lbTimeZones->currentRow() < 0 ? 0 : lbTimeZones->currentRow();
  try {
    stored_ = WriteRackNtp(session_, idRack_, ntp);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame" << idRack_ << "time settings not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  if (stored_) ntp_ = ntp;
  accept();
}

bool ShowRackNTPConfig(TSetupSession& session, int idRack, QWidget* parent) {
  TfmRackNTPConfig dialog(session, idRack, parent);
  // The result of exec is not used, because OK also accepts when the frame was not found. Stored
  // tells whether a write took place.
  dialog.exec();
  return dialog.Stored();
}

}  // namespace talmaro
