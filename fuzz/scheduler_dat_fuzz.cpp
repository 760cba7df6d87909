// Purges a "scheduler.dat" made of the fuzzer's bytes. The file comes from the
// frame over FTP: whatever it holds, the purge either leaves it byte for byte
// as it was or replaces it with whole records numbered from 0, and leaves no
// "scheduler.~" behind.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "setup/config/SchedulerDat.h"

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  return f.readAll();
}

// Whole records, numbered 0, 1, ... in two hexadecimal digits (the 257th is
// 0 again), none deleted.
bool WellFormed(const QByteArray& b) {
  qsizetype at = 0;
  for (int number = 0; at < b.size(); ++number) {
    if (b.size() - at < 22) return false;
    if (quint8(b[at]) != ((number >> 4) & 0x0F) || quint8(b[at + 1]) != (number & 0x0F)) return false;
    at += 22 + quint8(b[at + 21]);
  }
  return at == b.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir work;
  const QDir dir(work.path());
  const QString path = dir.filePath(QStringLiteral("scheduler.dat"));
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList owners{QStringLiteral("1"), QStringLiteral("258")};
  const QDateTime limits[] = {QDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
  for (const QDateTime& limit : limits) {
    {
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
      f.write(input);
    }
    QString error;
    const bool purged = talmaro::PurgeSchedulerDat(work.path(), &owners, limit, &error);
    const QByteArray after = Read(path);
    if (purged ? !WellFormed(after) || after.size() > input.size() : after != input || error.isEmpty()) std::abort();
    if (dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) != QStringList{"scheduler.dat"})
      std::abort();
  }
  return 0;
}
