#pragma once
// The codecs window of a book; the load formula it shows is in
// common/DspLoad.h, shared with the configuration generator.
//
// "Talmaro Codecs DSP": the lines of each codec class and the lines coded
// at one time (the book's DSPData rows of IdDSP 5, Line 1 to 5) and their
// load on the codec cards of the kernel.

#include <QDialog>
#include <array>

#include "common/DspLoad.h"
#include "setup/book/BookDspRules.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TdmBook;
class TdmKernel;

class TfmBookDSP : public QDialog {
  Q_OBJECT
 public:
  // Reads the book's codec rows; the kernel gives the control units'
  // message lines. Raises EDatabaseError.
  TfmBookDSP(TdmBook& book, TdmKernel& kernel, QWidget* parent = nullptr);
  ~TfmBookDSP() override;

  // The lines by class (TCodecKind).
  QSpinBox* LinesEdit(int kind) const { return lines_[static_cast<size_t>(kind)]; }
  QProgressBar* Gauge(int kind) const { return gauges_[static_cast<size_t>(kind)]; }
  TCodecLines Lines() const;
  // What the last recalculation found.
  const TCodecFigures& Figures() const { return figures_; }

  // Recalculates the gauges, the totals and the overload panel from the
  // lines and the kernel's codec cards.
  void Recalculate();
  // The codec classes of the multiplexer lines, with the control units'
  // message lines as G.722 lines on top.
  void LoadMultiplexorLinesClick();
  // Writes the five codec rows (making those the book lacks) and closes.
  void OkClick();

  QSpinBox* edPCM = nullptr;
  QSpinBox* edZol35 = nullptr;
  QSpinBox* edG722 = nullptr;
  QSpinBox* edLD = nullptr;
  QSpinBox* edTotal = nullptr;
  QProgressBar* gaPCM = nullptr;
  QProgressBar* gaZol35 = nullptr;
  QProgressBar* gaG722 = nullptr;
  QProgressBar* gaLD = nullptr;
  QProgressBar* mmTotal = nullptr;
  // The percent of one card per line of each class.
  QLabel* lbPCM = nullptr;
  QLabel* LbZol = nullptr;
  QLabel* lbG722 = nullptr;
  QLabel* lbLD = nullptr;
  QLabel* lNumRCodecs = nullptr;
  QLabel* lbTotalProc = nullptr;
  QLabel* lbDSPMore = nullptr;
  QFrame* paOverload = nullptr;
  QPushButton* btLoadMultiplexor = nullptr;
  QPushButton* btRefresh = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void ReadCodecData();
  void WriteCodecData();
  // The five edits in the order of the rows' Line (1 to 5).
  std::array<QSpinBox*, 5> RowEdits() const;

  TdmBook& book_;
  TdmKernel& kernel_;
  bool filling_ = false;
  std::array<QSpinBox*, CodecKindCount> lines_{};
  std::array<QProgressBar*, CodecKindCount> gauges_{};
  TCodecFigures figures_;
};

// Shows the codec lines of the book modally; true when written with OK. A
// book that cannot be read is reported.
bool ShowBookDSP(TdmBook& book, TdmKernel& kernel, QWidget* parent = nullptr);

}  // namespace talmaro
