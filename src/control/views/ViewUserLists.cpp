/*
 * Moves users between two lists by row number and tells which actions a saved view allows. The
 * constructor and the bulk moves only gather row numbers; MoveRight and MoveLeft do the transfer,
 * so the range and owner checks sit there. A moved user is appended to the other list, which is
 * not sorted again.
 */
#include "control/views/ViewUserLists.h"

#include <algorithm>
#include <functional>

#include "control/views/udmLVCDatabase.h"

namespace talmaro {

namespace {

// The rows once each, the last first.
QList<int> LastFirst(QList<int> rows) {
  // Taking out a row shifts the ones after it, so the highest goes first and a repeated row must
  // not be taken twice: 1, 3, 1 becomes 3, 1.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

TViewUserLists::TViewUserLists(const QList<TViewUser>& users, int owner) : left_(users), owner_(owner) {
  MoveUsersRight({owner});
}

// Users arrive in reverse: rows 0 and 2 of A, B, C put C, then A on the right.
void TViewUserLists::MoveRight(const QList<int>& leftRows) {
  for (const int row : LastFirst(leftRows))
    if (row >= 0 && row < left_.size()) right_ << left_.takeAt(row);
}

void TViewUserLists::MoveLeft(const QList<int>& rightRows) {
  for (const int row : LastFirst(rightRows))
    if (row >= 0 && row < right_.size() && right_[row].Id != owner_) left_ << right_.takeAt(row);
}

void TViewUserLists::MoveAllRight() {
  QList<int> rows;
  for (int i = 0; i < left_.size(); ++i) rows << i;
  MoveRight(rows);
}

void TViewUserLists::MoveAllLeft() {
  QList<int> rows;
  for (int i = 0; i < right_.size(); ++i) rows << i;
  MoveLeft(rows);
}

void TViewUserLists::MoveUsersRight(const QList<int>& userIds) {
  QList<int> rows;
  for (int i = 0; i < left_.size(); ++i)
    if (userIds.contains(left_[i].Id)) rows << i;
  MoveRight(rows);
}

QList<int> TViewUserLists::RightIds() const {
  QList<int> ids;
  for (const TViewUser& u : right_) ids << u.Id;
  return ids;
}

TViewsButtons ViewsButtonsFor(TdmLVCDatabase& views, int idUser, int idSavedView) {
  TViewsButtons b;
  b.Open = b.Default = !views.UserViews(idUser).isEmpty();
  // Without a positive view id the owner is not looked up.
  b.Edit = b.Delete = idSavedView > 0 && views.ViewOwner(idSavedView) == idUser;
  return b;
}

bool MakeViewDefault(TdmLVCDatabase& views, int idUser, int idSavedView) {
  for (const TUserView& v : views.UserViews(idUser))
    if (v.IdSavedView == idSavedView && v.IsDefault) return false;
  views.MakeDefaultForItsUsers(idSavedView);
  return true;
}

}  // namespace talmaro
