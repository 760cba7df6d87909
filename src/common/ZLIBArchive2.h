#pragma once
// The ZLB archive: several files, each stored as a zlib stream (or as it is
// when deflate does not shrink it), followed by a directory of 550-byte
// entries and a 36-byte trailer with a CRC-32. The packed databases on the
// frame controller and the configuration backups are such archives; the
// layout is shared with every earlier installation and must not change.
//
// Layout, all integers little-endian:
//   prefix     DataStart bytes (0 for archives made here), kept as they are
//   file data  DataSize bytes: the stored bytes of each entry, in order
//   directory  DirSize bytes: Count entries, one zlib stream when Compressed
//   trailer    CRC (4) of file data and directory, Count (4), Version 2 (4),
//              DirSize (4), DataSize (8), Compressed (1), 11 zero bytes
// Entry: Name (length byte + 255), Path (length byte + 255), FileSize (8),
// CompressedSize (8), EncryptedSize (8), Offset from DataStart (8), CRC (4),
// Method (1: 0 deflated, 1 stored, 2 deflated+encrypted, 3 encrypted),
// Level (1). Version-1 archives (32-bit fields, 532-byte entries) are read
// only.
//
// Archives come from outside (over FTP from the frame), so reading checks
// every size and position against the file, and extraction writes only
// inside the target folder. Failures raise EZLBArchiveError with a
// translated message; nothing is written in place of a file unless it was
// extracted whole.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/ZLIBArchiveGlobals2.h"
#include "platform/TempFolders.h"

class QFile;

namespace talmaro {

class EZLBArchiveError : public std::runtime_error {
 public:
  explicit EZLBArchiveError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString Message() const { return message_; }

 private:
  QString message_;
};

enum TZLBMethod : quint8 { zmDeflated = 0, zmStored = 1, zmDeflatedEncrypted = 2, zmEncrypted = 3 };

// One directory entry, in the 550-byte form of version 2.
struct TZLBEntry {
  QString Name;  // without folder
  QString Path;  // "\folder\" without drive when paths are saved, else empty
  qint64 FileSize = 0;
  qint64 CompressedSize = 0;  // methods 0 and 2
  qint64 EncryptedSize = 0;   // methods 2 and 3
  qint64 Offset = 0;          // from DataStart
  quint32 CRC = 0;            // of the file's content
  quint8 Method = zmStored;
  quint8 Level = 0;  // TFileCompressionLevel for methods 0 and 2

  // Bytes the entry occupies in the file data.
  qint64 StoredSize() const;
};

struct TZLBTrailer {
  quint32 CRC = 0;
  quint32 Count = 0;
  quint32 Version = 0;
  quint32 DirSize = 0;
  qint64 DataSize = 0;
  quint8 Compressed = 0;
};

constexpr int kZLBTrailerSize = 36;
constexpr int kZLBEntrySize = 550;
constexpr int kZLBEntrySizeV1 = 532;

class TZLBArc2 : public QObject {
 public:
  explicit TZLBArc2(QObject* owner = nullptr);
  ~TZLBArc2() override;

  // --- settings ---
  // Megabytes; kept for the callers that set it. Data always streams through
  // fixed buffers, whatever the file size.
  int MaxMemoryUsage = 20;
  TFileCompressionLevel CompressionLevel = fcDefault;
  bool ExtractWithPath = false;
  bool VerifyArchiveCRC = true;
  bool VerifyFileCRC = false;
  bool SavePaths = false;
  bool RecursePaths = false;
  QString Password;  // given to the encryption events
  // Empty: a folder of this program's own in the system's temporary folder,
  // held while the archive lives and removed with it, so that the work
  // files of a program killed while it packs go at its next start.
  QString TempFolder;

  // --- events ---
  std::function<void(QObject* sender)> OnArchiveOpened;
  std::function<void(QString& path, QString& name)> OnFileAddUpdate;
  std::function<void(const QString& fileName, bool& replace)> OnReplaceFile;
  std::function<void(const QString& fileName)> OnFileExtracted;
  // Appends the encrypted form of StrmIn (from its position) to StrmOut.
  std::function<void(QIODevice* strmIn, QIODevice* strmOut, const QString& password)> OnEncryptStream;
  // Reads Size encrypted bytes of StrmIn and writes their plain form to StrmOut.
  std::function<void(QIODevice* strmIn, QIODevice* strmOut, qint64 size, const QString& password)> OnDecryptStream;
  std::function<void(const QString& fileName)> OnStreamExtracted;  // never raised
  std::function<void(const QString& msg)> OnErrorLogged;
  std::function<void(const QString& msg, int percentage)> OnProgress;

  // --- operations ---
  // Closes any archive and starts a new, empty one (written by the first
  // AddFile). Raises when the file exists.
  void CreateArchive(const QString& fileName);
  // Reads the trailer and directory; false for an empty name. Raises for a
  // missing, damaged or foreign file and leaves no archive open then.
  bool OpenArchive(const QString& fileName);
  void CloseArchive();
  int GetFileCount() const;
  void GetEntry(int index, TZLBEntry& entry) const;
  TZLBEntry GetEntry(int index) const;
  // Index of the entry with that path and name (case ignored), or -1.
  int IndexOfFile(const QString& fileName) const;
  // Appends the file and rewrites the archive. On failure the archive is left
  // as it was and the error is raised.
  void AddFile(const QString& fileName, bool encrypt = false);
  // Writes every entry to files under Folder. Entries that fail go to
  // OnErrorLogged and the rest are extracted; the first failure is then
  // raised.
  void ExtractAll(const QString& folder);
  // Writes one entry's content to Output (from the archive file, or from
  // Archive when given).
  bool ExtractFile(int index, QIODevice* output, QIODevice* archive = nullptr);

  // A new empty file with prefix "ZLB" in the temporary folder.
  virtual void GetTempFileName(QString& name);
  // Appends the paths of the folder's files (and subfolders, see
  // RecursePaths and SavePaths) to List.
  virtual void AddFolder(const QString& folder, QStringList& list);
  // Raises OnProgress for the current operation.
  void DoProgress(QObject* sender);

  // --- state ---
  QString ArchiveName() const { return archiveName_; }
  bool ReadOnly() const { return readOnly_; }
  bool NewArchive() const { return newArchive_; }
  qint64 DataStart() const { return dataStart_; }
  const TZLBTrailer& Trailer() const { return trailer_; }

 private:
  enum class TOperation { None, ReadDirectory, Extract, WriteDirectory, Deflate, Other };

  void ReadDirectory(QFile& file, qint64 fileSize);
  TZLBEntry AppendFileData(QFile& temp, const QString& fileName, const QString& path, const QString& name,
                           bool encrypt);
  void WriteDirectoryAndTrailer(QFile& temp);
  void ReplaceArchiveWith(const QString& tempName);
  QString NewTempFile(QFile& file);
  void Progress(TOperation op, const QString& msg, qint64 done, qint64 total);
  [[noreturn]] void Fail(const char* text, const QString& arg = QString()) const;
  void CheckOpen() const;

  QString archiveName_;
  std::vector<TZLBEntry> entries_;
  TZLBTrailer trailer_;
  qint64 dataStart_ = -1;
  bool newArchive_ = false;
  bool readOnly_ = false;
  bool destroying_ = false;

  TOperation progressOp_ = TOperation::None;
  QString progressMsg_;
  std::unique_ptr<THeldTempFolder> heldTemp_;
  qint64 progressTotal_ = 0;
  qint64 progressDone_ = 0;
};

}  // namespace talmaro
