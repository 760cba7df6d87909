/*
 * Reads, extends and unpacks an archive held in one file: an optional prefix, the file data, a
 * directory of fixed-size entries and a trailer at the very end. OpenArchive works backwards from
 * the trailer, finds dataStart_ and fills entries_, which the queries and extraction then use.
 * AddFile does not edit in place: it builds a complete new archive in a temporary file, puts it in
 * the old one's place and opens the result again. ExtractAll checks the stored names, then has
 * ExtractFile write to a temporary file that is renamed once whole. An empty archiveName_ means
 * that no archive is open.
 */
#include "common/ZLIBArchive2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/CommonLog.h"
#include "common/HexCodec.h"
#include "common/udmResources.h"

namespace talmaro {

namespace {

// Chunk in which file contents move between devices.
constexpr qint64 kChunk = 256 * 1024;
// Deflate cannot expand data more than 1032-fold; a size beyond that for
// the compressed bytes at hand marks a damaged or hostile directory.
constexpr qint64 kMaxDeflateRatio = 1032;

// An upper bound for the inflated size, with one extra factor of slack: 100 compressed bytes allow
// 100 * 1032 + 1032 = 104232. Above kLimit the product would overflow qint64, so the largest value
// is answered instead.
qint64 MaxInflated(qint64 compressed) {
  constexpr qint64 kLimit = (std::numeric_limits<qint64>::max() - kMaxDeflateRatio) / kMaxDeflateRatio;
  return compressed > kLimit ? std::numeric_limits<qint64>::max() : compressed * kMaxDeflateRatio + kMaxDeflateRatio;
}

// A message: the translated fixed text with its one argument put in.
QString Message(const char* text, const QString& arg) {
  QString msg = Translate(QString::fromUtf8(text));
  for (const char* mark : {"%s", "%d"}) {
    const qsizetype at = msg.indexOf(QLatin1String(mark));
    if (at >= 0) return msg.replace(at, 2, arg);
  }
  return msg;
}

quint32 GetLE32(const uchar* p) {
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
qint64 GetLE64(const uchar* p) { return static_cast<qint64>(quint64(GetLE32(p)) | quint64(GetLE32(p + 4)) << 32); }
void PutLE(uchar* p, quint64 v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uchar>(v >> (8 * i));
}

// A length byte and up to 255 single-byte characters, zero-filled to 256.
void PutShortString(uchar* p, const QString& s) {
  const QByteArray bytes = ToAnsi(s).left(255);
  p[0] = static_cast<uchar>(bytes.size());
  std::memcpy(p + 1, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
QString GetShortString(const uchar* p) { return FromAnsi(QByteArrayView(reinterpret_cast<const char*>(p + 1), p[0])); }

// The record starts all zero, so the short strings need no padding of their own and equal entries
// give equal bytes. Numbers are little-endian at fixed places, whatever the host's byte order.
void SerializeEntry(const TZLBEntry& e, uchar* p) {
  std::memset(p, 0, kZLBEntrySize);
  PutShortString(p, e.Name);
  PutShortString(p + 256, e.Path);
  PutLE(p + 512, static_cast<quint64>(e.FileSize), 8);
  PutLE(p + 520, static_cast<quint64>(e.CompressedSize), 8);
  PutLE(p + 528, static_cast<quint64>(e.EncryptedSize), 8);
  PutLE(p + 536, static_cast<quint64>(e.Offset), 8);
  PutLE(p + 544, e.CRC, 4);
  p[548] = e.Method;
  p[549] = e.Level;
}

// The 550-byte form of an entry of either version; the 32-bit values of
// version 1 are sign-extended.
TZLBEntry ParseEntry(const uchar* p, bool version1) {
  TZLBEntry e;
  e.Name = GetShortString(p);
  e.Path = GetShortString(p + 256);
  if (version1) {
    // Version 1 has 4-byte numbers and no encrypted size, so its fields end at byte 529 and
    // EncryptedSize keeps its default. A size with the top bit set turns negative here and is
    // refused by EntryFits.
    e.FileSize = static_cast<qint32>(GetLE32(p + 512));
    e.CompressedSize = static_cast<qint32>(GetLE32(p + 516));
    e.Offset = static_cast<qint32>(GetLE32(p + 520));
    e.CRC = GetLE32(p + 524);
    e.Method = p[528];
    e.Level = p[529];
  } else {
    e.FileSize = GetLE64(p + 512);
    e.CompressedSize = GetLE64(p + 520);
    e.EncryptedSize = GetLE64(p + 528);
    e.Offset = GetLE64(p + 536);
    e.CRC = GetLE32(p + 544);
    e.Method = p[548];
    e.Level = p[549];
  }
  return e;
}

// An entry whose sizes and position fit the file data it claims to be in.
bool EntryFits(const TZLBEntry& e, qint64 dataSize) {
  if (e.FileSize < 0 || e.CompressedSize < 0 || e.EncryptedSize < 0 || e.Offset < 0 || e.Method > zmEncrypted)
    return false;
  const qint64 stored = e.StoredSize();
  // Subtracting keeps the test free of overflow, which Offset + stored could hit with huge values.
  // With dataSize 1000 and 300 stored bytes, the last accepted Offset is 700.
  if (stored > dataSize || e.Offset > dataSize - stored) return false;
  if ((e.Method == zmDeflated || e.Method == zmDeflatedEncrypted) && e.FileSize > MaxInflated(e.CompressedSize))
    return false;
  return true;
}

// A file name of an entry as it may be written: no folder in it, nothing
// that climbs out of the target folder.
bool SafeName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The folders of a stored path ("\a\b\"), for use below a target folder.
QStringList PathParts(const QString& path) {
  // Empty parts are dropped, so a leading backslash cannot make the result an absolute path:
  // "\a\\b\" gives a and b.
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool SafePath(const QString& path) {
  for (const QString& part : PathParts(path))
    if (!SafeName(part)) return false;
  return true;
}

// The folder as stored in an entry: backslashes, no drive, a final
// backslash ("\home\user\").
QString StoredFolder(const QString& absoluteFolder) {
  QString f = QDir::fromNativeSeparators(absoluteFolder);
  if (f.size() >= 2 && f[1] == QLatin1Char(':')) f.remove(0, 2);
  f.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (!f.endsWith(QLatin1Char('\\'))) f += QLatin1Char('\\');
  return f;
}

// Creates a new file with a name of its own in the folder of File.
void OpenBeside(QFile& out, const QString& file) {
  const QFileInfo info(file);
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.setFileName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".ZLB") +
                    QString::number(QRandomGenerator::global()->generate(), 36));
    // NewOnly refuses a name that is taken, and only then is another random name tried; any other
    // failure, such as a folder without write permission, ends the loop at once.
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    if (out.exists()) continue;
    break;
  }
  // The name is cleared before throwing so that the caller's TTempFileGuard does not remove a file
  // that was not created here.
  out.setFileName(QString());
  throw EZLBArchiveError(Message("Error writing %s", file));
}

bool IsInside(const QString& folder, const QString& root) {
  // Canonical paths have links resolved and are empty for what does not exist, which counts as
  // outside. The added slash keeps /data/outer from passing as part of /data/out.
  const QString f = QFileInfo(folder).canonicalFilePath();
  const QString r = QFileInfo(root).canonicalFilePath();
  return !f.isEmpty() && !r.isEmpty() &&
         (f == r || f.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/')));
}

// Removes a temporary file when the scope ends.
class TTempFileGuard {
 public:
  // The file's name decides at the end of the scope: an empty one, because no file was made or the
  // owner cleared it, means nothing is removed. The guard holds a reference, so the QFile must be
  // declared before it.
  explicit TTempFileGuard(QFile& file) : file_(file) {}
  ~TTempFileGuard() {
    if (!file_.fileName().isEmpty()) {
      file_.close();
      QFile::remove(file_.fileName());
    }
  }
  TTempFileGuard(const TTempFileGuard&) = delete;
  TTempFileGuard& operator=(const TTempFileGuard&) = delete;

 private:
  QFile& file_;
};

}  // namespace

qint64 TZLBEntry::StoredSize() const {
  switch (Method) {
    case zmDeflated:
      return CompressedSize;
    case zmStored:
      return FileSize;
    default:
      return EncryptedSize;
  }
}

TZLBArc2::TZLBArc2(QObject* owner) : QObject(owner) {}

TZLBArc2::~TZLBArc2() {
  // CloseArchive reports progress; the flag keeps DoProgress from calling OnProgress while the
  // object is going away.
  destroying_ = true;
  CloseArchive();
}

void TZLBArc2::Fail(const char* text, const QString& arg) const { throw EZLBArchiveError(Message(text, arg)); }

void TZLBArc2::CheckOpen() const {
  if (archiveName_.isEmpty()) Fail("No archive is currently open");
}

// --- progress ----------------------------------------------------------------

void TZLBArc2::Progress(TOperation op, const QString& msg, qint64 done, qint64 total) {
  progressOp_ = op;
  progressMsg_ = msg;
  progressDone_ = done;
  progressTotal_ = total;
  DoProgress(this);
}

void TZLBArc2::DoProgress(QObject* /*sender*/) {
  if (destroying_ || !OnProgress) return;
  // Only three operations report a share, and only with a total above zero, which also avoids
  // dividing by zero: 1 of 3 gives 33. Everything else reports 0.
  int percentage = 0;
  if ((progressOp_ == TOperation::ReadDirectory || progressOp_ == TOperation::Extract ||
       progressOp_ == TOperation::Deflate) &&
      progressTotal_ > 0)
    percentage =
        static_cast<int>(std::lrint(static_cast<double>(progressDone_) / static_cast<double>(progressTotal_) * 100.0));
  OnProgress(progressMsg_, percentage);
}

// --- opening and closing -----------------------------------------------------

void TZLBArc2::CloseArchive() {
  entries_.clear();
  newArchive_ = false;
  readOnly_ = false;
  trailer_ = TZLBTrailer();
  archiveName_.clear();
  Progress(TOperation::Other, QString(), 0, 0);
  dataStart_ = -1;
}

void TZLBArc2::CreateArchive(const QString& fileName) {
  CloseArchive();
  if (fileName.isEmpty()) return;
  if (QFileInfo::exists(fileName)) Fail("%s already exists in the archive", fileName);
  // Nothing is written to disk yet: the first AddFile creates the file, and newArchive_ tells it
  // that there is no old content to copy.
  archiveName_ = fileName;
  newArchive_ = true;
  if (OnArchiveOpened) OnArchiveOpened(this);
  dataStart_ = 0;
}

bool TZLBArc2::OpenArchive(const QString& fileName) {
  CloseArchive();
  if (fileName.isEmpty()) return false;
  try {
    archiveName_ = fileName;
    if (!QFileInfo::exists(fileName)) Fail("Archive file not found");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) Fail("Unable to open archive %s", fileName);
    const qint64 size = file.size();
    uchar t[kZLBTrailerSize];
    if (size < kZLBTrailerSize || !file.seek(size - kZLBTrailerSize) ||
        file.read(reinterpret_cast<char*>(t), kZLBTrailerSize) != kZLBTrailerSize)
      Fail("The archive appears to be corrupted");
    TZLBTrailer tr;
    tr.CRC = GetLE32(t);
    tr.Count = GetLE32(t + 4);
    tr.Version = GetLE32(t + 8);
    tr.DirSize = GetLE32(t + 12);
    if (tr.Version == 1) {
      tr.DataSize = static_cast<qint32>(GetLE32(t + 16));
      tr.Compressed = t[20];
      readOnly_ = true;
    } else if (tr.Version == 2) {
      tr.DataSize = GetLE64(t + 16);
      tr.Compressed = t[24];
    } else {
      Fail("The archive was created with a different version of ZLBArchive (v%d)", QString::number(tr.Version));
    }
    // Directory and data must lie within the file.
    if (tr.DataSize < 0 || tr.DataSize > size - kZLBTrailerSize - qint64(tr.DirSize))
      Fail("The archive appears to be corrupted");
    trailer_ = tr;
    // Counting back from the end leaves room for a prefix before the data. With DataSize 700 and
    // DirSize 200 in a file of 1000 bytes plus the trailer, dataStart_ is 100. The check above
    // keeps this from going negative.
    dataStart_ = size - (tr.DataSize + tr.DirSize + kZLBTrailerSize);

    if (VerifyArchiveCRC) {
      progressMsg_ = Translate(QStringLiteral("Verifying archive integrity"));
      // The checksum runs over data and directory together, without prefix or trailer, just as
      // WriteDirectoryAndTrailer computes it.
      std::uint32_t crc = 0;
      if (!DeviceCrc32(file, dataStart_, size - kZLBTrailerSize - dataStart_, crc) || crc != tr.CRC)
        Fail("The archive appears to be corrupted");
    }
    try {
      ReadDirectory(file, size);
      if (OnArchiveOpened) OnArchiveOpened(this);
    } catch (const std::exception&) {
      Fail("Error reading registry");
    }
  } catch (...) {
    // A failed open leaves the object closed: the archive state set since CloseArchive is undone
    // before the caller gets the exception.
    entries_.clear();
    trailer_ = TZLBTrailer();
    archiveName_.clear();
    dataStart_ = -1;
    readOnly_ = false;
    throw;
  }
  Progress(TOperation::Other, archiveName_, 0, 0);
  return true;
}

void TZLBArc2::ReadDirectory(QFile& file, qint64 /*fileSize*/) {
  const bool version1 = trailer_.Version == 1;
  const qint64 entrySize = version1 ? kZLBEntrySizeV1 : kZLBEntrySize;
  const qint64 need = qint64(trailer_.Count) * entrySize;
  if (!file.seek(dataStart_ + trailer_.DataSize)) Fail("Error reading registry");
  // More entries than the directory's bytes can hold is damage, not a
  // reason to allocate.
  if (need > (trailer_.Compressed ? MaxInflated(trailer_.DirSize) : qint64(trailer_.DirSize)))
    Fail("Error reading registry");

  entries_.clear();
  const QString extractingRegistry = Translate(QStringLiteral("Extracting registry"));
  // The buffer holds a whole number of entries, so no record is split between two reads: 150
  // entries come as 64, 64 and 22.
  std::vector<char> chunk(static_cast<std::size_t>(entrySize * 64));
  std::unique_ptr<TZDecompressionStream> inflater;
  if (trailer_.Compressed) inflater = std::make_unique<TZDecompressionStream>(&file, trailer_.DirSize);
  qint64 done = 0;
  while (done < need) {
    const qint64 want = std::min<qint64>(need - done, static_cast<qint64>(chunk.size()));
    const qint64 got = inflater ? inflater->Read(chunk.data(), want) : file.read(chunk.data(), want);
    if (got != want) Fail("Error reading registry");
    for (qint64 at = 0; at < got; at += entrySize) {
      TZLBEntry e = ParseEntry(reinterpret_cast<const uchar*>(chunk.data() + at), version1);
      if (!EntryFits(e, trailer_.DataSize)) Fail("Error reading registry");
      entries_.push_back(std::move(e));
    }
    done += got;
    if (inflater) Progress(TOperation::ReadDirectory, extractingRegistry, done, need);
  }
}

// --- queries -----------------------------------------------------------------

int TZLBArc2::GetFileCount() const {
  CheckOpen();
  return static_cast<int>(entries_.size());
}

void TZLBArc2::GetEntry(int index, TZLBEntry& entry) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) Fail("Index out of bounds");
  entry = entries_[static_cast<std::size_t>(index)];
}

TZLBEntry TZLBArc2::GetEntry(int index) const {
  TZLBEntry e;
  GetEntry(index, e);
  return e;
}

int TZLBArc2::IndexOfFile(const QString& fileName) const {
  CheckOpen();
  // The key gets the same shape as the stored Path + Name: backslashes, no drive when paths are
  // kept, and case ignored. "C:/Data/A.txt" is then looked up as "\data\a.txt".
  QString key = fileName;
  key.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (SavePaths && key.size() >= 2 && key[1] == QLatin1Char(':')) key.remove(0, 2);
  key = key.toLower();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if ((entries_[i].Path + entries_[i].Name).toLower() == key) return static_cast<int>(i);
  return -1;
}

// --- adding ------------------------------------------------------------------

void TZLBArc2::GetTempFileName(QString& name) {
  QString folder = TempFolder;
  if (folder.isEmpty()) {
    if (!heldTemp_) heldTemp_ = std::make_unique<THeldTempFolder>();
    if (heldTemp_->IsValid()) {
      folder = heldTemp_->Path();
    } else {
      qCWarning(lcCommon) << "the archive's work files go straight into the temporary folder:"
                          << heldTemp_->ErrorString();
      folder = QDir::tempPath();
    }
  }
  QTemporaryFile file(folder + QStringLiteral("/ZLBXXXXXX"));
  // The file must outlive this QTemporaryFile, since only its name is handed on; whoever asked for
  // the name has to remove the file.
  file.setAutoRemove(false);
  if (!file.open()) Fail("Error writing %s", folder);
  name = file.fileName();
}

QString TZLBArc2::NewTempFile(QFile& file) {
  QString name;
  GetTempFileName(name);
  file.setFileName(name);
  if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    QFile::remove(name);
    file.setFileName(QString());
    Fail("Error writing %s", name);
  }
  return name;
}

namespace {

// Copies Count bytes (all to the end when Count < 0) from the current
// positions; answers the bytes copied, or -1 when a read or write fails.
qint64 CopyData(QIODevice& from, QIODevice& to, qint64 count, std::uint32_t* crc = nullptr) {
  std::vector<char> buf(static_cast<std::size_t>(kChunk));
  qint64 copied = 0;
  while (count < 0 || copied < count) {
    const qint64 want = count < 0 ? kChunk : std::min(kChunk, count - copied);
    const qint64 n = from.read(buf.data(), want);
    if (n < 0) return -1;
    // An early end of the source is no error here: the smaller count is returned, and callers that
    // need an exact length compare it themselves.
    if (n == 0) break;
    if (to.write(buf.data(), n) != n) return -1;
    if (crc) *crc = ZLBCrc32(*crc, buf.data(), n);
    copied += n;
  }
  return copied;
}

}  // namespace

void TZLBArc2::AddFile(const QString& fileName, bool encrypt) {
  CheckOpen();
  if (readOnly_)
    Fail(
        "The specified archive file was created by an older version of ZLBArchive.\r\n"
        "Please convert this archive before trying to modify/update it");
  const QFileInfo info(fileName);
  const QString path = SavePaths ? StoredFolder(info.absolutePath()) : QString();
  const QString name = info.fileName();
  if (path.size() > 255 || name.size() > 255) Fail("File name too long for the archive: %s", path + name);
  if (IndexOfFile(path + name) >= 0) Fail("%s already exists in the archive", path + name);

  QFile temp;
  const QString tempName = NewTempFile(temp);
  const std::size_t oldCount = entries_.size();
  try {
    try {
      if (!newArchive_) {
        // The prefix and the file data stay as they are.
        QFile archive(archiveName_);
        if (!archive.open(QIODevice::ReadOnly)) Fail("Unable to open archive %s", archiveName_);
        // Only prefix and data are copied. The old directory and trailer are left behind, since
        // new data goes where they stood and both are written afresh after it.
        const qint64 keep = dataStart_ + trailer_.DataSize;
        if (CopyData(archive, temp, keep) != keep) Fail("Unable to open archive %s", archiveName_);
      }
      entries_.push_back(AppendFileData(temp, fileName, path, name, encrypt));
      if (OnFileAddUpdate) {
        TZLBEntry& e = entries_.back();
        // The handler may change path and name, which is why it runs before the directory is
        // written; both are then cut to what a length byte can count.
        OnFileAddUpdate(e.Path, e.Name);
        e.Path.truncate(255);
        e.Name.truncate(255);
      }
      WriteDirectoryAndTrailer(temp);
      if (!temp.flush()) Fail("Error writing %s", tempName);
      temp.close();
      Progress(TOperation::Other, Translate(QStringLiteral("Moving and renaming the temporary file")), 0, 0);
      ReplaceArchiveWith(tempName);
    } catch (const EZLibError& e) {
      throw EZLBArchiveError(e.Message());
    }
  } catch (...) {
    // The archive stays as it was; the caller hears why.
    entries_.resize(oldCount);
    temp.close();
    QFile::remove(tempName);
    throw;
  }
  // CloseArchive clears archiveName_, hence the copy. Opening again takes trailer_, dataStart_ and
  // entries_ from the file just written, and calls OnArchiveOpened once more.
  const QString archiveName = archiveName_;
  CloseArchive();
  OpenArchive(archiveName);
}

TZLBEntry TZLBArc2::AppendFileData(QFile& temp, const QString& fileName, const QString& path, const QString& name,
                                   bool encrypt) {
  QFile in(fileName);
  if (!in.open(QIODevice::ReadOnly)) Fail("Unable to open archive %s", fileName);
  const qint64 fileSize = in.size();
  const QString updating = Message("Updating %s", fileName);

  TZLBEntry e;
  e.Name = name;
  e.Path = path;
  const qint64 entryStart = temp.size();
  // Offsets count from the start of the data, not of the file, so a prefix does not enter into
  // them: with dataStart_ 100 and 700 bytes of data present, entryStart is 800 and Offset 700.
  e.Offset = entryStart - dataStart_;

  // Deflates the whole file into Dest, taking its size and CRC on the way.
  // With StopAt, gives up (-1) once the output reaches that many bytes.
  std::vector<char> buf(static_cast<std::size_t>(kChunk));
  auto deflateInto = [&](QIODevice& dest, qint64 stopAt) -> qint64 {
    if (!in.seek(0)) Fail("Unable to open archive %s", fileName);
    TZCompressionStream z(&dest, CompressionLevel);
    std::uint32_t crc = 0;
    qint64 read = 0;
    for (;;) {
      const qint64 n = in.read(buf.data(), kChunk);
      if (n < 0) Fail("Unable to open archive %s", fileName);
      if (n == 0) break;
      crc = ZLBCrc32(crc, buf.data(), n);
      z.Write(buf.data(), n);
      read += n;
      Progress(TOperation::Deflate, updating, read, fileSize);
      // Once the output is as large as the limit, nothing can be gained. FileSize and CRC are not
      // set on this path, so the caller must fill them itself.
      if (stopAt >= 0 && z.TotalOut() >= stopAt) return -1;
    }
    z.Finish();
    e.FileSize = read;
    e.CRC = crc;
    return z.TotalOut();
  };
  auto appendRaw = [&](QIODevice& from) -> qint64 {
    if (!temp.seek(temp.size())) Fail("Error writing %s", temp.fileName());
    const qint64 n = CopyData(from, temp, -1);
    if (n < 0) Fail("Error writing %s", temp.fileName());
    return n;
  };

  if (!encrypt || !OnEncryptStream) {
    if (!temp.seek(entryStart)) Fail("Error writing %s", temp.fileName());
    // Output goes straight into the new archive. An empty file deflates to a few bytes, which is
    // not less than 0, and so ends up stored.
    const qint64 packed = deflateInto(temp, fileSize);
    if (packed >= 0 && packed < e.FileSize) {
      e.Method = zmDeflated;
      e.CompressedSize = packed;
      e.Level = static_cast<quint8>(CompressionLevel);
    } else {
      // Deflate does not shrink it: the file goes in as it is.
      if (!temp.resize(entryStart) || !in.seek(0)) Fail("Error writing %s", temp.fileName());
      std::uint32_t crc = 0;
      // The resize above has cut off the abandoned deflate output, but the write position may
      // still lie beyond the new end; without this seek the copy could leave a gap.
      if (!temp.seek(entryStart)) Fail("Error writing %s", temp.fileName());
      const qint64 n = CopyData(in, temp, -1, &crc);
      if (n < 0) Fail("Error writing %s", temp.fileName());
      e.FileSize = n;
      e.CRC = crc;
      e.Method = zmStored;
      e.Level = 0;
    }
    return e;
  }

  QFile packedFile;
  NewTempFile(packedFile);
  TTempFileGuard packedGuard(packedFile);
  // No limit here: the zmEncrypted branch below relies on the FileSize and CRC that only a
  // complete pass over the file sets, even when the deflated result is then dropped.
  const qint64 packed = deflateInto(packedFile, -1);
  if (packed < e.FileSize) {
    if (!packedFile.seek(0) || !temp.seek(temp.size())) Fail("Error writing %s", temp.fileName());
    OnEncryptStream(&packedFile, &temp, Password);
    e.Method = zmDeflatedEncrypted;
    e.CompressedSize = packed;
    // The length of the encrypted data is taken from how far temp has grown, as a cipher may add
    // bytes of its own. CompressedSize stays the size before encryption.
    e.EncryptedSize = temp.size() - entryStart;
    e.Level = static_cast<quint8>(CompressionLevel);
  } else {
    QFile scratch;
    NewTempFile(scratch);
    TTempFileGuard scratchGuard(scratch);
    if (!in.seek(0)) Fail("Unable to open archive %s", fileName);
    OnEncryptStream(&in, &scratch, Password);
    if (!scratch.seek(0)) Fail("Error writing %s", scratch.fileName());
    e.EncryptedSize = appendRaw(scratch);
    e.Method = zmEncrypted;
    e.Level = 0;
  }
  return e;
}

void TZLBArc2::WriteDirectoryAndTrailer(QFile& temp) {
  // The file must hold exactly prefix and data at this point, as everything past dataStart_ is
  // counted as data.
  const qint64 dataSize = temp.size() - dataStart_;
  const qint64 dirStart = dataStart_ + dataSize;
  if (!temp.seek(dirStart)) Fail("Error writing %s", temp.fileName());
  Progress(TOperation::WriteDirectory, Translate(QStringLiteral("Writing archive registry")), 0, 0);
  uchar raw[kZLBEntrySize];
  quint8 compressed = 1;
  try {
    TZCompressionStream z(&temp, CompressionLevel);
    for (const TZLBEntry& e : entries_) {
      SerializeEntry(e, raw);
      z.Write(raw, kZLBEntrySize);
    }
    z.Finish();
  } catch (const EZCompressionError&) {
    // The entries go in raw instead, in place of whatever the failed
    // attempt wrote; a reader takes them from DirSize and Compressed 0.
    if (!temp.resize(dirStart) || !temp.seek(dirStart)) Fail("Error writing %s", temp.fileName());
    for (const TZLBEntry& e : entries_) {
      SerializeEntry(e, raw);
      if (temp.write(reinterpret_cast<const char*>(raw), kZLBEntrySize) != kZLBEntrySize)
        Fail("Error writing %s", temp.fileName());
    }
    compressed = 0;
  }
  // Measured after Finish, so that the last bytes of the stream count; the trailer has only 32
  // bits each for this size and the number of entries.
  const qint64 dirSize = temp.size() - dirStart;
  if (dirSize > std::numeric_limits<quint32>::max() || entries_.size() > std::numeric_limits<quint32>::max())
    Fail("Error writing %s", temp.fileName());

  std::uint32_t crc = 0;
  if (!DeviceCrc32(temp, dataStart_, dataSize + dirSize, crc)) Fail("Error writing %s", temp.fileName());
  uchar t[kZLBTrailerSize] = {};
  PutLE(t, crc, 4);
  PutLE(t + 4, entries_.size(), 4);
  PutLE(t + 8, 2, 4);
  PutLE(t + 12, static_cast<quint64>(dirSize), 4);
  PutLE(t + 16, static_cast<quint64>(dataSize), 8);
  t[24] = compressed;
  // Computing the checksum may have moved the position, so the end is sought again. The trailer
  // has to be the last thing in the file, because OpenArchive finds it by counting back from
  // there.
  if (!temp.seek(temp.size()) || temp.write(reinterpret_cast<const char*>(t), kZLBTrailerSize) != kZLBTrailerSize)
    Fail("Error writing %s", temp.fileName());
}

void TZLBArc2::ReplaceArchiveWith(const QString& tempName) {
  // A rename replaces the old archive in one step; the old one is never
  // deleted before the new one stands in its place.
  if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(archiveName_).constData()) == 0) {
    // The name is normally gone after the rename; it remains only if both names already were links
    // to one file, in which case rename does nothing.
    QFile::remove(tempName);
    return;
  }
  if (errno != EXDEV) Fail("Error writing %s", archiveName_);
  // The temporary folder is on another file system: copy beside the archive
  // first, then rename there.
  QFile from(tempName);
  QSaveFile to(archiveName_);
  // Without this, QSaveFile could write directly into the archive when it cannot create its
  // temporary file beside it, and a failure halfway would ruin the old content.
  to.setDirectWriteFallback(false);
  if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly) || CopyData(from, to, -1) != from.size() ||
      !to.commit())
    Fail("Error writing %s", archiveName_);
  from.close();
  QFile::remove(tempName);
}

// --- extracting --------------------------------------------------------------

bool TZLBArc2::ExtractFile(int index, QIODevice* output, QIODevice* archive) {
  const TZLBEntry entry = GetEntry(index);
  QFile own;
  QIODevice* source = archive;
  if (source == nullptr) {
    own.setFileName(archiveName_);
    if (!own.open(QIODevice::ReadOnly)) Fail("Unable to open archive %s", archiveName_);
    source = &own;
  }
  if (dataStart_ < 0 || !source->seek(dataStart_ + entry.Offset)) Fail("Unknown file position marker");

  QFile decrypted;
  TTempFileGuard decryptedGuard(decrypted);
  // The inflater must not read past this entry into the next one's bytes. A stored entry needs no
  // limit, since its loop counts FileSize.
  qint64 inputLimit = entry.Method == zmDeflated ? entry.CompressedSize : -1;
  if (entry.Method == zmDeflatedEncrypted || entry.Method == zmEncrypted) {
    if (Password.trimmed().isEmpty()) Fail("No password given for encrypted file");
    if (!OnDecryptStream) Fail("No decryption algorithm found");
    NewTempFile(decrypted);
    OnDecryptStream(source, &decrypted, entry.EncryptedSize, Password);
    if (!decrypted.seek(0)) Fail("The archive appears to be corrupted");
    source = &decrypted;
    // From here on the input is the decrypted copy, so its length is the limit and not the size in
    // the archive. decryptedGuard deletes the copy on every way out.
    inputLimit = decrypted.size();
  }

  const QString extracting = Message("Extracting %s", entry.Name);
  std::vector<char> buf(static_cast<std::size_t>(kChunk));
  std::uint32_t crc = 0;
  auto put = [&](qint64 n) {
    if (output->write(buf.data(), n) != n) Fail("Error writing %s", entry.Name);
    if (VerifyFileCRC) crc = ZLBCrc32(crc, buf.data(), n);
  };
  qint64 done = 0;
  try {
    if (entry.Method == zmStored || entry.Method == zmEncrypted) {
      while (done < entry.FileSize) {
        const qint64 n = source->read(buf.data(), std::min(kChunk, entry.FileSize - done));
        if (n <= 0) Fail("The archive appears to be corrupted");
        put(n);
        done += n;
      }
    } else {
      TZDecompressionStream z(source, inputLimit);
      while (done < entry.FileSize) {
        // Asking for no more than FileSize keeps a stream that yields more from filling the
        // output; the extra read below then rejects it.
        const qint64 n = z.Read(buf.data(), std::min(kChunk, entry.FileSize - done));
        if (n <= 0) Fail("The archive appears to be corrupted");
        put(n);
        done += n;
        Progress(TOperation::Extract, extracting, done, entry.FileSize);
      }
      // The stream must end here; reaching its end also has zlib check its
      // Adler-32.
      char extra;
      if (z.Read(&extra, 1) != 0) Fail("The archive appears to be corrupted");
    }
  } catch (const EZLibError&) {
    Fail("The archive appears to be corrupted");
  }
  // By now the data has been written to output, so after a failure its content must be thrown
  // away. ExtractAll gets this by extracting to a temporary file under outGuard.
  if (VerifyFileCRC && crc != entry.CRC) Fail("%s failed CRC check", entry.Name);
  return true;
}

void TZLBArc2::ExtractAll(const QString& folder) {
  CheckOpen();
  // The names come from outside: all are checked before anything is
  // written.
  for (const TZLBEntry& e : entries_)
    if (!SafeName(e.Name) || (ExtractWithPath && !SafePath(e.Path)))
      Fail("Invalid file name in the archive: %s", e.Path + e.Name);

  QFile archive(archiveName_);
  if (!archive.open(QIODevice::ReadOnly)) Fail("Unable to open archive %s", archiveName_);
  QString firstError;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const TZLBEntry& e = entries_[i];
    if (!QDir().mkpath(folder)) Fail("Error extracting file to %s", folder);
    QString target = folder;
    if (ExtractWithPath) target += QLatin1Char('/') + PathParts(e.Path).join(QLatin1Char('/'));
    target = QDir::cleanPath(target);
    // A link among the folders that exist already could lead out of the
    // target folder: nothing is created before that is ruled out.
    QString existingPart = target;
    // Climbs to the nearest folder that exists: for target /out/a/b with only /out present, that
    // is /out. A dangling link does not count as existing, so isSymLink stops the climb there, and
    // IsInside then refuses it for having no canonical path.
    while (!QFileInfo::exists(existingPart) && !QFileInfo(existingPart).isSymLink())
      existingPart = QFileInfo(existingPart).path();
    if (!IsInside(existingPart, folder)) Fail("Invalid file name in the archive: %s", e.Path + e.Name);
    if (!QDir().mkpath(target) || !QFileInfo(target).isDir()) Fail("Error extracting file to %s", target);
    if (!IsInside(target, folder)) Fail("Invalid file name in the archive: %s", e.Path + e.Name);
    const QString file = target + QLatin1Char('/') + e.Name;

    const QFileInfo existing(file);
    bool replace = true;
    if ((existing.exists() || existing.isSymLink()) && OnReplaceFile) {
      // With a handler set the default is to keep the file: the handler must set replace to true.
      // Without one, existing files are replaced.
      replace = false;
      OnReplaceFile(file, replace);
    }
    if (!replace) continue;
    // The file appears only once extracted whole: it is written under a
    // temporary name beside it and then renamed over it (which replaces a
    // link there, never what the link points to).
    QFile out;
    TTempFileGuard outGuard(out);
    try {
      OpenBeside(out, file);
      // The replacement keeps the old file's permissions; for a link they would be those of its
      // target, so they are not taken over.
      if (existing.exists() && !existing.isSymLink()) out.setPermissions(existing.permissions());
      ExtractFile(static_cast<int>(i), &out, &archive);
      if (!out.flush()) Fail("Error writing %s", file);
      out.close();
      if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
        Fail("Error writing %s", file);
      // The file has its final name; clearing this one tells outGuard that nothing is left to
      // remove.
      out.setFileName(QString());
      if (OnFileExtracted) OnFileExtracted(file);
    } catch (const EZLBArchiveError& err) {
      if (OnErrorLogged) OnErrorLogged(err.Message());
      // One bad entry does not stop the rest: its message is logged, and the first one is thrown
      // after the loop. The folder checks above lie outside this try and end the run at once.
      if (firstError.isEmpty()) firstError = err.Message();
    }
  }
  archive.close();
  Progress(TOperation::Other, archiveName_, 0, 0);
  if (!firstError.isEmpty()) throw EZLBArchiveError(firstError);
}

// --- folders -----------------------------------------------------------------

void TZLBArc2::AddFolder(const QString& folder, QStringList& list) {
  QString base = folder;
  while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))) base.chop(1);
  // Items of this folder are gathered apart and added last, so a subfolder's content precedes it.
  // For d with a.txt and s/b.txt, both options on, the list gets d/s/b.txt, d/a.txt, d/s.
  QStringList here;
  const QDir dir(base);
  const QFileInfoList items =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& item : items) {
    const QString itemPath = base + QLatin1Char('/') + item.fileName();
    // A link to a folder is listed like a file and not entered, which keeps a link back up the
    // tree from causing endless recursion.
    if (item.isDir() && !item.isSymLink()) {
      if (RecursePaths) AddFolder(itemPath, list);
      if (SavePaths) here << itemPath;
    } else {
      here << itemPath;
    }
  }
  list << here;
}

}  // namespace talmaro
