// TalmaroLVC's main window started offline on the demo data: the logon
// from the command line or the dialog, what ends the start-up (a refused
// password, a cancelled dialog, no active book, a missing or damaged data
// folder), the selectors filled for the user, the action rights and the
// entries kept for the highest priority, and the change of user.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database_ui/uLogin.h"
#include "support/LayoutFindings.h"
#include "support/SplashWindows.h"
#include "ui/uLoadApp.h"

namespace talmaro::test {
namespace {

QStringList Items(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

const QString kNotInstalled = QStringLiteral("Application not correctly installed!");

class MainLVCStartup : public MainLVCTest {};

TEST_F(MainLVCStartup, OfflineStartWithTheCommandLineLogon) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(terminations, 0);
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Talmaro Matrix Realtime Control"));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(SplashWindowCount(), 0) << "the splash window is gone";
  EXPECT_EQ(window->UserName, QStringLiteral("demo"));
  EXPECT_GT(window->UserId, 0);
  EXPECT_EQ(window->GetUserPriority(), 31);

  // Offline: no TCP link, "DEMO" in the link panel, the user in green.
  EXPECT_TRUE(window->OfflineMode);
  ASSERT_NE(window->Network(), nullptr);
  EXPECT_FALSE(window->Network()->Online());
  EXPECT_FALSE(window->Network()->IsOpen());
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(window->StatusBarModel().Look(spLinkState, now).Text, QStringLiteral("DEMO"));
  EXPECT_EQ(window->StatusBarModel().Look(spUser, now).Text, QStringLiteral("demo"));
  EXPECT_TRUE(window->StatusBarModel().Look(spHost, now).Text.isEmpty());
  EXPECT_FALSE(window->tiDisconnected->isActive());

  // The selectors: groups of the book, lines of the first group, by name.
  EXPECT_EQ(window->lbActiveBook->text(), QStringLiteral("BOOK 1"));
  EXPECT_EQ(Items(window->cbInputGroup), (QStringList{"Master Control", "Studio"}));
  EXPECT_EQ(Items(window->cbInput), (QStringList{"Codec Link", "Commentary", "Data In", "Playout 1", "Playout 2",
                                                 "Remote Studio", "Test Tone"}));
  EXPECT_EQ(Items(window->cbOutput),
            (QStringList{"Codec Send", "Commentary", "Data Out", "Recorder", "Remote Return", "Transmitter"}));
  EXPECT_EQ(Items(window->cbSalvo), QStringList{QString::fromLatin1(demo::SalvoName)});
  EXPECT_EQ(Items(window->cbMacro), QStringList{QString::fromLatin1(demo::MacroName)});
  EXPECT_EQ(Items(window->cbConnType), (QStringList{"Normal", "Live", "Recording"}));
  EXPECT_EQ(window->cbColor->currentText(), QStringLiteral("Black"));
  window->cbInputGroup->setCurrentIndex(1);
  EXPECT_EQ(Items(window->cbInput).size(), 11);
  EXPECT_EQ(window->cbInput->currentIndex(), 0);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           window->btTake, window->btRelease, window->btSalvoTake, window->btSalvoRelease, window->sbMacroExecute})
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

  // Menus and panels as a user without restrictions finds them.
  EXPECT_FALSE(window->mnEdit->menuAction()->isVisible());
  // The demo user's default view: tool bar and connection panel.
  EXPECT_TRUE(window->tbMain->isVisible());
  EXPECT_TRUE(window->pnConnection->isVisible());
  EXPECT_TRUE(window->Entry(QStringLiteral("mnViewConn"))->isChecked());
  EXPECT_FALSE(window->pnProgButtons->isVisible());
  EXPECT_TRUE(window->miSavecfg->isVisible()) << "the demo user has the highest priority";
  EXPECT_TRUE(window->mnTouchPanels->menuAction()->isVisible()) << "the demo user's touch panel";
  for (const char* entry : {"miNewConnectionList", "Refresh1", "miChangeUser", "miNewVuMeter", "mnViewConn"})
    EXPECT_TRUE(window->Entry(QString::fromLatin1(entry))->isEnabled()) << entry;
  // The four take and release actions run without an undo tracker.
  EXPECT_EQ(window->actLogicLineConnect->ActionTracker(), nullptr);
  EXPECT_EQ(window->actSalvoDisConnect->ActionTracker(), nullptr);

  // A typed character that reaches the window itself is shown.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QCoreApplication::sendEvent(window, &key);
  EXPECT_EQ(Script().Texts().value(0), QStringLiteral("x"));
}

// A connection type is chosen by its name: one as long as its field
// (ConnTypes.Name, 40 characters of words) shows whole in the connection
// bar.
TEST_F(MainLVCStartup, AConnectionTypeAsLongAsItsFieldShowsWhole) {
  QString name = QStringLiteral("Normal");
  while (name.size() < 40) name += QStringLiteral(" Main Studio Programme Feed");
  name.truncate(40);
  Book({QStringLiteral("UPDATE ConnTypes SET Name = '%1' WHERE IdConnType = 1").arg(name)});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  ASSERT_TRUE(window->pnConnection->isVisible());
  window->cbConnType->setCurrentIndex(window->cbConnType->findText(name));
  ASSERT_EQ(window->cbConnType->currentText(), name);
  EXPECT_EQ(LayoutFindings(*window->pnConnection), "");
}

// An offline station is a demonstration from its first showing: before
// anybody logs on its link panel already says "DEMO", not "NOT CONNECTED".
TEST_F(MainLVCStartup, AnOfflineStationShowsDemoBeforeTheLogon) {
  ASSERT_TRUE(Make({QString::fromLatin1(demo::UserName), QString()}));
  ASSERT_FALSE(window->TerminateRequested());
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(window->StatusBarModel().Look(spLinkState, now).Text, QStringLiteral("DEMO"));
  EXPECT_EQ(window->StatusBarModel().Look(spUser, now).Text, QStringLiteral("Not logged"));
  EXPECT_FALSE(window->Started);
}

TEST_F(MainLVCStartup, WrongPasswordOnTheCommandLineClosesTheWindow) {
  Start({QString::fromLatin1(demo::UserName), QStringLiteral("wrong")});
  EXPECT_TRUE(Closed());
}

TEST_F(MainLVCStartup, LogonDialogAtStartUp) {
  // Cancelled: the program ends.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLogon*>(w);
    ASSERT_TRUE(dialog);
    dialog->SpeedButton2->click();
  });
  Start({});
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(window->Started);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(window->Network(), nullptr);
  Close();

  // Answered: the user is logged on as from the command line.
  AnswerLogon(QString::fromLatin1(demo::UserName), QString());
  Start({});
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(window->UserName, QStringLiteral("demo"));
}

TEST_F(MainLVCStartup, NoActiveBookEndsTheProgramBeforeAnyLink) {
  Kernel({QStringLiteral("UPDATE BOOKS SET IsActive = 0")});
  Start();
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(window->ExitCode(), lecDatabasesUnusable);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, QStringLiteral("No Active Book found."));
  EXPECT_EQ(Messages()[0].type, MsgDlgType::Error);
  EXPECT_EQ(window->Network(), nullptr);
  EXPECT_EQ(window->LVCStatus(), nullptr);
  EXPECT_FALSE(window->Started);
}

// A database of another program: a table of its own, none of this
// system's.
void MakeForeignDatabase(const QString& file) {
  QFile::remove(file);
  ExecOnFile(file, {QStringLiteral("CREATE TABLE Songs (Id INTEGER PRIMARY KEY, Title TEXT)"),
                    QStringLiteral("INSERT INTO Songs (Title) VALUES ('Intro')")});
}

// Whatever keeps the kernel or the active book from being used ends the
// start-up before the logon with exit code 3, the reason for standard
// error and one message, the engine's "Application not correctly
// installed!" for the kernel, the reason for the book. A foreign database
// is left as it was.
TEST_F(MainLVCStartup, MissingOrDamagedDataEndsTheStartUpWithOneMessageAndItsExitCode) {
  struct Case {
    const char* what;
    std::function<void(MainLVCStartup&)> damage;
    QString message;  // the start of the one message shown
    QString reason;   // part of the reason for standard error
  };
  const auto book = [](MainLVCStartup& t) { return t.BookFile(); };
  const QString bookRefused = QStringLiteral("Cannot connect to book data on ");
  const Case cases[] = {
      {"no data folder", [](MainLVCStartup& t) { QDir(t.Matrix()).removeRecursively(); }, kNotInstalled,
       QStringLiteral("file not found")},
      {"no kernel", [](MainLVCStartup& t) { QFile::remove(t.KernelFile()); }, kNotInstalled,
       QStringLiteral("file not found")},
      {"kernel not a database",
       [](MainLVCStartup& t) {
         QFile f(t.KernelFile());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(4096, '\x5A'));
       },
       kNotInstalled, QStringLiteral("not a database")},
      {"kernel cut short",
       [](MainLVCStartup& t) {
         QFile f(t.KernelFile());
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         ASSERT_TRUE(f.resize(100));
       },
       kNotInstalled, QStringLiteral("database is truncated")},
      {"kernel of another program", [](MainLVCStartup& t) { MakeForeignDatabase(t.KernelFile()); }, kNotInstalled,
       QStringLiteral("not a kernel database")},
      {"book of another program", [&](MainLVCStartup& t) { MakeForeignDatabase(book(t)); }, bookRefused,
       QStringLiteral("not a book database")},
      {"book not a database",
       [&](MainLVCStartup& t) {
         QFile f(book(t));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(4096, '\x5A'));
       },
       bookRefused, QStringLiteral("not a database")},
      {"book unreadable", [&](MainLVCStartup& t) { QFile::setPermissions(book(t), QFileDevice::Permissions()); },
       bookRefused, QStringLiteral("no permission to read the file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Close();
    Script().Reset();
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    c.damage(*this);
    const QByteArray kernelBefore = QFile::exists(KernelFile()) ? FileBytes(KernelFile()) : QByteArray();
    Start();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->TerminateRequested());
    EXPECT_FALSE(window->Started);
    EXPECT_EQ(window->ExitCode(), lecDatabasesUnusable);
    EXPECT_TRUE(window->ExitReason().contains(c.reason)) << window->ExitReason().toStdString();
    ASSERT_EQ(Messages().size(), 1u) << Script().Texts().join('\n').toStdString();
    EXPECT_TRUE(Messages()[0].text.startsWith(c.message)) << Messages()[0].text.toStdString();
    if (c.message == kNotInstalled) {
      // The information box of a kernel that cannot be used, naming the
      // file and what to do, with the same reason.
      EXPECT_EQ(Messages()[0].type, MsgDlgType::Information);
      EXPECT_TRUE(Messages()[0].text.contains(KernelFile())) << Messages()[0].text.toStdString();
      EXPECT_TRUE(Messages()[0].text.contains(QStringLiteral("configuration backup")))
          << Messages()[0].text.toStdString();
      EXPECT_TRUE(Messages()[0].text.endsWith(window->ExitReason())) << window->ExitReason().toStdString();
    }
    EXPECT_EQ(window->Network(), nullptr);
    if (!kernelBefore.isEmpty() && QString::fromLatin1(c.what).startsWith(QLatin1String("kernel"))) {
      EXPECT_TRUE(FileBytes(KernelFile()) == kernelBefore) << "the kernel file was changed";
    }
    QFile::setPermissions(BookFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TEST_F(MainLVCStartup, MissingBookFileEndsTheStartUpWithAMessage) {
  QFile::remove(BookFile());
  Start();
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(window->ExitCode(), lecDatabasesUnusable);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].text.contains(QStringLiteral("Book1.zdb"))) << Messages()[0].text.toStdString();
  EXPECT_FALSE(window->Started);
  EXPECT_EQ(window->Network(), nullptr);
}

// A book the live model cannot be built from (its query fails on the
// database) is a database error of the start-up: its message is shown, the
// start-up ends there, no half-built model or link is left, and the window
// is enabled again.
TEST_F(MainLVCStartup, ALiveModelTheBookCannotFillIsReported) {
  Book({QStringLiteral("DROP TABLE SignalTypes"),
        QStringLiteral("CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT(30))")});
  Start();
  ASSERT_TRUE(window);
  ASSERT_EQ(Messages().size(), 1u) << Script().Texts().join('\n').toStdString();
  const QString text = Messages()[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("The matrix status could not be loaded from the book.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("DoAudioProcess"))) << "the database's reason: " << text.toStdString();
  EXPECT_EQ(Messages()[0].type, MsgDlgType::Error);
  EXPECT_FALSE(window->Started);
  EXPECT_EQ(window->LVCStatus(), nullptr);
  EXPECT_EQ(window->Network(), nullptr);
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainLVCStartup, ActionRightsOfTheUser) {
  Kernel(
      {QStringLiteral("INSERT INTO UserActions (idUser, idAction) SELECT IdUser, 0 FROM Users WHERE UserName = 'demo'"),
       QStringLiteral(
           "INSERT INTO UserActions (idUser, idAction) SELECT IdUser, 17 FROM Users WHERE UserName = 'demo'")});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->Entry(QStringLiteral("miNewConnectionList"))->isEnabled());
  EXPECT_TRUE(window->Entry(QStringLiteral("miChangeUser"))->isEnabled());
  EXPECT_FALSE(window->Entry(QStringLiteral("Refresh1"))->isEnabled());
  EXPECT_FALSE(window->Entry(QStringLiteral("mnViewConn"))->isEnabled());
  EXPECT_FALSE(window->Entry(QStringLiteral("tbVuMeters"))->isEnabled());

  // "&Refresh" without its right: the message, and the connections stay.
  const int in = LineHwId(QStringLiteral("Playout 1")), out = LineHwId(QStringLiteral("Transmitter"));
  window->cbInput->setCurrentIndex(window->cbInput->findText(QStringLiteral("Playout 1")));
  window->cbOutput->setCurrentIndex(window->cbOutput->findText(QStringLiteral("Transmitter")));
  window->btTake->click();
  ASSERT_NE(window->LVCStatus()->CrossPoints().Find(in, out), nullptr);
  window->Refresh1Click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, QStringLiteral("Cannot execute that operation due to user permissions."));
  EXPECT_NE(window->LVCStatus()->CrossPoints().Find(in, out), nullptr);
}

TEST_F(MainLVCStartup, TouchPanelMenuKeepsOneGroupOverItsRebuilds) {
  ASSERT_TRUE(Start());
  const QString user = QString::number(window->UserId);
  Book({QStringLiteral(
            "INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (11, 'Studio Panel'), (12, 'News Panel')"),
        QStringLiteral("INSERT INTO TouchPanelUsers (IDTouchPanel, IDUser) VALUES (11, %1), (12, %1)").arg(user)});
  window->BuildTouchPanelMenu();
  window->BuildTouchPanelMenu();
  const QList<QActionGroup*> groups = window->findChildren<QActionGroup*>();
  ASSERT_EQ(groups.size(), 1);
  // The two and the demo user's own panel.
  EXPECT_EQ(groups[0]->actions().size(), 3);
  EXPECT_EQ(window->mnTouchPanels->actions().size(), 3);
  EXPECT_TRUE(window->mnTouchPanels->menuAction()->isVisible());
}

TEST_F(MainLVCStartup, HighSpeedRouterMatrixOffersNoVuMeters) {
  Kernel({QStringLiteral("INSERT INTO Board (IdRack, RackSlot, BoardModel) SELECT min(IDRACK), 6, 113 FROM Rack")});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->RvlnMode);
  EXPECT_TRUE(window->OptimizedCodecs);
  EXPECT_FALSE(window->Entry(QStringLiteral("miNewVuMeter"))->isEnabled());
  EXPECT_FALSE(window->Entry(QStringLiteral("tbVuMeters"))->isEnabled());
  EXPECT_TRUE(window->Entry(QStringLiteral("miNewConnectionList"))->isEnabled());
}

TEST_F(MainLVCStartup, ConfigurationEntriesOnlyForTheHighestPriority) {
  WithRawDatabase(KernelFile(), [](QSqlDatabase& db) {
    AddUser(db, QStringLiteral("op"), QStringLiteral("PW"), AddProfile(db, false, 5), true, 7);
  });
  ASSERT_TRUE(Start({QStringLiteral("op"), QStringLiteral("pw")}));
  EXPECT_EQ(window->GetUserPriority(), 5);
  EXPECT_FALSE(window->miSavecfg->isVisible());
  EXPECT_FALSE(window->miLoadcfg->isVisible());

  // A user without a saved view finds the bars hidden.
  EXPECT_FALSE(window->pnConnection->isVisibleTo(window));
  EXPECT_FALSE(window->tbMain->isVisibleTo(window));

  // Change of user: the demo user logs on in the dialog and gets the
  // default view of the demo user.
  window->cbInputGroup->setCurrentIndex(1);
  AnswerLogon(QString::fromLatin1(demo::UserName), QString());
  window->miChangeUserClick();
  EXPECT_EQ(window->UserName, QStringLiteral("demo"));
  EXPECT_EQ(window->StatusBarModel().UserName(), QStringLiteral("demo"));
  EXPECT_EQ(window->GetUserPriority(), 31);
  EXPECT_TRUE(window->miSavecfg->isVisible());
  EXPECT_EQ(window->cbInputGroup->currentIndex(), 0) << "the selectors were filled again";
  EXPECT_TRUE(window->pnConnection->isVisibleTo(window)) << "the new user's default view";
  EXPECT_EQ(SplashWindowCount(), 0);
}

// "Change User" offers the last user the logon dialog accepted ([SECURITY]
// LastUser), "Admin" until the dialog accepted one: a logon from the
// command line is none, so the demo operator started that way is offered
// "Admin", and once logged on in the dialog, "demo".
TEST_F(MainLVCStartup, ChangeUserOffersTheLastUserTheDialogAccepted) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(window->UserName, QStringLiteral("demo"));
  for (const char* offered : {"Admin", "demo"}) {
    SCOPED_TRACE(offered);
    QString shown;
    OnNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<TfmLogon*>(w);
      ASSERT_TRUE(dialog);
      shown = dialog->edUser->text();
      dialog->edUser->setText(QString::fromLatin1(demo::UserName));
      dialog->edPassword->clear();
      dialog->bbOk->click();
    });
    window->miChangeUserClick();
    EXPECT_EQ(shown, QString::fromLatin1(offered));
    EXPECT_EQ(window->UserName, QStringLiteral("demo"));
  }
}

}  // namespace
}  // namespace talmaro::test
