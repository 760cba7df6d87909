// The unattended send of the real TalmaroSetup (command-line mode 3) when
// something fails under it: the data folder's disk is full (a file-size
// limit on the program's process, so that its writes fail as on a full
// disk), or the frame refuses the configuration files. The program reports
// the failure to the batch receiver, tells no frame to activate, leaves its
// databases whole and the frames' live configuration as it was, and the
// same run without the fault sends and activates.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHostAddress>
#include <functional>
#include <memory>

#include "database/SqlHelpers.h"
#include "e2e/FaultsSupport.h"
#include "framesim/FrameSimulator.h"
#include "support/FrameFolders.h"
#include "support/SetupBatchProgram.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

class FaultsProgram : public SetupBatchProgramTest {
 protected:
  // The frames on addresses of their own from the first one given: tests
  // of the program run at the same time.
  explicit FaultsProgram(int first = 5) : addresses{faults::FrameAt(first), faults::FrameAt(first + 1)} {}

  const QString addresses[2];

  void SetUp() override {
    if (const QString why = UnusableLoopbackAddress({addresses[0], addresses[1]}); !why.isEmpty())
      GTEST_SKIP() << why.toStdString();
    SetupBatchProgramTest::SetUp();
    if (HasFatalFailure()) return;
    StartOnOneCommandPort(frames, addresses);
    if (HasFatalFailure()) return;
    const quint16 port = frames[0].CommandPort();
    const QString kernel = Matrix() + QStringLiteral("/Kernel.zdb");
    ExecOnFile(kernel, {QStringLiteral("UPDATE Rack SET IP1 = '%1', Port1 = %2 WHERE IdRack = (SELECT MIN(IdRack) "
                                       "FROM Rack)")
                            .arg(addresses[0])
                            .arg(port),
                        QStringLiteral("UPDATE Rack SET IP1 = '%1', Port1 = %2 WHERE IdRack = (SELECT MAX(IdRack) "
                                       "FROM Rack)")
                            .arg(addresses[1])
                            .arg(port)});
  }
  void TearDown() override {
    for (auto& f : ftp) f.reset();
  }

  // Both frames' FTP servers afresh on one FTP port, the main frame's with
  // these options; each with a live configuration of its own; and the
  // program's settings that lead it to them (a file that says it was
  // updated, so the settings mirror of an earlier run does not replace
  // them).
  void StartFtp(const std::function<void(FtpServer::Options&)>& mainOptions) {
    QList<FtpServer::Options> options;
    for (int i = 0; i < 2; ++i) {
      ftp[i] = std::make_unique<FtpServer>();
      options << faults::FrameFtp(addresses[i]);
    }
    if (mainOptions) mainOptions(options[0]);
    QString why;
    ASSERT_TRUE(StartFramesFtp({ftp[0].get(), ftp[1].get()}, options, &why)) << why.toStdString();
    for (auto& f : ftp) {
      f->MakeFolder(kLive);
      f->Write(kLive + QStringLiteral("/inputs.cfg"), "live\r\n");
    }
    Settings("[REGISTRY]\r\nUPDATED=1\r\n[FTP]\r\nPassive=0\r\nPort=" + QByteArray::number(ftp[0]->Port()) +
             "\r\n[CONTROLLER]\r\nActivateConfigWait=0\r\n[SETUP]\r\nPORT=" +
             QByteArray::number(frames[0].CommandPort()) + "\r\n");
  }

  // Runs the program's unattended send, its files limited to that many
  // bytes when given; its exit code (-1 when it crashed).
  int RunSend(qint64 fileSizeLimit) {
    send.ClearRecords();
    for (sim::TFrameSimulator& f : frames) f.ClearReceived();
    std::function<void()> limit;
    if (fileSizeLimit > 0) {
      limit = [fileSizeLimit] { faults::LimitFileSize(static_cast<rlim_t>(fileSizeLimit)); };
    }
    return Run({QStringLiteral("3"), Matrix() + QLatin1Char('/'), QStringLiteral("8")}, limit);
  }
  // The records' texts without the job text and its "#".
  QList<TSendConfigsRecord> Heard() const {
    QList<TSendConfigsRecord> out = Records();
    for (TSendConfigsRecord& r : out) r.Text = r.Text.mid(2);
    return out;
  }
  // The check-list rows the receiver heard with that status, as
  // "ID#Subject".
  QStringList RowsWithStatus(int status) const {
    QStringList out;
    for (const TSendConfigsRecord& r : Heard()) {
      const QList<QByteArray> fields = r.Text.split('#');
      if (r.Code == 1 && fields.size() >= 3 && fields[2].toInt() == status)
        out << QString::fromLatin1(fields[0] + '#' + fields[1]);
    }
    return out;
  }
  QList<quint32> Codes() const {
    QList<quint32> out;
    for (const TSendConfigsRecord& r : Heard()) out << r.Code;
    return out;
  }

  std::unique_ptr<FtpServer> ftp[2];
  sim::TFrameSimulator frames[2];
};

TEST_F(FaultsProgram, AFailedUnattendedSendActivatesNothingAndTheNextRunDoes) {
  struct Case {
    const char* what;
    qint64 fileSizeLimit;
    std::function<void(FtpServer::Options&)> mainFrame;
    QStringList failedRows;
    QByteArray said;  // on standard error besides the rows
  };
  const QList<Case> cases = {
      // The database that cannot be compacted stops the send before the
      // build writes into it or anything is uploaded.
      {"the data folder's disk is full",
       16 * 1024,
       {},
       {"4#Compact Database"},
       "The send was stopped before the upload: the database could not be compacted."},
      {"the main frame refuses the configuration files",
       0,
       [](FtpServer::Options& o) { o.WithPermission(kNew, QStringLiteral("elr")); },
       {"did not take inputs.cfg"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartFtp(c.mainFrame));
    const QMap<QString, QByteArray> before = faults::Snapshot(Matrix());
    ASSERT_TRUE(QFileInfo(Matrix() + QStringLiteral("/Kernel.zdb")).size() > c.fileSizeLimit);

    // The scheduler that started the send learns that it failed, and why.
    EXPECT_EQ(RunSend(c.fileSizeLimit), 1) << Output().constData();
    const QStringList failed = RowsWithStatus(1);
    for (const QString& row : c.failedRows) {
      EXPECT_EQ(failed.filter(row).size(), 1) << failed.join('\n').toStdString() << "\n" << Output().constData();
      EXPECT_TRUE(Output().contains(row.section(QLatin1Char('#'), -1).toUtf8())) << Output().constData();
    }
    EXPECT_TRUE(Output().contains(c.said)) << Output().constData();
    if (!c.said.isEmpty()) {
      for (auto& f : ftp) EXPECT_FALSE(f->Exists(kNew + QStringLiteral("/inputs.cfg"))) << "nothing uploaded";
    }
    for (sim::TFrameSimulator& f : frames) EXPECT_FALSE(f.ReceivedWords().contains("ACTIVENEWCFG"));
    for (auto& f : ftp) EXPECT_EQ(f->Read(kLive + QStringLiteral("/inputs.cfg")), QByteArray("live\r\n"));
    // The databases are whole (once the journal of a write that failed is
    // rolled back, as the next open does), and nothing else is left in the
    // data folder.
    for (const char* file : {"/Kernel.zdb", "/Book1.zdb"})
      EXPECT_EQ(faults::Integrity(Matrix() + QLatin1String(file)).toStdString(), "ok") << file;
    EXPECT_EQ(faults::FileNames(Matrix()).join(' ').toStdString(), QStringList(before.keys()).join(' ').toStdString());

    // The same run without the fault sends and activates.
    ASSERT_NO_FATAL_FAILURE(StartFtp({}));
    EXPECT_EQ(RunSend(0), 0) << Output().constData();
    EXPECT_TRUE(RowsWithStatus(1).isEmpty()) << RowsWithStatus(1).join('\n').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return frames[0].ReceivedWords().contains("ACTIVENEWCFG"); })) << Output().constData();
    for (auto& f : ftp) EXPECT_TRUE(f->Exists(kNew + QStringLiteral("/CONFIG.NEW")));
    EXPECT_TRUE(ftp[0]->Exists(kNew + QStringLiteral("/Kernel.cfg")));
    EXPECT_TRUE(Codes().contains(6u));
    ASSERT_FALSE(Codes().isEmpty());
    EXPECT_EQ(Codes().last(), 5u);
    EXPECT_EQ(faults::FileNames(Matrix()).join(' ').toStdString(), QStringList(before.keys()).join(' ').toStdString());
  }
}

class FaultsProgramExit : public FaultsProgram {
 protected:
  FaultsProgramExit() : FaultsProgram(7) {}
};

// A send that stops ends the program with exit code 1 (3 when its kernel
// cannot be used) and the reason in one line on standard error, without
// the records of a send that got past the build; a good one ends with 0,
// each progress record a change of the overall value (falls included) up
// to 300 and its end record last.
TEST_F(FaultsProgramExit, AnUnattendedSendThatStopsSaysSoInItsExitCode) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    QString folder;
    int exitCode;
    QStringList reasons;
  };
  const QList<Case> cases = {
      {"the sub-frame is down",
       [this] { ftp[1].reset(); },
       Matrix(),
       1,
       {"Cannot connect to frame!", "Login to frame " + addresses[1] + " failed!"}},
      {"the data folder is missing",
       {},
       work.path() + QStringLiteral("/missing"),
       3,
       {"missing/Kernel.zdb cannot be used: file not found"}},
      {"nothing fails", {}, Matrix(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartFtp({}));
    if (c.fault) c.fault();
    send.ClearRecords();
    for (sim::TFrameSimulator& f : frames) f.ClearReceived();
    EXPECT_EQ(Run({QStringLiteral("3"), c.folder + QLatin1Char('/'), QStringLiteral("8")}), c.exitCode)
        << Output().constData();
    // One line says it, whatever lines the reasons came in.
    const QStringList failed = QString::fromLocal8Bit(Output())
                                   .split(QLatin1Char('\n'))
                                   .filter(QStringLiteral("TalmaroSetup: the unattended send failed: "));
    EXPECT_EQ(failed.size(), c.reasons.isEmpty() ? 0 : 1) << Output().constData();
    for (const QString& reason : c.reasons)
      EXPECT_TRUE(!failed.isEmpty() && failed[0].contains(reason)) << reason.toStdString() << "\n"
                                                                   << Output().constData();
    QList<int> progress;
    for (const TSendConfigsRecord& r : Heard())
      if (r.Code == 3) progress << r.Text.toInt();
    for (qsizetype i = 1; i < progress.size(); ++i) EXPECT_NE(progress[i], progress[i - 1]) << i;
    if (c.exitCode != 0) {
      EXPECT_FALSE(Codes().contains(6u) || Codes().contains(5u));
      for (sim::TFrameSimulator& f : frames) EXPECT_FALSE(f.ReceivedWords().contains("ACTIVENEWCFG"));
      continue;
    }
    EXPECT_FALSE(Output().contains("the unattended send failed")) << Output().constData();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 300);
    ASSERT_FALSE(Codes().isEmpty());
    EXPECT_EQ(Codes().first(), 4u);
    EXPECT_EQ(Codes().last(), 5u);
    EXPECT_TRUE(WaitUntil([&] { return frames[0].ReceivedWords().contains("ACTIVENEWCFG"); }));
  }
}

}  // namespace
}  // namespace talmaro::test
