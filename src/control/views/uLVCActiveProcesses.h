#pragma once
// The DSP processes running on the lines ("Active Processes"): the live
// model's table of active processes, from which the operator switches one
// process or all of them off. The test generator is never switched off
// here.

#include <vector>

#include "control/core/LVCStatusTables.h"
#include "control/views/SideWindows.h"

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TdmNetwork;

class TActiveProcessesList {
 public:
  // The live model keeps the list current while this list exists.
  TActiveProcessesList(TdmLVCStatus* live, TdmNetwork* link);
  ~TActiveProcessesList();
  TActiveProcessesList(const TActiveProcessesList&) = delete;
  TActiveProcessesList& operator=(const TActiveProcessesList&) = delete;

  // The table rebuilt from the live model.
  void Refresh();
  // The live model's rows sorted by logic line, physical line and DSP type.
  void UpdateList();
  // The test generator is refused with a message; any other process is
  // switched off after a confirmation. False when nothing was sent.
  bool Deactivate(int row);
  // After a confirmation, every process but the test generator is switched
  // off; answers the number of processes switched off.
  int DeactivateAll();

  // The text of a database DSP type ("LP/HP", "Noise Gate", ...); empty
  // for a type without one.
  static QString DspTypeText(int processFormatType);

  int Count() const { return static_cast<int>(rows_.size()); }
  const TActiveProcessRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  // Logic line, physical line, DSP type and DSP settings of a row.
  QString Cell(int row, int column) const;

 private:
  // The off command of the row's process: its process type with apply mode
  // 0 and no parameters.
  bool SwitchOff(const TActiveProcessRow& row);

  TdmLVCStatus* live_;
  TdmNetwork* link_;
  std::vector<TActiveProcessRow> rows_;
};

class TfmActiveProcesses : public TSideListWindow {
  Q_OBJECT
 public:
  // Refreshes at once.
  explicit TfmActiveProcesses(TLvcSession& session, QWidget* parent = nullptr);

  TActiveProcessesList List;
};

}  // namespace talmaro
