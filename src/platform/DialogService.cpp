#include "platform/DialogService.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

struct ButtonMap {
  MsgDlgButton button;
  const char* text;
  QMessageBox::ButtonRole role;
  ModalResult result;
};

constexpr ButtonMap kButtons[] = {
    {mbYes, "&Yes", QMessageBox::YesRole, mrYes},
    {mbNo, "&No", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Cancel", QMessageBox::RejectRole, mrCancel},
    {mbAbort, "&Abort", QMessageBox::RejectRole, mrAbort},
    {mbRetry, "&Retry", QMessageBox::AcceptRole, mrRetry},
    {mbIgnore, "&Ignore", QMessageBox::AcceptRole, mrIgnore},
    {mbAll, "&All", QMessageBox::YesRole, mrAll},
    {mbNoToAll, "N&o to All", QMessageBox::NoRole, mrNoToAll},
    {mbYesToAll, "Yes to &All", QMessageBox::YesRole, mrYesToAll},
};

// The result a button of a message box answers.
constexpr char kResultProperty[] = "talmaroModalResult";

class QtDialogService final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override {
    return MessageDlgWithDefault(text, type, buttons, MsgDlgButton(0));
  }

  int MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                            MsgDlgButton defaultButton) override {
    const std::unique_ptr<QMessageBox> box(
        NewMessageBox(text, type, buttons, defaultButton, QApplication::activeWindow()));
    box->exec();
    if (QAbstractButton* clicked = box->clickedButton()) {
      const QVariant result = clicked->property(kResultProperty);
      if (result.isValid()) return result.toInt();
    }
    return mrCancel;
  }

  void ShowMessage(const QString& text) override {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
  }

  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    const std::unique_ptr<QInputDialog> box(NewInputBox(caption, prompt, value, QApplication::activeWindow()));
    if (box->exec() != QDialog::Accepted) return false;
    value = box->textValue();
    return true;
  }
};

std::unique_ptr<DialogService>& installed() {
  static std::unique_ptr<DialogService> service = std::make_unique<QtDialogService>();
  return service;
}

}  // namespace

QMessageBox* NewMessageBox(const QString& text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgButton defaultButton,
                           QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setText(text);
  switch (type) {
    case MsgDlgType::Warning:
      box->setIcon(QMessageBox::Warning);
      box->setWindowTitle(QObject::tr("Warning"));
      break;
    case MsgDlgType::Error:
      box->setIcon(QMessageBox::Critical);
      box->setWindowTitle(QObject::tr("Error"));
      break;
    case MsgDlgType::Information:
      box->setIcon(QMessageBox::Information);
      box->setWindowTitle(QObject::tr("Information"));
      break;
    case MsgDlgType::Confirmation:
      box->setIcon(QMessageBox::Question);
      box->setWindowTitle(QObject::tr("Confirm"));
      break;
    case MsgDlgType::Custom:
      box->setWindowTitle(QApplication::applicationName());
      break;
  }
  if (buttons == 0) buttons = mbOK;
  for (const auto& b : kButtons) {
    if (!(buttons & b.button)) continue;
    QPushButton* button = box->addButton(QString::fromLatin1(b.text), b.role);
    button->setProperty(kResultProperty, static_cast<int>(b.result));
    if (b.button == defaultButton) box->setDefaultButton(button);
  }
  return box;
}

QInputDialog* NewInputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent) {
  auto* box = new QInputDialog(parent);
  box->setWindowTitle(caption);
  box->setLabelText(prompt);
  box->setInputMode(QInputDialog::TextInput);
  box->setTextValue(value);
  if (auto* edit = box->findChild<QLineEdit*>()) {
    // The text's own width beside the edit box's frame and margins.
    const int frame = edit->minimumSizeHint().width();
    int width = edit->fontMetrics().horizontalAdvance(value) + frame;
    if (const QScreen* screen = box->screen()) width = std::min(width, screen->availableGeometry().width() / 2);
    edit->setMinimumWidth(std::max(edit->sizeHint().width(), width));
  }
  return box;
}

DialogService& Dialogs() { return *installed(); }

std::unique_ptr<DialogService> SetDialogService(std::unique_ptr<DialogService> service) {
  if (!service) service = std::make_unique<QtDialogService>();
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
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
  return true;
}

int TUnattendedDialogs::MessageDlg(const QString& text, MsgDlgType, MsgDlgButtons buttons) {
  const int answer = (buttons & mbNo) ? mrNo : (buttons & mbCancel) ? mrCancel : mrOk;
  qCWarning(lcPlatform) << "unattended:" << text << "- answered" << qPrintable(ModalResultName(answer));
  return answer;
}

void TUnattendedDialogs::ShowMessage(const QString& text) { qCWarning(lcPlatform) << "unattended:" << text; }

bool TUnattendedDialogs::InputQuery(const QString& caption, const QString& prompt, QString&) {
  qCWarning(lcPlatform) << "unattended: input" << caption << prompt << "cancelled";
  return false;
}

QString ExceptionText(const std::exception& e) { return QString::fromUtf8(e.what()); }

void Abort() { throw EAbort(); }

}  // namespace talmaro
