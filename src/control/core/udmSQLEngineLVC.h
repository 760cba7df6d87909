#pragma once
// TalmaroLVC's part of the SQL engine: what the control program's engine
// does beyond the setup program's at its creation and for the two menu
// commands that move the databases to and from the frame.
//
// A control station may hold no databases of its own. At start-up it finds
// the frame controller's address (settings or command line; asked for when
// it is the default, empty or does not answer a ping), asks the frame
// whether it knows this station (a marker file named after the computer
// with the extension ".LVC") and, when it does not, fetches the packed
// kernel and book databases by FTP into the data folder and leaves the
// marker and "CONFIG.NEW" on the frame. Offline ([CONTROLLER] Connect 0)
// none of this touches the network.
//
// A fetch downloads and unpacks everything into a folder of its own first;
// the files replace those of the data folder only when every download and
// unpack succeeded, so a failed fetch never leaves a half-replaced kernel,
// and the marker is written only after a complete fetch. A fetch cut off by
// a crash is cleaned up, or finished, by the next start-up. A database
// that another program has open is never replaced: the fetch is refused
// then. Databases the fetch replaces are first kept, all of the data
// folder's together, as a configuration backup in the program's "Backup/"
// folder, where TalmaroSetup's backup utility lists and restores it; the
// log and the start-up's notice name it. A data folder the fetch makes is the user's alone (0700), and so
// are new databases (0600); a replaced database keeps the mode of the one
// before.
//
// One TalmaroLVC works on a data folder at a time: the lock file
// "TalmaroLVC.lock" beside the databases says which process holds it, and
// is taken before anything is fetched. The fetch runs once, at the
// engine's creation, before the kernel is opened: the operator then logs
// on against the users the frame holds.

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "database/udmSQLEngine.h"
#include "transfer/FrameFolders.h"

class QLockFile;
class QObject;

namespace talmaro {

class TdmSQLEngineLVC {
 public:
  explicit TdmSQLEngineLVC(TdmSQLEngine& engine);
  // Releases the data folder.
  ~TdmSQLEngineLVC();
  TdmSQLEngineLVC(const TdmSQLEngineLVC&) = delete;
  TdmSQLEngineLVC& operator=(const TdmSQLEngineLVC&) = delete;

  TdmSQLEngine& Engine;
  // The FTP port of the frame controllers ([FTP] Port when made).
  int FtpPort = 21;
  // The frame's folder of the databases and markers.
  static QString RemoteFolder() { return framefolder::Live; }

  // Run after the engine is constructed and before the kernel is opened:
  // Offline from [CONTROLLER] Connect; connected, the controller's address
  // (asked for when needed; a cancelled question clears Ready) and, when
  // Ready, the fetch of the databases unless the frame holds this
  // station's marker.
  void DataModuleCreate(const QStringList& arguments = QCoreApplication::arguments());

  // Takes the data folder for this program ("TalmaroLVC.lock" in it; a
  // lock whose process is gone is taken over). False, with who holds it in
  // LastError(), when another TalmaroLVC works on it.
  bool LockDataFolder();
  // The cause of a failed write by its error number, as the operator reads it.
  static QString WriteErrorText(int error);
  void UnlockDataFolder();
  bool DataFolderLocked() const;
  // The last refusal of LockDataFolder was a folder nothing can be written
  // into (a full disk, a read-only folder), not another program's lock.
  bool DataFolderNotWritable() const { return notWritable_; }
  static QString LockFileName() { return QStringLiteral("TalmaroLVC.lock"); }

  // The computer's host name, empty when unknown.
  static QString GetComputerName();
  // Host name + ".LVC".
  static QString StationMarkerName();
  // The frame at ControllerHost holds this station's marker (false when it
  // cannot be asked).
  bool StationMarkerExists();
  // Downloads and unpacks the frame's databases ("Kernel.cfg" and the book
  // archives "book*", else the plain "*.zdb" files) and puts them into the
  // data folder. False, with the data folder unchanged and the reason in
  // LastError(), when the frame cannot be reached or anything fails.
  bool FetchDatabases(const QString& host);
  // With Fetch: fetch, then write the station marker and "CONFIG.NEW".
  // Nothing is shown or asked: a fetch that failed leaves the data folder
  // as it was, says why in LastError() (FetchFailedText() first) and
  // FetchFailed(); one that put the frame's databases in place of the
  // station's own says so in ReplacedLocal(). True when there was nothing
  // to do or all of it succeeded.
  bool LoadDataFromFrame(bool fetch);
  bool FetchFailed() const { return fetchFailed_; }
  bool ReplacedLocal() const { return replacedLocal_; }
  // "The databases could not be fetched from the frame; ..." (translated).
  static QString FetchFailedText();
  // The configuration backup (its path) that keeps the databases the last
  // fetch replaced; empty when it replaced none.
  QString KeptBackup() const { return keptBackup_; }
  // "This station now works on the frame's configuration: ..."
  // (translated), naming the backup that keeps the databases it replaced.
  static QString ReplacedText(const QString& backup);
  // What the start-up's fetch left to say (a failed fetch, or the
  // station's databases replaced by the frame's), logged as it happened;
  // empty when nothing. The main window shows it in its status bar once it
  // is up: no message box holds the start-up.
  QString StartupNotice;
  // Puts an empty file Name on the frame.
  bool UploadEmptyFile(const QString& host, const QString& name);
  // Puts "CONFIG.NEW" with the current time on the frame.
  bool UploadNewConfigMarker(const QString& host);
  // Packs and uploads the local kernel and the active book ("Kernel.cfg",
  // "book<id>.cfg"); the connections are closed around the upload and
  // connected again. False with the reason in LastError().
  bool SaveDataFilesToFrame();
  // "book" + id of the active book + ".cfg" (Packed) or ".zdb"; empty when
  // no book is active.
  QString ActiveBookArchiveName(bool packed);
  // The program's folder followed by "log/".
  static QString LogFolder();
  int GetShortDelaySend();
  int GetLongDelaySend();

  // Why the last transfer that failed failed (translated), or empty.
  QString LastError() const { return lastError_; }

 private:
  int ActiveBookId();
  // Moves the fetched files into the data folder under the names the
  // engine opens, once those they replace are kept in a configuration
  // backup; none of them when another program has one of the files open
  // or that backup cannot be made.
  bool SwapIntoDataFolder(const QString& staging);

  QString lastError_;
  bool notWritable_ = false;
  // The last fetch put its files in place of databases the station held.
  bool replacedLocal_ = false;
  QString keptBackup_;
  // The last LoadDataFromFrame could not fetch the databases.
  bool fetchFailed_ = false;
  std::unique_ptr<QLockFile> folderLock_;
};

// The frame controller is there at the address: it answers a ping, or,
// where the system allows no ping, takes a connection on its command port
// ([CONTROLLER] PORT). With Show the "Looking for Host" window is shown
// while the probe runs (where the window layer set its maker; otherwise the
// search is logged).
bool FindHost(const QString& address, bool show);
// Makes the window shown while FindHost looks for the controller at an
// address; the window is up while the object lives. nullptr: none can be
// shown now.
using THostSearchWindowMaker = std::function<std::unique_ptr<QObject>(const QString& address)>;
// Set by the window layer at start-up (without it a search shows nothing);
// answers the maker it replaces.
THostSearchWindowMaker SetHostSearchWindowMaker(THostSearchWindowMaker maker);
// Asks Questions for the frame controller's address (preset to Address)
// until the operator gives an IPv4 address that answers a ping, or gives up
// (empty; nobody to ask gives up at once).
QString AskControllerAddress(IUserQuestions& questions, const QString& address);

// Start-up's look at what earlier fetches left in the data folder Target
// (ending with "/"): a staging folder of this account that no running fetch
// holds is either finished (every database had arrived: its renames are
// completed, so the kernel and the books never stay a mixed pair) or
// removed (the download was cut off).
void RecoverFetchLeftovers(const QString& target);

}  // namespace talmaro
