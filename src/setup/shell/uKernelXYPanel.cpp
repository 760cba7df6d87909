/*
 * Edits one row of the kernel table XYPanels in a modal dialog. The constructor builds the
 * controls and fills them from the row; OK checks the fields one after another and then writes
 * them, and the dialog is accepted only after the database took the row. id_ chooses the kind of
 * write: -1 inserts, any other value updates that row. The mask is computed from the address
 * whenever the address changes and once more before storing.
 */
#include "setup/shell/uKernelXYPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uIpAddressEdit.h"
#include "setup/shell/uMatrixRack.h"
#include "ui/ReadOnlyField.h"
#include "ui/TitleFit.h"

namespace talmaro {

QString XYPanelDefaultMask(const QString& ip) {
  bool ok = false;
  const int first = ip.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
  if (ok && first == 10) return QStringLiteral("255.0.0.0");
  if (ok && first == 172) return QStringLiteral("255.255.0.0");
  return QStringLiteral("255.255.255.0");
}

TfmKernelXYPanel::TfmKernelXYPanel(TSetupSession& session, int idKXYPanel, QWidget* parent)
    : QDialog(parent), session_(session), id_(idKXYPanel) {
  setObjectName(QStringLiteral("fmKernelXYPanel"));
  setWindowTitle(Translate(QStringLiteral("Kernel XY Panel")));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto edit = [&](const char* name, const char* caption, int length) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(length);
    form->addRow(Translate(QString::fromUtf8(caption)), e);
    return e;
  };
  edName = edit("edName", "Name", 30);
  edIP = edit("edIP", "IP", 15);
  edMask = edit("edMask", "Mask", 15);
  edGateway = edit("edGateway", "Gateway", 15);
  // The mask is not typed: it follows the first number of the address, as
  // OK stores it.
  ShowReadOnly(*edMask);
  edMask->setToolTip(Translate(QStringLiteral("The mask follows the first number of the IP address.")));
  // textChanged also comes from setText, so filling edIP from the row updates the mask as typing
  // does.
  connect(edIP, &QLineEdit::textChanged, this, [this] { ShowMask(); });
  cbPanelModel = new QComboBox(this);
  cbPanelModel->setObjectName(QStringLiteral("cbPanelModel"));
  cbPanelModel->setEditable(true);
  cbPanelModel->addItem(QStringLiteral("KTB-740"));
  // A combo box selects the first item added to it. Without this a new panel would already carry
  // that model, and the check for a missing model in OK would not catch a forgotten choice.
  cbPanelModel->setCurrentIndex(-1);
  form->addRow(Translate(QStringLiteral("Panel Model")), cbPanelModel);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(Translate(QStringLiteral("OK")), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TfmKernelXYPanel::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfmKernelXYPanel::BitBtn2Click);

  if (id_ != -1) {
    try {
      QSqlQuery q = OpenSql(session_.Engine->ConnKernel(),
                            QStringLiteral("SELECT Name, IP, Mask, Gateway, PanelModel FROM XYPanels "
                                           "WHERE IdKXYPanel = ?"),
                            {id_});
      if (q.next()) {
        edName->setText(q.value(0).toString());
        edIP->setText(q.value(1).toString());
        edGateway->setText(q.value(3).toString());
        cbPanelModel->setEditText(q.value(4).toString());
        // The address as stored, kept so that OK can tell an unchanged address from a new one.
        openedIP_ = q.value(1).toString();
      } else {
        qCWarning(lcSetup) << "XY panel" << id_ << "not found";
        // The row is gone: the dialog goes on as for a new panel, so OK inserts instead of
        // updating nothing.
        id_ = -1;
      }
    } catch (const EDatabaseError& e) {
      qCWarning(lcSetup) << "XY panel" << id_ << "not read:" << e.Message();
    }
  }
  ShowMask();
  resize(SizeForTitle(*this));
}

void TfmKernelXYPanel::ShowMask() {
  edMask->setText(IsBlankAddress(edIP->text()) ? QString() : XYPanelDefaultMask(edIP->text().trimmed()));
}

// The buttons are child widgets that the base class frees later; from here on their clicks no
// longer reach this object.
TfmKernelXYPanel::~TfmKernelXYPanel() {
  disconnect(BitBtn1, nullptr, this, nullptr);
  disconnect(BitBtn2, nullptr, this, nullptr);
}

// Compares the addresses as text and does not leave out the panel being edited, so the caller must
// skip the test for an unchanged address.
bool TfmKernelXYPanel::IPExists(const QString& ip) {
  QSqlQuery q = OpenSql(session_.Engine->ConnKernel(), QStringLiteral("SELECT IP FROM XYPanels"));
  while (q.next())
    if (q.value(0).toString() == ip) return true;
  return false;
}

void TfmKernelXYPanel::BitBtn1Click() {
  // Shows the reason and puts the focus on the field at fault. It returns nothing, so "return
  // refuse(...)" leaves OK with the dialog still open.
  auto refuse = [](const QString& text, QWidget* focus) {
    MessageDlg(text, MsgDlgType::Error, mbCancel);
    focus->setFocus();
  };
  if (edName->text().trimmed().isEmpty()) return refuse(QStringLiteral("\"Panel Name\" required!"), edName);
  if (cbPanelModel->currentText().trimmed().isEmpty())
    return refuse(QStringLiteral("\"Panel Model\" required!"), cbPanelModel);
  if (IsBlankAddress(edIP->text())) return refuse(QStringLiteral("\"Panel IP\" required!"), edIP);
  // The panel is reached at this address: it must be a dotted IPv4 text.
  if (!IsIpAddressText(edIP->text()))
    return refuse(Translate(QStringLiteral("IP address is blank or not valid!")), edIP);
  const QString ip = edIP->text().trimmed();
  ShowMask();
  try {
    if (ip != openedIP_ && IPExists(ip)) return refuse(Translate(QStringLiteral("IP already exists!")), edIP);
    const QVariantList values = {edName->text().trimmed(), ip, edMask->text(), edGateway->text().trimmed(),
                                 cbPanelModel->currentText().trimmed()};
    const QSqlDatabase db = session_.Engine->ConnKernel();
    if (id_ == -1) {
      QSqlQuery q = OpenSql(
          db, QStringLiteral("INSERT INTO XYPanels (Name, IP, Mask, Gateway, PanelModel) VALUES (?, ?, ?, ?, ?)"),
          values);
      // The key of the new row, so that IdKXYPanel() names the stored panel after the dialog
      // closes.
      id_ = q.lastInsertId().toInt();
    } else {
      // The placeholders are filled by position: the five values in the order of the SET list,
      // then id_ for the WHERE.
      ExecSql(db,
              QStringLiteral("UPDATE XYPanels SET Name = ?, IP = ?, Mask = ?, Gateway = ?, PanelModel = ? "
                             "WHERE IdKXYPanel = ?"),
              QVariantList(values) << id_);
    }
  } catch (const EDatabaseError& e) {
    // A failed write keeps the dialog open with everything typed, so the user can correct it or
    // cancel.
    qCWarning(lcSetup) << "XY panel not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

void TfmKernelXYPanel::BitBtn2Click() { reject(); }

bool ShowKernelXYPanel(TSetupSession& session, int idKXYPanel, QWidget* parent) {
  TfmKernelXYPanel dialog(session, idKXYPanel, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace talmaro
