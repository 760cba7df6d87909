// The main window's programmable buttons: the list and bar of the current
// view, what a button runs, the button editor and the key hook.

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/lvc/LVCActionRights.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/uKeyHook.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"

namespace talmaro {

// Turns the button rows of a saved view into the shared list Buttons, and runs the macro behind a
// button when its bar entry or its hot key is used. The tool bar and the key hook both work from
// that list, so a load refills it first, then passes it to the hook and rebuilds the bar. A bar
// click and a hot key both end in ProgButtonClick, which reads the hardware action from the book
// again before ExecuteMacro. The editor changes the buttons while the hook is paused, and
// ViewButtons turns the list back into rows.
void TfmMainLVC::LoadViewBars(const TSavedView& view) {
  LoadViewBars(view.ToolBar, view.ConnectionPanel, view.TbProgButtons);
  LoadViewButtons(view.Buttons);
}

void TfmMainLVC::LoadViewButtons(const QList<TViewButton>& rows) {
  Buttons.Clear();
  for (const TViewButton& row : rows) {
    auto item = std::make_shared<TSortButtonItem>(row.Position);
    item->Visible = row.Visible;
    item->ShortCut = row.Shortcut;
    item->IdMacro = row.IdMacro;
    item->ImageIndex = row.Visible ? 0 : 2;
    item->Caption = row.Caption.left(TSortButtonItem::kCaptionLength);
    if (TdmBook* book = session_->Book()) {
      // A macro deleted since leaves a button that does nothing.
      try {
        item->IdWorkingGroup = book->GetMacroWorkingGroup(row.IdMacro);
        item->IdHwAction = book->GetMacroHwAction(row.IdMacro);
      } catch (const std::exception& e) {
        qCWarning(lcLvc) << "the macro" << row.IdMacro << "of a programmable button could not be read:" << e.what();
      }
    }
    Buttons.Add(item);
  }
  // At start-up there is no hook yet: CreateKeyHook runs after the default view is restored and
  // takes the list as it then stands.
  if (keyHook_) keyHook_->SetButtons(Buttons);
  BuildButtonBar();
}

void TfmMainLVC::BuildButtonBar() {
  tbButtons->clear();
  // Walks backwards because each action goes in front of the current first one: of three buttons,
  // 2 goes in, then 1 before it, then 0 before that. On an empty bar value(0) is null and the
  // action is appended.
  for (int i = Buttons.Count() - 1; i >= 0; --i) {
    const TSortButtonItemPtr item = Buttons.Item(i);
    if (!item) continue;
    QAction* action = new QAction(item->Caption.isEmpty() ? QString::number(item->Position) : item->Caption, tbButtons);
    action->setObjectName(QStringLiteral("ProgButton%1").arg(item->Position));
    action->setToolTip(item->ShortCut);
    action->setData(item->Position);
    action->setVisible(item->Visible);
    connect(action, &QAction::triggered, this, [this, action] {
      const int index = action->data().toInt();
      RunReported([&] { ProgButtonClick(index); });
    });
    // The bar shows the buttons in list order.
    tbButtons->insertAction(tbButtons->actions().value(0), action);
  }
}

void TfmMainLVC::ProgButtonClick(int index) {
  const TSortButtonItemPtr item = Buttons.Item(index);
  if (!item) return;
  // The book may have lost the macro, or got it generated anew, since the
  // bar was built: what it holds now is what runs.
  if (session_->Book() && session_->Engine) {
    // A NULL action comes back as 0 and is refused further down as not generated; an invalid
    // result is taken as a macro that is gone.
    const QVariant hw =
        SqlValue(session_->Engine->ConnBook(),
                 QStringLiteral("SELECT coalesce(IdHwAction, 0) FROM Macros WHERE IdMacro = ?"), {item->IdMacro});
    item->IdHwAction = hw.isValid() ? hw.toInt() : 0;
    if (!hw.isValid()) {
      RefuseProgButton(*item, Translate(QStringLiteral("The macro of the programmable button %1 no longer exists in "
                                                       "the book; nothing was run.")));
      return;
    }
  }
  if (item->IdHwAction <= 0) {
    RefuseProgButton(*item, Translate(QStringLiteral("The macro of the programmable button %1 has no hardware action "
                                                     "yet (the configuration was not generated); nothing was run.")));
    return;
  }
  TdsIni ini;
  ExecuteMacro(item->IdHwAction, ReadSetting(ini, ini::ProgButtonsOverride));
}

// The text must hold a %1, which the name fills, so the log and the status bar give the same
// sentence.
void TfmMainLVC::RefuseProgButton(const TSortButtonItem& item, const QString& text) {
  // Named as the bar shows it: its caption, else its number.
  const QString name = item.Caption.isEmpty() ? QString::number(item.Position) : item.Caption;
  const QString why = text.arg(name);
  qCWarning(lcLvc).noquote() << "programmable button" << name << "(macro" << item.IdMacro << "):" << why;
  // Said in the status bar, without a box in the operator's way.
  barModel_->ShowMessage(why);
}

void TfmMainLVC::HotKeyPressed(int index) {
  barModel_->ShowKeyActivity();
  RunReported([&] { ProgButtonClick(index); });
}

// The working group and hardware action are left out, as LoadViewButtons reads them from the book.
QList<TViewButton> TfmMainLVC::ViewButtons() const {
  QList<TViewButton> rows;
  for (const TSortButtonItemPtr& item : Buttons.Items()) {
    TViewButton row;
    row.Shortcut = item->ShortCut;
    row.IdMacro = item->IdMacro;
    row.IdImageIndex = item->ImageIndex;
    row.Visible = item->Visible;
    row.Caption = item->Caption;
    rows << row;
  }
  return rows;
}

void TfmMainLVC::tbProgButtonsClick() {
  if (keyHook_) keyHook_->SetPaused(true);
  // Runs however the function is left, after the editor is destroyed. The hook gets the edited
  // list before it is released, so no key acts on the old one.
  struct TResume {
    TfmMainLVC* main;
    ~TResume() {
      if (main->keyHook_) {
        main->keyHook_->SetButtons(main->Buttons);
        main->keyHook_->SetPaused(false);
      }
    }
  } resume{this};
  TfmViewButtons editor(*session_, Buttons, this);
  editor.exec();
  BuildButtonBar();
}

// Dropping the old hook first means that, after a change of user, one without the right or with
// the setting off is left with none.
void TfmMainLVC::CreateKeyHook() {
  keyHook_.reset();
  const TUserAction* rights = session_->Security ? session_->Security->ActionRights.get() : nullptr;
  TdsIni ini;
  if (!ActionGranted(rights, arKeyHook) || !ReadSetting(ini, ini::KeyHookActive)) return;
  keyHook_ = std::make_unique<TKeyHook>(Buttons, [this](int index, int) { HotKeyPressed(index); });
}

}  // namespace talmaro
