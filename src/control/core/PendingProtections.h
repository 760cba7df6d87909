#pragma once
// Protections asked for with a take or release, held until the controller
// reports the connect priority of the pair; then they go out as one MXPR
// record each. An item whose connection never comes is dropped after
// LifeMs, so that a refused or lost take cannot protect the pair by
// surprise much later, and the list cannot grow without end.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace talmaro {

// Priority 0 asks to lift the protection.
struct TPendingProtectItem {
  int Input = 0;
  int Priority = 0;
  int Output = 0;
  std::int64_t Added = 0;  // ms of the caller's clock
};

class TPendingProtections {
 public:
  static constexpr std::int64_t LifeMs = 60000;

  // NowMs: a monotonic clock in milliseconds (the caller's).
  void Add(int input, int priority, int output, std::int64_t nowMs);
  // The newest live item of the pair as an MXPR record (input 4 hex,
  // output 4 hex, priority 2 hex), removed from the list; empty when none.
  QByteArray Take(int input, int output, std::int64_t nowMs);
  // Drops the items older than LifeMs.
  void Expire(std::int64_t nowMs);
  int Count() const { return static_cast<int>(items_.size()); }
  const TPendingProtectItem& Items(int index) const { return items_[static_cast<size_t>(index)]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<TPendingProtectItem> items_;
};

}  // namespace talmaro
