/*
 * Checks the lines of the settings files: matrix, size, version, log flags, addresses, known
 * clients, the new-config stamp and VoIP cards. Tests set the fields they need and leave others at
 * their defaults, so the expected strings pin those defaults too. Fields are joined by '#', and an
 * empty one keeps its place so that later positions do not shift.
 */
#include "setup/config/MxSettings.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TEST(MxMatrixList, MainAndSatelliteLines) {
  TMxMatrixList mainFrame;
  TMxMatrix& m = mainFrame.Add();
  m.Stamp = 4711;
  m.LogicInputs = 3;
  m.LogicOutputs = 2;
  m.IdRack = 1;
  m.ExternalResource1 = true;
  m.NTPServerIP = QStringLiteral("10.0.0.1");
  m.NTPPoolInterval = 64;
  m.TimeZone = QStringLiteral("CET-01CEST-02,M3.5.0/2,M10.5.0/2");
  m.LocalPanels = true;
  m.CUPanelPosition = 40;
  // The '#' is removed first and the name then cut to 16 characters, which leaves StudioMain
  // frame. Cutting first would lose the final e.
  m.Name = QStringLiteral("Studio#Main frame number one");
  m.OptimizedCodecs = 1;
  m.McIP = QStringLiteral("239.1.1.1");
  m.McPort = 5000;
  EXPECT_EQ(mainFrame.GetLines(),
            QStringList{"4711#3#2#0##1#1#10.0.0.1#64#0#CET-01CEST-02,M3.5.0/2,M10.5.0/2#1#1#40#1#StudioMain frame#1#1#"
                        "239.1.1.1#5000"});

  TMxMatrixList satellite;
  TMxMatrix& s = satellite.Add();
  s.Stamp = 12;
  s.LinkMode = 2;
  s.MasterAddress = QStringLiteral("10.0.0.7");
  s.IdRack = 5;
  s.NTPServerIP = QStringLiteral("0.0.0.0");
  s.AlarmLog = 0;
  s.McIP = QStringLiteral("0.0.0.0");
  EXPECT_EQ(satellite.GetLines(), QStringList{"12#0#0#2#10.0.0.7#5#0##0#0#UTC00#1#0#0#0##0#0##0"});
}

// Field 15 tells whether field 14 places the panel: any position from 1.
TEST(MxMatrixList, PanelFlagFollowsThePanelPosition) {
  struct Case {
    int position;
    const char* flag;
  } cases[] = {{-1, "0"}, {0, "0"}, {1, "1"}, {2, "1"}};
  for (const Case& c : cases) {
    TMxMatrixList l;
    l.Add().CUPanelPosition = c.position;
    // value(0) yields an empty string if there is no line, so the size check fails before an index
    // can run out of range. Index 13 is field 14.
    const QStringList fields = l.GetLines().value(0).split(QLatin1Char('#'));
    ASSERT_EQ(fields.size(), 20) << c.position;
    EXPECT_EQ(fields[13], QString::number(c.position));
    EXPECT_EQ(fields[14], QLatin1String(c.flag)) << c.position;
  }
}

TEST(MxSizeAndVersion, Lines) {
  struct Case {
    int outputs;
    int size;
  };
  // No outputs still give 512, 512 outputs fit exactly, and one more moves to 1024.
  for (const Case c : {Case{0, 512}, Case{512, 512}, Case{513, 1024}}) {
    TMxSizeList l;
    l.Add().Size = TMxSize::ForOutputs(c.outputs);
    EXPECT_EQ(l.GetLines(), QStringList{QString::number(c.size)}) << c.outputs;
  }
  TMxVersionList v;
  v.Add().Version = QStringLiteral("1.0.0.0");
  v.ControllerV2 = false;
  EXPECT_EQ(v.GetLines(), QStringList{"1.0.0.0#0"});
  v.ControllerV2 = true;
  EXPECT_EQ(v.GetLines(), QStringList{"1.0.0.0#1"});
}

TEST(MxLOG, Flags) {
  struct Case {
    bool active;
    const char* data;
    const char* line;
  };
  // The first flag is Active; the rest are two log targets and eleven events. Naming both Ram Log
  // and USB Device Log sets neither target, so in the fourth case just the leading 1 remains.
  const Case cases[] = {
      {false, "", "0#0#0#0#0#0#0#0#0#0#0#0#0#0"},
      {true, "Ram Log,Crosspoint Gain", "1#0#1#0#0#1#0#0#0#0#0#0#0#0"},
      {true, "USB Device Log,Alarm,Salvo", "1#1#0#0#0#0#1#0#0#0#0#1#0#0"},
      {true, "Ram Log,USB Device Log", "1#0#0#0#0#0#0#0#0#0#0#0#0#0"},
      {true, "Input Gain,Output Gain,Protection,Connection,Action,GPO State Change,New Config,Reload Config",
       "1#0#0#1#1#0#0#1#1#1#1#0#1#1"},
  };
  for (const auto& c : cases) {
    TMxLOG l;
    l.Active = c.active;
    l.Data = QString::fromLatin1(c.data);
    EXPECT_EQ(l.GetLines(), QStringList{QString::fromLatin1(c.line)}) << c.data;
  }
}

TEST(MxIPACTList, NormalisedAddresses) {
  EXPECT_EQ(NormalizeAddress(QStringLiteral("192.000.002.005")), QStringLiteral("192.0.2.5"));
  EXPECT_EQ(NormalizeAddress(QString()), QStringLiteral("0.0.0.0"));
  EXPECT_EQ(NormalizeAddress(QStringLiteral("...")), QStringLiteral("0.0.0.0"));
  // A part that is absent or not a number becomes 0, so 10.x is filled up to 10.0.0.0.
  EXPECT_EQ(NormalizeAddress(QStringLiteral("10.x")), QStringLiteral("10.0.0.0"));
  // Unlike an address, a mask of zeros turns into an empty string.
  EXPECT_EQ(NormalizeMask(QStringLiteral("0.0.0.0")), QString());
  EXPECT_EQ(NormalizeMask(QStringLiteral("255.255.255.000")), QStringLiteral("255.255.255.0"));

  TMxIPACTList l;
  TMxIPACT& a = l.Add();
  a.IP1 = QStringLiteral("192.000.002.005");
  a.ClusterIP = QStringLiteral("...");
  a.IPMask = QStringLiteral("255.255.255.000");
  a.Gateway = QStringLiteral("192.0.2.1");
  EXPECT_EQ(l.GetLines(), QStringList{"0.0.0.0#192.0.2.5#0.0.0.0#192.0.2.1#255.255.255.0#"});
  // No matching rack: an empty record.
  TMxIPACTList none;
  none.Add();
  EXPECT_EQ(none.GetLines(), QStringList{"0.0.0.0#0.0.0.0#0.0.0.0#0.0.0.0##"});
}

TEST(MxKnownClientsAndNewConfig, Lines) {
  TMxKnownClients k(QStringLiteral("10.0.0.7"));
  EXPECT_EQ(k.GetLines(), QStringList{"10.0.0.7"});
  EXPECT_EQ(k.FileName(), QStringLiteral("knownClients"));
  TMxNewConfig n;
  n.Time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
  // Month, day and time parts are padded to two digits, and a lone '#' ends the line.
  EXPECT_EQ(n.GetLines(), QStringList{"20260304050607#"});
  EXPECT_EQ(n.FileName(), QStringLiteral("CONFIG.NEW"));
}

TEST(MxVOipList, CardDefaultsAndBookValues) {
  TMxVOipList l;
  // The caller passes the written codec (the book's codec 2, plus 1).
  l.AddVoIPCard(4, 3, 5000);
  // One card adds 20 channels. Ports step by 2 from 5000, so channel 20 gets 5000 + 2 * 19 = 5038.
  ASSERT_EQ(l.Count(), 20);
  l[1].IPin = QStringLiteral("10.0.0.9");
  l[1].PortIn = 6000;
  l[1].TDMIn = 17;
  l[1].IPout = QStringLiteral("0.0.0.0");
  l[1].TDMOut = 37;
  const QStringList lines = l.GetLines();
  EXPECT_EQ(lines.at(0), QStringLiteral("4#1#3#5000##0#65535##0#65535"));
  EXPECT_EQ(lines.at(1), QStringLiteral("4#2#3#5002#10.0.0.9#6000#17##0#37"));
  EXPECT_EQ(lines.at(19), QStringLiteral("4#20#3#5038##0#65535##0#65535"));
}

}  // namespace
}  // namespace talmaro
