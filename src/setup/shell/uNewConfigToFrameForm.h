#pragma once
// The dialog "Connecting to Frame": shows the talk of a TNewConfigToFrame
// with the main frame's controller (activating or cancelling its new
// configuration), starts it once painted and closes itself when it is done.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QListWidget;

namespace talmaro {

class TNewConfigToFrame;
class TSendSession;

class TfmNewConfigToFrame : public QDialog {
  Q_OBJECT
 public:
  // A dialog with a task of its own for Address on the setup program's
  // [SETUP] PORT.
  TfmNewConfigToFrame(TSendSession& session, const QString& address, bool cancel, bool skipNoScan,
                      QWidget* parent = nullptr);
  // A dialog that shows Task, which outlives it.
  explicit TfmNewConfigToFrame(TNewConfigToFrame& task, QWidget* parent = nullptr);
  ~TfmNewConfigToFrame() override;

  TNewConfigToFrame& Task() { return *task_; }
  // Whether showing the dialog starts the work (off only for pictures).
  bool StartOnShow = true;
  QLabel* lbStatusline = nullptr;
  QListWidget* lbStatus = nullptr;

  // The first activation starts the work; later ones do nothing.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  std::unique_ptr<TNewConfigToFrame> own_;
  TNewConfigToFrame* task_;
};

// Runs the talk for Address: in the dialog, shown modally (closing itself
// when done), or silently, without a window, the link freed as soon as the
// commands went out. Answers the lines it listed. The port is the setup
// program's [SETUP] PORT.
QStringList ShowNewConfigToFrame(TSendSession& session, const QString& address, bool silent, bool skipNoScan,
                                 bool cancel, int waitMs = 2000, QWidget* parent = nullptr);

}  // namespace talmaro
