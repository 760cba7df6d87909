/*
 * Runs a private copy of a program and collects the records it sends over a local socket.
 * Prepare() must come first, as it sets the folder and the receiver that Run() relies on. Run()
 * keeps the event loop turning while the program works, which fills one buffer a connection, and
 * Records() decodes these buffers afterwards.
 */
#include "support/servers/UnattendedSend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QtEndian>

#include "support/TestUtil.h"

namespace talmaro::test {

bool TUnattendedSend::Prepare(const QString& program, const QString& folder) {
  folder_ = folder;
  const QString copy = folder + QStringLiteral("/TalmaroSetup");
  // QFile::copy() does not overwrite, so an earlier copy in this folder has to go first.
  QFile::remove(copy);
  if (!QFile::copy(program, copy)) {
    ADD_FAILURE() << program.toStdString() << " was not copied into " << folder.toStdString();
    return false;
  }
  QFile::copy(QFileInfo(program).path() + QStringLiteral("/Talmaro.mld"), folder + QStringLiteral("/Talmaro.mld"));
  for (const char* sub : {"tmp", "config", "runtime"}) QDir(folder).mkdir(QString::fromLatin1(sub));
  QFile::setPermissions(folder + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!server_.listen(folder + QStringLiteral("/runtime/TfmSendConfigs"))) {
    ADD_FAILURE() << server_.errorString().toStdString();
    return false;
  }
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
      buffers_.append(QByteArray());
      // An index stays right when later connections make the list grow, where a reference could
      // dangle. ClearRecords() restarts the count, so call it only when earlier connections have
      // sent everything.
      const qsizetype index = buffers_.size() - 1;
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s, index] { buffers_[index] += s->readAll(); });
    }
  });
  return true;
}

int TUnattendedSend::Run(const QStringList& parameters, const std::function<void()>& childSetUp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("TMPDIR"), folder_ + QStringLiteral("/tmp"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("/runtime"));
  process_.setProcessEnvironment(env);
  process_.setProgram(folder_ + QStringLiteral("/TalmaroSetup"));
  process_.setArguments(parameters);
  // process_ is used again by each Run(), so a modifier from an earlier one must be replaced.
  process_.setChildProcessModifier(childSetUp ? childSetUp : [] {});
  QSignalSpy finished(&process_, &QProcess::finished);
  process_.start();
  EXPECT_TRUE(process_.waitForStarted(10000));
  pid_ = static_cast<quint32>(process_.processId());
  EXPECT_TRUE(finished.wait(120000)) << "the program did not end";
  output_ = process_.readAllStandardError();
  // The last records may still be on their way.
  QCoreApplication::processEvents();
  // Running out of time is no failure here; Records() reports a short record.
  WaitUntil([&] { return Complete(); }, 2000);
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool TUnattendedSend::Complete() const {
  // The header is three little-endian 32-bit numbers, the last being the text's length. "OK" with
  // its zero byte has length 3, so that record is complete at 15 bytes. The first test keeps the
  // second from reading past a short buffer.
  for (const QByteArray& b : buffers_)
    if (b.size() < 12 || b.size() < 12 + qFromLittleEndian<quint32>(b.constData() + 8)) return false;
  return true;
}

QList<TSendRecord> TUnattendedSend::Records() const {
  QList<TSendRecord> out;
  for (const QByteArray& b : buffers_) {
    EXPECT_GE(b.size(), 12);
    if (b.size() < 12) continue;
    TSendRecord r{qFromLittleEndian<quint32>(b.constData()), qFromLittleEndian<quint32>(b.constData() + 4), {}};
    const quint32 count = qFromLittleEndian<quint32>(b.constData() + 8);
    EXPECT_EQ(b.size(), 12 + qsizetype(count)) << "one record a connection";
    EXPECT_TRUE(b.endsWith('\0'));
    // The count includes the zero byte: 3 gives the two characters of "OK".
    r.Text = b.mid(12, count - 1);
    out << r;
  }
  return out;
}

}  // namespace talmaro::test
