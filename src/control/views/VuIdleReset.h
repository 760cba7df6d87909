#pragma once
// The idle reset of the VU meters: one timer on the UI thread serves every
// meter whose levels may stop. A meter arms it with each level; when its
// silence has lasted its TimeDelay, the next tick of the timer (one a
// second) resets it to zero. So a meter falls to zero between TimeDelay and
// TimeDelay + one tick after its last level, painted on the UI thread like
// every other change. The timer runs only while some meter is armed.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

namespace talmaro {

class TdsVuMeter;

class TVuIdleReset : public QObject {
  Q_OBJECT
 public:
  static TVuIdleReset& Instance();

  // The meter falls to zero once delayMs have passed without another Arm.
  void Arm(TdsVuMeter& meter, int delayMs);
  void Disarm(TdsVuMeter& meter);

  // The tick of the timer (1000 ms in the program; tests shorten it).
  int Step() const { return timer_.interval(); }
  void SetStep(int ms) { timer_.setInterval(ms); }
  int ArmedCount() const { return static_cast<int>(armed_.size()); }
  bool Running() const { return timer_.isActive(); }

 private:
  TVuIdleReset();
  void Tick();

  QTimer timer_;
  QElapsedTimer clock_;
  std::vector<TdsVuMeter*> armed_;
};

}  // namespace talmaro
