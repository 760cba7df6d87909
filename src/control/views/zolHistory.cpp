/*
 * Runs an action's handlers and records the execution in a tracker's undo list. Triggering an
 * action leads to Execute, which reports to the tracker between the work and OnAfterExecute. The
 * tracker holds guarded pointers, so an action destroyed later leaves a null entry, not a dangling
 * one.
 */
#include "control/views/zolHistory.h"

namespace talmaro {

// ---------------------------------------------------------------------------
// TzolActionTracker

TzolActionTracker::TzolActionTracker(QObject* parent) : QObject(parent) {}

TzolActionTracker::~TzolActionTracker() = default;

bool TzolActionTracker::ActionExecuted(QAction* action) {
  auto* history = qobject_cast<TzolHistoryAction*>(action);
  if (!trackActions_ || !history) return false;
  // A limit lowered below the list's length trims it to the limit.
  if (maxUndo_ > 0)
    while (undo_.size() >= maxUndo_) undo_.removeFirst();
  // With MaxUndo 3 and five entries held, the loop above removes three, and this append brings the
  // list back to 3.
  undo_.append(history);
  lastUndoHint_ = history->UndoHint();
  // Runs after the append because it ends in OnChange, whose handler must find the new action
  // listed.
  ClearRedo();
  return true;
}

void TzolActionTracker::ClearRedo() {
  redo_.clear();
  lastRedoHint_.clear();
  UpdateHints();
}

void TzolActionTracker::UpdateHints() {
  auto newestHint = [](const QList<QPointer<TzolHistoryAction>>& list, QString (TzolHistoryAction::*hint)() const) {
    return list.isEmpty() || !list.last() ? QString() : (list.last()->*hint)();
  };
  lastUndoHint_ = newestHint(undo_, &TzolHistoryAction::UndoHint);
  lastRedoHint_ = newestHint(redo_, &TzolHistoryAction::RedoHint);
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// TzolHistoryAction

TzolHistoryAction::TzolHistoryAction(QObject* parent) : TzolHistoryAction(QString(), parent) {}

TzolHistoryAction::TzolHistoryAction(const QString& text, QObject* parent) : QAction(text, parent) {
  connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TzolHistoryAction::ExecuteAction() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TzolHistoryAction::Execute() {
  if (OnBeforeExecute) OnBeforeExecute(this);
  const bool result = ExecuteAction();
  // Reported whatever the result, so an action without OnExecute also joins the undo list.
  if (tracker_) tracker_->ActionExecuted(this);
  if (OnAfterExecute) OnAfterExecute(this);
  return result;
}

}  // namespace talmaro
