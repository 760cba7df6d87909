// The operator program's pickers on a real book and kernel: logic lines,
// salvos and macros of a working group, filtered by the logged-on user's
// allowed profiles and operate test, with hardware or book ids, merged or
// replaced, and the first entry selected.

#include <QComboBox>
#include <QPushButton>

#include "control/views/uLVCPickers.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmSecurityWidgets.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

struct PickerEntry {
  QString name;
  int id;
  // The member-wise comparison lets whole vectors of entries be compared in one expectation.
  bool operator==(const PickerEntry&) const = default;
};

// GoogleTest finds this overload through the type's namespace, so a failed comparison prints
// entries such as Mic 1=10 instead of raw bytes.
void PrintTo(const PickerEntry& e, std::ostream* os) { *os << e.name.toStdString() << "=" << e.id; }

std::vector<PickerEntry> PickerEntries(const QComboBox& combo) {
  std::vector<PickerEntry> out;
  for (int i = 0; i < combo.count(); ++i) {
    const QVariant data = combo.itemData(i);
    // Salvo entries carry a TSalvoAction and are reduced to their take id; logic lines, macros and
    // groups carry a TObjectID. Without the test on the type, salvos would read as a default id.
    const int id = data.canConvert<TSalvoAction>() ? data.value<TSalvoAction>().TakeId : data.value<TObjectID>().Id;
    out.push_back({combo.itemText(i), id});
  }
  return out;
}

class LVCPickers : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    const QSqlDatabase k = Kernel();
    // Access is decided by shared masks: the user's own profile and allowed get the studio mask,
    // while refused gets the news mask.
    mine = AddMask(k, QStringLiteral("studio"));
    const int theirs = AddMask(k, QStringLiteral("news"));
    AddUser(k, QStringLiteral("op"), QString(), AddProfile(k, false, 5));
    AddOperateMasks(k, SqlValue(k, QStringLiteral("SELECT IdAccessProfile FROM Users WHERE UserName = 'op'")).toInt(),
                    {mine});
    allowed = AddProfile(k);
    AddOperateMasks(k, allowed, {mine});
    refused = AddProfile(k);
    AddOperateMasks(k, refused, {theirs});

    ExecSql(Book(), "INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'Studio'), (2, 'News')");
    // The rows cover the filter cases: profile 0 and NULL, allowed and refused profiles, a line
    // without hardware ids, and types 3 and 8, which have both an input and an output side.
    ExecSql(Book(),
            "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdAccessProfile, IdHwLogicLine, IdHwLogicIO) "
            "VALUES (1, 1, 'Mic 1', 0, 10, NULL), (2, 3, 'Conf', ?, 20, 21), (3, 1, 'Secret', ?, 11, NULL), "
            "(4, 2, 'Speaker', 0, 30, NULL), (5, 8, 'Bus', 0, 31, 12), (6, 1, 'New line', 0, NULL, NULL), "
            "(7, 1, 'News mic', 0, 13, NULL), (8, 9, 'Tone', NULL, 14, NULL), (9, 2, 'Secret out', ?, 32, NULL)",
            {allowed, refused, refused});
    ExecSql(Book(),
            "INSERT INTO LogicLinesWG VALUES (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, 2), (8, 1), "
            "(9, 1)");
    // Take and release ids differ from the salvo's own id in most rows, so a mix-up would show:
    // Night is salvo 2 but takes with 3 and releases with 4.
    ExecSql(Book(),
            "INSERT INTO Salvos (IdSalvo, Name, IdAccessProfile, IdHwActionTake, IdHwActionRelease) VALUES "
            "(1, 'Morning', ?, 1, 2), (2, 'Night', ?, 3, 4), (3, 'Open', 0, 5, 6), (4, 'Elsewhere', 0, 7, 8)",
            {allowed, refused});
    ExecSql(Book(), "INSERT INTO SalvosWG VALUES (1, 1), (2, 1), (3, 1), (4, 2)");
    ExecSql(Book(),
            "INSERT INTO Macros (IdMacro, Name, IdAccessProfile, IdHwAction) VALUES (1, 'Alpha', ?, 101), "
            "(2, 'Beta', ?, 102), (3, 'Gamma', 0, 103), (4, 'Delta', 0, 104)",
            {allowed, refused});
    ExecSql(Book(), "INSERT INTO MacrosWG VALUES (1, 1), (2, 1), (3, 1), (4, 2)");

    security = std::make_unique<TdmSecurity>(TSecurityProgram::Control, &inst.Engine());
    // The logon comes after the masks and profiles, because the list of allowed profiles is made
    // at this moment and later changes do not reach it.
    security->LoadUser(QStringLiteral("op"), false);
    FillComboFromQuery(Pickers(), groups, *book->DataSet("qryWorkingGroup"));
    SelectGroup("Studio");
  }
  // An unknown name gives index -1 and so clears the selection, which the fillers treat as having
  // no group.
  void SelectGroup(const QString& name) { groups.setCurrentIndex(groups.findText(name)); }
  TBookDataSet& Query(const char* name) { return *book->DataSet(QString::fromLatin1(name)); }
  // The fillers read this fixture's user (none once it is reset) and book.
  TPickerSource Pickers() { return {security.get(), Book()}; }

  int mine = 0, allowed = 0, refused = 0;
  std::unique_ptr<TdmSecurity> security;
  QComboBox groups;
  QComboBox combo;
};

TEST_F(LVCPickers, GroupComboFromAQuery) {
  // The entries are ordered by name and not by id, which is why SetUp selects Studio by its text.
  EXPECT_EQ(PickerEntries(groups), (std::vector<PickerEntry>{{"News", 2}, {"Studio", 1}}));
  QComboBox empty;
  ExecSql(Book(), "DELETE FROM WorkingGroup");
  FillComboFromQuery(Pickers(), empty, *book->DataSet("qryWorkingGroup"));
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.currentIndex(), -1);
  // The filler closes the query again even when it had no rows.
  EXPECT_FALSE(book->DataSet("qryWorkingGroup")->Active());
}

TEST_F(LVCPickers, LogicLinesOfTheGroupThatTheProfilesAllow) {
  // Refused profiles are left out, a profile of 0 (or none) always passes;
  // an input of type 3 or 8 is addressed by its IdHwLogicIO, and a line not
  // yet numbered by a configuration build has no hardware id to offer.
  struct Case {
    const char* query;
    bool hardwareIds;
    std::vector<PickerEntry> expected;
  };
  const std::vector<Case> cases = {
      {"qryInputLogicLines", true, {{"Bus", 12}, {"Conf", 21}, {"Mic 1", 10}, {"Tone", 14}}},
      {"qryInputLogicLines", false, {{"Bus", 5}, {"Conf", 2}, {"Mic 1", 1}, {"New line", 6}, {"Tone", 8}}},
      {"qryOutputLogicLines", true, {{"Bus", 31}, {"Conf", 20}, {"Speaker", 30}}},
      {"qryOutputLogicLines", false, {{"Bus", 5}, {"Conf", 2}, {"Speaker", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + (c.hardwareIds ? " by hardware id" : " by line id"));
    // This leftover entry must be gone after a fill that is told to clear the combo.
    combo.addItem("stale");
    FillLogicLineCombo(Pickers(), &groups, combo, Query(c.query), true, c.hardwareIds);
    EXPECT_EQ(PickerEntries(combo), c.expected);
    EXPECT_EQ(combo.currentIndex(), 0);
    // A closed query can take the parameters of the next case.
    EXPECT_FALSE(Query(c.query).Active());
  }
  SelectGroup("News");
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryInputLogicLines"), true, true);
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"News mic", 13}}));
}

TEST_F(LVCPickers, InputsThenOutputsMakeOneCombo) {
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryInputLogicLines"), true, true);
  // The selection is moved away from the first entry so that the second fill can be seen to set it
  // back to 0.
  combo.setCurrentIndex(2);
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryOutputLogicLines"), false, true);
  // Names are sorted within each part but not across them. Bus and Conf appear twice, as input and
  // as output, with different hardware ids.
  EXPECT_EQ(PickerEntries(combo),
            (std::vector<PickerEntry>{
                {"Bus", 12}, {"Conf", 21}, {"Mic 1", 10}, {"Tone", 14}, {"Bus", 31}, {"Conf", 20}, {"Speaker", 30}}));
  EXPECT_EQ(combo.currentIndex(), 0);
  // Any other query adds nothing and leaves what the combo had.
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryLogicLines"), false, true);
  // The count is the four inputs plus the three outputs from before.
  EXPECT_EQ(combo.count(), 7);
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryLogicLines"), true, true);
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.currentIndex(), -1);
  // The line queries also give each line's level and type.
  TBookDataSet& in = Query("qryInputLogicLines");
  // The query is used directly here, so the group parameter has to be set before opening. Row 0 is
  // Bus, the first by name, whose type is 8.
  in.SetParam("IdWorkingGroup", 1);
  in.Open(Book());
  EXPECT_EQ(in.Value(0, "LineType").toInt(), 8);
  // The index is negative for a missing field, so this checks that the column exists and not what
  // it holds.
  EXPECT_GE(in.FieldIndex("LevelGain"), 0);
  in.Close();
}

TEST_F(LVCPickers, NoGroupSelectedGivesAnEmptyCombo) {
  groups.setCurrentIndex(-1);
  // Cases 0 to 2 run the three fillers with a group combo that has no selection; the default case
  // passes no combo at all. Both must empty the target.
  auto fill = [&](int which) {
    combo.addItem("stale");
    switch (which) {
      case 0:
        FillLogicLineCombo(Pickers(), &groups, combo, Query("qryInputLogicLines"), true, true);
        break;
      case 1:
        FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
        break;
      case 2:
        FillMacroCombo(Pickers(), &groups, combo, Query("qryMacrosLVC"));
        break;
      default:
        FillMacroCombo(Pickers(), nullptr, combo, Query("qryMacrosLVC"));
        break;
    }
  };
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    fill(which);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
  }
}

TEST_F(LVCPickers, SalvosAndMacrosPassTheListAndTheOperateTest) {
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
  ASSERT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Morning", 1}, {"Open", 5}}));
  // A salvo entry keeps both hardware actions, so release can be sent without another look into
  // the book.
  const TSalvoAction morning = combo.itemData(0).value<TSalvoAction>();
  EXPECT_EQ(morning.ReleaseId, 2);
  EXPECT_EQ(morning.Value, 0);
  EXPECT_EQ(combo.currentIndex(), 0);
  // The entries ask for no priority, so any logged-on user may take them.
  QPushButton take, release;
  // Take starts disabled so that the call can be seen to enable it.
  take.setEnabled(false);
  EnableByPriority(*security, &take, &release, nullptr, &combo);
  EXPECT_TRUE(take.isEnabled());
  EXPECT_TRUE(release.isEnabled());

  FillMacroCombo(Pickers(), &groups, combo, Query("qryMacrosLVC"));
  // Alpha passes by its profile and Gamma by having none. Beta is refused and Delta is in the
  // other group. The ids are the hardware actions.
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Alpha", 101}, {"Gamma", 103}}));
  SelectGroup("News");
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Elsewhere", 7}}));

  // Other queries list every row.
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvos"));
  // Night and Elsewhere are back, so neither the profile nor the group is applied to this query.
  EXPECT_EQ(PickerEntries(combo),
            (std::vector<PickerEntry>{{"Elsewhere", 7}, {"Morning", 1}, {"Night", 3}, {"Open", 5}}));
  // With this query the macros carry their book ids 1 to 4 and not the actions 101 to 104, while
  // the salvos above keep their take ids.
  FillMacroCombo(Pickers(), &groups, combo, Query("qryMacros"));
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Alpha", 1}, {"Beta", 2}, {"Delta", 4}, {"Gamma", 3}}));
}

TEST_F(LVCPickers, LinesNeedTheListSalvosAndMacrosAlsoTheOperateTest) {
  // The profile was allowed at logon and refuses since: lines still follow
  // the list made at logon, salvos and macros the operate test of now.
  ExecSql(Kernel(), "DELETE FROM OperateMasks WHERE IdAccessProfile = ?", {allowed});
  // The profile now has a mask the user does not share, so the operate test turns it down.
  AddOperateMasks(Kernel(), allowed, {AddMask(Kernel(), QStringLiteral("other"))});
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryOutputLogicLines"), true, false);
  // Conf, which has that profile, is still offered because line combos go by the list from the
  // logon.
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Bus", 5}, {"Conf", 2}, {"Speaker", 4}}));
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Open", 5}}));
  FillMacroCombo(Pickers(), &groups, combo, Query("qryMacrosLVC"));
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Gamma", 103}}));

  // A profile the operate test accepts but the list of the logon does not
  // hold is not offered either.
  const int later = AddProfile(Kernel());
  AddOperateMasks(Kernel(), later, {mine});
  // Open was the last salvo still offered in this group. With the new profile on it, nothing is
  // left to show.
  ExecSql(Book(), "UPDATE Salvos SET IdAccessProfile = ? WHERE IdSalvo = 3", {later});
  // This confirms that the operate test accepts the profile, so the empty combo below can come
  // only from the logon list.
  ASSERT_TRUE(security->CurrentSecurity->CheckOperateAccess(later));
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(LVCPickers, WithoutALoggedUserOnlyUnprotectedItems) {
  security.reset();
  FillSalvoCombo(Pickers(), &groups, combo, Query("qrySalvosLVC"));
  // Pickers now passes a null security module. Morning disappears although its profile was allowed
  // to the user, and Open stays because its profile is 0.
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Open", 5}}));
  FillLogicLineCombo(Pickers(), &groups, combo, Query("qryOutputLogicLines"), true, true);
  EXPECT_EQ(PickerEntries(combo), (std::vector<PickerEntry>{{"Bus", 31}, {"Speaker", 30}}));
}

}  // namespace
}  // namespace talmaro::test
