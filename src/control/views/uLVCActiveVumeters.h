#pragma once
// The list of the VU meters the controller runs ("Active Vu Meters"): the
// live model's table of active VU meters, with the counts of input and
// output meters, from which the operator switches one meter or all of them
// off. The decisions live in TActiveVuMetersList, which a test drives
// without the window.

#include <QTimer>

#include "control/views/SideWindows.h"

class QLabel;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TdmNetwork;

class TActiveVuMetersList {
 public:
  // Live or Link may be null (no book, no link): the list stays empty and
  // nothing is sent.
  TActiveVuMetersList(TdmLVCStatus* live, TdmNetwork* link);

  // Empties the table and asks the controller for its list (GETVUMTR);
  // while the link is down the table stays as it is and the link says why.
  void Refresh();
  // The list has arrived: sorted by the physical line's name, the counters
  // from the live model.
  void UpdateList();
  // After a confirmation, switches off the meter of that row (ACTVUMTR),
  // drops the row, lowers its counter and asks the list again 2 seconds
  // later. False when nothing was switched off.
  bool Deactivate(int row);
  // After a confirmation, switches off every meter of the list with one
  // ACTVUMTR; both counters 0; the list asked again 2 seconds later.
  bool DeactivateAll();
  // The refresh timer ran out: it stops and the list is refreshed.
  void RefreshTimerTick();

  int Count() const;
  // Physical line, logic lines and IO type of a row.
  QString Cell(int row, int column) const;

  int InputCount = 0;
  int OutputCount = 0;
  // Started by a deactivation (2000 ms), stopped at first.
  QTimer RefreshTimer;
  // Called whenever the rows or the counters change.
  std::function<void()> Changed;

 private:
  void Tell() const {
    if (Changed) Changed();
  }

  TdmLVCStatus* live_;
  TdmNetwork* link_;
};

class TfmActiveVuMeters : public TSideListWindow {
  Q_OBJECT
 public:
  // Refreshes at once (Creation).
  explicit TfmActiveVuMeters(TLvcSession& session, QWidget* parent = nullptr);

  TActiveVuMetersList List;
  QLabel* lbInputs = nullptr;
  QLabel* lbOutputs = nullptr;

 private:
  void ShowList();
};

}  // namespace talmaro
