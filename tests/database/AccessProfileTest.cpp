// Access profiles on a real kernel: reading profiles and masks, the user's
// masks and priorities, the operate and setup tests of both programs, the
// allowed profiles of a book, and saving and deleting profiles.

#include <gtest/gtest.h>

#include <QListWidget>

#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmSecurity.h"
#include "database_ui/udmAccessProfileLists.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Fixture with a started kernel and no book. Tests that need book tables or a save over the book
// link call AddBook first; until then B() has no open book behind it.
class AccessProfiles : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  QSqlDatabase B() { return inst.Engine().ConnBook(); }
  // The mask ids of a profile in ascending order, joined by commas. A table name cannot be a bound
  // parameter, so it is put into the SQL text; callers pass fixed names. A mask stored twice would
  // appear twice, which lets the save tests see duplicates.
  QString MaskRows(const QString& table, int profile) {
    QStringList ids;
    QSqlQuery q = OpenSql(
        K(), QStringLiteral("SELECT IdMask FROM %1 WHERE IdAccessProfile = ? ORDER BY IdMask").arg(table), {profile});
    while (q.next()) ids << q.value(0).toString();
    return ids.join(QLatin1Char(','));
  }
  Installation inst;
};

TEST_F(AccessProfiles, ReadsTheProgramsMaskList) {
  const int a = AddMask(K(), QStringLiteral("Studio A")), b = AddMask(K(), QStringLiteral("Studio B"));
  const int p = AddProfile(K(), true, 7, false);
  // Inserted as B, then A, while the Control list is expected as A, then B: the result does not
  // follow the order of insertion.
  AddOperateMasks(K(), p, {b, a});
  AddSetupMasks(K(), p, {b});
  for (TSecurityProgram program : {TSecurityProgram::Setup, TSecurityProgram::Control}) {
    TdmAccessProfile module(program, &inst.Engine());
    const auto profile = module.GetAccessProfile(p, false);
    EXPECT_EQ(profile->Id, p);
    EXPECT_FALSE(profile->Active);
    EXPECT_TRUE(profile->IgnorePermission);
    EXPECT_EQ(profile->OperatePriority, 7);
    // Each program fills just its own list: Setup reads SetupMasks and leaves OperateList empty,
    // Control does the reverse. Code that looks at the other list therefore sees "no masks", not
    // an error.
    if (program == TSecurityProgram::Setup) {
      EXPECT_TRUE(profile->OperateList.IsEmpty());
      ASSERT_EQ(profile->SetupList.Count(), 1);
      EXPECT_EQ(profile->SetupList.GetMask(0).Name, QStringLiteral("Studio B"));
    } else {
      EXPECT_TRUE(profile->SetupList.IsEmpty());
      ASSERT_EQ(profile->OperateList.Count(), 2);
      EXPECT_EQ(profile->OperateList.GetMask(0).Id, a);
      EXPECT_EQ(profile->OperateList.GetMask(1).Name, QStringLiteral("Studio B"));
      // The Ordinal is the read position, so either mask may answer 0.
      EXPECT_NE(profile->OperateList.IndexOf(a), -1);
      EXPECT_NE(profile->OperateList.IndexOf(b), -1);
    }
  }
}

// An object naming a profile that does not exist reads as a profile without
// masks; looking it up never adds AccessProfile rows.
TEST_F(AccessProfiles, UnknownProfileAddsNoRow) {
  TdmAccessProfile module(TSecurityProgram::Control, &inst.Engine());
  const int before = Count(K(), QStringLiteral("AccessProfile"));
  for (int i = 0; i < 3; ++i) {
    const auto p = module.GetAccessProfile(4242, false);
    EXPECT_EQ(p->Id, 4242);
    EXPECT_FALSE(p->Active);
    EXPECT_FALSE(p->IgnorePermission);
    EXPECT_EQ(p->OperatePriority, 0);
    EXPECT_TRUE(p->OperateList.IsEmpty());
  }
  // With true as the second argument, an unknown id falls back to the default profile, number 1;
  // with false, as above, the asked id is kept on an empty profile.
  const auto def = module.GetAccessProfile(4242, true);
  EXPECT_EQ(def->Id, 1);
  EXPECT_EQ(def->OperatePriority, 0);
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), before);
  // An unknown user leads to the default profile as well.
  EXPECT_EQ(module.GetUserProfileId(999), -1);
  // The user lookup answers -1 for user 999, and TSecurity then works with the default profile, so
  // User is set even for somebody unknown.
  TSecurity security(999, module);
  ASSERT_TRUE(security.User);
  EXPECT_EQ(security.User->Id, 1);
  // Neither side has masks here, and the Control program refuses only where masks on both sides
  // fail to meet.
  EXPECT_TRUE(security.CheckOperateAccess(4242));
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), before);
}

TEST_F(AccessProfiles, UserAndGroupMasks) {
  const int m1 = AddMask(K(), QStringLiteral("m1")), m2 = AddMask(K(), QStringLiteral("m2")),
            m3 = AddMask(K(), QStringLiteral("m3"));
  const int own = AddProfile(K());
  AddOperateMasks(K(), own, {m1, m2});
  AddSetupMasks(K(), own, {m3});
  const int g1 = AddProfile(K()), g2 = AddProfile(K());
  // The groups overlap with each other in m3 and with the user's own profile in m2, so both kinds
  // of duplicate occur.
  AddOperateMasks(K(), g1, {m2, m3});
  AddOperateMasks(K(), g2, {m3});
  const int user = AddUser(K(), QStringLiteral("u"), QString(), own);
  AddMember(K(), AddGroup(K(), QStringLiteral("g1"), g1), user);
  AddMember(K(), AddGroup(K(), QStringLiteral("g2"), g2), user);
  // A group whose profile row is gone contributes nothing.
  const int ghost = AddGroup(K(), QStringLiteral("ghost"), 5555);
  ExecSql(K(), QStringLiteral("INSERT INTO OperateMasks VALUES (5555, ?)"), {m1});
  AddMember(K(), ghost, user);

  TdmAccessProfile module(TSecurityProgram::Control, &inst.Engine());
  TListInteger list;
  module.GetUserMasks(user, true, list);
  EXPECT_EQ(list.Count(), 2);
  // The group masks are added to the list already holding m1 and m2. Of m2, m3 and again m3, m3
  // alone is new, once, which makes 3.
  module.GetUserGroupMasks(user, true, list);
  EXPECT_EQ(list.Count(), 3);  // m2 and m3 once each
  TListInteger setup;
  // false asks for the setup masks. The groups have none, so the user's own m3 stays the single
  // entry.
  module.GetUserMasks(user, false, setup);
  module.GetUserGroupMasks(user, false, setup);
  ASSERT_EQ(setup.Count(), 1);
  EXPECT_EQ(setup[0], m3);
  TListInteger none;
  // An unknown user adds nothing to the list and raises no error.
  module.GetUserMasks(12345, true, none);
  module.GetUserGroupMasks(12345, true, none);
  EXPECT_EQ(none.Count(), 0);
}

// The loaded priority: the larger of the smallest own and the smallest
// group priority, a missing value counting 0.
TEST_F(AccessProfiles, UserPriority) {
  struct Case {
    const char* name;
    QVariant own;
    std::vector<QVariant> groups;
    int expected;
  };
  // For own 4 with groups 9 and 6, the smallest group value is 6 and the larger of 4 and 6 is 6.
  // With own 5 and group 3 the own value wins. Without an own profile row the own side counts 0,
  // so group 3 gives 3.
  const std::vector<Case> cases = {
      {"own 5, group 3", 5, {3}, 5},
      {"own 2, group 7", 2, {7}, 7},
      {"own 4, groups 9 and 6", 4, {9, 6}, 6},
      {"own only", 12, {}, 12},
      {"no own profile row", QVariant(), {3}, 3},
      {"null priorities", QVariant(QMetaType::fromType<int>()), {QVariant(QMetaType::fromType<int>())}, 0},
  };
  TdmAccessProfile module(TSecurityProgram::Control, &inst.Engine());
  int n = 0;
  for (const Case& c : cases) {
    // An invalid QVariant stands for "no profile row": the user then points at id 99999, which is
    // never created. A QVariant made from a type alone is valid but null, so it does create a row,
    // with NULL as its priority.
    const QVariant ownProfile = c.own.isValid() ? QVariant(AddProfile(K(), false, c.own)) : QVariant(99999);
    const int user = AddUser(K(), QStringLiteral("prio%1").arg(++n), QString(), ownProfile);
    for (const QVariant& g : c.groups)
      AddMember(K(), AddGroup(K(), QStringLiteral("g"), AddProfile(K(), false, g)), user);
    EXPECT_EQ(module.GetUserPriority(user, QStringLiteral("OperatePriority"), false), c.expected) << c.name;
    // The column name is accepted in any letter case, and the last argument makes no difference to
    // the result for these users.
    EXPECT_EQ(module.GetUserPriority(user, QStringLiteral("operatepriority"), true), c.expected) << c.name;
  }
  EXPECT_EQ(module.GetUserPriority(1, QStringLiteral("SetupPriority"), false), 1);
  // The column name becomes part of the SQL text and cannot be bound, so a text that is more than
  // a column name has to be rejected with an exception before it runs.
  EXPECT_THROW(module.GetUserPriority(1, QStringLiteral("OperatePriority) FROM Users; --"), false), EDatabaseError);
  // An unknown user has neither an own nor a group priority; both sides count 0.
  EXPECT_EQ(module.GetUserPriority(424242, QStringLiteral("OperatePriority"), false), 0);
}

// The two access tests of both programs on one set of users and objects.
TEST_F(AccessProfiles, OperateAndSetupTests) {
  const int maskA = AddMask(K(), QStringLiteral("A")), maskB = AddMask(K(), QStringLiteral("B")),
            maskC = AddMask(K(), QStringLiteral("C"));
  // Writes the same masks to both tables, so that one object or user serves the operate test of
  // Control and the setup test of Setup alike.
  auto profileWith = [&](std::initializer_list<int> masks, bool ignore = false) {
    const int p = AddProfile(K(), ignore);
    AddOperateMasks(K(), p, masks);
    AddSetupMasks(K(), p, masks);
    return p;
  };
  const int objA = profileWith({maskA}), objB = profileWith({maskB}), objNone = profileWith({}),
            objIgnore = profileWith({maskC}, true);
  // An id without a profile row; it has to behave like an object without masks.
  const int unknown = 7777;
  AddUser(K(), QStringLiteral("ua"), QString(), profileWith({maskA}));
  const int ugb = AddUser(K(), QStringLiteral("ugb"), QString(), profileWith({}));
  // This user's own profile is empty, so access to objB can come from the group alone.
  AddMember(K(), AddGroup(K(), QStringLiteral("gb"), profileWith({maskB})), ugb);
  AddUser(K(), QStringLiteral("unone"), QString(), profileWith({}));
  AddUser(K(), QStringLiteral("uign"), QString(), profileWith({maskC}, true));

  struct Case {
    TSecurityProgram program;
    const char* user;
    int object;
    bool operate;  // the operate test, else the setup test
    bool expected;
  };
  constexpr auto S = TSecurityProgram::Setup;
  constexpr auto C = TSecurityProgram::Control;
  // Both programs let an object pass that has id 0, no masks, no profile row or the ignore flag,
  // and both let the ignoring user pass. They part where the object has masks and the user has
  // none or is unknown: Control allows, Setup refuses. Otherwise a shared mask decides: ua holds
  // A, so objA passes and objB does not.
  const std::vector<Case> cases = {
      {C, "ua", 0, true, true},
      {C, "ua", objA, true, true},
      {C, "ua", objB, true, false},
      {C, "ua", objNone, true, true},
      {C, "ua", objIgnore, true, true},
      {C, "ua", unknown, true, true},
      {C, "ugb", objB, true, true},
      {C, "ugb", objA, true, false},
      {C, "unone", objA, true, true},
      {C, "uign", objA, true, true},
      {C, "nobody", objA, true, true},
      {S, "ua", 0, false, true},
      {S, "ua", objA, false, true},
      {S, "ua", objB, false, false},
      {S, "ua", objNone, false, true},
      {S, "ua", objIgnore, false, true},
      {S, "ua", unknown, false, true},
      {S, "ugb", objB, false, true},
      {S, "ugb", objA, false, false},
      {S, "unone", objA, false, false},
      {S, "uign", objA, false, true},
      {S, "nobody", objA, false, false},
      // The setup program never refuses an operate test.
      {S, "ua", objB, true, true},
      {S, "unone", objA, true, true},
  };
  const int rows = Count(K(), QStringLiteral("AccessProfile"));
  for (bool forBook : {false, true}) {
    for (const Case& c : cases) {
      // The book load is tried with the Setup program alone; its cases must come out the same as
      // after a normal load.
      if (forBook && c.program == C) continue;
      TdmSecurity security(c.program, &inst.Engine());
      security.LoadUser(QString::fromLatin1(c.user), forBook);
      ASSERT_TRUE(security.CurrentSecurity);
      const TSecurity& s = *security.CurrentSecurity;
      const bool got = c.operate ? s.CheckOperateAccess(c.object) : s.CheckSetupAccess(c.object);
      EXPECT_EQ(got, c.expected) << (c.program == S ? "setup " : "control ") << c.user << " object " << c.object
                                 << (c.operate ? " operate" : " setup") << (forBook ? " (book load)" : "");
    }
  }
  // The cases include an unknown object and an unknown user; none of these checks may have created
  // a profile for them.
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), rows);
}

// The profiles of a book table the user may use: every non-zero id once,
// refused ones left out, kept in id order.
TEST_F(AccessProfiles, AllowedProfilesOfABookTable) {
  const int maskA = AddMask(K(), QStringLiteral("A")), maskB = AddMask(K(), QStringLiteral("B"));
  const int objA = AddProfile(K()), objB = AddProfile(K()), objNone = AddProfile(K());
  AddSetupMasks(K(), objA, {maskA});
  AddSetupMasks(K(), objB, {maskB});
  const int own = AddProfile(K());
  AddSetupMasks(K(), own, {maskA});
  AddUser(K(), QStringLiteral("editor"), QString(), own);
  inst.AddBook();
  int n = 0;
  // Seven rows lead to three entries: objB is refused because the user holds mask A only, the
  // second objA is a duplicate, and 0 and NULL name no profile. objNone has no masks and 8888 has
  // no row, so both are allowed.
  for (const QVariant& p : {QVariant(objB), QVariant(objA), QVariant(0), QVariant(objA),
                            QVariant(QMetaType::fromType<int>()), QVariant(objNone), QVariant(8888)})
    ExecSql(B(), QStringLiteral("INSERT INTO PanicFunctions (Name, IdAccessProfile) VALUES (?, ?)"),
            {QStringLiteral("panic %1").arg(++n), p});
  TdmSecurity security(TSecurityProgram::Setup, &inst.Engine());
  security.LoadUser(QStringLiteral("editor"), false);
  const int rows = Count(K(), QStringLiteral("AccessProfile"));
  TSortProfileList list;
  security.AccessProfiles().BuildAllowedProfileList(list, QStringLiteral("PanicFunctions"), *security.CurrentSecurity);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) {
    ids.push_back(list.Item(i).Profile->Id);
    EXPECT_EQ(list.Item(i).Key, list.Item(i).Profile->Id);
  }
  // Sorted here because the list is kept by id; the test then needs no assumption about how the
  // new ids compare with 8888.
  std::vector<int> expected{objA, objNone, 8888};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  // 0 has no entry in the list, yet the answer is 1, while the refused objB gives -1. A result
  // other than -1 is thus not proof that the id is among the entries.
  EXPECT_EQ(list.FindProfile(0), 1);
  EXPECT_EQ(list.FindProfile(objB), -1);
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), rows);
  // A table name is never SQL.
  EXPECT_THROW(security.AccessProfiles().BuildAllowedProfileList(list, QStringLiteral("Macros; DROP TABLE Macros"),
                                                                 *security.CurrentSecurity),
               EDatabaseError);
  // The table still answers a query, so the second statement in the rejected name was not run.
  EXPECT_TRUE(Compiles(B(), QStringLiteral("SELECT * FROM Macros")));
}

TEST_F(AccessProfiles, SaveReplacesOperateMasksOnly) {
  const int m1 = AddMask(K(), QStringLiteral("m1")), m2 = AddMask(K(), QStringLiteral("m2")),
            m3 = AddMask(K(), QStringLiteral("m3"));
  const int p = AddProfile(K(), false, 4);
  AddOperateMasks(K(), p, {m1, m2});
  AddSetupMasks(K(), p, {m1, m3});
  inst.AddBook();
  // The second pass saves over the result of the first, this time through the book link. Both
  // flags, the priority and the masks differ between the passes, so a save that did nothing would
  // be noticed.
  for (bool onBook : {false, true}) {
    TdmAccessProfile module(TSecurityProgram::Setup, &inst.Engine());
    TAccessProfile profile;
    profile.Id = p;
    profile.Active = onBook;
    profile.IgnorePermission = !onBook;
    profile.OperatePriority = onBook ? 30 : 12;
    // The first list names m3 twice and leaves out m1: the stored result must be m2 and m3, once
    // each, with the old m1 row gone.
    EXPECT_TRUE(module.SaveAccessProfile(profile, onBook ? QList<int>{m1} : QList<int>{m3, m2, m3}, onBook));
    EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), p),
              onBook ? QString::number(m1) : QStringLiteral("%1,%2").arg(m2).arg(m3));
    EXPECT_EQ(MaskRows(QStringLiteral("SetupMasks"), p), QStringLiteral("%1,%2").arg(m1).arg(m3));
    // True is stored as -1 and false as 0, so SQL that compares a flag with 1 would miss the set
    // ones. The last number, SetupPriority, stays at 1 in both passes.
    EXPECT_EQ(SqlValue(K(),
                       QStringLiteral("SELECT Active || '/' || IgnorePermission || '/' || OperatePriority || '/' || "
                                      "SetupPriority FROM AccessProfile WHERE IdAccessProfile = ?"),
                       {p})
                  .toString(),
              onBook ? QStringLiteral("-1/0/30/1") : QStringLiteral("0/-1/12/1"));
  }
}

TEST_F(AccessProfiles, SaveNewProfileAndDelete) {
  const int m1 = AddMask(K(), QStringLiteral("m1"));
  TdmAccessProfile module(TSecurityProgram::Setup, &inst.Engine());
  QListWidget box;
  // tbMasks lists every mask, so the profile id 0 has no influence on it.
  LoadMaskListBox(module, TdmAccessProfile::tbMasks, box, 0);
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.item(0)->text(), QStringLiteral("m1"));
  // The list item carries the mask id besides its text; saving from a list box depends on that id.
  EXPECT_EQ(MaskIdOfItem(*box.item(0)), m1);
  TAccessProfile profile;
  profile.IgnorePermission = true;  // not taken for a new row
  profile.OperatePriority = 9;
  // The profile has no id yet, so saving inserts a row and writes the new id back into profile,
  // which the checks below use.
  EXPECT_TRUE(SaveAccessProfile(module, profile, box, false));
  ASSERT_GT(profile.Id, 0);
  // The row is active and its ignore flag is 0 in spite of the true set above; of the fields set
  // here, the priority 9 is the one taken over.
  EXPECT_EQ(SqlValue(K(),
                     QStringLiteral("SELECT Active || '/' || IgnorePermission || '/' || OperatePriority FROM "
                                    "AccessProfile WHERE IdAccessProfile = ?"),
                     {profile.Id})
                .toString(),
            QStringLiteral("-1/0/9"));
  EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), profile.Id), QString::number(m1));
  module.DeleteAccessProfile(profile.Id);
  // A missing row is reported as an empty optional, not as an exception.
  EXPECT_FALSE(module.ReadProfileRow(profile.Id).has_value());
  // The mask rows of a deleted profile are left to the callers.
  EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), profile.Id), QString::number(m1));
}

// A profile row that cannot be written leaves the masks as they were; a
// failing mask rewrite passes its error on and keeps the old masks.
TEST_F(AccessProfiles, FailedSaveKeepsMasks) {
  const int m1 = AddMask(K(), QStringLiteral("m1")), m2 = AddMask(K(), QStringLiteral("m2"));
  const int p = AddProfile(K());
  AddOperateMasks(K(), p, {m1});
  TdmAccessProfile module(TSecurityProgram::Setup, &inst.Engine());
  TAccessProfile profile;
  profile.Id = p;
  // No book open: the book connection cannot write the profile row.
  ASSERT_FALSE(inst.Engine().BookConnected());
  // A profile row that cannot be written is reported by returning false, while the refused mask
  // further down arrives as an exception. Callers have to handle both.
  EXPECT_FALSE(module.SaveAccessProfile(profile, QList<int>{m2}, true));
  EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), p), QString::number(m1));
  // Makes the insert of m2 fail and lets m1 through. ABORT undoes the failing statement alone, so
  // whatever the save did to the mask rows before it must be rolled back by the save itself. As a
  // TEMP trigger it exists on this connection only.
  ExecSql(K(), QStringLiteral("CREATE TEMP TRIGGER refuse_mask BEFORE INSERT ON OperateMasks WHEN NEW.IdMask = %1 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(m2));
  EXPECT_THROW(module.SaveAccessProfile(profile, QList<int>{m1, m2}, false), EDatabaseError);
  EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), p), QString::number(m1));
  // An empty list is a valid save and clears the operate masks. The trigger is still in place but
  // has no insert to act on.
  EXPECT_TRUE(module.SaveAccessProfile(profile, QList<int>{}, false));
  EXPECT_EQ(MaskRows(QStringLiteral("OperateMasks"), p), QString());
}

TEST_F(AccessProfiles, MaskQueries) {
  // Needed for the third mask, whose name of 300 characters is longer than its field.
  inst.AllowTextsLongerThanTheirFields();
  // The quotes in the first name must come back unchanged. The names are chosen so that the order
  // of creation is also the alphabetical one, which lets the lists below be compared in id order.
  const int m1 = AddMask(K(), QStringLiteral("it's \"quoted\"")), m2 = AddMask(K(), QStringLiteral("m2")),
            m3 = AddMask(K(), QString(300, QLatin1Char('x')));
  const int p = AddProfile(K());
  AddOperateMasks(K(), p, {m2});
  AddSetupMasks(K(), p, {m1, m3});
  TdmAccessProfile module(TSecurityProgram::Setup, &inst.Engine());
  auto ids = [&](TdmAccessProfile::TMaskQuery q) {
    QList<int> out;
    for (const TMaskEntry& e : module.ReadMasks(q, p)) out << e.Id;
    return out;
  };
  EXPECT_EQ(ids(TdmAccessProfile::qryOperateMasks), (QList<int>{m2}));
  // The "available" queries give the masks the profile does not have: with m2 for operating, m1
  // and m3 remain; with m1 and m3 for setup, m2 remains. tbMasks ignores the profile and gives all
  // three.
  EXPECT_EQ(ids(TdmAccessProfile::qryAvaliableOperateMasks), (QList<int>{m1, m3}));
  EXPECT_EQ(ids(TdmAccessProfile::qrySetupMasks), (QList<int>{m1, m3}));
  EXPECT_EQ(ids(TdmAccessProfile::qryAvaliableSetupMasks), (QList<int>{m2}));
  EXPECT_EQ(ids(TdmAccessProfile::tbMasks), (QList<int>{m1, m2, m3}));
  EXPECT_EQ(module.ReadMasks(TdmAccessProfile::qrySetupMasks, p).at(0).Name, QStringLiteral("it's \"quoted\""));
  // A name longer than its field (255 characters) is read as long as the field holds.
  EXPECT_EQ(module.ReadMasks(TdmAccessProfile::qrySetupMasks, p).at(1).Name, QString(255, QLatin1Char('x')));
}

}  // namespace
}  // namespace talmaro::test
