/*
 * Checks the text that control units and their companion lists write. The control unit line is
 * split at its separators and examined by field index, while the smaller lists are compared as
 * whole lines. Unset lines, separators in names and values shifted by one are the cases that
 * matter.
 */
#include "setup/config/MxControlUnits.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TEST(MxCUList, FiftySixFieldsAndKeyNames) {
  TMxCUList l;
  TMxCU& u = l.Add();
  u.IdCU = 2;
  u.Slot = 16;
  u.Interface = 1;
  // Setter indexes start at 1: VCU 1 lands in field 3 and VCU 4 in field 6.
  u.SetVCU(1, 3);
  u.SetVCU(4, 9);
  u.SetVCU(5, 99);  // out of range
  u.SetKeyLine(5, 12);
  u.SetKeyLine(6, -1);  // a deleted line
  u.SetKeyName(6, QStringLiteral("Ed#it"));
  u.SetExtraLine(3, 40);
  u.Name = QStringLiteral("Desk #1");
  u.Status = TMxCU::DefaultStatus(0, false, false);
  u.Guest = true;
  u.Position = 7;
  const QStringList lines = l.GetLines();
  ASSERT_EQ(lines.size(), 1);
  const QStringList f = lines[0].split(QLatin1Char('#'));
  // Seven leading fields, 21 key lines, 3 extra lines, 21 key names, the status, then name, guest
  // and position: 7 + 21 + 3 + 21 + 1 + 3 = 56.
  ASSERT_EQ(f.size(), 56);
  EXPECT_EQ(f.mid(0, 7), (QStringList{"2", "16", "1", "3", "0", "0", "9"}));
  EXPECT_EQ(f[7 + 4], QStringLiteral("12"));
  EXPECT_EQ(f[7 + 5], QStringLiteral("-1"));
  // This is the field right after the fourth VCU; it still holds the value of an unset key line,
  // so the 99 did not spill into it.
  EXPECT_EQ(f[7], QStringLiteral("65535"));
  EXPECT_EQ(f.mid(28, 3), (QStringList{"65535", "65535", "40"}));
  // Key 5 has a line but was given no name, so asterisks stand in; key 1 has neither and stays
  // empty.
  EXPECT_EQ(f[31 + 4], QStringLiteral("***"));
  EXPECT_EQ(f[31 + 5], QStringLiteral("Edit"));
  EXPECT_EQ(f[31], QString());
  EXPECT_EQ(f[52], u.Status);
  EXPECT_EQ(f.mid(53), (QStringList{"Desk 1", "1", "7"}));
  EXPECT_EQ(u.KeyNames[4], QStringLiteral("***"));  // the name stays set
}

TEST(MxCU, DefaultStatus) {
  const QString plain = TMxCU::DefaultStatus(0, false, false);
  EXPECT_EQ(plain.size(), 92);
  // Offsets count characters, two to a value, so 92 characters are 46 values and offset 72 is the
  // 37th.
  EXPECT_EQ(plain.mid(72, 2), QStringLiteral("0A"));
  const QString s = TMxCU::DefaultStatus(5, true, true);
  EXPECT_EQ(s.mid(2, 2), QStringLiteral("10"));
  EXPECT_EQ(s.mid(26, 2), plain.mid(26, 2));
  EXPECT_EQ(s.mid(50, 2), QStringLiteral("10"));
  EXPECT_EQ(s.mid(72, 2), QStringLiteral("28"));
  EXPECT_EQ(TMxCU::DefaultStatus(2, false, false).mid(26, 2), QStringLiteral("10"));
}

TEST(MxVCCUList, PlaceholdersAndChannels) {
  TMxVCCUList l;
  // Without a line and with a last member of 0, the entry writes its 3 and a 2; the next one
  // writes 0 and its own 6. Address and line appear twice in both.
  l.Add(std::make_unique<TMxVCCU>(TMxVCCU{3, kNoLine, QStringLiteral("10.0.0.7"), 0}));
  l.Add(std::make_unique<TMxVCCU>(TMxVCCU{4, 120, QStringLiteral("10.0.0.7"), 6}));
  EXPECT_EQ(l.GetLines(), (QStringList{"3#10.0.0.7#2#10.0.0.7#65535#65535", "0#10.0.0.7#6#10.0.0.7#120#120"}));
}

TEST(MxControlUnitLists, OtherFiles) {
  TMxVCUList vcu;
  TMxVCU& v = vcu.Add();
  v.IdVCU = 1;
  v.PrgGo = 4;
  v.Prg_name = QStringLiteral("PGM#A");
  v.CC_name = QStringLiteral("CC");
  // An explicit -1 is written as it is, while lines never set come out as 65535.
  v.PrgFeedback = -1;
  v.is_gain = 6;
  EXPECT_EQ(vcu.GetLines(), QStringList{"1#4#65535#-1#PGMA#65535#65535#65535#CC#65535#65535#65535#6#65535"});

  TMxISList is;
  // The second and fifth members are written one lower: 1 becomes 0 and 2 becomes 1.
  is.Add(std::make_unique<TMxIS>(TMxIS{3, 1, 10, 11, 2, 12, 13}));
  EXPECT_EQ(is.GetLines(), QStringList{"3#0#10#11#1#12#13"});

  TMxTalkoverList to;
  to.Add(std::make_unique<TMxTalkover>(TMxTalkover{5, kNoLine}));
  EXPECT_EQ(to.GetLines(), QStringList{"5#65535"});

  TMxCUPasswordList pw;
  pw.Add().Password = QStringLiteral("12#34");
  EXPECT_EQ(pw.GetLines(), QStringList{"12#34"});  // one field: written as the units expect it

  TMxLocalPanelList lp;
  lp.Add(std::make_unique<TMxLocalPanel>(TMxLocalPanel{2, QStringLiteral("Go#Live"), 1, 14}));
  EXPECT_EQ(lp.GetLines(), QStringList{"1#GoLive#14#1#2"});
}

}  // namespace
}  // namespace talmaro
