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
// whichever way they come (one by one, or read anew); a column that is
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
  struct Case {
    const char* what;
    std::function<void()> arrive;
  };
  const Case cases[] = {
      {"a row added",
       [&] {
         w.model->appendRow({new QStandardItem(name), new QStandardItem("B")});
       }},
      {"rows read anew",
       [&] {
         w.Rows({{"A", description, "C"}});
       }},
      {"shorter rows read anew",
       [&] {
         w.Rows({{"A", "B", "C"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrive();
    EXPECT_GE(w.Width(0), w.Needs(name));
    EXPECT_EQ(w.Width(2), 260);
    EXPECT_TRUE(CheckLayout(*w.table).isEmpty());
  }
  EXPECT_GE(w.Width(1), w.Needs(description)) << "no narrower once shorter rows came";
}

}  // namespace
}  // namespace talmaro
