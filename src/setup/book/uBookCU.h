#pragma once
// The control unit editor "Book CU": one commentary control unit of the open
// book on a QX417 card, with its 24 signals routed to logic lines and the
// VCUs of its three commentary positions and its guest. The dialog edits a
// working copy (TBookCUEdit); the CU row and its signal rows are written
// together in one transaction on OK.

#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace talmaro {

class TdmBook;

// Signals 1 to 7, 8 to 14 and 15 to 21 are the feedbacks of the three
// commentaries; 22 to 24 the auxiliary signals.
constexpr int kCUSignalCount = 24;
constexpr int kCUFeedbacks = 7;

struct TCUSignalInfo {
  QString Page;
  QString Label;
  // The logic line types the picker offers.
  std::vector<int> LineTypes;
};
// Page, label and line types of a signal (1 to 24).
TCUSignalInfo CUSignalInfo(int idSignal);

// The positions of a CU, each with a VCU.
enum TCUPosition { cpCommentary1, cpCommentary2, cpCommentary3, cpGuest, cpCount };
QString CUPositionText(TCUPosition position);

// The KRW bit mask of the three "Mode KRW" boxes and back.
int KRWMask(const std::array<bool, 3>& boxes);
std::array<bool, 3> KRWBoxes(int mask);

// The slots of the kernel's QX417 cards, by slot.
std::vector<int> QX417Slots(TdmBook& book);

// The working copy of one CU.
class TBookCUEdit {
 public:
  // CU Id of the book, or a new one for -1 (interface 1, position 1,
  // microphone audio). Raises EBookError when the stored CU does not exist.
  // Signals whose line or positions whose VCU is no longer in the book are
  // taken as empty.
  TBookCUEdit(TdmBook& book, int idCU);

  int IdCU() const { return idCU_; }
  bool IsNew() const { return idCU_ < 0; }
  QString Name;
  int RackSlot = 0;  // 0: "None"
  int Interface = 1;
  int CUPosition = 1;
  bool ActiveGuest = false;
  bool IsLine = false;
  std::array<bool, 3> KRW{};
  // Lines and VCUs of the stored CU that were no longer in the book.
  int DroppedReferences() const { return dropped_; }

  // The signal list: signal -> logic line, 0 for a cleared signal. Only
  // signals that were loaded, picked or cleared are listed.
  const std::map<int, int>& Signals() const { return signals_; }
  int SignalLine(int idSignal) const;
  void SetSignal(int idSignal, int idLogicLine);
  void ClearSignal(int idSignal) { SetSignal(idSignal, 0); }
  // Every feedback of commentary 1 that has a line is copied to the same
  // feedback of commentaries 2 and 3.
  void SameTalkbacks();

  int VCU(TCUPosition position) const { return vcu_[position]; }
  // Commentary 1's VCU also goes to every other position without one.
  void SetVCU(TCUPosition position, int idVCU);
  void ClearVCU(TCUPosition position) { vcu_[position] = 0; }

  // The first failing OK check, untranslated; empty when valid.
  QString Validate() const;
  // Writes the CU row and its signal rows in one transaction. False and
  // Error when it failed; the book is then as it was.
  bool Save(QString& error);

 private:
  TdmBook& book_;
  int idCU_;
  std::map<int, int> signals_;
  std::array<int, cpCount> vcu_{};
  int dropped_ = 0;
};

class TfmBookCU : public QDialog {
  Q_OBJECT
 public:
  TfmBookCU(TdmBook& book, int idCU, QWidget* parent = nullptr);
  ~TfmBookCU() override;

  TBookCUEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLabel* lbNumber = nullptr;
  QComboBox* cbSlot = nullptr;
  QSpinBox* edInterface = nullptr;
  QSpinBox* edPosition = nullptr;
  QCheckBox* ckActiveGuest = nullptr;
  QRadioButton* rbMicro = nullptr;
  QRadioButton* rbLine = nullptr;
  QPushButton* btSameTalkbacks = nullptr;
  QTabWidget* tabs = nullptr;
  std::array<QCheckBox*, 3> ckKRW{};
  // Per signal (index = signal - 1).
  std::array<QLabel*, kCUSignalCount> lbDisplay{};
  std::array<QLabel*, kCUSignalCount> lbName{};
  std::array<QToolButton*, kCUSignalCount> btPick{};
  std::array<QToolButton*, kCUSignalCount> btClear{};
  // Per position: VCU number, program name, coordination name.
  std::array<QLabel*, cpCount> lbVCU{};
  std::array<QLabel*, cpCount> lbPrgName{};
  std::array<QLabel*, cpCount> lbCCName{};
  std::array<QToolButton*, cpCount> btVCU{};
  std::array<QToolButton*, cpCount> btClearVCU{};
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void ShowSignal(int idSignal);
  void ShowVCU(TCUPosition position);
  void PickSignal(int idSignal);
  void PickVCU(TCUPosition position);
  void OkClick();

  TdmBook& book_;
  std::unique_ptr<TBookCUEdit> edit_;
};

// Edits CU Id (-1: a new one); true when it closed with OK.
bool ShowBookCU(TdmBook& book, int idCU, QWidget* parent = nullptr);

}  // namespace talmaro
