#pragma once
// The real TalmaroSetup run in its unattended mode without any display: a
// private program folder (the program, its dictionary and the demo data in
// "matrix/"), private temporary, configuration and runtime folders, and the
// receiver "TfmSendConfigs" in the temporary folder with the records the
// program sends there (one a connection: handle, code and length as
// little-endian words, then the text and its zero byte).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "framesim/FrameSimulator.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"

namespace talmaro::test {

struct TSendConfigsRecord {
  quint32 Handle = 0;
  quint32 Code = 0;
  QByteArray Text;  // without the zero byte
};

// Both demo frames' controllers, each on its own address and both on one
// command port, as the setup program's link has one port for every frame.
inline void StartOnOneCommandPort(sim::TFrameSimulator (&frames)[2], const QString (&addresses)[2]) {
  for (int attempt = 0;; ++attempt) {
    ASSERT_TRUE(frames[0].Start(QHostAddress(addresses[0]), 0, 0));
    if (frames[1].Start(QHostAddress(addresses[1]), frames[0].CommandPort(), 0)) return;
    frames[0].Stop();
    ASSERT_LT(attempt, 10);
  }
}

class SetupBatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("TalmaroSetup"), work.path() + QStringLiteral("/TalmaroSetup")));
    QFile::copy(BinDir() + QStringLiteral("Talmaro.mld"), work.path() + QStringLiteral("/Talmaro.mld"));
    for (const char* folder : {"tmp", "config", "runtime"}) QDir(work.path()).mkdir(QString::fromLatin1(folder));
    QFile::setPermissions(work.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, Matrix()));
    ASSERT_TRUE(server.listen(work.path() + QStringLiteral("/tmp/TfmSendConfigs")))
        << server.errorString().toStdString();
    QObject::connect(&server, &QLocalServer::newConnection, [this] {
      while (QLocalSocket* s = server.nextPendingConnection()) {
        buffers.append(QByteArray());
        const qsizetype index = buffers.size() - 1;
        QObject::connect(s, &QLocalSocket::readyRead, [this, s, index] { buffers[index] += s->readAll(); });
      }
    });
  }

  QString Matrix() const { return work.path() + QStringLiteral("/matrix"); }

  void Settings(const QByteArray& text) {
    QFile ini(work.path() + QStringLiteral("/TalmaroSetup.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
  }

  // Runs the program with these parameters and no display, with
  // childSetUp run in the child before the program starts when given; its
  // exit code (-1 when it crashed).
  int Run(const QStringList& parameters, const std::function<void()>& childSetUp = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("TMPDIR"), work.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path() + QStringLiteral("/runtime"));
    process.setProcessEnvironment(env);
    process.setProgram(work.path() + QStringLiteral("/TalmaroSetup"));
    process.setArguments(parameters);
    process.setChildProcessModifier(childSetUp ? childSetUp : [] {});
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

  QList<TSendConfigsRecord> Records() const {
    QList<TSendConfigsRecord> out;
    for (const QByteArray& b : buffers) {
      EXPECT_GE(b.size(), 12);
      if (b.size() < 12) continue;
      TSendConfigsRecord r{
          qFromLittleEndian<quint32>(b.constData()), qFromLittleEndian<quint32>(b.constData() + 4), {}};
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

}  // namespace talmaro::test
