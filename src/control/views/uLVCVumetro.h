#pragma once
// The VU frame of the active VU window and of the floating VU window: a
// caption that selects the frame when clicked, one standard meter per
// physical line of its logic line beside a printed scale, and border images
// around them. Frames of one row join: all but the first hide their left
// border.

#include "control/views/VuFrameBase.h"

namespace talmaro {

class TdsVUScale;

class TfrVumetro : public TVuFrameBase {
  Q_OBJECT
 public:
  static constexpr int BorderSize = 8;
  static constexpr int DesignedMainWidth = 93;
  static constexpr int MainHeight = 178;

  TfrVumetro(TVuMeterLogicLine& line, bool demo, QWidget* parent = nullptr);

  // A click on the caption toggles the selection (caption grey while
  // selected).
  void lbClick();
  bool IsSelected() const;
  void Unselect();
  // Joining frames in a row: the left border hidden (the bottom border
  // reaching one border width to the left, under the previous frame's right
  // border) or shown again.
  void HideLeftBorder();
  void ShowLeftBorder();

  QImage ImgInput;  // the lit meter pictures (10 x 145, 11 x 145)
  QImage ImgOutput;
  QLabel* ImgLeft = nullptr;
  QLabel* ImgRight = nullptr;
  QLabel* ImgBottom = nullptr;
  TdsVUScale* dsVUScale1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetCaptionColour(const QColor& colour);
  bool selected_ = false;
};

}  // namespace talmaro
