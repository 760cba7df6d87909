/*
 * Checks how boards and their card data become configuration lines and database rows, on a main
 * frame and on a satellite. A board holds its model number apart from a variant with the card
 * data, and the model decides which fields are written. The satellite list derives from the main
 * one and leaves out the fields of a few models; the controller generation changes others. Further
 * tests cover MADI links between boards, MAC addresses, groups, subframes and the lists a
 * satellite owns.
 */
#include "setup/config/MxHardware.h"

#include "support/JQDRecorder.h"

#include <gtest/gtest.h>

#include "setup/config/BackListSupport.h"

namespace talmaro {
namespace {

TEST(MxBackList, BoardLines) {
  TQX418Data q418;
  q418.SetMac(QStringLiteral("1A2B3C"));
  q418.IP = QStringLiteral("10.0.0.9");
  TQX408_409Data q408;
  q408.HasBackup = true;
  q408.BackupSlot = 3;
  TQX415Data q415;
  q415.SynchPriority = 2;

  // Each case is written twice from the same data, once per list type, since models 18, 19 and 113
  // lose their card fields on a satellite.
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
  // The controller generation is left at its default, which gives the second generation's text:
  // model 15 ends with its priority 2.
  for (const auto& c : cases) {
    TMxBackList mainFrame;
    TMxRemoteList satellite;
    AddBack(mainFrame, 1, c.model, 32, c.data);
    AddBack(satellite, 1, c.model, 32, c.data);
    EXPECT_EQ(mainFrame.GetLines(), QStringList{QString::fromLatin1(c.main)}) << c.model;
    EXPECT_EQ(satellite.GetLines(), QStringList{QString::fromLatin1(c.satellite)}) << c.model;
  }
}

// Every card family's part of its board line, by model, on the main frame
// and on a satellite, for both controller generations.
TEST(MxBackList, EveryCardFamily) {
  TQX401Data q401;
  q401.InputGains = {12, 12, 12, 12};
  TQX402Data q402;
  q402.Frequencies = {48};
  TQX403Data q403;
  q403.Gains = {3};
  TQX408_409Data q408;
  q408.HasBackup = true;
  q408.BackupSlot = 4;
  TQX411_12Data madi;
  madi.SynchPriority = 2;
  madi.Channels1 = 64;
  madi.Channels2 = 8;
  TQX413Data q413;
  q413.SynchPriority = 2;
  TQX414Data q414;
  q414.SynchPriority = 2;
  TQX415Data q415;
  q415.SynchPriority = 2;
  TQX416Data q416;
  q416.SetMac(QStringLiteral("ABC"));
  TQX417Data q417;
  q417.Messages = 6;
  TQX418Data q418;
  q418.IP = QStringLiteral("10.0.0.9");
  TQX419Data q419;
  q419.LogIP = QStringLiteral("10.0.0.8");
  TQXRVLNData rvln;

  // The texts hold just the card fields; the test puts position, model and TDM start in front.
  struct Case {
    int model;
    TCardData data;
    const char* v2;  // card fields with the second controller generation
    const char* v1;  // and with the first; nullptr: the same
    bool onSatellite;
  };
  // With the first generation, priority 2 is written as 1 in the cards that have the field early
  // in the line, and a MADI line ends in 64#8, one field shorter than 64#0#0. Model 15 keeps its 1
  // in the third field and drops the trailing 2.
  const std::vector<Case> cases = {
      {1, q401, "12,12,12,12##0#0", nullptr, true},
      {4, q401, "12,12,12,12##0#0", nullptr, true},
      {5, q401, "12,12,12,12##0#0", nullptr, true},
      {2, q402, "48#0#0", nullptr, true},
      {7, q402, "48#0#0", nullptr, true},
      {3, q403, "3###0#0", nullptr, true},
      {243, q403, "3###0#0", nullptr, true},
      {8, q408, "1#4", nullptr, true},
      {9, q408, "1#4", nullptr, true},
      {11, madi, "64#8#0#0#2#0#0#0#0###0#0#0#0#0#0#0#64#0#0", "64#8#0#0#1#0#0#0#0###0#0#0#0#0#0#0#64#8", true},
      {12, madi, "64#8#0#0#2#0#0#0#0###0#0#0#0#0#0#0#64#0#0", "64#8#0#0#1#0#0#0#0###0#0#0#0#0#0#0#64#8", true},
      {225, madi, "64#8#0#0#2#0#0#0#0###0#0#0#0#0#0#0#64#0#0", "64#8#0#0#1#0#0#0#0###0#0#0#0#0#0#0#64#8", true},
      {226, madi, "64#8#0#0#2#0#0#0#0###0#0#0#0#0#0#0#64#0#0", "64#8#0#0#1#0#0#0#0###0#0#0#0#0#0#0#64#8", true},
      {13, q413, "0#0#2#0#0#0#0#0#0", "0#0#1#0#0#0#0#0#0", true},
      {14, q414, "0#0#2#0#0#0", "0#0#1#0#0#0", true},
      {24, q414, "0#0#2#0#0#0", "0#0#1#0#0#0", true},
      {15, q415, "0#0#1#0#0#0#0#0#0#0#0#0#0#0#2", "0#0#1#0#0#0#0#0#0#0#0#0#0#0", true},
      {16, q416, "0#0#0#0#0#0#0#0#0#000000000ABC#0#0##0#0#0", nullptr, true},
      {17, q417, "0#0#0#0#6#0#0#0#0#0", nullptr, true},
      {18, q418, "#10.0.0.9#0#0", nullptr, false},
      {19, q419, "####0#0#0#10.0.0.8", nullptr, false},
      {113, rvln, "0#0#0#0#0######0", nullptr, false},
  };
  for (const bool v2 : {true, false}) {
    for (const auto& c : cases) {
      TMxBackList mainFrame;
      TMxRemoteList satellite;
      // Both lists get the same generation, so a difference between them can come only from the
      // list type.
      mainFrame.ControllerV2 = satellite.ControllerV2 = v2;
      AddBack(mainFrame, 2, c.model, 64, c.data);
      AddBack(satellite, 2, c.model, 64, c.data);
      const QString head = QStringLiteral("2#%1#64").arg(c.model);
      // The fallback to the v2 text is needed because a null v1 would turn into an empty string
      // and the expected line would end in a bare separator.
      const QString fields = QString::fromLatin1(v2 || !c.v1 ? c.v2 : c.v1);
      EXPECT_EQ(mainFrame.GetLines(), QStringList{head + QLatin1Char('#') + fields}) << c.model << " v2 " << v2;
      EXPECT_EQ(satellite.GetLines(), QStringList{c.onSatellite ? head + QLatin1Char('#') + fields : head})
          << c.model << " v2 " << v2;
    }
  }
  // Models without card fields: model 10 keeps its (empty) data unwritten.
  for (const int model : {6, 10, 20, 30}) {
    TMxBackList l;
    // The card data is passed on purpose: model 6 must ignore it just as model 20 does.
    AddBack(l, 2, model, 64, q408);
    EXPECT_EQ(l.GetLines(), QStringList{QStringLiteral("2#%1#64").arg(model)});
  }
}

// Every board hands over a Boards row with position, model and TDM start, followed by the card
// rows of its family, if it has them. The satellite list must hand over the same rows, including
// those for models 18 and 113 whose fields it leaves out of the file.
TEST(MxBackList, RowsForTheSwitchingDatabase) {
  TQX401Data q401;
  q401.InputGains = {12};
  TQX414Data q414;
  TQXRVLNData rvln;
  TQX411_12Data madi;
  madi.Channels1 = 56;
  TQX418Data q418;
  TQX408_409Data q408;
  for (const bool satellite : {false, true}) {
    // Held by the base type, so SaveToJQD is called the same way for both lists.
    std::unique_ptr<TMxBackList> l = satellite ? std::make_unique<TMxRemoteList>() : std::make_unique<TMxBackList>();
    AddBack(*l, 0, 1, 0, q401);
    AddBack(*l, 1, 14, 8, q414);  // a family without rows of its own
    AddBack(*l, 2, 8, 16, q408);
    AddBack(*l, 3, 20, 24);  // a DSP card: the database module decides
    AddBack(*l, 4, 12, 24, madi);
    AddBack(*l, 5, 18, 88, q418);
    AddBack(*l, 6, 113, 88, rvln);
    // Model 3 normally has card rows, but without data only its Boards row is left, with the
    // backup TDM start written as 65535.
    AddBack(*l, 7, 3, kBackupTdmStart);  // no card data
    test::JQDRecorder jqd;
    l->SaveToJQD(jqd);
    EXPECT_EQ(jqd.rows, (QStringList{"Boards(0, 1, 0)", "QX401(0, 1, 12)", "Boards(1, 14, 8)", "Boards(2, 8, 16)",
                                     "Boards(3, 20, 24)", "Boards(4, 12, 24)",
                                     "QXMADI(4, 56, 0, 0, 0, 0, 0, 0, 0, 0, '', '', 0, 0, 0, 0)", "Boards(5, 18, 88)",
                                     "Boards(6, 113, 88)", "QXRVLN(6, 1, 0, '0.0.0.0')", "QXRVLN(6, 2, 0, '0.0.0.0')",
                                     "QXRVLN(6, 3, 0, '0.0.0.0')", "QXRVLN(6, 4, 0, '0.0.0.0')",
                                     "QXRVLN(6, 5, 0, '0.0.0.0')", "Boards(7, 3, 65535)"}))
        << "satellite " << satellite;
  }
}

TEST(MxBackList, MadiLinks) {
  TMxBackList l;
  TQX411_12Data madi;
  TMxBack& a = AddBack(l, 0, 12, 0, madi);
  // Links are looked up by this id and not by list position, so the ids are chosen well away from
  // 0 and 1.
  a.IdBoard = 31;
  TMxBack& other = AddBack(l, 1, 13, 0, TQX413Data{});
  other.IdBoard = 32;
  // Fetches a fresh copy on each call, so every check sees the list's current state; a copy taken
  // once would miss later changes.
  const auto link = [&] { return std::get<TQX411_12Data>(l[0].CardData); };

  l.SetMadiLink(31, 1, 96, true);
  EXPECT_EQ(link().Offset1, 96);
  EXPECT_TRUE(link().SlaveSynch1);
  // The second flag also follows the first.
  l.SetMadiLink(31, 2, 120, false);
  EXPECT_EQ(link().Offset2, 120);
  EXPECT_TRUE(link().SlaveSynch2);
  EXPECT_EQ(link().Offset1, 96);
  // Nothing for -1, an unknown board or another family.
  for (const int id : {-1, 99, 32}) l.SetMadiLink(id, 1, 7, false);
  // Board 32 exists but holds another card type, so a lookup by id alone would not be enough
  // before touching the MADI fields.
  EXPECT_EQ(link().Offset1, 96);
  EXPECT_TRUE(link().SlaveSynch1);

  // The offsets and the two flags, 96#120#1#1, follow the two empty address fields. The text has
  // the 21 fields of the second controller generation.
  EXPECT_EQ(CardCfgText(l[0].CardData, true), QStringLiteral("0#0#0#0#0#0#0#0#0###96#120#1#1#0#0#0#0#0#0"));

  TQX411_12Data target;
  // A recognisable start value: a failed copy must leave the target alone rather than reset it to
  // 0.
  target.Offset1 = 5;
  for (const int id : {-1, 99, 32}) l.CopyMadiLink(id, target);
  EXPECT_EQ(target.Offset1, 5);
  EXPECT_FALSE(target.SlaveSynch1);
  // One call copies both links, offsets and flags alike.
  l.CopyMadiLink(31, target);
  EXPECT_EQ(target.Offset1, 96);
  EXPECT_EQ(target.Offset2, 120);
  EXPECT_TRUE(target.SlaveSynch1);
  EXPECT_TRUE(target.SlaveSynch2);
}

TEST(MxBackList, SlotSixWithoutCardData) {
  TMxBackList l;
  // No card data is given, so the line stops after position, model and TDM start.
  AddBack(l, 6, 6, 0);
  EXPECT_EQ(l.GetLines(), QStringList{"6#6#0"});
  // Model 2 has card fields when data is present, but here none are written, not even empty ones.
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
  // Six digits are filled up with zeros on the left to twelve.
  m.SetAddress(QStringLiteral("1A2B3C"));
  TMxMAC& n = l.Add();
  n.Slot = 3;
  n.Interface = TMxMAC::InterfaceOf(8);
  // Fourteen digits are already longer than the padded width and are kept whole, not cut.
  n.SetAddress(QStringLiteral("00112233445566"));
  EXPECT_EQ(l.GetLines(), (QStringList{"3#1#0000001A2B3C", "3#0#00112233445566"}));
}

TEST(MxGroupList, Groups) {
  // An entry joins a group when both the first and the last argument match, so 6 joins 3. The 9
  // differs in the first and the 8 in the last, and each starts its own line, in order of
  // creation. Neither key is written.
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

  EXPECT_EQ(TMxSatellite::AddressOf(QStringLiteral("0.0.0.0"), QStringLiteral("10.0.0.2")), QStringLiteral("10.0.0.2"));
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
  // The board list must be the satellite type, or the fields of models 18, 19 and 113 would be
  // written for satellites too. The file name cannot show this, as both types use back.cfg.
  EXPECT_EQ(s.Backs.ClassName(), QStringLiteral("TMxRemoteList"));
}

}  // namespace
}  // namespace talmaro
