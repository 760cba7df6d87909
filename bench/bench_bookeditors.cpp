// The book editors' lists on a book of 2,048 input lines (and as many
// outputs), all in one working group:
//   - a letter typed into the name filter of the logic line picker
//     ("Select Logic Line", restricted to inputs) and of the search dialog
//     (input lines), each list then shown again; the goal: under 50 ms;
//   - the schedule events view over its widest window (100 days back, at
//     most 5,000 events) of a schedule every half hour whose occurrences
//     are stored as events (about 9,800 of them), beside expanding the same
//     schedule alone; the goal: within 2x.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTime>

#include "BenchSupport.h"
#include "common/Schedules.h"
#include "common/cdsIni.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/uLVCSearch.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectLogicLine.h"

using namespace talmaro;

namespace {

constexpr int kLines = 2048;
constexpr int kGroup = 1;
constexpr int kSchedule = 1;
constexpr int kPrevDays = 100;
// Enough days ahead for the most occurrences the view generates (it
// yields none before the current time).
constexpr int kNextDays = 110;
constexpr int kStoredDaysAhead = 104;
constexpr int kEvents = 5000;
const QDateTime kNow(QDate(2031, 6, 1), QTime(12, 10));
const QDateTime kFirst(QDate(2030, 1, 1), QTime(0, 0));

// Names start with one of a few words, as a studio's lines do.
QString LineName(int n) {
  static const char* const words[] = {"STUDIO", "MIC", "NEWS", "SPORT", "LINE", "CODEC", "PHONE", "TALK"};
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(words[n % 8])).arg(n, 4, 10, QLatin1Char('0'));
}

struct Installation : talmaro::bench::BenchInstallation {
  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    kernel->AddBook();
    if (!Book()) return false;
    Fill();
    return true;
  }

  void Fill() {
    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    ExecSql(b, QStringLiteral("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (?, 'All')"), {kGroup});
    QSqlQuery line(b), member(b);
    line.prepare(
        QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias, IdHwLogicLine) "
                       "VALUES (?, ?, ?, ?, ?)"));
    member.prepare(QStringLiteral("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (?, ?)"));
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < kLines; ++n) {
        const int id = side * kLines + n + 1;
        for (const QVariant& v : {QVariant(id), QVariant(side + 1), QVariant(LineName(n)),
                                  QVariant(QStringLiteral("line %1").arg(n)), QVariant(n)})
          line.addBindValue(v);
        line.exec();
        member.addBindValue(id);
        member.addBindValue(kGroup);
        member.exec();
      }
    // A crosspoint every half hour, ten minutes long; its occurrences from
    // 100 days back to 104 days ahead stored as events, every 97th a minute
    // late (an error row), as are those already started.
    ExecSql(b, QStringLiteral("INSERT INTO ScheduleObject (IdObject, InputLine, OutputLine) VALUES (1, 1, ?)"),
            {kLines + 1});
    ExecSql(b,
            QStringLiteral("INSERT INTO Schedule (IdSchedule, Name, ValidStartTime, ValidEndTime, ActionStartTime, "
                           "ActionEndTime, TimerType, IntervalDay, IntervalHour, ConflictAction, ObjectType, IdObject) "
                           "VALUES (?, 'Half-hourly', ?, ?, ?, ?, 1, 0, ?, 2, 1, 1)"),
            {kSchedule, kFirst, kFirst.addYears(5), kFirst, kFirst.addSecs(600),
             QDateTime(QDate(1899, 12, 30), QTime(0, 30))});
    QSqlQuery stored(b);
    stored.prepare(
        QStringLiteral("INSERT INTO ScheduleStatus (IdSchedule, Name, Hold, ActionStartTime, ActionEndTime, "
                       "ConflictAction, ObjectType, IdObject) VALUES (?, 'Half-hourly', 0, ?, ?, 2, 1, 1)"));
    int n = 0;
    for (QDateTime t(kNow.date().addDays(-kPrevDays), QTime(0, 0)); t < kNow.addDays(kStoredDaysAhead);
         t = t.addSecs(1800), ++n) {
      const QDateTime start = n % 97 == 0 ? t.addSecs(60) : t;
      for (const QVariant& v : {QVariant(kSchedule), QVariant(start), QVariant(start.addSecs(600))})
        stored.addBindValue(v);
      stored.exec();
    }
    ExecSql(b, QStringLiteral("COMMIT"));
  }
};

Installation* install = nullptr;

// A letter typed into an empty name filter, the list shown again; the
// filter is emptied again outside the timing.
void TypeLetter(benchmark::State& state, QWidget& dialog, QLineEdit& edit, const std::function<size_t()>& rows) {
  dialog.show();
  QApplication::processEvents();
  const size_t all = rows();
  size_t narrowed = 0;
  for (auto _ : state) {
    QTest::keyClick(&edit, Qt::Key_S);
    QApplication::processEvents();
    state.PauseTiming();
    narrowed = rows();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  // STUDIO and SPORT lines.
  if (all != size_t(kLines) || narrowed != size_t(kLines / 4)) state.SkipWithError("wrong rows");
  state.counters["rows"] = double(all);
  state.counters["shown"] = double(narrowed);
}

void BM_PickerNameFilterLetter(benchmark::State& state) {
  TfmSelectLogicLine picker(*install->Book());
  picker.SetLineTypes({1});
  TypeLetter(state, picker, *picker.edName, [&] { return picker.List().Rows().size(); });
}
BENCHMARK(BM_PickerNameFilterLetter)->Unit(benchmark::kMillisecond);

void BM_SearchNameFilterLetter(benchmark::State& state) {
  TfmLVcSearch search(install->engine->ConnBook(), kGroup, smInputLines, nullptr, QStringLiteral("Input"), nullptr);
  TypeLetter(state, search, *search.EdName, [&] { return search.List.Rows().size(); });
}
BENCHMARK(BM_SearchNameFilterLetter)->Unit(benchmark::kMillisecond);

// The schedule as the events view reads it.
TSchedule HalfHourly() {
  TSchedule s;
  s.ValidStartTime = kFirst;
  s.ValidEndTime = kFirst.addYears(5);
  s.ActionStartTime = kFirst;
  s.ActionEndTime = kFirst.addSecs(600);
  s.Kind = KindFromTimerType(1);
  s.IntervalHour = QDateTime(QDate(1899, 12, 30), QTime(0, 30));
  return s;
}

void BM_ScheduleExpandAlone(benchmark::State& state) {
  const TSchedule s = HalfHourly();
  size_t count = 0;
  for (auto _ : state) {
    const QDateTime from = std::max(s.ActionStartTime, kNow.addDays(-kPrevDays));
    count = size_t(s.Expand(kEvents, from, kNow.addDays(kNextDays), kNow).Count());
  }
  state.counters["events"] = double(count);
}
BENCHMARK(BM_ScheduleExpandAlone)->Unit(benchmark::kMillisecond);

void BM_ScheduleEventsView(benchmark::State& state) {
  const QSqlDatabase book = install->engine->ConnBook();
  TScheduleStatusModel model;
  size_t rows = 0, errors = 0;
  for (auto _ : state) {
    model.SetEvents(GenerateScheduleEvents(book, kSchedule, {kPrevDays, kNextDays, kEvents}, kNow));
    rows = model.Events().size();
  }
  for (const TStatusEvent& e : model.Events()) errors += e.Ok ? 0 : 1;
  if (errors == 0) state.SkipWithError("no error rows");
  state.counters["rows"] = double(rows);
  state.counters["error_rows"] = double(errors);
}
BENCHMARK(BM_ScheduleEventsView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.Make(); });
}
