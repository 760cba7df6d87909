// The VU level path and the meters on the UI thread.
//  - A full datagram of 1,638 level records applied to the level index with
//    256 meters registered, beside decoding the same hex alone. Goal: under
//    2 ms.
//  - 256 meters whose levels all changed, painted. Goal: under 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "common/HexCodec.h"
#include "control/views/dsVuMeter.h"
#include "control/views/udmVuMeters.h"

using namespace talmaro;

namespace {

constexpr int kRecords = 1638;
constexpr int kMeters = 256;

// Records for positions 0..1637, every eighth an input, with changing
// levels.
QByteArray Datagram(int round) {
  QByteArray text;
  for (int i = 0; i < kRecords; ++i) {
    text += HexText(i, 4);
    text += HexText(i % 8 == 0 ? 1 : 2, 2);
    text += HexText((i + round) % 256, 2);
    text += HexText((i * 3 + round) % 256, 2);
  }
  return text + "0";
}

// 256 meters on one host, each registered at one position of the datagram.
struct Wall {
  QWidget host;
  std::vector<TdsVuMeter*> meters;
  TVuMeterPhysicLineList lines;
  Wall() {
    host.resize(kMeters / 16 * 14, 16 * 150);
    for (int i = 0; i < kMeters; ++i) {
      auto* meter = new TdsVuMeter(&host);
      meter->setGeometry((i / 16) * 14, (i % 16) * 150, 11, 145);
      meter->SetMaxValue(43);
      meters.push_back(meter);
      const int pos = i * 6;
      TVuMeterPhysicLine* line = lines.Add(std::make_unique<TVuMeterPhysicLine>(pos, pos % 8 == 0 ? 1 : 2));
      line->Meter = meter;
    }
  }
};

void BM_DecodeDatagramHexOnly(benchmark::State& state) {
  const QByteArray text = Datagram(1);
  for (auto _ : state) {
    long long sum = 0;
    for (qsizetype at = 0; at + 10 <= text.size(); at += 10) {
      bool ok = false;
      sum += text.mid(at, 4).toInt(&ok, 16) + text.mid(at + 4, 2).toInt(&ok, 16) + text.mid(at + 6, 2).toInt(&ok, 16) +
             text.mid(at + 8, 2).toInt(&ok, 16);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DecodeDatagramHexOnly)->Unit(benchmark::kMicrosecond);

void BM_DatagramIntoLevelIndex(benchmark::State& state) {
  TdmVuMeters vu;
  Wall wall;
  vu.RegisterPhysicLines(wall.lines);
  const QByteArray texts[] = {Datagram(1), Datagram(2)};
  int round = 0;
  for (auto _ : state) vu.ReceiveLevels(texts[round++ % 2]);
  vu.UnregisterPhysicLines(wall.lines);
}
BENCHMARK(BM_DatagramIntoLevelIndex)->Unit(benchmark::kMicrosecond);

void BM_PaintChangedMeters(benchmark::State& state) {
  Wall wall;
  wall.host.show();
  QApplication::processEvents();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kMeters; ++i) wall.meters[static_cast<size_t>(i)]->SetLevels((i + round) % 43, 43);
    wall.host.repaint();
  }
}
BENCHMARK(BM_PaintChangedMeters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [] { return true; });
}
