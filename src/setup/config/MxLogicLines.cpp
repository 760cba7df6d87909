#include "MxLogicLines.h"

namespace talmaro {

QString TMxPLayer::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4#%5")
      .arg(PhysicalLine)
      .arg(Layer)
      .arg(SignalType)
      .arg(BoolToCfg(AudioProcess))
      .arg(IOType);
}

QString TMxPLayerList::CfgText() const {
  QStringList parts;
  for (const TMxPLayer& l : *this) parts.append(l.CfgText());
  return parts.join(QLatin1Char('#'));
}

QStringList TMxLInputList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLInput& l = (*this)[i];
    lines.append(QString::number(i) + QLatin1Char('#') + StripHash(l.Name) + QLatin1Char('#') +
                 QString::number(l.Layers.size()) + QLatin1Char('#') + QString::number(l.IdRoutingMode) +
                 QLatin1Char('#') + l.Layers.CfgText());
  }
  return lines;
}

QStringList TMxLOutputList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLOutput& l = (*this)[i];
    lines.append(QString::number(i) + QLatin1Char('#') + StripHash(l.Name) + QLatin1Char('#') +
                 QString::number(l.Layers.size()) + QLatin1Char('#') + l.Layers.CfgText());
  }
  return lines;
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
    lines.append(
        QStringLiteral("%1#%2#%3#%4").arg(x.Input).arg(x.Output).arg(x.Value).arg(BoolToCfg(x.Connected)));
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
