/*
 * Derives paths beside the program from the override, when one is set, or from the path Qt
 * reports.
 */
#include "platform/ProgramPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace talmaro {

namespace {
QString& overridePath() {
  static QString path;
  return path;
}
}  // namespace

QString ProgramFilePath() {
  if (!overridePath().isEmpty()) return overridePath();
  return QCoreApplication::applicationFilePath();
}

QString ProgramFolder() {
  QString dir = QFileInfo(ProgramFilePath()).absolutePath();
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

void SetProgramFilePath(const QString& path) { overridePath() = path; }

QString ChangeFileExt(const QString& fileName, const QString& ext) {
  const qsizetype slash = fileName.lastIndexOf('/');
  // A dot in a folder name does not count: in "/a.b/prog" the dot is at 2, the slash at 4, so Ext
  // is appended.
  const qsizetype dot = fileName.lastIndexOf('.');
  if (dot > slash) return fileName.left(dot) + ext;
  return fileName + ext;
}

}  // namespace talmaro
