/*
 * Builds the widgets shared by the gain frames and turns slider movement into PollSlider calls.
 * Both timers run the same Tick, which compares the slider with lastPosition_ and calls the
 * derived class only when they differ. Derived classes therefore have to keep the remembered
 * position up to date, through ShowPosition or SetLastPosition. Changing the mode or a line name
 * also recomputes the fixed width.
 */
#include "dsp/GainFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"

namespace talmaro {

namespace {

// A line panel: its caption and the line name.
QFrame* LinePanel(QWidget* parent, const char* name, const QString& caption, QLabel*& lineName) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(new QLabel(caption, panel));
  lineName = new QLabel(panel);
  QFont bold = lineName->font();
  bold.setBold(true);
  lineName->setFont(bold);
  row->addWidget(lineName, 1);
  return panel;
}

}  // namespace

TGainFrame::TGainFrame(QWidget* owner, int width, int maximum, const QStringList& captions, int shortDelay,
                       int longDelay)
    : QFrame(owner), width_(width) {
  setFrameShape(QFrame::Box);
  setFixedWidth(width);
  paInput = LinePanel(this, "paInput", Translate(QStringLiteral("Input:")), lbInputName);
  paOutput = LinePanel(this, "paOutput", Translate(QStringLiteral("Output:")), lbOutputName);

  tbGain = new QSlider(Qt::Horizontal, this);
  tbGain->setObjectName(QStringLiteral("tbGain"));
  tbGain->setRange(0, maximum);
  tbGain->setTickPosition(QSlider::TicksBelow);
  auto* scale = new QHBoxLayout;
  for (int i = 0; i < captions.size(); ++i) {
    // Stretch goes only between captions, so the first sits at the left end of the scale and the
    // last at the right.
    if (i > 0) scale->addStretch(1);
    scale->addWidget(new QLabel(captions[i], this));
  }

  lbGain = new QLabel(this);
  lbGain->setObjectName(QStringLiteral("lbGain"));
  // A label does not paint its Window colour by itself; without this the yellow would not show.
  lbGain->setAutoFillBackground(true);
  QPalette yellow = lbGain->palette();
  yellow.setColor(QPalette::Window, Qt::yellow);
  yellow.setColor(QPalette::WindowText, Qt::black);
  lbGain->setPalette(yellow);
  lbGain->setMinimumWidth(70);
  lbGain->setAlignment(Qt::AlignCenter);
  ckPhase = new QCheckBox(Translate(QStringLiteral("Invert Phase")), this);
  ckPhase->setObjectName(QStringLiteral("ckPhase"));

  auto* panels = new QHBoxLayout;
  panels->addWidget(paInput);
  panels->addWidget(paOutput);
  panels->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lbGain);
  bottom->addStretch(1);
  bottom->addWidget(ckPhase);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panels);
  layout->addWidget(tbGain);
  layout->addLayout(scale);
  layout->addLayout(bottom);

  for (QTimer* timer : {&shortTimer_, &longTimer_}) connect(timer, &QTimer::timeout, this, [this] { Tick(); });
  // Timeouts arrive through the event loop, so normally the derived constructor has finished
  // before the first tick. It should show a position by then: lastPosition_ starts at -1, which no
  // slider value equals, and the first tick would report a change.
  shortTimer_.start(shortDelay);
  longTimer_.start(longDelay);
}

// The derived part is already destroyed here, so no tick may reach PollSlider any more.
TGainFrame::~TGainFrame() {
  shortTimer_.stop();
  longTimer_.stop();
}

void TGainFrame::SetMode(TGainMode mode) {
  mode_ = mode;
  paInput->setVisible(mode == mIn || mode == mIn403 || mode == mInOut);
  paOutput->setVisible(mode == mOut || mode == mOut403 || mode == mInOut);
  FitWidth();
}

void TGainFrame::FitWidth() {
  // The panels' names may have just changed: their room, and that of the
  // rows holding them, is asked anew.
  for (QWidget* panel : {static_cast<QWidget*>(paInput), static_cast<QWidget*>(paOutput)}) {
    // Layouts cache their size hints. They are cleared from the inside out, panels, then rows,
    // then the frame's own layout, so that minimumSizeHint below measures the current names.
    panel->layout()->invalidate();
    panel->updateGeometry();
  }
  for (int i = 0; i < layout()->count(); ++i)
    if (QLayout* row = layout()->itemAt(i)->layout()) row->invalidate();
  layout()->invalidate();
  // The constructor's width is the lower limit, so the frame shrinks back to it when a long name
  // is replaced by a short one.
  setFixedWidth(std::max(width_, minimumSizeHint().width()));
}

QString TGainFrame::InputLineName() const { return lbInputName->text(); }

QString TGainFrame::OutputLineName() const { return lbOutputName->text(); }

void TGainFrame::SetInputLineName(const QString& name) {
  lbInputName->setText(name);
  FitWidth();
}

void TGainFrame::SetOutputLineName(const QString& name) {
  lbOutputName->setText(name);
  FitWidth();
}

void TGainFrame::ShowPosition(int position) {
  tbGain->setValue(position);
  // The value is read back because the slider limits it to its range. With a maximum of 63,
  // showing 70 leaves the slider at 63; remembering 70 would make the next tick see a change
  // nobody made.
  lastPosition_ = tbGain->value();
}

void TGainFrame::ShowGainText(const QString& text) { lbGain->setText(text + QStringLiteral(" db")); }

void TGainFrame::Tick() {
  // PollSlider has to remember the new position, otherwise each following tick of either timer
  // calls it again for the same value.
  if (tbGain->value() != lastPosition_) PollSlider();
}

}  // namespace talmaro
