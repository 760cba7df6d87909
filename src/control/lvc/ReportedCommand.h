#pragma once
// An operator's command of a dialog that fails is logged and shown, and the
// dialog goes on.

#include <QString>
#include <exception>
#include <functional>

#include "control/lvc/LvcLog.h"
#include "platform/DialogService.h"

namespace talmaro {

template <class Window>
std::function<void()> ReportedCommand(Window* window, void (Window::*handler)()) {
  return [window, handler] {
    try {
      (window->*handler)();
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "a command of" << window->objectName() << "failed:" << e.what();
      MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
    }
  };
}

}  // namespace talmaro
