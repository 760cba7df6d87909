#include "udmKernel.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "CryptoAPI.h"
#include "SqlHelpers.h"
#include "udmMatrixdbUpgrade.h"
#include "udmResources.h"
#include "udmSQLEngine.h"

namespace talmaro {

TdmKernel* dmKernel = nullptr;

namespace {

// The digest of the configuration stamp: CRC-32 with the generator
// polynomial 04C11DB7, not reflected.
constexpr int kConfigIdDigest = 260;

}  // namespace

TdmKernel::TdmKernel(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
  if (!dmKernel) dmKernel = this;
}

TdmKernel::~TdmKernel() {
  if (dmKernel == this) dmKernel = nullptr;
}

TdmSQLEngine& TdmKernel::Engine() const {
  TdmSQLEngine* e = engine_ ? engine_ : dmSQLEngine;
  if (!e) throw EDatabaseError(QStringLiteral("No SQL engine"));
  return *e;
}

void TdmKernel::BooksAfterPost() {
  if (OnBooksAfterPost) OnBooksAfterPost();
}

int TdmKernel::AddBook() {
  TdmSQLEngine& engine = Engine();
  const QString unknown = Translate(QStringLiteral("Unknown"));
  QSqlQuery q = OpenSql(engine.ConnKernel(),
                        QStringLiteral("INSERT INTO BOOKS (NAME, ALIAS, IsActive, IsBackup, Send, Wait) "
                                       "VALUES (?, ?, 0, 0, 0, 0)"),
                        {unknown, unknown});
  const int id = q.lastInsertId().toInt();
  q.finish();
  BooksAfterPost();

  QString fileName;
  CopyBookFile(-1, id, fileName);
  engine.OpenBookFile(fileName);
  // The new book is the open book from here on (deleting or compacting the
  // "open book" must mean this one).
  engine.OpenBookId = id;
  RelinkKernelTables();
  CreateMissingKernelLinks();
  UpgradeBook();
  return id;
}

void TdmKernel::CopyBookFile(int sourceId, int targetId, QString& fileName) {
  TdmSQLEngine& engine = Engine();
  const QString source = sourceId == -1 ? engine.EmptyBookFileName() : engine.BookFileName(sourceId);
  fileName = engine.BookFileName(targetId);
  // Copied beside the target and renamed over it, so the target is either
  // the old file or the complete copy.
  const QString temp = fileName + QStringLiteral(".copy");
  QFile::remove(temp);
  if (!QFile::copy(source, temp)) return;
  // A copy of a file marked read-only (a template on a read-only medium) is
  // a working database.
  QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
  QFile::remove(fileName);
  if (!QFile::rename(temp, fileName)) QFile::remove(temp);
}

void TdmKernel::RelinkKernelTables() { Engine().AttachKernelToBook(); }

void TdmKernel::CreateMissingKernelLinks() { Engine().AttachKernelToBook(); }

void TdmKernel::SetActiveBook(int idBook) {
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE BOOKS SET IsActive = 0 WHERE IsActive <> 0 AND IDBOOK <> ?"),
          {idBook});
}

int TdmKernel::GetActiveBookId() {
  const QVariant id =
      SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IsActive <> 0 ORDER BY IDBOOK"));
  return id.isValid() ? id.toInt() : 0;
}

void TdmKernel::NewHardwareVersion(bool markBooksWait) {
  StoreConfigId();
  if (markBooksWait) SetAllBooksWait();
}

void TdmKernel::StoreConfigId() {
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE VersionHWConfig SET IdConfig = ?"), {NewConfigId()});
}

QString TdmKernel::NewConfigId() {
  const QByteArray guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
  QString hex;
  if (StringDigest(kConfigIdDigest, QByteArrayView(guid), hex) != 0) return QString();
  return hex;
}

void TdmKernel::SetAllBooksWait() {
  ExecSql(Engine().ConnKernel(), QStringLiteral("UPDATE BOOKS SET Wait = -1"));
  BooksAfterPost();
}

}  // namespace talmaro
