#pragma once
// The in-memory objects of the security model: permission masks, access
// profiles with their operate and setup masks, the sorted list of the
// profiles a user may use, lists of granted actions, and TSecurity, the
// permission object of the logged-on user with the two access tests.
//
// Every protected object (a user, a group, the rows of the book's schedule,
// line, salvo, macro, alarm ... tables) names an access profile. A user may
// use an object when the user's masks (own profile and groups' profiles)
// and the object's masks share one, unless either profile ignores
// permissions or the object's profile has no masks at all.

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace talmaro {

class TdmAccessProfile;

// Which program the security modules serve: the setup program reads and
// tests setup masks, the operator program operate masks and priorities.
enum class TSecurityProgram { Setup, Control };

// A permission mask. Ordinal is the number of items the target list held
// when the mask was read from a table, or the mask id itself for the masks
// of a user; searches answer it, and callers only compare it with -1.
struct TMask {
  TMask(int ordinal, QString name, int id) : Id(id), Name(std::move(name)), Ordinal(ordinal) {}
  int Id;
  QString Name;
  int Ordinal;
};

// A numbered program function (action right); Ordinal as for TMask.
struct TMaskAction : TMask {
  using TMask::TMask;
};

// Items kept in ascending Id order, no two with the same Id; the list owns
// its items.
template <class T>
class TIdSortedList {
 public:
  // Inserts at the place that keeps the order and answers it; -1 (and the
  // list unchanged) when the Id is present already.
  int AddSorted(T item) {
    const int at = InsertPosition(item.Id);
    if (at >= 0) items_.insert(items_.begin() + at, std::move(item));
    return at;
  }
  // Where Key would go; -1 when it is present.
  int InsertPosition(int key) const {
    const int at = LowerBound(key);
    return at < Count() && items_[static_cast<size_t>(at)].Id == key ? -1 : at;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  void Clear() { items_.clear(); }
  typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T>::const_iterator end() const { return items_.end(); }

 protected:
  // The Ordinal of the item with that Id, -1 when there is none.
  int FindOrdinal(int key) const {
    const int at = LowerBound(key);
    return at < Count() && items_[static_cast<size_t>(at)].Id == key ? items_[static_cast<size_t>(at)].Ordinal : -1;
  }
  const T& At(int index) const { return items_.at(static_cast<size_t>(index)); }

 private:
  int LowerBound(int key) const {
    return static_cast<int>(std::ranges::lower_bound(items_, key, {}, &T::Id) - items_.begin());
  }
  std::vector<T> items_;
};

class TMaskList : public TIdSortedList<TMask> {
 public:
  // The Ordinal of the mask with that id (which may be 0), -1 when absent.
  int IndexOf(int key) const { return FindOrdinal(key); }
  const TMask& GetMask(int index) const { return At(index); }
};

class TMaskActionList : public TIdSortedList<TMaskAction> {
 public:
  int IndexOfAction(int key) const { return FindOrdinal(key); }
  const TMaskAction& GetAction(int index) const { return At(index); }
};

// An access profile. In the setup program the profile reader fills
// SetupList only, in the operator program OperateList only.
struct TAccessProfile {
  int Id = 0;
  bool Active = false;
  bool IgnorePermission = false;
  int OperatePriority = 0;
  TMaskList OperateList;
  TMaskList SetupList;
};

// A profile used by objects of the open book: Key is the id read from the
// object's row, Profile the profile read for it.
struct TSortProfileItem {
  TSortProfileItem(int key, std::unique_ptr<TAccessProfile> profile) : Key(key), Profile(std::move(profile)) {}
  int Key;
  std::unique_ptr<TAccessProfile> Profile;
};

// The profiles a user may use, in ascending Profile.Id order; owns them.
class TSortProfileList {
 public:
  // Inserts the item and answers its index; -1 when a profile of that id is
  // listed already (the item is then dropped).
  int Add(TSortProfileItem item);
  // Where a profile of that id would go; -1 when it is listed.
  int InsertPosition(int key) const;
  // 1 for 0 (an object without a profile is always accepted), else the
  // index of the profile with that id, -1 when it is not listed.
  int FindProfile(int id) const;
  int Count() const { return static_cast<int>(items_.size()); }
  const TSortProfileItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }

 private:
  int LowerBound(int key) const;
  std::vector<TSortProfileItem> items_;
};

// A list of integers (mask ids collected from several queries).
class TListInteger {
 public:
  bool Contains(int value) const { return IndexOf(value) >= 0; }
  // The last index holding Value, -1 when none.
  int IndexOf(int value) const;
  // Adds Value unless it is present.
  void AddUnique(int value);
  void FreeItems() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  int operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  std::vector<int>::const_iterator begin() const { return items_.begin(); }
  std::vector<int>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<int> items_;
};

// The action rights of a user or group: Granted are held, Available are
// the others.
struct TUserAction {
  TMaskActionList Available;
  TMaskActionList Granted;
};

// Whether rights hold an action: none before logon; every action when the
// granted list is empty; otherwise exactly the granted ones.
bool ActionGranted(const TUserAction* rights, int actionId);

// The permission object of the logged-on user.
class TSecurity {
 public:
  // Reads the user's own profile (the default profile, Id 1 and empty, for
  // an unknown user) through the access-profile module.
  TSecurity(int userId, TdmAccessProfile& profiles);

  // The user's profile; the security module adds the masks of the user's
  // groups (and, in the operator program, the operate priority) at logon.
  std::unique_ptr<TAccessProfile> User;

  std::unique_ptr<TAccessProfile> GetAccessProfile(int profileId, bool allowDefault) const;
  std::unique_ptr<TAccessProfile> GetUserProfile(int userId) const;

  // The operator program's test: the object of that profile may be
  // operated. Always true in the setup program, where the user's operate
  // list stays empty.
  bool CheckOperateAccess(int profileId) const;
  // The setup program's test. A user without setup masks is refused every
  // object whose profile has setup masks.
  bool CheckSetupAccess(int profileId) const;
  // The same tests on a profile already read (not the one of id 0).
  bool OperateGrants(const TAccessProfile& object) const;
  bool SetupGrants(const TAccessProfile& object) const;

 private:
  TdmAccessProfile& profiles_;
};

}  // namespace talmaro
