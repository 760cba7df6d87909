// The touch panel designer: the mover's geometry and the add and save rules
// as plain functions, the mover on real controls, the designer window over
// a real book, and the user picker.

#include "setup/book/ufmTouch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

#include "database/SqlHelpers.h"
#include "database/udmTouchPanel.h"
#include "setup/book/mover.h"
#include "setup/book/uAddUserToTouchPanel.h"
#include "support/LayoutFindings.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Coordinates fall back to the grid point at or before them, with 8 pixels between points and the
// first one at 4, 3. For 139, 70 that is 4 + 16 * 8 = 132 and 3 + 8 * 8 = 67. Rounding goes down
// even when the next point is nearer, so 11, 10 gives 4, 3, and anything left of or above the
// first point is pulled up to it.
TEST(MoverGeometry, SnapsToTheGrid) {
  const std::pair<QPoint, QPoint> cases[] = {
      {{13, 21}, {12, 19}}, {{2, 21}, {4, 19}},   {{4, 3}, {4, 3}},       {{11, 10}, {4, 3}},
      {{-30, -30}, {4, 3}}, {{12, 11}, {12, 11}}, {{139, 70}, {132, 67}},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TMoverGeometry::Snap(in), out) << in.x() << "," << in.y();
}

TEST(MoverGeometry, HandlesSurroundTheControlAndMoveTheirSides) {
  const QRect c(10, 20, 100, 40);
  // Handles are numbered clockwise from the top left corner. Each place is the corner or the
  // middle of a side, less 2 on both axes: the middle of the top is 10 + 100 / 2 - 2 = 58 and 20 -
  // 2 = 18.
  const QPoint places[] = {{8, 18}, {58, 18}, {108, 18}, {108, 38}, {108, 58}, {58, 58}, {8, 58}, {8, 38}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TMoverGeometry::HandlePlace(i, c), places[i]) << i;
  const QPoint cursor(30, 50);
  // A handle moves the sides it sits on to the cursor and leaves the opposite ones fixed. The
  // inclusive right and bottom of c are 109 and 59, which is why the first two rows are written as
  // corner pairs. With the right handle the width becomes 30 - 10 = 20; with the left one it is
  // 110 - 30 = 80.
  const QRect dragged[] = {
      QRect(QPoint(30, 50), QPoint(109, 59)),  // top, left
      QRect(QPoint(10, 50), QPoint(109, 59)),  // top
      QRect(10, 50, 20, 10),                   // top, right
      QRect(10, 20, 20, 40),                   // right
      QRect(10, 20, 20, 30),                   // bottom, right
      QRect(10, 20, 100, 30),                  // bottom
      QRect(30, 20, 80, 30),                   // bottom, left
      QRect(30, 20, 80, 40),                   // left
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TMoverGeometry::DragHandle(i, c, cursor), dragged[i]) << i;
  // The second argument is the cursor measured from the control's own top left, and each axis is
  // judged apart: the width takes 50, while 15 is too small and the height stays 40. A value of 21
  // is the smallest that is taken.
  EXPECT_EQ(TMoverGeometry::Resize(c, {50, 15}), QRect(10, 20, 50, 40)) << "20 and below keep their size";
  EXPECT_EQ(TMoverGeometry::Resize(c, {21, 60}), QRect(10, 20, 21, 60));
  // The container grows to the far edge of the control plus 8: 350 + 100 + 8 = 458 and 180 + 40 +
  // 8 = 228. A control that ends exactly on the edge, as in the next line, causes no growth and
  // gets no margin.
  EXPECT_EQ(TMoverGeometry::Fit({400, 200}, QRect(350, 180, 100, 40)), QSize(458, 228));
  EXPECT_EQ(TMoverGeometry::Fit({400, 200}, QRect(0, 0, 400, 200)), QSize(400, 200));
}

TEST(TouchDesignerRules, PlacesOfNewButtons) {
  TLastButtonValues last;
  last.X = 20;
  last.Y = 30;
  last.Width = 100;
  last.Height = 40;
  const QRect shown(4, 3, 128, 64);
  // An empty panel puts its first button at 4, 3 whatever place was asked for. Otherwise the new
  // button goes 7 pixels beyond the surrounded control, 4 + 128 + 7 = 139, or beyond the last
  // button's values when nothing is surrounded, 20 + 100 + 7 = 127. The other coordinate is
  // copied, and tapHere takes the clicked point.
  struct Case {
    int place;
    bool hasButtons;
    std::optional<QRect> surrounded;
    QPoint out;
  } const cases[] = {
      {tapRight, false, shown, {4, 3}},  {tapHere, false, {}, {4, 3}},    {tapRight, true, shown, {139, 3}},
      {tapBottom, true, shown, {4, 74}}, {tapRight, true, {}, {127, 30}}, {tapBottom, true, {}, {20, 77}},
      {tapHere, true, shown, {60, 51}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TTouchDesignerRules::AddPlace(c.place, c.hasButtons, c.surrounded, last, {60, 51}), c.out) << c.place;
}

TEST(TouchDesignerRules, OkChecksInTheirOrder) {
  // Rows break several rules at once to fix the order: the first has no button, name or position,
  // and just the missing button is reported. The second shows that a name of blanks counts as
  // empty and is reported before the position. An empty focus means that no box is to be focused.
  struct Case {
    int buttons;
    const char* name;
    int position;
    const char* text;
    const char* focus;
  } const cases[] = {
      {0, "", -1, "At least one button must be configured!", ""},
      {1, "  ", -1, "You must indicate Touch Panel name! ", "edname"},
      {1, "Desk", -1, "You must indicate Touch Panel position on LVC!", "edPos"},
      {1, "Desk", 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    const auto r = TTouchDesignerRules::CheckOk(c.buttons, c.name, c.position);
    if (!c.text) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, c.text);
    EXPECT_EQ(r->Focus, c.focus);
  }
}

// Mouse events straight to a control, with the global places computed
// before the drag.
void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt reports the button that caused an event apart from the buttons held during it. A move has
  // no causing button but still holds one, and a release no longer holds it; a handler that looks
  // at the held buttons would not see a drag otherwise.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  // The local place is mapped anew for each event, because the control may have moved since the
  // last one while the global place stays fixed.
  QMouseEvent e(type, w->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                modifiers);
  QApplication::sendEvent(w, &e);
}
void Drag(QWidget* w, QPoint by, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The grip is 5, 5 inside the control, so a resize drag ends at 5 plus the distance in the
  // control's own coordinates. It is taken once, before the press, since mapping again after the
  // control has moved would add that movement twice.
  const QPoint start = w->mapToGlobal(QPoint(5, 5));
  Mouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
  Mouse(w, QEvent::MouseMove, start + by, Qt::LeftButton, modifiers);
  Mouse(w, QEvent::MouseButtonRelease, start + by, Qt::LeftButton, modifiers);
}

class TouchDesigner : public ::testing::Test {
 protected:
  // The book must exist before the rows are written and the module is made. Macro 1 is there
  // because the buttons in these tests use 1 as their down action.
  void SetUp() override {
    inst.StartWithKernel();
    ASSERT_GT(inst.AddBook(), 0);
    B("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'Jingle')");
    module = std::make_unique<TdmTouchPanel>(&inst.Engine());
  }
  void B(const QString& sql) { ExecSql(inst.Engine().ConnBook(), sql); }
  int Count(const QString& sql) { return SqlValue(inst.Engine().ConnBook(), sql).toInt(); }
  // A stored panel with buttons 11 (priority 0) and 12 (priority 2).
  void StoredPanel() {
    // Position 1 is what the designer shows as tppTop. The two priorities leave a gap, so a test
    // can tell the highest priority plus one from a simple count of the buttons.
    B("INSERT INTO TouchPanel (IDTouchPanel, PanelName, [Position], PanelWidth, PanelHeight, ButtonWidth, "
      "ButtonHeight) VALUES (5, 'Studio', 1, 300, 80, 64, 64)");
    B("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, ButtonName, WorkMode, XPos, YPos, ButtonWidth, "
      "ButtonHeight, FontSize, FontColor, ButonColor, OnDownAction, Priority) VALUES "
      "(5, 11, 'One', 0, 4, 3, 128, 64, 10, 0, 16777215, 1, 0), (5, 12, 'Two', 0, 140, 3, 90, 30, 10, 0, 65280, 1, 2)");
  }
  // Opens the designer with an editor that makes buttons of the given size.
  void Open(int id, QSize size = {100, 40}) {
    designer = std::make_unique<TfmTouch>(&inst.Engine(), *module, id);
    // Replacing this hook keeps the real editor, a modal window, from opening when a button is
    // added. The names run N1, N2 and so on, and the place worked out by the designer is passed
    // through unchanged, so tests can check it.
    designer->NewButton = [this, size](int x, int y, const TLastButtonValues&) {
      auto b = std::make_unique<TTouchButton>();
      b->ButtonName = QString("N%1").arg(++made);
      b->XPos = x;
      b->YPos = y;
      b->ButtonWidth = size.width();
      b->ButtonHeight = size.height();
      b->OnDownAction = 1;
      return b;
    };
    designer->show();
  }
  // The id must belong to a button the designer holds, as the lookup result is dereferenced
  // directly. Buttons not yet stored have negative ids, counting down from -1 in the order they
  // were added.
  QWidget* Control(int id) { return designer->Buttons().FindById(id)->DesignerButton; }

  // Declaration order matters: members are destroyed in reverse, so the designer goes before the
  // module it was given, and both go before the installation whose engine they use.
  Installation inst;
  std::unique_ptr<TdmTouchPanel> module;
  std::unique_ptr<TfmTouch> designer;
  int made = 0;
};

TEST_F(TouchDesigner, NewPanelOkWritesButtonsExtentNameAndPosition) {
  Open(-1);
  ASSERT_TRUE(designer->NewPanel());
  designer->Here1Click(tapHere);
  designer->Here1Click(tapRight);
  ASSERT_EQ(designer->Buttons().Count(), 2);
  // The control of an unsaved button is named C and its number without the sign, while a stored
  // one is named B and its id.
  EXPECT_EQ(Control(-1)->objectName(), "C1");
  // The place is 4 + 100 + 7 = 111, which is off the grid: adding does not snap, a later drop
  // does.
  EXPECT_EQ(Control(-2)->geometry(), QRect(111, 3, 100, 40)) << "right of the last button";
  designer->edname->setText("News desk");
  designer->edPos->setCurrentIndex(tppBottom);
  designer->btOkClick();
  EXPECT_EQ(designer->result(), QDialog::Accepted);
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons"), 2);
  // The extent is the far edge of the buttons plus 8: 111 + 100 + 8 = 219 wide and 3 + 40 + 8 = 51
  // high. The choice tppBottom is stored as 2.
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel WHERE PanelName = 'News desk' AND [Position] = 2 AND "
                  "PanelWidth = 219 AND PanelHeight = 51 AND ButtonWidth = 100 AND ButtonHeight = 40"),
            1);
}

TEST_F(TouchDesigner, OkRefusalsSaveNothing) {
  Open(-1);
  designer->btOkClick();
  EXPECT_EQ(Script().Texts(), QStringList{"At least one button must be configured!"});
  designer->Here1Click(tapHere);
  designer->edname->setText(" ");
  designer->btOkClick();
  EXPECT_EQ(Script().Texts().last(), "You must indicate Touch Panel name! ");
  EXPECT_TRUE(designer->isVisible());
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons"), 0);
}

TEST_F(TouchDesigner, AFailedSaveKeepsTheBookAndTheDesignerOpen) {
  StoredPanel();
  Open(5);
  designer->Here1Click(tapBottom);
  designer->edname->setText("Renamed");
  // The trigger makes the update of the panel row fail while inserts of buttons still succeed. The
  // counts below therefore show that buttons and panel are saved as one unit, and SQLite's own
  // text must reach the message. It is created after the designer has opened, so it can affect
  // nothing but the save.
  B("CREATE TRIGGER refuse BEFORE UPDATE ON TouchPanel BEGIN SELECT RAISE(ABORT, 'book is read-only'); END");
  designer->btOkClick();
  EXPECT_TRUE(designer->isVisible());
  ASSERT_FALSE(Script().Texts().isEmpty());
  EXPECT_TRUE(Script().Texts().last().contains("book is read-only"));
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons"), 2) << "the new button was taken back";
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel WHERE PanelName = 'Studio'"), 1);
}

TEST_F(TouchDesigner, CancelOnANewPanelAsksFirst) {
  Open(-1);
  designer->Here1Click(tapHere);
  Script().answers = {mrCancel};
  designer->btCancelClick();
  EXPECT_TRUE(designer->isVisible());
  EXPECT_EQ(designer->Buttons().Count(), 1);
  // The row of a new panel is in the book before OK is pressed, so cancelling has to delete it.
  // Answering the question with mrCancel leaves both the row and the buttons in place.
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel"), 1);
  Script().answers = {mrYes};
  designer->btCancelClick();
  EXPECT_FALSE(designer->isVisible());
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel"), 0);
  EXPECT_EQ(Script().Texts(), QStringList({"Really Delete Touch Panel?", "Really Delete Touch Panel?"}));
}

TEST_F(TouchDesigner, StoredButtonsLoadOnceAndChangesReachTheBookOnOk) {
  StoredPanel();
  Open(5);
  EXPECT_EQ(designer->edname->text(), "Studio");
  EXPECT_EQ(designer->edPos->currentIndex(), tppTop);
  designer->hide();
  designer->show();  // activated again, as after a dialog of its own
  ASSERT_EQ(designer->Buttons().Count(), 2);
  // A second load on activation would create another control with the same name, which the count
  // of one rules out.
  EXPECT_EQ(designer->paCustom->findChildren<QPushButton*>("B11").size(), 1);
  designer->SelectButton(designer->Buttons().FindById(11));
  designer->mnUPClick();
  // Bringing to front takes the highest priority in the panel plus one, here 2 + 1 = 3. Deleting
  // button 12 afterwards does not renumber it, as the stored value at the end shows.
  EXPECT_EQ(designer->Buttons().FindById(11)->Priority, 3);
  designer->SelectButton(designer->Buttons().FindById(12));
  Script().answers = {mrYes};
  designer->mnDelClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Really delete button Two ? "});
  EXPECT_EQ(designer->Buttons().Count(), 1);
  EXPECT_EQ(designer->SelectedButton(), nullptr);
  designer->btOkClick();
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons"), 1);
  EXPECT_EQ(Count("SELECT Priority FROM TouchPanelButtons WHERE IDButton = 11"), 3);
}

// A stored button whose name, as long as its field (ButtonName, 30
// characters), is wider than the button (its editor refuses such a name;
// something else wrote it) shows it whole, in lines inside the button's
// stored size; the name and the size are kept on OK.
TEST_F(TouchDesigner, ANameAsLongAsItsFieldShowsWholeInItsButton) {
  StoredPanel();
  struct Case {
    QString name;
    int lines;  // as the button shows it
  } const cases[] = {
      {QStringLiteral("Show Start Main Studio Program"), 2},
      {QStringLiteral("Morning"), 1},
      {QString(30, QLatin1Char('W')), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    B(QStringLiteral("UPDATE TouchPanelButtons SET ButtonName = '%1' WHERE IDButton = 11").arg(c.name));
    Open(5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    auto* button = qobject_cast<QPushButton*>(Control(11));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(128, 64));
    // Line breaks and spaces are removed from both sides, because a wrap may fall at a space or
    // inside a word; what counts is that no letter is lost.
    EXPECT_EQ(button->text().split(QLatin1Char('\n')).join(QString()).remove(QLatin1Char(' ')),
              QString(c.name).remove(QLatin1Char(' ')));
    EXPECT_EQ(button->text().count(QLatin1Char('\n')) + 1, c.lines) << button->text().toStdString();
    EXPECT_EQ(LayoutFindings(*designer), "");
    designer->edPos->setCurrentIndex(tppTop);
    designer->btOkClick();
    EXPECT_EQ(designer->result(), QDialog::Accepted);
    EXPECT_EQ(SqlValue(inst.Engine().ConnBook(), "SELECT ButtonName FROM TouchPanelButtons WHERE IDButton = 11"),
              c.name);
    // Both sizes are checked in one number: 128 * 1000 + 64 = 128064.
    EXPECT_EQ(Count("SELECT ButtonWidth * 1000 + ButtonHeight FROM TouchPanelButtons WHERE IDButton = 11"), 128064);
    // Each round needs a fresh designer, since the next name is written straight to the book and
    // must be loaded from there.
    designer.reset();
  }
}

TEST_F(TouchDesigner, TheMoverSelectsMovesSnapsAndGrowsTheContainer) {
  Open(-1);
  designer->Here1Click(tapHere);
  designer->Here1Click(tapRight);
  designer->Here1Click(tapRight);
  QWidget* a = Control(-1);
  QWidget* b = Control(-2);
  // A drop at left 13, top 21 lands at 12, 19.
  Drag(a, QPoint(9, 18));
  EXPECT_EQ(a->pos(), QPoint(12, 19));
  EXPECT_TRUE(designer->Mover().Selected(a));
  EXPECT_EQ(designer->Mover().Surrounded(), a);
  // Ctrl adds the second; dragging it moves both by the same amount.
  Mouse(b, QEvent::MouseButtonPress, b->mapToGlobal(QPoint(1, 1)), Qt::LeftButton, Qt::ControlModifier);
  Mouse(b, QEvent::MouseButtonRelease, b->mapToGlobal(QPoint(1, 1)), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(b->pos(), QPoint(108, 3)) << "a click drops it on the grid too";
  const QPoint aBefore = a->pos(), bBefore = b->pos();
  // The distances are multiples of 8, so snapping leaves them whole and both controls can be
  // compared with their old places plus the same offset.
  Drag(b, QPoint(16, 40), Qt::ControlModifier);
  EXPECT_EQ(a->pos(), aBefore + QPoint(16, 40));
  EXPECT_EQ(b->pos(), bBefore + QPoint(16, 40));
  // Shift resizes to the cursor.
  Drag(b, QPoint(60, 30), Qt::ShiftModifier);
  EXPECT_EQ(b->size(), QSize(65, 35));
  Drag(b, QPoint(-2, 10), Qt::ShiftModifier);
  EXPECT_EQ(b->size(), QSize(65, 35)) << "a cursor at 20 or less keeps the size";
  // After a delete, a drag beyond the edge still grows the container.
  designer->SelectButton(designer->Buttons().FindById(-3));
  Script().answers = {mrYes};
  designer->mnDelClick();
  // The width is read before the drag because the drag changes it; moving by the whole width is
  // sure to carry the control past the edge.
  const int width = designer->paCustom->width();
  Drag(a, QPoint(width, 0));
  EXPECT_GE(designer->paCustom->width(), a->geometry().right() + 8);
}

TEST_F(TouchDesigner, TheButtonMenuActsOnTheButtonRightClicked) {
  StoredPanel();
  B("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, ButtonName, WorkMode, XPos, YPos, ButtonWidth, "
    "ButtonHeight, FontSize, FontColor, ButonColor, OnDownAction, Priority) VALUES "
    "(5, 13, 'Three', 0, 240, 3, 90, 30, 10, 0, 65280, 1, 1)");
  Open(5);
  ASSERT_EQ(designer->Buttons().Count(), 3);
  QStringList edited;
  // Stands in for the editor: it notes which button it was given and changes the name, and true
  // means the edit was accepted. The star lets later checks see that the edit reached the button.
  designer->EditButton = [&edited](TTouchButton& b) {
    edited << b.ButtonName;
    b.ButtonName += "*";
    return true;
  };
  // A right press on a button opens its menu; the entry then chosen acts
  // on that button, whichever the handles surround.
  auto menu = [this](int id, int entry) {
    QWidget* c = Control(id);
    Mouse(c, QEvent::MouseButtonPress, c->mapToGlobal(QPoint(3, 3)), Qt::RightButton);
    Mouse(c, QEvent::MouseButtonRelease, c->mapToGlobal(QPoint(3, 3)), Qt::RightButton);
    EXPECT_TRUE(designer->PopupButton->isVisible()) << id;
    // The menu is closed before its entry fires, so the designer has to remember the button that
    // was right-clicked beyond the life of the popup. The menu must also open without blocking, or
    // the press would not return here.
    designer->PopupButton->hide();
    designer->PopupButton->actions()[entry]->trigger();
  };
  Drag(Control(11), QPoint(0, 0));  // the handles on the first button
  for (int id : {11, 13, 12}) menu(id, 0);
  EXPECT_EQ(edited, QStringList({"One", "Three", "Two"}));
  // Priorities start as 0, 2 and 1 for buttons 11, 12 and 13. Front gives 13 the highest plus one,
  // 2 + 1 = 3; back then gives 12 the lowest less one, 0 - 1 = -1, so negative priorities are
  // normal.
  menu(13, 2);  // bring to front
  menu(12, 3);  // send to back
  Script().answers = {mrYes};
  menu(11, 1);  // delete
  EXPECT_EQ(Script().Texts(), QStringList{"Really delete button One* ? "});
  designer->btOkClick();
  QStringList rows;
  QSqlQuery q = OpenSql(inst.Engine().ConnBook(),
                        "SELECT IDButton, ButtonName, Priority FROM TouchPanelButtons ORDER BY IDButton");
  while (q.next())
    rows << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
  EXPECT_EQ(rows, QStringList({"12 Two* -1", "13 Three* 3"}));
}

TEST_F(TouchDesigner, UserPickerListsOthersAndRefusesAnEmptyList) {
  StoredPanel();
  const int users = Count("SELECT count(*) FROM Users");
  // Linking every user to panel 5 leaves its picker with nobody to offer. Panel 6 has no links, so
  // it lists them all.
  B("INSERT INTO TouchPanelUsers (IDTouchPanel, IDUser) SELECT 5, IdUser FROM Users");
  TfmAddUserToTouchPanel empty(&inst.Engine(), 5);
  EXPECT_EQ(empty.windowTitle(), "Select User ");
  empty.btOkClick();
  EXPECT_EQ(Script().Texts(), QStringList{"User list empty!"});
  TfmAddUserToTouchPanel other(&inst.Engine(), 6);
  EXPECT_EQ(other.lvUsers->topLevelItemCount(), users);
  // A user is chosen from the start when there is one, and the result is negative when the list is
  // empty. Written this way, the check holds for any number of users in the book.
  EXPECT_EQ(other.ChosenUser() >= 0, users > 0);
}

}  // namespace
}  // namespace talmaro::test
