// The rules of the XY panel setup: key pages, content lists and users.

#include "setup/book/XYPanelSetup.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmXYPanel.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

// The table and key column of each list; lines share one table.
struct TListTable {
  const char* Table;
  const char* Key;
};
// Inputs and outputs answer the same table and key, so a line has the same row for both lists:
// adding it for one list, or deleting it from one, counts for the other as well. A list number
// outside the four throws instead of reaching a statement.
TListTable ListTable(int list) {
  switch (list) {
    case xlInputs:
    case xlOutputs:
      return {"PanelLines", "idLogicLine"};
    case xlSalvos:
      return {"PanelSalvos", "idSalvo"};
    case xlMacros:
      return {"PanelMacros", "idMacro"};
    default:
      throw EDatabaseError(QStringLiteral("Unknown panel list %1").arg(list));
  }
}

// The page type whose keys act on the items of a list.
int KeyTypeOfList(int list) {
  switch (list) {
    case xlInputs:
      return xktInput;
    case xlOutputs:
      return xktOutput;
    case xlSalvos:
      return xktSalvo;
    // DeleteItem calls ListTable first, which throws on an unknown list, so what arrives here from
    // there is xlMacros.
    default:
      return xktMacro;
  }
}

// List reads the result by position, so each statement has to keep the column order id, name,
// alias, third column, Order. Rows with equal Order are sorted by id, which keeps the shown order
// stable for MoveItem. COALESCE turns a line without a type into type 0; a NULL would fail both
// type conditions and the line would vanish from both lists, while as 0 it appears on both.
QString ListSql(int list) {
  switch (list) {
    case xlInputs:
    case xlOutputs:
      return QStringLiteral(
                 "SELECT pl.idLogicLine, l.Name, l.Alias, t.Description, pl.[Order] FROM PanelLines pl "
                 "INNER JOIN LogicLines l ON l.IdLogicLine = pl.idLogicLine LEFT JOIN LogicLineTypes t ON "
                 "t.IdLogicLineType = l.IdLogicLineType WHERE pl.idXYPanel = ? AND pl.idUser = ? AND ") +
             (list == xlInputs ? QStringLiteral("COALESCE(l.IdLogicLineType, 0) NOT IN (2, 5)")
                               : QStringLiteral("COALESCE(l.IdLogicLineType, 0) <> 1")) +
             QStringLiteral(" ORDER BY pl.[Order], pl.idLogicLine");
    case xlSalvos:
      return QStringLiteral(
          "SELECT ps.idSalvo, s.Name, s.Alias, s.AskConfirmation, ps.[Order] FROM PanelSalvos ps INNER JOIN "
          "Salvos s ON s.IdSalvo = ps.idSalvo WHERE ps.idXYPanel = ? AND ps.idUser = ? ORDER BY ps.[Order], "
          "ps.idSalvo");
    case xlMacros:
      return QStringLiteral(
          "SELECT pm.idMacro, m.Name, m.Alias, m.AskConfirmation, pm.[Order] FROM PanelMacros pm INNER JOIN "
          "Macros m ON m.IdMacro = pm.idMacro WHERE pm.idXYPanel = ? AND pm.idUser = ? ORDER BY pm.[Order], "
          "pm.idMacro");
    default:
      throw EDatabaseError(QStringLiteral("Unknown panel list %1").arg(list));
  }
}

// "Key0, Key1, ... Key11"
QString KeyColumns() {
  // LoadKeys, RemoveUser and AddUser all depend on this order: key n is read from, or bound to,
  // the n-th of these columns.
  QStringList keys;
  for (int k = 0; k < kXYPanelKeys; ++k) keys << QStringLiteral("Key%1").arg(k);
  return keys.join(QStringLiteral(", "));
}

// The ids of the keys on a user's pages of one page type.
QString KeysOfUserPages() {
  // Each of the twelve SELECTs has three placeholders (panel, user, page type), so a statement
  // using this text needs 36 values for it, in that order. UNION folds the twelve columns into the
  // one column that IN expects.
  QStringList parts;
  for (int k = 0; k < kXYPanelKeys; ++k)
    parts << QStringLiteral("SELECT Key%1 FROM PanelPage WHERE idXYPanel = ? AND idUser = ? AND idPanelPageType = ?")
                 .arg(k);
  return parts.join(QStringLiteral(" UNION "));
}

// Supplies the values for KeysOfUserPages: a group of three repeated twelve times gives its 36
// bindings.
QVariantList Repeat(const QVariantList& values, int times) {
  QVariantList out;
  for (int i = 0; i < times; ++i) out += values;
  return out;
}

}  // namespace

const std::vector<int>& XYInputLineTypes() {
  static const std::vector<int> types{1, 3, 4, 5, 6, 7, 8};
  return types;
}

const std::vector<int>& XYOutputLineTypes() {
  static const std::vector<int> types{2, 3, 4, 5, 6, 7, 8};
  return types;
}

int XYPageTypeOfPage(int page) {
  switch (page) {
    case 5:
      return xptInputs;
    case 6:
      return xptOutputs;
    case 7:
      return xptSalvos;
    case 8:
      return xptMacros;
    case 9:
      return xptIdle;
    case 10:
      return xptUser;
    default:
      return 0;
  }
}

// An idle page answers no type because its keys can hold different kinds of action, so the type is
// set key by key. Page types after xptUser are numbered one higher than their key type: xptUser +
// 1 answers xptUser.
std::optional<int> XYKeyTypeOfPageType(int pageType) {
  if (pageType == xptIdle) return std::nullopt;
  if (pageType > xptUser) return pageType - 1;
  return pageType;
}

// A key without an action gets image 0 even when it has a type, which is the state EmptyKey leaves
// behind on a page that is not idle.
int XYKeyImage(const TXYPanelKey& key) { return key.Action != 0 ? key.Type : 0; }

TXYPanelSetup::TXYPanelSetup(QSqlDatabase book, int idXYPanel) : book_(std::move(book)), panel_(idXYPanel) {}

QString TXYPanelSetup::ActionText(int type, int id) const {
  static const char* const sql[] = {
      "SELECT Name FROM Salvos WHERE IdSalvo = ?",         "SELECT Name FROM Macros WHERE IdMacro = ?",
      "SELECT Name FROM LogicLines WHERE IdLogicLine = ?", "SELECT Name FROM LogicLines WHERE IdLogicLine = ?",
      "SELECT UserName FROM Users WHERE IdUser = ?",
  };
  // The statements above stand in the order of the key types from xktSalvo to xktUser, and the
  // type less one is the index. This test keeps the index inside the array; an untyped key (0)
  // gets an empty text.
  if (type < xktSalvo || type > xktUser) return {};
  return SqlValue(book_, QString::fromLatin1(sql[type - 1]), {id}).toString();
}

// Everything is reset before the page is looked up, so after a failed load no key has an IdKey,
// and AssignKey and EmptyKey refuse to write instead of changing keys of the page loaded before.
bool TXYPanelSetup::LoadKeys(int pageType) {
  // Kept so that AssignKey and EmptyKey can load the same page again after writing.
  pageType_ = pageType;
  page_ = -1;
  keys_.fill(TXYPanelKey());
  const QString select = QStringLiteral("SELECT IdPanelPage, ") + KeyColumns() +
                         QStringLiteral(" FROM PanelPage WHERE idXYPanel = ? AND idPanelPageType = ?");
  // The page of type xptUser is looked up by panel alone, in keeping with AddUser, which creates
  // no such page for a user. Other pages are looked up for the current user as well. Should
  // several match, the one with the lowest IdPanelPage is taken.
  QSqlQuery page =
      pageType == xptUser
          ? OpenSql(book_, select + QStringLiteral(" ORDER BY IdPanelPage"), {panel_, pageType})
          : OpenSql(book_, select + QStringLiteral(" AND idUser = ? ORDER BY IdPanelPage"), {panel_, pageType, user_});
  if (!page.next()) {
    qCWarning(lcBookEdit) << "XY panel" << panel_ << "has no page of type" << pageType << "for user" << user_;
    return false;
  }
  page_ = page.value(0).toInt();
  for (int n = 0; n < kXYPanelKeys; ++n) {
    // Column 0 holds IdPanelPage, so key n stands in column n + 1.
    const QVariant idKey = page.value(n + 1);
    if (idKey.isNull()) continue;
    QSqlQuery key = OpenSql(book_,
                            QStringLiteral("SELECT k.IdKey, k.idPanelKeyType, k.idAction, t.Name FROM PanelKey k "
                                           "LEFT JOIN PanelKeyType t ON t.idPanelKeyType = k.idPanelKeyType WHERE "
                                           "k.IdKey = ?"),
                            {idKey});
    if (!key.next()) {
      qCWarning(lcBookEdit) << "panel page" << page_ << "names the missing key" << idKey.toInt();
      continue;
    }
    TXYPanelKey& k = keys_[static_cast<size_t>(n)];
    // IdKey is filled in before the type is tested, so a key that has a row but no type yet can
    // still be assigned.
    k.IdKey = key.value(0).toInt();
    // A NULL type, or one without a name in PanelKeyType, leaves the key at its defaults: it
    // counts as untyped and without action even if idAction holds a value.
    if (key.value(1).isNull() || key.value(3).isNull()) continue;
    k.Type = key.value(1).toInt();
    k.Action = key.value(2).toInt();
    k.TypeText = key.value(3).toString();
    if (k.Action != 0) k.ActionText = ActionText(k.Type, k.Action);
  }
  return true;
}

int TXYPanelSetup::KeyType(int n) const {
  if (n < 0 || n >= kXYPanelKeys) return 0;
  return keys_[static_cast<size_t>(n)].Type;
}

// Table and column names can't be bound as values, so they are put into the text from the
// constants of ListTable, while the ids are bound. For lines this looks at PanelLines without the
// type condition of ListSql, so a line can be in the list here and yet not be shown by List.
bool TXYPanelSetup::InList(int list, int id) const {
  const TListTable t = ListTable(list);
  return SqlValue(book_,
                  QStringLiteral("SELECT count(*) FROM %1 WHERE idXYPanel = ? AND idUser = ? AND %2 = ?")
                      .arg(QLatin1String(t.Table), QLatin1String(t.Key)),
                  {panel_, user_, id})
             .toInt() > 0;
}

void TXYPanelSetup::AddListRow(int list, int id, int order) {
  const TListTable t = ListTable(list);
  ExecSql(book_,
          QStringLiteral("INSERT INTO %1 (idXYPanel, idUser, %2, [Order]) VALUES (?, ?, ?, ?)")
              .arg(QLatin1String(t.Table), QLatin1String(t.Key)),
          {panel_, user_, id, order});
}

void TXYPanelSetup::AddLine(int line, int list) {
  // A line added by a key goes after the rows of the list its key stands
  // for, as "Add Item" places it.
  if (InList(list, line)) return;
  // With three rows shown, the new line gets Order 4.
  AddListRow(list, line, static_cast<int>(List(list).size()) + 1);
}

// Writes the type and action of key n and, for a salvo, macro or line, also puts the item on the
// user's matching list, so that the key's item is found there too. Needs a page loaded by
// LoadKeys, because the key row is found through keys_.
bool TXYPanelSetup::AssignKey(int n, int type, int idAction) {
  if (n < 0 || n >= kXYPanelKeys || keys_[static_cast<size_t>(n)].IdKey == 0) {
    qCWarning(lcBookEdit) << "key" << n + 1 << "of panel page" << page_ << "has no key row; nothing assigned";
    return false;
  }
  {
    // The key and its list row belong to one change. The block ends that change before LoadKeys
    // reads the page back.
    TSqlChange change(book_);
    ExecSql(book_, QStringLiteral("UPDATE PanelKey SET idPanelKeyType = ?, idAction = ? WHERE IdKey = ?"),
            {type, idAction, keys_[static_cast<size_t>(n)].IdKey});
    // Without a user (a negative user_) there is no list to extend, and just the key row is
    // written.
    if (user_ >= 0) {
      switch (type) {
        case xktSalvo:
        case xktMacro: {
          const int list = type == xktSalvo ? xlSalvos : xlMacros;
          if (!InList(list, idAction)) AddListRow(list, idAction, static_cast<int>(List(list).size()) + 1);
          break;
        }
        case xktInput:
          AddLine(idAction, xlInputs);
          break;
        case xktOutput:
          AddLine(idAction, xlOutputs);
          break;
        default:
          break;
      }
    }
    change.Commit();
  }
  // Reading back from the database also refreshes the type and action texts, which the UPDATE does
  // not supply.
  LoadKeys(pageType_);
  return true;
}

bool TXYPanelSetup::EmptyKey(int n) {
  if (n < 0 || n >= kXYPanelKeys || keys_[static_cast<size_t>(n)].IdKey == 0) return false;
  const int id = keys_[static_cast<size_t>(n)].IdKey;
  // A key on an idle page loses its type too, since there the type came with the action. On other
  // pages the type stays, so the key remains ready for an item of the page's kind.
  if (pageType_ == xptIdle)
    ExecSql(book_, QStringLiteral("UPDATE PanelKey SET idPanelKeyType = NULL, idAction = 0 WHERE IdKey = ?"), {id});
  else
    ExecSql(book_, QStringLiteral("UPDATE PanelKey SET idAction = 0 WHERE IdKey = ?"), {id});
  LoadKeys(pageType_);
  return true;
}

std::vector<TXYListItem> TXYPanelSetup::List(int list) const {
  std::vector<TXYListItem> items;
  QSqlQuery q = OpenSql(book_, ListSql(list), {panel_, user_});
  const bool lines = list == xlInputs || list == xlOutputs;
  while (q.next()) {
    TXYListItem item;
    item.Id = q.value(0).toInt();
    item.Name = q.value(1).toString();
    item.Alias = q.value(2).toString();
    // For lines this is the name of the line type; for salvos and macros it is the AskConfirmation
    // flag as text, where NULL reads as "False".
    item.Third =
        lines ? q.value(3).toString() : (q.value(3).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    item.Order = q.value(4).toInt();
    items.push_back(std::move(item));
  }
  return items;
}

void TXYPanelSetup::AddItems(int list, const std::vector<int>& ids) {
  TSqlChange change(book_);
  // Counted once before the first insert, since the position in ids is added to it. With five rows
  // and ids 7, 8, 9, of which 8 is already listed, 7 gets Order 5 and 9 gets Order 7: a skipped id
  // leaves a gap, which does no harm to the sorting. An id given twice is inserted once, because
  // InList finds the first insert.
  const int before = static_cast<int>(List(list).size());
  for (size_t i = 0; i < ids.size(); ++i)
    if (!InList(list, ids[i])) AddListRow(list, ids[i], before + static_cast<int>(i));
  change.Commit();
}

// Takes the item off the user's list and off the keys that trigger it, in one change, so that no
// key of these pages keeps pointing to an item the list no longer has.
void TXYPanelSetup::DeleteItem(int list, int id) {
  const TListTable t = ListTable(list);
  const int keyType = KeyTypeOfList(list);
  TSqlChange change(book_);
  ExecSql(book_,
          QStringLiteral("DELETE FROM %1 WHERE idXYPanel = ? AND idUser = ? AND %2 = ?")
              .arg(QLatin1String(t.Table), QLatin1String(t.Key)),
          {panel_, user_, id});
  // Clears the keys on the pages of the item's own kind. The key type is bound as the page type as
  // well, so the two numbers have to agree for these kinds. Testing the type beside the id matters
  // because ids of different tables overlap: deleting macro 7 must leave a key for salvo 7 alone.
  // The NULL action is read as 0 by LoadKeys.
  ExecSql(
      book_,
      QStringLiteral("UPDATE PanelKey SET idAction = NULL WHERE idAction = ? AND idPanelKeyType = ? AND IdKey IN (") +
          KeysOfUserPages() + QStringLiteral(")"),
      QVariantList{id, keyType} + Repeat({panel_, user_, keyType}, kXYPanelKeys));
  // The same for the user's idle pages, where the type is cleared along with the action, as
  // EmptyKey does.
  ExecSql(book_,
          QStringLiteral("UPDATE PanelKey SET idAction = NULL, idPanelKeyType = NULL WHERE idAction = ? AND "
                         "idPanelKeyType = ? AND IdKey IN (") +
              KeysOfUserPages() + QStringLiteral(")"),
          QVariantList{id, keyType} + Repeat({panel_, user_, int(xptIdle)}, kXYPanelKeys));
  change.Commit();
}

// Answers the index where the item stands afterwards, so the caller can keep it selected. At
// either end of the list, with an index out of range or with fewer than two rows, nothing is
// written and the index comes back unchanged.
int TXYPanelSetup::MoveItem(int list, int index, bool up) {
  const std::vector<TXYListItem> items = List(list);
  const int other = up ? index - 1 : index + 1;
  const int count = static_cast<int>(items.size());
  if (count < 2 || index < 0 || index >= count || other < 0 || other >= count) return index;
  const TListTable t = ListTable(list);
  const QString sql = QStringLiteral("UPDATE %1 SET [Order] = ? WHERE (idXYPanel = ?) and (IdUser = ?) and (%2 = ?)")
                          .arg(QLatin1String(t.Table), QLatin1String(t.Key));
  const TXYListItem& a = items[static_cast<size_t>(index)];
  const TXYListItem& b = items[static_cast<size_t>(other)];
  TSqlChange change(book_);
  // The list arrives sorted by Order, so a neighbour that is not greater means a tie: 1, 2, 2 is
  // not distinct, 1, 2, 5 is.
  const bool distinct = std::adjacent_find(items.begin(), items.end(), [](const TXYListItem& x, const TXYListItem& y) {
                          return x.Order >= y.Order;
                        }) == items.end();
  if (distinct) {
    // Exchanging the two values is enough here and leaves the other rows untouched: with Orders 0,
    // 1, 4, moving the last row up gives it 1 and its neighbour 4.
    ExecSql(book_, sql, {b.Order, panel_, user_, a.Id});
    ExecSql(book_, sql, {a.Order, panel_, user_, b.Id});
  } else {
    // Rows of one Order (an item added by a key and one by "Add Item" after
    // it, or after a deletion) would exchange nothing, or pass a third row:
    // the list is numbered anew in the order shown, the two exchanged.
    std::vector<int> ids;
    for (const TXYListItem& item : items) ids.push_back(item.Id);
    std::swap(ids[static_cast<size_t>(index)], ids[static_cast<size_t>(other)]);
    // Numbers from 0 without gaps: rows A, B, C with Orders 3, 3, 4 and B moved up become B 0, A
    // 1, C 2. The next move then finds distinct values.
    for (size_t i = 0; i < ids.size(); ++i) ExecSql(book_, sql, {static_cast<int>(i), panel_, user_, ids[i]});
  }
  change.Commit();
  return other;
}

// Answers the users assigned to the panel or, with assigned false, the remaining ones, so the two
// calls together split the user table. The LEFT JOIN keeps users without an access profile, with
// an empty priority.
std::vector<TXYPanelSetup::TUserRow> TXYPanelSetup::PanelUsers(const QSqlDatabase& book, int idXYPanel, bool assigned) {
  std::vector<TUserRow> rows;
  QSqlQuery q = OpenSql(book,
                        QStringLiteral("SELECT u.IdUser, u.UserName, a.OperatePriority FROM Users u LEFT JOIN "
                                       "AccessProfile a ON a.IdAccessProfile = u.IdAccessProfile WHERE u.IdUser ") +
                            (assigned ? QStringLiteral("IN") : QStringLiteral("NOT IN")) +
                            QStringLiteral(" (SELECT pu.idUser FROM XYPanelUsers pu WHERE pu.idXYPanel = ?) ORDER BY "
                                           "u.UserName, u.IdUser"),
                        {idXYPanel});
  while (q.next()) rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
  return rows;
}

// Assigns the user and builds the full set of pages LoadKeys expects: one page per page type
// except xptUser, each with twelve key rows of its own. With five such page types that makes 60
// keys. All of it is one change.
void TXYPanelSetup::AddUser(const QSqlDatabase& book, int idXYPanel, int idUser) {
  TSqlChange change(book);
  ExecSql(book, QStringLiteral("INSERT INTO XYPanelUsers (idXYPanel, idUser) VALUES (?, ?)"), {idXYPanel, idUser});
  std::vector<int> pageTypes;
  {
    // The page types are collected first and the query goes out of scope before the inserts begin.
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT IdPanelPageType FROM PanelPageType ORDER BY IdPanelPageType"));
    while (q.next())
      if (q.value(0).toInt() != xptUser) pageTypes.push_back(q.value(0).toInt());
  }
  // The fifteen placeholders are three for panel, user and page type plus twelve for the keys.
  // They are written out by hand, so they have to be changed together with kXYPanelKeys.
  const QString insertPage = QStringLiteral("INSERT INTO PanelPage (idXYPanel, idUser, idPanelPageType, ") +
                             KeyColumns() + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int pageType : pageTypes) {
    const std::optional<int> keyType = XYKeyTypeOfPageType(pageType);
    QVariantList page{idXYPanel, idUser, pageType};
    for (int k = 0; k < kXYPanelKeys; ++k) {
      // The keys are created before their page, because the page row stores their ids.
      page.append(InsertPanelKey(book, keyType));
    }
    ExecSql(book, insertPage, page);
  }
  change.Commit();
}

std::vector<TKernelXYPanel> AvailableKernelXYPanels(const QSqlDatabase& book) {
  std::vector<TKernelXYPanel> rows;
  // The inner IS NOT NULL is needed: a single NULL among the used ids would make NOT IN true for
  // no row, and the list would come out empty.
  QSqlQuery q =
      OpenSql(book, QStringLiteral("SELECT IDKXYPANEL, Name, IP, MASK, Gateway, PanelModel FROM XYPANELS WHERE "
                                   "IDKXYPANEL NOT IN (SELECT idKXYPanel FROM XYPanel WHERE idKXYPanel IS NOT "
                                   "NULL) ORDER BY Name, IDKXYPANEL"));
  while (q.next())
    rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toString()});
  return rows;
}

// Removes the page row alone. Its keys stay behind for the caller to delete, as RemoveUser does.
void DeletePanelPage(const QSqlDatabase& book, int idPanelPage) {
  ExecSql(book, QStringLiteral("DELETE FROM PanelPage WHERE IdPanelPage = ?"), {idPanelPage});
}

void DeletePanelKey(const QSqlDatabase& book, int idKey) {
  ExecSql(book, QStringLiteral("DELETE FROM PanelKey WHERE IdKey = ?"), {idKey});
}

// Undoes AddUser: deletes the user's pages on this panel, the keys those pages name and the
// assignment itself, in one change.
void TXYPanelSetup::RemoveUser(const QSqlDatabase& book, int idXYPanel, int idUser) {
  std::vector<std::pair<int, std::vector<int>>> pages;
  {
    QSqlQuery q = OpenSql(book,
                          QStringLiteral("SELECT IdPanelPage, ") + KeyColumns() +
                              QStringLiteral(" FROM PanelPage WHERE idXYPanel = ? AND idUser = ?"),
                          {idXYPanel, idUser});
    // The key ids have to be gathered before anything is deleted, since the page row is where they
    // are read from.
    while (q.next()) {
      std::vector<int> keys;
      for (int k = 0; k < kXYPanelKeys; ++k)
        if (!q.value(k + 1).isNull()) keys.push_back(q.value(k + 1).toInt());
      pages.emplace_back(q.value(0).toInt(), std::move(keys));
    }
  }
  TSqlChange change(book);
  for (const auto& [page, keys] : pages) {
    // The page goes before its keys, so at no point does a page name a key that has already been
    // deleted.
    DeletePanelPage(book, page);
    for (int key : keys) DeletePanelKey(book, key);
  }
  ExecSql(book, QStringLiteral("DELETE FROM XYPanelUsers WHERE (idXYPanel = ?) and (idUser = ?)"), {idXYPanel, idUser});
  change.Commit();
}

}  // namespace talmaro
