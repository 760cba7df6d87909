#include "setup/shell/HardwareDialogParts.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "common/udmResources.h"

namespace talmaro {

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton** cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = new QPushButton(Translate(QStringLiteral("OK")), dialog);
  row->addWidget(ok);
  if (cancel) {
    *cancel = new QPushButton(Translate(QStringLiteral("Cancel")), dialog);
    row->addWidget(*cancel);
  }
  layout->addLayout(row);
}

QSize SizeForTitle(const QWidget& dialog) {
  constexpr int kFrameButtons = 80;
  constexpr int kWidest = 1200;
  QFont font = dialog.font();
  font.setBold(true);
  QString title = dialog.windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (!program.isEmpty() && program != title) title += QStringLiteral(" \u2014 ") + program;
  const int needed = std::min(QFontMetrics(font).horizontalAdvance(title) + kFrameButtons, kWidest);
  const QSize hint = dialog.sizeHint();
  return {std::max(hint.width(), needed), hint.height()};
}

}  // namespace talmaro
