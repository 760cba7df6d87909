// The status the live model keeps besides crosspoints and alarms: the
// active VU meters, the card changes, the active DSP processes, the load of
// the DSP cards by role, the active touch-panel buttons and the status
// panels; and the action, GPO and touch-panel commands.

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <array>

#include "common/GainDspTexts.h"
#include "common/HexCodec.h"
#include "control/core/udmLVCStatus.h"
#include "database/udmKernel.h"

namespace talmaro {

namespace {

// Processes 1..8 of a stream: the place of the on byte and the database
// type of the process.
struct TProcessPlace {
  int OnByte;
  int DatabaseType;
};
// Indexed directly by process number, so entry 0 is only a placeholder: its OnByte of -1 must not
// reach GetByte, and the loop in RefreshActiveProcesses starts at 1 for that reason. Process 2,
// for example, is on when byte 3 is not 0, and is listed as database type 11.
constexpr std::array<TProcessPlace, 9> kProcesses = {
    {{-1, 0}, {0, 14}, {3, 11}, {9, 2}, {15, 4}, {20, 3}, {25, 5}, {29, 6}, {42, 1}}};
// Read only when process 2 is on. A value other than 0 turns that row from type 11, process 2 into
// type 9, process 9.
constexpr int kDlpSegmentByte = 45;

// The protocol process whose parameters describe a database DSP type.
int ProtocolProcessOf(int databaseType) {
  // The inverse of the DatabaseType column in kProcesses, so both must change together: 11 leads
  // back to process 2. Type 9 has no entry in that table and maps to itself, as
  // RefreshActiveProcesses stores it. The -1 makes the caller return an empty text.
  switch (databaseType) {
    case 1:
      return 8;
    case 2:
      return 3;
    case 3:
      return 5;
    case 4:
      return 4;
    case 5:
      return 6;
    case 6:
      return 7;
    case 9:
      return 9;
    case 11:
      return 2;
    case 14:
      return 1;
    default:
      return -1;
  }
}

}  // namespace

// --- GPIO and modulation ---------------------------------------------------------

void TdmLVCStatus::RefreshStatusPanels() { Q_EMIT events_.RefreshStatusPanels(); }

bool TdmLVCStatus::SendGpo(int card, int number, bool on) {
  // The link counts card and number from 1.
  return network_ && network_->SendGpo(card + 1, number + 1, on);
}

// --- VU meters ---------------------------------------------------------------------

void TdmLVCStatus::AddActiveVuMeter(int tdm, int type) {
  // Type 1 is looked up among the inputs, any other type among the outputs.
  memActiveVu.Open();
  const bool input = type == 1;
  const TLVCPhysicItem* item = At(input ? workIn_ : workOut_, tdm);
  // A position without an item, or a meter already listed, changes neither the table nor the
  // counters, so a repeated call does not count a meter twice.
  if (!item || IsVuMeterActive(tdm, type)) return;
  TActiveVuRow row;
  row.TdmPos = tdm;
  row.Type = type;
  row.Name = item->Name;
  row.TypeDesc = input ? QStringLiteral("Input") : QStringLiteral("Output");
  QStringList users;
  for (int i = 0; i < item->Users.Count(); ++i) users << item->Users.GetItem(i)->Name;
  row.LogicLine = users.join(QStringLiteral(", "));
  memActiveVu.Rows.push_back(row);
  ++(input ? ActiveInputVuCount : ActiveOutputVuCount);
}

void TdmLVCStatus::ActiveVuMetersLoaded() {
  // If a list was awaited, VuMetersLoaded goes out here, before ActiveVuMetersUpdated, which is
  // sent on every call.
  SetVuMetersLoaded(true);
  Q_EMIT events_.ActiveVuMetersUpdated();
}

void TdmLVCStatus::ClearActiveVuMeters() {
  if (memActiveVu.Active()) memActiveVu.EmptyTable();
  // The counters are reset even when the table was never opened.
  ActiveInputVuCount = 0;
  ActiveOutputVuCount = 0;
}

bool TdmLVCStatus::IsVuMeterActive(int tdm, int type) const {
  if (!memActiveVu.Active()) return false;
  return std::any_of(memActiveVu.Rows.begin(), memActiveVu.Rows.end(),
                     [&](const TActiveVuRow& r) { return r.TdmPos == tdm && r.Type == type; });
}

void TdmLVCStatus::SetVuMetersLoaded(bool loaded) {
  // Not loaded: a restored VU window waits for the controller's list, and
  // the next list that arrives tells the windows once.
  if (!loaded) {
    VuRequestPending = true;
    return;
  }
  // Makes the signal one-shot: after one call with false, two calls with true emit VuMetersLoaded
  // once.
  if (!VuRequestPending) return;
  VuRequestPending = false;
  Q_EMIT events_.VuMetersLoaded();
}

int TdmLVCStatus::CountDspVuCards() const {
  QSqlQuery q(book_);
  // A query that fails also gives 0, so the caller cannot tell it from a book without such cards.
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM QX420 WHERE WorkMode = 0")) || !q.next()) return 0;
  return q.value(0).toInt();
}

// --- card changes ----------------------------------------------------------------

void TdmLVCStatus::ClearCardChanges() { memCardChanges.EmptyTable(); }

void TdmLVCStatus::AddCardChange(int sourceSlot, int targetSlot) {
  memCardChanges.Open();
  const int frame = masterFrameId_;
  // A change is the same only when frame, source and target all match; one source slot moved to
  // two targets gives two rows.
  const bool listed = std::any_of(memCardChanges.Rows.begin(), memCardChanges.Rows.end(), [&](const TCardChangeRow& r) {
    return r.IdRack == frame && r.SourceSlot == sourceSlot && r.TargetSlot == targetSlot;
  });
  if (listed) return;
  TCardChangeRow row;
  row.IdRack = frame;
  row.SourceSlot = sourceSlot;
  row.TargetSlot = targetSlot;
  // The board the frame's configuration holds in the source slot.
  BoardInSlot(frame, sourceSlot, row.Model, row.Description);
  // The row is added even when BoardInSlot found nothing. Its Model then stays empty, which
  // memCardChangesSlotGetText uses to show no slot name.
  memCardChanges.Rows.push_back(row);
}

bool TdmLVCStatus::BoardInSlot(int frame, int slot, QString& model, QString& description) const {
  QSqlQuery q(book_);
  q.prepare(
      QStringLiteral("SELECT BM.Model, BM.Description FROM Board B INNER JOIN BoardModel BM "
                     "ON BM.IdBoardModel = B.BoardModel WHERE B.IdRack = ? AND B.RackSlot = ?"));
  q.addBindValue(frame);
  q.addBindValue(slot);
  // On false, model and description keep what the caller had in them.
  if (!q.exec() || !q.next()) return false;
  model = q.value(0).toString();
  description = q.value(1).toString();
  return true;
}

void TdmLVCStatus::RefreshCardChanges() { Q_EMIT events_.CardChangesUpdated(); }

QString TdmLVCStatus::memCardChangesSlotGetText(const TCardChangeRow& row, int slot) {
  return row.Model.isEmpty() ? QString() : TdmKernel::SlotName(slot);
}

// --- DSP processes -----------------------------------------------------------------

void TdmLVCStatus::RefreshActiveProcesses() {
  // The table is rebuilt from nothing on each call, so rows of processes that have been switched
  // off disappear without being tracked.
  memActiveProcesses.Open();
  memActiveProcesses.EmptyTable();
  for (const auto& logic : inputLogic_) {
    if (!logic || logic->CurrentLayers.Count() == 0 || !logic->HasActiveProcess()) continue;
    // A row is made per layer and process: an item used by two layers is listed under both.
    for (int l = 0; l < logic->CurrentLayers.Count(); ++l) {
      const TLVCPhysicItem* item = logic->CurrentLayers.GetPhysicItem(l);
      if (!item || !item->ProcessActive || !item->DSPStream) continue;
      const TDSPStream& stream = *item->DSPStream;
      for (int k = 1; k <= 8; ++k) {
        if (stream.GetByte(kProcesses[static_cast<size_t>(k)].OnByte) == 0) continue;
        TActiveProcessRow row;
        row.TdmPos = item->TdmPos;
        row.ProcessFormatType = kProcesses[static_cast<size_t>(k)].DatabaseType;
        row.ProcessType = k;
        // A compressor with a further segment is a DLP.
        if (k == 2 && stream.GetByte(kDlpSegmentByte) != 0) row.ProcessFormatType = row.ProcessType = 9;
        row.LogicLineName = logic->Name;
        row.PhysicLineName = item->Name;
        memActiveProcesses.Rows.push_back(row);
      }
    }
  }
  Q_EMIT events_.ActiveProcessesUpdated();
}

QString TdmLVCStatus::memActiveProcessesCalcFields(const TActiveProcessRow& row) const {
  // The row holds a position, not a pointer, so the item is looked up anew and the text describes
  // its stream as it is at the time of the call.
  const TLVCPhysicItem* item = At(workIn_, row.TdmPos);
  const int process = ProtocolProcessOf(row.ProcessFormatType);
  if (!item || !item->DSPStream || process < 0) return {};
  QByteArray hex = item->DSPStream->ProcessText(process);
  if (row.ProcessFormatType == 9) {
    // The DLP text leaves out every character whose place (from 1) is a
    // multiple of 11 or of 12.
    QByteArray kept;
    // A text of 24 characters loses places 11, 12, 22 and 24 and keeps 20.
    for (qsizetype i = 0; i < hex.size(); ++i)
      if ((i + 1) % 11 != 0 && (i + 1) % 12 != 0) kept += hex[i];
    hex = kept;
  }
  return DescribeDspProcess(row.ProcessFormatType, hex);
}

void TdmLVCStatus::ResetDspIndications() {
  for (const auto& logic : inputLogic_)
    if (logic && logic->OnDspChanged) logic->OnDspChanged(logic->HardwareId, false);
}

// --- DSP load ----------------------------------------------------------------------

void TdmLVCStatus::ReportDspLoad(int role) {
  // Integer average over the cards of the role: loads of 30 and 45 report 75 / 2 = 37. A count of
  // 0 or 1 divides by 1, which avoids a division by zero. The role is not checked here; SetDspLoad
  // does that before calling.
  const TDspLoadTables::Role& r = dspLoad_.Roles[static_cast<size_t>(role)];
  Q_EMIT events_.DspLoad(role, r.Sum / (r.Count < 2 ? 1 : r.Count), r.Cards);
}

void TdmLVCStatus::SetDspLoad(int card, int load, int role) {
  if (card < 0 || card >= TDspLoadTables::CardCount || role < 0 || role >= TDspLoadTables::RoleCount) return;
  TDspLoadTables::Card& c = dspLoad_.Cards[static_cast<size_t>(card)];
  TDspLoadTables::Role& r = dspLoad_.Roles[static_cast<size_t>(role)];
  const auto takeOff = [card](TDspLoadTables::Role& from) {
    auto it = std::find(from.Cards.begin(), from.Cards.end(), card);
    if (it != from.Cards.end()) from.Cards.erase(it);
  };
  // Same role as before: only the difference goes into the sum, so a card going from 40 to 55 adds
  // 15.
  if (c.Role == role) {
    const int old = c.Load;
    c.Load = load;
    // A load falling to 0 takes the card out of the role and leaves it without one. The sum is
    // still corrected below, because old was saved before the new load was stored.
    if (old != 0 && load == 0) {
      r.Count = std::max(0, r.Count - 1);
      takeOff(r);
      c.Role = -1;
    }
    r.Sum += load - old;
    ReportDspLoad(role);
    return;
  }
  const int oldRole = c.Role;
  // The card changes its role: the old one gives back the load last stored for this card, so
  // c.Load must not be overwritten before this block. A card moving from role 0 with load 20 to
  // role 2 with load 35 lowers the first sum by 20 and raises the second by 35.
  if (oldRole >= 0) {
    TDspLoadTables::Role& o = dspLoad_.Roles[static_cast<size_t>(oldRole)];
    takeOff(o);
    o.Sum = std::max(0, o.Sum - c.Load);
    o.Count = std::max(0, o.Count - 1);
  }
  c.Role = role;
  c.Load = load;
  ++r.Count;
  r.Sum += load;
  r.Cards.push_back(card);
  // Both roles have new averages, so both are reported, and only after all the figures are
  // settled.
  if (oldRole >= 0) ReportDspLoad(oldRole);
  ReportDspLoad(role);
}

// --- touch panel and actions ----------------------------------------------------------

void TdmLVCStatus::SetTouchButtonState(int buttonId, int state) {
  // State 1 lists the button once; any other state removes it. Nothing is emitted here:
  // NotifyTouchButtons sends the list, so several states can be set before one signal.
  if (state == 1) {
    if (std::find(touchButtons_.begin(), touchButtons_.end(), buttonId) == touchButtons_.end())
      touchButtons_.push_back(buttonId);
    return;
  }
  auto it = std::find(touchButtons_.rbegin(), touchButtons_.rend(), buttonId);
  // base() of a reverse iterator points one element further on; std::next first makes it point at
  // the button that was found.
  if (it != touchButtons_.rend()) touchButtons_.erase(std::next(it).base());
}

void TdmLVCStatus::NotifyTouchButtons() { Q_EMIT events_.TouchButtons(touchButtons_); }

bool TdmLVCStatus::SendTouchPanelButton(QByteArrayView data) {
  return LinkUp() && network_->SendTouchPanelButtons(data);
}

bool TdmLVCStatus::SendExec(int actionId, bool override) {
  if (!LinkUp()) return false;
  // Without a handler, or with a priority of 0 or less, the command goes out with priority 1.
  const int priority = GetUserPriority ? GetUserPriority() : 1;
  return network_->SendExec(actionId, priority > 0 ? priority : 1, override);
}

void TdmLVCStatus::AppendButtonRecord(int buttonId, bool on, QByteArray& text, const QByteArray& prefix) {
  // The text passed in is replaced, not extended. Only the low 16 bits of the id are written:
  // button 291 that is on gives the prefix, then 0123, then 01.
  text = prefix;
  AppendHexTo(text, buttonId & 0xFFFF, 4);
  text += on ? "01" : "00";
}

}  // namespace talmaro
