#pragma once
// The reply words of the controller links, in dispatch order: the position
// of a word in its table is the index its handler is found by.

#include <QByteArrayView>
#include <array>
#include <string_view>

namespace talmaro {

// Command channel: 63 words.
enum TReplyWord : int {
  rwCrosspoint = 0,
  rwCrosspoints,
  rwMxConn,
  rwMxPr,
  rwInputGain,
  rwOutputGain,
  rwCrossGain,
  rwHardware,
  rwFullMatrix,
  rwFullConnMx,
  rwFullProtMx,  // 10
  rwBookOk,
  rwBookErr,
  rwTcpu,
  rwDateTime,
  rwVuMeters,
  rwAlarm,
  rwBxIn,
  rwTasks,
  rwTaskAdd,
  rwTaskUpd,  // 20
  rwTaskDel,
  rwTaskStatus,
  rwKAlive,
  rwGetProcesses,
  rwProcesses,
  rwProcess,
  rwTest,
  rwCompressor,
  rwNoiseGate,
  rwDelay,  // 30
  rwReverb,
  rwPitchScaling,
  rwEqualizer,
  rwFilter,
  rwSetAlarmStatus,
  rwHwInfo,
  rwSetMpxChg,
  rwGetMpxChg,
  rwMpxChg,
  rwCrossOverload,  // 40
  rwMultiplexer,
  rwCardChanges,
  rwVoipPlay,
  rwVoipRec,
  rwVoipMonitor,
  rwVoipMonList,
  rwVoipInsert,
  rwVoipInsList,
  rwFullRvln,
  rwRealMonList,  // 50
  rwRealMonitor,
  rwCrInfo,
  rwInfoGpi,
  rwInfoGpo,
  rwInfoMute,
  rwInfoGpis,
  rwInfoGpos,
  rwInfoMutes,
  rwFiStatus,
  rwDlp,  // 60
  rwTpButton,
  rwTpButtons,
  rwReplyWordCount
};

inline constexpr std::array<std::string_view, rwReplyWordCount> kReplyWords = {
    "CROSSPOINT",     "CROSSPOINTS", "MXCONN",      "MXPR",         "INPUTGAIN",    "OUTPUTGAIN",    "CROSSGAIN",
    "HARDWARE",       "FULLMATRIX",  "FULLCONNMX",  "FULLPROTMX",   "BOOKOK",       "BOOKERR",       "TCPU",
    "DATETIME",       "VUMETERS",    "ALARM",       "BXIN",         "TASKS",        "TASKADD",       "TASKUPD",
    "TASKDEL",        "TASKSTATUS",  "KALIVE",      "GETPROCESSES", "PROCESSES",    "PROCESS",       "TEST",
    "COMPRESSOR",     "NOISEGATE",   "DELAY",       "REVERB",       "PITCHSCALING", "EQUALIZER",     "FILTER",
    "SETALARMSTATUS", "HWINFO",      "SETMPXCHG",   "GETMPXCHG",    "MPXCHG",       "CROSSOVERLOAD", "MULTIPLEXER",
    "CARDCHANGES",    "VOIPPLAY",    "VOIPREC",     "VOIPMONITOR",  "VOIPMONLIST",  "VOIPINSERT",    "VOIPINSLIST",
    "FULLRVLN",       "REALMONLIST", "REALMONITOR", "CRINFO",       "INFOGPI",      "INFOGPO",       "INFOMUTE",
    "INFOGPIS",       "INFOGPOS",    "INFOMUTES",   "FISTATUS",     "DLP",          "TPBUTTON",      "TPBUTTONS"};

// Clock link: 31 words, of which DATETIME, SYSTIME, TIME, DATA and
// TSYNC_STATUS are handled.
enum TClockWord : int {
  cwDateTime = 14,
  cwSysTime = 27,
  cwTime = 28,
  cwData = 29,
  cwTsyncStatus = 30,
  cwClockWordCount = 31
};

inline constexpr std::array<std::string_view, cwClockWordCount> kClockWords = {
    "CROSSPOINT", "CROSSPOINTS", "MXCONN",     "MXPR",    "INPUTGAIN", "OUTPUTGAIN", "CROSSGAIN",   "HARDWARE",
    "FULLMATRIX", "FULLCONNMX",  "FULLPROTMX", "BOOKOK",  "BOOKERR",   "TCPU",       "DATETIME",    "VUMETERS",
    "ALARM",      "BXIN",        "TASKS",      "TASKADD", "TASKUPD",   "TASKDEL",    "TASKSTATUS",  "KALIVE",
    "PROCESS",    "PROCESSUPD",  "PROCESSDEL", "SYSTIME", "TIME",      "DATA",       "TSYNC_STATUS"};

// The index of Word in the command channel's table, letter case ignored;
// -1 when absent.
int IndexOfReplyWord(QByteArrayView word);
// The same in the clock link's table.
int IndexOfClockWord(QByteArrayView word);

// Decodes the word at the front of a plain hex text (the characters up to
// and including the 00 that ends it, as HexToStr reads them) into an
// upper-case buffer and leaves the field text in Text. Answers the word's
// length; a word longer than the buffer answers -1 (it can be in no table)
// but is consumed all the same.
int TakeReplyWord(QByteArrayView& text, char* buffer, int capacity);
// IndexOfReplyWord for a word already in upper case (as TakeReplyWord
// gives it); the receive path's look-up.
int IndexOfUpperReplyWord(const char* word, int length);

}  // namespace talmaro
