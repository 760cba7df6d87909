/*
 * Makes the programs' message and input boxes and runs them modally over the active window.
 * NewMessageBox adds one button for each flag found in kButtons and stores that row's result on it
 * as a property; MessageDlgWithDefault runs the box and reads the property back from the clicked
 * button, so the answer does not rest on Qt's own result codes. NewInputBox likewise only builds
 * its box, which InputQuery runs. TMessageBox steps in as the box shows, to widen it for its
 * title.
 */
#include "ui/WindowDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// The role steers where Qt lays the button out and which button Escape presses; the result is what
// the caller gets.
struct ButtonMap {
  MsgDlgButton button;
  const char* text;
  QMessageBox::ButtonRole role;
  ModalResult result;
};

// Buttons are added in the order of these rows, however the caller combined the flags.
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

}  // namespace

int TWindowDialogs::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
  // Zero matches no button that gets added, so setDefaultButton is not called and Qt picks the
  // default.
  return MessageDlgWithDefault(text, type, buttons, MsgDlgButton(0));
}

int TWindowDialogs::MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                                          MsgDlgButton defaultButton) {
  const std::unique_ptr<QMessageBox> box(
      NewMessageBox(text, type, buttons, defaultButton, QApplication::activeWindow()));
  box->exec();
  // Escape counts as a click on the button Qt finds for it, such as the one with RejectRole: a
  // Yes, No and Cancel box answers mrCancel. A box that ends with no button clicked answers
  // mrCancel too.
  if (QAbstractButton* clicked = box->clickedButton()) {
    const QVariant result = clicked->property(kResultProperty);
    if (result.isValid()) return result.toInt();
  }
  return mrCancel;
}

void TWindowDialogs::ShowMessage(const QString& text) {
  TMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

bool TWindowDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  const std::unique_ptr<QInputDialog> box(NewInputBox(caption, prompt, value, QApplication::activeWindow()));
  // Value keeps what the caller put in it unless the box is accepted.
  if (box->exec() != QDialog::Accepted) return false;
  value = box->textValue();
  return true;
}

QMessageBox* NewMessageBox(const QString& text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgButton defaultButton,
                           QWidget* parent) {
  auto* box = new TMessageBox(parent);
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
  // Without a button of its own the box would get Qt's OK, which carries no result property, so
  // pressing it would answer mrCancel.
  if (buttons == 0) buttons = mbOK;
  for (const auto& b : kButtons) {
    if (!(buttons & b.button)) continue;
    QPushButton* button = box->addButton(QString::fromLatin1(b.text), b.role);
    button->setProperty(kResultProperty, static_cast<int>(b.result));
    // A default that is not among the buttons asked for is ignored.
    if (b.button == defaultButton) box->setDefaultButton(button);
  }
  return box;
}

bool TMessageBox::event(QEvent* event) {
  // Shown, the box keeps the size it showed at: its text does not change
  // (a new text sizes it anew), and a request to lay it out again (a button
  // that became the default one) is its layout's alone, not a new size.
  if (event->type() == QEvent::LayoutRequest && isVisible()) return QDialog::event(event);
  // Qt's show handling comes first, as it fixes the box's size from its text. The title's width is
  // compared with that size, and has to be set as a fixed width to replace it.
  const bool handled = QMessageBox::event(event);
  if (event->type() == QEvent::Show) {
    const int title = SizeInsideScreen(*this, QSize(TitleBarWidth(*this, windowTitle()), 0)).width();
    if (width() < title) setFixedWidth(title);
  }
  return handled;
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
    // A text 700 pixels wide with 40 for the frame asks for 740; on a screen 1280 wide it gets
    // 640. A short text leaves the edit box at its usual width, which is the lower limit.
    int width = edit->fontMetrics().horizontalAdvance(value) + frame;
    if (const QScreen* screen = box->screen()) width = std::min(width, screen->availableGeometry().width() / 2);
    edit->setMinimumWidth(std::max(edit->sizeHint().width(), width));
  }
  return box;
}

}  // namespace talmaro
