/*
 * Draws captions beside a slider, each centred on the place where the handle would stand for its
 * value. The constructor makes one label per mark; PlaceLabels then asks HandleCentre for each
 * position. Placing is repeated when the slider moves, resizes, is shown or changes style or
 * range, and when the scale itself is resized or shown.
 */
#include "ui/SliderScale.h"

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace talmaro {

TSliderScale::TSliderScale(QSlider* slider, std::vector<TMark> marks, QWidget* parent)
    : QWidget(parent), slider_(slider), marks_(std::move(marks)) {
  int height = 0;
  // Labels are added in the order of the marks, and PlaceLabels pairs the two by index.
  for (const TMark& m : marks_) {
    auto* label = new QLabel(m.Text, this);
    label->adjustSize();
    height = std::max(height, label->height());
    labels_.push_back(label);
  }
  setMinimumHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The handle moves with the slider's size and place, and with its range.
  slider_->installEventFilter(this);
  connect(slider_, &QSlider::rangeChanged, this, [this] { PlaceLabels(); });
}

int TSliderScale::HandleCentre(int value) const {
  // The slider's own geometry for the value: its style decides where the
  // handle stands and how wide it is.
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider_->orientation();
  option.maximum = slider_->maximum();
  option.minimum = slider_->minimum();
  option.tickPosition = slider_->tickPosition();
  option.tickInterval = slider_->tickInterval();
  // For a horizontal slider, inversion and right-to-left layout cancel each other out: only one of
  // them turns it round.
  option.upsideDown = slider_->orientation() == Qt::Horizontal
                          ? slider_->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider_->invertedAppearance();
  // The mirroring is already in upsideDown; leaving the direction as right-to-left would let the
  // style apply it again.
  option.direction = Qt::LeftToRight;
  option.sliderPosition = std::clamp(value, slider_->minimum(), slider_->maximum());
  option.sliderValue = option.sliderPosition;
  option.singleStep = slider_->singleStep();
  option.pageStep = slider_->pageStep();
  const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
  // Goes through window coordinates because the two widgets need not be parent and child; they
  // must share one window.
  const QPoint centre = slider_->mapTo(slider_->window(), QPoint(handle.center().x(), 0));
  return mapFrom(window(), centre).x();
}

void TSliderScale::PlaceLabels() {
  // Captions of values close together keep a few pixels apart: a later
  // one moves right of the one before it.
  constexpr int kGap = 3;
  // Starts at minus the gap so that the first caption may stand at 0.
  int end = -kGap;
  for (size_t i = 0; i < labels_.size(); ++i) {
    QLabel* label = labels_[i];
    const int w = label->sizeHint().width();
    // The inner max keeps the upper bound from going below 0 when a caption is wider than the
    // scale. Example: a caption 40 wide at centre 100 takes 80 to 120; the next, 30 wide at centre
    // 120, would start at 105 and moves to 123.
    const int left =
        std::max(std::clamp(HandleCentre(marks_[i].Value) - w / 2, 0, std::max(width() - w, 0)), end + kGap);
    label->setGeometry(left, 0, w, height());
    end = left + w;
  }
}

bool TSliderScale::eventFilter(QObject* watched, QEvent* event) {
  if (watched == slider_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                             event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
    PlaceLabels();
  // The event is only watched; passing on the base class's answer lets the slider handle it as
  // usual.
  return QWidget::eventFilter(watched, event);
}

void TSliderScale::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceLabels();
}

void TSliderScale::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceLabels();
}

}  // namespace talmaro
