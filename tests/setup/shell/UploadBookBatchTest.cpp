// The unattended send of the real program (command-line mode 3) without
// any display: a private program folder with the demo data, a private
// runtime folder holding the receiver "TfmSendConfigs", and the records
// the program sends there.

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "framesim/FrameSimulator.h"
#include "support/SetupBatchProgram.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {
namespace {

using TRecord = TSendConfigsRecord;

class UploadBookBatch : public SetupBatchProgramTest {};

TEST_F(UploadBookBatch, GenerationOnlyWithoutADisplayReportsToTheReceiver) {
  struct Case {
    QStringList parameters;
    QByteArray settings;
    QByteArray job;
    QByteArray row;
  };
  const QList<Case> cases = {
      {{"3", "matrix/", "7", "1"}, {}, "7", "Updating tdms into "},
      // A job text that is no number is sent as it stands.
      {{"3", "matrix/", "x12"}, "[FTP]\r\nSENDCONFIG=0\r\n", "x12", "Mode Test. Not send to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.join(' ').toStdString());
    send.ClearRecords();
    Settings(c.settings);
    QStringList parameters = c.parameters;
    parameters[1] = work.path() + QStringLiteral("/matrix/");
    EXPECT_EQ(Run(parameters), 0) << Output().constData();
    const QList<TRecord> records = Records();
    ASSERT_GE(records.size(), 3) << Output().constData();
    const QByteArray handle = QByteArray::number(Pid());
    EXPECT_EQ(records.first().Code, 4u);
    EXPECT_EQ(records.first().Text, c.job + "#" + handle);
    EXPECT_EQ(records.last().Code, 5u);
    EXPECT_EQ(records.last().Text, c.job + "#" + handle);
    for (const TRecord& r : records) {
      EXPECT_EQ(r.Handle, Pid());
      EXPECT_TRUE(r.Code == 4 || r.Code == 1 || r.Code == 5) << r.Code;
      EXPECT_TRUE(r.Text.startsWith(QByteArray(c.job + "#"))) << r.Text.constData();
    }
    EXPECT_EQ(records[1].Code, 1u);
    EXPECT_TRUE(records[1].Text.startsWith(QByteArray(c.job + "#1#" + c.row))) << records[1].Text.constData();
    EXPECT_TRUE(records[1].Text.contains(" Frame#0#")) << records[1].Text.constData();
  }
}

// The whole send by the program, as a station's scheduler starts it: both
// demo frames (the main frame and its sub-frame) on addresses of their own,
// each with its FTP server on the frames' FTP port and a controller; every
// frame ends on the new configuration, and the receiver hears it all.
TEST_F(UploadBookBatch, FullSendReachesEveryFrameAndReportsItsProgress) {
  const QString addresses[] = {QStringLiteral("127.0.0.41"), QStringLiteral("127.0.0.42")};
  if (const QString why = UnusableLoopbackAddress({addresses[0], addresses[1]}); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  const QString live = framefolder::Live;
  FtpServer ftp[2];
  sim::TFrameSimulator frames[2];
  QList<FtpServer::Options> options(2);
  for (int i = 0; i < 2; ++i) {
    options[i].address = addresses[i];
    options[i].password = QString::fromLatin1(ini::FtpPassword.def);
  }
  QString why;
  ASSERT_TRUE(StartFramesFtp({&ftp[0], &ftp[1]}, options, &why)) << why.toStdString();
  for (FtpServer& f : ftp) f.MakeFolder(live);
  StartOnOneCommandPort(frames, addresses);
  if (HasFatalFailure()) return;
  const quint16 port = frames[0].CommandPort();
  {
    QSqlDatabase kernel = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batch-kernel"));
    kernel.setDatabaseName(work.path() + QStringLiteral("/matrix/Kernel.zdb"));
    ASSERT_TRUE(kernel.open());
    ExecSql(kernel, QStringLiteral("UPDATE Rack SET IP1 = ?, Port1 = ? WHERE IdRack = (SELECT MIN(IdRack) FROM Rack)"),
            {addresses[0], port});
    ExecSql(kernel, QStringLiteral("UPDATE Rack SET IP1 = ?, Port1 = ? WHERE IdRack = (SELECT MAX(IdRack) FROM Rack)"),
            {addresses[1], port});
    ASSERT_EQ(SqlValue(kernel, QStringLiteral("SELECT COUNT(*) FROM Rack")).toInt(), 2);
    kernel.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("batch-kernel"));
  Settings("[FTP]\r\nSENDCHECK=0\r\nPassive=0\r\nPort=" + QByteArray::number(ftp[0].Port()) +
           "\r\n[CONTROLLER]\r\nActivateConfigWait=0\r\n[SETUP]\r\nPORT=" + QByteArray::number(port) + "\r\n");

  EXPECT_EQ(Run({"3", work.path() + QStringLiteral("/matrix/"), "9"}), 0) << Output().constData();

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(addresses[i].toStdString());
    EXPECT_TRUE(ftp[i].Exists(live + QStringLiteral("/CONFIG.NEW")));
    EXPECT_TRUE(ftp[i].Exists(live + QStringLiteral("/matrix.cfg")));
    EXPECT_TRUE(frames[i].ReceivedWords().contains("ACTIVECFG")) << Output().constData();
  }
  EXPECT_TRUE(ftp[0].Exists(live + QStringLiteral("/Kernel.cfg")));
  const QList<TRecord> records = Records();
  ASSERT_GE(records.size(), 4) << Output().constData();
  const QByteArray handle = QByteArray::number(Pid());
  EXPECT_EQ(records.first().Code, 4u);
  EXPECT_EQ(records.last().Code, 5u);
  EXPECT_EQ(records.last().Text, "9#" + handle);
  QList<quint32> codes;
  QList<int> progress;
  for (const TRecord& r : records) {
    codes << r.Code;
    if (r.Code == 3) progress << r.Text.mid(2).toInt();
  }
  EXPECT_EQ(codes.count(6u), 1) << "the configuration's time after the activation";
  EXPECT_LT(codes.indexOf(6u), codes.size() - 1);
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), 300);
  // Each record is a change of the overall value, a fall included: a bar
  // of the build starts a stage lower.
  bool fell = false;
  for (qsizetype i = 1; i < progress.size(); ++i) {
    EXPECT_NE(progress[i], progress[i - 1]) << i;
    fell = fell || progress[i] < progress[i - 1];
  }
  EXPECT_TRUE(fell) << "the build's stages start their bars again";
  EXPECT_GT(progress.first(), 0);
}

// The unattended send builds no window at all, not even the splash
// window: it runs under a GUI application without widgets, where Qt ends
// the program at the first widget made, and Qt's widgets never look for
// the style the environment names (a widget program warns of an unknown
// one as soon as its first window is made).
TEST_F(UploadBookBatch, TheSendBuildsNoWindow) {
  // The program is handed the test's environment.
  qputenv("QT_STYLE_OVERRIDE", "no-such-style");
  const int code = Run({"3", work.path() + QStringLiteral("/matrix/"), "7", "1"});
  qunsetenv("QT_STYLE_OVERRIDE");
  EXPECT_EQ(code, 0) << Output().constData();
  EXPECT_FALSE(Output().contains("style override")) << Output().constData();
  EXPECT_FALSE(Output().contains("QWidget")) << Output().constData();
  const QList<TRecord> records = Records();
  ASSERT_GE(records.size(), 2) << Output().constData();
  EXPECT_EQ(records.first().Code, 4u);
  EXPECT_EQ(records.last().Code, 5u);
}

// Without a receiver the send runs all the same, and says so once, not for
// every record it would have sent.
TEST_F(UploadBookBatch, WithoutAReceiverTheSendRunsAllTheSame) {
  send.CloseReceiver();
  EXPECT_EQ(Run({"3", work.path() + QStringLiteral("/matrix/"), "2", "1"}), 0) << Output().constData();
  EXPECT_FALSE(send.Heard());
  EXPECT_EQ(Output().count("no receiver"), 1) << Output().constData();
}

// A kernel or book the send cannot use ends it before it starts, with exit
// code 3 and one line on standard error saying which file and why: no
// line that tells of a box nobody sees, nor one that names the
// installation.
TEST_F(UploadBookBatch, ADatabaseItCannotUseEndsItWithOneLineWithoutReporting) {
  struct Case {
    const char* what;
    QString folder;
    const char* spoiled;  // the file cut to half its size
    QString reason;
  };
  const QString matrix = Matrix() + QLatin1Char('/');
  const Case cases[] = {
      {"a folder without a kernel", work.path() + QStringLiteral("/empty/"), nullptr,
       QStringLiteral("/empty/Kernel.zdb cannot be used: file not found")},
      {"a kernel cut short", matrix, "Kernel.zdb", QStringLiteral("Kernel.zdb cannot be used: database is truncated")},
      {"a book cut short", matrix, "Book1.zdb", QStringLiteral("Book1.zdb: database is truncated")},
  };
  QDir(work.path()).mkdir(QStringLiteral("empty"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    if (c.spoiled) {
      QFile file(matrix + QLatin1String(c.spoiled));
      ASSERT_TRUE(file.resize(file.size() / 2));
    }
    EXPECT_EQ(Run({"3", c.folder, "7", "1"}), 3);
    const QString said = QString::fromLocal8Bit(Output());
    const QStringList saying = said.split(QLatin1Char('\n')).filter(c.reason);
    ASSERT_EQ(saying.size(), 1) << "one line says why:\n" << said.toStdString();
    EXPECT_TRUE(saying[0].startsWith(QStringLiteral("TalmaroSetup: the unattended send failed: ")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("nobody to tell"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("not correctly installed"))) << said.toStdString();
    EXPECT_FALSE(send.Heard()) << "no send started";
  }
}

}  // namespace
}  // namespace talmaro::test
