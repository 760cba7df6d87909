// The security module on a real kernel: the logon checks of both programs,
// the current user and its permissions, the profile lists of a book, and
// the editing support of the security editor.

#include <gtest/gtest.h>

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>

#include "common/PasswordScrambler.h"
#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmSecurity.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"
#include "ui/uLoadApp.h"

namespace talmaro::test {
namespace {

// Runs the security module in both program modes on a kernel started for each test, since the mode
// changes the answer of the same call. Tests insert rows through K() and then ask a TdmSecurity on
// the same engine; rows added behind an open model become visible only when it is read again.
// Messages land in the scripted dialogs, which lets a test tell a refusal with a message from a
// silent one. For editing, OpenTables comes first, the current group row then selects the members
// shown, and CloseTables ends the access.
constexpr auto kSetup = TSecurityProgram::Setup;
constexpr auto kControl = TSecurityProgram::Control;

class SecurityModule : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  Installation inst;
};

TEST_F(SecurityModule, LogonChecks) {
  const int ops = AddProfile(K());
  AddUser(K(), QStringLiteral("op"), QStringLiteral("1234"), ops);
  const int upper = AddUser(K(), QStringLiteral("Upper"), QStringLiteral("ABC1"), ops);
  const int lower = AddUser(K(), QStringLiteral("Lower"), QStringLiteral("abc1"), ops);
  // With false the password text is stored as given: here a bare blank, and for the user padded
  // two blanks before a password already scrambled.
  const int blank = AddUser(K(), QStringLiteral("Blank"), QStringLiteral(" "), ops, false);
  const int quoted = AddUser(K(), QStringLiteral("O'Brien \"x\" --"), QStringLiteral("12"), ops);
  // Two users of one name with different passwords, to show which of them each lookup takes.
  const int twin1 = AddUser(K(), QStringLiteral("twin"), QStringLiteral("1"), ops);
  const int twin2 = AddUser(K(), QStringLiteral("twin"), QStringLiteral("2"), ops);
  const int padded =
      AddUser(K(), QStringLiteral("padded"), QStringLiteral("  ") + ScramblePassword(QStringLiteral("7")), ops, false);
  // The user op is left out of group 1 on purpose. That alone makes it fail in the setup program
  // while it passes in the operator program.
  for (int u : {upper, lower, blank, quoted, twin1, twin2, padded}) AddMember(K(), 1, u);

  struct Case {
    const char* name;
    const char* password;
    bool setup;    // CheckLogon in the setup program
    bool control;  // ... in the operator program
  };
  const std::vector<Case> cases = {
      {"Admin", "", true, true},                                         // the template's default user
      {"Admin", "x", false, false},    {"admin", "", false, false},      // names match exactly
      {"op", "1234", false, true},                                       // not an administrator
      {"op", "4321", false, false},    {"Upper", "abc1", true, true},    // typed in lower case, stored in upper
      {"Upper", "aBc1", true, true},   {"Lower", "abc1", false, false},  // stored lower case never matches
      {"Lower", "ABC1", false, false}, {"Blank", "", true, true},        // a single blank is an empty password
      {"Blank", " ", false, false},    {"O'Brien \"x\" --", "12", true, true},
      {"O'Brien", "12", false, false}, {"twin", "1", true, true},  // the first of two users counts
      {"twin", "2", false, false},     {"padded", "7", true, true},
      {"nobody", "", false, false},    {"' OR '1'='1", "' OR '1'='1", false, false},
  };
  TdmSecurity setup(kSetup, &inst.Engine());
  // Both modules read the same rows, so any difference between the two answers comes from the
  // program mode.
  TdmSecurity control(kControl, &inst.Engine());
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name), password = QString::fromUtf8(c.password);
    EXPECT_EQ(setup.CheckLogon(name, password), c.setup) << c.name << " / " << c.password;
    EXPECT_EQ(control.CheckLogon(name, password), c.control) << c.name << " / " << c.password;
  }

  // A name held by two users does not count as existing in either program, although CheckLogon
  // accepts the first twin's password.
  struct Exists {
    const char* name;
    bool setup, control;
  };
  for (const Exists& e : std::vector<Exists>{{"Admin", true, true},
                                             {"op", false, true},
                                             {"twin", false, false},
                                             {"O'Brien \"x\" --", true, true},
                                             {"nobody", false, false},
                                             {"", false, false}}) {
    EXPECT_EQ(setup.UserExists(QString::fromUtf8(e.name)), e.setup) << e.name;
    EXPECT_EQ(control.UserExists(QString::fromUtf8(e.name)), e.control) << e.name;
  }
  EXPECT_TRUE(setup.IsAdministrator(QStringLiteral("Upper")));
  EXPECT_FALSE(setup.IsAdministrator(QStringLiteral("op")));
  EXPECT_EQ(setup.GetUserId(QStringLiteral("twin")), twin1);
  EXPECT_EQ(setup.GetUserId(QStringLiteral("O'Brien \"x\" --")), quoted);
  // An unknown name gives 0 here, where the hardware id lookup gives -1.
  EXPECT_EQ(setup.GetUserId(QStringLiteral("nobody")), 0);
  EXPECT_EQ(setup.GetUserLanguage(QStringLiteral("op")), 2);
  EXPECT_EQ(setup.GetUserLanguage(QStringLiteral("Admin")), 1) << "the first language, as the template has it";
  EXPECT_EQ(setup.GetUserLanguage(QStringLiteral("nobody")), 0);
  // Refused logons and unknown names must not raise a message by themselves.
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(SecurityModule, LongTextsAndEmptyUserTable) {
  TdmSecurity security(kControl, &inst.Engine());
  // The name consists of apostrophes only, so it tests length and quoting at once.
  const QString longText(100000, QLatin1Char('\''));
  EXPECT_FALSE(security.CheckLogon(longText, longText));
  EXPECT_FALSE(security.UserExists(longText));
  EXPECT_EQ(security.GetUserId(longText), 0);
  const int user = AddUser(K(), longText, longText.left(20), AddProfile(K()));
  // Finding the same name after the insert shows that the 0 above came from the missing row, not
  // from a name cut short or a failed query.
  EXPECT_EQ(security.GetUserId(longText), user);
  // The memberships go as well, so that no row is left pointing to a deleted user.
  ExecSql(K(), QStringLiteral("DELETE FROM UsersGroup"));
  ExecSql(K(), QStringLiteral("DELETE FROM Users"));
  EXPECT_FALSE(security.CheckLogon(QStringLiteral("Admin"), QString()));
  EXPECT_FALSE(security.UserExists(QStringLiteral("Admin")));
  EXPECT_EQ(security.GetHighestOperatePriority(), 0);
  // For a missing user the lookup by name falls back to 1, while the maximum over no users is 0.
  EXPECT_EQ(security.GetOperatePriority(QStringLiteral("Admin")), 1);
  security.LoadUser(QStringLiteral("Admin"), false);
  // An unknown user leaves the id at 0, but CurrentSecurity is still built, with profile 1.
  // Callers have to look at CurrentUserId to see that nobody was found.
  EXPECT_EQ(security.CurrentUserId, 0);
  ASSERT_TRUE(security.CurrentSecurity);
  EXPECT_EQ(security.CurrentSecurity->User->Id, 1);
}

TEST_F(SecurityModule, AccountName) {
  EXPECT_EQ(TdmSecurity::AccountName(nullptr), QString());
  EXPECT_EQ(TdmSecurity::AccountName("operator"), QStringLiteral("operator"));
  // 128 characters are the longest accepted name. One more gives an empty string, not a shortened
  // name.
  const std::string max(128, 'a'), over(129, 'a');
  EXPECT_EQ(TdmSecurity::AccountName(max.c_str()).size(), 128);
  EXPECT_EQ(TdmSecurity::AccountName(over.c_str()), QString());
  // The name of the account running the tests, never from the environment.
  const QByteArray user = qgetenv("USER"), logName = qgetenv("LOGNAME");
  // The environment belongs to the whole process, so both variables hold the wrong name only while
  // the account is read and are put back before the checks.
  qputenv("USER", "someone-else");
  qputenv("LOGNAME", "someone-else");
  const QString account = TdmSecurity::GetWindowsUserName();
  qputenv("USER", user);
  qputenv("LOGNAME", logName);
  EXPECT_NE(account, QStringLiteral("someone-else"));
  EXPECT_FALSE(account.isEmpty());
}

// The setup program's logon load: the setup masks of the user's own and
// groups' profiles; a book load builds the allowed profiles as well.
TEST_F(SecurityModule, SetupLoadUser) {
  const int m1 = AddMask(K(), QStringLiteral("m1")), m2 = AddMask(K(), QStringLiteral("m2"));
  const int own = AddProfile(K()), group = AddProfile(K());
  AddSetupMasks(K(), own, {m1});
  // An operate mask on the own profile must be ignored in the setup program; OperateList is
  // checked to be empty below.
  AddOperateMasks(K(), own, {m2});
  // The user gets m2 as a setup mask only through the group, so the count of 2 needs both
  // profiles.
  AddSetupMasks(K(), group, {m2});
  const int user = AddUser(K(), QStringLiteral("ed"), QString(), own);
  AddMember(K(), AddGroup(K(), QStringLiteral("g"), group), user);
  const int objM2 = AddProfile(K());
  AddSetupMasks(K(), objM2, {m2});
  const int objOther = AddProfile(K());
  AddSetupMasks(K(), objOther, {AddMask(K(), QStringLiteral("m3"))});

  TdmSecurity security(kSetup, &inst.Engine());
  security.LoadUser(QStringLiteral("ed"), false);
  EXPECT_EQ(security.CurrentUserId, user);
  const TSecurity& s = *security.CurrentSecurity;
  // The Id of User is that of the access profile, not of the user row, which is in CurrentUserId.
  EXPECT_EQ(s.User->Id, own);
  EXPECT_EQ(s.User->SetupList.Count(), 2);
  EXPECT_NE(s.User->SetupList.IndexOf(m2), -1);
  EXPECT_TRUE(s.User->OperateList.IsEmpty());
  EXPECT_FALSE(security.AllowedProfiles);  // not for a logon

  // A book: the allowed profiles of its objects, with the group's masks.
  inst.AddBook();
  // Three kinds of object: a has a profile sharing m2 with the user, b one with a foreign mask,
  // and c none at all.
  ExecSql(inst.Engine().ConnBook(),
          QStringLiteral("INSERT INTO Macros (IdMacro, Name, IdAccessProfile) VALUES "
                         "(1, 'a', ?), (2, 'b', ?), (3, 'c', 0)"),
          {objM2, objOther});
  // Uses the same profile as macro a. The list must hold it once, so the count below is 1 and not
  // 2.
  ExecSql(inst.Engine().ConnBook(),
          QStringLiteral("INSERT INTO PanicFunctions (Name, IdAccessProfile) VALUES ('p', ?)"), {objM2});
  TfmLoadApp splash(false);
  security.LoadUser(QStringLiteral("ed"), true, &splash);
  ASSERT_TRUE(security.AllowedProfiles);
  EXPECT_EQ(security.AllowedProfiles->Count(), 1);
  EXPECT_GE(security.AllowedProfiles->FindProfile(objM2), 0);
  EXPECT_EQ(security.AllowedProfiles->FindProfile(objOther), -1);
  // Profile 0 is not an entry of the list, yet the answer is 1 and not -1, so objects without a
  // profile pass every test for a result of 0 or more.
  EXPECT_EQ(security.AllowedProfiles->FindProfile(0), 1);
  EXPECT_TRUE(security.CurrentSecurity->CheckSetupAccess(objM2));
  // Ten steps on a gauge of fifteen.
  EXPECT_EQ(splash.Max(), 15);
  EXPECT_EQ(splash.Progress(), 10);
  EXPECT_EQ(splash.Status(), QStringLiteral("Loading User Profile Data..."));
  EXPECT_TRUE(splash.GaugeVisible());

  // Without an open book the list is empty (only objects without a profile
  // pass).
  inst.Engine().OpenBook(-1);
  security.LoadProfiles();
  ASSERT_TRUE(security.AllowedProfiles);
  EXPECT_EQ(security.AllowedProfiles->Count(), 0);
}

TEST_F(SecurityModule, GroupsMembersAndMasks) {
  const int ops = AddProfile(K());
  const int second = AddUser(K(), QStringLiteral("second"), QString(), ops);
  const int other = AddGroup(K(), QStringLiteral("Ops"), AddProfile(K()));
  const int empty = AddGroup(K(), QStringLiteral("Empty"), AddProfile(K()));
  AddMember(K(), other, second);
  TdmSecurity security(kSetup, &inst.Engine());
  security.OpenTables();
  ASSERT_EQ(security.tblGroups()->rowCount(), 3);
  EXPECT_EQ(security.CurrentGroupId(), 1);
  EXPECT_EQ(security.dsUser(), security.tblUsers());
  // The kernel holds two memberships, one in group 1 and one in Ops, so a single row shows that
  // the table is limited to the current group.
  EXPECT_EQ(security.tblUsersGroup()->rowCount(), 1);
  // Switches dsUser from the table of all users to the query for the current group's members.
  security.SetMembersView(true);
  EXPECT_EQ(security.dsUser(), security.qryUsers());
  ASSERT_EQ(security.qryUsers()->rowCount(), 1);

  // The only member of group 1 stays, with the message.
  security.RemoveUserFromGroup(0);
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("At least must exist one user on this group.")});
  EXPECT_EQ(Count(K(), QStringLiteral("UsersGroup WHERE IdGroup = 1")), 1);
  // One of two members of group 1 can go.
  AddMember(K(), 1, second);
  // The member was added directly in the database, so the row is set again to make the members
  // query read it.
  security.SetCurrentGroupRow(0);
  ASSERT_EQ(security.qryUsers()->rowCount(), 2);
  security.RemoveUserFromGroup(1);
  EXPECT_EQ(Count(K(), QStringLiteral("UsersGroup WHERE IdGroup = 1")), 1);
  EXPECT_EQ(security.qryUsers()->rowCount(), 1);
  // The last member of another group can go; the members follow the group.
  security.SetCurrentGroupRow(1);
  EXPECT_EQ(security.CurrentGroupId(), other);
  ASSERT_EQ(security.qryUsers()->rowCount(), 1);
  EXPECT_FALSE(security.CanDeleteGroup(other));
  // Only group 1 has to keep a member, so this removal succeeds without a message and makes the
  // group deletable.
  security.RemoveUserFromGroup(0);
  EXPECT_EQ(security.qryUsers()->rowCount(), 0);
  security.RemoveUserFromGroup(0);  // nothing left: nothing happens
  // Still the one message from the first refusal.
  EXPECT_EQ(Script().shown.size(), 1u);
  EXPECT_TRUE(security.CanDeleteGroup(other));
  EXPECT_TRUE(security.CanDeleteGroup(empty));
  // Done in SQL because RemoveUserFromGroup refuses to take the last member of group 1.
  ExecSql(K(), QStringLiteral("DELETE FROM UsersGroup WHERE IdGroup = 1"));
  EXPECT_FALSE(security.CanDeleteGroup(1));  // never, even without members
  security.CloseTables();
  // The data source is gone after closing, so it must not be used until the tables are open again.
  EXPECT_EQ(security.dsUser(), nullptr);
}

TEST_F(SecurityModule, GroupAndMaskNames) {
  TdmSecurity security(kSetup, &inst.Engine());
  struct Case {
    QString name;
    const char* message;  // nullptr: accepted
  };
  // The length is taken before trimming: the name with a leading blank has 11 characters and is
  // refused, though 10 would remain without it. Exactly 10 pass, and blanks alone count as no
  // name.
  const std::vector<Case> cases = {
      {QString(), "Must indicate a group name!"},
      {QStringLiteral("   "), "Must indicate a group name!"},
      {QStringLiteral("0123456789"), nullptr},
      {QStringLiteral("0123456789A"), "Group name length cannot exceed 10 characters!"},
      {QStringLiteral(" 123456789A"), "Group name length cannot exceed 10 characters!"},
      {QStringLiteral("O'Hara"), nullptr},
  };
  for (const Case& c : cases) {
    // Shown messages add up, so they are cleared for each case and the whole list can be compared.
    Script().Reset();
    EXPECT_EQ(security.tblGroupsBeforePost(c.name), c.message == nullptr) << c.name.toStdString();
    EXPECT_EQ(Script().Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
        << c.name.toStdString();
  }
  Script().Reset();
  EXPECT_FALSE(security.tblMasksBeforePost(QStringLiteral(" ")));
  EXPECT_TRUE(security.tblMasksBeforePost(QStringLiteral("Studio")));
  // Two calls but one message: the blank name is refused aloud, the good one accepted silently.
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Must indicate a mask name.")});

  // A refused row is not posted and stays pending; a good one is posted.
  security.OpenTables();
  QSqlTableModel& groups = *security.tblGroups();
  const int row = groups.rowCount();
  ASSERT_TRUE(groups.insertRow(row));
  const int name = groups.record().indexOf(QStringLiteral("Name"));
  // 19 characters, over the limit of 10.
  groups.setData(groups.index(row, name), QStringLiteral("far too long a name"));
  Script().Reset();
  EXPECT_FALSE(security.PostGroups());
  // Only the template's group is in the database; the refused row exists in the model alone.
  EXPECT_EQ(Count(K(), QStringLiteral("Groups")), 1);
  EXPECT_TRUE(groups.isDirty());
  // Corrects the same pending row. No second insert is needed, since the refusal has not reverted
  // it.
  groups.setData(groups.index(row, name), QStringLiteral("Night"));
  EXPECT_TRUE(security.PostGroups());
  EXPECT_EQ(Count(K(), QStringLiteral("Groups WHERE Name = 'Night'")), 1);
  QSqlTableModel& masks = *security.tblMasks();
  ASSERT_TRUE(masks.insertRow(0));
  masks.setData(masks.index(0, masks.record().indexOf(QStringLiteral("IdAccessProfile"))), QStringLiteral(" "));
  // A refused mask does not reach the database either, so the Masks table stays empty.
  EXPECT_FALSE(security.PostMasks());
  EXPECT_EQ(Count(K(), QStringLiteral("Masks")), 0);
}

}  // namespace
}  // namespace talmaro::test
