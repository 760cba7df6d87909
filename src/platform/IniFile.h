#pragma once
// A file in the private-profile format: "[section]" header lines followed by
// "key=value" lines. Section and key names compare without regard to case;
// every other line of the file is kept as it stands. The file is read whole
// on Load and written back whole (atomically) on Save when it was changed.

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace talmaro {

// A settings file or mirror that could not be written.
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const QString& path) { Load(path); }

  // Reads the file; a missing or unreadable file gives an empty store.
  void Load(const QString& path);
  // Writes the file when something changed; throws EIniFileException when
  // it cannot be written.
  void Save();
  const QString& Path() const { return path_; }
  bool Changed() const { return changed_; }

  // The value of a key (blanks around it removed, and one pair of enclosing
  // double quotes), or nothing when the key is absent.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Sets a key, adding the section or key at the end when missing; an
  // existing key keeps its spelling and place.
  void SetValue(const QString& section, const QString& key, const QString& value);
  bool RemoveSection(const QString& section);

  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

 private:
  struct Line {
    QString key;   // empty for comments and blank lines
    QString text;  // the raw line for comments; the value for entries
    bool entry = false;
    QString raw;  // the line as written in the file
  };
  struct Section {
    QString name;
    std::vector<Line> lines;
  };
  Section* FindSection(const QString& name);
  const Section* FindSection(const QString& name) const;

  QString path_;
  std::vector<QString> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  bool changed_ = false;
};

}  // namespace talmaro
