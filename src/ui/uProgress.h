#pragma once
// The setup program's waiting window (never shown), and the wait that keeps
// the user interface alive.

#include <QWidget>

class QTimer;

namespace talmaro {

class TfmProgress : public QWidget {
  Q_OBJECT
 public:
  TfmProgress();
  // Kept for its callers; the window is never shown.
  void SetActive(bool active);
  QTimer* tiApp = nullptr;
};

// Processes pending events until that many milliseconds have passed.
void WaitWithMessages(int milliseconds);

}  // namespace talmaro
