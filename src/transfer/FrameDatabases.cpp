/*
 * Fetches a frame's databases through a logged-on TdmFTP, maps archived names to the spelling the
 * programs open, and clears station markers over a connection of its own.
 */
#include "transfer/FrameDatabases.h"

#include <QRegularExpression>

#include "transfer/FrameFolders.h"
#include "transfer/TransferLog.h"
#include "transfer/udmFTP.h"

namespace talmaro {

bool DownloadFrameDatabases(TdmFTP& ftp, const QString& folder) {
  // Kernel.cfg on the frame selects the packed set; the books follow only after the kernel
  // arrived.
  if (ftp.RemoteFileExists(QStringLiteral("Kernel.cfg")))
    return ftp.DownloadFile(folder, QStringLiteral("Kernel.cfg")) && ftp.DownloadAll(folder, QStringLiteral("book"));
  return ftp.DownloadFiles(folder, QStringLiteral(".zdb"), QString());
}

QString LocalDatabaseName(const QString& name) {
  if (name.compare(QLatin1String("kernel.zdb"), Qt::CaseInsensitive) == 0) return QStringLiteral("Kernel.zdb");
  // The digits are carried over: "BOOK12.ZDB" gives "Book12.zdb", while "booklet.zdb" comes back
  // unchanged.
  static const QRegularExpression book(QStringLiteral("^book(\\d+)\\.zdb$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = book.match(name);
  return m.hasMatch() ? QStringLiteral("Book%1.zdb").arg(m.captured(1)) : name;
}

bool DeleteLVCFiles(const QString& address, int port) {
  const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(address, port, framefolder::Live);
  TdmFTP& ftp = *connection;
  // A refused folder ends here too, since OpenFrameFolder logs off then.
  if (!ftp.Connected()) {
    qCWarning(lcTransfer) << "station markers of" << address << "not deleted: no log-on" << ftp.LastError();
    return false;
  }
  const bool ok = ftp.DeleteRemoteFiles(QStringLiteral(".LVC"));
  if (!ok) qCWarning(lcTransfer) << "station markers of" << address << "not all deleted:" << ftp.LastError();
  ftp.SetConnected(false);
  return ok;
}

}  // namespace talmaro
