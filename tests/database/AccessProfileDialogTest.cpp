// The access-profile dialog driven offscreen: loading and saving a profile,
// moving masks, the right to edit, and applying the chosen profile to a row.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QToolButton>

#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmActions.h"
#include "database/udmSecurity.h"
#include "database_ui/uAccessProfile.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// The texts in display order, so a comparison with an expected list checks the sorting as well as
// the content.
QStringList Names(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// Fixture with three masks and one profile: Studio B is its operate mask, News its setup mask,
// Studio A belongs to neither. The dialog edits operate masks, so News must show up as available
// although the profile has it for setup.
class AccessProfileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    profilesModule = std::make_unique<TdmAccessProfile>(TSecurityProgram::Setup, &inst.Engine());
    actionsModule = std::make_unique<TdmActions>(&inst.Engine());
    studioA = AddMask(K(), QStringLiteral("Studio A"));
    studioB = AddMask(K(), QStringLiteral("Studio B"));
    news = AddMask(K(), QStringLiteral("News"));
    // The arguments after the connection are the ignore-permission flag, the priority and the
    // active flag. Both flags differ from what a plain new profile gets, so a load that fell back
    // to defaults would show.
    profile = AddProfile(K(), true, 17, false);
    AddOperateMasks(K(), profile, {studioB});
    AddSetupMasks(K(), profile, {news});
  }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  // The mask ids in ascending order, joined by commas. Without any row group_concat yields NULL,
  // which reads as an empty string; the tests compare with QString() for "no masks".
  QString OperateMasks(int id) {
    return SqlValue(K(),
                    QStringLiteral("SELECT group_concat(IdMask) FROM (SELECT IdMask FROM OperateMasks "
                                   "WHERE IdAccessProfile = ? ORDER BY IdMask)"),
                    {id})
        .toString();
  }
  // The actions of the logged-on user: only the given ones (none: all).
  void Rights(const std::vector<int>& granted) {
    // A user with an empty grant list holds every right, which is not the same as no
    // CurrentActions at all: a null pointer means nobody has logged on. EditingNeedsRight21 relies
    // on both states.
    actionsModule->CurrentActions = std::make_unique<TUserAction>();
    for (int id : granted) actionsModule->CurrentActions->Granted.AddSorted(TMaskAction(0, QString(), id));
  }

  // Declared before the modules, so it is destroyed after them: they are built on a pointer to its
  // engine.
  Installation inst;
  std::unique_ptr<TdmAccessProfile> profilesModule;
  std::unique_ptr<TdmActions> actionsModule;
  int studioA = 0, studioB = 0, news = 0, profile = 0;
};

TEST_F(AccessProfileDialog, LoadsMovesAndSaves) {
  TfmAccessProfile dialog(QStringLiteral("User :op"), false, false, profilesModule.get(), actionsModule.get());
  dialog.LoadProfile(profile);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Access Profile"));
  EXPECT_TRUE(dialog.lbHeader->text().contains(QStringLiteral("User :op")));
  EXPECT_EQ(dialog.ProfileId(), profile);
  // The check box shows the reverse of the ignore-permission flag, not the profile's Active field.
  EXPECT_FALSE(dialog.cbActive->isChecked());  // ignores permissions
  EXPECT_EQ(dialog.sePriority->value(), 17);
  EXPECT_EQ(Names(*dialog.lbOperate), QStringList{QStringLiteral("Studio B")});
  // Sorted by name.
  EXPECT_EQ(Names(*dialog.lbAvailable), (QStringList{QStringLiteral("News"), QStringLiteral("Studio A")}));

  // ">" with nothing selected moves the first entry.
  dialog.sbAdd->click();
  EXPECT_EQ(Names(*dialog.lbOperate), (QStringList{QStringLiteral("News"), QStringLiteral("Studio B")}));
  // Entry 1 is Studio B, since News sorts before it; the selection overrides the "first entry"
  // rule that applied to the click before.
  dialog.lbOperate->item(1)->setSelected(true);
  dialog.sbRemove->click();
  EXPECT_EQ(Names(*dialog.lbOperate), QStringList{QStringLiteral("News")});
  dialog.sbAddAll->click();
  EXPECT_EQ(dialog.lbAvailable->count(), 0);
  EXPECT_EQ(dialog.lbOperate->count(), 3);
  dialog.sbRemoveAll->click();
  EXPECT_EQ(dialog.lbOperate->count(), 0);
  // All three masks are available again and News is first, so Studio A has to be selected or the
  // click would move News.
  dialog.lbAvailable->findItems(QStringLiteral("Studio A"), Qt::MatchExactly).at(0)->setSelected(true);
  dialog.sbAdd->click();
  dialog.cbActive->setChecked(true);
  dialog.sePriority->setValue(40);  // held to 1..31
  dialog.bbOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result().Id, profile);
  EXPECT_EQ(OperateMasks(profile), QString::number(studioA));
  // Ticking the box cleared IgnorePermission and left Active at the 0 it was loaded with. The
  // priority entered as 40 is stored as 31.
  EXPECT_EQ(SqlValue(K(),
                     QStringLiteral("SELECT Active || '/' || IgnorePermission || '/' || OperatePriority FROM "
                                    "AccessProfile WHERE IdAccessProfile = ?"),
                     {profile})
                .toString(),
            QStringLiteral("0/0/31"));
  // The setup masks are not the dialog's.
  EXPECT_EQ(SqlValue(K(), QStringLiteral("SELECT IdMask FROM SetupMasks WHERE IdAccessProfile = ?"), {profile}).toInt(),
            news);
}

TEST_F(AccessProfileDialog, NewProfileAndCancel) {
  TfmAccessProfile dialog(QString(), false, true, profilesModule.get(), actionsModule.get());
  // Id 0 stands for a profile that does not exist yet; no row is written until OK.
  dialog.LoadProfile(0);
  EXPECT_EQ(dialog.ProfileId(), 0);
  EXPECT_EQ(dialog.lbAvailable->count(), 3);  // every mask
  EXPECT_EQ(dialog.lbOperate->count(), 0);
  EXPECT_FALSE(dialog.cbActive->isChecked());
  EXPECT_EQ(dialog.sePriority->value(), 1);
  // HidePriority hides the flag and the priority.
  EXPECT_TRUE(dialog.cbActive->isHidden());
  EXPECT_TRUE(dialog.sePriority->isHidden());
  dialog.sbAddAll->click();
  const int rows = Count(K(), QStringLiteral("AccessProfile"));
  dialog.bbCancel->click();
  EXPECT_EQ(dialog.Result().Id, 0);
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), rows);

  TfmAccessProfile again(QString(), false, false, profilesModule.get(), actionsModule.get());
  again.LoadProfile(0);
  again.sbAddAll->click();
  again.bbOk->click();
  const int id = again.Result().Id;
  ASSERT_GT(id, profile);
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), rows + 1);
  // The ids ascend in the order SetUp created the masks, which is why the expected string can name
  // them in that order.
  EXPECT_EQ(OperateMasks(id), QStringLiteral("%1,%2,%3").arg(studioA).arg(studioB).arg(news));
  EXPECT_EQ(again.Result().OperateList.Count(), 3);
}

// Only a user holding action 21 may change anything; the operator program
// applies no right.
TEST_F(AccessProfileDialog, EditingNeedsRight21) {
  struct Case {
    TSecurityProgram program;
    bool loggedOn;
    std::vector<int> granted;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {TSecurityProgram::Setup, false, {}, false},  // before a logon
      {TSecurityProgram::Setup, true, {}, true},    // empty grant list: every right
      {TSecurityProgram::Setup, true, {21}, true},  {TSecurityProgram::Setup, true, {23}, false},
      {TSecurityProgram::Control, false, {}, true}, {TSecurityProgram::Control, true, {23}, true},
  };
  for (const Case& c : cases) {
    // The program is fixed when the module is made, so each case needs its own module instead of
    // the fixture's Setup one.
    TdmAccessProfile module(c.program, &inst.Engine());
    if (c.loggedOn)
      Rights(c.granted);
    else
      actionsModule->CurrentActions.reset();
    TfmAccessProfile dialog(QString(), false, false, &module, actionsModule.get());
    dialog.LoadProfile(profile);
    dialog.ApplyRights();
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.sbAdd, dialog.sbAddAll, dialog.sbRemove,
                                                      dialog.sbRemoveAll, dialog.cbActive, dialog.sePriority})
      EXPECT_EQ(w->isEnabled(), c.enabled) << (&c - cases.data());
    // A double click moves only while ">" is enabled.
    QListWidgetItem* item = dialog.lbAvailable->item(0);
    // Emitting the signal directly reaches the handler whatever the state of the buttons, so the
    // handler itself has to refuse. Item 0 is News: with the right, Operate grows from 1 entry to
    // 2.
    Q_EMIT dialog.lbAvailable->itemDoubleClicked(item);
    EXPECT_EQ(dialog.lbOperate->count(), c.enabled ? 2 : 1);
    // OK without the right saves the lists as they are.
    dialog.bbOk->click();
    EXPECT_EQ(OperateMasks(profile),
              c.enabled ? QStringLiteral("%1,%2").arg(studioB).arg(news) : QString::number(studioB));
    // Takes back what an allowed case saved, so that the next one starts with Studio B alone;
    // after a refused case it deletes nothing.
    ExecSql(K(), QStringLiteral("DELETE FROM OperateMasks WHERE IdAccessProfile = ? AND IdMask = ?"), {profile, news});
  }
}

// The security editor's use: the chosen profile's id goes into the row.
TEST_F(AccessProfileDialog, ApplyToARow) {
  TdmSecurity security(TSecurityProgram::Setup, &inst.Engine());
  Rights({});
  const int user = AddUser(K(), QStringLiteral("op"), QString(), 0);
  QSqlTableModel users(nullptr, K());
  users.setTable(QStringLiteral("Users"));
  // With manual submit, edits stay in the model until they are submitted. The SQL reads of Users
  // below therefore show whether applying a profile really reached the table.
  users.setEditStrategy(QSqlTableModel::OnManualSubmit);
  users.setFilter(QStringLiteral("IdUser = %1").arg(user));
  ASSERT_TRUE(users.select());
  TTableRowTarget row(users, 0);
  const TAccessProfileModules modules{profilesModule.get(), actionsModule.get()};

  // Cancel leaves the row's profile as it was.
  OnNextModal([](QWidget* w) { static_cast<TfmAccessProfile*>(w)->bbCancel->click(); });
  EXPECT_FALSE(ApplyAccessProfile(modules, row, 0, QStringLiteral("User :op"), false, false));
  EXPECT_EQ(SqlValue(K(), QStringLiteral("SELECT IdAccessProfile FROM Users WHERE IdUser = ?"), {user}).toInt(), 0);

  // A row without a profile gets a new one.
  const int rows = Count(K(), QStringLiteral("AccessProfile"));
  // The action must be queued before ApplyAccessProfile is called, because the call does not
  // return until its modal dialog is closed. Nothing is selected, so ">" moves the first available
  // mask and the new profile ends up with one.
  OnNextModal([](QWidget* w) {
    auto* d = static_cast<TfmAccessProfile*>(w);
    d->sbAdd->click();
    d->bbOk->click();
  });
  EXPECT_TRUE(ApplyAccessProfile(modules, row, 0, QStringLiteral("User :op"), false, false));
  const int created =
      SqlValue(K(), QStringLiteral("SELECT IdAccessProfile FROM Users WHERE IdUser = ?"), {user}).toInt();
  EXPECT_GT(created, 0);
  EXPECT_EQ(Count(K(), QStringLiteral("AccessProfile")), rows + 1);
  EXPECT_EQ(OperateMasks(created).split(QLatin1Char(',')).size(), 1);

  // An existing profile is edited in place, saved through the book's link.
  inst.AddBook();
  OnNextModal([&](QWidget* w) {
    auto* d = static_cast<TfmAccessProfile*>(w);
    EXPECT_EQ(d->ProfileId(), profile);
    d->sbRemoveAll->click();
    d->bbOk->click();
  });
  // The row held the profile created above; the id passed in replaces it. No profile is made here,
  // as the dialog opens on the given id.
  EXPECT_TRUE(ApplyAccessProfile(modules, row, profile, QStringLiteral("Macro: m"), true, true));
  EXPECT_EQ(SqlValue(K(), QStringLiteral("SELECT IdAccessProfile FROM Users WHERE IdUser = ?"), {user}).toInt(),
            profile);
  EXPECT_EQ(OperateMasks(profile), QString());

  // No row to apply it to.
  QSqlTableModel none(nullptr, K());
  none.setTable(QStringLiteral("Users"));
  // No user has a negative id, so the model is empty and row 0 does not exist.
  none.setFilter(QStringLiteral("IdUser = -5"));
  ASSERT_TRUE(none.select());
  TTableRowTarget missing(none, 0);
  // A try block instead of EXPECT_THROW, because the text of the message is part of the check.
  try {
    ApplyAccessProfile(modules, missing, 0, QString(), false, false);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("No object or user for which to apply the Access Profile!"));
  }

  // Without the access profiles the dialog does not open: it does not
  // borrow the module made before.
  const TAccessProfileModules noProfiles{nullptr, actionsModule.get()};
  EXPECT_THROW(ApplyAccessProfile(noProfiles, row, 0, QString(), false, false), EDatabaseError);
}

}  // namespace
}  // namespace talmaro::test
