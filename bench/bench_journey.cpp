// The two programs' journeys end to end, on the demo data folder with a
// second book of 1022 logic inputs and 1022 logic outputs on eight double
// MADI cards added to the demo frame (with the two lines the demo frame's
// configuration holds besides, its 1024 x 1024 matrix is full), and four
// more DSP cards to route them. The demo frame and its sub frame are frames
// of their own on loopback: a simulated controller and a pyftpdlib server
// each, on 127.0.0.91 (main) and 127.0.0.92 (sub), the FTP servers on one
// free port that both programs are given as [FTP] Port.
//
// BM_EngineerSend/0 (demo book) and /1 (1024-line book): TalmaroSetup's full
// send of the active book to both frames, as "Config Frame(s)" runs it
// (frame log-ons, generation, save into "matrix.new" of each frame, the
// databases copied, the main frame activated), its stages as counters, each
// the best of five sends: checks_ms (log-ons and the pending
// configuration's cancel), generate_ms (up to the first upload any frame
// receives), send_ms (up to the save row, the databases copied; copy_ms
// the databases' part: packing and upload of kernel and book),
// activate_ms (the rest: station markers, the new-configuration marker,
// log-offs, the activation and the controller's answer), gen_send_ms
// (checks, generation and send). Beside it curl_ms: the same files
// (everything the frames' folders hold afterwards) uploaded by libcurl
// alone, one session a frame, best of three rounds; ratio is send_ms over
// curl_ms. Goals: gen_send_ms of the 1024-line book under 10 s; ratio
// within 2.
//
// BM_OperatorStart: TalmaroLVC from its creation to the restored default
// view of the 1024-line book with its five windows (connection list,
// logical XY view of every line, schedule list, alarm list, schedule
// status) and the link to the simulated main frame connected (view_ms: the
// five windows open; the time: the link up as well). Goal: under 2 s.
//
// Figures (RelWithDebInfo, 8 cores shared with other builds):
//   BM_EngineerSend/0  demo book, 66 files, 63 kB: checks 8 ms, generate
//     20-24, send 89-107 (copy 27), activate 8-10; gen_send 120-143 ms;
//     curl 49-63 ms, ratio 1.5-1.8.
//   BM_EngineerSend/1  1024-line book, 66 files, 320 kB: checks 7-9 ms,
//     generate 95-111, send 124-144 (copy 72), activate 8-9; gen_send
//     229-292 ms (goal 10 s); curl 44-48 ms, ratio 2.8-3.1 (goal 2: missed).
//     More than half of the send is the database copy, whose packing of
//     kernel and book the plain uploads do not do (they send the packed
//     files); the configuration files alone take about 60 ms.
//   BM_OperatorStart  133-225 ms (view_ms 114-191); goal 2 s.
//   Since kernel and book are packed on a worker thread while the
//   configuration uploads (Release, medians of three, machine loaded):
//   BM_EngineerSend/1 copy 76 -> 19 ms, send 133 -> 116 ms, ratio 2.5 ->
//   1.7 (curl 43-77 ms between runs); the packing then slows the uploads
//   it runs beside on a busy machine.
//   Before the satellite's folder was listed once instead of asked for
//   every name of its delete list (39 questions, each on a data connection
//   of its own), the demo book's send took 135-141 ms (averages of three).

#include <curl/curl.h>

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSysInfo>
#include <algorithm>
#include <cstring>
#include <exception>

#include "BenchFtp.h"
#include "BenchSupport.h"
#include "common/SettingsKeys.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/uMainLVC.h"
#include "database/udmBook.h"
#include "demodata/DemoData.h"
#include "framesim/FrameSimulator.h"
#include "platform/IniFile.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uUploadBookForm.h"
#include "transfer/FrameFolders.h"

namespace {

using namespace talmaro;
using talmaro::bench::BenchFtpServer;

const QString kMain = QStringLiteral("127.0.0.91");
const QString kSub = QStringLiteral("127.0.0.92");
const QString kLiveFolder = framefolder::Live;
// The demo frame's matrix holds two lines of its own: with these the
// 1024 x 1024 matrix is full.
constexpr int kLines = 1022;

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Runs the event loop until Done answers true or Ms have passed.
template <class Done>
bool WaitFor(Done done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

// The two frames: a controller and an FTP server each; the FTP servers on
// one port of their addresses, as frames serve ([FTP] Port of both
// programs).
struct Frames {
  QTemporaryDir roots[2];
  std::unique_ptr<BenchFtpServer> ftp[2];
  std::unique_ptr<sim::TFrameSimulator> sim[2];
  int ftpPort = 0;

  bool Start() {
    const QString addresses[2] = {kMain, kSub};
    // The port is free on the main frame's address; another program may
    // hold it on the other: then both try another.
    for (int attempt = 0; attempt < 10 && !ftp[1]; ++attempt) {
      ftp[0] = std::make_unique<BenchFtpServer>(roots[0].path(), addresses[0]);
      ftpPort = ftp[0]->Port();
      if (ftpPort == 0) break;
      ftp[1] = std::make_unique<BenchFtpServer>(roots[1].path(), addresses[1], ftpPort);
      if (ftp[1]->Port() != ftpPort) ftp[1].reset();
    }
    if (!ftp[1]) {
      std::fprintf(stderr, "no FTP servers on one port of %s and %s (python3-pyftpdlib?)\n", qPrintable(addresses[0]),
                   qPrintable(addresses[1]));
      return false;
    }
    for (int f = 0; f < 2; ++f) {
      sim[f] = std::make_unique<sim::TFrameSimulator>();
      // A controller of today: it answers an activation with its hardware
      // information (1024 x 1024 supported).
      sim[f]->State.HwInfoFlag = 1;
      // Frames answer on one command port.
      const quint16 port = f == 0 ? 0 : sim[0]->CommandPort();
      if (!sim[f]->Start(QHostAddress(addresses[f]), port, 0)) {
        std::fprintf(stderr, "no simulated controller on %s\n", qPrintable(addresses[f]));
        return false;
      }
    }
    return true;
  }

  // Both frames with an empty live folder; the main one holds this
  // station's marker, so that TalmaroLVC fetches nothing at its start.
  void Reset() {
    for (QTemporaryDir& root : roots) {
      QDir dir(root.path());
      for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!QDir(dir.filePath(entry)).removeRecursively()) QFile::remove(dir.filePath(entry));
      QDir().mkpath(root.path() + kLiveFolder);
    }
    QFile marker(roots[0].path() + kLiveFolder + QLatin1Char('/') + QSysInfo::machineHostName() +
                 QStringLiteral(".LVC"));
    if (!marker.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(marker.fileName()));
  }

  // Every file a frame's folders hold, by path below its root.
  std::map<QString, QByteArray> Files(int frame) const {
    std::map<QString, QByteArray> files;
    const QDir root(roots[frame].path());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) files[root.relativeFilePath(f.fileName())] = f.readAll();
    }
    return files;
  }
};

// The program folder: both programs' settings beside the demo data folder
// "matrix/" with the 1024-line book.
struct Station {
  QTemporaryDir program;
  int demoBook = 0;
  int bigBook = 0;

  QString Matrix() const { return program.path() + QStringLiteral("/matrix"); }

  void Set(const char* programName, const char* section, const char* key, const QString& value) {
    IniFile ini(program.path() + QLatin1Char('/') + QString::fromLatin1(programName) + QStringLiteral(".INI"));
    ini.SetValue(QString::fromLatin1(section), QString::fromLatin1(key), value);
    ini.Save();
  }

  bool Make(const Frames& frames) {
    TDemoDataOptions options;
    options.Folder = Matrix();
    options.TemplateFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/matrix/Empty/");
    TDemoDataBuilder builder(options);
    if (!builder.Build()) {
      std::fprintf(stderr, "demo data: %s\n", qPrintable(builder.ErrorText()));
      return false;
    }
    SetProgramFilePath(program.path() + QStringLiteral("/TalmaroSetup"));
    TdmSQLEngine engine;
    TdmKernel kernel(&engine);
    TdmBook::RegisterWithEngine(engine, kernel);
    engine.OpenKernel();
    const QSqlDatabase k = engine.ConnKernel();
    demoBook = kernel.GetActiveBookId();
    // The demo's frames move onto the simulated ones.
    const quint16 port = frames.sim[0]->CommandPort();
    const int main =
        SqlValue(k, QStringLiteral("SELECT IDRACK FROM Rack WHERE IP1 = ?"), {QString::fromLatin1(demo::FrameAddress)})
            .toInt();
    ExecSql(k, QStringLiteral("UPDATE Rack SET IP1 = ?, Port1 = ? WHERE IDRACK = ?"), {kMain, port, main});
    ExecSql(k, QStringLiteral("UPDATE Rack SET IP1 = ?, Port1 = ? WHERE IDRACK <> ?"), {kSub, port, main});
    std::vector<int> boards;
    for (int slot = 10; slot < 18; ++slot) boards.push_back(kernel.AddBoard(main, slot, 12));
    for (int slot = 18; slot <= 21; ++slot) kernel.AddBoard(main, slot, 20);
    bigBook = kernel.AddBook();
    if (!engine.BookModule()) return false;
    bench::FillLinesOnBoards(k, engine.ConnBook(), boards, kLines);
    const int user = SqlValue(k, QStringLiteral("SELECT IdUser FROM Users WHERE UserName = ?"),
                              {QString::fromLatin1(demo::UserName)})
                         .toInt();
    SaveDefaultView(engine, user);
    engine.OpenBook(-1);
    engine.SetKernelFile(QString());

    for (const char* name : {"TalmaroSetup", "TalmaroLVC"}) {
      Set(name, "REGISTRY", "UPDATED", QStringLiteral("1"));
      Set(name, ini::FtpPort.section, ini::FtpPort.key, QString::number(frames.ftpPort));
    }
    Set("TalmaroSetup", "SETUP", "PORT", QString::number(port));
    Set("TalmaroLVC", "CONTROLLER", "Connect", QStringLiteral("1"));
    Set("TalmaroLVC", "CONTROLLER", "PORT", QString::number(port));
    Set("TalmaroLVC", "CONTROLLER", "TIMEPORT", QString::number(frames.sim[0]->TimePort()));
    Set("TalmaroLVC", "KEY HOOK", "Active", QStringLiteral("0"));
    // A send writes the cards' roles into the kernel: each benchmark starts
    // from this one.
    return QFile::copy(KernelFile(), KernelFile() + QStringLiteral(".made"));
  }

  // The operator's default view of the open book: five windows, the
  // logical XY view over every line.
  static void SaveDefaultView(TdmSQLEngine& engine, int user) {
    const QSqlDatabase b = engine.ConnBook();
    constexpr int xyForm = 1;
    ExecSql(b, QStringLiteral("BEGIN"));
    for (int n = 1; n <= kLines; ++n) {
      ExecSql(b, QStringLiteral("INSERT INTO XYSource (IdForm, Id, Input) VALUES (?, ?, ?)"), {xyForm, n, n});
      ExecSql(b, QStringLiteral("INSERT INTO XYDestination (IdForm, Id, Output) VALUES (?, ?, ?)"),
              {xyForm, n, kLines + n});
    }
    ExecSql(b, QStringLiteral("COMMIT"));
    TMainWindowView desk;
    desk.ToolBar = true;
    const std::pair<int, const char*> windows[] = {{vfsConnectionList, "Connections"},
                                                   {vfsLogicalXY, "XY"},
                                                   {vfsSchedule, "Schedules"},
                                                   {vfsAlarm, "Alarms"},
                                                   {vfsScheduleStatus, "Schedule Status"}};
    int offset = 0;
    for (const auto& [style, name] : windows) {
      TViewForm form;
      form.IdFormStyle = style;
      form.Name = QString::fromLatin1(name);
      form.Left = form.Top = offset += 20;
      form.Width = 600;
      form.Height = 400;
      form.XYFormId = style == vfsLogicalXY ? xyForm : 0;
      desk.Children << form;
    }
    TdmLVCDatabase views(&engine);
    const int id = views.SaveView(QStringLiteral("Bench Desk"), desk, user);
    views.SaveViewUsers(id, {user}, true);
  }

  QString KernelFile() const { return Matrix() + QStringLiteral("/Kernel.zdb"); }

  // The kernel as made, with a book the active one.
  bool Activate(int idBook) const {
    if (!QFile::remove(KernelFile()) || !QFile::copy(KernelFile() + QStringLiteral(".made"), KernelFile()))
      return false;
    SetProgramFilePath(program.path() + QStringLiteral("/TalmaroSetup"));
    TdmSQLEngine engine;
    TdmKernel kernel(&engine);
    engine.OpenKernel();
    kernel.SetActiveBook(idBook);
    ExecSql(engine.ConnKernel(), QStringLiteral("UPDATE Books SET IsActive = -1 WHERE IdBook = ?"), {idBook});
    engine.SetKernelFile(QString());
    return true;
  }
};

Frames* frames = nullptr;
Station* station = nullptr;

// --- the engineer: the full send ---------------------------------------------------------------

size_t ReadBytes(char* buffer, size_t size, size_t count, void* user) {
  auto* source = static_cast<std::pair<const QByteArray*, qsizetype>*>(user);
  const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), source->first->size() - source->second);
  std::memcpy(buffer, source->first->constData() + source->second, static_cast<size_t>(n));
  source->second += n;
  return static_cast<size_t>(n);
}

// Uploads every file of both frames below "/curl" of the same frame, one
// session a frame; answers the time taken, or -1.
qint64 CurlUpload(const std::map<QString, QByteArray> (&files)[2]) {
  const QString addresses[2] = {kMain, kSub};
  const QByteArray password = QByteArray("root:") + ini::FtpPassword.def;
  QElapsedTimer timer;
  timer.start();
  for (int f = 0; f < 2; ++f) {
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    curl_easy_setopt(curl, CURLOPT_USERPWD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    // Active mode, as the send uses by default ("FTP", "Passive").
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBytes);
    for (const auto& [path, bytes] : files[f]) {
      std::pair<const QByteArray*, qsizetype> source{&bytes, 0};
      const QByteArray url =
          QStringLiteral("ftp://%1:%2/curl/%3").arg(addresses[f]).arg(frames->ftpPort).arg(path).toUtf8();
      curl_easy_setopt(curl, CURLOPT_URL, url.constData());
      curl_easy_setopt(curl, CURLOPT_READDATA, &source);
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
      const CURLcode rc = curl_easy_perform(curl);
      if (rc != CURLE_OK) {
        std::fprintf(stderr, "curl %s: %s\n", url.constData(), curl_easy_strerror(rc));
        curl_easy_cleanup(curl);
        return -1;
      }
    }
    curl_easy_cleanup(curl);
  }
  return timer.elapsed();
}

void BM_EngineerSend(benchmark::State& state) {
  const bool big = state.range(0) != 0;
  if (!station->Activate(big ? station->bigBook : station->demoBook)) {
    state.SkipWithError("cannot put the kernel back");
    return;
  }
  SetProgramFilePath(station->program.path() + QStringLiteral("/TalmaroSetup"));
  // Each stage's figure is the best of the runs, as for the plain uploads:
  // the servers and the machine's load vary more than the send does.
  qint64 checks = -1, generate = -1, send = -1, copy = -1, activate = -1, genSend = -1;
  const auto best = [](qint64& figure, qint64 ms) { figure = figure < 0 || ms < figure ? ms : figure; };
  for (auto _ : state) {
    state.PauseTiming();
    frames->Reset();
    for (auto& ftp : frames->ftp) ftp->TakeUploadTimes();
    TSetupSession session;
    session.Engine = std::make_unique<TdmSQLEngine>();
    session.Kernel = std::make_unique<TdmKernel>(session.Engine.get());
    session.LinkModules();
    session.Engine->OpenKernel();
    session.Engine->OpenBook(session.Kernel->GetActiveBookId());
    // The moments the build and the database copy show their first
    // progress.
    struct TTimedWindows : TSendWindows {
      qint64 generating = 0, copying = 0;
      void StateChanged(const TSendState& progress) override {
        if (generating == 0 && progress.Build.Position > 0) generating = NowMs();
        // The database copy shows its bar from 20 %.
        if (copying == 0 && progress.Save.Position >= 20) copying = NowMs();
      }
    } windows;
    auto upload = std::make_unique<TUploadBook>(session, windows);
    // The frames are known to take 1024 lines (their controllers said so
    // in the send's test).
    upload->Supports1024 = true;
    qint64 saved = 0;
    const qint64& generating = windows.generating;
    const qint64& copying = windows.copying;
    const auto before = upload->CheckList().BeforePost;
    upload->CheckList().BeforePost = [&, before](const TCheckRow& row) {
      if (before) before(row);
      if (row.ID == checkrow::FirstSave && saved == 0) saved = NowMs();
    };
    state.ResumeTiming();

    const qint64 start = NowMs();
    try {
      upload->FullSend(true);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    const qint64 end = NowMs();

    state.PauseTiming();
    qint64 firstUpload = 0;
    for (auto& ftp : frames->ftp)
      for (qint64 t : ftp->TakeUploadTimes()) firstUpload = firstUpload == 0 ? t : std::min(firstUpload, t);
    QStringList failed;
    for (const TCheckRow& row : upload->Rows())
      if (row.Status != TCheckStatus::Completed) failed << QStringLiteral("%1 %2").arg(row.ID).arg(row.Subject);
    if (!failed.isEmpty() || generating == 0 || copying == 0 || saved == 0 || firstUpload == 0) {
      const QString why = QStringLiteral("the send did not complete: ") + failed.join(QStringLiteral("; "));
      state.SkipWithError(why.toStdString().c_str());
      return;
    }
    best(checks, generating - start);
    best(generate, firstUpload - generating);
    best(send, saved - firstUpload);
    best(copy, saved - copying);
    best(activate, end - saved);
    best(genSend, saved - start);
    upload.reset();
    session.Engine->OpenBook(-1);
    state.ResumeTiming();
  }
  // The same files by libcurl alone.
  const std::map<QString, QByteArray> files[2] = {frames->Files(0), frames->Files(1)};
  qint64 curl = -1;
  for (int round = 0; round < 3; ++round) {
    const qint64 ms = CurlUpload(files);
    if (ms < 0) {
      state.SkipWithError("the plain upload failed");
      return;
    }
    curl = curl < 0 ? ms : std::min(curl, ms);
  }
  qint64 bytes = 0;
  for (const auto& frame : files)
    for (const auto& [path, data] : frame) bytes += data.size();
  state.counters["checks_ms"] = static_cast<double>(checks);
  state.counters["generate_ms"] = static_cast<double>(generate);
  state.counters["send_ms"] = static_cast<double>(send);
  state.counters["copy_ms"] = static_cast<double>(copy);
  state.counters["activate_ms"] = static_cast<double>(activate);
  state.counters["gen_send_ms"] = static_cast<double>(genSend);
  state.counters["curl_ms"] = static_cast<double>(curl);
  state.counters["ratio"] = static_cast<double>(send) / static_cast<double>(std::max<qint64>(curl, 1));
  state.counters["files"] = static_cast<double>(files[0].size() + files[1].size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EngineerSend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// --- the operator: TalmaroLVC's start ----------------------------------------------------------

void BM_OperatorStart(benchmark::State& state) {
  if (!station->Activate(station->bigBook)) {
    state.SkipWithError("cannot put the kernel back");
    return;
  }
  SetProgramFilePath(station->program.path() + QStringLiteral("/TalmaroLVC"));
  frames->Reset();
  qint64 view = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    TMainLVCOptions options;
    options.Arguments = {QStringLiteral("TalmaroLVC"), QString::fromLatin1(demo::UserName), QString(), kMain};
    options.RequestTerminate = [] { std::fprintf(stderr, "start-up ended the program\n"); };
    auto* window = new TfmMainLVC(options);
    window->show();
    window->FormActivate();
    const bool restored = WaitFor([&] { return window->ViewForms().size() == 5; }, 10000);
    view += timer.elapsed();
    const bool connected = WaitFor([&] { return window->LinkState() == lsConnected; }, 10000);
    state.PauseTiming();
    const auto windows = window->ViewForms().size();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!restored || !connected) {
      state.SkipWithError(QStringLiteral("%1 windows, link %2").arg(windows).arg(connected).toStdString().c_str());
      return;
    }
    state.ResumeTiming();
  }
  state.counters["view_ms"] = static_cast<double>(view) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OperatorStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The settings' mirror stays private to the run.
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<Frames> madeFrames;
  std::unique_ptr<Station> madeStation;
  const int rc = talmaro::bench::RunBenchmarks<QApplication>(
      argc, argv,
      [&] {
        madeFrames = std::make_unique<Frames>();
        madeStation = std::make_unique<Station>();
        frames = madeFrames.get();
        station = madeStation.get();
        return madeFrames->Start() && madeStation->Make(*madeFrames);
      },
      [&] {
        madeStation.reset();
        madeFrames.reset();
      });
  curl_global_cleanup();
  return rc;
}
