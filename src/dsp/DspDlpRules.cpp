/*
 * Models a level curve of up to five points and converts it between the parameter block, the
 * parameter text, screen pixels and display texts. The block stores input levels and ratio codes,
 * not outputs, so reading rebuilds the outputs from the bottom upwards and writing turns them back
 * into the nearest ratio codes. Points count from the top while segments count from the bottom, so
 * point i of n is segment n - i + 1. Loading fills only the time indexes; ShowTimes must copy them
 * into the millisecond values before WriteStream or SettingsText, which read those values. Text
 * goes through a scratch block, so both formats share one conversion.
 */
#include "dsp/DspDlpRules.h"

#include <QLocale>
#include <Qt>
#include <algorithm>
#include <cmath>

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "dsp/DspDynamicsRules.h"
#include "dsp/DspLog.h"

namespace talmaro {

namespace {

constexpr int kOnByte = 3;
constexpr int kOperationByte = 8;
// A segment's fields after its level byte.
constexpr int kAttack = 1, kRelease = 2, kRatio = 3, kOperation = 4;
// Level byte = relative level + 60.
constexpr int kLevelOffset = 60;
// The text's threshold is the level byte minus this: level byte 60 is written as 18.
constexpr int kCompThresholdOffset = 42;
constexpr int kExpansionBase = 48, kLastRatioCode = 95;
// Release table entries from this index on are in seconds, those before it in milliseconds.
constexpr int kReleaseSeconds = 18;
constexpr int kLastOperation = 25;
// How near a press must be to a point's mark.
constexpr int kPickDistance = 3;
// Display level = relative level + 18 + operation level.
constexpr double kDisplayOffset = 18;

// The level byte of segment S (1..5); its enabled byte is the one before
// (segments 2..5).
int SegmentBase(int s) { return s == 1 ? 4 : 46 + 6 * (s - 2); }

// Start is the distance an entry must beat, so 0 comes back when none is that near. Scanning
// downwards with a strict comparison lets the higher index keep a tie. From index secondsFrom on,
// entries are multiplied by 1000 before comparing; -1 turns that off.
int Nearest(TValueTable table, double value, double start, int secondsFrom = -1) {
  int best = 0;
  double distance = start;
  for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
    double v = table[static_cast<size_t>(i)];
    if (secondsFrom >= 0 && i >= secondsFrom) v *= 1000;
    const double d = std::fabs(v - value);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  return best;
}

// The shortest decimal text of a number, without grouping.
QString FloatText(double v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(v, 'g', 15);
}

QString RegionCaption(const char* format, double from, double to) {
  QString text = Translate(QLatin1String(format));
  for (double v : {from, to}) {
    // Each pass replaces the first placeholder still left, so a translation must keep the from
    // value before the to value. One with fewer placeholders just shows fewer numbers.
    const qsizetype at = text.indexOf(QStringLiteral("%.1f"));
    if (at < 0) break;
    text.replace(at, 4, FormatFixed(v, 1));
  }
  return text;
}

}  // namespace

double DlpRound(double v) { return std::nearbyint(v); }
double DlpRoundTenth(double v) { return std::nearbyint(v / 0.1) * 0.1; }

int RatioIndex(double inSpan, double outSpan) {
  // A zero span counts as 1 dB, which avoids dividing by zero. Input 20 over output 10 looks up 2
  // among the compressions; input 10 over output 20 looks up 2 and adds 48. Equal spans take the
  // compression branch.
  const double in = inSpan == 0 ? 1.0 : inSpan;
  const double out = outSpan == 0 ? 1.0 : outSpan;
  if (out > in) return kExpansionBase + Nearest(CompressorRatioTable(), out / in, 99);
  return Nearest(CompressorRatioTable(), in / out, 99);
}

// The reverse of RatioIndex. From -60 over an input span of 20, a table ratio of 2 gives -50 as a
// compression and -20 as an expansion.
double DlpSegmentOutput(double belowOutput, double inSpan, int ratioCode) {
  double v;
  if (ratioCode >= kExpansionBase && ratioCode <= kLastRatioCode)
    v = belowOutput + inSpan * TableValue(CompressorRatioTable(), ratioCode - kExpansionBase);
  else if (ratioCode >= 0 && ratioCode < kExpansionBase)
    v = belowOutput + inSpan / TableValue(CompressorRatioTable(), ratioCode);
  else
    v = belowOutput + inSpan;  // no such ratio: 1:1
  v = DlpRoundTenth(v);
  if (!std::isfinite(v)) {
    qCWarning(lcDsp) << "DLP output not computable from" << belowOutput << inSpan << "ratio code" << ratioCode
                     << "; taken as 0";
    return 0;
  }
  return v;
}

int NearestAttackIndex(double ms) { return Nearest(CompressorAttackTable(), ms, 100); }
int NearestGainIndex(double db) { return Nearest(CompressorGainTable(), db, 100); }
int NearestReleaseIndex(double ms) { return Nearest(CompressorReleaseTable(), ms, 10000, kReleaseSeconds); }

double ReleaseTimeMs(int index) {
  const double v = TableValue(CompressorReleaseTable(), index);
  return index < kReleaseSeconds ? v : v * 1000;
}

// With operation level 0 the range 0 to -60 is shown as 18 to -42.
double DisplayLevel(double level, double operationDb) { return level + kDisplayOffset + operationDb; }

QString DLPScaleLabel(double v) {
  const double shown = v + kDisplayOffset;
  return (shown > 0 ? QStringLiteral("+") : QString()) + FloatText(shown);
}

QString DlpRatioText(double inSpan, double outSpan) {
  QString text;
  // The output span goes in first, the reverse of this function's own parameter order.
  RatioToText(outSpan, inSpan, text);
  return text;
}

namespace {

// Cut toward zero; kept far inside the integer range (a level that is not a
// number is 0).
int TruncLevel(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -1e6, 1e6))) : 0; }

}  // namespace

// One dB is 6 pixels across and 3 down: input 0 to -60 maps to x 407 to 47, output 0 to -60 to y 3
// to 183. Fractions are cut before scaling, so output -12.7 is drawn at y 39, which maps back to
// -12.
int DLPInputToPixel(double input) { return TruncLevel(input) * 6 + 407; }
int DLPOutputToPixel(double output) { return 3 - TruncLevel(output) * 3; }
int DLPPixelToInput(int x) { return static_cast<int>(DlpRound((x - 407) / 6.0)); }
int DLPPixelToOutput(int y) { return static_cast<int>(DlpRound((3 - y) / 3.0)); }

// ---- the curve ----------------------------------------------------------------------------

TDlpCurve::TDlpCurve() { ResetCurve(); }

// Keeps every index inside the eight slots. Five points and their end point reach slot 6; slot 0
// holds no point.
size_t TDlpCurve::Slot(int i) { return static_cast<size_t>(std::clamp(i, 0, 7)); }

double TDlpCurve::OperationDb() const { return TableValue(CompressorGainTable(), operation_); }

bool TDlpCurve::ReadCurve(const TDspBlockBytes& block) {
  // Filling everything with the bottom level also sets the end point behind the last point, and
  // the last point's output, from which the other outputs are built.
  in_.fill(kDlpBottom);
  out_.fill(kDlpBottom);
  int n = 0;
  // The highest enabled segment fixes the count; a disabled one below it is still read as a point.
  // Only when segments 2 to 5 are all off does the on byte decide whether there is a single point.
  for (int s = kDlpMaxPoints; s >= 2 && n == 0; --s)
    if (BlockByte(block, SegmentBase(s) - 1) != 0) n = s;
  if (n == 0 && BlockByte(block, kOnByte) != 0) n = 1;
  if (n == 0) {
    ResetCurve();
    return false;
  }
  for (int q = 1; q <= n; ++q) {
    const int level = BlockByte(block, SegmentBase(n - q + 1));
    if (level > kLevelOffset)
      qCWarning(lcDsp) << "DLP level byte" << level << "of segment" << n - q + 1 << "taken as 60";
    in_[Slot(q)] = std::min(level, kLevelOffset) - kLevelOffset;
  }
  // Goes upwards because each output needs the one below it. A span's ratio is kept in the segment
  // of its lower point: with three points, the span from point 1 to point 2 uses segment 2.
  for (int k = n - 1; k >= 1; --k) {
    const int code = BlockByte(block, SegmentBase(n - k) + kRatio);
    if (code > kLastRatioCode) qCWarning(lcDsp) << "DLP ratio code" << code << "of segment" << n - k << "taken as 1:1";
    out_[Slot(k)] = DlpSegmentOutput(out_[Slot(k + 1)], in_[Slot(k)] - in_[Slot(k + 1)], code);
  }
  count_ = n;
  selected_ = 1;
  ClampTransition();
  return true;
}

// Needs count_ from ReadCurve. The lowest point gives the lower region's times; the first point
// above it with another attack or release gives the upper region's, and the transition is the
// point just below that one. If point 2 of 4 is the first to differ, the transition is 3. With
// equal times throughout it is 1, and both regions share them.
void TDlpCurve::ReadTimes(const TDspBlockBytes& block) {
  LowerAttackIndex = BlockByte(block, SegmentBase(1) + kAttack);
  LowerReleaseIndex = BlockByte(block, SegmentBase(1) + kRelease);
  UpperAttackIndex = LowerAttackIndex;
  UpperReleaseIndex = LowerReleaseIndex;
  transition_ = 1;
  for (int i = count_ - 1; i >= 1; --i) {
    const int base = SegmentBase(count_ - i + 1);
    const int attack = BlockByte(block, base + kAttack), release = BlockByte(block, base + kRelease);
    if (attack != LowerAttackIndex || release != LowerReleaseIndex) {
      UpperAttackIndex = attack;
      UpperReleaseIndex = release;
      transition_ = i + 1;
      break;
    }
  }
}

void TDlpCurve::LoadFromStream(const TDspBlockBytes& block) {
  if (!ReadCurve(block)) return;
  // Goes from the byte to its dB value and back to the nearest entry, so operation_ ends up as an
  // index of the gain table.
  SetOperationLevel(TableValue(CompressorGainTable(), BlockByte(block, kOperationByte)));
  ReadTimes(block);
  On = BlockByte(block, kOnByte) != 0;
}

void TDlpCurve::ShowTimes() {
  // The clamps keep the values inside the edits' ranges, so a table time beyond them is shown as
  // the nearest limit.
  UpperAttackMs = std::clamp(TableValue(CompressorAttackTable(), UpperAttackIndex), kDlpAttackMin, kDlpAttackMax);
  LowerAttackMs = std::clamp(TableValue(CompressorAttackTable(), LowerAttackIndex), kDlpAttackMin, kDlpAttackMax);
  UpperReleaseMs =
      std::clamp(static_cast<int>(DlpRound(ReleaseTimeMs(UpperReleaseIndex))), kDlpReleaseMin, kDlpReleaseMax);
  LowerReleaseMs =
      std::clamp(static_cast<int>(DlpRound(ReleaseTimeMs(LowerReleaseIndex))), kDlpReleaseMin, kDlpReleaseMax);
}

void TDlpCurve::WriteStream(TDspBlockBytes& block) const {
  // Segments beyond the count are only switched off; their other bytes keep what the block held.
  for (int s = 2; s <= kDlpMaxPoints; ++s) SetBlockByte(block, SegmentBase(s) - 1, count_ >= s ? 1 : 0);
  for (int i = 1; i <= count_; ++i) {
    const int s = count_ - i + 1;
    const int base = SegmentBase(s);
    // The transition point itself belongs to the lower region, matching how ReadTimes finds it.
    const bool upper = i < transition_;
    // The top point has no span above it, so its ratio byte is 0.
    const int ratio = i == 1 ? 0 : RatioIndex(in_[Slot(i - 1)] - in_[Slot(i)], out_[Slot(i - 1)] - out_[Slot(i)]);
    int level = static_cast<int>(DlpRound(in_[Slot(i)])) + kLevelOffset;
    if (s == 1 && level <= 0) level = 0;
    SetBlockByte(block, base, level);
    SetBlockByte(block, base + kRatio, ratio);
    SetBlockByte(block, base + kAttack, NearestAttackIndex(upper ? UpperAttackMs : LowerAttackMs));
    SetBlockByte(block, base + kRelease, NearestReleaseIndex(upper ? UpperReleaseMs : LowerReleaseMs));
    SetBlockByte(block, base + kOperation, operation_);
  }
}

QByteArray TDlpCurve::SettingsText() const {
  // The zeroed block makes unused segments come out the same each time, with threshold -42 and
  // zeros elsewhere.
  TDspBlockBytes block{};
  WriteStream(block);
  TDlpParams p;
  for (int s = 1; s <= kDlpMaxPoints; ++s) {
    const int base = SegmentBase(s);
    auto& seg = p.Segments[static_cast<size_t>(s - 1)];
    seg.Threshold = BlockByte(block, base) - kCompThresholdOffset;
    seg.Attack = BlockByte(block, base + kAttack);
    seg.Release = BlockByte(block, base + kRelease);
    seg.Ratio = BlockByte(block, base + kRatio);
    seg.Gain = BlockByte(block, base + kOperation);
    // Presence is set only from segment 3 up; loading takes the first two segments as present.
    if (s >= 3) p.Present[static_cast<size_t>(s - 1)] = BlockByte(block, base - 1);
  }
  return DlpParamsToHex(p);
}

void TDlpCurve::LoadSettingsText(QByteArrayView hex) {
  if (hex.isEmpty()) return;
  const TDlpParams p = DlpParamsFromHex(hex);
  // The on byte stays 0 here, which is why loading a text turns On off.
  TDspBlockBytes block{};
  for (int s = 1; s <= kDlpMaxPoints; ++s) {
    const int base = SegmentBase(s);
    const auto& seg = p.Segments[static_cast<size_t>(s - 1)];
    SetBlockByte(block, base, seg.Threshold + kCompThresholdOffset);
    SetBlockByte(block, base + kAttack, seg.Attack);
    SetBlockByte(block, base + kRelease, seg.Release);
    SetBlockByte(block, base + kRatio, seg.Ratio);
    SetBlockByte(block, base + kOperation, seg.Gain);
    // Segment 2 is enabled whatever the text says, so ReadCurve finds at least two points and does
    // not fall back to the reset curve.
    if (s >= 2) SetBlockByte(block, base - 1, s == 2 || p.Present[static_cast<size_t>(s - 1)] != 0 ? 1 : 0);
  }
  LoadFromStream(block);
}

// ---- editing --------------------------------------------------------------------------------

void TDlpCurve::ResetCurve() {
  in_.fill(kDlpBottom);
  out_.fill(kDlpBottom);
  // Leaves a straight line from (0, 0) to (-60, -60). Times and operation level are kept, but the
  // transition may have pointed beyond the two points left and is clamped.
  in_[1] = 0;
  out_[1] = 0;
  count_ = 2;
  selected_ = 1;
  ClampTransition();
}

void TDlpCurve::ClampTransition() { transition_ = std::clamp(transition_, 1, count_); }

bool TDlpCurve::CanAdd() const {
  // The new point goes 1 dB below the selected one on both axes and must stay strictly above the
  // next. From -10, a next point at -12 leaves room for -11, while one at -11 does not.
  const size_t s = Slot(selected_), next = Slot(selected_ + 1);
  return count_ < kDlpMaxPoints && in_[s] > in_[next] + 1 && out_[s] > out_[next] + 1;
}

bool TDlpCurve::AddPoint() {
  if (!CanAdd()) return false;
  // Runs from the end point upwards so that no slot is overwritten before it has been copied, and
  // the end point moves along.
  for (int j = count_ + 1; j >= selected_ + 1; --j) {
    in_[Slot(j + 1)] = in_[Slot(j)];
    out_[Slot(j + 1)] = out_[Slot(j)];
  }
  in_[Slot(selected_ + 1)] = in_[Slot(selected_)] - 1;
  out_[Slot(selected_ + 1)] = out_[Slot(selected_)] - 1;
  ++count_;
  ++selected_;
  return true;
}

bool TDlpCurve::DeletePoint() {
  if (!CanDelete()) return false;
  // Runs through count_ so that the end point moves up too and again follows the last point once
  // the count drops.
  for (int j = selected_; j <= count_; ++j) {
    in_[Slot(j)] = in_[Slot(j + 1)];
    out_[Slot(j)] = out_[Slot(j + 1)];
  }
  in_[Slot(count_ + 1)] = kDlpBottom;
  out_[Slot(count_ + 1)] = kDlpBottom;
  --count_;
  // The selection goes to the point above, which exists because point 1 cannot be deleted.
  --selected_;
  ClampTransition();
  return true;
}

bool TDlpCurve::SelectPoint(int i) {
  // A number without a point keeps the old selection; choosing the point already selected still
  // answers true.
  if (i < 1 || i > count_) return false;
  selected_ = i;
  return true;
}

// Keeps inputs strictly falling from point to point. Between neighbours at -10 and -20, a wanted
// -5 becomes -11 and -25 becomes -19. Point 1 is limited by 0 instead of an upper neighbour, and
// the last point by the end point below it.
double TDlpCurve::ClampInput(int k, double x) const {
  double r = x;
  if (k == 1) {
    if (x > 0) r = 0;
  } else if (x >= in_[Slot(k - 1)]) {
    r = in_[Slot(k - 1)] - 1;
  }
  if (x <= in_[Slot(k + 1)]) r = in_[Slot(k + 1)] + 1;
  return r;
}

// The same rule for outputs, with the gap to a neighbour given by step: 0.1 when nudging, 1 when
// dragging.
double TDlpCurve::ClampOutput(int k, double step, double y) const {
  double r = y;
  if (k == 1) {
    if (y > 0) r = 0;
  } else if (y >= out_[Slot(k - 1)]) {
    r = out_[Slot(k - 1)] - step;
  }
  if (y <= out_[Slot(k + 1)]) r = out_[Slot(k + 1)] + step;
  return r;
}

bool TDlpCurve::NudgeOutput(double delta) {
  const size_t s = Slot(selected_);
  // Rounding before and after the clamp keeps the value on the same tenths, so the exact
  // comparison below can tell that a limit stopped the move.
  const double y = DlpRoundTenth(ClampOutput(selected_, 0.1, DlpRoundTenth(out_[s] + delta)));
  if (y == out_[s]) return false;
  out_[s] = y;
  return true;
}

bool TDlpCurve::NudgeInput(double delta) {
  const size_t s = Slot(selected_);
  const double x = ClampInput(selected_, in_[s] + delta);
  if (x == in_[s]) return false;
  in_[s] = x;
  return true;
}

bool TDlpCurve::RaiseSelectedPoint() { return NudgeOutput(0.1); }
bool TDlpCurve::LowerSelectedPoint() { return NudgeOutput(-0.1); }
bool TDlpCurve::MovePointRight() { return NudgeInput(1); }
bool TDlpCurve::MovePointLeft() { return NudgeInput(-1); }

bool TDlpCurve::SetPoint(int k, double x, double y, double step) {
  if (k < 1 || k > count_) return false;
  const double cx = ClampInput(k, x);
  // The clamped position is stored even when the answer is false; only a missing point leaves the
  // curve untouched. The later rounding to tenths does not count as clamping.
  const double cy = ClampOutput(k, step, y);
  in_[Slot(k)] = cx;
  out_[Slot(k)] = DlpRoundTenth(cy);
  return cx == x && cy == y;
}

int TDlpCurve::PointAt(int x, int y) const {
  // The search starts at the top, so of two overlapping marks the upper point is picked. The reach
  // is a square, 3 pixels on each axis.
  for (int i = 1; i < count_; ++i)
    if (std::abs(x - DLPInputToPixel(in_[Slot(i)])) <= kPickDistance &&
        std::abs(y - DLPOutputToPixel(out_[Slot(i)])) <= kPickDistance)
      return i;
  return 0;
}

bool TDlpCurve::DragTo(int k, int x, int y) {
  double in = DLPPixelToInput(x);
  double out = DLPPixelToOutput(y);
  if (k == 1) {
    // The greater level decides which border point 1 sticks to. Pixel (347, 15) reads as input -10
    // and output -4, so the point lands at (-10, 0); with the output below the input, the input
    // becomes 0.
    if (out >= in)
      out = 0;
    else
      in = 0;
  }
  return SetPoint(k, in, out, 1.0);
}

bool TDlpCurve::AltKey(int key) {
  // A digit beyond the count is refused by SelectPoint. False also comes back for an edit that
  // changed nothing, such as an arrow against its limit.
  if (key >= Qt::Key_1 && key <= Qt::Key_9) return SelectPoint(key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Delete:
      return DeletePoint();
    case Qt::Key_Insert:
      return AddPoint();
    case Qt::Key_Up:
      return RaiseSelectedPoint();
    case Qt::Key_Down:
      return LowerSelectedPoint();
    case Qt::Key_Right:
      return MovePointRight();
    case Qt::Key_Left:
      return MovePointLeft();
    default:
      return false;
  }
}

// ---- operation level and transition ---------------------------------------------------------

void TDlpCurve::SetOperationIndex(int index) { operation_ = std::clamp(index, 0, kLastOperation); }

void TDlpCurve::SetOperationLevel(double db) { operation_ = NearestGainIndex(db); }

void TDlpCurve::SetTransition(int point) { transition_ = std::clamp(point, 1, count_); }

bool TDlpCurve::TransitionDown() {
  // The transition may rest on the last point, which leaves that point alone in the lower region.
  if (transition_ >= count_) return false;
  ++transition_;
  return true;
}

bool TDlpCurve::TransitionUp() {
  if (transition_ <= 1) return false;
  --transition_;
  return true;
}

// ---- texts ------------------------------------------------------------------------------------

QString TDlpCurve::TransitionText() const { return FloatText(DlpRoundTenth(Display(Output(transition_)))); }

QString TDlpCurve::UpperRegionCaption() const {
  // Both captions share the transition point's level as their border. At transition 1 the upper
  // region holds no points and its two numbers are equal.
  return RegionCaption("Upper region [%.1f to %.1f]", Display(Output(1)), Display(Output(transition_)));
}

QString TDlpCurve::LowerRegionCaption() const {
  return RegionCaption("Lower region [%.1f to %.1f]", Display(Output(transition_)), Display(Output(count_)));
}

// At operation level 0, label 0 reads +18 and label 6 reads -42; a higher operation level shifts
// all labels up by the same amount.
QString TDlpCurve::ScaleLabel(int k) const { return DLPScaleLabel(OperationDb() - 10.0 * k); }

QString TDlpCurve::PointName(int r) const { return r >= 1 && r <= count_ ? QStringLiteral("P%1").arg(r) : QString(); }

QString TDlpCurve::PointInputText(int r) const {
  return r >= 1 && r <= count_ ? FormatFixed(Display(Input(r)), 1) : QString();
}

QString TDlpCurve::PointOutputText(int r) const {
  return r >= 1 && r <= count_ ? FormatFixed(Display(Output(r)), 1) : QString();
}

QString TDlpCurve::RatioText(int r) const {
  // The last point has no span to a point below, so there is one ratio row fewer than points.
  if (r < 1 || r >= count_) return {};
  return DlpRatioText(Input(r) - Input(r + 1), Output(r) - Output(r + 1));
}

}  // namespace talmaro
