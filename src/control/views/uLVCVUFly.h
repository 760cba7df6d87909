#pragma once
// The floating VU window of one logic line: a small tool window on top of
// the others with one meter frame for the line's physical lines. Opening it
// asks the controller to send the line's levels; closing it stops them
// again after asking, unless every meter of the line was already running
// before the window opened (then another window owns them and nothing is
// switched off).

#include <QFrame>
#include <QWidget>
#include <memory>
#include <vector>

namespace talmaro {

class TLvcSession;
class TVuMeterLogicLine;

// The meter frame of a logic line in the floating window. It stands in for
// the VU meter frame, with that frame's size, and holds the line's physical
// lines whose levels it shows.
class TVuFlyMeterFrame : public QFrame {
  Q_OBJECT
 public:
  static constexpr int FrameWidth = 109;
  static constexpr int FrameHeight = 186;

  TVuFlyMeterFrame(std::unique_ptr<TVuMeterLogicLine> line, bool offline, QWidget* parent);
  ~TVuFlyMeterFrame() override;

  TVuMeterLogicLine& Line() const { return *line_; }
  bool Offline() const { return offline_; }
  // Meters drawn at 0 while no level arrives.
  void SetActivePaintZero(bool paintZero) { activePaintZero_ = paintZero; }
  bool ActivePaintZero() const { return activePaintZero_; }
  // The offline demonstration of the meters.
  void StartDemo() { demo_ = true; }
  bool DemoRunning() const { return demo_; }

 private:
  std::unique_ptr<TVuMeterLogicLine> line_;
  bool offline_;
  bool activePaintZero_ = false;
  bool demo_ = false;
};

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
  const std::vector<TVuFlyMeterFrame*>& Frames() const { return frames_; }

 protected:
  // FormClose: the meters stopped after a confirmation (unless they were
  // already active), the frames dropped; the window is freed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormClose();

  TLvcSession& session_;
  QWidget* panel_;
  std::vector<TVuFlyMeterFrame*> frames_;
  bool closed_ = false;
};

// Opens the floating VU window of a logic line, moved up by its own height;
// null for an id of 0 or less and when the line cannot be metered.
TfmLVCVUFly* ShowVUFlyWindow(TLvcSession& session, int idLogicLine);

}  // namespace talmaro
