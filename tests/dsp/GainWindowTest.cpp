// The gain control window on a real kernel and book and the live model:
// which layers get a frame, the messages of those that do not, and what
// each change, "Change All" and "Cancel" write into the gain register and
// send to the simulated controller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

#include "control/core/LiveStationTestSupport.h"
#include "dsp/DspLiveEditing.h"
#include "dsp/LinkDownNotice.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uInOutGain.h"
#include "dsp/uInOutGain403.h"
#include "dsp/uLVCGain.h"
#include "support/TestUtil.h"
#include "support/WindowPlaces.h"

namespace talmaro::test {
namespace {

// The station of LiveStation with a QX403 card in slot 4, a second
// analogue card in slot 6, the signal type 2 "Data" without audio
// processing, and:
//   input  hw 20 "Gains":  layer 0 QX403 input 1 (TDM 50), layer 1 analogue
//          input 4 (51), layer 2 second analogue input 1 (52), layer 3
//          second analogue input 2 without audio processing (53)
//   output hw 21 "Outs":   layer 0 QX403 input 3 (60), layer 1 analogue
//          output 8 (61), layer 2 second analogue output 5 without audio
//          processing (62)
//   output hw 22 "Phones": layer 0 QX403 output 5 (70), layer 1 second
//          analogue output 6 without audio processing (71)
//   conference hw 23 (its input side hw 24) "Talk": layer 0 second
//          analogue input 3 (80), layer 1 second analogue output 7 (81)
class GainWindow : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    qx403 = inst.Kernel().AddBoard(1, 4, 3);
    analogue2 = inst.Kernel().AddBoard(1, 6, 1);
    ASSERT_GT(qx403, 0);
    ASSERT_GT(analogue2, 0);
    B(QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (2, 'Data', 0)"));
    LogicLine(20, 1, false, 20, QStringLiteral("Gains"));
    Layer(20, 0, Line("G0", qx403, 1, 1), 50);
    Layer(20, 1, Line("G1", analogue, 4, 1), 51);
    Layer(20, 2, Line("G2", analogue2, 1, 1), 52);
    Layer(20, 3, Line("G3", analogue2, 2, 1, false), 53);
    LogicLine(21, 2, false, 21, QStringLiteral("Outs"));
    Layer(21, 0, Line("O0", qx403, 3, 1), 60);
    Layer(21, 1, Line("O1", analogue, 8, 2), 61);
    Layer(21, 2, Line("O2", analogue2, 5, 2, false), 62);
    LogicLine(22, 2, false, 22, QStringLiteral("Phones"));
    Layer(22, 0, Line("P0", qx403, 5, 2), 70);
    Layer(22, 1, Line("P1", analogue2, 6, 2, false), 71);
    LiveBook::LogicLine(23, 4, 1, false, 23, 24, QStringLiteral("Talk"));
    Layer(23, 0, Line("T0", analogue2, 3, 1), 80);
    Layer(23, 1, Line("T1", analogue2, 7, 2), 81);
  }

  void TearDown() override {
    // Boxes left open by a failed test.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("GainInfoBox")) delete w;
    LiveStation::TearDown();
  }

  int Line(const char* name, int board, int lineNumber, int ioType, bool audio = true) {
    const int id = PhysicLine(QString::fromLatin1(name), KernelLine(board, lineNumber), ioType);
    if (!audio) B(QStringLiteral("UPDATE PhysicLines SET IdSignalType = 2 WHERE IdPhysicLine = ?"), {id});
    return id;
  }

  std::unique_ptr<TfmLVCGain> Window() {
    return std::make_unique<TfmLVCGain>(*model, link.get(), inst.Kernel(), Book(), 3600000, 3600000);
  }

  // ShowGainControl; Act sees the window while it is shown and closes it.
  // Answers whether the window was shown.
  bool Show(int input, int output, const std::function<void(TfmLVCGain&)>& act) {
    return WhileModal<TfmLVCGain>(
        [&] { ShowGainControl(*model, link.get(), inst.Kernel(), inst.Engine(), input, output); }, act);
  }

  static QMessageBox* InfoBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("GainInfoBox") && w->isVisible()) return static_cast<QMessageBox*>(w);
    return nullptr;
  }

  // The fields of the gain lines the simulator received once N have
  // arrived, or after a round trip that shows that no more are coming.
  QList<QByteArray> Gains(const char* word, int n) {
    WaitUntil([&] { return Sent(word).size() >= n; });
    EXPECT_TRUE(Sync());
    return Sent(word);
  }

  static TfrInOutGain* LineFrame(TfmLVCGain& w, int n) {
    return w.findChild<TfrInOutGain*>(QStringLiteral("frInOut") + QString::number(n));
  }
  static TfrCrossPointGain* CrossFrame(TfmLVCGain& w, int n) {
    return w.findChild<TfrCrossPointGain*>(QStringLiteral("frCross") + QString::number(n));
  }

  int qx403 = 0, analogue2 = 0;
};

TEST_F(GainWindow, LayerRowsByLineAndSideAndTheirPlans) {
  std::optional<QList<TGainLayerRow>> rows = ReadLineLayers(Book(), 20, true);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TGainLayerRow& r = (*rows)[i];
    EXPECT_EQ(r.CrossLayer, i);
    EXPECT_EQ(r.TdmPos, 50 + i);
    EXPECT_EQ(r.TdmInPos, 50 + i);
    EXPECT_EQ(r.IdHwLogicLine, 20);
    EXPECT_EQ(r.IdLogicLineType, 1);
    EXPECT_EQ(r.LogicLineName, QStringLiteral("Gains"));
    EXPECT_EQ(r.PhysicLineName, QStringLiteral("G%1").arg(i));
    EXPECT_EQ(r.Alias, QStringLiteral("G%1-alias").arg(i));
    EXPECT_EQ(r.IOType, 1);
    EXPECT_EQ(r.DoAudioProcess, i < 3);
    EXPECT_EQ(r.SignalTypeName, i < 3 ? QStringLiteral("Audio") : QStringLiteral("Data"));
  }
  EXPECT_EQ((*rows)[0].IdKernelLine, KernelLine(qx403, 1));
  // An input is not an output; a bidirectional line's input side is found
  // by its input id only.
  EXPECT_TRUE(ReadLineLayers(Book(), 20, false)->isEmpty());
  EXPECT_TRUE(ReadLineLayers(Book(), 23, true)->isEmpty());
  EXPECT_EQ(ReadLineLayers(Book(), 24, true)->size(), 2);
  EXPECT_EQ(ReadLineLayers(Book(), 23, false)->size(), 2);
  EXPECT_FALSE(ReadLineLayers(QSqlDatabase(), 20, true).has_value());

  // A layer whose kernel line is gone is not editable, with the kernel's
  // reason.
  (*rows)[1].IdKernelLine = 9999;
  QStringList messages;
  const QList<TLineFramePlan> plans = PlanLineFrames(
      *rows, true, [this](int id, QString& reason) { return inst.Kernel().CheckGainChange(id, reason); }, messages);
  ASSERT_EQ(plans.size(), 2);
  EXPECT_TRUE(plans[0].Qx403);
  EXPECT_EQ(plans[0].Row.CrossLayer, 0);
  EXPECT_FALSE(plans[1].Qx403);
  EXPECT_EQ(plans[1].Row.CrossLayer, 2);
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Layer 1 : Line not found. Check your configuration."),
                                   QStringLiteral("Layer 3 : Audio Process not allowed!")}));
}

TEST_F(GainWindow, InputGainsOneFramePerEditableLayerAndAMessageForTheOthers) {
  MakeModel();
  model->Gains().SetInputGain(50, 45, -1);
  model->Gains().SetInputGain(52, 0xA0, -1);
  auto w = Window();
  ASSERT_EQ(w->Load(20, -1), 3);
  EXPECT_EQ(w->Messages(), QStringList{QStringLiteral("Layer 3 : Audio Process not allowed!")});
  EXPECT_TRUE(w->ckAll->isChecked());
  EXPECT_TRUE(w->paTitle->isVisibleTo(w.get()));
  EXPECT_EQ(w->width(), 353 + 20);
  struct Expected {
    bool qx403;
    TGainMode mode;
    int tdm;
    int gain;
    int position;
    bool phase;
  };
  const Expected expected[] = {
      {true, mIn403, 50, 45, 44, false},
      {false, mIn, 51, 32, 24, false},  // unknown: 0 dB
      {false, mIn, 52, 0xA0, 24, true},
  };
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    TfrInOutGain* f = LineFrame(*w, n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dynamic_cast<TfrInOutGain403*>(f) != nullptr, expected[n].qx403);
    EXPECT_EQ(f->Mode(), expected[n].mode);
    EXPECT_EQ(f->InputLine, 20);
    EXPECT_EQ(f->InputTdmPos, expected[n].tdm);
    // Each frame names its layer: the operator tells them apart.
    EXPECT_EQ(f->InputLineName(), QStringLiteral("Layer %1 : G%1").arg(n));
    EXPECT_TRUE(f->InputPossible);
    EXPECT_EQ(f->Gain(), expected[n].gain);
    EXPECT_EQ(f->InitGain, expected[n].gain);
    EXPECT_EQ(f->tbGain->value(), expected[n].position);
    EXPECT_EQ(f->ckPhase->isChecked(), expected[n].phase);
  }
}

TEST_F(GainWindow, OutputWithQx403StandardAndUnprocessedLayersGivesTwoFramesAndNoBox) {
  Online();
  model->Gains().SetOutputGain(61, 40, -1);
  const bool shown = Show(-1, 21, [](TfmLVCGain& w) {
    EXPECT_EQ(w.FrameCount(), 2);
    EXPECT_EQ(w.Messages(), QStringList{QStringLiteral("Layer 2 : Audio Process not allowed!")});
    TfrInOutGain* q = LineFrame(w, 0);
    TfrInOutGain* s = LineFrame(w, 1);
    ASSERT_TRUE(q && s);
    EXPECT_EQ(q->Mode(), mOut403);
    EXPECT_EQ(q->OutputTdmPos, 60);
    // An input card's line: no output gain, shown at 0 dB, not restored.
    EXPECT_TRUE(q->OutputNotPossible);
    EXPECT_EQ(q->Gain(), 41);
    EXPECT_EQ(q->InitGain, -1);
    EXPECT_EQ(s->Mode(), mOut);
    EXPECT_EQ(s->OutputLine, 21);
    EXPECT_EQ(q->OutputLineName(), QStringLiteral("Layer 0 : O0"));
    EXPECT_EQ(s->OutputLineName(), QStringLiteral("Layer 1 : O1"));
    EXPECT_FALSE(s->OutputNotPossible);
    EXPECT_EQ(s->Gain(), 40);
    // Change All reaches the QX403 frame, which sends nothing.
    s->SetGain(64);
    EXPECT_EQ(q->Gain(), 47);  // +6 dB
    w.bbCancel->click();
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(InfoBox(), nullptr);
  EXPECT_EQ(Gains("SETOUTGAIN", 2), (QList<QByteArray>{"003D40", "003D28"}));
  EXPECT_EQ(model->Gains().GetOutputGain(61), 40);
  EXPECT_EQ(model->Gains().GetOutputGain(60), -1);
}

TEST_F(GainWindow, ChangeAllGivesEveryFrameTheCodeOfItsOwnScale) {
  Online();
  model->Gains().SetInputGain(52, 0xA0, -1);
  auto w = Window();
  ASSERT_EQ(w->Load(20, -1), 3);
  LineFrame(*w, 1)->SetGain(40);  // +2 dB on a standard card
  EXPECT_EQ(Gains("SETINPGAIN", 3), (QList<QByteArray>{"003328", "00322B", "0034A8"}));
  EXPECT_EQ(model->Gains().GetInputGain(50), 43);
  EXPECT_EQ(model->Gains().GetInputGain(51), 40);
  EXPECT_EQ(model->Gains().GetInputGain(52), 0xA8);
  EXPECT_EQ(LineFrame(*w, 0)->tbGain->value(), 42);
  // Without Change All only the sender.
  w->ckAll->setChecked(false);
  LineFrame(*w, 0)->SetGain(1);
  EXPECT_EQ(Gains("SETINPGAIN", 4).mid(3), QList<QByteArray>{"003201"});
  EXPECT_EQ(model->Gains().GetInputGain(50), 1);
  EXPECT_EQ(model->Gains().GetInputGain(51), 40);
}

TEST_F(GainWindow, CancelSendsTheStartingCodesOfTheFramesThatMoved) {
  inst.WriteSetting(QStringLiteral("GAINS"), QStringLiteral("ShortDelaySend"), QStringLiteral("10"));
  Online();
  model->Gains().SetInputGain(50, 45, -1);
  model->Gains().SetInputGain(52, 0xA0, -1);
  const bool shown = Show(20, -1, [this](TfmLVCGain& w) {
    w.ckAll->setChecked(false);
    // Dragged on the QX403 frame: the polling sends it.
    LineFrame(w, 0)->tbGain->setValue(0);
    EXPECT_EQ(Gains("SETINPGAIN", 1), QList<QByteArray>{"003201"});
    w.bbCancel->click();
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(Gains("SETINPGAIN", 2), (QList<QByteArray>{"003201", "00322D"}));
  EXPECT_EQ(model->Gains().GetInputGain(50), 45);
  EXPECT_EQ(model->Gains().GetInputGain(52), 0xA0);
}

TEST_F(GainWindow, OkKeepsEveryChangeAsItWasSent) {
  Online();
  int result = -1;
  EXPECT_TRUE(Show(9, 10, [&result](TfmLVCGain& w) {
    w.ckAll->setChecked(false);
    CrossFrame(w, 0)->SetGain(63);
    w.btOK->click();
    result = w.result();
  }));
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(Gains("SETCRGAIN", 1), QList<QByteArray>{"000B00153F"});
  EXPECT_EQ(model->Gains().GetCrosspointGain(11, 21), 63);
  EXPECT_EQ(model->Gains().GetCrosspointGain(12, 22), -1);
}

// A change sent, then the link to the controller falls: the frames can no
// longer be moved and the window says why, but OK still only closes it (the
// change went as it was made) and keeps the change.
TEST_F(GainWindow, OkClosesAlsoOnceTheLinkHasFallen) {
  Online();
  int result = -1;
  bool framesLocked = false;
  QString said;
  EXPECT_TRUE(Show(9, 10, [&](TfmLVCGain& w) {
    w.ckAll->setChecked(false);
    CrossFrame(w, 0)->SetGain(63);
    EXPECT_EQ(Gains("SETCRGAIN", 1), QList<QByteArray>{"000B00153F"});
    sim->Stop();
    ASSERT_TRUE(WaitUntil([&] { return link->Down(); }));
    framesLocked = !CrossFrame(w, 0)->isEnabledTo(&w);
    said = w.lbLinkDown->isVisible() ? w.lbLinkDown->text() : QString();
    w.btOK->click();
    result = w.result();
    if (w.isVisible()) w.reject();
  }));
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(framesLocked);
  EXPECT_EQ(said, TLinkDownNotice::DownText());
  EXPECT_EQ(model->Gains().GetCrosspointGain(11, 21), 63);
}

TEST_F(GainWindow, CrosspointGainsChangeAllAndCancel) {
  Online();
  model->Gains().SetCrosspointGain(11, 21, 179);
  auto w = Window();
  ASSERT_EQ(w->Load(9, 10), 2);
  EXPECT_TRUE(w->Messages().isEmpty());
  EXPECT_EQ(w->width(), 570 + 20);
  TfrCrossPointGain* a = CrossFrame(*w, 0);
  TfrCrossPointGain* b = CrossFrame(*w, 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Mode(), mInOut);
  EXPECT_EQ(a->InputTdmPos, 11);
  EXPECT_EQ(a->OutputTdmPos, 21);
  EXPECT_EQ(a->InputLineName(), QStringLiteral("LeftP"));
  EXPECT_EQ(a->OutputLineName(), QStringLiteral("OutLP"));
  EXPECT_EQ(a->InputLine, model->GetPhysicItem(11)->IdPhysicLine);
  EXPECT_TRUE(a->InIsInput);
  EXPECT_FALSE(a->OutIsInput);
  EXPECT_EQ(a->Gain(), 51);
  EXPECT_TRUE(a->PhaseInverted());
  EXPECT_EQ(a->InitGain, 51);
  EXPECT_EQ(b->InputTdmPos, 12);
  EXPECT_EQ(b->OutputTdmPos, 22);
  EXPECT_EQ(b->Gain(), 51);
  EXPECT_FALSE(b->PhaseInverted());

  // Change All: the other frame takes the sender's index and phase.
  b->SetGain(40);
  EXPECT_EQ(Gains("SETCRGAIN", 2), (QList<QByteArray>{"000C001628", "000B001528"}));
  EXPECT_EQ(model->Gains().GetCrosspointGain(11, 21), 40);
  EXPECT_EQ(model->Gains().GetCrosspointGain(12, 22), 40);
  EXPECT_FALSE(a->PhaseInverted());
  // Cancel: each frame's starting index with its starting phase.
  w->bbCancel->click();
  EXPECT_EQ(w->result(), QDialog::Rejected);
  EXPECT_EQ(Gains("SETCRGAIN", 4).mid(2), (QList<QByteArray>{"000B0015B3", "000C001633"}));
  EXPECT_EQ(model->Gains().GetCrosspointGain(11, 21), 179);
  EXPECT_EQ(model->Gains().GetCrosspointGain(12, 22), 51);
}

TEST_F(GainWindow, NoLayerPairsIsNoFrame) {
  MakeModel();
  // Unknown lines.
  for (auto [in, out] : {std::pair{9, 99}, std::pair{99, 10}}) {
    SCOPED_TRACE(in);
    auto w = Window();
    EXPECT_EQ(w->Load(in, out), 0);
    EXPECT_TRUE(w->Messages().isEmpty());
  }
}

TEST_F(GainWindow, WithoutFramesTheMessagesBoxShowsAndFreesItself) {
  MakeModel();
  struct Case {
    int input, output;
    const char* text;
  };
  const Case cases[] = {
      {-1, 22,
       "Layer 0 : Can\u00B4t change digital gain on headphone board\n"
       "Layer 1 : Audio Process not allowed!"},
      {99, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_FALSE(Show(c.input, c.output, [](TfmLVCGain& w) { w.reject(); }));
    QPointer<QMessageBox> box = InfoBox();
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(box->isModal());
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(WaitUntilFreed(box));
  }
  // Losing the focus closes it too.
  Show(99, -1, [](TfmLVCGain& w) { w.reject(); });
  QPointer<QMessageBox> box = InfoBox();
  ASSERT_FALSE(box.isNull());
  box->activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return box->isActiveWindow(); }));
  QWidget other;
  other.show();
  other.activateWindow();
  EXPECT_TRUE(WaitUntilFreed(box));
}

// The window opens over the window it was opened from with every frame
// stacked, at the size it keeps: its frames settle before it is placed, so
// that it does not grow down from where a shorter window was centred.
TEST_F(GainWindow, OpensOverItsOwnerWithEveryFrame) {
  MakeModel();
  TShownOwner shown(QMargins(40, 60, 40, 20));
  QWidget& owner = shown.Owner;
  for (const auto& [input, output, frames] : {std::tuple{20, -1, 3}, std::tuple{-1, 21, 2}}) {
    SCOPED_TRACE(testing::Message() << input << " " << output);
    TfmLVCGain w(*model, link.get(), inst.Kernel(), Book(), 3600000, 3600000, &owner);
    ASSERT_EQ(w.Load(input, output), frames);
    w.show();
    const QRect opened = w.geometry();
    EXPECT_LE((opened.center() - owner.geometry().center()).manhattanLength(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    EXPECT_EQ(RectText(w.geometry()), RectText(opened)) << "placed at the size it keeps";
    EXPECT_TRUE(shown.Area.contains(w.frameGeometry())) << RectText(w.frameGeometry());
  }
}

TEST_F(GainWindow, CrosspointWithoutAudioProcessingGivesAnEmptyBox) {
  B(QStringLiteral("UPDATE SignalTypes SET DoAudioProcess = 0"));
  MakeModel();
  EXPECT_FALSE(Show(9, 10, [](TfmLVCGain& w) { w.reject(); }));
  QPointer<QMessageBox> box = InfoBox();
  ASSERT_FALSE(box.isNull());
  EXPECT_TRUE(box->text().isEmpty());
  box->close();
  EXPECT_TRUE(WaitUntilFreed(box));
}

TEST_F(GainWindow, ConferenceLinesAreEditedOnTheirOwnSide) {
  MakeModel();
  auto w = Window();
  // The conference line's input side is found by its input id.
  ASSERT_EQ(w->Load(24, -1), 1);
  EXPECT_EQ(w->Messages(), QStringList{QStringLiteral("Layer 1 : Audio Process not allowed!")});
  EXPECT_EQ(LineFrame(*w, 0)->InputTdmPos, 80);
}

}  // namespace
}  // namespace talmaro::test
