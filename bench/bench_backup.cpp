// Configuration backups of a full installation beside zlib alone on the
// same files: a full-size kernel (a master frame carrying 20 full slave
// frames) and four full books (up to 1024 input and 1024 output lines with
// four layers each), packed into one backup archive and restored from it.
// The zlib baselines compress (at the archive's level) and uncompress the
// same files into one plain file and back, reading and writing the same
// bytes. Goal: backup and restore within 1.5 times their baseline.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "common/ZLIBArchiveGlobals2.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uDMBackup.h"

namespace {

using namespace talmaro;

struct TBackupData {
  bench::BenchInstallation inst;
  QTemporaryDir backups;
  QStringList files;  // the databases, with their folder
  qint64 bytes = 0;
  QString archive;  // a backup of them, name only
};

TBackupData* data = nullptr;

QStringList Databases(const QString& folder) {
  QStringList out;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files, QDir::Name))
    out << folder + name;
  return out;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Backups named a second apart, so none meets an earlier one.
QDateTime NextTime() {
  static QDateTime time(QDate(2030, 1, 1), QTime(0, 0));
  time = time.addSecs(1);
  return time;
}

bool Setup() {
  static TBackupData d;
  if (!d.inst.MakeKernel()) return false;
  d.inst.MakeFullSystem();
  for (const auto& [size, layers] : {std::pair{1024, 4}, {1024, 2}, {512, 4}, {1024, 1}})
    d.inst.LinesBook(size, layers);
  // The files are packed closed, as a backup closes the databases.
  d.inst.engine->OpenBook(-1);
  d.inst.kernel.reset();
  d.inst.engine.reset();
  d.files = Databases(d.inst.DataDir());
  for (const QString& file : d.files) d.bytes += QFileInfo(file).size();
  TSetupSession session;
  TdmBackup backup(session);
  backup.DataFolder = d.inst.DataDir();
  backup.BackupFolder = d.backups.path();
  backup.Now = NextTime;
  const QDateTime made = backup.CreateBackup();
  if (!made.isValid()) return false;
  d.archive = TdmBackup::BackupName(made);
  std::fprintf(stderr, "%lld databases, %.1f MB, backup %.1f MB\n", static_cast<long long>(d.files.size()),
               static_cast<double>(d.bytes) / 1e6,
               static_cast<double>(QFileInfo(d.backups.filePath(d.archive)).size()) / 1e6);
  data = &d;
  return true;
}

void Backup(benchmark::State& state) {
  TSetupSession session;
  QTemporaryDir out;
  for (auto _ : state) {
    TdmBackup backup(session);
    backup.DataFolder = data->inst.DataDir();
    backup.BackupFolder = out.path();
    backup.Now = NextTime;
    const QDateTime made = backup.CreateBackup();
    if (!made.isValid()) state.SkipWithError(qPrintable(backup.LastError));
    state.PauseTiming();
    QFile::remove(out.filePath(TdmBackup::BackupName(made)));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * data->bytes);
}

// The baseline's backup: one plain file holding, for each database, its
// size, its packed size and its packed bytes.
void WriteZlibBackup(const QString& path) {
  QFile target(path);
  target.open(QIODevice::WriteOnly);
  for (const QString& file : data->files) {
    const QByteArray bytes = ReadAll(file);
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()),
              ZLibLevel(fcDefault));
    const qint64 header[2] = {bytes.size(), static_cast<qint64>(size)};
    target.write(reinterpret_cast<const char*>(header), sizeof header);
    target.write(reinterpret_cast<const char*>(packed.data()), static_cast<qint64>(size));
  }
}

void ZlibBackup(benchmark::State& state) {
  QTemporaryDir out;
  for (auto _ : state) WriteZlibBackup(out.filePath(QStringLiteral("all.z")));
  state.SetBytesProcessed(state.iterations() * data->bytes);
}

void Restore(benchmark::State& state) {
  TSetupSession session;
  QTemporaryDir target;
  const QString folder = target.path() + QStringLiteral("/matrix/");
  for (auto _ : state) {
    if (!RestoreBackup(session, data->archive, folder, data->backups.path() + QLatin1Char('/')))
      state.SkipWithError("the backup was not restored");
  }
  state.SetBytesProcessed(state.iterations() * data->bytes);
}

void ZlibRestore(benchmark::State& state) {
  QTemporaryDir work;
  const QString packed = work.filePath(QStringLiteral("all.z"));
  WriteZlibBackup(packed);
  const QString folder = work.path() + QStringLiteral("/matrix/");
  QDir().mkpath(folder);
  for (auto _ : state) {
    const QByteArray all = ReadAll(packed);
    qint64 at = 0;
    for (const QString& file : data->files) {
      qint64 header[2];
      std::memcpy(header, all.constData() + at, sizeof header);
      at += static_cast<qint64>(sizeof header);
      QByteArray bytes(header[0], Qt::Uninitialized);
      uLongf size = static_cast<uLongf>(header[0]);
      if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &size,
                     reinterpret_cast<const Bytef*>(all.constData() + at), static_cast<uLong>(header[1])) != Z_OK)
        state.SkipWithError("the baseline did not unpack");
      at += header[1];
      WriteAll(folder + QFileInfo(file).fileName(), bytes);
    }
  }
  state.SetBytesProcessed(state.iterations() * data->bytes);
}

BENCHMARK(Backup)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibBackup)->Unit(benchmark::kMillisecond);
BENCHMARK(Restore)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibRestore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return talmaro::bench::RunBenchmarks<QGuiApplication>(argc, argv, Setup); }
