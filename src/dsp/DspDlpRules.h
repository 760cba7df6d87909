#pragma once
// The DLP editor's rules outside its window: the level curve of up to five
// points with its regions, times and operation level, read from and written
// into the live parameter block (bytes 3..8 and 45..68) and the parameter
// text; editing the curve (new, delete, reset, nudging, dragging) with its
// clamps; the graph's pixel map and the texts of the tables, the axis and
// the region captions.
//
// Levels are relative dB: 0 the top of the range, -60 the bottom, for input
// and output alike. Points are numbered from 1 (the top point); the slot
// after the last point always holds the end point (-60, -60).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

#include "dsp/DspEditorRules.h"

namespace talmaro {

inline constexpr int kDlpMaxPoints = 5;
inline constexpr double kDlpBottom = -60;
// The attack and release edits' ranges in ms.
inline constexpr double kDlpAttackMin = 0.5, kDlpAttackMax = 100;
inline constexpr int kDlpReleaseMin = 10, kDlpReleaseMax = 10000;
// The image the curve is drawn on.
inline constexpr int kDlpImageWidth = 411, kDlpImageHeight = 193;

// Round halves to the even neighbour; to one decimal.
double DlpRound(double v);
double DlpRoundTenth(double v);

// The ratio code of a span from one point down to the next: 0..47 a
// compression (input span : output span), 48..95 an expansion.
int RatioIndex(double inSpan, double outSpan);
// The output of a point from the output of the point below, the input span
// between them and the ratio code of its segment, to one decimal. An
// unknown code counts as 1:1; a result that cannot be computed is 0.
double DlpSegmentOutput(double belowOutput, double inSpan, int ratioCode);

// Nearest table entries; on a tie the higher index wins, 0 when nothing
// is near.
int NearestAttackIndex(double ms);
int NearestGainIndex(double db);
int NearestReleaseIndex(double ms);
// The release table's value in ms (its second half holds seconds).
double ReleaseTimeMs(int index);

// A relative level as the user reads it.
double DisplayLevel(double level, double operationDb);
// An axis label: V + 18, "+" in front when positive.
QString DLPScaleLabel(double v);
// The ratio column's text of a span: output span first, "1:2".
QString DlpRatioText(double inSpan, double outSpan);

// The pixel map of the image.
int DLPInputToPixel(double input);
int DLPOutputToPixel(double output);
int DLPPixelToInput(int x);
int DLPPixelToOutput(int y);

class TDlpCurve {
 public:
  // A fresh editor: the reset curve, operation level 0, transition 1,
  // the times at the edits' minimum, off.
  TDlpCurve();

  int Count() const { return count_; }
  // Slots 1..6 (the end point at Count() + 1).
  double Input(int i) const { return in_[Slot(i)]; }
  double Output(int i) const { return out_[Slot(i)]; }
  int Selected() const { return selected_; }
  int Transition() const { return transition_; }
  int OperationIndex() const { return operation_; }
  double OperationDb() const;

  // The times of the edits: the upper region's (points above the
  // transition point) and the lower region's.
  double UpperAttackMs = kDlpAttackMin, LowerAttackMs = kDlpAttackMin;
  int UpperReleaseMs = kDlpReleaseMin, LowerReleaseMs = kDlpReleaseMin;
  bool On = false;

  // The table indexes the last block read held for the regions.
  int UpperReleaseIndex = 0, LowerAttackIndex = 0, UpperAttackIndex = 0, LowerReleaseIndex = 0;

  // ---- the block and the text ----
  // The points from a block; false (and the curve reset) when no segment
  // is enabled. Level bytes outside 0..60 are taken as the nearest end.
  bool ReadCurve(const TDspBlockBytes& block);
  // The region times and the transition point from a block.
  void ReadTimes(const TDspBlockBytes& block);
  // ReadCurve, then the operation index, the region times and the switch;
  // a block with nothing enabled leaves them as they are.
  void LoadFromStream(const TDspBlockBytes& block);
  // The times the last read found, into the edit values.
  void ShowTimes();
  // The curve, times and operation index into bytes 4..8 and 45..68; the
  // on byte is left alone.
  void WriteStream(TDspBlockBytes& block) const;
  // The parameter text of the curve, and loading one (the switch off).
  QByteArray SettingsText() const;
  void LoadSettingsText(QByteArrayView hex);

  // ---- editing ----
  void ResetCurve();
  bool CanAdd() const;
  bool CanDelete() const { return selected_ > 1; }
  // Each answers whether the curve changed.
  bool AddPoint();
  bool DeletePoint();
  bool SelectPoint(int i);
  double ClampInput(int k, double x) const;
  double ClampOutput(int k, double step, double y) const;
  bool RaiseSelectedPoint();
  bool LowerSelectedPoint();
  bool MovePointRight();
  bool MovePointLeft();
  // Point K to the clamped position; true when no clamping was needed (the
  // drop would be accepted).
  bool SetPoint(int k, double x, double y, double step);
  // The point whose mark is within 3 pixels, never the last point; 0 when
  // none.
  int PointAt(int x, int y) const;
  // Dragging point K to pixel (X, Y): whole dB, point 1 pinned to the
  // border; true when the drop would be accepted.
  bool DragTo(int k, int x, int y);
  // Alt with Key (a Qt key code): digits select, Delete and Insert delete
  // and add, the arrows nudge. True when the key meant something.
  bool AltKey(int key);

  // ---- operation level and transition ----
  void SetOperationIndex(int index);
  // The nearest operation level of the gain table.
  void SetOperationLevel(double db);
  void SetTransition(int point);
  // "Down" moves the transition point one point lower (a higher number).
  bool TransitionDown();
  bool TransitionUp();

  // ---- texts ----
  double Display(double level) const { return DisplayLevel(level, OperationDb()); }
  QString TransitionText() const;
  QString UpperRegionCaption() const;
  QString LowerRegionCaption() const;
  // The axis labels: 0 the shared corner, 1..6 every 10 dB further down.
  QString ScaleLabel(int k) const;
  // Row R (1..5) of the points table, empty beyond the count.
  QString PointName(int r) const;
  QString PointInputText(int r) const;
  QString PointOutputText(int r) const;
  // Row R (1..5) of the ratio table: the span from point R to R + 1.
  QString RatioText(int r) const;

 private:
  static size_t Slot(int i);
  // The selected point's output or input moved through its clamp.
  bool NudgeOutput(double delta);
  bool NudgeInput(double delta);
  void ClampTransition();

  int count_ = 2;
  std::array<double, 8> in_{};
  std::array<double, 8> out_{};
  int selected_ = 1;
  int transition_ = 1;
  int operation_ = 0;
};

}  // namespace talmaro
