#pragma once
// What the four VU frames share: the logic line they show (not owned), one
// meter per physical line placed side by side on paMain, the demonstration
// timer (made only in demo mode, started by StartDemo) and the ActivePaintZero
// flag passed to the meters. Each frame gives its own geometry and
// precision (TVuFrameStyle); the windows own the frames and register the
// frames' physical lines in the level index.

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QTimer>

#include "control/views/dsVuMeter.h"

namespace talmaro {

class TVuMeterLogicLine;

// The sizes and settings that tell the frames apart.
struct TVuFrameStyle {
  int First;     // left of the first meter, less 3
  int Step;      // distance between meters
  int MaxValue;  // meters' full scale
  TVuPrecission TypePrecission;
  bool Precission;  // dBu formula of the captions
  QSize Picture;    // the lit meter picture; its height is the meters' height
  int Margin;       // paMain reaches the last meter's Left + Margin
  int DemoBase;     // demo value = random 0-31 + DemoBase, peak 5 more
};

// The lit picture of a meter: coloured segments, green below, amber and red
// at the top, with dark gaps.
QImage VuMeterPicture(QSize size);
// A border plate of the frames.
QImage VuBorderPicture(QSize size);

class TVuFrameBase : public QFrame {
  Q_OBJECT
 public:
  ~TVuFrameBase() override;

  TVuMeterLogicLine& Line() const { return *line_; }
  const QList<TdsVuMeter*>& Meters() const { return meters_; }
  const TVuFrameStyle& Style() const { return style_; }

  // Seeds the random levels and starts the demonstration (demo mode only).
  void StartDemo();
  bool DemoRunning() const { return demo_ && demo_->isActive(); }
  bool Offline() const { return demo_ != nullptr; }
  // One tick of the demonstration: random levels on every meter.
  void DemoTick();

  void SetActivePaintZero(bool on);
  bool ActivePaintZero() const { return activePaintZero_; }

  QLabel* lb = nullptr;  // the caption: DisplayText, or Name when that is empty
  QWidget* paMain = nullptr;

 protected:
  TVuFrameBase(TVuMeterLogicLine& line, bool demo, const TVuFrameStyle& style, QWidget* parent);
  // For the frames' constructors, once the scale is placed: one meter per
  // physical line at First + Step x i + 3, top at scaleTop - 4; paMain
  // widened to the last meter's Left + Margin. Precision frames pass their
  // labels as captions.
  void BuildMeters(int scaleTop, QLabel* peakCaption, QLabel* gainCaption);
  // A border image child.
  static QLabel* Plate(QWidget* parent, const QString& name, const QRect& at);

 private:
  TVuMeterLogicLine* line_;
  TVuFrameStyle style_;
  QTimer* demo_ = nullptr;
  bool activePaintZero_ = false;
  QList<TdsVuMeter*> meters_;
};

}  // namespace talmaro
