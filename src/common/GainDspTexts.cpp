/*
 * Turns hex parameter texts, table indexes and gain codes into decibel values and display text. A
 * summary runs from DspSummaryText or DescribeDspProcess through Summary to one formatter per
 * process type, which takes the fields from the hex text, looks indexes up with TableValue and
 * prints most numbers through Fixed in the default locale. An index outside its table reads 0 or
 * an empty text, so a short or damaged input still yields a line. Live DLP text has to pass
 * DlpLiveTextToStored first, because the one DLP formatter reads the stored layout.
 */
#include "common/GainDspTexts.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "common/DspParamTexts.h"
#include "common/HexCodec.h"

namespace talmaro {

namespace {

// --- tables ----------------------------------------------------------------

// A run of table values from From to To in steps of Step, all in
// hundredths, so that every value is the double nearest its decimal.
struct Run {
  int from, to, step;
};

// Counts in whole hundredths and divides last, so no rounding error builds up over a run. A step
// has to be positive for the loop to end. The index runs on from one run to the next: {100, 400,
// 20} yields 16 values, so the following run starts at index 16.
std::vector<double> Build(std::initializer_list<Run> runs) {
  std::vector<double> v;
  for (const Run& r : runs)
    for (int x = r.from; x <= r.to; x += r.step) v.push_back(x / 100.0);
  return v;
}

// The vector is built at the first call and lives as long as the program. Parameter texts hold
// indexes into these tables, so inserting or dropping a value changes the meaning of the indexes
// after it.
#define TALMARO_VALUE_TABLE(Name, ...)                              \
  TValueTable Name() {                                              \
    static const std::vector<double> values = Build({__VA_ARGS__}); \
    return values;                                                  \
  }

#define TALMARO_TEXT_TABLE(Name, ...)                     \
  TTextTable Name() {                                     \
    static constexpr const char* texts[] = {__VA_ARGS__}; \
    return texts;                                         \
  }

// Crosspoint gains in tenths of a decibel, indexes 1..63.
constexpr std::array<int, 64> kCrosspointTenths = {
    0,    -600, -500, -486, -471, -457, -443, -429, -414, -400, -386, -371, -357, -343, -329, -314,
    -300, -291, -283, -274, -266, -257, -249, -240, -231, -223, -214, -206, -197, -189, -180, -171,
    -163, -154, -146, -137, -129, -120, -111, -103, -94,  -86,  -77,  -69,  -60,  -51,  -43,  -34,
    -26,  -17,  -9,   0,    9,    17,   26,   34,   43,   51,   60,   72,   84,   96,   108,  120};

// Codes by line gain position, 0 to 48. The low end repeats 9, 10, 11 and 13, so a code does not
// always lead back to the position it came from.
constexpr std::array<int, 49> kGainCodes = {8,  9,  9,  10, 10, 11, 11, 12, 13, 13, 14,  15,  16,  17,  18, 19, 20,
                                            21, 23, 24, 25, 27, 29, 30, 32, 34, 36, 38,  40,  43,  45,  48, 51, 54,
                                            57, 60, 64, 68, 72, 76, 80, 85, 90, 96, 101, 107, 114, 120, 127};

constexpr int kLinePositions = 49;
constexpr int kMicPositions = 65;

// --- number formatting --------------------------------------------------------

// Value with Decimals decimals, rounded half away from zero (a value within
// a hair of a half counts as the half, as its decimal form reads), with the
// locale's separators.
QString Fixed(double value, int decimals, bool grouping) {
  if (!std::isfinite(value)) value = 0;
  const QLocale locale;
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::fabs(value) * scale;
  if (scaled >= 9e15) return locale.toString(value, 'f', decimals);
  // The small term lifts values that binary storage puts just below a half: 1.005 times 100 is
  // 100.49999999999999, which becomes 101 and prints as 1.01. It grows with the value because the
  // error does.
  const auto rounded = static_cast<qint64>(std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)));
  const auto unit = static_cast<qint64>(scale);

  QString digits = QString::number(rounded / unit);
  if (grouping) {
    const QString separator = locale.groupSeparator();
    // Works from the right, so an insertion does not shift the places still to come: 1234567 gets
    // its separators at 4, then at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, separator);
  }
  QString out;
  // The sign went with fabs; it returns only if a digit other than zero remains, so -0.04 at one
  // decimal prints 0.0.
  if (value < 0 && rounded != 0) out += QLatin1Char('-');
  out += digits;
  if (decimals > 0) {
    out += locale.decimalPoint();
    out += QString::number(rounded % unit).rightJustified(decimals, QLatin1Char('0'));
  }
  return out;
}

// The "%W.Df" of a format string: right-aligned in at least Width places.
QString Printf(double value, int width, int decimals) {
  return Fixed(value, decimals, false).rightJustified(width, QLatin1Char(' '));
}

QString Num(int n) { return QString::number(n); }

// Rounded to one decimal, halves to the even neighbour.
double RoundTenthsHalfEven(double y) {
  const double s = y * 10;
  const double f = std::floor(s);
  double r;
  // 0.25 gives 2.5 and goes to 0.2, 0.35 gives 3.5 and goes to 0.4. The tolerance catches halves
  // that earlier arithmetic left slightly off.
  if (std::fabs(s - f - 0.5) < 1e-9)
    r = std::fmod(f, 2.0) == 0 ? f : f + 1;
  else
    r = std::floor(s + 0.5);
  return r / 10;
}

// --- summaries ----------------------------------------------------------------

QString FilterText(QByteArrayView hex) {
  const TFilterParams p = FilterParamsFromHex(hex);
  return (p.LowOn ? QStringLiteral(" Low On ") : QStringLiteral(" Low Off ")) +
         FormatHz(TableValue(LowFilterTable(), p.LowFreq)) +
         (p.HighOn ? QStringLiteral(" High On ") : QStringLiteral(" High Off ")) +
         FormatHz(TableValue(HighFilterTable(), p.HighFreq));
}

// The live block's filter bytes as the block holds them: the low-pass
// corner's index (1 to 20 kHz), then the high-pass corner's (20 to 1000 Hz).
// As in the stored text, "Low" names the high-pass corner and "High" the
// low-pass one, each read against its own table; an index of 0 stands for
// a filter that is off.
QString LiveFilterText(QByteArrayView hex) {
  // The bytes come in the reverse order of the printed text, so both are taken first and used
  // afterwards. An index of 0 still prints a frequency: " Low Off 20Hz".
  const int lowPass = TakeHexByte(hex);
  const int highPass = TakeHexByte(hex);
  return (highPass < 1 ? QStringLiteral(" Low Off ") : QStringLiteral(" Low On ")) +
         FormatHz(TableValue(LowFilterTable(), highPass)) +
         (lowPass < 1 ? QStringLiteral(" High Off ") : QStringLiteral(" High On ")) +
         FormatHz(TableValue(HighFilterTable(), lowPass));
}

// The first index of the noise gate's second-valued release and hold.
constexpr int kGateReleaseSeconds = 37;
// The hold table starts with runs of 20, 9, 18 and 17 values in milliseconds, so index 63 is 950
// ms and 64 is 1 s. Changing those runs means changing this number too.
constexpr int kGateHoldSeconds = 64;

QString NoiseGateText(QByteArrayView hex) {
  const TNoiseGateParams p = NoiseGateParamsFromHex(hex);
  return QStringLiteral("Th: ") + Num(p.Threshold) + QStringLiteral("dB") + QStringLiteral(" Atck: ") +
         Fixed(TableValue(GateAttackTable(), p.Attack), 2, true) + QStringLiteral(" ms") + QStringLiteral(" Rels: ") +
         Fixed(TableValue(GateReleaseTable(), p.Release), 2, true) +
         (p.Release < kGateReleaseSeconds ? QStringLiteral("ms") : QStringLiteral("s")) + QStringLiteral(" Hold: ") +
         Fixed(TableValue(GateHoldTable(), p.Hold), 2, true) +
         (p.Hold < kGateHoldSeconds ? QStringLiteral("ms") : QStringLiteral("s")) + QStringLiteral(" Range: ") +
         Fixed(TableValue(GateRangeTable(), p.Range), 0, false) + QStringLiteral(" dB");
}

QString ReverbText(QByteArrayView hex) {
  const TReverbParams p = ReverbParamsFromHex(hex);
  QString type = TableText(ReverbTypeTexts(), p.Type);
  if (!type.isEmpty()) type += QLatin1Char(' ');
  return type + QStringLiteral(" Th: ") + Num(p.Time) + QStringLiteral(" s ") + QStringLiteral(" Mix: ") +
         Num(p.Mix * 5) + QStringLiteral("% ") + QStringLiteral(" Level: ") + Num(p.Level * 5) + QStringLiteral(" %");
}

QString DelayText(QByteArrayView hex) {
  const TDelayParams p = DelayParamsFromHex(hex);
  return (p.Short ? QStringLiteral("Short ") : QStringLiteral("Long ")) + QStringLiteral("Delay: ") +
         Fixed(DelayTableValue(p.Time), 0, false) + QStringLiteral(" ms ") + QStringLiteral("Regen: ") +
         Num(p.Regeneration * 5) + QStringLiteral("% ") + QStringLiteral("Mix: ") + Num(p.Mix * 5) +
         QStringLiteral("%");
}

QString PitchText(bool down, int factor, int mix) {
  return (down ? QStringLiteral("Down ") : QStringLiteral("Up ")) + QStringLiteral(" Pitch: ") +
         Fixed(TableValue(PitchTable(), factor), 2, false) + QStringLiteral(" Mix: ") + Num(mix * 5) +
         QStringLiteral("%");
}

QString PitchText(QByteArrayView hex) {
  const TPitchParams p = DecodePitchParams(hex);
  return PitchText(p.Down, p.Factor, p.Mix);
}

// The live block codes the direction the other way round: 1 is down.
QString LivePitchText(QByteArrayView hex) {
  // Direction and factor are taken in statements of their own, because C++ does not fix the order
  // in which arguments are evaluated; only the last take may stand inside the call.
  const int direction = TakeHexByte(hex);
  const int factor = TakeHexByte(hex);
  return PitchText(direction != 0, factor, TakeHexByte(hex));
}

QString EqText(QByteArrayView hex) {
  static const char* const names[] = {"Low(", "Mid1(", "Mid2(", "High("};
  const TEqBands bands = EqParamsFromHex(hex);
  QString out;
  for (size_t i = 0; i < bands.size(); ++i) {
    const TEqBand& b = bands[i];
    // The gain byte counts half-decibels from 36: 36 prints 0.0, 48 prints 6.0 and 0 prints -18.0.
    out += QLatin1String(names[i]) + Fixed(TableValue(FrequencyTable(), b.Freq), 0, false) + QStringLiteral("Hz ") +
           Printf((b.Gain - 36) / 2.0, 2, 1) + QStringLiteral("dB ") + QLatin1Char('"') +
           Fixed(TableValue(EqQTable(), b.Q), 6, false) + QLatin1Char('"') + QStringLiteral(") ");
  }
  return out;
}

// The first release index in seconds.
constexpr int kCompReleaseSeconds = 18;

QString CompressorText(QByteArrayView hex) {
  // The unit follows the release index: 17 is 900 ms, 18 is the first value in seconds, 1. The
  // gain table holds whole decibels, so the cast to int loses nothing.
  const TCompressorParams p = CompressorParamsFromHex(hex);
  return QStringLiteral("Th: ") + Num(p.Threshold) + QStringLiteral("dB") + QStringLiteral(" Att: ") +
         Printf(TableValue(CompressorAttackTable(), p.Attack), 4, 2) + QStringLiteral("ms") + QStringLiteral(" Rel: ") +
         Fixed(TableValue(CompressorReleaseTable(), p.Release), 0, false) +
         (p.Release >= kCompReleaseSeconds ? QStringLiteral(" sec") : QStringLiteral(" ms")) +
         QStringLiteral(" Rat: ") + QStringLiteral("1:") + Fixed(TableValue(CompressorRatioTable(), p.Ratio), 0, true) +
         QStringLiteral(" Gain: ") + FormatDbInt(static_cast<int>(TableValue(CompressorGainTable(), p.Gain)));
}

QString TestText(QByteArrayView hex) {
  const int kind = TakeHexByte(hex);
  const int level = TakeHexByte(hex);
  const int freq = TakeHexByte(hex);
  QString out = QStringLiteral("Test: ");
  switch (kind) {
    case 1:
      out += QStringLiteral("Tone ");
      break;
    case 2:
      out += QStringLiteral("Pink Noise  ");
      break;
    case 3:
      out += QStringLiteral("White Noise ");
      break;
    case 4:
      out += QStringLiteral("Discontinuous Tone ");
      break;
    default:
      break;
  }
  // Level 120 is 0 dB and a step is half a decibel, so 100 prints -10.00.
  out += QStringLiteral("[Level ") + Fixed((level - 120) / 2.0, 2, true) + QStringLiteral("dB] ");
  if (kind == 1 || kind == 4)
    out += QStringLiteral("[Frequency ") + Fixed(TableValue(FrequencyTable(), freq), 0, false) + QStringLiteral("Hz]");
  return out;
}

// The ratio of a DLP segment: the ratio table at R below 48, its inverse at
// R - 48 above (an expander); 0 when R lies beyond both.
double DlpRatio(int r) {
  const int count = static_cast<int>(CompressorRatioTable().size());
  if (r >= 0 && r < count) return TableValue(CompressorRatioTable(), r);
  if (r >= count && r < 2 * count) return 1 / TableValue(CompressorRatioTable(), r - count);
  return 0;
}

QString DlpText(QByteArrayView hex) {
  const TDlpParams p = DlpParamsFromHex(hex);
  const auto& seg = p.Segments;
  // The text always holds segments 1 and 2: a DLP without segments 3 to 5
  // has two points.
  const int n = p.Present[4] ? 5 : p.Present[3] ? 4 : p.Present[2] ? 3 : 2;
  // The points lie in reverse: index 0 belongs to the last segment, n - 1 to the first. Thresholds
  // are shifted down by 18 here and back up when printed. The first segment's output stays at the
  // -60 of the fill, from which the loop below works its way up.
  std::array<double, 6> x, y;
  x.fill(-60);
  y.fill(-60);
  for (int k = 0; k < n; ++k) x[static_cast<size_t>(k)] = seg[static_cast<size_t>(n - k - 1)].Threshold - 18;
  // Each output is that of the next index plus the input difference divided by the ratio of the
  // segment between. With thresholds of -42 and 0 dB and a ratio of 2, x is -60 and -18, so y[0] =
  // 42 / 2 - 60 = -39. Without gain the text shows (0.00|-21.00) (-42.00|-42.00).
  for (int k = n - 2; k >= 0; --k) {
    const auto i = static_cast<size_t>(k);
    const double r = DlpRatio(seg[static_cast<size_t>(n - 2 - k)].Ratio);
    y[i] = r == 0 ? 0 : RoundTenthsHalfEven((x[i] - x[i + 1]) / r + y[i + 1]);
  }
  const int d = static_cast<int>(TableValue(CompressorGainTable(), seg[0].Gain));

  QString out = QStringLiteral("Points");
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<size_t>(k);
    out += QLatin1Char('(') + Printf(x[i] + 18 + d, 2, 2) + QLatin1Char('|') + Printf(y[i] + 18 + d, 2, 2) +
           QStringLiteral(") ");
  }
  int m = n;
  // Finds the first segment whose attack or release differs from segment 1; the transition level
  // is the output at the segment before it. With n = 4 and a change at s = 3, m is 3 and y[2] is
  // the point of segment 2. Without a change segment 1's point is used. Segment 1 cannot differ
  // from itself, so m stays within 2 to n.
  for (int s = 1; s <= n; ++s) {
    const TDlpSegment& g = seg[static_cast<size_t>(s - 1)];
    if (g.Attack != seg[0].Attack || g.Release != seg[0].Release) {
      m = n - s + 2;
      break;
    }
  }
  const int trans = static_cast<int>(std::trunc(y[static_cast<size_t>(m - 1)] + 18 + d));
  return out + QStringLiteral("Oper.Lev.") + Num(d) + QStringLiteral("  Trans.Lev.") + Num(trans) + QLatin1Char(' ');
}

QString Summary(int type, QByteArrayView hex, bool live) {
  // Filter and pitch alone have a reader for the live layout; the other types are read alike
  // either way. An unknown type gives an empty text.
  switch (type) {
    case 1:
      return live ? LiveFilterText(hex) : FilterText(hex);
    case 2:
      return NoiseGateText(hex);
    case 3:
      return ReverbText(hex);
    case 4:
      return DelayText(hex);
    case 5:
      return live ? LivePitchText(hex) : PitchText(hex);
    case 6:
      return EqText(hex);
    case 9:
      return DlpText(hex);
    case 11:
      return CompressorText(hex);
    case 14:
      return TestText(hex);
    default:
      return {};
  }
}

}  // namespace

// --- tables ------------------------------------------------------------------

TALMARO_VALUE_TABLE(CompressorAttackTable, {50, 1000, 50}, {1500, 10000, 500})
TALMARO_VALUE_TABLE(CompressorReleaseTable, {1000, 10000, 1000}, {20000, 90000, 10000}, {100, 1000, 50})
TALMARO_VALUE_TABLE(CompressorRatioTable, {100, 400, 20}, {450, 1000, 50}, {1200, 5000, 200})
TALMARO_VALUE_TABLE(CompressorGainTable, {0, 1000, 100}, {1200, 4000, 200})
TALMARO_VALUE_TABLE(GateAttackTable, {5, 100, 5}, {200, 1000, 100}, {1500, 10000, 500})
TALMARO_VALUE_TABLE(GateReleaseTable, {50, 1000, 50}, {2000, 10000, 1000}, {20000, 90000, 10000}, {100, 1000, 100})
TALMARO_VALUE_TABLE(GateHoldTable, {5, 100, 5}, {200, 1000, 100}, {1500, 10000, 500}, {15000, 95000, 5000},
                    {100, 200, 10})
TALMARO_VALUE_TABLE(GateRangeTable, {0, 2000, 100}, {2200, 9000, 200})
TALMARO_VALUE_TABLE(ShortDelayTable, {0, 1000, 100}, {2000, 10000, 1000}, {15000, 160000, 5000})
TALMARO_VALUE_TABLE(LongDelayTable, {10000, 300000, 10000})
TALMARO_VALUE_TABLE(PitchTable, {50, 100, 5}, {110, 200, 10})
TALMARO_VALUE_TABLE(FrequencyTable, {1000, 10000, 1000}, {15000, 100000, 5000}, {150000, 1000000, 50000},
                    {1100000, 2000000, 100000})
TALMARO_VALUE_TABLE(EqQTable, {10, 100, 10}, {150, 1000, 50}, {1100, 2000, 100})
TALMARO_VALUE_TABLE(LowFilterTable, {2000, 10000, 500}, {15000, 100000, 5000})
TALMARO_VALUE_TABLE(HighFilterTable, {100000, 2000000, 50000})

double TableValue(TValueTable table, int index) {
  return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : 0;
}

double DelayTableValue(int index) {
  const int shortCount = static_cast<int>(ShortDelayTable().size());
  // One index spans both tables: the short one has 50 values, so 49 is 1600 ms and 50 is the first
  // long value, 100 ms. A negative index goes to the short table and reads 0.
  return index < shortCount ? TableValue(ShortDelayTable(), index) : TableValue(LongDelayTable(), index - shortCount);
}

TALMARO_TEXT_TABLE(ChannelModeTexts, "Mono", "Stereo")
TALMARO_TEXT_TABLE(InputKindTexts, "Analog", "Micro", "AES/EBU")
TALMARO_TEXT_TABLE(DelayLengthTexts, "Short", "Long")
TALMARO_TEXT_TABLE(ReverbTypeTexts, "Hall", "Room", "Plate", "Vocal")
TALMARO_TEXT_TABLE(PitchDirectionTexts, "DOWN", "UP")
TALMARO_TEXT_TABLE(PanModeTexts, "Fixed", "Bal", "Pan")
TALMARO_TEXT_TABLE(ChannelTexts, "L", "R", "LRSum")
TALMARO_TEXT_TABLE(TapPointTexts, "Pre", "Post")
TALMARO_TEXT_TABLE(ControlTexts, "None", "Ch. Fader", "Select K.")

QString TableText(TTextTable table, int index) {
  return index >= 0 && static_cast<size_t>(index) < table.size()
             ? QString::fromLatin1(table[static_cast<size_t>(index)])
             : QString();
}

// --- gains ---------------------------------------------------------------------

double LineInputGainDb(int index) { return index >= 0 && index < kLinePositions ? index / 2.0 - 12 : 0; }

// Runs from -40 dB at 0 to 24 dB at 64. An index outside reads 0 dB, as position 40 does, so the
// result does not reveal a bad one.
double MicInputGainDb(int index) { return index >= 0 && index < kMicPositions ? index - 40.0 : 0; }

// Index 0 is only a filler in the table and reads 0 like an index out of range; 1 is -60 dB, 51 is
// 0 dB and 63 is 12 dB.
double CrosspointGainDb(int index) {
  return index >= 1 && index < static_cast<int>(kCrosspointTenths.size())
             ? kCrosspointTenths[static_cast<size_t>(index)] / 10.0
             : 0;
}

std::span<const int> GainCodeTable() { return kGainCodes; }

int GainCodePosition(int code) {
  // Bit 7 is ignored, so 137 counts as 9. For a repeated code the first position is returned: 9
  // gives 1, not 2. A code missing from the table, such as 22, gives -1.
  const auto it = std::find(kGainCodes.begin(), kGainCodes.end(), code & 127);
  return it == kGainCodes.end() ? -1 : static_cast<int>(it - kGainCodes.begin());
}

int Qx403GainCode(int position) { return position >= 0 && position < kMicPositions ? position + 1 : -1; }

int Qx403GainCodePosition(int code) {
  const int position = (code & 127) - 1;
  return position >= 0 && position < kMicPositions ? position : -1;
}

QString PhysicalLineGainText(int index, bool isMic) {
  return Fixed(isMic ? MicInputGainDb(index) : LineInputGainDb(index), 1, false) + QStringLiteral(" db");
}

QString CrosspointGainText(int index, bool withUnit) {
  // The space belongs to the gain, with or without the unit; an index outside 1 to 63 gives a
  // plain 0.0, so the unit then follows directly, as 0.0db.
  QString text =
      index >= 1 && index <= 63 ? Fixed(CrosspointGainDb(index), 1, false) + QLatin1Char(' ') : Fixed(0, 1, false);
  if (withUnit) text += QStringLiteral("db");
  return text;
}

QString ToneLevelText(int v) { return Fixed((v - 120) / 2.0, 2, true); }

QString NoiseLevelText(int v) { return Fixed((v - 120) / 2.0, 2, true); }

int GainStepUp(int index, bool isMic) { return std::min(index + 1, isMic ? kMicPositions - 1 : kLinePositions - 1); }

int GainStepDown(int index) { return std::max(index - 1, 0); }

QString FormatTableGain(int code) {
  // -1 has to be caught first: masked to 7 bits it would be 127, the code of position 48, and show
  // 12.0 instead of 0.0.
  const int position = code == -1 ? -1 : GainCodePosition(code);
  return Fixed(position < 0 ? 0 : LineInputGainDb(position), 1, false) + QLatin1Char(' ');
}

QString FormatGainText(int value, bool wholeDecibels) {
  // Whole-decibel values lie one above the microphone position, so 41 is 0.0 and 1 is -40.0.
  return wholeDecibels ? Fixed(value - 41, 1, false) + QLatin1Char(' ') : FormatTableGain(value);
}

// --- number formats --------------------------------------------------------------

QString FormatHz(double x) { return Fixed(x, 0, true) + QStringLiteral("Hz"); }

QString FormatThousands(double x) { return Fixed(x, 0, true); }

QString FormatDbInt(int n) { return Num(n) + QStringLiteral("dB"); }

QString FormatDbFloat(double x) { return Fixed(x, 1, false) + QStringLiteral("dB"); }

QString FormatFixed(double x, int decimals) { return Fixed(x, decimals, false); }

// --- summaries ---------------------------------------------------------------------

QString DspSummaryText(int type, QByteArrayView hex) { return Summary(type, hex, false); }

QString DescribeDspProcess(int type, QByteArrayView hex) { return Summary(type, hex, true); }

QByteArray DlpLiveTextToStored(QByteArrayView liveText) {
  // Five bytes of segment 1, then four segments of an enabled byte and five
  // bytes each. Segment 2 is part of every stored text; segments 3 to 5
  // only when enabled, else the summary would draw points for them.
  QByteArray out = liveText.first(std::min<qsizetype>(10, liveText.size())).toByteArray();
  // Slices by what was really taken, since a text shorter than 10 digits would otherwise be cut
  // past its end.
  liveText = liveText.sliced(out.size());
  for (int segment = 2; segment <= 5 && !liveText.isEmpty(); ++segment) {
    const bool enabled = TakeHexByte(liveText) != 0;
    const QByteArrayView bytes = liveText.first(std::min<qsizetype>(10, liveText.size()));
    // The digits of a disabled segment are consumed as well, so that the next read meets an
    // enabled byte. A segment left out closes up: with 3 off and 4 on, segment 4 takes third place
    // in the stored text.
    liveText = liveText.sliced(bytes.size());
    if (segment == 2 || enabled) out.append(bytes);
  }
  return out;
}

// --- other routines ------------------------------------------------------------------

void GetFileVersionText(QString& text) {
#ifdef TALMARO_VERSION_STRING
  QStringList parts = QString::fromLatin1(TALMARO_VERSION_STRING).split(QLatin1Char('.'));
  if (parts.isEmpty() || parts.first().isEmpty()) return;
  while (parts.size() < 4) parts.append(QStringLiteral("0"));
  // Passing through int drops leading zeros and turns a part that is no number into 0: 1.02.x ends
  // as 1.2.0.0.
  for (QString& p : parts) p = QString::number(p.toInt());
  text = parts.mid(0, 4).join(QLatin1Char('.'));
#else
  Q_UNUSED(text);
#endif
}

void RejectHashKey(QChar& key) {
  if (key == QLatin1Char('#')) key = QChar();
}

void WriteLog(const QString& logName, const QString& text) {
  Q_UNUSED(logName);
  Q_UNUSED(text);
}

QString SlotCodeText(int n) {
  // The order of the tests matters, since numbers above 40 would also pass the second one. 0 to 20
  // give B01 to B21, 21 to 40 give F02 to F21 (40 % 21 + 2 = 21), and 41 starts at C01.
  if (n > 40) return QString::asprintf("C%.2d", n - 40);
  if (n >= 21) return QString::asprintf("F%.2d", n % 21 + 2);
  return QString::asprintf("B%.2d", n % 21 + 1);
}

}  // namespace talmaro
