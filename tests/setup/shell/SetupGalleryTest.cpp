// The gallery script with --setup: TalmaroSetup offscreen on fresh demo
// data saves a picture of every window.

#include <gtest/gtest.h>

#include "setup/shell/SetupGallery.h"
#include "support/GalleryCheck.h"

namespace talmaro::test {
namespace {

const QStringList kSetup{QStringLiteral("--setup")};

QStringList WindowNames() {
  QStringList names;
  for (const TSetupGalleryEntry& entry : TSetupGallery::Entries()) names << entry.Name;
  return names;
}

TEST(SetupGallery, SavesAPictureOfEveryWindow) { ExpectEveryWindowPictured(kSetup, WindowNames()); }

TEST(SetupGallery, NamesTheWindowsThatWereNotSaved) { ExpectEveryWindowNamedWhenNothingIsSaved(kSetup, WindowNames()); }

}  // namespace
}  // namespace talmaro::test
