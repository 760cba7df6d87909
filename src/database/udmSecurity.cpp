/*
 * Checks logons, loads the permissions of the current user and backs the editing of groups,
 * members and masks, with its queries going to the kernel database. LoadUser finds the id,
 * replaces CurrentSecurity and branches on the program kind to load masks and, where books are
 * listed, AllowedProfiles. Editing starts with OpenTables, because the posting methods and the
 * member list work on the models it makes. The current group row ties these together: moving it
 * filters the membership table and reruns the member query while that view is shown. Table edits
 * wait for a checked post, while RemoveUserFromGroup writes at once.
 */
#include "database/udmSecurity.h"

#include <pwd.h>
#include <unistd.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <vector>

#include "common/LoadProgress.h"
#include "common/PasswordScrambler.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// The longest account name the logon takes (a buffer of 129 characters
// with its terminating zero).
constexpr int kMaxAccountName = 128;

// The administrators' group.
constexpr int kAdminGroup = 1;

}  // namespace

// The hook keeps the question rather than a module pointer, so it can be handed out before a
// module exists and cannot be left holding a deleted one.
std::function<void(int idAccessProfile)> AccessProfileDeleter(std::function<TdmSecurity*()> security) {
  return [security = std::move(security)](int idAccessProfile) {
    if (TdmSecurity* s = security ? security() : nullptr) s->AccessProfiles().DeleteAccessProfile(idAccessProfile);
  };
}

// The engine is neither owned nor checked here; Engine() passes it through RequireEngine at each
// use. The access-profile module gets the same pointer, so the engine must stay alive while either
// of them works.
TdmSecurity::TdmSecurity(TSecurityProgram program, TdmSQLEngine* engine, QObject* parent)
    : QObject(parent),
      program_(program),
      engine_(engine),
      accessProfile_(std::make_unique<TdmAccessProfile>(program, engine)) {}

// Has to be defined where TdmAccessProfile and the Qt models are complete types, since the header
// just forward-declares what its unique_ptr members delete.
TdmSecurity::~TdmSecurity() { CloseTables(); }

TdmSQLEngine& TdmSecurity::Engine() const { return RequireEngine(engine_); }

// ---------------------------------------------------------------------------
// Logon checks

bool TdmSecurity::IsAdministrator(const QString& userName) {
  return SqlValue(Engine().ConnKernel(),
                  QStringLiteral("SELECT count(*) FROM Users U, UsersGroup UG "
                                 "WHERE U.IdUser = UG.IdUser AND UG.IdGroup = ? AND U.UserName = ?"),
                  {kAdminGroup, userName})
             .toInt() > 0;
}

bool TdmSecurity::CheckLogon(const QString& userName, const QString& password) {
  // Of two users with one name, the first one's password counts.
  const QVariant stored =
      SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT Password FROM Users WHERE UserName = ? ORDER BY IdUser"),
               {userName});
  if (!stored.isValid()) return false;
  if (UnscramblePassword(stored.toString().trimmed()) != password.toUpper()) return false;
  return program_ == TSecurityProgram::Control || IsAdministrator(userName);
}

bool TdmSecurity::UserExists(const QString& userName) {
  const int count =
      SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT count(*) FROM Users WHERE UserName = ?"), {userName})
          .toInt();
  // Two users sharing a name give a count of 2 and fail here, although CheckLogon would settle on
  // the first of them.
  return count == 1 && (program_ == TSecurityProgram::Control || IsAdministrator(userName));
}

QString TdmSecurity::AccountName(const char* name) {
  if (!name) return QString();
  const QString text = QString::fromLocal8Bit(name);
  // The limit counts characters after decoding, not bytes. A name of 128 passes; one of 129 gives
  // an empty string instead of a shortened name, which could match some other user.
  return text.size() > kMaxAccountName ? QString() : text;
}

QString TdmSecurity::GetWindowsUserName() {
  // The account the process runs as, from the system's user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system sets no fixed size, and that must not reach the vector's
  // size as a huge unsigned number.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  // An unknown account is not an error for getpwuid_r: it returns 0 and leaves the result null, so
  // both tests are needed.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return QString();
  // pw_name points into the local buffer; AccountName copies the text into a QString before the
  // buffer goes.
  return AccountName(found->pw_name);
}

// ---------------------------------------------------------------------------
// The current user

int TdmSecurity::GetUserId(const QString& userName) {
  // The same ordering as in CheckLogon, so with duplicate names the user whose password was
  // compared is also the one loaded.
  return SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT IdUser FROM Users WHERE UserName = ? ORDER BY IdUser"),
                  {userName})
      .toInt();
}

int TdmSecurity::GetUserLanguage(const QString& userName) {
  return SqlValue(Engine().ConnKernel(),
                  QStringLiteral("SELECT IdLanguage FROM Users WHERE UserName = ? ORDER BY IdUser"), {userName})
      .toInt();
}

void TdmSecurity::LoadUser(const QString& userName, bool forBook, TLoadProgress* progress) {
  CurrentUserId = GetUserId(userName);
  // The old permissions go before the new object is built, so a failure in between leaves no
  // permissions rather than those of the previous user.
  CurrentSecurity.reset();
  CurrentSecurity = std::make_unique<TSecurity>(CurrentUserId, *accessProfile_);
  LoadUserProfile(CurrentUserId, forBook, progress);
}

void TdmSecurity::LoadUserProfile(int userId, bool flag, TLoadProgress* progress) {
  // The loaders below dereference CurrentSecurity->User without a test of their own and rely on
  // this one.
  if (!CurrentSecurity || !CurrentSecurity->User) return;
  if (program_ == TSecurityProgram::Control)
    LoadOperateProfile(userId, progress);
  else
    LoadSetupProfile(userId, flag, progress);
}

void TdmSecurity::AddUserMasks(int userId, bool operate, TMaskList& list) {
  TListInteger ids;
  accessProfile_->GetUserMasks(userId, operate, ids);
  accessProfile_->GetUserGroupMasks(userId, operate, ids);
  // The id serves as the sort value too, so the list is ordered by mask id; the name stays empty
  // because the permission lists carry ids.
  for (int id : ids) list.AddSorted(TMask(id, QString(), id));
}

void TdmSecurity::LoadSetupProfile(int userId, bool forBook, TLoadProgress* progress) {
  // The masks of the user's groups count for the book's objects as well, so
  // they are loaded whether or not a book is about to be edited.
  AddUserMasks(userId, false, CurrentSecurity->User->SetupList);
  // The book count is queried just when a book is to be edited; a plain setup logon stops after
  // the masks.
  if (forBook && KernelHasBooks()) LoadProfiles(progress);
}

bool TdmSecurity::KernelHasBooks() {
  return SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT count(*) FROM BOOKS")).toInt() > 0;
}

const QStringList& TdmSecurity::ProfileTables() {
  static const QStringList tables{QStringLiteral("SCHEDULE"),         QStringLiteral("SCHEDULESTATUS"),
                                  QStringLiteral("CROSSPOINTSCHECK"), QStringLiteral("LOGICIORESOURCES"),
                                  QStringLiteral("ALARMFUNCTIONS"),   QStringLiteral("PANICFUNCTIONS"),
                                  QStringLiteral("LOGICLINES"),       QStringLiteral("SALVOS"),
                                  QStringLiteral("MACROS"),           QStringLiteral("CROSSPOINTSETTING")};
  return tables;
}

void TdmSecurity::LoadProfiles(TLoadProgress* progress) {
  // Replaced before the early return below, so without an open book the list is empty instead of
  // keeping the profiles of the book before.
  AllowedProfiles = std::make_unique<TSortProfileList>();
  if (progress) {
    // Fifteen on the gauge for ten steps, as the splash has always shown it.
    progress->SetMax(15);
    progress->SetStatus(Translate(QStringLiteral("Loading User Profile Data...")), false);
  }
  if (!CurrentSecurity || !Engine().BookConnected()) return;
  const QStringList& tables = ProfileTables();
  for (int i = 0; i < tables.size(); ++i) {
    accessProfile_->BuildAllowedProfileList(*AllowedProfiles, tables.at(i), *CurrentSecurity);
    if (progress) {
      // Runs from 1 to 10 against a maximum of 15, so the gauge ends at two thirds.
      progress->SetProgress(i + 1);
      progress->Repaint();
    }
  }
}

// ---------------------------------------------------------------------------
// Editing support

void TdmSecurity::SelectAll(QSqlTableModel& model) {
  // The first use of a model creates an empty mark in readOn_, keyed by the model's address.
  RenewAfterReopen(model, readOn_[&model]);
  // select() reverts unsubmitted edits. It may also fetch just a first batch of rows, and
  // rowCount() counts fetched rows, so the loop below is needed before rows are counted or
  // checked.
  if (!model.select()) throw EDatabaseError(model.lastError().text());
  while (model.canFetchMore()) model.fetchMore();
}

void TdmSecurity::OpenTables() {
  const QSqlDatabase db = Engine().ConnKernel();
  auto open = [&](std::unique_ptr<QSqlTableModel>& model, const QString& table) {
    // A second OpenTables keeps the existing models, so views attached to them stay valid, and
    // merely reads them again.
    if (!model) {
      model = std::make_unique<QSqlTableModel>(nullptr, db);
      model->setTable(table);
      model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    }
    SelectAll(*model);
  };
  open(tblGroups_, QStringLiteral("Groups"));
  // Row 0, or -1 for an empty table; CurrentGroupId turns the latter into group id -1.
  currentGroupRow_ = tblGroups_->rowCount() > 0 ? 0 : -1;
  open(tblUsersGroup_, QStringLiteral("UsersGroup"));
  // Must come after the UsersGroup model is made, because the filter is set just when that model
  // exists.
  SetCurrentGroupRow(currentGroupRow_);
  SetMembersView(false);
  open(tblUsers_, QStringLiteral("Users"));
  open(tblMasks_, QStringLiteral("Masks"));
}

void TdmSecurity::CloseTables() {
  // The marks are keyed by model address. Left behind, one could be taken for the mark of a new
  // model that happens to get the same address.
  readOn_.clear();
  tblGroups_.reset();
  tblUsersGroup_.reset();
  tblUsers_.reset();
  tblMasks_.reset();
  qryUsers_.reset();
  currentGroupRow_ = -1;
  membersView_ = false;
}

QAbstractItemModel* TdmSecurity::dsUser() const {
  // The two views are different models, so a grid has to ask again after SetMembersView.
  if (membersView_) return qryUsers_.get();
  return tblUsers_.get();
}

int TdmSecurity::CurrentGroupId() const {
  if (!tblGroups_ || currentGroupRow_ < 0 || currentGroupRow_ >= tblGroups_->rowCount()) return -1;
  return tblGroups_->record(currentGroupRow_).value(QStringLiteral("IdGroup")).toInt();
}

// Reloading the membership table drops its unsubmitted edits, so post them before changing the
// group.
void TdmSecurity::SetCurrentGroupRow(int row) {
  currentGroupRow_ = row;
  if (tblUsersGroup_) {
    // Only the rows of the current group (an integer of our own, not text
    // from outside).
    tblUsersGroup_->setFilter(QStringLiteral("IdGroup = %1").arg(CurrentGroupId()));
    SelectAll(*tblUsersGroup_);
  }
  if (membersView_) ReopenMembers();
}

void TdmSecurity::ReopenMembers() {
  // The model object is reused across groups; only its query changes, and attached views keep
  // their pointer.
  if (!qryUsers_) qryUsers_ = std::make_unique<QSqlQueryModel>();
  QSqlQuery q(Engine().ConnKernel());
  q.prepare(
      QStringLiteral("SELECT U.* FROM Users U, UsersGroup UG WHERE UG.IdUser = U.IdUser AND UG.IdGroup = ? "
                     "ORDER BY U.IdUser"));
  q.addBindValue(CurrentGroupId());
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  qryUsers_->setQuery(std::move(q));
  while (qryUsers_->canFetchMore()) qryUsers_->fetchMore();
}

void TdmSecurity::SetMembersView(bool value) {
  if (value == membersView_) return;
  membersView_ = value;
  if (value) ReopenMembers();
}

void TdmSecurity::RemoveUserFromGroup(int memberRow) {
  if (!qryUsers_ || qryUsers_->rowCount() == 0 || memberRow < 0 || memberRow >= qryUsers_->rowCount()) return;
  const QSqlDatabase db = Engine().ConnKernel();
  const int group = CurrentGroupId();
  const int user = qryUsers_->record(memberRow).value(QStringLiteral("IdUser")).toInt();
  // Group 1 with one member gives 1 > 1, false, and the member stays; with two the deletion goes
  // ahead. Other groups may be emptied, which CanDeleteGroup asks for.
  const bool allowed =
      group != kAdminGroup ||
      SqlValue(db, QStringLiteral("SELECT count(*) FROM UsersGroup WHERE IdGroup = ?"), {group}).toInt() > 1;
  if (allowed)
    ExecSql(db, QStringLiteral("DELETE FROM UsersGroup WHERE IdGroup = ? AND IdUser = ?"), {group, user});
  else
    Engine().Questions().Inform(Translate(QStringLiteral("At least must exist one user on this group.")),
                                TNoticeKind::Warning, TNoticeClose::Cancel);
  ReopenMembers();
}

bool TdmSecurity::CanDeleteGroup(int idGroup) {
  if (idGroup == kAdminGroup) return false;
  return SqlValue(Engine().ConnKernel(), QStringLiteral("SELECT count(*) FROM UsersGroup WHERE IdGroup = ?"), {idGroup})
             .toInt() == 0;
}

bool TdmSecurity::tblGroupsBeforePost(const QString& name) {
  if (name.trimmed().isEmpty()) {
    Engine().Questions().Inform(Translate(QStringLiteral("Must indicate a group name!")), TNoticeKind::Information);
    return false;
  }
  // The length is taken untrimmed: ten characters pass, eleven are refused, blanks at the ends
  // included.
  if (name.size() > 10) {
    Engine().Questions().Inform(Translate(QStringLiteral("Group name length cannot exceed 10 characters!")),
                                TNoticeKind::Information);
    return false;
  }
  return true;
}

bool TdmSecurity::tblMasksBeforePost(const QString& name) {
  if (name.trimmed().isEmpty()) {
    Engine().Questions().Inform(Translate(QStringLiteral("Must indicate a mask name.")), TNoticeKind::Information);
    return false;
  }
  return true;
}

namespace {

// Checks the named column of every changed row; false at the first that
// fails.
template <class Check>
bool ChangedRowsPass(QSqlTableModel& model, const QString& column, Check check) {
  const int col = model.record().indexOf(column);
  for (int row = 0; row < model.rowCount(); ++row) {
    bool changed = false;
    // Dirtiness is asked cell by cell; one changed cell is enough to have the row's name checked,
    // even if the name itself was not edited.
    for (int c = 0; c < model.columnCount() && !changed; ++c) changed = model.isDirty(model.index(row, c));
    if (changed && !check(model.data(model.index(row, col)).toString())) return false;
  }
  return true;
}

// Checks the named column of every changed row, then writes them all.
template <class Check>
bool PostChecked(QSqlTableModel* model, const QString& column, Check check) {
  // The check covers the changed rows before anything is written, so one refused name holds back
  // the others too.
  if (!model || !ChangedRowsPass(*model, column, check)) return false;
  // A successful submitAll repopulates the model, hence the fetching of the remaining rows
  // afterwards.
  if (!model->submitAll()) throw EDatabaseError(model->lastError().text());
  while (model->canFetchMore()) model->fetchMore();
  return true;
}

}  // namespace

bool TdmSecurity::PostGroups() {
  // Add makes a GROUPS row only: a group has no access profile until one is
  // given to it (an object without one counts as priority 1 and no masks).
  return PostChecked(tblGroups_.get(), QStringLiteral("Name"),
                     [this](const QString& n) { return tblGroupsBeforePost(n); });
}

bool TdmSecurity::PostMasks() {
  return PostChecked(tblMasks_.get(), QStringLiteral("IdAccessProfile"),
                     [this](const QString& n) { return tblMasksBeforePost(n); });
}

}  // namespace talmaro
