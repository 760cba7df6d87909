#pragma once
// TalmaroLVC's touch panel: the buttons of one panel of the book, docked at
// an edge of the main window, filling it, or floating above it as a tool
// window. A press hands the button to the owner's executor with a flag (0
// the down action, 1 the up action); the executor answers -1 when it
// refused, and a toggle then goes back. Toggles follow the button states
// the controller reports (SetButtonStates).
//
// The executor of the main window (ExecuteTouchButton) lives here as well,
// over the services it needs, so that it runs without the main window.

#include <QByteArrayView>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "database_ui/TouchButton.h"

class QDockWidget;
class QMainWindow;
class QScrollArea;
class QToolButton;

namespace talmaro {

class TdmSQLEngine;
class TdmTouchPanel;

// The owner's handler of a press: Flag 0 down, 1 up; set to -1 to refuse.
using TTouchButtonHandler = std::function<void(TTouchButton& button, int& flag)>;

// The flag of a release: a push-to-talk button always ends with its up
// action; other buttons run the down action when they are down after the
// release (a click button is down during its press) and the up action
// otherwise.
int TouchReleaseFlag(int workMode, bool downAfterRelease);

// One button of the run window: a frame around the speed button "bt".
class TfrButton : public QFrame {
  Q_OBJECT
 public:
  TfrButton(QWidget* scrollBox, TTouchButton& button, TTouchButtonHandler onButton, int width, int height);

  TTouchButton& Button() const { return *button_; }
  QToolButton* bt = nullptr;
  // The button is a toggle (work mode 1) and down.
  bool Down() const;
  // Puts a toggle down or up without running anything.
  void SetDown(bool down);

 Q_SIGNALS:
  // A press started and ended (the window locks the other buttons).
  void PressStarted();
  void PressEnded();

 private:
  void MouseDown();
  void MouseUp();
  void Call(int& flag);
  TTouchButton* button_;
  TTouchButtonHandler onButton_;
};

class TfmTouchPanel : public QWidget {
  Q_OBJECT
 public:
  // Run mode: the current panel of Module (selected before), its buttons
  // loaded in Priority, XPos, YPos order with their action numbers and
  // hints, the size limits of its position, then placed: docked in
  // MainWindow, filling its client area, or floating above it.
  TfmTouchPanel(TdmTouchPanel& module, TdmSQLEngine* engine, TTouchButtonHandler onButton, QMainWindow* mainWindow);
  ~TfmTouchPanel() override;

  // Hides and frees a panel with whatever holds it in the main window.
  static void Free(TfmTouchPanel* panel);

  // Every toggle is put down when its id is listed and up otherwise.
  void SetButtonStates(const std::vector<int>& ids);

  int Position() const { return position_; }
  TTouchButtonList& Buttons() { return buttons_; }
  TfrButton* FrameOf(int idButton) const;
  // The dock that holds a docked panel; null otherwise.
  QDockWidget* Dock() const;

  QScrollArea* ScrollBox = nullptr;
  QWidget* paButtons = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetSizeLimits(int panelWidth, int panelHeight);
  void LoadButtons(TdmSQLEngine* engine, int idPanel, const TTouchButtonHandler& onButton);
  void Place(QMainWindow* mainWindow);

  int position_ = 0;
  TTouchButtonList buttons_;
  QPointer<QWidget> dock_;          // a QDockWidget
  QPointer<QWidget> hiddenClient_;  // the main window's area a full panel covers
};

// What the executor uses: the macro's own confirmation flag by hardware
// action, and the controller's EXEC and TPBUTTON.
struct TTouchExecutorServices {
  std::function<bool(int hwAction)> MacroAsksConfirmation;
  std::function<bool(int hwAction)> SendExec;
  std::function<bool(QByteArrayView records)> SendButtons;
  // Why a press ran nothing (its macro or salvo gone from the book, or
  // without a hardware action), for the operator.
  std::function<void(const QString& why)> Refused;
  // Asked first: true when the controller link is down, and then the press
  // runs nothing and is refused (the link says why).
  std::function<bool()> LinkRefuses;
};

// Why the action a press with Flag would run cannot run (its macro or
// salvo is gone, or has no hardware action yet); empty when it can, or when
// the button has no action for that flag.
QString TouchActionRefusal(const TTouchButton& button, int flag);

// Runs a press: nothing while the link is down (refused with Flag -1, so a
// toggle goes back up); the critical question of the button (anything but Yes
// refuses with Flag -1), the action of the flag unless it has none (-1)
// with the macro's own question, the release of the group's other down
// toggles with their up actions, and one TPBUTTON with the states of the
// toggles collected. A press whose action cannot run runs nothing, says
// why and is refused (Flag -1); a toggle of the group whose up action
// cannot run is still put up, and why its release ran nothing is said.
void ExecuteTouchButton(TTouchButton& button, int& flag, const TTouchExecutorServices& services);

}  // namespace talmaro
