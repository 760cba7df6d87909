#include <gtest/gtest.h>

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
