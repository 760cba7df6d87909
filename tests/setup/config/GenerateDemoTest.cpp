// A full build of the demo data, end to end: every file the full save puts
// on the main frame is built and reaches a local folder through the writers'
// write handler, and two builds from fresh copies of the same data give the
// same bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>

#include "common/CfgFields.h"
#include "common/HexCodec.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/GeneratorTestSupport.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"

namespace talmaro::test {
namespace {

// The main frame's files of a full save: the configuration folder gets them
// all ("presets.cfg" only serves the build as a lookup and is not saved).
const QStringList kMainFrameFiles = {"inputs.cfg",
                                     "outputs.cfg",
                                     "multiplexer.cfg",
                                     "crosspoints.cfg",
                                     "lcrosspoints.cfg",
                                     "back.cfg",
                                     "mac.cfg",
                                     "groups.cfg",
                                     "tx.cfg",
                                     "rx.cfg",
                                     "dsp.cfg",
                                     "linputs.cfg",
                                     "loutputs.cfg",
                                     "matrix.cfg",
                                     "size.cfg",
                                     "version.cfg",
                                     "log.cfg",
                                     "scheduler.cfg",
                                     "task.cfg",
                                     "eventscheduler.cfg",
                                     "eventtask.cfg",
                                     "local.cfg",
                                     "cu.cfg",
                                     "vcu.cfg",
                                     "vccu.cfg",
                                     "voip.cfg",
                                     "is.cfg",
                                     "talkover.cfg",
                                     "cu_password.cfg",
                                     "xypanels.cfg",
                                     "pusers.cfg",
                                     "pgroups.cfg",
                                     "puserinputs.cfg",
                                     "puseroutputs.cfg",
                                     "pusersalvos.cfg",
                                     "pusermacros.cfg",
                                     "ppages.cfg",
                                     "actions.cfg",
                                     "lactions.cfg",
                                     "gpo.cfg",
                                     "gpi.cfg",
                                     "events.cfg",
                                     "pactionname.cfg",
                                     "ipact.cfg",
                                     "audiomodulation.cfg",
                                     "audiomodulationdsp.cfg",
                                     "subframes.cfg"};

// A write handler that stores each file under Root, in the folder the save
// names (its default folder when none).
TGenerateObject::TWriteEvent FolderWriter(const QString& root) {
  return [root](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder) {
    const QString dir = folder.isEmpty() ? root : root + QLatin1Char('/') + folder;
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + sender.FileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    ASSERT_EQ(f.write(stream->data()), stream->data().size());
  };
}

// Every file of a folder by its name.
std::map<QString, QByteArray> ReadFolder(const QString& dir) {
  std::map<QString, QByteArray> out;
  for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files)) {
    QFile f(info.filePath());
    if (f.open(QIODevice::ReadOnly)) out[info.fileName()] = f.readAll();
  }
  return out;
}

class GenerateDemoTest : public ::testing::Test {
 protected:
  // Builds a full configuration on a fresh copy of the demo data (after
  // Prepare has changed the copy) and saves the main frame's files into Out
  // (none when Out is empty), then lets Inspect look at the build; the
  // build's written-back book stays in the copy. Anything that goes wrong
  // fails the test.
  void BuildDemo(const QString& out, const std::function<void(TdmSQLEngine&)>& prepare = {},
                 const std::function<void(TdmSQLEngine&, TdmGenerateMXConfig&)>& inspect = {}) {
    TempDir program;
    ProgramPathScope scope(program.path(), QStringLiteral("TalmaroSetup"));
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, program.path() + QStringLiteral("/matrix")));
    TdmSQLEngine engine;
    TdmKernel kernel(&engine);
    TdmBook::RegisterWithEngine(engine, kernel);
    ASSERT_NO_THROW(engine.OpenKernel());
    ASSERT_NO_THROW(engine.OpenBook(kernel.GetActiveBookId()));
    if (prepare) {
      ASSERT_NO_FATAL_FAILURE(prepare(engine));
    }

    TdmGenerateMXConfig gen(&engine, &kernel);
    gen.ControllerV2 = controllerV2;
    gen.Clock = [] { return QDateTime(QDate(2026, 6, 15), QTime(12, 0, 0)); };
    QStringList messages;
    gen.OnMessage = [&](const QString& text) { messages << text; };
    gen.SetHost(QString::fromLatin1(demo::FrameAddress));
    try {
      gen.Generate(true, false);
    } catch (const std::exception& e) {
      FAIL() << "demo build refused: " << e.what() << " " << messages.join(" | ").toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    if (inspect) inspect(engine, gen);
    if (out.isEmpty()) return;

    std::map<QString, TGenerateObject*> writers;
    for (TGenerateObject* w : gen.Writers()) {
      EXPECT_FALSE(writers.count(w->FileName())) << "two writers of " << w->FileName().toStdString();
      writers[w->FileName()] = w;
    }
    for (const QString& name : kMainFrameFiles) {
      SCOPED_TRACE(name.toStdString());
      auto it = writers.find(name);
      ASSERT_NE(it, writers.end()) << "the build made no writer of " << name.toStdString();
      it->second->Host = gen.Host;
      it->second->OnWrite = FolderWriter(out);
      it->second->Save();
      writers.erase(it);
    }
    // Beside them only the lookup of the presets.
    QStringList unsaved;
    for (const auto& [name, w] : writers) unsaved << name;
    EXPECT_EQ(unsaved, QStringList{QStringLiteral("presets.cfg")});
  }

  // The controller generation the build is for.
  bool controllerV2 = true;
};

TEST_F(GenerateDemoTest, BuildsEveryMainFrameFileAndTheSameBytesTwice) {
  TempDir out;
  const QString first = out.path() + QStringLiteral("/first");
  const QString second = out.path() + QStringLiteral("/second");
  ASSERT_NO_FATAL_FAILURE(BuildDemo(first));
  ASSERT_NO_FATAL_FAILURE(BuildDemo(second));

  std::map<QString, QByteArray> a = ReadFolder(first);
  std::map<QString, QByteArray> b = ReadFolder(second);
  QStringList names;
  for (const auto& [name, bytes] : a) names << name;
  QStringList expected = kMainFrameFiles;
  expected.sort();
  EXPECT_EQ(names, expected);

  // The demo is a complete configuration: its lines, DSP cards, actions,
  // GPIOs, schedules and panel users all reach the frame (it stores no
  // crosspoints: the operator makes them).
  for (const char* name :
       {"inputs.cfg", "outputs.cfg", "linputs.cfg", "loutputs.cfg", "back.cfg", "dsp.cfg", "actions.cfg",
        "lactions.cfg", "gpo.cfg", "gpi.cfg", "events.cfg", "pactionname.cfg", "scheduler.cfg", "pusers.cfg", "log.cfg",
        "matrix.cfg", "size.cfg", "version.cfg", "ipact.cfg"})
    EXPECT_FALSE(a[QString::fromLatin1(name)].isEmpty()) << name;
  for (const auto& [name, bytes] : a) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
  }

  // The one volatile field: matrix.cfg's stamp (field 1), drawn anew by
  // every full build so that the frame tells two configurations apart.
  for (auto* files : {&a, &b}) {
    QByteArray& matrix = (*files)[QStringLiteral("matrix.cfg")];
    const int hash = matrix.indexOf('#');
    ASSERT_GT(hash, 0);
    bool number = false;
    const int stamp = matrix.left(hash).toInt(&number);
    EXPECT_TRUE(number && stamp >= 0 && stamp < 99999) << matrix.toStdString();
    matrix = "(stamp)" + matrix.mid(hash);
  }
  for (const auto& [name, bytes] : a) EXPECT_EQ(bytes, b[name]) << name.toStdString();
}

// The build is for the generator's controller generation, whatever the
// build before it was for: version.cfg's last field.
TEST_F(GenerateDemoTest, BuildsForTheGeneratorsControllerGeneration) {
  for (bool v2 : {false, true}) {
    SCOPED_TRACE(v2 ? "second generation" : "first generation");
    controllerV2 = v2;
    TempDir out;
    ASSERT_NO_FATAL_FAILURE(BuildDemo(out.path()));
    const QByteArray version = ReadFolder(out.path())[QStringLiteral("version.cfg")].trimmed();
    EXPECT_EQ(version.split('#').last(), BoolToCfg(v2).toLatin1()) << version.toStdString();
  }
}

// The demo's silence alarm moved onto the remote studio and its return,
// lines of the MADI card that reaches the sub frame "Sub": the main frame
// watches them at its own positions, Sub at the positions the link carries
// there (its first two).
TEST_F(GenerateDemoTest, ASubFrameWatchesTheLinesOfItsLinkAtItsOwnPositions) {
  auto prepare = [](TdmSQLEngine& engine) {
    auto line = [&](const char* name) {
      const QVariant id =
          SqlValue(engine.ConnBook(), QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = ?"),
                   {QString::fromLatin1(name)});
      EXPECT_TRUE(id.isValid()) << name;
      return id.toInt();
    };
    const QByteArray data = HexText(4, 2) + HexText(line("Remote Studio"), 4) + HexText(line("Remote Return"), 4);
    ExecSql(engine.ConnBook(), QStringLiteral("UPDATE AlarmFunctions SET EventData = ? WHERE IdEventSourceType = 11"),
            {QString::fromLatin1(data)});
  };
  auto inspect = [](TdmSQLEngine& engine, TdmGenerateMXConfig& gen) {
    const int sub = SqlValue(engine.ConnKernel(), QStringLiteral("SELECT IdRack FROM Rack WHERE NAME = 'Sub'")).toInt();
    ASSERT_GT(sub, 0);
    ASSERT_NE(gen.AudioModulation(), nullptr);
    TMxAudioModulation& file = *gen.AudioModulation();
    // Both lines are stereo: the remote studio's two inputs, then its
    // return's two outputs, at threshold code 4.
    file.FrameFilter = -1;
    file.SatelliteNumbering = false;
    EXPECT_EQ(file.GetLines(), (QStringList{"12#1#56", "13#1#56", "9#0#56", "10#0#56"}));
    file.FrameFilter = sub;
    file.SatelliteNumbering = true;
    EXPECT_EQ(file.GetLines(), (QStringList{"0#1#56", "1#1#56", "0#0#56", "1#0#56"}));
  };
  ASSERT_NO_FATAL_FAILURE(BuildDemo(QString(), prepare, inspect));
}

}  // namespace
}  // namespace talmaro::test
