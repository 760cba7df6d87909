/*
 * Routes message boxes, questions and input boxes through one exchangeable service object, and
 * supplies the service that answers when nobody can be asked. The free functions look the service
 * up through Dialogs() at each call, so a replacement by SetDialogService counts from the next
 * call on. The remaining helpers turn results, refused starts and exceptions into text for logs,
 * standard error and messages.
 */
#include "platform/DialogService.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

// Built on first use, so a call that comes before any installation still finds a service.
std::unique_ptr<DialogService>& installed() {
  static std::unique_ptr<DialogService> service = std::make_unique<TUnattendedDialogs>();
  return service;
}

}  // namespace

DialogService& Dialogs() { return *installed(); }

std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service) {
  if (!service) service = std::make_unique<TUnattendedDialogs>();
  // After the swap the parameter holds the former service. The caller owns it from here: letting
  // the returned pointer go destroys it, even if one of its boxes is still open.
  std::swap(service, installed());
  return service;
}

int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
  return Dialogs().MessageDlg(text, type, buttons);
}
int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgButton defaultButton) {
  return Dialogs().MessageDlgWithDefault(text, type, buttons, defaultButton);
}
void ShowMessage(const QString& text) { Dialogs().ShowMessage(text); }
bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return Dialogs().InputQuery(caption, prompt, value);
}

QString ModalResultName(int result) {
  // Indexed by the value of ModalResult, so the order must follow that enum: 7 gives "No".
  static const char* const names[] = {"None", "OK", "Cancel", "Abort",     "Retry",     "Ignore",
                                      "Yes",  "No", "All",    "No to All", "Yes to All"};
  if (result >= mrNone && result <= mrYesToAll) return QString::fromLatin1(names[result]);
  return QStringLiteral("result %1").arg(result);
}

bool SayRefusedStart(int exitCode, const QString& reason) {
  static bool said = false;
  if (said) return false;
  said = true;
  std::fprintf(stderr, "%s: the program did not start (exit code %d): %s\n",
               QCoreApplication::applicationName().toLocal8Bit().constData(), exitCode,
               OneLine(reason).toLocal8Bit().constData());
  std::fflush(stderr);
  return true;
}

QString OneLine(const QString& text) {
  QStringList lines;
  // A run of line ends is one separator: "a \r\n\r\n b" becomes "a b".
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
    if (const QString trimmed = line.trimmed(); !trimmed.isEmpty()) lines << trimmed;
  return lines.join(QLatin1Char(' '));
}

// The order of the tests decides: mbYesNoCancel gives mrNo, mbOKCancel gives mrCancel.
ModalResult SafeAnswer(MsgDlgButtons buttons) {
  if (buttons & mbNo) return mrNo;
  if (buttons & mbCancel) return mrCancel;
  return mrOk;
}

int TUnattendedDialogs::MessageDlg(const QString& text, MsgDlgType, MsgDlgButtons buttons) {
  const int answer = SafeAnswer(buttons);
  qCWarning(lcPlatform) << "unattended:" << text << "- answered" << qPrintable(ModalResultName(answer));
  return answer;
}

void TUnattendedDialogs::ShowMessage(const QString& text) { qCWarning(lcPlatform) << "unattended:" << text; }

// The caller's value stays as it was passed in.
bool TUnattendedDialogs::InputQuery(const QString& caption, const QString& prompt, QString&) {
  qCWarning(lcPlatform) << "unattended: input" << caption << prompt << "cancelled";
  return false;
}

QString ExceptionText(const std::exception& e) { return QString::fromUtf8(e.what()); }

void Abort() { throw EAbort(); }

}  // namespace talmaro
