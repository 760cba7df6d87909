// The logic line editor: the line-type rules, adding and numbering layers,
// the checks of OK in their order, the save rules written in one
// transaction, and the dialog itself.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "common/cdsIni.h"
#include "database/udmAccessProfile.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database_ui/uAccessProfile.h"
#include "dsp/DspTestEditor.h"
#include "dsp/udmBookSettings.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uLogicLinesPresets.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Checks the rule table type by type. An empty optional means the table sets no value of its own:
// type 3 has none for mixing or routing, so choosing it keeps what the edit holds. Type 2 has no
// routing value either, but its routing is hidden, and choosing it sets the mode to 0.
TEST(LogicLineTypeRules, ControlsAndValuesByType) {
  struct Case {
    int type;
    bool allowSumEnabled;
    std::optional<bool> mixing;
    std::optional<int> routing;
    bool routingEnabled, routingHidden;
    std::optional<bool> fadeGroup, fadeTimes;
    bool addPhysic, addIntRes, vccu;
  };
  const std::vector<Case> cases{
      {1, false, false, {}, true, false, true, true, true, false, false},
      {2, true, {}, {}, true, true, true, false, true, false, false},
      {3, true, {}, {}, true, false, true, false, true, false, false},
      {4, false, false, 3, false, false, {}, {}, true, false, false},
      {5, false, false, {}, true, false, true, true, true, false, false},
      {7, true, {}, {}, true, false, true, false, true, false, false},  // a type the table leaves free
      {8, false, true, {}, true, false, {}, false, true, true, false},
      {9, false, false, 2, false, false, false, {}, false, true, false},
      {10, false, false, {}, true, false, {}, {}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TLineTypeRules r = LineTypeRules(c.type);
    EXPECT_EQ(r.AllowSumEnabled, c.allowSumEnabled);
    EXPECT_EQ(r.Mixing, c.mixing);
    EXPECT_EQ(r.Routing, c.routing);
    EXPECT_EQ(r.RoutingEnabled, c.routingEnabled);
    EXPECT_EQ(r.RoutingHidden, c.routingHidden);
    EXPECT_EQ(r.FadeGroupEnabled, c.fadeGroup);
    EXPECT_EQ(r.FadeTimesVisible, c.fadeTimes);
    EXPECT_EQ(r.AddPhysicVisible, c.addPhysic);
    EXPECT_EQ(r.AddIntResVisible, c.addIntRes);
    EXPECT_EQ(r.VccuPanelVisible, c.vccu);
    // FadeOff is derived from the type instead of having a column, as type 9 is the one case here
    // that switches fading off.
    EXPECT_EQ(r.FadeOff, c.type == 9);
  }
}

// Physical lines: audio inputs 101, 107 and output 102 (board 2), multiplexer
// output 103 and input 105 (board 1), data line 104 (board 1), multiplexer
// output 106 on another board (3). VCCU lines 1 and 2. Stored line 7 (type
// 1, "Mic") with two layers and a working group; groups 1 "News", 2 "Sport".
class BookLogicLine : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    settings.SaveInRegistry = false;
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 2, 15), (2, 1, 3, 1), (3, 1, 4, 15)");
    // The numbers after the id are board, line style and direction, where direction 1 is an input
    // and 2 an output. Style 1 is audio, 5 a multiplexer and 6 data.
    Line(101, 2, 1, 1, "Mic In");
    Line(102, 2, 1, 2, "Spk Out");
    Line(103, 1, 5, 2, "Mux Out");
    Line(104, 1, 6, 1, "Data In");
    Line(105, 1, 5, 1, "Mux In");
    Line(106, 3, 5, 2, "Mux Out B");
    Line(107, 2, 1, 1, "Line In");
    ExecK("INSERT INTO VCCU (IdVCCU, Name) VALUES (1, '1'), (2, '2')");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport')");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias, IdRoutingMode, LevelGain, AllowMixing, "
        "VuMeters, ActiveFade, FadeIn, FadeOut, IdAccessProfile) VALUES (7, 1, 'Mic', 'studio', 1, 30, 0, -1, -1, "
        "200, 300, 5)");
    Exec("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (7, 1)");
    // Cross layers 1 and 3 leave a gap at 2, which the numbering test needs. The four TDM
    // positions all differ, so a save that mixed up the two layers would show.
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos, ProcessActive) VALUES "
        "(7, 1, 101, 11, 12, 1), (7, 3, 105, 13, 14, 1)");
  }
  // Writes one physical line to both databases under the same id, so a single number such as 101
  // names the kernel line, its line number and the book's line.
  void Line(int id, int board, int style, int ioType, const QString& name) {
    ExecSql(Kernel(),
            "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
            "VALUES (?, ?, ?, ?, ?)",
            {id, board, id, style, ioType});
    ExecSql(Book(), "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES (?, ?, ?, ?)",
            {id, id, name, ioType});
  }
  // Fetches the line through BookPhysicLines, inputs first and then outputs, so tests add layers
  // from the same data the query delivers. An unknown id marks the test as failed but does not
  // stop it: the caller goes on with an empty choice.
  TPhysicLineChoice Choice(int id) {
    for (bool inputs : {true, false})
      for (const TPhysicLineRow& r : BookPhysicLines(*book, inputs))
        if (r.Line.IdPhysicLine == id) return r.Line;
    ADD_FAILURE() << "no physical line " << id;
    return {};
  }
  // Gives one string for each stored layer in cross layer order, for example "1 101 - 11 12 1". A
  // null field becomes "-", which keeps a missing TDM position apart from a position of 0.
  QStringList Layers(int line) {
    QStringList out;
    QSqlQuery q = OpenSql(Book(),
                          "SELECT CrossLayer, IdPhysicLine, IdVCCU, TdmPos, TdmInPos, ProcessActive FROM PLLayers "
                          "WHERE IdLogicLine = ? ORDER BY CrossLayer",
                          {line});
    while (q.next()) {
      QStringList fields;
      for (int i = 0; i < 6; ++i) fields << (q.value(i).isNull() ? "-" : q.value(i).toString());
      out << fields.join(' ');
    }
    return out;
  }
  TdsIni settings;
};

TEST_F(BookLogicLine, LoadsTheStoredLine) {
  TBookLogicLineEdit edit(*book, 7);
  EXPECT_EQ(edit.Name, "Mic");
  EXPECT_EQ(edit.LevelGain, 30);
  EXPECT_TRUE(edit.VuMeters && edit.ActiveFade);
  EXPECT_EQ(edit.FadeOut, 300);
  EXPECT_EQ(edit.Groups(), std::vector<int>{1});
  ASSERT_EQ(edit.Layers().size(), 2u);
  EXPECT_EQ(edit.Layers()[1].PhysicLine, "Mux In");
  EXPECT_EQ(edit.Layers()[1].IOType, "Input");
  EXPECT_EQ(edit.Layers()[1].SignalType, "No signal type!");
  // An unknown id throws while loading, whereas -1 stands for a new line and starts with a level
  // gain of 24 and cross layer 1.
  EXPECT_THROW(TBookLogicLineEdit(*book, 99), EBookError);
  TBookLogicLineEdit fresh(*book, -1);
  EXPECT_EQ(fresh.LevelGain, 24);
  EXPECT_EQ(fresh.NextCrossLayer(), 1);
  // The inputs are 101, 104, 105 and 107, the outputs 102, 103 and 106.
  EXPECT_EQ(BookPhysicLines(*book, true).size(), 4u);
  EXPECT_EQ(BookPhysicLines(*book, false).size(), 3u);
}

// The steps build on one another in a single edit, so each check also shows what the previous type
// left behind. Type 3 keeps the values set by hand, while types 4, 8 and 9 overwrite mixing and
// types 2, 4 and 9 the routing mode.
TEST_F(BookLogicLine, ChoosingATypeWritesItsValues) {
  TBookLogicLineEdit edit(*book, -1);
  edit.IdRoutingMode = 1;
  edit.AllowMixing = true;
  edit.ChooseLineType(3);  // free
  EXPECT_TRUE(edit.AllowMixing);
  EXPECT_EQ(edit.IdRoutingMode, 1);
  edit.ChooseLineType(2);  // output lines route nothing
  EXPECT_EQ(edit.IdRoutingMode, 0);
  edit.ChooseLineType(4);
  EXPECT_FALSE(edit.AllowMixing);
  EXPECT_EQ(edit.IdRoutingMode, 3);
  edit.ChooseLineType(8);
  EXPECT_TRUE(edit.AllowMixing);
  edit.ActiveFade = true;
  edit.ChooseLineType(9);
  // Both flags must be off: fading was switched on just before, and type 9 clears it along with
  // mixing.
  EXPECT_FALSE(edit.AllowMixing || edit.ActiveFade);
  EXPECT_EQ(edit.IdRoutingMode, 2);
}

// AddPhysicLayer returns the refusal, or an empty text when the layer was added. Its second
// argument is the row of the current layer the new line is compared with, -1 for none, and its
// third asks for an internal resource instead of the line.
TEST_F(BookLogicLine, AddingLayers) {
  TBookLogicLineEdit edit(*book, -1);
  edit.ChooseLineType(2);
  EXPECT_EQ(edit.AddPhysicLayer(std::nullopt, -1, false), "No physical lines available!");
  EXPECT_EQ(edit.AddPhysicLayer(Choice(103), -1, false), "");
  // Against the layer the grid stands on: another multiplexer board, an
  // audio line, a data line are refused; the same board is taken.
  struct Case {
    int line;
    const char* refusal;
  };
  for (const Case& c : std::vector<Case>{{106, "The physical lines are incompatible!"},
                                         {102, "The physical lines are incompatible!"},
                                         {104, "The physical lines are incompatible!"},
                                         {105, ""}})
    EXPECT_EQ(edit.AddPhysicLayer(Choice(c.line), 0, false), c.refusal) << c.line;
  // The three refused lines left nothing behind, so the edit holds 103 and 105 only and the second
  // layer is numbered 2.
  ASSERT_EQ(edit.Layers().size(), 2u);
  EXPECT_EQ(edit.Layers()[1].CrossLayer, 2);
  // A data line as the current layer refuses whatever comes.
  TBookLogicLineEdit data(*book, -1);
  // Row 0 does not exist yet in this empty edit, so there is nothing to compare with and the data
  // line is taken. The next call finds it in row 0 and is refused, even as an internal resource.
  EXPECT_EQ(data.AddPhysicLayer(Choice(104), 0, false), "");
  EXPECT_EQ(data.AddPhysicLayer(Choice(104), 0, true), "The physical lines are incompatible!");

  // The test line takes one internal resource.
  TBookLogicLineEdit test(*book, -1);
  test.ChooseLineType(9);
  // A physical line is passed along, but with the third argument true the layer is an internal
  // resource and shows that text instead of "Mic In".
  EXPECT_EQ(test.AddPhysicLayer(Choice(101), -1, true), "");
  EXPECT_EQ(test.Layers()[0].PhysicLine, "Internal Resource!");
  EXPECT_EQ(test.AddPhysicLayer(Choice(101), 0, true), "Test Line has only one Layer!");

  TBookLogicLineEdit vccu(*book, -1);
  // Line id 0 stands for an empty VCCU list and is refused before a layer is made.
  EXPECT_EQ(vccu.AddVccuLayer(0, {}), "No VCCU lines available!");
  EXPECT_EQ(vccu.AddVccuLayer(2, "2"), "");
  EXPECT_EQ(vccu.Layers()[0].SignalType, "VCCU");
  EXPECT_TRUE(vccu.RemoveLayer(0));
  // The layer is already gone, so removing from an empty list reports false.
  EXPECT_FALSE(vccu.RemoveLayer(0));
}

TEST_F(BookLogicLine, CrossLayersStayUnique) {
  TBookLogicLineEdit edit(*book, 7);  // layers 1 and 3
  // The next number is one above the highest in use, 3 + 1. The gap at 2 is not filled.
  EXPECT_EQ(edit.NextCrossLayer(), 4);
  // The result tells whether the wanted number was taken by another layer. 9 is free, so the layer
  // gets it and the answer is false. The next call asks for 1, which row 0 holds, and the search
  // goes up from there to 2.
  EXPECT_FALSE(edit.SetCrossLayer(1, 9));
  EXPECT_TRUE(edit.SetCrossLayer(1, 1));  // in use: the next free one
  EXPECT_EQ(edit.Layers()[1].CrossLayer, 2);
  EXPECT_FALSE(edit.SetCrossLayer(0, 0));
}

// Every case fills in whatever its own check does not concern, so that one fault gives one
// message. The case of type 8 has two faults, a VCCU line and a blank name, and shows that the
// checks go on after the first message and report in a fixed order.
TEST_F(BookLogicLine, ChecksOfOkInTheirOrder) {
  struct Case {
    const char* what;
    int type;
    std::vector<int> physic;  // 0: an internal resource, negative: a VCCU line
    bool mixing, fade;
    QString name;
    int routing;
    bool group;
    // The texts Validate is expected to give, in order. An empty list goes with a line that
    // passes.
    QStringList messages;
    bool refused;
  };
  const QString incompatible = "The physical lines are incompatible!";
  const std::vector<Case> cases{
      {"input on inputs", 1, {101, 107}, false, false, "a", 1, true, {}, false},
      {"input on an output", 1, {101, 102}, false, false, "a", 1, true, {incompatible}, true},
      {"type 4 input then output", 4, {101, 102}, false, false, "a", 3, true, {}, false},
      {"type 4 output then input", 4, {102, 101}, false, false, "a", 3, true, {incompatible}, true},
      {"type 4 three layers", 4, {101, 102, 107}, false, false, "a", 3, true, {incompatible}, true},
      {"type 3 internal resource",
       3,
       {102, 0},
       false,
       false,
       "a",
       1,
       true,
       {"At least one physical layer is required!"},
       true},
      {"summing onto a multiplexer output",
       3,
       {103},
       true,
       false,
       "a",
       1,
       true,
       {"\"Allow Sum\" does not work with Output Multiplexer Lines!"},
       true},
      {"type 2 fading without sum", 2, {102}, false, true, "a", 0, true, {"\"Allow Sum\" is required!"}, true},
      {"type 2 fading with sum", 2, {102}, true, true, "a", 0, true, {}, false},
      {"type 8 keeps internal resources", 8, {0, 102}, true, false, "a", 1, true, {}, false},
      {"type 8 with a VCCU line and no name",
       8,
       {-1},
       true,
       false,
       " ",
       1,
       true,
       {"There are VCCU Lines.", "Name required!"},
       true},
      {"test line of two layers", 9, {0, 0}, false, false, "a", 2, true, {"Test Line has only one Layer!"}, true},
      {"VCCU line with a physical one",
       10,
       {-1, 101},
       false,
       false,
       "a",
       1,
       true,
       {"Some lines are not VCCU Type."},
       true},
      {"VCCU lines", 10, {-1, -2}, false, false, "a", 1, true, {}, false},
      {"no type", 0, {101}, false, false, "a", 1, true, {"\"Line Type\" required!"}, true},
      {"no routing", 1, {101}, false, false, "a", 0, true, {"\"Routing Mode\" required!"}, true},
      {"no group", 1, {101}, false, false, "a", 1, false, {"\"Working Group\" required!"}, true},
      {"no layer", 1, {}, false, false, "a", 1, true, {"At least one physical layer is required!"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBookLogicLineEdit edit(*book, -1);
    // Layers added as a summing bus does: any number, internal resources.
    edit.IdLogicLineType = 8;
    for (int p : c.physic) {
      if (p < 0)
        edit.AddVccuLayer(-p, QString::number(-p));
      else
        EXPECT_EQ(edit.AddPhysicLayer(Choice(p == 0 ? 101 : p), -1, p == 0), "");
    }
    // The type is assigned directly and not through ChooseLineType, which would overwrite the
    // mixing and routing values the case wants to test.
    edit.IdLogicLineType = c.type;
    edit.AllowMixing = c.mixing;
    edit.ActiveFade = c.fade;
    edit.Name = c.name;
    edit.IdRoutingMode = c.routing;
    if (c.group) edit.AddGroup(1);
    const TLogicLineCheck check = edit.Validate();
    EXPECT_EQ(check.Messages, c.messages);
    EXPECT_EQ(check.Refused, c.refused);
  }
}

TEST_F(BookLogicLine, SaveRewritesGroupsAndLayers) {
  TBookLogicLineEdit edit(*book, 7);
  // An alias of blanks counts as none and is stored as null, as checked below.
  edit.Alias = "  ";
  edit.DisplayText = "MIC1";
  edit.AddGroup(2);
  // Groups are removed by position, not by id: the list is 1, 2 at this point, so position 0 takes
  // out "News" and leaves "Sport".
  edit.DeleteGroup(0);
  edit.AddPhysicLayer(Choice(101), 0, false);
  QStringList notes;
  QString error;
  // The first argument is the row of the current layer, on which the rules for data lines depend.
  // The second writes the presets and may be left empty, as here.
  ASSERT_TRUE(edit.Save(0, {}, notes, error)) << error.toStdString();
  EXPECT_TRUE(notes.isEmpty());
  EXPECT_TRUE(SqlValue(Book(), "SELECT Alias FROM LogicLines WHERE IdLogicLine = 7").isNull());
  EXPECT_EQ(SqlValue(Book(), "SELECT DisplayText FROM LogicLines WHERE IdLogicLine = 7").toString(), "MIC1");
  EXPECT_EQ(SqlValue(Book(), "SELECT LevelGain FROM LogicLines WHERE IdLogicLine = 7").toInt(), 30);
  // The query selects the group's id and not a count, so 2 means that the line now belongs to
  // group 2. It is not a number of rows.
  EXPECT_EQ(Count("SELECT IdWorkingGroup FROM LogicLinesWG WHERE IdLogicLine = 7"), 2);
  // A layer that keeps its physical line keeps the TDM positions a send
  // gave it and its process flag; the new layer has none.
  EXPECT_EQ(Layers(7), (QStringList{"1 101 - 11 12 1", "3 105 - 13 14 1", "4 101 - - - -"}));
}

TEST_F(BookLogicLine, DataLineRulesOnSave) {
  // The current layer on a data line: no VU meters, no presets.
  TBookLogicLineEdit edit(*book, -1);
  edit.Name = "Data";
  edit.IdLogicLineType = 1;
  edit.IdRoutingMode = 1;
  edit.VuMeters = true;
  edit.AddGroup(1);
  edit.AddPhysicLayer(Choice(104), -1, false);
  // Stays 0 unless the preset writer is called, since a saved line's id is above 0.
  int presetsFor = 0;
  QStringList notes;
  QString error;
  ASSERT_TRUE(edit.Save(
      0, [&](int id) { presetsFor = id; }, notes, error));
  // These are notes, not refusals: the save succeeds, but stores the VU meters as off and skips
  // the preset writer.
  EXPECT_EQ(notes, (QStringList{"Send Vumeters cannot be assigned to data lines.",
                                "Presets cannot be assigned to data lines."}));
  EXPECT_EQ(presetsFor, 0);
  EXPECT_EQ(edit.LineId(), 8);
  EXPECT_EQ(SqlValue(Book(), "SELECT VuMeters FROM LogicLines WHERE IdLogicLine = 8").toInt(), 0);
  EXPECT_EQ(SqlValue(Book(), "SELECT LevelGain FROM LogicLines WHERE IdLogicLine = 8").toInt(), 24);
  // An audio line stores its presets with the saved id, in the same
  // transaction: a failing preset write leaves the book as it was.
  TBookLogicLineEdit audio(*book, 7);
  ASSERT_TRUE(audio.Save(
      0, [&](int id) { presetsFor = id; }, notes, error));
  EXPECT_EQ(presetsFor, 7);
  // Taken after the successful save, so the comparison below covers just the failing one.
  const QString before = Dump();
  audio.Name = "Renamed";
  EXPECT_FALSE(audio.Save(
      0, [](int) { throw EDatabaseError("preset refused"); }, notes, error));
  EXPECT_EQ(error, "preset refused");
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookLogicLine, ALineDeletedMeanwhileIsNotRecreated) {
  TBookLogicLineEdit edit(*book, 7);
  // The rows that refer to the line go before the line itself. The edit was loaded earlier and
  // still holds its two layers and its group, which a careless save could write back without a
  // line to belong to.
  Exec("DELETE FROM PLLayers WHERE IdLogicLine = 7");
  Exec("DELETE FROM LogicLinesWG WHERE IdLogicLine = 7");
  Exec("DELETE FROM LogicLines WHERE IdLogicLine = 7");
  const QString before = Dump();
  QStringList notes;
  QString error;
  EXPECT_FALSE(edit.Save(0, {}, notes, error));
  EXPECT_EQ(error, "The logic line does not exist any more.");
  EXPECT_EQ(Dump(), before);
}

// A DSP settings window that records what it was asked.
struct RecordedPresets {
  // Counts how often the factory was asked for a window. The record lives in the test and not in
  // the window, so that it can still be read when the editor is done with the window.
  int made = 0;
  bool testLine = false;
  std::vector<std::pair<int, std::vector<int>>> shown;
  std::vector<int> saved;
};

// Stands in for the real presets window and shows nothing. It keeps a reference to the record,
// which therefore has to outlive it.
class RecordingPresetsWindow : public TLogicLinePresetsWindow {
 public:
  explicit RecordingPresetsWindow(RecordedPresets& r) : r_(r) {}
  void ShowLayers(int layerFilter, const std::vector<int>& targetLayers) override {
    r_.shown.emplace_back(layerFilter, targetLayers);
  }
  void SavePresets(int idLogicLine) override { r_.saved.push_back(idLogicLine); }

 private:
  RecordedPresets& r_;
};

// Runs the editor as a user would. OnNextModal sets up what happens inside the dialog beforehand,
// because ShowBookLogicLine does not return until the dialog is closed.
TEST_F(BookLogicLine, NewLineWrittenOnOkOnly) {
  RecordedPresets presets;
  // The factory is shared by the whole program and this one refers to a local variable, so the
  // previous one must be put back before the test ends.
  const TLogicLinePresetsFactory previous = SetLogicLinePresetsFactory([&](QWidget*, bool testLine, int) {
    ++presets.made;
    presets.testLine = testLine;
    return std::make_unique<RecordingPresetsWindow>(presets);
  });
  // This stored setting preselects the working group, which is why the editor opens on "Sport",
  // group 2, instead of the first one.
  settings.WriteInteger("TMP", "WKGRP_LL", 2);
  OnNextModal([this](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookLogicLine*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cbGroup->currentText(), "Sport");
    QTest::keyClicks(dialog->edName, "Ne#ws In");
    dialog->cbLineType->setCurrentIndex(dialog->cbLineType->findData(1));
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test emits
    // it to make the editor apply the type's rules.
    Q_EMIT dialog->cbLineType->activated(dialog->cbLineType->currentIndex());
    EXPECT_FALSE(dialog->cbAllowSum->isEnabled());
    dialog->cbRouting->setCurrentIndex(0);
    Q_EMIT dialog->cbRouting->activated(0);
    dialog->btAddGroup->click();
    // Opens filtered to inputs.
    EXPECT_EQ(dialog->grPhysicLines->model()->rowCount(), 4);
    dialog->grPhysicLines->setCurrentIndex(dialog->grPhysicLines->model()->index(2, 0));  // "Mic In"
    for (int i = 0; i < 3; ++i) dialog->btAdd->click();
    EXPECT_EQ(dialog->grLayers->rowCount(), 3);
    // Two rows of one cross layer: the edited one gets the next free one.
    dialog->grLayers->item(1, 3)->setData(Qt::EditRole, 3);
    EXPECT_EQ(dialog->grLayers->item(1, 3)->data(Qt::EditRole).toInt(), 4);
    dialog->btDspSettings->click();
    // The button in column 4 opens the presets of its own row, here cross layer 4, while "DSP
    // Settings" above asks for the whole line.
    qobject_cast<QPushButton*>(dialog->grLayers->cellWidget(1, 4))->click();
    EXPECT_EQ(Count("SELECT count(*) FROM LogicLines"), 1);
    QTest::keyClick(dialog->edName, Qt::Key_Return);
  });
  EXPECT_TRUE(ShowBookLogicLine(*book, settings, {}, -1));
  SetLogicLinePresetsFactory(previous);
  EXPECT_EQ(Script().Texts(), QStringList{"Cross Layer in use!"});
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM LogicLines WHERE IdLogicLine = 8").toString(), "News In");
  // The group is stored under the line's real id.
  EXPECT_EQ(SqlValue(Book(), "SELECT IdWorkingGroup FROM LogicLinesWG WHERE IdLogicLine = 8").toInt(), 2);
  // The rows come sorted by cross layer here, whereas the grid order was 1, 4, 3, which is the
  // order the presets window was given.
  EXPECT_EQ(Layers(8), (QStringList{"1 101 - - - -", "3 101 - - - -", "4 101 - - - -"}));
  // Two buttons were clicked but one window was made: the editor keeps it and shows other layers
  // in it.
  EXPECT_EQ(presets.made, 1);
  EXPECT_FALSE(presets.testLine);
  ASSERT_EQ(presets.shown.size(), 2u);
  // A filter of -1 stands for no single layer, so the list names the three layers of the grid.
  EXPECT_EQ(presets.shown[0], (std::pair<int, std::vector<int>>{-1, {1, 4, 3}}));
  EXPECT_EQ(presets.shown[1], (std::pair<int, std::vector<int>>{4, {4}}));
  EXPECT_EQ(presets.saved, std::vector<int>{8});
}

// Tries a refused OK followed by Cancel, and then removals followed by Escape. Both ways out have
// to leave the book as it was, whatever was done in the dialog.
TEST_F(BookLogicLine, StoredLineChecksCancelAndEscapeChangeNothing) {
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookLogicLine*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edName->text(), "Mic");
    EXPECT_TRUE(dialog->pnFadeTimes->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->btAddIntRes->isVisibleTo(dialog));
    dialog->rbOutput->setChecked(true);
    dialog->grPhysicLines->setCurrentIndex(dialog->grPhysicLines->model()->index(2, 0));  // "Spk Out"
    // The current layer is the audio input 101, so the audio output can be added without
    // complaint. It is the OK below that refuses it, because a line of type 1 takes inputs.
    dialog->grLayers->setCurrentCell(0, 0);
    dialog->btAdd->click();
    dialog->btOK->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookLogicLine(*book, settings, {}, 7));
  EXPECT_EQ(Script().Texts(), QStringList{"The physical lines are incompatible!"});
  EXPECT_EQ(Dump(), before);
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookLogicLine*>(w);
    dialog->grLayers->setCurrentCell(0, 0);
    dialog->btRemove->click();
    dialog->btRemove->click();
    // The line has two layers, so this third click finds none left and causes the one message
    // expected below.
    dialog->btRemove->click();
    dialog->btDeleteGroup->click();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  // Drops the message of the first dialog, which would otherwise be counted with those of the
  // second.
  Script().Reset();
  EXPECT_FALSE(ShowBookLogicLine(*book, settings, {}, 7));
  EXPECT_EQ(Script().Texts(), QStringList{"Nothing to be deleted!"});
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookLogicLine, SummingBusWindow) {
  // A summing bus with an internal resource: its preset button says there
  // is no physical line; frames with router cards hide "Allow Sum".
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, AllowMixing) VALUES (9, 8, 'Bus', -1)");
  // A layer with neither a physical nor a VCCU line is what the editor shows as an internal
  // resource.
  Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer) VALUES (9, 1)");
  int made = 0;
  const TLogicLinePresetsFactory previous = SetLogicLinePresetsFactory([&](QWidget*, bool, int) {
    // The count has to stay 0: the preset click ends with its message before a window is asked
    // for, so handing out none does no harm.
    ++made;
    return std::unique_ptr<TLogicLinePresetsWindow>();
  });
  TfmBookLogicLine dialog(*book, settings, 9, true);
  EXPECT_FALSE(dialog.cbAllowSum->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.btAddIntRes->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.pnFadeTimes->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.grLayers->item(0, 0)->text(), "Internal Resource!");
  dialog.PresetClick(0);
  EXPECT_EQ(Script().Texts(), QStringList{"There are not Physical Lines."});
  EXPECT_EQ(made, 0);
  SetLogicLinePresetsFactory(previous);
}

// "DSP Settings" of a layer opens the book's DSP settings on the presets
// module the editor is given, not on another one made before; an editor
// given none opens nothing and logs it.
TEST_F(BookLogicLine, DspSettingsWorkOnThePresetsGiven) {
  TdmBookSettings madeBefore(&inst.Engine());
  // Two modules exist at once, the one made first being a decoy. If the editor picked up the
  // earlier module instead of its argument, the recorded pointer would differ.
  TdmBookSettings given(&inst.Engine());
  std::vector<TdmBookSettings*> editorPresets;
  const TDspEditorFactory previousEditors = SetDspEditorFactory([&](int protocol, TdmBookSettings* presets, QWidget*) {
    editorPresets.push_back(presets);
    return std::make_unique<TTestEditor>(protocol, presets);
  });
  QStringList windowLayers;
  // Prepares one run through up to three nested dialogs: the line editor, the presets window and
  // the noise gate's editor. Each handler is registered before the click that opens its dialog, as
  // that click does not return until the dialog is closed.
  auto openSecondLayersPresets = [&](bool expectWindow) {
    // expectWindow is captured by value because the handler runs later, inside ShowBookLogicLine,
    // when this lambda has returned and its parameter is gone.
    OnNextModal([&, expectWindow](QWidget* w) {
      auto* editor = qobject_cast<TfmBookLogicLine*>(w);
      ASSERT_NE(editor, nullptr);
      if (expectWindow)
        OnNextModal([&](QWidget* p) {
          auto* window = dynamic_cast<TfmLogicLinesPresets*>(p);
          ASSERT_NE(window, nullptr);
          windowLayers << QString::number(window->Presets().LayerFilter);
          // Has to come before the click on the noise gate, whose editor is closed with Escape so
          // that control returns to the presets window.
          OnNextModal([](QWidget* e) { QTest::keyClick(e, Qt::Key_Escape); });
          window->TypeButtons.at(2)->click();  // the noise gate
          window->btExit->click();
        });
      // The second layer (cross layer 3, "Mux In").
      qobject_cast<QPushButton*>(editor->grLayers->cellWidget(1, 4))->click();
      QTest::keyClick(editor, Qt::Key_Escape);
    });
  };
  openSecondLayersPresets(true);
  EXPECT_FALSE(ShowBookLogicLine(*book, settings, {}, 7, nullptr, &given));
  EXPECT_EQ(windowLayers, QStringList{"3"});
  EXPECT_EQ(editorPresets, std::vector<TdmBookSettings*>{&given});
  EXPECT_EQ(Script().Texts(), QStringList());

  LogCapture log;
  openSecondLayersPresets(false);
  // No module is passed this time, so the counts below must stay at one from the first run.
  EXPECT_FALSE(ShowBookLogicLine(*book, settings, {}, 7));
  SetDspEditorFactory(previousEditors);
  EXPECT_EQ(windowLayers.size(), 1);
  EXPECT_EQ(editorPresets.size(), 1u);
  const QStringList warnings = LogCapture::Warnings("talmaro.setup.book");
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("no presets module")) << warnings[0].toStdString();
}

// "Access Profile" lets the user edit the profile of the edited line in the
// access-profile dialog, headed "Logic Line: " and the name in the edit; the
// dialog saves the profile itself, while the line takes the profile's id
// only with the editor's OK.
TEST_F(BookLogicLine, AccessProfileButton) {
  TdmAccessProfile profiles(TSecurityProgram::Setup, &inst.Engine());
  TdmActions actions(&inst.Engine());
  actions.CurrentActions = std::make_unique<TUserAction>();  // every right
  const int studio = AddMask(Kernel(), "Studio");
  const int news = AddMask(Kernel(), "News");
  const int stored = AddProfile(Kernel(), false, 4);
  AddOperateMasks(Kernel(), stored, {studio});
  // Gives the profile's operate masks as one text such as "1,2". The inner query sorts them, so
  // the text does not depend on the order in which the dialog wrote them.
  auto operateMasks = [this](const QVariant& id) {
    return SqlValue(Kernel(),
                    "SELECT group_concat(IdMask) FROM (SELECT IdMask FROM OperateMasks WHERE IdAccessProfile = ? "
                    "ORDER BY IdMask)",
                    {id})
        .toString();
  };
  // Sorted the same way as operateMasks does it, without assuming which of the two masks got the
  // lower id.
  const QString both = QStringLiteral("%1,%2").arg(std::min(studio, news)).arg(std::max(studio, news));
  enum Answer { DialogOk, DialogCancel };
  struct Case {
    const char* what;
    bool lineHasProfile;
    Answer dialog;
    bool editorOk;
    // The line's profile afterwards: the stored one, a new one, or none.
    enum { Stored, New, None } line;
    QString storedMasks;  // the stored profile's operate masks afterwards
  };
  const std::vector<Case> cases{
      {"the stored profile edited, its id kept", true, DialogOk, true, Case::Stored, both},
      {"a line without a profile gets a new one", false, DialogOk, true, Case::New, QString::number(studio)},
      {"the dialog cancelled", true, DialogCancel, true, Case::Stored, QString::number(studio)},
      {"the editor cancelled after a new profile", false, DialogOk, false, Case::None, QString::number(studio)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases change both the line's profile and the stored profile's masks, so both are put
    // back to their starting state before each run.
    ExecSql(Book(), "UPDATE LogicLines SET IdAccessProfile = ? WHERE IdLogicLine = 7",
            {c.lineHasProfile ? QVariant(stored) : QVariant()});
    ExecSql(Kernel(), "DELETE FROM OperateMasks WHERE IdAccessProfile = ?", {stored});
    AddOperateMasks(Kernel(), stored, {studio});
    // The namespace is spelled out to reach the Count that takes a database and a table, and not
    // the one called with a query elsewhere in these tests.
    const int profilesBefore = talmaro::test::Count(Kernel(), "AccessProfile");
    bool dialogSeen = false;
    OnNextModal([&](QWidget* w) {
      auto* editor = qobject_cast<TfmBookLogicLine*>(w);
      ASSERT_NE(editor, nullptr);
      // Changed but not saved, so the header shows whether the dialog is given the name from the
      // edit or the one in the book.
      editor->edName->setText("Mic 2");
      OnNextModal([&](QWidget* d) {
        auto* dialog = qobject_cast<TfmAccessProfile*>(d);
        ASSERT_NE(dialog, nullptr);
        // Without this flag a button that opened nothing would go unnoticed, as the checks in this
        // handler would not run.
        dialogSeen = true;
        EXPECT_TRUE(dialog->lbHeader->text().contains("Logic Line: Mic 2")) << dialog->lbHeader->text().toStdString();
        // An id of 0 tells the dialog that there is no profile yet and that its OK has to create
        // one.
        EXPECT_EQ(dialog->ProfileId(), c.lineHasProfile ? stored : 0);
        EXPECT_TRUE(dialog->sePriority->isVisibleTo(dialog));
        // Adds the missing masks, so an accepted dialog leaves the profile with both "Studio" and
        // "News".
        dialog->sbAddAll->click();
        (c.dialog == DialogOk ? dialog->bbOk : dialog->bbCancel)->click();
      });
      editor->btAccessProfile->click();
      // Nothing of the line is written before the editor's OK.
      const QVariant written = SqlValue(Book(), "SELECT IdAccessProfile FROM LogicLines WHERE IdLogicLine = 7");
      EXPECT_EQ(written.isNull() ? -1 : written.toInt(), c.lineHasProfile ? stored : -1);
      (c.editorOk ? editor->btOK : editor->btCancel)->click();
    });
    EXPECT_EQ(ShowBookLogicLine(*book, settings, {&profiles, &actions}, 7), c.editorOk);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(Script().Texts(), QStringList());
    const QVariant now = SqlValue(Book(), "SELECT IdAccessProfile FROM LogicLines WHERE IdLogicLine = 7");
    // The editor's answer plays no part here. In the last case the dialog has already saved a new
    // profile, so the count rises by one even though the cancelled line does not point to it.
    const bool created = !c.lineHasProfile && c.dialog == DialogOk;
    EXPECT_EQ(talmaro::test::Count(Kernel(), "AccessProfile"), profilesBefore + (created ? 1 : 0));
    switch (c.line) {
      case Case::Stored:
        EXPECT_EQ(now.toInt(), stored);
        break;
      case Case::New:
        EXPECT_GT(now.toInt(), 0);
        // A new profile must have an id of its own; getting the stored one would mean that another
        // line's rights had been edited.
        EXPECT_NE(now.toInt(), stored);
        EXPECT_EQ(operateMasks(now), both);
        break;
      case Case::None:
        EXPECT_TRUE(now.isNull());
        break;
    }
    // In the two cases where the line had no profile, the stored one must still have "Studio"
    // alone.
    EXPECT_EQ(operateMasks(stored), c.storedMasks);
    Script().Reset();
  }

  // An editor given no access profiles says so instead of borrowing the
  // module made before; the line keeps its profile.
  OnNextModal([&](QWidget* w) {
    auto* editor = qobject_cast<TfmBookLogicLine*>(w);
    ASSERT_NE(editor, nullptr);
    editor->btAccessProfile->click();
    editor->btCancel->click();
  });
  // Neither profiles nor actions are passed, although both modules made above still exist.
  EXPECT_FALSE(ShowBookLogicLine(*book, settings, {}, 7));
  EXPECT_EQ(Script().Texts(), QStringList{"No access-profile module"});
}

}  // namespace
}  // namespace talmaro::test
