/*
 * Switches line edits and spin boxes between taking typing and being read only. Both public
 * functions set Qt's own read-only flag and then share one helper, which changes focus policy and
 * background. The helper keeps the former values in dynamic properties on the field, so no other
 * record is needed and the field can be switched back later.
 */
#include "ui/ReadOnlyField.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <iterator>

namespace talmaro {

namespace {

// What a field had before it was made read-only: its focus policy and the
// colour behind its text in each colour group.
constexpr char kFocusProperty[] = "talmaroTypingFocus";
constexpr char kBaseProperty[] = "talmaroTypingBase";

// Saved colours are stored in this order and restored by position, so both loops must use this
// array.
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Hands the focus on to the next widget that takes it, as Tab would.
void PassFocusOn(QWidget& field) {
  if (!field.hasFocus()) return;
  // The focus chain is a ring, so coming back to the field means that no other widget takes the
  // focus; it is then simply cleared.
  for (QWidget* next = field.nextInFocusChain(); next && next != &field; next = next->nextInFocusChain()) {
    if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() &&
        next->window() == field.window()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  field.clearFocus();
}

void Show(QWidget& field, bool readOnly) {
  QPalette palette = field.palette();
  if (readOnly) {
    // Saved only on the first call. A repeated one would otherwise store NoFocus and the window's
    // colour as the values to go back to.
    if (!field.property(kFocusProperty).isValid()) {
      field.setProperty(kFocusProperty, static_cast<int>(field.focusPolicy()));
      QVariantList bases;
      for (QPalette::ColorGroup group : kGroups) bases << palette.color(group, QPalette::Base);
      field.setProperty(kBaseProperty, bases);
    }
    // Changing the policy does not take away a focus the field already has, so it is handed on
    // here.
    PassFocusOn(field);
    field.setFocusPolicy(Qt::NoFocus);
    for (QPalette::ColorGroup group : kGroups)
      palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    field.setPalette(palette);
    return;
  }
  const QVariant focus = field.property(kFocusProperty);
  // A field that was never made read-only has nothing saved and is left as it is.
  if (!focus.isValid()) return;
  field.setFocusPolicy(static_cast<Qt::FocusPolicy>(focus.toInt()));
  const QVariantList bases = field.property(kBaseProperty).toList();
  for (int i = 0; i < bases.size() && i < static_cast<int>(std::size(kGroups)); ++i)
    palette.setColor(kGroups[i], QPalette::Base, bases.at(i).value<QColor>());
  field.setPalette(palette);
  // An invalid QVariant removes the property, so the next switch to read-only saves fresh values.
  field.setProperty(kFocusProperty, QVariant());
  field.setProperty(kBaseProperty, QVariant());
}

}  // namespace

void ShowReadOnly(QLineEdit& field, bool readOnly) {
  field.setReadOnly(readOnly);
  Show(field, readOnly);
}

void ShowReadOnly(QAbstractSpinBox& field, bool readOnly) {
  field.setReadOnly(readOnly);
  Show(field, readOnly);
}

}  // namespace talmaro
