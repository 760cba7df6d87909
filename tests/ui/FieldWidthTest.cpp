// An edit box given its field's width shows a name as long as the field
// holds whole, in a row that squeezes what stands beside it, in the
// box's own font whatever its size.

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include "support/LayoutFindings.h"
#include "ui/FieldWidth.h"

namespace talmaro {
namespace {

TEST(FieldWidth, AnEditBoxHoldsTheLongestNameOfItsField) {
  const QString name = QStringLiteral("Demo Frame Main Studio Program");
  for (int points : {9, 12, 16}) {
    SCOPED_TRACE(points);
    QWidget window;
    QFont font = window.font();
    font.setPointSize(points);
    window.setFont(font);
    auto* form = new QFormLayout(&window);
    auto* edit = new QLineEdit(name, &window);
    edit->setMaxLength(name.size());
    GiveFieldWidth(*edit);
    form->addRow(QStringLiteral("Name:"), edit);
    EXPECT_GE(edit->minimumWidth(), edit->fontMetrics().horizontalAdvance(name));
    window.resize(10, 10);
    window.show();
    window.layout()->activate();
    EXPECT_EQ(test::LayoutFindings(window), "");
  }
}

}  // namespace
}  // namespace talmaro
