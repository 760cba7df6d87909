/*
 * Declares an editor that keeps no values of its own beside its widgets: Controls() and
 * ShowControls() are the way in and out for the block and the text alike.
 */
#pragma once
// The noise gate editor: threshold, attack, release, hold and range wheels.

#include "dsp/DspDynamicsRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;

namespace talmaro {

class TdmBookSettings;

class TfmDSPNoiseGate : public TfmDSPSetting {
 public:
  explicit TfmDSPNoiseGate(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  // Raw wheel positions, not the units shown in the wheels' texts.
  TNoiseGateControls Controls() const;
  void ShowControls(const TNoiseGateControls& c);

  QCheckBox* NGOn = nullptr;
  QLabel* MMSt = nullptr;
  QDial* fTh = nullptr;
  QDial* fAtt = nullptr;
  QDial* fRel = nullptr;
  QDial* fHold = nullptr;
  QDial* fRange = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace talmaro
