/*
 * Each scope owns the probe it displaced and reinstalls it at its end, so nested scopes must end
 * in reverse order.
 */
#include "support/ScriptedProbe.h"

namespace talmaro::test {

bool ScriptedProbe::Echo(const QString& address, int commandPort, const std::function<void()>& idle) {
  asked << address;
  ports << commandPort;
  if (idle) idle();
  return answering.contains(address);
}

ScopedProbe::ScopedProbe() {
  auto probe = std::make_unique<ScriptedProbe>();
  // Taken before the move empties probe.
  probe_ = probe.get();
  previous_ = SetHostProbe(std::move(probe));
}

ScopedProbe::~ScopedProbe() { SetHostProbe(std::move(previous_)); }

}  // namespace talmaro::test
