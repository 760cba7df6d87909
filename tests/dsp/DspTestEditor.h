#pragma once
// A minimal DSP editor for the tests of the editors' base: the noise gate's
// switch (block byte 9) and threshold (byte 10); its text is the threshold
// followed by four zero fields.

#include <QCheckBox>
#include <QFrame>
#include <QSpinBox>
#include <QVBoxLayout>

#include "control/core/DSPStream.h"
#include "dsp/DspProcesses.h"
#include "dsp/uDSPSetting.h"

namespace talmaro::test {

class TTestEditor : public TfmDSPSetting {
 public:
  explicit TTestEditor(int protocol = dspNoiseGate, TdmBookSettings* bookSettings = nullptr)
      : TfmDSPSetting(protocol, bookSettings) {
    auto* layout = new QVBoxLayout(pacont);
    on = new QCheckBox(QStringLiteral("On"), pacont);
    value = new QSpinBox(pacont);
    value->setRange(0, 255);
    layout->addWidget(on);
    layout->addWidget(value);
    ++alive;
  }
  ~TTestEditor() override { --alive; }

  void GetSettingsText(QString& text) override {
    text = QString::asprintf("%02X00000000", value->value());
    if (PresetSaving()) savedWhileFlag = true;
  }
  void LoadSettingsText(const QString& text) override { value->setValue(text.left(2).toInt(nullptr, 16)); }
  bool IsChanged() override { return value->value() != Block()->GetByte(10); }
  void LoadFromBlock() override {
    on->setChecked(Block()->GetByte(9) != 0);
    value->setValue(Block()->GetByte(10));
    ++loads;
  }
  void Apply(int processType) override {
    SetSendMode(GetSendMode(on->isChecked(), Block()->GetByte(9)));
    Block()->SetByte(9, on->isChecked() ? 1 : 0);
    Block()->SetByte(10, static_cast<std::uint8_t>(value->value()));
    TfmDSPSetting::Apply(processType);
  }

  QCheckBox* on;
  QSpinBox* value;
  bool savedWhileFlag = false;
  int loads = 0;
  static inline int alive = 0;
};

}  // namespace talmaro::test
