// The saved-view dialogs: the user lists' rules (the owner always stays),
// the empty-list refusal, editing a view, and the views dialog's buttons by
// ownership, its default, delete and open.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/views/ViewUserLists.h"
#include "control/views/udmLVCDatabase.h"

namespace talmaro::test {
namespace {

// Joins the names in list order, so the expected strings below check the order of a list as well
// as its members. An empty list gives an empty string, which is what the "all right" case expects
// on its left side.
QString Names(const QList<TViewUser>& users) {
  QStringList out;
  for (const TViewUser& u : users) out << u.Name;
  return out.join(',');
}

// Each case runs one action on a fresh pair of lists whose owner is user 2, "b". The owner is
// picked out of the middle of the users, and the others keep their order on the left.
TEST(ViewUserLists, TheOwnerStartsAndStaysOnTheRight) {
  const QList<TViewUser> users{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};
  const struct {
    const char* Name;
    std::function<void(TViewUserLists&)> Do;
    const char* Left;
    const char* Right;
  } cases[] = {
      {"start", [](TViewUserLists&) {}, "a,c,d", "b"},
      {"move two right (last first)",
       [](TViewUserLists& l) {
         // The numbers are rows of the left list a,c,d. Row 2 (d) goes first and row 0 (a) after
         // it, each added at the end of the right list: b, then b,d, then b,d,a.
         l.MoveRight({0, 2});
       },
       "c", "b,d,a"},
      {"all right", [](TViewUserLists& l) { l.MoveAllRight(); }, "", "b,d,c,a"},
      {"all left keeps the owner",
       [](TViewUserLists& l) {
         // Moving everything right gives b,d,c,a. Taking that back last first, without the owner,
         // gives a,c,d, so the two reversals restore the starting order.
         l.MoveAllRight();
         l.MoveAllLeft();
       },
       "a,c,d", "b"},
      {"the owner cannot be moved left", [](TViewUserLists& l) { l.MoveLeft({0}); }, "a,c,d", "b"},
      {"rows out of range are ignored",
       [](TViewUserLists& l) {
         l.MoveRight({-1, 7});
         l.MoveLeft({5});
       },
       "a,c,d", "b"},
      {"users of an edited view",
       [](TViewUserLists& l) {
         // These are user ids, not rows as in the cases above: 4 is d and 1 is a. Id 9 belongs to
         // no user and is skipped.
         l.MoveUsersRight({4, 1, 9});
       },
       "c", "b,d,a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewUserLists lists(users, 2);
    c.Do(lists);
    EXPECT_EQ(Names(lists.Left()), QString::fromLatin1(c.Left));
    EXPECT_EQ(Names(lists.Right()), QString::fromLatin1(c.Right));
  }
  // An owner who is no longer a user leaves the right list empty.
  EXPECT_TRUE(TViewUserLists(users, 9).RightIds().isEmpty());
}

// Runs the dialogs against the started main window's own session, with a second user, 77, so that
// a view can belong to someone other than the operator.
class SavedViewDialogs : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
    db = window->Session().LvcDatabase.get();
    ASSERT_TRUE(db);
    // A second operator.
    Kernel({QStringLiteral("INSERT INTO Users (IdUser, UserName, Password) VALUES (77, 'other', '')")});
  }
  // Saves a view with an empty window layout straight through the database and returns its id.
  // Only the name, owner, users and default flag matter to these tests.
  int View(const QString& name, int owner, const QList<int>& users, bool isDefault) {
    return db->SaveWholeView(name, TMainWindowView{}, owner, users, isDefault, {}, 0);
  }
  // Borrowed from the window's session, which keeps ownership; set in SetUp once the window has
  // started.
  TdmLVCDatabase* db = nullptr;
};

TEST_F(SavedViewDialogs, SaveDialogRefusesAnEmptyUserListAndLimitsTheName) {
  TfmLVCSaveView dialog(window->Session(), 77);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save View"));
  EXPECT_EQ(dialog.edName->text(), QStringLiteral("View"));
  EXPECT_FALSE(dialog.ckDefault->isChecked());
  EXPECT_EQ(dialog.Users(), QList<int>{77});
  EXPECT_EQ(dialog.edName->maxLength(), 30);

  // The owner gone from the users table: nobody on the right.
  Kernel({QStringLiteral("DELETE FROM Users WHERE IdUser = 77")});
  // A second dialog is built after the delete, because the first one was filled while user 77
  // still existed.
  TfmLVCSaveView orphan(window->Session(), 77);
  orphan.show();
  Script().Reset();
  orphan.btSave->click();
  EXPECT_TRUE(orphan.isVisible());
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("Cannot save a view with empty users list.")));
  // The remaining users fill the right list, and that is enough to save: the rule asks for a user
  // in the list, not for the owner.
  orphan.btAllRight->click();
  orphan.btSave->click();
  EXPECT_EQ(orphan.result(), QDialog::Accepted);
  EXPECT_FALSE(orphan.Users().isEmpty());
}

TEST_F(SavedViewDialogs, EditDialogShowsTheViewAndItsUsers) {
  const int id = View(QStringLiteral("Shared"), window->UserId, {window->UserId, 77}, true);
  TfmLVCSaveView edit(window->Session(), window->UserId, id);
  EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit View"));
  EXPECT_EQ(edit.edName->text(), QStringLiteral("Shared"));
  EXPECT_TRUE(edit.ckDefault->isChecked());
  QList<int> users = edit.Users();
  // Both lists are sorted because only membership matters here; the dialog's order depends on how
  // users were moved.
  std::sort(users.begin(), users.end());
  QList<int> expected{window->UserId, 77};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(users, expected);
}

TEST_F(SavedViewDialogs, ViewsDialogButtonsFollowOwnership) {
  const int mine = View(QStringLiteral("Mine"), window->UserId, {window->UserId}, false);
  // User 77 owns this view but shares it with the operator, which allows Open and Default while
  // Edit and Delete stay with the owner.
  const int theirs = View(QStringLiteral("Theirs"), 77, {77, window->UserId}, false);
  const TViewsButtons own = ViewsButtonsFor(*db, window->UserId, mine);
  EXPECT_TRUE(own.Open && own.Default && own.Edit && own.Delete);
  const TViewsButtons other = ViewsButtonsFor(*db, window->UserId, theirs);
  EXPECT_TRUE(other.Open && other.Default);
  EXPECT_FALSE(other.Edit || other.Delete);
  const TViewsButtons none = ViewsButtonsFor(*db, 12345, 0);
  EXPECT_FALSE(none.Open || none.Default || none.Edit || none.Delete);

  // A user who does not own a view can still make it the default of all
  // its users.
  EXPECT_TRUE(MakeViewDefault(*db, window->UserId, theirs));
  EXPECT_EQ(db->DefaultUserView(window->UserId), theirs);
  EXPECT_EQ(db->DefaultUserView(77), theirs);
  // The result tells whether anything changed, so a repeated call returns false.
  EXPECT_FALSE(MakeViewDefault(*db, window->UserId, theirs)) << "already the default";
}

TEST_F(SavedViewDialogs, ViewsDialogDeletesAndOpens) {
  const int a = View(QStringLiteral("A"), 77, {77}, false);
  const int b = View(QStringLiteral("B"), 77, {77}, false);
  TfmLVCViews dialog(window->Session(), 77);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Views"));
  ASSERT_EQ(dialog.grViews->model()->rowCount(), 2);
  EXPECT_EQ(dialog.CurrentView(), a);

  // "No" keeps the view.
  Script().answers = {mrNo};
  dialog.btDelete->click();
  EXPECT_EQ(dialog.grViews->model()->rowCount(), 2);
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("Really delete view A ?")));
  Script().answers = {mrYes};
  dialog.btDelete->click();
  ASSERT_EQ(dialog.grViews->model()->rowCount(), 1);
  // An owner of 0 means that the view no longer exists.
  EXPECT_EQ(db->ViewOwner(a), 0);

  // No row is chosen here: after the delete the remaining view is the current one, and Open takes
  // it.
  dialog.btOpen->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedView(), b);
}

// Edit, Default and Delete on the last, a middle and the first view act on
// that view; Edit keeps it current, Delete reads the list again from its
// first view.
TEST_F(SavedViewDialogs, ViewsDialogActsOnTheChosenView) {
  const QStringList names{"A", "B", "C", "D"};
  QList<int> ids;
  for (const QString& name : names) ids << View(name, 77, {77}, false);
  TfmLVCViews dialog(window->Session(), 77);
  dialog.show();
  // The rows run from the last to the first because each round deletes its view and saves it
  // again. Whatever place the new copy takes, the rows above it do not shift, so names[row] still
  // matches the next row.
  for (int row : {3, 1, 0}) {
    SCOPED_TRACE(row);
    dialog.grViews->setCurrentIndex(dialog.grViews->model()->index(row, 0));
    ASSERT_EQ(dialog.grViews->currentIndex().data().toString(), names[row]);
    // The name is read inside the modal dialog and then cancelled, so Edit is checked without
    // changing the view.
    const QString edited = ReadNextModal<TfmLVCSaveView>([&] { dialog.btEdit->click(); },
                                                         [](TfmLVCSaveView& edit) {
                                                           const QString name = edit.edName->text();
                                                           edit.btCancel->click();
                                                           return name;
                                                         });
    EXPECT_EQ(edited, names[row]);
    EXPECT_EQ(dialog.CurrentView(), ids[row]);
    dialog.btDefault->click();
    EXPECT_EQ(db->DefaultUserView(77), ids[row]);
    EXPECT_EQ(dialog.CurrentView(), ids[row]);
    Script().answers = {mrYes};
    dialog.btDelete->click();
    EXPECT_EQ(db->ViewOwner(ids[row]), 0);
    EXPECT_EQ(dialog.grViews->currentIndex().row(), 0);
    // Back, for the next row.
    ids[row] = View(names[row], 77, {77}, false);
    // The view was saved behind the dialog's back, so its list must be read again before the next
    // row is chosen.
    dialog.Reload();
  }
}

TEST_F(SavedViewDialogs, ViewsDialogMakesDefaultAndEdits) {
  const int shared = View(QStringLiteral("Shared"), window->UserId, {window->UserId, 77}, true);
  const int mine = View(QStringLiteral("Mine"), window->UserId, {window->UserId}, false);
  TfmLVCViews dialog(window->Session(), window->UserId);
  // Finds a view by id, so the test does not depend on the list's order. On success the grid is
  // left on that view, ready for the button clicks.
  const auto select = [&](int id) {
    for (int row = 0; row < dialog.grViews->model()->rowCount(); ++row) {
      dialog.grViews->setCurrentIndex(dialog.grViews->model()->index(row, 0));
      if (dialog.CurrentView() == id) return true;
    }
    return false;
  };
  ASSERT_TRUE(select(mine));
  dialog.btDefault->click();
  EXPECT_EQ(db->DefaultUserView(window->UserId), mine);
  EXPECT_EQ(db->DefaultUserView(77), shared) << "the other user does not have the view";

  // Edit: a new name, and the default taken from every user of the view.
  ASSERT_TRUE(select(shared));
  // Must be set up before the Edit click, which does not return until the modal dialog closes.
  // Another kind of modal is closed at once so that the test fails on its checks instead of
  // hanging.
  OnNextModal([](QWidget* modal) {
    auto* edit = qobject_cast<TfmLVCSaveView*>(modal);
    if (!edit) {
      modal->close();
      return;
    }
    edit->edName->setText(QStringLiteral("Renamed"));
    edit->ckDefault->setChecked(false);
    edit->btSave->click();
  });
  dialog.btEdit->click();
  EXPECT_EQ(dialog.CurrentView(), shared);
  EXPECT_EQ(dialog.grViews->currentIndex().data().toString(), QStringLiteral("Renamed"));
  // User 77 had "Shared" as the default and now has none, which reads as 0. The operator's default
  // had already moved to "Mine", so clearing the box leaves it alone.
  EXPECT_EQ(db->DefaultUserView(77), 0);
  EXPECT_EQ(db->DefaultUserView(window->UserId), mine);
}

}  // namespace
}  // namespace talmaro::test
