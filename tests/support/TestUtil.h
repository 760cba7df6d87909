#pragma once
// Helpers shared by the tests: private folders, free loopback ports and
// waiting on Qt signals or conditions without fixed sleeps.

#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QComboBox;

namespace talmaro::test {

// A private temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  // path() + "/" + name
  QString file(const QString& name) const;
  // Writes bytes to a file of the folder and answers its full path.
  QString write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;
  bool exists(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// The texts of a combo box's items, in order.
QStringList ComboItems(const QComboBox* combo);

// A TCP port on 127.0.0.1 that was free a moment ago (UDP too when udp is set).
quint16 FreeLoopbackPort(bool udp = false);

// Runs the event loop until pred() holds or timeoutMs passes; answers pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the event loop until the spy has seen at least count signals.
bool WaitForSignals(QSignalSpy& spy, int count = 1, int timeoutMs = 5000);

// Runs the event loop for a while and answers the share of it the process
// spent on a processor (user and system time over the time elapsed), to
// show that something waits instead of spinning.
double BusyShareWhileWaiting(int ms);

// Points the program path at a file of the folder, so that the settings file,
// DSP.INI and the dictionary are looked for there. Restores it when destroyed.
class ProgramPathScope {
 public:
  ProgramPathScope(const QString& folder, const QString& programName);
  ~ProgramPathScope();
  ProgramPathScope(const ProgramPathScope&) = delete;
  ProgramPathScope& operator=(const ProgramPathScope&) = delete;
};

// The folder of the settings mirror (the private XDG configuration folder
// the test main sets up, + "/Zol/").
QString MirrorFolder();

}  // namespace talmaro::test
