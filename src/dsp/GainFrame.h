#pragma once
// What the crosspoint and line gain frames share: the "Input:" and
// "Output:" panels with the line names, the slider with its scale
// captions, the yellow gain label, the "Invert Phase" check box, the mode
// that picks the panels, and the slider polling.
//
// The slider's own change event does nothing: two timers (the short and
// the long send delay, in ms) poll the slider and hand a position that
// differs from the remembered one to PollSlider, so a dragged slider sends
// at most one change per tick and a slider left still sends nothing.

#include <QFrame>
#include <QStringList>
#include <QTimer>

#include "dsp/GainRules.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace talmaro {

class TGainFrame : public QFrame {
 public:
  ~TGainFrame() override;

  TGainMode Mode() const { return mode_; }
  // mOut, mOut403: the output panel alone, at the left edge; mIn, mIn403:
  // the input panel alone; mInOut both.
  void SetMode(TGainMode mode);
  QString InputLineName() const;
  QString OutputLineName() const;
  void SetInputLineName(const QString& name);
  void SetOutputLineName(const QString& name);

  // The remembered slider position: the last one applied or shown.
  int LastPosition() const { return lastPosition_; }

  QFrame* paInput = nullptr;
  QFrame* paOutput = nullptr;
  QLabel* lbInputName = nullptr;
  QLabel* lbOutputName = nullptr;
  QSlider* tbGain = nullptr;
  QLabel* lbGain = nullptr;
  QCheckBox* ckPhase = nullptr;  // "Invert Phase"

 protected:
  // Width: the frame's fixed width, wider only where the line names shown
  // need more; Captions spread evenly under the slider of 0..Maximum.
  TGainFrame(QWidget* owner, int width, int maximum, const QStringList& captions, int shortDelay, int longDelay);

  // A polling tick found the slider at a new position.
  virtual void PollSlider() = 0;
  // Moves the slider and remembers the position.
  void ShowPosition(int position);
  void SetLastPosition(int position) { lastPosition_ = position; }
  // The gain label: Text followed by " db".
  void ShowGainText(const QString& text);

 private:
  void Tick();
  // The fixed width: the designed one, or what the panels shown need.
  void FitWidth();

  int width_;
  TGainMode mode_ = mIn;
  int lastPosition_ = -1;
  QTimer shortTimer_;
  QTimer longTimer_;
};

}  // namespace talmaro
