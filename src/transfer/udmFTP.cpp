/*
 * Runs FTP transfers to and from a frame over libcurl, with one session and its cached connection
 * per TdmFTP. After the log-on, remote operations check RequireLoggedOn, fill a Request and hand
 * it to Run, which calls Perform and turns a failure into the text in lastError_. The current
 * folder is tracked on this side in currentFolder_, and relative names are resolved against it.
 * Uploads can pack a file into an archive first; downloads of packed names are unpacked through a
 * staging folder. A lost connection clears loggedOn_, and later operations are refused until the
 * next log-on.
 */
#include "transfer/udmFTP.h"

#include <curl/curl.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFolders.h"
#include "transfer/TransferLog.h"

namespace talmaro {

namespace {

const char kUser[] = "root";

void GlobalInit() {
  // The static initialiser runs once per process, even when several threads construct modules at
  // the same time. libcurl wants this call before the first handle is made.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// An FTP command is one line, so a line break inside a name would end the command early. Names
// holding a character below 0x20, or 0x7f, are therefore turned away before they reach a command
// or a path.
bool HasControl(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return false;
}

// Errors after which the connection is gone: the module reads as logged off.
bool ConnectionLost(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return true;
    // Refusals that concern one file or folder, such as CURLE_QUOTE_ERROR or
    // CURLE_REMOTE_ACCESS_DENIED, end here and leave the session usable for the next request.
    default:
      return false;
  }
}

// The path part of an FTP address for an absolute remote path: "/%2F" makes
// the path absolute on the server, every name is percent-encoded.
QByteArray UrlPath(const QString& absolutePath, bool folder) {
  // "/home/a b.cfg" as a file gives "/%2Fhome/a%20b.cfg". As a folder it gets a closing slash, by
  // which libcurl enters the last part instead of transferring it.
  QByteArray out = "/%2F";
  const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += QUrl::toPercentEncoding(parts[i]);
  }
  if (folder) out += '/';
  return out;
}

size_t WriteToDevice(char* data, size_t size, size_t count, void* user) {
  auto* device = static_cast<QIODevice*>(user);
  const qint64 n = static_cast<qint64>(size * count);
  // Any count other than the one offered makes libcurl end the transfer with CURLE_WRITE_ERROR.
  return device->write(data, n) == n ? size * count : 0;
}

size_t ReadFromDevice(char* data, size_t size, size_t count, void* user) {
  auto* device = static_cast<QIODevice*>(user);
  const qint64 n = device->read(data, static_cast<qint64>(size * count));
  // Zero means end of file to libcurl, so a read error has to abort, or it would pass for the end
  // of the data.
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

// The local file of a name, looked for without regard to case when the
// exact name is missing; empty when there is none (or more than one).
QString FindLocalFile(const QString& folder, const QString& name) {
  const QString exact = folder + QLatin1Char('/') + name;
  if (QFileInfo(exact).isFile()) return exact;
  QStringList same;
  for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    if (f.compare(name, Qt::CaseInsensitive) == 0) same << f;
  // A case-sensitive folder may hold both "kernel.zdb" and "KERNEL.ZDB". When "Kernel.zdb" is
  // asked for, neither is preferred and the answer is empty.
  if (same.size() == 1) return folder + QLatin1Char('/') + same.first();
  return {};
}

// The frame's archives are packed hardest, whoever packs them.
void SetUpPacking(TZLBArc2& archive) {
  archive.MaxMemoryUsage = 48;
  archive.CompressionLevel = fcMaximum;
  archive.VerifyArchiveCRC = false;
}

// The file holds exactly Content.
bool HoldsBytes(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() != content.size()) return false;
  constexpr qint64 kChunk = 256 * 1024;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  // Compares block by block instead of loading the file whole: 600 KiB is read as 256, 256 and 88
  // KiB. The position advances by what was really read, so short reads do no harm.
  for (qint64 at = 0; at < content.size();) {
    const qint64 n = file.read(chunk.data(), std::min(kChunk, content.size() - at));
    if (n <= 0 || std::memcmp(chunk.constData(), content.constData() + at, static_cast<size_t>(n)) != 0) return false;
    at += n;
  }
  char extra;
  // One more read has to find the end, so a file that grew after the size check does not pass as
  // equal.
  return file.read(&extra, 1) == 0;
}

}  // namespace

TPackedAhead::TPackedAhead() = default;
TPackedAhead::~TPackedAhead() = default;

// --- the connection -----------------------------------------------------

struct TdmFTP::Session {
  // The handle owns the cached connection, so destroying the Session closes it. It is null when
  // libcurl could not make one, which Logon checks.
  CURL* curl = nullptr;
  // libcurl writes its message here while a request runs, so the buffer has to live as long as the
  // handle that points to it.
  char error[CURL_ERROR_SIZE] = {};
  // List clears this after a 500 or 502 answer; a new log-on makes a new Session and tries MLSD
  // again.
  bool machineListing = true;  // the server answers MLSD
  // The last reply code of the latest request. It tells apart answers that libcurl reports alike
  // as success, such as 226 and 450 after a listing.
  long lastResponse = 0;
  Session() : curl(curl_easy_init()) {}
  ~Session() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// One request: a log-on only, a folder change, commands, a listing, a
// download or an upload.
struct TdmFTP::Request {
  // Left empty for the log-on and for bare commands; the address then names no folder.
  QString path;  // absolute remote path
  bool folder = true;
  // No data is transferred: just the log-on, the folder change and the commands take place.
  bool nobody = false;
  // The last request of the session: the connection is closed after it.
  bool closing = false;
  QList<QByteArray> commands;  // sent before the request (absolute paths)
  QByteArray custom;           // a listing command
  // Sink and source are borrowed: the caller opens them and keeps them alive until Perform
  // returns.
  QIODevice* sink = nullptr;
  QIODevice* source = nullptr;
  // With -1 no size is passed on. A known size lets libcurl notice an upload that ends short and
  // gives the progress its total.
  qint64 sourceSize = -1;
  // Selects FTP's text type. Listings set it; file transfers set it when BinaryTransfer is off.
  bool text = false;
  bool progress = false;  // report to OnTransfer
};

namespace {

struct ProgressState {
  // Points at the module's OnTransfer. The state itself lives on Perform's stack and is valid for
  // one request.
  const std::function<void(int)>* event = nullptr;
  // Starting at -1 lets 0 percent be reported as well.
  int last = -1;
};

// libcurl calls this far more often than the figure changes, so the event fires only when the
// whole percent differs from the last one: 512 of 2048 bytes gives 51200 / 2048 = 25. The upload
// figures win when there is an upload total; an unknown total reports nothing.
int OnCurlProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* p = static_cast<ProgressState*>(user);
  const curl_off_t total = ultotal > 0 ? ultotal : dltotal;
  const curl_off_t now = ultotal > 0 ? ulnow : dlnow;
  if (total > 0 && p->event && *p->event) {
    const int percent = static_cast<int>(now * 100 / total);
    if (percent != p->last) {
      p->last = percent;
      (*p->event)(percent);
    }
  }
  // Any other value than 0 could make libcurl abort the transfer.
  return 0;
}

}  // namespace

// --- module ---------------------------------------------------------------

TdmFTP::TdmFTP(const QString& address, int port) {
  GlobalInit();
  Ini.SaveInRegistry = false;
  passive_ = ReadSetting(Ini, ini::FtpPassive);
  timeoutSeconds_ = ReadSetting(Ini, ini::FtpConnectionTimeout);
  // Zero would switch off libcurl's check for stalled transfers, so zero and negative settings
  // give way to the default.
  if (timeoutSeconds_ <= 0) timeoutSeconds_ = ini::FtpConnectionTimeout.def;
  password_ = ReadSetting(Ini, ini::FtpPassword);
  SetUpPacking(Compress);
  // OnProgress is looked up at each call, so a handler may be set or replaced after construction.
  // The captured pointer ties Compress to this very object.
  Compress.OnProgress = [this](const QString& message, int percent) {
    if (OnProgress) OnProgress(message, percent);
  };
  SetHost(address);
  SetPort(port);
}

TdmFTP::~TdmFTP() { SetConnected(false); }

void TdmFTP::SetError(const QString& text) { lastError_ = text; }

void TdmFTP::SetHost(const QString& address) {
  host_ = address;
  if (loggedOn_) {
    SetConnected(false);
    Logon();
  }
}

// Nothing is returned: after a log-on the caller has to ask Connected() and LastError(). A log-off
// may be repeated, since without a session nothing is sent.
void TdmFTP::SetConnected(bool value) {
  if (value) {
    Logon();
  } else {
    // After a lost connection loggedOn_ is false while session_ still exists; no log-off is sent
    // then and the handle is just freed.
    if (session_ && loggedOn_) {
      // The log-off is a last request that closes the connection: QUIT is
      // then sent with this request's short wait for its answer, which
      // carries nothing we need. Left to the clean-up, the wait would be
      // the full time-out of the last transfer.
      Request r;
      r.path = currentFolder_;
      r.nobody = true;
      r.closing = true;
      // Perform and not Run, so a failed log-off leaves lastError_ as it was. OpenFrameFolder
      // relies on this when it logs off after a refused folder.
      Perform(r);
    }
    session_.reset();
    loggedOn_ = false;
  }
}

namespace {

// What a failed request tells the user; Subject is the file or folder.
QString ErrorText(CURLcode rc, const QString& host, int port, const QString& subject, const char* detail) {
  // Codes are grouped by what the user can check: connection faults name the host, faults of one
  // transfer or command name the subject.
  switch (rc) {
    case CURLE_URL_MALFORMAT:
      return Translate(QStringLiteral("Invalid frame address or file name: ")) + host + QLatin1Char(' ') + subject;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return Translate(QStringLiteral("The frame does not answer on its FTP port: ")) + host + QLatin1Char(':') +
             QString::number(port);
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return Translate(QStringLiteral("The frame did not answer in time: ")) + host;
    case CURLE_LOGIN_DENIED:
      // The text names the user itself, so it has to change together with kUser.
      return Translate(QStringLiteral("The frame refused the FTP log-on of user root: ")) + host;
    case CURLE_REMOTE_ACCESS_DENIED:
      return Translate(QStringLiteral("The frame refused access to the folder: ")) + subject;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
      return Translate(QStringLiteral("The file could not be read from the frame: ")) + subject;
    case CURLE_UPLOAD_FAILED:
      return Translate(QStringLiteral("The frame refused to store the file: ")) + subject;
    case CURLE_QUOTE_ERROR:
      return Translate(QStringLiteral("The frame refused the operation on: ")) + subject;
    // In active mode a frame that fails a file before it connects back
    // gives ACCEPT_FAILED.
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
      return Translate(QStringLiteral("The transfer broke off: ")) + subject;
    default:
      // The detail libcurl left in the session's buffer says more than the general text for the
      // code, which serves when the buffer is empty.
      return Translate(QStringLiteral("FTP error on ")) + subject + QStringLiteral(": ") +
             QString::fromLocal8Bit(detail && *detail ? detail : curl_easy_strerror(rc));
  }
}

}  // namespace

// Runs one request on the session's connection (a new one when none is
// cached). Every option is set afresh; the cached connection stays.
int TdmFTP::Perform(const Request& r) {
  // Needs a session with a valid handle: Logon makes sure of it, and later callers pass
  // RequireLoggedOn first. The answer is a CURLcode as a plain int, which the callers cast back.
  CURL* curl = session_->curl;
  char* error = session_->error;
  const QString& host = host_;
  const int port = port_;
  const int timeoutSeconds = timeoutSeconds_;
  // Without the reset, an upload flag or a NOBODY of the previous request would still be set on
  // the handle.
  curl_easy_reset(curl);
  // Emptied so that ErrorText cannot show the message of an earlier request.
  error[0] = 0;
  QUrl check;
  check.setScheme(QStringLiteral("ftp"));
  check.setHost(host, QUrl::StrictMode);
  // An empty or malformed host, a port outside 1 to 65535 or a control character in the path ends
  // here, before anything is sent.
  if (host.isEmpty() || !check.isValid() || check.host().isEmpty() || port <= 0 || port > 65535 || HasControl(r.path))
    return static_cast<int>(CURLE_URL_MALFORMAT);
  // A host with colons is an IPv6 address and needs brackets, or its colons would run into the
  // port: "::1" with port 21 becomes "[::1]:21".
  const QByteArray hostPart = host.contains(QLatin1Char(':')) ? "[" + host.toLatin1() + "]" : check.host().toUtf8();
  const QByteArray url = "ftp://" + hostPart + ":" + QByteArray::number(port) +
                         (r.path.isEmpty() ? QByteArray("/") : UrlPath(r.path, r.folder));
  const QByteArray user = kUser;
  const QByteArray pass = password_.toUtf8();

  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
  // Keeps libcurl from using signals for its time-outs, which programs with several threads need.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, r.closing ? 1L : static_cast<long>(timeoutSeconds));
  // Closes the connection after this request instead of keeping it for the next one.
  if (r.closing) curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  // Limits the wait for the frame to connect back in active mode. This option counts in
  // milliseconds, so 30 seconds become 30000.
  curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(timeoutSeconds) * 1000L);
  // A transfer that stalls for the time-out ends as an error.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Less than one byte per second over the whole time-out counts as stalled. A slow transfer goes
  // on, while a stalled one ends as CURLE_OPERATION_TIMEDOUT, after which the module reads as
  // logged off.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
  // Enters a folder with one CWD for the whole path instead of one for each level.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  // Active mode, in which the frame opens the data connection back to this machine; "-" lets
  // libcurl choose the local address. Without this option libcurl works in passive mode.
  if (!passive_) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, r.text ? 1L : 0L);

  curl_slist* commands = nullptr;
  for (const QByteArray& c : r.commands) commands = curl_slist_append(commands, c.constData());
  // The commands run in list order before any transfer, and the first refusal ends the request
  // with CURLE_QUOTE_ERROR. RenameRemoteFile depends on both.
  if (commands) curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
  if (r.nobody) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // Sent in place of the LIST that libcurl uses for a folder by default.
  if (!r.custom.isEmpty()) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.custom.constData());
  if (r.sink) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToDevice);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, r.sink);
  }
  if (r.source) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromDevice);
    curl_easy_setopt(curl, CURLOPT_READDATA, r.source);
    if (r.sourceSize >= 0) curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.sourceSize));
  }
  ProgressState progress{&OnTransfer};
  if (r.progress && OnTransfer) {
    // libcurl leaves the progress function uncalled unless this is switched to 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnCurlProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  }
  const CURLcode rc = curl_easy_perform(curl);
  session_->lastResponse = 0;
  // The code is 0 when no reply was received; List tells that case apart from a refusal.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &session_->lastResponse);
  // Nothing of the request (the password among it) outlives the call.
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, "");
  // The handle has let go of the list two steps above, so it can be freed without leaving a
  // dangling pointer behind.
  curl_slist_free_all(commands);
  return static_cast<int>(rc);
}

// Makes a new Session, sends an empty request that does no more than log on, then enters
// RemoteFolder. A refused folder alone does not undo the log-on: the caller notices it by
// comparing CurrentFolder() with the folder asked for, as OpenFrameFolder does.
void TdmFTP::Logon() {
  if (session_) SetConnected(false);
  lastError_.clear();
  session_ = std::make_unique<Session>();
  if (!session_->curl) {
    SetError(Translate(QStringLiteral("FTP is not available.")));
    session_.reset();
    return;
  }
  Request r;
  r.nobody = true;
  const auto rc = static_cast<CURLcode>(Perform(r));
  loggedOn_ = rc == CURLE_OK;
  if (!loggedOn_) {
    // The text has to be built before the reset, as it reads the session's error buffer.
    SetError(ErrorText(rc, host_, port_, host_, session_->error));
    session_.reset();
    return;
  }
  char* entry = nullptr;
  // The folder the server reported at log-on. The string belongs to the handle, so it is copied at
  // once; without an absolute path "/" is taken.
  curl_easy_getinfo(session_->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
  currentFolder_ = entry && entry[0] == '/' ? QString::fromUtf8(entry) : QStringLiteral("/");
  // The answer is not used: on failure currentFolder_ stays at the entry folder. An empty
  // RemoteFolder stays there as well.
  EnterRemoteFolder();
}

// Has to come before Run in each remote operation, since Perform reads session_ without checking
// it.
bool TdmFTP::RequireLoggedOn() {
  if (loggedOn_ && session_) return true;
  SetError(Translate(QStringLiteral("Not logged on to the frame: ")) + host_);
  return false;
}

// Works on the text alone, without asking the frame. From "/home/config", the name "a.cfg" gives
// "/home/config/a.cfg", "../x" gives "/home/x", and an absolute "/fs/log/" gives "/fs/log".
QString TdmFTP::Resolve(const QString& folder) const {
  if (folder.startsWith(QLatin1Char('/'))) return QDir::cleanPath(folder);
  return QDir::cleanPath(currentFolder_ + QLatin1Char('/') + folder);
}

// Success leaves lastError_ untouched, so the text means something only after a failure.
bool TdmFTP::Run(const Request& r, const QString& subject) {
  const auto rc = static_cast<CURLcode>(Perform(r));
  if (rc == CURLE_OK) return true;
  SetError(ErrorText(rc, host_, port_, subject, session_->error));
  // Later calls now fail at once in RequireLoggedOn instead of each waiting for a time-out. The
  // Session itself stays, because callers such as List still read its reply code.
  if (ConnectionLost(rc)) loggedOn_ = false;
  return false;
}

// Tries to enter the folder and creates it only when that fails. MKD makes one level, so the
// parent folder has to exist.
bool TdmFTP::EnterRemoteFolder() {
  if (RemoteFolderExists(RemoteFolder)) return true;
  // The failed try may have cost the connection; no MKD is sent then.
  if (!RequireLoggedOn()) return false;
  const QString folder = Resolve(RemoteFolder);
  if (RemoteFolder.isEmpty() || HasControl(folder)) return false;
  Request r;
  r.nobody = true;
  r.commands << "MKD " + folder.toUtf8();
  if (!Run(r, folder)) return false;
  // Creating a folder does not move currentFolder_, so it still has to be entered.
  return ChangeRemoteFolder(RemoteFolder);
}

// Tests by entering: when the answer is true, the folder is the current one from then on.
bool TdmFTP::RemoteFolderExists(const QString& folder) {
  if (folder.isEmpty()) return false;
  return ChangeRemoteFolder(folder);
}

bool TdmFTP::ChangeRemoteFolder(const QString& folder) {
  if (!RequireLoggedOn()) return false;
  Request r;
  r.path = Resolve(folder);
  r.nobody = true;
  if (!Run(r, r.path)) return false;
  // Changed only after the frame accepted the folder, so a refusal leaves relative names pointing
  // where they did before.
  currentFolder_ = r.path;
  return true;
}

// Asks for the one name with NLST in the current folder and judges by the reply code, not by the
// text that comes back. A failed request also answers false and sets lastError_.
bool TdmFTP::RemoteFileExists(const QString& name) {
  if (!RequireLoggedOn()) return false;
  if (name.isEmpty() || HasControl(name)) return false;
  // Takes the listing text, which libcurl would otherwise write to standard output.
  QBuffer discard;
  discard.open(QIODevice::WriteOnly);
  Request r;
  r.path = currentFolder_;
  r.custom = "NLST " + name.toUtf8();
  r.sink = &discard;
  r.text = true;
  if (!Run(r, name)) return false;
  // A "450 no files" answer ends a listing without an error.
  return session_->lastResponse / 100 == 2;
}

// Lists the current folder without its sub-folders. The names are cleared first, so after a
// failure the list is empty.
bool TdmFTP::RemoteFileNames(QStringList& names) {
  names.clear();
  if (!List(ListingMode::Download, QStringLiteral("*"))) return false;
  for (const TFTPFileInfo& e : fileList_) names << e.Name;
  return true;
}

bool TdmFTP::DeleteRemoteFile(const QString& name, bool onlyWhenExists) {
  if (!RequireLoggedOn()) return false;
  if (onlyWhenExists && !RemoteFileExists(name)) return true;
  if (name.isEmpty() || HasControl(name)) return false;
  Request r;
  r.nobody = true;
  // The path is absolute, so the command does not depend on the folder libcurl entered last.
  r.commands << "DELE " + Resolve(name).toUtf8();
  return Run(r, name);
}

// Leaves the matching entries of one folder in fileList_, where they stay until the next listing
// clears them. An empty folder argument means the current folder.
bool TdmFTP::List(ListingMode mode, const QString& mask, const QString& folder) {
  fileList_.clear();
  if (!RequireLoggedOn()) return false;
  QBuffer text;
  bool ok = false;
  // The second pass is reached only by the fall-back below; any other failure returns at once.
  for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
    // Kept for the whole pass, since it selects the parser as well as the command.
    const bool machine = session_->machineListing;
    text.close();
    text.setData(QByteArray());
    text.open(QIODevice::WriteOnly);
    Request r;
    r.path = folder.isEmpty() ? currentFolder_ : Resolve(folder);
    r.sink = &text;
    r.text = true;
    if (machine) r.custom = "MLSD";
    ok = Run(r, r.path);
    // A server without machine listings answers 500 or 502: fall back to
    // the long listing.
    const long code = session_->lastResponse;
    if (!ok && machine && loggedOn_ && (code == 500 || code == 502)) {
      // Remembered for the session, so later listings go straight to the long form.
      session_->machineListing = false;
      continue;
    }
    if (!ok) return false;
    if (code / 100 != 2 && code != 0) {
      // "450" (nothing to list) is an empty listing.
      text.setData(QByteArray());
    }
    // The empty piece behind the last line break is turned away by both parsers, as are lines that
    // are no entries.
    const QStringList lines = QString::fromUtf8(text.data()).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& line : lines) {
      TFTPFileInfo e;
      if (!(machine ? ParseMachineListLine(line, e) : ParseListLine(line, e))) continue;
      if (e.Name.isEmpty()) continue;
      if (mode == ListingMode::Download && e.Folder) continue;
      // Sub-folders stay in a Delete listing because DeleteRemoteFolder passes them on, but the
      // folder itself and its parent must not be among them.
      if (mode == ListingMode::Delete && e.Folder && (e.Name == QLatin1String(".") || e.Name == QLatin1String("..")))
        continue;
      if (!MatchesMask(e.Name, mask)) continue;
      fileList_.push_back(e);
    }
  }
  return ok;
}

// The suffix ".LVC" gives the mask "*.LVC", which is compared with regard to case. A refused file
// does not stop the loop: the others are still deleted and the answer is false.
bool TdmFTP::DeleteRemoteFiles(const QString& suffix) {
  if (!List(ListingMode::Delete, QStringLiteral("*") + suffix)) return false;
  const TFTPFileList entries = std::move(fileList_);
  fileList_.clear();
  bool ok = true;
  for (const TFTPFileInfo& e : entries)
    if (!e.Folder && !DeleteRemoteFile(e.Name, false)) ok = false;
  return ok;
}

bool TdmFTP::DeleteRemoteFolder(const QString& folder) {
  if (!RequireLoggedOn()) return false;
  // Resolved before the folder changes: a relative name would mean another folder once
  // currentFolder_ has moved.
  const QString target = Resolve(folder);
  if (!ChangeRemoteFolder(target)) return false;
  if (!List(ListingMode::Delete, QStringLiteral("*"))) return false;
  TFTPFileList entries = std::move(fileList_);
  fileList_.clear();
  // Last entry first; a sub-folder is passed too and refused by the frame
  // (sub-folders are removed by earlier calls).
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // The answer is not used here; what counts is whether the RMD at the end succeeds.
    DeleteRemoteFile(it->Name, false);
    // Blocks the calling thread: 50 entries take at least 5 seconds.
    QThread::msleep(100);
  }
  // Leaves the folder before it is removed. Afterwards the current folder is "/", so the caller
  // has to enter its own folder again.
  if (!ChangeRemoteFolder(QStringLiteral("/"))) return false;
  Request r;
  r.nobody = true;
  r.commands << "RMD " + target.toUtf8();
  return Run(r, target);
}

bool TdmFTP::RenameRemoteFile(const QString& oldName, const QString& newName) {
  if (!RequireLoggedOn()) return false;
  if (oldName.isEmpty() || newName.isEmpty() || HasControl(oldName) || HasControl(newName)) return false;
  Request r;
  r.nobody = true;
  // RNTO has to follow its RNFR directly, so both go into one request. When the frame refuses the
  // old name, the second command is not sent.
  r.commands << "RNFR " + Resolve(oldName).toUtf8() << "RNTO " + Resolve(newName).toUtf8();
  return Run(r, oldName);
}

// --- uploads ----------------------------------------------------------------

bool TdmFTP::UploadFile(const QString& localFolder, const QString& name, bool pack) {
  return Upload(localFolder, name, pack, nullptr);
}

// A null or outdated archive is no error: Upload then packs the file itself.
bool TdmFTP::UploadPacked(const QString& localFolder, const QString& name, const TPackedAhead* ahead) {
  return Upload(localFolder, name, true, ahead);
}

// Picks what to send (the file itself, the archive made ahead or a fresh one) and stores it in the
// current remote folder. The local file is left as it is.
bool TdmFTP::Upload(const QString& localFolder, const QString& name, bool pack, const TPackedAhead* ahead) {
  packed_ = false;
  if (!RequireLoggedOn()) return false;
  const QString local = FindLocalFile(localFolder, name);
  if (local.isEmpty()) {
    SetError(Translate(QStringLiteral("File not found: ")) + localFolder + QLatin1Char('/') + name);
    return false;
  }
  // The remote name follows the name as given, not the spelling found on the disk: "Kernel.zdb" is
  // sent packed as "Kernel.cfg" even when the local file is "KERNEL.ZDB".
  const QString sendName = pack ? ChangeFileExt(name, QStringLiteral(".cfg")) : name;
  if (sendName.isEmpty() || HasControl(sendName)) return false;
  QString source = local;
  QString archive;
  // The archive made ahead serves only for the very bytes it was made of.
  const bool useAhead = pack && ahead && ahead->Name == name && QFileInfo(local).fileName() == ahead->LocalName &&
                        QFileInfo(ahead->Archive).isFile() && HoldsBytes(local, ahead->Content);
  if (useAhead) {
    archivePath_ = ahead->Archive;
    packed_ = true;
    source = ahead->Archive;
  } else if (pack) {
    if (ahead) qCDebug(lcTransfer) << name << "is packed again: it changed since it was packed ahead";
    // The archive is made under a name of its own beside the file, so that
    // nothing of that folder is replaced, and removed after the upload.
    {
      // Used just to find a free name: its file is deleted at the end of this block, and PackFile
      // then makes the archive under that name.
      QTemporaryFile reserve(QFileInfo(local).absolutePath() + QStringLiteral("/.pack-XXXXXX.cfg"));
      if (!reserve.open()) {
        SetError(Translate(QStringLiteral("Cannot write into the folder: ")) + localFolder);
        return false;
      }
      archive = reserve.fileName();
    }
    if (!PackFile(local, archive)) {
      QFile::remove(archive);
      return false;
    }
    source = archive;
  }
  QFile file(source);
  bool ok = false;
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(Translate(QStringLiteral("Cannot read the file: ")) + source);
  } else {
    Request r;
    r.path = Resolve(sendName);
    r.folder = false;
    r.source = &file;
    r.sourceSize = file.size();
    r.text = !BinaryTransfer;
    r.progress = true;
    ok = Run(r, sendName);
  }
  file.close();
  // Closed just before, as some systems do not remove an open file. An archive made ahead belongs
  // to its TPackedAhead and stays for further uploads.
  if (pack && !useAhead) QFile::remove(archive);
  return ok;
}

// Needs no log-on and touches no member of the module: it uses an archive object of its own, and
// failures go to the log instead of lastError_. A null answer makes UploadPacked pack the file in
// the usual way.
std::shared_ptr<const TPackedAhead> TdmFTP::PackAhead(const QString& localFolder, const QString& name) {
  const QString local = FindLocalFile(localFolder, name);
  if (local.isEmpty()) {
    qCWarning(lcTransfer) << "not packed ahead: no file" << name << "in" << localFolder;
    return nullptr;
  }
  auto ahead = std::make_shared<TPackedAhead>();
  ahead->Name = name;
  ahead->LocalName = QFileInfo(local).fileName();
  QFile file(local);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcTransfer) << "not packed ahead: cannot read" << local;
    return nullptr;
  }
  // Both the copy to be packed and Upload's later comparison use these bytes, so archive and
  // Content agree even if the file changes in the meantime.
  ahead->Content = file.readAll();
  file.close();
  // The copy keeps the file's name, which the archive records; the
  // archive stands beside its folder.
  ahead->Folder = std::make_unique<THeldTempFolder>();
  const QString copyFolder = ahead->Folder->FilePath(QStringLiteral("file"));
  const QString copy = copyFolder + QLatin1Char('/') + ahead->LocalName;
  QFile out(copy);
  // The order counts: the copy can be opened only after mkpath made its folder. The flush brings
  // out a write error, such as a full disk, before anything is packed.
  if (!ahead->Folder->IsValid() || !QDir().mkpath(copyFolder) || !out.open(QIODevice::WriteOnly) ||
      out.write(ahead->Content) != ahead->Content.size() || !out.flush()) {
    qCWarning(lcTransfer) << "not packed ahead: cannot write a copy of" << local;
    return nullptr;
  }
  out.close();
  ahead->Archive = ahead->Folder->FilePath(QStringLiteral("archive.cfg"));
  TZLBArc2 archive;
  SetUpPacking(archive);
  try {
    archive.CreateArchive(ahead->Archive);
    archive.AddFile(copy);
    archive.CloseArchive();
  } catch (const EZLBArchiveError& e) {
    qCWarning(lcTransfer) << "not packed ahead:" << local << ":" << e.Message();
    return nullptr;
  }
  // From here on the archive and Content are enough.
  QFile::remove(copy);
  return ahead;
}

// Sends bytes from memory under the name as given, without packing and without a local file.
bool TdmFTP::UploadStream(const QByteArray& data, const QString& remoteName) {
  if (!RequireLoggedOn()) return false;
  if (remoteName.isEmpty() || HasControl(remoteName)) return false;
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  Request r;
  r.path = Resolve(remoteName);
  r.folder = false;
  r.source = &buffer;
  r.sourceSize = data.size();
  r.text = !BinaryTransfer;
  r.progress = true;
  return Run(r, remoteName);
}

// --- downloads --------------------------------------------------------------

bool TdmFTP::Fetch(const QString& name, const QString& path) {
  // QSaveFile writes into a temporary file and puts it in the place of the target at commit(), so
  // a broken transfer leaves an earlier file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    SetError(Translate(QStringLiteral("Cannot write the file: ")) + path);
    return false;
  }
  Request r;
  r.path = Resolve(name);
  r.folder = false;
  r.sink = &file;
  r.text = !BinaryTransfer;
  r.progress = true;
  if (!Run(r, name)) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    SetError(Translate(QStringLiteral("Cannot write the file: ")) + path);
    return false;
  }
  return true;
}

bool TdmFTP::DownloadFile(const QString& localFolder, const QString& name) {
  if (!RequireLoggedOn()) return false;
  // The name may come from the frame's listing and becomes part of a local path; refusing
  // separators and ".." keeps the file inside localFolder.
  if (!IsPlainFileName(name)) {
    SetError(Translate(QStringLiteral("Refused a file name from the frame: ")) + name);
    return false;
  }
  QDir().mkpath(localFolder);
  const QString path = localFolder + QLatin1Char('/') + name;
  if (!Fetch(name, path)) return false;
  // A plain file is finished here, while a name such as "Book3.cfg" is unpacked into the same
  // folder.
  if (!IsPackedName(name)) {
    archivePath_.clear();
    return true;
  }
  // Goes on naming the archive after its file is removed below.
  archivePath_ = path;
  const bool ok = ExtractArchive(path);
  // The archive goes either way: unpacked it is not needed, damaged it is
  // of no use.
  QFile::remove(path);
  return ok;
}

// With the suffix ".zdb" and no prefix the mask is "*.zdb". No matching file counts as success,
// and one failed download does not stop the others.
bool TdmFTP::DownloadFiles(const QString& localFolder, const QString& suffix, const QString& prefix) {
  if (!List(ListingMode::Download, prefix + QLatin1Char('*') + suffix)) return false;
  // The copy keeps the loop independent of fileList_, which the next listing clears.
  const TFTPFileList entries = fileList_;
  bool ok = true;
  for (const TFTPFileInfo& e : entries)
    if (!DownloadFile(localFolder, e.Name)) ok = false;
  return ok;
}

bool TdmFTP::DownloadAll(const QString& localFolder, const QString& prefix) {
  // The prefix "book" gives the mask "book*.*": "book1.cfg" fits, a name without a dot does not.
  return DownloadFiles(localFolder, QStringLiteral(".*"), prefix);
}

// --- archives ---------------------------------------------------------------

bool TdmFTP::ExtractArchive(const QString& archivePath) {
  const QFileInfo info(archivePath);
  if (!info.isFile()) {
    SetError(Translate(QStringLiteral("File not found: ")) + archivePath);
    return false;
  }
  const QString folder = info.absolutePath();
  // Unpacked first into a folder of its own beside the archive; the files
  // replace those of the folder only when the whole archive unpacked.
  QTemporaryDir staging(folder + QStringLiteral("/.unpack-XXXXXX"));
  if (!staging.isValid()) {
    SetError(Translate(QStringLiteral("Cannot write into the folder: ")) + folder);
    return false;
  }
  try {
    Compress.OpenArchive(archivePath);
    Compress.ExtractAll(staging.path());
    Compress.CloseArchive();
  } catch (const EZLBArchiveError& e) {
    // Compress lives as long as the module, so it is closed on the failure path too, ready for the
    // next archive.
    Compress.CloseArchive();
    SetError(Translate(QStringLiteral("The archive is damaged: ")) + info.fileName() + QStringLiteral(" (") +
             e.Message() + QLatin1Char(')'));
    return false;
  }
  // Files at the top of the archive are moved; sub-folders are left behind and go with the staging
  // folder.
  const QStringList files = QDir(staging.path()).entryList(QDir::Files | QDir::Hidden);
  for (const QString& f : files) {
    const QString to = folder + QLatin1Char('/') + f;
    // std::rename replaces an existing file on POSIX systems, where QFile::rename would refuse. It
    // does not copy across file systems, which is why the staging folder lies inside the target
    // folder.
    if (std::rename(QFile::encodeName(staging.path() + QLatin1Char('/') + f).constData(),
                    QFile::encodeName(to).constData()) != 0) {
      SetError(Translate(QStringLiteral("Cannot write the file: ")) + to);
      return false;
    }
  }
  return true;
}

// An empty archivePath puts the archive beside the file, with the extension ".cfg". On failure no
// half-written archive is left and lastError_ holds the reason.
bool TdmFTP::PackFile(const QString& path, const QString& archivePath) {
  const QString archive = archivePath.isEmpty() ? ChangeFileExt(path, QStringLiteral(".cfg")) : archivePath;
  archivePath_ = archive;
  try {
    // Thrown here so that a file that cannot be removed takes the same clean-up path as a failed
    // packing.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
      throw EZLBArchiveError(Translate(QStringLiteral("Cannot write the file: ")) + archive);
    Compress.CreateArchive(archive);
    Compress.AddFile(path);
    Compress.CloseArchive();
  } catch (const EZLBArchiveError& e) {
    Compress.CloseArchive();
    QFile::remove(archive);
    SetError(e.Message());
    return false;
  }
  packed_ = true;
  return true;
}

// 0 stands for a missing file as well as for an empty one. Unlike FindLocalFile, it needs the
// exact spelling.
qint64 TdmFTP::LocalFileSize(const QString& folder, const QString& name) {
  const QFileInfo info(folder + QLatin1Char('/') + name);
  return info.isFile() ? info.size() : 0;
}

// --- names and listings ------------------------------------------------------

bool TdmFTP::IsPackedName(const QString& name) {
  // The name alone decides whether DownloadFile unpacks. The three fixed names count in any case;
  // a book needs its ending in lower case, so "BOOK7.cfg" is packed and "book7.CFG" is not.
  const QString lower = name.toLower();
  if (lower == QLatin1String("data.cfg") || lower == QLatin1String("security.cfg") ||
      lower == QLatin1String("kernel.cfg"))
    return true;
  return name.left(4).compare(QLatin1String("BOOK"), Qt::CaseInsensitive) == 0 &&
         name.endsWith(QLatin1String(".cfg"), Qt::CaseSensitive) && name.size() > 4;
}

bool TdmFTP::IsPlainFileName(const QString& name) {
  // Both kinds of separator are refused on every platform.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !HasControl(name);
}

bool TdmFTP::MatchesMask(const QString& name, const QString& mask) {
  // Greedy match with one back-track point for the last "*".
  qsizetype n = 0, m = 0, starM = -1, starN = 0;
  // For "a.b.LVC" against "*.LVC" the first dot fits, then "b" fails against "L"; the star takes
  // one character more and matching resumes, until the last dot leads to the end. Letters are
  // compared with regard to case.
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
      // The star first covers nothing; the saved positions let it grow by one character at each
      // later mismatch.
      starM = m++;
      starN = n;
    } else if (starM >= 0) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == QLatin1Char('*')) ++m;
  // The name is used up, so apart from closing stars the mask has to be used up as well.
  return m == mask.size();
}

// Reads the 14 digits of a machine listing as well as "Mar 5 14:07" and "Mar 5 2021" from a long
// one. Empty text gives the current time, unreadable text an invalid one.
QDateTime TdmFTP::ParseListingTime(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QDateTime::currentDateTime();
  static const QRegularExpression machine(QStringLiteral("^(\\d{14})(?:\\.\\d+)?$"));
  if (const auto m = machine.match(t); m.hasMatch()) {
    QDateTime dt = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    // Machine listings give their times in UTC. This marks the digits as such without shifting
    // them; the long forms below are taken as local time.
    dt.setTimeSpec(Qt::UTC);
    return dt;
  }
  // A table of English names, so that parsing does not depend on the system's language.
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  static const QRegularExpression listing(
      QStringLiteral("^([A-Za-z]{3})\\s+(\\d{1,2})\\s+(?:(\\d{1,2}):(\\d{2})|(\\d{4}))$"));
  const auto m = listing.match(t);
  if (!m.hasMatch()) return {};
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (m.captured(1).compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0) month = i + 1;
  if (!month) return {};
  const int day = m.captured(2).toInt();
  if (!m.captured(5).isEmpty()) {
    const QDate date(m.captured(5).toInt(), month, day);
    // A listing that shows the year gives no time of day, so midnight is taken.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
  }
  // A time instead of a year: within the last twelve months.
  const QDate today = QDate::currentDate();
  QDate date(today.year(), month, day);
  // On 10 January, "Dec 30" read with this year lies far ahead and becomes last December. The one
  // day of margin keeps a frame whose clock runs slightly ahead from being set back a year.
  if (date.isValid() && date > today.addDays(1)) date = QDate(today.year() - 1, month, day);
  const QTime time(m.captured(3).toInt(), m.captured(4).toInt());
  // Digits can fit the pattern and still be no time, such as "25:61".
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

bool TdmFTP::ParseListLine(const QString& line, TFTPFileInfo& entry) {
  // The line "-rw-r--r-- 1 root root 512 Mar 5 14:07 a.cfg" gives size 512 and the name "a.cfg";
  // the group column may be missing. One blank is taken before the name, so further blanks belong
  // to it. A line such as "total 12" does not fit and is skipped.
  static const QRegularExpression unix(
      QStringLiteral("^([-dlbcps])\\S*\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+([A-Za-z]{3}\\s+\\d{1,2}\\s+(?:\\d{1,"
                     "2}:\\d{2}|\\d{4}))"
                     "\\s(.*)$"));
  const auto m = unix.match(line);
  if (!m.hasMatch()) return false;
  entry.Folder = m.captured(1) == QLatin1String("d");
  entry.Size = m.captured(2).toLongLong();
  entry.DateTime = ParseListingTime(m.captured(3).simplified());
  QString name = m.captured(4);
  // A link is listed as "name -> target" and just the name is kept. It counts as a file, even when
  // it leads to a folder.
  if (m.captured(1) == QLatin1String("l")) {
    const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
    if (arrow >= 0) name.truncate(arrow);
  }
  entry.Name = name;
  return !name.isEmpty();
}

// The first blank ends the facts, and everything behind it is the name, further blanks included:
// "type=file;size=512; a b.cfg" gives size 512 and "a b.cfg".
bool TdmFTP::ParseMachineListLine(const QString& line, TFTPFileInfo& entry) {
  const qsizetype space = line.indexOf(QLatin1Char(' '));
  if (space < 0) return false;
  const QString name = line.mid(space + 1);
  QString type;
  // Cleared first, so a fact the server leaves out keeps its default.
  entry = TFTPFileInfo();
  for (const QString& fact : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString key = fact.section(QLatin1Char('='), 0, 0).toLower();
    const QString value = fact.section(QLatin1Char('='), 1);
    if (key == QLatin1String("type")) type = value.toLower();
    // Some servers give the size of a folder as "sizd".
    if (key == QLatin1String("size") || key == QLatin1String("sizd")) entry.Size = value.toLongLong();
    if (key == QLatin1String("modify")) entry.DateTime = ParseListingTime(value);
  }
  // "cdir" and "pdir" are the folder itself and its parent.
  if (type == QLatin1String("cdir") || type == QLatin1String("pdir") || name.isEmpty()) return false;
  // Any other type, or none at all, counts as a file.
  entry.Folder = type == QLatin1String("dir");
  entry.Name = name;
  return true;
}

bool TestFrameFTPLogin(const QString& address, const QString& folder, int port) {
  // Into the folder as every transfer goes; logged off with the connection.
  bool loggedOn = false;
  // The connection returned is a temporary and ends with this statement. A refused folder still
  // answers true, since the log-on alone is tested; the folder's last level may be created on the
  // way.
  OpenFrameFolder(address, port, folder, &loggedOn);
  return loggedOn;
}

}  // namespace talmaro
