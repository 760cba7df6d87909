// The transport map: rx.cfg and tx.cfg of QX413 and MADI cards, the second
// transport slot, stored TDM IO values, and the fuller frame's golden files.

#include "setup/config/GeneratorTestSupport.h"

#include "database/udmKernel.h"

namespace talmaro::test {
namespace {

class GenerateTransportTest : public GeneratorTest {};

TEST_F(GenerateTransportTest, CrosspointsOfAQX413CardAndItsOwnChannels) {
  fx.BuildStandard();
  const int qx = fx.AddTransportCard(4, 10);
  const int linkIn = fx.PhysicLineNamed(QStringLiteral("Link In 1"));
  const int linkOut = fx.PhysicLineNamed(QStringLiteral("Link Out 1"));
  // Received: an input (TDM IO 2) and, failing an input, an output of the
  // carried kernel line (TDM IO 1); a logic input, its first layer (TDM IO
  // 1: a logic line counts as an output).
  fx.AddTransportCrosspoint(linkIn, fx.PhysicLineNamed(QStringLiteral("ANA IN 2")), false);
  fx.AddTransportCrosspoint(linkIn, fx.PhysicLineNamed(QStringLiteral("DIG OUT 4")), false);
  fx.AddTransportCrosspoint(linkIn, fx.playout, true);
  // Sent: an output (TDM IO 1), an input in its stead (TDM IO 0), a logic
  // output (TDM IO 0) with a stored TDM IO that wins.
  fx.AddTransportCrosspoint(linkOut, fx.PhysicLineNamed(QStringLiteral("ANA OUT 1")), false);
  fx.AddTransportCrosspoint(linkOut, fx.PhysicLineNamed(QStringLiteral("ANA IN 1")), false);
  fx.AddTransportCrosspoint(linkOut, fx.transmitter, true, 5);
  auto gen = Build();
  ASSERT_NE(gen->RX(), nullptr);
  int start = -1;
  for (const TMxBoardItem* b : gen->Boards())
    if (b->IdBoard == qx) start = b->TDMStart;
  ASSERT_EQ(start, 12);
  // Inputs: ANA IN 1, ANA IN 2, Mic#1, ...; outputs: ANA OUT 1, DIG OUT 3,
  // DIG OUT 4, ... The first pass by direction, slot, model and line. Then
  // the card's channels: those no crosspoint sends carry the card's own
  // positions from its TDM start; channel 8, which the crosspoints send
  // (the TX channel counts from the model's base, 1016 for the QX413), is
  // received on TDM position 8.
  EXPECT_EQ(Lines(gen->RX()).toStdString(),
            "3#0#2#1\n3#0#1#2\n3#0#2#1\n"
            "3#0#12#1\n3#1#13#1\n3#2#14#1\n3#3#15#1\n3#4#16#1\n3#5#17#1\n3#6#18#1\n3#7#19#1\n3#8#8#0\n3#9#20#1");
  EXPECT_EQ(Lines(gen->TX()).toStdString(),
            "3#8#0#0\n3#8#1#5\n3#8#0#1\n"
            "3#0#12#0\n3#1#13#0\n3#2#14#0\n3#3#15#0\n3#4#16#0\n3#5#17#0\n3#6#18#0\n3#7#19#0\n3#9#20#0");
}

TEST(GenerateTransport, SecondTransportSlotIsTheHighestOfExactlyTwoActiveQX413Cards) {
  struct TCase {
    const char* What;
    std::vector<std::pair<int, int>> Boards;  // slot, model (after the standard three)
    std::vector<int> Backups;                 // slots of backup cards
    int Expected;                             // GetSecondTransportSlot(13)
  };
  const std::vector<TCase> cases = {
      // The frame's routing DSP card sits in slot 20.
      {"one card", {{4, 13}}, {}, 0},
      {"two, the second highest", {{4, 13}, {21, 13}}, {}, 21},
      {"two, another card (the DSP card) higher", {{4, 13}, {6, 13}}, {}, 0},
      {"three", {{4, 13}, {5, 13}, {21, 13}}, {}, 0},
      {"three, one a backup", {{4, 13}, {5, 13}, {21, 13}}, {5}, 21},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ConfigFixture f;
    f.StartFrame();
    for (const auto& [slot, model] : c.Boards) f.AddBoard(slot, model);
    for (int slot : c.Backups) f.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE RackSlot = ?"), {slot});
    TdmGenerateMXConfig gen(&f.inst.Engine(), &f.inst.Kernel());
    EXPECT_EQ(gen.GetSecondTransportSlot(13), c.Expected);
  }
}

TEST_F(GenerateTransportTest, SecondOfTwoQX413CardsInTheHighestSlotTurnsItsDirections) {
  // Both cards carry a physical input and output: only the second's items
  // take the turned values.
  fx.BuildStandard();
  // The second card above the frame's routing DSP card (slot 20).
  for (int slot : {4, 21}) {
    const int id = fx.AddBoard(slot, 13);
    fx.inst.Kernel().ResizeQX413Lines(id, 1);
    fx.ExecK(QStringLiteral("UPDATE QX413 SET Channels = 1 WHERE IdBoard = ?"), {id});
    const int in = fx.AddPhysicLine(id, 1, 1, QStringLiteral("In %1").arg(slot));
    const int out = fx.AddPhysicLine(id, 2, 1, QStringLiteral("Out %1").arg(slot));
    fx.AddTransportCrosspoint(in, fx.PhysicLineNamed(QStringLiteral("ANA IN 1")), false);
    fx.AddTransportCrosspoint(out, fx.PhysicLineNamed(QStringLiteral("ANA IN 1")), false);
  }
  auto gen = Build();
  // The cards' own channels: the same rule by slot.
  EXPECT_EQ(Lines(gen->RX()).toStdString(), "3#0#0#2\n20#0#0#1\n3#0#12#1\n20#0#13#2");
  EXPECT_EQ(Lines(gen->TX()).toStdString(), "3#8#0#0\n20#8#0#1\n3#0#12#0\n20#0#13#1");
}

TEST_F(GenerateTransportTest, MadiCardSendsTheChannelsOfPositionsSentElsewhere) {
  fx.StartFrame();
  const int madi = fx.AddBoard(1, 12);
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET InterMadi1 = -1, InterMadi2 = -1 WHERE IdBoard = ?"), {madi});
  for (int n = 1; n <= 3; ++n) {
    fx.AddPhysicLine(madi, 1, n, QStringLiteral("M In %1").arg(n));
    fx.AddPhysicLine(madi, 2, n, QStringLiteral("M Out %1").arg(n));
  }
  fx.AddPhysicLine(madi, 1, 66, QStringLiteral("M2 In 2"));
  fx.AddPhysicLine(madi, 2, 65, QStringLiteral("M2 Out 1"));
  // The card's third output (channel 2) sends the first output line
  // (position 0): channel 0, which sends nothing itself, gets an item.
  fx.AddTransportCrosspoint(fx.PhysicLineNamed(QStringLiteral("M Out 3")),
                            fx.PhysicLineNamed(QStringLiteral("M Out 1")), false);
  auto gen = Build();
  const TMxBoardItem* card = gen->Boards().at(0);
  const auto& data = std::get<TQX411_12Data>(card->CardData);
  ASSERT_EQ(card->TDMStart, 0);
  ASSERT_GE(data.Channels1, 3);
  ASSERT_GE(data.Channels2, 1);
  // Second interface: channel 64 + c is tested against position S + c, and
  // its item numbered after the first interface's channels.
  EXPECT_EQ(Lines(gen->TX()).toStdString(),
            QStringLiteral("0#2#0#1\n0#0#0#0\n0#64#%1#0").arg(data.Channels1).toStdString());
  EXPECT_EQ(gen->RX()->Count(), 0);
}

TEST_F(GenerateTransportTest, ALineTheFrameDoesNotHoldGoesOutAsPositionMinusOne) {
  fx.BuildStandard();
  fx.AddTransportCard(4, 2);
  // A router line of the analogue card has no place in the line files.
  const int router = fx.AddPhysicLine(fx.boards[1], 2, 2, QStringLiteral("Router Out"));
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Router = -1 WHERE IdPhysicLine = ?"), {router});
  struct TCase {
    const char* Trans;
    int Normal;
    bool IO;
    bool Sent;         // a TX item, else an RX item
    const char* Item;  // the first item of its file
  };
  for (const TCase& c :
       {TCase{"Link Out 1", router, false, true, "3#8#-1#1"}, TCase{"Link In 1", router, false, false, "3#0#-1#1"},
        TCase{"Link In 1", fx.monitor, true, false, "3#0#-1#1"}}) {
    SCOPED_TRACE(c.Trans);
    fx.ExecB(QStringLiteral("DELETE FROM TransportCrosspoints"));
    fx.AddTransportCrosspoint(fx.PhysicLineNamed(QString::fromLatin1(c.Trans)), c.Normal, c.IO);
    messages.clear();
    auto gen = Build();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    const QStringList items = c.Sent ? gen->TX()->GetLines() : gen->RX()->GetLines();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().toStdString(), c.Item);
  }
}

TEST_F(GenerateTransportTest, FullerFrameMatchesItsGoldenFiles) {
  fx.BuildCrosspointFrame();
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("MAXCHECKSUM"), QStringLiteral("1"));
  auto gen = Build();
  ExpectGolden(QStringLiteral("crosspointframe"), *gen,
               {QStringLiteral("crosspoints.cfg"), QStringLiteral("lcrosspoints.cfg"), QStringLiteral("local.cfg"),
                QStringLiteral("matrix.cfg"), QStringLiteral("tx.cfg"), QStringLiteral("rx.cfg"),
                QStringLiteral("inputs.cfg"), QStringLiteral("outputs.cfg"), QStringLiteral("linputs.cfg"),
                QStringLiteral("loutputs.cfg"), QStringLiteral("back.cfg")});
}

}  // namespace
}  // namespace talmaro::test
