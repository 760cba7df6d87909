#pragma once
// The card changes the frame reports ("Card Changes View"): the live
// model's table of cards moved from one slot to another, with the model and
// description of the card.

#include "control/views/SideWindows.h"

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TdmNetwork;

class TCardChangesList {
 public:
  TCardChangesList(TdmLVCStatus* live, TdmNetwork* link) : live_(live), link_(link) {}

  // Asks the controller for its card changes (CARDCHANGES); while the link
  // is down nothing, and the link says why.
  void Refresh();
  // The changes have arrived: sorted by frame, source and target slot.
  void UpdateList();

  int Count() const;
  // Source, target (slot captions), model and description of a row.
  QString Cell(int row, int column) const;

 private:
  TdmLVCStatus* live_;
  TdmNetwork* link_;
};

class TfmCardChangesView : public TSideListWindow {
  Q_OBJECT
 public:
  // Refreshes at once.
  explicit TfmCardChangesView(TLvcSession& session, QWidget* parent = nullptr);

  TCardChangesList List;
};

}  // namespace talmaro
