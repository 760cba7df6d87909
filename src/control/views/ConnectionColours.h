#pragma once
// The colours a connection can be marked with, as the controller stores
// them (blue in the high byte, red in the low one), black first, and the
// combo of a take's colour: the named colours and "Custom..." which asks
// for any colour.

#include <QColor>

class QComboBox;

namespace talmaro {

QColor ConnectionColour(quint32 value);
quint32 ConnectionColourValue(const QColor& colour);
// The named colours with their swatches, black first.
void AddNamedColours(QComboBox& combo);
// The named colours, then "Custom...": choosing it asks for a colour, which
// then stands in its place.
void FillColourCombo(QComboBox& combo);

}  // namespace talmaro
