// The logon of both programs, its dialog driven offscreen, the automatic
// logon by the account's login name, and the credential holder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "database/udmSecurity.h"
#include "database/udsLogon.h"
#include "database_ui/uLogin.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"
#include "ui/uLoadApp.h"

namespace talmaro::test {
namespace {

const QString kInvalid = QStringLiteral("Invalid password or username! Cannot login to Talmaro System!");

class Logon : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    logon.RequestTerminate = [this] { ++terminations; };
  }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  // Makes the security module of the program under test.
  TdmSecurity& Security(TSecurityProgram program) {
    security = std::make_unique<TdmSecurity>(program, &inst.Engine());
    logon = TLogon(security.get());
    logon.RequestTerminate = [this] { ++terminations; };
    return *security;
  }
  // Answers the next logon dialog: types the password (and the name when
  // given) and presses Enter in the password edit.
  void Answer(const QString& password, const QString& user = QString(), QString* shownUser = nullptr) {
    OnNextModal([=](QWidget* w) {
      auto* dialog = qobject_cast<TfmLogon*>(w);
      ASSERT_TRUE(dialog);
      if (shownUser) *shownUser = dialog->edUser->text();
      if (!user.isNull()) dialog->edUser->setText(user);
      dialog->edPassword->setText(password);
      QTest::keyClick(dialog->edPassword, Qt::Key_Return);
      // Refused: the dialog stays; close it.
      if (dialog->isVisible()) dialog->SpeedButton2->click();
    });
  }
  QString LastUserSetting() {
    TdsIni ini;
    return ini.ReadString(QStringLiteral("SECURITY"), QStringLiteral("LastUser"), QStringLiteral("?"));
  }

  Installation inst;
  std::unique_ptr<TdmSecurity> security;
  TLogon logon{nullptr};
  int terminations = 0;
};

TEST_F(Logon, DialogRemembersTheLastUser) {
  Security(TSecurityProgram::Setup);
  const int op = AddUser(K(), QStringLiteral("Night Shift"), QStringLiteral("2468"), AddProfile(K()));
  AddMember(K(), 1, op);
  // First start: "Admin", whose password is empty.
  QString shown;
  Answer(QString(), QString(), &shown);
  EXPECT_EQ(logon.LogonUser(false), QStringLiteral("Admin"));
  EXPECT_EQ(shown, QStringLiteral("Admin"));
  Answer(QStringLiteral("2468"), QStringLiteral("Night Shift"));
  EXPECT_EQ(logon.LogonUser(false), QStringLiteral("Night Shift"));
  EXPECT_EQ(LastUserSetting(), QStringLiteral("Night Shift"));
  // The next dialog offers the last accepted name.
  Answer(QStringLiteral("2468"), QString(), &shown);
  EXPECT_EQ(logon.LogonUser(false), QStringLiteral("Night Shift"));
  EXPECT_EQ(shown, QStringLiteral("Night Shift"));
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_EQ(terminations, 0);
}

TEST_F(Logon, WrongPasswordKeepsTheDialogOpen) {
  Security(TSecurityProgram::Control);
  AddUser(K(), QStringLiteral("op"), QStringLiteral("ABC9"), AddProfile(K()));
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLogon*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Log on Talmaro"));
    EXPECT_EQ(dialog->edPassword->echoMode(), QLineEdit::Password);
    dialog->edUser->setText(QStringLiteral("op"));
    dialog->edPassword->setText(QStringLiteral("wrong"));
    dialog->bbOk->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->bbOk->isEnabled());
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].text, kInvalid);
    EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
    EXPECT_EQ(Script().shown[0].buttons, MsgDlgButtons(mbCancel));
    // Typed in lower case, stored in upper case: accepted.
    dialog->edPassword->setText(QStringLiteral("abc9"));
    QTest::keyClick(dialog->edUser, Qt::Key_Enter);
  });
  EXPECT_EQ(logon.LogonUser(true), QStringLiteral("op"));
  EXPECT_EQ(LastUserSetting(), QStringLiteral("op"));
  // The password appears in no message.
  for (const QString& text : Script().Texts()) EXPECT_FALSE(text.contains(QStringLiteral("wrong")));
}

TEST_F(Logon, RefusedLogonLeavesTheLastUser) {
  Security(TSecurityProgram::Setup);
  AddMember(K(), 1, AddUser(K(), QStringLiteral("op"), QStringLiteral("ABC9"), AddProfile(K())));
  Answer(QStringLiteral("abc9"), QStringLiteral("op"));
  ASSERT_EQ(logon.LogonUser(false), QStringLiteral("op"));
  struct Case {
    const char* user;
    const char* password;
  } cases[] = {{"op", "wrong"}, {"Admin", "x"}, {"nobody", ""}};
  for (const Case& c : cases) {
    Answer(QString::fromLatin1(c.password), QString::fromLatin1(c.user));
    EXPECT_EQ(logon.LogonUser(false), QString()) << c.user;
    EXPECT_EQ(LastUserSetting(), QStringLiteral("op")) << c.user;
  }
  EXPECT_EQ(Script().Texts(), QStringList(std::size(cases), kInvalid));
  // The next dialog still offers the last accepted name.
  QString shown;
  Answer(QStringLiteral("abc9"), QString(), &shown);
  EXPECT_EQ(logon.LogonUser(false), QStringLiteral("op"));
  EXPECT_EQ(shown, QStringLiteral("op"));
}

TEST_F(Logon, CancelAtStartUpEndsTheProgram) {
  Security(TSecurityProgram::Setup);
  OnNextModal([](QWidget* w) { static_cast<TfmLogon*>(w)->SpeedButton2->click(); });
  EXPECT_EQ(logon.LogonUser(false), QString());
  EXPECT_EQ(terminations, 0);  // normal mode: the caller keeps its user
  OnNextModal([](QWidget* w) { static_cast<TfmLogon*>(w)->SpeedButton2->click(); });
  EXPECT_EQ(logon.LogonUser(true), QString());
  EXPECT_EQ(terminations, 1);
  EXPECT_TRUE(logon.TerminateRequested);
  EXPECT_EQ(LastUserSetting(), QStringLiteral("Admin"));
}

// The login name of the account logs on without a password when exactly one
// user entitled to log on has it; otherwise the dialog is shown.
TEST_F(Logon, AutomaticLogonByAccountName) {
  const QString account = TdmSecurity::GetWindowsUserName();
  ASSERT_FALSE(account.isEmpty());
  const int profile = AddProfile(K());
  const int user = AddUser(K(), account, QStringLiteral("5555"), profile);

  struct Case {
    TSecurityProgram program;
    bool admin;  // the account's user is in group 1
    bool twin;   // a second user has the same name
    bool startUp;
    bool automatic;
  };
  constexpr auto S = TSecurityProgram::Setup;
  constexpr auto C = TSecurityProgram::Control;
  const std::vector<Case> cases = {
      {S, true, false, true, true},   {C, false, false, true, true},
      {S, false, false, true, false},                                   // not an administrator: dialog
      {S, true, true, true, false},                                     // two users of that name: dialog
      {C, false, true, true, false},  {C, false, false, false, false},  // not at start-up: always the dialog
  };
  int twin = 0;
  for (const Case& c : cases) {
    ExecSql(K(), QStringLiteral("DELETE FROM UsersGroup WHERE IdUser = ?"), {user});
    if (c.admin) AddMember(K(), 1, user);
    if (twin) ExecSql(K(), QStringLiteral("DELETE FROM Users WHERE IdUser = ?"), {twin});
    twin = c.twin ? AddUser(K(), account, QStringLiteral("6666"), profile) : 0;
    if (twin && c.admin) AddMember(K(), 1, twin);
    Security(c.program);
    // The program's start-up splash window, which the logon takes away.
    auto splash = std::make_unique<TfmLoadApp>(false);
    logon.CloseSplash = [&splash] { splash.reset(); };
    bool dialogShown = false;
    if (!c.automatic) {
      OnNextModal([&](QWidget* w) {
        dialogShown = true;
        // The dialog takes the splash window away when it shows.
        EXPECT_EQ(splash, nullptr);
        static_cast<TfmLogon*>(w)->SpeedButton2->click();
      });
    }
    const QString name = logon.LogonUser(c.startUp);
    EXPECT_EQ(name, c.automatic ? account : QString()) << &c - cases.data();
    EXPECT_EQ(dialogShown, !c.automatic) << &c - cases.data();
    EXPECT_EQ(splash, nullptr) << &c - cases.data();
  }
  // The account's user has a password; the automatic logon never asked it.
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(Logon, RefusedInTheSetupProgramOnlyWithoutGroupOne) {
  AddUser(K(), QStringLiteral("op"), QStringLiteral("12"), AddProfile(K()));
  for (TSecurityProgram program : {TSecurityProgram::Setup, TSecurityProgram::Control}) {
    Script().Reset();
    Security(program);
    const bool expected = program == TSecurityProgram::Control;
    EXPECT_EQ(logon.Logon(QStringLiteral("op"), QStringLiteral("12")), expected);
    EXPECT_EQ(Script().Texts(), expected ? QStringList() : QStringList{kInvalid});
  }
}

TEST_F(Logon, WithoutSecurityModuleOrUsers) {
  // No security module: nothing is accepted.
  TLogon bare(nullptr);
  EXPECT_FALSE(bare.Logon(QStringLiteral("Admin"), QString()));
  Security(TSecurityProgram::Control);
  // Nor does it borrow the module made since.
  EXPECT_FALSE(bare.Logon(QStringLiteral("Admin"), QString()));
  EXPECT_TRUE(logon.Logon(QStringLiteral("Admin"), QString()));
  ExecSql(K(), QStringLiteral("DELETE FROM Users"));
  Script().Reset();
  EXPECT_FALSE(logon.Logon(QStringLiteral("Admin"), QString()));
  EXPECT_FALSE(logon.Logon(QString(100000, QLatin1Char('\'')), QString(100000, QLatin1Char('"'))));
  EXPECT_EQ(Script().Texts(), (QStringList{kInvalid, kInvalid}));
}

TEST(CredentialHolder, LocalUnit) {
  TdsLogon holder;
  EXPECT_TRUE(holder.Path.isEmpty() && holder.User.isEmpty() && holder.Password.isEmpty());
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("x"), QStringLiteral("x:")},
      {QStringLiteral("x:"), QStringLiteral("x:")},
      {QStringLiteral("xy"), QString()},
      {QStringLiteral("x:\\"), QString()},
      {QString(), QString()},
  };
  for (const auto& [value, expected] : cases) {
    holder.SetLocalUnit(QStringLiteral("z"));
    holder.SetLocalUnit(value);
    EXPECT_EQ(holder.LocalUnit(), expected) << value.toStdString();
  }
}

TEST_F(Logon, ConsoleLogonPasswordIsASetting) {
  TdsIni ini;
  auto console = CreateConsoleLogon(ini);
  EXPECT_EQ(console->User, QStringLiteral("config"));
  EXPECT_EQ(console->Password, QString::fromLatin1(ini::SecurityConsolePassword.def));
  inst.WriteSetting(QStringLiteral("SECURITY"), QStringLiteral("ConsolePassword"), QStringLiteral("s3cret"));
  EXPECT_EQ(CreateConsoleLogon(ini)->Password, QStringLiteral("s3cret"));
}

}  // namespace
}  // namespace talmaro::test
