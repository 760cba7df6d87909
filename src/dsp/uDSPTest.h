#pragma once
// The test generator editor: tone (frequency, level, discontinuous), pink
// or white noise with its level. The operator program shows only the page
// of the kind the line runs, which it cannot change; the setup program
// builds the kind from the page shown.

#include "dsp/DspTestRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;
class QTabWidget;

namespace talmaro {

class TdmBookSettings;

class TdsIni;

class TfmDSPTest : public TfmDSPSetting {
 public:
  // "DISCONTINUOUS" shows only with [SHOW] CU set in Settings (by default
  // the program's own settings file).
  explicit TfmDSPTest(TdsIni* settings = nullptr, TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TTestControls Controls() const;
  void ShowControls(const TTestControls& c);
  // The page of the kind the editor opened with (operator program).
  int KeptPage() const { return keptPage_; }

  QTabWidget* pgTest = nullptr;
  QDial* fToneFreq = nullptr;
  QDial* fToneLevel = nullptr;
  QCheckBox* ckDis = nullptr;
  QDial* fPinkLevel = nullptr;
  QDial* fWhiteLevel = nullptr;
  QCheckBox* fTestOn = nullptr;
  QLabel* lToneON = nullptr;
  QLabel* lPinkON = nullptr;
  QLabel* lWhiteOn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int keptPage_ = kTestTonePage;
};

}  // namespace talmaro
