// The GPIO resource editor (resource texts, the OK checks in their order,
// what is written for inputs and outputs) and the frame-board picker.

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "database/udmXYPanel.h"
#include "setup/book/uBooksIOResource.h"
#include "setup/book/uSelectFrameBoards.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

TEST(IOResourceTexts, FrameTypeAndNumbers) {
  struct Case {
    QString frame, type;
    int hw, slot, number;
    QString text;
  };
  // Frame and type are trimmed. Only the first number is padded to two places; the other two
  // follow two fixed spaces. Slot 42 reads as 22, while 41 stays 41.
  const std::vector<Case> cases{
      {" Main ", "Input ", 1, 5, 2, "Main : Input: ( 1,  5,  2)"},
      {"Main", "Output", 0, 42, 12, "Main : Output: ( 0,  22,  12)"},
      {"Sub", "Output", 3, 41, 1, "Sub : Output: ( 3,  41,  1)"},
      {"", "", -1, 0, 0, " : : (-1,  0,  0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(IOResourceText(c.frame, c.type, c.hw, c.slot, c.number), c.text);
}

TEST(IOResourceTexts, OkChecksInTheirOrder) {
  // Each case changes a fresh copy of these valid fields, so the expected text comes from that
  // change alone.
  TIOResourceFields valid;
  valid.Name = "Door";
  valid.IdIOResource = 3;
  valid.ActivationMode = 1;
  valid.IdMacroToFire = 2;
  struct Case {
    const char* what;
    std::function<void(TIOResourceFields&)> change;
    int ioType;
    QString text;
    MsgDlgType type;
  };
  // The number after the change is the IO type: 1 is an input, 2 an output. Activation mode 2 is
  // Pulse, which only an output may use, and a macro is demanded only for an input.
  const std::vector<Case> cases{
      {"valid input", [](TIOResourceFields&) {}, 1, "", MsgDlgType::Error},
      {"output without macro", [](TIOResourceFields& f) { f.IdMacroToFire = -1; }, 2, "", MsgDlgType::Error},
      {"pulse on an input, before everything",
       [](TIOResourceFields& f) {
         // The name and the resource are broken as well, to prove that the Pulse check runs before
         // theirs.
         f.ActivationMode = 2;
         f.Name.clear();
         f.IdIOResource = -1;
       },
       1, "Pulse mode not allowed.", MsgDlgType::Warning},
      {"pulse on an output", [](TIOResourceFields& f) { f.ActivationMode = 2; }, 2, "", MsgDlgType::Error},
      {"no resource", [](TIOResourceFields& f) { f.IdIOResource = 0; }, 0, "Resource not assigned!", MsgDlgType::Error},
      {"blank name", [](TIOResourceFields& f) { f.Name = "  "; }, 1, "Name required!", MsgDlgType::Error},
      {"no mode", [](TIOResourceFields& f) { f.ActivationMode = 0; }, 1, "Activation mode not selected!",
       MsgDlgType::Error},
      {"input without macro", [](TIOResourceFields& f) { f.IdMacroToFire = -1; }, 1,
       "Macro required when IO Type is input!", MsgDlgType::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TIOResourceFields f = valid;
    c.change(f);
    const TIOResourceCheck check = CheckIOResource(f, c.ioType);
    EXPECT_EQ(check.Text, c.text);
    // Type has a meaning only with a text, so it is not compared for cases that pass.
    if (!c.text.isEmpty()) {
      EXPECT_EQ(check.Type, c.type);
    }
  }
}

// Seeds two databases: frames, boards and physical IO resources go to the kernel through ExecK,
// macros and logic resources to the book through Exec. Logic resource 4 sits on an output and 5 on
// an input, which is the difference the save rules and the dialog depend on. The same boards serve
// the frame-board picker tests at the end.
class BooksIOResource : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    // Both tables are emptied first so that the fixed ids and the exact board lists expected below
    // hold.
    ExecK("DELETE FROM Board");
    ExecK("DELETE FROM Rack");
    ExecK("INSERT INTO Rack (IDRACK, NAME, ClusterIP, IdHWFrame) VALUES (1, 'Main', '10.0.0.1', 1), (2, 'Sub', '', 2)");
    // Slots 42 and 22 test the slot numbers that are shown reduced by 20, and board 5 with model 0
    // tests a board without slot text.
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 5, 3), (2, 1, 42, 30), "
        "(3, 2, 2, 20), (4, 2, 22, 31), (5, 1, 7, 0)");
    ExecK(
        "INSERT INTO IOResources (IdIOResource, IdBoard, IOType, IONumber) VALUES (1, 1, 1, 1), (2, 1, 2, 2), "
        "(3, 2, 2, 1)");
    Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'Alarm'), (2, 'Lights')");
    Exec(
        "INSERT INTO LogicIOResources (IdLogicIOResource, Name, Alias, IdIOResource, ActivationMode, Duration, State, "
        "Priority, ConflictAction, IdMacroToFire, IdAccessProfile) VALUES "
        "(4, 'Lamp', 'red', 2, 3, 250, 1, 5, 0, 1, 8), (5, 'Key', '', 1, 1, 0, 0, 1, 2, 2, NULL)");
  }
  // Joins the nine columns with spaces, with "null" for a null value and "none" for a missing row.
  // Names may contain spaces themselves, so "Lamp 2 2 3" is the name "Lamp 2", resource 2 and mode
  // 3.
  QString Row(int id) {
    QSqlQuery q = OpenSql(Book(),
                          "SELECT Name, IdIOResource, ActivationMode, Duration, State, Priority, ConflictAction, "
                          "IdMacroToFire, IdAccessProfile FROM LogicIOResources WHERE IdLogicIOResource = ?",
                          {id});
    if (!q.next()) return "none";
    QStringList parts;
    for (int i = 0; i < 9; ++i) parts << (q.value(i).isNull() ? "null" : q.value(i).toString());
    return parts.join(' ');
  }
};

TEST_F(BooksIOResource, KernelListAndStoredValues) {
  const std::vector<TKernelIOResource> list = KernelIOResources(Book());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Text, "Main : Input: ( 1,  5,  1)");
  // This resource sits on the board in slot 42, shown as 22.
  EXPECT_EQ(list[2].Text, "Main : Output: ( 1,  22,  1)");
  EXPECT_EQ(list[2].IOType, 2);
  const TIOResourceFields f = LoadIOResource(Book(), 4);
  EXPECT_EQ(f.Name, "Lamp");
  EXPECT_EQ(f.ActivationMode, 3);
  EXPECT_EQ(f.Priority, 5);
  EXPECT_EQ(LoadIOResource(Book(), -1).ActivationMode, 2);  // a new one starts in Pulse
  EXPECT_THROW(LoadIOResource(Book(), 99), EBookError);
}

TEST_F(BooksIOResource, WritesTheMacroForInputsOnly) {
  TIOResourceFields f = LoadIOResource(Book(), 4);
  // Passed on purpose although the resource is an output: the row must keep macro 1, which shows
  // that Save leaves this column alone for outputs.
  f.IdMacroToFire = 2;
  f.Name = "Lamp 2";
  int id = 4;
  QString error;
  ASSERT_TRUE(SaveIOResource(Book(), id, f, 2, error)) << error.toStdString();
  EXPECT_EQ(Row(4), "Lamp 2 2 3 250 1 5 0 1 8");  // output: the stored macro stays, the profile too
  f = LoadIOResource(Book(), 5);
  f.IdMacroToFire = 1;
  id = 5;
  ASSERT_TRUE(SaveIOResource(Book(), id, f, 1, error));
  EXPECT_EQ(Row(5), "Key 1 1 0 0 1 2 1 null");
  // A new output: no macro; the same kernel resource as another one.
  TIOResourceFields n;
  // Fields not set here keep their defaults, which the row below shows: mode 2, duration 0, state
  // 0, priority 1 and conflict action 0.
  n.Name = "Second lamp";
  n.IdIOResource = 2;
  n.IdMacroToFire = 1;
  id = -1;
  ASSERT_TRUE(SaveIOResource(Book(), id, n, 2, error));
  // Save hands the new id back through its argument: the highest stored id 5 plus 1.
  EXPECT_EQ(id, 6);
  EXPECT_EQ(Row(6), "Second lamp 2 2 0 0 1 0 null null");
  // A write that fails changes nothing; a row deleted meanwhile is not made
  // again.
  const QString before = Dump();
  Exec("CREATE TRIGGER NoWrites BEFORE UPDATE ON LogicIOResources BEGIN SELECT RAISE(ABORT, 'read only'); END");
  id = 5;
  EXPECT_FALSE(SaveIOResource(Book(), id, f, 1, error));
  EXPECT_TRUE(error.contains("read only"));
  Exec("DROP TRIGGER NoWrites");
  EXPECT_EQ(Dump(), before);
  Exec("DELETE FROM LogicIOResources WHERE IdLogicIOResource = 5");
  // The id still says 5, so this is an update that finds no row; it must report failure and not
  // fall back to an insert.
  EXPECT_FALSE(SaveIOResource(Book(), id, f, 1, error));
  EXPECT_EQ(Row(5), "none");
}

TEST_F(BooksIOResource, NewInputInPulseModeIsRefusedUntilChanged) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBooksIOResource*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cbActivation->currentText(), "Pulse");
    EXPECT_EQ(dialog->edPriority->value(), 1);
    QTest::keyClicks(dialog->edName, "Do#or");
    // Picking an input shows the macro group and enables the conflict box; an output does the
    // opposite.
    dialog->cbResource->setCurrentIndex(0);  // an input
    EXPECT_FALSE(dialog->gbMacro->isHidden());
    EXPECT_TRUE(dialog->cbConflict->isEnabled());
    // Refused, because a new resource starts in Pulse and an input cannot use it. The dialog stays
    // open for the next steps.
    dialog->btOK->click();
    // The list position is one less than the stored mode: Change is at 2 and is stored as 3. In
    // this mode the state box has no use and is disabled.
    dialog->cbActivation->setCurrentIndex(2);  // Change
    EXPECT_FALSE(dialog->cbState->isEnabled());
    dialog->cbMacro->setCurrentIndex(-1);
    dialog->btOK->click();
    dialog->cbMacro->setCurrentIndex(dialog->cbMacro->findText("Lights"));
    dialog->cbConflict->setCurrentIndex(1);
    QTest::keyClick(dialog->edName, Qt::Key_Return);
  });
  EXPECT_TRUE(ShowBookIOResource(*book, -1));
  EXPECT_EQ(Script().Texts(), (QStringList{"Pulse mode not allowed.", "Macro required when IO Type is input!"}));
  // Resource 1, mode 3, duration 0, state 0, priority 1, conflict action 1, macro 2 and no access
  // profile.
  EXPECT_EQ(Row(6), "Door 1 3 0 0 1 1 2 null");
}

TEST_F(BooksIOResource, OutputHidesTheMacroAndCancelChangesNothing) {
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBooksIOResource*>(w);
    EXPECT_EQ(dialog->edName->text(), "Lamp");
    // Position 1 is kernel resource 2, the output that Lamp is stored with.
    EXPECT_EQ(dialog->cbResource->currentIndex(), 1);
    EXPECT_TRUE(dialog->gbMacro->isHidden());
    EXPECT_FALSE(dialog->cbConflict->isEnabled());
    EXPECT_EQ(dialog->cbActivation->currentText(), "Change");
    EXPECT_FALSE(dialog->cbState->isEnabled());
    dialog->edName->setText("Changed");
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowBookIOResource(*book, 4));
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBooksIOResource*>(w);
    dialog->edName->clear();
    // Refused for the empty name, which leaves the dialog open so that Cancel can close it.
    dialog->btOK->click();
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookIOResource(*book, 4));
  EXPECT_EQ(Script().Texts(), QStringList{"Name required!"});
  EXPECT_EQ(Dump(), before);
  EXPECT_FALSE(ShowBookIOResource(*book, 99));
}

TEST(FrameBoardFilter, ModelListsReadAsNumbers) {
  struct Case {
    QString text;
    std::vector<int> accepted;
  };
  const std::vector<int> models{0, 3, 15, 20, 30, 31};
  // A leading N turns the list into the models to leave out. Entries are trimmed, and those that
  // are not whole numbers are dropped: the fifth text leaves 3 and 30. Empty text and a lone N
  // accept everything, but "abc", with no number left, accepts nothing.
  const std::vector<Case> cases{
      {"", {0, 3, 15, 20, 30, 31}},
      {"20", {20}},
      {"20,15", {15, 20}},
      {"N20,30,31", {0, 3, 15}},
      {" 3 , x' OR 1=1 ,30", {3, 30}},
      {"N", {0, 3, 15, 20, 30, 31}},
      {"abc", {}},
  };
  for (const Case& c : cases) {
    const TBoardModelFilter f = TBoardModelFilter::Parse(c.text);
    std::vector<int> accepted;
    for (int m : models)
      if (f.Accepts(m)) accepted.push_back(m);
    EXPECT_EQ(accepted, c.accepted) << c.text.toStdString();
  }
}

TEST_F(BooksIOResource, FrameBoardsAndTheirText) {
  // Formats each board as "frame id:slot text", so a list shows both which boards pass and their
  // order.
  auto slots = [this](int rack, const QString& filter) {
    QStringList out;
    for (const TFrameBoardRow& r : FrameBoards(Kernel(), rack, TBoardModelFilter::Parse(filter)))
      out << QString("%1:%2").arg(r.IdRack).arg(r.SlotText());
    return out;
  };
  // Boards come by frame and then by slot: 5, 7 and 42 in frame 1, 2 and 22 in frame 2. Slots 42
  // and 22 read "F - 22" and "F - 2", and the model 0 board in slot 7 has no text.
  EXPECT_EQ(slots(-1, ""), (QStringList{"1:R - 5", "1:", "1:F - 22", "2:R - 2", "2:F - 2"}));
  EXPECT_EQ(slots(-1, "N20,30,31"), (QStringList{"1:R - 5", "1:"}));
  EXPECT_EQ(slots(-1, "20"), QStringList{"2:R - 2"});
  EXPECT_EQ(slots(2, ""), (QStringList{"2:R - 2", "2:F - 2"}));
  const std::vector<TFrameBoardRow> rows = FrameBoards(Kernel(), 1, TBoardModelFilter::Parse("3,30"));
  // Each board gives three two-digit hex numbers: frame, slot and model. 010503 is frame 1, slot
  // 5, model 3; 012A1E is frame 1, slot 42, model 30. The slot is the stored one, not the reduced
  // one on screen.
  EXPECT_EQ(SelectedBoardsText(rows), "010503012A1E");
  EXPECT_EQ(rows[0].Frame, "Main [10.0.0.1]");
}

TEST_F(BooksIOResource, FrameBoardPickerDialog) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelelectFrameBoards*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cbFrame->currentText(), "Main [10.0.0.1]");
    EXPECT_EQ(dialog->grid->model()->rowCount(), 2);  // model 0 and 3; 30 is left out
    // The other frame through the lookup; the filter stays.
    dialog->cbFrame->setCurrentIndex(1);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test sends it to make the grid follow.
    Q_EMIT dialog->cbFrame->activated(1);
    EXPECT_EQ(dialog->grid->model()->rowCount(), 2);
    dialog->grid->selectAll();
    dialog->btOK->click();
  });
  QString result = "old";
  SelectFrameBoards(Kernel(), 1, "N30", result);
  // Both boards of frame 2: 020214 is slot 2 with model 20, and 02161F is slot 22 with model 31.
  // The old value is replaced, not added to.
  EXPECT_EQ(result, "02021402161F");
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelelectFrameBoards*>(w);
    dialog->grid->selectAll();
    dialog->btCancel->click();
  });
  SelectFrameBoards(Kernel(), -1, "", result);
  // Cancel empties the result; it does not keep the earlier selection, so a caller must save that
  // beforehand if it is still needed.
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace talmaro::test
