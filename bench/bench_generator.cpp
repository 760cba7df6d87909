// The configuration build's first steps (boards, physical lines, summing
// buses, logic lines) on frames of 256, 512 and 1024 lines a side: double
// MADI cards, every line a logic line of its own. Growth should be linear;
// the goal is under 300 ms at 1024 lines a side.
//
// The crosspoint step on books of 256, 512 and 1024 logic crosspoints of two
// layers each: linear growth, under 200 ms at 1024.
//
// The full build of the 1024-line frame with every file written to a local
// folder through the writers' write handler, beside writing the same bytes
// with plain file writes in the same run (counters: plain_ms, save_ms the
// write handler's part, full_ms the whole build and save, ratio that over
// the plain writes, save_ratio the save alone over them): under 2 s, within 20x of
// the plain writes.
//
// SaveAll of the 1024-line frame onto a real FTP server on loopback
// (pyftpdlib), beside uploading the same files through one FTP session
// with its log-on and log-off (counters: plain_ms; save_ms SaveAll itself,
// ratio it over the plain uploads: within 1.5x; logoff_ms the generator's
// closing of its connections, measured apart).

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>

#include "BenchFtp.h"
#include "BenchSupport.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

namespace {

using namespace talmaro;

struct Frame : talmaro::bench::BenchInstallation {
  bool Make(int perSide) {
    if (!MakeKernelWithBooks()) return false;
    QSqlDatabase k = engine->ConnKernel();
    ExecSql(k, QStringLiteral("INSERT INTO Rack (NAME, IP1, ClusterIP) VALUES ('Bench', '127.0.0.1', '0.0.0.0')"));
    const int rack = SqlValue(k, QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
    ExecSql(k, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {rack, rack});
    std::vector<int> boards;
    for (int c = 0; c < (perSide + 127) / 128; ++c) boards.push_back(kernel->AddBoard(rack, c + 1, 12));
    // Automatic DSP cards to route the outputs, one for every 240.
    for (int c = 0; c < (perSide + 239) / 240; ++c) kernel->AddBoard(rack, static_cast<int>(boards.size()) + 1 + c, 20);
    kernel->AddBook();
    if (!Book()) return false;
    talmaro::bench::FillLinesOnBoards(k, engine->ConnBook(), boards, perSide);
    return true;
  }
};

// The frame of the size being measured (one engine at a time: the book
// module is the program's one).
std::unique_ptr<Frame> linesFrame;
int linesSize = 0;

Frame* FrameOf(int perSide) {
  if (linesSize != perSide) {
    linesFrame.reset();
    linesFrame = std::make_unique<Frame>();
    linesSize = linesFrame->Make(perSide) ? perSide : 0;
  }
  return linesSize == perSide ? linesFrame.get() : nullptr;
}

void BM_GenerateLines(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  Frame* made = FrameOf(perSide);
  if (!made) {
    state.SkipWithError("frame not made");
    return;
  }
  Frame& frame = *made;
  for (auto _ : state) {
    TdmGenerateMXConfig gen(frame.engine.get(), frame.kernel.get());
    gen.Supports1024 = true;
    gen.Generate(true, false);
    if (gen.Inputs()->Count() != perSide || gen.LOutputs()->Count() != perSide) {
      state.SkipWithError("wrong line count");
      return;
    }
  }
  state.SetComplexityN(perSide);
}
BENCHMARK(BM_GenerateLines)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// A frame of one double MADI card with 32 logic inputs and n / 32 logic
// outputs, two layers each, and a logic crosspoint between every input and
// every output: n crosspoints, each standing for two physical ones.
struct CrosspointFrame : talmaro::bench::BenchInstallation {
  bool Make(int crosspoints) {
    if (!MakeKernelWithBooks()) return false;
    QSqlDatabase k = engine->ConnKernel();
    ExecSql(k, QStringLiteral("INSERT INTO Rack (NAME, IP1, ClusterIP) VALUES ('Bench', '127.0.0.1', '0.0.0.0')"));
    const int rack = SqlValue(k, QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
    ExecSql(k, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {rack, rack});
    const int board = kernel->AddBoard(rack, 1, 12);
    kernel->AddBoard(rack, 2, 20);  // an automatic DSP card routes the outputs
    kernel->AddBook();
    if (!Book()) return false;
    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    ExecSql(b, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
    const int lines[2] = {32, crosspoints / 32};
    int physic = 0;
    int logic = 0;
    std::vector<int> ids[2];
    for (int io : {1, 2}) {
      QSqlQuery q = OpenSql(k,
                            QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? "
                                           "AND IOType = ? ORDER BY LineNumber"),
                            {board, io});
      for (int n = 0; n < lines[io - 1]; ++n) {
        const QString name = QStringLiteral("L%1").arg(++logic);
        ExecSql(b,
                QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, DisplayText, "
                               "IdRoutingMode, AllowMixing, VuMeters) VALUES (?, ?, ?, ?, 1, 0, 0)"),
                {logic, io, name, name});
        ids[io - 1].push_back(logic);
        for (int layer : {1, 2}) {
          if (!q.next()) return false;
          ExecSql(b,
                  QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType, "
                                 "Gain) VALUES (?, 1, ?, ?, ?, 24)"),
                  {++physic, q.value(0), name, io});
          ExecSql(b, QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, ?, ?)"),
                  {logic, layer, physic});
        }
      }
    }
    for (int in : ids[0])
      for (int out : ids[1])
        ExecSql(b,
                QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, "
                               "Gain, InvertPhase) VALUES (?, ?, 1, 0, 51, 0)"),
                {in, out});
    ExecSql(b, QStringLiteral("COMMIT"));
    return true;
  }
};

void BM_GenerateCrosspoints(benchmark::State& state) {
  const int crosspoints = static_cast<int>(state.range(0));
  // One book at a time: the lines benchmark's frame goes first.
  linesFrame.reset();
  linesSize = 0;
  CrosspointFrame xframe;
  if (!xframe.Make(crosspoints)) {
    state.SkipWithError("frame not made");
    return;
  }
  TdmGenerateMXConfig gen(xframe.engine.get(), xframe.kernel.get());
  try {
    gen.Generate(true, false);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    gen.BuildCrosspoints();
    if (gen.LCrossPoints()->Count() != crosspoints || gen.CrossPoints()->Count() != 2 * crosspoints) {
      state.SkipWithError("wrong crosspoint count");
      return;
    }
  }
  state.SetComplexityN(crosspoints);
}
BENCHMARK(BM_GenerateCrosspoints)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// Writes every writer of a build into Folder through the write handler;
// the bytes written by file name.
std::map<QString, QByteArray> SaveAll(TdmGenerateMXConfig& gen, const QString& folder) {
  std::map<QString, QByteArray> written;
  const auto onWrite = [&](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString&) {
    QFile f(folder + QLatin1Char('/') + sender.FileName());
    if (!f.open(QIODevice::WriteOnly) || f.write(stream->data()) != stream->data().size())
      throw std::runtime_error("cannot write " + f.fileName().toStdString());
    written[sender.FileName()] = stream->data();
  };
  for (TGenerateObject* w : gen.Writers()) {
    w->Host = gen.Host;
    w->OnWrite = onWrite;
    w->Save();
  }
  return written;
}

void BM_GenerateAndSaveFull(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  Frame* made = FrameOf(perSide);
  QTemporaryDir out;
  if (!made || !out.isValid()) {
    state.SkipWithError("frame not made");
    return;
  }
  std::map<QString, QByteArray> written;
  qint64 fullNs = 0;
  qint64 saveNs = 0;
  for (auto _ : state) {
    QElapsedTimer full;
    full.start();
    TdmGenerateMXConfig gen(made->engine.get(), made->kernel.get());
    gen.Supports1024 = true;
    gen.SetHost(QStringLiteral("127.0.0.1"));
    try {
      gen.Generate(true, true);
      QElapsedTimer save;
      save.start();
      written = SaveAll(gen, out.path());
      saveNs += save.nsecsElapsed();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    fullNs += full.nsecsElapsed();
  }
  // The same bytes with plain file writes, best of a few rounds.
  qint64 plainNs = 0;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer timer;
    timer.start();
    for (const auto& [name, bytes] : written) {
      QFile f(out.path() + QStringLiteral("/plain-") + name);
      if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        state.SkipWithError("plain write failed");
        return;
      }
    }
    const qint64 ns = timer.nsecsElapsed();
    if (round == 0 || ns < plainNs) plainNs = ns;
  }
  qint64 total = 0;
  for (const auto& [name, bytes] : written) total += bytes.size();
  state.counters["files"] = static_cast<double>(written.size());
  state.counters["bytes"] = static_cast<double>(total);
  const double runs = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = static_cast<double>(plainNs) / 1e6;
  state.counters["full_ms"] = static_cast<double>(fullNs) / 1e6 / runs;
  state.counters["save_ms"] = static_cast<double>(saveNs) / 1e6 / runs;
  // The whole build and save, and the save alone, each of one run, over the
  // plain writes.
  state.counters["ratio"] = static_cast<double>(fullNs) / runs / static_cast<double>(plainNs);
  state.counters["save_ratio"] = static_cast<double>(saveNs) / runs / static_cast<double>(plainNs);
}
BENCHMARK(BM_GenerateAndSaveFull)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAllFtp(benchmark::State& state) {
  Frame* made = FrameOf(1024);
  QTemporaryDir root;
  if (!made || !root.isValid()) {
    state.SkipWithError("frame not made");
    return;
  }
  QDir().mkpath(root.path() + QString(framefolder::Config));
  talmaro::bench::BenchFtpServer server(root.path());
  if (server.Port() == 0) {
    state.SkipWithError(("no FTP server (python3-pyftpdlib): " + server.Error().toStdString()).c_str());
    return;
  }
  // Each figure is the best of its rounds, as for the plain uploads below:
  // the server and the machine's load vary more than the save does.
  qint64 saveNs = -1;
  qint64 logoffNs = -1;
  qint64 writeNs = -1;
  auto best = [](qint64& bestNs, qint64 ns) { bestNs = bestNs < 0 || ns < bestNs ? ns : bestNs; };
  for (auto _ : state) {
    state.PauseTiming();
    for (const bool upload : {false, true}) {
      auto gen = std::make_unique<TdmGenerateMXConfig>(made->engine.get(), made->kernel.get());
      gen->Supports1024 = true;
      gen->SetHost(QStringLiteral("127.0.0.1"));
      gen->FTPPort = server.Port();
      gen->Upload = upload;
      try {
        gen->Generate(true, true);
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
      }
      if (upload) state.ResumeTiming();
      QElapsedTimer timer;
      timer.start();
      gen->SaveAll();
      best(upload ? saveNs : writeNs, timer.nsecsElapsed());
      if (!upload) continue;
      // Logging the connections off, apart.
      timer.restart();
      gen.reset();
      best(logoffNs, timer.nsecsElapsed());
      if (!QFile::exists(root.path() + QString(framefolder::New) + QStringLiteral("/inputs.cfg"))) {
        state.SkipWithError("nothing saved");
        return;
      }
    }
  }
  // The same files through one session, best of a few rounds.
  QDir saved(root.path() + QString(framefolder::New));
  std::map<QString, QByteArray> files;
  for (const QString& name : saved.entryList(QDir::Files)) {
    QFile f(saved.filePath(name));
    if (f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
  }
  qint64 plainNs = 0;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    TdmFTP ftp(QStringLiteral("127.0.0.1"), server.Port());
    ftp.RemoteFolder = QStringLiteral("/home/config/plain");
    ftp.SetConnected(true);
    for (const auto& [name, bytes] : files)
      if (!ftp.UploadStream(bytes, name)) {
        state.SkipWithError("plain upload failed");
        return;
      }
    ftp.SetConnected(false);
    const qint64 ns = timer.nsecsElapsed();
    if (round == 0 || ns < plainNs) plainNs = ns;
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["plain_ms"] = static_cast<double>(plainNs) / 1e6;
  state.counters["save_ms"] = static_cast<double>(saveNs) / 1e6;
  state.counters["write_only_ms"] = static_cast<double>(writeNs) / 1e6;
  state.counters["logoff_ms"] = static_cast<double>(logoffNs) / 1e6;
  state.counters["ratio"] = static_cast<double>(saveNs) / static_cast<double>(plainNs);
}
BENCHMARK(BM_SaveAllFtp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The lines benchmarks' frame holds the program's book module: it goes
  // while the application still exists.
  return talmaro::bench::RunBenchmarks(
      argc, argv, [] { return true; },
      [] {
        linesFrame.reset();
        linesSize = 0;
      });
}
