// The reply handlers of the controller link that update the live status
// model and the lists the link keeps: crosspoints, priorities, gains,
// connection information, the broadcast relay, VU meters, alarms, tasks, DSP
// processes, multiplexer changes, card changes, VoIP, real monitors, GPIO,
// audio presence and touch-panel buttons; and the reply table that runs
// them, one row per reply word.
//
// Each handler reads its fields from the front of its own view of the field
// text; bad digits read as 0 and missing fields as 0 (HexCodec.h), so a
// short last record of repeated records is read with zeros for what it
// lacks. The model ignores positions and ids it does not hold.

#include <QMetaMethod>
#include <QScopeGuard>
#include <type_traits>

#include "control/core/ComputerClock.h"
#include "control/core/LinkLog.h"
#include "control/core/MatrixGainStatus.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Six bytes (day, month, year - 2000, hour, minute, second) as the
// 12-digit stamp of a task; a byte of 100 or more gives three digits.
QString BytesToStampText(QByteArrayView& fields) {
  // Declaring the stamp outside the loop keeps the byte order of the link. The bytes are hex on
  // the link and decimal in the stamp: 05 03 18 0E 1E 00 reads as 5, 3, 24, 14, 30, 0 and gives
  // "050324143000".
  QString stamp;
  for (int i = 0; i < 6; ++i) stamp += QString::number(TakeHexByte(fields)).rightJustified(2, QLatin1Char('0'));
  return stamp;
}

// Four bytes of an IPv4 address as dotted text.
QString TakeAddress(QByteArrayView& fields) {
  // The four bytes are taken in separate declarators because those run from left to right; as
  // arguments of one call they could be taken in any order.
  const int a = TakeHexByte(fields), b = TakeHexByte(fields), c = TakeHexByte(fields), d = TakeHexByte(fields);
  return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

// Bits count from 0 at the low end, so callers that number items from 1 pass i - 1. With bits = 5,
// bits 0 and 2 are set.
inline bool Bit(int bits, int i) { return ((bits >> i) & 1) != 0; }

// Each record {word, byte} of the field text, in turn.
template <class Apply>
void ForWordByteRecords(QByteArrayView fields, Apply apply) {
  // The view is a copy, so the caller's own view does not move. An empty text calls apply not
  // once, and a last record cut after its word is applied with byte 0.
  while (!fields.isEmpty()) {
    // The word and the byte go into locals first, since the order in which call arguments are
    // evaluated is not fixed and the word must come off the text first.
    const int word = TakeHexWord(fields);
    const int byte = TakeHexByte(fields);
    apply(word, byte);
  }
}

// Records {TDM position word, gain code byte} into a gain list; Changed is
// told of each.
template <class Changed>
void ApplyLineGains(TGainList& gains, QByteArrayView fields, Changed changed) {
  // The gain goes to the list before changed is called, so a listener that looks the position up
  // comes after the update. There is no comparison with the old gain: a repeated value is
  // announced again.
  ForWordByteRecords(fields, [&gains, &changed](int position, int gain) {
    gains.SetGain(position, gain, -1);
    changed(position, gain);
  });
}

// Records {card byte, state bits byte}: GPIs or GPOs 1 to 8 of the card
// (rack slot = card + 1) take their bits.
void SetGpxStates(TGPXList& list, QByteArrayView fields) {
  // Example: card 2 with bits 05 addresses rack slot 3, where items 1 and 3 get State 1 and the
  // other listed items of 1 to 8 get 0. Items the list does not hold are passed over.
  while (!fields.isEmpty()) {
    const int card = TakeHexByte(fields);
    const int bits = TakeHexByte(fields);
    for (int i = 1; i <= 8; ++i)
      if (TGPXItem* item = list.Find(card + 1, i)) {
        item->State = Bit(bits, i - 1) ? 1 : 0;
        // Set whether the bit is 1 or 0: it says that State was given by a reply, not that the
        // contact is on.
        item->Reported = true;
      }
  }
}

// The stream bytes of a DSP process reply: first and last byte of its block.
struct TDspBlock {
  // Both ends are inclusive, as stream indexes counted from 0.
  int First;
  int Last;
};

// The blocks adjoin without gaps from byte 0 to byte 44, and the DLP segments start right after
// them. A new process word that reaches HandleDspProcess needs its own case here, or its bytes
// land in the compressor block.
TDspBlock BlockOf(int word) {
  switch (word) {
    case rwTest:
      return {0, 2};
    case rwCompressor:
      return {3, 8};
    case rwNoiseGate:
      return {9, 14};
    case rwDelay:
      return {15, 19};
    case rwReverb:
      return {20, 24};
    case rwPitchScaling:
      return {25, 28};
    case rwEqualizer:
      return {29, 41};
    case rwFilter:
      return {42, 44};
    default:
      return {3, 8};  // DLP: the compressor block, then its segments
  }
}

// Each segment takes six bytes, one set to 1 and five values, so segments start at 45, 51, 57 and
// so on.
constexpr int kDlpFirstSegment = 45;
constexpr int kLastStreamByte = TDSPStream::BlockSize - 1;

}  // namespace

// --- binding -------------------------------------------------------------------------

void TdmNetwork::SetStatusModel(TdmLVCStatus* model) {
  // The CpuStatus connection has this link as its context and holds a bare pointer to the model,
  // so it does not end with the model. It must be cut here before another model, or none, is
  // bound.
  if (modelCpu_) disconnect(modelCpu_);
  modelCpu_ = {};
  model_ = model;
  // The lists are emptied before the null check. With no model they stay empty, and GPIO and
  // modulation replies then find no item to change.
  gpiList_.Clear();
  gpoList_.Clear();
  muteList_.Clear();
  // The function holds a bare model pointer as well. Clearing it first means that unbinding with
  // null leaves no call into the former model.
  ClearActiveVuMeters = nullptr;
  if (!model) return;
  model->SetNetwork(this);
  model->LoadGpioCards(gpoList_, gpiList_);
  model->LoadModulationLines(muteList_);
  // The connection is kept in modelCpu_ so that the next SetStatusModel can cut exactly this one.
  modelCpu_ = connect(this, &TdmNetwork::CpuStatus, this,
                      [model](int card, int load, int role) { model->SetDspLoad(card, load, role); });
  ClearActiveVuMeters = [model] { model->ClearActiveVuMeters(); };
}

// --- matrix replies ----------------------------------------------------------------------

void TdmNetwork::HandleCrosspoint(QByteArrayView fields) {
  if (!model_) return;
  // The priorities of the connections seen here go back to the controller,
  // each logic crosspoint once.
  QByteArray echo;
  // Passing the echo buffer is what sets this handler apart from HandleCrosspoints, which applies
  // the same records and sends nothing back.
  model_->ApplyCrosspointRecords(fields, &echo);
  if (!echo.isEmpty()) SendConnectPriorities(echo);
}

// Without an echo buffer no priorities are collected, so this reply causes no traffic to the
// controller.
void TdmNetwork::HandleCrosspoints(QByteArrayView fields) {
  if (model_) model_->ApplyCrosspointRecords(fields);
}

// Serves FULLMATRIX and FULLRVLN. The word picks the format of the field text: words for FULLRVLN,
// connected pairs for the other.
void TdmNetwork::HandleFullMatrix(int word, QByteArrayView fields) {
  if (!model_) return;
  if (word == rwFullRvln)
    model_->ApplyRvlnWords(fields);
  else
    model_->ApplyConnectedPairs(fields);
}

// Serves both MXCONN and FULLCONNMX, which carry the same records.
void TdmNetwork::HandleConnectPriorities(QByteArrayView fields) {
  if (model_) model_->ApplyConnectPriorityRecords(fields);
}

// Serves both MXPR and FULLPROTMX in the same way.
void TdmNetwork::HandleProtectPriorities(QByteArrayView fields) {
  if (model_) model_->ApplyProtectionRecords(fields);
}

// Input and output gains differ only in the list they fill and the signal they emit;
// ApplyLineGains does the reading for both.
void TdmNetwork::HandleInputGain(QByteArrayView fields) {
  if (model_)
    ApplyLineGains(model_->Gains().InputGains, fields,
                   [this](int position, int gain) { Q_EMIT model_->Events().InputGainChanged(position, gain); });
}

void TdmNetwork::HandleOutputGain(QByteArrayView fields) {
  if (model_)
    ApplyLineGains(model_->Gains().OutputGains, fields,
                   [this](int position, int gain) { Q_EMIT model_->Events().OutputGainChanged(position, gain); });
}

void TdmNetwork::HandleCrossGain(QByteArrayView fields) {
  if (!model_) return;
  // A record is input word, output word, gain byte. Each is stored and announced before the next
  // is read, so a listener runs while later records are still to come.
  while (!fields.isEmpty()) {
    const int input = TakeHexWord(fields);
    const int output = TakeHexWord(fields);
    const int gain = TakeHexByte(fields);
    model_->Gains().SetCrosspointGain(input, output, gain);
    Q_EMIT model_->Events().CrosspointGainChanged(input, output, gain);
  }
}

void TdmNetwork::HandleCrossOverload(QByteArrayView fields) {
  if (!model_) return;
  while (!fields.isEmpty()) {
    const int input = TakeHexWord(fields);
    const int output = TakeHexWord(fields);
    // The byte is not used, but it must be taken: otherwise the next record would start one byte
    // too early and its positions would be wrong.
    TakeHexByte(fields);
    model_->CrossOverload(input, output);
  }
}

// Records vary in length because of the comment text, so each must be read to its end even when no
// model is bound.
void TdmNetwork::HandleCrosspointInfo(QByteArrayView fields) {
  while (!fields.isEmpty()) {
    const int input = TakeHexWord(fields);
    const int output = TakeHexWord(fields);
    if (fields.isEmpty()) break;  // positions only: nothing to store
    const auto colour = static_cast<int>(TakeHexDword(fields));
    const int user = TakeHexWord(fields);
    // The link sends day, month, year, while ProtocolDateTime is given year, month, day. Reading
    // into named locals keeps the two orders apart.
    const int day = TakeHexByte(fields), month = TakeHexByte(fields), year = TakeHexByte(fields);
    const int hour = TakeHexByte(fields), minute = TakeHexByte(fields), second = TakeHexByte(fields);
    const int type = TakeHexByte(fields);
    // The comment ends with its 00; a character counts only when more
    // text follows it.
    QByteArray comment;
    // Example: 41 42 00 gives "AB", and the loop stops at 00 with the view at the next record.
    // With 41 42 and nothing after, 42 is the last byte of the text and is dropped, which leaves
    // "A".
    while (!fields.isEmpty()) {
      const int c = TakeHexByte(fields);
      if (c == 0) break;
      if (!fields.isEmpty()) comment += static_cast<char>(c);
    }
    if (model_)
      model_->SetCrosspointInfo(input, output, colour, user, type,
                                ProtocolDateTime(year, month, day, hour, minute, second), FromAnsi(comment));
  }
}

// The first part of the text names the broadcast. Names other than the two tested here are
// ignored, and UPDATEDB is signalled even when no model is bound.
void TdmNetwork::HandleBroadcast(QByteArrayView fields) {
  const QByteArray word = HexToBytes(fields);
  if (word == "UPDATEDB") {
    Q_EMIT ConfigurationChanged();
  } else if (word == "ALSOUND") {
    // This byte is skipped to reach the user word behind it.
    TakeHexByte(fields);
    const int user = TakeHexWord(fields);
    const int a = TakeHexWord(fields), b = TakeHexWord(fields), c = TakeHexWord(fields);
    if (model_) model_->AlarmSoundAcknowledged(user, a, b, c);
  }
}

// --- status replies ------------------------------------------------------------------------

void TdmNetwork::HandleVuMeters(QByteArrayView fields) {
  // ActiveVuMetersLoaded is called once after the last record, and also for an empty reply. This
  // handler adds meters without clearing those already there.
  if (!model_) return;
  TdmLVCStatus* model = model_;
  ForWordByteRecords(fields, [model](int position, int type) { model->AddActiveVuMeter(position, type); });
  model->ActiveVuMetersLoaded();
}

// The state goes to the model twice: as it came, and reduced to 2 or 255. State 2 gives 2; state 0
// or 1 gives 255.
void TdmNetwork::HandleAlarm(QByteArrayView fields) {
  const int event = TakeHexWord(fields);
  const int state = TakeHexByte(fields);
  if (model_) model_->HandleAlarmEvent(event, state, state == 2 ? 2 : 255);
}

void TdmNetwork::HandleCardChanges(QByteArrayView fields) {
  if (!model_) return;
  TdmLVCStatus* model = model_;
  // The reply carries the full set of changes and replaces the former one, so an empty reply
  // leaves none.
  model->ClearCardChanges();
  // The guard refreshes on every way out of the function, also when adding a change throws, so the
  // display does not keep showing the set that was just cleared.
  const auto refresh = qScopeGuard([model] { model->RefreshCardChanges(); });
  while (!fields.isEmpty()) {
    const int source = TakeHexByte(fields);
    const int target = TakeHexByte(fields);
    // Cards count from 0 on the link and from 1 in the model: the pair 03 07 is stored as 4 and 8.
    model->AddCardChange(source + 1, target + 1);
  }
}

// Serves INFOGPI and INFOGPIS. Only cards named in the records change, so a reply for one card and
// a reply for many take the same path. The panels are refreshed once, after the last record.
void TdmNetwork::HandleGpiState(QByteArrayView fields) {
  SetGpxStates(gpiList_, fields);
  if (model_) model_->RefreshStatusPanels();
}

// The GPO counterpart of HandleGpiState, for INFOGPO and INFOGPOS.
void TdmNetwork::HandleGpoState(QByteArrayView fields) {
  SetGpxStates(gpoList_, fields);
  if (model_) model_->RefreshStatusPanels();
}

// A record is card, output bits, input bits. The outputs come first on the link although their
// direction code is 2 and that of the inputs is 1; swapping the two reads would exchange the
// states.
void TdmNetwork::HandleModulation(QByteArrayView fields) {
  while (!fields.isEmpty()) {
    const int card = TakeHexByte(fields);
    const int outputs = TakeHexByte(fields);
    const int inputs = TakeHexByte(fields);
    for (int i = 1; i <= 8; ++i) {
      if (TModulationLineItem* line = muteList_.FindByBit(card + 1, i, 2))
        line->SetState(card + 1, i, 2, Bit(outputs, i - 1) ? 1 : 0);
      if (TModulationLineItem* line = muteList_.FindByBit(card + 1, i, 1))
        line->SetState(card + 1, i, 1, Bit(inputs, i - 1) ? 1 : 0);
    }
  }
  if (model_) model_->RefreshStatusPanels();
}

// Changes only the buttons named in the records, with the state each record gives. Listeners are
// told once, after the last of them.
void TdmNetwork::HandleTouchPanelButton(QByteArrayView fields) {
  if (!model_) return;
  TdmLVCStatus* model = model_;
  ForWordByteRecords(fields, [model](int id, int state) { model->SetTouchButtonState(id, state); });
  model->NotifyTouchButtons();
}

void TdmNetwork::HandleTouchPanelButtons(QByteArrayView fields) {
  if (!model_) return;
  // This reply lists only ids, each taken as state 1. The former states must go first, or a button
  // that is no longer listed would keep its old one.
  model_->TouchButtons().clear();
  while (!fields.isEmpty()) model_->SetTouchButtonState(TakeHexWord(fields), 1);
  model_->NotifyTouchButtons();
}

// --- tasks -------------------------------------------------------------------------------------

void TdmNetwork::AddTask(std::unique_ptr<TTask> task) {
  // A task the list holds already is brought up to date in place, so that
  // no window is left with a task that was freed.
  if (TTask* listed = tasks_->FindById(task->Id)) {
    // Id is not copied, since the lookup has just matched it. The task passed in is freed on
    // return; the listed object lives on with the new values and is announced as updated, not as
    // added.
    listed->IdSchedule = task->IdSchedule;
    listed->StartText = task->StartText;
    listed->EndText = task->EndText;
    listed->Conflict = task->Conflict;
    listed->Status = task->Status;
    listed->Priority = task->Priority;
    listed->Action = task->Action;
    listed->ActionText = task->ActionText;
    Q_EMIT TaskUpdated(listed);
    return;
  }
  // The plain pointer is taken before the move, because task is empty afterwards and the signal
  // still needs the object.
  TTask* added = task.get();
  std::unique_ptr<TSortItem> item = std::move(task);
  // A negative result means that the list did not take the task, so added must not be announced.
  if (tasks_->Add(item) < 0) return;
  Q_EMIT TaskAdded(added);
}

// Serves TASKS and TASKADD, one task per reply. The fields must be read in exactly this order, as
// each read moves the view on.
void TdmNetwork::HandleTaskAdd(QByteArrayView fields) {
  auto task = std::make_unique<TTask>(TakeHexWord(fields));
  task->IdSchedule = static_cast<std::uint16_t>(TakeHexWord(fields));
  task->StartText = BytesToStampText(fields);
  task->EndText = BytesToStampText(fields);
  task->Conflict = static_cast<std::uint8_t>(TakeHexByte(fields));
  task->Status = static_cast<std::uint8_t>(TakeHexByte(fields));
  task->Priority = TakeHexByte(fields);
  task->Action = static_cast<std::uint16_t>(TakeHexWord(fields));
  // Whatever is left becomes the action text, kept as it came and not decoded. No second record
  // can therefore follow in the same reply.
  task->ActionText = fields.toByteArray();
  AddTask(std::move(task));
}

// This reply has no schedule id and no end stamp, so those two keep their values. An update for a
// task that is not listed is dropped rather than added.
void TdmNetwork::HandleTaskUpd(QByteArrayView fields) {
  TTask* task = tasks_->FindById(TakeHexWord(fields));
  if (!task) return;
  task->StartText = BytesToStampText(fields);
  task->Conflict = static_cast<std::uint8_t>(TakeHexByte(fields));
  task->Status = static_cast<std::uint8_t>(TakeHexByte(fields));
  task->Priority = TakeHexByte(fields);
  task->Action = static_cast<std::uint16_t>(TakeHexWord(fields));
  task->ActionText = fields.toByteArray();
  Q_EMIT TaskUpdated(task);
}

void TdmNetwork::HandleTaskDel(QByteArrayView fields) {
  const int number = TakeHexWord(fields);
  TTask* task = tasks_->FindById(number);
  if (!task) return;
  // The status is set and the event sent while the task is still in the list, so listeners can
  // read a live object and see why it goes.
  task->Status = tsDeleted;
  Q_EMIT TaskChanged(task);
  // The event may have emptied the list meanwhile.
  const int index = tasks_->IndexOfKey(number);
  if (index >= 0) tasks_->Delete(index);
}

// The fields are read before the lookup because both outcomes need some of them. A listed task
// takes only the new status; for one that is not listed, the schedule id and stamp are passed on
// so that the receiver can tell which run is meant.
void TdmNetwork::HandleTaskStatus(QByteArrayView fields) {
  const int number = TakeHexWord(fields);
  const int idSchedule = TakeHexWord(fields);
  const QString stamp = BytesToStampText(fields);
  const int status = TakeHexByte(fields);
  if (TTask* task = tasks_->FindById(number)) {
    task->Status = static_cast<std::uint8_t>(status);
    Q_EMIT TaskChanged(task);
  } else {
    Q_EMIT TaskStatusNotListed(idSchedule, stamp, status);
  }
}

// --- DSP processes ------------------------------------------------------------------------------

void TdmNetwork::NotifyProcessChange(int tdm) {
  // Called by the process handlers after they have changed the physical item. It tells each logic
  // item that uses the position, then refreshes the view of active processes if that is open.
  if (!model_) return;
  const TLVCPhysicItem* item = model_->GetPhysicItem(tdm);
  if (!item) return;
  // The events may run window code: take the users first.
  std::vector<TLVCLogicItem*> users;
  // Works on a copy of the pointers, so a callback that changes item->Users does not upset the
  // loop.
  for (int i = 0; i < item->Users.Count(); ++i) users.push_back(item->Users.GetItem(i));
  for (TLVCLogicItem* logic : users)
    if (logic->OnDspChanged) logic->OnDspChanged(logic->HardwareId, logic->HasActiveProcess());
  if (model_->ActiveProcessesOpen) model_->RefreshActiveProcesses();
}

void TdmNetwork::HandleProcesses(QByteArrayView fields) {
  const int tdm = TakeHexWord(fields);
  const int active = TakeHexByte(fields);
  TLVCPhysicItem* item = model_ ? model_->GetPhysicItem(tdm) : nullptr;
  if (!item) return;
  // Only 1 counts as active; other values, and a missing byte read as 0, switch the process off.
  item->ProcessActive = active == 1;
  // The whole stream is first read into a new object. If the item has a stream already, its
  // contents are overwritten in place, so code that holds that stream sees the new values; only an
  // item without one takes the new object.
  auto stream = std::make_shared<TDSPStream>(tdm);
  stream->LoadFromBytes(fields);
  if (item->DSPStream)
    item->DSPStream->CopyFrom(*stream);
  else
    item->SetDSPStream(std::move(stream));
  NotifyProcessChange(tdm);
}

// Changes the active flag alone. The parameter bytes stay as PROCESSES or the single process
// replies left them.
void TdmNetwork::HandleProcess(QByteArrayView fields) {
  const int tdm = TakeHexWord(fields);
  const int active = TakeHexByte(fields);
  TLVCPhysicItem* item = model_ ? model_->GetPhysicItem(tdm) : nullptr;
  if (!item) return;
  item->ProcessActive = active == 1;
  NotifyProcessChange(tdm);
}

void TdmNetwork::HandleDspProcess(int word, QByteArrayView fields) {
  const int tdm = TakeHexWord(fields);
  TLVCPhysicItem* item = model_ ? model_->GetPhysicItem(tdm) : nullptr;
  if (!item) return;
  // A single process reply may arrive before any PROCESSES reply, so the stream is made here if
  // the item has none.
  TDSPStream* stream = item->EnsureDSPStream();
  const TDspBlock block = BlockOf(word);
  // Bytes beyond the process's own block would change another process:
  // they are ignored like those beyond the stream.
  const auto put = [&](int& position, int last, bool announce) {
    while (!fields.isEmpty() && position <= last) {
      stream->SetByteIfChanged(position++, static_cast<std::uint8_t>(TakeHexByte(fields)));
      if (announce) NotifyProcessChange(tdm);
    }
  };
  int position = block.First;
  // For these two words the first two bytes of the text share one stream byte: the value if the
  // switch is on, else 0. TEST with 01 03 sets stream byte 0 to 3, with 00 03 to 0; the bytes that
  // follow go to 1 and 2. For FILTER the same happens at 42, then 43 and 44.
  if (word == rwTest || word == rwFilter) {
    const int on = TakeHexByte(fields);
    const int value = TakeHexByte(fields);
    stream->SetByteIfChanged(position++, static_cast<std::uint8_t>(on ? value : 0));
    NotifyProcessChange(tdm);
    put(position, block.Last, true);
  } else if (word == rwDlp) {
    // DLP writes silently and notifies once at the end, so listeners do not run with half of the
    // segments in place.
    put(position, block.Last, false);
    // The first five bytes after the compressor part go to 46 to 50, with 45 set to 1; the next
    // five go to 52 to 56, with 51 set to 1. The bound tests the last byte of the segment, so one
    // that would not fit whole is not begun. Segments the reply does not name are left unchanged.
    for (int segment = kDlpFirstSegment; !fields.isEmpty() && segment + 5 <= kLastStreamByte; segment += 6) {
      stream->SetByteIfChanged(segment, 1);
      for (int k = 1; k <= 5; ++k)
        stream->SetByteIfChanged(segment + k, static_cast<std::uint8_t>(TakeHexByte(fields)));
    }
    NotifyProcessChange(tdm);
  } else {
    // The remaining words map byte for byte: a COMPRESSOR reply of six bytes fills 3 to 8, with a
    // notification after each.
    put(position, block.Last, true);
  }
}

// --- multiplexer and layer configuration -------------------------------------------------

void TdmNetwork::HandleMpxChanges(QByteArrayView fields) {
  if (!model_) return;
  // The fields come in link order and are passed on in another order, so the named locals matter:
  // kind is first on the link but third in the call.
  while (!fields.isEmpty()) {
    const int kind = TakeHexByte(fields);
    const int idLogicLine = TakeHexWord(fields);
    const int type = TakeHexByte(fields);
    const int layer = TakeHexByte(fields);
    const int idPhysicLine = TakeHexWord(fields);
    const int lineStyle = TakeHexByte(fields);
    // Three bytes are read only to reach the enabled byte; the model is given zeros in their
    // place.
    for (int i = 0; i < 3; ++i) TakeHexByte(fields);
    const bool enabled = TakeHexByte(fields) != 0;
    model_->AddLogicChange(idLogicLine, type, kind, enabled, 0, 0, 0, lineStyle, idPhysicLine, layer);
  }
  // Applied once, after the last record, so that the changes take effect as one set.
  model_->ApplyMpxChanges();
}

void TdmNetwork::HandleMultiplexer(QByteArrayView fields) {
  if (!model_) return;
  const int slot = TakeHexByte(fields);
  TLVCBoardMPXItem* board = model_->FindBoardMpxItemBySlot(slot + 1, true);
  if (!board) return;
  // Cleared before the records are read: the reply describes the whole board, and lines it does
  // not name must not keep former values.
  model_->ClearMpxBoardLines(*board);
  // Lives across records, because the rate of one data line can be spread over several of them.
  int sum = 0;
  while (!fields.isEmpty()) {
    const int kind = TakeHexByte(fields);
    const int position = TakeHexWord(fields);
    const int codec = TakeHexByte(fields);
    const int y = TakeHexByte(fields);
    // One byte carries two codes: y = 53 hex gives high 5 and low 3.
    const int high = y >> 4, low = y & 0x0F;
    TLVCBoardMPXPhysicLine* line = board->Lines.Find(kind, position);
    // Kinds 0 and 1 are audio, higher ones data. The second argument of WorkingItem is true for
    // kinds 0 and 2. The board line and the physical item are looked up separately, and either may
    // be missing.
    if (kind <= 1) {
      // An audio line: frequency code, bit-rate code and codec.
      if (line) {
        line->Frequency = high;
        line->BitRate = low;
        line->Codec = codec;
      }
      if (TLVCPhysicItem* item = model_->WorkingItem(position, kind == 0)) {
        item->Frequency = high;
        item->BitRate = low;
        item->Codec = codec;
      }
    } else {
      // A data line: its blocks of up to three 64 steps add up to its rate,
      // reported at the line's own position.
      sum += low * 64;
      // Gets the sum so far, so a board line at a position in mid-run holds a partial rate.
      if (line) line->BitRate = sum;
      // Blocks with low 3, 3 and 2 add up to 192, 384 and 512. If only the third position has a
      // working item, that item gets 512 and the sum starts again at 0. Without an item the sum
      // carries over to the next data record.
      if (TLVCPhysicItem* item = model_->WorkingItem(position, kind == 2)) {
        item->BitRate = sum;
        sum = 0;
      }
    }
  }
  Q_EMIT model_->Events().MultiplexerLinesChanged();
}

// --- VoIP and real monitors ----------------------------------------------------------------------

void TdmNetwork::HandleVoipPlayRec(int word, QByteArrayView fields) {
  if (fields.isEmpty()) return;
  // The line id is first on the link and last in the signal. VOIPPLAY and VOIPREC share the layout
  // and differ only in the signal.
  const int lineId = TakeHexWord(fields);
  const QString address = TakeAddress(fields);
  const int port = TakeHexWord(fields);
  const int value = TakeHexByte(fields);
  if (word == rwVoipPlay)
    Q_EMIT VoipPlay(address, port, value, lineId);
  else
    Q_EMIT VoipRecord(address, port, value, lineId);
}

// Serves VOIPMONITOR and VOIPINSERT. The signals take second as their last argument, although it
// is read right after first.
void TdmNetwork::HandleVoipConnection(int word, QByteArrayView fields) {
  if (fields.isEmpty()) return;
  const int lineId = TakeHexWord(fields);
  const int first = TakeHexByte(fields);
  const int second = TakeHexByte(fields);
  const QString address = TakeAddress(fields);
  const int port = TakeHexWord(fields);
  const int last = TakeHexByte(fields);
  if (word == rwVoipMonitor)
    Q_EMIT VoipMonitor(lineId, first, last, port, address, second);
  else
    Q_EMIT VoipInsert(lineId, first, last, port, address, second);
}

void TdmNetwork::HandleVoipList(int word, QByteArrayView fields) {
  // Emits one signal per record, so an empty list emits none and the receiver is not told that the
  // list is empty. Unlike in HandleVoipConnection, no byte follows the port.
  while (!fields.isEmpty()) {
    const int lineId = TakeHexWord(fields);
    const int first = TakeHexByte(fields);
    const int second = TakeHexByte(fields);
    const QString address = TakeAddress(fields);
    const int port = TakeHexWord(fields);
    if (word == rwVoipMonList)
      Q_EMIT VoipMonitorList(lineId, first, port, address, second);
    else
      Q_EMIT VoipInsertList(lineId, first, port, address, second);
  }
}

void TdmNetwork::HandleRealMonitorList(QByteArrayView fields) {
  // The list is first made here. HandleRealMonitor does not create it, so single changes that come
  // earlier are signalled but not stored.
  if (!realMonitors_) realMonitors_ = std::make_unique<TRealMonitorList>();
  realMonitors_->Clear();
  while (!fields.isEmpty()) {
    auto item = std::make_unique<TRealMonitorItem>();
    item->MonitorCard = static_cast<std::uint8_t>(TakeHexByte(fields));
    item->MonitorLine = static_cast<std::uint8_t>(TakeHexByte(fields));
    item->TdmPos = static_cast<std::uint16_t>(TakeHexWord(fields));
    const int ioType = TakeHexByte(fields);
    // Type 0 is stored as 2 and other types as they are. HandleRealMonitor uses the same rule, and
    // the two must stay alike.
    item->IOType = static_cast<std::uint8_t>(ioType == 0 ? 2 : ioType);
    realMonitors_->Add(std::move(item));
  }
}

void TdmNetwork::HandleRealMonitor(QByteArrayView fields) {
  const int card = TakeHexByte(fields);
  const int line = TakeHexByte(fields);
  const int lineId = TakeHexWord(fields);
  const int ioType = TakeHexByte(fields);
  const int on = TakeHexByte(fields);
  // Card and line identify the entry. A listed one is updated for a nonzero on and removed for 0;
  // one that is not listed is added only when on is exactly 1, so on = 2 can update but not add.
  if (realMonitors_) {
    TRealMonitorItem* entry = realMonitors_->Find(card, line);
    if (entry && on != 0) {
      entry->TdmPos = static_cast<std::uint16_t>(lineId);
      entry->IOType = static_cast<std::uint8_t>(ioType == 0 ? 2 : ioType);
    } else if (entry) {
      realMonitors_->Remove(entry);
    } else if (on == 1) {
      auto item = std::make_unique<TRealMonitorItem>();
      item->MonitorCard = static_cast<std::uint8_t>(card);
      item->MonitorLine = static_cast<std::uint8_t>(line);
      item->TdmPos = static_cast<std::uint16_t>(lineId);
      item->IOType = static_cast<std::uint8_t>(ioType == 0 ? 2 : ioType);
      realMonitors_->Add(std::move(item));
    }
  }
  // Emitted whether or not the list changed, and also when there is no list yet.
  Q_EMIT RealMonitorChanged();
}

// --- reply table -----------------------------------------------------------------------------------

namespace {

// The row handler of a member handler, with or without the word's index.
template <auto Handler>
void Call(TdmNetwork& link, int word, QByteArrayView fields) {
  // The choice is made at compile time from the signature of the handler, and only the matching
  // branch is compiled. Each use in the table thus becomes a plain function with one common
  // signature.
  if constexpr (std::is_invocable_v<decltype(Handler), TdmNetwork&, int, QByteArrayView>)
    (link.*Handler)(word, fields);
  else
    (link.*Handler)(fields);
}

}  // namespace

// Serves BOOKOK and BOOKERR; the word alone decides, and the field text is not looked at.
void TdmNetwork::HandleBookResult(int word, QByteArrayView) { Q_EMIT BookResult(word == rwBookOk); }

// The index of a row is also the reply word index passed to the handlers and the index into
// hooks_, so rows cannot be sorted freely. Words that share a handler are told apart by that
// index. The table is static, so the returned reference stays valid.
const std::array<TdmNetwork::TReplyRow, rwReplyWordCount>& TdmNetwork::ReplyRows() {
  using L = TdmNetwork;
  // The words that concern only the link (HARDWARE, BOOKOK, BOOKERR,
  // DATETIME, HWINFO) and FISTATUS have no hook; acknowledgements and
  // KALIVE have only the general effects; TCPU and KALIVE leave the receive
  // lamp alone.
  static constexpr std::array<TReplyRow, rwReplyWordCount> kRows = {{
      {.Word = "CROSSPOINT", .Handler = Call<&L::HandleCrosspoint>, .Hook = true},
      {.Word = "CROSSPOINTS", .Handler = Call<&L::HandleCrosspoints>, .Text = &L::CrosspointsText, .Hook = true},
      {.Word = "MXCONN", .Handler = Call<&L::HandleConnectPriorities>, .Hook = true},
      {.Word = "MXPR", .Handler = Call<&L::HandleProtectPriorities>, .Hook = true},
      {.Word = "INPUTGAIN", .Handler = Call<&L::HandleInputGain>, .Hook = true},
      {.Word = "OUTPUTGAIN", .Handler = Call<&L::HandleOutputGain>, .Hook = true},
      {.Word = "CROSSGAIN", .Handler = Call<&L::HandleCrossGain>, .Hook = true},
      {.Word = "HARDWARE", .Handler = Call<&L::HandleHardware>},
      {.Word = "FULLMATRIX",
       .Handler = Call<&L::HandleFullMatrix>,
       .Text = &L::FullMatrixText,
       .TextFirst = true,
       .Hook = true},
      {.Word = "FULLCONNMX", .Handler = Call<&L::HandleConnectPriorities>, .Hook = true},
      {.Word = "FULLPROTMX", .Handler = Call<&L::HandleProtectPriorities>, .Hook = true},
      {.Word = "BOOKOK", .Handler = Call<&L::HandleBookResult>},
      {.Word = "BOOKERR", .Handler = Call<&L::HandleBookResult>},
      {.Word = "TCPU", .Handler = Call<&L::HandleTcpu>, .Hook = true, .Quiet = true},
      {.Word = "DATETIME", .Handler = Call<&L::HandleDateTime>},
      {.Word = "VUMETERS", .Handler = Call<&L::HandleVuMeters>, .Hook = true},
      {.Word = "ALARM", .Handler = Call<&L::HandleAlarm>, .Hook = true},
      {.Word = "BXIN", .Handler = Call<&L::HandleBroadcast>, .Hook = true},
      {.Word = "TASKS", .Handler = Call<&L::HandleTaskAdd>, .Hook = true},
      {.Word = "TASKADD", .Handler = Call<&L::HandleTaskAdd>, .Hook = true},
      {.Word = "TASKUPD", .Handler = Call<&L::HandleTaskUpd>, .Hook = true},
      {.Word = "TASKDEL", .Handler = Call<&L::HandleTaskDel>, .Hook = true},
      {.Word = "TASKSTATUS", .Handler = Call<&L::HandleTaskStatus>, .Hook = true},
      {.Word = "KALIVE", .Quiet = true},
      {.Word = "GETPROCESSES"},
      {.Word = "PROCESSES", .Handler = Call<&L::HandleProcesses>, .Hook = true},
      {.Word = "PROCESS", .Handler = Call<&L::HandleProcess>, .Hook = true},
      {.Word = "TEST", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "COMPRESSOR", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "NOISEGATE", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "DELAY", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "REVERB", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "PITCHSCALING", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "EQUALIZER", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "FILTER", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "SETALARMSTATUS"},
      {.Word = "HWINFO", .Handler = Call<&L::HandleHwInfo>},
      {.Word = "SETMPXCHG"},
      {.Word = "GETMPXCHG"},
      {.Word = "MPXCHG", .Handler = Call<&L::HandleMpxChanges>, .SkipEmpty = true, .Hook = true},
      {.Word = "CROSSOVERLOAD", .Handler = Call<&L::HandleCrossOverload>, .SkipEmpty = true, .Hook = true},
      {.Word = "MULTIPLEXER", .Handler = Call<&L::HandleMultiplexer>, .SkipEmpty = true, .Hook = true},
      {.Word = "CARDCHANGES", .Handler = Call<&L::HandleCardChanges>, .Hook = true},
      {.Word = "VOIPPLAY", .Handler = Call<&L::HandleVoipPlayRec>, .Hook = true},
      {.Word = "VOIPREC", .Handler = Call<&L::HandleVoipPlayRec>, .Hook = true},
      {.Word = "VOIPMONITOR", .Handler = Call<&L::HandleVoipConnection>, .Hook = true},
      {.Word = "VOIPMONLIST", .Handler = Call<&L::HandleVoipList>, .Hook = true},
      {.Word = "VOIPINSERT", .Handler = Call<&L::HandleVoipConnection>, .Hook = true},
      {.Word = "VOIPINSLIST", .Handler = Call<&L::HandleVoipList>, .Hook = true},
      {.Word = "FULLRVLN",
       .Handler = Call<&L::HandleFullMatrix>,
       .Text = &L::FullRvlnText,
       .TextFirst = true,
       .Hook = true},
      {.Word = "REALMONLIST", .Handler = Call<&L::HandleRealMonitorList>, .Hook = true},
      {.Word = "REALMONITOR", .Handler = Call<&L::HandleRealMonitor>, .Hook = true},
      {.Word = "CRINFO", .Handler = Call<&L::HandleCrosspointInfo>, .Hook = true},
      {.Word = "INFOGPI", .Handler = Call<&L::HandleGpiState>, .Hook = true},
      {.Word = "INFOGPO", .Handler = Call<&L::HandleGpoState>, .Hook = true},
      {.Word = "INFOMUTE", .Handler = Call<&L::HandleModulation>, .Hook = true},
      {.Word = "INFOGPIS", .Handler = Call<&L::HandleGpiState>, .Hook = true},
      {.Word = "INFOGPOS", .Handler = Call<&L::HandleGpoState>, .Hook = true},
      {.Word = "INFOMUTES", .Handler = Call<&L::HandleModulation>, .Hook = true},
      {.Word = "FISTATUS", .Text = &L::FiStatusText},
      {.Word = "DLP", .Handler = Call<&L::HandleDspProcess>, .Hook = true},
      {.Word = "TPBUTTON", .Handler = Call<&L::HandleTouchPanelButton>, .Hook = true},
      {.Word = "TPBUTTONS", .Handler = Call<&L::HandleTouchPanelButtons>, .Hook = true},
  }};
  // A row left out or out of place leaves a word without its handling.
  static_assert(
      [] {
        // Runs in the compiler. Rows missing at the end would be filled with default ones, whose
        // Word does not match, so a short table fails as well as one out of order.
        for (size_t i = 0; i < kRows.size(); ++i)
          if (kRows[i].Word != kReplyWords[i]) return false;
        return true;
      }(),
      "the reply table has one row per reply word, in the order of kReplyWords");
  return kRows;
}

// The index must be that of a known reply word, as the array access does not check it. The order
// is receive lamp, handler, hook, text signal, with the text signal moved to the front for rows
// with TextFirst.
void TdmNetwork::RunReply(int index, QByteArrayView fields) {
  const TReplyRow& row = ReplyRows()[static_cast<size_t>(index)];
  // Comes before the test for empty text, so an empty reply still counts as traffic.
  if (!row.Quiet) Q_EMIT RxActivity();
  // Skips handler, hook and text signal alike. For MULTIPLEXER this matters: an empty text would
  // read as slot 0 and clear the lines of the board in slot 1.
  if (row.SkipEmpty && fields.isEmpty()) return;
  const auto text = [&] {
    // The connection test spares the copy of the field text, which can be long for a full matrix,
    // when nobody listens.
    if (row.Text && isSignalConnected(QMetaMethod::fromSignal(row.Text))) Q_EMIT(this->*row.Text)(fields.toByteArray());
  };
  // A handler that fails (an alarm mail that cannot go out) is reported
  // once; the receive procedure goes on with the lines that follow.
  try {
    if (row.TextFirst) text();
    // Runs before the hook, so the hook finds the model already updated. If the handler throws,
    // the hook and a text signal due afterwards are left out for this reply.
    if (row.Handler) row.Handler(*this, index, fields);
    if (row.Hook)
      if (const TReplyHook& hook = hooks_[static_cast<size_t>(index)]) hook(index, fields);
    if (!row.TextFirst) text();
  } catch (const EAlarmMailError& e) {
    // This error has its own clause because it carries its text in Message; other errors go
    // through ExceptionText. Anything thrown that is not a std::exception or an EAlarmMailError
    // passes on to the caller.
    ReportReplyFailure(index, e.Message);
  } catch (const std::exception& e) {
    ReportReplyFailure(index, ExceptionText(e));
  }
}

void TdmNetwork::ReportReplyFailure(int index, const QString& message) {
  const QString word = QString::fromLatin1(kReplyWords[static_cast<size_t>(index)]);
  // The failure goes either to the listeners or to the log, not to both: the log line is written
  // only when nothing is connected to ReplyFailed.
  if (isSignalConnected(QMetaMethod::fromSignal(&TdmNetwork::ReplyFailed)))
    Q_EMIT ReplyFailed(word, message);
  else
    qCWarning(lcLink).noquote() << QStringLiteral("%1: %2").arg(word, message);
}

}  // namespace talmaro
