/*
 * Keeps a settings file as a preamble and an ordered list of sections, answers lookups by
 * searching those lists from the front, and rebuilds the text from them. An entry is held both
 * parsed and as its raw line, so entries that were not set come out as they were read. SetValue
 * and RemoveSection change the lists and mark the store changed; the disk is touched only by Save,
 * which does nothing for an unmarked store.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/PrivateFiles.h"

namespace talmaro {

namespace {
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString Unquote(QString v) {
  v = v.trimmed();
  // A lone quote stays, since the size must be at least 2. Blanks inside the quotes survive
  // because the trimming comes first.
  if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
  return v;
}
}  // namespace

void IniFile::Load(const QString& path) {
  // Remembered before the open, so that Save can create a file that was missing here.
  path_ = path;
  preamble_.clear();
  sections_.clear();
  changed_ = false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromUtf8(f.readAll());
  const QStringList lines = text.split('\n');
  Section* current = nullptr;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString raw = lines[i];
    // Save ends lines with a bare line feed, so a changed CRLF file is written back with LF.
    if (raw.endsWith('\r')) raw.chop(1);
    if (i == lines.size() - 1 && raw.isEmpty()) break;  // the final line end
    const QString t = raw.trimmed();
    if (t.startsWith('[')) {
      const qsizetype close = t.indexOf(']');
      const QString name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
      // A repeated header joins the first section of that name: with [A], [B], [a] the last keys
      // land in A, and the later header line is gone after a Save.
      Section* existing = FindSection(name);
      if (!existing) {
        sections_.push_back({name, {}});
        existing = &sections_.back();
      }
      current = existing;
      continue;
    }
    const qsizetype eq = raw.indexOf('=');
    Line line;
    // "k = v" gives the key "k" and the text " v"; Value trims the blank later. A line starting
    // with "=" is kept as plain text.
    if (eq > 0 && !t.startsWith(';') && !raw.left(eq).trimmed().isEmpty()) {
      line.key = raw.left(eq).trimmed();
      line.text = raw.mid(eq + 1);
      line.entry = true;
      line.raw = raw;
    } else {
      line.text = raw;
    }
    // Ahead of the first header even "key=value" lines go to the preamble, where Value does not
    // look.
    if (current)
      current->lines.push_back(line);
    else
      preamble_.push_back(raw);
  }
}

IniFile::Section* IniFile::FindSection(const QString& name) {
  for (auto& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(const QString& name) const {
  for (const auto& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  // Of duplicate keys the first one counts, here and in SetValue.
  for (const auto& l : s->lines)
    if (l.entry && SameName(l.key, key)) return Unquote(l.text);
  return std::nullopt;
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  // A line break inside a value would start a new line of the file.
  QString clean = value;
  clean.replace('\r', ' ').replace('\n', ' ');
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (auto& l : s->lines) {
    if (l.entry && SameName(l.key, key)) {
      if (l.text != clean) {
        l.text = clean;
        // The raw line must follow the text, because Save writes the raw line of an entry.
        l.raw = l.key + '=' + clean;
        changed_ = true;
      }
      return;
    }
  }
  // New keys go after the last entry, ahead of trailing blank lines.
  auto at = s->lines.end();
  while (at != s->lines.begin() && !(at - 1)->entry && (at - 1)->text.trimmed().isEmpty()) --at;
  s->lines.insert(at, Line{key, clean, true, key + '=' + clean});
  changed_ = true;
}

// The comments and blank lines inside the section go with it.
bool IniFile::RemoveSection(const QString& section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (SameName(it->name, section)) {
      sections_.erase(it);
      changed_ = true;
      return true;
    }
  }
  return false;
}

QStringList IniFile::Sections() const {
  QStringList out;
  for (const auto& s : sections_) out << s.name;
  return out;
}

QStringList IniFile::Keys(const QString& section) const {
  QStringList out;
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (l.entry) out << l.key;
  return out;
}

void IniFile::Save() {
  if (!changed_) return;
  QString text;
  for (const auto& l : preamble_) text += l + '\n';
  for (const auto& s : sections_) {
    text += '[' + s.name + "]\n";
    for (const auto& l : s.lines) text += (l.entry ? l.raw : l.text) + '\n';
  }
  MakePrivateFolder(QFileInfo(path_).absolutePath());
  // A new settings file is the user's alone (it may hold the FTP password);
  // an existing one keeps its mode.
  const bool existed = QFileInfo::exists(path_);
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly) ||
      (!existed && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) || f.write(text.toUtf8()) < 0 ||
      !f.commit())
    throw EIniFileException(QString("Unable to write to " + path_).toStdString());
  // Reached only after the commit: a failed Save throws with the mark still set, so a later call
  // tries again.
  changed_ = false;
}

}  // namespace talmaro
