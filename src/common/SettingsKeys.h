#pragma once
// Every setting of the two programs' INI files with the default it is read
// with. A key is read with the same default wherever it is read, so readers
// name the key from this list instead of repeating its section and default.

#include <QString>

#include "common/cdsIni.h"

namespace talmaro {

struct IniIntKey {
  const char* section;
  const char* key;
  int def;
};
struct IniBoolKey {
  const char* section;
  const char* key;
  bool def;
};
struct IniStringKey {
  const char* section;
  const char* key;
  const char* def;
};

inline int ReadSetting(TdsIni& ini, const IniIntKey& k) {
  return ini.ReadInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), k.def);
}
inline bool ReadSetting(TdsIni& ini, const IniBoolKey& k) {
  return ini.ReadBool(QString::fromLatin1(k.section), QString::fromLatin1(k.key), k.def);
}
inline QString ReadSetting(TdsIni& ini, const IniStringKey& k) {
  return ini.ReadString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), QString::fromLatin1(k.def));
}
inline void WriteSetting(TdsIni& ini, const IniIntKey& k, int v) {
  ini.WriteInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
}
inline void WriteSetting(TdsIni& ini, const IniBoolKey& k, bool v) {
  ini.WriteBool(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
}
inline void WriteSetting(TdsIni& ini, const IniStringKey& k, const QString& v) {
  ini.WriteString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
}

namespace ini {

// Data folder and controller.
inline constexpr IniBoolKey UseSharedResource{"DATAPATH", "UseSharedResource", false};
inline constexpr IniStringKey SharedResource{"DATAPATH", "SharedResource", ""};
inline constexpr IniBoolKey ControllerConnect{"CONTROLLER", "Connect", true};
// The same setting as the network module reads it when it opens: without
// it the module stays off line instead of dialling a controller the file
// does not name, while the SQL engines (ControllerConnect) take a missing
// setting as on line. Whichever reads first writes its default to the file.
inline constexpr IniBoolKey ControllerConnectOnOpen{"CONTROLLER", "Connect", false};
inline constexpr IniStringKey ControllerIP{"CONTROLLER", "IP", "127.0.0.1"};
inline constexpr IniIntKey ControllerPort{"CONTROLLER", "PORT", 2000};
inline constexpr IniIntKey ControllerVuPort{"CONTROLLER", "VUport", 2000};
inline constexpr IniIntKey ControllerTimePort{"CONTROLLER", "TIMEPORT", 2008};
inline constexpr IniIntKey ControllerKeepAliveTimeOut{"CONTROLLER", "KALIVE_TimeOut", 5000};
inline constexpr IniIntKey ControllerVersion{"CONTROLLER", "VERSION", 2};
inline constexpr IniIntKey ControllerActivateConfigWait{"CONTROLLER", "ActivateConfigWait", 2000};
inline constexpr IniIntKey SetupPort{"SETUP", "PORT", 2000};

// Gains, security, display.
inline constexpr IniIntKey GainsShortDelaySend{"GAINS", "ShortDelaySend", 50};
inline constexpr IniIntKey GainsLongDelaySend{"GAINS", "LongDelaySend", 500};
inline constexpr IniStringKey SecurityLastUser{"SECURITY", "LastUser", "Admin"};
// The password of the SQL engine's console logon holder.
inline constexpr IniStringKey SecurityConsolePassword{"SECURITY", "ConsolePassword", "config"};
inline constexpr IniBoolKey ShowCU{"SHOW", "CU", false};
inline constexpr IniBoolKey ShowDiagonal{"SHOW", "DIAGONAL", false};
inline constexpr IniBoolKey RegistryUpdated{"REGISTRY", "UPDATED", false};

// External switching database.
inline constexpr IniStringKey SwitchingDbPath{"SWITCHING", "DBPATH", "switchsrv:/data/switching.fdb"};
inline constexpr IniBoolKey SwitchingSave{"SWITCHING", "SAVE", false};

// Transfer and generation.
inline constexpr IniBoolKey FtpPassive{"FTP", "Passive", false};
inline constexpr IniIntKey FtpConnectionTimeout{"FTP", "ConnectionTimeout", 5};
// The port the frames serve FTP on: 21 on a real frame; another for a
// simulated frame that an ordinary user runs (a port below 1024 needs root).
inline constexpr IniIntKey FtpPort{"FTP", "Port", 21};
// The FTP password of user "root" on the frame controllers.
inline constexpr IniStringKey FtpPassword{"FTP", "Password", "talmaro"};
inline constexpr IniBoolKey FtpSendCheck{"FTP", "SENDCHECK", true};
inline constexpr IniBoolKey FtpSendConfig{"FTP", "SENDCONFIG", true};
inline constexpr IniBoolKey FtpSendDb{"FTP", "SENDDB", true};
inline constexpr IniIntKey GenerateMaxChecksum{"GENERATE", "MAXCHECKSUM", 99999};
inline constexpr IniIntKey GenerateChecksum{"GENERATE", "CHECKSUM", 0};
inline constexpr IniIntKey GenerateAlarmLog{"GENERATE", "ALARM_LOG", 1};
inline constexpr IniBoolKey GenerateCompactDat{"GENERATE", "CompactDAT", true};
inline constexpr IniBoolKey GenerateEtherMpxFull{"GENERATE", "ETHER_MPX_FULL", false};
inline constexpr IniIntKey GenerateNameIndex{"GENERATE", "NAMEINDEX", 2};
// What the values of NAMEINDEX mean, written beside it for whoever edits the file.
inline constexpr IniStringKey GenerateNameIndexHelp{"GENERATE",
                                                    "NAMEINDEX HELP:", "0->Name, 1->Description, 2->DisplayText"};
inline constexpr IniIntKey DspMinMatrix{"DSP", "MinMatrix", 0};
inline constexpr IniIntKey DspMinVUMeters{"DSP", "MinVUMeters", 0};
inline constexpr IniIntKey DspMinRouters{"DSP", "MinRouters", 0};

// Clock, meters, operator windows.
inline constexpr IniBoolKey TimeSet{"TIME", "SET", false};
inline constexpr IniIntKey TimeIntervalHour{"TIME", "INTERVALHOUR", 2};
inline constexpr IniIntKey VuMeterBufferSize{"VUMETER", "BufferSize", 1024};
inline constexpr IniBoolKey VuMeterActivePaintZero{"VUMETER", "ActivePaintZero", false};
inline constexpr IniBoolKey VuMeterExternalWindows{"VUMETER", "Externalwindows", false};
inline constexpr IniBoolKey KeyHookActive{"KEY HOOK", "Active", true};
inline constexpr IniBoolKey ScreenBlack{"SCREEN", "BLACK", false};
inline constexpr IniBoolKey MainBarAutoRefresh{"MAINBAR", "AutoRefresh", false};
inline constexpr IniBoolKey ProgButtonsOverride{"PROG BUTTONS", "Override", true};
inline constexpr IniBoolKey EmailAlarmActive{"EMAIL_ALARM", "ACTIVE", true};
inline constexpr IniIntKey EmailAlarmPort{"EMAIL_ALARM", "PORT", 25};
inline constexpr IniIntKey ScheduleAutoRefresh{"SCHEDULESTATUS", "AutoRefresh", 1};
inline constexpr IniIntKey ScheduleHotHours{"SCHEDULESTATUS", "HotHours", 1};
inline constexpr IniIntKey ScheduleLastDays{"SCHEDULESTATUS", "LastDays", 1};
inline constexpr IniIntKey ScheduleNextDays{"SCHEDULESTATUS", "NextDays", 1};
inline constexpr IniIntKey ScheduleMaxEventsBySchedule{"SCHEDULESTATUS", "MaxEventsBySchedule", 1000};
inline constexpr IniIntKey SchedulePrevDays{"SCHEDULESTATUS", "PrevDays", 1};
inline constexpr IniIntKey ScheduleEvents{"SCHEDULESTATUS", "Events", 250};
inline constexpr IniIntKey ConnectionInterval{"CONNECTION", "Interval", 2000};
inline constexpr IniBoolKey AutosizeCols{"AUTOSIZE", "Cols", true};
inline constexpr IniBoolKey AutosizeRows{"AUTOSIZE", "Rows", true};
inline constexpr IniIntKey AutosizeColFactor{"AUTOSIZE", "ColFactor", 30};
inline constexpr IniIntKey AutosizeRowFactor{"AUTOSIZE", "RowFactor", 30};
inline constexpr IniBoolKey XYAllowDuplicate{"XY", "AllowDuplicate", false};
inline constexpr IniIntKey XYMaxLines{"XY", "Max_Lines", 1024};
inline constexpr IniStringKey VoIPHpCodec{"VO_IP", "HP_CODEC", "G.722-64k"};

// Last working group chosen in three book editors.
inline constexpr IniIntKey TmpWorkingGroupLogicLines{"TMP", "WKGRP_LL", 1};
inline constexpr IniIntKey TmpWorkingGroupMacros{"TMP", "WKGRP_MC", 1};
inline constexpr IniIntKey TmpWorkingGroupSalvos{"TMP", "WKGRP_SV", 1};

// The VoIP monitor's audio settings: the normal and the high-quality
// channel each keep the same keys in a section of their own, with their own
// codec and payload defaults.
struct AudioConfigKeys {
  IniStringKey codec;
  IniIntKey maxJitterBuffer;
  IniIntKey minJitterBuffer;
  IniIntKey packetTime;
  IniIntKey payload;
  IniBoolKey softwareMode;
  IniIntKey soundCardBufferDepth;
  IniStringKey audioInput;
  IniStringKey audioOutput;
  IniIntKey outputVolume;
  IniBoolKey createChannelKeepVolume;
};
constexpr AudioConfigKeys AudioConfig(const char* section, const char* codec, int payload) {
  return {{section, "Codec", codec},
          {section, "MaxJitterBuffer", 250},
          {section, "MinJitterBuffer", 40},
          {section, "PacketTime", 20},
          {section, "Payload", payload},
          {section, "SoftwareMode", true},
          {section, "SoundCardBufferDepth", 26},
          {section, "AudioInput", "Default"},
          {section, "AudioOutput", "Default"},
          {section, "OutputVolume", 65535},
          {section, "CreateChannelKeepVolume", true}};
}
inline constexpr AudioConfigKeys AudioNormal = AudioConfig("AUDIO CONFIG", "G.722-64k", 0);
inline constexpr AudioConfigKeys AudioHighQuality = AudioConfig("AUDIO HQ CONFIG", "Linear-16-Mono-16kHz", 126);

}  // namespace ini

// DSP.INI beside the program: the limits of one DSP card by matrix size, a
// file of its own apart from the programs' INI files.
namespace dspini {

inline constexpr IniIntKey Version{"DSP_VERSION", "Version", 2};

// The limits of one matrix size and file version, each in its own section.
struct CardLimitKeys {
  IniIntKey maxRouter;
  IniIntKey maxVumeter;
  IniIntKey maxOutputsByDspVumeter;
};
constexpr CardLimitKeys CardLimits(const char* section, int router, int vumeter, int outputs) {
  return {
      {section, "MaxRouter", router}, {section, "MaxVumeter", vumeter}, {section, "MaxOutputsByDSPVumeter", outputs}};
}
inline constexpr CardLimitKeys Limits1024V2 = CardLimits("1024x1024_v2", 240, 128, 64);
inline constexpr CardLimitKeys Limits512V2 = CardLimits("512x512_v2", 255, 128, 64);
inline constexpr CardLimitKeys Limits1024 = CardLimits("1024x1024", 200, 112, 64);
inline constexpr CardLimitKeys Limits512 = CardLimits("512x512", 255, 128, 64);

}  // namespace dspini
}  // namespace talmaro
