// Every word of the reply table reaches its handler through the receive
// procedure and changes what its reply says, and nothing else; words are
// matched without regard to case; unknown words change nothing.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "control/core/LiveStationTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Collects in events, as text, what the link, the model's event object and one logic item raise
// while a reply is handled. The checks compare this list with literal strings, so the wording and
// the order of values in each entry are part of the test.
class ReplyHandlers : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    Offline();
    // Every event a reply can raise, logged as text.
    TdmNetwork* l = link.get();
    const auto log = [this](const QString& e) { events << e; };
    QObject::connect(l, &TdmNetwork::Hardware,
                     [log](int s, const QString& v) { log(QStringLiteral("hw %1 %2").arg(s).arg(v)); });
    QObject::connect(l, &TdmNetwork::HardwareInformation, [log](bool f) { log(QStringLiteral("hwinfo %1").arg(f)); });
    QObject::connect(l, &TdmNetwork::BookResult, [log](bool ok) { log(QStringLiteral("book %1").arg(ok)); });
    QObject::connect(l, &TdmNetwork::FullMatrixText,
                     [log](const QByteArray& t) { log(QString::fromLatin1("fullmatrix " + t)); });
    // Only the last four characters are logged, so 800A in the check is the tail of the text and
    // says nothing about the part before it.
    QObject::connect(l, &TdmNetwork::FullRvlnText,
                     [log](const QByteArray& t) { log(QString::fromLatin1("fullrvln " + t.right(4))); });
    QObject::connect(l, &TdmNetwork::CrosspointsText,
                     [log](const QByteArray& t) { log(QString::fromLatin1("crosspoints " + t)); });
    QObject::connect(l, &TdmNetwork::FiStatusText,
                     [log](const QByteArray& t) { log(QString::fromLatin1("fistatus " + t)); });
    QObject::connect(l, &TdmNetwork::DateTimeReceived, [log](const QDateTime& t) {
      log(QStringLiteral("datetime ") + t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    });
    QObject::connect(l, &TdmNetwork::ConfigurationChanged, [log] { log(QStringLiteral("config changed")); });
    QObject::connect(l, &TdmNetwork::TaskAdded, [log](TTask* t) { log(QStringLiteral("task added %1").arg(t->Id)); });
    // Id and Status are turned into text while the signal runs, because the task may be gone
    // afterwards: TASKDEL logs its change, and then the task can no longer be found.
    QObject::connect(l, &TdmNetwork::TaskChanged,
                     [log](TTask* t) { log(QStringLiteral("task changed %1 %2").arg(t->Id).arg(t->Status)); });
    QObject::connect(l, &TdmNetwork::TaskUpdated, [log](TTask* t) {
      log(QStringLiteral("task updated %1 %2 %3").arg(t->Id).arg(t->StartText).arg(QString::fromLatin1(t->ActionText)));
    });
    QObject::connect(l, &TdmNetwork::TaskStatusNotListed, [log](int s, const QString& stamp, int status) {
      log(QStringLiteral("task not listed %1 %2 %3").arg(s).arg(stamp).arg(status));
    });
    QObject::connect(l, &TdmNetwork::VoipPlay, [log](const QString& a, int p, int v, int id) {
      log(QStringLiteral("play %1 %2 %3 %4").arg(a).arg(p).arg(v).arg(id));
    });
    QObject::connect(l, &TdmNetwork::VoipRecord, [log](const QString& a, int p, int v, int id) {
      log(QStringLiteral("record %1 %2 %3 %4").arg(a).arg(p).arg(v).arg(id));
    });
    QObject::connect(l, &TdmNetwork::VoipMonitor, [log](int id, int f, int last, int p, const QString& a, int s) {
      log(QStringLiteral("monitor %1 %2 %3 %4 %5 %6").arg(id).arg(f).arg(last).arg(p).arg(a).arg(s));
    });
    QObject::connect(l, &TdmNetwork::VoipInsert, [log](int id, int f, int last, int p, const QString& a, int s) {
      log(QStringLiteral("insert %1 %2 %3 %4 %5 %6").arg(id).arg(f).arg(last).arg(p).arg(a).arg(s));
    });
    // The list variants carry five values where the single ones carry six: the third, last, is
    // absent, so "monitor 17 1 1 8000" becomes "monitor list 17 1 8000".
    QObject::connect(l, &TdmNetwork::VoipMonitorList, [log](int id, int f, int p, const QString& a, int s) {
      log(QStringLiteral("monitor list %1 %2 %3 %4 %5").arg(id).arg(f).arg(p).arg(a).arg(s));
    });
    QObject::connect(l, &TdmNetwork::VoipInsertList, [log](int id, int f, int p, const QString& a, int s) {
      log(QStringLiteral("insert list %1 %2 %3 %4 %5").arg(id).arg(f).arg(p).arg(a).arg(s));
    });
    QObject::connect(l, &TdmNetwork::RealMonitorChanged, [log] { log(QStringLiteral("real monitors")); });
    // The third number is how many cards the list holds, not a load: "dsp load 3 500 1" means role
    // 3, average 500 and one card.
    QObject::connect(&model->Events(), &TLiveEvents::DspLoad,
                     [log](int role, int average, const std::vector<int>& cards) {
                       log(QStringLiteral("dsp load %1 %2 %3").arg(role).arg(average).arg(cards.size()));
                     });
    QObject::connect(&model->Events(), &TLiveEvents::ActiveVuMetersUpdated, [log] { log(QStringLiteral("vu list")); });
    QObject::connect(&model->Events(), &TLiveEvents::AlarmActive,
                     [log](bool on) { log(QStringLiteral("alarm lamp %1").arg(on)); });
    QObject::connect(&model->Events(), &TLiveEvents::CardChangesUpdated,
                     [log] { log(QStringLiteral("card changes")); });
    QObject::connect(&model->Events(), &TLiveEvents::RefreshStatusPanels,
                     [log] { log(QStringLiteral("status panels")); });
    QObject::connect(&model->Events(), &TLiveEvents::TouchButtons,
                     [log](const std::vector<int>& b) { log(QStringLiteral("buttons %1").arg(b.size())); });
    QObject::connect(&model->Events(), &TLiveEvents::MultiplexerLinesChanged,
                     [log] { log(QStringLiteral("multiplexer")); });
    // Input and output stand around the middle value: "xp 1 1 2" and "xp 1 0 2" concern the same
    // pair, 1 and 2, with 1 and then 0 between them.
    QObject::connect(&model->Events(), &TLiveEvents::CrosspointChanged,
                     [log](int i, int s, int o) { log(QStringLiteral("xp %1 %2 %3").arg(i).arg(s).arg(o)); });
    // A plain callback on a single item rather than a signal: only this item logs dsp entries, and
    // it must exist once the base SetUp has run.
    model->GetLogicItem(1, true)->OnDspChanged = [log](int id, bool on) {
      log(QStringLiteral("dsp %1 %2").arg(id).arg(on));
    };
  }

  QStringList events;
};

// Reads one byte of the DSP stream kept for a physical line. A missing item or stream gives -1,
// which matches none of the expected values, so a check fails instead of following a null pointer.
int StreamByte(TdmLVCStatus& m, int tdm, int position) {
  const TLVCPhysicItem* item = m.GetPhysicItem(tdm);
  return item && item->DSPStream ? item->DSPStream->GetByte(position) : -1;
}

}  // namespace

// Feeds the sample replies one after the other into one model and runs the matching check after
// each. The model is not reset in between, so later rows need what earlier ones left, and moving
// or dropping a row can break others. TASKSTATUS, for example, expects task 2 to be unlisted
// because TASKDEL removed it.
TEST_F(ReplyHandlers, EveryWordReachesItsHandler) {
  TdmLVCStatus& m = *model;
  const QString address = QStringLiteral("10.0.0.1");
  // The checks, in table order; the replies build on each other (the
  // crosspoint of the first is the one the priorities apply to).
  const std::map<int, std::function<void()>> checks = {
      {rwCrosspoint,
       [&] {
         ASSERT_NE(m.CrossPoints().Find(1, 2), nullptr);
         EXPECT_EQ(events, QStringList{"xp 1 1 2"});
       }},
      {rwCrosspoints,
       [&] {
         EXPECT_NE(m.CrossPoints().Find(9, 10), nullptr);
         EXPECT_EQ(events.last(), "crosspoints 000B001501");
       }},
      {rwMxConn, [&] { EXPECT_EQ(m.CrossPoints().Find(1, 2)->ConnectPriority, 3); }},
      {rwMxPr, [&] { EXPECT_EQ(m.CrossPoints().Find(1, 2)->ProtectPriority, 3); }},
      {rwInputGain, [&] { EXPECT_EQ(m.Gains().GetInputGain(10), 7); }},
      {rwOutputGain, [&] { EXPECT_EQ(m.Gains().GetOutputGain(20), 8); }},
      {rwCrossGain, [&] { EXPECT_EQ(m.Gains().GetCrosspointGain(10, 20), 0x85); }},
      {rwHardware,
       [&] {
         EXPECT_EQ(events, (QStringList{"hw 2 11,12,", "hw 3 "}));
       }},
      {rwFullMatrix,
       [&] {
         EXPECT_EQ(events.value(0), "fullmatrix 000A0014") << "the text event comes first";
         // The priorities 5 and 6 expected next replace the 3 that MXCONN and MXPR left on this
         // same crosspoint, so it must still be present here.
         EXPECT_NE(m.CrossPoints().Find(1, 2), nullptr);
       }},
      {rwFullConnMx, [&] { EXPECT_EQ(m.CrossPoints().Find(1, 2)->ConnectPriority, 5); }},
      {rwFullProtMx, [&] { EXPECT_EQ(m.CrossPoints().Find(1, 2)->ProtectPriority, 6); }},
      {rwBookOk, [&] { EXPECT_EQ(events, QStringList{"book 1"}); }},
      {rwBookErr, [&] { EXPECT_EQ(events, QStringList{"book 0"}); }},
      {rwTcpu, [&] { EXPECT_EQ(events, QStringList{"dsp load 3 500 1"}); }},
      {rwDateTime, [&] { EXPECT_EQ(events, QStringList{"datetime 2024-12-31 23:59:59"}); }},
      {rwVuMeters,
       [&] {
         EXPECT_TRUE(m.IsVuMeterActive(10, 1));
         EXPECT_TRUE(m.IsVuMeterActive(20, 2));
         EXPECT_EQ(m.ActiveInputVuCount, 1);
         EXPECT_EQ(events, QStringList{"vu list"});
       }},
      {rwAlarm,
       [&] {
         EXPECT_EQ(m.ActiveAlarmCount, 1);
         EXPECT_EQ(events, QStringList{"alarm lamp 1"});
       }},
      {rwBxIn, [&] { EXPECT_EQ(events, QStringList{"config changed"}); }},
      {rwTasks, [&] { EXPECT_EQ(events, QStringList{"task added 1"}); }},
      {rwTaskAdd, [&] { EXPECT_EQ(events, QStringList{"task added 2"}); }},
      {rwTaskUpd, [&] { EXPECT_EQ(events, QStringList{"task updated 1 010124000000 CD"}); }},
      {rwTaskDel,
       [&] {
         EXPECT_EQ(events, QStringList{"task changed 2 5"});
         EXPECT_EQ(link->Tasks().FindById(2), nullptr);
       }},
      {rwTaskStatus, [&] { EXPECT_EQ(events, QStringList{"task not listed 2 311209235900 3"}); }},
      {rwKAlive, [] {}},
      {rwGetProcesses, [] {}},
      {rwProcesses,
       [&] {
         EXPECT_TRUE(m.GetPhysicItem(10)->ProcessActive);
         // COMPRESSOR later expects 0x20 in this same byte, so that row cannot pass on the 0x2A
         // this reply left.
         EXPECT_EQ(StreamByte(m, 10, 4), 0x2A);
         EXPECT_EQ(events, QStringList{"dsp 1 1"});
       }},
      {rwProcess, [&] { EXPECT_EQ(events, QStringList{"dsp 1 1"}); }},
      {rwTest,
       [&] {
         EXPECT_EQ(StreamByte(m, 10, 0), 0);
         EXPECT_EQ(StreamByte(m, 10, 1), 0x50);
         EXPECT_EQ(StreamByte(m, 10, 2), 0x10);
       }},
      {rwCompressor, [&] { EXPECT_EQ(StreamByte(m, 10, 4), 0x20); }},
      {rwNoiseGate, [&] { EXPECT_EQ(StreamByte(m, 10, 10), 0x30); }},
      {rwDelay, [&] { EXPECT_EQ(StreamByte(m, 10, 17), 5); }},
      {rwReverb, [&] { EXPECT_EQ(StreamByte(m, 10, 24), 4); }},
      {rwPitchScaling, [&] { EXPECT_EQ(StreamByte(m, 10, 28), 4); }},
      {rwEqualizer, [&] { EXPECT_EQ(StreamByte(m, 10, 41), 8); }},
      {rwFilter,
       [&] {
         EXPECT_EQ(StreamByte(m, 10, 42), 3);
         EXPECT_EQ(StreamByte(m, 10, 44), 6);
       }},
      {rwSetAlarmStatus, [] {}},
      {rwHwInfo, [&] { EXPECT_EQ(events, QStringList{"hwinfo 1"}); }},
      {rwSetMpxChg, [] {}},
      {rwGetMpxChg, [] {}},
      {rwMpxChg, [&] { EXPECT_EQ(m.GetLogicItem(10, false)->CurrentLayers.Count(), 1); }},
      {rwCrossOverload, [&] { EXPECT_EQ(events, QStringList{"xp 1 0 2"}); }},
      {rwMultiplexer,
       [&] {
         // The reply touches two places: the codec goes to working item 40, the frequency to the
         // board in slot 5, under the line found by 1 and 40.
         EXPECT_EQ(m.WorkingItem(40, false)->Codec, 7);
         EXPECT_EQ(m.FindBoardMpxItemBySlot(5, true)->Lines.Find(1, 40)->Frequency, 2);
         EXPECT_EQ(events, QStringList{"multiplexer"});
       }},
      {rwCardChanges,
       [&] {
         ASSERT_EQ(m.memCardChanges.RecordCount(), 1);
         EXPECT_EQ(m.memCardChanges.Rows[0].Model, "QX401");
         EXPECT_EQ(events, QStringList{"card changes"});
       }},
      {rwVoipPlay, [&] { EXPECT_EQ(events, QStringList{"play 10.0.0.1 8000 2 17"}); }},
      {rwVoipRec, [&] { EXPECT_EQ(events, QStringList{"record 10.0.0.2 8001 3 18"}); }},
      {rwVoipMonitor, [&] { EXPECT_EQ(events, QStringList{"monitor 17 1 1 8000 " + address + " 2"}); }},
      {rwVoipMonList, [&] { EXPECT_EQ(events, QStringList{"monitor list 17 1 8000 " + address + " 2"}); }},
      {rwVoipInsert, [&] { EXPECT_EQ(events, QStringList{"insert 19 0 0 8002 10.0.0.3 4"}); }},
      {rwVoipInsList, [&] { EXPECT_EQ(events, QStringList{"insert list 19 0 8002 10.0.0.3 4"}); }},
      {rwFullRvln,
       [&] {
         EXPECT_EQ(events.value(0), "fullrvln 800A") << "the text event comes first";
         EXPECT_NE(m.CrossPoints().Find(1, 2), nullptr);
       }},
      {rwRealMonList,
       [&] {
         ASSERT_EQ(link->RealMonitors()->Count(), 1);
         EXPECT_EQ(link->RealMonitors()->Items(0)->IOType, 2);
       }},
      {rwRealMonitor,
       [&] {
         // REALMONITOR adds to the entry that REALMONLIST left, hence two.
         EXPECT_EQ(link->RealMonitors()->Count(), 2);
         EXPECT_EQ(events, QStringList{"real monitors"});
       }},
      {rwCrInfo,
       [&] {
         EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Comment FROM StatusConnections WHERE InputLine = 1 AND "
                                                   "OutputLine = 2"))
                       .toString(),
                   "AB");
       }},
      {rwInfoGpi,
       [&] {
         // The pattern 1, 0, 1 shows that the states are told apart. INFOGPIS later expects the
         // first one back at 0, which proves a change only because this row set it.
         EXPECT_EQ(link->GpiList().Find(1, 1)->State, 1);
         EXPECT_EQ(link->GpiList().Find(1, 2)->State, 0);
         EXPECT_EQ(link->GpiList().Find(1, 3)->State, 1);
         EXPECT_EQ(events, QStringList{"status panels"});
       }},
      {rwInfoGpo, [&] { EXPECT_EQ(link->GpoList().Find(1, 2)->State, 1); }},
      {rwInfoMute, [&] { EXPECT_TRUE(link->MuteList().FindByLogicLine(1)->AnyActive()); }},
      {rwInfoGpis, [&] { EXPECT_EQ(link->GpiList().Find(1, 1)->State, 0); }},
      {rwInfoGpos, [&] { EXPECT_EQ(link->GpoList().Find(1, 2)->State, 0); }},
      {rwInfoMutes, [&] { EXPECT_FALSE(link->MuteList().FindByLogicLine(1)->AnyActive()); }},
      {rwFiStatus, [&] { EXPECT_EQ(events, QStringList{"fistatus 0A0B"}); }},
      {rwDlp,
       [&] {
         EXPECT_EQ(StreamByte(m, 10, 45), 1);
         EXPECT_EQ(StreamByte(m, 10, 46), 0x21);
       }},
      {rwTpButton, [&] { EXPECT_EQ(m.TouchButtons(), std::vector<int>{7}); }},
      {rwTpButtons,
       [&] {
         // The 7 from the row before is gone: the plural word replaces the list instead of adding
         // to it.
         EXPECT_EQ(m.TouchButtons(), (std::vector<int>{8, 9}));
       }},
  };
  const auto samples = SampleReplies();
  ASSERT_EQ(samples.size(), rwReplyWordCount);
  for (const auto& [word, fields] : samples) {
    const std::string name(kReplyWords[static_cast<size_t>(word)]);
    SCOPED_TRACE(name);
    ASSERT_TRUE(checks.count(word));
    // Each check sees the events of its own reply only; the model itself carries over.
    events.clear();
    const QString before = State();
    Feed(name.c_str(), fields);
    checks.at(word)();
    // Acknowledgements and keep-alive change nothing at all.
    if (word == rwKAlive || word == rwGetProcesses || word == rwSetAlarmStatus || word == rwSetMpxChg ||
        word == rwGetMpxChg) {
      // The checks for these five words are empty in the map, so these two comparisons are what
      // tests them.
      EXPECT_EQ(State(), before);
      EXPECT_TRUE(events.isEmpty());
    }
    ExpectConsistent();
  }
}

TEST_F(ReplyHandlers, WordsInAnyCaseAndUnknownWords) {
  for (const char* word : {"crosspoint", "CrossPoint"}) {
    // Without the clearing, the second spelling would pass on the crosspoint the first one made.
    model->CrossPoints().Clear();
    Feed(word, "000A001401");
    EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr) << word;
  }
  const QString before = State();
  // Created after the two good lines, so it counts the five unknown words alone: four signals,
  // none for DEVMOD.
  QSignalSpy rx(link.get(), &TdmNetwork::RxActivity);
  // With CROSSPOINT these fields would add the pair 9 and 10, so a loose match on part of the word
  // would alter the model.
  for (const char* word : {"DEVMOD", "CROSSPOINTX", "XCROSSPOINT", "", "CROSS POINT"}) Feed(word, "000B001501");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(rx.count(), 4) << "DEVMOD leaves the receive lamp alone";
}
