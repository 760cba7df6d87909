// The gallery script: TalmaroLVC offscreen on fresh demo data saves a
// picture of every window.

#include <gtest/gtest.h>

#include "control/lvc/LvcGallery.h"
#include "support/GalleryCheck.h"

namespace talmaro::test {
namespace {

QStringList WindowNames() {
  QStringList names;
  for (const TGalleryEntry& entry : TLvcGallery::Entries()) names << entry.Name;
  return names;
}

TEST(GalleryTest, SavesAPictureOfEveryWindow) { ExpectEveryWindowPictured({}, WindowNames()); }

// A picture is saved under its window's name: a name used twice would
// replace the first picture by the second.
TEST(GalleryTest, EachWindowHasOneEntry) {
  const QStringList names = WindowNames();
  for (const QString& name : names) EXPECT_EQ(names.count(name), 1) << name.toStdString();
}

// Every grid and list of every window shows fields its queries return.
TEST(GalleryTest, NoWindowReadsAFieldItsQueryLacks) { ExpectNoWindowReadsAFieldItsQueryLacks({}); }

// Every window opens at the size it keeps once placed (under a window
// manager too, where the frame is drawn after the window shows).
TEST(GalleryTest, EveryWindowShowsAtItsSettledSize) { ExpectEveryWindowShownAtItsSettledSize({}); }

// A gallery run an ordinary user starts writes nothing into the home: not
// the demo data's settings, nor the window manager's log.
TEST(GalleryTest, LeavesTheHomeAlone) { ExpectTheHomeLeftAlone({}); }

TEST(GalleryTest, NamesTheWindowsThatWereNotSaved) { ExpectEveryWindowNamedWhenNothingIsSaved({}, WindowNames()); }

}  // namespace
}  // namespace talmaro::test
