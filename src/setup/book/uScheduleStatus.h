#pragma once
// The events view "Schedule Status": the occurrences one schedule yields in
// a window of days around today, merged with the events stored for it in
// the book; stored events the rule does not yield are marked. The view
// only shows; nothing is written.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace talmaro {

class TdmBook;
class TdsIni;

struct TStatusEvent {
  QString Name;
  bool Hold = false;
  QDateTime Start;
  QDateTime End;
  int ConflictAction = 0;
  int ObjectType = 0;
  QString Detail;
  // The schedule's rule yields this start time.
  bool Ok = false;
};

// The window: days back (1..100), days ahead, at most Events occurrences.
struct TStatusWindow {
  int PrevDays = 1;
  int NextDays = 1;
  int Events = 250;
};

// The action detail of an action row: the two line names joined by Joint
// for a crosspoint, the salvo, macro or GPIO resource name; empty when the
// row or the name is missing.
QString ScheduleActionDetail(const QSqlDatabase& book, int objectType, const QVariant& idObject, const QString& joint);

// The merged event list, by start time; raises EBookError when the
// schedule does not exist.
std::vector<TStatusEvent> GenerateScheduleEvents(const QSqlDatabase& book, int idSchedule, const TStatusWindow& window,
                                                 const QDateTime& now);

class TScheduleStatusModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetEvents(std::vector<TStatusEvent> events);
  const std::vector<TStatusEvent>& Events() const { return events_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TStatusEvent> events_;
};

class TfmScheduleStatus : public QDialog {
  Q_OBJECT
 public:
  // Reads the window from the settings; raises EBookError for a schedule
  // that does not exist.
  TfmScheduleStatus(TdmBook& book, TdsIni& settings, int idSchedule, QWidget* parent = nullptr);
  void GenerateEvents();
  TScheduleStatusModel* Model() const { return model_; }

  QLabel* lbSchedule = nullptr;
  QSpinBox* edPrevDays = nullptr;
  QSpinBox* edNextDays = nullptr;
  QSpinBox* edEvents = nullptr;
  QTableView* grid = nullptr;
  QPushButton* btOK = nullptr;

 private:
  QSqlDatabase book_;
  int idSchedule_;
  TScheduleStatusModel* model_ = nullptr;
};

void ShowScheduleStatus(TdmBook& book, TdsIni& settings, int idSchedule, QWidget* parent = nullptr);

}  // namespace talmaro
