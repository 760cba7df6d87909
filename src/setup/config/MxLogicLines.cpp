/*
 * Turns the logic line, crosspoint and transport records into "#"-separated text, one line per
 * record in list order, and copies logic lines and logic crosspoints into the switching database.
 * A logic line's text ends with the texts of its layers, so its length varies and a layer count
 * stands before them. The two targets number differently: the text lines of logic inputs and
 * outputs start at 0, their database ids at 1.
 */
#include "setup/config/MxLogicLines.h"

namespace talmaro {

QString TMxPLayer::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4#%5")
      .arg(PhysicalLine)
      .arg(Layer)
      .arg(SignalType)
      .arg(BoolToCfg(AudioProcess))
      .arg(IOType);
}

// Five fields per layer with no mark between layers, so two layers give ten fields in a row. An
// empty list gives an empty text.
QString TMxPLayerList::CfgText() const {
  QStringList parts;
  for (const TMxPLayer& l : *this) parts.append(l.CfgText());
  return parts.join(QLatin1Char('#'));
}

// The layer count tells a reader where the line ends: an input with two layers has 4 + 10 = 14
// fields. Without layers the count is 0 and the line ends in "#".
QStringList TMxLInputList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLInput& l = (*this)[i];
    lines.append(QString::number(i) + QLatin1Char('#') + CfgText(l.Name, cfgwidth::LogicName) + QLatin1Char('#') +
                 QString::number(l.Layers.size()) + QLatin1Char('#') + QString::number(l.IdRoutingMode) +
                 QLatin1Char('#') + l.Layers.CfgText());
  }
  return lines;
}

// No routing mode here, so the layers start at the fourth field, not the fifth as for inputs.
QStringList TMxLOutputList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLOutput& l = (*this)[i];
    lines.append(QString::number(i) + QLatin1Char('#') + CfgText(l.Name, cfgwidth::LogicName) + QLatin1Char('#') +
                 QString::number(l.Layers.size()) + QLatin1Char('#') + l.Layers.CfgText());
  }
  return lines;
}

void TMxLInputList::SaveToJQD(IJQDExport& jqd) const {
  for (int i = 0; i < Count(); ++i) {
    const TMxLInput& l = (*this)[i];
    // The line and its layer rows share this id, which ties them together; IdLogicLine is not
    // passed on.
    const int id = i + 1;
    jqd.InsertInput(id, StripHash(l.Name), static_cast<int>(l.Layers.size()), l.IdRoutingMode);
    for (const TMxPLayer& y : l.Layers)
      jqd.InsertInputLayer(id, y.PhysicalLine, y.Layer, y.SignalType, y.AudioProcess, y.IOType);
  }
}

void TMxLOutputList::SaveToJQD(IJQDExport& jqd) const {
  for (int i = 0; i < Count(); ++i) {
    const TMxLOutput& l = (*this)[i];
    const int id = i + 1;
    jqd.InsertOutput(id, StripHash(l.Name), static_cast<int>(l.Layers.size()));
    for (const TMxPLayer& y : l.Layers)
      jqd.InsertOutputLayer(id, y.PhysicalLine, y.Layer, y.SignalType, y.AudioProcess, y.IOType);
  }
}

void TMxLCrossPointList::SaveToJQD(IJQDExport& jqd) const {
  // Read once before the loop, since i already counts the added rows: with 40 as the highest id,
  // the new ones are 41, 42 and so on.
  const int base = jqd.MaxCrosspointId();
  for (int i = 0; i < Count(); ++i) jqd.AddCrosspoint(base + i + 1, (*this)[i].Input, (*this)[i].Output);
}

QStringList TMxLCrossPointList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLCrossPoint& x = (*this)[i];
    lines.append(QStringLiteral("%1#%2#%3#%4#%5#%6")
                     .arg(x.Input)
                     .arg(x.Output)
                     .arg(x.ConnectValue)
                     .arg(x.ProtectValue)
                     .arg(IntToCfg(x.ActionOn), IntToCfg(x.ActionOff)));
  }
  return lines;
}

QStringList TMxCrossPointList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxCrossPoint& x = (*this)[i];
    lines.append(QStringLiteral("%1#%2#%3#%4").arg(x.Input).arg(x.Output).arg(x.Value).arg(BoolToCfg(x.Connected)));
  }
  return lines;
}

QStringList TMxTX_RXList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxTX_RX& t = (*this)[i];
    lines.append(QStringLiteral("%1#%2#%3#%4").arg(t.Slot).arg(t.Channel).arg(t.TDM).arg(t.TDMIO));
  }
  return lines;
}

}  // namespace talmaro
