/*
 * Converts between QColor and the packed colour number, and fills combos whose item data carries
 * that number. FillColourCombo puts the named rows in first through AddNamedColours, then adds one
 * last row whose data stays an invalid QVariant until a colour has been picked there.
 */
#include "control/views/ConnectionColours.h"

#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include "common/udmResources.h"

namespace talmaro {

namespace {

struct TNamedColour {
  const char* Name;
  quint32 Value;
};
constexpr TNamedColour kNamed[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QIcon Swatch(quint32 value) {
  QPixmap swatch(12, 12);
  swatch.fill(ConnectionColour(value));
  return QIcon(swatch);
}

}  // namespace

// Each mask keeps one byte, so bits above the lower 24 are ignored: 0x000080 gives red 128, green
// 0, blue 0.
QColor ConnectionColour(quint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

quint32 ConnectionColourValue(const QColor& colour) {
  return static_cast<quint32>(colour.red()) | (static_cast<quint32>(colour.green()) << 8) |
         (static_cast<quint32>(colour.blue()) << 16);
}

void AddNamedColours(QComboBox& combo) {
  for (const TNamedColour& c : kNamed) combo.addItem(Swatch(c.Value), Translate(QString::fromUtf8(c.Name)), c.Value);
}

void FillColourCombo(QComboBox& combo) {
  combo.clear();
  AddNamedColours(combo);
  const int custom = combo.count();
  combo.addItem(Translate(QStringLiteral("Custom...")), QVariant());
  // The handler remembers the last row by its index, so no row may be inserted before it later.
  QObject::connect(&combo, &QComboBox::activated, &combo, [&combo, custom](int index) {
    if (index != custom) return;
    const QColor chosen = QColorDialog::getColor(Qt::black, &combo);
    // A cancelled dialog returns an invalid colour; the combo then falls back to row 0, even if a
    // custom colour had been picked before.
    if (!chosen.isValid()) {
      combo.setCurrentIndex(0);
      return;
    }
    const quint32 value = ConnectionColourValue(chosen);
    combo.setItemIcon(custom, Swatch(value));
    combo.setItemData(custom, value);
  });
}

}  // namespace talmaro
