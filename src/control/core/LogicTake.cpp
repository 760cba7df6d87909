#include "control/core/LogicTake.h"

#include <QElapsedTimer>
#include <algorithm>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "control/core/LinkLog.h"

namespace talmaro {

namespace {

constexpr int kNoRequest = -1;
constexpr int kMaxComment = 254;

// The user may act on the crosspoint: at least its connect priority, and it
// is unprotected or the protection is overridden by a user at least as high.
bool MayChange(const TCrossPoint& c, int priority, bool override) {
  return priority >= c.ConnectPriority && (c.ProtectPriority < 0 || (override && priority >= c.ProtectPriority));
}

// The records that disconnect every physical crosspoint of C.
QByteArray PhysicalDisconnects(const TCrossPoint& c) {
  QByteArray records;
  for (int i = 0; i < c.Layers.Count(); ++i) {
    AppendHexTo(records, c.Layers[i]->InputTdmPos & 0xFFFF, 4);
    AppendHexTo(records, c.Layers[i]->OutputTdmPos & 0xFFFF, 4);
    records += "00";
  }
  return records;
}

}  // namespace

TLogicTake::TLogicTake(TdmLVCStatus& model) : model_(model) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  Clock = [timer] { return timer->elapsed(); };
  model_.OnSendPendingProtect = [this](int input, int output) { SendPendingProtect(input, output); };
}

TLogicTake::~TLogicTake() { model_.OnSendPendingProtect = nullptr; }

QString TLogicTake::RefusalText() {
  return Translate(QStringLiteral("Action is protected. Use override for same prority actions."));
}

QString TLogicTake::NotConnectedText() { return TdmNetwork::NotConnectedText(); }

TTakeResult TLogicTake::Take(int input, int output, int userPriority, const TTakeOptions& options,
                             const TCrosspointInfo& info) {
  Reason.clear();
  const int p = std::max(userPriority, 1);
  const TLVCLogicItem* in = model_.GetLogicItem(input, true);
  const TLVCLogicItem* out = model_.GetLogicItem(output, false);
  if (!in || !out) return TTakeResult::Stopped;
  if (model_.RefusesCommand("the take")) {
    Reason = NotConnectedText();
    return TTakeResult::NotConnected;
  }
  TCrossPointList& list = model_.CrossPoints();
  const bool panel = options.Rules == TTakeRules::Panel;

  // Conference lines: what the line is connected to already.
  std::vector<int> partnerOutputs, partnerInputs;
  bool conference = false;
  if (panel) {
    // The panel's tiles keep the partners.
  } else if (in->LogicLineType == 4) {
    partnerOutputs = list.GetPartners(input, true);
    conference = true;
  }
  if (out->LogicLineType == 4) {
    partnerInputs = list.GetPartners(output, false);
    conference = true;
  }

  // An output without mixing loses its present source.
  QByteArray mixing;
  const bool mixes = model_.OutputAllowsMixing(output);
  if (!mixes) {
    if (const TCrossPoint* source = model_.FindOutputSource(input, output, p)) {
      const bool protectedSource = source->ProtectPriority >= 0 && !(options.Override && p >= source->ProtectPriority);
      if (protectedSource || p < source->ConnectPriority) {
        // The take ends without a word to the operator; the log keeps why.
        const TLVCLogicItem* present = model_.GetLogicItem(source->InputLine, true);
        qCInfo(lcLink).noquote() << "take of" << in->Name << "to" << out->Name << "not sent:" << out->Name
                                 << "takes one source only, and its source"
                                 << (present ? present->Name : QString::number(source->InputLine))
                                 << (protectedSource ? "is protected" : "was connected with a higher priority");
        return TTakeResult::Blocked;
      }
      mixing = PhysicalDisconnects(*source);
    }
  }

  QList<QByteArray> entries;
  bool allowed = true;
  int request = kNoRequest;
  const TCrossPoint* c = list.Find(input, output);
  if (c) {
    allowed = MayChange(*c, p, options.Override);
    if (c->ProtectPriority < 0) {
      if (options.Protect) request = p;
    } else if (options.Override && p >= c->ProtectPriority) {
      if (options.Protect)
        request = p;
      else if (options.Unprotect)
        request = 0;
    }
  } else {
    conference = false;
    // The output's first crosspoint decides, and is broken first.
    TCrossPoint* first = nullptr;
    allowed = list.CheckOutputPriority(p, output, first);
    if (allowed && first && !(panel && mixes))
      entries << model_.BuildCrosspointRecords(first->InputLine, first->OutputLine, false);
    if (options.Protect) request = p;
  }
  if (!allowed) return TTakeResult::Refused;

  if (conference) {
    mixing.clear();
  } else {
    for (int partner : partnerOutputs) entries << model_.BuildCrosspointRecords(input, partner, false);
    for (int partner : partnerInputs) entries << model_.BuildCrosspointRecords(partner, output, false);
  }
  entries << model_.BuildCrosspointRecords(input, output, true);
  if (!mixing.isEmpty()) entries << mixing;

  TCrosspointInfo sent = info;
  sent.Comment.truncate(kMaxComment);
  if (!model_.SendCrosspointsWithInfo(entries, &sent)) return TTakeResult::NotSent;
  if (request != kNoRequest) Queue(*in, *out, request);
  return TTakeResult::Sent;
}

TTakeResult TLogicTake::Release(int input, int output, int userPriority, const TTakeOptions& options) {
  Reason.clear();
  const int p = std::max(userPriority, 1);
  const TLVCLogicItem* in = model_.GetLogicItem(input, true);
  const TLVCLogicItem* out = model_.GetLogicItem(output, false);
  if (!in || !out) return TTakeResult::Stopped;
  if (model_.RefusesCommand("the release")) {
    Reason = NotConnectedText();
    return TTakeResult::NotConnected;
  }
  bool allowed = true;
  int request = kNoRequest;
  if (const TCrossPoint* c = model_.CrossPoints().Find(input, output)) {
    allowed = MayChange(*c, p, options.Override);
    if (c->ProtectPriority < 0) {
      if (options.Protect) request = p;
    } else if (options.Protect) {
      if (options.Override && p >= c->ProtectPriority) request = p;
    } else if (options.Unprotect && p >= c->ProtectPriority) {
      // On the selectors, lifting a protection the user may lift needs no
      // override and the release goes with it; a panel still needs the
      // override to act on the protected pair at all.
      request = 0;
      if (options.Rules == TTakeRules::Selectors) allowed = p >= c->ConnectPriority;
    }
  } else if (options.Protect) {
    request = p;
  }
  if (!allowed) return TTakeResult::Refused;
  if (!model_.SendCrosspoints({model_.BuildCrosspointRecords(input, output, false)})) return TTakeResult::NotSent;
  if (request != kNoRequest) Queue(*in, *out, request);
  return TTakeResult::Sent;
}

void TLogicTake::Queue(const TLVCLogicItem& in, const TLVCLogicItem& out, int priority) {
  const std::int64_t now = Clock();
  PendingProtections.Add(in.HardwareId, priority, out.HardwareId, now);
  // Two conference lines: the pair the other way round as well.
  if (in.LogicLineType == 4 && out.LogicLineType == 4)
    PendingProtections.Add(out.PartnerId, priority, in.PartnerId, now);
}

void TLogicTake::SendPendingProtect(int input, int output) {
  const QByteArray record = PendingProtections.Take(input, output, Clock());
  if (!record.isEmpty()) model_.SendProtections(record);
}

}  // namespace talmaro
