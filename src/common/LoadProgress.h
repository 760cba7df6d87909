#pragma once
// The start-up's progress as code without windows reports it: a status
// line and a gauge advanced step by step. The window layer shows it on the
// splash window (ui/uLoadApp.h) and answers CurrentLoadProgress while one
// is up, so that the data modules below it need no Qt Widgets.

#include <QString>
#include <functional>

namespace talmaro {

class TLoadProgress {
 public:
  virtual ~TLoadProgress() = default;
  virtual void SetStatus(const QString& text, bool hideGauge) = 0;
  virtual void SetMax(int value) = 0;
  virtual void SetProgress(int value) = 0;
  // Draws the new state at once, before control returns to the event loop.
  virtual void Repaint() = 0;
};

// The progress shown now; nullptr when none is shown (and in a program
// without windows).
TLoadProgress* CurrentLoadProgress();
// Set once by the window layer.
void SetLoadProgressSource(std::function<TLoadProgress*()> source);

}  // namespace talmaro
