#pragma once
// The card list of a "HARDWARE" reply as the link hands it on: one group per
// frame, its values a decimal number followed by a comma each, read in pairs
// of a slot counted from 0 and a board model.

#include <QStringView>
#include <QVector>

namespace talmaro {

struct THardwareSlot {
  int Slot = 0;   // counted from 0
  int Model = 0;  // the board model's id
};

// The pairs of a group's values text in their order. A number that cannot
// be read counts 0, and so does the model missing after a last slot; no
// text gives no pairs.
QVector<THardwareSlot> ParseHardwareCards(QStringView text);

}  // namespace talmaro
