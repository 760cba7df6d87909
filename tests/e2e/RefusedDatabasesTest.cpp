// Both programs and the unattended send on a kernel or book they cannot
// use, on real files of the demo data folder:
// - damaged inside: the first page of each table of the kernel and of the
//   book overwritten in turn, each refuses the start with exit code 3
//   before anything is built on the database (the start-ups run in the
//   test's process, table by table; the real programs, for the tables a
//   failing disk was seen to damage, say it in one line on standard error);
// - held locked by another program (python3's sqlite3 in a process of its
//   own): the database is said to be in use, by that program, never to be
//   restored; a start asks whether to try again and goes on once it is
//   free, or ends with exit code 5, as the unattended send does at once;
//   saving into the frame under the lock says so and leaves everything as
//   it was.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>

#include "control/lvc/MainLVCTestSupport.h"
#include "platform/FileHolders.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/SendSession.h"
#include "setup/send/SetupCommandLine.h"
#include "setup/send/UnattendedSend.h"
#include "setup/shell/SetupTestSupport.h"
#include "support/SetupBatchProgram.h"
#include "support/db/DamagedPages.h"
#include "support/db/DatabaseLockHolder.h"

namespace talmaro::test {
namespace {

// The tables whose damage was seen to be taken half-way: the users read at
// the logon, the frames, the masks (read by nothing at the start), and a
// table of the book.
const QStringList kSampleKernelTables = {QStringLiteral("Users"), QStringLiteral("Rack"), QStringLiteral("Masks")};
const QString kSampleBookTable = QStringLiteral("LogicLines");

const QString kDamaged = QStringLiteral("database is damaged");

// The sample damages of the real programs' runs: a file and the table of it
// whose first page is damaged.
struct TSampleDamage {
  QString File;
  QString Table;
};
QList<TSampleDamage> SampleDamages(const QString& kernel, const QString& book) {
  QList<TSampleDamage> damages;
  for (const QString& table : kSampleKernelTables) damages.append({kernel, table});
  if (!book.isEmpty()) damages.append({book, kSampleBookTable});
  return damages;
}

// What a real program said on standard error, line by line, but the line
// in which it says that the test's signal closes it, and what the
// offscreen platform of the tests says of each window it shows (a display's
// own platform says nothing of the kind).
QStringList SaidLines(const QByteArray& said) {
  QStringList lines;
  for (const QString& line : QString::fromLocal8Bit(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (!line.contains(QStringLiteral("received: the program closes without questions")) &&
        line != QStringLiteral("This plugin does not support propagateSizeHints()"))
      lines << line;
  return lines;
}

// Damages the first page of the sample's table; gives the file back as it
// was when it goes.
class TDamagedWhile {
 public:
  explicit TDamagedWhile(const TSampleDamage& damage) : file_(damage.File), sound_(FileBytes(damage.File)) {
    int root = 0;
    for (const auto& [name, page] : TableRootPages(file_))
      if (name.compare(damage.Table, Qt::CaseInsensitive) == 0) root = page;
    EXPECT_GT(root, 0) << damage.Table.toStdString() << " is not a table of " << file_.toStdString();
    if (root > 0) WriteFileBytes(file_, WithPageDamaged(sound_, root));
  }
  ~TDamagedWhile() { WriteFileBytes(file_, sound_); }
  TDamagedWhile(const TDamagedWhile&) = delete;
  TDamagedWhile& operator=(const TDamagedWhile&) = delete;

 private:
  QString file_;
  QByteArray sound_;
};

// The program with that process id holds File open (it is inside its
// wait for the lock on it).
bool Holds(const QString& file, qint64 pid) {
  for (const TFileHolder& holder : OtherProcessesHolding(file))
    if (holder.Pid == pid) return true;
  return false;
}

// Its one line on standard error: the start refused with Code, for Why.
void ExpectOneLine(const QByteArray& said, const QByteArray& start, const QString& why) {
  const QStringList lines = SaidLines(said);
  ASSERT_EQ(lines.size(), 1) << said.constData();
  EXPECT_TRUE(lines[0].startsWith(QString::fromLocal8Bit(start))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(why)) << lines[0].toStdString();
}

// A real program refused for damage: its line comes when it is decided,
// its box stays until someone closes it (here the signal of a logout), and
// it ends with exit code 3 having said nothing else.
void ExpectRefusedForDamage(RealProgram& program, const QByteArray& start) {
  ASSERT_TRUE(WaitUntil([&] { return program.ErrorOutput().contains(start) || !program.Running(); }, 60000))
      << program.ErrorOutput().constData();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForEnd(), 3);
  ExpectOneLine(program.ErrorOutput(), start, kDamaged);
}

// --- damaged pages -----------------------------------------------------------------

class LvcDamagedPages : public MainLVCTest {};

TEST_F(LvcDamagedPages, ADamagedPageOfAnyTableEndsTheStartWithCode3) {
  for (const QString& file : QStringList{KernelFile(), BookFile()}) {
    const QByteArray sound = FileBytes(file);
    const auto tables = TableRootPages(file);
    ASSERT_GE(tables.size(), 20u);
    for (const auto& [table, page] : tables) {
      SCOPED_TRACE(QString(QFileInfo(file).fileName() + QLatin1Char(' ') + table).toStdString());
      WriteFileBytes(file, WithPageDamaged(sound, page));
      Start();
      ASSERT_TRUE(window);
      EXPECT_TRUE(window->TerminateRequested());
      EXPECT_EQ(window->ExitCode(), lecDatabasesUnusable);
      EXPECT_TRUE(window->ExitReason().contains(kDamaged)) << window->ExitReason().toStdString();
      // Nothing was built on it: no logon of a kernel, no model of a book.
      EXPECT_FALSE(window->Started);
      EXPECT_EQ(window->LVCStatus(), nullptr);
      if (file == KernelFile()) {
        EXPECT_TRUE(window->UserName.isEmpty());
      }
      Close();
    }
    WriteFileBytes(file, sound);
  }
  Start();
  EXPECT_TRUE(window && window->Started);
}

TEST_F(LvcDamagedPages, TheRealProgramSaysItInOneLine) {
  for (const TSampleDamage& damage : SampleDamages(KernelFile(), BookFile())) {
    SCOPED_TRACE(QString(damage.File + QLatin1Char(' ') + damage.Table).toStdString());
    const TDamagedWhile damaged(damage);
    RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
    ASSERT_TRUE(StartRealProgram(lvc, {QString::fromLatin1(demo::UserName), QString()}));
    ExpectRefusedForDamage(lvc, "TalmaroLVC: the program did not start (exit code 3): ");
    EXPECT_TRUE(lvc.ErrorOutput().contains(QFileInfo(damage.File).fileName().toLocal8Bit()));
  }
}

class SetupDamagedPages : public SetupTest {
 protected:
  // The unattended send of book 1 (only built) run in the test's process;
  // its exit code, with what it said in Failure.
  int Send(QString& failure) {
    const TSetupCommandLine line =
        TSetupCommandLine::Parse({QStringLiteral("TalmaroSetup"), QStringLiteral("3"), Matrix() + QLatin1Char('/'),
                                  QStringLiteral("1"), QStringLiteral("1")});
    TSendSession sendSession;
    TUnattendedSendFeedback feedback;
    int code = -1;
    failure = RunUnattendedSend(line, sendSession, feedback, &code);
    return code;
  }
};

TEST_F(SetupDamagedPages, ADamagedPageOfAnyKernelTableEndsTheStartWithCode3) {
  const QByteArray sound = FileBytes(KernelFile());
  const auto tables = TableRootPages(KernelFile());
  ASSERT_GE(tables.size(), 20u);
  for (const auto& [table, page] : tables) {
    SCOPED_TRACE(table.toStdString());
    WriteFileBytes(KernelFile(), WithPageDamaged(sound, page));
    Start();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->RefusedExitCode(), TfmMainSetup::kRefusedStartExitCode);
    EXPECT_TRUE(window->RefusedReason().contains(kDamaged)) << window->RefusedReason().toStdString();
    EXPECT_FALSE(window->Started);
    EXPECT_TRUE(window->UserName.isEmpty());
    Close();
  }
  WriteFileBytes(KernelFile(), sound);
  Start();
  EXPECT_TRUE(window && window->Started);
}

TEST_F(SetupDamagedPages, ADamagedPageOfAnyTableEndsTheUnattendedSendWithCode3) {
  for (const QString& file : QStringList{KernelFile(), Matrix() + QStringLiteral("/Book1.zdb")}) {
    const QByteArray sound = FileBytes(file);
    const auto tables = TableRootPages(file);
    ASSERT_GE(tables.size(), 20u);
    for (const auto& [table, page] : tables) {
      SCOPED_TRACE(QString(QFileInfo(file).fileName() + QLatin1Char(' ') + table).toStdString());
      WriteFileBytes(file, WithPageDamaged(sound, page));
      QString failure;
      EXPECT_EQ(Send(failure), uecDatabasesUnusable);
      EXPECT_TRUE(failure.contains(kDamaged) && failure.contains(QFileInfo(file).fileName())) << failure.toStdString();
    }
    WriteFileBytes(file, sound);
  }
  QString failure;
  EXPECT_EQ(Send(failure), uecSent) << failure.toStdString();
}

TEST_F(SetupDamagedPages, TheRealProgramSaysItInOneLine) {
  for (const TSampleDamage& damage : SampleDamages(KernelFile(), QString())) {
    SCOPED_TRACE(damage.Table.toStdString());
    const TDamagedWhile damaged(damage);
    RealProgram setup(QStringLiteral("TalmaroSetup"), program.path());
    ASSERT_TRUE(setup.Start({QStringLiteral("1"), kAdmin, QStringLiteral("EMPTY")}));
    ExpectRefusedForDamage(setup, "TalmaroSetup: the program did not start (exit code 3): ");
  }
}

// --- the real unattended send --------------------------------------------------------

class UnattendedRefusals : public SetupBatchProgramTest {
 protected:
  QString BookFile() const { return Matrix() + QStringLiteral("/Book1.zdb"); }
  QString KernelFile() const { return Matrix() + QStringLiteral("/Kernel.zdb"); }
  int Send() {
    return Run({QStringLiteral("3"), Matrix() + QLatin1Char('/'), QStringLiteral("1"), QStringLiteral("1")});
  }
};

const QByteArray kSendFailed = "TalmaroSetup: the unattended send failed: ";

TEST_F(UnattendedRefusals, ADamagedPageIsSaidInOneLineWithCode3) {
  for (const TSampleDamage& damage : SampleDamages(KernelFile(), BookFile())) {
    SCOPED_TRACE(QString(damage.File + QLatin1Char(' ') + damage.Table).toStdString());
    const TDamagedWhile damaged(damage);
    EXPECT_EQ(Send(), uecDatabasesUnusable);
    ExpectOneLine(Output(), kSendFailed, kDamaged);
  }
}

TEST_F(UnattendedRefusals, ADatabaseAnotherProgramHoldsIsSaidToBeInUseWithCode5) {
  for (const QString& file : QStringList{KernelFile(), BookFile()}) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray before = FileBytes(file);
    DatabaseLockHolder other;
    ASSERT_TRUE(other.Hold(file));
    EXPECT_EQ(Send(), uecDatabaseInUse);
    ExpectOneLine(Output(), kSendFailed, QStringLiteral("is in use by python3 (process %1)").arg(other.Pid()));
    EXPECT_FALSE(Output().contains("backup")) << Output().constData();
    ASSERT_TRUE(other.Release());
    EXPECT_TRUE(FileBytes(file) == before);
  }
}

// --- held by another program -----------------------------------------------------------

// The start asked, first, whether to try again, naming the program that
// holds the database, without a word of a restore; Enter cancels.
void ExpectAskedToTryAgain(const std::vector<ShownDialog>& messages, qint64 holder) {
  ASSERT_FALSE(messages.empty());
  const ShownDialog& asked = messages.front();
  EXPECT_TRUE(asked.text.contains(QStringLiteral("is in use by python3 (process %1)").arg(holder)))
      << asked.text.toStdString();
  EXPECT_TRUE(asked.text.endsWith(QStringLiteral("Try again?"))) << asked.text.toStdString();
  EXPECT_FALSE(asked.text.contains(QStringLiteral("backup"))) << asked.text.toStdString();
  EXPECT_EQ(asked.buttons, MsgDlgButtons(mbRetry | mbCancel));
  EXPECT_EQ(asked.defaultButton, mbCancel);
}

// Starts the test's program window while another program holds the
// kernel; the lock goes while the question is up, and the answer is to try
// again. Answers the holder's process id.
template <class TProgramTest>
qint64 StartTriedAgainOnceFree(TProgramTest& test) {
  DatabaseLockHolder other;
  if (!other.Hold(test.KernelFile())) return 0;
  const qint64 holder = other.Pid();
  Script().answers = {mrRetry};
  Script().onShown = [&](const ShownDialog&) { other.Release(); };
  test.Start();
  Script().onShown = nullptr;
  return holder;
}

// A real program waiting for the lock on File: the signal of a logout
// closes the question that comes, as a person's Cancel would, and it ends
// with exit code 5, its one line naming the program that holds the file.
void ExpectRefusedInUse(RealProgram& program, const QString& file, const QByteArray& start, qint64 holder) {
  ASSERT_TRUE(WaitUntil([&] { return Holds(file, program.Pid()) || !program.Running(); }, 60000))
      << program.ErrorOutput().constData();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForEnd(), 5);
  ExpectOneLine(program.ErrorOutput(), start, QStringLiteral("is in use by python3 (process %1)").arg(holder));
  EXPECT_FALSE(program.ErrorOutput().contains("backup")) << program.ErrorOutput().constData();
}

class LvcDatabaseInUse : public MainLVCTest {};

TEST_F(LvcDatabaseInUse, AStartAsksToTryAgainAndGoesOnOnceTheKernelIsFree) {
  const qint64 holder = StartTriedAgainOnceFree(*this);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(window->ExitCode(), 0);
  ExpectAskedToTryAgain(Messages(), holder);
}

TEST_F(LvcDatabaseInUse, TheRealProgramNotTriedAgainEndsWithCode5InOneLine) {
  for (const QString& file : QStringList{KernelFile(), BookFile()}) {
    SCOPED_TRACE(file.toStdString());
    DatabaseLockHolder other;
    ASSERT_TRUE(other.Hold(file));
    RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
    ASSERT_TRUE(StartRealProgram(lvc, {QString::fromLatin1(demo::UserName), QString()}));
    ExpectRefusedInUse(lvc, file, "TalmaroLVC: the program did not start (exit code 5): ", other.Pid());
    ASSERT_TRUE(other.Release());
    EXPECT_FALSE(QFile::exists(LockFile()));
  }
}

TEST_F(LvcDatabaseInUse, SavingIntoTheFrameSaysTheKernelIsInUseAndKeepsEverything) {
  Start();
  ASSERT_TRUE(window && window->Started);
  const QByteArray kernel = FileBytes(KernelFile());
  const QByteArray book = FileBytes(BookFile());
  DatabaseLockHolder other;
  ASSERT_TRUE(other.Hold(KernelFile()));
  Script().Reset();
  Script().answers = {mrYes, mrOk};
  window->miSavecfgClick();
  const QStringList texts = Script().Texts();
  ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("The configuration could not be saved into the frame.\n")))
      << texts[1].toStdString();
  EXPECT_TRUE(texts[1].contains(QStringLiteral("is in use by python3 (process %1)").arg(other.Pid())))
      << texts[1].toStdString();
  EXPECT_FALSE(texts[1].contains(QStringLiteral("Unable to fetch row"))) << texts[1].toStdString();
  ASSERT_TRUE(other.Release());
  // Nothing was closed or written.
  EXPECT_TRUE(window->SQLEngine()->KernelConnected());
  EXPECT_TRUE(window->SQLEngine()->BookConnected());
  EXPECT_TRUE(FileBytes(KernelFile()) == kernel);
  EXPECT_TRUE(FileBytes(BookFile()) == book);
  EXPECT_NE(window->LVCStatus(), nullptr);
}

class SetupDatabaseInUse : public SetupTest {};

TEST_F(SetupDatabaseInUse, AStartAsksToTryAgainAndGoesOnOnceTheKernelIsFree) {
  const qint64 holder = StartTriedAgainOnceFree(*this);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(window->RefusedExitCode(), 0);
  ExpectAskedToTryAgain(Messages(), holder);
}

TEST_F(SetupDatabaseInUse, TheRealProgramNotTriedAgainEndsWithCode5InOneLine) {
  DatabaseLockHolder other;
  ASSERT_TRUE(other.Hold(KernelFile()));
  RealProgram setup(QStringLiteral("TalmaroSetup"), program.path());
  ASSERT_TRUE(setup.Start({QStringLiteral("1"), kAdmin, QStringLiteral("EMPTY")}));
  ExpectRefusedInUse(setup, KernelFile(), "TalmaroSetup: the program did not start (exit code 5): ", other.Pid());
}

}  // namespace
}  // namespace talmaro::test
