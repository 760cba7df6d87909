#include "MxHardware.h"

namespace talmaro {

namespace {

QString OrZeroAddress(const QString& text) {
  const QString t = StripHash(text);
  return t.isEmpty() ? QStringLiteral("0.0.0.0") : t;
}

}  // namespace

QString CardCfgText(const TCardData& data) {
  return std::visit(
      [](const auto& d) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>)
          return {};
        else
          return d.GetCfgText(ControllerV2);
      },
      data);
}

bool TMxBackList::WritesCardFields(int model) const {
  switch (model) {
    case 1: case 4: case 5: case 2: case 7: case 3: case 243: case 8: case 9: case 11: case 12: case 225: case 226:
    case 13: case 14: case 24: case 15: case 16: case 17: case 18: case 19: case 113:
      return true;
    default:
      return false;
  }
}

bool TMxRemoteList::WritesCardFields(int model) const {
  return model != 18 && model != 19 && model != 113 && TMxBackList::WritesCardFields(model);
}

QStringList TMxBackList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxBack& b = (*this)[i];
    QString line = QStringLiteral("%1#%2#%3").arg(b.Slot).arg(b.Model).arg(b.TDMStart);
    if (WritesCardFields(b.Model) && !std::holds_alternative<std::monostate>(b.CardData))
      line += QLatin1Char('#') + CardCfgText(b.CardData);
    lines.append(line);
  }
  return lines;
}

QStringList TMxMACList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxMAC& m = (*this)[i];
    lines.append(QStringLiteral("%1#%2#").arg(m.Slot).arg(m.Interface) + StripHash(m.Mac));
  }
  return lines;
}

QStringList TMxGroupList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines.append((*this)[i].Text);
  return lines;
}

void TMxGroupList::AddToGroup(int model, int slot, int group) {
  for (int i = 0; i < Count(); ++i) {
    TMxGroup& g = (*this)[i];
    if (g.Model == model && g.BackupGroup == group) {
      g.Text += QLatin1Char('#') + QString::number(slot);
      return;
    }
  }
  TMxGroup& g = Add();
  g.Model = model;
  g.BackupGroup = group;
  g.Text = QString::number(slot);
}

QStringList TMxSuframeList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxSubFrame& s = (*this)[i];
    lines.append(QString::number(s.IdRack) + QLatin1Char('#') + OrZeroAddress(s.ClusterIP) + QLatin1Char('#') +
                 OrZeroAddress(s.IP1) + QLatin1Char('#') + OrZeroAddress(s.IP2));
  }
  return lines;
}

QString TMxSatellite::AddressOf(const QString& clusterIP, const QString& ip1) {
  return (clusterIP.isEmpty() || clusterIP == QLatin1String("0.0.0.0")) ? ip1 : clusterIP;
}

QStringList TMxSatelliteList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    lines.append(QString::number(i + 1) + QLatin1Char('#') + StripHash((*this)[i].Address) + QStringLiteral("#0#0"));
  return lines;
}

}  // namespace talmaro
