#pragma once
// The operator's take and release of a logic pair, as the main window and
// the connection panels decide them before anything goes to the matrix:
// the mixing rule of the output, the connect and protect priorities with
// override, conference lines, and the protections that wait for the
// controller's confirmation of the connection before they go out as MXPR.
// No window is involved: the caller shows the refusal text.

#include <QString>
#include <cstdint>
#include <functional>

#include "control/core/PendingProtections.h"
#include "control/core/udmLVCStatus.h"

namespace talmaro {

// Whose rules decide a take or a release. The main window's selectors
// break the conference partners of a line and, on a free pair, always the
// first crosspoint of the output; they lift a protection the user reaches
// on a release without an override. The tiles of a connection panel window
// leave conference partners alone, break the output's first crosspoint only
// when the output does not mix, and need the override to release a
// protected pair.
enum class TTakeRules { Selectors, Panel };

// The take options of the connection panel; Protect and Unprotect exclude
// each other.
struct TTakeOptions {
  bool Protect = false;
  bool Unprotect = false;
  bool Override = false;
  TTakeRules Rules = TTakeRules::Selectors;
};

enum class TTakeResult {
  Sent,          // the records went to the controller (or applied offline)
  Refused,       // the priorities refuse it: show RefusalText()
  Stopped,       // ended silently: an unknown line
  NotSent,       // nothing could be sent; no protection was queued
  Blocked,       // the output takes one source and its source stays: ends silently (logged)
  NotConnected,  // the controller link is down (connected mode): nothing sent
};

class TLogicTake {
 public:
  // Binds the model's request to send a pending protection to this queue.
  explicit TLogicTake(TdmLVCStatus& model);
  ~TLogicTake();
  TLogicTake(const TLogicTake&) = delete;
  TLogicTake& operator=(const TLogicTake&) = delete;

  // UserPriority: the operate priority of the logged-on user (0 counts as
  // 1). The comment of Info is cut to 254 characters.
  TTakeResult Take(int input, int output, int userPriority, const TTakeOptions& options, const TCrosspointInfo& info);
  TTakeResult Release(int input, int output, int userPriority, const TTakeOptions& options);
  // The controller reported the connect priority of the pair: the newest
  // protection queued for it goes out.
  void SendPendingProtect(int input, int output);

  static QString RefusalText();
  static QString NotConnectedText();
  // Why the last take or release was NotConnected; empty after any other
  // result. Shown without a modal box: the operator goes on.
  QString Reason;

  TPendingProtections PendingProtections;
  // Milliseconds of a monotonic clock, for the life of pending protections.
  std::function<std::int64_t()> Clock;

 private:
  void Queue(const TLVCLogicItem& in, const TLVCLogicItem& out, int priority);

  TdmLVCStatus& model_;
};

}  // namespace talmaro
