// The codec lines of a book: what the codecs window shows for the lines of
// each class and the kernel's codec cards (gauges, totals, cards needed
// with their own rounding, the overload panel), and the window on a book:
// its five DSPData rows read and written (made when the book lacks them),
// Cancel, and the lines taken from the multiplexer lines.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "database/udmKernel.h"
#include "setup/book/uBookDSP.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Lines by class: PCM, Zol 3.5 kHz, G.722, LD Extended.
struct CodecCase {
  // One row holds the input of the calculation and all expected figures, and serves both the bare
  // calculation and the window. The sum lines_ counts the lines entered, regardless of how many
  // run at once.
  const char* what;
  TCodecLines lines;
  // The number of concurrent lines limits the load: it is used up by LD Extended first, then by
  // G.722. With 4 concurrent and lines {10, 5, 3, 2}, two LD and two G.722 lines count, 15.14 +
  // 9.08 = 24.22.
  int concurrent, codecCards;
  double load;
  bool gaugesSet;
  TCodecLines gauges;
  int total, lines_, neededCards, moreCards;
};

// The first case is 7 x 4.34 + 12 x 4.54 + 2 x 7.57 = 100. The card counts fit adding a half to
// load / 100 and rounding ties to even: 1.5 becomes 2 for a load of 100, and 2.5 becomes 2 for
// 200. Gauges cover all lines of a class, shared over the cards: 12 x 4.54 / 2 = 27.24 gives 27.
const CodecCase kCodecCases[] = {
    {"exactly 100 % asks for two cards", {0, 7, 12, 2}, 21, 1, 100.0, true, {0, 30, 54, 15}, 100, 21, 2, 1},
    {"exactly 100 % on two cards", {0, 7, 12, 2}, 21, 2, 100.0, true, {0, 15, 27, 8}, 50, 21, 2, 0},
    {"exactly 200 % on two cards", {7, 10, 28, 1}, 46, 2, 200.0, true, {11, 22, 64, 4}, 100, 46, 2, 0},
    {"one PCM line without codec cards", {1, 0, 0, 0}, 1, 0, 3.13, false, {0, 0, 0, 0}, 0, 1, 1, 1},
    {"thirty LD lines without codec cards", {0, 0, 0, 30}, 30, 0, 227.1, false, {0, 0, 0, 0}, 0, 30, 3, 3},
    {"every class on two cards, the budget covering all",
     {10, 5, 3, 2},
     20,
     2,
     81.76,
     true,
     {16, 11, 7, 8},
     41,
     20,
     1,
     0},
    {"the budget ends inside G.722", {10, 5, 3, 2}, 4, 1, 2 * 7.57 + 2 * 4.54, true, {31, 22, 14, 15}, 24, 20, 1, 0},
    {"no lines", {0, 0, 0, 0}, 0, 0, 0.0, false, {0, 0, 0, 0}, 0, 0, 0, 0},
};

TEST(CodecFiguresTest, GaugesTotalsAndCardsFollowTheLinesAndTheCards) {
  for (const CodecCase& c : kCodecCases) {
    SCOPED_TRACE(c.what);
    const TCodecFigures f = CodecFigures(c.lines, c.concurrent, c.codecCards);
    EXPECT_NEAR(f.Load, c.load, 1e-9);
    // Without a codec card there is nothing to share the load over, so the gauges stay unset and
    // the total is 0, although the load itself is still reported.
    EXPECT_EQ(f.GaugesSet, c.gaugesSet);
    EXPECT_EQ(f.Gauge, c.gauges);
    EXPECT_EQ(f.Total, c.total);
    EXPECT_EQ(f.Lines, c.lines_);
    EXPECT_EQ(f.NeededCards, c.neededCards);
    EXPECT_EQ(f.MoreCards, c.moreCards);
    // The overload flag and the taller window both follow from missing cards. Surplus cards count
    // as 0 missing, never as a negative number.
    EXPECT_EQ(f.Overload, c.moreCards > 0);
    EXPECT_EQ(f.Height, c.moreCards > 0 ? 535 : 450);
  }
}

TEST(CodecFiguresTest, MultiplexerLinesWithTheMessageLinesAsG722) {
  // The five message lines join the three G.722 lines, 3 + 5 = 8, and also raise the concurrent
  // lines from 10 to 15.
  const TCodecSettings s = MultiplexerCodecSettings({1, 2, 3, 4, 10}, 5);
  EXPECT_EQ(s.Lines, (TCodecLines{1, 2, 8, 4}));
  EXPECT_EQ(s.Concurrent, 15);
  const TCodecSettings none = MultiplexerCodecSettings({0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(none.Lines, (TCodecLines{0, 0, 0, 0}));
  EXPECT_EQ(none.Concurrent, 0);
}

// A book with codec cards in the kernel as a test puts them.
class CodecWindow : public BookModuleTest {
 protected:
  // One number serves as board id and as rack slot, since arg() replaces both places of %1.
  // Counting on for each board keeps the two unique.
  void AddBoard(int model) {
    const int id = nextBoard_++;
    ExecK(QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (%1, 1, %1, %2)")
              .arg(id)
              .arg(model));
  }
  // A codec card needs a Board row and a QX420 row with the same id. AddBoard has already moved
  // the counter on, hence nextBoard_ - 1.
  void AddCodecCards(int count) {
    for (int i = 0; i < count; ++i) {
      AddBoard(20);
      ExecK(QStringLiteral("INSERT INTO QX420 (IdBoard, WorkMode) VALUES (%1, 5)").arg(nextBoard_ - 1));
    }
  }
  // Replaces the rows of IdDSP 5. An empty text leaves the book without any, which is the state of
  // a book that lacks them.
  void SetRows(const QString& values) {
    Exec("DELETE FROM DSPData WHERE IdDSP = 5");
    if (!values.isEmpty()) Exec("INSERT INTO DSPData (IdDSP, Line, Ndata) VALUES " + values);
  }
  QString Rows() { return QueryRows(Book(), "SELECT Line, Ndata FROM DSPData WHERE IdDSP = 5 ORDER BY Line"); }
  static TCodecLines Shown(const TfmBookDSP& w) {
    return {w.edPCM->value(), w.edZol35->value(), w.edG722->value(), w.edLD->value()};
  }
  static void SetLines(TfmBookDSP& w, const TCodecLines& lines, int concurrent) {
    for (int kind = 0; kind < CodecKindCount; ++kind) w.LinesEdit(kind)->setValue(lines[static_cast<size_t>(kind)]);
    w.edTotal->setValue(concurrent);
  }

  // Ids start at 50, and tests that link other rows to a board use the resulting numbers 50, 51
  // and 52 literally.
  int nextBoard_ = 50;
};

TEST_F(CodecWindow, ReadsTheFiveRowsAndShowsTheWeights) {
  // The last row belongs to another IdDSP and must not reach the fields; read by mistake, its 77
  // would replace the 4 of PCM.
  SetRows("(5, 1, 4), (5, 2, 3), (5, 3, 2), (5, 4, 1), (5, 5, 9), (6, 1, 77)");
  TfmBookDSP w(*book, inst.Kernel());
  EXPECT_EQ(w.windowTitle(), "Talmaro Codecs DSP");
  EXPECT_EQ(Shown(w), (TCodecLines{4, 3, 2, 1}));
  EXPECT_EQ(w.edTotal->value(), 9);
  EXPECT_EQ(w.edPCM->maximum(), 99);
  EXPECT_EQ(w.edTotal->minimum(), 0);
  EXPECT_EQ(w.lbPCM->text(), "3.13 %");
  EXPECT_EQ(w.LbZol->text(), "4.34 %");
  EXPECT_EQ(w.lbG722->text(), "4.54 %");
  EXPECT_EQ(w.lbLD->text(), "7.57 %");
  // Recalculated on showing: no codec card for a load of some percent.
  EXPECT_EQ(w.lbTotalProc->text(), "10");
  EXPECT_EQ(w.lNumRCodecs->text(), "0");
  // isHidden() is asked because the window is never shown here, and isVisible() would be false for
  // all its parts.
  EXPECT_FALSE(w.paOverload->isHidden());
  EXPECT_EQ(w.height(), 535);
}

TEST_F(CodecWindow, RefreshDataCountsTheCodecCardsAgain) {
  // Thirty LD lines make 30 x 7.57 = 227.1, which needs three cards while the kernel has none.
  SetRows("(5, 1, 0), (5, 2, 0), (5, 3, 0), (5, 4, 30), (5, 5, 30)");
  TfmBookDSP w(*book, inst.Kernel());
  EXPECT_EQ(w.lbDSPMore->text(), "3");
  // The window learns of new cards only through the button. On two cards the load is 113.55 %,
  // which the bars show as 100, and one card is still missing. The third brings it to 75.7 %,
  // shown as 76.
  AddCodecCards(2);
  EXPECT_FALSE(w.btRefresh->isHidden());
  w.btRefresh->click();
  EXPECT_EQ(w.lNumRCodecs->text(), "2");
  EXPECT_EQ(w.lbDSPMore->text(), "1");
  EXPECT_EQ(w.mmTotal->value(), 100);
  EXPECT_EQ(w.gaLD->value(), 100);
  AddCodecCards(1);
  w.btRefresh->click();
  EXPECT_TRUE(w.paOverload->isHidden());
  EXPECT_EQ(w.mmTotal->value(), 76);
  EXPECT_EQ(w.gaLD->value(), 76);
}

TEST_F(CodecWindow, ShowsTheLoadOnTheKernelsCodecCards) {
  for (const CodecCase& c : kCodecCases) {
    SCOPED_TRACE(c.what);
    // Removing the QX420 rows alone brings the card count back to zero. The Board rows of earlier
    // rounds stay, so the id counter must keep running.
    ExecK("DELETE FROM QX420");
    AddCodecCards(c.codecCards);
    TfmBookDSP w(*book, inst.Kernel());
    SetLines(w, c.lines, c.concurrent);
    EXPECT_EQ(w.lNumRCodecs->text(), QString::number(c.codecCards));
    EXPECT_EQ(w.lbTotalProc->text(), QString::number(c.lines_));
    for (int kind = 0; kind < CodecKindCount; ++kind)
      EXPECT_EQ(w.Gauge(kind)->value(), std::min(c.gauges[static_cast<size_t>(kind)], 100)) << kind;
    EXPECT_EQ(w.mmTotal->value(), std::min(c.total, 100));
    EXPECT_EQ(w.paOverload->isHidden(), c.moreCards == 0);
    if (c.moreCards > 0) {
      EXPECT_EQ(w.lbDSPMore->text(), QString::number(c.moreCards));
    }
    EXPECT_EQ(w.height(), c.moreCards > 0 ? 535 : 450);
  }
}

// The rows exist beforehand, so the dump can show that Cancel leaves the whole book as it was. OK
// is accepted even though the kernel has no codec card for the load.
TEST_F(CodecWindow, OkWritesTheRowsAndCancelNothing) {
  SetRows("(5, 1, 0), (5, 2, 0), (5, 3, 0), (5, 4, 0), (5, 5, 0)");
  const QString before = Dump();
  {
    TfmBookDSP w(*book, inst.Kernel());
    SetLines(w, {4, 3, 2, 1}, 6);
    w.btCancel->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
  EXPECT_EQ(Dump(), before);

  TfmBookDSP w(*book, inst.Kernel());
  // Beyond the cards: the overload does not stop OK.
  SetLines(w, {4, 3, 2, 1}, 6);
  w.btOK->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(Rows(), "1,4;2,3;3,2;4,1;5,6");
}

TEST_F(CodecWindow, OkMakesTheRowsTheBookLacks) {
  for (const QString& rows : {QString(), QStringLiteral("(5, 2, 8), (5, 4, 8)")}) {
    SCOPED_TRACE(rows.toStdString());
    SetRows(rows);
    TfmBookDSP w(*book, inst.Kernel());
    SetLines(w, {5, 4, 3, 2}, 7);
    w.btOK->click();
    EXPECT_EQ(Rows(), "1,5;2,4;3,3;4,2;5,7");
  }
}

TEST_F(CodecWindow, LoadMultiplexorLinesTakesTheMultiplexerLinesAndTheMessageLines) {
  // Two control-unit cards with 3 and 2 message lines.
  AddBoard(17);
  AddBoard(17);
  // The boards added so far are 50 and 51, and the multiplexer card added next is 52. The message
  // lines come to 3 + 2 = 5.
  ExecK("INSERT INTO QX417 (IdBoard, Messages) VALUES (50, 3), (51, 2)");
  // Multiplexer lines: two PCM, one Zol 3.5 kHz, one G.722, three LD; a
  // line of another style counts nowhere.
  AddBoard(15);
  struct Line {
    int style, frequency, bitRate, codec;
  };
  // The last line matches the three LD lines in everything but its style, so the style alone keeps
  // it out of the count.
  const Line lines[] = {{5, 3, 2, 1}, {5, 0, 1, 1}, {5, 0, 0, 2}, {5, 0, 1, 2},
                        {5, 0, 2, 2}, {5, 0, 2, 2}, {5, 0, 2, 2}, {1, 0, 2, 2}};
  int id = 100;
  for (const Line& l : lines) {
    // The same id is used for the kernel line and for the book line, which refers to it through
    // IdKernelLine.
    ExecK(QStringLiteral("INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, "
                         "IOType) VALUES (%1, 52, %1, %2, 1)")
              .arg(id)
              .arg(l.style));
    Exec(QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType, Codec, Frequency, "
                        "BitRate) VALUES (%1, %1, 'mpx', 1, %2, %3, %4)")
             .arg(id)
             .arg(l.codec)
             .arg(l.frequency)
             .arg(l.bitRate));
    ++id;
  }
  AddCodecCards(1);
  TfmBookDSP w(*book, inst.Kernel());
  w.btLoadMultiplexor->click();
  EXPECT_EQ(Shown(w), (TCodecLines{2, 1, 1 + 5, 3}));
  EXPECT_EQ(w.edTotal->value(), 7 + 5);
  // All twelve lines are concurrent, so each one counts in full: 22.71 + 27.24 + 4.34 + 6.26 =
  // 60.55.
  EXPECT_NEAR(w.Figures().Load, 3 * 7.57 + 6 * 4.54 + 4.34 + 2 * 3.13, 1e-9);
  EXPECT_EQ(w.lbTotalProc->text(), "12");
}

TEST_F(CodecWindow, ShowBookDSPAnswersWhetherItClosedWithOk) {
  SetRows("(5, 1, 1), (5, 2, 0), (5, 3, 0), (5, 4, 0), (5, 5, 1)");
  // Cancel has to come first: it expects the original PCM value 1, which the round with OK
  // replaces by 3.
  for (const bool ok : {false, true}) {
    OnNextModal([ok](QWidget* m) {
      auto* w = qobject_cast<TfmBookDSP*>(m);
      ASSERT_NE(w, nullptr);
      w->edPCM->setValue(3);
      (ok ? w->btOK : w->btCancel)->click();
    });
    EXPECT_EQ(ShowBookDSP(*book, inst.Kernel()), ok);
    EXPECT_EQ(Rows(), ok ? "1,3;2,0;3,0;4,0;5,1" : "1,1;2,0;3,0;4,0;5,1");
  }
}

}  // namespace
}  // namespace talmaro::test
