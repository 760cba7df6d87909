#include "support/GalleryCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

#include "support/TestUtil.h"

namespace talmaro::test {

namespace {

struct TScriptRun {
  int ExitCode = -1;
  QString Errors;
  QString Pictures;          // the folder the pictures went to
  QStringList HomeWritten;   // what the run left in its home, by path
  bool HomeRecorded = true;  // a shared run recorded it
};

// The script run as an ordinary user's run finds the system (the same as
// tests/support/gallery-run.sh does): a home of its own, empty, and no XDG
// folder set.
TScriptRun RunGalleryScript(const QStringList& options, const QString& out) {
  TempDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("HOME"), home.path());
  QProcess script;
  script.setProcessEnvironment(environment);
  script.setProgram(qEnvironmentVariable("TALMARO_SOURCE_DIR") + QStringLiteral("/scripts/gallery.sh"));
  script.setArguments(options + QStringList{QStringLiteral("--build"), qEnvironmentVariable("TALMARO_BINARY_DIR"),
                                            QStringLiteral("--out"), out});
  script.start();
  EXPECT_TRUE(script.waitForFinished(240000)) << "the gallery did not end";
  TScriptRun run;
  run.ExitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
  run.Errors = QString::fromLocal8Bit(script.readAllStandardError());
  run.Pictures = out;
  const QDir root(home.path());
  QDirIterator written(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (written.hasNext()) run.HomeWritten << root.relativeFilePath(written.next());
  run.HomeWritten.sort();
  return run;
}

// The program's gallery run of the whole test run (tests/support/gallery-run.sh,
// a fixture of CTest that names its folder in TALMARO_GALLERY_RUNS), or, where
// there is none (a test program run by hand), a run of its own into Out.
TScriptRun SharedGalleryRun(const QStringList& options, const QString& out) {
  const QString runs = qEnvironmentVariable("TALMARO_GALLERY_RUNS");
  if (runs.isEmpty()) return RunGalleryScript(options, out);
  const QString program =
      options.contains(QStringLiteral("--setup")) ? QStringLiteral("TalmaroSetup") : QStringLiteral("TalmaroLVC");
  const QString dir = runs + QLatin1Char('/') + program + QLatin1Char('/');
  QFile status(dir + QStringLiteral("status")), errors(dir + QStringLiteral("errors"));
  if (!status.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "the shared gallery run of " << program.toStdString() << " left no record in "
                  << dir.toStdString();
    return {};
  }
  bool number = false;
  const int code = status.readAll().trimmed().toInt(&number);
  TScriptRun run;
  run.ExitCode = number ? code : -1;
  run.Errors = errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.readAll()) : QString();
  run.Pictures = dir + QStringLiteral("pictures");
  QFile written(dir + QStringLiteral("home-written"));
  run.HomeRecorded = written.open(QIODevice::ReadOnly);
  if (run.HomeRecorded)
    run.HomeWritten = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return run;
}

// A picture shows something when it has more than one colour.
int Colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; y += 3)
    for (int x = 0; x < image.width() && colours.size() < 2; x += 3) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// The run's summary line: windows checked, cut texts, squeezed lists, cut
// titles, off the screen, read-only fields taking typing, one-item lists
// shown blank, not settled, resized after they showed.
QRegularExpressionMatch Summary(const TScriptRun& run) {
  return QRegularExpression(QStringLiteral("(\\d+) windows checked, (\\d+) cut texts, (\\d+) squeezed lists, "
                                           "(\\d+) cut titles, (\\d+) off the screen, (\\d+) read-only fields "
                                           "taking typing, (\\d+) one-item lists shown blank, (\\d+) not settled, "
                                           "(\\d+) resized after they showed"))
      .match(run.Errors);
}

}  // namespace

void ExpectEveryWindowPictured(const QStringList& options, const QStringList& names) {
  ASSERT_FALSE(names.isEmpty());
  TempDir dir;
  const TScriptRun run = SharedGalleryRun(options, dir.path() + QStringLiteral("/pictures"));
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  // Every window was looked at, at the size it opens with, and none cuts a
  // text or squeezes a list, has a read-only field that takes typing or a
  // list of one item that shows none; under a window manager none has its
  // title cut or its frame past the screen.
  const QRegularExpressionMatch summary = Summary(run);
  ASSERT_TRUE(summary.hasMatch()) << "no summary line: " << run.Errors.toStdString();
  EXPECT_GE(summary.captured(1).toInt(), names.size());
  for (int found = 2; found <= 9; ++found) EXPECT_EQ(summary.captured(found).toInt(), 0) << run.Errors.toStdString();
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QImage picture(run.Pictures + QLatin1Char('/') + name + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull()) << "no picture";
    EXPECT_GT(picture.width(), 10);
    EXPECT_GT(picture.height(), 10);
    EXPECT_GE(Colours(picture), 2) << "the picture is blank";
  }
}

void ExpectNoWindowReadsAFieldItsQueryLacks(const QStringList& options) {
  TempDir dir;
  const TScriptRun run = SharedGalleryRun(options, dir.path() + QStringLiteral("/pictures"));
  ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  // What the database layer and the grids say of such a field.
  for (const QString& said : {QStringLiteral("unknown field name"), QStringLiteral("fields its query does not return")})
    for (const QString& line : run.Errors.split(QLatin1Char('\n')))
      EXPECT_FALSE(line.contains(said)) << line.toStdString();
}

void ExpectTheHomeLeftAlone(const QStringList& options) {
  TempDir dir;
  const TScriptRun run = SharedGalleryRun(options, dir.path() + QStringLiteral("/pictures"));
  ASSERT_TRUE(run.HomeRecorded) << "the shared gallery run recorded nothing of its home";
  EXPECT_EQ(run.HomeWritten.join(QLatin1Char('\n')).toStdString(), "") << "written into the home";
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
  EXPECT_EQ(run.HomeWritten.join(QLatin1Char('\n')).toStdString(), "") << "written into the home";
  for (const QString& name : names)
    EXPECT_TRUE(run.Errors.contains(name + QStringLiteral(" did not open"))) << run.Errors.toStdString();
}

void ExpectEveryWindowShownAtItsSettledSize(const QStringList& options) {
  TempDir dir;
  const TScriptRun run = SharedGalleryRun(options, dir.path() + QStringLiteral("/pictures"));
  const QRegularExpressionMatch summary = Summary(run);
  ASSERT_TRUE(summary.hasMatch()) << "no summary line: " << run.Errors.toStdString();
  EXPECT_GT(summary.captured(1).toInt(), 0);
  // Each window said it was placed in time, and was then of the size it
  // showed at; each that was not is named.
  for (const QString& line : run.Errors.split(QLatin1Char('\n')))
    EXPECT_FALSE(line.contains(QStringLiteral(": not settled after ")) ||
                 line.contains(QStringLiteral(": resized after it showed: ")))
        << line.toStdString();
  EXPECT_EQ(summary.captured(8).toInt(), 0);
  EXPECT_EQ(summary.captured(9).toInt(), 0);
}

}  // namespace talmaro::test
