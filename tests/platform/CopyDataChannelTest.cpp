// The progress records of an unattended send: their layout, a receiver that
// is not there, one that comes later, and one that never reads.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include "platform/CopyDataChannel.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// A receiver that collects the bytes of every connection.
class Receiver {
 public:
  explicit Receiver(const QString& path) {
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
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TfmSendConfigs");
  const TCopyDataChannel channel(path, 500);
  // Nobody there: nothing sent, no wait.
  EXPECT_FALSE(channel.Send(7, 4, "1#7"));
  Receiver receiver(path);
  EXPECT_TRUE(channel.Send(7, 1, "1#102#row#2#20260301 100000#"));
  EXPECT_TRUE(channel.Send(7, 5, "1#7"));
  ASSERT_TRUE(WaitUntil([&] { return receiver.connections.size() == 2 && receiver.connections[1].size() == 16; }));
  EXPECT_EQ(receiver.connections[0], TCopyDataChannel::Record(7, 1, "1#102#row#2#20260301 100000#"));
  EXPECT_EQ(receiver.connections[1], TCopyDataChannel::Record(7, 5, "1#7"));
}

TEST(CopyDataChannel, AReceiverThatNeverReadsDoesNotHoldTheSender) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/TfmSendConfigs");
  QLocalServer server;  // listens, never accepts, never reads
  ASSERT_TRUE(server.listen(path));
  const TCopyDataChannel channel(path, 200);
  QElapsedTimer timer;
  timer.start();
  const QByteArray big(4 << 20, 'x');
  EXPECT_FALSE(channel.Send(1, 1, big));
  EXPECT_LT(timer.elapsed(), 3000);
}

}  // namespace
}  // namespace talmaro::test
