// The history action and its tracker: the order of an action's handlers,
// the undo list under MaxUndo, the hints and the change event, the
// read-only properties, and actions or trackers that go away first.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "control/views/zolHistory.h"

namespace talmaro::test {
namespace {

// An action whose handlers write their names into Log.
std::unique_ptr<TzolHistoryAction> LoggedAction(QStringList& log, const QString& hint) {
  auto action = std::make_unique<TzolHistoryAction>(hint);
  action->SetUndoHint(QStringLiteral("Undo ") + hint);
  action->SetRedoHint(QStringLiteral("Redo ") + hint);
  action->OnBeforeExecute = [&log, hint](QObject*) { log << QStringLiteral("before ") + hint; };
  action->OnExecute = [&log, hint](QObject*) { log << QStringLiteral("execute ") + hint; };
  action->OnAfterExecute = [&log, hint](QObject*) { log << QStringLiteral("after ") + hint; };
  return action;
}

TEST(UndoTracker, ActionWithoutTrackerRunsItsHandlersInOrder) {
  QStringList log;
  auto action = LoggedAction(log, QStringLiteral("take"));
  bool undone = false;
  action->OnUndo = [&](QObject*, bool&) { undone = true; };
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(log, (QStringList{"before take", "execute take", "after take"}));
  EXPECT_FALSE(undone);
  // Triggering it (menu, shortcut) is the same execution.
  log.clear();
  action->trigger();
  EXPECT_EQ(log, (QStringList{"before take", "execute take", "after take"}));
  // Without work of its own the action reports false, its other handlers
  // still run.
  log.clear();
  action->OnExecute = nullptr;
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(log, (QStringList{"before take", "after take"}));
}

TEST(UndoTracker, MaxUndoKeepsTheNewestActions) {
  QStringList log;
  TzolActionTracker tracker;
  tracker.SetTrackActions(true);
  tracker.SetMaxUndo(3);
  int changes = 0;
  tracker.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &tracker);
    ++changes;
  };
  std::vector<std::unique_ptr<TzolHistoryAction>> actions;
  for (int i = 1; i <= 5; ++i) {
    actions.push_back(LoggedAction(log, QString::number(i)));
    actions.back()->SetActionTracker(&tracker);
    actions.back()->Execute();
  }
  EXPECT_EQ(tracker.UndoCount(), 3);
  EXPECT_EQ(tracker.RedoCount(), 0);
  EXPECT_EQ(tracker.LastUNDOHint(), "Undo 5");
  EXPECT_EQ(tracker.LastREDOHint(), "");
  ASSERT_EQ(tracker.UndoList().size(), 3);
  EXPECT_EQ(tracker.UndoList().first(), actions[2].get());
  EXPECT_EQ(changes, 5);
  // The tracker hears of the action between its work and its after handler.
  EXPECT_EQ(log.mid(log.size() - 3), (QStringList{"before 5", "execute 5", "after 5"}));

  // A lower limit trims the list at the next report; 0 lifts the limit.
  tracker.SetMaxUndo(1);
  actions[0]->Execute();
  EXPECT_EQ(tracker.UndoCount(), 1);
  EXPECT_EQ(tracker.LastUNDOHint(), "Undo 1");
  tracker.SetMaxUndo(0);
  for (auto& a : actions) a->Execute();
  EXPECT_EQ(tracker.UndoCount(), 6);
}

TEST(UndoTracker, ReportsThatAreRefused) {
  TzolActionTracker tracker;
  QStringList log;
  auto action = LoggedAction(log, QStringLiteral("a"));
  int changes = 0;
  tracker.OnChange = [&](QObject*) { ++changes; };
  // Tracking is off until switched on.
  EXPECT_FALSE(tracker.TrackActions());
  EXPECT_FALSE(tracker.ActionExecuted(action.get()));
  tracker.SetTrackActions(true);
  QAction plain;
  EXPECT_FALSE(tracker.ActionExecuted(&plain));
  EXPECT_FALSE(tracker.ActionExecuted(nullptr));
  EXPECT_EQ(tracker.UndoCount(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(tracker.ActionExecuted(action.get()));
  EXPECT_EQ(changes, 1);
}

TEST(UndoTracker, CountsAndHintsAreReadOnly) {
  TzolActionTracker tracker;
  tracker.SetTrackActions(true);
  QStringList log;
  auto action = LoggedAction(log, QStringLiteral("a"));
  tracker.ActionExecuted(action.get());
  tracker.SetUndoCount(7);
  tracker.SetRedoCount(7);
  tracker.SetLastUNDOHint(QStringLiteral("x"));
  tracker.SetLastREDOHint(QStringLiteral("x"));
  EXPECT_TRUE(tracker.setProperty("UndoCount", 9));
  EXPECT_TRUE(tracker.setProperty("LastUNDOHint", QStringLiteral("y")));
  EXPECT_EQ(tracker.UndoCount(), 1);
  EXPECT_EQ(tracker.RedoCount(), 0);
  EXPECT_EQ(tracker.LastUNDOHint(), "Undo a");
  EXPECT_EQ(tracker.LastREDOHint(), "");
  EXPECT_EQ(tracker.property("MaxUndo").toInt(), 0);
}

TEST(UndoTracker, HintsFollowTheNewestAction) {
  TzolActionTracker tracker;
  tracker.SetTrackActions(true);
  QStringList log;
  auto first = LoggedAction(log, QStringLiteral("first"));
  tracker.UpdateHints();
  EXPECT_EQ(tracker.LastUNDOHint(), "");
  tracker.ActionExecuted(first.get());
  // A hint changed after the report shows at the next update.
  first->SetUndoHint(QStringLiteral("Undo changed"));
  tracker.ClearRedo();
  EXPECT_EQ(tracker.LastUNDOHint(), "Undo changed");
  // An action destroyed while listed leaves an empty hint, not a crash.
  first.reset();
  tracker.UpdateHints();
  EXPECT_EQ(tracker.LastUNDOHint(), "");
  EXPECT_EQ(tracker.UndoCount(), 1);
}

TEST(UndoTracker, ActionOutlivesItsTracker) {
  QStringList log;
  auto action = LoggedAction(log, QStringLiteral("a"));
  {
    TzolActionTracker tracker;
    tracker.SetTrackActions(true);
    action->SetActionTracker(&tracker);
    action->Execute();
    EXPECT_EQ(tracker.UndoCount(), 1);
  }
  EXPECT_EQ(action->ActionTracker(), nullptr);
  log.clear();
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(log, (QStringList{"before a", "execute a", "after a"}));
}

}  // namespace
}  // namespace talmaro::test
