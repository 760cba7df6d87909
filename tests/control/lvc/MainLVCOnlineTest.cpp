// The main window against the simulated controller over TCP (and the
// frame's FTP server): the hello, USER and the initial synchronisation,
// "CONNECTED" with the first line; a take whose CROSSPOINT and SETCRINFO
// reach the controller and whose reply comes back into the window and the
// status table; the lost link shown and silently retried every second; a
// controller that talks garbage or falls silent mid-synchronisation; the
// change of user; the configuration saved into and loaded from the frame;
// the clean end.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/core/LogicTake.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCPanic.h"
#include "database/udmSQLEngine.h"
#include "support/ArchiveTestUtil.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"

namespace talmaro::test {
namespace {

const QString kMarker = QSysInfo::machineHostName() + QStringLiteral(".LVC");

class MainLVCOnline : public MainLVCConnectedTest {
 public:
  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  QString LinkText() const { return window->StatusBarModel().Look(spLinkState, QDateTime::currentDateTime()).Text; }
  int DialogsShown() const { return static_cast<int>(Script().shown.size()); }
};

TEST_F(MainLVCOnline, StartUpGreetsTheControllerAndSynchronises) {
  Kernel({QStringLiteral("UPDATE Users SET IdHwUser = 5 WHERE UserName = 'demo'")});
  ASSERT_TRUE(StartOnline());
  ASSERT_TRUE(window->Started);
  EXPECT_FALSE(window->OfflineMode);
  EXPECT_EQ(window->SQLEngine()->ControllerHost, kFrameHost) << "the address of the command line";
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return sim->StationCount() == 1 && !sim->StationHello(0).isEmpty(); }));
  EXPECT_EQ(sim->StationHello(0), QByteArray("CLIENT"));
  ASSERT_TRUE(WaitForWord("REALMONLIST"));
  const QList<QByteArray> words = sim->ReceivedWords(0);
  // USER first, then the synchronisation in its order.
  const QList<QByteArray> expected = {"USER",       "GETMATRIX", "CRINFO",    "INFOMUTES", "INFOGPIS",
                                      "INFOGPOS",   "TPBUTTONS", "GETCONNMX", "GETPROTMX", "GETMXGAINS",
                                      "GETCRGAINS", "GETALARMS", "GETTCPU",   "GETVUMTR"};
  QList<QByteArray> seen;
  for (const QByteArray& w : words)
    if (expected.contains(w) && !seen.contains(w)) seen << w;
  EXPECT_EQ(seen, expected);
  // The controller's first answer turns CONNECTING... into CONNECTED.
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }));
  EXPECT_EQ(LinkText(), QStringLiteral("CONNECTED"));
  EXPECT_EQ(window->StatusBarModel().Host(), kFrameHost);
  EXPECT_EQ(Received("USER"), QList<QByteArray>{HexText(5, 4)}) << "the demo user's number at the controller";
  // The station already known to the frame fetched nothing.
  EXPECT_FALSE(ftp.Verbs().contains(QStringLiteral("RETR")));

  // A DSP card's load (card in slot 22, 40 in the matrix role) reaches its
  // gauge; the frame's configuration change reaches the warning panel.
  sim->SendReply("TCPU",
                 "16"
                 "0028"
                 "01");
  ASSERT_TRUE(WaitUntil([&] { return window->pnDSPLoad->State.Gauges[1].Position == 40; }));
  EXPECT_EQ(window->pnDSPLoad->State.Gauges[1].Hint, QStringLiteral("DSP Board List:  [F-3]"));
  EXPECT_FALSE(window->pnDSPLoad->State.Gauges[1].Warning);
  sim->SendReply("BXIN", StrToHex(QByteArrayView("UPDATEDB")) + "00");
  ASSERT_TRUE(WaitUntil([&] { return window->StatusBarModel().ConfigChanged(); }));
  EXPECT_EQ(window->StatusBarModel().Look(spConfigChanged, QDateTime::currentDateTime()).Text,
            QStringLiteral("CONFIG. CHANGED. RELOAD LVC."));
}

TEST_F(MainLVCOnline, TakeReachesTheControllerAndItsReplyTheWindow) {
  StartConnected();
  Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup));
  Select(window->cbOutputGroup, QString::fromLatin1(demo::StudioGroup));
  Select(window->cbInput, QStringLiteral("CD Player"));
  Select(window->cbOutput, QStringLiteral("Studio Monitor"));
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  window->cbColor->setCurrentIndex(window->cbColor->findText(QStringLiteral("Red")));
  window->meComment->setPlainText(QStringLiteral("news"));
  window->sbProtect->setChecked(true);
  QSignalSpy changed(&window->LVCStatus()->Events(), &TLiveEvents::CrosspointChanged);
  QSignalSpy protect(&window->LVCStatus()->Events(), &TLiveEvents::ProtectChanged);
  sim->ClearReceived();
  window->btTake->click();
  // Online the model changes only with the controller's answer.
  EXPECT_EQ(window->LVCStatus()->CrossPoints().Find(in, out), nullptr);

  ASSERT_TRUE(WaitForWord("SETCRINFO"));
  const QList<QByteArray> crosspoint = Received("CROSSPOINT");
  ASSERT_EQ(crosspoint.size(), 1);
  // Both layers of the stereo pair, each connected ("01").
  EXPECT_EQ(crosspoint[0].size(), 20);
  EXPECT_TRUE(crosspoint[0].endsWith("01"));
  EXPECT_EQ(crosspoint[0].mid(8, 2), QByteArray("01"));
  const QList<QByteArray> info = Received("SETCRINFO");
  ASSERT_EQ(info.size(), 2) << "one per connected physical crosspoint";
  // Colour (red), user, connection type "Normal", comment.
  const QByteArray expectedInfo =
      QByteArray("000000FF") + HexText(window->UserId, 4) + HexText(1, 2) + StrToHex(QByteArrayView("news")) + "00";
  EXPECT_EQ(info[0].mid(8), expectedInfo) << info[0].toStdString();

  // The controller's CROSSPOINT answer reaches the window and the table,
  // then the protection goes out after MXCONN.
  ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0 && window->LVCStatus()->CrossPoints().Find(in, out); }));
  EXPECT_EQ(changed.first(), (QList<QVariant>{in, 1, out}));
  ASSERT_TRUE(WaitUntil([&] { return StatusRows() == QStringLiteral("%1,%2").arg(in).arg(out); }))
      << StatusRows().toStdString();
  ASSERT_TRUE(WaitForWord("MXPR"));
  EXPECT_EQ(Received("MXPR"), QList<QByteArray>{HexText(in, 4) + HexText(out, 4) + HexText(31, 2)});
  ASSERT_TRUE(WaitUntil([&] { return protect.count() > 0; }));
  EXPECT_EQ(window->LVCStatus()->CrossPoints().Find(in, out)->ProtectPriority, 31);
}

TEST_F(MainLVCOnline, LostLinkIsShownAndSilentlyRetriedEverySecond) {
  StartConnected();
  const int dialogs = DialogsShown();
  const quint16 port = sim->CommandPort(), timePort = sim->TimePort();
  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  EXPECT_EQ(LinkText(), QStringLiteral("NOT CONNECTED"));
  // The DSP gauges show no load (and so their warnings).
  for (const TDspGauge& gauge : window->pnDSPLoad->State.Gauges) {
    EXPECT_EQ(gauge.Position, 0);
    EXPECT_TRUE(gauge.Warning);
  }
  ASSERT_TRUE(WaitUntil([&] { return window->tiDisconnected->isActive() || window->Connecting; }));
  EXPECT_EQ(window->tiDisconnected->interval(), 1000);
  // Two seconds of silent attempts: no message box.
  WaitUntil([] { return false; }, 2200);
  EXPECT_EQ(DialogsShown(), dialogs) << Script().Texts().join('\n').toStdString();
  EXPECT_NE(window->LinkState(), lsConnected);

  // The controller is back: the link comes up again by itself, greets it
  // and synchronises.
  ASSERT_TRUE(sim->Start(QHostAddress(kFrameHost), port, timePort)) << sim->ListenError().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
  ASSERT_TRUE(WaitForWord("USER"));
  EXPECT_TRUE(WaitForWord("GETMATRIX"));
  EXPECT_FALSE(window->tiDisconnected->isActive());
  EXPECT_EQ(DialogsShown(), dialogs);
}

// With the link down every press of Take is seen: the status bar's short
// refusal fits the panel at the window's opening width, flashes and counts
// the presses. The panic window opens with no function chosen and says
// from the start that the controller cannot be reached; when the link is
// back while it is open, that goes.
TEST_F(MainLVCOnline, RefusalsAreSeenAndThePanicWindowFollowsTheLink) {
  StartConnected();
  const quint16 port = sim->CommandPort(), timePort = sim->TimePort();
  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  ASSERT_GE(window->cbInput->currentIndex(), 0);
  ASSERT_GE(window->cbOutput->currentIndex(), 0);
  TLVCStatusBarModel& bar = window->StatusBarModel();
  for (int press = 1; press <= 3; ++press) {
    window->btTake->click();
    EXPECT_EQ(bar.MessageRepeats(), press) << "one count a press";
    EXPECT_TRUE(bar.MessageFlashing());
  }
  EXPECT_EQ(bar.Message(), TdmNetwork::NotConnectedText());
  EXPECT_EQ(bar.ShownMessage(), TdmNetwork::NotConnectedBrief() + QStringLiteral(" (×3)"));
  QFont bold = window->StatusBar->font();
  bold.setBold(true);
  const TStatusPanelLook look = bar.Look(spConfigChanged, QDateTime::currentDateTime());
  const int room = window->StatusBar->PanelRect(spConfigChanged).width() - 2 - look.TextLeft;
  EXPECT_LE(QFontMetrics(bold).horizontalAdvance(look.Text), room)
      << "\"" << look.Text.toStdString() << "\" fits at the width the window opens with";

  QString openedWith, afterReturn;
  int chosen = -1;
  const bool shown = WhileModal<TfmLVCPanic>(
      [&] { window->Entry(QStringLiteral("tbPanic"))->trigger(); },
      [&](TfmLVCPanic& d) {
        chosen = d.DBLookupComboBox1->currentIndex();
        openedWith = d.lbMessage->text();
        EXPECT_TRUE(sim->Start(QHostAddress(kFrameHost), port, timePort)) << sim->ListenError().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
        afterReturn = d.lbMessage->text();
        d.sbClose->click();
      });
  ASSERT_TRUE(shown);
  EXPECT_EQ(chosen, -1) << "nothing is chosen as the window opens";
  EXPECT_EQ(openedWith, TdmNetwork::NotConnectedText());
  EXPECT_TRUE(afterReturn.isEmpty()) << afterReturn.toStdString();
}

// One party retries, once a second: a refusing controller sees one attempt
// a second, and so does one that accepts and closes every connection (on
// the command and the clock port alike), without the process spinning.
TEST_F(MainLVCOnline, AControllerThatRefusesOrClosesIsTriedOnceASecond) {
  StartConnected();
  TdmNetwork* link = window->Network();
  QSignalSpy errors(link, &TdmNetwork::ErrorOccurred);
  sim->StopListening();
  sim->DropStations();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected && errors.count() > 0; }));
  errors.clear();
  BusyShareWhileWaiting(3000);
  // Three seconds at one attempt a second, each refused once; a margin for
  // a slow machine, below the two a second of two retrying parties. A
  // loaded machine may give the program too little time for two in the
  // three seconds; it keeps trying all the same.
  EXPECT_LE(errors.count(), 4);
  EXPECT_TRUE(WaitUntil([&] { return errors.count() >= 2; }, kOnlineWaitMs)) << "it keeps trying";

  ASSERT_TRUE(sim->ResumeListening()) << sim->ListenError().toStdString();
  for (const sim::TCloseMode mode : {sim::TCloseMode::AtOnce, sim::TCloseMode::AfterHello}) {
    SCOPED_TRACE(static_cast<int>(mode));
    sim->SetCloseMode(mode);
    ASSERT_TRUE(WaitUntil([&] { return sim->ConnectionAttempts() > 1; }, 3000));
    const int commandBefore = sim->ConnectionAttempts();
    const int clockBefore = sim->ClockConnections();
    const double busy = BusyShareWhileWaiting(3000);
    EXPECT_LE(sim->ConnectionAttempts() - commandBefore, 4);
    EXPECT_LE(sim->ClockConnections() - clockBefore, 4);
    EXPECT_LT(busy, 0.5);
    EXPECT_TRUE(WaitUntil([&] { return sim->ConnectionAttempts() - commandBefore >= 2; }, kOnlineWaitMs))
        << "it keeps trying";
    EXPECT_NE(window->LinkState(), lsConnected);
  }
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  // Served again, the link comes back by itself.
  sim->SetCloseMode(sim::TCloseMode::Serve);
  EXPECT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
}

TEST_F(MainLVCOnline, GarbageAndSilenceMidSynchronisationLeaveTheWindowResponsive) {
  // Long enough that a busy machine's pauses (two processors, the
  // sanitizers, twice as many tests as processors) stay well inside half of it.
  constexpr int kKeepAliveMs = 4000;
  settings["CONTROLLER/KALIVE_TimeOut"] = QString::number(kKeepAliveMs);
  // The controller answers the hello with garbage and then says nothing.
  QObject::connect(sim.get(), &sim::TFrameSimulator::StationAdded, sim.get(), [this](int station) {
    sim->SetSilent(true);
    QByteArray junk;
    for (int i = 0; i < 200; ++i) junk += QByteArray("Q") + QByteArray(i % 7 + 1, char(0x80 + i % 60)) + "\n";
    junk += "Q" + QByteArray(70000, 'F') + "\n";  // longer than any line may be
    junk += "QZZZZ\n\0\0\r\n";
    sim->InjectRaw(junk, station);
  });
  ASSERT_TRUE(StartOnline());
  ASSERT_TRUE(window->Started);
  // The event loop keeps turning: a timer of 50 ms fires on time while the
  // link chews on the garbage and then waits for lines that never come. A
  // loop held by the link would hold the timer until the keep-alive's time-out
  // at least; half of it leaves a busy machine (two processors, the
  // sanitizers) its delays.
  for (int round = 0; round < 20; ++round) {
    QElapsedTimer t;
    t.start();
    bool fired = false;
    QTimer::singleShot(50, [&] { fired = true; });
    ASSERT_TRUE(WaitUntil([&] { return fired; }, kKeepAliveMs));
    EXPECT_LT(t.elapsed(), kKeepAliveMs / 2);
  }
  // The silence is reported as a lost link and retried without a message.
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() != lsConnected && window->tiDisconnected->isActive(); },
                        3 * kKeepAliveMs))
      << window->LinkState();
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  // The window still takes connections: the take goes out once the link
  // is there again.
  sim->SetSilent(false);
  QObject::disconnect(sim.get(), &sim::TFrameSimulator::StationAdded, nullptr, nullptr);
  sim->DropStations();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
  sim->ClearReceived();
  window->btTake->click();
  EXPECT_TRUE(WaitForWord("CROSSPOINT"));
}

// The salvo tab's Take and Release run the salvo's take and release
// actions at the controller, with the user's priority and the override of
// the tab.
TEST_F(MainLVCOnline, SalvoTabTakeAndReleaseRunTheirActions) {
  StartConnected();
  const QSqlDatabase book = window->SQLEngine()->ConnBook();
  const QString name = QString::fromLatin1(demo::SalvoName);
  const int take = SqlValue(book, QStringLiteral("SELECT IdHwActionTake FROM Salvos WHERE Name = ?"), {name}).toInt();
  const int release =
      SqlValue(book, QStringLiteral("SELECT IdHwActionRelease FROM Salvos WHERE Name = ?"), {name}).toInt();
  ASSERT_NE(take, release);
  const QByteArray priority = HexText(window->GetUserPriority(), 2);
  Select(window->cbSalvoGroup, QString::fromLatin1(demo::StudioGroup));
  Select(window->cbSalvo, name);
  ASSERT_TRUE(window->btSalvoTake->isEnabled());
  sim->ClearReceived();
  window->btSalvoTake->click();
  ASSERT_TRUE(WaitForWord("EXEC"));
  window->sbSalvoOverride->setChecked(true);
  window->btSalvoRelease->click();
  ASSERT_TRUE(WaitForWord("EXEC", 2));
  EXPECT_EQ(Received("EXEC"),
            (QList<QByteArray>{HexText(take, 4) + priority + "00", HexText(release, 4) + priority + "01"}));
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
}

TEST_F(MainLVCOnline, ChangeOfUserTellsTheControllerAndReconnects) {
  WithRawDatabase(KernelFile(), [](QSqlDatabase& db) {
    AddUser(db, QStringLiteral("op"), QStringLiteral("PW"), AddProfile(db, false, 9), true, 12);
  });
  StartConnected();
  sim->ClearReceived();
  AnswerLogon(QStringLiteral("op"), QStringLiteral("pw"));
  window->miChangeUserClick();
  EXPECT_EQ(window->UserName, QStringLiteral("op"));
  EXPECT_EQ(window->GetUserPriority(), 9);
  ASSERT_TRUE(WaitForWord("USER"));
  EXPECT_EQ(Received("USER").first(), HexText(12, 4));
  // The reconnection greets the controller again and asks for everything.
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
  EXPECT_TRUE(WaitForWord("GETMATRIX"));
  EXPECT_GE(sim->StationsEverConnected(), 2);
}

TEST_F(MainLVCOnline, ConfigurationSavedIntoAndLoadedFromTheFrame) {
  StartConnected();
  const QString kernelCfg = kFrameFolder + QStringLiteral("/Kernel.cfg");
  const QString bookCfg = kFrameFolder + QStringLiteral("/book1.cfg");

  // Refused at the question: nothing moves.
  Script().answers = {mrNo};
  window->miSavecfgClick();
  EXPECT_FALSE(ftp.Exists(kernelCfg));

  Script().answers = {mrYes};
  window->miSavecfgClick();
  EXPECT_EQ(Script().shown.back().text,
            QStringLiteral("All Frame views will be overwrited. Really save configuration into frame?"));
  ASSERT_TRUE(ftp.Exists(kernelCfg));
  ASSERT_TRUE(ftp.Exists(bookCfg));
  EXPECT_EQ(ReadArchive(ftp.Read(kernelCfg)).keys(), QStringList{"Kernel.zdb"});
  EXPECT_EQ(ReadArchive(ftp.Read(bookCfg)).keys(), QStringList{"Book1.zdb"});
  // The databases are open again and the link came back.
  EXPECT_TRUE(window->SQLEngine()->KernelConnected());
  EXPECT_TRUE(window->SQLEngine()->BookConnected());
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
  Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup));
  EXPECT_EQ(window->cbInput->count(), 11);

  // Loading: the frame's databases replace the local ones, the marker and
  // CONFIG.NEW are written again and the window closes.
  ftp.Write(kFrameFolder + QStringLiteral("/") + kMarker, QByteArray());
  ftp.ClearCommands();
  Script().answers = {mrYes};
  window->miLoadcfgClick();
  EXPECT_EQ(
      Script().shown.back().text,
      QStringLiteral("All Local views will be lost. Close program needed. Really load configuration from frame?"));
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(ftp.Commands().contains(QStringLiteral("RETR Kernel.cfg")));
  EXPECT_TRUE(ftp.Exists(kFrameFolder + QStringLiteral("/CONFIG.NEW")));
  EXPECT_TRUE(QFile::exists(KernelFile()));
  EXPECT_TRUE(QFile::exists(BookFile()));
}

TEST_F(MainLVCOnline, FailedSaveIntoTheFrameIsSaidAndTheDatabasesReopen) {
  StartConnected();
  ftp.Stop();
  Script().answers = {mrYes};
  window->miSavecfgClick();
  ASSERT_EQ(Messages().size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(Messages()[1].text.startsWith(QStringLiteral("The configuration could not be saved into the frame.")))
      << Messages()[1].text.toStdString();
  EXPECT_EQ(Messages()[1].type, MsgDlgType::Warning);
  EXPECT_TRUE(window->SQLEngine()->KernelConnected());
  EXPECT_TRUE(window->SQLEngine()->BookConnected());
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
  // The window still works on the reopened book.
  sim->ClearReceived();
  window->btTake->click();
  EXPECT_TRUE(WaitForWord("CROSSPOINT"));
}

TEST_F(MainLVCOnline, ClosingLeavesNoConnectionBehind) {
  StartConnected();
  ASSERT_EQ(sim->StationCount(), 1);
  // Windows that read the book are open at the end.
  ASSERT_TRUE(window->OpenConnectionList());
  ASSERT_TRUE(window->OpenLogicalXYView());
  const LogCapture log;
  window->Entry(QStringLiteral("Exit1"))->trigger();
  EXPECT_TRUE(Closed());
  for (const char* category : {"qt.sql.qsqldatabase", "default"})
    for (const QString& warning : LogCapture::Warnings(category))
      EXPECT_FALSE(warning.contains(QStringLiteral("still in use"))) << warning.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return sim->StationCount() == 0; }));
}

}  // namespace
}  // namespace talmaro::test
