// The XY panel being set up: opening (and creating) the book's row of a
// kernel panel, its keys, its users and the post of its row.

#include <QSqlQuery>

#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmXYPanel.h"

namespace talmaro {

namespace {

constexpr int kUserPageType = 6;
constexpr int kUserKeyType = 5;
// Tied to the columns Key0 to Key11 and the placeholders of the PanelPage insert in OpenPanel;
// changing it alone breaks that statement.
constexpr int kKeysPerPage = 12;

}  // namespace

QSqlDatabase TdmXYPanel::Book() const { return engine_->ConnBook(); }

// The where text goes into the statement as it stands, so pass only fixed text with one
// placeholder, which id fills. The left join keeps a book row whose kernel panel is gone, with an
// empty IP. If several rows match, the lowest idXYPanel wins; if none does, current_ stays
// untouched.
bool TdmXYPanel::ReadPanel(const QString& where, int id) {
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT p.idXYPanel, p.idKXYPanel, p.Name, p.Alias, k.IP FROM XYPanel p "
                                       "LEFT JOIN XYPANELS k ON k.IDKXYPANEL = p.idKXYPanel WHERE ") +
                            where + QStringLiteral(" ORDER BY p.idXYPanel"),
                        {id});
  if (!q.next()) return false;
  current_.IdXYPanel = q.value(0).toInt();
  // A null would otherwise read as 0 and look like a real kernel id.
  current_.IdKXYPanel = q.value(1).isNull() ? -1 : q.value(1).toInt();
  current_.Name = q.value(2).toString();
  current_.Alias = q.value(3).toString();
  current_.IP = q.value(4).toString();
  return true;
}

bool TdmXYPanel::OpenPanel(int idKXYPanel) {
  // Stays unset when the kernel has no such panel, which differs from a panel with an empty name.
  std::optional<QString> kernelName;
  {
    QSqlQuery k = OpenSql(Book(), QStringLiteral("SELECT Name FROM XYPANELS WHERE IDKXYPANEL = ?"), {idKXYPanel});
    if (k.next()) kernelName = k.value(0).toString();
  }
  if (ReadPanel(QStringLiteral("p.idKXYPanel = ?"), idKXYPanel)) {
    // A panel the kernel lost keeps its name; the book window marks it.
    if (kernelName) current_.Name = *kernelName;
    RefreshUsers();
    return true;
  }
  if (!kernelName) {
    qCWarning(lcDb) << "XY panel" << idKXYPanel << "is not in the kernel; nothing to set up";
    // With IdXYPanel back at -1, a later PostPanel writes nothing instead of changing the panel
    // opened before.
    current_ = TXYPanelRow();
    users_.clear();
    return false;
  }
  {
    // Covers the panel row, its keys and its page; an exception before Commit leaves none of them
    // behind. The order matters: the page row stores the ids of the panel and of the keys, so it
    // comes last.
    TSqlChange change(Book());
    QSqlQuery insert = OpenSql(Book(), QStringLiteral("INSERT INTO XYPanel (idKXYPanel, Name) VALUES (?, ?)"),
                               {idKXYPanel, *kernelName});
    const int idXYPanel = insert.lastInsertId().toInt();
    insert.finish();
    QVariantList page{idXYPanel, QVariant(), kUserPageType};
    // Three leading values (panel, null user, page type) and twelve key ids make the 15 values the
    // insert below binds.
    for (int k = 0; k < kKeysPerPage; ++k) page.append(NewPanelKey(kUserKeyType));
    ExecSql(Book(),
            QStringLiteral("INSERT INTO PanelPage (idXYPanel, idUser, idPanelPageType, Key0, Key1, Key2, Key3, Key4, "
                           "Key5, Key6, Key7, Key8, Key9, Key10, Key11) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            page);
    change.Commit();
  }
  if (table_->Active()) table_->Refresh();
  // Reading the row back, rather than filling current_ by hand, also fetches the IP through the
  // join.
  if (!ReadPanel(QStringLiteral("p.idKXYPanel = ?"), idKXYPanel))
    throw EDatabaseError(QStringLiteral("The new XY panel cannot be read back"));
  RefreshUsers();
  return true;
}

// On false the previous panel and its users stay current, unlike OpenPanel, which clears both when
// it finds nothing.
bool TdmXYPanel::LocatePanel(int idXYPanel) {
  if (!table_->Active()) table_->Open(Book());
  if (!ReadPanel(QStringLiteral("p.idXYPanel = ?"), idXYPanel)) return false;
  RefreshUsers();
  return true;
}

int InsertPanelKey(const QSqlDatabase& book, std::optional<int> keyType) {
  QSqlQuery q = OpenSql(book, QStringLiteral("INSERT INTO PanelKey (idPanelKeyType) VALUES (?)"),
                        {keyType ? QVariant(*keyType) : QVariant()});
  const QVariant id = q.lastInsertId();
  // Without this check an invalid id would turn into 0 and be stored in a page as if it were a
  // key.
  if (!id.isValid()) throw EDatabaseError(QStringLiteral("The new panel key has no id"));
  return id.toInt();
}

int TdmXYPanel::NewPanelKey(std::optional<int> keyType) { return InsertPanelKey(Book(), keyType); }

// The list is emptied first, so without a current row it ends up empty rather than showing the
// last panel's users.
void TdmXYPanel::RefreshUsers() {
  users_.clear();
  if (current_.IdXYPanel < 0) return;
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT u.IdUser, u.UserName FROM XYPanelUsers pu INNER JOIN Users u ON "
                                       "u.IdUser = pu.idUser WHERE pu.idXYPanel = ? ORDER BY u.IdUser"),
                        {current_.IdXYPanel});
  while (q.next()) users_.emplace_back(q.value(0).toInt(), q.value(1).toString());
}

// Does nothing without a current row. The table is refreshed only if open, and only after the
// update succeeded, since a failure leaves by exception.
void TdmXYPanel::PostPanel() {
  if (current_.IdXYPanel < 0) return;
  ExecSql(Book(), QStringLiteral("UPDATE XYPanel SET Name = ?, Alias = ? WHERE idXYPanel = ?"),
          {current_.Name, current_.Alias, current_.IdXYPanel});
  if (table_->Active()) table_->Refresh();
}

}  // namespace talmaro
