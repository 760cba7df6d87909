#pragma once
// Small parts the hardware editor's dialogs share.

#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace talmaro {

// A label in bold.
QLabel* BoldLabel(const QString& text, QWidget* parent);
// The row of "OK" and "Cancel" at the right, added to Layout; Cancel is
// left out when it is not asked for.
void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton** cancel);

}  // namespace talmaro
