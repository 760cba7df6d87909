/*
 * Connects the logical crosspoint grid with the live model and the book. The book gives the line
 * ids and their order, the model gives each line's data, and the headers then carry the hardware
 * ids by which crosspoints and notifications find their cells. Headers must therefore be loaded
 * before LoadCrosspoints, which also needs Ready set. Takes and protections go the other way:
 * cells are turned into line ids, then into records that the model sends. Without a live model,
 * headers stay unfilled and nothing is sent.
 */
#include "control/views/LogicalXY.h"

#include <QFontMetrics>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"

namespace talmaro {

namespace {

constexpr int kHeaderMin = 140;
// The length of a logic line's name field.
constexpr int kNameChars = 30;
// Both are values of a line's LogicLineType, which the headers carry as their line type.
constexpr int kTestLine = 9;
constexpr int kConferenceLine = 4;

// The switch byte of each DSP item in a parameter block (tag order; the
// compressor and DLP share byte 3 and are told apart by byte 45).
constexpr std::array<int, 10> kSwitchByte{-1, 0, 3, 9, 15, 20, 25, 29, 42, 3};

}  // namespace

TLogicalXY::TLogicalXY(TzolXY& grid, TdmLVCStatus* live, QSqlDatabase book)
    : grid_(grid), live_(live), book_(std::move(book)) {}

// Looks a line up by hardware id, while the book's rows go through FindLogicLine with the logic
// line id; the two ids must not be mixed. The answer may be null, so callers test it.
TLVCLogicItem* TLogicalXY::Item(int hwId, bool isInput) const {
  return live_ ? live_->GetLogicItem(hwId, isInput) : nullptr;
}

// --- the book's line rows ---------------------------------------------------------------------

QList<int> TLogicalXY::ReadLines(bool inputs) const {
  QList<int> out;
  if (!book_.isOpen()) return out;
  try {
    QSqlQuery q = OpenSql(book_,
                          inputs ? QStringLiteral("SELECT Input FROM XYSource WHERE IdForm = ? ORDER BY Id")
                                 : QStringLiteral("SELECT Output FROM XYDestination WHERE IdForm = ? ORDER BY Id"),
                          {FormId});
    while (q.next()) out << q.value(0).toInt();
  } catch (const EDatabaseError& e) {
    qCWarning(lcViews) << "the lines of XY view" << FormId << "were not read:" << e.Message();
    // Rows read before the failure are dropped, so callers get the whole list or an empty one.
    out.clear();
  }
  return out;
}

bool TLogicalXY::WriteLines(const QList<TXYLine>& inputs, const QList<TXYLine>& outputs) {
  // A QSqlDatabase copy shares the same connection, so this const-free handle runs the transaction
  // on the book itself.
  QSqlDatabase db = book_;
  if (!db.isOpen() || !db.transaction()) {
    qCWarning(lcViews) << "the lines of XY view" << FormId << "were not saved: no transaction" << db.lastError().text();
    return false;
  }
  try {
    ExecSql(db, QStringLiteral("DELETE FROM XYSource WHERE IdForm = ?"), {FormId});
    ExecSql(db, QStringLiteral("DELETE FROM XYDestination WHERE IdForm = ?"), {FormId});
    // Ids are given anew from 1 in list order, separately for inputs and outputs; ReadLines sorts
    // by them, which is how the chosen order survives.
    int id = 0;
    for (const TXYLine& line : inputs)
      ExecSql(db, QStringLiteral("INSERT INTO XYSource (IdForm, Id, Input) VALUES (?, ?, ?)"),
              {FormId, ++id, line.IdLogicLine});
    id = 0;
    for (const TXYLine& line : outputs)
      ExecSql(db, QStringLiteral("INSERT INTO XYDestination (IdForm, Id, Output) VALUES (?, ?, ?)"),
              {FormId, ++id, line.IdLogicLine});
    // A failed commit is thrown as well, so that it takes the same rollback and log path as a
    // failed statement.
    if (!db.commit()) throw EDatabaseError(db.lastError().text());
  } catch (const EDatabaseError& e) {
    db.rollback();
    qCWarning(lcViews) << "the lines of XY view" << FormId << "were not saved:" << e.Message();
    return false;
  }
  return true;
}

QList<TXYLine> TLogicalXY::CurrentLines(bool inputs) const {
  QList<TXYLine> out;
  if (!live_) return out;
  for (int id : ReadLines(inputs)) {
    const TLVCLogicItem* item = live_->FindLogicLine(id, inputs);
    if (!item || (ProfileAllowed && !ProfileAllowed(item->IdAccessProfile))) continue;
    out << TXYLine{item->IdLogicLine, item->Name, item->Alias, item->IdAccessProfile};
  }
  return out;
}

// --- headers ------------------------------------------------------------------------------------

bool TLogicalXY::LineUsable(const TLVCLogicItem& item) {
  // One physical line that passes is enough; a line with no current layers is not usable.
  for (int i = 0; i < item.CurrentLayers.Count(); ++i) {
    const TLVCPhysicItem* p = item.CurrentLayers.GetPhysicItem(i);
    if (!p || !p->Enabled) continue;
    if (item.LineStyle == TzolXY::lsData) {
      if (p->BitRate > 0) return true;
    } else if (item.LineStyle == TzolXY::lsMultiplexer) {
      if (p->Codec != 0) return true;
    } else {
      return true;
    }
  }
  return false;
}

void TLogicalXY::FillHeaders(bool columns, bool onlyMultiplexers, int& widest) {
  const QFontMetrics metrics(grid_.font());
  int next = 1;
  // Columns are outputs and rows are inputs, so the flag is inverted for the book and for the
  // model.
  for (int id : ReadLines(!columns)) {
    const TLVCLogicItem* item = live_ ? live_->FindLogicLine(id, !columns) : nullptr;
    if (!item || (ProfileAllowed && !ProfileAllowed(item->IdAccessProfile))) continue;
    // The position moves on only for lines that are shown, so a hidden one leaves no gap: with
    // three rows of which the second is refused, the first gets position 1 and the third position
    // 2. A refresh finds the same headers only because it filters the same way.
    const int pos = next++;
    // The book may have gained rows since the grid was sized; those beyond the grid are left out.
    if (pos >= (columns ? grid_.ColCount() : grid_.RowCount())) break;
    TCellStatus h = columns ? grid_.GetCell(pos, 0) : grid_.GetCell(0, pos);
    // A test line on the input side counts as usable even without a usable physical line.
    const bool usable = LineUsable(*item) || (!columns && item->IsTestLine());
    // The header is as wide as its name, up to the name field's length: a
    // longer name (none that the book holds) is drawn elided.
    widest = std::max(widest, metrics.horizontalAdvance(item->Name.left(kNameChars)));
    // The width is measured before this point, so a refresh still sizes the headers by all shown
    // lines, though it changes only multiplexer headers.
    if (onlyMultiplexers) {
      if (h.LineStyle() == TzolXY::lsMultiplexer) h.SetEnabled(usable);
      continue;
    }
    h.SetCaption(item->Name);
    h.SetLineId(qint16(item->HardwareId));
    h.SetLineRef(item->IdLogicLine);
    h.SetMixAllowed(columns && item->AllowMixing);
    h.SetMark(!columns && item->HasActiveProcess());
    // A negative style would wrap to a large number in quint8, so it becomes lsNone.
    h.SetLineStyle(item->LineStyle < 0 ? TzolXY::lsNone : quint8(item->LineStyle));
    h.SetLineType(quint8(item->LogicLineType));
    h.SetEnabled(usable);
  }
}

void TLogicalXY::ApplySizes(int widestOutput, int widestInput) {
  // Output names set the height of the header row and input names the width of the header column.
  // With a factor of 30, a widest name of 100 gives 130 and is raised to 140, while 150 gives 180.
  if (AutosizeRows) grid_.SetFirstRowSize(std::max(widestOutput + RowFactor, kHeaderMin));
  if (AutosizeCols) grid_.SetFirstColSize(std::max(widestInput + ColFactor, kHeaderMin));
  // The index is built only after the headers have received their line ids.
  grid_.BuildLineIndex();
  // Auto size is on for this one repaint only.
  grid_.SetAutoSize(true);
  grid_.RepaintVisible();
  grid_.SetAutoSize(false);
}

void TLogicalXY::LoadLineHeaders() {
  // The extra column and row hold the headers: 3 outputs give 4 columns. All book rows are
  // counted, so lines hidden from the user leave unfilled positions at the end.
  grid_.SetColCount(int(ReadLines(false).size()) + 1);
  grid_.SetRowCount(int(ReadLines(true).size()) + 1);
  int widestOutput = 0, widestInput = 0;
  FillHeaders(true, false, widestOutput);
  FillHeaders(false, false, widestInput);
  ApplySizes(widestOutput, widestInput);
}

void TLogicalXY::RefreshLineHeaders() {
  int widestOutput = 0, widestInput = 0;
  FillHeaders(true, true, widestOutput);
  FillHeaders(false, true, widestInput);
  ApplySizes(widestOutput, widestInput);
}

void TLogicalXY::LoadCrosspoints() {
  if (!Ready || !live_) return;
  // Ready is lowered during the load, so a nested call returns at once; it is raised again before
  // the final repaint.
  Ready = false;
  ++ReloadCount;
  TCrossPointList& list = live_->CrossPoints();
  for (int i = 0; i < list.Count(); ++i) {
    const TCrossPoint* cp = list.Items(i);
    const qint16 in = qint16(cp->InputLine), out = qint16(cp->OutputLine);
    grid_.SetConnectionByLines(in, out, false, cp->HasPhysicalConnection());
    grid_.SetConnectPriorityByLines(in, out, cp->ConnectPriority);
    grid_.SetProtectByLines(in, out, cp->ProtectPriority);
  }
  Ready = true;
  grid_.Repaint();
}

// --- notifications ---------------------------------------------------------------------------------

void TLogicalXY::CrosspointChanged(int input, int output, bool connected) {
  // A column that does not mix has one source only, and the third argument says so; the full load
  // passes false for every crosspoint. An output that is not in the grid gives an empty header and
  // also false.
  TCellStatus column = grid_.GetHeaderByLine(qint16(output), true);
  grid_.SetConnectionByLines(qint16(input), qint16(output), column && !column.MixAllowed(), connected);
}

void TLogicalXY::ConnectPriorityChanged(int input, int output, int priority) {
  grid_.SetConnectPriorityByLines(qint16(input), qint16(output), priority);
}

void TLogicalXY::ProtectChanged(int input, int output, int protectPriority) {
  grid_.SetProtectByLines(qint16(input), qint16(output), protectPriority);
}

void TLogicalXY::SetLineState(int input, bool flag) {
  // A line that the grid does not show has no header, and the notification is dropped.
  if (TCellStatus h = grid_.GetHeaderByLine(qint16(input), false)) h.SetMark(flag);
}

// --- choosing, take and protect ----------------------------------------------------------------------

QString TLogicalXY::CellClicked(const TCellStatus& cell) {
  if (!cell || !cell.IsInner()) return {};
  TCellStatus column = grid_.GetCell(cell.Col(), 0);
  if (column && !column.MixAllowed()) {
    // A result other than 0 is the row of the source that keeps the column; row 0 is the header,
    // so 0 can mean that the choice stands.
    if (const int row = grid_.SelectInColumn(cell.Col(), cell.Row())) {
      const TCellStatus source = grid_.GetCell(cell.Col(), row);
      // With a grid priority of 3, a source connected at 5 is reported as higher priority, and one
      // at 3 or below as protected.
      const QString text = source.ConnectPriority() > grid_.Priority()
                               ? Translate(QStringLiteral("%1 takes one source only, and its source %2 has a higher "
                                                          "priority."))
                               : Translate(QStringLiteral("%1 takes one source only, and its source %2 is protected."));
      return text.arg(column.Caption(), grid_.GetCell(0, row).Caption());
    }
  }
  // A connection made with a higher priority cannot be chosen at all.
  if (!cell.Selected() && cell.Connected() && cell.ConnectPriority() > grid_.Priority())
    return Translate(QStringLiteral("The connection of %1 to %2 has a higher priority."))
        .arg(grid_.GetCell(0, cell.Row()).Caption(), column.Caption());
  return {};
}

QString TLogicalXY::TakeRefusals() const {
  QStringList refused;
  for (const TCellStatus& cell : grid_.SelectedCells()) {
    const int protection = cell.ProtectPriority();
    // A negative value means no protection. With protection 4 and the override on, priorities 4
    // and 5 pass and 3 is refused; without the override any protection refuses.
    if (protection < 0 || (grid_.OverrideProtection() && grid_.Priority() >= protection)) continue;
    refused << Translate(QStringLiteral("The connection of %1 to %2 is protected."))
                   .arg(grid_.GetCell(0, cell.Row()).Caption(), grid_.GetCell(cell.Col(), 0).Caption());
  }
  return refused.join(QLatin1Char(' '));
}

void TLogicalXY::Diagonal() {
  // The shorter side ends the diagonal: 5 rows and 9 columns, headers included, give the cells 1
  // to 4.
  const int n = std::min(grid_.RowCount(), grid_.ColCount());
  for (int i = 1; i < n; ++i) {
    grid_.SetFocusedCell(i, i);
    grid_.Select(grid_.GetCell(i, i), false);
    // Settles the column as a click does, but the answer is ignored, so a source that stays is not
    // reported here.
    grid_.SelectInColumn(i, i);
  }
}

// Each cell arrives with the wanted state in Connected(): true asks for a connection, false for
// its release. Records are gathered for all cells and sent in one call at the end, so the result
// stands for the whole take.
bool TLogicalXY::ConnectSelectedCells(const TCellStatusList& cells) {
  if (!live_) return false;
  if (live_->RefusesCommand("the take of the XY view")) {
    // Nothing goes out: the cells show again what the model holds.
    for (const TCellStatus& cell : cells) grid_.SetCellConnected(cell.Col(), cell.Row(), false, !cell.Connected());
    Refusal = TLogicTake::NotConnectedText();
    return false;
  }
  QList<QByteArray> entries;
  int done = 0;
  for (const TCellStatus& cell : cells) {
    const int input = grid_.GetRowLineId(cell.Row());
    const int output = grid_.GetColLineId(cell.Col());
    if (cell.Connected()) {
      // A conference line joins one partner at a time: its current ones go.
      const TLVCLogicItem* in = Item(input, true);
      const TLVCLogicItem* out = Item(output, false);
      // Releases are queued before the new connection. If conference input 5 is joined to 12 and
      // the take asks for 14, the entry releasing 5 and 12 comes first, then the one joining 5 and
      // 14; partners held by a conference output are released likewise.
      if (in && in->LogicLineType == kConferenceLine)
        for (int other : live_->CrossPoints().GetPartners(input, true)) {
          QByteArray text;
          live_->AddConnectRecords(input, other, text, false);
          if (!text.isEmpty()) entries << text;
        }
      if (out && out->LogicLineType == kConferenceLine)
        for (int other : live_->CrossPoints().GetPartners(output, false)) {
          QByteArray text;
          live_->AddConnectRecords(other, output, text, false);
          if (!text.isEmpty()) entries << text;
        }
    }
    QByteArray text;
    live_->AddConnectRecords(input, output, text, cell.Connected());
    if (!text.isEmpty()) {
      entries << text;
    } else {
      qCInfo(lcViews) << "no layer pair joins input" << input << "and output" << output << "; nothing sent";
      // No notification can follow when nothing is sent, so the cell is cleared here.
      if (ConnectedMode) grid_.SetCellConnected(cell.Col(), cell.Row(), false, false);
    }
    if (Progress) Progress(++done, int(cells.size()));
  }
  const bool sent = live_->SendCrosspoints(entries);
  if (!sent) qCWarning(lcViews) << "the crosspoints of the XY view were not sent";
  // The loop counts from 1, so a done value of 0 tells the receiver that the work is over.
  if (Progress) Progress(0, int(cells.size()));
  return sent;
}

bool TLogicalXY::ProtectSelectedCells(const TCellStatusList& cells) {
  if (!live_) return false;
  QByteArray records;
  int done = 0;
  for (const TCellStatus& cell : cells) {
    const int input = grid_.GetRowLineId(cell.Row());
    const int output = grid_.GetColLineId(cell.Col());
    // An unprotected cell holds a negative priority, which is sent as 0.
    const int priority = std::max(cell.ProtectPriority(), 0);
    records += HexText(input, 4) + HexText(output, 4) + HexText(priority, 2);
    const TLVCLogicItem* in = Item(input, true);
    const TLVCLogicItem* out = Item(output, false);
    // Two conference lines are joined both ways; the reverse pair is
    // protected alike.
    if (in && out && in->LogicLineType == kConferenceLine && out->LogicLineType == kConferenceLine)
      records += HexText(out->PartnerId, 4) + HexText(in->PartnerId, 4) + HexText(priority, 2);
    if (Progress) Progress(++done, int(cells.size()));
  }
  // With no cells there are no records, and that counts as success without a call to the model.
  const bool sent = records.isEmpty() || live_->SendProtections(records);
  if (!sent) qCWarning(lcViews) << "the protections of the XY view were not sent";
  if (Progress) Progress(0, int(cells.size()));
  return sent;
}

// --- the context menu ------------------------------------------------------------------------------------

TXYMenuState TLogicalXY::MenuState(int col, int row) const {
  TXYMenuState m;
  m.EditOutputLabel = col != 0;
  m.EditInputLabel = row != 0;
  // The member is a reference, so this const method can still call the grid's non-const methods
  // through it.
  TzolXY& grid = grid_;
  const TCellStatus colHeader = grid.GetCell(col, 0);
  const TCellStatus rowHeader = grid.GetCell(0, row);
  const auto isData = [](const TCellStatus& h) { return h && h.LineStyle() == TzolXY::lsData; };
  // An inner cell stands for a pair of lines and gets the physical view; a header cell stands for
  // one line and gets the title, the layer configuration and the VU item instead.
  if (col > 0 && row > 0) {
    m.PhysicXY = true;
  } else {
    const TCellStatus h = grid.GetCell(col, row);
    m.TitleVisible = true;
    m.Title = h ? h.Caption() : QString();
    const quint8 style = h ? h.LineStyle() : TzolXY::lsNone;
    if (style == TzolXY::lsMultiplexer) {
      m.LayerCfgVisible = true;
      m.LayerCfgCaption = QStringLiteral("Config Physic Layer ...");
    } else if (style == TzolXY::lsData) {
      m.LayerCfgVisible = true;
      m.LayerCfgCaption = QStringLiteral("Config Bandwidth ...");
    }
    // Without a bound MayViewVUs the right is taken as given; a data line never offers the meters.
    m.ViewVUs = (!MayViewVUs || MayViewVUs()) && style != TzolXY::lsData;
  }
  // An empty header does not count as data, so on a header cell only that line's own style
  // decides.
  m.GainControl = !isData(colHeader) && !isData(rowHeader);
  if (col == 0 && row > 0 && rowHeader) {
    const quint8 style = rowHeader.LineStyle();
    const bool plain = style != TzolXY::lsMultiplexer && style != TzolXY::lsData;
    m.LayerProcesses = plain && Item(rowHeader.LineId(), true) != nullptr;
    if (plain) {
      const bool test = rowHeader.LineType() == kTestLine;
      m.Dsp[deTest] = test;
      // Tag 6, the pitch, is left out and so stays hidden on every line.
      for (int tag : {2, 3, 4, 5, 7, 8, 9}) m.Dsp[size_t(tag)] = !test;
    }
  }
  return m;
}

QList<TXYLayerItem> TLogicalXY::LayerItems(int row) const {
  QList<TXYLayerItem> out;
  if (row <= 0) return out;
  const TLVCLogicItem* item = Item(grid_.GetRowLineId(row), true);
  if (!item) return out;
  // The TDM position goes along with the name because DspChecks and EditDsp pick a physical line
  // by it.
  for (int i = 0; i < item->CurrentLayers.Count(); ++i)
    if (const TLVCPhysicItem* p = item->CurrentLayers.GetPhysicItem(i)) out << TXYLayerItem{p->Name, p->TdmPos};
  return out;
}

std::array<bool, 10> TLogicalXY::DspChecks(int row, int tdm) const {
  std::array<bool, 10> checks{};
  const TLVCLogicItem* item = row > 0 ? Item(grid_.GetRowLineId(row), true) : nullptr;
  if (!item) return checks;
  for (int i = 0; i < item->CurrentLayers.Count(); ++i) {
    const TLVCPhysicItem* p = item->CurrentLayers.GetPhysicItem(i);
    // Lines without audio processing or a parameter block add nothing. With -1 the marks of all
    // remaining lines are combined, so an item is checked as soon as one line has it on.
    if (!p || !p->DoAudioProcess || !p->DSPStream || (tdm != -1 && p->TdmPos != tdm)) continue;
    const TDSPStream& s = *p->DSPStream;
    // The compressor is skipped here because its switch alone does not tell which of two items to
    // check. Below, byte 3 set with byte 45 at 0 checks tag 2, and with byte 45 set it checks tag
    // 9.
    for (int tag = 1; tag <= 8; ++tag)
      if (tag != deCompLimiter && s.GetByte(kSwitchByte[size_t(tag)]) != 0) checks[size_t(tag)] = true;
    if (s.GetByte(3) != 0) checks[s.GetByte(45) != 0 ? 9 : size_t(deCompLimiter)] = true;
  }
  return checks;
}

bool TLogicalXY::GainControl(int col, int row, QString& error) {
  // A side left at -1 tells the editor that only the other line is meant: column 3 in row 0 gives
  // (-1, output of column 3), the output gain.
  int input = -1, output = -1;
  if (col > 0 && row > 0) {
    if (!grid_.GetCell(col, row).Connected()) {
      error = Translate(QStringLiteral("The crosspoint is not connected"));
      return false;
    }
    input = grid_.GetRowLineId(row);
    output = grid_.GetColLineId(col);
  } else if (col == 0 && row > 0) {
    input = grid_.GetRowLineId(row);
  } else {
    output = grid_.GetColLineId(col);
  }
  if (!Editors.ShowGainControl) {
    qCInfo(lcViews) << "no gain editor is available for" << input << output;
    // A missing editor is only logged; false is kept for the case where error holds a text to
    // show.
    return true;
  }
  Editors.ShowGainControl(input, output);
  return true;
}

void TLogicalXY::EditDsp(int tag, int row, int tdm) {
  const int input = grid_.GetRowLineId(row);
  if (Editors.EditDsp)
    Editors.EditDsp(tag, input, tdm);
  else
    qCInfo(lcViews) << "no DSP editor is available for" << input;
  // The mark is read after the editor call has returned, as the editing may have switched a
  // process on or off. If the model no longer knows the line, the mark stays as it was.
  if (const TLVCLogicItem* item = Item(input, true)) grid_.GetCell(0, row).SetMark(item->HasActiveProcess());
}

}  // namespace talmaro
