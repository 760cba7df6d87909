/*
 * Adds macros, alarms and schedules to the standard frame with direct SQL on the book, after
 * looking up the I/O resources in the kernel. BuildScheduleFrame calls BuildActionFrame, which
 * calls BuildStandard, so a test calls just the fullest one it needs. Ids of earlier rows go into
 * the data of later ones, which fixes the order of most steps. Where the database gives the id, it
 * is read back as the table's highest right after the insert, and those needed later stay in the
 * fixture's members.
 */
#include "common/HexCodec.h"
#include "common/ResourceIds.h"
#include "database/udmKernel.h"
#include "support/db/ConfigFixture.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

// nth counts from 1 in IONumber order, so nth 2 becomes OFFSET 1. If the lookup yields an invalid
// value, toInt() turns it into 0 and no test failure is raised here.
int ConfigFixture::IOResource(int idBoard, int ioType, int nth) {
  return SqlValue(inst.Engine().ConnKernel(),
                  QStringLiteral("SELECT IdIOResource FROM IOResources WHERE IdBoard = ? AND IOType = ? "
                                 "ORDER BY IONumber LIMIT 1 OFFSET ?"),
                  {idBoard, ioType, nth - 1})
      .toInt();
}

// A null macroToFire stores NULL, as the two GPOs do. The returned id is the book's logic id, not
// the kernel resource id passed in; macros and schedule objects use the logic id.
int ConfigFixture::AddLogicIO(const QString& name, int idIOResource, const QVariant& macroToFire, int activationMode,
                              int duration, int state, int priority) {
  ExecB(QStringLiteral("INSERT INTO LogicIOResources (IdMacroToFire, IdAccessProfile, Name, Alias, ActivationMode, "
                       "IdIOResource, Duration, State, Priority) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?)"),
        {macroToFire, name, name, activationMode, idIOResource, duration, state, priority});
  return ValueB(QStringLiteral("SELECT MAX(IdLogicIOResource) FROM LogicIOResources")).toInt();
}

// The caller chooses the id, so a macro can name another that is not inserted yet. The step type
// must fit its data: the callers use 1 for crosspoints, 2 for a GPO, 3 for a macro and 4 for a
// salvo.
void ConfigFixture::AddMacro(int id, const QString& name, const std::vector<std::pair<int, QString>>& steps) {
  ExecB(QStringLiteral("INSERT INTO Macros (IdMacro, IdAccessProfile, Name, Alias, AskConfirmation) "
                       "VALUES (?, 0, ?, ?, 0)"),
        {id, name, name});
  int order = 0;
  // Steps are numbered from 1 in list order: in "Mixed" the crosspoint is step 1 and the GPO step
  // 2. An empty list leaves a macro without steps.
  for (const auto& [type, data] : steps)
    ExecB(QStringLiteral("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) "
                         "VALUES (?, ?, ?, ?)"),
          {id, type, data, ++order});
}

// The delays 3 and 4 and conflict action 1 are the same for all alarms made here, and there is no
// OFF macro or schedule. A null profile is stored as NULL, which is distinct from profile 0.
int ConfigFixture::AddAlarm(const QString& name, int sourceType, const QString& eventData, const QVariant& macroOn,
                            const QVariant& profile) {
  ExecB(QStringLiteral("INSERT INTO AlarmFunctions (IdEventSourceType, IdAccessProfile, Name, Alias, idMacroON, "
                       "idMacroOFF, InitDelay, EndDelay, idSchedule, EventData, ConflictAction) "
                       "VALUES (?, ?, ?, ?, ?, NULL, 3, 4, NULL, ?, 1)"),
        {sourceType, profile, name, name, macroOn, eventData});
  return ValueB(QStringLiteral("SELECT MAX(IdAlarmFunction) FROM AlarmFunctions")).toInt();
}

namespace {

// A book row of those columns.
void InsertBookRow(ConfigFixture& fx, const QString& table, const QVariantMap& fields) {
  // The three lists grow together, so each mark lines up with its column and value. The map is
  // sorted by key, which does no harm because the columns are named in the statement.
  QStringList names;
  QStringList marks;
  QVariantList values;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    names.append(it.key());
    marks.append(QStringLiteral("?"));
    values.append(it.value());
  }
  // Table and column names cannot be bound, so they go into the text; the values are bound.
  // IdSalvo and Connected give "(Connected,IdSalvo) VALUES (?,?)". The map needs at least one
  // field, or the column list would be empty.
  fx.ExecB(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), values);
}

}  // namespace

// The row does not say which kind of object it is; that comes from the ObjectType of the schedule
// that points to it. Columns not in the map are left to the table.
int ConfigFixture::AddScheduleObject(const QVariantMap& fields) {
  InsertBookRow(*this, QStringLiteral("ScheduleObject"), fields);
  return ValueB(QStringLiteral("SELECT MAX(IdObject) FROM ScheduleObject")).toInt();
}

void ConfigFixture::BuildActionFrame() {
  BuildStandard();
  const int controller = AddBoard(42, 30);
  // On this card ioType 1 finds the inputs and 2 the outputs. These are kernel resource ids, which
  // AddLogicIO turns into book entries below.
  gpiDoor = IOResource(controller, 1, 1);
  gpoLamp = IOResource(controller, 2, 1);
  gpoBell = IOResource(controller, 2, 2);

  // A second salvo that connects (Connect 1) and protects; listed by name,
  // "Evening" before "Morning".
  ExecB(
      QStringLiteral("INSERT INTO Salvos (IdSalvo, IdAccessProfile, Name, Alias, AskConfirmation) "
                     "VALUES (2, 0, 'Evening', 'Evening', -1)"));
  ExecB(QStringLiteral("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) "
                       "VALUES (2, ?, ?, 1, 1, 1)"),
        {cdPlayer, transmitter});

  // The two outputs differ on purpose in mode and duration: the lamp has mode 1 and duration 0,
  // the bell mode 2 and 500. The "Bell" macro repeats the 500 in its step.
  logicLamp = AddLogicIO(QStringLiteral("On Air Lamp"), gpoLamp, QVariant(), 1, 0, 1, 1);
  logicBell = AddLogicIO(QStringLiteral("Studio Bell"), gpoBell, QVariant(), 2, 500, 1, 1);

  // Macro 1 "Start" (one crosspoint step) comes with the standard frame.
  AddMacro(2, QStringLiteral("Bell"), {{2, MakeGPOResourceId(logicBell, 1, 500, 1)}});
  // Calls "Zulu", later in name order: Zulu is generated first.
  AddMacro(3, QStringLiteral("All Go"), {{3, MakeMacroResourceId(4)}});
  // Takes salvo 1, "Morning". The id 4 is the one "All Go" already names, so the two must change
  // together.
  AddMacro(4, QStringLiteral("Zulu"), {{4, MakeSalvoResourceId(1, true)}});
  // A crosspoint, then a GPO: no logic action, the last step has none.
  AddMacro(5, QStringLiteral("Mixed"),
           {{1, MakeCrosspointResourceId(playout, transmitter, 1) + MakeProtectResourceId(playout, transmitter, 1)},
            {2, MakeGPOResourceId(logicLamp, 1, 0, 0)}});
  // Calls the single-GPO macro: no logic reference to it.
  AddMacro(6, QStringLiteral("Ring Call"), {{3, MakeMacroResourceId(2)}});
  // Steps that yield nothing: another prefix, a missing GPO resource.
  AddMacro(7, QStringLiteral("Broken"), {{3, QStringLiteral("MXSV000101")}, {2, MakeGPOResourceId(999, 1, 0, 0)}});
  // The release of a salvo, then a crosspoint macro.
  AddMacro(8, QStringLiteral("Chain"), {{4, MakeSalvoResourceId(2, false)}, {3, MakeMacroResourceId(1)}});

  // The door input fires macro 3, "All Go", which calls macro 4, which takes salvo 1.
  AddLogicIO(QStringLiteral("Studio Door"), gpiDoor, 3, 2, 100, 1, 0);

  const int profile = AddProfile(inst.Engine().ConnKernel(), false, 6);
  // The event data is a list of frame and slot pairs in hex, two digits each: with idRack 1 it
  // reads 01030101, slot 3 and then slot 1. The slots are not in ascending order.
  AddAlarm(QStringLiteral("Card Fail"), 1,
           QString::fromLatin1(HexText(idRack, 2) + HexText(3, 2) + HexText(idRack, 2) + HexText(1, 2)), 1, profile);
  AddAlarm(QStringLiteral("Door Open"), 2, QString(), QVariant(), QVariant());
  // Here the data is a threshold index in two hex digits and then a logic line in four. Index 4 is
  // written 04, while the 16 of "Too Loud" is written 10.
  AddAlarm(QStringLiteral("Silence"), 11, QString::fromLatin1(HexText(4, 2) + HexText(transmitter, 4)), 3, 0);
  AddAlarm(QStringLiteral("Too Loud"), 11, QString::fromLatin1(HexText(16, 2) + HexText(cdPlayer, 4)), QVariant(), 0);

  xpObject = AddScheduleObject({{QStringLiteral("InputLine"), cdPlayer},
                                {QStringLiteral("OutputLine"), monitor},
                                {QStringLiteral("Connected"), 1},
                                {QStringLiteral("Protect"), 0}});
  // Despite the column's name this holds the logic id of the lamp, not the kernel resource
  // gpoLamp.
  gpoObject = AddScheduleObject({{QStringLiteral("IdIOResource"), logicLamp}});
  salvoObject = AddScheduleObject({{QStringLiteral("IdSalvo"), 1}, {QStringLiteral("Connected"), 1}});
  macroObject = AddScheduleObject({{QStringLiteral("IdMacro"), 5}});
  // The type passed must match the object: 1 crosspoint, 2 salvo, 3 macro, 4 GPO. "Daily Check"
  // has to stay the first schedule, because BuildScheduleFrame refers to it as schedule 1.
  AddSchedule(QStringLiteral("Daily Check"), 1, xpObject);
  AddSchedule(QStringLiteral("Lamp"), 4, gpoObject);
  AddSchedule(QStringLiteral("Morning Salvo"), 2, salvoObject);
  AddSchedule(QStringLiteral("Mixed Run"), 3, macroObject);
}

void ConfigFixture::AddSchedule(const QString& name, int objectType, int idObject, const QVariantMap& fields) {
  // The interval is one day plus a time of day, kept on the date 1899-12-30; midnight there adds
  // no hours.
  QVariantMap all = {{QStringLiteral("Name"), name},
                     {QStringLiteral("Alias"), name},
                     {QStringLiteral("ValidStartTime"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
                     {QStringLiteral("ValidEndTime"), QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59))},
                     {QStringLiteral("ActionStartTime"), QDateTime(QDate(2026, 1, 1), QTime(6, 0))},
                     {QStringLiteral("ActionEndTime"), QDateTime(QDate(2026, 1, 1), QTime(7, 30))},
                     {QStringLiteral("ConflictAction"), 0},
                     {QStringLiteral("TimerType"), 1},
                     {QStringLiteral("IntervalDay"), 1},
                     {QStringLiteral("IntervalHour"), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                     {QStringLiteral("Monthly"), 0},
                     {QStringLiteral("Weekday"), 0},
                     {QStringLiteral("ObjectType"), objectType},
                     {QStringLiteral("IdAccessProfile"), 0},
                     {QStringLiteral("IdObject"), idObject},
                     {QStringLiteral("IdHwSchedule"), 0},
                     {QStringLiteral("isAlarm"), 0}};
  // Assigning by key replaces a default or adds a column, so "Monthly" turns TimerType 1 into 2.
  // Keys are case-sensitive: another spelling would list the same column twice.
  for (auto it = fields.begin(); it != fields.end(); ++it) all[it.key()] = it.value();
  InsertBookRow(*this, QStringLiteral("Schedule"), all);
}

}  // namespace talmaro::test

namespace talmaro::test {

// A null idSchedule stores an occurrence that belongs to no schedule. The values are bound in
// column order, which differs from the order of the parameters.
void ConfigFixture::AddScheduleStatus(const QVariant& idSchedule, int objectType, int idObject, bool hold,
                                      const QDateTime& start, const QDateTime& end, int conflictAction) {
  ExecB(QStringLiteral(
            "INSERT INTO ScheduleStatus (IdSchedule, Name, Alias, Hold, ActionStartTime, ActionEndTime, "
            "ConflictAction, ObjectType, IdAccessProfile, IdObject) VALUES (?, 'T', 'T', ?, ?, ?, ?, ?, 0, ?)"),
        {idSchedule, SqlBool(hold), start, end, conflictAction, objectType, idObject});
}

// The action frame must come first, as it sets the object ids that the schedules and occurrences
// below point to.
void ConfigFixture::BuildScheduleFrame() {
  BuildActionFrame();
  auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
  const int profile = AddProfile(inst.Engine().ConnKernel(), false, 7);
  // Ended an hour before the tests' "now" (2026-06-15 12:00): its last
  // occurrence, that morning at 06:00.
  AddSchedule(QStringLiteral("Ended"), 3, macroObject,
              {{QStringLiteral("ValidEndTime"), at(2026, 6, 15, 11, 0)}, {QStringLiteral("ConflictAction"), 5}});
  // 0xFFF sets twelve bits, one for each month, and the start date gives day 20 at 08:15. Start
  // and end are the same moment, unlike the default of 06:00 to 07:30.
  AddSchedule(QStringLiteral("Monthly"), 4, gpoObject,
              {{QStringLiteral("TimerType"), 2},
               {QStringLiteral("Monthly"), 0xFFF},
               {QStringLiteral("ActionStartTime"), at(2026, 1, 20, 8, 15)},
               {QStringLiteral("ActionEndTime"), at(2026, 1, 20, 8, 15)},
               {QStringLiteral("IdAccessProfile"), profile},
               {QStringLiteral("ConflictAction"), 1}});
  // 0x1F sets five bits, one for each of five weekdays. Profile 9999 is not one the fixture
  // creates, so this schedule names a profile that is not there.
  AddSchedule(QStringLiteral("Weekdays"), 2, salvoObject,
              {{QStringLiteral("TimerType"), 3},
               {QStringLiteral("Weekday"), 0x1F},
               {QStringLiteral("ValidStartTime"), at(2026, 2, 1, 0, 0)},
               {QStringLiteral("IdAccessProfile"), 9999},
               {QStringLiteral("ConflictAction"), 2}});
  // The day count goes to 0 so that 2 hours 30 alone is the interval; the default of 1 would
  // remain otherwise.
  AddSchedule(QStringLiteral("Every 2h30"), 1, xpObject,
              {{QStringLiteral("IntervalDay"), 0}, {QStringLiteral("IntervalHour"), at(1899, 12, 30, 2, 30)}});
  // An alarm timer with two kept occurrences, one on hold.
  AddSchedule(QStringLiteral("Alarm Timer"), 3, macroObject, {{QStringLiteral("isAlarm"), -1}});
  // AddSchedule returns no id, so this must run before another schedule is added, or the
  // occurrences would belong to the wrong one.
  const int alarmTimer = ValueB(QStringLiteral("SELECT MAX(IdSchedule) FROM Schedule")).toInt();
  AddScheduleStatus(alarmTimer, 3, macroObject, false, at(2026, 6, 16, 6, 0), at(2026, 6, 16, 7, 30), 1);
  AddScheduleStatus(alarmTimer, 3, macroObject, true, at(2026, 6, 17, 6, 0), at(2026, 6, 17, 7, 30), 0);
  // An occurrence of an ordinary schedule: not written.
  AddScheduleStatus(1, 1, xpObject, false, at(2026, 6, 16, 6, 0), at(2026, 6, 16, 7, 30), 0);
  // Occurrences entered without a schedule: a crosspoint, a GPO, and one
  // whose object is gone.
  AddScheduleStatus(QVariant(), 1, xpObject, false, at(2026, 6, 20, 9, 0), at(2026, 6, 20, 10, 0), 2);
  AddScheduleStatus(QVariant(), 4, gpoObject, false, at(2026, 6, 21, 9, 0), at(2026, 6, 21, 9, 0), 7);
  AddScheduleStatus(QVariant(), 3, 9999, false, at(2026, 6, 22, 9, 0), at(2026, 6, 22, 9, 0), 0);
}

}  // namespace talmaro::test
