// The DSP process settings of a book: what the window shows for a set of
// counts and the kernel's DSP cards (gauges, totals, cards needed, the
// overload panel), and the window on a book: its HwConfig row made once,
// OK and Cancel, the counts of the logic lines' presets, and each process
// button opening its editor on its preset table.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "dsp/DspTestEditor.h"
#include "dsp/uDSPSetting.h"
#include "dsp/udmBookSettings.h"
#include "setup/book/uProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Counts by button tag: EQ, filter, compressor, noise gate, delay, reverb,
// test generator, DLP.
TProcessCounts Counts(int eq, int filter, int comp, int ng, int delay, int reverb, int test, int dlp) {
  // The initialisation is positional, so the argument order has to match the button tags. DLP
  // comes last here although HwConfig keeps NumDLP in its fourth column.
  return {eq, filter, comp, ng, delay, reverb, test, dlp};
}

// One row of input and expected figures. load is the percentage of one card used by the processes
// that fit the budget, while gauges and totalPosition are worked out from the full counts. That is
// why 3 reverbs in a budget of 2 give a load of 50 but a total position of 75.
struct FiguresCase {
  const char* what;
  TProcessCounts counts;
  // maxConcurrent is the budget of processes running at the same time. processCards carry the
  // load; vuCards only change how test generators are treated.
  int maxConcurrent, processCards, vuCards;
  double load;
  // False when there are no processing cards to share the load between; the expected gauges are
  // then all 0.
  bool gaugesSet;
  TProcessCounts gauges;
  // totalMax is 100 for each processing card and totalPosition is not divided by the cards.
  // moreCards is what neededCards exceeds processCards by, so 2 needed with 1 present gives 1.
  int totalMax, totalPosition, totalProcesses, neededCards, moreCards;
};

// The expected figures follow from a cost per process: reverb 25, delay 6.66, test generator 5,
// equaliser 4.54, compressor, DLP and noise gate 3.125, filter 2.63. The budget goes to the
// dearest processes first. In the first row 20 places take 3 reverbs (75), 10 delays (66.6) and
// only 7 of the 10 equalisers (31.78), which makes 173.38 and needs two cards. A change to a cost
// or to the order of filling moves several columns at once.
TEST(ProcessFiguresTest, GaugesTotalsAndCardsFollowTheCountsAndTheCards) {
  const FiguresCase cases[] = {
      {"3 reverbs, 10 delays and 10 equalisers in 20 on one card need a second one", Counts(10, 0, 0, 0, 10, 3, 0, 0),
       20, 1, 0, 173.38, true, Counts(45, 0, 0, 0, 67, 75, 0, 0), 100, 187, 23, 2, 1},
      {"the same on two cards fits; each gauge is shared, 37.5 going to 38", Counts(10, 0, 0, 0, 10, 3, 0, 0), 20, 2, 0,
       173.38, true, Counts(23, 0, 0, 0, 33, 38, 0, 0), 200, 187, 23, 2, 0},
      {"3 reverbs in a budget of 2 without processing cards: no gauges", Counts(0, 0, 0, 0, 0, 3, 0, 0), 2, 0, 0, 50.0,
       false, Counts(0, 0, 0, 0, 0, 0, 0, 0), 0, 75, 3, 1, 1},
      {"exactly 200 % on two cards", Counts(0, 0, 0, 0, 0, 8, 0, 0), 8, 2, 0, 200.0, true,
       Counts(0, 0, 0, 0, 0, 100, 0, 0), 200, 200, 8, 2, 0},
      {"exactly 200 % on one card", Counts(0, 0, 0, 0, 0, 8, 0, 0), 8, 1, 0, 200.0, true,
       Counts(0, 0, 0, 0, 0, 200, 0, 0), 100, 200, 8, 2, 1},
      {"compressors and DLPs share one step; halves go to the even gauge", Counts(0, 4, 5, 4, 0, 0, 0, 5), 6, 1, 0,
       18.75, true, Counts(0, 11, 16, 12, 0, 0, 0, 16), 100, 55, 18, 1, 0},
      {"test generators cost their weight without VU cards", Counts(3, 0, 0, 0, 0, 0, 4, 0), 5, 1, 0, 24.54, true,
       Counts(14, 0, 0, 0, 0, 0, 20, 0), 100, 34, 7, 1, 0},
      {"with VU cards test generators count nowhere but take budget", Counts(3, 0, 0, 0, 0, 0, 4, 0), 5, 1, 2, 4.54,
       true, Counts(14, 0, 0, 0, 0, 0, 0, 0), 100, 14, 3, 1, 0},
      {"nothing to run", Counts(0, 0, 0, 0, 0, 0, 0, 0), 0, 1, 0, 0.0, true, Counts(0, 0, 0, 0, 0, 0, 0, 0), 100, 0, 0,
       0, 0},
  };
  for (const FiguresCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TProcessFigures f = ProcessFigures(c.counts, c.maxConcurrent, c.processCards, c.vuCards);
    // The load is a sum of fractional costs, so it is compared with a tolerance; the figures after
    // it are integers or flags and must match exactly.
    EXPECT_NEAR(f.Load, c.load, 1e-9);
    EXPECT_EQ(f.GaugesSet, c.gaugesSet);
    EXPECT_EQ(f.Gauge, c.gauges);
    EXPECT_EQ(f.TotalMax, c.totalMax);
    EXPECT_EQ(f.TotalPosition, c.totalPosition);
    EXPECT_EQ(f.TotalProcesses, c.totalProcesses);
    EXPECT_EQ(f.NeededCards, c.neededCards);
    EXPECT_EQ(f.MoreCards, c.moreCards);
    // Overload and the window height have no columns of their own because both depend only on
    // whether cards are missing.
    EXPECT_EQ(f.Overload, c.moreCards > 0);
    EXPECT_EQ(f.Height, c.moreCards > 0 ? 648 : 572);
  }
}

// A book with its kernel's DSP cards put in by work mode.
class ProcessWindow : public BookModuleTest {
 protected:
  // The settings module is given a pointer to the fixture's engine, so it is created once the base
  // class has set the book up, and TearDown releases it while the engine still exists.
  void SetUp() override {
    BookModuleTest::SetUp();
    presets = std::make_unique<TdmBookSettings>(&inst.Engine());
  }
  void TearDown() override { presets.reset(); }
  // Work mode 2 makes a processing card and work mode 0 a VU card, as the window's two card labels
  // confirm. Each card needs a Board row and a QX420 row with the same id.
  void AddDspCards(int workMode, int count) {
    for (int i = 0; i < count; ++i) {
      const int id = nextBoard_++;
      ExecK(QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (%1, 1, %1, 20)").arg(id));
      ExecK(QStringLiteral("INSERT INTO QX420 (IdBoard, WorkMode) VALUES (%1, %2)").arg(id).arg(workMode));
    }
  }
  // Reads the columns in table order, which differs from the tag order of Counts: NumDLP is
  // fourth, and NumPitch holds the number of test generators.
  QString HwConfig() {
    return QueryRows(Book(), QStringLiteral("SELECT NumEQ, NumFilter, NumCompressor, NumDLP, NumNGate, NumDelay, "
                                            "NumReverb, NumPitch, MaxConcurrent FROM HwConfig"));
  }
  // Goes through the spin boxes as a user would, so the window recalculates from its own edits.
  // The kind indexes both the edits and the counts, which therefore have to share the tag order.
  static void SetCounts(TfmProcess& w, const TProcessCounts& counts, int maxConcurrent) {
    for (int kind = 0; kind < ProcessKindCount; ++kind) w.CountEdit(kind)->setValue(counts[static_cast<size_t>(kind)]);
    w.nMaxConc->setValue(maxConcurrent);
  }

  // Counts up for the whole test and is never reset, since the id also serves as the rack slot and
  // Board rows outlive a deletion of the QX420 rows.
  int nextBoard_ = 50;
  std::unique_ptr<TdmBookSettings> presets;
};

TEST_F(ProcessWindow, MakesTheHwConfigRowOnceAndReadsItsCounts) {
  Exec("DELETE FROM HwConfig");
  {
    TfmProcess w(*book, *presets);
    EXPECT_EQ(w.windowTitle(), "Talmaro DSP Processing Settings");
    for (int kind = 0; kind < ProcessKindCount; ++kind) EXPECT_EQ(w.CountEdit(kind)->value(), 0);
  }
  { TfmProcess again(*book, *presets); }
  // The second window found the row made by the first; a window that inserted a row every time
  // would give 2 here.
  EXPECT_EQ(Count("SELECT count(*) FROM HwConfig"), 1);
  EXPECT_EQ(HwConfig(), "0,0,0,0,0,0,0,0,0");

  // Each column gets its own position as value, so an edit bound to the wrong column shows up as a
  // wrong number in the loop below.
  Exec(
      "UPDATE HwConfig SET NumEQ = 1, NumFilter = 2, NumCompressor = 3, NumDLP = 4, NumNGate = 5, NumDelay = 6, "
      "NumReverb = 7, NumPitch = 8, MaxConcurrent = 9");
  TfmProcess w(*book, *presets);
  const QSpinBox* edits[] = {w.nProcEQ,    w.nProcFilter, w.nProcComp, w.nProcDLP, w.nProcNG,
                             w.nProcDelay, w.nProcRev,    w.nProcTest, w.nMaxConc};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(edits[i]->value(), i + 1) << edits[i]->objectName().toStdString();
  EXPECT_EQ(w.nProcEQ->maximum(), 500);
  EXPECT_EQ(Count("SELECT count(*) FROM HwConfig"), 1);
}

TEST_F(ProcessWindow, OkWritesEveryCountAndCancelNothing) {
  AddDspCards(2, 1);
  // Taken before the window is built, so the comparison covers what opening the window does as
  // well as Cancel.
  const QString before = Dump();
  {
    TfmProcess w(*book, *presets);
    SetCounts(w, Counts(1, 2, 3, 4, 5, 6, 7, 8), 9);
    w.btCancel->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
  EXPECT_EQ(Dump(), before);

  TfmProcess w(*book, *presets);
  // Far more than one card carries: the overload is shown, not refused.
  SetCounts(w, Counts(1, 2, 3, 4, 5, 6, 7, 8), 9);
  // Six reverbs (150) and three of the five delays (19.98) fill the budget of 9. That is a load of
  // 169.98, two cards where the kernel has one.
  EXPECT_TRUE(w.Figures().Overload);
  w.btOK->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // The 8 in fourth place is the DLP count, last in tag order, and the 7 before the budget is the
  // test generators in NumPitch.
  EXPECT_EQ(HwConfig(), "1,2,3,8,4,5,6,7,9");
}

TEST_F(ProcessWindow, ShowsTheLoadOnTheKernelsCards) {
  // Here totalValue is what the bar shows, not the raw position: it stops at the maximum, so 187
  // on one card reads 100. Without a processing card the maximum is 1 rather than 0, and the value
  // stops there too. An empty more means that the overload panel stays hidden.
  struct Case {
    const char* what;
    int processCards, vuCards;
    TProcessCounts counts;
    int maxConcurrent;
    int eqGauge, testGauge, totalMax, totalValue;
    QString totalProcesses, more;
  };
  const Case cases[] = {
      {"173.38 % on one card", 1, 0, Counts(10, 0, 0, 0, 10, 3, 0, 0), 20, 45, 0, 100, 100, "23", "1"},
      {"173.38 % on two cards", 2, 0, Counts(10, 0, 0, 0, 10, 3, 0, 0), 20, 23, 0, 200, 187, "23", ""},
      {"exactly 200 % on two cards", 2, 0, Counts(0, 0, 0, 0, 0, 8, 0, 0), 8, 0, 0, 200, 200, "8", ""},
      {"test generators on one card", 1, 0, Counts(3, 0, 0, 0, 0, 0, 4, 0), 5, 14, 20, 100, 34, "7", ""},
      {"test generators on the VU cards", 1, 1, Counts(3, 0, 0, 0, 0, 0, 4, 0), 5, 14, 0, 100, 14, "3", ""},
      {"no processing card", 0, 1, Counts(0, 0, 0, 0, 0, 3, 0, 0), 2, 0, 0, 1, 1, "3", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the QX420 rows is enough to take the cards of the previous case away. The window is
    // built after the new cards are in, so it starts from their number.
    ExecK("DELETE FROM QX420");
    AddDspCards(2, c.processCards);
    AddDspCards(0, c.vuCards);
    TfmProcess w(*book, *presets);
    SetCounts(w, c.counts, c.maxConcurrent);
    EXPECT_EQ(w.lNumRProc->text(), QString::number(c.processCards));
    EXPECT_EQ(w.lNumVU->text(), QString::number(c.vuCards));
    EXPECT_EQ(w.gaEQ->value(), c.eqGauge);
    EXPECT_EQ(w.gaTest->value(), c.testGauge);
    EXPECT_EQ(w.mmTotal->maximum(), c.totalMax);
    EXPECT_EQ(w.mmTotal->value(), c.totalValue);
    EXPECT_EQ(w.lbTotalProc->text(), c.totalProcesses);
    EXPECT_EQ(w.paOverload->isHidden(), c.more.isEmpty());
    if (!c.more.isEmpty()) {
      EXPECT_EQ(w.lbDSPMore->text(), c.more);
    }
    EXPECT_EQ(w.height(), c.more.isEmpty() ? 572 : 648);
  }
}

TEST_F(ProcessWindow, TheOverloadPanelComesAndGoesWithTheCounts) {
  AddDspCards(2, 1);
  TfmProcess w(*book, *presets);
  // isHidden is asked instead of isVisible because the window is never shown: isVisible would be
  // false for every child, whether or not it had been hidden.
  EXPECT_TRUE(w.btRefresh->isHidden());
  EXPECT_TRUE(w.paOverload->isHidden());
  EXPECT_EQ(w.height(), 572);
  QStringList texts;
  for (const QLabel* label : w.paOverload->findChildren<QLabel*>()) texts << label->text();
  EXPECT_EQ(texts, (QStringList{"System Overload",
                                "Current configuration exceeds maximum computational power. This configuration can "
                                "not be uploaded to controller.",
                                "If you want to apply this configuration you need", "", "more DSP boards."}));

  // Twelve reverbs at a time: three cards, two more than the kernel has.
  w.nProcRev->setValue(12);
  // 12 reverbs at 25 make 300, three full cards. The reverb gauge would stand at 300 on the single
  // card but stops at 100.
  w.nMaxConc->setValue(12);
  EXPECT_FALSE(w.paOverload->isHidden());
  EXPECT_EQ(w.lbDSPMore->text(), "2");
  EXPECT_EQ(w.height(), 648);
  EXPECT_EQ(w.gaRev->value(), 100);
  // The twelve reverbs stay configured, but only four may run at once: 4 times 25 is exactly 100,
  // which one card still carries. The limit alone clears the overload.
  w.nMaxConc->setValue(4);
  EXPECT_TRUE(w.paOverload->isHidden());
  EXPECT_EQ(w.height(), 572);
}

TEST_F(ProcessWindow, LoadProcessesCountsThePresetsOfLayersThatExist) {
  Exec(
      "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'Stereo'), (2, 1, 'Mono'), (3, 9, "
      "'Tone')");
  Exec(
      "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (1, 0, NULL), (1, 1, NULL), (2, 0, NULL), "
      "(3, 0, NULL)");
  // Per layer: two equalisers and a DLP on the stereo line, a compressor, a
  // reverb and a filter on the mono one, a test generator on the tone line;
  // a noise gate on a layer the line does not have counts nowhere.
  Exec(
      "INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES (1, 0, 6, 1, -1), "
      "(1, 1, 6, 1, -1), (1, 0, 9, 1, -1), (2, 0, 11, 1, 0), (2, 0, 3, 1, -1), (2, 0, 1, 1, -1), (3, 0, 14, 1, -1), "
      "(2, 4, 2, 1, -1)");
  TfmProcess w(*book, *presets);
  w.btLoadProcesses->click();
  // The compressor counts although its preset is stored with Active 0, and layers without a
  // physical line count as well; only a missing layer excludes a preset.
  EXPECT_EQ(w.Counts(), Counts(2, 1, 1, 0, 0, 1, 1, 1));
  // Loading also sets the budget to the sum of the counts, so every process found fits: 2 + 1 + 1
  // + 1 + 1 + 1 = 7.
  EXPECT_EQ(w.nMaxConc->value(), 7);
  EXPECT_EQ(w.lbTotalProc->text(), "7");
  EXPECT_NEAR(w.Figures().Load, 25 + 5 + 2 * 4.54 + 2 * 3.125 + 2.63, 1e-9);

  // With a VU card the test generators run there.
  AddDspCards(0, 1);
  // The second click is needed for the new card to take effect on the counts. The one test
  // generator drops out, and the budget falls from 7 to 6 with it.
  w.btLoadProcesses->click();
  EXPECT_EQ(w.nProcTest->value(), 0);
  EXPECT_EQ(w.nMaxConc->value(), 6);
  // Nothing is written before OK.
  EXPECT_EQ(HwConfig(), "0,0,0,null,0,0,0,0,0");
}

TEST_F(ProcessWindow, EachProcessButtonOpensItsEditorOnItsPresetTable) {
  // The book brings its own test and DLP presets; emptying both tables lets the test editor below
  // start without a preset text.
  Exec("DELETE FROM TestPreset");
  Exec("DELETE FROM DLPPreset");
  Exec("INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig, Description) VALUES (1, 'Soft', '2A00000000', 's')");
  struct Opened {
    int protocol = -1;
    QString table, caption;
    int value = -1;
  };
  std::vector<Opened> opened;
  // The factory is shared by the whole program, so the previous one is kept and put back after the
  // loop; otherwise later tests would get the test editor.
  TDspEditorFactory previous =
      SetDspEditorFactory([](int protocol, TdmBookSettings* bookSettings, QWidget*) -> std::unique_ptr<TfmDSPSetting> {
        return std::make_unique<TTestEditor>(protocol, bookSettings);
      });
  {
    TfmProcess w(*book, *presets);
    for (int tag = 0; tag < ProcessKindCount; ++tag) {
      // The handler has to be registered before the click, because the click opens the editor
      // modally and returns only once the handler has closed it.
      OnNextModal([&opened, this](QWidget* m) {
        auto* e = dynamic_cast<TTestEditor*>(m);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->StoredMode());
        // Its presets are the window's, not any other module's.
        EXPECT_EQ(e->BookSettings(), presets.get());
        opened.push_back(
            {e->Protocol(), e->PresetTable() ? e->PresetTable()->Name() : QString(), QString(), e->value->value()});
        e->BitBtn2->click();
      });
      w.ProcessButton(tag)->click();
      // Shows that exactly one editor opened for this click, and guards the back() that follows
      // against an empty list.
      ASSERT_EQ(opened.size(), static_cast<size_t>(tag) + 1) << tag;
      opened.back().caption = w.ProcessButton(tag)->text();
      EXPECT_EQ(w.ProcessButton(tag)->property("Tag").toInt(), tag);
    }
  }
  SetDspEditorFactory(std::move(previous));
  // The rows stand in button tag order, since the loop below uses the index as the tag.
  const struct {
    int protocol;
    const char* table;
    const char* caption;
  } expected[] = {
      {dspEqualizer, "EQPRESET", "Equalizer"},
      {dspFilter, "HPLHPFPRESET", "Filter"},
      {dspCompLimiter, "COMPLIMIPRESET", "Compressor"},
      {dspNoiseGate, "NGPRESET", "Noise Gate"},
      {dspDelay, "DELAYPRESET", "Delay"},
      {dspReverb, "REVERBPRESET", "Reverb"},
      {dspTest, "TestPreset", "Test"},
      {dspDlp, "DLPPreset", " DLP"},
  };
  for (size_t tag = 0; tag < std::size(expected); ++tag) {
    EXPECT_EQ(opened[tag].protocol, expected[tag].protocol) << tag;
    EXPECT_EQ(opened[tag].table, expected[tag].table) << tag;
    EXPECT_EQ(opened[tag].caption, expected[tag].caption) << tag;
    // The noise gate starts from its current preset's text; tables without
    // presets give an empty text.
    if (expected[tag].protocol == dspNoiseGate) {
      // The first two hex digits of the stored text '2A00000000' become the editor's value, 42.
      EXPECT_EQ(opened[tag].value, 0x2A);
    }
  }
  EXPECT_EQ(opened[static_cast<size_t>(pkTest)].value, 0);
  // The row still has the null it came with in NumDLP, so opening and closing the editors wrote no
  // counts.
  EXPECT_EQ(HwConfig(), "0,0,0,null,0,0,0,0,0");
}

}  // namespace
}  // namespace talmaro::test
