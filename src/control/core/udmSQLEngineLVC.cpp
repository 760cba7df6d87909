#include "control/core/udmSQLEngineLVC.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "common/LoadProgress.h"
#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "control/core/LinkLog.h"
#include "database/DatabaseCopies.h"
#include "database/SqliteDriver.h"
#include "platform/FileHolders.h"
#include "platform/IcmpProbe.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramPaths.h"
#include "transfer/FrameDatabases.h"
#include "transfer/FrameFolders.h"
#include "transfer/NewConfigMarker.h"
#include "transfer/udmFTP.h"

namespace talmaro {

namespace {

bool IsIPv4Address(const QString& text) {
  QHostAddress address;
  return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// A logged-on FTP session in the frame's database folder, logged off (with
// the reason in Why) when the log-on or the folder failed.
std::unique_ptr<TdmFTP> OpenSession(const QString& host, int port, QString& why) {
  bool loggedOn = false;
  std::unique_ptr<TdmFTP> ftp = OpenFrameFolder(host, port, TdmSQLEngineLVC::RemoteFolder(), &loggedOn);
  if (!ftp->Connected())
    why = loggedOn ? Translate(QStringLiteral("The frame refused access to the folder: ")) + ftp->RemoteFolder
                   : ftp->LastError();
  return ftp;
}

// A fetch stages the frame's databases in a folder of its own beside them,
// "<data>/.fetch-XXXXXX", locked (flock) while its fetch runs. When every
// file has arrived, the marker file is written last into that folder; from
// then on the set is complete and the files are renamed into the data
// folder one by one. A start-up that finds a staging folder nobody holds
// finishes the renames of one with the marker (so that a crash between the
// kernel and the books never leaves a mixed pair) and removes one without.
const QString kStagingPrefix = QStringLiteral(".fetch-");
const QString kStagingComplete = QStringLiteral(".complete");

// The open, locked folder of one fetch; removed with the object.
class TFetchStaging {
 public:
  explicit TFetchStaging(const QString& target) : dir_(target + kStagingPrefix + QStringLiteral("XXXXXX")) {
    if (!dir_.isValid()) return;
    fd_ = ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~TFetchStaging() {
    dir_.remove();
    if (fd_ >= 0) ::close(fd_);
  }
  TFetchStaging(const TFetchStaging&) = delete;
  TFetchStaging& operator=(const TFetchStaging&) = delete;
  bool IsValid() const { return fd_ >= 0; }
  QString Path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  int fd_ = -1;
};

// Renames the staged databases into Target (under the names the engine
// opens); then the marker and the staging folder go. False with the file
// that could not be renamed.
bool FinishSwap(const QString& staging, const QString& target, QString* failed) {
  QDir dir(staging);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (name == kStagingComplete) continue;
    const QString to = target + LocalDatabaseName(name);
    if (std::rename(QFile::encodeName(dir.filePath(name)).constData(), QFile::encodeName(to).constData()) != 0) {
      if (failed) *failed = to;
      return false;
    }
  }
  QFile::remove(dir.filePath(kStagingComplete));
  dir.removeRecursively();
  return true;
}

}  // namespace

void RecoverFetchLeftovers(const QString& target) {
  const QDir data(target);
  for (const QFileInfo& entry :
       data.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    const QString name = entry.fileName();
    if (!name.startsWith(kStagingPrefix) || name.size() != kStagingPrefix.size() + 6) continue;
    const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // A fetch that still runs holds its folder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    if (QFileInfo::exists(entry.absoluteFilePath() + QLatin1Char('/') + kStagingComplete)) {
      QString failed;
      if (FinishSwap(entry.absoluteFilePath(), target, &failed))
        qCInfo(lcLink) << "A fetch of the databases that was cut off while putting them in place was completed from"
                       << name;
      else
        qCWarning(lcLink) << "A fetch that was cut off could not be completed:" << failed << "was not replaced";
    } else {
      QDir(entry.absoluteFilePath()).removeRecursively();
      qCInfo(lcLink) << "The staging folder of a fetch that did not finish was removed:" << name;
    }
    ::close(fd);
  }
}

// --- finding the controller ------------------------------------------------------

namespace {

THostSearchWindowMaker& HostSearchWindowMaker() {
  static THostSearchWindowMaker maker;
  return maker;
}

// The window of a transfer to or from the frame, or, in a program without
// windows, the log of its steps.
class TTransferProgress {
 public:
  TTransferProgress() : window_(OpenLoadProgressWindow(true)) {}
  void SetStatus(const QString& text) {
    if (window_)
      window_->SetStatus(text, true);
    else
      qCInfo(lcLink).noquote() << text;
  }
  void Close() { window_.reset(); }

 private:
  std::unique_ptr<TLoadProgress> window_;
};

}  // namespace

THostSearchWindowMaker SetHostSearchWindowMaker(THostSearchWindowMaker maker) {
  return std::exchange(HostSearchWindowMaker(), std::move(maker));
}

bool FindHost(const QString& address, bool show) {
  std::unique_ptr<QObject> window;
  std::function<void()> idle;
  if (show) {
    if (HostSearchWindowMaker()) window = HostSearchWindowMaker()(address);
    if (window) {
      // The window stays drawn while the probe waits.
      idle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
      idle();
    } else {
      qCInfo(lcLink).noquote() << "Looking for the frame controller at" << address;
    }
  }
  TdsIni ini;
  return Probe().Echo(address, ReadSetting(ini, ini::ControllerPort), idle);
}

QString AskControllerAddress(IUserQuestions& questions, const QString& address) {
  const QString caption = Translate(QStringLiteral("Frame IP")) + QStringLiteral(" - ") + address;
  QString value = address;
  while (questions.InputText(caption, Translate(QStringLiteral("Master Frame IP :")), value)) {
    value = value.trimmed();
    if (!IsIPv4Address(value)) {
      questions.Inform(Translate(QStringLiteral("Enter valid IP or check your network connection.")),
                       TNoticeKind::Warning);
      continue;
    }
    if (!FindHost(value, true)) {
      questions.Inform(Translate(QStringLiteral("Frame not found at the given IP !")), TNoticeKind::Warning);
      continue;
    }
    return value;
  }
  return {};
}

// --- creation ------------------------------------------------------------------

TdmSQLEngineLVC::TdmSQLEngineLVC(TdmSQLEngine& engine)
    : Engine(engine), FtpPort(ReadSetting(engine.SetupIni, ini::FtpPort)) {}

TdmSQLEngineLVC::~TdmSQLEngineLVC() = default;

void TdmSQLEngineLVC::DataModuleCreate(const QStringList& arguments) {
  TdmSQLEngine& e = Engine;
  e.Offline = !ReadSetting(e.SetupIni, ini::ControllerConnect);
  e.ControllerHost.clear();
  if (!e.Offline) {
    // With any parameters the address is the third of them (user,
    // password, address), and the settings are not read for it.
    const QStringList parameters = arguments.mid(1);
    e.ControllerHost = parameters.isEmpty() ? ReadSetting(e.SetupIni, ini::ControllerIP) : parameters.value(2);
    if (e.ControllerHost == QLatin1String("127.0.0.1") || e.ControllerHost.isEmpty() ||
        !FindHost(e.ControllerHost, true)) {
      const QString tried = e.ControllerHost;
      e.ControllerHost = AskControllerAddress(e.Questions(), tried);
      if (e.ControllerHost.isEmpty()) {
        // No address, no start: the station cannot work without its frame.
        qCWarning(lcLink) << "no frame controller at" << tried << "and no other address given; the start-up stops";
        e.Ready = false;
      } else {
        WriteSetting(e.SetupIni, ini::ControllerIP, e.ControllerHost);
      }
    }
  }
  if (!e.Ready) return;
  e.DataDir = TdmSQLEngine::MatrixDir();
  RecoverFetchLeftovers(e.DataDir);
  // Before the kernel is opened, and so before anybody logs on: the
  // operator logs on against the frame's users. Nothing here waits for a
  // person: what the fetch did is logged, and kept for the main window's
  // status bar (the views saved on the station are gone with its
  // databases; a fetch that failed leaves the station on its own).
  StartupNotice.clear();
  if (e.Offline) return;
  LoadDataFromFrame(!StationMarkerExists());
  if (fetchFailed_)
    StartupNotice = lastError_;
  else if (replacedLocal_)
    StartupNotice = ReplacedText(keptBackup_);
  if (!StartupNotice.isEmpty()) qCWarning(lcLink).noquote() << StartupNotice;
}

// --- the data folder's lock ----------------------------------------------------------

QString TdmSQLEngineLVC::WriteErrorText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Translate(QStringLiteral("no space left on the disk"));
    case EROFS:
      return Translate(QStringLiteral("the disk is read-only"));
    case EACCES:
    case EPERM:
      return Translate(QStringLiteral("the folder is read-only for this user"));
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

bool TdmSQLEngineLVC::LockDataFolder() {
  if (DataFolderLocked()) return true;
  notWritable_ = false;
  const QString folder = TdmSQLEngine::MatrixDir();
  // A folder nothing can be written into is said with its real cause, not
  // as a lock held by another program.
  auto notWritable = [&] {
    const int error = FolderWriteError(folder);
    if (error == 0) return false;
    notWritable_ = true;
    lastError_ = Translate(QStringLiteral("Nothing can be written into the data folder %1: %2"))
                     .arg(QDir::toNativeSeparators(folder), WriteErrorText(error));
    return true;
  };
  // The first start of a station makes the data folder the databases are
  // fetched into: the user's alone, as the fetch would make it.
  if (!MakePrivateFolder(folder)) {
    if (notWritable()) return false;
    lastError_ = Translate(QStringLiteral("Cannot write into the folder: ")) + folder;
    return false;
  }
  auto lock = std::make_unique<QLockFile>(folder + LockFileName());
  // Held for as long as the program runs: only a lock whose process is
  // gone (on this computer) is taken over, never one by its age.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    folderLock_ = std::move(lock);
    return true;
  }
  qint64 pid = 0;
  QString host, program;
  if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &program)) {
    lastError_ = Translate(QStringLiteral("The data folder %1 is in use by %2 (process %3 on %4): only one "
                                          "TalmaroLVC may work on it at a time."))
                     .arg(QDir::toNativeSeparators(folder), program, QString::number(pid), host);
  } else if (notWritable()) {
    return false;
  } else {
    lastError_ = Translate(QStringLiteral("The data folder %1 cannot be locked for this program: %2"))
                     .arg(QDir::toNativeSeparators(folder), folder + LockFileName());
  }
  return false;
}

void TdmSQLEngineLVC::UnlockDataFolder() { folderLock_.reset(); }

bool TdmSQLEngineLVC::DataFolderLocked() const { return folderLock_ && folderLock_->isLocked(); }

QString TdmSQLEngineLVC::GetComputerName() { return QSysInfo::machineHostName(); }

QString TdmSQLEngineLVC::StationMarkerName() { return GetComputerName() + QStringLiteral(".LVC"); }

bool TdmSQLEngineLVC::StationMarkerExists() {
  const std::unique_ptr<TdmFTP> ftp = OpenSession(Engine.ControllerHost, FtpPort, lastError_);
  return ftp->Connected() && ftp->RemoteFileExists(StationMarkerName());
}

// --- fetching ------------------------------------------------------------------

bool TdmSQLEngineLVC::FetchDatabases(const QString& host) {
  replacedLocal_ = false;
  const std::unique_ptr<TdmFTP> connection = OpenSession(host, FtpPort, lastError_);
  if (!connection->Connected()) return false;
  TdmFTP& ftp = *connection;
  const QString target = TdmSQLEngine::MatrixDir();
  if (!MakePrivateFolder(target)) {
    lastError_ = Translate(QStringLiteral("Cannot write into the folder: ")) + target;
    return false;
  }
  TFetchStaging staging(target);
  if (!staging.IsValid()) {
    lastError_ = Translate(QStringLiteral("Cannot write into the folder: ")) + target;
    return false;
  }
  const bool ok = DownloadFrameDatabases(ftp, staging.Path());
  ftp.SetConnected(false);
  if (!ok) {
    lastError_ = ftp.LastError();
    return false;
  }
  return SwapIntoDataFolder(staging.Path());
}

bool TdmSQLEngineLVC::SwapIntoDataFolder(const QString& staging) {
  const QString target = TdmSQLEngine::MatrixDir();
  const QStringList fetched = QDir(staging).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  // A program that has a database open would go on with a file that is no
  // longer there and fail every write: nothing is replaced under it.
  for (const QString& name : fetched) {
    const QString to = target + LocalDatabaseName(name);
    const QList<TFileHolder> holders = OtherProcessesHolding(to);
    if (!holders.isEmpty()) {
      lastError_ = Translate(QStringLiteral("The database %1 is open in %2; it is not replaced."))
                       .arg(QDir::toNativeSeparators(to), HoldersText(holders));
      return false;
    }
  }
  replacedLocal_ = std::any_of(fetched.cbegin(), fetched.cend(), [&](const QString& name) {
    return QFileInfo::exists(target + LocalDatabaseName(name));
  });
  // The station's databases may hold work saved and never sent (an
  // engineer's edits on a folder shared with TalmaroSetup): before anything
  // is replaced they are kept as a configuration backup, which TalmaroSetup's
  // backup utility restores. Without that backup nothing is replaced.
  keptBackup_.clear();
  if (replacedLocal_) {
    // Named after the time, or the next second no backup is named after
    // yet (a fetch again within the same second).
    QDateTime time = QDateTime::currentDateTime();
    for (int tries = 0; tries < 60 && QFileInfo::exists(ProgramBackupFolder() + BackupFileName(time)); ++tries)
      time = time.addSecs(1);
    // The backup folder is the user's alone, as the backup utility makes it.
    QString why = Translate(QStringLiteral("Cannot write into the folder: ")) + ProgramBackupFolder();
    if (MakePrivateFolder(ProgramBackupFolder())) keptBackup_ = PackBackup(target, ProgramBackupFolder(), time, &why);
    if (keptBackup_.isEmpty()) {
      replacedLocal_ = false;
      lastError_ = Translate(QStringLiteral("The station's databases could not be kept in a backup, so they are not "
                                            "replaced: ")) +
                   why;
      return false;
    }
  }
  const QDir dir(staging);
  for (const QString& name : fetched) SetNewFileMode(dir.filePath(name), target + LocalDatabaseName(name));
  // The set is complete: from the marker on, a start-up finishes what a
  // crash interrupts below.
  QSaveFile marker(dir.filePath(kStagingComplete));
  if (!marker.open(QIODevice::WriteOnly) || !marker.commit()) {
    lastError_ = Translate(QStringLiteral("Cannot write the file: ")) + marker.fileName();
    return false;
  }
  QString failed;
  if (FinishSwap(staging, target, &failed)) return true;
  lastError_ = Translate(QStringLiteral("Cannot write the file: ")) + failed;
  return false;
}

bool TdmSQLEngineLVC::LoadDataFromFrame(bool fetch) {
  replacedLocal_ = false;
  fetchFailed_ = false;
  const QString name = GetComputerName();
  TTransferProgress splash;
  splash.SetStatus(Translate(QStringLiteral("Reading data files ...")));
  if (!fetch) return true;
  const QString host = Engine.ControllerHost;
  if (!FetchDatabases(host)) {
    qCWarning(lcLink) << "the databases could not be fetched from" << host
                      << "; the data folder keeps its own:" << lastError_;
    lastError_ = FetchFailedText() + QLatin1Char('\n') + lastError_;
    fetchFailed_ = true;
    return false;
  }
  splash.SetStatus(Translate(QStringLiteral("Generating ")) + name + QStringLiteral(".LVC") +
                   Translate(QStringLiteral(" file")));
  bool ok = UploadEmptyFile(host, name + QStringLiteral(".LVC"));
  splash.SetStatus(Translate(QStringLiteral("Generating CONFIG.NEW file")));
  ok = UploadNewConfigMarker(host) && ok;
  if (replacedLocal_)
    qCInfo(lcLink).noquote() << "the station's databases were replaced by the frame's; they are kept in the backup"
                             << QDir::toNativeSeparators(keptBackup_);
  return ok;
}

QString TdmSQLEngineLVC::FetchFailedText() {
  return Translate(
      QStringLiteral("The databases could not be fetched from the frame; the data folder keeps its databases."));
}

QString TdmSQLEngineLVC::ReplacedText(const QString& backup) {
  return Translate(QStringLiteral("This station now works on the frame's configuration: its databases were replaced "
                                  "by those of the frame, and the databases it held before are kept in the "
                                  "configuration backup %1."))
      .arg(QDir::toNativeSeparators(backup));
}

// --- writing to the frame -----------------------------------------------------------

bool TdmSQLEngineLVC::UploadEmptyFile(const QString& host, const QString& name) {
  const std::unique_ptr<TdmFTP> ftp = OpenSession(host, FtpPort, lastError_);
  if (!ftp->Connected()) return false;
  if (ftp->UploadStream(QByteArray(), name)) return true;
  lastError_ = ftp->LastError();
  return false;
}

bool TdmSQLEngineLVC::UploadNewConfigMarker(const QString& host) {
  const QDateTime time = QDateTime::currentDateTime();
  const std::unique_ptr<TdmFTP> ftp = OpenSession(host, FtpPort, lastError_);
  if (!ftp->Connected()) return false;
  if (ftp->UploadStream(NewConfigBytes(time), NewConfigFileName())) return true;
  lastError_ = ftp->LastError();
  return false;
}

bool TdmSQLEngineLVC::SaveDataFilesToFrame() {
  TTransferProgress splash;
  splash.SetStatus(Translate(QStringLiteral("Saving data files ...")));
  const std::unique_ptr<TdmFTP> connection = OpenSession(Engine.ControllerHost, FtpPort, lastError_);
  if (!connection->Connected()) return false;
  TdmFTP& ftp = *connection;
  const QString bookDb = ActiveBookArchiveName(false);
  const QString bookArc = ActiveBookArchiveName(true);
  if (bookDb.isEmpty()) {
    lastError_ = Translate(QStringLiteral("No Active Book found."));
    return false;
  }
  const QString folder = Engine.DataDir;
  // The engineer's program may be committing to the databases: each goes
  // as a copy taken as one committed state.
  TDatabaseCopies copies;
  const auto upload = [&](const QString& name) {
    QString why;
    if (!copies.Add(folder, name, &why)) {
      lastError_ = why;
      return false;
    }
    if (ftp.UploadFile(copies.Folder(), name, true)) return true;
    lastError_ = ftp.LastError();
    return false;
  };

  ftp.DeleteRemoteFile(QStringLiteral("Kernel.cfg"), true);
  const QString kernelFile = Engine.KernelConnected() ? Engine.KernelFile : QString();
  Engine.SetKernelFile(QString());
  bool ok = upload(QStringLiteral("Kernel.zdb"));
  if (!kernelFile.isEmpty()) {
    try {
      Engine.SetKernelFile(kernelFile);
    } catch (const std::exception& e) {
      // The caller reopens the databases.
      qCWarning(lcLink) << "The kernel was not reopened after its upload:" << e.what();
    }
  }
  if (ok) {
    ftp.DeleteRemoteFile(bookArc, true);
    const QString bookFile = Engine.BookConnected() ? Engine.BookFile : QString();
    if (!bookFile.isEmpty()) Engine.SetBookFile(QString());
    ok = upload(bookDb);
    if (!bookFile.isEmpty()) {
      try {
        Engine.SetBookFile(bookFile);
      } catch (const std::exception& e) {
        // The caller reopens the databases.
        qCWarning(lcLink) << "The book was not reopened after its upload:" << e.what();
      }
    }
  }
  if (!ok) qCWarning(lcLink) << "the databases were not saved into the frame:" << lastError_;
  return ok;
}

int TdmSQLEngineLVC::ActiveBookId() {
  const QString sql = QStringLiteral("Select idBook from books where IsActive");
  auto first = [&](const QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
  };
  if (Engine.BookConnected()) return first(Engine.ConnBook());
  if (Engine.KernelConnected()) return first(Engine.ConnKernel());
  // Neither connection is open (the menu command closes both first): read
  // the local kernel on a connection of its own.
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("TdmSQLEngineLVC#") + QString::number(++counter);
  int id = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
    db.setDatabaseName(Engine.DataDir + QStringLiteral("Kernel.zdb"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      id = first(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return id;
}

QString TdmSQLEngineLVC::ActiveBookArchiveName(bool packed) {
  const int id = ActiveBookId();
  if (id < 0) return {};
  return QStringLiteral("book") + QString::number(id) + (packed ? QStringLiteral(".cfg") : QStringLiteral(".zdb"));
}

QString TdmSQLEngineLVC::LogFolder() { return ProgramFolder() + QStringLiteral("log/"); }

int TdmSQLEngineLVC::GetShortDelaySend() { return ReadSetting(Engine.SetupIni, ini::GainsShortDelaySend); }

int TdmSQLEngineLVC::GetLongDelaySend() { return ReadSetting(Engine.SetupIni, ini::GainsLongDelaySend); }

}  // namespace talmaro
