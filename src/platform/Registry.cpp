/*
 * Maps a settings file name to its mirror's path and loads that mirror on construction; reads and
 * writes then work on the loaded copy until Flush saves it.
 */
#include "platform/Registry.h"

#include <QFile>
#include <QStandardPaths>

namespace talmaro {

TRegistryMirror::TRegistryMirror(const QString& iniFileName) { file_.Load(MirrorPath(iniFileName)); }

QString TRegistryMirror::MirrorFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Zol/";
}

QString TRegistryMirror::MirrorPath(const QString& iniFileName) { return MirrorFolder() + iniFileName; }

void TRegistryMirror::DeleteMirror(const QString& iniFileName) { QFile::remove(MirrorPath(iniFileName)); }

}  // namespace talmaro
