#include "setup/book/uScheduleStatus.h"

#include <QApplication>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include <sqlite3.h>

#include "common/Schedules.h"
#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/SqliteDriver.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

QString NameOf(const QSqlDatabase& book, const QString& sql, const QVariant& id) {
  if (id.isNull()) return {};
  return SqlValue(book, sql, {id}).toString();
}

int IntColumn(sqlite3_stmt* row, int column) {
  if (sqlite3_column_type(row, column) == SQLITE_INTEGER) return static_cast<int>(sqlite3_column_int64(row, column));
  return SqliteColumnValue(row, column).toInt();
}

// A stored date-time. The book holds it as ISO text, "yyyy-MM-ddTHH:mm:ss"
// with or without ".zzz", in local time; read that way each value would
// find its offset from UTC through the C library's zone settings, which is
// slow for the thousands of events of a wide window. A value of that form
// on a day of one offset takes the day's offset from Days; any other value
// is converted from the driver's value.
class TStoredTime {
 public:
  // Whether the column holds a text of that form on a day of one offset.
  bool Read(sqlite3_stmt* row, int column, TLocalDays& days) {
    if (sqlite3_column_type(row, column) != SQLITE_TEXT) return false;
    const auto* text = sqlite3_column_text(row, column);
    const int n = sqlite3_column_bytes(row, column);
    if (!text || (n != 19 && n != 23)) return false;
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd.ddd";
    int fields[7] = {};
    int field = 0;
    for (int i = 0; i < n; ++i) {
      const unsigned char c = text[i];
      if (pattern[i] == 'd') {
        if (c < '0' || c > '9') return false;
        fields[field] = fields[field] * 10 + (c - '0');
      } else if (c != static_cast<unsigned char>(pattern[i])) {
        return false;
      } else {
        ++field;
      }
    }
    date = QDate(fields[0], fields[1], fields[2]);
    time = QTime(fields[3], fields[4], fields[5], fields[6]);
    if (!date.isValid() || !time.isValid()) return false;
    // Rows in time order come day by day: the day's answer is kept.
    if (date != day_) {
      uniform_ = days.Uniform(date, dayOffset_);
      day_ = date;
    }
    offset = dayOffset_;
    return uniform_;
  }
  QDateTime Value() const { return QDateTime(date, time, Qt::OffsetFromUTC, offset); }

  // Read, or else the value as the driver gives it.
  QDateTime Get(sqlite3_stmt* row, int column, TLocalDays& days) {
    return Read(row, column, days) ? Value() : SqliteColumnValue(row, column).toDateTime();
  }

  QDate date;
  QTime time;
  int offset = 0;

 private:
  QDate day_;
  bool uniform_ = false;
  int dayOffset_ = 0;
};

// The book's own SQLite connection. The stored events of a wide window run
// to thousands of rows: read through the driver each cell becomes a
// variant and each text a converted copy, which costs several times the
// expansion they are merged with.
sqlite3* BookHandle(const QSqlDatabase& book) {
  const QVariant handle = book.driver() ? book.driver()->handle() : QVariant();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

// One statement on that connection; raises EDatabaseError.
class TBookStatement {
 public:
  TBookStatement(const QSqlDatabase& book, const char* sql) : sql_(sql), db_(BookHandle(book)) {
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &row_, nullptr) != SQLITE_OK) Fail();
  }
  ~TBookStatement() { sqlite3_finalize(row_); }
  TBookStatement(const TBookStatement&) = delete;
  TBookStatement& operator=(const TBookStatement&) = delete;

  void Bind(int index, qint64 value) {
    if (sqlite3_bind_int64(row_, index, value) != SQLITE_OK) Fail();
  }
  // False past the last row.
  bool Next() {
    const int rc = sqlite3_step(row_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  sqlite3_stmt* Row() const { return row_; }

 private:
  [[noreturn]] void Fail() {
    const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)).trimmed() : QString();
    throw EDatabaseError(text.isEmpty() ? QStringLiteral("Cannot run: ") + QString::fromUtf8(sql_) : text);
  }

  const char* sql_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* row_ = nullptr;
};

// The stored events of a schedule whose start falls in a window of days.
class TStoredEvents {
 public:
  TStoredEvents(const QSqlDatabase& book, int idSchedule, const QDate& first, const QDate& last, TLocalDays& days)
      : book_(book), idSchedule_(idSchedule), first_(first), last_(last), days_(days) {}

  // Appends them to Events by their stored times (Sorted) or in row order,
  // then by start time; false, and Events incomplete, when read in row
  // order and two of them start at the same moment.
  bool Read(std::vector<TStatusEvent>& events, bool sorted) {
    TBookStatement stored(book_, sorted ? "SELECT Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
                                          "ObjectType, IdObject FROM ScheduleStatus WHERE IdSchedule = ? "
                                          "ORDER BY ActionStartTime, ActionEndTime"
                                        : "SELECT Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
                                          "ObjectType, IdObject FROM ScheduleStatus WHERE IdSchedule = ?");
    stored.Bind(1, idSchedule_);
    sqlite3_stmt* const row = stored.Row();
    const size_t begin = events.size();
    while (stored.Next()) {
      QDateTime startTime;
      if (start_.Read(row, 2, days_)) {
        if (start_.date < first_ || start_.date > last_) continue;
        startTime = start_.Value();
      } else {
        startTime = SqliteColumnValue(row, 2).toDateTime();
        if (!startTime.isValid() || startTime.date() < first_ || startTime.date() > last_) continue;
      }
      TStatusEvent e;
      e.Name = Name(row);
      e.Hold = IntColumn(row, 1) != 0;
      e.Start = std::move(startTime);
      e.End = end_.Get(row, 3, days_);
      e.ConflictAction = IntColumn(row, 4);
      e.ObjectType = IntColumn(row, 5);
      e.Detail = Detail(row, e.ObjectType);
      events.push_back(std::move(e));
    }
    if (sorted) return true;
    return ByStart(events, begin);
  }

 private:
  using TDetailKey = std::tuple<int, bool, qint64>;

  // The stored events of a schedule mostly carry the same name and name
  // the same object: each is read once while it repeats.
  QString Name(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return SqliteColumnValue(row, 0).toString();
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    const qsizetype n = sqlite3_column_bytes(row, 0);
    if (nameText_.isNull() || QByteArrayView(text, n) != QByteArrayView(nameText_)) {
      nameText_ = QByteArray(text ? text : "", n);
      name_ = SqliteColumnValue(row, 0).toString();
    }
    return name_;
  }

  QString Detail(sqlite3_stmt* row, int objectType) {
    const bool integer = sqlite3_column_type(row, 6) == SQLITE_INTEGER;
    const QVariant idObject = integer ? QVariant() : SqliteColumnValue(row, 6);
    const TDetailKey key = integer ? TDetailKey{objectType, false, sqlite3_column_int64(row, 6)}
                                   : TDetailKey{objectType, idObject.isNull(), idObject.toLongLong()};
    if (detail_ == details_.end() || detail_->first != key) {
      detail_ = details_.find(key);
      if (detail_ == details_.end())
        detail_ =
            details_
                .emplace(key, ScheduleActionDetail(book_, objectType, integer ? SqliteColumnValue(row, 6) : idObject,
                                                   QStringLiteral("=>")))
                .first;
    }
    return detail_->second;
  }

  // Puts the events from Begin on in order of their start; false when two
  // start at the same moment.
  static bool ByStart(std::vector<TStatusEvent>& events, size_t begin) {
    const auto from = events.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto earlier = [](const TStatusEvent& a, const TStatusEvent& b) { return a.Start < b.Start; };
    // Mostly stored in time order already.
    if (!std::is_sorted(from, events.end(), earlier)) std::sort(from, events.end(), earlier);
    return std::adjacent_find(from, events.end(), [](const TStatusEvent& a, const TStatusEvent& b) {
             return a.Start == b.Start;
           }) == events.end();
  }

  const QSqlDatabase& book_;
  int idSchedule_;
  QDate first_, last_;
  TLocalDays& days_;
  TStoredTime start_, end_;
  QByteArray nameText_;
  QString name_;
  std::map<TDetailKey, QString> details_;
  std::map<TDetailKey, QString>::iterator detail_ = details_.end();
};

}  // namespace

QString ScheduleActionDetail(const QSqlDatabase& book, int objectType, const QVariant& idObject, const QString& joint) {
  QSqlQuery o =
      OpenSql(book,
              QStringLiteral("SELECT InputLine, OutputLine, IdSalvo, IdMacro, IdIOResource FROM ScheduleObject "
                             "WHERE IdObject = ?"),
              {idObject});
  if (!o.next()) return {};
  const QString line = QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLine = ?");
  switch (objectType) {
    case 1:
      return NameOf(book, line, o.value(0)) + joint + NameOf(book, line, o.value(1));
    case 2:
      return NameOf(book, QStringLiteral("SELECT Name FROM Salvos WHERE IdSalvo = ?"), o.value(2));
    case 3:
      return NameOf(book, QStringLiteral("SELECT Name FROM Macros WHERE IdMacro = ?"), o.value(3));
    case 4:
      return NameOf(book, QStringLiteral("SELECT Name FROM LogicIOResources WHERE IdLogicIOResource = ?"), o.value(4));
    default:
      return {};
  }
}

std::vector<TStatusEvent> GenerateScheduleEvents(const QSqlDatabase& book, int idSchedule, const TStatusWindow& window,
                                                 const QDateTime& now) {
  QSqlQuery s =
      OpenSql(book,
              QStringLiteral("SELECT ValidStartTime, ValidEndTime, ActionStartTime, ActionEndTime, TimerType, "
                             "IntervalDay, IntervalHour, Monthly, Weekday, IdObject, ConflictAction, "
                             "ObjectType FROM Schedule WHERE IdSchedule = ?"),
              {idSchedule});
  if (!s.next()) throw EBookError(Translate(QStringLiteral("The schedule does not exist any more.")));
  TSchedule schedule;
  schedule.ValidStartTime = s.value(0).toDateTime();
  schedule.ValidEndTime = s.value(1).toDateTime();
  schedule.ActionStartTime = s.value(2).toDateTime();
  schedule.ActionEndTime = s.value(3).toDateTime();
  schedule.Kind = KindFromTimerType(s.value(4).toInt());
  schedule.IntervalDay = s.value(5).toInt();
  schedule.IntervalHour = s.value(6).toDateTime();
  schedule.Monthly = s.value(7).toInt();
  schedule.Weekday = s.value(8).toInt();
  const QVariant idObject = s.value(9);
  const int conflict = s.value(10).toInt();
  const int objectType = s.value(11).toInt();
  TLocalDays days;

  // Room for every stored event and occurrence at once: the list is large
  // for a wide window, and growing it step by step moves it each time.
  const TEventList occurrences =
      schedule.Expand(window.Events, std::max(schedule.ActionStartTime, now.addDays(-window.PrevDays)),
                      now.addDays(window.NextDays), now, days);
  const qint64 storedCount =
      SqlValue(book, QStringLiteral("SELECT COUNT(*) FROM ScheduleStatus WHERE IdSchedule = ?"), {idSchedule})
          .toLongLong();
  std::vector<TStatusEvent> events;
  events.reserve(static_cast<size_t>(storedCount + occurrences.Count()));
  const QDate first = now.date().addDays(-window.PrevDays);
  const QDate last = now.date().addDays(window.NextDays);
  // The stored events are read in the order of their rows and put in order
  // of their start here: sorting them in the query, by their times as
  // texts, costs more than the rest of the view. Events that start at the
  // same moment are listed in the order of their stored times; when there
  // are such, the query sorts them after all.
  TStoredEvents stored(book, idSchedule, first, last, days);
  if (!stored.Read(events, false)) {
    events.clear();
    stored.Read(events, true);
  }
  const QString detail = ScheduleActionDetail(book, objectType, idObject, QStringLiteral(" => "));
  // Each event's instant, found once: a stored local date-time finds it
  // through the C library's zone settings on every comparison. The first
  // event of each start time is found by the instant: a search through the
  // list for every occurrence grows with the square of a wide window.
  std::vector<qint64> at;
  at.reserve(events.capacity());
  std::unordered_map<qint64, size_t> byStart;
  byStart.reserve(events.size() + static_cast<size_t>(occurrences.Count()));
  for (size_t i = 0; i < events.size(); ++i) {
    at.push_back(events[i].Start.toMSecsSinceEpoch());
    byStart.emplace(at.back(), i);
  }
  bool allValid = true;
  for (const auto& occurrence : occurrences) {
    const qint64 instant = occurrence->Start.toMSecsSinceEpoch();
    if (occurrence->Start.isValid()) {
      const auto match = byStart.find(instant);
      if (match != byStart.end()) {
        events[match->second].Ok = true;
        continue;
      }
      byStart.emplace(instant, events.size());
    } else {
      allValid = false;
    }
    TStatusEvent e;
    e.Start = occurrence->Start;
    e.End = occurrence->End;
    e.ConflictAction = conflict;
    e.ObjectType = objectType;
    e.Detail = detail;
    e.Ok = true;
    events.push_back(std::move(e));
    at.push_back(instant);
  }
  if (!allValid) {
    // An invalid start has no instant: the plain comparison orders it.
    std::stable_sort(events.begin(), events.end(),
                     [](const TStatusEvent& a, const TStatusEvent& b) { return a.Start < b.Start; });
    return events;
  }
  // Stored events and occurrences mostly come in time order already; the
  // rest are put in order where they are, each moved once.
  if (std::is_sorted(at.begin(), at.end())) return events;
  std::vector<size_t> order(events.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return at[a] < at[b]; });
  // Place i takes the event at order[i]: each cycle of the permutation is
  // followed once, the places done marked by setting order to themselves.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    TStatusEvent held = std::move(events[i]);
    size_t place = i;
    while (order[place] != i) {
      const size_t from = order[place];
      events[place] = std::move(events[from]);
      order[place] = place;
      place = from;
    }
    events[place] = std::move(held);
    order[place] = place;
  }
  return events;
}

// ---- the view ----------------------------------------------------------------

void TScheduleStatusModel::SetEvents(std::vector<TStatusEvent> events) {
  beginResetModel();
  events_ = std::move(events);
  endResetModel();
}

int TScheduleStatusModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int TScheduleStatusModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant TScheduleStatusModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TStatusEvent& e = events_[static_cast<size_t>(index.row())];
  if (role == Qt::ForegroundRole) return e.Ok ? QVariant() : QVariant(QBrush(Qt::red));
  if (role == Qt::DecorationRole && index.column() == 7 && !e.Ok)
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  if (role != Qt::DisplayRole) return {};
  static const char* const kinds[] = {"Crosspoint", "Salvo", "Macro", "GPO Activation"};
  switch (index.column()) {
    case 0:
      return e.Name;
    case 1:
      return Translate(e.Hold ? QStringLiteral("Paused") : QStringLiteral("Run"));
    case 2:
      return DateTimeText(e.Start);
    case 3:
      return DateTimeText(e.End);
    case 4:
      return Translate(ScheduleModeText(e.ConflictAction));
    case 5:
      return e.ObjectType >= 1 && e.ObjectType <= 4 ? Translate(QString::fromUtf8(kinds[e.ObjectType - 1])) : QString();
    case 6:
      return e.Detail;
    default:
      return {};
  }
}

QVariant TScheduleStatusModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const names[] = {"Name",        "Status",       "Start Time",    "End Time",
                                      "On Conflict", "Event Action", "Action Detail", ""};
  return section >= 0 && section < 8 ? Translate(QString::fromUtf8(names[section])) : QVariant();
}

TfmScheduleStatus::TfmScheduleStatus(TdmBook& book, TdsIni& settings, int idSchedule, QWidget* parent)
    : QDialog(parent), book_(book.Book()), idSchedule_(idSchedule) {
  setObjectName(QStringLiteral("fmScheduleStatus"));
  setWindowTitle(Translate(QStringLiteral("Schedule Status")));
  resize(1000, 520);
  const QVariant name = SqlValue(book_, QStringLiteral("SELECT Name FROM Schedule WHERE IdSchedule = ?"), {idSchedule});
  if (!name.isValid()) throw EBookError(Translate(QStringLiteral("The schedule does not exist any more.")));
  lbSchedule =
      new QLabel(Translate(QStringLiteral("Schedule Execution")) + QStringLiteral("  ") + name.toString(), this);
  edPrevDays = new QSpinBox(this);
  edPrevDays->setRange(1, 100);
  edNextDays = new QSpinBox(this);
  edNextDays->setRange(0, 36500);
  edEvents = new QSpinBox(this);
  edEvents->setRange(1, 5000);
  edPrevDays->setValue(ReadSetting(settings, ini::SchedulePrevDays));
  edNextDays->setValue(ReadSetting(settings, ini::ScheduleNextDays));
  edEvents->setValue(ReadSetting(settings, ini::ScheduleEvents));
  auto* window = new QHBoxLayout;
  window->addWidget(new QLabel(Translate(QStringLiteral("View last")), this));
  window->addWidget(edPrevDays);
  window->addWidget(new QLabel(Translate(QStringLiteral("days ")), this));
  window->addWidget(new QLabel(Translate(QStringLiteral("View next")), this));
  window->addWidget(edNextDays);
  window->addWidget(new QLabel(Translate(QStringLiteral("days ")), this));
  window->addWidget(new QLabel(Translate(QStringLiteral("of a maximum of ")), this));
  window->addWidget(edEvents);
  window->addWidget(new QLabel(Translate(QStringLiteral("events")), this));
  window->addStretch();
  model_ = new TScheduleStatusModel(this);
  grid = new QTableView(this);
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbSchedule);
  layout->addLayout(window);
  layout->addWidget(grid, 1);
  layout->addLayout(buttons);
  GenerateEvents();
  for (QSpinBox* edit : {edPrevDays, edNextDays, edEvents})
    connect(edit, &QSpinBox::valueChanged, this, [this] { GenerateEvents(); });
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmScheduleStatus::GenerateEvents() {
  TWaitCursor wait;
  try {
    model_->SetEvents(GenerateScheduleEvents(book_, idSchedule_,
                                             {edPrevDays->value(), edNextDays->value(), edEvents->value()},
                                             QDateTime::currentDateTime()));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "schedule events not built:" << e.Message();
    model_->SetEvents({});
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  FitColumns(grid, 6);
}

void ShowScheduleStatus(TdmBook& book, TdsIni& settings, int idSchedule, QWidget* parent) {
  std::unique_ptr<TfmScheduleStatus> view;
  try {
    TWaitCursor wait;
    view = std::make_unique<TfmScheduleStatus>(book, settings, idSchedule, parent);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  view->exec();
}

}  // namespace talmaro
