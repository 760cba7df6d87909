// The controller event log viewer on demo data: the frame's "/fs/log" files
// fetched from a real FTP server, the days their names give listed once,
// the ticked day decoded with names from the book (the action history
// first, then the macros), a failed download that keeps the local copy,
// the offline station that lists its own folder without FTP, "Save Log"
// as tab-separated text and "Print Log" drawn into a PDF read back with
// pdftotext.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCLog.h"
#include "support/LogCapture.h"

namespace talmaro::test {
namespace {

QByteArray Rec(int type, const QByteArray& data, int hour, int minute = 0, int second = 0, int user = 0) {
  QByteArray r;
  r.append(char(hour)).append(char(minute)).append(char(second));
  r.append(char(user >> 8)).append(char(user & 0xFF));
  r.append(char(0x0A)).append(char(0x05));
  r.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
  r.append(char(type));
  return r + data + QByteArray(1, char(0xFF));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Word(int v) { return QByteArray().append(char(v >> 8)).append(char(v & 0xFF)); }

class LogViewer : public MainLVCConnectedTest {
 public:
  TfmLVCLog* Open() {
    window->Entry(QStringLiteral("miNewLog"))->trigger();
    for (QWidget* w : window->ViewForms())
      if (auto* found = qobject_cast<TfmLVCLog*>(w)) return found;
    return nullptr;
  }
  // Waits for the list of days the window reads as it first shows.
  bool Listed(TfmLVCLog& form) {
    return WaitUntil([&] { return form.btRefresh->isEnabled() && form.paWait->isHidden(); });
  }
  static QStringList Items(const TfmLVCLog& form) {
    QStringList out;
    for (int i = 0; i < form.cbLogs->count(); ++i) out << form.cbLogs->item(i)->text();
    return out;
  }
  static QStringList Lines(const TLVCLogReader& reader) {
    QStringList out;
    for (const TMemLogRow& r : reader.Log()) {
      out << r.EventType;
      for (int d : reader.DetailsOf(r.Key)) out << QStringLiteral("  ") + reader.Details()[size_t(d)].DetailData;
    }
    return out;
  }
  QString LogFile(const QString& name) const { return QStringLiteral("/fs/log/") + name; }
};

TEST_F(LogViewer, FetchesListsAndDecodesTheTickedDay) {
  ftp.MakeFolder(QStringLiteral("/fs/log"));
  StartConnected();
  TdmLVCStatus* live = window->Session().Live.get();
  ASSERT_TRUE(live);
  // A demo macro and an older name of its action in the action history.
  const QSqlDatabase book = window->SQLEngine()->ConnBook();
  const int action = SqlValue(book, QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdHwAction IS NOT NULL "
                                                   "ORDER BY IdHwAction"))
                         .toInt();
  const QString macro =
      SqlValue(book, QStringLiteral("SELECT Name FROM Macros WHERE IdHwAction = ?"), {action}).toString();
  ASSERT_GT(action, 0);
  Book({QStringLiteral("INSERT INTO ActionHistory (ActType, Name, IdHwAction, FromDate, ToDate) VALUES "
                       "('MACRO', 'Old Morning', %1, '2026-12-14 00:00:00', '2026-12-14 12:00:00')")
            .arg(action)});
  QString input, output;
  live->GetPhysicLineName(1, true, input);
  live->GetPhysicLineName(2, false, output);

  // Two files of the 14th, one of the 13th, and a name that gives no date.
  ftp.Write(LogFile("261214.log"), QByteArray("\xFF\x01", 2) + Rec(7, Word(action), 10) +
                                       Rec(0, Word(1) + Word(2) + QByteArray(1, 1), 10) + Rec(7, Word(action), 13) +
                                       Rec(7, Word(0x7FFF), 13));
  ftp.Write(LogFile("261214_b.log"), Rec(10, QByteArray(1, 1), 10, 0, 0, 999));
  ftp.Write(LogFile("261213.log"), Rec(11, QByteArray(1, 2), 9));
  ftp.Write(LogFile("readme.log"), Rec(11, QByteArray(1, 2), 9));
  // An old local copy of the 13th is replaced by the frame's.
  const QString local = TdmSQLEngineLVC::LogFolder();
  WriteFile(local + QStringLiteral("261213.log"), QByteArray("old"));

  LogCapture capture;
  TfmLVCLog* form = Open();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Log View")));
  ASSERT_TRUE(Listed(*form));
  EXPECT_EQ(Items(*form), QStringList({"13/12/2026", "14/12/2026"})) << "each date once";
  EXPECT_EQ(ReadFile(local + QStringLiteral("261213.log")), Rec(11, QByteArray(1, 2), 9));
  EXPECT_TRUE(ftp.Commands().contains(QStringLiteral("PASS"))) << "the password is never recorded";
  for (const QString& w : LogCapture::Warnings("talmaro.transfer"))
    EXPECT_FALSE(w.contains(QString::fromLatin1(ini::FtpPassword.def)));

  // The 14th loads both of its files, not the 13th.
  form->TickDates({QStringLiteral("14/12/2026")});
  form->btLog->click();
  EXPECT_EQ(form->lbSelected->text(), "14/12/2026");
  const TLVCLogReader& reader = form->Reader;
  EXPECT_EQ(Lines(reader),
            QStringList({"Action", "  MACRO : Old Morning", "Crosspoint", "  CONNECT: " + input + " => " + output,
                         "Action", "  MACRO : " + macro, "New Config", "  AUDIO RESET: YES"}))
      << "the unknown action's event is dropped";
  EXPECT_EQ(reader.Log()[1].Time, QTime(10, 0, 0, 1));
  EXPECT_EQ(reader.Log()[3].Time, QTime(10, 0, 0, 0)) << "a new file of another second restarts the counter";
  EXPECT_EQ(reader.Log()[3].UserName, "Unknow");
  EXPECT_EQ(reader.Log()[0].UserName, "CONTROLLER");
  EXPECT_TRUE(reader.Log()[0].SourceAddress.endsWith("005.010"));
  // The grid shows the newest first.
  EXPECT_EQ(form->cxgLog->model()->rowCount(), 4);
  EXPECT_EQ(form->cxgLog->model()->index(0, 1).data().toString(), "13:00:00");
  // Opened, an event shows its detail line across the columns, not cut
  // short in the "Date" column.
  QTreeView* grid = form->cxgLog;
  const QModelIndex newest = grid->model()->index(0, 0);
  grid->expand(newest);
  const QModelIndex detail = grid->model()->index(0, 0, newest);
  ASSERT_EQ(detail.data().toString(), "MACRO : " + macro);
  EXPECT_TRUE(grid->isFirstColumnSpanned(0, newest));
  EXPECT_GT(grid->visualRect(detail).width(), grid->columnWidth(0));
  EXPECT_GE(grid->visualRect(detail).width(), grid->fontMetrics().horizontalAdvance(detail.data().toString()));

  // Save Log: tab-separated lines, detail lines after a tab.
  const QString saved = program.file(QStringLiteral("saved.txt"));
  form->AskSaveName = [&] { return saved; };
  form->tbSave->trigger();
  const QStringList text = QString::fromUtf8(ReadFile(saved)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(text.size(), 8);
  EXPECT_EQ(text[0], "14/12/2026\t10:00:00\tAction\tCONTROLLER\t" + reader.Log()[0].SourceAddress);
  EXPECT_EQ(text[1], "\tMACRO : Old Morning");
}

TEST_F(LogViewer, FailedDownloadKeepsTheLocalCopy) {
  ftp.Stop();
  FtpServer::Options options;
  options.address = kFrameHost;
  options.password = QString::fromLatin1(ini::FtpPassword.def);
  options.FailReadAfter(QStringLiteral("261213.log"), 4);
  ASSERT_TRUE(ftp.Start(options));
  ftp.MakeFolder(kFrameFolder);
  ftp.Write(kFrameFolder + QStringLiteral("/") + QSysInfo::machineHostName() + ".LVC", QByteArray());
  ftp.MakeFolder(QStringLiteral("/fs/log"));
  QByteArray big;
  for (int i = 0; i < 50; ++i) big += Rec(11, QByteArray(1, 1), 9);
  ftp.Write(LogFile("261213.log"), big);
  StartConnected();
  const QString local = TdmSQLEngineLVC::LogFolder() + QStringLiteral("261213.log");
  const QByteArray old = Rec(10, QByteArray(1, 0), 8);
  WriteFile(local, old);
  Script().Reset();
  TfmLVCLog* form = Open();
  ASSERT_TRUE(form && Listed(*form));
  EXPECT_EQ(ReadFile(local), old);
  EXPECT_EQ(Script().shown.size(), 1u) << "the FTP error is shown";
  EXPECT_EQ(Items(*form), QStringList{"13/12/2026"});
}

// A log folder the frame refuses is said to be refused: nothing is fetched
// from the folder the frame left the connection in instead.
TEST_F(LogViewer, ARefusedLogFolderFetchesNothing) {
  ftp.Stop();
  FtpServer::Options options;
  options.address = kFrameHost;
  options.password = QString::fromLatin1(ini::FtpPassword.def);
  options.WithPermission(QStringLiteral("/fs/log"), QString());
  ASSERT_TRUE(ftp.Start(options));
  ftp.MakeFolder(kFrameFolder);
  ftp.Write(kFrameFolder + QStringLiteral("/") + QSysInfo::machineHostName() + ".LVC", QByteArray());
  ftp.MakeFolder(QStringLiteral("/fs/log"));
  ftp.Write(LogFile("261214.log"), Rec(11, QByteArray(1, 1), 9));
  ftp.Write(QStringLiteral("/261213.log"), Rec(11, QByteArray(1, 2), 9));
  StartConnected();
  Script().Reset();
  TfmLVCLog* form = Open();
  ASSERT_TRUE(form && Listed(*form));
  const QString local = TdmSQLEngineLVC::LogFolder();
  EXPECT_FALSE(QFile::exists(local + QStringLiteral("261213.log")));
  EXPECT_FALSE(QFile::exists(local + QStringLiteral("261214.log")));
  ASSERT_EQ(Script().shown.size(), 1u) << "the refusal is shown";
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
  EXPECT_TRUE(Items(*form).isEmpty());
}

TEST_F(LogViewer, OfflineListsTheLocalFolderAndPrintsEveryLine) {
  ftp.Stop();
  sim.reset();
  settings["CONTROLLER/Connect"] = QStringLiteral("0");
  ASSERT_TRUE(Start());
  const QString local = TdmSQLEngineLVC::LogFolder();
  // Enough events for several pages, and a damaged file of another day.
  QByteArray day;
  for (int i = 0; i < 120; ++i) day += Rec(11, QByteArray(1, char(1 + i % 4)), 8, i / 60, i % 60);
  WriteFile(local + QStringLiteral("261201.log"), day);
  WriteFile(local + QStringLiteral("261202.log"), Rec(11, QByteArray(1, 1), 8) + Rec(4, QByteArray(2, 0), 9));
  TfmLVCLog* form = Open();
  ASSERT_TRUE(form && Listed(*form));
  EXPECT_TRUE(ftp.Commands().isEmpty());
  EXPECT_EQ(Items(*form), QStringList({"01/12/2026", "02/12/2026"}));

  // The damaged day: its message names the file, the rows before stay.
  Script().Reset();
  form->TickDates({QStringLiteral("02/12/2026")});
  form->btLog->click();
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_TRUE(Script().shown[0].text.contains("261202.log"));
  EXPECT_EQ(form->Reader.Log().size(), 2u);

  form->TickDates({QStringLiteral("01/12/2026")});
  form->btLog->click();
  ASSERT_EQ(form->Reader.Log().size(), 120u);
  const QString pdf = program.file(QStringLiteral("log.pdf"));
  ASSERT_TRUE(TLogReport(form->Reader).PrintToPdf(pdf));
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(process.waitForFinished(30000));
  const QString text = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_GE(text.count(QLatin1Char('\f')), 2) << "several pages";
  // Every event and detail line, in order.
  qsizetype at = 0;
  for (const TMemLogRow& r : form->Reader.Log()) {
    at = text.indexOf(r.Time.toString(QStringLiteral("hh:mm:ss")), at);
    ASSERT_GE(at, 0) << r.Key;
    for (int d : form->Reader.DetailsOf(r.Key)) {
      at = text.indexOf(form->Reader.Details()[size_t(d)].DetailData, at);
      ASSERT_GE(at, 0) << r.Key;
    }
  }
  // The print preview is offered only with events.
  int previews = 0;
  form->ShowPreview = [&](const TLogReport&) { ++previews; };
  form->tbPrint->trigger();
  EXPECT_EQ(previews, 1);
}

}  // namespace
}  // namespace talmaro::test
