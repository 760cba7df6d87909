// Saved views: saving the main window's desktop into a real book and reading
// it back as restoring does, the users and default views, and the view's
// touch panel.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// The fixture starts an installation with its kernel, adds a book and builds the view module on
// that engine. Tests act through views and then check the tables with direct SQL on the same book,
// so they see what was stored as well as what the module reads back.
class SavedViews : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    bookId = inst.AddBook();
    views = std::make_unique<TdmLVCDatabase>(&inst.Engine());
  }
  // The module was given a pointer to the engine inside inst, so it goes first. The member order,
  // with views declared after inst, gives the same sequence on destruction.
  void TearDown() override { views.reset(); }

  // The connection is fetched from the engine at every call and not kept, so the SQL helpers below
  // follow a book that a test closes and opens again.
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  void Exec(const QString& sql) { ExecSql(Book(), sql); }
  // toInt makes 0 of a NULL, so an aggregate over no rows also reads as 0 here.
  int Count(const QString& sql) { return SqlValue(Book(), sql).toInt(); }
  // As the expectations show, columns are joined by commas and rows by semicolons, and a NULL
  // prints as null. Queries returning several rows need an ORDER BY to compare reliably.
  QString Rows(const QString& sql) { return QueryRows(Book(), sql); }
  static TViewForm Window(int style, const QString& caption) {
    TViewForm f;
    f.IdFormStyle = style;
    f.Name = caption;
    return f;
  }
  // A view of the given users, default or not, with no windows.
  int PlainView(const QString& name, const QList<int>& users, bool isDefault, int owner = 1) {
    // The header has to be saved first, because the user rows are stored under the key it returns.
    const int id = views->SaveView(name, TMainWindowView{}, owner);
    views->SaveViewUsers(id, users, isDefault);
    return id;
  }
  // Each user's default views as "user:view|view" in user order.
  QString Defaults(const QList<int>& users) {
    // If user 1 has view 4 as default and user 2 has none, the result is "1:4 2:". Two defaults of
    // one user would show as "1:4|5", so a break of the one-default rule is visible and not hidden
    // by taking the first.
    QStringList out;
    for (int u : users) {
      QStringList ids;
      for (const TUserView& v : views->UserViews(u))
        if (v.IsDefault) ids << QString::number(v.IdSavedView);
      out << QStringLiteral("%1:%2").arg(u).arg(ids.join('|'));
    }
    return out.join(' ');
  }

  Installation inst;
  int bookId = 0;
  std::unique_ptr<TdmLVCDatabase> views;
};

TEST_F(SavedViews, OpenWithTheBookAndFollowTheCurrentView) {
  // The constructor alone opened the data sets, since the book was already open in SetUp; no
  // OpenViews call is needed.
  EXPECT_TRUE(views->ViewsActive());
  for (const char* name : {"tbViews", "tbViewForms", "tbViewButtons", "tbUsersViews", "tbViewXYOptions",
                           "tbViewVuOptions", "qryViewTouchPanel"})
    EXPECT_TRUE(views->DataSet(QLatin1String(name))->Active()) << name;
  EXPECT_THROW(views->DataSet(QStringLiteral("tbNothing")), EDatabaseError);
  // With no saved view in the book the current id is 0, the same value the module uses for no
  // default view and no touch panel.
  EXPECT_EQ(views->CurrentViewId(), 0);

  // The same desktop is saved twice and grows in between, so A has one window and B has two. The
  // differing counts show which view the window rows belong to.
  TMainWindowView main;
  main.Children << Window(vfsLog, QStringLiteral("Log"));
  const int a = views->SaveView(QStringLiteral("A"), main, 1);
  main.Children << Window(vfsAlarm, QStringLiteral("Alarms"));
  const int b = views->SaveView(QStringLiteral("B"), main, 1);
  ASSERT_TRUE(views->LocateView(b));
  // The window rows follow the located view: two for B here, one for A after the next call.
  EXPECT_EQ(views->DataSet(QStringLiteral("tbViewForms"))->RecordCount(), 2);
  ASSERT_TRUE(views->LocateView(a));
  EXPECT_EQ(views->DataSet(QStringLiteral("tbViewForms"))->RecordCount(), 1);
  // A failed search returns false and must leave the position alone, so the current view is still
  // A afterwards.
  EXPECT_FALSE(views->LocateView(b + 100));
  EXPECT_EQ(views->CurrentViewId(), a);

  views->CloseViews();
  EXPECT_FALSE(views->ViewsActive());
  EXPECT_FALSE(views->DataSet(QStringLiteral("tbViewForms"))->Active());
  EXPECT_TRUE(views->LocateView(b)) << "locating a view opens the views again";
}

TEST_F(SavedViews, SaveAndReadBackTheMainWindow) {
  // The open XY windows' line lists; only those of the saved window are copied.
  Exec("INSERT INTO XYSource (IdForm, Id, Input) VALUES (42, 1, 11), (42, 2, 12), (43, 1, 99)");
  // Form 43 stands for another open XY window. Its values 99 and 98 must not turn up under the
  // saved view.
  Exec("INSERT INTO XYDestination (IdForm, Id, Output) VALUES (42, 1, 21), (43, 1, 98)");

  TMainWindowView main;
  main.ToolBar = true;
  main.ProgButtons = true;
  main.DebugWindow = true;
  TViewForm front = Window(vfsConnectionList, QStringLiteral("Connections"));
  front.Left = 10;
  front.Top = 20;
  front.Width = 300;
  front.Height = 200;
  front.State = vwsMaximized;
  front.Active = true;
  // The length is passed explicitly because the data starts with a zero byte; built from a plain C
  // string it would be empty. The seven bytes are two control bytes, four letters and 0xff.
  front.FieldDefs = QByteArray("\x00\x01grid\xff", 7);
  TViewForm xy = Window(vfsLogicalXY, QStringLiteral("XY"));
  // This id selects the XYSource and XYDestination rows to copy, here inputs 11 and 12 and output
  // 21.
  xy.XYFormId = 42;
  xy.Toolbar1 = true;
  xy.State = vwsMinimized;
  TViewForm vu = Window(vfsVuMeter, QStringLiteral("Meters"));
  vu.VuLogicLines = {5, 3, 5, 9};
  // The list runs from the front window to the back one, and SaveView writes it in reverse.
  main.Children = {front, xy, vu};

  const int id = views->SaveView(QStringLiteral("Morning"), main, 7);
  ASSERT_GT(id, 0);
  // The flags land in columns of other names: ProgButtons in TbProgButtons and DebugWindow in
  // tbAux. True is stored as -1 and an unset flag as 0.
  EXPECT_EQ(Rows(QStringLiteral("SELECT Name, ToolBar, ConnectionPanel, TbProgButtons, tbAux, Vumeters, tbVumeter, "
                                "IdUser FROM Views")),
            "Morning,-1,0,-1,-1,0,0,7");

  const TSavedView view = views->ReadView(id);
  EXPECT_EQ(view.Name, "Morning");
  EXPECT_TRUE(view.ToolBar);
  EXPECT_FALSE(view.ConnectionPanel);
  EXPECT_TRUE(view.TbProgButtons);
  EXPECT_TRUE(view.tbAux);
  EXPECT_EQ(view.IdUser, 7);
  EXPECT_EQ(view.IdTouchPanel, 0);
  // Written from the back-most window to the front-most, so restoring in key
  // order brings the front window up last.
  ASSERT_EQ(view.Forms.size(), 3);
  EXPECT_EQ(view.Forms[0].Name, "Meters");
  EXPECT_EQ(view.Forms[1].Name, "XY");
  EXPECT_EQ(view.Forms[2].Name, "Connections");
  EXPECT_LT(view.Forms[0].IdForm, view.Forms[1].IdForm);
  EXPECT_LT(view.Forms[1].IdForm, view.Forms[2].IdForm);

  const TViewForm& f = view.Forms[2];
  EXPECT_EQ(f.IdFormStyle, vfsConnectionList);
  // State is compared together with the geometry, so a maximized window must keep its own size and
  // position as well.
  EXPECT_EQ(QList<int>({f.Left, f.Top, f.Width, f.Height, f.State}), QList<int>({10, 20, 300, 200, vwsMaximized}));
  EXPECT_TRUE(f.Active);
  EXPECT_EQ(f.FieldDefs, QByteArray("\x00\x01grid\xff", 7)) << "the window's stream is kept byte for byte";
  EXPECT_FALSE(f.HasXYOptions);

  const TViewForm& x = view.Forms[1];
  EXPECT_FALSE(x.Active);
  EXPECT_EQ(x.State, vwsMinimized);
  // A window saved without a stream reads back as a null array and not just an empty one, so a
  // restore can tell that there is nothing to load.
  EXPECT_TRUE(x.FieldDefs.isNull());
  EXPECT_TRUE(x.HasXYOptions);
  EXPECT_TRUE(x.Toolbar1);
  EXPECT_FALSE(x.Toolbar2);
  // The copied lines are keyed by the new window key, not by the open form's id 42, and keep their
  // Id order.
  EXPECT_EQ(Rows(QStringLiteral("SELECT Id, Input FROM ViewXYSource WHERE IdForm = %1 ORDER BY Id").arg(x.IdForm)),
            "1,11;2,12");
  EXPECT_EQ(Rows(QStringLiteral("SELECT Id, Output FROM ViewXYDestination WHERE IdForm = %1").arg(x.IdForm)), "1,21");

  // A line shown twice in the VU window is stored once.
  EXPECT_EQ(view.Forms[0].VuLogicLines, QList<int>({5, 3, 9}));
  // The position is the index in the original list, so the skipped duplicate leaves a gap: 5 at 0,
  // 3 at 1, nothing at 2, 9 at 3.
  EXPECT_EQ(Rows(QStringLiteral("SELECT POSITION, IDLOGICLINE FROM ViewVuOptions ORDER BY POSITION")), "0,5;1,3;3,9");
}

TEST_F(SavedViews, ButtonsAndTouchPanel) {
  const int id = views->SaveView(QStringLiteral("Buttons"), TMainWindowView{}, 1);
  QList<TViewButton> buttons(3);
  buttons[0].Shortcut = QStringLiteral("F1");
  buttons[0].IdMacro = 4;
  buttons[0].IdImageIndex = 2;
  buttons[0].Caption = QStringLiteral("ON AIR");
  buttons[1].Visible = false;
  buttons[1].IdMacro = 5;
  buttons[2].Caption = QStringLiteral("never");
  // The count of 2 limits what is written, so the third button in the list gets no row.
  views->SaveViewButtons(id, 2, buttons);
  // The second button shows how unset values are stored: shortcut and caption as NULL, the image
  // index as 0. The first one shows that a button is visible unless told otherwise, as its -1 was
  // not set by the test.
  EXPECT_EQ(Rows(QStringLiteral("SELECT IDBUTTON, POSITION, SHORCUT, IDMACRO, IDIMAGEINDEX, VISIBLE, CAPTION "
                                "FROM VIEWBUTTONS ORDER BY IDBUTTON")),
            "0,0,F1,4,2,-1,ON AIR;1,1,null,5,0,0,null");

  Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (7, 'Desk')");
  // A panel id of zero or below means no panel, so neither call may write a row.
  views->SaveViewTouchPanels(id, 0);
  views->SaveViewTouchPanels(id, -3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ViewTouchPanel"), 0);
  views->SaveViewTouchPanels(id, 7);
  // Saving the same pair again must leave one row, as the next query proves.
  views->SaveViewTouchPanels(id, 7);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdSavedView, idTouchPanel FROM ViewTouchPanel")),
            QStringLiteral("%1,7").arg(id));
  EXPECT_EQ(views->ViewTouchPanel(id), 7);
  EXPECT_EQ(views->ViewTouchPanel(id + 1), 0);

  // A view without windows keeps its header, buttons and touch panel.
  const TSavedView view = views->ReadView(id);
  EXPECT_TRUE(view.Forms.isEmpty());
  ASSERT_EQ(view.Buttons.size(), 2);
  EXPECT_EQ(view.Buttons[0].Caption, "ON AIR");
  EXPECT_TRUE(view.Buttons[0].Visible);
  EXPECT_FALSE(view.Buttons[1].Visible);
  EXPECT_EQ(view.Buttons[1].IdMacro, 5);
  EXPECT_EQ(view.IdTouchPanel, 7);
  // An unknown view raises an error, while the lookup of its touch panel above just gives 0.
  EXPECT_THROW(views->ReadView(id + 50), EDatabaseError);
}

TEST_F(SavedViews, EveryUserKeepsOneDefault) {
  const int a = PlainView(QStringLiteral("A"), {1, 2}, true);
  // B takes the default of user 2 away from A and becomes the first default of user 3, who is
  // listed twice on purpose.
  const int b = PlainView(QStringLiteral("B"), {2, 3, 3}, true);
  // Adding a view that is not a default must leave the defaults of users 1 and 3 as they are.
  const int c = PlainView(QStringLiteral("C"), {1, 3}, false);
  EXPECT_EQ(Defaults({1, 2, 3}), QStringLiteral("1:%1 2:%2 3:%2").arg(a).arg(b));
  // The two rows of user 3 are one for B and one for C.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM UsersViews WHERE IdUser = 3"), 2) << "a user listed twice gets one row";
  // MIN finds -1 among the zeros of C and of the default A lost. Had true been stored as 1, the
  // result would be 0.
  EXPECT_EQ(Count("SELECT MIN(IsDefault) FROM UsersViews"), -1) << "stored as the book's true";
  EXPECT_EQ(views->DefaultUserView(2), b);
  EXPECT_EQ(views->DefaultUserView(9), 0);
  EXPECT_TRUE(views->UserHasView(3, c));
  EXPECT_FALSE(views->UserHasView(2, c));

  QList<int> listed;
  for (const TUserView& v : views->UserViews(1)) listed << v.IdSavedView;
  EXPECT_EQ(listed, QList<int>({a, c}));

  // "Default" of the views dialog: C becomes the default of users 1 and 3.
  views->MakeDefaultForItsUsers(c);
  // User 1 moves from A to C and user 3 from B to C. User 2 does not have C and so keeps B.
  EXPECT_EQ(Defaults({1, 2, 3}), QStringLiteral("1:%1 2:%2 3:%1").arg(c).arg(b));
  views->ClearUserDefaults(3);
  EXPECT_EQ(views->DefaultUserView(3), 0);
  // Clearing the default of user 3 must not touch user 1, who has the same default view.
  EXPECT_EQ(views->DefaultUserView(1), c);
}

TEST_F(SavedViews, EditAndDelete) {
  const int a = PlainView(QStringLiteral("A"), {1, 2}, true);
  const int b = PlainView(QStringLiteral("B"), {4}, true);

  // Unticking "Set as Default View" takes the default from every user.
  views->UpdateView(a, QStringLiteral("A2"), {1, 3}, false);
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Name FROM Views WHERE IdSavedView = ?"), {a}).toString(), "A2");
  // The new user list replaces the old one: user 2 has lost the row, user 3 has gained one, and
  // user 1 is no longer marked.
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT IdUser, IsDefault FROM UsersViews WHERE IdSavedView = %1 ORDER BY IdUser").arg(a)),
      "1,0;3,0");
  EXPECT_EQ(views->DefaultUserView(1), 0);
  // User 4 had B as default, so editing a view must apply the same one-default rule as saving one.
  views->UpdateView(a, QStringLiteral("A3"), {4}, true);
  EXPECT_EQ(Defaults({4}), QStringLiteral("4:%1").arg(a));

  // Deleting takes the view out of every user's list.
  views->DeleteView(a);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Views"), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM UsersViews WHERE IdSavedView = %1").arg(a)), 0);
  EXPECT_TRUE(views->UserViews(4).size() == 1 && views->UserViews(4)[0].IdSavedView == b);
  // The default is not handed on to the remaining view B: user 4 still has B in the list but has
  // no default now.
  EXPECT_EQ(views->DefaultUserView(4), 0);
  // Once the view is gone, the data set stands on the one that is left.
  EXPECT_EQ(views->CurrentViewId(), b);
}

// Every row of a view, in all its tables, as "table:count" for the tables
// that hold any.
class DeletedViews : public SavedViews {
 protected:
  // A view with an XY window (options and lines), a VU window, grid fields
  // and filters, buttons, users and a touch panel.
  int FullView(const QString& name) {
    // A test may build two full views in the same book, so the panel row may exist already.
    Exec(QStringLiteral("INSERT OR IGNORE INTO TouchPanel (IDTouchPanel, PanelName) VALUES (3, 'Desk')"));
    // The open window's lines are rebuilt at each call, so that every view built here copies
    // exactly one input and one output.
    Exec("DELETE FROM XYSource");
    Exec("INSERT INTO XYSource (IdForm, Id, Input) VALUES (1, 1, 11)");
    Exec("DELETE FROM XYDestination");
    Exec("INSERT INTO XYDestination (IdForm, Id, Output) VALUES (1, 1, 21)");
    TMainWindowView main;
    TViewForm xy = Window(vfsLogicalXY, QStringLiteral("XY"));
    xy.XYFormId = 1;
    TViewForm vu = Window(vfsVuMeter, QStringLiteral("VU"));
    vu.VuLogicLines = {1, 2};
    main.Children = {xy, vu};
    TViewButton button;
    button.Caption = QStringLiteral("B");
    const int id = views->SaveWholeView(name, main, 1, {1, 2}, true, {button}, 3);
    // These two tables are filled by SQL, one row per window, so that the deletion tests cover
    // them too.
    for (const int form : FormsOf(id)) {
      Exec(QStringLiteral("INSERT INTO VIEWFIELDS (IdForm, IdField, Name) VALUES (%1, 1, 'f')").arg(form));
      Exec(QStringLiteral("INSERT INTO ViewFilters (IdForm, IdFilter, Field) VALUES (%1, 1, 'f')").arg(form));
    }
    return id;
  }
  QList<int> FormsOf(int id) {
    QList<int> out;
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdForm FROM ViewForms WHERE idSavedView = ?"), {id});
    while (q.next()) out << q.value(0).toInt();
    return out;
  }
  // The window keys are passed in and not looked up, because after a deletion ViewForms could no
  // longer name them and rows left behind in the option tables would go unseen.
  QString RowsOf(int id, const QList<int>& forms) {
    QStringList formIds;
    for (int f : forms) formIds << QString::number(f);
    // An empty list becomes (-1) so that the IN clause still has a value to compare with.
    const QString in = QStringLiteral("(%1)").arg(formIds.isEmpty() ? QStringLiteral("-1") : formIds.join(','));
    QStringList out;
    for (const char* table :
         {"ViewXYOptions", "ViewXYSource", "ViewXYDestination", "ViewVuOptions", "VIEWFIELDS", "ViewFilters"}) {
      const int n = Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdForm IN %2").arg(QLatin1String(table), in));
      // Tables without rows are left out, so a view that is completely gone gives an empty string.
      if (n) out << QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(n);
    }
    for (const char* table : {"ViewForms", "VIEWBUTTONS", "UsersViews", "ViewTouchPanel", "Views"}) {
      const int n =
          Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdSavedView = %2").arg(QLatin1String(table)).arg(id));
      if (n) out << QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(n);
    }
    return out.join(' ');
  }
};

TEST_F(DeletedViews, DeletingAViewRemovesEverythingOfItAndNothingElse) {
  const int a = FullView(QStringLiteral("A"));
  const int b = FullView(QStringLiteral("B"));
  // The keys must be read before the deletion, while ViewForms still holds them.
  const QList<int> formsA = FormsOf(a);
  // The counts follow from FullView: one XY window with an input and an output, one VU window with
  // two lines, a field and a filter for each of the two windows, two users and one button.
  const QString full =
      "ViewXYOptions:1 ViewXYSource:1 ViewXYDestination:1 ViewVuOptions:2 VIEWFIELDS:2 ViewFilters:2 ViewForms:2 "
      "VIEWBUTTONS:1 UsersViews:2 ViewTouchPanel:1 Views:1";
  ASSERT_EQ(RowsOf(a, formsA), full);
  views->DeleteView(a);
  EXPECT_EQ(RowsOf(a, formsA), "");
  EXPECT_EQ(RowsOf(b, FormsOf(b)), full);
}

TEST_F(DeletedViews, AFailingDeleteKeepsTheWholeView) {
  const int a = FullView(QStringLiteral("A"));
  const QList<int> forms = FormsOf(a);
  // The trigger refuses the header row, so whatever was deleted ahead of it must come back when
  // the deletion fails.
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON Views BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(views->DeleteView(a), EDatabaseError);
  EXPECT_EQ(RowsOf(a, forms),
            "ViewXYOptions:1 ViewXYSource:1 ViewXYDestination:1 ViewVuOptions:2 VIEWFIELDS:2 ViewFilters:2 "
            "ViewForms:2 VIEWBUTTONS:1 UsersViews:2 ViewTouchPanel:1 Views:1");
}

TEST_F(SavedViews, SavingAWholeViewIsOneChange) {
  Exec(QStringLiteral("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (3, 'Desk')"));
  TMainWindowView main;
  main.Children = {Window(vfsLog, QStringLiteral("Log"))};
  const int id = views->SaveWholeView(QStringLiteral("A view name that is far too long to keep"), main, 1, {1, 2}, true,
                                      {TViewButton{}, TViewButton{}}, 3);
  // The name is cut to its first 30 characters, which here ends in the middle of "long".
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Name FROM Views WHERE IdSavedView = ?"), {id}).toString(),
            QStringLiteral("A view name that is far too lo"));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VIEWBUTTONS WHERE IDSAVEDVIEW = %1").arg(id)), 2);
  EXPECT_EQ(views->DefaultUserView(2), id);
  EXPECT_EQ(views->ViewTouchPanel(id), 3);

  // The buttons cannot be written: nothing of the second view is kept,
  // and the reason is given.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON VIEWBUTTONS BEGIN SELECT RAISE(ABORT, 'no buttons'); END");
  try {
    // The call asks to become the default of user 1, so a partly kept save would also show in the
    // first view's default mark.
    views->SaveWholeView(QStringLiteral("Half"), main, 1, {1}, true, {TViewButton{}}, 3);
    ADD_FAILURE() << "the failing save was not reported";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no buttons"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Views"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ViewForms"), 1);
  // These are the rows of users 1 and 2 from the first view.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM UsersViews"), 2);
  EXPECT_EQ(views->DefaultUserView(1), id) << "the first view stays the default";
}

TEST_F(SavedViews, AWindowThatCannotBeStoredIsLeftOut) {
  // The WHEN clause refuses a single window by name, so the others of the same save can go
  // through.
  Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON ViewForms WHEN NEW.Name = 'Broken' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Exec("INSERT INTO XYSource (IdForm, Id, Input) VALUES (1, 1, 11)");
  TMainWindowView main;
  TViewForm broken = Window(vfsLogicalXY, QStringLiteral("Broken"));
  broken.XYFormId = 1;
  // The refused window stands in the middle, which shows that saving goes on after it. The other
  // two appear back to front, Alarms before Log.
  main.Children = {Window(vfsLog, QStringLiteral("Log")), broken, Window(vfsAlarm, QStringLiteral("Alarms"))};
  const int id = views->SaveView(QStringLiteral("Partial"), main, 1);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Name FROM ViewForms WHERE idSavedView = %1 ORDER BY IdForm").arg(id)),
            "Alarms;Log");
  // The refused window must leave neither options nor copied lines, although XYSource has a line
  // for its form.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ViewXYOptions") + Count("SELECT COUNT(*) FROM ViewXYSource"), 0);

  // Without this table the window row itself can still be written and the failure comes
  // afterwards, with the VU lines.
  Exec("DROP TABLE ViewVuOptions");
  TViewForm vu = Window(vfsVuMeter, QStringLiteral("Meters"));
  vu.VuLogicLines = {1};
  EXPECT_EQ(views->SaveViewForm(id, vu, false), 0) << "a window whose options fail leaves no row behind";
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ViewForms WHERE Name = 'Meters'")), 0);
}

TEST_F(SavedViews, ReopenOnTheReconnectedBook) {
  const int id = PlainView(QStringLiteral("Kept"), {1}, true);
  // Saving the configuration into the frame closes and reopens the book.
  inst.Engine().OpenBook(-1);
  // The views are closed here after their book has already gone, which must work, and are opened
  // again once the book is back.
  views->CloseViews();
  inst.Engine().OpenBook(bookId);
  views->OpenViews();
  EXPECT_EQ(views->CurrentViewId(), id);
  EXPECT_EQ(views->DefaultUserView(1), id);
  EXPECT_EQ(views->ReadView(id).Name, "Kept");
}

}  // namespace
}  // namespace talmaro::test
