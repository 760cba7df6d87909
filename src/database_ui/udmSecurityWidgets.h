#pragma once
// The security module's work on windows: enabling the command buttons that
// follow a pick list by the user's operate priority, and applying the view
// action rights (closing, moving, resizing) to a view window of the
// operator program. Kept here, above the database library, so that the
// security module itself names no window.

#include <QObjectList>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace talmaro {

class TdmSecurity;

// What a view window of the operator program offers to the action rights
// of views (closing 7, moving 8, resizing 9). A window that does not offer
// it is left as it is.
class IViewActionRights {
 public:
  virtual ~IViewActionRights() = default;
  // The view's own close buttons and close entries (QAbstractButton or
  // QAction), none when it has none.
  virtual QObjectList ViewCloseButtons() = 0;
  // The view's lock component: a locked view cannot be moved.
  virtual void SetViewLocked(bool locked) = 0;
  // A sizeable border, or a fixed one. The default fixes the window at its
  // present size, or frees it.
  virtual void SetViewSizeable(bool sizeable);
};

// Enables Button when the operate priority of Security's user reaches what
// the selected combo items require (the item data of
// TdmSecurity::RequiredPriorityRole, or of SalvoPriorityRole for salvos; a
// combo without selection requires more than anyone has). Macros: Combo
// only; salvos: SecondButton and no SecondCombo; lines: both combos.
// SecondButton follows Button.
void EnableByPriority(const TdmSecurity& security, QAbstractButton* button, QAbstractButton* secondButton,
                      QComboBox* secondCombo, QComboBox* combo);

// Applies action right Kind (7 closing, 8 moving, 9 resizing) of Security's
// user to a view; a window that is not an IViewActionRights is left as it
// is.
void ApplyViewActionRights(const TdmSecurity& security, QWidget* form, int kind);

}  // namespace talmaro
