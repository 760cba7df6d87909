#pragma once
// The pickers and schedule dialogs the operator windows reach through their
// entry points (SelectLogicLines, OpenScheduleDialog) are the setup
// program's own, opened on the session's book. Installed while the object
// lives; the entry points answer what was installed before once it goes, so
// that a test can still answer them with its own.

#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCVuMeter.h"

namespace talmaro {

class TLvcSession;

class TLvcBookDialogs {
 public:
  explicit TLvcBookDialogs(TLvcSession& session);
  ~TLvcBookDialogs();
  TLvcBookDialogs(const TLvcBookDialogs&) = delete;
  TLvcBookDialogs& operator=(const TLvcBookDialogs&) = delete;

 private:
  TSelectLogicLines previousPicker_;
  TScheduleDialogOpener previousOpener_;
};

}  // namespace talmaro
