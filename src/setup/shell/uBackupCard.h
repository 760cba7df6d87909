#pragma once
// Whether a card is a backup card or an active card and, for an active
// card, which slot is its backup partner. The partners are the other
// boards of the same model in every frame.

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;

namespace talmaro {

class TSetupSession;

// The result that makes the card a backup card.
inline constexpr int kBackupBoardResult = 22;

struct TPartnerSlot {
  QString Text;   // "Automatic Slot" or "Slot %d"
  int Value = 0;  // 0 automatic, else the partner's RackSlot
  bool operator==(const TPartnerSlot&) const = default;
};

// "Automatic Slot" and then the other boards of the model in slot order.
QList<TPartnerSlot> BackupPartnerSlots(TSetupSession& session, int boardModel, int idBoard);
// The item to select for a card's current BackupSlot: the partner with
// that slot, else "Automatic Slot" (0).
int BackupPartnerIndex(const QList<TPartnerSlot>& partners, int backupSlot);

class TfmBackupCard : public QDialog {
  Q_OBJECT
 public:
  TfmBackupCard(TSetupSession& session, int idBoard, int boardModel, int backupSlot, QWidget* parent = nullptr);
  // 22 backup card, the partner slot for an active card, -1 cancelled.
  int Result() const { return result_; }
  const QList<TPartnerSlot>& Partners() const { return partners_; }

  QComboBox* cbPartnerSlot = nullptr;
  QPushButton* btBackupBoard = nullptr;
  QPushButton* btActiveBoard = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  QList<TPartnerSlot> partners_;
  int result_ = -1;
};

}  // namespace talmaro
