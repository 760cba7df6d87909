#pragma once
// The rules behind the gain frames and the gain control window, kept apart
// from the widgets so that tests drive them without a window: the two line
// gain scales (standard cards and QX403 cards), the crosspoint gain value
// with its phase flag, the layers of a logic line that get a frame, and
// what applying a gain writes into the gain register and sends to the
// controller.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace talmaro {

class TLVCLayerList;
class TLVCPhysicItem;
class TMatrixGainStatus;
class TdmNetwork;

// Which line panels a frame shows: the input, the output (standard or
// QX403 line gains) or both (crosspoint gains).
enum TGainMode { mIn, mOut, mIn403, mOut403, mInOut };

bool IsInputMode(TGainMode mode);
bool IsOutputMode(TGainMode mode);

// A frame's change: the frame, its input and output lines and the new
// value (crosspoint value or line gain code, bit 7 = phase inverted).
using TOnGainChange = std::function<void(QWidget* sender, int inputLine, int outputLine, int gain)>;

// --- line gain scales ---------------------------------------------------------------

// The slider scale of a line gain: position 0..Positions - 1, each with its
// level and its code (bit 7 of a code is the phase and plays no part here).
struct TLineGainTable {
  int Positions;
  int ZeroPosition;    // the 0 dB position
  bool WholeDecibels;  // QX403: code c is c - 41 dB; standard: the code table

  int Code(int position) const;
  // The first position whose code equals Code AND 127; the 0 dB position
  // for a code not in the table, so the slider never leaves its range.
  int Position(int code) const;
  double Level(int position) const;
  // The level shown for a code: that of Position(Code), as "0.0 ".
  QString Text(int code) const;
  // The position whose level is nearest to Db (the lower one on a tie).
  int Nearest(double db) const;
};

const TLineGainTable& StandardGainTable();
const TLineGainTable& Qx403GainTable();
// The scale of a line frame's mode: QX403 for mIn403 and mOut403.
const TLineGainTable& LineGainTableOf(TGainMode mode);

// "Change All": the code of table To nearest the level that Code has in
// table From, with bit 7 set when Phase.
int MatchLineGainCode(int code, const TLineGainTable& from, const TLineGainTable& to, bool phase);

// --- crosspoint gains ---------------------------------------------------------------

inline constexpr int kCrosspointZeroIndex = 51;
inline constexpr int kCrosspointMaxIndex = 63;

// The value of a crosspoint gain: Index + 128 when the phase is inverted.
// The off index 0 carries no phase flag (128 is not a value).
int CrosspointGainValue(int index, bool phase);

struct TCrosspointGainReading {
  int Index;
  bool Phase;
};
// A value as the gain register holds it: -1 (unknown) reads as 0 dB
// without phase, up to 127 an index, above 128 an index with phase. 128
// (off with the flag) reads as off; an index beyond the table as unknown.
TCrosspointGainReading ReadCrosspointGain(int value);

// --- loading ------------------------------------------------------------------------

// Physical line IOTypes that count as inputs.
bool IsInputIOType(int ioType);

// One row of the layer query of a logic line.
struct TGainLayerRow {
  int CrossLayer = 0;
  int IdPhysicLine = -1;
  int IdKernelLine = -1;
  QString PhysicLineName;
  QString Alias;
  QString SignalTypeName;
  QString LogicLineName;
  int IdHwLogicLine = -1;
  int TdmPos = -1;
  int TdmInPos = -1;
  int IOType = -1;
  bool DoAudioProcess = false;
  int IdLogicLineType = -1;
};

// The title of a layer's line frame, "Layer %d : %s" with its physical
// line's name (the logic line's when it has none): the frames of one line
// differ by their layers.
QString LayerFrameTitle(const TGainLayerRow& row);

// The physical layers of logic input (Input) or output HwLogicLine, in
// cross-layer order; nothing when the book cannot be read (logged).
std::optional<QList<TGainLayerRow>> ReadLineLayers(QSqlDatabase book, int hwLogicLine, bool input);

// The frame a layer gets: a standard or a QX403 line frame.
struct TLineFramePlan {
  TGainLayerRow Row;
  bool Qx403 = false;
};

// The kernel's answer whether a line's gain may change: 0 (with the
// reason), 1 standard, 2 QX403.
using TGainCheck = std::function<int(int idKernelLine, QString& reason)>;

// The frames of a logic line's layers; every layer that cannot be edited
// adds the message "Layer %d : <reason>" instead.
QList<TLineFramePlan> PlanLineFrames(const QList<TGainLayerRow>& rows, bool input, const TGainCheck& check,
                                     QStringList& messages);

struct TCrosspointPair {
  TLVCPhysicItem* Input;
  TLVCPhysicItem* Output;
};
// The layer pairs that get a crosspoint frame: those whose input item
// processes audio or has no known IOType. No list (unknown line, no
// layers, another routing mode) is no pair.
std::vector<TCrosspointPair> CrosspointFramePairs(const TLVCLayerList* pairs);

// --- applying -----------------------------------------------------------------------

// Where a line frame's code goes.
struct TLineGainTarget {
  TGainMode Mode = mIn;
  int InputTdmPos = -1;
  int OutputTdmPos = -1;
  bool InputPossible = false;
  bool OutputNotPossible = false;
};

// Writes gains into the register and sends them (Network null: the
// register only; the link down: neither, the link saying why).
class TGainSender {
 public:
  TGainSender(TMatrixGainStatus& gains, TdmNetwork* network) : gains_(gains), network_(network) {}

  void Crosspoint(int inputTdm, int outputTdm, int value);
  // The input gain of an input frame whose input gain is possible, the
  // output gain of an output frame whose output gain is not refused; false
  // (nothing written) otherwise, and while the link is down.
  bool Line(const TLineGainTarget& target, int code);

 private:
  TMatrixGainStatus& gains_;
  TdmNetwork* network_;
};

}  // namespace talmaro
