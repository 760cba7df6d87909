/*
 * Drives the alarm through one counter: Refresh sets it to Limit, StatusEvent moves it away, and
 * Tick asks for the sound only while the two are equal.
 */
#include "control/views/VuStatusItemState.h"

namespace talmaro {

namespace {
const QColor kLime(0, 255, 0);
const QColor kRed(Qt::red);
}  // namespace

TVuStatusItemState::TVuStatusItemState(int itemType, int board, int port, int alarmMinutes, int priority)
    : ItemType(itemType),
      Board(board),
      Port(port),
      Limit(alarmMinutes * kTicksPerMinute),
      Counter(alarmMinutes * kTicksPerMinute),
      Priority(priority) {}

void TVuStatusItemState::Refresh(std::optional<bool> state) {
  if (ItemType == siGPO) {
    Blinking = false;
    if (state) {
      Caption = *state ? QStringLiteral("ON") : QStringLiteral("OFF");
      Colour = *state ? kLime : kRed;
    }
    return;
  }
  if (!state) return;
  // GPI: the input active is fine; audio modulation: a mute bit set fails.
  const bool failure = ItemType == siGPI ? !*state : *state;
  if (failure) {
    Caption = ItemType == siGPI ? QStringLiteral("FAIL") : QStringLiteral("MUTE");
    Colour = kRed;
  } else {
    Caption = QStringLiteral("OK");
    Colour = kLime;
  }
  SoundVisible = failure;
  Blinking = failure;
  IndicatorVisible = true;
  Counter = Limit;
}

bool TVuStatusItemState::Tick() {
  if (!Blinking) return false;
  IndicatorVisible = !IndicatorVisible;
  // Compared before counting, so after a reset to 0 with a Limit of 120 the next 120 ticks are
  // silent and the 121st sounds.
  const bool play = Counter == Limit;
  if (Counter < Limit) ++Counter;
  return play;
}

void TVuStatusItemState::StatusEvent(int board, int port, int code) {
  if (board != Board || port != Port) return;
  // Limit + 1 is neither equal to Limit nor counted up, so it stays silent until Refresh. With a
  // Limit of 0 any other code leaves the alarm sounding at the next tick.
  Counter = code == 31 ? Limit + 1 : 0;
}

}  // namespace talmaro
