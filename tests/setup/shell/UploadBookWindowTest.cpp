// The send dialog offscreen: its controls follow the send, from the
// opening through "Start Test" to a full send, and an error or a refusal of
// the send reaches the user in its own words.

#include "UploadBookTestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace talmaro::test {
namespace {

class UploadBookWindow : public UploadBookTest {
 protected:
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
  Prepare();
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
  Prepare();
  TfmUploadBook dialog(session);
  // The book's file is damaged: the build cannot read it.
  SendSpoiledBook(dialog, {QStringLiteral("DROP TABLE PhysicLines")});
  ASSERT_GE(Script().shown.size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(Script().shown.back().text.contains("PhysicLines")) << Script().Texts().join('\n').toStdString();
  EXPECT_FALSE(dialog.paPg->isVisible());
  EXPECT_TRUE(dialog.paMain->isEnabled());
}

TEST_F(UploadBookWindow, ARefusalOfTheBuildIsShownInItsOwnWords) {
  Prepare();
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
