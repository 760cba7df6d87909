#pragma once
// The four-band parametric equaliser editor: per band a frequency wheel, a
// gain slider (half decibels) and a Q wheel, with the response graph.

#include <array>

#include "dsp/DspEqRules.h"
#include "dsp/uDSPSetting.h"

class QAbstractSlider;
class QCheckBox;
class QLabel;

namespace talmaro {

class TdmBookSettings;

class TzolEQ;

class TfmDSPEQ : public TfmDSPSetting {
 public:
  explicit TfmDSPEQ(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  void LoadFromBlock() override;

  TEqControls Controls() const;
  void ShowControls(const TEqControls& c);

  // The change event of the twelve band controls, by their Tag (1..12):
  // shows the item and hands it to the graph; every item while all bands
  // are shown again; nothing while a text is loaded. One graph redraw.
  void EQChange(int tag);

  QCheckBox* EQOn = nullptr;
  QLabel* MMSt = nullptr;
  TzolEQ* Graph = nullptr;
  // By band (low, mid 1, mid 2, high): mLowF/fMid1F/..., mLowGain/fMid1G/...,
  // mLowQ/fMid1Q/...
  std::array<QAbstractSlider*, 4> Freq{};
  std::array<QAbstractSlider*, 4> Gain{};
  std::array<QAbstractSlider*, 4> Q{};
  std::array<QLabel*, 4> FreqLabel{};
  std::array<QLabel*, 4> GainLabel{};
  std::array<QLabel*, 4> QLabel_{};

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowItem(int band, TEqItemKind kind);
  void UpdateAll();
  bool loading_ = false;
  bool updateAll_ = false;
};

}  // namespace talmaro
