/*
 * Works out the figures of the process and codec settings windows from counts and the kernel's DSP
 * cards. ProcessFigures and CodecFigures take the whole load from the functions of DspLoad.h, let
 * SetCardNeed derive the overload part both windows share, and then fill one gauge per kind in a
 * loop. The weight, type and preset lookups serve that loop as well as callers that need one kind
 * alone. Nothing is kept between calls, so a result depends on its arguments alone.
 */
#include "setup/book/BookDspRules.h"

#include <cmath>

#include "common/DspLoad.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {

struct TKindInfo {
  double Weight;
  int DspType;
};

// By button tag.
constexpr TKindInfo kKinds[ProcessKindCount] = {
    {processweight::EQ, 6},        {processweight::Filter, 1},     {processweight::Compressor, 11},
    {processweight::NoiseGate, 2}, {processweight::Delay, 4},      {processweight::Reverb, 3},
    {processweight::Test, 14},     {processweight::Compressor, 9},
};

// Indexed by TCodecKind, so the entries must stay in the order of that enum.
constexpr double kCodecWeights[CodecKindCount] = {codecweight::PCM, codecweight::Zol35, codecweight::G722,
                                                  codecweight::LD};

// The cards a load asks for against those the kernel has.
void SetCardNeed(TDspCardNeed& need, double load, int neededCards, int cards, int height, int overloadHeight) {
  // The load stays unrounded, because CodecFigures divides it by the cards later and rounds only
  // then.
  need.Load = load;
  need.NeededCards = neededCards;
  need.Overload = cards < neededCards;
  // With 3 cards needed and 1 present this gives 2; with enough cards it is 0 and not negative.
  need.MoreCards = need.Overload ? neededCards - cards : 0;
  need.Height = need.Overload ? overloadHeight : height;
}

// A tag outside the table falls back to entry 0, so a wrong tag yields the figures of pkEQ instead
// of reading past the array.
const TKindInfo& Kind(int kind) { return kKinds[kind >= 0 && kind < ProcessKindCount ? kind : 0]; }

}  // namespace

double ProcessKindWeight(int kind, bool vuCards) {
  if (kind == pkTest && vuCards) return 0.0;
  return Kind(kind).Weight;
}

int ProcessKindDspType(int kind) { return Kind(kind).DspType; }

QString ProcessKindPresetTable(int kind) {
  const TDspProcess* process = DspProcessByType(ProcessKindDspType(kind));
  // Empty when the type has no process or the process has no preset table.
  return process && process->PresetTable ? QLatin1String(process->PresetTable) : QString();
}

TProcessFigures ProcessFigures(const TProcessCounts& counts, int maxConcurrent, int processCards, int vuCards) {
  TProcessFigures f;
  const bool vu = vuCards > 0;
  const auto n = [&counts](int kind) { return counts[static_cast<size_t>(kind)]; };
  // The counts are passed in the parameter order of ProcessDSPLoad, which differs from the order
  // of TProcessKind.
  const double load = ProcessDSPLoad(n(pkReverb), n(pkDelay), n(pkTest), n(pkEQ), n(pkCompressor), n(pkDLP),
                                     n(pkNoiseGate), n(pkFilter), maxConcurrent, vu);
  SetCardNeed(f, load, ProcessDSPCards(load), processCards, ProcessWindowHeight, ProcessWindowOverloadHeight);
  f.GaugesSet = processCards > 0;
  f.TotalMax = processCards * 100;
  for (int kind = 0; kind < ProcessKindCount; ++kind) {
    // Test generators on the VU-meter cards count nowhere.
    if (kind == pkTest && vu) continue;
    const double weighted = n(kind) * ProcessKindWeight(kind, vu);
    // GaugesSet also guards the division when there are no processing cards. A weighted load of
    // 150 on 2 cards sets this gauge to 75 and adds 150 to a total whose maximum is 200.
    if (f.GaugesSet) f.Gauge[static_cast<size_t>(kind)] = RoundHalfEven(weighted / processCards);
    // Each kind is rounded before it is added, so the position can differ slightly from the
    // rounded Load.
    f.TotalPosition += RoundHalfEven(weighted);
    f.TotalProcesses += n(kind);
  }
  return f;
}

double CodecKindWeight(int kind) { return kCodecWeights[kind >= 0 && kind < CodecKindCount ? kind : 0]; }

TCodecFigures CodecFigures(const TCodecLines& lines, int concurrentLines, int codecCards) {
  TCodecFigures f;
  const double load = CodecDSPLoad(lines[ckPCM], lines[ckZol35], lines[ckG722], lines[ckLD], concurrentLines);
  SetCardNeed(f, load, CodecDSPCards(load), codecCards, CodecWindowHeight, CodecWindowOverloadHeight);
  f.GaugesSet = codecCards > 0;
  for (int kind = 0; kind < CodecKindCount; ++kind) {
    const int count = lines[static_cast<size_t>(kind)];
    f.Lines += count;
    if (f.GaugesSet) f.Gauge[static_cast<size_t>(kind)] = RoundHalfEven(count * CodecKindWeight(kind) / codecCards);
  }
  // Unlike the process total, this one is already divided by the cards, so it reads as percent of
  // one card.
  if (f.GaugesSet) f.Total = RoundHalfEven(f.Load / codecCards);
  return f;
}

// Entry 4 of the counts is the multiplexer total, the first four are the classes. Message lines go
// into both G.722 and the total: counts 2, 0, 3, 1, 6 with 2 message lines give 5 G.722 lines and
// 8 concurrent ones.
TCodecSettings MultiplexerCodecSettings(const std::array<int, 5>& multiplexerCounts, int messageLines) {
  TCodecSettings s;
  for (size_t kind = 0; kind < CodecKindCount; ++kind) s.Lines[kind] = multiplexerCounts[kind];
  s.Lines[ckG722] += messageLines;
  s.Concurrent = multiplexerCounts[4] + messageLines;
  return s;
}

}  // namespace talmaro
