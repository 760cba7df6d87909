/*
 * Decides from one table of rules whether a menu entry or button is enabled for the logged-on
 * user. A rule pairs an entry name with a test on the actions the user holds and on the matrix
 * mode. The query wraps the rights in a callable and hands it to the first rule with a matching
 * name. The list of governed entries is read from the same table, so the two cannot drift apart.
 */
#include "control/lvc/LVCActionRights.h"

#include <functional>
#include <utility>
#include <vector>

#include "database/SecurityObjects.h"

namespace talmaro {

namespace {

using THeld = std::function<bool(int)>;

// Entry is a bare pointer that is not copied, so the text must outlive the static table, as string
// literals do.
struct TRightRule {
  const char* Entry;
  // Whether the entry is enabled, given what the user holds.
  std::function<bool(const THeld& held, bool rvln)> Enabled;
};

TRightRule Single(const char* entry, int action) {
  return {entry, [action](const THeld& held, bool) { return held(action); }};
}

const std::vector<TRightRule>& Rules() {
  static const std::vector<TRightRule> rules = [] {
    std::vector<TRightRule> r;
    for (const char* e : {"miNewConnectionList", "tbConnectionList"}) r.push_back(Single(e, arConnectionList));
    for (const char* e : {"miNewLogicalXY", "tbXYWindow"}) r.push_back(Single(e, arLogicalXY));
    for (const char* e : {"miNewSchedule", "tbSchedules"}) r.push_back(Single(e, arSchedule));
    r.push_back(Single("mnScheduleLVC", arScheduleStatus));
    for (const char* e : {"miNewLog", "tbLog"}) r.push_back(Single(e, arLog));
    for (const char* e : {"miNewAlarm", "tbAlarms"}) r.push_back(Single(e, arAlarms));
    for (const char* e : {"miNewVuMeter", "tbVuMeters"})
      r.push_back({e, [](const THeld& held, bool rvln) { return held(arVuMeters) && !rvln; }});
    for (const char* e : {"miClose1", "miCloseAll1"}) r.push_back(Single(e, arCloseViews));
    // Minimizing all views needs both rights, while the arranging entries below are content with
    // either moving or resizing.
    r.push_back({"miMinimizeAll", [](const THeld& held, bool) { return held(arCloseViews) && held(arMoveViews); }});
    for (const char* e : {"miCascade", "miTileHorizontal", "miTileVertical", "miArrangeIcons"})
      r.push_back({e, [](const THeld& held, bool) { return held(arMoveViews) || held(arResizeViews); }});
    for (const char* e : {"mnPrgBtn", "tbProgButtons"}) r.push_back(Single(e, arProgButtons));
    r.push_back(Single("miOpen", arOpenView));
    r.push_back(Single("miSave", arSaveView));
    r.push_back(Single("mnToolbar", arToolBar));
    r.push_back(Single("mnViewConn", arConnectionPanel));
    r.push_back(Single("mnActiveVU", arActiveVuMeters));
    r.push_back(Single("miChangeUser", arChangeUser));
    r.push_back(Single("Refresh1", arRefresh));
    return r;
  }();
  return rules;
}

}  // namespace

const QStringList& ActionRightEntries() {
  static const QStringList entries = [] {
    QStringList out;
    for (const TRightRule& rule : Rules()) out << QString::fromLatin1(rule.Entry);
    return out;
  }();
  return entries;
}

bool ActionRightEntryEnabled(const QString& entry, const TUserAction* rights, bool rvlnMode) {
  const THeld held = [rights](int action) { return ActionGranted(rights, action); };
  for (const TRightRule& rule : Rules())
    if (entry == QLatin1String(rule.Entry)) return rule.Enabled(held, rvlnMode);
  // An entry without a rule is enabled for everybody, even a user who holds nothing, so a new
  // entry stays unrestricted until Rules() names it.
  return true;
}

}  // namespace talmaro
