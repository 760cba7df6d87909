// The lines wizard's run: the names, gains and layers it plans for whole
// cards, the cards it offers, writing a run into a real book, card by
// card, replacing what a card had before, and what it says about a book
// that lacks the data a run needs.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "common/ResourceIds.h"
#include "setup/book/uWizard.h"
#include "setup/book/uWizardLines.h"
#include "support/LayoutFindings.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// A card's lines as short codes: 'i'/'o' an input/output, 'I'/'O' a
// microphone one, 'd'/'e' a data input/output (style 6).
TWizardCard Card(const QString& name, bool stereo, const QString& lines) {
  TWizardCard card{name, stereo, {}};
  // Line ids restart at 1 in each card, so two cards of one plan carry the same ids. The plan
  // tests don't mind: they compare names, layer indexes, gains, types and card numbers, not kernel
  // line ids.
  int id = 1;
  for (QChar c : lines) {
    TWizardKernelLine l;
    l.IdKernelLine = id++;
    // A character other than 'i', 'I' or 'd' makes an output, so a mistyped code does not fail
    // here but shows up as an extra OUT line in the plan.
    l.IOType = QStringLiteral("iId").contains(c) ? 1 : 2;
    l.Mic = c.isUpper();
    l.LineStyle = QStringLiteral("de").contains(c) ? 6 : 1;
    card.Lines.push_back(l);
  }
  return card;
}

// The physical names in order, and each logic line as "name=a+b" with the
// indexes of its layers.
QStringList PhysicNames(const TWizardPlan& plan) {
  // The order is kept as planned, since the layer numbers that LogicLines prints are positions in
  // this same list.
  QStringList names;
  for (const TWizardPhysic& p : plan.Physic) names << p.Name;
  return names;
}
QStringList LogicLines(const TWizardPlan& plan) {
  QStringList lines;
  // A negative Layer2 means the line has no second layer and the "+b" part is left out: a mono
  // line prints as "INP 0001=0", a stereo pair as "INP 0001=0+1".
  for (const TWizardLogic& l : plan.Logic)
    lines << QStringLiteral("%1=%2%3").arg(l.Name).arg(l.Layer1).arg(l.Layer2 >= 0 ? "+" + QString::number(l.Layer2)
                                                                                   : QString());
  return lines;
}

// Each case plans a whole run in one call, since numbering and an open stereo pair can carry over
// from card to card. The two lists are compared in full, so an extra line, a missing one or a
// changed order fails as well as a wrong name.
TEST(WizardPlan, NamesAndLayersOfARun) {
  struct Case {
    const char* what;
    std::vector<TWizardCard> cards;
    QStringList physic;
    QStringList logic;
  };
  // A worked case is the odd count in stereo. The first card's three inputs become 0001 L, 0001 R
  // and 0002 L, and the last waits for a partner. The next card's first input becomes 0002 R and
  // closes the pair as layers 2+3; its second, 0003 L, finds no partner, so it is a physical line
  // without a logic line. In the case of 30 characters the name takes 26 and " INP" the other
  // four, so the number falls away and several lines end up with the same name.
  const std::vector<Case> cases{
      {"a named card in mono",
       {Card("Studio A", false, "iioo")},
       {"Studio A INP 0001", "Studio A INP 0002", "Studio A OUT 0001", "Studio A OUT 0002"},
       {"Studio A INP 0001=0", "Studio A INP 0002=1", "Studio A OUT 0001=2", "Studio A OUT 0002=3"}},
      {"the same card in stereo",
       {Card("Studio A", true, "iioo")},
       {"Studio A INP 0001 L", "Studio A INP 0001 R", "Studio A OUT 0001 L", "Studio A OUT 0001 R"},
       {"Studio A IN 0001=0+1", "Studio A OUT 0001=2+3"}},
      {"cards without a name continue one numbering",
       {Card("", false, "iioo"), Card(" ", false, "iio")},
       {"INP 0001", "INP 0002", "OUT 0001", "OUT 0002", "INP 0003", "INP 0004", "OUT 0003"},
       {"INP 0001=0", "INP 0002=1", "OUT 0001=2", "OUT 0002=3", "INP 0003=4", "INP 0004=5", "OUT 0003=6"}},
      {"a named card numbers from 1 and leaves the run's numbering alone",
       {Card("", false, "ii"), Card("B", false, "i"), Card("", false, "i")},
       {"INP 0001", "INP 0002", "B INP 0001", "INP 0003"},
       {"INP 0001=0", "INP 0002=1", "B INP 0001=2", "INP 0003=3"}},
      {"an odd count in stereo: the next card starts with R and pairs it with the line before",
       {Card("", true, "iii"), Card("", true, "ii")},
       {"INP 0001 L", "INP 0001 R", "INP 0002 L", "INP 0002 R", "INP 0003 L"},
       {"INP 0001=0+1", "INP 0002=2+3"}},
      {"a pair's left layer is the line of its own direction, not an output written between",
       {Card("", true, "io"), Card("", true, "i")},
       {"INP 0001 L", "OUT 0001 L", "INP 0001 R"},
       {"INP 0001=0+2"}},
      {"a named stereo card with odd counts leaves the last line alone",
       {Card("C", true, "iiiooo"), Card("D", true, "io")},
       {"C INP 0001 L", "C INP 0001 R", "C INP 0002 L", "C OUT 0001 L", "C OUT 0001 R", "C OUT 0002 L", "D INP 0001 L",
        "D OUT 0001 L"},
       {"C IN 0001=0+1", "C OUT 0001=3+4"}},
      {"data lines in stereo get a logic line each while their tags alternate",
       {Card("", true, "ddee"), Card("N", true, "di")},
       {"INP 0001 L", "INP 0002 R", "OUT 0001 L", "OUT 0002 R", "N INP 0001 L", "N INP 0002 R"},
       {"INP 0001=0", "INP 0002=1", "OUT 0001=2", "OUT 0002=3", "N IN 0001=4", "N IN 0002=4+5"}},
      {"names are cut to 30 characters",
       {Card("A studio name of 26 chars.", false, "i"), Card("A studio name of 26 chars.", true, "ii")},
       {"A studio name of 26 chars. INP", "A studio name of 26 chars. INP", "A studio name of 26 chars. INP"},
       {"A studio name of 26 chars. INP=0", "A studio name of 26 chars. IN =1+2"}},
      {"a card without lines", {Card("", false, ""), Card("", false, "o")}, {"OUT 0001"}, {"OUT 0001=0"}},
  };
  // The cases are independent: each call of PlanWizardLines starts its numbering at 0001 again, so
  // cases can be added or moved without changing the expected names of the others.
  for (const Case& c : cases) {
    const TWizardPlan plan = PlanWizardLines(c.cards);
    EXPECT_EQ(PhysicNames(plan), c.physic) << c.what;
    EXPECT_EQ(LogicLines(plan), c.logic) << c.what;
  }
}

TEST(WizardPlan, GainsTypesAndCards) {
  // The second card is stereo with a single input and a single output, so neither finds a
  // right-hand partner. It adds two physical lines but no logic line, which is why six gains and
  // six card numbers stand against four types below.
  const TWizardPlan plan = PlanWizardLines({Card("", false, "iIoO"), Card("", true, "IO")});
  std::vector<int> gains, cards, types;
  for (const TWizardPhysic& p : plan.Physic) {
    gains.push_back(p.Gain);
    cards.push_back(p.Card);
  }
  for (const TWizardLogic& l : plan.Logic) types.push_back(l.Type);
  // The plain lines get 24, microphone inputs 40 and microphone outputs 52, in mono and in stereo
  // alike. In "iIoO" that reads 24, 40, 24, 52, and the stereo "IO" adds 40 and 52.
  EXPECT_EQ(gains, (std::vector<int>{24, 40, 24, 52, 40, 52}));
  // Card is the position of the card in the list given to the planner, from 0, and not a board id.
  EXPECT_EQ(cards, (std::vector<int>{0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(types, (std::vector<int>{1, 1, 2, 2}));
}

// A book over a kernel with two frames: frame 1 holds an analogue card
// (4 in, 4 out), a microphone input card, a DSP card and a controller card;
// frame 2 is a satellite of frame 1 with a digital card.
class WizardRunTest : public BookModuleTest {
 protected:
  // The base set-up comes first because the helpers and the kernel used below belong to it. The
  // test book ends up with one signal type and one working group for each direction, as the
  // defaults in Run expect.
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK("INSERT INTO Rack (IdRack, Name) VALUES (1, 'Main'), (2, 'Sat')");
    // Frame 1 is paired with itself as well as with frame 2. The pair of a frame with itself does
    // not make it a satellite, otherwise frame 1's cards would not be offered.
    ExecK("INSERT INTO RACKS VALUES (1, 1), (1, 2)");
    // The first two arguments are the frame and the slot. The analogue card is added before the
    // microphone card but sits in the higher slot, so the test of the offered cards can tell an
    // order by slot from an order by insertion.
    analog = inst.Kernel().AddBoard(1, 3, 1);
    mic = inst.Kernel().AddBoard(1, 2, 243);
    inst.Kernel().AddBoard(1, 5, 20);
    inst.Kernel().AddBoard(1, 6, 30);
    inst.Kernel().AddBoard(2, 1, 2);
    // The ids 3, 5 and 6 are the ones Run passes as defaults; change them in both places together.
    Exec("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (3, 'Audio', 0)");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (5, 'In'), (6, 'Out')");
  }
  // Gives the offered cards one common mode and name, and leaves Generate as WizardBoards set it.
  // Without a name the numbering runs on over the cards in slot order: the microphone card gets
  // INP 0001 to 0004, the analogue card INP 0005 to 0008 and OUT 0001 to 0004. Several tests find
  // the analogue card's first input by the name INP 0005 for that reason.
  std::vector<TWizardBoard> Boards(bool stereo = false, const QString& name = QString()) {
    std::vector<TWizardBoard> boards = WizardBoards(Book());
    for (TWizardBoard& b : boards) {
      b.Stereo = stereo;
      b.LineName = name;
    }
    return boards;
  }
  bool Run(const std::vector<TWizardBoard>& boards, QString& error) {
    TWizardRun run(*book, {3, 5, 6});
    // The steps are added to the fixture's list, which is not emptied between runs. A test that
    // compares progress must therefore do so after its first run.
    run.Progress = [this](int done, int count) { progress << QStringLiteral("%1/%2").arg(done).arg(count); };
    return run.Run(boards, error);
  }
  // ASSERT_TRUE leaves this helper but not the test that called it, so after a failed run the
  // caller's own checks still go on and may fail too. The first message, with the run's error
  // text, is the one to read.
  void RunOk(const std::vector<TWizardBoard>& boards) {
    QString error;
    ASSERT_TRUE(Run(boards, error)) << error.toStdString();
  }
  // Each logic line as "name:group:layer names".
  QString Lines() {
    // The inner query sorts the layers by CrossLayer before group_concat joins them, so a stereo
    // line reads "L+R" and a swapped pair would show. The left join keeps a logic line that has no
    // working group among the rows, so it can't drop out of the comparison unseen.
    return QueryRows(Book(),
                     "Select L.Name || ':' || W.IdWorkingGroup || ':' || (Select group_concat(P.Name, '+') From "
                     "(Select P.Name From PLLayers Y, PhysicLines P Where Y.IdLogicLine = L.IdLogicLine and "
                     "Y.IdPhysicLine = P.IdPhysicLine Order By Y.CrossLayer) P) From LogicLines L Left Join "
                     "LogicLinesWG W On W.IdLogicLine = L.IdLogicLine Order By L.IdLogicLine");
  }
  // The query has no order, so the name should fit a single line. An empty result turns into 0
  // through toInt, which is why a caller checks the id against 0 before building references from
  // it.
  int LineOf(const QString& name) {
    return SqlValue(Book(), "Select IdLogicLine From LogicLines Where Name = ?", {name}).toInt();
  }

  int analog = 0, mic = 0;
  QStringList progress;
};

// The kernel holds five cards and two are offered: the DSP and controller cards have no lines to
// plan, and the digital card sits in the satellite frame.
TEST_F(WizardRunTest, OffersTheLineCardsOfFramesThatAreNoSatellite) {
  const std::vector<TWizardBoard> boards = WizardBoards(Book());
  // An ASSERT rather than an EXPECT, because the lines below index both entries.
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].IdBoard, mic);  // by slot
  EXPECT_EQ(boards[0].RackSlot, 2);
  EXPECT_EQ(boards[0].BoardModel, "4 Microphone Lines Input Module.");
  EXPECT_EQ(boards[1].IdBoard, analog);
  for (const TWizardBoard& b : boards) {
    // Offered cards start chosen and in mono, so a user who just clicks Next through the pages
    // gets lines for all of them. Other tests in this fixture count on that default.
    EXPECT_TRUE(b.Generate);
    EXPECT_FALSE(b.Stereo);
  }
}

TEST_F(WizardRunTest, WritesPhysicalAndLogicLinesWithTheDefaults) {
  std::vector<TWizardBoard> boards = Boards();
  // The offered cards come by slot, so index 0 is the microphone card in slot 2 and index 1 the
  // analogue card in slot 3. One run thus mixes an unnamed stereo card with a named mono card.
  boards[0].Stereo = true;
  boards[1].LineName = "Studio A";
  RunOk(boards);
  // The four microphone inputs pair up into two logic lines in group 5. The analogue card gives
  // eight lines of one layer each, its inputs in group 5 and its outputs in group 6.
  EXPECT_EQ(Lines(),
            "INP 0001:5:INP 0001 L+INP 0001 R;INP 0002:5:INP 0002 L+INP 0002 R;"
            "Studio A INP 0001:5:Studio A INP 0001;Studio A INP 0002:5:Studio A INP 0002;"
            "Studio A INP 0003:5:Studio A INP 0003;Studio A INP 0004:5:Studio A INP 0004;"
            "Studio A OUT 0001:6:Studio A OUT 0001;Studio A OUT 0002:6:Studio A OUT 0002;"
            "Studio A OUT 0003:6:Studio A OUT 0003;Studio A OUT 0004:6:Studio A OUT 0004")
      << "a card without a name in stereo: INP for the logic lines";
  // Distinct folds the ten logic lines into one row for each type, so a single line with a
  // different default would add a row. The logic lines of the microphone card have a level gain of
  // 24 too; its 40 belongs to the physical lines checked next.
  EXPECT_EQ(QueryRows(Book(),
                      "Select Distinct IdLogicLineType, LevelGain, IdRoutingMode, AllowMixing From LogicLines "
                      "Order By 1"),
            "1,24,2,0;2,24,2,0");
  EXPECT_EQ(QueryRows(Book(),
                      "Select Distinct P.IdSignalType, P.Blocked, P.IOType, P.Gain, K.IdBoard From "
                      "PhysicLines P, KernelPhysicalLine K Where P.IdKernelLine = K.IdKernelPhysicalLine "
                      "Order By K.IdBoard, P.IOType"),
            QStringLiteral("3,0,1,24,%1;3,0,2,24,%1;3,0,1,40,%2").arg(analog).arg(mic));
  // Progress is reported once before the first card and then after each card, so two cards give
  // three reports, from 0/2 to 2/2.
  EXPECT_EQ(progress, QStringList({"0/2", "1/2", "2/2"}));
}

// The first run fills the book, then rows are planted that refer to lines of both cards, and a
// second run covers the analogue card alone. What stays and what goes afterwards shows how far the
// replacing reaches.
TEST_F(WizardRunTest, ASecondRunReplacesACardsLinesAndWhatReferredToThem) {
  std::vector<TWizardBoard> boards = Boards();
  RunOk(boards);
  // Both names belong to the analogue card. The microphone card took INP 0001 to 0004 and has no
  // outputs, so the analogue card starts at INP 0005 and OUT 0001.
  const int oldIn = LineOf("INP 0005"), oldOut = LineOf("OUT 0001");
  const int micLine = LineOf("INP 0001");
  ASSERT_GT(oldIn, 0);
  // A line the user made without layers (with an access profile), and
  // references to the old lines of the analogue card and to a line of the
  // microphone card.
  Exec("INSERT INTO LogicLines (IdLogicLine, Name, IdLogicLineType, IdAccessProfile) VALUES (900, 'Manual', 1, 78)");
  ExecSql(Book(),
          "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (1, 1, ?, 1), "
          "(1, 1, ?, 2), (1, 3, 'MC0001', 3)",
          {MakeCrosspointResourceId(oldIn, oldOut, 1), MakeCrosspointResourceId(micLine, 900, 1)});
  ExecSql(Book(), "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine) VALUES (1, ?, ?), (1, ?, 900)",
          {oldIn, oldOut, micLine});
  // Here the input stays and the output is replaced, so the row must be found by its output column
  // as well.
  ExecSql(Book(), "INSERT INTO CrossPointsCheck (InputLine, OutputLine) VALUES (?, ?)", {micLine, oldOut});
  // One entry for a replaced line and one for a line that stays: the deletion has to pick by line
  // and may not empty the panel's list.
  ExecSql(Book(), "INSERT INTO PanelLines (IdXYPanel, IdUser, IdLogicLine) VALUES (1, 1, ?), (1, 1, ?)",
          {oldOut, micLine});
  ExecSql(Book(), "INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset) VALUES (?, 1, 1, 1)",
          {oldIn});
  ExecSql(Book(), "INSERT INTO LLLayersSettings (IdLogicLine, IdDSPSetting, CrossLayer) VALUES (?, 1, 1)", {oldIn});
  ExecSql(Book(), "INSERT INTO LogicLinesSettings (IdLogicLine, IdDSPSetting) VALUES (?, 1)", {oldIn});
  // Profile 77 hangs on a replaced line and 78 on the line without layers. The hook below records
  // the id of each profile the run gives up, in the order of the calls.
  ExecSql(Book(), "UPDATE LogicLines SET IdAccessProfile = 77 WHERE IdLogicLine = ?", {oldIn});
  std::vector<int> dropped;
  book->DeleteAccessProfileHook = [&](int id) { dropped.push_back(id); };

  // The microphone card is left out of the second run, and the analogue card changes both name and
  // mode, so none of its old line names can come back.
  boards[0].Generate = false;
  boards[1].Stereo = true;
  boards[1].LineName = "Studio A";
  RunOk(boards);
  // The old lines of the analogue card are gone (their numbers may serve
  // the new lines).
  EXPECT_EQ(Count("Select count(*) From LogicLines Where Name In ('INP 0005', 'OUT 0001')"), 0);
  // Four physical lines of the untouched microphone card and eight new ones of the analogue card.
  // Stereo halves the logic lines, not the physical ones, and a larger sum would mean old rows
  // were left behind.
  EXPECT_EQ(Count("Select count(*) From PhysicLines"), 4 + 8);
  EXPECT_EQ(QueryRows(Book(), "Select Name From LogicLines Order By IdLogicLine"),
            "INP 0001;INP 0002;INP 0003;INP 0004;Studio A IN 0001;Studio A IN 0002;Studio A OUT 0001;"
            "Studio A OUT 0002")
      << "the lines of the card not chosen stay; the line without layers goes, though on no chosen card";
  EXPECT_EQ(QueryRows(Book(), "Select ActionData From MacroActions Order By [Order]"), "MC0001");
  EXPECT_EQ(Count("Select count(*) From SalvosContent"), 0);
  EXPECT_EQ(Count("Select count(*) From CrossPointsCheck"), 0);
  // The microphone line keeps its id as well as its name, or this panel entry would point at
  // nothing.
  EXPECT_EQ(QueryRows(Book(), "Select IdLogicLine From PanelLines"), QString::number(micLine));
  // Counts can't be negative, so a sum of 0 proves that all three tables are empty.
  EXPECT_EQ(Count("Select count(*) From LogicLinePreset") + Count("Select count(*) From LLLayersSettings") +
                Count("Select count(*) From LogicLinesSettings"),
            0);
  // The line without layers loses its profile before the card's old lines lose theirs.
  EXPECT_EQ(dropped, (std::vector<int>{78, 77}));
}

// A run is made card by card: the card that fails goes back to what it had, while a card written
// before it stays written. The test checks both halves and the error text.
TEST_F(WizardRunTest, AFailingCardIsNamedAndKeepsItsLines) {
  std::vector<TWizardBoard> boards = Boards();
  RunOk(boards);
  // The names are read through the kernel line to the board, so the list holds the analogue card's
  // lines and not the microphone card's, which do change in the second run.
  const QString before = QueryRows(Book(),
                                   "Select P.Name From PhysicLines P, KernelPhysicalLine K Where P.IdKernelLine = "
                                   "K.IdKernelPhysicalLine and K.IdBoard = ? Order By P.IdPhysicLine",
                                   {analog});
  const int oldLine = LineOf("INP 0005");
  ExecSql(Book(), "UPDATE LogicLines SET IdAccessProfile = 77 WHERE IdLogicLine = ?", {oldLine});
  std::vector<int> dropped;
  book->DeleteAccessProfileHook = [&](int id) { dropped.push_back(id); };
  // The analogue card's last output cannot be written.
  ExecSql(Book(), QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON PhysicLines WHEN NEW.Name = "
                                 "'Studio A OUT 0004' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // Both cards get the same name, and a named card numbers from 1. Both would therefore write
  // Studio A INP 0001 to 0004, which the count near the end makes use of.
  for (TWizardBoard& b : boards) b.LineName = "Studio A";
  QString error;
  EXPECT_FALSE(Run(boards, error));
  // The message carries the place of the card and also the database's own reason, here the text
  // raised by the trigger.
  EXPECT_TRUE(error.contains("frame 1, slot 3")) << error.toStdString();
  EXPECT_TRUE(error.contains("refused")) << error.toStdString();
  EXPECT_EQ(QueryRows(Book(),
                      "Select P.Name From PhysicLines P, KernelPhysicalLine K Where P.IdKernelLine = "
                      "K.IdKernelPhysicalLine and K.IdBoard = ? Order By P.IdPhysicLine",
                      {analog}),
            before);
  // The old logic line is back under its old id, so whatever refers to it by number still fits.
  EXPECT_EQ(LineOf("INP 0005"), oldLine);
  // Four lines are the microphone card's inputs alone. Had the analogue card's inputs stayed, the
  // same four names would be there twice and the count would be 8.
  EXPECT_EQ(Count("Select count(*) From LogicLines Where Name Like 'Studio A INP 000_'"), 4)
      << "the microphone card before it was written";
  EXPECT_TRUE(dropped.empty()) << "the failed card's profiles stay";
}

// Drives the window with real clicks through a whole run. Page() counts from 0 while the step
// label and the remarks in this test count from 1, so "page 2" below is Page() 1.
TEST_F(WizardRunTest, TheWindowWalksItsPagesChecksThemAndRuns) {
  TfmWizard wizard(*book);
  wizard.show();
  EXPECT_EQ(wizard.windowTitle(), "Lines Wizard");
  EXPECT_EQ(wizard.lbStep->text(), "Step 1 of 7");
  EXPECT_FALSE(wizard.btBack->isEnabled());
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  ASSERT_EQ(wizard.Page(), 1);
  EXPECT_EQ(wizard.BoardsList().rowCount(), 2);

  // Page 2 needs a chosen board.
  QTest::mouseClick(wizard.btSelectNone, Qt::LeftButton);
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Must select a board!"});
  EXPECT_EQ(wizard.Page(), 1);
  // The buttons set every row at once; the calls on the model then change single cells, as a user
  // would in the grid. The first card goes back to mono and the second stays stereo.
  QTest::mouseClick(wizard.btSelectAll, Qt::LeftButton);
  QTest::mouseClick(wizard.btAllStereo, Qt::LeftButton);
  TWizardBoardsModel& list = wizard.BoardsList();
  list.setData(list.index(0, TWizardBoardsModel::colMode), "Mono");
  list.setData(list.index(0, TWizardBoardsModel::colGenerate), Qt::Unchecked, Qt::CheckStateRole);
  // Unticking a card and ticking it again must not lose its mode: the lines written at the end
  // show the first card still in mono.
  list.setData(list.index(0, TWizardBoardsModel::colGenerate), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(list.index(1, TWizardBoardsModel::colMode).data().toString(), "Stereo");

  // Page 3 lists the chosen boards; a name typed is lost when page 2 is
  // left forward again, kept when coming back.
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  ASSERT_EQ(wizard.Page(), 2);
  TWizardBoardsModel& generate = wizard.GenerateList();
  ASSERT_EQ(generate.rowCount(), 2);
  // The list of names is built again when the boards' page is left with Next. Going back one page
  // and forward again therefore drops "Old", while coming back from the defaults' page keeps what
  // was typed.
  generate.setData(generate.index(1, TWizardBoardsModel::genName), "Old");
  QTest::mouseClick(wizard.btBack, Qt::LeftButton);
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  EXPECT_EQ(generate.index(1, TWizardBoardsModel::genName).data().toString(), "");
  // The '#' is taken out of the typed name and the rest is kept, rather than the entry being
  // refused.
  generate.setData(generate.index(1, TWizardBoardsModel::genName), "Stu#dio A");
  EXPECT_EQ(generate.index(1, TWizardBoardsModel::genName).data().toString(), "Studio A");

  // Page 4 needs its three lists.
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  ASSERT_EQ(wizard.Page(), 3);
  QTest::mouseClick(wizard.btBack, Qt::LeftButton);
  EXPECT_EQ(generate.index(1, TWizardBoardsModel::genName).data().toString(), "Studio A");
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  // The texts gathered so far still hold the message about choosing a board. Without the reset the
  // next comparison would see two texts.
  Script().Reset();
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Must fill all fields!"});
  ASSERT_EQ(wizard.Page(), 3);
  // The one signal type shows chosen; of the two groups none is chosen yet.
  EXPECT_EQ(wizard.cbSignalType->count(), 1);
  EXPECT_EQ(wizard.cbSignalType->currentText(), "Audio");
  EXPECT_EQ(wizard.cbInputGroup->currentIndex(), -1);
  EXPECT_EQ(wizard.cbOutputGroup->currentIndex(), -1);
  // findText gives -1 for an unknown name, which would leave the list unchosen. Next would then be
  // refused and the page check below would fail.
  wizard.cbInputGroup->setCurrentIndex(wizard.cbInputGroup->findText("In"));
  wizard.cbOutputGroup->setCurrentIndex(wizard.cbOutputGroup->findText("Out"));
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  ASSERT_EQ(wizard.Page(), 4);
  EXPECT_EQ(wizard.btNext->text(), "Finish");

  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  // The click on Finish makes the run before it returns, so the window has already gone past
  // Page() 5 to the result page.
  EXPECT_EQ(wizard.Page(), 6);
  EXPECT_TRUE(wizard.Complete());
  EXPECT_TRUE(wizard.Succeeded());
  EXPECT_EQ(wizard.lbResult->text(), "Process completed sucesfully");
  EXPECT_EQ(wizard.btNext->text(), "Close");
  EXPECT_TRUE(wizard.btBack->isHidden());
  // The microphone card in mono gives four lines of its own. The analogue card in stereo gives two
  // pairs for each direction, under the name typed on page 3.
  EXPECT_EQ(QueryRows(Book(), "Select Name From LogicLines Order By IdLogicLine"),
            "INP 0001;INP 0002;INP 0003;INP 0004;Studio A IN 0001;Studio A IN 0002;Studio A OUT 0001;"
            "Studio A OUT 0002");
  // After the run, closing no longer asks "Really close wizard?", and the dialog ends as accepted.
  // The reset makes the empty list of texts speak for this click alone.
  Script().Reset();
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_FALSE(wizard.isVisible());
}

// A book of one signal type and one working group: step 4 shows each list's
// one entry chosen, and Next goes on without a word; the same entries are
// chosen when the page is shown again.
TEST_F(WizardRunTest, ListsOfOneEntryShowItChosen) {
  // Group 5 is left as the one group, so it serves both the inputs and the outputs.
  Exec("DELETE FROM WorkingGroup WHERE IdWorkingGroup = 6");
  TfmWizard wizard(*book);
  wizard.show();
  for (int page = 1; page <= 3; ++page) QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  ASSERT_EQ(wizard.Page(), 3);
  // The second round comes after Back from the next page. It shows that filling the lists again
  // does not lose the choice.
  for (int shown = 1; shown <= 2; ++shown) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(wizard.cbSignalType->currentText(), "Audio");
    EXPECT_EQ(wizard.cbInputGroup->currentText(), "In");
    EXPECT_EQ(wizard.cbOutputGroup->currentText(), "In");
    EXPECT_EQ(LayoutFindings(wizard), "");
    // Cleared in each round, so that the texts compared belong to this round's click on Next.
    Script().Reset();
    QTest::mouseClick(wizard.btNext, Qt::LeftButton);
    EXPECT_EQ(Script().Texts(), QStringList{});
    EXPECT_EQ(wizard.Page(), 4);
    QTest::mouseClick(wizard.btBack, Qt::LeftButton);
  }
}

TEST_F(WizardRunTest, ClosingBeforeTheRunAsks) {
  TfmWizard wizard(*book);
  wizard.show();
  // One answer is used up for each question, in this order: No and Cancel both keep the window
  // open, and Yes closes it. The first two go to the Cancel button and the last to close(), which
  // asks the same question.
  Script().answers = {mrNo, mrCancel, mrYes};
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(wizard.btCancel, Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
  }
  wizard.close();
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(Script().Texts(), QStringList(3, "Really close wizard?"));
  EXPECT_EQ(Count("Select count(*) From PhysicLines"), 0);
}

TEST_F(WizardRunTest, AFailedRunSaysWhichCard) {
  // The cards have no name here, so OUT 0004 is the last output of the analogue card. Its earlier
  // lines are written before the refusal comes and have to be taken back.
  ExecSql(Book(), QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON PhysicLines WHEN NEW.Name = "
                                 "'OUT 0004' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (7, 'Other')");
  TfmWizard wizard(*book);
  wizard.show();
  for (int page = 0; page < 3; ++page) QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  // Index 0 takes whichever entry comes first. Which group the lines go to doesn't matter here, as
  // long as no list is left empty.
  for (QComboBox* combo : {wizard.cbSignalType, wizard.cbInputGroup, wizard.cbOutputGroup}) combo->setCurrentIndex(0);
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  QTest::mouseClick(wizard.btNext, Qt::LeftButton);
  // A failed run ends on the result page too, so the page number does not tell success from
  // failure; Succeeded() and the label do.
  ASSERT_EQ(wizard.Page(), 6);
  EXPECT_FALSE(wizard.Succeeded());
  ASSERT_EQ(Script().Texts().size(), 1);
  EXPECT_TRUE(Script().Texts()[0].contains("slot 3")) << Script().Texts()[0].toStdString();
  EXPECT_NE(wizard.lbResult->text(), "Process completed sucesfully");
  EXPECT_EQ(Count("Select count(*) From PhysicLines"), 4) << "the microphone card was written";
}

// A book made new (no signal types, no working groups) over a kernel with
// two line cards.
class WizardNewBookTest : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK("INSERT INTO Rack (IdRack, Name) VALUES (1, 'Main')");
    ExecK("INSERT INTO RACKS VALUES (1, 1)");
    inst.Kernel().AddBoard(1, 2, 1);
    inst.Kernel().AddBoard(1, 3, 1);
  }
};

TEST_F(WizardNewBookTest, SaysWhichDataTheBookLacks) {
  // The two SQL fields hold the values of one row to insert, and an empty string means that the
  // table stays empty.
  struct Case {
    const char* what;
    const char* signalTypes;
    const char* groups;
    QString message;
  };
  const std::vector<Case> cases{
      {"a new book", "", "",
       "This book has no signal types and no working groups. Add them on Book Data Page before generating lines."},
      {"working groups only", "", "(5, 'In')",
       "This book has no signal types. Add one on Book Data Page before generating lines."},
      {"a signal type only", "(3, 'Audio', 0)", "",
       "This book has no working groups. Add one on Book Data Page before generating lines."},
      {"both: one group serves inputs and outputs", "(3, 'Audio', 0)", "(5, 'In')", ""},
  };
  for (const Case& c : cases) {
    // The cases share one book, so both tables are emptied first; otherwise a row of the case
    // before would hide the missing data.
    Exec("DELETE FROM SignalTypes");
    Exec("DELETE FROM WorkingGroup");
    // Tests the first character, which is the terminator in an empty string. Without this check
    // the statement would end after VALUES and fail as SQL.
    if (*c.signalTypes)
      Exec(QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES %1")
               .arg(QString::fromUtf8(c.signalTypes)));
    if (*c.groups)
      Exec(
          QStringLiteral("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES %1").arg(QString::fromUtf8(c.groups)));
    // An empty message means that nothing is missing. The last case gets it with a single working
    // group, since inputs and outputs may share one.
    EXPECT_EQ(WizardMissingData(Book()), c.message) << c.what;
  }
}

TEST_F(WizardNewBookTest, TheWindowSaysItBeforeTheRunIsTyped) {
  const QString missing =
      "This book has no signal types and no working groups. Add them on Book Data Page before generating lines.";
  // First opening: walked to the defaults' page, closed with Escape.
  WhenModal<TfmWizard>([&](TfmWizard* wizard) {
    EXPECT_TRUE(wizard->lbMissing->isVisible()) << "said on the first page";
    EXPECT_EQ(wizard->lbMissing->text(), missing);
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    ASSERT_EQ(wizard->Page(), 1);
    wizard->grBoards->setCurrentIndex(wizard->BoardsList().index(1, TWizardBoardsModel::colMode));
    // With the first card unticked the names' page lists one card, so its row 0 is the second
    // card.
    wizard->BoardsList().setData(wizard->BoardsList().index(0, TWizardBoardsModel::colGenerate), Qt::Unchecked,
                                 Qt::CheckStateRole);
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    ASSERT_EQ(wizard->Page(), 2);
    EXPECT_EQ(wizard->GenerateList().rowCount(), 1);
    EXPECT_TRUE(wizard->lbMissing->isVisible()) << "still said where the names are typed";
    wizard->GenerateList().setData(wizard->GenerateList().index(0, TWizardBoardsModel::genName), "Studio B");
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    ASSERT_EQ(wizard->Page(), 3);
    // The sum of the three counts is 0 only if each list is empty, which is why Next can't leave
    // this page.
    EXPECT_EQ(wizard->cbSignalType->count() + wizard->cbInputGroup->count() + wizard->cbOutputGroup->count(), 0);
    EXPECT_TRUE(wizard->lbMissing->isVisible());
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Page(), 3);
    // The answer has to be in place before the key is pressed, because Escape brings up the
    // closing question at once.
    Script().answers = {mrYes};
    QTest::keyClick(wizard, Qt::Key_Escape);
  });
  // The handler above is set up first, since this call does not return until the window is closed.
  // It gives false because the window was closed without a run.
  EXPECT_FALSE(ShowLinesWizard(*book));
  EXPECT_EQ(Script().Texts(), QStringList({"Must fill all fields!", "Really close wizard?"}));

  // Second opening, after the data were added on the book's page: nothing
  // said; closed with Cancel (answered No first), then the title bar.
  Exec("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (3, 'Audio', 0)");
  Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (5, 'Studio')");
  // Drops the texts of the first opening, so that the final comparison counts the two questions of
  // the second opening alone.
  Script().Reset();
  WhenModal<TfmWizard>([&](TfmWizard* wizard) {
    EXPECT_FALSE(wizard->lbMissing->isVisible());
    EXPECT_EQ(wizard->lbMissing->text(), "");
    // No answers the Cancel button, and the window stays. Yes then answers close(), which goes the
    // same way as the title bar.
    Script().answers = {mrNo, mrYes};
    QTest::mouseClick(wizard->btCancel, Qt::LeftButton);
    EXPECT_TRUE(wizard->isVisible());
    wizard->close();
  });
  EXPECT_FALSE(ShowLinesWizard(*book));
  EXPECT_EQ(Script().Texts(), QStringList(2, "Really close wizard?"));
  EXPECT_EQ(Count("Select count(*) From PhysicLines") + Count("Select count(*) From LogicLines"), 0);
}

}  // namespace
}  // namespace talmaro::test
