/*
 * Stores the values the DSP graphs are to show and requests a repaint after each change. Some
 * setters clamp first; all of them end in Redraw. To count a batch as one drawing, make the graph
 * inactive, set the values, then make it active.
 */
#include "dsp/DspGraphs.h"

#include <algorithm>

namespace talmaro {

TDspGraph::TDspGraph(QWidget* parent) : QWidget(parent) {
  setMinimumSize(240, 140);
  // Makes Qt fill the widget with the palette's Window colour, set to black below; a child widget
  // does not do so by default.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
}

void TDspGraph::SetActive(bool active) {
  // Stored before Redraw, which reads it, so the activating call itself counts a drawing.
  active_ = active;
  if (active) Redraw();
}

void TDspGraph::Redraw() {
  if (active_) ++curveDraws_;
  // Requested even when inactive; Qt merges repeated requests into one paint.
  update();
}

TzolCompressor::TzolCompressor(QWidget* parent) : TDspGraph(parent) {}

void TzolCompressor::SetThreshold(int db) {
  threshold_ = std::clamp(db, -42, 22);
  Redraw();
}

void TzolCompressor::SetRatio(double ratio) {
  ratio_ = std::clamp(ratio, 1.0, 50.0);
  Redraw();
}

void TzolCompressor::SetGain(double db) {
  gain_ = std::clamp(db, 0.0, 40.0);
  Redraw();
}

TzolEQ::TzolEQ(QWidget* parent) : TDspGraph(parent) {}

void TzolEQ::SetBandFreq(int band, int hz) {
  // A band outside 0..3 goes to the nearest end band.
  bands_[Index(band)].Freq = hz;
  Redraw();
}

void TzolEQ::SetBandGain(int band, double db) {
  bands_[Index(band)].Gain = db;
  Redraw();
}

void TzolEQ::SetBandQ(int band, double q) {
  bands_[Index(band)].Q = q;
  Redraw();
}

TzolFilter::TzolFilter(QWidget* parent) : TDspGraph(parent) {}

void TzolFilter::SetViewHighPass(bool view) {
  viewHigh_ = view;
  Redraw();
}

void TzolFilter::SetViewLowPass(bool view) {
  viewLow_ = view;
  Redraw();
}

void TzolFilter::SetHighFreq(int hz) {
  highFreq_ = std::clamp(hz, 20, 1000);
  Redraw();
}

void TzolFilter::SetLowFreq(int hz) {
  lowFreq_ = std::max(hz, 1000);
  Redraw();
}

}  // namespace talmaro
