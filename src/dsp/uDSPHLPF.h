#pragma once
// The high/low-pass filter editor: a switch and a corner-frequency wheel for
// each filter, with the filter graph. The controller takes the flags with
// both corners (three fields); presets and books keep each filter's corner
// and on flag (four fields).

#include "dsp/DspEqRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;

namespace talmaro {

class TdmBookSettings;

class TzolFilter;

class TfmDSPHLPF : public TfmDSPSetting {
 public:
  explicit TfmDSPHLPF(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TFilterControls Controls() const;
  void ShowControls(const TFilterControls& c);

  QCheckBox* bthigh = nullptr;
  QCheckBox* btlow = nullptr;
  QLabel* LbHigh = nullptr;
  QLabel* lbLow = nullptr;
  QDial* mmHigh = nullptr;
  QDial* mmLow = nullptr;
  TzolFilter* Graph = nullptr;
  // The process switch and its state label, hidden in both programs.
  QCheckBox* FilterOn = nullptr;
  QLabel* MMSt = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace talmaro
