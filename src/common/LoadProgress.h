#pragma once
// The start-up's progress as code without windows reports it: a status
// line and a gauge advanced step by step. The window layer shows it on the
// splash window (ui/uLoadApp.h), which the caller of a step hands to the
// data modules below it, so that they need no Qt Widgets.

#include <QString>
#include <functional>
#include <memory>

namespace talmaro {

class TLoadProgress {
 public:
  virtual ~TLoadProgress() = default;
  virtual void SetStatus(const QString& text, bool hideGauge) = 0;
  virtual void SetMax(int value) = 0;
  virtual void SetProgress(int value) = 0;
  // Draws the new state at once, before control returns to the event loop.
  virtual void Repaint() = 0;
};

// A progress window of its own for a step that shows one while it runs (the
// transfer of the databases to and from the frame), gone with the object;
// Animate shows the busy picture. nullptr when the window layer set no maker
// or cannot show a window now (a program without windows): the caller
// logs its steps instead.
std::unique_ptr<TLoadProgress> OpenLoadProgressWindow(bool animate);
using TLoadProgressWindowMaker = std::function<std::unique_ptr<TLoadProgress>(bool animate)>;
// Set once by the window layer; answers the maker it replaces.
TLoadProgressWindowMaker SetLoadProgressWindowMaker(TLoadProgressWindowMaker maker);

}  // namespace talmaro
