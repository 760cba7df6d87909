#pragma once
// The send of a book against real frames: the generator's fixture kernel
// and book (a main frame at 127.0.0.1, with a satellite at 127.0.0.3 when
// asked), an FTP server and a simulated controller for each frame, and a
// setup session on the fixture's engine and kernel. The send speaks to the
// dialog's feedback (message boxes, the "Connecting to Frame" dialog) until
// a test hands it the unattended send's (records kept, no window).

#include <gtest/gtest.h>

#include <QHostAddress>
#include <functional>
#include <memory>

#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "framesim/FrameSimulator.h"
#include "setup/config/GenerateObject.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/ConfigFixture.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {

// The unattended send's feedback, with a look at each change of the send's
// state.
class TWatchedUnattendedFeedback : public TUnattendedSendFeedback {
 public:
  void StateChanged(const TSendState& state) override {
    if (Watch) Watch(state);
  }
  std::function<void(const TSendState&)> Watch;
};

class UploadBookTest : public ::testing::Test {
 public:
  static inline const QString kMain = QStringLiteral("127.0.0.1");
  static inline const QString kSatellite = QStringLiteral("127.0.0.3");
  static inline const QString kLive = framefolder::Live;
  static inline const QString kNew = framefolder::New;

  void SetUp() override {
    if (const QString why = UnusableLoopbackAddress({kMain, kSatellite}); !why.isEmpty())
      GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override {
    send.reset();
    // The session only borrows the fixture's modules.
    (void)session.Engine.release();
    (void)session.Kernel.release();
    mainFtp.Stop();
    satFtp.Stop();
  }

  // Builds the fixture (with a satellite when asked), starts the frames'
  // servers and controllers and makes the send.
  void Prepare(bool satellite = false) {
    if (satellite) {
      fx.BuildSatelliteFrame(2);
      fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = ? WHERE IDRACK = ?"), {kSatellite, fx.satRack});
    } else {
      fx.BuildStandard();
    }
    fx.ExecK(QStringLiteral("UPDATE Books SET IsActive = -1"));
    Setting("FTP", "Passive", "0");
    Setting("CONTROLLER", "ActivateConfigWait", "0");
    StartFtp(satellite);
    mainSim = std::make_unique<sim::TFrameSimulator>();
    ASSERT_TRUE(mainSim->Start(QHostAddress(kMain), 0, 0));
    fx.ExecK(QStringLiteral("UPDATE Rack SET Port1 = ? WHERE IDRACK = ?"), {mainSim->CommandPort(), fx.idRack});
    Setting("SETUP", "PORT", QByteArray::number(mainSim->CommandPort()).constData());
    if (satellite) {
      satSim = std::make_unique<sim::TFrameSimulator>();
      ASSERT_TRUE(satSim->Start(QHostAddress(kSatellite), 0, 0));
      fx.ExecK(QStringLiteral("UPDATE Rack SET Port1 = ? WHERE IDRACK = ?"), {satSim->CommandPort(), fx.satRack});
    }
    session.Engine.reset(&fx.inst.Engine());
    session.Kernel.reset(&fx.inst.Kernel());
    MakeSend();
  }
  void MakeSend() {
    send = std::make_unique<TUploadBook>(session, windows);
    send->FTPPort = mainFtp.Port();
    send->TimeOutMs = 2000;
    send->NewConfigWaitMs = 300;
    send->CommitDelayMs = 0;
    unattended.Job.clear();
    unattended.Sink = [this](int code, const QByteArray& text) { records.append({code, text}); };
    unattended.Watch = nullptr;
  }
  // The send from here on as the unattended send runs it, with Job the
  // text its records start with.
  void Unattended(const QString& job = QString()) {
    unattended.Job = job;
    send->SetFeedback(unattended);
  }

  void StartFtp(bool satellite) {
    FtpServer::Options mainOptions;
    mainOptions.address = kMain;
    mainOptions.password = QString::fromLatin1(ini::FtpPassword.def);
    FtpServer::Options satOptions = mainOptions;
    satOptions.address = kSatellite;
    QList<FtpServer*> servers{&mainFtp};
    QList<FtpServer::Options> options{mainOptions};
    if (satellite) {
      servers << &satFtp;
      options << satOptions;
    }
    QString why;
    ASSERT_TRUE(StartFramesFtp(servers, options, &why)) << why.toStdString();
    mainFtp.MakeFolder(kLive);
    if (satellite) satFtp.MakeFolder(kLive);
  }

  // The main frame's live folder as a partial build of the book as it
  // stands makes it.
  void SeedLiveFolder() {
    TdmGenerateMXConfig reference(&fx.inst.Engine(), &fx.inst.Kernel());
    reference.Generate(false, false);
    for (TGenerateObject* w : reference.Writers())
      mainFtp.Write(kLive + '/' + w->FileName(), TGenerateObject::LinesToBytes(w->GetLines()));
  }

  void Setting(const char* section, const char* key, const char* value) {
    fx.inst.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
  }

  // The rows as "ID|Subject|Status".
  QStringList RowTexts() const {
    QStringList out;
    for (const TCheckRow& r : send->Rows())
      out << QStringLiteral("%1|%2|%3").arg(r.ID).arg(r.Subject).arg(static_cast<int>(r.Status));
    return out;
  }
  QStringList RowsWithId(int id) const {
    QStringList out;
    for (const TCheckRow& r : send->Rows())
      if (r.ID == id) out << QStringLiteral("%1|%2").arg(r.Subject).arg(static_cast<int>(r.Status));
    return out;
  }
  // The command words a controller received after its hello.
  static QList<QByteArray> Words(const sim::TFrameSimulator& s) {
    QList<QByteArray> out;
    for (const sim::TSimLine& l : s.Received())
      if (l.Valid) out << l.Word;
    return out;
  }

  ConfigFixture fx;
  TSetupSession session;
  FtpServer mainFtp;
  FtpServer satFtp;
  std::unique_ptr<sim::TFrameSimulator> mainSim;
  std::unique_ptr<sim::TFrameSimulator> satSim;
  TSendWindows windows;
  TWatchedUnattendedFeedback unattended;
  std::unique_ptr<TUploadBook> send;
  QList<QPair<int, QByteArray>> records;
};

}  // namespace talmaro::test
