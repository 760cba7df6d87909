#pragma once
// The frame's FTP server for the demo: a python3-pyftpdlib child serving a
// folder that holds the frame's database folder (framefolder::Live),
// with the account "root", so that the operator program finds its frame's
// FTP server as on a real frame. The child ends with the object.

#include <QProcess>
#include <QString>
#include <memory>

#include "transfer/FrameFolders.h"

namespace talmaro::sim {

class TFrameFtp {
 public:
  TFrameFtp() = default;
  ~TFrameFtp();
  TFrameFtp(const TFrameFtp&) = delete;
  TFrameFtp& operator=(const TFrameFtp&) = delete;

  // Prepares Root (its database folder, the .zdb files of DataFolder copied
  // into it when one is given) and starts the server on Address and Port
  // (0: the system picks one); waits until it listens. False with Error()
  // when it does not come up.
  bool Start(const QString& address, quint16 port, const QString& root, const QString& password,
             const QString& dataFolder = QString());
  void Stop();
  quint16 Port() const { return port_; }
  QString Error() const { return error_; }
  // The database folder of the frame, under the root.
  static QString RemoteFolder() { return framefolder::Live; }

 private:
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
  QString error_;
};

}  // namespace talmaro::sim
