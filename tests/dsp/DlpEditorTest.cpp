// The DLP editor's window, offscreen: the fresh window's tables, labels and
// buttons, New/Delete/Clear and the Alt keys whichever control has the
// focus, the spin buttons, dragging points with the mouse over the image
// and the panel around it, the table click and the graph's marks; in the
// operator program the line's block and the exact lines at the simulated
// controller; in the setup program the text and the preset check at OK.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "control/core/DSPStream.h"
#include "dsp/DspLiveEditing.h"
#include "dsp/DspProcesses.h"
#include "dsp/uDSPDLP.h"
#include "dsp/udmBookSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Rows 1..5 of both tables as "name|input|output|ratio".
QStringList Rows(const TfmDSPDLP& e) {
  QStringList out;
  for (int r = 1; r <= kDlpMaxPoints; ++r)
    out << QStringList{e.sgPoints->item(r, 0)->text(), e.sgPoints->item(r, 1)->text(), e.sgPoints->item(r, 2)->text(),
                       e.sgRatios->item(r, 0)->text()}
               .join(QLatin1Char('|'));
  return out;
}

// Whether the selected point's spin button stands beside row R of the
// points' grid, whatever the height of a row in the window's font.
bool SpinButtonBesideRow(const TfmDSPDLP& e, int r) {
  const int row = e.sgPoints->y() + e.sgPoints->frameWidth() + e.sgPoints->rowViewportPosition(r);
  return e.sbSelected->y() == row && e.sbSelected->height() <= e.sgPoints->rowHeight(r);
}

// The text of three points (0, 0), (-30, -30) and the end point.
QString ThreePoints() {
  TDlpCurve c;
  c.AddPoint();
  c.SetPoint(2, -30, -30, 1.0);
  return QString::fromLatin1(c.SettingsText());
}

class DlpWindow : public ::testing::Test {
 protected:
  static void Alt(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::keyClick(focus, key, Qt::AltModifier | more);
  }

 private:
  EnglishNumbers english_;
};

TEST_F(DlpWindow, FreshWindow) {
  TfmDSPDLP e;
  EXPECT_EQ(e.windowTitle(), "DLP");
  EXPECT_EQ(Rows(e), (QStringList{"P1|18.0|18.0|1:1", "P2|-42.0|-42.0|", "|||", "|||", "|||"}));
  EXPECT_EQ(e.sgPoints->item(0, 1)->text(), "Input");
  EXPECT_EQ(e.sgPoints->item(0, 2)->text(), "Output");
  EXPECT_EQ(e.sgRatios->item(0, 0)->text(), "Ratio");
  // The selected row on yellow, headers in white on the shadow colour.
  EXPECT_EQ(e.sgPoints->item(1, 1)->background().color(), QColor(Qt::yellow));
  EXPECT_EQ(e.sgRatios->item(1, 0)->background().color(), QColor(Qt::yellow));
  EXPECT_NE(e.sgPoints->item(2, 1)->background().color(), QColor(Qt::yellow));
  EXPECT_EQ(e.sgPoints->item(0, 1)->foreground().color(), QColor(Qt::white));
  EXPECT_EQ(e.sgPoints->item(2, 0)->foreground().color(), QColor(Qt::white));

  EXPECT_TRUE(e.buNew->isEnabled());
  EXPECT_FALSE(e.buDelete->isEnabled());
  EXPECT_EQ(e.buNew->toolTip(), "Insert a new point");
  EXPECT_EQ(e.buDelete->toolTip(), "Delete selected point");
  EXPECT_EQ(e.buClear->toolTip(), "Clear all points");
  EXPECT_TRUE(SpinButtonBesideRow(e, 1));

  EXPECT_EQ(e.lOperation->text(), "0");
  const char* scale[] = {"+18", "+8", "-2", "-12", "-22", "-32", "-42"};
  EXPECT_EQ(e.lScale[0]->text(), scale[0]);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(e.lScale[k]->text(), scale[k]) << k;
    EXPECT_EQ(e.lScale[6 + k]->text(), scale[k]) << k;
  }
  EXPECT_EQ(e.lTransition->text(), "18");
  EXPECT_EQ(e.gbUpper->title(), "Upper region [18.0 to 18.0]");
  EXPECT_EQ(e.gbLower->title(), "Lower region [18.0 to -42.0]");
  EXPECT_EQ(e.edAttack1->value(), 0.5);
  EXPECT_EQ(e.edAttack2->value(), 0.5);
  EXPECT_EQ(e.edRelease1->value(), 10);
  EXPECT_EQ(e.edRelease2->value(), 10);
  EXPECT_EQ(e.edAttack1->minimum(), 0.5);
  EXPECT_EQ(e.edAttack1->maximum(), 100);
  EXPECT_EQ(e.edRelease2->maximum(), 10000);

  EXPECT_EQ(e.lDLP->text(), "OFF");
  e.DLPOn->setChecked(true);
  EXPECT_EQ(e.lDLP->text(), "ON");
  EXPECT_TRUE(e.IsChanged());
  QString text;
  e.GetSettingsText(text);
  EXPECT_EQ(text, "00000000003C00000000");
}

TEST_F(DlpWindow, ButtonsAndAltKeysWhereverTheFocusIs) {
  TfmDSPDLP e;
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.buNew->click();
  EXPECT_EQ(Rows(e), (QStringList{"P1|18.0|18.0|1:1", "P2|17.0|17.0|1:1", "P3|-42.0|-42.0|", "|||", "|||"}));
  EXPECT_TRUE(SpinButtonBesideRow(e, 2));
  EXPECT_TRUE(e.buDelete->isEnabled());

  // Alt+digit selects; on point 1 Alt+Delete does nothing.
  Alt(e.sgPoints, Qt::Key_1);
  EXPECT_EQ(e.Curve().Selected(), 1);
  EXPECT_FALSE(e.buDelete->isEnabled());
  Alt(e.sgPoints, Qt::Key_Delete);
  EXPECT_EQ(e.Curve().Count(), 3);
  Alt(e.sgPoints, Qt::Key_4);
  EXPECT_EQ(e.Curve().Selected(), 1) << "no point 4";
  // Without Alt, or with more than Alt, the keys are the controls' own.
  QTest::keyClick(e.sgPoints, Qt::Key_3);
  EXPECT_EQ(e.Curve().Selected(), 1);
  Alt(e.sgPoints, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(e.Curve().Selected(), 1);
  // The last point: nothing fits below it.
  Alt(e.sgPoints, Qt::Key_3);
  EXPECT_FALSE(e.buNew->isEnabled());
  Alt(e.sgPoints, Qt::Key_Insert);
  EXPECT_EQ(e.Curve().Count(), 3);

  // The arrows nudge point 2, also from an edit that has the focus.
  e.edAttack1->setFocus();
  Alt(e.edAttack1, Qt::Key_2);
  Alt(e.edAttack1, Qt::Key_Down);
  EXPECT_EQ(Rows(e)[1], "P2|17.0|16.9|1:1");
  EXPECT_EQ(e.edAttack1->value(), 0.5) << "the edit did not step";
  Alt(e.edAttack1, Qt::Key_Left);
  EXPECT_EQ(Rows(e)[1], "P2|16.0|16.9|59:58");
  Alt(e.edAttack1, Qt::Key_Right);
  Alt(e.edAttack1, Qt::Key_Up);
  EXPECT_EQ(Rows(e)[1], "P2|17.0|17.0|1:1");

  // Alt+Insert and Alt+Delete act as the buttons.
  Alt(e.edRelease2, Qt::Key_Insert);
  EXPECT_EQ(e.Curve().Count(), 4);
  EXPECT_EQ(e.Curve().Selected(), 3);
  Alt(e.edRelease2, Qt::Key_Delete);
  EXPECT_EQ(e.Curve().Count(), 3);
  EXPECT_EQ(e.Curve().Selected(), 2);
  e.buDelete->click();
  EXPECT_EQ(Rows(e), (QStringList{"P1|18.0|18.0|1:1", "P2|-42.0|-42.0|", "|||", "|||", "|||"}));
  e.buNew->click();
  e.buNew->click();
  e.buClear->click();
  EXPECT_EQ(Rows(e), (QStringList{"P1|18.0|18.0|1:1", "P2|-42.0|-42.0|", "|||", "|||", "|||"}));
  EXPECT_TRUE(SpinButtonBesideRow(e, 1));
}

TEST_F(DlpWindow, OperationTransitionAndSelectedSpinButtons) {
  TfmDSPDLP e;
  e.buNew->click();  // point 2 at (-1, -1), selected
  for (int i = 0; i < 2; ++i) e.sbOperation->UpButton->click();
  EXPECT_EQ(e.sbOperation->Tag, 2);
  EXPECT_EQ(e.lOperation->text(), "2");
  EXPECT_EQ(e.lScale[0]->text(), "+20");
  EXPECT_EQ(e.lScale[12]->text(), "-40");
  EXPECT_EQ(Rows(e)[0], "P1|20.0|20.0|1:1");
  EXPECT_EQ(e.gbUpper->title(), "Upper region [20.0 to 20.0]");
  EXPECT_EQ(e.lTransition->text(), "20");
  for (int i = 0; i < 3; ++i) e.sbOperation->DownButton->click();
  EXPECT_EQ(e.lOperation->text(), "0");
  for (int i = 0; i < 30; ++i) e.sbOperation->UpButton->click();
  EXPECT_EQ(e.lOperation->text(), "40");
  for (int i = 0; i < 25; ++i) e.sbOperation->DownButton->click();

  // The transition point: "down" is a lower point on the curve.
  e.sbTransition->DownButton->click();
  EXPECT_EQ(e.sbTransition->Tag, 2);
  EXPECT_EQ(e.lTransition->text(), "17");
  EXPECT_EQ(e.gbUpper->title(), "Upper region [18.0 to 17.0]");
  EXPECT_EQ(e.gbLower->title(), "Lower region [17.0 to -42.0]");
  e.sbTransition->DownButton->click();
  e.sbTransition->DownButton->click();
  EXPECT_EQ(e.sbTransition->Tag, 3);
  EXPECT_EQ(e.lTransition->text(), "-42");
  e.sbTransition->UpButton->click();
  EXPECT_EQ(e.sbTransition->Tag, 2);

  // The selected point's output, with the transition label.
  e.sbSelected->DownButton->click();
  EXPECT_EQ(Rows(e)[1], "P2|17.0|16.9|1:1");
  EXPECT_EQ(e.lTransition->text(), "16.9");
  e.sbSelected->UpButton->click();
  e.sbSelected->UpButton->click();
  EXPECT_EQ(Rows(e)[1], "P2|17.0|17.1|1:1");

  // Deleting a point takes a transition point beyond the count up.
  e.sbTransition->DownButton->click();
  EXPECT_EQ(e.sbTransition->Tag, 3);
  e.buDelete->click();
  EXPECT_EQ(e.sbTransition->Tag, 2);
  EXPECT_EQ(e.lTransition->text(), "-42");
}

TEST_F(DlpWindow, DraggingPointsOverTheImageAndItsPanel) {
  TfmDSPDLP e;
  e.LoadSettingsText(ThreePoints());
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  ASSERT_EQ(Rows(e)[0], "P1|18.0|18.0|1:1");
  ASSERT_EQ(Rows(e)[1], "P2|-12.0|-12.0|1:1");
  auto at = [](double in, double out) { return QPoint(DLPInputToPixel(in), DLPOutputToPixel(out)); };

  // Point 1 stays on the border: above the diagonal on output 0, below it
  // on input 0; pulled past point 2 it stops short and the drop is refused.
  QTest::mousePress(e.imDLP, Qt::LeftButton, {}, at(0, 0));
  EXPECT_EQ(e.imDLP->Dragging(), 1);
  QTest::mouseMove(e.imDLP, at(-10, -5));
  EXPECT_EQ(Rows(e)[0], "P1|8.0|18.0|3:2");
  EXPECT_EQ(e.imDLP->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(e.imDLP, at(-5, -10));
  EXPECT_EQ(Rows(e)[0], "P1|18.0|8.0|2:3");
  QTest::mouseMove(e.imDLP, at(-40, -50));
  EXPECT_EQ(Rows(e)[0], "P1|18.0|-11.0|1:30");
  EXPECT_EQ(e.imDLP->cursor().shape(), Qt::ForbiddenCursor);
  EXPECT_EQ(e.gbUpper->title(), "Upper region [18.0 to 18.0]") << "captions follow when the drag ends";
  QTest::mouseRelease(e.imDLP, Qt::LeftButton, {}, at(-40, -50));
  EXPECT_EQ(e.imDLP->Dragging(), 0);
  EXPECT_EQ(e.gbUpper->title(), "Upper region [-11.0 to -11.0]");

  // Point 2 pulled left out of the image over the panel stops 1 dB right of
  // the end point; beyond the panel nothing moves.
  QTest::mousePress(e.imDLP, Qt::LeftButton, {}, at(-30, -30) + QPoint(2, -2));
  EXPECT_EQ(e.Curve().Selected(), 2);
  QTest::mouseMove(e.imDLP, QPoint(-5, at(-30, -30).y()));
  EXPECT_EQ(Rows(e)[1], "P2|-41.0|-12.0|30:1");
  QTest::mouseMove(e.imDLP, QPoint(-60, at(-30, -40).y()));
  EXPECT_EQ(Rows(e)[1], "P2|-41.0|-12.0|30:1");
  QTest::mouseRelease(e.imDLP, Qt::LeftButton, {}, QPoint(-60, 0));
  EXPECT_EQ(e.imDLP->Dragging(), 0);
  // Above point 1's output (-29) the drop is refused.
  EXPECT_FALSE(e.paDrawDragOver(e.imDLP->mapTo(e.paDraw, at(-20, -15))));
  EXPECT_EQ(Rows(e)[1], "P2|-2.0|-12.0|3:4");

  // The last point cannot be picked, nor the empty graph.
  for (QPoint p : {at(-60, -60), QPoint(200, 20)}) {
    QTest::mousePress(e.imDLP, Qt::LeftButton, {}, p);
    EXPECT_EQ(e.imDLP->Dragging(), 0);
    QTest::mouseMove(e.imDLP, at(-50, -50));
    QTest::mouseRelease(e.imDLP, Qt::LeftButton, {}, at(-50, -50));
    EXPECT_EQ(e.Curve().Selected(), 2);
    EXPECT_EQ(Rows(e)[1], "P2|-2.0|-12.0|3:4");
  }

  // The marks: the selected point yellow, the others black, on silver.
  const QImage image = e.imDLP->grab().toImage();
  EXPECT_EQ(image.pixelColor(at(-20, -30)), QColor(Qt::yellow));
  EXPECT_EQ(image.pixelColor(at(0, -29) + QPoint(-1, 1)), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(20, 100), QColor(192, 192, 192));
}

TEST_F(DlpWindow, TableClickSelectsAPointOnly) {
  TfmDSPDLP e;
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.buNew->click();
  auto click = [&](int row) {
    QTest::mouseClick(e.sgPoints->viewport(), Qt::LeftButton, {},
                      e.sgPoints->visualItemRect(e.sgPoints->item(row, 1)).center());
  };
  click(1);
  EXPECT_EQ(e.Curve().Selected(), 1);
  EXPECT_EQ(e.sgPoints->item(1, 2)->background().color(), QColor(Qt::yellow));
  click(4);
  EXPECT_EQ(e.Curve().Selected(), 1);
  EXPECT_EQ(e.sgPoints->currentRow(), 1) << "back to the selected row";
  click(3);
  EXPECT_EQ(e.Curve().Selected(), 3);
  EXPECT_EQ(e.sgPoints->currentRow(), 3);
  EXPECT_FALSE(e.buNew->isEnabled());
}

// ---- the operator program ---------------------------------------------------------------

class DlpLive : public DspLiveEditing {
 protected:
  // EditDSPDLP on line 9, layer TDM 12; Act sees the editor while it is
  // shown and closes it.
  void Edit(const std::function<void(TfmDSPDLP&)>& act) {
    ASSERT_TRUE(WhileModal<TfmDSPDLP>([&] { EditDSPDLP(*model, link.get(), nullptr, 9, 12, nullptr); }, act));
  }
  QStringList Sent(int n) { return DspLiveEditing::Sent("DLP", n); }
};

TEST_F(DlpLive, OkWritesTheBlockAndSendsDlp) {
  // An empty block: the fresh curve, switched off.
  Edit([](TfmDSPDLP& e) {
    EXPECT_FALSE(e.DLPOn->isChecked());
    EXPECT_TRUE(e.DLPOn->isVisible());
    EXPECT_EQ(Rows(e)[1], "P2|-42.0|-42.0|");
    e.buNew->click();
    e.edAttack2->setValue(15);
    e.edRelease2->setValue(1000);
    e.DLPOn->setChecked(true);
    e.BitBtn1->click();
  });
  const QString text =
      "0014120000"
      "3B14120000"
      "3C14120000";
  EXPECT_EQ(Sent(2), (QStringList{"PROCESS 000C01", "DLP 000C01" + text}));
  EXPECT_EQ(Stream(12).GetByte(3), 1);
  EXPECT_EQ(Stream(12).GetByte(45), 1);
  EXPECT_EQ(Stream(12).GetByte(51), 1);
  EXPECT_EQ(Stream(12).GetByte(52), 60);
  EXPECT_EQ(Stream(12).GetByte(57), 0);
  EXPECT_TRUE(model->GetPhysicItem(12)->ProcessActive);

  // Opened again: the curve, times and switch from the block; OK as it is
  // counts as a change.
  Edit([](TfmDSPDLP& e) {
    EXPECT_TRUE(e.DLPOn->isChecked());
    EXPECT_EQ(Rows(e)[1], "P2|17.0|17.0|1:1");
    EXPECT_EQ(e.edAttack2->value(), 15);
    EXPECT_EQ(e.edRelease2->value(), 1000);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent(1), QStringList{"DLP 000C02" + text});

  // Switched off: the parameters with mode 0, then the process off.
  Edit([](TfmDSPDLP& e) {
    e.DLPOn->setChecked(false);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent(2), (QStringList{"DLP 000C00" + text, "PROCESS 000C00"}));
  EXPECT_EQ(Stream(12).GetByte(3), 0);
  EXPECT_FALSE(model->GetPhysicItem(12)->ProcessActive);
}

TEST_F(DlpLive, ForeignBlockOpensAsADefinedCurveAndCancelSendsNothing) {
  SetBytes(12, 3, {1, 30, 0, 0, 200, 99});
  SetBytes(12, 45, {1, 255, 99});
  Edit([](TfmDSPDLP& e) {
    EXPECT_EQ(Rows(e)[0], "P1|18.0|-12.0|1:1");
    EXPECT_EQ(Rows(e)[1], "P2|-12.0|-42.0|");
    EXPECT_EQ(e.lOperation->text(), "0");
    EXPECT_EQ(e.edAttack1->value(), 0.5);
    e.BitBtn2->click();
  });
  EXPECT_EQ(Sent(0), QStringList());
  EXPECT_EQ(Stream(12).GetByte(46), 255) << "the block stays as it came";
}

// ---- the setup program ------------------------------------------------------------------

TEST_F(DlpWindow, StoredTextWithoutSwitch) {
  QString text = ThreePoints();
  const QString given = text;
  bool hidden = false;
  QStringList rows;
  EXPECT_TRUE(WhileModal<TfmDSPDLP>([&] { EXPECT_FALSE(EditDspText(9, nullptr, nullptr, text)); },
                                    [&](TfmDSPDLP& e) {
                                      hidden = !e.DLPOn->isVisible() && !e.lDLP->isVisible();
                                      rows = Rows(e);
                                      e.BitBtn2->click();
                                    }));
  EXPECT_TRUE(hidden);
  EXPECT_EQ(rows.mid(0, 3), (QStringList{"P1|18.0|18.0|1:1", "P2|-12.0|-12.0|1:1", "P3|-42.0|-42.0|"}));
  EXPECT_EQ(text, given);
}

class DlpPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
    ExecSql(inst.Engine().ConnBook(), "DELETE FROM DLPPreset");
    ExecSql(inst.Engine().ConnBook(),
            "INSERT INTO DLPPreset (IdDLPPreset, Name, DSPConfig, Description) VALUES (1, 'Flat', "
            "'00000000003C00000000', 'flat')");
    settings = std::make_unique<TdmBookSettings>(&inst.Engine());
    table = settings->PresetTable(QStringLiteral("DLPPreset"));
  }
  void TearDown() override { settings.reset(); }

  Installation inst;
  std::unique_ptr<TdmBookSettings> settings;
  TBookDataSet* table = nullptr;
};

TEST_F(DlpPresets, OkClosesOnlyWhenThePresetCheckAgrees) {
  struct Step {
    const char* name;
    std::function<void(TfmDSPDLP&)> act;
    bool ok;
    QString text;
  };
  const Step steps[] = {
      {"the preset as it is", [](TfmDSPDLP& e) { e.BitBtn1->click(); }, true, "00000000003C00000000"},
      {"a new point, assigning refused, then yes",
       [](TfmDSPDLP& e) {
         e.buNew->click();
         Script().answers = {mrNo};
         e.BitBtn1->click();
         EXPECT_TRUE(e.isVisible()) << "stays open";
         EXPECT_EQ(
             Script().Texts(),
             QStringList{"The parameters are different from the Flat present. Do you want to assign this preset?"});
         Script().answers = {mrYes};
         e.BitBtn1->click();
       },
       true, "00000000003B000000003C00000000"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Script().Reset();
    QString text = "00000000003C00000000";
    bool ok = false;
    EXPECT_TRUE(WhileModal<TfmDSPDLP>([&] { ok = EditDspText(9, settings.get(), table, text); }, s.act));
    EXPECT_EQ(ok, s.ok);
    EXPECT_EQ(text, s.text);
  }
}

}  // namespace
}  // namespace talmaro::test
