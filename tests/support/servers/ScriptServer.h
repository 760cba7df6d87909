#pragma once
// A test server written as a small Python program and run with Debian's
// /usr/bin/python3 (never a python3 found on PATH). The test listens on the
// server's port itself and hands the program the listening socket (its
// number in the environment as TALMARO_LISTENING_SOCKET), so that a port
// that cannot be had is said with the system's reason and the port stays
// the test's while the server is stopped. The program says "READY" on its
// first output line once it accepts connections; its error output goes to
// a file so that a server that does not come up can say why.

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

  // Listens on Address and Port (0: one the system picks; the port kept
  // since a stop when it is asked for again), runs Script with Arguments
  // and waits until it is ready; false (with the reason in Error(), naming
  // the server as What) when it does not come up.
  bool Start(const QString& script, const QStringList& arguments, const QString& errorFile, const QString& what,
             const QString& address, quint16 port);
  // Ends the program (terminate, then kill) and waits for it. Its port
  // stays the test's until the next start or the end of the object: a
  // connection to it is refused, and nobody else can take it meanwhile.
  void Stop();
  bool Running() const;
  // The port it listens on, and after a stop the port it kept.
  quint16 Port() const { return port_; }
  QString Error() const { return error_; }

 private:
  void End();
  void GiveUpPort();

  std::unique_ptr<QProcess> process_;
  // The test's copy of the listening socket while the program runs; the
  // socket that keeps the port (bound, never listening) while it does not.
  int listening_ = -1;
  int kept_ = -1;
  QString address_;
  quint16 port_ = 0;
  QString error_;
};

}  // namespace talmaro::test
