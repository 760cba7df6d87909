#include "support/GalleryCheck.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>

#include "support/TestUtil.h"

namespace talmaro::test {

namespace {

struct TScriptRun {
  int ExitCode = -1;
  QString Errors;
};

TScriptRun RunGalleryScript(const QStringList& options, const QString& out) {
  QProcess script;
  script.setProgram(qEnvironmentVariable("TALMARO_SOURCE_DIR") + QStringLiteral("/scripts/gallery.sh"));
  script.setArguments(options + QStringList{QStringLiteral("--build"), qEnvironmentVariable("TALMARO_BINARY_DIR"),
                                            QStringLiteral("--out"), out});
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

}  // namespace

void ExpectEveryWindowPictured(const QStringList& options, const QStringList& names) {
  ASSERT_FALSE(names.isEmpty());
  TempDir dir;
  const QString out = dir.path() + QStringLiteral("/pictures");
  const TScriptRun run = RunGalleryScript(options, out);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QImage picture(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull()) << "no picture";
    EXPECT_GT(picture.width(), 10);
    EXPECT_GT(picture.height(), 10);
    EXPECT_GE(Colours(picture), 2) << "the picture is blank";
  }
}

void ExpectEveryWindowNamedWhenNothingIsSaved(const QStringList& options, const QStringList& names) {
  ASSERT_FALSE(names.isEmpty());
  TempDir dir;
  const QString out = dir.path() + QStringLiteral("/taken");
  {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const TScriptRun run = RunGalleryScript(options, out);
  EXPECT_EQ(run.ExitCode, 1);
  for (const QString& name : names)
    EXPECT_TRUE(run.Errors.contains(name + QStringLiteral(" did not open"))) << run.Errors.toStdString();
}

}  // namespace talmaro::test
