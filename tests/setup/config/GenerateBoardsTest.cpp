// The "Backs" step: board order, TDM starts, TDM needs, backup boards and
// their pairing, backup groups and MAC filters, as tables of small frames.

#include "setup/config/GeneratorTestSupport.h"

#include <functional>

#include "database/udmKernel.h"

namespace talmaro::test {
namespace {

// Checks how the generator lays out the boards of a frame. Each test starts from a fresh frame,
// adds boards and rows to the databases and lets Build run the generator, then compares the
// back.cfg lines, the backup groups, the MAC filters or the board items with expected values.
// Where a configuration must be refused, Refusal gives the error text and messages the reports
// that came with it. Slots are counted from 1 in the databases and from 0 in the generated lines.
// All rows must be in place before Build, and a card's lines must exist before UseLines looks for
// them.
class GenerateBoardsTest : public GeneratorTest {
 public:
  void SetUp() override { fx.StartFrame(); }
  // A board with a physical line on its first input and its first output,
  // where it has them (so that it is laid out), answering its IdBoard.
  int UsedBoard(int slot, int model) {
    const int id = fx.AddBoard(slot, model);
    UseLines(id);
    return id;
  }
  // Asks for the board's lines on each side (1 input, 2 output) before using one, so a card with a
  // single side gets one physical line and no error. A card whose lines are made by a resize call
  // needs that call first.
  void UseLines(int id) {
    for (int io : {1, 2})
      if (fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE IdBoard = ? AND IOType = ?"),
                    {id, io})
              .toInt() > 0)
        fx.AddPhysicLine(id, io, 1, QStringLiteral("L%1 %2").arg(id).arg(io));
  }
  // Slot # model # TDM start of every back.cfg line.
  static QString Starts(const TdmGenerateMXConfig& gen) {
    // Keeps fields 0 to 2 of each line and joins the boards with a space, so one string compare
    // covers order, slots, models and starts, and a board too many or too few fails as well.
    QStringList out;
    for (const QString& line : gen.Backs()->GetLines()) out.append(line.section(QLatin1Char('#'), 0, 2));
    return out.join(QLatin1Char(' '));
  }
};

struct TBoardCase {
  const char* Name;
  // Gets the test object as well as the fixture: the setups are plain lambdas outside the class
  // and reach UsedBoard and UseLines through it, which is why those are public.
  std::function<void(GenerateBoardsTest&, ConfigFixture&)> Setup;
  const char* Starts;  // slot#model#start of each board in back.cfg order
};

class BoardLayoutTest : public GenerateBoardsTest, public ::testing::WithParamInterface<TBoardCase> {};

TEST_P(BoardLayoutTest, BackCfgOrderAndTdmStarts) {
  GetParam().Setup(*this, fx);
  auto gen = Build();
  EXPECT_EQ(Starts(*gen), QString::fromLatin1(GetParam().Starts));
}

const TBoardCase kBoardCases[] = {
    {"LineCardsBySlot",
     [](GenerateBoardsTest& t, ConfigFixture&) {
       // Slot 3 is added before slot 1 to show that slots and not insertion order decide. The card
       // in slot 1 takes positions 0 to 3, so the one in slot 3 starts at 4.
       t.UsedBoard(3, 3);
       t.UsedBoard(1, 1);
     },
     "0#1#0 2#3#4"},
    {"DigitalCardsOnMultiplesOfFour",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       // A six-line card first: the digital card after it starts at 8.
       fx.ExecK(QStringLiteral("UPDATE BoardModel SET NumInputs = 6, NumOutputs = 6 WHERE IdBoardModel = 1"));
       // Six lines fill positions 0 to 5. The next free one is 6, which is rounded up to 8 for a
       // digital card; that card takes eight, so the second one starts at 16 with no gap.
       t.UsedBoard(1, 1);
       t.UsedBoard(2, 2);
       t.UsedBoard(3, 2);
     },
     "0#1#0 1#2#8 2#2#16"},
    {"TdmOrderClasses",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       const int cu = fx.AddBoard(1, 17);
       // The slots run against the order of the classes on purpose: the control unit sits in slot
       // 1, yet starts at 8, behind the two line cards of four positions each. It takes 12, so the
       // link starts at 20, and the link's 16 channels put the AoIP card at 36.
       fx.ExecK(QStringLiteral("UPDATE QX417 SET CU1Enabled = -1, Messages = 4 WHERE IdBoard = ?"), {cu});
       fx.inst.Kernel().ResizeQX417Lines(cu, 4, true, false);
       t.UseLines(cu);
       t.UsedBoard(2, 1);
       const int link = fx.AddBoard(3, 13);
       fx.inst.Kernel().ResizeQX413Lines(link, 16);
       fx.ExecK(QStringLiteral("UPDATE QX413 SET Channels = 16 WHERE IdBoard = ?"), {link});
       // Neither this card nor the link gets a physical line here, and both are still laid out.
       const int aoip = fx.AddBoard(4, 14);
       fx.ExecK(QStringLiteral("UPDATE QX414 SET Channels = 32 WHERE IdBoard = ?"), {aoip});
       t.UsedBoard(5, 3);
     },
     // line cards, control unit (8 + 4), link (16), AoIP (32).
     "1#1#0 4#3#4 0#17#8 2#13#20 3#14#36"},
    {"TransportLinkComesFirst",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       // The link in slot 5 goes ahead of slot 1, and both start at 0: in transport mode its 16
       // channels do not push the line card back.
       t.UsedBoard(1, 1);
       const int link = fx.AddBoard(5, 13);
       fx.ExecK(QStringLiteral("UPDATE QX413 SET Channels = 16, TransportMode = -1 WHERE IdBoard = ?"), {link});
     },
     "4#13#0 0#1#0"},
    {"BackupBoardGivesItsPositionsBack",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       // The backup board keeps its line in back.cfg, with 65535 in place of a start. Its four
       // positions are free again, so the card in slot 2 starts at 0.
       const int backup = t.UsedBoard(1, 1);
       fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
       t.UsedBoard(2, 1);
     },
     "0#1#65535 1#1#0"},
    {"BackupBoardKeepsThemWithTransportCrosspoints",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       // Same boards as in the case before. The one row in TransportCrosspoints makes the
       // difference: the backup board still shows 65535, but the next card starts at 4 and not at
       // 0.
       const int backup = t.UsedBoard(1, 1);
       fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
       t.UsedBoard(2, 1);
       // It carries the active card's input: a line of the backup card has
       // no place in the line files, and the transport map refuses it.
       fx.ExecB(QStringLiteral("INSERT INTO TransportCrosspoints (NormalLine, TransLine, IO) VALUES (3, 2, 0)"));
     },
     "0#1#65535 1#1#4"},
    {"BackupBoardAfterOthersGivesBackAlways",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       t.UsedBoard(1, 1);
       // The backup board now stands between two others. The first card holds 0 to 3, and the
       // third starts at 4 and not at 8, although TransportCrosspoints has a row here too.
       const int backup = t.UsedBoard(2, 1);
       fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
       t.UsedBoard(3, 1);
       fx.ExecB(QStringLiteral("INSERT INTO TransportCrosspoints (NormalLine, TransLine, IO) VALUES (1, 2, 0)"));
     },
     "0#1#0 1#1#65535 2#1#4"},
    {"UnusedCardsAreLeftOut",
     [](GenerateBoardsTest& t, ConfigFixture& fx) {
       // Added without a physical line, so neither card appears in back.cfg or takes a position.
       // The card in slot 3 keeps its slot number 2 and starts at 0.
       fx.AddBoard(1, 1);
       fx.AddBoard(2, 20);
       t.UsedBoard(3, 1);
     },
     "2#1#0"},
    {"OutputOnlyCard",
     [](GenerateBoardsTest& t, ConfigFixture&) {
       // UseLines finds no input on this card and uses its output alone. That is enough to lay it
       // out, and its eight positions move the next card to 8.
       t.UsedBoard(1, 5);
       t.UsedBoard(2, 1);
     },
     "0#5#0 1#1#8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoardLayoutTest, ::testing::ValuesIn(kBoardCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class MonitorCircuitsTest : public GenerateBoardsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MonitorCircuitsTest, ReservePositionsBeforeTheFirstEthernetCardOnlyWithDspRouting) {
  const bool routing = GetParam();
  UsedBoard(1, 1);
  const int eth = fx.AddBoard(2, 16);
  // The bit rate and the data lines are set before UseLines, which sees just the lines that exist
  // at that moment. This is why the card comes from AddBoard and not from UsedBoard.
  fx.inst.Kernel().SetQX416MaxBitRate(eth, 384);
  fx.inst.Kernel().ResizeQX416DataLines(eth, 384);
  UseLines(eth);
  fx.ExecK(QStringLiteral("INSERT INTO MonCircuits (Name, AUDIO) VALUES ('1', -1), ('2', 0), ('3', -1)"));
  fx.ExecK(QStringLiteral("UPDATE ExternalResources SET Active = ? WHERE IdExternalResource = 3"), {routing ? -1 : 0});
  auto gen = Build();
  // The line card ends at position 3, so the Ethernet card starts at 4 without routing. With
  // routing it starts at 7, three positions later, as many as MonCircuits has rows.
  EXPECT_EQ(gen->Backs()->GetLines().at(1).section(QLatin1Char('#'), 0, 2),
            routing ? QStringLiteral("1#16#7") : QStringLiteral("1#16#4"));
}

INSTANTIATE_TEST_SUITE_P(DspRouting, MonitorCircuitsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(GenerateBoardsTest, BackupGroupsAndMacFilters) {
  const int a = UsedBoard(4, 3);
  const int b = UsedBoard(7, 3);
  const int c = UsedBoard(8, 1);
  fx.ExecK(QStringLiteral("UPDATE Board SET BackupGroup = 2 WHERE IdBoard IN (?, ?)"), {a, b});
  fx.ExecK(QStringLiteral("UPDATE Board SET BackupGroup = 1 WHERE IdBoard = ?"), {c});
  const int eth = fx.AddBoard(9, 16);
  fx.inst.Kernel().SetQX416MaxBitRate(eth, 192);
  fx.inst.Kernel().ResizeQX416DataLines(eth, 192);
  fx.AddPhysicLine(eth, 1, 1, QStringLiteral("E"));
  // An address that the kernel does not take ends the test here, before the file is compared. The
  // short one has six digits and comes out filled up with zeros to twelve.
  ASSERT_TRUE(fx.inst.Kernel().AddMacEntry(eth, QStringLiteral("1A2B3C"), true));
  ASSERT_TRUE(fx.inst.Kernel().AddMacEntry(eth, QStringLiteral("AABBCCDDEEFF"), false));
  auto gen = Build();
  // Slots 4 and 7 share a group and give 3#6; slot 8 is alone in its group and gives 7. The group
  // numbers are not written, and group 2 comes before group 1, so the lines do not go by rising
  // number.
  EXPECT_EQ(Lines(gen->Groups()), QStringLiteral("3#6\n7"));
  EXPECT_EQ(Lines(gen->Macs()), QStringLiteral("8#0#0000001A2B3C\n8#1#AABBCCDDEEFF"));
}

// Three boards ask for group 2. Slot 4 drops out because it has a backup slot and slot 5 because
// it is that backup, which leaves slot 6, written as 5. The settings line of slot 4 must end in 4,
// its backup slot counted from 0.
TEST_F(GenerateBoardsTest, BoardsWithAnAutomaticBackupDoNotJoinGroups) {
  const int a = UsedBoard(4, 3);
  const int b = UsedBoard(5, 3);
  const int c = UsedBoard(6, 3);
  fx.ExecK(QStringLiteral("UPDATE Board SET BackupGroup = 2 WHERE IdBoard IN (?, ?, ?)"), {a, b, c});
  // A names slot 5 as its backup: neither joins the group.
  fx.ExecK(QStringLiteral("UPDATE Board SET BackupSlot = 5 WHERE IdBoard = ?"), {a});
  auto gen = Build();
  EXPECT_EQ(Lines(gen->Groups()), QStringLiteral("5"));
  // The board's own backup slot reaches its settings record.
  EXPECT_TRUE(gen->Backs()->GetLines().at(0).endsWith(QStringLiteral("#1#4")));
}

// A MADI master in slot 4 and its automatic backup board in slot 5.
class PairingTest : public GenerateBoardsTest {
 protected:
  // The sound pair is (5, 4, true): each card names the other's slot, counted from 1, and the
  // second is flagged as a backup board. The backup card gets no physical line, so channels found
  // on it later must come from the master.
  void Pair(int masterPartner, int backupPartner, bool secondIsBackup = true) {
    master = UsedBoard(4, 11);
    backup = fx.AddBoard(5, 11);
    fx.ExecK(QStringLiteral("UPDATE QXMADI SET AutoBackup = -1, BackupSlot = ? WHERE IdBoard = ?"),
             {masterPartner, master});
    fx.ExecK(QStringLiteral("UPDATE QXMADI SET AutoBackup = -1, BackupSlot = ? WHERE IdBoard = ?"),
             {backupPartner, backup});
    if (secondIsBackup) fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
  }
  // Board ids, 0 until Pair has run.
  int master = 0, backup = 0;
};

TEST_F(PairingTest, ASoundPairGivesTheBackupTheMastersStartAndSettings) {
  Pair(5, 4);
  // Changed on the master's row alone and after Pair, so a false Fiber1 on the backup item shows
  // that the settings were copied.
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET Fiber1 = 0 WHERE IdBoard = ?"), {master});
  auto gen = Build();
  // Stops the test before the items are indexed. It also shows that the backup card is laid out
  // although it has no physical line.
  ASSERT_EQ(gen->Boards().size(), 2u);
  const TMxBoardItem& b = *gen->Boards()[1];
  EXPECT_EQ(b.IdBoard, backup);
  EXPECT_TRUE(b.CopiedFromMaster);
  EXPECT_EQ(b.TDMStart, gen->Boards()[0]->TDMStart);
  // Throws if the item holds another card's data, which fails the test.
  const auto& data = std::get<TQX411_12Data>(b.CardData);
  EXPECT_FALSE(data.Fiber1);
  EXPECT_EQ(data.Channels1, 1);
  // The backup card's outputs are the master's: none of its own.
  EXPECT_EQ(gen->Outputs()->Count(), 1);
}

// One wrong pairing: the arguments for Pair and the single message expected from it.
struct TPairFault {
  const char* Name;
  int MasterPartner, BackupPartner;
  bool SecondIsBackup;
  const char* Message;
};

class PairingFaultTest : public PairingTest, public ::testing::WithParamInterface<TPairFault> {};

TEST_P(PairingFaultTest, RefusedWithTheSlotCountedFromOne) {
  const TPairFault& c = GetParam();
  Pair(c.MasterPartner, c.BackupPartner, c.SecondIsBackup);
  EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your AutoBackup configuration."));
  EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.Message)});
}

// Each row changes one argument of the sound pair. The message names slot 4, the master's, even
// where the backup card's row holds the wrong slot.
const TPairFault kPairFaults[] = {
    {"MasterNamesAThirdSlot", 9, 4, true, "Board [Slot-4] need Backup Board!"},
    {"BackupNamesAThirdSlot", 5, 9, true, "Board [Slot-4] need Backup Board!"},
    {"PartnerIsNoBackupBoard", 5, 4, false, "Board [Slot-4] need Backup Board!"},
    {"SlotOutsideTheFrame", 30, 4, true, "Board [Slot-4] need Backup Board!"},
};
INSTANTIATE_TEST_SUITE_P(Cases, PairingFaultTest, ::testing::ValuesIn(kPairFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PairingTest, ABackupPairedWithABackupNeedsAMaster) {
  Pair(5, 4);
  // With both cards flagged, each names a proper partner but neither is a master, so the message
  // differs from the one for a missing backup board.
  fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {master});
  EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your AutoBackup configuration."));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Backup Board [Slot-4] need Master Board!")});
}

TEST_F(GenerateBoardsTest, MultiplexBandwidthBeyondTheLinkIsRefused) {
  const int mpx = fx.AddBoard(1, 15);
  fx.ExecK(QStringLiteral("UPDATE QX415 SET Link = 0, MaxBitRate = 2048 WHERE IdBoard = ?"), {mpx});
  fx.inst.Kernel().ResizeQX415Lines(mpx, 0, 0, 2048);
  // One data line that asks for the card's whole MaxBitRate of 2048 is enough for the refusal
  // while Link is 0.
  const int data = fx.AddPhysicLine(mpx, 1, 1, QStringLiteral("Data"));
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET BitRate = 2048 WHERE IdPhysicLine = ?"), {data});
  EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your Multiplex configuration."));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Full Multiplex Band Width!")});
}

TEST_F(GenerateBoardsTest, EthernetLinkedToTheFirstSlotTakesEightBlocksWhenFull) {
  // The obvious fault: a multiplexer card in slot 1 has LinkSlot 0, like no
  // link at all; the link itself decides.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("ETHER_MPX_FULL"), QStringLiteral("1"));
  const int mpx = fx.AddBoard(1, 15);
  const int eth = fx.AddBoard(2, 16);
  fx.inst.Kernel().SetQX416MaxBitRate(eth, 384);
  fx.inst.Kernel().ResizeQX416DataLines(eth, 384);
  UseLines(eth);
  // The link is stored on the multiplexer's row and holds the Ethernet card's board id, not its
  // slot. The multiplexer's lines are resized after this and used after that.
  fx.ExecK(QStringLiteral("UPDATE QX415 SET QX416Link = ?, MaxBitRate = 384 WHERE IdBoard = ?"), {eth, mpx});
  fx.inst.Kernel().ResizeQX415Lines(mpx, 2, 2, 384);
  UseLines(mpx);
  // The data lines of both cards carry logic lines, which the links between
  // the two cards join (the multiplexer's are its third line of each side).
  for (const auto& [board, nth] : {std::pair{mpx, 3}, std::pair{eth, 2}})
    for (int io : {1, 2})
      fx.AddLogicLine(QStringLiteral("Data %1 %2").arg(board).arg(io), io,
                      {fx.AddPhysicLine(board, io, nth, QStringLiteral("D%1 %2").arg(board).arg(io))});
  auto gen = Build();
  // Looked up by model, so the test does not depend on the order of the boards.
  const TMxBoardItem* ethernet = nullptr;
  for (const TMxBoardItem* b : gen->Boards())
    if (b->Model == 16) ethernet = b;
  ASSERT_NE(ethernet, nullptr);
  // Linked and LinkSlot are checked together because 0 is a real slot here: slot 1 counted from 0.
  // Code that took LinkSlot 0 for no link would not reach the eight blocks.
  EXPECT_TRUE(ethernet->Linked);
  EXPECT_EQ(ethernet->LinkSlot, 0);
  EXPECT_EQ(ethernet->MpxBlocks, 8);
}

}  // namespace
}  // namespace talmaro::test
