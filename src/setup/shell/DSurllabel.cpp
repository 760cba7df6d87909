/*
 * Shows a caption as a link and turns a left click on it into opening a target. The press stores
 * the present colour and shows ActiveColor; the release puts the stored colour back and runs Click
 * only when the pointer is still over the label. Click emits clicked before it asks Target, so a
 * directly connected slot can still set URL for that same click.
 */
#include "setup/shell/DSurllabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

#include "common/udmResources.h"
#include "setup/shell/SetupLog.h"

namespace talmaro {

TDSUrlLabel::TDSUrlLabel(QWidget* parent) : QLabel(parent) {
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  SetFontColour(Qt::blue);
  setCursor(Qt::PointingHandCursor);
  popup_ = new QMenu(this);
  QAction* copy = popup_->addAction(Translate(QStringLiteral("Copy")));
  copy->setObjectName(QStringLiteral("Copy1"));
  connect(copy, &QAction::triggered, this, &TDSUrlLabel::CopyCaption);
}

TDSUrlLabel::~TDSUrlLabel() = default;

QColor TDSUrlLabel::FontColour() const { return palette().color(QPalette::WindowText); }

void TDSUrlLabel::SetFontColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

QString TDSUrlLabel::Target() const {
  // Blanks count as empty: with a URL of two spaces and the caption "Help" the target is "Help";
  // with both blank it is empty and Click opens nothing.
  const QString target = URL.trimmed().isEmpty() ? text() : URL;
  return target.trimmed().isEmpty() ? QString() : target;
}

void TDSUrlLabel::Click() {
  Q_EMIT clicked();
  const QString target = Target();
  if (target.isEmpty()) return;
  // A failure to open is not the user's to handle.
  if (!QDesktopServices::openUrl(QUrl::fromUserInput(target.trimmed())))
    qCInfo(lcSetup) << "the link" << target << "was not opened";
}

void TDSUrlLabel::CopyCaption() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text());
}

void TDSUrlLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    saved_ = FontColour();
    pressed_ = true;
    SetFontColour(ActiveColor);
  }
  QLabel::mousePressEvent(event);
}

void TDSUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release without a press seen here is passed on only, since saved_ then holds no colour of
  // this click.
  if (event->button() == Qt::LeftButton && pressed_) {
    pressed_ = false;
    SetFontColour(saved_);
    if (rect().contains(event->position().toPoint())) Click();
  }
  QLabel::mouseReleaseEvent(event);
}

void TDSUrlLabel::contextMenuEvent(QContextMenuEvent* event) { popup_->exec(event->globalPos()); }

}  // namespace talmaro
