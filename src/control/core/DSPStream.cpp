/*
 * Holds a line's DSP settings in one flat byte block and cuts it into inclusive first/last ranges,
 * one set of constants serving loads, copies, comparisons and hex output. Single writes go through
 * SetByte, which tells the listener; the bulk loads and copies change the block silently, so
 * whoever calls them must refresh what depends on it. Only the byte accessors check positions. The
 * range helpers index directly and rely on callers passing the constants below.
 */
#include "control/core/DSPStream.h"

#include <algorithm>

#include "common/HexCodec.h"

namespace talmaro {

namespace {

// Where each process lives in the block.
constexpr int kTestFirst = 0, kTestLast = 2;
// Both bounds are inclusive: 3..8 is the on byte plus five parameter bytes. The ranges follow one
// another without gaps up to 68, so moving one bound means moving its neighbour.
constexpr int kCompFirst = 3, kCompLast = 8;
constexpr int kGateFirst = 9, kGateLast = 14;
constexpr int kDelayFirst = 15, kDelayLast = 19;
constexpr int kReverbFirst = 20, kReverbLast = 24;
constexpr int kPitchFirst = 25, kPitchLast = 28;
constexpr int kEqFirst = 29, kEqLast = 41;
constexpr int kFilterFirst = 42, kFilterLast = 44;
constexpr int kDlpFirst = 45, kDlpLast = 68;

// DLP has no entry because its on byte is the compressor's byte 3, so an active DLP is found
// through kCompFirst.
constexpr int kOnBytes[] = {kTestFirst,   kCompFirst,  kGateFirst, kDelayFirst,
                            kReverbFirst, kPitchFirst, kEqFirst,   kFilterFirst};

// The plain block of types 1 to 8 (first, last); {-1, -1} for others.
struct Range {
  int first, last;
};
// Type 9 lands in the default, since its bytes lie in two separate places and one Range cannot
// hold them. Callers handle 9 first and test first < 0 for the rest.
constexpr Range BlockOf(int type) {
  switch (type) {
    case 1:
      return {kTestFirst, kTestLast};
    case 2:
      return {kCompFirst, kCompLast};
    case 3:
      return {kGateFirst, kGateLast};
    case 4:
      return {kDelayFirst, kDelayLast};
    case 5:
      return {kReverbFirst, kReverbLast};
    case 6:
      return {kPitchFirst, kPitchLast};
    case 7:
      return {kEqFirst, kEqLast};
    case 8:
      return {kFilterFirst, kFilterLast};
    default:
      return {-1, -1};
  }
}

bool InBlock(int position) { return position >= 0 && position < TDSPStream::BlockSize; }

}  // namespace

std::uint8_t TDSPStream::GetByte(int position) const {
  return InBlock(position) ? block_[static_cast<size_t>(position)] : 0;
}

void TDSPStream::SetByte(int position, std::uint8_t value) {
  if (!InBlock(position)) return;
  block_[static_cast<size_t>(position)] = value;
  // The byte is stored before the event, so a handler that reads the stream sees the new value.
  if (OnChange) OnChange(this, Line, value, position);
}

void TDSPStream::SetByteIfChanged(int position, std::uint8_t value) {
  // The position test must stay first: it keeps the comparison from indexing outside the block.
  if (!InBlock(position) || block_[static_cast<size_t>(position)] == value) return;
  SetByte(position, value);
}

void TDSPStream::LoadFromBytes(QByteArrayView hex) {
  // A short text leaves the later bytes as they were: six digits set bytes 0..2 and 3..68 keep
  // their old values.
  for (int i = 0; i < BlockSize && !hex.isEmpty(); ++i)
    block_[static_cast<size_t>(i)] = static_cast<std::uint8_t>(TakeHexByte(hex));
}

void TDSPStream::CopyFrom(const TDSPStream& other) { block_ = other.block_; }

void TDSPStream::CopyRange(const TDSPStream& other, int first, int last) {
  // The + 1 turns the inclusive last into the exclusive end std::copy expects.
  std::copy(other.block_.begin() + first, other.block_.begin() + last + 1, block_.begin() + first);
}

void TDSPStream::LoadProcessBlock(const TDSPStream& other, int type) {
  if (type == 9) {
    CopyRange(other, kCompFirst, kCompLast);
    CopyRange(other, kDlpFirst, kDlpLast);
    return;
  }
  const Range r = BlockOf(type);
  if (r.first < 0) return;
  CopyRange(other, r.first, r.last);
  // Switching a line to the plain compressor ends its DLP segments.
  if (type == 2) std::fill(block_.begin() + kDlpFirst, block_.end(), std::uint8_t{0});
}

void TDSPStream::AppendRange(QByteArray& out, int first, int last) const {
  for (int i = first; i <= last; ++i) AppendHexTo(out, block_[static_cast<size_t>(i)], 2);
}

QByteArray TDSPStream::ProcessText(int type) const {
  QByteArray out;
  out.reserve(2 * BlockSize);
  switch (type) {
    case 1:
      AppendRange(out, kTestFirst, kTestLast);  // the kind byte doubles as the on byte
      break;
    case 2:
      AppendRange(out, kCompFirst + 1, kCompLast);
      // 24 bytes make 48 zero digits; with the ten before them the text has 58, as for type 9.
      out.append(2 * (kDlpLast - kDlpFirst + 1), '0');
      break;
    case 8:
      AppendRange(out, kFilterFirst + 1, kFilterLast);
      break;
    case 9:
      AppendRange(out, kCompFirst + 1, kCompLast);
      AppendRange(out, kDlpFirst, kDlpLast);
      break;
    default: {
      const Range r = BlockOf(type);
      // Skips the on byte: type 4 gives bytes 16..19, eight digits.
      if (r.first >= 0) AppendRange(out, r.first + 1, r.last);
      break;
    }
  }
  return out;
}

bool TDSPStream::HasActiveProcess() const {
  return std::any_of(std::begin(kOnBytes), std::end(kOnBytes),
                     [this](int p) { return block_[static_cast<size_t>(p)] != 0; });
}

bool TDSPStream::SameRange(const TDSPStream& other, int first, int last) const {
  return std::equal(block_.begin() + first, block_.begin() + last + 1, other.block_.begin() + first);
}

bool TDSPStream::SameTest(const TDSPStream& o) const { return SameRange(o, kTestFirst, kTestLast); }
bool TDSPStream::SameCompressor(const TDSPStream& o) const { return SameRange(o, kCompFirst, kCompLast); }
bool TDSPStream::SameNoiseGate(const TDSPStream& o) const { return SameRange(o, kGateFirst, kGateLast); }
bool TDSPStream::SameDelay(const TDSPStream& o) const { return SameRange(o, kDelayFirst, kDelayLast); }
bool TDSPStream::SameReverb(const TDSPStream& o) const { return SameRange(o, kReverbFirst, kReverbLast); }
bool TDSPStream::SamePitch(const TDSPStream& o) const { return SameRange(o, kPitchFirst, kPitchLast); }
bool TDSPStream::SameEq(const TDSPStream& o) const { return SameRange(o, kEqFirst, kEqLast); }
bool TDSPStream::SameFilter(const TDSPStream& o) const { return SameRange(o, kFilterFirst, kFilterLast); }
bool TDSPStream::SameDlp(const TDSPStream& o) const {
  // The compressor bytes count too, so a change in byte 5 makes both SameCompressor and SameDlp
  // false.
  return SameRange(o, kCompFirst, kCompLast) && SameRange(o, kDlpFirst, kDlpLast);
}
// The groups together cover the whole block.
bool TDSPStream::SameAll(const TDSPStream& o) const { return block_ == o.block_; }

}  // namespace talmaro
