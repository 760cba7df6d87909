// Hardware synchronisation: the frame's card list read from the simulated
// controller against the kernel's boards of that frame, each status and
// what applying it does with the user's answers, and the ways the dialogue
// ends without a list.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "setup/shell/FrameLinkTestSupport.h"
#include "setup/shell/uSynchronizeKernel.h"
#include "support/LogCapture.h"
#include "support/WindowPlaces.h"
#include "support/db/ModelNumbers.h"
#include "ui/LayoutCheck.h"
#include "ui/TitleFit.h"

namespace talmaro::test {
namespace {

// Models of the kernel template: 1 and 3 have 4 inputs and 4 outputs each
// (compatible), 2 has 8 and 8, 7 has 8 outputs, 20 has no lines.

class SynchronizeKernel : public FrameLinkTest {
 protected:
  void SetUp() override {
    FrameLinkTest::SetUp();
    ExecSql(session.Engine->ConnKernel(),
            "INSERT INTO Rack (Name, IP1, ClusterIP, Port1) VALUES ('Main', '10.0.0.9', '127.0.0.1', 2000)");
    idRack = SqlValue(session.Engine->ConnKernel(), "SELECT MAX(IdRack) FROM Rack").toInt();
    link = std::make_unique<TdmNetwork>(TSetupForm{}, "127.0.0.1", "CONFIG", sim->CommandPort());
  }
  void TearDown() override {
    form.reset();
    link.reset();
  }

  int AddBoard(int rackSlot, int model) { return session.Kernel->AddBoard(idRack, rackSlot, model); }
  // The kernel's boards of the frame as "slot:model" in slot order.
  QString Boards() {
    return QueryRows(session.Engine->ConnKernel(),
                     "SELECT RackSlot || ':' || BoardModel FROM Board WHERE IdRack = ? ORDER BY RackSlot", {idRack});
  }
  // "Model - Description" of a model, as the lists show it.
  QString Model(int model) {
    return SqlValue(session.Engine->ConnKernel(),
                    "SELECT TRIM(Model) || ' - ' || TRIM(Description) FROM BoardModel WHERE IdBoardModel = ?", {model})
        .toString();
  }
  // The frame's cards: (slot from 0, model).
  void FrameHas(const QList<sim::TPair>& cards) { sim->State.Cards = cards; }

  TfmSynchronizeKernel& Make(QWidget* owner = nullptr) {
    form = std::make_unique<TfmSynchronizeKernel>(session, *link, "127.0.0.1", owner);
    form->TimeOutMs = 3000;
    return *form;
  }
  // Runs the dialogue, pressing Button when the form shows; answers the
  // result and whether the form was shown.
  std::pair<bool, bool> Run(QPushButton* TfmSynchronizeKernel::*button = &TfmSynchronizeKernel::sbSyncMatrix) {
    return Run([button](TfmSynchronizeKernel& f) { (f.*button)->click(); });
  }
  // The same, doing Act when the form shows.
  std::pair<bool, bool> Run(const std::function<void(TfmSynchronizeKernel&)>& act) {
    bool shown = false;
    shownStatuses.clear();
    WhenShown(form.get(), [&, act] {
      shown = true;
      shownStatuses = Statuses();
      act(*form);
    });
    const bool result = form->WaitForHardware();
    return {result, shown};
  }
  QStringList Statuses() const {
    QStringList out;
    for (const TKernelCard& c : form->Sync().Local)
      out << QString::number(c.RackSlot) + ":" + TSynchronizeKernel::StatusText(c.Status);
    return out;
  }

  int idRack = 0;
  QStringList shownStatuses;  // the kernel list's statuses when the form showed
  std::unique_ptr<TdmNetwork> link;
  std::unique_ptr<TfmSynchronizeKernel> form;
};

TEST(SynchronizeStatus, TextsAndColours) {
  const struct {
    int status;
    const char* text;
    QColor colour;
  } cases[] = {
      {0, "OK", Qt::black},      {1, "New Card", Qt::green},
      {2, "Card Remv", Qt::red}, {3, "Diff Card", QColor(255, 128, 64)},
      {4, "", Qt::black},        {-1, "", Qt::black},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSynchronizeKernel::StatusText(c.status), c.text) << c.status;
    EXPECT_EQ(TSynchronizeKernel::StatusColour(c.status), c.colour) << c.status;
  }
}

TEST_F(SynchronizeKernel, TheSameCardsNeedNoForm) {
  AddBoard(1, kQX402O);
  FrameHas({{0, kQX402O}});
  Make();
  EXPECT_TRUE(WaitUntil([&] { return sim->StationHello(0) == "CONFIG"; }));
  const auto [differences, shown] = Run();
  EXPECT_FALSE(differences);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Statuses(), QStringList{"1:OK"});
  EXPECT_EQ(Script().Texts(), QStringList{"Information synchronized!"});
  EXPECT_EQ(Boards(), "1:7");
}

// The first line of each message and question shown.
QStringList FirstLines() {
  QStringList out;
  for (const QString& text : Script().Texts()) out << text.section(QLatin1Char('\n'), 0, 0);
  return out;
}

// What each answer does; the last message says "Information synchronized!"
// and nothing more, or what still differs. The compatible card's question
// is the only one of three answers, Cancel (leaving the slot as it is) the
// one Enter presses.
TEST_F(SynchronizeKernel, ApplyingWithTheUsersAnswers) {
  struct Case {
    const char* name;
    QList<QPair<int, int>> kernel;  // (rack slot, model)
    QList<sim::TPair> frame;        // (slot from 0, model)
    std::deque<int> answers;
    QStringList statuses;  // after the comparison
    QString boards;        // after applying
    QStringList texts;     // the first line of every message and question
    QStringList said;      // the lines after the first of the last message
    bool remain;
  };
  const QString sure = "\n\rAre you sure?";
  const QString remains = "The kernel still differs from the frame:";
  const QString synchronized = "Information synchronized!";
  const QString question = "Compatible cards! Change board model in Kernel?";
  const QList<Case> cases = {
      {"a new card is added", {}, {{2, kQX401}}, {}, {"3:New Card"}, "3:1", {synchronized}, {}, false},
      {"a removed card answered yes",
       {{4, kQX401}},
       {{0, kQX420}},
       {mrYes},
       {"4:Card Remv", "1:New Card"},
       "1:20",
       {"Removing Card at slot R - 4", synchronized},
       {},
       false},
      {"a removed card without lines answered no stays",
       {{23, kQX420}},
       {{0, kQX420}},
       {mrNo},
       {"23:Card Remv", "1:New Card"},
       "1:20;23:20",
       {"Removing Card at slot F - 3", remains},
       {"F - 3: Card Remv " + Model(kQX420)},
       true},
      {"a compatible card answered yes is replaced",
       {{5, kQX401}},
       {{4, kQX403}},
       {mrYes},
       {"5:Diff Card"},
       "5:3",
       {question, synchronized},
       {},
       false},
      {"a compatible card answered no is removed and the frame's is not added",
       {{5, kQX401}},
       {{4, kQX403}},
       {mrNo},
       {"5:Diff Card"},
       "",
       {question, remains},
       {"R - 5: New Card " + Model(kQX403)},
       true},
      {"a compatible card answered cancel stays as it is",
       {{5, kQX401}},
       {{4, kQX403}},
       {mrCancel},
       {"5:Diff Card"},
       "5:1",
       {question, remains},
       {"R - 5: Diff Card " + Model(kQX401)},
       true},
      {"an incompatible card is removed without a question",
       {{6, kQX401}},
       {{5, kQX402}},
       {},
       {"6:Diff Card"},
       "",
       {remains},
       {"R - 6: New Card " + Model(kQX402)},
       true},
  };
  for (const Case& c : cases) {
    for (const QString& id : QueryRows(session.Engine->ConnKernel(), "SELECT IdBoard FROM Board").split(';'))
      if (!id.isEmpty()) session.Kernel->DeleteBoardData(id.toInt());
    for (const auto& [slot, model] : c.kernel) AddBoard(slot, model);
    FrameHas(c.frame);
    Script().Reset();
    Script().answers = c.answers;
    Make();
    const auto [remain, shown] = Run();
    EXPECT_TRUE(shown) << c.name;
    EXPECT_EQ(shownStatuses, c.statuses) << c.name;
    EXPECT_EQ(remain, c.remain) << c.name;
    EXPECT_EQ(Boards(), c.boards) << c.name;
    EXPECT_EQ(FirstLines(), c.texts) << c.name;
    EXPECT_EQ(Script().Texts().value(Script().Texts().size() - 1).split(QLatin1Char('\n')),
              QStringList{c.remain ? remains : synchronized} + c.said)
        << c.name;
    // The compatible card's question: three answers, Cancel under Enter.
    for (const auto& shownBox : Script().shown)
      if (shownBox.text == question) {
        EXPECT_EQ(shownBox.buttons, mbYesNoCancel) << c.name;
        EXPECT_EQ(shownBox.defaultButton, mbCancel) << c.name;
      }
    form.reset();
  }
}

// Every way out of the form but "Synchronize" changes nothing: "Cancel",
// Enter wherever the focus is (it presses "Cancel", also on "Synchronize"),
// Escape.
TEST_F(SynchronizeKernel, CancelChangesNothing) {
  AddBoard(4, kQX401);
  FrameHas({{0, kQX401}});
  const struct {
    const char* way;
    std::function<void(TfmSynchronizeKernel&)> leave;
  } ways[] = {
      {"Cancel", [](TfmSynchronizeKernel& f) { f.sbCancelMatrix->click(); }},
      {"Enter in the kernel's list", [](TfmSynchronizeKernel& f) { QTest::keyClick(f.grLocal, Qt::Key_Return); }},
      {"Enter on Synchronize", [](TfmSynchronizeKernel& f) { QTest::keyClick(f.sbSyncMatrix, Qt::Key_Enter); }},
      {"Escape", [](TfmSynchronizeKernel& f) { QTest::keyClick(f.grHardware, Qt::Key_Escape); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    Script().Reset();
    Make();
    const auto [remain, shown] = Run(w.leave);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(remain);
    EXPECT_EQ(Script().Texts(), QStringList{"Hardware and kernel synchronization cancelled! Process aborted!"});
    EXPECT_EQ(Boards(), "4:1");
    form.reset();
  }
}

// The form opens wide enough for both lists with every column whole, the
// kernel's status column included, without scrolling sideways, the two
// lists sharing the width as their columns need it.
TEST_F(SynchronizeKernel, OpensWithEveryColumnOfBothListsWhole) {
  // Short names for the models both lists show, so that the lists fit the
  // test's screen beside each other; the card only the kernel has keeps its
  // long name: the kernel's list needs far more room than the frame's.
  ExecSql(session.Engine->ConnKernel(), "UPDATE BoardModel SET Description = 'Line.' WHERE IdBoardModel IN (1, 3)");
  AddBoard(2, kQX401);
  AddBoard(22, kQX402);
  FrameHas({{1, kQX403}, {2, kQX401}});
  Make();
  QStringList scrolled;
  int width = 0;
  const auto [remain, shown] = Run([&](TfmSynchronizeKernel& f) {
    width = f.frameGeometry().width();
    for (QTableView* grid : {f.grHardware, f.grLocal})
      if (grid->horizontalHeader()->length() > grid->viewport()->width())
        scrolled << grid->objectName() + QStringLiteral(": %1 of %2 px")
                                             .arg(grid->viewport()->width())
                                             .arg(grid->horizontalHeader()->length());
    f.sbCancelMatrix->click();
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shownStatuses, (QStringList{"2:Diff Card", "22:Card Remv", "3:New Card"}));
  EXPECT_EQ(scrolled.join(QStringLiteral("; ")).toStdString(), "");
  EXPECT_LE(width, form->screen()->availableGeometry().width());
}

TEST_F(SynchronizeKernel, EndsWithoutAList) {
  struct Case {
    const char* name;
    std::function<void(sim::TFrameSimulator&)> prepare;
    const char* text;
  };
  const QList<Case> cases = {
      {"a silent controller", [](sim::TFrameSimulator& s) { s.SetSilent(true); },
       "Controller Comunication Timeout! Process aborted!"},
      {"only models the kernel lacks",
       [](sim::TFrameSimulator& s) {
         s.State.Cards = {{0, 99}, {1, 250}};
       },
       "Board list from frame was not received!"},
      {"an empty frame", [](sim::TFrameSimulator& s) { s.State.Cards = {}; },
       "Board list from frame was not received!"},
  };
  AddBoard(1, kQX401);
  for (const Case& c : cases) {
    sim->SetSilent(false);
    c.prepare(*sim);
    Script().Reset();
    Make();
    form->TimeOutMs = 200;
    const auto [remain, shown] = Run();
    EXPECT_FALSE(remain) << c.name;
    EXPECT_FALSE(shown) << c.name;
    EXPECT_EQ(Script().Texts(), QStringList{QString::fromLatin1(c.text)}) << c.name;
    EXPECT_EQ(Boards(), "1:1") << c.name;
    form.reset();
  }
}

// A frame that refuses the connection ends as one that never sends its
// list: in the time-out, with the log naming the address and port tried.
TEST_F(SynchronizeKernel, ARefusedConnectionEndsInTheTimeOut) {
  AddBoard(1, kQX401);
  sim->StopListening();
  Script().Reset();
  LogCapture log;
  Make();
  form->TimeOutMs = 200;
  const auto [remain, shown] = Run();
  EXPECT_FALSE(remain);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Controller Comunication Timeout! Process aborted!")});
  EXPECT_FALSE(
      LogCapture::Warnings("talmaro.setup").filter(QStringLiteral("127.0.0.1:%1").arg(sim->CommandPort())).isEmpty())
      << LogCapture::Warnings("talmaro.setup").join('\n').toStdString();
  EXPECT_EQ(Boards(), "1:1");
  ASSERT_TRUE(sim->ResumeListening()) << sim->ListenError().toStdString();
}

TEST_F(SynchronizeKernel, TheLastListCounts) {
  AddBoard(1, kQX401);
  sim->SetSilent(true);
  Make();
  ASSERT_TRUE(WaitUntil([&] { return sim->StationHello(0) == "CONFIG"; }));
  sim->SendReply("HARDWARE",
                 "00"
                 "0001"
                 "0102"
                 "FF");
  sim->SendReply("HARDWARE",
                 "00"
                 "0001"
                 "FF");
  ASSERT_TRUE(WaitUntil([&] { return form->Sync().Hardware.size() == 1; }));
  const auto [remain, shown] = Run();
  EXPECT_FALSE(remain);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Script().Texts(), QStringList{"Information synchronized!"});
}

TEST_F(SynchronizeKernel, BoardListOfBadValues) {
  Make();
  struct Case {
    const char* text;
    QStringList cards;  // "rack slot:model"
  };
  const QList<Case> cases = {
      {"0,7,", {"1:7"}},
      {"3,1,0,2,", {"1:2", "4:1"}},
      {"x,7,", {"1:7"}},                    // a slot that is no number reads 0
      {"2,abc,", {}},                       // so does a model: 0 is no model
      {"2,99,", {}},                        // a model the kernel lacks
      {"43,1,44,1,-1,1,200,1,", {"44:1"}},  // slots no frame has
      {"2147483647,1,-2147483648,1,", {}},  // the largest numbers too
      {"5,", {}},                           // a slot without its model
      {"", {}},
  };
  for (const Case& c : cases) {
    form->Sync().HardwareReceived(0, c.text);
    QStringList cards;
    for (const THardwareCard& h : form->Sync().Hardware) {
      cards << QString::number(h.RackSlot) + ":" + QString::number(h.BoardModel);
      EXPECT_EQ(h.IdRack, idRack);
    }
    EXPECT_EQ(cards, c.cards) << c.text;
    EXPECT_TRUE(form->Sync().Received) << c.text;
  }
  form->Sync().HardwareReceived(0, "0,7,");
  ASSERT_EQ(form->Sync().Hardware.size(), 1);
  EXPECT_EQ(form->Sync().Hardware[0].Model,
            "QX402O - " + SqlValue(session.Engine->ConnKernel(),
                                   "SELECT TRIM(Description) FROM BoardModel WHERE IdBoardModel = 7")
                              .toString());
}

TEST_F(SynchronizeKernel, RightToSynchronize) {
  Make();
  EXPECT_TRUE(form->sbSyncMatrix->isEnabled());
  form.reset();
  session.Actions->CurrentActions->Granted.AddSorted(TMaskAction(1, "Books", 23));
  Make();
  EXPECT_FALSE(form->sbSyncMatrix->isEnabled());
  EXPECT_EQ(form->windowTitle(), "Synchronize Kernel");
}

TEST_F(SynchronizeKernel, GridShowsSlotsAndStatuses) {
  AddBoard(2, kQX401);
  AddBoard(22, kQX402);
  FrameHas({{1, kQX403}});
  Make();
  ASSERT_TRUE(WaitUntil([&] { return form->Sync().Received; }));
  form->CompareBoards();
  QAbstractItemModel* local = form->grLocal->model();
  QStringList rows;
  for (int r = 0; r < local->rowCount(); ++r) {
    QStringList cells;
    for (int col = 0; col < local->columnCount(); ++col) cells << local->index(r, col).data().toString();
    rows << cells.join("|");
  }
  EXPECT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].startsWith("Main|R - 2|QX401")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith("|Diff Card")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].startsWith("Main|F - 2|QX402")) << rows[1].toStdString();
  EXPECT_TRUE(rows[1].endsWith("|Card Remv")) << rows[1].toStdString();
  EXPECT_EQ(local->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 128, 64));
  EXPECT_EQ(form->grHardware->model()->index(0, 1).data().toString(), "R - 2");
  // Both lists show every model's name and status whole as the form opens.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (const TLayoutFinding& finding : CheckLayout(*form)) ADD_FAILURE() << finding.Describe().toStdString();
}

// The form, widened as it opens for both lists' columns, opens over the
// window it was opened from and inside the screen: centred on it, or, as
// wide as the screen, at the screen's left edge.
TEST_F(SynchronizeKernel, TheWidenedFormOpensOverItsOwner) {
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  AddBoard(2, kQX401);
  AddBoard(22, kQX402);
  FrameHas({{1, kQX403}, {5, kQX402O}});
  const struct {
    const char* name;
    QRect owner;  // from the screen's top left corner
  } cases[] = {{"an owner in the middle", area.adjusted(60, 80, -60, -40).translated(-area.topLeft())},
               {"an owner at the right edge", QRect(area.width() - 420, 100, 420, 300)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setGeometry(c.owner.translated(area.topLeft()));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TfmSynchronizeKernel& f = Make(&owner);
    ASSERT_TRUE(WaitUntil([&] { return sim->StationHello(0) == "CONFIG"; }));
    QRect opened;
    int ownWidth = 0;
    WhenShown(&f, [&] {
      opened = f.frameGeometry();
      ownWidth = f.layout()->sizeHint().width();
      f.sbCancelMatrix->click();
    });
    f.WaitForHardware();
    ASSERT_FALSE(opened.isNull()) << "the form showed";
    EXPECT_GT(opened.width(), ownWidth) << "widened for the lists";
    EXPECT_TRUE(area.contains(opened)) << RectText(opened);
    const QPoint centre = owner.frameGeometry().center();
    if (opened.width() < area.width() && opened.left() > area.left() && opened.right() < area.right())
      EXPECT_LE(std::abs(opened.center().x() - centre.x()), 1);
    else
      EXPECT_TRUE(opened.left() == area.left() || opened.right() == area.right()) << "pushed only by an edge";
    EXPECT_LE(std::abs(opened.center().y() - centre.y()), 1);
    form.reset();
  }
}

}  // namespace
}  // namespace talmaro::test
