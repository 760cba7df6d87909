/*
 * Opens a logged-on connection in one given folder, or hands back a logged-off one that still
 * carries the error text.
 */
#include "transfer/FrameFolders.h"

#include <QDir>

#include "transfer/TransferLog.h"
#include "transfer/udmFTP.h"

namespace talmaro {

std::unique_ptr<TdmFTP> OpenFrameFolder(const QString& address, int port, const QString& folder, bool* loggedOn) {
  auto ftp = std::make_unique<TdmFTP>(address, port);
  ftp->RemoteFolder = folder;
  ftp->SetConnected(true);
  // Taken before the folder check, so a refused folder still counts as a log-on.
  if (loggedOn) *loggedOn = ftp->Connected();
  if (!ftp->Connected()) {
    qCWarning(lcTransfer) << "No FTP log-on to" << address << ":" << ftp->LastError();
  } else if (QDir::cleanPath(ftp->CurrentFolder()) != QDir::cleanPath(folder)) {
    qCWarning(lcTransfer) << "Frame" << address << "refused the folder" << folder << ":" << ftp->LastError();
    ftp->SetConnected(false);
  }
  return ftp;
}

}  // namespace talmaro
