// The send dialog offscreen: its controls follow the send, from the
// opening through "Start Test" to a full send, and an error or a refusal of
// the send reaches the user in its own words.

#include "UploadBookTestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace talmaro::test {
namespace {

class UploadBookWindow : public UploadBookTest {
 protected:
  // The dialog as the books list opens it, against the test's frames.
  static void OpenSendDialog(TfmUploadBook& dialog, const FtpServer& ftp) {
    dialog.Logic().FTPPort = ftp.Port();
    dialog.Logic().TimeOutMs = 500;
    dialog.Logic().NewConfigWaitMs = 300;
    dialog.Logic().FillCheckList();
    dialog.show();
  }
  // Start Test, Save Configuration && Reset, Reset (Activate) Frame(s),
  // Save Configuration && Reload: enabled or not.
  static QList<bool> SendButtons(const TfmUploadBook& dialog) {
    return {dialog.btTest->isEnabled(), dialog.btUpload->isEnabled(), dialog.btActivate->isEnabled(),
            dialog.btReload->isEnabled()};
  }
  // The grid's rows as "Subject|Status" as the dialog shows them.
  static QStringList ShownRows(const TfmUploadBook& dialog) {
    QStringList out;
    const QAbstractItemModel* m = dialog.grCheck->model();
    for (int row = 0; row < m->rowCount(); ++row)
      out << m->index(row, 0).data().toString() + QLatin1Char('|') + m->index(row, 1).data().toString();
    return out;
  }
  // Shows the dialog ready for a full send (as after a passed "Start
  // Test"), spoils the book with the statements and presses "Save
  // Configuration & Reset", answering its question Yes.
  void SendSpoiledBook(TfmUploadBook& dialog, const QStringList& statements) {
    dialog.show();
    dialog.Logic().Controls.btUpload = true;
    dialog.Refresh();
    for (const QString& sql : statements) fx.ExecB(sql);
    Script().answers = {mrYes};
    QTest::mouseClick(dialog.btUpload, Qt::LeftButton);
  }
};

TEST_F(UploadBookWindow, ButtonsFollowTheChecksAndTheSend) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Setting("FTP", "SENDCHECK", "0");
  TfmUploadBook dialog(session);
  dialog.Logic().FTPPort = mainFtp.Port();
  dialog.Logic().TimeOutMs = 500;
  dialog.Logic().FillCheckList();
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Config Frame(s)"));
  EXPECT_EQ(dialog.grCheck->model()->rowCount(), 5);
  EXPECT_FALSE(dialog.btUpload->isEnabled());
  EXPECT_FALSE(dialog.btReload->isEnabled());
  EXPECT_TRUE(dialog.btTest->isEnabled());
  EXPECT_FALSE(dialog.paPg->isVisible());
  EXPECT_TRUE(dialog.lbCheckList->isVisible());

  QTest::mouseClick(dialog.btTest, Qt::LeftButton);
  EXPECT_TRUE(dialog.btUpload->isEnabled());
  EXPECT_TRUE(dialog.btReload->isEnabled());
  EXPECT_FALSE(dialog.btActivate->isEnabled());

  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btUpload, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reset Frame(s)?"});
  EXPECT_EQ(dialog.lbTypeUpload->text(), QStringLiteral("Upload full configuration to frame(s)!"));
  EXPECT_EQ(dialog.pgOverAll->value(), 300);
  EXPECT_FALSE(dialog.paPg->isVisible());
  for (QToolButton* b : {dialog.btTest, dialog.btUpload, dialog.btReload, dialog.btActivate})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Words(*mainSim).contains("ACTIVECFG"); }));
  const QModelIndex last = dialog.grCheck->model()->index(dialog.grCheck->model()->rowCount() - 1, 1);
  EXPECT_EQ(last.data().toString(), QStringLiteral("Completed OK!"));
}

TEST_F(UploadBookWindow, AnErrorOfTheSendIsShown) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  TfmUploadBook dialog(session);
  // The book's file is damaged: the build cannot read it.
  SendSpoiledBook(dialog, {QStringLiteral("DROP TABLE PhysicLines")});
  ASSERT_GE(Script().shown.size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(Script().shown.back().text.contains("PhysicLines")) << Script().Texts().join('\n').toStdString();
  EXPECT_FALSE(dialog.paPg->isVisible());
  EXPECT_TRUE(dialog.paMain->isEnabled());
}

// Not answering Yes to a send's question sends nothing and leaves the
// dialog as it was: the sends and "Start Test" can be used again, in one
// opening of the dialog after the other, however it was closed.
TEST_F(UploadBookWindow, NoToASendLeavesTheButtonsAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const QList<std::function<void(TfmUploadBook&)>> closes = {
      [](TfmUploadBook& d) { d.btClose->click(); }, [](TfmUploadBook& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](TfmUploadBook& d) { d.close(); },  // the title bar's close button
  };
  for (qsizetype path = 0; path < closes.size(); ++path) {
    SCOPED_TRACE(path);
    TfmUploadBook dialog(session);
    OpenSendDialog(dialog, mainFtp);
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    const QList<bool> tested = SendButtons(dialog);
    ASSERT_EQ(tested, (QList<bool>{true, true, false, true}));
    // The log-on row of the main frame, below the five checks.
    dialog.grCheck->selectRow(5);
    EXPECT_EQ(dialog.grCheck->currentIndex().data().toString(), QStringLiteral("Login to frame 127.0.0.1 OK!"));
    const QStringList rows = ShownRows(dialog);
    struct Question {
      QToolButton* button;
      const char* text;
      int answer;
    };
    for (const Question& q :
         {Question{dialog.btUpload, "Really Send Configuration & Reset Frame(s)?", mrNo},
          Question{dialog.btReload, "Really Send Configuration & Reload Frame(s) Changes?", mrNo},
          Question{dialog.btUpload, "Really Send Configuration & Reset Frame(s)?", mrCancel},
          Question{dialog.btReload, "Really Send Configuration & Reload Frame(s) Changes?", mrCancel}}) {
      SCOPED_TRACE(q.text);
      Script().Reset();
      Script().answers = {q.answer};
      QTest::mouseClick(q.button, Qt::LeftButton);
      EXPECT_EQ(Script().Texts(), QStringList{QString::fromLatin1(q.text)});
      EXPECT_EQ(SendButtons(dialog), tested);
      EXPECT_TRUE(dialog.paMain->isEnabled());
      EXPECT_FALSE(dialog.paPg->isVisible());
      EXPECT_EQ(ShownRows(dialog), rows) << "nothing was done";
    }
    EXPECT_FALSE(mainFtp.Exists(kNew));
    EXPECT_FALSE(Words(*mainSim).contains("ACTIVENEWCFG") || Words(*mainSim).contains("RELOAD"));
    // "Start Test" runs again and leaves the sends usable.
    Script().Reset();
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    EXPECT_EQ(SendButtons(dialog), tested);
    closes[path](dialog);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// "Continue with operation?" answered No (or Cancel) for a satellite whose
// FTP does not answer: the sends stay disabled, but the buttons are as they
// were before "Start Test", which runs again once the frame answers.
TEST_F(UploadBookWindow, NoToGoingOnWithoutAFrameLetsTheTestRunAgain) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  satFtp.Stop();
  TfmUploadBook dialog(session);
  OpenSendDialog(dialog, mainFtp);
  const QList<bool> opened = SendButtons(dialog);
  ASSERT_EQ(opened, (QList<bool>{true, false, true, false}));
  for (int answer : {mrNo, mrCancel}) {
    SCOPED_TRACE(answer);
    Script().Reset();
    Script().answers = {answer};
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    EXPECT_EQ(Script().Texts(),
              QStringList{"Frame 127.0.0.3 not found. Continue with operation? This frame will \nnot be configured."});
    EXPECT_EQ(SendButtons(dialog), opened);
    EXPECT_TRUE(dialog.paMain->isEnabled());
    EXPECT_EQ(ShownRows(dialog).filter(QStringLiteral("Login to frame 127.0.0.3")),
              QStringList{"Login to frame 127.0.0.3 failed!|Error found!"});
  }
  // The frame is back on the frames' FTP port: the test passes and the
  // sends are enabled.
  FtpServer::Options back;
  back.address = kSatellite;
  back.port = mainFtp.Port();
  back.password = QString::fromLatin1(ini::FtpPassword.def);
  ASSERT_TRUE(satFtp.Start(back)) << satFtp.Error().toStdString();
  satFtp.MakeFolder(kLive);
  Script().Reset();
  QTest::mouseClick(dialog.btTest, Qt::LeftButton);
  EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(SendButtons(dialog), (QList<bool>{true, true, false, true}));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

// "Continue with operation?" answered Yes for a satellite whose FTP does not
// answer: the dialog lists it as skipped, the main frame gets its files and
// is activated by the send and again by "Reset (Activate) Frame(s)", and
// the skipped frame's controller is told nothing.
TEST_F(UploadBookWindow, AFrameTheUserSkipsIsListedAndTheOthersAreActivated) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  satFtp.Stop();
  TfmUploadBook dialog(session);
  OpenSendDialog(dialog, mainFtp);
  const QString question =
      QStringLiteral("Frame 127.0.0.3 not found. Continue with operation? This frame will \nnot be configured.");
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btTest, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{question});
  EXPECT_EQ(ShownRows(dialog).filter(QStringLiteral("Login to frame")),
            (QStringList{"Login to frame 127.0.0.1 OK!|Completed OK!",
                         "Login to frame 127.0.0.3 failed! Frame skipped.|Not Tested"}));
  EXPECT_EQ(SendButtons(dialog), (QList<bool>{true, true, false, true}));

  Script().Reset();
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btUpload, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reset Frame(s)?"}) << "asked once a run";
  EXPECT_TRUE(WaitUntil([&] { return mainSim->ReceivedWord("ACTIVENEWCFG").size() == 1; }));
  EXPECT_TRUE(mainFtp.Exists(kNew + "/CONFIG.NEW"));
  EXPECT_FALSE(dialog.Logic().ErrorsFound);
  const QStringList rows = ShownRows(dialog);
  EXPECT_TRUE(rows.filter(QStringLiteral("|Error found!")).isEmpty()) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("Save configuration on Frame(s)|Completed OK!")) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("Frame Configuration Activated Fixture [127.0.0.1]|Completed OK!"))
      << rows.join('\n').toStdString();
  EXPECT_TRUE(dialog.btActivate->isEnabled());

  // "Reset (Activate) Frame(s)": every frame but the skipped one.
  Script().Reset();
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btActivate, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Reset Frame(s)?"});
  EXPECT_TRUE(WaitUntil([&] { return Words(*mainSim).contains("ACTIVECFG"); }));
  const QStringList activation = ShownRows(dialog).filter(QRegularExpression(QStringLiteral("^Frame .*(ctivat)")));
  EXPECT_TRUE(activation.contains("Frame Configuration Activated Fixture [0.0.0.0]|Completed OK!"))
      << activation.join('\n').toStdString();
  EXPECT_TRUE(activation.contains("Frame 127.0.0.3 skipped: not activated.|Not Tested"))
      << activation.join('\n').toStdString();
  EXPECT_TRUE(Words(*satSim).isEmpty()) << QByteArrayList(Words(*satSim)).join(' ').constData();
  EXPECT_FALSE(satFtp.Exists(kNew));
  dialog.btClose->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UploadBookWindow, ARefusalOfTheBuildIsShownInItsOwnWords) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  TfmUploadBook dialog(session);
  // A book without physical lines: the build refuses it.
  SendSpoiledBook(dialog, {QStringLiteral("DELETE FROM PLLayers"), QStringLiteral("DELETE FROM PhysicLines")});
  ASSERT_GE(Script().shown.size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(Script().shown.front().text, "Really Send Configuration & Reset Frame(s)?");
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error);
  // The accent as written, not a replacement character or two characters.
  EXPECT_EQ(Script().shown.back().text,
            QString::fromUtf8("Can\u00B4t send configuration. Check your physical Lines Configuration."));
  QStringList subjects;
  for (int row = 0; row < dialog.grCheck->model()->rowCount(); ++row)
    subjects << dialog.grCheck->model()->index(row, 0).data().toString();
  EXPECT_TRUE(subjects.contains("You need at least some physical Line.")) << subjects.join('|').toStdString();
  EXPECT_FALSE(dialog.paPg->isVisible());
}

}  // namespace
}  // namespace talmaro::test
