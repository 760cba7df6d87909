/*
 * Keeps asked-for protections in order of arrival: Add appends, Take searches from the newest
 * back, and both first drop the expired ones by the caller's clock.
 */
#include "control/core/PendingProtections.h"

#include <algorithm>

#include "common/HexCodec.h"

namespace talmaro {

void TPendingProtections::Add(int input, int priority, int output, std::int64_t nowMs) {
  Expire(nowMs);
  items_.push_back({input, priority, output, nowMs});
}

QByteArray TPendingProtections::Take(int input, int output, std::int64_t nowMs) {
  Expire(nowMs);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->Input != input || it->Output != output) continue;
    QByteArray record;
    AppendHexTo(record, it->Input & 0xFFFF, 4);
    AppendHexTo(record, it->Output & 0xFFFF, 4);
    AppendHexTo(record, it->Priority & 0xFF, 2);
    // base() of a reverse iterator points one past its element, hence the step before erasing.
    items_.erase(std::next(it).base());
    return record;
  }
  return {};
}

void TPendingProtections::Expire(std::int64_t nowMs) {
  // At exactly 60000 ms an item still lives.
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const TPendingProtectItem& i) { return nowMs - i.Added > LifeMs; }),
               items_.end());
}

}  // namespace talmaro
