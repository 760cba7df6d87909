#pragma once
// The schedule view ("Schedule View"): what the matrix will do and has done
// in a window of days around the controller's time: every start and end of
// every schedule occurrence of the book, merged with the tasks the
// controller reports, in one time-ordered grid, with clocks for the last
// action run, the current controller time and the next action to come.
// From the grid the operator creates, edits, pauses, sets pending, cancels
// and deletes tasks.
//
// TScheduleViewLogic holds the rules (rows, clocks, commands, replies,
// settings) and is driven by tests without the window; TfmLVCScheduleView
// shows it.

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/Schedules.h"
#include "common/Tasks.h"
#include "control/views/ScheduleFill.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSpinBox;
class QTableView;
class QToolButton;

namespace talmaro {

struct IniIntKey;
class TLvcSession;
class TdmBook;
class TdmLVCSchedule;
class TdmNetwork;
class TdsIni;

// The grid's rows (swapped in whole) with their calculated texts.
class TScheduleEventsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column : int {
    colImage,
    colStatus,
    colTime,
    colPriority,
    colType,
    colActionType,
    colOnConflict,
    colScheduleName,
    colAction,
    colCount
  };
  explicit TScheduleEventsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Replaces every row at once.
  void SwapRows(TScheduleRows& rows);
  TScheduleRows& Rows() { return rows_; }
  const TScheduleRows& Rows() const { return rows_; }
  // A row changed in place.
  void RowChanged(int row);

  // The texts of the Action and Schedule Name columns.
  std::function<QString(const TScheduleRow&)> ActionText;
  std::function<QString(int idHwSchedule)> ScheduleName;
  // Colour of a row's text.
  std::function<QColor(const TScheduleRow&)> RowColour;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TScheduleRows rows_;
};

// Which commands the current row allows.
struct TScheduleCommands {
  bool Edit = false;
  bool Delete = false;
  bool Pause = false;
  bool Pending = false;
  bool Cancel = false;
  bool operator==(const TScheduleCommands&) const = default;
};

// What the view works with, given by its window (from the session) or by a
// test.
struct TScheduleViewContext {
  // The book module as it is now (made anew when the book is opened again,
  // which the view outlives); null when no book is open.
  std::function<TdmBook*()> Book;
  QSqlDatabase Db;
  // The kernel, for the operate priority of the schedules' access profiles.
  QSqlDatabase KernelDb;
  TdmNetwork* Link = nullptr;
  TdsIni* Settings = nullptr;
  int UserPriority = 1;
  // The operate test of the user for an access profile.
  std::function<bool(int idAccessProfile)> CanOperate;
  // The task editor: edits Task, or with none makes one into Created;
  // answers whether it ended with OK.
  std::function<bool(TTask* task, std::unique_ptr<TTask>* created)> EditTask;
};

class TScheduleViewLogic : public QObject {
  Q_OBJECT
 public:
  // Opening (FormCreate): empties the link's task list, binds the task
  // replies, reads the settings and asks the controller for the tasks of
  // the window; while the clock link is down it asks for the controller's
  // time and does so every 5 seconds.
  explicit TScheduleViewLogic(TScheduleViewContext context, QObject* parent = nullptr);
  // Closing: the replies unbound, the worker stopped and joined.
  ~TScheduleViewLogic() override;

  // The view's current time (by default the clock link's time while it is
  // up, else the controller's) and the worker's controller time.
  std::function<QDateTime()> Clock;
  std::function<QDateTime()> ControllerClock;

  // First activation: the schedules, then the clock when the clock link is
  // up; the keep-alive hold is released.
  void Activate();
  // The schedules of the book the user may operate.
  void LoadSchedules();
  const TScheduleList& Schedules() const { return *schedules_; }
  // The controller's time has arrived: the worker starts (once).
  void ClockReceived(const QDateTime& time);
  // The 200 ms tick with the current time.
  void Tick();
  // The worker has rows: they replace the grid's.
  void CopyToGrid(TScheduleRows& rows);
  TFillDataThread* Worker() const { return worker_.get(); }
  // Stops and joins the worker (closing).
  void StopWorker();

  // --- clocks -------------------------------------------------------------------------------
  QDateTime ShownTime() const { return shownTime_; }
  // The shown time is the controller's last, not the present one: the link
  // to the controller is down.
  bool ClockStale() const;
  QDateTime NextTime() const { return nextTime_; }  // invalid: "NO NEXT"
  QDateTime LastTime() const { return lastTime_; }  // invalid: "NO PREV"
  int NextRow() const { return nextRow_; }
  bool NextBlinking() const { return blinking_; }
  QDateTime From() const { return from_; }
  QDateTime To() const { return to_; }
  bool Busy() const { return busy_; }
  QString LastError() const { return lastError_; }

  // --- grid ---------------------------------------------------------------------------------
  TScheduleEventsModel& Model() { return model_; }
  QColor RowColour(const TScheduleRow& row) const;
  QString ActionText(const TScheduleRow& row);
  QString ScheduleName(int idHwSchedule) const { return scheduleNames_.value(idHwSchedule); }
  // The commands the row allows (none for a row out of range).
  TScheduleCommands CommandsFor(int row) const;
  int CurrentRow = -1;

  // --- commands -----------------------------------------------------------------------------
  // Each answers whether something was sent.
  bool NewTask();
  bool EditTask();
  bool DeleteTask();
  bool Pause() { return SetTaskStatus(tsPaused, false); }
  bool Pending() { return SetTaskStatus(tsPending, false); }
  bool Cancel() { return SetTaskStatus(tsCanceled, true); }
  void Refresh();

  // --- replies ------------------------------------------------------------------------------
  void TaskAdded(TTask* task);
  void TaskUpdated(TTask* task);
  void TaskChanged(TTask* task);
  void UnlistedTaskStatus(int idSchedule, const QString& stamp, int status);

  // --- spinners ---------------------------------------------------------------------------
  int LastDays() const { return lastDays_; }
  int NextDays() const { return nextDays_; }
  int HotHours() const { return hotHours_; }
  int AutoRefresh() const { return autoRefresh_; }
  int MaxEventsBySchedule() const { return maxEvents_; }
  void SetLastDays(int days);
  void SetNextDays(int days);
  void SetHotHours(int hours);
  void SetAutoRefresh(int hours);

 Q_SIGNALS:
  // The WK lamp: working, or idle; a failure with its message.
  void WorkingChanged(bool busy);
  void FillFailed(const QString& message);
  void GridChanged();
  void ClocksChanged();
  // The day spinners are enabled or disabled.
  void DaySpinnersEnabled(bool enabled);
  void Transmitted();
  void Received();

 private:
  // The selected row's task: the link's, or one made from the row (Owned).
  TTask* SelectedTask(std::unique_ptr<TTask>& owned);
  bool Held(const TTask& task) const;
  bool SetTaskStatus(int state, bool ask);
  bool Confirmed();
  void AdvanceNext(bool initial);
  void RequestRefresh();
  TScheduleFillInput FillInput() const;
  int FindRow(int idSchedule, const QString& stamp) const;
  void StoreSetting(const IniIntKey& key, int value);

  TScheduleViewContext context_;
  std::unique_ptr<TdmLVCSchedule> data_;
  std::shared_ptr<TScheduleList> schedules_;
  QHash<int, QString> scheduleNames_;
  QHash<QPair<int, QByteArray>, QString> actionTexts_;
  TScheduleEventsModel model_;
  std::unique_ptr<TFillDataThread> worker_;
  QTimer timer2_;
  QDateTime shownTime_, nextTime_, lastTime_, from_, to_, controllerTime_;
  int nextRow_ = -1;
  bool blinking_ = false;
  bool busy_ = false;
  bool activated_ = false;
  QString lastError_;
  int lastDays_ = 1, nextDays_ = 1, hotHours_ = 1, autoRefresh_ = 1, maxEvents_ = 1000;
  std::vector<QMetaObject::Connection> hooks_;
};

// Floats out of the desktop and back. The user's rights of views do not
// apply to it: it keeps every box of its frame or window.
class TfmLVCScheduleView : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCScheduleView(TLvcSession& session, QWidget* parent = nullptr);
  ~TfmLVCScheduleView() override;

  TScheduleViewLogic& Logic() { return *logic_; }
  // The commands' actions and the controls tests reach.
  QAction *acNewTask = nullptr, *acEditTask = nullptr, *acDeleteTask = nullptr, *acPause = nullptr,
          *acPending = nullptr, *acCancel = nullptr;
  QToolButton* btRefresh = nullptr;
  QTableView* grid = nullptr;
  QLabel *lbPri = nullptr, *lbWK = nullptr, *lbTX = nullptr, *lbRX = nullptr, *lbStatus = nullptr;
  QLabel *lbLast = nullptr, *lbTime = nullptr, *lbNext = nullptr;
  QSpinBox *edLast = nullptr, *edNext = nullptr, *edHour = nullptr, *edAutoRefresh = nullptr;
  // Takes the view out of the main window's desktop ("Outside LVC") or puts
  // it back ("Inside LVC"); clicking the "View Next Days" label puts it back.
  QToolButton* tbMaxMin = nullptr;
  QLabel* lbNextDays = nullptr;

  // A child of the main window's desktop (else a free window).
  bool IsChild() const;
  void tbMaxMinClick();
  // Back into the desktop it was taken from (nothing when it is there, or
  // when it has never been in one).
  void MakeChild();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMdiSubWindow* Frame() const;
  void MakeFree();
  void ShowPlace();
  void UpdateCommands();
  void ShowClocks();
  void Lamp(QLabel* lamp, const QColor& colour);

  TLvcSession& session_;
  std::unique_ptr<TScheduleViewLogic> logic_;
  QTimer timer1_, tiBlink_, tiTX_, tiRX_;
  bool blinkOn_ = false;
  // The desktop the view was last in.
  QPointer<QMdiArea> area_;
};

}  // namespace talmaro
