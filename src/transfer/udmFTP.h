#pragma once
// FTP transfer to and from a frame controller: one object is one FTP
// connection to one frame, logged on as user "root" and working in one
// remote folder. Besides plain transfers it knows the system's packed
// files: a file can be uploaded packed into a ZLB archive named with the
// extension ".cfg", and the packed databases ("Kernel.cfg", "data.cfg",
// "security.cfg", "BOOK*.cfg") are unpacked right after their download.
//
// The frame's files are not trusted: a remote name becomes a local path only
// when it is a plain base name (no folder, no "..", nothing absolute), and
// the names inside a downloaded archive are checked the same way before
// anything is written. A download is written under a temporary name and
// appears under its own name only once complete; a packed download is
// unpacked beside it and its files replace the local ones only when the
// whole archive unpacked.
//
// No operation throws: each reports success as a Boolean (or does nothing
// when not logged on) and leaves a translated reason in LastError(). The
// password comes from the settings ([FTP] Password) and is never shown,
// logged or put into a message.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "common/ZLIBArchive2.h"
#include "common/cdsIni.h"
#include "transfer/FrameFolders.h"

namespace talmaro {

class THeldTempFolder;

// One entry of a remote listing.
struct TFTPFileInfo {
  QString Name;
  qint64 Size = 0;
  QDateTime DateTime;
  bool Folder = false;
};
using TFTPFileList = std::vector<TFTPFileInfo>;

// A file packed ahead of its upload, from a copy of its bytes taken then:
// the archive is the one UploadFile would make of those bytes.
struct TPackedAhead {
  TPackedAhead();
  ~TPackedAhead();
  QString Name;        // the name asked for
  QString LocalName;   // the file's own name in its folder
  QByteArray Content;  // the bytes packed
  QString Archive;     // the archive's path, in Folder
  std::unique_ptr<THeldTempFolder> Folder;
};

class TdmFTP {
 public:
  // Not logged on yet. Reads [FTP] Passive, ConnectionTimeout and Password
  // from a settings store of its own that is not mirrored.
  TdmFTP(const QString& address, int port);
  // Logs off.
  ~TdmFTP();
  TdmFTP(const TdmFTP&) = delete;
  TdmFTP& operator=(const TdmFTP&) = delete;

  // The folder the connection works in; callers set it before logging on.
  QString RemoteFolder = framefolder::Live;
  // Binary transfers (the default); false transfers as text.
  bool BinaryTransfer = true;
  // The settings store the module reads its settings from.
  TdsIni Ini;
  // Packs and unpacks the archives.
  TZLBArc2 Compress;

  // Progress of a transfer in percent, and of packing or unpacking.
  std::function<void(int percent)> OnTransfer;
  std::function<void(const QString& message, int percent)> OnProgress;

  // A new address; a logged-on connection logs on again to it.
  void SetHost(const QString& address);
  QString Host() const { return host_; }
  void SetPort(int port) { port_ = port; }
  int Port() const { return port_; }

  bool Connected() const { return loggedOn_; }
  // True logs on (logging off first) and enters RemoteFolder, creating it
  // when missing; false logs off.
  void SetConnected(bool value);
  void Logon();

  // Makes RemoteFolder the current folder, creating its last level when
  // missing.
  bool EnterRemoteFolder();
  // Changes into Folder; false (current folder unchanged) when the frame
  // refuses. RemoteFolderExists answers false for an empty name too.
  bool RemoteFolderExists(const QString& folder);
  bool ChangeRemoteFolder(const QString& folder);
  // The folder remote names are taken relative to.
  QString CurrentFolder() const { return currentFolder_; }

  // A name listing of Name in the current folder succeeds.
  bool RemoteFileExists(const QString& name);
  // The names of the files (not folders) of the current folder, from one
  // listing; false when the listing failed.
  bool RemoteFileNames(QStringList& names);
  // Deletes Name (with OnlyWhenExists, only when RemoteFileExists holds).
  bool DeleteRemoteFile(const QString& name, bool onlyWhenExists);
  // Deletes every file (not folder) of the current folder whose name ends
  // in Suffix; false when the listing failed or a delete failed.
  bool DeleteRemoteFiles(const QString& suffix);
  // Empties Folder (its entries in reverse listing order, 100 ms apart) and
  // removes it; true when it was removed. A missing folder does nothing.
  bool DeleteRemoteFolder(const QString& folder);
  bool RenameRemoteFile(const QString& oldName, const QString& newName);

  // Uploads LocalFolder/Name under Name, or with Pack packed into an archive
  // uploaded under Name with the extension ".cfg" (the local archive is
  // removed afterwards). A missing local file is looked for without regard
  // to case, as the names callers give come from a case-blind system.
  [[nodiscard]] bool UploadFile(const QString& localFolder, const QString& name, bool pack);
  // UploadFile with Pack; when the file still holds the bytes Ahead was
  // packed from, Ahead's archive goes instead of a new one.
  [[nodiscard]] bool UploadPacked(const QString& localFolder, const QString& name, const TPackedAhead* ahead);
  // Packs LocalFolder/Name (looked for as UploadFile does) as UploadFile
  // would, into a temporary folder of its own; none when the file cannot
  // be read or packed. Touches no connection: runs on any thread.
  static std::shared_ptr<const TPackedAhead> PackAhead(const QString& localFolder, const QString& name);
  // Uploads the bytes under RemoteName into the current folder.
  [[nodiscard]] bool UploadStream(const QByteArray& data, const QString& remoteName);

  // Downloads Name into LocalFolder (replacing a local file of that name
  // only once the download is complete) and unpacks it there when it is a
  // packed name. True when the file (or every file of the archive) is in
  // place; false leaves the local folder as it was.
  bool DownloadFile(const QString& localFolder, const QString& name);
  // Downloads every remote file (not folder) whose name matches
  // Prefix + "*" + Suffix; true when the listing worked and every download
  // succeeded.
  bool DownloadFiles(const QString& localFolder, const QString& suffix, const QString& prefix);
  bool DownloadAll(const QString& localFolder, const QString& prefix);

  // Unpacks the archive into its own folder: all its files appear, or (on
  // any failure) none. The archive itself stays.
  bool ExtractArchive(const QString& archivePath);
  // Packs the file into a new archive: ArchivePath, or Path with the
  // extension ".cfg" (an old file there is deleted first).
  bool PackFile(const QString& path, const QString& archivePath = QString());
  // Size of LocalFolder/Name, 0 when missing.
  static qint64 LocalFileSize(const QString& folder, const QString& name);

  // The entries of the last listing.
  const TFTPFileList& FileList() const { return fileList_; }
  // Local path of the last archive packed or downloaded, or empty.
  QString ArchivePath() const { return archivePath_; }
  bool Packed() const { return packed_; }
  // Why the last operation that failed failed (translated), or empty.
  QString LastError() const { return lastError_; }

  // --- rules shared with the callers and the tests ---
  // Downloads that are unpacked: "data.cfg", "security.cfg", "kernel.cfg"
  // in any case, and names beginning "BOOK" in any case with the extension
  // exactly ".cfg".
  static bool IsPackedName(const QString& name);
  // A remote name that may become a local file name: not empty, not "." or
  // "..", no "/" or "\\", no control character.
  static bool IsPlainFileName(const QString& name);
  // Wildcard match of a name ("*" any run, "?" one character), case kept.
  static bool MatchesMask(const QString& name, const QString& mask);
  // The date of a listing ("mmm dd hh:nn", "mmm dd yyyy", or the machine
  // form "yyyymmddhhnnss"); now for an empty text; invalid when it does not
  // parse.
  static QDateTime ParseListingTime(const QString& text);
  // One line of a long listing (Unix form) or of a machine listing (MLSD);
  // false for lines that hold no entry.
  static bool ParseListLine(const QString& line, TFTPFileInfo& entry);
  static bool ParseMachineListLine(const QString& line, TFTPFileInfo& entry);

 private:
  struct Session;
  struct Request;
  enum class ListingMode { Download, Delete };

  // Runs one request on the connection; Run also notes the reason of a
  // failure (about Subject) and a lost connection.
  int Perform(const Request& r);
  bool Run(const Request& r, const QString& subject);
  bool RequireLoggedOn();
  bool Upload(const QString& localFolder, const QString& name, bool pack, const TPackedAhead* ahead);
  // Lists the current folder (or Folder) into fileList_, keeping what the
  // listing mode keeps and what matches Mask.
  bool List(ListingMode mode, const QString& mask, const QString& folder = QString());
  // Downloads Name of the current folder to Path (written under a temporary
  // name beside it and renamed once complete).
  bool Fetch(const QString& name, const QString& path);
  QString Resolve(const QString& folder) const;
  void SetError(const QString& text);

  QString host_;
  int port_ = 21;
  QString password_;
  bool passive_ = false;
  int timeoutSeconds_ = 5;
  bool loggedOn_ = false;
  QString currentFolder_ = QStringLiteral("/");
  TFTPFileList fileList_;
  QString archivePath_;
  bool packed_ = false;
  QString lastError_;
  std::unique_ptr<Session> session_;
};

// Logs on to Address (port 21 unless given) and enters Folder as every
// transfer does (OpenFrameFolder, transfer/FrameFolders.h); answers whether
// the log-on succeeded, whatever became of the folder.
bool TestFrameFTPLogin(const QString& address, const QString& folder, int port = 21);

}  // namespace talmaro
