// The gallery's layout check on small windows: each kind of widget that
// shows a text is found when it is narrower than the text and passes when
// it fits; lists are found when they show fewer rows than asked; what a
// window marks as eliding on purpose is not counted. Read-only fields are
// found when they take the keyboard focus or look as if they took typing,
// and drop-down lists of one item when they show none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "ui/LayoutCheck.h"
#include "ui/ReadOnlyField.h"

namespace talmaro {
namespace {

using TKind = TLayoutFinding::TKind;

// The text that must not fit in the boxes of 60 to 90 px below, yet must fit in a label of 500 px:
// LabelInAScrollAreaIsScrolledTo expects no finding at that width, so a longer text here would
// break it.
const QString kLong = QStringLiteral("Restore current configuration from the selected backup");

// A table of the given column captions and one row of cells.
QTableView* Table(QWidget* parent, const QStringList& captions, const QStringList& cells, int rows = 1) {
  // A view does not take ownership of its model, so the model gets the same parent as the table
  // and goes when that parent does.
  auto* model = new QStandardItemModel(rows, static_cast<int>(captions.size()), parent);
  model->setHorizontalHeaderLabels(captions);
  // Every row gets the same cells. With no cells given the rows stay without items, so the
  // captions are the only texts in the table.
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < cells.size(); ++column)
      model->setItem(row, column, new QStandardItem(cells.at(column)));
  auto* table = new QTableView(parent);
  table->setModel(model);
  return table;
}

// One small window and the exact number of findings of each kind it must give. The counts are
// compared for equality, so a zero also demands that no finding of that kind turns up.
struct TCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
  // digits or underscores.
  const char* Name;
  // Places one widget in the 600 x 400 window; the geometry decides.
  std::function<void(QWidget&)> Build;
  int CutTexts;
  int SqueezedLists;
  // This count and the next default to zero, so cases about widths leave them out. The values go
  // by position: a case that expects a blank choice writes 0, 0, 0, 1.
  int TypingFields = 0;
  int BlankChoices = 0;
};

// A drop-down list of Items, none chosen.
QComboBox* Choice(QWidget& w, const QStringList& items) {
  auto* combo = new QComboBox(&w);
  combo->addItems(items);
  // Adding items to an empty list selects the first one, so the choice is taken back after the
  // items are in. A case that wants an item shown sets the index again on the returned box.
  combo->setCurrentIndex(-1);
  combo->setGeometry(10, 10, 200, 26);
  return combo;
}

// An edit box showing a text.
QLineEdit* Field(QWidget& w) {
  auto* edit = new QLineEdit(QStringLiteral("10.0.0.1"), &w);
  // Wide enough for the address, so that the cases built on this box count its read-only state and
  // no cut text.
  edit->setGeometry(10, 10, 200, 26);
  return edit;
}

class LayoutCheckCases : public ::testing::TestWithParam<TCase> {};

// Builds the case's window, shows it, sorts the findings of CheckLayout by kind and compares the
// four counts.
TEST_P(LayoutCheckCases, FindsWhatIsCutOrSqueezedAndPassesWhatFits) {
  const TCase& c = GetParam();
  QWidget window;
  // A short title that fits, since the title is checked too. Build runs later and may replace it,
  // as WindowTitleLongerThanTheWindow does.
  window.setWindowTitle(QStringLiteral("Layout"));
  window.resize(600, 400);
  // The widgets must be in place before the window is shown: a child added to a visible window
  // stays hidden until shown itself, and hidden widgets are not looked at.
  c.Build(window);
  window.show();
  QApplication::processEvents();
  int cut = 0, squeezed = 0, typing = 0, blank = 0;
  QStringList lines;
  for (const TLayoutFinding& finding : CheckLayout(window)) {
    switch (finding.Kind) {
      case TKind::CutText:
        ++cut;
        break;
      case TKind::SqueezedList:
        ++squeezed;
        break;
      case TKind::ReadOnlyTyping:
        ++typing;
        break;
      case TKind::BlankChoice:
        ++blank;
        break;
    }
    lines << finding.Describe();
  }
  // Goes with each failed count, so that a wrong number comes with the description of every
  // finding in the window.
  const std::string found = lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(cut, c.CutTexts) << found;
  EXPECT_EQ(squeezed, c.SqueezedLists) << found;
  EXPECT_EQ(typing, c.TypingFields) << found;
  EXPECT_EQ(blank, c.BlankChoices) << found;
}

// The numbers after each builder are cut texts, squeezed lists, typing fields and blank choices,
// in that order. Many cases come in pairs that differ in one setting, so a change to one of a pair
// should keep the rest of its geometry equal.
const TCase kCases[] = {
    {"LabelThatFits", [](QWidget& w) { (new QLabel(QStringLiteral("Frames"), &w))->setGeometry(10, 10, 200, 24); }, 0,
     0},
    {"LabelNarrowerThanItsText", [](QWidget& w) { (new QLabel(kLong, &w))->setGeometry(10, 10, 60, 24); }, 1, 0},
    {"LabelCutByItsParent",
     [](QWidget& w) {
       // The label itself has 500 px, but its parent shows just the first 80 of them. What counts
       // is the part that can be seen, not the label's own width.
       auto* panel = new QWidget(&w);
       panel->setGeometry(0, 0, 80, 40);
       (new QLabel(kLong, panel))->setGeometry(0, 0, 500, 24);
     },
     1, 0},
    // A scroll area's viewport shows part of its contents and scrolls to the
    // rest: it cuts nothing. The contents themselves still cut.
    {"LabelInAScrollAreaIsScrolledTo",
     [](QWidget& w) {
       auto* area = new QScrollArea(&w);
       auto* content = new QWidget;
       // A scroll area leaves its widget's size alone by default, so the contents keep 600 px
       // behind a viewport of less than 120 px and the whole label can be scrolled to.
       content->resize(600, 40);
       (new QLabel(kLong, content))->setGeometry(0, 0, 500, 24);
       area->setWidget(content);
       area->setGeometry(10, 10, 120, 100);
     },
     0, 0},
    {"LabelCutByTheContentsOfAScrollArea",
     [](QWidget& w) {
       auto* area = new QScrollArea(&w);
       auto* content = new QWidget;
       // Here the area is wide enough at 400 px, but the contents end at 80 px and clip the label
       // of 500 px. No scrolling brings the rest into sight.
       content->resize(80, 40);
       (new QLabel(kLong, content))->setGeometry(0, 0, 500, 24);
       area->setWidget(content);
       area->setGeometry(10, 10, 400, 100);
     },
     1, 0},
    {"WrappedLabelTooShort",
     [](QWidget& w) {
       auto* label = new QLabel(kLong + QLatin1Char(' ') + kLong, &w);
       label->setWordWrap(true);
       // A wrapped text runs short of height, not width: at 120 px the doubled text takes several
       // lines, and 20 px cannot hold them.
       label->setGeometry(10, 10, 120, 20);
     },
     1, 0},
    {"ElidedLabelIsAllowed",
     [](QWidget& w) {
       auto* label = new QLabel(kLong, &w);
       label->setGeometry(10, 10, 60, 24);
       // The geometry is that of LabelNarrowerThanItsText, which gives one finding; this mark
       // alone brings the count to zero.
       AllowElided(label);
     },
     0, 0},
    {"ButtonThatFits", [](QWidget& w) { (new QPushButton(QStringLiteral("&OK"), &w))->setGeometry(10, 10, 80, 30); }, 0,
     0},
    {"ButtonNarrowerThanItsText", [](QWidget& w) { (new QPushButton(kLong, &w))->setGeometry(10, 10, 90, 30); }, 1, 0},
    {"CheckBoxNarrowerThanItsText", [](QWidget& w) { (new QCheckBox(kLong, &w))->setGeometry(10, 10, 90, 30); }, 1, 0},
    {"GroupTitleNarrowerThanItsText", [](QWidget& w) { (new QGroupBox(kLong, &w))->setGeometry(10, 10, 90, 60); }, 1,
     0},
    {"ComboTextWiderThanItsField",
     [](QWidget& w) {
       auto* combo = new QComboBox(&w);
       combo->addItem(QStringLiteral("4 Analogue Line Inputs"));
       combo->setGeometry(10, 10, 70, 26);
     },
     1, 0},
    {"ComboThatFits",
     [](QWidget& w) {
       auto* combo = new QComboBox(&w);
       combo->addItem(QStringLiteral("MADI"));
       combo->setGeometry(10, 10, 160, 26);
     },
     0, 0},
    {"SearchBoxTooNarrowForAWord", [](QWidget& w) { (new QLineEdit(&w))->setGeometry(10, 10, 25, 24); }, 1, 0},
    {"ShortCodeBoxFitsItsLength",
     [](QWidget& w) {
       auto* edit = new QLineEdit(QStringLiteral("192"), &w);
       // The length limit is what lets a box of 40 px pass, as it needs room for three characters
       // and no more.
       edit->setMaxLength(3);
       edit->setGeometry(10, 10, 40, 24);
     },
     0, 0},
    {"TabNarrowerThanItsText",
     [](QWidget& w) {
       auto* tabs = new QTabWidget(&w);
       tabs->setElideMode(Qt::ElideRight);
       // With scroll buttons the tabs could keep their full width. Without them both are squeezed
       // into 200 px and elided, which gives one finding for each tab.
       tabs->setUsesScrollButtons(false);
       tabs->addTab(new QWidget, kLong);
       tabs->addTab(new QWidget, kLong);
       tabs->setGeometry(10, 10, 200, 100);
     },
     2, 0},
    {"HeaderSectionNarrowerThanItsCaption",
     [](QWidget& w) {
       QTableView* table = Table(&w, {QStringLiteral("No Audio Processing"), QStringLiteral("Id")}, {});
       // Only the first caption is squeezed; the table has no cell texts that could add to the
       // count.
       table->horizontalHeader()->resizeSection(0, 40);
       table->setGeometry(10, 10, 400, 200);
     },
     1, 0},
    {"CellNarrowerThanItsText",
     [](QWidget& w) {
       QTableView* table = Table(&w, {QStringLiteral("Id"), QStringLiteral("Description")},
                                 {QStringLiteral("1"), QStringLiteral("Analogue Audio Line Inputs")});
       // At 90 px the caption "Description" still fits while the cell below it does not, so the
       // one finding is the cell's.
       table->horizontalHeader()->resizeSection(1, 90);
       table->setGeometry(10, 10, 400, 200);
     },
     1, 0},
    {"CellsOfAnElidedColumnAreAllowed",
     [](QWidget& w) {
       QTableView* table = Table(&w, {QStringLiteral("Id"), QStringLiteral("Comment")},
                                 {QStringLiteral("1"), QStringLiteral("A comment typed by the engineer, very long")});
       table->horizontalHeader()->resizeSection(1, 90);
       table->setGeometry(10, 10, 400, 200);
       // The list names columns by index, so 1 is the Comment column.
       AllowElided(table, {1});
     },
     0, 0},
    {"ListShowingTwoRowsIsSqueezed",
     [](QWidget& w) {
       auto* list = new QListWidget(&w);
       list->addItems({QStringLiteral("Studio 1"), QStringLiteral("Studio 2"), QStringLiteral("Studio 3")});
       // Two rows, the frame above and below, and 2 px to spare: with rows of 17 px and a frame of
       // 1 px that is 38 px. The row height is read from the first item, so the items must be
       // added before this line.
       list->setGeometry(10, 10, 200, list->sizeHintForRow(0) * 2 + 2 * list->frameWidth() + 2);
     },
     0, 1},
    {"ListShowingFiveRowsFits",
     [](QWidget& w) {
       auto* list = new QListWidget(&w);
       list->addItems({QStringLiteral("Studio 1"), QStringLiteral("Studio 2")});
       list->setGeometry(10, 10, 200, 160);
     },
     0, 0},
    {"OneLineStripAskedForOneRow",
     [](QWidget& w) {
       auto* list = new QListWidget(&w);
       list->addItem(QStringLiteral("Studio 1"));
       list->setGeometry(10, 10, 200, list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
       // The height holds a single row, and this call tells the check that one row is enough for
       // this list.
       AllowRows(list, 1);
     },
     0, 0},
    {"WindowTitleLongerThanTheWindow",
     [](QWidget& w) {
       w.setWindowTitle(kLong + QStringLiteral(" - Talmaro Setup"));
       w.setFixedWidth(200);
     },
     1, 0},
    // Read-only fields: the focus and the look of a field that takes typing
    // are each a finding.
    {"ReadOnlyEditTakingTheFocusAndLookingEditable", [](QWidget& w) { Field(w)->setReadOnly(true); }, 0, 0, 2},
    {"ReadOnlyEditShownReadOnly", [](QWidget& w) { ShowReadOnly(*Field(w)); }, 0, 0},
    {"ReadOnlyEditWithoutFocusStillLookingEditable",
     [](QWidget& w) {
       QLineEdit* edit = Field(w);
       edit->setReadOnly(true);
       // Without the focus one of the two findings of the plain read-only edit goes; its look
       // remains as the other.
       edit->setFocusPolicy(Qt::NoFocus);
     },
     0, 0, 1},
    {"EditTakingTyping", [](QWidget& w) { Field(w); }, 0, 0},
    {"DisabledReadOnlyEdit",
     [](QWidget& w) {
       QLineEdit* edit = Field(w);
       edit->setReadOnly(true);
       // A disabled box takes no focus and no typing, so being read-only gives no finding here.
       edit->setEnabled(false);
     },
     0, 0},
    {"ReadOnlySpinBox",
     [](QWidget& w) {
       auto* spin = new QSpinBox(&w);
       spin->setGeometry(10, 10, 80, 26);
       // The spin box contains an edit box of its own, and the two findings are the total for both
       // widgets together.
       spin->setReadOnly(true);
     },
     0, 0, 2},
    {"SpinBoxShownReadOnly",
     [](QWidget& w) {
       auto* spin = new QSpinBox(&w);
       spin->setGeometry(10, 10, 80, 26);
       ShowReadOnly(*spin);
     },
     0, 0},
    // Its arrows turn it; only its text is not typed.
    {"SpinBoxTurnedByItsArrowsOnly",
     [](QWidget& w) {
       auto* spin = new QSpinBox(&w);
       spin->setGeometry(10, 10, 80, 26);
       // Reaches the edit box inside the spin box. The spin box itself is not read-only, so its
       // arrows still step the value.
       spin->findChild<QLineEdit*>()->setReadOnly(true);
     },
     0, 0},
    // A text read from end to end keeps the focus to scroll and copy, with
    // no caret.
    {"ReadOnlyTextAreaWithoutACaret",
     [](QWidget& w) {
       auto* text = new QTextEdit(kLong, &w);
       text->setGeometry(10, 10, 300, 200);
       text->setReadOnly(true);
     },
     0, 0},
    {"ReadOnlyTextAreaWithACaret",
     [](QWidget& w) {
       auto* text = new QTextEdit(kLong, &w);
       text->setGeometry(10, 10, 300, 200);
       text->setReadOnly(true);
       // Must follow setReadOnly, which sets the interaction flags itself. Selecting by keyboard
       // is what brings the caret; the text stays read-only because the editable flag is not among
       // these.
       text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
     },
     0, 0, 1},
    // Drop-down lists: one item shown blank is missed, unless none chosen
    // means "none" there.
    {"OneItemListShownBlank", [](QWidget& w) { Choice(w, {QStringLiteral("Audio")}); }, 0, 0, 0, 1},
    {"OneItemListShowingIt", [](QWidget& w) { Choice(w, {QStringLiteral("Audio")})->setCurrentIndex(0); }, 0, 0},
    {"TwoItemListWithNoneChosen",
     [](QWidget& w) {
       // The same blank state as OneItemListShownBlank, but with two items there is a real choice
       // to make, so nothing is found.
       Choice(w, {QStringLiteral("Audio"), QStringLiteral("Data")});
     },
     0, 0},
    {"OneItemChoiceThatMayStayEmpty", [](QWidget& w) { AllowBlankChoice(Choice(w, {QStringLiteral("Macro 1")})); }, 0,
     0},
    {"EditableOneItemListLeftEmpty", [](QWidget& w) { Choice(w, {QStringLiteral("KTB")})->setEditable(true); }, 0, 0},
    {"EmptyList", [](QWidget& w) { Choice(w, {}); }, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(LayoutCheck, LayoutCheckCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// A hidden page or widget is not looked at: it is not seen at this size.
TEST(LayoutCheck, HiddenWidgetsAreNotLookedAt) {
  QWidget window;
  window.resize(400, 300);
  auto* label = new QLabel(kLong, &window);
  label->setGeometry(10, 10, 40, 20);
  // A child hidden explicitly stays hidden when its window is shown. At 40 px the label would
  // otherwise be a cut text.
  label->hide();
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(CheckLayout(window).isEmpty());
}

TEST(LayoutCheck, FieldAndChoiceFindingsNameTheWidgetAndWhatIsWrong) {
  QWidget window;
  window.resize(400, 300);
  auto* password = new QLineEdit(&window);
  password->setObjectName(QStringLiteral("edPassword"));
  password->setGeometry(10, 10, 200, 24);
  password->setReadOnly(true);
  // Leaves the look as the only finding for this field, so that the list below has one line for
  // each widget.
  password->setFocusPolicy(Qt::NoFocus);
  auto* group = new QComboBox(&window);
  group->setObjectName(QStringLiteral("cbGroup"));
  group->addItem(QStringLiteral("Studios"));
  group->setCurrentIndex(-1);
  group->setGeometry(10, 50, 200, 24);
  window.show();
  QApplication::processEvents();
  QStringList found;
  for (const TLayoutFinding& finding : CheckLayout(window)) found << finding.Describe();
  // The whole list is compared, order included: the edit box was created first and comes first.
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(found,
            (QStringList{QStringLiteral("read-only field: QLineEdit#edPassword looks as if it took typing"),
                         QStringLiteral("blank choice: QComboBox#cbGroup shows none of its one item \"Studios\"")}));
}

TEST(LayoutCheck, AFindingNamesTheWidgetItsTextAndTheRoom) {
  QWidget window;
  window.resize(400, 300);
  auto* panel = new QWidget(&window);
  panel->setObjectName(QStringLiteral("pnlFrames"));
  // As large as the window, so that the label's own 20 px are the limit. The panel is named
  // because the description gives the parent's name.
  panel->setGeometry(0, 0, 400, 300);
  auto* label = new QLabel(QStringLiteral("Line Style"), panel);
  label->setObjectName(QStringLiteral("lblStyle"));
  label->setGeometry(10, 10, 20, 20);
  window.show();
  QApplication::processEvents();
  const QList<TLayoutFinding> findings = CheckLayout(window);
  // Stops the test here when the count is wrong, as the lines below read the first finding.
  ASSERT_EQ(findings.size(), 1);
  // The width needed depends on the font, so it is taken from the finding itself; the last check
  // then makes sure that it really exceeds the 20 px.
  EXPECT_EQ(findings.at(0).Describe(),
            QStringLiteral("cut text: QLabel#lblStyle in pnlFrames \"Line Style\" needs %1 px, has 20 px")
                .arg(findings.at(0).Needed));
  EXPECT_GT(findings.at(0).Needed, 20);
}

}  // namespace
}  // namespace talmaro
