/*
 * Decides whether the logged-on user may use an object or an action, and keeps the sorted profile
 * and integer lists that support this. TSecurity reads profiles through the access-profile module
 * and passes the object's masks and the user's to SharesMask, where one common mask id is enough.
 * Empty lists and ignore flags are settled before masks are compared, and the operate and setup
 * tests settle them differently.
 */
#include "database/SecurityObjects.h"

#include "database/udmAccessProfile.h"

namespace talmaro {

// ---------------------------------------------------------------------------
// TSortProfileList

int TSortProfileList::LowerBound(int key) const {
  const auto id = [](const TSortProfileItem& item) { return item.Profile->Id; };
  return static_cast<int>(std::ranges::lower_bound(items_, key, {}, id) - items_.begin());
}

int TSortProfileList::InsertPosition(int key) const {
  const int at = LowerBound(key);
  // With ids 2, 5, 9, key 7 gives 2, the place before 9, while key 5 is found at 1 and gives -1.
  return at < Count() && items_[static_cast<size_t>(at)].Profile->Id == key ? -1 : at;
}

int TSortProfileList::Add(TSortProfileItem item) {
  // The order is read through Profile->Id, so an item without a profile must never enter the list.
  if (!item.Profile) return -1;
  const int at = InsertPosition(item.Profile->Id);
  if (at >= 0) items_.insert(items_.begin() + at, std::move(item));
  return at;
}

int TSortProfileList::FindProfile(int id) const {
  if (id == 0) return 1;
  const int at = LowerBound(id);
  return at < Count() && items_[static_cast<size_t>(at)].Profile->Id == id ? at : -1;
}

// ---------------------------------------------------------------------------
// TListInteger

int TListInteger::IndexOf(int value) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (items_[static_cast<size_t>(i)] == value) return i;
  // Scanning from the back makes the answer the last match: 4, 7, 4 gives 2 for value 4.
  return -1;
}

void TListInteger::AddUnique(int value) {
  if (!Contains(value)) items_.push_back(value);
}

// ---------------------------------------------------------------------------
// Rights

bool ActionGranted(const TUserAction* rights, int actionId) {
  if (!rights) return false;
  return rights->Granted.IsEmpty() || rights->Granted.IndexOfAction(actionId) != -1;
}

namespace {

// Whether some mask of the object's list, taken from the last to the first,
// is one of the user's.
bool SharesMask(const TMaskList& object, const TMaskList& user) {
  // GetMask takes a position while the user's IndexOf takes a mask id; its answer is an Ordinal,
  // so only -1 has a meaning here.
  for (int i = object.Count() - 1; i >= 0; --i)
    if (user.IndexOf(object.GetMask(i).Id) != -1) return true;
  return false;
}

}  // namespace

// User is set in the body because the lookup goes through profiles_, which is declared after User
// and so initialized later.
TSecurity::TSecurity(int userId, TdmAccessProfile& profiles) : profiles_(profiles) { User = GetUserProfile(userId); }

std::unique_ptr<TAccessProfile> TSecurity::GetAccessProfile(int profileId, bool allowDefault) const {
  return profiles_.GetAccessProfile(profileId, allowDefault);
}

std::unique_ptr<TAccessProfile> TSecurity::GetUserProfile(int userId) const {
  return GetAccessProfile(profiles_.GetUserProfileId(userId), true);
}

bool TSecurity::OperateGrants(const TAccessProfile& object) const {
  // A missing user or one without operate masks is granted here, unlike in SetupGrants.
  if (!User || User->OperateList.IsEmpty()) return true;
  if (object.IgnorePermission || User->IgnorePermission || object.OperateList.IsEmpty()) return true;
  return SharesMask(object.OperateList, User->OperateList);
}

bool TSecurity::SetupGrants(const TAccessProfile& object) const {
  if (object.IgnorePermission || (User && User->IgnorePermission) || object.SetupList.IsEmpty()) return true;
  // Reached only when the object has setup masks, so a missing user is refused.
  return User && SharesMask(object.SetupList, User->SetupList);
}

bool TSecurity::CheckOperateAccess(int profileId) const {
  // Granted without reading the object's profile when nothing can refuse.
  if (profileId == 0 || !User || User->OperateList.IsEmpty()) return true;
  return OperateGrants(*GetAccessProfile(profileId, false));
}

bool TSecurity::CheckSetupAccess(int profileId) const {
  if (profileId == 0) return true;
  return SetupGrants(*GetAccessProfile(profileId, false));
}

}  // namespace talmaro
