/*
 * Checks and edits dotted IPv4 addresses in two stages: the typing filter lets unfinished text
 * such as "10..1" stand, and IsIpAddressText later demands four whole numbers.
 */
#include "setup/shell/uIpAddressEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace talmaro {

bool IsIpAddressText(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    if (part.isEmpty() || part.size() > 3) return false;
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // At most three digits get this far, so toInt cannot overflow; 256 to 999 are what this line
    // refuses.
    if (part.toInt() > 255) return false;
  }
  return true;
}

TIpAddressEdit::TIpAddressEdit(QWidget* parent) : QLineEdit(parent) {
  // While typing: up to four groups of up to three digits.
  static const QRegularExpression typing(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}"));
  setValidator(new QRegularExpressionValidator(typing, this));
  setMaxLength(15);
  setText(QStringLiteral("0.0.0.0"));
}

QString TIpAddressEdit::Address() const {
  const QString t = text().trimmed();
  return t.isEmpty() ? QStringLiteral("0.0.0.0") : t;
}

}  // namespace talmaro
