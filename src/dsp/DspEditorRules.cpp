/*
 * Reworks FormatFixed's text for value labels, padding zeros in front or cutting them off the end
 * around the default locale's decimal point.
 */
#include "dsp/DspEditorRules.h"

#include <QLocale>

#include "common/GainDspTexts.h"

namespace talmaro {

QString FormatTwoDigitsOneDecimal(double x) {
  QString text = FormatFixed(x, 1);
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) text.remove(0, 1);
  const qsizetype point = text.indexOf(QLocale().decimalPoint());
  // 0.5 has its point at 1 and gets one zero, giving 00.5; with the sign set aside, -0.5 becomes
  // -00.5.
  if (point >= 0 && point < 2) text.prepend(QString(2 - point, QLatin1Char('0')));
  return negative ? QLatin1Char('-') + text : text;
}

QString FormatUpToTwoDecimals(double x) {
  QString text = FormatFixed(x, 2);
  const QString point = QLocale().decimalPoint();
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  // -0.004 is cut down to -0 and shown as 0.
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace talmaro
