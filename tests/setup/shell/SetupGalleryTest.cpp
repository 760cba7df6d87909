// The gallery script with --setup: TalmaroSetup offscreen on fresh demo
// data saves a picture of every window; the book editors it pictures work
// with the session's modules.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <functional>
#include <map>

#include "database_ui/uAccessProfile.h"
#include "setup/book/uBookLocalPanel.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/shell/SetupGallery.h"
#include "setup/shell/SetupTestSupport.h"
#include "support/GalleryCheck.h"
#include "support/ModalDriver.h"

namespace talmaro::test {
namespace {

const QStringList kSetup{QStringLiteral("--setup")};

QStringList WindowNames() {
  QStringList names;
  for (const TSetupGalleryEntry& entry : TSetupGallery::Entries()) names << entry.Name;
  return names;
}

TEST(SetupGallery, SavesAPictureOfEveryWindow) { ExpectEveryWindowPictured(kSetup, WindowNames()); }

// Every grid and list of every window shows fields its queries return.
TEST(SetupGallery, NoWindowReadsAFieldItsQueryLacks) { ExpectNoWindowReadsAFieldItsQueryLacks(kSetup); }

// Every window opens at the size it keeps once placed (under a window
// manager too, where the frame is drawn after the window shows).
TEST(SetupGallery, EveryWindowShowsAtItsSettledSize) { ExpectEveryWindowShownAtItsSettledSize(kSetup); }

// A gallery run an ordinary user starts writes nothing into the home: not
// the demo data's settings, nor the window manager's log.
TEST(SetupGallery, LeavesTheHomeAlone) { ExpectTheHomeLeftAlone(kSetup); }

TEST(SetupGallery, NamesTheWindowsThatWereNotSaved) { ExpectEveryWindowNamedWhenNothingIsSaved(kSetup, WindowNames()); }

// The book editors the gallery pictures edit a profile with the session's
// access profiles and action rights, as the book window's editors do: their
// "Access Profile" button opens the dialog, every time, instead of saying
// there is no module.
class SetupGalleryBookEditors : public SetupTest {};

TEST_F(SetupGalleryBookEditors, AccessProfileOpensWithTheSessionsModules) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  const std::map<QString, std::function<QPushButton*(QWidget&)>> buttons{
      {QStringLiteral("TfmBookLogicLine"),
       [](QWidget& w) -> QPushButton* {
         auto* editor = qobject_cast<TfmBookLogicLine*>(&w);
         return editor ? editor->btAccessProfile : nullptr;
       }},
      {QStringLiteral("TfmBookLocalPanel"),
       [](QWidget& w) -> QPushButton* {
         auto* editor = qobject_cast<TfmBookLocalPanel*>(&w);
         return editor ? editor->btAccessProfile : nullptr;
       }},
  };
  int tried = 0;
  for (const TSetupGalleryEntry& entry : TSetupGallery::Entries()) {
    const auto button = buttons.find(entry.Name);
    if (button == buttons.end()) continue;
    SCOPED_TRACE(entry.Name.toStdString());
    ++tried;
    for (int time = 0; time < 2; ++time) {
      const QPointer<QWidget> opened = entry.Open(*window);
      ASSERT_TRUE(opened);
      bool dialogSeen = false;
      WhenModal<TfmAccessProfile>([&dialogSeen](TfmAccessProfile* dialog) {
        dialogSeen = true;
        dialog->bbCancel->click();
      });
      QPushButton* accessProfile = button->second(*opened);
      ASSERT_NE(accessProfile, nullptr);
      accessProfile->click();
      EXPECT_TRUE(dialogSeen);
      EXPECT_EQ(Script().Texts(), QStringList());
      Script().Reset();
      delete opened.data();
    }
  }
  EXPECT_EQ(tried, 2);
}

}  // namespace
}  // namespace talmaro::test
