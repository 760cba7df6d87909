// The gallery script: TalmaroLVC offscreen on fresh demo data saves a
// picture of every window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>

#include "control/lvc/LvcGallery.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

struct TScriptRun {
  int ExitCode = -1;
  QString Errors;
};

TScriptRun RunGallery(const QString& out) {
  QProcess script;
  script.setProgram(qEnvironmentVariable("TALMARO_SOURCE_DIR") + QStringLiteral("/scripts/gallery.sh"));
  script.setArguments(
      {QStringLiteral("--build"), qEnvironmentVariable("TALMARO_BINARY_DIR"), QStringLiteral("--out"), out});
  script.start();
  EXPECT_TRUE(script.waitForFinished(240000)) << "the gallery did not end";
  return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
          QString::fromLocal8Bit(script.readAllStandardError())};
}

// A picture shows something when it has more than one colour.
int Colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; y += 3)
    for (int x = 0; x < image.width() && colours.size() < 2; x += 3) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

TEST(GalleryTest, SavesAPictureOfEveryWindow) {
  TempDir dir;
  const QString out = dir.path() + QStringLiteral("/pictures");
  const TScriptRun run = RunGallery(out);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QList<TGalleryEntry> entries = TLvcGallery::Entries();
  ASSERT_FALSE(entries.isEmpty());
  for (const TGalleryEntry& entry : entries) {
    SCOPED_TRACE(entry.Name.toStdString());
    const QImage picture(out + QLatin1Char('/') + entry.Name + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull()) << "no picture";
    EXPECT_GT(picture.width(), 10);
    EXPECT_GT(picture.height(), 10);
    EXPECT_GE(Colours(picture), 2) << "the picture is blank";
  }
}

TEST(GalleryTest, NamesTheWindowsThatWereNotSaved) {
  // A file where the folder of the pictures should be: no window can be
  // saved, and each is named.
  TempDir dir;
  const QString out = dir.path() + QStringLiteral("/taken");
  {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const TScriptRun run = RunGallery(out);
  EXPECT_EQ(run.ExitCode, 1);
  for (const TGalleryEntry& entry : TLvcGallery::Entries())
    EXPECT_TRUE(run.Errors.contains(entry.Name + QStringLiteral(" did not open"))) << run.Errors.toStdString();
}

}  // namespace
}  // namespace talmaro::test
