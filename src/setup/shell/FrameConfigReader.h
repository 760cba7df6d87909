#pragma once
// "Read config from frame": replaces the local kernel and book databases
// with the copies the main frame holds. The questions and messages go
// through the dialog service; the frame is reached by FTP at the main
// frame's address.
//
// The frame's files are first downloaded into a private folder inside the
// data folder; the local databases are replaced only when every file
// arrived whole, and otherwise stay exactly as they were while the user is
// told what failed. The kernel is reopened either way.

#include <QString>
#include <QStringList>
#include <functional>

namespace talmaro {

class TSetupSession;

class TFrameConfigReader {
 public:
  TFrameConfigReader(TSetupSession& session, int ftpPort = 21);

  enum TResult {
    Declined,          // a question was not answered Yes
    NoAddress,         // the kernel names no single main frame
    NotConnected,      // the frame's FTP log-on failed
    NoConfigurations,  // neither "Kernel.cfg" nor "Kernel.zdb" on the frame
    Failed,            // a download failed: nothing replaced (see Failures)
    Done
  };

  // The progress: a text (empty: unchanged) and a percentage (-1:
  // unchanged).
  std::function<void(const QString& text, int percent)> OnProgress;

  TResult Run();
  // What failed, one line each.
  const QStringList& Failures() const { return failures_; }
  // The files that replaced the local ones (base names).
  const QStringList& Replaced() const { return replaced_; }

 private:
  void Progress(const QString& text, int percent);
  // Moves the downloaded databases over the local ones; all or none.
  bool ReplaceDatabases(const QString& stage, const QString& target);

  TSetupSession& session_;
  int port_;
  QStringList failures_;
  QStringList replaced_;
};

}  // namespace talmaro
