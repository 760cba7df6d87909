// One operator session of TalmaroLVC from a station the frame does not know
// to live DSP editing, against the simulated controller on its own address,
// the frame's FTP server there and a mail server. The steps run in order on
// one window, each on what the steps before left:
//   1. the station fetches the frame's databases, leaves its marker and
//      "CONFIG.NEW", logs on, connects and restores the operator's default
//      desk (grid, connections list, VU meters, alarms, schedule list and
//      a status wall);
//   2. a take on the grid reaches the controller and its answer the grid
//      and the connections list;
//   3. the controller's level datagrams move the desk's VU meters;
//   4. an alarm of the controller shows in the alarm window, blinks the
//      alarm lamp (silently) and mails the operator; a failing input on
//      the desk's status wall sounds until acknowledged;
//   5. with the controller's clock just before a schedule of the book, the
//      schedule view counts down to it, passes it, and shows the run the
//      controller reports;
//   6. a DSP editor opened from the connections list sends its change to
//      the controller for every layer of the line.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "common/Tasks.h"
#include "control/core/MulticastListener.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/DspMenu.h"
#include "control/views/LineEditors.h"
#include "control/views/ScheduleFill.h"
#include "control/views/VuStatusRows.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVuMeters.h"
#include "database/SqlHelpers.h"
#include "dsp/uDSPDelay.h"
#include "framesim/FrameSimulator.h"
#include "platform/IniFile.h"
#include "support/ArchiveTestUtil.h"
#include "support/HexFields.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedProbe.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"
#include "support/servers/FtpServer.h"
#include "support/servers/SmtpServer.h"
#include "transfer/FrameFolders.h"
#include "ui/zolXY.h"

namespace talmaro::test {
namespace {

// The frame and the studio's mail relay, each on an address of its own.
const QString kFrame = QStringLiteral("127.0.0.71");
const QString kMailHost = QStringLiteral("127.0.0.72");
const QString kFrameFolder = framefolder::Live;
const QString kOperatorMail = QStringLiteral("duty.operator@studio.example");
// The lines of the desk's grid: the first of each is taken in step 2.
const QStringList kGridInputs = {QStringLiteral("CD Player"), QStringLiteral("Mic Presenter")};
const QStringList kGridOutputs = {QStringLiteral("Studio Monitor"), QStringLiteral("Phone Send")};
const QString kMeteredLine = QStringLiteral("CD Player");
const QString kDeskName = QStringLiteral("Morning Desk");
// The demo's daily macro runs at 7:30 (schedule number 2).
constexpr int kDailyScheduleNumber = 2;
const QDateTime kScheduleMoment(QDate(2026, 6, 10), QTime(7, 30, 0));

template <class T>
T* FindView(const QList<QWidget*>& views) {
  for (QWidget* w : views)
    if (auto* found = qobject_cast<T*>(w)) return found;
  return nullptr;
}

QString Marker() { return QSysInfo::machineHostName() + QStringLiteral(".LVC"); }

void WriteIni(const QString& file, const QMap<QString, QString>& values) {
  QFile::remove(file);
  IniFile ini(file);
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    ini.SetValue(it.key().section('/', 0, 0), it.key().section('/', 1), it.value());
  ini.Save();
}

class OperatorJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    probe->answering = {kFrame};
  }
  void TearDown() override {
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
    sim.reset();
    ftp.Stop();
    smtp.Stop();
    scope.reset();
    QDir(MirrorFolder()).removeRecursively();
  }

  // --- the frame's databases --------------------------------------------------------

  // The demo databases as the frame holds them after the operator saved a
  // desk on another station: the desk as the operator's default view, and
  // the operator's mail address for alarms.
  void PrepareFrameDatabases(QByteArray& kernel, QByteArray& book) {
    TempDir station;
    {
      ProgramPathScope stationScope(station.path(), QStringLiteral("TalmaroLVC"));
      ASSERT_TRUE(CopyFolder(DemoMatrix(), station.file(QStringLiteral("matrix"))));
      WriteIni(station.file(QStringLiteral("TalmaroLVC.INI")),
               {{"REGISTRY/UPDATED", "1"}, {"CONTROLLER/Connect", "0"}, {"KEY HOOK/Active", "0"}});
      TMainLVCOptions options;
      options.Arguments = {QStringLiteral("TalmaroLVC"), QString::fromLatin1(demo::UserName), QString()};
      options.RequestTerminate = [] { ADD_FAILURE() << "the desk's station ended"; };
      QPointer<TfmMainLVC> desk = new TfmMainLVC(options);
      // The desk's station ends here however the steps below end.
      const auto closeDesk = qScopeGuard([&] {
        if (desk) desk->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete desk.data();
      });
      desk->show();
      desk->FormActivate();
      ASSERT_TRUE(desk->Started);
      ASSERT_NO_FATAL_FAILURE(ArrangeDesk(*desk));
    }
    QDir(MirrorFolder()).removeRecursively();
    ExecOnFile(station.file(QStringLiteral("matrix/Kernel.zdb")),
               {QStringLiteral("UPDATE Users SET DESTEMAIL = '%1', HOST = '%2', EUSER = '', EPWD = '' "
                               "WHERE UserName = '%3'")
                    .arg(kOperatorMail, kMailHost, QString::fromLatin1(demo::UserName))});
    kernel = station.read(QStringLiteral("matrix/Kernel.zdb"));
    book = station.read(QStringLiteral("matrix/Book1.zdb"));
  }

  // The desk: a grid of two inputs and two outputs, a connections list, a
  // VU meter window with one line, the alarm window, the schedule list and
  // a status wall, saved as the operator's default view.
  void ArrangeDesk(TfmMainLVC& desk) {
    desk.miCloseAll1Click();
    const QSqlDatabase book = desk.SQLEngine()->ConnBook();
    auto lineId = [&](const QString& name) {
      return SqlValue(book, QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = ?"), {name}).toInt();
    };
    auto lines = [&](const QStringList& names) {
      QList<TXYLine> out;
      for (const QString& name : names) out << TXYLine{lineId(name), {}, {}, 0};
      return out;
    };
    auto* xy = qobject_cast<TfmLVCLogicalXY*>(desk.OpenLogicalXYView());
    ASSERT_TRUE(xy);
    xy->ShowCustomize = [&](QList<TXYLine>& in, QList<TXYLine>& out) {
      in = lines(kGridInputs);
      out = lines(kGridOutputs);
      return true;
    };
    xy->Customize1Click();
    xy->ShowCustomize = nullptr;
    ASSERT_TRUE(desk.OpenConnectionList());
    auto* vu = qobject_cast<TfmLVCVuMeter*>(desk.OpenVuMeterView());
    ASSERT_TRUE(vu) << "the demo frame has a VU meter card";
    vu->AddLogicLines({lineId(kMeteredLine)});
    ASSERT_EQ(vu->Frames().size(), 1u);
    ASSERT_TRUE(desk.OpenAlarmView());
    ASSERT_TRUE(desk.OpenScheduleView());
    // A status wall watching the first input of the controller's cards,
    // with an alarm time of one minute.
    auto* wall = qobject_cast<TfmLVCVUsStatus*>(desk.OpenVuStatusView());
    ASSERT_TRUE(wall);
    ASSERT_GT(desk.Network()->GpiList().Count(), 0) << "the demo has a card with GPIs";
    gpiCard = desk.Network()->GpiList().Items(0)->Card;
    gpiNumber = desk.Network()->GpiList().Items(0)->Number;
    const QString font = QStringLiteral("Arial Black");
    wall->SetRows({{1, 16, 14, 1, 0, 0x3E3E3E, font, font, QString(), 1},
                   {2, 1, 0, 0, 1, 0, QStringLiteral("STUDIO"), QString(), QString(), 0},
                   {3, 1, 2, gpiCard, gpiNumber, 0, QStringLiteral("Studio Door"), QString(), QString(), 1}});
    TdmLVCDatabase& views = *desk.Session().LvcDatabase;
    const int id =
        views.SaveWholeView(kDeskName, desk.CurrentView(), desk.UserId, {desk.UserId}, true, desk.ViewButtons(), 0);
    ASSERT_GT(id, 0);
    ASSERT_EQ(views.DefaultUserView(desk.UserId), id);
  }

  // --- the frame --------------------------------------------------------------------

  void StartFrame(const QByteArray& kernel, const QByteArray& book) {
    FtpServer::Options options;
    options.address = kFrame;
    options.password = QString::fromLatin1(ini::FtpPassword.def);
    ASSERT_TRUE(ftp.Start(options)) << ftp.Error().toStdString();
    ftp.Write(kFrameFolder + QStringLiteral("/Kernel.cfg"), MakeArchive({{QStringLiteral("Kernel.zdb"), kernel}}));
    ftp.Write(kFrameFolder + QStringLiteral("/book1.cfg"), MakeArchive({{QStringLiteral("Book1.zdb"), book}}));

    sim = std::make_unique<sim::TFrameSimulator>();
    // The watched input is active (the door closed) until step 4.
    sim->State.GpiBits[gpiCard - 1] = 0xFF;
    ASSERT_TRUE(sim->Start(QHostAddress(kFrame), 0, 0)) << sim->ListenError().toStdString();
    ASSERT_TRUE(sim->BindDatagramSource(QHostAddress(kFrame)));
    ASSERT_NE(heldVu.port(), 0);
    vuPort = heldVu.port();
    sim->SetDatagramTarget(QHostAddress::LocalHost, vuPort, 0);

    SmtpServer::Options mail;
    mail.address = kMailHost;
    ASSERT_TRUE(smtp.Start(mail)) << smtp.Error().toStdString();
  }

  // --- the operator's station --------------------------------------------------------

  // A station with only its settings and a stale data folder.
  void PrepareStation() {
    scope = std::make_unique<ProgramPathScope>(station.path(), QStringLiteral("TalmaroLVC"));
    station.write(QStringLiteral("matrix/Kernel.zdb"), "stale kernel");
    station.write(QStringLiteral("matrix/Book1.zdb"), "stale book");
    WriteIni(station.file(QStringLiteral("TalmaroLVC.INI")), {{"REGISTRY/UPDATED", "1"},
                                                              {"CONTROLLER/Connect", "1"},
                                                              {"CONTROLLER/PORT", QString::number(sim->CommandPort())},
                                                              {"CONTROLLER/TIMEPORT", QString::number(sim->TimePort())},
                                                              {"CONTROLLER/VUport", QString::number(vuPort)},
                                                              {"KEY HOOK/Active", "0"},
                                                              {"FTP/Port", QString::number(ftp.Port())},
                                                              {"EMAIL_ALARM/PORT", QString::number(smtp.Port())}});
  }

  int HwId(const QString& name) const {
    return SqlValue(window->SQLEngine()->ConnBook(),
                    QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE Name = ?"), {name})
        .toInt();
  }
  QList<QByteArray> Received(const QByteArray& word) const {
    QList<QByteArray> out;
    for (const sim::TSimLine& line : sim->ReceivedWord(word)) out << line.Fields;
    return out;
  }
  static int RowOf(const TfmLVCConnection& list, int in, int out) {
    for (size_t i = 0; i < list.List.Rows.size(); ++i)
      if (list.List.Rows[i].InputLine == in && list.List.Rows[i].OutputLine == out) return static_cast<int>(i);
    return -1;
  }

  // --- the steps ----------------------------------------------------------------------

  void ArriveAtAnUnknownStation() {
    QByteArray kernel, book;
    ASSERT_NO_FATAL_FAILURE(PrepareFrameDatabases(kernel, book));
    ASSERT_FALSE(book.isEmpty());
    ASSERT_NO_FATAL_FAILURE(StartFrame(kernel, book));
    PrepareStation();

    TMainLVCOptions options;
    options.Arguments = {QStringLiteral("TalmaroLVC"), QString::fromLatin1(demo::UserName), QString(), kFrame};
    options.RequestTerminate = [] { ADD_FAILURE() << "the program ended"; };
    window = new TfmMainLVC(options);
    window->show();
    window->FormActivate();
    ASSERT_TRUE(window->Started);
    // The stale databases were the station's own: the status bar tells the
    // operator that the station now works on the frame's configuration,
    // without a box that would have held the start-up.
    EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
    EXPECT_TRUE(window->StatusBarModel().Message().contains(QStringLiteral("now works on the frame's configuration")))
        << window->StatusBarModel().Message().toStdString();
    // Nothing else is said for the rest of the session.
    Script().Reset();

    // The frame's databases replaced the stale ones (the book holds the
    // operator's desk, and changes once the program writes its status
    // table); the frame now knows the station and that it took this
    // configuration.
    EXPECT_EQ(station.read(QStringLiteral("matrix/Kernel.zdb")), kernel);
    EXPECT_NE(station.read(QStringLiteral("matrix/Book1.zdb")), QByteArray("stale book"));
    QStringList desks;
    for (const TUserView& v : window->Session().LvcDatabase->UserViews(window->UserId))
      if (v.IsDefault) desks << v.Name;
    EXPECT_EQ(desks, QStringList{kDeskName});
    EXPECT_TRUE(ftp.Exists(kFrameFolder + QStringLiteral("/") + Marker()));
    // "CONFIG.NEW": the moment of the fetch, "yyyymmddhhmmss#".
    const QByteArray configNew = ftp.Read(kFrameFolder + QStringLiteral("/CONFIG.NEW"));
    ASSERT_TRUE(configNew.endsWith("#\r\n")) << configNew.constData();
    const QDateTime written = QDateTime::fromString(QString::fromLatin1(configNew.left(14)), "yyyyMMddhhmmss");
    EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTime())), 60) << configNew.constData();

    // Logged on and connected.
    EXPECT_EQ(window->UserName, QString::fromLatin1(demo::UserName));
    ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
    ASSERT_EQ(window->Network()->VuListener().BoundPort(), vuPort);
    heldVu.HandOver();
    EXPECT_EQ(window->StatusBarModel().Look(spLinkState, QDateTime::currentDateTime()).Text,
              QStringLiteral("CONNECTED"));
    EXPECT_EQ(sim->StationHello(0), QByteArray("CLIENT"));

    // The default desk is back with its six windows.
    xy = FindView<TfmLVCLogicalXY>(window->ViewForms());
    list = FindView<TfmLVCConnection>(window->ViewForms());
    vu = FindView<TfmLVCVuMeter>(window->ViewForms());
    alarms = FindView<TfmLVCAlarm>(window->ViewForms());
    ASSERT_TRUE(xy && list && vu && alarms);
    wall = FindView<TfmLVCVUsStatus>(window->ViewForms());
    ASSERT_TRUE(FindView<TfmLVCSchedule>(window->ViewForms()));
    ASSERT_TRUE(wall);
    EXPECT_EQ(window->ViewForms().size(), 6);
    ASSERT_EQ(wall->Panels().size(), 1u);
    ASSERT_EQ(wall->Panels()[0]->Items.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return wall->Panels()[0]->Items[0]->pnlbtn->text() == QStringLiteral("OK"); }));
    EXPECT_EQ(xy->zolXY1->RowCount(), 3);
    EXPECT_EQ(xy->zolXY1->ColCount(), 3);
    // The desk's VU meter line is started at the controller once its list
    // of active meters has arrived.
    ASSERT_EQ(vu->Frames().size(), 1u);
    const TVuMeterLogicLine& line = vu->Frames()[0]->Line();
    ASSERT_GT(line.PhysicLines.Count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sim->ReceivedWord("ACTVUMTR").isEmpty(); }));
    for (int i = 0; i < line.PhysicLines.Count(); ++i) {
      const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
      EXPECT_TRUE(Received("ACTVUMTR").front().contains(QByteArray(W(p->TdmPos) + B(1) + B(p->IsInput() ? 1 : 0))))
          << Received("ACTVUMTR").front().constData();
    }
  }

  void TakeOnTheGrid() {
    const int in = HwId(kGridInputs[0]), out = HwId(kGridOutputs[0]);
    TzolXY* grid = xy->zolXY1;
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(xy->parentWidget());
    ASSERT_TRUE(frame);
    window->MDIArea->setActiveSubWindow(frame);
    frame->showMaximized();
    EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
    grid->SetLeftCol(1);
    grid->SetTopRow(1);
    ASSERT_EQ(grid->GetRowLineId(1), in);
    ASSERT_EQ(grid->GetColLineId(1), out);
    const QRect cell = grid->CellRect(1, 1);
    ASSERT_FALSE(cell.isEmpty());
    sim->ClearReceived();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(xy->btTake->isEnabled());
    QTest::mouseClick(xy->btTake, Qt::LeftButton);

    // The controller connected both layers of the stereo pair...
    ASSERT_TRUE(WaitUntil([&] { return !sim->ReceivedWord("CROSSPOINT").isEmpty(); }));
    const QByteArray records = Received("CROSSPOINT").front();
    ASSERT_EQ(records.size(), 20) << records.constData();
    for (int i = 0; i < records.size(); i += 10) {
      EXPECT_EQ(records.mid(i + 8, 2), QByteArray("01"));
      QByteArrayView record = QByteArrayView(records).sliced(i, 10);
      const int input = TakeHexWord(record);
      const sim::TPair pair(input, TakeHexWord(record));
      takenInputs << pair.first;
      EXPECT_TRUE(WaitUntil([&] { return sim->State.Crosspoints.contains(pair); })) << pair.first << ">" << pair.second;
    }
    // ...and its answer shows on the grid and in the connections list.
    EXPECT_TRUE(WaitUntil([&] { return grid->GetCell(1, 1).Connected(); }));
    EXPECT_TRUE(WaitUntil([&] { return RowOf(*list, in, out) >= 0; }, kOnlineWaitMs));
    EXPECT_FALSE(grid->GetCell(1, 2).Connected());
  }

  void MetersFollowTheLevels() {
    const TVuMeterLogicLine& line = vu->Frames()[0]->Line();
    QByteArray records;
    for (int i = 0; i < line.PhysicLines.Count(); ++i) {
      const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
      records += W(p->TdmPos) + B(p->IsInput() ? 1 : 2) + B(0xA0 + i) + B(0xB4);
    }
    const QList<TdsVuMeter*> meters = vu->Frames()[0]->Meters();
    ASSERT_EQ(meters.size(), line.PhysicLines.Count());
    ASSERT_TRUE(sim->SendVuLevels(records));
    ASSERT_TRUE(WaitUntil([&] { return meters.back()->Value() != 0; }));
    // The window's meters are standard ones: raw 160 (0 dBu) reads 23 on
    // them, a peak of raw 180 reads 42.
    for (int i = 0; i < meters.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(meters[i]->TypePrecission(), vpLowPrecision);
      EXPECT_EQ(meters[i]->Value(), 23 + i);
      EXPECT_EQ(meters[i]->Peak(), 42);
    }
  }

  void AlarmIsSeenHeardAndMailed() {
    int row = -1;
    for (int r = 0; r < alarms->List.Count(); ++r)
      if (alarms->List.Row(r)->AlarmName == QStringLiteral("Transmitter Silence")) row = r;
    ASSERT_GE(row, 0);
    const int hwEvent = alarms->List.Row(row)->IdHwEvent;
    EXPECT_FALSE(window->StatusBarModel().AlarmActive());
    // Until the controller's first report of the door's input reaches the
    // wall, the item blinks and may sound as a dead input does; on a busy
    // machine that report can come after a tick or two. It is steady once
    // reported: what it played by then is the baseline.
    TfrStatusitem* door = wall->Panels()[0]->Items[0];
    ASSERT_TRUE(WaitUntil([&] { return !door->tmBlink->isActive(); }));
    const int playedBefore = door->AlarmsPlayed;
    sim->SendReply("ALARM", W(hwEvent) + B(1));

    ASSERT_TRUE(WaitUntil([&] { return alarms->List.AlarmOnStyle(row); }));
    // The lamp blinks: on and off again on its timer.
    EXPECT_TRUE(window->StatusBarModel().AlarmActive());
    EXPECT_TRUE(window->StatusBarModel().tiAlarm()->isActive());
    EXPECT_TRUE(WaitUntil([&] { return window->StatusBarModel().AlarmBlink(); }, 2000));
    EXPECT_TRUE(WaitUntil([&] { return !window->StatusBarModel().AlarmBlink(); }, 2000));

    // The alarm function itself makes no sound: the wall's item stays
    // quiet through the lamp's blinking.
    EXPECT_EQ(door->AlarmsPlayed, playedBefore);
    EXPECT_EQ(door->pnlbtn->text(), QStringLiteral("OK"));

    // The studio door opens (its input falls): the item shows the failure,
    // blinks and sounds "Alarm.Wav" on its ticks...
    sim->SendReply("INFOGPI", B(gpiCard - 1) + B(0));
    ASSERT_TRUE(WaitUntil([&] { return door->pnlbtn->text() == QStringLiteral("FAIL"); }));
    EXPECT_FALSE(door->sbSound->isHidden());
    EXPECT_TRUE(door->tmBlink->isActive());
    EXPECT_TRUE(WaitUntil([&] { return door->AlarmsPlayed > playedBefore; }, 3000));
    // ...until the operator acknowledges it through the controller, which
    // relays it to every station: the highest priority silences it.
    sim->ClearReceived();
    door->sbSound->click();
    ASSERT_TRUE(WaitUntil([&] { return !sim->ReceivedWord("BXALL").isEmpty(); }));
    ASSERT_EQ(door->State.Priority, 31) << "the demo operator's";
    ASSERT_TRUE(WaitUntil([&] { return door->State.Counter == door->State.Limit + 1; }));
    const int played = door->AlarmsPlayed;
    door->tmBlinkTimer();
    door->tmBlinkTimer();
    EXPECT_EQ(door->AlarmsPlayed, played);

    // The operator's mail: from and to the address of the user's record.
    ASSERT_TRUE(WaitUntil([&] { return smtp.Messages().size() == 1; }, 10000)) << smtp.ErrorOutput().toStdString();
    const SmtpServer::Message mail = smtp.Messages().front();
    EXPECT_EQ(mail.Recipients, QStringList{kOperatorMail});
    EXPECT_EQ(mail.MailFrom, kOperatorMail);
    EXPECT_EQ(mail.Headers.value(QStringLiteral("subject")),
              QStringLiteral("Talmaro Message: Alarm Transmitter Silence ON"));
    EXPECT_TRUE(mail.Body.contains(QStringLiteral("Audio below -40 db"))) << mail.Body.toStdString();
    EXPECT_TRUE(mail.Body.contains(QStringLiteral("Line Transmitter"))) << mail.Body.toStdString();
  }

  void ScheduleFiresAtItsTime() {
    // The controller's clock moves to a few seconds before the daily run.
    const QDateTime before = kScheduleMoment.addSecs(-10);
    sim->SendClockReply("SYSTIME", B(before.date().year() - 2000) + B(before.date().month()) + B(before.date().day()) +
                                       B(before.time().hour()) + B(before.time().minute()) + B(before.time().second()));
    ASSERT_TRUE(WaitUntil([&] { return qAbs(window->Network()->SystemTime().secsTo(before)) <= 2; }));

    auto* view = qobject_cast<TfmLVCScheduleView*>(window->OpenScheduleStatusView());
    ASSERT_TRUE(view);
    TScheduleViewLogic& logic = view->Logic();
    ASSERT_TRUE(WaitUntil([&] { return logic.NextTime() == kScheduleMoment; }, 8000))
        << logic.NextTime().toString().toStdString();
    EXPECT_FALSE(logic.LastTime().isValid());
    // The controller's clock, as its next report gives it: two seconds
    // before the run, so that the test waits out only those two.
    const QDateTime last = kScheduleMoment.addSecs(-2);
    sim->SendClockReply("SYSTIME", B(last.date().year() - 2000) + B(last.date().month()) + B(last.date().day()) +
                                       B(last.time().hour()) + B(last.time().minute()) + B(last.time().second()));
    EXPECT_TRUE(WaitUntil([&] { return logic.NextBlinking(); }, 3000)) << "the last seconds blink";
    // The moment passes: it becomes the last action.
    ASSERT_TRUE(WaitUntil([&] { return logic.LastTime() == kScheduleMoment; }, 15000));
    auto runRow = [&]() -> const TScheduleRow* {
      for (const TScheduleRow& r : logic.Model().Rows())
        if (r.IDSchedule == kDailyScheduleNumber && r.Time == kScheduleMoment) return &r;
      return nullptr;
    };
    ASSERT_TRUE(runRow());

    // The controller reports the run of its task: the row shows it done.
    const QDate d = kScheduleMoment.date();
    const QTime t = kScheduleMoment.time();
    sim->SendReply("TASKSTATUS", W(900) + W(kDailyScheduleNumber) + B(d.day()) + B(d.month()) + B(d.year() - 2000) +
                                     B(t.hour()) + B(t.minute()) + B(t.second()) + B(tsDone));
    EXPECT_TRUE(WaitUntil([&] { return runRow() && runRow()->Status == tsDone; }));
  }

  void DspChangeReachesTheController() {
    const int in = HwId(kGridInputs[0]), out = HwId(kGridOutputs[0]);
    const int row = RowOf(*list, in, out);
    ASSERT_GE(row, 0);
    list->cxgConnView->selectRow(row);
    list->cxgConnView->setCurrentIndex(list->cxgConnView->model()->index(row, 2));
    const TDspMenuState menu = list->List.DspMenu(row);
    ASSERT_TRUE(menu.Visible[deDelay - 1]);
    EXPECT_FALSE(menu.Checked[deDelay - 1]);
    sim->ClearReceived();
    const bool shown = WhileModal<TfmDSPDelay>([&] { list->onDSPClick(deDelay); },
                                               [](TfmDSPDelay& editor) {
                                                 editor.DelayOn->setChecked(true);
                                                 editor.rbLong->click();
                                                 editor.BitBtn1->click();
                                               });
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedWord("DELAY").size() >= takenInputs.size(); }));
    // Layer by layer, in the line's order: the process switched on, then
    // the delay on, long range, at its shortest setting.
    QList<QByteArray> sent;
    for (const sim::TSimLine& line : sim->Received())
      if (line.Word == "PROCESS" || line.Word == "DELAY") sent << line.Word + ' ' + line.Fields;
    QList<QByteArray> expected;
    for (const int tdm : takenInputs)
      expected << "PROCESS " + W(tdm) + B(1) << "DELAY " + W(tdm) + B(1) + B(1) + B(50) + B(0) + B(0);
    EXPECT_EQ(sent, expected);
    // The line now runs a delay: the list's DSP menu shows it.
    EXPECT_TRUE(list->List.DspMenu(row).Checked[deDelay - 1]);
  }

  ScopedProbe probe;
  TempDir station;
  std::unique_ptr<ProgramPathScope> scope;
  FtpServer ftp;
  SmtpServer smtp;
  std::unique_ptr<sim::TFrameSimulator> sim;
  HeldUdpPort heldVu;  // until the station's meters listen on it
  quint16 vuPort = 0;
  QPointer<TfmMainLVC> window;
  // The desk's windows.
  QPointer<TfmLVCLogicalXY> xy;
  QPointer<TfmLVCConnection> list;
  QPointer<TfmLVCVuMeter> vu;
  QPointer<TfmLVCAlarm> alarms;
  QPointer<TfmLVCVUsStatus> wall;
  // The input TDM positions of the connection taken on the grid.
  QList<int> takenInputs;
  // The input the status wall watches (card from 1, number from 1).
  int gpiCard = 0;
  int gpiNumber = 0;
};

TEST_F(OperatorJourney, FromAnUnknownStationToLiveDspEditing) {
  ASSERT_NO_FATAL_FAILURE(ArriveAtAnUnknownStation());
  ASSERT_NO_FATAL_FAILURE(TakeOnTheGrid());
  ASSERT_NO_FATAL_FAILURE(MetersFollowTheLevels());
  ASSERT_NO_FATAL_FAILURE(AlarmIsSeenHeardAndMailed());
  ASSERT_NO_FATAL_FAILURE(ScheduleFiresAtItsTime());
  ASSERT_NO_FATAL_FAILURE(DspChangeReachesTheController());
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
}

}  // namespace
}  // namespace talmaro::test
