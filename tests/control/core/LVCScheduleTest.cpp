// The operator program's schedule data module on a small book: hardware
// ids and TDM positions by line type, the search of a logic line by
// hardware id, the crosspoint and GPO action texts, what a hardware action
// stands for, working groups and the descriptions the schedule view shows.

#include "control/core/udmLVCSchedule.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

class LVCSchedule : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec("INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Audio')");
    // Logic lines: id, type, hardware line id, hardware IO id. Lines 9 and
    // 10 share hardware id 15 (a bidirectional line before a plain input in
    // hardware order); line 8 is an output with the input's id 10.
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, IdHwLogicLine, "
        "IdHwLogicIO) VALUES (1, 1, 'In1', 1, 0, 10, NULL), (2, 2, 'Out2', NULL, 0, 20, NULL), "
        "(3, 3, 'Bidir3', 1, 0, 30, 11), (4, 4, 'Conf4', NULL, 0, 21, 12), (5, 8, 'Bus5', 1, 0, 22, 13), "
        "(6, 9, 'Test6', 1, 0, 14, NULL), (7, 1, 'NoHw7', 1, 0, NULL, NULL), (8, 2, 'Out8', NULL, 0, 10, NULL), "
        "(9, 3, 'Bidir9', 1, 0, 15, 40), (10, 1, 'In10', 1, 0, 15, NULL)");
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) VALUES "
        "(1, 1, 100, 'p1', 1), (2, 1, 200, 'p2', 2), (3, 1, 300, 'p3', 1), (6, 1, 600, 'p6', 1)");
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
        "(1, 1, 1, 1001, 1009), (2, 1, 2, 2001, 2009), (3, 1, 3, 3001, 3002), (6, 1, 6, 6001, 6002)");
    Exec("INSERT INTO Macros (IdMacro, Name, IdHwAction) VALUES (1, 'Alpha', 101), (2, 'NoHw', NULL)");
    Exec(
        "INSERT INTO Salvos (IdSalvo, Name, IdHwActionTake, IdHwActionRelease) VALUES (1, 'Morning', 201, 202), "
        "(2, 'Empty', 203, 204), (3, 'NoRelease', 205, NULL)");
    Exec(
        "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) VALUES "
        "(1, 1, 2, 0, 2, 1), (3, 1, 2, 0, 2, 1)");
    Exec("INSERT INTO MacrosWG VALUES (1, 7)");
    Exec("INSERT INTO SalvosWG VALUES (1, 8)");
    Exec(
        "INSERT INTO LogicIOResources (IdLogicIOResource, Name, IdHwGPO, State) VALUES (1, 'Beacon', 5, 1), "
        "(2, 'Lamp', NULL, 0)");
    Exec(
        "INSERT INTO ScheduleObject (IdObject, IdSalvo, IdMacro, InputLine, OutputLine, Connected, Protect, "
        "IdIOResource, IdActionTake, IdActionRelease) VALUES "
        "(1, NULL, NULL, 1, 2, 1, 2, NULL, 301, 302), (2, 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL), "
        "(3, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL), (4, NULL, NULL, NULL, NULL, NULL, NULL, 1, NULL, "
        "NULL), (5, NULL, NULL, 1, 2, 0, 0, NULL, 303, 304), (6, NULL, NULL, 0, 2, 1, 0, NULL, 401, 402), "
        "(7, 1, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL)");
    Exec(
        "INSERT INTO Schedule (IdSchedule, Name, ObjectType, IdObject, isAlarm) VALUES (1, 'X', 1, 1, 0), "
        "(2, 'S', 2, 2, 0), (3, 'M', 3, 3, 0), (4, 'G', 4, 4, 0), (5, 'R', 1, 5, 0), (7, 'SR', 2, 7, 0), "
        "(8, 'Lost', 1, 99, 0)");
    data = std::make_unique<TdmLVCSchedule>([this] { return book; }, Book());
  }
  std::unique_ptr<TdmLVCSchedule> data;
};

TEST_F(LVCSchedule, HardwareIdsAndTdmPositionsByLineType) {
  struct Case {
    int line;
    bool asInput;
    int hw;
  } cases[] = {
      {1, true, 10},  {1, false, 10},  // plain input
      {3, true, 11},  {3, false, 30},  // bidirectional: IO id as input
      {4, true, 12},  {4, false, 21},  // conference
      {5, true, 13},  {5, false, 22},  // summing bus
      {6, true, 14},                   // test line uses its line id
      {7, true, -1},  {7, false, -1},  // no hardware id yet
      {99, true, -1}, {99, false, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(data->LineHwId(c.line, c.asInput), c.hw) << c.line << " " << c.asInput;
  EXPECT_EQ(data->InputHwId(3), 11);
  EXPECT_EQ(data->OutputHwId(3), 30);

  struct Tdm {
    int kernel;
    bool asInput;
    int pos;
  } tdms[] = {{100, true, 1001}, {100, false, 1001}, {300, true, 3002}, {300, false, 3001},
              {600, true, 6002}, {600, false, 6001}, {999, true, -1}};
  for (const Tdm& t : tdms) EXPECT_EQ(data->KernelLineTdmPos(t.kernel, t.asInput), t.pos) << t.kernel;
}

TEST_F(LVCSchedule, LogicLineByHardwareIdFollowsItsSearchOrder) {
  struct Case {
    int hw;
    bool asInput;
    int line;
  } cases[] = {
      {10, true, 1},   // a plain input of that id
      {15, true, 10},  // the first input of the id has an IO id: the next row, a plain input
      {11, true, 3},   // an IO id of an input-side line
      {21, true, 4},   // no input-side line: the output-side line of the id
      {12, true, 0},   // a conference's IO id: the line is no input-side row
      {10, false, 8},  // output-side line first
      {30, false, 3},  // else the input-side line of the id
      {20, false, 2}, {99, true, 0}, {99, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(data->FindLogicLineByHw(c.hw, c.asInput), c.line) << c.hw << " " << c.asInput;
}

TEST_F(LVCSchedule, CrosspointTexts) {
  QByteArray text;
  // Kind, input 10, output 20, connect, no change, one layer pair 1001 -> 2001.
  ASSERT_TRUE(data->CrosspointActionText(1, 2, 1, 2, text));
  EXPECT_EQ(text, "01000A0014010203E907D1");
  // No change: no layer pairs.
  ASSERT_TRUE(data->CrosspointActionText(1, 2, 2, 1, text));
  EXPECT_EQ(text, "01000A00140201");
  // A bidirectional input line uses its IO id.
  ASSERT_TRUE(data->CrosspointActionText(3, 2, 2, 0, text));
  EXPECT_EQ(text, "01000B00140200");
  // A line without hardware id gives no text.
  text = "stale";
  EXPECT_FALSE(data->CrosspointActionText(7, 2, 1, 0, text));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_FALSE(data->CrosspointActionText(1, 99, 1, 0, text));

  const TCrosspointSteps steps = data->CrosspointLayerPairs(1, 2, true);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].InputHw, 10);
  EXPECT_EQ(steps[0].OutputHw, 20);
  EXPECT_TRUE(steps[0].Connect);
  EXPECT_EQ(steps.Text(), "03E907D1");

  int in = -1, out = -1, connected = -1, protect = -1;
  ASSERT_TRUE(data->ParseCrosspointAction("01000A0014010203E907D1", in, out, connected, protect));
  EXPECT_EQ(std::tie(in, out, connected, protect), std::make_tuple(1, 2, 1, 2));
  // Not a crosspoint, too short, not hex: refused and nothing read.
  for (const char* bad : {"0005010064", "01000A", "01ZZZZ00140102", ""}) {
    in = -1;
    EXPECT_FALSE(data->ParseCrosspointAction(bad, in, out, connected, protect)) << bad;
    EXPECT_EQ(in, -1);
  }

  data->ScheduleObjectActionText(1, text);
  EXPECT_EQ(text, "01000A0014010203E907D1");
  data->ScheduleObjectActionText(6, text);  // no input line
  EXPECT_TRUE(text.isEmpty());
  data->ScheduleObjectActionText(99, text);
  EXPECT_TRUE(text.isEmpty());
}

TEST_F(LVCSchedule, HardwareActionsOfMacrosSalvosAndGpos) {
  EXPECT_EQ(data->MacroHwAction(1), 101);
  EXPECT_EQ(data->MacroHwAction(2), -1);
  EXPECT_EQ(data->MacroHwAction(99), -1);
  EXPECT_EQ(data->SalvoHwAction(1, false), 201);
  EXPECT_EQ(data->SalvoHwAction(1, true), 202);
  EXPECT_EQ(data->SalvoHwAction(3, true), -1);  // no release action
  EXPECT_EQ(data->SalvoHwAction(99, false), -1);
  EXPECT_EQ(data->GpoHwId(1), 5);
  EXPECT_EQ(data->GpoHwId(2), -1);
  EXPECT_EQ(data->GpoHwId(99), -1);

  struct Case {
    int hw;
    bool found;
    int type, object;
  } cases[] = {
      {101, true, hatMacro, 1}, {201, true, hatSalvoTake, 1},      {202, true, hatSalvoRelease, 1},
      {5, true, hatGpo, 1},     {301, true, hatCrosspointTake, 1}, {304, true, hatCrosspointRelease, 5},
      {401, false, 0, 0},  // the object has no input line
      {999, false, 0, 0},
  };
  for (const Case& c : cases) {
    int object = 0, type = 0;
    EXPECT_EQ(data->FindHwAction(c.hw, object, type), c.found) << c.hw;
    EXPECT_EQ(type, c.type) << c.hw;
    EXPECT_EQ(object, c.object) << c.hw;
  }

  EXPECT_EQ(data->WorkingGroupOfAction(hatMacro, 1), 7);
  EXPECT_EQ(data->WorkingGroupOfAction(hatSalvoTake, 1), 8);
  EXPECT_EQ(data->WorkingGroupOfAction(hatSalvoRelease, 1), 8);
  EXPECT_EQ(data->WorkingGroupOfAction(hatGpo, 1), -1);
  EXPECT_EQ(data->WorkingGroupOfAction(hatMacro, 2), -1);  // in no group
}

TEST_F(LVCSchedule, DescriptionsOfObjectsAndActions) {
  struct Case {
    int object;
    bool inverted;
    const char* text;
  } cases[] = {
      {1, false, "CONN: In1 = >Out2"},
      {1, true, "REL: In1 = >Out2"},
      {5, false, "REL: In1 = >Out2"},
      {5, true, "CONN: In1 = >Out2"},
      {2, false, "TAKE: Morning"},
      {2, true, "REL: Morning"},
      {7, false, "REL: Morning"},
      {7, true, "TAKE: Morning"},
      {3, false, "EXECAlpha"},
      {3, true, "EXECAlpha"},
      {4, false, "GPO ON: Beacon"},
      {4, true, "GPO OFF: Beacon"},
      {99, false, "REL:  = >"},  // the schedule's object is missing
      {6, false, "keep"},        // no schedule uses the object
  };
  for (const Case& c : cases) {
    QString text = QStringLiteral("keep");
    data->ScheduleObjectDescription(c.object, c.inverted, text);
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.object << " " << c.inverted;
  }

  struct Action {
    int hw;
    const char* actionText;
    const char* text;
  } actions[] = {
      {101, "", "Exec: Alpha"},
      {201, "", "Take Salvo: Morning"},
      {202, "", "Release Salvo: Morning"},
      {203, "", ""},  // a salvo without content has no text
      {999, "", ""},
      {0, "01000A0014010203E907D1", "In1 -> Out2 Conn"},
      {0,
       "00050100640"
       "1",
       "Beacon Duration 100 State On"},
      {0, "000501006400", "Beacon Duration 100 State Off"},
      {0, "000901006401", " Duration 100 State On"},  // unknown GPO
      {0, "01", "keep"},                              // too short to say anything
  };
  for (const Action& a : actions) {
    QString text = QStringLiteral("keep");
    data->TaskActionDescription(a.hw, a.actionText, text);
    EXPECT_EQ(text, QString::fromLatin1(a.text)) << a.hw << " " << a.actionText;
  }
  EXPECT_EQ(data->GpoName(5), "Beacon");
  EXPECT_EQ(data->GpoName(6), "");
}

TEST_F(LVCSchedule, ActionTextsAreASnapshotOfTheModulesCreation) {
  Exec("UPDATE Macros SET Name = 'Renamed' WHERE IdMacro = 1");
  QString text;
  data->ActionDescription(101, text);
  EXPECT_EQ(text, "Exec: Alpha");
  TdmLVCSchedule fresh([this] { return book; }, Book());
  fresh.ActionDescription(101, text);
  EXPECT_EQ(text, "Exec: Renamed");
}

}  // namespace
}  // namespace talmaro::test
