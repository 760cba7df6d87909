// The GPIO log on demo data: the two questions, the frame's
// "log_gpios.dat" fetched from a real FTP server into the data folder (or
// the local copy used), "GPIOs Log does not exist.", records named from a
// saved "VU Meters and Status" window before the book's GPIO resources
// with the GPO port rule, a damaged file, and "Export to XLS" read back
// with openpyxl.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSqlError>
#include <QTableView>

#include "common/FieldDefsStream.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCGPIOsLog.h"
#include "database/udmSQLEngine.h"

namespace talmaro::test {
namespace {

QByteArray Record(int slot, int port, int type, int active, int second = 0) {
  QByteArray r;
  for (int v : {14, 12, 26, 9, 30, second, slot, port, type, active}) r.append(char(v));
  return r;
}

class GpioLog : public MainLVCConnectedTest {
 public:
  TfmLVCGPIOsLog* Open() {
    window->Entry(QStringLiteral("mnGpiosLog"))->trigger();
    for (QWidget* w : window->ViewForms())
      if (auto* found = qobject_cast<TfmLVCGPIOsLog*>(w)) return found;
    return nullptr;
  }
  QString Remote() const { return kFrameFolder + QStringLiteral("/log_gpios.dat"); }
  QString Local() const { return Matrix() + QStringLiteral("/log_gpios.dat"); }
  // The demo's GPO resource: name, IONumber, board and slot.
  struct Gpo {
    QString Name;
    int Number = 0;
    int Board = 0;
    int Slot = 0;
  };
  Gpo DemoGpo() {
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT R.Name, K.IONumber, K.IdBoard, B.RackSlot FROM LogicIOResources R "
                                         "INNER JOIN IOResources K ON K.IdIOResource = R.IdIOResource "
                                         "INNER JOIN Board B ON B.IdBoard = K.IdBoard WHERE K.IOType = 2 "
                                         "ORDER BY R.IdLogicIOResource"));
    Gpo g;
    if (q.next()) g = {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    return g;
  }
};

TEST_F(GpioLog, DownloadsNamesAndExports) {
  StartConnected();
  const Gpo gpo = DemoGpo();
  ASSERT_FALSE(gpo.Name.isEmpty());
  // The controller card sits in a front slot: its GPO ports follow seven
  // inputs.
  ASSERT_GE(gpo.Slot, 22);
  const int gpoPort = gpo.Number - 7;
  // A saved "VU Meters and Status" window names GPI 2 of slot 3 (a line
  // whose Field3 is 0 names nothing) and, once the test adds it, the demo
  // GPO's port too.
  const auto saveView = [&](bool withGpo) {
    TFieldTable lines;
    lines.Name = QStringLiteral("Lines");
    lines.Columns = {"Field3", "Field4", "Field5", "Field7"};
    lines.Rows = {{qint64(2), qint64(3), qint64(2), QStringLiteral("Studio Door")},
                  {qint64(0), qint64(3), qint64(3), QStringLiteral("not a GPIO")}};
    if (withGpo) lines.Rows.append({qint64(1), qint64(gpo.Slot), qint64(gpoPort), QStringLiteral("Saved Name")});
    Book({QStringLiteral("DELETE FROM VIEWFORMS WHERE IdFormStyle = 10")});
    QSqlQuery q(window->SQLEngine()->ConnBook());
    ASSERT_TRUE(
        q.prepare(QStringLiteral("INSERT INTO VIEWFORMS (IdSavedView, IdFormStyle, Name, FieldDefs) "
                                 "VALUES (1, 10, 'VU', ?)")));
    q.addBindValue(TFieldDefsStream::Write({lines}));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  };
  saveView(false);
  ftp.Write(Remote(), Record(gpo.Slot - 1, gpoPort - 1, 1, 1) + Record(2, 1, 1, 0, 1) + Record(2, 1, 0, 5, 2));

  QFile::remove(Local());  // the demo's own
  TfmLVCGPIOsLog* form = Open();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("GPIOs Log"));
  // It opens wide enough for every column's caption.
  EXPECT_GE(form->cxGrid1->viewport()->width(), form->cxGrid1->horizontalHeader()->length());
  // One question; Cancel: nothing happens.
  Script().Reset();
  Script().answers = {mrCancel};
  form->btRefreshClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Really download GPIOs Log from frame?"});
  EXPECT_FALSE(QFile::exists(Local()));

  Script().Reset();
  Script().answers = {mrYes};
  form->btRefreshClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Really download GPIOs Log from frame?"});
  ASSERT_TRUE(QFile::exists(Local()));
  const auto& rows = form->Log.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Slot, gpo.Slot);
  EXPECT_EQ(rows[0].Port, gpoPort);
  EXPECT_EQ(rows[0].Name, gpo.Name) << "the book's GPO";
  EXPECT_EQ(rows[1].Name, "") << "port 2 of slot 3 is named only as a GPI";
  EXPECT_EQ(rows[2].Name, "Studio Door");
  EXPECT_EQ(form->cxGrid1->model()->index(0, 3).data().toString(), "O");

  // The saved window's name wins over the book's; No to the download uses
  // the local copy.
  saveView(true);
  ftp.Write(Remote(), QByteArray());
  Script().Reset();
  Script().answers = {mrNo};
  form->btRefreshClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Really download GPIOs Log from frame?"});
  ASSERT_EQ(form->Log.Rows().size(), 3u);
  EXPECT_EQ(form->Log.Rows()[0].Name, "Saved Name");

  // Export: a workbook under the dated name, opened afterwards.
  QString proposed;
  const QString path = program.file(QStringLiteral("export.xlsx"));
  form->AskSaveName = [&](const QString& name) {
    proposed = name;
    return path;
  };
  QStringList opened;
  form->OpenFile = [&](const QString& p) { opened << p; };
  form->SpeedButton1->trigger();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral(" GPIOs.xlsx")));
  EXPECT_EQ(QDateTime::fromString(proposed.left(15), QStringLiteral("ddMMyyyy hhmmss")).isValid(), true);
  EXPECT_EQ(opened, QStringList{path});
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, openpyxl\n"
                               "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                               "for row in ws.iter_rows(values_only=True):\n"
                               "    print('|'.join('' if v is None else str(v) for v in row))\n"),
                path});
  ASSERT_TRUE(python.waitForFinished(30000));
  const QStringList lines =
      QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << python.readAllStandardError().toStdString();
  EXPECT_EQ(lines[0], "DateTime|Slot|Port|GP|Active|Name");
  EXPECT_EQ(lines[3], "2026-12-14 09:30:02|3|2|I|True|Studio Door");

  // The same board in a rear slot: its GPO ports follow four inputs.
  Book({QStringLiteral("DELETE FROM VIEWFORMS WHERE IdFormStyle = 10")});
  ExecSql(window->SQLEngine()->ConnKernel(), QStringLiteral("UPDATE Board SET RackSlot = 21 WHERE IdBoard = ?"),
          {gpo.Board});
  form->Log.BuildNames();
  EXPECT_EQ(form->Log.Name(21, gpo.Number - 4, 2), gpo.Name);
  EXPECT_EQ(form->Log.Name(21, gpo.Number - 7, 2), "");
}

TEST_F(GpioLog, MissingAndDamagedFiles) {
  StartConnected();
  TfmLVCGPIOsLog* form = Open();
  ASSERT_TRUE(form);
  struct Case {
    const char* name;
    bool onFrame;
    QByteArray bytes;
    QString message;
    std::size_t rows;
  };
  const Case cases[] = {
      {"not on the frame", false, {}, "GPIOs Log does not exist.", 0},
      {"empty", true, {}, "", 0},
      {"cut inside a record", true, Record(0, 0, 0, 1) + QByteArray(4, 1), "log_gpios.dat", 1},
      {"an impossible date", true, Record(0, 0, 0, 1) + Record(0, 0, 0, 1, 61), "log_gpios.dat", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Local());
    QFile::remove(ftp.Local(Remote()));
    if (c.onFrame) ftp.Write(Remote(), c.bytes);
    Script().Reset();
    Script().answers = {mrYes};
    form->btRefreshClick();
    const QStringList texts = Script().Texts();
    if (c.message.isEmpty()) {
      EXPECT_EQ(texts.size(), 1);
    } else {
      ASSERT_EQ(texts.size(), 2);
      EXPECT_TRUE(texts[1].contains(c.message)) << texts[1].toStdString();
    }
    EXPECT_EQ(form->Log.Rows().size(), c.rows);
  }
}

// A frame that cannot be reached is said to be so, as an error; the list
// stays as it was.
TEST_F(GpioLog, AFrameThatCannotBeReachedIsSaid) {
  StartConnected();
  TfmLVCGPIOsLog* form = Open();
  ASSERT_TRUE(form);
  QFile::remove(Local());
  ftp.Write(Remote(), Record(0, 0, 0, 1));
  Script().Reset();
  Script().answers = {mrYes};
  form->btRefreshClick();
  ASSERT_EQ(form->Log.Rows().size(), 1u);
  // Nothing listens on the port now.
  const ClosedTcpPort closed;
  form->Log.FtpPort = closed.port();
  Script().Reset();
  Script().answers = {mrYes};
  form->btRefreshClick();
  ASSERT_EQ(Script().shown.size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(Script().shown[1].text.startsWith(
      QStringLiteral("The frame cannot be reached: the GPIOs Log was not downloaded.")))
      << Script().shown[1].text.toStdString();
  EXPECT_EQ(Script().shown[1].type, MsgDlgType::Error);
  EXPECT_EQ(form->Log.Rows().size(), 1u) << "the list stays";
}

}  // namespace
}  // namespace talmaro::test
