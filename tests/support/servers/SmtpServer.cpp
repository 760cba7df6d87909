/*
 * Sets up an SMTP server in Python and reads back what it recorded. Start() writes the script and
 * its JSON settings into the work folder and has the ScriptServer run them. From then on results
 * come back only through files: the script leaves one JSON file a message and one log line a login
 * attempt, and the reading methods load them afresh on every call. They therefore work while the
 * server runs and after it has stopped, until the next Start() clears the files.
 */
#include "support/servers/SmtpServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talmaro::test {

namespace {

// The server program. Its one argument is a JSON file with the account and
// the folder for the messages; it serves on the listening socket it is
// handed. Each accepted message becomes one JSON file there, written whole
// before the server answers 250.
const char kServerScript[] = R"PY(
import asyncio, base64, email, email.policy, json, logging, os, socket, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

cfg = json.load(open(sys.argv[1]))
logging.basicConfig(level=logging.CRITICAL)
folder = cfg["folder"]
auth_log = open(cfg["authLog"], "a", buffering=1)
count = 0

def text(value):
    return value.decode("utf8", "replace") if isinstance(value, bytes) else (value or "")

class Handler:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        try:
            body = msg.get_content() if not msg.is_multipart() else ""
        except Exception as e:
            body = "<undecodable: %s>" % e
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": list(envelope.rcpt_tos),
            "data": base64.b64encode(raw).decode("ascii"),
            "headers": [[k, str(v)] for k, v in msg.items()],
            "body": body.replace("\r\n", "\n"),
            "login": text(session.login_data) if session.authenticated else "",
        }
        name = os.path.join(folder, "message-%04d.json" % count)
        with open(name + ".tmp", "w") as f:
            json.dump(record, f)
        os.replace(name + ".tmp", name)
        return "250 OK"

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = False
    login = ""
    if isinstance(auth_data, LoginPassword):
        login = text(auth_data.login)
        ok = login == cfg["user"] and text(auth_data.password) == cfg["password"]
    auth_log.write("%s %s %s\n" % (mechanism, login, "ok" if ok else "failed"))
    return AuthResult(success=ok, handled=False, auth_data=auth_data)

async def main():
    loop = asyncio.get_running_loop()
    options = {}
    if cfg["user"]:
        options = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    server = await loop.create_server(
        lambda: SMTP(Handler(), hostname="smtp.test", **options),
        sock=socket.socket(fileno=int(os.environ["TALMARO_LISTENING_SOCKET"])))
    print("READY", flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

}  // namespace

bool SmtpServer::Start(const Options& options) {
  // The old program must end before its files go, or it could still write a message into the new
  // run.
  Stop();
  // The script numbers messages from 1 at each start. If three files of an earlier run stayed, one
  // new message would replace message-0001.json and the other two would pass for new ones.
  QDir(work_.file(QStringLiteral("messages"))).removeRecursively();
  QDir().mkpath(work_.file(QStringLiteral("messages")));
  // The script opens this log for appending, so it has to start empty.
  work_.write(QStringLiteral("auth.log"), QByteArray());
  const QJsonObject cfg{{"user", options.user},
                        {"password", options.password},
                        {"folder", work_.file(QStringLiteral("messages"))},
                        {"authLog", work_.file(QStringLiteral("auth.log"))}};
  work_.write(QStringLiteral("server.json"), QJsonDocument(cfg).toJson());
  work_.write(QStringLiteral("server.py"), kServerScript);
  // Port 0 makes the ScriptServer drop a kept port, so Port() has to be read again after every
  // start.
  return server_.Start(work_.file(QStringLiteral("server.py")), {work_.file(QStringLiteral("server.json"))},
                       work_.file(QStringLiteral("server.err")), QStringLiteral("SMTP server"), options.address, 0);
}

QList<SmtpServer::Message> SmtpServer::Messages() const {
  QList<Message> messages;
  const QDir dir(work_.file(QStringLiteral("messages")));
  // A message still being written ends in .json.tmp and does not match. The four-digit number
  // makes name order the order of arrival, up to message-9999.
  for (const QString& name : dir.entryList({QStringLiteral("message-*.json")}, QDir::Files, QDir::Name)) {
    const QJsonObject o = QJsonDocument::fromJson(work_.read(QStringLiteral("messages/") + name)).object();
    Message m;
    m.MailFrom = o.value(QStringLiteral("mailFrom")).toString();
    for (const QJsonValue& r : o.value(QStringLiteral("rcptTos")).toArray()) m.Recipients << r.toString();
    // Base64 carries bytes that JSON text could not hold unchanged; "SGk=" gives "Hi".
    m.Data = QByteArray::fromBase64(o.value(QStringLiteral("data")).toString().toLatin1());
    for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray()) {
      const QString key = h.toArray().at(0).toString();
      m.HeaderNames << key;
      // With two Received headers, HeaderNames gets both and Headers keeps the first value under
      // "received".
      if (!m.Headers.contains(key.toLower())) m.Headers.insert(key.toLower(), h.toArray().at(1).toString());
    }
    m.Body = o.value(QStringLiteral("body")).toString();
    m.Login = o.value(QStringLiteral("login")).toString();
    messages << m;
  }
  return messages;
}

QStringList SmtpServer::AuthAttempts() const {
  return QString::fromUtf8(work_.read(QStringLiteral("auth.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// QProcess truncates this file when it starts a program, so it holds the output of the latest
// start only.
QString SmtpServer::ErrorOutput() const { return QString::fromUtf8(work_.read(QStringLiteral("server.err"))); }

}  // namespace talmaro::test
