// The FTP module's operations on the frame's files and folders: existence,
// deletes, folder removal and renames (the commit of a configuration), and
// the rules of names, masks and listings.

#include "support/FrameFolders.h"
#include "transfer/FTPTestSupport.h"

namespace talmaro::test {
namespace {

// The check is one NLST of the name itself, asked in the folder the log-on entered, so the names
// are relative to kLive. It can't tell a file from a folder, since the server lists both.
TEST_F(FTPTest, RemoteFileExistsByNameListing) {
  StartServer();
  server_.Write(kLive + "/station.LVC", "");
  server_.MakeFolder(kLive + "/cfiles");
  auto ftp = LogOn();
  EXPECT_TRUE(ftp->RemoteFileExists("station.LVC"));
  EXPECT_FALSE(ftp->RemoteFileExists("other.LVC"));
  EXPECT_TRUE(ftp->RemoteFileExists("cfiles")) << "a folder answers too (the commit asks for \"matrix\")";
  EXPECT_TRUE(server_.Commands().contains("NLST station.LVC"));
  EXPECT_TRUE(ftp->Connected()) << "a missing file does not end the session";
}

// The flag decides what a missing file means. With true, the module looks first and reports
// success without sending DELE. With false, DELE goes out unseen and the server's refusal becomes
// the result. Neither outcome ends the session.
TEST_F(FTPTest, DeleteRemoteFileWithAndWithoutExistenceCheck) {
  StartServer();
  server_.Write(kLive + "/a.cfg", "a");
  server_.Write(kLive + "/b.cfg", "b");
  auto ftp = LogOn();
  EXPECT_TRUE(ftp->DeleteRemoteFile("a.cfg", true));
  EXPECT_TRUE(ftp->DeleteRemoteFile("b.cfg", false));
  EXPECT_TRUE(server_.List(kLive).isEmpty());

  // The deletes above have already put DELE in the server's record. Without clearing it, the check
  // that no DELE was sent for gone.cfg would fail.
  server_.ClearCommands();
  EXPECT_TRUE(ftp->DeleteRemoteFile("gone.cfg", true)) << "nothing to delete";
  EXPECT_FALSE(server_.Verbs().contains("DELE"));
  EXPECT_FALSE(ftp->DeleteRemoteFile("gone.cfg", false));
  EXPECT_TRUE(server_.Verbs().contains("DELE"));
  EXPECT_TRUE(ftp->Connected());
}

TEST_F(FTPTest, DeleteRemoteFilesBySuffixLeavesFoldersAlone) {
  StartServer();
  for (const char* name : {"ws1.LVC", "ws2.LVC", "CONFIG.NEW", "ws3.lvc"}) server_.Write(kLive + "/" + name, "");
  server_.MakeFolder(kLive + "/folder.LVC");
  auto ftp = LogOn();
  EXPECT_TRUE(ftp->DeleteRemoteFiles(".LVC"));
  EXPECT_EQ(server_.List(kLive), (QStringList{"CONFIG.NEW", "folder.LVC", "ws3.lvc"}));
  EXPECT_TRUE(ftp->DeleteRemoteFiles(".LVC")) << "none left is no failure";
}

// The call leaves the session in "/", whatever folder it was in before, so a caller that goes on
// with relative names has to change folder again first.
TEST_F(FTPTest, DeleteRemoteFolderEmptiesAndRemovesIt) {
  StartServer();
  const QString old = "/home/config/matrix.old";
  for (const char* name : {"a.cfg", "b.cfg", "c.cfg"}) server_.Write(old + "/" + name, "x");
  server_.Write(old + "/clog/log.txt", "x");
  auto ftp = LogOn("/home/config");
  // The sub-folder first, as the commit does; then the folder itself.
  EXPECT_TRUE(ftp->DeleteRemoteFolder(old + "/clog"));
  // Clears the DELE of clog/log.txt, so that the list gathered below holds just the three files of
  // the folder itself.
  server_.ClearCommands();
  EXPECT_TRUE(ftp->DeleteRemoteFolder(old));
  EXPECT_FALSE(server_.Exists(old));
  EXPECT_EQ(ftp->CurrentFolder(), "/");
  // Gathers the paths of the deletes in the order the server got them. Dropping the five
  // characters of "DELE " leaves the path, which is absolute here.
  QStringList deletes;
  for (const QString& c : server_.Commands())
    if (c.startsWith("DELE ")) deletes << c.mid(5);
  EXPECT_EQ(deletes, (QStringList{old + "/c.cfg", old + "/b.cfg", old + "/a.cfg"})) << "last entry first";

  EXPECT_FALSE(ftp->DeleteRemoteFolder("/home/config/never")) << "a missing folder does nothing";
  EXPECT_TRUE(ftp->Connected());
}

// A commit is two renames in this order: the live folder steps aside as matrix.old, then
// matrix.new takes its name. StartServer made the empty "matrix", so the first rename has
// something to move.
TEST_F(FTPTest, RenameRemoteFileCommitsFolders) {
  StartServer();
  server_.Write("/home/config/matrix.new/matrix.cfg", "new");
  auto ftp = LogOn("/home/config");
  // The renames below use relative names, so they mean nothing if the log-on ended up in another
  // folder. Hence an assertion that stops the test.
  ASSERT_EQ(ftp->CurrentFolder(), "/home/config");
  EXPECT_TRUE(ftp->RenameRemoteFile("matrix", "matrix.old"));
  EXPECT_TRUE(ftp->RenameRemoteFile("matrix.new", "matrix"));
  EXPECT_EQ(server_.List("/home/config"), (QStringList{"matrix", "matrix.old"}));
  EXPECT_EQ(server_.Read(kLive + "/matrix.cfg"), "new");
  EXPECT_FALSE(ftp->RenameRemoteFile("matrix.new", "matrix")) << "gone now";
  EXPECT_FALSE(ftp->LastError().isEmpty());
}

// The session's folder is state that outlives a call: a successful change moves it, and a refused
// one leaves it where it was.
TEST_F(FTPTest, ChangingFoldersAndRefusedFolders) {
  StartServer(FtpServer::Options().WithPermission("/home/config/locked", ""));
  auto ftp = LogOn();
  // RemoteFolderExists answers by entering the folder. After the successful check the session
  // stands in /home/config and no longer in kLive, which is why "matrix" resolves below. An empty
  // name is answered with false.
  EXPECT_FALSE(ftp->RemoteFolderExists(""));
  EXPECT_TRUE(ftp->RemoteFolderExists("/home/config"));
  EXPECT_EQ(ftp->CurrentFolder(), "/home/config");
  EXPECT_TRUE(ftp->ChangeRemoteFolder("matrix")) << "relative to the current folder";
  EXPECT_EQ(ftp->CurrentFolder(), kLive);
  EXPECT_FALSE(ftp->ChangeRemoteFolder("/home/config/locked"));
  EXPECT_TRUE(ftp->LastError().contains("refused access")) << ftp->LastError().toStdString();
  EXPECT_EQ(ftp->CurrentFolder(), kLive) << "unchanged after a refusal";

  // A refused start folder does not fail the log-on. Code that depends on the folder must compare
  // CurrentFolder, as Connected alone does not tell.
  auto locked = LogOn("/home/config/locked");
  EXPECT_TRUE(locked->Connected());
  EXPECT_NE(locked->CurrentFolder(), "/home/config/locked");
}

// --- rules ---------------------------------------------------------------------------

TEST(FTPNames, PackedNames) {
  // For the numbered books the prefix "book" is matched in any case but the ending only as ".cfg":
  // BOOK12.cfg is packed, book1.CFG is not. The prefix must open the name, so mybook1.cfg fails.
  struct Case {
    const char* name;
    bool packed;
  } cases[] = {
      {"Kernel.cfg", true},   {"KERNEL.CFG", true},  {"data.cfg", true},   {"DATA.CFG", true},
      {"security.cfg", true}, {"book1.cfg", true},   {"BOOK12.cfg", true}, {"BookX.cfg", true},
      {"book1.CFG", false},   {"book1.zdb", false},  {"boo1.cfg", false},  {"mybook1.cfg", false},
      {"Kernel.zdb", false},  {"inputs.cfg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TdmFTP::IsPackedName(c.name), c.packed) << c.name;
}

// Dots are refused only when they are the whole name, so "..hidden" and "a..b" pass. Line breaks
// are refused because an FTP command ends at one, and the rest of "a\nDELE x" would read as a
// command of its own.
TEST(FTPNames, PlainFileNames) {
  for (const char* ok : {"Kernel.cfg", "station 1.LVC", "..hidden", "a..b"})
    EXPECT_TRUE(TdmFTP::IsPlainFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "C:\\x", "a\rb", "a\nDELE x"})
    EXPECT_FALSE(TdmFTP::IsPlainFileName(bad)) << bad;
}

// A mask must cover the whole name and minds case. "*" also stands for nothing, so book.x fits
// book*.*, while the dot is literal, so booklet does not. "?" takes exactly one character.
TEST(FTPNames, Masks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"book1.cfg", "book*.*", true},
      {"book.x", "book*.*", true},
      {"booklet", "book*.*", false},
      {"Book1.cfg", "book*.*", false},
      {"a.LVC", "*.LVC", true},
      {"a.LVC.bak", "*.LVC", false},
      {".LVC", "*.LVC", true},
      {"x.zdb", "*.zdb", true},
      {"ab", "a?", true},
      {"abc", "a?", false},
      {"anything", "*", true},
      {"", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TdmFTP::MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// The columns can't be counted from the left, as the line for nogroup.txt has no group. The name
// keeps its inner double spaces, and a link's name ends before " -> ".
TEST(FTPListing, LongListingLines) {
  struct Case {
    const char* line;
    bool entry;
    const char* name;
    bool folder;
    qint64 size;
  } cases[] = {
      {"-rw-r--r--   1 root     root         1234 Jan 05 12:34 Kernel.cfg", true, "Kernel.cfg", false, 1234},
      {"drwxr-xr-x   2 root     root         4096 Dec 14  2023 cfiles", true, "cfiles", true, 4096},
      {"-rw-r--r--   1 root     root            3 Jan 05 12:34 name with  spaces", true, "name with  spaces", false, 3},
      {"lrwxrwxrwx   1 root     root            9 Jan 05 12:34 link -> target", true, "link", false, 9},
      {"-rw-r--r--   1 ftp          77 Feb 29 2024 nogroup.txt", true, "nogroup.txt", false, 77},
      {"total 12", false, "", false, 0},
      {"", false, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TFTPFileInfo e;
    ASSERT_EQ(TdmFTP::ParseListLine(c.line, e), c.entry);
    if (!c.entry) continue;
    EXPECT_EQ(e.Name, c.name);
    EXPECT_EQ(e.Folder, c.folder);
    EXPECT_EQ(e.Size, c.size);
    EXPECT_TRUE(e.DateTime.isValid());
  }
}

// The facts come first and the name follows the first space, so "a b.cfg" keeps its own. Fact
// names and values are read without regard to case. Entries for the folder itself and its parent
// are turned down.
TEST(FTPListing, MachineListingLines) {
  TFTPFileInfo e;
  ASSERT_TRUE(TdmFTP::ParseMachineListLine("modify=20240105123456;perm=r;size=42;type=file; a b.cfg", e));
  EXPECT_EQ(e.Name, "a b.cfg");
  EXPECT_EQ(e.Size, 42);
  EXPECT_FALSE(e.Folder);
  // Machine listings give UTC, unlike the long listing's dates below, which are read as local
  // time.
  EXPECT_EQ(e.DateTime, QDateTime(QDate(2024, 1, 5), QTime(12, 34, 56), Qt::UTC));
  ASSERT_TRUE(TdmFTP::ParseMachineListLine("Type=DIR;Modify=20240105123456; cfiles", e));
  EXPECT_TRUE(e.Folder);
  EXPECT_FALSE(TdmFTP::ParseMachineListLine("type=cdir; .", e));
  EXPECT_FALSE(TdmFTP::ParseMachineListLine("type=pdir; ..", e));
  EXPECT_FALSE(TdmFTP::ParseMachineListLine("garbage", e));
}

// An empty text stands for now, and a date with a year for its midnight.
TEST(FTPListing, ListingTimes) {
  EXPECT_LE(qAbs(TdmFTP::ParseListingTime("").secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(TdmFTP::ParseListingTime("Dec 14 2023"), QDateTime(QDate(2023, 12, 14), QTime(0, 0)));
  // A listing with a time carries no year, so the parser picks one that does not lie ahead. Run on
  // 2 January 2025, "Jan 05" must become 2024, as 5 January 2025 is past the one day of slack.
  const QDateTime recent = TdmFTP::ParseListingTime("Jan 05 12:34");
  EXPECT_EQ(recent.time(), QTime(12, 34));
  EXPECT_EQ(recent.date().month(), 1);
  EXPECT_LE(recent.date(), QDate::currentDate().addDays(1)) << "a time stands for the last twelve months";
  // A text that does not parse gives no date instead of an error.
  for (const char* bad : {"yesterday", "Foo 05 12:34", "Feb 31 2023", "Jan 05 25:99"})
    EXPECT_FALSE(TdmFTP::ParseListingTime(bad).isValid()) << bad;
}

}  // namespace
}  // namespace talmaro::test
