/*
 * Builds two outputs from a card's settings: its text for the board list and its rows for the
 * switching database. GetCfgText formats the values with the short helpers below and joins them in
 * a fixed order, where an empty value still holds its place, because a reader can tell fields
 * apart only by position. SaveToJQD passes the settings to the export interface without the text
 * cleaning. Neither changes the object. For some families controllerV2 alters how the synch
 * priority is written or adds one last field.
 */
#include "common/CardData.h"

#include <QStringList>

namespace talmaro {

namespace {

// Short names of the shared field rules, for the long field lists below.
QString B(bool v) { return BoolToCfg(v); }
// Cleaning removes "#" from the text, so a stored address or name cannot add a field and shift
// those after it.
QString T(const QString& text) { return CfgText(text, cfgwidth::Whole); }
QString N(int v) { return QString::number(v); }
QString Join(std::initializer_list<QString> parts) {
  QString out;
  // A flag is needed because the first part may be empty: "", "3" gives "#3", whereas testing out
  // for emptiness would lose that separator.
  bool first = true;
  for (const QString& p : parts) {
    if (!first) out += QLatin1Char('#');
    out += p;
    first = false;
  }
  return out;
}
// Priority 3 is written as "3" with controllerV2 and as "1" without; 0 is "0" either way.
QString Synch(int priority, bool controllerV2) { return controllerV2 ? N(priority) : B(priority > 0); }
// The item at a 0-based index, 0 past the end: a list shorter than its
// neighbours gives empty settings rather than reading past its end.
int ItemAt(const std::vector<int>& items, size_t index) { return index < items.size() ? items[index] : 0; }

}  // namespace

// "1A2B" becomes "000000001A2B". The length test also keeps the count of zeros from going
// negative.
QString PadMac(const QString& text) {
  return text.size() >= 12 ? text : QString(12 - text.size(), QLatin1Char('0')) + text;
}

// 192 stays 192 and 193 becomes 384; zero and negative values give 0.
int RoundUp192(int value) { return value <= 0 ? 0 : ((value + 191) / 192) * 192; }

// Gives two fields, not one, so a caller that places this in its list gains two positions.
QString TCardBackup::BackupCfgText() const {
  return B(HasBackup) + QLatin1Char('#') + N(BackupSlot < 0 ? 0 : BackupSlot);
}

QString TQX401Data::GetCfgText(bool) const {
  return Join({IntListCfgText(InputGains), IntListCfgText(OutputGains), BackupCfgText()});
}

void TQX401Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  int n = 0;
  for (int gain : InputGains) jqd.InsertQX401Line(slot, ++n, gain);
  for (int gain : OutputGains) jqd.InsertQX401Line(slot, ++n, gain);
}

QString TQX402Data::GetCfgText(bool) const { return Join({IntListCfgText(Frequencies), BackupCfgText()}); }

void TQX402Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  int n = 0;
  for (int frequency : Frequencies) jqd.InsertQX402Line(slot, ++n, frequency);
}

QString TQX403Data::GetCfgText(bool) const {
  return Join({IntListCfgText(Gains), IntListCfgText(Lines), IntListCfgText(Phantoms), BackupCfgText()});
}

// Gains decides the number of rows; a missing Lines or Phantoms item counts as 0. Phantom is true
// only for a stored 1, so -1 is false.
void TQX403Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  for (size_t i = 0; i < Gains.size(); ++i)
    jqd.InsertQX403Line(slot, static_cast<int>(i) + 1, Gains[i], ItemAt(Lines, i), ItemAt(Phantoms, i) == 1);
}

QString TQX408_409Data::GetCfgText(bool) const { return BackupCfgText(); }

// The interface and its own satellite board must both be set: InterMadi1 with only IdSatBoard2
// gives false.
bool TQX411_12Data::HasSatelliteLink() const {
  return (InterMadi1 && IdSatBoard1 != 0) || (InterMadi2 && IdSatBoard2 != 0);
}

QString TQX411_12Data::GetCfgText(bool controllerV2) const {
  // With AutoBackup, each 192 of bandwidth takes one off the channel count: 64 channels and a
  // bandwidth of 384 give 64 - 2 = 62. Without it the full count is written. The second value is 0
  // with controllerV2 in both cases.
  int bw1 = 0;
  int bw2 = 0;
  if (AutoBackup) {
    bw1 = Channels1 - Bandwidth1 / 192;
    bw2 = controllerV2 ? 0 : Channels2 - Bandwidth2 / 192;
  } else {
    bw1 = Channels1;
    bw2 = controllerV2 ? 0 : Channels2;
  }
  // 0 is no automatic backup, 1 with pattern, 2 without; NoPattern has no effect while AutoBackup
  // is off.
  const int autoMode = !AutoBackup ? 0 : (NoPattern ? 2 : 1);
  // BackupSlot comes before HasBackup here, the reverse of BackupCfgText, so that helper cannot
  // replace the two fields.
  QString out = Join({N(Channels1),
                      N(Channels2),
                      B(Is64),
                      B(IsSatellite),
                      Synch(SynchPriority, controllerV2),
                      B(Is32_48),
                      B(Fiber1),
                      B(Fiber2),
                      B(BackupMode),
                      T(SatAddress1),
                      T(SatAddress2),
                      N(Offset1),
                      N(Offset2),
                      B(SlaveSynch1),
                      B(SlaveSynch2),
                      N(autoMode),
                      N(BackupSlot < 0 ? 0 : BackupSlot),
                      B(HasBackup),
                      N(bw1),
                      N(bw2)});
  if (controllerV2) out += QLatin1Char('#') + B(RemoteSync);
  return out;
}

void TQX411_12Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  // A MADI card is never exported as a synch source.
  jqd.InsertQXMADI(slot, {Channels1, Channels2, Is64, IsSatellite, false, Is32_48, Fiber1, Fiber2, BackupMode,
                          SatAddress1, SatAddress2, Offset1, Offset2, SlaveSynch1, SlaveSynch2});
}

QString TQX413Data::GetCfgText(bool controllerV2) const {
  // TransportMode is written as 1 only when TransportRouter is off.
  return Join({N(Channels), B(TransportMode && !TransportRouter), Synch(SynchPriority, controllerV2), BackupCfgText(),
               B(Pattern), N(PatternChannels), B(AutoBackup), B(RemoteSync)});
}

void TQX413Data::SaveToJQD(IJQDExport& jqd, int slot) const { jqd.InsertQX413(slot, Channels, TransportMode, false); }

QString TQX414Data::GetCfgText(bool controllerV2) const {
  return Join({N(Channels), B(TransportMode), Synch(SynchPriority, controllerV2), BackupCfgText(), B(AutoBackup)});
}

QString TQX415Data::GetCfgText(bool controllerV2) const {
  // The synch field stays 0 or 1 for both controllers. The priority itself follows as a fifteenth
  // field with controllerV2, leaving the first fourteen positions unchanged.
  QString out =
      Join({N(InChannels), N(OutChannels), B(SynchPriority > 0), B(Fibre), N(Link), B(Impedance), B(CRC4), B(Framing),
            B(Cable), N(Distance), N(Threshold), B(AutoBackup), N(BackupSlot < 0 ? 0 : BackupSlot), B(HasBackup)});
  if (controllerV2) out += QLatin1Char('#') + N(SynchPriority);
  return out;
}

void TQX415Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  jqd.InsertQX415(slot,
                  {InChannels, OutChannels, false, Fibre, Link, Impedance, CRC4, Framing, Cable, Distance, Threshold});
}

QString TQX416Data::GetCfgText(bool) const {
  return Join({B(Promiscue), B(Mcfilter), B(Broadcast), B(Peth), B(Emw), B(Ipv6), B(Arp), B(Ipv4), B(Ieee), T(Mac),
               N(msb), N(lsb), T(Mchash), BackupCfgText(), N(SpeedDuplex)});
}

void TQX416Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  // The order differs from the board list: SpeedDuplex precedes Mchash here, but closes the line
  // there.
  jqd.InsertQX416(
      slot, {Promiscue, Mcfilter, Broadcast, Peth, Emw, Ipv6, Arp, Ipv4, Ieee, Mac, msb, lsb, SpeedDuplex, Mchash});
}

QString TQX417Data::GetCfgText(bool) const {
  // ReservedMessages counts only while FreeMessages is above 0; otherwise its field is written as
  // 0.
  return Join({B(CU1Enabled), B(CU2Enabled), B(CU1Power), B(CU2Power), N(Messages), BackupCfgText(), B(AutoBackup),
               N(FreeMessages), N(FreeMessages > 0 ? ReservedMessages : 0)});
}

void TQX417Data::SaveToJQD(IJQDExport& jqd, int slot) const {
  jqd.InsertQX417(slot, CU1Enabled, CU2Enabled, CU1Power, CU2Power, Messages);
}

QString TQX418Data::GetCfgText(bool) const { return Join({T(Mac), T(IP), BackupCfgText()}); }

QString TQX419Data::GetCfgText(bool) const {
  return Join({T(Mac), T(IP), T(Mask), T(Gateway), N(Speed), BackupCfgText(), T(LogIP)});
}

TQXRVLNData::TQXRVLNData() { Addresses.fill(QStringLiteral("0.0.0.0")); }

void TQXRVLNData::SetValue(int index, int value) {
  // The range is tested before the cast, since index 0 would otherwise turn into a huge array
  // index.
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

void TQXRVLNData::SaveToJQD(IJQDExport& jqd, int slot) const { jqd.InsertQXRVLN(slot, Channels, Addresses); }

}  // namespace talmaro
