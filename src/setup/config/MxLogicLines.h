#pragma once
// Writers of the logic line, crosspoint and transport files: "linputs.cfg",
// "loutputs.cfg", "lcrosspoints.cfg", "crosspoints.cfg", "tx.cfg", "rx.cfg".

#include "common/JQDExport.h"
#include "setup/config/GenerateObject.h"

namespace talmaro {

// One layer of a logic line: the physical line it joins.
class TMxPLayer {
 public:
  TMxPLayer() = default;
  // A negative physical line (not found) is stored as 0.
  TMxPLayer(int physicalLine, int layer, int signalType, bool audioProcess, int ioType)
      : PhysicalLine(physicalLine < 0 ? 0 : physicalLine),
        Layer(layer),
        SignalType(signalType),
        AudioProcess(audioProcess),
        IOType(ioType) {}

  int PhysicalLine = 0;  // 0-based in "inputs.cfg" (IO type 1) or "outputs.cfg" (2)
  int Layer = 0;
  int SignalType = 0;
  bool AudioProcess = false;
  int IOType = 1;

  QString CfgText() const;
};

class TMxPLayerList : public std::vector<TMxPLayer> {
 public:
  // The layers' fields joined by "#".
  QString CfgText() const;
};

class TMxLInput {
 public:
  int IdLogicLine = 0;
  QString Name;
  int IdRoutingMode = 0;
  TMxPLayerList Layers;
  QString DisplayText;
  int IdLogicLineType = 0;
};

class TMxLOutput {
 public:
  int IdLogicLine = 0;
  QString Name;
  TMxPLayerList Layers;
  QString DisplayText;
};

template <class TLine>
class TMxLogicLineList : public TRecordList<TLine> {
 public:
  using TRecordList<TLine>::TRecordList;
  // 1-based position, -1 when absent.
  int FindLogicLine(int idLogicLine) const {
    for (int i = 0; i < this->Count(); ++i)
      if ((*this)[i].IdLogicLine == idLogicLine) return i + 1;
    return -1;
  }
  // 65535 for id 0; -1 when absent or without a layer; else the physical
  // line of the first layer, with the line's display text.
  int FirstLayerLine(int idLogicLine, QString* displayText = nullptr) const {
    if (idLogicLine == 0) return 0xFFFF;
    const int pos = FindLogicLine(idLogicLine);
    if (pos < 0) return -1;
    const TLine& l = (*this)[pos - 1];
    if (displayText) *displayText = l.DisplayText;
    if (l.Layers.empty()) return -1;
    return l.Layers.front().PhysicalLine;
  }
};

class TMxLInputList : public TMxLogicLineList<TMxLInput> {
 public:
  TMxLInputList() : TMxLogicLineList(QStringLiteral("linputs.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLInputList"); }
  // Mirrors the inputs and their layers into the switching database, each
  // numbered by its 1-based position.
  void SaveToJQD(IJQDExport& jqd) const;
};

class TMxLOutputList : public TMxLogicLineList<TMxLOutput> {
 public:
  TMxLOutputList() : TMxLogicLineList(QStringLiteral("loutputs.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLOutputList"); }
  void SaveToJQD(IJQDExport& jqd) const;
};

// One logic crosspoint; negative priorities are stored as 0, a negative
// action means none.
class TMxLCrossPoint {
 public:
  TMxLCrossPoint() = default;
  TMxLCrossPoint(int input, int output, int connectValue, int protectValue, int actionOn, int actionOff)
      : Input(input),
        Output(output),
        ConnectValue(connectValue < 0 ? 0 : connectValue),
        ProtectValue(protectValue < 0 ? 0 : protectValue),
        ActionOn(actionOn),
        ActionOff(actionOff) {}
  int Input = 0;   // 1-based in the logic input list, 0 when not listed
  int Output = 0;  // 1-based in the logic output list, 0 when not listed
  int ConnectValue = 0;
  int ProtectValue = 0;
  int ActionOn = -1;
  int ActionOff = -1;
};

class TMxLCrossPointList : public TRecordList<TMxLCrossPoint> {
 public:
  TMxLCrossPointList() : TRecordList(QStringLiteral("lcrosspoints.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLCrossPointList"); }
  // Mirrors the crosspoints into the switching database, their ids following
  // the highest id stored there.
  void SaveToJQD(IJQDExport& jqd) const;
};

// Value of the crosspoints that transport and satellite links add.
inline constexpr int kLinkCrossPointValue = 51;
// The gain code with 128 added for an inverted phase.
inline int CrossPointValue(int gainCode, bool invertPhase) { return gainCode + (invertPhase ? 128 : 0); }

class TMxCrossPoint {
 public:
  int Input = 0;   // 1-based in "inputs.cfg"
  int Output = 0;  // 1-based in "outputs.cfg"
  int Value = 0;
  bool Connected = false;
};

class TMxCrossPointList : public TRecordList<TMxCrossPoint> {
 public:
  TMxCrossPointList() : TRecordList(QStringLiteral("crosspoints.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxCrossPointList"); }
};

// One channel of a transport card.
class TMxTX_RX {
 public:
  int Channel = 0;
  int TDM = 0;
  int Slot = 0;  // 0-based
  int TDMIO = 0;
};

class TMxTX_RXList : public TRecordList<TMxTX_RX> {
 public:
  using TRecordList::TRecordList;
  QStringList GetLines() const override;
};

class TMxTXList : public TMxTX_RXList {
 public:
  TMxTXList() : TMxTX_RXList(QStringLiteral("tx.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxTXList"); }
};

class TMxRXList : public TMxTX_RXList {
 public:
  TMxRXList() : TMxTX_RXList(QStringLiteral("rx.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxRXList"); }
};

}  // namespace talmaro
