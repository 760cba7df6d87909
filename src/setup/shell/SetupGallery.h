#pragma once
// The gallery of TalmaroSetup: every window of the program opened once on
// the started main window and saved as a picture "<class>.png" (see
// ui/WindowGallery.h; scripts/gallery.sh --setup runs it offscreen on fresh
// demo data). The modules are pictured docked in the main window, as the
// tree opens them.
//
// Adding a window: one line in the list of SetupGallery.cpp.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/WindowGallery.h"

class QTreeWidgetItem;
class QWidget;

namespace talmaro {

class TWindowWalk;
class TfmMainSetup;

// A window of the gallery: its class (the picture's file name without
// ".png"), how it opens on the started main window (null when it did not
// open) and, when it is not simply freed, how it closes.
using TSetupGalleryEntry = TMainGalleryEntry<TfmMainSetup>;

class TSetupGallery {
 public:
  explicit TSetupGallery(TfmMainSetup& main) : main_(main) {}

  // Every window of the gallery, the main window first.
  static QList<TSetupGalleryEntry> Entries();
  // Opens each window, saves it as Folder/<name>.png, checks its layout and
  // closes it (SaveGallery).
  TGalleryResult Save(const QString& folder);

  // Walks the program's windows as a person opens them (ui/WindowWalk.h):
  // each entry of the main window's menus, then each kind of node of the
  // tree, whose module's buttons (a book window's on each of its pages, a
  // module's on each of its tabs) are pressed in turn; each window opened
  // is walked in turn and closed.
  void Walk(TWindowWalk& walk);
  // The sweep: the walk, checking under a window manager where each window
  // opens (TWindowWalk::Main).
  TGalleryResult Sweep();

 private:
  // Opens a node of the tree and walks its module, then closes it.
  void WalkNode(TWindowWalk& walk, QTreeWidgetItem* node);

  TfmMainSetup& main_;
};

}  // namespace talmaro
