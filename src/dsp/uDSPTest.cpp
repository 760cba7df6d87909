/*
 * Edits the test signal of a line on tabs for tone, pink noise and white noise, using a
 * TTestControls value as the middle step between widgets, text and block. LoadFromBlock shows only
 * the tab that fits the block's kind and keeps its number in keptPage_, which IsChanged and Apply
 * pass on with the controls, so it must run before them. Stored mode has no block: there the tabs
 * stay selectable and the chosen one goes into the text.
 */
#include "dsp/uDSPTest.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/GainDspTexts.h"
#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {

// Range of the block that Apply stores; byte 0 doubles as the old on/off state for GetSendMode.
constexpr int kFirst = 0, kLast = 2;

QLabel* StateLabel(QGridLayout* grid, const char* name) {
  auto* label = new QLabel(QStringLiteral("ON"));
  label->setObjectName(QLatin1String(name));
  // Row 3 leaves the rows above for the wheels; on the tone page ckDis stands beside the label in
  // column 1.
  grid->addWidget(label, 3, 0);
  return label;
}

QString Db(int v) { return ToneLevelText(v) + QStringLiteral(" dB"); }

}  // namespace

TfmDSPTest::TfmDSPTest(TdsIni* settings, TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspTest, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Test Tone Generator")));
  auto* box = new QVBoxLayout(pacont);
  fTestOn = new QCheckBox(Translate(QStringLiteral("On")), pacont);
  fTestOn->setObjectName(QStringLiteral("fTestOn"));
  fTestOn->setChecked(true);
  box->addWidget(fTestOn);

  pgTest = new QTabWidget(pacont);
  pgTest->setObjectName(QStringLiteral("pgTest"));
  // Every page's tab shows its name: the window widens to hold them all.
  pgTest->setUsesScrollButtons(false);
  pgTest->setElideMode(Qt::ElideNone);
  auto* tone = new QWidget;
  tone->setObjectName(QStringLiteral("tbTone"));
  auto* toneGrid = new QGridLayout(tone);
  fToneFreq = AddWheel(toneGrid, 0, "fToneFreq", QStringLiteral("Hz"), kTestFreqRange, TestFreqText);
  fToneLevel = AddWheel(toneGrid, 1, "fToneLevel", QStringLiteral("dB"), kToneLevelRange, Db);
  ckDis = new QCheckBox(Translate(QStringLiteral("DISCONTINUOUS")), tone);
  ckDis->setObjectName(QStringLiteral("ckDis"));
  toneGrid->addWidget(ckDis, 3, 1);
  lToneON = StateLabel(toneGrid, "lToneON");
  pgTest->addTab(tone, Translate(QStringLiteral("Tone Generator")));

  auto* pink = new QWidget;
  pink->setObjectName(QStringLiteral("tbPink"));
  auto* pinkGrid = new QGridLayout(pink);
  fPinkLevel = AddWheel(pinkGrid, 0, "fPinkLevel", QStringLiteral("dB"), kNoiseLevelRange, Db);
  lPinkON = StateLabel(pinkGrid, "lPinkON");
  pgTest->addTab(pink, Translate(QStringLiteral("Pink Noise")));

  auto* white = new QWidget;
  white->setObjectName(QStringLiteral("tbWhite"));
  auto* whiteGrid = new QGridLayout(white);
  fWhiteLevel = AddWheel(whiteGrid, 0, "fWhiteLevel", QStringLiteral("dB"), kNoiseLevelRange, Db);
  lWhiteOn = StateLabel(whiteGrid, "lWhiteOn");
  pgTest->addTab(white, Translate(QStringLiteral("White Noise")));
  box->addWidget(pgTest);

  // The labels start as ON like the switch, because toggled fires only on a change and
  // setChecked(true) above ran unconnected.
  QObject::connect(fTestOn, &QCheckBox::toggled, this, [this](bool on) {
    const QString text = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    for (QLabel* l : {lToneON, lPinkON, lWhiteOn}) l->setText(text);
  });
  TdsIni programSettings;
  // The settings are read only here and the pointer is not kept, so a local object serves when the
  // caller passes none.
  if (!settings) settings = &programSettings;
  ckDis->setVisible(ReadSetting(*settings, ini::ShowCU));
  ShowControls(TTestControls{});
}

void TfmDSPTest::showEvent(QShowEvent* event) {
  // Decided when shown, since stored mode is set after construction. The explicit list type lets a
  // check box and labels share one loop.
  if (StoredMode())
    for (QWidget* w : std::initializer_list<QWidget*>{fTestOn, lToneON, lPinkON, lWhiteOn}) w->hide();
  TfmDSPSetting::showEvent(event);
}

TTestControls TfmDSPTest::Controls() const {
  TTestControls c;
  c.On = fTestOn->isChecked();
  // Hiding every tab leaves no visible current one, which reads as kTestNoPage; a visible second
  // tab reads as page 1.
  c.Page = pgTest->isTabVisible(pgTest->currentIndex()) ? pgTest->currentIndex() : kTestNoPage;
  c.Discontinuous = ckDis->isChecked();
  c.ToneFreq = fToneFreq->value();
  c.ToneLevel = fToneLevel->value();
  c.PinkLevel = fPinkLevel->value();
  c.WhiteLevel = fWhiteLevel->value();
  return c;
}

void TfmDSPTest::ShowControls(const TTestControls& c) {
  fToneFreq->setValue(c.ToneFreq);
  fToneLevel->setValue(c.ToneLevel);
  fPinkLevel->setValue(c.PinkLevel);
  fWhiteLevel->setValue(c.WhiteLevel);
  ckDis->setChecked(c.Discontinuous);
  if (c.Page != kTestNoPage) pgTest->setCurrentIndex(c.Page);
  fTestOn->setChecked(c.On);
}

void TfmDSPTest::LoadFromBlock() {
  const TTestControls c = TTestControls::FromBlock(Block()->Bytes());
  // Only the page of the line's kind is shown; with kind 0 none.
  for (int page = 0; page < pgTest->count(); ++page) pgTest->setTabVisible(page, page == c.Page);
  pgTest->setVisible(c.Page != kTestNoPage);
  keptPage_ = c.Page;
  // Comes after the tabs are set: hiding a tab can move the current index, and ShowControls then
  // selects the right one.
  ShowControls(c);
}

void TfmDSPTest::GetSettingsText(QString& text) {
  // Stored mode builds the kind from the page; the operator program sends
  // the block's own bytes, which Apply has just written.
  text = QString::fromLatin1(Block() ? TestLiveText(Block()->Bytes()) : Controls().SetupText());
}

void TfmDSPTest::LoadSettingsText(const QString& text) {
  TTestControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPTest::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes(), keptPage_); }

void TfmDSPTest::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TTestControls c = Controls();
  // Worked out against the old bytes, before WriteTo alters the copy and StoreBlockRange the
  // block. The store must come before the base Apply, which calls GetSettingsText and here gets
  // the text from the block.
  SetSendMode(TestSendMode(GetSendMode(c.On, bytes[kFirst]), bytes, keptPage_));
  c.WriteTo(bytes, keptPage_);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
