#pragma once
// The per-user mirror of a settings file. Each settings file has one mirror,
// an INI-format file named like it under the user's configuration folder
// ("<config>/Zol/<file name>"); its sections stand for sub-keys and its keys
// for string values.

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/IniFile.h"

namespace talmaro {

class TRegistryMirror {
 public:
  // The mirror of the settings file with that file name (no folder).
  explicit TRegistryMirror(const QString& iniFileName);

  static QString MirrorFolder();
  static QString MirrorPath(const QString& iniFileName);
  // Removes the mirror of a settings file altogether.
  static void DeleteMirror(const QString& iniFileName);

  std::optional<QString> ReadString(const QString& section, const QString& key) const {
    return file_.Value(section, key);
  }
  void WriteString(const QString& section, const QString& key, const QString& value) {
    file_.SetValue(section, key, value);
  }
  QStringList Sections() const { return file_.Sections(); }
  QStringList Keys(const QString& section) const { return file_.Keys(section); }
  // Writes the mirror when it changed (throws EIniFileException on failure).
  void Flush() { file_.Save(); }

 private:
  IniFile file_;
};

}  // namespace talmaro
