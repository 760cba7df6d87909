// Control units, VoIP channels and frame addresses: the control-unit panel
// lines and their position, the VoIP channels with their dummy lines and
// VCCU items, the control-unit files, ipact.cfg and MainFrameAddress; bad
// input from the databases; the VoIP positions reach the kernel while the
// build runs and stay after a refusal; the units' password never reaches a
// log.

#include "setup/config/GeneratorTestSupport.h"

#include <QLoggingCategory>
#include <array>
#include <tuple>

#include "database/SqlHelpers.h"
#include "support/LogCapture.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// The files this part of the build writes or changes, compared with their
// golden files.
void ExpectGoldenFiles(const QString& caseName, const TdmGenerateMXConfig& gen, const QStringList& names) {
  // The golden files are read from the source tree, so TALMARO_SOURCE_DIR must be set. With
  // TALMARO_UPDATE_GOLDEN at 1 they are written instead.
  const QString dir = qEnvironmentVariable("TALMARO_SOURCE_DIR") + QStringLiteral("/tests/setup/config/golden/") +
                      caseName + QLatin1Char('/');
  const bool update = qEnvironmentVariable("TALMARO_UPDATE_GOLDEN") == QLatin1String("1");
  // Opening a file for writing does not create its folder, so a new case needs this first.
  if (update) QDir().mkpath(dir);
  // Gathers the names that the build really had a writer for. Without it, a missing writer would
  // skip its comparison unnoticed.
  QStringList seen;
  for (TGenerateObject* w : gen.Writers()) {
    if (!names.contains(w->FileName())) continue;
    seen << w->FileName();
    const QByteArray bytes = TGenerateObject::LinesToBytes(w->GetLines());
    QFile f(dir + w->FileName());
    if (update) {
      // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
      // An update run compares no contents, so it says nothing about whether the output is right.
      // The check of the names below still runs.
      continue;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden file " << f.fileName().toStdString();
    EXPECT_EQ(f.readAll(), bytes) << caseName.toStdString() << "/" << w->FileName().toStdString();
  }
  // Both lists are sorted because the order of the writers does not matter here. A name that is
  // missing or comes twice still fails.
  seen.sort();
  QStringList wanted = names;
  wanted.sort();
  EXPECT_EQ(seen, wanted);
}

// Field k (from 0) of line n (from 0) of a writer.
QString Field(const TGenerateObject* w, int n, int k) { return w->GetLines().value(n).section(QLatin1Char('#'), k, k); }

// The names of a line list, in order.
template <class TList>
QStringList Names(const TList& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list[i].Name;
  return names;
}

// Starts from the standard configuration; the tests add control units, VoIP rows or frame
// addresses to it as they need them.
class ControlUnitsTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.BuildStandard(); }
  // Reads the positions from the kernel database and not from the generator, as channel,in,out for
  // each row with semicolons between rows. Ordering by channel makes two results comparable as
  // text.
  QString VoIPTdm() {
    return QueryRows(fx.inst.Engine().ConnKernel(),
                     QStringLiteral("SELECT Channel, TdmIn, TdmOut FROM VOIP ORDER BY Channel"));
  }
};

TEST_F(ControlUnitsTest, FullerFixtureMatchesItsGoldenFiles) {
  fx.AddControlUnits();
  fx.AddVoIP();
  fx.AddFrameAddresses();
  auto gen = Build();
  ExpectGoldenFiles(QStringLiteral("controlunits"), *gen,
                    {QStringLiteral("inputs.cfg"), QStringLiteral("outputs.cfg"), QStringLiteral("back.cfg"),
                     QStringLiteral("cu.cfg"), QStringLiteral("vcu.cfg"), QStringLiteral("vccu.cfg"),
                     QStringLiteral("is.cfg"), QStringLiteral("talkover.cfg"), QStringLiteral("cu_password.cfg"),
                     QStringLiteral("voip.cfg"), QStringLiteral("ipact.cfg")});
  // The address is a member of the generator and not one of the files compared above, so it has
  // its own check.
  EXPECT_EQ(gen->MainFrameAddress, QStringLiteral("10.1.1.5"));
}

TEST_F(ControlUnitsTest, WithoutControlUnitCardThereAreNoPanelLines) {
  auto gen = Build();
  // -1 stands for no panel lines; otherwise this is an index into the input list.
  EXPECT_EQ(gen->PanelPosition, -1);
  EXPECT_FALSE(Names(*gen->Inputs()).contains(QStringLiteral("dummy Pla")));
  EXPECT_FALSE(Names(*gen->Outputs()).contains(QStringLiteral("dummy Pla")));
  // Every control-unit writer exists, empty but for the kernel's password.
  EXPECT_EQ(gen->VCCUs()->Count(), 0);
  EXPECT_EQ(gen->VoIPs()->Count(), 0);
  EXPECT_EQ(gen->CUs()->Count(), 0);
  // One line for each row: the kernel's own empty one and the fixture's.
  EXPECT_EQ(Lines(gen->CUPasswords()), QStringLiteral("\n1234"));
  // The fields are cluster address, the frame's own address, second address, gateway and mask.
  EXPECT_EQ(Lines(gen->IPACT()), QStringLiteral("0.0.0.0#127.0.0.1#0.0.0.0#0.0.0.0#255.255.0.0#"));
  EXPECT_EQ(gen->MainFrameAddress, QStringLiteral("127.0.0.1"));
}

TEST_F(ControlUnitsTest, PanelLinesGoBeforeTheLoopbackInputs) {
  fx.AddControlUnits();
  auto gen = Build();
  const TMxInputList& in = *gen->Inputs();
  const int p = gen->PanelPosition;
  // The input before the panel lines is read next, so position 0 would index in front of the list.
  ASSERT_GT(p, 0);
  // The two panel inputs, numbered after the last input, then the loopback
  // input of the IO line, which its output still points at.
  const int lastBoardTdm = in[p - 1].TDM;
  EXPECT_EQ(in[p].Name, QStringLiteral("dummy Pla"));
  EXPECT_EQ(in[p + 1].Name, QStringLiteral("dummy Pla"));
  EXPECT_EQ(in[p + 2].Name, QStringLiteral(">DIG OUT 1"));
  EXPECT_GT(in[p].TDM, lastBoardTdm);
  EXPECT_EQ(in[p + 1].TDM, in[p].TDM + 1);
  const TMxOutputList& out = *gen->Outputs();
  // FindLine counts from 1 and the list from 0, hence the talk - 1 below. A result of 0 would not
  // be a usable line, so the test stops there.
  const int talk = out.FindLine(in[p + 2].IdKernelPhysicalLine);
  ASSERT_GT(talk, 0);
  // The two references count differently: LoopbackInput is an index from 0, LoopbackOutput a line
  // number from 1. The two panel inputs pushed the loopback input from p to p + 2, and the
  // output's reference has to move with it or it would point at a panel line.
  EXPECT_EQ(out[talk - 1].LoopbackInput, p + 2);
  EXPECT_EQ(in[p + 2].LoopbackOutput, talk);
  EXPECT_EQ(in[p].GainCode, 32);
}

TEST_F(ControlUnitsTest, PanelLinesWithoutLoopbackInputsAreAppended) {
  fx.AddControlUnits();
  // No IO line: no loopback input.
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET IdLogicLineType = 2 WHERE IdLogicLine = ?"), {fx.studioTalk});
  auto gen = Build();
  const TMxInputList& in = *gen->Inputs();
  // The list without its two panel lines. With ten inputs before them, the panel lines would be at
  // 10 and 11 and PanelPosition would be 10.
  const int inputsBefore = in.Count() - 2;
  EXPECT_EQ(gen->PanelPosition, inputsBefore);
  EXPECT_EQ(in[in.Count() - 1].Name, QStringLiteral("dummy Pla"));
  // The panel lines take the two TDM positions right after the last input, so the second of them
  // is 2 above it.
  EXPECT_EQ(in[in.Count() - 1].TDM, in[inputsBefore - 1].TDM + 2);
  const TMxOutputList& out = *gen->Outputs();
  EXPECT_EQ(out[out.Count() - 1].Name, QStringLiteral("dummy Pla"));
  // Count - 3 is the last output before the two panel lines, which continue its TDM numbers in the
  // same way.
  EXPECT_EQ(out[out.Count() - 1].TDM, out[out.Count() - 3].TDM + 2);
  EXPECT_EQ(out[out.Count() - 1].OutputKind, 0);
}

TEST_F(ControlUnitsTest, VoIPChannelsTakeTheirCardLinesThenDummyLines) {
  fx.AddVoIP();
  auto gen = Build();
  const TMxVOipList& v = *gen->VoIPs();
  // The list covers the whole card, whatever number of channels have a row in the database.
  ASSERT_EQ(v.Count(), 20);
  const TMxInputList& in = *gen->Inputs();
  const TMxOutputList& out = *gen->Outputs();
  // Channels 1 and 2: the card's input k and output k + 20.
  for (int ch : {1, 2}) {
    // TDMIn and TDMOut serve as indexes into the input and output lists, so the names found there
    // show that each channel got its own line.
    EXPECT_EQ(in[v[ch - 1].TDMIn].Name, QStringLiteral("VOIP IN %1").arg(ch));
    EXPECT_EQ(out[v[ch - 1].TDMOut].Name, QStringLiteral("VOIP OUT %1").arg(ch));
  }
  // Channels 3 to 7: dummy lines after the board inputs, both positions the
  // input's; the monitor circuit's line is on a summing bus.
  const int f = gen->VoIPPanelPosition;
  // The position f is that of the last line before the dummy lines: channel 3 gets f + 1 and
  // channel 7 gets f + 5.
  for (int ch = 3; ch <= 7; ++ch) {
    const int l = ch - 2;
    EXPECT_EQ(v[ch - 1].TDMIn, f + l) << ch;
    EXPECT_EQ(v[ch - 1].TDMOut, f + l) << ch;
    EXPECT_EQ(in[f + l].Name, QStringLiteral("dummy IP")) << ch;
  }
  const QStringList outNames = Names(out);
  // One dummy output for each of channels 3 to 7.
  EXPECT_EQ(outNames.count(QStringLiteral("dummy IP")), 5);
  const int firstDummyOut = static_cast<int>(outNames.indexOf(QStringLiteral("dummy IP")));
  // The first dummy output belongs to the monitor circuit, the next one to a VCCU, so their kinds
  // differ.
  EXPECT_EQ(out[firstDummyOut].OutputKind, 2);
  EXPECT_EQ(out[firstDummyOut + 1].OutputKind, 0);
  // The channels without a row keep their defaults.
  EXPECT_EQ(Lines(&v).split(QLatin1Char('\n')).value(19), QStringLiteral("4#20#2#5042##0#65535##0#65535"));
  // The monitor circuit's VCCU, then one VCCU for each pair of lines.
  ASSERT_EQ(gen->VCCUs()->Count(), 3);
  const TMxVCCUList& c = *gen->VCCUs();
  // The monitor circuit has one line, f + 1, and its item carries the channel, 3. The two VCCUs
  // take two lines each, f + 2 with f + 3 and f + 4 with f + 5; they carry channel 0 and their
  // numbers start again at 1.
  EXPECT_EQ(std::make_tuple(c[0].Number, c[0].Line, c[0].Channel), std::make_tuple(1, f + 1, 3));
  EXPECT_EQ(std::make_tuple(c[1].Number, c[1].Line, c[1].Channel), std::make_tuple(1, f + 2, 0));
  EXPECT_EQ(std::make_tuple(c[2].Number, c[2].Line, c[2].Channel), std::make_tuple(2, f + 4, 0));
  EXPECT_EQ(c[0].Address, QStringLiteral("127.0.0.1"));
}

TEST_F(ControlUnitsTest, VoIPChannelsBeyondTheCardLinesNeedMonitorsOrVCCUs) {
  fx.AddVoIP();
  // Both tables are emptied after AddVoIP. The rows of channels 3 to 7 stay, but nothing is left
  // that would give them a dummy line.
  fx.ExecK(QStringLiteral("DELETE FROM MonCircuits"));
  fx.ExecK(QStringLiteral("DELETE FROM VCCU"));
  auto gen = Build();
  const TMxVOipList& v = *gen->VoIPs();
  for (int ch = 3; ch <= 7; ++ch) {
    // 65535 is the value for no line, on both sides of the channel.
    EXPECT_EQ(v[ch - 1].TDMIn, 65535) << ch;
    EXPECT_EQ(v[ch - 1].TDMOut, 65535) << ch;
    // The row's own settings are there all the same.
    EXPECT_EQ(v[ch - 1].PortIn, 6000 + ch);
  }
  EXPECT_FALSE(Names(*gen->Inputs()).contains(QStringLiteral("dummy IP")));
  EXPECT_EQ(gen->VCCUs()->Count(), 0);
}

TEST_F(ControlUnitsTest, AVoIPChannelWhoseCardLineIsUnusedKeepsNoLine) {
  fx.AddVoIP();
  // Removes the input of channel 2 from the book and leaves its output, so the two sides of one
  // channel can be told apart.
  fx.ExecB(QStringLiteral("DELETE FROM PhysicLines WHERE Name = 'VOIP IN 2'"));
  // Has to exist before Build, or the warning would be logged before anything captures it.
  LogCapture log;
  auto gen = Build();
  const TMxVOipList& v = *gen->VoIPs();
  // Not the position -1 of a line the configuration does not hold.
  EXPECT_EQ(v[1].TDMIn, 65535);
  // The missing input does not take the output with it.
  EXPECT_EQ((*gen->Outputs())[v[1].TDMOut].Name, QStringLiteral("VOIP OUT 2"));
  EXPECT_EQ(LogCapture::Warnings("talmaro.config").filter(QStringLiteral("channel 2")).size(), 1);
}

TEST_F(ControlUnitsTest, VCCURowsWithoutVoIPChannelsGiveAnEmptyFile) {
  fx.AddControlUnits();
  fx.ExecK(QStringLiteral("INSERT INTO VCCU (Name) VALUES ('1')"));
  auto gen = Build();
  // A build without VoIP channels must still provide the writer, just with no items, so callers
  // can use it without a null check.
  ASSERT_NE(gen->VCCUs(), nullptr);
  EXPECT_EQ(gen->VCCUs()->Count(), 0);
  EXPECT_EQ(gen->VoIPs()->Count(), 0);
}

TEST_F(ControlUnitsTest, VoIPPositionsReachTheKernelWhileTheBuildRunsAndStayAfterARefusal) {
  fx.AddVoIP();
  // The positions before any build, to tell a kernel that was written to from one left alone.
  const QString untouched = VoIPTdm();
  // The last step refuses: the book is as it was, the VoIP rows of the
  // kernel hold the positions the VoIP step found.
  fx.ExecK(QStringLiteral("UPDATE Rack SET Gateway = '10.0.x.1'"));
  // Taken after the kernel row is changed and right before the refused build, so any difference
  // would come from the build.
  const QString book = DataDump(fx.inst.Engine().ConnBook());
  EXPECT_FALSE(Refusal().isEmpty());
  EXPECT_EQ(DataDump(fx.inst.Engine().ConnBook()), book);
  const QString afterRefusal = VoIPTdm();
  // The refusal does not undo the positions already written to the kernel. Without this check, the
  // comparison at the end could not show that they came from the refused build.
  EXPECT_NE(afterRefusal, untouched);

  fx.ExecK(QStringLiteral("UPDATE Rack SET Gateway = '10.0.0.1'"));
  auto gen = Build();
  const TMxVOipList& v = *gen->VoIPs();
  // Built from the generator's list in the format of VoIPTdm, so the kernel and the list must
  // agree on every channel from 1 to 7.
  QStringList expected;
  for (int ch = 1; ch <= 7; ++ch)
    expected << QStringLiteral("%1,%2,%3").arg(ch).arg(v[ch - 1].TDMIn).arg(v[ch - 1].TDMOut);
  EXPECT_EQ(VoIPTdm(), expected.join(QLatin1Char(';')));
  EXPECT_EQ(afterRefusal, VoIPTdm()) << "the same book, the same positions";
}

TEST_F(ControlUnitsTest, AVoIPChannelOutsideItsCardIsRefusedNamingTheCard) {
  fx.AddVoIP();
  // The nearest values outside the range at either end.
  for (int channel : {0, 21}) {
    fx.ExecK(QStringLiteral("UPDATE VOIP SET Channel = ? WHERE Channel = 7"), {channel});
    // The reports of the round before would otherwise still be in the list.
    messages.clear();
    const QString text = QStringLiteral("VoIP card [Slot-5]: channel %1 is outside 1 to 20.").arg(channel);
    EXPECT_EQ(Refusal(), text);
    EXPECT_EQ(messages, QStringList{text});
    // Puts channel 7 back; without it the next round's update would match no row and the build
    // would not be refused.
    fx.ExecK(QStringLiteral("UPDATE VOIP SET Channel = 7 WHERE Channel = ?"), {channel});
  }
}

TEST_F(ControlUnitsTest, VoIPBoardsAreNumberedFromTheOutputsCount) {
  fx.AddVoIP();
  // A second VoIP card beside the one that AddVoIP puts in slot 5. It has no lines and must still
  // get a number.
  fx.AddBoard(6, 19);
  auto gen = Build();
  std::vector<int> starts;
  for (int k = 0; k < gen->Backs()->Count(); ++k)
    if ((*gen->Backs())[k].Model == 19) starts.push_back((*gen->Backs())[k].TDMStart);
  // VoIP cards do not take part in the TDM count. With 40 outputs the two cards would get 40 and
  // 41.
  const int n = gen->Outputs()->Count();
  EXPECT_EQ(starts, (std::vector<int>{n, n + 1}));
}

TEST_F(ControlUnitsTest, ControlUnitStatusComesFromTheRowOrTheTemplate) {
  fx.AddControlUnits();
  // The status that the second unit of the fixture has stored; the first has none and depends on
  // its flags.
  const QString stored = QString(92, QLatin1Char('5'));
  struct Case {
    int krw;
    bool guest;
    bool isLine;
  };
  for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{6, false, true}, Case{7, true, true}}) {
    // Has no WHERE, so both units get the flags. That is what shows that the stored status wins
    // over them.
    fx.ExecB(QStringLiteral("UPDATE CU SET KRW = ?, ActiveGuest = ?, IsLine = ?"),
             {c.krw, SqlBool(c.guest), SqlBool(c.isLine)});
    TdmGenerateMXConfig gen(&fx.inst.Engine(), &fx.inst.Kernel());
    gen.Generate(true, false);
    ASSERT_EQ(gen.CUs()->Count(), 2);
    // The expected text comes from DefaultStatus itself. This checks that the build picks the
    // template and passes the three values on rightly, not what the template contains.
    EXPECT_EQ((*gen.CUs())[0].Status, TMxCU::DefaultStatus(c.krw, c.guest, c.isLine)) << c.krw;
    // A stored status is kept whatever the flags.
    EXPECT_EQ((*gen.CUs())[1].Status, stored) << c.krw;
  }
}

TEST_F(ControlUnitsTest, ControlUnitSignalsAndLinesOfVCUsISAndTalkover) {
  fx.AddControlUnits();
  auto gen = Build();
  const TMxLInputList& li = *gen->LInputs();
  const TMxLOutputList& lo = *gen->LOutputs();
  const TMxCU& u = (*gen->CUs())[0];
  EXPECT_EQ(u.IdCU, 1);
  EXPECT_EQ(u.Slot, 3);
  EXPECT_EQ(u.Position, 12);
  EXPECT_EQ(u.VCU, (std::array<int, 4>{1, 2, 0, 2}));
  // Expected line numbers are looked up in the generated lists and not written as numbers, so a
  // change in the fixture's line order does not break the test.
  EXPECT_EQ(u.KeyLines[0], li.FirstLayerLine(fx.cuMic));
  EXPECT_EQ(u.KeyNames[0], QStringLiteral("COMMENT"));
  EXPECT_EQ(u.KeyLines[1], li.FirstLayerLine(fx.cdPlayer));
  // A line the book does not have, and keys without a signal.
  EXPECT_EQ(u.KeyLines[4], -1);
  EXPECT_EQ(u.KeyLines[2], 65535);
  // The first two extra lines are inputs and the third is an output, so it is looked up in the
  // other list.
  EXPECT_EQ(u.ExtraLines, (std::array<int, 3>{li.FirstLayerLine(fx.cuLine), li.FirstLayerLine(fx.playout),
                                              lo.FirstLayerLine(fx.cuPhones)}));
  // Key names start at field 31: field 32 belongs to KeyLines[1] and field 35 to KeyLines[4]. That
  // last key has a line the book does not hold, and its name becomes three stars.
  EXPECT_EQ(Field(gen->CUs(), 0, 32), QStringLiteral("CD PLAY"));
  EXPECT_EQ(Field(gen->CUs(), 0, 35), QStringLiteral("***"));

  const TMxVCU& v = (*gen->VCUs())[0];
  // The Go lines are looked up among the outputs, the feedback and IS lines below among the
  // inputs. 65535 marks one without a line. Comparing whole lists shows all the values at once
  // when one is wrong.
  EXPECT_EQ(std::vector<int>({v.PrgGo, v.PrgReturnGo, v.CCGo, v.CCReturnGo, v.TalkbackGo}),
            std::vector<int>({lo.FirstLayerLine(fx.transmitter), lo.FirstLayerLine(fx.studioTalk),
                              lo.FirstLayerLine(fx.cuPhones), 65535, lo.FirstLayerLine(fx.monitor)}));
  EXPECT_EQ(std::vector<int>({v.PrgFeedback, v.CCFeedback, v.TalkbackFeedback, v.IS1, v.IS2}),
            std::vector<int>({li.FirstLayerLine(fx.playout), li.FirstLayerLine(fx.cuMic),
                              li.FirstLayerLine(fx.cdPlayer), li.FirstLayerLine(fx.cuLine), 65535}));
  EXPECT_EQ(v.is_gain, 40);
  EXPECT_EQ((*gen->VCUs())[1].IS2, li.FirstLayerLine(fx.cdPlayer));

  // Only the row in IS mode.
  ASSERT_EQ(gen->ISs()->Count(), 1);
  const TMxIS& s = (*gen->ISs())[0];
  EXPECT_EQ(std::vector<int>({s.Slot, s.IDL, s.LeftLine, s.LeftReturnLine, s.IDR, s.RightLine, s.RightReturnLine}),
            std::vector<int>({3, 1, li.FirstLayerLine(fx.cuMic), lo.FirstLayerLine(fx.cuPhones), 2,
                              li.FirstLayerLine(fx.cuLine), lo.FirstLayerLine(fx.monitor)}));
  ASSERT_EQ(gen->Talkovers()->Count(), 1);
  EXPECT_EQ((*gen->Talkovers())[0].PrgLine, lo.FirstLayerLine(fx.transmitter));
  EXPECT_EQ((*gen->Talkovers())[0].SecondPrgLine, lo.FirstLayerLine(fx.studioTalk));
}

TEST_F(ControlUnitsTest, ASignalOutsideItsRangeIsLeftOutAndLogged) {
  fx.AddControlUnits();
  // Signals run from 1 to 24: 21 keys, then three extra lines. 25 is the first beyond them, and 0
  // or -3 would give an index in front of the key array.
  for (int signal : {0, 25, -3}) fx.ExecB(QStringLiteral("INSERT INTO CUData VALUES (2, ?, ?)"), {signal, fx.cuMic});
  auto gen = Build();
  const TMxCU& u = (*gen->CUs())[1];
  // Only its key 21 is set; nothing else moved.
  for (int k = 0; k < TMxCU::kKeys - 1; ++k) EXPECT_EQ(u.KeyLines[static_cast<size_t>(k)], 65535) << k;
  EXPECT_EQ(u.ExtraLines, (std::array<int, 3>{65535, 65535, 65535}));
  // The record keeps its 56 fields, so the ignored signals added nothing to it.
  EXPECT_EQ(gen->CUs()->GetLines().value(1).count(QLatin1Char('#')), 55);
}

// Leading zeros and spaces inside or around the numbers are dropped. Among the bad texts, the
// three dots and the host name do split into four parts, so counting parts is not enough: each
// must also be a number.
TEST(GenerateNormalizeAddress, FourNumbersOrAConversionError) {
  const std::vector<std::pair<QString, QString>> good = {
      {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1")},
      {QStringLiteral("010.001.000.009"), QStringLiteral("10.1.0.9")},
      {QStringLiteral(" 192. 168 .1.2 "), QStringLiteral("192.168.1.2")},
  };
  for (const auto& [text, normal] : good)
    EXPECT_EQ(TdmGenerateMXConfig::NormalizeAddress(text), normal) << text.toStdString();
  for (const QString& bad : {QStringLiteral("10.0.0"), QStringLiteral("10.0.0.1.2"), QStringLiteral("10.0.x.1"),
                             QStringLiteral("..."), QString(), QStringLiteral("host.example.org.")})
    EXPECT_THROW(TdmGenerateMXConfig::NormalizeAddress(bad), EGenerateError) << bad.toStdString();
}

TEST_F(ControlUnitsTest, FrameAddressesOfIpact) {
  // The four columns of the frame's row, then the ipact.cfg line and the main frame address they
  // must give.
  struct Case {
    const char* ip2;
    const char* cluster;
    const char* gateway;
    const char* mask;
    const char* line;
    const char* mainFrame;
  };
  const Case cases[] = {
      {"0.0.0.0", "0.0.0.0", "0.0.0.0", "255.255.0.0", "0.0.0.0#127.0.0.1#0.0.0.0#0.0.0.0#255.255.0.0#", "127.0.0.1"},
      {"", "...", "...", "0.0.0.0", "0.0.0.0#127.0.0.1#0.0.0.0#0.0.0.0##", "127.0.0.1"},
      {"010.0.0.002", "10.9.9.9", "010.0.0.254", "...", "10.9.9.9#127.0.0.1#10.0.0.2#10.0.0.254##", "10.9.9.9"},
      {"1.2.3.4", "0.0.0.0", "", "", "0.0.0.0#127.0.0.1#1.2.3.4#0.0.0.0##", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    // Sets all four columns each time, so nothing is carried over from the case before.
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP2 = ?, ClusterIP = ?, Gateway = ?, IPMask = ?"),
             {QString::fromLatin1(c.ip2), QString::fromLatin1(c.cluster), QString::fromLatin1(c.gateway),
              QString::fromLatin1(c.mask)});
    auto gen = Build();
    EXPECT_EQ(Lines(gen->IPACT()), QString::fromLatin1(c.line)) << c.line;
    EXPECT_EQ(gen->MainFrameAddress, QString::fromLatin1(c.mainFrame)) << c.line;
  }
  // No frame with that address.
  TdmGenerateMXConfig gen(&fx.inst.Engine(), &fx.inst.Kernel());
  // Calls the step on its own, without a full build. An unknown address gives zeros, even for the
  // frame's own address, and is not refused.
  EXPECT_EQ(Lines(gen.BuildIPACT(QStringLiteral("172.16.0.1"), true).get()),
            QStringLiteral("0.0.0.0#0.0.0.0#0.0.0.0#0.0.0.0##"));
  EXPECT_EQ(gen.MainFrameAddress, QStringLiteral("0.0.0.0"));
  // A satellite's addresses leave the main frame's alone.
  gen.MainFrameAddress = QStringLiteral("10.9.9.9");
  // The second argument says whether this is the main frame; with false the value set just before
  // must survive.
  gen.BuildIPACT(QStringLiteral("127.0.0.1"), false);
  EXPECT_EQ(gen.MainFrameAddress, QStringLiteral("10.9.9.9"));
}

TEST_F(ControlUnitsTest, AnAddressThatIsNotFourNumbersIsRefusedNamingTheFrame) {
  for (const char* column : {"IP2", "Gateway", "IPMask"}) {
    // Resets all three columns so that the one under test is the only bad one. Otherwise the
    // column of the round before could be the one refused.
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP2 = '0.0.0.0', Gateway = '0.0.0.0', IPMask = '255.255.0.0'"));
    // A column name cannot be bound as a parameter, so it is put into the text; it comes from the
    // fixed list above.
    fx.ExecK(QStringLiteral("UPDATE Rack SET %1 = '192.168.1'").arg(QLatin1String(column)));
    messages.clear();
    const QString text =
        QStringLiteral("Frame [Fixture]: its %1 \"192.168.1\" is not an address of four numbers.").arg(column);
    EXPECT_EQ(Refusal(), text);
    EXPECT_EQ(messages, QStringList{text});
  }
}

// Every message logged while it lives, whatever its level.
class AllMessages {
 public:
  AllMessages() {
    // Turns on the debug level as well, which the default rules may keep quiet.
    QLoggingCategory::setFilterRules(QStringLiteral("talmaro.*=true"));
    // The list is static and outlives the object, so it still holds what an earlier capture left.
    texts().clear();
    previous_ = qInstallMessageHandler(&AllMessages::Handle);
  }
  ~AllMessages() {
    qInstallMessageHandler(previous_);
    // Clears the filter rules and does not bring back those set before, so tests that need their
    // own must set them again.
    QLoggingCategory::setFilterRules(QString());
  }
  // A copy would put the handler back a second time when it is destroyed. Handler and list are
  // shared by the whole process, so use one object at a time.
  AllMessages(const AllMessages&) = delete;
  AllMessages& operator=(const AllMessages&) = delete;
  static QStringList& texts() {
    // Static because Qt takes a plain function as handler, which has no object to store the texts
    // in.
    static QStringList t;
    return t;
  }

 private:
  // Does not pass the text on, so log output is not printed while the object lives.
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { texts().append(text); }
  QtMessageHandler previous_ = nullptr;
};

TEST_F(ControlUnitsTest, ThePasswordOfTheUnitsNeverReachesALog) {
  fx.AddControlUnits();
  const QString secret = QStringLiteral("86427153");
  fx.ExecK(QStringLiteral("UPDATE Maindata SET CUPassword = ?"), {secret});
  // A refused build as well as a finished one.
  fx.ExecK(QStringLiteral("UPDATE Rack SET IP2 = 'no address'"));
  QStringList logged;
  {
    // Created after the password is stored, so it covers the two builds and the update between
    // them.
    AllMessages log;
    EXPECT_FALSE(Refusal().isEmpty());
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP2 = '0.0.0.0'"));
    auto gen = Build();
    // The password must be in the file's lines. This shows that the build really handled it and
    // that the check of the log is not empty.
    EXPECT_TRUE(gen->CUPasswords()->GetLines().contains(secret));
    logged = AllMessages::texts();
  }
  // With nothing captured, the loop below would pass without checking anything.
  EXPECT_FALSE(logged.isEmpty());
  for (const QString& text : logged) EXPECT_FALSE(text.contains(secret)) << text.toStdString();
}

}  // namespace
}  // namespace talmaro::test
