#pragma once
// The send without any window against real frames: the generator's fixture
// kernel and book (one main frame at 127.0.0.1), its FTP server and a
// simulated controller, a send session on the fixture's engine and kernel,
// and a feedback that keeps everything the send tells it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHostAddress>
#include <QWidget>
#include <deque>
#include <memory>

#include "common/SettingsKeys.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "framesim/FrameSimulator.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/SendSession.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/send/uUploadBook.h"
#include "support/TestUtil.h"
#include "support/db/ConfigFixture.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {

// Keeps what the send tells it; answers its questions from a queue (No
// when it runs dry) and runs the talk with the controller without a window.
class TRecordingFeedback : public TSendFeedback {
 public:
  struct TNewConfigRun {
    QString Address;
    bool Cancel = false;
    QStringList Lines;
  };

  bool Ask(const QString& text, MsgDlgButtons) override {
    Questions << text;
    if (Answers.empty()) return false;
    const bool yes = Answers.front();
    Answers.pop_front();
    return yes;
  }
  void Inform(const QString& text, MsgDlgType) override { Messages << text; }
  void RunNewConfig(TNewConfigToFrame& task) override {
    task.Start();
    NewConfigRuns.push_back({task.Address(), task.Cancel(), task.Lines()});
  }
  void SendStarted() override { ++Started; }
  void RowPosted(const TCheckRow& row) override {
    Rows << QStringLiteral("%1|%2|%3").arg(row.ID).arg(row.Subject).arg(static_cast<int>(row.Status));
  }
  void OverallProgress(int value) override { Progress << value; }
  void ConfigurationSent(const QDateTime& time) override { SentTimes << time; }
  void GenerationEnded() override { ++GenerationsEnded; }

  std::deque<bool> Answers;
  QStringList Questions;
  QStringList Messages;
  QList<TNewConfigRun> NewConfigRuns;
  int Started = 0;
  // Every post of a row, as "ID|Subject|Status".
  QStringList Rows;
  QList<int> Progress;
  QList<QDateTime> SentTimes;
  int GenerationsEnded = 0;
};

class SendTest : public ::testing::Test {
 public:
  static inline const QString kMain = QStringLiteral("127.0.0.1");

  void TearDown() override {
    send.reset();
    // The session only borrows the fixture's modules.
    (void)session.Engine.release();
    (void)session.Kernel.release();
    ftp.Stop();
  }

  // Builds the fixture, starts the frame's FTP server and controller and
  // makes the send.
  void Prepare() {
    fx.BuildStandard();
    fx.ExecK(QStringLiteral("UPDATE Books SET IsActive = -1"));
    Setting("FTP", "Passive", "0");
    Setting("CONTROLLER", "ActivateConfigWait", "0");
    FtpServer::Options options;
    options.address = kMain;
    options.password = QString::fromLatin1(ini::FtpPassword.def);
    QString why;
    ASSERT_TRUE(StartFramesFtp({&ftp}, {options}, &why)) << why.toStdString();
    ftp.MakeFolder(framefolder::Live);
    controller = std::make_unique<sim::TFrameSimulator>();
    ASSERT_TRUE(controller->Start(QHostAddress(kMain), 0, 0));
    fx.ExecK(QStringLiteral("UPDATE Rack SET Port1 = ? WHERE IDRACK = ?"), {controller->CommandPort(), fx.idRack});
    Setting("SETUP", "PORT", QByteArray::number(controller->CommandPort()).constData());
    session.Engine.reset(&fx.inst.Engine());
    session.Kernel.reset(&fx.inst.Kernel());
    send = std::make_unique<TUploadBook>(session, feedback);
    send->FTPPort = ftp.Port();
    send->TimeOutMs = 2000;
    send->NewConfigWaitMs = 300;
    send->CommitDelayMs = 0;
  }

  void Setting(const char* section, const char* key, const char* value) {
    fx.inst.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
  }
  // The command words the controller received after its hello.
  QList<QByteArray> Words() const {
    QList<QByteArray> out;
    for (const sim::TSimLine& l : controller->Received())
      if (l.Valid && l.Word != "CLIENT") out << l.Word;
    return out;
  }
  // The windows of the program: the send made none.
  static QStringList Windows() {
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets()) out << QString::fromLatin1(w->metaObject()->className());
    return out;
  }

  ConfigFixture fx;
  TSendSession session;
  FtpServer ftp;
  std::unique_ptr<sim::TFrameSimulator> controller;
  TRecordingFeedback feedback;
  std::unique_ptr<TUploadBook> send;
};

}  // namespace talmaro::test
