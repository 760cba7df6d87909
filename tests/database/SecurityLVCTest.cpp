// The operator program's side of the security module: the logon load with
// operate priority and masks, priorities by name and over all users,
// enabling buttons by priority, the rights of view windows and hardware
// user ids.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "database/SqlHelpers.h"
#include "database/udmSecurity.h"
#include "database_ui/udmSecurityWidgets.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Checks the security module in its Control mode against a kernel started anew by SetUp. Most
// tests add their own rows through K(), build a TdmSecurity on the same engine and compare its
// answers with those rows. Lookups by name or hardware id work without a loaded user, whereas
// CurrentSecurity and AllowedProfiles are read only after LoadUser. The tests of buttons and view
// windows set public fields of the module directly and then look at what the widget helpers did to
// real Qt objects.
class OperatorSecurity : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  // A user with an own profile of priority Own (none when invalid) in
  // groups of the given priorities.
  int User(const QString& name, const QVariant& own, const std::vector<QVariant>& groups) {
    // An invalid own stores profile id 0, so no profile row exists. A valid variant holding null
    // still creates a profile, only with a null priority; the two cases give different results in
    // the tests below.
    const int user = AddUser(K(), name, QString(), own.isValid() ? QVariant(AddProfile(K(), false, own)) : QVariant(0));
    // Every entry gets a group and a profile of its own, so {2, 11} makes the user a member of two
    // groups. The groups all carry the user's name.
    for (const QVariant& g : groups) AddMember(K(), AddGroup(K(), name, AddProfile(K(), false, g)), user);
    return user;
  }
  Installation inst;
};

TEST_F(OperatorSecurity, LoadUserTakesPriorityAndOperateMasks) {
  const int m1 = AddMask(K(), QStringLiteral("m1")), m2 = AddMask(K(), QStringLiteral("m2"));
  const int own = AddProfile(K(), false, 5), group = AddProfile(K(), false, 3);
  AddOperateMasks(K(), own, {m1});
  // The setup mask on the own profile must not turn up in SetupList below, since the Control
  // program loads operate masks only.
  AddSetupMasks(K(), own, {m2});
  AddOperateMasks(K(), group, {m2});
  const int user = AddUser(K(), QStringLiteral("op"), QString(), own);
  AddMember(K(), AddGroup(K(), QStringLiteral("g"), group), user);
  // A book whose objects the operator may or may not operate.
  const int objM2 = AddProfile(K()), objOther = AddProfile(K());
  // The user holds m2 only through the group, so access to objM2 proves that group masks count.
  // Nobody gives the user m3.
  AddOperateMasks(K(), objM2, {m2});
  AddOperateMasks(K(), objOther, {AddMask(K(), QStringLiteral("m3"))});
  // The book and its rows must exist before LoadUser, because the allowed profiles are collected
  // during that call.
  inst.AddBook();
  ExecSql(inst.Engine().ConnBook(),
          QStringLiteral("INSERT INTO Salvos (Name, IdAccessProfile) VALUES ('s1', ?), ('s2', ?)"), {objM2, objOther});

  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  security.LoadUser(QStringLiteral("op"), false);
  const TAccessProfile& profile = *security.CurrentSecurity->User;
  // The larger of the own and the group minimum, where the lookup by name
  // takes the smaller.
  EXPECT_EQ(profile.OperatePriority, 5);
  EXPECT_EQ(security.GetOperatePriority(QStringLiteral("op")), 3);
  // One mask comes from the own profile (m1) and one from the group (m2).
  EXPECT_EQ(profile.OperateList.Count(), 2);
  EXPECT_EQ(profile.OperateList.IndexOf(m2), m2);  // Ordinal = id for a user's masks
  EXPECT_TRUE(profile.SetupList.IsEmpty());
  ASSERT_TRUE(security.AllowedProfiles);  // built whatever the flag
  // The result is a position, so 0 is a hit as well and only -1 means not found.
  EXPECT_GE(security.AllowedProfiles->FindProfile(objM2), 0);
  EXPECT_EQ(security.AllowedProfiles->FindProfile(objOther), -1);
  EXPECT_FALSE(security.CurrentSecurity->CheckOperateAccess(objOther));
}

TEST_F(OperatorSecurity, OperatePriorityByName) {
  struct Case {
    const char* name;
    QVariant own;
    std::vector<QVariant> groups;
    int expected;
  };
  // Valid but null: User still creates a profile row for it, unlike for a plain QVariant().
  const QVariant null(QMetaType::fromType<int>());
  // With both numbers present the smaller wins: 5 and 3 give 3, 2 and 7 give 2. A null on either
  // side gives 1, not the other side's number, so 6 with a null group is 1.
  const std::vector<Case> cases = {
      {"own5group3", 5, {3}, 3}, {"own2group7", 2, {7}, 2},
      {"ownonly", 9, {}, 9},     {"noown", QVariant(), {3}, 1},  // no own profile row: 1 whatever the groups hold
      {"nullown", null, {4}, 1}, {"nullgroup", 6, {null}, 1},
  };
  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  for (const Case& c : cases) User(QString::fromLatin1(c.name), c.own, c.groups);
  for (const Case& c : cases) EXPECT_EQ(security.GetOperatePriority(QString::fromLatin1(c.name)), c.expected) << c.name;
  // Compared in upper case; unknown names get 1.
  EXPECT_EQ(security.GetOperatePriority(QStringLiteral("OWN5GROUP3")), 3);
  EXPECT_EQ(security.GetOperatePriority(QStringLiteral("nobody")), 1);
  // The quotes belong to the name. No user has it, so the answer is the same 1 as for any unknown
  // name.
  EXPECT_EQ(security.GetOperatePriority(QStringLiteral("x' OR '1'='1")), 1);
}

// For each membership the smaller of own and group priority counts, and the largest of these over
// all users is the result. Users are only added here, so each new one has to exceed the last
// maximum to show.
TEST_F(OperatorSecurity, HighestOperatePriority) {
  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  // The template's administrator: own and group profiles of 31.
  EXPECT_EQ(security.GetHighestOperatePriority(), 31);
  // Clears the template's 31, which would otherwise hide every smaller number that follows.
  ExecSql(K(), QStringLiteral("UPDATE AccessProfile SET OperatePriority = NULL"));
  const QVariant null(QMetaType::fromType<int>());
  User(QStringLiteral("zero"), 0, {0});
  User(QStringLiteral("nulls"), null, {null});
  User(QStringLiteral("alone"), QVariant(), {});
  // Users whose priorities are all null or 0 count for nothing.
  EXPECT_EQ(security.GetHighestOperatePriority(), 0);
  User(QStringLiteral("ownonly"), 7, {});
  EXPECT_EQ(security.GetHighestOperatePriority(), 7);
  User(QStringLiteral("groupsmaller"), 20, {9});  // the smaller of own and group
  EXPECT_EQ(security.GetHighestOperatePriority(), 9);
  // The pairs give min(12, 2) = 2 and min(12, 11) = 11, so the result is 11. Reducing the groups
  // to their smallest first would leave it at 9.
  User(QStringLiteral("twogroups"), 12, {2, 11});  // one row per group
  EXPECT_EQ(security.GetHighestOperatePriority(), 11);
  // Without an own profile the group's 14 counts alone, while GetOperatePriority answers 1 for
  // such a user.
  User(QStringLiteral("grouponly"), QVariant(), {14});
  EXPECT_EQ(security.GetHighestOperatePriority(), 14);
}

TEST_F(OperatorSecurity, EnableByPriority) {
  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  security.LoadUser(QStringLiteral("Admin"), false);
  // Set by hand so that the limits of 10 and 11 below do not depend on the template.
  security.CurrentSecurity->User->OperatePriority = 10;
  // In each pair the first number goes to the required role and the second to the salvo role. The
  // caller owns the box.
  auto combo = [](std::initializer_list<std::pair<int, int>> items) {
    auto* box = new QComboBox;
    for (const auto& [required, salvo] : items) {
      box->addItem(QStringLiteral("item"));
      box->setItemData(box->count() - 1, required, TdmSecurity::RequiredPriorityRole);
      box->setItemData(box->count() - 1, salvo, TdmSecurity::SalvoPriorityRole);
    }
    return std::unique_ptr<QComboBox>(box);
  };
  QPushButton take, release;
  // Without a release button the required role decides: 10 is just enough, 11 is too much. The 99
  // and 0 in the salvo role would turn both results round if they were read.
  auto macros = combo({{10, 99}, {11, 0}});
  macros->setCurrentIndex(-1);
  EnableByPriority(security, &take, nullptr, nullptr, macros.get());
  EXPECT_FALSE(take.isEnabled());  // no selection
  macros->setCurrentIndex(0);
  EnableByPriority(security, &take, nullptr, nullptr, macros.get());
  EXPECT_TRUE(take.isEnabled());
  macros->setCurrentIndex(1);
  EnableByPriority(security, &take, nullptr, nullptr, macros.get());
  EXPECT_FALSE(take.isEnabled());

  // With a release button but no outputs box the salvo role decides, so the numbers are swapped to
  // catch the wrong role.
  auto salvos = combo({{99, 10}, {0, 11}});
  salvos->setCurrentIndex(0);
  EnableByPriority(security, &take, &release, nullptr, salvos.get());
  EXPECT_TRUE(take.isEnabled());
  EXPECT_TRUE(release.isEnabled());
  salvos->setCurrentIndex(1);
  EnableByPriority(security, &take, &release, nullptr, salvos.get());
  EXPECT_FALSE(take.isEnabled());
  EXPECT_FALSE(release.isEnabled());

  // With both boxes each selection must be within the priority in its required role: 3 and 10
  // pass, 12 fails. A missing output selection disables too, even when the input is allowed.
  auto inputs = combo({{3, 0}, {12, 0}}), outputs = combo({{10, 0}});
  inputs->setCurrentIndex(0);
  outputs->setCurrentIndex(0);
  EnableByPriority(security, &take, &release, outputs.get(), inputs.get());
  EXPECT_TRUE(take.isEnabled());
  EXPECT_TRUE(release.isEnabled());
  inputs->setCurrentIndex(1);
  EnableByPriority(security, &take, &release, outputs.get(), inputs.get());
  EXPECT_FALSE(release.isEnabled());
  inputs->setCurrentIndex(0);
  outputs->setCurrentIndex(-1);
  EnableByPriority(security, &take, &release, outputs.get(), inputs.get());
  EXPECT_FALSE(take.isEnabled());
}

// A view window as the operator program's views offer themselves.
class TestView : public QWidget, public IViewActionRights {
 public:
  // Qt::Window makes it a top-level window with title bar hints to test. Button and entry are
  // children, so Qt deletes them with the view.
  TestView() : QWidget(nullptr, Qt::Window) {
    closeButton = new QToolButton(this);
    closeEntry = new QAction(this);
    resize(300, 200);
  }
  // A widget and an action have only QObject in common, so the helper has to handle both kinds.
  QObjectList ViewCloseButtons() override { return {closeButton, closeEntry}; }
  void SetViewLocked(bool value) override { locked = value; }
  QToolButton* closeButton;
  QAction* closeEntry;
  bool locked = false;
};

TEST_F(OperatorSecurity, ViewActionRights) {
  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  auto apply = [&](TestView& view) {
    // The checks follow after all three calls, so a later kind must not undo what an earlier one
    // set.
    for (int kind : {7, 9, 8}) ApplyViewActionRights(security, &view, kind);
  };
  // An empty granted list may close, move and resize every view.
  security.ActionRights = std::make_unique<TUserAction>();
  TestView free;
  apply(free);
  EXPECT_TRUE(free.closeButton->isEnabled());
  EXPECT_TRUE(free.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(free.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(free.locked);
  EXPECT_EQ(free.maximumWidth(), QWIDGETSIZE_MAX);

  // Granted only other actions: the view can neither close, move nor resize.
  security.ActionRights->Granted.AddSorted(TMaskAction(0, QStringLiteral("Open Connection List"), 0));
  TestView bound;
  // Qt hides a visible window when its flags change, so it is shown first; the check of isVisible
  // below then requires that the helper shows it again.
  bound.show();
  apply(bound);
  EXPECT_FALSE(bound.closeButton->isEnabled());
  EXPECT_FALSE(bound.closeEntry->isEnabled());
  EXPECT_FALSE(bound.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(bound.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(bound.isVisible());
  EXPECT_TRUE(bound.locked);
  // Equal minimum and maximum sizes fix the window's size.
  EXPECT_EQ(bound.minimumSize(), bound.maximumSize());

  // Granted exactly those three: all allowed again.
  for (int id : {7, 8, 9}) security.ActionRights->Granted.AddSorted(TMaskAction(id, QString(), id));
  apply(bound);
  EXPECT_TRUE(bound.closeButton->isEnabled());
  EXPECT_TRUE(bound.closeEntry->isEnabled());
  EXPECT_TRUE(bound.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(bound.windowFlags() & Qt::WindowMinMaxButtonsHint) << "the boxes come back with the system menu";
  EXPECT_FALSE(bound.locked);
  EXPECT_NE(bound.minimumSize(), bound.maximumSize());

  // Other kinds and other windows are left as they are.
  QWidget plain;
  const Qt::WindowFlags flags = plain.windowFlags();
  // Back to a list that grants none of 7, 8 and 9; otherwise an unchanged plain window would prove
  // nothing.
  security.ActionRights->Granted.Clear();
  security.ActionRights->Granted.AddSorted(TMaskAction(0, QString(), 0));
  for (int kind : {7, 8, 9}) ApplyViewActionRights(security, &plain, kind);
  EXPECT_EQ(plain.windowFlags(), flags);
  // Kind 10 is not granted either, yet the button enabled above must stay enabled.
  ApplyViewActionRights(security, &bound, 10);
  EXPECT_TRUE(bound.closeButton->isEnabled());
  ApplyViewActionRights(security, nullptr, 7);
}

TEST_F(OperatorSecurity, HardwareUserIds) {
  AddUser(K(), QStringLiteral("Studio"), QString(), 1, true, 4);
  AddUser(K(), QStringLiteral("O'Neil"), QString(), 1, true, 9);
  AddUser(K(), QStringLiteral("nohw"), QString(), 1);
  TdmSecurity security(TSecurityProgram::Control, &inst.Engine());
  EXPECT_EQ(security.GetHwUserId(QStringLiteral("Studio")), 4);
  EXPECT_EQ(security.GetHwUserId(QStringLiteral("studio")), -1);  // exact
  EXPECT_EQ(security.GetHwUserId(QStringLiteral("O'Neil")), 9);
  EXPECT_EQ(security.GetHwUserId(QStringLiteral("nobody")), -1);
  // 0 means that the user exists without a hardware id, -1 that there is no such user.
  EXPECT_EQ(security.GetHwUserId(QStringLiteral("nohw")), 0);
  EXPECT_EQ(security.GetHwUserName(9), QStringLiteral("O'Neil"));
  EXPECT_EQ(security.GetHwUserName(4), QStringLiteral("Studio"));
  EXPECT_EQ(security.GetHwUserName(77), QStringLiteral("Unknow"));
}

}  // namespace
}  // namespace talmaro::test
