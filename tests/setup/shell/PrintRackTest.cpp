// The frame printout: where each card's lines go (rows, columns, pages,
// shared labels of stereo pairs), and the PDF of fixture frames read back
// with pdftotext: pages per card family, header and footer, the slot
// drawing, card and line labels, list columns, transport and GPIO pages,
// and a printout that fails says so; the books list's preview, opened at
// the top of its first page, prints what the PDF printout holds.

#include <gtest/gtest.h>

#include <QComboBox>

#include <QAbstractScrollArea>
#include <QAction>
#include <QDate>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/shell/PdfWords.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uPrintRACK.h"
#include "setup/shell/uTalmaroBooks.h"
#include "support/LogCapture.h"
#include "support/TestUtil.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {
namespace {

TPrintLine L(int number, int logic, const QString& name = QString()) {
  TPrintLine l;
  l.LineNumber = number;
  l.IdLogicLine = logic;
  l.PhysicName = QStringLiteral("P%1").arg(number);
  l.Name = name.isEmpty() ? QStringLiteral("Logic %1").arg(logic) : name;
  l.DisplayText = QStringLiteral("D%1").arg(logic);
  l.LevelGain = logic;
  return l;
}

TPrintBoard Card(int model, int inputs, int outputs) {
  TPrintBoard b;
  b.BoardModel = model;
  b.NumInputs = inputs;
  b.NumOutputs = outputs;
  return b;
}

// "line:block/row[+](label|-|pair)" for each row.
QStringList Describe(const std::vector<TAudioRow>& rows) {
  QStringList out;
  for (const TAudioRow& r : rows)
    out << QStringLiteral("%1:%2/%3%4%5")
               .arg(r.LineNumber)
               .arg(r.Block == 0 ? "IN" : "OUT")
               .arg(r.Row)
               .arg(r.Lower ? "+" : "")
               .arg(r.Label.isEmpty() ? "-"
                    : r.PairLabel     ? "pair"
                                      : "own");
  return out;
}

TEST(PrintRackRows, AudioLinesTakeTheirBlockRowAndSharedLabels) {
  struct Case {
    const char* what;
    TPrintBoard card;
    std::vector<TPrintLine> lines;
    QStringList expected;
  };
  const Case cases[] = {
      {"four-line card: a stereo pair labels its odd row only",
       Card(1, 4, 4),
       {L(1, 7), L(2, 7), L(3, 8), L(4, 9), L(5, 10), L(8, 11)},
       {"1:IN/1pair", "2:IN/2-", "3:IN/3own", "4:IN/4own", "5:OUT/1own", "8:OUT/4own"}},
      {"eight-line card: pairs share a row, the even line below",
       Card(2, 8, 8),
       {L(1, 7), L(2, 7), L(3, 8), L(4, 9), L(11, 10), L(12, 10), L(15, 12)},
       {"1:IN/1pair", "2:IN/1+-", "3:IN/2own", "4:IN/2+own", "11:OUT/2pair", "12:OUT/2+-", "15:OUT/4own"}},
      {"an even line then the next odd line of the same logic line are no pair",
       Card(2, 8, 8),
       {L(2, 7), L(3, 7)},
       {"2:IN/1+own", "3:IN/2own"}},
      {"a card without inputs numbers its outputs from 1",
       Card(5, 0, 8),
       {L(1, 7), L(2, 7), L(8, 9)},
       {"1:OUT/1pair", "2:OUT/1+-", "8:OUT/4+own"}},
      {"lines past the card's rows are left out", Card(2, 8, 8), {L(16, 7), L(17, 8)}, {"16:OUT/4+own"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(AudioRows(c.card, c.lines)), c.expected);
  }
  EXPECT_EQ(AudioRows(Card(1, 4, 4), {L(1, 3, QStringLiteral(" CD Player "))}).front().Label,
            QStringLiteral("CD Player, [D3], 3"));
}

// "block:title-left|title-right first..last" then "line@column/row:label-or-dash".
QStringList Describe(const std::vector<TListPage>& pages) {
  QStringList out;
  for (const TListPage& p : pages) {
    out << QStringLiteral("%1:%2 %3..%4|%5 %6..%7")
               .arg(p.Block)
               .arg(p.Title[0])
               .arg(p.First[0])
               .arg(p.Last[0])
               .arg(p.Title[1])
               .arg(p.First[1])
               .arg(p.Last[1]);
    for (const TListEntry& e : p.Entries)
      out << QStringLiteral("%1@%2/%3:%4")
                 .arg(e.LineNumber)
                 .arg(e.Column)
                 .arg(e.Row)
                 .arg(e.Label.isEmpty() ? QStringLiteral("-")
                      : e.PairLabel     ? QStringLiteral("pair")
                                        : QStringLiteral("own"));
  }
  return out;
}

TEST(PrintRackRows, ListPagesFollowTheBlocksOfEachFamily) {
  struct Case {
    const char* what;
    TCardPages family;
    TPrintBoard card;
    std::vector<TPrintLine> lines;
    QStringList expected;
  };
  const Case cases[] = {
      {"channel blocks: line 32 at the left bottom, 33 at the right top; a page per used block",
       TCardPages::ChannelBlocks,
       Card(14, 0, 0),
       {L(32, 1), L(33, 2), L(65, 3), L(66, 3), L(200, 4)},
       {"1:IN 1..32|IN 33..64", "32@0/31:own", "33@1/0:own", "2:OUT 65..96|OUT 97..128", "65@0/0:pair", "66@0/1:-",
        "4:OUT 193..224|OUT 225..256", "200@0/7:own"}},
      {"channel blocks of the link card: outputs from 1025",
       TCardPages::ChannelBlocks,
       Card(13, 0, 0),
       {L(1000, 1), L(1025, 2)},
       {"16:IN 961..992|IN 993..1024", "1000@1/7:own", "17:OUT 1025..1056|OUT 1057..1088", "1025@0/0:own"}},
      {"a card without used lines still gets its first page",
       TCardPages::ChannelBlocks,
       Card(113, 0, 0),
       {},
       {"1:IN 1..32|IN 33..64"}},
      {"MADI, 64 inputs: every block up to the last line, outputs from block 2",
       TCardPages::Madi,
       Card(11, 64, 64),
       {L(1, 1), L(130, 2)},
       {"1:IN 1..32|IN 33..64", "1@0/0:own", "2:OUT 65..96|OUT 97..128", "3:OUT 129..160|OUT 161..192", "130@0/1:own"}},
      {"MADI, 128 inputs: block 2 is still inputs",
       TCardPages::Madi,
       Card(12, 128, 128),
       {L(70, 1), L(129, 2)},
       {"1:IN 1..32|IN 33..64", "2:IN 65..96|IN 97..128", "70@0/5:own", "3:OUT 129..160|OUT 161..192", "129@0/0:own"}},
      {"E1-T1: inputs, outputs, then the data lines",
       TCardPages::E1T1,
       Card(15, 0, 0),
       {L(1, 1), L(65, 2), L(129, 3)},
       {"1:IN 1..32|IN 33..64", "1@0/0:own", "2:OUT 65..96|OUT 97..128", "65@0/0:own",
        "3:IN / OUT 129..160|IN / OUT 161..192", "129@0/0:own"}},
      {"Ethernet: one page; lines past 64 have no room",
       TCardPages::Ether,
       Card(16, 0, 0),
       {L(1, 1), L(64, 2), L(65, 3)},
       {"1:IN / OUT 1..32|IN / OUT 33..64", "1@0/0:own", "64@1/31:own"}},
      {"control unit: 1 to 16 on the left, from 25 on the right, 17 to 24 not printed",
       TCardPages::CuMd,
       Card(17, 0, 0),
       {L(1, 1), L(16, 2), L(17, 3), L(24, 4), L(25, 5), L(31, 6)},
       {"1:OUT 1..16|IN 17..32", "1@0/0:own", "16@0/15:own", "25@1/0:own", "31@1/6:own"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(ListPages(c.family, c.card, c.lines)), c.expected);
  }
}

TEST(PrintRackRows, ListTextsOfTheMultiplexerAndEthernetCards) {
  TPrintLine coded = L(1, 1, QStringLiteral("Codec"));
  coded.PhysicName = QStringLiteral("MX 1");
  coded.Codec = 1;
  coded.Frequency = 1;
  coded.BitRate = 2;
  TPrintLine narrow = coded;
  narrow.LineNumber = 2;
  narrow.Codec = 0;
  narrow.BitRate = 3;
  TPrintLine data = coded;
  data.LineNumber = 3;
  data.Codec = 0;
  data.BitRate = 384;
  const std::vector<TListPage> e1 = ListPages(TCardPages::E1T1, Card(15, 0, 0), {coded, narrow, data});
  ASSERT_EQ(e1.size(), 1u);
  ASSERT_EQ(e1[0].Entries.size(), 3u);
  EXPECT_EQ(e1[0].Entries[0].Text, QStringLiteral("MX 1, PCM 7.5Khz"));
  EXPECT_EQ(e1[0].Entries[1].Text, QStringLiteral("MX 1, Disabled"));
  EXPECT_EQ(e1[0].Entries[2].Text, QStringLiteral("MX 1, 384 kBits"));
  EXPECT_EQ(e1[0].Entries[0].Label, QStringLiteral("Codec, [D1], 1"));
  const std::vector<TListPage> ether = ListPages(TCardPages::Ether, Card(16, 0, 0), {data});
  EXPECT_EQ(ether[0].Entries[0].Text, QStringLiteral("MX 1, 384 kBits"));
  EXPECT_EQ(ether[0].Entries[0].Label, QStringLiteral("Codec, [D1]"));
}

// The printout's document name, which the print dialog proposes for its
// file: the frames and the book, without what a file name cannot hold.
TEST(PrintRackRows, DocumentNameNamesTheFramesAndTheBook) {
  const struct {
    QStringList frames;
    const char* book;
    const char* name;
  } cases[] = {
      {{"Demo Frame"}, "Demo Book", "Frame Demo Frame - Demo Book"},
      {{"Main", "Sub"}, "Book 2", "Frames Main, Sub - Book 2"},
      {{"A/B: 1.2"}, " x*y? ", "Frame A_B_ 1_2 - x_y_"},
      {{"Main"}, "", "Frame Main"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintoutName(c.frames, QString::fromLatin1(c.book)), QString::fromLatin1(c.name)) << c.name;
}

// --- printed frames --------------------------------------------------------------------------

class FramePrint : public ::testing::Test {
 public:
  void SetUp() override { fx.StartFrame(); }

  std::vector<PdfPage> Print(bool header = true) {
    TfmPrintRACK report(fx.inst.Engine());
    report.PrintFrameHeader = header;
    const QString file = dir.file(QStringLiteral("frames.pdf"));
    EXPECT_TRUE(report.PrintToPdf(file)) << report.LastError().toStdString();
    pages = report.PageCount();
    return ReadPdf(file);
  }
  // A kernel line of a board without lines of its own.
  void KernelLine(int idBoard, int number, int ioType, int style = 8) {
    fx.ExecK(
        QStringLiteral("INSERT INTO KernelPhysicalLine (IdBoard, LineNumber, LineStyle, IOType) VALUES (?, ?, ?, ?)"),
        {idBoard, number, style, ioType});
  }
  // The words of a page whose middle lies between two heights (inches).
  static std::vector<PdfWord> Between(const PdfPage& page, const QString& text, double top, double bottom) {
    std::vector<PdfWord> out;
    for (const PdfWord& w : page.Find(text))
      if ((w.y0 + w.y1) / 2 >= top && (w.y0 + w.y1) / 2 <= bottom) out.push_back(w);
    return out;
  }

  ConfigFixture fx;
  TempDir dir;
  int pages = 0;
};

TEST_F(FramePrint, EachAudioCardGetsItsPageUnderTheFrameDrawing) {
  const int ana = fx.AddBoard(1, 1);
  const int dig = fx.AddBoard(2, 2);
  fx.AddBoard(3, 20);  // a DSP card: neither drawn nor printed
  fx.AddLogicLine(QStringLiteral("CD Player"), 1,
                  {fx.AddPhysicLine(ana, 1, 1, QStringLiteral("ANA-IN-1")),
                   fx.AddPhysicLine(ana, 1, 2, QStringLiteral("ANA-IN-2"))},
                  QStringLiteral("CDPLAY"));
  fx.AddLogicLine(QStringLiteral("Mic Left"), 1, {fx.AddPhysicLine(ana, 1, 3, QStringLiteral("ANA-IN-3"))});
  fx.AddLogicLine(QStringLiteral("Mic Right"), 1, {fx.AddPhysicLine(ana, 1, 4, QStringLiteral("ANA-IN-4"))});
  fx.AddLogicLine(QStringLiteral("Transmitter"), 2,
                  {fx.AddPhysicLine(dig, 2, 3, QStringLiteral("DIG-OUT-3")),
                   fx.AddPhysicLine(dig, 2, 4, QStringLiteral("DIG-OUT-4"))},
                  QStringLiteral("TX"));
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET LevelGain = 6 WHERE Name = 'Transmitter'"));

  const std::vector<PdfPage> pdf = Print();
  ASSERT_EQ(pdf.size(), 2u);
  EXPECT_EQ(pages, 2);
  const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  for (size_t i = 0; i < pdf.size(); ++i) {
    SCOPED_TRACE(i);
    const PdfPage& page = pdf[i];
    EXPECT_NEAR(page.width, 11.5, 0.01);
    EXPECT_NEAR(page.height, 8.5, 0.01);
    // Header: the frame's name and the address it is reached at (one
    // controller: no cluster address) on the left, the program's name at
    // the right edge; footer: page and date.
    const QStringList lines = page.Lines();
    EXPECT_EQ(lines.first(), QStringLiteral("FRAME NAME: Fixture IP: 127.0.0.1 Talmaro"));
    EXPECT_NEAR(page.Find(QStringLiteral("FRAME")).front().x0, 0.4, 0.03);
    EXPECT_NEAR(page.Find(QStringLiteral("Talmaro")).front().x1, 10.41, 0.03);
    EXPECT_EQ(lines.last(), QStringLiteral("Page %1 Date %2").arg(i + 1).arg(today));
    EXPECT_GT(page.Find(QStringLiteral("Page")).front().y0, 7.5);
    EXPECT_NEAR(page.Find(today.split(QLatin1Char(' ')).last()).back().x1, 10.41, 0.03);
    // The slot drawing: 21 card slots and the two controller positions.
    EXPECT_EQ(Between(page, QStringLiteral("SLOT"), 0.9, 1.2).size(), 23u);
    // The controller positions, turned, with the frame's two addresses.
    EXPECT_EQ(page.Find(QStringLiteral("CONTROLLER")).size(), 2u);
    ASSERT_EQ(page.Find(QStringLiteral("IP:127.0.0.1")).size(), 1u);
    EXPECT_NEAR(page.Find(QStringLiteral("IP:127.0.0.1")).front().CenterX(), 1.2 + 0.75, 0.05);
    EXPECT_GT(page.Find(QStringLiteral("IP:127.0.0.1")).front().y0, 1.38);
    EXPECT_NEAR(page.Find(QStringLiteral("IP:0.0.0.0")).front().CenterX(), 0.4 + 0.75, 0.05);
    for (const auto& [text, centre] : std::vector<std::pair<QString, double>>{
             {"1", 10.2}, {"2", 9.8}, {"21", 2.2}, {"23/22", 1.4}, {"25/24", 0.6}}) {
      const std::vector<PdfWord> slot = Between(page, text, 0.9, 1.2);
      ASSERT_EQ(slot.size(), 1u) << text.toStdString();
      EXPECT_NEAR(slot[0].CenterX(), centre, 0.02) << text.toStdString();
    }
    // Cards: the analogue and the digital card, not the DSP card.
    const std::vector<PdfWord> cards = Between(page, QStringLiteral("CARD"), 1.2, 1.58);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_NEAR(cards[0].CenterX() + cards[1].CenterX(), 10.2 + 9.8, 0.04);
    EXPECT_EQ(Between(page, QStringLiteral("401"), 1.2, 1.58).size(), 1u);
    EXPECT_EQ(Between(page, QStringLiteral("A-4"), 1.2, 1.58).size(), 1u);
    EXPECT_EQ(Between(page, QStringLiteral("AES3"), 1.2, 1.58).size(), 1u);
    EXPECT_EQ(Between(page, QStringLiteral("Rj-45"), 1.58, 1.8).size(), 2u);
  }
  // The analogue card (four lines a side): the stereo pair has one label,
  // on the first line's row; the two single lines one each.
  const PdfPage& analogue = pdf[0];
  EXPECT_EQ(Between(analogue, QStringLiteral("IN"), 3.0, 3.6).size(), 1u);
  EXPECT_EQ(Between(analogue, QStringLiteral("OUT"), 5.0, 5.6).size(), 1u);
  EXPECT_EQ(analogue.Find(QStringLiteral("PAIR")).size(), 8u);
  ASSERT_EQ(analogue.Find(QStringLiteral("[CDPLAY],")).size(), 1u);
  EXPECT_NEAR(analogue.Find(QStringLiteral("[CDPLAY],")).front().y1, 3.0 + 0.17 + 0.05, 0.12);
  for (int n = 1; n <= 4; ++n) {
    const std::vector<PdfWord> name = analogue.Find(QStringLiteral("ANA-IN-%1").arg(n));
    ASSERT_EQ(name.size(), 1u) << n;
    EXPECT_NEAR(name[0].x0, 3.73, 0.02);
    EXPECT_NEAR(name[0].y0, 3.0 + 0.5 * (n - 1) + 0.03, 0.06) << n;
  }
  EXPECT_TRUE(analogue.Has(QStringLiteral("Mic Left, [MIC LEF], 24")));
  EXPECT_TRUE(analogue.Has(QStringLiteral("Mic Right, [MIC RIG], 24")));
  EXPECT_NEAR(analogue.Find(QStringLiteral("Mic")).front().x0, 6.93, 0.02);
  // The digital card (eight a side): outputs 3 and 4 share row 2 of OUT, the
  // even line 0.18 lower, under one label.
  const PdfPage& digital = pdf[1];
  const PdfWord out3 = digital.Find(QStringLiteral("DIG-OUT-3")).front();
  const PdfWord out4 = digital.Find(QStringLiteral("DIG-OUT-4")).front();
  EXPECT_NEAR(out3.y0, 5.5 + 0.03, 0.06);
  EXPECT_NEAR(out4.y0 - out3.y0, 0.18, 0.01);
  EXPECT_EQ(digital.Find(QStringLiteral("Transmitter,")).size(), 1u);
  EXPECT_TRUE(digital.Has(QStringLiteral("Transmitter, [TX], 6")));
  EXPECT_EQ(Between(digital, QStringLiteral("402"), 1.2, 1.58).size(), 1u);
  EXPECT_TRUE(digital.Find(QStringLiteral("[CDPLAY],")).empty());
}

TEST_F(FramePrint, WithoutTheHeaderOptionTheFrameLineIsLeftOut) {
  fx.AddBoard(1, 1);
  const std::vector<PdfPage> pdf = Print(false);
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_EQ(pdf[0].Lines().first(), QStringLiteral("Talmaro"));
}

TEST_F(FramePrint, ControllersBackupCardsAndTwoSlotCards) {
  fx.ExecK(QStringLiteral("UPDATE BoardModel SET NumSlots = 2 WHERE IdBoardModel = 9"));
  const int first = fx.AddBoard(42, 30);
  fx.AddBoard(42, 30);
  fx.AddBoard(5, 9);
  fx.AddBoard(21, 9);
  const int backup = fx.AddBoard(8, 2);
  fx.ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
  const int gpi = fx.ValueB(QStringLiteral("SELECT IdIOResource FROM IOResources WHERE IdBoard = ? AND IOType = 1 "
                                           "AND IONumber = 2"),
                            {first})
                      .toInt();
  const int numGpi = fx.ValueB(QStringLiteral("SELECT NumGPI FROM BoardModel WHERE IdBoardModel = 30")).toInt();
  const int gpo = fx.ValueB(QStringLiteral("SELECT IdIOResource FROM IOResources WHERE IdBoard = ? AND IOType = 2 "
                                           "AND IONumber = ?"),
                            {first, numGpi + 1})
                      .toInt();
  fx.ExecB(QStringLiteral("INSERT INTO LogicIOResources (Name, IdIOResource) VALUES ('Door', ?), ('Lamp', ?)"),
           {gpi, gpo});

  // A page for each two-slot card and each controller, by slot; none for
  // the backup card.
  const std::vector<PdfPage> pdf = Print();
  ASSERT_EQ(pdf.size(), 4u);
  const PdfPage& page = pdf[0];
  // Two-slot card at slot 5: one double position "6/5"; at 21: one wide.
  EXPECT_EQ(Between(page, QStringLiteral("6/5"), 0.9, 1.2).size(), 1u);
  EXPECT_TRUE(Between(page, QStringLiteral("6"), 0.9, 1.2).empty());
  EXPECT_EQ(Between(page, QStringLiteral("21"), 0.9, 1.2).size(), 1u);
  EXPECT_TRUE(Between(page, QStringLiteral("22/21"), 0.9, 1.2).empty());
  EXPECT_EQ(Between(page, QStringLiteral("SLOT"), 0.9, 1.2).size(), 22u);
  // Cards drawn: the controllers at positions 22 and 24, the two-slot
  // cards, the backup card.
  std::vector<double> centres;
  for (const PdfWord& w : Between(page, QStringLiteral("CARD"), 1.2, 1.58)) centres.push_back(w.CenterX());
  std::sort(centres.begin(), centres.end());
  const std::vector<double> expected = {0.6, 1.4, 2.2, 7.4, 8.2};
  ASSERT_EQ(centres.size(), expected.size());
  for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(centres[i], expected[i], 0.02) << i;
  // Two-slot and eight-line cards: eight pins per block.
  const PdfPage& wide = pdf[0];
  EXPECT_EQ(wide.Find(QStringLiteral("PAIR")).size(), 0u);
  EXPECT_TRUE(wide.Has(QStringLiteral("[ 8 ]")));
  // The first controller's page: GPI and GPO boxes with the book's names,
  // GPOs numbered from 1.
  const PdfPage& controller = pdf[2];
  EXPECT_EQ(Between(controller, QStringLiteral("GPI"), 7.0, 7.56).size(), 1u);
  EXPECT_EQ(Between(controller, QStringLiteral("GPO"), 7.0, 7.56).size(), 1u);
  const PdfWord door = controller.Find(QStringLiteral("Door")).front();
  EXPECT_GT(door.x0, 1.5 + 0.56);
  EXPECT_LT(door.x1, 5.5);
  EXPECT_NEAR(door.y1, 7.24, 0.05);
  const PdfWord lamp = controller.Find(QStringLiteral("Lamp")).front();
  EXPECT_GT(lamp.x0, 6.0 + 0.56);
  EXPECT_NEAR(lamp.y1, 7.12, 0.05);
  EXPECT_TRUE(controller.Has(QStringLiteral("1 Lamp")));
  EXPECT_TRUE(controller.Has(QStringLiteral("2 Door")));
  EXPECT_TRUE(pdf[3].Find(QStringLiteral("Door")).empty());
  EXPECT_EQ(Between(pdf[3], QStringLiteral("GPO"), 7.0, 7.56).size(), 1u);
}

TEST_F(FramePrint, TransportCardListsTheFrameOrItsChannelBlocks) {
  fx.AddBoard(1, 1);
  fx.AddBoard(2, 2);
  const int aoip = fx.AddBoard(4, 14);
  fx.ExecK(QStringLiteral("BEGIN"));
  for (int n = 1; n <= 64; ++n) KernelLine(aoip, n, 1);
  for (int n = 65; n <= 128; ++n) KernelLine(aoip, n, 2);
  fx.ExecK(QStringLiteral("COMMIT"));
  fx.AddLogicLine(QStringLiteral("Net 32"), 1, {fx.AddPhysicLine(aoip, 1, 32, QStringLiteral("AOIP-32"))});
  fx.AddLogicLine(QStringLiteral("Net 33"), 1, {fx.AddPhysicLine(aoip, 1, 33, QStringLiteral("AOIP-33"))});
  fx.AddLogicLine(QStringLiteral("Net Out"), 2, {fx.AddPhysicLine(aoip, 2, 1, QStringLiteral("AOIP-65"))});

  // Transport mode off: a page for each block of 64 used lines.
  fx.ExecK(QStringLiteral("UPDATE QX414 SET TransportMode = 0 WHERE IdBoard = ?"), {aoip});
  std::vector<PdfPage> pdf = Print();
  ASSERT_EQ(pdf.size(), 4u);
  const PdfPage& in = pdf[2];
  EXPECT_TRUE(in.Has(QStringLiteral("IN [ 1 . . 32 ] IN [ 33 . . 64 ]")));
  const PdfWord line32 = in.Find(QStringLiteral("AOIP-32")).front();
  const PdfWord line33 = in.Find(QStringLiteral("AOIP-33")).front();
  EXPECT_NEAR(line32.x0, 0.7, 0.02);
  EXPECT_NEAR(line33.x0, 5.9, 0.02);
  EXPECT_NEAR(line33.y1, 3.11, 0.04);
  EXPECT_NEAR(line32.y1, 3.11 + 31 * 0.14, 0.04);
  EXPECT_NEAR(in.Find(QStringLiteral("Net")).front().x0, line32.x0 + 2.4, 0.02);
  EXPECT_TRUE(in.Has(QStringLiteral("32 AOIP-32")));
  EXPECT_TRUE(in.Has(QStringLiteral("64")));
  const PdfPage& out = pdf[3];
  EXPECT_TRUE(out.Has(QStringLiteral("OUT [ 65 . . 96 ] OUT [ 97 . . 128 ]")));
  EXPECT_TRUE(out.Has(QStringLiteral("65 AOIP-65")));

  // Transport mode on: one page listing the frame's other cards, digital
  // cards first.
  fx.ExecK(QStringLiteral("UPDATE QX414 SET TransportMode = -1 WHERE IdBoard = ?"), {aoip});
  pdf = Print();
  ASSERT_EQ(pdf.size(), 3u);
  const QStringList lines = pdf[2].Lines();
  const int digital = lines.indexOf(QStringLiteral("AES3 [SLOT-2], CARD 42, AES3"));
  const int analogue = lines.indexOf(QStringLiteral("A-4 [SLOT-1], CARD 41, A-4"));
  ASSERT_GE(digital, 0) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(analogue, digital + 1);
  EXPECT_FALSE(pdf[2].Has(QStringLiteral("[SLOT-4]")));
  EXPECT_NEAR(pdf[2].Find(QStringLiteral("[SLOT-2],")).front().x0, 1.7, 0.02);
}

TEST_F(FramePrint, ACardWithoutItsSettingsRowIsNotInTransportMode) {
  const int link = fx.AddBoard(4, 13);
  fx.ExecK(QStringLiteral("DELETE FROM QX413 WHERE IdBoard = ?"), {link});
  const std::vector<PdfPage> pdf = Print();
  ASSERT_EQ(pdf.size(), 1u);
  EXPECT_TRUE(pdf[0].Has(QStringLiteral("IN [ 1 . . 32 ] IN [ 33 . . 64 ]")));
}

TEST_F(FramePrint, MadiCardsAndABookWithoutLogicLines) {
  fx.AddBoard(1, 11);
  fx.AddBoard(2, 1);
  fx.AddBoard(3, 17);
  const std::vector<PdfPage> pdf = Print();
  // MADI: its first block only; the analogue card its blocks without rows;
  // the control unit its one page.
  ASSERT_EQ(pdf.size(), 3u);
  EXPECT_TRUE(pdf[0].Has(QStringLiteral("IN [ 1 . . 32 ] IN [ 33 . . 64 ]")));
  EXPECT_FALSE(Between(pdf[0], QStringLiteral("S-MADI"), 1.2, 1.58).empty());
  EXPECT_EQ(pdf[1].Find(QStringLiteral("PAIR")).size(), 8u);
  EXPECT_EQ(Between(pdf[1], QStringLiteral("OUT"), 5.0, 5.6).size(), 1u);
  EXPECT_TRUE(pdf[2].Has(QStringLiteral("OUT [ 1 . . 16 ] IN [ 17 . . 32 ]")));
}

TEST_F(FramePrint, FramesComeByNameEachWithItsHeader) {
  fx.AddBoard(1, 1);
  fx.ExecK(QStringLiteral(
      "INSERT INTO Rack (NAME, IP1, IP2, ClusterIP) VALUES ('Annex', '10.0.0.9', '0.0.0.0', '10.0.0.8')"));
  const std::vector<PdfPage> pdf = Print();
  // The second frame has no cards: its drawing alone.
  ASSERT_EQ(pdf.size(), 2u);
  EXPECT_EQ(pdf[0].Lines().first(), QStringLiteral("FRAME NAME: Annex IP: 10.0.0.8 Talmaro"));
  EXPECT_TRUE(Between(pdf[0], QStringLiteral("CARD"), 1.2, 1.58).empty());
  EXPECT_EQ(pdf[1].Lines().first(), QStringLiteral("FRAME NAME: Fixture IP: 127.0.0.1 Talmaro"));
  EXPECT_TRUE(pdf[1].Has(QStringLiteral("Page 2")));
}

// Where a page's texts clash: two texts whose ink overlaps, a line drawn
// through a text's ink, a text outside the page's printable part.
QStringList Clashes(const TPrintedPage& page) {
  QStringList out;
  const auto name = [](const TPrintedText& t) { return QStringLiteral("\"%1\"").arg(t.Text); };
  // Two texts keep a hundredth of an inch apart; a line may touch a text's
  // ink but not enter it.
  const auto outer = [](const QRectF& r) { return r.adjusted(-0.005, -0.005, 0.005, 0.005); };
  for (size_t i = 0; i < page.Texts.size(); ++i) {
    const TPrintedText& a = page.Texts[i];
    if (!QRectF(0.3, 0.6, 10.2, 7.2).contains(a.Box)) out << name(a) + " off the printable part";
    for (size_t j = i + 1; j < page.Texts.size(); ++j)
      if (outer(a.Box).intersects(outer(page.Texts[j].Box))) out << name(a) + " over " + name(page.Texts[j]);
    const QRectF box = a.Box.adjusted(0.001, 0.001, -0.001, -0.001);
    for (const QLineF& l : page.Lines) {
      bool crossed = box.contains(l.p1()) || box.contains(l.p2());
      const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                               {box.topRight(), box.bottomRight()},
                               {box.bottomRight(), box.bottomLeft()},
                               {box.bottomLeft(), box.topLeft()}};
      for (const QLineF& e : edges) crossed = crossed || l.intersects(e) == QLineF::BoundedIntersection;
      if (crossed)
        out << name(a) + QStringLiteral(" crossed by the line %1,%2 - %3,%4")
                             .arg(l.x1(), 0, 'f', 2)
                             .arg(l.y1(), 0, 'f', 2)
                             .arg(l.x2(), 0, 'f', 2)
                             .arg(l.y2(), 0, 'f', 2);
    }
  }
  return out;
}

// Every kind of page with texts as long as the book and the kernel hold
// them: no text overlaps another or is crossed by a line, and each is read
// back whole from the PDF.
TEST_F(FramePrint, NoTextIsCrossedOrCut) {
  fx.ExecK(QStringLiteral("UPDATE BoardModel SET NumSlots = 2 WHERE IdBoardModel = 9"));
  fx.ExecK(QStringLiteral("UPDATE Rack SET NAME = 'Studio Centre Main Frame', IP2 = '127.0.0.2'"));
  const int mic = fx.AddBoard(1, 3);
  const int aes = fx.AddBoard(2, 2);
  fx.AddBoard(3, 243);
  const int madi = fx.AddBoard(4, 11);
  fx.AddBoard(8, 9);
  fx.AddBoard(21, 1);
  const int controller = fx.AddBoard(42, 30);
  fx.AddBoard(42, 30);
  const QString name30 = QStringLiteral("Presenter microphone left side");
  QStringList wanted = {QStringLiteral("FRAME NAME: Studio Centre Main Frame IP: 127.0.0.1")};
  const auto line = [&](int board, int io, int nth, const QString& physic, const QString& logic, const char* display,
                        int gain) {
    const int id = fx.AddLogicLine(logic, io, {fx.AddPhysicLine(board, io, nth, physic)}, QString::fromLatin1(display));
    fx.ExecB(QStringLiteral("UPDATE LogicLines SET LevelGain = ? WHERE IdLogicLine = ?"), {gain, id});
    wanted << physic << QStringLiteral("%1, [%2], %3").arg(logic, QString::fromLatin1(display)).arg(gain);
    return id;
  };
  line(mic, 1, 1, QStringLiteral("MICROPHONE-INPUT-STUDIO-ONE-01"), name30, "PRESMIC", -24);
  line(mic, 1, 2, QStringLiteral("MIC-2"), QStringLiteral("Guest"), "GUEST", 0);
  line(mic, 2, 4, QStringLiteral("HEADPHONES-OUTPUT-CONTROL-ROOM"), QStringLiteral("Headphones control room feed"),
       "HPCR", 12);
  // The digital card: a stereo pair, then two lines of their own.
  const int pair = fx.AddLogicLine(QStringLiteral("Transmitter programme feed one"), 2,
                                   {fx.AddPhysicLine(aes, 2, 1, QStringLiteral("AES-OUTPUT-TRANSMITTER-LEFT-01")),
                                    fx.AddPhysicLine(aes, 2, 2, QStringLiteral("AES-OUTPUT-TRANSMITTER-RIGHT-2"))},
                                   QStringLiteral("TXFEED1"));
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET LevelGain = 6 WHERE IdLogicLine = ?"), {pair});
  wanted << "AES-OUTPUT-TRANSMITTER-LEFT-01"
         << "AES-OUTPUT-TRANSMITTER-RIGHT-2"
         << "Transmitter programme feed one, [TXFEED1], 6";
  line(aes, 1, 3, QStringLiteral("AES-INPUT-SATELLITE-RECEIVER-3"), QStringLiteral("Satellite receiver channel 3"),
       "SATREC3", -6);
  line(aes, 1, 4, QStringLiteral("AES-INPUT-SATELLITE-RECEIVER-4"), QStringLiteral("Satellite receiver channel 4"),
       "SATREC4", -6);
  line(madi, 1, 32, QStringLiteral("MADI-INPUT-CHANNEL-THIRTY-TWO"), QStringLiteral("Remote studio contribution 32"),
       "REM32", 3);
  line(madi, 1, 33, QStringLiteral("MADI-INPUT-CHANNEL-THIRTYTHREE"), QStringLiteral("Remote studio contribution 33"),
       "REM33", 3);
  // The controller's inputs and outputs, named as long as the book allows.
  const int numGpi = fx.ValueB(QStringLiteral("SELECT NumGPI FROM BoardModel WHERE IdBoardModel = 30")).toInt();
  const QSqlDatabase book = fx.inst.Engine().ConnBook();
  QSqlQuery gpios = OpenSql(book,
                            QStringLiteral("SELECT IdIOResource, IOType, IONumber FROM IOResources "
                                           "WHERE IdBoard = ? ORDER BY IOType, IONumber"),
                            {controller});
  QVariantList resources;
  while (gpios.next()) resources << gpios.value(0);
  gpios.finish();
  for (int i = 0; i < resources.size(); ++i) {
    const QString gpio = QStringLiteral("Studio door %1 red light on air").arg(i + 1).left(30);
    fx.ExecB(QStringLiteral("INSERT INTO LogicIOResources (Name, IdIOResource) VALUES (?, ?)"), {gpio, resources[i]});
    wanted << gpio;
  }
  ASSERT_GT(numGpi, 0);

  TfmPrintRACK report(fx.inst.Engine());
  report.PrintFrameHeader = true;
  std::vector<TPrintedPage> layout;
  report.Layout = &layout;
  const QString file = dir.file(QStringLiteral("frames.pdf"));
  ASSERT_TRUE(report.PrintToPdf(file)) << report.LastError().toStdString();
  ASSERT_EQ(layout.size(), size_t(report.PageCount()));
  QStringList clashes;
  for (size_t i = 0; i < layout.size(); ++i)
    for (const QString& clash : Clashes(layout[i])) clashes << QStringLiteral("page %1: %2").arg(i + 1).arg(clash);
  EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();

  // Read back, every name and label is there whole, each text of the slot
  // drawing too.
  const std::vector<PdfPage> pdf = ReadPdf(file);
  ASSERT_EQ(pdf.size(), layout.size());
  const auto printed = [&](const QString& text) {
    return std::any_of(pdf.begin(), pdf.end(), [&](const PdfPage& p) { return p.Has(text); });
  };
  for (const QString& text : wanted) EXPECT_TRUE(printed(text)) << text.toStdString();
  for (const char* text : {"23/22", "25/24", "9/8", "MIC-HP", "AES3", "MIC", "S-MADI", "A-8", "A-4", "IP:127.0.0.1",
                           "IP:127.0.0.2", "CONTROLLER"})
    EXPECT_FALSE(Between(pdf[0], QString::fromLatin1(text), 0.9, 2.4).empty()) << text;
}

TEST_F(FramePrint, AFailedPrintoutSaysWhyAndIsLogged) {
  fx.AddBoard(1, 1);
  struct Case {
    const char* what;
    std::function<QString(FramePrint&)> prepare;  // the file to print to
  };
  const Case cases[] = {
      {"a folder that does not exist", [](FramePrint& t) { return t.dir.file(QStringLiteral("missing/frames.pdf")); }},
      {"a damaged book",
       [](FramePrint& t) {
         t.fx.ExecB(QStringLiteral("DROP TABLE PLLayers"));
         return t.dir.file(QStringLiteral("frames.pdf"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const QString file = c.prepare(*this);
    TfmPrintRACK report(fx.inst.Engine());
    EXPECT_FALSE(report.PrintToPdf(file));
    EXPECT_FALSE(report.LastError().isEmpty());
    ASSERT_FALSE(LogCapture::Warnings("talmaro.setup").isEmpty());
    EXPECT_TRUE(LogCapture::Warnings("talmaro.setup").last().contains(report.LastError()));
  }
}

// --- "Print" in the books list -------------------------------------------------------------------

class BooksListPrint : public SetupTest {
 public:
  TfmTalmaroBooks* Open() {
    Start();
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBooks));
    return qobject_cast<TfmTalmaroBooks*>(window->Module());
  }
  // Presses "Print" and, once the preview has its pages, notes them and
  // closes it; with PrintTo set, prints from the preview instead, as its
  // own "Print" does (the print dialog answered with the file PrintTo).
  void PressPrint(TfmTalmaroBooks* list) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible()) {
          printDialogs++;
          dialog->accept();
          continue;
        }
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        if (!preview || !preview->isVisible() || printing) continue;
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        // Given its time to take its opening zoom.
        if (view && view->zoomMode() != QPrintPreviewWidget::CustomZoom && ++polls < 500) continue;
        for (QComboBox* box : preview->findChildren<QComboBox*>())
          if (box->isEditable() && box->currentText().endsWith(QLatin1Char('%'))) zoomText = box->currentText();
        for (QAction* a : preview->findChildren<QAction*>())
          if (a->isCheckable() && a->isChecked() && a->text().startsWith(QStringLiteral("Fit")))
            fitsShownPressed << a->text();
        previewTitle = preview->windowTitle();
        previewDocName = preview->printer()->docName();
        previewPages = view ? view->pageCount() : -1;
        maximised = preview->isMaximized();
        if (auto* pages = view ? view->findChild<QAbstractScrollArea*>() : nullptr) {
          const QScrollBar* bar = pages->verticalScrollBar();
          scrolls = bar->maximum() > bar->minimum();
          atTop = bar->value() == bar->minimum();
        }
        if (PrintTo.isEmpty()) {
          preview->reject();
          continue;
        }
        // The preview's own "Print", with the file chosen as the user
        // would in the print dialog.
        QAction* print = nullptr;
        for (QAction* a : preview->findChildren<QAction*>())
          if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Print")) print = a;
        if (!print) {
          ADD_FAILURE() << "the preview has no Print";
          preview->reject();
          continue;
        }
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(PrintTo);
        printing = true;
        QTimer::singleShot(0, print, &QAction::trigger);
      }
    });
    poll.start();
    list->ToolButton1->click();
  }

  QString PrintTo;
  bool printing = false;
  int printDialogs = 0;
  int polls = 0;
  QString zoomText;
  QStringList fitsShownPressed;  // the "Fit ..." buttons shown pressed
  QString previewTitle;
  QString previewDocName;
  int previewPages = -1;
  bool maximised = false;
  bool scrolls = false;
  bool atTop = false;
};

TEST_F(BooksListPrint, PrintPreviewsEveryFrameWithTheCurrentBook) {
  TfmTalmaroBooks* list = Open();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->ToolButton1->isEnabled());
  EXPECT_EQ(list->ToolButton1->text(), QStringLiteral("Print"));
  const int book = list->CurrentBookId();
  session->Engine->OpenBook(-1);
  PressPrint(list);
  EXPECT_EQ(previewTitle, QStringLiteral("Report Preview"));
  // The print job's title.
  EXPECT_EQ(previewDocName, QStringLiteral("ReportPrinter Report"));
  EXPECT_TRUE(maximised);
  // It opens at 75.4 % of the page's size, and its zoom box says so, at
  // the top of the first page.
  EXPECT_EQ(zoomText.remove(QLatin1Char(' ')), QStringLiteral("75.4%"));
  // No fitting button says otherwise.
  EXPECT_EQ(fitsShownPressed, QStringList());
  EXPECT_TRUE(scrolls);
  EXPECT_TRUE(atTop);
  // The demo frame: the analogue, digital, microphone and MADI cards.
  EXPECT_GE(previewPages, 4);
  EXPECT_TRUE(Messages().empty());
  // The book stays open.
  EXPECT_EQ(session->Engine->OpenBookId, book);
}

// What the preview's own "Print" puts on paper is the printout itself:
// every text where the 600-dots-an-inch PDF has it and as wide. Printed at
// the screen's 96 dots an inch, glyphs sit on a 1/96-inch grid and a line
// of small text is some 4 % narrower: words end up to 0.06 inch away and
// 3 % narrower or wider. At the printer's own resolution they stay within
// what the 600-dots grid of the PDF itself rounds (0.02 inch, 1.5 %).
TEST_F(BooksListPrint, PrintingFromThePreviewMatchesThePrintout) {
  TfmTalmaroBooks* list = Open();
  ASSERT_TRUE(list);
  TempDir dir;
  PrintTo = dir.file(QStringLiteral("preview.pdf"));
  PressPrint(list);
  EXPECT_EQ(printDialogs, 1);
  EXPECT_TRUE(Messages().empty());
  const std::vector<PdfPage> printed = ReadPdf(PrintTo);

  TfmPrintRACK report(*session->Engine);
  report.PrintFrameHeader = true;
  const QString reference = dir.file(QStringLiteral("printout.pdf"));
  ASSERT_TRUE(report.PrintToPdf(reference)) << report.LastError().toStdString();
  const std::vector<PdfPage> expected = ReadPdf(reference);
  ASSERT_GE(expected.size(), 4u);
  ASSERT_EQ(printed.size(), expected.size());
  for (size_t p = 0; p < expected.size(); ++p) {
    SCOPED_TRACE(p + 1);
    ASSERT_EQ(printed[p].words.size(), expected[p].words.size());
    for (const PdfWord& b : expected[p].words) {
      // The same text nearest to where the printout has it (words on one
      // line may be read back in another order).
      const PdfWord* a = nullptr;
      double nearest = 0;
      for (const PdfWord& w : printed[p].words) {
        const double d = std::abs(w.x0 - b.x0) + std::abs(w.y0 - b.y0);
        if (w.text == b.text && (!a || d < nearest)) {
          a = &w;
          nearest = d;
        }
      }
      ASSERT_TRUE(a) << b.text.toStdString();
      EXPECT_NEAR(a->x0, b.x0, 0.03) << b.text.toStdString();
      EXPECT_NEAR(a->y0, b.y0, 0.03) << b.text.toStdString();
      // Widths of words along the line (a turned word's box is its height).
      const double width = b.x1 - b.x0;
      if (width > 0.1 && b.y1 - b.y0 < width) {
        EXPECT_NEAR(a->x1 - a->x0, width, 0.022 * width) << b.text.toStdString();
      }
    }
  }
}

TEST_F(BooksListPrint, APrintoutThatFailsSaysSo) {
  TfmTalmaroBooks* list = Open();
  ASSERT_TRUE(list);
  session->Engine->OpenBook(list->CurrentBookId());
  ExecSql(session->Engine->ConnBook(), QStringLiteral("DROP TABLE PLLayers"));
  LogCapture log;
  PressPrint(list);
  const std::vector<ShownDialog> shown = Messages();
  // (Opening the damaged book again has its own messages first.)
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().type, MsgDlgType::Error);
  EXPECT_TRUE(shown.back().text.startsWith(QStringLiteral("The frames could not be printed.")));
  EXPECT_TRUE(shown.back().text.contains(QStringLiteral("PLLayers")));
  EXPECT_FALSE(LogCapture::Warnings("talmaro.setup").isEmpty());
}

}  // namespace
}  // namespace talmaro::test
