// The partial save onto real frames: the hardware comparison of the build
// with its codes and texts, the reload tags of the logical files, the
// satellites' part, the state files and the scheduler.dat compaction.

#include "SaveTestSupport.h"

#include "setup/config/udmGenerateMXActions.h"
#include "support/FrameFolders.h"

#include <QDir>

namespace talmaro::test {
namespace {

class SaveChangedTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    reference = Build(false);
    messages.clear();
    progress.clear();
  }

  // The frames' live folders as a partial build of the unchanged book
  // makes them: every file of the main frame, and the satellite's own
  // audio modulation.
  void SeedFrames() {
    QDir(main.Local(kLive)).removeRecursively();
    QDir(satellite.Local(kLive)).removeRecursively();
    main.MakeFolder(kLive);
    satellite.MakeFolder(kLive);
    for (TGenerateObject* w : reference->Writers()) main.Write(kLive + '/' + w->FileName(), Bytes(w));
    TMxAudioModulation& m = *reference->AudioModulation();
    m.FrameFilter = fx.satRack;
    m.SatelliteNumbering = true;
    satellite.Write(kLive + "/audiomodulation.cfg", Bytes(&m));
    m.FrameFilter = -1;
    m.SatelliteNumbering = false;
  }
  void Change(FtpServer& server, const QString& name) { server.Write(kLive + '/' + name, "1#changed#\r\n"); }

  std::unique_ptr<TdmGenerateMXConfig> reference;
};

TEST_F(SaveChangedTest, HardwareComparisonReportsEveryChangedFile) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  const int macro = fx.ValueB(QStringLiteral("SELECT MIN(IdMacro) FROM Macros")).toInt();
  const QStringList compared = {"inputs.cfg", "outputs.cfg", "linputs.cfg", "loutputs.cfg",
                                "back.cfg",   "dsp.cfg",     "gpo.cfg",     "gpi.cfg"};
  struct TCase {
    const char* file;  // changed, empty: none
    bool remove;       // the frame has no copy
    const char* text;
  };
  const TCase cases[] = {
      {"", false, ""},
      {"inputs.cfg", false, "Physical Inputs changed"},
      {"outputs.cfg", false, "Physical Outputs changed"},
      {"dsp.cfg", false, "DSP Config changed"},
      {"back.cfg", false, "Board Config changed"},
      {"linputs.cfg", false, "Logic Inputs changed"},
      {"loutputs.cfg", false, "Logic Outputs changed"},
      {"gpo.cfg", false, "GPO Config changed"},
      {"gpi.cfg", false, "GPI Config changed"},
      {"back.cfg", true, "Board Config changed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << (c.remove ? " missing" : ""));
    SeedFrames();
    const QString file = QString::fromLatin1(c.file);
    if (!file.isEmpty()) {
      if (c.remove)
        QFile::remove(main.Local(kLive + '/' + file));
      else
        Change(main, file);
    }
    fx.ExecB(QStringLiteral("UPDATE Macros SET IdHwAction = 77"));
    main.ClearCommands();
    messages.clear();
    auto gen = BuildForSave(false);
    // Every file compared, in order, also after a difference.
    QStringList fetched = compared;
    if (c.remove) fetched.removeOne(file);  // nothing to fetch
    EXPECT_EQ(BaseNames(Args(main, QStringLiteral("RETR"))), fetched);
    EXPECT_TRUE(Args(main, QStringLiteral("STOR")).isEmpty());
    const int action = fx.ValueB(QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = ?"), {macro}).toInt();
    if (file.isEmpty()) {
      EXPECT_FALSE(gen->Refused);
      EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
      // The partial write-back ran.
      EXPECT_EQ(action, gen->GetMacroAction(macro));
    } else {
      EXPECT_TRUE(gen->Refused);
      EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.text)});
      EXPECT_EQ(action, 77);
    }
  }
}

TEST_F(SaveChangedTest, AFrameWithoutCopiesReportsEveryHardwareFile) {
  // Log-on refused: nothing can be fetched, so everything counts as changed.
  FtpServer::Options refused;
  refused.password = QStringLiteral("another");
  ASSERT_NO_FATAL_FAILURE(StartServers(refused));
  auto gen = BuildForSave(false);
  EXPECT_TRUE(gen->Refused);
  EXPECT_EQ(messages, (QStringList{"Physical Inputs changed", "Physical Outputs changed", "Logic Inputs changed",
                                   "Logic Outputs changed", "Board Config changed", "DSP Config changed",
                                   "GPO Config changed", "GPI Config changed"}));
  messages.clear();
  gen->ReportHardwareChange(7);
  EXPECT_EQ(messages, QStringList{QStringLiteral("unknown")});
}

TEST_F(SaveChangedTest, EachChangedFileAddsItsReloadTag) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  struct TCase {
    const char* file;
    std::set<int> tags;
  };
  const TCase cases[] = {
      {"", {}},
      {"log.cfg", {10}},
      {"lcrosspoints.cfg", {6}},
      {"scheduler.cfg", {1}},
      {"task.cfg", {1}},
      {"eventscheduler.cfg", {7}},
      {"eventtask.cfg", {7}},
      {"actions.cfg", {2}},
      {"events.cfg", {3}},
      {"lactions.cfg", {4}},
      {"audiomodulation.cfg", {5}},
      {"audiomodulationdsp.cfg", {11}},
      {"gpo.cfg", {8}},
      {"gpi.cfg", {9}},
  };
  const QStringList written = {"log.cfg",
                               "lcrosspoints.cfg",
                               "scheduler.cfg",
                               "task.cfg",
                               "eventscheduler.cfg",
                               "eventtask.cfg",
                               "xypanels.cfg",
                               "pusers.cfg",
                               "pgroups.cfg",
                               "puserinputs.cfg",
                               "puseroutputs.cfg",
                               "pusermacros.cfg",
                               "pusersalvos.cfg",
                               "ppages.cfg",
                               "actions.cfg",
                               "lactions.cfg",
                               "gpo.cfg",
                               "gpi.cfg",
                               "events.cfg",
                               "pactionname.cfg",
                               "audiomodulation.cfg",
                               "audiomodulationdsp.cfg"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    SeedFrames();
    main.Write(kLive + "/alarms.dat", "alarms");
    const QString file = QString::fromLatin1(c.file);
    if (!file.isEmpty()) Change(main, file);
    auto gen = BuildForSave(false);
    main.ClearCommands();
    satellite.ClearCommands();
    gen->SaveChanged();
    EXPECT_EQ(gen->ChangedSet, c.tags);
    EXPECT_TRUE(gen->SaveComplete());
    // Only the logical files, each now as built.
    EXPECT_EQ(BaseNames(Args(main, QStringLiteral("STOR"))), written);
    if (!file.isEmpty()) {
      EXPECT_NE(main.Read(kLive + '/' + file), QByteArray("1#changed#\r\n"));
    }
    // alarms.dat goes with changed events only, and only on the main frame.
    EXPECT_EQ(main.Exists(kLive + "/alarms.dat"), !c.tags.count(3));
    EXPECT_EQ(Args(satellite, QStringLiteral("DELE")), QStringList());
    EXPECT_EQ(progress.back(), (std::pair<int, QString>{100, QStringLiteral("Finished...")}));
  }
}

TEST_F(SaveChangedTest, SatellitesGetTheirFilesAndReportTheirAudioModulation) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    SeedFrames();
    if (changed) Change(satellite, QStringLiteral("audiomodulation.cfg"));
    auto gen = BuildForSave(false);
    satellite.ClearCommands();
    gen->SaveChanged();
    EXPECT_EQ(gen->AudioChangedSatellites, changed ? QStringList{kSatellite} : QStringList());
    // Written again either way; nothing deleted, nothing committed.
    EXPECT_EQ(BaseNames(Args(satellite, QStringLiteral("STOR"))),
              (QStringList{"knownClients", "audiomodulation.cfg", "gpi.cfg", "gpo.cfg", "events.cfg", "CONFIG.NEW"}));
    for (const QString& verb : {QStringLiteral("DELE"), QStringLiteral("RNFR")})
      EXPECT_TRUE(Args(satellite, verb).isEmpty());
    const TMxSatellite& sat = (*gen->Satellites())[0];
    EXPECT_EQ(satellite.Read(kLive + "/gpi.cfg"), Bytes(&sat.GPI));
    EXPECT_EQ(satellite.Read(kLive + "/knownClients"), QByteArray("127.0.0.1\r\n"));
  }
}

// One record of scheduler.dat: number (one hex digit a byte), owner
// (big-endian), date and time, eleven bytes of its own, the tail's length
// and the tail.
QByteArray SchedulerRecord(int number, int owner, char mark) {
  QByteArray r;
  if (number < 0) {
    r += char(0xFF);
    r += char(0xFF);
  } else {
    r += char((number >> 4) & 0x0F);
    r += char(number & 0x0F);
  }
  r += char((owner >> 8) & 0xFF);
  r += char(owner & 0xFF);
  r += QByteArray("\x0F\x06\x1A\x0C\x00\x00", 6);  // 15.6.2026 12:00:00
  r += QByteArray(11, mark);
  r += char(2);
  r += QByteArray(2, mark);
  return r;
}

TEST_F(SaveChangedTest, ChangedSchedulesCompactTheMainFramesSchedulerDat) {
  struct TCase {
    const char* name;
    bool compact;       // [GENERATE] CompactDAT
    bool failDownload;  // the frame breaks the download part way
    bool purged;        // the frame's file is replaced
  };
  // Kept: the records of no schedule; dropped: the deleted one and the one
  // of a schedule the book no longer has.
  const QByteArray stored = SchedulerRecord(7, 0, 'a') + SchedulerRecord(-1, 0, 'b') + SchedulerRecord(8, 500, 'c') +
                            SchedulerRecord(9, 0, 'd');
  const QByteArray purged = SchedulerRecord(0, 0, 'a') + SchedulerRecord(1, 0, 'd');
  for (const TCase& c : {TCase{"on", true, false, true}, TCase{"off", false, false, false},
                         TCase{"broken download", true, true, false}}) {
    SCOPED_TRACE(c.name);
    Setting("GENERATE", "CompactDAT", c.compact ? "1" : "0");
    FtpServer::Options options;
    if (c.failDownload) options.FailReadAfter(QStringLiteral("scheduler.dat"), 10);
    ASSERT_NO_FATAL_FAILURE(StartServers(options));
    SeedFrames();
    Change(main, QStringLiteral("scheduler.cfg"));
    main.Write(kLive + "/scheduler.dat", stored);
    auto gen = BuildForSave(false);
    main.ClearCommands();
    gen->SaveChanged();
    EXPECT_EQ(gen->ChangedSet, std::set<int>{1});
    EXPECT_EQ(main.Read(kLive + "/scheduler.dat").toHex(' '), (c.purged ? purged : stored).toHex(' '));
    EXPECT_EQ(Args(main, QStringLiteral("STOR")).contains(QStringLiteral("scheduler.dat")), c.purged);
    EXPECT_EQ(Args(main, QStringLiteral("RETR")).contains(QStringLiteral("scheduler.dat")), c.compact);
    EXPECT_TRUE(gen->SaveComplete());
    main.Stop();
    satellite.Stop();
  }
}

}  // namespace
}  // namespace talmaro::test
