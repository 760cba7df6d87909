// The logic line picker: its list under the caller's types and the filter
// panel, and the three entry routines driven through the real dialog.

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "setup/book/uSelectLogicLine.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Tests here read their expected names and ids straight off the rows that SetUp inserts. Adding or
// renaming a logic line therefore changes several expectations at once: the unfiltered list, the
// row counts and the ids that the entry routines return.
class SelectLogicLine : public BookModuleTest {
 protected:
  // The base SetUp runs first because the inserts need the databases it prepares. ExecK writes to
  // the kernel database, Exec to the book, and the two are joined by PhysicLines.IdKernelLine.
  void SetUp() override {
    BookModuleTest::SetUp();
    // Board 1 is a microphone card, board 2 a plain line card; both with
    // one output kernel line.
    ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 2, 3), (2, 1, 3, 1)");
    ExecK(
        "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) VALUES "
        "(1, 1, 1, 1, 2), (2, 2, 1, 1, 2)");
    Exec("INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES (1, 1, 'mic', 2), (2, 2, 'pl', 2)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias) VALUES "
        "(1, 1, 'MIC 1', 'studio'), (2, 1, 'Mic 2', 'booth'), (3, 2, 'Out A', 'studio out'), "
        "(4, 2, 'Out B', 'stage'), (5, 8, 'Bus', 'sum'), (6, 5, 'Mix''s', 'o''brien')");
    Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (3, 1, 1), (4, 1, 2)");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport'), (3, 'Unused')");
    Exec("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (1, 1), (3, 1), (4, 2), (6, 2)");
  }
  // Keeps the order of the rows, so comparing with an expected list checks the sorting as well as
  // the filtering.
  static QStringList Names(const TLogicLinePickList& list) {
    QStringList out;
    for (const TLogicLinePickRow& row : list.Rows()) out << row.Name;
    return out;
  }
};

TEST_F(SelectLogicLine, ListFollowsTheCallersTypesAndTheFilters) {
  struct Case {
    const char* what;
    std::vector<int> types;
    std::optional<int> group;
    std::optional<int> type;
    QString name;
    QString alias;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"no types: every line by name", {}, {}, {}, "", "", {"Bus", "MIC 1", "Mic 2", "Mix's", "Out A", "Out B"}},
      {"caller's types", {2, 5}, {}, {}, "", "", {"Mix's", "Out A", "Out B"}},
      {"name kept to the caller's types", {2}, {}, {}, "M", "", {}},
      {"name prefix, letter case ignored", {}, {}, {}, "MI", "", {"MIC 1", "Mic 2", "Mix's"}},
      {"name with a quote", {}, {}, {}, "MIX'", "", {"Mix's"}},
      {"description prefix", {}, {}, {}, "", "STUDIO", {"MIC 1", "Out A"}},
      {"description with a quote", {}, {}, {}, "", "O'B", {"Mix's"}},
      {"name and description", {}, {}, {}, "OUT", "ST", {"Out A", "Out B"}},
      {"working group", {}, 1, {}, "", "", {"MIC 1", "Out A"}},
      {"working group within the types", {2, 5}, 2, {}, "", "", {"Mix's", "Out B"}},
      {"line type", {}, {}, 8, "", "", {"Bus"}},
      {"line type outside the caller's types", {2}, {}, 1, "", "", {}},
      {"unknown working group", {}, 99, {}, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLogicLinePickList list(Book());
    list.SetLineTypes(c.types);
    list.SetWorkingGroup(c.group);
    list.SetLineType(c.type);
    list.SetNameFilter(c.name);
    list.SetAliasFilter(c.alias);
    EXPECT_EQ(Names(list), c.expected);
  }
}

// ClearSearch drops the user's group, type and name but keeps the types set by the caller. That is
// why Bus (type 8) and Mix's (type 5) stay out of the list afterwards.
TEST_F(SelectLogicLine, ClearSearchAndChoices) {
  TLogicLinePickList list(Book());
  list.SetLineTypes({1, 2});
  list.SetWorkingGroup(2);
  list.SetNameFilter("X");
  list.SetLineType(2);
  EXPECT_TRUE(list.Rows().empty());
  list.ClearSearch();
  EXPECT_EQ(Names(list), (QStringList{"MIC 1", "Mic 2", "Out A", "Out B"}));
  // Only groups some line uses, by name.
  std::vector<std::pair<int, QString>> groups = list.WorkingGroupChoices();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].second, "News");
  EXPECT_EQ(groups[1].second, "Sport");
  // The type choices are compared with the whole LogicLineTypes table, although the caller allowed
  // just types 1 and 2.
  EXPECT_EQ(static_cast<int>(list.LineTypeChoices().size()), Count("SELECT count(*) FROM LogicLineTypes"));
}

// Typed text is put in capitals, loses the wildcards %, ? and *, and is cut to 30 characters,
// while a quote survives. So a%b?c becomes ABC, and 40 letters x become 30 X.
TEST_F(SelectLogicLine, TypedFilterText) {
  const std::vector<std::pair<QString, QString>> cases{
      {"out", "OUT"}, {"a%b?c", "ABC"}, {"%", ""}, {QString(40, 'x'), QString(30, 'X')}, {"o'b*", "O'B*"}};
  for (const auto& [typed, kept] : cases) EXPECT_EQ(TLogicLinePickList::FilterText(typed), kept) << typed.toStdString();
}

// Selects the rows of the named lines in the open picker.
void SelectNames(TfmSelectLogicLine& dialog, const QStringList& names) {
  // Uses one index for both the list and the grid model, which holds as long as the grid shows the
  // list's rows in the same order.
  const auto& rows = dialog.List().Rows();
  QAbstractItemModel* model = dialog.grid->model();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!names.contains(rows[r].Name)) continue;
    dialog.grid->selectionModel()->select(model->index(static_cast<int>(r), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection; otherwise the rows selected
    // in earlier rounds of the loop would be lost.
    dialog.grid->selectionModel()->setCurrentIndex(model->index(static_cast<int>(r), 0), QItemSelectionModel::NoUpdate);
  }
}

TEST_F(SelectLogicLine, SeveralLinesDropMicrophoneLinesOnce) {
  // The handler is registered before the call because SelectLogicLines opens the dialog itself and
  // does not return until it is closed.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelectLogicLine*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->paFilter->isVisible());
    SelectNames(*dialog, {"Out A", "Out B"});
    dialog->btOK->click();
  });
  std::vector<int> result;
  SelectLogicLines(*book, {2}, true, false, result);
  EXPECT_EQ(result, std::vector<int>{4});
  EXPECT_EQ(Script().Texts(),
            QStringList{"Cannot create QX403MH output alarms! Selected logical lines will be ignored!"});
  EXPECT_EQ(Script().shown.at(0).type, MsgDlgType::Error);

  // Without the flag both come back, in the grid's order, and nothing is
  // said.
  Script().Reset();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelectLogicLine*>(w);
    SelectNames(*dialog, {"Out B", "Out A"});
    dialog->btOK->click();
  });
  SelectLogicLines(*book, {2}, false, true, result);
  EXPECT_EQ(result, (std::vector<int>{3, 4}));
  EXPECT_TRUE(Script().Texts().isEmpty());
}

TEST_F(SelectLogicLine, CancelAndEscapeChooseNothing) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelectLogicLine*>(w);
    SelectNames(*dialog, {"Out A"});
    dialog->btCancel->click();
  });
  // Starts with a leftover value to prove that cancelling empties the caller's vector instead of
  // leaving the old choice in it.
  std::vector<int> result{7};
  SelectLogicLines(*book, {}, false, false, result);
  EXPECT_TRUE(result.empty());

  OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(SelectLogicLineOfType(*book, 2, false), -1);
  OnNextModal([](QWidget* w) { qobject_cast<TfmSelectLogicLine*>(w)->btCancel->click(); });
  EXPECT_EQ(SelectLogicLineOfTypes(*book, {1, 2}, true), -1);
}

TEST_F(SelectLogicLine, OneLineFromTheFilteredList) {
  // Typing narrows the list within the caller's types; OK answers the
  // current row.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelectLogicLine*>(w);
    EXPECT_FALSE(dialog->paFilter->isVisible());
    QTest::keyClicks(dialog->edName, "out%b");
    EXPECT_EQ(dialog->edName->text(), "OUTB");
    QTest::keyClick(dialog->edName, Qt::Key_Backspace);
    QTest::keyClicks(dialog->edName, " B");
    EXPECT_EQ(dialog->grid->model()->rowCount(), 1);
    dialog->btOK->click();
  });
  EXPECT_EQ(SelectLogicLineOfType(*book, 2, true), 4);

  // The working group choice, then Clear Search; a double click is OK.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmSelectLogicLine*>(w);
    const int sport = dialog->cbWorkingGroup->findText("Sport");
    dialog->cbWorkingGroup->setCurrentIndex(sport);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it by hand.
    Q_EMIT dialog->cbWorkingGroup->activated(sport);
    EXPECT_EQ(dialog->grid->model()->rowCount(), 2);
    dialog->btClear->click();
    EXPECT_EQ(dialog->grid->model()->rowCount(), 6);
    // Row 0 is Bus, first by name once the search is cleared, hence the answer 5.
    const QModelIndex bus = dialog->grid->model()->index(0, 0);
    dialog->grid->setCurrentIndex(bus);
    Q_EMIT dialog->grid->doubleClicked(bus);
  });
  EXPECT_EQ(SelectLogicLineOfTypes(*book, {}, false), 5);
}

}  // namespace
}  // namespace talmaro::test
