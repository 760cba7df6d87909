/*
 * Declares a reverb editor that carries its settings as a TReverbControls value between widgets,
 * text and the bound block, through the overrides the base class calls.
 */
#pragma once
// The reverb editor: type, decay time, high-frequency damping and level.

#include "dsp/DspReverbRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;

namespace talmaro {

class TdmBookSettings;

class TfmDSPReverb : public TfmDSPSetting {
 public:
  explicit TfmDSPReverb(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TReverbControls Controls() const;
  void ShowControls(const TReverbControls& c);
  int KeptType() const { return keptType_; }

  QCheckBox* ReverbOn = nullptr;
  QLabel* MMSt = nullptr;
  QPushButton* btHall = nullptr;
  QPushButton* btRoom = nullptr;
  QPushButton* btPlate = nullptr;
  QPushButton* btVocal = nullptr;
  QDial* fTh = nullptr;
  QSlider* mMix = nullptr;
  QSlider* mLev = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* TypeButton(int type) const;
  // Changed by a click on a type button or by ShowControls, and kept apart from the pressed
  // button, so a loaded type can differ from the one shown.
  int keptType_ = 0;
};

}  // namespace talmaro
