#include "PendingProtections.h"

#include <algorithm>

#include "HexCodec.h"

namespace talmaro {

void TPendingProtections::Add(int input, int priority, int output, std::int64_t nowMs) {
  Expire(nowMs);
  items_.push_back({input, priority, output, nowMs});
}

QByteArray TPendingProtections::Take(int input, int output, std::int64_t nowMs) {
  Expire(nowMs);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->input != input || it->output != output) continue;
    QByteArray record;
    AppendHexTo(record, it->input & 0xFFFF, 4);
    AppendHexTo(record, it->output & 0xFFFF, 4);
    AppendHexTo(record, it->priority & 0xFF, 2);
    items_.erase(std::next(it).base());
    return record;
  }
  return {};
}

void TPendingProtections::Expire(std::int64_t nowMs) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const Item& i) { return nowMs - i.added > LifeMs; }),
               items_.end());
}

}  // namespace talmaro
