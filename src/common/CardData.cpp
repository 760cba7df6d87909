#include "CardData.h"

#include <QStringList>

namespace talmaro {

namespace {

QString B(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString N(int v) { return QString::number(v); }
QString Join(std::initializer_list<QString> parts) {
  QString out;
  bool first = true;
  for (const QString& p : parts) {
    if (!first) out += QLatin1Char('#');
    out += p;
    first = false;
  }
  return out;
}
// A text field must not bring a "#" that would shift the following fields.
QString T(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('#'));
  return out;
}
QString Synch(int priority, bool controllerV2) { return controllerV2 ? N(priority) : B(priority > 0); }

}  // namespace

QString IntListCfgText(const std::vector<int>& items) {
  if (items.empty() || items.front() == -1) return {};
  QStringList parts;
  for (int v : items) parts.append(v == -1 ? QStringLiteral("x") : N(v));
  return parts.join(QLatin1Char(','));
}

QString PadMac(const QString& text) { return text.size() >= 12 ? text : QString(12 - text.size(), QLatin1Char('0')) + text; }

int RoundUp192(int value) { return value <= 0 ? 0 : ((value + 191) / 192) * 192; }

QString TCardBackup::BackupCfgText() const { return B(HasBackup) + QLatin1Char('#') + N(BackupSlot < 0 ? 0 : BackupSlot); }

QString TQX401Data::GetCfgText(bool) const {
  return Join({IntListCfgText(InputGains), IntListCfgText(OutputGains), BackupCfgText()});
}

QString TQX402Data::GetCfgText(bool) const { return Join({IntListCfgText(Frequencies), BackupCfgText()}); }

QString TQX403Data::GetCfgText(bool) const {
  return Join({IntListCfgText(Gains), IntListCfgText(Lines), IntListCfgText(Phantoms), BackupCfgText()});
}

QString TQX408_409Data::GetCfgText(bool) const { return BackupCfgText(); }

bool TQX411_12Data::HasSatelliteLink() const {
  return (InterMadi1 && IdSatBoard1 != 0) || (InterMadi2 && IdSatBoard2 != 0);
}

QString TQX411_12Data::GetCfgText(bool controllerV2) const {
  int bw1 = 0;
  int bw2 = 0;
  if (AutoBackup) {
    bw1 = Channels1 - Bandwidth1 / 192;
    bw2 = controllerV2 ? 0 : Channels2 - Bandwidth2 / 192;
  } else {
    bw1 = Channels1;
    bw2 = controllerV2 ? 0 : Channels2;
  }
  const int autoMode = !AutoBackup ? 0 : (NoPattern ? 2 : 1);
  QString out = Join({N(Channels1), N(Channels2), B(Is64), B(IsSatellite), Synch(SynchPriority, controllerV2),
                      B(Is32_48), B(Fiber1), B(Fiber2), B(BackupMode), T(SatAddress1), T(SatAddress2), N(Offset1),
                      N(Offset2), B(SlaveSynch1), B(SlaveSynch2), N(autoMode), N(BackupSlot < 0 ? 0 : BackupSlot),
                      B(HasBackup), N(bw1), N(bw2)});
  if (controllerV2) out += QLatin1Char('#') + B(RemoteSync);
  return out;
}

QString TQX413Data::GetCfgText(bool controllerV2) const {
  return Join({N(Channels), B(TransportMode && !TransportRouter), Synch(SynchPriority, controllerV2),
               BackupCfgText(), B(Pattern), N(PatternChannels), B(AutoBackup), B(RemoteSync)});
}

QString TQX414Data::GetCfgText(bool controllerV2) const {
  return Join({N(Channels), B(TransportMode), Synch(SynchPriority, controllerV2), BackupCfgText(), B(AutoBackup)});
}

QString TQX415Data::GetCfgText(bool controllerV2) const {
  QString out = Join({N(InChannels), N(OutChannels), B(SynchPriority > 0), B(Fibre), N(Link), B(Impedance), B(CRC4),
                      B(Framing), B(Cable), N(Distance), N(Threshold), B(AutoBackup),
                      N(BackupSlot < 0 ? 0 : BackupSlot), B(HasBackup)});
  if (controllerV2) out += QLatin1Char('#') + N(SynchPriority);
  return out;
}

QString TQX416Data::GetCfgText(bool) const {
  return Join({B(Promiscue), B(Mcfilter), B(Broadcast), B(Peth), B(Emw), B(Ipv6), B(Arp), B(Ipv4), B(Ieee), T(Mac),
               N(msb), N(lsb), T(Mchash), BackupCfgText(), N(SpeedDuplex)});
}

QString TQX417Data::GetCfgText(bool) const {
  return Join({B(CU1Enabled), B(CU2Enabled), B(CU1Power), B(CU2Power), N(Messages), BackupCfgText(), B(AutoBackup),
               N(FreeMessages), N(FreeMessages > 0 ? ReservedMessages : 0)});
}

QString TQX418Data::GetCfgText(bool) const { return Join({T(Mac), T(IP), BackupCfgText()}); }

QString TQX419Data::GetCfgText(bool) const {
  return Join({T(Mac), T(IP), T(Mask), T(Gateway), N(Speed), BackupCfgText(), T(LogIP)});
}

TQXRVLNData::TQXRVLNData() { Addresses.fill(QStringLiteral("0.0.0.0")); }

void TQXRVLNData::SetValue(int index, int value) {
  if (index >= 1 && index <= 5) Channels[static_cast<size_t>(index - 1)] = value;
}

void TQXRVLNData::SetAddress(int index, const QString& text) {
  if (index >= 1 && index <= 5) Addresses[static_cast<size_t>(index - 1)] = text;
}

QString TQXRVLNData::GetCfgText(bool) const {
  QStringList parts;
  for (int c : Channels) parts.append(N(c));
  for (const QString& a : Addresses) parts.append(a == QLatin1String("0.0.0.0") ? QString() : T(a));
  parts.append(N(Reserved));
  return parts.join(QLatin1Char('#'));
}

}  // namespace talmaro
