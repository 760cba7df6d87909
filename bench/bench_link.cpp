// Receive path of the controller link: lines per second and crosspoint
// records per second through unscrambling, word decoding and dispatch,
// beside a plain hex decode of the same bytes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <vector>

#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "control/core/uNetwork.h"
#include "platform/ProgramPaths.h"

using namespace talmaro;

namespace {

TdmNetwork* gLink = nullptr;

// Lines as they arrive (lead Q, no line end): CROSSPOINT replies with
// Records records each.
std::vector<QByteArray> MakeLines(int count, int records) {
  std::vector<QByteArray> lines;
  const QByteArray word = StrToHex(QByteArrayView("CROSSPOINT")) + "00";
  for (int i = 0; i < count; ++i) {
    QByteArray plain = word;
    for (int r = 0; r < records; ++r) {
      AppendHexTo(plain, (i * records + r) & 0xFFFF, 4);
      AppendHexTo(plain, (r * 7) & 0xFFFF, 4);
      plain.append("01");
    }
    lines.push_back("Q" + ScrambleLineWithKey(plain, 1 + i % 255));
  }
  return lines;
}

// The plain decode the receive path is measured against: every hex pair of
// the line (after its Q) into one byte.
int DecodePlain(QByteArrayView hex, QByteArray& out) {
  static const auto table = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
    return t;
  }();
  const qsizetype n = hex.size() / 2;
  out.resize(n);
  char* dst = out.data();
  const auto* src = reinterpret_cast<const unsigned char*>(hex.data());
  for (qsizetype i = 0; i < n; ++i) {
    const int hi = table[src[2 * i]], lo = table[src[2 * i + 1]];
    dst[i] = static_cast<char>((hi | lo) < 0 ? 0 : (hi << 4) | lo);
  }
  return static_cast<int>(n);
}

void Report(benchmark::State& state, const std::vector<QByteArray>& lines, int records) {
  qint64 bytes = 0;
  for (const QByteArray& l : lines) bytes += l.size();
  const auto n = static_cast<int64_t>(state.iterations());
  state.SetItemsProcessed(n * static_cast<int64_t>(lines.size()));
  state.SetBytesProcessed(n * bytes);
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(n * static_cast<int64_t>(lines.size()) * records), benchmark::Counter::kIsRate);
}

void BM_PlainHexDecode(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const auto lines = MakeLines(256, records);
  QByteArray out;
  for (auto _ : state) {
    for (const QByteArray& l : lines) benchmark::DoNotOptimize(DecodePlain(QByteArrayView(l).sliced(1), out));
  }
  Report(state, lines, records);
}

void BM_ReceivePath(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const auto lines = MakeLines(256, records);
  qsizetype seen = 0;
  gLink->SetReplyHook(rwCrosspoint, [&](int, QByteArrayView fields) { seen += fields.size(); });
  for (auto _ : state) {
    for (const QByteArray& l : lines) gLink->ipwIPPortDataIn(l);
  }
  benchmark::DoNotOptimize(seen);
  gLink->SetReplyHook(rwCrosspoint, {});
  Report(state, lines, records);
}

// The same with a handler that reads every record's fields, as the live
// model's handler does before it applies them.
void BM_ReceivePathReadingRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const auto lines = MakeLines(256, records);
  long long sum = 0;
  gLink->SetReplyHook(rwCrosspoint, [&](int, QByteArrayView f) {
    while (!f.isEmpty()) sum += TakeHexWord(f) + TakeHexWord(f) + TakeHexByte(f);
  });
  for (auto _ : state) {
    for (const QByteArray& l : lines) gLink->ipwIPPortDataIn(l);
  }
  benchmark::DoNotOptimize(sum);
  gLink->SetReplyHook(rwCrosspoint, {});
  Report(state, lines, records);
}

BENCHMARK(BM_PlainHexDecode)->Arg(1)->Arg(201);
BENCHMARK(BM_ReceivePath)->Arg(1)->Arg(201);
BENCHMARK(BM_ReceivePathReadingRecords)->Arg(1)->Arg(201);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath("config").toLocal8Bit());
  SetProgramFilePath(QDir(folder.path()).filePath("TalmaroLVC"));
  QCoreApplication app(argc, argv);
  TdmNetwork link(QString(), "CLIENT", 0);
  gLink = &link;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
