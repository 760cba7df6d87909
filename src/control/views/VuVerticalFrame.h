#pragma once
// What the three frames of the VU meters and status view share ("Standard",
// "Medium", "Big"): a text line under the frame, a horizontal offset that
// moves the frame's parts right (the frame grows by twice the offset), and
// the border layout. The precision frames (Medium, Big) add a precision
// legend and the labels of the highest peak and the level in dBu.

#include "control/views/VuFrameBase.h"

namespace talmaro {

class TdsVUPrecisionScale;

struct TVuVerticalLayout {
  int MainWidth;   // paMain as designed
  int MainHeight;  // paMain and the side borders
  int ScaleTop;    // the legend's top; meters start 4 above
  int ScaleWidth;
};

class TVuVerticalFrame : public TVuFrameBase {
  Q_OBJECT
 public:
  static constexpr int BorderSize = 8;

  int Offset() const { return offset_; }
  // The name under the meter in Font; the frame widens where the name
  // needs it (FitText).
  void SetTextFont(const QFont& font);

  QLabel* lbText = nullptr;
  QLabel* ImgLeft = nullptr;
  QLabel* ImgRight = nullptr;
  QLabel* imgbottom = nullptr;
  QWidget* paVumeter = nullptr;  // precision frames: holds borders, text and paMain
  // Precision frames only.
  TdsVUPrecisionScale* dsVUPRecisionScale1 = nullptr;
  QWidget* paLabel = nullptr;
  QLabel* lblPm = nullptr;
  QLabel* lbldBu = nullptr;
  QWidget* paValue = nullptr;
  QLabel* lblPeak = nullptr;
  QLabel* lblGain = nullptr;

 protected:
  TVuVerticalFrame(TVuMeterLogicLine& line, const QString& text, int offset, bool demo, const TVuFrameStyle& style,
                   const TVuVerticalLayout& layout, bool precision, QWidget* parent);
  // The legend of a standard frame (precision frames make theirs).
  QWidget* scale_ = nullptr;

 private:
  // The name under the meter as high as its font's line and as wide as its
  // text or the meter with its offsets, the meter in the middle.
  void FitText();

  int offset_;
};

}  // namespace talmaro
