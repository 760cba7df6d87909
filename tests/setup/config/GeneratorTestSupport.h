#pragma once
// A configuration build on a fixture kernel and book, with what its
// callbacks reported, and the comparison of its files with the golden files
// of tests/setup/config/golden/ (TALMARO_UPDATE_GOLDEN=1 writes them anew,
// to be checked by hand before they are committed).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/DialogService.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "support/db/ConfigFixture.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {

class GeneratorTest : public ::testing::Test {
 protected:
  // "Now" of the tests' builds: a Monday.
  static inline const QDateTime kNow{QDate(2026, 6, 15), QTime(12, 0, 0)};
  // A generator on the fixture with recording callbacks.
  std::unique_ptr<TdmGenerateMXConfig> MakeGenerator(bool callbacks = true) {
    auto gen = std::make_unique<TdmGenerateMXConfig>(&fx.inst.Engine(), &fx.inst.Kernel());
    // Every build of the tests runs at the same moment.
    gen->Clock = [] { return kNow; };
    if (callbacks) {
      gen->OnProgress = [this](int percent, const QString& text) { progress.emplace_back(percent, text); };
      gen->OnMessage = [this](const QString& text) { messages.append(text); };
    }
    return gen;
  }
  // Builds a full configuration; fails the test on any exception.
  std::unique_ptr<TdmGenerateMXConfig> Build(bool newConfig = true) {
    auto gen = MakeGenerator();
    try {
      gen->Generate(newConfig, false);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "build failed: " << e.what() << " " << messages.join(QStringLiteral(" | ")).toStdString();
    }
    return gen;
  }
  // The refusal text of a build that must be refused (empty when it was
  // not).
  QString Refusal() {
    auto gen = MakeGenerator();
    try {
      gen->Generate(true, false);
    } catch (const EGenerateRefusal& e) {
      EXPECT_EQ(ExceptionText(e), e.Text()) << "the exception carries the text shown, in UTF-8";
      return e.Text();
    }
    return QString();
  }

  ConfigFixture fx;
  std::vector<std::pair<int, QString>> progress;
  QStringList messages;
};

// The lines of a writer joined by "\n" (for short expectations).
inline QString Lines(const TGenerateObject* w) { return w ? w->GetLines().join(QLatin1Char('\n')) : QString(); }

// Compares the writers (or only the files named) with the golden files of
// Case.
inline void ExpectGoldenFiles(const QString& caseName, const std::vector<TGenerateObject*>& writers,
                              const QStringList& only = {}) {
  const QString dir = qEnvironmentVariable("TALMARO_SOURCE_DIR") + QStringLiteral("/tests/setup/config/golden/") +
                      caseName + QLatin1Char('/');
  const bool update = qEnvironmentVariable("TALMARO_UPDATE_GOLDEN") == QLatin1String("1");
  if (update) QDir().mkpath(dir);
  for (TGenerateObject* w : writers) {
    if (!only.isEmpty() && !only.contains(w->FileName())) continue;
    QByteArray bytes = TGenerateObject::LinesToBytes(w->GetLines());
    // The program's own version differs from build to build.
    if (w->FileName() == QLatin1String("version.cfg")) bytes = "(version)\r\n";
    QFile f(dir + w->FileName());
    if (update) {
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
      continue;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden file " << f.fileName().toStdString();
    EXPECT_EQ(f.readAll(), bytes) << caseName.toStdString() << "/" << w->FileName().toStdString();
  }
}

// Compares every writer of the build (or only the files named) with the
// golden files of Case.
inline void ExpectGolden(const QString& caseName, const TdmGenerateMXConfig& gen, const QStringList& only = {}) {
  ExpectGoldenFiles(caseName, gen.Writers(), only);
}

}  // namespace talmaro::test
