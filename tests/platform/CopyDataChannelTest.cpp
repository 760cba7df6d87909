// The progress records of an unattended send: their layout, where they go
// (the user's runtime folder, never the shared temporary one), a receiver
// that is not there, one that comes later, one under another account, and
// receivers that do not accept or do not read.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "platform/CopyDataChannel.h"
#include "support/LogCapture.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// A receiver that collects the bytes of every connection.
class CopyDataReceiver {
 public:
  explicit CopyDataReceiver(const QString& path) {
    QLocalServer::removeServer(path);
    EXPECT_TRUE(server.listen(path)) << server.errorString().toStdString();
    QObject::connect(&server, &QLocalServer::newConnection, [this] {
      while (QLocalSocket* s = server.nextPendingConnection()) {
        connections.append(QByteArray());
        const qsizetype index = connections.size() - 1;
        QObject::connect(s, &QLocalSocket::readyRead, [this, s, index] { connections[index] += s->readAll(); });
      }
    });
  }
  QLocalServer server;
  QList<QByteArray> connections;
};

// A private runtime folder of the test's own (XDG_RUNTIME_DIR), given back
// when it ends.
class CopyDataRuntimeScope {
 public:
  CopyDataRuntimeScope() : saved_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
  }
  ~CopyDataRuntimeScope() { qputenv("XDG_RUNTIME_DIR", saved_); }
  QString Socket() const { return dir.path() + QStringLiteral("/TfmSendConfigs"); }
  QTemporaryDir dir;  // made 0700

 private:
  QByteArray saved_;
};

TEST(CopyDataChannel, RecordLayout) {
  const QByteArray record = TCopyDataChannel::Record(0x01020304, 3, "7#150");
  ASSERT_EQ(record.size(), 12 + 6);
  EXPECT_EQ(qFromLittleEndian<quint32>(record.constData()), 0x01020304u);
  EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + 4), 3u);
  EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + 8), 6u) << "the zero byte counts";
  EXPECT_EQ(record.mid(12), QByteArray("7#150\0", 6));
  EXPECT_EQ(TCopyDataChannel::Record(1, 5, "").mid(8), QByteArray("\1\0\0\0\0", 5));
}

TEST(CopyDataChannel, OneConnectionPerRecordToWhoeverListensNow) {
  CopyDataRuntimeScope runtime;
  TCopyDataChannel channel;
  EXPECT_EQ(channel.SocketPath(), runtime.Socket());
  // Nobody there: nothing sent, no wait.
  EXPECT_FALSE(channel.Send(7, 4, "1#7"));
  CopyDataReceiver receiver(runtime.Socket());
  EXPECT_TRUE(channel.Send(7, 1, "1#102#row#2#20260301 100000#"));
  EXPECT_TRUE(channel.Send(7, 5, "1#7"));
  ASSERT_TRUE(WaitUntil([&] { return receiver.connections.size() == 2 && receiver.connections[1].size() == 16; }));
  EXPECT_EQ(receiver.connections[0], TCopyDataChannel::Record(7, 1, "1#102#row#2#20260301 100000#"));
  EXPECT_EQ(receiver.connections[1], TCopyDataChannel::Record(7, 5, "1#7"));
  EXPECT_EQ(channel.Lost(), 0);
}

// A send started by hand has nobody listening: that is said once, not for
// every record, and said again only once a receiver that took records has
// gone.
TEST(CopyDataChannel, AMissingReceiverIsToldOnceNotForEveryRecord) {
  CopyDataRuntimeScope runtime;
  LogCapture log;
  const auto told = [] { return LogCapture::Infos("talmaro.platform").filter(QStringLiteral("no receiver")).size(); };
  TCopyDataChannel channel;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(channel.Send(7, 1, "1#row"));
  EXPECT_EQ(told(), 1);
  {
    CopyDataReceiver receiver(runtime.Socket());
    EXPECT_TRUE(channel.Send(7, 3, "1#150"));
    ASSERT_TRUE(WaitUntil([&] { return receiver.connections.size() == 1 && receiver.connections[0].size() == 18; }));
  }
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(channel.Send(7, 1, "1#row"));
  EXPECT_EQ(told(), 2);
  EXPECT_EQ(channel.Lost(), 0) << "nobody there loses no record";
}

// The shared temporary folder is open to every account: a listener there
// hears nothing, and neither does one in a runtime folder others may enter.
TEST(CopyDataChannel, RecordsStayInTheUsersPrivateFolder) {
  CopyDataRuntimeScope runtime;
  QTemporaryDir shared;
  const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray tmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(shared.path()));
  CopyDataReceiver stranger(QDir::tempPath() + QStringLiteral("/TfmSendConfigs"));
  CopyDataReceiver own(runtime.Socket());
  TCopyDataChannel channel;
  EXPECT_TRUE(channel.Send(3, 1, "job#row#"));
  ASSERT_TRUE(WaitUntil([&] { return !own.connections.isEmpty() && own.connections[0].size() == 21; }));
  EXPECT_TRUE(stranger.connections.isEmpty());
  if (hadTmp)
    qputenv("TMPDIR", tmp);
  else
    qunsetenv("TMPDIR");

  ASSERT_TRUE(QFile::setPermissions(runtime.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                            QFileDevice::ExeOther));
  EXPECT_TRUE(channel.SocketPath().isEmpty());
  EXPECT_FALSE(channel.Send(3, 5, "job#3"));
  QCoreApplication::processEvents();
  EXPECT_EQ(own.connections.size(), 1) << "no record through a folder open to others";
}

// A listener of another account in the user's folder (only root can make
// one there) is refused before a byte is written.
TEST(CopyDataChannel, AReceiverOfAnotherAccountGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen under another account";
  CopyDataRuntimeScope runtime;
  const QByteArray path = QFile::encodeName(runtime.Socket());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls from here on: bound as root, listening as nobody.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) ::_exit(2);
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    if (::listen(s, 4) != 0) ::_exit(4);
    char ready = 'r';
    if (::write(report[1], &ready, 1) != 1) ::_exit(5);
    int received = 0;
    const int c = ::accept(s, nullptr, nullptr);
    if (c >= 0) {
      char buffer[256];
      for (ssize_t n; (n = ::read(c, buffer, sizeof(buffer))) > 0;) received += static_cast<int>(n);
    }
    if (::write(report[1], &received, sizeof(received)) != sizeof(received)) ::_exit(6);
    ::_exit(0);
  }
  ::close(report[1]);
  char ready = 0;
  ASSERT_EQ(::read(report[0], &ready, 1), 1) << "the other account's listener did not start";
  TCopyDataChannel channel;
  EXPECT_FALSE(channel.Send(9, 1, "job#check row#10.0.0.1#"));
  int received = -1;
  EXPECT_EQ(::read(report[0], &received, sizeof(received)), static_cast<ssize_t>(sizeof(received)));
  EXPECT_EQ(received, 0) << "the other account read part of a record";
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A listener that never accepts: once its queue is full every further
// record is dropped at once. The channel's wait is far longer than the
// test may take, so a channel that waited for this receiver would never
// end it.
TEST(CopyDataChannel, AReceiverThatNeverAcceptsLosesRecordsNotTheSend) {
  CopyDataRuntimeScope runtime;
  const QByteArray path = QFile::encodeName(runtime.Socket());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(listener, 1), 0) << std::strerror(errno);
  TCopyDataChannel channel(QStringLiteral("TfmSendConfigs"), 10 * 60 * 1000);
  int taken = 0;
  for (int i = 0; i < 300; ++i) taken += channel.Send(1, 1, "job#row#") ? 1 : 0;
  EXPECT_LT(taken, 300);
  EXPECT_EQ(channel.Lost(), 300 - taken);
  ::close(listener);
}

// A receiver that accepts but does not read: a record larger than what the
// connection holds is dropped after the short wait, later ones do not wait,
// and a receiver that reads again gets the next record whole.
TEST(CopyDataChannel, AReceiverThatDoesNotReadLosesTheRecordItLeftUnread) {
  CopyDataRuntimeScope runtime;
  QLocalServer server;  // listens, accepts (through the event loop), never reads
  ASSERT_TRUE(server.listen(runtime.Socket())) << server.errorString().toStdString();
  TCopyDataChannel channel(QStringLiteral("TfmSendConfigs"), 50);
  const QByteArray big(4 << 20, 'x');
  EXPECT_FALSE(channel.Send(1, 1, big));
  EXPECT_FALSE(channel.Send(1, 1, big)) << "dropped again, without waiting";
  EXPECT_EQ(channel.Lost(), 2);
  server.close();
  CopyDataReceiver reader(runtime.Socket());
  EXPECT_TRUE(channel.Send(1, 3, "job#150"));
  ASSERT_TRUE(WaitUntil([&] { return !reader.connections.isEmpty() && reader.connections[0].size() == 20; }));
  EXPECT_EQ(reader.connections[0], TCopyDataChannel::Record(1, 3, "job#150"));
}

}  // namespace
}  // namespace talmaro::test
