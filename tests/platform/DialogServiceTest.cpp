#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <memory>

#include "platform/DialogService.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;
using talmaro::test::Script;

TEST(DialogService, ScriptedAnswersAndRecords) {
  Script().answers = {mrNo};
  EXPECT_EQ(MessageDlg("Delete?", MsgDlgType::Confirmation, mbYesNo), mrNo);
  EXPECT_EQ(MessageDlg("Again?", MsgDlgType::Confirmation, mbYesNo), mrYes) << "empty script: Yes";
  EXPECT_EQ(MessageDlg("Stop", MsgDlgType::Error, mbAbort | mbRetry), mrAbort);
  ShowMessage("Done");
  QString value = "old";
  EXPECT_FALSE(InputQuery("Controller", "Address", value));
  EXPECT_EQ(value, QStringLiteral("old"));
  Script().inputs.push_back({true, "10.1.2.3"});
  EXPECT_TRUE(InputQuery("Controller", "Address", value));
  EXPECT_EQ(value, QStringLiteral("10.1.2.3"));
  EXPECT_EQ(Script().Texts(), (QStringList{"Delete?", "Again?", "Stop", "Done", "Address", "Address"}));
  EXPECT_EQ(Script().shown[2].type, MsgDlgType::Error);
}

TEST(DialogService, AbortIsASilentException) { EXPECT_THROW(Abort(), EAbort); }

// The input box of a rename shows the whole name it proposes, and a name
// longer than half the screen scrolls in its box rather than widening it
// past the screen.
TEST(DialogService, AnInputBoxHasRoomForItsValue) {
  const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
  for (const QString& value : {QStringLiteral("Studio A before the evening news 2026-01-01 23-59-59.Talmaro"),
                               QString(300, QLatin1Char('W'))}) {
    const std::unique_ptr<QInputDialog> box(
        NewInputBox(QStringLiteral("Enter New Name"), QStringLiteral("New Backup Name:"), value, nullptr));
    box->show();
    const auto* edit = box->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(box->textValue(), value);
    EXPECT_GE(edit->width(), std::min(edit->fontMetrics().horizontalAdvance(value), half - 40));
    EXPECT_LE(box->width(), QGuiApplication::primaryScreen()->availableGeometry().width());
  }
}
