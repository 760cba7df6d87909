#pragma once
// The splash window of both programs' start-up: a status line and a gauge
// that the caller advances step by step.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "common/LoadProgress.h"

class QLabel;
class QProgressBar;

namespace talmaro {

// The TLoadProgress its owner hands the code below the windows.
class TfmLoadApp : public QWidget, public TLoadProgress {
  Q_OBJECT
 public:
  // Shown at once (not modal). The unattended send of TalmaroSetup
  // (command-line mode 3) makes none: it builds no window at all.
  explicit TfmLoadApp(bool animate = false);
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

}  // namespace talmaro
