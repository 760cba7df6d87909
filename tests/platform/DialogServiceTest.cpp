/*
 * Checks what callers of the question, message and input functions get back, first from a scripted
 * service that replays queued answers and records each box, then with no service installed. The
 * scripted service is shared through Script(), so the last test takes it out only for its own
 * calls and puts it back before its checks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/DialogService.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;
using talmaro::test::Script;

TEST(DialogService, ScriptedAnswersAndRecords) {
  Script().answers = {mrNo};
  EXPECT_EQ(MessageDlg("Delete?", MsgDlgType::Confirmation, mbYesNo), mrNo);
  EXPECT_EQ(MessageDlg("Again?", MsgDlgType::Confirmation, mbYesNo), mrYes) << "empty script: Yes";
  // The script is still empty, and without a Yes button the answer here is Abort.
  EXPECT_EQ(MessageDlg("Stop", MsgDlgType::Error, mbAbort | mbRetry), mrAbort);
  ShowMessage("Done");
  QString value = "old";
  EXPECT_FALSE(InputQuery("Controller", "Address", value));
  EXPECT_EQ(value, QStringLiteral("old"));
  Script().inputs.push_back({true, "10.1.2.3"});
  EXPECT_TRUE(InputQuery("Controller", "Address", value));
  EXPECT_EQ(value, QStringLiteral("10.1.2.3"));
  // Both input boxes are recorded by their prompt, not their title, the cancelled one included.
  EXPECT_EQ(Script().Texts(), (QStringList{"Delete?", "Again?", "Stop", "Done", "Address", "Address"}));
  EXPECT_EQ(Script().shown[2].type, MsgDlgType::Error);
}

TEST(DialogService, AbortIsASilentException) { EXPECT_THROW(Abort(), EAbort); }

// Nobody to answer (a program without windows, or one that installed no
// service): no box, every question its safe answer (No, else Cancel, else
// OK), an input box cancelled, and each of them logged.
TEST(DialogService, NobodyToAnswerGivesEachQuestionItsSafeAnswer) {
  const struct {
    MsgDlgButtons buttons;
    ModalResult answer;
  } cases[] = {
      {mbYesNo, mrNo},
      {mbYesNoCancel, mrNo},
      {mbYes | mbCancel, mrCancel},
      {mbOKCancel, mrCancel},
      {mbOK, mrOk},
      {mbYes | mbNo | mbAbort, mrNo},
      {0, mrOk},
  };
  // Holds the scripted service while none is installed, so that it can be put back below.
  std::unique_ptr<DialogService> scripted = SetDialogService(nullptr);
  test::LogCapture log;
  for (const auto& c : cases) {
    EXPECT_EQ(SafeAnswer(c.buttons), c.answer) << c.buttons;
    // The mbYes passed last must not turn the answer into Yes.
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete the line?"), MsgDlgType::Confirmation, c.buttons, mbYes), c.answer)
        << c.buttons;
  }
  QString value = QStringLiteral("kept");
  EXPECT_FALSE(InputQuery(QStringLiteral("Rename"), QStringLiteral("New name:"), value));
  EXPECT_EQ(value, QStringLiteral("kept"));
  const QStringList logged = test::LogCapture::Warnings("talmaro.platform");
  SetDialogService(std::move(scripted));
  // Seven questions and one input box make eight warnings, so SafeAnswer itself must log nothing.
  EXPECT_EQ(logged.size(), std::size(cases) + 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged.value(0).contains(QStringLiteral("Delete the line?"))) << logged.value(0).toStdString();
  EXPECT_TRUE(logged.value(0).contains(QStringLiteral("answered No"))) << logged.value(0).toStdString();
  EXPECT_TRUE(Script().shown.empty());
}
