#pragma once
// How the send speaks to whoever started it. The send itself has no window:
// it tells its state, its rows, its progress, its questions and messages
// and the talk with the main frame's controller to a TSendFeedback. The
// send dialog of the setup program shows them in its windows; the
// unattended send answers with the progress channel ("TfmSendConfigs") and
// the program's dialog service, which in the unattended program asks
// nobody (the safe answers, on standard error).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/DialogService.h"
#include "setup/send/uUploadBookState.h"

namespace talmaro {

class TNewConfigToFrame;

class TSendFeedback {
 public:
  TSendFeedback() = default;
  virtual ~TSendFeedback();
  TSendFeedback(const TSendFeedback&) = delete;
  TSendFeedback& operator=(const TSendFeedback&) = delete;

  // --- questions and messages ---
  // A question with Buttons (mbYesNoCancel, ...); true when answered Yes.
  // By default the program's dialog service asks, with No as the default,
  // as every question of the program is asked (platform/DialogService.h).
  virtual bool Ask(const QString& text, MsgDlgButtons buttons);
  // A message of the send (an error that stops it, a frame it cannot
  // reach); by default shown by the program's dialog service.
  virtual void Inform(const QString& text, MsgDlgType type);
  // Runs the talk with the main frame's controller about its new
  // configuration (its activation or its cancellation) to its end: the
  // dialog shows the task's lines while it runs, the unattended send runs
  // it silently.
  virtual void RunNewConfig(TNewConfigToFrame& task) = 0;

  // --- the send's progress ---
  // What may be started, what runs or how far a step has come changed.
  virtual void StateChanged(const TSendState& state) { (void)state; }
  // An unattended send begins.
  virtual void SendStarted() {}
  // A row of the check list was added or changed, as it is stored.
  virtual void RowPosted(const TCheckRow& row) { (void)row; }
  // The overall progress changed (0 to TUploadBook::OverallMax).
  virtual void OverallProgress(int value) { (void)value; }
  // A full send put its configuration, made at Time, on the frames and had
  // them activate it; the send is over.
  virtual void ConfigurationSent(const QDateTime& time) { (void)time; }
  // A generation without transfer ended, whether it got through or not.
  virtual void GenerationEnded() {}
};

// The unattended send's side: each step goes out as a numbered record of
// the progress channel, "JOB#TEXT", JOB being the number parameter of the
// command line as given:
//   4  the program's id, at the start
//   1  a row: "ID#SUBJECT#STATUS#TIME#"
//   3  the overall progress
//   6  the configuration's time ("yyyyMMddhhmmss"), after the activation
//   5  the program's id, at the end of a send that got through or of a
//      generation
// The talk with the controller runs without a window.
class TUnattendedSendFeedback : public TSendFeedback {
 public:
  explicit TUnattendedSendFeedback(const QString& job = QString());

  // The job text every record starts with.
  QString Job;
  // Where the records go; by default the socket "TfmSendConfigs" of the
  // user's runtime folder. The code, and the text after the job text and
  // "#".
  std::function<void(int code, const QByteArray& record)> Sink;

  void RunNewConfig(TNewConfigToFrame& task) override;
  void SendStarted() override;
  void RowPosted(const TCheckRow& row) override;
  void OverallProgress(int value) override;
  void ConfigurationSent(const QDateTime& time) override;
  void GenerationEnded() override;

  // Sends one record.
  void Send(int code, const QString& text);
};

}  // namespace talmaro
