// The transport map: which channel of each transport card (QX413, QX414,
// MADI) carries which TDM position of the frame, in rx.cfg (received into
// the frame) and tx.cfg (sent from it).

#include <QSqlQuery>

#include "common/CardModels.h"
#include "database/SqlHelpers.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

#include <set>
#include <utility>

namespace talmaro {

namespace {

int IntOr0(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The first TX channel number of a card model's kernel lines.
int TxBase(int model) {
  // The result is subtracted from the line number to get a 0-based channel, so every model not
  // listed falls under the 1016 of the default.
  switch (model) {
    case 11:
    case 225:
      return 64;
    case 12:
    case 226:
      return 128;
    default:
      return 1016;
  }
}

}  // namespace

// Slots count from 0 here, one less than RackSlot. The first match wins, and an empty slot gives
// nullptr, which callers must test.
TMxBoardItem* TdmGenerateMXConfig::BoardInSlot(int slot) const {
  for (TMxBoardItem* b : boardItems_)
    if (b->Slot == slot) return b;
  return nullptr;
}

// Gives the 1-based rack slot of the second card, or 0 when there is none. It needs exactly two
// non-backup boards of the model, and the highest occupied slot up to 21 must hold that model.
// With cards in slots 3 and 20 the result is 20, but another board in slot 21 turns it into 0.
int TdmGenerateMXConfig::GetSecondTransportSlot(int model) {
  const int count = SqlValue(KernelDb(),
                             QStringLiteral("SELECT COUNT(RackSlot) FROM Board WHERE "
                                            "COALESCE(Backup, 0) = 0 AND BoardModel = ?"),
                             {model})
                        .toInt();
  const int highest =
      IntOr0(SqlValue(KernelDb(), QStringLiteral("SELECT MAX(RackSlot) FROM Board WHERE RackSlot <= 21")));
  const int highestOfModel =
      IntOr0(SqlValue(KernelDb(), QStringLiteral("SELECT MAX(RackSlot) FROM Board WHERE BoardModel = ?"), {model}));
  return count == 2 && highestOfModel == highest ? highestOfModel : 0;
}

// Works in two passes: the first turns the stored crosspoints into items, the second fills
// channels left open on the cards that the first one met. The line lists and boardItems_ must be
// built before.
void TdmGenerateMXConfig::BuildTransportMap(int idRack) {
  tx_ = std::make_unique<TMxTXList>();
  rx_ = std::make_unique<TMxRXList>();
  // Marks the slots with at least one crosspoint. Cards that have none get no entries from the
  // second pass.
  bool used[21] = {};
  // The first pass's items: (slot, channel) of each direction and the TDM
  // positions sent.
  std::set<std::pair<int, int>> rxRows, txRows;
  std::set<int> txTdm;
  // Made 0-based to compare with item.Slot. Without a second card this is -1, which no slot from 0
  // upwards equals.
  const int second = GetSecondTransportSlot(13) - 1;

  struct TRow {
    int TxRx, RackSlot, Model, LineNumber, CKernelLine, CIOType;
    bool IO;
    int NormalLine;
    QVariant TdmIO;
  };
  std::vector<TRow> rows;
  {
    const QString from = QStringLiteral(
        "FROM TransportCrosspoints TC INNER JOIN PhysicLines T ON T.IdPhysicLine = TC.TransLine "
        "INNER JOIN KernelPhysicalLine K ON K.IdKernelPhysicalLine = T.IdKernelLine "
        "INNER JOIN Board B ON B.IdBoard = K.IdBoard ");
    // With TC.IO at 0, NormalLine is a physical line and its kernel line and type are joined in.
    // Otherwise it is a logic line, so the second half puts the constants 1 and 2 in those
    // columns. The rack id is bound once for each half.
    QSqlQuery q = OpenSql(
        Book(),
        QStringLiteral("SELECT K.IOType AS TX_RX, B.RackSlot, B.BoardModel, K.LineNumber, N.IdKernelLine, N.IOType, "
                       "TC.IO, TC.NormalLine, TC.TDMIO ") +
            from +
            QStringLiteral("INNER JOIN PhysicLines N ON N.IdPhysicLine = TC.NormalLine "
                           "WHERE COALESCE(TC.IO, 0) = 0 AND B.IdRack = ? "
                           "UNION SELECT K.IOType AS TX_RX, B.RackSlot, B.BoardModel, K.LineNumber, 1, 2, "
                           "TC.IO, TC.NormalLine, TC.TDMIO ") +
            from + QStringLiteral("WHERE COALESCE(TC.IO, 0) <> 0 AND B.IdRack = ? ORDER BY 1, 2, 3, 4"),
        {idRack, idRack});
    while (q.next())
      rows.push_back({IntOr0(q.value(0)), IntOr0(q.value(1)), IntOr0(q.value(2)), IntOr0(q.value(3)),
                      IntOr0(q.value(4)), IntOr0(q.value(5)), IntOr0(q.value(6)) != 0, IntOr0(q.value(7)), q.value(8)});
  }

  for (const TRow& r : rows) {
    TMxTX_RX item;
    item.Slot = r.RackSlot - 1;
    if (item.Slot >= 0 && item.Slot < 21) used[item.Slot] = true;
    const bool secondSlot = item.Slot == second;
    if (r.TxRx == 1) {
      item.Channel = r.LineNumber - 1;
      // The second card uses the two codes the other way round: a type 1 line gets 2 on an
      // ordinary card and 1 on the second, any other type 1 and 2.
      item.TDMIO = r.CIOType == 1 ? (secondSlot ? 1 : 2) : (secondSlot ? 2 : 1);
      if (r.IO) {
        item.TDM = lInputs_->FirstLayerLine(r.NormalLine);
      } else {
        const int input = inputs_->FindLineLayer(r.CKernelLine, 0);
        // FindLineLayer counts from 1 and gives 0 for a line it does not hold. Subtracting 1
        // yields a 0-based position, or -1 when neither list has the line. Received channels look
        // among the inputs first, sent ones among the outputs.
        item.TDM = (input != 0 ? input : outputs_->FindLineLayer(r.CKernelLine, 0)) - 1;
      }
    } else {
      item.Channel = r.LineNumber - 1 - TxBase(r.Model);
      item.TDMIO = r.CIOType == 1 ? (secondSlot ? 1 : 0) : (secondSlot ? 0 : 1);
      if (r.IO) {
        item.TDM = lOutputs_->FirstLayerLine(r.NormalLine);
        item.TDMIO = 0;
      } else {
        const int output = outputs_->FindLineLayer(r.CKernelLine, 0);
        item.TDM = (output != 0 ? output : inputs_->FindLineLayer(r.CKernelLine, 0)) - 1;
      }
    }
    if (item.TDM < 0) {
      // The carried line is on no card of this frame (or the logic line is
      // not routed here). One channel without its line does not hold up
      // the rest of the configuration: it goes out with TDM position -1.
      qCWarning(lcConfig) << "Transport crosspoint of slot" << r.RackSlot << "channel" << item.Channel + 1
                          << "carries line" << r.NormalLine << "which the frame does not hold; TDM position -1";
    }
    // A value stored with the crosspoint overrides the one derived above, so this has to come
    // after both branches.
    if (!r.TdmIO.isNull()) item.TDMIO = r.TdmIO.toInt();
    if (r.TxRx == 1) {
      rx_->Add(std::make_unique<TMxTX_RX>(item));
      rxRows.emplace(item.Slot, item.Channel);
    } else {
      tx_->Add(std::make_unique<TMxTX_RX>(item));
      txRows.emplace(item.Slot, item.Channel);
      txTdm.insert(item.TDM);
    }
  }

  auto add = [](TMxTX_RXList& list, int slot, int channel, int tdm, int tdmIO) {
    TMxTX_RX& t = list.Add();
    t.Slot = slot;
    t.Channel = channel;
    t.TDM = tdm;
    t.TDMIO = tdmIO;
  };
  for (int s = 0; s < 21; ++s) {
    if (!used[s]) continue;
    const TMxBoardItem* board = BoardInSlot(s);
    if (!board) continue;
    const int start = board->TDMStart;
    if (board->Model == 13) {
      const auto* qx = std::get_if<TQX413Data>(&board->CardData);
      // Without QX413 data the channel count is 0 and the card gets no filler entries.
      const int channels = qx ? qx->Channels : 0;
      int k = 0;
      for (int c = 0; c < channels; ++c) {
        // k moves on only for channels without a sent crosspoint, so the card's own positions are
        // handed out without gaps. With start 100 and only channel 1 sent by a crosspoint,
        // channels 0, 2 and 3 get 100, 101 and 102.
        if (txRows.count({s, c})) {
          if (!rxRows.count({s, c})) add(*rx_, s, c, c, 0);
        } else {
          // A channel without crosspoint carries the card's own positions.
          add(*rx_, s, c, start + k, s == second ? 2 : 1);
          add(*tx_, s, c, start + k, s == second ? 1 : 0);
          ++k;
        }
      }
    } else if (IsMadiBoardModel(board->Model)) {
      const auto* madi = std::get_if<TQX411_12Data>(&board->CardData);
      const int first = madi ? madi->Channels1 : 0;
      const int secondCount = madi ? madi->Channels2 : 0;
      int k = 0;
      for (int c = 0; c < first; ++c)
        if (!txRows.count({s, c}) && txTdm.count(start + c)) add(*tx_, s, c, start + k++, 0);
      k = 0;
      // Channels of the second group are numbered from 64 however many the first group has, so c =
      // 5 is channel 69.
      for (int c = 0; c < secondCount; ++c)
        if (!txRows.count({s, c + 64}) && txTdm.count(start + c)) add(*tx_, s, c + 64, start + k++ + first, 0);
    }
  }
  qCDebug(lcConfig) << "Transport map:" << rx_->Count() << "received," << tx_->Count() << "sent";
}

}  // namespace talmaro
