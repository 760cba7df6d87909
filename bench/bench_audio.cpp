// The audio client's channel creation through the stand-in audio server
// (tools/audiosim, a child process): from AddChannel to OnChannelCreated,
// beside a bare local-socket round trip within this process. Goal: a
// creation well under 20 ms. Every wait is an event loop that the awaited
// event ends; nothing polls.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "control/audio/uAudioClient.h"
#include "platform/ProgramPaths.h"

using namespace talmaro;

namespace {

TAudioClient* gClient = nullptr;

// Runs the event loop until Done is called, at most 5 s; false on time-out.
bool RunUntil(const std::function<void(const std::function<void()>& done)>& start) {
  QEventLoop loop;
  bool finished = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(5000);
  start([&] {
    finished = true;
    loop.quit();
  });
  if (!finished) loop.exec();
  return finished;
}

void BM_AddChannelToCreated(benchmark::State& state) {
  TAudioClient& client = *gClient;
  for (auto _ : state) {
    TChannelItem* made = nullptr;
    const bool ok = RunUntil([&](const std::function<void()>& done) {
      client.OnChannelCreated = [&](TChannelItem* item) {
        made = item;
        done();
      };
      client.AddChannel(QString(), 32000, false, 0);
    });
    state.PauseTiming();
    client.OnChannelCreated = nullptr;
    if (!ok || !made) {
      state.SkipWithError("the stand-in did not confirm the channel");
      break;
    }
    // The channel goes again, so that every round starts alike.
    const int channel = made->Channel;
    RunUntil([&](const std::function<void()>& done) {
      client.OnChannelDeleted = [&](TChannelItem*) { done(); };
      client.Module().DeleteChannel(channel);
    });
    client.OnChannelDeleted = nullptr;
    state.ResumeTiming();
  }
}

// A message and its echo over a local socket: the floor of any exchange
// between two event loops.
void BM_LocalSocketRoundTrip(benchmark::State& state) {
  QLocalServer server;
  const QString name = QStringLiteral("bench-echo-%1").arg(QCoreApplication::applicationPid());
  QLocalServer::removeServer(name);
  if (!server.listen(name)) {
    state.SkipWithError("no local server");
    return;
  }
  QObject::connect(&server, &QLocalServer::newConnection, [&] {
    QLocalSocket* peer = server.nextPendingConnection();
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] { peer->write(peer->readAll()); });
  });
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(2000)) {
    state.SkipWithError("no connection");
    return;
  }
  const QByteArray message(256, 'x');
  for (auto _ : state) {
    QByteArray got;
    const bool ok = RunUntil([&](const std::function<void()>& done) {
      QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] {
        got += socket.readAll();
        if (got.size() >= message.size()) done();
      });
      socket.write(message);
    });
    QObject::disconnect(&socket, &QLocalSocket::readyRead, nullptr, nullptr);
    if (!ok) {
      state.SkipWithError("no echo");
      break;
    }
  }
}

BENCHMARK(BM_LocalSocketRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddChannelToCreated)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir folder;
  // The channel's objects and windows in a runtime folder of this run alone.
  const QString runtime = QDir(folder.path()).filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("config"))));
  SetProgramFilePath(QDir(folder.path()).filePath(QStringLiteral("TalmaroLVC")));
  QCoreApplication app(argc, argv);

  QProcess server;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/audiosim"), {});
  bool ready = false;
  while (!ready && server.waitForReadyRead(8000))
    while (server.canReadLine()) ready = ready || server.readLine().startsWith("ready");
  if (!ready) {
    std::fprintf(stderr, "bench_audio: the stand-in audio server did not start\n");
    return 1;
  }
  {
    TAudioClient client(QStringLiteral("127.0.0.1"));
    gClient = &client;
    client.SendHello();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    client.Close();
    gClient = nullptr;
  }
  server.write("quit\n");
  if (!server.waitForFinished(5000)) server.kill();
  return 0;
}
