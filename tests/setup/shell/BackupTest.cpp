// Configuration backups: making, restoring (also from another file),
// copying, deleting and renaming them, the list's sizes, and what damaged
// archives do.

#include <gtest/gtest.h>

#include <QProcess>

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QToolButton>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include "common/ZLIBArchive2.h"
#include "database/SqlHelpers.h"
#include "database_ui/uLogin.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uBackupConfig.h"
#include "setup/shell/uDMBackup.h"
#include "support/db/CommitLoop.h"

namespace talmaro::test {
namespace {

// Below 1024 the plain byte count is shown, from there on kilobytes. Exact halves go to the even
// number: 1536 is 1.5 and gives 2, 2560 is 2.5 and also gives 2, 3584 is 3.5 and gives 4. 2100000
// / 1024 is about 2050.8, hence 2,051.
TEST(BackupSizeText, BytesAndRoundedKilobytes) {
  // The thousands separator comes from the default locale, so it is fixed to the comma the
  // expected texts use.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const std::pair<qint64, QString> cases[] = {
      {0, "0"},       {1023, "1023"}, {1024, "1 KB"},        {1536, "2 KB"},
      {2560, "2 KB"}, {3584, "4 KB"}, {2100000, "2,051 KB"}, {1048576, "1,024 KB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(BackupSizeText(size), text) << size;
}

// Runs the backup utility inside the setup window. Script() holds the prepared answers and the
// texts shown; Matrix() is the data folder and BackupFolder() lies beside it under the program's
// folder.
class Backups : public SetupTest {
 public:
  // Starts the program unless a test already did so in its own way, then picks the backup node of
  // the tree, which brings up the utility. The result is null if the module shown is of another
  // type, so callers assert it first.
  TfmBackupConfig* Open() {
    if (!window) Start({"1", kAdmin, "EMPTY"});
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBackup));
    utility = qobject_cast<TfmBackupConfig*>(window->Module());
    return utility;
  }
  QString BackupFolder() const { return program.path() + "/Backup/"; }
  // Asks the running engine's kernel connection, so it also shows that the program works on the
  // restored data and not on an old connection.
  QString BookName() {
    return SqlValue(session->Engine->ConnKernel(), "SELECT Name FROM Books WHERE IdBook = 1").toString();
  }
  // Sorted by name, so the results can be compared with fixed lists.
  QStringList DataFiles() const { return QDir(Matrix()).entryList({"*.zdb"}, QDir::Files, QDir::Name); }
  // Reads a kernel file directly, without the engine, to look into unpacked archives.
  static QString QueryRowsOfFile(const QString& file) {
    QString rows;
    WithRawDatabase(file, [&](QSqlDatabase& db) { rows = QueryRows(db, "SELECT Name FROM Books"); });
    return rows;
  }
  // A QPointer, because the window may delete the module; it then turns null and does not dangle.
  QPointer<TfmBackupConfig> utility;
};

TEST_F(Backups, MakeAndRestore) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(utility->objectName(), QStringLiteral("fmBackupConfig"));
  EXPECT_TRUE(QDir(BackupFolder()).exists());
  EXPECT_EQ(utility->RowCount(), 0);
  // These four need a chosen backup, and the list is still empty. Making a backup and restoring
  // from another file do not, so they stay enabled.
  for (QToolButton* b : {utility->btRestore, utility->btCopy, utility->btDel, utility->btRename})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(utility->btBackup->isEnabled());
  EXPECT_TRUE(utility->SpeedButton1->isEnabled());

  utility->btBackup->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Backup done sucessfully"});
  ASSERT_EQ(utility->RowCount(), 1);
  const QString name = utility->FileNameAt(0);
  // The name carries the date and the time to the second, and no fixed value can be expected
  // because the utility uses the real clock here.
  EXPECT_TRUE(QRegularExpression("^BCK-\\d{8}-\\d{6}\\.Talmaro$").match(name).hasMatch()) << name.toStdString();
  EXPECT_TRUE(utility->btRestore->isEnabled());
  EXPECT_TRUE(session->Engine->KernelConnected()) << "the databases are opened again";
  // The archive holds the databases by their names alone.
  TZLBArc2 archive;
  ASSERT_TRUE(archive.OpenArchive(BackupFolder() + name));
  QStringList entries;
  for (int i = 0; i < archive.GetFileCount(); ++i) {
    entries << archive.GetEntry(i).Name;
    EXPECT_TRUE(archive.GetEntry(i).Path.isEmpty());
  }
  archive.CloseArchive();
  // The archive's order is not part of the check, so the entries are sorted to match DataFiles().
  entries.sort();
  EXPECT_EQ(entries, DataFiles());

  // Changed after the backup, then restored: the old name is back, the
  // book made since is gone.
  session->Engine->ExecSQL("UPDATE Books SET Name = 'Changed' WHERE IdBook = 1", false);
  session->Kernel->AddBook();
  session->Engine->OpenBook(-1);
  // Book1, the kernel and the file of the book just added. The check makes sure there is something
  // for the restore to remove.
  ASSERT_EQ(DataFiles().size(), 3);
  Script().Reset();
  // Answering No first must leave the changed name in place; the same button with Yes then
  // restores.
  Script().answers = {mrNo};
  utility->btRestore->click();
  EXPECT_EQ(BookName(), QStringLiteral("Changed"));
  Script().Reset();
  Script().answers = {mrYes};
  utility->btRestore->click();
  EXPECT_EQ(Script().Texts(),
            (QStringList{"Restore current configuration from selected backup?", "Restore done sucessfully"}));
  EXPECT_EQ(BookName(), QString::fromLatin1(demo::BookName));
  // The restore brings the folder back to the archive's contents: the added book's file is not in
  // the archive and is removed, not just left over.
  EXPECT_EQ(DataFiles(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_TRUE(session->Kernel->KernelTablesActive());
  // No working folder may stay behind. Its name begins with a dot, so QDir needs the Hidden flag
  // to list it.
  EXPECT_EQ(QDir(Matrix()).entryList({".restore*"}, QDir::Dirs | QDir::Hidden).size(), 0);
}

TEST_F(Backups, TwoBackupsInTheSameSecondFailTheSecond) {
  Start();
  // Used directly, without the utility. The test therefore sets both folders, with their trailing
  // slash, and creates the backup folder itself.
  TdmBackup first(*session);
  first.DataFolder = Matrix() + "/";
  first.BackupFolder = BackupFolder();
  QDir().mkpath(BackupFolder());
  const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
  // The clock can be replaced. With it fixed at 05:06:07 both calls arrive at the same name,
  // BCK-20260304-050607.
  first.Now = [t] { return t; };
  EXPECT_EQ(first.CreateBackup(), t);
  EXPECT_TRUE(QFile::exists(BackupFolder() + "BCK-20260304-050607.Talmaro"));
  // Kept to show that the refused second backup did not touch or rewrite the first.
  const QByteArray made = FileBytes(BackupFolder() + "BCK-20260304-050607.Talmaro");
  EXPECT_FALSE(first.CreateBackup().isValid());
  EXPECT_EQ(FileBytes(BackupFolder() + "BCK-20260304-050607.Talmaro"), made) << "the first one stays";
}

// The operator's program may be committing to the book while the engineer
// makes a backup: every database of every backup is one committed state,
// whole.
TEST_F(Backups, BackupsWhileAnotherProcessCommitsHoldWholeDatabases) {
  Start();
  QDir().mkpath(BackupFolder());
  // Commits to Book1 from another process during the whole loop below.
  CommitLoop committer(Matrix() + "/Book1.zdb", 100000, kProgramsPauseMs);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    // Asks for a new commit before each backup. If the committer had stopped, backups of an idle
    // book would pass and prove nothing.
    ASSERT_TRUE(committer.NextCommit()) << committer.Errors().toStdString();
    TdmBackup backup(*session);
    backup.DataFolder = Matrix() + "/";
    backup.BackupFolder = BackupFolder();
    // The loop number is the second, so the four backups get different names; two in the same
    // second would be refused.
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, n));
    backup.Now = [t] { return t; };
    ASSERT_EQ(backup.CreateBackup(), t) << backup.LastError.toStdString();
    TempDir unpacked;
    TZLBArc2 archive;
    ASSERT_TRUE(archive.OpenArchive(BackupFolder() + TdmBackup::BackupName(t)));
    archive.ExtractAll(unpacked.path());
    archive.CloseArchive();
    // Book1 is the database under load and gets the stricter check of its contents. Nothing in
    // this test writes to the kernel, so SQLite's own integrity check is enough there.
    ExpectWholeChurn(unpacked.file("Book1.zdb"));
    WithRawDatabase(unpacked.file("Kernel.zdb"), [&](QSqlDatabase& db) {
      EXPECT_EQ(SqlValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    });
  }
  // A last commit after the loop shows that the other process outlived the backups and was not
  // stopped by a lock.
  EXPECT_TRUE(committer.NextCommit()) << "it committed all along: " << committer.Errors().toStdString();
}

TEST_F(Backups, BackupsUseTheProgramsDataFolderWhateverModeTwoChose) {
  // The copy under site/ gets another book name. The name found in a kernel then tells which of
  // the two folders it came from.
  ASSERT_TRUE(CopyFolder(Matrix(), program.path() + "/site"));
  ExecOnFile(program.path() + "/site/Kernel.zdb", {"UPDATE Books SET Name = 'Site Book'"});
  // Has to be prepared before Start, because the logon is asked for while the program starts.
  AnswerLogon(kAdmin, QString());
  ASSERT_TRUE(Start({"2", "site/"}));
  ASSERT_TRUE(window->Started);
  EXPECT_EQ(BookName(), QStringLiteral("Site Book"));
  ASSERT_TRUE(Open());
  // The session works on site/, as BookName() has just shown, yet the utility still points to the
  // program's own folder.
  EXPECT_EQ(utility->DataFolder, Matrix() + "/");
  utility->btBackup->click();
  ASSERT_EQ(utility->RowCount(), 1);
  TZLBArc2 archive;
  ASSERT_TRUE(archive.OpenArchive(BackupFolder() + utility->FileNameAt(0)));
  TempDir out;
  archive.ExtractAll(out.path());
  archive.CloseArchive();
  // The demo name and not "Site Book": the archive was filled from the program's data folder.
  EXPECT_EQ(QueryRowsOfFile(out.file("Kernel.zdb")), QString::fromLatin1(demo::BookName));
}

// The operator program works on the same data folder (here a program that
// holds the kernel open): the restore replaces nothing under it; once the
// kernel is free the same restore goes through.
TEST_F(Backups, ARestoreReplacesNoDatabaseAnotherProgramHasOpen) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  ASSERT_EQ(utility->RowCount(), 1);
  // The name differs from the backup's, so a restore that went through by mistake would be noticed
  // below.
  session->Engine->ExecSQL("UPDATE Books SET Name = 'Changed' WHERE IdBook = 1", false);
  QProcess station;
  // Standard input is the kernel file, so sleep keeps it open for as long as it runs without
  // reading or locking it. An open file alone has to stop the restore.
  station.setStandardInputFile(KernelFile());
  station.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  // The process must already hold the file when the restore is clicked.
  ASSERT_TRUE(station.waitForStarted(10000));
  Script().Reset();
  Script().answers = {mrYes};
  utility->btRestore->click();
  // The utility's own message, and below it which program holds which
  // database.
  EXPECT_EQ(Script().Texts().value(1),
            QStringLiteral("Can´t restore backup now\nThe database %1 is open in sleep (process %2); it is not "
                           "replaced.")
                .arg(utility->DataFolder + "Kernel.zdb")
                .arg(station.processId()));
  EXPECT_EQ(BookName(), QStringLiteral("Changed"));
  EXPECT_EQ(DataFiles(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  // Waiting for the end matters: the kernel file is free only once the process is gone, and the
  // restore below relies on that.
  station.kill();
  station.waitForFinished(10000);

  Script().Reset();
  Script().answers = {mrYes};
  utility->btRestore->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("Restore done sucessfully"));
  EXPECT_EQ(BookName(), QString::fromLatin1(demo::BookName));
}

TEST_F(Backups, DamagedArchivesLeaveTheDatabasesAsTheyWere) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  const QString good = utility->FileNameAt(0);
  // The good archive is kept in memory, since its file is removed below and its first half is
  // written back as the cut one. The two databases are read as well, to compare them byte by byte
  // after each failed restore.
  const QByteArray bytes = FileBytes(BackupFolder() + good);
  const QByteArray kernel = FileBytes(KernelFile());
  const QByteArray book = FileBytes(Matrix() + "/Book1.zdb");

  // Truncated, and not an archive at all.
  QFile::remove(BackupFolder() + good);
  {
    QFile f(BackupFolder() + "BCK-cut.Talmaro");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() / 2));
  }
  {
    QFile f(BackupFolder() + "BCK-junk.Talmaro");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("junk");
  }
  // An archive without a kernel.
  {
    TZLBArc2 a;
    a.CreateArchive(BackupFolder() + "BCK-nokernel.Talmaro");
    // Only the book goes in. The archive itself is intact, so the refusal must come from looking
    // at its contents.
    a.AddFile(Matrix() + "/Book1.zdb");
    a.CloseArchive();
  }
  // An archive whose entry's name holds a path.
  {
    TempDir evil;
    QDir().mkpath(evil.path() + "/sub");
    QFile::copy(KernelFile(), evil.path() + "/sub/Kernel.zdb");
    TZLBArc2 a;
    // With SavePaths the entry keeps its folder. Backups made by the utility have none, as
    // MakeAndRestore checks.
    a.SavePaths = true;
    a.CreateArchive(BackupFolder() + "BCK-path.Talmaro");
    a.AddFile(evil.path() + "/sub/Kernel.zdb");
    a.CloseArchive();
    a.OpenArchive(BackupFolder() + "BCK-path.Talmaro");
    // Reads the archive back to be sure the entry carries a path; without one the last part of
    // this test would show nothing.
    const bool hasPath = !a.GetEntry(0).Path.isEmpty();
    a.CloseArchive();
    EXPECT_TRUE(hasPath);
  }
  // The files were put into the folder behind the utility's back, so the list must be read again
  // before SelectFile can find them.
  utility->RefreshList();
  // Each says why on the line below the utility's own message (the
  // beginning of the reason: a cut archive names the version it read).
  const std::pair<QString, QString> damaged[] = {
      {"BCK-cut.Talmaro", "The archive was created with a different version of ZLBArchive"},
      {"BCK-junk.Talmaro", "The archive appears to be corrupted"},
      {"BCK-nokernel.Talmaro", "The backup holds no kernel database."},
  };
  for (const auto& [name, why] : damaged) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(utility->SelectFile(name));
    Script().Reset();
    Script().answers = {mrYes};
    utility->btRestore->click();
    // Text 0 is the question and text 1 the outcome. value(1) gives an empty string if no second
    // text came, so the check fails without an index error.
    const QString shown = Script().Texts().value(1);
    EXPECT_TRUE(shown.startsWith("Can´t restore backup now\n" + why)) << shown.toStdString();
    EXPECT_EQ(FileBytes(KernelFile()), kernel);
    EXPECT_EQ(FileBytes(Matrix() + "/Book1.zdb"), book);
    EXPECT_EQ(DataFiles(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
    // After a refused restore the program must still be connected and able to work.
    EXPECT_TRUE(session->Engine->KernelConnected());
  }
  // The entry with a path is restored by its name only, inside the folder.
  ASSERT_TRUE(utility->SelectFile("BCK-path.Talmaro"));
  Script().Reset();
  Script().answers = {mrYes};
  utility->btRestore->click();
  EXPECT_FALSE(QDir(Matrix() + "/sub").exists());
  EXPECT_TRUE(QFile::exists(KernelFile()));
}

// This way takes the file from a chooser, which the test replaces. An empty name stands for a
// cancelled chooser and must show no message at all.
TEST_F(Backups, RestoreFromAnotherFile) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  TempDir elsewhere;
  const QString copy = elsewhere.file("kept.Talmaro");
  ASSERT_TRUE(QFile::copy(BackupFolder() + utility->FileNameAt(0), copy));
  session->Engine->ExecSQL("UPDATE Books SET Name = 'Changed' WHERE IdBook = 1", false);
  // Drops the message of the backup made above, so the check for no texts sees just what the
  // chooser leads to.
  Script().Reset();
  utility->ChooseRestoreFile = [] { return QString(); };
  utility->SpeedButton1->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  utility->ChooseRestoreFile = [copy] { return copy; };
  utility->SpeedButton1->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Restore done sucessfully"}) << "no question first";
  EXPECT_EQ(BookName(), QString::fromLatin1(demo::BookName));
}

TEST_F(Backups, CopyDeleteAndRename) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  const QString name = utility->FileNameAt(0);
  TempDir elsewhere;

  // Copy, over an existing file.
  QString preset;
  // The target already exists with other contents, so the comparison below shows that it was
  // replaced.
  const QString target = elsewhere.write("copy.Talmaro", "old");
  // Stands in for the file chooser and notes the name it is offered, which should be the backup's
  // own full path.
  utility->ChooseCopyTarget = [&](const QString& p) {
    preset = p;
    return target;
  };
  Script().Reset();
  utility->btCopy->click();
  EXPECT_EQ(preset, BackupFolder() + name);
  EXPECT_EQ(FileBytes(target), FileBytes(BackupFolder() + name));
  EXPECT_EQ(Script().Texts(), QStringList{"Backup File copied sucessfully."});
  // The folder "missing" does not exist, so the copy cannot be written and the error text must
  // follow.
  utility->ChooseCopyTarget = [&](const QString&) -> QString { return elsewhere.path() + "/missing/copy.Talmaro"; };
  Script().Reset();
  utility->btCopy->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Error copying Backup File"});

  // Rename: the extension is always ".Talmaro"; blanks or the same name do
  // nothing.
  struct Case {
    QString entered, expected;
  };
  // "monday.zip" has its extension replaced, "tuesday" gets one added, and "../up" loses its
  // folder part.
  const Case cases[] = {{"monday.zip", "monday.Talmaro"}, {"tuesday", "tuesday.Talmaro"}, {"../up", "up.Talmaro"}};
  // Follows the file through the renames: each round starts from the name the round before
  // produced.
  QString current = name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered.toStdString());
    ASSERT_TRUE(utility->SelectFile(current));
    Script().Reset();
    // An input is a pair: whether the box was confirmed, and the text entered. The box's own
    // prompt counts as the first shown text, so the outcome is text 1.
    Script().inputs = {{true, c.entered}};
    utility->btRename->click();
    EXPECT_EQ(Script().Texts().value(1), QStringLiteral("Rename done sucessfully"));
    EXPECT_TRUE(QFile::exists(BackupFolder() + c.expected));
    EXPECT_FALSE(QFile::exists(BackupFolder() + current));
    current = c.expected;
  }
  // This is where "../up" would have ended had the folder part been kept.
  EXPECT_FALSE(QFile::exists(program.path() + "/up.Talmaro"));
  // After the loop the file is called up.Talmaro, so the second entry is the unchanged name.
  for (const QString entered : {"   ", "up.Talmaro"}) {
    Script().Reset();
    Script().inputs = {{true, entered}};
    utility->btRename->click();
    EXPECT_EQ(Script().Texts().size(), 1) << "only the input box";
  }
  Script().Reset();
  // A cancelled input box, which also leaves the file under its name.
  Script().inputs = {{false, QString()}};
  utility->btRename->click();
  EXPECT_TRUE(QFile::exists(BackupFolder() + current));

  // Delete: "No" keeps it.
  Script().Reset();
  Script().answers = {mrNo};
  utility->btDel->click();
  EXPECT_EQ(utility->RowCount(), 1);
  Script().Reset();
  Script().answers = {mrYes};
  utility->btDel->click();
  EXPECT_EQ(Script().Texts(), (QStringList{"Really Delete Selected Backup File?", "Backup file deleted sucessfully"}));
  EXPECT_EQ(utility->RowCount(), 0);
  // With the last backup gone the list is empty and the button is disabled again, as on first
  // opening.
  EXPECT_FALSE(utility->btDel->isEnabled());

  // Closing the utility rebuilds the tree and expands it fully.
  utility->CloseModule();
  // No event loop runs in the test, so pending deleteLater() calls are carried out here, before
  // the tree is looked at.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgKernel)->isExpanded());
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgBooks)->isExpanded());
}

// Copy, Rename and Delete on the first, a middle and the last backup act on
// that backup; a renamed backup stays current.
// Enter on the restore and the delete question answers No: the databases
// and the backup that is not the first stay as they were.
TEST_F(Backups, EnterOnRestoreOrDeleteChangesNothing) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  // A second backup is needed so that the chosen row can be one other than the first, where a lost
  // selection would go unnoticed.
  ASSERT_TRUE(QFile::copy(BackupFolder() + utility->FileNameAt(0), BackupFolder() + "second.Talmaro"));
  utility->RefreshList();
  ASSERT_EQ(utility->RowCount(), 2);
  // Changed after the backups: a restore would bring the old name back.
  session->Engine->ExecSQL("UPDATE Books SET Name = 'Changed' WHERE IdBook = 1", false);
  const struct {
    QToolButton* button;
    QString question;
  } cases[] = {{utility->btRestore, "Restore current configuration from selected backup?"},
               {utility->btDel, "Really Delete Selected Backup File?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    // Row 1 is set again for each question, and its file name is remembered to check that the
    // selection stays.
    utility->Grid->setCurrentIndex(utility->Grid->model()->index(1, 0));
    const QString chosen = utility->SelectedFile();
    const QStringList backups = QDir(BackupFolder()).entryList({"*.Talmaro"}, QDir::Files, QDir::Name);
    const QByteArray kernel = FileBytes(Matrix() + "/Kernel.zdb");
    {
      // Answers the box with the Enter key, not with a prepared button, so the default button
      // decides. The block ends this before the files are compared.
      ProgramMessageBoxes boxes(PressEnter);
      c.button->click();
      EXPECT_EQ(boxes.texts, QStringList{c.question});
      EXPECT_EQ(boxes.defaults, QStringList{"&No"});
    }
    EXPECT_EQ(BookName(), QStringLiteral("Changed"));
    EXPECT_EQ(FileBytes(Matrix() + "/Kernel.zdb"), kernel);
    EXPECT_EQ(DataFiles(), (QStringList{"Book1.zdb", "Kernel.zdb"}));
    EXPECT_EQ(QDir(BackupFolder()).entryList({"*.Talmaro"}, QDir::Files, QDir::Name), backups);
    EXPECT_EQ(utility->RowCount(), 2);
    EXPECT_EQ(utility->SelectedFile(), chosen);
  }
}

TEST_F(Backups, CommandsActOnTheChosenBackup) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  const QString made = utility->FileNameAt(0);
  for (const char* name : {"a.Talmaro", "b.Talmaro"})
    ASSERT_TRUE(QFile::copy(BackupFolder() + made, BackupFolder() + name));
  TempDir elsewhere;
  // From the last row to the first. The file name is read from the row each time, so the test does
  // not depend on how the list is sorted.
  for (int row : {2, 1, 0}) {
    SCOPED_TRACE(row);
    // Also picks up the file put back at the end of the round before, which the list does not know
    // yet.
    utility->RefreshList();
    ASSERT_EQ(utility->RowCount(), 3);
    const QString chosen = utility->FileNameAt(row);
    utility->Grid->setCurrentIndex(utility->Grid->model()->index(row, 0));
    QString preset;
    // Notes the offered name and returns an empty one, which cancels the copy; here it matters
    // only which backup was meant.
    utility->ChooseCopyTarget = [&](const QString& p) {
      preset = p;
      return QString();
    };
    utility->btCopy->click();
    EXPECT_EQ(preset, BackupFolder() + chosen);
    Script().Reset();
    Script().inputs = {{true, QStringLiteral("renamed%1").arg(row)}};
    utility->btRename->click();
    const QString renamed = QStringLiteral("renamed%1.Talmaro").arg(row);
    EXPECT_FALSE(QFile::exists(BackupFolder() + chosen));
    EXPECT_TRUE(QFile::exists(BackupFolder() + renamed));
    // The delete below works on the selection, so it would hit another backup if the renamed one
    // did not stay current.
    EXPECT_EQ(utility->SelectedFile(), renamed);
    Script().Reset();
    Script().answers = {mrYes};
    utility->btDel->click();
    EXPECT_FALSE(QFile::exists(BackupFolder() + renamed));
    EXPECT_EQ(utility->RowCount(), 2);
    // Put back for the next row.
    ASSERT_TRUE(QFile::copy(BackupFolder() + utility->FileNameAt(0), BackupFolder() + chosen));
  }
}

TEST_F(Backups, FailuresOfTheCommandsSaySoAndChangeNothingElse) {
  ASSERT_TRUE(Open());
  utility->btBackup->click();
  const QString name = utility->FileNameAt(0);
  const QString other = "BCK-other.Talmaro";
  ASSERT_TRUE(QFile::copy(BackupFolder() + name, BackupFolder() + other));
  utility->RefreshList();

  // A backup folder that cannot hold the archive.
  const QString folder = utility->BackupFolder;
  // Changes the utility's own folder, not the fixture's BackupFolder(). The folder does not exist,
  // so the archive cannot be created. The old value is put back below for the rest of the test.
  utility->BackupFolder = program.path() + "/missing/";
  Script().Reset();
  utility->btBackup->click();
  // The utility's own message, and below it the file that could not be
  // written.
  ASSERT_EQ(Script().Texts().size(), 1);
  const QString shown = Script().Texts().value(0);
  // Compared up to "BCK-" only, because the rest of the name comes from the current time.
  EXPECT_TRUE(shown.startsWith("Can´t do backup now.\nError writing " + utility->BackupFolder + "BCK-"))
      << shown.toStdString();
  EXPECT_EQ(Script().shown.front().type, MsgDlgType::Error);
  EXPECT_TRUE(utility->btBackup->isEnabled());
  // A failed backup must leave the program connected to its databases, just as a successful one
  // does.
  EXPECT_TRUE(session->Engine->KernelConnected());
  utility->BackupFolder = folder;

  // Renamed onto another backup: refused, both stay.
  ASSERT_TRUE(utility->SelectFile(name));
  Script().Reset();
  // Entered without the extension; the one that is added makes it the name of the existing second
  // backup.
  Script().inputs = {{true, "BCK-other"}};
  utility->btRename->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("Can´t rename"));
  EXPECT_TRUE(QFile::exists(BackupFolder() + name));
  EXPECT_TRUE(QFile::exists(BackupFolder() + other));

  // Gone behind the list's back: the delete says it could not.
  ASSERT_TRUE(QFile::remove(BackupFolder() + other));
  // The list has not been read again, so the removed file can still be chosen, which is the state
  // the delete has to cope with.
  ASSERT_TRUE(utility->SelectFile(other));
  Script().Reset();
  Script().answers = {mrYes};
  utility->btDel->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("Can´t delete backup file"));
  // The failed delete must not fall on the neighbouring backup instead.
  EXPECT_TRUE(QFile::exists(BackupFolder() + name));
}

}  // namespace
}  // namespace talmaro::test
