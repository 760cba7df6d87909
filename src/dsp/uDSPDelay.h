/*
 * Declares an editor whose widgets are the only store of unsaved values; Controls() builds a
 * TDelayControls from them on demand.
 */
#pragma once
// The delay editor: short or long delay time, regeneration and mix.

#include "dsp/DspDelayRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;
class QRadioButton;
class QSlider;

namespace talmaro {

class TdmBookSettings;

class TfmDSPDelay : public TfmDSPSetting {
 public:
  explicit TfmDSPDelay(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TDelayControls Controls() const;
  // Sets the range along with the values and does not trigger rbShortClick.
  void ShowControls(const TDelayControls& c);

  QCheckBox* DelayOn = nullptr;
  QLabel* MMSt = nullptr;
  QRadioButton* rbShort = nullptr;
  QRadioButton* rbLong = nullptr;
  QDial* fTh = nullptr;
  QLabel* lbDelaymin = nullptr;
  QLabel* lbDelayMax = nullptr;
  QSlider* mRe = nullptr;
  QSlider* mMix = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Choosing Short or Long by hand.
  void rbShortClick(bool isLong);
  // Sets the wheel's limits and the two end labels together, so they agree.
  void ApplyRange(bool isLong);
  // True while ShowControls changes the radio buttons, so their toggled signal is not taken for a
  // user's choice.
  bool setting_ = false;
};

}  // namespace talmaro
