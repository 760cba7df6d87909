#pragma once
// The "Looking for Host" window, shown while a ping looks for the frame's
// controller.

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "common/udmResources.h"

namespace talmaro {

class TfmPing : public QDialog {
 public:
  explicit TfmPing(const QString& address, QWidget* parent = nullptr) : QDialog(parent) {
    setWindowTitle(Translate(QStringLiteral("Looking for Host")));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Translate(QStringLiteral("Looking For ")) + address, this));
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    layout->addWidget(busy);
  }
};

// Makes this the window the controller search shows (FindHost). Run by the
// operator program at start-up; where no window can be shown the search
// shows none.
void InstallHostSearchWindow();

}  // namespace talmaro
