// Both programs' windows as a user reaches them, against their galleries:
// each window that the main window's menus, tool bar, buttons and tree
// open, and those that the opened windows' own entries and buttons open,
// has a picture in its program's gallery, and the gallery pictures it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>

#include "control/lvc/LvcGallery.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "demodata/DemoData.h"
#include "e2e/GalleryCompleteSupport.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupGallery.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/GalleryCheck.h"
#include "support/LogCapture.h"
#include "support/ModalGuard.h"
#include "support/db/DatabaseTestSupport.h"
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

// --- Names longer than their fields -------------------------------------------------

// The data folder's databases, by name, byte for byte.
std::map<QString, QByteArray> Databases(const QString& folder) {
  std::map<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files))
    files[name] = FileBytes(folder + QLatin1Char('/') + name);
  return files;
}

// Every text of a declared field of the data folder's databases, by file.
using TStoredTexts = std::map<QString, std::map<QString, QByteArray>>;
TStoredTexts StoredTexts(const QString& folder) {
  TStoredTexts texts;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files))
    texts[name] = DeclaredTexts(folder + QLatin1Char('/') + name);
  return texts;
}

// Each text of Before is in the folder as it was, and in its row.
void ExpectTextsKept(const TStoredTexts& before, const QString& folder, const char* when) {
  const TStoredTexts now = StoredTexts(folder);
  QStringList changed;
  for (const auto& [file, texts] : before)
    for (const auto& [field, text] : texts) {
      const auto it = now.find(file);
      if (it == now.end() || !it->second.count(field) || it->second.at(field) != text) changed << file + ": " + field;
    }
  EXPECT_TRUE(changed.isEmpty()) << when << " changed stored texts:\n" << changed.join('\n').toStdString();
}

// What a name longer than its field is for the walks below: far more than
// any field holds, and more than a reader takes without a word from a
// column that declares no length.
constexpr qsizetype kOverlong = 1 << 17;

// Makes the first name of every name field of the test's data folder (users
// and books included) longer than its field: answers the files as they are
// then.
std::map<QString, QByteArray> MakeOverlong(const QString& folder) {
  const QStringList filled = MakeNamesOverlong(folder, kOverlong);
  for (const char* field : {"Kernel.zdb: Users.UserName", "Kernel.zdb: BOOKS.NAME", "Kernel.zdb: Rack.NAME",
                            "Book1.zdb: LogicLines.Name", "Book1.zdb: WorkingGroup.Name"})
    EXPECT_TRUE(filled.contains(QString::fromLatin1(field))) << field;
  return Databases(folder);
}

// No reader handed out a whole name: every text longer than a field was
// read through a field of its own.
void ExpectNoUnboundedText() {
  const QStringList told = LogCapture::Warnings("talmaro.db").filter(QStringLiteral("declares no length"));
  EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
}

// The longest text shown by a window of the walk's end: its labels, buttons
// and the cells of its lists are no longer than a field.
void ExpectShownTextsBounded(const QWidget& top) {
  qsizetype longest = 0;
  QString where;
  const auto note = [&](const QString& text, const QObject& owner) {
    if (text.size() > longest) {
      longest = text.size();
      where = QString::fromLatin1(owner.metaObject()->className()) + QLatin1Char(' ') + owner.objectName();
    }
  };
  for (const QLabel* label : top.findChildren<QLabel*>()) note(label->text(), *label);
  for (const QAbstractButton* button : top.findChildren<QAbstractButton*>()) note(button->text(), *button);
  for (const QAbstractItemView* view : top.findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* model = view->model();
    if (!model) continue;
    for (int r = 0; r < std::min(model->rowCount(), 200); ++r)
      for (int c = 0; c < model->columnCount(); ++c) note(model->data(model->index(r, c)).toString(), *view);
  }
  EXPECT_LT(longest, 1000) << where.toStdString();
}

using OverlongNamesLVC = MainLVCTest;

// The operator program on a kernel and a book whose every name field holds
// a name longer than its field, as a file written by something else may:
// neither its start nor every window of its gallery changes a stored name;
// every window its menus and buttons open reads each name no longer than its
// field.
TEST_F(OverlongNamesLVC, EveryWindowReadsNamesBoundedAndOpeningThemLeavesTheFilesAsTheyWere) {
  AllowTextsLongerThanTheirFields();
  MakeOverlong(Matrix());
  const TStoredTexts before = StoredTexts(Matrix());
  LogCapture log;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  // The start empties the crosspoint windows' line tables and fills them
  // for the restored view: the stored names stay as they were.
  ExpectTextsKept(before, Matrix(), "the start");
  ExpectShownTextsBounded(*window);
  TempDir pictures;
  const TGalleryResult gallery = TLvcGallery(*window).Save(pictures.path());
  // The VoIP panel needs a VoIP card, which this demo folder has not.
  EXPECT_EQ(gallery.Failed, QStringList{QStringLiteral("paVoIP")});
  EXPECT_GT(gallery.Checked, 50);
  ExpectTextsKept(before, Matrix(), "opening the windows");
  TWindowWalk walk;
  TLvcGallery(*window).Walk(walk);
  EXPECT_TRUE(walk.Reached.contains(QStringLiteral("TfmLVCLogicalXY")));
  ExpectNoUnboundedText();
}

class OverlongNamesSetup : public GalleryCompleteSetup {};

// The same for the setup program, whose start writes nothing at all: its
// gallery, then its menus and every kind of node of its tree, each book page
// and each module's buttons.
TEST_F(OverlongNamesSetup, EveryWindowReadsNamesBoundedAndOpeningThemLeavesTheFilesAsTheyWere) {
  AllowTextsLongerThanTheirFields();
  const std::map<QString, QByteArray> files = MakeOverlong(Matrix());
  const TStoredTexts before = StoredTexts(Matrix());
  LogCapture log;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  EXPECT_TRUE(Databases(Matrix()) == files) << "the start wrote to the data folder's databases";
  ExpectShownTextsBounded(*window);
  TempDir pictures;
  const TGalleryResult gallery = TSetupGallery(*window).Save(pictures.path());
  EXPECT_TRUE(gallery.Failed.isEmpty()) << gallery.Failed.join(QLatin1Char('\n')).toStdString();
  EXPECT_GT(gallery.Checked, 50);
  // The gallery adds a card of each kind it shows the settings of, and takes
  // it away: the stored names stay as they were.
  ExpectTextsKept(before, Matrix(), "opening the windows");
  session->Settings.WriteBool(QStringLiteral("SHOW"), QStringLiteral("CU"), true);
  TSetupGallery(*window).Walk(walk);
  EXPECT_TRUE(walk.Reached.contains(QStringLiteral("TfmTalmaroBook")));
  ExpectNoUnboundedText();
}

}  // namespace
}  // namespace talmaro::test
