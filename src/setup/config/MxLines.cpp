/*
 * Builds the lines for physical inputs and outputs, multiplexing, DSP cards and presets. An
 * input's processing text is ten blocks: ClearProcesses fills them with zeros, ApplyPreset
 * overwrites the block of each preset's type, and ProcessText joins them for the input line. The
 * blocks are joined without separators, so clear first and apply presets afterwards. Multiplexer
 * records are derived from the finished input and output lists, whose order therefore must be
 * settled before Fill runs.
 */
#include "setup/config/MxLines.h"

#include "common/DspParamTexts.h"
#include "common/HexCodec.h"

namespace talmaro {

namespace {

// DSP types of the presets.
enum : int {
  kFilter = 1,
  kNoiseGate = 2,
  kReverb = 3,
  kDelay = 4,
  kPitch = 5,
  kEqualiser = 6,
  kDlp = 9,
  kCompressor = 11,
};

// Characters per block in the zeroed state, 132 in all. The order matches the indexes used by
// ApplyPreset.
constexpr std::array<int, TMxInput::kBlocks> kBlockWidth = {2, 6, 12, 12, 10, 10, 8, 26, 6, 40};

// The match is exact and case-sensitive; any other name gives 0.
int SpecialInput(const QString& name) {
  if (name == QLatin1String(">TONE1")) return 1;
  if (name == QLatin1String(">ORBEXMUTE")) return 2;
  if (name == QLatin1String(">ORBEXEMPTY")) return 3;
  return 0;
}

}  // namespace

// A DLP text is cut into groups of ten characters, with "01" put before each group after the
// first, and missing groups become twelve zeros. With 20 stored characters that is 10 + 12, then
// three zero groups of 12, making 58. The first group gets no prefix here because ApplyPreset puts
// the on/off byte there.
QString TMxPreset::CfgText() const {
  if (IdDSPType != kDlp) return Params;
  QString out;
  for (qsizetype i = 0; i < Params.size(); ++i) {
    if (i > 0 && i % 10 == 0) out += QLatin1String("01");
    out += Params[i];
  }
  for (qsizetype g = Params.size() / 10; g <= 4; ++g) out += QString(12, QLatin1Char('0'));
  return out;
}

void TMxInput::ClearProcesses() {
  for (int i = 0; i < kBlocks; ++i) Blocks[i] = QString(kBlockWidth[i], QLatin1Char('0'));
}

void TMxInput::ApplyPreset(const TMxPreset& preset, bool active) {
  // Set even for an inactive preset; whether the process itself is on is told by its own block.
  Blocks[0] = QStringLiteral("01");
  const QString onOff = active ? QStringLiteral("01") : QStringLiteral("00");
  const QString text = preset.CfgText();
  switch (preset.IdDSPType) {
    case kCompressor:
      Blocks[2] = onOff + text;
      break;
    case kNoiseGate:
      Blocks[3] = onOff + text;
      break;
    case kDelay:
      Blocks[4] = onOff + text;
      break;
    case kReverb:
      Blocks[5] = onOff + text;
      break;
    case kPitch:
      Blocks[6] = onOff + text;
      break;
    case kEqualiser:
      Blocks[7] = onOff + text;
      break;
    case kDlp: {
      // The on/off byte and the first ten characters fill the 12 of block index 2, the rest goes
      // to index 9. The compressor uses index 2 as well, so of the two presets the one applied
      // last wins there.
      const QString all = onOff + text;
      Blocks[2] = all.left(12);
      Blocks[9] = all.mid(12);
      break;
    }
    case kFilter: {
      // Stored: low frequency, low on, high frequency, high on. Written: a
      // flag byte, the high and the low frequency; an inactive preset clears
      // the flags, which are the filter's only on/off state.
      const QByteArray stored = ToAnsi(text);
      const TFilterParams f = FilterParamsFromHex(stored);
      // Low on counts 1 and high on counts 2, so an active preset with both gives 3.
      const int flags = active ? ((f.LowOn ? 1 : 0) | (f.HighOn ? 2 : 0)) : 0;
      Blocks[8] = QString::fromLatin1(ThreeBytesToHex(flags, f.LowFreq, f.HighFreq));
      break;
    }
    default:
      // Types without a case land here, and their text is stored with no on/off byte in front.
      Blocks[1] = text;
      break;
  }
}

QString TMxInput::ProcessText() const {
  QString out;
  for (const QString& b : Blocks) out += b;
  return out;
}

// Gives the zero-based index of the last group the bit rate fills: 192 gives 0, 256 gives 1 and
// 384 also 1, since an exact multiple does not open a further group.
int MultiplexGroup(bool multiplexed, int bitRate) {
  if (!multiplexed) return 0;
  const int g = bitRate / 192;
  return (bitRate % 192 == 0) ? g - 1 : g;
}

QStringList TMxInputList::GetLines() const {
  QStringList lines;
  lines.reserve(Count());
  const QChar sep = QLatin1Char('#');
  for (int i = 0; i < Count(); ++i) {
    const TMxInput& in = (*this)[i];
    QString line = QString::number(i + 1) + sep + CfgText(in.Name, cfgwidth::LineName) + sep +
                   QString::number(in.LoopbackOutput) + sep + QString::number(in.GainCode) + sep + BoolToCfg(in.Phase) +
                   sep + in.ProcessText() + sep + BoolToCfg(in.VU) + sep + BoolToCfg(in.Fade) + sep +
                   QString::number(in.FadeIn) + sep + QString::number(in.FadeOut);
    // Outside router mode the field is still written, as 0, so the field count depends on the
    // controller generation alone.
    if (ControllerV2) line += sep + QString::number(RvlnMode ? SpecialInput(in.Name) : 0);
    lines.append(line);
  }
  return lines;
}

QStringList TMxOutputList::GetLines() const {
  QStringList lines;
  const QChar sep = QLatin1Char('#');
  for (int i = 0; i < Count(); ++i) {
    const TMxOutput& out = (*this)[i];
    if (out.OutputKind == 4) continue;  // keeps its number, writes no line
    lines.append(QString::number(i + 1) + sep + CfgText(out.Name, cfgwidth::LineName) + sep +
                 QString::number(out.GainCode) + sep + BoolToCfg(out.Phase) + sep + QString::number(out.OutputKind) +
                 sep + BoolToCfg(out.VU) + sep + BoolToCfg(out.Fade));
  }
  return lines;
}

namespace {

template <class TLine>
void AddGroupLines(TMxLMultiList& list, int kind, const TLine& l, int line) {
  const int b = l.BitRate;
  const int count = (b % 192 == 0) ? b / 192 : b / 192 + 1;
  for (int k = 0; k < count; ++k) {
    TMxLMulti& m = list.Add();
    m.Kind = kind;
    m.Slot = l.Slot;
    m.Line = line - (count - 1 - k);
    m.Codec = 1;
    const bool last = k == count - 1;
    m.Rate = (last && b % 192 != 0) ? (b % 192) / 64 : 3;
  }
}

}  // namespace

// Separate passes keep the kinds in the order 0, 1, 2, 3. Inputs are identified by their TDM
// position, outputs by their index in the list. A line both coded and multiplexed gets records
// from both passes, and the coded record carries the bit rate undivided. Nothing is cleared first,
// so call it once per list.
void TMxLMultiList::Fill(const TMxInputList& inputs, const TMxOutputList& outputs) {
  for (int i = 0; i < inputs.Count(); ++i) {
    const TMxInput& in = inputs[i];
    if (in.Codec == 0) continue;
    Add(std::make_unique<TMxLMulti>(TMxLMulti{0, in.Slot, in.TDM, in.Codec, in.BitRate}));
  }
  for (int i = 0; i < outputs.Count(); ++i) {
    const TMxOutput& out = outputs[i];
    if (out.Codec == 0) continue;
    Add(std::make_unique<TMxLMulti>(TMxLMulti{1, out.Slot, i, out.Codec, out.BitRate}));
  }
  for (int i = 0; i < inputs.Count(); ++i) {
    const TMxInput& in = inputs[i];
    if (in.Multiplexed && in.BitRate >= 64) AddGroupLines(*this, 2, in, in.TDM);
  }
  for (int i = 0; i < outputs.Count(); ++i) {
    const TMxOutput& out = outputs[i];
    if (out.Multiplexed && out.BitRate >= 64) AddGroupLines(*this, 3, out, i);
  }
}

QStringList TMxLMultiList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLMulti& m = (*this)[i];
    lines.append(QStringLiteral("%1#%2#%3#%4#%5").arg(m.Kind).arg(m.Slot).arg(m.Line).arg(m.Codec).arg(m.Rate));
  }
  return lines;
}

QStringList TMxDSPList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines.append(QStringLiteral("%1#%2").arg((*this)[i].Slot).arg((*this)[i].Role));
  return lines;
}

// The number written is the position in the list, not IdPreset, so the order of the records
// matters.
QStringList TMxPresetList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxPreset& p = (*this)[i];
    lines.append(QString::number(i + 1) + QLatin1Char('#') + QString::number(p.IdDSPType) + QLatin1Char('#') +
                 p.CfgText());
  }
  return lines;
}

// Both values must match, as the id alone does not select a preset. Returns the first match, or
// null when there is none; the pointer refers to a record of this list.
const TMxPreset* TMxPresetList::Find(int idPreset, int idDSPType) const {
  for (int i = 0; i < Count(); ++i) {
    const TMxPreset& p = (*this)[i];
    if (p.IdPreset == idPreset && p.IdDSPType == idDSPType) return &p;
  }
  return nullptr;
}

}  // namespace talmaro
