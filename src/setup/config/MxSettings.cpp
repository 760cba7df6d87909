#include "setup/config/MxSettings.h"

namespace talmaro {

namespace {

QString EmptyIfZeroAddress(const QString& text) {
  return text == QLatin1String("0.0.0.0") ? QString() : CfgText(text, cfgwidth::Address);
}

}  // namespace

// Twenty fields in fixed order. Fields 14 and 15 both come from CUPanelPosition: position 2 gives
// 2 and true, position 0 gives 0 and false. A zero MasterAddress is not emptied, unlike the NTP
// and Mc addresses.
QStringList TMxMatrixList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxMatrix& m = (*this)[i];
    const QStringList f = {
        QString::number(m.Stamp),
        QString::number(m.LogicInputs),
        QString::number(m.LogicOutputs),
        QString::number(m.LinkMode),
        CfgText(m.MasterAddress, cfgwidth::Address),
        QString::number(m.IdRack),
        BoolToCfg(m.ExternalResource1),
        EmptyIfZeroAddress(m.NTPServerIP),
        QString::number(m.NTPPoolInterval),
        BoolToCfg(m.LocalNTPServer),
        CfgText(m.TimeZone, cfgwidth::Whole),
        QString::number(m.DSPVersion),
        BoolToCfg(m.LocalPanels),
        QString::number(m.CUPanelPosition),
        BoolToCfg(m.CUPanelPosition >= 1),
        CfgText(m.Name, cfgwidth::FrameName),
        QString::number(m.OptimizedCodecs),
        QString::number(m.AlarmLog),
        EmptyIfZeroAddress(m.McIP),
        QString::number(m.McPort),
    };
    lines.append(f.join(QLatin1Char('#')));
  }
  return lines;
}

QStringList TMxSizeList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines.append(QString::number((*this)[i].Size));
  return lines;
}

// ControllerV2 belongs to the list, so each line ends with the same flag.
QStringList TMxVersionList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    lines.append(CfgText((*this)[i].Version, cfgwidth::Whole) + QLatin1Char('#') + BoolToCfg(ControllerV2));
  return lines;
}

// Fourteen fields: the active flag, the USB flag and one per item of kItems, whose order sets the
// field positions. The USB flag is 1 only when Data names the USB log and not the RAM log.
QStringList TMxLOG::GetLines() const {
  static const char* const kItems[] = {"Crosspoint", "Input Gain",   "Output Gain", "Crosspoint Gain",  "Alarm",
                                       "Protection", "Connection",   "Action",      "GPO State Change", "Salvo",
                                       "New Config", "Reload Config"};
  QStringList f;
  f.append(BoolToCfg(Active));
  const bool ram = Data.contains(QLatin1String("Ram Log"));
  f.append(!ram && Data.contains(QLatin1String("USB Device Log")) ? QStringLiteral("1") : QStringLiteral("0"));
  for (const char* item : kItems) f.append(BoolToCfg(Data.contains(QLatin1String(item))));
  return {f.join(QLatin1Char('#'))};
}

QString NormalizeAddress(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t == QLatin1String("...")) return QStringLiteral("0.0.0.0");
  const QStringList parts = t.split(QLatin1Char('.'));
  int v[4] = {0, 0, 0, 0};
  // A damaged part reads as 0 rather than shifting the record.
  for (int i = 0; i < 4 && i < parts.size(); ++i) v[i] = parts[i].trimmed().toInt();
  return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

QString NormalizeMask(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t == QLatin1String("...") || t == QLatin1String("0.0.0.0")) return {};
  return NormalizeAddress(t);
}

// The line closes with "#" after the mask, so an empty mask leaves "##" at the end.
QStringList TMxIPACTList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxIPACT& a = (*this)[i];
    lines.append(NormalizeAddress(a.ClusterIP) + QLatin1Char('#') + NormalizeAddress(a.IP1) + QLatin1Char('#') +
                 NormalizeAddress(a.IP2) + QLatin1Char('#') + NormalizeAddress(a.Gateway) + QLatin1Char('#') +
                 NormalizeMask(a.IPMask) + QLatin1Char('#'));
  }
  return lines;
}

QStringList TMxVOipList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxVoIp& v = (*this)[i];
    lines.append(QStringList{QString::number(v.Slot), QString::number(v.Channel), QString::number(v.Codec),
                             QString::number(v.LocalPort), EmptyIfZeroAddress(v.IPin), QString::number(v.PortIn),
                             QString::number(v.TDMIn), EmptyIfZeroAddress(v.IPout), QString::number(v.PortOut),
                             QString::number(v.TDMOut)}
                     .join(QLatin1Char('#')));
  }
  return lines;
}

void TMxVOipList::AddVoIPCard(int slot, int codec, int firstPort) {
  for (int ch = 1; ch <= kChannelsPerCard; ++ch) {
    TMxVoIp& v = Add();
    v.Slot = slot;
    v.Channel = ch;
    v.Codec = codec;
    // Ports go up in steps of two: with firstPort 5004, channel 1 gets 5004, channel 2 gets 5006
    // and channel 20 gets 5042. The remaining fields keep the defaults of TMxVoIp.
    v.LocalPort = firstPort + 2 * (ch - 1);
  }
}

}  // namespace talmaro
