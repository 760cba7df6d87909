/*
 * Checks the archive component TZLBArc2 from two sides. Assemble builds archives byte by byte with
 * zlib alone for the component to read, and an archive written by the component is read back with
 * the same small routines, so a mistake shared by its reader and writer would show. An archive is
 * a prefix, the file data, the directory and a trailer of 36 bytes. Further groups damage archives
 * or give them impossible numbers, try names and links that lead out of the target folder, and
 * follow the events for replacing, progress and encryption.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "common/ZLIBArchive2.h"
#include "support/TestUtil.h"

using namespace talmaro;

namespace {

// --- an archive assembled byte by byte from the documented layout, with
// zlib's own routines, independent of the archive component -----------------

struct TRawEntry {
  // Bytes instead of QString, so that a test can put in anything, a NUL included. On disk each has
  // a slot of 256 bytes: one for the length and at most 255 for the text.
  QByteArray name, path;
  // The offset counts from the start of the file data, so a prefix changes no entry. A stored file
  // keeps compressedSize at 0; its length is fileSize.
  qint64 fileSize = 0, compressedSize = 0, encryptedSize = 0, offset = 0;
  quint32 crc = 0;
  // Method 0 is deflated and 1 stored; the level belongs to deflated files and stays 0 for stored
  // ones.
  quint8 method = 1, level = 0;
};

// The pieces of one archive before they are joined. The optional fields replace a number in the
// trailer while the bytes stay as they are, so a test can make trailer and content disagree.
struct TLayout {
  QByteArray prefix;
  QByteArray data;
  std::vector<TRawEntry> entries;
  bool compressed = true;
  // Version 1 has narrower fields and smaller entries; any other number is written in the shape of
  // version 2.
  int version = 2;
  std::optional<quint32> count;         // Count as written, when not the number of entries
  std::optional<qint64> dataSizeField;  // DataSize as written, when not the data's size
  std::optional<quint32> dirSizeField;  // DirSize as written
};

// Writes the lowest byte first: 550 (0x226) in 4 bytes becomes 26 02 00 00. The buffer must
// already reach to at + width. A negative size cast to quint64 keeps its two's-complement bytes,
// which the cases with negative sizes use.
void PutLE(QByteArray& b, qsizetype at, quint64 v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
quint64 GetLE(const QByteArray& b, qsizetype at, int width) {
  quint64 v = 0;
  // Goes from the highest byte down. The cast to quint8 matters where char is signed: without it a
  // byte of 0x80 or more would be widened with ones and overwrite the bytes read before it.
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<quint8>(b[at + i]);
  return v;
}

QByteArray ZlibCompress(const QByteArray& in, int level) {
  // compressBound is the worst case for this input; compress2 then sets size to the length really
  // written, and the buffer is cut to that.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
                      static_cast<uLong>(in.size()), level),
            Z_OK);
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

QByteArray ZlibUncompress(const QByteArray& in, qsizetype size) {
  QByteArray out(size, '\0');
  // n goes in as the room available and comes back as the length produced. A stream longer than
  // size fails the expectation; a shorter one shows in the length of the result.
  uLongf n = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.constData()),
                       static_cast<uLong>(in.size())),
            Z_OK);
  out.truncate(static_cast<qsizetype>(n));
  return out;
}

quint32 ZlibCrc(const QByteArray& b) {
  // CRC-32 starting from 0, so an empty array gives 0.
  return static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), static_cast<uInt>(b.size())));
}

QByteArray EntryBytes(const TRawEntry& e, int version) {
  // Name and path slots take 512 bytes in both versions. Version 1 adds four fields of 4 bytes,
  // two single bytes and two unused ones: 512 + 16 + 2 + 2 = 532. Version 2 adds four fields of 8,
  // one of 4 and two single bytes: 512 + 32 + 4 + 2 = 550.
  QByteArray b(version == 1 ? 532 : 550, '\0');
  b[0] = static_cast<char>(e.name.size());
  // As many bytes are exchanged as the name has, so the array keeps its length and the rest of the
  // slot stays zero.
  b.replace(1, e.name.size(), e.name);
  b[256] = static_cast<char>(e.path.size());
  b.replace(257, e.path.size(), e.path);
  if (version == 1) {
    PutLE(b, 512, static_cast<quint64>(e.fileSize), 4);
    PutLE(b, 516, static_cast<quint64>(e.compressedSize), 4);
    // Version 1 has no encrypted size, so the offset follows the compressed size directly.
    PutLE(b, 520, static_cast<quint64>(e.offset), 4);
    PutLE(b, 524, e.crc, 4);
    b[528] = static_cast<char>(e.method);
    b[529] = static_cast<char>(e.level);
  } else {
    PutLE(b, 512, static_cast<quint64>(e.fileSize), 8);
    PutLE(b, 520, static_cast<quint64>(e.compressedSize), 8);
    PutLE(b, 528, static_cast<quint64>(e.encryptedSize), 8);
    PutLE(b, 536, static_cast<quint64>(e.offset), 8);
    PutLE(b, 544, e.crc, 4);
    b[548] = static_cast<char>(e.method);
    b[549] = static_cast<char>(e.level);
  }
  return b;
}

QByteArray Assemble(const TLayout& l) {
  QByteArray dir;
  for (const TRawEntry& e : l.entries) dir += EntryBytes(e, l.version);
  if (l.compressed) dir = ZlibCompress(dir, 9);
  // Unused bytes stay zero; in version 2 the fields end at byte 24, which leaves 25 to 35 empty.
  QByteArray trailer(36, '\0');
  // The CRC covers file data and directory as they lie in the file, so the directory in its
  // compressed form, but neither prefix nor trailer. Tests can therefore falsify trailer fields
  // and still have a matching CRC.
  PutLE(trailer, 0, ZlibCrc(l.data + dir), 4);
  PutLE(trailer, 4, l.count.value_or(static_cast<quint32>(l.entries.size())), 4);
  PutLE(trailer, 8, static_cast<quint64>(l.version), 4);
  PutLE(trailer, 12, l.dirSizeField.value_or(static_cast<quint32>(dir.size())), 4);
  const qint64 dataSize = l.dataSizeField.value_or(l.data.size());
  if (l.version == 1) {
    // The data size takes 4 bytes here instead of 8, which moves the flag for a compressed
    // directory from byte 24 to byte 20.
    PutLE(trailer, 16, static_cast<quint64>(dataSize), 4);
    trailer[20] = l.compressed ? 1 : 0;
  } else {
    PutLE(trailer, 16, static_cast<quint64>(dataSize), 8);
    trailer[24] = l.compressed ? 1 : 0;
  }
  return l.prefix + l.data + dir + trailer;
}

struct TFile {
  QByteArray name;
  QByteArray content;
  bool deflate;
};

// Files laid out one after another, deflated at zlib level 9 (fcMaximum) or
// stored.
TLayout MakeLayout(const std::vector<TFile>& files, bool compressedDir = true, int version = 2) {
  TLayout l;
  l.compressed = compressedDir;
  l.version = version;
  for (const TFile& f : files) {
    TRawEntry e;
    e.name = f.name;
    e.fileSize = f.content.size();
    e.crc = ZlibCrc(f.content);
    // Taken before the bytes are appended, so it is the sum of the lengths in front: 0 for the
    // first file, the packed size of the first for the second.
    e.offset = l.data.size();
    if (f.deflate) {
      // Deflated as asked, even if the result is larger; the component, by contrast, stores a file
      // that does not shrink.
      const QByteArray packed = ZlibCompress(f.content, 9);
      e.method = 0;
      e.level = 3;
      e.compressedSize = packed.size();
      l.data += packed;
    } else {
      e.method = 1;
      l.data += f.content;
    }
    l.entries.push_back(e);
  }
  return l;
}

QByteArray Text(int lines) {
  QByteArray b;
  // The repeated wording deflates well, and the running number lets a lost or shifted line show.
  for (int i = 0; i < lines; ++i) b += "INSERT INTO Lines VALUES (" + QByteArray::number(i) + ", 'Studio line', -1);\n";
  return b;
}

QByteArray Noise(int size, quint32 seed) {
  QByteArray b(size, '\0');
  // The seed makes the bytes the same on each call. Being random they do not shrink under deflate,
  // which leads the component to store them.
  QRandomGenerator gen(seed);
  for (char& c : b) c = static_cast<char>(gen.bounded(256));
  return b;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so tests about empty files also check that the
  // file exists.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The error text of Fn, or "" when it raises nothing.
QString ErrorOf(const std::function<void()>& fn) {
  // Other exception types pass through and fail the test.
  try {
    fn();
  } catch (const EZLBArchiveError& e) {
    return e.Message();
  }
  return QString();
}

// Every file below a folder, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList out;
  const QDir root(folder);
  std::function<void(const QString&)> walk = [&](const QString& dir) {
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      // A link to a folder is listed by its own name and not entered, so the walk stays below the
      // root. Empty folders leave no trace in the result.
      if (fi.isDir() && !fi.isSymLink())
        walk(fi.filePath());
      else
        out << root.relativeFilePath(fi.filePath());
    }
  };
  walk(folder);
  // QString order puts capitals first, so Kernel.zdb comes before empty.txt in the expected lists.
  out.sort();
  return out;
}

const QByteArray kHello = "Hello, frame controller!\n";

}  // namespace

// --- reading ---------------------------------------------------------------

TEST(ZLBArchive, ReadsArchivesAssembledFromTheLayout) {
  const QByteArray big = Text(2000);
  for (bool compressedDir : {true, false}) {
    // The directory is the same with and without bytes in front, so the reader has to work out
    // where the data begins: file length less trailer, directory and data sizes. DataStart shows
    // the result.
    for (const QByteArray& prefix : {QByteArray(), QByteArray("#!self-extracting stub\n")}) {
      SCOPED_TRACE(testing::Message() << "compressed directory " << compressedDir << ", prefix " << prefix.size());
      test::TempDir dir;
      TLayout l = MakeLayout({{"Kernel.zdb", big, true}, {"readme.txt", kHello, false}, {"empty.txt", {}, false}},
                             compressedDir);
      l.prefix = prefix;
      const QString path = dir.write("Kernel.cfg", Assemble(l));

      TZLBArc2 arc;
      arc.VerifyFileCRC = true;
      ASSERT_TRUE(arc.OpenArchive(path));
      EXPECT_FALSE(arc.ReadOnly());
      EXPECT_EQ(arc.DataStart(), prefix.size());
      ASSERT_EQ(arc.GetFileCount(), 3);
      const TZLBEntry first = arc.GetEntry(0);
      EXPECT_EQ(first.Name, "Kernel.zdb");
      EXPECT_EQ(first.Method, zmDeflated);
      EXPECT_EQ(first.Level, fcMaximum);
      EXPECT_EQ(first.FileSize, big.size());
      EXPECT_EQ(arc.GetEntry(1).Method, zmStored);
      // The entry is called readme.txt; names are compared without regard to case.
      EXPECT_EQ(arc.IndexOfFile("README.TXT"), 1);
      EXPECT_EQ(arc.IndexOfFile("missing.txt"), -1);

      QBuffer one;
      one.open(QIODevice::WriteOnly);
      EXPECT_TRUE(arc.ExtractFile(0, &one));
      EXPECT_EQ(one.data(), big);

      arc.ExtractAll(dir.file("out"));
      EXPECT_EQ(FilesBelow(dir.file("out")), (QStringList{"Kernel.zdb", "empty.txt", "readme.txt"}));
      EXPECT_EQ(ReadAll(dir.file("out/Kernel.zdb")), big);
      EXPECT_EQ(ReadAll(dir.file("out/readme.txt")), kHello);
      EXPECT_TRUE(QFileInfo::exists(dir.file("out/empty.txt")));
      EXPECT_EQ(QFileInfo(dir.file("out/empty.txt")).size(), 0);
    }
  }
}

TEST(ZLBArchive, VersionOneOpensReadOnly) {
  test::TempDir dir;
  const QByteArray big = Text(300);
  const QString path =
      dir.write("old.cfg", Assemble(MakeLayout({{"Book1.zdb", big, true}, {"a.txt", kHello, false}}, true, 1)));
  const QString extra = dir.write("extra.txt", "more");
  TZLBArc2 arc;
  ASSERT_TRUE(arc.OpenArchive(path));
  EXPECT_TRUE(arc.ReadOnly());
  ASSERT_EQ(arc.GetFileCount(), 2);
  // A version 1 entry has no such field, so it has to come out as 0.
  EXPECT_EQ(arc.GetEntry(0).EncryptedSize, 0);
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/Book1.zdb")), big);
  EXPECT_EQ(ReadAll(dir.file("out/a.txt")), kHello);

  const QByteArray before = ReadAll(path);
  // Reading and extracting work for this version, adding is refused, and the comparison below
  // shows the file unchanged byte for byte.
  EXPECT_EQ(ErrorOf([&] { arc.AddFile(extra); }),
            "The specified archive file was created by an older version of ZLBArchive.\r\n"
            "Please convert this archive before trying to modify/update it");
  EXPECT_EQ(ReadAll(path), before);
}

// --- writing ---------------------------------------------------------------

TEST(ZLBArchive, WritesTheDocumentedLayout) {
  test::TempDir dir;
  const QByteArray text = Text(5000);
  const QByteArray noise = Noise(100000, 7);
  const QString textFile = dir.write("Kernel.zdb", text);
  const QString emptyFile = dir.write("empty.bin", {});
  const QString noiseFile = dir.write("noise.bin", noise);
  const QString archiveName = dir.file("Kernel.cfg");

  TZLBArc2 arc;
  arc.CompressionLevel = fcMaximum;
  arc.CreateArchive(archiveName);
  EXPECT_TRUE(arc.NewArchive());
  EXPECT_FALSE(QFileInfo::exists(archiveName)) << "nothing is written before the first file";
  // The text shrinks, the empty file and the noise do not, so both methods occur in one archive.
  for (const QString& f : {textFile, emptyFile, noiseFile}) arc.AddFile(f);
  ASSERT_EQ(arc.GetFileCount(), 3);

  // Read the file back with zlib and the layout alone.
  const QByteArray b = ReadAll(archiveName);
  ASSERT_GE(b.size(), 36);
  const QByteArray trailer = b.right(36);
  EXPECT_EQ(GetLE(trailer, 8, 4), 2u);
  EXPECT_EQ(GetLE(trailer, 4, 4), 3u);
  EXPECT_EQ(trailer[24], 1);
  EXPECT_EQ(trailer.mid(25), QByteArray(11, '\0'));
  const auto dirSize = static_cast<qsizetype>(GetLE(trailer, 12, 4));
  const auto dataSize = static_cast<qsizetype>(GetLE(trailer, 16, 8));
  // Data, directory and trailer make up the whole length, so the data starts at byte 0 and the
  // directory at dataSize.
  ASSERT_EQ(dataSize + dirSize + 36, b.size()) << "no prefix in an archive made here";
  EXPECT_EQ(GetLE(trailer, 0, 4), ZlibCrc(b.left(dataSize + dirSize)));
  // Three entries of 550 bytes. The size is also the room given to zlib, so a longer directory
  // would fail here.
  const QByteArray entries = ZlibUncompress(b.mid(dataSize, dirSize), 3 * 550);
  ASSERT_EQ(entries.size(), 3 * 550);

  const struct {
    const char* name;
    QByteArray content;
    int method;
  } expected[] = {{"Kernel.zdb", text, 0}, {"empty.bin", {}, 1}, {"noise.bin", noise, 1}};
  // Where the next entry must begin. It grows by the bytes an entry takes in the file: the
  // compressed size when deflated, the file size when stored.
  qint64 offset = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const QByteArray e = entries.mid(i * 550, 550);
    const QByteArray name(expected[i].name);
    EXPECT_EQ(static_cast<quint8>(e[0]), name.size());
    EXPECT_EQ(e.mid(1, name.size()), name);
    // One length byte, the name and zeros fill the slot of 256 bytes: for Kernel.zdb 1 + 10 + 245.
    // Leftover memory in the slot would show here.
    EXPECT_EQ(e.mid(1 + name.size(), 255 - name.size()), QByteArray(255 - name.size(), '\0'));
    EXPECT_EQ(e.mid(256, 256), QByteArray(256, '\0')) << "no path unless paths are saved";
    const auto fileSize = static_cast<qint64>(GetLE(e, 512, 8));
    const auto compressedSize = static_cast<qint64>(GetLE(e, 520, 8));
    EXPECT_EQ(fileSize, expected[i].content.size());
    EXPECT_EQ(GetLE(e, 528, 8), 0u);
    EXPECT_EQ(static_cast<qint64>(GetLE(e, 536, 8)), offset);
    EXPECT_EQ(GetLE(e, 544, 4), ZlibCrc(expected[i].content));
    EXPECT_EQ(e[548], expected[i].method);
    if (expected[i].method == 0) {
      EXPECT_EQ(e[549], fcMaximum);
      EXPECT_LT(compressedSize, fileSize);
      EXPECT_EQ(ZlibUncompress(b.mid(offset, compressedSize), fileSize), expected[i].content);
      offset += compressedSize;
    } else {
      // Stored as it is: deflate did not shrink it.
      EXPECT_EQ(e[549], 0);
      EXPECT_EQ(compressedSize, 0);
      EXPECT_EQ(b.mid(offset, fileSize), expected[i].content);
      offset += fileSize;
    }
  }
  EXPECT_EQ(offset, dataSize) << "entries follow one another without gaps";

  // And the component reads its own archive back.
  TZLBArc2 reader;
  reader.VerifyFileCRC = true;
  ASSERT_TRUE(reader.OpenArchive(archiveName));
  reader.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/Kernel.zdb")), text);
  EXPECT_EQ(ReadAll(dir.file("out/noise.bin")), noise);
  EXPECT_EQ(QFileInfo(dir.file("out/empty.bin")).size(), 0);
}

TEST(ZLBArchive, EveryLevelRoundTrips) {
  const QByteArray text = Text(800);
  for (TFileCompressionLevel level : {fcNone, fcFastest, fcDefault, fcMaximum}) {
    test::TempDir dir;
    const QString file = dir.write("data.txt", text);
    TZLBArc2 arc;
    arc.CompressionLevel = level;
    arc.CreateArchive(dir.file("a.cfg"));
    arc.AddFile(file);
    const TZLBEntry e = arc.GetEntry(0);
    // Level 0 only wraps the bytes in stored blocks: never smaller.
    EXPECT_EQ(e.Method, level == fcNone ? zmStored : zmDeflated) << level;
    EXPECT_EQ(e.Level, level == fcNone ? 0 : level);
    arc.ExtractAll(dir.file("out"));
    EXPECT_EQ(ReadAll(dir.file("out/data.txt")), text) << level;
  }
}

TEST(ZLBArchive, AddingKeepsThePrefixAndEarlierFiles) {
  test::TempDir dir;
  TLayout l = MakeLayout({{"first.txt", Text(100), true}});
  l.prefix = "PREFIX BYTES KEPT";
  const QString path = dir.write("p.cfg", Assemble(l));
  const QString second = dir.write("second.txt", kHello);

  TZLBArc2 arc;
  ASSERT_TRUE(arc.OpenArchive(path));
  arc.AddFile(second);
  // No trailer field records the prefix, yet it has to survive the rewriting that adding a file
  // causes.
  EXPECT_TRUE(ReadAll(path).startsWith("PREFIX BYTES KEPT"));
  EXPECT_EQ(arc.DataStart(), l.prefix.size());
  ASSERT_EQ(arc.GetFileCount(), 2);
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/first.txt")), Text(100));
  EXPECT_EQ(ReadAll(dir.file("out/second.txt")), kHello);
}

TEST(ZLBArchive, DuplicateNamesAreRefused) {
  test::TempDir dir;
  const QString a = dir.write("a.txt", "one");
  QDir(dir.path()).mkdir("other");
  // Folder and letter case differ, but without saved paths just the name counts, compared without
  // case. The message names the file as it was offered, A.TXT.
  const QString upper = dir.write("other/A.TXT", "two");
  TZLBArc2 arc;
  arc.CreateArchive(dir.file("d.cfg"));
  arc.AddFile(a);
  const QByteArray before = ReadAll(dir.file("d.cfg"));
  EXPECT_EQ(ErrorOf([&] { arc.AddFile(upper); }), "A.TXT already exists in the archive");
  EXPECT_EQ(ReadAll(dir.file("d.cfg")), before);
  EXPECT_EQ(arc.GetFileCount(), 1);

  // With paths saved, the same name in another folder is another entry.
  test::TempDir dir2;
  TZLBArc2 withPaths;
  withPaths.SavePaths = true;
  withPaths.CreateArchive(dir2.file("p.cfg"));
  withPaths.AddFile(a);
  withPaths.AddFile(upper);
  EXPECT_EQ(withPaths.GetFileCount(), 2);
  // The message now holds the name with its path, so just its end is compared.
  EXPECT_EQ(ErrorOf([&] { withPaths.AddFile(a); }).endsWith("a.txt already exists in the archive"), true);
}

TEST(ZLBArchive, SavedPathsAreStoredWithBackslashesAndRecreated) {
  test::TempDir dir;
  QDir(dir.path()).mkpath("src/sub");
  const QString file = dir.write("src/sub/data.txt", kHello);
  TZLBArc2 arc;
  arc.SavePaths = true;
  arc.CreateArchive(dir.file("p.cfg"));
  arc.AddFile(file);
  const TZLBEntry e = arc.GetEntry(0);
  QString folder = QFileInfo(file).absolutePath();
  // replace changes folder in place, and a stored path ends in a backslash. The lookup on the next
  // line uses forward slashes and has to find the same entry.
  EXPECT_EQ(e.Path, folder.replace('/', '\\') + '\\');
  EXPECT_EQ(arc.IndexOfFile(QFileInfo(file).absoluteFilePath()), 0);

  arc.ExtractWithPath = true;
  arc.ExtractAll(dir.file("out"));
  // The full original path is rebuilt below the target, so the expected place is out followed by
  // the absolute path of the source, which begins with a slash.
  EXPECT_EQ(ReadAll(dir.file("out") + QFileInfo(file).absoluteFilePath()), kHello);
}

TEST(ZLBArchive, FailedAddIsReportedAndChangesNothing) {
  test::TempDir dir, temp;
  const QString a = dir.write("a.txt", kHello);
  TZLBArc2 arc;
  // A separate folder lets the test see whether work files are left behind.
  arc.TempFolder = temp.path();
  arc.CreateArchive(dir.file("f.cfg"));
  arc.AddFile(a);
  const QByteArray before = ReadAll(dir.file("f.cfg"));

  EXPECT_EQ(ErrorOf([&] { arc.AddFile(dir.file("missing.txt")); }),
            "Unable to open archive " + dir.file("missing.txt"));
  EXPECT_EQ(ReadAll(dir.file("f.cfg")), before);
  EXPECT_EQ(arc.GetFileCount(), 1);
  EXPECT_TRUE(FilesBelow(temp.path()).isEmpty()) << "temporary files are removed";

  // A temporary folder that cannot be written is reported too.
  arc.TempFolder = dir.file("no/such/folder");
  // The lambda creates b.txt before AddFile runs, so the source exists and the temporary folder is
  // what fails. The wording of the error is left open.
  EXPECT_FALSE(ErrorOf([&] { arc.AddFile(dir.write("b.txt", "b")); }).isEmpty());
  EXPECT_EQ(ReadAll(dir.file("f.cfg")), before);
}

// A temporary folder on another file system than the archive: the rename
// over the archive cannot cross, so the new archive is copied beside the
// old one and put in its place; the archive reads whole and no temporary
// file is left in either folder.
TEST(ZLBArchive, TemporaryFolderOnAnotherFileSystem) {
  test::TempDir dir;
  // Memory, the build's folder or the system's temporary folders: the first
  // that is not the file system of the archive's folder (the tests' own
  // temporary folders may be in memory).
  std::unique_ptr<QTemporaryDir> other;
  for (const QString& base : {QStringLiteral("/dev/shm"), qEnvironmentVariable("TALMARO_BINARY_DIR"),
                              QStringLiteral("/var/tmp"), QStringLiteral("/tmp")}) {
    // An unset variable gives an empty base, which would turn the template below into a path at
    // the root.
    if (base.isEmpty()) continue;
    auto candidate = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zlbtest-XXXXXX"));
    // A candidate on the archive's own device is dropped, and QTemporaryDir removes its folder
    // with it. The chosen one moves to other so that its folder lives until the end of the test.
    if (candidate->isValid() && QStorageInfo(candidate->path()).device() != QStorageInfo(dir.path()).device()) {
      other = std::move(candidate);
      break;
    }
  }
  if (!other) GTEST_SKIP() << "no second file system for the temporary folder";
  TZLBArc2 arc;
  arc.TempFolder = other->path();
  arc.CreateArchive(dir.file("f.cfg"));
  arc.AddFile(dir.write("a.txt", kHello));
  arc.AddFile(dir.write("b.txt", "second"));
  EXPECT_TRUE(FilesBelow(other->path()).isEmpty()) << "temporary files are removed";
  // f.cfg and the two sources; a fourth file would be left over from copying the new archive into
  // this folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3)
      << QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString();

  TZLBArc2 reader;
  ASSERT_TRUE(reader.OpenArchive(dir.file("f.cfg")));
  ASSERT_EQ(reader.GetFileCount(), 2);
  reader.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/a.txt")), kHello);
  EXPECT_EQ(ReadAll(dir.file("out/b.txt")), "second");
}

// Without a folder of its own, the archive's work files ("ZLB...") go into a
// held folder of the program in the temporary folder, never straight into
// the temporary folder: a program killed while it packs leaves them where
// its next start removes them. The folder goes with the archive.
TEST(ZLBArchive, WorkFilesGoIntoAHeldFolderOfTheProgram) {
  test::TempDir dir;
  // The work files this process has open, by their folders.
  auto workFolders = [] {
    QStringList out;
    // On Linux this folder holds one link for each open descriptor of the process, pointing to the
    // file behind it.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
      const QFileInfo target(QFileInfo(fds.filePath(fd)).symLinkTarget());
      if (target.fileName().startsWith(QLatin1String("ZLB"))) out << target.absolutePath();
    }
    return out;
  };
  QStringList during;
  {
    TZLBArc2 arc;
    arc.CreateArchive(dir.file("f.cfg"));
    // The event comes while the work file is open, so the folder is looked up here; once AddFile
    // has returned it might be too late.
    arc.OnFileAddUpdate = [&](QString&, QString&) { during = workFolders(); };
    arc.AddFile(dir.write("a.txt", kHello));
    ASSERT_EQ(during.size(), 1) << during.join(' ').toStdString();
    const QFileInfo folder(during.first());
    EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The last six characters of the template vary from folder to folder, so just the part before
    // them is compared.
    EXPECT_TRUE(folder.fileName().startsWith(QFileInfo(THeldTempFolder::NameTemplate()).fileName().chopped(6)))
        << folder.fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath() + QLatin1Char('/') + THeldTempFolder::LockName()));
    EXPECT_TRUE(folder.exists()) << "held while the archive lives";
  }
  EXPECT_FALSE(QFileInfo::exists(during.first())) << "removed with the archive";
  TZLBArc2 reader;
  ASSERT_TRUE(reader.OpenArchive(dir.file("f.cfg")));
  reader.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/a.txt")), kHello);
}

TEST(ZLBArchive, CallsWithoutAnArchive) {
  test::TempDir dir;
  TZLBArc2 arc;
  // The AddFile call creates the file a on its way, and the CreateArchive check further down
  // relies on that file being there.
  for (const auto& call : std::vector<std::function<void()>>{[&] { arc.GetFileCount(); }, [&] { arc.IndexOfFile("a"); },
                                                             [&] { arc.AddFile(dir.write("a", "a")); },
                                                             [&] { arc.ExtractAll(dir.path()); }})
    EXPECT_EQ(ErrorOf(call), "No archive is currently open");
  // An empty name is answered with false, while a name without a file raises an error.
  EXPECT_FALSE(arc.OpenArchive(QString()));
  EXPECT_EQ(ErrorOf([&] { arc.OpenArchive(dir.file("none.cfg")); }), "Archive file not found");
  EXPECT_EQ(arc.ArchiveName(), QString()) << "a failed open leaves no archive open";
  EXPECT_EQ(ErrorOf([&] { arc.CreateArchive(dir.file("a")); }), dir.file("a") + " already exists in the archive");
  EXPECT_EQ(arc.ArchiveName(), QString());

  arc.CreateArchive(dir.file("new.cfg"));
  // A new archive has no entries, so index 0 is already out of range.
  EXPECT_EQ(ErrorOf([&] { arc.GetEntry(0); }), "Index out of bounds");
}

// --- checking --------------------------------------------------------------

TEST(ZLBArchive, OneChangedByteIsReportedAsCorruption) {
  test::TempDir dir;
  TLayout l = MakeLayout({{"Kernel.zdb", Text(400), true}, {"readme.txt", kHello, false}});
  const QByteArray good = Assemble(l);
  const qsizetype dataSize = l.data.size();
  const qsizetype dirStart = dataSize;
  // The trailer is the last 36 bytes. The positions in the table follow from the layout: 20 lies
  // in the deflated Kernel.zdb, dataSize - 3 in the 25 bytes of readme.txt, trailer + 30 in the
  // unused zeros after the flag.
  const qsizetype trailer = good.size() - 36;
  const struct {
    const char* where;
    qsizetype at;
    bool noticed;
  } cases[] = {
      {"deflated file data", 20, true},
      {"stored file data", dataSize - 3, true},
      {"directory", dirStart + 5, true},
      {"trailer CRC", trailer, true},
      {"reserved trailer byte", trailer + 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QByteArray bad = good;
    // XOR with 0x20 flips one bit, so the byte is certain to differ whatever it was.
    bad[c.at] = static_cast<char>(bad[c.at] ^ 0x20);
    const QString path = dir.write("bad.cfg", bad);
    TZLBArc2 arc;
    const QString error = ErrorOf([&] { arc.OpenArchive(path); });
    EXPECT_EQ(error, c.noticed ? "The archive appears to be corrupted" : "");
    EXPECT_EQ(arc.ArchiveName().isEmpty(), c.noticed);
  }

  // Without the check (the FTP module's setting) the archive opens, and a
  // damaged deflated file is still refused when extracted, leaving no file.
  QByteArray bad = good;
  bad[20] = static_cast<char>(bad[20] ^ 0x20);
  const QString path = dir.write("bad.cfg", bad);
  TZLBArc2 arc;
  // The archive CRC is no longer compared, so the damage has to be found while inflating. A zlib
  // stream ends with an Adler-32 of its plain content, which gives the extraction something to
  // check against.
  arc.VerifyArchiveCRC = false;
  ASSERT_TRUE(arc.OpenArchive(path));
  QStringList logged;
  arc.OnErrorLogged = [&](const QString& msg) { logged << msg; };
  // The error reaches the caller although extraction went on: the damaged first entry leaves no
  // file, the second is written.
  EXPECT_EQ(ErrorOf([&] { arc.ExtractAll(dir.file("out")); }), "The archive appears to be corrupted");
  EXPECT_EQ(logged, QStringList{"The archive appears to be corrupted"});
  EXPECT_EQ(FilesBelow(dir.file("out")), QStringList{"readme.txt"}) << "the other file is still extracted";
}

TEST(ZLBArchive, StoredFileFailingItsCrcIsReported) {
  test::TempDir dir;
  TLayout l = MakeLayout({{"readme.txt", kHello, false}});
  // Changed before Assemble, so the CRC of the whole archive matches and opening succeeds; the
  // entry's own CRC is what fails.
  l.entries[0].crc ^= 1;
  const QString path = dir.write("crc.cfg", Assemble(l));
  const QString existing = dir.write("out/readme.txt", "previous content");
  TZLBArc2 arc;
  arc.VerifyFileCRC = true;
  ASSERT_TRUE(arc.OpenArchive(path));
  EXPECT_EQ(ErrorOf([&] { arc.ExtractAll(dir.file("out")); }), "readme.txt failed CRC check");
  EXPECT_EQ(ReadAll(existing), "previous content") << "a failed extraction leaves the old file alone";
}

// --- hostile archives --------------------------------------------------------

TEST(ZLBArchive, DamagedOrHostileArchivesGiveClearErrors) {
  const QByteArray big = Text(500);
  // The cases that falsify a field start from a fresh good layout, change it and assemble
  // afterwards. The archive CRC then fits the changed directory, and the error must come from the
  // field itself.
  const auto base = [&] { return MakeLayout({{"Kernel.zdb", big, true}, {"readme.txt", kHello, false}}); };
  const struct {
    const char* what;
    std::function<QByteArray()> bytes;
    // nullptr accepts any error. With ten bytes cut off, the last 36 are a mix of directory and
    // trailer, and which number fails first is not fixed.
    const char* error;
  } cases[] = {
      {"shorter than a trailer", [&] { return QByteArray("ZLB"); }, "The archive appears to be corrupted"},
      {"cut short", [&] { return Assemble(base()).chopped(10); }, nullptr},
      {"unknown version",
       [&] {
         TLayout l = base();
         // Entries and trailer are written in the shape of version 2, so the number is the one
         // thing wrong.
         l.version = 3;
         return Assemble(l);
       },
       "The archive was created with a different version of ZLBArchive (v3)"},
      {"data size beyond the file",
       [&] {
         TLayout l = base();
         // 1 GiB, far beyond the length of this file.
         l.dataSizeField = 1 << 30;
         return Assemble(l);
       },
       "The archive appears to be corrupted"},
      {"negative data size",
       [&] {
         TLayout l = base();
         l.dataSizeField = -5;
         return Assemble(l);
       },
       "The archive appears to be corrupted"},
      {"directory size beyond the file",
       [&] {
         TLayout l = base();
         // Close to 4 GiB; read as a signed 32-bit number it would be -256, which a comparison
         // with an upper limit alone would let through.
         l.dirSizeField = 0xFFFFFF00u;
         return Assemble(l);
       },
       "The archive appears to be corrupted"},
      {"absurd count, compressed directory",
       [&] {
         TLayout l = base();
         // At 550 bytes an entry this claims about 2.36 TB. An error is expected, not an attempt
         // to reserve that much memory.
         l.count = 0xFFFFFFFFu;
         return Assemble(l);
       },
       "Error reading registry"},
      {"absurd count, raw directory",
       [&] {
         TLayout l = base();
         l.compressed = false;
         // The raw directory is 1100 bytes for two entries, so here the claimed count clashes with
         // the stored size and no inflating is involved.
         l.count = 0x7FFFFFFFu;
         return Assemble(l);
       },
       "Error reading registry"},
      {"more entries than the directory holds",
       [&] {
         TLayout l = base();
         l.count = 3;
         return Assemble(l);
       },
       "Error reading registry"},
      {"entry beyond the file data",
       [&] {
         TLayout l = base();
         // The 25 bytes of this stored file would begin where the data ends and run into the
         // directory.
         l.entries[1].offset = l.data.size();
         return Assemble(l);
       },
       "Error reading registry"},
      {"negative offset",
       [&] {
         TLayout l = base();
         l.entries[1].offset = -100;
         return Assemble(l);
       },
       "Error reading registry"},
      {"absurd stored size",
       [&] {
         TLayout l = base();
         l.entries[1].fileSize = qint64(1) << 50;
         return Assemble(l);
       },
       "Error reading registry"},
      {"absurd inflated size",
       [&] {
         TLayout l = base();
         // 1 TiB claimed for a small stream. Deflate reaches about 1032 to 1 at best, so the
         // compressed size alone shows that this cannot be true.
         l.entries[0].fileSize = qint64(1) << 40;
         return Assemble(l);
       },
       "Error reading registry"},
      {"unknown method",
       [&] {
         TLayout l = base();
         l.entries[1].method = 7;
         return Assemble(l);
       },
       "Error reading registry"},
      {"directory that is not a zlib stream",
       [&] {
         TLayout l = base();
         l.compressed = false;
         QByteArray b = Assemble(l);
         b[b.size() - 36 + 24] = 1;  // claims to be compressed
         // keep the CRC right, so that only the directory is wrong
         const qsizetype dirEnd = b.size() - 36;
         PutLE(b, dirEnd, ZlibCrc(b.left(dirEnd)), 4);
         return b;
       },
       "Error reading registry"},
  };
  // The same errors are expected with the CRC switched off, so the checks of sizes and entries
  // must not lean on it.
  for (bool verify : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (verify ? ", CRC checked" : ", CRC not checked"));
      test::TempDir dir;
      const QString path = dir.write("hostile.cfg", c.bytes());
      TZLBArc2 arc;
      arc.VerifyArchiveCRC = verify;
      const QString error = ErrorOf([&] { arc.OpenArchive(path); });
      if (c.error)
        EXPECT_EQ(error, c.error);
      else
        EXPECT_FALSE(error.isEmpty());
      EXPECT_TRUE(arc.ArchiveName().isEmpty());
    }
  }
}

TEST(ZLBArchive, EntryNamesCannotLeaveTheTargetFolder) {
  // The name with a NUL needs the explicit length, as a C string would end there. The last two
  // cases have an ordinary name and put the way out into the stored path.
  const struct {
    QByteArray name, path;
    bool withPath;
  } cases[] = {
      {"..", "", false},
      {"../escaped.txt", "", false},
      {"/tmp/escaped.txt", "", false},
      {"..\\escaped.txt", "", false},
      {"sub/escaped.txt", "", false},
      {"", "", false},
      {".", "", false},
      {QByteArray("a\0b", 3), "", false},
      {"escaped.txt", "\\..\\..\\", true},
      {"escaped.txt", "/../", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "name \"" << c.name.toStdString() << "\" path \"" << c.path.toStdString()
                                    << "\"");
    test::TempDir dir;
    // The good entry stands first, so a target without files shows that names are checked before
    // anything is written.
    TLayout l = MakeLayout({{"good.txt", kHello, false}, {c.name, kHello, false}});
    l.entries[1].path = c.path;
    const QString path = dir.write("evil.cfg", Assemble(l));
    TZLBArc2 arc;
    arc.ExtractWithPath = c.withPath;
    ASSERT_TRUE(arc.OpenArchive(path));
    // The target lies three levels down, so a file that climbed two folders would still land below
    // dir and be listed.
    const QString error = ErrorOf([&] { arc.ExtractAll(dir.file("a/b/target")); });
    EXPECT_TRUE(error.startsWith("Invalid file name in the archive: ")) << error.toStdString();
    EXPECT_EQ(FilesBelow(dir.path()), QStringList{"evil.cfg"}) << "nothing is written";
  }

  // A stored path is harmless when paths are not extracted.
  test::TempDir dir;
  TLayout l = MakeLayout({{"fine.txt", kHello, false}});
  l.entries[0].path = "\\..\\..\\";
  const QString path = dir.write("p.cfg", Assemble(l));
  TZLBArc2 arc;
  ASSERT_TRUE(arc.OpenArchive(path));
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(FilesBelow(dir.path()), (QStringList{"out/fine.txt", "p.cfg"}));
}

TEST(ZLBArchive, LinksInTheTargetFolderAreNotFollowed) {
  test::TempDir dir, outside;
  QDir(dir.path()).mkpath("out");
  // This link stands where the stored path wants to pass; the next one stands in the place of the
  // extracted file itself.
  ASSERT_TRUE(QFile::link(outside.path(), dir.file("out/sub")));
  ASSERT_TRUE(QFile::link(outside.file("victim.txt"), dir.file("out/linked.txt")));
  const QString victim = outside.write("victim.txt", "untouched");

  TLayout l = MakeLayout({{"escaped.txt", kHello, false}});
  l.entries[0].path = "\\sub\\deeper\\";
  const QString viaFolder = dir.write("a.cfg", Assemble(l));
  TZLBArc2 arc;
  arc.ExtractWithPath = true;
  ASSERT_TRUE(arc.OpenArchive(viaFolder));
  // A link in the folder part of the path is an error; following it would make the folder deeper
  // outside the target.
  EXPECT_TRUE(ErrorOf([&] { arc.ExtractAll(dir.file("out")); }).startsWith("Invalid file name in the archive"));

  const QString viaFile = dir.write("b.cfg", Assemble(MakeLayout({{"linked.txt", kHello, false}})));
  ASSERT_TRUE(arc.OpenArchive(viaFile));
  // A link in place of the file itself is no error: it is replaced by a regular file, and the file
  // it pointed to keeps its content.
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/linked.txt")), kHello);
  EXPECT_FALSE(QFileInfo(dir.file("out/linked.txt")).isSymLink());
  EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"victim.txt"})
      << "not even a folder is made outside";
  EXPECT_EQ(ReadAll(victim), "untouched");
}

// --- extraction details ------------------------------------------------------

TEST(ZLBArchive, ReplaceHandlerDecides) {
  test::TempDir dir;
  const QString path = dir.write("r.cfg", Assemble(MakeLayout({{"a.txt", kHello, false}})));
  const QString existing = dir.write("out/a.txt", "old");
  TZLBArc2 arc;
  ASSERT_TRUE(arc.OpenArchive(path));
  QStringList asked, extracted;
  bool answer = false;
  arc.OnReplaceFile = [&](const QString& f, bool& replace) {
    asked << f;
    // The flag arrives as false, so a handler that leaves it alone keeps the old file.
    EXPECT_FALSE(replace);
    replace = answer;
  };
  arc.OnFileExtracted = [&](const QString& f) { extracted << f; };
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(existing), "old");
  EXPECT_TRUE(extracted.isEmpty());
  answer = true;
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(existing), kHello);
  // Two runs, one question each: an earlier answer is not remembered. The refused run reported no
  // extracted file.
  EXPECT_EQ(asked, QStringList(2, existing));
  EXPECT_EQ(extracted, QStringList{existing});
}

TEST(ZLBArchive, ProgressReportsNamesAndShares) {
  test::TempDir dir;
  const QByteArray big = Text(40000);
  const QString path = dir.write("g.cfg", Assemble(MakeLayout({{"Kernel.zdb", big, true}})));
  TZLBArc2 arc;
  std::vector<std::pair<QString, int>> seen;
  arc.OnProgress = [&](const QString& msg, int pct) { seen.emplace_back(msg, pct); };
  ASSERT_TRUE(arc.OpenArchive(path));
  ASSERT_FALSE(seen.empty());
  // Opening ends with the archive's name and 0, and so does extracting further down.
  EXPECT_EQ(seen.back(), std::make_pair(path, 0));
  seen.clear();
  arc.ExtractAll(dir.file("out"));
  std::vector<int> shares;
  // Other messages are mixed in, so the shares are picked by their text. At least two are wanted,
  // as the order of a single one would prove nothing.
  for (const auto& [msg, pct] : seen)
    if (msg == "Extracting Kernel.zdb") shares.push_back(pct);
  ASSERT_GE(shares.size(), 2u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_EQ(shares.back(), 100);
  EXPECT_EQ(seen.back(), std::make_pair(path, 0));
}

TEST(ZLBArchive, EncryptionHooks) {
  // A stand-in cipher: every byte XOR 0x5A, through the stream events.
  const auto xorCopy = [](QIODevice* in, QIODevice* out, qint64 limit) {
    // A negative limit means reading to the end of the device. With a size the copy stops there,
    // because the archive goes on after the bytes of the entry.
    qint64 left = limit;
    while (limit < 0 || left > 0) {
      QByteArray b = in->read(limit < 0 ? 4096 : std::min<qint64>(4096, left));
      if (b.isEmpty()) break;
      // XOR is its own inverse, so one routine serves both directions. It keeps the length too,
      // which is why 5000 bytes of noise give an EncryptedSize of 5000.
      for (char& c : b) c = static_cast<char>(c ^ 0x5A);
      out->write(b);
      left -= b.size();
    }
  };
  test::TempDir dir;
  const QByteArray text = Text(1000), noise = Noise(5000, 3);
  TZLBArc2 arc;
  arc.Password = "secret";
  arc.OnEncryptStream = [&](QIODevice* in, QIODevice* out, const QString& pw) {
    EXPECT_EQ(pw, "secret");
    xorCopy(in, out, -1);
  };
  arc.CreateArchive(dir.file("e.cfg"));
  // The second argument asks for encryption. Text is deflated first and then encrypted; the noise,
  // which does not shrink, is just encrypted.
  arc.AddFile(dir.write("text.txt", text), true);
  arc.AddFile(dir.write("noise.bin", noise), true);
  EXPECT_EQ(arc.GetEntry(0).Method, zmDeflatedEncrypted);
  EXPECT_GT(arc.GetEntry(0).EncryptedSize, 0);
  EXPECT_EQ(arc.GetEntry(1).Method, zmEncrypted);
  EXPECT_EQ(arc.GetEntry(1).EncryptedSize, noise.size());

  TZLBArc2 reader;
  reader.VerifyFileCRC = true;
  ASSERT_TRUE(reader.OpenArchive(dir.file("e.cfg")));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // Neither password nor decryption handler is set here, and the message is about the password, so
  // that is looked at first.
  EXPECT_EQ(ErrorOf([&] { reader.ExtractFile(0, &out); }), "No password given for encrypted file");
  // Blanks alone count as no password.
  reader.Password = "  ";
  EXPECT_EQ(ErrorOf([&] { reader.ExtractFile(0, &out); }), "No password given for encrypted file");
  reader.Password = "secret";
  EXPECT_EQ(ErrorOf([&] { reader.ExtractFile(0, &out); }), "No decryption algorithm found");
  // size is the number of encrypted bytes of the entry; passed on as the limit, it keeps the copy
  // from running into the next entry.
  reader.OnDecryptStream = [&](QIODevice* in, QIODevice* o, qint64 size, const QString&) { xorCopy(in, o, size); };
  reader.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/text.txt")), text);
  EXPECT_EQ(ReadAll(dir.file("out/noise.bin")), noise);
}

TEST(ZLBArchive, FilesLargerThanTheMemoryLimitStream) {
  test::TempDir dir;
  QByteArray big;
  // Text and noise alternate, roughly 280 KB a round. The whole still shrinks, so the entry stays
  // deflated, and a new seed each round makes exchanged blocks show.
  for (int i = 0; i < 12; ++i) big += Text(5000) + Noise(20000, static_cast<quint32>(i));
  // Guards the premise of the test: the file has to be well above the limit set below, or it could
  // be handled in memory.
  ASSERT_GT(big.size(), 2 * 1048576);
  const QString file = dir.write("Book7.zdb", big);
  TZLBArc2 arc;
  arc.MaxMemoryUsage = 1;
  arc.CompressionLevel = fcFastest;
  arc.CreateArchive(dir.file("BOOK7.cfg"));
  arc.AddFile(file);
  EXPECT_EQ(arc.GetEntry(0).Method, zmDeflated);
  arc.VerifyFileCRC = true;
  arc.ExtractAll(dir.file("out"));
  EXPECT_EQ(ReadAll(dir.file("out/Book7.zdb")), big);
}

TEST(ZLBArchive, AddFolderListsFilesBelowBeforeTheirFolder) {
  test::TempDir dir;
  dir.write("a.txt", "a");
  dir.write("b.txt", "b");
  QDir(dir.path()).mkdir("s");
  dir.write("s/c.txt", "c");
  const QString base = dir.path();
  // Files of a subfolder come before those of its parent. With paths saved the folder s itself is
  // listed last, even when it is not searched.
  const struct {
    bool recurse, paths;
    QStringList expected;
  } cases[] = {
      {false, false, {base + "/a.txt", base + "/b.txt"}},
      {true, false, {base + "/s/c.txt", base + "/a.txt", base + "/b.txt"}},
      {true, true, {base + "/s/c.txt", base + "/a.txt", base + "/b.txt", base + "/s"}},
      {false, true, {base + "/a.txt", base + "/b.txt", base + "/s"}},
  };
  for (const auto& c : cases) {
    TZLBArc2 arc;
    arc.RecursePaths = c.recurse;
    arc.SavePaths = c.paths;
    // AddFolder appends to the list, so an entry already there stays in front.
    QStringList list{"kept"};
    // The slash at the end of the folder must not appear twice in the names.
    arc.AddFolder(base + "/", list);
    EXPECT_EQ(list, QStringList{"kept"} + c.expected) << c.recurse << c.paths;
  }
}
