#pragma once
// TalmaroSetup's unattended send (command-line mode 3) run by the real
// program from a program folder of a test's own, without any display: the
// program copied into the folder, private temporary, configuration and
// runtime folders, and the receiver "TfmSendConfigs" listening in the
// private runtime folder for the records the program sends it.

#include <QList>
#include <QLocalServer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace talmaro::test {

// One WM_COPYDATA record of the unattended send.
struct TSendRecord {
  quint32 Handle = 0;
  quint32 Code = 0;
  QByteArray Text;  // without its zero byte
};

class TUnattendedSend {
 public:
  // Copies Program (and the dictionary beside it) into Folder, makes the
  // private folders and starts the receiver; false (with the test failed)
  // when it cannot.
  bool Prepare(const QString& program, const QString& folder);
  // Runs the program with these parameters, ChildSetUp (when given) run in
  // the child before the program starts; its exit code (-1 when it did not
  // end normally).
  int Run(const QStringList& parameters, const std::function<void()>& childSetUp = {});
  // The records heard, one a connection, in their order.
  QList<TSendRecord> Records() const;
  bool Heard() const { return !buffers_.isEmpty(); }
  void ClearRecords() { buffers_.clear(); }
  // No receiver: the program finds no window to report to.
  void CloseReceiver() { server_.close(); }
  quint32 Pid() const { return pid_; }
  // The program's error output.
  QByteArray Output() const { return output_; }

 private:
  bool Complete() const;

  QString folder_;
  QLocalServer server_;
  QList<QByteArray> buffers_;
  QProcess process_;
  quint32 pid_ = 0;
  QByteArray output_;
};

}  // namespace talmaro::test
