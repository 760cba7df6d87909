#include "setup/book/BookEditCommon.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

bool InBookTransaction(const QSqlDatabase& book, const std::function<void()>& job, QString& error) {
  QSqlDatabase db = book;
  if (!db.transaction()) {
    error = db.lastError().text();
    qCWarning(lcBookEdit) << "no transaction on the book:" << error;
    return false;
  }
  try {
    job();
    if (!db.commit()) throw EDatabaseError(db.lastError().text());
    return true;
  } catch (const EDatabaseError& e) {
    error = e.Message();
    if (!db.rollback()) qCWarning(lcBookEdit) << "rollback failed:" << db.lastError().text();
    qCWarning(lcBookEdit) << "book not written:" << error;
    return false;
  }
}

void SetBookNameEdit(QLineEdit* edit, int maxLength) {
  edit->setMaxLength(maxLength);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^#]*")), edit));
}

std::map<int, QString> WorkingGroupNames(const QSqlDatabase& book) {
  std::map<int, QString> names;
  try {
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT IdWorkingGroup, Name FROM WorkingGroup"));
    while (q.next()) names[q.value(0).toInt()] = q.value(1).toString();
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "working groups not read:" << e.Message();
  }
  return names;
}

}  // namespace talmaro
