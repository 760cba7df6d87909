// Exporting one 1024-line frame to the external switching database (its
// boards, 1024 logic inputs and outputs of two layers each and 1024
// crosspoints, the frame's earlier rows deleted first, one transaction)
// beside a bare loop of the same prepared inserts on the same embedded
// database. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "database/udmJQD.h"
#include "platform/IniFile.h"

namespace {

using namespace talmaro;

constexpr int kLines = 1024;
constexpr int kBoards = 16;
// 16 boards of 8 lines give 128 line rows, apart from the 1,024 logic inputs and outputs.
constexpr int kLinesPerBoard = 8;
const QString kAddress = QStringLiteral("10.0.0.1");

// Points at a local of main, which sets it before MakeDatabase reads it and keeps the folder until
// the runs are over.
QTemporaryDir* folder = nullptr;
QString dbPath;

// The database from the project's schema script, made with isql-fb; the
// settings point the module at it.
bool MakeDatabase() {
  // Firebird keeps its lock files where this variable says. It is set before isql starts, since
  // the child inherits it, and before this process opens the database.
  qputenv("FIREBIRD_LOCK", (folder->path() + QStringLiteral("/locks")).toLocal8Bit());
  QFile schema(QStringLiteral(TALMARO_SWITCHING_SCHEMA));
  if (!schema.open(QIODevice::ReadOnly)) return false;
  dbPath = folder->path() + QStringLiteral("/switching.fdb");
  const QString script = folder->path() + QStringLiteral("/create.sql");
  QFile out(script);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write("CREATE DATABASE '" + dbPath.toLocal8Bit() + "' DEFAULT CHARACTER SET UTF8;\n" + schema.readAll());
  // Closing flushes the script to disk; isql would otherwise read a file that may still be partly
  // in the buffer.
  out.close();
  QProcess isql;
  // With -b isql stops at the first failing statement and returns a nonzero code, so a half-made
  // schema is caught below. If isql is not found the program path is empty, the start fails and
  // the wait returns false.
  isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {"-q", "-b", "-i", script});
  if (!isql.waitForFinished(60000) || isql.exitCode() != 0) return false;
  // The settings file written next has the same folder and base name as this program path, so the
  // path is set before any module is made.
  SetProgramFilePath(folder->path() + QStringLiteral("/TalmaroSetup"));
  IniFile ini(folder->path() + QStringLiteral("/TalmaroSetup.INI"));
  ini.SetValue(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
  ini.SetValue(QStringLiteral("SWITCHING"), QStringLiteral("DBPATH"), dbPath);
  ini.Save();
  return true;
}

// The rows of the frame, through the module's interface.
void FrameRows(IJQDExport& j) {
  for (int b = 0; b < kBoards; ++b) {
    // The last value is the board's first line counted over all boards: board 3 gets 24.
    j.InsertBoard(b, 1, b * kLinesPerBoard);
    for (int n = 1; n <= kLinesPerBoard; ++n) j.InsertQX401Line(b, n, 12);
  }
  for (int i = 1; i <= kLines; ++i) {
    j.InsertInput(i, QStringLiteral("Input %1").arg(i), 2, 1);
    // Each input takes two hardware lines of its own: input 1 gets 3 and 4, input 2 gets 5 and 6,
    // so no two inputs share one. Outputs are numbered the same way, and the last argument, 1 here
    // and 2 there, tells the two apart.
    for (int l = 1; l <= 2; ++l) j.InsertInputLayer(i, i * 2 + l, l, 1, false, 1);
  }
  for (int i = 1; i <= kLines; ++i) {
    j.InsertOutput(i, QStringLiteral("Output %1").arg(i), 2);
    for (int l = 1; l <= 2; ++l) j.InsertOutputLayer(i, i * 2 + l, l, 1, false, 2);
  }
  // Read once before the loop, so the new ids run on from the highest present: base + 1 to base +
  // 1024. Crosspoint k joins input k to output k.
  const int base = j.MaxCrosspointId();
  for (int k = 1; k <= kLines; ++k) j.AddCrosspoint(base + k, k, k);
}

// One module for every send, as the bare loop keeps its connection: the
// time is the send's own.
void ExportFrame(benchmark::State& state) {
  TdmJQD jqd;
  for (auto _ : state) {
    // Every pass opens the frame and commits it again, so from the second pass on the send meets
    // the rows of the one before.
    jqd.OpenFrame(kAddress, QStringLiteral("Main"));
    FrameRows(jqd);
    jqd.Commit();
  }
}

void BareInserts(benchmark::State& state) {
  {
    // The inner block ends the life of this handle and of the queries before removeDatabase runs;
    // Qt warns of a connection still in use otherwise.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bare"));
    db.setDatabaseName(dbPath);
    if (!db.open()) {
      state.SkipWithError("cannot open the database");
      return;
    }
    // The rows below all carry frame id 1. Matching on the id makes this work whether or not the
    // export has already written that frame.
    QSqlQuery(db).exec(QStringLiteral(
        "UPDATE OR INSERT INTO FRAMES (IDFRAME, IP, NAME) VALUES (1, '10.0.0.1', 'Main') MATCHING (IDFRAME)"));
    for (auto _ : state) {
      db.transaction();
      QSqlQuery q(db);
      // Crosspoints and layers go before the inputs and outputs they name, and the boards go last.
      // The crosspoint table has no IdFrame column, only one for each end, so it is filtered by
      // the input's frame.
      for (const char* table : {"LCrosspoints", "LInputLayers", "LOutputLayers", "LInputs", "LOutputs", "QX401",
                                "QX402", "QX403", "QX413", "QX415", "QX416", "QX417", "QXMADI", "QXRVLN", "Boards"}) {
        const QString column = QLatin1String(table) == QLatin1String("LCrosspoints") ? QStringLiteral("IdInFrame")
                                                                                     : QStringLiteral("IdFrame");
        q.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(QLatin1String(table), column));
      }
      // Prepared anew in each pass, inside its transaction, then run many times with fresh values.
      QSqlQuery board(db), line(db), input(db), inLayer(db), output(db), outLayer(db), max(db), cross(db);
      board.prepare(QStringLiteral("INSERT INTO Boards(IdFrame, Slot, Card, tdm) VALUES (1, ?, ?, ?)"));
      line.prepare(QStringLiteral("INSERT INTO QX401(IdFrame, Slot, LineNumber, Gain) VALUES (1, ?, ?, ?)"));
      input.prepare(QStringLiteral(
          "INSERT INTO Linputs (IdFrame, IdInput, Name, LayerCount, RoutingMode) VALUES (1, ?, ?, ?, ?)"));
      inLayer.prepare(
          QStringLiteral("INSERT INTO Linputlayers (IdFrame, IdInput, IdHWLine, Layer, IdsignalType, AudioProcess, "
                         "IOType) VALUES (1, ?, ?, ?, ?, ?, ?)"));
      output.prepare(QStringLiteral("INSERT INTO Loutputs (IdFrame, IdOutput, Name, LayerCount) VALUES (1, ?, ?, ?)"));
      outLayer.prepare(
          QStringLiteral("INSERT INTO Loutputlayers (IdFrame, IdOutput, IdHWLine, Layer, IdsignalType, AudioProcess, "
                         "IOType) VALUES (1, ?, ?, ?, ?, ?, ?)"));
      cross.prepare(
          QStringLiteral("INSERT INTO LCrosspoints (IdCrosspoint, IdOutFrame, IdInFrame, IdInput, IdOutput) "
                         "VALUES (?, 1, 1, ?, ?)"));
      const auto run = [](QSqlQuery& s, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) s.bindValue(i, values[i]);
        s.exec();
      };
      for (int b = 0; b < kBoards; ++b) {
        run(board, {b, 1, b * kLinesPerBoard});
        for (int n = 1; n <= kLinesPerBoard; ++n) run(line, {b, n, 12});
      }
      for (int i = 1; i <= kLines; ++i) {
        run(input, {i, QStringLiteral("Input %1").arg(i), 2, 1});
        for (int l = 1; l <= 2; ++l) run(inLayer, {i, i * 2 + l, l, 1, 0, 1});
      }
      for (int i = 1; i <= kLines; ++i) {
        run(output, {i, QStringLiteral("Output %1").arg(i), 2});
        for (int l = 1; l <= 2; ++l) run(outLayer, {i, i * 2 + l, l, 1, 0, 2});
      }
      max.exec(QStringLiteral("SELECT MAX(IdCrosspoint) FROM LCrosspoints"));
      // MAX over an empty table still returns one row, holding NULL, which toInt turns into 0: the
      // ids then start at 1.
      const int base = max.next() ? max.value(0).toInt() : 0;
      max.finish();
      for (int k = 1; k <= kLines; ++k) run(cross, {base + k, k, k});
      // The statements are released before the commit, so none is still open on the connection
      // when the transaction ends.
      for (QSqlQuery* s : {&board, &line, &input, &inLayer, &output, &outLayer, &max, &cross}) s->clear();
      q.clear();
      db.commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

BENCHMARK(ExportFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  folder = &dir;
  // The database is made in this callback, after folder is set; both benchmarks then work on that
  // one file.
  return talmaro::bench::RunBenchmarks(argc, argv, [] {
    if (MakeDatabase()) return true;
    std::fprintf(stderr, "cannot make the switching database (isql-fb of firebird3.0-utils?)\n");
    return false;
  });
}
