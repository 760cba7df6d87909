/*
 * Turns the program's arguments into a mode with its parameters; whatever does not fit falls back
 * to the default record, mode 0.
 */
#include "setup/send/SetupCommandLine.h"

namespace talmaro {

TSetupCommandLine TSetupCommandLine::Parse(const QStringList& arguments) {
  TSetupCommandLine line;
  const QStringList p = arguments.mid(1);
  if (p.size() < 2) return line;
  bool isNumber = false;
  const int mode = p.at(0).trimmed().toInt(&isNumber);
  if (!isNumber || mode < 1 || mode > 3) return line;
  line.Mode = mode;
  switch (mode) {
    case 1:
      line.User = p.at(1);
      // The password is compared in upper case: "empty" is "EMPTY" too.
      line.Password = p.value(2);
      if (line.Password.toUpper() == QStringLiteral("EMPTY")) line.Password.clear();
      break;
    case 2:
      line.Folder = p.at(1);
      break;
    case 3:
      line.Folder = p.at(1);
      // A missing parameter reads as an empty text, so the flag is off without it.
      line.BatchTag = p.value(2);
      line.GenerateOnly = p.value(3) == QStringLiteral("1");
      break;
    default:
      break;
  }
  return line;
}

QString TSetupCommandLine::DataFolder(const QString& programFolder) const {
  QString folder = programFolder;
  // "/opt/app" and "data/" give "/opt/app/data/"; a slash already there is not doubled.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + Folder;
}

}  // namespace talmaro
