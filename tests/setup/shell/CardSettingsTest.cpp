// The card settings editor on a kernel made from the template: each model's
// page opens on a card of that model, OK writes the settings and leaves the
// card's lines as the kernel module lays them out, Cancel and refused input
// leave the kernel as it was.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "common/DspLimits.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/TitleBar.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uCardSettings.h"
#include "support/LayoutFindings.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/WindowPlaces.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Drives the settings form on a real kernel database by pressing its buttons, then reads the
// stored rows with SQL instead of trusting what the form shows. SetUp opens the kernel and adds a
// rack, AddBoard puts cards into its slots, and Open replaces the current form with one for a
// given card. Messages go through a shared dialog script, whose answers must be queued before the
// click that asks. Where lines are to be laid out, a second card of the same model serves as a
// twin: the test calls the kernel's own line functions on it and expects both cards to have equal
// lines.
class CardSettings : public ::testing::Test {
 protected:
  // The order matters: the kernel object is given the raw engine pointer and works on the
  // connection that OpenKernel has opened. The assertion ends the setup if opening fails, since
  // nothing after it could work.
  void SetUp() override {
    session.Engine = std::make_unique<TdmSQLEngine>();
    ASSERT_NO_THROW(session.Engine->OpenKernel());
    session.Kernel = std::make_unique<TdmKernel>(session.Engine.get());
    ExecSql(K(), QStringLiteral("INSERT INTO Rack (Name, IP1, Port1) VALUES ('Main', '10.0.0.1', 2000)"));
    // The rack just inserted is taken to be the one with the highest id. Every board of the tests
    // is added to it.
    idRack = SqlValue(K(), QStringLiteral("SELECT MAX(IdRack) FROM Rack")).toInt();
  }
  // The form works on the session, so it is deleted here, while the whole fixture still stands.
  void TearDown() override { form.reset(); }

  QSqlDatabase K() { return session.Engine->ConnKernel(); }
  // Each call takes the next slot, starting from 1 in every test, so cards never share a slot.
  int AddBoard(int model) { return session.Kernel->AddBoard(idRack, nextSlot++, model); }
  // Builds the "model-description" text that the editor is given; the window caption uses the part
  // before the first hyphen.
  QString Text(int model) {
    return SqlValue(K(), QStringLiteral("SELECT Model || '-' || Description FROM BoardModel WHERE IdBoardModel = ?"),
                    {model})
        .toString();
  }
  // The editor as the hardware tree makes it, shown without its own loop.
  TfmSpecialBoards& Open(int idBoard, int model, bool backup = false, QWidget* owner = nullptr) {
    // The new form is built first and the old one is deleted afterwards. A reference returned by
    // an earlier call is dead from then on, so tests that open twice take a new reference.
    form.reset(TfmSpecialBoards::CreateForFrameBoard(session, owner, idRack, idBoard, model, Text(model),
                                                     slotOf(idBoard), backup));
    form->show();
    return *form;
  }
  int slotOf(int idBoard) {
    return SqlValue(K(), QStringLiteral("SELECT RackSlot FROM Board WHERE IdBoard = ?"), {idBoard}).toInt();
  }
  // A board's lines as "number:io:style" in order.
  QString Lines(int idBoard) {
    // The order by line number and type makes the texts of two cards comparable. The board id is
    // left out of the columns, because a card and its twin differ in it.
    return QueryRows(K(),
                     QStringLiteral("SELECT LineNumber, IOType, LineStyle FROM KernelPhysicalLine WHERE IdBoard = ? "
                                    "ORDER BY LineNumber, IOType"),
                     {idBoard});
  }
  // Values come back joined by commas and rows by semicolons, as in "1,8;2,16". Table and column
  // names cannot be bound as parameters, so they are put into the statement; the callers pass
  // names fixed in the tests.
  QString Row(const QString& table, int idBoard, const QString& columns = QStringLiteral("*")) {
    return QueryRows(K(), QStringLiteral("SELECT %1 FROM %2 WHERE IdBoard = ?").arg(columns, table), {idBoard});
  }
  // Every settings table and line of the kernel, to see nothing changed.
  QString Snapshot() {
    // The rows are sorted by their first two columns, so equal content gives equal text. The Board
    // and Rack tables are not included, so a snapshot says nothing about them.
    QString out;
    for (const char* table : {"QX401", "QX402", "QX403", "QXMADI", "QX413", "QX414", "QX415", "QX416", "QX417", "QX418",
                              "QX419", "QX420", "QXRVLN", "MAC", "KernelPhysicalLine"})
      out += QString::fromLatin1(table) + QLatin1Char('=') +
             QueryRows(K(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table))) +
             QLatin1Char('\n');
    return out;
  }
  // Selects a grid line by line number and presses "Edit Line".
  void EditLine(QTableView* grid, QPushButton* edit, int lineNumber) {
    // The grid lists the lines in order from 1, so line n is row n - 1. The selection must come
    // first, as the edit button works on the selected line.
    grid->selectRow(lineNumber - 1);
    edit->click();
  }

  // Declared before the session and the form, so it is destroyed after them: members go in reverse
  // order, and the kernel they use belongs to this installation.
  Installation inst{true};
  TSetupSession session;
  std::unique_ptr<TfmSpecialBoards> form;
  int idRack = 0;
  int nextSlot = 1;
};

// ---- frame ------------------------------------------------------------------

TEST_F(CardSettings, EveryModelOpensItsPage) {
  using P = TBoardPage;
  const struct {
    int model;
    P page;
    // A part of the title that must appear. For the pages left out of the exact title check below,
    // it is only "Setup Board".
    const char* caption;
  } cases[] = {
      {1, P::QX401, "Setup Board"}, {8, P::QX401, "Setup Board"}, {2, P::QX402, "Setup Board"},
      {7, P::QX402, "Setup Board"}, {3, P::QX403, "Setup Board"}, {243, P::QX403, "Setup Board"},
      {11, P::Madi, "QX411"},       {226, P::Madi, "QX512"},      {13, P::QX413, "QX413"},
      {14, P::QX414, "QX414"},      {24, P::QX414, "QX424"},      {113, P::QXRVLN, "Setup Board"},
      {15, P::QX415, "QX415"},      {16, P::QX416, "QX416"},      {17, P::QX417, "QX417"},
      {18, P::QX418, "QX418"},      {19, P::QX419, "QX419"},      {20, P::QX420, "Setup Board"},
      {30, P::None, "Setup Board"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model);
    const int id = AddBoard(c.model);
    // A failed insert would make the checks below meaningless, so this ends the test instead of
    // going on.
    ASSERT_GT(id, 0);
    TfmSpecialBoards& f = Open(id, c.model);
    EXPECT_EQ(f.Page(), c.page);
    // True even for model 30, whose page is None. It turns false when the rows a page needs are
    // missing, not when the model has no page.
    EXPECT_TRUE(f.HasPage());
    EXPECT_FALSE(f.Changed());
    EXPECT_TRUE(f.pcBoards->currentWidget()->isVisible());
    // The window fits the page shown, not the largest page, and the screen:
    // a page taller than the screen scrolls.
    const int room = f.screen()->availableGeometry().height() - TitleBarHeight(f.font());
    EXPECT_LE(f.height(), room);
    // The page can have its full height only when the whole form fits the screen. On a lower
    // screen the page scrolls and this check would fail for no fault of the form.
    if (f.sizeHint().height() <= room) {
      EXPECT_GE(f.pcBoards->height(), f.pcBoards->currentWidget()->sizeHint().height());
    }
    EXPECT_TRUE(f.windowTitle().contains(QString::fromLatin1(c.caption))) << f.windowTitle().toStdString();
    if (c.page != P::None && c.page != P::QX420 && c.page != P::QXRVLN && !IsLinePage(c.page)) {
      // The 19 cards of this test take slots 1 to 19, which the caption shows as R. Many more
      // cases would reach slots such as 23, shown as F - 3, and this expected text would no longer
      // fit.
      EXPECT_EQ(f.windowTitle(), QStringLiteral("Setup Board: [R - %1] - %2").arg(slotOf(id)).arg(c.caption));
    }
  }
}

// A line's editor opened under the list grows the window, inside the
// screen, so that the list and the editor show whole.
TEST_F(CardSettings, AnOpenedLineEditorGrowsTheWindowToShowIt) {
  // Pointers to members let one loop run the same steps on the three line pages, although each has
  // its own grid and button.
  const struct {
    int model;
    QTableView* TfmSpecialBoards::*grid;
    QPushButton* TfmSpecialBoards::*edit;
  } cases[] = {{1, &TfmSpecialBoards::gdQX401, &TfmSpecialBoards::sbEditQX401},
               {2, &TfmSpecialBoards::gdQX402, &TfmSpecialBoards::sbEditQX402},
               {3, &TfmSpecialBoards::gdQX403, &TfmSpecialBoards::sbEditQX403}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model);
    TfmSpecialBoards& f = Open(AddBoard(c.model), c.model);
    const int before = f.height();
    EditLine(f.*c.grid, f.*c.edit, 2);
    QWidget* page = f.pcBoards->currentWidget();
    // The window grows as layout events are handled after the click, so the test waits for the new
    // height instead of reading it at once.
    EXPECT_TRUE(WaitUntil([&] { return f.pcBoards->height() >= page->sizeHint().height(); }))
        << "the page has " << f.pcBoards->height() << " px, needs " << page->sizeHint().height();
    EXPECT_GT(f.height(), before);
    EXPECT_LE(f.height(), f.screen()->availableGeometry().height() - TitleBarHeight(f.font()));
    // An empty text means that the layout check found nothing to report about the opened editor.
    EXPECT_EQ(LayoutFindings(f), "");
  }
}

// The window, which takes its page's size as it opens (and grows as its
// page settles), opens over the window it was opened from, inside the
// screen; grown by a line's editor it keeps its place over its owner, and
// moved by its user it grows where it stands.
TEST_F(CardSettings, TheWindowOpensOverItsOwnerAndGrowsInPlace) {
  TShownOwner shown(QMargins(30, 50, 90, 30));
  const QRect area = shown.Area;
  QWidget& owner = shown.Owner;
  for (int model : {1, 11, 15, 20}) {
    SCOPED_TRACE(testing::Message() << "model " << model);
    TfmSpecialBoards& f = Open(AddBoard(model), model, false, &owner);
    // The real frame is known only once the window is on screen. The event round after it lets the
    // page settle its size before the position is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    const QRect opened = f.frameGeometry();
    EXPECT_TRUE(area.contains(opened)) << RectText(opened);
    const QPoint centre = owner.frameGeometry().center();
    // One pixel is allowed because the middle of a rectangle is a whole number and is rounded when
    // the width is even.
    EXPECT_LE(std::abs(opened.center().x() - centre.x()), 1)
        << RectText(opened) << " over " << RectText(owner.frameGeometry());
    // As near its owner's middle as the screen lets it.
    if (opened.top() > area.top() && opened.bottom() < area.bottom()) {
      EXPECT_LE(std::abs(opened.center().y() - centre.y()), 1)
          << RectText(opened) << " over " << RectText(owner.frameGeometry());
    }
    if (model == 1) {
      const int before = f.height();
      EditLine(f.gdQX401, f.sbEditQX401, 2);
      EXPECT_TRUE(WaitUntil([&] { return f.height() > before; }));
      // Growing must not push the window over the screen's edge, and below its horizontal middle
      // must still be the owner's.
      EXPECT_TRUE(area.contains(f.frameGeometry())) << RectText(f.frameGeometry());
      EXPECT_LE(std::abs(f.frameGeometry().center().x() - centre.x()), 1) << "over its owner";
    }
  }
  // Freed before its owner, which would free it too.
  form.reset();
}

TEST_F(CardSettings, LinePagesShowTheFrameAndMissingRowsLeaveNoPage) {
  const int id = AddBoard(1);
  TfmSpecialBoards& f = Open(id, 1);
  EXPECT_EQ(f.lbBoard->text(), "Board " + Text(1));
  // The frame text is made of the rack's id and the slot, not of the rack's name.
  EXPECT_EQ(f.lbFrame->text(), QStringLiteral("Frame: %1 Frame Slot: %2").arg(idRack).arg(slotOf(id)));
  EXPECT_TRUE(f.sbClose->isVisible());
  EXPECT_EQ(f.gdQX401->model()->rowCount(), 8);

  // A card without its line rows or its settings row has no page.
  ExecSql(K(), QStringLiteral("DELETE FROM QX401 WHERE IdBoard = ?"), {id});
  EXPECT_FALSE(Open(id, 1).HasPage());
  const int multiplexer = AddBoard(15);
  ExecSql(K(), QStringLiteral("DELETE FROM QX415 WHERE IdBoard = ?"), {multiplexer});
  EXPECT_FALSE(Open(multiplexer, 15).HasPage());
  // No handler for a modal window is set here, so the call has to come back by itself, with false,
  // when the card has no settings row.
  EXPECT_FALSE(EditBoardSettings(session, {idRack, multiplexer, 15, Text(15), slotOf(multiplexer), false}));
}

TEST_F(CardSettings, AModelWithoutAPageShowsTheBareForm) {
  const int id = AddBoard(30);
  bool shown = false;
  // The handler must be set before the call that opens the window, because that call does not
  // return until the window is closed.
  OnNextModal([&](QWidget* w) {
    auto* f = qobject_cast<TfmSpecialBoards*>(w);
    ASSERT_TRUE(f);
    // A failed assertion inside the handler leaves only the handler. This flag lets the test
    // itself see that the window came up and was of the right class.
    shown = true;
    EXPECT_EQ(f->Page(), TBoardPage::None);
    f->close();
  });
  EXPECT_FALSE(ShowSpecialBoards(session, id, 30, Text(30), slotOf(id)));
  EXPECT_TRUE(shown);

  // The DSP card has no page outside the hardware tree; the tree shows its
  // page, and OK comes back when its work mode was set.
  const int dsp = AddBoard(20);
  OnNextModal([&](QWidget* w) {
    auto* f = qobject_cast<TfmSpecialBoards*>(w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Page(), TBoardPage::None);
    f->close();
  });
  // The same card gives the bare form on this path and the DSP page through EditBoardSettings
  // below. The choice depends on whether the editor is opened for a frame, not on the model alone.
  EXPECT_FALSE(ShowSpecialBoards(session, dsp, 20, Text(20), slotOf(dsp)));
  OnNextModal([&](QWidget* w) {
    auto* f = qobject_cast<TfmSpecialBoards*>(w);
    ASSERT_TRUE(f);
    // The button stores the mode at once, so closing the window afterwards is enough for the call
    // to report a change.
    f->btCodec->click();
    f->close();
  });
  EXPECT_TRUE(EditBoardSettings(session, {idRack, dsp, 20, Text(20), slotOf(dsp), false}));
  EXPECT_EQ(Row("QX420", dsp, "WorkMode"), "5");
}

// ---- line cards ---------------------------------------------------------------

TEST_F(CardSettings, AnalogueLineOkWritesGainAndPhase) {
  const int id = AddBoard(1);
  TfmSpecialBoards& f = Open(id, 1);
  EditLine(f.gdQX401, f.sbEditQX401, 2);
  EXPECT_TRUE(f.pnEditQX401->isVisible());
  // While the panel is open, the list and its button are disabled, so the line being edited cannot
  // be swapped for another before OK or Cancel.
  EXPECT_FALSE(f.sbEditQX401->isEnabled());
  EXPECT_FALSE(f.gdQX401->isEnabled());
  EXPECT_EQ(f.lbLineQX401->text(), "2");
  EXPECT_EQ(f.lbStyleQX401->text(), "Analogue Audio");
  // Out of range gains stop at the limits.
  f.seGainQX401->setValue(40);
  EXPECT_EQ(f.seGainQX401->value(), 12);
  f.seGainQX401->setValue(-5);
  f.cbPhaseQX401->setChecked(true);
  f.biOkQX401->click();
  EXPECT_FALSE(f.pnEditQX401->isVisible());
  EXPECT_TRUE(f.sbEditQX401->isEnabled());
  EXPECT_TRUE(f.Changed());
  // The filter on Gain returns every line that has one, so the single row also proves that no
  // other line was written. A checked phase is stored as -1.
  EXPECT_EQ(QueryRows(K(), "SELECT LineNumber, Gain, Phase FROM QX401 WHERE IdBoard = ? AND Gain <> 0", {id}),
            "2,-5,-1");
  EXPECT_EQ(f.gdQX401->model()->index(1, 3).data().toString(), "-5 db");
  f.close();
  // The line was already stored by its own OK, so closing the window reports success although the
  // window itself was only closed.
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(CardSettings, LineCancelAndUntouchedFormLeaveTheKernel) {
  const int id = AddBoard(3);
  // Taken before the form opens, so the comparison at the end also covers anything that opening
  // might write.
  const QString before = Snapshot();
  TfmSpecialBoards& f = Open(id, 3);
  EditLine(f.gdQX403, f.sbEditQX403, 1);
  f.seGainQX403->setValue(7);
  f.cbPhantom->setChecked(true);
  f.rgMicType->Item(2)->click();
  f.btCancelQX403->click();
  EXPECT_FALSE(f.pnEditQX403->isVisible());
  EXPECT_TRUE(f.gdQX403->isEnabled());
  EXPECT_FALSE(f.Changed());
  f.close();
  EXPECT_EQ(f.result(), QDialog::Rejected);
  // Gain, phantom and microphone type were all changed in the panel; an equal snapshot means that
  // none of them got past its Cancel.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardSettings, GainIsHiddenOnTheIntercomAndTransformerCards) {
  for (int model : {8, 9, 10}) {
    const int id = AddBoard(model);
    TfmSpecialBoards& f = Open(id, model);
    EXPECT_TRUE(f.seGainQX401->isHidden()) << model;
    EXPECT_TRUE(f.lbGainQX401->isHidden()) << model;
    // Column 3 is the gain. The list has to hide it together with the control and its label, or
    // the card would still show a gain nobody can edit.
    EXPECT_TRUE(f.gdQX401->isColumnHidden(3)) << model;
  }
  // Shown elsewhere, and on every card outside the hardware tree.
  const int id = AddBoard(1);
  TfmSpecialBoards& f = Open(id, 1);
  EXPECT_FALSE(f.seGainQX401->isHidden());
  EXPECT_FALSE(f.gdQX401->isColumnHidden(3));
  const int intercom = AddBoard(10);
  // The path without a frame does not apply the hiding rule: the gain of model 10 is hidden above
  // but shown here.
  form.reset(TfmSpecialBoards::CreateForBoard(session, nullptr, intercom, 10, Text(10), slotOf(intercom)));
  EXPECT_FALSE(form->seGainQX401->isHidden());
}

TEST_F(CardSettings, DigitalOutputFrequencyGoesToTheStereoPair) {
  const int id = AddBoard(2);  // inputs 1-8, outputs 9-16
  const struct {
    int line;
    int item;
    const char* frequencies;  // of lines 9-16
  } cases[] = {{13, 3, "3;3"}, {14, 1, "1;1"}, {9, 2, "2;2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TfmSpecialBoards& f = Open(id, 2);
    EditLine(f.gdQX402, f.sbEditQX402, c.line);
    ASSERT_TRUE(f.rgFrequency->isVisible());
    f.rgFrequency->Item(c.item)->click();
    f.biOkQX402->click();
    const auto [first, last] = StereoPair(c.line);
    EXPECT_EQ(QueryRows(K(), "SELECT Frequency FROM QX402 WHERE idBoard = ? AND LineNumber BETWEEN ? AND ?",
                        {id, first, last}),
              c.frequencies);
    EXPECT_EQ(f.gdQX402->model()->index(c.line - 1, 3).data().toString(), FrequencyText(c.item));
  }

  // An input line has no frequency: saving it leaves Frequency as it is.
  const QString inputFrequencies = Row("QX402", id, "Frequency");
  TfmSpecialBoards& f = Open(id, 2);
  EditLine(f.gdQX402, f.sbEditQX402, 3);
  // isVisibleTo asks whether the control would show with the form, so a hidden group is told from
  // a form that is not on screen yet.
  EXPECT_FALSE(f.rgFrequency->isVisibleTo(&f));
  f.cbPhaseQX402->setChecked(true);
  f.biOkQX402->click();
  EXPECT_EQ(Row("QX402", id, "Frequency"), inputFrequencies);
  EXPECT_EQ(QueryRows(K(), "SELECT Phase FROM QX402 WHERE idBoard = ? AND LineNumber = 3", {id}), "-1");
}

TEST_F(CardSettings, MicrophoneLinePanelByDirection) {
  const int id = AddBoard(3);  // inputs 1-4, outputs 5-8
  TfmSpecialBoards& f = Open(id, 3);
  EditLine(f.gdQX403, f.sbEditQX403, 2);
  EXPECT_TRUE(f.cbPhantom->isVisible());
  EXPECT_TRUE(f.rgMicType->isVisible());
  EXPECT_TRUE(f.seGainQX403->isEnabled());
  // Item 1 is a microphone type, so the save sets two columns together: MicType becomes 1 and
  // IsMic becomes -1. Item 0 later brings both back to 0.
  f.rgMicType->Item(1)->click();
  f.cbPhantom->setChecked(true);
  f.btOkQX403->click();
  EXPECT_EQ(QueryRows(K(), "SELECT MicType, IsMic, Phantom FROM QX403 WHERE IdBoard = ? AND LineNumber = 2", {id}),
            "1,-1,-1");
  EXPECT_EQ(f.gdQX403->model()->index(1, 4).data().toString(), "Yes");
  EXPECT_EQ(f.gdQX403->model()->index(1, 5).data().toString(), "MIC");

  // Back to "Line".
  EditLine(f.gdQX403, f.sbEditQX403, 2);
  // The reopened panel must start from the stored type. Otherwise an OK on an untouched panel
  // would overwrite it.
  EXPECT_EQ(f.rgMicType->ItemIndex(), 1);
  f.rgMicType->Item(0)->click();
  f.btOkQX403->click();
  EXPECT_EQ(QueryRows(K(), "SELECT MicType, IsMic FROM QX403 WHERE IdBoard = ? AND LineNumber = 2", {id}), "0,0");

  // An output line: neither phantom nor the group, the gain disabled; saving
  // still writes what the panel holds.
  EditLine(f.gdQX403, f.sbEditQX403, 6);
  EXPECT_FALSE(f.cbPhantom->isVisibleTo(&f));
  EXPECT_FALSE(f.rgMicType->isVisibleTo(&f));
  EXPECT_FALSE(f.seGainQX403->isEnabled());
  f.cbPhaseQX403->setChecked(true);
  f.btOkQX403->click();
  // The gain is 12 although its control was disabled: disabling stops the user, not the save. The
  // type is 0 because the group was left at "Line".
  EXPECT_EQ(QueryRows(K(), "SELECT Gain, Phase, IsMic, MicType FROM QX403 WHERE IdBoard = ? AND LineNumber = 6", {id}),
            "12,-1,0,0");
}

// ---- DSP card ---------------------------------------------------------------------

TEST_F(CardSettings, DspButtonsSetTheWorkMode) {
  // The window shows the session's limits (not those of the file's
  // defaults); the file is not read for them.
  session.DspLimits.MaxVumeter = 100;
  // Limits of 100 and 40 keep the figures of the capacity text apart, so a swapped or missing
  // factor shows up.
  session.DspLimits.MaxOutputsByDSPVumeter = 40;
  const int other = AddBoard(20);
  // One card is already a VU meter before the form opens. The count in the text therefore starts
  // at 1, and the opened card, not set up yet, is not counted.
  ExecSql(K(), QStringLiteral("UPDATE QX420 SET WorkMode = 0 WHERE IdBoard = ?"), {other});
  const int id = AddBoard(20);
  TfmSpecialBoards& f = Open(id, 20);
  EXPECT_EQ(f.lbWorkMode->text(), "<not setup>");
  EXPECT_TRUE(f.lbFrame->text().isEmpty());
  EXPECT_TRUE(f.btProcesses->isVisible());
  EXPECT_TRUE(f.lbVUCapacity->text().startsWith("Currently there are 1 DSP boards"));

  // The last case is VU Meter again, so the capacity text after the loop is read with both cards
  // in that mode.
  const struct {
    QPushButton* TfmSpecialBoards::*button;
    int mode;
    const char* label;
  } cases[] = {{&TfmSpecialBoards::btVU, 0, "VU Meter"},
               {&TfmSpecialBoards::btBackUP, 4, "Backup"},
               {&TfmSpecialBoards::btCodec, 5, "Codecs"},
               {&TfmSpecialBoards::btProcesses, 2, "Process"},
               {&TfmSpecialBoards::ColorSpeedButton2, -1, "<not setup>"},
               {&TfmSpecialBoards::btVU, 0, "VU Meter"}};
  for (const auto& c : cases) {
    (f.*c.button)->click();
    // Each button writes its mode at once and there is no OK to press. "Not set up" is stored as
    // -1.
    EXPECT_EQ(Row("QX420", id, "WorkMode"), QString::number(c.mode));
    EXPECT_EQ(f.lbWorkMode->text(), c.label);
  }
  EXPECT_TRUE(f.Changed());
  // With two cards, 2 * 100 gives 200 inputs alone. In the mixed figure the outputs are 2 * 40 =
  // 80 and the inputs 2 * (100 - 40) = 120.
  EXPECT_EQ(f.lbVUCapacity->text(),
            "Currently there are 2 DSP boards used for VU Meters. System can process up to 200 Input VUMeters or a "
            "maximum of 120 Inputs and 80 Outputs");

  // A mode this page does not set, as stored elsewhere.
  ExecSql(K(), QStringLiteral("UPDATE QX420 SET WorkMode = 1 WHERE IdBoard = ?"), {id});
  EXPECT_EQ(Open(id, 20).lbWorkMode->text(), "Matrix (distributing & summing)");
}

// ---- MADI -----------------------------------------------------------------------------

TEST_F(CardSettings, OneInterfaceMadiHidesTheSecondAndChecksTheFirst) {
  const int id = AddBoard(11);
  const QString before = Snapshot();
  TfmSpecialBoards& f = Open(id, 11);
  // The controls are of different classes, and the list needs one common pointer type, hence the
  // casts.
  for (QWidget* w : {static_cast<QWidget*>(f.cbInterMadi2), static_cast<QWidget*>(f.rgHardware2),
                     static_cast<QWidget*>(f.cbBackupMode), static_cast<QWidget*>(f.seChannels2),
                     static_cast<QWidget*>(f.seBandwidth2)})
    EXPECT_FALSE(w->isVisibleTo(&f));
  EXPECT_FALSE(f.cbTransportMode->isEnabled());
  EXPECT_FALSE(f.cbSatelliteMode->isEnabled());
  f.cbInterMadi1->setChecked(false);
  f.btOKQXMADI->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Must select a Madi interface!"});
  // The refused save leaves the form open with its changes, so the user can correct them. Nothing
  // may have been written by then.
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Snapshot(), before);
  f.btCancelQXMADI->click();
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(Snapshot(), before);
}

// The settings changed here are not among the four that decide the layout (64 channel mode, the
// two interfaces and backup mode), so the save must neither ask nor touch the lines.
TEST_F(CardSettings, MadiSaveWithoutLayoutChangeAsksNothing) {
  const int id = AddBoard(12);
  const QString lines = Lines(id);
  TfmSpecialBoards& f = Open(id, 12);
  f.rgMadiFrequency->Item(0)->click();
  f.rgHardware2->Item(0)->click();
  f.seSynchMadi->setValue(7);
  f.cbRemoteSync->setChecked(true);
  f.btOKQXMADI->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // Item 0 of the frequency and hardware groups is stored as 0. Fiber1 stays -1 because only the
  // second interface's group was clicked.
  EXPECT_EQ(Row("QXMADI", id, "is32_48, Fiber1, Fiber2, SynchPriority, RemoteSync"), "0,-1,0,7,-1");
  EXPECT_EQ(Lines(id), lines);
}

TEST_F(CardSettings, DoubleMadiBackupModeRegeneratesTheLines) {
  const int id = AddBoard(12);
  // Left untouched by the form; its lines are later changed by a direct kernel call and serve as
  // the expected result.
  const int twin = AddBoard(12);
  TfmSpecialBoards& f = Open(id, 12);
  // One click has three effects: interface 2 is unchecked, it is disabled, and its channel count
  // drops to 0. Together they change the layout, so the save has to ask.
  f.cbBackupMode->click();
  EXPECT_FALSE(f.cbInterMadi2->isEnabled());
  EXPECT_FALSE(f.cbInterMadi2->isChecked());
  EXPECT_FALSE(f.seChannels2->isEnabled());
  EXPECT_EQ(f.seChannels2->value(), 0);
  // Interface 2's count follows as interface 1 changes.
  f.seChannels1->setValue(40);
  EXPECT_EQ(f.seChannels2->value(), 0);

  // The question comes up inside the click below, so its answer has to be queued first.
  Script().answers = {mrYes};
  f.btOKQXMADI->click();
  ASSERT_EQ(Script().Texts(), QStringList{MadiRegenerationQuestion()});
  EXPECT_EQ(Row("QXMADI", id, "InterMadi2, BackupMode"), "0,-1");
  // The kernel's own update for interface 2 switched off.
  ExecSql(K(), "UPDATE QXMADI SET InterMadi2 = 0, BackupMode = -1 WHERE IdBoard = ?", {twin});
  // The arguments after the model are flag 1, flag 2, active 1, active 2, 64 channels and work
  // mode changed. Only interface 2 is flagged, and it is not active, so its lines go while
  // interface 1 keeps its own.
  session.Kernel->UpdateQXMADILines(twin, 12, false, true, false, false, true, false);
  EXPECT_EQ(Lines(id), Lines(twin));
  // Two empty texts would also be equal, so this makes sure that the card still has lines to
  // compare.
  EXPECT_NE(Lines(id), QString());
}

TEST_F(CardSettings, DecliningTheRegenerationDropsEveryChange) {
  const int id = AddBoard(12);
  const QString before = Snapshot();
  TfmSpecialBoards& f = Open(id, 12);
  f.cbInterMadi2->setChecked(false);
  // This and the remote sync setting need no regeneration by themselves. They are changed as well
  // to show that No drops the whole save, not just the layout part.
  f.seSynchMadi->setValue(9);
  f.cbRemoteSync->setChecked(true);
  Script().answers = {mrNo};
  f.btOKQXMADI->click();
  EXPECT_EQ(Script().Texts(), QStringList{MadiRegenerationQuestion()});
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardSettings, MadiWorkModeChangeLaysOutBothInterfaces) {
  const int id = AddBoard(226);
  const int twin = AddBoard(226);
  TfmSpecialBoards& f = Open(id, 226);
  f.rgMadiWorkMode->Item(0)->click();  // 56 channels
  f.btOKQXMADI->click();
  // No answer is queued and the regeneration still takes place, so the script accepts a question
  // it has no answer for.
  EXPECT_EQ(Script().Texts(), QStringList{MadiRegenerationQuestion()});
  ExecSql(K(), "UPDATE QXMADI SET is64 = 0 WHERE IdBoard = ?", {twin});
  // A changed work mode flags both interfaces. Both are still on, so both are active, and the
  // count is no longer 64, hence the single false.
  session.Kernel->UpdateQXMADILines(twin, 226, true, true, true, true, false, true);
  EXPECT_EQ(Lines(id), Lines(twin));
  EXPECT_EQ(Row("QXMADI", id, "is64"), "0");
}

TEST_F(CardSettings, BackupMadiBoardSkipsTheChecks) {
  const int id = AddBoard(11);
  // The last argument opens the card as a backup board. Unchecking its only interface is refused
  // on a normal card of this model but gets through here.
  TfmSpecialBoards& f = Open(id, 11, true);
  f.cbInterMadi1->setChecked(false);
  Script().answers = {mrYes};
  f.btOKQXMADI->click();
  // Only the regeneration question: no interface check.
  EXPECT_EQ(Script().Texts(), QStringList{MadiRegenerationQuestion()});
  EXPECT_EQ(Row("QXMADI", id, "InterMadi1"), "0");
}

TEST_F(CardSettings, SendReturnFollowsSatelliteMode) {
  const int id = AddBoard(12);
  // A new card is not in satellite mode, so the control is disabled. The same card is then changed
  // in the database and opened again.
  EXPECT_FALSE(Open(id, 12).cbSendReturn->isEnabled());
  // The mode is set with SQL because the form shows the satellite box but keeps it disabled.
  ExecSql(K(), "UPDATE QXMADI SET SatelliteMode = -1 WHERE IdBoard = ?", {id});
  TfmSpecialBoards& f = Open(id, 12);
  EXPECT_TRUE(f.cbSatelliteMode->isChecked());
  EXPECT_FALSE(f.cbSatelliteMode->isEnabled());
  ASSERT_TRUE(f.cbSendReturn->isEnabled());
  f.cbSendReturn->click();
  f.btOKQXMADI->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Row("QXMADI", id, "SendReturn"), "-1");

  // Send Return without satellite mode: corrected on Yes.
  ExecSql(K(), "UPDATE QXMADI SET SatelliteMode = 0 WHERE IdBoard = ?", {id});
  // The stored row now has send return on and satellite mode off, a state the controls would not
  // lead to. The box still shows the stored value, so the save can notice the conflict.
  TfmSpecialBoards& g = Open(id, 12);
  EXPECT_TRUE(g.cbSendReturn->isChecked());
  Script().answers = {mrYes};
  g.btOKQXMADI->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Send return only works on Satellite mode. Correct This?"});
  // Yes clears the setting and the same save goes on to store it, without a second press of OK.
  EXPECT_EQ(Row("QXMADI", id, "SendReturn"), "0");
}

TEST_F(CardSettings, AutobackupShowsTheEthernetGroup) {
  const int id = AddBoard(12);
  TfmSpecialBoards& f = Open(id, 12);
  EXPECT_FALSE(f.gbEthernet->isVisible());
  EXPECT_FALSE(f.cbNoPattern->isEnabled());
  f.cbAutoBackupMadi->click();
  EXPECT_TRUE(f.gbEthernet->isVisible());
  EXPECT_TRUE(f.cbNoPattern->isEnabled());
  f.cbNoPattern->click();
  // Switching auto backup off must also clear the dependent box. If it were only disabled, a
  // setting that no longer applies would be saved unseen.
  f.cbAutoBackupMadi->click();
  EXPECT_FALSE(f.cbNoPattern->isChecked());
  EXPECT_FALSE(f.cbNoPattern->isEnabled());
}

TEST_F(CardSettings, MadiChannelCountsAskOnceAndChangeOnlyTheirInterface) {
  const int id = AddBoard(12);
  const int twin = AddBoard(12);
  TfmSpecialBoards& f = Open(id, 12);
  f.btAdvanced->click();
  EXPECT_TRUE(f.gbChannels->isVisible());
  const int count1 = f.seChannels1->value();
  // The control starts from the lines the interface really has, which is how the form can tell an
  // unchanged count from a new one.
  EXPECT_EQ(count1, session.Kernel->CountMadiLines(id, 1));
  // The count is as it was, so the save has nothing to do and no question may come up.
  f.btSaveChannels->click();
  EXPECT_TRUE(Script().Texts().isEmpty());

  f.seChannels1->setValue(48);
  Script().answers = {mrNo};
  f.btSaveChannels->click();
  EXPECT_EQ(Script().Texts(), QStringList{MadiChannelsQuestion()});
  // The twin has not been touched yet, so equal lines show that No left the card as it was made.
  EXPECT_EQ(Lines(id), Lines(twin));
  EXPECT_FALSE(f.Changed());

  Script().Reset();
  // After No the control still holds 48, so pressing again asks again. With no answer queued the
  // question is accepted this time.
  f.btSaveChannels->click();
  EXPECT_EQ(Script().Texts(), QStringList{MadiChannelsQuestion()});
  EXPECT_TRUE(f.Changed());
  // The last argument limits the call to interface 1. Equal lines therefore also prove that the
  // form left interface 2 alone.
  session.Kernel->SetMadiChannelCount(twin, 48, 1);
  EXPECT_EQ(Lines(id), Lines(twin));
  EXPECT_EQ(session.Kernel->CountMadiLines(id, 1), 48);
  // Saved: asking again changes nothing.
  Script().Reset();
  f.btSaveChannels->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  f.btCancelQXMADI->click();
  // The result is Accepted despite the Cancel button, because the new lines are already in the
  // kernel and the caller has to learn of the change.
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

// ---- transport and router cards ----------------------------------------------------------

TEST_F(CardSettings, TransportCardsLayOutTheirChannels) {
  const struct {
    int model;
    bool transport, router;
    int channels, laid;
  } cases[] = {{13, false, false, 40, 40}, {13, true, false, 40, 0}, {13, true, true, 40, 40},
               {14, false, false, 20, 20}, {14, true, false, 20, 0}, {24, false, false, 64, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " transport " << c.transport << " router " << c.router);
    const int id = AddBoard(c.model);
    const int twin = AddBoard(c.model);
    TfmSpecialBoards& f = Open(id, c.model);
    // The two pages have controls of their own, and only the QX413 has a router box. setChecked
    // works on that box even while the page hides it.
    if (c.model == 13) {
      f.cbTransportMode413->setChecked(c.transport);
      f.cbTransportRouter413->setChecked(c.router);
      f.seChannels413->setValue(c.channels);
      f.btOkQX413->click();
      // The twin gets the number of lines expected after the transport rule, not the number
      // entered: 0 for 40 channels in plain transport mode, and 40 again with the router on.
      session.Kernel->ResizeQX413Lines(twin, c.laid);
    } else {
      f.cbTransportMode414->setChecked(c.transport);
      f.seChannels414->setValue(c.channels);
      f.btOkQX414->click();
      session.Kernel->ResizeQX414Lines(twin, c.laid);
    }
    EXPECT_FALSE(f.isVisible());
    // The channels are stored as entered even when no lines are laid out, so 40 with transport
    // mode gives "40,-1" beside an empty line list.
    EXPECT_EQ(Row(c.model == 13 ? "QX413" : "QX414", id, "Channels, TransportMode"),
              QStringLiteral("%1,%2").arg(c.channels).arg(c.transport ? -1 : 0));
    EXPECT_EQ(Lines(id), Lines(twin));
    // Equality alone would hold if both cards had lost their lines. This ties the empty list to
    // the cases that ask for 0 lines.
    EXPECT_EQ(Lines(id).isEmpty(), c.laid == 0);
  }
}

TEST_F(CardSettings, TransportPagesKeepTheirLimits) {
  // Both models use the same page and the same control, so the limit has to be set from the model
  // when the page opens.
  EXPECT_EQ(Open(AddBoard(14), 14).seChannels414->maximum(), 32);
  EXPECT_EQ(Open(AddBoard(24), 24).seChannels414->maximum(), 64);
  const int id = AddBoard(13);
  TfmSpecialBoards& f = Open(id, 13);
  EXPECT_FALSE(f.seBandwidth413->isVisible());
  f.cbAutoBackup413->click();
  EXPECT_TRUE(f.seBandwidth413->isVisible());
  // Hidden without [SHOW] CU.
  EXPECT_FALSE(f.cbTransportRouter413->isVisibleTo(&f));
  f.seChannels413->setValue(5000);
  EXPECT_EQ(f.seChannels413->value(), 1024);
  // Taken with the page already changed but not saved, so an equal text afterwards shows that
  // Cancel writes nothing.
  const QString before = Snapshot();
  f.btCancelQX413->click();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardSettings, RouterInterfacesUpToFive) {
  const int id = AddBoard(113);
  const int twin = AddBoard(113);
  TfmSpecialBoards& f = Open(id, 113);
  EXPECT_TRUE(f.sbClose->isVisible());
  // Without an interface in the list there is nothing to edit or delete, so only adding is
  // possible.
  EXPECT_FALSE(f.btEditInterface->isEnabled());
  EXPECT_FALSE(f.btDeleteInterface->isEnabled());
  for (int i = 1; i <= 5; ++i) {
    // Adding must be possible up to the fifth interface. The test stops if it is not, since the
    // later steps rely on all five.
    ASSERT_TRUE(f.btAddInterface->isEnabled()) << i;
    f.btAddInterface->click();
    EXPECT_FALSE(f.pnButtonsRVLN->isEnabled());
    f.seInterface->setValue(i);
    f.seChannelsRVLN->setValue(8 * i);
    f.btOkRVLN->click();
    // The twin follows step by step: interface i gets 8 * i lines, from 8 for the first to 40 for
    // the fifth.
    session.Kernel->ResizeQXRVLNInterfaceLines(twin, i, 8 * i);
  }
  // Five interfaces are the limit, so the button goes off without a message.
  EXPECT_FALSE(f.btAddInterface->isEnabled());
  EXPECT_TRUE(f.btEditInterface->isEnabled());
  EXPECT_EQ(Row("QXRVLN", id, "Interface, Channels"), "1,8;2,16;3,24;4,32;5,40");
  EXPECT_EQ(Lines(id), Lines(twin));

  // Editing keeps the interface and changes its channels.
  f.gdQXRVLN->selectRow(1);
  // Row 1 is interface 2. Its number is locked while editing, so only the channels can change,
  // here from 16 to 4.
  f.btEditInterface->click();
  EXPECT_FALSE(f.seInterface->isEnabled());
  EXPECT_EQ(f.seInterface->value(), 2);
  f.seChannelsRVLN->setValue(4);
  f.btOkRVLN->click();
  session.Kernel->ResizeQXRVLNInterfaceLines(twin, 2, 4);
  EXPECT_EQ(Lines(id), Lines(twin));

  f.gdQXRVLN->selectRow(2);
  f.btDeleteInterface->click();
  // Deleting an interface has to remove its lines as well, which for the twin is a resize to 0.
  // Interfaces 4 and 5 keep their numbers, leaving 3 free.
  session.Kernel->ResizeQXRVLNInterfaceLines(twin, 3, 0);
  EXPECT_TRUE(f.btAddInterface->isEnabled());
  EXPECT_EQ(Row("QXRVLN", id, "Interface, Channels"), "1,8;2,4;4,32;5,40");
  EXPECT_EQ(Lines(id), Lines(twin));

  // A duplicate keeps the panel open until the interface changes.
  f.btAddInterface->click();
  // Interface 4 still exists, so this is refused. Number 3 was freed above and is accepted in the
  // next try.
  f.seInterface->setValue(4);
  f.btOkRVLN->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Interface Duplicated!"});
  EXPECT_TRUE(f.pnEditRVLN->isVisible());
  f.seInterface->setValue(3);
  f.btOkRVLN->click();
  EXPECT_FALSE(f.pnEditRVLN->isVisible());
  EXPECT_EQ(Row("QXRVLN", id, "Interface"), "1;2;3;4;5");
}

// ---- multiplexer and Ethernet cards ----------------------------------------------------------

TEST_F(CardSettings, LinkTypeMovesTheEnabledControls) {
  const int id = AddBoard(15);
  TfmSpecialBoards& f = Open(id, 15);
  // The expectations below describe link type 0, so the test stops if a new card starts with
  // another type.
  ASSERT_EQ(f.rgLinkType->ItemIndex(), 0);
  EXPECT_TRUE(f.rgImpedance->isEnabled());
  EXPECT_TRUE(f.cbCRC4->isEnabled());
  EXPECT_FALSE(f.rgFraming->isEnabled());
  EXPECT_FALSE(f.rgDistance->isEnabled());
  EXPECT_EQ(f.seMaxBandwidth415->maximum(), 1984);
  f.rgLinkType->Item(1)->click();
  EXPECT_FALSE(f.rgImpedance->isEnabled());
  EXPECT_FALSE(f.cbCRC4->isEnabled());
  EXPECT_TRUE(f.rgFraming->isEnabled());
  EXPECT_TRUE(f.rgDistance->isEnabled());
  EXPECT_EQ(f.seMaxBandwidth415->maximum(), 1536);
}

TEST_F(CardSettings, ThresholdStepsBetweenItsLimits) {
  const int id = AddBoard(15);
  TfmSpecialBoards& f = Open(id, 15);
  EXPECT_EQ(f.ThresholdCode(), 2);  // the template's default
  // Five steps down from 2 would lead to -3; the code stops at 0. The three steps up that follow
  // start from there and give 3, which proves that the extra presses were not counted.
  for (int i = 0; i < 5; ++i) f.sbThresholdDown->click();
  EXPECT_EQ(f.ThresholdCode(), 0);
  EXPECT_EQ(f.lbThreshold->text(), "> - 2,5dB");
  for (int i = 0; i < 3; ++i) f.sbThresholdUp->click();
  // Called without a locale, as the expected text must use the same decimal sign as the form on
  // the machine at hand.
  EXPECT_EQ(f.lbThreshold->text(), ThresholdText(3));
  // Twenty steps up from 3 would lead to 23; the code stops at 15, and that is the value stored.
  for (int i = 0; i < 20; ++i) f.sbThresholdUp->click();
  EXPECT_EQ(f.ThresholdCode(), 15);
  f.btOkQX415->click();
  EXPECT_EQ(Row("QX415", id, "Threshold"), "15");
}

TEST_F(CardSettings, MultiplexerLinkNeedsBandwidth) {
  const int id = AddBoard(15);
  const int twin = AddBoard(15);
  const int ethernet = AddBoard(16);
  const int taken = AddBoard(16);
  const int other = AddBoard(15);
  // Makes one of the two Ethernet cards taken, so that the list of the opened card must leave it
  // out.
  ExecSql(K(), "UPDATE QX415 SET QX416Link = ? WHERE IdBoard = ?", {taken, other});

  TfmSpecialBoards& f = Open(id, 15);
  // "None" and every Ethernet card not linked to another multiplexer card.
  QStringList offered;
  // The item data holds the id of the linked card, with 0 for "None". It is what the save stores,
  // so the test compares it and not the shown text.
  for (int i = 0; i < f.cbQX416Link->count(); ++i) offered << f.cbQX416Link->itemData(i).toString();
  EXPECT_EQ(offered, (QStringList{"0", QString::number(ethernet)}));

  const QString before = Snapshot();
  // A valid change is made along with the faulty link, to show that the refused save does not
  // store part of the page.
  f.seInChannels->setValue(12);
  f.cbQX416Link->setCurrentIndex(1);
  f.seMaxBandwidth415->setValue(0);
  f.btOkQX415->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Card is linked. Bandwidth must be greater than zero.!"});
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Snapshot(), before);

  f.seMaxBandwidth415->setValue(256);
  f.seOutChannels->setValue(6);
  f.btOkQX415->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(Row("QX415", id, "InChannels, OutChannels, QX416Link, MaxBitRate"),
            QStringLiteral("12,6,%1,256").arg(ethernet));
  // The bandwidth belongs to both ends of the link, so saving the multiplexer card also writes it
  // to the Ethernet card.
  EXPECT_EQ(Row("QX416", ethernet, "MaxBitRate"), "256");
  // The arguments are the in channels, the out channels and the bandwidth. All three decide the
  // lines, so the twin needs the same values.
  session.Kernel->ResizeQX415Lines(twin, 12, 6, 256);
  EXPECT_EQ(Lines(id), Lines(twin));

  // Its own link stays offered; "None" saves without a bandwidth.
  TfmSpecialBoards& g = Open(id, 15);
  EXPECT_EQ(g.cbQX416Link->currentData().toInt(), ethernet);
  g.cbQX416Link->setCurrentIndex(0);
  g.seMaxBandwidth415->setValue(0);
  // The script keeps the texts it has shown. Without a reset the earlier refusal would still be
  // listed and the check for no message would fail.
  Script().Reset();
  g.btOkQX415->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Row("QX415", id, "QX416Link, MaxBitRate"), "0,0");
  // The channels stay at 12 and 6 and only the bandwidth drops to 0, so the twin is resized from
  // its earlier state just as the card is.
  session.Kernel->ResizeQX415Lines(twin, 12, 6, 0);
  EXPECT_EQ(Lines(id), Lines(twin));
}

TEST_F(CardSettings, EthernetBandwidthFollowsItsMultiplexer) {
  const int ethernet = AddBoard(16);
  const int multiplexer = AddBoard(15);
  EXPECT_EQ(Open(ethernet, 16).seMaxBandwidth416->maximum(), 1984);
  // QX416Link ties the multiplexer card to this Ethernet card, and Link is the link type. Type 2
  // allows 1536 where the unlinked card had 1984, so the limit is looked up through the other
  // card.
  ExecSql(K(), "UPDATE QX415 SET QX416Link = ?, Link = 2 WHERE IdBoard = ?", {ethernet, multiplexer});
  EXPECT_EQ(Open(ethernet, 16).seMaxBandwidth416->maximum(), 1536);
}

TEST_F(CardSettings, EthernetChecksMacAndHash) {
  const int id = AddBoard(16);
  const int twin = AddBoard(16);
  const QString before = Snapshot();
  TfmSpecialBoards& f = Open(id, 16);
  f.cbAddress416->setChecked(true);
  EXPECT_TRUE(f.edMac416->isEnabled());
  // Eleven digits, one short of a MAC. The small letters are typed on purpose, as the edit turns
  // them into capitals.
  QTest::keyClicks(f.edMac416, "00112233aab");
  EXPECT_EQ(f.edMac416->text(), "00112233AAB");
  f.btOkQX416->click();
  EXPECT_EQ(Script().Texts(), QStringList{"MAC Address Error!"});
  EXPECT_EQ(Snapshot(), before);

  // The b fills the twelfth place. The quotes and the Z are refused as characters, and the last C
  // because the edit is already full.
  QTest::keyClicks(f.edMac416, "b'Z\"C");  // only the hexadecimal digits get in
  EXPECT_EQ(f.edMac416->text(), "00112233AABB");
  f.cbMcfilter->setChecked(true);
  EXPECT_TRUE(f.edHash->isEnabled());
  QTest::keyClicks(f.edHash, "0123456789abcde");
  Script().Reset();
  f.btOkQX416->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Multicast hash filter Error!"});
  EXPECT_EQ(Snapshot(), before);

  // The f completes the 16 digits, and the 0 after it finds no room.
  QTest::keyClicks(f.edHash, "f0");
  EXPECT_EQ(f.edHash->text(), "0123456789ABCDEF");
  f.seMaxBandwidth416->setValue(384);
  f.cbSpeedDuplex->setCurrentIndex(4);
  Script().Reset();
  f.btOkQX416->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Row("QX416", id, "Mac, Mchash, Mcfilter, SpeedDuplex, MaxBitRate"),
            "00112233AABB,0123456789ABCDEF,-1,4,384");
  // The other settings of the page do not affect the lines, so the bandwidth is all that the twin
  // needs.
  session.Kernel->ResizeQX416DataLines(twin, 384);
  EXPECT_EQ(Lines(id), Lines(twin));

  // Without "Address" the MAC is stored empty whatever the edit holds.
  TfmSpecialBoards& g = Open(id, 16);
  EXPECT_TRUE(g.cbAddress416->isChecked());
  g.cbAddress416->setChecked(false);
  g.btOkQX416->click();
  EXPECT_EQ(Row("QX416", id, "Mac"), "");
}

TEST_F(CardSettings, MacFiltersEightOfAKind) {
  const int id = AddBoard(16);
  TfmSpecialBoards& f = Open(id, 16);
  // Adds one filter through the panel and checks that the add button is off while the panel is
  // open and on again afterwards. This must hold for a refused filter too, since the ninth one
  // also passes through here.
  const auto add = [&](const char* mac, int kind) {
    f.btAddFilter->click();
    EXPECT_FALSE(f.btAddFilter->isEnabled());
    QTest::keyClicks(f.edFilterMac, mac);
    f.rgFilterType->Item(kind)->click();
    f.btOkFilter->click();
    EXPECT_TRUE(f.btAddFilter->isEnabled());
  };
  // The same address is used eight times and accepted each time, so the limit counts filters and
  // does not look for duplicates.
  for (int i = 0; i < 8; ++i) add("0011223344AA", 0);
  EXPECT_TRUE(Script().Texts().isEmpty());
  add("0011223344BB", 0);
  EXPECT_EQ(Script().Texts(), QStringList{"Maximum 8 Source MAC Filters"});
  add("0011223344CC", 1);
  // The total is still one message, the refusal from before. The target filter was accepted
  // because each kind has its own limit of eight.
  EXPECT_EQ(Script().Texts().size(), 1);
  // Eight source filters and one target filter; the refused source filter left no row. The target
  // filter is therefore the last one, in row 8.
  EXPECT_EQ(f.gdMAC->model()->rowCount(), 9);
  EXPECT_EQ(f.gdMAC->model()->index(8, 4).data().toString(), "Target");

  f.gdMAC->selectRow(8);
  f.btDeleteFilter->click();
  EXPECT_EQ(QueryRows(K(), "SELECT COUNT(*) FROM MAC WHERE IdBoard = ? AND IdNumber = 9", {id}), "0");
  EXPECT_EQ(f.gdMAC->model()->rowCount(), 8);
  f.tsQX416->setCurrentIndex(1);
  f.btCloseFilters->click();
  EXPECT_EQ(f.tsQX416->currentIndex(), 0);
}

// ---- control unit, IP and VoIP cards -----------------------------------------------------------

TEST_F(CardSettings, ControlUnitLaysOutItsUnits) {
  const int id = AddBoard(17);
  const int twin = AddBoard(17);
  TfmSpecialBoards& f = Open(id, 17);
  // Item 0 stands for "on" in the enable group of unit 1, while unit 2 is left alone and is stored
  // as 0. In the power group of unit 2, item 0 is stored as -1.
  f.rgCU1->Item(0)->click();
  f.rgCU2Power->Item(0)->click();
  f.seMessages->setValue(5);
  f.cbAutoBackup417->setChecked(true);
  f.sePartner417->setValue(4);
  f.btOkQX417->click();
  EXPECT_EQ(Row("QX417", id, "CU1Enabled, CU2Enabled, CU1Power, CU2Power, Messages, AutoBackup, BackupSlot"),
            "-1,0,0,-1,5,-1,4");
  // The lines depend on the messages and on which units are enabled: 5 messages, unit 1 on, unit 2
  // off. Power and backup settings play no part.
  session.Kernel->ResizeQX417Lines(twin, 5, true, false);
  EXPECT_EQ(Lines(id), Lines(twin));
  EXPECT_FALSE(Lines(id).isEmpty());
}

TEST_F(CardSettings, IpCardStoresAnyMacLength) {
  const int id = AddBoard(18);
  TfmSpecialBoards& f = Open(id, 18);
  EXPECT_FALSE(f.edMac418->isEnabled());
  f.cbAddress418->setChecked(true);
  // Four digits would be refused on the Ethernet page, but this page has no length check. The
  // letters are still turned into capitals.
  QTest::keyClicks(f.edMac418, "12ab");
  QTest::keyClicks(f.edIP418, "10.1.'2.3");  // the quote does not get in
  f.btOkQX418->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Row("QX418", id, "IP, Mac"), "10.1.2.3,12AB");
}

TEST_F(CardSettings, VoipCardWritesItsAddressesAndChannels) {
  const int id = AddBoard(19);
  const int twin = AddBoard(19);
  TfmSpecialBoards& f = Open(id, 19);
  QTest::keyClicks(f.edIP419, "192.168.1.20");
  QTest::keyClicks(f.edMask419, "255.255.255.0");
  QTest::keyClicks(f.edGateway419, "192.168.1.1");
  QTest::keyClicks(f.edLogIP419, "192.168.1.9");
  f.cbSpeed419->setCurrentIndex(3);
  // The control stops at 20, so 30 never reaches the save. The value is then set to 6 for the rest
  // of the test.
  f.seChannels419->setValue(30);
  EXPECT_EQ(f.seChannels419->value(), 20);
  f.seChannels419->setValue(6);
  f.btOkQX419->click();
  // The empty place between the last address and the speed is the MAC, which was not switched on
  // in this test.
  EXPECT_EQ(Row("QX419", id, "IP, Mask, Gateway, LogIP, Mac, Speed, Channels"),
            "192.168.1.20,255.255.255.0,192.168.1.1,192.168.1.9,,3,6");
  session.Kernel->ResizeQX419Lines(twin, 6);
  EXPECT_EQ(Lines(id), Lines(twin));
}

TEST_F(CardSettings, CancelLeavesEveryPageUnwritten) {
  const struct {
    int model;
    // Each change is one that its page would store on OK. Without a real change, an unwritten page
    // would prove nothing about Cancel.
    std::function<void(TfmSpecialBoards&)> change;
    QPushButton* TfmSpecialBoards::*cancel;
  } cases[] = {
      {11, [](TfmSpecialBoards& f) { f.seSynchMadi->setValue(3); }, &TfmSpecialBoards::btCancelQXMADI},
      {13, [](TfmSpecialBoards& f) { f.cbPattern413->click(); }, &TfmSpecialBoards::btCancelQX413},
      {14, [](TfmSpecialBoards& f) { f.cbTransportMode414->click(); }, &TfmSpecialBoards::btCancelQX414},
      {15, [](TfmSpecialBoards& f) { f.seMaxBandwidth415->setValue(128); }, &TfmSpecialBoards::btCancelQX415},
      {16, [](TfmSpecialBoards& f) { f.cbBroadcast->click(); }, &TfmSpecialBoards::btCancelQX416},
      {17, [](TfmSpecialBoards& f) { f.seMessages->setValue(8); }, &TfmSpecialBoards::btCancelQX417},
      {18, [](TfmSpecialBoards& f) { f.cbAddress418->click(); }, &TfmSpecialBoards::btCancelQX418},
      {19, [](TfmSpecialBoards& f) { f.seChannels419->setValue(4); }, &TfmSpecialBoards::btCancelQX419},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const int id = AddBoard(c.model);
    // Taken after the card is added and before the form opens, so creating the card does not count
    // as a change.
    const QString before = Snapshot();
    TfmSpecialBoards& f = Open(id, c.model);
    c.change(f);
    (f.*c.cancel)->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Snapshot(), before);
  }
}

// OK on a page nobody touched, on a card as the kernel module makes it:
// only the settings that page's OK writes from its controls change, and
// only those the new card has empty (they take what their controls
// showed); no other row or line changes, and a second untouched OK writes
// nothing at all. A one-interface MADI card refuses an OK until its
// interface is active.
TEST_F(CardSettings, OkOnAnUntouchedPageWritesOnlyEmptySettingsItsOkWrites) {
  const struct {
    int model;
    QPushButton* TfmSpecialBoards::*ok;
    const char* table;
    QStringList written;  // what the page's OK writes from its controls
  } cases[] = {
      {12,
       &TfmSpecialBoards::btOKQXMADI,
       "QXMADI",
       {"is64", "is32_48", "Fiber1", "Fiber2", "BackupSlot", "Bandwidth1", "Bandwidth2", "SynchPriority"}},
      {13,
       &TfmSpecialBoards::btOkQX413,
       "QX413",
       {"Channels", "Bandwidth", "BackupSlot", "AutoBackup", "SynchPriority"}},
      {14, &TfmSpecialBoards::btOkQX414, "QX414", {"Channels", "BackupSlot", "AutoBackup", "SynchPriority"}},
      {15,
       &TfmSpecialBoards::btOkQX415,
       "QX415",
       {"InChannels", "OutChannels", "Link", "SynchPriority", "Fibre", "Impedance", "CRC4", "AutoBackup", "Framing",
        "Cable", "Distance", "Threshold", "QX416Link", "BackupSlot"}},
      {16, &TfmSpecialBoards::btOkQX416, "QX416", {"Mac", "Mchash", "SpeedDuplex"}},
      {17,
       &TfmSpecialBoards::btOkQX417,
       "QX417",
       {"CU1Enabled", "CU2Enabled", "CU1Power", "CU2Power", "Messages", "AutoBackup", "BackupSlot"}},
      {18, &TfmSpecialBoards::btOkQX418, "QX418", {"Mac", "IP"}},
      {19, &TfmSpecialBoards::btOkQX419, "QX419", {"Mac", "IP", "Mask", "Gateway", "Speed", "LogIP", "Channels"}},
  };
  // The card's settings row, column by column as stored (NULL apart).
  const auto stored = [&](const QString& table, int id) {
    QMap<QString, QString> row;
    // The second column of table_info is the column name. Reading the names from the database
    // includes columns that the list of written settings does not mention, so an unexpected write
    // is found.
    QSqlQuery info = OpenSql(K(), QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList columns;
    while (info.next()) columns << info.value(1).toString();
    QSqlQuery q = OpenSql(K(), QStringLiteral("SELECT * FROM %1 WHERE IdBoard = ?").arg(table), {id});
    if (!q.next()) return row;
    // NULL gets a text of its own, because this test must tell a setting that was never stored
    // from one stored as an empty text.
    for (const QString& column : columns)
      row[column] = q.value(column).isNull() ? QStringLiteral("NULL") : q.value(column).toString();
    return row;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const QString table = QString::fromLatin1(c.table);
    const int id = AddBoard(c.model);
    const QMap<QString, QString> before = stored(table, id);
    // The card's own row is cut out of the snapshot text, as it may change. What remains are the
    // other rows and all lines, which must stay the same.
    const QString others = Snapshot().remove(Row(table, id));
    Script().Reset();
    (Open(id, c.model).*c.ok)->click();
    EXPECT_EQ(Script().Texts(), QStringList{});
    EXPECT_FALSE(form->isVisible());
    const QMap<QString, QString> after = stored(table, id);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      // Only changed columns are judged. A listed column may keep its value, but a changed one
      // must be on the list and must have been NULL before.
      if (after.value(it.key()) == it.value()) continue;
      // SQLite does not distinguish case in column names, so the spelling in the list need not
      // match that of the table.
      EXPECT_TRUE(c.written.contains(it.key(), Qt::CaseInsensitive)) << it.key().toStdString() << " is not the OK's";
      EXPECT_EQ(it.value(), QStringLiteral("NULL"))
          << it.key().toStdString() << " changed from " << it.value().toStdString();
    }
    EXPECT_EQ(Snapshot().remove(Row(table, id)), others) << "nothing else changed";
    // The first OK has filled the empty settings, so nothing is left for a second one to fill. Any
    // difference now would mean that a value changes on its way through its control.
    const QString once = Snapshot();
    (Open(id, c.model).*c.ok)->click();
    EXPECT_EQ(Snapshot(), once) << "the second untouched OK wrote something";
  }
  // The page's own refusal: one MADI interface, not active.
  const int madi = AddBoard(11);
  // Switched off in the database, so the untouched page itself holds the state that its OK has to
  // refuse.
  ExecSql(K(), QStringLiteral("UPDATE QXMADI SET InterMadi1 = 0 WHERE IdBoard = ?"), {madi});
  const QString before = Snapshot();
  Script().Reset();
  Open(madi, 11).btOKQXMADI->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Must select a Madi interface!"});
  EXPECT_TRUE(form->isVisible());
  form->btCancelQXMADI->click();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardSettings, SettingsRowBindsItsValues) {
  const int id = AddBoard(18);
  inst.AllowTextsLongerThanTheirFields();
  TCardRow row(QStringLiteral("QX418"), {QStringLiteral("IdBoard")});
  // The test has a single card, so this id does not exist. A failed load leaves the row out of
  // editing, where changes are ignored.
  EXPECT_FALSE(row.Load(K(), {id + 100}));
  EXPECT_FALSE(row.Editing());
  ASSERT_TRUE(row.Load(K(), {id}));
  // The quote would end the value if the text were put into the statement, and the rest would run
  // as SQL. Bound as a parameter it is plain text, so it is stored whole and the Board table keeps
  // its one row.
  const QString hostile = QStringLiteral("1'; DELETE FROM Board; --");
  row.Set(QStringLiteral("IP"), hostile);
  row.Post(K());
  // Stored as it was given (longer than the field, which a read would cut).
  const QString stored = QStringLiteral("SELECT count(*) FROM QX418 WHERE IdBoard = ? AND IP = ?");
  EXPECT_EQ(SqlValue(K(), stored, {id, hostile}).toInt(), 1);
  EXPECT_EQ(SqlValue(K(), "SELECT COUNT(*) FROM Board").toInt(), 1);
  // Changes after Cancel or outside editing are not written.
  ASSERT_TRUE(row.Load(K(), {id}));
  row.Set(QStringLiteral("IP"), QStringLiteral("1.2.3.4"));
  row.Cancel();
  // Cancel has ended the editing, so this writes nothing and the earlier text is still stored.
  row.Post(K());
  // Set outside editing, so the value is ignored and the Post after it leaves the MAC empty.
  row.Set(QStringLiteral("Mac"), QStringLiteral("AB"));
  row.Post(K());
  EXPECT_EQ(SqlValue(K(), stored, {id, hostile}).toInt(), 1);
  EXPECT_EQ(Row("QX418", id, "Mac"), QString());
}

}  // namespace
}  // namespace talmaro::test
