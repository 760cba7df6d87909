#pragma once
// What the live model tells the windows. Any number of windows watch the
// model at once: each connects to these signals with itself as the
// receiver context, so a window that is destroyed first is disconnected and
// never called. The signals fire synchronously, in the order the model
// makes its changes, exactly where the model used to call its single hooks.
//
// A signal nobody is connected to costs one flag test, so the controller's
// replies pay for listeners only when there are some.

#include <QObject>
#include <vector>

namespace talmaro {

class TLiveEvents : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  // A logical crosspoint changed (State 1 connected, 0 not); an overloaded
  // physical crosspoint reports each logic pair of its users with State 0.
  void CrosspointChanged(int input, int state, int output);
  // The protection of a logic pair changed (-1: none).
  void ProtectChanged(int input, int priority, int output);
  // The controller reported the connect priority of a logic pair (-1: none).
  void ConnectPriorityChanged(int input, int priority, int output);
  // The controller reported the gain of an input or output line (by TDM
  // position) or of a physical crosspoint (gain code).
  void InputGainChanged(int tdm, int gain);
  void OutputGainChanged(int tdm, int gain);
  void CrosspointGainChanged(int input, int output, int gain);
  // An input logic line gained or lost its last active DSP process.
  void LogicDspChanged(int hwId, bool state);
  // The average load of a DSP role and its cards.
  void DspLoad(int role, int average, const std::vector<int>& cards);
  // The VU meter list has arrived.
  void VuMetersLoaded();
  // The active touch-panel buttons.
  void TouchButtons(const std::vector<int>& buttons);
  // The alarm lamp: some alarm is on.
  void AlarmActive(bool active);
  // A row of the alarm table was stored (the alarm window's refresh).
  void AlarmChanged(int hwEvent);
  // Every VU and status window refreshes its status items from the link's
  // GPI, GPO and mute lists.
  void RefreshStatusPanels();
  // Every VU and status window passes (A, B, C) to its status items.
  void StatusEvent(int a, int b, int c);
  // The active-VU window and the card-changes window reload their lists;
  // the active-processes window is open and reloads its list.
  void ActiveVuMetersUpdated();
  void CardChangesUpdated();
  void ActiveProcessesUpdated();
  // A MULTIPLEXER reply changed lines: the logic grid windows refresh.
  void MultiplexerLinesChanged();
  // The controller link came up (again), after the program's own greeting
  // and its request of the whole state: the meter windows ask for their
  // levels again, and what windows said about the lost link is cleared.
  void LinkEstablished();
  // The connection table of the book was written again from the model
  // (it had been emptied behind the program, by a reopen of the book or by
  // another program): the lists that read it read it again.
  void StatusTableRewritten();
  // The changes that arrived together (the lines of one read from the
  // controller, a command applied offline) are all in the model and in the
  // connection table: a reader that put its reading off while they came
  // reads now.
  void ChangesApplied();
};

}  // namespace talmaro
