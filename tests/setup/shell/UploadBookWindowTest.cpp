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
  // The question and the red row of the satellite whose FTP does not
  // answer: both name its address.
  static QString SatelliteNotFound() {
    return QStringLiteral("Frame 127.0.0.3 not found. Continue with operation? This frame will \nnot be configured.");
  }
  static QString SatelliteLoginFailed() { return QStringLiteral("Login to frame 127.0.0.3 failed!|Error found!"); }
  // Shows the dialog ready for a full send (as after a passed "Start
  // Test"), spoils the book with the statements and presses "Save
  // Configuration & Reset", answering its question Yes.
  void SendSpoiledBook(TfmUploadBook& dialog, const QStringList& statements) {
    dialog.show();
    dialog.Logic().State.CanSendFull = true;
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

// Not answering Yes to a send's question sends nothing. The full send asks
// before it touches a button, so the dialog stays as it was; the partial
// send has disabled "Save Configuration & Reload" before it asks, and it
// stays so: one dialog serves one send. "Start Test" opens the sends again.
// In one opening of the dialog after the other, however it was closed.
TEST_F(UploadBookWindow, NoToASendSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const QList<std::function<void(TfmUploadBook&)>> closes = {
      [](TfmUploadBook& d) { d.btClose->click(); }, [](TfmUploadBook& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](TfmUploadBook& d) { d.close(); },  // the title bar's close button
  };
  const QList<bool> tested{true, true, false, true};
  const QList<bool> reloadUsed{true, true, false, false};
  for (qsizetype path = 0; path < closes.size(); ++path) {
    SCOPED_TRACE(path);
    TfmUploadBook dialog(session);
    OpenSendDialog(dialog, mainFtp);
    struct Step {
      QToolButton* button;
      const char* text;  // the question, or none
      int answer;
      QList<bool> after;  // Start Test, Reset, Activate, Reload
    };
    for (const Step& step :
         {Step{dialog.btTest, nullptr, 0, tested},
          Step{dialog.btUpload, "Really Send Configuration & Reset Frame(s)?", mrNo, tested},
          Step{dialog.btUpload, "Really Send Configuration & Reset Frame(s)?", mrCancel, tested},
          Step{dialog.btReload, "Really Send Configuration & Reload Frame(s) Changes?", mrNo, reloadUsed},
          Step{dialog.btUpload, "Really Send Configuration & Reset Frame(s)?", mrNo, reloadUsed},
          Step{dialog.btTest, nullptr, 0, tested},
          Step{dialog.btReload, "Really Send Configuration & Reload Frame(s) Changes?", mrCancel, reloadUsed}}) {
      SCOPED_TRACE(step.button->objectName().toStdString() + " " + std::to_string(step.answer));
      // The log-on row of the main frame, below the five checks.
      if (step.text) {
        dialog.grCheck->selectRow(5);
        EXPECT_EQ(dialog.grCheck->currentIndex().data().toString(), QStringLiteral("Login to frame 127.0.0.1 OK!"));
      }
      const QStringList rows = ShownRows(dialog);
      Script().Reset();
      Script().answers = {step.answer};
      QTest::mouseClick(step.button, Qt::LeftButton);
      EXPECT_EQ(Script().Texts(), step.text ? QStringList{QString::fromLatin1(step.text)} : QStringList());
      EXPECT_EQ(SendButtons(dialog), step.after);
      EXPECT_TRUE(dialog.paMain->isEnabled());
      EXPECT_FALSE(dialog.paPg->isVisible());
      if (step.text) {
        EXPECT_EQ(ShownRows(dialog), rows) << "nothing was done";
      }
    }
    EXPECT_FALSE(mainFtp.Exists(kNew));
    EXPECT_FALSE(Words(*mainSim).contains("ACTIVENEWCFG") || Words(*mainSim).contains("RELOAD"));
    closes[path](dialog);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// "Continue with operation?" answered No (or Cancel) for a satellite whose
// FTP does not answer: its row is red, and the sends and "Start Test" are
// disabled. Once the frame answers, the dialog opened again passes the test.
TEST_F(UploadBookWindow, NoToGoingOnWithoutAFrameKeepsTheSendsDisabled) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  satFtp.Stop();
  for (int answer : {mrNo, mrCancel}) {
    SCOPED_TRACE(answer);
    TfmUploadBook dialog(session);
    OpenSendDialog(dialog, mainFtp);
    ASSERT_EQ(SendButtons(dialog), (QList<bool>{true, false, true, false}));
    Script().Reset();
    Script().answers = {answer};
    QTest::mouseClick(dialog.btTest, Qt::LeftButton);
    EXPECT_EQ(Script().Texts(), QStringList{SatelliteNotFound()});
    EXPECT_EQ(SendButtons(dialog), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(dialog.paMain->isEnabled());
    EXPECT_EQ(ShownRows(dialog).filter(QStringLiteral("Login to frame 127.0.0.3")),
              QStringList{SatelliteLoginFailed()});
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  }
  // The frame is back on the frames' FTP port: the test passes and the
  // sends are enabled.
  FtpServer::Options back;
  back.address = kSatellite;
  back.port = mainFtp.Port();
  back.password = QString::fromLatin1(ini::FtpPassword.def);
  ASSERT_TRUE(satFtp.Start(back)) << satFtp.Error().toStdString();
  satFtp.MakeFolder(kLive);
  TfmUploadBook dialog(session);
  OpenSendDialog(dialog, mainFtp);
  Script().Reset();
  QTest::mouseClick(dialog.btTest, Qt::LeftButton);
  EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(SendButtons(dialog), (QList<bool>{true, true, false, true}));
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
}

// "Continue with operation?" answered Yes for a satellite whose FTP does not
// answer: the sends are enabled although its row stays red. The main frame
// gets its files, but the frames are linked: the send activates no frame,
// nor does "Reset (Activate) Frame(s)", and every frame gets the withheld
// activation row in red.
TEST_F(UploadBookWindow, AFrameTheUserGoesOnWithoutWithholdsEveryActivation) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  satFtp.Stop();
  TfmUploadBook dialog(session);
  OpenSendDialog(dialog, mainFtp);
  const QString question = SatelliteNotFound();
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btTest, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{question});
  EXPECT_EQ(ShownRows(dialog).filter(QStringLiteral("Login to frame")),
            (QStringList{"Login to frame 127.0.0.1 OK!|Completed OK!", SatelliteLoginFailed()}));
  EXPECT_EQ(SendButtons(dialog), (QList<bool>{true, true, false, true}));

  Script().Reset();
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btUpload, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reset Frame(s)?"}) << "asked once a run";
  EXPECT_TRUE(mainFtp.Exists(kNew + "/CONFIG.NEW"));
  EXPECT_TRUE(dialog.Logic().ErrorsFound);
  const QStringList rows = ShownRows(dialog);
  EXPECT_TRUE(rows.contains(SatelliteLoginFailed())) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("Save configuration on Frame(s)|Completed OK!")) << rows.join('\n').toStdString();
  EXPECT_TRUE(
      rows.contains("Frame Configuration Not Activated Fixture [127.0.0.1] : the send found errors|Error found!"))
      << rows.join('\n').toStdString();
  EXPECT_TRUE(dialog.btActivate->isEnabled());

  // "Reset (Activate) Frame(s)": each frame is reached and told nothing.
  Script().Reset();
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btActivate, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Reset Frame(s)?"});
  const QStringList activation = ShownRows(dialog).filter(QRegularExpression(QStringLiteral("^Frame .*ctivat")));
  EXPECT_EQ(activation,
            (QStringList{"Frame Configuration Not Activated Fixture [127.0.0.1] : the send found errors|Error found!",
                         "Frame Configuration Not Activated Fixture [0.0.0.0] : the send found errors|Error found!",
                         "Frame Configuration Not Activated Remote [0.0.0.0] : the send found errors|Error found!"}));
  for (sim::TFrameSimulator* s : {mainSim.get(), satSim.get()})
    for (const char* word : {"ACTIVENEWCFG", "ACTIVECFG", "BXALL1"}) EXPECT_FALSE(Words(*s).contains(word)) << word;
  EXPECT_EQ(SendButtons(dialog), (QList<bool>{false, false, false, false})) << "one dialog serves one send";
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
