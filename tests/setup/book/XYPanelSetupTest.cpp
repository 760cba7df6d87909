// The XY panel setup without a window: opening a panel, users and their
// pages, keys given actions and emptied, the content lists, each change of
// several rows made whole or not at all, and rows naming things that are
// gone.

#include "setup/book/XYPanelSetup.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>

#include "database/SqlHelpers.h"
#include "database/udmXYPanel.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Sets up a book with two kernel panels, two users and a few lines, salvos and macros for the
// tests to put on keys. Tests open a panel through xy and then work on it with TXYPanelSetup and
// the panel's id. The helpers read the result straight from the tables, so they check what was
// stored and not what the setup object holds in memory.
class XYPanelSetupFixture : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    xy = std::make_unique<TdmXYPanel>(&inst.Engine());
    // Kernel panels 1 "Desk" and 2 "Rack".
    Exec(
        "INSERT INTO XYPANELS (IDKXYPANEL, IP, MASK, Gateway, Name, PanelModel) VALUES "
        "(1, '10.0.0.50', '255.0.0.0', '', 'Desk', 'KTB-740'), (2, '10.0.0.51', '255.0.0.0', '', 'Rack', 'X')");
    anna = AddUser(Book(), "anna", "1", 1);
    bob = AddUser(Book(), "bob", "2", 1);
    // Lines: 1 input, 2 output, 3 both ways, 5 of type 5 (an output only
    // list shows), 8 summing bus.
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias) VALUES (1, 1, 'In A', 'a'), "
        "(2, 2, 'Out A', 'b'), (3, 3, 'Both', 'c'), (5, 5, 'Five', 'd'), (8, 8, 'Sum', 'e')");
    // The two salvos differ in AskConfirmation, -1 and 0, which the content list shows as "True"
    // and "False" in its third column.
    Exec(
        "INSERT INTO Salvos (IdSalvo, Name, Alias, AskConfirmation) VALUES (4, 'Morning', 'am', -1), "
        "(6, 'Evening', 'pm', 0)");
    Exec(
        "INSERT INTO Macros (IdMacro, Name, Alias, AskConfirmation) VALUES (7, 'Lights', 'l', 0), (9, 'Mics', "
        "'m', 0)");
  }
  // Takes the kernel's id of a panel and returns the id of its row in the book, which is the one
  // TXYPanelSetup and the page tables use. The two need not be equal.
  int Open(int idK = 1) {
    EXPECT_TRUE(xy->OpenPanel(idK));
    return xy->CurrentPanelId();
  }
  // "type/action" of every key of a page, "-" for an untyped key.
  QStringList PageKeys(int panel, const QVariant& user, int pageType) {
    // An action that is null prints as nothing and an action of 0 as "0". This tells a key that
    // was never set, "3/", from one emptied by the user, "3/0", and several tests rely on the
    // difference.
    QStringList keys;
    QString sql =
        "SELECT Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9, Key10, Key11 FROM PanelPage "
        "WHERE idXYPanel = ? AND idPanelPageType = ? AND ";
    // The panel's user page has no user, and in SQL a comparison with "= NULL" matches no row, so
    // that page needs its own condition.
    QSqlQuery page = user.isNull() ? OpenSql(Book(), sql + "idUser IS NULL", {panel, pageType})
                                   : OpenSql(Book(), sql + "idUser = ?", {panel, pageType, user});
    if (!page.next()) return {"no page"};
    for (int k = 0; k < 12; ++k) {
      QSqlQuery key = OpenSql(Book(), "SELECT idPanelKeyType, idAction FROM PanelKey WHERE IdKey = ?", {page.value(k)});
      // A page can name a key row that does not exist. It is marked in its place so that the
      // positions of the other keys stay right.
      if (!key.next()) {
        keys << "missing";
        continue;
      }
      keys << (key.value(0).isNull() ? QString("-") : key.value(0).toString()) + "/" + key.value(1).toString();
    }
    return keys;
  }
  // Prints each entry as "id@order" in the order of the list, so both the sequence shown and the
  // stored Order values are compared.
  QStringList Ids(const std::vector<TXYListItem>& items) {
    QStringList out;
    for (const TXYListItem& i : items) out << QString("%1@%2").arg(i.Id).arg(i.Order);
    return out;
  }
  static QStringList Twelve(const QString& key) { return QStringList(12, key); }

  std::unique_ptr<TdmXYPanel> xy;
  int anna = 0;
  int bob = 0;
};

TEST_F(XYPanelSetupFixture, OpeningMakesTheRowAndItsUserPageOnce) {
  const int panel = Open();
  EXPECT_EQ(xy->Panel().Name, "Desk");
  EXPECT_EQ(xy->Panel().IP, "10.0.0.50");
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage"), 1);
  // The panel starts with a single page, the one without a user, whose twelve keys have type 5 and
  // no action yet.
  EXPECT_EQ(PageKeys(panel, QVariant(), xptUser), Twelve("5/"));
  // The name is changed on the kernel's side alone. The second opening shows it in Panel() while
  // the dump stays the same, so opening reads the name but does not store it.
  Exec("UPDATE XYPANELS SET Name = 'Desk 2' WHERE IDKXYPANEL = 1");
  const QString once = Dump();
  EXPECT_EQ(Open(), panel);
  EXPECT_EQ(Dump(), once) << "opening again adds nothing";
  EXPECT_EQ(xy->Panel().Name, "Desk 2") << "the kernel's name reaches the book at the post";
  // Panel() is edited in memory, and PostPanel writes the row. The post stores the alias and, with
  // it, the name taken from the kernel.
  xy->Panel().Alias = "Studio one";
  xy->PostPanel();
  EXPECT_EQ(SqlValue(Book(), "SELECT Name || '|' || Alias FROM XYPanel").toString(), "Desk 2|Studio one");
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM PanelKey"), 12);
  EXPECT_TRUE(xy->LocatePanel(panel));
  EXPECT_FALSE(xy->LocatePanel(panel + 100));
}

TEST_F(XYPanelSetupFixture, SelectOffersOnlyKernelPanelsTheBookLacks) {
  auto names = [this] {
    QStringList out;
    for (const TKernelXYPanel& k : AvailableKernelXYPanels(Book())) out << k.Name;
    return out;
  };
  EXPECT_EQ(names(), (QStringList{"Desk", "Rack"}));
  // Opening a panel makes its row in the book, and that row is what takes it off the list of
  // panels still on offer.
  Open(2);
  EXPECT_EQ(names(), QStringList{"Desk"});
  Open(1);
  EXPECT_TRUE(names().isEmpty());
}

TEST_F(XYPanelSetupFixture, OpeningAPanelTheKernelLacksWritesNothing) {
  const QString before = Dump();
  // The kernel's row is looked up before anything is written, so an unknown id leaves no panel
  // row, no page and no current panel.
  EXPECT_FALSE(xy->OpenPanel(99));
  EXPECT_EQ(xy->CurrentPanelId(), -1);
  EXPECT_EQ(Dump(), before);
  // A book row whose kernel panel went keeps its name.
  const int panel = Open(2);
  Exec("DELETE FROM XYPANELS WHERE IDKXYPANEL = 2");
  // Opening still works because the book has its own row. The name comes from that row, while the
  // address is kept by the kernel only and is therefore empty.
  EXPECT_TRUE(xy->OpenPanel(2));
  EXPECT_EQ(xy->CurrentPanelId(), panel);
  EXPECT_EQ(xy->Panel().Name, "Rack");
  EXPECT_EQ(xy->Panel().IP, "");
}

// A trigger that refuses one kind of row stands for a book that fails
// half-way: the whole change is taken back.
TEST_F(XYPanelSetupFixture, AFailureHalfWayLeavesTheBookAsBefore) {
  // Kernel panel 2 is opened here so that the "open" case below, which takes panel 1, has a new
  // panel to create. Bob is added for the cases that remove a user, fill a list or set a key.
  const int panel = Open(2);
  TXYPanelSetup::AddUser(Book(), panel, bob);
  struct Case {
    const char* name;
    const char* trigger;
    std::function<void()> job;
  } const cases[] = {
      {"open", "BEFORE INSERT ON PanelPage", [this] { xy->OpenPanel(1); }},
      {"add user", "BEFORE INSERT ON PanelPage WHEN NEW.idPanelPageType = 4",
       [&] { TXYPanelSetup::AddUser(Book(), panel, anna); }},
      {"remove user", "BEFORE DELETE ON XYPanelUsers", [&] { TXYPanelSetup::RemoveUser(Book(), panel, bob); }},
      {"add items", "BEFORE INSERT ON PanelSalvos WHEN NEW.idSalvo = 6",
       [&] {
         TXYPanelSetup s(Book(), panel);
         s.SetUser(bob);
         s.AddItems(xlSalvos, {4, 6});
       }},
      {"key", "BEFORE INSERT ON PanelMacros",
       [&] {
         // Keys have to be loaded before one can be assigned. The trigger refuses the list's new
         // row and not the key's, so the key must be taken back along with it.
         TXYPanelSetup s(Book(), panel);
         s.SetUser(bob);
         ASSERT_TRUE(s.LoadKeys(xptMacros));
         s.AssignKey(0, xktMacro, 7);
       }},
  };
  for (const Case& c : cases) {
    Exec(QString("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(c.trigger));
    const QString before = Dump();
    EXPECT_THROW(c.job(), EDatabaseError) << c.name;
    // Dropped before the dump is compared and in every case, since EXPECT_THROW does not leave the
    // loop. The next case creates a trigger of the same name.
    Exec("DROP TRIGGER refuse");
    EXPECT_EQ(Dump(), before) << c.name;
  }
}

TEST_F(XYPanelSetupFixture, AUserGetsAPageOfEveryTypeButTheUserPage) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage WHERE idUser = " + QString::number(anna)), 5);
  // One user page and anna's five pages make six, with twelve keys each: 72.
  EXPECT_EQ(Count("SELECT count(*) FROM PanelKey"), 72);
  // On page types 1 to 4 the keys start with a type equal to the page's. The idle page's keys may
  // hold any kind of action, so they start without a type.
  for (int type : {1, 2, 3, 4}) EXPECT_EQ(PageKeys(panel, anna, type), Twelve(QString("%1/").arg(type))) << type;
  EXPECT_EQ(PageKeys(panel, anna, xptIdle), Twelve("-/"));
  EXPECT_EQ(PageKeys(panel, anna, xptUser), QStringList{"no page"});
  // A page type above the user page gives keys of the type before it.
  Exec("INSERT INTO PanelPageType VALUES (7, 'Extra')");
  TXYPanelSetup::AddUser(Book(), panel, bob);
  EXPECT_EQ(PageKeys(panel, bob, 7), Twelve("6/"));
  // The same user twice is refused as a whole.
  EXPECT_THROW(TXYPanelSetup::AddUser(Book(), panel, anna), EDatabaseError);
  // The refused second call must not leave a second set of pages behind.
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage WHERE idUser = " + QString::number(anna)), 5);
}

TEST_F(XYPanelSetupFixture, RemovingAUserKeepsTheirListsAndAnewAssignmentStartsEmpty) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup::AddUser(Book(), panel, bob);
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  s.AddItems(xlSalvos, {4});
  ASSERT_TRUE(s.LoadKeys(xptSalvos));
  // Putting salvo 6 on a key also adds it to anna's list, so the list remembered below holds both
  // 4 and 6.
  ASSERT_TRUE(s.AssignKey(3, xktSalvo, 6));
  const QStringList lists = Ids(s.List(xlSalvos));
  TXYPanelSetup::RemoveUser(Book(), panel, anna);
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage"), 6) << "bob's five and the user page";
  // The keys go with their pages: six pages are left, with twelve keys each. Key rows without a
  // page would raise this count.
  EXPECT_EQ(Count("SELECT count(*) FROM PanelKey"), 72);
  EXPECT_EQ(Count("SELECT count(*) FROM XYPanelUsers"), 1);
  auto users = [&](bool assigned) {
    QStringList out;
    for (const auto& u : TXYPanelSetup::PanelUsers(Book(), panel, assigned)) out << u.UserName + ":" + u.Priority;
    return out;
  };
  EXPECT_EQ(users(true), QStringList{"bob:31"});
  // Looks for anna in the list rather than comparing the whole of it, as the book may hold further
  // users who are not on this panel.
  EXPECT_TRUE(users(false).contains("anna:31"));
  TXYPanelSetup::AddUser(Book(), panel, anna);
  EXPECT_EQ(PageKeys(panel, anna, xptSalvos), Twelve("1/"));
  // The content lists hang on panel and user, not on the pages, so they outlive the removal. The
  // keys are made anew and start without actions.
  EXPECT_EQ(Ids(s.List(xlSalvos)), lists);
}

TEST_F(XYPanelSetupFixture, AKeyClickWritesTheKeyAndAddsTheItemToTheList) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  s.AddItems(xlInputs, {1, 3, 8});  // orders 0, 1, 2
  struct Case {
    int pageType;
    int key;
    int type;
    int id;
    QString text;
    int list;
    QString listAfter;
  } const cases[] = {
      {xptSalvos, 0, xktSalvo, 4, "Morning", xlSalvos, "4@1"},
      {xptSalvos, 1, xktSalvo, 6, "Evening", xlSalvos, "4@1 6@2"},
      {xptSalvos, 2, xktSalvo, 4, "Morning", xlSalvos, "4@1 6@2"},
      {xptMacros, 0, xktMacro, 9, "Mics", xlMacros, "9@1"},
      {xptInputs, 0, xktInput, 1, "In A", xlInputs, "1@0 3@1 8@2"},
      // An output key places its line after the output list (two rows:
      // 3 and 8), not after the input list's three.
      {xptOutputs, 0, xktOutput, 2, "Out A", xlOutputs, "3@1 8@2 2@3"},
      {xptIdle, 5, xktMacro, 7, "Lights", xlMacros, "9@1 7@2"},
      {xptIdle, 6, xktOutput, 5, "Five", xlOutputs, "3@1 8@2 2@3 5@4"},
      {xptUser, 11, xktUser, anna, "anna", xlSalvos, "4@1 6@2"},
  };
  // The cases build on each other, since each assignment can add to the lists. Salvo 4 on a second
  // key leaves "4@1 6@2" as it was, because an item already listed is not added again.
  for (const Case& c : cases) {
    ASSERT_TRUE(s.LoadKeys(c.pageType)) << c.text.toStdString();
    ASSERT_TRUE(s.AssignKey(c.key, c.type, c.id));
    const TXYPanelKey& key = s.Keys()[static_cast<size_t>(c.key)];
    EXPECT_EQ(key.Type, c.type) << c.text.toStdString();
    EXPECT_EQ(key.Action, c.id);
    EXPECT_EQ(key.ActionText, c.text);
    // A key with an action shows the image of its type, while a key without one shows image 0, as
    // the last check of this test proves for the user page.
    EXPECT_EQ(XYKeyImage(key), c.type);
    EXPECT_EQ(Ids(s.List(c.list)).join(' '), c.listAfter) << c.text.toStdString();
  }
  EXPECT_EQ(s.List(xlInputs).size(), 3u) << "a line of type 5 is no input";
  EXPECT_EQ(s.Keys()[0].TypeText, "User") << "the user page's untouched keys have no action";
  EXPECT_EQ(s.Keys()[0].ActionText, "");
  EXPECT_EQ(XYKeyImage(s.Keys()[0]), 0);
}

TEST_F(XYPanelSetupFixture, EmptyingAKeyClearsTheTypeOnTheIdlePageOnly) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  ASSERT_TRUE(s.LoadKeys(xptIdle));
  EXPECT_EQ(s.KeyType(2), 0) << "an idle key starts untyped";
  ASSERT_TRUE(s.AssignKey(2, xktSalvo, 4));
  EXPECT_EQ(s.KeyType(2), xktSalvo);
  ASSERT_TRUE(s.EmptyKey(2));
  EXPECT_EQ(s.KeyType(2), 0);
  // The type is null again, as on a new idle key, but the action is 0 and not null.
  EXPECT_EQ(PageKeys(panel, anna, xptIdle)[2], "-/0");
  ASSERT_TRUE(s.LoadKeys(xptInputs));
  ASSERT_TRUE(s.AssignKey(4, xktInput, 1));
  ASSERT_TRUE(s.EmptyKey(4));
  // On a page of one kind the type belongs to the page and stays, so the emptied key is stored as
  // "3/0" and can take another input.
  EXPECT_EQ(s.KeyType(4), xktInput);
  EXPECT_EQ(s.Keys()[4].ActionText, "");
  EXPECT_EQ(PageKeys(panel, anna, xptInputs)[4], "3/0");
}

TEST_F(XYPanelSetupFixture, DeletingAnItemEmptiesTheUsersOwnKeysOnly) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup::AddUser(Book(), panel, bob);
  // Both users get the same keys, so that a deletion which forgot the user in its condition would
  // show up on bob's pages.
  for (int user : {anna, bob}) {
    TXYPanelSetup s(Book(), panel);
    s.SetUser(user);
    ASSERT_TRUE(s.LoadKeys(xptSalvos));
    s.AssignKey(0, xktSalvo, 4);
    s.AssignKey(1, xktSalvo, 6);
    ASSERT_TRUE(s.LoadKeys(xptIdle));
    s.AssignKey(0, xktSalvo, 4);
    s.AssignKey(1, xktMacro, 4);  // the same id as another kind
    ASSERT_TRUE(s.LoadKeys(xptInputs));
    s.AssignKey(0, xktInput, 1);
  }
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  s.DeleteItem(xlSalvos, 4);
  // The entry left keeps its Order of 2; deleting does not close the gap.
  EXPECT_EQ(Ids(s.List(xlSalvos)), QStringList{"6@2"});
  EXPECT_EQ(PageKeys(panel, anna, xptSalvos).mid(0, 2), (QStringList{"1/", "1/6"}));
  // On the idle page the type is cleared with the action. The macro with id 4 stays, so keys are
  // matched by kind and id together.
  EXPECT_EQ(PageKeys(panel, anna, xptIdle).mid(0, 2), (QStringList{"-/", "2/4"}));
  EXPECT_EQ(PageKeys(panel, bob, xptSalvos).mid(0, 2), (QStringList{"1/4", "1/6"}));
  EXPECT_EQ(PageKeys(panel, bob, xptIdle).mid(0, 2), (QStringList{"1/4", "2/4"}));
  s.DeleteItem(xlInputs, 1);
  EXPECT_EQ(PageKeys(panel, anna, xptInputs)[0], "3/");
  EXPECT_TRUE(s.List(xlInputs).empty());
}

TEST_F(XYPanelSetupFixture, AddingAndMovingListItems) {
  const int panel = Open();
  TXYPanelSetup s(Book(), panel);
  // Anna was not added to the panel here. The content lists work without her pages, because they
  // need just the panel and user ids.
  s.SetUser(anna);
  s.AddItems(xlSalvos, {6, 4});
  s.AddItems(xlSalvos, {4});
  EXPECT_EQ(Ids(s.List(xlSalvos)), (QStringList{"6@0", "4@1"}));
  EXPECT_EQ(s.List(xlSalvos)[0].Third, "False");
  EXPECT_EQ(s.List(xlSalvos)[1].Third, "True");
  s.AddItems(xlOutputs, {2, 5});
  s.AddItems(xlInputs, {1, 5});
  EXPECT_EQ(Ids(s.List(xlOutputs)), (QStringList{"2@0", "5@1"}));
  EXPECT_EQ(Ids(s.List(xlInputs)), QStringList{"1@0"}) << "5 was there already, and is no input";
  EXPECT_EQ(s.List(xlOutputs)[0].Third, "Output");
  s.AddItems(xlMacros, {7, 9});
  s.AddItems(xlMacros, {9, 7});
  struct Case {
    int index;
    bool up;
    int answer;
    const char* after;
  } const cases[] = {
      {0, true, 0, "7@0 9@1"},
      {1, false, 1, "7@0 9@1"},
      {0, false, 1, "9@0 7@1"},
      {1, true, 0, "7@0 9@1"},
  };
  // Each move starts from the result of the one before. The answer is the row's new index, and at
  // either end of the list it is the old index, with nothing changed.
  for (const Case& c : cases) {
    EXPECT_EQ(s.MoveItem(xlMacros, c.index, c.up), c.answer);
    EXPECT_EQ(Ids(s.List(xlMacros)).join(' '), c.after) << c.index << c.up;
  }
  TXYPanelSetup other(Book(), panel);
  other.SetUser(bob);
  // The lists are kept for each user, so bob's is empty although anna's has two macros.
  EXPECT_EQ(other.MoveItem(xlMacros, 0, false), 0) << "an empty list moves nothing";
}

TEST_F(XYPanelSetupFixture, MovingInAListWhoseRowsShareAnOrder) {
  // A key adds its macro after the list's rows, "Add Item" after the count
  // of rows: the two can leave rows of one Order. A move still moves the
  // row asked for, and only it.
  const int panel = Open();
  Exec("INSERT INTO Macros (IdMacro, Name, Alias, AskConfirmation) VALUES (11, 'Fans', 'f', 0)");
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  // Compares the sequence alone, because a move may give the rows new Order values and the test
  // does not fix which.
  auto macros = [&] {
    QStringList ids;
    for (const TXYListItem& i : s.List(xlMacros)) ids << QString::number(i.Id);
    return ids.join(' ');
  };
  struct Case {
    const char* orders;  // of macros 7, 9 and 11
    int index;
    bool up;
    int answer;
    const char* after;
  } const cases[] = {
      {"1 1 1", 0, false, 1, "9 7 11"}, {"1 1 1", 1, true, 0, "9 7 11"},  {"1 1 1", 1, false, 2, "7 11 9"},
      {"1 1 1", 2, true, 1, "7 11 9"},  {"1 1 1", 0, true, 0, "7 9 11"},  {"1 1 1", 2, false, 2, "7 9 11"},
      {"3 3 0", 0, false, 1, "7 11 9"},  // shown 11 7 9: 11 passes 7 only
      {"0 2 5", 1, true, 0, "9 7 11"},  {"0 2 5", 1, false, 2, "7 11 9"},
  };
  // With orders "1 1 1", exchanging the Order of two neighbours would change nothing, so the move
  // must renumber in some way. With "3 3 0" the list shows 11 7 9, and moving the first row down
  // gives 7 11 9: 11 passes 7 but does not jump over 9, which has the same order as 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1: %2 %3").arg(c.orders).arg(c.index).arg(c.up ? "up" : "down").toStdString());
    // Each case writes its own rows, unlike the moves in the test before, so the cases may stand
    // in any order.
    Exec("DELETE FROM PanelMacros");
    const QStringList orders = QString(c.orders).split(' ');
    const int ids[] = {7, 9, 11};
    for (int i = 0; i < 3; ++i)
      Exec(QString("INSERT INTO PanelMacros (idXYPanel, IdUser, IdMacro, [Order]) VALUES (%1, %2, %3, %4)")
               .arg(panel)
               .arg(anna)
               .arg(ids[i])
               .arg(orders[i]));
    EXPECT_EQ(s.MoveItem(xlMacros, c.index, c.up), c.answer);
    EXPECT_EQ(macros(), c.after);
  }
}

TEST_F(XYPanelSetupFixture, RowsNamingThingsThatAreGoneShowEmpty) {
  const int panel = Open();
  TXYPanelSetup::AddUser(Book(), panel, anna);
  TXYPanelSetup s(Book(), panel);
  s.SetUser(anna);
  s.AddItems(xlInputs, {1, 3});
  s.AddItems(xlSalvos, {4, 6});
  ASSERT_TRUE(s.LoadKeys(xptSalvos));
  s.AssignKey(0, xktSalvo, 6);
  Exec("DELETE FROM Salvos WHERE IdSalvo = 6");
  Exec("DELETE FROM LogicLines WHERE IdLogicLine = 3");
  // An entry whose salvo or line is gone is left out of the list, and the others keep their order.
  EXPECT_EQ(Ids(s.List(xlSalvos)), QStringList{"4@0"});
  EXPECT_EQ(Ids(s.List(xlInputs)), QStringList{"1@0"});
  // The page lost one key row and names a key that never was.
  const int key2 =
      SqlValue(Book(), "SELECT Key2 FROM PanelPage WHERE idUser = ? AND idPanelPageType = 1", {anna}).toInt();
  Exec("DELETE FROM PanelKey WHERE IdKey = " + QString::number(key2));
  Exec("UPDATE PanelPage SET Key3 = 99999, Key4 = NULL WHERE idPanelPageType = 1");
  ASSERT_TRUE(s.LoadKeys(xptSalvos));
  EXPECT_EQ(s.Keys()[0].ActionText, "");
  // The key still holds the id of the deleted salvo, though no text can be found for it; loading
  // does not clean up the book.
  EXPECT_EQ(s.Keys()[0].Action, 6);
  for (int n : {2, 3, 4}) {
    // Three ways to lack a key row: key 2's row was deleted, key 3 names a row that does not
    // exist, and key 4 is null. All give IdKey 0, and with no row to write to, assigning and
    // emptying answer false.
    EXPECT_EQ(s.Keys()[static_cast<size_t>(n)].IdKey, 0) << n;
    EXPECT_FALSE(s.AssignKey(n, xktSalvo, 4)) << n;
    EXPECT_FALSE(s.EmptyKey(n)) << n;
  }
  // A key naming a deleted user; a user gone from the panel.
  Exec("DELETE FROM Users WHERE IdUser = " + QString::number(bob));
  ASSERT_TRUE(s.LoadKeys(xptUser));
  // Assigning does not check that the user still exists, so it succeeds and leaves a key without a
  // text.
  ASSERT_TRUE(s.AssignKey(0, xktUser, bob));
  EXPECT_EQ(s.Keys()[0].ActionText, "");
  Exec("INSERT INTO XYPanelUsers VALUES (" + QString::number(panel) + ", 4242)");
  xy->RefreshUsers();
  // The panel now has two user rows, but 4242 has no entry in Users and is left out of the list
  // shown.
  ASSERT_EQ(xy->Users().size(), 1u);
  EXPECT_EQ(xy->Users()[0].second, "anna");
  // A user without pages: empty keys, nothing written.
  s.SetUser(4242);
  const QString before = Dump();
  // There is no page to load for this user, so LoadKeys answers false and the following assignment
  // has no key row to change.
  EXPECT_FALSE(s.LoadKeys(xptIdle));
  EXPECT_FALSE(s.AssignKey(0, xktSalvo, 4));
  EXPECT_EQ(Dump(), before);
}

TEST(XYPanelRules, PagesAndKeyTypes) {
  // Each pair is a page of the setup window and the page type it edits, with 0 for pages that edit
  // no keys. The order differs from the types' own: window page 5 edits inputs, type 3, and page 7
  // salvos, type 1.
  const std::pair<int, int> pages[] = {{0, 0}, {1, 0}, {4, 0}, {5, 3}, {6, 4}, {7, 1}, {8, 2}, {9, 5}, {10, 6}};
  for (const auto& [page, type] : pages) EXPECT_EQ(XYPageTypeOfPage(page), type) << page;
  // Types 1 to 4 map to the same number. The idle page, 5, fixes no key type and gives nullopt, so
  // a type above it maps to one less: 7 gives 6.
  const std::pair<int, std::optional<int>> keys[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, std::nullopt}, {7, 6}};
  for (const auto& [page, key] : keys) EXPECT_EQ(XYKeyTypeOfPageType(page), key) << page;
}

}  // namespace
}  // namespace talmaro::test
