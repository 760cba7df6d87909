// The touch panel window of TalmaroLVC and the executor of its buttons.

#include "control/views/uTouchPanel.h"

#include <QBoxLayout>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <utility>

#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"
#include "platform/DialogService.h"
#include "ui/BoundedStyle.h"

namespace talmaro {

namespace {

// Rows of a book may hold any number; sizes and places stay within what a
// screen can show.
constexpr int kMaxSize = 4096;
constexpr int kMaxPlace = 16384;
// Negative values become 0 and larger ones stop at the limit: 5000 gives 4096.
int Size(int v) { return std::clamp(v, 0, kMaxSize); }
int Place(int v) { return std::clamp(v, 0, kMaxPlace); }

}  // namespace

// Answers which action a release runs: 0 the down action, 1 the up action. A PTT button ran its
// down action on the press, so its release gives 1. A toggle gives 0 when the click left it down
// and 1 when it came up; for a click button MouseUp passes true, so its single action runs on
// release as 0.
int TouchReleaseFlag(int workMode, bool downAfterRelease) {
  if (workMode == twmPtt) return 1;
  return downAfterRelease ? 0 : 1;
}

// --- TfrButton -----------------------------------------------------------------------------------

TfrButton::TfrButton(QWidget* scrollBox, TTouchButton& button, TTouchButtonHandler onButton, int width, int height)
    : QFrame(scrollBox), button_(&button), onButton_(std::move(onButton)) {
  setObjectName(QStringLiteral("fr%1").arg(button.IdButton));
  // The caller has already bounded width and height with Size; the stored position is bounded
  // here.
  setGeometry(Place(button.XPos), Place(button.YPos), width, height);
  bt = new QToolButton(this);
  bt->setObjectName(QStringLiteral("bt"));
  bt->setGeometry(0, 0, width, height);
  bt->setCursor(Qt::PointingHandCursor);
  // A toggle stays down until it is pressed again; the others are down only
  // while pressed.
  bt->setCheckable(button.WorkMode == twmToggle);
  bt->setToolTip(button.OnDownText);
  const QString face = TouchColourName(button.ButtonColor);
  bt->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; color: %2; font-size: %3px; "
                                   "border: 2px outset #a0a0a0; }"
                                   "QToolButton:checked, QToolButton:pressed { background-color: %1; "
                                   "border: 2px inset #505050; }")
                        .arg(face, TouchColourName(button.FontColor))
                        .arg(TouchCaptionPixels(button.FontSize)));
  // A name stored wider than its button shows whole, in lines inside the
  // button's stored size, as in the designer.
  QFont caption = bt->font();
  // The caption is measured at the same pixel size the style sheet sets, so the line breaks fit
  // the text as drawn.
  caption.setPixelSize(TouchCaptionPixels(button.FontSize));
  const QStyle* style = bt->style();
  // Frame and margin are taken off on both sides: a 100 pixel button with a frame of 2 and a
  // margin of 4 leaves 88 for text.
  const int room = width - 2 * (style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, bt) +
                                style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, bt));
  bt->setText(LinesWithin(button.ButtonName, QFontMetrics(caption), room));
  connect(bt, &QToolButton::pressed, this, &TfrButton::MouseDown);
  connect(bt, &QToolButton::released, this, &TfrButton::MouseUp);
  // The link back from the button data to its frame. FrameOf, SetButtonStates, the press locking
  // and the executor all reach the widget through it.
  button.PanelControl = this;
}

bool TfrButton::Down() const { return bt->isCheckable() && bt->isChecked(); }

// Runs no action, because setChecked does not emit pressed or released. The tool tip names the
// action the next press will run. Buttons that are not toggles ignore the call.
void TfrButton::SetDown(bool down) {
  if (!bt->isCheckable()) return;
  bt->setChecked(down);
  bt->setToolTip(down ? button_->OnUpText : button_->OnDownText);
}

// The handler may write -1 into flag to say the press was refused.
void TfrButton::Call(int& flag) {
  if (onButton_) onButton_(*button_, flag);
}

// PressStarted goes out for every work mode, so the panel locks the other buttons before anything
// runs. Past that, only a PTT button acts on the press. It is not checkable, so a refusal leaves
// no state to put back and the flag is not read afterwards.
void TfrButton::MouseDown() {
  Q_EMIT PressStarted();
  if (button_->WorkMode != twmPtt) return;
  bt->setToolTip(button_->OnUpText);
  int flag = 0;
  Call(flag);
}

void TfrButton::MouseUp() {
  // Qt has changed a toggle's state by the time the release is reported.
  int flag = TouchReleaseFlag(button_->WorkMode, bt->isCheckable() ? bt->isChecked() : true);
  if (button_->WorkMode == twmPtt)
    bt->setToolTip(button_->OnDownText);
  else
    bt->setToolTip(flag == 0 ? button_->OnUpText : button_->OnDownText);
  Call(flag);
  // The click has already flipped the toggle, so a refusal flips it back, and SetDown corrects the
  // tool tip set above as well.
  if (flag == -1 && bt->isCheckable()) SetDown(!bt->isChecked());
  // Sent after the handler returns, so the other buttons stay disabled while it runs, including
  // during its confirmation questions.
  Q_EMIT PressEnded();
}

// --- TfmTouchPanel ---------------------------------------------------------------------------------

TfmTouchPanel::TfmTouchPanel(TdmTouchPanel& module, TdmSQLEngine* engine, TTouchButtonHandler onButton,
                             QMainWindow* mainWindow)
    : QWidget(nullptr) {
  setObjectName(QStringLiteral("fmTouchPanel"));
  setWindowTitle(Translate(QStringLiteral("Touch Panel")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setBackgroundRole(QPalette::Dark);
  paButtons = new QWidget;
  paButtons->setObjectName(QStringLiteral("paButtons"));
  ScrollBox->setWidget(paButtons);
  ScrollBox->installEventFilter(this);
  layout->addWidget(ScrollBox);

  const TTouchPanelRow& row = module.Panel();
  // Place uses position_ as an array index, so an unknown stored value must be brought into range
  // first. A value above the range ends as full screen, a negative one as 0.
  position_ = std::clamp(row.Position, 0, static_cast<int>(tppFullScreen));
  if (position_ != row.Position) qCWarning(lcViews) << "touch panel" << row.IDTouchPanel << "has no known position";
  // The limits and Place both depend on position_, and the limits and buttons are set up before
  // Place shows the window.
  SetSizeLimits(Size(row.PanelWidth), Size(row.PanelHeight));
  LoadButtons(engine, module.GetPanelId(), onButton);
  Place(mainWindow);
}

TfmTouchPanel::~TfmTouchPanel() {
  // The frames go with their buttons, before the window's children.
  buttons_.Clear();
  // A full-screen panel hid the client area in Place; it becomes visible again here.
  if (hiddenClient_) hiddenClient_->show();
}

// Place makes the panel a child of its dock, so the panel is deleted first; deleting the dock
// first would delete the panel with it. The dock pointer is copied beforehand because dock_ goes
// with the panel. Without a dock the last delete acts on null, which does nothing.
void TfmTouchPanel::Free(TfmTouchPanel* panel) {
  if (!panel) return;
  panel->hide();
  QPointer<QWidget> dock = panel->dock_;
  delete panel;
  delete dock.data();
}

// Fixes only the dimension the position does not stretch: the height at the top or bottom, the
// width at the left or right, both when floating, none in full screen. The window is one pixel
// larger than the scroll box, so a panel height of 100 at the top gives a box of 100 in a window
// of 101.
void TfmTouchPanel::SetSizeLimits(int panelWidth, int panelHeight) {
  if (position_ == tppFullScreen) return;
  if (position_ != tppLeft && position_ != tppRight) {
    ScrollBox->setMinimumHeight(panelHeight);
    ScrollBox->setMaximumHeight(panelHeight);
    setMinimumHeight(panelHeight + 1);
    setMaximumHeight(panelHeight + 1);
  }
  if (position_ != tppTop && position_ != tppBottom) {
    ScrollBox->setMinimumWidth(panelWidth);
    ScrollBox->setMaximumWidth(panelWidth);
    setMinimumWidth(panelWidth + 1);
    setMaximumWidth(panelWidth + 1);
  }
}

void TfmTouchPanel::LoadButtons(TdmSQLEngine* engine, int idPanel, const TTouchButtonHandler& onButton) {
  // Each action read once, however many buttons run it.
  std::map<std::pair<int, int>, std::pair<int, QString>> actions;
  for (const TTouchButtonRow& row : ReadTouchButtons(engine, idPanel)) {
    // The list owns the button, while the frame and the handlers work on this same object, so it
    // must outlive its frame.
    TTouchButton* b = buttons_.Add(TTouchButton::FromRow(row));
    // An action whose macro or salvo is gone, or not yet generated, has
    // the number -1 and runs nothing.
    auto action = [&](int type, int id, QString& text) {
      // The key holds the type as well as the id, since the same id under another type is another
      // action.
      auto known = actions.find({type, id});
      if (known == actions.end()) {
        QString name;
        int number = -1;
        // A failed read costs this button its action, not the whole panel: the number stays -1,
        // and the result is kept so that later buttons with the same action do not repeat the
        // read.
        try {
          number = GetTouchButtonAction(engine, type, id, name);
        } catch (const std::exception& e) {
          qCWarning(lcViews) << "touch button" << b->IdButton << "action not read:" << e.what();
        }
        known = actions.emplace(std::pair{type, id}, std::pair{number, name}).first;
      }
      text = TouchActionTypeText(type) + known->second.second;
      return known->second.first;
    };
    b->OnDownHwAction = action(b->OnDownActionType, b->OnDownAction, b->OnDownText);
    if (b->WorkMode == twmToggle || b->WorkMode == twmPtt) {
      b->OnUpHwAction = action(b->OnUpActionType, b->OnUpAction, b->OnUpText);
    } else {
      // The value is 0 and not -1, because -1 marks an action that cannot run and would count as
      // lost.
      b->OnUpHwAction = 0;
      b->OnUpText.clear();
    }
    auto* frame = new TfrButton(paButtons, *b, onButton, Size(b->ButtonWidth), Size(b->ButtonHeight));
    // While one button is held the others are disabled, so two presses cannot overlap. The pressed
    // frame is left enabled so that it can still receive its release.
    connect(frame, &TfrButton::PressStarted, this, [this, frame] {
      for (const auto& other : buttons_)
        if (other->PanelControl && other->PanelControl != frame) other->PanelControl->setEnabled(false);
    });
    connect(frame, &TfrButton::PressEnded, this, [this] {
      for (const auto& other : buttons_)
        if (other->PanelControl) other->PanelControl->setEnabled(true);
    });
    // Grows the content to enclose every frame. QRect::right() is x + width - 1, hence the + 1: a
    // button at 100 that is 80 wide has right() 179 and needs 180.
    paButtons->setMinimumSize(std::max(paButtons->minimumWidth(), frame->geometry().right() + 1),
                              std::max(paButtons->minimumHeight(), frame->geometry().bottom() + 1));
  }
}

void TfmTouchPanel::Place(QMainWindow* mainWindow) {
  if (position_ == tppFloating || !mainWindow) {
    // setParent with window flags hides a widget, so the show() that follows is required.
    setParent(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint);
    show();
    return;
  }
  if (position_ == tppFullScreen) {
    // The panel takes the client area's place (the desktop of child
    // windows) until it is freed.
    QWidget* central = mainWindow->centralWidget();
    // Needs a box layout on the central widget that holds the MDIArea child directly. If either is
    // missing, the code goes on below and docks the panel at the top.
    auto* layout = central ? qobject_cast<QBoxLayout*>(central->layout()) : nullptr;
    QWidget* client = central ? central->findChild<QWidget*>(QStringLiteral("MDIArea")) : nullptr;
    if (layout && client && layout->indexOf(client) >= 0) {
      // The panel is inserted at the client's own index, so it takes exactly that place among the
      // neighbours in the layout.
      layout->insertWidget(layout->indexOf(client), this, 1);
      client->hide();
      hiddenClient_ = client;
      show();
      return;
    }
  }
  // Indexed by position_, so the entries must keep the order of the position values. A floating
  // panel has returned above, and the last entry serves a full-screen panel that found no client
  // area.
  static const Qt::DockWidgetArea kAreas[] = {Qt::TopDockWidgetArea,  Qt::TopDockWidgetArea,   Qt::BottomDockWidgetArea,
                                              Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea};
  auto* dock = new QDockWidget(mainWindow);
  dock->setObjectName(QStringLiteral("dkTouchPanel"));
  // Without features the operator cannot close, move or float the dock, and the empty title bar
  // widget replaces the normal title.
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setTitleBarWidget(new QWidget(dock));
  dock->setWidget(this);
  mainWindow->addDockWidget(kAreas[position_], dock);
  dock->show();
  dock_ = dock;
}

// Null for a floating panel, or a full-screen one that took the client's place, as neither creates
// a dock.
QDockWidget* TfmTouchPanel::Dock() const { return qobject_cast<QDockWidget*>(dock_.data()); }

// Null when the id is unknown or the button has no frame. The const_cast is there only to call
// FindById; the list is not changed.
TfrButton* TfmTouchPanel::FrameOf(int idButton) const {
  TTouchButton* b = const_cast<TTouchButtonList&>(buttons_).FindById(idButton);
  return b ? qobject_cast<TfrButton*>(b->PanelControl.data()) : nullptr;
}

// Takes ids as the full set of toggles that are down: with toggles 3 and 7 and ids holding 3,
// button 3 goes down and 7 comes up. No actions run, since SetDown only changes the display.
void TfmTouchPanel::SetButtonStates(const std::vector<int>& ids) {
  for (const auto& b : buttons_) {
    if (b->WorkMode != twmToggle) continue;
    if (auto* frame = qobject_cast<TfrButton*>(b->PanelControl.data()))
      frame->SetDown(std::find(ids.begin(), ids.end(), b->IdButton) != ids.end());
  }
}

bool TfmTouchPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only observes the resize; the event still goes on to the scroll box.
  if (watched == ScrollBox && event->type() == QEvent::Resize) buttons_.InvalidateAll();
  return QWidget::eventFilter(watched, event);
}

// --- executor ------------------------------------------------------------------------------------

QString TouchActionRefusal(const TTouchButton& button, int flag) {
  // Flag 0 stands for the down action and any other value for the up action, as TouchReleaseFlag
  // gives them.
  const bool down = flag == 0;
  const int id = down ? button.OnDownAction : button.OnUpAction;
  const int number = down ? button.OnDownHwAction : button.OnUpHwAction;
  // A click button has no up action; an action never chosen has no id.
  if (number != -1 || id <= 0 || (!down && button.WorkMode != twmToggle && button.WorkMode != twmPtt)) return {};
  // The book answers both alike (no number, no name): the macro or salvo
  // is gone, or the configuration was not generated since it was made.
  return Translate(QStringLiteral("The macro or salvo of the touch button \"%1\" no longer exists in the book or has "
                                  "no hardware action yet (the configuration was not generated); nothing was run."))
      .arg(button.ButtonName);
}

// Runs one press in a fixed order: link, lost action, the button's question, the macro's question,
// then sending. Each check that fails sets flag to -1 and returns before anything is sent, which
// makes MouseUp put a toggle back. The services are optional, and a missing one skips its step.
void ExecuteTouchButton(TTouchButton& button, int& flag, const TTouchExecutorServices& services) {
  const QString critical = Translate(QStringLiteral("This button is marked as critical! Really execute?"));
  if (services.LinkRefuses && services.LinkRefuses()) {
    flag = -1;
    if (QWidget* control = button.PanelControl.data()) control->update();
    return;
  }
  if (const QString why = TouchActionRefusal(button, flag); !why.isEmpty()) {
    qCWarning(lcViews).noquote() << "touch button" << button.IdButton << ":" << why;
    if (services.Refused) services.Refused(why);
    flag = -1;
    if (QWidget* control = button.PanelControl.data()) control->update();
    return;
  }
  if (button.AskConfirmation && MessageDlg(critical, MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes) {
    flag = -1;
    return;
  }
  // Collects the new states of this button and of the group members it releases, so that one
  // SendButtons call carries them together.
  QByteArray records;
  const int action = flag == 0 ? button.OnDownHwAction : button.OnUpHwAction;
  // An action that was never chosen also has -1 but passes TouchActionRefusal; nothing is sent for
  // it, yet the group below is still released.
  if (action != -1) {
    // A macro that asks for itself is asked again; a refusal there leaves
    // the button as it was, as the first question does.
    if (services.MacroAsksConfirmation && services.MacroAsksConfirmation(action) &&
        MessageDlg(critical, MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes) {
      flag = -1;
      return;
    }
    if (services.SendExec && !services.SendExec(action))
      qCInfo(lcViews) << "touch button" << button.IdButton << "action" << action << "not sent";
    if (button.WorkMode == twmToggle) TdmLVCStatus::AppendButtonRecord(button.IdButton, flag == 0, records, records);
  }
  // Only a down action releases the group, and a group id of 0 or less means no group. If toggle B
  // is pressed while A of the same group is down, A comes up, A's up action is sent after B's down
  // action, and the records hold B down, then A up.
  if (flag == 0 && button.IdGroup > 0 && button.List) {
    for (const auto& owned : *button.List) {
      TTouchButton* other = owned.get();
      if (other == &button || other->IdGroup != button.IdGroup) continue;
      auto* frame = qobject_cast<TfrButton*>(other->PanelControl.data());
      // Down() is false for buttons that are not toggles, so only toggles that are down are
      // released.
      if (!frame || !frame->Down()) continue;
      // Changes the display without a release signal, so the member's up action has to be sent
      // explicitly below.
      frame->SetDown(false);
      if (other->OnUpHwAction != -1) {
        if (services.SendExec) services.SendExec(other->OnUpHwAction);
      } else if (const QString why = TouchActionRefusal(*other, 1); !why.isEmpty()) {
        // The group still puts it up, but its own release cannot run: the
        // operator is told, as for a press of that button.
        qCWarning(lcViews).noquote() << "touch button" << other->IdButton << ":" << why;
        if (services.Refused) services.Refused(why);
      }
      // Recorded even when the up action could not run, because the frame already shows the button
      // up.
      TdmLVCStatus::AppendButtonRecord(other->IdButton, false, records, records);
    }
  }
  if (!records.isEmpty() && services.SendButtons && !services.SendButtons(records))
    qCInfo(lcViews) << "touch button states not sent: the controller is not connected";
  if (QWidget* control = button.PanelControl.data()) control->update();
}

}  // namespace talmaro
