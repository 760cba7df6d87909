// Alarm and panic functions: the event rules, EventData built and read back
// (also when damaged), cards added by the event's rules, the OK checks and
// the threshold question, and both dialogs driven offscreen.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "database/udmXYPanel.h"
#include "setup/book/uBookAlarmFunction.h"
#include "setup/book/uBookPanicFunction.h"
#include "setup/book/uSelectFrameBoards.h"
#include "setup/book/uSelectLogicLine.h"
#include "support/LayoutFindings.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Compared character by character with the message shown, so the acute accent, the line break
// before "lines" and the wording all have to match exactly.
const QString kThresholdQuestion = QString::fromUtf8(
    "Can\u00B4t monitor one same line with differents thresholds. Those \r\nlines will be deleted "
    "from this alarm. Continue?");

TEST(AlarmEvents, RulesPerEvent) {
  // One row per event number. The filter is the board model the picker is limited to, empty for no
  // limit; oneFrame says that all cards must lie in the same frame.
  struct Case {
    int event;
    bool supported;
    bool cards;
    QString filter;
    bool oneFrame;
    bool master20;
  };
  // Events 1, 2 and 5 keep to one frame, and only event 5 also asks for the master frame with
  // model 20. Events 4, 11 and 25 are supported but take no cards, while 7 to 10 and 12 are not
  // offered at all.
  const std::vector<Case> cases{
      {1, true, true, "", true, false},     {2, true, true, "", true, false},     {3, true, true, "", false, false},
      {6, true, true, "", false, false},    {5, true, true, "20", true, true},    {13, true, true, "15", false, false},
      {20, true, true, "15", false, false}, {21, true, true, "16", false, false}, {22, true, true, "16", false, false},
      {23, true, true, "17", false, false}, {24, true, true, "17", false, false}, {4, true, false, "", false, false},
      {11, true, false, "", false, false},  {25, true, false, "", false, false},  {7, false, false, "", false, false},
      {8, false, false, "", false, false},  {9, false, false, "", false, false},  {10, false, false, "", false, false},
      {12, false, false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    const TAlarmEventRule rule = AlarmEventRule(c.event);
    EXPECT_EQ(rule.Supported, c.supported);
    EXPECT_EQ(AlarmEventOffered(c.event), c.supported);
    EXPECT_EQ(rule.HasCards, c.cards);
    EXPECT_EQ(rule.BoardFilter, c.filter);
    EXPECT_EQ(rule.OneFrame, c.oneFrame);
    EXPECT_EQ(rule.MasterModel20, c.master20);
  }
  const QStringList thresholds = AlarmThresholds();
  // EventData stores the index of a threshold, not its text, so the order of this list is part of
  // the stored format. The checked entries lie five apart per index: index 4 is -60 + 4 * 5 = -40,
  // and index 15 is +15.
  ASSERT_EQ(thresholds.size(), 16);
  EXPECT_EQ(thresholds.first(), "-60");
  EXPECT_EQ(thresholds[4], "-40");
  EXPECT_EQ(thresholds[12], "0");
  EXPECT_EQ(thresholds.last(), "+15");
}

TEST(AlarmEventData, BuiltAndReadBack) {
  // A card is stored as two hex digits of frame and two of slot, so slot 0x2A (42) in frame 2
  // becomes "022A". The third member, the model, is not stored, which is why it is 0 here and
  // still compares equal after reading.
  const std::vector<TAlarmCard> cards{{1, 3, 0}, {2, 0x2A, 0}};
  EXPECT_EQ(CardsEventData(cards), "0103022A");
  std::vector<TAlarmCard> read;
  EXPECT_TRUE(ReadCardsEventData("0103022A", read));
  EXPECT_EQ(read, cards);
  EXPECT_EQ(CardsEventData({}), "");

  // Audio data is two hex digits of threshold index followed by four for each line: "04", "0007",
  // "1A2B". With no lines the threshold still stands alone, as in "0F" for 15.
  EXPECT_EQ(AudioEventData(4, {7, 0x1A2B}), "0400071A2B");
  int threshold = -1;
  std::vector<int> lines;
  EXPECT_TRUE(ReadAudioEventData("0400071A2B", threshold, lines));
  EXPECT_EQ(threshold, 4);
  EXPECT_EQ(lines, (std::vector<int>{7, 0x1A2B}));
  EXPECT_EQ(AudioEventData(15, {}), "0F");
}

TEST(AlarmEventData, DamagedTextsKeepTheirReadablePart) {
  struct CardCase {
    QString data;
    bool sound;
    std::vector<TAlarmCard> cards;
  };
  // Cards are read in steps of four digits. A step that is not hex is dropped whole and reading
  // goes on with the next, so "01zz0210" still yields frame 2, slot 16. A cut-off rest is dropped
  // too, and both make the text count as damaged, while unsorted or repeated cards do not.
  const std::vector<CardCase> cardCases{
      {"", true, {}},
      {"0a0b", true, {{10, 11, 0}}},                                   // lower case is read
      {"02010103", true, {{1, 3, 0}, {2, 1, 0}}},                      // sorted by frame and slot
      {"01030103", true, {{1, 3, 0}}},                                 // each card once
      {"0103021", false, {{1, 3, 0}}},                                 // cut short
      {"01zz0210", false, {{2, 16, 0}}},                               // not hex
      {QString::fromUtf8("01\u00E9\u00E90210"), false, {{2, 16, 0}}},  // not even Latin digits
  };
  for (const CardCase& c : cardCases) {
    SCOPED_TRACE(c.data.toStdString());
    // The leftover card shows that the reader replaces the list instead of appending to it.
    std::vector<TAlarmCard> cards{{9, 9, 9}};
    EXPECT_EQ(ReadCardsEventData(c.data, cards), c.sound);
    EXPECT_EQ(cards, c.cards);
  }
  struct AudioCase {
    QString data;
    bool sound;
    int threshold;
    std::vector<int> lines;
  };
  // Unlike card data, audio data may not be empty, because the threshold is required. An
  // unreadable or out-of-range threshold becomes 0 while the lines after it are still read, as in
  // "zz0001". Lines go in steps of four digits, so the last digit of "040007000" and the two
  // before it are dropped as a cut-off line.
  const std::vector<AudioCase> audioCases{
      {"", false, 0, {}},           {"0", false, 0, {}},     {"0C", true, 12, {}},
      {"10", false, 0, {}},  // index 16 is past "+15"
      {"zz0001", false, 0, {1}},    {"04000", false, 4, {}}, {"04zzzz0007", false, 4, {7}},
      {"040007000", false, 4, {7}},
  };
  for (const AudioCase& c : audioCases) {
    SCOPED_TRACE(c.data.toStdString());
    int threshold = -1;
    // Both outputs start with values that no case expects, so each call has to set them itself.
    std::vector<int> lines{99};
    EXPECT_EQ(ReadAudioEventData(c.data, threshold, lines), c.sound);
    EXPECT_EQ(threshold, c.threshold);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(AlarmCards, PickedCardsFollowTheEventsRules) {
  // Triples: frame, slot, model (0x14 = 20).
  struct Case {
    // The reference is the frame that new cards must lie in, with -1 for none given. The picked
    // text has six hex digits per card, since the picker's answer also carries the model.
    const char* what;
    int event;
    int reference;
    std::vector<TAlarmCard> before;
    QString picked;
    std::vector<TAlarmCard> after;
  };
  // In the first case "020314" falls out because it is in frame 2 and "010201" because its model
  // is 1; the remaining slots 7 and 5 are then sorted. Without a reference, the first picked card
  // sets the frame for the rest of the answer: "020314" sets frame 2, so "010714" is dropped.
  const std::vector<Case> cases{
      {"event 5: master frame and model 20 only", 5, 1, {}, "020314010714010201010514", {{1, 5, 20}, {1, 7, 20}}},
      {"event 5 without a master: the first card's frame", 5, -1, {}, "020314010714", {{2, 3, 20}}},
      {"event 1: the first card's frame", 1, -1, {}, "020301010501020401", {{2, 3, 1}, {2, 4, 1}}},
      {"event 1: the listed card's frame", 1, 1, {{1, 2, 1}}, "020301010501", {{1, 2, 1}, {1, 5, 1}}},
      {"event 3: any frame, sorted", 3, -1, {{2, 1, 1}}, "020301010501", {{1, 5, 1}, {2, 1, 1}, {2, 3, 1}}},
      {"the same card twice", 3, -1, {{1, 5, 1}}, "010501010501", {{1, 5, 1}}},
      {"damaged answer", 3, -1, {}, "01zz01010601", {{1, 6, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TAlarmCard> cards = c.before;
    AddPickedCards(cards, c.event, c.reference, c.picked);
    EXPECT_EQ(cards, c.after);
  }
  struct RefCase {
    int event;
    std::vector<TAlarmCard> cards;
    int row;
    int expected;
  };
  const std::vector<TAlarmCard> two{{1, 1, 1}, {2, 1, 1}};
  // Event 5 answers with the master frame, 7 here, whatever is listed. Events 1 and 2 take the
  // frame of the selected row, or of the first card when no row is selected. An empty list, or an
  // event without the one-frame rule, gives -1.
  for (const RefCase& c : std::vector<RefCase>{
           {5, two, 1, 7}, {1, two, 1, 2}, {2, two, 0, 1}, {1, two, -1, 1}, {1, {}, 0, -1}, {3, two, 1, -1}}) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(AlarmReferenceFrame(c.event, 7, c.cards, c.row), c.expected);
  }
}

// Frames 1 (master) and 2 with cards; lines 1 (input), 2 (output), 3 (mic
// card input); macros; an alarm schedule; alarm 1 a card failure on two
// cards of frame 1, alarm 2 at "-60" on line 2, alarm 3 at "-40" on line 3,
// alarm 4 a stored clock alarm (event 8).
class BookAlarm : public BookModuleTest {
 protected:
  // The frame and board tables are emptied before filling, so that card counts and picker rows
  // depend only on the rows inserted here.
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK("DELETE FROM Board");
    ExecK("DELETE FROM Rack");
    ExecK("INSERT INTO Rack (IDRACK, NAME, ClusterIP) VALUES (1, 'Main', '10.0.0.1'), (2, 'Sub', '')");
    ExecK("DELETE FROM Racks");
    ExecK("INSERT INTO Racks (IdMasterRack, IdSlaveRack) VALUES (1, 1), (1, 2)");
    // Model 20 sits in slots 4 and 6 of frame 1 and in slot 3 of frame 2. A picker limited to
    // frame 1 and model 20 therefore shows two cards, and one without the frame limit also reaches
    // frame 2.
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 3, 1), (2, 1, 4, 20), "
        "(3, 1, 6, 20), (4, 2, 3, 20), (5, 2, 5, 1)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'In'), (2, 2, 'Out'), "
        "(3, 1, 'Studio')");
    Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'Zeta'), (2, 'Alpha')");
    // The flag is stored as -1 for true; only "Nights" counts as an alarm schedule and may appear
    // in the dialog's list.
    Exec("INSERT INTO Schedule (IdSchedule, Name, isAlarm) VALUES (1, 'Nights', -1), (2, 'Plain', 0)");
    Exec(
        "INSERT INTO AlarmFunctions (IdAlarmFunction, IdEventSourceType, Name, Alias, idMacroON, idMacroOFF, "
        "InitDelay, EndDelay, idSchedule, EventData, ConflictAction) VALUES "
        "(1, 1, 'Card', 'card', 1, NULL, 100, 200, 1, '01030104', 2), "
        "(2, 11, 'Quiet out', '', NULL, 2, 0, 0, NULL, '000002', 0), "
        "(3, 11, 'Quiet studio', '', NULL, NULL, 0, 0, NULL, '040003', 1), "
        "(4, 8, 'Clock', '', NULL, NULL, 0, 0, NULL, '', 0)");
  }
  // Joins the stored columns with "|" and writes "null" for NULL, so that a NULL and an empty text
  // can be told apart in the expected strings. A missing row reads as "none".
  std::string Row(int id) {
    QSqlQuery q = OpenSql(Book(),
                          "SELECT IdEventSourceType, Name, Alias, idMacroON, idMacroOFF, InitDelay, EndDelay, "
                          "idSchedule, EventData, ConflictAction FROM AlarmFunctions WHERE IdAlarmFunction = ?",
                          {id});
    if (!q.next()) return "none";
    QStringList values;
    for (int i = 0; i < 10; ++i) values << (q.value(i).isNull() ? "null" : q.value(i).toString());
    return values.join('|').toStdString();
  }
};

TEST_F(BookAlarm, StoredAlarmsAreReadIntoTheWorkingCopy) {
  TBookAlarmEdit cards(*book, 1);
  EXPECT_EQ(cards.Kind(), akSystemEvent);
  EXPECT_EQ(cards.Event(), 1);
  // EventData holds only frame and slot, so the models 1 and 20 must have been looked up in the
  // board table.
  EXPECT_EQ(cards.Cards, (std::vector<TAlarmCard>{{1, 3, 1}, {1, 4, 20}}));
  EXPECT_EQ(cards.IdSchedule.toInt(), 1);
  EXPECT_TRUE(cards.IdMacroOff.isNull());
  EXPECT_EQ(cards.ConflictAction, 2);
  EXPECT_FALSE(cards.DataDamaged());

  TBookAlarmEdit audio(*book, 3);
  EXPECT_EQ(audio.Kind(), akAudioModulation);
  EXPECT_EQ(audio.Threshold, 4);
  EXPECT_EQ(audio.Lines, std::vector<int>{3});

  // Damaged data, and a monitored line that is gone.
  Exec("UPDATE AlarmFunctions SET EventData = '0103zz' WHERE IdAlarmFunction = 1");
  Exec("UPDATE AlarmFunctions SET EventData = '0000020009' WHERE IdAlarmFunction = 2");
  TBookAlarmEdit damaged(*book, 1);
  EXPECT_TRUE(damaged.DataDamaged());
  EXPECT_EQ(damaged.Cards, (std::vector<TAlarmCard>{{1, 3, 1}}));
  TBookAlarmEdit gone(*book, 2);
  EXPECT_TRUE(gone.DataDamaged());
  EXPECT_EQ(gone.Lines, std::vector<int>{2});
  // An id that is not in the book throws, so callers must be ready for an alarm deleted since it
  // was listed.
  EXPECT_THROW(TBookAlarmEdit(*book, 42), EBookError);
}

TEST_F(BookAlarm, OkChecksOfNameEventAndLists) {
  // The id -1 opens a new alarm that has no row until Save.
  TBookAlarmEdit edit(*book, -1);
  // Both first checks run.
  EXPECT_EQ(edit.Refusals(), (QStringList{"You must indicate an alarm name!", "Please select a System Event!"}));
  edit.Name = "Alarm";
  edit.SetEvent(8);  // a stored unsupported event is no choice
  EXPECT_EQ(edit.Refusals(), QStringList{"Please select a System Event!"});
  edit.Name = "Al#arm";
  // Event 4 takes no cards, so from here on only the name can cause a refusal.
  edit.SetEvent(4);
  EXPECT_EQ(edit.Refusals(), QStringList{"An alarm name or description cannot hold \"#\"."});
  // One character over the limit of 30.
  edit.Name = QString(31, 'x');
  EXPECT_EQ(edit.Refusals(), QStringList{"An alarm name or description has at most 30 characters."});
  edit.Name = "Alarm";
  EXPECT_TRUE(edit.Refusals().isEmpty());

  struct Case {
    const char* what;
    int event;
    std::vector<TAlarmCard> cards;
    QString error;
    QString data;
  };
  // Event 2 accepts slots 3 and 6 of frame 1 but refuses one more card from frame 2, while event 3
  // may span frames. The last row keeps a card in the list under an event that has none: it raises
  // no error and is left out of the stored data.
  const std::vector<Case> cases{
      {"event 1 without cards", 1, {}, "At least must add a board.", ""},
      {"event 1 over two frames",
       1,
       {{1, 3, 1}, {2, 3, 20}},
       "Can not define this kind of alarm using two or more frames",
       ""},
      {"event 2 in one frame", 2, {{1, 3, 1}, {1, 6, 20}}, "", "01030106"},
      {"event 2 over two frames",
       2,
       {{1, 3, 1}, {1, 6, 20}, {2, 3, 20}},
       "Can not define this kind of alarm using two or more frames",
       ""},
      {"event 3 over two frames", 3, {{1, 3, 1}, {2, 3, 20}}, "", "01030203"},
      {"event 23 needs a card", 23, {}, "At least must add a board.", ""},
      {"event 4 has no cards", 4, {{1, 3, 1}}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit.SetEvent(c.event);
    edit.Cards = c.cards;
    EXPECT_EQ(edit.ListError(), c.error);
    // Data is only compared for accepted lists; a refused list is not meant to be stored.
    if (c.error.isEmpty()) {
      EXPECT_EQ(edit.EventData(), c.data);
    }
  }
  edit.SetKind(akAudioModulation);
  EXPECT_EQ(edit.ListError(), "At least must add a line to audio modulation list");
}

TEST_F(BookAlarm, ChangingTheEventOrKind) {
  TBookAlarmEdit edit(*book, 1);
  // An unsaved card, added to show that changing the event discards edits to the list.
  edit.Cards.push_back({2, 5, 1});
  // Another event with cards reads the stored cards again.
  edit.SetEvent(3);
  EXPECT_EQ(edit.Cards, (std::vector<TAlarmCard>{{1, 3, 1}, {1, 4, 20}}));
  // Event 11 switches the kind.
  edit.SetEvent(11);
  EXPECT_EQ(edit.Kind(), akAudioModulation);

  // An audio alarm switched to "System Event" loses its event and data.
  TBookAlarmEdit audio(*book, 2);
  audio.SetKind(akSystemEvent);
  EXPECT_EQ(audio.Event(), 0);
  EXPECT_EQ(audio.Refusals(), QStringList{"Please select a System Event!"});
  audio.SetEvent(1);
  // The stored text "000002" belongs to the audio format and must not be read as cards once the
  // kind has changed.
  EXPECT_TRUE(audio.Cards.empty());
  audio.SetEvent(4);
  QString error;
  // The first argument lists the lines to leave out of the stored data; an alarm without lines
  // passes an empty list.
  ASSERT_TRUE(audio.Save({}, error)) << error.toStdString();
  EXPECT_EQ(Row(2), "4|Quiet out||null|2|0|0|null||0");
}

TEST_F(BookAlarm, LinesUnderAnotherThresholdAreLeftOut) {
  TBookAlarmEdit edit(*book, -1);
  edit.Name = "Watch";
  edit.SetKind(akAudioModulation);
  edit.Threshold = 4;  // "-40"
  edit.Lines = {2, 3, 1, 2};
  // Line 2 is watched at "-60" by alarm 2; line 3 at "-40" may be shared.
  EXPECT_EQ(edit.ConflictingLines(), std::vector<int>{2});
  EXPECT_EQ(edit.EventData(edit.ConflictingLines()), "0400030001");
  EXPECT_EQ(edit.EventData(), "040002000300010002");
  QString error;
  ASSERT_TRUE(edit.Save(edit.ConflictingLines(), error)) << error.toStdString();
  EXPECT_EQ(edit.Id(), 5);
  // The description was never set and is stored as NULL, not as an empty text.
  EXPECT_EQ(Row(5), "11|Watch|null|null|null|0|0|null|0400030001|0");

  // An alarm does not conflict with itself.
  TBookAlarmEdit own(*book, 2);
  own.Threshold = 1;
  EXPECT_TRUE(own.ConflictingLines().empty());
  own.Lines.push_back(3);
  EXPECT_EQ(own.ConflictingLines(), std::vector<int>{3});
}

TEST_F(BookAlarm, WritingFailsWholeAndRefusesLinesNoLongerThere) {
  const QString before = Dump();
  TBookAlarmEdit edit(*book, 3);
  edit.Lines.push_back(1);
  // The line disappears after the working copy has taken it, so Save has to look in the book again
  // instead of relying on what was loaded.
  Exec("DELETE FROM LogicLines WHERE IdLogicLine = 1");
  QString error;
  EXPECT_FALSE(edit.Save({}, error));
  EXPECT_TRUE(error.contains("logic line 1")) << error.toStdString();
  // Left out, it is not needed.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'In')");
  EXPECT_EQ(Dump(), before);
  // Makes the database itself refuse the update, to show that its message reaches the caller and
  // that nothing is left half written.
  Exec("CREATE TRIGGER NoAlarms BEFORE UPDATE ON AlarmFunctions BEGIN SELECT RAISE(ABORT, 'read only'); END");
  EXPECT_FALSE(edit.Save({}, error));
  EXPECT_TRUE(error.contains("read only"));
  Exec("DROP TRIGGER NoAlarms");
  EXPECT_EQ(Dump(), before);
  TBookAlarmEdit gone(*book, 4);
  Exec("DELETE FROM AlarmFunctions WHERE IdAlarmFunction = 4");
  // The row vanished after loading. Save must fail and must not bring the alarm back as a new row.
  EXPECT_FALSE(gone.Save({}, error));
  EXPECT_EQ(Row(4), "none");
}

// ---- The alarm dialog ------------------------------------------------------------

TEST_F(BookAlarm, DialogShowsStoredAlarms) {
  {
    // The second argument is the master frame and the third the alarm's id, with -1 for a new
    // alarm.
    TfmBookAlarmFunction dialog(*book, 1, 1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Book Alarm & Warning Function");
    EXPECT_EQ(ComboItems(dialog.cbSchedule), QStringList{"Nights"});
    EXPECT_EQ(ComboItems(dialog.cbMacroOn), (QStringList{"Alpha", "Zeta"}));
    // The list is sorted by name, so macro 1 stands second; the selection has to go by id, not by
    // position.
    EXPECT_EQ(dialog.cbMacroOn->currentText(), "Zeta");
    EXPECT_EQ(dialog.cbMacroOff->currentIndex(), -1);
    EXPECT_EQ(dialog.edInitDelay->value(), 100);
    EXPECT_TRUE(dialog.rbConflict[2]->isChecked());
    EXPECT_TRUE(dialog.rbSystemEvent->isChecked());
    EXPECT_EQ(dialog.pgKind->currentIndex(), 0);
    EXPECT_EQ(dialog.cbEvent->currentData().toInt(), 1);
    // Events without support are missing from the list, which is why a stored one, such as alarm
    // 4's event 8, cannot be selected when it is opened.
    for (int id : {7, 8, 9, 10, 12}) EXPECT_EQ(dialog.cbEvent->findData(id), -1) << id;
    EXPECT_GE(dialog.cbEvent->findData(11), 0);
    EXPECT_TRUE(dialog.paCards->isVisible());
    ASSERT_EQ(dialog.grCards->rowCount(), 2);
    EXPECT_EQ(dialog.grCards->item(0, 0)->text(), "Main [10.0.0.1]");
    EXPECT_EQ(dialog.grCards->item(1, 1)->text(), "R - 4");
    EXPECT_FALSE(dialog.lbDelayNote->isVisible());
    EXPECT_TRUE(Script().Texts().isEmpty());
  }
  {
    TfmBookAlarmFunction dialog(*book, 1, 3);
    dialog.show();
    EXPECT_TRUE(dialog.rbAudio->isChecked());
    EXPECT_EQ(dialog.pgKind->currentIndex(), 1);
    EXPECT_EQ(dialog.cbThreshold->currentText(), "-40");
    ASSERT_EQ(dialog.lbLines->count(), 1);
    EXPECT_EQ(dialog.lbLines->item(0)->text(), "Studio");
    EXPECT_TRUE(dialog.lbDelayNote->isVisible());
  }
  // A stored event the list does not offer.
  TfmBookAlarmFunction clock(*book, 1, 4);
  clock.show();
  EXPECT_EQ(Script().Texts(), QStringList{"Event not supported"});
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Warning);
  // Cancel is the only button because the message merely informs; the dialog still opens, with no
  // event chosen.
  EXPECT_EQ(Script().shown[0].buttons, MsgDlgButtons{mbCancel});
  EXPECT_FALSE(clock.paCards->isVisible());
  EXPECT_EQ(clock.cbEvent->currentIndex(), -1);
}

// An event is chosen by its description: one as long as its field
// (SystemEvents.Description, 100 characters of words) shows whole in the
// list, the window as wide as it needs.
TEST_F(BookAlarm, AnEventDescriptionAsLongAsItsFieldShowsWhole) {
  QString description = QStringLiteral("Card Failure");
  while (description.size() < 100) description += QStringLiteral(" Main Studio Programme Feed");
  // The text grows by 27 characters a turn from 12 to 120, so it is cut to fill the field exactly.
  description.truncate(100);
  ExecSql(Kernel(), QStringLiteral("UPDATE SystemEvents SET Description = ? WHERE IdSystemEvent = 1"), {description});
  TfmBookAlarmFunction dialog(*book, 1, 1);
  dialog.show();
  // The layout is measured only once the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_EQ(dialog.cbEvent->currentText(), description);
  EXPECT_EQ(LayoutFindings(dialog), "");
}

TEST_F(BookAlarm, NewCardAlarmThroughTheDialog) {
  QString pickerFrame;
  int pickerRows = 0;
  // The script is registered before the dialog opens, because ShowBookAlarmFunction returns only
  // when the dialog has closed.
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookAlarmFunction*>(w);
    ASSERT_NE(dialog, nullptr);
    // OK on an empty form reports the missing name and the missing event together and leaves the
    // dialog open, so the script can go on.
    dialog->btOK->click();
    QTest::keyClicks(dialog->edName, "DSP");
    Q_EMIT dialog->edName->editingFinished();
    EXPECT_EQ(dialog->edAlias->text(), "DSP");  // the name copied
    const int dsp = dialog->cbEvent->findData(5);
    dialog->cbEvent->setCurrentIndex(dsp);
    // Changing the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the signal is emitted by hand.
    Q_EMIT dialog->cbEvent->activated(dsp);
    dialog->btOK->click();
    // The picker on the master frame with model 20; every card chosen.
    OnNextModal([&](QWidget* p) {
      auto* picker = qobject_cast<TfmSelelectFrameBoards*>(p);
      ASSERT_NE(picker, nullptr);
      pickerFrame = picker->cbFrame->currentText();
      pickerRows = picker->grid->model()->rowCount();
      // Lifts the frame filter after the rows were counted, so that frame 2's model 20 card is
      // selected too and the dialog itself has to drop it.
      picker->FilterBoards(-1);
      picker->grid->selectAll();
      picker->btOK->click();
    });
    dialog->btAddBoard->click();
    EXPECT_EQ(dialog->grCards->rowCount(), 2);  // frame 2's card left out
    // Removes the card in slot 4, which leaves slot 6 of frame 1 and thus "0106" in the stored
    // row.
    dialog->grCards->setCurrentCell(0, 0);
    dialog->btDeleteBoard->click();
    dialog->rbConflict[1]->setChecked(true);
    dialog->cbMacroOff->setCurrentIndex(dialog->cbMacroOff->findText("Alpha"));
    dialog->cbSchedule->setCurrentIndex(0);
    // A schedule is chosen and cleared again, so the row must hold NULL and not the first
    // schedule's id.
    dialog->btClearSchedule->click();
    dialog->btOK->click();
  });
  EXPECT_TRUE(ShowBookAlarmFunction(*book, 1, -1));
  EXPECT_EQ(Script().Texts(), (QStringList{"You must indicate an alarm name!", "Please select a System Event!",
                                           "At least must add a board."}));
  EXPECT_EQ(Script().shown[2].type, MsgDlgType::Error);
  EXPECT_EQ(pickerFrame, "Main [10.0.0.1]");
  EXPECT_EQ(pickerRows, 2);  // frame 1's two DSP cards
  EXPECT_EQ(Row(5), "5|DSP|DSP|null|2|0|0|null|0106|1");
}

TEST_F(BookAlarm, ThresholdQuestionDecidesTheSave) {
  const QString before = Dump();
  // The same steps run for each answer to the question, so only the answer decides whether the
  // book changes.
  auto script = [](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookAlarmFunction*>(w);
    dialog->cbThreshold->setCurrentIndex(4);
    // The line list: a microphone-free pick of "Out" and "In".
    OnNextModal([](QWidget* p) {
      auto* picker = qobject_cast<TfmSelectLogicLine*>(p);
      ASSERT_NE(picker, nullptr);
      EXPECT_TRUE(picker->paFilter->isVisible());
      picker->grid->selectAll();
      picker->btOK->click();
    });
    dialog->btAddLine->click();
    EXPECT_EQ(dialog->lbLines->count(), 4);  // Studio, then In, Out, Studio by name
    dialog->lbLines->setCurrentRow(3);
    dialog->btRemoveLine->click();
    dialog->btOK->click();
    // When the answer leaves the dialog open it is cancelled here, since the modal call would
    // otherwise not return.
    if (dialog->isVisible()) dialog->btCancel->click();
  };
  // No and Cancel both have to leave the whole book as it was.
  for (int answer : {mrNo, mrCancel}) {
    SCOPED_TRACE(answer);
    Script().Reset();
    Script().answers = {answer};
    OnNextModal(script);
    EXPECT_FALSE(ShowBookAlarmFunction(*book, 1, 3));
    EXPECT_EQ(Script().Texts(), QStringList{kThresholdQuestion});
    EXPECT_EQ(Script().shown[0].buttons, mbYesNoCancel);
    EXPECT_EQ(Dump(), before);
  }
  Script().Reset();
  Script().answers = {mrYes};
  OnNextModal(script);
  EXPECT_TRUE(ShowBookAlarmFunction(*book, 1, 3));
  // Line 2 is watched at "-60" by alarm 2: left out. The empty description
  // took the name when the name edit lost the focus.
  EXPECT_EQ(Row(3), "11|Quiet studio|Quiet studio|null|null|0|0|null|0400030001|1");
}

TEST_F(BookAlarm, SwitchingKindsInTheDialog) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookAlarmFunction*>(w);
    // click is used and not setChecked, because it also emits clicked, as a user's choice does.
    dialog->rbSystemEvent->click();
    EXPECT_EQ(dialog->pgKind->currentIndex(), 0);
    EXPECT_EQ(dialog->cbEvent->currentIndex(), -1);
    // Choosing event 11 goes back to the audio page.
    const int audio = dialog->cbEvent->findData(11);
    dialog->cbEvent->setCurrentIndex(audio);
    Q_EMIT dialog->cbEvent->activated(audio);
    EXPECT_TRUE(dialog->rbAudio->isChecked());
    EXPECT_EQ(dialog->pgKind->currentIndex(), 1);
    dialog->rbSystemEvent->click();
    const int power = dialog->cbEvent->findData(4);
    dialog->cbEvent->setCurrentIndex(power);
    Q_EMIT dialog->cbEvent->activated(power);
    EXPECT_FALSE(dialog->paCards->isVisible());
    dialog->btOK->click();
  });
  EXPECT_TRUE(ShowBookAlarmFunction(*book, 1, 2));
  // The macro and the empty description survive the change of kind; only the event and its data
  // are replaced.
  EXPECT_EQ(Row(2), "4|Quiet out||null|2|0|0|null||0");

  // Escape after changes writes nothing; an alarm that is gone says so.
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookAlarmFunction*>(w);
    dialog->edName->setText("Changed");
    dialog->btDeleteBoard->click();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowBookAlarmFunction(*book, 1, 1));
  EXPECT_EQ(Dump(), before);
  Script().Reset();
  // No script is registered for this call: the missing alarm has to be reported by a message,
  // without the dialog opening.
  EXPECT_FALSE(ShowBookAlarmFunction(*book, 1, 42));
  EXPECT_EQ(Script().Texts(), QStringList{"The alarm function is no longer in the book."});
}

TEST_F(BookAlarm, DamagedDataIsSaidOnOpening) {
  Exec("UPDATE AlarmFunctions SET EventData = '0103zz' WHERE IdAlarmFunction = 1");
  const QString before = Dump();
  OnNextModal([](QWidget* w) { qobject_cast<TfmBookAlarmFunction*>(w)->btCancel->click(); });
  EXPECT_FALSE(ShowBookAlarmFunction(*book, 1, 1));
  // The damage is reported once on opening, and cancelling leaves the damaged text in the book
  // untouched.
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Warning);
  EXPECT_EQ(Dump(), before);
}

// ---- Panic functions -----------------------------------------------------------------

class BookPanic : public BookAlarm {
 protected:
  // Builds on the alarm fixture's book and adds a macro with access profile 77, the one profile
  // that the replaced check refuses. Macro 3 must therefore never be offered.
  void SetUp() override {
    BookAlarm::SetUp();
    Exec("INSERT INTO Macros (IdMacro, Name, IdAccessProfile) VALUES (3, 'Beta', 77)");
    Exec(
        "INSERT INTO PanicFunctions (IdPanicFunction, Name, Alias, IdMacroToFire, IdAccessProfile) VALUES "
        "(1, 'Stop', 'all stop', 1, 5)");
    // BookSetupTest is shared by the whole program, so the previous function is kept and put back
    // in TearDown; otherwise later tests would run with this rule.
    savedTest = BookSetupTest;
    BookSetupTest = [](int profile) { return profile != 77; };
  }
  void TearDown() override { BookSetupTest = savedTest; }
  // Hides the alarm fixture's Row and reads PanicFunctions, with the same "null" and "none"
  // conventions.
  std::string Row(int id) {
    QSqlQuery q = OpenSql(
        Book(), "SELECT Name, Alias, IdMacroToFire, IdAccessProfile FROM PanicFunctions WHERE IdPanicFunction = ?",
        {id});
    if (!q.next()) return "none";
    QStringList values;
    for (int i = 0; i < 4; ++i) values << (q.value(i).isNull() ? "null" : q.value(i).toString());
    return values.join('|').toStdString();
  }
  std::function<bool(int)> savedTest;
};

TEST_F(BookPanic, ChecksAndWorkingCopy) {
  TBookPanicEdit edit(*book, -1);
  struct Case {
    QString name;
    QString alias;
    int macro;
    QString refusal;
  };
  // A name of blanks counts as empty, and a macro of -1 means that none is chosen. Validate
  // returns the refusal text, and an empty text when the function may be saved.
  for (const Case& c :
       std::vector<Case>{{" ", "", 1, "Empty Panic Name"},
                         {"P", "", -1, "Empty Panic Macro"},
                         {"P#", "", 1, "A panic name or description cannot hold \"#\"."},
                         {"P", QString(31, 'a'), 1, "A panic name or description has at most 30 characters."},
                         {"P", "", 1, ""}}) {
    SCOPED_TRACE(c.refusal.toStdString());
    edit.Name = c.name;
    edit.Alias = c.alias;
    edit.IdMacro = c.macro;
    EXPECT_EQ(edit.Validate(), c.refusal);
  }
  QString error;
  // The checks above accept any chosen macro id; whether it exists is only found out when saving,
  // and a failed save adds no row.
  edit.IdMacro = 9;  // a macro that is not in the book
  EXPECT_FALSE(edit.Save(error));
  EXPECT_EQ(Row(2), "none");
  edit.IdMacro = 2;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  EXPECT_EQ(Row(edit.Id()), "P||2|null");
  TBookPanicEdit stored(*book, 1);
  EXPECT_EQ(stored.Alias, "all stop");
  stored.IdMacro = 2;
  ASSERT_TRUE(stored.Save(error));
  // Only the macro changes. The working copy has to carry the stored access profile through, while
  // a new function gets NULL.
  EXPECT_EQ(Row(1), "Stop|all stop|2|5");  // its access profile is kept
  EXPECT_THROW(TBookPanicEdit(*book, 42), EBookError);
}

TEST_F(BookPanic, EnterAnywhereActsAsOk) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookPanicFunction*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Book Panic Function");
    EXPECT_EQ(dialog->focusWidget(), dialog->edName);
    // Only the macros the user may set up, by name, the first chosen.
    EXPECT_EQ(ComboItems(dialog->cbMacro), (QStringList{"Alpha", "Zeta"}));
    EXPECT_EQ(dialog->cbMacro->currentText(), "Alpha");
    // Return with an empty name runs the same check as the OK button, so the dialog stays open and
    // keeps the focus on its work.
    QTest::keyClick(dialog->edName, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->edName, "Evacuate");
    QTest::keyClick(dialog->cbMacro, Qt::Key_Enter);
  });
  EXPECT_TRUE(ShowBookPanicFunction(*book, -1));
  EXPECT_EQ(Script().Texts(), QStringList{"Empty Panic Name"});
  // Macro 2 is "Alpha", the first of the permitted macros by name, which was stored without being
  // picked.
  EXPECT_EQ(Row(2), "Evacuate||2|null");

  // A stored function shows its macro; without any macro it is refused.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookPanicFunction*>(w);
    EXPECT_EQ(dialog->edAlias->text(), "all stop");
    EXPECT_EQ(dialog->cbMacro->currentText(), "Zeta");
    // Takes away the selection, which a user could not leave empty by picking from the list, to
    // reach the refusal for a missing macro.
    dialog->cbMacro->setCurrentIndex(-1);
    QTest::keyClick(dialog->edAlias, Qt::Key_Return);
    dialog->btCancel->click();
  });
  const QString before = Dump();
  Script().Reset();
  EXPECT_FALSE(ShowBookPanicFunction(*book, 1));
  EXPECT_EQ(Script().Texts(), QStringList{"Empty Panic Macro"});
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace talmaro::test
