// The steps over the physical line lists: presets, multiplexer lines,
// summing buses (outputs of their own with loopback inputs), and the logic
// inputs and outputs with the layers that point into the physical lists.

#include <QSqlQuery>
#include <unordered_map>
#include <unordered_set>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

namespace talmaro {

// Fills the generator's lists from the book's tables, and the steps build on one another. The
// multiplexer step needs the input and output lists to hold lines already. The summing step then
// appends outputs to that same list, filed under their logic line's id because they have no kernel
// line. The logic steps index both lists by kernel line and by id plus layer, and turn each layer
// into a position in one of them. They must therefore run after the summing step, and a line added
// later would not be found.
void TdmGenerateMXConfig::BuildPresets() {
  presets_ = std::make_unique<TMxPresetList>();
  // (table, DSP type); the tables' keys are named after them.
  static const std::pair<const char*, int> kTables[] = {
      {"HPLHPFPreset", 1}, {"CompLimiPreset", 11}, {"ReverbPreset", 3}, {"PitchPreset", 5}, {"NGPreset", 2},
      {"DelayPreset", 4},  {"EQPreset", 6},        {"TestPreset", 14},  {"DLPPreset", 9}};
  QStringList parts;
  // Both %1 marks take the table name, so the first pass yields SELECT IdHPLHPFPreset AS IdPreset,
  // 1 AS IdDSPType, DSPConfig FROM HPLHPFPreset.
  for (const auto& [table, type] : kTables)
    parts.append(QStringLiteral("SELECT Id%1 AS IdPreset, %2 AS IdDSPType, DSPConfig FROM %1")
                     .arg(QLatin1String(table))
                     .arg(type));
  // The sort covers the whole union, by DSP type and then by id, so the order of kTables has no
  // effect on the list: type 2 rows precede type 3 rows although their table is named later.
  QSqlQuery q = OpenSql(Book(), parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 2, 1"));
  while (q.next()) {
    TMxPreset& p = presets_->Add();
    p.IdPreset = q.value(0).toInt();
    p.IdDSPType = q.value(1).toInt();
    p.Params = q.value(2).toString();
  }
}

void TdmGenerateMXConfig::BuildMultiplexerLines() {
  multi_ = std::make_unique<TMxLMultiList>();
  // The lists are dereferenced right after this check, so it relies on Refuse not returning.
  if (!inputs_ || !outputs_ || inputs_->Count() == 0 || outputs_->Count() == 0)
    Refuse(Translate(QString::fromUtf8(refusal::NoPhysicalLines)), refusal::PhysicalLines);
  multi_->Fill(*inputs_, *outputs_);
}

void TdmGenerateMXConfig::BuildSummingBus() {
  // Logic line ids that some transport crosspoint with a nonzero IO names as its normal line; they
  // decide the output kind of type 8 lines below.
  std::unordered_set<int> transportSums;
  QSqlQuery q =
      OpenSql(Book(), QStringLiteral("SELECT NormalLine FROM TransportCrosspoints WHERE COALESCE(IO, 0) <> 0"));
  while (q.next()) transportSums.insert(q.value(0).toInt());
  // Layers without physical line of the summing buses: type 10 first, then
  // 8, then 9.
  q = OpenSql(Book(), QStringLiteral(
                          "SELECT CASE WHEN L.IdLogicLineType = 10 THEN 1 WHEN L.IdLogicLineType = 8 THEN 2 "
                          "WHEN L.IdLogicLineType = 9 THEN 3 END AS Orden, L.IdLogicLine, L.IdLogicLineType, "
                          "L.Name, P.CrossLayer FROM LogicLines L, PLLayers P "
                          "WHERE L.IdLogicLineType >= 8 AND L.IdLogicLine = P.IdLogicLine AND P.IdPhysicLine IS NULL "
                          "ORDER BY 1, L.IdLogicLineType, L.IdLogicLine, P.CrossLayer"));
  // One row is one layer, so a bus with three such layers adds three outputs, each with its own
  // loopback input.
  while (q.next()) {
    const int idLogicLine = q.value(1).toInt();
    const int type = q.value(2).toInt();
    const QString name = StripHash(q.value(3).toString());
    const int layer = q.value(4).toInt();
    TMxOutput& out = outputs_->Add();
    const int number = outputs_->Count();
    // The logic line's id stands in for the missing kernel line. Together with Layer it is the key
    // by which FillLayers finds this output again.
    out.IdKernelPhysicalLine = idLogicLine;
    out.TDM = TdmCursor + SummingCount;
    out.Name = name;
    out.GainCode = 32;
    out.RackId = MasterRackId;
    int fadeIn = 0, fadeOut = 0;
    out.Fade = GetFade(idLogicLine, true, fadeIn, fadeOut);
    // Type 8 gives kind 0 when a transport crosspoint uses the line, otherwise kind 2, and just
    // the latter is counted in MixOutputCount. The other types give kind 4.
    if (type == 8) {
      if (transportSums.contains(idLogicLine)) {
        out.OutputKind = 0;
      } else {
        out.OutputKind = 2;
        ++MixOutputCount;
      }
    } else {
      out.OutputKind = 4;
    }
    out.Layer = layer;
    out.VU = LogicLineHasVU(idLogicLine);
    // The number is 1-based, being the count after Add: the 41st output passes 41 and is stored at
    // index 40. Kind 4 passes 0 in place of its number.
    const int loopback = AddLoopbackInput(out.OutputKind == 4 ? 0 : number, idLogicLine, name, layer, true);
    (*outputs_)[number - 1].LoopbackInput = loopback;
  }
}

namespace {

// One layer of a logic line as the logic steps read it.
struct TLayerRow {
  int CrossLayer = 0;
  // 0 when the layer has no physical line, since a NULL from the outer joins converts to 0.
  int KernelLine = 0;
  int SignalType = 0;
  bool AudioProcess = false;
  // 1 for an input, 2 for an output, 0 when no kernel line was joined; FillLayers chooses the list
  // by it.
  int IOType = 0;
};

// Every logic line's layers, in layer order.
std::unordered_map<int, std::vector<TLayerRow>> ReadLayers(const QSqlDatabase& db) {
  // The outer joins keep layers without a physical line. Inner joins would drop them, and the
  // summing buses' layers would vanish from the logic lines.
  QSqlQuery q = OpenSql(db, QStringLiteral("SELECT P.IdLogicLine, P.CrossLayer, PL.IdKernelLine, ST.IdSignalType, "
                                           "ST.DoAudioProcess, KPL.IOType FROM PLLayers P "
                                           "LEFT JOIN PhysicLines PL ON PL.IdPhysicLine = P.IdPhysicLine "
                                           "LEFT JOIN SignalTypes ST ON ST.IdSignalType = PL.IdSignalType "
                                           "LEFT JOIN KernelPhysicalLine KPL ON KPL.IdKernelPhysicalLine = "
                                           "PL.IdKernelLine ORDER BY P.IdLogicLine, P.CrossLayer"));
  std::unordered_map<int, std::vector<TLayerRow>> layers;
  while (q.next()) {
    TLayerRow r;
    r.CrossLayer = q.value(1).toInt();
    r.KernelLine = q.value(2).toInt();
    r.SignalType = q.value(3).toInt();
    r.AudioProcess = q.value(4).toInt() != 0;
    r.IOType = q.value(5).toInt();
    layers[q.value(0).toInt()].push_back(r);
  }
  return layers;
}

// 0-based positions of a list's lines by kernel line (the first), and by
// (kernel line, layer).
template <class TList>
struct TLineIndex {
  explicit TLineIndex(const TList& list) {
    for (int i = 0; i < list.Count(); ++i) {
      // A repeated key keeps its first position, as emplace does not overwrite: a kernel line at
      // positions 3 and 7 is found at 3.
      byLine.emplace(list[i].IdKernelPhysicalLine, i);
      // The id fills the upper 32 bits and the layer the lower: id 5, layer 2 gives 5 * 4294967296
      // + 2 = 21474836482. The cast to quint32 stops a negative layer from spreading its sign into
      // the id. Layer() must build the key the same way.
      byLayer.emplace((qint64(list[i].IdKernelPhysicalLine) << 32) | quint32(list[i].Layer), i);
    }
  }
  int Line(int kernelLine) const {
    const auto it = byLine.find(kernelLine);
    return it == byLine.end() ? 0 : it->second;
  }
  int Layer(int id, int layer) const {
    const auto it = byLayer.find((qint64(id) << 32) | quint32(layer));
    return it == byLayer.end() ? 0 : it->second;
  }
  std::unordered_map<int, int> byLine;
  std::unordered_map<qint64, int> byLayer;
};

}  // namespace

namespace {

QString DisplayName(const QSqlQuery& q, int nameIndex) {
  const QString name = q.value(QStringLiteral("Name")).toString();
  QString text;
  switch (nameIndex) {
    case 0:
      text = name;
      break;
    case 1:
      text = q.value(QStringLiteral("Alias")).toString();
      break;
    default:
      text = q.value(QStringLiteral("DisplayText")).toString();
      break;
  }
  // An empty or NULL alias or display text falls back to the name, which is shortened like the
  // others.
  if (text.isEmpty()) text = name;
  return TdmGenerateMXConfig::ShortenName(text);
}

template <class TLine>
void FillLayers(TLine& line, const std::vector<TLayerRow>& rows, bool logicInput, const TLineIndex<TMxInputList>& in,
                const TLineIndex<TMxOutputList>& out) {
  for (const TLayerRow& r : rows) {
    // The physical line's own direction picks the list, not the side being built: a logic input's
    // layer with IOType 2 points into the outputs. The last argument, 1 or 2, records which list
    // the position belongs to.
    if (r.IOType == 1)
      line.Layers.emplace_back(in.Line(r.KernelLine), r.CrossLayer, r.SignalType, r.AudioProcess, 1);
    else if (r.IOType == 2)
      line.Layers.emplace_back(out.Line(r.KernelLine), r.CrossLayer, r.SignalType, r.AudioProcess, 2);
    else if (logicInput)
      line.Layers.emplace_back(in.Layer(line.IdLogicLine, r.CrossLayer), r.CrossLayer, 0, r.AudioProcess, 1);
    else
      line.Layers.emplace_back(out.Layer(line.IdLogicLine, r.CrossLayer), r.CrossLayer, 0, r.AudioProcess, 2);
  }
}

}  // namespace

namespace {

// The logic lines of one side in the query's order, each with its name and
// layers; Extra fills the side's own fields.
template <class TList, class TExtra>
void ReadLogicLines(TList& list, const QSqlDatabase& db, const QString& sql, int nameIndex, bool logicInput,
                    const TMxInputList& inputs, const TMxOutputList& outputs, TExtra extra) {
  // The layers and both indexes are read once, before the loop, so a logic line costs lookups
  // instead of queries.
  const auto layers = ReadLayers(db);
  const TLineIndex<TMxInputList> in(inputs);
  const TLineIndex<TMxOutputList> out(outputs);
  QSqlQuery q = OpenSql(db, sql);
  while (q.next()) {
    auto& l = list.Add();
    // Must be set before FillLayers, which uses it as the key for layers without a kernel line.
    l.IdLogicLine = q.value(QStringLiteral("IdLogicLine")).toInt();
    l.Name = DisplayName(q, nameIndex);
    l.DisplayText = q.value(QStringLiteral("DisplayText")).toString();
    extra(l, q);
    // A logic line without layers stays in the list, with none filled in.
    const auto it = layers.find(l.IdLogicLine);
    if (it != layers.end()) FillLayers(l, it->second, logicInput, in, out);
  }
}

}  // namespace

void TdmGenerateMXConfig::BuildLogicInputs() {
  // Sorting type 3 as 100 puts it behind, say, type 8. The id settles equal names, so the order is
  // repeatable.
  lInputs_ = std::make_unique<TMxLInputList>();
  // Type 3 lines (inputs and outputs at once) last.
  ReadLogicLines(*lInputs_, Book(),
                 QStringLiteral("SELECT CASE WHEN IdLogicLineType = 3 THEN 100 ELSE IdLogicLineType END AS Orden, * "
                                "FROM LogicLines WHERE IdLogicLineType <> 2 AND IdLogicLineType <> 5 "
                                "ORDER BY 1, Name COLLATE NOCASE, IdLogicLine"),
                 NameIndex, true, *inputs_, *outputs_, [](TMxLInput& l, const QSqlQuery& q) {
                   l.IdRoutingMode = q.value(QStringLiteral("IdRoutingMode")).toInt();
                   l.IdLogicLineType = q.value(QStringLiteral("IdLogicLineType")).toInt();
                 });
}

void TdmGenerateMXConfig::BuildLogicOutputs() {
  lOutputs_ = std::make_unique<TMxLOutputList>();
  // Type 3 passes this filter and the inputs' one, so such a line is in both lists; here it sorts
  // by its plain type number. The outputs have no fields of their own to fill, hence the empty
  // function.
  ReadLogicLines(*lOutputs_, Book(),
                 QStringLiteral("SELECT L.* FROM LogicLines L WHERE L.IdLogicLineType <> 1 AND L.IdLogicLineType <> 9 "
                                "ORDER BY L.IdLogicLineType, L.Name COLLATE NOCASE, L.IdLogicLine"),
                 NameIndex, false, *inputs_, *outputs_, [](TMxLOutput&, const QSqlQuery&) {});
}

}  // namespace talmaro
