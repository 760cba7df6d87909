// The programs' style bounds the widgets that size themselves to their
// text: a combo box with an entry of a hostile length, a button, and a list whose
// column and header fit their contents stay within a sane width, and draw
// the text elided from its first characters; normal texts keep their own
// width.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <tuple>

#include "support/LayoutFindings.h"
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

// A picker kept whole is never narrower than its longest item in a row
// that squeezes what stands beside it, past the style's bound (a frame by
// its name and every address), and follows its items when they change.
// Filled item by item or in one batch whose longest name is not the first,
// the picker shows its longest item whole; emptied, it gives the room back.
TEST_F(BoundedStyle, APickerKeptWholeShowsItsLongestItem) {
  const QString frame = QStringLiteral(
      "Demo Frame Main Studio Program [ 1 ] Cluster IP= 0.0.0.0 IP1=127.0.0.1 "
      "IP2=0.0.0.0");
  const QStringList names{QStringLiteral("Master Control Main Studio Pro"), frame, QStringLiteral("Sub")};
  const struct {
    const char* how;
    bool batch;
  } fillings[] = {{"item by item", false}, {"in one batch", true}};
  for (const auto& filling : fillings) {
    SCOPED_TRACE(filling.how);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* picker = new QComboBox(&window);
    picker->setMinimumContentsLength(18);
    row->addWidget(picker);
    row->addWidget(new QPushButton(QStringLiteral("Search"), &window));
    KeepLongestItemWhole(*picker);
    const int least = picker->minimumWidth();
    EXPECT_GE(least, picker->minimumSizeHint().width());
    ASSERT_GT(picker->fontMetrics().horizontalAdvance(frame), Widest(*picker)) << "past the style's bound";
    if (filling.batch) picker->addItems(names);
    for (const QString& item : names) {
      SCOPED_TRACE(item.toStdString());
      if (!filling.batch) picker->addItem(item);
      picker->setCurrentText(item);
      window.resize(10, 40);
      window.show();
      window.layout()->activate();
      EXPECT_EQ(test::LayoutFindings(window), "");
    }
    picker->clear();
    EXPECT_EQ(picker->minimumWidth(), least);
  }
}

}  // namespace
}  // namespace talmaro
