#pragma once
// The alarm window ("Alarm Status View"): the live model's alarm table,
// which the controller's alarm replies keep current, with a detail card
// per alarm, from which the operator enables, disables, pauses and resumes
// an alarm function. Each switch is asked first and then sent to the
// controller (SETALARMSTATUS). The rules live in TLVCAlarmList, which a
// test drives without the window.

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <vector>

#include "control/views/ViewFormKind.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolBar;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TdmNetwork;
struct TAlarmRow;

class TLVCAlarmList {
 public:
  // The grid's columns.
  enum Column { colName, colAlias, colEvent, colEventType, colEnabled, colStatus, colAlarmOn, ColumnCount };
  // The images of the cells.
  enum Image { imDisabled = 0, imEnabled = 1, imRunning = 2, imPaused = 3, imAlarmOn = 4, imNone = -1 };
  // The state bytes of SETALARMSTATUS.
  enum Switch { swEnable = 0, swDisable = 1, swResume = 2, swPause = 3 };

  struct Buttons {
    bool Enable = false;
    bool Disable = false;
    bool Resume = false;
    bool Pause = false;
  };

  // Live or Link may be null (no book, offline): the list is empty or
  // nothing is sent.
  TLVCAlarmList(TdmLVCStatus* live, TdmNetwork* link);

  // Reads the order of the rows anew: sorted on the event type, descending.
  void Reload();
  int Count() const { return static_cast<int>(order_.size()); }
  // The alarm of a grid row; null outside the list.
  const TAlarmRow* Row(int row) const;
  // The grid row of a hardware event; -1 when not listed.
  int RowOfEvent(int hwEvent) const;

  QString Text(int row, int column) const;
  Image CellImage(int row, int column) const;
  // The cell of "Alarm ON" is red with white text while the alarm is on.
  bool AlarmOnStyle(int row) const;

  // Which buttons the row offers; none outside the list.
  Buttons ButtonsFor(int row) const;
  // Asks the switch's question; Yes changes the row and sends it. False
  // when nothing was changed (no row, No).
  bool Apply(int row, Switch what);

  // Called whenever rows change.
  std::function<void()> Changed;

 private:
  TAlarmRow* MutableRow(int row);

  TdmLVCStatus* live_;
  TdmNetwork* link_;
  std::vector<int> order_;  // grid row -> index into the table
};

class TAlarmGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TAlarmGridModel(TLVCAlarmList& list, QObject* parent = nullptr);
  void Reload();
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TLVCAlarmList& list_;
};

class TfmLVCAlarm : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCAlarm(TLvcSession& session, QWidget* parent = nullptr);

  int CurrentRow() const;
  void SetCurrentRow(int row);

  TLVCAlarmList List;
  QToolBar* tbMain = nullptr;
  QAction* btEnable = nullptr;
  QAction* btDisable = nullptr;
  QAction* btResume = nullptr;
  QAction* btPause = nullptr;
  QAction* tbClose = nullptr;
  QTableView* cxgAlarms = nullptr;
  // The detail card of the current alarm.
  QLabel* lbInitDelay = nullptr;
  QLabel* lbEndDelay = nullptr;
  QLabel* lbMacroOn = nullptr;
  QLabel* lbMacroOff = nullptr;
  QPlainTextEdit* mmAlarmData = nullptr;

 private:
  // The current row changed: buttons and detail card.
  void dsAlarmsDataChange();
  void Switch(TLVCAlarmList::Switch what);
  void ShowRows();

  TAlarmGridModel* model_ = nullptr;
  int currentEvent_ = -1;  // the hardware event of the current row
};

// The alarm window as a kind of the main window's child windows (style 5).
class TAlarmViewKind : public TViewFormKind {
 public:
  int Style() const override { return 5; }
  QString Name() const override { return QStringLiteral("fmLVCAlarm"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
};

}  // namespace talmaro
