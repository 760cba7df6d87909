// The purge of a frame's "scheduler.dat" beside a plain copy of the same file.
// The file holds 100,000 records with tails of 0 to 15 bytes: deleted ones,
// ones of schedules the book no longer has, ones older than the limit, and
// 256 that survive (the most the two-digit numbers allow). Goal: the purge
// within three times the copy.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>

#include "setup/config/SchedulerDat.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kSurvivors = 256;

QByteArray Record(int i, bool survives) {
  const int kind = i % 3;  // deleted, a schedule the book lost, an old date
  const quint16 owner = survives ? quint16(1 + i % 40) : kind == 1 ? quint16(500 + i % 100) : quint16(i % 40);
  const bool deleted = !survives && kind == 0;
  const int year = survives || kind != 2 ? 26 : 25;
  QByteArray b;
  b.append(char(deleted ? 0xFF : 0)).append(char(deleted ? 0xFF : 0));
  b.append(char(owner >> 8)).append(char(owner & 0xFF));
  for (int v : {1 + i % 28, 1 + i % 12, year, i % 24, i % 60, i % 60}) b.append(char(v));
  for (int f = 0; f < 11; ++f) b.append(char(i + f));
  const int tail = i % 16;
  b.append(char(tail));
  for (int t = 0; t < tail; ++t) b.append(char(i ^ t));
  return b;
}

struct Fixture {
  QTemporaryDir dir;
  QByteArray original;
  QStringList owners;
  QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  Fixture() {
    for (int i = 0; i < kRecords; ++i)
      original += Record(i, i % (kRecords / kSurvivors) == 0 && i / (kRecords / kSurvivors) < kSurvivors);
    for (int id = 1; id <= 40; ++id) owners << QString::number(id);
  }
  void Restore() const {
    QFile f(Path(QStringLiteral("scheduler.dat")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(original) != original.size()) std::abort();
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void Purge(benchmark::State& state) {
  Fixture& d = Data();
  const QDateTime limit(QDate(2026, 1, 1), QTime(0, 0));
  for (auto _ : state) {
    state.PauseTiming();
    d.Restore();
    state.ResumeTiming();
    if (!talmaro::PurgeSchedulerDat(d.dir.path(), &d.owners, limit)) state.SkipWithError("the purge failed");
  }
  QFile purged(d.Path(QStringLiteral("scheduler.dat")));
  state.counters["kept bytes"] = double(purged.size());
  state.SetBytesProcessed(state.iterations() * d.original.size());
}

void PlainCopy(benchmark::State& state) {
  Fixture& d = Data();
  d.Restore();
  const QString from = d.Path(QStringLiteral("scheduler.dat"));
  const QString to = d.Path(QStringLiteral("copy.dat"));
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(to);
    state.ResumeTiming();
    if (!QFile::copy(from, to)) state.SkipWithError("the copy failed");
  }
  state.SetBytesProcessed(state.iterations() * d.original.size());
}

BENCHMARK(Purge)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // One line per purge would drown the figures.
  QLoggingCategory::setFilterRules(QStringLiteral("talmaro.config.debug=false"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
