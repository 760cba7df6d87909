#include "control/core/HardwareCards.h"

namespace talmaro {

namespace {

// A number of the values text up to its comma; 0 when it cannot be read.
int TakeNumber(QStringView& text) {
  const qsizetype comma = text.indexOf(QLatin1Char(','));
  const QStringView part = comma < 0 ? text : text.first(comma);
  text = comma < 0 ? QStringView() : text.sliced(comma + 1);
  bool ok = false;
  const int n = part.trimmed().toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

QVector<THardwareSlot> ParseHardwareCards(QStringView text) {
  QVector<THardwareSlot> cards;
  while (!text.isEmpty()) {
    THardwareSlot card;
    card.Slot = TakeNumber(text);
    card.Model = TakeNumber(text);
    cards << card;
  }
  return cards;
}

}  // namespace talmaro
