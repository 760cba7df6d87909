#pragma once
// The gallery: every window of TalmaroLVC opened once on the running main
// window and saved as a picture "<window>.png", so that the windows can be
// looked at without a display (scripts/gallery.sh runs it offscreen on
// fresh demo data).
//
// Adding a window: one line in GalleryEntries (LvcGallery.cpp) for a
// dialog or a window outside the main window's kinds; a child-window kind
// registered with the main window (control/views/ViewFormKind.h) is in the
// gallery without a line of its own.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/WindowGallery.h"

class QWidget;

namespace talmaro {

class TWindowWalk;
class TfmMainLVC;

// A window of the gallery: its name (the picture's file name without
// ".png") and how it opens on the started main window (null when it did not
// open). The gallery closes and frees it afterwards unless it is the main
// window itself.
using TGalleryEntry = TMainGalleryEntry<TfmMainLVC>;

class TLvcGallery {
 public:
  explicit TLvcGallery(TfmMainLVC& main) : main_(main) {}

  // Every window of the gallery, the main window first.
  static QList<TGalleryEntry> Entries();
  // Opens each window, saves it as Folder/<name>.png, checks its layout and
  // closes it (SaveGallery).
  TGalleryResult Save(const QString& folder);

  // Walks the program's windows as a person opens them (ui/WindowWalk.h):
  // each entry of the main window's menus and tool bar, then its own
  // buttons; each window opened is walked in turn and closed, and the
  // views an entry opened are closed after it.
  void Walk(TWindowWalk& walk);
  // The sweep: the walk, checking under a window manager where each window
  // opens (TWindowWalk::Main); the windows that open elsewhere by design are
  // named here.
  TGalleryResult Sweep();

 private:
  TfmMainLVC& main_;
};

}  // namespace talmaro
