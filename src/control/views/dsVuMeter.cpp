/*
 * Draws a level meter by blacking out parts of a fully lit picture. New levels pass through the
 * peak and value rules, which also write the captions, and then mark the picture stale; the next
 * paint renders it once into work_, starting from a fresh copy of base_. Each call of SetLevels
 * also arms the idle reset when that is switched on.
 */
#include "control/views/dsVuMeter.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/views/VuIdleReset.h"

namespace talmaro {

namespace {

// Round to nearest, halves to even (the default rounding mode).
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// A full scale of 0 or less would divide by zero: it draws as 1.
int Scale(int maxValue) { return maxValue > 0 ? maxValue : 1; }

// Fills the rows (or columns) from..to, excluding to; nothing when empty.
void FillRows(QPainter& p, int from, int to, int width) {
  // A level above full scale gives a negative row, so the start is cut to the edge.
  from = std::max(from, 0);
  if (to > from) p.fillRect(0, from, width, to - from, Qt::black);
}

void FillColumns(QPainter& p, int from, int to, int height) {
  from = std::max(from, 0);
  if (to > from) p.fillRect(from, 0, to - from, height, Qt::black);
}

}  // namespace

// With full scale 36 and height 38, level 36 gives row 1, level 10 row 27 and level 0 row 37, the
// last one.
int VuLevelY(int v, int maxValue, int height) {
  const int m = Scale(maxValue);
  return RoundEven(static_cast<double>(m - v) / m * (height - 2)) + 1;
}

int VuLevelX(int v, int maxValue, int width) {
  const int m = Scale(maxValue);
  return RoundEven(static_cast<double>(m - v) / m * (width - 2)) + 1;
}

float LevelToDb(int level, bool precission) {
  const float v = static_cast<float>(level);
  if (precission) return 0.5f * v - 80.0f;
  // Both standard formulas give 5.55 at level 30, so the scale has no jump there.
  if (level <= 30) return 0.6f * v - 12.45f;
  return 1.2f * (v - 30.0f) + 5.55f;
}

QString LevelToDbText(int level, bool precission) {
  return QString::number(static_cast<double>(LevelToDb(level, precission)), 'g', 15);
}

// Qt no longer clears the background, so paintEvent has to cover the whole widget.
TdsVuMeter::TdsVuMeter(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

TdsVuMeter::~TdsVuMeter() {
  destroying_ = true;
  TVuIdleReset::Instance().Disarm(*this);
}

void TdsVuMeter::SetLevels(int value, int peak) {
  if (destroying_) return;
  if (peak != peak_ || value != value_) {
    // The peak goes first, so that a value above it wins: value 10 with peak 8 ends as 10 and 10,
    // while the other order would end as 8 and 8. Both setters only ask for a repaint, so
    // RequestRender is needed to have the picture redrawn.
    SetPeak(peak);
    SetValue(value);
    RequestRender();
  }
  ArmIdleReset();
}

// Sets the fields directly, past the peak and value rules: the captions keep their texts and
// highestPeak_ stays.
void TdsVuMeter::ResetLevels() {
  peak_ = 0;
  value_ = 0;
  RequestRender();
}

void TdsVuMeter::Caption(QLabel* label, int level) const { label->setText(LevelToDbText(level, Precission)); }

void TdsVuMeter::SetPeak(int peak) {
  if (peakCaption_ && std::abs(value_ - peak) > 1 && (peak > highestPeak_ || highestPeak_ == 0)) {
    Caption(peakCaption_, peak);
    highestPeak_ = peak;
  }
  peak_ = peak;
  if (peak < value_) value_ = peak;
  update();
}

void TdsVuMeter::SetPeakNO(int peak) {
  if (peakCaption_ && (peak > highestPeak_ || highestPeak_ == 0)) {
    Caption(peakCaption_, peak);
    highestPeak_ = peak;
  }
  peak_ = peak;
  if (peak < value_) value_ = peak;
}

void TdsVuMeter::SetValue(int value) {
  const int old = value_;
  value_ = value;
  if (value > peak_) peak_ = value;
  if (gainCaption_ && std::abs(old - value) > 1) Caption(gainCaption_, value);
  update();
}

void TdsVuMeter::SetValueNO(int value) {
  value_ = value;
  if (value > peak_) peak_ = value;
  if (gainCaption_) Caption(gainCaption_, value);
}

void TdsVuMeter::SetMaxValue(int maxValue) {
  maxValue_ = maxValue;
  update();
}

void TdsVuMeter::SetGain(int gain) {
  gain_ = gain;
  update();
}

void TdsVuMeter::SetKind(TVuKind kind) {
  kind_ = kind;
  RequestRender();
}

void TdsVuMeter::SetBaseBitmap(const QImage& bitmap) {
  if (bitmap.isNull()) {
    base_ = QImage();
    if (work_.isNull()) work_ = QImage(size(), QImage::Format_RGB32);
    work_.fill(blackBrush_ ? Qt::black : Qt::white);
  } else {
    base_ = bitmap.convertToFormat(QImage::Format_RGB32);
    work_ = base_.copy();
    setFixedSize(base_.size());
  }
  // The picture just set is shown as it is, without levels, until the next RequestRender.
  stale_ = false;
  update();
}

void TdsVuMeter::RequestRender() {
  stale_ = true;
  update();
}

const QImage& TdsVuMeter::Picture() {
  if (stale_) Render();
  return work_;
}

void TdsVuMeter::Render() {
  // stale_ stays set here, so the render is made up for at the first Picture call after the lock
  // is gone.
  if (locked_) return;
  locked_ = true;
  stale_ = false;
  if (!base_.isNull()) work_ = base_.copy();
  blackBrush_ = true;
  if (work_.isNull()) {
    locked_ = false;
    return;
  }
  const int h = height();
  const int w = width();
  // Levels below zero draw as zero, so that the last row (or column) at
  // the start edge stays lit as for level 0.
  const int p = std::max(peak_ + gain_, 0);
  const int v = std::max(value_ + gain_, 0);
  // q is the level just below the peak, which leaves one level lit as the peak mark. With value
  // and peak equal, q equals v and the second fill is empty.
  const int q = peak_ == value_ ? p : std::max(p - 1, 0);
  {
    QPainter painter(&work_);
    if (kind_ == vuVertical) {
      // Inverted or not, a vertical meter grows upwards.
      FillRows(painter, 0, VuLevelY(p, maxValue_, h), w);
      // With full scale 36, height 38, peak 20 and value 10, rows 0 to 16 and 18 to 26 turn black;
      // row 17 is the peak mark and rows 27 to 37 the level.
      FillRows(painter, VuLevelY(q, maxValue_, h), VuLevelY(v, maxValue_, h), w);
    } else if (!inverted_) {
      FillColumns(painter, std::max(w - VuLevelX(p, maxValue_, w), 0), w, h);
      FillColumns(painter, w - VuLevelX(v, maxValue_, w), w - VuLevelX(q, maxValue_, w), h);
    } else {
      FillColumns(painter, 0, VuLevelX(p, maxValue_, w), h);
      FillColumns(painter, VuLevelX(q, maxValue_, w), VuLevelX(v, maxValue_, w), h);
    }
  }
  locked_ = false;
}

void TdsVuMeter::ArmIdleReset() {
  if (!activePaintZero_) return;
  TVuIdleReset::Instance().Arm(*this, TimeDelay);
}

void TdsVuMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& picture = Picture();
  if (picture.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(0, 0, picture);
}

}  // namespace talmaro
