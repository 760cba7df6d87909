// The real programs asked to end by the system, as at a logout or a
// shutdown (SIGTERM), when their terminal goes (SIGHUP) or by Ctrl+C
// (SIGINT): each closes as by its close, asking nothing (not "Really
// exit?", not a logon dialog left open), ends with exit code 0, and leaves
// its databases closed and whole, no journal of a transaction and no lock
// of the data folder behind. TalmaroLVC runs on the demo data fully online:
// the frame's FTP server (on a free port, given in the settings) knows the
// station, so nothing is fetched; the operator is logged on at the
// simulated controller and the station has mirrored the controller's state
// into its book when the signal comes. It leaves no link open at the
// controller, and what it wrote while online stays in its book (its close
// itself writes nothing more: views are saved by the operator, not at a
// close). It is also sent each signal at its logon dialog; TalmaroSetup
// with its main window up and at its logon dialog.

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

class LvcSignals : public MainLVCTest {
 public:
  // Read from the book's file: the program under test runs in a process
  // of its own.
  int BookLineHwId(const QString& name) {
    return faults::RowsOf(BookFile(), QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE Name = ?"), {name})
        .toInt();
  }
  // The logic crosspoints the station mirrored into its book, with their
  // connect priority.
  QString MirroredRows() {
    return faults::RowsOf(BookFile(),
                          QStringLiteral("SELECT InputLine, OutputLine, ConnectPriority FROM StatusConnections "
                                         "ORDER BY 1, 2"));
  }
};

TEST_F(LvcSignals, EachSignalClosesTheProgramAtTheFrameOrAtItsLogon) {
  // The frame: its FTP server, which knows this station, and its
  // controller, found by the program's probe, which reports one logic
  // crosspoint of the demo lines.
  ASSERT_NO_FATAL_FAILURE(StartFtp());
  StartSim();
  const int in = BookLineHwId(QStringLiteral("Playout 1")), out = BookLineHwId(QStringLiteral("Recorder"));
  ASSERT_GT(in, 0);
  ASSERT_GT(out, 0);
  sim->State.ConnectPriorities[{in, out}] = 4;
  const QString mirrored = QStringLiteral("%1,%2,4").arg(in).arg(out);
  // The operator's number at the controller.
  bool known = false;
  const int operatorId =
      faults::RowsOf(KernelFile(), QStringLiteral("SELECT coalesce(IdHwUser, 0) FROM Users WHERE UserName = ?"),
                     {QString::fromLatin1(demo::UserName)})
          .toInt(&known);
  ASSERT_TRUE(known) << "the demo operator is in the kernel";

  for (const bool online : {true, false}) {
    settings["CONTROLLER/Connect"] = online ? QStringLiteral("1") : QStringLiteral("0");
    for (const int number : kCloseSignals) {
      SCOPED_TRACE(testing::Message() << (online ? "at the frame" : "at the logon dialog") << ", "
                                      << SignalName(number).toStdString());
      // What an earlier round mirrored is not taken for this one's.
      Book({QStringLiteral("DELETE FROM StatusConnections")});
      RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
      ASSERT_TRUE(StartRealProgram(
          lvc, online ? QStringList{QString::fromLatin1(demo::UserName), QString(), kFrameHost} : QStringList{}));
      // At the frame: the operator logged on at the controller (its USER)
      // and the controller's answer to the station's request of its state
      // in the book, so the link is CONNECTED. At the logon dialog: the
      // program holds its databases open. Where the system gives an
      // ordinary user no ICMP socket, the program's probe of the frame is a
      // connection to the command port that ends at once: the controller
      // counts it as a station of its own, before the link, so the link is
      // whichever station of this round logged the operator on.
      const int before = sim->StationsEverConnected();
      const auto operatorLoggedOn = [&] {
        for (int station = before; station < sim->StationsEverConnected(); ++station)
          if (sim->StationUser(station) == operatorId) return true;
        return false;
      };
      const bool ready =
          online ? WaitUntil(
                       [&] {
                         return !lvc.Running() ||
                                (sim->StationCount() == 1 && operatorLoggedOn() && MirroredRows() == mirrored);
                       },
                       kOnlineWaitMs)
                 : WaitUntil([&] { return ProcessHolds(lvc.Pid(), KernelFile()) || !lvc.Running(); }, kOnlineWaitMs);
      ASSERT_TRUE(ready) << "stations " << sim->StationCount() << " (" << sim->StationsEverConnected() - before
                         << " this round, operator logged on: " << operatorLoggedOn() << "), book "
                         << MirroredRows().toStdString() << "\n"
                         << lvc.ErrorOutput().constData();
      ASSERT_TRUE(lvc.Running()) << lvc.ErrorOutput().constData();
      lvc.Signal(number);
      EXPECT_EQ(lvc.WaitForEnd(), 0) << lvc.ErrorOutput().constData();
      EXPECT_FALSE(QFile::exists(LockFile())) << "the data folder is given back";
      ExpectClosedCleanly(Matrix());
      if (online) {
        EXPECT_FALSE(lvc.ErrorOutput().contains("could not be fetched")) << "the frame knows the station";
        EXPECT_TRUE(WaitUntil([&] { return sim->StationCount() == 0; })) << "no link is left open";
        EXPECT_EQ(MirroredRows(), mirrored) << "what the station wrote while online stays in its book";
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
