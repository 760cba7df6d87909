#pragma once
// The rules of the physical line editor: the gain a kernel line brings, the
// band width of multiplexer and data lines, the codecs a QX418 card takes,
// and the line-style rule of a stored line, in the order the editor checks
// them on OK.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "common/MultiplexLinks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QWidget;

namespace talmaro {

// Kernel line styles that matter here.
constexpr int kMultiplexLineStyle = 5;
constexpr int kDataLineStyle = 6;

// The gain a physical line gets on a kernel line: 52 for a microphone or
// headphone output, 40 for such an input, 24 otherwise.
int KernelLineGain(bool isMic, int ioType);
// The gain arrows are disabled for a microphone or headphone output.
bool GainLocked(bool isMic, int ioType);

// The codecs of the other unblocked multiplexer lines of the board with
// that IO type, the chosen codec of line IdPhysicLine itself and the first
// input data line's bit rate, rounded up, within the board's link limit.
// The tables are read through the book's link to the kernel.
bool CheckMultiplexBandwidth(const QSqlDatabase& book, int idPhysicLine, int ioType, int idBoard, int codec,
                             int frequency, int bitRate);
// A data line of BitRate on board IdBoard: within the card's maximum, and,
// with a multiplexer board, the larger direction's codecs plus the data
// within its link limit.
bool CheckDataLineBandwidth(const QSqlDatabase& book, int idBoard, int bitRate);
// On a QX418 board only "Disabled" and the G.722 setting pass.
bool CheckQX418Codec(const QSqlDatabase& book, int idBoard, int codec, int frequency, int bitRate);
// A stored line on a multiplexer or data kernel line keeps its style and
// board; a line moves onto such a line only from the same style.
// OpeningBoard 0 (a new line) allows every choice.
bool LineStyleChangeAllowed(int openingStyle, int openingBoard, int newStyle, int newBoard);

class TdmBook;

// A kernel line of the master frame as the editor lists it.
struct TKernelLineRow {
  int IdKernelLine = 0;
  int IdBoard = 0;
  int LineStyle = 0;
  int IOType = 0;
  bool IsMic = false;
  QString Line;  // the hardware id text
  QString IOTypeText;
  QString StyleText;
  QString BoardModel;
};
// The kernel lines of frame IdRack in their order.
std::vector<TKernelLineRow> FrameKernelLines(const QSqlDatabase& kernel, int idRack);

// The codec setting of a multiplexer line.
struct TCodecSetting {
  int Codec = 0;
  int Frequency = 0;
  int BitRate = 0;
};

// The outcome of the checks on OK: the messages in their order
// (untranslated) and whether saving is refused.
struct TPhysicLineCheck {
  QStringList Messages;
  bool Refused = false;
};

// The working copy of one physical line.
class TBookPhysicLineEdit {
 public:
  // The line Id of the book, or a new one (Gain 24, IsMIC 0) for -1, on the
  // kernel lines of frame MasterRack. Raises EBookError when the stored
  // line does not exist.
  TBookPhysicLineEdit(TdmBook& book, int masterRack, int idPhysicLine);

  int PhysicLineId() const { return idPhysicLine_; }
  bool IsNew() const { return idPhysicLine_ < 0; }
  // The style and board of the kernel line the line had when opened (0 for
  // a new line).
  int OpeningLineStyle() const { return openingStyle_; }
  int OpeningBoard() const { return openingBoard_; }

  QString Name, Alias;
  std::optional<bool> Blocked = false;  // unset: the box's third state
  int IdSignalType = 0;
  int Gain = 24;
  int IsMIC = 0;
  TCodecSetting Codec;
  int BitRate = 0;  // of a data line

  const std::vector<TKernelLineRow>& KernelLines() const { return kernelLines_; }
  // The row of the stored kernel line (0 when it is not listed).
  int OpeningKernelRow() const { return openingRow_; }
  // The user chose the kernel line of row Index: it is taken with the gain
  // of its kind.
  void ChooseKernelLine(int index);
  // The gain arrows are locked on a microphone or headphone output.
  bool GainLocked(int kernelRow) const;
  void GainUp(int kernelRow);
  void GainDown();

  // The checks of OK with the kernel line of row KernelRow and the codec
  // chosen in the list.
  TPhysicLineCheck Validate(int kernelRow, const TCodecSetting& chosen) const;
  // Writes the line on the kernel line of row KernelRow in one
  // transaction; a data line of 192 kbit/s sets all data lines of its board
  // to 192. False and Error when it failed; the book is then as it was.
  bool Save(int kernelRow, const TCodecSetting& chosen, QString& error);

 private:
  const TKernelLineRow* Row(int index) const;

  TdmBook& book_;
  int idPhysicLine_;
  int ioType_ = 0;
  int idKernelLine_ = 0;
  int openingStyle_ = 0;
  int openingBoard_ = 0;
  int openingRow_ = 0;
  std::vector<TKernelLineRow> kernelLines_;
};

class TfmBookPhysicLine : public QDialog {
  Q_OBJECT
 public:
  TfmBookPhysicLine(TdmBook& book, int masterRack, int idPhysicLine, QWidget* parent = nullptr);
  ~TfmBookPhysicLine() override;

  TBookPhysicLineEdit& Edit() { return *edit_; }
  int KernelRow() const;

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QCheckBox* cbBlocked = nullptr;
  QComboBox* cbSignalType = nullptr;
  QTableView* grKernelLines = nullptr;
  QLabel* lbGain = nullptr;
  QPushButton* btGainUp = nullptr;
  QPushButton* btGainDown = nullptr;
  QCheckBox* cbIsMic = nullptr;
  QLabel* lbGainLocked = nullptr;
  QComboBox* cbCodec = nullptr;
  QWidget* paData = nullptr;
  QSpinBox* seBandWidth = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void done(int result) override;

 private:
  void KernelLineChanged(bool chosen);
  void UpdateGainControl();
  TCodecSetting ChosenCodec() const;
  void OkClick();

  std::unique_ptr<TBookPhysicLineEdit> edit_;
};

// Edits physical line Id (-1: a new one) on the kernel lines of the master
// frame; true when it closed with OK.
bool ShowBookPhysicLine(TdmBook& book, int masterRack, int idPhysicLine, QWidget* parent = nullptr);

}  // namespace talmaro
