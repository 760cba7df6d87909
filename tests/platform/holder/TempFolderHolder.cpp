// A program that works in a temporary folder of its own
// (platform/TempFolders.h), for the temporary folders' test: started as
//
//   temp_folder_holder PROGRAM
//
// it takes PROGRAM's name, makes the folder, puts a file in it, says
// "folder PATH" on standard output and keeps the folder until its standard
// input ends; then the folder goes as a task's folder does when it ends.

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "platform/TempFolders.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  app.setApplicationName(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("holder"));
  talmaro::THeldTempFolder folder;
  if (!folder.IsValid()) {
    std::fprintf(stderr, "temp_folder_holder: %s\n", folder.ErrorString().toLocal8Bit().constData());
    return 1;
  }
  QFile packed(folder.FilePath(QStringLiteral("archive.cfg")));
  if (!packed.open(QIODevice::WriteOnly) || packed.write("packed database") < 0) return 1;
  packed.close();
  std::printf("folder %s\n", QFile::encodeName(folder.Path()).constData());
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
  }
  return 0;
}
