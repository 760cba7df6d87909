/*
 * Supplies a tick count for measuring intervals, sets the system's real-time clock and checks date
 * fields received as plain numbers.
 */
#include "control/core/ComputerClock.h"

#include <QDebug>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "control/core/LinkLog.h"

namespace talmaro {

std::uint32_t TickCount() {
  using namespace std::chrono;
  // The steady clock does not jump when SetSystemClock runs. Unsigned subtraction survives the
  // wrap: from 4294967290 to 4 is 10 ms.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SetSystemClock(const QDateTime& local) {
  if (!local.isValid()) return false;
  const qint64 ms = local.toMSecsSinceEpoch();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  // The rest below a second, in nanoseconds: 1500 ms gives 1 s and 500000000 ns.
  ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
  if (clock_settime(CLOCK_REALTIME, &ts) == 0) return true;
  static std::atomic<bool> reported{false};
  // exchange returns the old value, so only the first failure gets through to the log.
  if (!reported.exchange(true))
    qCWarning(lcLink, "The computer clock was not set to the controller's time: %s", std::strerror(errno));
  return false;
}

QDateTime ProtocolDateTime(int year2000, int month, int day, int hour, int minute, int second) {
  const QDate date(2000 + year2000, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

}  // namespace talmaro
