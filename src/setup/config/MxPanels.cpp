/*
 * Writes the panel, user, group and key page records as "#"-separated lines, one per record.
 * Groups, users and panels are numbered by their place in the list, from 1, so their order decides
 * the number written. Pages and user assignments instead carry the panel and user numbers stored
 * in the record.
 */
#include "setup/config/MxPanels.h"

namespace talmaro {

namespace {

QString N(int v) { return QString::number(v); }

// Joined by commas, not "#", so that all twelve keys of a page stay within one field of the line.
template <size_t K>
QString XList(const std::array<int, K>& values) {
  QStringList parts;
  for (int v : values) parts.append(IntOrX(v));
  return parts.join(QLatin1Char(','));
}

}  // namespace

QStringList TMxPGroupList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    lines.append(N(i + 1) + QLatin1Char('#') + CfgText((*this)[i].Name, cfgwidth::Name));
  return lines;
}

QStringList TMxUserList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxUser& u = (*this)[i];
    // A "#" in the password would split it into a further field for the
    // panel; the record format cannot carry one.
    lines.append(N(i + 1) + QLatin1Char('#') + CfgText(u.UserName, cfgwidth::Name) + QLatin1Char('#') +
                 N(u.OperatePriority) + QLatin1Char('#') + N(u.GroupNumber) + QLatin1Char('#') +
                 CfgText(u.Password, cfgwidth::Whole));
  }
  return lines;
}

QStringList TMxXYPanelList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxXYPanel& p = (*this)[i];
    lines.append(N(i + 1) + QLatin1Char('#') + CfgText(p.Name, cfgwidth::Name) + QLatin1Char('#') +
                 CfgText(p.FrameName, cfgwidth::Name) + QLatin1Char('#') + CfgText(p.IP, cfgwidth::Address) +
                 QLatin1Char('#') + p.Users.GetCfgText());
  }
  return lines;
}

void TMxPPage::SetKey(int index, int type, int value) {
  if (index < 0 || index >= kKeys) return;
  // Must come before the types are stored: SetKey(3, 2, -1) sets type to 0 here, and the last line
  // then stores it as 255, beside the value -1. An index outside 0 to 11 has already returned
  // without a change.
  if (value == -1) type = 0;
  KeyValues[static_cast<size_t>(index)] = value;
  KeyTypes[static_cast<size_t>(index)] = type == 0 ? 255 : type;
}

QStringList TMxPPageList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxPPage& p = (*this)[i];
    lines.append(N(p.PanelNumber) + QLatin1Char('#') + N(p.UserNumber) + QLatin1Char('#') + N(p.idPanelPageType) +
                 QLatin1Char('#') + XList(p.KeyValues) + QLatin1Char('#') + XList(p.KeyTypes));
  }
  return lines;
}

QStringList TMxUserIOList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxPanelUserIO& r = (*this)[i];
    QString line = N(r.PanelNumber) + QLatin1Char('#') + N(r.UserNumber) + QLatin1Char('#') + N(r.Value);
    // Without a second value the line has three fields, not an empty fourth one.
    if (r.Value2 != -1) line += QLatin1Char('#') + N(r.Value2);
    lines.append(line);
  }
  return lines;
}

}  // namespace talmaro
