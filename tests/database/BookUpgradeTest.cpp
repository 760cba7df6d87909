// The book upgrade: a book made from the template reaches the current
// schema when it is created or opened, later opens change nothing, and the
// steps' own rules on books of older forms.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// The tests get a book in one of two ways. AddBook on the installation gives a new book made from
// the template. OldBook, ExecOnFile and OpenPrepared together give a template copy, altered by
// hand into an older form and then upgraded by opening it. The alterations must be written before
// OpenPrepared, because the upgrade runs inside the open and sees just what the file holds at that
// moment.
class BookUpgrade : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so kernel rows, registered books and
  // files made by one test do not reach the next.
  void SetUp() override { inst.StartWithKernel(); }
  // Asks the engine for the connection on each call rather than keeping it, so the helpers follow
  // the book that is open now, also after a close or a second open.
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  // Turns the first value of a query into text, which lets one comparison serve numbers and
  // strings. An SQL NULL comes out as an empty string, so queries that must show a NULL spell it
  // out with ifnull.
  QString Text(const QString& sql) { return SqlValue(Book(), sql).toString(); }
  // A copy of the book template to prepare in an older form.
  QString OldBook() {
    // The name is fixed, so a second call within one test replaces the earlier copy.
    const QString file = inst.Folder() + QStringLiteral("/old.zdb");
    // QFile::copy does not overwrite an existing file. Without the removal, the second round of a
    // test that loops over cases would fail here.
    QFile::remove(file);
    // EXPECT and not ASSERT: the ASSERT macros return without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(QFile::copy(TemplateBookFile(), file));
    // The copy takes over the template's permissions. If the template is read-only, the preparing
    // statements and the upgrade could not write to the copy, so the owner's write bit is added
    // and the other bits are kept.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
    return file;
  }
  // Registers a prepared book and opens it (which upgrades it).
  int OpenPrepared(const QString& file) {
    // The id is returned for tests that open the same book again. A test that must look at the
    // file between registering and opening, or that expects the open to throw, makes these two
    // calls itself.
    const int id = inst.RegisterBookFile(file);
    inst.Engine().OpenBook(id);
    return id;
  }
  Installation inst;
};

// Checks the result of the whole upgrade from the outside: first that the tables, views and
// columns can be named in a query, then that the seeded rows have the right content.
TEST_F(BookUpgrade, TemplateReachesTheCurrentSchema) {
  inst.AddBook();
  // A step that fails with a message does not stop the upgrade, so an empty dialog list is checked
  // first. The texts shown are added to the failure output and tell which step went wrong.
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join(QStringLiteral("; ")).toStdString();
  // Most probes list their columns by name, because a missing column then makes the statement fail
  // to compile even on an empty table. The SELECT * probes prove less: that the table or view
  // exists and that a view's own query still resolves.
  const char* probes[] = {
      "SELECT ActType, Name, IDHWAction, FromDate, ToDate FROM ActionHistory",
      "SELECT IDPHYSICLINE, IDSIGNALTYPE, idKernelLine, NAME, ALIAS, BLOCKED, IOType, Gain, IsMIC, Frequency, BitRate, "
      "Codec, Router FROM PhysicLines",
      "SELECT IDTouchPanel, PanelName, [Position], PanelWidth, PanelHeight, ButtonWidth, ButtonHeight FROM TouchPanel",
      "SELECT IDTouchPanel, IDUser FROM TouchPanelUsers",
      "SELECT IDTouchPanel, IDButton, ButtonName, WorkMode, AskConfirmation, XPos, YPos, OnDownActionType, "
      "OnDownAction, OnUpActionType, OnUpAction, ImageIndex, ShortCut, FontColor, ButonColor, FontSize, ButtonWidth, "
      "ButtonHeight, IdGroup, Priority FROM TouchPanelButtons",
      "SELECT IdSavedView, idTouchPanel FROM ViewTouchPanel",
      "SELECT IdTestPreset, IdAccessProfile, Name, DSPConfig, Description FROM TestPreset",
      "SELECT IdActionTake, IdActionRelease FROM ScheduleObject",
      "SELECT FieldDefs FROM ViewForms",
      "SELECT IdKernelPhysicalLine, IdRack, RackSlot, LineNumber, IdBoard, BoardModel, LineStyle FROM "
      "vKernel_FullLineId",
      "SELECT OutputAllowMixing, OutputIdHwLogicLine FROM vBook_CrossLayerOutput",
      "SELECT IdLocalPanel, Name FROM LocalPanel",
      "SELECT IdLocalPanel, IdLine, IdAccessProfile, Name, IdAction, ConflictAction FROM LPanelMacros",
      "SELECT IdFreqType, Name FROM FreqTypes",
      "SELECT IdBitRateType, Name FROM BitRateTypes",
      "SELECT IdLogicLine, CrossLayer, IdBoard, LineNumber, Frequency, BitRate FROM vBook_LogicLineMpxEncoding",
      "SELECT IdDSP, Line, Ndata FROM DSPData",
      "SELECT NumTest, NumDLP, NumReverb, NumDelay, NumPitch, NumEQ, NumCompressor, NumNGate, NumFilter, "
      "MaxConcurrent FROM HwConfig",
      "SELECT IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active FROM LogicLinePreset",
      "SELECT IDLOGICLINE, CROSSLAYER, IDPHYSICLINE, TdmPos, TdmInPos, ProcessActive, IdVCCU FROM PLLayers",
      "SELECT IdCU, RackSlot, Interface, Name, CUNumber, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, CUPassword, "
      "CUPosition, KRW, Status FROM CU",
      "SELECT IdCU, IdSignal, IdPhysicLine FROM CUDATA",
      "SELECT IdVCU, Idprg_go, Idprg_rgo, Idprg_fb, Prg_name, Idcc_go, Idcc_rgo, Idcc_fb, CC_name, Idtb_go, Idtb_fb, "
      "Idis, is_gain, Idis2 FROM VCU",
      "SELECT IdISIDs, ModeIS, Slot, IDL, LeftLine, LeftIOLine, IDR, RightLine, RightIOLine FROM ISIDs",
      "SELECT Idprg_go, Idprog_sgo FROM ISTalkover",
      "SELECT ActiveFade, FadeIn, FadeOut FROM LogicLines",
      "SELECT IdDLPPreset, IdAccessProfile, Name, DSPConfig, Description FROM DLPPreset",
      "SELECT IdConnType, Name FROM ConnTypes",
      "SELECT IdConnection, InputLine, OutputLine, Connected, ConnectPriority, ProtectPriority, IdColor, IdUser, "
      "DateTimeInfo, IdConnType, Comment FROM StatusConnections",
      "SELECT ConflictAction FROM LogicIOResources",
      "SELECT ConflictAction FROM AlarmFunctions",
      "SELECT IdTransCross, NormalLine, TransLine, IO, TDMIO FROM TransportCrosspoints",
      "SELECT CAPTION FROM VIEWBUTTONS",
      "SELECT * FROM vBook_Connections",
      "SELECT * FROM vBook_CrossLayerInput",
      "SELECT * FROM vBook_CrossLayerUseLayer",
      "SELECT * FROM vBook_CrossLayerSumOrDist",
      // Kernel tables through the attached kernel.
      "SELECT IDBOOK FROM BOOKS",
      "SELECT UserName FROM Users",
      "SELECT * FROM vKernel_IOResources",
  };
  // EXPECT keeps the loop going after a failure, so one run reports each missing piece together
  // with its statement.
  for (const char* sql : probes) EXPECT_TRUE(Compiles(Book(), QString::fromUtf8(sql))) << sql;

  // Each query folds its rows into one string, so a missing, extra or changed row shows up in a
  // single comparison. These group_concat calls have no ORDER BY; the expected texts follow the
  // order in which SQLite reads the rows.
  struct Row {
    const char* sql;
    const char* expected;
  } rows[] = {
      {"SELECT group_concat(Name, ';') FROM FreqTypes", "8 Khz;16 Khz;24 Khz;32 Khz;48 Khz"},
      {"SELECT group_concat(IdBitRateType || '=' || Name, ';') FROM BitRateTypes",
       "1=4 bits;2=8 bits;3=16 bits;4=24 bits"},
      {"SELECT group_concat(IdDSP || '/' || Line || '/' || Ndata, ';') FROM DSPData", "5/1/0;5/2/0;5/3/0;5/4/0;5/5/0"},
      {"SELECT Description FROM LogicLineTypes WHERE IdLogicLineType = 9", "Test Line"},
      {"SELECT Description FROM LogicLineTypes WHERE IdLogicLineType = 10", "VCCU Line"},
      {"SELECT group_concat(IdConnType || '=' || Name) FROM ConnTypes", "1=Normal"},
      {"SELECT Name FROM MacroActionType WHERE idMacroActionType = 4", "Salvo"},
      {"SELECT group_concat(IdTestPreset || '/' || Name || '/' || Description || '/' || DSPConfig) FROM TestPreset",
       "1/Test 1/Test 1/01781B"},
      {"SELECT count(*) FROM DLPPreset", "0"},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(QString::fromUtf8(r.sql)), QString::fromUtf8(r.expected)) << r.sql;
}

// The upgrade must be repeatable: its steps have to recognise work already done. A step that
// seeded its rows again, for example, would change the data dump.
TEST_F(BookUpgrade, SecondOpenChangesNothing) {
  const int id = inst.AddBook();
  const QString first = SchemaDump(Book()) + DataDump(Book());
  // Opening -1 closes the book, so the bytes are read from a file that no connection is still
  // writing to.
  inst.Engine().OpenBook(-1);
  const QByteArray bytes = FileBytes(inst.BookPath(id));
  inst.Engine().OpenBook(id);
  EXPECT_EQ(SchemaDump(Book()) + DataDump(Book()), first);
  inst.Engine().OpenBook(-1);
  // Stricter than the dumps: a second open that rewrote something and ended with equal schema and
  // data could still leave different bytes in the file.
  EXPECT_EQ(FileBytes(inst.BookPath(id)), bytes);
  EXPECT_TRUE(Script().shown.empty());
}

// The persistent views of a book read only the book's own tables: the book
// file alone, without a kernel, compiles every one of them.
TEST_F(BookUpgrade, PersistentViewsNeedNoKernel) {
  const int id = inst.AddBook();
  inst.Engine().OpenBook(-1);
  // Opens the file directly instead of through the engine, so no kernel is attached. A view that
  // reads a kernel table would fail to compile here although it works in an open book.
  WithRawDatabase(inst.BookPath(id), [](QSqlDatabase& db) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
    int views = 0;
    while (q.next()) {
      ++views;
      EXPECT_TRUE(Compiles(db, QStringLiteral("SELECT * FROM ") + q.value(0).toString()))
          << q.value(0).toString().toStdString();
    }
    // The count keeps the loop honest: with no views listed it would pass without checking
    // anything. Adding or removing a persistent view means changing this number.
    EXPECT_EQ(views, 5);
  });
}

// Older books kept a touch panel button's place as grid column and row; it
// becomes pixels of cells rounded up to the next multiple of 8.
TEST_F(BookUpgrade, ButtonPositionsBecomePixels) {
  // The older tables are written out by hand. Here the button size belongs to the panel, and
  // TouchPanelButtons has no ButtonWidth, ButtonHeight, FontSize, IdGroup or Priority; the upgrade
  // has to add these and fill them from the panel or with defaults.
  const QString file = OldBook();
  ExecOnFile(
      file,
      {
          QStringLiteral(
              "CREATE TABLE TouchPanel (IDTouchPanel INTEGER PRIMARY KEY AUTOINCREMENT, PanelName TEXT(100), "
              "[Position] INTEGER, PanelWidth INTEGER, PanelHeight INTEGER, ButtonWidth INTEGER, "
              "ButtonHeight INTEGER)"),
          QStringLiteral("CREATE TABLE TouchPanelUsers (IDTouchPanel INTEGER NOT NULL, IDUser INTEGER NOT NULL, "
                         "PRIMARY KEY (IDTouchPanel, IDUser))"),
          QStringLiteral(
              "CREATE TABLE TouchPanelButtons (IDTouchPanel INTEGER NOT NULL, IDButton INTEGER PRIMARY KEY "
              "AUTOINCREMENT, ButtonName TEXT(30), WorkMode INTEGER, AskConfirmation BIT, XPos INTEGER, "
              "YPos INTEGER, OnDownActionType INTEGER, OnDownAction INTEGER, OnUpActionType INTEGER, "
              "OnUpAction INTEGER, ImageIndex INTEGER, ShortCut TEXT(20), FontColor INTEGER, ButonColor INTEGER)"),
          QStringLiteral("CREATE TABLE ViewTouchPanel (IdSavedView INTEGER NOT NULL, idTouchPanel INTEGER NOT NULL, "
                         "PRIMARY KEY (IdSavedView, idTouchPanel))"),
          QStringLiteral("INSERT INTO TouchPanel VALUES (1, 'A', 0, 0, 0, 80, 40)"),
          QStringLiteral("INSERT INTO TouchPanel VALUES (2, 'B', 0, 0, 0, 75, NULL)"),
          QStringLiteral("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, XPos, YPos) VALUES (1, 1, 2, 1)"),
          QStringLiteral("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, XPos, YPos) VALUES (1, 2, 0, 0)"),
          QStringLiteral("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, XPos, YPos) VALUES (2, 3, 1, 2)"),
      });
  OpenPrepared(file);
  EXPECT_TRUE(Script().shown.empty());
  // A size already on a multiple of 8 still moves up to the next one, so 80x40 gives cells of
  // 88x48. Button 1 in column 2, row 1 lands on 4 + 2*88 = 180 and 3 + 1*48 = 51; the offsets 4
  // and 3 are what button 2 in cell 0,0 shows. On the second panel 75 becomes 80, and the NULL
  // height counts as 0 with a cell of 8: 4 + 80 = 84 and 3 + 2*8 = 19.
  EXPECT_EQ(
      Text(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT IDButton || ':' || XPos || ',' || YPos || ',' "
                          "|| ButtonWidth || 'x' || ButtonHeight || ',' || FontSize AS r FROM TouchPanelButtons "
                          "ORDER BY IDButton)")),
      QStringLiteral("1:180,51,80x40,10;2:4,3,80x40,10;3:84,19,75x0,10"));
  // The columns added to existing buttons must hold 0 and not NULL; a NULL in either would turn
  // the whole joined text into NULL.
  EXPECT_EQ(Text(QStringLiteral("SELECT IdGroup || '/' || Priority FROM TouchPanelButtons WHERE IDButton = 1")),
            QStringLiteral("0/0"));
}

// The default type is added just when the table has no rows. A book that already has type 2 keeps
// it alone and does not gain type 1.
TEST_F(BookUpgrade, ConnectionTypeSeededIntoAnEmptyTable) {
  struct Case {
    const char* rows;
    const char* expected;
  } cases[] = {{"", "1=Normal"}, {"INSERT INTO ConnTypes VALUES (2, 'Special')", "2=Special"}};
  for (const Case& c : cases) {
    const QString file = OldBook();
    QStringList prepare{
        QStringLiteral("CREATE TABLE ConnTypes (IdConnType INTEGER NOT NULL PRIMARY KEY, Name TEXT(40))")};
    // The table and these columns are put in place beforehand, so the upgrade meets a book that
    // already has the newer form and differs only in its rows.
    for (const char* col :
         {"IdColor INTEGER", "IdUser INTEGER", "DateTimeInfo DATETIME", "IdConnType INTEGER", "Comment TEXT(255)"})
      prepare << QStringLiteral("ALTER TABLE StatusConnections ADD COLUMN ") + QString::fromUtf8(col);
    // A case without a statement leaves ConnTypes empty.
    if (*c.rows) prepare << QString::fromUtf8(c.rows);
    ExecOnFile(file, prepare);
    OpenPrepared(file);
    EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(IdConnType || '=' || Name) FROM ConnTypes")),
              QString::fromUtf8(c.expected));
  }
}

// The rows describe live connections, so they must not survive a new connect. Both ways of
// connecting are tried: opening the book again and compacting it.
TEST_F(BookUpgrade, StatusConnectionsEmptiedAtEveryConnect) {
  const int id = inst.AddBook();
  const auto fill = [&] {
    ExecSql(Book(),
            QStringLiteral("INSERT INTO StatusConnections (InputLine, OutputLine, Connected) VALUES (1, 2, -1)"));
    // Proves that the row is really there, since a count of 0 later would mean nothing otherwise.
    // Inside a lambda, ASSERT leaves the lambda and not the test.
    ASSERT_EQ(SqlValue(Book(), QStringLiteral("SELECT count(*) FROM StatusConnections")).toInt(), 1);
  };
  const auto count = [&] { return SqlValue(Book(), QStringLiteral("SELECT count(*) FROM StatusConnections")).toInt(); };
  fill();
  inst.Engine().OpenBook(id);
  EXPECT_EQ(count(), 0);
  fill();
  // The table is filled again first, because the open above has just emptied it.
  EXPECT_TRUE(inst.Engine().CompactBook());
  EXPECT_EQ(count(), 0);
  // A new row starts empty: not connected, both priorities -1.
  ExecSql(Book(), QStringLiteral("INSERT INTO StatusConnections (InputLine, OutputLine) VALUES (3, 4)"));
  EXPECT_EQ(Text(QStringLiteral("SELECT Connected || '/' || ConnectPriority || '/' || ProtectPriority FROM "
                                "StatusConnections")),
            QStringLiteral("0/-1/-1"));
}

// Physical lines get their first gain by the card under them: 40 on the
// microphone cards, 24 elsewhere, none without a kernel line.
TEST_F(BookUpgrade, InitialGainsByCard) {
  // The kernel rows must exist before the book is opened, since the gains are worked out during
  // the upgrade by following line, kernel line and board.
  ExecSql(inst.Engine().ConnKernel(),
          QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 1, 3), (2, 1, 2, 1), "
                         "(3, 1, 3, 243)"));
  ExecSql(
      inst.Engine().ConnKernel(),
      QStringLiteral("INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
                     "VALUES (1, 1, 1, 3, 1), (2, 2, 1, 1, 1), (3, 3, 1, 3, 1)"));
  const QString file = OldBook();
  ExecOnFile(file, {QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES "
                                   "(1, 1, 'mic', 1), (2, 2, 'line', 1), (3, 3, 'mic2', 1), (4, NULL, 'none', 1), "
                                   "(5, 99, 'gone', 1)")});
  OpenPrepared(file);
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(ifnull(Gain, 'NULL')) FROM (SELECT Gain FROM PhysicLines ORDER BY "
                                "IdPhysicLine)")),
            QStringLiteral("40,24,40,NULL,NULL"));
}

// DSP presets of older books, one per line and process, become one per
// layer of the line; no preset the users made is lost.
TEST_F(BookUpgrade, LinePresetsBecomeLayerPresets) {
  // LogicLinePreset is still in its older form here, with four columns: line, process, preset and
  // active. It has no layer, so the layers have to come from PLLayers.
  const QString file = OldBook();
  ExecOnFile(
      file, {
                QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer) VALUES (1, 1), (1, 2), (2, 1)"),
                QStringLiteral("INSERT INTO LogicLinePreset VALUES (1, 6, 3, -1), (2, 11, 1, 0), (3, 1, 1, -1)"),
                QStringLiteral(
                    "INSERT INTO DELAYPRESET (IDDELAYPRESET, Name, DSPConfig) VALUES (1, 'D1', '00'), (2, 'D2', '01'), "
                    "(3, 'D3', '02')"),
                // Test presets as an earlier open seeded them, one changed since.
                QStringLiteral(
                    "CREATE TABLE TestPreset (IdTestPreset INTEGER PRIMARY KEY AUTOINCREMENT, IdAccessProfile INTEGER, "
                    "Name TEXT(30), DSPConfig TEXT(100), Description TEXT(30))"),
                QStringLiteral(
                    "INSERT INTO TestPreset (Name, Description, DSPConfig) VALUES ('Test 1', 'Test 1', '0000000000'), "
                    "('Test 2', 'Test 2', '0000000000'), ('Test 3', 'Test 3', 'ABCDEF'), "
                    "('Test 4', 'Test 4', '0000000000')"),
            });
  OpenPrepared(file);
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT IdLogicLine || ',' || CrossLayer || ',' || "
                                "IdDSPType || ',' || IdPreset || ',' || Active AS r FROM LogicLinePreset ORDER BY 1)")),
            QStringLiteral("1,1,6,3,-1;1,2,6,3,-1;2,1,11,1,0"));
  EXPECT_EQ(Text(QStringLiteral("SELECT count(*) FROM DELAYPRESET")), QStringLiteral("3"));
  // Of the four test presets, the first gets the current configuration, the third is kept because
  // its configuration was changed, and the second and fourth, still as seeded, are removed. The
  // ids of the kept rows stay the same.
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(IdTestPreset || '=' || DSPConfig, ';') FROM TestPreset")),
            QStringLiteral("1=01781B;3=ABCDEF"));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT ProcessActive FROM PLLayers")));
}

// Control units of the older form: the virtual units get keys of their own,
// keep their settings, and lose the unit and commentary columns.
TEST_F(BookUpgrade, OlderControlUnitsReshaped) {
  // In the older form a virtual unit is identified by the pair IdCU and IdCommentary. The two VCU
  // rows share unit 1 and differ just in the commentary number, so a conversion keyed on IdCU
  // alone would lose one of them.
  const QString file = OldBook();
  ExecOnFile(
      file,
      {
          QStringLiteral("CREATE TABLE CU (IdCU INTEGER PRIMARY KEY AUTOINCREMENT, RackSlot INTEGER NOT NULL, "
                         "Interface SMALLINT NOT NULL, Name TEXT(16))"),
          QStringLiteral(
              "CREATE TABLE CUDATA (IdCU INTEGER NOT NULL, IdSignal INTEGER NOT NULL, IdPhysicLine INTEGER NOT "
              "NULL, PRIMARY KEY (IdCU, IdSignal))"),
          QStringLiteral("CREATE TABLE VCU (IdCU INTEGER NOT NULL, IdCommentary INTEGER NOT NULL, Idprg_go INTEGER, "
                         "Prg_name TEXT(16), is_gain INTEGER, CONSTRAINT Pk_VCU PRIMARY KEY (IdCU, IdCommentary), "
                         "CONSTRAINT fk_VCU FOREIGN KEY (IdCU) REFERENCES CU (IdCU))"),
          QStringLiteral("INSERT INTO CU VALUES (1, 5, 1, 'Unit')"),
          QStringLiteral("INSERT INTO VCU VALUES (1, 1, 7, 'Prog A', 51), (1, 2, 8, 'Prog B', 40)"),
      });
  OpenPrepared(file);
  EXPECT_TRUE(Script().shown.empty());
  // The pairs (1, 1) and (1, 2) become the keys 1 and 2, and each row keeps its own name and its
  // values 7, 51 and 8, 40.
  EXPECT_EQ(
      Text(QStringLiteral("SELECT group_concat(IdVCU || ':' || Idprg_go || ',' || Prg_name || ',' || is_gain, ';') "
                          "FROM VCU")),
      QStringLiteral("1:7,Prog A,51;2:8,Prog B,40"));
  // The old column must really be gone, while the next two checks show that the newer columns were
  // added to both VCU and CU.
  EXPECT_FALSE(Compiles(Book(), QStringLiteral("SELECT IdCU FROM VCU")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT Idis2 FROM VCU")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT CUNumber, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, "
                                              "CUPassword, CUPosition, KRW, Status FROM CU")));
}

// A step with message that fails: its message, its changes rolled back, the
// rest of the upgrade done, and the message again at the next open.
TEST_F(BookUpgrade, FailingTouchPanelStep) {
  const QString file = OldBook();
  // A table of this name with a foreign column is in the way of the touch panel step and makes it
  // fail.
  ExecOnFile(file, {QStringLiteral("CREATE TABLE TouchPanelUsers (Anything INTEGER)")});
  const int id = OpenPrepared(file);
  const QString message = QString::fromUtf8("Cannot upgrade database! Touch Panel module won\u00B4t be available!");
  ASSERT_EQ(Script().Texts(), QStringList{message});
  // TouchPanel belongs to the same step, so its absence shows that the step leaves no part of its
  // work behind. The two checks after it show that other steps were still carried out.
  EXPECT_FALSE(Compiles(Book(), QStringLiteral("SELECT * FROM TouchPanel")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT * FROM ConnTypes")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT * FROM vBook_CrossLayerInput")));
  // The obstructing table is still in the book, so the step is tried and fails again. The script
  // collects the texts of both opens, hence the message twice.
  inst.Engine().OpenBook(id);
  EXPECT_EQ(Script().Texts(), (QStringList{message, message}));
  // This failure costs the module, not the book: it stays open.
  EXPECT_EQ(inst.Engine().OpenBookId, id);
}

// A tolerant step that fails stops silently and the run goes on.
TEST_F(BookUpgrade, FailingTolerantStepIsSilent) {
  const QString file = OldBook();
  // SQLite cannot add columns to a view, so a view in the place of HwConfig makes the step that
  // extends the table fail. The table has to be dropped first because both share one name space.
  ExecOnFile(file,
             {QStringLiteral("DROP TABLE HwConfig"), QStringLiteral("CREATE VIEW HwConfig AS SELECT 0 AS NumReverb")});
  OpenPrepared(file);
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_FALSE(Compiles(Book(), QStringLiteral("SELECT NumTest FROM HwConfig")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT * FROM DLPPreset")));
  EXPECT_TRUE(Compiles(Book(), QStringLiteral("SELECT CAPTION FROM VIEWBUTTONS")));
}

// An unguarded failure ends the upgrade and the open: no book stays open,
// and the book's file is as it was (the steps before the failing one are
// taken back with it, nothing is left half upgraded).
TEST_F(BookUpgrade, FailingUnguardedStepClosesTheBook) {
  // The upgrade adds line types to LogicLineTypes, so dropping the table gives it a failure that
  // no step catches.
  const QString file = OldBook();
  ExecOnFile(file, {QStringLiteral("DROP TABLE LogicLineTypes")});
  const int id = inst.RegisterBookFile(file);
  // Read after the preparation and before the open; this is the state the file must return to.
  const QByteArray before = FileBytes(inst.BookPath(id));
  // An unreadable file would give empty bytes both times and the comparison below would pass
  // without proving anything.
  ASSERT_FALSE(before.isEmpty());
  EXPECT_THROW(inst.Engine().OpenBook(id), EDatabaseError);
  EXPECT_FALSE(inst.Engine().BookConnected());
  EXPECT_EQ(inst.Engine().OpenBookId, -1);
  // Compared inside EXPECT_TRUE so that a failure prints the short text instead of the contents of
  // two database files.
  EXPECT_TRUE(FileBytes(inst.BookPath(id)) == before) << "the book file changed";
  // The engine has no book open at this point, so the file is opened directly. Both tables come
  // from steps that ran before the failure and must have been taken back.
  WithRawDatabase(inst.BookPath(id), [](QSqlDatabase& db) {
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT * FROM DSPData")));  // step 13
    EXPECT_FALSE(Compiles(db, QStringLiteral("SELECT * FROM CU")));       // step 19
  });
}

}  // namespace
}  // namespace talmaro::test
