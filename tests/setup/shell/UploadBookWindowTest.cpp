// The send dialog offscreen: its controls follow the send, from the
// opening through "Start Test" to a full send, and an error of the send
// reaches the user.

#include "UploadBookTestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace talmaro::test {
namespace {

class UploadBookWindow : public UploadBookTest {};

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
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration && Reset Frame(s)?"});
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
  dialog.show();
  dialog.Logic().Controls.btUpload = true;
  dialog.Refresh();
  // The book's file is gone: the build cannot read it.
  fx.ExecB(QStringLiteral("DROP TABLE PhysicLines"));
  Script().answers = {mrYes};
  QTest::mouseClick(dialog.btUpload, Qt::LeftButton);
  ASSERT_GE(Script().shown.size(), 2u) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(Script().shown.back().text.contains("PhysicLines")) << Script().Texts().join('\n').toStdString();
  EXPECT_FALSE(dialog.paPg->isVisible());
  EXPECT_TRUE(dialog.paMain->isEnabled());
}

}  // namespace
}  // namespace talmaro::test
