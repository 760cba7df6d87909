// The book's editors and pickers at the size they open with, on a book of
// long names: no caption, cell or title is cut and every list shows its
// rows, as the gallery's check finds them.

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "common/cdsIni.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uModBookData.h"
#include "setup/book/uSelectLogicLine.h"
#include "support/db/BookTestSupport.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

class BookEditorLayout : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    settings.SaveInRegistry = false;
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias, DisplayText, ShortDisplayText) VALUES "
        "(1, 1, 'STUDIO MONITOR LEFT', 'Monitor of the big studio', 'MON L', 'ML'), "
        "(2, 1, 'REMOTE RETURN RIGHT', 'Return of the outside van', 'RET R', 'RR'), "
        "(3, 2, 'COMMENTARY OUT', 'Commentary to the network', 'COM', 'CO'), "
        "(4, 2, 'STUDIO PHONE OUT', 'Phone hybrid of studio one', 'PHO', 'PO')");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name, Alias) VALUES (1, 'Studio One Production', 'Daily')");
    Exec("INSERT INTO Salvos (IdSalvo, Name, Alias) VALUES (4, 'Morning', 'am')");
    Exec(
        "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) VALUES "
        "(4, 1, 3, -1, 1, 1), (4, 2, 4, 0, 2, 2)");
  }
  TdsIni settings;
};

struct TEditorCase {
  const char* Name;
  std::function<std::unique_ptr<QWidget>(TdmBook&, TdsIni&)> Make;
};

class BookEditorLayoutCases : public BookEditorLayout, public ::testing::WithParamInterface<TEditorCase> {};

TEST_P(BookEditorLayoutCases, NothingCutOrSqueezedAtTheOpeningSize) {
  std::unique_ptr<QWidget> window = GetParam().Make(*book, settings);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QStringList findings;
  for (const TLayoutFinding& finding : CheckLayout(*window)) findings << finding.Describe();
  EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
  EXPECT_LE(window->frameGeometry().width(), 1280);
  EXPECT_LE(window->frameGeometry().height(), 800);
}

const TEditorCase kEditors[] = {
    {"LogicLineEditor",
     [](TdmBook& book, TdsIni& settings) -> std::unique_ptr<QWidget> {
       return std::make_unique<TfmBookLogicLine>(book, settings, 1, false);
     }},
    {"NewLogicLine",
     [](TdmBook& book, TdsIni& settings) -> std::unique_ptr<QWidget> {
       return std::make_unique<TfmBookLogicLine>(book, settings, -1, false);
     }},
    {"SalvoEditor",
     [](TdmBook& book, TdsIni& settings) -> std::unique_ptr<QWidget> {
       return std::make_unique<TfmBookSalvo>(book, settings, 4);
     }},
    {"LogicLinePicker",
     [](TdmBook& book, TdsIni&) -> std::unique_ptr<QWidget> { return std::make_unique<TfmSelectLogicLine>(book); }},
    {"WorkingGroupTitleWithItsName",
     [](TdmBook& book, TdsIni&) -> std::unique_ptr<QWidget> {
       return std::make_unique<TfmModBookData>(book, bdpWorkingGroup, 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(BookEditorLayout, BookEditorLayoutCases, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<TEditorCase>& info) { return info.param.Name; });

// The picker's search boxes keep room for a typical name, and its columns
// are fitted again when a search narrows the list to other rows.
TEST_F(BookEditorLayout, PickerSearchBoxesAndColumnsAfterASearch) {
  TfmSelectLogicLine picker(*book);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  for (QLineEdit* edit : {picker.edName, picker.edAlias})
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("STUDIO MONITOR"))) << edit;
  // A search down to the shortest name, then back to every line: the
  // longest name shows whole again.
  QTest::keyClicks(picker.edName, QStringLiteral("comm"));
  ASSERT_EQ(picker.grid->model()->rowCount(), 1);
  EXPECT_TRUE(CheckLayout(picker).isEmpty());
  picker.btClear->click();
  EXPECT_EQ(picker.grid->model()->rowCount(), 4);
  EXPECT_TRUE(CheckLayout(picker).isEmpty());
}

}  // namespace
}  // namespace talmaro::test
