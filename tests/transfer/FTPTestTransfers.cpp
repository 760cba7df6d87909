// The FTP module against a real FTP server: log-on and its failures, the
// settings it reads, uploads plain and packed, downloads plain and packed,
// and what failed transfers leave behind.

#include <QElapsedTimer>
#include <QTcpServer>
#include <cerrno>
#include <cstring>

#include "support/ArchiveTestUtil.h"
#include "support/FrameFolders.h"
#include "transfer/FTPTestSupport.h"

namespace talmaro::test {
namespace {

// --- log-on -------------------------------------------------------------------------

TEST_F(FTPTest, LogOnEntersTheRemoteFolderCreatingItsLastLevel) {
  // StartServer makes /home/config/matrix, so the parent of matrix.new exists and one MKD is
  // enough. /home/missing does not exist, so the third folder would need two levels and is not
  // made.
  StartServer();
  struct Case {
    const char* folder;
    bool entered;
    bool existsAfter;
  } cases[] = {
      {"/home/config/matrix", true, true},
      {"/home/config/matrix.new", true, true},     // created
      {"/home/missing/matrix.new", false, false},  // only the last level is made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto ftp = LogOn(c.folder);
    EXPECT_TRUE(ftp->Connected()) << "the log-on holds whatever became of the folder";
    // Compares two truths, so the third case also proves that CurrentFolder does not claim a
    // folder the session never entered.
    EXPECT_EQ(ftp->CurrentFolder() == c.folder, c.entered);
    EXPECT_EQ(server_.Exists(c.folder), c.existsAfter);
    ftp->SetConnected(false);
    EXPECT_FALSE(ftp->Connected());
  }
  const QStringList commands = server_.Commands();
  EXPECT_TRUE(commands.contains("USER root"));
  EXPECT_TRUE(commands.contains("MKD /home/config/matrix.new"));
}

// The cases fail at different stages, yet leave the same state: logged off, a reason in LastError,
// and operations that return false without touching the local folder.
TEST_F(FTPTest, FailedLogOnIsQuietAndEveryOperationThenDoesNothing) {
  StartServer(FtpServer::Options().WithPassword("another"));
  // Holds a port on which connections are refused. The object has to outlive the cases that use
  // its number.
  const ClosedTcpPort closed;
  const quint16 closedPort = closed.port();
  struct Case {
    const char* name;
    QString host;
    quint16 port;
    const char* reason;
  } cases[] = {
      {"wrong password", "127.0.0.1", server_.Port(), "refused the FTP log-on"},
      {"nothing listening", "127.0.0.1", closedPort, "does not answer on its FTP port"},
      {"malformed address", "frame/../x", server_.Port(), "Invalid frame address"},
  };
  // Gives the packed upload a real file to find, so its failure comes from the missing log-on. The
  // download of the same name must also leave these bytes alone.
  local_.write("Kernel.zdb", "local kernel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdmFTP ftp(c.host, c.port);
    ftp.SetConnected(true);
    EXPECT_FALSE(ftp.Connected());
    EXPECT_TRUE(ftp.LastError().contains(c.reason)) << ftp.LastError().toStdString();
    // The reason is text for the user, so neither password may show in it: not the shipped one the
    // client sends, nor the one the server expects.
    EXPECT_FALSE(ftp.LastError().contains(ShippedFtpPassword()));
    EXPECT_FALSE(ftp.LastError().contains("another"));
    EXPECT_FALSE(ftp.DownloadFile(local_.path(), "Kernel.zdb"));
    EXPECT_FALSE(ftp.UploadStream("x", "x.txt"));
    EXPECT_FALSE(ftp.UploadFile(local_.path(), "Kernel.zdb", true));
    EXPECT_FALSE(ftp.RemoteFileExists("x.txt"));
    EXPECT_FALSE(ftp.DownloadAll(local_.path(), "book"));
    EXPECT_FALSE(ftp.RenameRemoteFile("a", "b"));
    EXPECT_EQ(LocalEntries(), QStringList{"Kernel.zdb"});
    EXPECT_EQ(local_.read("Kernel.zdb"), "local kernel");
  }
  EXPECT_FALSE(server_.Commands().contains("STOR x.txt"));
}

// The loss shows in the operation that runs into it: the upload fails, and from then on Connected
// is false.
TEST_F(FTPTest, ADroppedConnectionReadsAsLoggedOff) {
  StartServer();
  auto ftp = LogOn();
  ASSERT_TRUE(ftp->Connected());
  server_.Stop();
  EXPECT_FALSE(ftp->UploadStream("x", "x.txt"));
  EXPECT_FALSE(ftp->Connected());
  EXPECT_TRUE(ftp->LastError().contains("does not answer")) << ftp->LastError().toStdString();
}

// The tests' FTP server keeps its port while it is stopped, as a frame
// gone away, also when a client was logged on as it stopped: a connection
// is refused, no other server takes the port, and a start on that port
// serves it again. A port it cannot have (one held closed) is said with the
// system's reason.
TEST_F(FTPTest, AStoppedServerKeepsItsPortUntilItStartsAgain) {
  StartServer();
  const quint16 port = server_.Port();
  // The second round stops a server that was itself started on a kept port, so keeping it must
  // work repeatedly and not just after the first start.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // This client stays logged on while the server stops. The object lives to the end of the
    // round, so the port must be kept and served again in spite of its session.
    const auto loggedOn = LogOn();
    ASSERT_TRUE(loggedOn->Connected()) << loggedOn->LastError().toStdString();
    server_.Stop();
    EXPECT_EQ(server_.Port(), port);
    EXPECT_FALSE(LogOn()->Connected());
    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port)) << "another server took the port";
    // Asks for the same port by number. The password is left empty, so StartServer fills in the
    // shipped one and LogOn works again.
    FtpServer::Options options;
    options.port = port;
    StartServer(options);
    EXPECT_EQ(server_.Port(), port);
    EXPECT_TRUE(LogOn()->Connected());
  }
  const ClosedTcpPort closed;
  FtpServer refused;
  FtpServer::Options options;
  options.port = closed.port();
  EXPECT_FALSE(refused.Start(options));
  EXPECT_TRUE(refused.Error().startsWith(QStringLiteral("the FTP server cannot listen: ")))
      << refused.Error().toStdString();
  // The server's text holds the system's own wording, so the expected one is taken from strerror
  // and read in the local encoding.
  EXPECT_TRUE(refused.Error().contains(QString::fromLocal8Bit(std::strerror(EADDRINUSE))))
      << refused.Error().toStdString();
}

// The answer covers the log-on alone, so true does not promise that the folder exists or can be
// entered.
TEST_F(FTPTest, TestFrameFTPLoginTellsWhetherTheLogOnWorked) {
  StartServer();
  EXPECT_TRUE(TestFrameFTPLogin("127.0.0.1", kLive, server_.Port()));
  EXPECT_TRUE(TestFrameFTPLogin("127.0.0.1", "/no/such/folder", server_.Port())) << "the folder does not matter";
  const ClosedTcpPort closed;
  EXPECT_FALSE(TestFrameFTPLogin("127.0.0.1", kLive, closed.port()));
  // Rewriting the settings while the server runs is enough, because the next log-on test reads the
  // password afresh.
  WriteSettings({{"Password", "wrong"}});
  EXPECT_FALSE(TestFrameFTPLogin("127.0.0.1", kLive, server_.Port()));
}

// Without a Password entry the module uses the shipped value, which this server refuses. The entry
// written next is taken up by the next TdmFTP.
TEST_F(FTPTest, ThePasswordComesFromTheSettings) {
  StartServer(FtpServer::Options().WithPassword("frame secret"));
  EXPECT_FALSE(LogOn()->Connected());
  WriteSettings({{"Password", "frame secret"}});
  EXPECT_TRUE(LogOn()->Connected());
  // A fresh settings file gets the shipped value written in.
  program_.write("TalmaroSetup.INI", "");
  // Constructing the object is enough to fill in the missing entry. No log-on is made here.
  TdmFTP fresh("127.0.0.1", server_.Port());
  EXPECT_TRUE(program_.read("TalmaroSetup.INI").contains(QByteArray("Password=" + ShippedFtpPassword().toUtf8())));
  EXPECT_FALSE(server_.Commands().join('\n').contains("frame secret")) << "the test server never records it";
}

TEST_F(FTPTest, ConnectionTimeOutFromTheSettings) {
  // A server that takes the connection and never says a word.
  QTcpServer silent;
  // Port 0 lets the system choose a free one. The system completes the connection by itself though
  // the test never accepts it, so the client gets through and then waits for a greeting that never
  // comes.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0)) << silent.errorString().toStdString();
  WriteSettings({{"ConnectionTimeout", "1"}});
  TdmFTP ftp("127.0.0.1", silent.serverPort());
  QElapsedTimer timer;
  timer.start();
  ftp.SetConnected(true);
  EXPECT_FALSE(ftp.Connected());
  // The limit lies between the two outcomes: well above one second, to allow for a slow machine,
  // and below the five seconds the default would take.
  EXPECT_LT(timer.elapsed(), 4500) << "one second allowed, not the default five";
  EXPECT_TRUE(ftp.LastError().contains("did not answer in time")) << ftp.LastError().toStdString();
}

// The time-out is set to thirty seconds so that a log-off bound to it would overrun the ten-second
// limit plainly. Both a fresh session and one that has transferred a file are tried.
TEST_F(FTPTest, LogOffDoesNotWaitTheTimeOutForAnAnswerToQuit) {
  StartServer(FtpServer::Options().WithSilentQuit());
  WriteSettings({{"ConnectionTimeout", "30"}});
  for (const bool transferred : {false, true}) {
    auto ftp = LogOn();
    ASSERT_TRUE(ftp->Connected());
    if (transferred) {
      ASSERT_TRUE(ftp->UploadStream("x", "x.txt"));
    }
    QElapsedTimer timer;
    timer.start();
    ftp->SetConnected(false);
    EXPECT_FALSE(ftp->Connected());
    EXPECT_LT(timer.elapsed(), 10000) << "about a second allowed, not the thirty of the time-out";
  }
  // One QUIT for each of the two rounds proves that the quick log-off still says goodbye and
  // doesn't just skip the command.
  EXPECT_EQ(server_.Verbs().count("QUIT"), 2);
  EXPECT_EQ(server_.Read("/home/config/matrix/x.txt"), "x");
}

// With EPRT the client names a port and the server connects to it. With EPSV the server opens the
// port and the client connects. Each setting has to carry an upload and a download.
TEST_F(FTPTest, PassiveAndActiveTransfersBySetting) {
  StartServer();
  struct Case {
    const char* passive;
    const char* dataCommand;
  } cases[] = {{"0", "EPRT"}, {"1", "EPSV"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passive);
    WriteSettings({{"Passive", c.passive}});
    // Without this the second round would still see the EPRT of the first and fail the check that
    // the other command is absent.
    server_.ClearCommands();
    auto ftp = LogOn();
    ASSERT_TRUE(ftp->Connected());
    ASSERT_TRUE(ftp->UploadStream("payload", "mode.txt"));
    EXPECT_TRUE(ftp->DownloadFile(local_.path(), "mode.txt"));
    EXPECT_EQ(local_.read("mode.txt"), "payload");
    const QStringList verbs = server_.Verbs();
    EXPECT_TRUE(verbs.contains(c.dataCommand)) << verbs.join(' ').toStdString();
    // The other command must not appear at all, so a transfer that worked by falling back to the
    // other mode would fail here.
    EXPECT_FALSE(verbs.contains(QString(c.dataCommand) == "EPRT" ? "EPSV" : "EPRT"));
  }
}

// Changing the host of a logged-on session logs on to the new one at once. The record is cleared
// first, so the USER found afterwards belongs to the second log-on. The port stays as it was, or
// localhost would not reach this server.
TEST_F(FTPTest, SetHostLogsOnAgainWhenLoggedOn) {
  StartServer();
  auto ftp = LogOn();
  ASSERT_TRUE(ftp->Connected());
  server_.ClearCommands();
  ftp->SetHost("localhost");
  EXPECT_TRUE(ftp->Connected());
  EXPECT_EQ(ftp->Host(), "localhost");
  EXPECT_TRUE(server_.Verbs().contains("USER"));
}

// --- uploads -------------------------------------------------------------------------

TEST_F(FTPTest, UploadFilePlainAndPacked) {
  StartServer();
  // The content is long and mostly one repeated byte, so it has to come back whole from the
  // archive and not merely begin alike.
  const QByteArray kernel = "kernel database bytes " + QByteArray(5000, 'k');
  local_.write("Kernel.zdb", kernel);
  local_.write("plain.cfg", "a#b\r\n");
  server_.Write(kLive + "/Kernel.cfg", "an older archive");
  auto ftp = LogOn();
  ASSERT_TRUE(ftp->Connected());
  // Starts at a value that is no percentage, so a callback that never ran can't pass for progress.
  int lastPercent = -1;
  ftp->OnTransfer = [&](int percent) { lastPercent = percent; };

  EXPECT_TRUE(ftp->UploadFile(local_.path(), "plain.cfg", false));
  EXPECT_EQ(server_.Read(kLive + "/plain.cfg"), "a#b\r\n");
  // Packed tells of the latest upload: false after the plain one, true after the packed one below.
  EXPECT_FALSE(ftp->Packed());

  // A packed upload changes the ending: Kernel.zdb goes to the frame as Kernel.cfg, over the older
  // archive placed there above. Nothing is stored under the .zdb name.
  EXPECT_TRUE(ftp->UploadFile(local_.path(), "Kernel.zdb", true));
  EXPECT_TRUE(ftp->Packed());
  EXPECT_EQ(lastPercent, 100);
  // The archive replaced the old one and holds the one file under its name.
  const QMap<QString, QByteArray> packed = ReadArchive(server_.Read(kLive + "/Kernel.cfg"));
  EXPECT_EQ(packed.keys(), QStringList{"Kernel.zdb"});
  EXPECT_EQ(packed.value("Kernel.zdb"), kernel);
  EXPECT_FALSE(server_.Exists(kLive + "/Kernel.zdb"));
  // No archive (or temporary file) is left in the local folder.
  EXPECT_EQ(LocalEntries(), (QStringList{"Kernel.zdb", "plain.cfg"}));
}

// Asked for "book3.zdb", the module finds Book3.zdb, stores book3.cfg on the frame and puts
// Book3.zdb inside it. The two spellings must not be mixed up.
TEST_F(FTPTest, UploadFileFindsTheLocalFileWithoutRegardToCase) {
  StartServer();
  local_.write("Book3.zdb", "book three");
  auto ftp = LogOn();
  EXPECT_TRUE(ftp->UploadFile(local_.path(), "book3.zdb", true));
  // Sent under the name asked for; the archive keeps the file's own name,
  // which is the one the engine opens.
  EXPECT_EQ(server_.List(kLive), QStringList{"book3.cfg"});
  EXPECT_EQ(ReadArchive(server_.Read(kLive + "/book3.cfg")).value("Book3.zdb"), "book three");
  EXPECT_FALSE(ftp->UploadFile(local_.path(), "book4.zdb", true));
  EXPECT_TRUE(ftp->LastError().contains("File not found")) << ftp->LastError().toStdString();
}

// An archive packed ahead goes only while the file holds the bytes it was
// packed from; otherwise the file is packed again as it stands. Either way
// the frame gets the archive a pack at that moment makes.
TEST_F(FTPTest, UploadPackedSendsTheArchiveMadeAheadOnlyForUnchangedBytes) {
  // The archive made ahead is tied to both the bytes and the name. The second case swaps one byte
  // in the run of k's and keeps the size, so comparing sizes would not be enough. The last keeps
  // the bytes and differs only in the case of the name asked for.
  StartServer();
  const QByteArray packed = "kernel database bytes " + QByteArray(5000, 'k');
  struct Case {
    const char* name;
    QString asked;   // the name the upload asks for
    QByteArray now;  // the file when it uploads
    bool ahead;      // the archive made ahead goes
  } cases[] = {
      {"unchanged", "Kernel.zdb", packed, true},
      {"same size, other bytes", "Kernel.zdb", QByteArray(packed).replace(100, 1, "x"), false},
      {"grown", "Kernel.zdb", packed + "more", false},
      {"shrunk", "Kernel.zdb", packed.left(100), false},
      {"asked under another name", "kernel.zdb", packed, false},
  };
  auto ftp = LogOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    local_.write("Kernel.zdb", packed);
    // Packed from the first content, before the file is rewritten below. That order creates the
    // stale archive the middle cases are about.
    const std::shared_ptr<const TPackedAhead> ahead = TdmFTP::PackAhead(local_.path(), "Kernel.zdb");
    ASSERT_TRUE(ahead);
    local_.write("Kernel.zdb", c.now);
    // The remote name follows the spelling asked for, so kernel.zdb becomes kernel.cfg, while the
    // entry inside stays Kernel.zdb.
    const QString remote = kLive + "/" + QString(c.asked).replace(".zdb", ".cfg");
    EXPECT_TRUE(ftp->UploadPacked(local_.path(), c.asked, ahead.get()));
    EXPECT_TRUE(ftp->Packed());
    // ArchivePath names the archive that was sent, which tells whether the one made ahead was used
    // or a new one was packed.
    EXPECT_EQ(ftp->ArchivePath() == ahead->Archive, c.ahead);
    const QByteArray sent = server_.Read(remote);
    EXPECT_EQ(ReadArchive(sent), (QMap<QString, QByteArray>{{"Kernel.zdb", c.now}}));
    // Packs the file again and sends it over the same remote name, so the earlier bytes must have
    // been read before this. Equality needs packing to be repeatable: the same file has to give
    // the same archive, byte for byte.
    EXPECT_TRUE(ftp->UploadFile(local_.path(), c.asked, true));
    EXPECT_EQ(server_.Read(remote), sent) << "the archive differs from a pack made now";
    EXPECT_EQ(LocalEntries(), QStringList{"Kernel.zdb"});
  }
  // A file that isn't there gives a null pointer. UploadPacked accepts null too and then packs for
  // itself.
  EXPECT_FALSE(TdmFTP::PackAhead(local_.path(), "book4.zdb"));
  EXPECT_TRUE(ftp->UploadPacked(local_.path(), "Kernel.zdb", nullptr)) << "without an archive made ahead it packs";
}

TEST_F(FTPTest, UploadStreamWritesTheBytesUnderTheName) {
  StartServer();
  auto ftp = LogOn();
  // The three calls cover a first write, an empty one and a replacement. "over" is shorter than
  // the first text, so a tail of the old content would show.
  EXPECT_TRUE(ftp->UploadStream("20240102030405#\r\n", "CONFIG.NEW"));
  EXPECT_TRUE(ftp->UploadStream(QByteArray(), "station.LVC"));
  EXPECT_TRUE(ftp->UploadStream("over", "CONFIG.NEW"));
  EXPECT_EQ(server_.Read(kLive + "/CONFIG.NEW"), "over");
  // Empty content alone would not prove that the empty upload made a file, so its existence is
  // asked for as well.
  EXPECT_TRUE(server_.Exists(kLive + "/station.LVC"));
  EXPECT_EQ(server_.Read(kLive + "/station.LVC"), QByteArray());
}

TEST_F(FTPTest, RefusedUploadsReportFailure) {
  // The permission lets the session enter the folder but not store in it, so the failures below
  // come from the uploads and not from the log-on or the folder.
  StartServer(FtpServer::Options().WithPermission("/home/config/readonly", "elr"));
  local_.write("Kernel.zdb", "kernel");
  auto ftp = LogOn("/home/config/readonly");
  ASSERT_TRUE(ftp->Connected());
  ASSERT_EQ(ftp->CurrentFolder(), "/home/config/readonly");
  EXPECT_FALSE(ftp->UploadStream("x", "x.txt"));
  EXPECT_TRUE(ftp->LastError().contains("refused to store")) << ftp->LastError().toStdString();
  // The packing succeeds here and only the sending is refused, so the clean-up of the archive has
  // to run on the failure path too.
  EXPECT_FALSE(ftp->UploadFile(local_.path(), "Kernel.zdb", true));
  EXPECT_TRUE(ftp->Connected()) << "a refused file does not end the session";
  EXPECT_EQ(LocalEntries(), QStringList{"Kernel.zdb"}) << "the local archive is removed after a failure too";
  EXPECT_TRUE(server_.List("/home/config/readonly").isEmpty());
}

// --- downloads -------------------------------------------------------------------------

TEST_F(FTPTest, DownloadFileReplacesTheLocalFileOnlyWhenComplete) {
  // The file is 200000 bytes and the server breaks off after 4096, so some data arrives before the
  // failure. Writing straight into broken.dat would already have lost the old copy.
  StartServer(FtpServer::Options().FailReadAfter("broken.dat", 4096));
  server_.Write(kLive + "/log_gpios.dat", "gpio log");
  server_.Write(kLive + "/broken.dat", QByteArray(200000, 'b'));
  local_.write("log_gpios.dat", "old log");
  local_.write("broken.dat", "old copy");
  auto ftp = LogOn();

  EXPECT_TRUE(ftp->DownloadFile(local_.path(), "log_gpios.dat"));
  EXPECT_EQ(local_.read("log_gpios.dat"), "gpio log");
  // A plain download sets no archive path. For a packed one it names where the archive arrived.
  EXPECT_TRUE(ftp->ArchivePath().isEmpty());

  // Missing on the frame, or broken off part way: false, and the local copy
  // is the one there was, with nothing half-written beside it.
  for (const char* name : {"missing.dat", "broken.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ftp->DownloadFile(local_.path(), name));
    EXPECT_FALSE(ftp->LastError().isEmpty());
  }
  // LastError keeps the latest failure, so this relies on broken.dat being the last name of the
  // loop.
  EXPECT_TRUE(ftp->LastError().contains("broken.dat")) << ftp->LastError().toStdString();
  EXPECT_FALSE(local_.exists("missing.dat"));
  EXPECT_EQ(local_.read("broken.dat"), "old copy");
  EXPECT_EQ(LocalEntries(), (QStringList{"broken.dat", "log_gpios.dat"}));
  EXPECT_TRUE(ftp->Connected());
}

// The name asked for decides whether a download is unpacked, not its content: the cases share the
// same archive, and Book7.CFG stays packed because of its ending. The local file takes the name
// inside the archive, so DATA.CFG gives Book7.zdb as well.
TEST_F(FTPTest, PackedDownloadsAreUnpackedAndOtherNamesKeptAsTheyCame) {
  StartServer();
  const QByteArray archive = MakeArchive({{"Book7.zdb", "book seven"}});
  struct Case {
    const char* remote;
    bool unpacked;
  } cases[] = {
      {"book7.cfg", true},  {"BOOK7.cfg", true},    {"Book7.CFG", false}, {"DATA.CFG", true},
      {"kernel.cfg", true}, {"Security.cfg", true}, {"other.cfg", false}, {"book7.zdb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    // A folder for each case, as several of them produce the same Book7.zdb and would hide one
    // another.
    TempDir into;
    server_.Write(kLive + "/" + c.remote, archive);
    auto ftp = LogOn();
    EXPECT_TRUE(ftp->DownloadFile(into.path(), c.remote));
    const QStringList files = QDir(into.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (c.unpacked) {
      EXPECT_EQ(files, QStringList{"Book7.zdb"}) << "the archive is removed once unpacked";
      EXPECT_EQ(into.read("Book7.zdb"), "book seven");
      // The path is still reported though the archive itself is gone by now, so callers can't
      // count on opening it.
      EXPECT_EQ(ftp->ArchivePath(), into.file(c.remote));
    } else {
      EXPECT_EQ(files, QStringList{c.remote});
      EXPECT_EQ(into.read(c.remote), archive);
    }
  }
}

// An archive is taken whole or not at all. In the cases with a bad name a good Kernel.zdb comes
// first, so unpacking entry by entry would have replaced the old kernel before the bad name was
// met.
TEST_F(FTPTest, BadArchivesLeaveTheLocalFolderAsItWas) {
  StartServer();
  const QByteArray good = MakeArchive({{"Kernel.zdb", QByteArray(3000, 'n')}, {"extra.txt", "x"}});
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"truncated", good.left(good.size() / 2)},
      {"cut in its trailer", good.left(good.size() - 10)},
      {"climbing name", MakeRawArchive({{"Kernel.zdb", "new kernel"}, {"../escape.txt", "out"}})},
      {"name with a folder", MakeRawArchive({{"Kernel.zdb", "new kernel"}, {"sub/inner.txt", "in"}})},
      {"absolute name", MakeRawArchive({{"Kernel.zdb", "new kernel"}, {"/tmp/abs.txt", "abs"}})},
      {"not an archive", "plain text, no archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is a folder inside this one, so that a file written through "../escape.txt" would
    // land where the test can see it.
    TempDir parent;
    const QString into = parent.file("matrix");
    QDir().mkpath(into);
    parent.write("matrix/Kernel.zdb", "the old kernel");
    server_.Write(kLive + "/Kernel.cfg", c.bytes);
    auto ftp = LogOn();
    EXPECT_FALSE(ftp->DownloadFile(into, "Kernel.cfg"));
    EXPECT_TRUE(ftp->LastError().contains("damaged")) << ftp->LastError().toStdString();
    EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Kernel.zdb"});
    EXPECT_EQ(parent.read("matrix/Kernel.zdb"), "the old kernel");
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"matrix"})
        << "nothing was written beside the folder";
  }
  // The absolute name would land outside both folders, so it has to be looked for at its own
  // place.
  EXPECT_FALSE(QFile::exists("/tmp/abs.txt"));
}

TEST_F(FTPTest, RemoteNamesBecomeOnlyPlainLocalNames) {
  TempDir parent;
  const QString into = parent.file("matrix");
  // The server lists these names in addition to its real files, so one listing mixes them with
  // good.txt.
  StartServer(FtpServer::Options().WithFakeListing({"../escape.txt", "sub/inner.txt", "..", "/etc/abs.txt"}));
  server_.Write(kLive + "/good.txt", "good");
  // The file exists where "../escape.txt" leads from the live folder, so the download fails
  // because of the name and not because there is nothing to fetch.
  server_.Write("/home/config/escape.txt", "outside");
  auto ftp = LogOn();
  ASSERT_TRUE(ftp->Connected());
  // Asked for directly.
  for (const char* name : {"../escape.txt", "sub/inner.txt", "/etc/abs.txt", "..", "."}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ftp->DownloadFile(into, name));
    EXPECT_TRUE(ftp->LastError().contains("Refused a file name")) << ftp->LastError().toStdString();
  }
  // Named by a hostile listing: the good file arrives, the others are
  // refused and the result says so.
  EXPECT_FALSE(ftp->DownloadFiles(into, ".txt", ""));
  // The test never makes the folder "matrix" itself, so the download has to create it for the good
  // file.
  EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"good.txt"});
  EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"matrix"});
}

// DownloadAll("book") works by the mask book*.* and minds case, so Book3.cfg stays on the frame.
// Of the two files taken, book1.cfg is unpacked to Book1.zdb and book2.zdb is kept as it came.
TEST_F(FTPTest, DownloadFilesTakesThePrefixAndSuffixMask) {
  // The same with the machine listing and with the long listing of servers
  // that know no other.
  for (const bool machine : {true, false}) {
    SCOPED_TRACE(machine ? "MLSD" : "LIST");
    FtpServer::Options options;
    if (!machine) options.WithoutMachineListing();
    StartServer(options);
    server_.Write(kLive + "/book1.cfg", MakeArchive({{"Book1.zdb", "one"}}));
    server_.Write(kLive + "/book2.zdb", "two plain");
    server_.Write(kLive + "/Book3.cfg", "other case: not asked for");
    server_.Write(kLive + "/Kernel.cfg", "kernel archive: not asked for");
    server_.Write(kLive + "/booklet", "no dot: not matched by book*.*");
    // This name fits book*.* as well, so it is left out for being a folder. The kind of an entry
    // must therefore be read correctly from both listing forms.
    server_.MakeFolder(kLive + "/bookdir.d");
    auto ftp = LogOn();
    TempDir into;
    EXPECT_TRUE(ftp->DownloadAll(into.path(), "book"));
    EXPECT_EQ(QDir(into.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Book1.zdb", "book2.zdb"}));
    EXPECT_EQ(into.read("Book1.zdb"), "one");
    // LIST is the fallback: it appears when the server knows no MLSD and must stay away when it
    // does.
    EXPECT_EQ(server_.Verbs().contains("LIST"), !machine);

    TempDir plain;
    // The suffix comes before the prefix in the arguments. An empty prefix leaves it at "anything
    // that ends in .zdb", so book2.zdb is the one match.
    EXPECT_TRUE(ftp->DownloadFiles(plain.path(), ".zdb", ""));
    EXPECT_EQ(QDir(plain.path()).entryList(QDir::Files), QStringList{"book2.zdb"});

    TempDir none;
    EXPECT_TRUE(ftp->DownloadFiles(none.path(), ".nothing", "")) << "an empty match is no failure";
    EXPECT_TRUE(QDir(none.path()).entryList(QDir::Files).isEmpty());
    // The server has to be stopped before the next round starts it with the other listing option.
    server_.Stop();
  }
}

}  // namespace
}  // namespace talmaro::test
