#pragma once
// What a status item of the VU meters and status view shows and when it
// sounds its alarm, without the widget: the state of a general-purpose
// output (GPO), a general-purpose input (GPI) or the audio modulation of a
// logic line, refreshed from the live lists; a blink tick every 500 ms
// while the item is in failure; the alarm sound at every tick once the
// alarm counter has reached its limit (alarm minutes x 120 ticks); an
// acknowledgement with priority 31 silences it until the next refresh, any
// other delays it by the alarm time.
//
// A refresh that finds no report of an input or line changes nothing: an
// item the controller never reported keeps its designed look ("OK") and
// the blinking and alarm it has from its creation, which is what tells the
// operator that the input or its card is dead. An output never reported
// keeps its look and does not blink.

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace talmaro {

enum TStatusItemType { siGPO = 1, siGPI = 2, siAudioModulation = 3 };

class TVuStatusItemState {
 public:
  // Ticks of 500 ms per alarm minute.
  static constexpr int kTicksPerMinute = 120;

  TVuStatusItemState(int itemType, int board, int port, int alarmMinutes, int priority);

  // The live state of the item's source, none when the controller's lists
  // do not hold it: the output is on (GPO), the input is active (GPI),
  // some mute bit is set (audio modulation).
  void Refresh(std::optional<bool> state);
  // One 500-ms tick; true when the alarm is to be played now.
  bool Tick();
  // An acknowledgement for (board, port): code 31 silences until the next
  // refresh, any other restarts the alarm time.
  void StatusEvent(int board, int port, int code);

  int ItemType;
  int Board;  // board slot, or the logic line id of an audio modulation
  int Port;
  int Limit;
  int Counter;
  int Priority;  // sent with an acknowledgement

  // What the item shows: the indicator (GPI, audio modulation) or the GPO
  // button, its caption and colour, the acknowledge button, blinking.
  QString Caption = QStringLiteral("OK");
  QColor Colour = QColor(0, 255, 0);
  bool IndicatorVisible = true;
  bool SoundVisible = false;
  bool Blinking = true;  // the blink timer runs from creation

  // The GPO button asks for the opposite of what it shows: on when red.
  bool GpoTarget() const { return Colour == QColor(Qt::red); }
};

}  // namespace talmaro
