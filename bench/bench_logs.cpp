// The controller's logs at their full size. Decoding a day's event log of
// 100,000 mixed records into the event and detail tables, beside reading
// the same file byte by byte (goal: under 1 s). Exporting 100,000 GPIO log
// records to an ".xlsx" workbook (goal: under 2 s).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "control/core/EventLogFile.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCGPIOsLog.h"

using namespace talmaro;

namespace {

constexpr int kRecords = 100000;

// High byte first, and only the low 16 bits are kept: 1023 becomes 03 FF.
QByteArray Word(int v) { return QByteArray().append(char(v >> 8)).append(char(v & 0xFF)); }

// A day of every kind of record, several to a second.
QByteArray DayLog() {
  // The explicit length takes exactly these two bytes as the start of the file.
  QByteArray file("\xFF\x01", 2);
  // The longest record is 17 bytes (10 before the data, 6 of data, 1 to close), so 20 per record
  // avoids any reallocation while appending.
  file.reserve(kRecords * 20);
  for (int i = 0; i < kRecords; ++i) {
    // Four records share each second, so 100,000 records run from 00:00:00 to 06:56:39 (second
    // 24999). The modulo takes effect only if kRecords grows beyond 345,600.
    const int second = (i / 4) % 86400;
    // The type follows the index, so it also fixes parity: type 0 falls on even i and its last
    // byte is always 0, type 9 on odd i and its last byte is always 1. Types 10 and 11 take the
    // default branch.
    const int type = i % 12;
    QByteArray data;
    switch (type) {
      case 0:
      case 9:
        data = Word(i % 1024) + Word((i * 7) % 1024) + QByteArray(1, char(i % 2));
        break;
      case 1:
      case 2:
        data = Word(i % 1024) + QByteArray(1, 32);
        break;
      case 3:
        data = Word(i % 1024) + Word(i % 512) + QByteArray(1, 51);
        break;
      case 4:
        data = QByteArray(1, 0) + Word(i % 20) + QByteArray(1, char(i % 2));
        break;
      case 5:
      case 6:
        data = Word(i % 1024) + Word(i % 1000) + QByteArray(1, 3);
        break;
      case 7:
        data = Word(i % 200);
        break;
      case 8:
        data = QByteArray(1, 1) + QByteArray(1, char(i % 16)) + QByteArray(1, 0) + Word(0) + QByteArray(1, 1);
        break;
      default:
        data = QByteArray(1, 1);
    }
    file.append(char(second / 3600)).append(char(second / 60 % 60)).append(char(second % 60));
    // The length counts the data alone, without the type byte or the closing 0xFF. The data may
    // itself hold 0xFF (record 255 starts with Word(255), 00 FF), so that byte alone does not mark
    // a record's end.
    file.append(Word(i % 30)).append(Word(0x0A05)).append(Word(static_cast<int>(data.size()))).append(char(type));
    file.append(data).append(char(0xFF));
  }
  return file;
}

void BM_DecodeDayLog(benchmark::State& state) {
  const QByteArray file = DayLog();
  // Names come from hashes, as the viewer reads them once per window.
  QHash<int, QString> lines, users, actions;
  // The key ranges match the moduli in DayLog: 1024 lines, 30 users, 200 actions. Changing one
  // there without the other would make lookups return empty names.
  for (int i = 0; i < 1024; ++i) lines.insert(i, QStringLiteral("Line %1").arg(i));
  for (int i = 0; i < 30; ++i) users.insert(i, QStringLiteral("User %1").arg(i));
  for (int i = 0; i < 200; ++i) actions.insert(i, QStringLiteral("Macro %1").arg(i));
  // Its callbacks capture the hashes by reference, so it is declared after them and destroyed
  // before them.
  TEventLogDecoder decoder;
  decoder.AddressPrefix = QStringLiteral("192.168.");
  decoder.Names.PhysicLine = [&](int tdm, bool) { return lines.value(tdm); };
  decoder.Names.LogicLine = [&](int id, bool) { return lines.value(id); };
  decoder.Names.UserName = [&](int id) { return users.value(id); };
  decoder.Names.AlarmName = [](int) { return QStringLiteral("Alarm"); };
  decoder.Names.GpoName = [](int) { return QStringLiteral("Lamp"); };
  decoder.Names.Action = [&](int id, const QDateTime&, QString& type, QString& name) {
    type = QStringLiteral("MACRO");
    name = actions.value(id);
    return true;
  };
  for (auto _ : state) {
    // Part of the timed work: each iteration drops the previous results before decoding the day
    // again.
    decoder.Clear();
    if (!decoder.Decode(file, QDate(2026, 12, 14), QStringLiteral("261214.log")))
      state.SkipWithError("the day did not decode");
    benchmark::DoNotOptimize(decoder.Details.size());
  }
  state.counters["events"] = static_cast<double>(decoder.Log.size());
}
BENCHMARK(BM_DecodeDayLog)->Unit(benchmark::kMillisecond);

// The floor: every byte of the same file touched once.
void BM_ReadDayLogBytes(benchmark::State& state) {
  const QByteArray file = DayLog();
  for (auto _ : state) {
    unsigned sum = 0;
    // The cast keeps bytes above 127 from being sign-extended, and handing the sum to
    // DoNotOptimize keeps the compiler from dropping the loop.
    for (char c : file) sum += static_cast<quint8>(c);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadDayLogBytes)->Unit(benchmark::kMillisecond);

void BM_ExportGpioLog(benchmark::State& state) {
  QTemporaryDir dir;
  QByteArray file;
  file.reserve(kRecords * TGpioLogReader::RecordSize);
  // Ten bytes per record, which has to agree with RecordSize. Record 3661 ends in 1, 1, 1, 7, 5,
  // 1, 1. At one record a second the hour returns to 0 at record 86,400.
  for (int i = 0; i < kRecords; ++i)
    for (int v : {14, 12, 26, (i / 3600) % 24, (i / 60) % 60, i % 60, i % 21, i % 8, i % 2, i % 3})
      file.append(char(v));
  QFile out(dir.filePath(QStringLiteral("log_gpios.dat")));
  if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
    state.SkipWithError("cannot write the log");
    return;
  }
  // Flushes what QFile still buffers, so the load below finds the whole log on disk.
  out.close();
  TLvcSession session;
  TLVCGpioLog log(session);
  log.DataFolder = dir.path();
  if (!log.LoadGpioLog()) {
    state.SkipWithError("the log did not load");
    return;
  }
  // Every iteration exports to this same path, so all but the first replace an existing workbook.
  const QString workbook = dir.filePath(QStringLiteral("GPIOs.xlsx"));
  for (auto _ : state)
    if (!log.ExportXlsx(workbook)) state.SkipWithError("the workbook was not written");
  state.counters["rows"] = static_cast<double>(log.Rows().size());
}
BENCHMARK(BM_ExportGpioLog)->Unit(benchmark::kMillisecond);

}  // namespace

// The callback has nothing to prepare, as each benchmark builds its own data before its loop.
int main(int argc, char** argv) {
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [] { return true; });
}
