#pragma once
// The time zones a frame can be set to. A frame stores the index of its
// zone (Rack.IdTimeZone); the hardware editor shows the zone's name and the
// configuration sends the frame the zone's POSIX rule (index 0, Greenwich,
// is "UTC00").

namespace talmaro {

struct TTimeZone {
  const char* Name;  // region and its offsets from GMT, as listed to the user
  const char* Code;  // POSIX TZ rule written to the frame
};

inline constexpr int kTimeZoneCount = 329;

// The whole table, kTimeZoneCount rows in index order.
const TTimeZone* TimeZones();
// The row of an index; null outside the table.
const TTimeZone* FindTimeZone(int index);

}  // namespace talmaro
