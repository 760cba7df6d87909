#include "control/views/ViewUserLists.h"

#include <algorithm>

#include "control/views/udmLVCDatabase.h"

namespace talmaro {

TViewUserLists::TViewUserLists(const QList<TViewUser>& users, int owner) : left_(users), owner_(owner) {
  MoveUsersRight({owner});
}

void TViewUserLists::MoveRight(const QList<int>& leftRows) {
  QList<int> rows = leftRows;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (qsizetype i = rows.size() - 1; i >= 0; --i) {
    const int row = rows[i];
    if (row < 0 || row >= left_.size()) continue;
    right_ << left_.takeAt(row);
  }
}

void TViewUserLists::MoveLeft(const QList<int>& rightRows) {
  QList<int> rows = rightRows;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (qsizetype i = rows.size() - 1; i >= 0; --i) {
    const int row = rows[i];
    if (row < 0 || row >= right_.size() || right_[row].Id == owner_) continue;
    left_ << right_.takeAt(row);
  }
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
