/*
 * Maps database ids of lines, salvos, macros and outputs to controller hardware numbers and back,
 * and builds, parses and describes the hex action texts that carry those numbers. The constructor
 * reads the display texts at once, while the line, kernel line, action and object tables load on
 * first use. All of these stay cached for the life of the object, so later database edits do not
 * show in them; the single-value lookups query each time. Crosspoint texts also need an open book,
 * which supplies the layers and the descriptions.
 */
#include "control/core/udmLVCSchedule.h"

#include <QSqlQuery>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"

namespace talmaro {

namespace {

// Keeps SQL NULL apart from a stored 0, which a plain toInt() would merge.
std::optional<int> OptInt(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return v.toInt();
}

// An empty view passes, so the caller has to check the length itself. The cast matters because
// isxdigit is undefined for negative char values.
bool IsHexText(QByteArrayView text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Eight digits per step, input first: positions 18 and 5 give 00120005. The hardware numbers held
// in the step are not written.
QByteArray TCrosspointStep::Text() const { return HexText(InputTdm, 4) + HexText(OutputTdm, 4); }

QByteArray TCrosspointSteps::Text() const {
  QByteArray text;
  for (const TCrosspointStep& step : *this) text += step.Text();
  return text;
}

// Asks the callback on every call instead of keeping the pointer, so a change of book is followed.
// A missing callback and a null book both throw.
TdmBook& TdmLVCSchedule::Book() const {
  TdmBook* book = book_ ? book_() : nullptr;
  if (!book) throw EDatabaseError(QStringLiteral("no book is open"));
  return *book;
}

// Both queries run here, so db must already be open and must provide the SQL function bounded().
// The book callback is only stored, not called.
TdmLVCSchedule::TdmLVCSchedule(std::function<TdmBook*()> book, const QSqlDatabase& db)
    : book_(std::move(book)), db_(db) {
  // The action texts: macros, then the take and release of every salvo
  // that has content.
  QSqlQuery q = OpenSql(
      db_, QStringLiteral("SELECT IdHwAction, 'Exec: ' || bounded(Name, 'Macros', 'Name'), 1 AS Seq FROM Macros "
                          "WHERE IdHwAction IS NOT NULL "
                          "UNION ALL SELECT IdHwActionTake, 'Take Salvo: ' || bounded(Name, 'Salvos', 'Name'), 2 "
                          "FROM Salvos S "
                          "WHERE IdHwActionTake IS NOT NULL AND EXISTS (SELECT 1 FROM SalvosContent C "
                          "WHERE C.IdSalvo = S.IdSalvo) "
                          "UNION ALL SELECT IdHwActionRelease, 'Release Salvo: ' || bounded(Name, 'Salvos', 'Name'), 3 "
                          "FROM Salvos S "
                          "WHERE IdHwActionRelease IS NOT NULL AND EXISTS (SELECT 1 FROM SalvosContent C "
                          "WHERE C.IdSalvo = S.IdSalvo) ORDER BY 3"));
  // Rows come as macros, then takes, then releases, and the first text for an id wins. If a macro
  // and a salvo take both had action 7, the "Exec: " text would stay.
  while (q.next()) {
    const int id = q.value(0).toInt();
    if (!taskActions_.contains(id)) taskActions_.insert(id, q.value(1).toString());
  }
  // The texts and senses of the schedules' objects.
  q = OpenSql(
      db_,
      QStringLiteral("SELECT S.IdObject, S.ObjectType, "
                     "CASE S.ObjectType WHEN 1 THEN COALESCE(bounded(LI.Name, 'LogicLines', 'Name'), '') || ' = >' || "
                     "COALESCE(bounded(LO.Name, 'LogicLines', 'Name'), '') "
                     "WHEN 2 THEN bounded(SA.Name, 'Salvos', 'Name') WHEN 3 THEN bounded(M.Name, 'Macros', 'Name') "
                     "WHEN 4 THEN bounded(R.Name, 'LogicIOResources', 'Name') END, "
                     "CASE S.ObjectType WHEN 1 THEN O.Connected WHEN 2 THEN O.Connected WHEN 3 THEN O.IdMacro "
                     "WHEN 4 THEN R.State END "
                     "FROM Schedule S LEFT JOIN ScheduleObject O ON O.IdObject = S.IdObject "
                     "LEFT JOIN LogicLines LI ON LI.IdLogicLine = O.InputLine "
                     "LEFT JOIN LogicLines LO ON LO.IdLogicLine = O.OutputLine "
                     "LEFT JOIN Salvos SA ON SA.IdSalvo = O.IdSalvo LEFT JOIN Macros M ON M.IdMacro = O.IdMacro "
                     "LEFT JOIN LogicIOResources R ON R.IdLogicIOResource = O.IdIOResource ORDER BY S.IdSchedule"));
  while (q.next()) {
    // A schedule without an object would otherwise be filed under id 0.
    if (q.value(0).isNull()) continue;
    const int id = q.value(0).toInt();
    // An object used by several schedules comes back once per schedule; the first row is enough.
    if (objects_.contains(id)) continue;
    // The sense stays optional because the joins leave it NULL when the object's row is missing.
    // For a macro it holds the macro id, not an on/off state.
    objects_.insert(id, ObjectText{q.value(1).toInt(), q.value(2).toString(), OptInt(q.value(3))});
  }
}

// Fills two views of the same rows: hwLines_ keeps the hardware order that FindLogicLineByHw
// relies on for its neighbour test, and linesById_ serves lookups by id.
void TdmLVCSchedule::LoadLines() {
  if (linesLoaded_) return;
  QSqlQuery q = OpenSql(db_, QStringLiteral("SELECT IdLogicLine, IdLogicLineType, IdHwLogicLine, IdHwLogicIO "
                                            "FROM LogicLines ORDER BY IdHwLogicLine, IdLogicLine"));
  while (q.next()) {
    LineRow row;
    row.IdLogicLine = q.value(0).toInt();
    row.Type = q.value(1).toInt();
    row.HwLine = OptInt(q.value(2));
    row.HwIO = OptInt(q.value(3));
    // Types 2, 4 and 5 count as outputs and every other type as an input.
    row.IsInput = !(row.Type == 2 || row.Type == 4 || row.Type == 5);
    hwLines_.push_back(row);
    linesById_.insert(row.IdLogicLine, row);
  }
  linesLoaded_ = true;
}

void TdmLVCSchedule::LoadKernelLines() {
  if (kernelLoaded_) return;
  QSqlQuery q = OpenSql(db_, QStringLiteral("SELECT P.IdKernelLine, L.IdLogicLineType, Y.TdmPos, Y.TdmInPos "
                                            "FROM PhysicLines P, PLLayers Y, LogicLines L "
                                            "WHERE Y.IdPhysicLine = P.IdPhysicLine AND L.IdLogicLine = Y.IdLogicLine "
                                            "AND P.IdKernelLine IS NOT NULL "
                                            "ORDER BY P.IdKernelLine, L.IdLogicLine, Y.CrossLayer"));
  while (q.next()) {
    const int id = q.value(0).toInt();
    // A kernel line can appear with several logic lines and layers. The sort order makes the
    // lowest logic line, then its lowest CrossLayer, the one that is kept.
    if (kernel_.contains(id)) continue;
    kernel_.insert(id, KernelRow{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
  }
  kernelLoaded_ = true;
}

// Builds the reverse map from hardware action to its owner. The leading 1 to 6 in the query is
// what FindHwAction hands out as the action type, so changing it changes that result.
void TdmLVCSchedule::LoadActions() {
  if (actionsLoaded_) return;
  QSqlQuery q = OpenSql(
      db_, QStringLiteral("SELECT 1, IdMacro, IdHwAction FROM Macros "
                          "UNION ALL SELECT 2, IdSalvo, IdHwActionTake FROM Salvos "
                          "UNION ALL SELECT 3, IdSalvo, IdHwActionRelease FROM Salvos "
                          "UNION ALL SELECT 4, IdLogicIOResource, IdHwGPO FROM LogicIOResources "
                          "UNION ALL SELECT 5, IdObject, IdActionTake FROM ScheduleObject WHERE InputLine > 0 "
                          "UNION ALL SELECT 6, IdObject, IdActionRelease FROM ScheduleObject WHERE InputLine > 0 "
                          "ORDER BY 1, 2"));
  while (q.next()) {
    // Without this, all owners lacking a hardware action would compete for key 0.
    if (q.value(2).isNull()) continue;
    const int hw = q.value(2).toInt();
    // On a shared hardware action the lowest type wins, then the lowest id, as the query sorts by
    // both.
    if (!actions_.contains(hw)) actions_.insert(hw, {q.value(0).toInt(), q.value(1).toInt()});
  }
  actionsLoaded_ = true;
}

// NULL columns become 0 here, so an object without an input line gets IdInput 0, which
// ScheduleObjectActionText turns away.
void TdmLVCSchedule::LoadScheduleObjects() {
  if (objectsLoaded_) return;
  QSqlQuery q = OpenSql(db_, QStringLiteral("SELECT IdObject, InputLine, OutputLine, Connected, Protect "
                                            "FROM ScheduleObject ORDER BY IdObject"));
  while (q.next())
    scheduleObjects_.insert(q.value(0).toInt(),
                            ObjectRow{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
  objectsLoaded_ = true;
}

// Types 3, 4 and 8 use their IO number when asked for as an input. A type 3 line with HwLine 12
// and HwIO 40 gives 40 as input and 12 as output. An unknown line or a NULL number gives -1, with
// no fallback to the other number.
int TdmLVCSchedule::LineHwId(int idLogicLine, bool asInput) {
  LoadLines();
  const auto it = linesById_.constFind(idLogicLine);
  if (it == linesById_.cend()) return -1;
  const bool io = asInput && (it->Type == 3 || it->Type == 4 || it->Type == 8);
  const std::optional<int>& id = io ? it->HwIO : it->HwLine;
  return id ? *id : -1;
}

int TdmLVCSchedule::KernelLineTdmPos(int idKernelLine, bool asInput) {
  LoadKernelLines();
  const auto it = kernel_.constFind(idKernelLine);
  if (it == kernel_.cend()) return -1;
  // The types with a separate input position are 3, 8 and 9, not the 3, 4 and 8 of LineHwId.
  if (asInput && (it->Type == 3 || it->Type == 8 || it->Type == 9)) return it->TdmInPos;
  return it->TdmPos;
}

// The reverse of LineHwId, but an unknown number gives 0 here, not -1. Several rows may share a
// number, so the order of the searches decides which line is returned.
int TdmLVCSchedule::FindLogicLineByHw(int hwId, bool asInput) {
  LoadLines();
  // Returns an index, not a line id, so that the caller can look at the neighbouring row; -1 means
  // no match.
  const auto first = [&](auto fits) -> int {
    for (size_t i = 0; i < hwLines_.size(); ++i)
      if (fits(hwLines_[i])) return static_cast<int>(i);
    return -1;
  };
  const auto lineFits = [hwId](bool input) {
    // An empty HwLine never equals hwId, so lines without a hardware number cannot match.
    return [hwId, input](const LineRow& r) { return r.HwLine == hwId && r.IsInput == input; };
  };
  if (asInput) {
    const int i = first(lineFits(true));
    if (i >= 0) {
      if (!hwLines_[static_cast<size_t>(i)].HwIO) return hwLines_[static_cast<size_t>(i)].IdLogicLine;
      // The row after it in hardware order may be the plain input line.
      const size_t next = static_cast<size_t>(i) + 1;
      if (next < hwLines_.size()) {
        const LineRow& r = hwLines_[next];
        if (r.HwLine == hwId && r.IsInput && !r.HwIO) return r.IdLogicLine;
      }
    }
    const int io = first([hwId](const LineRow& r) { return r.HwIO == hwId && r.IsInput; });
    if (io >= 0) return hwLines_[static_cast<size_t>(io)].IdLogicLine;
    // As a last resort an output line with this number is accepted.
    const int out = first(lineFits(false));
    return out >= 0 ? hwLines_[static_cast<size_t>(out)].IdLogicLine : 0;
  }
  // For outputs the preference is turned round: an output line first, then an input line with the
  // same number.
  int i = first(lineFits(false));
  if (i < 0) i = first(lineFits(true));
  return i >= 0 ? hwLines_[static_cast<size_t>(i)].IdLogicLine : 0;
}

TCrosspointSteps TdmLVCSchedule::CrosspointLayerPairs(int inputLine, int outputLine, bool connect) {
  TCrosspointSteps steps;
  const std::unique_ptr<TLayerList> layers = Book().GetCrossLayers(inputLine, outputLine, -1, connect);
  // No layer list gives no steps, so the action text then ends after its fixed part.
  if (!layers) return steps;
  const int inHw = InputHwId(inputLine);
  const int outHw = OutputHwId(outputLine);
  for (const auto& layer : *layers) {
    TCrosspointStep step;
    // A kernel line id of 0 means the layer carries its own position; otherwise the position is
    // looked up from the kernel line.
    step.InputTdm = layer->InputKernelLine != 0 ? InputTdmPos(layer->InputKernelLine) : layer->InputTdmPos;
    step.OutputTdm = layer->OutputKernelLine != 0 ? OutputTdmPos(layer->OutputKernelLine) : layer->OutputTdmPos;
    step.InputHw = inHw;
    step.OutputHw = outHw;
    step.Connect = connect;
    steps.push_back(step);
  }
  return steps;
}

// The fixed part is 14 digits: kind 01, input and output with four each, connected and protect
// with two each. Hardware numbers 18 and 5, connected 1 and protect 0 give 01001200050100,
// followed by eight digits per layer.
bool TdmLVCSchedule::CrosspointActionText(int inputLine, int outputLine, int connected, int protect, QByteArray& text) {
  text.clear();
  const int inHw = InputHwId(inputLine);
  const int outHw = OutputHwId(outputLine);
  // A line without a hardware number fails the call and leaves text empty.
  if (inHw < 0 || outHw < 0) return false;
  text = "01" + HexText(inHw, 4) + HexText(outHw, 4) + HexText(connected, 2) + HexText(protect, 2);
  // A connected value of 2 gets no layer steps; otherwise above 0 asks for the connecting layers
  // and 0 for the releasing ones.
  if (connected != 2) text += CrosspointLayerPairs(inputLine, outputLine, connected > 0).Text();
  return true;
}

bool TdmLVCSchedule::ParseCrosspointAction(QByteArrayView text, int& inputLine, int& outputLine, int& connected,
                                           int& protect) {
  // Kind, two words and two bytes: anything shorter or not hex is no
  // crosspoint text.
  if (text.size() < 14 || !IsHexText(text.first(14)) || HexAt(text, 1, 2) != 1) return false;
  inputLine = FindLogicLineByHw(static_cast<int>(HexAt(text, 3, 4)), true);
  outputLine = FindLogicLineByHw(static_cast<int>(HexAt(text, 7, 4)), false);
  connected = static_cast<int>(HexAt(text, 11, 2));
  protect = static_cast<int>(HexAt(text, 13, 2));
  return true;
}

// The statement must take exactly one bound id. No row and a NULL value both give -1, so callers
// cannot tell them apart.
int TdmLVCSchedule::IntOrMinus(const QString& sql, int id) {
  const QVariant v = SqlValue(db_, sql, {id});
  return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

int TdmLVCSchedule::GpoHwId(int idLogicIOResource) {
  return IntOrMinus(QStringLiteral("SELECT IdHwGPO FROM LogicIOResources WHERE IdLogicIOResource = ?"),
                    idLogicIOResource);
}

int TdmLVCSchedule::GpoResourceOfHw(int hwGpo) {
  return IntOrMinus(QStringLiteral("SELECT IdLogicIOResource FROM LogicIOResources WHERE IdHwGPO = ?"), hwGpo);
}

int TdmLVCSchedule::MacroHwAction(int idMacro) {
  return IntOrMinus(QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = ?"), idMacro);
}

int TdmLVCSchedule::SalvoHwAction(int idSalvo, bool release) {
  return IntOrMinus(release ? QStringLiteral("SELECT IdHwActionRelease FROM Salvos WHERE IdSalvo = ?")
                            : QStringLiteral("SELECT IdHwActionTake FROM Salvos WHERE IdSalvo = ?"),
                    idSalvo);
}

// Leaves both outputs unchanged when the action is unknown, so the result must be checked before
// using them.
bool TdmLVCSchedule::FindHwAction(int hwAction, int& idObject, int& actionType) {
  LoadActions();
  const auto it = actions_.constFind(hwAction);
  if (it == actions_.cend()) return false;
  actionType = it->first;
  idObject = it->second;
  return true;
}

// Take and release carry the same salvo id and so share one lookup. Other action types give -1, as
// does an owner with no group.
int TdmLVCSchedule::WorkingGroupOfAction(int actionType, int idObject) {
  if (actionType == hatMacro)
    return IntOrMinus(QStringLiteral("SELECT IdWorkingGroup FROM MacrosWG WHERE IdMacro = ?"), idObject);
  if (actionType == hatSalvoTake || actionType == hatSalvoRelease)
    return IntOrMinus(QStringLiteral("SELECT IdWorkingGroup FROM SalvosWG WHERE IdSalvo = ?"), idObject);
  return -1;
}

void TdmLVCSchedule::ScheduleObjectActionText(int idObject, QByteArray& text) {
  text.clear();
  LoadScheduleObjects();
  const auto it = scheduleObjects_.constFind(idObject);
  if (it == scheduleObjects_.cend() || it->IdInput < 1) return;
  // The result can be ignored because a failed call leaves text empty, the same as for an unknown
  // object.
  CrosspointActionText(it->IdInput, it->IdOutput, it->Connected, it->Protect, text);
}

void TdmLVCSchedule::ScheduleObjectDescription(int idObject, bool inverted, QString& text) {
  const auto it = objects_.constFind(idObject);
  // An unknown object leaves the caller's text as it was, whereas ActionDescription overwrites it
  // with an empty one.
  if (it == objects_.cend()) return;
  int sense = 0;
  // Inverting maps any positive sense to 0 and the rest to 1, so Connected 1 reads as REL. A
  // missing sense stays 0 even when inverted.
  if (it->Sense) sense = inverted ? (*it->Sense > 0 ? 0 : 1) : *it->Sense;
  QString prefix;
  switch (it->Type) {
    case sotCrosspoint:
      prefix = sense > 0 ? QStringLiteral("CONN: ") : QStringLiteral("REL: ");
      break;
    case sotSalvo:
      prefix = sense > 0 ? QStringLiteral("TAKE: ") : QStringLiteral("REL: ");
      break;
    case sotMacro:
      prefix = QStringLiteral("EXEC");
      break;
    case sotGpio:
      prefix = sense > 0 ? QStringLiteral("GPO ON: ") : QStringLiteral("GPO OFF: ");
      break;
    default:
      break;
  }
  text = Translate(prefix) + it->Detail;
}

void TdmLVCSchedule::ActionDescription(int hwAction, QString& text) { text = taskActions_.value(hwAction); }

QString TdmLVCSchedule::GpoName(int hwGpo) {
  const QVariant v = SqlValue(db_, QStringLiteral("SELECT Name FROM LogicIOResources WHERE IdHwGPO = ?"), {hwGpo});
  return v.isValid() ? v.toString() : QString();
}

// Reads the number from digits 3 and 4, the duration from 7 to 10 and the state from 11 and 12.
// Duration digits 003C show as 60, and any state but 0 reads as On.
QString TdmLVCSchedule::GpoActionDescription(QByteArrayView text) {
  const int gpo = static_cast<int>(HexAt(text, 3, 2));
  const int duration = static_cast<int>(HexAt(text, 7, 4));
  const int state = static_cast<int>(HexAt(text, 11, 2));
  return GpoName(gpo) + QStringLiteral(" Duration %1 State ").arg(duration) +
         (state != 0 ? QStringLiteral("On") : QStringLiteral("Off"));
}

QString TdmLVCSchedule::CrosspointActionDescription(QByteArrayView text) {
  const int input = FindLogicLineByHw(static_cast<int>(HexAt(text, 3, 4)), true);
  const int output = FindLogicLineByHw(static_cast<int>(HexAt(text, 7, 4)), false);
  // Protect is passed before connected, the reverse of their order in the text. Book() throws here
  // if no book is open.
  return Book().CrossDescription(input, output, static_cast<int>(HexAt(text, 13, 2)),
                                 static_cast<int>(HexAt(text, 11, 2)));
}

// A hardware action of 1 or more takes precedence and actionText is then ignored; the hex text is
// decoded only for lower values.
void TdmLVCSchedule::TaskActionDescription(int hwAction, QByteArrayView actionText, QString& text) {
  if (hwAction >= 1) {
    ActionDescription(hwAction, text);
    return;
  }
  if (actionText.size() <= 2) return;
  // The index counts from 0, so this is the second digit of the kind: the 1 in 01 means a
  // crosspoint, and anything else is read as an output action.
  text = actionText[1] == '1' ? CrosspointActionDescription(actionText) : GpoActionDescription(actionText);
}

}  // namespace talmaro
