#pragma once
// The real TalmaroSetup run in its unattended mode without any display: a
// private program folder (the program, its dictionary and the demo data in
// "matrix/"), private temporary, configuration and runtime folders, and the
// receiver "TfmSendConfigs" in the runtime folder with the records the
// program sends there (one a connection: handle, code and length as
// little-endian words, then the text and its zero byte).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <functional>

#include "framesim/FrameSimulator.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"
#include "support/servers/UnattendedSend.h"

namespace talmaro::test {

using TSendConfigsRecord = TSendRecord;

// Both demo frames' controllers, each on its own address and both on one
// command port, as the setup program's link has one port for every frame.
inline void StartOnOneCommandPort(sim::TFrameSimulator (&frames)[2], const QString (&addresses)[2]) {
  QString why;
  ASSERT_TRUE(StartOnOnePort(
      2,
      [&](int i, quint16 port) -> quint16 {
        if (frames[i].Start(QHostAddress(addresses[i]), port, 0)) return frames[i].CommandPort();
        why = addresses[i] + QStringLiteral(": ") + frames[i].ListenError();
        return 0;
      },
      [&](int i) { frames[i].Stop(); }))
      << "the controllers on " << addresses[0].toStdString() << " and " << addresses[1].toStdString()
      << " found no command port free on both (" << why.toStdString() << ")";
}

class SetupBatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, Matrix()));
    ASSERT_TRUE(send.Prepare(BinDir() + QStringLiteral("TalmaroSetup"), work.path()));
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
    return send.Run(parameters, childSetUp);
  }
  QList<TSendRecord> Records() const { return send.Records(); }
  quint32 Pid() const { return send.Pid(); }
  QByteArray Output() const { return send.Output(); }

  QTemporaryDir work;
  TUnattendedSend send;
};

}  // namespace talmaro::test
