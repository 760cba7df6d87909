// The VU level path: the raw-level scaling of each meter precision, the
// datagram records applied to the meters registered in the two level
// indexes, the physical lines of a logic line loaded from a real book, and
// datagrams of the simulated controller received over UDP on loopback.

#include <gtest/gtest.h>

#include <functional>

#include "control/core/MulticastListener.h"
#include "control/views/udmVuMeters.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/live/LinkTestSupport.h"

namespace talmaro::test {
namespace {

// A meter as a VU frame registers it: it only records what it is given.
class TestMeter : public TVuLevelMeter {
 public:
  explicit TestMeter(TVuPrecission precision = vpLowPrecision) : precision_(precision) {}
  TVuPrecission TypePrecission() const override { return precision_; }
  void SetLevels(int value, int peak) override {
    Levels << qMakePair(value, peak);
    if (OnSet) OnSet();
  }
  void SetHint(const QString& hint) override { Hint = hint; }

  QList<QPair<int, int>> Levels;
  QString Hint;
  std::function<void()> OnSet;

 private:
  TVuPrecission precision_;
};

using Level = QPair<int, int>;

// A line of a meter at a position, as a frame makes it.
std::unique_ptr<TVuMeterPhysicLine> LineOf(int tdmPos, int ioType, TVuLevelMeter* meter) {
  auto line = std::make_unique<TVuMeterPhysicLine>(tdmPos, ioType);
  line->Meter = meter;
  return line;
}

TEST(VuScaling, RawLevelsByPrecision) {
  struct Case {
    int raw, low, med, big;
  };
  const Case cases[] = {
      {0, 0, 0, 0},         {87, 0, 0, 87},       {88, 0, 0, 88},       {136, 0, 48, 136},    {137, 0, 49, 137},
      {160, 23, 72, 160},   {173, 36, 85, 173},   {174, 36, 85, 174},   {180, 42, 91, 180},   {187, 49, 98, 187},
      {188, 187, 187, 188}, {200, 187, 187, 200}, {205, 187, 187, 205}, {206, 187, 187, 205}, {255, 187, 187, 205},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleLevel(vpLowPrecision, c.raw), c.low) << c.raw;
    EXPECT_EQ(ScaleLevel(vpMedPrecision, c.raw), c.med) << c.raw;
    EXPECT_EQ(ScaleLevel(vpBigPrecision, c.raw), c.big) << c.raw;
  }
}

class VuLevels : public ::testing::Test {
 protected:
  // Registers a meter for a position and keeps its line, as a frame does.
  TestMeter& Meter(int tdmPos, int ioType, TVuPrecission precision = vpLowPrecision) {
    meters_.push_back(std::make_unique<TestMeter>(precision));
    TVuMeterPhysicLineList one;
    one.Add(LineOf(tdmPos, ioType, meters_.back().get()));
    vu.RegisterPhysicLines(one);
    lines_.Add(LineOf(tdmPos, ioType, meters_.back().get()));
    return *meters_.back();
  }
  void TearDown() override { vu.UnregisterPhysicLines(lines_); }

  TempDir dir_;
  ProgramPathScope scope_{dir_.path(), QStringLiteral("TalmaroLVC")};
  TdmVuMeters vu;
  std::vector<std::unique_ptr<TestMeter>> meters_;
  TVuMeterPhysicLineList lines_;
};

TEST_F(VuLevels, EachMeterScalesTheRecordForItself) {
  TestMeter& big = Meter(0x10, 1, vpBigPrecision);
  TestMeter& medium = Meter(0x10, 1, vpMedPrecision);
  TestMeter& standard = Meter(0x10, 1, vpLowPrecision);
  vu.ReceiveLevels("001001A0B4");
  EXPECT_EQ(big.Levels, QList<Level>({{160, 180}}));
  EXPECT_EQ(medium.Levels, QList<Level>({{72, 91}}));
  EXPECT_EQ(standard.Levels, QList<Level>({{23, 42}}));
  EXPECT_FALSE(vu.Busy());
}

TEST_F(VuLevels, KindChoosesTheIndex) {
  TestMeter& in = Meter(0x20, 1);
  TestMeter& out = Meter(0x20, 2);
  TestMeter& other = Meter(0x1234, 2, vpBigPrecision);
  // Kind 2 and kind 7 are output levels; lower-case hex reads the same.
  vu.ReceiveLevels(
      "002002aeb0"
      "00200700c8"
      "123403c8ff");
  EXPECT_TRUE(in.Levels.isEmpty()) << "a position registered as input is not moved by output levels";
  EXPECT_EQ(out.Levels, QList<Level>({{36, 38}, {0, 187}}));
  EXPECT_EQ(other.Levels, QList<Level>({{200, 205}}));
  vu.ReceiveLevels("002001AEAE");
  EXPECT_EQ(in.Levels, QList<Level>({{36, 36}}));
}

TEST_F(VuLevels, EmptyAndMalformedDatagrams) {
  TestMeter& zero = Meter(0, 2, vpBigPrecision);
  TestMeter& tail = Meter(0x11, 2);
  TestMeter& in = Meter(0x10, 1);
  vu.ReceiveLevels("");
  vu.ReceiveLevels(QByteArrayView());
  EXPECT_TRUE(zero.Levels.isEmpty() && tail.Levels.isEmpty() && in.Levels.isEmpty());
  // Only whole records are applied: a tail cut by the listener's buffer
  // (here an output record of position 0x11) is not read as zeros.
  for (const char* cut : {"0011", "001102", "00110264", "001102646"})
    vu.ReceiveLevels(QByteArray(QByteArray("001001A0B4") + cut));
  EXPECT_EQ(in.Levels, QList<Level>(4, {23, 42}));
  EXPECT_TRUE(tail.Levels.isEmpty());
  vu.ReceiveLevels("0011");
  EXPECT_TRUE(tail.Levels.isEmpty());
  // A group that is not hexadecimal reads 0: position 0, kind 0 (an
  // output), peak 0.
  vu.ReceiveLevels("00ZZ0x50zz");
  EXPECT_EQ(zero.Levels, QList<Level>({{80, 0}}));
  // Records for positions nobody registered are ignored.
  vu.ReceiveLevels(
      "777701C8C8"
      "777702C8C8");
  EXPECT_EQ(in.Levels.size(), 4);
}

TEST_F(VuLevels, AMeterDestroyedWhileRegisteredGetsNoLevel) {
  TestMeter& stays = Meter(0x40, 1, vpBigPrecision);
  auto gone = std::make_unique<TestMeter>(vpBigPrecision);
  TVuMeterPhysicLineList lines;
  lines.Add(LineOf(0x40, 1, gone.get()));
  lines.Add(LineOf(0x41, 2, gone.get()));
  vu.RegisterPhysicLines(lines);
  EXPECT_EQ(gone->Registrations(), 2);
  gone.reset();  // its frame forgot to unregister it
  EXPECT_EQ(vu.Inputs().Find(0x40)->Meters.size(), 1);
  EXPECT_FALSE(vu.Outputs().Find(0x41)) << "an entry left without meters goes";
  vu.ReceiveLevels(
      "0040013232"
      "0041023232");
  EXPECT_EQ(stays.Levels, QList<Level>({{50, 50}}));
  // Unregistering the lines afterwards finds nothing to remove.
  vu.UnregisterPhysicLines(lines);
  EXPECT_EQ(vu.Inputs().Find(0x40)->Meters.size(), 1);
}

TEST_F(VuLevels, ADatagramArrivingWhileOneIsAppliedIsDropped) {
  TestMeter& meter = Meter(0x10, 1, vpBigPrecision);
  int nested = 0;
  meter.OnSet = [&] {
    if (nested++ == 0) {
      EXPECT_TRUE(vu.Busy());
      vu.ReceiveLevels("0010010101");
    }
  };
  vu.ReceiveLevels(
      "0010010A0A"
      "0010010B0B");
  EXPECT_EQ(meter.Levels, QList<Level>({{10, 10}, {11, 11}}));
  EXPECT_FALSE(vu.Busy());
}

TEST_F(VuLevels, SharedPositionsAndUnregistering) {
  TestMeter a(vpBigPrecision), b(vpBigPrecision), stranger(vpBigPrecision);
  TVuMeterPhysicLineList first, second;
  first.Add(LineOf(0x30, 1, &a));
  first.Add(LineOf(0x31, 2, &a));
  first.Add(LineOf(0x32, 2, nullptr));  // a line without a meter is not registered
  second.Add(LineOf(0x30, 1, &b));
  vu.RegisterPhysicLines(first);
  vu.RegisterPhysicLines(second);
  EXPECT_EQ(vu.Inputs().Count(), 1);
  EXPECT_EQ(vu.Outputs().Count(), 1);
  EXPECT_EQ(vu.Inputs().Find(0x30)->Meters.size(), 2);

  vu.ReceiveLevels("0030015050");
  EXPECT_EQ(a.Levels, QList<Level>({{80, 80}}));
  EXPECT_EQ(b.Levels, QList<Level>({{80, 80}}));

  // Unknown positions and meters change nothing.
  vu.UnregisterPhysicLine(*LineOf(0x99, 1, &a));
  vu.UnregisterPhysicLine(*LineOf(0x30, 1, &stranger));
  vu.UnregisterPhysicLine(*LineOf(0x30, 2, &a));
  EXPECT_EQ(vu.Inputs().Find(0x30)->Meters.size(), 2);

  vu.UnregisterPhysicLines(first);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(vu.Outputs().Count(), 0) << "an entry without meters is dropped";
  vu.ReceiveLevels("0030016060");
  EXPECT_EQ(a.Levels.size(), 1);
  EXPECT_EQ(b.Levels.last(), Level(96, 96)) << "the other window keeps its meter";
  vu.UnregisterPhysicLines(second);
  EXPECT_EQ(vu.Inputs().Count(), 0);
}

TEST(VuSettings, ActivePaintZeroIsReadAndWrittenBack) {
  TempDir dir;
  ProgramPathScope scope(dir.path(), QStringLiteral("TalmaroLVC"));
  dir.write(QStringLiteral("TalmaroLVC.INI"), "[REGISTRY]\nUPDATED=1\n[VUMETER]\nActivePaintZero=1\n");
  {
    TdmVuMeters vu;
    EXPECT_TRUE(vu.ActivePaintZero);
    vu.ActivePaintZero = false;
  }
  TdmVuMeters again;
  EXPECT_FALSE(again.ActivePaintZero);
  EXPECT_TRUE(dir.read(QStringLiteral("TalmaroLVC.INI")).contains("ActivePaintZero=0"));
}

// The physical lines behind logic lines of a real book.
class VuBookLines : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
    const QSqlDatabase k = inst.Engine().ConnKernel();
    ExecSql(k, "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (3, 1, 4, 1)");
    ExecSql(k,
            "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
            "VALUES (30, 3, 5, 1, 1), (31, 3, 6, 2, 2)");
    const QSqlDatabase b = inst.Engine().ConnBook();
    ExecSql(b, "INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Stereo')");
    ExecSql(b,
            "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) VALUES "
            "(1, 1, 30, 'Mic L', 1), (2, NULL, 31, '', 2), (3, NULL, NULL, 'Bus', 2)");
    ExecSql(b,
            "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, DisplayText) VALUES "
            "(1, 3, 'Studio', 'STU'), (2, 1, 'Empty', '')");
    // Layers out of order, and two layers without a kernel line: one whose
    // physical line has none, one without a physical line at all.
    ExecSql(b,
            "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
            "(1, 2, 2, 0x41, 0x40), (1, 1, 1, 0x20, 0x20), (1, 3, 3, 0x77, 0), (1, 4, NULL, 0x78, 0)");
    vu = std::make_unique<TdmVuMeters>(&inst.Engine());
  }
  void TearDown() override { vu.reset(); }

  Installation inst;
  std::unique_ptr<TdmVuMeters> vu;
};

TEST_F(VuBookLines, LoadPhysicLinesInLayerOrder) {
  std::unique_ptr<TVuMeterLogicLine> line = vu->CreateLogicLine(1);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Name, "Studio");
  EXPECT_EQ(line->DisplayText, "STU");
  EXPECT_EQ(line->LineType,
            SqlValue(inst.Engine().ConnBook(), "SELECT Description FROM LogicLineTypes WHERE IdLogicLineType = 3")
                .toString());
  EXPECT_FALSE(line->HasPhysicLines());
  vu->LoadPhysicLines(*line);
  ASSERT_EQ(line->PhysicLines.Count(), 4);

  const TVuMeterPhysicLine& mic = *line->PhysicLines.GetItem(0);
  EXPECT_EQ(mic.CrossLayer, 1);
  EXPECT_EQ(mic.IdPhysicLine, 1);
  EXPECT_EQ(mic.TdmPos, 0x20);
  EXPECT_TRUE(mic.IsInput());
  EXPECT_EQ(mic.Location, "(1, 4, 5)");
  EXPECT_EQ(mic.DescSignalType, "Stereo");
  EXPECT_EQ(mic.DescIOType, "Input");
  EXPECT_EQ(mic.DescLineStyle, "Analogue Audio");
  TestMeter meter;
  mic.SetMeterHint();  // no meter yet: nothing to do
  line->PhysicLines.GetItem(0)->Meter = &meter;
  mic.SetMeterHint();
  EXPECT_EQ(meter.Hint, "Mic L - (1, 4, 5) - Analogue Audio - Input");

  const TVuMeterPhysicLine& unnamed = *line->PhysicLines.GetItem(1);
  EXPECT_EQ(unnamed.TdmPos, 0x41) << "the layer's TdmPos, not TdmInPos";
  EXPECT_EQ(unnamed.IOType, 2);
  EXPECT_EQ(unnamed.MeterHint(), "(1, 4, 6)") << "a line without a name shows its location alone";

  for (int i : {2, 3}) {
    const TVuMeterPhysicLine& internal = *line->PhysicLines.GetItem(i);
    EXPECT_EQ(internal.Location, "INTERNAL");
    EXPECT_EQ(internal.IOType, 2);
    EXPECT_FALSE(internal.IsInput());
    EXPECT_EQ(internal.IdPhysicLine, internal.TdmPos);
  }
  EXPECT_EQ(line->CountInputs(), 1);
  EXPECT_EQ(line->CountOutputs(), 3);

  auto empty = vu->CreateLogicLine(2);
  ASSERT_TRUE(empty);
  vu->LoadPhysicLines(*empty);
  EXPECT_FALSE(empty->HasPhysicLines());
  EXPECT_FALSE(vu->CreateLogicLine(99));
}

TEST_F(VuBookLines, LogicLineInfo) {
  const TVuLogicLineInfo info = vu->GetLogicLineInfo(1);
  EXPECT_EQ(info.Name, "Studio");
  EXPECT_EQ(info.DisplayText, "STU");
  EXPECT_FALSE(info.LineType.isEmpty());
  const TVuLogicLineInfo none = vu->GetLogicLineInfo(42);
  EXPECT_TRUE(none.Name.isEmpty() && none.LineType.isEmpty() && none.DisplayText.isEmpty());
  EXPECT_TRUE(vu->qryLineData()->Active());
  EXPECT_EQ(vu->qryLineData()->RecordCount(), 2);
}

// Datagrams of the simulated controller, over UDP on loopback, reach the
// meters registered for their positions.
class VuDatagrams : public ::testing::Test, public LinkFixtureBase {};

TEST_F(VuDatagrams, LevelsOfTheControllerReachTheMeters) {
  StartSim();
  HeldUdpPort held;
  const quint16 vuPort = held.port();
  ASSERT_NE(vuPort, 0);
  WriteSettings({{"CONTROLLER/VUport", QString::number(vuPort)}});
  TdmNetwork& link = MakeLink();
  TdmVuMeters vu;
  RouteVuLevelsToMeters(link, [&vu] { return &vu; });
  ASSERT_TRUE(OpenAndWait(link));
  link.RestartVuListeners();
  ASSERT_EQ(link.VuListener().BoundPort(), vuPort);
  held.HandOver();
  sim_->SetDatagramTarget(QHostAddress::LocalHost, vuPort, 0);

  TestMeter big(vpBigPrecision), out(vpMedPrecision);
  TVuMeterPhysicLineList lines;
  lines.Add(LineOf(0x10, 1, &big));
  lines.Add(LineOf(0x11, 2, &out));
  vu.RegisterPhysicLines(lines);

  ASSERT_TRUE(
      sim_->SendVuLevels("001001A0B4"
                         "001102C8C8"
                         "001201FFFF"));
  ASSERT_TRUE(WaitUntil([&] { return !big.Levels.isEmpty() && !out.Levels.isEmpty(); }));
  EXPECT_EQ(big.Levels, QList<Level>({{160, 180}}));
  EXPECT_EQ(out.Levels, QList<Level>({{187, 187}}));

  vu.UnregisterPhysicLines(lines);
}

// The records of a datagram: positions 0, 1, ... as output levels.
QByteArray Records(int count, int level) {
  QByteArray records;
  for (int i = 0; i < count; ++i) records += QString::asprintf("%04X02%02X%02X", i, level, level).toLatin1();
  return records;
}

TEST_F(VuDatagrams, BufferSizeBoundsTheDatagramAndOnlyWholeRecordsApply) {
  struct Case {
    const char* bufferSize;
    int sent;
    int applied;  // records whole inside the buffer, less the last character
  };
  // 1 + 1638 x 10 + 1 = 16382 characters fit 16384; at the default 1024 the
  // datagram is cut after 102 records and three characters of the next one
  // (the last of which is taken for the trailing character).
  const Case cases[] = {{"16384", 1638, 1638}, {"1024", 1638, 102}, {"99999", 1638, 1638}};
  StartSim();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    HeldUdpPort held;
    const quint16 vuPort = held.port();
    ASSERT_NE(vuPort, 0);
    WriteSettings({{"CONTROLLER/VUport", QString::number(vuPort)}, {"VUMETER/BufferSize", c.bufferSize}});
    TdmNetwork& link = MakeLink();
    TdmVuMeters vu;
    RouteVuLevelsToMeters(link, [&vu] { return &vu; });
    ASSERT_TRUE(OpenAndWait(link));
    link.RestartVuListeners();
    ASSERT_EQ(link.VuListener().BoundPort(), vuPort);
    held.HandOver();
    sim_->SetDatagramTarget(QHostAddress::LocalHost, vuPort, 0);

    std::vector<std::unique_ptr<TestMeter>> meters;
    TVuMeterPhysicLineList lines;
    for (int i = 0; i < c.sent; ++i) {
      meters.push_back(std::make_unique<TestMeter>(vpBigPrecision));
      lines.Add(LineOf(i, 2, meters.back().get()));
    }
    vu.RegisterPhysicLines(lines);
    ASSERT_TRUE(sim_->SendVuLevels(Records(c.sent, 0x40)));
    ASSERT_TRUE(WaitUntil([&] { return !meters.front()->Levels.isEmpty(); }));
    int applied = 0;
    for (const auto& m : meters) applied += m->Levels.isEmpty() ? 0 : 1;
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(meters[static_cast<size_t>(c.applied) - 1]->Levels, QList<Level>({{0x40, 0x40}}));
    vu.UnregisterPhysicLines(lines);
    link_.reset();
  }
}

}  // namespace
}  // namespace talmaro::test
