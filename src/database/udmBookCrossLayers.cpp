// Cross layers: which physical crosspoints a logical crosspoint stands for.

#include <QSqlError>

#include "database/udmBook.h"

namespace talmaro {

namespace {

// The twelve columns of one side, in the order of the pairing views.
#define TALMARO_INPUT_HW_ID "CASE WHEN L.IdLogicLineType IN (1, 9) THEN L.IdHwLogicLine ELSE L.IdHwLogicIO END"
// The order here is a contract with ReadSide, which reads by position: the hardware id put in
// front is column 0, IdPhysicLine is 1 and AllowMixing is 11. Inserting or moving a column shifts
// every value after it.
#define TALMARO_SIDE_REST                                                                               \
  "PL.IdPhysicLine, PL.TdmPos, PL.CrossLayer, P.IdSignalType, L.IdRoutingMode, P.IOType, PL.TdmInPos, " \
  "P.IdKernelLine, L.IdLogicLine, L.IdLogicLineType, L.AllowMixing "
// The columns of one side: the output side's hardware id is always
// IdHwLogicLine.
const char* kInputColumns = TALMARO_INPUT_HW_ID ", " TALMARO_SIDE_REST;
const char* kOutputColumns = "L.IdHwLogicLine, " TALMARO_SIDE_REST;
#undef TALMARO_INPUT_HW_ID
#undef TALMARO_SIDE_REST
// The inner join leaves out layers without a physical line, so rows read this way never have a
// null IdPhysicLine, though IOType can still be null. The text ends in AND, so a condition must
// follow.
const char* kSideFrom =
    "FROM PhysicLines P, LogicLines L, PLLayers PL "
    "WHERE L.IdLogicLine = PL.IdLogicLine AND P.IdPhysicLine = PL.IdPhysicLine AND ";
// PairLayers pairs rows by their place in the result, so this order decides which layers meet.
const char* kSideOrder = " ORDER BY L.IdLogicLine, PL.CrossLayer";

int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// Where a used pair row's two TDM positions come from and whether its sides
// are exchanged.
struct TRowDecision {
  // While this is false the pair yields no layer and the other members have no meaning.
  bool used = false;
  int source = 0;
  int destination = 0;
  // The two positions above stay in terms of the row's Input and Output even when this is set;
  // MakeLayer does the exchange.
  bool swapped = false;
};

// Builds the layer from the row's input to its output, or with both ends exchanged when the
// decision says swapped: physical lines, positions, kernel lines and layer numbers all change
// places together. The flag chooses whether a null physical line becomes -1 or stays 0.
std::unique_ptr<TLayer> MakeLayer(const TCrossLayerRow& r, const TRowDecision& d, bool nullPhysicAsMinusOne) {
  auto phys = [&](int id, bool isNull) { return nullPhysicAsMinusOne && isNull ? -1 : id; };
  const int inPhys = phys(r.Input.IdPhysicLine, r.Input.IdPhysicLineNull);
  const int outPhys = phys(r.Output.IdPhysicLine, r.Output.IdPhysicLineNull);
  std::unique_ptr<TLayer> layer;
  if (!d.swapped) {
    layer = std::make_unique<TLayer>(inPhys, outPhys, d.source, d.destination, r.Input.KernelLine, r.Output.KernelLine,
                                     false);
    layer->InputLayer = r.Input.CrossLayer;
    layer->OutputLayer = r.Output.CrossLayer;
  } else {
    layer = std::make_unique<TLayer>(outPhys, inPhys, d.destination, d.source, r.Output.KernelLine, r.Input.KernelLine,
                                     true);
    layer->InputLayer = r.Output.CrossLayer;
    layer->OutputLayer = r.Input.CrossLayer;
  }
  return layer;
}

// The row rule of the setup program (LVC false) or of TalmaroLVC (true).
TRowDecision Decide(const TCrossLayerRow& r, bool lvc) {
  TRowDecision d;
  const int it = r.Input.IOType;
  const int ot = r.Output.IOType;
  // A side without an IOType skips the signal type check and is always used. For example, an input
  // with null IOType at TDMPos 5 and an output of IOType 1 at TDMPos 9 give source 5, destination
  // 9 and swapped, so the layer runs from 9 to 5.
  if (r.Input.IOTypeNull || r.Output.IOTypeNull) {
    d.used = true;
    const bool otIs1 = !r.Output.IOTypeNull && ot == 1;
    d.source = otIs1 ? r.Input.TDMPos : r.Input.TdmInPos;
    d.destination = r.Output.TDMPos;
    d.swapped = (otIs1 && r.Input.IOTypeNull) ||
                (!r.Input.IOTypeNull && it == 2 && r.Input.TdmInPos <= 0 && r.Output.IOTypeNull);
    return d;
  }
  if (lvc) {
    // Here the signal types must be equal, and 0 (null) matches only 0. The other branch lets 0
    // match any type.
    if (r.Input.IdSignalType != r.Output.IdSignalType) return d;
    d.used = it != ot || it == 2;
  } else {
    if (r.Input.IdSignalType != 0 && r.Output.IdSignalType != 0 && r.Input.IdSignalType != r.Output.IdSignalType)
      return d;
    // Two sides of equal IOType are refused unless both are 2 or, under this rule only, both are
    // 0. So 1 with 1 gives no layer.
    d.used = it != ot || it == 2 || it == 0;
  }
  if (!d.used) return d;
  // TdmInPos counts only when above 0. With both sides of IOType 2, an input at TDMPos 8 with
  // TdmInPos 0 and an output at TDMPos 20 with TdmInPos 12 give source 8 and destination 12;
  // sameOut then swaps them, so the layer runs from 12 to 8.
  d.source = (it == 2 && r.Input.TdmInPos > 0) ? r.Input.TdmInPos : r.Input.TDMPos;
  d.destination = (it == 2 && r.Output.TdmInPos > 0 && r.Input.TdmInPos <= 0) ? r.Output.TdmInPos : r.Output.TDMPos;
  const bool sameOut = it == 2 && ot == 2 && r.Output.TdmInPos > 0 && r.Input.TdmInPos <= 0;
  // The two rules differ only for an input line of type 3 whose IOType is 2 and differs from the
  // output's: it is swapped here but not in the other branch.
  if (lvc)
    d.swapped = (it != ot && it == 2) || sameOut;
  else
    d.swapped = (it != ot && it == 2 && r.Input.LogicLineType != 3) || sameOut;
  return d;
}

}  // namespace

// Reads one side starting at column offset. For a view's output side (offset 12, no routing mode)
// IOType, column 6, is read at 12 + 5 = 17, and IdRoutingMode keeps its 0.
TCrossLayerSide TdmBook::ReadSide(const QSqlQuery& q, int offset, bool withRoutingMode) const {
  // Without a routing mode column the columns after the signal type move
  // up one place.
  auto at = [&](int column) { return q.value(offset + (withRoutingMode || column < 5 ? column : column - 1)); };
  TCrossLayerSide s;
  s.IdHwLogicLine = IntOf(at(0));
  // The null flag is taken from the raw value, because after IntOf a null can no longer be told
  // from a real 0.
  const QVariant phys = at(1);
  s.IdPhysicLineNull = phys.isNull();
  s.IdPhysicLine = IntOf(phys);
  s.TDMPos = IntOf(at(2));
  s.CrossLayer = IntOf(at(3));
  s.IdSignalType = IntOf(at(4));
  if (withRoutingMode) s.IdRoutingMode = IntOf(at(5));
  const QVariant io = at(6);
  s.IOTypeNull = io.isNull();
  s.IOType = IntOf(io);
  s.TdmInPos = IntOf(at(7));
  s.KernelLine = IntOf(at(8));
  s.IdLogicLine = IntOf(at(9));
  s.LogicLineType = IntOf(at(10));
  s.AllowMixing = IntOf(at(11)) != 0;
  return s;
}

// Picks the pairing view from the routing mode of the first matching line. No matching line, a
// null mode or a mode other than 1 and 2 gives an empty name, which sends FindCrossLayers to
// PairLayers.
QString TdmBook::GetCrossLayerView(int line, bool byHwId) {
  QSqlQuery& q =
      Prepared(byHwId ? QStringLiteral("SELECT IdRoutingMode FROM LogicLines WHERE ((IdLogicLineType IN (1,9) AND "
                                       "IdHwLogicLine = :a) OR (IdLogicLineType IN (3,4,8) AND IdHwLogicIO = :b))")
                      : QStringLiteral("SELECT IdRoutingMode FROM LogicLines WHERE IdLogicLine = :a"));
  q.bindValue(QStringLiteral(":a"), line);
  if (byHwId) q.bindValue(QStringLiteral(":b"), line);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  const int mode = q.next() ? IntOf(q.value(0)) : 0;
  q.finish();
  if (mode == 1) return QStringLiteral("vBook_CrossLayerUseLayer");
  if (mode == 2) return QStringLiteral("vBook_CrossLayerSumOrDist");
  return {};
}

// Returns the type of the first matching line, or 0 when there is none. By hardware id the input
// side chooses the id column by line type, while the output side looks at IdHwLogicLine alone.
int TdmBook::LineTypeFor(int line, bool byHwId, bool input) {
  QString sql = QStringLiteral("SELECT IdLogicLineType FROM LogicLines WHERE IdLogicLine = :a");
  if (byHwId)
    sql = input ? QStringLiteral(
                      "SELECT IdLogicLineType FROM LogicLines WHERE ((IdLogicLineType IN (1,9) AND "
                      "IdHwLogicLine = :a) OR (IdLogicLineType IN (3,4,8) AND IdHwLogicIO = :b))")
                : QStringLiteral("SELECT IdLogicLineType FROM LogicLines WHERE IdHwLogicLine = :a");
  QSqlQuery& q = Prepared(sql);
  q.bindValue(QStringLiteral(":a"), line);
  if (byHwId && input) q.bindValue(QStringLiteral(":b"), line);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  const int type = q.next() ? IntOf(q.value(0)) : 0;
  q.finish();
  return type;
}

// The last argument has no effect here, as it matters only for hardware ids.
int TdmBook::GetLogicLineType(int idLogicLine) { return LineTypeFor(idLogicLine, false, true); }

// Collects the layers of one side, ordered by logic line and then layer. A hardware id can match
// several logic lines, whose rows then follow one another in the same vector.
std::vector<TCrossLayerSide> TdmBook::LayerRows(int line, bool byHwId, bool input) {
  QString where = QStringLiteral("L.IdLogicLine = :a");
  if (byHwId)
    where = input ? QStringLiteral(
                        "((L.IdLogicLineType IN (1, 9) AND L.IdHwLogicLine = :a) OR "
                        "(L.IdLogicLineType IN (3, 4, 8) AND L.IdHwLogicIO = :b))")
                  : QStringLiteral("L.IdHwLogicLine = :a");
  QSqlQuery& q = Prepared(QStringLiteral("SELECT ") + QLatin1String(input ? kInputColumns : kOutputColumns) +
                          QLatin1String(kSideFrom) + where + QLatin1String(kSideOrder));
  q.bindValue(QStringLiteral(":a"), line);
  if (byHwId && input) q.bindValue(QStringLiteral(":b"), line);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  std::vector<TCrossLayerSide> rows;
  while (q.next()) rows.push_back(ReadSide(q, 0, true));
  q.finish();
  return rows;
}

// Fills rxCrossLayers_ with the pairs of two lines. When a view finds nothing the former rows
// stay, whereas PairLayers clears them first, so CrossLayerRows is meaningful only after a true
// result.
bool TdmBook::FindCrossLayers(int input, int output, bool byHwId) {
  QString view = GetCrossLayerView(input, byHwId);
  // An input of type 4 going to an output of another type uses this view whatever its routing mode
  // says.
  if (LineTypeFor(input, byHwId, true) == 4 && LineTypeFor(output, byHwId, false) != 4)
    view = QStringLiteral("vBook_CrossLayerUseLayer");
  if (view.isEmpty()) return PairLayers(input, output, byHwId);
  // The view name is one of the two fixed names above. Lines given by
  // hardware id are first resolved to their logic line ids as the view
  // names them (its hardware id columns are expressions no index serves).
  std::vector<int> inputs{input}, outputs{output};
  if (byHwId) {
    inputs = LineIds(QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE ((IdLogicLineType IN (1,9) AND "
                                    "IdHwLogicLine = :a) OR (IdLogicLineType IN (3,4,8) AND IdHwLogicIO = :b)) "
                                    "ORDER BY IdLogicLine"),
                     input);
    outputs = LineIds(QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE IdHwLogicLine = :a AND "
                                     "IdLogicLineType IN (2,3,4,5,8) ORDER BY IdLogicLine"),
                      output);
  }
  // The rows are read by position, so the view must list the input's twelve columns first and then
  // the output's eleven.
  QSqlQuery& q = Prepared(QStringLiteral("SELECT * FROM ") + view +
                          QStringLiteral(" WHERE InputIdLogicLine = :a AND OutputIdLogicLine = :b"));
  std::vector<TCrossLayerRow> rows;
  for (int in : inputs)
    for (int out : outputs) {
      q.bindValue(QStringLiteral(":a"), in);
      q.bindValue(QStringLiteral(":b"), out);
      if (!q.exec()) throw EDatabaseError(q.lastError().text());
      // Rows are appended, so the result gathers every combination of input and output line.
      ReadViewRows(q, rows);
    }
  if (rows.empty()) return false;
  rxCrossLayers_ = std::move(rows);
  return true;
}

std::vector<int> TdmBook::LineIds(const QString& sql, int hwId) {
  QSqlQuery& q = Prepared(sql);
  q.bindValue(QStringLiteral(":a"), hwId);
  // Only the input statement has a second placeholder, and it takes the same id.
  if (sql.contains(QStringLiteral(":b"))) q.bindValue(QStringLiteral(":b"), hwId);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  std::vector<int> ids;
  while (q.next()) ids.push_back(q.value(0).toInt());
  q.finish();
  return ids;
}

void TdmBook::ReadViewRows(QSqlQuery& q, std::vector<TCrossLayerRow>& rows) {
  while (q.next()) {
    // The output side has no routing mode column: its places follow the
    // input's twelve.
    rows.push_back(TCrossLayerRow{ReadSide(q, 0, true), ReadSide(q, 12, false)});
  }
  q.finish();
}

// Pairs the layers without a view. It reads both sides into vectors before clearing the former
// result, and returns false when no pair came out.
bool TdmBook::PairLayers(int input, int output, bool byHwId) {
  const std::vector<TCrossLayerSide> in = LayerRows(input, byHwId, true);
  const std::vector<TCrossLayerSide> out = LayerRows(output, byHwId, false);
  rxCrossLayers_.clear();
  const bool conference = LineTypeFor(input, byHwId, true) == 4 && LineTypeFor(output, byHwId, false) == 4;
  if (conference) {
    for (const TCrossLayerSide& i : in) {
      if (i.LogicLineType != 4) continue;
      for (const TCrossLayerSide& o : out) {
        // Each input layer takes the first output layer that belongs to another logic line and has
        // a different IOType. The side with IOType 2 is then stored as the row's Output.
        if (o.LogicLineType != 4 || o.IdLogicLine == i.IdLogicLine || o.IOType == i.IOType) continue;
        rxCrossLayers_.push_back(i.IOType == 2 ? TCrossLayerRow{o, i} : TCrossLayerRow{i, o});
        break;
      }
    }
  } else {
    // Layers are taken two by two and crossed: in[1] goes with out[0] and in[0] with out[1]. With
    // four input and two output rows, in[2] and in[3] stay unpaired; with one row on each side
    // there is no pair at all.
    for (size_t i = 0, j = 0; i < in.size() && j < out.size(); i += 2, j += 2) {
      if (i + 1 < in.size()) rxCrossLayers_.push_back(TCrossLayerRow{in[i + 1], out[j]});
      if (j + 1 < out.size()) rxCrossLayers_.push_back(TCrossLayerRow{in[i], out[j + 1]});
    }
  }
  return !rxCrossLayers_.empty();
}

// Returns null when the lines have no pairs, but an empty list when pairs exist and all are
// refused, so callers must handle both.
std::unique_ptr<TLayerList> TdmBook::GetCrossLayers(int input, int output, int protect, bool connect) {
  if (!FindCrossLayers(input, output, false)) return nullptr;
  auto list = std::make_unique<TLayerList>();
  for (const TCrossLayerRow& r : rxCrossLayers_) {
    const TRowDecision d = Decide(r, false);
    if (!d.used) continue;
    // With routing mode 2, an output that does not allow mixing gets only the first layer for its
    // kernel line; later ones are dropped.
    if (r.Input.IdRoutingMode == 2 && !r.Output.AllowMixing && LayerListHasKernelLine(*list, r.Output.KernelLine))
      continue;
    auto layer = MakeLayer(r, d, false);
    layer->Connect = connect;
    // Protect 0 becomes -1 here, while GetCrossLayersByHwId keeps 0 as it is.
    layer->Protect = protect > 0 ? protect : -1;
    list->Add(std::move(layer));
  }
  return list;
}

std::unique_ptr<TLayerList> TdmBook::GetCrossLayersByHwId(int inputHwId, int outputHwId, int protect, bool connect) {
  if (!FindCrossLayers(inputHwId, outputHwId, true)) return nullptr;
  auto list = std::make_unique<TLayerList>();
  for (const TCrossLayerRow& r : rxCrossLayers_) {
    const TRowDecision d = Decide(r, true);
    if (!d.used) continue;
    // An unswapped pair of different layer numbers, such as 1 to 2, is kept only if the output
    // allows mixing or both lines are of type 4.
    if (!d.swapped && r.Input.CrossLayer != r.Output.CrossLayer && !r.Output.AllowMixing &&
        !(r.Input.LogicLineType == 4 && r.Output.LogicLineType == 4))
      continue;
    auto layer = MakeLayer(r, d, true);
    // Only the flag is cleared; the ends MakeLayer exchanged stay exchanged.
    layer->Swapped = false;
    layer->Connect = connect;
    layer->Protect = protect >= 0 ? protect : -1;
    list->Add(std::move(layer));
  }
  return list;
}

// Expands each stored crosspoint of a salvo into its layers and joins them in one list. Null means
// the salvo has no rows; the list can be empty when no row yields a layer. The calls to
// GetCrossLayers also overwrite rxCrossLayers_.
std::unique_ptr<TLayerList> TdmBook::LoadSalvoContent(int idSalvo) {
  QSqlQuery q = OpenSql(
      Book(), QStringLiteral("SELECT InputLine, OutputLine, Connect, Protect FROM SalvosContent WHERE IdSalvo = ?"),
      {idSalvo});
  struct Row {
    int in, out, connect, protect;
  };
  std::vector<Row> rows;
  while (q.next()) rows.push_back({IntOf(q.value(0)), IntOf(q.value(1)), IntOf(q.value(2)), IntOf(q.value(3))});
  q.finish();
  if (rows.empty()) return nullptr;
  auto result = std::make_unique<TLayerList>();
  for (const Row& r : rows) {
    // Only a negative Connect disconnects: 0, and so null, counts as connect.
    auto layers = GetCrossLayers(r.in, r.out, r.protect, r.connect >= 0);
    if (!layers) continue;
    // The layers are copied because the list that holds them is freed at the end of each pass.
    for (const auto& layer : *layers) result->Add(TLayer::CreateCopy(*layer));
  }
  return result;
}

}  // namespace talmaro
