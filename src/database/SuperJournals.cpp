#include "database/SuperJournals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "database/DatabaseLog.h"
#include "platform/FileHolders.h"

namespace talmaro {

namespace {

// The bound of what is read of a super-journal or a journal's end: a
// super-journal holds a few paths, and a journal keeps the super-journal's
// name in its last record.
constexpr qint64 kSuperJournalBound = 64 * 1024;

QByteArray ReadBounded(const QString& path, bool tail) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (tail && size > kSuperJournalBound) file.seek(size - kSuperJournalBound);
  return file.read(kSuperJournalBound);
}

// A journal the super-journal lists that still names it: its transaction
// is rolled back by the engine, which then removes the super-journal.
bool NamedByAJournal(const QString& superJournal) {
  const QByteArray name = QFile::encodeName(QFileInfo(superJournal).fileName());
  for (const QByteArray& child : ReadBounded(superJournal, false).split('\0')) {
    if (child.isEmpty()) continue;
    const QString journal = QFile::decodeName(child);
    if (QFileInfo::exists(journal) && ReadBounded(journal, true).contains(name)) return true;
  }
  // A journal beside it that names it, whatever the list says.
  const QDir dir = QFileInfo(superJournal).dir();
  for (const QString& journal : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden))
    if (ReadBounded(dir.filePath(journal), true).contains(name)) return true;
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
    if (NamedByAJournal(path)) continue;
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
      qCInfo(lcDb) << "stale super-journal removed (no journal names it):" << path;
      ++removed;
    } else {
      qCWarning(lcDb) << "stale super-journal could not be removed:" << path;
    }
  }
  return removed;
}

}  // namespace talmaro
