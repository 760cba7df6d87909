/*
 * Builds a base64-encoded text message in memory and has libcurl deliver it in one blocking SMTP
 * session per call. SendSmtpMail cleans the addresses and the subject, checks the server data and
 * starts the transfer, during which two callbacks run: ReadMessage hands the message out piece by
 * piece, and TraceCommands notes when the sender command leaves. That note decides whether a
 * failure counts as "connect" or "send". The upload state and the flag are locals of SendSmtpMail
 * which libcurl reaches through raw pointers, so they must outlive curl_easy_perform.
 */
#include "control/core/AlarmMailer.h"

#include <curl/curl.h>

#include <QByteArrayView>
#include <QDateTime>
#include <QDebug>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "control/core/LinkLog.h"

namespace talmaro {

namespace {

// Bounds of one mail: reaching the server, its greeting and the log-in; and
// the whole session.
constexpr long kConnectTimeoutMs = 5000;
constexpr long kSessionTimeoutMs = 10000;

// The function-local static runs the library set-up once, at the first mail, even when two threads
// arrive together.
void GlobalInit() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

// The value without control characters (CR and LF above all) and without
// the spaces around it.
QString OneLine(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out += c;
  return out.trimmed();
}

// An empty text counts as plain; a tab does not, as it lies below 0x20.
bool IsPlainAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  return true;
}

// A header text in RFC 2047 encoded words when it is not plain ASCII; each
// word holds whole characters and stays within the line limit.
QByteArray HeaderText(const QString& text) {
  if (IsPlainAscii(text)) return text.toLatin1();
  QByteArray out;
  QByteArray chunk;
  auto flush = [&] {
    if (chunk.isEmpty()) return;
    // The line break plus space folds the header. Readers drop white space between neighbouring
    // encoded words, so the text joins up again without a gap.
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString one(text[i]);
    // A surrogate pair is taken as one unit, because half a pair has no valid UTF-8 form.
    if (text[i].isHighSurrogate() && i + 1 < text.size()) one += text[++i];
    const QByteArray bytes = one.toUtf8();
    // 45 bytes become 60 base64 characters, and the 12 of the frame make 72, within the 75 that
    // RFC 2047 allows. Thirty two-byte characters, for example, split into 22 (44 bytes, as one
    // more would make 46) and 8.
    if (chunk.size() + bytes.size() > 45) flush();
    chunk += bytes;
  }
  flush();
  return out;
}

// "name" <address>, with the address as the name.
QByteArray Mailbox(const QString& address) {
  QByteArray name;
  if (IsPlainAscii(address)) {
    QString quoted = address;
    // Backslashes are doubled first; the other way round, the ones added before the quotes would
    // be doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    name = '"' + quoted.toLatin1() + '"';
  } else {
    name = HeaderText(address);
  }
  return name + " <" + address.toUtf8() + '>';
}

QByteArray BuildMessage(const QString& from, const QString& to, const QString& subject, const QString& body) {
  QString text = body;
  // Every kind of line end becomes a bare LF before CRLF is put in, so an existing CRLF is not
  // widened to CR CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray encoded = text.toUtf8().toBase64();
  QByteArray message;
  message += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  message += "From: " + Mailbox(from) + "\r\n";
  message += "To: " + Mailbox(to) + "\r\n";
  message += "Subject: " + HeaderText(subject) + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  message += "Content-Transfer-Encoding: base64\r\n\r\n";
  // MIME limits base64 lines to 76 characters. A body of 100 bytes encodes to 136 characters and
  // gives lines of 76 and 60.
  for (qsizetype i = 0; i < encoded.size(); i += 76) message += encoded.mid(i, 76) + "\r\n";
  return message;
}

// Progress of one upload: offset counts the bytes already handed out and never passes data.size().
struct TUpload {
  QByteArray data;
  qsizetype offset = 0;
};

// Called repeatedly by libcurl, continuing at offset each time. With 1000 bytes and room for 400
// it returns 400, 400 and 200; a further call returns 0, which means end of data.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<TUpload*>(user);
  const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), upload->data.size() - upload->offset);
  std::memcpy(buffer, upload->data.constData() + upload->offset, static_cast<size_t>(n));
  upload->offset += n;
  return static_cast<size_t>(n);
}

// Follows the commands libcurl sends: until the sender goes out, a failure
// belongs to reaching the server and logging in. Nothing of the traffic
// (the AUTH line carries the password) is kept or logged.
int TraceCommands(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // The data is not null-terminated, so the view is bounded by size. The flag is only ever set
  // here, so it stays true for the rest of the session.
  if (type == CURLINFO_HEADER_OUT && QByteArrayView(data, static_cast<qsizetype>(size)).startsWith("MAIL FROM"))
    *static_cast<bool*>(user) = true;
  return 0;
}

}  // namespace

bool SendSmtpMail(const TSmtpAccount& account, const QString& fromAddress, const QString& toAddress,
                  const QString& subject, const QString& body, QString* errorStage) {
  const QString from = OneLine(fromAddress);
  const QString to = OneLine(toAddress);
  QUrl url;
  url.setScheme(QStringLiteral("smtp"));
  url.setHost(OneLine(account.Host), QUrl::StrictMode);
  url.setPort(account.Port);
  // Sets the stage, logs the reason and returns false, so that each error path is a single return
  // statement. On success errorStage is left untouched.
  auto fail = [&](const char* stage, const QString& reason) {
    if (errorStage) *errorStage = QString::fromLatin1(stage);
    qCWarning(lcLink).noquote() << QStringLiteral("Mail to %1 through %2 port %3 failed (%4): %5")
                                       .arg(to, OneLine(account.Host))
                                       .arg(account.Port)
                                       .arg(QString::fromLatin1(stage), reason);
    return false;
  };
  // Strict parsing leaves the host empty when the name is malformed. The port is checked on the
  // account itself, since QUrl takes -1 as "no port given" and the default port would be used
  // instead.
  if (url.host().isEmpty() || !url.isValid() || account.Port <= 0 || account.Port > 65535)
    return fail("connect", QStringLiteral("no valid mail server"));
  if (to.isEmpty()) return fail("send", QStringLiteral("no recipient"));

  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return fail("connect", QStringLiteral("no session"));
  TUpload upload{BuildMessage(from, to, OneLine(subject), body)};
  const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
  const QByteArray mailFrom = '<' + from.toUtf8() + '>';
  const QByteArray user = account.User.toUtf8();
  const QByteArray password = account.Password.toUtf8();
  const QByteArray rcptTo = '<' + to.toUtf8() + '>';
  // The list copies the address, but libcurl does not copy the list: it may be freed only after
  // the transfer.
  curl_slist* recipients = curl_slist_append(nullptr, rcptTo.constData());
  char error[CURL_ERROR_SIZE] = {};
  bool sending = false;

  curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kSessionTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  if (!user.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, TraceCommands);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &sending);
  // libcurl calls the debug function only in verbose mode; without this, sending would stay false
  // and every failure would be reported as "connect".
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return true;
  // Not every failure fills the error buffer, so the general text for the code stands in when it
  // is empty.
  const QString reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
  // A refused password comes before MAIL FROM and gives "connect"; a refused recipient comes after
  // it and gives "send".
  return fail(sending ? "send" : "connect", reason);
}

}  // namespace talmaro
