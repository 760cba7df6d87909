#pragma once
// The parts the process settings window and the codecs window share: the
// count edits, the gauges and the panel that reports an overload.

#include <QDialog>
#include <QString>
#include <memory>
#include <utility>

#include "database/SqlHelpers.h"
#include "setup/book/BookDspRules.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace talmaro {

// The window's title, also shown in large letters at the head of Layout.
void AddDspTitle(QDialog& window, QVBoxLayout* layout, const QString& title);
// "Total Computational Consumption" and its gauge (mmTotal) on a row of
// the grid.
QProgressBar* AddDspTotalGauge(QWidget* parent, QGridLayout* grid, int row);
// The foot of the window: the load button and "Refresh Data" on the left,
// OK and Cancel on the right.
QHBoxLayout* DspButtonRow(QWidget* parent, const QString& loadCaption, QPushButton*& load, QPushButton*& refresh,
                          QPushButton*& ok, QPushButton*& cancel);
// A database error of a DSP window, logged with What and shown.
void ReportDspError(const char* what, const EDatabaseError& error);

// A count edit from 0 to Max.
QSpinBox* MakeDspCountEdit(QWidget* parent, const QString& name, int max);
// A gauge of Max (100 unless given).
QProgressBar* MakeDspGauge(QWidget* parent, const QString& name, int max = 100);
// Sets a gauge's maximum (at least 1, so that no card leaves an empty bar
// rather than a busy one).
void SetDspGaugeMax(QProgressBar* gauge, int max);
// Shows a value on a gauge, a full bar for a value above its maximum.
void SetDspGauge(QProgressBar* gauge, int value);

// "System Overload": the configuration needs lbDSPMore more DSP boards.
// Made hidden.
QFrame* MakeDspOverloadPanel(QWidget* parent, QLabel*& lbDSPMore);
// Shows or hides the overload panel with the cards missing and gives the
// window its height.
void ShowDspOverload(QDialog& window, QFrame* panel, QLabel* lbDSPMore, const TDspCardNeed& need);

// Makes a DSP window and shows it modally; true when it closed with OK. A
// window that cannot read the book is reported instead.
template <class Window, class... Args>
bool ExecDspWindow(const char* what, Args&&... args) {
  std::unique_ptr<Window> window;
  try {
    window = std::make_unique<Window>(std::forward<Args>(args)...);
  } catch (const EDatabaseError& e) {
    ReportDspError(what, e);
    return false;
  }
  return window->exec() == QDialog::Accepted;
}

}  // namespace talmaro
