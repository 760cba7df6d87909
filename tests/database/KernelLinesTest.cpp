// The line layouts of every card family and the resizing of lines when a
// card's settings change.

#include <functional>

#include "database/SqlHelpers.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

class KernelLines : public KernelTest {
 protected:
  int rack = 0;
  void SetUp() override {
    KernelTest::SetUp();
    rack = AddRack(QStringLiteral("Main"));
  }
};

struct LayoutCase {
  const char* name;
  int model;
  // Runs on the freshly added board, whose creation layout is the starting point. Cases that call
  // a resize twice test the step from one size to the next.
  std::function<void(TdmKernel&, int board)> change;
  // The complete layout, so a line left over or added by mistake fails the case. An empty text
  // means that the board has no lines.
  const char* lines;
};

TEST_F(KernelLines, Layouts) {
  const auto none = [](TdmKernel&, int) {};
  const LayoutCase cases[] = {
      // The models with fixed counts keep their creation layout.
      {"analogue 4/4", 1, none, "1-4:I1 5-8:O1"},
      {"digital 8/8", 2, none, "1-8:I2 9-16:O2"},
      {"microphone", 3, none, "1-4:I3 5-8:O3"},
      {"analogue inputs", 4, none, "1-8:I1"},
      {"analogue outputs", 5, none, "1-8:O1"},
      {"analogue 8/8", 9, none, "1-8:I1 9-16:O1"},
      {"intercom panels", 10, none, "1-8:I7 9-16:O7"},
      {"IP audio", 18, none, "1-8:I5 9-16:O5"},
      {"MADI one interface", 11, none, "1-64:I4 65-128:O4"},
      {"MADI two interfaces", 226, none, "1-128:I4 129-256:O4"},
      {"microphone inputs", 243, none, "1-4:I3"},
      {"controller card", 30, none, ""},
      // Link card: outputs 1024 above.
      {"link card grows", 13, [](TdmKernel& k, int b) { k.ResizeQX413Lines(b, 2); }, "1-2:I8 1025-1026:O8"},
      {"link card shrinks", 13,
       [](TdmKernel& k, int b) {
         k.ResizeQX413Lines(b, 2);
         k.ResizeQX413Lines(b, 1);
       },
       "1:I8 1025:O8"},
      {"link card to 0", 13,
       [](TdmKernel& k, int b) {
         // A count of 0 removes the outputs as well as the inputs, and the board itself stays.
         k.ResizeQX413Lines(b, 5);
         k.ResizeQX413Lines(b, 0);
       },
       ""},
      {"AoIP card", 14, [](TdmKernel& k, int b) { k.ResizeQX414Lines(b, 3); }, "1-3:I8 65-67:O8"},
      {"AoIP card full", 24, [](TdmKernel& k, int b) { k.ResizeQX414Lines(b, 64); }, "1-64:I8 65-128:O8"},
      {"AoIP card shrinks", 24,
       [](TdmKernel& k, int b) {
         // Here the outputs begin 64 above the inputs. Going from 64 to 62 removes 63 and 64 and,
         // on the output side, 127 and 128.
         k.ResizeQX414Lines(b, 64);
         k.ResizeQX414Lines(b, 62);
       },
       "1-62:I8 65-126:O8"},
      {"VoIP card", 19, [](TdmKernel& k, int b) { k.ResizeQX419Lines(b, 2); }, "1-2:I7 21-22:O7"},
      // Inputs end where the outputs begin.
      {"VoIP card at most 20", 19, [](TdmKernel& k, int b) { k.ResizeQX419Lines(b, 25); }, "1-20:I7 21-40:O7"},
      // Multiplexer card.
      {"multiplexer", 15, [](TdmKernel& k, int b) { k.ResizeQX415Lines(b, 8, 4, 0); }, "1-8:I5 65-68:O5"},
      {"multiplexer fewer outputs", 15,
       [](TdmKernel& k, int b) {
         // The arguments are inputs, outputs and data bit rate. Inputs and outputs are resized
         // apart from each other: this case drops 67 and 68 and leaves 1-8 alone.
         k.ResizeQX415Lines(b, 8, 4, 0);
         k.ResizeQX415Lines(b, 8, 2, 0);
       },
       "1-8:I5 65-66:O5"},
      {"multiplexer fewer inputs", 15,
       [](TdmKernel& k, int b) {
         k.ResizeQX415Lines(b, 8, 4, 0);
         k.ResizeQX415Lines(b, 6, 4, 0);
       },
       "1-6:I5 65-68:O5"},
      {"multiplexer data pair once", 15,
       [](TdmKernel& k, int b) {
         // Any bit rate above 0 here gives one data pair, input 129 and output 130. The change
         // from 64 to 128 must find the pair already there and not add a second one.
         k.ResizeQX415Lines(b, 2, 2, 64);
         k.ResizeQX415Lines(b, 2, 2, 128);
       },
       "1-2:I5 65-66:O5 129:I6 130:O6"},
      {"multiplexer data pair removed", 15,
       [](TdmKernel& k, int b) {
         // A bit rate of 0 takes the data pair away and leaves the audio lines alone.
         k.ResizeQX415Lines(b, 2, 2, 64);
         k.ResizeQX415Lines(b, 2, 2, 0);
       },
       "1-2:I5 65-66:O5"},
      // Ethernet card: n = bit rate rounded up to 192, divided by 192.
      {"Ethernet default", 16, [](TdmKernel&, int) {}, "1:I6 2:O6"},
      {"Ethernet 200", 16, [](TdmKernel& k, int b) { k.ResizeQX416DataLines(b, 200); }, "1-2:I6 3-4:O6"},
      {"Ethernet 384 keeps them", 16,
       [](TdmKernel& k, int b) {
         k.ResizeQX416DataLines(b, 200);
         k.ResizeQX416DataLines(b, 384);
       },
       "1-2:I6 3-4:O6"},
      {"Ethernet 0", 16, [](TdmKernel& k, int b) { k.ResizeQX416DataLines(b, 0); }, ""},
      {"Ethernet 577", 16, [](TdmKernel& k, int b) { k.SetQX416MaxBitRate(b, 577); }, "1-4:I6 5-8:O6"},
      // Commentary control unit card.
      {"CU unit 1", 17, [](TdmKernel& k, int b) { k.ResizeQX417Lines(b, 0, true, false); }, "1-6:I7 25-31:O7"},
      {"CU unit 2", 17, [](TdmKernel& k, int b) { k.ResizeQX417Lines(b, 0, false, true); }, "9-14:I7 33-39:O7"},
      {"CU 5 messages", 17, [](TdmKernel& k, int b) { k.ResizeQX417Lines(b, 5, false, false); }, "17-24:I7"},
      {"CU 3 messages", 17, [](TdmKernel& k, int b) { k.ResizeQX417Lines(b, 3, false, false); }, "17-20:I7"},
      {"CU at most 8 messages", 17, [](TdmKernel& k, int b) { k.ResizeQX417Lines(b, 13, false, false); }, "17-24:I7"},
      {"CU both units and messages", 17,
       [](TdmKernel& k, int b) {
         // Each unit has 6 inputs and 7 outputs in a range of its own, and the message lines start
         // at 17. In these cases 3 or 4 messages give 4 lines, while 5, 8 or 13 give 8.
         k.ResizeQX417Lines(b, 8, true, true);
         k.ResizeQX417Lines(b, 8, true, true);  // nothing added twice
       },
       "1-6:I7 9-14:I7 17-24:I7 25-31:O7 33-39:O7"},
      {"CU unit 1 off, fewer messages", 17,
       [](TdmKernel& k, int b) {
         // Unit 1 loses 1-6 and 25-31, and the messages shrink from 8 lines to 4, while unit 2
         // keeps its lines. Each part is thus handled by itself within one call.
         k.ResizeQX417Lines(b, 8, true, true);
         k.ResizeQX417Lines(b, 4, false, true);
       },
       "9-14:I7 17-20:I7 33-39:O7"},
      // Router card: interface i from (i - 1) x 1024 + 1, outputs 5120 above.
      {"router interface 3", 113, [](TdmKernel& k, int b) { k.ResizeQXRVLNInterfaceLines(b, 3, 4); },
       "2049-2052:I1 7169-7172:O1"},
      {"router interface 3 shrinks", 113,
       [](TdmKernel& k, int b) {
         // Interface 1 gets three lines only to show that resizing interface 3 does not reach into
         // its range. For interface 3 the inputs start at 2 x 1024 + 1 = 2049 and the outputs at
         // 2049 + 5120 = 7169.
         k.ResizeQXRVLNInterfaceLines(b, 1, 3);
         k.ResizeQXRVLNInterfaceLines(b, 3, 4);
         k.ResizeQXRVLNInterfaceLines(b, 3, 2);
       },
       "1-3:I1 2049-2050:I1 5121-5123:O1 7169-7170:O1"},
      {"router interface 5", 113, [](TdmKernel& k, int b) { k.ResizeQXRVLNInterfaceLines(b, 5, 2); },
       "4097-4098:I1 9217-9218:O1"},
      {"router interface 6 does not exist", 113, [](TdmKernel& k, int b) { k.ResizeQXRVLNInterfaceLines(b, 6, 2); },
       ""},
      // MADI cards: the 64/56 mode and the interfaces.
      {"two interfaces to 56", 226,
       [](TdmKernel& k, int b) { k.UpdateQXMADILines(b, 226, true, true, true, true, false, true); },
       "1-56:I4 65-120:I4 129-184:O4 193-248:O4"},
      {"two interfaces back to 64", 226,
       [](TdmKernel& k, int b) {
         // After the model, the first two flags remove the lines of interfaces 1 and 2, the next
         // two add them, and the fifth chooses 64 or 56 lines. A change of mode therefore removes
         // and adds at once.
         k.UpdateQXMADILines(b, 226, true, true, true, true, false, true);
         k.UpdateQXMADILines(b, 226, true, true, true, true, true, true);
       },
       "1-128:I4 129-256:O4"},
      {"one interface to 56", 11,
       [](TdmKernel& k, int b) { k.UpdateQXMADILines(b, 11, true, false, true, false, false, true); },
       "1-56:I4 65-120:O4"},
      {"interface 2 off", 12,
       [](TdmKernel& k, int b) { k.UpdateQXMADILines(b, 12, false, true, false, false, true, false); },
       "1-64:I4 129-192:O4"},
      {"interface 2 on again in 56 mode", 12,
       [](TdmKernel& k, int b) {
         // Interface 1 is not touched and keeps its 64 lines, while interface 2 comes back with
         // 56. Its inputs 65-120 join 1-64 in the text, and its outputs 193-248 join 129-192.
         k.UpdateQXMADILines(b, 12, false, true, false, false, true, false);
         k.UpdateQXMADILines(b, 12, false, false, false, true, false, false);
       },
       "1-120:I4 129-248:O4"},
      {"interface 1 off", 12,
       [](TdmKernel& k, int b) { k.UpdateQXMADILines(b, 12, true, false, false, false, true, false); },
       "65-128:I4 193-256:O4"},
      {"one interface off and on", 225,
       [](TdmKernel& k, int b) {
         // On a card with one interface the outputs start at 65 and not at 129. Removing and
         // adding it again must give the creation layout.
         k.UpdateQXMADILines(b, 225, true, false, false, false, true, false);
         k.UpdateQXMADILines(b, 225, false, false, true, false, true, false);
       },
       "1-64:I4 65-128:O4"},
      // Satellite channel counts of a MADI interface.
      {"satellite channels", 12,
       [](TdmKernel& k, int b) {
         // Takes the lines of both interfaces away first, so that the channel counts below build
         // them up from nothing.
         k.UpdateQXMADILines(b, 12, true, true, false, false, true, false);
         // Each interface keeps its fixed start whatever the count. Ten channels on interface 1
         // give 1-10 and 129-138, and five on interface 2 give 65-69 and 193-197.
         k.SetMadiChannelCount(b, 10, 1);
         k.SetMadiChannelCount(b, 5, 2);
       },
       "1-10:I4 65-69:I4 129-138:O4 193-197:O4"},
      {"satellite channels fewer", 12,
       [](TdmKernel& k, int b) {
         k.UpdateQXMADILines(b, 12, true, true, false, false, true, false);
         k.SetMadiChannelCount(b, 10, 1);
         k.SetMadiChannelCount(b, 5, 2);
         // From 10 down to 4 removes 5-10 and 133-138. The 0 for interface 2 in the next call
         // clears that interface and leaves the first alone.
         k.SetMadiChannelCount(b, 4, 1);
         k.SetMadiChannelCount(b, 0, 2);
       },
       "1-4:I4 129-132:O4"},
      {"satellite channels one interface", 11,
       [](TdmKernel& k, int b) {
         k.UpdateQXMADILines(b, 11, true, false, false, false, true, false);
         k.SetMadiChannelCount(b, 3, 1);
         k.SetMadiChannelCount(b, 3, 2);  // it has no second interface
       },
       "1-3:I4 65-67:O4"},
      {"satellite channels at most 64", 225,
       [](TdmKernel& k, int b) {
         k.UpdateQXMADILines(b, 225, true, false, false, false, true, false);
         // 70 is cut to 64. Input 65 and above would otherwise run into the outputs of this card.
         k.SetMadiChannelCount(b, 70, 1);
       },
       "1-64:I4 65-128:O4"},
  };
  int slot = 0;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a board of its own in the next slot, so no case sees the lines of another.
    const int board = kernel().AddBoard(rack, ++slot, c.model);
    // Stops the whole table if the board was not added, because the changes and the comparison
    // need its id.
    ASSERT_GT(board, 0);
    c.change(kernel(), board);
    EXPECT_EQ(Lines(board), QString::fromLatin1(c.lines));
  }
}

TEST_F(KernelLines, MadiLineCounts) {
  struct Case {
    int model;
    bool is64;
    int lines;
  };
  // Models 11 and 225 have one interface and models 12 and 226 have two, so the 56 mode gives 56
  // or 2 x 56 = 112. A model that is not a MADI card gives 0 in either mode.
  for (const Case& c :
       {Case{11, true, 64}, Case{11, false, 56}, Case{225, true, 64}, Case{225, false, 56}, Case{12, true, 128},
        Case{12, false, 112}, Case{226, true, 128}, Case{226, false, 112}, Case{13, true, 0}, Case{3, false, 0}})
    EXPECT_EQ(TdmKernel::MadiLineCount(c.model, c.is64), c.lines) << c.model << " " << c.is64;

  // MadiLineCount works from the model alone, whereas CountMadiLines counts the lines the board
  // has in the table, so it follows the change to 56 and the deletions below.
  const int two = kernel().AddBoard(rack, 1, 12);
  EXPECT_EQ(kernel().CountMadiLines(two, 1), 64);
  EXPECT_EQ(kernel().CountMadiLines(two, 2), 64);
  kernel().UpdateQXMADILines(two, 12, true, true, true, true, false, true);
  EXPECT_EQ(kernel().CountMadiLines(two, 1), 56);
  EXPECT_EQ(kernel().CountMadiLines(two, 2), 56);
  // The larger of the input and output counts.
  Exec(QStringLiteral("DELETE FROM KernelPhysicalLine WHERE IdBoard = ? AND LineNumber BETWEEN 1 AND 10"), {two});
  EXPECT_EQ(kernel().CountMadiLines(two, 1), 56);
  // Takes 12 outputs, which leaves 44 against 46 inputs, so the inputs now decide.
  Exec(QStringLiteral("DELETE FROM KernelPhysicalLine WHERE IdBoard = ? AND LineNumber BETWEEN 129 AND 140"), {two});
  EXPECT_EQ(kernel().CountMadiLines(two, 1), 46);
  const int one = kernel().AddBoard(rack, 2, 11);
  EXPECT_EQ(kernel().CountMadiLines(one, 1), 64);
  // An interface that the card does not have counts as 0 lines.
  EXPECT_EQ(kernel().CountMadiLines(one, 2), 0);
  EXPECT_EQ(kernel().GetBoardModelOf(one), 11);
  EXPECT_EQ(kernel().GetBoardModelOf(9999), -1);
}

// An Ethernet card's bit rate goes to the multiplexer card linked to it.
TEST_F(KernelLines, EthernetBitRateReachesItsMultiplexer) {
  const int ethernet = kernel().AddBoard(rack, 1, 16);
  const int mux = kernel().AddBoard(rack, 2, 15);
  const int other = kernel().AddBoard(rack, 3, 15);
  // Writes the settings straight to the table, so no lines exist yet. The call below has to read
  // the channel counts from here to build them, and finds the card through QX416Link.
  Exec(QStringLiteral("UPDATE QX415 SET InChannels = 3, OutChannels = 2, QX416Link = ? WHERE IdBoard = ?"),
       {ethernet, mux});
  kernel().ApplyQX416BitRateToLinks(ethernet, 128);
  EXPECT_EQ(Value(QStringLiteral("SELECT MaxBitRate FROM QX415 WHERE IdBoard = ?"), {mux}).toInt(), 128);
  // 3 inputs, 2 outputs and the data pair, because the bit rate is above 0. The other multiplexer
  // is not linked and stays without lines.
  EXPECT_EQ(Lines(mux), QStringLiteral("1-3:I5 65-66:O5 129:I6 130:O6"));
  EXPECT_EQ(Lines(other), QString());
  // Asked with the Ethernet card's id, but the answer is the Link column of the multiplexer that
  // points to it.
  EXPECT_EQ(kernel().GetQX415Link(ethernet), 0);
  Exec(QStringLiteral("UPDATE QX415 SET Link = 1 WHERE IdBoard = ?"), {mux});
  EXPECT_EQ(kernel().GetQX415Link(ethernet), 1);
  // An Ethernet card without a multiplexer changes nothing.
  const QString before = Dump();
  kernel().ApplyQX416BitRateToLinks(9999, 64);
  EXPECT_EQ(Dump(), before);
}

// A resize that fails half-way leaves the card's lines as they were.
TEST_F(KernelLines, AResizeIsOneChange) {
  const int board = kernel().AddBoard(rack, 1, 13);
  kernel().ResizeQX413Lines(board, 4);
  const QString before = Dump();
  Exec(
      QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON KernelPhysicalLine WHEN NEW.LineNumber = 1500 "
                     "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
  EXPECT_THROW(kernel().ResizeQX413Lines(board, 512), EDatabaseError);
  // The trigger is still in place, so this compares only what the resize left behind. Lines added
  // before the failure would show up here.
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Lines(board), QStringLiteral("1-4:I8 1025-1028:O8"));
}

TEST_F(KernelLines, SingleLineInsert) {
  // A model without lines of its own, so the two inserted ones are the whole layout.
  const int board = kernel().AddBoard(rack, 1, 20);
  // The arguments after the board are line number, type and direction, with 1 for an input and 2
  // for an output.
  kernel().InsertKernelLine(board, 7, 2, 1);
  kernel().InsertKernelLine(board, 8, 2, 2);
  EXPECT_EQ(Lines(board), QStringLiteral("7:I2 8:O2"));
}

}  // namespace
}  // namespace talmaro::test
