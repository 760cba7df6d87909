// ZLB archive packing and unpacking of database-sized files beside zlib's
// own compress2/uncompress of the same bytes at the same level.
//
// The files imitate the packed databases: 4 KB pages of table rows (names,
// numbers, flags), index pages, free pages of zeros and some pages of
// binary data, about 40 MB in all. Packing follows the FTP module (one
// archive per file, fcMaximum); unpacking opens without the archive CRC
// check and extracts, as the FTP module does. The archive benchmarks run
// first, so their PeakRSS counter shows the memory they needed: it stays
// near the program's base size whatever the file size, while the zlib
// baselines must hold whole files in memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/ZLIBArchive2.h"

namespace {

using talmaro::TFileCompressionLevel;
using talmaro::TZLBArc2;

class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : s_(seed) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<std::uint32_t>(s_);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t s_;
};

// One 4 KB page of a database file.
void MakePage(TRandom& r, char* page) {
  static const char* const kWords[] = {"MIC",   "Studio", "Line", "Input", "Output", "Presenter", "Guest", "Phone",
                                       "Codec", "Return", "Feed", "Mix",   "Aux",    "Talkback",  "News",  "Sport"};
  std::memset(page, 0, 4096);
  const std::uint32_t kind = r.Below(100);
  if (kind < 10) return;  // free page
  if (kind < 20) {        // binary data
    for (int i = 0; i < 4096; i += 4) {
      const std::uint32_t v = r.Next();
      std::memcpy(page + i, &v, 4);
    }
    return;
  }
  // Table or index page: a header, cell pointers, rows from the end, some
  // free space in between.
  page[0] = kind < 80 ? 0x0D : 0x0A;
  int end = 4096;
  int cells = 0;
  while (end > 1200) {
    char row[160];
    int n = std::snprintf(row, sizeof row, "%u|%s %02u|%s|%d|%d|%u|", r.Below(5000), kWords[r.Below(16)], r.Below(64),
                          kWords[r.Below(16)], static_cast<int>(r.Below(3)) - 1, static_cast<int>(r.Below(49)),
                          r.Below(1u << 20));
    end -= n;
    std::memcpy(page + end, row, static_cast<std::size_t>(n));
    page[8 + 2 * cells] = static_cast<char>(end >> 8);
    page[9 + 2 * cells] = static_cast<char>(end);
    ++cells;
  }
}

struct TDataSet {
  QTemporaryDir dir;
  QStringList files;
  qint64 totalBytes = 0;
};

// Written page by page, never held whole.
TDataSet& DataSet() {
  static TDataSet set = [] {
    TDataSet s;
    const struct {
      const char* name;
      int megabytes;
    } files[] = {{"Kernel.zdb", 24}, {"Book1.zdb", 12}, {"Book2.zdb", 4}};
    TRandom r(20240611);
    std::vector<char> page(4096);
    for (const auto& f : files) {
      QFile out(s.dir.filePath(f.name));
      out.open(QIODevice::WriteOnly);
      for (int i = 0; i < f.megabytes * 256; ++i) {
        MakePage(r, page.data());
        out.write(page.data(), 4096);
      }
      s.files << out.fileName();
      s.totalBytes += out.size();
    }
    return s;
  }();
  return set;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

double PeakRssMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

TFileCompressionLevel LevelOf(const benchmark::State& state) {
  return static_cast<TFileCompressionLevel>(state.range(0));
}
int ZLevelOf(const benchmark::State& state) { return talmaro::ZLibLevel(LevelOf(state)); }

// As the FTP module packs: each file into an archive of its own beside it.
void ConfigureLikeFtp(TZLBArc2& arc, TFileCompressionLevel level) {
  arc.MaxMemoryUsage = 48;
  arc.CompressionLevel = level;
  arc.VerifyArchiveCRC = false;
}

QString PackOne(TZLBArc2& arc, const QString& file, const QString& folder) {
  const QString archive = folder + "/" + QFileInfo(file).completeBaseName() + ".cfg";
  QFile::remove(archive);
  arc.CreateArchive(archive);
  arc.AddFile(file);
  arc.CloseArchive();
  return archive;
}

void ArchivePack(benchmark::State& state) {
  TDataSet& data = DataSet();
  QTemporaryDir out;
  TZLBArc2 arc;
  ConfigureLikeFtp(arc, LevelOf(state));
  qint64 packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const QString& f : data.files) packed += QFileInfo(PackOne(arc, f, out.path())).size();
  }
  state.SetBytesProcessed(state.iterations() * data.totalBytes);
  state.counters["Ratio"] = static_cast<double>(data.totalBytes) / static_cast<double>(packed);
  state.counters["PeakRSS_MB"] = PeakRssMegabytes();
}

void ArchiveUnpack(benchmark::State& state) {
  TDataSet& data = DataSet();
  QTemporaryDir archives, out;
  TZLBArc2 arc;
  ConfigureLikeFtp(arc, LevelOf(state));
  QStringList names;
  for (const QString& f : data.files) names << PackOne(arc, f, archives.path());
  for (auto _ : state) {
    for (const QString& a : names) {
      arc.OpenArchive(a);
      arc.ExtractAll(out.path());
      arc.CloseArchive();
    }
    state.PauseTiming();
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * data.totalBytes);
  state.counters["PeakRSS_MB"] = PeakRssMegabytes();
}

void ZlibCompress(benchmark::State& state) {
  TDataSet& data = DataSet();
  std::vector<QByteArray> inputs;
  for (const QString& f : data.files) inputs.push_back(ReadAll(f));
  std::vector<Bytef> out;
  for (auto _ : state) {
    for (const QByteArray& in : inputs) {
      uLongf size = compressBound(static_cast<uLong>(in.size()));
      out.resize(size);
      compress2(out.data(), &size, reinterpret_cast<const Bytef*>(in.constData()), static_cast<uLong>(in.size()),
                ZLevelOf(state));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * data.totalBytes);
}

void ZlibUncompress(benchmark::State& state) {
  TDataSet& data = DataSet();
  std::vector<std::pair<std::vector<Bytef>, uLong>> packed;
  for (const QString& f : data.files) {
    const QByteArray in = ReadAll(f);
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(in.constData()), static_cast<uLong>(in.size()),
              ZLevelOf(state));
    out.resize(size);
    packed.emplace_back(std::move(out), static_cast<uLong>(in.size()));
  }
  std::vector<Bytef> plain;
  for (auto _ : state) {
    for (const auto& [bytes, size] : packed) {
      plain.resize(size);
      uLongf n = size;
      uncompress(plain.data(), &n, bytes.data(), static_cast<uLong>(bytes.size()));
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * data.totalBytes);
}

}  // namespace

// Archive benchmarks first, so that their peak memory is measured before
// the baselines load whole files.
BENCHMARK(ArchivePack)->Arg(talmaro::fcMaximum)->Arg(talmaro::fcDefault)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ArchiveUnpack)
    ->Arg(talmaro::fcMaximum)
    ->Arg(talmaro::fcDefault)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(ZlibCompress)->Arg(talmaro::fcMaximum)->Arg(talmaro::fcDefault)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ZlibUncompress)
    ->Arg(talmaro::fcMaximum)
    ->Arg(talmaro::fcDefault)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
