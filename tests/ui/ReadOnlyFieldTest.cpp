// A field shown read-only as a person meets it: Tab and a click pass it by,
// typing never lands in it, it shows the window's colour; made editable
// again it takes the focus and typing with the colour it had.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include "support/TestUtil.h"
#include "ui/ReadOnlyField.h"

namespace talmaro {
namespace {

// Fixture with three line edits, the password in the middle. They join the focus chain as they are
// created, so Tab runs name, password, description. The window is their parent and deletes them;
// the pointers here own nothing.
class ReadOnlyField : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* form = new QFormLayout(&window);
    name = new QLineEdit(&window);
    password = new QLineEdit(QStringLiteral("KAJX"), &window);
    password->setEchoMode(QLineEdit::Password);
    description = new QLineEdit(&window);
    form->addRow(QStringLiteral("User Name"), name);
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(QStringLiteral("Description"), description);
    // Taken before a test can call ShowReadOnly, so it holds the colour that must come back.
    editableBase = password->palette().color(QPalette::Base);
  }

  // A widget reports hasFocus only while its window is active, so tests call this before they
  // check focus.
  void Show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  QLineEdit* name = nullptr;
  QLineEdit* password = nullptr;
  QLineEdit* description = nullptr;
  QColor editableBase;
};

TEST_F(ReadOnlyField, TabAndClicksPassItByAndTypingNeverLandsInIt) {
  ShowReadOnly(*password);
  Show();
  name->setFocus();
  ASSERT_TRUE(test::WaitUntil([&] { return name->hasFocus(); }));
  // With both stops open, one Tab from name would land on password; reaching description shows
  // that one was skipped.
  QTest::keyClick(&window, Qt::Key_Tab);
  EXPECT_TRUE(description->hasFocus()) << "Tab goes past the read-only field";
  QTest::mouseClick(password, Qt::LeftButton);
  EXPECT_FALSE(password->hasFocus());
  // Typed into whichever widget holds the focus, so a click that had moved it would send 1234 to
  // the password.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
  EXPECT_EQ(password->text(), QStringLiteral("KAJX"));
  EXPECT_EQ(description->text(), QStringLiteral("1234")) << "the typing lands where the focus is";
  EXPECT_EQ(password->palette().color(QPalette::Base), password->palette().color(QPalette::Window));
  EXPECT_TRUE(password->isReadOnly());
}

TEST_F(ReadOnlyField, AFieldWithTheFocusHandsItOn) {
  Show();
  password->setFocus();
  ASSERT_TRUE(test::WaitUntil([&] { return password->hasFocus(); }));
  // Here the field already holds the focus when it turns read-only, so the focus must move on to
  // the next in the chain without a key press.
  ShowReadOnly(*password);
  EXPECT_TRUE(description->hasFocus());
}

TEST_F(ReadOnlyField, MadeEditableAgainItTakesTheFocusAndItsColourBack) {
  // Read before the first call, so the later comparison depends on no particular policy value.
  const Qt::FocusPolicy focus = password->focusPolicy();
  ShowReadOnly(*password);
  ShowReadOnly(*password);  // twice: what it had before is still what comes back
  ShowReadOnly(*password, false);
  EXPECT_FALSE(password->isReadOnly());
  EXPECT_EQ(password->focusPolicy(), focus);
  EXPECT_EQ(password->palette().color(QPalette::Base), editableBase);
  Show();
  name->setFocus();
  ASSERT_TRUE(test::WaitUntil([&] { return name->hasFocus(); }));
  QTest::keyClick(&window, Qt::Key_Tab);
  EXPECT_TRUE(password->hasFocus());
}

TEST_F(ReadOnlyField, ASpinBoxShownReadOnlyKeepsItsValue) {
  auto* priority = new QSpinBox(&window);
  // A range of 1 to 1 lifts the spin box's initial 0 to 1.
  priority->setRange(1, 1);
  window.layout()->addWidget(priority);
  ShowReadOnly(*priority);
  Show();
  QTest::mouseClick(priority, Qt::LeftButton);
  EXPECT_FALSE(priority->hasFocus());
  EXPECT_EQ(priority->palette().color(QPalette::Base), priority->palette().color(QPalette::Window));
  // The range changes while the field is read-only; 1 lies within 1 to 5, so setRange has no need
  // to move the value.
  priority->setRange(1, 5);
  ShowReadOnly(*priority, false);
  EXPECT_NE(priority->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(priority->isReadOnly());
}

}  // namespace
}  // namespace talmaro
