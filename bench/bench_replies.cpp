// Replies through the receive procedure of the controller link into the
// live model of a book made from the templates (512 lines a side, the
// kernel attached): bursts of CROSSPOINT, MXPR and INPUTGAIN lines as the
// controller sends them, 201 records a line. A crosspoint burst connects
// every output and releases it again (with the echo to the controller and
// the status table of the book); a protection burst protects and lifts the
// protection of every connected pair; a gain burst sets every input's gain.
// The goal: at least 100,000 records a second on one core for the mixed
// burst. Records per second are reported as items per second.

#include <QSqlQuery>

#include "BenchSupport.h"
#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"

using namespace talmaro;

namespace {

talmaro::bench::BenchInstallation* install = nullptr;
constexpr int kLines = 512;
constexpr int kRecordsPerLine = 201;

// The open book of kLines input and kLines output lines, one layer each
// (hardware ids and TDM positions 0..kLines-1 on each side).
QSqlDatabase Book() { return install->LinesBook(kLines, 1); }

// The lines of a reply of these records, 201 records a line, framed as
// the controller frames them, one after the other.
QByteArray Lines(const char* word, const QList<QByteArray>& records) {
  QByteArray stream;
  for (qsizetype at = 0; at < records.size(); at += kRecordsPerLine) {
    QByteArray plain = StrToHex(QByteArrayView(word)) + "00";
    for (qsizetype r = at; r < std::min(records.size(), at + kRecordsPerLine); ++r) plain += records[r];
    stream += FrameLine(plain);
  }
  return stream;
}

// Every output o fed by input (7 o) mod kLines, connected or released;
// protections of those pairs; a gain for every input.
QList<QByteArray> Crosspoints(bool on) {
  QList<QByteArray> r;
  for (int out = 0; out < kLines; ++out) r << HexText((out * 7) % kLines, 4) + HexText(out, 4) + (on ? "01" : "00");
  return r;
}
QList<QByteArray> Protections(int priority) {
  QList<QByteArray> r;
  for (int out = 0; out < kLines; ++out) r << HexText((out * 7) % kLines, 4) + HexText(out, 4) + HexText(priority, 2);
  return r;
}
QList<QByteArray> Gains(int gain) {
  QList<QByteArray> r;
  for (int in = 0; in < kLines; ++in) r << HexText(in, 4) + HexText(gain, 2);
  return r;
}

struct Station {
  TdmLVCStatus model{Book()};
  TdmNetwork link{QString(), "CLIENT", 0};
  bool ok = false;
  Station() {
    model.GetUserPriority = [] { return 3; };
    ok = model.DataModuleCreate();
    link.SetStatusModel(&model);
    model.SetNetwork(&link);
    ExecSql(install->engine->ConnBook(), QStringLiteral("DELETE FROM StatusConnections"));
  }
  // The lines as the socket delivers them: in reads of up to 16 KiB.
  void Feed(const QByteArray& stream) {
    for (qsizetype at = 0; at < stream.size(); at += 16384)
      link.ReceiveChunk(QByteArrayView(stream).sliced(at, std::min<qsizetype>(16384, stream.size() - at)));
  }
};

// Arg 0: the mixed burst; 1: crosspoints only; 2: protections only; 3: gains only.
void BM_ReplyBurst(benchmark::State& state) {
  Station s;
  if (!s.ok) state.SkipWithError("the model was not built");
  const QByteArray connect = Lines("CROSSPOINT", Crosspoints(true));
  const QByteArray release = Lines("CROSSPOINT", Crosspoints(false));
  const QByteArray protect = Lines("MXPR", Protections(5));
  const QByteArray lift = Lines("MXPR", Protections(0xFF));
  const QByteArray gains = Lines("INPUTGAIN", Gains(20));
  const QByteArray gains2 = Lines("INPUTGAIN", Gains(21));
  // One burst of the six replies back to back, as the link reads them.
  const QByteArray burst = connect + protect + gains + lift + gains2 + release;
  const int kind = static_cast<int>(state.range(0));
  if (kind == 2) s.Feed(connect);  // protections need connected pairs
  std::int64_t records = 0;
  for (auto _ : state) {
    switch (kind) {
      case 0:
        s.Feed(burst);
        records += 6 * kLines;
        break;
      case 1:
        s.Feed(connect);
        s.Feed(release);
        records += 2 * kLines;
        break;
      case 2:
        s.Feed(protect);
        s.Feed(lift);
        records += 2 * kLines;
        break;
      default:
        s.Feed(gains);
        s.Feed(gains2);
        records += 2 * kLines;
        break;
    }
  }
  if (kind != 2 && s.model.CrossPoints().Count() != 0) state.SkipWithError("pairs left connected");
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReplyBurst)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  talmaro::bench::BenchInstallation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] { return inst.MakeKernel(); });
}
