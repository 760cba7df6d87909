#pragma once
// The rules of the save-view dialog's two user lists ("Users" on the left,
// "View Users" on the right) and of the views dialog's buttons, apart from
// their windows.

#include <QList>
#include <QString>

namespace talmaro {

class TdmLVCDatabase;

struct TViewUser {
  int Id = 0;
  QString Name;
  bool operator==(const TViewUser&) const = default;
};

class TViewUserLists {
 public:
  // Every user on the left in the given order, the owner moved right.
  TViewUserLists(const QList<TViewUser>& users, int owner);

  const QList<TViewUser>& Left() const { return left_; }
  const QList<TViewUser>& Right() const { return right_; }
  int Owner() const { return owner_; }

  // ">" and a double click on the left: the users at those rows of the left
  // list go right. "<" and a double click on the right: back left, except
  // the owner. Both move from the last row to the first; rows out of range
  // are ignored.
  void MoveRight(const QList<int>& leftRows);
  void MoveLeft(const QList<int>& rightRows);
  // ">>" and "<<": every user (but the owner, who stays right).
  void MoveAllRight();
  void MoveAllLeft();
  // Editing a view: the users that have it go right.
  void MoveUsersRight(const QList<int>& userIds);

  // The right list's users; empty means the view cannot be saved.
  QList<int> RightIds() const;

 private:
  QList<TViewUser> left_;
  QList<TViewUser> right_;
  int owner_;
};

// The views dialog's state for one user and the current view.
struct TViewsButtons {
  bool Open = false;  // "Open View" and "Default": the user has any view
  bool Default = false;
  bool Edit = false;  // "Edit View" and "Delete View": the user owns it
  bool Delete = false;
};
TViewsButtons ViewsButtonsFor(TdmLVCDatabase& views, int idUser, int idSavedView);

// "Default" of the views dialog: nothing when the view is already the
// user's default; otherwise it becomes the default of all its users.
// Answers whether anything changed.
bool MakeViewDefault(TdmLVCDatabase& views, int idUser, int idSavedView);

}  // namespace talmaro
