// TalmaroSetup's send when the frame's controller fails it: the link to
// the controller is refused or dropped while the frame is told to activate
// the new configuration (by the frame itself over a "CLIENT" link, or by
// the program over a "CLCONFIG" link) or to reload a partial one. The send
// runs without its window against the generator's fixture, a real FTP
// server and a simulated controller on the frame's address.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTimer>
#include <memory>

#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "e2e/FaultsSupport.h"
#include "framesim/FrameSimulator.h"
#include "setup/config/GenerateObject.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/FrameFolders.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {
namespace {

class FaultsSend : public ::testing::Test {
 public:
  const QString frame = faults::FrameAt(3);

  void SetUp() override {
    fx.BuildStandard();
    fx.ExecK(QStringLiteral("UPDATE Books SET IsActive = -1"));
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = ? WHERE IDRACK = ?"), {frame, fx.idRack});
    Setting("FTP", "Passive", "0");
    Setting("CONTROLLER", "ActivateConfigWait", "0");
    session.Engine.reset(&fx.inst.Engine());
    session.Kernel.reset(&fx.inst.Kernel());
  }
  void TearDown() override {
    send.reset();
    // The session only borrows the fixture's modules.
    (void)session.Engine.release();
    (void)session.Kernel.release();
    ftp.reset();
  }

  // A frame afresh: its FTP server with the live folder holding an old
  // configuration, and its controller.
  void StartFrame() {
    ftp = std::make_unique<FtpServer>();
    ASSERT_TRUE(ftp->Start(faults::FrameFtp(frame))) << ftp->Error().toStdString();
    ftp->MakeFolder(kLive);
    ftp->Write(kLive + QStringLiteral("/inputs.cfg"), "old\r\n");
    controller = std::make_unique<sim::TFrameSimulator>();
    ASSERT_TRUE(controller->Start(QHostAddress(frame), 0, 0)) << controller->ListenError().toStdString();
    fx.ExecK(QStringLiteral("UPDATE Rack SET Port1 = ? WHERE IDRACK = ?"), {controller->CommandPort(), fx.idRack});
    Setting("SETUP", "PORT", QByteArray::number(controller->CommandPort()).constData());
  }
  // A send as the batch mode runs it (no window, its records kept).
  TUploadBook& MakeSend() {
    send = std::make_unique<TUploadBook>(session, unattended);
    send->FTPPort = ftp->Port();
    send->TimeOutMs = 1500;
    send->NewConfigWaitMs = 300;
    send->CommitDelayMs = 0;
    records.clear();
    unattended.Sink = [this](int code, const QByteArray& text) { records.append({code, text}); };
    return *send;
  }
  // The live folder as a partial build of the book as it stands makes it.
  void SeedLiveFolder() {
    TdmGenerateMXConfig reference(&fx.inst.Engine(), &fx.inst.Kernel());
    reference.Generate(false, false);
    for (TGenerateObject* w : reference.Writers())
      ftp->Write(kLive + '/' + w->FileName(), TGenerateObject::LinesToBytes(w->GetLines()));
  }
  void Setting(const char* section, const char* key, const char* value) {
    fx.inst.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
  }
  // The rows of the controller link as "Subject|Status".
  QStringList LinkRows() const {
    QStringList out;
    for (const TCheckRow& r : send->Rows())
      if (r.ID == checkrow::Link) out << QStringLiteral("%1|%2").arg(r.Subject).arg(static_cast<int>(r.Status));
    return out;
  }
  // The rows the batch receiver heard, as their texts.
  QStringList RecordedRows() const {
    QStringList out;
    for (const auto& r : records)
      if (r.first == 1) out << QString::fromLatin1(r.second);
    return out;
  }
  QList<QByteArray> Words() const {
    QList<QByteArray> out;
    for (const sim::TSimLine& l : controller->Received())
      if (l.Valid && l.Word != "CLIENT" && l.Word != "CLCONFIG") out << l.Word;
    return out;
  }

  ConfigFixture fx;
  TSetupSession session;
  std::unique_ptr<FtpServer> ftp;
  std::unique_ptr<sim::TFrameSimulator> controller;
  TUnattendedSendFeedback unattended;
  std::unique_ptr<TUploadBook> send;
  QList<QPair<int, QByteArray>> records;
};

// Each route of the end of a send, with the controller refusing the link,
// or dropping it right after the command reached it (as a frame that resets
// itself does): no row claims a refused frame was told, and a warning names
// it; the activation by the frame's own client link leaves a red row (which
// reaches the batch receiver too), while the program's activation and the
// reload end that frame's wait without a row, so that no error holds back
// the frames after it, and the log names the address and port tried. A dropped
// link is told and the send ends without waiting on it. Either way the
// files on the frame are whole, and the same send succeeds once the
// controller serves again.
TEST_F(FaultsSend, ALostControllerLinkIsReportedAndTheNextSendTellsTheFrame) {
  enum Route { ByTheFrame, ByTheProgram, Reload };
  struct Case {
    const char* what;
    Route route;
    bool refuse;  // else the controller drops the link after the command
  };
  const QList<Case> cases = {
      {"activation by the frame, link refused", ByTheFrame, true},
      {"activation by the frame, link dropped", ByTheFrame, false},
      {"activation by the program, link refused", ByTheProgram, true},
      {"activation by the program, link dropped", ByTheProgram, false},
      {"reload, link refused", Reload, true},
      {"reload, link dropped", Reload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartFrame());
    Setting("FTP", "SENDCHECK", c.route == ByTheFrame ? "1" : "0");
    const QByteArray liveInputs = ftp->Read(kLive + QStringLiteral("/inputs.cfg"));
    auto run = [&] {
      Script().Reset();
      MakeSend();
      if (c.route == Reload) {
        // The frame's live files as the book makes them: a partial send.
        SeedLiveFolder();
        send->btReloadClick();
      } else {
        send->FullSend(true);
      }
    };
    const QByteArray told = c.route == ByTheFrame ? "ACTIVENEWCFG" : c.route == ByTheProgram ? "ACTIVECFG" : "BXALL1";
    const QString toldText = c.route == Reload ? QStringLiteral("Frame configuration reloaded!")
                                               : QStringLiteral("Frame Configuration Activated");

    bool drop = false;
    // The hook goes with this scope, before what it refers to.
    QObject scope;
    if (c.refuse) {
      controller->StopListening();
    } else {
      drop = true;
      QObject::connect(controller.get(), &sim::TFrameSimulator::LineReceived, &scope, [&](const sim::TSimLine& line) {
        if (drop && line.Word == told) QTimer::singleShot(0, controller.get(), [&] { controller->DropStations(); });
      });
    }
    LogCapture log;
    QElapsedTimer took;
    took.start();
    run();
    const QStringList rows = LinkRows();
    if (c.refuse) {
      EXPECT_TRUE(rows.filter(toldText).filter(QStringLiteral("|2")).isEmpty()) << rows.join('\n').toStdString();
      const int redRows = c.route == ByTheFrame ? 1 : 0;
      const QStringList failed = rows.filter(frame).filter(QStringLiteral("|1"));
      EXPECT_EQ(failed.size(), redRows) << rows.join('\n').toStdString();
      EXPECT_EQ(RecordedRows().filter(frame).filter(QStringLiteral("#1#")).size(), redRows)
          << RecordedRows().join('\n').toStdString();
      EXPECT_FALSE(Words().contains(told));
      EXPECT_FALSE(LogCapture::Warnings("talmaro.setup.send").filter(frame).isEmpty());
      // No row for the program's own link (no error that would hold back
      // the frames after it); the log names the address and port tried.
      const QString tried = frame + QLatin1Char(':') + QString::number(controller->CommandPort());
      EXPECT_TRUE(rows.filter(tried).isEmpty()) << rows.join('\n').toStdString();
      EXPECT_TRUE(RecordedRows().filter(tried).isEmpty()) << RecordedRows().join('\n').toStdString();
      if (c.route != ByTheFrame) {
        EXPECT_TRUE(rows.filter(frame).isEmpty()) << rows.join('\n').toStdString();
        EXPECT_FALSE(LogCapture::Warnings("talmaro.setup.send").filter(tried).isEmpty())
            << LogCapture::Warnings("talmaro.setup.send").join('\n').toStdString();
      }
    } else {
      EXPECT_TRUE(WaitUntil([&] { return Words().contains(told); })) << rows.join('\n').toStdString();
      EXPECT_EQ(rows.filter(toldText).filter(QStringLiteral("|2")).size(), 1) << rows.join('\n').toStdString();
      EXPECT_TRUE(rows.filter(QStringLiteral("|1")).isEmpty()) << rows.join('\n').toStdString();
      EXPECT_LT(took.elapsed(), 10000) << "the send does not wait on the dropped link";
    }
    // Whole files where the send put them, the old ones elsewhere.
    switch (c.route) {
      case ByTheFrame:
        EXPECT_TRUE(ftp->Exists(kNew + QStringLiteral("/CONFIG.NEW")));
        EXPECT_TRUE(ftp->Exists(kNew + QStringLiteral("/Kernel.cfg")));
        EXPECT_EQ(ftp->Read(kLive + QStringLiteral("/inputs.cfg")), liveInputs);
        break;
      case ByTheProgram:
        EXPECT_FALSE(ftp->Exists(kNew));
        EXPECT_TRUE(ftp->Exists(kLive + QStringLiteral("/CONFIG.NEW")));
        EXPECT_TRUE(ftp->Exists(kLive + QStringLiteral("/Kernel.cfg")));
        EXPECT_EQ(ftp->Read(QStringLiteral("/home/config/matrix.old/inputs.cfg")), liveInputs);
        break;
      case Reload:
        EXPECT_TRUE(ftp->Exists(kLive + QStringLiteral("/CONFIG.NEW")));
        EXPECT_FALSE(ftp->Exists(kNew));
        break;
    }

    // The controller serves again: the same send tells it.
    if (c.refuse) {
      ASSERT_TRUE(controller->ResumeListening()) << controller->ListenError().toStdString();
    }
    drop = false;
    controller->ClearReceived();
    run();
    EXPECT_TRUE(WaitUntil([&] { return Words().contains(told); })) << LinkRows().join('\n').toStdString();
    EXPECT_EQ(LinkRows().filter(toldText).filter(QStringLiteral("|2")).size(), 1)
        << LinkRows().join('\n').toStdString();
    EXPECT_TRUE(LinkRows().filter(QStringLiteral("|1")).isEmpty()) << LinkRows().join('\n').toStdString();
  }
}

// A partial send whose changed file the frame's live folder refuses: the
// send stops with a red row naming the frame and the file, the frame keeps
// its live files as they were and is told to reload nothing; once the
// folder takes files the same send saves the file and reloads it.
TEST_F(FaultsSend, ARefusedPartialSaveReloadsNothingAndTheNextSendDoes) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "the live folder refuses files" : "the live folder takes files");
    // A frame afresh, its live folder refusing files or not.
    ftp = std::make_unique<FtpServer>();
    FtpServer::Options options = faults::FrameFtp(frame);
    if (refused) options.WithPermission(kLive, QStringLiteral("elr"));
    ASSERT_TRUE(ftp->Start(options)) << ftp->Error().toStdString();
    ftp->MakeFolder(kLive);
    if (!controller) {
      controller = std::make_unique<sim::TFrameSimulator>();
      ASSERT_TRUE(controller->Start(QHostAddress(frame), 0, 0)) << controller->ListenError().toStdString();
      fx.ExecK(QStringLiteral("UPDATE Rack SET Port1 = ? WHERE IDRACK = ?"), {controller->CommandPort(), fx.idRack});
      Setting("SETUP", "PORT", QByteArray::number(controller->CommandPort()).constData());
    }
    Setting("FTP", "SENDCHECK", "0");
    SeedLiveFolder();
    // The frame's system log settings differ from the book's.
    ftp->Write(kLive + QStringLiteral("/log.cfg"), "frame\r\n");
    const QMap<QString, QByteArray> live = faults::Snapshot(ftp->Local(kLive));
    Script().Reset();
    controller->ClearReceived();
    MakeSend();
    if (refused) {
      // The save's error reaches the program's error display.
      EXPECT_THROW(send->btReloadClick(), std::exception);
      EXPECT_TRUE(send->State.ActionsOpen);
      EXPECT_FALSE(send->State.Sending);
      EXPECT_FALSE(send->State.Busy);
      QStringList failed;
      for (const TCheckRow& r : send->Rows())
        if (r.Status == TCheckStatus::ErrorFound) failed << r.Subject;
      EXPECT_EQ(failed.filter(frame).filter(QStringLiteral("log.cfg")).size(), 1) << failed.join('\n').toStdString();
      EXPECT_EQ(faults::Snapshot(ftp->Local(kLive)), live) << "the live files as they were";
      EXPECT_TRUE(Words().isEmpty()) << "no reload";
    } else {
      send->btReloadClick();
      EXPECT_TRUE(WaitUntil([&] { return Words().contains("RELOAD"); })) << LinkRows().join('\n').toStdString();
      EXPECT_NE(ftp->Read(kLive + QStringLiteral("/log.cfg")), QByteArray("frame\r\n"));
      EXPECT_EQ(
          LinkRows().filter(QStringLiteral("Frame configuration reloaded!")).filter(QStringLiteral("[LOG]|2")).size(),
          1)
          << LinkRows().join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace talmaro::test
