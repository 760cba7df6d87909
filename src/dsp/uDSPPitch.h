#pragma once
// The pitch scaling editor (operator program only): direction, factor and
// mix. Down uses the factors below 1, up those from 1 (DspPitchRules.h).

#include "dsp/DspPitchRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;
class QRadioButton;
class QSlider;

namespace talmaro {

class TdmBookSettings;

class TfmDSPPitch : public TfmDSPSetting {
 public:
  explicit TfmDSPPitch(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TPitchControls Controls() const;
  void ShowControls(const TPitchControls& c);

  QCheckBox* PitchOn = nullptr;
  QLabel* MMSt = nullptr;
  QRadioButton* ckUp = nullptr;
  QRadioButton* ckDown = nullptr;
  QDial* fTh = nullptr;
  QLabel* lbMin = nullptr;
  QLabel* lbMax = nullptr;
  QSlider* mMix = nullptr;

 private:
  // Choosing a direction by hand.
  void ckUpClick(bool down);
  void ApplyRange(bool down);
  bool setting_ = false;
};

}  // namespace talmaro
