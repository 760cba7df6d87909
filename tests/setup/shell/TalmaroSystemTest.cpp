// The hardware system editor: the rules of its pages and buttons as tables,
// and the window on a real kernel with the dialogs it opens scripted.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "database/udmKernel.h"
#include "setup/shell/HardwareTestSupport.h"
#include "setup/shell/uKernelXYPanel.h"
#include "setup/shell/uMatrixRack.h"
#include "setup/shell/uNewBoard.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uVoIp.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {

// ---- Rules -------------------------------------------------------------------

TEST(SystemEditorRules, PagesFollowTheControlUnitSetting) {
  // Captions and tags are gathered side by side, so a page that moves or changes its number shows
  // up in one of the two comparisons.
  QStringList captions;
  QList<int> tags;
  for (const TSystemPage& p : SystemPages(true)) {
    captions << p.Caption;
    tags << p.Tag;
  }
  EXPECT_EQ(captions, QStringList({"Matrices", "Physical Lines", "GPIO", "System Events", "XY Panels", "Ext. Resources",
                                   "NTP Server", "VCCUs", "Operator Circuits", "VoIP"}));
  // A tag is not a position in the list: 4 is not used, and "NTP Server", the seventh page,
  // carries 0. Code that needs the tag has to take it from the page.
  EXPECT_EQ(tags, QList<int>({1, 2, 3, 5, 6, 7, 0, 8, 9, 10}));
  // The loop below only appends, so the ten captions have to go first. Without control units the
  // last three pages drop off and the first seven keep their order.
  captions.clear();
  for (const TSystemPage& p : SystemPages(false)) captions << p.Caption;
  EXPECT_EQ(captions, QStringList({"Matrices", "Physical Lines", "GPIO", "System Events", "XY Panels", "Ext. Resources",
                                   "NTP Server"}));
}

// The cases fix which value wins. A stored work mode comes first, even over a backup card or a
// backup slot: {true, 0, 0} gives "VU Meter" and {false, 3, 1} gives "Matrix". With no work mode,
// the backup flag wins over the slot, then a slot above 0 is named, and 0 or -1 leaves "...".
// Modes outside 0 to 5 give "<not setup>".
TEST(SystemEditorRules, ExtraInfo) {
  struct Case {
    bool backup;
    int backupSlot;
    QVariant workMode;
    QString text;
  } cases[] = {
      {false, 0, {}, "..."},    {false, -1, {}, "..."},  {false, 7, {}, "Slot 7"},      {true, 7, {}, "Card Backup"},
      {true, 0, 0, "VU Meter"}, {false, 3, 1, "Matrix"}, {false, 0, 2, "Process"},      {false, 0, 3, "Routing"},
      {false, 0, 4, "Backup"},  {false, 0, 5, "Codecs"}, {false, 0, -1, "<not setup>"}, {false, 0, 6, "<not setup>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardExtraInfo(c.backup, c.backupSlot, c.workMode), c.text)
        << c.backup << " " << c.backupSlot << " " << c.workMode.toString().toStdString();
}

// Slots up to 21 keep their number behind "R", and from 22 on the caption is "F" with the slot
// less 20: 22 gives "F - 2" and 42 gives "F - 22". So no "F - 1" comes out of these slots. Model 0
// gives an empty caption whatever its slot.
TEST(SystemEditorRules, SlotCaptions) {
  struct Case {
    int slot, model;
    QString text;
  } cases[] = {{1, 1, "R - 1"},    {21, 2, "R - 21"},  {22, 20, "F - 2"},
               {41, 20, "F - 21"}, {42, 30, "F - 22"}, {5, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(BoardSlotCaption(c.slot, c.model), c.text) << c.slot;
}

// The two answers are independent. Models 10, 21, 23 and 25 have a backup setting but no
// interface, 20 has the reverse, and 30, 40 and 50 have neither. The neighbours 9, 11, 19 and 24
// are listed to catch an exception that is written as too wide a range. Model 0 still answers yes
// for backup.
TEST(SystemEditorRules, BoardButtonsByModel) {
  struct Case {
    int model;
    bool interface, backup;
  } cases[] = {{1, true, true},    {9, true, true},    {10, false, true},  {11, true, true},  {19, true, true},
               {20, true, false},  {21, false, true},  {23, false, true},  {24, true, true},  {25, false, true},
               {30, false, false}, {40, false, false}, {50, false, false}, {113, true, true}, {225, true, true},
               {226, true, true},  {243, true, true},  {0, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(HasBoardInterface(c.model), c.interface) << c.model;
    EXPECT_EQ(HasBackupConfig(c.model), c.backup) << c.model;
  }
}

// A master of -1 stands for no master yet. With fewer than two frames both buttons are off, even
// if the frame is its own master. From two frames on exactly one shows: connecting while there is
// no master or the chosen frame is the master, channels when the chosen frame is another one, as
// in {3, 5, 4}.
TEST(SystemEditorRules, SubFrameButtons) {
  struct Case {
    int frames, rack, master;
    bool connect, channels;
  } cases[] = {{0, -1, -1, false, false}, {1, 4, -1, false, false}, {1, 4, 4, false, false}, {2, 4, -1, true, false},
               {2, 5, -1, true, false},   {2, 4, 4, true, false},   {3, 5, 4, false, true}};
  for (const Case& c : cases) {
    const TSubFrameButtons b = SubFrameButtons(c.frames, c.rack, c.master);
    EXPECT_EQ(b.ConnectSubFrames, c.connect) << c.frames << " " << c.rack << " " << c.master;
    EXPECT_EQ(b.SetupSubFrameChannels, c.channels) << c.frames << " " << c.rack << " " << c.master;
  }
}

// No previous name and an unusable one are different cases: the first starts the count at "1", the
// second gives no name at all. The whole text has to be an integer, so "7b" and "2.5" fail, and so
// does 99999999999, which does not fit in 32 bits.
TEST(SystemEditorRules, NumberedNames) {
  EXPECT_EQ(NextNumberedName(std::nullopt), QStringLiteral("1"));
  EXPECT_EQ(NextNumberedName(QStringLiteral("7")), QStringLiteral("8"));
  EXPECT_EQ(NextNumberedName(QStringLiteral("-1")), QStringLiteral("0"));
  for (const char* bad : {"", "A", "7b", "2.5", "99999999999"})
    EXPECT_FALSE(NextNumberedName(QString::fromLatin1(bad)).has_value()) << bad;
}

// ---- The window ----------------------------------------------------------------

class SystemEditorTest : public HardwareTest {
 protected:
  // Tests call this again after changing the kernel by SQL, to get an editor that reads the new
  // rows. The new editor is built before the old one is destroyed, and widget pointers taken from
  // the old one are dead afterwards.
  TfmTalmaroSystem& Open() {
    editor = std::make_unique<TfmTalmaroSystem>(session);
    return *editor;
  }
  // The editor works on the fixture's session, so it is destroyed here, before the fixture itself
  // is taken apart.
  void TearDown() override { editor.reset(); }
  // Reads the display texts from the model rather than from the view, so a narrow column or a page
  // that is not in front makes no difference. The column counts as in the model, hidden ones
  // included, which is what ColumnOf returns.
  QStringList GridColumn(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
    return out;
  }
  // The visible column of a grid under Caption.
  int ColumnOf(QTableView* grid, const QString& caption) {
    // Hidden columns are passed over, so a caption is found only where the user could see it.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
    // -1 is not a usable column; tests that go on to use the column for a tick box check for it
    // first.
    return -1;
  }
  // Has to run before Open: an editor that is already open keeps the pages it was built with, as
  // WithoutControlUnitsThreePagesAreMissing shows.
  void EnableControlUnits() { inst.WriteSetting(QStringLiteral("SHOW"), QStringLiteral("CU"), QStringLiteral("1")); }
  // What Read takes from the dialog of class Dialog that a button opens
  // (Read also closes it).
  template <class Dialog>
  static std::function<QString(QAbstractButton*)> Shown(std::function<QString(Dialog&)> read) {
    // The reader is captured by value because the returned function is kept in a table and called
    // later. The text can be captured by reference, since WhileModal is over before it is
    // returned. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value; if no dialog appears, the text stays empty.
    return [read](QAbstractButton* button) {
      QString text;
      EXPECT_TRUE(WhileModal<Dialog>([&] { button->click(); }, [&](Dialog& d) { text = read(d); }));
      return text;
    };
  }

  // Null until Open is called, and null again after a reset; a test that uses it directly must
  // have opened it first.
  std::unique_ptr<TfmTalmaroSystem> editor;
};

TEST_F(SystemEditorTest, WithoutControlUnitsThreePagesAreMissing) {
  EXPECT_EQ(Open().PageCaptions().size(), 7);
  EXPECT_FALSE(editor->ShowPage("VCCUs"));
  // The grid of an absent page is not created at all, rather than hidden, so code that uses it
  // must allow for null.
  EXPECT_EQ(editor->grVCCU, nullptr);
  // The setting does not reach the open editor; the second Open builds one that has all ten pages.
  EnableControlUnits();
  EXPECT_EQ(Open().PageCaptions().size(), 10);
  EXPECT_TRUE(editor->ShowPage("VoIP"));
}

TEST_F(SystemEditorTest, FrameTextsFollowTheStoredValues) {
  // The cases cover the odd spots of the text. A null frame number reads as 0. A number that is
  // not negative has a blank after the bracket, "[ 12 ]", while a minus sign takes the place of
  // that blank, "[-3 ]". A null gateway leaves nothing behind "Gateway=".
  struct Case {
    QVariant hwFrame;
    QString cluster;
    QVariant gateway;
    QString text;
  } cases[] = {
      {{},
       "1.2.3.4",
       "10.0.0.254",
       "F [ 0 ]   Cluster IP= 1.2.3.4   IP1=10.0.0.1   IP2=0.0.0.0 Gateway=10.0.0.254 Mask=255.255.0.0"},
      {12, "0.0.0.0", {}, "F [ 12 ]   Cluster IP= 0.0.0.0   IP1=10.0.0.1   IP2=0.0.0.0 Gateway= Mask=255.255.0.0"},
      {-3, "", "1.1.1.1", "F [-3 ]   Cluster IP=    IP1=10.0.0.1   IP2=0.0.0.0 Gateway=1.1.1.1 Mask=255.255.0.0"},
  };
  for (const Case& c : cases) {
    // Each case leaves exactly one frame in the kernel, so index 0 below is the frame of this
    // case, and Open reads it afresh.
    ExecSql(K(), "DELETE FROM Rack");
    ExecSql(K(),
            "INSERT INTO Rack (Name, IdHWFrame, ClusterIP, IP1, IP2, Gateway, IPMask) "
            "VALUES ('F', ?, ?, '10.0.0.1', '0.0.0.0', ?, '255.255.0.0')",
            {c.hwFrame, c.cluster, c.gateway});
    Open();
    ASSERT_EQ(editor->FrameCount(), 1);
    EXPECT_EQ(editor->FrameText(0), c.text);
    // The lookup shows the same text as the frame list, so a change of the format has to reach
    // both.
    EXPECT_EQ(editor->lcFrame->currentText(), c.text);
  }
}

TEST_F(SystemEditorTest, BoardsShowSlotModelAndExtraInfo) {
  const int f = AddFrame("Main", "0.0.0.0", 0);
  AddBoard(f, 1, 1);
  const int backup = AddBoard(f, 2, 2);
  const int partner = AddBoard(f, 4, 3);
  const int dsp = AddBoard(f, 22, 20);
  const int dsp2 = AddBoard(f, 23, 20);
  // A set flag is stored as -1 in this kernel, the value the tick boxes of the editor write too.
  ExecSql(K(), "UPDATE Board SET Backup = -1 WHERE IdBoard = ?", {backup});
  ExecSql(K(), "UPDATE Board SET BackupSlot = 6 WHERE IdBoard = ?", {partner});
  // The work mode is not in Board but in the QX420 row that belongs to the board; mode 3 is shown
  // as "Routing".
  ExecSql(K(), "UPDATE QX420 SET WorkMode = 3 WHERE IdBoard = ?", {dsp});
  // With its QX420 row gone the second card has no work mode, so its extra info falls back to
  // "...", not to "<not setup>".
  ExecSql(K(), "DELETE FROM QX420 WHERE IdBoard = ?", {dsp2});
  // Written by SQL to get a board with model 0. It is inserted last but sits at slot 9, so it must
  // come fourth in the list.
  ExecSql(K(), "INSERT INTO Board (IdRack, RackSlot, BoardModel) VALUES (?, 9, 0)", {f});
  Open();
  // The rows are in slot order, 1, 2, 4, 9, 22, 23, and the indexes below rely on that.
  ASSERT_EQ(editor->BoardCount(), 6);
  const auto model = [&](int id) {
    return Rows("SELECT Model, Description FROM BoardModel WHERE IdBoardModel = ?", {id});
  };
  // The four columns are slot caption, model, description and extra info. Rows joins the two
  // values from BoardModel with a comma, so model(1) fills the two middle columns of the joined
  // text.
  EXPECT_EQ(editor->BoardTexts(0).join(','), "R - 1," + model(1) + ",...");
  EXPECT_EQ(editor->BoardTexts(1).value(3), "Card Backup");
  EXPECT_EQ(editor->BoardTexts(2).value(3), "Slot 6");
  EXPECT_EQ(editor->BoardTexts(3).value(0), "");  // the model-0 board at slot 9
  EXPECT_EQ(editor->BoardTexts(4).join(','), "F - 2," + model(20) + ",Routing");
  EXPECT_EQ(editor->BoardTexts(5).value(3), "...");
  // The lines of the chosen board in line order with their hardware ids.
  ASSERT_TRUE(editor->SelectBoard(1));
  ASSERT_EQ(editor->LineCount(), 8);
  // A hardware id is made of the frame's id, the slot and the line number, so the eighth line of
  // the card in slot 1 ends in "1,8)".
  EXPECT_EQ(editor->LineText(0, 0), QStringLiteral("(%1,1,1)").arg(f));
  EXPECT_EQ(editor->LineText(7, 0), QStringLiteral("(%1,1,8)").arg(f));
}

TEST_F(SystemEditorTest, SubFrameButtonsFollowFramesAndMaster) {
  const int a = AddFrame("A");
  Open();
  // isHidden is asked rather than isVisible because the window is never shown here, and a child of
  // an unshown window is not visible in any case.
  EXPECT_TRUE(editor->btConnectSubFrames->isHidden());
  EXPECT_TRUE(editor->btSubFrameChannels->isHidden());
  const int b = AddFrame("B");
  Open();
  // Racks holds no rows yet, so there is no master, and both frames offer to connect.
  for (int id : {a, b}) {
    ASSERT_TRUE(editor->SelectFrame(id));
    EXPECT_FALSE(editor->btConnectSubFrames->isHidden()) << id;
    EXPECT_TRUE(editor->btSubFrameChannels->isHidden()) << id;
  }
  // The master is entered as its own sub-frame as well, so a pair (a, a) marks the master and (a,
  // b) a real sub-frame. The open editor takes the new rows into account when a frame is chosen
  // next.
  ExecSql(K(), "INSERT INTO Racks VALUES (?, ?)", {a, a});
  ExecSql(K(), "INSERT INTO Racks VALUES (?, ?)", {a, b});
  // Choosing in the "Frame:" lookup reloads the frame and its buttons.
  const int rowOfB = editor->lcFrame->findText("B [", Qt::MatchStartsWith);
  ASSERT_NE(rowOfB, -1);
  // QComboBox sends activated only when a user picks an entry, so setting the index alone would
  // not do what a pick does; the signal is sent by hand on the next line.
  editor->lcFrame->setCurrentIndex(rowOfB);
  Q_EMIT editor->lcFrame->activated(rowOfB);
  EXPECT_EQ(editor->CurrentFrameId(), b);
  EXPECT_TRUE(editor->btConnectSubFrames->isHidden());
  ASSERT_TRUE(editor->SelectFrame(a));
  EXPECT_FALSE(editor->btConnectSubFrames->isHidden());
  EXPECT_TRUE(editor->btSubFrameChannels->isHidden());
  ASSERT_TRUE(editor->SelectFrame(b));
  EXPECT_TRUE(editor->btConnectSubFrames->isHidden());
  EXPECT_FALSE(editor->btSubFrameChannels->isHidden());
  // Sub-frame channels refuse the master frame.
  ASSERT_TRUE(editor->SelectFrame(a));
  // The button is hidden for the master frame, so the handler is called directly. It has to make
  // the check by itself and not rely on the button's state.
  editor->btSubFrameChannelsClick();
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].text, "This is the MAIN frame. Please select a Subframe.");
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
  EXPECT_EQ(Script().shown[0].buttons, MsgDlgButtons(mbCancel));
}

TEST_F(SystemEditorTest, BoardActionsFollowTheBoardModel) {
  const int f = AddFrame("A", "0.0.0.0", 0);
  AddBoard(f, 1, 10);
  AddBoard(f, 2, 1);
  AddBoard(f, 22, 20);
  Open();
  // The three boards take one of each kind from the model rules: model 10 has only the backup
  // setting, model 1 has both, and model 20 has only the interface. The cases name the board by
  // its slot, which is what SelectBoard expects.
  struct Case {
    int slot;
    bool setup, backup;
  } cases[] = {{1, false, true}, {2, true, true}, {22, true, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(editor->SelectBoard(c.slot));
    EXPECT_EQ(editor->acSetupBoard->isEnabled(), c.setup) << c.slot;
    EXPECT_EQ(editor->btConfigBackup->isEnabled(), c.backup) << c.slot;
  }
}

TEST_F(SystemEditorTest, AnEmptyKernelRefusesFrameAndBoardActions) {
  Open();
  EXPECT_FALSE(editor->btGetBoardList->isEnabled());
  for (QAction* a : {editor->acModifyFrame, editor->acDeleteFrame, editor->acAddBoard, editor->acDeleteBoard})
    EXPECT_FALSE(a->isEnabled());
  // A disabled action or button does nothing when triggered, so the handlers are called directly.
  // Each has its own guard and has to end in a message instead of working on a frame or board that
  // is not there.
  editor->acModifyFrameClick();
  editor->acDeleteFrameClick();
  editor->acAddBoardClick();
  editor->btGetBoardListClick();
  editor->acDeleteBoardClick();
  // The messages come in the order of the calls above: four that need a frame, then the one that
  // needs a board.
  EXPECT_EQ(Script().Texts(), QStringList({"Frame does not exist!", "Frame does not exist!", "Frame does not exist!",
                                           "Frame does not exist!", "Board does not exist!"}));
  for (const ShownDialog& d : Script().shown) EXPECT_EQ(d.type, MsgDlgType::Information);
}

TEST_F(SystemEditorTest, AddAndModifyFrameThroughTheFrameEditor) {
  Open();
  // The handler does not return while the frame dialog is open. The second function works the
  // dialog meanwhile and has to close it, or the call would never end.
  ASSERT_TRUE(WhileModal<TfmRack>([&] { editor->acAddFrameClick(); },
                                  [](TfmRack& d) {
                                    d.edName->setText("Studio");
                                    d.edIP1->setText("10.1.1.1");
                                    d.btOK->click();
                                  }));
  ASSERT_EQ(editor->FrameCount(), 1);
  const int id = editor->CurrentFrameId();
  // A frame added to an empty kernel becomes its own master, the same (id, id) row that
  // SubFrameButtonsFollowFramesAndMaster writes by hand.
  EXPECT_EQ(Rows("SELECT IdMasterRack, IdSlaveRack FROM Racks"), QStringLiteral("%1,%1").arg(id));
  EXPECT_TRUE(editor->acModifyFrame->isEnabled());
  ASSERT_TRUE(WhileModal<TfmRack>([&] { editor->acModifyFrameClick(); },
                                  [](TfmRack& d) {
                                    // Adding and modifying use the same dialog class; the title
                                    // tells that it was opened for an existing frame.
                                    EXPECT_EQ(d.windowTitle(), "Update frame");
                                    d.edName->setText("Studio 2");
                                    d.btOK->click();
                                  }));
  EXPECT_EQ(Rows("SELECT Name FROM Rack"), "Studio 2");
  // The list shows the new name without the editor being opened again.
  EXPECT_TRUE(editor->FrameText(0).startsWith("Studio 2 ["));
}

TEST_F(SystemEditorTest, DeleteFrameAsksAndRefusesAMasterOfSubFrames) {
  const int master = AddFrame("A", "0.0.0.0", 0);
  const int slave = AddFrame("B", "0.0.0.0", master);
  const int madi = AddBoard(master, 1, 11);
  const int far = AddBoard(slave, 1, 11);
  // The master's card refers to the sub-frame's board in both fields, so the deletions below are
  // tried with such a link between the two frames.
  ExecSql(K(), "UPDATE QXMADI SET IdSatBoard1 = ?, IdSatBoard2 = ? WHERE IdBoard = ?", {far, far, madi});
  Open();
  ASSERT_TRUE(editor->SelectFrame(master));
  Script().answers = {mrNo};
  editor->acDeleteFrameClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack"), 2);
  Script().answers = {mrYes};
  editor->acDeleteFrameClick();
  // The question comes before the check: the refused attempt asks first and then, after Yes,
  // reports the error. That is why two questions stand ahead of one refusal.
  EXPECT_EQ(Script().Texts(),
            QStringList({"Really delete frame?", "Really delete frame?", "Cannot delete Frame Master!"}));
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack"), 2);
  // The refusal must come before anything is removed; boards deleted ahead of it would show here.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board"), 2);
  // The sub-frame goes; then its master.
  ASSERT_TRUE(editor->SelectFrame(slave));
  Script().answers = {mrYes};
  editor->acDeleteFrameClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack"), 1);
  // The remaining frame becomes current by itself, so the next deletion acts on the master without
  // a new choice.
  EXPECT_EQ(editor->CurrentFrameId(), master);
  Script().answers = {mrYes};
  editor->acDeleteFrameClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack"), 0);
  // The boards of a frame go with it, including the master's card that referred to the board
  // deleted earlier.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board"), 0);
  EXPECT_EQ(editor->FrameCount(), 0);
  EXPECT_FALSE(editor->acDeleteFrame->isEnabled());
}

// Enter on the deletion questions of a frame and of a board answers No:
// the frame that is not the first keeps its row and its boards.
TEST_F(SystemEditorTest, EnterOnAFramesOrABoardsDeletionKeepsThem) {
  const int first = AddFrame("A");
  AddBoard(first, 1, 1);
  const int second = AddFrame("B");
  AddBoard(second, 1, 1);
  AddBoard(second, 3, 1);
  Open().show();
  ASSERT_TRUE(editor->SelectFrame(second));
  ASSERT_EQ(editor->grFrames->currentIndex().row(), 1);
  // The rows are read in a fixed order so that they can be compared as plain text after each
  // question.
  const QString frames = Rows("SELECT IdRack, Name FROM Rack ORDER BY IdRack");
  const QString boards = Rows("SELECT IdRack, RackSlot FROM Board ORDER BY IdRack, RackSlot");
  const struct {
    QAction* action;
    QString question;
  } cases[] = {{editor->acDeleteFrame, "Really delete frame?"}, {editor->acDeleteBoard, "Really delete board?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    {
      // The message boxes are answered by key here, not by the script, because the point is which
      // button Enter reaches. The inner block ends this handling before the kernel is checked.
      ProgramMessageBoxes boxes(PressEnter);
      c.action->trigger();
      EXPECT_EQ(boxes.texts, QStringList{c.question});
      // The ampersand belongs to the button's text as Qt stores it; it marks the shortcut letter.
      EXPECT_EQ(boxes.defaults, QStringList{"&No"});
    }
    EXPECT_EQ(Rows("SELECT IdRack, Name FROM Rack ORDER BY IdRack"), frames);
    EXPECT_EQ(Rows("SELECT IdRack, RackSlot FROM Board ORDER BY IdRack, RackSlot"), boards);
    EXPECT_EQ(editor->CurrentFrameId(), second);
  }
}

// The frame chosen in the grid by keyboard is the one the frame and board
// commands act on, on the first, a middle and the last frame; after a
// deletion the first frame is current.
TEST_F(SystemEditorTest, FrameCommandsActOnTheFrameChosenInTheGrid) {
  const QStringList names{"A", "B", "C"};
  for (int row = 0; row < names.size(); ++row) {
    SCOPED_TRACE(row);
    // Each round deletes a board and a frame, so it starts over with three new frames that have
    // one board each. The ids differ from round to round and are therefore collected again.
    ExecSql(K(), "DELETE FROM Board");
    ExecSql(K(), "DELETE FROM Rack");
    QList<int> ids;
    for (const QString& name : names) {
      ids << AddFrame(name);
      AddBoard(ids.back(), 1, 1);
    }
    Open().show();
    editor->grFrames->setFocus();
    // Ctrl+Home brings the selection to the first row whatever was current, so the number of Down
    // keys is exactly the row wanted.
    QTest::keyClick(editor->grFrames, Qt::Key_Home, Qt::ControlModifier);
    for (int n = 0; n < row; ++n) QTest::keyClick(editor->grFrames, Qt::Key_Down);
    ASSERT_EQ(editor->grFrames->currentIndex().row(), row);
    EXPECT_EQ(editor->CurrentFrameId(), ids[row]);
    QString shown;
    ASSERT_TRUE(WhileModal<TfmRack>([&] { editor->acModifyFrameClick(); },
                                    [&](TfmRack& d) {
                                      shown = d.edName->text();
                                      // Cancel leaves the name as it was; the dialog is opened
                                      // just to see which frame it was given.
                                      d.btCancel->click();
                                    }));
    EXPECT_EQ(shown, names[row]);
    Script().answers = {mrYes};
    editor->acDeleteBoardClick();
    // One board is left for each frame that was not chosen. For row 1 these are the first and the
    // third id; a command that fell back to the first frame would leave the second and the third.
    QStringList others;
    for (int n = 0; n < ids.size(); ++n)
      if (n != row) others << QString::number(ids[n]);
    EXPECT_EQ(Rows("SELECT IdRack FROM Board ORDER BY IdRack"), others.join(';'));
    Script().answers = {mrYes};
    editor->acDeleteFrameClick();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack WHERE IdRack = ?", {ids[row]}), 0);
    EXPECT_EQ(editor->FrameCount(), 2);
    // If the first frame was deleted, the one that was second is now at the top; otherwise the
    // first is still there. Row 1 or 2 thus ends on ids[0], and row 0 on ids[1].
    EXPECT_EQ(editor->CurrentFrameId(), ids[row == 0 ? 1 : 0]);
    EXPECT_EQ(editor->grFrames->currentIndex().row(), 0);
    // The editor goes before the next round empties the tables it has read.
    editor.reset();
  }
}

TEST_F(SystemEditorTest, DeletingAVoipCardKeepsTheChannelsAnotherFrameStillUses) {
  // A VOIP row names a slot but no frame, so the cards in slot 3 of both frames share channels 1
  // and 2. The row for slot 5 has no card at all and must survive everything below.
  const int a = AddFrame("A", "0.0.0.0", 0);
  const int b = AddFrame("B", "0.0.0.0", a);
  AddBoard(a, 3, 19);
  AddBoard(b, 3, 19);
  AddBoard(b, 4, 1);
  ExecSql(K(), "INSERT INTO VOIP (Slot, Channel, Codec) VALUES (3, 1, 0), (3, 2, 1), (5, 1, 0)");
  Open();
  ASSERT_TRUE(editor->SelectFrame(a));
  ASSERT_TRUE(editor->SelectBoard(3));
  Script().answers = {mrYes};
  editor->acDeleteBoardClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board WHERE IdRack = ?", {a}), 0);
  // Nothing is removed yet, as B still has a VoIP card in slot 3.
  EXPECT_EQ(Rows("SELECT Slot, Channel FROM VOIP ORDER BY 1, 2"), "3,1;3,2;5,1");
  // No: nothing changes; the last VoIP card of the slot takes its channels.
  ASSERT_TRUE(editor->SelectFrame(b));
  ASSERT_TRUE(editor->SelectBoard(3));
  Script().answers = {mrNo};
  editor->acDeleteBoardClick();
  EXPECT_EQ(editor->BoardCount(), 2);
  Script().answers = {mrYes};
  editor->acDeleteBoardClick();
  // With the last such card gone, the two channels of slot 3 go as well, and slot 5 is left alone.
  EXPECT_EQ(Rows("SELECT Slot, Channel FROM VOIP ORDER BY 1, 2"), "5,1");
  EXPECT_EQ(editor->BoardCount(), 1);
  EXPECT_EQ(Script().Texts(), QStringList({"Really delete board?", "Really delete board?", "Really delete board?"}));
}

TEST_F(SystemEditorTest, NumberedVccusAndOperatorCircuits) {
  EnableControlUnits();
  // The widgets are reached through functions because Open replaces the editor within each pass;
  // stored pointers would refer to the one before.
  struct Case {
    QString table;
    std::function<QPushButton*(TfmTalmaroSystem&)> add, remove;
    std::function<QTableView*(TfmTalmaroSystem&)> grid;
  } cases[] = {
      {"VCCU", [](TfmTalmaroSystem& e) { return e.btNewVCCU; }, [](TfmTalmaroSystem& e) { return e.btDeleteVCCU; },
       [](TfmTalmaroSystem& e) { return e.grVCCU; }},
      {"MonCircuits", [](TfmTalmaroSystem& e) { return e.btNewMonCircuit; },
       [](TfmTalmaroSystem& e) { return e.btDeleteMonCircuit; }, [](TfmTalmaroSystem& e) { return e.grMonCircuits; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.toStdString());
    const QString names = QStringLiteral("SELECT Name FROM %1 ORDER BY 1").arg(c.table);
    Open();
    EXPECT_FALSE(c.remove(*editor)->isEnabled());
    c.add(*editor)->click();
    EXPECT_EQ(Rows(names), "1");
    // These names are written past the editor, which therefore has to be opened again to know
    // them.
    for (const char* name : {"2", "7"})
      ExecSql(K(), QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(c.table), {name});
    Open();
    QTableView* grid = c.grid(*editor);
    // The first row is made current to show that adding does not depend on it: the new name
    // follows the last one, 7, and neither the chosen 1 nor the gap after 2 counts.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    c.add(*editor)->click();
    EXPECT_EQ(Rows(names), "1;2;7;8");
    // Row 1 is "2", yet "8" is the one that goes: deleting takes the last entry, not the chosen
    // one, so the numbers stay without new gaps.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    c.remove(*editor)->click();
    EXPECT_EQ(Rows(names), "1;2;7");
    for (int i = 0; i < 3; ++i) c.remove(*editor)->click();
    EXPECT_EQ(Rows(names), "");
    // The button has to switch off as the last row goes, as it was on the empty table at the
    // start.
    EXPECT_FALSE(c.remove(*editor)->isEnabled());
    // A last name that is no number adds nothing.
    ExecSql(K(), QStringLiteral("INSERT INTO %1 (Name) VALUES ('Desk')").arg(c.table));
    Open();
    // Earlier messages are dropped so that the one counted below is from this click.
    Script().Reset();
    c.add(*editor)->click();
    EXPECT_EQ(Rows(names), "Desk");
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
    ExecSql(K(), QStringLiteral("DELETE FROM %1").arg(c.table));
  }
}

TEST_F(SystemEditorTest, XYPanelsPageDeletesOnYesOnly) {
  Open();
  ASSERT_TRUE(editor->ShowPage("XY Panels"));
  EXPECT_FALSE(editor->btModifyXYPanel->isEnabled());
  EXPECT_FALSE(editor->btDeleteXYPanel->isEnabled());
  ExecSql(K(),
          "INSERT INTO XYPanels (Name, IP, Mask, PanelModel) VALUES ('P1', '10.0.0.1', '255.0.0.0', 'KTB-740'), "
          "('P2', '10.0.0.2', '255.0.0.0', 'KTB-740')");
  // The rows were added behind the open editor. Leaving the page and coming back makes it read its
  // list again, which also switches the buttons on.
  editor->ShowPage("Matrices");
  editor->ShowPage("XY Panels");
  EXPECT_EQ(GridColumn(editor->grXYPanels, ColumnOf(editor->grXYPanels, "Name")), QStringList({"P1", "P2"}));
  EXPECT_TRUE(editor->btDeleteXYPanel->isEnabled());
  // The second panel is chosen so that a deletion which took the first row would show.
  editor->grXYPanels->setCurrentIndex(editor->grXYPanels->model()->index(1, 1));
  // Cancel has to count as No; a check that looked for No alone would delete on Cancel.
  for (int answer : {mrNo, mrCancel}) {
    Script().answers = {answer};
    editor->btDeleteXYPanelClick();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM XYPanels"), 2);
  }
  Script().answers = {mrYes};
  editor->btDeleteXYPanelClick();
  EXPECT_EQ(Rows("SELECT Name FROM XYPanels"), "P1");
  EXPECT_EQ(Script().shown.back().text, "Really delete selected XY Panel?");
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Warning);
  EXPECT_EQ(Script().shown.back().buttons, mbYesNoCancel);
}

TEST_F(SystemEditorTest, NtpPageListsEveryFrame) {
  const int a = AddFrame("A");
  AddFrame("B");
  ExecSql(K(), "UPDATE Rack SET NTPServerIP = '10.0.0.123', NTPPoolInterval = 64, LocalNTPServer = -1 WHERE IdRack = ?",
          {a});
  Open();
  ASSERT_TRUE(editor->ShowPage("NTP Server"));
  QTableView* grid = editor->grNTP;
  // B has no server stored, and it is still listed, with empty cells. The list is one row for each
  // frame, not for each server.
  EXPECT_EQ(GridColumn(grid, ColumnOf(grid, "IP Address NTP Server")), QStringList({"10.0.0.123", ""}));
  EXPECT_EQ(GridColumn(grid, ColumnOf(grid, "Pool Interval")), QStringList({"64", ""}));
  const QStringList frames = GridColumn(grid, ColumnOf(grid, "Frame"));
  ASSERT_EQ(frames.size(), 2);
  EXPECT_TRUE(frames[0].startsWith("A [ ")) << frames[0].toStdString();
  // A frame added and an address changed while another page shows are
  // listed as the page shows again.
  ASSERT_TRUE(editor->ShowPage("Matrices"));
  AddFrame("C");
  ExecSql(K(), "UPDATE Rack SET ClusterIP = '10.9.9.9' WHERE IdRack = ?", {a});
  ASSERT_TRUE(editor->ShowPage("NTP Server"));
  // The grid pointer from above is still good: showing the page again reads new rows into the same
  // grid.
  const QStringList now = GridColumn(grid, ColumnOf(grid, "Frame"));
  ASSERT_EQ(now.size(), 3);
  EXPECT_TRUE(now[0].contains("Cluster IP= 10.9.9.9")) << now[0].toStdString();
  EXPECT_TRUE(now[2].startsWith("C [ ")) << now[2].toStdString();
}

TEST_F(SystemEditorTest, VoipPageWarnsOnAnEmptyListAndDeletesTheChosenChannel) {
  EnableControlUnits();
  Open();
  ASSERT_TRUE(editor->ShowPage("VoIP"));
  // Unlike on the XY panels page, the buttons stay enabled over an empty list, since click does
  // nothing on a disabled button. The warning takes the place of the grey button.
  editor->btVoipEdit->click();
  editor->btVoipDelete->click();
  EXPECT_EQ(Script().Texts(), QStringList({"Don`t exist data", "Don`t exist data"}));
  for (const ShownDialog& d : Script().shown) EXPECT_EQ(d.type, MsgDlgType::Warning);
  // Channel 2 is inserted before channel 1, so the expected columns below also show that the list
  // is sorted by channel: codec 1, "G.711", comes first.
  ExecSql(K(), "INSERT INTO VOIP (Slot, Channel, Codec, LocalPort) VALUES (4, 2, 2, 5004), (4, 1, 1, 5002)");
  editor->ShowPage("Matrices");
  editor->ShowPage("VoIP");
  QTableView* grid = editor->grVoip;
  EXPECT_EQ(GridColumn(grid, ColumnOf(grid, "Audio Mode")), QStringList({"G.711", "G.722"}));
  EXPECT_EQ(GridColumn(grid, ColumnOf(grid, "Local Port")), QStringList({"5002", "5004"}));
  grid->setCurrentIndex(grid->model()->index(1, 0));
  Script().Reset();
  Script().answers = {mrNo};
  editor->btVoipDelete->click();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VOIP"), 2);
  // The row is chosen anew, so this test does not depend on where the selection stands after a No;
  // ListPagesActOnTheChosenRow checks that.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  Script().answers = {mrYes};
  editor->btVoipDelete->click();
  EXPECT_EQ(Rows("SELECT Slot, Channel FROM VOIP"), "4,1");
  EXPECT_EQ(Script().Texts(),
            QStringList({"Are you sure to delete the selected item?", "Are you sure to delete the selected item?"}));
}

// The VoIP and XY panel pages: Edit and Delete on the last, a middle and
// the first row act on that row, also after a Delete answered No; after a
// deletion the row that took its place is current.
TEST_F(SystemEditorTest, ListPagesActOnTheChosenRow) {
  EnableControlUnits();
  ExecSql(K(),
          "INSERT INTO VOIP (Slot, Channel, Codec, LocalPort) VALUES (4, 1, 0, 5001), (4, 2, 0, 5002), "
          "(4, 3, 0, 5003), (4, 4, 0, 5004)");
  ExecSql(K(),
          "INSERT INTO XYPanels (Name, IP, Mask, PanelModel) VALUES ('P1', '10.0.0.1', '255.0.0.0', 'KTB-740'), "
          "('P2', '10.0.0.2', '255.0.0.0', 'KTB-740'), ('P3', '10.0.0.3', '255.0.0.0', 'KTB-740'), "
          "('P4', '10.0.0.4', '255.0.0.0', 'KTB-740')");
  // The table below keeps plain pointers to the grids and buttons of this editor, so it must not
  // be opened again while the table is in use.
  Open().show();
  const struct {
    QString page;
    QTableView* grid;
    QAbstractButton* edit;
    QAbstractButton* del;
    std::function<QString(QAbstractButton*)> editedText;  // of the row the edit dialog shows
    QString rows;                                         // the rows as that text
    QString column;                                       // where the grid shows it
    QStringList texts;
  } pages[] = {
      {"VoIP",
       editor->grVoip,
       editor->btVoipEdit,
       editor->btVoipDelete,
       Shown<TfmVoIp>([](TfmVoIp& d) {
         // The ports of the rows all differ, so the port shown tells which row the dialog was
         // opened for. It is read first, then the dialog is cancelled so that nothing is stored.
         const QString port = QString::number(d.seLocalPort->value());
         d.btCancel->click();
         return port;
       }),
       "SELECT LocalPort FROM VOIP ORDER BY Channel",
       "Local Port",
       {"5001", "5002", "5003", "5004"}},
      {"XY Panels",
       editor->grXYPanels,
       editor->btModifyXYPanel,
       editor->btDeleteXYPanel,
       Shown<TfmKernelXYPanel>([](TfmKernelXYPanel& d) {
         const QString name = d.edName->text();
         d.BitBtn2->click();
         return name;
       }),
       "SELECT Name FROM XYPanels ORDER BY Name",
       "Name",
       {"P1", "P2", "P3", "P4"}},
  };
  // Rows by their place in the list as it was.
  const struct {
    // The cases build on each other, as each one deletes a row. Four rows lose the last, so the
    // third becomes current; then row 1 of {0, 1, 2} goes and row 2 moves up into its place; then
    // row 0 of {0, 2} goes and leaves {2}.
    int row;
    QList<int> left;
    int current;
  } cases[] = {{3, {0, 1, 2}, 2}, {1, {0, 2}, 2}, {0, {2}, 2}};
  for (const auto& p : pages) {
    ASSERT_TRUE(editor->ShowPage(p.page));
    for (const auto& c : cases) {
      SCOPED_TRACE(QString(p.page + " row %1").arg(c.row).toStdString());
      p.grid->setCurrentIndex(p.grid->model()->index(c.row, ColumnOf(p.grid, p.column)));
      Script().answers = {mrNo};
      p.del->click();
      // The place in the grid can be used as the index into the original texts because the
      // deletions run from the end: nothing above c.row has gone yet. A new case has to keep to
      // that order. The edit dialog comes right after a No, which must not have moved the
      // selection.
      EXPECT_EQ(p.editedText(p.edit), p.texts[c.row]);
      EXPECT_EQ(p.grid->currentIndex().row(), c.row);
      Script().answers = {mrYes};
      p.del->click();
      QStringList left;
      for (int at : c.left) left << p.texts[at];
      EXPECT_EQ(Rows(p.rows), left.join(';'));
      ASSERT_TRUE(p.grid->currentIndex().isValid());
      // The text of the current row is compared, not its number, because the row that moved up has
      // the same number as the deleted one.
      EXPECT_EQ(GridColumn(p.grid, ColumnOf(p.grid, p.column)).value(p.grid->currentIndex().row()), p.texts[c.current]);
    }
  }
}

TEST_F(SystemEditorTest, AddBoardReloadsBoardsLinesAndGpio) {
  const int a = AddFrame("A", "0.0.0.0", 0);
  const int b = AddFrame("B", "0.0.0.0", a);
  AddBoard(a, 1, 1);
  Open();
  ASSERT_TRUE(editor->SelectFrame(b));
  EXPECT_EQ(editor->BoardCount(), 0);
  ASSERT_TRUE(WhileModal<TfmNewBoard>([&] { editor->acAddBoardClick(); },
                                      [](TfmNewBoard& d) {
                                        EXPECT_EQ(d.spRackSlot->value(), 1);  // B's first slot
                                        // A failed ASSERT leaves this function at once, so OK is
                                        // not pressed for a wrong model.
                                        ASSERT_TRUE(d.SelectModel(30));
                                        d.biOk->click();
                                      }));
  EXPECT_EQ(editor->CurrentFrameId(), b);
  ASSERT_EQ(editor->BoardCount(), 1);
  // Choosing the model also moved the board away from slot 1: by the caption rule "F - 22" belongs
  // to slot 42.
  EXPECT_EQ(editor->BoardTexts(0).value(0), "F - 22");
  // The controller card's GPIO resources and A's lines on the other pages.
  ASSERT_TRUE(editor->ShowPage("GPIO"));
  const QStringList gpio = GridColumn(editor->grGPIO, ColumnOf(editor->grGPIO, "Hardware Id."));
  EXPECT_GT(gpio.size(), 0);
  // The page lists the resources of the whole kernel, so their number has to match the full table.
  EXPECT_EQ(gpio.size(), Count("SELECT COUNT(*) FROM IOResources"));
  // The middle part of the id is the 22 of the caption "F - 22", not the slot number 42 behind it.
  EXPECT_TRUE(gpio.contains(QStringLiteral("(%1,22,1)").arg(b))) << gpio.join(' ').toStdString();
  ASSERT_TRUE(editor->ShowPage("Physical Lines"));
  const QStringList lines = GridColumn(editor->grPhysicalLines, ColumnOf(editor->grPhysicalLines, "Hardware Id."));
  // The eight lines belong to the model 1 card of A although B is the current frame; this page
  // does not follow the chosen frame.
  EXPECT_EQ(lines.size(), 8);
  EXPECT_EQ(lines.value(0), QStringLiteral("(%1,1,1)").arg(a));
  EXPECT_NE(ColumnOf(editor->grPhysicalLines, "Board Model"), -1);
}

TEST_F(SystemEditorTest, TickBoxesStoreAtOnce) {
  EnableControlUnits();
  ExecSql(K(), "INSERT INTO MonCircuits (Name, AUDIO, SUMBUS) VALUES ('1', 0, 0)");
  // All resources start inactive, so the tick made below is a real change whichever row comes
  // first.
  ExecSql(K(), "UPDATE ExternalResources SET Active = 0");
  struct Case {
    const char* page;
    // A function again, since the table is filled before Open and there are no grids yet.
    std::function<QTableView*(TfmTalmaroSystem&)> grid;
    const char *caption, *stored;
  } cases[] = {
      {"Ext. Resources", [](TfmTalmaroSystem& e) { return e.grExtResources; }, "Active",
       "SELECT Active FROM ExternalResources ORDER BY IdExternalResource LIMIT 1"},
      {"Operator Circuits", [](TfmTalmaroSystem& e) { return e.grMonCircuits; }, "Mixer",
       "SELECT SUMBUS FROM MonCircuits ORDER BY IdCircuit LIMIT 1"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(editor->ShowPage(c.page));
    QTableView* grid = c.grid(*editor);
    QAbstractItemModel* model = grid->model();
    const int column = ColumnOf(grid, c.caption);
    ASSERT_NE(column, -1);
    ASSERT_GT(model->rowCount(), 0);
    const QModelIndex first = model->index(0, column);
    EXPECT_TRUE(model->flags(first) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The tick goes through the model as a click in the grid would, and no save step follows: the
    // kernel is read straight afterwards.
    ASSERT_TRUE(model->setData(first, Qt::Checked, Qt::CheckStateRole));
    // A tick is stored as -1 and its removal as 0, so a query for Active = 1 would find nothing.
    EXPECT_EQ(Count(c.stored), -1);
    // The index is fetched again because one taken earlier need not stay valid once the model has
    // stored a change.
    ASSERT_TRUE(model->setData(model->index(0, column), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Count(c.stored), 0);
  }
}

// Every grid of the editor shows its texts whole at the size the main
// window gives it, also after its rows are read again for another frame:
// the board's description and the line style are never cut while a
// column of short texts takes the room.
TEST_F(SystemEditorTest, GridsShowWholeTextsAfterEveryReading) {
  const int a = AddFrame("A", "0.0.0.0", 0);
  const int b = AddFrame("B", "0.0.0.0", a);
  // The two frames get different cards, one of model 30 against models 1 to 3, so each change of
  // frame brings other texts into the columns.
  AddBoard(a, 1, 30);
  for (int slot = 1; slot <= 3; ++slot) AddBoard(b, slot, slot);
  EnableControlUnits();
  // The size is set before the window is shown, so the first layout is already made at the size
  // under test.
  Open().resize(1024, 680);
  editor->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
  // Gives the findings as one text: empty means that the layout passes, and otherwise the text
  // serves as the failure message.
  const auto findings = [&] {
    QStringList out;
    for (const TLayoutFinding& f : CheckLayout(*editor)) out << f.Describe();
    return out.join('\n').toStdString();
  };
  // Each frame comes up twice, so the widths are also checked when they were last fitted to the
  // other frame's texts.
  for (int frame : {a, b, a, b}) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(editor->SelectFrame(frame));
    // Column widths may settle only after events have been handled, so the check is repeated for a
    // while instead of being made once.
    EXPECT_TRUE(WaitUntil([&] { return findings().empty(); })) << findings();
    // "Extra Info" keeps the width of its texts; the description the rest.
    const QAbstractItemView* boards = editor->grBoards;
    // The column may be as wide as its longest text or its header, whichever is wider, and no
    // more. The hint is asked through a QAbstractItemView pointer because QTableView makes
    // sizeHintForColumn protected.
    EXPECT_LE(editor->grBoards->columnWidth(3),
              std::max(boards->sizeHintForColumn(3), editor->grBoards->horizontalHeader()->sectionSizeHint(3)));
    EXPECT_GE(editor->grBoards->columnWidth(2), boards->sizeHintForColumn(2));
  }
  // These are the other nine of the ten pages. The last three exist because control units were
  // switched on before Open.
  for (const char* page : {"Physical Lines", "GPIO", "System Events", "XY Panels", "Ext. Resources", "NTP Server",
                           "VCCUs", "Operator Circuits", "VoIP"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(editor->ShowPage(page));
    EXPECT_TRUE(WaitUntil([&] { return findings().empty(); })) << findings();
  }
}

TEST_F(SystemEditorTest, InstalledAsTheSessionsSystemEditor) {
  InstallSystemEditor(session);
  // Checked before the call below, as there would be nothing to call if the installation had not
  // set it.
  ASSERT_TRUE(session.CreateSystemEditor);
  // The factory hands over a plain pointer without a parent to own it here, so the test takes
  // ownership and destroys the module at its end.
  std::unique_ptr<TSetupModule> module(session.CreateSystemEditor(session));
  ASSERT_NE(dynamic_cast<TfmTalmaroSystem*>(module.get()), nullptr);
  // The object name is the class name without its leading T.
  EXPECT_EQ(module->objectName(), "fmTalmaroSystem");
}

}  // namespace talmaro::test
