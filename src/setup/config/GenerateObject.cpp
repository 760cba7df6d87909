/*
 * Turns a writer's lines into file text and hands that text to OnWrite, or reads a stored copy
 * back and compares it with the same lines. Both paths start from GetLines, which the derived
 * writers supply. The handlers must be set beforehand: Save raises without OnWrite, while a
 * comparison without OnGetFileName answers false.
 */
#include "setup/config/GenerateObject.h"

#include "common/HexCodec.h"
#include "setup/config/ConfigLog.h"

#include <QFile>
#include <QFileInfo>

namespace talmaro {

QByteArray TGenerateObject::LinesToBytes(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += ToAnsi(line);
    out += "\r\n";
  }
  return out;
}

QStringList TGenerateObject::BytesToLines(const QByteArray& bytes) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.append(FromAnsi(QByteArrayView(bytes).sliced(start, i - start)));
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < n) lines.append(FromAnsi(QByteArrayView(bytes).sliced(start)));
  return lines;
}

void TGenerateObject::Save(const QString& folder) {
  if (!OnWrite) throw EGenerateError(ClassName().toStdString());
  auto stream = std::make_unique<QBuffer>();
  stream->setData(LinesToBytes(GetLines()));
  stream->open(QIODevice::ReadWrite);
  stream->seek(stream->size());
  OnWrite(*this, std::move(stream), folder);
}

// CompareDone_ is set before any work, so a missing or unreadable file also keeps its false answer
// until ForgetComparison. Lines are compared, not bytes, so a copy with bare LF breaks can still
// match.
bool TGenerateObject::IsSameAsFile() {
  if (CompareDone_) return CompareResult_;
  CompareDone_ = true;
  CompareResult_ = false;
  QString path;
  if (OnGetFileName) OnGetFileName(*this, path);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcConfig) << "Generated file" << path << "not read, taken as changed:" << file.errorString();
    return false;
  }
  const QStringList stored = BytesToLines(file.readAll());
  const QStringList mine = GetLines();
  CompareResult_ = stored == mine;  // exact, case-sensitive, same count
  return CompareResult_;
}

QStringList TCustomIntegerList::GetLines() const { throw EGenerateError("BAD FUNCTION CALL"); }

QString TCustomIntegerList::GetCfgText() const { return IntListCfgText(Items); }

}  // namespace talmaro
