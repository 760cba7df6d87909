/*
 * Builds widgets for the hardware dialogs, a bold label and a button row, and leaves connecting
 * the buttons to the caller.
 */
#include "setup/shell/HardwareDialogParts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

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
  // The stretch comes first and takes the spare width, which pushes the buttons to the right.
  row->addStretch();
  ok = new QPushButton(Translate(QStringLiteral("OK")), dialog);
  row->addWidget(ok);
  // A null cancel means no such button; otherwise the caller's pointer is set.
  if (cancel) {
    *cancel = new QPushButton(Translate(QStringLiteral("Cancel")), dialog);
    row->addWidget(*cancel);
  }
  layout->addLayout(row);
}

}  // namespace talmaro
