#pragma once
// Packed files for the transfer tests: ZLB archives made by the archive
// component from named contents, read back into names and contents, and a
// stored-only archive assembled byte by byte whose entry names are taken as
// they are (for names the component itself would never write).
// Header only: used by test programs that link the archive component.

#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include "common/ZLIBArchive2.h"
#include "support/TestUtil.h"

namespace talmaro::test {

// An archive holding each file under its name.
inline QByteArray MakeArchive(const QMap<QString, QByteArray>& files) {
  TempDir dir;
  for (auto it = files.cbegin(); it != files.cend(); ++it) dir.write("in/" + it.key(), it.value());
  TZLBArc2 arc;
  arc.CreateArchive(dir.file("out.cfg"));
  for (auto it = files.cbegin(); it != files.cend(); ++it) arc.AddFile(dir.file("in/" + it.key()));
  arc.CloseArchive();
  return dir.read("out.cfg");
}

// The files of an archive by name (empty when it does not open).
inline QMap<QString, QByteArray> ReadArchive(const QByteArray& bytes) {
  TempDir dir;
  QMap<QString, QByteArray> out;
  try {
    TZLBArc2 arc;
    arc.OpenArchive(dir.write("a.cfg", bytes));
    arc.ExtractAll(dir.file("x"));
    arc.CloseArchive();
  } catch (const EZLBArchiveError&) {
    return {};
  }
  for (const QString& name : QDir(dir.file("x")).entryList(QDir::Files | QDir::Hidden))
    out.insert(name, dir.read("x/" + name));
  return out;
}

// A version-2 archive of stored entries with a raw directory; names are
// written as given.
inline QByteArray MakeRawArchive(const QList<QPair<QByteArray, QByteArray>>& files) {
  auto le = [](QByteArray& b, quint64 v, int width) {
    for (int i = 0; i < width; ++i) b.append(static_cast<char>(v >> (8 * i)));
  };
  auto shortString = [](QByteArray& b, const QByteArray& s) {
    QByteArray field(256, '\0');
    field[0] = static_cast<char>(s.size());
    field.replace(1, s.size(), s);
    b.append(field);
  };
  QByteArray data, dir;
  for (const auto& f : files) {
    shortString(dir, f.first);
    shortString(dir, QByteArray());
    le(dir, static_cast<quint64>(f.second.size()), 8);  // file size
    le(dir, 0, 8);                                      // compressed size
    le(dir, 0, 8);                                      // encrypted size
    le(dir, static_cast<quint64>(data.size()), 8);      // offset
    le(dir, crc32(0, reinterpret_cast<const Bytef*>(f.second.constData()), static_cast<uInt>(f.second.size())), 4);
    dir.append('\1');  // stored
    dir.append('\0');
    data += f.second;
  }
  const QByteArray body = data + dir;
  QByteArray out = body;
  le(out, crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())), 4);
  le(out, static_cast<quint64>(files.size()), 4);
  le(out, 2, 4);
  le(out, static_cast<quint64>(dir.size()), 4);
  le(out, static_cast<quint64>(data.size()), 8);
  out.append('\0');                  // directory not compressed
  out.append(QByteArray(11, '\0'));  // reserved
  return out;
}

}  // namespace talmaro::test
