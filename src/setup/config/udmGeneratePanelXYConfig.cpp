/*
 * Builds the configuration of the XY panels from the book: panels, users, groups, the lines,
 * macros and salvos offered to each user, and the key pages. Entries refer to each other by
 * 1-based position in their lists, so Generate fills groups first, then users, then panels, and
 * only then the lists for each panel and user. Logic lines and actions are translated through the
 * IPanelConfigSource, whose own lists must be complete by then. SaveFiles then writes the lists
 * out, and UpdateHardwareIds stores the user and group numbers in the book; both skip lists that
 * have not been generated.
 */
#include "setup/config/udmGeneratePanelXYConfig.h"

#include "common/PasswordScrambler.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"

#include <QSqlRecord>

#include <algorithm>

namespace talmaro {

namespace {

// Key types of a panel key.
enum : int { kKeySalvo = 1, kKeyMacro = 2, kKeyInput = 3, kKeyOutput = 4, kKeyUser = 5 };

const QString kGroupsSql = QStringLiteral("SELECT idGroup, Name FROM Groups");
// The sort by name decides the users' numbers, since BuildUsers counts the rows in this order.
const QString kUsersSql = QStringLiteral("Select U.* From Users U Order by userName");
const QString kUserGroupsSql = QStringLiteral("SELECT IdGroup FROM UsersGroup WHERE IdUser = ?");
const QString kProfileSql = QStringLiteral("SELECT OperatePriority FROM AccessProfile WHERE IdAccessProfile = ?");
// The inner join leaves out a panel without a matching XYPANELS record, because its network
// settings come from there.
const QString kXYPanelsSql = QStringLiteral(
    "SELECT P.idXYPanel, P.Name, K.IP, K.MASK, K.Gateway FROM XYPanel P "
    "INNER JOIN XYPANELS K ON K.IDKXYPANEL = P.idKXYPanel ORDER BY P.idXYPanel");
const QString kRackNameSql = QStringLiteral("SELECT NAME FROM Rack ORDER BY IDRACK");
const QString kXYPanelUsersSql = QStringLiteral("SELECT idUser FROM XYPanelUsers WHERE idXYPanel = ? ORDER BY idUser");
// The panel-wide pages carry no user.
const QString kPanelUserPageSql = QStringLiteral(
    "SELECT * FROM PanelPage WHERE idXYPanel = ? AND idUser IS NULL ORDER BY idPanelPageType, IdPanelPage");
const QString kPanelPagesSql =
    QStringLiteral("SELECT * FROM PanelPage WHERE idXYPanel = ? AND idUser = ? ORDER BY idPanelPageType, IdPanelPage");
const QString kPanelKeySql = QStringLiteral("SELECT idPanelKeyType, idAction FROM PanelKey WHERE IdKey = ?");
// Inputs are the logic lines of types other than 2 and 5, outputs those of
// types other than 1.
const QString kPanelLinesInSql = QStringLiteral(
    "SELECT PL.idLogicLine FROM PanelLines PL INNER JOIN LogicLines L ON L.IdLogicLine = PL.idLogicLine "
    "WHERE PL.idXYPanel = ? AND PL.idUser = ? AND COALESCE(L.IdLogicLineType, 0) NOT IN (2, 5) "
    "ORDER BY PL.[Order], PL.idLogicLine");
// A line of a type other than 1, 2 and 5, or without a type, passes this filter and the one for
// inputs, so it is listed in both directions.
const QString kPanelLinesOutSql = QStringLiteral(
    "SELECT PL.idLogicLine FROM PanelLines PL INNER JOIN LogicLines L ON L.IdLogicLine = PL.idLogicLine "
    "WHERE PL.idXYPanel = ? AND PL.idUser = ? AND COALESCE(L.IdLogicLineType, 0) <> 1 "
    "ORDER BY PL.[Order], PL.idLogicLine");
const QString kPanelMacrosSql =
    QStringLiteral("SELECT idMacro FROM PanelMacros WHERE idXYPanel = ? AND idUser = ? ORDER BY [Order], idMacro");
const QString kPanelSalvosSql =
    QStringLiteral("SELECT idSalvo FROM PanelSalvos WHERE idXYPanel = ? AND idUser = ? ORDER BY [Order], idSalvo");
// The values are handed over as a list in the order of the placeholders: first the hardware
// number, then the id.
const QString kUpdateUserSql = QStringLiteral("Update Users Set idHWUser = :pIDHW Where idUser= :pIDUser");
const QString kUpdateGroupSql = QStringLiteral("Update Groups Set idHWGroup = :pIDHW Where idGroup=:pIDGroup");

// The 0-based position of a line from its 1-based one; 0 for the first line
// and for a line that is not listed.
int ZeroBased(int position) { return position > 1 ? position - 1 : 0; }

// Gives the 1-based position of the first entry that matches, or -1 when none does or the list
// does not exist yet.
template <class TList, class TKey>
int PositionOf(const TList* list, TKey key) {
  if (!list) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (key((*list)[i])) return i + 1;
  return -1;
}

}  // namespace

// Raising here lets Book use the engine without testing it on each call. The source and the engine
// are used long after construction, so both must outlive this object.
TdmGeneratePanelXYConfig::TdmGeneratePanelXYConfig(const IPanelConfigSource& source, TdmSQLEngine* engine)
    : source_(source), engine_(engine) {
  if (!engine_) throw EDatabaseError(QStringLiteral("No database engine"));
}

TdmGeneratePanelXYConfig::~TdmGeneratePanelXYConfig() = default;

QSqlDatabase TdmGeneratePanelXYConfig::Book() const { return engine_->ConnBook(); }

// The callbacks are copied when the list is made, so OnWrite and OnGetFileName must be set before
// Generate. Host is passed on later, in SaveFiles.
template <class TList>
std::unique_ptr<TList> TdmGeneratePanelXYConfig::NewList() const {
  auto list = std::make_unique<TList>();
  list->OnWrite = OnWrite;
  list->OnGetFileName = OnGetFileName;
  return list;
}

void TdmGeneratePanelXYConfig::Generate() {
  // New lists replace the old ones on each call, so generating twice does not double the entries.
  xyPanels_ = NewList<TMxXYPanelList>();
  users_ = NewList<TMxUserList>();
  groups_ = NewList<TMxPGroupList>();
  userInputs_ = NewList<TMxPUserInputList>();
  userOutputs_ = NewList<TMxPUserOutputList>();
  userMacros_ = NewList<TMxPUserMacroList>();
  userSalvos_ = NewList<TMxPUserSalvoList>();
  pages_ = NewList<TMxPPageList>();

  BuildGroups();
  BuildUsers();
  BuildPanels();

  // A line the source does not list is kept with position 0 instead of being dropped. The final -1
  // fills the second value, which only salvos use.
  ForEachPanelUserRow(kPanelLinesInSql, [&](int panel, int user, int idLogicLine) {
    userInputs_->Add(
        std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{panel, user, ZeroBased(LogicInputNumber(idLogicLine)), -1}));
  });
  ForEachPanelUserRow(kPanelLinesOutSql, [&](int panel, int user, int idLogicLine) {
    userOutputs_->Add(
        std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{panel, user, ZeroBased(LogicOutputNumber(idLogicLine)), -1}));
  });
  ForEachPanelUserRow(kPanelMacrosSql, [&](int panel, int user, int idMacro) {
    const int action = source_.GetMacroAction(idMacro);
    // A macro without an action in this configuration is left out of the user's list.
    if (action > 0) userMacros_->Add(std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{panel, user, action, -1}));
  });
  ForEachPanelUserRow(kPanelSalvosSql, [&](int panel, int user, int idSalvo) {
    const int take = source_.GetSalvoAction(idSalvo, false);
    const int release = source_.GetSalvoAction(idSalvo, true);
    // A salvo needs both its take and its release action; with one of them missing it is not
    // offered.
    if (take > 0 && release > 0)
      userSalvos_->Add(std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{panel, user, take, release}));
  });
}

void TdmGeneratePanelXYConfig::BuildGroups() {
  QSqlQuery q = OpenSql(Book(), kGroupsSql);
  while (q.next()) {
    TMxPGroup& g = groups_->Add();
    g.idGroup = q.value(0).toInt();
    g.Name = q.value(1).toString();
    // The count after adding is the entry's 1-based position, the same number PositionOf finds
    // later.
    g.IdHw = groups_->Count();
  }
}

// The user's groups are tried in the order the query returns them, and the first one present in
// groups_ gives the number. 0 means no group, so groups_ has to be filled before the users.
int TdmGeneratePanelXYConfig::UserGroupNumber(int idUser) const {
  // A failing lookup leaves the user without a group rather than stopping
  // the build.
  try {
    QSqlQuery q = OpenSql(Book(), kUserGroupsSql, {idUser});
    while (q.next()) {
      const int idGroup = q.value(0).toInt();
      const int n = PositionOf(groups_.get(), [&](const TMxPGroup& g) { return g.idGroup == idGroup; });
      if (n > 0) return n;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcConfig) << "User" << idUser << "has no panel group, its groups not read:" << e.Message();
  }
  return 0;
}

// Without a profile the priority is 0, unlike SchedulePriority, which gives 1. With a profile it
// is at least 1, even if the stored priority is null or the profile is not found.
int TdmGeneratePanelXYConfig::OperatePriority(const QVariant& idAccessProfile) const {
  const int profile = idAccessProfile.toInt();
  if (profile == 0) return 0;
  const QVariant priority = SqlValue(Book(), kProfileSql, {profile});
  return std::max(1, priority.toInt());
}

void TdmGeneratePanelXYConfig::BuildUsers() {
  QSqlQuery q = OpenSql(Book(), kUsersSql);
  while (q.next()) {
    const QSqlRecord r = q.record();
    TMxUser& u = users_->Add();
    // IdHw equals the position in the list. ForEachPanelUserRow relies on this when it gets from a
    // user number back to the user by subtracting 1.
    u.IdHw = users_->Count();
    u.IdUser = r.value(QStringLiteral("IdUser")).toInt();
    u.UserName = r.value(QStringLiteral("UserName")).toString();
    u.Description = r.value(QStringLiteral("Description")).toString();
    u.OperatePriority = OperatePriority(r.value(QStringLiteral("IdAccessProfile")));
    u.Password = UnscramblePassword(r.value(QStringLiteral("Password")).toString());
    u.GroupNumber = UserGroupNumber(u.IdUser);
  }
}

void TdmGeneratePanelXYConfig::BuildPanels() {
  // Every panel names the same frame: the first one of the kernel.
  const QString frameName = SqlValue(Book(), kRackNameSql).toString();
  QSqlQuery q = OpenSql(Book(), kXYPanelsSql);
  while (q.next()) {
    // The pages need the panel's number before the panel is in the list. Count + 1 is right
    // because nothing else is added to xyPanels_ until the end of this pass.
    const int panelNumber = xyPanels_->Count() + 1;
    auto panel = std::make_unique<TMxXYPanel>();
    panel->idXYPANEL = q.value(0).toInt();
    panel->Name = q.value(1).toString();
    panel->IP = q.value(2).toString();
    panel->Mask = q.value(3).toString();
    panel->Gateway = q.value(4).toString();
    panel->FrameName = frameName;

    QSqlQuery common = OpenSql(Book(), kPanelUserPageSql, {panel->idXYPANEL});
    // User number 0 marks the pages that belong to the panel as a whole; real users count from 1.
    AddPages(panelNumber, 0, common);

    QSqlQuery panelUsers = OpenSql(Book(), kXYPanelUsersSql, {panel->idXYPANEL});
    while (panelUsers.next()) {
      const int idUser = panelUsers.value(0).toInt();
      const int userNumber = UserNumber(idUser);
      // A user missing from users_ is entered as -1, which ForEachPanelUserRow skips.
      panel->Users.Add(userNumber);
      QSqlQuery own = OpenSql(Book(), kPanelPagesSql, {panel->idXYPANEL, idUser});
      AddPages(panelNumber, userNumber, own);
    }
    xyPanels_->Add(std::move(panel));
  }
}

// Takes the keys from the columns Key0, Key1 and so on up to kKeys - 1, so the page queries must
// select all of them.
void TdmGeneratePanelXYConfig::AddPages(int panelNumber, int userNumber, QSqlQuery& rows) {
  while (rows.next()) {
    const QSqlRecord r = rows.record();
    TMxPPage& page = pages_->Add();
    page.PanelNumber = panelNumber;
    page.UserNumber = userNumber;
    page.idPanelPageType = r.value(QStringLiteral("idPanelPageType")).toInt();
    for (int k = 0; k < TMxPPage::kKeys; ++k) {
      const QVariant idKey = r.value(QStringLiteral("Key%1").arg(k));
      int keyType = 0;
      int idAction = 0;
      // A null key, or an id without a PanelKey row, leaves type and action at 0 and gives an
      // empty key.
      if (!idKey.isNull()) {
        QSqlQuery key = OpenSql(Book(), kPanelKeySql, {idKey});
        if (key.next()) {
          keyType = key.value(0).toInt();
          idAction = key.value(1).toInt();
        }
      }
      // A key without an action loses its type as well. Otherwise an input key with action 0 would
      // come out as a valid key for the first line.
      if (idAction == 0) keyType = 0;
      page.SetKey(k, keyType, KeyValue(keyType, idAction));
    }
  }
}

// What a missing target yields depends on the key type: -1 for a macro, 0 for a salvo, a user or a
// line. An input at position 5 gives 4, since lines count from 0 here, while user numbers stay
// 1-based.
int TdmGeneratePanelXYConfig::KeyValue(int keyType, int idAction) const {
  switch (keyType) {
    case kKeySalvo:
      // A salvo key holds only the take action; the release action is not asked for.
      return std::max(0, source_.GetSalvoAction(idAction, false));
    case kKeyMacro: {
      const int action = source_.GetMacroAction(idAction);
      return action > 0 ? action : -1;
    }
    case kKeyInput:
      return ZeroBased(LogicInputNumber(idAction));
    case kKeyOutput:
      return ZeroBased(LogicOutputNumber(idAction));
    case kKeyUser:
      return std::max(0, UserNumber(idAction));
    default:
      return 0;
  }
}

// Runs the query once for each known user of each panel and passes on the 1-based panel and user
// numbers with the id found. Needs xyPanels_ and users_ complete.
void TdmGeneratePanelXYConfig::ForEachPanelUserRow(const QString& sql,
                                                   const std::function<void(int, int, int)>& row) const {
  for (int p = 0; p < xyPanels_->Count(); ++p) {
    const TMxXYPanel& panel = (*xyPanels_)[p];
    for (int userNumber : panel.Users.Items) {
      if (userNumber == -1) continue;
      const int idUser = (*users_)[userNumber - 1].IdUser;
      QSqlQuery q = OpenSql(Book(), sql, {panel.idXYPANEL, idUser});
      while (q.next()) row(p + 1, userNumber, q.value(0).toInt());
    }
  }
}

void TdmGeneratePanelXYConfig::SaveFiles() {
  TGenerateObject* const order[] = {xyPanels_.get(),    users_.get(),      groups_.get(),     userInputs_.get(),
                                    userOutputs_.get(), userMacros_.get(), userSalvos_.get(), pages_.get()};
  for (TGenerateObject* list : order) {
    if (!list) continue;
    // The host is set just before saving, so a change made after Generate still takes effect.
    list->Host = Host;
    list->Save();
  }
}

// Writes the numbers given by the last Generate, so it belongs after it; before that the lists are
// null and nothing is written.
void TdmGeneratePanelXYConfig::UpdateHardwareIds() {
  if (users_)
    for (int i = 0; i < users_->Count(); ++i) ExecSql(Book(), kUpdateUserSql, {(*users_)[i].IdHw, (*users_)[i].IdUser});
  if (groups_)
    for (int i = 0; i < groups_->Count(); ++i)
      ExecSql(Book(), kUpdateGroupSql, {(*groups_)[i].IdHw, (*groups_)[i].idGroup});
}

// Raises a negative "not found" to 0. ZeroBased maps 0 and 1 both to 0, so callers going through
// it cannot tell a missing line from the first.
int TdmGeneratePanelXYConfig::LogicInputNumber(int idLogicLine) const {
  return std::max(0, source_.LInputs().FindLogicLine(idLogicLine));
}

int TdmGeneratePanelXYConfig::LogicOutputNumber(int idLogicLine) const {
  return std::max(0, source_.LOutputs().FindLogicLine(idLogicLine));
}

// Gives -1 for an unknown panel, and also before Generate, when there is no list to search.
int TdmGeneratePanelXYConfig::PanelNumber(int idXYPanel) const {
  return PositionOf(xyPanels_.get(), [&](const TMxXYPanel& p) { return p.idXYPANEL == idXYPanel; });
}

// BuildPanels depends on this for panel users and user keys, so it finds them only once BuildUsers
// has run.
int TdmGeneratePanelXYConfig::UserNumber(int idUser) const {
  return PositionOf(users_.get(), [&](const TMxUser& u) { return u.IdUser == idUser; });
}

}  // namespace talmaro
