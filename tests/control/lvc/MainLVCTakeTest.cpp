// Take and release from the main window's connection panel, offline on the
// demo data (every take is applied to the live model at once): the pair of
// the combos connected and mirrored into StatusConnections, the options
// reset afterwards, the takes and releases the rules refuse, salvos with their
// critical question and their conflict window, critical macros.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <functional>

#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCConflictXY.h"
#include "support/FileSizeLimit.h"

namespace talmaro::test {
namespace {

class MainLVCTake : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
    // The Studio group lists every demo line.
    Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbOutputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbSalvoGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbMacroGroup, QString::fromLatin1(demo::StudioGroup));
  }
  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  void Pair(const QString& input, const QString& output) {
    Select(window->cbInput, input);
    Select(window->cbOutput, output);
  }
  TdmLVCStatus& Model() { return *window->LVCStatus(); }
  const TCrossPoint* Crosspoint(const QString& input, const QString& output) {
    return Model().CrossPoints().Find(LineHwId(input), LineHwId(output));
  }
};

TEST_F(MainLVCTake, TakeAndReleaseApplyOfflineAndMirrorTheStatusTable) {
  QSignalSpy changed(&window->LVCStatus()->Events(), &TLiveEvents::CrosspointChanged);
  Pair(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  window->cbColor->setCurrentIndex(window->cbColor->findText(QStringLiteral("Red")));
  window->meComment->setPlainText(QStringLiteral("morning show"));
  window->btTake->click();

  const TCrossPoint* cp = Crosspoint(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  ASSERT_NE(cp, nullptr);
  EXPECT_TRUE(cp->HasPhysicalConnection());
  EXPECT_EQ(cp->LayerCount, 2) << "a stereo pair, layer by layer";
  ASSERT_GE(changed.count(), 1);
  EXPECT_EQ(changed.last(), (QList<QVariant>{in, 1, out}));
  EXPECT_EQ(StatusRows(), QStringLiteral("%1,%2").arg(in).arg(out));
  // The options go back to their first entries after a take.
  EXPECT_EQ(window->cbColor->currentText(), QStringLiteral("Black"));
  EXPECT_TRUE(window->meComment->toPlainText().isEmpty());
  EXPECT_TRUE(Messages().empty());

  // The output takes one source: a second input displaces the first.
  Pair(QStringLiteral("Playout 2"), QStringLiteral("Studio Monitor"));
  window->btTake->click();
  EXPECT_EQ(Crosspoint(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")), nullptr);
  EXPECT_NE(Crosspoint(QStringLiteral("Playout 2"), QStringLiteral("Studio Monitor")), nullptr);
  EXPECT_EQ(StatusRows(), QStringLiteral("%1,%2").arg(LineHwId(QStringLiteral("Playout 2"))).arg(out));

  window->btRelease->click();
  EXPECT_EQ(Crosspoint(QStringLiteral("Playout 2"), QStringLiteral("Studio Monitor")), nullptr);
  EXPECT_EQ(StatusRows(), QString());
  EXPECT_EQ(changed.last().at(1).toInt(), 0);
}

// A take on a full disk is applied to the live model, but the book does not
// take the connection table's write: the status bar says that the station's
// table is stale, also past the messages of later takes, until the table
// is in step again once space returns.
TEST_F(MainLVCTake, AFullDiskIsToldInTheStatusBarUntilTheTableIsInStepAgain) {
  window->LVCStatus()->StatusTable().SetCatchUpInterval(std::chrono::milliseconds(20));
  const TLVCStatusBarModel& bar = window->StatusBarModel();
  auto shown = [&] { return bar.Look(spConfigChanged, QDateTime::currentDateTime()).Text; };
  EXPECT_TRUE(shown().isEmpty());
  const int out = LineHwId(QStringLiteral("Studio Monitor"));
  {
    const FileSizeLimit full(0);
    Pair(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
    window->btTake->click();
    EXPECT_NE(Crosspoint(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")), nullptr);
    ASSERT_TRUE(window->LVCStatus()->StatusTable().IsStale());
    EXPECT_TRUE(shown().contains(QStringLiteral("connection table is stale"))) << shown().toStdString();
    // The next take clears the panel's message, not the stale table's.
    Pair(QStringLiteral("Playout 2"), QStringLiteral("Studio Monitor"));
    window->btTake->click();
    EXPECT_TRUE(shown().contains(QStringLiteral("connection table is stale"))) << shown().toStdString();
  }
  ASSERT_TRUE(WaitUntil([&] { return !window->LVCStatus()->StatusTable().IsStale(); }, kOnlineWaitMs));
  EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
  EXPECT_EQ(StatusRows(), QStringLiteral("%1,%2").arg(LineHwId(QStringLiteral("Playout 2"))).arg(out));
}

// Every refusal the take and release rules give: nothing is sent, the
// protection warning (or, from the mixing rule, no word at all), and the
// connection's type, colour and comment go back to their first entries all
// the same.
TEST_F(MainLVCTake, RefusalsSendNothingAndResetTheConnectionOptions) {
  const int guest = LineHwId(QStringLiteral("Mic Guest")), send = LineHwId(QStringLiteral("Phone Send"));
  const int cd = LineHwId(QStringLiteral("CD Player")), monitor = LineHwId(QStringLiteral("Studio Monitor"));
  const QString warning = QStringLiteral("Action is protected. Use override for same prority actions.");
  struct Case {
    const char* what;
    std::function<void()> prepare;  // the crosspoint that refuses
    QString input, output;
    bool release;
    QString said;           // the warning, or empty for none
    QString stays, absent;  // the input of the crosspoint kept, and of the one not made
  };
  const QList<Case> cases = {
      {"a take onto an output connected above the user", [&] { Model().SetConnectPriority(guest, send, 50); },
       QStringLiteral("Mic Presenter"), QStringLiteral("Phone Send"), false, warning, QStringLiteral("Mic Guest"),
       QStringLiteral("Mic Presenter")},
      {"a release of a crosspoint protected above the user", [&] { Model().SetProtectPriority(guest, send, 60); },
       QStringLiteral("Mic Guest"), QStringLiteral("Phone Send"), true, warning, QStringLiteral("Mic Guest"),
       QString()},
      {"a take onto a one-source output whose source is protected, without override",
       [&] { Model().SetProtectPriority(cd, monitor, 1); }, QStringLiteral("Mic Guest"),
       QStringLiteral("Studio Monitor"), false, QString(), QStringLiteral("CD Player"), QStringLiteral("Mic Guest")},
  };
  Pair(QStringLiteral("Mic Guest"), QStringLiteral("Phone Send"));
  window->btTake->click();
  Pair(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  window->btTake->click();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script().Reset();
    c.prepare();
    Pair(c.input, c.output);
    window->cbColor->setCurrentIndex(window->cbColor->findText(QStringLiteral("Red")));
    window->meComment->setPlainText(QStringLiteral("guest call"));
    window->cbConnType->setCurrentIndex(window->cbConnType->count() - 1);
    (c.release ? window->btRelease : window->btTake)->click();
    EXPECT_EQ(window->cbColor->currentIndex(), 0);
    EXPECT_TRUE(window->meComment->toPlainText().isEmpty());
    EXPECT_EQ(window->cbConnType->currentIndex(), 0);
    if (c.said.isEmpty()) {
      EXPECT_TRUE(Messages().empty());
    } else {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].text, c.said);
      EXPECT_EQ(Messages()[0].type, MsgDlgType::Warning);
    }
    EXPECT_TRUE(window->StatusBarModel().Message().isEmpty()) << window->StatusBarModel().Message().toStdString();
    const TCrossPoint* kept = Crosspoint(c.stays, c.output);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->HasPhysicalConnection());
    if (!c.absent.isEmpty()) {
      EXPECT_EQ(Crosspoint(c.absent, c.output), nullptr);
    }
  }
}

// Every line the main window's take, release, salvo and macro buttons
// leave, and what is chosen after each press: the combos are the choice,
// and no press changes them, so the status bar's line (cleared by every
// press that was tried) and the warning box speak of what is still chosen.
TEST_F(MainLVCTake, EveryLineAndTheChoiceItLeaves) {
  const int guest = LineHwId(QStringLiteral("Mic Guest")), send = LineHwId(QStringLiteral("Phone Send"));
  const QString warning = QStringLiteral("Action is protected. Use override for same prority actions.");
  Select(window->cbSalvo, QString::fromLatin1(demo::SalvoName));
  Select(window->cbMacro, QString::fromLatin1(demo::MacroName));
  const auto nothing = [] {};
  struct Case {
    const char* what;
    std::function<void()> prepare;
    QString input, output;
    QPushButton* button;
    QString box;  // the box shown, or empty
    bool linked;  // the pair is connected afterwards
  };
  const QList<Case> cases = {
      {"salvo take",
       nothing,
       QStringLiteral("CD Player"),
       QStringLiteral("Studio Monitor"),
       window->btSalvoTake,
       {},
       false},
      {"salvo release",
       nothing,
       QStringLiteral("CD Player"),
       QStringLiteral("Studio Monitor"),
       window->btSalvoRelease,
       {},
       false},
      {"macro",
       nothing,
       QStringLiteral("CD Player"),
       QStringLiteral("Studio Monitor"),
       window->sbMacroExecute,
       {},
       false},
      {"take", nothing, QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"), window->btTake, {}, true},
      {"release", nothing, QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"), window->btRelease, {}, false},
      {"take refused by the connect priority",
       [&] {
         Pair(QStringLiteral("Mic Guest"), QStringLiteral("Phone Send"));
         window->btTake->click();
         Model().SetConnectPriority(guest, send, 50);
       },
       QStringLiteral("Mic Presenter"), QStringLiteral("Phone Send"), window->btTake, warning, false},
      {"release refused by the protection", [&] { Model().SetProtectPriority(guest, send, 60); },
       QStringLiteral("Mic Guest"), QStringLiteral("Phone Send"), window->btRelease, warning, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    Pair(c.input, c.output);
    Script().Reset();
    window->StatusBarModel().ShowMessage(QStringLiteral("said before"));
    c.button->click();
    EXPECT_EQ(window->StatusBarModel().Message(), QString()) << window->StatusBarModel().Message().toStdString();
    EXPECT_EQ(Script().Texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
    EXPECT_EQ(window->cbInput->currentText(), c.input);
    EXPECT_EQ(window->cbOutput->currentText(), c.output);
    EXPECT_EQ(window->cbSalvo->currentText(), QString::fromLatin1(demo::SalvoName));
    EXPECT_EQ(window->cbMacro->currentText(), QString::fromLatin1(demo::MacroName));
    const TCrossPoint* cp = Crosspoint(c.input, c.output);
    EXPECT_EQ(cp && cp->HasPhysicalConnection(), c.linked);
  }
}

TEST_F(MainLVCTake, NothingHappensWithoutBothLines) {
  window->cbInput->setCurrentIndex(-1);
  window->actLogicLineConnect->trigger();
  window->actLogicLineDisConnect->trigger();
  EXPECT_EQ(Model().CrossPoints().Count(), 0);
  EXPECT_TRUE(Messages().empty());
  // Without a selection the priority check disables the buttons.
  EXPECT_FALSE(window->btTake->isEnabled());
  EXPECT_FALSE(window->btRelease->isEnabled());
}

TEST_F(MainLVCTake, SalvoConflictWindowListsTheConflictsAndAsks) {
  // Transmitter takes one source and is fed by Playout 2 under a
  // protection above the user's priority: the salvo's Playout 1 collides.
  Pair(QStringLiteral("Playout 2"), QStringLiteral("Transmitter"));
  window->btTake->click();
  Model().SetProtectPriority(LineHwId(QStringLiteral("Playout 2")), LineHwId(QStringLiteral("Transmitter")), 60);

  QStringList listed;
  OnNextModal([&](QWidget* w) {
    auto* conflicts = qobject_cast<TfmConflictXY*>(w);
    ASSERT_TRUE(conflicts);
    for (const TSalvoConflictRow& row : window->ConflictChecker()->rxConflict().Rows) {
      conflicts->ShowDetail(row.InputLine, row.OutputLine);
      listed << conflicts->lbInput->text() + QStringLiteral(">") + conflicts->lbOutput->text() + QStringLiteral(": ") +
                    conflicts->lbProblemDesc->text();
    }
    conflicts->sbCancelSalvo->click();
  });
  EXPECT_FALSE(window->ExecuteSalvo(1, false, false)) << "\"Cancel Salvo take\" drops the salvo";
  ASSERT_FALSE(listed.isEmpty());
  const TMemTable<TSalvoConflictRow>& table = window->ConflictChecker()->rxConflict();
  bool found = false;
  for (const TSalvoConflictRow& row : table.Rows)
    if (row.ConflictType != sctNone) {
      found = true;
      EXPECT_TRUE(listed.join('\n').contains(SalvoConflictText(row.ConflictType))) << listed.join('\n').toStdString();
    }
  EXPECT_TRUE(found);

  // "Execute" asks first; No keeps the window open, Yes runs the salvo.
  OnNextModal([](QWidget* w) {
    auto* conflicts = qobject_cast<TfmConflictXY*>(w);
    ASSERT_TRUE(conflicts);
    Script().answers = {mrNo};
    conflicts->sbExecute->click();
    EXPECT_TRUE(conflicts->isVisible());
    Script().answers = {mrYes};
    conflicts->sbExecute->click();
  });
  EXPECT_TRUE(window->ExecuteSalvo(1, false, false));
  EXPECT_EQ(Script().Texts().count(QStringLiteral("Execute?")), 2);
}

TEST_F(MainLVCTake, CriticalSalvosAndMacrosAskFirst) {
  Book({QStringLiteral("UPDATE Salvos SET AskConfirmation = -1"),
        QStringLiteral("UPDATE Macros SET AskConfirmation = -1")});
  const QString salvoQuestion = QStringLiteral("This salvo is marked as critical! Really execute?");
  const QString macroQuestion = QStringLiteral("This button is marked as critical! Really execute?");
  struct Case {
    int answer;
    bool result;
  };
  for (const Case& c : {Case{mrYes, true}, Case{mrNo, false}, Case{mrCancel, false}}) {
    Script().Reset();
    Script().answers = {c.answer};
    EXPECT_EQ(window->ExecuteSalvo(2, true, false), c.result) << c.answer;
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].text, salvoQuestion);
    EXPECT_EQ(Script().shown[0].buttons, mbYesNoCancel);
    Script().Reset();
    Script().answers = {c.answer};
    EXPECT_EQ(window->ExecuteMacro(3, false), c.result);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].text, macroQuestion);
  }
  // The buttons ask the same.
  Script().Reset();
  Script().answers = {mrNo};
  window->sbMacroExecute->click();
  EXPECT_EQ(Script().Texts(), QStringList{macroQuestion});
}

// A command that fails on the database is reported with the database's
// text, and the window stays open and goes on taking commands.
TEST_F(MainLVCTake, AFailingCommandIsReportedAndTheWindowGoesOn) {
  ExecSql(window->SQLEngine()->ConnBook(), QStringLiteral("ALTER TABLE Salvos RENAME TO SalvosAway"));
  Select(window->cbSalvo, QString::fromLatin1(demo::SalvoName));
  window->btSalvoTake->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].type, MsgDlgType::Error);
  EXPECT_TRUE(Messages()[0].text.contains(QStringLiteral("Salvos"))) << Messages()[0].text.toStdString();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(Closed());
  // The next command works.
  Pair(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  window->btTake->click();
  EXPECT_NE(Crosspoint(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")), nullptr);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace talmaro::test
