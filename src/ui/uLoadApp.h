#pragma once
// The splash window of both programs' start-up: a status line and a gauge
// that the caller advances step by step.

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "common/LoadProgress.h"

class QLabel;
class QProgressBar;

namespace talmaro {

// The TLoadProgress its owner hands the code below the windows.
class TfmLoadApp : public QWidget, public TLoadProgress {
  Q_OBJECT
 public:
  // Shown at once (not modal) unless the program runs an unattended send
  // (two or more arguments, the first being "3").
  explicit TfmLoadApp(bool animate = false, const QStringList& arguments = QCoreApplication::arguments());
  ~TfmLoadApp() override;

  void SetStatus(const QString& text, bool hideGauge = false) override;
  void SetMax(int value) override;
  void SetProgress(int value) override;
  void Repaint() override { repaint(); }

  int Max() const;
  int Progress() const { return progress_; }
  QString Status() const;
  bool GaugeVisible() const;
  bool AnimationRunning() const;

  QLabel* lbLoad = nullptr;
  QProgressBar* gb = nullptr;
  QLabel* im = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int progress_ = 0;
  // The modal windows shown while this one was up: it is hidden until they
  // are all gone.
  QList<QPointer<QWidget>> modalShown_;
};

// True when the program was started for an unattended send.
// The arguments hold the program first, then its parameters.
bool IsUnattendedStart(const QStringList& arguments = QCoreApplication::arguments());

}  // namespace talmaro
