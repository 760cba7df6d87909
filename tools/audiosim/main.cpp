// audiosim: a stand-in for the external audio server, for the tests and the
// demo. It joins the channel "LRM_VoIPDLL" as the server does, answers
// hellos and list requests, creates, connects, disconnects and deletes
// channels (numbers from 1, local ports 41002, 41004, ...) and plays no
// sound. Everything it gets is printed, one line each ("got KIND FROM
// TEXT", "remote FROM CODE"). Commands on standard input:
//   error KIND CODE TEXT   the next answer of that kind reports the failure
//   volume DEVICE VOLUME   tells every client a device's volume
//   close                  tells the clients the server leaves
//   quit
// Installed as "LRMAudioServer.exe" next to TalmaroLVC it is started by the
// audio client when no server runs.

#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "control/audio/AudioMessages.h"
#include "control/audio/PBShare.h"
#include "control/audio/uAudioClient.h"
#include "platform/ShareWindow.h"

using namespace talmaro;

namespace {

void Say(const QString& line) {
  QString flat = line;
  flat.replace(QLatin1Char('\r'), QLatin1Char(';'));
  flat.replace(QLatin1Char('\n'), QLatin1Char(';'));
  std::fputs(flat.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QStringList ListFromEnv(const char* name, const QStringList& fallback) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? fallback : value.split(QLatin1Char(','));
}

class AudioServer {
 public:
  AudioServer() : window_(QString::fromLatin1(kAudioServerClass)) {
    window_.SetTitle(QStringLiteral("LRM Audio Server"));
    lists_[akCodecList] =
        ListFromEnv("AUDIOSIM_CODECS", {QStringLiteral("G.722-64k"), QStringLiteral("Linear-16-Mono-16kHz")});
    lists_[akInterfaceList] = ListFromEnv("AUDIOSIM_INTERFACES", {QStringLiteral("127.0.0.1")});
    lists_[akInputDeviceList] = ListFromEnv("AUDIOSIM_INPUTS", {QStringLiteral("Default")});
    lists_[akOutputDeviceList] = ListFromEnv("AUDIOSIM_OUTPUTS", {QStringLiteral("Default")});
    share_.SetShareName(QString::fromLatin1(kAudioShareName));
    share_.OnDoWriteAll = [this](QBuffer& stream, TPBWriter&, int& extra) {
      stream.write(out_);
      extra = outKind_;
    };
    share_.OnDoReadAll = [this](QBuffer& stream, TPBReader&, qint32, int) { in_ = stream.data(); };
    share_.OnUpdateAll = [this](qint32 from, int kind) {
      if (from != share_.Handle()) Received(from, kind, in_);
    };
    share_.OnRemoteControl = [this](qint32 from, int code) { RemoteControl(from, code); };
    share_.Open();
    Say(QStringLiteral("ready %1").arg(share_.Handle()));
  }

  void Command(const QStringList& cmd) {
    if (cmd.value(0) == QLatin1String("error") && cmd.size() >= 3) {
      errors_[cmd[1].toInt()] = {cmd[2].toInt(), cmd.mid(3).join(QLatin1Char(' '))};
      Say(QStringLiteral("ok"));
    } else if (cmd.value(0) == QLatin1String("volume") && cmd.size() == 3) {
      TTransmission_Device_Volume m;
      m.ClientId = 255;
      m.Device = cmd[1];
      m.Volume = cmd[2].toInt();
      Write(akDeviceVolume, m);
      Say(QStringLiteral("ok"));
    } else if (cmd.value(0) == QLatin1String("close")) {
      share_.SendRemoteControl(akClose, 0, false, false);
      Say(QStringLiteral("ok"));
    }
  }

 private:
  struct Failure {
    int code = 0;
    QString text;
  };

  // Answers go out after the request's notification is served: a write from
  // inside a synchronously sent update would be the message recursion.
  void Later(std::function<void()> job) {
    QTimer::singleShot(0, [job = std::move(job)] { job(); });
  }

  void Write(int kind, const TComm& message) {
    out_ = message.Save();
    outKind_ = kind;
    try {
      share_.WriteAll();
    } catch (const std::exception& e) {
      Say(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
    }
  }

  void Answer(int kind, TComm& message, qint32 client) {
    message.ClientId = client;
    message.OriginClientId = static_cast<quint32>(client);
    if (errors_.contains(kind)) {
      const Failure f = errors_.take(kind);
      message.ErrorCode = f.code;
      message.ErrorText = f.text;
    }
    Write(kind, message);
  }

  void RemoteControl(qint32 from, int code) {
    Say(QStringLiteral("remote %1 %2").arg(from).arg(code));
    if (code == akHello) {
      Later([this] {
        TTransmission_ID_Channel hello;
        Write(akHello, hello);
      });
    } else if (lists_.contains(code)) {
      Later([this, from, code] {
        TTransmissionLibraryStringListValues list;
        list.Values = lists_.value(code);
        Answer(code, list, from);
      });
    }
  }

  void Received(qint32 from, int kind, const QByteArray& bytes) {
    switch (kind) {
      case akChannelParams:
      case akCreateChannel: {
        auto m = std::make_shared<TTransmission_Channel_Params>();
        if (!Load(from, kind, *m, bytes)) return;
        Later([this, m, kind] {
          m->Channel = nextChannel_++;
          m->LocalPort = 41000 + 2 * m->Channel;
          Answer(kind, *m, m->ClientId);
        });
        return;
      }
      case akConnectChannel: {
        auto m = std::make_shared<TTransmission_Channel_Connection>();
        if (!Load(from, kind, *m, bytes)) return;
        Later([this, m, kind] {
          TTransmission_ID_Channel a;
          a.Channel = m->Channel;
          Answer(kind, a, m->ClientId);
        });
        return;
      }
      case akDeleteChannel:
      case akDisconnectChannel: {
        auto m = std::make_shared<TTransmission_ID_Channel>();
        if (!Load(from, kind, *m, bytes)) return;
        Later([this, m, kind] { Answer(kind, *m, m->ClientId); });
        return;
      }
      default:
        Say(QStringLiteral("got %1 %2 (%3 bytes)").arg(kind).arg(from).arg(bytes.size()));
    }
  }

  bool Load(qint32 from, int kind, TComm& m, const QByteArray& bytes) {
    QString why;
    if (!m.LoadFromStream(bytes, &why)) {
      Say(QStringLiteral("dropped %1 %2 %3").arg(kind).arg(from).arg(why));
      return false;
    }
    Say(QStringLiteral("got %1 %2 %3").arg(kind).arg(from).arg(m.ToText()));
    return true;
  }

  TShareWindow window_;
  TPBShareSingle share_;
  QHash<int, QStringList> lists_;
  QHash<int, Failure> errors_;
  QByteArray in_, out_;
  int outKind_ = 0;
  int nextChannel_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::unique_ptr<AudioServer> server;
  try {
    server = std::make_unique<AudioServer>();
  } catch (const std::exception& e) {
    Say(QStringLiteral("failed %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    std::string raw;
    if (!std::getline(std::cin, raw)) {
      input.setEnabled(false);  // no console: runs until killed or told
      return;
    }
    const QStringList cmd = QString::fromStdString(raw).split(QLatin1Char(' '));
    if (cmd.value(0) == QLatin1String("quit"))
      app.quit();
    else
      server->Command(cmd);
  });
  return app.exec();
}
