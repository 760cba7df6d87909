#include "MxHardware.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

class ControllerV2Scope {
 public:
  explicit ControllerV2Scope(bool v) : old_(ControllerV2) { ControllerV2 = v; }
  ~ControllerV2Scope() { ControllerV2 = old_; }

 private:
  bool old_;
};

TMxBack& AddBack(TMxBackList& l, int slot, int model, int tdm, TCardData data = {}) {
  auto b = std::make_unique<TMxBack>();
  b->Slot = slot;
  b->Model = model;
  b->TDMStart = tdm;
  b->CardData = std::move(data);
  return l.Add(std::move(b));
}

TEST(MxBackList, BoardLines) {
  ControllerV2Scope v2(true);
  TQX418Data q418;
  q418.SetMac(QStringLiteral("1A2B3C"));
  q418.IP = QStringLiteral("10.0.0.9");
  TQX408_409Data q408;
  q408.HasBackup = true;
  q408.BackupSlot = 3;
  TQX415Data q415;
  q415.SynchPriority = 2;

  struct Case {
    int model;
    TCardData data;
    const char* main;
    const char* satellite;
  };
  const std::vector<Case> cases = {
      {6, {}, "1#6#32", "1#6#32"},
      {6, q408, "1#6#32", "1#6#32"},  // a model without card fields
      {8, q408, "1#8#32#1#3", "1#8#32#1#3"},
      {18, q418, "1#18#32#0000001A2B3C#10.0.0.9#0#0", "1#18#32"},
      {19, TQX419Data{}, "1#19#32#####0#0#0#", "1#19#32"},
      {113, TQXRVLNData{}, "1#113#32#0#0#0#0#0######0", "1#113#32"},
      {15, q415, "1#15#32#0#0#1#0#0#0#0#0#0#0#0#0#0#0#2", "1#15#32#0#0#1#0#0#0#0#0#0#0#0#0#0#0#2"},
  };
  for (const auto& c : cases) {
    TMxBackList mainFrame;
    TMxRemoteList satellite;
    AddBack(mainFrame, 1, c.model, 32, c.data);
    AddBack(satellite, 1, c.model, 32, c.data);
    EXPECT_EQ(mainFrame.GetLines(), QStringList{QString::fromLatin1(c.main)}) << c.model;
    EXPECT_EQ(satellite.GetLines(), QStringList{QString::fromLatin1(c.satellite)}) << c.model;
  }
}

TEST(MxBackList, SlotSixWithoutCardData) {
  TMxBackList l;
  AddBack(l, 6, 6, 0);
  EXPECT_EQ(l.GetLines(), QStringList{"6#6#0"});
  AddBack(l, 7, 2, kBackupTdmStart);
  EXPECT_EQ(l.GetLines().at(1), QStringLiteral("7#2#65535"));
  EXPECT_EQ(l.FileName(), QStringLiteral("back.cfg"));
  EXPECT_EQ(TMxRemoteList().FileName(), QStringLiteral("back.cfg"));
}

TEST(MxMACList, PaddedAddress) {
  TMxMACList l;
  TMxMAC& m = l.Add();
  m.Slot = 3;
  m.Interface = TMxMAC::InterfaceOf(9);
  m.SetAddress(QStringLiteral("1A2B3C"));
  TMxMAC& n = l.Add();
  n.Slot = 3;
  n.Interface = TMxMAC::InterfaceOf(8);
  n.SetAddress(QStringLiteral("00112233445566"));
  EXPECT_EQ(l.GetLines(), (QStringList{"3#1#0000001A2B3C", "3#0#00112233445566"}));
}

TEST(MxGroupList, Groups) {
  TMxGroupList l;
  l.AddToGroup(3, 3, 2);
  l.AddToGroup(1, 9, 2);
  l.AddToGroup(3, 6, 2);
  l.AddToGroup(3, 8, 1);
  EXPECT_EQ(l.GetLines(), (QStringList{"3#6", "9", "8"}));
}

TEST(MxSubFrames, AddressesAndSatellites) {
  TMxSuframeList l;
  l.Add(std::make_unique<TMxSubFrame>(TMxSubFrame{4, QString(), QStringLiteral("10.0.0.1"), QString()}));
  EXPECT_EQ(l.GetLines(), QStringList{"4#0.0.0.0#10.0.0.1#0.0.0.0"});

  EXPECT_EQ(TMxSatellite::AddressOf(QStringLiteral("0.0.0.0"), QStringLiteral("10.0.0.2")),
            QStringLiteral("10.0.0.2"));
  EXPECT_EQ(TMxSatellite::AddressOf(QString(), QStringLiteral("10.0.0.2")), QStringLiteral("10.0.0.2"));
  EXPECT_EQ(TMxSatellite::AddressOf(QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.2")),
            QStringLiteral("10.0.0.7"));
  TMxSatelliteList sats;
  sats.Add().Address = QStringLiteral("10.0.0.7");
  sats.Add().Address = QStringLiteral("10.0.0.8");
  EXPECT_EQ(sats.GetLines(), (QStringList{"1#10.0.0.7#0#0", "2#10.0.0.8#0#0"}));
}

}  // namespace
}  // namespace talmaro

namespace talmaro {
namespace {

TEST(MxSatellite, OwnFiles) {
  TMxSatellite s;
  EXPECT_EQ(s.Backs.FileName(), QStringLiteral("back.cfg"));
  EXPECT_EQ(s.Inputs.FileName(), QStringLiteral("inputs.cfg"));
  EXPECT_EQ(s.IPs.FileName(), QStringLiteral("ipact.cfg"));
  EXPECT_EQ(s.GPO.FileName(), QStringLiteral("gpo.cfg"));
  EXPECT_EQ(s.Backs.ClassName(), QStringLiteral("TMxRemoteList"));
}

}  // namespace
}  // namespace talmaro
