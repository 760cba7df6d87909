/*
 * Looks a sound file up, keeps one QSoundEffect per absolute path and starts it at a scaled volume
 * without restarting one that already plays.
 */
#include "control/views/uUtilsSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>

#include "control/views/ViewsLog.h"

namespace talmaro {

namespace {

// One effect per file, kept for the program's life so that a sound still
// playing is not cut off by the next call.
QSoundEffect* Effect(const QString& path) {
  static QHash<QString, QSoundEffect*> effects;
  // A reference into the hash: a new path inserts a null pointer, and the assignment below fills
  // that same entry.
  QSoundEffect*& effect = effects[path];
  if (!effect) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl::fromLocalFile(path));
  }
  return effect;
}

}  // namespace

QString FindWav(const QString& fileName) {
  for (const QString& folder : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
    const QFileInfo file(QDir(folder), fileName);
    if (file.isFile()) return file.absoluteFilePath();
  }
  return QString();
}

// Volume 50 gives 50000 / 65535, about 0.76; 66 and above reach 1.0, and negative values give 0.
double WavVolume(int volume) { return std::clamp(volume * 1000.0 / 65535.0, 0.0, 1.0); }

bool PlayWav(const QString& fileName, int volume, bool loop) {
  const QString path = FindWav(fileName);
  if (path.isEmpty()) {
    qCWarning(lcViews) << "the sound" << fileName << "is missing";
    return false;
  }
  QSoundEffect* effect = Effect(path);
  effect->setVolume(static_cast<float>(WavVolume(volume)));
  effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
  // A call during playback still sets volume and loop count.
  if (!effect->isPlaying()) effect->play();
  return true;
}

}  // namespace talmaro
