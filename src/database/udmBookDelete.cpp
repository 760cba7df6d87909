// Macros and salvos of the book, and the deletion of book items with the
// checks that keep references intact.

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "common/ResourceIds.h"
#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmXYPanel.h"

namespace talmaro {

namespace {

// The macro a nested-macro step ("MC") calls and the salvo a salvo step
// ("MXSV") takes; -1 for a step of another form.
int MacroStepTarget(const QString& data) {
  // The parser's own result is not looked at. The start value -1 is the answer for data of another
  // form, so it has to stay a number that no stored macro uses; MacroReachesWalk skips targets
  // that equal it.
  int macro = -1;
  ParseMacroResourceId(data, macro);
  return macro;
}

int SalvoStepTarget(const QString& data) {
  int salvo = -1;
  // The parser also hands out whether the step takes or releases the salvo. That makes no
  // difference here: either way the step refers to the salvo.
  bool connect = false;
  ParseSalvoResourceId(data, salvo, connect);
  return salvo;
}

int AlarmStepTarget(const QString& data) {
  int alarm = -1;
  // Needed only as an output of the parser; a step refers to its alarm whatever state it sets.
  unsigned char state = 0;
  ParseSystemResourceId(data, alarm, state);
  return alarm;
}

}  // namespace

// ---------------------------------------------------------------------------
// Macros and salvos
// ---------------------------------------------------------------------------

int TdmBook::NextMacroId() { return SqlValue(Book(), QStringLiteral("Select max(idMacro) From Macros")).toInt() + 1; }

// In an empty table max() is null, which reads as 0, so the first salvo gets 1; with 7 as the
// highest id the answer is 8. Nothing is reserved: a second call before the insert gives the same
// number.
int TdmBook::NextSalvoId() { return SqlValue(Book(), QStringLiteral("Select max(idSalvo) From Salvos")).toInt() + 1; }

// Answers whether running Start would lead to Root through nested macro steps of any depth. Start
// itself is not compared with Root, so a macro asked about itself is reached only if a chain of
// steps comes back to it. The list of walked macros starts empty for each question.
bool TdmBook::MacroReaches(int root, int start) {
  std::vector<int> seen;
  return MacroReachesWalk(root, start, seen);
}

bool TdmBook::MacroReachesWalk(int root, int start, std::vector<int>& seen) {
  // Each macro is walked once: a cycle among the nested macros that does
  // not pass through Root ends instead of recursing without end.
  if (std::find(seen.begin(), seen.end(), start) != seen.end()) return false;
  // Noted before the steps are read, so that a loop back to this macro is caught. With Root 1,
  // macro 2 calling 3 and 3 calling 2, the walk goes 2, 3, 2 and the third visit returns false.
  seen.push_back(start);
  // Type 3 is the nested macro step, the same number as stepType in kMacroKind.
  QSqlQuery q = OpenSql(
      Book(), QStringLiteral("Select idMacro, ActionData from MacroActions where idMacro=? and idMacroActionType=?"),
      {start, 3});
  // The targets are collected first and the query is finished before the recursion, so no open
  // cursor is held for each level of nesting.
  std::vector<int> targets;
  while (q.next()) {
    const int target = MacroStepTarget(q.value(1).toString());
    if (target != -1) targets.push_back(target);
  }
  q.finish();
  for (int target : targets) {
    // The target is compared before it is walked, so the answer is known without reading the steps
    // of Root.
    if (target == root) return true;
    if (MacroReachesWalk(root, target, seen)) return true;
  }
  return false;
}

// The line ids are inside the text of ActionData, where a Where clause cannot compare them as
// numbers. So each crosspoint step (type 1) is parsed until one names the line as input or as
// output.
bool TdmBook::LogicLineUsedInMacros(int idLogicLine) {
  QSqlQuery q = OpenSql(
      Book(), QStringLiteral("Select ActionData, idMacroActionType from MacroActions where idMacroActionType in (1)"));
  while (q.next()) {
    // Declared inside the loop so that ids parsed from one step cannot carry over into the next.
    int in = -1, out = -1, action = -1;
    ParseCrosspointResourceId(q.value(0).toString(), in, out, action);
    if (in == idLogicLine || out == idLogicLine) return true;
  }
  return false;
}

bool TdmBook::GetAskConfirmation(int hwActionId, const QString& tableName, const QString& keyName) {
  // Table and key become part of the statement: only the pairs the main
  // window asks are accepted.
  const QString t = tableName.toLower();
  // The comparison ignores case, while the statement below uses the names as the caller wrote
  // them; SQL takes unquoted names in either case.
  const QString k = keyName.toLower();
  const bool allowed = (t == QStringLiteral("macros") && k == QStringLiteral("idhwaction")) ||
                       (t == QStringLiteral("salvos") &&
                        (k == QStringLiteral("idhwactiontake") || k == QStringLiteral("idhwactionrelease")));
  // A refused pair gets the same answer as an item that needs no confirmation, so a new caller
  // with another table or key must be added to the list above to get a real answer.
  if (!allowed) return false;
  return SqlValue(Book(), QStringLiteral("SELECT AskConfirmation FROM %1 WHERE %2 = ?").arg(tableName, keyName),
                  {hwActionId})
             .toInt() != 0;
}

// Returns 0 both for a stored 0 and for a macro without a value, unlike GetMacroWorkingGroup,
// which marks the missing value with -1.
int TdmBook::GetMacroHwAction(int idMacro) {
  return SqlValue(Book(), QStringLiteral("select idHWAction from Macros where idMacro=?"), {idMacro}).toInt();
}

int TdmBook::GetMacroWorkingGroup(int idMacro) {
  const QVariant v = SqlValue(Book(), QStringLiteral("SELECT IdWorkingGroup FROM MacrosWG WHERE IdMacro=?"), {idMacro});
  // An invalid value becomes -1, so that "no working group" cannot be mistaken for a group
  // numbered 0.
  return v.isValid() ? v.toInt() : -1;
}

// ---------------------------------------------------------------------------
// Deletions
// ---------------------------------------------------------------------------

namespace {

// Ends the deletion by throwing, so the checks can stand one after the other without returns
// between them. Messages are passed untranslated and are translated here.
[[noreturn]] void Refuse(const QString& message) { throw EBookError(Translate(message)); }

// Only shows the message and comes back: the caller has to return by itself, or the deletion would
// go on.
void RefuseWithDialog(IUserQuestions& questions, const QString& message) {
  questions.Inform(message, TNoticeKind::Error, TNoticeClose::Cancel);
}

// Only an explicit Yes counts; any other answer is taken as a refusal.
bool AskYes(IUserQuestions& questions, const QString& message) {
  return questions.Confirm(Translate(message), TChoices::YesNo) == TAnswer::Yes;
}

}  // namespace

// Called once the item's rows are gone, with the id read before. An item without a profile gives 0
// from CurrentAccessProfile and is skipped, and without a hook nothing happens. If the deletion
// throws, this call is not reached and the profile stays.
void TdmBook::DropAccessProfile(int idAccessProfile) {
  if (DeleteAccessProfileHook && idAccessProfile > 0) DeleteAccessProfileHook(idAccessProfile);
}

// Has to be called before the item's row is deleted, since the id is stored only there. Table and
// key are put into the statement as text, so they must be fixed names, as all the callers in this
// file pass; only the id is bound.
int TdmBook::CurrentAccessProfile(const QString& table, const QString& key, int id) {
  // The profile is read from the item's own row: the item deleted is the
  // one whose profile goes, whatever row a grid shows.
  return SqlValue(Book(), QStringLiteral("SELECT IdAccessProfile FROM %1 WHERE %2 = ?").arg(table, key), {id}).toInt();
}

// Reads the steps of one type and parses the data of each with stepTarget until one names the
// item. The parser must be the one for that step type, and id must be a real one, because -1 is
// also what data of another form gives.
bool TdmBook::MacroStepsName(int stepType, int id, int (*stepTarget)(const QString&)) {
  QSqlQuery q =
      OpenSql(Book(), QStringLiteral("Select ActionData from MacroActions where idMacroActionType=?"), {stepType});
  while (q.next())
    if (stepTarget(q.value(0).toString()) == id) return true;
  return false;
}

// Refuses while the line is in use and otherwise removes it with the rows that only describe it.
// All checks come before the transaction, so a refusal leaves the book unchanged.
void TdmBook::DeleteLogicLine(int id) {
  if (LogicLineUsedInMacros(id))
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in \"Macros\"!"));
  if (Count(QStringLiteral("Select Count(*) From PanelLines Where idLogicLine=?"), {id}) > 0)
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in Panel Lines!"));
  // The line may stand on either side of a salvo entry. Parameters are positional, so the id is
  // given once for each ?.
  if (Count(QStringLiteral("Select Count(*) From SalvosContent Where InputLine=? or OutputLine=?"), {id, id}) > 0)
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in \"Salvos\"!"));
  if (Count(
          QStringLiteral("Select Count(*) From ISIDs Where LeftLine=? or LeftIOLine=? or RightLine=? or RightIOLine=?"),
          {id, id, id, id}) > 0)
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in \"IS Automatic Mixer\"!"));
  if (Count(QStringLiteral("Select Count(*) From ISTalkover Where Idprg_go=? or Idprog_sgo=?"), {id, id}) > 0)
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in \"IS Talkover\"!"));
  // Ten columns can hold the line, so ten ids are bound; a column added here needs one more in the
  // list.
  if (Count(QStringLiteral(
                "Select Count(*) From VCU Where Idprg_go=? or Idis2=? or Idis=? or Idprg_rgo=? or Idcc_rgo=? or "
                "Idprg_fb=? or Idcc_go=? or Idcc_fb=? or Idtb_go=? or Idtb_fb=?"),
            {id, id, id, id, id, id, id, id, id, id}) > 0)
    Refuse(QStringLiteral("Cannot delete current logical line because it is used in \"VCU\"!"));
  // Read now because the row that holds it is deleted in the transaction.
  const int profile = CurrentAccessProfile(QStringLiteral("LogicLines"), QStringLiteral("IdLogicLine"), id);
  // The rows that refer to the line go first and the line itself last, all in one transaction so
  // that no half-deleted line is left behind.
  InTransaction([&] {
    Exec(QStringLiteral("Delete From LogicLinesWG Where IdLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From PLLayers Where IdLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From LogicLinePreset Where IdLogicLine=?"), {id});
    // A schedule object is kept and only loses its line. CrossDescription then finds no names for
    // it, because the null id is read as 0 by SchedulerTasks.
    Exec(QStringLiteral("Update ScheduleObject Set InputLine=NULL Where InputLine=?"), {id});
    Exec(QStringLiteral("Update ScheduleObject Set OutputLine=NULL Where OutputLine=?"), {id});
    // A crosspoint check needs both of its lines, so it goes when either side is deleted.
    Exec(QStringLiteral("Delete From CrossPointsCheck Where InputLine=? or OutputLine=?"), {id, id});
    Exec(QStringLiteral("Delete From LogicLines Where IdLogicLine=?"), {id});
  });
  DropAccessProfile(profile);
}

// Deletes without checks or questions. The panel lines and salvo entries that make DeleteLogicLine
// refuse are removed here together with the line, so the caller must have settled beforehand that
// this is wanted.
void TdmBook::DeleteLogicLineAndReferences(int id) {
  const int profile = CurrentAccessProfile(QStringLiteral("LogicLines"), QStringLiteral("IdLogicLine"), id);
  InTransaction([&] {
    Exec(QStringLiteral("Update ScheduleObject Set InputLine=NULL Where InputLine=?"), {id});
    Exec(QStringLiteral("Update ScheduleObject Set OutputLine=NULL Where OutputLine=?"), {id});
    Exec(QStringLiteral("Delete From CrossPointsCheck Where InputLine=? or OutputLine=?"), {id, id});
    Exec(QStringLiteral("Delete From PanelLines Where idLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From SalvosContent Where InputLine=? or OutputLine=?"), {id, id});
    Exec(QStringLiteral("Delete From LogicLinesWG Where IdLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From PLLayers Where IdLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From LogicLinePreset Where IdLogicLine=?"), {id});
    Exec(QStringLiteral("Delete From LogicLines Where IdLogicLine=?"), {id});
  });
  DropAccessProfile(profile);
}

// A physical line that still serves a layer is kept; DeletePhysicLineAndLayers is the way to
// remove it together with those layers.
void TdmBook::DeletePhysicLine(int id) {
  if (Count(QStringLiteral("Select Count(*) From PLLayers Where idPhysicLine=?"), {id}) > 0)
    Refuse(QStringLiteral("Cannot delete current physical line because it is used on \"Logic Lines\"!"));
  Exec(QStringLiteral("Delete From PhysicLines Where IdPhysicLine=?"), {id});
}

// The logical lines themselves stay and only lose the layers that ran over this physical line. The
// layers go first so that none points to a missing line.
void TdmBook::DeletePhysicLineAndLayers(int id) {
  InTransaction([&] {
    Exec(QStringLiteral("Delete From PLLayers Where IdPhysicLine=?"), {id});
    Exec(QStringLiteral("Delete From PhysicLines Where IdPhysicLine=?"), {id});
  });
}

void TdmBook::DeleteItemSchedules(const QString& column, int id) {
  // Column is "idMacro" or "idSalvo" (fixed by the callers).
  std::vector<int> schedules;
  {
    // The column name cannot be a bound parameter and is put in as text; the id is bound. The ids
    // are gathered and the query closed before DeleteSchedule changes the same tables.
    QSqlQuery q = OpenSql(Book(),
                          QStringLiteral("Select s.idSchedule, so.idObject From Schedule S, ScheduleObject SO "
                                         "Where S.idObject = SO.idObject and SO.%1=?")
                              .arg(column),
                          {id});
    while (q.next()) schedules.push_back(q.value(0).toInt());
  }
  for (int s : schedules) DeleteSchedule(s);
  // The join above lists only objects that have a schedule. This removes what remains for the
  // item, such as an object that no schedule points to.
  Exec(QStringLiteral("Delete from ScheduleObject where %1=?").arg(column), {id});
}

// What deleting a macro or a salvo checks and removes. The two differ only
// in their tables and messages, and in how a macro step that names the item
// refuses: for a macro with a dialog and no deletion, for a salvo with an
// error.
struct TStepItemKind {
  const char* table;  // also the access profile's table
  const char* key;
  // Column of ScheduleObject that holds the item's id; it also goes to DeleteItemSchedules.
  const char* scheduleColumn;
  int stepType;  // the MacroActions type of a step that names the item
  // Must understand the ActionData form of stepType, since it is given only steps of that type.
  int (*stepTarget)(const QString& data);
  // With true the deletion ends quietly after a notice, with false it ends with EBookError, which
  // the caller has to handle.
  bool stepRefusalIsDialog;
  const char* stepMessage;
  // Count statements (every ? is the item's id) and the refusal of each.
  std::vector<std::pair<const char*, const char*>> uses;
  // Schedules do not forbid the deletion as the uses do: Yes to this question deletes them along
  // with the item.
  const char* scheduleQuestion;
  // The rows removed, in this order, each by the item's id.
  std::vector<const char*> deletes;
};

namespace {

// The first use found decides the message the user sees, so the order of the entries matters. A
// touch panel button keeps ids of several kinds in one column and the action type tells them
// apart: type 1 with action 7 is salvo 7, not macro 7, hence the test for type 0. Designated
// initializers must keep the order in which the struct declares its fields.
const TStepItemKind kMacroKind{
    .table = "Macros",
    .key = "IdMacro",
    .scheduleColumn = "idMacro",
    .stepType = 3,
    .stepTarget = MacroStepTarget,
    .stepRefusalIsDialog = true,
    .stepMessage = "Macro can\u00b4t be deleted because it\u00b4s used by another macro.",
    .uses = {{"Select Count(*) From LogicIOResources Where idMacroToFire=?",
              "Cannot delete current macro because it is used in \"GPIO Resources\"!"},
             {"Select Count(*) From PanelMacros Where idMacro=?",
              "Cannot delete current macro because it is used in Panel Macros!"},
             {"Select Count(*) From LPanelMacros Where idAction=?",
              "Cannot delete current macro because it is used in Local Panel Macros!"},
             {"Select Count(*) From AlarmFunctions Where idMacroON=? or idMacroOFF=?",
              "Cannot delete current Macro because it is used in \"Alarm Functions\""},
             {"Select Count(*) From PanicFunctions Where idMacroToFire=?",
              "Cannot delete current macro because it is used in \"Panic Functions\"!"},
             {"Select Count(*) From CrossPointsCheck Where idMacroOnConn=? or idMacroOnDisc=?",
              "Cannot delete current macro because it is used in \"CrossPoints\"!"},
             {"Select Count(*) From TouchPanelButtons Where ((OnDownActionType=0) AND (OnDownAction=?)) "
              "OR ((OnUpActionType=0) AND (OnUpAction=?))",
              "Cannot delete current macro because it is used in \"TouchPanel\"!"}},
    .scheduleQuestion =
        "Cannot delete current macro because it is used in Schedule! Delete associated schedule and current macro?",
    .deletes = {"Delete From MacrosWG Where idMacro=?", "Delete From MacroActions Where idMacro=?",
                "Delete From Macros Where idMacro=?"}};

// Both action types 1 and 2 of a touch panel button carry a salvo id, so either one counts as a
// use.
const TStepItemKind kSalvoKind{
    .table = "Salvos",
    .key = "IdSalvo",
    .scheduleColumn = "idSalvo",
    .stepType = 4,
    .stepTarget = SalvoStepTarget,
    .stepRefusalIsDialog = false,
    .stepMessage = "Cannot delete current salvo because it is used on \"Macros\"!",
    .uses = {{"Select Count(*) From PanelSalvos Where idSalvo=?",
              "Cannot delete current salvo because it is used in Panel Salvos!"},
             {"Select Count(*) From TouchPanelButtons Where (((OnDownActionType=1) OR (OnDownActionType=2)) "
              "AND (OnDownAction=?)) OR (((OnUpActionType=1) OR (OnUpActionType=2)) AND (OnUpAction=?))",
              "Cannot delete current salvo because it is used in TouchPanel!"}},
    .scheduleQuestion =
        "Cannot delete current salvo because it is used in Schedule! Delete associated schedule and current salvo?",
    .deletes = {"Delete From SalvosWG Where IdSalvo=?", "Delete From SalvosContent Where IdSalvo=?",
                "Delete From Salvos Where IdSalvo=?"}};

// The statement's parameters: the id once for each ?.
QVariantList IdForEachParameter(const QString& sql, int id) { return QVariantList(sql.count(QLatin1Char('?')), id); }

}  // namespace

void TdmBook::DeleteMacro(int id) { DeleteMacroOrSalvo(kMacroKind, id); }

void TdmBook::DeleteSalvo(int id) { DeleteMacroOrSalvo(kSalvoKind, id); }

// Goes through macro steps, then the listed uses, then the schedule question, and writes only
// after all three have let it pass. The caller can therefore stop at any of them with the book
// unchanged.
void TdmBook::DeleteMacroOrSalvo(const TStepItemKind& kind, int id) {
  // All steps of the type are searched, the item's own included, so a macro that calls itself is
  // refused as well.
  if (MacroStepsName(kind.stepType, id, kind.stepTarget)) {
    // Refuse throws, so the lines below run only for the kind that answers with a dialog.
    if (!kind.stepRefusalIsDialog) Refuse(QString::fromUtf8(kind.stepMessage));
    RefuseWithDialog(Engine().Questions(), QString::fromUtf8(kind.stepMessage));
    return;
  }
  for (const auto& [sql, message] : kind.uses) {
    const QString statement = QString::fromLatin1(sql);
    // The id is repeated to fit the statement: the alarm check of a macro has two ?, so macro 5 is
    // bound as 5, 5.
    if (Count(statement, IdForEachParameter(statement, id)) > 0) Refuse(QString::fromUtf8(message));
  }
  const QString column = QString::fromLatin1(kind.scheduleColumn);
  // Schedule objects are counted, not schedules, so an object left without a schedule also leads
  // to the question.
  const bool scheduled = Count(QStringLiteral("Select Count(*) From ScheduleObject Where %1=?").arg(column), {id}) > 0;
  if (scheduled && !AskYes(Engine().Questions(), QString::fromUtf8(kind.scheduleQuestion))) return;
  const int profile = CurrentAccessProfile(QString::fromLatin1(kind.table), QString::fromLatin1(kind.key), id);
  InTransaction([&] {
    // DeleteSchedule opens a transaction of its own, so InTransaction is entered again here while
    // the outer one is still running.
    if (scheduled) DeleteItemSchedules(column, id);
    // Only one id is bound, so each statement in deletes must have exactly one ?, unlike those in
    // uses.
    for (const char* sql : kind.deletes) Exec(QString::fromLatin1(sql), {id});
  });
  DropAccessProfile(profile);
}

void TdmBook::DeleteAlarmFunction(int id) {
  // Alarm steps are known by their "SYS" data; a step of any other form
  // never matches.
  bool used = false;
  {
    // The prefix narrows the rows in SQL and the parser then decides which alarm is meant. The
    // loop tests the flag before fetching, so it stops at the first match, and the block closes
    // the query before anything is deleted.
    QSqlQuery q = OpenSql(Book(), QStringLiteral("Select ActionData from MacroActions where ActionData like 'SYS%'"));
    while (!used && q.next()) used = AlarmStepTarget(q.value(0).toString()) == id;
  }
  if (used) {
    // Nothing is thrown or returned, so the caller learns of the refusal only through the notice
    // shown to the user.
    RefuseWithDialog(Engine().Questions(),
                     QString::fromUtf8("Can\u00b4t delete Alarm because it\u00b4s used on Macros."));
    return;
  }
  const int profile = CurrentAccessProfile(QStringLiteral("AlarmFunctions"), QStringLiteral("IdAlarmFunction"), id);
  Exec(QStringLiteral("Delete From AlarmFunctions Where idAlarmFunction=?"), {id});
  DropAccessProfile(profile);
}

void TdmBook::DeleteSchedule(int id) {
  // An alarm function may run by this schedule; the schedule is then kept and the user told,
  // without an error for the caller.
  if (Count(QStringLiteral("Select count(*) from AlarmFunctions where idSchedule = ?"), {id}) > 0) {
    RefuseWithDialog(Engine().Questions(),
                     QString::fromUtf8("Can\u00b4t delete Schedule because it\u00b4s used on Alarms."));
    return;
  }
  std::vector<int> objects;
  {
    // The objects have to be read before the schedule is deleted, because its rows are the only
    // place here that links the two. A null object is left out.
    QSqlQuery q = OpenSql(Book(), QStringLiteral("Select idObject from Schedule Where idSchedule=?"), {id});
    while (q.next())
      if (!q.value(0).isNull()) objects.push_back(q.value(0).toInt());
  }
  InTransaction([&] {
    // Status rows and the schedule go before the objects, since both can refer to an object by its
    // id.
    Exec(QStringLiteral("Delete from ScheduleStatus Where idSchedule = ?"), {id});
    Exec(QStringLiteral("Delete from Schedule Where idSchedule = ?"), {id});
    for (int o : objects) Exec(QStringLiteral("Delete from ScheduleObject where idObject = ?"), {o});
  });
}

bool TdmBook::DeleteWorkingGroup(int id) {
  // The table names are put into the statement as text, which is possible because they are
  // constants of this list. The first table with a row for the group gives the message.
  const std::pair<const char*, const char*> checks[] = {
      {"LogicLinesWG", "Working Group exists in LogicLines!"},
      {"SalvosWG", "Working Group exists for Salvos!"},
      {"MacrosWG", "Working Group exists for Macros!"},
      {"PanicFunctionsWG", "Working Group exists for Panic Functions!"}};
  for (const auto& [table, message] : checks)
    if (Count(QStringLiteral("Select count(*) from %1 where idWorkingGroup=?").arg(QLatin1String(table)), {id}) > 0)
      Refuse(QString::fromUtf8(message));
  Exec(QStringLiteral("Delete From WorkingGroup Where IdWorkingGroup=?"), {id});
  // A group in use leaves by the exception of Refuse, so false is never returned.
  return true;
}

bool TdmBook::DeleteSignalType(int id) {
  // Physical lines are the one use that is checked; a type in use throws, and otherwise the result
  // is true.
  if (Count(QStringLiteral("Select count(*) from PhysicLines where idSignalType=?"), {id}) > 0)
    Refuse(QStringLiteral("Signal type exists in physical lines!"));
  Exec(QStringLiteral("Delete From SignalTypes Where IdSignalType=?"), {id});
  return true;
}

// Deletes without looking for uses. The working group rows go before the function they belong to.
void TdmBook::DeletePanicFunction(int id) {
  const int profile = CurrentAccessProfile(QStringLiteral("PanicFunctions"), QStringLiteral("IdPanicFunction"), id);
  InTransaction([&] {
    Exec(QStringLiteral("Delete From PanicFunctionsWG Where IdPanicFunction=?"), {id});
    Exec(QStringLiteral("Delete From PanicFunctions Where IdPanicFunction=?"), {id});
  });
  DropAccessProfile(profile);
}

void TdmBook::DeleteCrossPointCheck(int id) {
  const int profile = CurrentAccessProfile(QStringLiteral("CrossPointsCheck"), QStringLiteral("IdCrossPointCheck"), id);
  Exec(QStringLiteral("Delete From CrossPointsCheck Where IdCrossPointCheck=?"), {id});
  DropAccessProfile(profile);
}

void TdmBook::DeleteLogicIOResource(int id) {
  const int profile = CurrentAccessProfile(QStringLiteral("LogicIOResources"), QStringLiteral("IdLogicIOResource"), id);
  Exec(QStringLiteral("Delete From LogicIOResources Where IdLogicIOResource=?"), {id});
  DropAccessProfile(profile);
}

void TdmBook::DeleteLocalPanelMacro(int id) {
  // The key of this table is IdLine, not a name built from the table's, and the id passed must be
  // that of the line.
  const int profile = CurrentAccessProfile(QStringLiteral("LPanelMacros"), QStringLiteral("IdLine"), id);
  Exec(QStringLiteral("Delete From LPanelMacros Where idLine=?"), {id});
  DropAccessProfile(profile);
}

void TdmBook::DeleteLocalPanel(int id) { Exec(QStringLiteral("Delete From LocalPanel Where IdLocalPanel=?"), {id}); }

void TdmBook::DeleteCU(int id) { Exec(QStringLiteral("Delete From CU Where IdCU=?"), {id}); }

void TdmBook::DeleteTransportCrosspoint(int id) {
  Exec(QStringLiteral("Delete From TransportCrosspoints Where IdTransCross=?"), {id});
}

// With a user, deletes that user's pages and the user's entry for the panel; without one, deletes
// all pages of the panel whoever owns them. It opens no transaction itself, so a caller that needs
// all or nothing must provide one, as DeleteXYPanel does.
void TdmBook::DeletePanelPages(int idXYPanel, std::optional<int> idUser) {
  // Each page with the ids of its keys, gathered while the query is open so that the deletions
  // start after it is closed.
  std::vector<std::pair<int, std::vector<int>>> pages;
  {
    QSqlQuery q = idUser
                      ? OpenSql(Book(), QStringLiteral("Select * FROM PanelPage WHERE (idXYPanel = ?) and (idUser=?)"),
                                {idXYPanel, *idUser})
                      : OpenSql(Book(), QStringLiteral("Select * FROM PanelPage WHERE (idXYPanel = ?)"), {idXYPanel});
    while (q.next()) {
      std::vector<int> keys;
      // A page holds its keys in twelve columns, Key0 to Key11; a null column is a free position
      // and has no PanelKey row to delete.
      for (int k = 0; k < 12; ++k) {
        const QVariant v = q.value(QStringLiteral("Key%1").arg(k));
        if (!v.isNull()) keys.push_back(v.toInt());
      }
      pages.emplace_back(q.value(QStringLiteral("IdPanelPage")).toInt(), std::move(keys));
    }
  }
  for (const auto& [page, keys] : pages) {
    // The page goes before its keys because the page row is what refers to them.
    Exec(QStringLiteral("Delete FROM PanelPage WHERE IdPanelPage=?"), {page});
    for (int key : keys) Exec(QStringLiteral("Delete FROM PanelKey WHERE IdKey=?"), {key});
  }
  if (idUser)
    Exec(QStringLiteral("DELETE FROM XYPanelUsers WHERE (idXYPanel = ?) and (idUser=?)"), {idXYPanel, *idUser});
}

void TdmBook::DeleteXYPanel(int id) {
  InTransaction([&] {
    std::vector<int> users;
    {
      QSqlQuery q = OpenSql(Book(), QStringLiteral("select iduser from xypanelusers where idxypanel=?"), {id});
      while (q.next()) users.push_back(q.value(0).toInt());
    }
    // Takes the pages user by user, and with them the entries in XYPanelUsers.
    for (int user : users) DeletePanelPages(id, user);
    // Catches pages whose user has no entry in XYPanelUsers and which the loop therefore did not
    // reach.
    DeletePanelPages(id, std::nullopt);
    Exec(QStringLiteral("Delete from xypanel where idxypanel=?"), {id});
  });
  // Reopened and announced only after the transaction, so that the open panel data and the
  // listeners read the book without the deleted panel.
  if (xyPanel_) xyPanel_->Reopen();
  if (XYPanelsChanged) XYPanelsChanged();
}

}  // namespace talmaro
