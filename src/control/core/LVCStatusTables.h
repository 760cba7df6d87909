#pragma once
// The in-memory tables and load registers of the live status model that the
// side windows, the alarm window and the status panels read: active VU
// meters, card changes, alarms, active DSP processes, the load of the DSP
// cards by role and the active touch-panel buttons. The model fills them
// from the controller's replies.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace talmaro {

// A table of rows that is open (browsable) or closed; closing empties it.
template <class Row>
class TMemTable {
 public:
  void Open() { active_ = true; }
  void Close() {
    active_ = false;
    Rows.clear();
  }
  bool Active() const { return active_; }
  void EmptyTable() { Rows.clear(); }
  int RecordCount() const { return static_cast<int>(Rows.size()); }

  std::vector<Row> Rows;

 private:
  bool active_ = false;
};

struct TActiveVuRow {
  int TdmPos = 0;
  int Type = 1;  // 1 input, otherwise output
  QString Name;  // the physical line
  QString TypeDesc;
  QString LogicLine;  // the logic lines using the physical line, joined with ", "
};

struct TCardChangeRow {
  int IdRack = -1;
  int SourceSlot = 0;
  int TargetSlot = 0;
  // Looked up from the frame's boards; empty when no board sits there.
  QString Model;
  QString Description;
};

struct TAlarmRow {
  int IdAlarmFunction = 0;
  int IdEventSourceType = 0;
  int IdAccessProfile = -1;
  QString AlarmName;
  QString AlarmAlias;
  int EndDelay = 0;
  int InitDelay = 0;
  QString SystemEventDesc;
  QString EventType;
  QString MacroOFFName;
  int IdHwEvent = 0;
  QString MacroONName;
  QString EventData;
  QString AlarmData;
  bool IsEnabled = true;
  bool AlarmON = false;
  int AlarmCondition = 0;  // -1 disabled, 0 off, 1 on, 3 third state
};

struct TActiveProcessRow {
  int TdmPos = 0;
  int ProcessFormatType = 0;  // database DSP type
  int ProcessType = 0;        // protocol process number
  QString LogicLineName;
  QString PhysicLineName;
};

// The load of the DSP cards, per role and per card.
struct TDspLoadTables {
  static constexpr int RoleCount = 6;
  static constexpr int CardCount = 61;
  struct Role {
    std::int32_t Count = 0;
    std::int32_t Sum = 0;
    std::vector<int> Cards;
  };
  struct Card {
    std::int32_t Role = -1;  // -1: none
    std::int32_t Load = 0;
  };
  std::array<Role, RoleCount> Roles;
  std::array<Card, CardCount> Cards;

  // Every role empty, every card without a role and with load 0.
  void Init() {
    Roles = {};
    Cards = {};
  }
};

}  // namespace talmaro
