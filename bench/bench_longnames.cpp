// Both programs opening every window of their galleries on names longer
// than their fields: the real programs, offscreen, as scripts/gallery.sh
// runs them (each window made, shown at the size it opens with, pictured and
// checked, message boxes included), on the demo data folder and on the same
// folder holding texts of 10 MB, as a database written by something else
// may. The programs read no more of a name than its field holds, and leave
// the files as they are.
//
// BM_EveryWindow/program:P/data:D: P 0 TalmaroLVC (logged on as the demo
// operator, offline, no VoIP card: its VoIP panel is the one window that
// does not open, exit code 1), 1 TalmaroSetup (the administrator); D 0 the
// demo data, 1 a text of 10 MB in every name field of the kernel and the
// book (the first name of each: MakeNamesOverlong; a user so named is
// added, the demo book so named), 2 only a user and the demo book so named.
// The time is one run of the program from its start to its end after the
// last window (manual time); ratio is the run over the program's best run
// on the demo data; exit_code is the program's; peak_mb the most memory the
// program held at once (resident, the largest of the runs), as a launcher
// of the bench's own (RunMeasured) is told when the program ends. Goals:
// the demo data within 1.1 times the former driver's time (the one that
// read SQLite itself); a user and the book named with 10 MB within 1.5
// times the demo data; 10 MB in every name field within 5 times the demo
// data, and its peak memory within 2 times the former driver's.
//
// Figures of Qt's driver under the bound against the former driver
// (RelWithDebInfo, each run pinned to one core of a machine otherwise
// quiet, the two builds in turn, two rounds; means of the rounds, ratios
// of the bench, peaks the larger):
//                         former          now
//   TalmaroLVC
//     demo data           1.08 s   63 MB  1.11 s   62 MB
//     user and book 10 MB 1.25 s   96 MB  1.32 s   77 MB
//                          x1.13 to 1.17   x1.01 to 1.46
//     every name 10 MB    3.95 s  293 MB  4.07 s  208 MB
//                          x3.6 to 3.7     x3.4 to 4.1
//   TalmaroSetup
//     demo data           3.36 s   65 MB  3.44 s   63 MB
//     user and book 10 MB 3.83 s  105 MB  4.44 s   83 MB
//                          x1.10 to 1.19   x1.15 to 1.49
//     every name 10 MB    8.85 s  389 MB 12.9 s   370 MB
//                          x2.5 to 2.8     x3.3 to 3.9
// Three more rounds of the layer on the demo data and the user and book
// so named, the machine quiet: ratios 1.07 to 1.13 (LVC), 1.18 to 1.38
// (Setup). All goals held.
// What brought the layer there from 10 to 12 times the demo data on every
// name of 10 MB (single runs of LVC, then the same of Setup):
//   - Qt's driver reads every text of each row it steps to whole, as
//     UTF-16; a reading of texts with a length is now wrapped so that
//     SQLite cuts them first (bounded()): LVC 9.7 s to 5.3 s, Setup 35 s
//     to 14 s;
//   - the book's connection keeps up to 32 MB of pages, set after its page
//     check: LVC 5.2 s to 3.5 s, Setup 14 s to 10 to 13 s. The same on the
//     kernel's connection gained nothing; 16 MB a connection little
//     (5.0 s); 64 MB a connection from its opening (as the former driver,
//     whose page check then filled it) LVC 3.8 s, with 305 MB at its peak.
//   - Measured, not taken: memory-mapped files (LVC 3.1 s, but 805 MB at
//     its peak, the files' pages counted; and a file cut short under the
//     mapping by another process would end the program).
//
// Figures of the former driver (RelWithDebInfo, 8 cores shared with other
// builds; means of three runs, ratios of the best):
//   demo data: TalmaroLVC 1.09 s, TalmaroSetup 3.38 s.
//   a user and the demo book named with 10 MB (the data of the faults that
//     took 39 s and 27 s while such names were read whole): TalmaroLVC
//     1.32 s, ratio 1.17; TalmaroSetup 4.06 s, ratio 1.21.
//   10 MB in every name field (the kernel 210 MB, the book 462 MB):
//     TalmaroLVC 3.35 s, ratio 2.8 (2.5 to 2.8 from run to run);
//     TalmaroSetup 7.16 s, ratio 2.1 (2.0 to 2.15): the goal of then
//     (a ratio within 2) not quite met.
//     (Both programs show every text as long as its field whole there:
//     Setup's exit code is 0, LVC's 1 for its VoIP panel alone.)
//     They took 10.2 s (5.6) and 57.2 s (12.4) while every list read its
//     names whole. What brought them down (single runs):
//     - the setup program connects the book 21 times while its windows
//       open; its pages are checked again only when the file has changed
//       since it passed (Setup 14.4 s to 8.5 s);
//     - lists sorted by a name bound their texts before the sort, which
//       otherwise copies each such name several times, and lookup tables
//       joined to many rows are read once a statement (with the former:
//       Setup 57 s to 11 s, LVC 10 s to 5 s; the line picker's own list
//       0.36 s to 0.02 s a read);
//     - a page cache of 64 MB a connection (LVC 5.2 s to 3.8 s, Setup 11 s
//       to 8 s), since given up: every connection kept up to 64 MB of any
//       book (four on a book of 12.9 MB 57 MB, against 12 MB), and its
//       pragma made the first statement on a locked file wait twice
//       (bench_sqlitedriver). The figures above were taken with it. The
//       book's connection alone now keeps 32 MB, after its check (above).
//     What is left is one read of each such name in each window that shows
//     it (3 to 6 ms: SQLite reads the whole text to give any of it), and
//     the check of the 462 MB book's pages when it is connected (0.3 to
//     0.5 s, nothing on the demo data).
//     Measured, not taken: memory-mapped files (a file cut short under the
//     mapping by another process would end the program).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "BenchSupport.h"
#include "database/SqliteDriver.h"
#include "demodata/DemoData.h"

namespace {

using namespace talmaro;

constexpr qsizetype kTenMegabytes = 10 << 20;

const char* const kPrograms[] = {"TalmaroLVC", "TalmaroSetup"};

// The launcher's first argument: "--measure REPORT PROGRAM ARGUMENTS...".
constexpr const char* kMeasure = "--measure";

// The launcher: runs a program (Argv: the report file, the program's path,
// its arguments) and writes to the report its wall time in seconds, its
// peak resident memory in KB and its exit code (-1 when a signal ended it).
// A process of its own, freshly started and small: the peak a process is
// told of covers the memory of whatever it was before it started the
// program, so the bench itself, holding the data it built, cannot start
// the program directly.
int RunMeasured(char** argv) {
  timespec start{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The program goes with the launcher, should the bench kill it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execv(argv[1], argv + 1);
    std::fprintf(stderr, "cannot start %s: %s\n", argv[1], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return 1;
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  FILE* report = std::fopen(argv[0], "w");
  if (!report) return 1;
  std::fprintf(report, "%.9f %ld %d\n", double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9,
               usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return std::fclose(report) == 0 ? 0 : 1;
}

QString BinDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/"); }

// A text of 10 MB that starts with Start.
QString TenMegabytes(const QString& start) {
  QString text = start;
  text.reserve(kTenMegabytes);
  while (text.size() < kTenMegabytes) text += QStringLiteral(" Main Studio Programme Feed");
  text.truncate(kTenMegabytes);
  return text;
}

// A user named with 10 MB and the demo book so named, and nothing else.
void NameAUserAndTheBook(const QString& folder) {
  const QString connection = QStringLiteral("bench.longnames");
  {
    QSqlDatabase kernel = QSqlDatabase::addDatabase(SqliteDriverName(), connection);
    kernel.setDatabaseName(folder + QStringLiteral("/Kernel.zdb"));
    if (!kernel.open()) throw EDatabaseError(kernel.lastError().text());
    ExecSql(kernel, QStringLiteral("INSERT INTO Users (UserName, Password) VALUES (?, '')"),
            {TenMegabytes(QStringLiteral("Guest"))});
    ExecSql(kernel, QStringLiteral("UPDATE BOOKS SET NAME = ? WHERE IsActive <> 0"),
            {TenMegabytes(QString::fromLatin1(demo::BookName))});
    kernel.close();
  }
  QSqlDatabase::removeDatabase(connection);
}

// A program folder as the gallery makes one: the program, the files that
// ship beside it, its settings and a data folder of its own.
class TProgramFolder {
 public:
  TProgramFolder(const QString& program, int data) : program_(program) {
    const QString matrix = dir_.path() + QStringLiteral("/matrix");
    TDemoDataOptions options;
    options.Folder = matrix;
    options.TemplateFolder = BinDir() + QStringLiteral("matrix/Empty/");
    TDemoDataBuilder builder(options);
    if (!builder.Build()) {
      error_ = QStringLiteral("demo data: ") + builder.ErrorText();
      return;
    }
    try {
      if (data == 1) MakeNamesOverlong(matrix, kTenMegabytes);
      if (data == 2) NameAUserAndTheBook(matrix);
    } catch (const std::exception& e) {
      error_ = QStringLiteral("long names: ") + QString::fromLocal8Bit(e.what());
      return;
    }
    const QString binary = dir_.path() + QLatin1Char('/') + program;
    if (::link(QFile::encodeName(BinDir() + program).constData(), QFile::encodeName(binary).constData()) != 0 &&
        !QFile::copy(BinDir() + program, binary)) {
      error_ = QStringLiteral("cannot place ") + program;
      return;
    }
    QFile::copy(BinDir() + QStringLiteral("Talmaro.mld"), dir_.path() + QStringLiteral("/Talmaro.mld"));
    if (program == QLatin1String("TalmaroLVC")) {
      // Offline: no frame controller is needed.
      QFile ini(dir_.path() + QStringLiteral("/TalmaroLVC.INI"));
      if (ini.open(QIODevice::WriteOnly)) ini.write("[REGISTRY]\r\nUPDATED=1\r\n[CONTROLLER]\r\nConnect=0\r\n");
    }
    QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir_.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  const QString& Error() const { return error_; }

  // One gallery run; its seconds, the program's exit code in Code and the
  // most memory it held at once (its peak resident set) in PeakKb.
  double Run(int& code, long& peakKb) {
    const QString pictures = dir_.path() + QStringLiteral("/pictures");
    QDir(pictures).removeRecursively();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + QStringLiteral("/config"));
    // The gallery's fonts, so that runs measure the same layouts.
    const QString fonts = BinDir() + QStringLiteral("../fonts/dejavu/fonts.conf");
    if (QFile::exists(fonts)) env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(dir_.path() + QStringLiteral("/errors"));
    const QStringList logon = program_ == QLatin1String("TalmaroLVC")
                                  ? QStringList{QString::fromLatin1(demo::UserName), QString()}
                                  : QStringList{QStringLiteral("1"), QStringLiteral("Admin"), QStringLiteral("EMPTY")};
    // The program is run through this bench's own small launcher
    // (RunMeasured), which times it and hands back its peak memory.
    const QString report = dir_.path() + QStringLiteral("/measured");
    QFile::remove(report);
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QString::fromLatin1(kMeasure), report, dir_.path() + QLatin1Char('/') + program_,
                              QStringLiteral("--gallery"), pictures} +
                      logon);
    if (!process.waitForFinished(30 * 60 * 1000)) {
      process.kill();
      process.waitForFinished();
    }
    double seconds = 0;
    code = -1;
    peakKb = 0;
    QFile measured(report);
    if (!measured.open(QIODevice::ReadOnly) ||
        std::sscanf(measured.readAll().constData(), "%lf %ld %d", &seconds, &peakKb, &code) != 3)
      std::fprintf(stderr, "%s: no measure of the run\n", qPrintable(program_));
    return seconds;
  }

 private:
  QTemporaryDir dir_;
  QString program_;
  QString error_;
};

// The folders, made once per program and data.
TProgramFolder& Folder(int program, int data) {
  static std::map<std::pair<int, int>, std::unique_ptr<TProgramFolder>> folders;
  auto& folder = folders[{program, data}];
  if (!folder) folder = std::make_unique<TProgramFolder>(QString::fromLatin1(kPrograms[program]), data);
  return *folder;
}

// The best run of each program on the demo data.
std::map<int, double>& BestDemoRun() {
  static std::map<int, double> best;
  return best;
}

void BM_EveryWindow(benchmark::State& state) {
  const int program = int(state.range(0));
  const int data = int(state.range(1));
  TProgramFolder& folder = Folder(program, data);
  double best = 0;
  int code = 0;
  long peakKb = 0;
  for (auto _ : state) {
    long runPeakKb = 0;
    const double seconds = folder.Run(code, runPeakKb);
    state.SetIterationTime(seconds);
    if (best == 0 || seconds < best) best = seconds;
    peakKb = std::max(peakKb, runPeakKb);
  }
  state.counters["exit_code"] = code;
  state.counters["peak_mb"] = double(peakKb) / 1024.0;
  if (data == 0) {
    BestDemoRun()[program] = best;
  } else if (BestDemoRun().count(program)) {
    state.counters["ratio"] = best / BestDemoRun()[program];
  }
}
// The demo data first: the other runs are set against it.
BENCHMARK(BM_EveryWindow)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"program", "data"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], kMeasure) == 0) return RunMeasured(argv + 2);
  // The demo data builder's settings mirror in a folder of its own, not the
  // user's.
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  return talmaro::bench::RunBenchmarks(argc, argv, [] {
    for (int program : {0, 1})
      for (int data : {0, 1, 2})
        if (const QString& error = Folder(program, data).Error(); !error.isEmpty()) {
          std::fprintf(stderr, "%s: %s\n", kPrograms[program], qPrintable(error));
          return false;
        }
    return true;
  });
}
