// The programs' style bounds the widgets that size themselves to their
// text: a combo box with an entry of a hostile length, a button, and a list whose
// column and header fit their contents stay within a sane width, and draw
// the text elided from its first characters; normal texts keep their own
// width. A window larger than its screen, or off it, is brought within it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <tuple>

#include "ui/BoundedStyle.h"

namespace talmaro {
namespace {

// Long enough for widths far beyond any screen.
const QString kHostile(1 << 16, QLatin1Char('W'));

class BoundedStyle : public ::testing::Test {
 protected:
  void SetUp() override { UseBoundedStyle(); }
  int Widest(const QWidget& w) const { return TBoundedStyle::MaxContentWidth(w.fontMetrics()); }
};

TEST_F(BoundedStyle, WidgetsSizedByTheirTextStayWithinASaneWidth) {
  ASSERT_TRUE(qobject_cast<TBoundedStyle*>(QApplication::style()));
  UseBoundedStyle();
  EXPECT_TRUE(qobject_cast<TBoundedStyle*>(QApplication::style())) << "once is enough";

  for (const QString& text : {QStringLiteral("Studio Monitor"), kHostile}) {
    const bool hostile = text.size() > 100;
    SCOPED_TRACE(hostile ? "a hostile length" : "a normal name");
    QComboBox combo;
    combo.addItems({QStringLiteral("CD Player"), text});
    combo.setCurrentIndex(1);
    QPushButton button(text);
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(text));
    model.setHorizontalHeaderLabels({text, QStringLiteral("Output")});
    QTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (QWidget* w : std::initializer_list<QWidget*>{&combo, &button, &table}) w->show();
    QCoreApplication::processEvents();

    // Each is bounded by the average characters of its own font (a header
    // measures its sections in bold).
    const int own = combo.fontMetrics().horizontalAdvance(QStringLiteral("Studio Monitor"));
    QFont bold = table.horizontalHeader()->font();
    bold.setBold(true);
    const int columnWidest = std::max(Widest(table), TBoundedStyle::MaxContentWidth(QFontMetrics(bold)));
    for (const auto& [what, width, widest] :
         {std::tuple{"combo box", combo.sizeHint().width(), Widest(combo)},
          std::tuple{"button", button.sizeHint().width(), Widest(button)},
          std::tuple{"column", table.horizontalHeader()->sectionSize(0), columnWidest}}) {
      EXPECT_LE(width, widest) << what;
      if (!hostile) {
        EXPECT_GT(width, own) << what << " keeps its own width";
      }
    }
    // Drawn: the picture of each comes, of its own size.
    for (QWidget* w : std::initializer_list<QWidget*>{&combo, &button, &table}) EXPECT_EQ(w->grab().size(), w->size());
  }
}

TEST_F(BoundedStyle, DrawnTextsAreCutToTheirFirstCharacters) {
  EXPECT_EQ(TBoundedStyle::DrawnText(QStringLiteral("Studio Monitor")), QStringLiteral("Studio Monitor"));
  const QString drawn = TBoundedStyle::DrawnText(kHostile);
  EXPECT_LT(drawn.size(), 1000);
  EXPECT_TRUE(drawn.startsWith(QStringLiteral("WWWW")));
  EXPECT_EQ(drawn.back(), QChar(0x2026));
}

TEST_F(BoundedStyle, AWindowIsBroughtWithinItsScreen) {
  QWidget window;
  window.show();
  const QRect area = window.screen()->availableGeometry();
  struct Case {
    const char* what;
    QRect geometry;
  };
  for (const Case& c : {Case{"wider and taller", QRect(area.topLeft(), area.size() * 3)},
                        Case{"off to the left and above", QRect(area.left() - 500, area.top() - 400, 300, 200)},
                        Case{"off to the right", QRect(area.right() + 50, area.top() + 10, 300, 200)}}) {
    SCOPED_TRACE(c.what);
    window.setGeometry(c.geometry);
    FitOnScreen(window);
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "x" << window.height();
  }
  // A window within its screen stays where it is.
  const QRect inside(area.left() + 10, area.top() + 10, 200, 100);
  window.setGeometry(inside);
  FitOnScreen(window);
  EXPECT_EQ(window.geometry(), inside);
}

}  // namespace
}  // namespace talmaro
