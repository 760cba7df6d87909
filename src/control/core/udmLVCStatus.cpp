/*
 * Keeps the live switching matrix in memory: logic lines, the physical items behind their layers,
 * and the logic pairs now connected. DataModuleCreate builds it from the book, boards before
 * lines, into arrays indexed by hardware id or TDM position. Each physical item lists the logic
 * lines that use it, so ApplyPhysicalChange can turn a change between two TDM positions into
 * changes of logic pairs. The pair list then calls back, and the callbacks update the status table
 * and raise events. Outgoing requests go over the link, or straight into the model when no link is
 * in use.
 */
#include "control/core/udmLVCStatus.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <array>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "control/core/LinkLog.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"

namespace talmaro {

namespace {

// Types 3, 4 and 8 stand in both lists: such a line is loaded twice, once as an input item and
// once as an output item. The lists go into the SQL text as they are.
const char kInputTypes[] = "(1, 3, 4, 8, 9)";
const char kOutputTypes[] = "(2, 3, 4, 5, 8)";

// Runs a loading query of the model; a failure is logged with the
// database's reason, kept in Error, and the caller gives up the build.
bool ExecLoad(QSqlQuery& q, const QString& sql, const char* what, QString& error) {
  if (q.exec(sql)) return true;
  qCWarning(lcLink) << "the live model could not read" << what << ":" << q.lastError().text();
  error = q.lastError().text();
  return false;
}

// Greatest value over all columns of the one result row. MAX over no rows gives NULL, which is
// skipped, so an empty table answers -1. ok is only ever set to false here, so a caller can run
// several queries and test it once.
int MaxOf(const QSqlDatabase& db, const QString& sql, bool& ok, QString& error) {
  QSqlQuery q(db);
  if (!ExecLoad(q, sql, "the sizes of its arrays", error)) {
    ok = false;
    return -1;
  }
  int best = -1;
  if (q.next())
    for (int i = 0; i < q.record().count(); ++i)
      if (!q.value(i).isNull()) best = std::max(best, q.value(i).toInt());
  return best;
}

int IntOr(const QVariant& v, int fallback) { return v.isNull() ? fallback : v.toInt(); }

}  // namespace

TdmLVCStatus::TdmLVCStatus(QSqlDatabase book, TdmKernel* kernel)
    : book_(book),
      kernel_(kernel),
      status_(book),
      crossPoints_(std::make_unique<TCrossPointList>()),
      gains_(std::make_unique<TMatrixGainStatus>()),
      logicChanges_(std::make_unique<TLVCLogicChangesList>()),
      boardChanges_(std::make_unique<TLVCBoardMPXChangesList>()) {
  // A table that fell behind (a refused write) is rebuilt from the pairs
  // the model holds.
  status_.ModelRows = [this] {
    // Read from the pair list at the moment of the call. A pair may be listed without a physical
    // connection, so the connected flag is asked from the pair and not taken as true.
    std::vector<TStatusConnections::TModelRow> rows;
    rows.reserve(static_cast<size_t>(crossPoints_->Count()));
    for (int i = 0; i < crossPoints_->Count(); ++i) {
      const TCrossPoint* cp = crossPoints_->Items(i);
      rows.push_back({cp->InputLine, cp->OutputLine, cp->HasPhysicalConnection(), cp->ConnectPriority,
                      cp->ProtectPriority, cp->Info});
    }
    return rows;
  };
  // A table written again from the model (emptied behind it by a reopen of
  // the book or by another program) is read again by the lists.
  status_.OnRewritten = [this] { Q_EMIT events_.StatusTableRewritten(); };
  status_.OnBatchEnded = [this] { Q_EMIT events_.ChangesApplied(); };
}

TdmLVCStatus::~TdmLVCStatus() {
  // Another model may have been set on the network since; only a pointer to this one is taken
  // back.
  if (network_ && network_->StatusModel() == this) network_->SetStatusModel(nullptr);
  // Users lists point at logic items: free the physical items first.
  bookIn_.clear();
  bookOut_.clear();
  workIn_.clear();
  workOut_.clear();
  editIn_.clear();
  editOut_.clear();
}

// Answers false at the first part that cannot be read, with the reason in buildError_. The pair
// callbacks are set after the lines are loaded, so a failed build leaves them unset.
bool TdmLVCStatus::DataModuleCreate() {
  ActiveAlarmCount = 0;
  VuRequestPending = false;
  ActiveInputVuCount = 0;
  ActiveOutputVuCount = 0;
  buildError_.clear();
  try {
    masterFrameId_ = kernel_ ? kernel_->GetMasterRackId() : -1;
  } catch (const EDatabaseError& e) {
    qCWarning(lcLink) << "the live model was not built: the master frame could not be read:" << e.what();
    buildError_ = e.Message();
    return false;
  }
  // Boards first: the line loaders add the board lines.
  if (!LoadMpxBoards()) return false;
  // The input lines must come first: LoadInputLines also sizes the arrays of the output side.
  if (!LoadInputLines() || !LoadOutputLines()) return false;
  crossPoints_->OnConnect = [this](const void*, TCrossPoint* cp) { CrossPointConnected(cp); };
  crossPoints_->OnRemove = [this](const void*, TCrossPoint* cp) { CrossPointRemoved(cp); };
  crossPoints_->SetOnProtectChanged([this](const void*, TCrossPoint* cp) { CrossPointProtectChanged(cp); });
  memActiveVu.Open();
  memCardChanges.Open();
  memAlarms.Open();
  InitDspLoad();
  return true;
}

// The table is written before the event, so a listener that reads the table finds the new state.
// The middle argument of the event is the sense: 1 here, 0 in CrossPointRemoved.
void TdmLVCStatus::CrossPointConnected(TCrossPoint* crossPoint) {
  status_.SetStatusConnected(crossPoint->InputLine, crossPoint->OutputLine, true);
  Q_EMIT events_.CrosspointChanged(crossPoint->InputLine, 1, crossPoint->OutputLine);
}

void TdmLVCStatus::CrossPointRemoved(TCrossPoint* crossPoint) {
  status_.SetStatusConnected(crossPoint->InputLine, crossPoint->OutputLine, false);
  Q_EMIT events_.CrosspointChanged(crossPoint->InputLine, 0, crossPoint->OutputLine);
}

void TdmLVCStatus::CrossPointProtectChanged(TCrossPoint* crossPoint) {
  status_.SetStatusProtectPriority(crossPoint->InputLine, crossPoint->OutputLine, crossPoint->ProtectPriority);
  Q_EMIT events_.ProtectChanged(crossPoint->InputLine, crossPoint->ProtectPriority, crossPoint->OutputLine);
}

// Whether two layers may be joined at all. Both must be enabled, a line of style 5 needs a codec
// other than 0, and style 6 goes only with style 6 at the same bit rate. Rates 64 and 64 pass, 64
// and 128 do not; 0 and 0 fail too, because a NULL rate is loaded as 0.
bool TdmLVCStatus::LayersCompatible(const TLVCLogicItem& input, const TLVCLogicItem& output, const TLVCPhysicItem& i,
                                    const TLVCPhysicItem& o) {
  if (!i.Enabled || !o.Enabled) return false;
  if (input.LineStyle == 5 && i.Codec == 0) return false;
  if (output.LineStyle == 5 && o.Codec == 0) return false;
  const bool inData = input.LineStyle == 6, outData = output.LineStyle == 6;
  if (!inData && !outData) return true;
  return inData && outData && i.BitRate == o.BitRate && i.BitRate > 0;
}

// Decides which item of a pair is the source. swap true means that o goes first; false as the
// result means that the two cannot be joined, and swap then has no meaning.
bool TdmLVCStatus::OrderPhysicalPair(const TLVCPhysicItem& i, const TLVCPhysicItem& o, bool& swap) {
  swap = false;
  // An internal item fits either side, so this case comes before the signal type check, which
  // would compare its missing type with a real one.
  if (i.IsInternal() || o.IsInternal()) {
    swap = (o.IOType == 1 && i.IsInternal()) || (i.IOType == 2 && !i.Bidirectional && o.IsInternal());
    return true;
  }
  if (i.IdSignalType != o.IdSignalType) return false;
  const bool iIn = i.IOType == 1, oIn = o.IOType == 1;
  // Two inputs have no destination between them.
  if (iIn && oIn) return false;
  // Exactly one is an input and becomes the source: with i of IOType 2 and o of IOType 1, swap is
  // true and the pair is kept as (o, i).
  if (iIn != oIn) {
    swap = !iIn;
    return true;
  }
  // Neither is an input: a bidirectional item can act as the source, so o goes first when it alone
  // is bidirectional.
  swap = o.Bidirectional && !i.Bidirectional;
  return true;
}

namespace {

// Keeps the candidate (I, O) when it passes the physical checks, the source
// first. With Destinations (an output that does not allow mixing), a
// candidate whose output-side item is the destination of a kept pair
// already is skipped.
void KeepPair(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCPhysicItem* i, TLVCPhysicItem* o,
              TLVCLayerList& pairs, std::vector<int>* destinations = nullptr) {
  if (!i || !o || !TdmLVCStatus::LayersCompatible(in, out, *i, *o)) return;
  bool swap = false;
  if (!TdmLVCStatus::OrderPhysicalPair(*i, *o, swap)) return;
  if (destinations) {
    if (std::find(destinations->begin(), destinations->end(), o->TdmPos) != destinations->end()) return;
    // The destination is the second item of the pair as it will be stored, hence i after a swap.
    destinations->push_back((swap ? i : o)->TdmPos);
  }
  if (swap)
    pairs.Add(o, i);
  else
    pairs.Add(i, o);
}

}  // namespace

// Mode 1: layers meet by their layer number, not by their place in the list. Input layers 1, 2 and
// output layers 2, 3 give the one pair 2-2; layers without a counterpart stay unconnected.
void TdmLVCStatus::PairLayersByNumber(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs) {
  const TLVCPhysicLayerList& il = in.CurrentLayers;
  const TLVCPhysicLayerList& ol = out.CurrentLayers;
  for (int a = 0; a < il.Count(); ++a) {
    const int b = ol.IndexOfLayer(il.GetItem(a)->Layer);
    if (b >= 0) KeepPair(in, out, il.GetPhysicItem(a), ol.GetPhysicItem(b), pairs);
  }
}

// Mode 2: equal layer numbers are joined, and a layer without a counterpart is offered to every
// layer of the other side. Input layer 1 on output layers 1 and 2 feeds both. Input layers 1 and 2
// on output layer 1 would mix both into it, which the destination list prevents when the output
// does not allow mixing.
void TdmLVCStatus::PairLayersAll(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs) {
  const TLVCPhysicLayerList& il = in.CurrentLayers;
  const TLVCPhysicLayerList& ol = out.CurrentLayers;
  std::vector<int> destinations;
  std::vector<int>* check = out.AllowMixing ? nullptr : &destinations;
  auto keep = [&](int a, int b) { KeepPair(in, out, il.GetPhysicItem(a), ol.GetPhysicItem(b), pairs, check); };
  // Matching numbers and surplus input layers go first, so they claim the destinations before the
  // surplus output layers below are filled.
  for (int a = 0; a < il.Count(); ++a) {
    const int b = ol.IndexOfLayer(il.GetItem(a)->Layer);
    if (b >= 0)
      keep(a, b);
    else
      for (int k = 0; k < ol.Count(); ++k) keep(a, k);
  }
  for (int b = 0; b < ol.Count(); ++b)
    if (il.IndexOfLayer(ol.GetItem(b)->Layer) < 0)
      for (int a = 0; a < il.Count(); ++a) keep(a, b);
}

// Mode 3: neighbours change places, by position in the list and not by layer number: 0 goes to 1,
// 1 to 0, 2 to 3, 3 to 2. Partners beyond the end of the output are skipped, so four input layers
// on two output layers give 0-1 and 1-0.
void TdmLVCStatus::PairLayersCrossed(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs) {
  const TLVCPhysicLayerList& il = in.CurrentLayers;
  const TLVCPhysicLayerList& ol = out.CurrentLayers;
  int count = il.Count();
  // With equal odd counts the last layer has no neighbour on either side and is left out: 3 on 3
  // pairs only the first two, 1 on 1 pairs nothing.
  if (count == ol.Count() && count % 2 == 1) --count;
  for (int a = 0; a < count; ++a) {
    const int b = a % 2 == 0 ? a + 1 : a - 1;
    if (b < ol.Count()) KeepPair(in, out, il.GetPhysicItem(a), ol.GetPhysicItem(b), pairs);
  }
}

// False for an unknown mode, such as the -1 of a line without a routing mode; pairs is then left
// as it was.
bool TdmLVCStatus::PairLayers(const TLVCLogicItem& in, const TLVCLogicItem& out, int mode, TLVCLayerList& pairs) {
  switch (mode) {
    case 1:
      PairLayersByNumber(in, out, pairs);
      return true;
    case 2:
      PairLayersAll(in, out, pairs);
      return true;
    case 3:
      PairLayersCrossed(in, out, pairs);
      return true;
    default:
      return false;
  }
}

// Empty when a line is unknown, when its mode is unknown, or when no layers fit together. The
// caller cannot tell these apart; GetLayerPairs partly can.
QByteArray TdmLVCStatus::BuildCrosspointRecords(int inputHwId, int outputHwId, bool on) const {
  const TLVCLogicItem* in = GetLogicItem(inputHwId, true);
  const TLVCLogicItem* out = GetLogicItem(outputHwId, false);
  if (!in || !out) return {};
  TLVCLayerList pairs;
  PairLayers(*in, *out, PairingMode(*in, *out), pairs);
  return pairs.GetCrosspointRecords(on);
}

int TdmLVCStatus::PairingMode(const TLVCLogicItem& in, const TLVCLogicItem& out) {
  // A conference input reaches a plain output layer by layer. Its release
  // and the grids pair the same way: a crossed release would name
  // crosspoints the connection never made and leave it standing.
  if (in.RoutingMode == 3 && in.LogicLineType == 4 && out.LogicLineType != 4) return 1;
  return in.RoutingMode;
}

// Appends, so one text can collect the records of several line pairs.
void TdmLVCStatus::AddConnectRecords(int inputHwId, int outputHwId, QByteArray& text, bool on) const {
  text += BuildCrosspointRecords(inputHwId, outputHwId, on);
}

// Null means an unknown line or routing mode. Lines that are known but have no layers in common
// give an empty list instead.
std::unique_ptr<TLVCLayerList> TdmLVCStatus::GetLayerPairs(int inputHwId, int outputHwId) const {
  const TLVCLogicItem* in = GetLogicItem(inputHwId, true);
  const TLVCLogicItem* out = GetLogicItem(outputHwId, false);
  if (!in || !out) return nullptr;
  auto pairs = std::make_unique<TLVCLayerList>();
  if (!PairLayers(*in, *out, PairingMode(*in, *out), *pairs)) return nullptr;
  return pairs;
}

// Turns one physical crosspoint into logic ones: each user of the input position is combined with
// each user of the output position, and each combination adds or removes one physical connection
// of that logic pair. The pair list's callbacks do the rest. A position without a loaded item
// changes nothing and leaves the echo empty.
void TdmLVCStatus::ApplyPhysicalChange(int inputTdm, int outputTdm, QByteArray* echoText, bool on) {
  if (echoText) echoText->clear();
  const TLVCPhysicItem* i = At(workIn_, inputTdm);
  const TLVCPhysicItem* o = At(workOut_, outputTdm);
  if (!i || !o) return;
  // The events may run window code: take the users first.
  std::vector<TLVCLogicItem*> inputs, outputs;
  for (int k = 0; k < i->Users.Count(); ++k) inputs.push_back(i->Users.GetItem(k));
  for (int k = 0; k < o->Users.Count(); ++k) outputs.push_back(o->Users.GetItem(k));
  const int inputPhysicLine = i->IdPhysicLine, outputPhysicLine = o->IdPhysicLine;
  // A release is echoed with priority 0. A connect carries the current user's priority, or 1 when
  // no source for it is set.
  const int echoPriority = !on ? 0 : GetUserPriority ? GetUserPriority() : 1;
  for (TLVCLogicItem* p : inputs) {
    const int pl = p->CurrentLayers.LayerOfTdm(inputTdm);
    // Users may name a line whose current layers no longer hold this position; such a line is not
    // touched.
    if (pl < 0) continue;
    for (TLVCLogicItem* q : outputs) {
      const int ql = q->CurrentLayers.LayerOfTdm(outputTdm);
      if (ql < 0) continue;
      // A split conference line is routed through its own side only.
      const bool pPasses = p->Conference || !p->IsSplitConference();
      const bool qPasses = !q->Conference || !q->IsSplitConference();
      if (pPasses && qPasses) {
        if (on)
          crossPoints_->AddPhysicalConnection(p->HardwareId, q->HardwareId, outputTdm, inputTdm, ql, pl,
                                              outputPhysicLine, inputPhysicLine);
        else
          crossPoints_->RemovePhysicalConnection(p->HardwareId, q->HardwareId, ql, pl, outputPhysicLine,
                                                 inputPhysicLine);
      }
      // Ten hex digits: input id, output id, priority. Input 18 on output 5 with priority 1 gives
      // 0012, 0005 and 01. ApplyPriorityRecords reads the same layout. The record is written even
      // when the split conference rule kept the pair unchanged.
      if (echoText) {
        AppendHexTo(*echoText, p->HardwareId & 0xFFFF, 4);
        AppendHexTo(*echoText, q->HardwareId & 0xFFFF, 4);
        AppendHexTo(*echoText, echoPriority & 0xFF, 2);
      }
    }
  }
}

// echoText is emptied in both cases, so text from an earlier call does not survive.
void TdmLVCStatus::Connect(int inputTdm, int outputTdm, QByteArray& echoText, bool echo) {
  ApplyPhysicalChange(inputTdm, outputTdm, echo ? &echoText : nullptr, true);
  if (!echo) echoText.clear();
}

void TdmLVCStatus::Disconnect(int inputTdm, int outputTdm, QByteArray& echoText, bool echo) {
  ApplyPhysicalChange(inputTdm, outputTdm, echo ? &echoText : nullptr, false);
  if (!echo) echoText.clear();
}

void TdmLVCStatus::Connect(int inputTdm, int outputTdm) { ApplyPhysicalChange(inputTdm, outputTdm, nullptr, true); }

void TdmLVCStatus::Disconnect(int inputTdm, int outputTdm) { ApplyPhysicalChange(inputTdm, outputTdm, nullptr, false); }

// Records of ten hex digits: input TDM, output TDM, on byte. 0003000701 connects position 3 to 7,
// and 0003000700 releases it. echo may already hold records from earlier calls; new ones are
// appended.
void TdmLVCStatus::ApplyCrosspointRecords(QByteArrayView records, QByteArray* echo) {
  TStatusBatch batch(&status_);
  // Each logic pair is echoed once, whatever the number of its records.
  QSet<QByteArray> echoed;
  // Records already in the echo count as sent, so several calls can fill one text without repeats.
  if (echo)
    for (qsizetype at = 0; at + 10 <= echo->size(); at += 10) echoed.insert(echo->mid(at, 10));
  QByteArray pairs;
  // A short last record reads its missing fields as 0: without its on
  // byte it is a release.
  while (!records.isEmpty()) {
    const int input = TakeHexWord(records);
    const int output = TakeHexWord(records);
    const bool on = TakeHexByte(records) != 0;
    ApplyPhysicalChange(input, output, echo ? &pairs : nullptr, on);
    if (!echo) continue;
    // The whole record is compared, priority included, so a connect with priority 1 and a release
    // of the same pair in one run are both echoed.
    for (qsizetype at = 0; at + 10 <= pairs.size(); at += 10) {
      const QByteArray record = pairs.mid(at, 10);
      if (!echoed.contains(record)) {
        echoed.insert(record);
        echo->append(record);
      }
    }
  }
}

// Eight hex digits each, without an on byte: every record connects. Pairs that are not listed are
// left alone, not released.
void TdmLVCStatus::ApplyConnectedPairs(QByteArrayView records) {
  TStatusBatch batch(&status_);
  while (!records.isEmpty()) {
    const int input = TakeHexWord(records);
    const int output = TakeHexWord(records);
    ApplyPhysicalChange(input, output, nullptr, true);
  }
}

// One word per output, where the place in the text is the output's TDM position. The top bit says
// connected and the other 15 bits are the input: 8105 as the third word connects input 261 to
// output 2. A word without the top bit is passed over and releases nothing, but still counts as a
// position.
void TdmLVCStatus::ApplyRvlnWords(QByteArrayView words) {
  TStatusBatch batch(&status_);
  for (int output = 0; !words.isEmpty(); ++output) {
    const int high = TakeHexByte(words);
    const int low = TakeHexByte(words);
    if (high & 0x80) ApplyPhysicalChange(((high & 0x7F) << 8) | low, output, nullptr, true);
  }
}

// Shared reader for connect and protect priorities. The wire uses 0 for no priority while the
// model uses -1, as FindOutputSource takes values from 0 up as set; hence the translation.
template <class Apply>
void TdmLVCStatus::ApplyPriorityRecords(QByteArrayView records, Apply apply) {
  TStatusBatch batch(&status_);
  while (!records.isEmpty()) {
    const int input = TakeHexWord(records);
    const int output = TakeHexWord(records);
    const int priority = TakeHexByte(records);
    apply(input, output, priority == 0 ? -1 : priority);
  }
}

void TdmLVCStatus::ApplyConnectPriorityRecords(QByteArrayView records) {
  ApplyPriorityRecords(records,
                       [this](int input, int output, int priority) { SetConnectPriority(input, output, priority); });
}

void TdmLVCStatus::ApplyProtectionRecords(QByteArrayView records) {
  // As from the controller: 0 (an unprotection request) lifts it too.
  ApplyPriorityRecords(records,
                       [this](int input, int output, int priority) { SetProtectPriority(input, output, priority); });
}

// Three cases: link down refuses, link up sends, and neither applies the entries to the model at
// once. True after a send rests on what the network answers; the model is not changed here in that
// case.
bool TdmLVCStatus::SendCrosspointsWithInfo(const QList<QByteArray>& entries, const TCrosspointInfo* info) {
  // Nothing to do counts as success, even with the link down.
  if (entries.isEmpty()) return true;
  if (LinkDown()) return false;
  if (LinkUp()) {
    // Entries without records (a take on lines that pair nowhere) send
    // nothing, and the caller must not wait for a confirmation.
    if (std::all_of(entries.begin(), entries.end(), [](const QByteArray& e) { return e.isEmpty(); })) return false;
    return network_->SendCrosspoints(entries, info);
  }
  // One batch around all entries, in addition to the one each ApplyCrosspointRecords opens.
  TStatusBatch batch(&status_);
  for (const QByteArray& entry : entries) ApplyCrosspointRecords(entry);
  return true;
}

// Same three cases as SendCrosspointsWithInfo.
bool TdmLVCStatus::SendProtections(QByteArrayView records) {
  if (LinkDown()) return false;
  if (LinkUp()) return network_->SendProtections(records);
  ApplyProtectionRecords(records);
  return true;
}

// Without an installed check the answer is 0, the same value for every action.
int TdmLVCStatus::CheckSalvoConflict(int actionId, int userPriority, bool override, bool release) {
  return SalvoConflictCheck ? SalvoConflictCheck(actionId, userPriority, override, release) : 0;
}

// Both are cleared together, because status_ can rebuild its table from the pair list and would
// otherwise bring the old pairs back.
void TdmLVCStatus::ClearMatrixState() {
  crossPoints_->Clear();
  status_.Clear();
}

void TdmLVCStatus::SetConnectPriority(int input, int output, int priority) {
  if (TCrossPoint* cp = crossPoints_->Find(input, output)) {
    cp->ConnectPriority = priority;
    // Called after the pair has its new priority, so the handler already finds it there. It is not
    // called for a pair that is gone.
    if (OnSendPendingProtect) OnSendPendingProtect(input, output);
  }
  // Also for a pair already gone: the disconnection's priority clears the
  // row its release left behind.
  status_.SetStatusConnectPriority(input, output, priority);
  Q_EMIT events_.ConnectPriorityChanged(input, priority, output);
}

// 255 lifts the protection just as -1 does. Table and event are not touched here: they follow
// through CrossPointProtectChanged when the pair list reports the change.
void TdmLVCStatus::SetProtectPriority(int input, int output, int priority) {
  crossPoints_->SetProtect(input, output, priority == 255 ? -1 : priority);
}

// Spreads the data of one physical crosspoint over the logic pairs using it, found as in
// ApplyPhysicalChange. The table is told even when the model holds no such pair.
void TdmLVCStatus::SetCrosspointInfo(int inputTdm, int outputTdm, int idColor, int idUser, int idConnType,
                                     const QDateTime& time, const QString& comment) {
  const TLVCPhysicItem* i = At(workIn_, inputTdm);
  const TLVCPhysicItem* o = At(workOut_, outputTdm);
  if (!i || !o) return;
  for (int a = 0; a < i->Users.Count(); ++a) {
    const TLVCLogicItem* p = i->Users.GetItem(a);
    if (p->CurrentLayers.LayerOfTdm(inputTdm) < 0) continue;
    for (int b = 0; b < o->Users.Count(); ++b) {
      const TLVCLogicItem* q = o->Users.GetItem(b);
      if (q->CurrentLayers.LayerOfTdm(outputTdm) < 0) continue;
      // The model keeps what the table is told, as the table keeps it: an
      // empty comment leaves the one before.
      if (TCrossPoint* cp = crossPoints_->Find(p->HardwareId, q->HardwareId)) {
        TStatusConnections::TInfo& info = cp->Info;
        info.Known = true;
        info.IdColor = idColor;
        info.IdUser = idUser;
        info.IdConnType = idConnType;
        info.Time = time;
        if (!comment.isEmpty()) info.Comment = comment;
      }
      status_.SetStatusInfo(p->HardwareId, q->HardwareId, idColor, idUser, idConnType, time, comment);
    }
  }
}

// Reports the pairs behind this crosspoint as off without changing the pair list or the table.
// They are collected before the first event, since a listener may run code that alters the user
// lists.
void TdmLVCStatus::CrossOverload(int inputTdm, int outputTdm) {
  const TLVCPhysicItem* i = At(workIn_, inputTdm);
  const TLVCPhysicItem* o = At(workOut_, outputTdm);
  if (!i || !o) return;
  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < i->Users.Count(); ++a)
    for (int b = 0; b < o->Users.Count(); ++b)
      pairs.emplace_back(i->Users.GetItem(a)->HardwareId, o->Users.GetItem(b)->HardwareId);
  for (const auto& [input, output] : pairs) Q_EMIT events_.CrosspointChanged(input, 0, output);
}

// Asks the book itself, not the AllowMixing loaded with the item, so a later change in the book
// counts. A failed query and an unknown output both answer false.
bool TdmLVCStatus::OutputAllowsMixing(int outputHwId) const {
  QSqlQuery q(book_);
  q.prepare(QStringLiteral("SELECT AllowMixing FROM LogicLines WHERE IdHwLogicLine = ? AND IdLogicLineType IN ") +
            QString::fromLatin1(kOutputTypes) + QStringLiteral(" LIMIT 1"));
  q.addBindValue(outputHwId);
  return q.exec() && q.next() && q.value(0).toInt() != 0;
}

// The first other source on this output that the user's priority is high enough to displace. Null
// does not mean the output is free: a source of higher priority, or one with no priority set, is
// passed over.
TCrossPoint* TdmLVCStatus::FindOutputSource(int inputHwId, int outputHwId, int userPriority) const {
  for (int i = 0; i < crossPoints_->Count(); ++i) {
    TCrossPoint* cp = crossPoints_->Items(i);
    if (cp->OutputLine != outputHwId || cp->InputLine == inputHwId) continue;
    // A protection replaces the connect priority in the comparison. With protection 5 and connect
    // priority 1, a user of priority 3 is refused; without the protection the same user passes.
    if (cp->ProtectPriority >= 0 ? userPriority >= cp->ProtectPriority
                                 : cp->ConnectPriority >= 0 && userPriority >= cp->ConnectPriority)
      return cp;
  }
  return nullptr;
}

// The second SELECT has no link columns, so those boards get 0 for both links.
bool TdmLVCStatus::LoadMpxBoards() {
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  if (!ExecLoad(
          q,
          QStringLiteral(
              "SELECT DISTINCT Q.IdBoard, B.RackSlot, BM.Model, BM.Description AS ModelDescription, Q.Link, "
              "Q.QX416Link, Q.MaxBitRate FROM QX415 Q INNER JOIN Board B ON B.IdBoard = Q.IdBoard "
              "INNER JOIN BoardModel BM ON BM.IdBoardModel = B.BoardModel "
              "UNION SELECT DISTINCT Q.IdBoard, B.RackSlot, BM.Model, BM.Description AS ModelDescription, NULL, NULL, "
              "Q.MaxBitRate FROM QX416 Q INNER JOIN Board B ON B.IdBoard = Q.IdBoard "
              "INNER JOIN BoardModel BM ON BM.IdBoardModel = B.BoardModel"),
          "the multiplexer boards", buildError_))
    return false;
  while (q.next()) {
    auto board = std::make_unique<TLVCBoardMPXItem>();
    board->IdBoard = q.value(0).toInt();
    board->RackSlot = q.value(1).toInt();
    board->Model = q.value(2).toString();
    board->ModelDescription = q.value(3).toString();
    board->Link = q.value(4).toInt();
    board->QX416Link = q.value(5).toInt();
    board->MaxBitRate = q.value(6).toInt();
    // Working and edit state each own their boards. The copy is taken before the move, and
    // LoadLines later adds the lines to both.
    editBoards_.push_back(board->Copy());
    workBoards_.push_back(std::move(board));
  }
  return true;
}

// Takes only cards that have both inputs and outputs. Numbering starts at 1: a card with 8 GPI and
// 4 GPO adds 1 to 8 and 1 to 4.
bool TdmLVCStatus::LoadGpioCards(TGPXList& gpoList, TGPXList& gpiList) const {
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT B.RackSlot, BM.NumGPI, BM.NumGPO"
                             " FROM BoardModel AS BM INNER JOIN Board AS B ON BM.IdBoardModel=B.BoardModel"
                             " WHERE (BM.NumGPI>0) And (BM.NumGPO>0)")))
    return false;
  while (q.next()) {
    const auto card = static_cast<std::uint8_t>(q.value(0).toInt());
    // The number is stored in eight bits; without the limit 256 would wrap to 0.
    const int gpis = std::min(q.value(1).toInt(), 255);
    const int gpos = std::min(q.value(2).toInt(), 255);
    for (int n = 1; n <= gpis; ++n) gpiList.Add(card, static_cast<std::uint8_t>(n));
    for (int n = 1; n <= gpos; ++n) gpoList.Add(card, static_cast<std::uint8_t>(n));
  }
  return true;
}

bool TdmLVCStatus::LoadModulationLines(TModulationLineList& list) const {
  QSqlQuery alarms(book_);
  alarms.setForwardOnly(true);
  if (!alarms.exec(QStringLiteral("SELECT EventData FROM AlarmFunctions WHERE IdEventSourceType=11"))) return false;
  QSqlQuery bits(book_);
  // Prepared once and run for each line found. A failure on the way answers false but leaves in
  // the list what was added before it.
  if (!bits.prepare(QStringLiteral("SELECT B.RackSlot, K.LineNumber, P.IOType FROM PLLayers L "
                                   "INNER JOIN PhysicLines P ON P.IdPhysicLine = L.IdPhysicLine "
                                   "INNER JOIN KernelPhysicalLine K ON K.IdKernelPhysicalLine = P.IdKernelLine "
                                   "INNER JOIN Board B ON B.IdBoard = K.IdBoard WHERE L.IdLogicLine = ?")))
    return false;
  while (alarms.next()) {
    // The threshold code, then the logic lines, four hex digits each.
    const QByteArray data = alarms.value(0).toString().toLatin1();
    for (qsizetype at = 2; at + 4 <= data.size(); at += 4) {
      bool ok = false;
      const int idLogicLine = data.mid(at, 4).toInt(&ok, 16);
      if (!ok) continue;
      TModulationLineItem* line = list.Add(idLogicLine);
      bits.addBindValue(idLogicLine);
      if (!bits.exec()) return false;
      while (bits.next()) line->AddBit(bits.value(0).toInt(), bits.value(1).toInt(), bits.value(2).toInt());
      // Releases the result so that the prepared query can be bound and run for the next line.
      bits.finish();
    }
  }
  return true;
}

// The arrays are indexed directly by hardware id or TDM position, so each needs the highest number
// plus one: highest IO id 40 and line id 64 give 65 slots.
bool TdmLVCStatus::SizeArrays(bool inputs) {
  bool ok = true;
  const QString types = QString::fromLatin1(inputs ? kInputTypes : kOutputTypes);
  // An input line of both directions is keyed by its IdHwLogicIO and sits
  // at its TdmInPos: both count for the input side.
  const QString hwColumns =
      inputs ? QStringLiteral("MAX(IdHwLogicIO), MAX(IdHwLogicLine)") : QStringLiteral("MAX(IdHwLogicLine)");
  const QString tdmColumns =
      inputs ? QStringLiteral("MAX(P.TdmInPos), MAX(P.TdmPos)") : QStringLiteral("MAX(P.TdmPos)");
  const int maxHw = MaxOf(
      book_,
      QStringLiteral("SELECT ") + hwColumns + QStringLiteral(" FROM LogicLines WHERE IdLogicLineType IN ") + types, ok,
      buildError_);
  const int maxTdm =
      MaxOf(book_,
            QStringLiteral("SELECT ") + tdmColumns +
                QStringLiteral(" FROM PLLayers P INNER JOIN LogicLines L ON L.IdLogicLine = P.IdLogicLine WHERE "
                               "P.TdmPos IS NOT NULL AND P.TdmInPos IS NOT NULL AND L.IdLogicLineType IN ") +
                types,
            ok, buildError_);
  if (!ok) return false;
  // An empty book gives arrays of one element.
  (inputs ? inputLogic_ : outputLogic_).resize(static_cast<size_t>(std::max(maxHw, 0) + 1));
  const std::array<TPhysicArray*, 3> physic = inputs ? std::array<TPhysicArray*, 3>{&bookIn_, &workIn_, &editIn_}
                                                     : std::array<TPhysicArray*, 3>{&bookOut_, &workOut_, &editOut_};
  // Book, working and edit arrays get the same length, so a position valid in one is valid in the
  // others.
  for (TPhysicArray* a : physic) a->resize(static_cast<size_t>(std::max(maxTdm, 0) + 1));
  return true;
}

// Both sides are sized before any line is loaded, because an input line's layer can belong to the
// output arrays by its IOType.
bool TdmLVCStatus::LoadInputLines() { return SizeArrays(true) && SizeArrays(false) && LoadLines(true); }

bool TdmLVCStatus::LoadOutputLines() { return LoadLines(false); }

// One row per layer, sorted by line, so the rows of a line follow each other and current is looked
// up only when the line changes. The physical tables are joined with LEFT JOIN to keep layers
// without a physical line. Book and working items are filled here; the edit arrays stay empty.
bool TdmLVCStatus::LoadLines(bool inputs) {
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  const QString sql =
      QStringLiteral(
          "SELECT L.IdLogicLine, L.IdLogicLineType, L.IdRoutingMode, L.Name AS LogicName, %1 AS LogicAlias, "
          "L.IdAccessProfile, L.AllowMixing, L.IdHwLogicLine, L.IdHwLogicIO, P.CrossLayer, P.TdmPos, P.TdmInPos, "
          "pl.IdPhysicLine, pl.IdSignalType, pl.IdKernelLine, pl.Name AS PhysicName, pl.Blocked, pl.IOType, "
          "pl.Frequency, pl.BitRate, pl.Codec, K.LineStyle, K.IdBoard, S.DoAudioProcess "
          "FROM PLLayers P INNER JOIN LogicLines L ON L.IdLogicLine = P.IdLogicLine "
          "LEFT JOIN PhysicLines pl ON pl.IdPhysicLine = P.IdPhysicLine "
          "LEFT JOIN KernelPhysicalLine K ON K.IdKernelPhysicalLine = pl.IdKernelLine "
          "LEFT JOIN SignalTypes S ON S.IdSignalType = pl.IdSignalType "
          "WHERE L.IdLogicLineType IN %2 AND P.TdmPos IS NOT NULL AND P.TdmInPos IS NOT NULL "
          "ORDER BY L.IdLogicLine, P.CrossLayer")
          .arg(inputs ? QStringLiteral("L.Alias") : QStringLiteral("pl.Alias"),
               QString::fromLatin1(inputs ? kInputTypes : kOutputTypes));
  if (!ExecLoad(q, sql, inputs ? "the input lines" : "the output lines", buildError_)) return false;
  TLogicArray& logic = inputs ? inputLogic_ : outputLogic_;
  TLVCLogicItem* current = nullptr;
  int currentId = -1;
  while (q.next()) {
    const int idLogicLine = q.value(0).toInt();
    const int type = q.value(1).toInt();
    const bool both = type == 3 || type == 4 || type == 8;
    if (idLogicLine != currentId || !current) {
      currentId = idLogicLine;
      current = nullptr;
      // The input item of a line of both directions is found under its IO id, the output item
      // under its line id. With line id 12 and IO id 70 it sits at 70 on the input side and at 12
      // on the output side.
      const int key = inputs && both ? q.value(8).toInt() : q.value(7).toInt();
      // The line is left out. current stays null, so its further rows come here again and are
      // refused the same way.
      if (key < 0 || key >= static_cast<int>(logic.size())) continue;
      // If two lines share a key, the first makes the item and the layers of the second are added
      // to it.
      if (!logic[static_cast<size_t>(key)]) {
        auto item = std::make_unique<TLVCLogicItem>(key);
        item->IdLogicLine = idLogicLine;
        item->LogicLineType = type;
        // Pairing follows the input's mode, so outputs get -1; mixing is a matter of the output,
        // so inputs get false.
        item->RoutingMode = inputs ? IntOr(q.value(2), -1) : -1;
        item->Name = q.value(3).toString();
        item->Alias = q.value(4).toString();
        item->IdAccessProfile = IntOr(q.value(5), -1);
        item->AllowMixing = !inputs && q.value(6).toInt() != 0;
        // Taken from the line's first layer and used for the whole line by LayersCompatible.
        item->LineStyle = IntOr(q.value(21), -1);
        item->Conference = inputs && type == 4;  // marks the input side of a conference line
        // The key of the other half: the input item keeps the line id, the output item the IO id.
        if (type == 4) item->PartnerId = inputs ? q.value(7).toInt() : q.value(8).toInt();
        if (inputs) item->OnDspChanged = [this](int hwId, bool state) { Q_EMIT events_.LogicDspChanged(hwId, state); };
        logic[static_cast<size_t>(key)] = std::move(item);
      }
      current = logic[static_cast<size_t>(key)].get();
    }
    if (!current) continue;
    const int ioType = IntOr(q.value(17), -1);
    // Inputs of types 3, 8 and 9 use their own input position and always count as input side,
    // whatever the IOType. Any other layer uses TdmPos, and its IOType alone picks the side.
    const int tdm = (inputs && (type == 3 || type == 8 || type == 9)) ? q.value(11).toInt() : q.value(10).toInt();
    const bool inputSide = ioType == 1 || (inputs && (type == 3 || type == 8 || type == 9));
    TPhysicArray& work = inputSide ? workIn_ : workOut_;
    TPhysicArray& book = inputSide ? bookIn_ : bookOut_;
    // A layer beyond the array sized for its side is not loaded.
    if (tdm < 0 || tdm >= static_cast<int>(work.size())) continue;
    const auto slot = static_cast<size_t>(tdm);
    // The first row to reach a position makes the item and later lines share it. As inputs load
    // first, their type and direction flags stay on a shared item. Board lines are also added just
    // once this way.
    if (!work[slot]) {
      auto p = std::make_unique<TLVCPhysicItem>(tdm);
      // Without a signal type, audio processing counts as wanted.
      p->DoAudioProcess = q.value(23).isNull() || q.value(23).toInt() != 0;
      p->IdSignalType = IntOr(q.value(13), -1);
      p->IOType = ioType;
      p->IdPhysicLine = IntOr(q.value(12), -1);
      p->IdKernelLine = IntOr(q.value(14), -1);
      p->Bidirectional = both;
      p->LogicLineType = type;
      p->Name = q.value(12).isNull() ? QStringLiteral("INTERNAL RESOURCE") : q.value(15).toString();
      p->Frequency = IntOr(q.value(18), 0);
      p->BitRate = IntOr(q.value(19), 0);
      p->Codec = IntOr(q.value(20), 0);
      p->Enabled = q.value(16).toInt() == 0;
      p->IdBoard = IntOr(q.value(22), -1);
      const int style = IntOr(q.value(21), -1);
      p->MultiplexLine = style == 5;
      p->DataLine = style == 6;
      if (style == 5 || style == 6) {
        // Each board owns its lines, so the working and the edit board get separate objects.
        for (bool edit : {false, true}) {
          if (TLVCBoardMPXItem* board = FindBoardMpxItem(p->IdBoard, edit)) {
            auto line = std::make_unique<TLVCBoardMPXPhysicLine>();
            // Style 5 gives 0 for an input and 1 otherwise; style 6 gives 2 and 3.
            line->Kind = 2 * (p->DataLine ? 1 : 0) + (ioType != 1 ? 1 : 0);
            line->Enabled = p->Enabled;
            line->Codec = p->Codec;
            line->BitRate = p->BitRate;
            line->Frequency = p->Frequency;
            line->TdmPos = tdm;
            board->AddLine(std::move(line));
          }
        }
      }
      // Must precede the move, which empties p.
      book[slot] = p->Copy();
      work[slot] = std::move(p);
    }
    const int layer = q.value(9).toInt();
    current->CurrentLayers.Add(layer, work[slot].get());
    current->BookLayers.Add(layer, book[slot].get());
    // Registers the line on both items, the reverse of the layer entries above.
    // ApplyPhysicalChange finds its logic lines through this list.
    work[slot]->Users.Add(current);
    book[slot]->Users.Add(current);
  }
  return true;
}

// Null for a position outside the array and for an empty slot, so callers can pass positions
// straight from received records.
TLVCPhysicItem* TdmLVCStatus::At(const TPhysicArray& array, int tdm) {
  return tdm >= 0 && tdm < static_cast<int>(array.size()) ? array[static_cast<size_t>(tdm)].get() : nullptr;
}

bool TdmLVCStatus::HasPhysicItem(int tdm, bool isInput) const { return At(isInput ? workIn_ : workOut_, tdm); }

TLVCPhysicItem* TdmLVCStatus::BookPhysicItem(int tdm, bool isInput) const {
  return At(isInput ? bookIn_ : bookOut_, tdm);
}

TLVCLogicItem* TdmLVCStatus::GetLogicItem(int hwId, bool isInput) const {
  const TLogicArray& a = isInput ? inputLogic_ : outputLogic_;
  return hwId >= 0 && hwId < static_cast<int>(a.size()) ? a[static_cast<size_t>(hwId)].get() : nullptr;
}

// Looks at the input side only; a position used just by outputs answers null.
TLVCPhysicItem* TdmLVCStatus::GetPhysicItem(int tdm) const { return At(workIn_, tdm); }

// Searches by the book's line id, unlike GetLogicItem, which goes straight to a hardware id. The
// cost grows with the array.
TLVCLogicItem* TdmLVCStatus::FindLogicLine(int idLogicLine, bool isInput) const {
  for (const auto& item : isInput ? inputLogic_ : outputLogic_)
    if (item && item->IdLogicLine == idLogicLine) return item.get();
  return nullptr;
}

// Compares the id kept in each item instead of using it as the index.
TLVCLogicItem* TdmLVCStatus::FindLogicItemByHwId(int hwId, bool isInput) const {
  for (const auto& item : isInput ? inputLogic_ : outputLogic_)
    if (item && item->HardwareId == hwId) return item.get();
  return nullptr;
}

// Several positions may carry the same physical line; the one with the lowest position is
// returned.
TLVCPhysicItem* TdmLVCStatus::FindPhysicItem(int idPhysicLine, bool isInput, bool edit) const {
  const TPhysicArray& a = edit ? (isInput ? editIn_ : editOut_) : (isInput ? workIn_ : workOut_);
  for (const auto& item : a)
    if (item && item->IdPhysicLine == idPhysicLine) return item.get();
  return nullptr;
}

TLVCPhysicItem* TdmLVCStatus::FindPhysicItemByTdm(int tdm, bool isInput, bool edit) const {
  const TPhysicArray& a = edit ? (isInput ? editIn_ : editOut_) : (isInput ? workIn_ : workOut_);
  for (const auto& item : a)
    if (item && item->TdmPos == tdm) return item.get();
  return nullptr;
}

// With notBook false the book layers are searched and edit has no effect.
TLVCPhysicLayerItem* TdmLVCStatus::FindLayerItem(const TLVCLogicItem* logicItem, int layer, bool edit,
                                                 bool notBook) const {
  if (!logicItem) return nullptr;
  const TLVCPhysicLayerList& list =
      !notBook ? logicItem->BookLayers : (edit ? logicItem->EditLayers : logicItem->CurrentLayers);
  const int i = list.IndexOfLayer(layer);
  return i < 0 ? nullptr : list.GetItem(i);
}

// The answer is an index into the item's Users, not a layer number.
int TdmLVCStatus::IndexOfLayerItem(const TLVCPhysicItem* physicItem, int idLogicLine) {
  if (!physicItem) return -1;
  for (int i = 0; i < physicItem->Users.Count(); ++i)
    if (physicItem->Users.GetItem(i)->IdLogicLine == idLogicLine) return i;
  return -1;
}

// A board can have more than one item when its rows differ in a link or bit rate; the first one is
// returned.
TLVCBoardMPXItem* TdmLVCStatus::FindBoardMpxItem(int idBoard, bool edit) const {
  for (const auto& b : edit ? editBoards_ : workBoards_)
    if (b->IdBoard == idBoard) return b.get();
  return nullptr;
}

TLVCBoardMPXItem* TdmLVCStatus::FindBoardMpxItemBySlot(int rackSlot, bool edit) const {
  for (const auto& b : edit ? editBoards_ : workBoards_)
    if (b->RackSlot == rackSlot) return b.get();
  return nullptr;
}

void TdmLVCStatus::GetLogicLineName(int hwId, bool isInput, QString& text) const {
  if (const TLVCLogicItem* item = GetLogicItem(hwId, isInput))
    text = item->Name;
  else
    text = Translate(QStringLiteral("Logical line not Found %d!")).replace(QStringLiteral("%d"), QString::number(hwId));
}

void TdmLVCStatus::GetPhysicLineName(int tdm, bool isInput, QString& text) const {
  if (const TLVCPhysicItem* item = At(isInput ? workIn_ : workOut_, tdm))
    text = item->Name;
  else
    text =
        Translate(QStringLiteral("Physical line not Found [%d]!")).replace(QStringLiteral("%d"), QString::number(tdm));
}

// Judged by who shares the physical item of the first layer: a plain line on the same position as
// a conference line also answers true. A line without layers answers false.
bool TdmLVCStatus::IsConferenceLine(int hwId, bool isInput) const {
  const TLVCLogicItem* item = GetLogicItem(hwId, isInput);
  if (!item || item->CurrentLayers.Count() == 0) return false;
  const TLVCPhysicItem* p = item->CurrentLayers.GetPhysicItem(0);
  if (!p) return false;
  for (int i = 0; i < p->Users.Count(); ++i)
    if (p->Users.GetItem(i)->LogicLineType == 4) return true;
  return false;
}

}  // namespace talmaro
