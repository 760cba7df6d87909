/*
 * Builds one VU frame and keeps its layout and selection. The constructor puts the border plates
 * around paMain, the scale and caption inside it, and takes the outer sizes from paMain once
 * BuildMeters has run. A left-button release on the caption arrives through eventFilter and
 * toggles selected_, which the caption colour follows. HideLeftBorder and ShowLeftBorder move the
 * same widgets between the joined and the free-standing layout.
 */
#include "control/views/uLVCVumetro.h"

#include <QMouseEvent>

#include "control/views/dsVUScale.h"
#include "control/views/udmVuMeters.h"

namespace talmaro {

namespace {

const TVuFrameStyle kStyle{16, 11, 43, vpLowPrecision, false, QSize(11, 145), 22, 0};

}  // namespace

TfrVumetro::TfrVumetro(TVuMeterLogicLine& line, bool demo, QWidget* parent) : TVuFrameBase(line, demo, kStyle, parent) {
  setObjectName(QStringLiteral("frVumetro"));
  ImgInput = VuMeterPicture(QSize(10, 145));
  ImgOutput = VuMeterPicture(QSize(11, 145));
  ImgLeft = Plate(this, QStringLiteral("ImgLeft"), QRect(0, 0, BorderSize, MainHeight));
  paMain = new QWidget(this);
  paMain->setObjectName(QStringLiteral("paMain"));
  paMain->setGeometry(BorderSize, 0, DesignedMainWidth, MainHeight);
  ImgRight = Plate(this, QStringLiteral("ImgRight"), QRect(BorderSize + DesignedMainWidth, 0, BorderSize, MainHeight));
  ImgBottom =
      Plate(this, QStringLiteral("ImgBottom"), QRect(0, MainHeight, 2 * BorderSize + DesignedMainWidth, BorderSize));

  dsVUScale1 = new TdsVUScale(paMain);
  dsVUScale1->setObjectName(QStringLiteral("dsVUScale1"));
  dsVUScale1->SetMargin(1);
  dsVUScale1->setGeometry(0, 24, 18, 145);
  QFont small = dsVUScale1->font();
  small.setPixelSize(8);
  dsVUScale1->setFont(small);
  lb = new QLabel(QStringLiteral("CHN 01"), paMain);
  lb->setObjectName(QStringLiteral("lb"));
  lb->setAlignment(Qt::AlignCenter);
  lb->setGeometry(0, 2, DesignedMainWidth, 16);
  lb->setToolTip(QStringLiteral("Click to select"));
  lb->setCursor(Qt::PointingHandCursor);
  lb->setAutoFillBackground(true);
  // QLabel has no click signal, so the frame watches the label's events itself.
  lb->installEventFilter(this);
  SetCaptionColour(Qt::black);

  // The lines below read paMain->width() instead of DesignedMainWidth, so they follow whatever
  // width paMain has after this call. At the designed 93 the frame is 8 + 93 + 8 = 109 wide and
  // 178 + 8 = 186 high.
  BuildMeters(dsVUScale1->y(), nullptr, nullptr);
  lb->resize(paMain->width(), lb->height());

  ImgRight->move(ImgLeft->width() + paMain->width(), ImgRight->y());
  ImgBottom->resize(ImgLeft->width() + paMain->width() + ImgRight->width(), ImgBottom->height());
  resize(ImgBottom->width(), MainHeight + BorderSize);
}

bool TfrVumetro::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lb && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lbClick();
    return true;
  }
  return TVuFrameBase::eventFilter(watched, event);
}

void TfrVumetro::SetCaptionColour(const QColor& colour) {
  QPalette pal = lb->palette();
  pal.setColor(QPalette::Window, colour);
  pal.setColor(QPalette::WindowText, Qt::white);
  lb->setPalette(pal);
}

void TfrVumetro::lbClick() {
  selected_ = !selected_;
  SetCaptionColour(selected_ ? QColor(Qt::gray) : QColor(Qt::black));
}

bool TfrVumetro::IsSelected() const { return selected_; }

void TfrVumetro::Unselect() {
  selected_ = false;
  SetCaptionColour(Qt::black);
}

// The hidden ImgLeft keeps its geometry, so its width still serves in the sums. With paMain 93
// wide, paMain goes to 0, ImgRight to 93, and ImgBottom spans 109 from -8, ending at 101, which
// becomes the frame's width.
void TfrVumetro::HideLeftBorder() {
  ImgLeft->hide();
  paMain->move(ImgLeft->x(), paMain->y());
  ImgRight->move(paMain->width(), ImgRight->y());
  const int width = ImgLeft->width() + paMain->width() + ImgRight->width();
  ImgBottom->setGeometry(ImgLeft->x() - ImgLeft->width(), ImgBottom->y(), width, ImgBottom->height());
  ImgBottom->raise();
  resize(ImgBottom->width() - ImgLeft->width(), height());
}

// Undoes HideLeftBorder: paMain returns to 8, ImgRight to 101, and the frame is 109 wide again.
void TfrVumetro::ShowLeftBorder() {
  ImgLeft->show();
  paMain->move(ImgLeft->width(), paMain->y());
  ImgRight->move(ImgLeft->width() + paMain->width(), ImgRight->y());
  const int width = ImgLeft->width() + paMain->width() + ImgRight->width();
  ImgBottom->setGeometry(ImgLeft->x(), ImgBottom->y(), width, ImgBottom->height());
  ImgBottom->raise();
  resize(ImgBottom->width(), height());
}

}  // namespace talmaro
