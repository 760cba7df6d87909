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

TEST(GalleryTest, NamesTheWindowsThatWereNotSaved) { ExpectEveryWindowNamedWhenNothingIsSaved({}, WindowNames()); }

}  // namespace
}  // namespace talmaro::test
