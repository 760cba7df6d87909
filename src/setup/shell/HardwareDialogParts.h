#pragma once
// Small parts the setup program's dialogs share.

#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSize;
class QWidget;

namespace talmaro {

// A label in bold.
QLabel* BoldLabel(const QString& text, QWidget* parent);
// The row of "OK" and "Cancel" at the right, added to Layout; Cancel is
// left out when it is not asked for.
void AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton** cancel);
// The size Dialog opens with: its layout's, widened where the title bar
// needs more for the title, the program's name the desktop shows after it
// and the frame's buttons (at most a screen's width).
QSize SizeForTitle(const QWidget& dialog);

}  // namespace talmaro
