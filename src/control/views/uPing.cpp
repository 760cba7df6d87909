/*
 * Gives the host search a maker that shows a TfmPing and hands over its ownership, or returns null
 * without a QApplication.
 */
#include "control/views/uPing.h"

#include <QApplication>
#include <memory>

#include "control/core/udmSQLEngineLVC.h"

namespace talmaro {

void InstallHostSearchWindow() {
  SetHostSearchWindowMaker([](const QString& address) -> std::unique_ptr<QObject> {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto window = std::make_unique<TfmPing>(address);
    window->show();
    return window;
  });
}

}  // namespace talmaro
