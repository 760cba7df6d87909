#pragma once
// Per-card data: the settings of one board's card family and that board's
// part of its line in the frame's board list ("back.cfg"): the fields joined
// by "#", no leading or trailing "#". The families that the switching
// database knows also hand it their rows (SaveToJQD, Slot the board's 0-based
// slot).

#include <QString>

#include "common/CfgFields.h"
#include "common/JQDExport.h"

#include <array>
#include <vector>

namespace talmaro {

// Text preceded by as many "0" as make it 12 characters (longer stays whole).
QString PadMac(const QString& text);
// A bandwidth rounded up to a multiple of 192.
int RoundUp192(int value);

// Backup settings every family carries.
struct TCardBackup {
  int BackupSlot = 0;  // 0-based; written as 0 when negative
  bool HasBackup = false;
  QString BackupCfgText() const;  // HasBackup # BackupSlot
};

class TQX401Data : public TCardBackup {  // models 1, 4, 5
 public:
  std::vector<int> InputGains;
  std::vector<int> OutputGains;
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX402Data : public TCardBackup {  // models 2, 7
 public:
  std::vector<int> Frequencies;
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX403Data : public TCardBackup {  // models 3, 243
 public:
  std::vector<int> Gains;
  std::vector<int> Lines;
  std::vector<int> Phantoms;
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX408_409Data : public TCardBackup {  // models 8, 9 (10)
 public:
  QString GetCfgText(bool controllerV2) const;
};

class TQX411_12Data : public TCardBackup {  // MADI models 11, 12, 225, 226
 public:
  bool InterMadi1 = false, InterMadi2 = false;
  bool Is64 = false;
  bool IsSatellite = false;
  int SynchPriority = 0;
  bool Fiber1 = false, Fiber2 = false;
  bool Is32_48 = false;
  int Channels2 = 0, Channels1 = 0;
  bool BackupMode = false;
  QString SatAddress1, SatAddress2;
  bool TransportMode = false, SatelliteMode = false, SendReturn = false;
  int IdSatBoard2 = 0, IdSatBoard1 = 0;
  int Offset1 = 0, Offset2 = 0;
  bool SlaveSynch1 = false, SlaveSynch2 = false;
  bool AutoBackup = false;
  int Bandwidth2 = 0, Bandwidth1 = 0;  // multiples of 192
  bool TransportRouter = false, RemoteSync = false, NoPattern = false;

  bool HasSatelliteLink() const;
  // 20 fields, 21 with controllerV2. Leaves the object unchanged, so that
  // asking twice gives the same line.
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX413Data : public TCardBackup {  // model 13
 public:
  int Channels = 0;
  bool TransportMode = false;
  int SynchPriority = 0;
  bool AutoBackup = false;
  int PatternChannels = 0;
  bool Pattern = false;
  bool TransportRouter = false;
  bool RemoteSync = false;
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX414Data : public TCardBackup {  // models 14, 24
 public:
  int Channels = 0;
  bool TransportMode = false;
  int SynchPriority = 0;
  bool AutoBackup = false;
  QString GetCfgText(bool controllerV2) const;
};

class TQX415Data : public TCardBackup {  // model 15
 public:
  int SynchPriority = 0;
  bool Fibre = false;
  int Link = 0;  // stored Link when below 2, else 3
  bool Impedance = false, CRC4 = false, Framing = false, Cable = false;
  int Distance = 0, OutChannels = 0, InChannels = 0, Threshold = 0;
  bool AutoBackup = false;
  static int LinkCode(int storedLink) { return storedLink < 2 ? storedLink : 3; }
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX416Data : public TCardBackup {  // model 16
 public:
  bool Broadcast = false, Mcfilter = false;
  int lsb = 0, msb = 0;
  bool Peth = false, Promiscue = false, Ieee = false, Emw = false, Ipv6 = false;
  QString Mchash;
  bool Ipv4 = false;
  QString Mac;
  bool Arp = false;
  int SpeedDuplex = 0;
  void SetMac(const QString& text) { Mac = PadMac(text); }
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX417Data : public TCardBackup {  // model 17
 public:
  bool CU1Enabled = false, CU2Enabled = false, CU2Power = false, CU1Power = false;
  int Messages = 0;
  bool AutoBackup = false;
  int FreeMessages = 0;
  int ReservedMessages = 0;
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

class TQX418Data : public TCardBackup {  // model 18
 public:
  QString IP;
  QString Mac;
  void SetMac(const QString& text) { Mac = PadMac(text); }
  QString GetCfgText(bool controllerV2) const;
};

class TQX419Data : public TCardBackup {  // model 19
 public:
  QString IP;
  QString Mac;
  QString Mask, Gateway;
  int Speed = 0;
  QString LogIP;
  void SetMac(const QString& text) { Mac = PadMac(text); }
  QString GetCfgText(bool controllerV2) const;
};

class TQXRVLNData {  // model 113
 public:
  TQXRVLNData();
  std::array<int, 5> Channels{};
  std::array<QString, 5> Addresses;
  int Reserved = 0;
  // Index 1 to 5; other indexes are ignored.
  void SetValue(int index, int value);
  void SetAddress(int index, const QString& text);
  QString GetCfgText(bool controllerV2) const;
  void SaveToJQD(IJQDExport& jqd, int slot) const;
};

}  // namespace talmaro
