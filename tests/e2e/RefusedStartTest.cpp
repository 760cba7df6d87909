// Both real programs started with their windows on a kernel they cannot
// use: each says once on standard error which file and why, before its
// error box, leaves the file as it was and ends with exit code 3 when the
// box goes (here at SIGTERM, as at a logout, since nobody is at the
// screen).

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>

#include "control/lvc/MainLVCTestSupport.h"
#include "database/SqlHelpers.h"
#include "setup/shell/SetupTestSupport.h"

namespace talmaro::test {
namespace {

struct Damage {
  const char* what;
  std::function<void(const QString& kernel)> spoil;
  const char* cause;  // in the line on standard error
};

const Damage kDamages[] = {
    {"truncated", [](const QString& f) { QFile(f).resize(QFileInfo(f).size() / 2); }, "database is truncated"},
    {"empty", [](const QString& f) { QFile(f).resize(0); }, "not a database"},
    {"random bytes",
     [](const QString& f) {
       QFile file(f);
       ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
       QByteArray bytes(16384, '\0');
       for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
       file.write(bytes);
     },
     "not a database"},
    {"another program's database",
     [](const QString& f) {
       QFile::remove(f);
       ExecOnFile(f, {QStringLiteral("CREATE TABLE Songs (Id INTEGER PRIMARY KEY, Title TEXT)")});
     },
     "not a kernel database"},
};

const QByteArray kRefusedLine = ": the program did not start (exit code 3): ";

// Starts the program, waits for its line, closes its box by the signal and
// checks the exit code, the one line and the file.
void ExpectRefused(RealProgram& program, const QStringList& parameters, const QString& kernel, const Damage& d,
                   const std::function<bool(RealProgram&, const QStringList&)>& start) {
  const QByteArray before = FileBytes(kernel);
  ASSERT_TRUE(start(program, parameters));
  ASSERT_TRUE(WaitUntil([&] { return program.ErrorOutput().contains(kRefusedLine) || !program.Running(); }, 60000))
      << program.ErrorOutput().constData();
  EXPECT_TRUE(program.Running()) << "the box stays until someone closes it";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForEnd(), 3) << program.ErrorOutput().constData();
  const QString said = QString::fromLocal8Bit(program.ErrorOutput());
  const QStringList naming = said.split(QLatin1Char('\n')).filter(QStringLiteral("Kernel.zdb"));
  ASSERT_EQ(naming.size(), 1) << "one line names the kernel:\n" << said.toStdString();
  EXPECT_TRUE(naming[0].contains(QString::fromLatin1(kRefusedLine))) << naming[0].toStdString();
  EXPECT_TRUE(naming[0].contains(QString::fromLatin1(d.cause))) << naming[0].toStdString();
  EXPECT_TRUE(naming[0].contains(QStringLiteral("configuration backup"))) << "what to do: " << naming[0].toStdString();
  EXPECT_TRUE(FileBytes(kernel) == before) << "the kernel was written to";
}

class SetupRefusedStart : public SetupTest {};

TEST_F(SetupRefusedStart, ADamagedKernelEndsTheProgramWithItsCodeAndOneLine) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    d.spoil(KernelFile());
    RealProgram setup(QStringLiteral("TalmaroSetup"), program.path());
    ExpectRefused(setup, {QStringLiteral("1"), kAdmin, QStringLiteral("EMPTY")}, KernelFile(), d,
                  [](RealProgram& p, const QStringList& parameters) { return p.Start(parameters); });
  }
}

class LvcRefusedStart : public MainLVCTest {};

TEST_F(LvcRefusedStart, ADamagedKernelEndsTheProgramWithItsCodeAndOneLine) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    d.spoil(KernelFile());
    RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
    ExpectRefused(lvc, {QString::fromLatin1(demo::UserName), QString()}, KernelFile(), d,
                  [this](RealProgram& p, const QStringList& parameters) { return StartRealProgram(p, parameters); });
  }
}

}  // namespace
}  // namespace talmaro::test
