// The rules of the startup crosspoints: which lines stand on the grid,
// their header states, loading the stored pairs and saving the taken ones.

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <unordered_set>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uCrossPoints.h"

namespace talmaro {

namespace {

constexpr int kTakeAll = 1000;

std::optional<int> OptionalInt(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return v.toInt();
}

QVariant Nullable(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int)); }

}  // namespace

std::vector<TXYFrame> XYFrames(const QSqlDatabase& book) {
  std::vector<TXYFrame> frames;
  try {
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT IdRack, Name, ") + FrameAddressSql(QStringLiteral("Rack")) +
                                    QStringLiteral(" FROM Rack ORDER BY IdRack"));
    while (q.next()) frames.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "frames not read:" << e.Message();
  }
  return frames;
}

std::optional<TXYFrame> FirstXYFrame(const QSqlDatabase& book) {
  std::vector<TXYFrame> frames = XYFrames(book);
  if (frames.empty()) return std::nullopt;
  return frames.front();
}

std::vector<TXYLogicLine> StartupLines(const QSqlDatabase& book, int idRack, bool outputs) {
  // The type rules are fixed texts; the frame is a bound value.
  const QString types = outputs ? QStringLiteral("(l.IdLogicLineType <> 1) AND (l.IdLogicLineType <> 9)")
                                : QStringLiteral("l.IdLogicLineType IN (1, 3, 4, 8, 9)");
  std::vector<TXYLogicLine> lines;
  try {
    // The names bounded before the lines are told apart and sorted, which
    // then carry no more of them.
    QSqlQuery q = OpenSql(
        book,
        QStringLiteral("SELECT DISTINCT l.IdLogicLine, l.IdAccessProfile, l.IdLogicLineType, "
                       "bounded(l.Alias, 'LogicLines', 'Alias') AS Alias, "
                       "bounded(l.Name, 'LogicLines', 'Name') AS Name, l.LevelGain, l.AllowMixing FROM LogicLines l "
                       "INNER JOIN PLLayers y ON y.IdLogicLine = l.IdLogicLine "
                       "LEFT JOIN PhysicLines p ON p.IdPhysicLine = y.IdPhysicLine "
                       "LEFT JOIN KernelPhysicalLine k ON k.IdKernelPhysicalLine = p.IdKernelLine "
                       "LEFT JOIN Board b ON b.IdBoard = k.IdBoard "
                       "WHERE %1 AND (b.IdRack = ? OR b.IdBoard IS NULL) ORDER BY Name, l.IdLogicLine")
            .arg(types),
        {idRack});
    while (q.next())
      lines.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                       q.value(4).toString(), q.value(6).toInt() != 0});
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "startup crosspoint lines not read:" << e.Message();
  }
  return lines;
}

std::unordered_map<int, THeaderLineState> HeaderLineStates(const QSqlDatabase& book) {
  std::unordered_map<int, THeaderLineState> states;
  try {
    // The first row of a line answers: unblocked before blocked, then the
    // higher codec, then the lower line style.
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT L.IdLogicLine, COALESCE(P.Blocked, 0) <> 0 AS Blk, "
                                               "COALESCE(P.Codec, 0) AS Cdc, K.LineStyle, COALESCE(P.BitRate, 0) "
                                               "FROM PLLayers L "
                                               "INNER JOIN PhysicLines P ON P.IdPhysicLine = L.IdPhysicLine "
                                               "INNER JOIN KernelPhysicalLine K "
                                               "ON K.IdKernelPhysicalLine = P.IdKernelLine "
                                               "ORDER BY 1, 2, 3 DESC, 4"));
    while (q.next()) {
      const int id = q.value(0).toInt();
      if (states.count(id)) continue;
      THeaderLineState s;
      const bool blocked = q.value(1).toInt() != 0;
      const int codec = q.value(2).toInt();
      const int style = q.value(3).toInt();
      const int bitRate = q.value(4).toInt();
      if (!q.value(3).isNull() && style >= 0 && style < 255) s.LineStyle = quint8(style);
      s.Unusable =
          blocked || (style == TzolXY::lsMultiplexer && codec == 0) || (style == TzolXY::lsData && bitRate == 0);
      states.emplace(id, s);
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "line states not read:" << e.Message();
  }
  return states;
}

std::vector<TStartupRow> StartupRows(const QSqlDatabase& book) {
  std::vector<TStartupRow> rows;
  QSqlQuery q = OpenSql(book, QStringLiteral("SELECT IdCrossPointCheck, InputLine, OutputLine, ConnectValue, "
                                             "ProtectValue, Gain, idMacroOnConn, idMacroOnDisc, InvertPhase "
                                             "FROM CrossPointsCheck ORDER BY IdCrossPointCheck"));
  while (q.next()) {
    TStartupRow r;
    r.IdCrossPointCheck = q.value(0).toInt();
    r.InputLine = q.value(1).toInt();
    r.OutputLine = q.value(2).toInt();
    r.ConnectValue = OptionalInt(q.value(3));
    r.ProtectValue = q.value(4).toInt();
    r.Gain = q.value(5).isNull() ? TCrossPanel::kDefaultGain : q.value(5).toInt();
    r.MacroOnConn = OptionalInt(q.value(6));
    r.MacroOnDisc = OptionalInt(q.value(7));
    r.InvertPhase = q.value(8).toInt() != 0;
    rows.push_back(r);
  }
  return rows;
}

TCellStatus PairCell(TzolXY& grid, int rowLine, int colLine) {
  if (rowLine != qint16(rowLine) || colLine != qint16(colLine)) return {};
  TCellStatus cell = grid.GetCellByLines(qint16(rowLine), qint16(colLine));
  if (!cell || !cell.IsInner()) return {};
  return cell;
}

void FinishGridBuild(TzolXY& grid, bool oldNoPaint) {
  grid.BuildLineIndex();
  grid.SetNoPaint(oldNoPaint);
  grid.SetAutoSize(true);
  grid.Repaint();
  grid.SetAutoSize(false);
}

TCellStatusList TakeSelectedCells(TzolXY& grid) {
  TCellStatusList cells;
  auto previous = grid.OnConnectSelectedCells;
  grid.OnConnectSelectedCells = [&cells](const TCellStatusList& taken) { cells = taken; };
  grid.TakeSelected();
  grid.OnConnectSelectedCells = previous;
  return cells;
}

// ---- TCrossPointsLogic -------------------------------------------------------

TCrossPointsLogic::TCrossPointsLogic(TdmBook& book, TzolXY& grid) : book_(book), grid_(grid) {}

void TCrossPointsLogic::Open() {
  frame_ = FirstXYFrame(book_.Book());
  BuildGrid();
  // A grid built again keeps its cells' states: it starts from nothing, so
  // that it shows exactly what is stored (each OK then shows only the
  // pairs it changed).
  Reload();
  grid_.SetPriority(kTakeAll);
  grid_.SetOverrideProtection(true);
  grid_.Repaint();
}

void TCrossPointsLogic::BuildGrid() {
  const QSqlDatabase db = book_.Book();
  const int rack = frame_ ? frame_->IdRack : -1;
  outputs_ = StartupLines(db, rack, true);
  inputs_ = StartupLines(db, rack, false);
  const auto states = HeaderLineStates(db);
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  grid_.SetColCount(int(outputs_.size()) + 1);
  grid_.SetRowCount(int(inputs_.size()) + 1);
  auto fill = [&](TCellStatus header, const TXYLogicLine& line, bool mixing) {
    header.SetCaption(line.Name);
    header.SetLineId(qint16(line.IdLogicLine));
    header.SetMixAllowed(mixing);
    const auto it = states.find(line.IdLogicLine);
    if (it != states.end()) {
      header.SetLineStyle(it->second.LineStyle);
      header.SetEnabled(!it->second.Unusable);
    }
  };
  for (size_t i = 0; i < outputs_.size(); ++i) fill(grid_.GetCell(int(i) + 1, 0), outputs_[i], outputs_[i].AllowMixing);
  for (size_t i = 0; i < inputs_.size(); ++i) fill(grid_.GetCell(0, int(i) + 1), inputs_[i], false);
  FinishGridBuild(grid_, oldNoPaint);
}

void TCrossPointsLogic::LoadStartupCrosspoints() {
  // Only the columns the grid shows, in table order (a later row of a pair
  // wins), read as the grid takes them: every OK reloads them all.
  std::optional<QSqlQuery> q;
  try {
    q = OpenSql(book_.Book(), QStringLiteral("SELECT InputLine, OutputLine, ConnectValue, ProtectValue, Gain "
                                             "FROM CrossPointsCheck ORDER BY IdCrossPointCheck"));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "startup crosspoints not read:" << e.Message();
    return;
  }
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  while (q->next()) {
    const int input = q->value(0).toInt();
    const int output = q->value(1).toInt();
    // Rows of lines that are not on this grid (another frame, a deleted
    // line, another type) have no cell and are left alone.
    TCellStatus cell = PairCell(grid_, input, output);
    if (!cell) continue;
    const QVariant gain = q->value(4);
    ShowStoredPair(cell, input, output, q->value(2).toInt(), q->value(3).toInt(),
                   gain.isNull() ? TCrossPanel::kDefaultGain : gain.toInt());
  }
  grid_.SetNoPaint(oldNoPaint);
}

void TCrossPointsLogic::ShowStoredPair(TCellStatus cell, int input, int output, int connect, int protect, int gain) {
  cell.SetConnected(connect > 0);
  grid_.SetConnectionByLines(qint16(input), qint16(output), false, connect > 0);
  cell.SetProtectPriority(protect == 0 ? -1 : protect);
  cell.SetConnectPriority(connect == 0 ? 255 : connect);
  cell.SetTag(quint8(gain));
}

void TCrossPointsLogic::CellClicked(int col, int row) {
  const TCellStatus column = grid_.GetCell(col, 0);
  if (column && !column.MixAllowed()) grid_.SelectInColumn(col, row);
}

bool TCrossPointsLogic::EditData(TCrossPanel& panel) const {
  const TCellStatusList cells = grid_.SelectedCells();
  if (cells.isEmpty()) return false;
  panel = TCrossPanel();
  const TCellStatus first = cells.first();
  const int input = grid_.GetRowLineId(first.Row());
  const int output = grid_.GetColLineId(first.Col());
  try {
    QSqlQuery q = OpenSql(book_.Book(),
                          QStringLiteral("SELECT ConnectValue, ProtectValue, Gain, idMacroOnConn, idMacroOnDisc, "
                                         "InvertPhase FROM CrossPointsCheck WHERE InputLine = ? AND OutputLine = ? "
                                         "ORDER BY IdCrossPointCheck LIMIT 1"),
                          {input, output});
    if (q.next()) {
      const int connect = q.value(0).toInt();
      const int protect = q.value(1).toInt();
      panel.ConnectTicked = connect != 0;
      if (panel.ConnectTicked) panel.ConnectPriority = connect;
      panel.ProtectTicked = protect != 0;
      if (panel.ProtectTicked) panel.ProtectPriority = protect;
      panel.Gain = q.value(2).isNull() ? TCrossPanel::kDefaultGain : q.value(2).toInt();
      panel.MacroOnConn = OptionalInt(q.value(3));
      panel.MacroOnDisc = OptionalInt(q.value(4));
      panel.InvertPhase = q.value(5).toInt() != 0;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "startup crosspoint not read:" << e.Message();
  }
  return true;
}

// The statements of one OK, prepared once, and what it has looked up.
struct TCrossPointsLogic::TSaveContext {
  explicit TSaveContext(const QSqlDatabase& db)
      : Find(db), Delete(db), Release(db), Insert(db), Update(db), UpdateKeep(db) {}
  static constexpr int kReleaseBatch = 500;
  void Prepare() {
    auto prepare = [](QSqlQuery& q, const QString& sql) {
      q.setForwardOnly(true);
      if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text());
    };
    prepare(Find, QStringLiteral("SELECT IdCrossPointCheck, OutputLine, ConnectValue FROM CrossPointsCheck "
                                 "WHERE InputLine = ? ORDER BY IdCrossPointCheck"));
    prepare(Delete, QStringLiteral("DELETE FROM CrossPointsCheck WHERE InputLine = ? AND OutputLine = ?"));
    prepare(Release, ReleaseSql(kReleaseBatch));
    prepare(Insert, QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, "
                                   "ProtectValue, InvertPhase, Gain, idMacroOnConn, idMacroOnDisc) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    prepare(Update, QStringLiteral("UPDATE CrossPointsCheck SET ConnectValue = ?, ProtectValue = ?, InvertPhase = ?, "
                                   "Gain = ?, idMacroOnConn = ?, idMacroOnDisc = ? WHERE IdCrossPointCheck = ?"));
    prepare(UpdateKeep, QStringLiteral("UPDATE CrossPointsCheck SET ProtectValue = ?, InvertPhase = ?, Gain = ?, "
                                       "idMacroOnConn = ?, idMacroOnDisc = ? WHERE IdCrossPointCheck = ?"));
  }
  // The stored rows of the pairs to save, read by input before any is
  // written: a pair's rows change only by its own save, and the releases
  // are written after every save.
  void ReadPairRows(const std::vector<std::pair<int, int>>& pairs) {
    std::unordered_map<int, std::vector<int>> outputsOf;
    for (const auto& [input, output] : pairs) outputsOf[input].push_back(output);
    for (const auto& [input, outputs] : outputsOf) {
      const std::unordered_set<int> wanted(outputs.begin(), outputs.end());
      Run(Find, {input});
      while (Find.next()) {
        const int output = Find.value(1).toInt();
        if (!wanted.count(output)) continue;
        TPairRows& rows = PairRows[PairKey(input, output)];
        if (rows.Count++ == 0) {
          rows.FirstId = Find.value(0).toInt();
          rows.FirstConnect = Find.value(2).toInt();
        }
      }
      Find.finish();
    }
  }
  static QString ReleaseSql(int ids) {
    QString marks = QStringLiteral("?");
    for (int i = 1; i < ids; ++i) marks += QStringLiteral(", ?");
    return QStringLiteral("UPDATE CrossPointsCheck SET ConnectValue = 0 WHERE IdCrossPointCheck IN (%1)").arg(marks);
  }
  static void Run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
  }
  // Releases every other row of the output (ConnectValue 0, written by
  // ReleasePending). The table has no index by output, so the rows a
  // release can still change (ConnectValue not 0) are read once per OK and
  // followed through its writes.
  void ReleaseOtherInputs(const QSqlDatabase& db, int output, int input) {
    if (!releasable) {
      releasable.emplace();
      QSqlQuery q = OpenSql(db, QStringLiteral("SELECT IdCrossPointCheck, OutputLine, InputLine FROM CrossPointsCheck "
                                               "WHERE ConnectValue IS NULL OR ConnectValue <> 0"));
      while (q.next()) (*releasable)[q.value(1).toInt()].push_back({q.value(0).toInt(), q.value(2).toInt()});
    }
    auto it = releasable->find(output);
    if (it == releasable->end()) return;
    auto& rows = it->second;
    for (auto row = rows.begin(); row != rows.end();) {
      if (row->second == input) {
        ++row;
        continue;
      }
      PendingRelease.insert(row->first);
      Released(row->second, output);
      row = rows.erase(row);
    }
  }
  // The releases, written together once every pair is saved (one
  // statement per batch of rows); a row that a later save writes its own
  // ConnectValue to leaves them, as that value is the one stored.
  void ReleasePending(const QSqlDatabase& db) {
    const std::vector<int> ids(PendingRelease.begin(), PendingRelease.end());
    for (size_t from = 0; from < ids.size(); from += kReleaseBatch) {
      const int count = int(std::min(ids.size() - from, size_t(kReleaseBatch)));
      QSqlQuery last(db);
      QSqlQuery& q = count == kReleaseBatch ? Release : last;
      if (&q == &last && !last.prepare(ReleaseSql(count))) throw EDatabaseError(last.lastError().text());
      for (int i = 0; i < count; ++i) q.bindValue(i, ids[from + size_t(i)]);
      if (!q.exec()) throw EDatabaseError(q.lastError().text());
    }
    PendingRelease.clear();
  }
  // What the pairs this OK changed now store, for the grid to show.
  void Shown(int input, int output, const TShownPair& pair) { ShownPairs[PairKey(input, output)] = pair; }
  // A pair's row released: it stores ConnectValue 0, the rest as it was.
  void Released(int input, int output) {
    const auto [it, added] = ShownPairs.try_emplace(PairKey(input, output), TShownPair{TShownPair::kReleased});
    if (!added && it->second.Kind == TShownPair::kStored) it->second.Connect = 0;
  }
  static quint64 PairKey(int input, int output) { return (quint64(quint32(input)) << 32) | quint32(output); }
  // A row written with a connect value: a later release may change it.
  void Written(int id, int output, int input, bool connectValueZero) {
    if (!releasable) return;
    auto& rows = (*releasable)[output];
    const auto row = std::find(rows.begin(), rows.end(), std::pair<int, int>(id, input));
    if (connectValueZero && row != rows.end()) rows.erase(row);
    if (!connectValueZero && row == rows.end()) rows.push_back({id, input});
  }
  QSqlQuery Find, Delete, Release, Insert, Update, UpdateKeep;
  std::unordered_set<int> PendingRelease;
  // The pairs to save with stored rows: the first row (the one a save
  // writes) and how many there are, by PairKey.
  struct TPairRows {
    int FirstId = -1;
    int FirstConnect = 0;
    int Count = 0;
  };
  std::unordered_map<quint64, TPairRows> PairRows;
  // Output -> (row id, input) of rows whose ConnectValue is not 0.
  std::optional<std::unordered_map<int, std::vector<std::pair<int, int>>>> releasable;
  const TCrossPanel* Panel = nullptr;
  // AllowMixing of every logic line, read at the first need.
  std::optional<std::unordered_map<int, bool>> MixingOf;
  std::unordered_map<int, int> ConnectedInColumn;
  // The pairs this OK changed, by PairKey; false when a pair written holds
  // more than one row, so that only reading every row tells what shows.
  std::unordered_map<quint64, TShownPair> ShownPairs;
  bool ShownPairsKnown = true;
};

bool TCrossPointsLogic::OutputAllowsMixing(TSaveContext& context, int output) {
  if (!context.MixingOf) {
    context.MixingOf.emplace();
    QSqlQuery q = OpenSql(book_.Book(), QStringLiteral("SELECT IdLogicLine, AllowMixing FROM LogicLines"));
    while (q.next()) context.MixingOf->emplace(q.value(0).toInt(), q.value(1).toInt() != 0);
  }
  // A line that is not there does not mix.
  const auto it = context.MixingOf->find(output);
  return it != context.MixingOf->end() && it->second;
}

bool TCrossPointsLogic::OtherInputConnected(TSaveContext& context, TCellStatus cell) {
  auto it = context.ConnectedInColumn.find(cell.Col());
  if (it == context.ConnectedInColumn.end()) {
    int count = 0;
    for (int r = 1; r < grid_.RowCount(); ++r)
      if (grid_.GetCell(cell.Col(), r).Connected()) ++count;
    it = context.ConnectedInColumn.emplace(cell.Col(), count).first;
  }
  return it->second - (cell.Connected() ? 1 : 0) > 0;
}

void TCrossPointsLogic::SaveStartupCrosspoint(TSaveContext& context, int input, int output, TCellStatus cell) {
  const TCrossPanel& panel = *context.Panel;
  if (panel.IsEmpty()) {
    TSaveContext::Run(context.Delete, {input, output});
    context.Shown(input, output, {TShownPair::kDeleted});
    return;
  }
  int id = -1;
  int storedConnect = 0;
  if (const auto rows = context.PairRows.find(TSaveContext::PairKey(input, output)); rows != context.PairRows.end()) {
    id = rows->second.FirstId;
    storedConnect = rows->second.FirstConnect;
    // A later row of the pair is the one the grid shows.
    if (rows->second.Count > 1) context.ShownPairsKnown = false;
  }

  // Whether ConnectValue is written, and with what.
  bool writeConnect = true;
  int connect = 0;
  if (panel.ConnectTicked) {
    const bool mixing = OutputAllowsMixing(context, output);
    if (!mixing && cell.Connected()) context.ReleaseOtherInputs(book_.Book(), output, input);
    // A cell that the click on another input of a one-source output
    // selected for release was released by that input's save: it stays
    // released rather than taking the panel's priority beside it.
    const bool released = !mixing && cell.MarkedForRelease() && !cell.Connected();
    connect = released ? 0 : panel.ConnectPriority;
  } else {
    writeConnect = cell.Connected() || OutputAllowsMixing(context, output) || !OtherInputConnected(context, cell);
  }
  const QVariant protect = panel.ProtectTicked ? panel.ProtectPriority : 0;
  const QVariant phase = SqlBool(panel.InvertPhase);
  const QVariant onConn = Nullable(panel.MacroOnConn);
  const QVariant onDisc = Nullable(panel.MacroOnDisc);
  if (id < 0) {
    TSaveContext::Run(context.Insert,
                      {input, output, writeConnect ? QVariant(connect) : QVariant(QMetaType(QMetaType::Int)), protect,
                       phase, panel.Gain, onConn, onDisc});
    if (writeConnect) context.Written(context.Insert.lastInsertId().toInt(), output, input, connect == 0);
  } else if (writeConnect) {
    TSaveContext::Run(context.Update, {connect, protect, phase, panel.Gain, onConn, onDisc, id});
    context.PendingRelease.erase(id);
    context.Written(id, output, input, connect == 0);
  } else {
    TSaveContext::Run(context.UpdateKeep, {protect, phase, panel.Gain, onConn, onDisc, id});
  }
  // A row without a written ConnectValue keeps the stored one (none on a
  // new row).
  const int shownConnect = writeConnect ? connect : (id < 0 ? 0 : storedConnect);
  context.Shown(input, output,
                {TShownPair::kStored, shownConnect, panel.ProtectTicked ? panel.ProtectPriority : 0, panel.Gain});
}

bool TCrossPointsLogic::Ok(const TCrossPanel& panel, QString& error, const std::function<void(int, int)>& progress) {
  const TCellStatusList cells = TakeSelectedCells(grid_);

  bool ok = true;
  const QSqlDatabase db = book_.Book();
  TSaveContext context(db);
  if (!cells.isEmpty()) {
    ok = InBookTransaction(
        db,
        [&] {
          context.Prepare();
          context.Panel = &panel;
          const int total = int(cells.size());
          std::vector<std::pair<int, int>> pairs;
          for (const TCellStatus& cell : cells)
            pairs.emplace_back(grid_.GetRowLineId(cell.Row()), grid_.GetColLineId(cell.Col()));
          if (!panel.IsEmpty()) context.ReadPairRows(pairs);
          for (int i = 0; i < total; ++i) {
            if (progress) progress(i, total);
            SaveStartupCrosspoint(context, pairs[size_t(i)].first, pairs[size_t(i)].second, cells[i]);
          }
          context.ReleasePending(db);
          if (progress) progress(total, total);
        },
        error);
  }
  // The grid showed what was stored before the take; after a save that
  // wrote what it knows, only the pairs it changed need showing again. A
  // failed save (rolled back, the take's toggles on the grid) or a pair of
  // several rows needs every stored row read.
  if (ok && context.ShownPairsKnown && !grid_.IsDown())
    ShowSaved(context);
  else
    Reload();
  return ok;
}

void TCrossPointsLogic::ShowSaved(const TSaveContext& context) {
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  for (const auto& [key, pair] : context.ShownPairs) {
    const int input = int(qint32(key >> 32));
    const int output = int(qint32(quint32(key)));
    TCellStatus cell = PairCell(grid_, input, output);
    if (!cell) continue;
    if (pair.Kind == TShownPair::kStored) {
      ShowStoredPair(cell, input, output, pair.Connect, pair.Protect, pair.Gain);
      continue;
    }
    // Without its row the cell is neither connected nor protected; a
    // released row keeps its protection and gain.
    cell.SetConnected(false);
    grid_.SetConnectionByLines(qint16(input), qint16(output), false, false);
    if (pair.Kind == TShownPair::kDeleted)
      cell.SetProtectPriority(-1);
    else
      cell.SetConnectPriority(255);
  }
  grid_.SetNoPaint(oldNoPaint);
  grid_.Repaint();
}

void TCrossPointsLogic::Reload() {
  grid_.ClearConnections();
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  grid_.UnprotectAll();
  grid_.SetNoPaint(oldNoPaint);
  LoadStartupCrosspoints();
  grid_.Repaint();
}

}  // namespace talmaro
