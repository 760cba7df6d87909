// Action rights on a real kernel: reading and saving the grants of users
// and groups, and whether the logged-on user holds an action.

#include <gtest/gtest.h>

#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    module = std::make_unique<TdmActions>(&inst.Engine());
  }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  std::vector<int> Ids(const TMaskActionList& list) {
    std::vector<int> ids;
    for (const TMaskAction& a : list) ids.push_back(a.Id);
    return ids;
  }
  // Logs the user's rights on, as the main windows do after a logon.
  void LogOn(int user) { module->CurrentActions = module->GetUserActions(user); }

  Installation inst;
  std::unique_ptr<TdmActions> module;
};

TEST_F(Actions, RefusedBeforeLogon) {
  ASSERT_FALSE(module->CurrentActions);
  for (int id : {0, 7, 17, 21, 23, 28, 99}) EXPECT_FALSE(module->IsActionAllowed(id)) << id;
}

TEST_F(Actions, EmptyGrantListHoldsEveryAction) {
  const int user = AddUser(K(), QStringLiteral("op"), QString(), 1);
  // The groups' grants are not the user's.
  const int group = AddGroup(K(), QStringLiteral("g"), 1);
  AddMember(K(), group, user);
  ExecSql(K(), QStringLiteral("INSERT INTO GroupActions VALUES (?, 0)"), {group});
  LogOn(user);
  EXPECT_TRUE(module->CurrentActions->Granted.IsEmpty());
  EXPECT_EQ(module->CurrentActions->Available.Count(), Count(K(), QStringLiteral("Actions")));
  // Every action, listed in Actions or not.
  for (int id : {0, 7, 18, 21, 22, 23, 25, 27, 28, 500}) EXPECT_TRUE(module->IsActionAllowed(id)) << id;
}

TEST_F(Actions, OnlyGrantedActionsAreHeld) {
  const int user = AddUser(K(), QStringLiteral("books"), QString(), 1);
  ExecSql(K(), QStringLiteral("INSERT INTO UserActions VALUES (?, 23)"), {user});
  LogOn(user);
  EXPECT_TRUE(module->IsActionAllowed(23));
  for (int id : {21, 22, 25, 27, 28, 0, 17}) EXPECT_FALSE(module->IsActionAllowed(id)) << id;
  const TMaskActionList& granted = module->CurrentActions->Granted;
  ASSERT_EQ(granted.Count(), 1);
  EXPECT_EQ(granted.GetAction(0).Name, QStringLiteral("Edit Books"));
  EXPECT_EQ(module->CurrentActions->Available.IndexOfAction(23), -1);
  EXPECT_NE(module->CurrentActions->Available.IndexOfAction(21), -1);
  // Another logon replaces the rights.
  LogOn(1);
  EXPECT_TRUE(module->IsActionAllowed(21));
}

TEST_F(Actions, SaveUserAndGroupActions) {
  const int user = AddUser(K(), QStringLiteral("op"), QString(), 1);
  std::unique_ptr<TUserAction> rights = module->GetUserActions(user);
  for (int id : {28, 0, 21}) rights->Granted.AddSorted(TMaskAction(rights->Granted.Count(), QString(), id));
  EXPECT_TRUE(module->SaveUserActions(*rights, user));
  EXPECT_EQ(Ids(module->GetUserActions(user)->Granted), (std::vector<int>{0, 21, 28}));
  EXPECT_EQ(Ids(module->GetUserActions(1)->Granted), std::vector<int>{});
  // An empty grant list deletes every row: the user holds every action.
  EXPECT_TRUE(module->SaveUserActions(TUserAction(), user));
  EXPECT_EQ(Count(K(), QStringLiteral("UserActions")), 0);
  LogOn(user);
  EXPECT_TRUE(module->IsActionAllowed(22));

  const int group = AddGroup(K(), QStringLiteral("g"), 1);
  TUserAction groupRights;
  groupRights.Granted.AddSorted(TMaskAction(0, QString(), 7));
  EXPECT_TRUE(module->SaveGroupActions(groupRights, group));
  const auto read = module->GetGroupActions(group);
  EXPECT_EQ(Ids(read->Granted), std::vector<int>{7});
  EXPECT_EQ(read->Available.Count(), Count(K(), QStringLiteral("Actions")) - 1);
  EXPECT_EQ(read->Available.IndexOfAction(7), -1);
  EXPECT_EQ(Count(K(), QStringLiteral("UserActions")), 0);
}

// A rewrite that fails half way keeps the old grants: a user must never be
// left with an empty list, which would hold every action.
TEST_F(Actions, FailedSaveKeepsTheOldGrants) {
  const int user = AddUser(K(), QStringLiteral("op"), QString(), 1);
  ExecSql(K(), QStringLiteral("INSERT INTO UserActions VALUES (?, 23)"), {user});
  ExecSql(K(), QStringLiteral("CREATE TEMP TRIGGER refuse_action BEFORE INSERT ON UserActions WHEN NEW.IdAction = 28 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TUserAction rights;
  for (int id : {0, 28}) rights.Granted.AddSorted(TMaskAction(0, QString(), id));
  EXPECT_THROW(module->SaveUserActions(rights, user), EDatabaseError);
  EXPECT_EQ(Ids(module->GetUserActions(user)->Granted), std::vector<int>{23});
  LogOn(user);
  EXPECT_FALSE(module->IsActionAllowed(21));
}

}  // namespace
}  // namespace talmaro::test
