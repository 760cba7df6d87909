// The actions generator inside a build: salvos, macros, GPIOs, events and
// scheduled objects numbered as actions, and their write-back into the book.

#include "GeneratorTestSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include "common/ResourceIds.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGeneratePanelXYConfig.h"

namespace talmaro::test {
namespace {

const QStringList kActionFiles = {QStringLiteral("actions.cfg"),
                                  QStringLiteral("lactions.cfg"),
                                  QStringLiteral("gpo.cfg"),
                                  QStringLiteral("gpi.cfg"),
                                  QStringLiteral("events.cfg"),
                                  QStringLiteral("pactionname.cfg"),
                                  QStringLiteral("audiomodulation.cfg"),
                                  QStringLiteral("audiomodulationdsp.cfg")};

class GenerateActionsTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.BuildActionFrame(); }

  // The line of actions.cfg with that number.
  static QString ActionLine(const TdmGenerateMXActions& a, int number) {
    return a.Actions()->GetLines().value(number - 1);
  }
  // The numbers of the logic actions, in file order.
  static QList<int> LogicNumbers(const TdmGenerateMXActions& a) {
    QList<int> out;
    for (int i = 0; i < a.LogicActions()->Count(); ++i) out.append((*a.LogicActions())[i].ActionNumber);
    return out;
  }
};

TEST_F(GenerateActionsTest, FilesOfTheActionFrameMatchTheirGoldenFiles) {
  auto gen = Build();
  ASSERT_NE(gen->ActionsGenerator(), nullptr);
  ExpectGolden(QStringLiteral("actions"), *gen, kActionFiles);
}

TEST_F(GenerateActionsTest, SalvosTakeTheFirstNumbersInNameOrderAndOnlyTakesAreNamed) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  // "Evening" (2) before "Morning" (1).
  EXPECT_EQ(a.GetSalvoAction(2, false), 1);
  EXPECT_EQ(a.GetSalvoAction(2, true), 2);
  EXPECT_EQ(a.GetSalvoAction(1, false), 3);
  EXPECT_EQ(a.GetSalvoAction(1, true), 4);
  EXPECT_EQ(a.GetSalvoAction(99, false), 0);
  EXPECT_EQ(gen->GetSalvoAction(1, true), 4);
  QStringList names = a.ActionNames()->GetLines();
  EXPECT_EQ(names.value(0), QStringLiteral("1#Evening#1"));
  EXPECT_EQ(names.value(1), QStringLiteral("3#Morning#0"));
  // Morning's content has Connect 0: on in the take, off in the release;
  // Evening's Connect 1 the other way round, its protect 1 released as 0.
  const auto& take = std::get<TMxSalvoData>((*a.Actions())[2].Part);
  const auto& release = std::get<TMxSalvoData>((*a.Actions())[3].Part);
  ASSERT_FALSE(take.empty());
  EXPECT_EQ(take.front().Connect, 1);
  EXPECT_EQ(release.front().Connect, 0);
  const auto& eveningRelease = std::get<TMxLogicSalvoData>((*a.LogicActions())[1].Part);
  ASSERT_EQ(eveningRelease.size(), 1u);
  EXPECT_EQ(eveningRelease.front().Connected, 1);
  EXPECT_EQ(eveningRelease.front().Protect, 0);
}

TEST_F(GenerateActionsTest, MacrosOfEachStepKind) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  // Name order: All Go, Bell, Broken, Chain, Mixed, Ring Call, Start, Zulu.
  // All Go calls Zulu: Zulu is generated first, once.
  const int zulu = a.GetMacroAction(4);
  const int allGo = a.GetMacroAction(3);
  EXPECT_EQ(zulu, 5);
  EXPECT_EQ(allGo, 6);
  EXPECT_EQ(ActionLine(a, zulu), QStringLiteral("5#2#1#3"));   // Zulu calls Morning's take
  EXPECT_EQ(ActionLine(a, allGo), QStringLiteral("6#2#1#5"));  // All Go calls Zulu
  int zulus = 0;
  for (int i = 0; i < a.Actions()->Count(); ++i) zulus += (*a.Actions())[i].IdObject == 4 ? 1 : 0;
  EXPECT_EQ(zulus, 1);

  // Bell: one GPO step, frame, GPO number, mode P, duration, state; no
  // logic action.
  const int bell = a.GetMacroAction(2);
  EXPECT_EQ(ActionLine(a, bell), QStringLiteral("%1#0#%2#2#1#500#1").arg(bell).arg(fx.idRack));
  EXPECT_FALSE(LogicNumbers(a).contains(bell));

  // Broken: no step yields an action, yet its last step is of a known
  // type: its own action lists nothing.
  const int broken = a.GetMacroAction(7);
  EXPECT_EQ(ActionLine(a, broken), QStringLiteral("%1#2#").arg(broken));

  // Chain: Evening's release and Start, physical and logic.
  const int chain = a.GetMacroAction(8);
  const int start = a.GetMacroAction(1);
  EXPECT_LT(start, chain);
  EXPECT_EQ(ActionLine(a, chain), QStringLiteral("%1#2#1#2#%2").arg(chain).arg(start));
  EXPECT_TRUE(LogicNumbers(a).contains(chain));

  // Mixed: its crosspoint action, its GPO action, then its own listing the
  // two; no logic action of its own since the last step is a GPO.
  const int mixed = a.GetMacroAction(5);
  EXPECT_EQ(ActionLine(a, mixed), QStringLiteral("%1#2#1#%2#%3").arg(mixed).arg(mixed - 2).arg(mixed - 1));
  EXPECT_TRUE(ActionLine(a, mixed - 1).startsWith(QStringLiteral("%1#0#").arg(mixed - 1)));
  EXPECT_TRUE(LogicNumbers(a).contains(mixed - 2));
  EXPECT_FALSE(LogicNumbers(a).contains(mixed));

  // Ring Call calls the single-GPO Bell: a physical call, no logic one.
  const int ring = a.GetMacroAction(6);
  EXPECT_EQ(ActionLine(a, ring), QStringLiteral("%1#2#1#%2").arg(ring).arg(bell));
  EXPECT_FALSE(LogicNumbers(a).contains(ring));

  EXPECT_EQ(a.GetMacroAction(99), -1);
  EXPECT_EQ(gen->GetMacroAction(1), start);
}

TEST_F(GenerateActionsTest, MacroThatReachesItselfIsRefusedNamingIt) {
  struct TCase {
    const char* name;
    std::vector<std::pair<int, std::vector<int>>> calls;  // macro id, macros it calls
    const char* named;
  };
  const TCase cases[] = {
      {"calls itself", {{20, {20}}}, "Loop 20"},
      {"through another", {{20, {21}}, {21, {20}}}, "Loop 20"},
      {"after a good step", {{20, {1, 21}}, {21, {22}}, {22, {20}}}, "Loop 20"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fx.ExecB(QStringLiteral("DELETE FROM MacroActions WHERE IdMacro >= 20"));
    fx.ExecB(QStringLiteral("DELETE FROM Macros WHERE IdMacro >= 20"));
    for (const auto& [id, callees] : c.calls) {
      std::vector<std::pair<int, QString>> steps;
      for (int callee : callees) steps.emplace_back(3, MakeMacroResourceId(callee));
      fx.AddMacro(id, QStringLiteral("Loop %1").arg(id), steps);
    }
    messages.clear();
    const QString refusal = Refusal();
    EXPECT_EQ(refusal, QString::fromUtf8(refusal::Macros));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QLatin1String(c.named))) << messages.front().toStdString();
  }
}

TEST_F(GenerateActionsTest, GPIOsAreNumberedAndEventsReferToThem) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  // Only GPOs that the book uses are numbered; every GPI of the frame (7 on
  // the controller card) is.
  EXPECT_EQ(a.GPOs()->Count(), 2);
  EXPECT_EQ(a.GPIs()->Count(), 7);
  EXPECT_EQ(a.GetGPONumber(fx.gpoLamp), 1);
  EXPECT_EQ(a.GetGPONumber(fx.gpoBell), 2);
  EXPECT_EQ(a.GetGPINumber(fx.gpiDoor), 1);
  EXPECT_EQ(a.GetGPONumber(987654), -1);
  // The door's GPI event fires All Go, with the lowest priority 1 for its 0.
  const QStringList events = a.Events()->GetLines();
  EXPECT_EQ(events.value(0), QStringLiteral("1#%1#%2#1#0#1#1#100#1").arg(fx.idRack).arg(a.GetMacroAction(3)));
}

TEST_F(GenerateActionsTest, AlarmEvents) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  const TMxEventList& events = *a.Events();
  ASSERT_EQ(events.Count(), 5);
  struct TCase {
    int index;
    const char* name;
    int priority;
    int frame;
    QString detail;
  };
  // Name order: Card Fail, Door Open, Silence, Too Loud.
  const TCase cases[] = {
      {1, "slot list, profile priority 6", 6, fx.idRack, QStringLiteral("2#0")},
      {2, "empty event data: slot 41", 1, fx.idRack, QStringLiteral("41")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TMxEvent& e = events[c.index];
    EXPECT_EQ(e.Kind, 1);
    EXPECT_EQ(e.Priority, c.priority);
    EXPECT_EQ(e.Frame, c.frame);
    const auto& alarm = std::get<TMxEventAlarm>(e.Detail);
    ASSERT_TRUE(alarm.Detail);
    EXPECT_EQ(alarm.Detail->GetText(), c.detail);
  }
  // Audio modulation: two seconds more of initial delay; an index above 15
  // gives threshold 0.
  const auto& silence = std::get<TMxEventAlarm>(events[3].Detail);
  EXPECT_EQ(silence.InitialDelay, 5);
  EXPECT_EQ(silence.ActionOn, a.GetMacroAction(3));
  const auto& loud = std::get<TMxEventAlarm>(events[4].Detail);
  ASSERT_TRUE(loud.Detail);
  const auto& items = static_cast<const TEventAudioModulationList&>(*loud.Detail).Items;
  ASSERT_FALSE(items.empty());
  for (const TAudioModulationItem& i : items) EXPECT_EQ(i.Threshold, 0);
  EXPECT_TRUE(items.front().Input);
  EXPECT_EQ(gen->AudioModulation()->Count() + gen->AudioModulationDSP()->Count(), 4);
}

TEST_F(GenerateActionsTest, BadEventDataIsReadUpToTheFirstBadRecord) {
  fx.ExecB(QStringLiteral("UPDATE AlarmFunctions SET EventData = ? WHERE Name = 'Card Fail'"),
           {QStringLiteral("%1ZZ0102").arg(fx.idRack, 2, 16, QLatin1Char('0'))});
  fx.ExecB(QStringLiteral("UPDATE AlarmFunctions SET EventData = 'xyz' WHERE Name = 'Silence'"));
  auto gen = Build();
  const TMxEventList& events = *gen->ActionsGenerator()->Events();
  EXPECT_EQ(std::get<TMxEventAlarm>(events[1].Detail).Detail->GetText(), QString());
  EXPECT_EQ(std::get<TMxEventAlarm>(events[3].Detail).Detail->GetText(), QString());
}

TEST_F(GenerateActionsTest, ScheduledObjectsGetStartAndEndActions) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  const int xpStart = a.FindAction(fx.xpObject, 0);
  const int xpEnd = a.FindAction(fx.xpObject, 1);
  ASSERT_GT(xpStart, 0);
  EXPECT_EQ(xpEnd, xpStart + 1);
  const int gpo = a.FindGPOAction(fx.gpoObject);
  ASSERT_GT(gpo, 0);
  // The lamp's state 1 at the start, 0 at the end.
  EXPECT_EQ(ActionLine(a, gpo), QStringLiteral("%1#0#%2#1#0#0#1").arg(gpo).arg(fx.idRack));
  EXPECT_EQ(ActionLine(a, gpo + 1), QStringLiteral("%1#0#%2#1#0#0#0").arg(gpo + 1).arg(fx.idRack));
  // Salvo and macro objects have no actions of their own.
  EXPECT_EQ(a.FindAction(fx.salvoObject, 0), -1);
  EXPECT_EQ(a.FindGPOAction(fx.macroObject), -1);
  // The crosspoint's logic actions: Connected 1 and Protect 0 at the start,
  // swapped at the end.
  const QStringList logic = a.LogicActions()->GetLines();
  EXPECT_TRUE(logic.contains(QStringLiteral("%1#1#0#0#1#0").arg(xpStart)));
  EXPECT_TRUE(logic.contains(QStringLiteral("%1#1#0#0#0#1").arg(xpEnd)));
}

TEST_F(GenerateActionsTest, ScheduledObjectsNamingMissingThingsGiveNoActions) {
  fx.ExecB(QStringLiteral("UPDATE ScheduleObject SET IdIOResource = 999 WHERE IdObject = ?"), {fx.gpoObject});
  fx.ExecB(QStringLiteral("UPDATE ScheduleObject SET InputLine = 999 WHERE IdObject = ?"), {fx.xpObject});
  fx.ExecB(QStringLiteral("DELETE FROM Salvos WHERE IdSalvo = 1"));
  fx.ExecB(QStringLiteral("DELETE FROM Macros WHERE IdMacro = 5"));
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  EXPECT_EQ(a.FindGPOAction(fx.gpoObject), -1);
  EXPECT_EQ(a.FindAction(fx.xpObject, 0), -1);
  EXPECT_EQ(a.GetSalvoAction(1, false), 0);
  EXPECT_EQ(a.GetMacroAction(5), -1);
}

TEST_F(GenerateActionsTest, RouterFrameLimitsGPIOs) {
  auto gen = Build();
  const int controller = fx.boards.at(42);
  // The controller card's GPIs are numbers 1 to 7 (pins 0 to 6), its GPOs
  // 8 to 11 (pins 0 to 3); the book uses GPOs 1 and 2.
  struct TCase {
    const char* name;
    int gpos;  // GPOs in use
    int gpis;  // GPIs on the card
    const char* message;
  };
  const TCase cases[] = {
      {"three GPOs, four GPIs", 3, 4, nullptr},
      {"a fourth GPO", 4, 4, refusal::RvlnGPOs},
      {"a fifth GPI", 3, 5, refusal::RvlnGPIs},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fx.ExecB(QStringLiteral("DELETE FROM LogicIOResources WHERE Name = 'Extra'"));
    fx.ExecK(QStringLiteral("DELETE FROM IOResources WHERE IdBoard = ? AND IOType = 1"), {controller});
    for (int n = 1; n <= c.gpis; ++n)
      fx.ExecK(QStringLiteral("INSERT INTO IOResources (IdBoard, IOType, IONumber) VALUES (?, 1, ?)"), {controller, n});
    for (int n = 3; n <= c.gpos; ++n)
      fx.AddLogicIO(QStringLiteral("Extra"), fx.IOResource(controller, 2, n), QVariant(), 1, 0, 1, 1);
    TdmGenerateMXActions actions(fx.inst.Engine(), *fx.book, fx.inst.Kernel());
    QStringList sent;
    actions.OnMessage = [&](const QString& m) { sent.append(m); };
    actions.RvlnMode = true;
    TMxAudioModulation mod;
    TMxAudioModulationDSP modDsp;
    auto generate = [&] {
      actions.Generate(fx.idRack, gen->Inputs(), QString(), &modDsp, &mod, gen->LOutputs(), gen->LInputs(),
                       gen->Outputs());
    };
    if (c.message) {
      try {
        generate();
        ADD_FAILURE() << "not refused";
      } catch (const EGenerateRefusal& e) {
        EXPECT_EQ(e.Text(), QString::fromUtf8(refusal::GPIOs));
      }
      EXPECT_EQ(sent, QStringList{QString::fromUtf8(c.message)});
    } else {
      EXPECT_NO_THROW(generate());
      EXPECT_EQ(actions.GPOs()->Count(), c.gpos);
    }
    // Without the router card the same GPIOs pass.
    actions.RvlnMode = false;
    EXPECT_NO_THROW(generate());
  }
}

TEST_F(GenerateActionsTest, SaveFilesReportsTheChangedFiles) {
  auto gen = Build();
  TdmGenerateMXActions& a = *gen->ActionsGenerator();
  QTemporaryDir stored;
  // The frame's copies: actions.cfg and lactions.cfg as built, events.cfg
  // different.
  auto store = [&](const QString& name, const QByteArray& bytes) {
    QFile f(stored.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  store(QStringLiteral("actions.cfg"), TGenerateObject::LinesToBytes(a.Actions()->GetLines()));
  store(QStringLiteral("lactions.cfg"), TGenerateObject::LinesToBytes(a.LogicActions()->GetLines()));
  store(QStringLiteral("events.cfg"), "1#1#\r\n");
  std::map<QString, QByteArray> saved;
  for (TGenerateObject* w : a.Writers()) {
    w->OnGetFileName = [&](TGenerateObject& sender, QString& path) { path = stored.filePath(sender.FileName()); };
    w->OnWrite = [&](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString&) {
      saved[sender.FileName()] = stream->data();
    };
  }
  a.SaveFiles();
  EXPECT_EQ(a.Changed, (std::set<int>{3}));
  EXPECT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved[QStringLiteral("gpi.cfg")], TGenerateObject::LinesToBytes(a.GPIs()->GetLines()));
}

TEST_F(GenerateActionsTest, WriteBackStoresTheNumbersAndOpensAHistoryPeriod) {
  auto gen = Build();
  TdmGenerateMXActions& a = *gen->ActionsGenerator();
  const QDateTime first(QDate(2026, 12, 14), QTime(10, 0, 0));
  const QDateTime second(QDate(2026, 12, 15), QTime(11, 30, 0));
  a.Clock = [&] { return first; };
  a.ClearHardwareActions();
  a.WriteBackHardwareActions();
  EXPECT_EQ(
      fx.ValueB(QStringLiteral("SELECT IdHwActionTake || '/' || IdHwActionRelease FROM Salvos WHERE IdSalvo = 2")),
      QStringLiteral("1/2"));
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = 4")).toInt(), 5);
  EXPECT_EQ(
      fx.ValueB(QStringLiteral("SELECT IdHwGPO FROM LogicIOResources WHERE IdLogicIOResource = ?"), {fx.logicBell})
          .toInt(),
      2);
  // The GPI has no GPO number and keeps the null of the reset.
  EXPECT_TRUE(fx.ValueB(QStringLiteral("SELECT IdHwGPO FROM LogicIOResources WHERE Name = 'Studio Door'")).isNull());

  // A second write-back closes the first period where the second starts.
  a.Clock = [&] { return second; };
  a.WriteBackHardwareActions();
  const int macros = fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM Macros")).toInt();
  const int salvos = fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM Salvos")).toInt();
  const QVariantList open = {QVariant(TdmGenerateMXActions::OpenEnd())};
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM ActionHistory WHERE ToDate = ?"), open).toInt(),
            macros + 2 * salvos);
  EXPECT_EQ(
      fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM ActionHistory WHERE FromDate = ? AND ToDate = ?"), {first, second})
          .toInt(),
      macros + 2 * salvos);
  EXPECT_EQ(fx.ValueB(QStringLiteral("SELECT IDHWAction FROM ActionHistory WHERE ActType = 'SALVO RELEASE' AND "
                                     "Name = 'Morning' AND FromDate = ?"),
                      {second})
                .toInt(),
            4);
}

}  // namespace
}  // namespace talmaro::test
