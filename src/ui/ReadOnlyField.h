#pragma once
// A field a person reads but cannot type into (a stored password shown
// masked, a frame's current address, a value only its spin buttons change):
// it takes no keyboard focus, so no caret shows where typing would be lost
// and Tab and the window's first focus go where typing lands, and it shows
// the window's colour behind its text rather than an input's. Its text can
// still be selected and copied with the mouse.

class QAbstractSpinBox;
class QLineEdit;

namespace talmaro {

// Makes Field read-only as above, or, with ReadOnly false, a field that
// takes typing again with the focus and colours it had before.
void ShowReadOnly(QLineEdit& field, bool readOnly = true);
void ShowReadOnly(QAbstractSpinBox& field, bool readOnly = true);

}  // namespace talmaro
