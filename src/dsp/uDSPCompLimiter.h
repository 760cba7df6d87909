#pragma once
// The compressor/limiter editor: threshold, attack, release, ratio and
// make-up gain wheels, with the transfer curve drawn beside them.

#include "dsp/DspDynamicsRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDial;
class QLabel;

namespace talmaro {

class TdmBookSettings;

class TzolCompressor;

class TfmDSPCompLimiter : public TfmDSPSetting {
 public:
  explicit TfmDSPCompLimiter(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TCompressorControls Controls() const;
  void ShowControls(const TCompressorControls& c);

  QCheckBox* CompLimiON = nullptr;
  QLabel* MMSt = nullptr;
  QDial* fTh = nullptr;
  QDial* fAtt = nullptr;
  QDial* fRel = nullptr;
  QDial* fRat = nullptr;
  QDial* fGain = nullptr;
  TzolCompressor* Graph = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace talmaro
