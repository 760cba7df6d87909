// Physical inputs and outputs: every board's lines in board order, then row
// order, with their TDM numbers, gains, phase, VU, fades, DSP presets, data
// line fillers and the loopback inputs of outputs. Items are never sorted:
// their position is their number in every other file.

#include <QSqlQuery>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

namespace talmaro {

namespace {

qint64 BoardLineKey(int idBoard, int lineNumber) { return (qint64(idBoard) << 32) | quint32(lineNumber); }

}  // namespace

// Reads the book's line settings once into maps and sets, so that the getters below answer per
// line without a query. The clearing matters on a reload: most of the maps are filled with
// emplace, which keeps an entry that is already there, so old values would win over the new
// book's.
void TdmGenerateMXConfig::LoadLineLookups() {
  gainVU_.clear();
  phase_.clear();
  fadeByPhysicLine_.clear();
  fadeByLogicLine_.clear();
  allowMixing_.clear();
  presetKernelLines_.clear();
  outputLogicPhysicLines_.clear();
  logicLineVU_.clear();
  const QSqlDatabase db = Book();

  // Gain and VU of every kernel line with a logic layer.
  QSqlQuery q = OpenSql(db, QStringLiteral("SELECT PP.IdKernelLine, MAX(PP.Gain), MIN(L.VuMeters) FROM PhysicLines PP "
                                           "INNER JOIN PLLayers PL ON PL.IdPhysicLine = PP.IdPhysicLine "
                                           "INNER JOIN LogicLines L ON L.IdLogicLine = PL.IdLogicLine "
                                           "GROUP BY PP.IdKernelLine"));
  while (q.next()) {
    TLineInfo& info = gainVU_[q.value(0).toInt()];
    info.HasGainRow = true;
    // Kept as a QVariant so that a null gain survives; GetLineGainCode gives null a default of its
    // own, distinct from a stored 0.
    info.LineGain = q.value(1);
    // MIN turns negative as soon as one logic line above this kernel line has a negative VuMeters:
    // values -1 and 0 give -1, hence metered. Null counts as not metered.
    info.VU = !q.value(2).isNull() && q.value(2).toInt() < 0;
  }
  // Phase of the lines of the analogue, microphone and digital cards.
  q = OpenSql(db, QStringLiteral("SELECT IdBoard, LineNumber, Phase FROM QX401 UNION ALL "
                                 "SELECT IdBoard, LineNumber, Phase FROM QX403 UNION ALL "
                                 "SELECT IdBoard, LineNumber, Phase FROM QX402"));
  while (q.next()) phase_.emplace(BoardLineKey(q.value(0).toInt(), q.value(1).toInt()), q.value(2).toInt() != 0);
  // Fades of the logic lines with an active fade, by physical and by logic
  // line (the first row of each).
  q = OpenSql(db, QStringLiteral("SELECT COALESCE(P.IdPhysicLine, 0), L.FadeIn, L.FadeOut, L.IdLogicLine "
                                 "FROM LogicLines L INNER JOIN PLLayers P ON P.IdLogicLine = L.IdLogicLine "
                                 "WHERE COALESCE(L.ActiveFade, 0) <> 0 ORDER BY L.IdLogicLine, P.CrossLayer"));
  // emplace keeps the first row for a key, so the query's order decides: a physical line under
  // several fading logic lines takes the fade of the lowest IdLogicLine. Layers without a physical
  // line share key 0 in the first map.
  while (q.next()) {
    const TFade f{q.value(1).toInt(), q.value(2).toInt()};
    fadeByPhysicLine_.emplace(q.value(0).toInt(), f);
    fadeByLogicLine_.emplace(q.value(3).toInt(), f);
  }
  // Physical lines under a logic line that allows mixing.
  q = OpenSql(db, QStringLiteral("SELECT PL.IdPhysicLine, MAX(COALESCE(L.AllowMixing, 0) <> 0) FROM PLLayers PL "
                                 "INNER JOIN LogicLines L ON L.IdLogicLine = PL.IdLogicLine "
                                 "WHERE PL.IdPhysicLine IS NOT NULL GROUP BY PL.IdPhysicLine"));
  while (q.next()) allowMixing_.emplace(q.value(0).toInt(), q.value(1).toInt() != 0);
  // Kernel lines whose layers carry presets.
  q = OpenSql(db, QStringLiteral("SELECT DISTINCT P.IdKernelLine FROM LogicLinePreset LP INNER JOIN PLLayers PL ON "
                                 "PL.IdLogicLine = LP.IdLogicLine AND PL.CrossLayer = LP.CrossLayer "
                                 "INNER JOIN PhysicLines P ON P.IdPhysicLine = PL.IdPhysicLine"));
  while (q.next()) presetKernelLines_.insert(q.value(0).toInt());
  // Physical lines of logic lines that are outputs looped back as inputs.
  q = OpenSql(db, QStringLiteral("SELECT DISTINCT PL.IdPhysicLine FROM PLLayers PL INNER JOIN LogicLines L ON "
                                 "L.IdLogicLine = PL.IdLogicLine WHERE L.IdLogicLineType IN (3, 6, 7, 8) "
                                 "AND PL.IdPhysicLine IS NOT NULL"));
  while (q.next()) outputLogicPhysicLines_.insert(q.value(0).toInt());
  q = OpenSql(db, QStringLiteral("SELECT IdLogicLine, VuMeters FROM LogicLines ORDER BY 1"));
  while (q.next()) logicLineVU_.emplace(q.value(0).toInt(), q.value(1).toInt() != 0);
  q.finish();
  // Set last, once all the maps above are filled.
  lookupsLoaded_ = true;
}

// Returns whether the kernel line has a logic layer; without one it reports code 32 and no VU.
// This is more than a lookup: a metered line also raises VULineCount, from which ComputeDSPNeeds
// derives the VU cards, so a second call for the same line would count it twice.
bool TdmGenerateMXConfig::GetLineGainCode(int kernelLine, const TMxBoardItem& board, int lineNumber, int& gainCode,
                                          bool& vu) {
  const auto it = gainVU_.find(kernelLine);
  if (it == gainVU_.end()) {
    gainCode = 32;
    vu = false;
    return false;
  }
  const bool mic = kernel_->IsLineMic(board.IdBoard, board.Model, lineNumber);
  const QVariant& gain = it->second.LineGain;
  // A line with a layer but no gain gets 41 on a microphone input and 32 elsewhere; a stored gain,
  // 0 included, goes through GainCodeOf.
  gainCode = gain.isNull() ? (mic ? 41 : 32) : GainCodeOf(gain.toInt(), mic);
  vu = it->second.VU;
  if (vu) ++VULineCount;
  return true;
}

// A line without a row in the three phase tables counts as not inverted, so cards of other kinds
// can be asked as well.
bool TdmGenerateMXConfig::GetLinePhase(int idBoard, int lineNumber) const {
  const auto it = phase_.find(BoardLineKey(idBoard, lineNumber));
  return it != phase_.end() && it->second;
}

// On false the two times keep the caller's values, so callers set them beforehand. A stored time
// of 0 is handed out as it is.
bool TdmGenerateMXConfig::GetFade(int id, bool byLogicLine, int& fadeIn, int& fadeOut) const {
  const auto& map = byLogicLine ? fadeByLogicLine_ : fadeByPhysicLine_;
  const auto it = map.find(id);
  if (it == map.end()) return false;
  fadeIn = it->second.FadeIn;
  fadeOut = it->second.FadeOut;
  return true;
}

// Returns 1 for an output that allows mixing, else 0, and counts it in MixOutputCount or
// RoutedOutputCount. Call it once per output: ComputeDSPNeeds sizes the routing cards by the
// routed count, and a single mixing output makes it ask for a matrix card and drop the VU need.
int TdmGenerateMXConfig::GetOutputKind(int idPhysicLine) {
  const auto it = allowMixing_.find(idPhysicLine);
  if (it != allowMixing_.end() && it->second) {
    ++MixOutputCount;
    return 1;
  }
  ++RoutedOutputCount;
  return 0;
}

bool TdmGenerateMXConfig::KernelLineHasPresets(int kernelLine) const { return presetKernelLines_.contains(kernelLine); }

// Id 0 stands for no physical line and is refused before the lookup.
bool TdmGenerateMXConfig::IsOutputLogicLine(int idPhysicLine) const {
  return idPhysicLine != 0 && outputLogicPhysicLines_.contains(idPhysicLine);
}

bool TdmGenerateMXConfig::LogicLineHasVU(int idLogicLine) const {
  const auto it = logicLineVU_.find(idLogicLine);
  return it != logicLineVU_.end() && it->second;
}

namespace {

// Expects the preset type, the preset id and the active flag in columns 0 to 2, which both
// callers' queries must keep. The input's processes are cleared first, so the rows replace what it
// had. A row whose preset is not in the list is skipped.
void ApplyPresetRows(TMxInput& input, const TMxPresetList& presets, QSqlQuery& q) {
  input.ClearProcesses();
  while (q.next()) {
    const TMxPreset* preset = presets.Find(q.value(1).toInt(), q.value(0).toInt());
    if (preset) input.ApplyPreset(*preset, q.value(2).toInt() != 0);
  }
}

}  // namespace

// A line without presets returns before the query and before the clearing in ApplyPresetRows, so
// the input's processes stay untouched. Presets of several layers are applied in the order of
// logic line, layer and type.
void TdmGenerateMXConfig::ApplyKernelPresets(TMxInput& input, int kernelLine) {
  if (!KernelLineHasPresets(kernelLine)) return;
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT LP.IdDSPType, LP.IdPreset, LP.Active, PL.ProcessActive "
                                       "FROM LogicLinePreset LP INNER JOIN PLLayers PL ON PL.IdLogicLine = "
                                       "LP.IdLogicLine AND PL.CrossLayer = LP.CrossLayer INNER JOIN PhysicLines P ON "
                                       "P.IdPhysicLine = PL.IdPhysicLine WHERE P.IdKernelLine = ? "
                                       "ORDER BY PL.IdLogicLine, PL.CrossLayer, LP.IdDSPType"),
                        {kernelLine});
  ApplyPresetRows(input, *presets_, q);
}

void TdmGenerateMXConfig::ApplyLayerPresets(TMxInput& input, int idLogicLine, int layer) {
  // Counted beforehand because ApplyPresetRows clears the input even when the query gives no row.
  const int n = SqlValue(Book(),
                         QStringLiteral("SELECT COUNT(*) FROM LogicLinePreset WHERE IdLogicLine = ? AND "
                                        "CrossLayer = ?"),
                         {idLogicLine, layer})
                    .toInt();
  if (n == 0) return;
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT IdDSPType, IdPreset, Active FROM LogicLinePreset WHERE IdLogicLine = ? "
                                       "AND CrossLayer = ? ORDER BY IdDSPType"),
                        {idLogicLine, layer});
  ApplyPresetRows(input, *presets_, q);
}

// For a MADI card the limit is the sum of both interfaces' channels, for example 64 + 32 = 96, or
// 0 if the board carries no MADI data. For other cards it is the highest line number in use in
// that direction; with no line in use MAX yields null, which toInt turns into 0.
int TdmGenerateMXConfig::GetBoardLineLimit(const TMxBoardItem& board, int ioType, int& interface1, int& interface2,
                                           bool& twoInterfaces) {
  if (IsMadiBoardModel(board.Model)) {
    const auto* madi = std::get_if<TQX411_12Data>(&board.CardData);
    interface1 = madi ? madi->Channels1 : 0;
    interface2 = madi ? madi->Channels2 : 0;
    twoInterfaces = MadiInterfaceCount(board.Model) == 2;
    return interface1 + interface2;
  }
  interface1 = interface2 = 0;
  twoInterfaces = false;
  return SqlValue(Book(),
                  QStringLiteral("SELECT MAX(K.LineNumber) FROM KernelPhysicalLine K WHERE K.IdBoard = ? AND "
                                 "K.IOType = ? AND K.IdKernelPhysicalLine IN (SELECT IdKernelLine FROM PhysicLines)"),
                  {board.IdBoard, ioType})
      .toInt();
}

// rackSlot counts from 1 as in the Board table, while a board item's Slot counts from 0;
// DataFillers therefore passes Slot + 1.
int TdmGenerateMXConfig::CountDataLines(int ioType, int rackSlot) {
  return SqlValue(Book(),
                  QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine K LEFT JOIN Board B ON B.IdBoard = K.IdBoard "
                                 "WHERE K.LineStyle = 6 AND K.IOType = ? AND B.RackSlot = ?"),
                  {ioType, rackSlot})
      .toInt();
}

// The board's kernel lines of one direction that carry a (non-router)
// physical line, in line order.
std::vector<TdmGenerateMXConfig::TBoardLineRow> TdmGenerateMXConfig::BoardRows(int idBoard, int ioType) {
  // A kernel line with two physical lines yields two rows. The order by line number puts them next
  // to each other, and the builders rely on that: they recognise a repeat by comparing with the
  // previous row alone.
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT K.IdKernelPhysicalLine, K.LineNumber, K.LineStyle, P.IdPhysicLine, "
                                       "P.Name, P.Frequency, P.BitRate, P.Codec "
                                       "FROM KernelPhysicalLine AS K LEFT JOIN PhysicLines AS P ON "
                                       "K.IdKernelPhysicalLine = P.IdKernelLine "
                                       "WHERE K.IOType = ? AND K.IdBoard = ? AND P.IdPhysicLine IS NOT NULL "
                                       "AND COALESCE(P.Router, 0) = 0 ORDER BY K.LineNumber, P.IdPhysicLine"),
                        {ioType, idBoard});
  std::vector<TBoardLineRow> rows;
  while (q.next()) {
    TBoardLineRow r;
    r.KernelLine = q.value(0).toInt();
    r.LineNumber = q.value(1).toInt();
    r.LineStyle = q.value(2).toInt();
    r.IdPhysicLine = q.value(3).toInt();
    r.Name = StripHash(q.value(4).toString());
    r.Frequency = q.value(5).toInt();
    r.BitRate = q.value(6).toInt();
    r.Codec = q.value(7).toInt();
    rows.push_back(std::move(r));
  }
  return rows;
}

int TdmGenerateMXConfig::DataFillers(const TMxBoardItem& board, int ioType, bool firstRow, int rowCount,
                                     int lineNumber) {
  // The data lines fill the card's blocks from the top: the blocks that no
  // data line takes get fillers. An Ethernet card counts its rows, a
  // multiplexer card its data lines (at its data line pair 129/130).
  int f = 0;
  // Tied to the first row so that the card gets its fillers once. With 64 blocks, no multiplexer
  // channels and 10 rows, 64 - 0 - 10 = 54 fillers result.
  if (firstRow && board.Model == 16) f = rowCount;
  // 128 + ioType is 129 for inputs (1) and 130 for outputs (2), so one line per direction triggers
  // the fillers.
  if (lineNumber == 128 + ioType && board.Model == 15) f = CountDataLines(ioType, board.Slot + 1);
  const int n = board.MpxBlocks - board.MpxChannels - f;
  // f is 0 on rows that trigger nothing, which must give no fillers although blocks are free; a
  // full card would make n zero or negative.
  return (f > 0 && n > 0) ? n : 0;
}

// Fills what inputs and outputs have in common. The caller passes two TDM numbers: tdm follows
// from the line number, dataTdm from the row's position behind the fillers, and a data line takes
// the second. Through GetLineGainCode it also counts metered lines, so it must run once per item.
void TdmGenerateMXConfig::FillBoardLine(TMxPhysicLine& line, const TBoardLineRow& r, const TMxBoardItem& board, int tdm,
                                        int dataTdm) {
  line.IdKernelPhysicalLine = r.KernelLine;
  line.TDM = tdm;
  line.Name = r.Name;
  line.Phase = GetLinePhase(board.IdBoard, r.LineNumber);
  GetLineGainCode(r.KernelLine, board, r.LineNumber, line.GainCode, line.VU);
  line.Slot = board.Slot;
  // Frequency and bit rate share one number: frequency 2 with bit rate 3 gives 2 * 16 + 3 = 35.
  // The two can be told apart only while the bit rate stays below 16.
  if (r.LineStyle == 5) {
    // A multiplexer line: its coding.
    line.BitRate = r.Frequency * 16 + r.BitRate;
    line.Codec = r.Codec;
  } else if (r.LineStyle == 6) {
    // A data line: its bit rate, after the fillers.
    line.BitRate = r.BitRate;
    line.Codec = 0;
    line.Multiplexed = true;
    line.TDM = dataTdm;
  }
}

// Appends the board's inputs to inputs_, one per kernel line, with fillers and control unit inputs
// in between. The order of the Add calls is the numbering, so moving one shifts the number of
// every later input.
void TdmGenerateMXConfig::BuildBoardInputs(int start, TMxBoardItem& board) {
  auto filler = [&](const QString& name, int tdm, bool data) {
    TMxInput& in = inputs_->Add();
    in.Name = name;
    in.TDM = tdm;
    in.GainCode = 32;
    in.Multiplexed = data;
    in.Slot = board.Slot;
    in.RackId = board.RackA;
  };
  // An output-only card keeps input and output numbering aligned.
  if (board.NumInputs == 0 && board.NumInputs != board.NumOutputs) {
    for (int k = 0; k < board.NumOutputs; ++k) filler(QStringLiteral("dummy ") + QString::number(k), start + k, false);
    return;
  }
  int if1 = 0, if2 = 0;
  bool two = false;
  const int limit = GetBoardLineLimit(board, 1, if1, if2, two);
  const std::vector<TBoardLineRow> rows = BoardRows(board.IdBoard, 1);
  const bool madi = IsMadiBoardModel(board.Model);
  const auto* cu = std::get_if<TQX417Data>(&board.CardData);
  int fillers = 0;
  int previous = -1;
  int madiCounter = -1;
  for (size_t i = 0; i < rows.size() && static_cast<int>(i) < limit + 2; ++i) {
    const TBoardLineRow& r = rows[i];
    const int rowNumber = static_cast<int>(i) + 1;
    const bool repeated = r.KernelLine == previous;
    previous = r.KernelLine;
    const int counter = madiCounter++;
    // A further physical line on the same kernel line gets no item of its own, but its row still
    // counts in rowNumber.
    if (repeated) continue;

    if (r.LineStyle == 6) {
      const int n = DataFillers(board, 1, i == 0, static_cast<int>(rows.size()), r.LineNumber);
      for (int k = 0; k < n; ++k)
        filler(QStringLiteral("dummy ") + QString::number(board.Model), start + board.MpxBlocks - 2 - k, true);
      fillers += n;
    }

    TMxInput& in = inputs_->Add();
    // With start 100, line number 5 gets TDM 104. A data line in row 1 behind 54 fillers gets 100
    // + 1 + 54 - 1 = 154, and one in row 10 gets 163, the last of 64 blocks.
    FillBoardLine(in, r, board, start + r.LineNumber - 1, start + rowNumber + fillers - 1);
    in.RackId = madi ? (counter <= 64 ? board.RackB : board.RackA) : MasterRackId;
    int fadeIn = 0, fadeOut = 0;
    if (GetFade(r.IdPhysicLine, false, fadeIn, fadeOut)) {
      in.Fade = true;
      // The line has an active fade, so a time of 0 goes out as 1.
      in.FadeIn = fadeIn == 0 ? 1 : fadeIn;
      in.FadeOut = fadeOut == 0 ? 1 : fadeOut;
    }
    ApplyKernelPresets(in, r.KernelLine);

    // The control units' own inputs follow their last panel line.
    if (cu && ((r.LineNumber == 6 && cu->CU1Enabled) || (r.LineNumber == 14 && cu->CU2Enabled))) {
      filler(QStringLiteral("dummy17 0"), start + r.LineNumber, false);
      filler(QStringLiteral("dummy17 1"), start + r.LineNumber + 1, false);
    }
  }
}

// Appends an input that takes its signal from an output and returns its index. outputNumber counts
// from 1, with 0 meaning none. For a summing input kernelLine is passed to ApplyLayerPresets as
// the logic line id, together with the layer; otherwise it selects presets by kernel line.
int TdmGenerateMXConfig::AddLoopbackInput(int outputNumber, int kernelLine, const QString& name, int layer,
                                          bool summing) {
  auto item = std::make_unique<TMxInput>();
  TMxInput& in = *item;
  in.Name = QLatin1Char('>') + name;
  in.LoopbackOutput = outputNumber;
  in.IdKernelPhysicalLine = kernelLine;
  in.Layer = layer;
  in.GainCode = 32;
  in.RackId = MasterRackId;
  if (!summing) {
    in.Kind = 1;
    // Loopbacks take consecutive numbers from TdmCursor: with the cursor at 600 the first gets
    // 600, the second 601. The cursor must not move between calls, or numbers would overlap or
    // leave gaps.
    in.TDM = TdmCursor + LoopbackCount++;
    ApplyKernelPresets(in, kernelLine);
  } else if (outputNumber == 0) {
    in.Kind = 4;
    // The item joins the list only at the end, so Count() + 1 is its own position counted from 1.
    in.TDM = inputs_->Count() + 1;
    ApplyLayerPresets(in, kernelLine, layer);
  } else if (HasRouterBoard) {
    in.Kind = 2;
    in.TDM = inputs_->Count() + 1;
  } else {
    in.Kind = 2;
    // Summing inputs are numbered behind the loopbacks: cursor 600 and 3 loopbacks give 603, then
    // 604. Plain loopbacks must all be added first, since a fourth one added later would also get
    // 603.
    in.TDM = TdmCursor + LoopbackCount + SummingCount++;
    ApplyLayerPresets(in, kernelLine, layer);
  }
  inputs_->Add(std::move(item));
  // An index from 0, unlike the output number passed in.
  return inputs_->Count() - 1;
}

// Starts a new output list, but neither resets the output counters nor touches the existing
// inputs: loopback inputs are appended to inputs_, which must exist by now. ComputeDSPNeeds reads
// the counters raised here, so the cards can be worked out only afterwards.
void TdmGenerateMXConfig::BuildOutputs() {
  outputs_ = std::make_unique<TMxOutputList>();
  for (TMxBoardItem* b : boardItems_) {
    if (b->Backup || b->CopiedFromMaster || b->TransportOnly()) continue;
    BuildBoardOutputs(b->TDMStart, *b);
  }
}

void TdmGenerateMXConfig::BuildBoardOutputs(int start, TMxBoardItem& board) {
  // Adds an output without a kernel line. It leaves the counters alone, so whoever passes kind 0
  // also raises RoutedOutputCount; the dummies of kind 3 are counted nowhere.
  auto plain = [&](const QString& name, int tdm, int kind) -> TMxOutput& {
    TMxOutput& out = outputs_->Add();
    out.Name = name;
    out.TDM = tdm;
    out.GainCode = 32;
    out.OutputKind = kind;
    out.Slot = board.Slot;
    out.RackId = board.RackA;
    return out;
  };
  const int base = board.NumInputs + 1;
  if (board.NumOutputs == 0 && board.NumInputs != board.NumOutputs) {
    for (int k = 0; k < board.NumInputs; ++k) plain(QStringLiteral("dummy ") + QString::number(k), start + k, 3);
    return;
  }
  int if1 = 0, if2 = 0;
  bool two = false;
  int limit = GetBoardLineLimit(board, 2, if1, if2, two);
  const std::vector<TBoardLineRow> rows = BoardRows(board.IdBoard, 2);
  const bool madi = IsMadiBoardModel(board.Model);
  const auto* cu = std::get_if<TQX417Data>(&board.CardData);
  auto message = [&](int number, int tdm) {
    plain(QStringLiteral("msg17 ") + QString::number(number), tdm, 0);
    ++RoutedOutputCount;
  };
  int fillers = 0;
  int previous = -1;
  int lastTdm = -1;
  for (int i = 1; i <= limit && i <= static_cast<int>(rows.size()); ++i) {
    const TBoardLineRow& r = rows[static_cast<size_t>(i - 1)];
    const int tdm = r.LineNumber + start - base;
    // With two MADI interfaces the lines above if1 + 128 and up to 192 get no output: for if1 = 56
    // these are 185 to 192, for if1 = 64 none. Raising limit makes up for the skipped row, which
    // would otherwise cost a line of the second interface its place.
    if (two && if2 > 0 && r.LineNumber > if1 + 128 && r.LineNumber < 193) {
      ++limit;
      continue;
    }
    const bool repeated = r.KernelLine == previous;
    previous = r.KernelLine;
    if (!repeated) {
      if (r.LineStyle == 6) {
        const int n = DataFillers(board, 2, i == 1, static_cast<int>(rows.size()), r.LineNumber);
        for (int k = 0; k < n; ++k) {
          plain(QStringLiteral("dummy ") + QString::number(board.Slot), start + board.MpxBlocks - 2 - k, 0)
              .Multiplexed = true;
          // Fillers have kind 0 and so take part in the routing card need.
          ++RoutedOutputCount;
        }
        fillers += n;
      }
      TMxOutput& out = outputs_->Add();
      // Taken right after the Add, counted from 1; it becomes the loopback input's LoopbackOutput,
      // while the index into outputs_ is one less.
      const int number = outputs_->Count();
      FillBoardLine(out, r, board, tdm, start + i + fillers - 1);
      out.RackId = madi ? (i <= 192 ? board.RackA : board.RackB) : MasterRackId;
      out.OutputKind = r.IdPhysicLine != 0 ? GetOutputKind(r.IdPhysicLine) : 3;
      int fadeIn = 0, fadeOut = 0;
      // An output keeps only the flag; the times read here are dropped.
      out.Fade = GetFade(r.IdPhysicLine, false, fadeIn, fadeOut);
      // Presets are applied to inputs, so an output that carries some gets a loopback input to
      // hold them. Outputs whose logic line is itself an output get one even without presets.
      if (KernelLineHasPresets(r.KernelLine) || IsOutputLogicLine(r.IdPhysicLine)) {
        const QString name = out.Name;
        const int loopback = AddLoopbackInput(number, r.KernelLine, name, 0, false);
        (*outputs_)[number - 1].LoopbackInput = loopback;
      }
    }
    lastTdm = tdm;
    // The control units' message outputs.
    if (cu && (i == 7 || i == 14)) message(1, tdm);
  }
  // lastTdm is still -1 if no row gave an output, and the card then gets no message outputs here.
  if (cu && lastTdm >= 0)
    for (int m = 1; m <= cu->Messages; ++m) message(m, lastTdm + m - 1);
}

}  // namespace talmaro
