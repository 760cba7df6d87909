// The security module's work on windows: enabling command buttons by the
// user's operate priority and applying the view action rights to a view
// window.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QWidget>
#include <climits>

#include "database/udmSecurity.h"
#include "database_ui/udmSecurityWidgets.h"

namespace talmaro {

void EnableByPriority(const TdmSecurity& security, QAbstractButton* button, QAbstractButton* secondButton,
                      QComboBox* secondCombo, QComboBox* combo) {
  // What the selected item asks for; more than anyone has without one.
  auto required = [](const QComboBox* box, int role) {
    if (!box || box->currentIndex() < 0) return INT_MAX;
    return box->itemData(box->currentIndex(), role).toInt();
  };
  const TSecurity* current = security.CurrentSecurity.get();
  const int user = current && current->User ? current->User->OperatePriority : 0;
  bool enabled;
  if (!secondButton && !secondCombo)  // macros
    enabled = user >= required(combo, TdmSecurity::RequiredPriorityRole);
  else if (!secondCombo)  // salvos
    enabled = user >= required(combo, TdmSecurity::SalvoPriorityRole);
  else  // logic lines: both ends
    enabled = user >= required(combo, TdmSecurity::RequiredPriorityRole) &&
              user >= required(secondCombo, TdmSecurity::RequiredPriorityRole);
  if (button) button->setEnabled(enabled);
  // The state just given, not isEnabled(): a button inside a window that is
  // disabled for the moment (start-up) reads as disabled.
  if (secondButton) secondButton->setEnabled(enabled);
}

void IViewActionRights::SetViewSizeable(bool sizeable) {
  auto* form = dynamic_cast<QWidget*>(this);
  if (!form) return;
  if (sizeable) {
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    form->setFixedSize(form->size());
  }
}

void ApplyViewActionRights(const TdmSecurity& security, QWidget* form, int kind) {
  auto* view = dynamic_cast<IViewActionRights*>(form);
  if (!view) return;
  switch (kind) {
    case 7: {
      // Closing: without the right the window has no system menu and with
      // it no close box and no minimise and maximise boxes, and the view's
      // own close buttons are disabled; with it all come back.
      const bool refused = security.ViewActionRefused(7);
      const Qt::WindowFlags before = form->windowFlags();
      Qt::WindowFlags flags = before;
      if (refused) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
      } else {
        flags &= ~Qt::CustomizeWindowHint;
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
      }
      if (flags != before) {
        const bool visible = form->isVisible();
        form->setWindowFlags(flags);
        if (visible) form->show();
      }
      for (QObject* close : view->ViewCloseButtons()) {
        if (auto* action = qobject_cast<QAction*>(close))
          action->setEnabled(!refused);
        else if (auto* button = qobject_cast<QWidget*>(close))
          button->setEnabled(!refused);
      }
      break;
    }
    case 8:
      view->SetViewLocked(security.ViewActionRefused(8));
      break;
    case 9:
      view->SetViewSizeable(!security.ViewActionRefused(9));
      break;
    default:
      break;
  }
}

}  // namespace talmaro
