// The control station's database start-up against a real FTP server: the
// controller address (settings, command line, the address question and the
// ping), the fetch of the databases when the frame does not know the
// station, the marker and "CONFIG.NEW" it leaves, offline start-up, failed
// fetches that leave the data folder as it was, and saving the databases
// back into the frame.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTcpServer>
#include <deque>
#include <memory>
#include <optional>

#include "common/LoadProgress.h"
#include "common/SettingsKeys.h"
#include "control/core/udmSQLEngineLVC.h"
#include "database_ui/DialogQuestions.h"
#include "framesim/FrameSimulator.h"
#include "platform/IniFile.h"
#include "support/ArchiveTestUtil.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedProbe.h"
#include "support/TestUtil.h"
#include "support/db/CommitLoop.h"
#include "support/db/ScriptedQuestions.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {
namespace {

const QString kMatrix = framefolder::Live;
// The frame of these tests listens here; the ping of the scripted probe
// answers for it.
const QString kFrame = QStringLiteral("127.0.0.2");
const QByteArray kKernel = "kernel of the frame";
const QByteArray kBook = "book one of the frame";

QString Marker() { return QSysInfo::machineHostName() + ".LVC"; }

class DatabaseStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(program_.path(), "TalmaroLVC");
    WriteSettings();
    probe_->answering = {kFrame};
  }
  void TearDown() override {
    lvc_.reset();
    engine_.reset();
    server_.Stop();
    scope_.reset();
    QDir(MirrorFolder()).removeRecursively();
  }

  // A new settings file: [CONTROLLER] Connect=1 and IP = the test frame,
  // then the "SECTION/Key" values given.
  void WriteSettings(const QMap<QString, QString>& extra = {}) {
    QFile::remove(program_.file("TalmaroLVC.INI"));
    IniFile ini(program_.file("TalmaroLVC.INI"));
    ini.SetValue("REGISTRY", "UPDATED", "1");
    ini.SetValue("CONTROLLER", "Connect", "1");
    ini.SetValue("CONTROLLER", "IP", kFrame);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
      ini.SetValue(it.key().section('/', 0, 0), it.key().section('/', 1), it.value());
    ini.Save();
  }
  QString Setting(const QString& section, const QString& key) {
    TdsIni ini;
    return ini.ReadString(section, key, QString());
  }

  // A frame holding the packed kernel and book 1.
  void StartFrame(FtpServer::Options options = {}) {
    options.address = kFrame;
    if (options.password.isEmpty()) options.password = QString::fromLatin1(ini::FtpPassword.def);
    ASSERT_TRUE(server_.Start(options)) << server_.Error().toStdString();
    server_.Write(kMatrix + "/Kernel.cfg", MakeArchive({{"Kernel.zdb", kKernel}}));
    server_.Write(kMatrix + "/book1.cfg", MakeArchive({{"Book1.zdb", kBook}}));
  }

  TdmSQLEngineLVC& Make() {
    engine_ = std::make_unique<TdmSQLEngine>(std::make_shared<TDialogQuestions>());
    lvc_ = std::make_unique<TdmSQLEngineLVC>(*engine_);
    lvc_->FtpPort = server_.Port() ? server_.Port() : closedFtp_.port();
    return *lvc_;
  }
  TdmSQLEngineLVC& Start(const QStringList& arguments = {"TalmaroLVC"}) {
    TdmSQLEngineLVC& lvc = Make();
    lvc.DataModuleCreate(arguments);
    return lvc;
  }

  QString DataDir() const { return program_.file("matrix/"); }
  QStringList DataEntries() const {
    return QDir(DataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QByteArray Data(const QString& name) const { return program_.read("matrix/" + name); }
  // The permission bits of a file or folder of the program folder, -1
  // when it is not there.
  int Mode(const QString& name) const {
    struct stat st {};
    return ::stat(QFile::encodeName(program_.file(name)).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  }
  void WriteData(const QString& name, const QByteArray& bytes) { program_.write("matrix/" + name, bytes); }

  std::vector<ShownDialog> Shown(MsgDlgType type) const {
    std::vector<ShownDialog> out;
    for (const ShownDialog& d : Script().shown)
      if (d.kind == ShownDialog::Message && d.type == type) out.push_back(d);
    return out;
  }
  // What the start-up left for the main window's status bar (and logged):
  // a fetch that failed, or one that replaced the station's databases. No
  // box is shown for either: the start-up waits for nobody.
  QStringList Warnings() const {
    EXPECT_TRUE(Shown(MsgDlgType::Warning).empty()) << Script().Texts().join('\n').toStdString();
    return lvc_ && lvc_->StartupNotice.startsWith(TdmSQLEngineLVC::FetchFailedText()) ? QStringList{lvc_->StartupNotice}
                                                                                      : QStringList{};
  }
  QStringList ReplacedNotices() const {
    EXPECT_TRUE(Shown(MsgDlgType::Information).empty()) << Script().Texts().join('\n').toStdString();
    return lvc_ && !lvc_->KeptBackup().isEmpty() &&
                   lvc_->StartupNotice == TdmSQLEngineLVC::ReplacedText(lvc_->KeptBackup())
               ? QStringList{lvc_->StartupNotice}
               : QStringList{};
  }

  ScopedProbe probe_;
  TempDir program_;
  FtpServer server_;
  // The FTP port of a frame that never served FTP.
  ClosedTcpPort closedFtp_;
  std::unique_ptr<ProgramPathScope> scope_;
  std::unique_ptr<TdmSQLEngine> engine_;
  std::unique_ptr<TdmSQLEngineLVC> lvc_;
};

// --- the fetch --------------------------------------------------------------------------

TEST_F(DatabaseStartup, AnUnknownStationFetchesTheDatabasesAndLeavesItsMarker) {
  StartFrame();
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  TdmSQLEngineLVC& lvc = Start();
  EXPECT_TRUE(engine_->Ready);
  EXPECT_FALSE(engine_->Offline);
  EXPECT_EQ(engine_->ControllerHost, kFrame);
  EXPECT_EQ(engine_->DataDir, DataDir());
  EXPECT_TRUE(Script().shown.empty()) << "an answering frame is not asked for";
  EXPECT_EQ(probe_->asked, QStringList{kFrame});

  EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"})) << "archives unpacked and removed";
  EXPECT_EQ(Data("Kernel.zdb"), kKernel);
  EXPECT_EQ(Data("Book1.zdb"), kBook);

  EXPECT_TRUE(server_.Exists(kMatrix + "/" + Marker()));
  EXPECT_EQ(server_.Read(kMatrix + "/" + Marker()), QByteArray());
  const QByteArray configNew = server_.Read(kMatrix + "/CONFIG.NEW");
  const auto m = QRegularExpression("^(\\d{14})#\r\n$").match(QString::fromLatin1(configNew));
  ASSERT_TRUE(m.hasMatch()) << configNew.toStdString();
  const QDateTime written = QDateTime::fromString(m.captured(1), "yyyyMMddhhmmss");
  EXPECT_GE(written, before.addSecs(-1));
  EXPECT_LE(written, QDateTime::currentDateTime().addSecs(1));
  EXPECT_TRUE(lvc.LastError().isEmpty()) << lvc.LastError().toStdString();
}

TEST_F(DatabaseStartup, AKnownStationStartsWithoutDownloading) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  WriteData("Kernel.zdb", "local kernel");
  Start();
  EXPECT_TRUE(engine_->Ready);
  EXPECT_TRUE(server_.Commands().contains("NLST " + Marker()));
  EXPECT_FALSE(server_.Verbs().contains("RETR"));
  EXPECT_FALSE(server_.Verbs().contains("STOR"));
  EXPECT_FALSE(server_.Exists(kMatrix + "/CONFIG.NEW"));
  EXPECT_EQ(DataEntries(), QStringList{"Kernel.zdb"});
  EXPECT_EQ(Data("Kernel.zdb"), "local kernel");
}

TEST_F(DatabaseStartup, LoadingFromTheFrameFetchesAgainAndRewritesTheMarkers) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  TdmSQLEngineLVC& lvc = Start();
  ASSERT_FALSE(server_.Verbs().contains("RETR"));
  EXPECT_TRUE(lvc.LoadDataFromFrame(true));
  EXPECT_EQ(Data("Kernel.zdb"), kKernel);
  EXPECT_TRUE(server_.Exists(kMatrix + "/" + Marker()));
  EXPECT_TRUE(server_.Exists(kMatrix + "/CONFIG.NEW"));
}

// The views and settings an operator saved, and an engineer's work saved
// and not yet sent, live in the station's databases: a fetch that puts the
// frame's in their place first keeps every database of the data folder as a
// configuration backup in the program's "Backup/" folder, and says so, with
// the backup's path, once; a first fetch into an empty folder replaces
// nothing, keeps nothing and says nothing. Fetches within one second keep
// one backup each.
TEST_F(DatabaseStartup, AFetchThatReplacesTheStationsDatabasesKeepsThemAndSaysSoOnce) {
  struct Case {
    const char* what;
    QStringList held;  // the station's databases before the fetch
    bool told;
  } cases[] = {
      {"empty data folder", {}, false},
      {"a kernel and a book", {"Kernel.zdb", "Book1.zdb"}, true},
      {"a book alone", {"Book1.zdb"}, true},
      {"a kernel and two books, again at once", {"Kernel.zdb", "Book1.zdb", "Book2.zdb"}, true},
  };
  QStringList backups;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script().Reset();
    QDir(DataDir()).removeRecursively();
    QMap<QString, QByteArray> held;
    for (const QString& name : c.held) {
      held[name] = "the station's own " + name.toUtf8();
      WriteData(name, held[name]);
    }
    StartFrame();
    LogCapture log;
    Start();
    EXPECT_EQ(Data("Kernel.zdb"), kKernel);
    EXPECT_EQ(Data("Book1.zdb"), kBook);
    const QStringList notices = ReplacedNotices();
    EXPECT_EQ(notices.size(), c.told ? 1 : 0);
    EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
    const QStringList now = QDir(program_.file("Backup")).entryList({"BCK-*.Talmaro"}, QDir::Files, QDir::Name);
    EXPECT_EQ(now.size(), backups.size() + (c.told ? 1 : 0)) << now.join(' ').toStdString();
    if (!notices.empty()) {
      const QString kept = lvc_->KeptBackup();
      EXPECT_TRUE(notices[0].contains(program_.file("Backup/"))) << notices[0].toStdString();
      EXPECT_TRUE(QRegularExpression("/BCK-\\d{8}-\\d{6}\\.Talmaro$").match(kept).hasMatch()) << kept.toStdString();
      EXPECT_FALSE(backups.contains(kept));
      backups << kept;
      QFile archive(kept);
      ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
      EXPECT_EQ(ReadArchive(archive.readAll()), held) << "the backup keeps what the station held";
      EXPECT_EQ(Mode("Backup"), 0700);
      EXPECT_FALSE(LogCapture::Infos("talmaro.link").filter(QDir::toNativeSeparators(kept)).isEmpty())
          << LogCapture::Infos("talmaro.link").join('\n').toStdString();
    }
    lvc_.reset();
    engine_.reset();
    server_.Stop();
    QFile::remove(server_.Local(kMatrix + "/" + Marker()));
  }
}

// Databases that cannot be kept (no backup folder can be made: a file
// stands in its place) are not replaced: the station keeps them, says why,
// and the frame gets no marker, so that the next start fetches again.
TEST_F(DatabaseStartup, DatabasesThatCannotBeKeptAreNotReplaced) {
  WriteData("Kernel.zdb", "the station's own kernel");
  program_.write("Backup", "a file where the backup folder goes");
  StartFrame();
  Start();
  EXPECT_EQ(Data("Kernel.zdb"), "the station's own kernel");
  EXPECT_EQ(DataEntries(), QStringList{"Kernel.zdb"});
  EXPECT_FALSE(server_.Exists(kMatrix + "/" + Marker()));
  const QStringList warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("could not be kept in a backup")) << warnings[0].toStdString();
  EXPECT_TRUE(ReplacedNotices().empty());
}

// The databases hold scrambled passwords: a data folder the fetch makes is
// the user's alone, and so are new databases; what exists keeps its mode,
// and a replaced database the mode of the one it replaces.
TEST_F(DatabaseStartup, FetchedFilesAreTheUsersOwn) {
  const auto mode = [&](const QString& name) { return Mode(name); };
  StartFrame();
  Start();
  EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_EQ(mode("matrix"), 0700);
  EXPECT_EQ(mode("matrix/Kernel.zdb"), 0600);
  EXPECT_EQ(mode("matrix/Book1.zdb"), 0600);
  lvc_.reset();
  engine_.reset();
  server_.Stop();

  QDir(DataDir()).removeRecursively();
  WriteData("Kernel.zdb", "old kernel");
  ASSERT_EQ(::chmod(QFile::encodeName(DataDir()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(program_.file("matrix/Kernel.zdb")).constData(), 0640), 0);
  QFile::remove(server_.Local(kMatrix + "/" + Marker()));
  StartFrame();
  Start();
  EXPECT_EQ(Data("Kernel.zdb"), kKernel);
  EXPECT_EQ(mode("matrix"), 0755);
  EXPECT_EQ(mode("matrix/Kernel.zdb"), 0640);
  EXPECT_EQ(mode("matrix/Book1.zdb"), 0600);
}

// A station's first start takes the lock of its data folder before any
// fetch: a folder it makes for that is the user's alone, as the fetch
// would make it; one that is there keeps its mode.
TEST_F(DatabaseStartup, TheLockMakesANewDataFolderTheUsersOwn) {
  struct Case {
    const char* what;
    int before;  // -1: not there
    int after;
  };
  for (const Case& c : {Case{"not there", -1, 0700}, Case{"there", 0755, 0755}}) {
    SCOPED_TRACE(c.what);
    QDir(DataDir()).removeRecursively();
    if (c.before >= 0) {
      ASSERT_TRUE(QDir().mkpath(DataDir()));
      ASSERT_EQ(::chmod(QFile::encodeName(DataDir()).constData(), static_cast<mode_t>(c.before)), 0);
    }
    ASSERT_TRUE(Make().LockDataFolder());
    EXPECT_EQ(Mode("matrix"), c.after);
    lvc_.reset();
    engine_.reset();
  }
}

// What fetches cut off by a crash (kill -9) left in the data folder: a
// staging folder whose download did not finish goes; one whose databases
// had all arrived (its marker written) is finished, so that a crash between
// putting the kernel and the book in place never leaves a mixed pair; one a
// running fetch holds, and folders of other names, stay.
TEST_F(DatabaseStartup, StartUpClearsOrFinishesWhatCutOffFetchesLeft) {
  const auto stage = [&](const QString& folder, const QMap<QString, QByteArray>& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) WriteData(folder + '/' + it.key(), it.value());
  };
  WriteData("Kernel.zdb", "new kernel");  // renamed before the crash
  WriteData("Book1.zdb", "old book");
  stage(".fetch-Ab3xYz", {{"Book1.zdb", "new book"}, {".complete", ""}});
  stage(".fetch-Q1w2E3", {{"Kernel.zdb", "half a kern"}});
  stage(".fetch-Held01", {{"Kernel.zdb", "still coming"}});
  stage(".fetch-keep-me", {{"x", "not a staging folder"}});
  stage("notes", {{"x", "the user's"}});
  const QByteArray held = QFile::encodeName(program_.file("matrix/.fetch-Held01"));
  const int fd = ::open(held.constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  WriteSettings({{"CONTROLLER/Connect", "0"}});
  Start();
  ::close(fd);
  EXPECT_EQ(DataEntries(), (QStringList{".fetch-Held01", ".fetch-keep-me", "Book1.zdb", "Kernel.zdb", "notes"}));
  EXPECT_EQ(Data("Kernel.zdb"), "new kernel");
  EXPECT_EQ(Data("Book1.zdb"), "new book");
}

TEST_F(DatabaseStartup, AnOlderFrameWithPlainDatabaseFiles) {
  StartFrame();
  QFile::remove(server_.Local(kMatrix + "/Kernel.cfg"));
  QFile::remove(server_.Local(kMatrix + "/book1.cfg"));
  server_.Write(kMatrix + "/Kernel.zdb", "plain kernel");
  server_.Write(kMatrix + "/Book1.zdb", "plain book");
  server_.Write(kMatrix + "/notes.txt", "not a database");
  Start();
  EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_EQ(Data("Kernel.zdb"), "plain kernel");
  EXPECT_EQ(Data("Book1.zdb"), "plain book");
  EXPECT_TRUE(server_.Exists(kMatrix + "/" + Marker()));
}

TEST_F(DatabaseStartup, DatabasesPackedOnACaseBlindSystemGetTheNamesTheEngineOpens) {
  StartFrame();
  server_.Write(kMatrix + "/Kernel.cfg", MakeArchive({{"kernel.zdb", kKernel}}));
  server_.Write(kMatrix + "/book1.cfg", MakeArchive({{"book1.zdb", kBook}}));
  Start();
  EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_EQ(Data("Book1.zdb"), kBook);
}

// A station that holds a kernel fetches at its creation all the same,
// before the kernel is opened (its operator logs on against the frame's
// users), but it never replaces a database another program has open; the
// next start fetches.
TEST_F(DatabaseStartup, AStationWithAKernelFetchesAtOnceButNotUnderAnotherProgram) {
  QDir().mkpath(DataDir());
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TALMARO_BINARY_DIR") + "/bin/matrix/Empty/EmptyKernel.zdb",
                          DataDir() + "Kernel.zdb"));
  QFile::setPermissions(DataDir() + "Kernel.zdb", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QByteArray local = Data("Kernel.zdb");
  StartFrame();
  {
    QProcess reader;
    reader.setStandardInputFile(DataDir() + "Kernel.zdb");
    reader.start("sleep", {"600"});
    ASSERT_TRUE(reader.waitForStarted(10000));
    const qint64 readerPid = reader.processId();
    Start();
    reader.kill();
    reader.waitForFinished(10000);
    EXPECT_TRUE(engine_->Ready) << "the start-up goes on with the local databases";
    EXPECT_FALSE(engine_->KernelConnected()) << "the fetch comes before the kernel is opened";
    EXPECT_TRUE(server_.Verbs().contains("RETR")) << "the frame's databases were fetched to be put in place";
    EXPECT_EQ(Data("Kernel.zdb"), local);
    EXPECT_EQ(DataEntries(), QStringList{"Kernel.zdb"});
    EXPECT_FALSE(server_.Exists(kMatrix + "/" + Marker()));
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("is open in sleep (process %1)").arg(readerPid)))
        << warnings[0].toStdString();
  }
  lvc_.reset();
  engine_.reset();
  Script().Reset();
  Start();
  EXPECT_FALSE(engine_->KernelConnected());
  EXPECT_EQ(Data("Kernel.zdb"), kKernel);
  EXPECT_EQ(Data("Book1.zdb"), kBook);
  EXPECT_TRUE(server_.Exists(kMatrix + "/" + Marker()));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(ReplacedNotices().size(), 1);
}

// --- failures --------------------------------------------------------------------------

TEST_F(DatabaseStartup, AFailedFetchLeavesTheDataFolderAsItWas) {
  QByteArray noise(60000, '\0');
  for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->generate());
  const QByteArray bigBook = MakeArchive({{"Book1.zdb", noise}});
  const QByteArray kernelArchive = MakeArchive({{"Kernel.zdb", kKernel}});
  struct Case {
    const char* name;
    FtpServer::Options options;
    std::function<void(FtpServer&)> spoil;
    const char* reason;
  } cases[] = {
      {"truncated kernel archive",
       {},
       [&](FtpServer& s) { s.Write(kMatrix + "/Kernel.cfg", kernelArchive.left(kernelArchive.size() - 20)); },
       "damaged"},
      // The kernel arrives whole; the book breaks off: the kernel is not
      // put in place either.
      {"book breaks off", FtpServer::Options().FailReadAfter("book1.cfg", 2000),
       [&](FtpServer& s) { s.Write(kMatrix + "/book1.cfg", bigBook); }, "broke off"},
      {"archive with a climbing name",
       {},
       [&](FtpServer& s) {
         s.Write(kMatrix + "/book1.cfg", MakeRawArchive({{"Book1.zdb", "evil"}, {"../escape.txt", "x"}}));
       },
       "damaged"},
      {"wrong password", FtpServer::Options().WithPassword("not the setting"), nullptr, "refused the FTP log-on"},
      {"refused folder", FtpServer::Options().WithPermission("/home/config/matrix", ""), nullptr, "refused access"},
      {"frame gone", {}, [](FtpServer& s) { s.Stop(); }, "does not answer"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    QDir(DataDir()).removeRecursively();
    WriteData("Kernel.zdb", "old kernel");
    WriteData("Book1.zdb", "old book");
    StartFrame(c.options);
    if (c.spoil) c.spoil(server_);
    Start();
    EXPECT_TRUE(engine_->Ready) << "the start-up goes on with the local databases";
    EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
    EXPECT_EQ(Data("Kernel.zdb"), "old kernel");
    EXPECT_EQ(Data("Book1.zdb"), "old book");
    EXPECT_FALSE(QFile::exists(program_.file("escape.txt")));
    EXPECT_FALSE(server_.Exists(kMatrix + "/" + Marker())) << "the station fetches again next time";
    EXPECT_FALSE(server_.Exists(kMatrix + "/CONFIG.NEW"));
    const QStringList warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(ReplacedNotices().empty()) << "nothing was replaced";
    EXPECT_TRUE(warnings[0].startsWith("The databases could not be fetched from the frame"));
    EXPECT_TRUE(warnings[0].contains(c.reason)) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QString::fromLatin1(ini::FtpPassword.def)));
    lvc_.reset();
    engine_.reset();
    server_.Stop();
  }
}

TEST_F(DatabaseStartup, AMarkerTheFrameRefusesIsPassedOverSilently) {
  // The frame lets the station read but not write.
  StartFrame(FtpServer::Options().WithPermission("/home/config/matrix", "elr"));
  TdmSQLEngineLVC& lvc = Start();
  EXPECT_TRUE(engine_->Ready);
  EXPECT_EQ(DataEntries(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_FALSE(server_.Exists(kMatrix + "/" + Marker()));
  EXPECT_FALSE(server_.Exists(kMatrix + "/CONFIG.NEW"));
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_TRUE(lvc.LastError().contains("refused to store")) << lvc.LastError().toStdString();
}

// --- the controller address --------------------------------------------------------------

TEST_F(DatabaseStartup, ControllerAddressFromSettingsCommandLineOrQuestion) {
  struct Case {
    const char* name;
    QStringList arguments;
    QString configured;
    std::deque<ScriptedDialogs::InputAnswer> typed;
    bool ready;
    QString host;
    QStringList pinged;
    QStringList messages;
    QString storedAfter;
  } cases[] = {
      {"settings", {"TalmaroLVC"}, kFrame, {}, true, kFrame, {kFrame}, {}, kFrame},
      {"three parameters: the third, the settings unread",
       {"TalmaroLVC", "user", "secret", kFrame},
       "127.0.0.9",
       {},
       true,
       kFrame,
       {kFrame},
       {},
       "127.0.0.9"},
      {"one parameter: no address, asked",
       {"TalmaroLVC", "user"},
       "127.0.0.9",
       {{true, kFrame}},
       true,
       kFrame,
       {kFrame},
       {},
       kFrame},
      {"the default address is asked for without a ping",
       {"TalmaroLVC"},
       "127.0.0.1",
       {{true, kFrame}},
       true,
       kFrame,
       {kFrame},
       {},
       kFrame},
      {"not answering, then two bad answers",
       {"TalmaroLVC"},
       "127.0.0.9",
       {{true, "frame one"}, {true, "127.0.0.8"}, {true, kFrame}},
       true,
       kFrame,
       {"127.0.0.9", "127.0.0.8", kFrame},
       {"Enter valid IP or check your network connection.", "Frame not found at the given IP !"},
       kFrame},
      {"cancelled", {"TalmaroLVC"}, "127.0.0.9", {{false, {}}}, false, "", {"127.0.0.9"}, {}, "127.0.0.9"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    Script().inputs = c.typed;
    probe_->asked.clear();
    WriteSettings({{"CONTROLLER/IP", c.configured}});
    StartFrame();
    server_.Write(kMatrix + "/" + Marker(), "");
    Start(c.arguments);
    EXPECT_EQ(engine_->Ready, c.ready);
    EXPECT_EQ(engine_->ControllerHost, c.host);
    EXPECT_EQ(probe_->asked, c.pinged);
    QStringList messages;
    int questions = 0;
    for (const ShownDialog& d : Script().shown) {
      if (d.kind == ShownDialog::Input) {
        ++questions;
        EXPECT_EQ(d.text, "Master Frame IP :");
        EXPECT_EQ(d.caption, "Frame IP - " + (c.arguments.size() == 2 ? QString() : c.configured));
      } else {
        messages << d.text;
      }
    }
    EXPECT_EQ(questions, static_cast<int>(c.typed.size()));
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(Setting("CONTROLLER", "IP"), c.storedAfter);
    // A cancelled start-up never reaches the frame.
    EXPECT_EQ(server_.Verbs().contains("CONNECT"), c.ready);
    lvc_.reset();
    engine_.reset();
    server_.Stop();
  }
}

// The controller's address is an answer the start-up requires. Nobody to
// ask gives it up: the start-up stops (the data layer logs the question,
// the link why it stops), the settings keep their address and the frame is
// never reached. A user asked through the engine's questions sees the
// prompt under a caption naming the address tried, is told what was wrong
// with an answer, and the start-up goes on with a good one.
TEST_F(DatabaseStartup, TheControllerAddressIsAskedThroughTheEngine) {
  const QString caption = "Frame IP - 127.0.0.9";
  const struct {
    const char* name;
    bool user;
    std::deque<std::optional<QString>> typed;
    bool ready;
    QStringList asked;  // prompts and notices, in order
  } cases[] = {
      {"nobody to ask", false, {}, false, {}},
      {"a user who gives up", true, {std::nullopt}, false, {"Master Frame IP :"}},
      {"a user who mistypes, then answers",
       true,
       {QString("frame one"), QString(kFrame)},
       true,
       {"Master Frame IP :", "Enter valid IP or check your network connection.", "Master Frame IP :"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    WriteSettings({{"CONTROLLER/IP", "127.0.0.9"}});
    StartFrame();
    server_.Write(kMatrix + "/" + Marker(), "");
    TdmSQLEngineLVC& lvc = Make();
    auto user = std::make_shared<ScriptedQuestions>();
    user->inputs = c.typed;
    engine_->SetQuestions(c.user ? user : nullptr);
    LogCapture log;
    lvc.DataModuleCreate({"TalmaroLVC"});
    EXPECT_EQ(engine_->Ready, c.ready);
    EXPECT_EQ(engine_->ControllerHost, c.ready ? kFrame : QString());
    EXPECT_EQ(Setting("CONTROLLER", "IP"), c.ready ? kFrame : QString("127.0.0.9"));
    EXPECT_EQ(server_.Verbs().contains("CONNECT"), c.ready);
    EXPECT_EQ(user->Texts(), c.asked);
    for (const ScriptedQuestions::TAsked& a : user->asked) {
      if (a.kind == ScriptedQuestions::TAsked::Input) {
        EXPECT_EQ(a.caption, caption);
      }
    }
    const QStringList stops = LogCapture::Warnings("talmaro.link").filter("the start-up stops");
    EXPECT_EQ(stops.size(), c.ready ? 0 : 1);
    EXPECT_EQ(
        LogCapture::Warnings("talmaro.db").contains("nobody to ask: " + caption + " Master Frame IP : - given up"),
        !c.user);
    // Nothing went past the engine to a box of its own.
    EXPECT_TRUE(Script().shown.empty());
    lvc_.reset();
    engine_.reset();
    server_.Stop();
  }
}

// On a system that refuses ICMP echo (a container whose ping group range
// is empty, no right to raw sockets), the frame is looked for on its command
// port: a listening controller is found, a closed port counts as absent and
// the address is asked for.
TEST_F(DatabaseStartup, WithIcmpRefusedTheFrameIsFoundOnItsCommandPort) {
  TProbeSteps tcpOnly;
  tcpOnly.DatagramIcmp = false;
  tcpOnly.RawIcmp = false;
  auto scripted = SetHostProbe(std::make_unique<StepProbe>(tcpOnly));
  sim::TFrameSimulator frame;
  ASSERT_TRUE(frame.Start(QHostAddress(kFrame), 0, 0)) << frame.ListenError().toStdString();
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");

  WriteSettings({{"CONTROLLER/PORT", QString::number(frame.CommandPort())}});
  Start();
  EXPECT_TRUE(engine_->Ready);
  EXPECT_EQ(engine_->ControllerHost, kFrame);
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return frame.ConnectionAttempts() == 1; })) << "the probe's connection";
  lvc_.reset();
  engine_.reset();

  // Nothing listens on the port: not found, and the address is asked for.
  const ClosedTcpPort closed;
  WriteSettings({{"CONTROLLER/PORT", QString::number(closed.port())}});
  Script().inputs = {{false, {}}};
  Start();
  EXPECT_FALSE(engine_->Ready);
  EXPECT_EQ(Script().shown.size(), 1u);
  SetHostProbe(std::move(scripted));
}

TEST_F(DatabaseStartup, OfflineTouchesNeitherPingNorFtpNorTcp) {
  QTcpServer controller;
  ASSERT_TRUE(controller.listen(QHostAddress(kFrame), 0)) << controller.errorString().toStdString();
  StartFrame();
  WriteSettings({{"CONTROLLER/Connect", "0"}, {"CONTROLLER/PORT", QString::number(controller.serverPort())}});
  Start({"TalmaroLVC", "user", "secret", kFrame});
  EXPECT_TRUE(engine_->Ready);
  EXPECT_TRUE(engine_->Offline);
  EXPECT_TRUE(engine_->ControllerHost.isEmpty());
  EXPECT_EQ(engine_->DataDir, DataDir());
  EXPECT_TRUE(probe_->asked.isEmpty());
  EXPECT_TRUE(Script().shown.empty());
  QCoreApplication::processEvents();
  EXPECT_FALSE(controller.hasPendingConnections());
  EXPECT_TRUE(server_.Commands().isEmpty());
}

TEST_F(DatabaseStartup, AFrameAnsweringThePingButNotFtpStartsWithTheLocalDatabases) {
  // Nothing listens on the FTP port of the frame.
  WriteData("Kernel.zdb", "local kernel");
  TdmSQLEngineLVC& lvc = Start();
  EXPECT_TRUE(engine_->Ready);
  EXPECT_FALSE(lvc.StationMarkerExists());
  EXPECT_EQ(Data("Kernel.zdb"), "local kernel");
  ASSERT_EQ(Warnings().size(), 1);
  EXPECT_TRUE(Warnings()[0].contains("does not answer on its FTP port")) << Warnings()[0].toStdString();
}

// --- saving into the frame ----------------------------------------------------------------

class SavingIntoTheFrame : public DatabaseStartup {
 protected:
  // A kernel from the template with books 4 (active) and 5, and their files.
  void MakeLocalDatabases() {
    const QString kernelTemplate = qEnvironmentVariable("TALMARO_BINARY_DIR") + "/bin/matrix/Empty/EmptyKernel.zdb";
    QDir().mkpath(DataDir());
    ASSERT_TRUE(QFile::copy(kernelTemplate, DataDir() + "Kernel.zdb"));
    QFile::setPermissions(DataDir() + "Kernel.zdb", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "save-test");
      db.setDatabaseName(DataDir() + "Kernel.zdb");
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("INSERT INTO BOOKS (IDBOOK, NAME, IsActive) VALUES (4, 'four', -1), (5, 'five', 0)"));
      db.close();
    }
    QSqlDatabase::removeDatabase("save-test");
    WriteData("Book4.zdb", "book four");
    WriteData("Book5.zdb", "book five");
  }
};

TEST_F(SavingIntoTheFrame, PacksAndUploadsTheKernelAndTheActiveBook) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  MakeLocalDatabases();
  for (bool kernelOpen : {true, false}) {
    SCOPED_TRACE(kernelOpen ? "kernel open" : "connections closed");
    TdmSQLEngineLVC& lvc = Start();
    if (kernelOpen) engine_->OpenKernel();
    ASSERT_EQ(engine_->KernelConnected(), kernelOpen);
    EXPECT_EQ(lvc.ActiveBookArchiveName(true), "book4.cfg");
    EXPECT_EQ(lvc.ActiveBookArchiveName(false), "book4.zdb");
    server_.Write(kMatrix + "/Kernel.cfg", "an older kernel archive");
    const QByteArray kernel = Data("Kernel.zdb");
    EXPECT_TRUE(lvc.SaveDataFilesToFrame()) << lvc.LastError().toStdString();
    EXPECT_EQ(ReadArchive(server_.Read(kMatrix + "/Kernel.cfg")), (QMap<QString, QByteArray>{{"Kernel.zdb", kernel}}));
    EXPECT_EQ(ReadArchive(server_.Read(kMatrix + "/book4.cfg")),
              (QMap<QString, QByteArray>{{"Book4.zdb", "book four"}}));
    EXPECT_FALSE(server_.Exists(kMatrix + "/book5.cfg"));
    EXPECT_EQ(DataEntries(), (QStringList{"Book4.zdb", "Book5.zdb", "Kernel.zdb"})) << "no archive left behind";
    EXPECT_EQ(engine_->KernelConnected(), kernelOpen) << "connected again as it was";
    lvc_.reset();
    engine_.reset();
  }
}

// The engineer's program may be committing to the kernel while the station
// saves it into the frame: every kernel the frame gets is one committed
// state, whole.
TEST_F(SavingIntoTheFrame, AKernelAnotherProcessCommitsToReachesTheFrameWhole) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  MakeLocalDatabases();
  TdmSQLEngineLVC& lvc = Start();
  CommitLoop committer(DataDir() + "Kernel.zdb", 100000, kProgramsPauseMs);
  TempDir received;
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(committer.NextCommit()) << committer.Errors().toStdString();
    ASSERT_TRUE(lvc.SaveDataFilesToFrame()) << lvc.LastError().toStdString();
    const QMap<QString, QByteArray> files = ReadArchive(server_.Read(kMatrix + "/Kernel.cfg"));
    ASSERT_TRUE(files.contains("Kernel.zdb"));
    ExpectWholeChurn(received.write(QStringLiteral("Kernel%1.zdb").arg(n), files.value("Kernel.zdb")));
  }
  EXPECT_TRUE(committer.NextCommit()) << "it committed all along: " << committer.Errors().toStdString();
}

TEST_F(SavingIntoTheFrame, FailuresAreReported) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  MakeLocalDatabases();
  {
    Start();
    engine_->OpenKernel();
    engine_->ExecSQL("UPDATE BOOKS SET IsActive = 0", false);
  }
  EXPECT_FALSE(lvc_->SaveDataFilesToFrame());
  EXPECT_EQ(lvc_->LastError(), "No Active Book found.");
  EXPECT_EQ(ReadArchive(server_.Read(kMatrix + "/Kernel.cfg")).value("Kernel.zdb"), kKernel)
      << "the frame keeps what it had";

  server_.Stop();
  EXPECT_FALSE(lvc_->SaveDataFilesToFrame());
  EXPECT_TRUE(lvc_->LastError().contains("does not answer")) << lvc_->LastError().toStdString();
}

// What the start-up's windows were asked to show.
struct StartupWindowRecord {
  QStringList searched;  // the address of each search window
  int searchWindowsOpen = 0;
  QList<bool> animated;  // of each progress window
  QStringList statuses;
  int progressWindowsOpen = 0;
};

class RecordingSearchWindow final : public QObject {
 public:
  RecordingSearchWindow(StartupWindowRecord& record, const QString& address) : record_(record) {
    record_.searched << address;
    ++record_.searchWindowsOpen;
  }
  ~RecordingSearchWindow() override { --record_.searchWindowsOpen; }

 private:
  StartupWindowRecord& record_;
};

class RecordingProgressWindow final : public TLoadProgress {
 public:
  RecordingProgressWindow(StartupWindowRecord& record, bool animate) : record_(record) {
    record_.animated << animate;
    ++record_.progressWindowsOpen;
  }
  ~RecordingProgressWindow() override { --record_.progressWindowsOpen; }
  void SetStatus(const QString& text, bool hideGauge) override {
    record_.statuses << text + (hideGauge ? "" : " (with gauge)");
  }
  void SetMax(int) override {}
  void SetProgress(int) override {}
  void Repaint() override {}

 private:
  StartupWindowRecord& record_;
};

// The window layer's makers (or none) for the test's lifetime; those it
// replaced are put back.
class StartupWindowMakers {
 public:
  StartupWindowMakers(THostSearchWindowMaker search, TLoadProgressWindowMaker progress)
      : search_(SetHostSearchWindowMaker(std::move(search))),
        progress_(SetLoadProgressWindowMaker(std::move(progress))) {}
  ~StartupWindowMakers() {
    SetHostSearchWindowMaker(std::move(search_));
    SetLoadProgressWindowMaker(std::move(progress_));
  }
  StartupWindowMakers(const StartupWindowMakers&) = delete;
  StartupWindowMakers& operator=(const StartupWindowMakers&) = delete;

 private:
  THostSearchWindowMaker search_;
  TLoadProgressWindowMaker progress_;
};

// The data module shows the start-up's windows through the makers the window
// layer sets; a program without them searches and transfers all the same,
// and its log tells each step instead.
TEST_F(SavingIntoTheFrame, TheSearchAndTheTransfersShowWindowsOrAreLogged) {
  StartFrame();
  server_.Write(kMatrix + "/" + Marker(), "");
  MakeLocalDatabases();
  // The start-up reads (a known station: no fetch), then the saving and
  // the loading of the menu commands.
  const QStringList steps = {"Reading data files ...", "Saving data files ...", "Reading data files ...",
                             "Generating " + Marker() + " file", "Generating CONFIG.NEW file"};
  for (bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "with the window layer" : "without windows");
    StartupWindowRecord record;
    StartupWindowMakers makers(windows
                                   ? THostSearchWindowMaker([&](const QString& address) -> std::unique_ptr<QObject> {
                                       return std::make_unique<RecordingSearchWindow>(record, address);
                                     })
                                   : THostSearchWindowMaker(),
                               windows ? TLoadProgressWindowMaker([&](bool animate) -> std::unique_ptr<TLoadProgress> {
                                 return std::make_unique<RecordingProgressWindow>(record, animate);
                               })
                                       : TLoadProgressWindowMaker());
    LogCapture log;
    probe_->asked.clear();
    TdmSQLEngineLVC& lvc = Start();
    EXPECT_TRUE(engine_->Ready);
    EXPECT_EQ(probe_->asked, QStringList{kFrame}) << "the search runs either way";
    EXPECT_TRUE(lvc.SaveDataFilesToFrame()) << lvc.LastError().toStdString();
    EXPECT_TRUE(lvc.LoadDataFromFrame(true)) << lvc.LastError().toStdString();

    const QStringList logged = LogCapture::Infos("talmaro.link");
    if (windows) {
      EXPECT_EQ(record.searched, QStringList{kFrame});
      EXPECT_EQ(record.animated, (QList<bool>{true, true, true}));
      EXPECT_EQ(record.statuses, steps) << "each step on its window, the gauge hidden";
      EXPECT_EQ(record.searchWindowsOpen, 0);
      EXPECT_EQ(record.progressWindowsOpen, 0) << "each window goes with its step";
      for (const QString& step : steps) EXPECT_FALSE(logged.contains(step)) << step.toStdString();
      EXPECT_FALSE(logged.contains("Looking for the frame controller at " + kFrame));
    } else {
      EXPECT_TRUE(record.searched.isEmpty());
      EXPECT_TRUE(record.statuses.isEmpty());
      for (const QString& step : steps) EXPECT_TRUE(logged.contains(step)) << step.toStdString();
      EXPECT_TRUE(logged.contains("Looking for the frame controller at " + kFrame)) << logged.join('\n').toStdString();
    }
    lvc_.reset();
    engine_.reset();
    QDir(DataDir()).removeRecursively();
    MakeLocalDatabases();
  }
}

}  // namespace
}  // namespace talmaro::test
