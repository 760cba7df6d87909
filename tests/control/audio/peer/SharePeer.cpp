// A participant of a shared-memory channel in a process of its own, driven
// by the channel tests: commands one a line on standard input, what it sees
// one a line on standard output.
//
//   share_peer NAME [FUNCTION] [FLAGS]     FUNCTION 0 reader, 1 auto, 2 writer, 3 chain
//
// Commands: open | close | write EXTRA TEXT | fill EXTRA BYTES | rc PARAM |
// lock (takes a write hold and keeps it) | unlock (releases it) | read
// (takes a read hold and keeps it) | unread (releases it) | limit MS (the
// longest wait for the lock) | hang MS (blocks without serving) | quit. Output: "opened FIRST GENERATION EXTRA
// CONTENT", "update FROM EXTRA SIZE", "list FROM INDEX OPERATION", "remote FROM PARAM", "ok", "error TEXT".

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "control/audio/PBShare.h"

using namespace talmaro;

namespace {

void Say(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) return 2;
  TPBShareSingle share;
  share.SetShareName(args[1]);
  if (args.size() > 2) share.SetShareFunction(static_cast<TShareFunction>(args[2].toInt()));
  if (args.size() > 3) share.SetFlags(args[3].toInt());
  QByteArray next;
  QByteArray content;
  share.OnDoWriteAll = [&next](QBuffer& stream, TPBWriter&, int&) { stream.write(next); };
  share.OnDoReadAll = [&content](QBuffer& stream, TPBReader&, qint32, int) { content = stream.data(); };
  share.OnUpdateAll = [&content](qint32 from, int extra) {
    Say(QStringLiteral("update %1 %2 %3 %4")
            .arg(from)
            .arg(extra)
            .arg(content.size())
            .arg(QString::fromLatin1(content.left(40))));
  };
  share.OnUpdateShareList = [](qint32 from, int index, TMultiOperation op) {
    Say(QStringLiteral("list %1 %2 %3").arg(from).arg(index).arg(static_cast<int>(op)));
  };
  share.OnRemoteControl = [](qint32 from, int param) { Say(QStringLiteral("remote %1 %2").arg(from).arg(param)); };
  Say(QStringLiteral("handle %1").arg(share.Handle()));

  // The holds of the lock, each kept until its release is asked for.
  const std::map<QString, std::function<void()>> holds = {
      {QStringLiteral("lock"), [&share] { share.TakeWriteHold(); }},
      {QStringLiteral("unlock"), [&share] { share.ReleaseWriteHold(); }},
      {QStringLiteral("read"), [&share] { share.TakeReadHold(); }},
      {QStringLiteral("unread"), [&share] { share.ReleaseReadHold(); }},
  };

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    std::string raw;
    if (!std::getline(std::cin, raw)) {
      app.quit();
      return;
    }
    const QStringList cmd = QString::fromStdString(raw).split(QLatin1Char(' '));
    try {
      if (cmd[0] == QLatin1String("open")) {
        share.Open();
        Say(QStringLiteral("opened %1 %2 %3 %4")
                .arg(share.IsFirst() ? 1 : 0)
                .arg(share.Generation())
                .arg(share.ExtraInfo())
                .arg(QString::fromLatin1(content.left(40))));
      } else if (cmd[0] == QLatin1String("close")) {
        share.Close();
        Say(QStringLiteral("ok"));
      } else if (cmd[0] == QLatin1String("write") && cmd.size() >= 3) {
        next = cmd.mid(2).join(QLatin1Char(' ')).toLatin1();
        share.OnDoWriteAll = [&next, extra = cmd[1].toInt()](QBuffer& stream, TPBWriter&, int& e) {
          stream.write(next);
          e = extra;
        };
        share.WriteAll();
        Say(QStringLiteral("ok"));
      } else if (cmd[0] == QLatin1String("fill") && cmd.size() == 3) {
        next = QByteArray(cmd[2].toInt(), 'x');
        share.OnDoWriteAll = [&next, extra = cmd[1].toInt()](QBuffer& stream, TPBWriter&, int& e) {
          stream.write(next);
          e = extra;
        };
        share.WriteAll();
        Say(QStringLiteral("ok %1").arg(share.Generation()));
      } else if (cmd[0] == QLatin1String("rc") && cmd.size() == 2) {
        share.SendRemoteControl(cmd[1].toInt(), 0, false, false);
        Say(QStringLiteral("ok"));
      } else if (const auto hold = holds.find(cmd[0]); hold != holds.end()) {
        hold->second();
        Say(QStringLiteral("ok"));
      } else if (cmd[0] == QLatin1String("limit") && cmd.size() == 2) {
        TPBCustomShare::SetLockTimeout(cmd[1].toInt());
        Say(QStringLiteral("ok"));
      } else if (cmd[0] == QLatin1String("hang") && cmd.size() == 2) {
        Say(QStringLiteral("ok"));
        QThread::msleep(static_cast<unsigned long>(cmd[1].toInt()));
      } else if (cmd[0] == QLatin1String("quit")) {
        app.quit();
      }
    } catch (const std::exception& e) {
      Say(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
    }
  });
  return app.exec();
}
