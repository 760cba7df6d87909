/*
 * Turns the card, MAC, backup group, subframe and satellite records of a frame into "#"-separated
 * lines, and mirrors the cards into the switching database. A card's family data sits in a
 * variant: std::visit reaches the held family's own formatter or export, but the model number
 * first decides whether that step happens at all. The satellite board list reuses the main list's
 * line building and overrides just the model choice. MADI link values are found by board id and
 * changed in place, so set them before the lines are built.
 */
#include "setup/config/MxHardware.h"

namespace talmaro {

namespace {

QString OrZeroAddress(const QString& text) {
  const QString t = CfgText(text, cfgwidth::Address);
  return t.isEmpty() ? QStringLiteral("0.0.0.0") : t;
}

}  // namespace

TCardBackup* BackupPart(TCardData& data) {
  return std::visit(
      [](auto& d) -> TCardBackup* {
        // Decided per alternative at compile time; a family not derived from TCardBackup, or an
        // empty variant, gives null. The pointer aims into the variant and dies when another
        // family is assigned to it.
        if constexpr (std::is_base_of_v<TCardBackup, std::decay_t<decltype(d)>>)
          return &d;
        else
          return nullptr;
      },
      data);
}

QString CardCfgText(const TCardData& data, bool controllerV2) {
  return std::visit(
      [controllerV2](const auto& d) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>)
          return {};
        else
          return d.GetCfgText(controllerV2);
      },
      data);
}

bool TMxBackList::WritesCardFields(int model) const {
  switch (model) {
    case 1:
    case 4:
    case 5:
    case 2:
    case 7:
    case 3:
    case 243:
    case 8:
    case 9:
    case 11:
    case 12:
    case 225:
    case 226:
    case 13:
    case 14:
    case 24:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 113:
      return true;
    default:
      return false;
  }
}

bool TMxRemoteList::WritesCardFields(int model) const {
  return model != 18 && model != 19 && model != 113 && TMxBackList::WritesCardFields(model);
}

QStringList TMxBackList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxBack& b = (*this)[i];
    QString line = QStringLiteral("%1#%2#%3").arg(b.Slot).arg(b.Model).arg(b.TDMStart);
    // Both tests matter: a listed model without card data would otherwise end in a bare "#". Such
    // a line stops after the TDM start.
    if (WritesCardFields(b.Model) && !std::holds_alternative<std::monostate>(b.CardData))
      line += QLatin1Char('#') + CardCfgText(b.CardData, ControllerV2);
    lines.append(line);
  }
  return lines;
}

// Narrower than the models TMxBackList writes fields for: 8, 9, 14, 18, 19 and 24 get a board row
// but no card rows.
bool ExportsCardRows(int model) {
  switch (model) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 113:
    case 225:
    case 226:
    case 243:
      return true;
    default:
      return false;
  }
}

void TMxBackList::SaveToJQD(IJQDExport& jqd) const {
  for (int i = 0; i < Count(); ++i) {
    const TMxBack& b = (*this)[i];
    jqd.InsertBoard(b.Slot, b.Model, b.TDMStart);
    if (!ExportsCardRows(b.Model)) continue;
    std::visit(
        [&](const auto& d) {
          // The requires test lets families without a matching SaveToJQD, and the empty variant,
          // compile to a no-op.
          if constexpr (requires { d.SaveToJQD(jqd, b.Slot); }) d.SaveToJQD(jqd, b.Slot);
        },
        b.CardData);
  }
}

namespace {

template <class TList>
auto* FindMadi(TList& list, int boardId) {
  using TData = std::conditional_t<std::is_const_v<TList>, const TQX411_12Data, TQX411_12Data>;
  TData* found = nullptr;
  // Without this exit, -1 would match a record that itself carries board id -1.
  if (boardId == -1) return found;
  // A matching id with another card family leaves found null, so the search goes on to later
  // records.
  for (int i = 0; i < list.Count() && !found; ++i)
    if (list[i].IdBoard == boardId) found = std::get_if<TQX411_12Data>(&list[i].CardData);
  return found;
}

}  // namespace

void TMxBackList::CopyMadiLink(int boardId, TQX411_12Data& target) const {
  const TQX411_12Data* madi = FindMadi(*this, boardId);
  if (!madi) return;
  target.Offset1 = madi->Offset1;
  target.SlaveSynch1 = madi->SlaveSynch1;
  target.Offset2 = madi->Offset2;
  target.SlaveSynch2 = madi->SlaveSynch2;
}

void TMxBackList::SetMadiLink(int boardId, int interface, int value, bool flag) {
  TQX411_12Data* madi = FindMadi(*this, boardId);
  if (!madi) return;
  if (interface == 1) {
    madi->Offset1 = value;
    madi->SlaveSynch1 = flag;
  } else {
    madi->Offset2 = value;
    // The first flag is read as it stands now, so set interface 1 before interface 2; a later
    // change to interface 1 does not update this flag.
    madi->SlaveSynch2 = flag || madi->SlaveSynch1;
  }
}

QStringList TMxMACList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxMAC& m = (*this)[i];
    lines.append(QStringLiteral("%1#%2#").arg(m.Slot).arg(m.Interface) + CfgText(m.Mac, cfgwidth::Whole));
  }
  return lines;
}

QStringList TMxGroupList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines.append((*this)[i].Text);
  return lines;
}

// Slots are appended in call order without a duplicate check: slots 3 and 7 of one model and group
// give "3#7". The same group number under another model starts its own line.
void TMxGroupList::AddToGroup(int model, int slot, int group) {
  for (int i = 0; i < Count(); ++i) {
    TMxGroup& g = (*this)[i];
    if (g.Model == model && g.BackupGroup == group) {
      g.Text += QLatin1Char('#') + QString::number(slot);
      return;
    }
  }
  TMxGroup& g = Add();
  g.Model = model;
  g.BackupGroup = group;
  g.Text = QString::number(slot);
}

QStringList TMxSuframeList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxSubFrame& s = (*this)[i];
    lines.append(QString::number(s.IdRack) + QLatin1Char('#') + OrZeroAddress(s.ClusterIP) + QLatin1Char('#') +
                 OrZeroAddress(s.IP1) + QLatin1Char('#') + OrZeroAddress(s.IP2));
  }
  return lines;
}

QString TMxSatellite::AddressOf(const QString& clusterIP, const QString& ip1) {
  return (clusterIP.isEmpty() || clusterIP == QLatin1String("0.0.0.0")) ? ip1 : clusterIP;
}

std::vector<TGenerateObject*> TMxSatellite::Writers() {
  // These point at members of this object, so they are valid only while this satellite stays alive
  // at the same place.
  return {&Backs, &Inputs, &Outputs, &Size, &Version, &DSPs, &GPI, &GPO, &CrossPoints, &IPs};
}

QStringList TMxSatelliteList::GetLines() const {
  QStringList lines;
  // The number written is the position in the list, not IdRack, so reordering the records
  // renumbers the satellites.
  for (int i = 0; i < Count(); ++i)
    lines.append(QString::number(i + 1) + QLatin1Char('#') + CfgText((*this)[i].Address, cfgwidth::Address) +
                 QStringLiteral("#0#0"));
  return lines;
}

}  // namespace talmaro
