/*
 * Builds a vertical meter frame by hand, without Qt layouts: borders, legend, meters and captions
 * are placed at fixed positions first, then widened and shifted to suit their texts. The
 * constructor must widen paMain before it places the right and bottom borders, which follow its
 * width. FitText ends the construction and runs again with each new font; it alone decides the
 * final width and height of the frame. A precision frame puts the parts in paVumeter, which covers
 * the whole frame, so positions mean the same in both kinds.
 */
#include "control/views/VuVerticalFrame.h"

#include <algorithm>

#include "control/views/dsVUPrecisionScale.h"
#include "control/views/dsVUScale.h"

namespace talmaro {

namespace {

// The parent owns the label, and the rectangle is in the parent's coordinates.
QLabel* TextLabel(QWidget* parent, const QString& name, const QString& text, const QRect& at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(at);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

TVuVerticalFrame::TVuVerticalFrame(TVuMeterLogicLine& line, const QString& text, int offset, bool demo,
                                   const TVuFrameStyle& style, const TVuVerticalLayout& layout, bool precision,
                                   QWidget* parent)
    : TVuFrameBase(line, demo, style, parent), offset_(offset) {
  QWidget* host = this;
  if (precision) {
    paVumeter = new QWidget(this);
    paVumeter->setObjectName(QStringLiteral("paVumeter"));
    host = paVumeter;
  }
  const int b = BorderSize;
  // The labels are as high as their font's line; a precision frame's main
  // panel grows where its peak labels need more than it was drawn with.
  const int textLine = fontMetrics().height();
  // With ScaleTop 30, a picture 100 high and a text line of 14, the captions start at 134 and need
  // a height of 134 + 28 + 4 = 166. A MainHeight of 150 would grow to 166. The last 4 are the gap
  // of 2 between the two caption lines and 2 below them.
  const int below = layout.ScaleTop + style.Picture.height() + 4;
  const int mainHeight = precision ? std::max(layout.MainHeight, below + 2 * textLine + 4) : layout.MainHeight;
  ImgLeft = Plate(host, QStringLiteral("ImgLeft"), QRect(0, 0, b, mainHeight));
  paMain = new QWidget(host);
  paMain->setObjectName(QStringLiteral("paMain"));
  paMain->setGeometry(b, 0, layout.MainWidth, mainHeight);
  ImgRight = Plate(host, QStringLiteral("ImgRight"), QRect(b + layout.MainWidth, 0, b, mainHeight));
  imgbottom = Plate(host, QStringLiteral("imgbottom"), QRect(0, mainHeight, 2 * b + layout.MainWidth, b));
  // Only the top of this rectangle lasts; FitText sets the left edge, width and height anew.
  lbText =
      TextLabel(host, QStringLiteral("lbText"), text, QRect(0, mainHeight + b + 2, 2 * b + layout.MainWidth, textLine));

  lb = TextLabel(paMain, QStringLiteral("lb"), QStringLiteral("CHN 01"), QRect(0, 2, layout.MainWidth, textLine));
  QLabel* peakCaption = nullptr;
  QLabel* gainCaption = nullptr;
  if (precision) {
    dsVUPRecisionScale1 = new TdsVUPrecisionScale(paMain);
    dsVUPRecisionScale1->setObjectName(QStringLiteral("dsVUPRecisionScale1"));
    dsVUPRecisionScale1->SetMargin(1);
    dsVUPRecisionScale1->SetVUSize(style.TypePrecission == vpMedPrecision ? siMedium : siHigh);
    scale_ = dsVUPRecisionScale1;
    paLabel = new QWidget(paMain);
    paLabel->setObjectName(QStringLiteral("paLabel"));
    paLabel->setGeometry(0, below, layout.MainWidth, textLine);
    lblPm = TextLabel(paLabel, QStringLiteral("lblPm"), QStringLiteral("Max Peak"),
                      QRect(0, 0, layout.MainWidth, textLine));
    lbldBu =
        TextLabel(paLabel, QStringLiteral("lbldBu"), QStringLiteral("dBu"), QRect(0, 0, layout.MainWidth, textLine));
    // Lies on the same rectangle as lblPm, so one of the two has to be hidden or they overprint
    // each other. The same holds for lblGain and lblPeak below.
    lbldBu->hide();
    paValue = new QWidget(paMain);
    paValue->setObjectName(QStringLiteral("paValue"));
    paValue->setGeometry(0, below + textLine + 2, layout.MainWidth, textLine);
    lblPeak = TextLabel(paValue, QStringLiteral("lblPeak"), QString(), QRect(0, 0, layout.MainWidth, textLine));
    lblPeak->setToolTip(QStringLiteral("Peak - click to reset"));
    QPalette lime = lblPeak->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    lblPeak->setPalette(lime);
    lblGain = TextLabel(paValue, QStringLiteral("lblGain"), QString(), QRect(0, 0, layout.MainWidth, textLine));
    lblGain->setToolTip(QStringLiteral("Gain"));
    lblGain->hide();
    // These stay null for a standard frame, which has no peak or gain label.
    peakCaption = lblPeak;
    gainCaption = lblGain;
  } else {
    auto* scale = new TdsVUScale(paMain);
    scale->setObjectName(QStringLiteral("dsVUScale1"));
    scale->SetMargin(1);
    scale_ = scale;
  }
  scale_->setGeometry(0, layout.ScaleTop, layout.ScaleWidth, style.Picture.height());
  QFont small = scale_->font();
  small.setPixelSize(8);
  scale_->setFont(small);

  BuildMeters(layout.ScaleTop, peakCaption, gainCaption);
  if (paLabel) {
    // The main panel is as wide as its peak captions in their font at least.
    const int captions = std::max(lblPm->sizeHint().width(), lbldBu->sizeHint().width());
    if (paMain->width() < captions) paMain->resize(captions, paMain->height());
  }
  // From here on widths come from paMain and not from the layout, as it may just have been
  // widened.
  lb->resize(paMain->width(), lb->height());
  if (paLabel) {
    paLabel->resize(paMain->width(), paLabel->height());
    paValue->resize(paMain->width(), paValue->height());
    for (QLabel* label : {lblPm, lbldBu, lblPeak, lblGain}) label->resize(paMain->width(), label->height());
  }

  ImgLeft->move(ImgLeft->x() + offset, ImgLeft->y());
  paMain->move(paMain->x() + offset, paMain->y());
  imgbottom->move(imgbottom->x() + offset, imgbottom->y());
  // Placed from the left border, already shifted, and the real width of paMain, so that no gap or
  // overlap arises when the captions widened it.
  ImgRight->move(ImgLeft->x() + ImgLeft->width() + paMain->width(), ImgRight->y());
  imgbottom->resize(ImgLeft->width() + paMain->width() + ImgRight->width(), imgbottom->height());
  FitText();
}

// The room for the name depends on its font, so a font set on lbText directly would leave the
// frame at its old size.
void TVuVerticalFrame::SetTextFont(const QFont& font) {
  lbText->setFont(font);
  FitText();
}

void TVuVerticalFrame::FitText() {
  // The offset each side, or more where the name is wider than the meter:
  // the meter's parts move to the middle.
  const QFontMetrics metrics = lbText->fontMetrics();
  const int meter = imgbottom->width();
  const int needed = metrics.horizontalAdvance(lbText->text()) + metrics.averageCharWidth();
  // Half of the missing width, rounded up. A meter 60 wide whose name needs 87 gets 14 on each
  // side, so the frame is 88 wide; an offset_ of 20 would win and make it 100.
  const int side = std::max(offset_, (needed - meter + 1) / 2);
  // Measured from where the parts stand now, so repeated calls do not add up, and a narrower font
  // moves them back towards offset_.
  const int shift = side - imgbottom->x();
  for (QWidget* part :
       {static_cast<QWidget*>(ImgLeft), paMain, static_cast<QWidget*>(ImgRight), static_cast<QWidget*>(imgbottom)})
    part->move(part->x() + shift, part->y());
  lbText->setGeometry(0, lbText->y(), meter + 2 * side, metrics.height());
  resize(meter + 2 * side, lbText->y() + lbText->height());
  // Child widgets are clipped to their parent, so paVumeter has to grow with the frame.
  if (paVumeter) paVumeter->setGeometry(0, 0, width(), height());
}

}  // namespace talmaro
