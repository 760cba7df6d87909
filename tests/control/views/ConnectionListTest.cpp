// The connections list offline over vBook_Connections: the rows with the
// profile and priority filters, which rows may be selected, the records of
// Disconnect and Protect, the refresh throttle keeping the current
// crosspoint, a reply read once and whole and every change of a burst of
// replies shown, the book opened again under the list, the DSP menu rules, and the window with its questions, its
// editors and its layout stream, and its columns growing to the rows that
// arrive, change or come into sight.

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPixmap>
#include <QSqlError>
#include <QTableView>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "control/core/DSPStream.h"
#include "control/core/LiveModelTestSupport.h"
#include "control/core/LogicTake.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConnection.h"
#include "database/udmMatrixdbUpgrade.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;

namespace {

// Inputs A (1), B (2), Tone (4, a test line) and Hidden (5, a profile the
// user may not see); outputs Mix (10) and NoMix (11); conference lines X
// and Y (hardware 20/21 and 30/31).
struct ListFixture : talmaro::test::LiveModelBook {
  TLvcSession session;

  void SetUp() override {
    LiveModelBook::SetUp();
    Exec("CREATE TABLE LogicLineTypes (IdLogicLineType INTEGER PRIMARY KEY, Description TEXT)");
    Exec("INSERT INTO LogicLineTypes VALUES (1, 'Input'), (2, 'Output'), (4, 'Conference'), (9, 'Test')");
    Exec("CREATE TABLE Users (IdUser INTEGER PRIMARY KEY, UserName TEXT)");
    Exec("INSERT INTO Users VALUES (1, 'ann')");
    Exec("CREATE TABLE ConnTypes (IdConnType INTEGER PRIMARY KEY, Name TEXT)");
    Exec("INSERT INTO ConnTypes VALUES (1, 'Normal')");
    Exec(
        "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'A', '', 0, 1, 0, 0, 0, 0), "
        "(2, 1, NULL, 'B', '', 0, 1, 0, 0, 0, 0), (4, 1, NULL, 'Tone', '', 0, 1, 0, 0, 0, 0), "
        "(5, 1, NULL, 'Hidden', '', 0, 1, 0, 0, 0, 0), "
        "(10, 1, NULL, 'Mix', '', 0, 2, 0, 0, 0, 0), (11, 1, NULL, 'NoMix', '', 0, 2, 0, 0, 0, 0), "
        "(20, 1, NULL, 'XIn', '', 0, 1, 0, 0, 0, 0), (21, 1, NULL, 'XOut', '', 0, 2, 0, 0, 0, 0), "
        "(30, 1, NULL, 'YIn', '', 0, 1, 0, 0, 0, 0), (31, 1, NULL, 'YOut', '', 0, 2, 0, 0, 0, 0)");
    Exec(
        "INSERT INTO LogicLines VALUES (1, 1, 1, 'a', 'A', 0, '', '', 1, 0, 0, 1, NULL), "
        "(2, 1, 1, 'b', 'B', 0, '', '', 1, 0, 0, 2, NULL), (4, 1, 9, 't', 'Tone', 0, '', '', 1, 0, 0, 4, NULL), "
        "(5, 7, 1, 'h', 'Hidden', 0, '', '', 1, 0, 0, 5, NULL), "
        "(10, 1, 2, 'm', 'Mix', 0, '', '', 1, 1, 0, 10, NULL), (11, 1, 2, 'n', 'NoMix', 0, '', '', 1, 0, 0, 11, NULL), "
        "(20, 1, 4, 'x', 'X', 0, '', '', 3, 0, 0, 20, 21), (30, 1, 4, 'y', 'Y', 0, '', '', 3, 0, 0, 30, 31)");
    Exec(
        "INSERT INTO PLLayers VALUES (1, 0, 1, 1, 1), (2, 0, 2, 2, 2), (4, 0, 4, 4, 4), (5, 0, 5, 5, 5), "
        "(10, 0, 10, 10, 10), (11, 0, 11, 11, 11), (20, 0, 20, 20, 20), (20, 1, 21, 21, 21), "
        "(30, 0, 30, 30, 30), (30, 1, 31, 31, 31)");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(BookConnectionsViewSql()));
    session.Live = std::make_unique<TdmLVCStatus>(db);
    ASSERT_TRUE(session.Live->DataModuleCreate());
    session.Take = std::make_unique<TLogicTake>(*session.Live);
  }
  void TearDown() override {
    session.Free();
    LiveModelBook::TearDown();
  }
  // A connected pair with the controller's connect priority, and its
  // protection (-1 none).
  void Connect(int in, int out, int priority, int protect = -1) {
    ASSERT_EQ(session.Take->Take(in, out, priority, {false, false, false, TTakeRules::Panel}, {}), TTakeResult::Sent);
    session.Live->SetConnectPriority(in, out, priority);
    if (protect >= 0) session.Live->SetProtectPriority(in, out, protect);
  }
  static bool Allowed(int profile) { return profile == 0 || profile == 1; }
  static QStringList Pairs(const TConnectionList& list) {
    QStringList out;
    for (const TConnectionRow& r : list.Rows) out << r.InputName + "=>" + r.OutputName;
    return out;
  }
};

}  // namespace

TEST_F(ListFixture, RowsFollowProfilesAndThePriorityFilter) {
  Connect(1, 10, 3);
  Connect(2, 10, 5, 5);
  Connect(5, 11, 1);  // a profile the user may not see
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  ASSERT_TRUE(list.RefreshConnections());
  EXPECT_EQ(Pairs(list), QStringList{"A=>Mix"});
  list.TogglePriorityFilter();  // up to 31
  EXPECT_EQ(list.PriorityFilter, 31);
  ASSERT_EQ(Pairs(list), (QStringList{"A=>Mix", "B=>Mix"}));
  EXPECT_TRUE(list.Rows[1].Protected);
  EXPECT_EQ(list.Rows[1].InputDescLineType, "Input");
  // Rows above the user's priority are listed but cannot be selected.
  EXPECT_TRUE(list.CanSelect(0));
  EXPECT_FALSE(list.CanSelect(1));
  list.TogglePriorityFilter();
  EXPECT_EQ(list.PriorityFilter, 3);
}

TEST_F(ListFixture, DisconnectAndProtectRecordsOfAMixedSelection) {
  Connect(1, 10, 3);
  Connect(2, 10, 3, 2);
  Connect(4, 11, 3, 5);  // protected above the user
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  list.PriorityFilter = 31;
  ASSERT_TRUE(list.RefreshConnections());
  ASSERT_EQ(Pairs(list), (QStringList{"A=>Mix", "B=>Mix", "Tone=>NoMix"}));
  const QList<int> all{0, 1, 2};
  EXPECT_EQ(list.DisconnectQuestion({0}), "Disconnect < A => Mix > ?");
  EXPECT_EQ(list.DisconnectQuestion(all), "Disconnect All Selected Crosspoints?");
  EXPECT_EQ(list.ProtectQuestion({2}), "Change Protection < Tone => NoMix > ?");
  EXPECT_TRUE(list.DisconnectQuestion({}).isEmpty());
  // Protected rows are never disconnected from the list.
  EXPECT_EQ(list.DisconnectRecords(all), QList<QByteArray>{session.Live->BuildCrosspointRecords(1, 10, false)});
  // Unprotected rows protected with P, protected rows P reaches unprotected.
  EXPECT_EQ(list.ProtectRecords(all), QByteArray("0001000A03"
                                                 "0002000A00"));
}

TEST_F(ListFixture, RefreshIsThrottledAndKeepsTheCurrentCrosspoint) {
  Connect(1, 10, 3);
  Connect(1, 11, 3);
  Connect(2, 10, 3);
  qint64 now = 100000;
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  list.Clock = [&] { return now; };
  int refreshes = 0;
  list.Refreshed = [&] { ++refreshes; };
  list.RequestRefresh();  // long after the last: at once
  EXPECT_EQ(refreshes, 1);
  list.Current = 1;  // A=>NoMix
  ASSERT_EQ(Pairs(list)[1], "A=>NoMix");
  now += 500;
  list.RequestRefresh();  // within the interval: only the follow-up timer
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(list.tiAuto.isActive());
  list.RefreshIfDue();
  EXPECT_EQ(refreshes, 1);
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return refreshes == 2; }, 2000));
  EXPECT_FALSE(list.tiAuto.isActive());
  EXPECT_EQ(Pairs(list)[list.Current], "A=>NoMix");
  // The crosspoint goes: another of the same input, else the first row.
  ASSERT_TRUE(session.Live->SendCrosspoints({session.Live->BuildCrosspointRecords(1, 11, false)}));
  list.RefreshConnections();
  EXPECT_EQ(Pairs(list)[list.Current], "A=>Mix");
  list.Current = 1;  // B=>Mix
  ASSERT_TRUE(session.Live->SendCrosspoints({session.Live->BuildCrosspointRecords(2, 10, false)}));
  list.RefreshConnections();
  EXPECT_EQ(list.Current, 0);
}

// The book is closed and opened again under the list (the save into the
// frame, a book opened again): the list reads the new opening; and between
// its readings it holds nothing of the book, which another program writes.
TEST_F(ListFixture, ListReadsTheBookOpenedAgainAndLeavesItFree) {
  Connect(1, 10, 3);
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  ASSERT_TRUE(list.RefreshConnections());
  ASSERT_EQ(Pairs(list), QStringList{"A=>Mix"});
  db.close();
  ASSERT_TRUE(db.open());
  // The table written again on the new opening, as its timer does.
  ASSERT_TRUE(session.Live->StatusTable().CheckTable());
  Connect(2, 11, 3);
  ASSERT_TRUE(list.RefreshConnections());
  EXPECT_EQ(Pairs(list), (QStringList{"A=>Mix", "B=>NoMix"}));
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(SqliteDriverName(), QStringLiteral("another_program"));
    other.setDatabaseName(db.databaseName());
    ASSERT_TRUE(other.open());
    QSqlQuery write(other);
    EXPECT_TRUE(write.exec("UPDATE StatusConnections SET Comment = 'checked' WHERE InputLine = 1"))
        << write.lastError().text().toStdString();
    other.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("another_program"));
  ASSERT_TRUE(list.RefreshConnections());
  EXPECT_EQ(list.Rows.front().Comment, "checked");
}

TEST_F(ListFixture, DspMenuByLineKindAndActiveProcesses) {
  Connect(1, 10, 3);
  Connect(4, 11, 3);
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  ASSERT_TRUE(list.RefreshConnections());
  ASSERT_EQ(Pairs(list), (QStringList{"A=>Mix", "Tone=>NoMix"}));
  TLVCPhysicItem* a = session.Live->GetLogicItem(1, true)->CurrentLayers.GetPhysicItem(0);
  TDSPStream* stream = a->EnsureDSPStream();
  stream->SetByte(9, 1);   // noise gate
  stream->SetByte(42, 1);  // filter
  TDspMenuState s = list.DspMenu(0);
  EXPECT_EQ(s.Checked, (std::array<bool, 8>{}));  // not reported as processed
  a->ProcessActive = true;
  s = list.DspMenu(0);
  EXPECT_EQ(s.Checked, (std::array<bool, 8>{false, false, true, false, false, false, false, true}));
  EXPECT_EQ(s.Visible, (std::array<bool, 8>{false, true, true, true, true, false, true, true}));
  list.RefreshProcessed();
  EXPECT_TRUE(list.Rows[0].Processed);
  // A test line: only the test tone.
  EXPECT_EQ(list.DspMenu(1).Visible, (std::array<bool, 8>{true, false, false, false, false, false, false, false}));
}

TEST_F(ListFixture, ConferencePairShowsThePartnersPhysicalConnections) {
  Connect(21, 30, 2);
  TConnectionList list(db, session.Live.get(), 3, Allowed);
  ASSERT_TRUE(list.RefreshConnections());
  ASSERT_FALSE(list.Rows.empty());
  const int row = static_cast<int>(
      std::find_if(list.Rows.begin(), list.Rows.end(), [](const TConnectionRow& r) { return r.InputLine == 21; }) -
      list.Rows.begin());
  ASSERT_LT(row, static_cast<int>(list.Rows.size()));
  EXPECT_EQ(list.PhysicalPair(row), std::make_pair(31, 20));
}

TEST_F(ListFixture, WindowAsksThenSendsAndKeepsItsLayout) {
  Connect(1, 10, 3);
  Connect(2, 11, 3, 3);
  session.Live->GetUserPriority = [] { return 3; };
  TfmLVCConnection window(session, db);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Connection View List");
  ASSERT_EQ(window.List.Rows.size(), 2u);
  // Editors through their binding.
  QList<QList<int>> calls;
  window.Editors.ShowGainControl = [&](int in, int out) { calls << QList<int>{in, out}; };
  window.Editors.EditDsp = [&](int editor, int line, int tdm) { calls << QList<int>{editor, line, tdm}; };
  window.cxgConnView->setCurrentIndex(window.cxgConnView->model()->index(0, 2));
  window.Gain(0);
  window.Gain(1);
  window.Gain(2);
  window.onDSPClick(deDelay);
  EXPECT_EQ(calls, (QList<QList<int>>{{1, -1}, {1, 10}, {-1, 10}, {deDelay, 1, -1}}));

  // Select both rows; "No" changes nothing, "Yes" protects A and lifts B's
  // protection, then disconnects the unprotected.
  window.cxgConnView->selectAll();
  ASSERT_EQ(window.SelectedRows(), (QList<int>{0, 1}));
  talmaro::test::Script().answers = {mrNo};
  window.miProtectClick();
  EXPECT_EQ(session.Live->CrossPoints().Find(1, 10)->ProtectPriority, -1);
  talmaro::test::Script().answers = {mrYes};
  window.miProtectClick();
  EXPECT_EQ(talmaro::test::Script().shown.back().text, "Change Protection of All Selected Crosspoints?");
  EXPECT_EQ(session.Live->CrossPoints().Find(1, 10)->ProtectPriority, 3);
  EXPECT_EQ(session.Live->CrossPoints().Find(2, 11)->ProtectPriority, -1);
  EXPECT_TRUE(window.SelectedRows().isEmpty());
  window.List.RefreshConnections();
  window.cxgConnView->selectRow(1);
  talmaro::test::Script().answers = {mrYes};
  window.miClearClick();
  EXPECT_EQ(talmaro::test::Script().shown.back().text, "Disconnect < B => NoMix > ?");
  EXPECT_EQ(session.Live->CrossPoints().Find(2, 11), nullptr);

  // The layout stream: a hidden column and a width come back.
  window.cxgConnView->setColumnHidden(3, true);
  window.cxgConnView->setColumnWidth(2, 177);
  const QByteArray stream = window.GetViewStream();
  TfmLVCConnection other(session, db);
  ASSERT_TRUE(other.LoadView(stream));
  EXPECT_TRUE(other.cxgConnView->isColumnHidden(3));
  EXPECT_EQ(other.cxgConnView->columnWidth(2), 177);
  EXPECT_FALSE(other.LoadView(QByteArray("broken")));
}

// The operator's row stays current through the live refreshes, and the
// editors open for it, whichever row it is.
TEST_F(ListFixture, WindowKeepsTheChosenRowThroughARefresh) {
  Connect(1, 10, 3);
  Connect(2, 10, 3);
  Connect(4, 11, 3);
  session.Live->GetUserPriority = [] { return 3; };
  TfmLVCConnection window(session, db);
  window.show();
  ASSERT_EQ(Pairs(window.List), (QStringList{"A=>Mix", "B=>Mix", "Tone=>NoMix"}));
  const struct {
    int row;
    QList<int> gain;
  } cases[] = {{2, {4, 11}}, {1, {2, 10}}, {0, {1, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    window.cxgConnView->setCurrentIndex(window.cxgConnView->model()->index(c.row, 2));
    // Another crosspoint comes and goes: the list is read again each time.
    Connect(4, 10, 3);
    window.List.RefreshConnections();
    ASSERT_TRUE(session.Live->SendCrosspoints({session.Live->BuildCrosspointRecords(4, 10, false)}));
    window.List.RefreshConnections();
    ASSERT_EQ(Pairs(window.List), (QStringList{"A=>Mix", "B=>Mix", "Tone=>NoMix"}));
    EXPECT_EQ(window.cxgConnView->currentIndex().row(), c.row);
    QList<int> opened;
    window.Editors.ShowGainControl = [&](int in, int out) { opened = {in, out}; };
    window.Gain(1);
    EXPECT_EQ(opened, c.gain);
  }
}

TEST_F(ListFixture, MainWindowNoticesAndDspChangesRefreshTheList) {
  Connect(1, 10, 3);
  TfmLVCConnection window(session, db);
  qint64 now = 100000;
  window.List.Clock = [&] { return now; };
  window.List.LastRefresh = now;
  int refreshes = 0;
  const auto redraw = window.List.Refreshed;
  window.List.Refreshed = [&] {
    ++refreshes;
    redraw();
  };
  TConnectionListKind kind;
  TViewNotice reset;
  reset.What = TViewNotice::ResetConnectionViews;
  TViewNotice refresh;
  refresh.What = TViewNotice::RefreshConnectionViews;
  // A reset refreshes only when due and never starts the follow-up.
  kind.Notify(&window, reset);
  EXPECT_EQ(refreshes, 0);
  EXPECT_FALSE(window.List.tiAuto.isActive());
  // A refresh of the connection views within the interval: the follow-up.
  kind.Notify(&window, refresh);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(window.List.tiAuto.isActive());
  now += 2001;
  kind.Notify(&window, reset);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(window.List.tiAuto.isActive()) << "the timer is not touched";
  window.List.tiAuto.stop();
  // A DSP change of a line asks for a refresh too.
  now += 2001;
  Q_EMIT session.Live->Events().LogicDspChanged(1, true);
  EXPECT_EQ(refreshes, 2);
}

// Replies of the controller as they reach the open list: a reply is read
// once, when it is applied whole (not at its first crosspoint and again by
// the follow-up), replies within the interval are shown together by the
// follow-up, and a reply that comes while the list reads is shown by the
// next reading.
TEST_F(ListFixture, ListShowsEveryChangeOfABurstOfReplies) {
  Connect(1, 10, 3);
  session.Live->GetUserPriority = [] { return 3; };
  TfmLVCConnection window(session, db);
  ASSERT_EQ(Pairs(window.List), QStringList{"A=>Mix"});
  qint64 now = 100000;
  window.List.Clock = [&] { return now; };
  window.List.LastRefresh = now;
  struct TChange {
    int in, out;
    bool on;
  };
  using TReply = std::vector<TChange>;
  const auto apply = [&](const TReply& reply) {
    QByteArray records;
    for (const TChange& c : reply) records += session.Live->BuildCrosspointRecords(c.in, c.out, c.on);
    session.Live->ApplyCrosspointRecords(records);
  };
  int readings = 0;
  TReply whileReading;
  const auto redraw = window.List.Refreshed;
  window.List.Refreshed = [&] {
    ++readings;
    redraw();
    if (!whileReading.empty()) apply(std::exchange(whileReading, {}));
  };
  const auto shown = [&] {
    QStringList pairs = Pairs(window.List);
    pairs.sort();
    return pairs;
  };
  const struct {
    const char* what;
    qint64 since;  // since the last reading
    std::vector<TReply> replies;
    TReply comesWhileReading;
    QStringList atOnce;  // right after the replies, sorted
    int readingsAtOnce;
    QStringList atLast;  // once the follow-up (if any) ran
    int readings;
  } cases[] = {
      {"one reply of four crosspoints, long after the last reading",
       2001,
       {{{2, 10, true}, {4, 10, true}, {1, 11, true}, {1, 10, false}}},
       {},
       {"A=>NoMix", "B=>Mix", "Tone=>Mix"},
       1,
       {"A=>NoMix", "B=>Mix", "Tone=>Mix"},
       1},
      {"three replies within the interval",
       500,
       {{{4, 10, false}}, {{1, 10, true}, {1, 11, false}}, {{4, 11, true}}},
       {},
       {"A=>NoMix", "B=>Mix", "Tone=>Mix"},
       0,
       {"A=>Mix", "B=>Mix", "Tone=>NoMix"},
       1},
      {"a reply that comes while the list reads",
       2001,
       {{{2, 10, false}}},
       {{2, 11, true}, {4, 11, false}},
       {"A=>Mix", "Tone=>NoMix"},
       1,
       {"A=>Mix", "B=>NoMix"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    readings = 0;
    now += c.since;
    whileReading = c.comesWhileReading;
    for (const TReply& reply : c.replies) apply(reply);
    EXPECT_EQ(shown(), c.atOnce);
    EXPECT_EQ(readings, c.readingsAtOnce);
    EXPECT_EQ(window.List.tiAuto.isActive(), c.readings > c.readingsAtOnce);
    ASSERT_TRUE(test::WaitUntil([&] { return !window.List.tiAuto.isActive(); }));
    EXPECT_EQ(shown(), c.atLast);
    EXPECT_EQ(readings, c.readings);
  }
}

TEST_F(ListFixture, GridShowsPicturesForTheMarks) {
  Connect(1, 10, 3);
  Connect(2, 11, 3, 3);
  session.Live->GetUserPriority = [] { return 3; };
  TfmLVCConnection window(session, db);
  const QAbstractItemModel* m = window.cxgConnView->model();
  ASSERT_EQ(m->rowCount(), 2);
  auto column = [&](const char* header) {
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String(header)) return c;
    return -1;
  };
  auto picture = [&](int row, const char* header) {
    return m->data(m->index(row, column(header)), Qt::DecorationRole).value<QPixmap>();
  };
  // The padlock only on the protected row; the connected mark and the
  // colour box on both; no DSP mark without a process.
  EXPECT_TRUE(picture(0, "Protected").isNull());
  EXPECT_FALSE(picture(1, "Protected").isNull());
  EXPECT_FALSE(picture(0, "Connected").isNull());
  EXPECT_FALSE(picture(0, "Color").isNull());
  EXPECT_TRUE(picture(0, "Processed").isNull());
  EXPECT_TRUE(m->data(m->index(1, column("Protected")), Qt::DisplayRole).toString().isEmpty());
}

namespace {

// The cells of Row that their columns cut, as "row/column" (every shown
// column, in sight or not sideways).
QStringList CutCells(const QTableView& view, int row) {
  QStringList cut;
  for (int column = 0; column < view.model()->columnCount(); ++column) {
    const QModelIndex index = view.model()->index(row, column);
    if (!view.isColumnHidden(column) && view.columnWidth(column) < view.sizeHintForIndex(index).width())
      cut << QStringLiteral("%1/%2").arg(row).arg(column);
  }
  return cut;
}

// The rows a person sees now.
QList<int> RowsInSight(const QTableView& view) {
  QList<int> rows;
  const int first = view.rowAt(0), height = view.viewport()->height();
  const int last = view.rowAt(height - 1) < 0 ? view.model()->rowCount() - 1 : view.rowAt(height - 1);
  for (int row = first; first >= 0 && row <= last; ++row) rows << row;
  return rows;
}

}  // namespace

// The list's columns grow, as a refresh brings them, to the rows a person
// sees: a widest row that is not the first, a row whose comment changed
// after it was shown, texts as long as their fields (a name of 30
// characters, a comment of 255), and a row that arrives out of sight once
// the operator scrolls to it.
TEST_F(ListFixture, ColumnsGrowToShowTheRowsThatArriveOrChangeWhole) {
  const QString name(30, QLatin1Char('W'));
  const QString comment = QStringLiteral("Evening news from the north studio; ").repeated(8).left(255);
  ASSERT_EQ(comment.size(), 255);
  QSqlQuery line(db);
  ASSERT_TRUE(line.prepare("INSERT INTO LogicLines VALUES (6, 1, 1, ?, ?, 0, '', '', 1, 0, 0, 6, NULL)"));
  line.addBindValue(name);
  line.addBindValue(name);
  ASSERT_TRUE(line.exec());
  session.Live->GetUserPriority = [] { return 3; };
  TfmLVCConnection window(session, db);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableView& view = *window.cxgConnView;
  const auto set = [&](const char* sql, const QVariantList& values) {
    QSqlQuery q(db);
    if (!q.prepare(QString::fromLatin1(sql))) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
  };
  struct Case {
    const char* what;
    std::function<bool()> change;
    std::function<bool(const TConnectionRow&)> row;
    bool inSight;  // the row is in sight once the list is refreshed (the
                   // list has not scrolled yet)
  };
  const Case cases[] = {
      {"thirty rows arrive, the fourth the widest",
       [&] {
         for (int id = 1; id <= 30; ++id)
           if (!set("INSERT INTO StatusConnections (IdConnection, InputLine, OutputLine, Connected, ConnectPriority) "
                    "VALUES (?, ?, 10, 1, 2)",
                    {id, id == 4 ? 6 : 1}))
             return false;
         return true;
       },
       [](const TConnectionRow& r) { return r.InputLine == 6; }, true},
      {"the comment of the third changed",
       [&] {
         return set("UPDATE StatusConnections SET Comment = 'Commentary of the evening' WHERE IdConnection = 3", {});
       },
       [](const TConnectionRow& r) { return r.Comment == QLatin1String("Commentary of the evening"); }, true},
      {"a comment as long as its field, on the last row",
       [&] { return set("UPDATE StatusConnections SET Comment = ? WHERE IdConnection = 30", {comment}); },
       [&](const TConnectionRow& r) { return r.Comment == comment; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.change());
    ASSERT_TRUE(window.List.RefreshConnections());
    const auto found = std::find_if(window.List.Rows.cbegin(), window.List.Rows.cend(), c.row);
    ASSERT_NE(found, window.List.Rows.cend());
    const int row = static_cast<int>(found - window.List.Rows.cbegin());
    EXPECT_GT(row, 0) << "not the first row";
    EXPECT_EQ(RowsInSight(view).contains(row), c.inSight) << row;
    if (!c.inSight) {
      ASSERT_TRUE(test::WaitUntil([&] {
        view.scrollTo(view.model()->index(row, 2));
        return RowsInSight(view).contains(row);
      }));
    }
    EXPECT_EQ(CutCells(view, row), QStringList());
    for (int shown : RowsInSight(view)) EXPECT_EQ(CutCells(view, shown), QStringList());
  }
}
