#include "database/SuperJournals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "database/DatabaseLog.h"
#include "platform/FileHolders.h"

namespace talmaro {

namespace {

// The bound of what is read of a super-journal (a few paths) and of the
// name a journal gives of its super-journal.
constexpr qint64 kSuperJournalBound = 64 * 1024;

// The first bytes of a journal's header, and the last of the record at its
// end that names its super-journal. Until the engine has made a journal's
// first records durable, it leaves these bytes of the header zero.
const QByteArray& JournalMagic() {
  static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
  return magic;
}

QByteArray ReadSuperJournalList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kSuperJournalBound);
}

// The path of the super-journal a journal names, empty when it names none
// or is not a journal at all. The name is the record at the journal's end:
// the name's bytes, their count (4 bytes, big-endian), a checksum (4 bytes)
// and the journal's magic (8 bytes); only that much of the tail is read,
// however long the journal.
QString SuperJournalNamedBy(QFile& journal) {
  constexpr qint64 kTrailer = 16;
  const qint64 size = journal.size();
  if (size < kTrailer || !journal.seek(size - kTrailer)) return {};
  const QByteArray trailer = journal.read(kTrailer);
  if (trailer.size() != kTrailer || trailer.mid(8) != JournalMagic()) return {};
  const auto* b = reinterpret_cast<const uchar*>(trailer.constData());
  const qint64 length = (qint64(b[0]) << 24) | (qint64(b[1]) << 16) | (qint64(b[2]) << 8) | qint64(b[3]);
  if (length <= 0 || length > kSuperJournalBound || length > size - kTrailer || !journal.seek(size - kTrailer - length))
    return {};
  QByteArray name = journal.read(length);
  while (name.endsWith('\0')) name.chop(1);
  return QFile::decodeName(name);
}

// The journal is hot for the super-journal, as the engine judges it when
// the journal's database is next opened: its header is whole (one still
// zeroed belongs to a commit killed before its journal was made durable,
// and the engine ignores it) and its end names that very super-journal
// (one that names a super-journal that is not there is not played back
// either).
bool HotJournalFor(const QString& journalPath, const QString& superJournal) {
  QFile journal(journalPath);
  if (!journal.open(QIODevice::ReadOnly)) return false;
  if (journal.read(JournalMagic().size()) != JournalMagic()) return false;
  const QString named = SuperJournalNamedBy(journal);
  if (named.isEmpty()) return false;
  const QString canonical = QFileInfo(named).canonicalFilePath();
  return !canonical.isEmpty() && canonical == QFileInfo(superJournal).canonicalFilePath();
}

// A hot journal names the super-journal: the engine rolls that journal's
// transaction back when its database is opened, and then removes the
// super-journal itself. A journal that names it without being hot keeps
// nothing: the engine never plays it back.
bool NamedByAHotJournal(const QString& superJournal) {
  for (const QByteArray& child : ReadSuperJournalList(superJournal).split('\0')) {
    if (child.isEmpty()) continue;
    const QString journal = QFile::decodeName(child);
    if (QFileInfo::exists(journal) && HotJournalFor(journal, superJournal)) return true;
  }
  // A journal beside it, whatever the list says.
  const QDir dir = QFileInfo(superJournal).dir();
  for (const QString& journal : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden))
    if (HotJournalFor(dir.filePath(journal), superJournal)) return true;
  return false;
}

}  // namespace

int RemoveStaleSuperJournals(const QString& folder) {
  const QDir dir(folder);
  static const QRegularExpression superJournalName(QStringLiteral("-mj[0-9A-Fa-f]{9}$"));
  const QStringList found = dir.entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
  int removed = 0;
  for (const QString& name : found) {
    if (!superJournalName.match(name).hasMatch()) continue;
    const QString path = dir.filePath(name);
    if (NamedByAHotJournal(path)) continue;
    // A super-journal is open in the program that is committing with it,
    // and that program holds the folder's databases.
    QList<TFileHolder> holders = OtherProcessesHolding(path);
    for (const QString& db : dir.entryList({QStringLiteral("*.zdb")}, QDir::Files))
      holders += OtherProcessesHolding(dir.filePath(db));
    if (!holders.isEmpty()) {
      qCInfo(lcDb) << "super-journal" << path << "kept: the folder's databases are open in" << HoldersText(holders);
      continue;
    }
    if (QFile::remove(path)) {
      qCInfo(lcDb) << "stale super-journal removed (no hot journal names it):" << path;
      ++removed;
    } else {
      qCWarning(lcDb) << "stale super-journal could not be removed:" << path;
    }
  }
  return removed;
}

}  // namespace talmaro
