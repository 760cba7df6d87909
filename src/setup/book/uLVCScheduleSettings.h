#pragma once
// The schedule settings editor "Schedule Settings": one schedule of the open
// book (its action, recurrence and validity), or an alarm schedule that only
// delimits a time. Both programs open it; TalmaroLVC read-only. The schedule
// and its action row are written together in one transaction on OK, and
// only when every check passes.

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QWidget;

namespace talmaro {

class TdmBook;

// Action kinds (ObjectType) and recurrences (TimerType).
// A GPO action (sokGPO) is made elsewhere; the editor keeps one it opens
// as it is, unless another kind is chosen.
enum TScheduleObjectKind { sokCrosspoint = 1, sokSalvo = 2, sokMacro = 3, sokGPO = 4 };
enum TScheduleTimer { stSimple = 1, stMonthly = 2, stWeekdays = 3 };

// What the editor shows and writes.
struct TScheduleFields {
  QString Name;
  QString Alias;
  QDateTime ValidStart;
  // An empty date: no valid end given (refused on OK).
  QDate ValidEndDate;
  QTime ValidEndTime{0, 0};
  QDateTime ActionStart;
  QDateTime ActionEnd;
  int TimerType = stSimple;
  int IntervalDay = 0;
  QTime IntervalHour{0, 0};
  std::array<bool, 12> Months{};  // January first
  std::array<bool, 7> Days{};     // Monday first
  int ObjectType = sokCrosspoint;
  int ConflictAction = 1;
  bool IsAlarm = false;
  // The action's target; -1 for no selection.
  int InputGroup = -1, InputLine = -1, OutputGroup = -1, OutputLine = -1;
  int Connected = 1;  // crosspoint: 0 disconnect, 1 connect, 2 no change
  int Protect = 2;    // 0 unprotect, 1 protect, 2 no change
  int SalvoGroup = -1, Salvo = -1;
  bool SalvoTake = true;
  int MacroGroup = -1, Macro = -1;
  int IOResource = -1;  // the GPIO resource (IdLogicIOResource) of a GPO action

  // The valid end as date and time; invalid without a date.
  QDateTime ValidEnd() const;
};

int MonthMask(const std::array<bool, 12>& months);
int WeekdayMask(const std::array<bool, 7>& days);
// Whole days x 86400 when Days is not 0, else the hour's time of day in
// seconds.
qint64 IntervalSeconds(int days, const QTime& hour);

// One failing check: the control it points at, its text and title.
struct TScheduleBalloon {
  enum TControl { bcName, bcValidEnd, bcActionEnd, bcValidPanel, bcOctober, bcSaturday, bcDays, bcActionPanel };
  TControl Control;
  QString Text;
  QString Title;
  bool operator==(const TScheduleBalloon&) const = default;
};
// Every failing check, in order; valid when empty.
std::vector<TScheduleBalloon> ValidateSchedule(const TScheduleFields& fields);

// Reads schedule Id and its action row; raises EBookError when the schedule
// does not exist. A schedule whose action row is missing reads with no
// action target.
TScheduleFields LoadSchedule(const QSqlDatabase& book, int idSchedule);
// Writes the schedule and its action row in one transaction (new rows for
// Id -1; Id then receives the new key). False and Error when it failed or
// a stored schedule or its action row is missing; the book is then as it
// was.
bool SaveSchedule(const QSqlDatabase& book, int& idSchedule, const TScheduleFields& fields, QString& error);

class TfmLVCScheduleSettings : public QDialog {
  Q_OBJECT
 public:
  TfmLVCScheduleSettings(TdmBook& book, int idSchedule, bool readOnly, bool alarmMode, QWidget* parent = nullptr);

  int IdSchedule() const { return id_; }
  TScheduleFields Fields() const;
  // The balloons of the last OK, in the order of the fields they point at.
  const std::vector<TScheduleBalloon>& Balloons() const { return balloons_; }
  // The balloons shown, in that order (those closed left out).
  std::vector<QFrame*> BalloonTips() const;

  QLabel* lbTitle = nullptr;
  QLabel* lbAlarmNote = nullptr;
  QWidget* paIdent = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QWidget* paAction = nullptr;
  QComboBox* cbAction = nullptr;
  QStackedWidget* pgAction = nullptr;
  QComboBox* cbInputGroup = nullptr;
  QComboBox* cbInputLine = nullptr;
  QComboBox* cbOutputGroup = nullptr;
  QComboBox* cbOutputLine = nullptr;
  QComboBox* cbCrossAction = nullptr;
  QComboBox* cbProtect = nullptr;
  QComboBox* cbSalvoGroup = nullptr;
  QComboBox* cbSalvo = nullptr;
  QComboBox* cbSalvoAction = nullptr;
  QComboBox* cbMacroGroup = nullptr;
  QComboBox* cbMacro = nullptr;
  // The GPIO resource of a GPO action; its page and choice exist only for
  // a schedule that holds one.
  QLabel* lbGPOResource = nullptr;
  QWidget* paActionTime = nullptr;
  QDateEdit* edStartDate = nullptr;
  QTimeEdit* edStartTime = nullptr;
  QDateEdit* edEndDate = nullptr;
  QTimeEdit* edEndTime = nullptr;
  QWidget* paValid = nullptr;
  QDateEdit* edValidStartDate = nullptr;
  QTimeEdit* edValidStartTime = nullptr;
  QDateEdit* edValidEndDate = nullptr;
  QTimeEdit* edValidEndTime = nullptr;
  QTabWidget* tsTimer = nullptr;
  QSpinBox* edDays = nullptr;
  QTimeEdit* edHour = nullptr;
  std::array<QCheckBox*, 12> cbMonths{};
  std::array<QCheckBox*, 7> cbDays{};
  QComboBox* cbConflict = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void FillItems(QComboBox* group, QComboBox* items, const QString& name, const QString& sql);
  void Show(const TScheduleFields& f);
  void ApplyMacroRule();
  void OkClick();
  QWidget* BalloonControl(TScheduleBalloon::TControl control) const;
  void CloseBalloons();

  TdmBook& book_;
  int id_;
  bool readOnly_;
  bool alarmMode_;
  int gpoResource_ = -1;
  std::vector<TScheduleBalloon> balloons_;
  std::vector<QPointer<QFrame>> balloonTips_;
};

// Shows the editor for schedule Id (-1: a new one). The dialog saves the
// schedule itself; true when it was saved.
bool ShowScheduleSettings(TdmBook& book, int idSchedule, bool readOnly, bool alarmMode, QWidget* parent = nullptr);

}  // namespace talmaro
