#pragma once
// The dialog service of a program with windows (platform/DialogService.h):
// message boxes and input boxes over the window that is active when they
// are asked. Both programs install it at start; the galleries picture its
// boxes as the programs show them.

#include <QMessageBox>
#include <QString>

#include "platform/DialogService.h"

class QInputDialog;
class QWidget;

namespace talmaro {

class TWindowDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
  int MessageDlgWithDefault(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                            MsgDlgButton defaultButton) override;
  void ShowMessage(const QString& text) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
};

// The programs' message box: as wide as its title needs in the title bar
// (ui/TitleFit.h), and, once shown, of the size it showed at. Qt's box sizes
// itself from its text as it shows, and again whenever it is laid out; this
// one takes its title's width as it shows, and is not sized again by a
// later layout.
class TMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override;
};

// The message box the service shows for MessageDlg, made and not shown
// (Parent owns it).
QMessageBox* NewMessageBox(const QString& text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgButton defaultButton,
                           QWidget* parent);

// The input box the service shows for InputQuery, made and not shown
// (Parent owns it): its edit box has room for the whole of Value (up to
// half a screen's width), so a file name to rename shows whole.
QInputDialog* NewInputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent);

}  // namespace talmaro
