// The dialog service of the programs with windows: its message boxes answer
// the button a person presses (Escape the harmless one), and its input box
// has room for its value.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "support/ModalDriver.h"
#include "ui/WindowDialogs.h"

using namespace talmaro;

namespace {

// Each button of a box answers its own result; Escape answers the box's
// harmless button (No, else Cancel), Enter the button named for it.
TEST(WindowDialogs, EachButtonAnswersItsResult) {
  TWindowDialogs dialogs;
  const struct {
    MsgDlgButtons buttons;
    const char* press;  // a button's caption, or "Escape", "Enter"
    int answer;
  } cases[] = {
      {mbYesNo, "&Yes", mrYes},
      {mbYesNo, "&No", mrNo},
      {mbYesNo, "Escape", mrNo},
      {mbYesNoCancel, "Cancel", mrCancel},
      {mbYesNoCancel, "Escape", mrCancel},
      {mbYesNoCancel, "Enter", mrNo},
      {mbYes | mbNo | mbCancel | mbAbort, "&Abort", mrAbort},
      {mbOK, "OK", mrOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    int answer = mrNone;
    const bool shown = test::WhileModal<QMessageBox>(
        [&] {
          answer = dialogs.MessageDlgWithDefault(QStringLiteral("Delete the line?"), MsgDlgType::Confirmation,
                                                 c.buttons, mbNo);
        },
        [&](QMessageBox& box) {
          if (QLatin1String(c.press) == QLatin1String("Escape")) {
            QTest::keyClick(&box, Qt::Key_Escape);
          } else if (QLatin1String(c.press) == QLatin1String("Enter")) {
            QTest::keyClick(&box, Qt::Key_Return);
          } else {
            for (QAbstractButton* b : box.buttons())
              if (b->text() == QLatin1String(c.press)) b->click();
          }
        });
    ASSERT_TRUE(shown);
    EXPECT_EQ(answer, c.answer);
  }
}

// The input box of a rename shows the whole name it proposes, and a name
// longer than half the screen scrolls in its box rather than widening it
// past the screen.
TEST(DialogService, AnInputBoxHasRoomForItsValue) {
  const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
  for (const QString& value : {QStringLiteral("Studio A before the evening news 2026-01-01 23-59-59.Talmaro"),
                               QString(300, QLatin1Char('W'))}) {
    const std::unique_ptr<QInputDialog> box(
        NewInputBox(QStringLiteral("Enter New Name"), QStringLiteral("New Backup Name:"), value, nullptr));
    box->show();
    const auto* edit = box->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(box->textValue(), value);
    EXPECT_GE(edit->width(), std::min(edit->fontMetrics().horizontalAdvance(value), half - 40));
    EXPECT_LE(box->width(), QGuiApplication::primaryScreen()->availableGeometry().width());
  }
}

}  // namespace
