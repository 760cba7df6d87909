// Both programs' windows as a user reaches them, against their galleries:
// each window that the main window's menus, tool bar, buttons and tree
// open, and those that the opened windows' own entries and buttons open,
// has a picture in its program's gallery, and the gallery pictures it.

#include <gtest/gtest.h>

#include "control/lvc/LvcGallery.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "e2e/GalleryCompleteSupport.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupGallery.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/GalleryCheck.h"
#include "support/ModalGuard.h"
#include "ui/WindowWalk.h"

namespace talmaro::test {
namespace {

// The picture names of a program's gallery.
template <class TEntry>
QStringList Names(const QList<TEntry>& entries) {
  QStringList names;
  for (const TEntry& entry : entries) names << entry.Name;
  return names;
}

// The walk's windows against the gallery: each one has its picture there,
// and the gallery run pictures each of them, none blank.
void ExpectInGallery(const TWindowWalk& walk, const QStringList& gallery, const QStringList& options) {
  const QStringList missing = Missing(walk, gallery);
  EXPECT_TRUE(missing.isEmpty()) << "windows without a picture in the gallery:\n"
                                 << missing.join(QLatin1Char('\n')).toStdString();
  ExpectEveryWindowPictured(options, Pictures(walk, gallery));
}

// A window's pictures: its own and its variants, not those of another
// window whose name merely begins with its own.
TEST(GalleryComplete, PicturesOfAWindowClass) {
  const QStringList gallery{QStringLiteral("TfmLVCSchedule"), QStringLiteral("TfmLVCScheduleView"),
                            QStringLiteral("TfmTalmaroBook"), QStringLiteral("TfmTalmaroBook-Macros"),
                            QStringLiteral("TfmSpecialBoards-QX401")};
  const struct {
    const char* window;
    QStringList pictures;
  } cases[] = {
      {"TfmLVCSchedule", {QStringLiteral("TfmLVCSchedule")}},
      {"TfmTalmaroBook", {QStringLiteral("TfmTalmaroBook"), QStringLiteral("TfmTalmaroBook-Macros")}},
      {"TfmSpecialBoards", {QStringLiteral("TfmSpecialBoards-QX401")}},
      {"TfmTalmaroBooks", {}},
      {"TfmSpecial", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturesOf(QString::fromLatin1(c.window), gallery), c.pictures) << c.window;
}

// --- TalmaroLVC -----------------------------------------------------------------------

using GalleryCompleteLVC = MainLVCTest;

TEST_F(GalleryCompleteLVC, EveryWindowOfTheMenusIsPictured) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  ExpectAnyModal();
  TWindowWalk walk;
  TLvcGallery(*window).Walk(walk);
  // The walk got somewhere: a view of the File menu and a dialog of its own.
  for (const char* reached : {"TfmLVCLogicalXY", "TfmLVCViews"})
    EXPECT_TRUE(walk.Reached.contains(QString::fromLatin1(reached))) << reached;
  ExpectInGallery(walk, Names(TLvcGallery::Entries()), {});
}

// --- TalmaroSetup ---------------------------------------------------------------------

class GalleryCompleteSetup : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The modules the program installs.
    prepareSession = [](TSetupSession& s) {
      InstallBookWindow(s);
      InstallBookDspWindows(s);
      InstallSystemEditor(s);
      InstallUploadBook(s);
    };
  }

  TWindowWalk walk;
};

TEST_F(GalleryCompleteSetup, EveryWindowOfTheMenusAndTheTreeIsPictured) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  // The book window's control-unit pages are shown.
  session->Settings.WriteBool(QStringLiteral("SHOW"), QStringLiteral("CU"), true);
  ExpectAnyModal();
  TSetupGallery(*window).Walk(walk);

  for (const char* reached : {"TfmAbout", "TfmTalmaroBooks", "TfmTalmaroBook", "TfmTalmaroSystem", "TfmSecurity"})
    EXPECT_TRUE(walk.Reached.contains(QString::fromLatin1(reached))) << reached;
  ExpectInGallery(walk, Names(TSetupGallery::Entries()), {QStringLiteral("--setup")});
}

}  // namespace
}  // namespace talmaro::test
