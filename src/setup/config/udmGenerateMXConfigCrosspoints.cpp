// The book's crosspoints, the automatic links between an E1/T1 card and its
// Ethernet card, and the local-panel macros.

#include <QSqlQuery>

#include "common/Layers.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

#include <algorithm>

namespace talmaro {

namespace {

// Expands logic connections into physical ones and keeps both forms in step. BuildCrosspoints
// creates the two crosspoint lists from the book, and BuildMultiplexerLinks then appends to them,
// so it has to run second. Both go through AddPhysicalCrosspoints, which resolves a pair of logic
// lines layer by layer into positions in the input and output lists; those lists must be complete
// by then, since a later insertion would move the positions. BuildLocalPanels is independent of
// the crosspoints and shares only the macro action lookup.
constexpr char kMultiplexerRefusal[] = "Can\u00B4t send configuration. Check your Multiplexer configuration.";
// Both texts are the controller tools' own, spelled as they have always been.
constexpr char kMissingDataLine[] = "Some data logical line no exists.";
constexpr char kDifferentBitRate[] = "The physical lines have a diferent Bitrate.";

// Packs the pair into one key, input in the upper 32 bits and output in the lower: (1, 2) gives
// 4294967298. The cast to quint32 keeps a negative output from spreading its sign over the input's
// half.
qint64 PairKey(int input, int output) { return (static_cast<qint64>(input) << 32) | static_cast<quint32>(output); }

int IntOr0(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

}  // namespace

// Throws rather than returning null, so callers can use the result unchecked.
TdmBook& TdmGenerateMXConfig::BookModule() const {
  auto* book = qobject_cast<TdmBook*>(engine_->BookModule());
  if (!book) throw EGenerateError("The configuration generator needs an open book.");
  return *book;
}

// Reads the whole table at the first call and answers from the map afterwards. The separate flag
// lets an empty table count as loaded too. A pair without a row, such as an automatic link the
// book doesn't hold, is not inverted.
bool TdmGenerateMXConfig::CrosspointInvertPhase(int inputLine, int outputLine) {
  if (!invertPhaseLoaded_) {
    invertPhaseLoaded_ = true;
    QSqlQuery q = OpenSql(
        Book(), QStringLiteral("SELECT InputLine, OutputLine, InvertPhase FROM CrossPointsCheck ORDER BY 1, 2"));
    while (q.next()) {
      // The first row of a pair answers, as a search from the top would.
      invertPhase_.emplace(PairKey(IntOr0(q.value(0)), IntOr0(q.value(1))), IntOr0(q.value(2)) != 0);
    }
  }
  const auto it = invertPhase_.find(PairKey(inputLine, outputLine));
  return it != invertPhase_.end() && it->second;
}

// Adds one physical crosspoint per layer, plus those of a multiplexed group. Disconnected pairs
// are added as well, with Connected false; only a pair without a layer list adds nothing.
void TdmGenerateMXConfig::AddPhysicalCrosspoints(int inputLine, int outputLine, bool connected, TMxCrossPointList& list,
                                                 int value) {
  const std::unique_ptr<TLayerList> layers = BookModule().GetCrossLayers(inputLine, outputLine, 0, connected);
  if (!layers) return;
  const bool invert = CrosspointInvertPhase(inputLine, outputLine);
  int lastInput = 0;
  int lastOutput = 0;
  for (const auto& layer : *layers) {
    int groupIn = 0;
    int groupOut = 0;
    // A side without kernel line is a summing bus: its loopback input and
    // its output are listed under the logic line and the layer.
    int input = layer->InputKernelLine != 0 ? inputs_->FindLine(layer->InputKernelLine, &groupIn)
                                            : inputs_->FindLineLayer(inputLine, layer->InputLayer);
    int output = layer->OutputKernelLine != 0 ? outputs_->FindLine(layer->OutputKernelLine, &groupOut)
                                              : outputs_->FindLineLayer(outputLine, layer->OutputLayer);
    int group = std::max(groupIn, groupOut);
    // A side with fewer layers repeats its last line found: if one input feeds two output layers
    // and the second layer finds no input, it takes the first layer's. While nothing has been
    // found yet, the position stays 0.
    if (input == 0) input = lastInput;
    if (output == 0) output = lastOutput;
    if (input != 0) lastInput = input;
    if (output != 0) lastOutput = output;

    TMxCrossPoint& x = list.Add();
    x.Input = input;
    x.Output = output;
    x.Value = CrossPointValue(value, invert);
    x.Connected = connected;
    if (group > 0) {
      // A multiplexed line takes the positions below it, one per line of
      // its group.
      if (EtherMpxFull && group < 7) group = 7;
      // With input 20, output 30 and a group of 3, the pairs (19, 29), (18, 28) and (17, 27)
      // follow the main one, all with its value and state.
      for (int k = 1; k <= group; ++k) {
        TMxCrossPoint& m = list.Add();
        m.Input = input - k;
        m.Output = output - k;
        m.Value = x.Value;
        m.Connected = connected;
      }
    }
  }
}

void TdmGenerateMXConfig::BuildCrosspoints() {
  crossPoints_ = std::make_unique<TMxCrossPointList>();
  lCrossPoints_ = std::make_unique<TMxLCrossPointList>();
  // The phase map is emptied so that each build reads the book's current values.
  invertPhaseLoaded_ = false;
  invertPhase_.clear();

  struct TRow {
    int InputLine, OutputLine, ConnectValue, ProtectValue, MacroOn, MacroOff, Gain;
  };
  std::vector<TRow> rows;
  {
    // The rows are copied out first, and the query is closed at the end of this block, before the
    // loop below starts its own lookups.
    QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT InputLine, OutputLine, ConnectValue, ProtectValue, "
                                                 "idMacroOnConn, idMacroOnDisc, Gain FROM CrossPointsCheck "
                                                 "ORDER BY InputLine, OutputLine, IdCrossPointCheck"));
    while (q.next())
      rows.push_back({IntOr0(q.value(0)), IntOr0(q.value(1)), IntOr0(q.value(2)), IntOr0(q.value(3)),
                      IntOr0(q.value(4)), IntOr0(q.value(5)), IntOr0(q.value(6))});
  }
  // Positions in the logic lists, looked up once per line.
  std::unordered_map<int, int> inputNumber, outputNumber;
  // Walking backwards lets the first occurrence win: if positions 3 and 7 hold the same logic
  // line, 3 is written last and stays. Positions count from 1, which leaves 0 free for "not in the
  // list".
  for (int i = lInputs_->Count() - 1; i >= 0; --i) inputNumber[(*lInputs_)[i].IdLogicLine] = i + 1;
  for (int i = lOutputs_->Count() - 1; i >= 0; --i) outputNumber[(*lOutputs_)[i].IdLogicLine] = i + 1;
  auto numberOf = [](const std::unordered_map<int, int>& m, int id) {
    const auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
  };

  for (const TRow& r : rows) {
    // A row whose line is not in the logic lists still gets its logic crosspoint, with number 0 on
    // that side.
    const TMxLCrossPoint lx(numberOf(inputNumber, r.InputLine), numberOf(outputNumber, r.OutputLine), r.ConnectValue,
                            r.ProtectValue, GetMacroAction(r.MacroOn), GetMacroAction(r.MacroOff));
    AddPhysicalCrosspoints(r.InputLine, r.OutputLine, lx.ConnectValue > 0, *crossPoints_, r.Gain);
    lCrossPoints_->Add(std::make_unique<TMxLCrossPoint>(lx));
  }
  qCDebug(lcConfig) << "Crosspoints:" << lCrossPoints_->Count() << "logic," << crossPoints_->Count() << "physical";
}

// A link counts only if it names a board and neither card is marked as backup. A board that is not
// among boardItems_ does not prevent it.
bool TdmGenerateMXConfig::MultiplexLinkUsable(int idBoard, int linkedBoard) const {
  if (linkedBoard <= 0) return false;
  for (const TMxBoardItem* b : boardItems_)
    if ((b->IdBoard == idBoard || b->IdBoard == linkedBoard) && b->Backup) return false;
  return true;
}

// Finds a card's data logic lines and tells whether their bit rates agree and fit the limit. A
// side without a line is returned as 0, which the caller must test itself: a card without data
// lines still yields true for a positive limit. If there are several lines, the last one of each
// direction is returned.
bool TdmGenerateMXConfig::CheckDataLines(int idBoard, int maxBitRate, int& inputLine, int& outputLine) {
  inputLine = 0;
  outputLine = 0;
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT PL.IdLogicLine, K.IOType, P.BitRate FROM PLLayers PL "
                                       "INNER JOIN PhysicLines P ON P.IdPhysicLine = PL.IdPhysicLine "
                                       "INNER JOIN KernelPhysicalLine K ON K.IdKernelPhysicalLine = P.IdKernelLine "
                                       "WHERE K.IdBoard = ? AND K.LineStyle = 6 ORDER BY PL.IdLogicLine, K.LineNumber"),
                        {idBoard});
  bool same = true;
  bool first = true;
  int bitRate = 0;
  while (q.next()) {
    const int rowRate = IntOr0(q.value(2));
    if (first) bitRate = rowRate;
    first = false;
    if (IntOr0(q.value(1)) == 1) {
      inputLine = IntOr0(q.value(0));
      // An input row sets the rate that the following rows are measured against. An input at 2048
      // followed by an output at 1024 makes the result false, and so does a limit below 2048.
      bitRate = rowRate;
    } else {
      outputLine = IntOr0(q.value(0));
    }
    if (rowRate != bitRate) same = false;
  }
  return same && maxBitRate >= bitRate;
}

void TdmGenerateMXConfig::BuildMultiplexerLinks() {
  struct TLink {
    int IdBoard, Linked, MaxBitRate;
  };
  std::vector<TLink> links;
  {
    QSqlQuery q =
        OpenSql(KernelDb(), QStringLiteral("SELECT IdBoard, QX416Link, MaxBitRate FROM QX415 ORDER BY IdBoard"));
    while (q.next()) links.push_back({IntOr0(q.value(0)), IntOr0(q.value(1)), IntOr0(q.value(2))});
  }
  auto refuse = [this](const char* message) { Refuse(Translate(QString::fromUtf8(message)), kMultiplexerRefusal); };
  for (const TLink& link : links) {
    // Cards without a usable link or without a bit rate are passed over silently; only a link that
    // is really set up can lead to a refusal.
    if (!MultiplexLinkUsable(link.IdBoard, link.Linked) || link.MaxBitRate <= 0) continue;
    int mpxIn = 0, mpxOut = 0, ethIn = 0, ethOut = 0;
    // Both cards' data lines are looked up even when the first check fails,
    // so that a bit-rate mismatch is not reported as a missing line.
    const bool mpxOk = CheckDataLines(link.IdBoard, link.MaxBitRate, mpxIn, mpxOut);
    const bool ethOk = CheckDataLines(link.Linked, link.MaxBitRate, ethIn, ethOut);
    if (mpxIn == 0 || mpxOut == 0 || ethIn == 0 || ethOut == 0) {
      qCWarning(lcConfig) << "E1/T1 card" << link.IdBoard << "and Ethernet card" << link.Linked
                          << "lack a data logic line";
      refuse(kMissingDataLine);
    }
    auto join = [this](int in, int out) {
      // A negative result means not found and is raised to 0, the same mark BuildCrosspoints uses.
      const int input = std::max(lInputs_->FindLogicLine(in), 0);
      const int output = std::max(lOutputs_->FindLogicLine(out), 0);
      // A crosspoint the book already holds for this pair is left as it is, even a disconnected
      // one, and gets no second physical entry.
      for (int i = 0; i < lCrossPoints_->Count(); ++i)
        if ((*lCrossPoints_)[i].Input == input && (*lCrossPoints_)[i].Output == output) return;
      lCrossPoints_->Add(std::make_unique<TMxLCrossPoint>(input, output, 1, 0, -1, -1));
      AddPhysicalCrosspoints(in, out, true, *crossPoints_, kLinkCrossPointValue);
    };
    // A link needs both directions: the E1/T1 card's input to the Ethernet card's output, and the
    // reverse.
    join(mpxIn, ethOut);
    join(ethIn, mpxOut);
    // Tested after the missing-line check, so a difference in rate is reported only when all four
    // lines exist.
    if (!(mpxOk && ethOk)) {
      qCWarning(lcConfig) << "E1/T1 card" << link.IdBoard << "and Ethernet card" << link.Linked << "differ in bit rate";
      refuse(kDifferentBitRate);
    }
  }
}

void TdmGenerateMXConfig::BuildLocalPanels() {
  localPanels_ = std::make_unique<TMxLocalPanelList>();
  // Without a LocalPanel row the list stays empty, even if macros are stored.
  if (SqlValue(Book(), QStringLiteral("SELECT COUNT(*) FROM LocalPanel")).toInt() == 0) return;
  // The left join keeps macros that have no access profile; they get priority 1, as does a profile
  // whose priority is NULL. Names are sorted without regard to case, and IdLine orders the macros
  // within a name.
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT L.Name, L.IdAction, COALESCE(A.OperatePriority, 1), "
                                               "L.ConflictAction FROM LPanelMacros L LEFT JOIN AccessProfile A "
                                               "ON A.IdAccessProfile = L.IdAccessProfile "
                                               "ORDER BY L.Name COLLATE NOCASE, L.IdLine"));
  while (q.next()) {
    TMxLocalPanel& p = localPanels_->Add();
    p.Name = q.value(0).toString();
    p.ActionNumber = GetMacroAction(IntOr0(q.value(1)));
    p.Priority = IntOr0(q.value(2));
    p.ConflictAction = IntOr0(q.value(3));
  }
}

}  // namespace talmaro
