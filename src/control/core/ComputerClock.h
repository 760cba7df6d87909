#pragma once
// The computer's clock as the controller links use it: a 32-bit millisecond
// tick count for time differences, and setting the clock to the
// controller's time.

#include <QDateTime>
#include <cstdint>
#include <functional>

namespace talmaro {

// Milliseconds of a steady clock, wrapping at 2^32 (differences are taken
// modulo 2^32).
std::uint32_t TickCount();

// Sets the computer's clock to a local date-time. Where the process may not
// (no right to set the system time) the attempt is reported once on the
// diagnostic output and skipped; answers whether the clock was set.
bool SetSystemClock(const QDateTime& local);

// How a link sets the computer's clock; replaceable so that nothing but the
// program itself ever touches the real clock.
using TClockSetter = std::function<bool(const QDateTime& local)>;

// The date-time of six protocol values; invalid when they form no valid
// date and time (year 2000 + yy).
QDateTime ProtocolDateTime(int year2000, int month, int day, int hour, int minute, int second);

}  // namespace talmaro
