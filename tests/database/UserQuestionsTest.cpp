// What the data modules ask and tell goes through their engine's questions.
// With none installed nobody is asked: a question that would delete takes
// its safe answer, so nothing is deleted, and every question and notice is
// logged under talmaro.db; with a user (scripted) the question's text and
// choices are what the user sees, and Yes and No do what they say. The
// programs' questions (TDialogQuestions) are message boxes of the dialog
// service whose Enter gives the safe answer.

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <memory>

#include "database/SqlHelpers.h"
#include "database/UserQuestions.h"
#include "database/udmSecurity.h"
#include "database/udmTouchPanel.h"
#include "database_ui/DialogQuestions.h"
#include "platform/DialogService.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/ScriptedQuestions.h"

namespace talmaro::test {
namespace {

// A question whose Yes deletes: how it is asked, whether the item is still
// there, its text and choices, and the answers that keep the item.
struct TDeletion {
  const char* what;
  std::function<void()> ask;
  std::function<bool()> kept;
  QString text;
  TChoices choices;
  std::vector<TAnswer> refusals;
};

class DataQuestions : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    bookId = inst.Engine().OpenBookId;
    // A salvo a schedule runs, and a touch panel.
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (4, 'S4')");
    Exec("INSERT INTO ScheduleObject (IdObject, IdSalvo) VALUES (1, 4)");
    Exec("INSERT INTO Schedule (IdSchedule, Name, IdObject) VALUES (1, 'Sch1', 1)");
    Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (5, 'Studio')");
    touch = std::make_unique<TdmTouchPanel>(&inst.Engine());
  }

  bool BookListed() {
    return SqlValue(Kernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IDBOOK = ?"), {bookId}).isValid();
  }
  // In the order a user deleting everything meets them: the open book last.
  std::vector<TDeletion> Deletions() {
    return {
        {"a touch panel",
         [this] { touchAnswer = touch->DeletePanel(5); },
         [this] { return Count("SELECT count(*) FROM TouchPanel") == 1; },
         QStringLiteral("Really Delete Touch Panel?"),
         TChoices::YesCancel,
         {TAnswer::Cancel}},
        {"a salvo a schedule runs",
         [this] { book->DeleteSalvo(4); },
         [this] { return Count("SELECT count(*) FROM Salvos") == 1 && Count("SELECT count(*) FROM Schedule") == 1; },
         QStringLiteral("Cannot delete current salvo because it is used in Schedule! Delete associated schedule and "
                        "current salvo?"),
         TChoices::YesNo,
         {TAnswer::No}},
        {"the open book",
         [this] { inst.Engine().DeleteBook(bookId); },
         [this] { return inst.Engine().OpenBookId == bookId && QFile::exists(inst.BookPath(bookId)) && BookListed(); },
         QStringLiteral("Book to be deleted appears to be open, close it and delete it?"),
         TChoices::YesNoCancel,
         {TAnswer::No, TAnswer::Cancel}},
    };
  }

  int bookId = -1;
  std::unique_ptr<TdmTouchPanel> touch;
  int touchAnswer = mrNone;
};

TEST_F(DataQuestions, NobodyToAskDeletesNothingAndSaysSo) {
  inst.Engine().SetQuestions(nullptr);
  EXPECT_FALSE(inst.Engine().QuestionsInstalled());
  for (const TDeletion& d : Deletions()) {
    SCOPED_TRACE(d.what);
    LogCapture log;
    d.ask();
    EXPECT_TRUE(d.kept());
    const QString safe = d.choices == TChoices::YesCancel ? QStringLiteral("Cancel") : QStringLiteral("No");
    EXPECT_EQ(LogCapture::Warnings("talmaro.db"),
              QStringList{QStringLiteral("nobody to ask: %1 - answered %2").arg(d.text, safe)});
  }
  EXPECT_EQ(touchAnswer, mrCancel);
  // Nothing went past the engine to a message box.
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(DataQuestions, TheUserSeesEachQuestionAndGetsWhatTheAnswerSays) {
  auto user = std::make_shared<ScriptedQuestions>();
  inst.Engine().SetQuestions(user);
  for (const TDeletion& d : Deletions()) {
    SCOPED_TRACE(d.what);
    for (TAnswer refusal : d.refusals) {
      user->answers = {refusal};
      d.ask();
      EXPECT_TRUE(d.kept()) << AnswerName(refusal).toStdString();
      ASSERT_FALSE(user->asked.empty());
      EXPECT_EQ(user->asked.back().kind, ScriptedQuestions::TAsked::Question);
      EXPECT_EQ(user->asked.back().text, d.text);
      EXPECT_EQ(user->asked.back().choices, d.choices);
    }
    user->answers = {TAnswer::Yes};
    d.ask();
    EXPECT_FALSE(d.kept());
  }
  EXPECT_EQ(touchAnswer, mrYes);
  // The salvo went with its schedule; the book was closed before it went.
  EXPECT_FALSE(inst.Engine().BookConnected());
  EXPECT_FALSE(QFile::exists(inst.BookPath(bookId)));
  EXPECT_TRUE(Script().shown.empty());
}

// Notices: a refusal of a name, and a deletion refused because a macro
// uses the item. Nobody to tell: logged (an information as such); a user:
// told, with its look and its closing button.
TEST_F(DataQuestions, NoticesReachTheUserOrTheLog) {
  Exec("INSERT INTO AlarmFunctions (IdAlarmFunction, Name) VALUES (2, 'A')");
  Exec("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (1, 2, 'SYS000201')");
  TdmSecurity security(TSecurityProgram::Setup, &inst.Engine());
  const struct {
    const char* what;
    std::function<void()> tell;
    QString text;
    TNoticeKind kind;
    TNoticeClose close;
  } notices[] = {
      {"a group without a name", [&] { EXPECT_FALSE(security.tblGroupsBeforePost(QString())); },
       QStringLiteral("Must indicate a group name!"), TNoticeKind::Information, TNoticeClose::Ok},
      {"an alarm a macro uses", [&] { book->DeleteAlarmFunction(2); },
       QString::fromUtf8("Can\u00b4t delete Alarm because it\u00b4s used on Macros."), TNoticeKind::Error,
       TNoticeClose::Cancel},
  };
  for (const auto& n : notices) {
    SCOPED_TRACE(n.what);
    inst.Engine().SetQuestions(nullptr);
    {
      LogCapture log;
      n.tell();
      const QStringList logged =
          n.kind == TNoticeKind::Information ? LogCapture::Infos("talmaro.db") : LogCapture::Warnings("talmaro.db");
      EXPECT_EQ(logged, QStringList{QStringLiteral("nobody to tell: ") + n.text});
    }
    auto user = std::make_shared<ScriptedQuestions>();
    inst.Engine().SetQuestions(user);
    n.tell();
    ASSERT_EQ(user->asked.size(), 1u);
    EXPECT_EQ(user->asked[0].kind, ScriptedQuestions::TAsked::Notice);
    EXPECT_EQ(user->asked[0].text, n.text);
    EXPECT_EQ(user->asked[0].notice, n.kind);
    EXPECT_EQ(user->asked[0].close, n.close);
  }
  EXPECT_EQ(Count("SELECT count(*) FROM AlarmFunctions"), 1);
  EXPECT_TRUE(Script().shown.empty());
}

// The engine's own notice when it is made (a shared resource that is not
// there) comes before anyone could install questions: it is logged, kept,
// and told once to the first questions installed.
TEST(DataQuestionsOfTheEngine, ANoticeGivenBeforeAnyQuestionsIsToldToTheFirst) {
  Installation inst;
  inst.WriteSetting(QStringLiteral("DATAPATH"), QStringLiteral("UseSharedResource"), QStringLiteral("1"));
  inst.WriteSetting(QStringLiteral("DATAPATH"), QStringLiteral("SharedResource"), inst.Folder() + "/missing");
  const QString text = QStringLiteral("Cannot connect to data on shared resource!");
  LogCapture log;
  TdmSQLEngine engine;
  EXPECT_TRUE(engine.TerminateRequested);
  EXPECT_EQ(LogCapture::Warnings("talmaro.db"), QStringList{QStringLiteral("nobody to tell: ") + text});
  auto first = std::make_shared<ScriptedQuestions>();
  engine.SetQuestions(first);
  ASSERT_EQ(first->asked.size(), 1u);
  EXPECT_EQ(first->asked[0].text, text);
  EXPECT_EQ(first->asked[0].notice, TNoticeKind::Warning);
  auto second = std::make_shared<ScriptedQuestions>();
  engine.SetQuestions(second);
  EXPECT_TRUE(second->asked.empty());
  EXPECT_TRUE(Script().shown.empty());
}

// The programs' questions as message boxes: the buttons of each choice,
// Enter on the safe answer, each button's answer; notices with their type
// and button; an input box.
TEST(DialogQuestions, AreMessageBoxesWhoseEnterIsTheSafeAnswer) {
  TDialogQuestions questions;
  const struct {
    TChoices choices;
    MsgDlgButtons buttons;
    MsgDlgButton enter;
  } boxes[] = {{TChoices::YesNo, mbYesNo, mbNo},
               {TChoices::YesNoCancel, mbYesNoCancel, mbNo},
               {TChoices::YesCancel, mbYes | mbCancel, mbCancel}};
  for (const auto& b : boxes) {
    for (const auto& [result, answer] : {std::pair{int(mrYes), TAnswer::Yes}, std::pair{int(mrNo), TAnswer::No},
                                         std::pair{int(mrCancel), TAnswer::Cancel}}) {
      Script().Reset();
      Script().answers = {result};
      EXPECT_EQ(questions.Confirm(QStringLiteral("Really?"), b.choices), answer);
      ASSERT_EQ(Script().shown.size(), 1u);
      EXPECT_EQ(Script().shown[0].text, QStringLiteral("Really?"));
      EXPECT_EQ(Script().shown[0].buttons, b.buttons);
      EXPECT_EQ(Script().shown[0].defaultButton, b.enter);
      EXPECT_EQ(SafeAnswer(b.choices), b.enter == mbNo ? TAnswer::No : TAnswer::Cancel);
    }
  }
  const struct {
    TNoticeKind kind;
    TNoticeClose close;
    MsgDlgType type;
    MsgDlgButtons buttons;
  } notices[] = {{TNoticeKind::Information, TNoticeClose::Ok, MsgDlgType::Information, mbOK},
                 {TNoticeKind::Warning, TNoticeClose::Cancel, MsgDlgType::Warning, mbCancel},
                 {TNoticeKind::Error, TNoticeClose::Ok, MsgDlgType::Error, mbOK}};
  for (const auto& n : notices) {
    Script().Reset();
    questions.Inform(QStringLiteral("Told."), n.kind, n.close);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].type, n.type);
    EXPECT_EQ(Script().shown[0].buttons, n.buttons);
  }
  Script().Reset();
  Script().inputs = {{true, QStringLiteral("typed")}, {false, {}}};
  QString value = QStringLiteral("preset");
  EXPECT_TRUE(questions.InputText(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
  EXPECT_EQ(value, QStringLiteral("typed"));
  EXPECT_FALSE(questions.InputText(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
  EXPECT_EQ(value, QStringLiteral("typed"));
  ASSERT_EQ(Script().shown.size(), 2u);
  EXPECT_EQ(Script().shown[0].caption, QStringLiteral("Caption"));
  EXPECT_EQ(Script().shown[0].text, QStringLiteral("Prompt"));
}

}  // namespace
}  // namespace talmaro::test
