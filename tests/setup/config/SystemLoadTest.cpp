// The hardware load: each card family's settings record, counts, channel
// positions, links and frame addresses, on one kernel with a card of each
// family.

#include <gtest/gtest.h>

#include "database/udmKernel.h"
#include "setup/config/MxHardware.h"
#include "setup/config/udmSystemLoad.h"
#include "support/db/ConfigFixture.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// Stores card settings through SQL and checks what the loader turns them into. A typical test adds
// a card by slot and model, overwrites its row in that card's table, then compares the loaded
// record with worked values. SetUp starts the frame first, and Load binds a loader to the
// fixture's engine, so loader and SQL see the same kernel. A row must therefore be written before
// the call that reads it. The copy test at the end works on plain records and needs no fixture.
class SystemLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { fx.StartFrame(); }
  TdmSystemLoad Load() { return TdmSystemLoad(&fx.inst.Engine()); }
  ConfigFixture fx;
};

TEST_F(SystemLoadTest, LineCardsGiveTheirGainsFrequenciesAndMicrophoneSettings) {
  struct TCase {
    int Model;
    std::vector<int> In, Out;
  };
  // Gains are stored in dB (-12..12) and handed over as 12 - dB.
  for (const TCase& c : {TCase{1, {24, 11, 12, 0}, {10, 12, 12, 12}}, TCase{4, {24, 11, 12, 0}, {}},
                         TCase{5, {12, 12, 12, 12}, {24, 11, 12, 0}}}) {
    SCOPED_TRACE(c.Model);
    // The three cards stay in the same frame, so each model gets a slot of its own; slots 4 and 5
    // are left for the cards below.
    const int id = fx.AddBoard(c.Model == 1 ? 1 : c.Model == 4 ? 2 : 3, c.Model);
    fx.ExecK(QStringLiteral("UPDATE QX401 SET Gain = CASE LineNumber WHEN 1 THEN -12 WHEN 2 THEN 1 WHEN 4 THEN 12 "
                            "WHEN 5 THEN 2 ELSE 0 END WHERE IdBoard = ?"),
             {id});
    const TQX401Data d = Load().LoadQX401Settings(id);
    EXPECT_EQ(d.InputGains, c.In);
    EXPECT_EQ(d.OutputGains, c.Out);
  }

  const int dig = fx.AddBoard(4, 2);
  fx.ExecK(QStringLiteral("UPDATE QX402 SET Frequency = CASE WHEN LineNumber <= 2 THEN 2 WHEN LineNumber <= 4 THEN 0 "
                          "ELSE NULL END WHERE IdBoard = ?"),
           {dig});
  EXPECT_EQ(Load().LoadQX402Settings(dig).Frequencies, (std::vector<int>{2, 0}));

  const int mic = fx.AddBoard(5, 3);
  fx.ExecK(QStringLiteral("UPDATE QX403 SET Gain = LineNumber, Phantom = (LineNumber = 2) * -1, MicType = 2 "
                          "WHERE IdBoard = ?"),
           {mic});
  const TQX403Data m = Load().LoadQX403Settings(mic);
  EXPECT_EQ(m.Gains, (std::vector<int>{11, 10, 9, 8}));
  EXPECT_EQ(m.Phantoms, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(m.Lines, (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(SystemLoadTest, LinkCardsConvertTheirStoredSettings) {
  const int madi = fx.AddBoard(1, 12);
  // 193 is just past 192 and comes back as 384, while 0 stays 0. The backup slot is stored from 1
  // and handed over from 0, so 3 becomes 2.
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET Bandwidth1 = 193, Bandwidth2 = 0, BackupSlot = 3, AutoBackup = -1 "
                          "WHERE IdBoard = ?"),
           {madi});
  const TQX411_12Data md = Load().LoadQXMADISettings(madi);
  EXPECT_EQ(md.Bandwidth1, 384);
  EXPECT_EQ(md.Bandwidth2, 0);
  EXPECT_EQ(md.BackupSlot, 2);
  EXPECT_TRUE(md.AutoBackup);
  EXPECT_FALSE(md.IsSatellite);

  const int mpx = fx.AddBoard(2, 15);
  fx.ExecK(QStringLiteral("UPDATE QX415 SET Link = 2, InChannels = 3, OutChannels = 5, MaxBitRate = 400 "
                          "WHERE IdBoard = ?"),
           {mpx});
  // This loader is made before the cards below are added and still finds them, so settings must be
  // read at each call, not kept from construction.
  TdmSystemLoad load = Load();
  EXPECT_EQ(load.LoadQX415Settings(mpx).Link, 3);
  EXPECT_EQ(load.GetQX415Channels(mpx), 5);
  // The bit rate of 400 takes 3 slots, added to the 5 passed in.
  EXPECT_EQ(load.AddQX415Slots(mpx, 5), 8);
  // The minimum of 8 replaces the 3 slots the bit rate needs: 5 + 8 = 13.
  EXPECT_EQ(load.AddQX415SlotsMin(mpx, 5, 8), 13);
  EXPECT_EQ(load.AddQX415Slots(madi, 5), 5);  // no multiplexer row

  const int link = fx.AddBoard(3, 13);
  fx.ExecK(QStringLiteral("UPDATE QX413 SET Pattern = -1, Channels = 64, Bandwidth = 1920 WHERE IdBoard = ?"), {link});
  EXPECT_EQ(load.LoadQX413Settings(link).PatternChannels, 54);

  const int cu = fx.AddBoard(4, 17);
  fx.ExecK(QStringLiteral("UPDATE QX417 SET Messages = 6 WHERE IdBoard = ?"), {cu});
  // With the flag true, 2 of the 6 messages are reserved and 4 stay free; with false all 6 are
  // free.
  const TQX417Data onIs = load.LoadQX417Settings(cu, true);
  EXPECT_EQ(onIs.ReservedMessages, 2);
  EXPECT_EQ(onIs.FreeMessages, 4);
  EXPECT_EQ(load.LoadQX417Settings(cu, false).FreeMessages, 6);

  const int rvln = fx.AddBoard(5, 113);
  fx.ExecK(QStringLiteral("INSERT INTO QXRVLN (IdBoard, Interface, Channels) VALUES (?, 2, 64)"), {rvln});
  const TQXRVLNData r = load.LoadQXRVLNSettings(rvln);
  EXPECT_EQ(r.Channels, (std::array<int, 5>{0, 64, 0, 0, 0}));
  EXPECT_EQ(r.Addresses[0], QStringLiteral("0.0.0.0"));
}

TEST_F(SystemLoadTest, ACardWithoutItsSettingsRowGetsAnEmptyRecord) {
  const int link = fx.AddBoard(1, 13);
  fx.ExecK(QStringLiteral("DELETE FROM QX413 WHERE IdBoard = ?"), {link});
  const TQX413Data d = Load().LoadQX413Settings(link);
  EXPECT_EQ(d.Channels, 0);
  EXPECT_FALSE(d.TransportMode);
  // Slots are handed over from 0, so "no backup" has to be -1; 0 would mean the first slot.
  EXPECT_EQ(d.BackupSlot, -1);
  EXPECT_EQ(Load().GetQX416Slots(link), 0);
}

TEST_F(SystemLoadTest, EthernetLinksMacFiltersAndFrameAddresses) {
  const int mpx = fx.AddBoard(1, 15);
  const int eth = fx.AddBoard(2, 16);
  const int other = fx.AddBoard(3, 16);
  // The link is kept in the multiplexer's row and holds the Ethernet card's board id, so finding
  // the slot means searching for the row that points at the card.
  fx.ExecK(QStringLiteral("UPDATE QX415 SET QX416Link = ? WHERE IdBoard = ?"), {eth, mpx});
  fx.inst.Kernel().SetQX416MaxBitRate(eth, 400);
  TdmSystemLoad load = Load();
  bool linked = false;
  // A link to the card in slot 1 answers 0, like no link: Linked tells.
  EXPECT_EQ(load.GetQX416LinkSlot(eth, &linked), 0);
  EXPECT_TRUE(linked);
  // The flag is still true from the call before, so the loader has to clear it itself when there
  // is no link.
  EXPECT_EQ(load.GetQX416LinkSlot(other, &linked), 0);
  EXPECT_FALSE(linked);
  EXPECT_EQ(load.GetQX416Slots(eth), 3);

  ASSERT_TRUE(fx.inst.Kernel().AddMacEntry(eth, QStringLiteral("1A2B3C"), true));
  ASSERT_TRUE(fx.inst.Kernel().AddMacEntry(eth, QStringLiteral("0A0B0C0D0E0F"), false));
  TMxMACList macs;
  load.LoadMacFilters(eth, 1, macs);
  // The fields are the number passed to LoadMacFilters, 0 for an entry added with true or 1 for
  // false, and the address padded with zeros to 12 digits.
  EXPECT_EQ(macs.GetLines(), (QStringList{QStringLiteral("1#0#0000001A2B3C"), QStringLiteral("1#1#0A0B0C0D0E0F")}));

  // The fixture's frame has the cluster address "0.0.0.0".
  EXPECT_EQ(load.GetMainFrameIP(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(load.GetBoardFrameIP(eth), QStringLiteral("127.0.0.1"));
  fx.ExecK(QStringLiteral("UPDATE Rack SET ClusterIP = '10.1.1.1'"));
  EXPECT_EQ(load.GetMainFrameIP(), QStringLiteral("10.1.1.1"));
  EXPECT_EQ(load.GetBoardFrameIP(9999), QString());
}

TEST_F(SystemLoadTest, LastUsedMadiLinesAndInputCounts) {
  const int madi = fx.AddBoard(4, 12);
  auto use = [&](int io, int lineNumber) {
    const int nth = fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE IdBoard = ? AND IOType = ? "
                                             "AND LineNumber <= ?"),
                              {madi, io, lineNumber})
                        .toInt();
    fx.AddPhysicLine(madi, io, nth, QStringLiteral("M%1").arg(lineNumber));
  };
  TdmSystemLoad load = Load();
  EXPECT_EQ(load.GetLastLineUsed(4, false, true), 0);
  use(1, 10);
  use(1, 70);
  use(2, 150);  // output 22 of interface 1
  // Inputs and outputs of the interface count together, and the higher one wins: 22 over 10.
  EXPECT_EQ(load.GetLastLineUsed(4, false, true), 22);
  EXPECT_EQ(load.GetLastLineUsed(4, true, true), 6);
  // The last argument picks 64 or 56 channels per interface. Input 70 is thus channel 6 of
  // interface 2 with 64, but channel 14 with 56.
  EXPECT_EQ(load.GetLastLineUsed(4, true, false), 14);
  EXPECT_EQ(load.CountInputLines(madi), 128);
}

TEST(SystemLoadCopies, BackupCardsReceiveTheMastersSettingsButKeepTheirOwnBackupFields) {
  TQX411_12Data master, backup;
  master.Channels1 = 10;
  master.Offset1 = 3;
  master.Offset2 = 7;
  master.SynchPriority = 5;
  master.BackupSlot = 4;
  backup.BackupSlot = 3;
  TdmSystemLoad::CopyQXMADISettings(master, backup);
  EXPECT_EQ(backup.Channels1, 10);
  EXPECT_EQ(backup.Offset1, 3);
  EXPECT_EQ(backup.Offset2, 7);
  // The master's priority of 5 must not reach the backup card.
  EXPECT_EQ(backup.SynchPriority, 0);
  EXPECT_EQ(backup.BackupSlot, 3);

  TQX417Data m17, b17;
  m17.Messages = 6;
  m17.CU1Enabled = true;
  m17.AutoBackup = true;
  TdmSystemLoad::CopyQX417Settings(m17, b17);
  EXPECT_EQ(b17.Messages, 6);
  EXPECT_TRUE(b17.CU1Enabled);
  EXPECT_FALSE(b17.AutoBackup);
}

}  // namespace
}  // namespace talmaro::test
