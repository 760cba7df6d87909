#pragma once
// Texts of gains and DSP processes shared by both programs: the decibel
// texts of line and crosspoint gains, small number formats, the one-line
// summary of a DSP process from its parameter text (DspParamTexts.h), and
// the value tables that give meaning to the stored indexes of DSP
// parameters.
//
// Numbers are written with the decimal and thousands separators of the
// current locale (QLocale()); the comments show them as "." and ",". The
// minus sign is always "-". Rounding to the shown decimals goes half away
// from zero.
//
// A table index outside its table reads as the value 0 (or the empty text),
// so that a damaged text still gives a defined summary.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <span>

namespace talmaro {

// --- value tables (index -> value) -----------------------------------------

using TValueTable = std::span<const double>;

TValueTable CompressorAttackTable();   // 38, ms: 0.5..10 step 0.5, 15..100 step 5
TValueTable CompressorReleaseTable();  // 37: 10..900 ms (0..17), then 1.0..10.0 s step 0.5 (18..36)
TValueTable CompressorRatioTable();    // 48: 1.0..4.0 step 0.2, 4.5..10 step 0.5, 12..50 step 2
TValueTable CompressorGainTable();     // 26, dB: 0..10, 12..40 step 2
TValueTable GateAttackTable();         // 47, ms: 0.05..1.0 step 0.05, 2..10, 15..100 step 5
TValueTable GateReleaseTable();        // 47: 0.5..900 ms (0..36), then 1..10 s (37..46)
TValueTable GateHoldTable();           // 75: 0.05..950 ms (0..63), then 1.0..2.0 s step 0.1 (64..74)
TValueTable GateRangeTable();          // 56, dB: 0..20, 22..90 step 2
TValueTable ShortDelayTable();         // 50, ms: 0..10, 20..100 step 10, 150..1600 step 50
TValueTable LongDelayTable();          // 30, ms: 100..3000 step 100
TValueTable PitchTable();              // 21: 0.50..1.00 step 0.05, 1.1..2.0 step 0.1
TValueTable FrequencyTable();          // 56, Hz: equaliser bands and test tone, 10..20000
TValueTable EqQTable();                // 38: 0.1..1.0, 1.5..10 step 0.5, 11..20
TValueTable LowFilterTable();          // 35, Hz: 20..100 step 5, 150..1000 step 50
TValueTable HighFilterTable();         // 39, Hz: 1000..20000 step 500

// The value at index; 0 outside the table.
double TableValue(TValueTable table, int index);
// The delay editor's one table of 80 times in ms: the short delays at
// indexes 0..49, the long ones at 50..79; 0 outside.
double DelayTableValue(int index);

// --- text tables (index -> text) -------------------------------------------

using TTextTable = std::span<const char* const>;

TTextTable ChannelModeTexts();     // "Mono", "Stereo"
TTextTable InputKindTexts();       // "Analog", "Micro", "AES/EBU"
TTextTable DelayLengthTexts();     // "Short", "Long"
TTextTable ReverbTypeTexts();      // "Hall", "Room", "Plate", "Vocal"
TTextTable PitchDirectionTexts();  // "DOWN", "UP"
TTextTable PanModeTexts();         // "Fixed", "Bal", "Pan"
TTextTable ChannelTexts();         // "L", "R", "LRSum"
TTextTable TapPointTexts();        // "Pre", "Post"
TTextTable ControlTexts();         // "None", "Ch. Fader", "Select K."

// The text at index; empty outside the table.
QString TableText(TTextTable table, int index);

// --- gain tables -------------------------------------------------------------

// Line inputs: 49 indexes, i / 2 - 12 dB. Microphone inputs: 65 indexes,
// i - 40 dB. 0 outside.
double LineInputGainDb(int index);
double MicInputGainDb(int index);
// Crosspoint gain, indexes 1..63 (51 is 0 dB); 0 for index 0 and outside.
double CrosspointGainDb(int index);
// The 49 linear gain codes of -12 .. +12 dB in 0.5 dB steps (0 dB is 32).
std::span<const int> GainCodeTable();
// The first position whose code equals Code AND 127; -1 when none does.
int GainCodePosition(int code);
// QX403 line gain codes: position p (0..64, p - 40 dB) has the code p + 1,
// so code c is c - 41 dB. The code of a position, -1 outside 0..64.
int Qx403GainCode(int position);
// The position of Code AND 127; -1 when it is not a code (0, 66..127).
int Qx403GainCodePosition(int code);

// --- gain texts ----------------------------------------------------------------

// The microphone or line input value "0.0" followed by " db".
QString PhysicalLineGainText(int index, bool isMic);
// "0.0" for index 0, -1 (and any index outside 1..63); otherwise the value
// "0.0 " with its trailing blank. "db" is appended when WithUnit.
QString CrosspointGainText(int index, bool withUnit);
// Test generator levels: (V - 120) / 2 as "#,##0.00".
QString ToneLevelText(int v);
QString NoiseLevelText(int v);
// Index + 1, at most 64 (microphone) or 48 (line).
int GainStepUp(int index, bool isMic);
// Index - 1, at least 0.
int GainStepDown(int index);
// The level of a line gain code (bit 7, the phase, ignored) as "0.0 ";
// "0.0 " for -1 and for a code not in the table.
QString FormatTableGain(int code);
// WholeDecibels (cards with whole-decibel gains): Value - 41 as "0.0 ";
// otherwise FormatTableGain(Value).
QString FormatGainText(int value, bool wholeDecibels);

// --- number formats ------------------------------------------------------------

QString FormatHz(double x);         // "#,##0" + "Hz"
QString FormatThousands(double x);  // "#,##0"
QString FormatDbInt(int n);         // N + "dB"
QString FormatDbFloat(double x);    // "0.0" + "dB"
// X with Decimals decimals and no grouping ("0.00" for 2).
QString FormatFixed(double x, int decimals);

// --- DSP summaries ---------------------------------------------------------------

// The one-line summary of a process from its stored parameter text, by
// database process type (1 filter, 2 noise gate, 3 reverb, 4 delay,
// 5 pitch, 6 equaliser, 9 DLP, 11 compressor/limiter, 14 test generator);
// empty for any other type. Never fails: missing bytes read 0.
QString DspSummaryText(int type, QByteArrayView hex);
// The operator program's summary of a live block's process text: the same,
// except that a filter text is the two bytes of the live block (low index,
// high index) and a pitch text's first byte is 1 for down, as in the block.
QString DescribeDspProcess(int type, QByteArrayView hex);
// The DLP text of a live block (TDSPStream::ProcessText(9)) in the stored
// layout: the enabled byte before each of segments 2 to 5 removed, and
// segments 3 to 5 left out when they are not enabled.
QByteArray DlpLiveTextToStored(QByteArrayView liveText);

// --- other routines ----------------------------------------------------------------

// The program's version as "major.minor.release.build"; Text is left as
// it is when the program carries no version.
void GetFileVersionText(QString& text);
// Turns the key "#" into the null key: names cannot hold the field
// separator of the configuration files.
void RejectHashKey(QChar& key);
// A logging hook that does nothing.
void WriteLog(const QString& logName, const QString& text);
// Board slot code of alarm texts: "Cnn" above 40, "Fnn" for 21..40,
// "Bnn" otherwise.
QString SlotCodeText(int n);

}  // namespace talmaro
