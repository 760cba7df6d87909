// Bad input from the databases: empty settings columns, slots and line
// numbers outside their ranges, boards of unknown models and names with the
// field separator give the default or a clear refusal naming the board.

#include "setup/config/GeneratorTestSupport.h"

#include <functional>

namespace talmaro::test {
namespace {

class BadInputTest : public GeneratorTest {
 protected:
  void SetUp() override {
    fx.StartFrame();
    ana = fx.AddBoard(1, 1);
    fx.AddLogicLine(QStringLiteral("In"), 1, {fx.AddPhysicLine(ana, 1, 1, QStringLiteral("In"))});
    fx.AddLogicLine(QStringLiteral("Out"), 2, {fx.AddPhysicLine(ana, 2, 1, QStringLiteral("Out"))});
  }
  // A board with a used input and output line.
  int Used(int slot, int model) {
    const int id = fx.AddBoard(slot, model);
    fx.AddPhysicLine(id, 1, 1, QStringLiteral("I%1").arg(slot));
    fx.AddPhysicLine(id, 2, 1, QStringLiteral("O%1").arg(slot));
    return id;
  }
  int ana = 0;
};

TEST_F(BadInputTest, EmptySettingsColumnsReadAsTheirDefaults) {
  const int madi = Used(4, 11);
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET InterMadi1 = NULL, is64 = NULL, AutoBackup = NULL, BackupSlot = NULL, "
                          "Bandwidth1 = NULL, idSatBoard1 = NULL WHERE IdBoard = ?"),
           {madi});
  fx.ExecK(QStringLiteral("UPDATE Board SET Backup = NULL, BackupSlot = NULL, BackupGroup = NULL"));
  fx.ExecK(QStringLiteral("UPDATE QX401 SET Gain = NULL, Phase = NULL"));
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET VuMeters = NULL, IdRoutingMode = NULL, DisplayText = NULL"));
  auto gen = Build();
  ASSERT_EQ(gen->Backs()->Count(), 2);
  // The MADI card without its first interface takes no positions.
  EXPECT_EQ(std::get<TQX411_12Data>((*gen->Backs())[1].CardData).Channels1, 0);
  EXPECT_EQ(Lines(gen->LInputs()).section(QLatin1Char('#'), 1, 1), QStringLiteral("In"));
}

TEST_F(BadInputTest, ABoardOfAModelTheKernelDoesNotKnowIsRefusedByName) {
  const int odd = Used(5, 1);
  fx.ExecK(QStringLiteral("UPDATE Board SET BoardModel = 77 WHERE IdBoard = ?"), {odd});
  EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your physical Lines Configuration."));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Board [Slot-5]: the kernel does not know its model 77.")});
}

TEST_F(BadInputTest, SlotsAndLineNumbersOutsideTheirRangesBuildWithoutFault) {
  // A link card in a front position, beyond the slot table.
  const int front = fx.AddBoard(30, 13);
  fx.inst.Kernel().ResizeQX413Lines(front, 4);
  fx.ExecK(QStringLiteral("UPDATE QX413 SET Channels = 4 WHERE IdBoard = ?"), {front});
  fx.AddPhysicLine(front, 1, 1, QStringLiteral("Link"));
  // A kernel line numbered far beyond the card's model.
  fx.ExecK(QStringLiteral("UPDATE KernelPhysicalLine SET LineNumber = 300 WHERE IdBoard = ? AND LineNumber = 2"),
           {ana});
  fx.AddPhysicLine(ana, 1, 4, QStringLiteral("Far"));
  auto gen = Build();
  EXPECT_EQ(gen->Backs()->Count(), 2);
  EXPECT_EQ((*gen->Inputs())[1].TDM, 299);

  // Its automatic backup names a slot no frame has.
  fx.ExecK(QStringLiteral("UPDATE QX413 SET AutoBackup = -1, BackupSlot = 40 WHERE IdBoard = ?"), {front});
  EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your AutoBackup configuration."));
  EXPECT_EQ(messages.last(), QStringLiteral("Board [Slot-30] need Backup Board!"));
}

TEST_F(BadInputTest, NamesWithTheFieldSeparatorLoseIt) {
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Name = 'A#B'"));
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET DisplayText = 'X#Y'"));
  auto gen = Build();
  EXPECT_EQ(Lines(gen->Inputs()).section(QLatin1Char('#'), 1, 1), QStringLiteral("AB"));
  EXPECT_EQ(Lines(gen->Outputs()).section(QLatin1Char('#'), 1, 1), QStringLiteral("AB"));
  EXPECT_EQ(Lines(gen->LInputs()).section(QLatin1Char('#'), 1, 1), QStringLiteral("XY"));
}

}  // namespace
}  // namespace talmaro::test
