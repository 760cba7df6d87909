/*
 * Checks a list of items kept in ascending order of a signed integer key that occurs once at most.
 * The helpers fill a list and read its keys back; the tests compare lookups, insert positions,
 * refused duplicates and the handing over of items. Add takes a unique_ptr and answers -1 for a
 * duplicate, which then remains with the caller.
 */
#include <gtest/gtest.h>

#include "common/SortList.h"

using namespace talmaro;

namespace {
TSortList* Filled(TSortList& l, std::initializer_list<int> keys) {
  for (int k : keys) EXPECT_GE(l.Add(std::make_unique<TSortItem>(k, 0)), 0);
  return &l;
}
std::vector<int> Keys(const TSortList& l) {
  std::vector<int> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l.Items(i)->Key);
  return out;
}
}  // namespace

TEST(SortList, EmptyList) {
  TSortList l;
  EXPECT_EQ(l.IndexOfKey(1), -1);
  EXPECT_EQ(l.InsertPosition(1), 0);
  EXPECT_EQ(l.Add(std::make_unique<TSortItem>(1, 0)), 0);
}

TEST(SortList, SearchPositions) {
  TSortList l;
  Filled(l, {20, 30, 10});
  EXPECT_EQ(Keys(l), (std::vector<int>{10, 20, 30}));
  struct Case {
    // The two lookups complement each other: InsertPosition gives -1 for a key already present,
    // IndexOfKey gives -1 for one that is not. 15 would go between 10 and 20, at 1.
    int key, insertPos, index;
  } cases[] = {{5, 0, -1}, {10, -1, 0}, {15, 1, -1}, {20, -1, 1}, {25, 2, -1}, {30, -1, 2}, {35, 3, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(l.InsertPosition(c.key), c.insertPos) << c.key;
    EXPECT_EQ(l.IndexOfKey(c.key), c.index) << c.key;
  }
}

TEST(SortList, OneItem) {
  TSortList l;
  Filled(l, {7});
  EXPECT_EQ(l.InsertPosition(7), -1);
  EXPECT_EQ(l.InsertPosition(3), 0);
  EXPECT_EQ(l.InsertPosition(9), 1);
}

TEST(SortList, DuplicateRefusedWhereverItLies) {
  for (int dup : {1, 50, 99}) {
    TSortList l;
    Filled(l, {1, 25, 50, 75, 99});
    auto item = std::make_unique<TSortItem>(dup, 42);
    EXPECT_EQ(l.Add(item), -1);
    ASSERT_TRUE(item) << "a refused item stays with the caller";
    EXPECT_EQ(item->Value, 42);
    EXPECT_EQ(l.Count(), 5);
  }
}

TEST(SortList, SignedKeysAndManyItemsStayOrdered) {
  TSortList l;
  Filled(l, {0, -5, 3, -100, 100});
  EXPECT_EQ(Keys(l), (std::vector<int>{-100, -5, 0, 3, 100}));
  TSortList big;
  // 1009 is prime and does not divide 7919, so the 1000 keys all differ and none is a duplicate.
  for (int i = 0; i < 1000; ++i) big.Add(std::make_unique<TSortItem>((i * 7919) % 1009, i));
  for (int i = 1; i < big.Count(); ++i) ASSERT_LT(big.Items(i - 1)->Key, big.Items(i)->Key);
  for (int i = 0; i < big.Count(); ++i) ASSERT_EQ(big.IndexOfKey(big.Items(i)->Key), i);
}

TEST(SortList, TypedAccessAndExtract) {
  struct Item : TSortItem {
    Item(int k, const char* n) : TSortItem(k, 0), name(n) {}
    const char* name;
  };
  TSortListOf<Item> l;
  l.Add(std::make_unique<Item>(2, "two"));
  l.Add(std::make_unique<Item>(1, "one"));
  EXPECT_STREQ(l.Find(2)->name, "two");
  EXPECT_EQ(l.Find(3), nullptr);
  // Extract passes ownership to the caller; key 1 lies at index 0 although it was added second.
  auto taken = l.Extract(0);
  EXPECT_EQ(taken->Key, 1);
  EXPECT_EQ(l.Count(), 1);
}
