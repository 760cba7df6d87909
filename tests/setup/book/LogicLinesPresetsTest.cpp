// The DSP settings of a logic line's layers on a fixture book: loading,
// adding a process for one layer or all target layers with the exclusion
// rules, deleting, storing with the layers switched on, copying to other
// lines, and what a test line offers.

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "common/GainDspTexts.h"
#include "dsp/DspTestEditor.h"
#include "dsp/uPreset.h"
#include "dsp/udmBookSettings.h"
#include "setup/book/uLogicLinesPresets.h"
#include "setup/book/uSelectLogicLine.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

QString DspParamsOf(int type, const char* hex) { return DspSummaryText(type, hex); }

// Line 7 "Stereo" (type 1) with layers 0, 1 and 2 on the physical lines
// "Left", "Right" and "Centre"; it stores a noise gate on layer 0 (active)
// and a compressor on layer 1 (inactive). Line 8 "Other" with layers 0 and
// 1, a delay stored on layer 0; line 9 "Far" with layer 5 only and a
// reverb; line 10 "Tone", a test line with layer 0. Noise gate presets 1
// "Soft" and 2 "Hard", compressor preset 1 "Comp", DLP preset 1 "Dyn",
// delay preset 1 "Echo", test preset 1 "Beep"; their texts are in the
// test editor's form.
class LogicLinesPresets : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, Name, IOType) VALUES (1, 1, 'Left', 1), (2, 1, 'Right', "
        "1), (3, 1, 'Centre', 1), (4, 1, 'OtherL', 1), (5, 1, 'OtherR', 1), (6, 1, 'FarP', 1), (7, 1, 'ToneP', 1)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, AllowMixing) VALUES (7, 1, 'Stereo', 0), (8, 1, "
        "'Other', 0), (9, 1, 'Far', 0), (10, 9, 'Tone', 0)");
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, ProcessActive) VALUES (7, 0, 1, 1), (7, 1, 2, "
        "0), "
        "(7, 2, 3, 0), (8, 0, 4, 1), (8, 1, 5, 0), (9, 5, 6, 1), (10, 0, 7, 0)");
    // The book's own test tone and DLP presets make way for the fixture's.
    Exec("DELETE FROM TestPreset");
    Exec("DELETE FROM DLPPreset");
    Exec(
        "INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig, Description) VALUES (1, 'Soft', '1000000000', 's'), (2, "
        "'Hard', '2000000000', 'h')");
    Exec(
        "INSERT INTO COMPLIMIPRESET (IDCOMPLIMIPRESET, Name, DSPConfig, Description) VALUES (1, 'Comp', '0000000000', "
        "'c')");
    Exec("INSERT INTO DLPPreset (IdDLPPreset, Name, DSPConfig, Description) VALUES (1, 'Dyn', '0000000000', 'd')");
    Exec("INSERT INTO DELAYPRESET (IDDELAYPRESET, Name, DSPConfig, Description) VALUES (1, 'Echo', '0500000000', 'e')");
    Exec("INSERT INTO TestPreset (IdTestPreset, Name, DSPConfig, Description) VALUES (1, 'Beep', '0100000000', 'b')");
    Exec(
        "INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES (7, 0, 2, 1, -1), "
        "(7, 1, 11, 1, 0), (8, 0, 4, 1, -1), (9, 5, 3, 1, -1)");
    settings = std::make_unique<TdmBookSettings>(&inst.Engine());
    previous_ = SetDspEditorFactory([](int protocol, TdmBookSettings* bookSettings, QWidget*) {
      return std::make_unique<TTestEditor>(protocol, bookSettings);
    });
  }
  void TearDown() override {
    SetDspEditorFactory(std::move(previous_));
    settings.reset();
  }

  QString Rows(const QString& sql) { return QueryRows(Book(), sql); }
  static QStringList Grid(const TfmLogicLinesPresets& w) {
    QStringList out;
    const QAbstractItemModel* m = w.grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < 4; ++c) cells << m->index(r, c).data().toString();
      cells << (m->index(r, 4).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "on" : "off");
      out << cells.join('|');
    }
    return out;
  }
  // Adds a process through its button; the editor is closed with OK on
  // the preset row given.
  void Add(TfmLogicLinesPresets& w, int type, int presetRow = 0) {
    OnNextModal([presetRow, this](QWidget* m) {
      auto* e = dynamic_cast<TfmDSPSetting*>(m);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->StoredMode());
      // The window's presets: its OK checks and its list saves there.
      EXPECT_EQ(e->BookSettings(), settings.get());
      if (e->PresetForm()) e->PresetForm()->SelectRow(presetRow);
      e->BitBtn1->click();
    });
    w.AddClick(type);
  }
  QString Layers(int line) {
    return Rows(QStringLiteral("SELECT CrossLayer, IdDSPType, IdPreset, Active FROM LogicLinePreset WHERE "
                               "IdLogicLine = %1 ORDER BY 1, 2")
                    .arg(line));
  }
  QString ProcessActive(int line) {
    return Rows(
        QStringLiteral("SELECT CrossLayer, ProcessActive FROM PLLayers WHERE IdLogicLine = %1 ORDER BY 1").arg(line));
  }

  std::unique_ptr<TdmBookSettings> settings;
  TDspEditorFactory previous_;
};

TEST_F(LogicLinesPresets, LoadsTheLinesProcessesWithTheirTexts) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  EXPECT_EQ(w.Presets().HadPresets, (std::set<int>{0, 1}));
  EXPECT_EQ(Grid(w), (QStringList{"Noise Gate|Soft|" + DspParamsOf(2, "1000000000") + "|Left|on",
                                  "Com/Lim|Comp|" + DspParamsOf(11, "0000000000") + "|Right|off"}));
  // One layer shown; the copy is offered only with all layers.
  w.SetLayerFilter(1);
  EXPECT_EQ(Grid(w).size(), 1);
  EXPECT_TRUE(Grid(w)[0].startsWith("Com/Lim"));
  EXPECT_FALSE(w.btLogicLines->isEnabled());
  w.SetLayerFilter(-1);
  EXPECT_TRUE(w.btLogicLines->isEnabled());
  // The buttons of a line that is not a test line.
  for (const auto& [type, b] : w.TypeButtons) {
    SCOPED_TRACE(type);
    EXPECT_EQ(b->isEnabled(), type != 14);
    EXPECT_EQ(b->isVisibleTo(&w), type != 5 && type != 7 && type != 10);
  }
}

TEST_F(LogicLinesPresets, ATestLineOffersOnlyTest) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, true, 10);
  for (const auto& [type, b] : w.TypeButtons) EXPECT_EQ(b->isEnabled(), type == 14) << type;
  EXPECT_FALSE(w.btLogicLines->isEnabled());
  w.SetLayerFilter(-1);
  EXPECT_FALSE(w.btLogicLines->isEnabled());
  w.SetTargetLayers({0});
  w.Presets().TargetLayerCount = 1;
  Add(w, 14);
  EXPECT_EQ(Grid(w), QStringList{"Test|Beep|" + DspParamsOf(14, "0100000000") + "|ToneP|on"});
}

TEST_F(LogicLinesPresets, AddingForAllTargetLayersRefusesWhatALayerHas) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  w.SetLayerFilter(-1);
  w.SetTargetLayers({0, 1, 2});
  w.Presets().TargetLayerCount = 3;
  // The noise gate: layer 0 has one; the preset chosen in the editor's list.
  Add(w, 2, 1);
  EXPECT_EQ(Script().Texts(), QStringList{"This DSP Function already exists into Left Physical Line."});
  EXPECT_EQ(Grid(w).filter("Noise Gate"),
            (QStringList{"Noise Gate|Soft|" + DspParamsOf(2, "1000000000") + "|Left|on",
                         "Noise Gate|Hard|" + DspParamsOf(2, "2000000000") + "|Right|on",
                         "Noise Gate|Hard|" + DspParamsOf(2, "2000000000") + "|Centre|on"}));
  // The DLP beside a compressor/limiter and the reverse.
  Script().Reset();
  Add(w, 9);
  EXPECT_EQ(Script().Texts(), QStringList{"This DSP Function already exists into Right Physical Line."});
  Script().Reset();
  Add(w, 11);
  EXPECT_EQ(Script().Texts(), (QStringList{"This DSP Function already exists into Left Physical Line.",
                                           "This DSP Function already exists into Right Physical Line.",
                                           "This DSP Function already exists into Centre Physical Line."}))
      << "layers 0 and 2 carry the DLP now";
  EXPECT_EQ(Grid(w).filter("DLP").size(), 2);
  EXPECT_EQ(Grid(w).filter("Com/Lim").size(), 1);
  // Types without a process here.
  for (int type : {5, 7, 10}) {
    Script().Reset();
    w.AddClick(type);
    EXPECT_EQ(Script().Texts(), QStringList{"DSP Function not activated"});
  }
  // An editor closed otherwise than with OK adds nothing.
  const int before = static_cast<int>(w.Presets().Rows().size());
  OnNextModal([](QWidget* m) { dynamic_cast<TfmDSPSetting*>(m)->BitBtn2->click(); });
  w.AddClick(4);
  EXPECT_EQ(static_cast<int>(w.Presets().Rows().size()), before);
}

TEST_F(LogicLinesPresets, AddingForOneLayer) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  w.SetLayerFilter(2);
  w.SetTargetLayers({2});
  w.Presets().TargetLayerCount = 1;
  Add(w, 2);
  EXPECT_EQ(Grid(w), QStringList{"Noise Gate|Soft|" + DspParamsOf(2, "1000000000") + "|Centre|on"});
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(LogicLinesPresets, DeleteAsksFirst) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  w.SetLayerFilter(2);  // no rows
  w.DeleteClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Don\u00b4t exists Logic Line DSP Functions"});
  w.SetLayerFilter(-1);
  w.grid->setCurrentIndex(w.grid->model()->index(1, 0));
  for (int answer : {mrNo, mrYes}) {
    Script().Reset();
    Script().answers = {answer};
    w.DeleteClick();
    EXPECT_EQ(Script().Texts(), QStringList{"Are you sure delete Logic Line Preset?"});
  }
  ASSERT_EQ(Grid(w).size(), 1);
  EXPECT_TRUE(Grid(w)[0].startsWith("Noise Gate"));
  EXPECT_EQ(Layers(7), "0,2,1,-1;1,11,1,0") << "nothing stored before the line is saved";
}

// Storing switches on (ProcessActive true, stored -1) every layer that
// carries a process, also a layer whose first process was added in the
// window.
TEST_F(LogicLinesPresets, SavePresetsStoresTheTableAndSwitchesItsLayersOn) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  w.SetLayerFilter(2);
  w.SetTargetLayers({2});
  w.Presets().TargetLayerCount = 1;
  Add(w, 4);
  // The Active box is posted at once.
  w.grid->model()->setData(w.grid->model()->index(0, 4), Qt::Unchecked, Qt::CheckStateRole);
  w.SetLayerFilter(-1);
  w.SavePresets(7);
  EXPECT_EQ(Layers(7), "0,2,1,-1;1,11,1,0;2,4,1,0");
  EXPECT_EQ(ProcessActive(7), "0,-1;1,-1;2,-1");
  // A new line: the rows go under the saved line's id.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (11, 1, 'New')");
  Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, ProcessActive) VALUES (11, 3, 3, 0)");
  TfmLogicLinesPresets fresh(*book, *settings, nullptr, false, -1);
  fresh.SetTargetLayers({3});
  fresh.Presets().TargetLayerCount = 1;
  Add(fresh, 2);
  EXPECT_EQ(Grid(fresh), QStringList{"Noise Gate|Soft|" + DspParamsOf(2, "1000000000") + "||on"});
  fresh.SavePresets(11);
  EXPECT_EQ(Layers(11), "3,2,1,-1");
  EXPECT_EQ(ProcessActive(11), "3,-1");
}

TEST_F(LogicLinesPresets, CopyToOtherLines) {
  TLogicLinesPresets p(*book, 7);
  p.LoadPresets();
  std::vector<int> progress;
  p.CopyToLines({8, 7, 9}, [&](int done) { progress.push_back(done); });
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Layers(8), "0,2,1,-1;1,11,1,0") << "the delay of line 8 is gone";
  EXPECT_EQ(ProcessActive(8), "0,-1;1,-1");
  EXPECT_EQ(Layers(9), "") << "other cross layers: the old processes go, nothing comes";
  EXPECT_EQ(Layers(7), "0,2,1,-1;1,11,1,0") << "the line itself is left alone";
}

// One chosen line receives the copy too.
TEST_F(LogicLinesPresets, CopyThroughThePickerToASingleLine) {
  TfmLogicLinesPresets w(*book, *settings, nullptr, false, 7);
  w.SetLayerFilter(-1);
  OnNextModal([](QWidget* m) {
    auto* picker = qobject_cast<TfmSelectLogicLine*>(m);
    ASSERT_NE(picker, nullptr);
    const auto& rows = picker->List().Rows();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].Name == "Other")
        picker->grid->selectionModel()->select(picker->grid->model()->index(static_cast<int>(r), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    picker->btOK->click();
  });
  w.LogicLinesClick();
  EXPECT_EQ(Layers(8), "0,2,1,-1;1,11,1,0");
  EXPECT_FALSE(w.ProgressBar->isVisible());
  EXPECT_TRUE(w.grid->updatesEnabled());
}

}  // namespace
}  // namespace talmaro::test
