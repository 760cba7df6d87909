// The unattended send of the real program (command-line mode 3) without
// any display: a private program folder with the demo data, a private
// temporary folder holding the receiver "TfmSendConfigs", and the records
// the program sends there.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"

namespace talmaro::test {
namespace {

struct TRecord {
  quint32 Handle = 0;
  quint32 Code = 0;
  QByteArray Text;  // without the zero byte
};

class UploadBookBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    const QString program = work.path() + QStringLiteral("/TalmaroSetup");
    ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("TalmaroSetup"), program));
    QFile::copy(BinDir() + QStringLiteral("Talmaro.mld"), work.path() + QStringLiteral("/Talmaro.mld"));
    for (const char* folder : {"tmp", "config", "runtime"}) QDir(work.path()).mkdir(QString::fromLatin1(folder));
    QFile::setPermissions(work.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, work.path() + QStringLiteral("/matrix")));
    const QString path = work.path() + QStringLiteral("/tmp/TfmSendConfigs");
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    QObject::connect(&server, &QLocalServer::newConnection, [this] {
      while (QLocalSocket* s = server.nextPendingConnection()) {
        buffers.append(QByteArray());
        const qsizetype index = buffers.size() - 1;
        QObject::connect(s, &QLocalSocket::readyRead, [this, s, index] { buffers[index] += s->readAll(); });
      }
    });
  }

  void Settings(const QByteArray& text) {
    QFile ini(work.path() + QStringLiteral("/TalmaroSetup.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
  }

  // Runs the program with these parameters and no display; its exit code.
  int Run(const QStringList& parameters) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("TMPDIR"), work.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path() + QStringLiteral("/runtime"));
    process.setProcessEnvironment(env);
    process.setProgram(work.path() + QStringLiteral("/TalmaroSetup"));
    process.setArguments(parameters);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start();
    EXPECT_TRUE(process.waitForStarted(10000));
    pid = static_cast<quint32>(process.processId());
    EXPECT_TRUE(finished.wait(120000)) << "the program did not end";
    output = process.readAllStandardError();
    // The last records may still be on their way.
    QCoreApplication::processEvents();
    WaitUntil([&] { return Complete(); }, 2000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  bool Complete() const {
    for (const QByteArray& b : buffers)
      if (b.size() < 12 || b.size() < 12 + qFromLittleEndian<quint32>(b.constData() + 8)) return false;
    return true;
  }

  QList<TRecord> Records() const {
    QList<TRecord> out;
    for (const QByteArray& b : buffers) {
      EXPECT_GE(b.size(), 12);
      if (b.size() < 12) continue;
      TRecord r{qFromLittleEndian<quint32>(b.constData()), qFromLittleEndian<quint32>(b.constData() + 4), {}};
      const quint32 count = qFromLittleEndian<quint32>(b.constData() + 8);
      EXPECT_EQ(b.size(), 12 + qsizetype(count)) << "one record a connection";
      EXPECT_TRUE(b.endsWith('\0'));
      r.Text = b.mid(12, count - 1);
      out << r;
    }
    return out;
  }

  QTemporaryDir work;
  QLocalServer server;
  QList<QByteArray> buffers;
  QProcess process;
  quint32 pid = 0;
  QByteArray output;
};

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
    buffers.clear();
    Settings(c.settings);
    QStringList parameters = c.parameters;
    parameters[1] = work.path() + QStringLiteral("/matrix/");
    EXPECT_EQ(Run(parameters), 0) << output.constData();
    const QList<TRecord> records = Records();
    ASSERT_GE(records.size(), 3) << output.constData();
    const QByteArray handle = QByteArray::number(pid);
    EXPECT_EQ(records.first().Code, 4u);
    EXPECT_EQ(records.first().Text, c.job + "#" + handle);
    EXPECT_EQ(records.last().Code, 5u);
    EXPECT_EQ(records.last().Text, c.job + "#" + handle);
    for (const TRecord& r : records) {
      EXPECT_EQ(r.Handle, pid);
      EXPECT_TRUE(r.Code == 4 || r.Code == 1 || r.Code == 5) << r.Code;
      EXPECT_TRUE(r.Text.startsWith(QByteArray(c.job + "#"))) << r.Text.constData();
    }
    EXPECT_EQ(records[1].Code, 1u);
    EXPECT_TRUE(records[1].Text.startsWith(QByteArray(c.job + "#1#" + c.row))) << records[1].Text.constData();
    EXPECT_TRUE(records[1].Text.contains(" Frame#0#")) << records[1].Text.constData();
  }
}

TEST_F(UploadBookBatch, WithoutAReceiverTheSendRunsAllTheSame) {
  server.close();
  EXPECT_EQ(Run({"3", work.path() + QStringLiteral("/matrix/"), "2", "1"}), 0) << output.constData();
  EXPECT_TRUE(buffers.isEmpty());
}

TEST_F(UploadBookBatch, ADataFolderWithoutAKernelEndsWithoutReporting) {
  QDir(work.path()).mkdir(QStringLiteral("empty"));
  Run({"3", work.path() + QStringLiteral("/empty/"), "7", "1"});
  EXPECT_TRUE(output.contains("Application not correctly installed!")) << output.constData();
  EXPECT_TRUE(buffers.isEmpty()) << "no send started";
}

}  // namespace
}  // namespace talmaro::test
