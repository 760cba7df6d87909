#include "control/core/udmSQLEngineLVC.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <memory>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "control/core/LinkLog.h"
#include "control/core/uPing.h"
#include "platform/DialogService.h"
#include "platform/IcmpProbe.h"
#include "platform/ProgramPaths.h"
#include "transfer/FrameDatabases.h"
#include "transfer/NewConfigMarker.h"
#include "transfer/udmFTP.h"
#include "ui/uLoadApp.h"

namespace talmaro {

namespace {

bool IsIPv4Address(const QString& text) {
  QHostAddress address;
  return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// A logged-on FTP session in the frame's database folder; false (with the
// reason) when the log-on or the folder failed.
bool OpenSession(TdmFTP& ftp, QString& why) {
  ftp.RemoteFolder = TdmSQLEngineLVC::RemoteFolder();
  ftp.SetConnected(true);
  if (!ftp.Connected()) {
    why = ftp.LastError();
    return false;
  }
  if (ftp.CurrentFolder() != QDir::cleanPath(ftp.RemoteFolder)) {
    why = Translate(QStringLiteral("The frame refused access to the folder: ")) + ftp.RemoteFolder;
    return false;
  }
  return true;
}

}  // namespace

// --- finding the controller ------------------------------------------------------

bool FindHost(const QString& address, bool show) {
  std::unique_ptr<TfmPing> window;
  std::function<void()> idle;
  if (show && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    window = std::make_unique<TfmPing>(address);
    window->show();
    idle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    idle();
  }
  TdsIni ini;
  return Probe().Echo(address, ReadSetting(ini, ini::ControllerPort), idle);
}

QString AskControllerAddress(const QString& address) {
  const QString caption = Translate(QStringLiteral("Frame IP")) + QStringLiteral(" - ") + address;
  QString value = address;
  while (InputQuery(caption, Translate(QStringLiteral("Master Frame IP :")), value)) {
    value = value.trimmed();
    if (!IsIPv4Address(value)) {
      MessageDlg(Translate(QStringLiteral("Enter valid IP or check your network connection.")), MsgDlgType::Warning,
                 mbOK);
      continue;
    }
    if (!FindHost(value, true)) {
      MessageDlg(Translate(QStringLiteral("Frame not found at the given IP !")), MsgDlgType::Warning, mbOK);
      continue;
    }
    return value;
  }
  return {};
}

// --- creation ------------------------------------------------------------------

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
      e.ControllerHost = AskControllerAddress(e.ControllerHost);
      if (e.ControllerHost.isEmpty())
        e.Ready = false;
      else
        WriteSetting(e.SetupIni, ini::ControllerIP, e.ControllerHost);
    }
  }
  if (!e.Ready) return;
  e.DataDir = TdmSQLEngine::MatrixDir();
  if (!e.Offline) LoadDataFromFrame(!StationMarkerExists());
}

QString TdmSQLEngineLVC::GetComputerName() { return QSysInfo::machineHostName(); }

QString TdmSQLEngineLVC::StationMarkerName() { return GetComputerName() + QStringLiteral(".LVC"); }

bool TdmSQLEngineLVC::StationMarkerExists() {
  TdmFTP ftp(Engine.ControllerHost, FtpPort);
  if (!OpenSession(ftp, lastError_)) return false;
  return ftp.RemoteFileExists(StationMarkerName());
}

// --- fetching ------------------------------------------------------------------

bool TdmSQLEngineLVC::FetchDatabases(const QString& host) {
  TdmFTP ftp(host, FtpPort);
  if (!OpenSession(ftp, lastError_)) return false;
  const QString target = TdmSQLEngine::MatrixDir();
  if (!QDir().mkpath(target)) {
    lastError_ = Translate(QStringLiteral("Cannot write into the folder: ")) + target;
    return false;
  }
  QTemporaryDir staging(target + QStringLiteral(".fetch-XXXXXX"));
  if (!staging.isValid()) {
    lastError_ = Translate(QStringLiteral("Cannot write into the folder: ")) + target;
    return false;
  }
  const bool ok = DownloadFrameDatabases(ftp, staging.path());
  ftp.SetConnected(false);
  if (!ok) {
    lastError_ = ftp.LastError();
    return false;
  }
  return SwapIntoDataFolder(staging.path());
}

bool TdmSQLEngineLVC::SwapIntoDataFolder(const QString& staging) {
  const QString target = TdmSQLEngine::MatrixDir();
  for (const QString& name : QDir(staging).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    const QString to = target + LocalDatabaseName(name);
    if (std::rename(QFile::encodeName(staging + QLatin1Char('/') + name).constData(),
                    QFile::encodeName(to).constData()) != 0) {
      lastError_ = Translate(QStringLiteral("Cannot write the file: ")) + to;
      return false;
    }
  }
  return true;
}

bool TdmSQLEngineLVC::LoadDataFromFrame(bool fetch) {
  const QString name = GetComputerName();
  TfmLoadApp splash(true);
  splash.SetStatus(Translate(QStringLiteral("Reading data files ...")), true);
  if (!fetch) return true;
  const QString host = Engine.ControllerHost;
  if (!FetchDatabases(host)) {
    MessageDlg(Translate(QStringLiteral("The databases could not be fetched from the frame; the data folder keeps "
                                        "its databases.")) +
                   QLatin1Char('\n') + lastError_,
               MsgDlgType::Warning, mbOK);
    return false;
  }
  splash.SetStatus(
      Translate(QStringLiteral("Generating ")) + name + QStringLiteral(".LVC") + Translate(QStringLiteral(" file")),
      true);
  bool ok = UploadEmptyFile(host, name + QStringLiteral(".LVC"));
  splash.SetStatus(Translate(QStringLiteral("Generating CONFIG.NEW file")), true);
  ok = UploadNewConfigMarker(host) && ok;
  return ok;
}

// --- writing to the frame -----------------------------------------------------------

bool TdmSQLEngineLVC::UploadEmptyFile(const QString& host, const QString& name) {
  TdmFTP ftp(host, FtpPort);
  if (!OpenSession(ftp, lastError_)) return false;
  if (ftp.UploadStream(QByteArray(), name)) return true;
  lastError_ = ftp.LastError();
  return false;
}

bool TdmSQLEngineLVC::UploadNewConfigMarker(const QString& host) {
  const QDateTime time = QDateTime::currentDateTime();
  TdmFTP ftp(host, FtpPort);
  if (!OpenSession(ftp, lastError_)) return false;
  if (ftp.UploadStream(NewConfigBytes(time), NewConfigFileName())) return true;
  lastError_ = ftp.LastError();
  return false;
}

bool TdmSQLEngineLVC::SaveDataFilesToFrame() {
  TfmLoadApp splash(true);
  splash.SetStatus(Translate(QStringLiteral("Saving data files ...")), true);
  TdmFTP ftp(Engine.ControllerHost, FtpPort);
  if (!OpenSession(ftp, lastError_)) return false;
  const QString bookDb = ActiveBookArchiveName(false);
  const QString bookArc = ActiveBookArchiveName(true);
  if (bookDb.isEmpty()) {
    lastError_ = Translate(QStringLiteral("No Active Book found."));
    return false;
  }
  const QString folder = Engine.DataDir;

  ftp.DeleteRemoteFile(QStringLiteral("Kernel.cfg"), true);
  const QString kernelFile = Engine.KernelConnected() ? Engine.KernelFile : QString();
  Engine.SetKernelFile(QString());
  bool ok = ftp.UploadFile(folder, QStringLiteral("Kernel.zdb"), true);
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
    ok = ftp.UploadFile(folder, bookDb, true);
    if (!bookFile.isEmpty()) {
      try {
        Engine.SetBookFile(bookFile);
      } catch (const std::exception& e) {
        // The caller reopens the databases.
        qCWarning(lcLink) << "The book was not reopened after its upload:" << e.what();
      }
    }
  }
  if (!ok) lastError_ = ftp.LastError();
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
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
