#pragma once
// An action that reports each execution to a tracker, and the tracker that
// keeps the executed actions as an undo list with the hints an Undo/Redo
// menu shows. The operator program's take and release actions are such
// actions without a tracker.

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace talmaro {

class TzolHistoryAction;

// Undo or redo handler of an action: Save tells the caller whether the step
// is to be kept.
using TOnUndoRedo = std::function<void(QObject* sender, bool& save)>;
using TNotifyEvent = std::function<void(QObject* sender)>;

class TzolActionTracker : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool TrackActions READ TrackActions WRITE SetTrackActions)
  Q_PROPERTY(int UndoCount READ UndoCount WRITE SetUndoCount)
  Q_PROPERTY(int RedoCount READ RedoCount WRITE SetRedoCount)
  Q_PROPERTY(int MaxUndo READ MaxUndo WRITE SetMaxUndo)
  Q_PROPERTY(QString LastREDOHint READ LastREDOHint WRITE SetLastREDOHint)
  Q_PROPERTY(QString LastUNDOHint READ LastUNDOHint WRITE SetLastUNDOHint)

 public:
  explicit TzolActionTracker(QObject* parent = nullptr);
  // Frees the lists, not the actions.
  ~TzolActionTracker() override;

  bool TrackActions() const { return trackActions_; }
  void SetTrackActions(bool track) { trackActions_ = track; }
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  int RedoCount() const { return static_cast<int>(redo_.size()); }
  // Both counts are read-only: writing them changes nothing.
  void SetUndoCount(int) {}
  void SetRedoCount(int) {}
  // 0: no limit.
  int MaxUndo() const { return maxUndo_; }
  void SetMaxUndo(int maxUndo) { maxUndo_ = maxUndo; }
  QString LastREDOHint() const { return lastRedoHint_; }
  QString LastUNDOHint() const { return lastUndoHint_; }
  // Read-only as well.
  void SetLastREDOHint(const QString&) {}
  void SetLastUNDOHint(const QString&) {}

  TNotifyEvent OnChange;

  // The report of an executed action: false, and nothing changes, while
  // TrackActions is off or when the action is not a TzolHistoryAction.
  // Otherwise the action joins the undo list (the oldest dropped while the
  // list holds MaxUndo), its UndoHint becomes LastUNDOHint and the redo list
  // is emptied; true.
  bool ActionExecuted(QAction* action);
  // Empties the redo list and clears LastREDOHint, then UpdateHints.
  void ClearRedo();
  // The hints of the newest undo and redo actions (empty for an empty list);
  // then OnChange.
  void UpdateHints();

  // The undo list, oldest first (an action destroyed meanwhile reads null).
  const QList<QPointer<TzolHistoryAction>>& UndoList() const { return undo_; }

 private:
  bool trackActions_ = false;
  int maxUndo_ = 0;
  QString lastRedoHint_;
  QString lastUndoHint_;
  QList<QPointer<TzolHistoryAction>> undo_;
  QList<QPointer<TzolHistoryAction>> redo_;
};

class TzolHistoryAction : public QAction {
  Q_OBJECT
  Q_PROPERTY(QString UndoHint READ UndoHint WRITE SetUndoHint)
  Q_PROPERTY(QString RedoHint READ RedoHint WRITE SetRedoHint)
  Q_PROPERTY(talmaro::TzolActionTracker* ActionTracker READ ActionTracker WRITE SetActionTracker)

 public:
  explicit TzolHistoryAction(QObject* parent = nullptr);
  explicit TzolHistoryAction(const QString& text, QObject* parent = nullptr);

  QString UndoHint() const { return undoHint_; }
  void SetUndoHint(const QString& hint) { undoHint_ = hint; }
  QString RedoHint() const { return redoHint_; }
  void SetRedoHint(const QString& hint) { redoHint_ = hint; }
  // The tracker told of each execution; none when it was destroyed.
  TzolActionTracker* ActionTracker() const { return tracker_; }
  void SetActionTracker(TzolActionTracker* tracker) { tracker_ = tracker; }

  TOnUndoRedo OnUndo;
  TOnUndoRedo OnRedo;
  TNotifyEvent OnBeforeExecute;
  TNotifyEvent OnAfterExecute;
  // The action's own work.
  TNotifyEvent OnExecute;

  // Runs OnBeforeExecute, the action's own work (true when it has one),
  // reports the action to its tracker, runs OnAfterExecute; answers the
  // work's result. Triggering the action (menu, shortcut, trigger()) runs
  // it.
  virtual bool Execute();

 protected:
  // The action's own work: OnExecute when assigned (true), else false.
  virtual bool ExecuteAction();

 private:
  QString undoHint_;
  QString redoHint_;
  QPointer<TzolActionTracker> tracker_;
};

}  // namespace talmaro
