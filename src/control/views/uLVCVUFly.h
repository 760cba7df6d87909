#pragma once
// The floating VU window of one logic line: a small tool window on top of
// the others with one meter frame for the line's physical lines. Opening it
// asks the controller to send the line's levels; closing it stops them
// again after asking, unless every meter of the line was already running
// before the window opened (then another window owns them and nothing is
// switched off).

#include <QWidget>
#include <memory>
#include <vector>

#include "control/views/uLVCVumetro.h"

namespace talmaro {

class TLvcSession;
class TVuMeterLogicLine;

class TfmLVCVUFly : public QWidget {
  Q_OBJECT
 public:
  TfmLVCVUFly(TLvcSession& session, int idLogicLine, QWidget* parent = nullptr);
  ~TfmLVCVUFly() override;

  // Finds the line, makes its meter frame and starts its meters (one
  // ACTVUMTR on for all its physical lines), with the keep-alive watcher
  // held meanwhile. False when the line is unknown or has no physical line.
  bool ActivateVuMeter();

  int IdLogicLine;
  // Every physical line of the line had a running meter before the window
  // opened.
  bool AlreadyActive = false;
  const std::vector<TfrVumetro*>& Frames() const { return frames_; }

 protected:
  // FormClose: the meters stopped after a confirmation (unless they were
  // already active, or the controller link is down: then nothing is asked
  // and the link says why), the frames dropped; the window is freed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormClose();
  // ACTVUMTR on for the frame's meters.
  void StartMeters(const TfrVumetro& frame);

  TLvcSession& session_;
  QWidget* panel_;
  std::vector<TfrVumetro*> frames_;
  // The lines the frames show (a frame does not own its line).
  std::vector<std::unique_ptr<TVuMeterLogicLine>> lines_;
  bool closed_ = false;
};

// Opens the floating VU window of a logic line, moved up by its own height;
// null for an id of 0 or less and when the line cannot be metered.
TfmLVCVUFly* ShowVUFlyWindow(TLvcSession& session, int idLogicLine);

}  // namespace talmaro
