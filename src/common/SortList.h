#pragma once
// An owning list of items kept in ascending order of a signed integer key,
// searched by halving. Add refuses a key that is present already.

#include <memory>
#include <vector>

namespace talmaro {

class TSortItem {
 public:
  TSortItem(int key, int value) : Key(key), Value(value) {}
  virtual ~TSortItem() = default;
  int Key;
  int Value;  // free for the owner or the descendant
};

class TSortList {
 public:
  TSortList() = default;
  virtual ~TSortList();
  TSortList(const TSortList&) = delete;
  TSortList& operator=(const TSortList&) = delete;

  // Inserts at the place that keeps the order and answers the index, taking
  // the item; answers -1 when the key is present, leaving the item with the
  // caller.
  virtual int Add(std::unique_ptr<TSortItem>& item);
  // Same, for callers that hand over a fresh item; a refused item is freed.
  int Add(std::unique_ptr<TSortItem>&& item);

  int IndexOfKey(int key) const { return Search(0, Count() - 1, key, true); }
  // -1 when the key is present, else the index that keeps the order.
  int InsertPosition(int key) const { return Search(0, Count() - 1, key, false); }
  int Search(int lo, int hi, int key, bool exact) const;

  // The plain list underneath: callers that append in ascending key order
  // may use these; the search stays correct only while they do.
  void Append(std::unique_ptr<TSortItem> item) { items_.push_back(std::move(item)); }
  void Insert(int index, std::unique_ptr<TSortItem> item) { items_.insert(items_.begin() + index, std::move(item)); }
  void Delete(int index) { items_.erase(items_.begin() + index); }
  // Removes the item at index from the list and hands it to the caller.
  std::unique_ptr<TSortItem> Extract(int index);
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  TSortItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }

 protected:
  std::vector<std::unique_ptr<TSortItem>> items_;
};

// Typed access for lists whose items are all of one descendant.
template <class T>
class TSortListOf : public TSortList {
 public:
  T* Item(int index) const { return static_cast<T*>(Items(index)); }
  T* Find(int key) const {
    const int i = IndexOfKey(key);
    return i < 0 ? nullptr : Item(i);
  }
};

}  // namespace talmaro
