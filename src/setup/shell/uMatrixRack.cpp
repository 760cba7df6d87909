/*
 * Lets the user create or change one row of the Rack table in a modal dialog and sends new
 * controller addresses to a frame over FTP. The factory methods fill the controls, which then hold
 * the pending values until Store writes them to the row. OK runs through done, ValidateFrame and
 * CloseQueryOk before Store, while a successful upload copies the new addresses into the same
 * controls and may call Store itself. state_ chooses between INSERT and UPDATE, and idRack_ stays
 * -1 until a row is known.
 */
#include "setup/shell/uMatrixRack.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uIpAddressEdit.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"
#include "ui/FieldWidth.h"
#include "ui/ReadOnlyField.h"
#include "ui/WaitCursor.h"

namespace talmaro {

bool IsBlankAddress(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() || t == QLatin1String("...");
}

// The cluster address comes first, unlike in the Rack columns. Fields c, a, b, g and m give
// "c#a#b#g#m#"; an empty gateway gives "c#a#b##m#", so the later fields keep their places.
QByteArray IpactContent(const QString& cluster, const QString& ip1, const QString& ip2, const QString& gateway,
                        const QString& mask) {
  QByteArray line;
  for (const QString& field : {cluster, ip1, ip2, gateway, mask}) line += field.toLatin1() + '#';
  return line + "\r\n";
}

// One log-on is tried first, so a frame that refuses it is reported before any file is touched.
// Each folder is then opened over its own connection. The text is set on every path, also when the
// result is false.
bool UploadIpact(const QString& host, int port, const QString& cluster, const QString& ip1, const QString& ip2,
                 const QString& gateway, const QString& mask, QString& text) {
  TWaitCursor busy;
  const QString matrix = framefolder::Live;
  bool ok = false;
  QString result;
  if (!TestFrameFTPLogin(host, matrix, port)) {
    result = Translate(QStringLiteral("Can´t Logon on ")) + host;
  } else {
    const QByteArray content = IpactContent(cluster, ip1, ip2, gateway, mask);
    ok = true;
    for (const QString& folder : {matrix, QString(framefolder::Supervisor)}) {
      const std::unique_ptr<TdmFTP> ftp = OpenFrameFolder(host, port, folder);
      if (!ftp->Connected()) {
        qCInfo(lcSetup) << "no log-on for" << folder << "on" << host;
        continue;
      }
      ftp->DeleteRemoteFile(QStringLiteral("ipact.cfg"), true);
      if (!ftp->UploadStream(content, QStringLiteral("ipact.cfg"))) {
        qCWarning(lcSetup) << "ipact.cfg not written to" << folder << "on" << host << ":" << ftp->LastError();
        // The loop still goes on to the next folder. A false result therefore does not mean that
        // nothing changed: one folder may already hold the new file.
        ok = false;
      }
    }
    result = ok ? Translate(QStringLiteral("IP file changed sucessfully!"))
                : Translate(QStringLiteral("Can´t generate IPACT file!"));
  }
  text = host + QStringLiteral(" : ") + result;
  return ok;
}

// GetMasterRackId gives -1 while there is no master. If frame 7 is stored first, its link is (7,
// 7); frame 9, stored later, gets (7, 9). The UPDATE needs the Rack row to exist, so this must run
// after Post.
void RegisterFrame(TdmKernel& kernel, const QSqlDatabase& db, int idRack) {
  const int master = kernel.GetMasterRackId();
  ExecSql(db, QStringLiteral("INSERT INTO Racks VALUES (?, ?)"), {master == -1 ? idRack : master, idRack});
  ExecSql(db, QStringLiteral("UPDATE Rack SET IdHWFrame = IdRack WHERE IdRack = ?"), {idRack});
}

namespace {

// Fifteen characters hold the longest dotted IPv4 text: four groups of three digits and three
// dots.
QLineEdit* AddressEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(15);
  return e;
}

// Letters and six-digit numbers can be typed here; the range 1 to 65535 is enforced only in
// ValidateFrame.
QLineEdit* PortEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(6);
  return e;
}

// The value of an address control as it is stored: blank is "0.0.0.0".
QString StoredAddress(const QLineEdit* e) {
  return IsBlankAddress(e->text()) ? QStringLiteral("0.0.0.0") : e->text().trimmed();
}

}  // namespace

// FtpPort is declared before session_ and so is initialised first; it has to read the settings
// through the parameter, not the member.
TfmRack::TfmRack(TSetupSession& session, QWidget* parent)
    : QDialog(parent), FtpPort(ReadSetting(session.Settings, ini::FtpPort)), session_(session) {
  setObjectName(QStringLiteral("fmRack"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  edName->setMaxLength(30);
  GiveFieldWidth(*edName);
  edPort1 = PortEdit(this, "edPort1");
  edPortVu1 = PortEdit(this, "edPortVu1");
  edMcIP = AddressEdit(this, "edMcIP");
  spMcPort = new QSpinBox(this);
  spMcPort->setObjectName(QStringLiteral("spMcPort"));
  spMcPort->setRange(0, 65535);
  edIP1 = AddressEdit(this, "edIP1");
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Data Port:")), edPort1);
  form->addRow(Translate(QStringLiteral("VU Port:")), edPortVu1);
  form->addRow(Translate(QStringLiteral("MultiCast Group:")), edMcIP);
  form->addRow(Translate(QStringLiteral("MultiCast Port:")), spMcPort);
  form->addRow(Translate(QStringLiteral("Controller #1 IP")), edIP1);
  layout->addLayout(form);

  gbAddresses = new QGroupBox(Translate(QStringLiteral("Use only with two controllers")), this);
  gbAddresses->setObjectName(QStringLiteral("gbAddresses"));
  auto* addresses = new QFormLayout(gbAddresses);
  edIP2 = AddressEdit(gbAddresses, "edIP2");
  edClusterIP = AddressEdit(gbAddresses, "edClusterIP");
  addresses->addRow(Translate(QStringLiteral("Controller #2 IP")), edIP2);
  addresses->addRow(Translate(QStringLiteral("Cluster IP")), edClusterIP);
  layout->addWidget(gbAddresses);
  auto* more = new QFormLayout;
  edGateway = AddressEdit(this, "edGateway");
  edMask = AddressEdit(this, "edMask");
  more->addRow(Translate(QStringLiteral("GateWay")), edGateway);
  more->addRow(Translate(QStringLiteral("Mask")), edMask);
  layout->addLayout(more);

  gbSetIPs = new QGroupBox(Translate(QStringLiteral("Set Frame IPs")), this);
  gbSetIPs->setObjectName(QStringLiteral("gbSetIPs"));
  auto* setIPs = new QFormLayout(gbSetIPs);
  edCurrentIP1 = AddressEdit(gbSetIPs, "edCurrentIP1");
  edCurrentIP2 = AddressEdit(gbSetIPs, "edCurrentIP2");
  ShowReadOnly(*edCurrentIP1);
  ShowReadOnly(*edCurrentIP2);
  edNewIP1 = AddressEdit(gbSetIPs, "edNewIP1");
  edNewIP2 = AddressEdit(gbSetIPs, "edNewIP2");
  edNewCluster = AddressEdit(gbSetIPs, "edNewCluster");
  for (QLineEdit* e : {edNewIP1, edNewIP2, edNewCluster}) e->setText(QStringLiteral("0.0.0.0"));
  setIPs->addRow(Translate(QStringLiteral("Cont.1 current IP :")), edCurrentIP1);
  setIPs->addRow(Translate(QStringLiteral("Cont.2 current IP :")), edCurrentIP2);
  setIPs->addRow(Translate(QStringLiteral("New IP1 :")), edNewIP1);
  setIPs->addRow(Translate(QStringLiteral("New IP2 :")), edNewIP2);
  setIPs->addRow(Translate(QStringLiteral("New Cluster IP :")), edNewCluster);
  btUploadConfig = new QPushButton(Translate(QStringLiteral("Set Frame IPs")), gbSetIPs);
  btUploadConfig->setObjectName(QStringLiteral("btUploadConfig"));
  setIPs->addRow(btUploadConfig);
  gbSetIPs->hide();
  layout->addWidget(gbSetIPs);

  auto* buttons = new QHBoxLayout;
  btShow = new QPushButton(Translate(QStringLiteral("Change Frame IPs")), this);
  btShow->setObjectName(QStringLiteral("btShow"));
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  buttons->addWidget(btShow);
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  connect(btShow, &QPushButton::clicked, this, &TfmRack::btShowClick);
  connect(btUploadConfig, &QPushButton::clicked, this, &TfmRack::btUploadConfigClick);
  // QDialog::accept and reject both end in the virtual done, so the override below checks and
  // stores on OK without a click handler of its own.
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The buttons are children, deleted by the base class after the members of TfmRack are gone.
// Cutting the connections first keeps a late signal from reaching a half-destroyed dialog.
TfmRack::~TfmRack() {
  for (QPushButton* b : {btShow, btUploadConfig, btOK, btCancel}) disconnect(b, nullptr, this, nullptr);
}

// The defaults stand only in the controls; nothing is written until Store. With a null parent the
// caller has to delete the dialog.
TfmRack* TfmRack::CreateNewFrame(TSetupSession& session, QWidget* parent) {
  auto* d = new TfmRack(session, parent);
  d->setWindowTitle(Translate(QStringLiteral("New frame")));
  d->state_ = State::Insert;
  d->edMask->setText(QStringLiteral("255.255.0.0"));
  d->edPort1->setText(QStringLiteral("2000"));
  d->edPortVu1->setText(QStringLiteral("2004"));
  return d;
}

// A dialog comes back even when the row is missing or the read fails. FoundFrame is then false,
// state_ is Browse and idRack_ is -1, so the caller must look at FoundFrame before using it.
TfmRack* TfmRack::CreateForFrame(TSetupSession& session, int idRack, QWidget* parent) {
  auto* d = new TfmRack(session, parent);
  d->setWindowTitle(Translate(QStringLiteral("Update frame")));
  try {
    QSqlQuery q = OpenSql(session.Engine->ConnKernel(),
                          QStringLiteral("SELECT Name, Port1, Portvu1, McIP, McPort, IP1, IP2, ClusterIP, Gateway, "
                                         "IPMask FROM Rack WHERE IdRack = ?"),
                          {idRack});
    if (q.next()) {
      d->FoundFrame = true;
      d->state_ = State::Edit;
      d->idRack_ = idRack;
      d->edName->setText(q.value(0).toString());
      d->edPort1->setText(q.value(1).isNull() ? QString() : q.value(1).toString());
      d->edPortVu1->setText(q.value(2).isNull() ? QString() : q.value(2).toString());
      d->edMcIP->setText(q.value(3).toString());
      d->spMcPort->setValue(q.value(4).toInt());
      d->edIP1->setText(q.value(5).toString());
      d->edIP2->setText(q.value(6).toString());
      d->edClusterIP->setText(q.value(7).toString());
      d->edGateway->setText(q.value(8).toString());
      d->edMask->setText(q.value(9).toString());
      // Trimmed because ValidateFrame compares it with trimmed text; stray spaces in the row would
      // otherwise look like a changed address.
      d->openedIP1_ = q.value(5).toString().trimmed();
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame" << idRack << "not read:" << e.Message();
  }
  return d;
}

// An address counts as used in any of the three columns, so an IP1 equal to another frame's
// cluster address is found too. The frame's own row is counted as well, as no IdRack is left out.
bool TfmRack::AddressInUse(const QString& address) {
  return SqlValue(session_.Engine->ConnKernel(),
                  QStringLiteral("SELECT COUNT(*) FROM Rack WHERE IP1 = ? OR IP2 = ? OR ClusterIP = ?"),
                  {address, address, address})
             .toInt() > 0;
}

// The question about a doubled address comes first, but its answer is only kept: a bad field still
// gets its own warning, and a No takes effect at the end. The checks stop at the first bad field
// and put the focus on it.
bool TfmRack::ValidateFrame() {
  auto warn = [](const char* text, QWidget* focus) {
    MessageDlg(Translate(QString::fromUtf8(text)), MsgDlgType::Warning, mbOK);
    focus->setFocus();
    return false;
  };
  bool accepted = true;
  const QString ip1 = edIP1->text().trimmed();
  // An unchanged IP1 is not looked up, because the count would find the frame's own row and ask
  // each time.
  if ((Inserting() || ip1 != openedIP1_) && AddressInUse(ip1))
    accepted = MessageDlg(Translate(QStringLiteral("IP exists for another rack! Ignore error and continue?")),
                          MsgDlgType::Warning, mbYesNo, mbNo) == mrYes;
  if (edName->text().trimmed().isEmpty()) return warn("You must indicate frame name!", edName);
  if (IsBlankAddress(edIP1->text())) return warn("You must indicate an IP address!", edIP1);
  bool ok = false;
  // toInt clears ok for empty text and for letters; 0 and 65536 do convert and are stopped by the
  // range test.
  const int port = edPort1->text().trimmed().toInt(&ok);
  if (!ok || port <= 0 || port > 65535) return warn("You must indicate DataPort!", edPort1);
  const int vuPort = edPortVu1->text().trimmed().toInt(&ok);
  if (!ok || vuPort <= 0 || vuPort > 65535) return warn("You must indicate vuPort!", edPortVu1);
  // A typed address must be a dotted IPv4 text before it reaches the frame.
  for (QLineEdit* e : {edIP1, edIP2, edClusterIP, edGateway, edMask, edMcIP})
    if (!IsBlankAddress(e->text()) && !IsIpAddressText(e->text())) return warn("IP address is blank or not valid!", e);
  return accepted;
}

void TfmRack::Post() {
  const QSqlDatabase db = session_.Engine->ConnKernel();
  // The values are bound by position, so their order must match the column lists of both
  // statements. The UPDATE takes IdRack as an eleventh value for its WHERE.
  const QVariantList values = {edName->text().trimmed(),
                               edPort1->text().trimmed().toInt(),
                               edPortVu1->text().trimmed().toInt(),
                               StoredAddress(edMcIP),
                               spMcPort->value(),
                               edIP1->text().trimmed(),
                               StoredAddress(edIP2),
                               StoredAddress(edClusterIP),
                               StoredAddress(edGateway),
                               StoredAddress(edMask)};
  if (state_ == State::Insert) {
    QSqlQuery q = OpenSql(db,
                          QStringLiteral("INSERT INTO Rack (Name, Port1, Portvu1, McIP, McPort, IP1, IP2, ClusterIP, "
                                         "Gateway, IPMask) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          values);
    idRack_ = q.lastInsertId().toInt();
  } else {
    QVariantList withKey = values;
    withKey << idRack_;
    ExecSql(db,
            QStringLiteral("UPDATE Rack SET Name = ?, Port1 = ?, Portvu1 = ?, McIP = ?, McPort = ?, IP1 = ?, IP2 = ?, "
                           "ClusterIP = ?, Gateway = ?, IPMask = ? WHERE IdRack = ?"),
            withKey);
  }
  state_ = State::Browse;
}

void TfmRack::Store() {
  // Post sets state_ to Browse and may set idRack_, so both are saved: the old state tells
  // afterwards that the row was new, and the pair is put back on failure.
  const State was = state_;
  const int id = idRack_;
  try {
    // The row and, for a new frame, its link are stored together.
    TSqlChange change(session_.Engine->ConnKernel());
    Post();
    if (was == State::Insert) RegisterFrame(*session_.Kernel, session_.Engine->ConnKernel(), idRack_);
    change.Commit();
  } catch (const EDatabaseError&) {
    // Without this, a new frame whose link failed would be left in Browse with an id, and the next
    // OK would run an UPDATE instead of the INSERT.
    state_ = was;
    idRack_ = id;
    throw;
  }
}

bool TfmRack::CloseQueryOk() {
  if (!ValidateFrame()) return false;
  try {
    // Frames without a cluster address all hold "0.0.0.0": that is no
    // address another frame could be using.
    const QString cluster = StoredAddress(edClusterIP);
    // A doubled IP1 can be accepted with Yes in ValidateFrame, but a cluster address already in
    // use is refused outright.
    if (cluster != QLatin1String("0.0.0.0") && session_.Kernel->CountClusterIPUses(cluster, idRack_)) {
      MessageDlg(Translate(QStringLiteral("This IP Address is assigned to another frame!")), MsgDlgType::Information,
                 mbOK);
      edIP1->setFocus();
      return false;
    }
    Store();
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "frame not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  return true;
}

// Returning without QDialog::done leaves the modal loop running, so a refused OK keeps the dialog
// open with the controls as typed.
void TfmRack::done(int result) {
  // Cancel drops the pending changes: nothing was written for them.
  if (result == QDialog::Accepted && !CloseQueryOk()) return;
  QDialog::done(result);
}

// The current addresses are copied from the controls, not from the row, so one typed but not yet
// stored shows here too.
void TfmRack::btShowClick() {
  edCurrentIP1->setText(edIP1->text());
  edCurrentIP2->setText(edIP2->text());
  edNewCluster->setText(edClusterIP->text());
  gbAddresses->hide();
  gbSetIPs->show();
}

// All three new addresses are required, the cluster's included, before anything is sent. Gateway
// and mask come from the main controls.
void TfmRack::btUploadConfigClick() {
  if (MessageDlg(Translate(QStringLiteral("Really set IP´s on frame?")), MsgDlgType::Warning, mbYesNoCancel, mbNo) !=
      mrYes)
    return;
  for (QLineEdit* e : {edNewIP1, edNewIP2, edNewCluster})
    if (!IsIpAddressText(e->text()) || e->text().trimmed() == QLatin1String("0.0.0.0")) {
      MessageDlg(Translate(QStringLiteral("IP address is blank or not valid!")), MsgDlgType::Error, mbOK);
      return;
    }
  QString text;
  const QString host = StoredAddress(edClusterIP);
  const bool ok = UploadIpact(host, FtpPort, edNewCluster->text().trimmed(), edNewIP1->text().trimmed(),
                              edNewIP2->text().trimmed(), edGateway->text().trimmed(), edMask->text().trimmed(), text);
  MessageDlg(text, ok ? MsgDlgType::Information : MsgDlgType::Error, mbOK);
  // The frame keeps its old addresses when it did not take the file.
  if (!ok) return;
  // From here on the main controls hold the new addresses, so a later OK stores these and not the
  // old ones.
  edIP1->setText(edNewIP1->text().trimmed());
  edIP2->setText(edNewIP2->text().trimmed());
  edClusterIP->setText(edNewCluster->text().trimmed());
  // Browse means here that CreateForFrame found no row, so there is none to store into.
  if (state_ == State::Browse) return;
  try {
    // A new frame stored here is linked now: closing no longer sees it new.
    Store();
    // Post left Browse, in which a second upload from this dialog would return above without being
    // stored. Moving openedIP1_ along keeps OK from asking about the frame's own new address.
    state_ = State::Edit;
    openedIP1_ = edIP1->text().trimmed();
  } catch (const EDatabaseError& e) {
    // Store has put the state back and the controls keep the new addresses, so OK can try to store
    // them again.
    qCWarning(lcSetup) << "new addresses not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

}  // namespace talmaro
