/*
 * Keeps owned items sorted by Key: Add asks Search, through InsertPosition, for the one place that
 * keeps the order, and a key already present comes back as -1.
 */
#include "common/SortList.h"

namespace talmaro {

TSortList::~TSortList() { Clear(); }

void TSortList::Clear() {
  // Free from the last to the first, as items may refer to earlier ones.
  while (!items_.empty()) items_.pop_back();
}

int TSortList::Add(std::unique_ptr<TSortItem>& item) {
  if (!item) return -1;
  const int at = InsertPosition(item->Key);
  if (at < 0) return -1;
  items_.insert(items_.begin() + at, std::move(item));
  return at;
}

int TSortList::Add(std::unique_ptr<TSortItem>&& item) {
  std::unique_ptr<TSortItem> owned = std::move(item);
  // A refused item stays in owned and is freed on return.
  return Add(owned);
}

std::unique_ptr<TSortItem> TSortList::Extract(int index) {
  auto item = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  return item;
}

int TSortList::Search(int lo, int hi, int key, bool exact) const {
  if (hi < lo) return exact ? -1 : 0;
  for (;;) {
    if (lo == hi) {
      const int k = Items(lo)->Key;
      if (k == key) return exact ? lo : -1;
      if (exact) return -1;
      return k < key ? lo + 1 : lo;
    }
    const int mid = lo + (hi - lo) / 2;
    const int k = Items(mid)->Key;
    if (k == key) return exact ? mid : -1;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid - 1;
    // Happens when mid equals lo and its key is larger: for key 5 in 10, 20, hi becomes -1, is set
    // back to 0, and index 0 is answered.
    if (hi < lo) hi = lo;
  }
}

}  // namespace talmaro
