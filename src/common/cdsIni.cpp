/*
 * Reads and writes single settings, opening the INI file anew for each call and, while
 * SaveInRegistry is on, a mirror named after that file. The typed methods only convert between
 * text and value; Read and Write do the shared work. Both run Migrate before they touch the key,
 * so that a new file or a new mirror is filled from the other side first. Afterwards the file is
 * saved, then the mirror is written and flushed.
 */
#include "common/cdsIni.h"

#include <QFileInfo>
#include <optional>

#include "common/SettingsKeys.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/Registry.h"

namespace talmaro {

std::optional<int> ParseIniInteger(const QString& text) {
  const QString t = text.trimmed();
  // The longest 32-bit number, -2147483648, has 11 characters, so longer texts are refused before
  // the conversion; " 42 " is trimmed and gives 42.
  if (t.isEmpty() || t.size() > 12) return std::nullopt;
  bool ok = false;
  const int v = t.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

QString TdsIni::GetIniFileName() const {
  if (!iniFileName_.trimmed().isEmpty()) return iniFileName_;
  return ChangeFileExt(ProgramFilePath(), QStringLiteral(".INI"));
}

void TdsIni::SetIniFileName(const QString& name) {
  // The program folder is always put in front, so the name has to be given without a folder of its
  // own.
  iniFileName_ = ProgramFolder() + ChangeFileExt(name, QStringLiteral(".INI"));
}

void TdsIni::Migrate(IniFile& file, TRegistryMirror& mirror) {
  // A missing or unreadable mark counts as 0, which means not yet migrated.
  const auto updated = [](const std::optional<QString>& v) {
    const auto n = v ? ParseIniInteger(*v) : std::nullopt;
    return n.value_or(0) != 0;
  };
  const QString section = QString::fromLatin1(ini::RegistryUpdated.section);
  const QString key = QString::fromLatin1(ini::RegistryUpdated.key);
  // The mark in the file ends the work early, so the copying happens once per file.
  if (updated(file.Value(section, key))) return;
  if (updated(mirror.ReadString(section, key))) {
    // A fresh or replaced file: the user's settings come back from the mirror.
    for (const QString& s : mirror.Sections())
      for (const QString& k : mirror.Keys(s)) file.SetValue(s, k, mirror.ReadString(s, k).value_or(QString()));
  } else {
    // No mirror yet: seed it from the file.
    for (const QString& s : file.Sections())
      for (const QString& k : file.Keys(s)) mirror.WriteString(s, k, file.Value(s, k).value_or(QString()));
  }
  // The mirror is marked and flushed before the file. If the program stops in between, the
  // unmarked file is simply filled from the marked mirror at the next call.
  mirror.WriteString(section, key, QStringLiteral("1"));
  mirror.Flush();
  file.SetValue(section, key, QStringLiteral("1"));
  file.Save();
}

template <class Parse>
auto TdsIni::Read(const QString& section, const QString& key, const QString& defText, Parse parse,
                  decltype(parse(std::optional<QString>())) def) {
  if (section.isEmpty() || key.isEmpty()) return def;
  const QString path = GetIniFileName();
  IniFile file(path);
  std::optional<TRegistryMirror> mirror;
  if (SaveInRegistry) {
    mirror.emplace(QFileInfo(path).fileName());
    Migrate(file, *mirror);
  }
  const auto value = parse(file.Value(section, key));
  // Values are compared, not texts: with a default of 5, a stored "abc" also reads as 5 and is
  // replaced by "5".
  if (value == def) file.SetValue(section, key, defText);
  file.Save();
  if (mirror) {
    // value is declared const, so its decltype carries the const; compared with plain QString, a
    // text would fall through to QString::number and not compile.
    if constexpr (std::is_same_v<decltype(value), const QString>)
      mirror->WriteString(section, key, value);
    else if constexpr (std::is_same_v<decltype(value), const bool>)
      mirror->WriteString(section, key, value ? "1" : "0");
    else
      mirror->WriteString(section, key, QString::number(value));
    mirror->Flush();
  }
  return value;
}

QString TdsIni::ReadString(const QString& section, const QString& key, const QString& def) {
  // Only a missing key gives def; an empty text that is present is kept.
  return Read(
      section, key, def, [&](const std::optional<QString>& v) { return v.value_or(def); }, def);
}

int TdsIni::ReadInteger(const QString& section, const QString& key, int def) {
  return Read(
      section, key, QString::number(def),
      [&](const std::optional<QString>& v) { return v ? ParseIniInteger(*v).value_or(def) : def; }, def);
}

bool TdsIni::ReadBool(const QString& section, const QString& key, bool def) {
  // Each non-zero number reads as true. With def true, a stored "2" therefore equals the default
  // and is rewritten as "1".
  return Read(
      section, key, def ? QStringLiteral("1") : QStringLiteral("0"),
      [&](const std::optional<QString>& v) { return v ? ParseIniInteger(*v).value_or(def ? 1 : 0) != 0 : def; }, def);
}

void TdsIni::Write(const QString& section, const QString& key, const QString& text) {
  if (section.isEmpty() || key.isEmpty()) return;
  const QString path = GetIniFileName();
  IniFile file(path);
  std::optional<TRegistryMirror> mirror;
  if (SaveInRegistry) {
    mirror.emplace(QFileInfo(path).fileName());
    // This must come before SetValue: filling a fresh file from the mirror afterwards would put
    // the old value back over the new one.
    Migrate(file, *mirror);
  }
  file.SetValue(section, key, text);
  file.Save();
  if (mirror) {
    mirror->WriteString(section, key, text);
    mirror->Flush();
  }
}

void TdsIni::WriteString(const QString& section, const QString& key, const QString& value) {
  Write(section, key, value);
}
void TdsIni::WriteInteger(const QString& section, const QString& key, int value) {
  Write(section, key, QString::number(value));
}
void TdsIni::WriteBool(const QString& section, const QString& key, bool value) {
  Write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace talmaro
