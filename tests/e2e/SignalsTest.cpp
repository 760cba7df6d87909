// The real programs asked to end by the system, as at a logout or a
// shutdown (SIGTERM), when their terminal goes (SIGHUP) or by Ctrl+C
// (SIGINT): each closes as by its close, asking nothing (not "Really
// exit?", not a logon dialog left open), ends with exit code 0, and leaves
// its databases closed and whole, no journal of a transaction and no lock
// of the data folder behind. TalmaroLVC runs on the demo data online
// against the simulated controller, at the frame's warning that its
// databases could not be fetched (the tests have no FTP server on the
// frames' port: the station keeps its own databases), and at its logon
// dialog; TalmaroSetup with its main window up and at its logon dialog.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>

#include "control/lvc/MainLVCTestSupport.h"
#include "e2e/FaultsSupport.h"
#include "platform/CloseSignals.h"
#include "platform/FileHolders.h"
#include "setup/shell/SetupTestSupport.h"

namespace talmaro::test {
namespace {

const int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What a program that ended leaves in its data folder: whole databases and
// no journal of a transaction it had open.
void ExpectClosedCleanly(const QString& matrix) {
  EXPECT_TRUE(QDir(matrix).entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files).isEmpty())
      << QDir(matrix).entryList(QDir::Files).join(' ').toStdString();
  for (const char* file : {"/Kernel.zdb", "/Book1.zdb"})
    EXPECT_EQ(faults::Integrity(matrix + QLatin1String(file)).toStdString(), "ok") << file;
}

// The program of that process id has the file open.
bool ProcessHolds(qint64 pid, const QString& file) {
  for (const TFileHolder& holder : OtherProcessesHolding(file))
    if (holder.Pid == pid) return true;
  return false;
}

class LvcSignals : public MainLVCTest {};

TEST_F(LvcSignals, EachSignalClosesTheProgramAtTheFrameOrAtItsLogon) {
  // The frame's controller, found by the program's probe.
  StartSim();
  for (const bool online : {true, false}) {
    settings["CONTROLLER/Connect"] = online ? QStringLiteral("1") : QStringLiteral("0");
    for (const int number : kCloseSignals) {
      SCOPED_TRACE(testing::Message() << (online ? "at the frame" : "at the logon dialog") << ", "
                                      << SignalName(number).toStdString());
      RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
      ASSERT_TRUE(StartRealProgram(
          lvc, online ? QStringList{QString::fromLatin1(demo::UserName), QString(), kFrameHost} : QStringList{}));
      // At the frame: the operator logged on, the frame found, its warning
      // about the fetch on the screen. At the logon dialog: the program
      // holds its databases open.
      const bool ready =
          online
              ? WaitUntil([&] { return lvc.ErrorOutput().contains("could not be fetched") || !lvc.Running(); }, 60000)
              : WaitUntil([&] { return ProcessHolds(lvc.Pid(), KernelFile()) || !lvc.Running(); }, 60000);
      ASSERT_TRUE(ready) << lvc.ErrorOutput().constData();
      ASSERT_TRUE(lvc.Running()) << lvc.ErrorOutput().constData();
      lvc.Signal(number);
      EXPECT_EQ(lvc.WaitForEnd(), 0) << lvc.ErrorOutput().constData();
      EXPECT_FALSE(QFile::exists(LockFile())) << "the data folder is given back";
      ExpectClosedCleanly(Matrix());
      if (online) {
        EXPECT_TRUE(WaitUntil([&] { return sim->StationCount() == 0; })) << "no link is left open";
      }
    }
  }
}

class SetupSignals : public SetupTest {};

TEST_F(SetupSignals, EachSignalClosesTheProgramWithoutQuestions) {
  for (const bool atLogon : {false, true}) {
    for (const int number : kCloseSignals) {
      SCOPED_TRACE(testing::Message() << (atLogon ? "at the logon dialog" : "main window") << ", "
                                      << SignalName(number).toStdString());
      RealProgram setup(QStringLiteral("TalmaroSetup"), program.path());
      ASSERT_TRUE(
          setup.Start(atLogon ? QStringList{} : QStringList{QStringLiteral("1"), kAdmin, QStringLiteral("EMPTY")}));
      ASSERT_TRUE(WaitUntil([&] { return ProcessHolds(setup.Pid(), KernelFile()) || !setup.Running(); }, 60000))
          << setup.ErrorOutput().constData();
      ASSERT_TRUE(setup.Running()) << setup.ErrorOutput().constData();
      setup.Signal(number);
      EXPECT_EQ(setup.WaitForEnd(), 0) << setup.ErrorOutput().constData();
      ExpectClosedCleanly(Matrix());
    }
  }
}

}  // namespace
}  // namespace talmaro::test
