// The demo data folder: built into "matrix/" beside a private program
// folder, it opens through the SQL engine with its master frame, cards,
// active book, lines with layers, salvo and macro, and the demo user logs
// on and may pick everything. The build is the same every time, refuses or
// replaces an existing folder cleanly and leaves nothing behind when it
// fails; the program reports its progress and its errors.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include "control/core/EventLogFile.h"
#include "control/core/GpioLogFile.h"
#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/uLVCPickers.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "demodata/DemoData.h"
#include "platform/IniFile.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

QString BinDir() { return qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/"); }

QStringList Names(const QComboBox& combo) {
  QStringList out;
  for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
  return out;
}

class DemoData : public ::testing::Test {
 protected:
  DemoData() : scope(dir.path(), QStringLiteral("TalmaroLVC")) {
    IniFile ini(dir.file(QStringLiteral("TalmaroLVC.INI")));
    ini.SetValue(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("0"));
    ini.Save();
  }
  QString Matrix() const { return dir.path() + QStringLiteral("/matrix"); }
  bool Build(const QString& folder, bool replace = false, const QString& templates = QString(),
             bool longNames = false) {
    TDemoDataOptions options;
    options.Folder = folder;
    options.Replace = replace;
    options.LongNames = longNames;
    options.TemplateFolder = templates.isEmpty() ? BinDir() + QStringLiteral("matrix/Empty/") : templates;
    TDemoDataBuilder builder(options);
    progress.clear();
    builder.OnProgress = [this](const QString& text) { progress << text; };
    const bool ok = builder.Build();
    error = builder.ErrorText();
    return ok;
  }
  // Nothing but the folders the tests made is left in the program folder.
  QStringList Leftovers() const {
    return QDir(dir.path())
        .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".demodata"));
  }

  TempDir dir;
  ProgramPathScope scope;
  QStringList progress;
  QString error;
};

TEST_F(DemoData, OpensWithFrameActiveBookLinesSalvoMacroAndUser) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  EXPECT_TRUE(progress.contains(QStringLiteral("Kernel: card QX411 in slot 4"))) << progress.join('\n').toStdString();
  EXPECT_TRUE(progress.last().startsWith(QStringLiteral("Demo data ready")));
  EXPECT_TRUE(QFile::exists(Matrix() + QStringLiteral("/Empty/EmptyBook.zdb")));

  TdmSQLEngine engine;
  ASSERT_EQ(engine.DataDir, Matrix() + QLatin1Char('/'));
  TdmKernel kernel(&engine);
  TdmBook::RegisterWithEngine(engine, kernel);
  ASSERT_NO_THROW(engine.OpenKernel());
  EXPECT_GT(kernel.GetMasterRackId(), 0);
  EXPECT_EQ(kernel.GetMasterRackName(), QString::fromLatin1(demo::FrameName));
  EXPECT_EQ(kernel.GetMasterRackIP(), QString::fromLatin1(demo::FrameAddress));
  EXPECT_EQ(kernel.GetMasterRackPort(), demo::FramePort);
  const auto cardsOf = [&](int idRack) {
    QStringList cards;
    for (QSqlQuery q = OpenSql(
             engine.ConnKernel(),
             QStringLiteral("SELECT RackSlot, BoardModel FROM Board WHERE IdRack = ? ORDER BY RackSlot"), {idRack});
         q.next();)
      cards << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    return cards;
  };
  const int master = kernel.GetMasterRackId();
  EXPECT_EQ(cardsOf(master), (QStringList{"1:1", "2:2", "3:3", "4:11", "5:20", "7:15", "8:20", "9:20", "42:30"}));
  // The sub frame, a satellite of the demo frame, holds a card of every
  // other family but the router card; the two MADI cards are linked.
  const int sub = SqlValue(engine.ConnKernel(), QStringLiteral("SELECT IdRack FROM Rack WHERE NAME = 'Sub'")).toInt();
  EXPECT_EQ(cardsOf(sub), (QStringList{"1:11", "2:13", "3:14", "4:16", "5:17", "6:18", "7:19"}));
  EXPECT_EQ(QueryRows(engine.ConnKernel(), QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM RACKS ORDER BY 2")),
            QStringLiteral("%1,%1;%1,%2").arg(master).arg(sub));
  EXPECT_EQ(
      QueryRows(engine.ConnKernel(),
                QStringLiteral("SELECT B.IdRack, S.IdRack, M.idInterSatBoard1, S.RackSlot FROM QXMADI M "
                               "JOIN Board B ON B.IdBoard = M.IdBoard JOIN Board S ON S.IdBoard = M.idSatBoard1")),
      QStringLiteral("%1,%2,1,1").arg(master).arg(sub));

  const int idBook = kernel.GetActiveBookId();
  ASSERT_GT(idBook, 0);
  ASSERT_NO_THROW(engine.OpenBook(idBook));
  TdmBook* bookModule = qobject_cast<TdmBook*>(engine.BookModule());
  ASSERT_NE(bookModule, nullptr);
  const QSqlDatabase book = engine.ConnBook();
  EXPECT_EQ(
      SqlValue(engine.ConnKernel(), QStringLiteral("SELECT NAME FROM BOOKS WHERE IDBOOK = ?"), {idBook}).toString(),
      QString::fromLatin1(demo::BookName));
  // Every layer lies on a physical line of a card and has its TDM position;
  // the microphone card's lines are marked as such.
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT count(*) FROM PLLayers")).toInt(), 31);
  EXPECT_EQ(
      SqlValue(book, QStringLiteral("SELECT count(*) FROM PLLayers L INNER JOIN PhysicLines P ON P.IdPhysicLine = "
                                    "L.IdPhysicLine INNER JOIN Kernel.KernelPhysicalLine K ON K.IdKernelPhysicalLine "
                                    "= P.IdKernelLine WHERE L.TdmPos IS NOT NULL AND L.TdmInPos IS NOT NULL"))
          .toInt(),
      31);
  EXPECT_EQ(
      SqlValue(book, QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM PhysicLines WHERE IsMIC "
                                    "<> 0 ORDER BY Name)"))
          .toString(),
      "MIC IN 1,MIC IN 2");

  TdmSecurity security(TSecurityProgram::Control, &engine);
  EXPECT_TRUE(security.CheckLogon(QString::fromLatin1(demo::UserName), QString::fromLatin1(demo::Password)));
  EXPECT_FALSE(security.CheckLogon(QString::fromLatin1(demo::UserName), QStringLiteral("1234")));
  security.LoadUser(QString::fromLatin1(demo::UserName), false);
  EXPECT_EQ(security.CurrentSecurity->User->OperatePriority, 31);
  EXPECT_EQ(security.GetHighestOperatePriority(), 31);

  // What the operator's pickers offer the demo user.
  const TPickerSource pickers{&security, engine.ConnBook()};
  QComboBox groups, combo;
  FillComboFromQuery(pickers, groups, *bookModule->DataSet(QStringLiteral("qryWorkingGroup")));
  EXPECT_EQ(Names(groups), (QStringList{"Master Control", "Studio"}));
  groups.setCurrentIndex(groups.findText(QString::fromLatin1(demo::StudioGroup)));
  FillLogicLineCombo(pickers, &groups, combo, *bookModule->DataSet(QStringLiteral("qryInputLogicLines")), true, true);
  EXPECT_EQ(Names(combo),
            (QStringList{"CD Player", "Codec Link", "Commentary", "Mic Guest", "Mic Presenter", "Phone Hybrid",
                         "Playout 1", "Playout 2", "Remote Studio", "Studio Phone", "Test Tone"}));
  const int cdPlayer = combo.itemData(0).value<TObjectID>().Id;
  FillLogicLineCombo(pickers, &groups, combo, *bookModule->DataSet(QStringLiteral("qryOutputLogicLines")), true, true);
  EXPECT_EQ(Names(combo), (QStringList{"Codec Send", "Commentary", "Phone Send", "Recorder", "Remote Return",
                                       "Studio Monitor", "Studio Phone", "Transmitter"}));
  const int monitor = combo.itemData(combo.findText(QStringLiteral("Studio Monitor"))).value<TObjectID>().Id;
  // A stereo pair connects layer by layer, and the live model of the
  // operator program takes it (offline, the take applies at once).
  EXPECT_EQ(bookModule->GetCrossLayersByHwId(cdPlayer, monitor, 0, true)->Count(), 2);
  {
    TdmLVCStatus model(book, &kernel);
    ASSERT_TRUE(model.DataModuleCreate());
    TLogicTake take(model);
    ASSERT_EQ(take.Take(cdPlayer, monitor, 31, TTakeOptions{}, TCrosspointInfo{}), TTakeResult::Sent);
    ASSERT_NE(model.CrossPoints().Find(cdPlayer, monitor), nullptr);
    EXPECT_TRUE(model.CrossPoints().Find(cdPlayer, monitor)->HasPhysicalConnection());
  }

  FillSalvoCombo(pickers, &groups, combo, *bookModule->DataSet(QStringLiteral("qrySalvosLVC")));
  ASSERT_EQ(Names(combo), QStringList{QString::fromLatin1(demo::SalvoName)});
  const TSalvoAction salvo = combo.itemData(0).value<TSalvoAction>();
  EXPECT_EQ(salvo.TakeId, 1);
  EXPECT_EQ(salvo.ReleaseId, 2);
  EXPECT_EQ(bookModule->LoadSalvoContent(1)->Count(), 6);  // three stereo crosspoints
  FillMacroCombo(pickers, &groups, combo, *bookModule->DataSet(QStringLiteral("qryMacrosLVC")));
  ASSERT_EQ(Names(combo), QStringList{QString::fromLatin1(demo::MacroName)});
  EXPECT_EQ(combo.itemData(0).value<TObjectID>().Id, 3);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT ActionData FROM MacroActions")).toString(), "MXSV000101");

  groups.setCurrentIndex(groups.findText(QString::fromLatin1(demo::MasterGroup)));
  FillLogicLineCombo(pickers, &groups, combo, *bookModule->DataSet(QStringLiteral("qryInputLogicLines")), true, true);
  EXPECT_EQ(Names(combo), (QStringList{"Codec Link", "Commentary", "Data In", "Playout 1", "Playout 2", "Remote Studio",
                                       "Test Tone"}));
}

// What the operator's side windows, status panels, alarm and schedule
// windows find in the demo: a DSP card metering VU, a test line the live
// model loads as an input by its input position, GPIO resources on the
// controller card's GPI and GPOs (GPOs numbered), alarms with their events
// (one watching the transmitter's audio), a panic function running the
// macro, connection types and a weekday schedule of the salvo.
TEST_F(DemoData, HoldsWhatTheOperatorWindowsShow) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  TdmSQLEngine engine;
  TdmKernel kernel(&engine);
  TdmBook::RegisterWithEngine(engine, kernel);
  ASSERT_NO_THROW(engine.OpenKernel());
  ASSERT_NO_THROW(engine.OpenBook(kernel.GetActiveBookId()));
  const QSqlDatabase book = engine.ConnBook();
  const auto rows = [&](const QString& sql) { return QueryRows(book, sql); };

  TdmLVCStatus model(book, &kernel);
  ASSERT_TRUE(model.DataModuleCreate()) << model.BuildError().toStdString();
  EXPECT_EQ(model.CountDspVuCards(), 1);
  const int testLine =
      SqlValue(book, QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE IdLogicLineType = 9")).toInt();
  const TLVCLogicItem* test = model.GetLogicItem(testLine, true);
  ASSERT_NE(test, nullptr);
  EXPECT_TRUE(test->IsTestLine());
  EXPECT_EQ(test->Name, QStringLiteral("Test Tone"));
  EXPECT_EQ(model.GetLogicItem(testLine, false), nullptr) << "an input only";

  // A conference line is an input by IdHwLogicIO and an output by
  // IdHwLogicLine; its input half names the output half as its partner.
  QSqlQuery conf =
      OpenSql(book, QStringLiteral("SELECT Name, IdHwLogicIO, IdHwLogicLine FROM LogicLines WHERE IdLogicLineType = 4 "
                                   "ORDER BY IdLogicLine"));
  QStringList conferences;
  std::vector<std::pair<int, int>> halves;  // input and output ids
  while (conf.next()) {
    const QString name = conf.value(0).toString();
    conferences << name;
    halves.emplace_back(conf.value(1).toInt(), conf.value(2).toInt());
    SCOPED_TRACE(name.toStdString());
    const TLVCLogicItem* in = model.GetLogicItem(conf.value(1).toInt(), true);
    const TLVCLogicItem* out = model.GetLogicItem(conf.value(2).toInt(), false);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->Name, name);
    EXPECT_EQ(out->Name, name);
    EXPECT_TRUE(in->Conference);
    EXPECT_EQ(in->PartnerId, conf.value(2).toInt());
    EXPECT_TRUE(model.IsConferenceLine(conf.value(1).toInt(), true));
    EXPECT_TRUE(model.IsConferenceLine(conf.value(2).toInt(), false));
  }
  conf.finish();
  EXPECT_EQ(conferences.join(QLatin1Char(';')), QStringLiteral("Studio Phone;Commentary"));
  // One conference line taken to the other joins them physically.
  ASSERT_EQ(halves.size(), 2u);
  {
    TLogicTake take(model);
    ASSERT_EQ(take.Take(halves[0].first, halves[1].second, 31, TTakeOptions{}, TCrosspointInfo{}), TTakeResult::Sent);
    const auto* cp = model.CrossPoints().Find(halves[0].first, halves[1].second);
    ASSERT_NE(cp, nullptr);
    EXPECT_TRUE(cp->HasPhysicalConnection());
  }

  // The multiplexer card's audio and data lines, and the card itself.
  struct TMpxLine {
    const char* Name;
    bool Input, Data;
  };
  for (const TMpxLine& l : {TMpxLine{"Codec Link", true, false}, TMpxLine{"Codec Send", false, false},
                            TMpxLine{"Data In", true, true}, TMpxLine{"Data Out", false, true}}) {
    SCOPED_TRACE(l.Name);
    const int hw = SqlValue(book, QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE Name = ?"),
                            {QString::fromLatin1(l.Name)})
                       .toInt();
    const TLVCLogicItem* item = model.GetLogicItem(hw, l.Input);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, QString::fromLatin1(l.Name));
    EXPECT_EQ(item->IsDataLine(), l.Data);
    EXPECT_EQ(item->IsMultiplexLine(), !l.Data);
  }
  const TLVCBoardMPXItem* mpx = model.FindBoardMpxItemBySlot(7, false);
  ASSERT_NE(mpx, nullptr);
  EXPECT_EQ(mpx->Model, QStringLiteral("QX415"));
  EXPECT_EQ(mpx->MaxBitRate, 192);

  EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM ConnTypes ORDER BY IdConnType")), "Normal;Live;Recording");
  // GPI 1 fires the macro; the GPOs 1 and 2 of the controller card (after
  // its seven GPIs) are numbered 0 and 1.
  EXPECT_EQ(QueryRows(engine.ConnBook(),
                      QStringLiteral("SELECT r.Name, k.IOType, k.IONumber, r.IdHwGPO, m.Name FROM LogicIOResources r "
                                     "INNER JOIN Kernel.IOResources k ON k.IdIOResource = r.IdIOResource "
                                     "INNER JOIN Kernel.Board b ON b.IdBoard = k.IdBoard AND b.RackSlot = 42 "
                                     "LEFT JOIN Macros m ON m.IdMacro = r.IdMacroToFire ORDER BY r.IdLogicIOResource"))
                .toStdString(),
            QStringLiteral("Studio Door,1,1,null,%1;On Air Lamp,2,8,0,null;Studio Bell,2,9,1,null")
                .arg(demo::MacroName)
                .toStdString());
  // Each resource has a mode its editor accepts (1 Level, 2 Pulse, 3
  // Change): the editor refuses a row without one.
  EXPECT_EQ(QueryRows(engine.ConnBook(), QStringLiteral("SELECT Name || ':' || ActivationMode || ':' || Duration FROM "
                                                        "LogicIOResources ORDER BY IdLogicIOResource"))
                .toStdString(),
            "Studio Door:1:0;On Air Lamp:1:0;Studio Bell:2:500");

  model.CanOperate = [](int) { return true; };
  ASSERT_TRUE(model.LoadAlarms());
  ASSERT_EQ(model.memAlarms.RecordCount(), 2);
  EXPECT_EQ(model.memAlarms.Rows[0].AlarmName, QStringLiteral("DSP Card Failure"));
  EXPECT_TRUE(model.memAlarms.Rows[0].AlarmData.contains(QStringLiteral("QX420"))) << "the card of its slot";
  TModulationLineList watched;
  ASSERT_TRUE(model.LoadModulationLines(watched));
  ASSERT_EQ(watched.Count(), 1);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLine = ?"),
                     {watched.Items(0)->IdLogicLine})
                .toString(),
            QStringLiteral("Transmitter"));

  // The panic dialog's query: the function with its macro's action.
  EXPECT_EQ(rows(QStringLiteral("SELECT pf.Name, m.IdHwAction FROM PanicFunctions pf, Macros m "
                                "WHERE pf.IdMacroToFire = m.IdMacro ORDER BY pf.Name")),
            QStringLiteral("%1,3").arg(demo::PanicName));
  EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM PanicFunctionsWG")), "2");
  // The schedule list's query: the salvo every weekday.
  EXPECT_EQ(
      rows(QStringLiteral("SELECT S.Name, S.ObjectType, S.TimerType, S.Weekday, SO.IdSalvo FROM Schedule S, "
                          "ScheduleObject SO WHERE S.IdObject = SO.IdObject AND S.IsAlarm = 0 AND S.ObjectType = 2")),
      QStringLiteral("%1,2,3,31,1").arg(demo::ScheduleName));
  // One schedule of each timer type, each with its object and number.
  EXPECT_EQ(rows(QStringLiteral("SELECT count(DISTINCT S.TimerType), count(DISTINCT S.IdHwSchedule), count(*) FROM "
                                "Schedule S, ScheduleObject SO WHERE S.IdObject = SO.IdObject AND S.IsAlarm = 0")),
            QStringLiteral("3,4,4"));
}

TEST_F(DemoData, TheDemoUserHasATouchPanelOfEveryWorkModeAndAGroup) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  TdmSQLEngine engine;
  TdmKernel kernel(&engine);
  TdmBook::RegisterWithEngine(engine, kernel);
  ASSERT_NO_THROW(engine.OpenKernel());
  ASSERT_NO_THROW(engine.OpenBook(kernel.GetActiveBookId()));
  const QSqlDatabase book = engine.ConnBook();
  EXPECT_EQ(SqlValue(book,
                     QStringLiteral("SELECT count(*) FROM TouchPanelUsers TU, TouchPanel TP, Users U "
                                    "WHERE TU.idTouchPanel = TP.idTouchPanel AND U.IdUser = TU.IdUser AND "
                                    "U.UserName = ? AND TP.PanelName = ? AND TP.[Position] = 2"),
                     {QString::fromLatin1(demo::UserName), QString::fromLatin1(demo::TouchPanelName)})
                .toInt(),
            1);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT group_concat(WorkMode, ',') FROM "
                                          "(SELECT DISTINCT WorkMode FROM TouchPanelButtons ORDER BY WorkMode)"))
                .toString(),
            "0,1,2");
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT count(*) FROM TouchPanelButtons WHERE IdGroup = 1 AND WorkMode = 1"))
                .toInt(),
            2);
  // The panel holds its buttons with 8 pixels to spare.
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT count(*) FROM TouchPanel P WHERE PanelWidth = 8 + (SELECT "
                                          "max(XPos + ButtonWidth) FROM TouchPanelButtons B WHERE B.IDTouchPanel = "
                                          "P.IDTouchPanel)"))
                .toInt(),
            1);
}

// The frame's logs of the demo day: the event log in the station's log
// folder beside the data folder and the GPIO log in the data folder, both
// whole in the frame's formats.
TEST_F(DemoData, HoldsTheFramesLogsOfADay) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  TGpioLogReader gpios;
  ASSERT_TRUE(gpios.Read(FileBytes(Matrix() + QStringLiteral("/log_gpios.dat")), QStringLiteral("log_gpios.dat")))
      << gpios.Error().toStdString();
  EXPECT_FALSE(gpios.Rows.empty());
  const QString day = dir.path() + QStringLiteral("/log/261214.log");
  TEventLogDecoder events;
  events.Names.Action = [](int, const QDateTime&, QString& type, QString& name) {
    type = name = QStringLiteral("x");
    return true;
  };
  ASSERT_TRUE(events.Decode(FileBytes(day), EventLogFileDate(QStringLiteral("261214.log")), day))
      << events.Error().toStdString();
  EXPECT_GE(events.Log.size(), 10u);
  EXPECT_EQ(events.FormatByte(), 1);
}

// The long demo data: every name the windows show fills its column, the
// names stay apart (a line's short display text, cut to its 7 characters,
// may repeat: the windows show it beside the name), the operator still
// logs on by the short name, and the schedules run at times of every
// digit.
TEST_F(DemoData, LongNamesFillTheirColumnsAndTheDemoStillWorks) {
  ASSERT_TRUE(Build(Matrix(), false, QString(), true)) << error.toStdString();
  TdmSQLEngine engine;
  TdmKernel kernel(&engine);
  TdmBook::RegisterWithEngine(engine, kernel);
  ASSERT_NO_THROW(engine.OpenKernel());
  ASSERT_NO_THROW(engine.OpenBook(kernel.GetActiveBookId()));
  const QSqlDatabase book = engine.ConnBook();
  const struct {
    const char* table;
    const char* column;
    int length;
  } columns[] = {{"LogicLines", "Name", 30},       {"LogicLines", "DisplayText", 7},
                 {"PhysicLines", "Name", 30},      {"WorkingGroup", "Name", 30},
                 {"Salvos", "Name", 30},           {"Macros", "Name", 30},
                 {"Schedule", "Name", 30},         {"AlarmFunctions", "Name", 30},
                 {"LogicIOResources", "Name", 30}, {"TouchPanelButtons", "ButtonName", 30}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.table);
    const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
    EXPECT_GT(SqlValue(book, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
    EXPECT_EQ(
        SqlValue(book, QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) <> ?").arg(table, column), {c.length})
            .toInt(),
        0);
    if (column != QLatin1String("DisplayText")) {
      EXPECT_EQ(
          SqlValue(book, QStringLiteral("SELECT count(DISTINCT %2) = count(*) FROM %1").arg(table, column)).toInt(), 1)
          << column.toStdString();
    }
  }
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT Name FROM LogicLines WHERE Name LIKE 'CD Player%'")).toString(),
            QStringLiteral("CD Player Main Studio Programm"));
  QSqlQuery times = OpenSql(book, QStringLiteral("SELECT ActionStartTime, ActionEndTime FROM Schedule"));
  int schedules = 0;
  for (; times.next(); ++schedules) {
    EXPECT_EQ(times.value(0).toDateTime().time(), QTime(23, 58, 58));
    EXPECT_EQ(times.value(1).toDateTime().time(), QTime(23, 59, 59));
  }
  EXPECT_EQ(schedules, 4);
  TdmSecurity security(TSecurityProgram::Control, &engine);
  EXPECT_TRUE(security.CheckLogon(QString::fromLatin1(demo::UserName), QString::fromLatin1(demo::Password)));
}

// Every text the demo data holds fits its field, plain and with long names:
// the programs read no more of a text than its field holds.
TEST_F(DemoData, EveryTextFitsItsField) {
  for (const bool longNames : {false, true}) {
    SCOPED_TRACE(longNames);
    const QString folder = dir.path() + (longNames ? QStringLiteral("/long") : QStringLiteral("/plain"));
    ASSERT_TRUE(Build(folder, false, QString(), longNames)) << error.toStdString();
    for (const char* file : {"Kernel.zdb", "Book1.zdb"}) {
      const QString path = folder + QLatin1Char('/') + QString::fromLatin1(file);
      ASSERT_TRUE(QFileInfo::exists(path)) << file;
      EXPECT_EQ(TextsLongerThanTheirFields(path), QStringList()) << file;
    }
  }
}

// Names longer than their fields, as a file written by something else may
// hold them: the first name of every name field of the kernel and the book
// goes on past its field, a user so named is added, and the demo still
// logs on and opens; what is looked up by its text keeps it.
TEST_F(DemoData, OverlongNamesGoPastTheirFields) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  const QStringList filled = MakeNamesOverlong(Matrix(), 1000);
  for (const char* field :
       {"Kernel.zdb: Users.UserName", "Kernel.zdb: Users.Description", "Kernel.zdb: BOOKS.NAME",
        "Kernel.zdb: BOOKS.ALIAS", "Kernel.zdb: Rack.NAME", "Book1.zdb: LogicLines.Name",
        "Book1.zdb: LogicLines.ShortDisplayText", "Book1.zdb: Macros.Name", "Book1.zdb: TouchPanelButtons.ButtonName",
        "Book1.zdb: IOActivationMode.IOActivationModeDesc"})
    EXPECT_TRUE(filled.contains(QString::fromLatin1(field))) << field;
  for (const char* kept : {"Kernel.zdb: IOTypes.Description", "Book1.zdb: ViewForms.Name", "Kernel.zdb: Rack.IP1",
                           "Book1.zdb: Macros.HWMacro"})
    EXPECT_FALSE(filled.contains(QString::fromLatin1(kept))) << kept;
  // Each field so filled holds a text longer than the field.
  QStringList overlong;
  for (const char* file : {"Kernel.zdb", "Book1.zdb"})
    for (const QString& field : TextsLongerThanTheirFields(Matrix() + QLatin1Char('/') + QString::fromLatin1(file)))
      overlong << QString::fromLatin1(file) + QStringLiteral(": ") + field.section(QLatin1Char(':'), 0, 0);
  overlong.sort();
  QStringList expected = filled;
  expected.removeDuplicates();
  expected.sort();
  EXPECT_EQ(overlong, expected);
  TdmSQLEngine engine;
  TdmKernel kernel(&engine);
  TdmBook::RegisterWithEngine(engine, kernel);
  ASSERT_NO_THROW(engine.OpenKernel());
  ASSERT_NO_THROW(engine.OpenBook(kernel.GetActiveBookId()));
  EXPECT_EQ(SqlValue(engine.ConnKernel(), QStringLiteral("SELECT UserName FROM Users WHERE UserName LIKE 'Guest%'"))
                .toString(),
            QStringLiteral("Guest Main Studio Programme Fe"));
  TdmSecurity security(TSecurityProgram::Control, &engine);
  EXPECT_TRUE(security.CheckLogon(QString::fromLatin1(demo::UserName), QString::fromLatin1(demo::Password)));
}

TEST_F(DemoData, SameContentEveryTime) {
  ASSERT_TRUE(Build(dir.path() + QStringLiteral("/a"))) << error.toStdString();
  ASSERT_TRUE(Build(dir.path() + QStringLiteral("/b"))) << error.toStdString();
  for (const char* file : {"/Kernel.zdb", "/Book1.zdb"}) {
    SCOPED_TRACE(file);
    const QString a = FileDump(dir.path() + QStringLiteral("/a") + QString::fromLatin1(file));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, FileDump(dir.path() + QStringLiteral("/b") + QString::fromLatin1(file)));
  }
}

TEST_F(DemoData, ExistingFolderIsRefusedOrReplacedWhole) {
  ASSERT_TRUE(Build(Matrix())) << error.toStdString();
  const QByteArray kernel = FileBytes(Matrix() + QStringLiteral("/Kernel.zdb"));
  QFile marker(Matrix() + QStringLiteral("/station.LVC"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();

  EXPECT_FALSE(Build(Matrix()));
  EXPECT_TRUE(error.contains(QStringLiteral("--replace"))) << error.toStdString();
  EXPECT_TRUE(QFile::exists(marker.fileName()));
  EXPECT_EQ(FileBytes(Matrix() + QStringLiteral("/Kernel.zdb")), kernel);

  ASSERT_TRUE(Build(Matrix(), true)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(marker.fileName()));
  EXPECT_TRUE(QFile::exists(Matrix() + QStringLiteral("/Book1.zdb")));
  EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(',').toStdString();

  // A folder that is not a data folder is never replaced, nor is a file.
  const QString other = dir.path() + QStringLiteral("/documents");
  QDir().mkpath(other);
  QFile note(other + QStringLiteral("/note.txt"));
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.close();
  EXPECT_FALSE(Build(other, true));
  EXPECT_TRUE(error.contains(QStringLiteral("not a data folder"))) << error.toStdString();
  EXPECT_TRUE(QFile::exists(note.fileName()));
  EXPECT_FALSE(Build(note.fileName(), true));
  EXPECT_TRUE(error.contains(QStringLiteral("not a folder"))) << error.toStdString();

  // An empty folder is simply filled.
  const QString empty = dir.path() + QStringLiteral("/empty");
  QDir().mkpath(empty);
  EXPECT_TRUE(Build(empty)) << error.toStdString();
  EXPECT_TRUE(QFile::exists(empty + QStringLiteral("/Kernel.zdb")));
}

// The demo folder holds the demo operator's scrambled password as every
// data folder does: a new folder and its databases are the user's alone; a
// folder it takes the place of keeps its mode, and so does each database
// it replaces.
TEST_F(DemoData, ItsFolderAndDatabasesAreTheUsersOwn) {
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  const auto setMode = [](const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
  };
  struct Case {
    const char* what;
    bool replace;
    std::function<void(const QString&)> before;
    int folderMode, kernelMode;
  };
  const Case cases[] = {
      {"a new folder", false, [](const QString&) {}, 0700, 0600},
      {"an empty folder", false,
       [&](const QString& folder) {
         ASSERT_TRUE(QDir().mkpath(folder));
         ASSERT_TRUE(setMode(folder, 0750));
       },
       0750, 0600},
      {"a data folder replaced", true,
       [&](const QString& folder) {
         ASSERT_TRUE(Build(folder)) << error.toStdString();
         ASSERT_TRUE(setMode(folder, 0750));
         ASSERT_TRUE(setMode(folder + QStringLiteral("/Kernel.zdb"), 0640));
         ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Book1.zdb")));
       },
       0750, 0640},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = dir.path() + QStringLiteral("/demo%1").arg(++n);
    ASSERT_NO_FATAL_FAILURE(c.before(folder));
    ASSERT_TRUE(Build(folder, c.replace)) << error.toStdString();
    EXPECT_EQ(modeOf(folder), c.folderMode);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/Kernel.zdb")), c.kernelMode);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/Book1.zdb")), 0600);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/Empty")), 0700);
    for (const char* name : {"EmptyKernel.zdb", "EmptyBook.zdb"})
      EXPECT_EQ(modeOf(folder + QStringLiteral("/Empty/") + QString::fromLatin1(name)), 0600) << name;
  }
}

TEST_F(DemoData, FailedBuildLeavesNothingBehind) {
  EXPECT_FALSE(Build(Matrix(), false, dir.path() + QStringLiteral("/no-templates")));
  EXPECT_TRUE(error.contains(QStringLiteral("EmptyKernel.zdb"))) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Matrix()));
  EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(',').toStdString();
  EXPECT_FALSE(Build(QStringLiteral("  ")));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(DemoData, ProgramReportsProgressAndErrors) {
  auto run = [](const QStringList& args, QString& out, QString& err) {
    QProcess p;
    p.start(BinDir() + QStringLiteral("demodata"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    out = QString::fromLocal8Bit(p.readAllStandardOutput());
    err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  QString out, err;
  EXPECT_EQ(run({Matrix()}, out, err), 0) << err.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Kernel: user \"demo\""))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Demo data ready"))) << out.toStdString();
  EXPECT_EQ(run({Matrix()}, out, err), 1);
  EXPECT_TRUE(err.startsWith(QStringLiteral("demodata: The folder"))) << err.toStdString();
  EXPECT_EQ(run({QStringLiteral("--replace"), Matrix()}, out, err), 0) << err.toStdString();
  EXPECT_EQ(run({}, out, err), 2);
}

}  // namespace
}  // namespace talmaro::test
