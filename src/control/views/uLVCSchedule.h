#pragma once
// The schedule list window ("Schedule View"): the schedules of the active
// book (alarm timers left out), from which the operator opens, read-only,
// the schedule settings dialog and the list of a schedule's occurrences of
// the setup program's schedule editors.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <vector>

#include "control/views/SideWindows.h"

class QTableView;
class QToolButton;

namespace talmaro {

class TLvcSession;

// The two dialogs of a schedule the window opens.
enum class TScheduleDialog { Settings, Status };

// The one way the window opens them: (which, IdSchedule, read-only, as
// alarm). The book editors install the real dialogs; until then the call
// is logged.
using TScheduleDialogOpener = std::function<void(TScheduleDialog which, int idSchedule, bool readOnly, bool asAlarm)>;
// Installs an opener and answers the previous one.
TScheduleDialogOpener SetScheduleDialogOpener(TScheduleDialogOpener opener);
void OpenScheduleDialog(TScheduleDialog which, int idSchedule, bool readOnly, bool asAlarm);

// The rows of qrySchedule: every schedule with IsAlarm 0, left-joined to its
// object.
class TScheduleListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Row {
    int IdSchedule = 0;
    int IdObject = 0;  // 0 without an object
    QString Name, Alias;
    QDateTime ActionStart, ActionEnd, ValidStart, ValidEnd;
    QVariant InputLine;  // null without an object
  };
  explicit TScheduleListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  // Reads the rows; database errors pass to the caller.
  void Open(const QSqlDatabase& db);
  const std::vector<Row>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<Row> rows_;
};

class TfmLVCSchedule : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCSchedule(TLvcSession& session, QWidget* parent = nullptr);

  // The grid's current schedule; nothing on an empty list.
  void tbViewSettingsClick();
  void tbViewEventsClick();

  TScheduleListModel Model;
  QTableView* cxgSchedule = nullptr;
  QToolButton *tbViewSettings = nullptr, *tbViewEvents = nullptr, *sbClose = nullptr;

 private:
  int CurrentSchedule() const;
};

// The schedule windows in the main window: the schedule list (style 2, as
// many as wanted) and the schedule view (style 11, one at most), made as the
// side windows are but saved with views.
//
// The one schedule view may have been taken out of the desktop, where the
// main window does not look for it: opening it again hands back that same
// view, which the main window puts into the desktop.
template <class Window, int StyleNumber, bool SingleWindow>
class TScheduleWindowKind : public TSideWindowKind<Window> {
 public:
  using TSideWindowKind<Window>::TSideWindowKind;
  int Style() const override { return StyleNumber; }
  bool Single() const override { return SingleWindow; }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override {
    if constexpr (SingleWindow) {
      if (made_) {
        made_->setAttribute(Qt::WA_DeleteOnClose, false);
        return made_;
      }
      made_ = TSideWindowKind<Window>::Create(session, open, parent);
      return made_;
    } else {
      return TSideWindowKind<Window>::Create(session, open, parent);
    }
  }

 private:
  QPointer<QWidget> made_;
};

}  // namespace talmaro
