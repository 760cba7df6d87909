/*
 * Lets the user choose between a backup card and an active card with a partner slot, and returns
 * the choice as one int. The combo box holds the entries of partners_ in the same order, so an
 * index from BackupPartnerIndex fits both. The buttons store result_ before they close the dialog,
 * and ShowBackupCard reads it after exec.
 */
#include "setup/shell/uBackupCard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/udmKernel.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "ui/TitleFit.h"

namespace talmaro {

// The automatic entry is there before the boards are read, so with no other board the list still
// has one entry. A row with RackSlot 3 becomes "Slot 3" with value 3.
QList<TPartnerSlot> BackupPartnerSlots(TSetupSession& session, int boardModel, int idBoard) {
  QList<TPartnerSlot> partners{{Translate(QStringLiteral("Automatic Slot")), 0}};
  TKernelDataSet* boards = session.Kernel->OpenBoardsSlot(boardModel, idBoard);
  for (int row = 0; row < boards->rowCount(); ++row) {
    const int slot = boards->record(row).value(QStringLiteral("RackSlot")).toInt();
    partners.append({Translate(QStringLiteral("Slot %1")).arg(slot), slot});
  }
  return partners;
}

int BackupPartnerIndex(const QList<TPartnerSlot>& partners, int backupSlot) {
  // Starts at 1 because entry 0 is the automatic one, also the answer when nothing fits. With
  // values 0, 3 and 7, slot 7 gives 2 and slot 5 gives 0.
  for (qsizetype i = 1; i < partners.size(); ++i)
    if (partners[i].Value == backupSlot) return static_cast<int>(i);
  return 0;
}

TfmBackupCard::TfmBackupCard(TSetupSession& session, int idBoard, int boardModel, int backupSlot, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(Translate(QStringLiteral("Configuation Backup Dialog")));
  auto* layout = new QVBoxLayout(this);
  btBackupBoard = new QPushButton(Translate(QStringLiteral("Backup Board")), this);
  layout->addWidget(btBackupBoard);

  auto* group = new QGroupBox(Translate(QStringLiteral("Active Board Config")), this);
  auto* groupLayout = new QHBoxLayout(group);
  groupLayout->addWidget(new QLabel(Translate(QStringLiteral("Partner Slot")), group));
  cbPartnerSlot = new QComboBox(group);
  groupLayout->addWidget(cbPartnerSlot, 1);
  btActiveBoard = new QPushButton(Translate(QStringLiteral("Active Board")), group);
  groupLayout->addWidget(btActiveBoard);
  layout->addWidget(group);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  // A failed read is logged and the dialog still opens, with the automatic entry as the only
  // partner.
  try {
    partners_ = BackupPartnerSlots(session, boardModel, idBoard);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "backup partners of board" << idBoard << "cannot be read:" << e.Message();
    partners_ = {{Translate(QStringLiteral("Automatic Slot")), 0}};
  }
  for (const TPartnerSlot& p : partners_) cbPartnerSlot->addItem(p.Text, p.Value);
  cbPartnerSlot->setCurrentIndex(BackupPartnerIndex(partners_, backupSlot));

  connect(btBackupBoard, &QPushButton::clicked, this, [this] {
    result_ = kBackupBoardResult;
    accept();
  });
  connect(btActiveBoard, &QPushButton::clicked, this, [this] {
    // The item's data is the slot number, not its position in the list.
    result_ = cbPartnerSlot->currentData().toInt();
    accept();
  });
  // Leaving with Esc gives the same -1, the value result_ starts with.
  connect(btCancel, &QPushButton::clicked, this, [this] {
    result_ = -1;
    reject();
  });
  resize(SizeForTitle(*this));
}

int ShowBackupCard(TSetupSession& session, int idBoard, int boardModel, int backupSlot, QWidget* parent) {
  TfmBackupCard dialog(session, idBoard, boardModel, backupSlot, parent);
  dialog.exec();
  return dialog.Result();
}

}  // namespace talmaro
