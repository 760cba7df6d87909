// The about box and the hyperlink label.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "setup/shell/DSurllabel.h"
#include "setup/shell/uAbout.h"
#include "support/ModalDriver.h"
#include "support/TestUtil.h"
#include "support/WindowPlaces.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

// Records what the desktop services were asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Registration is process-wide, so while a recorder lives, addresses of these three schemes
  // reach it and no browser or mail program starts. Addresses of other schemes, or without one,
  // are not recorded.
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "mailto"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  // Unset again, so that no later test's address is sent to a recorder that is gone.
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "mailto"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  // Oldest first; the tests read the newest with last() and compare the size to see that nothing
  // was opened.
  QList<QUrl> opened;
 public Q_SLOTS:
  // Qt calls this by the name given to setUrlHandler, through the meta-object. Renaming it or
  // changing its parameter still compiles, but then nothing is recorded.
  void open(const QUrl& url) { opened << url; }
};

// There are two different fallback texts: one for asking a filled info for "Comments", the other
// for asking an empty info for a key.
TEST(About, VersionStrings) {
  const TVersionInfo info = ProgramVersionInfo();
  EXPECT_EQ(GetVersionInfoValue(info, "FileVersion"), QStringLiteral(TALMARO_VERSION_STRING));
  EXPECT_EQ(GetVersionInfoValue(info, "ProductVersion"), QStringLiteral(TALMARO_VERSION_STRING));
  EXPECT_EQ(GetVersionInfoValue(info, "Comments"),
            QStringLiteral("This information is not available in this executable!"));
  EXPECT_EQ(GetVersionInfoValue({}, "CompanyName"),
            QStringLiteral("Sorry, no VersionInfo available in this executable!"));
  for (const char* key : {"CompanyName", "FileDescription", "LegalCopyright", "OriginalFilename", "ProductName"})
    EXPECT_FALSE(info.value(QString::fromLatin1(key)).isEmpty()) << key;
}

// The time is left out at exactly 00:00:00. Any other time follows the short date after one blank,
// in the locale's long format.
TEST(About, FileDateWithoutTimeAtMidnight) {
  // Sets the default locale for the whole process, so that it agrees with the C locale the
  // expected texts are built from.
  QLocale::setDefault(QLocale::c());
  const QLocale c;
  const QDate d(2026, 5, 17);
  EXPECT_EQ(FileDateText(QDateTime(d, QTime(0, 0))), c.toString(d, QLocale::ShortFormat));
  EXPECT_EQ(FileDateText(QDateTime(d, QTime(13, 4, 5))),
            c.toString(d, QLocale::ShortFormat) + " " + c.toString(QTime(13, 4, 5), QLocale::LongFormat));
  // A missing file gives an invalid date and an invalid date gives an empty text. The about box
  // depends on both when its file is gone.
  EXPECT_FALSE(GetFileDateTime("/no/such/file").isValid());
  EXPECT_EQ(FileDateText(QDateTime()), QString());
}

TEST(About, BoxShowsTheVersionDateAndDigest) {
  TempDir dir;
  // 14 bytes repeated 5000 times make 70,000 bytes, so a digest over just the beginning of the
  // file would not match.
  const QByteArray content = QByteArray("program bytes ").repeated(5000);
  const QString file = dir.write("TalmaroSetup", content);
  // At midnight the date label must show the date without a time, which keeps the expected text
  // short.
  const QDateTime midnight(QDate(2025, 12, 1), QTime(0, 0));
  {
    // setFileTime needs an open file. The block closes it again before LoadInfo reads it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(midnight, QFileDevice::FileModificationTime));
  }
  TfmAbout about;
  about.LoadInfo(ProgramVersionInfo(), file);
  EXPECT_EQ(about.lb2->text(), QStringLiteral(TALMARO_VERSION_STRING));
  // Compared through the default locale, whatever it is at this point, because other tests here
  // change it for the whole process.
  EXPECT_EQ(about.lb3->text(), QLocale().toString(midnight.date(), QLocale::ShortFormat));
  const QString md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()).toUpper();
  EXPECT_EQ(about.lb8->text(), md5);
  // An MD5 digest has 16 bytes, written as two hex digits each.
  EXPECT_EQ(about.lb8->text().size(), 32);
  EXPECT_EQ(about.lb7->text(), QStringLiteral(TALMARO_VERSION_STRING)) << "filled";
  // Must come before the visibility checks: children of a hidden dialog report isVisible() as
  // false, so lb7 would pass for the wrong reason. That lb0 is visible below proves the check
  // means something.
  about.show();
  EXPECT_FALSE(about.lb7->isVisible()) << "but not shown";
  EXPECT_FALSE(about.lbProdVersion->isVisible());
  EXPECT_TRUE(about.lb0->isVisible());
  EXPECT_EQ(about.lbUrl->text(), QString::fromLatin1(kProjectHost));
  // Every caption and value keeps a whole line on the picture.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // Runs once the window is exposed, when the layout has its final sizes. Each finding becomes a
  // failure of its own with its description.
  for (const TLayoutFinding& finding : CheckLayout(about)) ADD_FAILURE() << finding.Describe().toStdString();
  EXPECT_GE(about.width(), 460);
  EXPECT_GE(about.height(), 320);

  // A file that cannot be read leaves the digest empty.
  TfmAbout missing;
  // Nothing was written under this name, so both the digest and the date have no source.
  missing.LoadInfo(ProgramVersionInfo(), dir.file("gone"));
  EXPECT_TRUE(missing.lb8->text().isEmpty());
  EXPECT_TRUE(missing.lb3->text().isEmpty());
}

// Both ways of closing are tried on one box, which is shown again in between. The click on the
// picture must also end it as accepted.
TEST(About, PictureAndCloseButtonCloseTheBox) {
  TfmAbout about;
  about.show();
  QTest::mouseClick(about.Image1, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
  about.show();
  about.SpeedButton1->click();
  EXPECT_FALSE(about.isVisible());
}

// The about box opens centred on the screen, not over the window it was
// asked from (here one in the screen's top left quarter), and its "Close"
// is drawn white on the picture's navy as the captions beside it. Under a
// window manager (the ".x11" run) the frame is the one the manager draws.
TEST(About, OpensCentredOnTheScreenWithAReadableClose) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Margins of half the width on the right and half the height at the bottom leave the owner the
  // top left quarter. A box centred over the owner would then be far from the screen's centre.
  TShownOwner owner(QMargins(0, 0, area.width() / 2, area.height() / 2));
  QRect opened;
  int light = 0, dark = 0;
  // The second function runs on the open box and has to close it; ShowAboutBox returns after that.
  // What is needed later is copied into opened, light and dark, since the box is not used after
  // the call.
  const bool shown = WhileModal<TfmAbout>([&] { ShowAboutBox(&owner.Owner); },
                                          [&](TfmAbout& about) {
                                            EXPECT_TRUE(QTest::qWaitForWindowExposed(&about));
                                            EXPECT_EQ(about.parentWidget(), nullptr) << "a box of its own";
                                            opened = SettledFrame(about, area.center(), 2);
                                            const QImage close = about.SpeedButton1->grab().toImage();
                                            // Sorts each pixel of the button by lightness, on a
                                            // scale of 0 to 255: above 200 counts as caption, the
                                            // rest as background.
                                            for (int y = 0; y < close.height(); ++y)
                                              for (int x = 0; x < close.width(); ++x)
                                                (close.pixelColor(x, y).lightness() > 200 ? light : dark) += 1;
                                            about.SpeedButton1->click();
                                          });
  ASSERT_TRUE(shown);
  const QPoint off = opened.center() - area.center();
  // Two pixels of tolerance, the same number that is given to SettledFrame, cover rounding when
  // odd and even sizes are centred.
  EXPECT_LE(std::abs(off.x()), 2) << RectText(opened) << " on " << RectText(area);
  EXPECT_LE(std::abs(off.y()), 2) << RectText(opened) << " on " << RectText(area);
  // The caption's strokes are light on a dark button.
  EXPECT_GT(light, 0);
  EXPECT_GT(dark, light);
}

// The address wins, then the caption, and with both blank nothing is opened. The clicked signal
// comes in all three cases, hence three clicks but two opened addresses.
TEST(UrlLabel, ClickOpensTheAddressOrTheCaption) {
  UrlRecorder recorder;
  TDSUrlLabel label;
  label.setText("talmaro.example.org");
  label.resize(200, 20);
  label.show();
  EXPECT_TRUE(label.font().underline());
  EXPECT_EQ(label.FontColour(), QColor(Qt::blue));
  int clicks = 0;
  QObject::connect(&label, &TDSUrlLabel::clicked, [&] { ++clicks; });

  label.URL = "https://talmaro.example.org/docs";
  QTest::mouseClick(&label, Qt::LeftButton);
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened.last(), QUrl("https://talmaro.example.org/docs"));
  // A blank address opens the caption.
  label.URL = "   ";
  QTest::mouseClick(&label, Qt::LeftButton);
  ASSERT_EQ(recorder.opened.size(), 2);
  // The caption has no scheme, and a QUrl made from it as it stands would have an empty host. A
  // host here shows that the label completed it to a full address.
  EXPECT_EQ(recorder.opened.last().host(), QStringLiteral("talmaro.example.org"));
  // Both blank: only the ordinary click.
  label.setText(" ");
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(recorder.opened.size(), 2);
  EXPECT_EQ(clicks, 3);
}

// The colour changes while the left button is down and goes back on release; the right button
// leaves it alone.
TEST(UrlLabel, PressColoursAndCopy) {
  TDSUrlLabel label;
  label.setText("talmaro.example.org");
  label.URL = "https://talmaro.example.org/";
  label.resize(200, 20);
  label.show();
  // Catches the address that the left press and release below may open, so the test starts no
  // browser.
  UrlRecorder recorder;
  QTest::mousePress(&label, Qt::LeftButton);
  EXPECT_EQ(label.FontColour(), QColor(0x80, 0x00, 0x80));
  QTest::mouseRelease(&label, Qt::LeftButton);
  EXPECT_EQ(label.FontColour(), QColor(Qt::blue));
  QTest::mousePress(&label, Qt::RightButton);
  EXPECT_EQ(label.FontColour(), QColor(Qt::blue)) << "other buttons change no colour";
  QTest::mouseRelease(&label, Qt::RightButton);

  // "Copy" puts the caption, not the address, on the clipboard.
  ASSERT_EQ(label.PopupMenu()->actions().size(), 1);
  EXPECT_EQ(label.PopupMenu()->actions().first()->text(), QStringLiteral("Copy"));
  label.PopupMenu()->actions().first()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("talmaro.example.org"));
}

}  // namespace
}  // namespace talmaro::test

#include "AboutTest.moc"
