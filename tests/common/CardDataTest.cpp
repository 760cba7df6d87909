/*
 * Checks how card settings are turned into text in two shapes: a line of fields separated by #,
 * and rows written through IJQDExport. The tests fill data objects by hand, pair callables on them
 * with the expected strings, and run each table in a loop. The text line has two forms, chosen by
 * a bool, and both are compared. The callables refer to the local data objects instead of copying
 * them, so the objects must be filled before the loop and outlive it. A last test covers small
 * helpers such as rounding, MAC padding and list text.
 */
#include "common/CardData.h"

#include "support/JQDRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace talmaro {
namespace {

// std::function lets data types stand in one table without needing a common base. The bool given
// to text picks the form: v1 is the line expected for false, v2 the line expected for true.
struct FamilyCase {
  const char* name;
  std::function<QString(bool)> text;
  const char* v1;
  const char* v2;
};

TEST(CardData, PartOfTheBoardLineForEveryFamily) {
  TQX401Data q401;
  q401.InputGains = {12, 12, 12, 12};  // model 5
  q401.OutputGains = {12, 12, 12, 12};
  TQX401Data q401b;
  // A gain of -1 prints as x, giving 10,x,3,4. OutputGains stays empty but keeps its field, hence
  // the doubled # in 10,x,3,4##1#6.
  q401b.InputGains = {10, -1, 3, 4};
  q401b.HasBackup = true;
  q401b.BackupSlot = 6;
  TQX402Data q402;
  q402.Frequencies = {48, 44};
  TQX403Data q403;
  q403.Gains = {12, 0, 1, 2};
  q403.Lines = {1, 1, 0, 0};
  q403.Phantoms = {1, 0, 0, 1};
  // HasBackup is not set for this card and the line still ends in 0#0, so the slot of -1 does not
  // reach the text.
  q403.BackupSlot = -1;
  TQX408_409Data q408;
  TQX411_12Data madi;
  madi.AutoBackup = true;
  madi.Channels1 = 64;
  madi.Channels2 = 32;
  madi.Bandwidth1 = RoundUp192(200);
  madi.Bandwidth2 = 192;
  madi.SynchPriority = 3;
  madi.SatAddress1 = QStringLiteral("10.0.0.5");
  madi.RemoteSync = true;
  TQX411_12Data madiPlain;
  madiPlain.InterMadi1 = true;
  madiPlain.Channels1 = 56;
  madiPlain.Channels2 = 8;
  madiPlain.AutoBackup = true;
  // With this flag the closing channel fields of the first form repeat 56 and 8 as given. The madi
  // object leaves it unset, and there 64 and 32 come out as 62 and 31.
  madiPlain.NoPattern = true;
  TQX413Data q413;
  q413.Channels = 30;
  q413.TransportMode = true;
  q413.TransportRouter = true;
  // Priority 2 prints as 1 in the first form and as 2 in the second. The madi object shows the
  // same with its priority 3.
  q413.SynchPriority = 2;
  q413.Pattern = true;
  q413.PatternChannels = 29;
  TQX414Data q414;
  q414.Channels = 16;
  q414.TransportMode = true;
  TQX415Data q415;
  q415.InChannels = 30;
  q415.OutChannels = 31;
  q415.SynchPriority = 1;
  // LinkCode turns 2 into the stored value 3, which is the fifth field of the line.
  q415.Link = TQX415Data::LinkCode(2);
  q415.CRC4 = true;
  q415.Distance = 5;
  q415.Threshold = 7;
  TQX416Data q416;
  // Short addresses are filled with leading zeros to twelve digits, here 000000001A2B.
  q416.SetMac(QStringLiteral("1A2B"));
  q416.Promiscue = true;
  q416.Arp = true;
  q416.msb = 1;
  q416.lsb = 2;
  // A # inside a value would read as a field separator and shift the fields behind it, so the line
  // carries FF00.
  q416.Mchash = QStringLiteral("FF#00");
  q416.SpeedDuplex = 4;
  TQX417Data q417;
  q417.CU1Enabled = true;
  q417.CU2Power = true;
  q417.Messages = 10;
  q417.ReservedMessages = 2;
  q417.FreeMessages = 8;
  TQX417Data q417none;
  // With the other counts left at their defaults, the reserved count of 2 prints as 0.
  q417none.ReservedMessages = 2;
  TQX418Data q418;
  q418.SetMac(QStringLiteral("1A2B3C"));
  q418.IP = QStringLiteral("192.168.1.9");
  TQX419Data q419;
  // Fifteen characters are more than the twelve that short addresses are padded to, and the text
  // is kept whole.
  q419.SetMac(QStringLiteral("ABCDEF123456789"));
  q419.IP = QStringLiteral("10.1.1.1");
  q419.Mask = QStringLiteral("255.0.0.0");
  q419.Gateway = QStringLiteral("10.0.0.1");
  q419.Speed = 100;
  q419.LogIP = QStringLiteral("10.0.0.2");
  TQXRVLNData rvln;
  TQXRVLNData rvlnSet;
  // Interfaces count from 1: index 2 fills the second of the five values and, below, the second of
  // the five addresses.
  rvlnSet.SetValue(2, 64);
  rvlnSet.SetAddress(2, QStringLiteral("10.9.9.9"));
  rvlnSet.SetValue(9, 1);  // out of range: ignored

  // The two forms differ just in the two madi rows, 413 and 415; for the other rows the same
  // string stands twice, which pins that the bool has no effect there.
  const std::vector<FamilyCase> cases = {
      {"401 model 5", [&](bool v) { return q401.GetCfgText(v); }, "12,12,12,12#12,12,12,12#0#0",
       "12,12,12,12#12,12,12,12#0#0"},
      {"401 backup", [&](bool v) { return q401b.GetCfgText(v); }, "10,x,3,4##1#6", "10,x,3,4##1#6"},
      {"402", [&](bool v) { return q402.GetCfgText(v); }, "48,44#0#0", "48,44#0#0"},
      {"403", [&](bool v) { return q403.GetCfgText(v); }, "12,0,1,2#1,1,0,0#1,0,0,1#0#0",
       "12,0,1,2#1,1,0,0#1,0,0,1#0#0"},
      {"408", [&](bool v) { return q408.GetCfgText(v); }, "0#0", "0#0"},
      {"madi auto", [&](bool v) { return madi.GetCfgText(v); }, "64#32#0#0#1#0#0#0#0#10.0.0.5##0#0#0#0#1#0#0#62#31",
       "64#32#0#0#3#0#0#0#0#10.0.0.5##0#0#0#0#1#0#0#62#0#1"},
      {"madi no pattern", [&](bool v) { return madiPlain.GetCfgText(v); }, "56#8#0#0#0#0#0#0#0###0#0#0#0#2#0#0#56#8",
       "56#8#0#0#0#0#0#0#0###0#0#0#0#2#0#0#56#0#0"},
      {"413", [&](bool v) { return q413.GetCfgText(v); }, "30#0#1#0#0#1#29#0#0", "30#0#2#0#0#1#29#0#0"},
      {"414", [&](bool v) { return q414.GetCfgText(v); }, "16#1#0#0#0#0", "16#1#0#0#0#0"},
      {"415", [&](bool v) { return q415.GetCfgText(v); }, "30#31#1#0#3#0#1#0#0#5#7#0#0#0",
       "30#31#1#0#3#0#1#0#0#5#7#0#0#0#1"},
      {"416", [&](bool v) { return q416.GetCfgText(v); }, "1#0#0#0#0#0#1#0#0#000000001A2B#1#2#FF00#0#0#4",
       "1#0#0#0#0#0#1#0#0#000000001A2B#1#2#FF00#0#0#4"},
      {"417", [&](bool v) { return q417.GetCfgText(v); }, "1#0#0#1#10#0#0#0#8#2", "1#0#0#1#10#0#0#0#8#2"},
      {"417 no free", [&](bool v) { return q417none.GetCfgText(v); }, "0#0#0#0#0#0#0#0#0#0", "0#0#0#0#0#0#0#0#0#0"},
      {"418", [&](bool v) { return q418.GetCfgText(v); }, "0000001A2B3C#192.168.1.9#0#0",
       "0000001A2B3C#192.168.1.9#0#0"},
      {"419", [&](bool v) { return q419.GetCfgText(v); },
       "ABCDEF123456789#10.1.1.1#255.0.0.0#10.0.0.1#100#0#0#10.0.0.2",
       "ABCDEF123456789#10.1.1.1#255.0.0.0#10.0.0.1#100#0#0#10.0.0.2"},
      {"rvln empty", [&](bool v) { return rvln.GetCfgText(v); }, "0#0#0#0#0######0", "0#0#0#0#0######0"},
      {"rvln set", [&](bool v) { return rvlnSet.GetCfgText(v); }, "0#64#0#0#0##10.9.9.9####0",
       "0#64#0#0#0##10.9.9.9####0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text(false), QString::fromLatin1(c.v1)) << c.name;
    EXPECT_EQ(c.text(true), QString::fromLatin1(c.v2)) << c.name;
  }
  // Asking twice gives the same line.
  EXPECT_EQ(madi.GetCfgText(true), madi.GetCfgText(true));
}

// The number passed to SaveToJQD becomes the first column of a row. Cards with per-line lists
// write one row per line, numbered from 1.
TEST(CardData, RowsForTheSwitchingDatabase) {
  TQX401Data q401;
  q401.InputGains = {12, 10};
  q401.OutputGains = {7};
  TQX402Data q402;
  q402.Frequencies = {48, 44};
  TQX403Data q403;
  q403.Gains = {12, 3, 5};
  q403.Lines = {1, 0, 2};
  q403.Phantoms = {1, 0};  // shorter than the gains: the third line has none
  TQX411_12Data madi;
  madi.Channels1 = 64;
  madi.Channels2 = 8;
  madi.Is64 = true;
  madi.IsSatellite = true;
  madi.SynchPriority = 3;  // never exported as a synch source
  madi.Fiber2 = true;
  madi.SatAddress1 = QStringLiteral("10.0.0.5");
  madi.Offset1 = 96;
  madi.SlaveSynch2 = true;
  TQX413Data q413;
  q413.Channels = 30;
  q413.TransportMode = true;
  q413.SynchPriority = 1;
  TQX415Data q415;
  q415.InChannels = 30;
  q415.OutChannels = 31;
  q415.SynchPriority = 1;
  q415.Fibre = true;
  q415.Link = TQX415Data::LinkCode(2);
  q415.Cable = true;
  q415.Distance = 5;
  q415.Threshold = 7;
  TQX416Data q416;
  q416.SetMac(QStringLiteral("1A2B"));
  q416.Promiscue = true;
  q416.Ieee = true;
  q416.msb = 1;
  q416.lsb = 2;
  q416.SpeedDuplex = 4;
  q416.Mchash = QStringLiteral("FF00");
  q416.HasBackup = true;
  TQX417Data q417;
  // The first test sets the other pair, CU1Enabled and CU2Power, so mixed-up flags would show in
  // one of the two tests.
  q417.CU2Enabled = true;
  q417.CU1Power = true;
  q417.Messages = 10;
  TQXRVLNData rvln;
  rvln.SetValue(2, 64);
  rvln.SetAddress(2, QStringLiteral("10.9.9.9"));

  struct Case {
    const char* name;
    std::function<void(IJQDExport&)> save;
    QStringList rows;
  };
  const std::vector<Case> cases = {
      {"401: inputs then outputs, numbered on",
       [&](IJQDExport& j) { q401.SaveToJQD(j, 4); },
       {"QX401(4, 1, 12)", "QX401(4, 2, 10)", "QX401(4, 3, 7)"}},
      {"402", [&](IJQDExport& j) { q402.SaveToJQD(j, 1); }, {"QX402(1, 1, 48)", "QX402(1, 2, 44)"}},
      {"403",
       [&](IJQDExport& j) { q403.SaveToJQD(j, 2); },
       {"QX403(2, 1, 12, 1, 1)", "QX403(2, 2, 3, 0, 0)", "QX403(2, 3, 5, 2, 0)"}},
      {"madi",
       [&](IJQDExport& j) { madi.SaveToJQD(j, 9); },
       {"QXMADI(9, 64, 8, 1, 1, 0, 0, 0, 1, 0, '10.0.0.5', '', 96, 0, 0, 1)"}},
      {"413", [&](IJQDExport& j) { q413.SaveToJQD(j, 3); }, {"QX413(3, 30, 1, 0)"}},
      {"415", [&](IJQDExport& j) { q415.SaveToJQD(j, 5); }, {"QX415(5, 30, 31, 0, 1, 3, 0, 0, 0, 1, 5, 7)"}},
      {"416",
       [&](IJQDExport& j) { q416.SaveToJQD(j, 6); },
       {"QX416(6, 1, 0, 0, 0, 0, 0, 0, 0, 1, '000000001A2B', 1, 2, 4, 'FF00')"}},
      {"417", [&](IJQDExport& j) { q417.SaveToJQD(j, 7); }, {"QX417(7, 0, 1, 1, 0, 10)"}},
      {"router: five rows, unused interfaces too",
       [&](IJQDExport& j) { rvln.SaveToJQD(j, 8); },
       {"QXRVLN(8, 1, 0, '0.0.0.0')", "QXRVLN(8, 2, 64, '10.9.9.9')", "QXRVLN(8, 3, 0, '0.0.0.0')",
        "QXRVLN(8, 4, 0, '0.0.0.0')", "QXRVLN(8, 5, 0, '0.0.0.0')"}},
  };
  for (const auto& c : cases) {
    // A new recorder per case keeps the rows of earlier cards out of the comparison.
    test::JQDRecorder jqd;
    c.save(jqd);
    EXPECT_EQ(jqd.rows, c.rows) << c.name;
  }
}

TEST(CardData, Helpers) {
  // Rounds up to a multiple of 192: 200 becomes 2 * 192 = 384, while 192 and 0 are multiples
  // already and stay.
  EXPECT_EQ(RoundUp192(200), 384);
  EXPECT_EQ(RoundUp192(192), 192);
  EXPECT_EQ(RoundUp192(0), 0);
  EXPECT_EQ(PadMac(QStringLiteral("1A2B3C")), QStringLiteral("0000001A2B3C"));
  EXPECT_EQ(PadMac(QStringLiteral("1234567890ABC")), QStringLiteral("1234567890ABC"));
  // A -1 in first place empties the whole text; further back it only turns its own entry into x.
  EXPECT_EQ(IntListCfgText({-1, 3}), QString());
  EXPECT_EQ(IntListCfgText({3, -1, 4}), QStringLiteral("3,x,4"));
  TQX411_12Data m;
  EXPECT_FALSE(m.HasSatelliteLink());
  m.IdSatBoard2 = 4;
  // A satellite board id alone does not make a link; the InterMadi flag of the same interface has
  // to be set too.
  EXPECT_FALSE(m.HasSatelliteLink());
  m.InterMadi2 = true;
  EXPECT_TRUE(m.HasSatelliteLink());
}

}  // namespace
}  // namespace talmaro
