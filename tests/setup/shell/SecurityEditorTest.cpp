// The security editor: its pages and buttons with their messages, the user
// dialog's checks, the password dialog, the action and member dialogs,
// right 21, the protection of user 1 and group 1, and the commands on the
// first, a middle and the last row of each list.

#include <gtest/gtest.h>

#include <QStyledItemDelegate>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "common/PasswordScrambler.h"
#include "database/SqlHelpers.h"
#include "database/udmSecurity.h"
#include "database_ui/uAccessProfile.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uSecurity.h"
#include "setup/shell/uUserSetup.h"
#include "support/LayoutFindings.h"
#include "support/LogCapture.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

TEST(UserChecks, InTheirOrder) {
  const TUserFields ok{"op", "Operator", 0, "", "", "", ""};
  struct Case {
    TUserFields user;
    QStringList texts;
  };
  auto with = [&](auto change) {
    TUserFields u = ok;
    change(u);
    return u;
  };
  const Case cases[] = {
      {ok, {}},
      {with([](TUserFields& u) { u.UserName = "  "; }), {"You must indicate a user name!"}},
      {with([](TUserFields& u) { u.Description = ""; }), {"User Description Required"}},
      {with([](TUserFields& u) { u.Language = -1; }), {"Language not valid!"}},
      // The first failing of the three, then one e-mail message.
      {with([](TUserFields& u) {
         u.UserName = "";
         u.Description = "";
         u.DestEmail = "nobody";
       }),
       {"You must indicate a user name!", "Email  not valid!"}},
      {with([](TUserFields& u) { u.DestEmail = "a@b"; }), {"Host is required."}},
      {with([](TUserFields& u) {
         u.DestEmail = "a@b";
         u.Host = "mail";
       }),
       {"Email User is required."}},
      {with([](TUserFields& u) {
         u.DestEmail = "a@b";
         u.Host = "mail";
         u.EUser = "u";
       }),
       {"Email Password is required."}},
      {with([](TUserFields& u) {
         u.DestEmail = "a@b";
         u.Host = "mail";
         u.EUser = "u";
         u.EPwd = "p";
       }),
       {}},
  };
  for (const Case& c : cases) {
    QStringList texts;
    for (const TUserMessage& m : UserValidationMessages(c.user)) texts << m.Text;
    EXPECT_EQ(texts, c.texts);
  }
  // The description's box is an error with a Cancel button.
  const auto m = UserValidationMessages(with([](TUserFields& u) { u.Description = ""; }));
  EXPECT_EQ(m.value(0).Type, MsgDlgType::Error);
  EXPECT_EQ(m.value(0).Buttons, MsgDlgButtons(mbCancel));
}

TEST(PasswordDialog, DigitsOnlyUpToTheLimit) {
  TfmPassword dialog(20);
  dialog.show();
  QTest::keyClicks(dialog.edPass1, "12ab3#4");
  EXPECT_EQ(dialog.edPass1->text(), QStringLiteral("1234"));
  dialog.edPass1->clear();
  QTest::keyClicks(dialog.edPass1, QString(21, '7'));
  EXPECT_EQ(dialog.edPass1->text(), QString(20, '7'));
  EXPECT_EQ(dialog.edPass1->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.edPass2->echoMode(), QLineEdit::Password);
  // Different texts: the message, and the dialog stays.
  dialog.edPass2->setText("1");
  dialog.BitBtn1->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Passwords are different! Please type password again!"});
  EXPECT_TRUE(dialog.isVisible());
}

TEST(PasswordDialog, AskPasswordAnswers) {
  QString password = "old";
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmPassword*>(w);
    ASSERT_TRUE(d);
    d->BitBtn2->click();
  });
  EXPECT_FALSE(AskPassword(password, 20));
  EXPECT_TRUE(password.isEmpty());
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmPassword*>(w);
    ASSERT_TRUE(d);
    d->edPass1->setText("4711");
    d->edPass2->setText("4711");
    d->BitBtn1->click();
  });
  EXPECT_TRUE(AskPassword(password, 20));
  EXPECT_EQ(password, QStringLiteral("4711"));
}

class SecurityEditor : public SetupTest {
 public:
  TfmSecurity* Open() {
    if (!window) Start();
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgSecurity));
    editor = qobject_cast<TfmSecurity*>(window->Module());
    return editor;
  }
  QSqlDatabase Db() { return session->Engine->ConnKernel(); }
  QString Rows(const QString& sql) { return QueryRows(Db(), sql); }
  // Selects the user of that name on the users page.
  void SelectUser(const QString& name) {
    editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
    QSqlTableModel* users = session->Security->tblUsers();
    for (int row = 0; row < users->rowCount(); ++row)
      if (users->record(row).value("UserName").toString() == name) editor->SelectRow(editor->grUsers, row);
  }
  // The header of the dialog of class Dialog that Button opens, closed by
  // Cancel.
  template <class Dialog>
  QString HeaderOf(QToolButton* button) {
    return ReadNextModal<Dialog>([button] { button->click(); },
                                 [](Dialog& d) {
                                   const QString header = d.lbHeader->text();
                                   d.bbCancel->click();
                                   return header;
                                 });
  }
  QPointer<TfmSecurity> editor;
};

TEST_F(SecurityEditor, OpensOnTheMasksPageWithEveryPage) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(editor->objectName(), QStringLiteral("fmSecurity"));
  EXPECT_EQ(editor->pgSec->count(), 4);
  EXPECT_EQ(editor->pgSec->currentIndex(), int(TfmSecurity::pgMasks));
  EXPECT_EQ(editor->pgSec->tabText(3), QStringLiteral("Users && Groups"));
  for (QToolButton* b : {editor->btAddMask, editor->btAddUser, editor->btDelGroup, editor->ToolButton25})
    EXPECT_TRUE(b->isEnabled());
  // The members view is on exactly on the members page.
  editor->pgSec->setCurrentIndex(TfmSecurity::pgMembers);
  EXPECT_TRUE(session->Security->MembersView());
  EXPECT_EQ(editor->grMembers->model()->rowCount(), 1) << "Admin in Admins";
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  EXPECT_FALSE(session->Security->MembersView());
}

// The captions of a grid's shown columns, in the order shown.
std::string SecurityGridCaptions(const QTableView* grid) {
  QStringList captions;
  const QHeaderView* header = grid->horizontalHeader();
  for (int visual = 0; grid->model() && visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (!grid->isColumnHidden(c)) captions << grid->model()->headerData(c, Qt::Horizontal).toString();
  }
  return captions.join(QLatin1Char('|')).toStdString();
}

// The grids share the security module's tables with every later opening of
// the editor in the session, and the members grid its query with every
// change of group: each shows its own columns every time.
TEST_F(SecurityEditor, EveryOpeningShowsTheSameColumns) {
  const struct {
    QTableView* TfmSecurity::*grid;
    int page;
    const char* captions;
  } grids[] = {
      {&TfmSecurity::grMasks, TfmSecurity::pgMasks, "Access Profile"},
      {&TfmSecurity::grUsers, TfmSecurity::pgUsers, "User Name|Description|Language|Email"},
      {&TfmSecurity::grGroups, TfmSecurity::pgGroups, "Name"},
      {&TfmSecurity::grMemberGroups, TfmSecurity::pgMembers, "Name"},
      {&TfmSecurity::grMembers, TfmSecurity::pgMembers, "User Name|Description"},
  };
  Kernel({"INSERT INTO Groups (IdGroup, Name) VALUES (2, 'Operators')"});
  for (int opening = 1; opening <= 2; ++opening) {
    ASSERT_TRUE(Open()) << "opening " << opening;
    for (const auto& g : grids) {
      editor->pgSec->setCurrentIndex(g.page);
      EXPECT_EQ(SecurityGridCaptions(editor->*g.grid), g.captions)
          << (editor->*g.grid)->objectName().toStdString() << ", opening " << opening;
    }
    EXPECT_EQ(editor->grUsers->model()->rowCount(), 2) << "Admin and demo";
    // Another group's members, then the first group's again.
    editor->pgSec->setCurrentIndex(TfmSecurity::pgMembers);
    ASSERT_EQ(editor->grMemberGroups->model()->rowCount(), 2);
    editor->SelectRow(editor->grMemberGroups, 1);
    editor->SelectRow(editor->grMemberGroups, 0);
    EXPECT_EQ(SecurityGridCaptions(editor->grMembers), "User Name|Description");
    // A user that is not the first is chosen, and the editor closed.
    SelectUser(QStringLiteral("demo"));
    editor->btClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor) << "the close button frees the editor";
  }
}

// The Users grid names each user's language as the user editor lists it,
// never the stored number; none set shows nothing.
TEST_F(SecurityEditor, TheUsersGridNamesEachUsersLanguage) {
  Kernel(
      {"INSERT INTO AccessProfile (IdAccessProfile, IgnorePermission, Active, OperatePriority, SetupPriority) "
       "VALUES (60, 0, 0, 1, 1), (61, 0, 0, 1, 1)",
       "INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description) "
       "VALUES ('none', ' ', -1, 60, 'No language'), ('far', ' ', 7, 61, 'Beyond the list')",
       "UPDATE Users SET IdLanguage = 1 WHERE UserName = 'demo'"});
  const QStringList names = UserLanguageNames();
  ASSERT_FALSE(names.isEmpty());
  const struct {
    const char* user;
    QString shown;
  } cases[] = {{"demo", names.at(0)}, {"none", QString()}, {"far", QStringLiteral("Language 7")}};
  for (int opening = 1; opening <= 2; ++opening) {
    ASSERT_TRUE(Open()) << "opening " << opening;
    editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
    QSqlTableModel* users = session->Security->tblUsers();
    const int language = users->record().indexOf(QStringLiteral("IdLanguage"));
    ASSERT_GE(language, 0);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(editor->grUsers->itemDelegateForColumn(language));
    ASSERT_TRUE(delegate) << "the language column has its own way of showing";
    for (const auto& c : cases) {
      SCOPED_TRACE(c.user);
      int row = 0;
      while (row < users->rowCount() && users->record(row).value("UserName").toString() != c.user) ++row;
      ASSERT_LT(row, users->rowCount());
      EXPECT_EQ(delegate->displayText(users->index(row, language).data(), QLocale()), c.shown);
    }
    editor->btClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The users' names, languages and addresses show whole on the Users page,
// also when a user is added after the page was shown; the dialog that adds
// users to a group opens wide enough for its title, which names the group,
// with the program's name the desktop shows after it.
TEST_F(SecurityEditor, UsersAndTheMembersDialogShowWholeTexts) {
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Talmaro Setup"));
  Kernel({"INSERT INTO Groups (IdGroup, Name) VALUES (2, 'Evening news studio operators')",
          "UPDATE Users SET DESTEMAIL = 'operations@broadcast-centre.example.org' WHERE UserName = 'demo'"});
  ASSERT_TRUE(Open());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  const auto findings = [&] {
    QStringList out;
    for (const TLayoutFinding& f : CheckLayout(*window)) out << f.Describe();
    return out.join('\n').toStdString();
  };
  EXPECT_TRUE(WaitUntil([&] { return findings().empty(); })) << findings();
  Kernel(
      {"INSERT INTO AccessProfile (IdAccessProfile, IgnorePermission, Active, OperatePriority, SetupPriority) "
       "VALUES (62, 0, 0, 1, 1)",
       "INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description, DESTEMAIL) "
       "VALUES ('Operator of the late evening 1', ' ', 1, 62, 'Cover', "
       "'late.shift@broadcast-centre.example.org')"});
  session->Security->tblUsers()->select();
  EXPECT_TRUE(WaitUntil([&] { return findings().empty(); })) << findings();

  Kernel({"DELETE FROM UsersGroup WHERE IdGroup = 2"});
  int width = 0, needed = 0;
  OnNextModal([&](QWidget* w) {
    auto* d = qobject_cast<TfmAddUserToGroup*>(w);
    ASSERT_TRUE(d);
    QFont bold = d->font();
    bold.setBold(true);
    needed = QFontMetrics(bold).horizontalAdvance(d->windowTitle() + QStringLiteral(" \u2014 Talmaro Setup"));
    width = d->width();
    d->btnCancel->click();
  });
  TfmAddUserToGroup dialog(*session, 2, window);
  dialog.exec();
  QGuiApplication::setApplicationDisplayName(program);
  EXPECT_GT(needed, 0);
  EXPECT_GT(width, needed);
}

TEST_F(SecurityEditor, WithoutRight21OnlyProfilesAndActionsOpen) {
  Kernel({"INSERT INTO UserActions VALUES (1, 23)"});
  ASSERT_TRUE(Open());
  for (QToolButton* b : {editor->btAddMask, editor->btEditMask, editor->btDelMask, editor->btAddUser, editor->btEdUser,
                         editor->btDelUser, editor->btAddGroup, editor->btEdGroup, editor->btDelGroup,
                         editor->ToolButton25, editor->ToolButton27})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_FALSE(editor->grMasks->isEnabled());
  for (QToolButton* b : {editor->btAPUser, editor->tbUserActions, editor->btAPGroup, editor->tbGroupActions})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  // The actions dialog opens, moves nothing, and OK saves the lists as they are.
  SelectUser(kAdmin);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmActions*>(w);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->sbAdd->isEnabled());
    EXPECT_FALSE(d->sbRemoveAll->isEnabled());
    d->lbAvailable->selectAll();
    Q_EMIT d->lbAvailable->itemDoubleClicked(d->lbAvailable->item(0));
    EXPECT_EQ(d->GrantedIds(), QList<int>{23});
    d->bbOk->click();
  });
  editor->tbUserActions->click();
  EXPECT_EQ(Rows("SELECT idUser, idAction FROM UserActions"), QStringLiteral("1,23"));
}

TEST_F(SecurityEditor, ActionsDialogGrantsAndWithdraws) {
  ASSERT_TRUE(Open());
  SelectUser(kAdmin);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmActions*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lbOperate->count(), 0);
    for (int i = 0; i < d->lbAvailable->count(); ++i)
      if (d->lbAvailable->item(i)->data(Qt::UserRole + 1).toInt() == 21) d->lbAvailable->item(i)->setSelected(true);
    d->sbAdd->click();
    EXPECT_EQ(d->GrantedIds(), QList<int>{21});
    d->bbOk->click();
  });
  editor->tbUserActions->click();
  EXPECT_EQ(Rows("SELECT idUser, idAction FROM UserActions"), QStringLiteral("1,21"));
  // Group actions: all, then Cancel changes nothing.
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmActions*>(w);
    ASSERT_TRUE(d);
    d->sbAddAll->click();
    EXPECT_EQ(d->lbAvailable->count(), 0);
    d->bbCancel->click();
  });
  editor->tbGroupActions->click();
  EXPECT_EQ(Rows("SELECT count(*) FROM GroupActions"), QStringLiteral("0"));
}

TEST_F(SecurityEditor, NewUserWithPasswordAndOwnProfile) {
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  const int profiles = Count(Db(), "AccessProfile");
  LogCapture log;
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New User"));
    EXPECT_EQ(d->cbLanguage->currentIndex(), 0);
    EXPECT_TRUE(d->edPassword->text().isEmpty());
    EXPECT_TRUE(d->edPassword->isReadOnly());
    EXPECT_EQ(d->edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->edEPwd->echoMode(), QLineEdit::Password);
    // OK with a missing description: the message, and the dialog stays.
    d->edUserName->setText("op");
    d->bbOK->click();
    EXPECT_EQ(Script().Texts(), QStringList{"User Description Required"});
    EXPECT_TRUE(d->isVisible());
    d->edDescription->setText("Operator");
    d->edDestEmail->setText("nobody");
    Script().Reset();
    d->bbOK->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Email  not valid!"});
    d->edDestEmail->setText("op@example.org");
    d->edHost->setText("mail.example.org");
    d->edEUser->setText("op");
    d->edEPwd->setText("secret-mail");
    OnNextModal([](QWidget* p) {
      auto* pw = qobject_cast<TfmPassword*>(p);
      ASSERT_TRUE(pw);
      pw->edPass1->setText("1234");
      pw->edPass2->setText("1234");
      pw->BitBtn1->click();
    });
    d->sbPassword->click();
    EXPECT_EQ(d->edPassword->text(), ScramblePassword("1234")) << "shown scrambled";
    Script().Reset();
    d->bbOK->click();
  });
  editor->btAddUser->click();
  EXPECT_EQ(Rows("SELECT UserName, Description, IdLanguage, DESTEMAIL FROM Users WHERE UserName = 'op'"),
            QStringLiteral("op,Operator,1,op@example.org"));
  EXPECT_EQ(SqlValue(Db(), "SELECT Password FROM Users WHERE UserName = 'op'").toString(), ScramblePassword("1234"));
  EXPECT_EQ(Count(Db(), "AccessProfile"), profiles + 1);
  EXPECT_EQ(Rows("SELECT a.IgnorePermission, a.Active, a.OperatePriority, a.SetupPriority FROM AccessProfile a, "
                 "Users u WHERE u.IdAccessProfile = a.IdAccessProfile AND u.UserName = 'op'"),
            QStringLiteral("0,0,1,1"));
  // No password in the log.
  for (const QString& line : LogCapture::Warnings("talmaro.setup") + LogCapture::Warnings("talmaro.db")) {
    EXPECT_FALSE(line.contains("1234")) << line.toStdString();
    EXPECT_FALSE(line.contains("secret-mail")) << line.toStdString();
  }
}

// The password is set with the button beside its box, never typed there:
// the box takes no focus and looks read-only, the user name has the focus
// when the dialog opens, and Tab and typing pass the box by.
TEST_F(SecurityEditor, NewUsersPasswordBoxTakesNoTyping) {
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    EXPECT_TRUE(d->edUserName->hasFocus());
    QTest::keyClicks(d->edUserName, QStringLiteral("op"));
    QTest::keyClick(d->edUserName, Qt::Key_Tab);
    EXPECT_TRUE(d->edDescription->hasFocus());
    QTest::keyClick(d->edDescription, Qt::Key_Tab);
    EXPECT_FALSE(d->edPassword->hasFocus()) << "Tab passes the password box by";
    QTest::mouseClick(d->edPassword, Qt::LeftButton);
    EXPECT_FALSE(d->edPassword->hasFocus()) << "a click does not put a caret in it";
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, QStringLiteral("1234"));
    EXPECT_TRUE(d->edPassword->text().isEmpty());
    EXPECT_EQ(d->edPassword->palette().color(QPalette::Base), d->edPassword->palette().color(QPalette::Window));
    EXPECT_EQ(LayoutFindings(*d), "");
    d->bbCancel->click();
  });
  editor->btAddUser->click();
}

// The Users row of a user, every column quoted as the database holds it
// (NULL apart from an empty text).
QString StoredUser(const QSqlDatabase& db, const QString& name) {
  QStringList columns;
  QSqlQuery info = OpenSql(db, QStringLiteral("PRAGMA table_info(Users)"));
  while (info.next()) columns << QStringLiteral("quote(%1)").arg(info.value(1).toString());
  return QueryRows(
      db, QStringLiteral("SELECT %1 FROM Users WHERE UserName = ?").arg(columns.join(QStringLiteral(", "))), {name});
}

// OK on a user nobody changed writes nothing and refuses nothing: the
// administrator of a kernel made from the template, and a user with a mail
// setup. A user stored without a language (an older kernel's) is refused
// until one is chosen.
TEST_F(SecurityEditor, OkOnAnUntouchedUserLeavesTheRowAsItWas) {
  Kernel(
      {"INSERT INTO AccessProfile (IdAccessProfile, IgnorePermission, Active, OperatePriority, SetupPriority) "
       "VALUES (70, 0, 0, 1, 1), (71, 0, 0, 1, 1)",
       "INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description, DESTEMAIL, HOST, EUSER, "
       "EPWD) VALUES ('mail', 'KAJX', 1, 70, 'With mail', 'op@example.org', 'mail.example.org', 'op', 'pw')",
       "INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description) "
       "VALUES ('old', ' ', -1, 71, 'No language')"});
  ASSERT_TRUE(Open());
  for (const QString& name : {kAdmin, QStringLiteral("mail")}) {
    SCOPED_TRACE(name.toStdString());
    const QString before = StoredUser(Db(), name);
    SelectUser(name);
    Script().Reset();
    OnNextModal([](QWidget* w) {
      auto* d = qobject_cast<TfmUserSetup*>(w);
      ASSERT_TRUE(d);
      d->bbOK->click();
      EXPECT_FALSE(d->isVisible());
    });
    editor->btEdUser->click();
    EXPECT_EQ(Script().Texts(), QStringList{});
    EXPECT_EQ(StoredUser(Db(), name), before);
  }
  const QString before = StoredUser(Db(), QStringLiteral("old"));
  SelectUser(QStringLiteral("old"));
  Script().Reset();
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->cbLanguage->currentIndex(), -1);
    d->bbOK->click();
    EXPECT_TRUE(d->isVisible());
    d->bbCancel->click();
  });
  editor->btEdUser->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Language not valid!"});
  EXPECT_EQ(StoredUser(Db(), QStringLiteral("old")), before);
}

TEST_F(SecurityEditor, EmptyPasswordIsStoredAsOneBlankAndCancelDropsTheRow) {
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  const int users = Count(Db(), "Users");
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    d->bbCancel->click();
  });
  editor->btAddUser->click();
  EXPECT_EQ(Count(Db(), "Users"), users);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    d->edUserName->setText("blank");
    d->edDescription->setText("No password");
    d->bbOK->click();
  });
  editor->btAddUser->click();
  EXPECT_EQ(SqlValue(Db(), "SELECT Password FROM Users WHERE UserName = 'blank'").toString(), QStringLiteral(" "));
  // Editing shows the stored language and keeps the password.
  SelectUser("blank");
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmUserSetup*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit User"));
    EXPECT_EQ(d->edUserName->text(), QStringLiteral("blank"));
    EXPECT_EQ(d->cbLanguage->currentIndex(), 0);
    d->edDescription->setText("Changed");
    d->bbOK->click();
  });
  editor->btEdUser->click();
  EXPECT_EQ(Rows("SELECT Description, Password FROM Users WHERE UserName = 'blank'"), QStringLiteral("Changed, "));
}

TEST_F(SecurityEditor, UserOneAndGroupOneAreProtected) {
  ASSERT_TRUE(Open());
  SelectUser(kAdmin);
  Script().answers = {mrYes};
  editor->btDelUser->click();
  EXPECT_EQ(Script().Texts(), (QStringList{"Delete selected user?", "Cannot delete default user!"}));
  EXPECT_EQ(Count(Db(), "Users"), 2) << "Admin and demo";

  // Another user goes with its profile.
  const int profile = SqlValue(Db(), "SELECT IdAccessProfile FROM Users WHERE UserName = 'demo'").toInt();
  SelectUser("demo");
  Script().Reset();
  Script().answers = {mrYes};
  editor->btDelUser->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Delete selected user?"});
  EXPECT_EQ(Count(Db(), "Users"), 1);
  EXPECT_EQ(SqlValue(Db(), "SELECT count(*) FROM AccessProfile WHERE IdAccessProfile = ?", {profile}).toInt(), 0);

  // Group 1, even without members.
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  Script().Reset();
  Script().answers = {mrYes};
  editor->btDelGroup->click();
  EXPECT_EQ(Script().Texts().value(1),
            QStringLiteral("Cannot delete group! There exist users who belong to this group!"));
  EXPECT_EQ(Count(Db(), "Groups"), 1);
}

// Users, groups and masks beside those of the demo, so that each list has a
// first, a middle and a last row.
const QStringList kMoreSecurityRows{
    "INSERT INTO AccessProfile (IdAccessProfile, IgnorePermission, Active, OperatePriority, SetupPriority) "
    "VALUES (50, 0, 0, 1, 1), (51, 0, 0, 1, 1), (52, 0, 0, 1, 1), (53, 0, 0, 1, 1)",
    "INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description) "
    "VALUES ('op1', ' ', 1, 50, 'One'), ('op2', ' ', 1, 51, 'Two')",
    "INSERT INTO Groups (Name, IdAccessProfile) VALUES ('Night', 52), ('Day', 53)",
    "INSERT INTO Masks (IdAccessProfile) VALUES ('M1'), ('M2'), ('M3')"};

// Edit, then the access profile and the actions without choosing again: all
// three act on the chosen user, on the first, a middle and the last row.
TEST_F(SecurityEditor, UserCommandsActOnTheChosenUser) {
  Kernel(kMoreSecurityRows);
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  const QStringList names{kAdmin, "demo", "op1", "op2"};
  for (int row : {0, 1, 3}) {
    SCOPED_TRACE(row);
    editor->SelectRow(editor->grUsers, row);
    QString edited;
    OnNextModal([&](QWidget* w) {
      auto* d = qobject_cast<TfmUserSetup*>(w);
      ASSERT_TRUE(d);
      edited = d->edUserName->text();
      d->edDescription->setText(QStringLiteral("Edited %1").arg(row));
      d->cbLanguage->setCurrentIndex(0);
      d->bbOK->click();
    });
    editor->btEdUser->click();
    EXPECT_EQ(edited, names[row]);
    EXPECT_EQ(Rows(QStringLiteral("SELECT UserName FROM Users WHERE Description = 'Edited %1'").arg(row)), names[row]);
    EXPECT_EQ(editor->grUsers->currentIndex().row(), row);
    const QString profile = HeaderOf<TfmAccessProfile>(editor->btAPUser);
    EXPECT_TRUE(profile.endsWith("User :" + names[row])) << profile.toStdString();
    const QString actions = HeaderOf<TfmActions>(editor->tbUserActions);
    EXPECT_TRUE(actions.endsWith(names[row])) << actions.toStdString();
  }
}

// Delete removes the chosen row; the row that took its place (the last one
// after the last) is current, and the next command acts on it.
TEST_F(SecurityEditor, DeleteRemovesTheChosenRowAndTheNextOneIsCurrent) {
  Kernel(kMoreSecurityRows);
  ASSERT_TRUE(Open());
  const struct {
    int page;
    QTableView* grid;
    QToolButton* del;
    const char* names;  // the list by its names
  } users{TfmSecurity::pgUsers, editor->grUsers, editor->btDelUser, "SELECT UserName FROM Users ORDER BY IdUser"},
      groups{TfmSecurity::pgGroups, editor->grGroups, editor->btDelGroup, "SELECT Name FROM Groups ORDER BY IdGroup"},
      masks{TfmSecurity::pgMasks, editor->grMasks, editor->btDelMask,
            "SELECT IdAccessProfile FROM Masks ORDER BY IdMask"};
  const struct {
    decltype(users) list;
    int row;
    QString after;
    int current;
  } cases[] = {
      {users, 2, "Admin;demo;op2", 2},
      {users, 2, "Admin;demo", 1},
      {users, 1, "Admin", 0},
      {groups, 1, "Admins;Day", 1},
      {groups, 1, "Admins", 0},
      {masks, 0, "M2;M3", 0},
      {masks, 1, "M2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.del->objectName().toStdString() + " row " + std::to_string(c.row));
    editor->pgSec->setCurrentIndex(c.list.page);
    editor->SelectRow(c.list.grid, c.row);
    Script().Reset();
    Script().answers = {mrYes};
    c.list.del->click();
    EXPECT_EQ(Rows(c.list.names), c.after);
    EXPECT_EQ(c.list.grid->currentIndex().row(), c.current);
  }
}

TEST_F(SecurityEditor, GroupsAndMasksAreTypedInTheirGrids) {
  ASSERT_TRUE(Open());
  // A mask without a name is refused when the page changes.
  editor->btAddMask->click();
  Script().answers = {mrYes};
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  EXPECT_EQ(Script().Texts(), (QStringList{"Masks changed. Save changes?", "Must indicate a mask name."}));
  EXPECT_EQ(editor->pgSec->currentIndex(), int(TfmSecurity::pgMasks));
  QSqlTableModel* masks = session->Security->tblMasks();
  masks->setData(masks->index(masks->rowCount() - 1, masks->fieldIndex("IdAccessProfile")), "Studio A");
  Script().Reset();
  Script().answers = {mrYes};
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  EXPECT_EQ(editor->pgSec->currentIndex(), int(TfmSecurity::pgGroups));
  EXPECT_EQ(SqlValue(Db(), "SELECT count(*) FROM Masks WHERE IdAccessProfile = 'Studio A'").toInt(), 1);

  // A group added and named, then deleted (it has no members).
  editor->btAddGroup->click();
  QSqlTableModel* groups = session->Security->tblGroups();
  groups->setData(groups->index(groups->rowCount() - 1, groups->fieldIndex("Name")), "Night");
  Script().Reset();
  Script().answers = {mrNo};
  editor->pgSec->setCurrentIndex(TfmSecurity::pgMasks);
  EXPECT_EQ(Script().Texts(), QStringList{"Groups changed. Save changes?"});
  EXPECT_EQ(Count(Db(), "Groups"), 1) << "No drops the new group";
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  editor->btAddGroup->click();
  groups->setData(groups->index(groups->rowCount() - 1, groups->fieldIndex("Name")), "Night");
  Script().Reset();
  Script().answers = {mrYes};
  editor->pgSec->setCurrentIndex(TfmSecurity::pgMasks);
  EXPECT_EQ(Count(Db(), "Groups"), 2);
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  editor->SelectRow(editor->grGroups, 1);
  Script().Reset();
  Script().answers = {mrYes};
  editor->btDelGroup->click();
  EXPECT_EQ(Count(Db(), "Groups"), 1);
  // The mask deleted after its question.
  editor->pgSec->setCurrentIndex(TfmSecurity::pgMasks);
  editor->SelectRow(editor->grMasks, masks->rowCount() - 1);
  Script().Reset();
  Script().answers = {mrYes};
  editor->btDelMask->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Delete AccessProfile?"});
  EXPECT_EQ(SqlValue(Db(), "SELECT count(*) FROM Masks WHERE IdAccessProfile = 'Studio A'").toInt(), 0);
}

// Add puts the focus on the new row's first cell, so that what the user
// types names the mask or the group; a group stored so is a GROUPS row
// only, with no access profile of its own. In two openings of the
// editor; a group refused for its empty name leaves no profile behind.
TEST_F(SecurityEditor, AddTakesTheTypedNameAndANewGroupIsAGroupsRowOnly) {
  const auto closeEditor = [this] {
    window->Module()->CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const auto profiles = [this] { return SqlValue(Db(), "SELECT count(*) FROM AccessProfile").toInt(); };
  int profilesBefore = -1;
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(Open());
    if (opening == 0) profilesBefore = profiles();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString mask = QStringLiteral("Studio %1").arg(opening);
    const QString group = QStringLiteral("Night%1").arg(opening);
    const struct {
      int page;
      QToolButton* add;
      QTableView* grid;
      QSqlTableModel* table;
      QString typed;
      const char* column;
      int next;  // the page whose choice stores the row
      const char* question;
    } cases[] = {{TfmSecurity::pgMasks, editor->btAddMask, editor->grMasks, session->Security->tblMasks(), mask,
                  "IdAccessProfile", TfmSecurity::pgGroups, "Masks changed. Save changes?"},
                 {TfmSecurity::pgGroups, editor->btAddGroup, editor->grGroups, session->Security->tblGroups(), group,
                  "Name", TfmSecurity::pgUsers, "Groups changed. Save changes?"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.question);
      editor->pgSec->setCurrentIndex(c.page);
      c.add->click();
      ASSERT_EQ(QApplication::focusWidget(), c.grid);
      EXPECT_EQ(c.grid->currentIndex().row(), c.table->rowCount() - 1);
      EXPECT_EQ(c.grid->currentIndex().column(), c.table->fieldIndex(QString::fromLatin1(c.column)));
      // The first key opens the cell, the others go to its editor.
      for (const QChar ch : c.typed) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      Script().Reset();
      Script().answers = {mrYes};
      editor->pgSec->setCurrentIndex(c.next);
      EXPECT_EQ(Script().Texts(), QStringList{QString::fromLatin1(c.question)});
      EXPECT_EQ(editor->pgSec->currentIndex(), c.next);
    }
    EXPECT_EQ(SqlValue(Db(), "SELECT count(*) FROM Masks WHERE IdAccessProfile = ?", {mask}).toInt(), 1);
    // A GROUPS row only: no access profile is made for it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(NULLIF(IdAccessProfile, 0)) FROM Groups WHERE Name = '%1'")
                       .arg(group)),
              QStringLiteral("1,0"));
    EXPECT_EQ(profiles(), profilesBefore) << "no access profile is made";
    closeEditor();
  }
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgGroups);
  const int before = profiles();
  editor->btAddGroup->click();
  Script().Reset();
  // Yes, the refusal's OK, then No.
  Script().answers = {mrYes, mrOk, mrNo};
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  EXPECT_EQ(Script().Texts(), (QStringList{"Groups changed. Save changes?", "Must indicate a group name!"}));
  EXPECT_EQ(profiles(), before);
  editor->pgSec->setCurrentIndex(TfmSecurity::pgUsers);
  EXPECT_EQ(editor->pgSec->currentIndex(), int(TfmSecurity::pgUsers)) << "No drops the empty group";
  EXPECT_EQ(profiles(), before);
}

TEST_F(SecurityEditor, AccessProfileOfAUser) {
  Kernel(
      {"INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, Description) "
       "VALUES ('noprof', ' ', 1, NULL, 'Without profile')"});
  ASSERT_TRUE(Open());
  const QString before = Rows("SELECT UserName, IdAccessProfile FROM Users ORDER BY IdUser");
  // Cancel leaves the user's profile as it was.
  SelectUser("demo");
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmAccessProfile*>(w);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->sbAdd->isEnabled()) << "right 21";
    d->bbCancel->click();
  });
  editor->btAPUser->click();
  EXPECT_EQ(Rows("SELECT UserName, IdAccessProfile FROM Users ORDER BY IdUser"), before);
  // OK for a user without a profile makes one and stores its id.
  const int profiles = Count(Db(), "AccessProfile");
  SelectUser("noprof");
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmAccessProfile*>(w);
    ASSERT_TRUE(d);
    d->bbOk->click();
  });
  editor->btAPUser->click();
  EXPECT_EQ(Count(Db(), "AccessProfile"), profiles + 1);
  EXPECT_EQ(SqlValue(Db(), "SELECT IdAccessProfile FROM Users WHERE UserName = 'noprof'").toInt(),
            SqlValue(Db(), "SELECT max(IdAccessProfile) FROM AccessProfile").toInt());
}

TEST_F(SecurityEditor, EmptyTablesSayNotAvailable) {
  Kernel({"DELETE FROM Masks"});
  ASSERT_TRUE(Open());
  editor->btEditMask->click();
  editor->btDelMask->click();
  EXPECT_EQ(Script().Texts(), (QStringList{"Masks not available!", "Masks not available!"}));

  // Users and groups emptied under the open editor: every button of their
  // pages says so and opens nothing (the group's delete asks first).
  session->Engine->ExecSQL("DELETE FROM Users", false);
  session->Engine->ExecSQL("DELETE FROM Groups", false);
  session->Security->tblUsers()->select();
  session->Security->tblGroups()->select();
  const struct {
    QToolButton* button;
    QStringList texts;
  } cases[] = {
      {editor->btEdUser, {"Users not available!"}},
      {editor->btDelUser, {"Users not available!"}},
      {editor->btAPUser, {"Users not available!"}},
      {editor->tbUserActions, {"Users not available!"}},
      {editor->btEdGroup, {"Groups not available!"}},
      {editor->btDelGroup, {"Delete selected group?", "Groups not available!"}},
      {editor->btAPGroup, {"Groups not available!"}},
      {editor->tbGroupActions, {"Groups not available!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    Script().Reset();
    Script().answers = {mrYes};
    c.button->click();
    EXPECT_EQ(Script().Texts(), c.texts);
  }
}

TEST_F(SecurityEditor, Members) {
  ASSERT_TRUE(Open());
  editor->pgSec->setCurrentIndex(TfmSecurity::pgMembers);
  // The last member of group 1 stays.
  Script().answers = {mrYes};
  editor->ToolButton27->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("At least must exist one user on this group."));
  EXPECT_EQ(editor->grMembers->model()->rowCount(), 1);
  // "demo" added; then nobody is left to add.
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmAddUserToGroup*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Users to..  Admins"));
    EXPECT_EQ(d->AvailableCount(), 1);
    ASSERT_TRUE(d->SelectUser("demo"));
    d->btnOK->click();
  });
  editor->ToolButton25->click();
  EXPECT_EQ(editor->grMembers->model()->rowCount(), 2);
  Script().Reset();
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TfmAddUserToGroup*>(w);
    ASSERT_TRUE(d);
    d->btnOK->click();
    EXPECT_EQ(Script().Texts(), QStringList{"User list is empty! All available users are on this group!"});
    EXPECT_TRUE(d->isVisible());
    d->btnCancel->click();
  });
  editor->ToolButton25->click();
  // Now a member can be removed.
  editor->SelectRow(editor->grMembers, 1);
  Script().Reset();
  Script().answers = {mrYes};
  editor->ToolButton27->click();
  EXPECT_EQ(editor->grMembers->model()->rowCount(), 1);
  EXPECT_EQ(Rows("SELECT IdGroup, IdUser FROM UsersGroup"), QStringLiteral("1,1"));
}

}  // namespace
}  // namespace talmaro::test
