#pragma once
// The process settings window of a book; the load formula it shows is in
// common/DspLoad.h, shared with the configuration generator.
//
// "Talmaro DSP Processing Settings": the number of processes of each kind
// that run at the same time (the book's HwConfig row), their load on the
// processing cards of the kernel, and the process editors as the managers
// of each process's presets.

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
class TdmBookSettings;

class TfmProcess : public QDialog {
  Q_OBJECT
 public:
  // Reads the book's HwConfig row, appending one with every count 0 when
  // the book has none; the process editors manage the presets of Presets.
  // Raises EDatabaseError.
  TfmProcess(TdmBook& book, TdmBookSettings& presets, QWidget* parent = nullptr);
  ~TfmProcess() override;

  // The counts by kind (TProcessKind, the tag of the kind's button).
  QSpinBox* CountEdit(int kind) const { return counts_[static_cast<size_t>(kind)]; }
  QProgressBar* Gauge(int kind) const { return gauges_[static_cast<size_t>(kind)]; }
  QPushButton* ProcessButton(int kind) const { return buttons_[static_cast<size_t>(kind)]; }
  TProcessCounts Counts() const;
  // What the last recalculation found.
  const TProcessFigures& Figures() const { return figures_; }
  int IdHwConfig() const { return idHwConfig_; }

  // Recalculates the gauges, totals and the overload panel from the counts
  // and the kernel's DSP cards.
  void ChangeProcess();
  // The counts of the logic lines' presets (per layer that exists), their
  // total as the concurrent processes.
  void LoadProcessesClick();
  // Opens the process editor of a tag on its preset table, on the text of
  // the table's current preset; what it returns is not kept.
  void ProcessButtonClick(int tag);
  // Writes the counts into the HwConfig row and closes; an overload does
  // not stop it.
  void OkClick();

  QSpinBox* nProcEQ = nullptr;
  QSpinBox* nProcFilter = nullptr;
  QSpinBox* nProcComp = nullptr;
  QSpinBox* nProcDLP = nullptr;
  QSpinBox* nProcNG = nullptr;
  QSpinBox* nProcDelay = nullptr;
  QSpinBox* nProcRev = nullptr;
  QSpinBox* nProcTest = nullptr;
  QSpinBox* nMaxConc = nullptr;
  QProgressBar* gaEQ = nullptr;
  QProgressBar* gaHP = nullptr;
  QProgressBar* gaComp = nullptr;
  QProgressBar* gaDLP = nullptr;
  QProgressBar* gaNG = nullptr;
  QProgressBar* gaDelay = nullptr;
  QProgressBar* gaRev = nullptr;
  QProgressBar* gaTest = nullptr;
  QProgressBar* mmTotal = nullptr;
  QLabel* lNumRProc = nullptr;
  QLabel* lNumVU = nullptr;
  QLabel* lbTotalProc = nullptr;
  QLabel* lbDSPMore = nullptr;
  QFrame* paOverload = nullptr;
  QPushButton* btLoadProcesses = nullptr;
  QPushButton* btRefresh = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void ReadHwConfig();
  void WriteHwConfig();

  TdmBook& book_;
  TdmBookSettings& presets_;
  int idHwConfig_ = -1;
  // Set while the counts are filled together: one recalculation after.
  bool filling_ = false;
  std::array<QSpinBox*, ProcessKindCount> counts_{};
  std::array<QProgressBar*, ProcessKindCount> gauges_{};
  std::array<QPushButton*, ProcessKindCount> buttons_{};
  TProcessFigures figures_;
};

// Shows the process settings of the book modally. A book that cannot be
// read is reported.
void ShowProcessSettings(TdmBook& book, TdmBookSettings& presets, QWidget* parent = nullptr);

}  // namespace talmaro
