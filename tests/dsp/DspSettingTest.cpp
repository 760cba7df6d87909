// The editing flow every DSP editor shares: the process table against the
// parameter block, the send mode, binding an editor to a line of the live
// model (one layer or all of them), and writing and sending on OK, checked
// in the model and line by line at the simulated controller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "control/core/LiveStationTestSupport.h"
#include "dsp/DspProcesses.h"
#include "dsp/DspTestEditor.h"
#include "dsp/uDSPSetting.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"

namespace talmaro::test {
namespace {

TEST(DspProcessTable, NumbersWordsTypesAndTables) {
  struct Row {
    int protocol;
    const char* word;
    int type;
    const char* table;
  };
  const Row rows[] = {
      {0, "PROCESS", -1, nullptr},
      {1, "TEST", 14, "TestPreset"},
      {2, "COMPRESSOR", 11, "COMPLIMIPRESET"},
      {3, "NOISEGATE", 2, "NGPRESET"},
      {4, "DELAY", 4, "DELAYPRESET"},
      {5, "REVERB", 3, "REVERBPRESET"},
      {6, "PITCHSCALING", 5, "PITCHPRESET"},
      {7, "EQUALIZER", 6, "EQPRESET"},
      {8, "FILTER", 1, "HPLHPFPRESET"},
      {9, "DLP", 9, "DLPPreset"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const TDspProcess* p = DspProcessByProtocol(r.protocol);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Word, r.word);
    EXPECT_EQ(p->IdDSPType, r.type);
    EXPECT_EQ(DspProtocolToType(r.protocol), r.type);
    if (r.type >= 0) {
      EXPECT_EQ(DspTypeToProtocol(r.type), r.protocol);
      EXPECT_EQ(DspProcessByType(r.type), p);
    }
    if (r.table)
      EXPECT_STREQ(p->PresetTable, r.table);
    else
      EXPECT_EQ(p->PresetTable, nullptr);
  }
  for (int bad : {-1, 10, 255}) EXPECT_EQ(DspProcessByProtocol(bad), nullptr);
  for (int bad : {0, 7, 8, 10, 12, 255, -1}) EXPECT_EQ(DspTypeToProtocol(bad), -1) << bad;
}

// The block ranges of the table are the ones the live block copies per
// process: a block full of ones copied process by process onto an empty
// one touches exactly the table's bytes, and the on byte is among them.
TEST(DspProcessTable, RangesAgreeWithTheParameterBlock) {
  TDSPStream full;
  for (int i = 0; i < TDSPStream::BlockSize; ++i) full.SetByte(i, 1);
  for (int protocol = 1; protocol <= 9; ++protocol) {
    const TDspProcess* p = DspProcessByProtocol(protocol);
    SCOPED_TRACE(p->Word);
    TDSPStream copy;
    copy.LoadProcessBlock(full, protocol);
    for (int i = 0; i < TDSPStream::BlockSize; ++i) {
      const bool inside =
          (i >= p->FirstByte && i <= p->LastByte) || (i >= p->SecondFirstByte && i <= p->SecondLastByte);
      EXPECT_EQ(copy.GetByte(i), inside ? 1 : 0) << "byte " << i;
    }
    EXPECT_GE(p->OnByte, p->FirstByte);
    EXPECT_LE(p->OnByte, p->LastByte);
  }
}

// ---- on the live model --------------------------------------------------------------

class DspEditing : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    previous_ = SetDspEditorFactory([this](int protocol, TdmBookSettings* bookSettings, QWidget*) {
      auto e = std::make_unique<TTestEditor>(protocol, bookSettings);
      made = e.get();
      return e;
    });
  }
  void TearDown() override {
    SetDspEditorFactory(std::move(previous_));
    LiveStation::TearDown();
  }

  // A third layer on Stereo (hw 9) at TDM 13.
  void ThirdLayer() {
    const int third = PhysicLine(QStringLiteral("ThirdP"), KernelLine(analogue, 4), 1);
    Layer(3, 2, third, 13);
  }

  TLVCPhysicItem* Item(int tdm) { return model->GetPhysicItem(tdm); }

  // Runs the entry routine of the noise gate; Act sees the editor while it
  // is shown and closes it.
  void Edit(int logicLine, int physicalLine, const std::function<void(TTestEditor&)>& act) {
    shown =
        WhileModal<TTestEditor>([&] { EditDSPNoiseGate(*model, link.get(), nullptr, logicLine, physicalLine); }, act);
  }
  static void SetAndOk(TTestEditor& e, bool on, int value) {
    e.on->setChecked(on);
    e.value->setValue(value);
    e.BitBtn1->click();
  }

  // The PROCESS and NOISEGATE lines the simulator received, as "word fields".
  QStringList DspLines() {
    QStringList out;
    for (const sim::TSimLine& l : sim->Received())
      if (l.Word == "PROCESS" || l.Word == "NOISEGATE") out << QString::fromLatin1(l.Word + ' ' + l.Fields);
    return out;
  }
  // The DSP lines once N have arrived; with 0, once a date request sent
  // after them has arrived.
  QStringList SentLines(int n) {
    if (n == 0) {
      const int before = static_cast<int>(sim->ReceivedWord("GETDATETIME").size());
      link->RequestDateTime();
      WaitUntil([&] { return sim->ReceivedWord("GETDATETIME").size() > before; });
    } else {
      WaitUntil([&] { return DspLines().size() >= n; });
    }
    return DspLines();
  }

  TTestEditor* made = nullptr;
  bool shown = false;
  TDspEditorFactory previous_;
};

TEST_F(DspEditing, SendModeByTheSwitchTheResetFlagAndTheBlock) {
  MakeModel();
  struct Case {
    bool newOn;
    bool reset;
    int wasOn;
    bool changed;
    int mode;
  };
  const Case cases[] = {
      {false, true, 0, false, dsmOff},     {false, true, 1, true, dsmOff},      {false, false, 1, false, dsmOff},
      {false, false, 7, true, dsmOff},     {false, false, 0, true, dsmNothing}, {true, true, 0, false, dsmOn},
      {true, true, 1, false, dsmOn},       {true, false, 0, false, dsmOn},      {true, false, 1, true, dsmChanged},
      {true, false, 1, false, dsmNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "on " << c.newOn << " reset " << c.reset << " was " << c.wasOn << " changed "
                                      << c.changed);
    // Layers that disagree give the reset flag (answered Yes); the changed
    // state is the threshold against the bound block.
    Item(11)->EnsureDSPStream()->SetByte(10, 0);
    Item(12)->EnsureDSPStream()->SetByte(10, c.reset ? 5 : 0);
    TTestEditor e;
    e.SetLiveModel(model.get(), nullptr);
    e.SetLine(9, -1);
    Script().answers = {mrYes};
    ASSERT_TRUE(e.BindLine(dspNoiseGate));
    ASSERT_EQ(e.ResetFlag(), c.reset);
    e.value->setValue(c.changed ? 9 : e.Block()->GetByte(10));
    EXPECT_EQ(e.GetSendMode(c.newOn, c.wasOn), c.mode);
  }
}

TEST_F(DspEditing, BindingOneLayerUsesTheLinesOwnBlock) {
  MakeModel();
  TTestEditor e;
  e.SetLiveModel(model.get(), nullptr);
  e.SetLine(9, 12);
  Item(12)->EnsureDSPStream()->Line = 99;  // a stale line number is mended
  ASSERT_TRUE(e.BindLine(dspNoiseGate));
  EXPECT_EQ(e.Block(), Item(12)->DSPStream.get());
  EXPECT_FALSE(e.OwnsBlock());
  EXPECT_EQ(e.Block()->Line, 12);
  EXPECT_EQ(e.PhysicItem(), Item(12));
  EXPECT_EQ(e.LogicItem(), model->GetLogicItem(9, true));
  EXPECT_FALSE(e.ResetFlag());
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(DspEditing, BindingAllLayersCopiesAgreeingLayersAndAsksWhenTheyDisagree) {
  MakeModel();
  // Agreeing noise gates (the delay differs, which this process ignores).
  for (int tdm : {11, 12}) {
    Item(tdm)->EnsureDSPStream()->SetByte(9, 1);
    Item(tdm)->DSPStream->SetByte(11, 0x22);
  }
  Item(12)->DSPStream->SetByte(16, 3);
  {
    TTestEditor e;
    e.SetLiveModel(model.get(), nullptr);
    e.SetLine(9, -1);
    ASSERT_TRUE(e.BindLine(dspNoiseGate));
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_TRUE(e.OwnsBlock());
    EXPECT_EQ(e.Block()->Line, -1);
    EXPECT_EQ(e.Block()->Bytes(), Item(11)->DSPStream->Bytes());  // all 69 bytes of the first layer
    EXPECT_NE(e.Block(), Item(11)->DSPStream.get());
    EXPECT_FALSE(e.ResetFlag());
    EXPECT_EQ(e.PhysicItem(), nullptr);
  }
  // Disagreeing: Yes starts from an empty block with the reset flag, No
  // binds nothing.
  Item(12)->DSPStream->SetByte(11, 0x23);
  for (int answer : {mrYes, mrNo}) {
    Script().Reset();
    Script().answers = {answer};
    TTestEditor e;
    e.SetLiveModel(model.get(), nullptr);
    e.SetLine(9, -1);
    const bool bound = e.BindLine(dspNoiseGate);
    ASSERT_EQ(Script().Texts(), QStringList{"All layers process configuration will be lost!\r\nContinue anyway?"});
    EXPECT_EQ(Script().shown[0].type, MsgDlgType::Warning);
    EXPECT_EQ(Script().shown[0].buttons, mbYesNo);
    EXPECT_EQ(bound, answer == mrYes);
    EXPECT_EQ(e.ResetFlag(), answer == mrYes);
    if (bound) {
      for (std::uint8_t b : e.Block()->Bytes()) EXPECT_EQ(b, 0);
    }
  }
  // A line without streams gets them.
  EXPECT_NE(model->GetLogicItem(1, true)->CurrentLayers.GetPhysicItem(0), nullptr);
  TTestEditor e;
  e.SetLiveModel(model.get(), nullptr);
  e.SetLine(1, -1);
  ASSERT_TRUE(e.BindLine(dspNoiseGate));
  EXPECT_NE(Item(10)->DSPStream, nullptr);
}

TEST_F(DspEditing, LinesNotInTheModelOpenNothing) {
  Online();
  struct Case {
    int logic, physical;
    const char* message;
  };
  const Case cases[] = {{77, -1, "Logic Line Not Found."}, {9, 99, "Physic Line Not Found."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    {
      TTestEditor e;
      e.SetLiveModel(model.get(), link.get());
      e.SetLine(c.logic, c.physical);
      try {
        e.BindLine(dspNoiseGate);
        ADD_FAILURE() << "bound";
      } catch (const EDspEditError& x) {
        EXPECT_STREQ(x.what(), c.message);
      }
    }
    // Through the entry routine: the message, no window, no send, the
    // editor freed.
    Script().Reset();
    Edit(c.logic, c.physical, [](TTestEditor& e) { e.BitBtn1->click(); });
    EXPECT_FALSE(shown);
    EXPECT_EQ(Script().Texts(), QStringList{c.message});
    EXPECT_EQ(TTestEditor::alive, 0);
  }
  EXPECT_EQ(SentLines(0), QStringList());
}

TEST_F(DspEditing, ApplyWritesEveryLayerAndSendsInOrder) {
  ThirdLayer();
  Online();
  // TDM 13 has another process on already: it stays DSP-active.
  Item(13)->EnsureDSPStream()->SetByte(15, 1);
  Item(13)->ProcessActive = true;

  // On, for all layers: PROCESS on before the parameters where the line
  // becomes DSP-active; layer order.
  Edit(9, -1, [](TTestEditor& e) { SetAndOk(e, true, 0x2A); });
  ASSERT_TRUE(shown);
  EXPECT_EQ(TTestEditor::alive, 0);
  EXPECT_EQ(SentLines(5), QStringList({"PROCESS 000B01", "NOISEGATE 000B012A00000000", "PROCESS 000C01",
                                       "NOISEGATE 000C012A00000000", "NOISEGATE 000D012A00000000"}));
  for (int tdm : {11, 12, 13}) {
    SCOPED_TRACE(tdm);
    EXPECT_EQ(Item(tdm)->DSPStream->GetByte(9), 1);
    EXPECT_EQ(Item(tdm)->DSPStream->GetByte(10), 0x2A);
    EXPECT_TRUE(Item(tdm)->ProcessActive);
  }
  EXPECT_EQ(Item(13)->DSPStream->GetByte(15), 1);  // other processes untouched

  // OK with nothing changed on a process that is on: nothing.
  sim->ClearReceived();
  Edit(9, -1, [](TTestEditor& e) { e.BitBtn1->click(); });
  ASSERT_TRUE(shown);
  // Changed parameters: mode 2, no PROCESS.
  Edit(9, -1, [](TTestEditor& e) { SetAndOk(e, true, 0x30); });
  EXPECT_EQ(SentLines(3),
            QStringList({"NOISEGATE 000B023000000000", "NOISEGATE 000C023000000000", "NOISEGATE 000D023000000000"}));

  // Off for one physical line: only its TDM position; PROCESS off after
  // the parameters because nothing else is on there.
  sim->ClearReceived();
  Edit(9, 12, [](TTestEditor& e) { SetAndOk(e, false, 0x30); });
  EXPECT_EQ(SentLines(2), QStringList({"NOISEGATE 000C003000000000", "PROCESS 000C00"}));
  EXPECT_FALSE(Item(12)->ProcessActive);
  EXPECT_EQ(Item(12)->DSPStream->GetByte(9), 0);
  EXPECT_EQ(Item(11)->DSPStream->GetByte(9), 1);

  // Off for all layers where one was off already: the layers disagree, Yes
  // resets and sends mode 0 to every layer; TDM 13 keeps its delay.
  sim->ClearReceived();
  Script().answers = {mrYes};
  Edit(9, -1, [](TTestEditor& e) {
    EXPECT_TRUE(e.ResetFlag());
    e.BitBtn1->click();
  });
  EXPECT_EQ(SentLines(4), QStringList({"NOISEGATE 000B000000000000", "PROCESS 000B00", "NOISEGATE 000C000000000000",
                                       "NOISEGATE 000D000000000000"}));
  EXPECT_TRUE(Item(13)->ProcessActive);

  // Cancel sends and writes nothing.
  sim->ClearReceived();
  Edit(9, 11, [](TTestEditor& e) {
    e.on->setChecked(true);
    e.BitBtn2->click();
  });
  EXPECT_EQ(SentLines(0), QStringList());
  EXPECT_EQ(Item(11)->DSPStream->GetByte(9), 0);
}

TEST_F(DspEditing, BlocksOfTheLineOutliveTheEditor) {
  Offline();
  // The views hear when the line gains or loses its last active process.
  QList<QPair<int, bool>> dspChanges;
  QObject::connect(&model->Events(), &TLiveEvents::LogicDspChanged,
                   [&](int hw, bool state) { dspChanges << qMakePair(hw, state); });
  TDSPStream* lineBlock = Item(11)->EnsureDSPStream();
  Edit(9, 11, [](TTestEditor& e) { SetAndOk(e, true, 4); });
  EXPECT_EQ(TTestEditor::alive, 0);
  // The line's own block is still the line's, with the change.
  ASSERT_EQ(Item(11)->DSPStream.get(), lineBlock);
  EXPECT_EQ(lineBlock->GetByte(10), 4);
  EXPECT_EQ(lineBlock->Line, 11);
  // All layers: the editor's block went with it; the lines keep theirs.
  Edit(9, -1, [](TTestEditor& e) { SetAndOk(e, true, 4); });
  EXPECT_EQ(Item(11)->DSPStream.get(), lineBlock);
  EXPECT_EQ(Item(12)->DSPStream->GetByte(10), 4);
  EXPECT_EQ(Item(12)->DSPStream->Line, 12);
  EXPECT_TRUE(Item(12)->ProcessActive);
  Edit(9, -1, [](TTestEditor& e) { SetAndOk(e, false, 4); });
  EXPECT_FALSE(Item(11)->ProcessActive);
  EXPECT_EQ(dspChanges, (QList<QPair<int, bool>>{{9, true}, {9, false}}));
}

TEST_F(DspEditing, EntryRoutinesOpenTheirProcess) {
  Offline();
  const std::pair<void (*)(TdmLVCStatus&, TdmNetwork*, TdmBookSettings*, int, int, QWidget*), int> routines[] = {
      {EditDSPTest, 1},  {EditDSPCompLimiter, 2}, {EditDSPNoiseGate, 3}, {EditDSPDelay, 4}, {EditDSPReverb, 5},
      {EditDSPPitch, 6}, {EditDSPEQ, 7},          {EditDSPHLPF, 8},      {EditDSPDLP, 9},
  };
  for (const auto& [routine, protocol] : routines) {
    int seen = -1;
    ExpectModal<TfmDSPSetting>();
    QTimer::singleShot(0, [&] {
      if (auto* e = dynamic_cast<TfmDSPSetting*>(QApplication::activeModalWidget())) {
        seen = e->Protocol();
        e->reject();
      }
    });
    routine(*model, link.get(), nullptr, 9, 11, nullptr);
    EXPECT_EQ(seen, protocol);
  }
}

}  // namespace
}  // namespace talmaro::test
