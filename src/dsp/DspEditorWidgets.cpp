/*
 * Builds the controls of the DSP editors and copies bytes into the live stream. The wheel and
 * slider builders fill one grid column, with the caption in row 0, the control in row 1 and the
 * read-out in row 2, and keep the read-out in step through a signal connection. The switch builder
 * leaves placement to the caller.
 */
#include "dsp/DspEditorWidgets.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"

namespace talmaro {

namespace {

QLabel* Caption(QGridLayout* grid, int col, const QString& text) {
  // Created without a parent: the grid hands the label to the widget it lays out, which then owns
  // it.
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  grid->addWidget(label, 0, col);
  return label;
}

}  // namespace

QDial* AddWheel(QGridLayout* grid, int col, const char* name, const QString& caption, TControlRange range,
                std::function<QString(int)> text, QLabel** valueLabel) {
  Caption(grid, col, caption);
  auto* dial = new QDial;
  dial->setObjectName(QLatin1String(name));
  dial->setRange(range.Min, range.Max);
  dial->setNotchesVisible(true);
  dial->setWrapping(false);
  dial->setFixedSize(72, 72);
  grid->addWidget(dial, 1, col, Qt::AlignCenter);
  auto* label = new QLabel;
  label->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
  label->setAlignment(Qt::AlignCenter);
  grid->addWidget(label, 2, col);
  // setRange ran before the connection and may already have moved the value, say to 1 for a range
  // of 1 to 55, so the first text is fetched by hand. Text must not be empty, and whatever it uses
  // must already exist.
  label->setText(text(dial->value()));
  QObject::connect(dial, &QDial::valueChanged, label, [label, text](int v) { label->setText(text(v)); });
  if (valueLabel) *valueLabel = label;
  return dial;
}

QSlider* AddSlider(QGridLayout* grid, int col, const char* name, const QString& caption, TControlRange range,
                   QProgressBar** gauge) {
  Caption(grid, col, caption);
  auto* slider = new QSlider(Qt::Vertical);
  slider->setObjectName(QLatin1String(name));
  slider->setRange(range.Min, range.Max);
  slider->setMinimumHeight(72);
  grid->addWidget(slider, 1, col, Qt::AlignCenter);
  auto* bar = new QProgressBar;
  bar->setObjectName(QLatin1String(name) + QStringLiteral("Gauge"));
  // Maximum and value are both scaled by five: a range up to 20 gives a gauge up to 100, and
  // position 12 shows 60.
  bar->setRange(0, 5 * range.Max);
  bar->setValue(5 * slider->value());
  grid->addWidget(bar, 2, col);
  QObject::connect(slider, &QSlider::valueChanged, bar, [bar](int v) { bar->setValue(5 * v); });
  if (gauge) *gauge = bar;
  return slider;
}

QCheckBox* AddSwitch(QWidget* parent, const char* name, QLabel** stateLabel, const QString& onText) {
  auto* box = new QCheckBox(Translate(QStringLiteral("On")), parent);
  box->setObjectName(QLatin1String(name));
  // A new box is unchecked and toggled fires only on a change, so the label has to start as OFF.
  auto* state = new QLabel(QStringLiteral("OFF"), parent);
  state->setObjectName(QStringLiteral("MMSt"));
  QObject::connect(box, &QCheckBox::toggled, state,
                   [state, onText](bool on) { state->setText(on ? onText : QStringLiteral("OFF")); });
  if (stateLabel) *stateLabel = state;
  return box;
}

void StoreBlockRange(TDSPStream& stream, const TDspBlockBytes& bytes, int first, int last) {
  // Last is included, and both ends must lie in 0..68 because the array index is unchecked.
  for (int i = first; i <= last; ++i) stream.SetByte(i, bytes[static_cast<size_t>(i)]);
}

}  // namespace talmaro
