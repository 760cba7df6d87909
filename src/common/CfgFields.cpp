#include "common/CfgFields.h"

#include <QStringList>

namespace talmaro {

QString StripHash(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('#'));
  return out;
}

QString BoolToCfg(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString IntOrX(int value) { return value == -1 ? QStringLiteral("x") : QString::number(value); }

QString IntToCfg(int value) { return value < 0 ? QString() : QString::number(value); }

QString IntListCfgText(const std::vector<int>& items) {
  if (items.empty() || items.front() == -1) return {};
  QStringList parts;
  for (int v : items) parts.append(IntOrX(v));
  return parts.join(QLatin1Char(','));
}

}  // namespace talmaro
