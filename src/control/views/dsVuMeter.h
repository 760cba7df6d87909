#pragma once
// The level-meter control of every VU display: one control shows the level
// and the peak of one physical line. Its picture is the fully lit meter
// (BaseBitmap) with what lies above the level blacked out; the peak shows as
// a one-level mark. The control has no ballistics: it shows exactly what it
// is given (the controller sends the peak with every level). It can write
// the level and the peak as dBu text into two labels, and it falls back to
// zero by itself when levels stop (ActivePaintZero), through the one idle
// timer of the program (TVuIdleReset), on the UI thread.
//
// Levels only mark the picture stale and ask for an update: a burst of
// levels costs one render and one paint.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "control/views/udmVuMeters.h"

namespace talmaro {

enum TVuKind { vuVertical, vuHorizontal };

// Level geometry of a meter of full scale M, height H and width W (round to
// nearest, halves to even): the row of level v counted from the top edge,
// and the length of the unlit part beyond level v (from the right edge of a
// normal meter, from the left edge of an inverted one).
int VuLevelY(int v, int maxValue, int height);
int VuLevelX(int v, int maxValue, int width);

// dBu of a level: 0.5 v - 80 for precision meters; else 0.6 v - 12.45 up to
// 30 and 1.2 (v - 30) + 5.55 from 31 on. Computed in single precision.
float LevelToDb(int level, bool precission);
// The same as general float text of up to 15 significant digits.
QString LevelToDbText(int level, bool precission);

class TdsVuMeter : public QWidget, public TVuLevelMeter {
  Q_OBJECT
 public:
  explicit TdsVuMeter(QWidget* parent = nullptr);
  // Leaves the idle timer; levels given from now on are ignored.
  ~TdsVuMeter() override;

  // TVuLevelMeter: the one call of the level path and of the demo
  // animation. Renders when the value or the peak changed, and in every
  // case arms the idle reset, so that repeated levels keep the meter up.
  void SetLevels(int value, int peak) override;
  TVuPrecission TypePrecission() const override { return typePrecission_; }
  void SetHint(const QString& hint) override { setToolTip(hint); }

  // Peak and value to 0, rendered.
  void ResetLevels();

  // Render guard: while set, a render is skipped.
  bool Locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }

  int Peak() const { return peak_; }
  // The peak rules: the peak caption takes the text of a peak that is more
  // than one level away from the value and above the highest peak shown;
  // the value follows a lower peak down. Repaints.
  void SetPeak(int peak);
  // Same without the distance condition and without repaint.
  void SetPeakNO(int peak);
  int Value() const { return value_; }
  // The value rules: the peak follows a higher value up; the gain caption
  // takes the text of a value more than one level away from the last.
  void SetValue(int value);
  // Same with the caption set whenever there is one; no repaint.
  void SetValueNO(int value);

  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int maxValue);
  // Added to level and peak when drawing (not to the captions).
  int Gain() const { return gain_; }
  void SetGain(int gain);
  // The fully lit meter; the control takes its size. A null image drops it:
  // renders then no longer restore a lit picture.
  const QImage& BaseBitmap() const { return base_; }
  void SetBaseBitmap(const QImage& bitmap);
  TVuKind Kind() const { return kind_; }
  void SetKind(TVuKind kind);
  // Silence in milliseconds before the idle reset.
  int TimeDelay = 3000;
  bool ActivePaintZero() const { return activePaintZero_; }
  void SetActivePaintZero(bool on) { activePaintZero_ = on; }
  QLabel* PeakCaption() const { return peakCaption_; }
  void SetPeakCaption(QLabel* label) { peakCaption_ = label; }
  QLabel* GainCaption() const { return gainCaption_; }
  void SetGainCaption(QLabel* label) { gainCaption_ = label; }
  // Selects the dBu formula of the captions.
  bool Precission = false;
  // Horizontal meters grow from the right edge.
  bool Inverted() const { return inverted_; }
  void SetInverted(bool inverted) { inverted_ = inverted; }
  // Read by the level path to scale raw levels.
  void SetTypePrecission(TVuPrecission precision) { typePrecission_ = precision; }

  // The picture as shown, rendered first when levels changed since.
  const QImage& Picture();
  // The highest peak written to the peak caption (0: none yet).
  int HighestPeakShown() const { return highestPeak_; }
  // Whether the idle reset is armed.
  bool IdleArmed() const { return idleArmed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class TVuIdleReset;
  void RequestRender();
  void Render();
  void ArmIdleReset();
  void Caption(QLabel* label, int level) const;

  bool locked_ = false;
  int peak_ = 0;
  int value_ = 0;
  int maxValue_ = 36;
  int gain_ = 0;
  QImage base_;
  QImage work_;
  TVuKind kind_ = vuVertical;
  bool activePaintZero_ = false;
  QPointer<QLabel> peakCaption_;
  QPointer<QLabel> gainCaption_;
  bool inverted_ = false;
  TVuPrecission typePrecission_ = vpLowPrecision;
  int highestPeak_ = 0;
  bool destroying_ = false;
  bool stale_ = false;
  bool blackBrush_ = false;
  // Idle reset state, kept by TVuIdleReset.
  bool idleArmed_ = false;
  qint64 idleDeadline_ = 0;
};

}  // namespace talmaro
