/*
 * Builds the lines of the control unit, local panel and related files. Fields have no labels, so
 * their order is the format, and unset line references are written as kNoLine rather than left
 * out. Free texts go through CfgText with a width for their field, except the access code, which
 * has its own filter. Building the unit lines also changes the records: it fills in missing key
 * names.
 */
#include "setup/config/MxControlUnits.h"

namespace talmaro {

namespace {

QString Join(const QStringList& f) { return f.join(QLatin1Char('#')); }
QString N(int v) { return QString::number(v); }

}  // namespace

// The arrays start as zeros, and 0 would count as a set line. The VCU entries do stay at 0.
TMxCU::TMxCU() {
  KeyLines.fill(kNoLine);
  ExtraLines.fill(kNoLine);
}

// Index 1 goes to element 0 and index 4 to element 3; the check comes before the cast, where 0
// would turn into a huge index.
void TMxCU::SetVCU(int index, int value) {
  if (index >= 1 && index <= kVCUs) VCU[static_cast<size_t>(index - 1)] = value;
}

void TMxCU::SetKeyLine(int index, int value) {
  if (index >= 1 && index <= kKeys) KeyLines[static_cast<size_t>(index - 1)] = value;
}

void TMxCU::SetKeyName(int index, const QString& text) {
  if (index >= 1 && index <= kKeys) KeyNames[static_cast<size_t>(index - 1)] = text;
}

void TMxCU::SetExtraLine(int index, int value) {
  if (index >= 1 && index <= kExtraLines) ExtraLines[static_cast<size_t>(index - 1)] = value;
}

// The text holds three equal groups of 24 characters, and each of the low three bits of krw
// changes the second pair of one group, at 2, 26 and 50 counted from 0. Replacements keep the
// length, so later indexes stay valid. With krw 5, guest set and isLine false, the first and third
// groups start with "7F10" and the pair at 72 becomes "2A".
QString TMxCU::DefaultStatus(int krw, bool guest, bool isLine) {
  QString s =
      QStringLiteral("7F0073B3B373B3F3B33319007F0073B3B373B3F3B33319007F0073B3B373B3F3B333190000190000000A000A0033");
  // Positions below count from 1.
  if (krw & 1) s.replace(2, 2, QStringLiteral("10"));
  if (krw & 2) s.replace(26, 2, QStringLiteral("10"));
  if (krw & 4) s.replace(50, 2, QStringLiteral("10"));
  if (guest) s[72] = QLatin1Char('2');
  s[73] = isLine ? QLatin1Char('8') : QLatin1Char('A');
  return s;
}

// Appends 56 fields per unit: 3 leading ones, 4 VCUs, 21 key lines, 3 extra lines, 21 key names
// and 4 closing ones.
QStringList TMxCUList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxCU& u = (*this)[i];
    QStringList f = {N(u.IdCU), N(u.Slot), N(u.Interface)};
    for (int v : u.VCU) f.append(N(v));
    for (int v : u.KeyLines) f.append(N(v));
    for (int v : u.ExtraLines) f.append(N(v));
    for (int k = 0; k < TMxCU::kKeys; ++k) {
      QString& name = u.KeyNames[static_cast<size_t>(k)];
      if (name.isEmpty() && u.KeyLines[static_cast<size_t>(k)] != kNoLine) name = QStringLiteral("***");
      // A "#" or a line break in a display text would shift every later
      // field of the unit.
      f.append(CfgText(name, cfgwidth::Unit));
    }
    f.append(CfgText(u.Status, cfgwidth::Whole));
    f.append(CfgText(u.Name, cfgwidth::Unit));
    f.append(BoolToCfg(u.Guest));
    f.append(N(u.Position));
    lines.append(Join(f));
  }
  return lines;
}

QStringList TMxVCUList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxVCU& v = (*this)[i];
    lines.append(Join({N(v.IdVCU), N(v.PrgGo), N(v.PrgReturnGo), N(v.PrgFeedback), CfgText(v.Prg_name, cfgwidth::Unit),
                       N(v.CCGo), N(v.CCReturnGo), N(v.CCFeedback), CfgText(v.CC_name, cfgwidth::Unit), N(v.TalkbackGo),
                       N(v.TalkbackFeedback), N(v.IS1), N(v.is_gain), N(v.IS2)}));
  }
  return lines;
}

QStringList TMxVCCUList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxVCCU& c = (*this)[i];
    const QString address = CfgText(c.Address, cfgwidth::Address);
    // Channel 0 selects the entry's own number: Number 3 writes 3 and 2 as first and third fields.
    // With Channel 5 the same entry writes 0 and 5. Address and line are written twice in both
    // cases.
    const bool free = c.Channel == 0;
    lines.append(
        Join({N(free ? c.Number : 0), address, N(free ? c.Number - 1 : c.Channel), address, N(c.Line), N(c.Line)}));
  }
  return lines;
}

QStringList TMxISList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxIS& s = (*this)[i];
    // The two ids are written one lower: 4 becomes 3, and an id left at 0 becomes -1.
    lines.append(Join({N(s.Slot), N(s.IDL - 1), N(s.LeftLine), N(s.LeftReturnLine), N(s.IDR - 1), N(s.RightLine),
                       N(s.RightReturnLine)}));
  }
  return lines;
}

QStringList TMxTalkoverList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    lines.append(N((*this)[i].PrgLine) + QLatin1Char('#') + N((*this)[i].SecondPrgLine));
  return lines;
}

QStringList TMxCUPasswordList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    // The code is the line's only field: a "#" in it separates nothing and
    // stays; a line break would end the record.
    const QString& stored = (*this)[i].Password;
    QString written;
    for (const QChar c : stored)
      if (c.category() != QChar::Other_Control) written.append(c.unicode() > 0xFF ? QLatin1Char('?') : c);
    if (written != stored) TCfgTextChanges::Note(stored, written);
    lines.append(written);
  }
  return lines;
}

QStringList TMxLocalPanelList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLocalPanel& p = (*this)[i];
    lines.append(
        Join({N(i + 1), CfgText(p.Name, cfgwidth::Name), N(p.ActionNumber), N(p.Priority), N(p.ConflictAction)}));
  }
  return lines;
}

}  // namespace talmaro
