// The test suite's own harness: waits whose failure fails the test, and the
// guard of the test main against modal windows that a test did not expect.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "support/SourceFiles.h"

namespace talmaro::test {
namespace {

// Qt's QTRY_ waits record a timeout in Qt's own test log and return, so
// inside a GoogleTest test a wait that never comes true passes. Every wait
// of the suite is a WaitUntil whose answer the test checks.
TEST(TestHarness, NoTestWaitsWithQtTestsMacros) {
  const QStringList files = SourceFiles({QStringLiteral("tests")});
  ASSERT_FALSE(files.isEmpty()) << "no test sources below " << SourceTree().toStdString();
  // Spelled in two halves so that this file does not name itself.
  const QRegularExpression macro(QStringLiteral("\\bQTRY") + QStringLiteral("_[A-Z_]+"));
  QStringList found;
  for (const QString& name : files) {
    QFile file(SourceTree() + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      const auto match = macro.match(lines[i]);
      if (match.hasMatch()) found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(match.captured());
    }
  }
  EXPECT_TRUE(found.isEmpty()) << "waits that cannot fail a test (use EXPECT_TRUE(WaitUntil(...))):\n"
                               << found.join('\n').toStdString();
}

}  // namespace
}  // namespace talmaro::test
