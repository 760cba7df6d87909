#pragma once
// Writers of the physical line files: "inputs.cfg", "outputs.cfg",
// "multiplexer.cfg", "dsp.cfg" and "presets.cfg". The position of a record
// in its list is the line's number for the controller.

#include "setup/config/GenerateObject.h"

#include <array>

namespace talmaro {

// One stored DSP preset.
class TMxPreset {
 public:
  int IdPreset = 0;
  int IdDSPType = 0;
  QString Params;  // as stored in the book

  // The text as the controller wants it (DLP texts padded to 58 characters).
  QString CfgText() const;
};

// What a physical input and a physical output record have alike.
class TMxPhysicLine {
 public:
  int TDM = 0;  // 0-based TDM position (for "multiplexer.cfg")
  QString Name;
  int GainCode = 32;
  int IdKernelPhysicalLine = 0;
  int Layer = 0;
  bool VU = false;
  bool Phase = false;
  int BitRate = 0;
  int Codec = 0;
  bool Multiplexed = false;
  bool Fade = false;
  int FadeOut = 0;
  int FadeIn = 0;
  int Slot = 0;      // 0-based slot of the owning card
  int RackId = 0;    // the frame the line belongs to (not written)
  bool Mic = false;  // a satellite's microphone line (not written)
};

// One physical input.
class TMxInput : public TMxPhysicLine {
 public:
  static constexpr int kBlocks = 10;

  int LoopbackOutput = 0;  // 1-based output number, 0 for an ordinary input
  // 0 ordinary, 1 loopback of an output, 2 loopback of a summing bus, 4 of a
  // summing bus without output (not written).
  int Kind = 0;
  std::array<QString, kBlocks> Blocks;  // all empty: no processes written

  // Sets the ten blocks to their all-zero defaults.
  void ClearProcesses();
  // Puts a preset into its block; block 1 becomes "01".
  void ApplyPreset(const TMxPreset& preset, bool active);
  // The ten blocks written one after another.
  QString ProcessText() const;
};

// One physical output.
class TMxOutput : public TMxPhysicLine {
 public:
  // 0 plain, 1 mixing allowed, 2 own summing bus, 3 filler, 4 not written.
  int OutputKind = 0;
  int LoopbackInput = 0;
};

// Multiplex group of a line: 0 when not multiplexed, else its bit-rate code
// divided by 192, one less when the code is an exact multiple of 192.
int MultiplexGroup(bool multiplexed, int bitRate);

template <class TLine>
class TMxLineList : public TRecordList<TLine> {
 public:
  using TRecordList<TLine>::TRecordList;
  // 1-based position of the line with that kernel id, 0 when none; group
  // receives its multiplex group.
  int FindLine(int idKernelPhysicalLine, int* group = nullptr) const {
    for (int i = 0; i < this->Count(); ++i) {
      const TLine& l = (*this)[i];
      if (l.IdKernelPhysicalLine == idKernelPhysicalLine) {
        if (group) *group = MultiplexGroup(l.Multiplexed, l.BitRate);
        return i + 1;
      }
    }
    if (group) *group = 0;
    return 0;
  }
  int FindLineLayer(int idKernelPhysicalLine, int layer) const {
    for (int i = 0; i < this->Count(); ++i) {
      const TLine& l = (*this)[i];
      if (l.IdKernelPhysicalLine == idKernelPhysicalLine && l.Layer == layer) return i + 1;
    }
    return 0;
  }
};

class TMxInputList : public TMxLineList<TMxInput> {
 public:
  TMxInputList() : TMxLineList(QStringLiteral("inputs.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxInputList"); }

  // The frame holds a high-speed router card (model 113): only then are the
  // special input names recognised.
  bool RvlnMode = false;
  // The controller generation is above 1: each line carries its special
  // input field. Set by the generator from its own flag.
  bool ControllerV2 = true;
};

class TMxOutputList : public TMxLineList<TMxOutput> {
 public:
  TMxOutputList() : TMxLineList(QStringLiteral("outputs.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxOutputList"); }
};

// One line of "multiplexer.cfg".
class TMxLMulti {
 public:
  int Kind = 0;  // 0 coded in, 1 coded out, 2 multiplexed in, 3 multiplexed out
  int Slot = 0;
  int Line = 0;
  int Codec = 0;
  int Rate = 0;
};

class TMxLMultiList : public TRecordList<TMxLMulti> {
 public:
  TMxLMultiList() : TRecordList(QStringLiteral("multiplexer.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLMultiList"); }

  // Adds the records of the coded and multiplexed lines of both lists, in
  // the controller's order.
  void Fill(const TMxInputList& inputs, const TMxOutputList& outputs);
};

// One DSP card and its role (0 VU, 1 matrix, 2 processes, 3 routing,
// 4 spare, 5 codecs).
class TMxDSP {
 public:
  int Slot = 0;  // 0-based
  int Role = 0;
  int IdBoard = 0;
};

class TMxDSPList : public TRecordList<TMxDSP> {
 public:
  TMxDSPList() : TRecordList(QStringLiteral("dsp.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxDSPList"); }
};

class TMxPresetList : public TRecordList<TMxPreset> {
 public:
  TMxPresetList() : TRecordList(QStringLiteral("presets.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxPresetList"); }
  const TMxPreset* Find(int idPreset, int idDSPType) const;
};

}  // namespace talmaro
