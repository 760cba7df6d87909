// The kernel and the book are closed and opened again while TalmaroLVC
// runs: the save into the frame, the change of user, the same book
// connected again, a compaction of the kernel. Every holder of statements,
// queries or table models over either connection is walked across each of
// them: the connection table's writer, the connection list that reads it,
// the book module's prepared statements and edit tables, the kernel
// module's data sets, the security module's tables and the saved views.
// After each reopen every one of them works, the table holds the connected
// pairs with their information again, and the open list shows them. And a
// table that another program empties behind the station (TalmaroSetup
// connecting the same book, in a process of its own: book_connect) is
// written again from the live model with every column, and the list shows
// it again.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlTableModel>
#include <functional>

#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConnection.h"
#include "control/views/udmLVCDatabase.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "support/LogCapture.h"

namespace talmaro::test {
namespace {

const QString kComment = QStringLiteral("walked comment");

class ReopenWalk : public MainLVCTest {
 public:
  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  TLvcSession& Session() { return window->Session(); }
  // Takes a pair from the connection panel, red and with the comment.
  void Take(const QString& input, const QString& output) {
    Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbOutputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbInput, input);
    Select(window->cbOutput, output);
    window->cbColor->setCurrentIndex(window->cbColor->findText(QStringLiteral("Red")));
    window->meComment->setPlainText(kComment);
    window->btTake->click();
  }
  // The connected pair's row as the table holds it: "comment/user".
  QString RowInfo(const QString& input, const QString& output) {
    return QueryRows(Session().Engine->ConnBook(),
                     QStringLiteral("SELECT Comment, IdUser FROM StatusConnections WHERE Connected <> 0 AND "
                                    "InputLine = %1 AND OutputLine = %2")
                         .arg(LineHwId(input))
                         .arg(LineHwId(output)));
  }
  QString Expected() { return QStringLiteral("%1,%2").arg(kComment).arg(window->UserId); }
  // The open list's rows as "input>output:comment:user".
  static QStringList ListRows(const TfmLVCConnection& list) {
    QStringList rows;
    for (const TConnectionRow& r : list.List.Rows)
      rows << QStringLiteral("%1>%2:%3:%4").arg(r.InputName, r.OutputName, r.Comment, r.Users);
    return rows;
  }
  QString ListRow(const QString& input, const QString& output) {
    return QStringLiteral("%1>%2:%3:%4").arg(input, output, kComment, QString::fromLatin1(demo::UserName));
  }
  TfmLVCConnection* List() {
    if (!list_) list_ = qobject_cast<TfmLVCConnection*>(window->OpenConnectionList());
    return list_;
  }

  // Every holder works on the connections as they are now.
  void ExpectEveryHolderWorks(const char* reopen) {
    SCOPED_TRACE(reopen);
    const TStatusConnections& table = window->LVCStatus()->StatusTable();
    // The writer: the pair taken before is back in the table with its
    // information, and a new take is written at once.
    ASSERT_TRUE(
        WaitUntil([&] { return RowInfo(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")) == Expected(); },
                  kOnlineWaitMs))
        << RowInfo(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")).toStdString();
    Take(QStringLiteral("Playout 2"), QStringLiteral("Recorder"));
    EXPECT_TRUE(WaitUntil(
        [&] { return RowInfo(QStringLiteral("Playout 2"), QStringLiteral("Recorder")) == Expected(); }, kOnlineWaitMs))
        << RowInfo(QStringLiteral("Playout 2"), QStringLiteral("Recorder")).toStdString();
    EXPECT_FALSE(table.IsStale());
    EXPECT_TRUE(LogCapture::Warnings("talmaro.link").filter(QStringLiteral("StatusConnections")).isEmpty())
        << LogCapture::Warnings("talmaro.link").join('\n').toStdString();
    // The open list shows both rows with their texts.
    TfmLVCConnection* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const QStringList rows = ListRows(*list);
          return rows.contains(ListRow(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"))) &&
                 rows.contains(ListRow(QStringLiteral("Playout 2"), QStringLiteral("Recorder")));
        },
        kOnlineWaitMs))
        << ListRows(*list).join('\n').toStdString();
    // Released again for the next reopen.
    window->btRelease->click();
    EXPECT_TRUE(WaitUntil([&] { return RowInfo(QStringLiteral("Playout 2"), QStringLiteral("Recorder")).isEmpty(); },
                          kOnlineWaitMs));

    // The book module: its prepared statements and an edit table left open
    // before the reopen.
    TdmBook* book = Session().Book();
    ASSERT_NE(book, nullptr);
    const std::unique_ptr<TLayerList> layers = book->GetCrossLayersByHwId(
        LineHwId(QStringLiteral("CD Player")), LineHwId(QStringLiteral("Studio Monitor")), -1, true);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->Count(), 2);
    TBookTable* macros = book->Table(QStringLiteral("tbMacros"));
    if (!macros->Active()) macros->Open();
    macros->SetFilterText(QString());
    ASSERT_GE(macros->Locate(QStringLiteral("Name"), QString::fromLatin1(demo::MacroName)), 0);
    ASSERT_TRUE(macros->Edit());
    macros->SetFieldValue(QStringLiteral("Alias"), QString::fromLatin1(reopen).left(20));
    EXPECT_NO_THROW(macros->Post());
    EXPECT_EQ(SqlValue(Session().Engine->ConnBook(), QStringLiteral("SELECT Alias FROM Macros WHERE Name = ?"),
                       {QString::fromLatin1(demo::MacroName)})
                  .toString(),
              QString::fromLatin1(reopen).left(20));

    // The kernel module's data sets and the security module's tables.
    Session().Kernel->SetKernelTablesActive(true);
    EXPECT_GT(Session().Kernel->DataSet(QStringLiteral("tblBooks"))->rowCount(), 0);
    TdmSecurity& security = *Session().Security;
    EXPECT_NO_THROW(security.OpenTables());
    QSqlTableModel* users = security.tblUsers();
    ASSERT_NE(users, nullptr);
    const int demoRow = [&] {
      for (int row = 0; row < users->rowCount(); ++row)
        if (users->record(row).value(QStringLiteral("UserName")).toString() == QString::fromLatin1(demo::UserName))
          return row;
      return -1;
    }();
    ASSERT_GE(demoRow, 0);
    const QString fullName = QStringLiteral("after ") + QString::fromLatin1(reopen).left(24);
    users->setData(users->index(demoRow, users->fieldIndex(QStringLiteral("Description"))), fullName);
    EXPECT_TRUE(users->submitAll()) << users->lastError().text().toStdString();
    EXPECT_EQ(
        SqlValue(Session().Engine->ConnKernel(), QStringLiteral("SELECT Description FROM Users WHERE UserName = ?"),
                 {QString::fromLatin1(demo::UserName)})
            .toString(),
        fullName);

    // The saved views.
    ASSERT_TRUE(Session().LvcDatabase);
    EXPECT_TRUE(Session().LvcDatabase->ViewsActive());
    EXPECT_NO_THROW(Session().LvcDatabase->OpenViews());
    EXPECT_TRUE(Session().LvcDatabase->ViewsActive());
  }

  QPointer<TfmLVCConnection> list_;
};

class ReopenWalkOnline : public ReopenWalk {
 public:
  void SetUp() override {
    ReopenWalk::SetUp();
    StartFtp();
    StartSim();
  }
};

TEST_F(ReopenWalkOnline, EveryHolderFollowsEveryReopen) {
  ASSERT_TRUE(StartOnline());
  ASSERT_TRUE(window->Started);
  ASSERT_TRUE(WaitConnected());
  // The table's checks run often, so that the walk does not wait for them.
  window->LVCStatus()->StatusTable().SetCatchUpInterval(std::chrono::milliseconds(20));
  const LogCapture log;
  Take(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  // Open before the walk, and kept open across it where the reopen keeps
  // windows.
  ASSERT_NE(List(), nullptr);
  Session().Security->OpenTables();
  Session().Book()->Table(QStringLiteral("tbMacros"))->Open();
  ASSERT_NO_FATAL_FAILURE(ExpectEveryHolderWorks("before"));

  TdmSQLEngine& engine = *Session().Engine;
  // A copy of the databases, as a configuration backup keeps them.
  const QString backup = Matrix() + QStringLiteral("/../walk-backup/");
  ASSERT_TRUE(QDir().mkpath(backup));
  const QStringList files = {QStringLiteral("Kernel.zdb"), QStringLiteral("Book1.zdb")};
  for (const QString& file : files) ASSERT_TRUE(QFile::copy(Matrix() + QLatin1Char('/') + file, backup + file));
  const struct {
    const char* name;
    std::function<void()> reopen;
  } reopens[] = {
      {"Save configuration into frame",
       [&] {
         Script().answers = {mrYes};
         window->miSavecfgClick();
       }},
      {"Change User",
       [&] {
         AnswerLogon(QString::fromLatin1(demo::UserName), QString());
         window->miChangeUserClick();
       }},
      // As the setup program's books window and tree open the book again.
      {"the same book opened again", [&] { engine.OpenBook(engine.OpenBookId); }},
      {"the kernel compacted", [&] { ASSERT_TRUE(engine.CompactKernel()); }},
      {"the book compacted", [&] { ASSERT_TRUE(engine.CompactBook()); }},
      // As a restore does: both closed, the files replaced, both opened.
      {"a configuration backup restored",
       [&] {
         const int id = engine.OpenBookId;
         engine.OpenBook(-1);
         engine.SetKernelFile(QString());
         for (const QString& file : files) {
           ASSERT_TRUE(QFile::remove(Matrix() + QLatin1Char('/') + file));
           ASSERT_TRUE(QFile::copy(backup + file, Matrix() + QLatin1Char('/') + file));
         }
         engine.OpenKernel();
         engine.OpenBook(id);
         Session().Kernel->SetKernelTablesActive(false);
         Session().Kernel->SetKernelTablesActive(true);
       }},
  };
  for (const auto& step : reopens) {
    step.reopen();
    ASSERT_TRUE(engine.KernelConnected() && engine.BookConnected()) << step.name;
    ASSERT_NO_FATAL_FAILURE(ExpectEveryHolderWorks(step.name));
  }
  // Only the questions of the save into the frame were put.
  for (const auto& shown : Messages()) EXPECT_TRUE(shown.type == MsgDlgType::Confirmation) << shown.text.toStdString();
}

// TalmaroSetup connects the station's book (it opens the book, compacts it
// for a test send, or sends unattended): its connect empties the table,
// without a word, on a connection of its own. The station sees the book
// changed by another connection, finds its pairs missing and writes the
// table again from its live model, with every column; the open list shows
// the rows again with their texts.
TEST_F(ReopenWalk, ATableEmptiedByTheSetupProgramIsWrittenAgain) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  TdmLVCStatus& live = *window->LVCStatus();
  live.StatusTable().SetCatchUpInterval(std::chrono::milliseconds(20));
  Take(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  // Offline the controller reports no information: the model is told it as
  // the controller's reply tells it.
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  const TCrossPoint* cp = live.CrossPoints().Find(in, out);
  ASSERT_NE(cp, nullptr);
  const TLayer* layer = cp->Layers.Count() > 0 ? cp->Layers[0] : nullptr;
  ASSERT_NE(layer, nullptr);
  live.SetCrosspointInfo(layer->InputTdmPos, layer->OutputTdmPos, 0xFF, window->UserId, 1,
                         QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), kComment);
  const QString before = QueryRows(Session().Engine->ConnBook(),
                                   QStringLiteral("SELECT InputLine, OutputLine, Connected, ConnectPriority, "
                                                  "ProtectPriority, IdColor, IdUser, IdConnType, DatetimeInfo, "
                                                  "Comment FROM StatusConnections"));
  ASSERT_TRUE(before.contains(kComment)) << before.toStdString();
  TfmLVCConnection* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(ListRows(*list).contains(ListRow(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"))))
      << ListRows(*list).join('\n').toStdString();

  // The engineer's program, a process of its own on the same data folder,
  // connects the book as TalmaroSetup opens it, which empties the table.
  const QString binDir = qEnvironmentVariable("TALMARO_BINARY_DIR");
  const QString connector =
      (binDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binDir) +
      QStringLiteral("/bin/book_connect");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QProcess setup;
    setup.start(connector, {Matrix(), QStringLiteral("1")});
    ASSERT_TRUE(setup.waitForStarted(30000)) << connector.toStdString() << ": " << setup.errorString().toStdString();
    // The station goes on serving its events while the other program works:
    // its own statements wait for the other's lock as any program's do.
    ASSERT_TRUE(WaitUntil([&] { return setup.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(setup.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    ASSERT_TRUE(setup.readAllStandardOutput().startsWith("connected 1"));
    ASSERT_TRUE(WaitUntil(
        [&] {
          return QueryRows(Session().Engine->ConnBook(),
                           QStringLiteral("SELECT InputLine, OutputLine, Connected, ConnectPriority, "
                                          "ProtectPriority, IdColor, IdUser, IdConnType, DatetimeInfo, "
                                          "Comment FROM StatusConnections")) == before;
        },
        kOnlineWaitMs));
    ASSERT_TRUE(WaitUntil(
        [&] {
          return ListRows(*list).contains(ListRow(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")));
        },
        kOnlineWaitMs))
        << ListRows(*list).join('\n').toStdString();
  }
}

}  // namespace
}  // namespace talmaro::test
