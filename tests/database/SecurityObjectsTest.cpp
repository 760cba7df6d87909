// The in-memory security objects: sorted mask, action and profile lists,
// the integer list and the action-right rule.

#include <gtest/gtest.h>

#include <random>

#include "database/SecurityObjects.h"

namespace talmaro::test {
namespace {

TEST(MaskList, KeptSortedWithoutDuplicates) {
  TMaskList list;
  EXPECT_EQ(list.IndexOf(5), -1);  // empty list
  EXPECT_EQ(list.InsertPosition(5), 0);
  EXPECT_EQ(list.AddSorted(TMask(0, QStringLiteral("five"), 5)), 0);
  EXPECT_EQ(list.AddSorted(TMask(1, QStringLiteral("two"), 2)), 0);
  EXPECT_EQ(list.AddSorted(TMask(2, QStringLiteral("nine"), 9)), 2);
  EXPECT_EQ(list.AddSorted(TMask(3, QStringLiteral("seven"), 7)), 2);
  // A present id is refused and the list stays as it was.
  EXPECT_EQ(list.AddSorted(TMask(4, QStringLiteral("again"), 7)), -1);
  EXPECT_EQ(list.InsertPosition(7), -1);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetMask(2).Name, QStringLiteral("seven"));
  int last = -1;
  for (const TMask& m : list) {
    EXPECT_GT(m.Id, last);
    last = m.Id;
  }
  // The search answers the Ordinal, which may be 0; absence is -1 only.
  EXPECT_EQ(list.IndexOf(5), 0);
  EXPECT_EQ(list.IndexOf(9), 2);
  EXPECT_EQ(list.IndexOf(7), 3);
  for (int absent : {0, 1, 3, 6, 8, 10, -1}) EXPECT_EQ(list.IndexOf(absent), -1) << absent;
  EXPECT_EQ(list.InsertPosition(1), 0);
  EXPECT_EQ(list.InsertPosition(6), 2);
  EXPECT_EQ(list.InsertPosition(100), 4);
}

// Against a plain model: random inserts keep order and find every id.
TEST(MaskList, RandomInsertsMatchModel) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> id(-50, 50);
  TMaskActionList list;
  std::vector<int> model;
  for (int i = 0; i < 400; ++i) {
    const int key = id(rng);
    const bool present = std::find(model.begin(), model.end(), key) != model.end();
    const int at = list.AddSorted(TMaskAction(i, QString(), key));
    EXPECT_EQ(at == -1, present);
    if (!present) model.push_back(key);
  }
  std::sort(model.begin(), model.end());
  ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetAction(i).Id, model[static_cast<size_t>(i)]);
  for (int key = -55; key <= 55; ++key) {
    const bool present = std::binary_search(model.begin(), model.end(), key);
    EXPECT_EQ(list.IndexOfAction(key) != -1, present) << key;
  }
}

std::unique_ptr<TAccessProfile> Profile(int id) {
  auto p = std::make_unique<TAccessProfile>();
  p->Id = id;
  return p;
}

TEST(SortProfileList, FindProfile) {
  TSortProfileList list;
  // An object without a profile is always accepted, even by an empty list.
  EXPECT_EQ(list.FindProfile(0), 1);
  EXPECT_EQ(list.FindProfile(7), -1);
  EXPECT_EQ(list.Add(TSortProfileItem(30, Profile(30))), 0);
  EXPECT_EQ(list.Add(TSortProfileItem(10, Profile(10))), 0);
  EXPECT_EQ(list.Add(TSortProfileItem(20, Profile(20))), 1);
  // Keyed by the profile's id: a second item for 20 is dropped.
  EXPECT_EQ(list.Add(TSortProfileItem(99, Profile(20))), -1);
  EXPECT_EQ(list.Add(TSortProfileItem(5, nullptr)), -1);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindProfile(10), 0);
  EXPECT_EQ(list.FindProfile(20), 1);
  EXPECT_EQ(list.FindProfile(30), 2);
  EXPECT_EQ(list.Item(1).Key, 20);
  EXPECT_EQ(list.FindProfile(0), 1);
  for (int absent : {1, 15, 25, 31}) EXPECT_EQ(list.FindProfile(absent), -1);
  EXPECT_EQ(list.InsertPosition(25), 2);
  EXPECT_EQ(list.InsertPosition(20), -1);
}

TEST(ListInteger, AddUniqueAndSearch) {
  TListInteger list;
  EXPECT_FALSE(list.Contains(3));
  for (int v : {3, 1, 3, 2, 1}) list.AddUnique(v);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list.IndexOf(2), 2);
  EXPECT_EQ(list.IndexOf(9), -1);
  list.FreeItems();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ActionRights, Rule) {
  // No rights (before a logon): nothing is held.
  EXPECT_FALSE(ActionGranted(nullptr, 0));
  TUserAction rights;
  rights.Available.AddSorted(TMaskAction(0, QStringLiteral("Edit Security"), 21));
  // An empty granted list holds every action, listed or not.
  for (int id : {0, 17, 21, 28, 99}) EXPECT_TRUE(ActionGranted(&rights, id)) << id;
  rights.Granted.AddSorted(TMaskAction(0, QStringLiteral("Edit Books"), 23));
  EXPECT_TRUE(ActionGranted(&rights, 23));
  for (int id : {21, 22, 25, 27, 28}) EXPECT_FALSE(ActionGranted(&rights, id)) << id;
}

}  // namespace
}  // namespace talmaro::test
