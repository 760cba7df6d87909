#pragma once
// The DSP processes of an input line, numbered once for the whole system:
// the protocol number (parameter block, controller messages, menu tags),
// the command word, the book's DSP type (IdDSPType), the bytes of the
// 69-byte parameter block, the on/off byte, the preset table and the
// editor class. Every editor, preset list and book window reads this table.

#include <QLatin1StringView>

namespace talmaro {

struct TDspProcess {
  int Protocol;      // 0 line process state, 1..9 the processes
  const char* Word;  // the controller's command word
  int IdDSPType;     // the book's number; -1 for the line process state
  int FirstByte;     // the process's bytes in the block; -1 when none
  int LastByte;
  int SecondFirstByte;  // the DLP's second segment (45..68); -1 otherwise
  int SecondLastByte;
  int OnByte;               // -1 when none
  const char* PresetTable;  // nullptr when none
  const char* Editor;       // the editor class; nullptr when none
  const char* Title;        // the editor's title
};

// Protocol numbers.
enum : int {
  dspProcessState = 0,
  dspTest = 1,
  dspCompLimiter = 2,
  dspNoiseGate = 3,
  dspDelay = 4,
  dspReverb = 5,
  dspPitch = 6,
  dspEqualizer = 7,
  dspFilter = 8,
  dspDlp = 9,
};

// The ten rows, protocol numbers 0..9 in order.
const TDspProcess* DspProcesses();
constexpr int DspProcessCount = 10;

// The row of a protocol number (0..9); nullptr for any other.
const TDspProcess* DspProcessByProtocol(int protocol);
// The row of a book DSP type (1, 2, 3, 4, 5, 6, 9, 11, 14); nullptr for any other.
const TDspProcess* DspProcessByType(int idDspType);
// The protocol number of a book DSP type; -1 when no process has it.
int DspTypeToProtocol(int idDspType);
// The book DSP type of a protocol number; -1 when none.
int DspProtocolToType(int protocol);

}  // namespace talmaro
