// The XY panel setup window and its dialogs, driven offscreen over a real
// book: the panel picker, the setup window with its key clicks and pickers,
// the panel users and the panel user picker, the salvo / macro picker's
// filters and the action type question.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmXYPanel.h"
#include "setup/book/XYPanelSetup.h"
#include "setup/book/uAddUserToPanel.h"
#include "setup/book/uSelectLogicLine.h"
#include "setup/book/uSelectPanel.h"
#include "setup/book/uSetupXYPanel.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

// Returns the top-level rows in the order the grid shows them, so a comparison with an expected
// list checks the sorting as well as the contents.
QStringList Texts(const QTreeWidget* grid, int column = 0) {
  QStringList out;
  for (int i = 0; i < grid->topLevelItemCount(); ++i) out << grid->topLevelItem(i)->text(column);
  return out;
}

// Makes the row whose first column equals the text exactly the current one. The assertion inside
// returns from this helper alone: if the text is missing, the test is marked failed but runs on
// with whichever row was current before.
void Current(QTreeWidget* grid, const QString& text) {
  const auto found = grid->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  grid->setCurrentItem(found.first());
}

// A person's choice of the list's entry Index with the keys, from no entry
// chosen.
void Choose(QComboBox* combo, int index) {
  // Catches the -1 that findText gives for a text that is not in the list.
  ASSERT_GE(index, 0);
  // The current index is read once, and each Down moves one entry on. With nothing chosen it is
  // -1, so entry 0 takes one key press and entry 1 takes two. An entry at or above the current one
  // gets no key press at all.
  for (int i = combo->currentIndex(); i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Gives each test a book with two kernel panels, two users, one logic line each of two types,
// three salvos and one macro. No user is on a panel yet: tests open panel 1 and assign users
// themselves, or do it through the windows.
class XYPanelWindow : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    xy = std::make_unique<TdmXYPanel>(&inst.Engine());
    Exec(
        "INSERT INTO XYPANELS (IDKXYPANEL, IP, MASK, Gateway, Name, PanelModel) VALUES "
        "(1, '10.0.0.50', '255.0.0.0', '', 'Desk', 'KTB-740'), (2, '10.0.0.51', '255.0.0.0', '', 'Rack', 'X')");
    anna = AddUser(Book(), "anna", "1", 1);
    bob = AddUser(Book(), "bob", "2", 1);
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias) VALUES (1, 1, 'In A', 'a'), "
        "(2, 2, 'Out A', 'b')");
    // The ids differ from the row positions, so a result that is really a row number shows up as
    // wrong. The third name carries a quote and a percent sign for the filter test.
    Exec(
        "INSERT INTO Salvos (IdSalvo, Name, Alias, AskConfirmation) VALUES (4, 'MORNING', 'AM SHOW', -1), "
        "(6, 'EVENING', 'PM SHOW', 0), (8, 'A''B%', 'ODD', 0)");
    // With a single macro, pressing OK in the macro picker without choosing a row can give no id
    // but 7.
    Exec("INSERT INTO Macros (IdMacro, Name, Alias, AskConfirmation) VALUES (7, 'LIGHTS', 'L', 0)");
  }
  // The module was built on a pointer to the engine, so it is released here, before the fixture
  // itself is destroyed.
  void TearDown() override { xy.reset(); }
  // Translates kernel panel 1 into the book's own panel id, which the other tables refer to. Call
  // it after OpenPanel(1), when the book has a row for that panel.
  int Panel() { return SqlValue(Book(), "SELECT idXYPanel FROM XYPanel WHERE idKXYPanel = 1").toInt(); }

  std::unique_ptr<TdmXYPanel> xy;
  int anna = 0;
  int bob = 0;
};

TEST_F(XYPanelWindow, SelectOffersTheFreeKernelPanels) {
  // The picker blocks its caller until it closes, so the code that drives it has to be queued
  // before the call that opens it. The other modal windows in these tests are handled in the same
  // way.
  WhenModal<TfmSelectXYPanel>([](TfmSelectXYPanel* d) {
    EXPECT_EQ(Texts(d->grPanels), (QStringList{"Desk", "Rack"}));
    EXPECT_EQ(d->grPanels->topLevelItem(0)->text(4), "KTB-740");
    // The second row is chosen so that the result 2 cannot come from a picker that simply returns
    // its first row.
    Current(d->grPanels, "Rack");
    d->btOK->click();
  });
  EXPECT_EQ(SelectXYPanel(*book), 2);
  WhenModal<TfmSelectXYPanel>([](TfmSelectXYPanel* d) { d->btCancel->click(); });
  EXPECT_EQ(SelectXYPanel(*book), -1);
  // Once both kernel panels are open in the book, none is free. The next call therefore shows a
  // message instead of the picker and returns -1, the same value as a cancelled choice.
  ASSERT_TRUE(xy->OpenPanel(1));
  ASSERT_TRUE(xy->OpenPanel(2));
  EXPECT_EQ(SelectXYPanel(*book), -1);
  EXPECT_EQ(Script().Texts(), QStringList{"No XY Panels available!"});
  EXPECT_EQ(Script().shown.back().buttons, MsgDlgButtons(mbCancel));
}

TEST_F(XYPanelWindow, SettingUpAUsersKeysAndLists) {
  // ShowSetupXYPanel returns when the window closes, so the whole session is played inside this
  // handler, and the checks after the call look at what was left in the book.
  WhenModal<TfmSetupXYPanel>([](TfmSetupXYPanel* form) {
    EXPECT_EQ(form->lbName->text(), "Desk");
    EXPECT_EQ(form->lbIP->text(), "10.0.0.50");
    EXPECT_FALSE(form->tvPages->isEnabled());
    EXPECT_EQ(form->cbUser->count(), 0);
    // Assign anna through "Panel Users Setup".
    WhenModal<TfmAddUserToPanel>([](TfmAddUserToPanel* d) {
      Current(d->grAvailable, "anna");
      d->btAdd->click();
      EXPECT_EQ(Texts(d->grPanelUsers), QStringList{"anna"});
      d->btOK->click();
    });
    // The click returns after the nested user dialog has closed, so the next lines already see the
    // refreshed user list.
    form->btUsers->click();
    // The panel's one user is listed, not chosen: the pages open once the
    // person chooses the user.
    ASSERT_EQ(form->cbUser->count(), 1);
    EXPECT_EQ(form->cbUser->currentIndex(), -1);
    EXPECT_FALSE(form->tvPages->isEnabled());
    // Key presses make the combo box emit its activated signal as for a person, which a plain
    // setCurrentIndex call does not do.
    Choose(form->cbUser, 0);
    EXPECT_EQ(form->cbUser->currentText(), "anna");
    EXPECT_TRUE(form->tvPages->isEnabled());

    // Salvos page: a typed key picks a salvo through the filtered picker.
    form->tvPages->setCurrentItem(form->PageNode(7));
    EXPECT_EQ(form->pages->currentIndex(), 2);
    // A key on the salvos page has its type before any salvo is assigned. Its image stays 0 until
    // then and afterwards equals the key type.
    EXPECT_EQ(form->keys[0].Type->text(), "Salvo");
    EXPECT_EQ(form->keys[0].Key->property("image").toInt(), 0);
    WhenModal<TfmSelectPanel>([](TfmSelectPanel* d) {
      // Typing goes through the field's input handling, which turns the letters into capitals.
      // "EVE" leaves one row, EVENING, so OK takes it without a selection.
      QTest::keyClicks(d->edName, "eve");
      EXPECT_EQ(d->edName->text(), "EVE");
      d->btOK->click();
    });
    form->keys[0].Key->click();
    EXPECT_EQ(form->keys[0].Action->text(), "EVENING");
    EXPECT_EQ(form->keys[0].Key->property("image").toInt(), xktSalvo);

    // Idle page: the type question first; cancelling it, or the picker
    // after it, leaves the key untyped.
    form->tvPages->setCurrentItem(form->PageNode(9));
    EXPECT_EQ(form->keys[2].Type->text(), "");
    // No picker handler is queued here, because cancelling the type question ends the click before
    // a picker opens.
    WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) { d->btCancel->click(); });
    form->keys[2].Key->click();
    WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) {
      d->rgType->button(xktMacro)->click();
      // Queued before OK is pressed, since accepting the type leads straight on to the picker.
      WhenModal<TfmSelectPanel>([](TfmSelectPanel* p) { p->btCancel->click(); });
      d->btOK->click();
    });
    form->keys[2].Key->click();
    EXPECT_EQ(form->keys[2].Type->text(), "");
    WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) {
      d->rgType->button(xktInput)->click();
      WhenModal<TfmSelectLogicLine>([](TfmSelectLogicLine* p) {
        EXPECT_FALSE(p->paFilter->isVisible()) << "the key's line picker hides its filter";
        p->btOK->click();
      });
      d->btOK->click();
    });
    form->keys[2].Key->click();
    EXPECT_EQ(form->keys[2].Type->text(), "Input Line");
    EXPECT_EQ(form->keys[2].Action->text(), "In A");
    form->keys[2].Empty->click();
    EXPECT_EQ(form->keys[2].Type->text(), "") << "an emptied idle key loses its type";

    // User page: the panel's users.
    form->tvPages->setCurrentItem(form->PageNode(10));
    WhenModal<TfmAddUserToPanelKey>([](TfmAddUserToPanelKey* d) {
      // Bob exists in the book but is not on this panel, so he must not be offered.
      EXPECT_EQ(Texts(d->grUsers), QStringList{"anna"});
      d->btOK->click();
    });
    form->keys[11].Key->click();
    EXPECT_EQ(form->keys[11].Action->text(), "anna");

    // The salvo list got the key's salvo; deleting it empties the key;
    // "Add Item" brings all three.
    form->tvPages->setCurrentItem(form->PageNode(3));
    EXPECT_EQ(form->lbListCaption->text(), "Available salvos list for current user");
    ASSERT_EQ(form->grList->model()->rowCount(), 1);
    EXPECT_EQ(form->grList->model()->index(0, 0).data().toString(), "EVENING");
    EXPECT_EQ(form->grList->model()->headerData(2, Qt::Horizontal).toString(), "Ask Confirmation");
    form->grList->selectRow(0);
    // This also has to empty key 0 on the salvos page, where EVENING was assigned. That is checked
    // in the book after the window has closed.
    form->btDeleteItem->click();
    EXPECT_EQ(form->grList->model()->rowCount(), 0);
    WhenModal<TfmSelectPanel>([](TfmSelectPanel* d) {
      d->grid->selectAll();
      d->btOK->click();
    });
    form->btAddItem->click();
    EXPECT_EQ(form->grList->model()->rowCount(), 3);
    // No message may have appeared up to here, which also shows that deleting a list item asks no
    // question.
    EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('|').toStdString();

    // The macro list is empty: delete says so.
    form->tvPages->setCurrentItem(form->PageNode(4));
    form->btDeleteItem->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Don`t exist data"});

    // The alias is typed last and the window closed straight away, so closing must be enough to
    // store it.
    form->edAlias->setText("Studio one");
    form->btClose->click();
  });
  EXPECT_TRUE(ShowSetupXYPanel(*book, 1));
  EXPECT_EQ(SqlValue(Book(), "SELECT Alias FROM XYPanel").toString(), "Studio one");
  EXPECT_EQ(Count("SELECT count(*) FROM PanelSalvos"), 3);
  // The line picked for the idle key stays in the line list even though the key was emptied
  // afterwards.
  EXPECT_EQ(Count("SELECT count(*) FROM PanelLines"), 1);
  // Key0 of this page is the keys[0] filled above. Reading it as text gives an empty string for a
  // null as well.
  EXPECT_EQ(SqlValue(Book(),
                     "SELECT k.idAction FROM PanelPage p JOIN PanelKey k ON k.IdKey = p.Key0 WHERE "
                     "p.idPanelPageType = 1")
                .toString(),
            "")
      << "the salvo key of the deleted salvo was emptied";
}

TEST_F(XYPanelWindow, UsersAndListItemsActOnTheSelectedRow) {
  AddUser(Book(), "carl", "3", 1);
  AddUser(Book(), "dave", "4", 1);
  Exec("INSERT INTO Macros (IdMacro, Name, Alias, AskConfirmation) VALUES (9, 'MICS', 'M', 0), (11, 'FANS', 'F', 0)");
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  // Asks the book rather than the grid, so a dialog that moves a name on screen without storing
  // the change fails.
  auto assigned = [&](const char* name) {
    return Count(QString("SELECT count(*) FROM XYPanelUsers x JOIN Users u ON u.IdUser = x.idUser WHERE "
                         "x.idXYPanel = %1 AND u.UserName = '%2'")
                     .arg(panel)
                     .arg(name));
  };
  {
    // Each user assigned from the selected row, which leaves its place to
    // the next one.
    TfmAddUserToPanel dialog(*book, panel);
    // From anna, bob, carl, dave this takes a middle row, the last row, the first row and finally
    // the one left. Bob gives way to carl, the next row; dave was last, so the row before him,
    // again carl, becomes current; anna gives way to carl. After carl the grid is empty and there
    // is no current row to check.
    for (const char* name : {"bob", "dave", "anna", "carl"}) {
      SCOPED_TRACE(name);
      Current(dialog.grAvailable, name);
      const QStringList before = Texts(dialog.grAvailable);
      const int place = static_cast<int>(before.indexOf(name));
      dialog.btAdd->click();
      EXPECT_EQ(assigned(name), 1);
      EXPECT_TRUE(Texts(dialog.grPanelUsers).contains(name));
      if (before.size() > 1) {
        EXPECT_EQ(dialog.grAvailable->currentItem()->text(0),
                  before[place + 1 < before.size() ? place + 1 : place - 1]);
      }
    }
    // Removed from the middle, the end and the start: the question names
    // the selected user, who alone goes; the next one is current.
    const std::pair<const char*, const char*> removals[] = {{"bob", "carl"}, {"dave", "carl"}, {"anna", "carl"}};
    // The panel's list starts as anna, bob, carl, dave. Removing bob makes carl current; removing
    // dave, now the last, falls back to carl; removing anna leaves carl alone.
    for (const auto& [name, then] : removals) {
      SCOPED_TRACE(name);
      Current(dialog.grPanelUsers, name);
      // Clears the messages of the previous pass, so the comparison below sees this user's
      // question alone.
      Script().Reset();
      Script().answers = {mrOk};
      dialog.btRemove->click();
      EXPECT_EQ(Script().Texts(),
                QStringList{QString("Really delete user? All configuration for this user will be deleted!: ") + name});
      EXPECT_EQ(assigned(name), 0);
      EXPECT_EQ(dialog.grPanelUsers->currentItem()->text(0), then);
    }
  }
  // The list of a user: moves and deletions hit the selected row. (Anna is
  // back on the panel too: with bob gone, two users are left to choose
  // from.)
  TXYPanelSetup::AddUser(Book(), panel, bob);
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup content(Book(), panel);
  // The items belong to a user, so the user is set before they are added.
  content.SetUser(bob);
  content.AddItems(xlMacros, {7, 9, 11});
  // The users were written straight to the book, so the module has to reread them before the
  // window is built on it.
  xy->RefreshUsers();
  TfmSetupXYPanel form(*book, *xy);
  form.show();
  form.SetUser(bob);
  form.tvPages->setCurrentItem(form.PageNode(4));
  // Joins the first column into one string, so that one comparison covers both the contents and
  // the order.
  auto shown = [&] {
    QStringList names;
    for (int r = 0; r < form.grList->model()->rowCount(); ++r)
      names << form.grList->model()->index(r, 0).data().toString();
    return names.join(' ');
  };
  EXPECT_EQ(shown(), "LIGHTS MICS FANS");
  struct Move {
    int row;
    QToolButton* button;
    const char* after;
    int current;
  } const moves[] = {
      {1, form.btUp, "MICS LIGHTS FANS", 0},   {2, form.btUp, "MICS FANS LIGHTS", 1},
      {0, form.btDown, "FANS MICS LIGHTS", 1}, {0, form.btUp, "FANS MICS LIGHTS", 0},
      {2, form.btDown, "FANS MICS LIGHTS", 2},
  };
  // The moves build on each other. Row 1 up gives MICS LIGHTS FANS, row 2 up gives MICS FANS
  // LIGHTS, and row 0 down gives FANS MICS LIGHTS. The last two push the first row up and the last
  // row down, which must change nothing. The selection follows the moved item, so pressing a
  // button again moves the same one.
  for (const Move& m : moves) {
    form.grList->selectRow(m.row);
    m.button->click();
    EXPECT_EQ(shown(), m.after) << m.row;
    EXPECT_EQ(form.grList->currentIndex().row(), m.current) << m.row;
  }
  // Row 1 is MICS, macro 9. After the deletion LIGHTS slides into row 1, which stays current.
  form.grList->selectRow(1);
  form.btDeleteItem->click();
  EXPECT_EQ(shown(), "FANS LIGHTS");
  EXPECT_EQ(form.grList->currentIndex().row(), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM PanelMacros WHERE IdMacro = 9"), 0);

  // Bob taken off the panel: nothing is shown or changed for him any more.
  WhenModal<TfmAddUserToPanel>([](TfmAddUserToPanel* d) {
    Current(d->grPanelUsers, "bob");
    Script().answers = {mrOk};
    d->btRemove->click();
    d->btOK->click();
  });
  form.btUsers->click();
  EXPECT_EQ(form.cbUser->currentIndex(), -1);
  EXPECT_FALSE(form.tvPages->isEnabled());
  EXPECT_EQ(form.pages->currentIndex(), 0);
  // With no user chosen, these clicks must do nothing: the two rows counted below are the FANS and
  // LIGHTS left from the list above.
  form.btDeleteItem->click();
  form.btUp->click();
  EXPECT_EQ(Count("SELECT count(*) FROM PanelMacros"), 2);
  form.btClose->click();
}

// The page tree stays closed until the person chooses a user, however many
// the panel has (one included); choosing one in the list opens the user's
// pages.
TEST_F(XYPanelWindow, NoUserIsChosenButByThePerson) {
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  // The users add up: the first pass has anna alone on the panel, the second has anna and bob.
  for (const int added : {anna, bob}) {
    SCOPED_TRACE(added);
    TXYPanelSetup::AddUser(Book(), panel, added);
    xy->RefreshUsers();
    TfmSetupXYPanel form(*book, *xy);
    form.show();
    EXPECT_EQ(form.cbUser->currentIndex(), -1);
    EXPECT_FALSE(form.tvPages->isEnabled());
    Choose(form.cbUser, form.cbUser->findText("anna"));
    EXPECT_EQ(form.cbUser->currentText(), "anna");
    EXPECT_TRUE(form.tvPages->isEnabled());
    form.tvPages->setCurrentItem(form.PageNode(4));
    EXPECT_EQ(form.pages->currentIndex(), 1) << "a page of the user opens";
    form.btClose->click();
  }
}

TEST_F(XYPanelWindow, KeysActOnTheKeyClicked) {
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  xy->RefreshUsers();
  TfmSetupXYPanel form(*book, *xy);
  form.show();
  form.SetUser(anna);
  form.tvPages->setCurrentItem(form.PageNode(8));  // the macros page
  // Reads the twelve keys of anna's macros page from the book as one string, with an empty key as
  // 0. The key number is put into the text because a column name cannot be bound as a parameter.
  auto actions = [&] {
    QStringList out;
    for (int k = 0; k < 12; ++k)
      out << QString::number(SqlValue(Book(),
                                      QString("SELECT k.idAction FROM PanelPage p JOIN PanelKey k ON k.IdKey = p.Key%1 "
                                              "WHERE p.idXYPanel = ? AND p.idUser = ? AND p.idPanelPageType = 2")
                                          .arg(k),
                                      {panel, anna})
                                 .toInt());
    return out.join(' ');
  };
  // The first, a middle and the last key, so that a handler bound to the wrong key shows up as a 7
  // in the wrong place.
  for (int n : {0, 5, 11}) {
    WhenModal<TfmSelectPanel>([](TfmSelectPanel* d) { d->btOK->click(); });  // "LIGHTS", the only macro
    form.keys[static_cast<size_t>(n)].Key->click();
    EXPECT_EQ(form.keys[static_cast<size_t>(n)].Action->text(), "LIGHTS") << n;
  }
  EXPECT_EQ(actions(), "7 0 0 0 0 7 0 0 0 0 0 7");
  // Emptying key 5 must leave keys 0 and 11 alone, although all three hold the same macro.
  form.keys[5].Empty->click();
  EXPECT_EQ(actions(), "7 0 0 0 0 0 0 0 0 0 0 7");
  EXPECT_EQ(form.keys[5].Action->text(), "");
  EXPECT_EQ(form.keys[11].Action->text(), "LIGHTS");
  form.btClose->click();
}

// The salvo and macro pickers of the setup window show the pictures of the
// resources the window is given, not the program-wide ones; a cancelled
// picker changes nothing. Closed once by its button, once by Escape.
TEST_F(XYPanelWindow, PickersShowThePicturesOfTheGivenResources) {
  TdmResources programWide;
  dmResources = &programWide;
  // A second, separately loaded set of resources. Its pixmaps have cache keys of their own, while
  // copies of a pixmap share its key, so the comparison below tells which set a picker took its
  // picture from.
  TdmResources given;
  // The checks below index up to picture 9.
  ASSERT_GT(given.imSalvos.size(), 9u);
  ASSERT_TRUE(xy->OpenPanel(1));
  TXYPanelSetup::AddUser(Book(), Panel(), anna);
  TXYPanelSetup::AddUser(Book(), Panel(), bob);
  xy->RefreshUsers();
  // Both row counts are taken before any window opens and compared after both passes, so a
  // cancelled picker that still added a list item or a key is noticed.
  const QString before = QueryRows(Book(), "SELECT count(*) FROM PanelSalvos UNION ALL SELECT count(*) FROM PanelKey");
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape);
    std::vector<qint64> pickers;
    WhenModal<TfmSetupXYPanel>([&](TfmSetupXYPanel* form) {
      form->SetUser(bob);
      // Queues a handler for the next picker that notes its picture and then cancels. It is called
      // again before each click that opens one.
      auto recordPicker = [&] {
        WhenModal<TfmSelectPanel>([&](TfmSelectPanel* d) {
          pickers.push_back(d->lbPicture->pixmap().cacheKey());
          d->btCancel->click();
        });
      };
      form->tvPages->setCurrentItem(form->PageNode(7));  // the salvo keys
      recordPicker();
      form->keys[4].Key->click();
      form->tvPages->setCurrentItem(form->PageNode(4));  // the macro list
      recordPicker();
      form->btAddItem->click();
      if (byEscape)
        QTest::keyClick(form, Qt::Key_Escape);
      else
        form->btClose->click();
    });
    EXPECT_TRUE(ShowSetupXYPanel(*book, 1, nullptr, &given));
    // Stops here if a picker did not appear, as the next lines index both entries.
    ASSERT_EQ(pickers.size(), 2u);
    // The salvo picker shows picture 9 and the macro picker picture 6, both from the given set.
    EXPECT_EQ(pickers[0], given.imSalvos[9].cacheKey());
    EXPECT_EQ(pickers[1], given.imSalvos[6].cacheKey());
  }
  EXPECT_EQ(QueryRows(Book(), "SELECT count(*) FROM PanelSalvos UNION ALL SELECT count(*) FROM PanelKey"), before);
  EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('|').toStdString();
}

TEST_F(XYPanelWindow, APanelTheKernelLacksSaysSo) {
  // The fixture has kernel panels 1 and 2, so 42 is unknown: the call returns without a window,
  // and no book row is made for it.
  EXPECT_FALSE(ShowSetupXYPanel(*book, 42));
  EXPECT_EQ(Script().Texts(), QStringList{"The XY panel is not in the hardware system."});
  EXPECT_EQ(Count("SELECT count(*) FROM XYPanel"), 0);
}

TEST_F(XYPanelWindow, PanelUsersAddAndRemoveAfterTheQuestion) {
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  TXYPanelSetup::AddUser(Book(), panel, bob);
  TfmAddUserToPanel dialog(*book, panel);
  EXPECT_EQ(Texts(dialog.grPanelUsers), QStringList{"bob"});
  EXPECT_EQ(dialog.grPanelUsers->topLevelItem(0)->text(1), "31");
  // With the question cancelled, bob must stay on the panel; the same call answered with OK then
  // removes him.
  Script().answers = {mrCancel};
  dialog.RemoveUser();
  EXPECT_EQ(Script().Texts(), QStringList{"Really delete user? All configuration for this user will be deleted!: bob"});
  EXPECT_EQ(Texts(dialog.grPanelUsers), QStringList{"bob"});
  Script().answers = {mrOk};
  dialog.RemoveUser();
  EXPECT_TRUE(Texts(dialog.grPanelUsers).isEmpty());
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage"), 1);
  // A refused assignment says so and changes nothing.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON PanelPage BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // A dump of the book is compared rather than one table, so a half-done assignment that left a
  // row elsewhere is caught too.
  const QString before = Dump();
  Current(dialog.grAvailable, "anna");
  Script().Reset();
  dialog.btAdd->click();
  // An assertion, because the next line reads the first message.
  ASSERT_EQ(Script().Texts().size(), 1);
  EXPECT_TRUE(Script().Texts()[0].contains("disk full"));
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(Texts(dialog.grPanelUsers).isEmpty());
}

TEST_F(XYPanelWindow, PanelUserPickerWantsAUser) {
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  WhenModal<TfmAddUserToPanelKey>([](TfmAddUserToPanelKey* d) {
    // OK with no user to pick shows a message and keeps the window open. The cancel below is what
    // lets the blocked call return.
    d->btOK->click();
    EXPECT_TRUE(d->isVisible());
    d->btCancel->click();
  });
  EXPECT_EQ(PickPanelUser(*book, panel), -1);
  EXPECT_EQ(Script().Texts(), QStringList{"User list empty."});
  // A panel row naming a deleted user is not offered.
  TXYPanelSetup::AddUser(Book(), panel, anna);
  Exec("INSERT INTO XYPanelUsers VALUES (" + QString::number(panel) + ", 999)");
  WhenModal<TfmAddUserToPanelKey>([](TfmAddUserToPanelKey* d) {
    EXPECT_EQ(Texts(d->grUsers), QStringList{"anna"});
    // A double click on a row accepts it at once. The signal is emitted directly, so the test does
    // not depend on where the row is drawn.
    Q_EMIT d->grUsers->itemDoubleClicked(d->grUsers->topLevelItem(0), 0);
  });
  EXPECT_EQ(PickPanelUser(*book, panel), anna);
}

TEST_F(XYPanelWindow, AUserNameAsLongAsItsFieldShowsWholeInEveryUserGrid) {
  // The widest letters, as many as Users.UserName holds.
  const QString name(30, QLatin1Char('W'));
  AddUser(Book(), name, "5", 1);
  ASSERT_TRUE(xy->OpenPanel(1));
  const int panel = Panel();
  // Keeps the cut-text findings and drops other layout findings. Returning descriptions instead of
  // a count makes a failure name the text that was cut.
  const auto cutTexts = [](const QWidget& window) {
    QStringList cut;
    for (const TLayoutFinding& finding : CheckLayout(window))
      if (finding.Kind == TLayoutFinding::TKind::CutText) cut << finding.Describe();
    return cut;
  };
  TfmAddUserToPanel dialog(*book, panel);
  dialog.show();
  // The layout is checked once the window is exposed, when its columns and widgets have their real
  // sizes.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(cutTexts(dialog), QStringList{});
  // Assigned, it shows whole among the panel's users, and in the picker.
  Current(dialog.grAvailable, name);
  dialog.btAdd->click();
  ASSERT_EQ(Texts(dialog.grPanelUsers), QStringList{name});
  EXPECT_EQ(cutTexts(dialog), QStringList{});
  TfmAddUserToPanelKey picker(*book, panel);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  EXPECT_EQ(cutTexts(picker), QStringList{});
}

TEST_F(XYPanelWindow, SalvoPickerFiltersInMemory) {
  TfmSelectPanel dialog(*book, ppkSalvos, false);
  EXPECT_EQ(Texts(dialog.grid), (QStringList{"A'B%", "EVENING", "MORNING"}));
  // Both fields must match: "E" fits EVENING and "AM" fits MORNING's alias, so together they leave
  // nothing. Matching starts at the beginning of the name: "%" finds nothing, although one name
  // ends in it. That also shows that the percent sign, the star and the underscore are taken as
  // plain characters and not as wildcards.
  struct Case {
    const char* name;
    const char* alias;
    QStringList shown;
  } const cases[] = {
      {"M", "", {"MORNING"}},
      {"", "PM", {"EVENING"}},
      {"E", "AM", {}},
      {"A'", "", {"A'B%"}},
      {"%", "", {}},
      {"*", "", {}},
      {"_", "", {}},
      {"'; DROP TABLE Salvos; --", "", {}},
      {"", "", {"A'B%", "EVENING", "MORNING"}},
  };
  for (const Case& c : cases) {
    dialog.edName->setText(c.name);
    dialog.edAlias->setText(c.alias);
    EXPECT_EQ(Texts(dialog.grid), c.shown) << c.name << "/" << c.alias;
  }
  dialog.edName->setText("M");
  dialog.btClear->click();
  EXPECT_EQ(dialog.grid->topLevelItemCount(), 3);
  // The filter text holding an SQL statement was matched as text, so all three salvos are still in
  // the table.
  EXPECT_EQ(Count("SELECT count(*) FROM Salvos"), 3);
}

TEST_F(XYPanelWindow, PickerResultsAfterOkAndCancel) {
  struct Case {
    int kind;
    bool multiple;
    bool ok;
    std::vector<int> ids;
  } const cases[] = {
      {ppkSalvos, false, false, {-1}}, {ppkSalvos, true, false, {}},    {ppkSalvos, false, true, {8}},
      {ppkMacros, false, true, {7}},   {ppkSalvos, true, true, {6, 4}},
  };
  // Cancelling gives -1 for a single choice and an empty list for a multiple one. OK without
  // choosing takes the first row by name, which is salvo 8. Rows 1 and 2 together give 6 and then
  // 4: the order of the grid, not of the ids.
  for (const Case& c : cases) {
    WhenModal<TfmSelectPanel>([&c](TfmSelectPanel* d) {
      if (c.multiple && c.ok) {
        d->grid->setCurrentItem(d->grid->topLevelItem(1), 0, QItemSelectionModel::ClearAndSelect);
        // Select adds to the selection, where the line above replaced it, so two rows are chosen
        // in the end.
        d->grid->setCurrentItem(d->grid->topLevelItem(2), 0, QItemSelectionModel::Select);
      }
      (c.ok ? d->btOK : d->btCancel)->click();
    });
    std::vector<int> ids;
    EXPECT_EQ(PickSalvosOrMacros(*book, c.kind, c.multiple, ids), c.ok);
    EXPECT_EQ(ids, c.ids) << c.kind << c.multiple << c.ok;
  }
  // An empty list confirmed gives -1.
  Exec("DELETE FROM Macros");
  WhenModal<TfmSelectPanel>([](TfmSelectPanel* d) { d->btOK->click(); });
  EXPECT_EQ(PickMacro(*book), -1);
}

TEST_F(XYPanelWindow, ActionTypeQuestion) {
  // OK without touching the buttons shows which type is preselected: the salvo.
  WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) { d->btOK->click(); });
  EXPECT_EQ(AskKeyActionType(), xktSalvo);
  WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) {
    d->rgType->button(xktUser)->click();
    d->btOK->click();
  });
  EXPECT_EQ(AskKeyActionType(), xktUser);
  WhenModal<TfmSelectActionType>([](TfmSelectActionType* d) { d->btCancel->click(); });
  // Zero stands for no type, so a caller can tell a cancelled question from a chosen type.
  EXPECT_EQ(AskKeyActionType(), 0);
}

}  // namespace
}  // namespace talmaro::test
