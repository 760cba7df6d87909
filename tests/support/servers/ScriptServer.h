#pragma once
// A test server written as a small Python program and run with Debian's
// /usr/bin/python3 (never a python3 found on PATH). The program listens on a
// port the system picks and announces it on its first output line as
// "READY <port>" once it accepts connections; its error output goes to a
// file so that a server that does not come up can say why.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace talmaro::test {

class ScriptServer {
 public:
  ScriptServer() = default;
  ~ScriptServer();
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;

  // Runs Script with Arguments and waits until it announces its port; false
  // (with the reason in Error(), naming the server as What) when it does not.
  bool Start(const QString& script, const QStringList& arguments, const QString& errorFile, const QString& what);
  // Ends the program (terminate, then kill) and waits for it.
  void Stop();
  bool Running() const;
  quint16 Port() const { return port_; }
  QString Error() const { return error_; }

 private:
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
  QString error_;
};

}  // namespace talmaro::test
