// The write-back of a build: every hardware number the files give reaches
// the book, as one change.

#include "GeneratorTestSupport.h"

#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "setup/config/udmGenerateMXActions.h"

namespace talmaro::test {
namespace {

// Runs a build on a fixture and then reads the book's tables back, comparing them with the lists
// and actions the same generator still holds. Expected values are therefore looked up after the
// build instead of being fixed numbers. Rows are first filled with marker numbers where a test
// must tell a rewritten field from one left alone. Further tests let the write-back fail midway,
// follow its sub-progress reports, and run the smaller update that UpdateChangedInfo does on its
// own.
class GenerateWriteBackTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.BuildActionFrame(); }

  // The TDM fields of a layer as "pos/inpos" (empty for null).
  QString LayerTdm(int idPhysicLine) {
    // In SQL a null operand makes the whole concatenation null, so each half is turned into an
    // empty string first; a layer with neither number reads "/".
    return fx
        .ValueB(QStringLiteral("SELECT COALESCE(TDMPos, '') || '/' || COALESCE(TDMInPos, '') FROM PLLayers "
                               "WHERE IdPhysicLine = ?"),
                {idPhysicLine})
        .toString();
  }
  QString LogicHw(int idLogicLine) {
    // IdHwLogicLine comes first, IdHwLogicIO second. A line that has only the first number reads
    // like "4/", which is how the single-list cases below are expected.
    return fx
        .ValueB(QStringLiteral("SELECT COALESCE(IdHwLogicLine, '') || '/' || COALESCE(IdHwLogicIO, '') "
                               "FROM LogicLines WHERE IdLogicLine = ?"),
                {idLogicLine})
        .toString();
  }
};

TEST_F(GenerateWriteBackTest, FullBuildWritesEveryNumberTheFilesGive) {
  // A line in both logic lists (a conference line).
  const int confIn = fx.AddPhysicLine(fx.boards.at(2), 1, 2, QStringLiteral("CONF IN"));
  const int confOut = fx.AddPhysicLine(fx.boards.at(2), 2, 5, QStringLiteral("CONF OUT"));
  // With an input and an output layer the conference is expected in both logic lists, the only
  // case here that fills both hardware fields.
  const int conference = fx.AddLogicLine(QStringLiteral("Conference"), 3, {confIn, confOut});
  // Stale numbers of an earlier build go.
  fx.ExecB(QStringLiteral("UPDATE AlarmFunctions SET IdHwEvent = 77"));
  // The marker shows up in both halves: a layer the build skipped would read "99/99", and one that
  // only got its position "n/99" instead of "n/0".
  fx.ExecB(QStringLiteral("UPDATE PLLayers SET TDMPos = 99, TDMInPos = 99"));
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();

  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT IdHWFrame FROM Rack WHERE IdRack = ?"), {fx.idRack}).toInt(), fx.idRack);

  // Layers: by the position of their physical line in the files.
  const TMxInputList& inputs = *gen->Inputs();
  const TMxOutputList& outputs = *gen->Outputs();
  struct TLayerCase {
    const char* line;
    QString expected;
  };
  // Goes from the name through the book's kernel line id to the list. FindLine counts from 1 while
  // the book stores positions from 0, so a line found as third gives 2.
  const auto inputAt = [&](const char* name) {
    return inputs.FindLine(fx.ValueB(QStringLiteral("SELECT IdKernelLine FROM PhysicLines WHERE Name = ?"),
                                     {QString::fromLatin1(name)})
                               .toInt()) -
           1;
  };
  // The result also serves as an index into outputs for CONF OUT below, so that line has to be in
  // the list.
  const auto outputAt = [&](const char* name) {
    return outputs.FindLine(fx.ValueB(QStringLiteral("SELECT IdKernelLine FROM PhysicLines WHERE Name = ?"),
                                      {QString::fromLatin1(name)})
                                .toInt()) -
           1;
  };
  // Only the conference output expects a second number other than a fixed 0. LoopbackInput is
  // compared as it stands, without the subtraction the found positions need.
  const TLayerCase layers[] = {
      {"ANA IN 1", QStringLiteral("%1/0").arg(inputAt("ANA IN 1"))},
      {"Mic#1", QStringLiteral("%1/0").arg(inputAt("Mic#1"))},
      {"ANA OUT 1", QStringLiteral("%1/0").arg(outputAt("ANA OUT 1"))},
      {"DIG OUT 4", QStringLiteral("%1/0").arg(outputAt("DIG OUT 4"))},
      // A conference output loops back: its input position is the second.
      {"CONF OUT", QStringLiteral("%1/%2").arg(outputAt("CONF OUT")).arg(outputs[outputAt("CONF OUT")].LoopbackInput)},
  };
  for (const TLayerCase& c : layers) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LayerTdm(fx.PhysicLineNamed(QString::fromLatin1(c.line))), c.expected);
  }

  // Logic lines: inputs only, outputs only, both lists.
  const TMxLInputList& lin = *gen->LInputs();
  const TMxLOutputList& lout = *gen->LOutputs();
  // A line in one list only stores its position from 0 in IdHwLogicLine and leaves IdHwLogicIO
  // null, whichever list it is.
  EXPECT_EQ(LogicHw(fx.cdPlayer), QStringLiteral("%1/").arg(lin.FindLogicLine(fx.cdPlayer) - 1));
  EXPECT_EQ(LogicHw(fx.monitor), QStringLiteral("%1/").arg(lout.FindLogicLine(fx.monitor) - 1));
  // Both lookups must succeed before the positions mean anything; a result of 0 would turn into an
  // expected -1.
  ASSERT_GT(lin.FindLogicLine(conference), 0);
  ASSERT_GT(lout.FindLogicLine(conference), 0);
  // For a line in both lists the output position goes to IdHwLogicLine and the input position to
  // IdHwLogicIO: found third among the outputs and second among the inputs, it reads "2/1".
  EXPECT_EQ(LogicHw(conference),
            QStringLiteral("%1/%2").arg(lout.FindLogicLine(conference) - 1).arg(lin.FindLogicLine(conference) - 1));

  // DSP cards take their roles as work modes.
  for (int i = 0; i < gen->DSPs()->Count(); ++i) {
    const TMxDSP& d = (*gen->DSPs())[i];
    EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT WorkMode FROM QX420 WHERE IdBoard = ?"), {d.IdBoard}).toInt(), d.Role)
        << "DSP card in slot " << d.Slot;
  }

  // Alarms raise the event of their own id.
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM AlarmFunctions WHERE IdHwEvent = IdAlarmFunction")).toInt(),
            4);

  // Actions, and the schedules' numbers and actions.
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = 3")).toInt(), a.GetMacroAction(3));
  const TMxScheduleList& schedules = *gen->Schedules();
  ASSERT_EQ(schedules.Count(), 4);
  // Schedule numbers count from 1, unlike the positions of layers and logic lines: the item at
  // index 0 is stored as 1.
  for (int k = 1; k <= schedules.Count(); ++k) {
    const TMxSchedule& s = schedules[k - 1];
    SCOPED_TRACE(s.IdSchedule);
    // The number is kept on the schedule but the actions on its object, so one row has to join
    // both.
    QSqlQuery q =
        OpenSql(fx.inst.Engine().ConnBook(),
                QStringLiteral("SELECT S.IdHwSchedule, O.IdActionTake, O.IdActionRelease FROM Schedule S "
                               "INNER JOIN ScheduleObject O ON O.IdObject = S.IdObject WHERE S.IdSchedule = ?"),
                {s.IdSchedule});
    // A QSqlQuery stands before its first row until next() is called, so this both checks that the
    // row exists and makes the values readable.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), k);
    EXPECT_EQ(q.value(1).toInt(), s.StartAction);
    EXPECT_EQ(q.value(2).toInt(), s.EndAction);
  }
}

TEST_F(GenerateWriteBackTest, SummingBusLayerTakesItsLoopbackInputsPositions) {
  // The output pass leaves a summing bus alone; its loopback input gives
  // the layer the input's and the output's positions.
  const int bus = fx.AddLogicLine(QStringLiteral("Mix Bus"), 8, {});
  // The bus has no physical lines, so this empty layer is the row that receives the positions; it
  // is found again by IdLogicLine.
  fx.AddEmptyLayer(bus, 1);
  auto gen = Build();
  const TMxInputList& inputs = *gen->Inputs();
  int loopback = -1;
  // For an input of kind 2 the IdKernelPhysicalLine field is matched against the logic line's id,
  // not a physical line's.
  for (int i = 0; i < inputs.Count(); ++i)
    if (inputs[i].Kind == 2 && inputs[i].IdKernelPhysicalLine == bus) loopback = i;
  ASSERT_GE(loopback, 0);
  // The loopback input's index is already counted from 0, while LoopbackOutput counts from 1:
  // index 6 with LoopbackOutput 4 gives "6/3".
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT TDMPos || '/' || TDMInPos FROM PLLayers WHERE IdLogicLine = ?"), {bus})
                .toString(),
            QStringLiteral("%1/%2").arg(loopback).arg(inputs[loopback].LoopbackOutput - 1));
}

// RAISE(ABORT) undoes only the statement that failed. The updates made before the schedules
// disappear only if the write-back rolls back its whole transaction, which is what the comparison
// of the two dumps proves.
TEST_F(GenerateWriteBackTest, FailurePartWayLeavesTheBookAsItWas) {
  // The last statements of the write-back fail.
  fx.ExecB(
      QStringLiteral("CREATE TRIGGER FailSchedules BEFORE UPDATE ON Schedule "
                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
  const QString before = fx.DumpAll();
  // Build would catch the exception and record a failure, so the generator is run directly to let
  // it reach EXPECT_THROW.
  auto gen = MakeGenerator();
  EXPECT_THROW(gen->Generate(true, false), EDatabaseError);
  EXPECT_EQ(fx.DumpAll(), before);
}

TEST_F(GenerateWriteBackTest, SubStatusAndProgress) {
  auto gen = MakeGenerator();
  std::vector<std::pair<int, QString>> sub;
  // The callback holds sub by reference, so sub must outlive every call of the generator that
  // reports.
  gen->OnSubProgress = [&](int percent, const QString& text) { sub.emplace_back(percent, text); };
  gen->Generate(true, false);
  QStringList texts;
  // Only neighbouring repeats are merged; a status that came back later would be listed twice and
  // fail the comparison.
  for (const auto& [percent, text] : sub)
    if (texts.isEmpty() || texts.back() != text) texts.append(text);
  EXPECT_EQ(
      texts,
      (QStringList{
          QStringLiteral("Updating Frame(s) Info"), QStringLiteral("Reset Logic Lines"), QStringLiteral("Reset Layers"),
          QStringLiteral("Reset Alarms"), QStringLiteral("Reset HW Data"), QStringLiteral("Updating Outputs"),
          QStringLiteral("Updating Inputs"), QStringLiteral("Updating L Inputs"), QStringLiteral("Updating L Outputs"),
          QStringLiteral("Updating DSPs"), QStringLiteral("Updating Alarms"), QStringLiteral("Updating Actions"),
          QStringLiteral("Updating XY Panels"), QStringLiteral("Updating Scheduler"), QString()}));
  ASSERT_FALSE(sub.empty());
  EXPECT_EQ(sub.back(), std::make_pair(100, QString()));
  // Outputs from 0 towards 20, inputs from 20 towards 40.
  const int outputs = gen->Outputs()->Count();
  std::vector<int> outputSteps;
  for (const auto& [percent, text] : sub)
    if (text == QLatin1String("Updating Outputs")) outputSteps.push_back(percent);
  // The status itself, one step per output, then 20.
  ASSERT_EQ(static_cast<int>(outputSteps.size()), outputs + 2);
  // Index 0 holds the status itself, hence i + 1. With 8 outputs, i = 1 gives 2.5 and is reported
  // as 2, while i = 3 gives 7.5 and is reported as 8.
  for (int i = 0; i < outputs; ++i)
    EXPECT_EQ(outputSteps[static_cast<size_t>(i + 1)], TdmGenerateMXConfig::NearestEven(20.0 * i / outputs));
  EXPECT_EQ(outputSteps.back(), 20);
}

TEST_F(GenerateWriteBackTest, HalvesRoundToEven) {
  // The halves are exact in binary, so they are true ties: rounding up would give 1 for 0.5 and 13
  // for 12.5. The last two values check that anything off a half goes to the nearest number.
  const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {7.5, 8}, {12.5, 12}, {1.49, 1}, {1.51, 2}};
  for (const auto& [x, n] : cases) EXPECT_EQ(TdmGenerateMXConfig::NearestEven(x), n) << x;
}

TEST_F(GenerateWriteBackTest, PartialWriteBackTouchesAlarmsActionsPanelsAndSchedulesOnly) {
  auto gen = Build(false);
  // The markers are set after the build, so any number that replaces them can only come from
  // UpdateChangedInfo.
  fx.ExecB(QStringLiteral("UPDATE AlarmFunctions SET IdHwEvent = 77"));
  fx.ExecB(QStringLiteral("UPDATE Macros SET IdHwAction = 77"));
  fx.ExecB(QStringLiteral("UPDATE Schedule SET IdHwSchedule = 77"));
  // Unlike the three markers above, this one has to survive the call.
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET IdHwLogicLine = 77"));
  std::vector<std::pair<int, QString>> sub;
  // Attached only now, so the build's own reports stay out of sub and the first percentage belongs
  // to the partial update.
  gen->OnSubProgress = [&](int percent, const QString& text) { sub.emplace_back(percent, text); };
  gen->UpdateChangedInfo();
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM AlarmFunctions WHERE IdHwEvent = IdAlarmFunction")).toInt(),
            4);
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = 4")).toInt(),
            gen->GetMacroAction(4));
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM Schedule WHERE IdHwSchedule = 77")).toInt(), 0);
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM LogicLines WHERE IdHwLogicLine <> 77")).toInt(), 0);
  std::vector<int> percents;
  for (const auto& [percent, text] : sub) percents.push_back(percent);
  EXPECT_EQ(percents.front(), 5);
  EXPECT_EQ(sub.back().second, QString());
}

}  // namespace
}  // namespace talmaro::test
