#pragma once
// The simulated frame controller as its program (bin/framesim of the build)
// in a child process, started with the options a test gives, once it has
// said the ports it listens on (those it picked itself for ports given as
// 0) and the folder its FTP server serves; killed with the object when it
// still runs.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

#include "support/TestUtil.h"

namespace talmaro::test {

class FramesimProgram {
 public:
  FramesimProgram() = default;
  ~FramesimProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  FramesimProgram(const FramesimProgram&) = delete;
  FramesimProgram& operator=(const FramesimProgram&) = delete;

  // Starts it with these options (which serve FTP), ChildSetUp run in the
  // child before the program when given; false, with the test failed, when
  // it does not say its ports and its FTP folder.
  bool Start(const QStringList& options, const std::function<void()>& childSetUp = {}) {
    process_.setProgram(qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/framesim"));
    process_.setArguments(options);
    if (childSetUp) process_.setChildProcessModifier(childSetUp);
    process_.start();
    if (!process_.waitForStarted(10000)) {
      ADD_FAILURE() << process_.errorString().toStdString();
      return false;
    }
    const QRegularExpression said(QStringLiteral("command port (\\d+), clock port (\\d+)\n"
                                                 ".*FTP port (\\d+), folder (\\S+)/home/config/matrix"),
                                  QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m;
    // Python and its FTP module start slowly on a loaded machine: the wait
    // is long, but ends at once when the simulator gives up.
    WaitUntil(
        [&] {
          output_ += process_.readAllStandardOutput();
          m = said.match(QString::fromLocal8Bit(output_));
          return m.hasMatch() || process_.state() == QProcess::NotRunning;
        },
        60000);
    if (!m.hasMatch()) {
      output_ += process_.readAllStandardOutput();
      ADD_FAILURE() << "framesim did not start its FTP server: " << output_.constData()
                    << process_.readAllStandardError().constData();
      return false;
    }
    commandPort_ = static_cast<quint16>(m.captured(1).toUInt());
    clockPort_ = static_cast<quint16>(m.captured(2).toUInt());
    ftpPort_ = static_cast<quint16>(m.captured(3).toUInt());
    ftpRoot_ = m.captured(4);
    return true;
  }

  QProcess& Process() { return process_; }
  qint64 Pid() const { return process_.processId(); }
  quint16 CommandPort() const { return commandPort_; }
  quint16 ClockPort() const { return clockPort_; }
  quint16 FtpPort() const { return ftpPort_; }
  // The folder the FTP server serves (the frame's folders below it).
  QString FtpRoot() const { return ftpRoot_; }

 private:
  QProcess process_;
  QByteArray output_;
  quint16 commandPort_ = 0;
  quint16 clockPort_ = 0;
  quint16 ftpPort_ = 0;
  QString ftpRoot_;
};

}  // namespace talmaro::test
