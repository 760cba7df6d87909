// The salvo conflict check against a real kernel and book (made from the
// templates, the book module on the engine): the salvo's crosspoints read
// through the book query, the current crosspoints played into the live
// model as the controller's replies do, and every conflict type.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "control/core/SalvoConflict.h"
#include "control/core/udmLVCStatus.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

// Plain inputs A, B, C (hardware ids 1, 2, 3 on TDM 1, 2, 3); outputs Mix
// (10, mixing, TDM 10) and NoMix (11, TDM 11); conference line X (output
// 20 on TDM 12, input 21 on TDM 4); output Spare (30) without layers, which
// the live model does not know. Salvo 1 runs on take action 100 and release
// action 200; salvo 2 on take action 200 and release action 300; salvo 3
// (400, 500) has no crosspoints.
enum Line { A = 1, B = 2, C = 3, Mix = 10, NoMix = 11, X = 20, XIn = 21, Spare = 30 };
constexpr int kTake = 100;
constexpr int kRelease = 200;

int Tdm(int line) {
  switch (line) {
    case Mix:
      return 10;
    case NoMix:
      return 11;
    case X:
      return 12;
    case XIn:
      return 4;
    default:
      return line;
  }
}

// A current crosspoint as the controller reports it; -1: not reported.
struct Current {
  int input, output;
  bool connected;
  int connectPri;
  int protectPri;
};

class SalvoConflict : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK("INSERT INTO Rack (IDRACK, NAME, IP1, Port1) VALUES (1, 'F1', '10.0.0.1', 2000)");
    const int board = inst.Kernel().AddBoard(1, 3, 1);
    ASSERT_GT(board, 0);
    Exec("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)");
    const struct {
      int id, hw;
      QVariant hwIO;
      int type;
      bool mixing;
      const char* name;
    } lines[] = {{1, A, {}, 1, false, "A"},        {2, B, {}, 1, false, "B"},         {3, C, {}, 1, false, "C"},
                 {4, Mix, {}, 2, true, "Mix"},     {5, NoMix, {}, 2, false, "NoMix"}, {6, X, XIn, 4, false, "X"},
                 {7, Spare, {}, 2, false, "Spare"}};
    for (const auto& l : lines)
      ExecSql(Book(),
              "INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, Alias, IdRoutingMode, "
              "AllowMixing, IdHwLogicLine, IdHwLogicIO) VALUES (?, 1, ?, ?, '', ?, ?, ?, ?)",
              {l.id, l.type, QString::fromLatin1(l.name), l.type == 4 ? 3 : 1, l.mixing ? -1 : 0, l.hw, l.hwIO});
    // Kernel lines 1 to 4 of the card are inputs, 5 to 8 outputs.
    const struct {
      int logic, kernelNumber, ioType, tdm;
    } layers[] = {{1, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 1, 3}, {4, 5, 2, 10}, {5, 6, 2, 11}, {6, 4, 1, 4}, {6, 7, 2, 12}};
    int layer = 0;
    for (const auto& l : layers) {
      const int kernelLine = SqlValue(Kernel(),
                                      "SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? AND "
                                      "LineNumber = ?",
                                      {board, l.kernelNumber})
                                 .toInt();
      QSqlQuery q = OpenSql(Book(),
                            "INSERT INTO PhysicLines (IdSignalType, IdKernelLine, Name, Alias, Blocked, IOType) "
                            "VALUES (1, ?, ?, '', 0, ?)",
                            {kernelLine, QStringLiteral("P%1").arg(l.kernelNumber), l.ioType});
      ExecSql(Book(),
              "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES (?, ?, ?, ?, ?)",
              {l.logic, l.logic == 6 ? layer++ : 0, q.lastInsertId(), l.tdm, l.tdm});
    }
    Exec(
        "INSERT INTO Salvos (IdSalvo, Name, IdHwActionTake, IdHwActionRelease) VALUES (1, 'Morning', 100, 200), "
        "(2, 'Evening', 200, 300), (3, 'Empty', 400, 500)");
    model = std::make_unique<TdmLVCStatus>(Book(), &inst.Kernel());
    ASSERT_TRUE(model->DataModuleCreate());
    ASSERT_NE(model->GetLogicItem(XIn, true), nullptr);
    ASSERT_NE(model->GetLogicItem(NoMix, false), nullptr);
    checker = std::make_unique<TSalvoConflictChecker>(*model, [this] { return book; });
  }
  void TearDown() override {
    checker.reset();
    model.reset();
  }

  // Logic line ids of the book by hardware id.
  static int LogicId(int hw) {
    switch (hw) {
      case Mix:
        return 4;
      case NoMix:
        return 5;
      case X:
      case XIn:
        return 6;
      case Spare:
        return 7;
      default:
        return hw;
    }
  }
  // The salvo's crosspoints: (input, output, Connect, Protect) in Order,
  // stored last first so that only the Order column keeps them in turn.
  void Content(int salvo, std::initializer_list<std::array<int, 4>> rows) {
    ExecSql(Book(), "DELETE FROM SalvosContent WHERE IdSalvo = ?", {salvo});
    const std::vector<std::array<int, 4>> list(rows);
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      const auto& r = list[static_cast<size_t>(i)];
      ExecSql(
          Book(),
          "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) VALUES (?, ?, ?, ?, "
          "?, ?)",
          {salvo, LogicId(r[0]), LogicId(r[1]), r[2], r[3], i + 1});
    }
  }
  void Play(const std::vector<Current>& state) {
    model->CrossPoints().Clear();
    for (const Current& c : state) {
      if (c.connected) {
        model->Connect(Tdm(c.input), Tdm(c.output));
        model->SetConnectPriority(c.input, c.output, c.connectPri);
      }
      if (c.protectPri >= 0) model->SetProtectPriority(c.input, c.output, c.protectPri);
    }
  }

  std::unique_ptr<TdmLVCStatus> model;
  std::unique_ptr<TSalvoConflictChecker> checker;
};

// Salvo rows as stored.
constexpr int kConnect = 0, kDisconnect = -1;
constexpr int kUnprotect = 0, kProtect = 1, kLeave = 2;

TEST_F(SalvoConflict, EveryConflictType) {
  struct Case {
    const char* name;
    std::vector<Current> state;           // the matrix now
    int input, output, connect, protect;  // the salvo's one crosspoint
    bool release;
    int priority;
    bool override;
    int type;
  };
  // clang-format off
  const Case cases[] = {
      // The crosspoint's own protection.
      {"connect over a protection", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kLeave, false, 9, false, 0},
      {"disconnect a protected one", {{A, Mix, true, 3, 5}}, A, Mix, kDisconnect, kLeave, false, 9, false, 1},
      {"protected, not connected", {{A, Mix, false, -1, 5}}, A, Mix, kDisconnect, kLeave, false, 9, false, 11},
      {"unprotect a higher protection", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kUnprotect, false, 4, false, 5},
      {"unprotect at the protection", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kUnprotect, false, 5, false, 11},
      {"protect again", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kProtect, false, 7, false, 6},
      {"protect over a higher one, override", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kProtect, false, 4, true, 9},
      {"protect at the protection, override", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kProtect, false, 5, true, 11},
      // Connect priorities.
      {"disconnect a higher connection", {{A, Mix, true, 5, -1}}, A, Mix, kDisconnect, kLeave, false, 4, false, 2},
      {"disconnect at its priority", {{A, Mix, true, 5, -1}}, A, Mix, kDisconnect, kLeave, false, 5, false, 11},
      {"connect over a higher connection", {{A, Mix, true, 5, -1}}, A, Mix, kConnect, kLeave, false, 4, false, 3},
      {"connect at its priority", {{A, Mix, true, 5, -1}}, A, Mix, kConnect, kLeave, false, 5, false, 11},
      {"disconnect a free crosspoint", {}, A, Mix, kDisconnect, kLeave, false, 1, false, 11},
      // Another source on an output that does not mix.
      {"no mixing, higher source", {{B, NoMix, true, 5, -1}}, A, NoMix, kConnect, kLeave, false, 4, false, 7},
      {"no mixing, source at the priority", {{B, NoMix, true, 5, -1}}, A, NoMix, kConnect, kLeave, false, 5, false, 11},
      {"no mixing, protected source", {{B, NoMix, true, 1, 3}}, A, NoMix, kConnect, kLeave, false, 9, false, 8},
      {"no mixing, override below", {{B, NoMix, true, 1, 5}}, A, NoMix, kConnect, kLeave, false, 4, true, 10},
      {"no mixing, override at", {{B, NoMix, true, 1, 5}}, A, NoMix, kConnect, kLeave, false, 5, true, 11},
      {"no mixing, protected only", {{B, NoMix, false, -1, 9}}, A, NoMix, kConnect, kLeave, false, 1, false, 11},
      {"no mixing, same input", {{A, NoMix, true, 2, -1}}, A, NoMix, kConnect, kLeave, false, 2, false, 11},
      {"no mixing before own state", {{B, NoMix, true, 5, -1}, {A, NoMix, false, -1, 9}}, A, NoMix, kConnect, kLeave,
       false, 4, false, 7},
      {"free crosspoint, free output", {}, A, NoMix, kConnect, kProtect, false, 1, false, 11},
      // Release undoes the salvo.
      {"release a connection", {{A, Mix, true, 5, -1}}, A, Mix, kConnect, kLeave, true, 4, false, 2},
      {"release a disconnection", {{A, Mix, true, 5, -1}}, A, Mix, kDisconnect, kLeave, true, 4, false, 3},
      {"release a protection", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kProtect, true, 4, false, 5},
      {"release an unprotection", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kUnprotect, true, 9, false, 6},
      {"release, protection left", {{A, Mix, true, 3, 5}}, A, Mix, kConnect, kLeave, true, 9, false, 1},
      {"release on a no-mixing output", {{B, NoMix, true, 5, -1}}, A, NoMix, kDisconnect, kLeave, true, 4, false, 7},
      // A conference input is named by its IdHwLogicIO.
      {"conference input", {{XIn, Mix, true, 5, -1}}, XIn, Mix, kConnect, kLeave, false, 4, false, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.state);
    Content(1, {{c.input, c.output, c.connect, c.protect}});
    const int count = model->CheckSalvoConflict(c.release ? kRelease : kTake, c.priority, c.override, c.release);
    const auto& table = checker->rxConflict();
    if (c.type == sctNone) {
      EXPECT_EQ(count, 0);
      EXPECT_FALSE(table.Active());
      EXPECT_EQ(table.RecordCount(), 0);
      continue;
    }
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(table.Active());
    ASSERT_EQ(table.RecordCount(), 1);
    const TSalvoConflictRow& row = table.Rows[0];
    EXPECT_EQ(row.ConflictType, c.type);
    EXPECT_EQ(row.InputLine, c.input);
    EXPECT_EQ(row.OutputLine, c.output);
    EXPECT_FALSE(SalvoConflictText(row.ConflictType).isEmpty());
  }
}

TEST_F(SalvoConflict, RowColumnsForTheWindow) {
  // Connected at 3 and protected at 5 by another user; the salvo (user 6)
  // protects and connects.
  Play({{A, Mix, true, 3, 5}, {B, NoMix, true, 7, -1}});
  Content(1, {{A, Mix, kConnect, kProtect}, {B, NoMix, kDisconnect, kUnprotect}, {XIn, X, kConnect, kLeave}});
  ASSERT_EQ(model->CheckSalvoConflict(kTake, 6, false, false), 2);
  const auto& rows = checker->rxConflict().Rows;
  ASSERT_EQ(rows.size(), 3u);  // all rows stay, in the salvo's order

  const TSalvoConflictRow& a = rows[0];
  EXPECT_EQ(a.IdSalvo, 1);
  EXPECT_EQ(a.Name, "Morning");
  EXPECT_EQ(a.InputName, "A");
  EXPECT_EQ(a.OutputName, "Mix");
  EXPECT_EQ(a.Connect, kConnect);
  EXPECT_EQ(a.Protect, kProtect);
  EXPECT_TRUE(a.SalvoConnected);
  EXPECT_EQ(a.SalvoConnectPri, 6);
  EXPECT_EQ(a.SalvoProtectAction, 1);
  EXPECT_EQ(a.SalvoProtectPri, 6);
  EXPECT_TRUE(a.CurrentConnected);
  EXPECT_EQ(a.CurrentConnectPri, 3);
  EXPECT_EQ(a.CurrentProtectPri, 5);
  EXPECT_EQ(a.ConflictType, sctChangeProtected);

  const TSalvoConflictRow& b = rows[1];
  EXPECT_FALSE(b.SalvoConnected);
  EXPECT_EQ(b.SalvoConnectPri, -1);
  EXPECT_EQ(b.SalvoProtectAction, 0);
  EXPECT_EQ(b.SalvoProtectPri, -1);
  EXPECT_TRUE(b.CurrentConnected);
  EXPECT_EQ(b.CurrentConnectPri, 7);
  EXPECT_EQ(b.CurrentProtectPri, -1);
  EXPECT_EQ(b.ConflictType, sctDisconnectHigherPriority);

  const TSalvoConflictRow& x = rows[2];
  EXPECT_EQ(x.InputLine, XIn);
  EXPECT_EQ(x.InputName, "X");
  EXPECT_EQ(x.OutputLine, X);
  EXPECT_EQ(x.SalvoProtectPri, -2);
  EXPECT_FALSE(x.CurrentConnected);
  EXPECT_EQ(x.ConflictType, sctNone);
}

TEST_F(SalvoConflict, BlockingSourceDecidesBeforeTheCrosspointItself) {
  // A blocking source leaves the row's current columns unset.
  Play({{B, NoMix, true, 1, 4}, {A, NoMix, false, -1, 9}});
  Content(1, {{A, NoMix, kConnect, kLeave}});
  ASSERT_EQ(model->CheckSalvoConflict(kTake, 2, false, false), 1);
  const TSalvoConflictRow& row = checker->rxConflict().Rows[0];
  EXPECT_EQ(row.ConflictType, sctNoMixingConnectedProtected);
  EXPECT_FALSE(row.CurrentConnected);
  EXPECT_EQ(row.CurrentProtectPri, -1);
}

TEST_F(SalvoConflict, FindBlockingCrosspointTakesTheFirstThatConflicts) {
  // In list order: B (unprotected, 2) lets a user of 4 pass, C (protected
  // at 5) does not.
  Play({{B, NoMix, true, 2, -1}, {C, NoMix, true, 1, 5}});
  EXPECT_EQ(checker->FindBlockingCrosspoint(A, NoMix, true, 4), sctOverrideNoMixingProtected);
  EXPECT_EQ(checker->FindBlockingCrosspoint(A, NoMix, true, 5), sctNone);
  EXPECT_EQ(checker->FindBlockingCrosspoint(A, NoMix, false, 9), sctNoMixingConnectedProtected);
  EXPECT_EQ(checker->FindBlockingCrosspoint(A, NoMix, true, 1), sctNoMixingConnectedHigher);
  EXPECT_EQ(checker->FindBlockingCrosspoint(C, NoMix, true, 1), sctNoMixingConnectedHigher);      // B; C is itself
  EXPECT_EQ(checker->FindBlockingCrosspoint(B, NoMix, false, 2), sctNoMixingConnectedProtected);  // C
  EXPECT_EQ(checker->FindBlockingCrosspoint(A, Mix, false, 1), sctNone);                          // nothing on Mix
}

TEST_F(SalvoConflict, MixingOutputsAndUnknownOutputsAreNeverBlocked) {
  Play({{B, Mix, true, 9, 9}, {B, Spare, true, 9, 9}});
  Content(1, {{A, Mix, kConnect, kLeave}, {A, Spare, kConnect, kLeave}});
  EXPECT_EQ(model->CheckSalvoConflict(kTake, 1, false, false), 0);
  EXPECT_FALSE(checker->rxConflict().Active());

  TSalvoConflictRow row;
  row.OutputLine = Mix;
  EXPECT_TRUE(checker->SalvoOutputAllowsMixing(row));
  row.OutputLine = NoMix;
  EXPECT_FALSE(checker->SalvoOutputAllowsMixing(row));
  row.OutputLine = Spare;  // in the book, but not in the live model
  EXPECT_TRUE(checker->SalvoOutputAllowsMixing(row));
}

TEST_F(SalvoConflict, DisconnectionDisplacesNoOtherSource) {
  // Taking the salvo only disconnects A from NoMix; B's protected
  // connection there is no reason to stop it.
  Play({{B, NoMix, true, 1, 9}});
  Content(1, {{A, NoMix, kDisconnect, kLeave}});
  EXPECT_EQ(model->CheckSalvoConflict(kTake, 1, false, false), 0);
}

TEST_F(SalvoConflict, ActionsPickTheirSalvo) {
  Play({{A, Mix, true, 9, -1}});
  Content(1, {{A, Mix, kConnect, kLeave}});
  Content(2, {{A, Mix, kDisconnect, kLeave}, {B, Mix, kConnect, kLeave}});
  // Action 200 releases salvo 1 but takes salvo 2.
  ASSERT_EQ(model->CheckSalvoConflict(kRelease, 1, false, true), 1);
  ASSERT_EQ(checker->rxConflict().RecordCount(), 1);
  EXPECT_EQ(checker->rxConflict().Rows[0].Name, "Morning");
  ASSERT_EQ(model->CheckSalvoConflict(kRelease, 1, false, false), 1);
  ASSERT_EQ(checker->rxConflict().RecordCount(), 2);  // the earlier rows are gone
  EXPECT_EQ(checker->rxConflict().Rows[0].Name, "Evening");
  // Unknown actions and salvos without crosspoints: nothing to check.
  EXPECT_EQ(model->CheckSalvoConflict(999, 1, false, false), 0);
  EXPECT_FALSE(checker->rxConflict().Active());
  EXPECT_EQ(model->CheckSalvoConflict(500, 1, false, true), 0);
  EXPECT_EQ(checker->rxConflict().RecordCount(), 0);
}

TEST_F(SalvoConflict, QueryBindsItsParameters) {
  // The action ids go in as bound values, as numbers.
  TBookDataSet* q = book->DataSet(QStringLiteral("qrySalvoConflict"));
  Content(1, {{A, Mix, kConnect, kProtect}});
  q->SetParam(QStringLiteral("pIdHwActionTake"), QStringLiteral("100 OR 1=1"));
  q->SetParam(QStringLiteral("pIdHwActionRelease"), -1);
  book->Open(QStringLiteral("qrySalvoConflict"));
  EXPECT_EQ(q->RecordCount(), 0);
  q->SetParam(QStringLiteral("pIdHwActionTake"), kTake);
  book->Open(QStringLiteral("qrySalvoConflict"));
  ASSERT_EQ(q->RecordCount(), 1);
  for (const char* column : {"InputLine", "OutputLine", "Connect", "Protect", "Name", "InputName", "OutputName"})
    EXPECT_GE(q->FieldIndex(QString::fromLatin1(column)), 0) << column;
  q->Close();
}

TEST_F(SalvoConflict, CheckUnplugsWithTheChecker) {
  Play({{A, Mix, true, 9, -1}});
  Content(1, {{A, Mix, kConnect, kLeave}});
  EXPECT_EQ(model->CheckSalvoConflict(kTake, 1, false, false), 1);
  checker.reset();
  EXPECT_EQ(model->CheckSalvoConflict(kTake, 1, false, false), 0);
}

TEST(SalvoConflictTexts, TextPerType) {
  const struct {
    int type;
    const char* text;
  } cases[] = {
      {0, "Can't Connect Protected Crosspoint"},
      {1, "Can't Disconnect Protected Crosspoint"},
      {2, "Can't Disconnect Higher Connect Priority"},
      {3, "Can't Connect Higher Connect Priority"},
      {4, ""},
      {5, "Can't UnProtect Higher Protected Priority"},
      {6, "Can't Change Protected Crosspoint"},
      {7, "Can't Connect in a not Allow Sum line Connected Higher Priority"},
      {8, "Can't Connect in a not Allow Sum line Connected and Protected"},
      {9, "Can't Override Protected Crosspoint"},
      {10, "Can't Override Protection in a not Allow Sum line Connected and Protected"},
      {11, ""},
      {12, ""},
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SalvoConflictText(c.type), QString::fromLatin1(c.text)) << c.type;
}

TEST(SalvoConflictClassify, UnknownProtectActionLeavesTheProtection) {
  // A stored Protect value outside 0 to 2 is taken as "leave it": a
  // protected crosspoint cannot be connected, even with override.
  TSalvoConflictRow row;
  row.SalvoProtectAction = -1;
  row.CurrentProtectPri = 0;
  row.SalvoConnected = true;
  EXPECT_EQ(TSalvoConflictChecker::ClassifySalvoConflict(row, 9, true), sctConnectProtected);
}

}  // namespace
}  // namespace talmaro::test
