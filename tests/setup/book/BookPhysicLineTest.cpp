// The rules of the physical line editor: gains by microphone and direction,
// the band width sums of multiplexer and data lines, the QX418 codecs and
// the line-style rule.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "setup/book/uBookPhysicLine.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

TEST(PhysicLineRules, GainsAndLimits) {
  struct GainCase {
    bool mic;
    int ioType;
    int gain;
    bool locked;
  };
  for (const GainCase& c :
       std::vector<GainCase>{{true, 2, 52, true}, {true, 1, 40, false}, {false, 2, 24, false}, {false, 1, 24, false}}) {
    EXPECT_EQ(KernelLineGain(c.mic, c.ioType), c.gain);
    EXPECT_EQ(GainLocked(c.mic, c.ioType), c.locked);
  }
  EXPECT_EQ(MultiplexLinkLimit(0), 1984);
  EXPECT_EQ(MultiplexLinkLimit(1), 1536);
  EXPECT_EQ(MultiplexLinkLimit(2), 1536);
  EXPECT_EQ(MultiplexLinkLimit(3), 0);
  EXPECT_EQ(MultiplexLinkLimit(-1), 0);
  for (const auto& [in, out] : std::vector<std::pair<int, int>>{{0, 0}, {1, 64}, {64, 64}, {1952, 1984}, {2016, 2048}})
    EXPECT_EQ(RoundUpTo64(in), out) << in;
}

TEST(PhysicLineRules, LineStyleOfAStoredLine) {
  struct Case {
    int openingStyle, openingBoard, newStyle, newBoard;
    bool allowed;
  };
  const std::vector<Case> cases{
      {0, 0, 5, 3, true},                                             // a new line takes any kernel line
      {1, 2, 1, 7, true},                                             // audio to audio on another board
      {5, 3, 5, 3, true},                                             // multiplexer line on the same board
      {5, 3, 5, 4, false},                                            // ... not on another board
      {5, 3, 1, 3, false},                                            // ... nor to another style
      {6, 3, 6, 3, true},  {6, 3, 5, 3, false}, {1, 2, 5, 3, false},  // audio onto a multiplexer line
      {1, 2, 6, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineStyleChangeAllowed(c.openingStyle, c.openingBoard, c.newStyle, c.newBoard), c.allowed)
        << c.openingStyle << " " << c.openingBoard << " " << c.newStyle << " " << c.newBoard;
}

// A multiplexer card (board 1, QX415) linked to a data card (board 2,
// QX416), a QX418 card (board 3) and a QX416 card on its own (board 4).
class PhysicLineBandwidth : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 2, 15), (2, 1, 3, 16), "
        "(3, 1, 4, 18), (4, 1, 5, 16)");
    CardRow("QX415", {"IdBoard", "Link", "QX416Link", "MaxBitRate"}, {"1", "0", "2", "1920"});
    CardRow("QX416", {"IdBoard", "MaxBitRate"}, {"4", "512"});
    CardRow("QX418", {"IdBoard"}, {"3"});
  }
  // A card row with these values; every other required column 0.
  void CardRow(const QString& table, QStringList columns, QStringList values) {
    QSqlQuery q = OpenSql(Kernel(), "PRAGMA table_info(" + table + ")");
    while (q.next()) {
      const QString name = q.value(1).toString();
      if (q.value(3).toInt() != 0 && !columns.contains(name, Qt::CaseInsensitive)) {
        columns << name;
        values << "0";
      }
    }
    ExecK(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), values.join(',')));
  }
  // A link type the kernel does not know is written all the same.
  void Link(int link) {
    ExecK("PRAGMA foreign_keys = OFF");
    ExecK(QString("UPDATE QX415 SET Link = %1 WHERE IdBoard = 1").arg(link));
    ExecK("PRAGMA foreign_keys = ON");
  }
  // A physical line on a new kernel line of the board.
  int Line(int board, int style, int ioType, int codec, int frequency, int bitRate, bool blocked = false) {
    const int id = next_++;
    ExecSql(Kernel(),
            "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
            "VALUES (?, ?, ?, ?, ?)",
            {id, board, id, style, ioType});
    ExecSql(Book(),
            "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType, Blocked, Codec, Frequency, BitRate) "
            "VALUES (?, ?, 'l', ?, ?, ?, ?, ?)",
            {id, id, ioType, blocked ? -1 : 0, codec, frequency, bitRate});
    return id;
  }
  int next_ = 100;
};

TEST_F(PhysicLineBandwidth, MultiplexSumsRoundedToTheLink) {
  // Outputs: 1152 + 768 = 1920 besides the edited line; a blocked line and
  // a disabled one do not count, nor do the inputs.
  const int own = Line(1, 5, 2, 0, 0, 0);
  Line(1, 5, 2, 1, 4, 3);
  Line(1, 5, 2, 1, 4, 2);
  Line(1, 5, 2, 1, 4, 3, true);
  Line(1, 5, 2, 0, 4, 3);
  Line(1, 5, 1, 1, 4, 3);
  struct Case {
    const char* what;
    int codec, frequency, bitRate;
    int link;
    bool passes;
  };
  const std::vector<Case> cases{
      {"1920 + 32 = 1952 rounds to 1984", 1, 0, 0, 0, true},
      {"1920 + 96 = 2016 rounds to 2048", 1, 2, 0, 0, false},
      {"the line disabled: 1920", 0, 4, 3, 0, true},
      {"1920 on a T1 link", 0, 0, 0, 1, false},
      {"unknown link", 0, 0, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Link(c.link);
    // The line's stored codec is replaced by the chosen one.
    EXPECT_EQ(CheckMultiplexBandwidth(Book(), own, 2, 1, c.codec, c.frequency, c.bitRate), c.passes);
  }
  // A new line counts its chosen codec on top; the first input data line's
  // bit rate is added.
  Link(0);
  EXPECT_TRUE(CheckMultiplexBandwidth(Book(), -1, 2, 1, 0, 0, 0));
  Line(1, 6, 1, 0, 0, 64);
  EXPECT_FALSE(CheckMultiplexBandwidth(Book(), -1, 2, 1, 1, 2, 0));  // 1920 + 96 + 64
  EXPECT_TRUE(CheckMultiplexBandwidth(Book(), own, 2, 1, 0, 0, 0));  // 1920 + 64
}

TEST_F(PhysicLineBandwidth, DataLineWithinCardAndLink) {
  // Inputs 768 + 128 = 896, outputs 768 + 192 + 32 = 992.
  Line(1, 5, 1, 1, 4, 2);
  Line(1, 5, 1, 1, 3, 0);
  Line(1, 5, 2, 1, 4, 2);
  Line(1, 5, 2, 1, 2, 1);
  Line(1, 5, 2, 1, 0, 0);
  struct Case {
    int board, bitRate, link;
    bool passes;
  };
  const std::vector<Case> cases{
      {2, 640, 1, false},                    // 992 + 640 = 1632, rounded 1664 > 1536
      {2, 640, 0, true},                     // ... <= 1984
      {1, 640, 0, true},                     // on the multiplexer card itself
      {2, 1984, 0, false},                   // above the card's maximum 1920
      {4, 512, 0, true},                     // a data card without a link: its own maximum
      {4, 576, 0, false},  {3, 0, 0, true},  // no card row: maximum 0
      {3, 64, 0, false},
  };
  for (const Case& c : cases) {
    Link(c.link);
    EXPECT_EQ(CheckDataLineBandwidth(Book(), c.board, c.bitRate), c.passes) << c.board << " " << c.bitRate;
  }
}

TEST_F(PhysicLineBandwidth, QX418TakesOnlyG722) {
  struct Case {
    int board, codec, frequency, bitRate;
    bool passes;
  };
  for (const Case& c : std::vector<Case>{
           {3, 0, 0, 0, true}, {3, 2, 0, 1, true}, {3, 1, 0, 1, false}, {3, 2, 1, 1, false}, {1, 1, 4, 3, true}})
    EXPECT_EQ(CheckQX418Codec(Book(), c.board, c.codec, c.frequency, c.bitRate), c.passes)
        << c.board << c.codec << c.frequency << c.bitRate;
}

// The editor over the cards above, a microphone card (board 5) and an
// audio card in another frame (board 6).
class PhysicLineEditor : public PhysicLineBandwidth {
 protected:
  void SetUp() override {
    PhysicLineBandwidth::SetUp();
    ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (5, 1, 6, 3), (6, 2, 1, 1)");
    Exec("INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Audio')");
    KernelLine(201, 4, 1, 1);  // not a data line, a line of the QX416 alone
    KernelLine(202, 5, 3, 2);  // microphone output
    KernelLine(203, 5, 3, 1);  // microphone input
    KernelLine(204, 1, 5, 2);  // multiplexer output
    KernelLine(205, 2, 6, 1);  // data line of the card linked to the multiplexer
    KernelLine(206, 6, 1, 1);  // another frame
    KernelLine(207, 1, 5, 1);  // multiplexer input
    KernelLine(208, 3, 5, 2);  // multiplexer output of the QX418
  }
  void KernelLine(int id, int board, int style, int ioType) {
    ExecSql(Kernel(),
            "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
            "VALUES (?, ?, ?, ?, ?)",
            {id, board, id, style, ioType});
  }
  static int RowOf(const TBookPhysicLineEdit& edit, int idKernelLine) {
    const auto& lines = edit.KernelLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].IdKernelLine == idKernelLine) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(PhysicLineEditor, MasterFrameLinesAndTheirGains) {
  TBookPhysicLineEdit edit(*book, 1, -1);
  EXPECT_EQ(edit.Gain, 24);
  EXPECT_EQ(RowOf(edit, 206), -1);
  struct Case {
    int kernelLine, gain;
    bool locked;
  };
  for (const Case& c : std::vector<Case>{{202, 52, true}, {203, 40, false}, {201, 24, false}}) {
    const int row = RowOf(edit, c.kernelLine);
    ASSERT_GE(row, 0) << c.kernelLine;
    edit.ChooseKernelLine(row);
    EXPECT_EQ(edit.Gain, c.gain) << c.kernelLine;
    EXPECT_EQ(edit.GainLocked(row), c.locked) << c.kernelLine;
  }
}

TEST_F(PhysicLineEditor, ChecksOfOkInTheirOrder) {
  // Outputs of the multiplexer card: 1920 kbit/s already.
  Line(1, 5, 2, 1, 4, 3);
  Line(1, 5, 2, 1, 4, 2);
  const int muxLine = Line(1, 5, 2, 0, 0, 0);  // on a kernel line of its own, stored
  struct Case {
    const char* what;
    int idPhysicLine;
    int kernelLine;
    QString name;
    std::optional<bool> blocked;
    int signalType;
    TCodecSetting codec;
    int bitRate;
    QStringList messages;
    bool refused;
  };
  const QString full = "Full Multiplex Band Width!";
  const std::vector<Case> cases{
      {"a plain line", -1, 201, "a", false, 1, {}, 0, {}, false},
      {"no name", -1, 201, " ", false, 1, {}, 0, {"Empty physical line name!"}, true},
      {"blocked undecided", -1, 201, "a", std::nullopt, 1, {}, 0, {"Blocked values are not marked!"}, true},
      {"no signal type", -1, 201, "a", false, 0, {}, 0, {"Empty signal type!"}, true},
      {"multiplexer within the link", -1, 204, "a", false, 1, {1, 0, 0}, 0, {}, false},
      {"multiplexer over the link only warns", -1, 204, "a", false, 1, {1, 2, 0}, 0, {full}, false},
      // The QX418 card has no link of its own: the band width warns.
      {"QX418 takes G.722", -1, 208, "a", false, 1, {2, 0, 1}, 0, {full}, false},
      {"QX418 refuses others", -1, 208, "a", false, 1, {1, 0, 1}, 0, {full, "Only G.772 Codec!"}, true},
      {"data line within the link", -1, 205, "a", false, 1, {}, 64, {}, false},
      {"data line above the card", -1, 205, "a", false, 1, {}, 1984, {full}, true},
      {"stored multiplexer line onto audio",
       muxLine,
       201,
       "a",
       false,
       1,
       {},
       0,
       {"Kernel line cannot change the line style!"},
       true},
      {"stored multiplexer line onto another board",
       muxLine,
       208,
       "a",
       false,
       1,
       {},
       0,
       {"Kernel line cannot change the line style!"},
       true},
      {"stored multiplexer line on its board", muxLine, 204, "a", false, 1, {}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBookPhysicLineEdit edit(*book, 1, c.idPhysicLine);
    edit.Name = c.name;
    edit.Blocked = c.blocked;
    edit.IdSignalType = c.signalType;
    edit.BitRate = c.bitRate;
    const TPhysicLineCheck check = edit.Validate(RowOf(edit, c.kernelLine), c.codec);
    EXPECT_EQ(check.Messages, c.messages);
    EXPECT_EQ(check.Refused, c.refused);
  }
  TBookPhysicLineEdit none(*book, 7, -1);
  EXPECT_EQ(none.Validate(0, {}).Messages, QStringList{"At least one Kernel physical line is required!"});
}

TEST_F(PhysicLineEditor, NewLineWrittenOnOkOnly) {
  OnNextModal([this](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookPhysicLine*>(w);
    ASSERT_NE(dialog, nullptr);
    const int row = RowOf(dialog->Edit(), 202);
    dialog->grKernelLines->setCurrentIndex(dialog->grKernelLines->model()->index(row, 0));
    EXPECT_FALSE(dialog->btGainUp->isEnabled());
    EXPECT_TRUE(dialog->lbGainLocked->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->cbCodec->isEnabled());
    QTest::keyClicks(dialog->edName, "Host#Phones");
    dialog->btOK->click();
    dialog->cbSignalType->setCurrentIndex(0);
    EXPECT_EQ(Count("SELECT count(*) FROM PhysicLines WHERE Name = 'HostPhones'"), 0);
    QTest::keyClick(dialog->edName, Qt::Key_Return);
  });
  EXPECT_TRUE(ShowBookPhysicLine(*book, 1, -1));
  EXPECT_EQ(Script().Texts(), QStringList{"Empty signal type!"});
  QSqlQuery q = OpenSql(Book(), "SELECT IdKernelLine, IOType, Gain, IdSignalType FROM PhysicLines WHERE Name = ?",
                        {"HostPhones"});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 202);
  EXPECT_EQ(q.value(1).toInt(), 2);
  EXPECT_EQ(q.value(2).toInt(), 52);
  EXPECT_EQ(q.value(3).toInt(), 1);
}

TEST_F(PhysicLineEditor, DataRateOfACardAndCancel) {
  const int data = Line(2, 6, 1, 0, 0, 64);
  const int other = Line(2, 6, 2, 0, 0, 128);
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookPhysicLine*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->paData->isVisibleTo(dialog));
    dialog->seBandWidth->setValue(640);
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookPhysicLine(*book, 1, data));
  EXPECT_EQ(Dump(), before);
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookPhysicLine*>(w);
    dialog->seBandWidth->setValue(192);
    dialog->cbSignalType->setCurrentIndex(0);
    dialog->btOK->click();
  });
  EXPECT_TRUE(ShowBookPhysicLine(*book, 1, data));
  // The card's other data line follows the rate of 192.
  EXPECT_EQ(SqlValue(Book(), "SELECT BitRate FROM PhysicLines WHERE IdPhysicLine = ?", {other}).toInt(), 192);
  OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  const QString after = Dump();
  EXPECT_FALSE(ShowBookPhysicLine(*book, 1, data));
  EXPECT_EQ(Dump(), after);
}

}  // namespace
}  // namespace talmaro::test
