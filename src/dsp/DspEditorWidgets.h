#pragma once
// Building blocks of the DSP editors' windows: wheels with a value label,
// sliders with a percentage gauge, the on/off switch with its state label,
// and writing an editor's bytes into the bound block.

#include <QString>
#include <functional>

#include "dsp/DspEditorRules.h"

class QCheckBox;
class QDial;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSlider;
class QWidget;

namespace talmaro {

class TDSPStream;

// A wheel in column Col of Grid: caption, dial, value label. Text gives the
// label of a position (and may do more, such as setting a graph); it runs
// at once and on every change.
QDial* AddWheel(QGridLayout* grid, int col, const char* name, const QString& caption, TControlRange range,
                std::function<QString(int)> text, QLabel** valueLabel = nullptr);
// A vertical slider in column Col: caption, slider and a gauge at five times
// its position.
QSlider* AddSlider(QGridLayout* grid, int col, const char* name, const QString& caption, TControlRange range,
                   QProgressBar** gauge = nullptr);
// The on/off switch and its state label ("ON" or OnText, "OFF").
QCheckBox* AddSwitch(QWidget* parent, const char* name, QLabel** stateLabel,
                     const QString& onText = QStringLiteral("ON"));

// Bytes First..Last of Bytes into the stream (each change announced).
void StoreBlockRange(TDSPStream& stream, const TDspBlockBytes& bytes, int first, int last);

}  // namespace talmaro
