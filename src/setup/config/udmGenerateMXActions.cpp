/*
 * Builds a frame's numbered action list from the book's salvos, macros and schedules, with the
 * logic actions, GPIO lists, events and names that go with it. Generate runs the build steps in a
 * fixed order, and the steps share the writers and the lookup tables held as members. An action's
 * number is its position in the action list counted from 1; macros, events and logic actions refer
 * to one another by that number. SaveFiles then writes the six lists to the frame, and
 * WriteBackHardwareActions stores the numbers in the book. Both need a finished Generate.
 */
#include "setup/config/udmGenerateMXActions.h"

#include <QSqlQuery>

#include "common/CardModels.h"
#include "common/Layers.h"
#include "common/ResourceIds.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

#include <algorithm>

namespace talmaro {

namespace {

// A null column and a stored 0 come out alike, which suits ids and flags where 0 already means
// none. Where the two must differ, use IntOrMinus1.
int IntOr0(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
int IntOrMinus1(const QVariant& v) { return v.isNull() ? -1 : v.toInt(); }

// Object types of the actions.
constexpr int kSalvoObject = 0;
// The single crosspoint step of a macro, or one crosspoint step among several. The action carries
// the crosspoints itself and does not point to another action.
constexpr int kCrosspointMacro = 1;
// A macro whose action is a list of calls to other action numbers: one with several steps, or one
// whose single step calls another macro.
constexpr int kMacroObject = 3;
// A macro whose single step calls a salvo; the action refers to the salvo's take or release by
// number.
constexpr int kSalvoCallMacro = 4;
// The IdObject of this type is a schedule object's id, while that of kGPOStep is a macro's id. The
// two may be equal, so a search by IdObject must check the object type too.
constexpr int kScheduledGPO = 10;
constexpr int kGPOStep = 20;
constexpr int kScheduledCrosspoint = 30;

// Step types of a macro.
constexpr int kCrosspointStep = 1;
// A step of this type gives a physical action but no logic action; IsSingleGPOMacro exists because
// of that.
constexpr int kGPOStepType = 2;
constexpr int kMacroCallStep = 3;
constexpr int kSalvoCallStep = 4;

// The alarm source whose event data lists logic lines; the data of the other sources is read as
// pairs of frame and slot.
constexpr int kAudioModulation = 11;

// The release side of a protect value: 0 and 1 swap, anything else stays.
int ReleaseProtect(int protect) { return protect == 0 ? 1 : protect == 1 ? 0 : protect; }
// The end of a scheduled crosspoint: 0 and 1 swap, anything else keeps.
int EndValue(int value) { return value == 0 ? 1 : value == 1 ? 0 : 2; }

// Fields of fixed width read as hexadecimal from text; false at the first
// field that is not.
bool ReadHexFields(const QString& text, int first, int rest, std::vector<int>& fields) {
  // With widths 2 and 4, "0A00120034" gives 10, 18 and 52. In "0A001" the last field is cut short,
  // so the result is false and the vector holds just the 10. Fields read before the bad one stay
  // in the vector, and the callers go on with them.
  int at = 0;
  int width = first;
  while (at < text.size()) {
    bool ok = false;
    const int value = QStringView(text).mid(at, width).toInt(&ok, 16);
    // mid() returns a shorter piece at the end of the text, and that piece can still parse as a
    // number. The length test is what rejects it.
    if (!ok || at + width > text.size()) return false;
    fields.push_back(value);
    at += width;
    width = rest;
  }
  return true;
}

// Shared by both model tests of MeasuredByDsp, the line's own board and the board at the far end
// of its link, so a model added here changes both answers.
bool IsMadiModel(int model) { return model == 11 || model == 12 || model == 225 || model == 226; }

}  // namespace

// The first entry of a key answers. -1 means that the macro has no action, or none yet; action
// numbers start at 1, so callers test for a value above 0.
int TMacroList::ValueOf(int key) const {
  for (const TMacroItem& i : *this)
    if (i.Key == key) return i.Value;
  return -1;
}

// Clock can be replaced by the owner; it supplies the moment that WriteBackHardwareActions uses to
// close one history period and open the next.
TdmGenerateMXActions::TdmGenerateMXActions(TdmSQLEngine& engine, TdmBook& book, TdmKernel& kernel)
    : Clock([] { return QDateTime::currentDateTime(); }), engine_(engine), book_(book), kernel_(kernel) {}

TdmGenerateMXActions::~TdmGenerateMXActions() = default;

QSqlDatabase TdmGenerateMXActions::Book() const { return engine_.ConnBook(); }

// The end date of a history period that is still open. WriteBackHardwareActions finds open periods
// by equality with this value, so it must stay the same to the millisecond, or rows stored earlier
// would no longer be closed.
QDateTime TdmGenerateMXActions::OpenEnd() { return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)); }

// Does not return: the listener gets the detailed message, and the exception carries the
// translated general text in raised. Callers such as GenerateMacro rely on the throw to stop and
// have no return after the call.
void TdmGenerateMXActions::Refuse(const QString& message, const char* raised) {
  qCWarning(lcConfig) << "Configuration refused:" << message;
  if (OnMessage) OnMessage(message);
  throw EGenerateRefusal(Translate(QString::fromUtf8(raised)));
}

// The callbacks are copied when the writer is made, so they must be set before Generate. A
// callback assigned later does not reach the writers that already exist.
template <class TList>
std::unique_ptr<TList> TdmGenerateMXActions::NewWriter() const {
  auto w = std::make_unique<TList>();
  w->OnWrite = OnWrite;
  w->OnGetFileName = OnGetFileName;
  return w;
}

// Empty before the first Generate. The lists of the other frames' GPIOs are left out, since they
// serve number lookups and are not saved.
std::vector<TGenerateObject*> TdmGenerateMXActions::Writers() const {
  std::vector<TGenerateObject*> out;
  for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{actions_.get(), lActions_.get(), gpo_.get(),
                                                                    gpi_.get(), events_.get(), names_.get()})
    if (w) out.push_back(w);
  return out;
}

// The line lists are kept by pointer, not copied, and must outlive the build. The four input and
// output lists are used without a null test; either modulation list may be null, and its items are
// then skipped. Each call starts again with new writers and empty lookups, so numbers from an
// earlier build do not carry over.
void TdmGenerateMXActions::Generate(int frame, TMxInputList* inputs, const QString& folder,
                                    TMxAudioModulationDSP* modulationDsp, TMxAudioModulation* modulation,
                                    TMxLOutputList* lOutputs, TMxLInputList* lInputs, TMxOutputList* outputs) {
  frame_ = frame;
  folder_ = folder;
  actions_ = NewWriter<TMxActionList>();
  lActions_ = NewWriter<TMxLogicActionList>();
  gpo_ = NewWriter<TMxGPOList>();
  gpi_ = NewWriter<TMxGPIList>();
  events_ = NewWriter<TMxEventList>();
  names_ = NewWriter<TMXActionNameList>();
  // These two are made without the callbacks of NewWriter: they hold the GPIOs of the other racks
  // for GPIONumber and are not among the files of SaveFiles.
  satGpo_ = std::make_unique<TMxGPOList>();
  satGpi_ = std::make_unique<TMxGPIList>();
  macros_.clear();
  inputs_ = inputs;
  outputs_ = outputs;
  lInputs_ = lInputs;
  lOutputs_ = lOutputs;
  modulation_ = modulation;
  modulationDsp_ = modulationDsp;
  logicInputIndex_.clear();
  logicOutputIndex_.clear();
  // The first line of an id answers, as a search from the top would.
  for (int i = lInputs_->Count() - 1; i >= 0; --i) logicInputIndex_[(*lInputs_)[i].IdLogicLine] = i;
  for (int i = lOutputs_->Count() - 1; i >= 0; --i) logicOutputIndex_[(*lOutputs_)[i].IdLogicLine] = i;

  // Macros refer to salvo and GPO numbers, GPI events and alarms to macro
  // numbers: the order matters.
  BuildGPOs();
  // First step that appends actions, so the salvos take the lowest numbers. Each of them must
  // exist before BuildMacros, because a salvo step looks up the number and does not create the
  // action.
  BuildSalvos();
  BuildMacros();
  BuildGPIs();
  BuildGPIEvents();
  BuildAlarmEvents();
  // Last, so that the scheduled actions are numbered after those of the salvos and macros. It also
  // needs the GPO numbers of BuildGPOs.
  BuildScheduleObjects();
  qCDebug(lcConfig) << "Actions:" << actions_->Count() << "actions," << lActions_->Count() << "logic," << gpo_->Count()
                    << "GPOs," << gpi_->Count() << "GPIs," << events_->Count() << "events";
}

// ---------------------------------------------------------------------------
// GPIOs

void TdmGenerateMXActions::ReadGPIOs(const QString& sql, bool input, bool satellites) {
  // One reader fills four lists: the direction picks GPI or GPO, and satellites picks the list of
  // the other racks. The query must return rack, resource id, pin, card and board model in that
  // order.
  TMxGPList& list = input ? (satellites ? static_cast<TMxGPList&>(*satGpi_) : *gpi_)
                          : (satellites ? static_cast<TMxGPList&>(*satGpo_) : *gpo_);
  QSqlQuery q = OpenSql(Book(), sql, {frame_});
  int rack = 0;
  int number = 0;
  while (q.next()) {
    // The other frames number their own GPIOs, each from 1.
    const int r = IntOr0(q.value(0));
    // The rows must arrive sorted by rack, because a change of rack restarts the count. Rows of
    // racks 2, 2, 5 are numbered 1, 2, 1. The test for an empty list lets the very first row start
    // at 1 whatever its rack.
    number = (list.Count() == 0 || r == rack) ? number + 1 : 1;
    rack = r;
    std::unique_ptr<TMxGPIO> item;
    if (input)
      item = std::make_unique<TMxGPI>();
    else
      item = std::make_unique<TMxGPO>();
    item->IdIOResource = IntOr0(q.value(1));
    item->Pin = IntOr0(q.value(2));
    item->Card = IntOr0(q.value(3));
    item->Number = number;
    // Copied out because item is empty after the move, and the check below still needs the pin.
    const int pin = item->Pin;
    list.Add(std::move(item));
    // A high-speed router frame's controller card has 3 GPOs and 4 GPIs.
    if (!satellites && RvlnMode && IntOr0(q.value(4)) == 30 && pin > (input ? 3 : 2))
      Refuse(Translate(QString::fromUtf8(input ? refusal::RvlnGPIs : refusal::RvlnGPOs)), refusal::GPIOs);
  }
}

void TdmGenerateMXActions::BuildGPOs() {
  // Card, then pin: the numbers do not depend on the order the rows were
  // entered in. Only the GPOs the book uses are numbered.
  const QString sql = QStringLiteral(
      "SELECT DISTINCT B.IdRack, IO.IdIOResource, %1 AS Pin, B.RackSlot - 1 AS Card, B.BoardModel "
      "FROM IOResources IO INNER JOIN Board B ON B.IdBoard = IO.IdBoard "
      "WHERE IO.IOType = 2 AND B.IdRack %2 ? AND IO.IdIOResource IN (SELECT IdIOResource FROM LogicIOResources) "
      "ORDER BY 1, 4, 3, 2");
  // The pin counts from 0, and the offset to subtract depends on the board model: on model 30,
  // IONumber 8 is pin 0 and IONumber 10 is pin 2; on other boards, IONumber 5 is pin 0. Both
  // arguments go into one arg() call, so a % sign in the first could not be taken for a marker by
  // the second.
  ReadGPIOs(sql.arg(QLatin1String("CASE WHEN B.BoardModel = 30 THEN IO.IONumber - 8 ELSE IO.IONumber - 5 END"),
                    QLatin1String("=")),
            false, false);
  ReadGPIOs(sql.arg(QLatin1String("IO.IONumber - 5"), QLatin1String("<>")), false, true);
}

// Unlike the GPOs, inputs are numbered whether or not the book uses them, so adding a logic GPI in
// the book does not shift the numbers.
void TdmGenerateMXActions::BuildGPIs() {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT B.IdRack, IO.IdIOResource, IO.IONumber - 1 AS Pin, B.RackSlot - 1 AS Card, B.BoardModel "
      "FROM IOResources IO INNER JOIN Board B ON B.IdBoard = IO.IdBoard WHERE IO.IOType = 1 AND B.IdRack %1 ? "
      "ORDER BY 1, 4, 3, 2");
  ReadGPIOs(sql.arg(QLatin1String("=")), true, false);
  ReadGPIOs(sql.arg(QLatin1String("<>")), true, true);
}

namespace {

// The number of a kernel IO resource in the main frame's list, else in the
// list of the other frames, -1 when in neither.
int GPIONumber(const TMxGPList* main, const TMxGPList* others, int idIOResource) {
  // The number is unique within a rack only: GPO 1 of the main frame and GPO 1 of another both
  // return 1. That is why the GPO actions store the frame next to the number. A null list, as
  // before the first Generate, is skipped.
  for (const TMxGPList* list : {main, others}) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i)
      if ((*list)[i].IdIOResource == idIOResource) return (*list)[i].Number;
  }
  return -1;
}

}  // namespace

int TdmGenerateMXActions::GetGPONumber(int idIOResource) const {
  return GPIONumber(gpo_.get(), satGpo_.get(), idIOResource);
}

int TdmGenerateMXActions::GetGPINumber(int idIOResource) const {
  return GPIONumber(gpi_.get(), satGpi_.get(), idIOResource);
}

// ---------------------------------------------------------------------------
// Crosspoints

int TdmGenerateMXActions::LogicInputIndex(int idLogicLine) const {
  // A position counted from 0 in the logic list, so 0 is a valid answer and callers must compare
  // with -1, not with 0.
  const auto it = logicInputIndex_.find(idLogicLine);
  return it == logicInputIndex_.end() ? -1 : it->second;
}

int TdmGenerateMXActions::LogicOutputIndex(int idLogicLine) const {
  const auto it = logicOutputIndex_.find(idLogicLine);
  return it == logicOutputIndex_.end() ? -1 : it->second;
}

// Looks for the position in TDMPos first and turns to TDMInPos if no row matches; the lowest
// CrossLayer wins when several rows do. -1 means that neither column knows the position.
int TdmGenerateMXActions::CrossLayerOf(int idLogicLine, int tdmPos) {
  for (const char* column : {"TDMPos", "TDMInPos"}) {
    const QVariant layer = SqlValue(Book(),
                                    QStringLiteral("SELECT CrossLayer FROM PLLayers WHERE IdLogicLine = ? AND %1 = ? "
                                                   "ORDER BY CrossLayer")
                                        .arg(QLatin1String(column)),
                                    {idLogicLine, tdmPos});
    if (layer.isValid()) return IntOr0(layer);
  }
  return -1;
}

// Appends one salvo row to both halves of the action. The physical half gets a crosspoint per
// layer, the logic half a single entry for the pair of lines. Called once for the take and once
// for the release, with release turning the connect and protect values around.
void TdmGenerateMXActions::SalvoCrosspoints(int inputLine, int outputLine, int connect, int protect, bool release,
                                            TMxSalvoData& physical, TMxLogicSalvoData& logic) {
  const int logicIn = LogicInputIndex(inputLine);
  const int logicOut = LogicOutputIndex(outputLine);
  // A Connect of 0 makes the crosspoint on the take and breaks it on the release; any other value
  // does the reverse. So Connect 0 gives 1 then 0, and Connect 1 gives 0 then 1.
  const bool on = release ? connect != 0 : connect == 0;
  if (const std::unique_ptr<TLayerList> layers = book_.GetCrossLayers(inputLine, outputLine, 0, false)) {
    for (const auto& layer : *layers) {
      // The kernel line named by the layer is tried first. A result of 0 counts as not found, and
      // the line is then searched by its logic line and cross layer.
      int input = layer->InputKernelLine != 0 ? inputs_->FindLine(layer->InputKernelLine) : 0;
      if (input == 0) input = inputs_->FindLineLayer(inputLine, CrossLayerOf(inputLine, layer->InputTdmPos));
      int output = layer->OutputKernelLine != 0 ? outputs_->FindLine(layer->OutputKernelLine) : 0;
      if (output == 0) output = outputs_->FindLineLayer(outputLine, CrossLayerOf(outputLine, layer->OutputTdmPos));
      physical.emplace_back(input, output, logicIn, logicOut, static_cast<quint8>(on ? 1 : 0));
    }
  }
  // The logic entry needs both lines in this frame's logic lists. The physical crosspoints above
  // do not: they are added even when an index is -1.
  if (logicIn != -1 && logicOut != -1)
    logic.emplace_back(logicIn, logicOut, on ? 1 : 0, release ? ReleaseProtect(protect) : protect);
}

// Crosspoints of one input and output pair, a crosspoint per layer, used by macro steps and
// scheduled crosspoints. It returns an empty list when the book has no layers for the pair. After
// an error it returns what was gathered so far, so the list can be shorter than the number of
// layers.
TMxSalvoData TdmGenerateMXActions::BuildPairCrosspoints(int inputLine, int outputLine, bool on) {
  TMxSalvoData list;
  const int logicIn = LogicInputIndex(inputLine);
  const int logicOut = LogicOutputIndex(outputLine);
  try {
    const std::unique_ptr<TLayerList> layers = book_.GetCrossLayers(inputLine, outputLine, 0, on);
    if (!layers) return list;
    int lastInput = 0;
    int lastOutput = 0;
    int number = 0;
    for (const auto& layer : *layers) {
      ++number;
      // A swapped layer has its kernel lines on the opposite sides, so they are exchanged before
      // being looked up in the input and output lists.
      const int inKernel = layer->Swapped ? layer->OutputKernelLine : layer->InputKernelLine;
      const int outKernel = layer->Swapped ? layer->InputKernelLine : layer->OutputKernelLine;
      // number counts the layers from 1 and stands in for the cross layer when the layer names no
      // kernel line.
      int input = inKernel != 0 ? inputs_->FindLine(inKernel) : inputs_->FindLineLayer(inputLine, number);
      int output = outKernel != 0 ? outputs_->FindLine(outKernel) : outputs_->FindLineLayer(outputLine, number);
      // A side with fewer layers repeats its last line found. If the input is found at 4 for the
      // first layer only and the outputs at 7 and 8, the result is 4 to 7 and 4 to 8. Before any
      // line is found the value stays 0.
      if (input == 0) input = lastInput;
      if (output == 0) output = lastOutput;
      if (input > 0) lastInput = input;
      if (output > 0) lastOutput = output;
      list.emplace_back(input, output, logicIn, logicOut, static_cast<quint8>(on ? 1 : 0));
    }
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "Crosspoints of" << inputLine << "to" << outputLine << "stop after" << list.size() << ":"
                        << e.what();
  }
  return list;
}

// ---------------------------------------------------------------------------
// Salvos

int TdmGenerateMXActions::AppendAction(TMxAction action) {
  // The count after adding is the new action's number, so the first action is 1. Numbers are
  // stored in other actions, events and the book, so actions may only be appended; inserting or
  // removing one would shift the numbers behind it.
  actions_->Add(std::make_unique<TMxAction>(std::move(action)));
  return actions_->Count();
}

void TdmGenerateMXActions::AppendLogicAction(int number, int kind, int idObject, int phase, TMxLogicMacroData data) {
  // The logic action is tied to its physical action by number, not by position. The two lists
  // differ in length, since GPO actions have no logic part.
  TMxLogicAction& l = lActions_->Add();
  l.ActionNumber = number;
  l.Kind = kind;
  l.IdObject = idObject;
  l.Phase = phase;
  l.Part = std::move(data);
}

void TdmGenerateMXActions::AddName(const QString& name, bool confirmation, int number) {
  TMXActionName& n = names_->Add();
  n.Name = name;
  n.Confirmation = confirmation;
  n.ActionNumber = number;
}

// Gives each salvo two neighbouring numbers, the take and then the release. As the first actions
// of the build, the first salvo gets 1 and 2, the second 3 and 4. A salvo without usable content
// still gets both, with empty parts.
void TdmGenerateMXActions::BuildSalvos() {
  struct TContent {
    int Input, Output, Connect, Protect;
  };
  struct TSalvo {
    int Id;
    QString Name;
    bool Ask;
    std::vector<TContent> Content;
  };
  std::vector<TSalvo> salvos;
  {
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdSalvo, Name, AskConfirmation FROM Salvos "
                                                 "ORDER BY Name COLLATE NOCASE, IdSalvo"));
    while (q.next()) salvos.push_back({IntOr0(q.value(0)), q.value(1).toString(), IntOr0(q.value(2)) != 0, {}});
  }
  // Runs after the query above has gone out of scope, so the salvos are all in memory before their
  // contents are read.
  for (TSalvo& s : salvos) {
    QSqlQuery q = OpenSql(Book(),
                          QStringLiteral("SELECT InputLine, OutputLine, Connect, Protect FROM SalvosContent "
                                         "WHERE IdSalvo = ? ORDER BY [Order], InputLine, OutputLine"),
                          {s.Id});
    while (q.next())
      s.Content.push_back({IntOr0(q.value(0)), IntOr0(q.value(1)), IntOr0(q.value(2)), IntOr0(q.value(3))});
  }
  for (const TSalvo& s : salvos) {
    for (const bool release : {false, true}) {
      TMxSalvoData physical;
      TMxLogicSalvoData logic;
      for (const TContent& c : s.Content) {
        // A line of 0 is a null or unset column: the row names no complete pair and adds nothing
        // to either half.
        if (c.Input == 0 || c.Output == 0) continue;
        SalvoCrosspoints(c.Input, c.Output, c.Connect, c.Protect, release, physical, logic);
      }
      TMxAction a;
      a.Kind = 1;
      a.IdObject = s.Id;
      a.Phase = release ? 1 : 0;
      a.ObjectType = kSalvoObject;
      a.Part = std::move(physical);
      const int number = AppendAction(std::move(a));
      // The name list gets the take only; the release is reached through the number stored with
      // the salvo.
      if (!release) AddName(s.Name, s.Ask, number);
      TMxLogicAction& l = lActions_->Add();
      l.ActionNumber = number;
      l.Kind = 1;
      l.IdObject = s.Id;
      l.Phase = release ? 1 : 0;
      l.Part = std::move(logic);
    }
  }
}

int TdmGenerateMXActions::GetSalvoAction(int idSalvo, bool release) const {
  if (!actions_) return 0;
  // The object type must be checked along with the kind, since scheduled crosspoints are of kind 1
  // as well. The result is the number, one more than the position, and 0 when there is no such
  // action, where GetMacroAction answers -1.
  for (int i = 0; i < actions_->Count(); ++i) {
    const TMxAction& a = (*actions_)[i];
    if (a.Kind == 1 && a.ObjectType == kSalvoObject && a.IdObject == idSalvo && a.Phase == (release ? 1 : 0))
      return i + 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Macros

int TdmGenerateMXActions::GetMacroAction(int idMacro) const { return macros_.ValueOf(idMacro); }

// Loads all macros and steps before generating, because a macro may call one that comes later by
// name. The called macro is then generated first and gets the lower number; when the loop reaches
// it, GenerateMacro finds the number and returns.
void TdmGenerateMXActions::BuildMacros() {
  macroRows_.clear();
  macroSteps_.clear();
  generating_.clear();
  {
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdMacro, Name, AskConfirmation FROM Macros "
                                                 "ORDER BY Name COLLATE NOCASE, IdMacro"));
    while (q.next()) macroRows_.push_back({IntOr0(q.value(0)), q.value(1).toString(), IntOr0(q.value(2)) != 0});
  }
  {
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdMacro, IdMacroActionType, ActionData FROM MacroActions "
                                                 "ORDER BY IdMacro, [Order], IdAction"));
    while (q.next()) macroSteps_[IntOr0(q.value(0))].push_back({IntOr0(q.value(1)), q.value(2).toString()});
  }
  for (const TMacroRow& m : macroRows_) GenerateMacro(m);
}

// Generates a macro ahead of its turn, for a step that calls it. The answer is -1 when the id is
// unknown or the macro gave no action.
int TdmGenerateMXActions::GenerateMacroById(int idMacro) {
  const auto it =
      std::find_if(macroRows_.begin(), macroRows_.end(), [idMacro](const TMacroRow& m) { return m.Id == idMacro; });
  if (it == macroRows_.end()) return -1;
  GenerateMacro(*it);
  return GetMacroAction(idMacro);
}

// Such a macro's number belongs to a GPO action without a logic counterpart, so callers leave it
// out of their logic actions. The answer comes from the steps alone and does not depend on whether
// the macro is generated yet. An unknown id gives false.
bool TdmGenerateMXActions::IsSingleGPOMacro(int idMacro) {
  const auto it = macroSteps_.find(idMacro);
  return it != macroSteps_.end() && it->second.size() == 1 && it->second.front().Type == kGPOStepType;
}

// Appends a physical action holding the crosspoints and a logic action with the same number, and
// returns that number. 0 means no action; the caller then drops the step.
int TdmGenerateMXActions::CrosspointStepAction(int idMacro, const QString& data) {
  try {
    int input = -1, output = -1, action = 0;
    // The first 12 characters identify the crosspoint. What follows counts as a protect part only
    // if it starts with MXPR; otherwise protect stays 2.
    ParseCrosspointResourceId(data.left(12), input, output, action);
    int protect = 2;
    const QString rest = data.mid(12);
    if (rest.startsWith(QLatin1String("MXPR"))) {
      int pin = -1, pout = -1;
      ParseProtectResourceId(rest, pin, pout, protect);
    }
    if (input < 0 || output < 0) return 0;
    TMxSalvoData physical = BuildPairCrosspoints(input, output, action != 0);
    // Left before anything is appended, so a pair without layers uses up no action number.
    if (physical.empty()) return 0;
    TMxMacroItem item;
    // Kind 0 marks an item that holds its crosspoints; kind 1, used in GenerateMacro, marks a call
    // to another action by number.
    item.Kind = 0;
    item.Salvo = std::move(physical);
    TMxMacroData md;
    md.push_back(std::move(item));
    TMxAction a;
    a.Kind = 2;
    a.ObjectType = kCrosspointMacro;
    a.IdObject = idMacro;
    a.Part = std::move(md);
    const int number = AppendAction(std::move(a));
    TMxLogicMacroItem litem;
    litem.Kind = 0;
    litem.Salvo.emplace_back(LogicInputIndex(input), LogicOutputIndex(output), action, protect);
    TMxLogicMacroData lmd;
    lmd.push_back(std::move(litem));
    AppendLogicAction(number, 2, idMacro, 0, std::move(lmd));
    return number;
  } catch (const EGenerateRefusal&) {
    // Passed on so that a refusal ends the whole build. The handler below treats errors as a step
    // that gives no action.
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "Crosspoint step of macro" << idMacro << "gives no action:" << e.what();
    return 0;
  }
}

// False only when the logic resource itself is not in the book. With the outer joins, a resource
// without board or rack still answers true, with frame 0, and one without an IO resource gives -1
// as its id.
bool TdmGenerateMXActions::LogicIOResource(int idLogicIOResource, int& idIOResource, int& idHwFrame) {
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT L.IdIOResource, R.IdHWFrame FROM LogicIOResources L "
                                       "LEFT JOIN IOResources IO ON IO.IdIOResource = L.IdIOResource "
                                       "LEFT JOIN Board B ON B.IdBoard = IO.IdBoard "
                                       "LEFT JOIN Rack R ON R.IdRack = B.IdRack WHERE L.IdLogicIOResource = ?"),
                        {idLogicIOResource});
  if (!q.next()) return false;
  idIOResource = IntOrMinus1(q.value(0));
  idHwFrame = IntOr0(q.value(1));
  return true;
}

// Appends a physical action only. If the GPO is in neither list, its number is -1 and the action
// is still added.
int TdmGenerateMXActions::GPOStepAction(int idMacro, const QString& data) {
  try {
    int resource = -1, duration = 0, kind = -1;
    unsigned char state = 0;
    ParseGPOResourceId(data, resource, state, duration, kind);
    int idIOResource = -1, frame = 0;
    if (resource < 0 || !LogicIOResource(resource, idIOResource, frame)) return 0;
    TMxGPOData d;
    d.IdLogicIOResource = resource;
    d.IdHwFrame = frame;
    d.GPONumber = GetGPONumber(idIOResource);
    // Taken as parsed from the step's text. The modes that BuildGPIEvents and BuildScheduleObjects
    // read from the book are lowered by 1 first.
    d.ActivationMode = kind;
    d.Duration = duration;
    d.State = state;
    TMxAction a;
    a.Kind = 0;
    a.ObjectType = kGPOStep;
    a.IdObject = idMacro;
    a.Part = d;
    return AppendAction(std::move(a));
  } catch (const EGenerateRefusal&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "GPO step of macro" << idMacro << "gives no action:" << e.what();
    return 0;
  }
}

// Creates nothing: it returns the number of the salvo's take or release made by BuildSalvos, or 0.
// The caller wraps that number in an action of its own.
int TdmGenerateMXActions::SalvoStepAction(const QString& data) {
  int salvo = -1;
  bool take = false;
  ParseSalvoResourceId(data, salvo, take);
  if (salvo < 0) return 0;
  return GetSalvoAction(salvo, !take);
}

// Calls back into GenerateMacro through GenerateMacroById when the target has no number yet, so
// the nesting follows the calls in the book. idCalled is handed back for IsSingleGPOMacro and
// stays -1 if the text names no macro.
int TdmGenerateMXActions::CalledMacroAction(int idMacro, const QString& data, int& idCalled) {
  idCalled = -1;
  try {
    ParseMacroResourceId(data, idCalled);
    if (idCalled < 0) return -1;
    int number = GetMacroAction(idCalled);
    if (number <= 0) number = GenerateMacroById(idCalled);
    return number;
  } catch (const EGenerateRefusal&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "Macro-call step of macro" << idMacro << "gives no action:" << e.what();
    return -1;
  }
}

// Turns one macro into actions and registers its number and name. A single crosspoint or GPO step
// lends its own action to the macro; a single call gets an action that refers to the target. With
// several steps, each step's action comes first and a last action calls them in step order.
void TdmGenerateMXActions::GenerateMacro(const TMacroRow& macro) {
  // A macro called earlier by another one is already done; without this return it would get a
  // second action and a second name.
  if (GetMacroAction(macro.Id) > 0) return;
  // The set holds the macros on the current call path. If A calls B and B calls A, A is still in
  // the set when it is reached again, and the build is refused; without the test the recursion
  // would not end.
  if (generating_.count(macro.Id)) {
    qCWarning(lcConfig) << "Macro" << macro.Id << "reaches itself through its macro steps";
    Refuse(Translate(QString::fromUtf8(refusal::MacroCycle)).arg(macro.Name), refusal::Macros);
  }
  generating_.insert(macro.Id);
  // A copy, because nested calls look up the same map with operator[], which adds an entry for a
  // macro without steps.
  const std::vector<TMacroStep> steps = macroSteps_[macro.Id];

  // Until this runs, GetMacroAction answers -1 for the macro, so it must follow the creation of
  // the action that the number refers to.
  auto named = [&](int number) {
    macros_.AddValue(macro.Id, number);
    AddName(macro.Name, macro.AskConfirmation, number);
  };
  // Adds an action whose single item calls another by number; the object type tells whether a
  // macro or a salvo is called.
  auto callAction = [&](int number, int objectType) {
    TMxMacroItem item;
    item.Kind = 1;
    item.Action.ActionNumber = number;
    TMxMacroData md;
    md.push_back(item);
    TMxAction a;
    a.Kind = 2;
    a.ObjectType = objectType;
    a.IdObject = macro.Id;
    a.Part = std::move(md);
    return AppendAction(std::move(a));
  };
  auto logicCall = [](int number) {
    TMxLogicMacroItem item;
    item.Kind = 1;
    item.Action.ActionNumber = number;
    TMxLogicMacroData md;
    md.push_back(item);
    return md;
  };

  if (steps.size() == 1) {
    const TMacroStep& step = steps.front();
    switch (step.Type) {
      case kCrosspointStep: {
        const int number = CrosspointStepAction(macro.Id, step.Data);
        if (number > 0) named(number);
        break;
      }
      case kGPOStepType: {
        const int number = GPOStepAction(macro.Id, step.Data);
        if (number > 0) named(number);
        break;
      }
      case kMacroCallStep: {
        int called = -1;
        const int target = CalledMacroAction(macro.Id, step.Data, called);
        if (target > 0) {
          const int number = callAction(target, kMacroObject);
          named(number);
          // A macro that is one GPO step has no logic action under its number, so a logic call to
          // it would point at nothing.
          if (!IsSingleGPOMacro(called)) AppendLogicAction(number, 2, macro.Id, 0, logicCall(target));
        }
        break;
      }
      case kSalvoCallStep: {
        const int target = SalvoStepAction(step.Data);
        if (target > 0) {
          const int number = callAction(target, kSalvoCallMacro);
          named(number);
          AppendLogicAction(number, 2, macro.Id, 0, logicCall(target));
        }
        break;
      }
      default:
        qCDebug(lcConfig) << "Macro" << macro.Id << "has a step of type" << step.Type << "that gives no action";
        break;
    }
  } else if (!steps.empty()) {
    // Two call lists in step order. With 10 actions present, a crosspoint step becomes action 11,
    // and a salvo step whose take is 3 adds a 3. Both lists are then 11, 3, and the macro itself
    // becomes action 12.
    TReferences refs;
    bool lastCallsLogic = false;
    for (const TMacroStep& step : steps) {
      // Reset for each step, so its value after the loop describes the last step alone.
      lastCallsLogic = false;
      switch (step.Type) {
        case kCrosspointStep:
          if (const int n = CrosspointStepAction(macro.Id, step.Data); n > 0) {
            refs.Physical.push_back(n);
            refs.Logic.push_back(n);
          }
          lastCallsLogic = true;
          break;
        case kGPOStepType:
          // A GPO goes into the physical calls only, having no logic action to call.
          if (const int n = GPOStepAction(macro.Id, step.Data); n > 0) refs.Physical.push_back(n);
          break;
        case kMacroCallStep: {
          int called = -1;
          const int n = CalledMacroAction(macro.Id, step.Data, called);
          // Set even when the call gives no number, since the flag is derived from the called
          // macro's steps and not from its result.
          lastCallsLogic = !IsSingleGPOMacro(called);
          if (n > 0) {
            refs.Physical.push_back(n);
            if (lastCallsLogic) refs.Logic.push_back(n);
          }
          break;
        }
        case kSalvoCallStep:
          if (const int n = SalvoStepAction(step.Data); n > 0) {
            refs.Physical.push_back(n);
            refs.Logic.push_back(n);
          }
          lastCallsLogic = true;
          break;
        default:
          break;
      }
    }
    const int lastType = steps.back().Type;
    if (lastType >= kCrosspointStep && lastType <= kSalvoCallStep) {
      TMxMacroData md;
      for (int n : refs.Physical) {
        TMxMacroItem item;
        item.Kind = 1;
        item.Action.ActionNumber = n;
        md.push_back(item);
      }
      TMxAction a;
      a.Kind = 2;
      a.ObjectType = kMacroObject;
      a.IdObject = macro.Id;
      a.Part = std::move(md);
      // Appended after the steps' own actions, so the macro's number is higher than those of the
      // steps generated for it.
      const int number = AppendAction(std::move(a));
      named(number);
      // The last step decides: a macro that ends in a GPO step gets no logic action of its own,
      // even if earlier steps filled refs.Logic.
      if (!refs.Logic.empty() && lastCallsLogic) {
        TMxLogicMacroData lmd;
        for (int n : refs.Logic) {
          TMxLogicMacroItem item;
          item.Kind = 1;
          item.Action.ActionNumber = n;
          lmd.push_back(item);
        }
        AppendLogicAction(number, 2, macro.Id, 0, std::move(lmd));
      }
    }
  }
  // The macro leaves the call path, so two macros may call the same third one without being taken
  // for a cycle. After a refusal the set keeps its entries, and the next BuildMacros clears it.
  generating_.erase(macro.Id);
}

// ---------------------------------------------------------------------------
// Events

int TdmGenerateMXActions::OperatePriority(const QVariant& idAccessProfile, int noProfile) {
  // No profile, stored as null or 0, gives priority 1. noProfile answers for an id that is missing
  // from the table, and a priority found there is raised to at least 1.
  if (idAccessProfile.isNull() || idAccessProfile.toInt() == 0) return 1;
  const QVariant p =
      SqlValue(Book(), QStringLiteral("SELECT OperatePriority FROM AccessProfile WHERE IdAccessProfile = ?"),
               {idAccessProfile.toInt()});
  if (!p.isValid()) return noProfile;
  return std::max(IntOr0(p), 1);
}

// Makes an event for each logic GPI of the book, whichever rack it is on, with the rack's frame
// stored beside the number. It needs the GPI numbers and the macro numbers to be complete.
void TdmGenerateMXActions::BuildGPIEvents() {
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT L.IdIOResource, R.IdHWFrame, L.IdMacroToFire, L.Priority, "
                                               "L.ActivationMode, L.Duration, L.State, L.IdLogicIOResource "
                                               "FROM LogicIOResources L "
                                               "INNER JOIN IOResources IO ON IO.IdIOResource = L.IdIOResource "
                                               "LEFT JOIN Board B ON B.IdBoard = IO.IdBoard "
                                               "LEFT JOIN Rack R ON R.IdRack = B.IdRack "
                                               "WHERE IO.IOType = 1 ORDER BY L.Name COLLATE NOCASE, "
                                               "L.IdLogicIOResource"));
  while (q.next()) {
    TMxEvent& e = events_->Add();
    // Read after Add, so event numbers start at 1 as action numbers do. BuildAlarmEvents continues
    // the same count.
    e.Number = events_->Count();
    e.Frame = IntOr0(q.value(1));
    e.Kind = 0;
    // -1 when no macro is set, and also when the macro gave no action.
    e.Action = q.value(2).isNull() ? -1 : GetMacroAction(IntOr0(q.value(2)));
    e.Priority = std::max(IntOr0(q.value(3)), 1);
    TMxEventGPI g;
    g.GPINumber = GetGPINumber(IntOr0(q.value(0)));
    // The book counts the modes from 1 and the event from 0: a stored 1 becomes 0, and a null
    // becomes -1.
    g.ActivationMode = IntOr0(q.value(4)) - 1;
    g.Duration = IntOr0(q.value(5));
    g.State = IntOr0(q.value(6));
    g.IdLogicIOResource = IntOr0(q.value(7));
    e.Detail = g;
  }
}

// Tells which of the two modulation lists a line belongs to, and sets slaveIndex to the position
// to watch. input must match the real type of line, because the casts below are unchecked.
// slaveIndex is valid for either result and equals lineIndex unless the line belongs to another
// frame.
bool TdmGenerateMXActions::MeasuredByDsp(const TMxPhysicLine& line, bool input, int& slaveIndex, int lineIndex) {
  slaveIndex = lineIndex;
  const bool special =
      input ? static_cast<const TMxInput&>(line).Kind == 2 : static_cast<const TMxOutput&>(line).OutputKind == 2;
  if (special) return true;
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT K.IdBoard, K.LineNumber, B.BoardModel, B.IdRack, "
                                       "COALESCE(M.idSatBoard1, 0), COALESCE(M.idSatBoard2, 0) "
                                       "FROM KernelPhysicalLine K INNER JOIN Board B ON B.IdBoard = K.IdBoard "
                                       "LEFT JOIN QXMADI M ON M.IdBoard = B.IdBoard WHERE K.IdKernelPhysicalLine = ?"),
                        {line.IdKernelPhysicalLine});
  if (!q.next()) return false;
  const int idBoard = IntOr0(q.value(0));
  const int lineNumber = IntOr0(q.value(1));
  const int model = IntOr0(q.value(2));
  const int rack = IntOr0(q.value(3));
  const bool linked = IntOr0(q.value(4)) > 0 || IntOr0(q.value(5)) > 0;
  // Ends the read before the kernel is asked, as its calls may query the book too.
  q.finish();
  // A line that reaches a satellite over MADI is watched there, at the
  // satellite's own position of the channel. The boards of the lists are
  // all the generated frame's: the line's frame (its link's rack) tells.
  if (LineFrame(&line) != frame_) {
    const int tdm = kernel_.GetMadiSlaveTdm(idBoard, lineNumber);
    if (tdm < 1)
      qCWarning(lcConfig) << "Line" << lineNumber << "of MADI board" << idBoard << "on rack" << rack
                          << "carries no position of frame" << LineFrame(&line)
                          << "; its audio-modulation item names position" << tdm - 1;
    // The kernel counts positions from 1 and the item from 0, so position 5 becomes 4.
    slaveIndex = tdm - 1;
  }
  if (model == 13 || model == 15) return true;
  if (!IsMadiModel(model)) return false;
  // A MADI board without a satellite board counts as measured by the DSP. With one, the board at
  // the far end decides: another MADI model, or none known (-1), gives true, and a different model
  // gives false.
  if (!linked) return true;
  const int slaveModel = kernel_.GetMadiSlaveBoardModel(idBoard, lineNumber);
  return slaveModel == -1 || IsMadiModel(slaveModel);
}

void TdmGenerateMXActions::AddAudioModulation(TMxEventAlarm& alarm, const QString& eventData) {
  auto list = std::make_unique<TEventAudioModulationList>();
  std::vector<int> fields;
  if (!ReadHexFields(eventData, 2, 4, fields))
    qCWarning(lcConfig) << "Alarm" << alarm.IdAlarm << "has event data that is not hexadecimal; read up to"
                        << fields.size() << "fields";
  if (!fields.empty()) {
    const int index = fields.front();
    for (size_t f = 1; f < fields.size(); ++f) {
      const int id = fields[f];
      const TMxPLayerList* layers = nullptr;
      bool input = false;
      // Outputs are searched first, so an id present in both logic lists is taken as an output. An
      // id in neither list is skipped.
      if (const int o = LogicOutputIndex(id); o >= 0) {
        layers = &(*lOutputs_)[o].Layers;
      } else if (const int i = LogicInputIndex(id); i >= 0) {
        layers = &(*lInputs_)[i].Layers;
        input = true;
      }
      if (!layers) continue;
      for (const TMxPLayer& layer : *layers) {
        const int lineIndex = layer.PhysicalLine;
        const TMxPhysicLine* line = nullptr;
        // The position is checked against the matching list. Out of range, line stays null, the
        // item counts as not measured by the DSP, and slave keeps the layer's position.
        if (input && lineIndex >= 0 && lineIndex < inputs_->Count()) line = &(*inputs_)[lineIndex];
        if (!input && lineIndex >= 0 && lineIndex < outputs_->Count()) line = &(*outputs_)[lineIndex];
        int slave = lineIndex;
        const bool dsp = line && MeasuredByDsp(*line, input, slave, lineIndex);
        TAudioModulationItem item;
        item.Line = lineIndex;
        item.Input = input;
        item.Threshold = AudioThreshold(index, dsp);
        list->Items.push_back(item);
        // The alarm's own item is already stored at this point, so a missing modulation list
        // leaves out just the second entry.
        TMxAudioModulation* target = dsp ? modulationDsp_ : modulation_;
        if (!target) continue;
        TMxAudioModulationItem& m = target->Add();
        m.Line = lineIndex;
        m.Input = input;
        m.Threshold = item.Threshold;
        m.IdHwFrame = LineFrame(line);
        m.SatelliteLine = slave;
      }
    }
  }
  // Set even when the list is empty, so an audio-modulation alarm has a detail of this type in any
  // case.
  alarm.Detail = std::move(list);
}

void TdmGenerateMXActions::BuildAlarmEvents() {
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT IdAlarmFunction, IdEventSourceType, IdAccessProfile, Name, "
                                               "idMacroON, idMacroOFF, InitDelay, EndDelay, idSchedule, EventData, "
                                               "ConflictAction FROM AlarmFunctions "
                                               "ORDER BY Name COLLATE NOCASE, IdAlarmFunction"));
  // The rows are copied and the query finished before any event is built, because the priority and
  // the modulation items run queries of their own.
  struct TRow {
    int Id, Source;
    QVariant Profile;
    QString Name;
    QVariant On, Off;
    int InitDelay, EndDelay;
    QVariant Schedule;
    QString Data;
    int Conflict;
  };
  std::vector<TRow> rows;
  while (q.next())
    rows.push_back({IntOr0(q.value(0)), IntOr0(q.value(1)), q.value(2), q.value(3).toString(), q.value(4), q.value(5),
                    IntOr0(q.value(6)), IntOr0(q.value(7)), q.value(8), q.value(9).toString(), IntOr0(q.value(10))});
  q.finish();
  auto macroAction = [this](const QVariant& id) { return id.isNull() ? -1 : GetMacroAction(id.toInt()); };
  for (const TRow& r : rows) {
    // The reference stays in use until the end of the pass, so nothing called in between may add
    // to events_.
    TMxEvent& e = events_->Add();
    e.Number = events_->Count();
    e.Kind = 1;
    e.Action = macroAction(r.On);
    e.Priority = OperatePriority(r.Profile, 1);
    e.ConflictAction = r.Conflict;
    e.IdAlarmFunction = r.Id;
    // A default: slot data read further down replaces it with the frame named there.
    e.Frame = frame_;
    TMxEventAlarm a;
    a.IdAlarm = r.Id;
    a.Name = r.Name;
    a.IdEventSourceType = r.Source;
    a.ActionOn = e.Action;
    a.ActionOff = macroAction(r.Off);
    a.TimerSchedule = IntOrMinus1(r.Schedule);
    // Audio-modulation alarms get 2 added to the stored delay, so 5 becomes 7; the end delay is
    // passed unchanged.
    a.InitialDelay = r.InitDelay + (r.Source == kAudioModulation ? 2 : 0);
    a.EndDelay = r.EndDelay;
    if (r.Source == kAudioModulation) {
      AddAudioModulation(a, r.Data);
    } else {
      auto slots = std::make_unique<TEventSlotList>();
      std::vector<int> fields;
      if (!ReadHexFields(r.Data, 2, 2, fields))
        qCWarning(lcConfig) << "Alarm" << r.Name << "has event data that is not hexadecimal; read up to"
                            << fields.size() << "fields";
      // Fields come in pairs, a frame and a slot counted from 1. "01030104" gives frame 1 with
      // slots 2 and 3. The event has a single frame, so the last pair sets it. A field left
      // without a partner is ignored.
      for (size_t f = 0; f + 1 < fields.size(); f += 2) {
        e.Frame = fields[f];
        slots->Items.push_back({fields[f + 1] - 1});
      }
      // Empty data gives a single entry marked as no slot. Data that is present but unreadable
      // from the start leaves the list empty instead.
      if (r.Data.isEmpty()) slots->Items.push_back({TEventSlotList::kNoSlot});
      a.Detail = std::move(slots);
    }
    e.Detail = std::move(a);
  }
}

// ---------------------------------------------------------------------------
// Scheduled objects

void TdmGenerateMXActions::BuildScheduleObjects() {
  struct TRow {
    int ObjectType, IdObject, Input, Output, Connected, Protect, IdIOResource;
  };
  std::vector<TRow> rows;
  {
    // The first marker is the sort key that puts a schedule's own rows before those of
    // ScheduleStatus, the second the table. An object found in both tables comes out twice, since
    // the key keeps UNION from merging the rows.
    const QString part = QStringLiteral(
        "SELECT X.IdSchedule AS IdSchedule, %1 AS TOrder, X.ObjectType, SO.IdObject, SO.InputLine, SO.OutputLine, "
        "SO.Connected, SO.Protect, SO.IdIOResource FROM %2 X INNER JOIN ScheduleObject SO ON SO.IdObject = X.IdObject");
    QSqlQuery q =
        OpenSql(Book(), part.arg(0).arg(QLatin1String("Schedule")) + QStringLiteral(" UNION ") +
                            part.arg(1).arg(QLatin1String("ScheduleStatus")) + QStringLiteral(" ORDER BY 1, 2, 4"));
    while (q.next())
      rows.push_back({IntOr0(q.value(2)), IntOr0(q.value(3)), IntOr0(q.value(4)), IntOr0(q.value(5)),
                      IntOr0(q.value(6)), IntOr0(q.value(7)), IntOrMinus1(q.value(8))});
  }
  // Object type 1 is a crosspoint and type 4 a GPO. Each gives two actions, phase 0 for the start
  // and phase 1 for the end; other types give none.
  for (const TRow& r : rows) {
    if (r.ObjectType == 1) {
      const int in = LogicInputIndex(r.Input);
      const int out = LogicOutputIndex(r.Output);
      if (in == -1 || out == -1) continue;
      for (const int phase : {0, 1}) {
        const bool start = phase == 0;
        TMxLogicSalvoData logic;
        // The end turns a value of 0 or 1 around: Connected 1 ends as 0, and Connected 2 stays 2.
        logic.emplace_back(in, out, start ? r.Connected : EndValue(r.Connected),
                           start ? r.Protect : EndValue(r.Protect));
        TMxLogicAction& l = lActions_->Add();
        // The logic action is added first, so it names the number its physical action is about to
        // get. Nothing may append an action between here and AppendAction below.
        l.ActionNumber = actions_->Count() + 1;
        l.Kind = 1;
        l.IdObject = r.IdObject;
        l.Phase = phase;
        l.Part = std::move(logic);
        TMxAction a;
        a.Kind = 1;
        a.ObjectType = kScheduledCrosspoint;
        a.IdObject = r.IdObject;
        a.Phase = phase;
        // An empty result is still appended, because the logic action above already refers to this
        // number.
        a.Part = BuildPairCrosspoints(r.Input, r.Output, start ? r.Connected > 0 : r.Connected <= 0);
        AppendAction(std::move(a));
      }
    } else if (r.ObjectType == 4) {
      // A null column was read as -1. The value is the id of a logic IO resource, as the query
      // below shows; the IO resource itself comes from that query.
      if (r.IdIOResource < 0) continue;
      QSqlQuery q = OpenSql(Book(),
                            QStringLiteral("SELECT L.IdIOResource, R.IdHWFrame, L.ActivationMode, L.Duration, L.State "
                                           "FROM LogicIOResources L "
                                           "INNER JOIN IOResources IO ON IO.IdIOResource = L.IdIOResource "
                                           "LEFT JOIN Board B ON B.IdBoard = IO.IdBoard "
                                           "LEFT JOIN Rack R ON R.IdRack = B.IdRack WHERE L.IdLogicIOResource = ?"),
                            {r.IdIOResource});
      if (!q.next() || q.value(0).isNull() || q.value(0).toInt() == -1) {
        qCDebug(lcConfig) << "Scheduled GPO object" << r.IdObject << "names no GPO; no action";
        continue;
      }
      TMxGPOData d;
      d.IdLogicIOResource = r.IdIOResource;
      d.IdHwFrame = IntOr0(q.value(1));
      d.GPONumber = GetGPONumber(IntOr0(q.value(0)));
      d.ActivationMode = IntOr0(q.value(2)) - 1;
      d.Duration = IntOr0(q.value(3));
      const int state = IntOr0(q.value(4));
      for (const int phase : {0, 1}) {
        // The start uses the stored state and the end its opposite: 0 becomes 1, and any other
        // value becomes 0.
        d.State = phase == 0 ? state : (state == 0 ? 1 : 0);
        TMxAction a;
        a.Kind = 0;
        a.ObjectType = kScheduledGPO;
        a.IdObject = r.IdObject;
        a.Phase = phase;
        a.Part = d;
        AppendAction(std::move(a));
      }
    }
  }
}

// The search takes no phase, though a scheduled GPO has an action for the start and one for the
// end. -1 before the first Generate.
int TdmGenerateMXActions::FindGPOAction(int idObject) const {
  return actions_ ? actions_->IndexOfObject(idObject, kScheduledGPO) : -1;
}

// phase is 0 for the start of the scheduled crosspoint and 1 for its end, as BuildScheduleObjects
// stores them.
int TdmGenerateMXActions::FindAction(int idObject, int phase) const {
  return actions_ ? actions_->IndexOfObjectPhase(idObject, kScheduledCrosspoint, phase) : -1;
}

// ---------------------------------------------------------------------------
// Saving and the write-back

bool TdmGenerateMXActions::IsGPOSameAsFile() {
  // False before the first Generate, as if the file differed. Host must be set before the
  // comparison, which is why the method changes the writer and cannot be const.
  if (!gpo_) return false;
  gpo_->Host = folder_;
  return gpo_->IsSameAsFile();
}

bool TdmGenerateMXActions::IsGPISameAsFile() {
  if (!gpi_) return false;
  gpi_->Host = folder_;
  return gpi_->IsSameAsFile();
}

void TdmGenerateMXActions::SaveFiles() {
  // Emptied before the test below, so a failed call does not leave the tags of an earlier save.
  Changed.clear();
  if (!actions_) throw EGenerateError("The actions are saved only after they are built.");
  // The number is the tag put into Changed when that file differs: 2 for the actions, 4 for the
  // logic actions, 3 for the events. A 0 marks a file whose change is not reported.
  const std::pair<TGenerateObject*, int> files[] = {{actions_.get(), 2}, {lActions_.get(), 4}, {gpo_.get(), 0},
                                                    {gpi_.get(), 0},     {events_.get(), 3},   {names_.get(), 0}};
  events_->FrameFilter = -1;
  for (const auto& [writer, tag] : files) {
    // The "folder" is the frame the files go to: each lands in the default
    // folder of that frame's connection.
    writer->Host = folder_;
    // Must come before Save: once the file is written, it would equal the list and no change would
    // be seen.
    if (tag != 0 && !writer->IsSameAsFile()) Changed.insert(tag);
    writer->Save();
  }
}

// WriteBackHardwareActions skips macros without an action and GPOs without a number, so old
// numbers in those rows are removed here and not there.
void TdmGenerateMXActions::ClearHardwareActions() {
  ExecSql(Book(), QStringLiteral("Update Macros Set idHwAction=null"));
  ExecSql(Book(), QStringLiteral("Update Salvos Set idHwActionTake=null, idHwActionRelease=null"));
  ExecSql(Book(), QStringLiteral("Update LogicIOResources Set idHwGPO=null"));
}

// Stores the numbers of the last build in the book and then starts a new history period. The order
// matters: the history rows are copied from the Macros and Salvos tables, so those must hold the
// new numbers first.
void TdmGenerateMXActions::WriteBackHardwareActions() {
  const QSqlDatabase db = Book();
  std::vector<int> ids;
  {
    QSqlQuery q = OpenSql(db, QStringLiteral("SELECT IdSalvo FROM Salvos ORDER BY IdSalvo"));
    while (q.next()) ids.push_back(IntOr0(q.value(0)));
  }
  for (int id : ids)
    ExecSql(db, QStringLiteral("Update Salvos Set idHWActionTake=?, idHWActionRelease=? Where idSalvo=?"),
            {GetSalvoAction(id, false), GetSalvoAction(id, true), id});
  // Runs over the macros that got a number; the rows of the others are not touched.
  for (const TMacroItem& m : macros_)
    ExecSql(db, QStringLiteral("Update Macros Set idHWAction=? Where idMacro=?"), {m.Value, m.Key});
  struct TLogicIO {
    int Id, IdIOResource;
  };
  std::vector<TLogicIO> ios;
  {
    QSqlQuery q = OpenSql(db, QStringLiteral("Select idLogicIOResource, idIOResource, idHWGPO From LogicIOResources"));
    while (q.next()) ios.push_back({IntOr0(q.value(0)), IntOrMinus1(q.value(1))});
  }
  for (const TLogicIO& io : ios) {
    // The number is the one within the GPO's own frame, so GPOs on different racks can store the
    // same value. Logic GPIs find no entry in the GPO lists and are skipped.
    const int number = io.IdIOResource < 0 ? -1 : GetGPONumber(io.IdIOResource);
    if (number < 0) continue;
    ExecSql(db, QStringLiteral("Update LogicIoResources Set idHWGPO=? Where idLogicIOResource=?"), {number, io.Id});
  }

  // The history: the open periods end now, the numbers of this build start
  // one. Dates are bound as the driver stores every date of the book.
  const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
  const QDateTime open = OpenEnd();
  // Must run before the inserts: the new rows carry the same open end and would be closed at once.
  // The shared now makes the old periods end exactly where the new ones begin.
  ExecSql(db, QStringLiteral("UPDATE ActionHistory SET TODATE=? WHERE TODATE=?"), {now, open});
  const QString insert = QStringLiteral("INSERT INTO ActionHistory (ACTTYPE,NAME,IDHWACTION,FROMDATE,TODATE) ");
  // Copies all macros, also those without an action, whose number is whatever the table holds,
  // null after a clear.
  ExecSql(db, insert + QStringLiteral("SELECT 'MACRO', Name, IdHwAction, ?, ? FROM Macros"), {now, open});
  ExecSql(db, insert + QStringLiteral("SELECT 'SALVO TAKE', Name, IdHwActionTake, ?, ? FROM Salvos"), {now, open});
  ExecSql(db, insert + QStringLiteral("SELECT 'SALVO RELEASE', Name, IdHwActionRelease, ?, ? FROM Salvos"),
          {now, open});
}

}  // namespace talmaro
