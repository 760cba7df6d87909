#pragma once
// The settings store of both programs: an INI file beside the program, named
// after it with the extension ".INI", mirrored into a per-user copy (see
// TRegistryMirror). Every read writes its default back into the file when
// the value read equals the default, so the file lists every setting in use.
// Every call reaches the file at once; nothing is cached between calls.

#include <QString>
#include <optional>

namespace talmaro {

class IniFile;
class TRegistryMirror;

class TdsIni {
 public:
  TdsIni() = default;

  // Mirror every read and write, and take part in the one-time migration
  // between the file and the mirror.
  bool SaveInRegistry = true;

  // The chosen file, or the program's path with the extension ".INI".
  QString GetIniFileName() const;
  // Use the file Name (extension replaced by ".INI") in the program's folder.
  void SetIniFileName(const QString& name);

  QString ReadString(const QString& section, const QString& key, const QString& def);
  int ReadInteger(const QString& section, const QString& key, int def);
  bool ReadBool(const QString& section, const QString& key, bool def);
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

 private:
  // Reads the raw text of a key and the value the caller's type gives it,
  // writes the default back when they agree, and mirrors the value read.
  template <class Parse>
  auto Read(const QString& section, const QString& key, const QString& defText, Parse parse,
            decltype(parse(std::optional<QString>())) def);
  void Write(const QString& section, const QString& key, const QString& text);
  // The migration test of a freshly opened file and mirror.
  void Migrate(IniFile& file, TRegistryMirror& mirror);

  QString iniFileName_;
};

// Integer text of the settings file: optional sign and decimal digits,
// blanks around it allowed; nothing when it does not parse into 32 bits.
std::optional<int> ParseIniInteger(const QString& text);

}  // namespace talmaro
