/*
 * Reads and writes access profiles and their masks in the kernel database and works out which
 * profiles and priorities apply to a user. The program the module was made for decides whether
 * operate or setup masks are loaded and which of the two grant tests is used, so both always
 * match. Profiles are read in two steps, first the row and then its masks, and the list builder
 * repeats this for each distinct id a book table names. Saving writes the profile row first and
 * then replaces the operate masks as one change. The kernel can be reached directly or, when
 * saving, as a database attached to the book connection.
 */
#include "database/udmAccessProfile.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// A Boolean column: -1/0 as the programs write them; any other non-zero
// number, and the word "true", read as true; null as false.
bool AsBool(const QVariant& v) {
  // Tested first, so that a null is false whatever type the column reports.
  if (v.isNull()) return false;
  // Text is true for "true" in any case or for a whole number other than zero: " True " and "-1"
  // are true, while "yes" converts to 0 and is false.
  if (v.typeId() == QMetaType::QString)
    return v.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toInt() != 0;
  return v.toLongLong() != 0;
}

// The answer is one of two fixed names, so it can go into the SQL without passing CheckIdentifier.
QString MaskTable(bool operate) { return operate ? QStringLiteral("OperateMasks") : QStringLiteral("SetupMasks"); }

// Table names cannot be bound: only plain identifiers are accepted.
void CheckIdentifier(const QString& name) {
  // Letters, digits and underscores, not starting with a digit: "Macros" passes, while "Macros m"
  // is refused because of the space.
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!identifier.match(name).hasMatch()) throw EDatabaseError(QStringLiteral("Invalid table name: ") + name);
}

}  // namespace

TdmAccessProfile::TdmAccessProfile(TSecurityProgram program, TdmSQLEngine* engine, QObject* parent)
    : QObject(parent), program_(program), engine_(engine) {}

TdmAccessProfile::~TdmAccessProfile() = default;

TdmSQLEngine& TdmAccessProfile::Engine() const { return RequireEngine(engine_); }

// ---------------------------------------------------------------------------
// Reading profiles

std::optional<TAccessProfile> TdmAccessProfile::ReadProfileRow(int id) {
  // SetupPriority is not read; SaveAccessProfile likewise does not take it from the profile but
  // writes 1.
  QSqlQuery q = OpenSql(Engine().ConnKernel(),
                        QStringLiteral("SELECT IdAccessProfile, Active, IgnorePermission, OperatePriority "
                                       "FROM AccessProfile WHERE IdAccessProfile = ?"),
                        {id});
  if (!q.next()) return std::nullopt;
  TAccessProfile p;
  p.Id = q.value(0).toInt();
  p.Active = AsBool(q.value(1));
  p.IgnorePermission = AsBool(q.value(2));
  p.OperatePriority = q.value(3).toInt();
  q.finish();
  return p;
}

std::unique_ptr<TAccessProfile> TdmAccessProfile::GetAccessProfile(int id, bool allowDefault) {
  auto profile = std::make_unique<TAccessProfile>();
  std::optional<TAccessProfile> row = ReadProfileRow(id);
  if (!row) {
    // An object may name a profile that is gone. It reads as a profile
    // without masks, which refuses nobody; nothing is added to the table.
    profile->Id = allowDefault ? 1 : id;
    return profile;
  }
  *profile = std::move(*row);
  // Only the list of the running program is filled; the other list of the profile stays empty, so
  // a grant test for the other program must not be run on this object.
  const bool operate = program_ == TSecurityProgram::Control;
  TMaskList& list = operate ? profile->OperateList : profile->SetupList;
  // The left join keeps a mask id whose Masks row is gone, with an empty name, so the profile does
  // not lose a mask without notice. Rows come in id order, and each item also receives its
  // position, the current count of the list.
  QSqlQuery q =
      OpenSql(Engine().ConnKernel(),
              QStringLiteral("SELECT d.IdMask, m.IdAccessProfile FROM %1 d LEFT JOIN Masks m ON m.IdMask = d.IdMask "
                             "WHERE d.IdAccessProfile = ? ORDER BY d.IdMask")
                  .arg(MaskTable(operate)),
              {id});
  while (q.next()) list.AddSorted(TMask(list.Count(), q.value(1).toString(), q.value(0).toInt()));
  q.finish();
  return profile;
}

int TdmAccessProfile::GetUserProfileId(int userId) {
  QSqlQuery q =
      OpenSql(Engine().ConnKernel(), QStringLiteral("SELECT IdAccessProfile FROM Users WHERE IdUser = ?"), {userId});
  // A null profile id converts to 0, so 0 means a user without a profile and -1 means no such
  // user.
  const int id = q.next() ? q.value(0).toInt() : -1;
  q.finish();
  return id;
}

namespace {

void AddIds(QSqlQuery q, TListInteger& list) {
  while (q.next())
    if (!q.value(0).isNull()) list.AddUnique(q.value(0).toInt());
  // The list is not cleared beforehand, so a caller can pass the same list to GetUserMasks and
  // then GetUserGroupMasks and get the union, each id once.
  q.finish();
}

}  // namespace

void TdmAccessProfile::GetUserMasks(int userId, bool operate, TListInteger& list) {
  AddIds(OpenSql(Engine().ConnKernel(),
                 QStringLiteral("SELECT DISTINCT o.IdMask FROM Users u, %1 o "
                                "WHERE u.IdAccessProfile = o.IdAccessProfile AND u.IdUser = ?")
                     .arg(MaskTable(operate)),
                 {userId}),
         list);
}

// The groups are joined through AccessProfile as well, so a group adds masks only while its
// profile row exists; a user in several groups gets the masks of them all.
void TdmAccessProfile::GetUserGroupMasks(int userId, bool operate, TListInteger& list) {
  AddIds(OpenSql(Engine().ConnKernel(),
                 QStringLiteral("SELECT DISTINCT o.IdMask FROM AccessProfile a, UsersGroup ug, Groups g, %1 o "
                                "WHERE ug.IdGroup = g.IdGroup AND g.IdAccessProfile = a.IdAccessProfile "
                                "AND a.IdAccessProfile = o.IdAccessProfile AND ug.IdUser = ?")
                     .arg(MaskTable(operate)),
                 {userId}),
         list);
}

void TdmAccessProfile::BuildAllowedProfileList(TSortProfileList& list, const QString& tableName,
                                               const TSecurity& security) {
  // Checked before anything is read, because the name is joined into the book query as text.
  CheckIdentifier(tableName);
  // The ids first, so that the book query is finished before the kernel is
  // read; each profile is read and tested once however many rows name it.
  std::vector<int> ids;
  {
    QSqlQuery q = OpenSql(Engine().ConnBook(), QStringLiteral("SELECT DISTINCT IdAccessProfile FROM ") + tableName);
    while (q.next()) ids.push_back(q.value(0).toInt());
    q.finish();
  }
  // Must be the same choice GetAccessProfile makes, since the grant test below reads the mask list
  // which that method filled.
  const bool operate = program_ == TSecurityProgram::Control;
  for (int id : ids) {
    // A null id has become 0 by now and is skipped with it. The lookup in the list also passes
    // over profiles that were there before the call, so lists of several tables can be gathered in
    // one.
    if (id == 0 || list.FindProfile(id) >= 0) continue;
    // Without the default, a missing profile keeps its own id, so it is tested under the id the
    // book names.
    std::unique_ptr<TAccessProfile> profile = GetAccessProfile(id, false);
    // A granted profile is handed over to the list item; a refused one is destroyed at the end of
    // this turn.
    if (operate ? security.OperateGrants(*profile) : security.SetupGrants(*profile))
      list.Add(TSortProfileItem(id, std::move(profile)));
  }
}

void TdmAccessProfile::DeleteAccessProfile(int id) {
  ExecSql(Engine().ConnKernel(), QStringLiteral("DELETE FROM AccessProfile WHERE IdAccessProfile = ?"), {id});
}

// ---------------------------------------------------------------------------
// The profile dialog's masks

QList<TMaskEntry> TdmAccessProfile::ReadMasks(TMaskQuery query, int profileId) {
  // Picks the mask table for the four profile queries; for tbMasks the value is not used.
  const bool operate = query == qryOperateMasks || query == qryAvaliableOperateMasks;
  QString sql;
  QVariantList values{profileId};
  switch (query) {
    case qryOperateMasks:
    case qrySetupMasks:
      sql = QStringLiteral(
                "SELECT M.IdMask, M.IdAccessProfile FROM %1 SM, Masks M "
                "WHERE SM.IdAccessProfile = ? AND SM.IdMask = M.IdMask ORDER BY M.IdMask")
                .arg(MaskTable(operate));
      break;
    case qryAvaliableOperateMasks:
    case qryAvaliableSetupMasks:
      // The complement of the case above: for one profile the two queries together give every mask
      // once, which lets the dialog move masks between two list boxes.
      sql = QStringLiteral(
                "SELECT M.IdMask, M.IdAccessProfile FROM Masks M WHERE M.IdMask NOT IN "
                "(SELECT SM.IdMask FROM %1 SM WHERE SM.IdAccessProfile = ?) ORDER BY M.IdMask")
                .arg(MaskTable(operate));
      break;
    case tbMasks:
      sql = QStringLiteral("SELECT M.IdMask, M.IdAccessProfile FROM Masks M ORDER BY M.IdMask");
      // This statement has no placeholder, so the profile id must not be passed along as a value.
      values.clear();
      break;
  }
  QList<TMaskEntry> masks;
  QSqlQuery q = OpenSql(Engine().ConnKernel(), sql, values);
  while (q.next()) masks.append({q.value(0).toInt(), q.value(1).toString()});
  q.finish();
  return masks;
}

// ---------------------------------------------------------------------------
// Writing

bool TdmAccessProfile::SaveAccessProfile(TAccessProfile& profile, const QList<int>& maskIds, bool onBook) {
  TdmSQLEngine& engine = Engine();
  // The mask rewrite and the update of an existing row use this connection; a new row is inserted
  // through the kernel connection in either case.
  const QSqlDatabase db = onBook ? engine.ConnBook() : engine.ConnKernel();
  // On the book connection the kernel's tables are those of the attached
  // kernel.
  const QString kernel = onBook ? QStringLiteral("Kernel.") : QString();
  try {
    // Id 0 marks a profile that has no row yet. An update whose id matches no row raises no error,
    // so the masks are then written all the same.
    if (profile.Id != 0) {
      ExecSql(db,
              QStringLiteral("UPDATE %1AccessProfile SET Active = ?, IgnorePermission = ?, OperatePriority = ?, "
                             "SetupPriority = 1 WHERE IdAccessProfile = ?")
                  .arg(kernel),
              {SqlBool(profile.Active), SqlBool(profile.IgnorePermission), profile.OperatePriority, profile.Id});
    } else {
      // The insert has to come before the mask change opens: once the book connection has written
      // to the attached kernel, SQLite lets no second connection write to that file until the
      // change ends. The profile's own flags are not used here.
      QSqlQuery q = OpenSql(engine.ConnKernel(),
                            QStringLiteral("INSERT INTO AccessProfile (Active, IgnorePermission, OperatePriority, "
                                           "SetupPriority) VALUES (?, ?, ?, 1)"),
                            {SqlBool(true), SqlBool(false), profile.OperatePriority});
      const int id = q.lastInsertId().toInt();
      q.finish();
      // No id came back, so there is nothing the masks could be attached to.
      if (id == 0) return false;
      profile.Id = id;
    }
  } catch (const EDatabaseError& e) {
    // The profile could not be written: its masks are left alone too.
    qCWarning(lcDb) << "Access profile" << profile.Id << "not written:" << e.Message();
    return false;
  }
  // Repeated ids are dropped and the first place is kept: 3, 5, 3 becomes 3, 5, so a mask gets one
  // row.
  QList<int> ids;
  for (int id : maskIds)
    if (!ids.contains(id)) ids.append(id);
  // All or nothing: a rewrite stopped after the delete would leave the
  // profile without masks, which refuses nobody.
  TSqlChange change(db);
  ExecSql(db, QStringLiteral("DELETE FROM %1OperateMasks WHERE IdAccessProfile = ?").arg(kernel), {profile.Id});
  for (int id : ids)
    ExecSql(db, QStringLiteral("INSERT INTO %1OperateMasks (IdAccessProfile, IdMask) VALUES (?, ?)").arg(kernel),
            {profile.Id, id});
  // An error in the delete or in an insert leaves before this line, so the change is not committed
  // and the old masks stay.
  change.Commit();
  return true;
}

int TdmAccessProfile::GetUserPriority(int userId, const QString& fieldName, bool useMax) {
  // The column cannot be bound: only the two priority columns are accepted.
  QString field;
  // The accepted spelling goes into the SQL, not the caller's text; upper and lower case do not
  // matter in the comparison.
  for (const QString& known : {QStringLiteral("OperatePriority"), QStringLiteral("SetupPriority")})
    if (fieldName.compare(known, Qt::CaseInsensitive) == 0) field = known;
  if (field.isEmpty()) throw EDatabaseError(QStringLiteral("Invalid priority column: ") + fieldName);
  const QSqlDatabase db = Engine().ConnKernel();
  // An aggregate over no rows gives one null row, so a user without a profile counts 0 here.
  const int own = SqlValue(db,
                           QStringLiteral("SELECT %1(a.%2) FROM AccessProfile a, Users u "
                                          "WHERE u.IdAccessProfile = a.IdAccessProfile AND u.IdUser = ?")
                               .arg(useMax ? QStringLiteral("MAX") : QStringLiteral("MIN"), field),
                           {userId})
                      .toInt();
  // The groups always count with their smallest value, whatever useMax says.
  const int groups = SqlValue(db,
                              QStringLiteral("SELECT MIN(a.%1) FROM AccessProfile a, UsersGroup ug, Groups g "
                                             "WHERE ug.IdGroup = g.IdGroup AND g.IdAccessProfile = a.IdAccessProfile "
                                             "AND ug.IdUser = ?")
                                  .arg(field),
                              {userId})
                         .toInt();
  // With an own priority of 3 and groups of 5 and 2, the groups give 2 and the result is 3.
  // Without an own profile the same groups give 2.
  return std::max(own, groups);
}

int InsertOwnAccessProfile(const QSqlDatabase& kernel) {
  QSqlQuery q = OpenSql(kernel, QStringLiteral("INSERT INTO AccessProfile (Active, IgnorePermission, OperatePriority, "
                                               "SetupPriority) VALUES (0, 0, 1, 1)"));
  const int id = q.lastInsertId().toInt();
  // The new id is stored by the caller as the profile of a user or group, so a missing one is an
  // error here and not a value to pass on.
  if (id <= 0) throw EDatabaseError(QStringLiteral("The new access profile got no id"));
  return id;
}

}  // namespace talmaro
