// The unattended send of command-line mode 3 as the program runs it, on a
// copy of the demo data folder: the kernel of the command line's folder,
// book 1 sent (here only built: the demo frames are nowhere) with the
// command line's number on every record, and closed again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/SendSession.h"
#include "setup/send/SetupCommandLine.h"
#include "setup/send/UnattendedSend.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"

namespace talmaro::test {
namespace {

// A private program folder (its settings there) with a copy of the demo
// data folder in "matrix/".
class UnattendedSend : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(program.path(), QStringLiteral("TalmaroSetup"));
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, Matrix()));
  }
  void TearDown() override {
    session.reset();
    scope_.reset();
    QDir(MirrorFolder()).removeRecursively();
  }
  QString Matrix() const { return program.path() + QStringLiteral("/matrix"); }

  // Runs the send of these parameters (after the program's name) on a
  // session of its own; answers the failure and keeps the records.
  QString Send(const QStringList& parameters, bool sendConfig = true) {
    line = TSetupCommandLine::Parse(QStringList{QStringLiteral("TalmaroSetup")} + parameters);
    session = std::make_unique<TSendSession>();
    WriteSetting(session->Settings, ini::FtpSendConfig, sendConfig);
    records.clear();
    feedback.Sink = [this](int code, const QByteArray& text) { records.append({code, text}); };
    return RunUnattendedSend(line, *session, feedback);
  }

  TempDir program;
  std::unique_ptr<ProgramPathScope> scope_;
  TSetupCommandLine line;
  std::unique_ptr<TSendSession> session;
  TUnattendedSendFeedback feedback;
  QList<QPair<int, QByteArray>> records;
};

// Book 1 is opened, built with the number parameter as the job text of
// every record (a text that is no number as it stands), its lines numbered
// by the build, and closed after the send.
TEST_F(UnattendedSend, BuildsBookOneUnderTheJobTextAndClosesIt) {
  struct Case {
    QStringList tail;
    bool sendConfig;
    QByteArray job;
    QByteArray row;
  };
  const QList<Case> cases = {
      {{"7", "1"}, true, "7", "Updating tdms into "},
      {{"x", "0"}, false, "x", "Mode Test. Not send to "},
      {{"12"}, false, "12", "Mode Test. Not send to "},
  };
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.join(' ').toStdString());
    {
      TdmSQLEngine engine;
      engine.DataDir = Matrix() + QLatin1Char('/');
      engine.OpenKernel();
      engine.OpenBook(1);
      ExecSql(engine.ConnBook(), QStringLiteral("UPDATE LogicLines SET IdHwLogicLine = NULL"));
    }
    EXPECT_EQ(Send(QStringList{QStringLiteral("3"), Matrix() + QLatin1Char('/')} + c.tail, c.sendConfig), QString());
    ASSERT_GE(records.size(), 3);
    const QByteArray handle = QByteArray(c.job + "#" + pid);
    EXPECT_EQ(records.first(), qMakePair(4, handle));
    EXPECT_EQ(records.last(), qMakePair(5, handle));
    EXPECT_TRUE(records[1].second.startsWith(QByteArray(c.job + "#1#" + c.row))) << records[1].second.constData();
    EXPECT_EQ(session->Engine->DataDir, Matrix() + QLatin1Char('/'));
    EXPECT_EQ(session->Engine->OpenBookId, -1) << "the book is closed after the send";
    session.reset();
    TdmSQLEngine engine;
    engine.DataDir = Matrix() + QLatin1Char('/');
    engine.OpenKernel();
    engine.OpenBook(1);
    EXPECT_EQ(SqlValue(engine.ConnBook(), QStringLiteral("SELECT COUNT(*) FROM LogicLines WHERE IdHwLogicLine IS NULL"))
                  .toInt(),
              0);
  }
}

// A send that cannot start says why, for the program's exit code, and
// reports nothing to the receiver.
TEST_F(UnattendedSend, AFolderWithoutAKernelIsTheFailure) {
  const QString empty = Matrix() + QStringLiteral("-empty/");
  ASSERT_TRUE(QDir().mkpath(empty));
  const QString failure = Send({QStringLiteral("3"), empty, QStringLiteral("4"), QStringLiteral("1")});
  EXPECT_TRUE(failure.contains(QStringLiteral("Kernel.zdb"))) << failure.toStdString();
  EXPECT_TRUE(records.isEmpty());
}

// The command lines of an unattended send (the program then runs the send
// of UnattendedSend.h and nothing else), which shows no splash window nor
// any other while its records still tell its progress: the program runs it
// where no window can be made.
using Splash = UnattendedSend;

// The windows shown while it is installed.
class TShownWindows : public QObject {
 public:
  TShownWindows() { qApp->installEventFilter(this); }
  QStringList Names;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      Names << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }
};

TEST_F(Splash, UnattendedSendShowsNoSplash) {
  const auto mode = [](const QStringList& parameters) {
    return TSetupCommandLine::Parse(QStringList{QStringLiteral("TalmaroSetup")} + parameters).Mode;
  };
  EXPECT_EQ(mode({"3", "1"}), 3);
  EXPECT_EQ(mode({"3"}), 0);
  EXPECT_EQ(mode({"2", "1"}), 2);
  const QWidgetList before = QApplication::topLevelWidgets();
  const TShownWindows shown;
  EXPECT_EQ(Send({QStringLiteral("3"), Matrix() + QLatin1Char('/'), QStringLiteral("7"), QStringLiteral("1")}),
            QString());
  EXPECT_EQ(shown.Names, QStringList());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size()) << "no window made either";
  ASSERT_GE(records.size(), 3) << "the send's steps still tell their progress";
  EXPECT_EQ(records.first().first, 4);
  EXPECT_EQ(records.last().first, 5);
}

}  // namespace
}  // namespace talmaro::test
