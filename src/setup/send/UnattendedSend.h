#pragma once
// The unattended send of command-line mode 3, without any window: the
// kernel of the command line's data folder, book 1 opened, sent to the
// frames (or only built, with the generate-only flag) with the command
// line's number as the job text of every progress record, and closed.

#include <QString>

namespace talmaro {

class TSendSession;
class TUnattendedSendFeedback;
struct TSetupCommandLine;

// How the unattended send ends, as the program's exit code.
enum TUnattendedExitCode : int {
  uecSent = 0,
  uecFailed = 1,  // the send did not get through
  // The kernel or book 1 cannot be used (missing, damaged, not a database
  // of this system, unreadable).
  uecDatabasesUnusable = 3,
  // Another program holds the kernel or book 1 locked.
  uecDatabaseInUse = 5,
};

// Runs the send of Line (mode 3) on Session, making its engine when it has
// none and its kernel module; Feedback takes its job text from Line.
// Answers why the send did not get through (the messages and rows that
// stopped it, one a line), empty when it did; ExitCode, when given, takes
// how it ended.
QString RunUnattendedSend(const TSetupCommandLine& line, TSendSession& session, TUnattendedSendFeedback& feedback,
                          int* exitCode = nullptr);

}  // namespace talmaro
