// Column widths of the grids: every column as wide as its caption and
// texts, the stretch column taking the room left but never less than its
// own texts, a refit after the rows are read anew, and columns that grow
// by themselves as rows arrive.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "support/TestUtil.h"
#include "ui/ColumnFit.h"
#include "ui/LayoutCheck.h"

namespace talmaro {
namespace {

struct TFitWindow {
  QWidget window;
  QStandardItemModel* model = nullptr;
  QTableView* table = nullptr;

  explicit TFitWindow(int width) {
    model = new QStandardItemModel(0, 3, &window);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Type")});
    table = new QTableView(&window);
    table->setModel(model);
    (new QVBoxLayout(&window))->addWidget(table);
    window.resize(width, 300);
  }
  void Rows(const QList<QStringList>& rows) {
    model->setRowCount(0);
    for (const QStringList& row : rows) {
      QList<QStandardItem*> items;
      for (const QString& text : row) items << new QStandardItem(text);
      model->appendRow(items);
    }
  }
  int Width(int column) const { return table->columnWidth(column); }
  int Used() const { return Width(0) + Width(1) + Width(2); }
  // The room a cell's text needs: its width and the cell's margins.
  int Needs(const QString& text) const { return table->fontMetrics().horizontalAdvance(text) + 6; }
};

TEST(ColumnFit, StretchColumnTakesTheRestAndFollowsTheWindow) {
  TFitWindow w(700);
  w.Rows({{"Studio Monitor Left", "Commentary", "Analogue Audio"}, {"Phone", "Studio Phone In", "Digital"}});
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  FitColumns(w.table, 1);
  EXPECT_GE(w.Width(0), w.Needs("Studio Monitor Left"));
  EXPECT_GE(w.Width(2), w.Needs("Analogue Audio"));
  EXPECT_EQ(w.Used(), w.table->viewport()->width());
  EXPECT_TRUE(CheckLayout(w.window).isEmpty());

  // A wider window widens the stretch column only.
  const int name = w.Width(0);
  w.window.resize(900, 300);
  EXPECT_TRUE(test::WaitUntil([&] { return w.Used() == w.table->viewport()->width(); }))
      << w.Used() << " used of " << w.table->viewport()->width();
  EXPECT_EQ(w.Width(0), name);
}

TEST(ColumnFit, StretchColumnNeverGetsNarrowerThanItsTexts) {
  TFitWindow w(700);
  const QString description = QStringLiteral("A description far longer than the room the window has left");
  w.Rows({{"Studio Monitor Left", description, "Analogue Audio"}});
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  FitColumns(w.table, 1);
  w.window.resize(300, 300);
  EXPECT_TRUE(test::WaitUntil([&] { return w.table->viewport()->width() < 300; })) << w.table->viewport()->width();
  EXPECT_GE(w.Width(1), w.Needs(description));
  EXPECT_GT(w.Used(), w.table->viewport()->width());  // the grid scrolls sideways
  EXPECT_TRUE(CheckLayout(w.window).isEmpty());
}

TEST(ColumnFit, RowsReadAnewAreFittedAgain) {
  TFitWindow w(500);
  w.Rows({{"A", "B", "C"}});
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  FitColumns(w.table);
  const QString longer = QStringLiteral("Remote Return Right Channel");
  w.Rows({{longer, "B", "C"}});
  EXPECT_LT(w.Width(0), w.Needs(longer));
  FitColumns(w.table);
  EXPECT_GE(w.Width(0), w.Needs(longer));
  EXPECT_TRUE(CheckLayout(w.window).isEmpty());
}

// Designed column widths are least widths: a short text keeps them, a
// longer one widens its column.
TEST(ColumnFit, LeastWidthsGiveWayToLongerTexts) {
  TFitWindow w(700);
  const QString longer = QStringLiteral("Commentary Main Studio Program");
  struct Case {
    const char* name;
    QString text;
    bool least;  // the least widths stand
  };
  const Case cases[] = {{"short", QStringLiteral("Mic"), true}, {"longer", longer, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Rows({{c.text, c.text, "C"}});
    FitColumnsAtLeast(w.table, {110, 197});
    for (const auto& [column, least] : {std::pair{0, 110}, std::pair{1, 197}}) {
      EXPECT_GE(w.Width(column), w.Needs(c.text));
      if (c.least) {
        EXPECT_EQ(w.Width(column), least);
      } else {
        EXPECT_GT(w.Width(column), least);
      }
    }
    EXPECT_LT(w.Width(2), 110) << "no least width: as wide as its texts";
  }
}

// A grid whose rows arrive after it opened keeps them whole by itself,
// whichever way they come (one by one, read anew, or a row's text
// changed); a column that is
// wider already keeps its width, and none gets narrower when shorter rows
// replace longer ones.
TEST(ColumnFit, KeptColumnsGrowAsRowsArrive) {
  TFitWindow w(700);
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  FitColumns(w.table);
  KeepColumnsFitted(w.table);
  w.table->setColumnWidth(2, 260);  // as a saved layout leaves it
  const QString name = QStringLiteral("Remote Return Right Channel");
  const QString description = QStringLiteral("Commentary of the evening programme");
  const QString longerDescription = QStringLiteral("Commentary of the evening programme, second studio");
  const QString longerName = QStringLiteral("Remote Return Right Channel of the Van");
  struct Case {
    const char* what;
    std::function<void()> arrive;
    int column;    // shows Text whole after
    QString text;  // (the longest text its column has had)
  };
  const Case cases[] = {
      {"a row added",
       [&] {
         w.model->appendRow({new QStandardItem(name), new QStandardItem("B")});
       },
       0, name},
      {"rows read anew",
       [&] {
         w.Rows({{"A", description, "C"}});
       },
       1, description},
      {"shorter rows read anew",
       [&] {
         w.Rows({{"A", "B", "C"}});
       },
       1, description},
      {"a row that is not the first added",
       [&] {
         w.model->appendRow({new QStandardItem("A"), new QStandardItem(longerDescription)});
       },
       1, longerDescription},
      {"the second row's text changed", [&] { w.model->item(1, 0)->setText(longerName); }, 0, longerName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrive();
    EXPECT_GE(w.Width(c.column), w.Needs(c.text));
    EXPECT_GE(w.Width(0), w.Needs(name)) << "no narrower once shorter rows came";
    EXPECT_EQ(w.Width(2), 260);
    EXPECT_TRUE(CheckLayout(*w.table).isEmpty());
  }
}

// A grid keeps the rows a person sees whole: a row that arrives out of
// sight (a long list read anew) is not read until it comes into sight, as
// the person scrolls to it or the window grows taller, and then its column
// grows to it.
TEST(ColumnFit, KeptColumnsGrowToTheRowsThatComeIntoSight) {
  TFitWindow w(700);
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  KeepColumnsFitted(w.table);
  const QString scrolled = QStringLiteral("Remote Return Right Channel");
  const QString taller = QStringLiteral("Commentary of the evening programme");
  QList<QStringList> rows(200, QStringList{"A", "B", "C"});
  rows[199][0] = scrolled;
  rows[20][1] = taller;
  w.Rows(rows);
  const auto inSight = [&](int row) {
    const QRect cell = w.table->visualRect(w.model->index(row, 0));
    return cell.isValid() && w.table->viewport()->rect().contains(cell);
  };
  ASSERT_FALSE(inSight(199));
  ASSERT_FALSE(inSight(20));
  EXPECT_LT(w.Width(0), w.Needs(scrolled)) << "a row out of sight is not read";
  ASSERT_TRUE(test::WaitUntil([&] {
    w.table->scrollToBottom();
    return inSight(199);
  }));
  EXPECT_GE(w.Width(0), w.Needs(scrolled));
  EXPECT_TRUE(CheckLayout(*w.table).isEmpty());

  // Back at the top, the window grows taller over the twentieth row.
  ASSERT_TRUE(test::WaitUntil([&] {
    w.table->scrollToTop();
    return w.table->rowAt(0) == 0;
  }));
  EXPECT_LT(w.Width(1), w.Needs(taller));
  w.window.resize(700, w.table->rowViewportPosition(20) + 4 * w.table->rowHeight(20) + 100);
  ASSERT_TRUE(test::WaitUntil([&] { return inSight(20); }));
  EXPECT_GE(w.Width(1), w.Needs(taller));
  EXPECT_TRUE(CheckLayout(*w.table).isEmpty());
}

}  // namespace
}  // namespace talmaro
