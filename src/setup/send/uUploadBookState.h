#pragma once
// What a send to the frames is at a moment, apart from the work that
// changes it (TUploadBook, uUploadBook.h): the kind of send under way, the
// status of each row of its check list, what the user may start, what runs
// and how far each step of a send has come. The send tells it to its
// feedback (SendFeedback.h): the send dialog shows it, the unattended send
// reports the rows.

#include <QString>
#include <optional>

namespace talmaro {

// The send under way: a full send ("Save Configuration && Reset"), a
// partial send ("Save Configuration && Reload") or the controller test of
// "Start Test".
enum class TSendMode { Full, Partial, ControllerTest };

// What the dialog's heading calls a send of Mode: "Upload full
// configuration to frame(s)!", "Upload logical configuration to frame!";
// nothing for the controller test.
QString SendModeText(TSendMode mode);

// The status of a row of the check list. Its number is the row's status in
// the unattended send's progress records.
enum class TCheckStatus { NotTested = 0, ErrorFound = 1, Completed = 2 };

// One row of the send's check list.
struct TCheckRow {
  int ID = 0;
  QString Subject;
  TCheckStatus Status = TCheckStatus::NotTested;
  // The row's time as "yyyyMMdd hhmmss".
  QString fdate;
};

// How far one step of a send has come.
struct TStepProgress {
  int Position = 0;
  int Max = 100;
  // What the step works on, with its percent ("Logic Inputs 40%"); empty
  // until the step says.
  QString Text;
};

struct TSendState {
  // What the user may start: "Start Test", the full send, the activation
  // of the frames, the partial send. The sends wait for a test that passed;
  // once a send has activated or reloaded the frames nothing is offered:
  // one dialog serves one send.
  bool CanTest = true;
  bool CanSendFull = false;
  bool CanActivate = true;
  bool CanSendPartial = false;
  // Nothing runs that a second action would disturb: the actions above
  // may be pressed.
  bool ActionsOpen = true;
  // A send builds and saves: its steps' progress shows, in place of the
  // check list's caption.
  bool Sending = false;
  // The program works and the user waits.
  bool Busy = false;
  // The save rows the send has listed: the first is row 99, a second 100.
  int SaveRows = 0;
  // The send the user started with its button; none before.
  std::optional<TSendMode> Started;
  // The steps of a send: the build of the configuration, its realtime
  // control data, the save of the databases into the frames.
  TStepProgress Build, Update, Save;
};

}  // namespace talmaro
