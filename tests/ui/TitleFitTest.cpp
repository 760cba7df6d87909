// The width a dialog opens with for its title: the title bar shows the
// title and the program's name after it; the layout's own size holds when
// it is wider, and a title of any length opens no wider than a screen.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/TitleFit.h"

namespace talmaro {
namespace {

TEST(TitleFit, TheTitleBarShowsTitleAndProgram) {
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Talmaro Setup"));
  const struct {
    const char* name;
    QString title;
    QString body;
    bool widened;  // wider than the layout asks
  } cases[] = {
      {"a short title", QStringLiteral("VoIp"), QStringLiteral("A body wider than its title and program name"), false},
      {"a group's name", QStringLiteral("Add Users to..  Evening news studio operators"), QStringLiteral("Users"),
       true},
      {"a name of any length", QStringLiteral("Add Users to..  ") + QString(400, QLatin1Char('W')),
       QStringLiteral("Users"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dialog;
    dialog.setWindowTitle(c.title);
    (new QVBoxLayout(&dialog))->addWidget(new QLabel(c.body, &dialog));
    const QSize size = SizeForTitle(dialog);
    EXPECT_EQ(size.height(), dialog.sizeHint().height());
    EXPECT_EQ(size.width() > dialog.sizeHint().width(), c.widened);
    QFont bold = dialog.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(c.title + QStringLiteral(" \u2014 Talmaro Setup"));
    EXPECT_GT(size.width(), std::min(title, 1100));
    EXPECT_LE(size.width(), 1200);
  }
  QGuiApplication::setApplicationDisplayName(program);
}

}  // namespace
}  // namespace talmaro
