// The DSP editors' windows, offscreen: opened through their entry routines
// on a line of the live model, their controls, labels and graphs from the
// line's block, a change, and on OK the block and the exact lines at the
// simulated controller; in stored mode the text handed in and handed back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "common/DspParamTexts.h"
#include "control/core/DSPStream.h"
#include "dsp/DspLiveEditing.h"
#include "dsp/DspProcesses.h"
#include "dsp/uDSPCompLimiter.h"
#include "dsp/uDSPDelay.h"
#include "dsp/uDSPEQ.h"
#include "dsp/uDSPHLPF.h"
#include "dsp/uDSPNoiseGate.h"
#include "dsp/uDSPPitch.h"
#include "dsp/uDSPReverb.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uDSPTest.h"
#include "dsp/zolCompressor.h"
#include "dsp/zolEQ.h"
#include "dsp/zolFilter.h"
#include "support/LayoutFindings.h"
#include "support/ScriptedDialogs.h"

namespace talmaro::test {
namespace {

QString Label(QWidget* w, const char* name) {
  auto* l = w->findChild<QLabel*>(QLatin1String(name));
  return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

class DspEditors : public DspLiveEditing {
 protected:
  // Runs the entry routine of Protocol on the line; Act sees the editor
  // while it is shown and closes it.
  template <class Editor>
  void Edit(int protocol, int logicLine, int physicalLine, const std::function<void(Editor&)>& act) {
    using TEntry = void (*)(TdmLVCStatus&, TdmNetwork*, TdmBookSettings*, int, int, QWidget*);
    static const TEntry entries[] = {nullptr,       EditDSPTest,  EditDSPCompLimiter, EditDSPNoiseGate, EditDSPDelay,
                                     EditDSPReverb, EditDSPPitch, EditDSPEQ,          EditDSPHLPF};
    shown = WhileModal<Editor>(
        [&] { entries[protocol](*model, link.get(), nullptr, logicLine, physicalLine, nullptr); }, act);
    ASSERT_TRUE(shown);
  }

  bool shown = false;
};

// --- test generator -------------------------------------------------------------------

TEST_F(DspEditors, TestGeneratorShowsOnlyThePageOfItsKindAndKeepsTheKind) {
  // A discontinuous tone at -10 dB, 1 kHz: the tone page alone, and OK
  // untouched restarts it (mode 1).
  SetBytes(12, 0, {4, 100, 27});
  Edit<TfmDSPTest>(dspTest, 9, 12, [](TfmDSPTest& e) {
    EXPECT_TRUE(e.pgTest->isTabVisible(0));
    EXPECT_FALSE(e.pgTest->isTabVisible(1));
    EXPECT_FALSE(e.pgTest->isTabVisible(2));
    EXPECT_EQ(e.fToneFreq->value(), 27);
    EXPECT_EQ(Label(&e, "fToneFreqValue"), QStringLiteral("1000"));
    EXPECT_EQ(Label(&e, "fToneLevelValue"), QStringLiteral("-10.00 dB"));
    EXPECT_TRUE(e.fTestOn->isChecked());
    EXPECT_TRUE(e.IsChanged());
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("TEST", 1), QStringList{"TEST 000C0104641B"});

  // Pink noise: a level change is sent as a change (mode 2), the kind kept.
  SetBytes(12, 0, {2, 100, 27});
  Edit<TfmDSPTest>(dspTest, 9, 12, [](TfmDSPTest& e) {
    EXPECT_EQ(e.KeptPage(), kTestPinkPage);
    EXPECT_TRUE(e.pgTest->isTabVisible(1));
    EXPECT_FALSE(e.IsChanged());
    e.fPinkLevel->setValue(90);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("TEST", 1), QStringList{"TEST 000C02025A1B"});
  EXPECT_EQ(Bytes(12, 0, 3), (std::vector<int>{2, 90, 27}));

  // Kind 0: no page; OK with the switch on sends kind 0 as a switch-on.
  SetBytes(12, 0, {0, 0, 0});
  Edit<TfmDSPTest>(dspTest, 9, 12, [](TfmDSPTest& e) {
    EXPECT_FALSE(e.pgTest->isVisible());
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("TEST", 1), QStringList{"TEST 000C01000000"});
}

// --- delay, reverb, pitch -----------------------------------------------------------------

TEST_F(DspEditors, DelayRangeSwitchAndCancel) {
  SetBytes(12, 15, {1, 0, 12, 5, 20});
  // Cancel after switching to long leaves the block as it was.
  Edit<TfmDSPDelay>(dspDelay, 9, 12, [](TfmDSPDelay& e) {
    EXPECT_TRUE(e.rbShort->isChecked());
    EXPECT_EQ(Label(&e, "fThValue"), QStringLiteral("30 ms"));
    EXPECT_EQ(e.lbDelayMax->text(), QStringLiteral("1600 ms"));
    e.rbLong->click();
    EXPECT_EQ(e.fTh->value(), 50);
    EXPECT_EQ(e.fTh->minimum(), 50);
    EXPECT_EQ(e.lbDelaymin->text(), QStringLiteral("100 ms"));
    EXPECT_EQ(e.lbDelayMax->text(), QStringLiteral("3000 ms"));
    e.BitBtn2->click();
  });
  EXPECT_EQ(Bytes(12, 15, 5), (std::vector<int>{1, 0, 12, 5, 20}));
  EXPECT_EQ(Sent("DELAY", 0), QStringList());

  Edit<TfmDSPDelay>(dspDelay, 9, 12, [](TfmDSPDelay& e) {
    e.rbLong->click();
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("DELAY", 1), QStringList{"DELAY 000C0201320514"});
  EXPECT_EQ(Bytes(12, 15, 5), (std::vector<int>{1, 1, 50, 5, 20}));

  // A long preset keeps its index within 50..79.
  Edit<TfmDSPDelay>(dspDelay, 9, 12, [](TfmDSPDelay& e) {
    EXPECT_TRUE(e.rbLong->isChecked());
    e.LoadSettingsText(QStringLiteral("010A0302"));
    EXPECT_EQ(e.fTh->value(), 50);
    e.LoadSettingsText(QStringLiteral("00400302"));
    EXPECT_TRUE(e.rbShort->isChecked());
    EXPECT_EQ(e.fTh->value(), 49);
    e.BitBtn2->click();
  });
}

TEST_F(DspEditors, ReverbWritesTheKeptTypeUnlessAButtonIsClicked) {
  SetBytes(12, 20, {1, 1, 3, 10, 15});
  Edit<TfmDSPReverb>(dspReverb, 9, 12, [](TfmDSPReverb& e) {
    EXPECT_TRUE(e.btRoom->isChecked());
    EXPECT_EQ(Label(&e, "fThValue"), QStringLiteral("3 s"));
    EXPECT_EQ(e.findChild<QProgressBar*>(QStringLiteral("mLevGauge"))->value(), 75);
    // A Plate preset: Plate pressed, Room kept, nothing differs from the block.
    e.LoadSettingsText(ReverbParamsToHex(2, 3, 10, 15));
    EXPECT_TRUE(e.btPlate->isChecked());
    EXPECT_EQ(e.KeptType(), 1);
    EXPECT_FALSE(e.IsChanged());
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("REVERB", 0), QStringList());
  EXPECT_EQ(Stream(12).GetByte(21), 1);

  Edit<TfmDSPReverb>(dspReverb, 9, 12, [](TfmDSPReverb& e) {
    e.btVocal->click();
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("REVERB", 1), QStringList{"REVERB 000C0203030A0F"});
  EXPECT_EQ(Stream(12).GetByte(21), 3);
}

TEST_F(DspEditors, PitchDirectionAndFactorRange) {
  // Byte 26 = 1 is down: 0.75 within 0.50..0.95.
  SetBytes(12, 25, {1, 1, 5, 4});
  Edit<TfmDSPPitch>(dspPitch, 9, 12, [](TfmDSPPitch& e) {
    EXPECT_TRUE(e.ckDown->isChecked());
    EXPECT_EQ(e.fTh->value(), 5);
    EXPECT_EQ(e.fTh->maximum(), 9);
    EXPECT_EQ(Label(&e, "fThValue"), QStringLiteral("0.75"));
    EXPECT_EQ(e.lbMin->text(), QStringLiteral("0.50"));
    EXPECT_EQ(e.lbMax->text(), QStringLiteral("0.95"));
    e.ckUp->click();
    EXPECT_EQ(e.fTh->value(), 10);
    EXPECT_EQ(e.lbMax->text(), QStringLiteral("2.00"));
    e.fTh->setValue(15);
    e.BitBtn1->click();
  });
  // The text says up with 1; the block says up with 0.
  EXPECT_EQ(Sent("PITCHSCALING", 1), QStringList{"PITCHSCALING 000C02010F04"});
  EXPECT_EQ(Bytes(12, 25, 4), (std::vector<int>{1, 0, 15, 4}));

  // An up preset with a down factor loads within up's range.
  Edit<TfmDSPPitch>(dspPitch, 9, 12, [](TfmDSPPitch& e) {
    EXPECT_TRUE(e.ckUp->isChecked());
    EXPECT_EQ(e.fTh->value(), 15);
    e.LoadSettingsText(QStringLiteral("000300"));
    EXPECT_TRUE(e.ckDown->isChecked());
    EXPECT_EQ(e.fTh->value(), 3);
    e.LoadSettingsText(QStringLiteral("010300"));
    EXPECT_TRUE(e.ckUp->isChecked());
    EXPECT_EQ(e.fTh->value(), 10);
    e.BitBtn2->click();
  });
}

// --- noise gate and compressor ----------------------------------------------------------

TEST_F(DspEditors, NoiseGateOffSendsModeZeroThenProcessOff) {
  SetBytes(12, 9, {1, 0, 3, 36, 63, 21});
  Edit<TfmDSPNoiseGate>(dspNoiseGate, 9, 12, [](TfmDSPNoiseGate& e) {
    EXPECT_EQ(e.fTh->value(), -72);
    EXPECT_EQ(Label(&e, "fThValue"), QStringLiteral("-72 db"));
    EXPECT_EQ(Label(&e, "fRelValue"), QStringLiteral("900.0 ms"));
    EXPECT_EQ(Label(&e, "fHoldValue"), QStringLiteral("950.0 ms"));
    EXPECT_EQ(Label(&e, "fRangeValue"), QStringLiteral("22 db"));
    EXPECT_EQ(Label(&e, "MMSt"), QStringLiteral("ON"));
    e.fRel->setValue(37);
    e.fHold->setValue(64);
    EXPECT_EQ(Label(&e, "fRelValue"), QStringLiteral("1.0 s"));
    EXPECT_EQ(Label(&e, "fHoldValue"), QStringLiteral("1.0 s"));
    e.fRel->setValue(36);
    e.fHold->setValue(63);
    e.NGOn->setChecked(false);
    EXPECT_EQ(Label(&e, "MMSt"), QStringLiteral("OFF"));
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("NOISEGATE", 2), (QStringList{"NOISEGATE 000C000003243F15", "PROCESS 000C00"}));
  EXPECT_FALSE(model->GetPhysicItem(12)->ProcessActive);
}

TEST_F(DspEditors, CompressorLabelsGraphAndUnchangedOk) {
  SetBytes(12, 3, {1, 42, 0, 17, 16, 11});
  Edit<TfmDSPCompLimiter>(dspCompLimiter, 9, 12, [](TfmDSPCompLimiter& e) {
    EXPECT_EQ(Label(&e, "fThValue"), QStringLiteral("0 db"));
    EXPECT_EQ(Label(&e, "fAttValue"), QStringLiteral("00.5 ms"));
    EXPECT_EQ(Label(&e, "fRelValue"), QStringLiteral("900 ms"));
    EXPECT_EQ(Label(&e, "fRatValue"), QStringLiteral("1:4.5"));
    EXPECT_EQ(Label(&e, "fGainValue"), QStringLiteral("12dB"));
    EXPECT_EQ(Label(&e, "MMSt"), QStringLiteral("ON "));
    EXPECT_EQ(e.Graph->Threshold(), 0);
    EXPECT_DOUBLE_EQ(e.Graph->Ratio(), 4.5);
    EXPECT_DOUBLE_EQ(e.Graph->Gain(), 12);
    e.fRel->setValue(18);
    EXPECT_EQ(Label(&e, "fRelValue"), QStringLiteral("1 sec"));
    e.fRel->setValue(19);
    EXPECT_EQ(Label(&e, "fRelValue"), QStringLiteral("1.5 sec"));
    e.fRel->setValue(17);
    // On, every wheel where it was: nothing to send.
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("COMPRESSOR", 0), QStringList());

  Edit<TfmDSPCompLimiter>(dspCompLimiter, 9, 12, [](TfmDSPCompLimiter& e) {
    e.fTh->setValue(-20);
    EXPECT_EQ(e.Graph->Threshold(), -20);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("COMPRESSOR", 1), QStringList{"COMPRESSOR 000C02160011100B"});
}

// --- equaliser and filter -----------------------------------------------------------------

TEST_F(DspEditors, EqualiserOneBandPerSliderAndOneRedrawPerLoad) {
  // Low band at its top (650 Hz, shown as 640), +3 dB, Q 1.0.
  SetBytes(12, 29, {1, 20, 42, 9, 19, 23, 0, 30, 36, 11, 55, 72, 37});
  Edit<TfmDSPEQ>(dspEqualizer, 9, 12, [](TfmDSPEQ& e) {
    EXPECT_EQ(Label(&e, "mLowFValue"), QStringLiteral("640"));
    EXPECT_EQ(e.Graph->LowFreq(), 640);
    EXPECT_EQ(Label(&e, "mLowGainValue"), QStringLiteral("3.0dB"));
    EXPECT_EQ(Label(&e, "fMid1GValue"), QStringLiteral("-6.5dB"));
    EXPECT_EQ(Label(&e, "fHighFValue"), QStringLiteral("20,000"));
    EXPECT_EQ(Label(&e, "fHighQValue"), QStringLiteral("20.0"));
    EXPECT_DOUBLE_EQ(e.Graph->HighGain(), 18);

    // One slider: its own label and graph value, one redraw.
    const int draws = e.Graph->CurveDraws();
    const QString mid2Gain = Label(&e, "fMid2GValue");
    e.Gain[kEqLow]->setValue(-36);
    EXPECT_EQ(e.Graph->CurveDraws(), draws + 1);
    EXPECT_EQ(Label(&e, "mLowGainValue"), QStringLiteral("-18.0dB"));
    EXPECT_DOUBLE_EQ(e.Graph->LowGain(), -18);
    EXPECT_EQ(Label(&e, "fMid2GValue"), mid2Gain);

    // A preset: all twelve at once, one redraw.
    TEqBands bands{TEqBand{9, 6, 9}, TEqBand{19, -13, 0}, TEqBand{30, 0, 11}, TEqBand{28, 24, 37}};
    e.LoadSettingsText(QString::fromLatin1(EqParamsToHex(bands)));
    EXPECT_EQ(e.Graph->CurveDraws(), draws + 2);
    EXPECT_EQ(Label(&e, "mLowFValue"), QStringLiteral("100"));
    EXPECT_EQ(Label(&e, "fHighFValue"), QStringLiteral("1,500"));
    EXPECT_EQ(Label(&e, "fHighGValue"), QStringLiteral("12.0dB"));
    EXPECT_EQ(e.Graph->HighFreq(), 1500);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("EQUALIZER", 1), QStringList{"EQUALIZER 000C02092A091317001E240B1C3C25"});
  EXPECT_EQ(Bytes(12, 39, 3), (std::vector<int>{28, 60, 37}));
}

TEST_F(DspEditors, FilterFlagsDecideTheSendMode) {
  // High-pass on at 100 Hz, low-pass off at 3 kHz.
  SetBytes(12, 42, {2, 4, 16});
  Edit<TfmDSPHLPF>(dspFilter, 9, 12, [](TfmDSPHLPF& e) {
    EXPECT_TRUE(e.bthigh->isChecked());
    EXPECT_FALSE(e.btlow->isChecked());
    EXPECT_FALSE(e.FilterOn->isVisible());
    EXPECT_EQ(e.LbHigh->text(), QStringLiteral("ON"));
    EXPECT_EQ(e.lbLow->text(), QStringLiteral("OFF"));
    EXPECT_EQ(Label(&e, "mmHighValue"), QStringLiteral("100Hz"));
    EXPECT_EQ(Label(&e, "mmLowValue"), QStringLiteral("3,000Hz"));
    // Shown, the graph draws with both scales.
    EXPECT_TRUE(e.Graph->Active());
    EXPECT_EQ(e.Graph->AnchoEtiquetasFREQ(), 20);
    EXPECT_TRUE(e.Graph->PaintXScale() && e.Graph->PaintYScale());
    EXPECT_TRUE(e.Graph->ViewHighPass());
    EXPECT_FALSE(e.Graph->ViewLowPass());
    EXPECT_EQ(e.Graph->HighFreq(), 100);
    EXPECT_EQ(e.Graph->LowFreq(), 3000);
    e.btlow->click();
    EXPECT_TRUE(e.Graph->ViewLowPass());
    e.BitBtn1->click();
  });
  // The flags changed although the process was on: mode 1, three fields.
  EXPECT_EQ(Sent("FILTER", 1), QStringList{"FILTER 000C01030410"});

  Edit<TfmDSPHLPF>(dspFilter, 9, 12, [](TfmDSPHLPF& e) {
    e.mmHigh->setValue(17);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("FILTER", 1), QStringList{"FILTER 000C02030411"});

  // Both off on a filter that was on: mode 1 with flags 0, then PROCESS off.
  Edit<TfmDSPHLPF>(dspFilter, 9, 12, [](TfmDSPHLPF& e) {
    e.bthigh->click();
    e.btlow->click();
    e.BitBtn1->click();
  });
  EXPECT_EQ(Sent("FILTER", 2), (QStringList{"FILTER 000C01000411", "PROCESS 000C00"}));
}

// Bytes beyond a control's range open defined, clamped controls, and OK
// writes the clean values.
TEST_F(DspEditors, BlocksWithBytesBeyondTheControlsOpenClamped) {
  SetBytes(12, 0, {9, 255, 255});
  SetBytes(12, 3, {1, 255, 255, 255, 255, 255});
  SetBytes(12, 9, {1, 255, 255, 255, 255, 255});
  SetBytes(12, 15, {1, 255, 255, 255, 255});
  SetBytes(12, 20, {1, 255, 255, 255, 255});
  SetBytes(12, 25, {1, 255, 255, 255});
  SetBytes(12, 29, {1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  SetBytes(12, 42, {255, 255, 255});
  Edit<TfmDSPTest>(dspTest, 9, 12, [](TfmDSPTest& e) {
    EXPECT_EQ(e.fToneLevel->value(), 160);
    EXPECT_EQ(e.fToneFreq->value(), 55);
    e.BitBtn2->click();
  });
  Edit<TfmDSPCompLimiter>(dspCompLimiter, 9, 12, [](TfmDSPCompLimiter& e) {
    EXPECT_EQ(e.fTh->value(), 22);
    EXPECT_EQ(e.fRat->value(), 47);
    EXPECT_EQ(Label(&e, "fRatValue"), QStringLiteral("1:50.0"));
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 3, 6), (std::vector<int>{1, 64, 37, 36, 47, 25}));
  Edit<TfmDSPNoiseGate>(dspNoiseGate, 9, 12, [](TfmDSPNoiseGate& e) {
    EXPECT_EQ(e.fTh->value(), 0);
    EXPECT_EQ(e.fHold->value(), 74);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 9, 6), (std::vector<int>{1, 72, 46, 46, 74, 55}));
  Edit<TfmDSPDelay>(dspDelay, 9, 12, [](TfmDSPDelay& e) {
    EXPECT_TRUE(e.rbLong->isChecked());
    EXPECT_EQ(e.fTh->value(), 79);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 15, 5), (std::vector<int>{1, 1, 79, 20, 20}));
  Edit<TfmDSPReverb>(dspReverb, 9, 12, [](TfmDSPReverb& e) {
    EXPECT_TRUE(e.btVocal->isChecked());
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 20, 5), (std::vector<int>{1, 3, 25, 10, 20}));
  Edit<TfmDSPPitch>(dspPitch, 9, 12, [](TfmDSPPitch& e) {
    EXPECT_TRUE(e.ckDown->isChecked());
    EXPECT_EQ(e.fTh->value(), 9);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 25, 4), (std::vector<int>{1, 1, 9, 20}));
  Edit<TfmDSPEQ>(dspEqualizer, 9, 12, [](TfmDSPEQ& e) {
    EXPECT_EQ(Label(&e, "mLowFValue"), QStringLiteral("640"));
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 29, 4), (std::vector<int>{1, 20, 72, 37}));
  Edit<TfmDSPHLPF>(dspFilter, 9, 12, [](TfmDSPHLPF& e) {
    EXPECT_EQ(e.mmHigh->value(), 34);
    EXPECT_EQ(e.mmLow->value(), 38);
    e.BitBtn1->click();
  });
  EXPECT_EQ(Bytes(12, 42, 3), (std::vector<int>{3, 38, 34}));
}

// --- stored mode ---------------------------------------------------------------------------

// The setup program's editing of a text: the switches hidden, the text
// loaded, and the editor's text handed back also on Cancel.
TEST(DspEditorsStored, EditTextHandsBackTheEditorsText) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    int type;
    const char* in;
    const char* out;
    const char* hiddenSwitch;
  } cases[] = {
      {14, "02320C", "023200", "fTestOn"},  // pink noise ends in "00"
      {14, "04A037", "04A037", "fTestOn"},
      {4, "010A0302", "01320302", "DelayOn"},
      {3, "02030A0F", "02030A0F", "ReverbOn"},
      {2, "2A03243F15", "2A03243F15", "NGOn"},
      {11, "1625242F19", "1625242F19", "CompLimiON"},
      {6, "092A091317001E240B374825", "092A091317001E240B374825", "EQOn"},
      {1, "10010400", "10010400", "FilterOn"},  // four fields
      // Bad texts come back as defined texts.
      {2, "", "0000000000", "NGOn"},
      {4, "0G1Z", "00000000", "DelayOn"},
      {1, "FFFFFFFFFFFFFFFFFFFF", "22002600", "FilterOn"},
      {6, "1", "0100000100000100001B0000", "EQOn"},  // gains at -18 dB, frequencies at their band's bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QString text = QString::fromLatin1(c.in);
    bool hidden = false;
    WhileModal<TfmDSPSetting>([&] { EXPECT_FALSE(EditDspText(c.type, nullptr, nullptr, text)); },
                              [&](TfmDSPSetting& e) {
                                auto* sw = e.findChild<QCheckBox*>(QLatin1String(c.hiddenSwitch));
                                hidden = sw && !sw->isVisible();
                                e.BitBtn2->click();
                              });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(text, QString::fromLatin1(c.out));
  }
  QString pitch = QStringLiteral("010A00");
  EXPECT_FALSE(EditDspText(5, nullptr, nullptr, pitch)) << "no pitch editor in stored mode";
  QLocale::setDefault(QLocale::c());
}

// The editors open with every text whole: the test generator's three
// pages each with its tab in sight, and the delay's range ends side by
// side under the wheel in either range.
TEST(DspEditorsStored, EditorsOpenWithEveryTextWhole) {
  struct Case {
    int type;
    const char* text;
  } cases[] = {{14, "04A037"}, {4, "01320302"}, {4, "00320302"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString text = QString::fromLatin1(c.text);
    std::string findings = "not opened";
    bool apart = true;
    WhileModal<TfmDSPSetting>([&] { EditDspText(c.type, nullptr, nullptr, text); },
                              [&](TfmDSPSetting& e) {
                                findings = LayoutFindings(e);
                                if (auto* delay = dynamic_cast<TfmDSPDelay*>(&e))
                                  apart = !delay->lbDelaymin->geometry().intersects(delay->lbDelayMax->geometry());
                                e.BitBtn2->click();
                              });
    EXPECT_EQ(findings, "");
    EXPECT_TRUE(apart);
  }
}

// The test generator's kind in stored mode comes from the page shown and
// the discontinuous box, which [SHOW] CU shows.
TEST(DspEditorsStored, TestGeneratorKindFromThePage) {
  TfmDSPTest e;
  QString text;
  struct Case {
    int page;
    bool dis;
    const char* text;
  } cases[] = {{0, false, "01010C"}, {0, true, "04010C"}, {1, false, "020100"}, {2, false, "030100"}};
  e.fToneFreq->setValue(12);
  for (const Case& c : cases) {
    e.pgTest->setCurrentIndex(c.page);
    e.ckDis->setChecked(c.dis);
    e.GetSettingsText(text);
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.page << c.dis;
  }
}

}  // namespace
}  // namespace talmaro::test
