#pragma once
// The layout check of the gallery: walks a window that has been shown and
// finds every text it cuts (a label, button, check box, tab, group title,
// header section, combo box, edit box, list cell or window title narrower
// than its text in the widget's own font) and every list or grid that shows
// fewer rows than a person needs to use it. A widget that deliberately
// elides long user data (comments, names typed by the user) is marked with
// AllowElided and its cells and texts are not counted.
//
// It also finds the fields where typing would be lost: a read-only edit box
// or spin box that takes the keyboard focus (a caret where nothing can be
// typed) or looks like one that takes typing (ShowReadOnly gives both), and
// a read-only text area that shows a caret; and every drop-down list of a
// single item that shows none, unless the window shows none on purpose
// (AllowBlankChoice).

#include <QList>
#include <QString>

class QComboBox;
class QWidget;

namespace talmaro {

struct TLayoutFinding {
  enum class TKind { CutText, SqueezedList, ReadOnlyTyping, BlankChoice };
  TKind Kind = TKind::CutText;
  // The widget: its class and object name, with the path of named parents.
  QString Widget;
  // The text cut (for a list: what it shows, e.g. "2 rows"; for a field:
  // what is wrong with it; for a drop-down list: its one item).
  QString Text;
  // The room needed and the room given: pixels for a text, rows for a list.
  int Needed = 0;
  int Given = 0;

  // One line for the gallery's report.
  QString Describe() const;
};

// The fewest rows a list or grid must show when nothing says otherwise.
inline constexpr int kLayoutMinimumRows = 3;

// Every cut text, squeezed list, read-only field that takes typing and
// one-item list shown blank of Window and its visible children.
QList<TLayoutFinding> CheckLayout(const QWidget& window);

// Marks Widget as eliding long user data on purpose: its own text and, for
// a list, the cells of Columns (every column when empty) are not counted as
// cut. Rows, when not zero, is the fewest rows a list of this kind must
// show in place of kLayoutMinimumRows (e.g. 1 for a one-line strip).
void AllowElided(QWidget* widget, const QList<int>& columns = {});
void AllowRows(QWidget* widget, int rows);
// Marks Combo as a choice that shows none on purpose: none chosen means
// "none" there, or the window's rules leave the choice to the person and
// say so when it is missing. Its one item is not missed when it shows none.
void AllowBlankChoice(QComboBox* combo);

}  // namespace talmaro
