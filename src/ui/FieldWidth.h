#pragma once
// The width of an edit box for a text field: room for as many characters
// as the field holds, in the box's own font, so that a name as long as its
// field allows shows whole in any font; a text of wider letters than
// digits scrolls in the box.

class QLineEdit;

namespace talmaro {

// The width Edit needs for Characters digits of its font (its maximum
// length when 0) inside its frame and margins.
int FieldWidth(const QLineEdit& edit, int characters = 0);

// Makes Edit at least FieldWidth wide.
void GiveFieldWidth(QLineEdit& edit, int characters = 0);

}  // namespace talmaro
