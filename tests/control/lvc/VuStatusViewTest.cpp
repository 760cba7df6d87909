// "VU Meters and Status" on the demo data against the simulated controller:
// panels built from the view rows, GPO, GPI and modulation items following
// the controller's reports, the alarm that sounds until acknowledged, the
// GPO button and the acknowledge button reaching the controller, saving and
// restoring the design with the view, and the customisation dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/core/LVCItems.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/VuVerticalFrame.h"
#include "control/views/uLVCCustomVUsStatus.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "support/HexFields.h"
#include "support/LayoutFindings.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

// Row number 1 holds no panel: it carries the title and item font sizes, the bold flag and the two
// font names that SetRows applies to the panels it builds. Tests therefore number their own rows
// from 2.
TVuViewRow Header(int titleSize = 16, bool titleBold = true, int itemSize = 14) {
  return {1,
          titleSize,
          itemSize,
          titleBold ? 1 : 0,
          0,
          0x3E3E3E,
          QStringLiteral("Arial Black"),
          QStringLiteral("Arial Black"),
          QString(),
          1};
}
// The fifth value tells the two kinds of panel apart: 1 here for status items, 2 in VuPanel for
// meters. Items refer to a panel by its id, not by its row number, so the panel in row 2 may have
// id 7 and its items then carry 7.
TVuViewRow StatusPanel(int row, int id, const QString& above = QString()) {
  return {row, id, 0, 0, 1, 0, QStringLiteral("PANEL %1").arg(id), above, QString(), 0};
}
// The sixth value is the meter layout. With type 2 the panel shows a second strip, pnlstatus2,
// under the same title, and each meter's level chooses the strip it goes to.
TVuViewRow VuPanel(int row, int id, int vuType) {
  return {row, id, 0, 0, 2, vuType, QStringLiteral("PANEL %1").arg(id), QString(), QString(), 0};
}
// What board and port mean depends on the type. Type 1 is a GPO and type 2 a GPI, both given by
// card slot and number counted from 1; type 3 follows a logic line, whose id goes in board while
// port stays 0. The last value is the alarm time of the item.
TVuViewRow StatusItem(int row, int panel, int type, int board, int port, int minutes) {
  return {row, panel, type, board, port, 0, QStringLiteral("Item %1").arg(row), QString(), QString(), minutes};
}
// The third value, which holds the type of a status item, stays 0 for a meter. Level 1 puts the
// frame in pnlStatus1 and level 2 in pnlstatus2; line is the id of a logic line of the book, and a
// row whose line is not in the book gives no frame.
TVuViewRow VuItem(int row, int panel, int level, int line) {
  return {row, panel, 0, level, line, 0, QStringLiteral("Meter %1").arg(row), QString(), QString(), 0};
}

// Adds to the connected main window the helpers for opening status views, finding lines and inputs
// that the demo data really has, and driving modal dialogs. Reports are sent from the simulated
// controller and the commands are read back from its log, so most checks on the link have to wait
// for a word to arrive.
class VuStatusView : public MainLVCConnectedTest {
 public:
  // Replaces the line picker before the base class shuts the window down. A test may have
  // installed a lambda that holds its local variables by reference, and those are gone once the
  // test body has returned.
  void TearDown() override {
    SetSelectLogicLines({});
    MainLVCConnectedTest::TearDown();
  }
  // A null view is recorded as a failure but still returned, because the fatal ASSERT macros
  // cannot be used in a function that returns a value. Each call opens another view, which the
  // acknowledgement test relies on.
  TfmLVCVUsStatus* Open() {
    auto* view = qobject_cast<TfmLVCVUsStatus*>(window->OpenVuStatusView());
    EXPECT_TRUE(view);
    return view;
  }
  // The first GPO and GPI the controller's cards offer (slot, number).
  std::pair<int, int> FirstGpx(TGPXList& list) {
    // An empty list gives card 0, which no real item has here, since cards count from 1. Tests
    // check card > 0 before they build a message with card - 1.
    if (list.Count() == 0) return {0, 0};
    const TGPXItem* item = list.Items(0);
    return {item->Card, item->Number};
  }
  // The ids come in ascending order, so every run picks the same lines. A book with fewer lines
  // than asked for gives a shorter list without failing.
  QList<int> LinesWithLayers(int count) {
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT DISTINCT IdLogicLine FROM PLLayers ORDER BY IdLogicLine"), {});
    QList<int> ids;
    while (q.next() && ids.size() < count) ids << q.value(0).toInt();
    return ids;
  }
  // Both indexes count from 0 over what SetRows actually built, not over the rows given. A skipped
  // row therefore shifts the items after it, and the range is not checked here.
  static TfrStatusitem* Item(TfmLVCVUsStatus* view, int panel, int index) {
    return view->Panels()[static_cast<size_t>(panel)]->Items[static_cast<size_t>(index)];
  }
  // Runs act, which is expected to open a modal Dialog and block until it closes, and calls drive
  // on that dialog meanwhile. drive has to end with accept or reject, or act does not return.
  // Calls can be nested: drive may itself use WhileModal for a second dialog opened from the
  // first.
  template <class Dialog>
  void WhileModal(const std::function<void(Dialog&)>& drive, const std::function<void()>& act) {
    ExpectModal<Dialog>();
    bool driven = false;
    // Queued before act starts, because no statement after act runs while the dialog is open. The
    // zero timer fires from the event loop of the dialog, when it is already the active modal
    // widget.
    QTimer::singleShot(0, [&] {
      if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
        drive(*d);
        driven = true;
      }
    });
    act();
    // Catches the case where the command opened no dialog, or one of another class: drive is then
    // not called and its expectations would otherwise be missed without notice.
    EXPECT_TRUE(driven);
  }
};

TEST_F(VuStatusView, PanelsTakeTheirSizesAndFontsFromTheRows) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->windowTitle().startsWith(QStringLiteral("VU Meters and Status ")));
  const QList<int> lines = LinesWithLayers(2);
  ASSERT_EQ(lines.size(), 2);
  // Three status items share the first panel, and the second panel is of type 2 with one meter on
  // each level, so that both strips have a frame to be checked.
  view->SetRows({Header(16, true, 14), StatusPanel(2, 1, QStringLiteral("Studio")), StatusItem(3, 1, 2, 1, 1, 2),
                 StatusItem(4, 1, 2, 1, 2, 2), StatusItem(5, 1, 1, 1, 1, 0), VuPanel(6, 2, 2),
                 VuItem(7, 2, 1, lines[0]), VuItem(8, 2, 2, lines[1])});
  ASSERT_EQ(view->Panels().size(), 2u);
  TfrPanelStatus* status = view->Panels()[0];
  EXPECT_EQ(status->objectName(), QStringLiteral("SPanel2"));
  // A fixed 24 pixels plus 58 for each item: three items give 24 + 174 = 198. Adding an item to
  // the rows above changes this sum.
  EXPECT_EQ(status->pnlStatus1->height(), 24 + 3 * 58);
  EXPECT_EQ(status->width(), 451);
  EXPECT_EQ(status->lbStatustext1->font().family(), QStringLiteral("Arial Black"));
  EXPECT_EQ(status->lbStatustext1->font().pointSize(), 16);
  EXPECT_TRUE(status->lbStatustext1->font().bold());
  EXPECT_EQ(Item(view, 0, 0)->lbStaItem->font().pointSize(), 14);
  // Items are stacked without a gap, so the second starts exactly one item height down.
  EXPECT_EQ(Item(view, 0, 1)->y(), 58);
  EXPECT_TRUE(Item(view, 0, 2)->pnlbtn->isHidden());  // a GPO shows its button
  EXPECT_TRUE(Item(view, 0, 0)->btnGPO->isHidden());  // a GPI its indicator
  TfrPanelStatus* vu = view->Panels()[1];
  EXPECT_FALSE(vu->pnlstatus2->isHidden());
  EXPECT_EQ(vu->pnlStatus1->height(), 322);
  EXPECT_EQ(vu->pnlstatus2->height(), 322);
  ASSERT_EQ(vu->Frames.size(), 2u);
  // The level of the meter row decides the parent: level 1 sits in the upper strip and level 2 in
  // the other, although both belong to the same panel.
  EXPECT_EQ(vu->Frames[0]->parentWidget(), vu->pnlStatus1);
  EXPECT_EQ(vu->Frames[1]->parentWidget(), vu->pnlstatus2);
  // The panel has to grow with its meters: its right edge lies at least 10 pixels beyond the
  // frame, whatever number of meters the line has.
  EXPECT_GE(vu->width(), vu->Frames[0]->x() + vu->Frames[0]->width() + 10);
}

// A view sized while hidden arranges its panels in the room it has once
// shown: side by side where they fit, every text in sight; a narrower
// window puts the second under the first.
TEST_F(VuStatusView, PanelsFillTheRoomOfTheShownView) {
  StartConnected();
  const QList<int> lines = LinesWithLayers(2);
  ASSERT_EQ(lines.size(), 2);
  // Built directly instead of through the main window, so that the test controls the size and the
  // moment of showing. The QPointer turns null when the view is deleted, which the end of the test
  // checks.
  QPointer<TfmLVCVUsStatus> view = new TfmLVCVUsStatus(window->Session(), window);
  // The view has a parent, and without this flag it would be a child widget inside the main window
  // instead of a window with its own size.
  view->setWindowFlag(Qt::Window);
  view->resize(1000, 520);
  // The rows are set while the view is still hidden, so the panels are built before the view has
  // its final room and must be arranged again by show().
  view->SetRows({Header(12, true, 10),
                 StatusPanel(2, 1, QStringLiteral("Studio")),
                 StatusItem(3, 1, 2, 1, 1, 2),
                 StatusItem(4, 1, 2, 1, 2, 2),
                 StatusItem(5, 1, 1, 1, 1, 0),
                 {6, 2, 0, 0, 2, 1, QStringLiteral("PANEL 2"), QStringLiteral("Levels"), QStringLiteral("Studio"), 0},
                 VuItem(7, 2, 1, lines[0]),
                 VuItem(8, 2, 1, lines[1])});
  view->show();
  ASSERT_EQ(view->Panels().size(), 2u);
  const TfrPanelStatus* first = view->Panels()[0];
  const TfrPanelStatus* second = view->Panels()[1];
  EXPECT_EQ(second->y(), first->y());
  EXPECT_EQ(second->x(), first->x() + first->width() + 10);
  EXPECT_EQ(LayoutFindings(*view), "");

  // Leaves room for the first panel and only half of the second, which forces the second onto a
  // new row whatever widths the fonts have produced.
  view->resize(first->width() + second->width() / 2, 520);
  // Waits instead of checking at once, because the new arrangement may only follow when the resize
  // has been processed. The x of 10 is the left margin of a row.
  EXPECT_TRUE(QTest::qWaitFor([&] { return second->x() == 10 && second->y() > first->y(); }));
  view->close();
  // Closing only schedules the deletion of the view. Sending the deferred deletes here makes it
  // happen now, so the next check can see the pointer cleared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

TEST_F(VuStatusView, RowsThatDoNotFitTheirPanelOrNameDeletedLinesAreSkipped) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  const QList<int> lines = LinesWithLayers(1);
  ASSERT_EQ(lines.size(), 1);
  // Of the rows after the header only three survive: the two panels and the meter in row 6. Row 2
  // comes before any panel, row 4 names a line that is not in the book, row 5 is a status item in
  // a meter panel, and row 8 a meter in a status panel.
  view->SetRows({Header(), StatusItem(2, 1, 2, 1, 1, 1),  // before any panel
                 VuPanel(3, 1, 1), VuItem(4, 1, 1, 999999), StatusItem(5, 1, 2, 1, 1, 1), VuItem(6, 1, 1, lines[0]),
                 StatusPanel(7, 2), VuItem(8, 2, 1, lines[0])});
  ASSERT_EQ(view->Panels().size(), 2u);
  EXPECT_EQ(view->Panels()[0]->Frames.size(), 1u);
  EXPECT_TRUE(view->Panels()[0]->Items.empty());
  EXPECT_TRUE(view->Panels()[1]->Frames.empty());
  // Rows given out of order are kept sorted by their number.
  view->SetRows({StatusItem(3, 1, 2, 1, 1, 1), Header(), StatusPanel(2, 1)});
  ASSERT_EQ(view->Panels().size(), 1u);
  // The item in row 3 was given first. Handled in that order it would come before its panel and be
  // skipped like the one above, leaving 0 items, so a count of 1 proves the sorting.
  EXPECT_EQ(view->Panels()[0]->Items.size(), 1u);
}

TEST_F(VuStatusView, GpoFollowsTheControllerAndItsButtonAsksTheOpposite) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  const auto [card, number] = FirstGpx(window->Network()->GpoList());
  ASSERT_GT(card, 0) << "the demo has a card with GPOs";
  view->SetRows({Header(), StatusPanel(2, 1), StatusItem(3, 1, 1, card, number, 0)});
  TfrStatusitem* item = Item(view, 0, 0);
  // The report carries the card counted from 0 and then one bit for each output, so number 3 is
  // bit 2, value 4. One byte of bits covers numbers 1 to 8.
  sim->SendReply("INFOGPO", B(card - 1) + B(1 << (number - 1)));
  ASSERT_TRUE(WaitUntil([&] { return item->btnGPO->text() == QStringLiteral("ON"); }));
  EXPECT_EQ(item->State.Colour, QColor(0, 255, 0));
  EXPECT_FALSE(item->tmBlink->isActive());
  // Empties the log so that the count in WaitForWord starts with the click.
  sim->ClearReceived();
  item->btnGPO->click();
  ASSERT_TRUE(WaitForWord("SETGPO"));
  // Unlike the report, the command names the output by its index and not by a bit. The last byte
  // is the wanted state: the button reads ON, so the click asks for 0.
  EXPECT_EQ(Received("SETGPO").first(), B(card - 1) + B(number - 1) + B(0));
  // The simulated controller switches it and reports it off.
  ASSERT_TRUE(WaitUntil([&] { return item->btnGPO->text() == QStringLiteral("OFF"); }));
  EXPECT_EQ(item->State.Colour, QColor(Qt::red));
  item->btnGPO->click();
  // The log was not cleared between the clicks, hence a count of 2 and the use of last() for the
  // second command, which asks for 1 because the output is now off.
  ASSERT_TRUE(WaitForWord("SETGPO", 2));
  EXPECT_EQ(Received("SETGPO").last(), B(card - 1) + B(number - 1) + B(1));
}

TEST_F(VuStatusView, GpiFailureSoundsUntilAcknowledged) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  const auto [card, number] = FirstGpx(window->Network()->GpiList());
  ASSERT_GT(card, 0) << "the demo has a card with GPIs";
  view->SetRows({Header(), StatusPanel(2, 1), StatusItem(3, 1, 2, card, number, 2)});
  TfrStatusitem* item = Item(view, 0, 0);
  // A byte without any bit set reports every input of the card as off, which for a GPI item means
  // failure.
  sim->SendReply("INFOGPI", B(card - 1) + B(0));
  ASSERT_TRUE(WaitUntil([&] { return item->pnlbtn->text() == QStringLiteral("FAIL"); }));
  EXPECT_FALSE(item->sbSound->isHidden());
  EXPECT_TRUE(item->tmBlink->isActive());
  // The alarm time is kept in ticks of the blink timer: the 2 minutes of the row become 240, or
  // 120 ticks a minute. The loops below depend on this number.
  ASSERT_EQ(item->State.Limit, 240);

  // In failure the alarm plays at every tick from the refresh on.
  int played = item->AlarmsPlayed;
  // The tick is called by hand, so minutes of alarm time pass at once and the test does not depend
  // on the clock.
  item->tmBlinkTimer();
  item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played + 2);
  // An acknowledgement of another priority delays it by the alarm time.
  view->StatusEvent(card, number, 10);
  played = item->AlarmsPlayed;
  // The alarm returns only when the count goes past the limit: ticks 1 to 240 are quiet and tick
  // 241 plays.
  for (int i = 0; i < 240; ++i) item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played);
  item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played + 1);
  // Priority 31 silences it until the next refresh; another input's
  // acknowledgement changes nothing.
  view->StatusEvent(card, number, 31);
  view->StatusEvent(card, number + 1, 10);
  played = item->AlarmsPlayed;
  // 500 ticks are more than twice the limit of 240. Had priority 31 only delayed the alarm, or had
  // the acknowledgement for the neighbouring input been taken for this one, it would have sounded
  // again at tick 241.
  for (int i = 0; i < 500; ++i) item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played);
  // A refresh while the input still fails ends the silence, so the very next tick plays.
  view->RefreshStatusItems();
  item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played + 1);

  // The input back: "OK" on lime, quiet.
  sim->SendReply("INFOGPI", B(card - 1) + B(1 << (number - 1)));
  ASSERT_TRUE(WaitUntil([&] { return item->pnlbtn->text() == QStringLiteral("OK"); }));
  EXPECT_TRUE(item->sbSound->isHidden());
  EXPECT_FALSE(item->tmBlink->isActive());
  played = item->AlarmsPlayed;
  // The timer is stopped by now; this extra tick shows that the item itself has left the alarm
  // state too, and not just that its timer no longer runs.
  item->tmBlinkTimer();
  EXPECT_EQ(item->AlarmsPlayed, played);
}

TEST_F(VuStatusView, AcknowledgementReachesEveryOpenView) {
  StartConnected();
  const auto [card, number] = FirstGpx(window->Network()->GpiList());
  ASSERT_GT(card, 0);
  const TVuViewRows rows{Header(), StatusPanel(2, 1), StatusItem(3, 1, 2, card, number, 1)};
  TfmLVCVUsStatus* first = Open();
  TfmLVCVUsStatus* second = Open();
  first->SetRows(rows);
  second->SetRows(rows);
  sim->SendReply("INFOGPI", B(card - 1) + B(0));
  TfrStatusitem* a = Item(first, 0, 0);
  TfrStatusitem* b = Item(second, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return a->State.Caption == QStringLiteral("FAIL") && b->State.Caption == "FAIL"; }));
  sim->ClearReceived();
  // Read before the click, which changes the counter. With priority 31 the counter jumps to one
  // past the limit; with any other priority it starts again from 0, and the alarm waits the full
  // time.
  const int expected = a->State.Priority == 31 ? a->State.Limit + 1 : 0;
  a->sbSound->click();
  // The acknowledgement goes out to the controller as a message and does not stay inside the view
  // that was clicked. The item of the second view is then expected to reach the same counter as
  // the first.
  ASSERT_TRUE(WaitForWord("BXALL"));
  EXPECT_TRUE(WaitUntil([&] { return a->State.Counter == expected && b->State.Counter == expected; }))
      << a->State.Counter << " " << b->State.Counter;
}

// What the controller never reported keeps the item's designed look ("OK"
// on lime): an input or a line blinks it and sounds the alarm at every
// tick, which is what tells the operator that the input or its card is
// dead; an output stays still. The controller's lists start with every
// input and output of the kernel's cards at a default state, which is no
// report.
TEST_F(VuStatusView, UnreportedSourcesKeepTheDesignedLook) {
  StartConnected();
  const auto [gpiCard, gpiNumber] = FirstGpx(window->Network()->GpiList());
  const auto [gpoCard, gpoNumber] = FirstGpx(window->Network()->GpoList());
  ASSERT_GT(gpiCard, 0) << "the demo has a card with GPIs";
  ASSERT_GT(gpoCard, 0) << "the demo has a card with GPOs";
  const int transmitter = LineId(QStringLiteral("Transmitter"));
  // Makes sure that the line is in the mute list, so that the two cases with a line differ: one is
  // not watched at all, the other is watched but has had no report.
  ASSERT_TRUE(window->Network()->MuteList().FindByLogicLine(transmitter)) << "the demo watches its silence";
  // One status item for each entry. For type 3, board holds the id of the line. alarm says whether
  // the item blinks and sounds, which holds for inputs and lines but not for outputs.
  struct Case {
    const char* what;
    int type;
    int board;
    int port;
    bool alarm;
  } cases[] = {
      // Slot 30 carries no card of the demo, and no line has the id.
      {"an input on no card", 2, 30, 1, true},
      {"an input of a card, never reported", 2, gpiCard, gpiNumber, true},
      {"a line without modulation alarm", 3, 999999, 0, true},
      {"a watched line, never reported", 3, transmitter, 0, true},
      {"an output of a card, never reported", 1, gpoCard, gpoNumber, false},
  };
  TVuViewRows rows{Header(), StatusPanel(2, 1)};
  // Rows 1 and 2 are the header and the panel, so the items start at 3. Each case becomes one item
  // in the same order, which lets the loop below use the index of the case as the index of the
  // item.
  int row = 3;
  for (const Case& c : cases) rows.push_back(StatusItem(row++, 1, c.type, c.board, c.port, 0));
  TfmLVCVUsStatus* view = Open();
  view->SetRows(rows);
  // Every update of the controller's lists refreshes the items; they stay
  // unreported.
  view->RefreshStatusItems();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    TfrStatusitem* item = Item(view, 0, i);
    // Outputs show the button and the other types the indicator panel. The cast gives both
    // branches of the conditional the same pointer type.
    QWidget* shown = c.type == 1 ? static_cast<QWidget*>(item->btnGPO) : item->pnlbtn;
    EXPECT_EQ(c.type == 1 ? item->btnGPO->text() : item->pnlbtn->text(), QStringLiteral("OK"));
    EXPECT_EQ(item->State.Colour, QColor(0, 255, 0));
    EXPECT_EQ(item->tmBlink->isActive(), c.alarm);
    EXPECT_TRUE(item->sbSound->isHidden());
    // Two ticks check both halves of the blinking: one changes the visibility and the next changes
    // it back.
    for (int tick = 0; tick < 2; ++tick) {
      const bool hidden = shown->isHidden();
      const int played = item->AlarmsPlayed;
      // The timer of an output is not running, so it gets no tick here; the two checks below then
      // expect no sound and no change.
      if (item->tmBlink->isActive()) item->tmBlinkTimer();
      EXPECT_EQ(item->AlarmsPlayed, played + (c.alarm ? 1 : 0)) << "the alarm at every tick";
      EXPECT_EQ(shown->isHidden() != hidden, c.alarm) << "blinking";
    }
  }
}

TEST_F(VuStatusView, MetersStartWithOneListAndClosingStopsNothing) {
  StartConnected();
  const QList<int> lines = LinesWithLayers(2);
  ASSERT_EQ(lines.size(), 2);
  TfmLVCVUsStatus* view = Open();
  sim->ClearReceived();
  view->SetRows({Header(), VuPanel(2, 1, 1), VuItem(3, 1, 1, lines[0]), VuItem(4, 1, 1, lines[1])});
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  // Both lines of the panel have to be started by a single message, since SetRows collects the
  // meters first.
  EXPECT_EQ(sim->ReceivedWord("ACTVUMTR").size(), 1);
  const QByteArray fields = Received("ACTVUMTR").first();
  // Each meter takes 8 hex digits: 4 for the position, 2 for on or off, and 2 for input or output.
  // Characters 4 and 5 of every group must therefore be 01, a start.
  for (qsizetype at = 0; at + 8 <= fields.size(); at += 8) EXPECT_EQ(fields.mid(at + 4, 2), "01");
  // Frames of a row side by side.
  const auto& frames = view->Panels()[0]->Frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]->x(), frames[0]->x() + frames[0]->width());
  sim->ClearReceived();
  window->MDIArea->closeAllSubWindows();
  // Commands reach the controller in the order they were sent. Once this later request has
  // arrived, a stop sent by the closing view would already be in the log.
  ASSERT_TRUE(window->Network()->RequestVuMeters());
  ASSERT_TRUE(WaitForWord("GETVUMTR"));
  EXPECT_TRUE(sim->ReceivedWord("ACTVUMTR").isEmpty());
}

TEST_F(VuStatusView, DesignTravelsWithTheSavedView) {
  StartConnected();
  window->miCloseAll1Click();  // the demo default view's windows go
  const QList<int> lines = LinesWithLayers(1);
  TfmLVCVUsStatus* view = Open();
  // The panel ids 7 and 8 differ on purpose from the row numbers 2 and 4, and the header differs
  // from the defaults, so a value lost or renumbered on the way through the saved view shows up in
  // the comparison.
  const TVuViewRows rows{Header(20, false, 9), StatusPanel(2, 7, QStringLiteral("Above")),
                         StatusItem(3, 7, 3, 12, 0, 4), VuPanel(4, 8, 3), VuItem(5, 8, 2, lines[0])};
  view->SetRows(rows);
  const TMainWindowView saved = window->CurrentView();
  // Exactly one child, because the windows of the default view were closed at the start; otherwise
  // first() could be another window.
  ASSERT_EQ(saved.Children.size(), 1);
  const TViewForm& row = saved.Children.first();
  EXPECT_EQ(row.IdFormStyle, 10);
  window->MDIArea->closeAllSubWindows();
  auto* restored = qobject_cast<TfmLVCVUsStatus*>(window->OpenVuStatusView(&row));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->Rows(), rows);
  EXPECT_EQ(restored->Panels().size(), 2u);
  // A damaged stream opens the view empty.
  TViewForm damaged = row;
  // The length is given because the text contains a zero byte, at which a plain string constructor
  // would stop. It counts 4 letters, 2 bytes and the 7 letters of the last word: 13.
  damaged.FieldDefs = QByteArray("TLFD\x00\x01garbage", 13);
  auto* empty = qobject_cast<TfmLVCVUsStatus*>(window->OpenVuStatusView(&damaged));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Panels().empty());
}

TEST_F(VuStatusView, RenameBordersAndFloat) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  // A name made of blanks only is refused and the title stays. The second name shows that blanks
  // around real text are kept and not trimmed.
  Script().inputs.push_back({true, QStringLiteral("  ")});
  const QString before = view->windowTitle();
  view->RenameView1Click();
  EXPECT_EQ(view->windowTitle(), before);
  Script().inputs.push_back({true, QStringLiteral(" Studio A ")});
  view->RenameView1Click();
  EXPECT_EQ(view->windowTitle(), QStringLiteral(" Studio A "));

  view->miHideShowClick();
  EXPECT_TRUE(view->pVUStatusView->isHidden());
  // The menu text names what the next click will do, not the present state; the docking entry
  // below works the same way.
  EXPECT_EQ(view->miHideShow->text(), QStringLiteral("Show borders"));
  view->miHideShowClick();
  EXPECT_FALSE(view->pVUStatusView->isHidden());
  EXPECT_EQ(view->miHideShow->text(), QStringLiteral("Hide borders"));

  view->MinInOutClick();
  EXPECT_TRUE(view->Floating());
  EXPECT_TRUE(view->isWindow());
  EXPECT_EQ(view->MinInOut->text(), QStringLiteral("Dock Window"));
  view->MinInOutClick();
  EXPECT_FALSE(view->Floating());
  EXPECT_FALSE(view->isWindow());
  EXPECT_EQ(view->MinInOut->text(), QStringLiteral("Float Window"));
}

// --- the VU meter window as a kind of the desktop ------------------------------------------

TEST_F(VuStatusView, MeterWindowComesBackWithItsLinesAndStartsThem) {
  StartConnected();
  window->miCloseAll1Click();  // the demo default view's windows go
  // A meter window opens only when some card works as VU meter. WorkMode 0 on the first board
  // makes one count, and the next line checks this.
  Kernel({QStringLiteral("INSERT OR REPLACE INTO QX420 (IdBoard, WorkMode) SELECT MIN(IdBoard), 0 FROM Board")});
  ASSERT_GT(window->LVCStatus()->CountDspVuCards(), 0);
  const QList<int> lines = LinesWithLayers(2);
  ASSERT_EQ(lines.size(), 2);
  auto* vu = qobject_cast<TfmLVCVuMeter*>(window->OpenVuMeterView());
  ASSERT_TRUE(vu);
  vu->AddLogicLines(lines);
  ASSERT_EQ(vu->Frames().size(), 2u);
  const TMainWindowView view = window->CurrentView();
  ASSERT_EQ(view.Children.size(), 1);
  EXPECT_EQ(view.Children.first().VuLogicLines, lines);
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Meters"), view, window->UserId);
  ASSERT_GT(id, 0);

  sim->ClearReceived();
  ASSERT_TRUE(window->RestoreView(id));
  // The window opened by hand is still there when the view is restored, so a single window now
  // means that RestoreView has replaced the old one and not added to it.
  QList<QWidget*> windows = window->ViewForms();
  ASSERT_EQ(windows.size(), 1);
  auto* restored = qobject_cast<TfmLVCVuMeter*>(windows.first());
  ASSERT_TRUE(restored);
  // Once the controller's active list has arrived, the saved lines are
  // added and started.
  ASSERT_TRUE(WaitUntil([&] { return restored->Frames().size() == 2; }));
  EXPECT_TRUE(restored->Restored());
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  // A later list adds nothing twice.
  ASSERT_TRUE(window->Network()->RequestVuMeters());
  // The log was cleared before the restore, so the count of 2 covers an earlier request for the
  // list and the one made just above.
  ASSERT_TRUE(WaitForWord("GETVUMTR", 2));
  QApplication::processEvents();
  EXPECT_EQ(restored->Frames().size(), 2u);
}

// --- customisation -------------------------------------------------------------------------

// The panels' grid and the chosen panel's items each show five rows at the
// size the dialog opens with, within an 800-pixel screen.
TEST_F(VuStatusView, CustomisationGridsShowFiveRows) {
  StartConnected();
  TfmLVCCustomVUsStatus dialog(window->Session(), window);
  // The first panel holds the two status items, so that both grids have a row whose height can be
  // measured.
  dialog.LoadFromView({Header(), StatusPanel(2, 1), StatusItem(3, 1, 2, 1, 1, 2), StatusItem(4, 1, 1, 1, 2, 0)});
  dialog.show();
  for (const QTableWidget* grid : {dialog.grPanels, dialog.grStatus}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    ASSERT_GT(grid->rowCount(), 0);
    // A whole-number division: the room inside the grid must hold five complete rows, and a fifth
    // that is partly cut off does not count.
    EXPECT_GE(grid->viewport()->height() / grid->rowHeight(0), 5);
  }
  EXPECT_EQ(LayoutFindings(dialog), "");
  EXPECT_LE(dialog.frameGeometry().height(), 800);
}

TEST_F(VuStatusView, CustomisationCancelledLeavesTheRows) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  const TVuViewRows rows{Header(), StatusPanel(2, 1), StatusItem(3, 1, 2, 1, 1, 1)};
  view->SetRows(rows);
  WhileModal<TfmLVCCustomVUsStatus>(
      [](TfmLVCCustomVUsStatus& d) {
        // Deletes the only panel inside the dialog and then cancels. The dialog must work on its
        // own copy, or the rows and the panel of the view would be gone.
        d.btDelInLayerClick();
        d.reject();
      },
      [&] { view->Customize1Click(); });
  EXPECT_EQ(view->Rows(), rows);
  EXPECT_EQ(view->Panels().size(), 1u);
}

TEST_F(VuStatusView, CustomisationAddsPanelsLinesAndCheckedStatusItems) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  const QList<int> lines = LinesWithLayers(2);
  // Returns the same two lines at every call, so that pressing the add button twice would give
  // four rows if duplicates were not dropped.
  SetSelectLogicLines([&](QWidget*, const QList<int>& types) {
    EXPECT_EQ(types, (QList<int>{1, 2, 3, 4, 5, 8}));
    return lines;
  });
  // Taken apart by hand and not with a structured binding, because lambdas cannot capture
  // structured bindings in C++17.
  const std::pair<int, int> gpo = FirstGpx(window->Network()->GpoList());
  const int card = gpo.first, number = gpo.second;  // captured below
  ASSERT_GT(card, 0);
  WhileModal<TfmLVCCustomVUsStatus>(
      [&](TfmLVCCustomVUsStatus& d) {
        // A VU panel offered as PANEL 1, with the picked lines (twice: no
        // duplicates).
        WhileModal<TfmLVCCustomVUsStatusPnl>(
            [](TfmLVCCustomVUsStatusPnl& p) {
              EXPECT_EQ(p.edName->text(), QStringLiteral("PANEL 1"));
              p.cbTYpe->setCurrentIndex(1);
              EXPECT_TRUE(p.cbVU->isEnabled());
              // The stored meter type is one more than the index in the box: index 1 ends up as 2
              // in Field6 of the panel row, checked after the dialog closes.
              p.cbVU->setCurrentIndex(1);
              p.accept();
            },
            [&] { d.btAddInLayerClick(); });
        d.btAddInLinesClick();
        d.btAddInLinesClick();
        EXPECT_EQ(d.grLines->rowCount(), 2);
        // A status panel with a GPO that does not exist, then one that does.
        WhileModal<TfmLVCCustomVUsStatusPnl>(
            [](TfmLVCCustomVUsStatusPnl& p) {
              EXPECT_EQ(p.edName->text(), QStringLiteral("PANEL 2"));
              EXPECT_FALSE(p.cbVU->isEnabled());
              p.accept();
            },
            [&] { d.btAddInLayerClick(); });
        WhileModal<TfmLVCCustomVUsStatusSt>(
            [&](TfmLVCCustomVUsStatusSt& s) {
              EXPECT_FALSE(s.spAlarm->isEnabled());
              s.spGpoBoard->setValue(20);
              s.spGpoPort->setValue(8);
              s.edName->setText(QStringLiteral("Nowhere"));
              s.accept();
              // A refused accept leaves the dialog open, so the same dialog can be corrected and
              // accepted again.
              EXPECT_TRUE(s.isVisible());
              EXPECT_TRUE(Script().Texts().contains(QStringLiteral("This GPO does not exist")));
              s.spGpoBoard->setValue(card);
              s.spGpoPort->setValue(number);
              s.edName->setText(QStringLiteral("Red light"));
              s.accept();
              // If the valid GPO were refused too, the dialog would stay open and the test would
              // hang in its event loop. Recording the failure and rejecting lets the test end.
              if (s.isVisible()) {
                ADD_FAILURE() << "the existing GPO was refused";
                s.reject();
              }
            },
            [&] { d.btaddStatusClick(); });
        EXPECT_EQ(d.grStatus->rowCount(), 1);
        d.accept();
      },
      [&] { view->Customize1Click(); });
  const TVuViewRows& rows = view->Rows();
  // The header, PANEL 1 with its two lines, and PANEL 2 with its GPO make six rows. The header is
  // there although this test gave the view no rows.
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[1].Field7, QStringLiteral("PANEL 1"));
  EXPECT_EQ(rows[1].Field6, 2);
  EXPECT_EQ(rows[2].Field5, lines[0]);
  EXPECT_EQ(rows[3].Field5, lines[1]);
  EXPECT_EQ(rows[4].Field7, QStringLiteral("PANEL 2"));
  // The refused attempt left nothing behind. The item has the next free row number, 6, belongs to
  // panel 2 and is of type 1, a GPO.
  EXPECT_EQ(rows[5], (TVuViewRow{6, 2, 1, card, number, 0, QStringLiteral("Red light"), QString(), QString(), 0}));
  ASSERT_EQ(view->Panels().size(), 2u);
  EXPECT_EQ(view->Panels()[0]->Frames.size(), 2u);
  EXPECT_EQ(view->Panels()[1]->Items.size(), 1u);
}

// The person picks a panel, a meter and a status item that are not the
// first: each command acts on the row chosen, the row after a deleted one
// becomes current, and the dialog opened again shows what OK kept.
TEST_F(VuStatusView, CustomisationActsOnTheChosenRows) {
  StartConnected();
  TfmLVCVUsStatus* view = Open();
  view->SetRows({Header(), StatusPanel(2, 1), StatusItem(3, 1, 1, 3, 1, 0), StatusItem(4, 1, 1, 3, 2, 0),
                 StatusItem(5, 1, 1, 3, 3, 0), VuPanel(6, 2, 1), VuItem(7, 2, 1, 1), VuItem(8, 2, 1, 2),
                 VuItem(9, 2, 1, 3), StatusPanel(10, 3)});
  // Joins one column of a grid into a single text, so that the order of the rows can be compared
  // in one check. Names stand in column 0 for the panels and in column 1 for lines and status
  // items.
  auto column = [](QTableWidget* grid, int c) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, c)->text();
    return texts.join(' ');
  };
  WhileModal<TfmLVCCustomVUsStatus>(
      [&](TfmLVCCustomVUsStatus& d) {
        ASSERT_EQ(column(d.grPanels, 0), QStringLiteral("PANEL 1 PANEL 2 PANEL 3"));
        // The meters of the middle panel: the middle one deleted, the
        // last one then moved up.
        d.grPanels->setCurrentCell(1, 0);
        ASSERT_EQ(column(d.grLines, 1), QStringLiteral("Meter 7 Meter 8 Meter 9"));
        d.grLines->setCurrentCell(1, 0);
        // Acts on the current row, row 1. Meter 9 moves up into that place and becomes current,
        // which is why the next command moves Meter 9 without another selection.
        d.btDelInLinesClick();
        EXPECT_EQ(column(d.grLines, 1), QStringLiteral("Meter 7 Meter 9"));
        EXPECT_EQ(d.grLines->currentRow(), 1) << "the row after the deleted one";
        d.btUpLinesClick();
        EXPECT_EQ(column(d.grLines, 1), QStringLiteral("Meter 9 Meter 7"));
        EXPECT_EQ(d.grLines->currentRow(), 0) << "the moved row stays current";
        // The status items of the first panel: the last moved up, the
        // middle one edited.
        d.grPanels->setCurrentCell(0, 0);
        ASSERT_EQ(column(d.grStatus, 1), QStringLiteral("Item 3 Item 4 Item 5"));
        d.grStatus->setCurrentCell(2, 0);
        d.btUpStatusClick();
        EXPECT_EQ(column(d.grStatus, 1), QStringLiteral("Item 3 Item 5 Item 4"));
        EXPECT_EQ(d.grStatus->currentRow(), 1);
        // The current row followed the item that was moved up, so the edit dialog must open with
        // Item 5 and not with Item 4, which now stands where the selection was made.
        WhileModal<TfmLVCCustomVUsStatusSt>(
            [](TfmLVCCustomVUsStatusSt& s) {
              EXPECT_EQ(s.edName->text(), QStringLiteral("Item 5"));
              s.edName->setText(QStringLiteral("Door"));
              s.accept();
            },
            [&] { d.btEditStatusClick(); });
        EXPECT_EQ(column(d.grStatus, 1), QStringLiteral("Item 3 Door Item 4"));
        // The last panel deleted: the one before it is current.
        d.grPanels->setCurrentCell(2, 0);
        d.btDelInLayerClick();
        EXPECT_EQ(column(d.grPanels, 0), QStringLiteral("PANEL 1 PANEL 2"));
        // There is no row after the deleted last one, so the selection falls back from row 2 to
        // row 1.
        EXPECT_EQ(d.grPanels->currentRow(), 1);
        d.accept();
      },
      [&] { view->Customize1Click(); });
  QStringList names;
  // Leaves out the header row. What remains lists each panel followed by its own items, in the
  // order set in the dialog.
  for (const TVuViewRow& row : view->Rows().mid(1)) names << row.Field7;
  EXPECT_EQ(names.join(','), QStringLiteral("PANEL 1,Item 3,Door,Item 4,PANEL 2,Meter 9,Meter 7"));
  ASSERT_EQ(view->Panels().size(), 2u);

  // Opened again, it shows what was kept; left by Escape, it keeps the rows.
  const TVuViewRows kept = view->Rows();
  WhileModal<TfmLVCCustomVUsStatus>(
      [&](TfmLVCCustomVUsStatus& d) {
        EXPECT_EQ(column(d.grPanels, 0), QStringLiteral("PANEL 1 PANEL 2"));
        EXPECT_EQ(column(d.grStatus, 1), QStringLiteral("Item 3 Door Item 4"));
        d.grPanels->setCurrentCell(1, 0);
        d.btDelInLayerClick();
        // Escape rejects a QDialog, so the panel deleted just before must still be there
        // afterwards.
        QTest::keyClick(&d, Qt::Key_Escape);
      },
      [&] { view->Customize1Click(); });
  EXPECT_EQ(view->Rows(), kept);
}

TEST_F(VuStatusView, GpiOfTheStatusDialogMustExistInTheKernel) {
  StartConnected();
  const auto [card, number] = FirstGpx(window->Network()->GpiList());
  ASSERT_GT(card, 0);
  // The second argument tells adding from editing: with true, accept checks that the input exists;
  // with false, as at the end of this test, it does not.
  TfmLVCCustomVUsStatusSt dialog(window->Session(), true);
  dialog.cbTYpe->setCurrentIndex(1);
  EXPECT_EQ(dialog.spAlarm->value(), 15);
  EXPECT_TRUE(dialog.spAlarm->isEnabled());
  dialog.spGpiBoard->setValue(20);
  dialog.spGpiPort->setValue(8);
  dialog.accept();
  // The dialog is not shown here, so its result stands in for visibility: it starts as Rejected
  // and changes only when accept goes through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("This GPI does not exist")));
  dialog.spGpiBoard->setValue(card);
  dialog.spGpiPort->setValue(number);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.RackSlot(), card);
  EXPECT_EQ(dialog.Port(), number);

  // The book names the input at a board and port ("Studio Door" on the
  // controller card): each change of board or port fills the name with the
  // book's, or empties it where the book names none. A refusal keeps what
  // the operator typed.
  QSqlQuery door = OpenSql(window->SQLEngine()->ConnBook(),
                           QStringLiteral("SELECT K.RackSlot, K.IONumber FROM LogicIOResources R INNER JOIN "
                                          "vKernel_IOResources K ON K.IdIOResource = R.IdIOResource "
                                          "WHERE R.Name = 'Studio Door' AND K.IOType = 1"),
                           {});
  ASSERT_TRUE(door.next());
  const int doorCard = door.value(0).toInt();
  const int doorPort = door.value(1).toInt();
  // The test later moves to port 8 as a place without a name. A spin box signals only a changed
  // value, so the port of the door has to be another one.
  ASSERT_LT(doorPort, 8);
  TfmLVCCustomVUsStatusSt typed(window->Session(), true);
  typed.show();
  typed.cbTYpe->setCurrentIndex(1);
  typed.spGpiBoard->setValue(doorCard);
  typed.spGpiPort->setValue(doorPort);
  EXPECT_EQ(typed.edName->text(), QStringLiteral("Studio Door"));
  typed.spGpiBoard->setValue(20);
  typed.spGpiPort->setValue(8);
  EXPECT_TRUE(typed.edName->text().isEmpty()) << "the book names nothing there";
  QTest::keyClicks(typed.edName, QStringLiteral("Back door"));
  // Clears the texts of the earlier refusal, so that the list compared below holds only the
  // message of this attempt.
  Script().Reset();
  typed.accept();
  EXPECT_EQ(typed.result(), QDialog::Rejected);
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("This GPI does not exist")});
  EXPECT_EQ(typed.edName->text(), QStringLiteral("Back door"));
  typed.spGpiBoard->setValue(doorCard);
  typed.spGpiPort->setValue(doorPort);
  // Choosing a place that the book names replaces even a name typed by hand.
  EXPECT_EQ(typed.edName->text(), QStringLiteral("Studio Door"));
  // Setting the text leaves the cursor at its end, so the typed characters are appended, and with
  // no later change of board or port they survive the accept.
  QTest::keyClicks(typed.edName, QStringLiteral(" 2"));
  typed.accept();
  EXPECT_EQ(typed.result(), QDialog::Accepted);
  EXPECT_EQ(typed.edName->text(), QStringLiteral("Studio Door 2"));

  // Editing accepts whatever it holds.
  TfmLVCCustomVUsStatusSt edit(window->Session(), false);
  // Board 21 and port 8 are set without looking for a matching output, since accept in editing
  // mode takes the values as they are.
  edit.spGpoBoard->setValue(21);
  edit.spGpoPort->setValue(8);
  edit.accept();
  EXPECT_EQ(edit.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace talmaro::test
