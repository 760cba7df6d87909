/*
 * Draws the meter pictures and builds the part common to the VU frames. A derived constructor
 * creates lb and paMain, then calls BuildMeters, which makes a meter per physical line and stores
 * it both in that line and in meters_. The demonstration timer and SetActivePaintZero later reach
 * the meters through meters_.
 */
#include "control/views/VuFrameBase.h"

#include <QPainter>
#include <QRandomGenerator>

#include "control/views/udmVuMeters.h"

namespace talmaro {

QImage VuMeterPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter p(&picture);
  const int h = size.height();
  // Bars of two rows with a dark row between; one that would not fit whole is left out. Height 10
  // gives bars at 0, 3 and 6.
  for (int y = 0; y + 1 < h; y += 3) {
    const double fromTop = static_cast<double>(y) / h;
    // At height 100 the bars from 0 to 12 are red, 15 to 27 amber, and from 30 down green.
    const QColor c = fromTop < 0.15 ? QColor(230, 30, 30) : fromTop < 0.3 ? QColor(240, 190, 20) : QColor(40, 210, 60);
    p.fillRect(1, y, size.width() - 2, 2, c);
  }
  return picture;
}

QImage VuBorderPicture(QSize size) {
  QImage plate(size, QImage::Format_RGB32);
  plate.fill(QColor(70, 70, 70));
  QPainter p(&plate);
  p.setPen(QColor(110, 110, 110));
  // The outline is drawn one pixel beyond the given width and height, hence the 1 less.
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  return plate;
}

TVuFrameBase::TVuFrameBase(TVuMeterLogicLine& line, bool demo, const TVuFrameStyle& style, QWidget* parent)
    : QFrame(parent), line_(&line), style_(style) {
  // A child widget paints its palette's Window colour only with this set.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  if (demo) {
    demo_ = new QTimer(this);
    demo_->setInterval(100);
    connect(demo_, &QTimer::timeout, this, &TVuFrameBase::DemoTick);
  }
}

TVuFrameBase::~TVuFrameBase() {
  if (demo_) demo_->stop();
  setObjectName(QString());
}

QLabel* TVuFrameBase::Plate(QWidget* parent, const QString& name, const QRect& at) {
  auto* plate = new QLabel(parent);
  plate->setObjectName(name);
  plate->setGeometry(at);
  plate->setPixmap(QPixmap::fromImage(VuBorderPicture(at.size())));
  plate->setScaledContents(true);
  return plate;
}

void TVuFrameBase::BuildMeters(int scaleTop, QLabel* peakCaption, QLabel* gainCaption) {
  lb->setText(line_->DisplayText.isEmpty() ? line_->Name : line_->DisplayText);
  const QImage picture = VuMeterPicture(style_.Picture);
  for (int i = 0; i < line_->PhysicLines.Count(); ++i) {
    TVuMeterPhysicLine* physic = line_->PhysicLines.GetItem(i);
    auto* meter = new TdsVuMeter(paMain);
    physic->Meter = meter;
    meter->SetBaseBitmap(picture);
    meter->SetKind(vuVertical);
    // With First 10 and Step 20 the meters stand at 13, 33 and 53.
    meter->move(style_.First + style_.Step * i + 3, scaleTop - 4);
    physic->SetMeterHint();
    meter->SetMaxValue(style_.MaxValue);
    meter->SetTypePrecission(style_.TypePrecission);
    meter->Precission = style_.Precission;
    meter->SetPeakCaption(peakCaption);
    meter->SetGainCaption(gainCaption);
    meter->ResetLevels();
    meters_ << meter;
  }
  if (!meters_.isEmpty()) {
    const int reach = meters_.last()->x() + style_.Margin;
    // The panel is only ever widened; one already wide enough keeps its width.
    if (paMain->width() < reach) paMain->resize(reach, paMain->height());
  }
}

void TVuFrameBase::StartDemo() {
  if (demo_) demo_->start();
}

void TVuFrameBase::DemoTick() {
  for (TdsVuMeter* meter : meters_) {
    const int r = static_cast<int>(QRandomGenerator::global()->bounded(32));
    meter->SetLevels(r + style_.DemoBase, r + style_.DemoBase + 5);
  }
}

void TVuFrameBase::SetActivePaintZero(bool on) {
  activePaintZero_ = on;
  for (TdsVuMeter* meter : meters_) meter->SetActivePaintZero(on);
}

}  // namespace talmaro
