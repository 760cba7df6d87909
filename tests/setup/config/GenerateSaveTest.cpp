// The full save onto real frames: the order of the files in the main
// frame's "matrix.new", the connection cache, the state files, the
// satellite's delete list, files and commit, the marker, the switching
// database export, and what a frame that refuses the log-on, a folder, a
// file or a rename leaves.

#include "SaveTestSupport.h"

#include "database/udmJQD.h"
#include "setup/config/udmGenerateMXActions.h"
#include "support/FrameFolders.h"
#include "support/db/SwitchingTestSupport.h"

namespace talmaro::test {
namespace {

// The main frame's files in the order of the save (knownClients and the
// other satellite files go to the satellite).
const QStringList kMainOrder = {"inputs.cfg",
                                "outputs.cfg",
                                "multiplexer.cfg",
                                "crosspoints.cfg",
                                "lcrosspoints.cfg",
                                "back.cfg",
                                "mac.cfg",
                                "groups.cfg",
                                "tx.cfg",
                                "rx.cfg",
                                "dsp.cfg",
                                "linputs.cfg",
                                "loutputs.cfg",
                                "matrix.cfg",
                                "size.cfg",
                                "version.cfg",
                                "log.cfg",
                                "scheduler.cfg",
                                "task.cfg",
                                "eventscheduler.cfg",
                                "eventtask.cfg",
                                "local.cfg",
                                "cu.cfg",
                                "vcu.cfg",
                                "vccu.cfg",
                                "voip.cfg",
                                "is.cfg",
                                "talkover.cfg",
                                "cu_password.cfg",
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
                                "ipact.cfg",
                                "ipact.cfg",
                                "audiomodulation.cfg",
                                "audiomodulationdsp.cfg",
                                "subframes.cfg"};

// The satellite's files in the order of the save.
const QStringList kSatelliteOrder = {"back.cfg",     "crosspoints.cfg",     "dsp.cfg",    "size.cfg",   "version.cfg",
                                     "inputs.cfg",   "outputs.cfg",         "ipact.cfg",  "gpi.cfg",    "gpo.cfg",
                                     "knownClients", "audiomodulation.cfg", "matrix.cfg", "events.cfg", "CONFIG.NEW"};

using GenerateSaveTest = SaveTest;

TEST_F(GenerateSaveTest, SaveAllWritesEveryFileInOrderOverOneConnectionPerFrameAndFolder) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  // State files of the configuration being replaced, and a file of the
  // frame's own that no save names.
  for (const char* name : {"dsp.dat", "alarms.dat", "scheduler.dat", "keep.txt"})
    main.Write(kNew + QLatin1Char('/') + QLatin1String(name), "old");
  auto gen = BuildForSave(true);
  gen->SaveAll();

  EXPECT_TRUE(gen->SaveComplete());
  EXPECT_EQ(BaseNames(Args(main, QStringLiteral("STOR"))), kMainOrder);
  EXPECT_EQ(main.Read(QStringLiteral("/home/config/supervisor/ipact.cfg")), main.Read(kNew + "/ipact.cfg"));
  EXPECT_EQ(main.Read(kNew + "/inputs.cfg"), Bytes(gen->Inputs()));
  // One connection for the default folder and one for the supervisor's
  // copy; the satellite's own; each stays logged on until the end.
  EXPECT_EQ(main.Verbs().count(QStringLiteral("CONNECT")), 2);
  EXPECT_EQ(satellite.Verbs().count(QStringLiteral("CONNECT")), 1);
  ASSERT_EQ(gen->FTPConnections().size(), 3u);
  EXPECT_EQ(gen->FTPConnections()[0]->RemoteFolder, kNew);
  EXPECT_EQ(gen->FTPConnections()[1]->RemoteFolder, QStringLiteral("/home/config/supervisor"));
  EXPECT_EQ(gen->GetFTP(kMain), gen->FTPConnections()[0].get());
  // dsp.dat goes before the DSP file, the other two at the end.
  EXPECT_EQ(BaseNames(Args(main, QStringLiteral("DELE"))), (QStringList{"dsp.dat", "alarms.dat", "scheduler.dat"}));
  for (const char* name : {"dsp.dat", "alarms.dat", "scheduler.dat"})
    EXPECT_FALSE(main.Exists(kNew + QLatin1Char('/') + QLatin1String(name))) << name;
  EXPECT_TRUE(main.Exists(kNew + "/keep.txt"));
  EXPECT_FALSE(main.Exists(kNew + "/presets.cfg"));

  // Progress and status in order.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().second, QStringLiteral("Saving Inputs"));
  std::vector<int> percents;
  for (const auto& [percent, text] : progress)
    if (percents.empty() || percents.back() != percent) percents.push_back(percent);
  // (The first is where the build left off.)
  percents.erase(percents.begin());
  EXPECT_EQ(percents, (std::vector<int>{70, 72, 74, 78, 80, 82, 83, 84, 86, 88, 89, 90, 95, 98, 100}));
  QStringList texts;
  for (const auto& [percent, text] : progress) texts << text;
  for (const char* text :
       {"Saving DSPs", "Saving XY Panels", "Saving ipconfig", "Saving Audio Modulation DSP", "127.0.0.3 Remotes",
        "127.0.0.3 GPOs", "127.0.0.3 Matrix", "Saving Subframes", "Deleting alarms.dat", "Finished..."})
    EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
  EXPECT_LT(texts.indexOf(QStringLiteral("127.0.0.3 Matrix")), texts.indexOf(QStringLiteral("Saving Subframes")));
  EXPECT_EQ(progress.back(), (std::pair<int, QString>{100, QStringLiteral("Finished...")}));

  // The marker last, with the time the send records.
  const QDateTime time = gen->SaveNewConfigMarker();
  const QByteArray marker = main.Read(kNew + "/CONFIG.NEW");
  EXPECT_TRUE(time.isValid());
  EXPECT_EQ(marker, NewConfigBytes(time));
  EXPECT_EQ(Args(main, QStringLiteral("STOR")).last(), QStringLiteral("CONFIG.NEW"));
}

TEST_F(GenerateSaveTest, SatelliteIsClearedThenGetsItsFilesAndNoCommitWithSendCheck) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  // Every name of the delete list, an unrelated file, and the live folder.
  for (const QString& name : TdmGenerateMXConfig::DeleteFrameFileNames()) satellite.Write(kNew + '/' + name, "old");
  satellite.Write(kNew + "/keep.txt", "mine");
  satellite.Write(QStringLiteral("/home/config/matrix/inputs.cfg"), "live");
  auto gen = BuildForSave(true);
  gen->SaveAll();
  EXPECT_TRUE(gen->SaveComplete());

  EXPECT_EQ(BaseNames(Args(satellite, QStringLiteral("DELE"))), TdmGenerateMXConfig::DeleteFrameFileNames());
  EXPECT_EQ(BaseNames(Args(satellite, QStringLiteral("STOR"))), kSatelliteOrder);
  // What the delete list does not name stays; lcrosspoints.cfg is not sent.
  EXPECT_EQ(satellite.Read(kNew + "/keep.txt"), "mine");
  EXPECT_FALSE(satellite.Exists(kNew + "/lcrosspoints.cfg"));
  EXPECT_FALSE(satellite.Exists(kNew + "/presets.cfg"));
  const TMxSatellite& sat = (*gen->Satellites())[0];
  EXPECT_EQ(satellite.Read(kNew + "/back.cfg"), Bytes(&sat.Backs));
  EXPECT_EQ(satellite.Read(kNew + "/knownClients"), QByteArray("127.0.0.1\r\n"));
  // The satellite's record: link mode, main frame, its frame id, no logic
  // lines, no name.
  const QStringList record = QString::fromLatin1(satellite.Read(kNew + "/matrix.cfg")).trimmed().split('#');
  ASSERT_EQ(record.size(), 20);
  EXPECT_LT(record[0].toInt(), 99999);
  EXPECT_EQ(record.mid(1, 6), (QStringList{"0", "0", "2", kMain, QString::number(fx.satRack), "0"}));
  EXPECT_EQ(record.mid(13), (QStringList{"0", "0", "", "0", "0", "", "0"}));
  EXPECT_TRUE(satellite.Exists(kNew + "/CONFIG.NEW"));
  // The satellite's events and audio modulation are its own.
  EXPECT_EQ(gen->ActionsGenerator()->Events()->FrameFilter, fx.satRack);
  EXPECT_EQ(gen->AudioModulation()->FrameFilter, fx.satRack);
  EXPECT_TRUE(gen->AudioModulation()->SatelliteNumbering);
  // With SENDCHECK on the frame swaps its folders itself.
  EXPECT_EQ(satellite.Read(QStringLiteral("/home/config/matrix/inputs.cfg")), "live");
  EXPECT_TRUE(Args(satellite, QStringLiteral("RNFR")).isEmpty());
  EXPECT_FALSE(gen->CommitFrame(kSatellite));
}

TEST_F(GenerateSaveTest, ARouterFrameGetsNoDspFileButLosesItsDspState) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  main.Write(kNew + "/dsp.dat", "old");
  fx.ExecK(QStringLiteral("DELETE FROM Board WHERE BoardModel = 20 AND IdRack = ?"), {fx.idRack});
  const int router = fx.AddBoard(12, 113);
  fx.inst.Kernel().ResizeQXRVLNInterfaceLines(router, 1, 8);
  fx.AddPhysicLine(router, 1, 1, QStringLiteral("Router"));
  auto gen = BuildForSave(true);
  ASSERT_TRUE(gen->HasRouterBoard);
  gen->SaveAll();
  EXPECT_TRUE(gen->SaveComplete());
  EXPECT_FALSE(BaseNames(Args(main, QStringLiteral("STOR"))).contains(QStringLiteral("dsp.cfg")));
  EXPECT_EQ(BaseNames(Args(main, QStringLiteral("DELE"))).first(), QStringLiteral("dsp.dat"));
  EXPECT_FALSE(main.Exists(kNew + "/dsp.dat"));
}

// A satellite whose cards are linked in transport mode needs no DSP
// allocation, yet its DSP file is replaced by an empty one so that no
// allocation of an earlier configuration stays behind.
class GenerateSaveTransportTest : public SaveTest {
 protected:
  void SetUp() override {
    fx.BuildSatelliteFrame(1);
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = ? WHERE IDRACK = ?"), {kSatellite, fx.satRack});
    fx.inst.WriteSetting(QStringLiteral("FTP"), QStringLiteral("Passive"), QStringLiteral("0"));
  }
};

TEST_F(GenerateSaveTransportTest, TheSatelliteGetsAnEmptyDspFile) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  satellite.Write(kNew + "/dsp.cfg", "old allocation");
  auto gen = BuildForSave(true);
  ASSERT_EQ(gen->Satellites()->Count(), 1);
  EXPECT_EQ((*gen->Satellites())[0].MadiMode, 1);
  gen->SaveAll();
  EXPECT_TRUE(gen->SaveComplete());
  EXPECT_TRUE(BaseNames(Args(satellite, QStringLiteral("STOR"))).contains(QStringLiteral("dsp.cfg")));
  ASSERT_TRUE(satellite.Exists(kNew + "/dsp.cfg"));
  EXPECT_TRUE(satellite.Read(kNew + "/dsp.cfg").isEmpty());
}

TEST_F(GenerateSaveTest, WithoutUploadNothingIsTransferred) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  auto gen = BuildForSave(true, false);
  gen->SaveAll();
  gen->SaveNewConfigMarker();
  QString name = QStringLiteral("unchanged");
  gen->DoLoadFile(*gen->Inputs(), name);
  EXPECT_EQ(name, QStringLiteral("unchanged"));
  EXPECT_TRUE(gen->FTPConnections().empty());
  EXPECT_TRUE(main.Commands().isEmpty());
  EXPECT_TRUE(satellite.Commands().isEmpty());
  EXPECT_TRUE(gen->SaveComplete());
}

// A frame that cannot take the files: each of them is listed, the other
// frame is saved in full, and no file lands outside the folder.
// The satellite's folder is listed once, by a server with machine listings
// and by one with the long listing only: only the names of the delete list
// that it holds are deleted, in the list's order, and no name is asked
// for on its own.
class SatelliteClearingTest : public SaveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SatelliteClearingTest, OneListingThenTheHeldNamesInListOrder) {
  FtpServer::Options sat;
  if (!GetParam()) sat.WithoutMachineListing();
  ASSERT_NO_FATAL_FAILURE(StartServers({}, sat));
  for (const char* name : {"size.cfg", "knownClients", "inputs.cfg", "alarms.dat"})
    satellite.Write(kNew + '/' + QString::fromLatin1(name), "old");
  // A name of the list in other case is another file.
  satellite.Write(kNew + "/Version.cfg", "mine");
  auto gen = BuildForSave(true);
  gen->SaveAll();
  EXPECT_TRUE(gen->SaveComplete());
  EXPECT_EQ(BaseNames(Args(satellite, QStringLiteral("DELE"))),
            (QStringList{"inputs.cfg", "alarms.dat", "knownClients", "size.cfg"}));
  EXPECT_TRUE(Args(satellite, QStringLiteral("NLST")).isEmpty()) << Args(satellite, "NLST").join(' ').toStdString();
  EXPECT_EQ(satellite.Read(kNew + "/Version.cfg"), "mine");
  EXPECT_EQ(satellite.Read(kNew + "/knownClients"), QByteArray("127.0.0.1\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Listings, SatelliteClearingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Machine" : "Long"; });

struct TRefusalCase {
  const char* name;
  bool wrongPassword;
  bool refuseFolder;
};

class SaveRefusalTest : public SaveTest, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(SaveRefusalTest, EveryFileOfTheFrameIsReported) {
  FtpServer::Options sat;
  if (GetParam().wrongPassword) sat.password = QStringLiteral("another");
  if (GetParam().refuseFolder) sat.permissions.append({QStringLiteral("/home/config"), QStringLiteral("")});
  ASSERT_NO_FATAL_FAILURE(StartServers({}, sat));
  auto gen = BuildForSave(true);
  EXPECT_NO_THROW(gen->SaveAll());
  EXPECT_FALSE(gen->SaveComplete());
  EXPECT_EQ(gen->FailedFrames(), QStringList{kSatellite});
  QStringList written;
  for (const auto& f : gen->UnsavedFiles) {
    EXPECT_EQ(f.Address, kSatellite);
    EXPECT_FALSE(f.Reason.isEmpty());
    written << f.FileName;
  }
  // The delete list first, then every file of the satellite.
  EXPECT_EQ(written.mid(0, 39), TdmGenerateMXConfig::DeleteFrameFileNames());
  EXPECT_EQ(written.mid(39), kSatelliteOrder);
  EXPECT_TRUE(Args(satellite, QStringLiteral("STOR")).isEmpty());
  EXPECT_EQ(satellite.List(QStringLiteral("/")), QStringList{QStringLiteral("home")});
  EXPECT_EQ(BaseNames(Args(main, QStringLiteral("STOR"))), kMainOrder);
}

INSTANTIATE_TEST_SUITE_P(Frames, SaveRefusalTest,
                         ::testing::Values(TRefusalCase{"LogOnRefused", true, false},
                                           TRefusalCase{"FolderRefused", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerateSaveTest, AFileTheFrameRefusesEndsTheSaveAndIsReported) {
  // The frame lets the folder be entered and read, not written.
  ASSERT_NO_FATAL_FAILURE(StartServers(FtpServer::Options().WithPermission(kNew, QStringLiteral("elr"))));
  auto gen = BuildForSave(true);
  EXPECT_THROW(gen->SaveAll(), EGenerateError);
  ASSERT_EQ(gen->UnsavedFiles.size(), 1u);
  EXPECT_EQ(gen->UnsavedFiles[0].FileName, QStringLiteral("inputs.cfg"));
  EXPECT_EQ(gen->UnsavedFiles[0].Folder, kNew);
  EXPECT_EQ(gen->FailedFrames(), QStringList{kMain});
}

// The commit by FTP ([FTP] SENDCHECK off) on a frame prepared by hand.
class CommitFrameTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Setting("FTP", "SENDCHECK", "0");
  }
  std::unique_ptr<TdmGenerateMXConfig> Committer() {
    auto gen = MakeGenerator();
    gen->FTPPort = main.Port();
    gen->Upload = true;
    gen->NewConfig = true;
    return gen;
  }
  void Layout(bool live, bool old) {
    main.Write(kNew + "/inputs.cfg", "new");
    if (live) main.Write(QStringLiteral("/home/config/matrix/inputs.cfg"), "live");
    if (old) {
      main.Write(QStringLiteral("/home/config/matrix.old/inputs.cfg"), "older");
      main.Write(QStringLiteral("/home/config/matrix.old/cfiles/a.cfg"), "c");
      main.Write(QStringLiteral("/home/config/matrix.old/clog/a.log"), "l");
    }
  }
  QByteArray Live() const { return main.Read(QStringLiteral("/home/config/matrix/inputs.cfg")); }
  QByteArray Old() const { return main.Read(QStringLiteral("/home/config/matrix.old/inputs.cfg")); }
};

TEST_F(CommitFrameTest, NewBecomesLiveAndLiveBecomesOld) {
  struct TCase {
    bool live, old;
    QByteArray old_after;
  };
  ASSERT_NO_FATAL_FAILURE(StartServers());
  for (const TCase& c : {TCase{true, true, "live"}, TCase{true, false, "live"}, TCase{false, false, ""}}) {
    SCOPED_TRACE(testing::Message() << "live " << c.live << " old " << c.old);
    QDir(main.Local(QStringLiteral("/home/config"))).removeRecursively();
    Layout(c.live, c.old);
    auto gen = Committer();
    EXPECT_TRUE(gen->CommitFrame(kMain));
    EXPECT_EQ(Live(), "new");
    EXPECT_EQ(Old(), c.old_after);
    EXPECT_FALSE(main.Exists(kNew));
    EXPECT_FALSE(main.Exists(QStringLiteral("/home/config/matrix.old/cfiles")));
  }
}

TEST_F(CommitFrameTest, AnIncompleteNewConfigurationIsNotCommitted) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  Layout(true, false);
  auto gen = Committer();
  gen->SetHost(kMain);
  gen->SaveKnownClients(kMain, QStringLiteral("10.0.0.1"));
  ASSERT_TRUE(main.Exists(kNew + "/knownClients"));
  main.ClearCommands();
  QFile::remove(main.Local(kNew + "/knownClients"));
  EXPECT_FALSE(gen->CommitFrame(kMain));
  EXPECT_EQ(Live(), "live");
  EXPECT_TRUE(main.Exists(kNew + "/inputs.cfg"));
  EXPECT_TRUE(Args(main, QStringLiteral("RNFR")).isEmpty());
}

TEST_F(CommitFrameTest, AFailedLastRenamePutsTheLiveConfigurationBack) {
  // matrix.new can be read but not renamed.
  ASSERT_NO_FATAL_FAILURE(StartServers(FtpServer::Options().WithPermission(kNew, QStringLiteral("elr"))));
  Layout(true, false);
  auto gen = Committer();
  EXPECT_FALSE(gen->CommitFrame(kMain));
  EXPECT_EQ(Live(), "live");
  EXPECT_FALSE(main.Exists(QStringLiteral("/home/config/matrix.old")));
  EXPECT_EQ(main.Read(kNew + "/inputs.cfg"), "new");
}

TEST_F(CommitFrameTest, SendCheckOnLeavesTheFolders) {
  Setting("FTP", "SENDCHECK", "1");
  ASSERT_NO_FATAL_FAILURE(StartServers());
  Layout(true, false);
  auto gen = Committer();
  EXPECT_FALSE(gen->CommitFrame(kMain));
  EXPECT_EQ(Live(), "live");
  EXPECT_TRUE(main.Commands().isEmpty());
}

TEST_F(CommitFrameTest, SaveAllCommitsTheSatellite) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  satellite.Write(QStringLiteral("/home/config/matrix/inputs.cfg"), "live");
  auto gen = BuildForSave(true);
  gen->SaveAll();
  EXPECT_TRUE(gen->SaveComplete());
  const TMxSatellite& sat = (*gen->Satellites())[0];
  EXPECT_EQ(satellite.Read(QStringLiteral("/home/config/matrix/inputs.cfg")), Bytes(&sat.Inputs));
  EXPECT_EQ(satellite.Read(QStringLiteral("/home/config/matrix.old/inputs.cfg")), "live");
  EXPECT_FALSE(satellite.Exists(kNew));
  // The main frame is committed by the send, after its databases.
  EXPECT_TRUE(main.Exists(kNew + "/inputs.cfg"));
}

TEST_F(CommitFrameTest, ASatelliteThatWasNotCommittedIsReported) {
  ASSERT_NO_FATAL_FAILURE(StartServers({}, FtpServer::Options().WithPermission(kNew, QStringLiteral("elradmw"))));
  auto gen = BuildForSave(true);
  gen->SaveAll();
  EXPECT_TRUE(gen->UnsavedFiles.empty());
  EXPECT_EQ(gen->UncommittedFrames, QStringList{kSatellite});
  EXPECT_FALSE(gen->SaveComplete());
}

TEST_F(GenerateSaveTest, SwitchingSaveExportsBothFramesInOneSend) {
  UsePrivateFirebirdLocks();
  SwitchingDatabase db;
  ASSERT_FALSE(db.Path().isEmpty());
  fx.inst.WriteSetting(QStringLiteral("SWITCHING"), QStringLiteral("DBPATH"), db.Path());
  Setting("SWITCHING", "SAVE", "1");
  ASSERT_NO_FATAL_FAILURE(StartServers());
  auto gen = BuildForSave(true);
  TdmJQD jqd;
  jqd.OpenFrame(kMain, QStringLiteral("Fixture"));
  gen->JQD = &jqd;
  gen->SaveAll();
  // Nothing lands before the send commits.
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT COUNT(*) FROM FRAMES")), QStringLiteral("0"));
  jqd.Commit();
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IP, NAME FROM FRAMES ORDER BY IDFRAME")),
            QStringLiteral("127.0.0.1,Fixture;127.0.0.3,Remote"));
  const int satFrame = db.Rows(QStringLiteral("SELECT IDFRAME FROM FRAMES WHERE IP = ?"), {kSatellite}).toInt();
  const TMxSatellite& sat = (*gen->Satellites())[0];
  EXPECT_GT(db.Rows(QStringLiteral("SELECT COUNT(*) FROM Boards WHERE IdFrame = ?"), {satFrame}).toInt(), 0);
  EXPECT_LE(db.Rows(QStringLiteral("SELECT COUNT(*) FROM Boards WHERE IdFrame = ?"), {satFrame}).toInt(),
            sat.Backs.Count());
  EXPECT_GT(db.Rows(QStringLiteral("SELECT COUNT(*) FROM Linputs")).toInt(), 0);
}

TEST_F(GenerateSaveTest, FetchedCopiesGoToAPrivateFolderAndNeverOutliveTheFrames) {
  ASSERT_NO_FATAL_FAILURE(StartServers());
  TempDir temp;
  qputenv("TEMP", temp.path().toLocal8Bit());
  auto gen = BuildForSave(false, true);
  main.Write(QStringLiteral("/home/config/matrix/inputs.cfg"), "stored\r\n");
  QString path;
  gen->DoLoadFile(*gen->Inputs(), path);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_FALSE(path.startsWith(temp.path()));
  QFile copy(path);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "stored\r\n");
  copy.close();
  // Once the frame has no copy, the earlier one does not stand in for it.
  QFile::remove(main.Local(QStringLiteral("/home/config/matrix/inputs.cfg")));
  QString again = QStringLiteral("x");
  gen->DoLoadFile(*gen->Inputs(), again);
  EXPECT_TRUE(again.isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QDir(temp.path()).isEmpty());
  gen.reset();
  EXPECT_FALSE(QDir(QFileInfo(path).absolutePath()).exists());
  qunsetenv("TEMP");
}

TEST_F(GenerateSaveTest, KernelRouterBoardIsModel113) {
  auto gen = MakeGenerator();
  EXPECT_FALSE(gen->KernelHasRouterBoard());
  fx.AddBoard(7, 113);
  EXPECT_TRUE(gen->KernelHasRouterBoard());
}

}  // namespace
}  // namespace talmaro::test
