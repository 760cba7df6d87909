// Cross layers: which physical crosspoints a logical crosspoint stands for.

#include <QSqlError>

#include "database/udmBook.h"

namespace talmaro {

namespace {

// The twelve columns of one side, in the order of the pairing views.
#define TALMARO_INPUT_HW_ID "CASE WHEN L.IdLogicLineType IN (1, 9) THEN L.IdHwLogicLine ELSE L.IdHwLogicIO END"
#define TALMARO_SIDE_REST                                                                                         \
  "PL.IdPhysicLine, PL.TdmPos, PL.CrossLayer, P.IdSignalType, L.IdRoutingMode, P.IOType, PL.TdmInPos, " \
  "P.IdKernelLine, L.IdLogicLine, L.IdLogicLineType, L.AllowMixing "
// The columns of one side: the output side's hardware id is always
// IdHwLogicLine.
const char* kInputColumns = TALMARO_INPUT_HW_ID ", " TALMARO_SIDE_REST;
const char* kOutputColumns = "L.IdHwLogicLine, " TALMARO_SIDE_REST;
#undef TALMARO_INPUT_HW_ID
#undef TALMARO_SIDE_REST
const char* kSideFrom =
    "FROM PhysicLines P, LogicLines L, PLLayers PL "
    "WHERE L.IdLogicLine = PL.IdLogicLine AND P.IdPhysicLine = PL.IdPhysicLine AND ";
const char* kSideOrder = " ORDER BY L.IdLogicLine, PL.CrossLayer";

int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

void PutInput(TCrossLayerRow& r, const TCrossLayerSide& s) {
  r.InputIdHwLogicLine = s.IdHwLogicLine;
  r.InputIdPhysicLine = s.IdPhysicLine;
  r.InputTDMPos = s.TDMPos;
  r.InputCrossLayer = s.CrossLayer;
  r.InputIdSignalType = s.IdSignalType;
  r.InputIdRoutingMode = s.IdRoutingMode;
  r.InputIOType = s.IOType;
  r.InputTdmInPos = s.TdmInPos;
  r.InputKernelLine = s.KernelLine;
  r.InputIdLogicLine = s.IdLogicLine;
  r.InputLogicLineType = s.LogicLineType;
  r.InputAllowMixing = s.AllowMixing;
  r.InputIOTypeNull = s.IOTypeNull;
  r.InputIdPhysicLineNull = s.IdPhysicLineNull;
}

void PutOutput(TCrossLayerRow& r, const TCrossLayerSide& s) {
  r.OutputIdHwLogicLine = s.IdHwLogicLine;
  r.OutputIdPhysicLine = s.IdPhysicLine;
  r.OutputTDMPos = s.TDMPos;
  r.OutputCrossLayer = s.CrossLayer;
  r.OutputIdSignalType = s.IdSignalType;
  r.OutputIOType = s.IOType;
  r.OutputTdmInPos = s.TdmInPos;
  r.OutputKernelLine = s.KernelLine;
  r.OutputIdLogicLine = s.IdLogicLine;
  r.OutputLogicLineType = s.LogicLineType;
  r.OutputAllowMixing = s.AllowMixing;
  r.OutputIOTypeNull = s.IOTypeNull;
  r.OutputIdPhysicLineNull = s.IdPhysicLineNull;
}

// Where a used pair row's two TDM positions come from and whether its sides
// are exchanged.
struct TRowDecision {
  bool used = false;
  int source = 0;
  int destination = 0;
  bool swapped = false;
};

std::unique_ptr<TLayer> MakeLayer(const TCrossLayerRow& r, const TRowDecision& d, bool nullPhysicAsMinusOne) {
  auto phys = [&](int id, bool isNull) { return nullPhysicAsMinusOne && isNull ? -1 : id; };
  const int inPhys = phys(r.InputIdPhysicLine, r.InputIdPhysicLineNull);
  const int outPhys = phys(r.OutputIdPhysicLine, r.OutputIdPhysicLineNull);
  std::unique_ptr<TLayer> layer;
  if (!d.swapped) {
    layer = std::make_unique<TLayer>(inPhys, outPhys, d.source, d.destination, r.InputKernelLine, r.OutputKernelLine, false);
    layer->InputLayer = r.InputCrossLayer;
    layer->OutputLayer = r.OutputCrossLayer;
  } else {
    layer = std::make_unique<TLayer>(outPhys, inPhys, d.destination, d.source, r.OutputKernelLine, r.InputKernelLine, true);
    layer->InputLayer = r.OutputCrossLayer;
    layer->OutputLayer = r.InputCrossLayer;
  }
  return layer;
}

// The row rule of the setup program (LVC false) or of TalmaroLVC (true).
TRowDecision Decide(const TCrossLayerRow& r, bool lvc) {
  TRowDecision d;
  const int it = r.InputIOType;
  const int ot = r.OutputIOType;
  if (r.InputIOTypeNull || r.OutputIOTypeNull) {
    d.used = true;
    const bool otIs1 = !r.OutputIOTypeNull && ot == 1;
    d.source = otIs1 ? r.InputTDMPos : r.InputTdmInPos;
    d.destination = r.OutputTDMPos;
    d.swapped = (otIs1 && r.InputIOTypeNull) || (!r.InputIOTypeNull && it == 2 && r.InputTdmInPos <= 0 && r.OutputIOTypeNull);
    return d;
  }
  if (lvc) {
    if (r.InputIdSignalType != r.OutputIdSignalType) return d;
    d.used = it != ot || it == 2;
  } else {
    if (r.InputIdSignalType != 0 && r.OutputIdSignalType != 0 && r.InputIdSignalType != r.OutputIdSignalType) return d;
    d.used = it != ot || it == 2 || it == 0;
  }
  if (!d.used) return d;
  d.source = (it == 2 && r.InputTdmInPos > 0) ? r.InputTdmInPos : r.InputTDMPos;
  d.destination = (it == 2 && r.OutputTdmInPos > 0 && r.InputTdmInPos <= 0) ? r.OutputTdmInPos : r.OutputTDMPos;
  const bool sameOut = it == 2 && ot == 2 && r.OutputTdmInPos > 0 && r.InputTdmInPos <= 0;
  if (lvc)
    d.swapped = (it != ot && it == 2) || sameOut;
  else
    d.swapped = (it != ot && it == 2 && r.InputLogicLineType != 3) || sameOut;
  return d;
}

}  // namespace

TCrossLayerSide TdmBook::ReadSide(const QSqlQuery& q, int offset) const {
  TCrossLayerSide s;
  s.IdHwLogicLine = IntOf(q.value(offset + 0));
  const QVariant phys = q.value(offset + 1);
  s.IdPhysicLineNull = phys.isNull();
  s.IdPhysicLine = IntOf(phys);
  s.TDMPos = IntOf(q.value(offset + 2));
  s.CrossLayer = IntOf(q.value(offset + 3));
  s.IdSignalType = IntOf(q.value(offset + 4));
  s.IdRoutingMode = IntOf(q.value(offset + 5));
  const QVariant io = q.value(offset + 6);
  s.IOTypeNull = io.isNull();
  s.IOType = IntOf(io);
  s.TdmInPos = IntOf(q.value(offset + 7));
  s.KernelLine = IntOf(q.value(offset + 8));
  s.IdLogicLine = IntOf(q.value(offset + 9));
  s.LogicLineType = IntOf(q.value(offset + 10));
  s.AllowMixing = IntOf(q.value(offset + 11)) != 0;
  return s;
}

QString TdmBook::GetCrossLayerView(int line, bool byHwId) {
  QSqlQuery& q = Prepared(byHwId ? QStringLiteral("SELECT IdRoutingMode FROM LogicLines WHERE ((IdLogicLineType IN (1,9) AND "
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

int TdmBook::LineTypeFor(int line, bool byHwId, bool input) {
  QString sql = QStringLiteral("SELECT IdLogicLineType FROM LogicLines WHERE IdLogicLine = :a");
  if (byHwId)
    sql = input ? QStringLiteral("SELECT IdLogicLineType FROM LogicLines WHERE ((IdLogicLineType IN (1,9) AND "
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

int TdmBook::GetLogicLineType(int idLogicLine) { return LineTypeFor(idLogicLine, false, true); }

std::vector<TCrossLayerSide> TdmBook::LayerRows(int line, bool byHwId, bool input) {
  QString where = QStringLiteral("L.IdLogicLine = :a");
  if (byHwId)
    where = input ? QStringLiteral("((L.IdLogicLineType IN (1, 9) AND L.IdHwLogicLine = :a) OR "
                                   "(L.IdLogicLineType IN (3, 4, 8) AND L.IdHwLogicIO = :b))")
                  : QStringLiteral("L.IdHwLogicLine = :a");
  QSqlQuery& q = Prepared(QStringLiteral("SELECT ") + QLatin1String(input ? kInputColumns : kOutputColumns) + QLatin1String(kSideFrom) + where +
                          QLatin1String(kSideOrder));
  q.bindValue(QStringLiteral(":a"), line);
  if (byHwId && input) q.bindValue(QStringLiteral(":b"), line);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  std::vector<TCrossLayerSide> rows;
  while (q.next()) rows.push_back(ReadSide(q, 0));
  q.finish();
  return rows;
}

bool TdmBook::FindCrossLayers(int input, int output, bool byHwId) {
  QString view = GetCrossLayerView(input, byHwId);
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
  QSqlQuery& q = Prepared(QStringLiteral("SELECT * FROM ") + view +
                          QStringLiteral(" WHERE InputIdLogicLine = :a AND OutputIdLogicLine = :b"));
  std::vector<TCrossLayerRow> rows;
  for (int in : inputs)
    for (int out : outputs) {
      q.bindValue(QStringLiteral(":a"), in);
      q.bindValue(QStringLiteral(":b"), out);
      if (!q.exec()) throw EDatabaseError(q.lastError().text());
      ReadViewRows(q, rows);
    }
  if (rows.empty()) return false;
  rxCrossLayers_ = std::move(rows);
  return true;
}

std::vector<int> TdmBook::LineIds(const QString& sql, int hwId) {
  QSqlQuery& q = Prepared(sql);
  q.bindValue(QStringLiteral(":a"), hwId);
  if (sql.contains(QStringLiteral(":b"))) q.bindValue(QStringLiteral(":b"), hwId);
  if (!q.exec()) throw EDatabaseError(q.lastError().text());
  std::vector<int> ids;
  while (q.next()) ids.push_back(q.value(0).toInt());
  q.finish();
  return ids;
}

void TdmBook::ReadViewRows(QSqlQuery& q, std::vector<TCrossLayerRow>& rows) {
  while (q.next()) {
    TCrossLayerRow r;
    PutInput(r, ReadSide(q, 0));
    // The output side has no routing mode column: its twelve places are
    // read with the mode slot skipped.
    TCrossLayerSide o;
    o.IdHwLogicLine = IntOf(q.value(12));
    const QVariant phys = q.value(13);
    o.IdPhysicLineNull = phys.isNull();
    o.IdPhysicLine = IntOf(phys);
    o.TDMPos = IntOf(q.value(14));
    o.CrossLayer = IntOf(q.value(15));
    o.IdSignalType = IntOf(q.value(16));
    const QVariant io = q.value(17);
    o.IOTypeNull = io.isNull();
    o.IOType = IntOf(io);
    o.TdmInPos = IntOf(q.value(18));
    o.KernelLine = IntOf(q.value(19));
    o.IdLogicLine = IntOf(q.value(20));
    o.LogicLineType = IntOf(q.value(21));
    o.AllowMixing = IntOf(q.value(22)) != 0;
    PutOutput(r, o);
    rows.push_back(r);
  }
  q.finish();
}

bool TdmBook::PairLayers(int input, int output, bool byHwId) {
  const std::vector<TCrossLayerSide> in = LayerRows(input, byHwId, true);
  const std::vector<TCrossLayerSide> out = LayerRows(output, byHwId, false);
  rxCrossLayers_.clear();
  const bool conference = LineTypeFor(input, byHwId, true) == 4 && LineTypeFor(output, byHwId, false) == 4;
  if (conference) {
    for (const TCrossLayerSide& i : in) {
      if (i.LogicLineType != 4) continue;
      for (const TCrossLayerSide& o : out) {
        if (o.LogicLineType != 4 || o.IdLogicLine == i.IdLogicLine || o.IOType == i.IOType) continue;
        TCrossLayerRow r;
        if (i.IOType == 2) {
          PutInput(r, o);
          PutOutput(r, i);
        } else {
          PutInput(r, i);
          PutOutput(r, o);
        }
        rxCrossLayers_.push_back(r);
        break;
      }
    }
  } else {
    for (size_t i = 0, j = 0; i < in.size() && j < out.size(); i += 2, j += 2) {
      if (i + 1 < in.size()) {
        TCrossLayerRow r;
        PutInput(r, in[i + 1]);
        PutOutput(r, out[j]);
        rxCrossLayers_.push_back(r);
      }
      if (j + 1 < out.size()) {
        TCrossLayerRow r;
        PutInput(r, in[i]);
        PutOutput(r, out[j + 1]);
        rxCrossLayers_.push_back(r);
      }
    }
  }
  return !rxCrossLayers_.empty();
}

std::unique_ptr<TLayerList> TdmBook::GetCrossLayers(int input, int output, int protect, bool connect) {
  if (!FindCrossLayers(input, output, false)) return nullptr;
  auto list = std::make_unique<TLayerList>();
  for (const TCrossLayerRow& r : rxCrossLayers_) {
    const TRowDecision d = Decide(r, false);
    if (!d.used) continue;
    if (r.InputIdRoutingMode == 2 && !r.OutputAllowMixing && LayerListHasKernelLine(*list, r.OutputKernelLine)) continue;
    auto layer = MakeLayer(r, d, false);
    layer->Connect = connect;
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
    if (!d.swapped && r.InputCrossLayer != r.OutputCrossLayer && !r.OutputAllowMixing &&
        !(r.InputLogicLineType == 4 && r.OutputLogicLineType == 4))
      continue;
    auto layer = MakeLayer(r, d, true);
    layer->Swapped = false;
    layer->Connect = connect;
    layer->Protect = protect >= 0 ? protect : -1;
    list->Add(std::move(layer));
  }
  return list;
}

std::unique_ptr<TLayerList> TdmBook::LoadSalvoContent(int idSalvo) {
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT InputLine, OutputLine, Connect, Protect FROM SalvosContent WHERE IdSalvo = ?"),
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
    auto layers = GetCrossLayers(r.in, r.out, r.protect, r.connect >= 0);
    if (!layers) continue;
    for (const auto& layer : *layers) result->Add(TLayer::CreateCopy(*layer));
  }
  return result;
}

}  // namespace talmaro
