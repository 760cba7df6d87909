#include "transfer/FrameDatabases.h"

#include <QRegularExpression>

#include "transfer/udmFTP.h"

namespace talmaro {

bool DownloadFrameDatabases(TdmFTP& ftp, const QString& folder) {
  if (ftp.RemoteFileExists(QStringLiteral("Kernel.cfg")))
    return ftp.DownloadFile(folder, QStringLiteral("Kernel.cfg")) && ftp.DownloadAll(folder, QStringLiteral("book"));
  return ftp.DownloadFiles(folder, QStringLiteral(".zdb"), QString());
}

QString LocalDatabaseName(const QString& name) {
  if (name.compare(QLatin1String("kernel.zdb"), Qt::CaseInsensitive) == 0) return QStringLiteral("Kernel.zdb");
  static const QRegularExpression book(QStringLiteral("^book(\\d+)\\.zdb$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = book.match(name);
  return m.hasMatch() ? QStringLiteral("Book%1.zdb").arg(m.captured(1)) : name;
}

}  // namespace talmaro
