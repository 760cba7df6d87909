/*
 * Puts a window on a TNewConfigToFrame task and offers one call that runs it with or without that
 * window. Both constructors end in Build, which wires the task's signals to the list and to
 * closing. Showing the window starts the task through FormActivate; its close event frees the
 * link. After construction the code works through task_ alone, whether the task is owned or
 * borrowed.
 */
#include "setup/shell/uNewConfigToFrameForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "setup/send/SendSession.h"
#include "setup/send/uNewConfigToFrame.h"

namespace talmaro {

TfmNewConfigToFrame::TfmNewConfigToFrame(TSendSession& session, const QString& address, bool cancel, bool skipNoScan,
                                         QWidget* parent)
    : QDialog(parent),
      own_(std::make_unique<TNewConfigToFrame>(address, NewConfigPort(session.Settings), cancel, skipNoScan)),
      task_(own_.get()) {
  Build();
}

// own_ stays null here, so the end of the dialog does not delete the task.
TfmNewConfigToFrame::TfmNewConfigToFrame(TNewConfigToFrame& task, QWidget* parent) : QDialog(parent), task_(&task) {
  Build();
}

void TfmNewConfigToFrame::Build() {
  setObjectName(QStringLiteral("fmNewConfigToFrame"));
  setWindowTitle(Translate(QStringLiteral("Connecting to Frame")));
  auto* layout = new QVBoxLayout(this);
  lbStatusline = new QLabel(task_->StatusLine(), this);
  lbStatusline->setObjectName(QStringLiteral("lbStatusline"));
  lbStatus = new QListWidget(this);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  layout->addWidget(lbStatusline);
  layout->addWidget(lbStatus);
  resize(420, 220);
  // Lines listed before the dialog existed are copied first; the signal brings only later ones.
  for (const QString& line : task_->Lines()) lbStatus->addItem(line);
  connect(task_, &TNewConfigToFrame::LineAdded, lbStatus, [this](const QString& line) { lbStatus->addItem(line); });
  // Closed once the current event is over, not inside the link's signal.
  connect(task_, &TNewConfigToFrame::Done, this, &QWidget::close, Qt::QueuedConnection);
}

TfmNewConfigToFrame::~TfmNewConfigToFrame() {
  // A task that outlives the dialog no longer reaches it.
  if (task_) task_->disconnect(this);
}

void TfmNewConfigToFrame::FormActivate() { task_->Start(); }

void TfmNewConfigToFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog is painted before opening the link waits.
  if (StartOnShow) QTimer::singleShot(0, this, &TfmNewConfigToFrame::FormActivate);
}

void TfmNewConfigToFrame::closeEvent(QCloseEvent* event) {
  task_->CloseLink();
  QDialog::closeEvent(event);
}

QStringList ShowNewConfigToFrame(TSendSession& session, const QString& address, bool silent, bool skipNoScan,
                                 bool cancel, int waitMs, QWidget* parent) {
  TfmNewConfigToFrame dialog(session, address, cancel, skipNoScan, parent);
  dialog.Task().WaitMs = waitMs;
  if (silent) {
    // The dialog is never shown on this path, so showEvent does not run and the task is started
    // directly.
    dialog.Task().Start();
    dialog.Task().CloseLink();
  } else {
    dialog.exec();
  }
  // Answered by value, as the task is destroyed with the dialog on return.
  return dialog.Task().Lines();
}

}  // namespace talmaro
