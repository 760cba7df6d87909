/*
 * Draws the three panels by hand: the timer asks for a repaint each second, and paintEvent sets
 * the panels side by side with PanelWidth and fills them from Panel. No text is kept between
 * paints, so a new user name or time shows at the next one.
 */
#include "setup/shell/SetupStatusBar.h"

#include <QLocale>
#include <QPainter>
#include <QTimer>

#include "common/udmResources.h"

namespace talmaro {

TSetupStatusBar::TSetupStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainStatus"));
  tiTime = new QTimer(this);
  tiTime->setObjectName(QStringLiteral("tiTime"));
  tiTime->setInterval(1000);
  // QWidget::update is overloaded; the empty qOverload picks the form without arguments.
  connect(tiTime, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  tiTime->start();
}

void TSetupStatusBar::SetUserName(const QString& name) {
  userName_ = name;
  update();
}

TSetupStatusPanel TSetupStatusBar::Panel(int index, const QDateTime& now) const {
  TSetupStatusPanel p;
  switch (index) {
    case 0: {
      const QLocale locale;
      p.Text = locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
               locale.toString(now.time(), QLocale::LongFormat);
      p.Background = QColor(175, 213, 220);
      p.TextColour = Qt::black;
      break;
    }
    case 1:
      p.Bold = true;
      p.TextColour = Qt::white;
      if (userName_.isEmpty()) {
        p.Text = Translate(QStringLiteral("Not logged!"));
        p.Background = Qt::red;
      } else {
        p.Text = userName_;
        p.Background = QColor(0, 128, 0);
      }
      break;
    // The last panel has no text, so paintEvent does not use its text colour or font weight.
    default:
      p.Background = Qt::white;
      break;
  }
  return p;
}

int TSetupStatusBar::PanelWidth(int index) const {
  if (index == 1) return kUserWidth;
  if (index == 2) return kLastWidth;
  // At 640 pixels wide panel 0 gets 400; below 240 it stays at 0 instead of turning negative.
  return std::max(0, width() - kUserWidth - kLastWidth);
}

QSize TSetupStatusBar::sizeHint() const { return {400, fontMetrics().height() + 8}; }

void TSetupStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QDateTime now = QDateTime::currentDateTime();
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    const QRect r(x, 0, PanelWidth(i), height());
    const TSetupStatusPanel p = Panel(i, now);
    painter.fillRect(r, p.Background);
    painter.setPen(Qt::gray);
    // The outline drawn by drawRect reaches one pixel beyond the rectangle's size, so it is shrunk
    // to stay inside the panel.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // The panel's icon at 3 pixels from its left edge.
    painter.fillRect(QRect(r.left() + 3, r.top() + (r.height() - 12) / 2, 12, 12), QColor(0, 0, 128));
    if (!p.Text.isEmpty()) {
      QFont f = font();
      f.setBold(p.Bold);
      painter.setFont(f);
      painter.setPen(p.TextColour);
      // The text starts at 22, clear of the icon, which ends at 3 + 12 = 15.
      painter.drawText(r.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, p.Text);
    }
    x += r.width();
  }
}

}  // namespace talmaro
