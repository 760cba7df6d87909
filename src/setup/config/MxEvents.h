#pragma once
// Writers of the event, schedule and audio-modulation files: "events.cfg",
// "scheduler.cfg", "eventscheduler.cfg", "task.cfg", "eventtask.cfg",
// "audiomodulation.cfg" and "audiomodulationdsp.cfg".

#include "setup/config/GenerateObject.h"

#include <QDateTime>

#include <variant>

namespace talmaro {

// A schedule time as the controller reads it: "ddmmyyhhmmss".
QString ScheduleTime(const QDateTime& time);

// Threshold of an audio-modulation alarm from its stored index (0 to 15).
int AudioThreshold(int code, bool onDsp);

// The detail's part of an alarm text.
class TEventDetail {
 public:
  virtual ~TEventDetail() = default;
  virtual QString GetText() const = 0;
};

class TEventSlotItem {
 public:
  int Slot = 0;  // the stored slot minus 1
};

class TEventSlotList : public TEventDetail {
 public:
  // Slot of an alarm that has no event data.
  static constexpr int kNoSlot = 41;
  std::vector<TEventSlotItem> Items;
  QString GetText() const override;
};

class TAudioModulationItem {
 public:
  int Threshold = 0;
  bool Input = false;  // line of a logic input, else of a logic output
  int Line = 0;
};

class TEventAudioModulationList : public TEventDetail {
 public:
  std::vector<TAudioModulationItem> Items;
  QString GetText() const override;
};

class TMxEventGPI {
 public:
  int GPINumber = 0;       // 1-based in "gpi.cfg" (or the satellite's list)
  int ActivationMode = 0;  // as written: the stored mode minus 1
  int Duration = 0;
  int State = 0;
  int IdLogicIOResource = 0;  // not written
  QString CfgText() const;
};

class TMxEventAlarm {
 public:
  int IdAlarm = 0;
  int EndDelay = 0;
  int TimerSchedule = -1;
  int ActionOff = -1;
  int IdEventSourceType = 0;
  int InitialDelay = 0;
  int ActionOn = -1;
  QString Name;  // not written
  std::unique_ptr<TEventDetail> Detail;
  QString CfgText() const;
};

class TMxEvent {
 public:
  int Number = 0;
  int Action = -1;
  int Kind = 0;  // 0 GPI, 1 alarm
  std::variant<std::monostate, TMxEventGPI, TMxEventAlarm> Detail;
  int Priority = 1;
  int IdAlarmFunction = 0;  // not written
  int Frame = 1;
  int ConflictAction = 0;  // not written
};

class TMxEventList : public TRecordList<TMxEvent> {
 public:
  TMxEventList() : TRecordList(QStringLiteral("events.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxEventList"); }
  // 0 or less: every event; else the events of that frame only.
  int FrameFilter = -1;
};

class TMxSchedule {
 public:
  int IdSchedule = 0;
  QDateTime ValidStart, ValidEnd, NextStart, NextEnd;
  int TimerType = 0;  // 0 interval, 1 monthly, 2 weekday
  int Period = 0;
  int ConflictAction = 0;
  int Priority = 1;
  int EndAction = -1;
  int StartAction = -1;
};

class TMxScheduleList : public TRecordList<TMxSchedule> {
 public:
  TMxScheduleList() : TRecordList(QStringLiteral("scheduler.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxScheduleList"); }

 protected:
  explicit TMxScheduleList(QString fileName) : TRecordList(std::move(fileName)) {}
};

class TMxEventScheduleList : public TMxScheduleList {
 public:
  TMxEventScheduleList() : TMxScheduleList(QStringLiteral("eventscheduler.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxEventScheduleList"); }
};

class TMxTask {
 public:
  int IdSchedule = 0;
  int IdEvent = 0;
  QDateTime Start, End;
  int ConflictAction = 0;
  int Priority = 1;
  int EndAction = -1;  // -1 for both when the occurrence is on hold
  int StartAction = -1;
};

class TMxTaskList : public TRecordList<TMxTask> {
 public:
  TMxTaskList() : TRecordList(QStringLiteral("task.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxTaskList"); }

 protected:
  explicit TMxTaskList(QString fileName) : TRecordList(std::move(fileName)) {}
};

class TMxEventTaskList : public TMxTaskList {
 public:
  TMxEventTaskList() : TMxTaskList(QStringLiteral("eventtask.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxEventTaskList"); }
};

class TMxAudioModulationItem : public TAudioModulationItem {
 public:
  int IdHwFrame = 0;
  int SatelliteLine = 0;  // position within the satellite frame
};

class TMxAudioModulation : public TRecordList<TMxAudioModulationItem> {
 public:
  TMxAudioModulation() : TRecordList(QStringLiteral("audiomodulation.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxAudioModulation"); }
  int FrameFilter = -1;  // -1: every item
  bool SatelliteNumbering = false;

 protected:
  explicit TMxAudioModulation(QString fileName) : TRecordList(std::move(fileName)) {}
};

class TMxAudioModulationDSP : public TMxAudioModulation {
 public:
  TMxAudioModulationDSP() : TMxAudioModulation(QStringLiteral("audiomodulationdsp.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxAudioModulationDSP"); }
};

}  // namespace talmaro
