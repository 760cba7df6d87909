/*
 * Converts gains between slider positions, codes and decibels, decides which layers and
 * crosspoints get a frame, and applies changed gains. Line gains go through a TLineGainTable,
 * chosen by mode; crosspoint gains are a table index with 128 added for inverted phase. For a
 * line, ReadLineLayers fetches the layer rows and PlanLineFrames sorts them into frame plans and
 * refusal messages. TGainSender first asks the link, then writes the register, then sends, and a
 * failed send is logged without undoing the register.
 */
#include "dsp/GainRules.h"

#include <QSqlQuery>
#include <cmath>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "control/core/LVCItems.h"
#include "control/core/MatrixGainStatus.h"
#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "dsp/DspLog.h"

namespace talmaro {

bool IsInputMode(TGainMode mode) { return mode == mIn || mode == mIn403; }

bool IsOutputMode(TGainMode mode) { return mode == mOut || mode == mOut403; }

// --- line gain scales ---------------------------------------------------------------

int TLineGainTable::Code(int position) const {
  // An out-of-range position becomes the 0 dB one before the table is indexed; a negative value
  // cast to size_t would read far outside it.
  if (position < 0 || position >= Positions) position = ZeroPosition;
  return WholeDecibels ? Qx403GainCode(position) : GainCodeTable()[static_cast<size_t>(position)];
}

int TLineGainTable::Position(int code) const {
  const int position = WholeDecibels ? Qx403GainCodePosition(code) : GainCodePosition(code);
  // The lookups report an unknown code as a negative position.
  return position < 0 ? ZeroPosition : position;
}

double TLineGainTable::Level(int position) const {
  return WholeDecibels ? MicInputGainDb(position) : LineInputGainDb(position);
}

// Going through Position and back normalises the code: the phase bit drops out, and a code outside
// the table is shown as 0 dB.
QString TLineGainTable::Text(int code) const { return FormatGainText(Code(Position(code)), WholeDecibels); }

int TLineGainTable::Nearest(double db) const {
  int best = 0;
  for (int p = 1; p < Positions; ++p)
    if (std::abs(Level(p) - db) < std::abs(Level(best) - db)) best = p;
  return best;
}

const TLineGainTable& StandardGainTable() {
  static const TLineGainTable table{49, 24, false};
  return table;
}

const TLineGainTable& Qx403GainTable() {
  static const TLineGainTable table{65, 40, true};
  return table;
}

const TLineGainTable& LineGainTableOf(TGainMode mode) {
  return mode == mIn403 || mode == mOut403 ? Qx403GainTable() : StandardGainTable();
}

int MatchLineGainCode(int code, const TLineGainTable& from, const TLineGainTable& to, bool phase) {
  // Position ignores bit 7, so the phase of the source code is lost here and the result takes it
  // from the argument alone. For example, QX403 code 41 is 0 dB; on the standard scale that leads
  // to position 24, whose code gets 128 added when phase is set.
  const double db = from.Level(from.Position(code));
  return to.Code(to.Nearest(db)) | (phase ? 0x80 : 0);
}

// --- crosspoint gains ---------------------------------------------------------------

int CrosspointGainValue(int index, bool phase) { return phase && index > 0 ? index + 128 : index; }

TCrosspointGainReading ReadCrosspointGain(int value) {
  // This must come first: 128 is not above 128, so it would be taken as index 128, outside the
  // table, and shown as 0 dB instead of off.
  if (value == 128) return {0, false};
  const bool phase = value > 128;
  // 180 reads as index 52 with phase. 200 gives 72, beyond 63, so it is logged and shown as index
  // 51 without phase. -1 gets the same reading but no warning, being the normal mark for unknown.
  const int index = phase ? value - 128 : value;
  if (value != -1 && (index < 0 || index > kCrosspointMaxIndex))
    qCWarning(lcDsp) << "crosspoint gain value" << value << "has no table index; shown as 0 dB";
  if (index < 0 || index > kCrosspointMaxIndex) return {kCrosspointZeroIndex, false};
  return {index, phase};
}

// --- loading ------------------------------------------------------------------------

bool IsInputIOType(int ioType) { return ioType == 1 || ioType == 3 || ioType == 4 || ioType == 8 || ioType == 9; }

// An empty list means the line has no matching layers, while nullopt means the query failed, so
// callers can tell the two apart. The left joins keep layers that have no physical line or signal
// type.
std::optional<QList<TGainLayerRow>> ReadLineLayers(QSqlDatabase book, int hwLogicLine, bool input) {
  static const QString select = QStringLiteral(
      "SELECT L.CrossLayer, P.IdPhysicLine, P.IdKernelLine, P.Name AS PhysicLineName, P.Alias,"
      "  S.Name AS SignalTypeName, ll.Name AS LogicLineName, ll.IdHwLogicLine, L.TdmPos,"
      "  L.TdmInPos, P.IOType, S.DoAudioProcess, ll.IdLogicLineType "
      "FROM ((pllayers AS L INNER JOIN LogicLines AS ll ON L.IdLogicLine = ll.IdLogicLine)"
      "  LEFT JOIN PhysicLines AS P ON L.IdPhysicLine = P.IdPhysicLine)"
      "  LEFT JOIN SignalTypes AS S ON P.IdSignalType = S.IdSignalType ");
  // An input is found by its own id (plain and test inputs) or by the id
  // of the input side of a bidirectional line.
  const QString where = input ? QStringLiteral(
                                    "WHERE ((ll.IdLogicLineType IN (1,9) AND ll.IdHwLogicLine = ?) OR "
                                    "(ll.IdLogicLineType IN (3,4,8) AND ll.IdHwLogicIO = ?)) "
                                    "AND ll.IdLogicLineType IN (1,3,4,8,9) ")
                              : QStringLiteral("WHERE ll.IdHwLogicLine = ? AND ll.IdLogicLineType IN (2,3,4,5,8) ");
  // The input condition has two placeholders, one for each kind of id, so the same number is bound
  // twice.
  const QVariantList values = input ? QVariantList{hwLogicLine, hwLogicLine} : QVariantList{hwLogicLine};
  QList<TGainLayerRow> rows;
  try {
    QSqlQuery q = OpenSql(book, select + where + QStringLiteral("ORDER BY L.CrossLayer;"), values);
    // toInt would turn NULL into 0, which could pass for a real id or position; -1 keeps "none"
    // distinct.
    const auto id = [&q](int column) { return q.value(column).isNull() ? -1 : q.value(column).toInt(); };
    while (q.next()) {
      TGainLayerRow r;
      r.CrossLayer = q.value(0).toInt();
      r.IdPhysicLine = id(1);
      r.IdKernelLine = id(2);
      r.PhysicLineName = q.value(3).toString();
      r.Alias = q.value(4).toString();
      r.SignalTypeName = q.value(5).toString();
      r.LogicLineName = q.value(6).toString();
      r.IdHwLogicLine = id(7);
      r.TdmPos = id(8);
      r.TdmInPos = id(9);
      r.IOType = id(10);
      // NULL counts as false here, so a layer without a signal type is refused by PlanLineFrames.
      r.DoAudioProcess = q.value(11).toInt() != 0;
      r.IdLogicLineType = id(12);
      rows << r;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcDsp) << "the layers of logic line" << hwLogicLine << "cannot be read:" << e.Message();
    return std::nullopt;
  }
  return rows;
}

namespace {

QString LayerMessage(int layer, const QString& reason) {
  // The reason goes in last, so a "%d" inside a line name is not replaced by the layer number.
  return Translate(QStringLiteral("Layer %d : %s"))
      .replace(QStringLiteral("%d"), QString::number(layer))
      .replace(QStringLiteral("%s"), reason);
}

}  // namespace

QString LayerFrameTitle(const TGainLayerRow& row) {
  return LayerMessage(row.CrossLayer, row.PhysicLineName.isEmpty() ? row.LogicLineName : row.PhysicLineName);
}

// Plans and messages both follow the order of the rows. Messages are appended, so anything already
// in the caller's list stays.
QList<TLineFramePlan> PlanLineFrames(const QList<TGainLayerRow>& rows, bool input, const TGainCheck& check,
                                     QStringList& messages) {
  QList<TLineFramePlan> plans;
  for (const TGainLayerRow& r : rows) {
    // A conference line's layer is edited only on its own side.
    const bool wrongSide = r.IdLogicLineType == 4 && r.IOType != (input ? 1 : 2);
    // These layers are refused before the kernel check is called. For a type 4 line, an input
    // needs IOType 1 and an output IOType 2.
    if (!r.DoAudioProcess || wrongSide) {
      messages << LayerMessage(r.CrossLayer, Translate(QStringLiteral("Audio Process not allowed!")));
      continue;
    }
    QString reason;
    // Any answer other than 1 or 2 is a refusal, and the reason filled in by the check becomes the
    // message.
    const int kind = check(r.IdKernelLine, reason);
    if (kind == 1 || kind == 2)
      plans << TLineFramePlan{r, kind == 2};
    else
      messages << LayerMessage(r.CrossLayer, reason);
  }
  return plans;
}

std::vector<TCrosspointPair> CrosspointFramePairs(const TLVCLayerList* pairs) {
  std::vector<TCrosspointPair> out;
  if (!pairs) return out;
  for (int i = 0; i < pairs->Count(); ++i) {
    const TLVCLayerItem* pair = pairs->Items(i);
    // A layer with only one side has no crosspoint to set.
    if (!pair->Input || !pair->Output) continue;
    // Only the input item decides; the output's settings are not looked at. The pairs hold plain
    // pointers to the list's items and do not keep them alive.
    if (pair->Input->DoAudioProcess || pair->Input->IOType == -1) out.push_back({pair->Input, pair->Output});
  }
  return out;
}

// --- applying -----------------------------------------------------------------------

void TGainSender::Crosspoint(int inputTdm, int outputTdm, int value) {
  // With the link down the register keeps what the controller holds.
  if (network_ && network_->RefusesCommand("the crosspoint gain")) return;
  // The register is written before sending and keeps the new value even if the send fails.
  gains_.SetCrosspointGain(inputTdm, outputTdm, value);
  if (network_ && !network_->SendCrosspointGain(inputTdm, outputTdm, value))
    qCWarning(lcDsp) << "crosspoint gain" << inputTdm << outputTdm << value << "not sent to the controller";
}

bool TGainSender::Line(const TLineGainTarget& target, int code) {
  // Asked before anything is written, so a refused command leaves the register as it was.
  if (network_ && network_->RefusesCommand("the line gain")) return false;
  if (IsInputMode(target.Mode) && target.InputPossible) {
    gains_.SetInputGain(target.InputTdmPos, code, -1);
    if (network_ && !network_->SendInputGain(target.InputTdmPos, code))
      qCWarning(lcDsp) << "input gain" << target.InputTdmPos << code << "not sent to the controller";
    // True says that the register was written, not that the controller received the gain.
    return true;
  }
  if (IsOutputMode(target.Mode) && !target.OutputNotPossible) {
    gains_.SetOutputGain(target.OutputTdmPos, code, -1);
    if (network_ && !network_->SendOutputGain(target.OutputTdmPos, code))
      qCWarning(lcDsp) << "output gain" << target.OutputTdmPos << code << "not sent to the controller";
    return true;
  }
  // Reached when the gain is not possible on the frame's side, and for mInOut, which is neither an
  // input nor an output mode.
  return false;
}

}  // namespace talmaro
