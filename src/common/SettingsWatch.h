#pragma once
// Settings that a program uses all the time (a timer's tick) are read once
// and again only when the settings file or its per-user mirror changes,
// never on every use: TSettingsWatch runs its reader at start and after
// each change of either file (a few changes in a row give one read). A
// read that writes a default back into the files is no change.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

class QFileSystemWatcher;
class QTimer;

namespace talmaro {

class TdsIni;

class TSettingsWatch : public QObject {
 public:
  // Read runs now, and after each change of the files of Ini.
  TSettingsWatch(TdsIni& ini, std::function<void()> read, QObject* parent = nullptr);

  // The files watched: the settings file and, when it is mirrored, the
  // mirror.
  QStringList Files() const { return files_; }
  // How often Read ran.
  int Reads() const { return reads_; }

 private:
  // What a file holds, by a digest of its bytes: two writes of the same
  // size within one tick of the file system's clock differ only there.
  struct TStamp {
    bool Exists = false;
    QByteArray Digest;
    bool operator==(const TStamp&) const = default;
  };
  void Watch();
  void ReadNow();
  void FilesChanged();
  QHash<QString, TStamp> Stamps() const;

  std::function<void()> read_;
  QStringList files_;
  QFileSystemWatcher* watcher_;
  QTimer* settle_;
  QHash<QString, TStamp> seen_;
  int reads_ = 0;
};

}  // namespace talmaro
