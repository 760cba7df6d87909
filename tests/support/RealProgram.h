#pragma once
// One of the two programs, the real one, in a child process on a program
// folder of a test's own: the program (a hard link to the build's, else a
// copy) and its dictionary beside the folder's "matrix/" and settings
// file, private configuration, runtime and temporary folders ("config",
// "runtime" and "tmp" in the program folder) and no display (offscreen).
// The signals that end a program reach it at their default, as a terminal
// gives them to a program it starts. Its standard error is kept; it is
// killed with the object when it still runs.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStringList>

#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"

namespace talmaro::test {

class RealProgram {
 public:
  // Name: "TalmaroLVC" or "TalmaroSetup"; Folder: the program folder.
  RealProgram(QString name, QString folder) : name_(std::move(name)), folder_(std::move(folder)) {
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                     [this] { errors_ += process_.readAllStandardError(); });
  }
  ~RealProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  RealProgram(const RealProgram&) = delete;
  RealProgram& operator=(const RealProgram&) = delete;

  // Starts it with these parameters; false, with the test failed, when it
  // does not start.
  bool Start(const QStringList& parameters) {
    const QString program = folder_ + QLatin1Char('/') + name_;
    if (!QFile::exists(program) &&
        ::link(QFile::encodeName(BinDir() + name_).constData(), QFile::encodeName(program).constData()) != 0 &&
        !QFile::copy(BinDir() + name_, program)) {
      ADD_FAILURE() << name_.toStdString() << " was not put into " << folder_.toStdString();
      return false;
    }
    QFile::copy(BinDir() + QStringLiteral("Talmaro.mld"), folder_ + QStringLiteral("/Talmaro.mld"));
    for (const char* sub : {"config", "runtime", "tmp"}) QDir(folder_).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(folder_ + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), TempFolder());
    // Its log on standard error, wherever else the system would put it.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    process_.setProcessEnvironment(env);
    process_.setProgram(program);
    process_.setArguments(parameters);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setChildProcessModifier([] {
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      sigemptyset(&action.sa_mask);
      for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
    });
    errors_.clear();
    process_.start();
    if (!process_.waitForStarted(10000)) {
      ADD_FAILURE() << name_.toStdString() << " did not start: " << process_.errorString().toStdString();
      return false;
    }
    return true;
  }

  // Runs the event loop until the program has ended; its exit code, -1
  // when it did not end by itself or crashed.
  int WaitForEnd(int ms = 60000) {
    if (process_.state() != QProcess::NotRunning) {
      QSignalSpy finished(&process_, &QProcess::finished);
      if (!finished.wait(ms)) {
        ADD_FAILURE() << name_.toStdString() << " did not end; it said:\n" << errors_.constData();
        return -1;
      }
    }
    errors_ += process_.readAllStandardError();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 Pid() const { return process_.processId(); }
  void Signal(int number) const { ::kill(static_cast<pid_t>(process_.processId()), number); }
  QString TempFolder() const { return folder_ + QStringLiteral("/tmp"); }
  // What it wrote on standard error so far.
  QByteArray ErrorOutput() const { return errors_; }
  QProcess& Process() { return process_; }

 private:
  QString name_;
  QString folder_;
  QProcess process_;
  QByteArray errors_;
};

}  // namespace talmaro::test
