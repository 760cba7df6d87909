#pragma once
// The programs' own sources, for tests that walk them: the source tree the
// test run was built from and its C++ files below some folders.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace talmaro::test {

// The source tree (TALMARO_SOURCE_DIR, set by the test main).
inline QString SourceTree() { return qEnvironmentVariable("TALMARO_SOURCE_DIR"); }

// The .cpp and .h files below the folders of the source tree, named from
// its root ("src/platform/DialogService.cpp"), sorted.
inline QStringList SourceFiles(const QStringList& folders) {
  const QString root = SourceTree();
  QStringList names;
  for (const QString& folder : folders) {
    QDirIterator it(root + '/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << it.next().mid(root.size() + 1);
  }
  names.sort();
  return names;
}

}  // namespace talmaro::test
