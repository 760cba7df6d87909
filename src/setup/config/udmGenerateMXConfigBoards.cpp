// The "Backs" step: the boards of the main frame in TDM order, their first
// TDM positions, settings records, backup groups, MAC filters, the inputs of
// every board, and the check that automatic backup boards are paired.

#include <QSqlQuery>
#include <deque>

#include "common/CardModels.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmSystemLoad.h"

namespace talmaro {

namespace {

// The boards of the main frame that own lines or TDM positions, by TDM order
// class (model 10; line cards; control units; MADI, transport, E1/T1 and
// router cards; Ethernet; VoIP), then slot. A model without a BoardModel row
// is listed too when it carries physical lines, so that it is refused by
// name instead of being left out.
const char kBoardsSql[] =
    "SELECT B.IdBoard, CASE WHEN B.BoardModel IN (10) THEN 1 "
    "WHEN B.BoardModel IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 243) THEN 2 "
    "WHEN B.BoardModel IN (17) THEN 3 "
    "WHEN B.BoardModel IN (11, 12, 13, 14, 15, 24, 113, 225, 226) THEN 4 "
    "WHEN B.BoardModel IN (16) THEN 5 WHEN B.BoardModel IN (19) THEN 6 END AS TDMOrder, "
    "B.RackSlot, B.BoardModel, B.IdRack, B.Backup, B.BackupSlot, B.BackupGroup, BM.IdBoardModel, "
    "BM.NumInputs, BM.NumOutputs "
    "FROM Board B INNER JOIN Racks R ON B.IdRack = R.IdMasterRack AND B.IdRack = R.IdSlaveRack "
    "LEFT JOIN BoardModel BM ON BM.IdBoardModel = B.BoardModel "
    "WHERE (BM.IdBoardModel IS NULL OR COALESCE(BM.NumInputs, 0) > 0 OR COALESCE(BM.NumOutputs, 0) > 0 "
    "OR B.BoardModel IN (13, 14, 15, 16, 17, 19, 24, 113)) "
    "AND (EXISTS (SELECT 1 FROM KernelPhysicalLine K INNER JOIN PhysicLines P ON P.IdKernelLine = "
    "K.IdKernelPhysicalLine WHERE K.IdBoard = B.IdBoard) "
    "OR (BM.IdBoardModel IS NOT NULL AND (B.BoardModel IN (13, 14, 24, 19) OR COALESCE(B.Backup, 0) <> 0))) "
    "ORDER BY 2, 3, B.IdBoard";

template <class TData>
TData* Card(TMxBack& b) {
  return std::get_if<TData>(&b.CardData);
}

bool IsSlotIndex(int slot) { return slot >= 0 && slot <= 20; }

}  // namespace

int TdmGenerateMXConfig::GetBoardRack(int idBoard) {
  return SqlValue(KernelDb(), QStringLiteral("SELECT IdRack FROM Board WHERE IdBoard = ?"), {idBoard}).toInt();
}

bool TdmGenerateMXConfig::CanJoinBackupGroup(int rackSlot) {
  if (SqlValue(KernelDb(), QStringLiteral("SELECT COUNT(*) FROM Board WHERE BackupSlot = ?"), {rackSlot}).toInt() > 0)
    return false;
  return SqlValue(KernelDb(),
                  QStringLiteral("SELECT COUNT(*) FROM (SELECT QX.IdBoard FROM QXMADI QX INNER JOIN Board B ON "
                                 "B.IdBoard = QX.IdBoard WHERE COALESCE(QX.AutoBackup, 0) <> 0 AND B.RackSlot = ? "
                                 "UNION ALL SELECT QX.IdBoard FROM QX415 QX INNER JOIN Board B ON B.IdBoard = "
                                 "QX.IdBoard WHERE COALESCE(QX.AutoBackup, 0) <> 0 AND B.RackSlot = ? "
                                 "UNION ALL SELECT QX.IdBoard FROM QX413 QX INNER JOIN Board B ON B.IdBoard = "
                                 "QX.IdBoard WHERE COALESCE(QX.AutoBackup, 0) <> 0 AND B.RackSlot = ?)"),
                  {rackSlot, rackSlot, rackSlot})
             .toInt() == 0;
}

int TdmGenerateMXConfig::CountMadiRouterLines(int idBoard, bool router, bool secondInterface, bool firstBand) {
  return SqlValue(Book(),
                  QStringLiteral("SELECT COUNT(*) FROM PhysicLines P INNER JOIN KernelPhysicalLine K ON "
                                 "K.IdKernelPhysicalLine = P.IdKernelLine WHERE K.IdBoard = ? AND K.IOType = 1 "
                                 "AND (COALESCE(P.Router, 0) <> 0) = ? AND K.LineNumber BETWEEN ? AND ?"),
                  {idBoard, router ? 1 : 0, firstBand ? 1 : 65, secondInterface ? 128 : 64})
      .toInt();
}

int TdmGenerateMXConfig::CountBoardLines(int idBoard, bool router, bool inputs) {
  return SqlValue(Book(),
                  QStringLiteral("SELECT COUNT(*) FROM PhysicLines P INNER JOIN KernelPhysicalLine K ON "
                                 "K.IdKernelPhysicalLine = P.IdKernelLine WHERE K.IdBoard = ? AND K.IOType = ? "
                                 "AND (COALESCE(P.Router, 0) <> 0) = ?"),
                  {idBoard, inputs ? 1 : 2, router ? 1 : 0})
      .toInt();
}

bool TdmGenerateMXConfig::HasTransportCrosspoints() {
  return SqlValue(Book(), QStringLiteral("SELECT COUNT(*) FROM TransportCrosspoints")).toInt() > 0;
}

void TdmGenerateMXConfig::LoadCardData(TMxBoardItem& b, int rackSlot) {
  LoadSettingsRecord(b, rackSlot, true);
  // Digital cards start on a multiple of 4.
  if (b.Model == 2 || b.Model == 6 || b.Model == 7) {
    TdmCursor = (TdmCursor + 3) / 4 * 4;
    b.TDMStart = TdmCursor;
  }
}

void TdmGenerateMXConfig::LoadSettingsRecord(TMxBack& b, int rackSlot, bool mainFrame) {
  TdmSystemLoad& load = *systemLoad_;
  switch (b.Model) {
    case 1:
    case 4:
    case 5:
      b.CardData = load.LoadQX401Settings(b.IdBoard);
      break;
    case 2:
    case 7:
      b.CardData = load.LoadQX402Settings(b.IdBoard);
      break;
    case 3:
    case 243:
      b.CardData = load.LoadQX403Settings(b.IdBoard);
      break;
    case 8:
    case 9:
    case 10:
      b.CardData = TQX408_409Data{};
      break;
    case 11:
    case 12:
    case 225:
    case 226:
      b.CardData = load.LoadQXMADISettings(b.IdBoard);
      break;
    case 13:
      b.CardData = load.LoadQX413Settings(b.IdBoard);
      break;
    case 14:
    case 24:
      b.CardData = load.LoadQX414Settings(b.IdBoard);
      break;
    case 15:
      b.CardData = load.LoadQX415Settings(b.IdBoard);
      break;
    case 16:
      b.CardData = load.LoadQX416Settings(b.IdBoard);
      // mac.cfg is the main frame's.
      if (mainFrame) load.LoadMacFilters(b.IdBoard, b.Slot, *macs_);
      break;
    case 17:
      b.CardData = load.LoadQX417Settings(b.IdBoard, mainFrame && rackSlot == IsSlot);
      break;
    case 18:
      b.CardData = load.LoadQX418Settings(b.IdBoard);
      break;
    case 19:
      b.CardData = load.LoadQX419Settings(b.IdBoard);
      break;
    case 113:
      b.CardData = load.LoadQXRVLNSettings(b.IdBoard);
      break;
    default:
      break;
  }
}

void TdmGenerateMXConfig::SetMadiRacks(TMxBoardItem& b) {
  const auto* madi = Card<TQX411_12Data>(b);
  if (!madi) return;
  bool rackASet = false;
  if (madi->IdSatBoard1 > 0) {
    b.RackA = GetBoardRack(madi->IdSatBoard1);
    rackASet = true;
  }
  int x = madi->IdSatBoard2 > 0 ? GetBoardRack(madi->IdSatBoard2) : 0;
  if (x == 0 && rackASet) x = b.RackA;
  if (x > 0) b.RackB = (x == MasterRackId && madi->BackupMode) ? b.RackA : x;
}

int TdmGenerateMXConfig::BoardTdmNeed(TMxBoardItem& b, int rackSlot, bool& transportStart) {
  transportStart = false;
  switch (b.Model) {
    case 11:
    case 12:
    case 225:
    case 226: {
      auto& madi = *Card<TQX411_12Data>(b);
      int i1 = madi.InterMadi1 ? systemLoad_->GetLastLineUsed(rackSlot, false, madi.Is64) : 0;
      int i2 = 0;
      if (MadiInterfaceCount(b.Model) == 2 && madi.InterMadi2 && !madi.BackupMode)
        i2 = systemLoad_->GetLastLineUsed(rackSlot, true, madi.Is64);
      if (madi.TransportRouter) {
        i1 -= CountMadiRouterLines(b.IdBoard, true, false, true);
        i2 -= CountMadiRouterLines(b.IdBoard, true, true, false);
      }
      madi.Channels1 = i1;
      madi.Channels2 = i2;
      SetMadiRacks(b);
      return i1 + i2;
    }
    case 13: {
      const auto& qx = *Card<TQX413Data>(b);
      if (qx.TransportMode) {
        transportStart = true;
        TransportFrame = true;
      }
      if (qx.TransportRouter) return CountBoardLines(b.IdBoard, false, true);
      return qx.TransportMode ? 0 : qx.Channels;
    }
    case 14:
    case 24: {
      const auto& qx = *Card<TQX414Data>(b);
      if (!qx.TransportMode) return qx.Channels;
      transportStart = true;
      TransportFrame = true;
      return 0;
    }
    case 15: {
      TdmBook& book = BookModule();
      if (!book.SumBoardBitRate(b.IdBoard, 1) || !book.SumBoardBitRate(b.IdBoard, 2))
        Refuse(Translate(QString::fromUtf8(refusal::FullBandwidth)), refusal::Multiplex);
      b.MpxChannels = systemLoad_->GetQX415Channels(b.IdBoard);
      b.MpxBlocks = EtherMpxFull ? systemLoad_->AddQX415SlotsMin(b.IdBoard, b.MpxChannels, 8)
                                 : systemLoad_->AddQX415Slots(b.IdBoard, b.MpxChannels);
      return b.MpxBlocks;
    }
    case 16:
      b.LinkSlot = systemLoad_->GetQX416LinkSlot(b.IdBoard, &b.Linked);
      b.MpxBlocks = systemLoad_->GetQX416Slots(b.IdBoard);
      // A link to the card in slot 1 has LinkSlot 0: whether a link exists
      // is told by the linked card itself.
      if (EtherMpxFull && b.Linked && b.MpxBlocks < 8) b.MpxBlocks = 8;
      return b.MpxBlocks;
    case 17: {
      const auto& qx = *Card<TQX417Data>(b);
      return (qx.CU1Enabled ? 8 : 0) + (qx.CU2Enabled ? 8 : 0) + qx.Messages;
    }
    case 113:
      HasRouterBoard = true;
      RouterInputCount += systemLoad_->CountInputLines(b.IdBoard);
      return 0;
    default:
      return std::max(b.NumInputs, b.NumOutputs);
  }
}

void TdmGenerateMXConfig::BuildBoards() {
  // Every writer and table of the boards starts afresh.
  const QVariant isSlot = SqlValue(Book(), QStringLiteral("SELECT Slot FROM ISIDs ORDER BY IdISIDs LIMIT 1"));
  IsSlot = isSlot.toInt();
  systemLoad_->ISSlot = IsSlot;
  slotTable_.fill(TSlotEntry{});
  HasRouterBoard = false;
  TdmCursor = 0;
  RouterInputCount = 0;
  TransportFrame = false;
  backs_ = std::make_unique<TMxBackList>();
  backs_->ControllerV2 = ControllerV2;
  macs_ = std::make_unique<TMxMACList>();
  groups_ = std::make_unique<TMxGroupList>();
  inputs_ = std::make_unique<TMxInputList>();
  inputs_->ControllerV2 = ControllerV2;
  boardItems_.clear();
  LoadLineLookups();

  // The first row names the main frame.
  QSqlQuery q = OpenSql(Book(), QString::fromLatin1(kBoardsSql));
  std::deque<std::unique_ptr<TMxBoardItem>> items;
  bool first = true;
  bool ethernetSeen = false;
  std::optional<bool> transportCrosspoints;
  while (q.next()) {
    const int rackSlot = q.value(2).toInt();
    const int model = q.value(3).toInt();
    if (first) MasterRackId = q.value(4).toInt();
    first = false;
    if (q.value(8).isNull())
      Refuse(
          Translate(QStringLiteral("Board [Slot-%1]: the kernel does not know its model %2.")).arg(rackSlot).arg(model),
          refusal::PhysicalLines);

    // A new board item starts at the TDM cursor.
    auto item = std::make_unique<TMxBoardItem>();
    TMxBoardItem& b = *item;
    b.IdBoard = q.value(0).toInt();
    b.Slot = rackSlot - 1;
    b.Model = model;
    b.RackA = b.RackB = MasterRackId;
    b.TDMStart = TdmCursor;
    b.Backup = q.value(5).toInt() != 0;
    b.NumInputs = q.value(9).toInt();
    b.NumOutputs = q.value(10).toInt();
    const int boardBackupSlot = q.value(6).toInt();
    const int backupGroup = q.value(7).toInt();

    // A board with a backup group and no backup slot of its own joins its
    // group in groups.cfg.
    if (backupGroup > 0 && boardBackupSlot < 1 && CanJoinBackupGroup(rackSlot))
      groups_->AddToGroup(model, b.Slot, backupGroup);

    // Audio monitor circuits are routed through the DSP cards ahead of
    // the first Ethernet board's positions.
    if (model == 16 && !ethernetSeen) {
      ethernetSeen = true;
      if (kernel_->HasAudioMonCircuits() && kernel_->DspCardRoutingActive()) {
        TdmCursor +=
            SqlValue(KernelDb(), QStringLiteral("SELECT COUNT(*) FROM MonCircuits WHERE AUDIO IS NOT NULL")).toInt();
        // The board's own positions (its inputs and outputs) follow them.
        b.TDMStart = TdmCursor;
      }
    }

    // The card's settings, then the positions the board takes up from its
    // first one.
    LoadCardData(b, rackSlot);
    const int start = TdmCursor;
    bool transportStart = false;
    TdmCursor += BoardTdmNeed(b, rackSlot, transportStart);
    if (transportStart) b.TDMStart = RouterInputCount;

    // The partner of an automatic backup pair comes from the card's own
    // settings (its backup slot as stored, before the board's own backup
    // slot below replaces it).
    int partner = -1;
    if (const auto* m = Card<TQX411_12Data>(b); m && m->AutoBackup) partner = m->BackupSlot;
    if (const auto* m = Card<TQX413Data>(b); m && m->AutoBackup) partner = m->BackupSlot;
    if (const auto* m = Card<TQX414Data>(b); m && m->AutoBackup) partner = m->BackupSlot;
    if (const auto* m = Card<TQX417Data>(b); m && m->AutoBackup) partner = m->BackupSlot;
    if (partner != -1 && (!IsSlotIndex(partner) || !IsSlotIndex(b.Slot)))
      Refuse(Translate(QString::fromUtf8(refusal::BoardNeedsBackup)).arg(rackSlot), refusal::AutoBackup);

    // A backup board gives its positions back (one at position 0 only when
    // the frame has no transport crosspoints) and takes the backup start; an
    // ordinary board with a backup slot tells its card where its backup sits.
    if (b.Backup) {
      if (b.TDMStart != 0) {
        TdmCursor = b.TDMStart;
      } else {
        if (!transportCrosspoints) transportCrosspoints = HasTransportCrosspoints();
        if (!*transportCrosspoints) TdmCursor = b.TDMStart;
      }
      b.TDMStart = kBackupTdmStart;
    } else if (boardBackupSlot > 0) {
      if (TCardBackup* backup = BackupPart(b.CardData)) {
        backup->HasBackup = true;
        backup->BackupSlot = boardBackupSlot - 1;
      }
    }

    // The slot table keeps each slot's TDM start, board and backup partner
    // for the pairing check.
    if (IsSlotIndex(b.Slot)) {
      slotTable_[static_cast<size_t>(b.Slot)].TdmStart = b.TDMStart;
      slotTable_[static_cast<size_t>(b.Slot)].Board = &b;
      if (partner != -1) slotTable_[static_cast<size_t>(b.Slot)].Partner = partner;
    } else {
      qCWarning(lcConfig) << "Board" << b.IdBoard << "in slot" << rackSlot << "is outside the slot table";
    }

    // A QX413 in transport mode leads back.cfg; a board that carries lines
    // adds its inputs from its first position.
    const bool transportFirst = b.Model == 13 && Card<TQX413Data>(b) && Card<TQX413Data>(b)->TransportMode;
    if (!b.Backup && !b.TransportOnly()) BuildBoardInputs(start, b);
    if (transportFirst)
      items.push_front(std::move(item));
    else
      items.push_back(std::move(item));
  }
  q.finish();
  for (auto& item : items) {
    boardItems_.push_back(item.get());
    backs_->Add(std::move(item));
  }
  inputs_->RvlnMode = HasRouterBoard;
  CheckPairing();
}

void TdmGenerateMXConfig::CopyMasterSettings(TMxBoardItem& master, TMxBoardItem& backup) {
  bool copied = false;
  if (auto* t = Card<TQX411_12Data>(backup); t && Card<TQX411_12Data>(master)) {
    TdmSystemLoad::CopyQXMADISettings(*Card<TQX411_12Data>(master), *t);
    copied = true;
  } else if (auto* t13 = Card<TQX413Data>(backup); t13 && Card<TQX413Data>(master)) {
    TdmSystemLoad::CopyQX413Settings(*Card<TQX413Data>(master), *t13);
    copied = true;
  } else if (auto* t14 = Card<TQX414Data>(backup); t14 && Card<TQX414Data>(master)) {
    TdmSystemLoad::CopyQX414Settings(*Card<TQX414Data>(master), *t14);
    copied = true;
  } else if (auto* t17 = Card<TQX417Data>(backup); t17 && Card<TQX417Data>(master)) {
    TdmSystemLoad::CopyQX417Settings(*Card<TQX417Data>(master), *t17);
    copied = true;
  }
  if (!copied)
    qCWarning(lcConfig) << "Backup board in slot" << backup.Slot + 1 << "(model" << backup.Model
                        << ") keeps its own settings: its master in slot" << master.Slot + 1 << "is model"
                        << master.Model;
  backup.CopiedFromMaster = true;
}

void TdmGenerateMXConfig::CheckPairing() {
  auto holdsBackup = [&](int slot) {
    const TMxBoardItem* b = slotTable_[static_cast<size_t>(slot)].Board;
    return b && b->Backup;
  };
  for (int s = 0; s <= 20; ++s) {
    const int p = slotTable_[static_cast<size_t>(s)].Partner;
    if (p == -1) continue;
    const bool sound = slotTable_[static_cast<size_t>(p)].Partner == s;
    if (holdsBackup(s)) {
      if (!sound || holdsBackup(p))
        Refuse(Translate(QString::fromUtf8(refusal::BackupNeedsMaster)).arg(s + 1), refusal::AutoBackup);
      TMxBoardItem& backup = *slotTable_[static_cast<size_t>(s)].Board;
      TMxBoardItem* master = slotTable_[static_cast<size_t>(p)].Board;
      if (!master) Refuse(Translate(QString::fromUtf8(refusal::BackupNeedsMaster)).arg(s + 1), refusal::AutoBackup);
      backup.TDMStart = master->TDMStart;
      CopyMasterSettings(*master, backup);
    } else if (!sound || !holdsBackup(p)) {
      Refuse(Translate(QString::fromUtf8(refusal::BoardNeedsBackup)).arg(s + 1), refusal::AutoBackup);
    }
  }
}

}  // namespace talmaro
