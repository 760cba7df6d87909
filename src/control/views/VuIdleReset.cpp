#include "control/views/VuIdleReset.h"

#include <algorithm>

#include "control/views/dsVuMeter.h"

namespace talmaro {

TVuIdleReset& TVuIdleReset::Instance() {
  static TVuIdleReset* instance = new TVuIdleReset;  // lives as long as the program
  return *instance;
}

TVuIdleReset::TVuIdleReset() {
  clock_.start();
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &TVuIdleReset::Tick);
}

void TVuIdleReset::Arm(TdsVuMeter& meter, int delayMs) {
  meter.idleDeadline_ = clock_.elapsed() + std::max(delayMs, 0);
  if (!meter.idleArmed_) {
    meter.idleArmed_ = true;
    armed_.push_back(&meter);
  }
  if (!timer_.isActive()) timer_.start();
}

void TVuIdleReset::Disarm(TdsVuMeter& meter) {
  if (!meter.idleArmed_) return;
  meter.idleArmed_ = false;
  armed_.erase(std::remove(armed_.begin(), armed_.end(), &meter), armed_.end());
  if (armed_.empty()) timer_.stop();
}

void TVuIdleReset::Tick() {
  const qint64 now = clock_.elapsed();
  // Reset meters are taken out first: a reset may not arm anything, but a
  // meter's owner could react to its new picture.
  std::vector<TdsVuMeter*> due;
  auto keep = std::partition(armed_.begin(), armed_.end(), [now](TdsVuMeter* m) { return m->idleDeadline_ > now; });
  due.assign(keep, armed_.end());
  armed_.erase(keep, armed_.end());
  for (TdsVuMeter* m : due) m->idleArmed_ = false;
  if (armed_.empty()) timer_.stop();
  for (TdsVuMeter* m : due) m->ResetLevels();
}

}  // namespace talmaro
