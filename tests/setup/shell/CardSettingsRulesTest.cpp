// The card settings editor's rules without its window: the page of each
// model, the texts of the pages, the checks before a save and the MADI
// line regeneration's arguments.

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/DialogService.h"
#include "setup/shell/CardSettingsRules.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// Feeds tables of literal inputs to the rule functions and compares each result with a literal
// answer, so neither a window nor a kernel is opened. The tests loop over local case arrays with
// EXPECT checks, so a failing case is reported with its streamed values or scoped trace and the
// loop goes on. The functions under test return their answer, and no case builds on another. The
// last test differs: its function also talks to the user through the shared dialog script and may
// change the choice passed to it, so that loop resets the script and works on a copy for each
// case.
TEST(CardSettingsRules, PageOfEachModel) {
  using P = TBoardPage;
  const struct {
    int model;
    // In this table the flag decides the page for model 20 alone: true gives QX420, false gives
    // None. It does not give a page to a model without one, as 30, 0 and 21 stay None with true.
    bool fromFrame;
    P page;
  } cases[] = {
      {1, false, P::QX401},  {4, false, P::QX401},  {5, false, P::QX401},    {8, false, P::QX401},
      {9, false, P::QX401},  {10, false, P::QX401}, {2, false, P::QX402},    {6, false, P::QX402},
      {7, false, P::QX402},  {3, false, P::QX403},  {243, false, P::QX403},  {11, false, P::Madi},
      {12, false, P::Madi},  {225, false, P::Madi}, {226, false, P::Madi},   {13, false, P::QX413},
      {14, false, P::QX414}, {24, false, P::QX414}, {113, false, P::QXRVLN}, {15, false, P::QX415},
      {16, false, P::QX416}, {17, false, P::QX417}, {18, false, P::QX418},   {19, false, P::QX419},
      {20, true, P::QX420},  {20, false, P::None},  {30, true, P::None},     {0, true, P::None},
      {-1, false, P::None},  {21, true, P::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoardPageOf(c.model, c.fromFrame), c.page) << "model " << c.model << " from frame " << c.fromFrame;
  // The page and its settings table can differ in name, and the page without a table answers with
  // an empty text.
  EXPECT_EQ(BoardPageTable(P::Madi), "QXMADI");
  EXPECT_EQ(BoardPageTable(P::None), "");
}

// The board text is cut at its first hyphen, so "QX415-Multiplexer-Card" gives QX415, and a text
// without one is taken whole. The slot is counted again from 1 for the F side: slot 21 is still R
// - 21, while 23 becomes F - 3, which is 23 - 20.
TEST(CardSettingsRules, CaptionNamesTheSlotAndTheModel) {
  const struct {
    int slot;
    const char* boardText;
    const char* caption;
  } cases[] = {
      {5, "QX401-Analogue Lines Module.", "Setup Board: [R - 5] - QX401"},
      {21, "QX415-Multiplexer-Card", "Setup Board: [R - 21] - QX415"},
      {23, "QX411-MADI I/O Card.", "Setup Board: [F - 3] - QX411"},
      {2, "QX419", "Setup Board: [R - 2] - QX419"},
  };
  for (const auto& c : cases) EXPECT_EQ(SetupBoardCaption(c.slot, QString::fromLatin1(c.boardText)), c.caption);
}

TEST(CardSettingsRules, LineCardTexts) {
  // A QVariant, so that a missing value can be told from a stored 0. Both kinds of null are tried,
  // the invalid variant and the null int; either turns into 0 through toInt(), which would wrongly
  // show as 48 kHz.
  const struct {
    QVariant code;
    const char* text;
  } frequencies[] = {{0, "48 kHz"}, {1, "32 kHz"}, {2, "44,1 kHz"},  {3, "96 kHz"},
                     {4, ""},       {-1, ""},      {QVariant(), ""}, {QVariant(QMetaType(QMetaType::Int)), ""}};
  for (const auto& f : frequencies) EXPECT_EQ(FrequencyText(f.code), f.text) << f.code.toString().toStdString();

  // The stereo pair of a line: odd lines lead.
  const struct { int line, first, last; } pairs[] = {{1, 1, 2}, {2, 1, 2}, {5, 5, 6}, {6, 5, 6}, {16, 15, 16}};
  // An even line pairs with the one before it, so 6 gives 5 and 6 and 16 gives 15 and 16. Both
  // lines of a pair must give the same answer, because a setting of the pair may be changed from
  // either one.
  for (const auto& p : pairs) EXPECT_EQ(StereoPair(p.line), std::make_pair(p.first, p.last)) << p.line;

  EXPECT_FALSE(IsMicType(0));
  EXPECT_TRUE(IsMicType(1));
  EXPECT_TRUE(IsMicType(2));
}

// Codes 0 to 5 have texts; -1, 6 and both kinds of null fall back to "<not setup>". The null cases
// matter because a null read as a number is 0, which would claim "VU Meter".
TEST(CardSettingsRules, DspWorkModeTexts) {
  const struct {
    QVariant mode;
    const char* text;
  } cases[] = {{0, "VU Meter"},
               {1, "Matrix (distributing & summing)"},
               {2, "Process"},
               {3, "Routing (distributing)"},
               {4, "Backup"},
               {5, "Codecs"},
               {-1, "<not setup>"},
               {6, "<not setup>"},
               {QVariant(), "<not setup>"},
               {QVariant(QMetaType(QMetaType::Int)), "<not setup>"}};
  for (const auto& c : cases) EXPECT_EQ(DspWorkModeText(c.mode), c.text) << c.mode.toString().toStdString();
}

// The arguments are the boards, the inputs per board and the outputs per board. With 2, 128 and 64
// the input-only figure is 2 * 128 = 256 and the outputs are 2 * 64 = 128. The inputs of the mixed
// figure are what the outputs leave, 2 * (128 - 64) = 128, which equals the outputs here only
// because 64 is half of 128.
TEST(CardSettingsRules, VuCapacityMultipliesTheLimitsByTheBoards) {
  EXPECT_EQ(VuCapacityText(2, 128, 64),
            "Currently there are 2 DSP boards used for VU Meters. System can process up to 256 Input VUMeters or a "
            "maximum of 128 Inputs and 128 Outputs");
  EXPECT_EQ(VuCapacityText(0, 128, 64),
            "Currently there are 0 DSP boards used for VU Meters. System can process up to 0 Input VUMeters or a "
            "maximum of 0 Inputs and 0 Outputs");
}

// Impedance and CRC4 go with link type 0, framing and distance with types 1 and 2, so one pair of
// controls is enabled at a time.
TEST(CardSettingsRules, LinkTypeEnablesItsControlsAndLimitsTheBandwidth) {
  const struct {
    int link;
    bool impedance, crc4, framing, distance;
    int max;
  } cases[] = {
      {0, true, true, false, false, 1984}, {1, false, false, true, true, 1536}, {2, false, false, true, true, 1536}};
  for (const auto& c : cases) {
    const TLinkTypeRule r = LinkTypeRule(c.link);
    EXPECT_EQ(r.Impedance, c.impedance) << c.link;
    EXPECT_EQ(r.CRC4, c.crc4) << c.link;
    EXPECT_EQ(r.Framing, c.framing) << c.link;
    EXPECT_EQ(r.Distance, c.distance) << c.link;
    EXPECT_EQ(r.MaxBandwidth, c.max) << c.link;
  }
  // The Ethernet side has its own function for the limit. It must agree with MaxBandwidth above
  // for the same link type, as both ends carry the same link.
  EXPECT_EQ(EthernetMaxBandwidth(0), 1984);
  EXPECT_EQ(EthernetMaxBandwidth(1), 1536);
  EXPECT_EQ(EthernetMaxBandwidth(2), 1536);
}

// The text is the code times 2.5 with two decimals, so 3 gives 7.50 and 15 gives 37.50, with the
// decimal sign of the locale. Code 0 is a fixed text that keeps its comma in both locales.
TEST(CardSettingsRules, ThresholdTextFollowsTheLocale) {
  // Both locales are named here, so the result does not depend on the machine that runs the test.
  const QLocale c(QLocale::C);
  const QLocale comma(QLocale::German, QLocale::Germany);
  EXPECT_EQ(ThresholdText(0, c), "> - 2,5dB");
  EXPECT_EQ(ThresholdText(0, comma), "> - 2,5dB");
  EXPECT_EQ(ThresholdText(1, c), "- 2.50dB");
  EXPECT_EQ(ThresholdText(3, c), "- 7.50dB");
  EXPECT_EQ(ThresholdText(3, comma), "- 7,50dB");
  EXPECT_EQ(ThresholdText(15, c), "- 37.50dB");
}

TEST(CardSettingsRules, EthernetChecksComeInOrder) {
  // The accepted lengths are 12 and 16 characters; the other two texts are one character short. A
  // text is checked only when its switch is on, so the short MAC passes with the address off.
  const QString mac12 = QStringLiteral("00112233AABB"), mac11 = QStringLiteral("00112233AAB");
  const QString hash16 = QStringLiteral("0123456789ABCDEF"), hash15 = QStringLiteral("0123456789ABCDE");
  const struct {
    bool address;
    QString mac;
    bool active;
    QString hash;
    const char* error;
  } cases[] = {
      {true, mac12, true, hash16, ""},
      {true, mac11, false, hash15, "MAC Address Error!"},
      {true, QString(), false, QString(), "MAC Address Error!"},
      {false, mac11, false, hash15, ""},
      {false, QString(), true, hash15, "Multicast hash filter Error!"},
      {true, mac12, true, QString(), "Multicast hash filter Error!"},
      // Both wrong: the MAC is reported.
      {true, mac11, true, hash15, "MAC Address Error!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateEthernetPage(c.address, c.mac, c.active, c.hash), c.error)
        << c.mac.toStdString() << " " << c.hash.toStdString();
  EXPECT_EQ(MacFilterLimitText(true), "Maximum 8 Source MAC Filters");
  EXPECT_EQ(MacFilterLimitText(false), "Maximum 8 Target MAC Filters");
}

TEST(CardSettingsRules, TransportCardsLayOutTheirChannels) {
  const struct {
    bool transport, router;
    int channels, laid413, laid414;
  } cases[] = {{false, false, 48, 48, 48}, {true, false, 48, 0, 0}, {true, true, 48, 48, 0}, {false, true, 12, 12, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(QX413LaidChannels(c.transport, c.router, c.channels), c.laid413) << c.transport << c.router;
    // The QX414 rule has no router argument. With transport and router both on, 48 channels stay
    // 48 on the QX413 but become 0 here.
    EXPECT_EQ(QX414LaidChannels(c.transport, c.channels), c.laid414) << c.transport;
  }
  EXPECT_EQ(QX414MaxChannels(14), 32);
  EXPECT_EQ(QX414MaxChannels(24), 64);
}

// A flag says that an interface's lines must be laid out again, and its active value says whether
// it is on afterwards. The active value is set only beside its flag: in the first row interface 1
// is on, yet both its values are false because nothing has changed.
TEST(CardSettingsRules, MadiRegenerationArguments) {
  // opened / now as is64, InterMadi1, InterMadi2, BackupMode.
  const struct {
    int model;
    TMadiLayout opened, now;
    bool changed;
    TMadiRegeneration r;  // flag1, flag2, active1, active2, is64, modeChanged
  } cases[] = {
      {12, {true, true, true, false}, {true, true, true, false}, false, {false, false, false, false, true, false}},
      // The work mode changed: both interfaces laid out as they are now.
      {12, {true, true, true, false}, {false, true, false, false}, true, {true, true, true, false, false, true}},
      {11, {true, true, false, false}, {false, true, false, false}, true, {true, false, true, false, false, true}},
      // Interface 2 switched off by the backup mode.
      {226, {true, true, true, false}, {true, true, false, true}, true, {false, true, false, false, true, false}},
      {12, {false, false, false, false}, {false, true, true, false}, true, {true, true, true, true, false, false}},
      // Two-interface flags never reach a one-interface card.
      {225, {true, true, false, false}, {true, true, true, false}, true, {false, false, false, false, true, false}},
      {11, {true, true, false, false}, {true, false, false, false}, true, {true, false, false, false, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " now is64 " << c.now.Is64);
    // This comparison does not know the model. The row of model 225 counts as changed although the
    // regeneration then flags neither interface.
    EXPECT_EQ(MadiLayoutChanged(c.opened, c.now), c.changed);
    const TMadiRegeneration r = MadiRegeneration(c.model, c.opened, c.now);
    EXPECT_EQ(r.Interface1Flag, c.r.Interface1Flag);
    EXPECT_EQ(r.Interface2Flag, c.r.Interface2Flag);
    EXPECT_EQ(r.Interface1Active, c.r.Interface1Active);
    EXPECT_EQ(r.Interface2Active, c.r.Interface2Active);
    EXPECT_EQ(r.Is64, c.r.Is64);
    EXPECT_EQ(r.WorkModeChanged, c.r.WorkModeChanged);
  }
}

// One-interface models are checked for interface 1 only: model 225 fails with just interface 2
// set, and model 11 passes with both modes on. The two-interface models accept either interface
// and are also checked for the modes and for send return.
TEST(CardSettingsRules, MadiChecksBeforeSaving) {
  const QString noInterface = QStringLiteral("Must select a Madi interface!");
  const QString bothModes =
      QStringLiteral("MADI can only work on Satellite or Transport mode at a time. \r\nPlease select only one.");
  const QString sendReturn = QStringLiteral("Send return only works on Satellite mode. Correct This?");
  const struct {
    int model;
    TMadiChoice choice;  // iface1, iface2, transport, satellite, sendReturn
    std::vector<int> answers;
    bool passes;
    QStringList shown;
    bool sendReturnAfter;
  } cases[] = {
      {11, {true, false, true, true, true}, {}, true, {}, true},
      {225, {false, true, false, false, false}, {}, false, {noInterface}, false},
      // Other models pass whatever they hold.
      {13, {false, false, true, true, true}, {}, true, {}, true},
      {12, {false, false, false, false, false}, {}, false, {noInterface}, false},
      {12, {false, true, false, false, false}, {}, true, {}, false},
      {226, {true, false, true, true, false}, {}, false, {bothModes}, false},
      // Every check is made in turn.
      {12, {false, false, true, true, false}, {}, false, {noInterface, bothModes}, false},
      {12, {true, false, false, false, true}, {mrYes}, true, {sendReturn}, false},
      {12, {true, false, false, false, true}, {mrNo}, false, {sendReturn}, true},
      {12, {true, false, false, false, true}, {mrCancel}, false, {sendReturn}, true},
      {12, {false, false, false, false, true}, {mrYes}, false, {noInterface, sendReturn}, false},
      {12, {true, true, false, true, true}, {}, true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " shown " << c.shown.join('|').toStdString());
    Script().Reset();
    for (int a : c.answers) Script().answers.push_back(a);
    // The check takes the choice by reference and clears SendReturn when the user answers Yes,
    // even if another check has failed. The cases are const, so each run gets its own copy.
    TMadiChoice choice = c.choice;
    EXPECT_EQ(ValidateMadiPage(c.model, choice), c.passes);
    // Compares the messages in the order they were shown, so a check that is skipped, repeated or
    // moved is noticed.
    EXPECT_EQ(Script().Texts(), c.shown);
    EXPECT_EQ(choice.SendReturn, c.sendReturnAfter);
  }
}

}  // namespace
}  // namespace talmaro::test
