// The rules of the transport router crosspoints: sources and destinations
// by card model and transport router option, loading and saving the pairs.

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uRouterCrosspoints.h"

namespace talmaro {

namespace {

constexpr int kTakeAll = 1000;

// Pairs of two physical lines; rows whose normal line is a logic line are
// another kind of crosspoint.
const QString kPhysicalPairs = QStringLiteral("COALESCE(IO, 0) = 0");

}  // namespace

// Gives the grid its rows (sources) or columns (destinations). A rack id of -1, used when the book
// has no frame, matches no ordinary rack, which leaves the boards whose IdRack is NULL.
std::vector<TRouterLine> RouterLines(const QSqlDatabase& book, int idRack, bool destinations) {
  const QString select = QStringLiteral(
      "SELECT P.IdPhysicLine, P.IOType, P.Alias, P.Name FROM PhysicLines P "
      "INNER JOIN KernelPhysicalLine K ON K.IdKernelPhysicalLine = P.IdKernelLine "
      "INNER JOIN Board B ON B.IdBoard = K.IdBoard ");
  const QString frame = QStringLiteral("((B.IdRack = ?) OR (B.IdRack IS NULL))");
  QString sql;
  QVariantList values;
  if (destinations) {
    // Two selects joined by UNION, one per card table, each with its own rack placeholder; hence
    // the rack id is bound twice. UNION also drops duplicate rows. ORDER BY 4, 1 sorts the
    // combined result by column position, Name and then IdPhysicLine. An option that is NULL
    // counts as switched off.
    sql = select + QStringLiteral("INNER JOIN QX413 Q ON Q.IdBoard = B.IdBoard WHERE ") + frame +
          QStringLiteral(" AND COALESCE(Q.TransportRouter, 0) <> 0 UNION ") + select +
          QStringLiteral("INNER JOIN QXMADI M ON M.IdBoard = B.IdBoard WHERE ") + frame +
          QStringLiteral(" AND COALESCE(M.TransportRouter, 0) <> 0 ORDER BY 4, 1");
    values = {idRack, idRack};
  } else {
    sql = select + QStringLiteral("WHERE ") + frame +
          QStringLiteral(" AND NOT B.BoardModel IN (11, 12, 13, 225, 226) ORDER BY P.Name, P.IdPhysicLine");
    values = {idRack};
  }
  std::vector<TRouterLine> lines;
  // A read error is logged and not passed on, so the grid is then built without these lines.
  try {
    QSqlQuery q = OpenSql(book, sql, values);
    while (q.next())
      lines.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "transport router lines not read:" << e.Message();
  }
  return lines;
}

// Unlike RouterLines, this lets a database error through; LoadTransportCrosspoints catches it. A
// NULL in IO counts as 0, so such a row is a physical pair too.
std::vector<TTransportPair> TransportPairs(const QSqlDatabase& book) {
  std::vector<TTransportPair> pairs;
  QSqlQuery q = OpenSql(book, QStringLiteral("SELECT NormalLine, TransLine FROM TransportCrosspoints WHERE ") +
                                  kPhysicalPairs + QStringLiteral(" ORDER BY IdTransCross"));
  while (q.next()) pairs.push_back({q.value(0).toInt(), q.value(1).toInt()});
  return pairs;
}

// ---- TRouterCrosspointsLogic -------------------------------------------------

TRouterCrosspointsLogic::TRouterCrosspointsLogic(TdmBook& book, TzolXY& grid) : book_(book), grid_(grid) {}

// The headers must be built before the pairs are loaded, because a pair finds its cell by the line
// ids.
void TRouterCrosspointsLogic::Open() {
  const std::vector<TXYFrame> frames = XYFrames(book_.Book());
  idRack_ = frames.empty() ? -1 : frames.front().IdRack;
  BuildGrid();
  LoadTransportCrosspoints();
  grid_.SetPriority(kTakeAll);
  grid_.SetOverrideProtection(true);
  grid_.Repaint();
}

void TRouterCrosspointsLogic::SetFrame(int idRack) {
  grid_.ClearConnections();
  // The emptied selection is taken: nothing is handed over, nothing saved.
  grid_.TakeSelected();
  idRack_ = idRack;
  BuildGrid();
  LoadTransportCrosspoints();
  grid_.Repaint();
}

// Row 0 and column 0 hold the headers, so 3 destinations and 5 sources make 4 columns and 6 rows,
// and line i of a list sits at i + 1. Painting is off meanwhile; the former state is handed to
// FinishGridBuild.
void TRouterCrosspointsLogic::BuildGrid() {
  const QSqlDatabase db = book_.Book();
  sources_ = RouterLines(db, idRack_, false);
  destinations_ = RouterLines(db, idRack_, true);
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  grid_.SetColCount(int(destinations_.size()) + 1);
  grid_.SetRowCount(int(sources_.size()) + 1);
  for (size_t i = 0; i < destinations_.size(); ++i) {
    TCellStatus h = grid_.GetCell(int(i) + 1, 0);
    h.SetCaption(destinations_[i].Name);
    h.SetLineId(qint16(destinations_[i].IdPhysicLine));
    h.SetMixAllowed(true);
  }
  for (size_t i = 0; i < sources_.size(); ++i) {
    TCellStatus h = grid_.GetCell(0, int(i) + 1);
    h.SetCaption(sources_[i].Name);
    h.SetLineId(qint16(sources_[i].IdPhysicLine));
    h.SetMixAllowed(false);
  }
  FinishGridBuild(grid_, oldNoPaint);
}

// Only adds connections and clears none, so callers empty or rebuild the grid first. On a read
// error it returns before painting is switched off, leaving the grid without stored pairs.
void TRouterCrosspointsLogic::LoadTransportCrosspoints() {
  std::vector<TTransportPair> pairs;
  try {
    pairs = TransportPairs(book_.Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "transport crosspoints not read:" << e.Message();
    return;
  }
  // The former state is put back at the end rather than plain false, so a caller that had painting
  // off keeps it off.
  const bool oldNoPaint = grid_.NoPaint();
  grid_.SetNoPaint(true);
  for (const TTransportPair& p : pairs) {
    // Pairs of another frame or of lines gone have no cell.
    TCellStatus cell = PairCell(grid_, p.NormalLine, p.TransLine);
    if (!cell) continue;
    cell.SetConnected(true);
    grid_.SetConnectionByLines(qint16(p.NormalLine), qint16(p.TransLine), false, true);
  }
  grid_.SetNoPaint(oldNoPaint);
}

// Each taken cell carries the wanted state, which is compared with the table. With nothing
// selected no transaction is opened and the result is true, but the grid is still reloaded.
bool TRouterCrosspointsLogic::Ok(QString& error, const std::function<void(int, int)>& progress) {
  const TCellStatusList cells = TakeSelectedCells(grid_);

  bool ok = true;
  if (!cells.isEmpty()) {
    const QSqlDatabase db = book_.Book();
    ok = InBookTransaction(
        db,
        [&] {
          QSqlQuery find(db), insert(db), remove(db);
          // QSqlQuery reports failure by return value. These helpers turn it into an exception, so
          // that one failed statement abandons the whole batch.
          auto prepare = [](QSqlQuery& q, const QString& sql) {
            if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text());
          };
          auto run = [](QSqlQuery& q, const QVariantList& values) {
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
            if (!q.exec()) throw EDatabaseError(q.lastError().text());
          };
          prepare(find, QStringLiteral("SELECT count(*) FROM TransportCrosspoints WHERE NormalLine = ? AND "
                                       "TransLine = ? AND ") +
                            kPhysicalPairs);
          prepare(insert, QStringLiteral("INSERT INTO TransportCrosspoints (NormalLine, TransLine) VALUES (?, ?)"));
          prepare(remove, QStringLiteral("DELETE FROM TransportCrosspoints WHERE NormalLine = ? AND TransLine = ? "
                                         "AND ") +
                              kPhysicalPairs);
          const int total = int(cells.size());
          for (int i = 0; i < total; ++i) {
            // For 3 cells this reports 0, 1 and 2 of 3; the call after the loop reports 3 of 3.
            if (progress) progress(i, total);
            const TCellStatus cell = cells[i];
            const int normal = grid_.GetRowLineId(cell.Row());
            const int trans = grid_.GetColLineId(cell.Col());
            run(find, {normal, trans});
            const bool stored = find.next() && find.value(0).toInt() > 0;
            // Releases the SELECT, so that it is not left active while the same table is written
            // or the transaction ends.
            find.finish();
            // Writes only on a difference: not stored but connected inserts a row, stored but not
            // connected deletes it, and agreement does nothing. The delete goes by the line pair,
            // so if the pair was stored twice both rows go.
            if (!stored && cell.Connected())
              run(insert, {normal, trans});
            else if (stored && !cell.Connected())
              run(remove, {normal, trans});
          }
          if (progress) progress(total, total);
        },
        error);
  }
  Reload();
  return ok;
}

// Keeps the headers and refreshes just the connections. Clearing comes first, since loading would
// otherwise leave a deleted pair connected.
void TRouterCrosspointsLogic::Reload() {
  grid_.ClearConnections();
  LoadTransportCrosspoints();
  grid_.Repaint();
}

}  // namespace talmaro
