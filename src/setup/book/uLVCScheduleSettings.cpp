/*
 * Loads, edits, checks and stores one schedule of the book, which is a row in Schedule plus the
 * row in ScheduleObject that holds its action. TScheduleFields carries the values between the
 * stages, so loading, checking and saving work without any widget. ShowScheduleSettings builds the
 * dialog, whose constructor loads the fields, fills the lists and shows the values before it
 * connects the editing rules. On OK the dialog reads the widgets back with Fields, runs
 * ValidateSchedule and shows a balloon for each refusal, or else calls SaveSchedule, which writes
 * both rows in one transaction. Combo and tab indexes translate directly into stored numbers, so
 * the order in which choices, pages and tabs are added is part of the data format.
 */
#include "setup/book/uLVCScheduleSettings.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/Schedules.h"
#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// In milliseconds, so a balloon hides after five seconds. Its frame lives on until CloseBalloons
// or the end of the dialog.
constexpr int kBalloonMs = 5000;
// The date an empty date edit holds.
const QDate kNoDate(1900, 1, 1);

// A negative id stands for "nothing chosen" and is stored as NULL; 0 counts as a real id.
QVariant IdOrNull(int id) { return id < 0 ? QVariant() : QVariant(id); }
// The way back: NULL becomes -1, so an unset id survives a load and a save unchanged.
int IdOf(const QVariant& v) { return v.isNull() ? -1 : v.toInt(); }

}  // namespace

// The date decides whether there is an end at all; without one the time is ignored and the result
// is an invalid QDateTime.
QDateTime TScheduleFields::ValidEnd() const {
  return ValidEndDate.isValid() ? QDateTime(ValidEndDate, ValidEndTime) : QDateTime();
}

// Element i sets bit i, so the first and the twelfth month together give 1 + 2048 = 2049.
// LoadSchedule unpacks the column with the same bit order.
int MonthMask(const std::array<bool, 12>& months) {
  int mask = 0;
  for (size_t i = 0; i < months.size(); ++i)
    if (months[i]) mask |= 1 << i;
  return mask;
}

// Bit 0 is the first check box of the dialog, Monday; Saturday and Sunday together give 32 + 64 =
// 96.
int WeekdayMask(const std::array<bool, 7>& days) {
  int mask = 0;
  for (size_t i = 0; i < days.size(); ++i)
    if (days[i]) mask |= 1 << i;
  return mask;
}

// Days and hour are alternatives, not a sum: 2 days with 05:00 give 172800 seconds and the hour is
// ignored, while 0 days with 01:30 give 5400. An invalid hour counts as 0. The days are widened
// before the multiplication so that it is done in 64 bits.
qint64 IntervalSeconds(int days, const QTime& hour) {
  return days != 0 ? qint64(days) * 86400 : (hour.isValid() ? hour.msecsSinceStartOfDay() / 1000 : 0);
}

// Gathers all refusals instead of stopping at the first, so the user sees them together. An empty
// result means the schedule may be saved.
std::vector<TScheduleBalloon> ValidateSchedule(const TScheduleFields& f) {
  using B = TScheduleBalloon;
  std::vector<B> out;
  if (f.Name.trimmed().isEmpty())
    out.push_back({B::bcName, QStringLiteral("Schedule name is required"), QStringLiteral("Invalid name")});
  const QDateTime validEnd = f.ValidEnd();
  // Without a date the valid end would be whatever the picker held; an open
  // end has no meaning to the controller, so a date is required.
  if (!validEnd.isValid())
    out.push_back(
        {B::bcValidEnd, QStringLiteral("A valid end date is required"), QStringLiteral("Invalid valid time")});
  else if (f.ValidStart > validEnd)
    out.push_back({B::bcValidEnd, QStringLiteral("Valid end time must be equal or greater than Valid start time"),
                   QStringLiteral("Invalid valid time")});
  // Equal times pass. A macro depends on that, because its end is kept the same as its start.
  if (f.ActionStart > f.ActionEnd)
    out.push_back({B::bcActionEnd, QStringLiteral("Action end time must be equal or greater than Action start time."),
                   QStringLiteral("Invalid action time")});
  // Both limits of the valid period are inclusive. Without a valid end just the start is compared,
  // as the missing date has already been reported above.
  if (f.ActionStart < f.ValidStart || (validEnd.isValid() && f.ActionEnd > validEnd))
    out.push_back({B::bcValidPanel,
                   QStringLiteral("Action Start Time and Action End Time period must be within Valid Time period"),
                   QStringLiteral("Invalid range")});
  // The months count for the monthly timer alone. Ticks left on another tab are not checked,
  // though SaveSchedule still stores them.
  if (f.TimerType == stMonthly && MonthMask(f.Months) == 0)
    out.push_back(
        {B::bcOctober, QStringLiteral("At least one month must be selected"), QStringLiteral("Invalid month")});
  if (f.TimerType == stWeekdays && WeekdayMask(f.Days) == 0)
    out.push_back(
        {B::bcSaturday, QStringLiteral("At least one day of week must be selected"), QStringLiteral("Invalid day")});
  // An action from 10:00 to 12:00 lasts 7200 seconds: an interval of 01:30 (5400) is refused, one
  // of 02:00 is accepted because equality is allowed.
  if (f.TimerType == stSimple) {
    const qint64 interval = IntervalSeconds(f.IntervalDay, f.IntervalHour);
    if (interval == 0)
      out.push_back({B::bcDays, QStringLiteral("Interval cannot be 0 seconds"), QStringLiteral("Invalid interval")});
    else if (f.ActionStart.secsTo(f.ActionEnd) > interval)
      out.push_back({B::bcActionPanel, QStringLiteral("The action must not last longer than the interval"),
                     QStringLiteral("Invalid interval")});
  }
  return out;
}

// Reads the schedule row first and then the action row it points to. A vanished schedule throws,
// while a missing action row is logged and leaves the action fields at their defaults, so the
// dialog can still open.
TScheduleFields LoadSchedule(const QSqlDatabase& book, int idSchedule) {
  TScheduleFields f;
  QSqlQuery s = OpenSql(book,
                        QStringLiteral("SELECT Name, Alias, ValidStartTime, ValidEndTime, ActionStartTime, "
                                       "ActionEndTime, ConflictAction, TimerType, IntervalDay, IntervalHour, Monthly, "
                                       "Weekday, ObjectType, IdObject, isAlarm FROM Schedule WHERE IdSchedule = ?"),
                        {idSchedule});
  if (!s.next()) throw EBookError(Translate(QStringLiteral("The schedule does not exist any more.")));
  f.Name = s.value(0).toString();
  f.Alias = s.value(1).toString();
  f.ValidStart = s.value(2).toDateTime();
  // The end is split into date and time so that "no end" can be kept as an invalid date beside a
  // usable time of midnight.
  const QDateTime validEnd = s.value(3).toDateTime();
  f.ValidEndDate = validEnd.isValid() ? validEnd.date() : QDate();
  f.ValidEndTime = validEnd.isValid() ? validEnd.time() : QTime(0, 0);
  f.ActionStart = s.value(4).toDateTime();
  f.ActionEnd = s.value(5).toDateTime();
  // NULL is read as choice 1, the same fallback that Fields uses when the combo has no selection.
  f.ConflictAction = s.value(6).isNull() ? 1 : s.value(6).toInt();
  f.TimerType = s.value(7).toInt();
  f.IntervalDay = s.value(8).toInt();
  // The column holds a full date and time, of which the time of day alone matters; SaveSchedule
  // puts a fixed day in front of it.
  const QDateTime hour = s.value(9).toDateTime();
  f.IntervalHour = hour.isValid() ? hour.time() : QTime(0, 0);
  const int months = s.value(10).toInt();
  const int days = s.value(11).toInt();
  // The reverse of MonthMask and WeekdayMask: 2049 sets Months[0] and Months[11] and clears the
  // rest.
  for (size_t i = 0; i < f.Months.size(); ++i) f.Months[i] = (months >> i) & 1;
  for (size_t i = 0; i < f.Days.size(); ++i) f.Days[i] = (days >> i) & 1;
  // SaveSchedule leaves this column NULL for an alarm schedule; reading it as a crosspoint gives
  // the action combo a valid index.
  f.ObjectType = s.value(12).isNull() ? sokCrosspoint : s.value(12).toInt();
  f.IsAlarm = s.value(14).toInt() != 0;
  QSqlQuery o = OpenSql(book,
                        QStringLiteral("SELECT InputGroup, InputLine, OutputGroup, OutputLine, Connected, Protect, "
                                       "IdSalvoGroup, IdSalvo, IdMacroGroup, IdMacro, IdIOResource FROM ScheduleObject "
                                       "WHERE IdObject = ?"),
                        {s.value(13)});
  // A NULL IdObject ends up here as well, since a comparison with NULL matches no row in SQL.
  if (!o.next()) {
    qCWarning(lcBookEdit) << "schedule" << idSchedule << "has no action row";
    return f;
  }
  f.InputGroup = IdOf(o.value(0));
  f.InputLine = IdOf(o.value(1));
  f.OutputGroup = IdOf(o.value(2));
  f.OutputLine = IdOf(o.value(3));
  // The NULL defaults are indexes into the dialog's choices: 1 is "Connect" for the crosspoint
  // action and 2 is "No Change" for the protection.
  f.Connected = o.value(4).isNull() ? 1 : o.value(4).toInt();
  f.Protect = o.value(5).isNull() ? 2 : o.value(5).toInt();
  f.SalvoGroup = IdOf(o.value(6));
  f.Salvo = IdOf(o.value(7));
  // The Connected column serves salvos too: 1 is a take, and anything else, NULL included, is
  // shown as "Disconnect".
  f.SalvoTake = o.value(4).toInt() == 1;
  f.MacroGroup = IdOf(o.value(8));
  f.Macro = IdOf(o.value(9));
  f.IOResource = IdOf(o.value(10));
  return f;
}

// A negative idSchedule inserts a new schedule, any other updates the existing one. On success
// idSchedule holds the id of the stored row; on failure it is left as it was and the caller shows
// the error text.
bool SaveSchedule(const QSqlDatabase& book, int& idSchedule, const TScheduleFields& f, QString& error) {
  // The action's fields: those of the chosen kind, the others empty; an
  // alarm schedule has none.
  QVariantList object(11);
  // The eleven values are bound by position and must stand in the order of objectColumns below.
  // They start out empty, so for an alarm schedule, or a kind not listed here, all the action
  // columns are cleared.
  if (!f.IsAlarm) {
    switch (f.ObjectType) {
      case sokCrosspoint:
        object = {QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  IdOrNull(f.InputGroup),
                  IdOrNull(f.InputLine),
                  IdOrNull(f.OutputGroup),
                  IdOrNull(f.OutputLine),
                  f.Connected,
                  f.Protect,
                  QVariant()};
        break;
      case sokSalvo:
        // Salvos share the Connected column with crosspoints, but use just 1 for connect and 0 for
        // disconnect.
        object = {IdOrNull(f.SalvoGroup),
                  IdOrNull(f.Salvo),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  QVariant(),
                  f.SalvoTake ? 1 : 0,
                  QVariant(),
                  QVariant()};
        break;
      case sokMacro:
        object = {QVariant(),        QVariant(), IdOrNull(f.MacroGroup),
                  IdOrNull(f.Macro), QVariant(), QVariant(),
                  QVariant(),        QVariant(), QVariant(),
                  QVariant(),        QVariant()};
        break;
      case sokGPO:
        // Kept as it was read: the GPIO resource is the whole action.
        object[10] = IdOrNull(f.IOResource);
        break;
    }
  }
  // A column added or moved here needs the same change in each list built above, or values land in
  // the wrong columns.
  const QString objectColumns = QStringLiteral(
      "IdSalvoGroup = ?, IdSalvo = ?, IdMacroGroup = ?, IdMacro = ?, InputGroup = ?, InputLine = ?, "
      "OutputGroup = ?, OutputLine = ?, Connected = ?, Protect = ?, IdIOResource = ?");
  // The order follows scheduleColumns from isAlarm on; IdObject is put in front at the calls, once
  // it is known. The alarm flag is written as -1, which LoadSchedule accepts because it tests for
  // non-zero. Names are cut to the 30 characters given to the edits, a macro gets its start time
  // as its end, and the day before IntervalHour is a filler dropped on loading.
  const QVariantList schedule{
      f.IsAlarm ? -1 : 0,  f.Name.left(30),     f.Alias.left(30),
      f.ValidStart,        f.ActionStart,       f.ObjectType == sokMacro ? f.ActionStart : f.ActionEnd,
      f.TimerType,         f.IntervalDay,       QDateTime(QDate(1899, 12, 30), f.IntervalHour),
      MonthMask(f.Months), WeekdayMask(f.Days), f.IsAlarm ? QVariant() : QVariant(f.ObjectType),
      f.ConflictAction,    f.ValidEnd()};
  const QString scheduleColumns = QStringLiteral(
      "IdObject = ?, isAlarm = ?, Name = ?, Alias = ?, ValidStartTime = ?, ActionStartTime = ?, ActionEndTime = ?, "
      "TimerType = ?, IntervalDay = ?, IntervalHour = ?, Monthly = ?, Weekday = ?, ObjectType = ?, "
      "ConflictAction = ?, ValidEndTime = ?");
  // The work is done on a copy: if an insert fails halfway, the caller's id stays negative and the
  // next attempt inserts again instead of updating a row that was rolled back.
  int id = idSchedule;
  const bool ok = InBookTransaction(
      book,
      [&] {
        // Empty rows are inserted and then filled by UPDATE, so the same column lists serve new
        // and existing schedules. The action row comes first because the schedule row has to store
        // its IdObject.
        if (id < 0) {
          ExecSql(book, QStringLiteral("INSERT INTO ScheduleObject (IdObject) VALUES (NULL)"));
          // Must be read before the next INSERT, as SQLite keeps the latest row id of the
          // connection only.
          const int idObject = SqlValue(book, QStringLiteral("SELECT last_insert_rowid()")).toInt();
          ExecSql(book,
                  QStringLiteral("UPDATE ScheduleObject SET ") + objectColumns + QStringLiteral(" WHERE IdObject = ?"),
                  object + QVariantList{idObject});
          ExecSql(book, QStringLiteral("INSERT INTO Schedule (IdSchedule) VALUES (NULL)"));
          id = SqlValue(book, QStringLiteral("SELECT last_insert_rowid()")).toInt();
          ExecSql(book,
                  QStringLiteral("UPDATE Schedule SET ") + scheduleColumns + QStringLiteral(" WHERE IdSchedule = ?"),
                  QVariantList{idObject} + schedule + QVariantList{id});
          return;
        }
        // An UPDATE whose WHERE matches nothing is no error in SQL. Without this check and the
        // next one, a schedule deleted in the meantime, or one without its action row, would
        // appear saved while the edit was lost.
        const QVariant idObject =
            SqlValue(book, QStringLiteral("SELECT IdObject FROM Schedule WHERE IdSchedule = ?"), {id});
        if (!idObject.isValid())
          throw EDatabaseError(Translate(QStringLiteral("The schedule does not exist any more.")));
        if (SqlValue(book, QStringLiteral("SELECT count(*) FROM ScheduleObject WHERE IdObject = ?"), {idObject})
                .toInt() == 0)
          throw EDatabaseError(Translate(QStringLiteral("The action of the schedule is missing in the book.")));
        ExecSql(book,
                QStringLiteral("UPDATE ScheduleObject SET ") + objectColumns + QStringLiteral(" WHERE IdObject = ?"),
                object + QVariantList{idObject});
        ExecSql(book,
                QStringLiteral("UPDATE Schedule SET ") + scheduleColumns + QStringLiteral(" WHERE IdSchedule = ?"),
                QVariantList{idObject} + schedule + QVariantList{id});
      },
      error);
  // The new id is handed out only once the transaction has succeeded.
  if (ok) idSchedule = id;
  return ok;
}

// ---- TfmLVCScheduleSettings --------------------------------------------------

namespace {

// Callers store the index of the chosen text, so the order of the texts matters and must not be
// changed for looks. The parent may be null for fields that the page helper places later.
QComboBox* Choice(QWidget* parent, const QStringList& texts) {
  auto* combo = new QComboBox(parent);
  for (const QString& t : texts) combo->addItem(Translate(t));
  return combo;
}

QDateEdit* DateEdit(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  return edit;
}

// Opens the calendar of an empty date edit on the month of another date
// (today when that has none) rather than on the empty date's own.
class TCalendarPage : public QObject {
 public:
  // The filter is a child of the edit and is deleted with it, so the code that creates it need not
  // keep the pointer.
  TCalendarPage(QDateEdit* edit, const QDateEdit* from) : QObject(edit), edit_(edit), from_(from) {
    // Qt has a calendar widget here only when the calendar popup is switched on, which DateEdit
    // does before this object is made.
    edit->calendarWidget()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == edit_->calendarWidget() && edit_->date() == kNoDate) {
      // With a start of 15/03/2024 and an empty end, the end's calendar opens on March 2024
      // instead of January 1900. The edit's own date is not changed by this.
      const QDate month = from_->date() != kNoDate ? from_->date() : QDate::currentDate();
      edit_->calendarWidget()->setCurrentPage(month.year(), month.month());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDateEdit* edit_;
  const QDateEdit* from_;
};

// A date edit that may stay empty (shown blank); its calendar opens on the
// month of From.
QDateEdit* EmptyDateEdit(QWidget* parent, const QDateEdit* from) {
  QDateEdit* edit = DateEdit(parent);
  // Qt shows the special text in place of the minimum value, so the empty date has to be the
  // minimum. The text is a space because an empty one would switch the feature off.
  edit->setMinimumDate(kNoDate);
  edit->setSpecialValueText(QStringLiteral(" "));
  new TCalendarPage(edit, from);
  return edit;
}

// A balloon hint on a control of the dialog: its title in bold, the text
// and a button that closes it; it closes by itself after a while.
QFrame* ShowBalloonTip(QWidget* dialog, QWidget* control, const TScheduleBalloon& balloon,
                       const std::vector<QPointer<QFrame>>& shown) {
  // The frame is a child of the dialog but in none of its layouts, so it floats above the controls
  // and is placed by hand below.
  auto* tip = new QFrame(dialog);
  tip->setObjectName(QStringLiteral("balloon"));
  tip->setFrameShape(QFrame::Box);
  tip->setAutoFillBackground(true);
  QPalette palette = tip->palette();
  palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
  palette.setColor(QPalette::WindowText, Qt::black);
  tip->setPalette(palette);
  // The title goes into markup, so it is escaped first; otherwise a "<" in it would be read as a
  // tag.
  auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(balloon.Title.toHtmlEscaped()), tip);
  title->setObjectName(QStringLiteral("title"));
  auto* text = new QLabel(balloon.Text, tip);
  text->setObjectName(QStringLiteral("text"));
  auto* close = new QToolButton(tip);
  close->setObjectName(QStringLiteral("close"));
  close->setText(QStringLiteral("\u00D7"));
  close->setAutoRaise(true);
  // Clicking the button leaves the focus in the field the user is about to correct.
  close->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QGridLayout(tip);
  layout->setContentsMargins(6, 3, 3, 6);
  layout->addWidget(title, 0, 0);
  layout->addWidget(close, 0, 1, Qt::AlignRight | Qt::AlignTop);
  layout->addWidget(text, 1, 0, 1, 2);
  // Closing hides the frame and does not delete it; BalloonTips therefore filters by visibility.
  QObject::connect(close, &QToolButton::clicked, tip, &QWidget::hide);
  // The size must be settled before the placement below, which computes with it.
  tip->adjustSize();
  // A text wider than the dialog wraps within it.
  if (tip->width() > dialog->width() && dialog->width() > 0) {
    text->setWordWrap(true);
    tip->resize(dialog->width(), tip->heightForWidth(dialog->width()));
  }
  // Under its control, below any balloon shown before it that it would
  // cover; above the control when the dialog has no room under it.
  QPoint at = control->mapTo(dialog, QPoint(0, control->height()));
  QRect place(at, tip->size());
  // Walks the earlier balloons in the order they were shown and moves down past each one it meets:
  // if one covers rows 100 to 139, this one starts at 140. Entries already deleted are null and
  // skipped.
  for (const QPointer<QFrame>& other : shown)
    if (other && other->geometry().intersects(place)) place.moveTop(other->geometry().bottom() + 1);
  if (place.bottom() > dialog->height()) place.moveBottom(control->mapTo(dialog, QPoint(0, 0)).y() - 1);
  // Keeps the balloon within the width: in a dialog of 400, a balloon of 250 for a control at 300
  // starts at 150. The inner max keeps the upper limit from falling below 0, which std::clamp does
  // not allow.
  place.moveLeft(std::clamp(place.left(), 0, std::max(dialog->width() - place.width(), 0)));
  tip->setGeometry(place);
  tip->show();
  tip->raise();
  // The tip is also the timer's context, so the call is dropped if the tip is deleted before the
  // time is up.
  QTimer::singleShot(kBalloonMs, tip, &QWidget::hide);
  return tip;
}

QTimeEdit* TimeEdit(QWidget* parent) {
  auto* edit = new QTimeEdit(parent);
  edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  return edit;
}

// Gives -1 when nothing is selected or the row carries no TObjectID, the same "no id" value that
// IdOrNull turns into NULL.
int ComboId(const QComboBox* combo) {
  const QVariant data = combo->currentData();
  return combo->currentIndex() >= 0 && data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : -1;
}

// Turns the placeholder back into an invalid date, so that the checks see a missing date and not
// one in 1900.
QDate DateOf(const QDateEdit* edit) { return edit->date() == kNoDate ? QDate() : edit->date(); }

}  // namespace

// Any negative id means a new schedule. The steps depend on their order: the lists are filled
// before stored items are selected in them, and the editing rules are connected after the values
// are in place, so that loading does not set them off.
TfmLVCScheduleSettings::TfmLVCScheduleSettings(TdmBook& book, int idSchedule, bool readOnly, bool alarmMode,
                                               QWidget* parent)
    : QDialog(parent), book_(book), id_(idSchedule < 0 ? -1 : idSchedule), readOnly_(readOnly), alarmMode_(alarmMode) {
  setObjectName(QStringLiteral("fmLVCScheduleSettings"));
  setWindowTitle(Translate(QStringLiteral("Schedule Settings")));
  TScheduleFields f;
  if (id_ >= 0) {
    f = LoadSchedule(book.Book(), id_);
  } else {
    // A new schedule: now, no valid end date, conflict "Cancel".
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped because the edits show whole seconds. With the three times equal, a
    // new schedule starts with an action that neither ends before it begins nor begins before the
    // valid period.
    f.ActionStart = f.ActionEnd = f.ValidStart =
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    f.IsAlarm = alarmMode;
  }

  lbTitle = new QLabel(this);
  lbAlarmNote = new QLabel(Translate(QStringLiteral("This schedule is defined for alarm use. When associated with an "
                                                    "alarm it will define the alarm monitoring time.")),
                           this);
  lbAlarmNote->setWordWrap(true);
  lbAlarmNote->setVisible(alarmMode);
  paIdent = new QWidget(this);
  edName = new QLineEdit(paIdent);
  edAlias = new QLineEdit(paIdent);
  SetBookNameEdit(edName, 30);
  SetBookNameEdit(edAlias, 30);

  // The action.
  paAction = new QWidget(paIdent);
  // The index plus one is the ObjectType, and the same index picks the page in pgAction. The pages
  // below must be added in this order.
  cbAction = Choice(paAction, {QStringLiteral("Cross Point"), QStringLiteral("Salvo"), QStringLiteral("Macro")});
  pgAction = new QStackedWidget(paAction);
  // Takes over fields created without a parent and adds them as one form page; the order of the
  // calls gives the page index.
  auto page = [this](const std::vector<std::pair<QString, QWidget*>>& rows) {
    auto* w = new QWidget(pgAction);
    auto* form = new QFormLayout(w);
    for (const auto& [label, field] : rows) {
      field->setParent(w);
      form->addRow(Translate(label), field);
    }
    pgAction->addWidget(w);
  };
  cbInputGroup = new QComboBox;
  cbInputLine = new QComboBox;
  cbOutputGroup = new QComboBox;
  cbOutputLine = new QComboBox;
  // The index is stored as it is in Connected: 0 disconnects, 1 connects, 2 leaves the crosspoint
  // alone.
  cbCrossAction =
      Choice(nullptr, {QStringLiteral("Disconnect"), QStringLiteral("Connect"), QStringLiteral("No Change")});
  cbProtect = Choice(nullptr, {QStringLiteral("Unprotect"), QStringLiteral("Protect"), QStringLiteral("No Change")});
  page({{QStringLiteral("Input Group"), cbInputGroup},
        {QStringLiteral("Input Line"), cbInputLine},
        {QStringLiteral("Output Group"), cbOutputGroup},
        {QStringLiteral("Output Line"), cbOutputLine},
        {QStringLiteral("Crosspoint Action"), cbCrossAction},
        {QStringLiteral("Protect"), cbProtect}});
  cbSalvoGroup = new QComboBox;
  cbSalvo = new QComboBox;
  // Here "Connect" comes first, the other way round from the crosspoint choice, so Show and Fields
  // translate between index 0 and SalvoTake.
  cbSalvoAction = Choice(nullptr, {QStringLiteral("Connect"), QStringLiteral("Disconnect")});
  page({{QStringLiteral("Salvo Group"), cbSalvoGroup},
        {QStringLiteral("Salvo"), cbSalvo},
        {QStringLiteral("Salvo Action"), cbSalvoAction}});
  cbMacroGroup = new QComboBox;
  cbMacro = new QComboBox;
  page({{QStringLiteral("Macro Group"), cbMacroGroup}, {QStringLiteral("Macro"), cbMacro}});
  // A GPO action is shown, not chosen: its choice and page are there only
  // while the schedule holds one (Show adds the choice).
  lbGPOResource = new QLabel;
  page({{QStringLiteral("GPIO Resource"), lbGPOResource}});
  // The action's page takes the height of its own fields only, not that of
  // the tallest page, so that no empty block stands under a short one.
  auto fitAction = [this] {
    // The stacked layout sizes itself by its largest page but leaves out pages whose policy is
    // Ignored, so just the current page counts.
    for (int i = 0; i < pgAction->count(); ++i) {
      const QSizePolicy::Policy policy = i == pgAction->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
      pgAction->widget(i)->setSizePolicy(policy, policy);
    }
    pgAction->updateGeometry();
  };
  connect(pgAction, &QStackedWidget::currentChanged, this, fitAction);
  // Nor does it take a share of the room the dialog has to spare: a short
  // page left in the height of a tall one would stand over an empty block.
  pgAction->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* actionLayout = new QVBoxLayout(paAction);
  actionLayout->setContentsMargins(0, 0, 0, 0);
  actionLayout->addWidget(cbAction);
  actionLayout->addWidget(pgAction);
  // An alarm schedule carries no action: the choice is hidden and SaveSchedule clears the action
  // columns.
  paAction->setVisible(!alarmMode);

  // Times.
  paActionTime = new QGroupBox(Translate(QStringLiteral("Action Time")), paIdent);
  edStartDate = DateEdit(paActionTime);
  edStartTime = TimeEdit(paActionTime);
  edEndDate = EmptyDateEdit(paActionTime, edStartDate);
  edEndTime = TimeEdit(paActionTime);
  auto* actionTime = new QGridLayout(paActionTime);
  actionTime->addWidget(new QLabel(Translate(QStringLiteral("Start")), paActionTime), 0, 0);
  actionTime->addWidget(edStartDate, 0, 1);
  actionTime->addWidget(edStartTime, 0, 2);
  actionTime->addWidget(new QLabel(Translate(QStringLiteral("End")), paActionTime), 1, 0);
  actionTime->addWidget(edEndDate, 1, 1);
  actionTime->addWidget(edEndTime, 1, 2);
  paValid = new QGroupBox(Translate(QStringLiteral("Valid Time")), paIdent);
  edValidStartDate = DateEdit(paValid);
  edValidStartTime = TimeEdit(paValid);
  edValidEndDate = EmptyDateEdit(paValid, edValidStartDate);
  edValidEndTime = TimeEdit(paValid);
  auto* validTime = new QGridLayout(paValid);
  validTime->addWidget(new QLabel(Translate(QStringLiteral("Start")), paValid), 0, 0);
  validTime->addWidget(edValidStartDate, 0, 1);
  validTime->addWidget(edValidStartTime, 0, 2);
  validTime->addWidget(new QLabel(Translate(QStringLiteral("End")), paValid), 1, 0);
  validTime->addWidget(edValidEndDate, 1, 1);
  validTime->addWidget(edValidEndTime, 1, 2);

  // Recurrence.
  tsTimer = new QTabWidget(paIdent);
  auto* simple = new QWidget;
  edDays = new QSpinBox(simple);
  edDays->setRange(0, 9999);
  edHour = TimeEdit(simple);
  auto* simpleForm = new QFormLayout(simple);
  simpleForm->addRow(Translate(QStringLiteral("Days")), edDays);
  simpleForm->addRow(Translate(QStringLiteral("Hour")), edHour);
  // The tab index plus one is the TimerType, so the three tabs must keep this order.
  tsTimer->addTab(simple, Translate(QStringLiteral("Simple")));
  auto* monthly = new QWidget;
  auto* monthGrid = new QGridLayout(monthly);
  for (int m = 0; m < 12; ++m) {
    // The C locale gives English names whatever the system language. Four boxes go in a row:
    // September, m = 8, stands in row 2, column 0.
    cbMonths[static_cast<size_t>(m)] = new QCheckBox(QLocale::c().standaloneMonthName(m + 1), monthly);
    monthGrid->addWidget(cbMonths[static_cast<size_t>(m)], m / 4, m % 4);
  }
  tsTimer->addTab(monthly, Translate(QStringLiteral("Monthly")));
  auto* weekly = new QWidget;
  auto* dayGrid = new QGridLayout(weekly);
  for (int d = 0; d < 7; ++d) {
    // Qt numbers the days from Monday = 1, so cbDays[0] is Monday and cbDays[5] is Saturday. The
    // same index is the bit in WeekdayMask.
    cbDays[static_cast<size_t>(d)] = new QCheckBox(QLocale::c().standaloneDayName(d + 1), weekly);
    dayGrid->addWidget(cbDays[static_cast<size_t>(d)], d / 4, d % 4);
  }
  tsTimer->addTab(weekly, Translate(QStringLiteral("Days of Week")));

  // The index is the ConflictAction value itself, from 0 to 2.
  cbConflict = Choice(paIdent, {ScheduleModeText(0), ScheduleModeText(1), ScheduleModeText(2)});
  cbConflict->setItemData(0,
                          Translate(QStringLiteral("Task is executed and takes into count protections, priority, etc")),
                          Qt::ToolTipRole);
  cbConflict->setItemData(1, Translate(QStringLiteral("If any lock is found does not execute")), Qt::ToolTipRole);
  cbConflict->setItemData(2, Translate(QStringLiteral("Execute action as it is. Overriding levels, etc")),
                          Qt::ToolTipRole);

  auto* ident = new QFormLayout(paIdent);
  ident->addRow(Translate(QStringLiteral("Name")), edName);
  ident->addRow(Translate(QStringLiteral("Description")), edAlias);
  ident->addRow(paAction);
  ident->addRow(paActionTime);
  ident->addRow(paValid);
  ident->addRow(tsTimer);
  ident->addRow(Translate(QStringLiteral("On Conflict")), cbConflict);

  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbTitle);
  layout->addWidget(lbAlarmNote);
  layout->addWidget(paIdent, 1);
  layout->addLayout(buttons);

  // The lists: each kind's groups, then the items of the chosen group.
  auto groups = [&book](QComboBox* combo, void (TdmBook::*open)()) {
    // A failed read is logged and leaves the dialog usable, with this list missing its groups.
    try {
      (book.*open)();
      // The combo is filled right after its own open call, because the groups of all four kinds
      // are read from the same data set.
      FillComboByGroup(book.Book(), nullptr, *combo, *book.DataSet(QStringLiteral("qryWorkingGroup")));
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "working groups not read:" << e.Message();
    }
  };
  groups(cbInputGroup, &TdmBook::OpenInputLineGroups);
  groups(cbOutputGroup, &TdmBook::OpenOutputLineGroups);
  groups(cbSalvoGroup, &TdmBook::OpenSalvoGroups);
  groups(cbMacroGroup, &TdmBook::OpenMacroGroups);
  try {
    book.OpenAllGroups();
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "working groups not read:" << e.Message();
  }
  // FillItems binds IdWorkingGroup. Membership is tested with a subquery and not a join, so a line
  // appears once even if several rows link it to the group.
  const QString inputs = QStringLiteral(
      "SELECT L.IdLogicLine, L.Name FROM LogicLines L WHERE L.IdLogicLineType IN (1, 3, 4, 8, 9) AND L.IdLogicLine IN "
      "(SELECT IdLogicLine FROM LogicLinesWG WHERE IdWorkingGroup = :IdWorkingGroup) ORDER BY L.Name");
  const QString outputs = QStringLiteral(
      "SELECT L.IdLogicLine, L.Name FROM LogicLines L WHERE L.IdLogicLineType > 1 AND L.IdLogicLine IN "
      "(SELECT IdLogicLine FROM LogicLinesWG WHERE IdWorkingGroup = :IdWorkingGroup) ORDER BY L.Name");
  // Used when the user picks another output group. The first fill and the selection of a stored
  // output use the wider list above, so a stored line of type 9 can still be found and shown.
  const QString outputsNoTest = QStringLiteral(
      "SELECT L.IdLogicLine, L.Name FROM LogicLines L WHERE L.IdLogicLineType > 1 AND L.IdLogicLineType <> 9 AND "
      "L.IdLogicLine IN (SELECT IdLogicLine FROM LogicLinesWG WHERE IdWorkingGroup = :IdWorkingGroup) ORDER BY L.Name");
  const QString salvos = QStringLiteral(
      "SELECT S.IdSalvo, S.Name, S.IdAccessProfile FROM Salvos S WHERE S.IdSalvo IN "
      "(SELECT IdSalvo FROM SalvosWG WHERE IdWorkingGroup = :IdWorkingGroup) ORDER BY S.Name");
  const QString macros = QStringLiteral(
      "SELECT M.IdMacro, M.Name, M.IdAccessProfile FROM Macros M WHERE M.IdMacro IN "
      "(SELECT IdMacro FROM MacrosWG WHERE IdWorkingGroup = :IdWorkingGroup) ORDER BY M.Name");
  // This first fill is what a new schedule starts with; for an existing one the lists are filled
  // again below, from its stored groups.
  FillItems(cbInputGroup, cbInputLine, QStringLiteral("qryInputLinesSchedule"), inputs);
  FillItems(cbOutputGroup, cbOutputLine, QStringLiteral("qryOutputLinesSchedule"), outputs);
  FillItems(cbSalvoGroup, cbSalvo, QStringLiteral("qrySalvosLVC"), salvos);
  FillItems(cbMacroGroup, cbMacro, QStringLiteral("qryMacrosLVC"), macros);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so the
  // selections made by code below have to fill the items themselves. The SQL texts are captured by
  // value, since the locals are gone when the handlers run.
  connect(cbInputGroup, &QComboBox::activated, this,
          [=, this] { FillItems(cbInputGroup, cbInputLine, QStringLiteral("qryInputLinesSchedule"), inputs); });
  connect(cbOutputGroup, &QComboBox::activated, this,
          [=, this] { FillItems(cbOutputGroup, cbOutputLine, QStringLiteral("qryOutputLines"), outputsNoTest); });
  connect(cbSalvoGroup, &QComboBox::activated, this,
          [=, this] { FillItems(cbSalvoGroup, cbSalvo, QStringLiteral("qrySalvosLVC"), salvos); });
  connect(cbMacroGroup, &QComboBox::activated, this,
          [=, this] { FillItems(cbMacroGroup, cbMacro, QStringLiteral("qryMacrosLVC"), macros); });

  // Sets everything except the group and item combos, which are selected just below for an
  // existing schedule.
  Show(f);
  if (id_ >= 0) {
    auto select = [this](QComboBox* group, int idGroup, QComboBox* items, int idItem, const QString& name,
                         const QString& sql) {
      // The group must be selected first: FillItems reads its id, and the stored item can be found
      // only in the list of that group.
      group->setCurrentIndex(FindComboItemById(*group, idGroup));
      FillItems(group, items, name, sql);
      items->setCurrentIndex(FindComboItemById(*items, idItem));
    };
    select(cbInputGroup, f.InputGroup, cbInputLine, f.InputLine, QStringLiteral("qryInputLinesSchedule"), inputs);
    select(cbOutputGroup, f.OutputGroup, cbOutputLine, f.OutputLine, QStringLiteral("qryOutputLinesSchedule"), outputs);
    select(cbSalvoGroup, f.SalvoGroup, cbSalvo, f.Salvo, QStringLiteral("qrySalvosLVC"), salvos);
    select(cbMacroGroup, f.MacroGroup, cbMacro, f.Macro, QStringLiteral("qryMacrosLVC"), macros);
  }

  // Rules while editing.
  connect(cbAction, &QComboBox::currentIndexChanged, this, [this](int index) {
    pgAction->setCurrentIndex(index);
    ApplyMacroRule();
  });
  // While a macro is chosen, its end has to follow each change of the start.
  connect(edStartDate, &QDateEdit::dateChanged, this, [this] { ApplyMacroRule(); });
  connect(edStartTime, &QTimeEdit::timeChanged, this, [this] { ApplyMacroRule(); });
  // Days and hour exclude each other, as IntervalSeconds uses one of them. Setting the days to 0
  // calls the handler below, which returns at once for 0 and so leaves the hour just entered
  // alone.
  connect(edHour, &QTimeEdit::timeChanged, this, [this] { edDays->setValue(0); });
  connect(edDays, &QSpinBox::valueChanged, this, [this](int days) {
    if (days == 0) return;
    // Clearing the hour here is not a change of the hour by the user.
    const QSignalBlocker quiet(edHour);
    edHour->setTime(QTime(0, 0));
  });
  // The loaded values were set before the handlers existed, so the rule is applied once by hand.
  ApplyMacroRule();
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (readOnly) {
    // Disabling the panel disables everything inside it, the tab bar too, so the tabs of the other
    // timer types are hidden as they could not be opened anyway.
    paIdent->setEnabled(false);
    for (int i = tsTimer->count() - 1; i >= 0; --i)
      if (i != tsTimer->currentIndex()) tsTimer->setTabVisible(i, false);
    // OK just closes a read-only dialog, so a second button would have nothing different to do.
    btCancel->setVisible(false);
  }
  // A schedule that uses the first page causes no page change and hence no signal, so the first
  // fit is made directly.
  fitAction();
  edName->setFocus();
}

// Fills the items for the group currently selected. Without a selected group the parameter is -1.
void TfmLVCScheduleSettings::FillItems(QComboBox* group, QComboBox* items, const QString& name, const QString& sql) {
  TBookDataSet query(name, sql);
  query.SetParam(QStringLiteral("IdWorkingGroup"), ComboId(group));
  try {
    FillComboByGroup(book_.Book(), group, *items, query);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "schedule list" << name << "not read:" << e.Message();
    // Leaving the old entries would offer items of the previous group under the new one.
    items->clear();
  }
}

// The counterpart of Fields. Stored numbers outside a combo's or tab's range are clamped to the
// nearest choice, so odd data still gives a valid index.
void TfmLVCScheduleSettings::Show(const TScheduleFields& f) {
  lbTitle->setText(QStringLiteral("< %1 >").arg(f.Name));
  edName->setText(f.Name);
  edAlias->setText(f.Alias);
  // The label shows just the name, so the id is kept here for Fields to hand back on saving.
  gpoResource_ = f.ObjectType == sokGPO ? f.IOResource : -1;
  if (f.ObjectType == sokGPO && !f.IsAlarm) {
    // The length test keeps a repeated call from adding the choice twice.
    if (cbAction->count() < sokGPO) cbAction->addItem(Translate(QStringLiteral("GPO Activation")));
    QString name;
    try {
      name = SqlValue(book_.Book(), QStringLiteral("SELECT Name FROM LogicIOResources WHERE IdLogicIOResource = ?"),
                      {f.IOResource})
                 .toString();
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "the GPIO resource of schedule" << id_ << "not read:" << e.Message();
    }
    // Covers both a failed read and a missing row. Only the text is replaced; the id stays in
    // gpoResource_ and is saved unchanged.
    if (name.isEmpty()) {
      qCWarning(lcBookEdit) << "schedule" << id_ << "fires GPIO resource" << f.IOResource << "which the book lacks";
      name = Translate(QStringLiteral("(not in the book)"));
    }
    lbGPOResource->setText(name);
  }
  // ObjectType 2 selects index 1. The upper limit is the current number of choices, so the GPO
  // choice has to be added before this line.
  cbAction->setCurrentIndex(std::clamp(f.ObjectType, 1, cbAction->count()) - 1);
  // Set directly because the handler that ties the page to the choice is not connected yet while
  // the constructor loads the values.
  pgAction->setCurrentIndex(cbAction->currentIndex());
  tsTimer->setCurrentIndex(std::clamp(f.TimerType, 1, 3) - 1);
  edStartDate->setDate(f.ActionStart.date());
  edStartTime->setTime(f.ActionStart.time());
  // An action without an end shows a blank date, which Fields turns back into an invalid end.
  edEndDate->setDate(f.ActionEnd.isValid() ? f.ActionEnd.date() : kNoDate);
  edEndTime->setTime(f.ActionEnd.isValid() ? f.ActionEnd.time() : QTime(0, 0));
  edValidStartDate->setDate(f.ValidStart.date());
  edValidStartTime->setTime(f.ValidStart.time());
  edValidEndDate->setDate(f.ValidEndDate.isValid() ? f.ValidEndDate : kNoDate);
  edValidEndTime->setTime(f.ValidEndTime);
  cbConflict->setCurrentIndex(std::clamp(f.ConflictAction, 0, 2));
  edHour->setTime(f.IntervalHour);
  edDays->setValue(f.IntervalDay);
  for (size_t i = 0; i < cbMonths.size(); ++i) cbMonths[i]->setChecked(f.Months[i]);
  for (size_t i = 0; i < cbDays.size(); ++i) cbDays[i]->setChecked(f.Days[i]);
  cbCrossAction->setCurrentIndex(std::clamp(f.Connected, 0, 2));
  cbProtect->setCurrentIndex(std::clamp(f.Protect, 0, 2));
  cbSalvoAction->setCurrentIndex(f.SalvoTake ? 0 : 1);
}

// A macro has a start but no duration of its own, so its end is locked and copied from the start.
// Changing to another action unlocks the end, which then still holds the copied values.
void TfmLVCScheduleSettings::ApplyMacroRule() {
  const bool macro = cbAction->currentIndex() == sokMacro - 1;
  edEndDate->setEnabled(!macro);
  edEndTime->setEnabled(!macro);
  if (!macro) return;
  // Date and time are written only when they differ, which avoids needless change signals.
  if (edEndDate->date() != edStartDate->date()) edEndDate->setDate(edStartDate->date());
  if (edEndTime->time() != edStartTime->time()) edEndTime->setTime(edStartTime->time());
}

// Reads every page and tab, including those not in view. SaveSchedule later keeps the action
// fields that belong to ObjectType.
TScheduleFields TfmLVCScheduleSettings::Fields() const {
  TScheduleFields f;
  f.Name = edName->text();
  f.Alias = edAlias->text();
  f.ActionStart = QDateTime(edStartDate->date(), edStartTime->time());
  const QDate endDate = DateOf(edEndDate);
  // The time beside a blank date is ignored, so the end is invalid as a whole and not a moment in
  // 1900.
  f.ActionEnd = endDate.isValid() ? QDateTime(endDate, edEndTime->time()) : QDateTime();
  f.ValidStart = QDateTime(edValidStartDate->date(), edValidStartTime->time());
  f.ValidEndDate = DateOf(edValidEndDate);
  f.ValidEndTime = f.ValidEndDate.isValid() ? edValidEndTime->time() : QTime(0, 0);
  f.TimerType = tsTimer->currentIndex() + 1;
  f.IntervalDay = edDays->value();
  f.IntervalHour = edHour->time();
  for (size_t i = 0; i < cbMonths.size(); ++i) f.Months[i] = cbMonths[i]->isChecked();
  for (size_t i = 0; i < cbDays.size(); ++i) f.Days[i] = cbDays[i]->isChecked();
  f.ObjectType = cbAction->currentIndex() + 1;
  f.ConflictAction = cbConflict->currentIndex() < 0 ? 1 : cbConflict->currentIndex();
  // The flag comes from the mode the dialog was opened in, not from the loaded row.
  f.IsAlarm = alarmMode_;
  f.InputGroup = ComboId(cbInputGroup);
  f.InputLine = ComboId(cbInputLine);
  f.OutputGroup = ComboId(cbOutputGroup);
  f.OutputLine = ComboId(cbOutputLine);
  f.Connected = cbCrossAction->currentIndex();
  f.Protect = cbProtect->currentIndex();
  f.SalvoGroup = ComboId(cbSalvoGroup);
  f.Salvo = ComboId(cbSalvo);
  f.SalvoTake = cbSalvoAction->currentIndex() == 0;
  f.MacroGroup = ComboId(cbMacroGroup);
  f.Macro = ComboId(cbMacro);
  // Changing from GPO to another action drops the resource; going back to GPO brings it back, as
  // gpoResource_ is kept.
  f.IOResource = f.ObjectType == sokGPO ? gpoResource_ : -1;
  return f;
}

// Turns the control named by a check into the widget its balloon points at, which keeps
// ValidateSchedule free of widgets.
QWidget* TfmLVCScheduleSettings::BalloonControl(TScheduleBalloon::TControl control) const {
  switch (control) {
    case TScheduleBalloon::bcName:
      return edName;
    case TScheduleBalloon::bcValidEnd:
      return edValidEndDate;
    case TScheduleBalloon::bcActionEnd:
      return edEndDate;
    case TScheduleBalloon::bcValidPanel:
      return paValid;
    case TScheduleBalloon::bcOctober:
      // The array counts from 0, so index 9 is October, in the last row of the month grid.
      return cbMonths[9];
    case TScheduleBalloon::bcSaturday:
      return cbDays[5];
    case TScheduleBalloon::bcDays:
      return edDays;
    case TScheduleBalloon::bcActionPanel:
      return paActionTime;
  }
  // Reached just for a value outside the cases above; the name field then stands in, so callers
  // get a widget and not null.
  return edName;
}

// Reports the balloons the user can see now, leaving out those closed by hand, timed out or
// already deleted.
std::vector<QFrame*> TfmLVCScheduleSettings::BalloonTips() const {
  std::vector<QFrame*> out;
  for (const QPointer<QFrame>& tip : balloonTips_)
    if (tip && tip->isVisible()) out.push_back(tip);
  return out;
}

// Deletion is left to the event loop, but the list is emptied at once, so new balloons are not
// moved aside for old ones.
void TfmLVCScheduleSettings::CloseBalloons() {
  for (const QPointer<QFrame>& tip : balloonTips_)
    if (tip) tip->deleteLater();
  balloonTips_.clear();
}

// Read-only mode accepts without checking or writing anything. Otherwise the dialog closes only
// after a successful save.
void TfmLVCScheduleSettings::OkClick() {
  if (readOnly_) {
    accept();
    return;
  }
  const TScheduleFields f = Fields();
  CloseBalloons();
  balloons_ = ValidateSchedule(f);
  if (!balloons_.empty()) {
    // Every refusal at once, in the order of the fields they point at, the
    // first one's field ready to be mended.
    const auto place = [this](const TScheduleBalloon& b) {
      // The positions are mapped to the dialog so that controls in different group boxes can be
      // compared. The pair sorts from top to bottom and then from left to right.
      const QPoint at = BalloonControl(b.Control)->mapTo(this, QPoint(0, 0));
      return std::make_pair(at.y(), at.x());
    };
    // The stable sort keeps two balloons for the same control in the order in which
    // ValidateSchedule found them.
    std::stable_sort(balloons_.begin(), balloons_.end(),
                     [&](const TScheduleBalloon& a, const TScheduleBalloon& b) { return place(a) < place(b); });
    // The list is passed along as it grows, so each balloon is placed clear of those shown before
    // it.
    for (const TScheduleBalloon& b : balloons_)
      balloonTips_.emplace_back(ShowBalloonTip(this, BalloonControl(b.Control), b, balloonTips_));
    BalloonControl(balloons_.front().Control)->setFocus();
    return;
  }
  QString error;
  bool saved = false;
  {
    TWaitCursor wait;
    // id_ is passed by reference and takes the id of a newly inserted schedule.
    saved = SaveSchedule(book_.Book(), id_, f, error);
  }
  if (!saved) {
    MessageDlg(Translate(QStringLiteral("The schedule was not saved:")) + QLatin1Char(' ') + error, MsgDlgType::Error,
               mbOK);
    // The dialog stays open with the entries intact, so the user can try again.
    return;
  }
  accept();
}

// Returns true only when a schedule was saved. A database error while the dialog is being built is
// shown and counts as not saved. The wait cursor covers the loading and is gone before the dialog
// runs.
bool ShowScheduleSettings(TdmBook& book, int idSchedule, bool readOnly, bool alarmMode, QWidget* parent) {
  std::unique_ptr<TfmLVCScheduleSettings> dialog;
  try {
    TWaitCursor wait;
    dialog = std::make_unique<TfmLVCScheduleSettings>(book, idSchedule, readOnly, alarmMode, parent);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  // OK accepts a read-only dialog too, so the mode is checked here to keep the caller from taking
  // that for a change.
  return dialog->exec() == QDialog::Accepted && !readOnly;
}

}  // namespace talmaro
