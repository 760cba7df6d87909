#include "common/SettingsWatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "common/cdsIni.h"
#include "platform/Registry.h"

namespace talmaro {

namespace {
// Changes this close together are one: an editor writes a file in steps.
constexpr int kSettleMs = 200;
}  // namespace

TSettingsWatch::TSettingsWatch(TdsIni& ini, std::function<void()> read, QObject* parent)
    : QObject(parent), read_(std::move(read)), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
  const QString path = ini.GetIniFileName();
  files_ << QFileInfo(path).absoluteFilePath();
  if (ini.SaveInRegistry) files_ << TRegistryMirror::MirrorPath(QFileInfo(path).fileName());
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, &TSettingsWatch::FilesChanged);
  const auto changed = [this] { settle_->start(); };
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
  ReadNow();
}

QHash<QString, TSettingsWatch::TStamp> TSettingsWatch::Stamps() const {
  QHash<QString, TStamp> out;
  for (const QString& file : files_) {
    QFile f(file);
    TStamp stamp;
    if (f.open(QIODevice::ReadOnly)) {
      QCryptographicHash hash(QCryptographicHash::Sha256);
      hash.addData(&f);
      stamp = TStamp{true, hash.result()};
    } else if (f.exists()) {
      // Unreadable for now: changed as soon as it can be read again.
      stamp = TStamp{true, QByteArray()};
    }
    out.insert(file, stamp);
  }
  return out;
}

void TSettingsWatch::Watch() {
  // A file replaced as a whole leaves the watch, and a file not made yet
  // cannot be watched: its folder tells when it comes.
  for (const QString& file : files_) {
    if (QFileInfo::exists(file)) {
      if (!watcher_->files().contains(file)) watcher_->addPath(file);
    } else {
      const QString folder = QFileInfo(file).absolutePath();
      if (QFileInfo::exists(folder) && !watcher_->directories().contains(folder)) watcher_->addPath(folder);
    }
  }
}

void TSettingsWatch::ReadNow() {
  ++reads_;
  if (read_) read_();
  // What the read itself wrote back is no change.
  seen_ = Stamps();
  Watch();
}

void TSettingsWatch::FilesChanged() {
  if (Stamps() == seen_) {
    Watch();
    return;
  }
  ReadNow();
}

}  // namespace talmaro
