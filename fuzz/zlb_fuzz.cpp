// Opens, lists, checks and unpacks a ZLB archive made of the fuzzer's bytes.
// Archives arrive from the frame over FTP, so nothing in them may crash the
// reader, make it allocate without bound, or put a file outside the target
// folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "common/ZLIBArchive2.h"

namespace {

// Takes every byte written and keeps none.
class TNullDevice final : public QIODevice {
 public:
  TNullDevice() { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override { return size; }
};

void Exercise(talmaro::TZLBArc2& arc, const QString& path, const QString& target) {
  try {
    if (!arc.OpenArchive(path)) return;
    const int count = arc.GetFileCount();
    for (int i = 0; i < count; ++i) {
      talmaro::TZLBEntry e;
      arc.GetEntry(i, e);
      arc.IndexOfFile(e.Path + e.Name);
      TNullDevice sink;
      try {
        arc.ExtractFile(i, &sink);
      } catch (const talmaro::EZLBArchiveError&) {
      }
    }
    arc.ExtractAll(target);
  } catch (const talmaro::EZLBArchiveError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir work;
  const QString path = work.path() + QStringLiteral("/input.cfg");
  const QString parent = work.path() + QStringLiteral("/out");
  const QString target = parent + QStringLiteral("/target");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  QDir(parent).removeRecursively();

  for (bool verify : {true, false}) {
    talmaro::TZLBArc2 arc;
    arc.VerifyArchiveCRC = verify;
    arc.VerifyFileCRC = true;
    arc.ExtractWithPath = !verify;
    Exercise(arc, path, target);
  }

  // Whatever was extracted stays inside the target folder.
  const QStringList besideTarget = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  if (!besideTarget.isEmpty() && besideTarget != QStringList{QStringLiteral("target")}) std::abort();
  const QStringList inWork = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& name : inWork)
    if (name != QStringLiteral("input.cfg") && name != QStringLiteral("out")) std::abort();
  return 0;
}
