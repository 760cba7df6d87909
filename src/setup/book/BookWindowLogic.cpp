/*
 * Carries out the commands of the book window without owning any widgets. A page is known by its
 * tag: BookPages describes its columns and query, and TDispatch says what New, Edit, Delete and
 * the access profile do there. A command checks the right to edit, finds the current row among the
 * rows the filter shows, runs an editor or a routine of TdmBook and then reopens the page.
 * Whatever the window itself has to supply comes through function members such as MayEdit, Reopen
 * and CurrentTouchPanel, which may be empty. The remembered row of each page and the filter flags
 * are the state the commands share.
 */
#include "setup/book/BookWindowLogic.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

TBookGridColumn Col(const char* caption, const char* field, bool check = false) {
  return {S(caption), S(field), check, false};
}
// Hidden columns are not for display; they carry values such as HasLine and Linestyle, which
// PhysicLineRowStyle judges by.
TBookGridColumn Hidden(const char* field) { return {S(field), S(field), false, true}; }
TBookGridColumn Stamp(const char* caption, const char* field) { return {S(caption), S(field), false, false, true}; }

// Runs an editor when the program has it; a missing one is logged.
template <class R, class... A>
R Run(const std::function<R(A...)>& target, const char* name, R missing, A... args) {
  // An entry that was not bound is no error. The caller gets Missing, which is false for editors
  // and -1 for the pickers, the same answer as a dialog closed without a choice.
  if (!target) {
    qCWarning(lcBookEdit) << "book window:" << name << "is not available in this program";
    return missing;
  }
  return target(args...);
}
// Counterpart of Run for entries without a result, where there is nothing to answer in place of a
// missing one.
template <class... A>
void RunVoid(const std::function<void(A...)>& target, const char* name, A... args) {
  if (!target) {
    qCWarning(lcBookEdit) << "book window:" << name << "is not available in this program";
    return;
  }
  target(args...);
}

// The question names the item, so that a wrong selection shows before
// anything is deleted.
bool AskDelete(const QString& item) {
  QString question = Translate(QStringLiteral("Are you sure you want to delete the selected item?"));
  if (!item.isEmpty()) question += QStringLiteral("\n\n") + item;
  // Only an explicit Yes deletes; any other way of closing the box counts as No.
  return MessageDlg(question, MsgDlgType::Warning, mbYesNo, mbNo) == mrYes;
}

// The row of a book table whose access profile the dialog sets: written
// at once with a bound statement.
class TBookRowProfile : public TAccessProfileTarget {
 public:
  // Table and key names cannot be bound as SQL parameters, so they are put into the statement's
  // text. They must come from the constants of the dispatch table and not from input; the values
  // are bound.
  TBookRowProfile(TdmBook& book, QString table, QString key, int id)
      : book_(book), table_(std::move(table)), key_(std::move(key)), id_(id) {}
  // RowId answers -1 for a row without an id, and the target then reports itself as empty.
  bool IsEmpty() const override { return id_ < 0; }
  // There is no edit state to keep: Edit does nothing, SetIdAccessProfile just remembers the value
  // and Post writes it. Post therefore has to come after SetIdAccessProfile, or profile 0 is
  // stored.
  bool IsEditing() const override { return false; }
  void Edit() override {}
  void SetIdAccessProfile(int id) override { profile_ = id; }
  void Post() override {
    ExecSql(book_.Book(), QStringLiteral("UPDATE %1 SET IdAccessProfile = ? WHERE %2 = ?").arg(table_, key_),
            {profile_, id_});
  }

 private:
  TdmBook& book_;
  QString table_;
  QString key_;
  int id_;
  int profile_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pages, toolbar, messages, styles
// ---------------------------------------------------------------------------

const std::vector<TBookPageInfo>& BookPages() {
  // Built once, on the first call. The order here is the order in which BookPageTags lists the
  // pages. An empty query name, as for book data, system log and touch panels, makes DataSet
  // answer null for that page, and the last flag marks pages that appear only when the CUs are
  // shown.
  static const std::vector<TBookPageInfo> pages{
      {bptPhysicLines,
       S("Physical Lines"),
       S("qryPhysicLines"),
       {Col("Name", "Name"), Col("Description", "Alias"), Col("Gain", "Gain"), Col("Is MIC/HP", "IsMIC", true),
        Col("Blocked", "Blocked", true), Col("IO Type", "IOTypeDesc"), Col("Line", "Line"),
        Col("Signal Type", "SignalTypeName"), Col("Do Audio Process", "STDoAudioProcess", true),
        Col("Codec Info", "CodecInfo"), Hidden("HasLine"), Hidden("Linestyle"), Hidden("Codec")},
       false},
      {bptLogicLines,
       S("Logical Lines"),
       S("qryLogicLines"),
       {Col("Name", "Name"), Col("Description", "Alias"), Col("LineType", "LineType"),
        Col("MixAllow", "MixAllow", true), Col("Vu Meters", "VuMeters", true), Col("HasPhysicLines", "HasPhysicLines"),
        Col("Preset", "Preset", true), Col("Fade", "Fade", true)},
       false},
      {bptIOResources,
       S("GPIO Res."),
       S("qryIOResources"),
       {Col("Name", "Name"), Col("Description", "Alias"), Col("IO Type", "IOTypeDesc"),
        Col("Macro To Execute", "MacroName"), Col("Act. Mode", "IOActivationModeDesc")},
       false},
      {bptMacros, S("Macros"), S("qryMacros"), {Col("Name", "Name"), Col("Description", "Alias")}, false},
      {bptSalvos, S("Salvos"), S("qrySalvos"), {Col("Name", "Name"), Col("Description", "Alias")}, false},
      {bptCross,
       S("Cross Points"),
       S("qryCross"),
       {Col("Input Name", "InputName"), Col("Output Name", "OutputName"), Col("Macro On Connect", "MacroOnConnName"),
        Col("Macro On Disconnect", "MacroOnDiscName"), Col("Connected", "Connected", true),
        Col("Protected", "Protected", true), Col("Gain", "Gain")},
       false},
      {bptSchedule,
       S("Schedule"),
       S("qryScheduler"),
       {Col("Name", "Name"), Col("Description", "Alias"), Stamp("Start Time", "ActionStartTime"),
        Stamp("End Time", "ActionEndTime"), Stamp("Valid Start Time", "ValidStartTime"),
        Stamp("Valid End Time", "ValidEndTime"), Col("Alarm", "isAlarm", true)},
       false},
      {bptBookData, S("Book Data"), {}, {}, false},
      {bptPanic,
       S("Panic Functions"),
       S("qryPanic"),
       {Col("Name", "Name"), Col("Description", "Alias"), Col("Macro To Execute", "MacroName")},
       false},
      {bptAlarm,
       S("Alarm Func."),
       S("qryAlarm"),
       {Col("NAME", "Name"), Col("Alias", "Alias"), Col("EventTypeDesc", "EventTypeDesc"),
        Col("MacroToFire", "MacroOnName"), Col("MacroToFinish", "MacroOffName")},
       false},
      {bptXYPanels,
       S("XY Panels"),
       S("qryXYPanels"),
       {Col("Name", "Name"), Col("Description", "Alias"), Col("idKXYPanel", "idKXYPanel")},
       false},
      {bptSystemLog, S("System Log"), {}, {}, false},
      {bptTouchPanel, S("Touch Panel"), {}, {Col("Name", "PanelName")}, false},
      {bptLocalPanel, S("Local Panel"), S("qryLocalPanel"), {Col("Name", "Name")}, false},
      {bptCUs,
       S("CUs"),
       S("qryCUs"),
       {Col("CU Id", "IdCU"), Col("Name", "Name"), Col("Comm. Position", "CUPosition"), Col("RackSlot", "RackSlot"),
        Col("Interface", "Interface")},
       true},
      {bptRouter,
       S("Transport Router"),
       S("qryRouter"),
       {Col("Source Line", "NormalName"), Col("Transport Line", "TransName"), Col("IO", "IO", true),
        Col("Tdm IO", "tdmio")},
       true},
  };
  return pages;
}

const TBookPageInfo* BookPage(int tag) {
  for (const TBookPageInfo& page : BookPages())
    if (page.Tag == tag) return &page;
  // Null for an unknown tag, which callers have to test.
  return nullptr;
}

std::vector<int> BookPageTags(bool showCU) {
  std::vector<int> tags;
  for (const TBookPageInfo& page : BookPages())
    if (showCU || !page.OnlyWithCU) tags.push_back(page.Tag);
  return tags;
}

// Decides which buttons a page shows; BookToolbarEnabled decides separately whether they may be
// pressed.
TBookToolbar BookToolbarFor(int tag, bool hasLocalPanel) {
  TBookToolbar t;
  t.New = t.Edit = t.Delete = true;
  // Together with the touch and local panel cases below, this leaves out exactly the toolbar pages
  // whose dispatch entry has no ProfileKind. A change to one place needs the other.
  t.AccessProfile = tag != bptPhysicLines && tag != bptCross && tag != bptCUs && tag != bptRouter;
  t.Wizard = tag == bptPhysicLines;
  switch (tag) {
    case bptPhysicLines:
      t.PurgePhysic = true;
      break;
    case bptLogicLines:
      t.PurgeLogic = true;
      break;
    case bptSchedule:
      t.NewAlarmSchedule = t.CloneSchedule = true;
      break;
    case bptTouchPanel:
      t.AccessProfile = false;
      break;
    case bptLocalPanel:
      // New and Delete exclude each other on this page: with a local panel in the book only Delete
      // is offered, without one only New.
      t.Delete = hasLocalPanel;
      t.New = !hasLocalPanel;
      t.AccessProfile = t.Edit = false;
      break;
    case bptCUs:
      t.IS = t.ISTalkover = t.CUPassword = true;
      break;
    default:
      break;
  }
  return t;
}

// One right governs every button, so all flags get the same value, including those of buttons the
// page does not show.
TBookToolbar BookToolbarEnabled(bool mayEdit) {
  TBookToolbar t;
  t.Wizard = t.New = t.NewAlarmSchedule = t.Edit = t.Delete = t.CloneSchedule = t.AccessProfile = t.PurgePhysic =
      t.PurgeLogic = t.IS = t.ISTalkover = t.CUPassword = mayEdit;
  return t;
}

bool BookPageHasToolbar(int tag) { return tag != bptBookData && tag != bptSystemLog; }

QString BookEmptyMessage(int tag) {
  static const std::map<int, const char*> messages{{bptPhysicLines, "No Physical Lines available!"},
                                                   {bptLogicLines, "No Logical Lines available!"},
                                                   {bptIOResources, "No GPIO Resources available!"},
                                                   {bptMacros, "No Macros available!"},
                                                   {bptSalvos, "No Salvos available!"},
                                                   {bptSchedule, "No Schedulers available!"},
                                                   {bptPanic, "No Panic Functions available!"},
                                                   {bptAlarm, "No Alarm Functions available!"},
                                                   {bptXYPanels, "No XY Panels available!"},
                                                   {bptTouchPanel, "No Touch Panels available"},
                                                   {bptLocalPanel, "No Local Panels available!"},
                                                   {bptCUs, "No CUs available!"}};
  auto it = messages.find(tag);
  // Pages without an entry, such as the cross points and the router, give an empty text, and
  // CheckNotEmpty then refuses without a box.
  return it == messages.end() ? QString() : S(it->second);
}

TBookRowColours BookRowColours(TBookRowStyle style, bool selected) {
  const QColor lightBlue(240, 250, 255);
  const QColor moneyGreen(192, 220, 192);
  switch (style) {
    case TBookRowStyle::NoHardware:
      // A selected row swaps the two colours, so a line without hardware stays red in either
      // state.
      return selected ? TBookRowColours{Qt::white, Qt::red} : TBookRowColours{Qt::red, Qt::white};
    case TBookRowStyle::Hardware:
      return selected ? TBookRowColours{Qt::white, QColor(0, 0, 128)} : TBookRowColours{QColor(), Qt::white};
    case TBookRowStyle::Blocked:
      return selected ? TBookRowColours{QColor(), QColor(192, 192, 192)} : TBookRowColours{Qt::gray, Qt::white};
    case TBookRowStyle::CodecOn:
      return selected ? TBookRowColours{Qt::white, Qt::blue} : TBookRowColours{Qt::black, lightBlue};
    case TBookRowStyle::CodecOff:
      return selected ? TBookRowColours{QColor(192, 192, 192), Qt::blue}
                      : TBookRowColours{QColor(192, 192, 192), lightBlue};
    case TBookRowStyle::DataLine:
      return selected ? TBookRowColours{Qt::white, QColor(0, 128, 0)} : TBookRowColours{Qt::black, moneyGreen};
  }
  // Reached only with a value outside the enum, since each style returns above.
  return {};
}

// The order of the tests is the order of precedence: missing hardware hides everything else, and a
// block hides the line style. A blocked line of style 5 with codec 2 is thus Blocked and not
// CodecOn.
TBookRowStyle PhysicLineRowStyle(bool hasLine, bool blocked, int lineStyle, int codec) {
  if (!hasLine) return TBookRowStyle::NoHardware;
  if (blocked) return TBookRowStyle::Blocked;
  if (lineStyle == 5) return codec > 0 ? TBookRowStyle::CodecOn : TBookRowStyle::CodecOff;
  if (lineStyle == 6) return TBookRowStyle::DataLine;
  return TBookRowStyle::Hardware;
}

TBookRowStyle LogicLineRowStyle(int hasPhysicLines) {
  return hasPhysicLines > 0 ? TBookRowStyle::Hardware : TBookRowStyle::NoHardware;
}

TBookRowStyle XYPanelRowStyle(bool inKernel) { return inKernel ? TBookRowStyle::Hardware : TBookRowStyle::NoHardware; }

// ---------------------------------------------------------------------------
// The dispatch table
// ---------------------------------------------------------------------------

// What each command does on a page. New opens the editor for a new item (the
// page is reopened afterwards whatever it returned); Edit answers whether
// the page is reopened; Delete removes the current item (after the
// question) and, with PriorRow, the page then stands on the row above it
// when the item is really gone (a refusal keeps the row); Table and Key
// name the item's table and key column; the profile columns name the
// item's kind (none: no profile) and whether the dialog hides the operate
// priority.
struct TBookWindowLogic::TDispatch {
  int Tag;
  std::function<void(TBookWindowLogic&)> New;
  std::function<bool(TBookWindowLogic&)> Edit;
  std::function<void(TBookWindowLogic&)> Delete;
  // Needs Table and Key to be set, because Delete reads the id through Key and then looks in Table
  // to see whether the item is gone.
  bool PriorRow;
  // Null means that the page has no access profile; an entry with a kind also needs Table and Key
  // for the update.
  const char* ProfileKind;
  const char* Table;
  const char* Key;
  bool HidePriority;
};

namespace {

using L = TBookWindowLogic;

int RowId(const L& l, int tag, const char* field) {
  // An empty page, an unknown field and a null value all become -1. A plain toInt would turn them
  // into 0, which reads like an id.
  const QVariant v = l.CurrentValue(tag, S(field));
  return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

}  // namespace

// The lambdas capture nothing and get the logic as an argument, so one static table serves every
// instance. For new items the editors get the id -1.
const TBookWindowLogic::TDispatch* TBookWindowLogic::Find(int tag) const {
  static const std::vector<TDispatch> table{
      {bptPhysicLines, [](L& l) { Run(l.Editors.PhysicLine, "ShowBookPhysicLine", false, -1); },
       [](L& l) { return Run(l.Editors.PhysicLine, "ShowBookPhysicLine", false, l.CurrentId(bptPhysicLines)); },
       [](L& l) { l.Book().DeletePhysicLine(l.CurrentId(bptPhysicLines)); }, true, nullptr, "PhysicLines",
       "IdPhysicLine", false},
      {bptLogicLines, [](L& l) { Run(l.Editors.LogicLine, "ShowBookLogicLine", false, -1); },
       [](L& l) { return Run(l.Editors.LogicLine, "ShowBookLogicLine", false, l.CurrentId(bptLogicLines)); },
       [](L& l) {
         l.Book().DeleteLogicLine(l.CurrentId(bptLogicLines));
         TBookDataSet* lines = l.Book().DataSet(S("qryPhysicLines"));
         // The physical lines' query is opened again if it is closed after the deletion; a query
         // that is still open is left alone.
         if (!lines->Active()) lines->Open(l.Book().Book());
       },
       true, "Logical Line", "LogicLines", "IdLogicLine", true},
      {bptIOResources, [](L& l) { Run(l.Editors.IOResource, "ShowBookIOResource", false, -1); },
       [](L& l) {
         // The result is ignored on purpose of the entry: true makes Edit reopen the page even
         // when the dialog was cancelled.
         Run(l.Editors.IOResource, "ShowBookIOResource", false, l.CurrentId(bptIOResources));
         return true;
       },
       [](L& l) { l.Book().DeleteLogicIOResource(l.CurrentId(bptIOResources)); }, true, "GPIO Resource",
       "LogicIOResources", "IdLogicIOResource", false},
      {bptMacros, [](L& l) { Run(l.Editors.Macro, "ShowBookMacro", false, -1); },
       [](L& l) { return Run(l.Editors.Macro, "ShowBookMacro", false, l.CurrentId(bptMacros)); },
       [](L& l) { l.Book().DeleteMacro(l.CurrentId(bptMacros)); }, true, "Macro", "Macros", "IdMacro", true},
      {bptSalvos, [](L& l) { Run(l.Editors.Salvo, "ShowBookSalvo", false, -1); },
       [](L& l) { return Run(l.Editors.Salvo, "ShowBookSalvo", false, l.CurrentId(bptSalvos)); },
       [](L& l) { l.Book().DeleteSalvo(l.CurrentId(bptSalvos)); }, true, "Salvo", "Salvos", "IdSalvo", true},
      {bptCross, [](L& l) { Run(l.Editors.CrossPoints, "ShowCrossPoints", false); },
       [](L& l) {
         // The dialog takes no id, so New and Edit open the same one, whichever row is current.
         Run(l.Editors.CrossPoints, "ShowCrossPoints", false);
         return true;
       },
       [](L& l) { l.Book().DeleteCrossPointCheck(RowId(l, bptCross, "IdCrossPointCheck")); }, false, nullptr, nullptr,
       nullptr, false},
      {bptSchedule, [](L& l) { Run(l.Editors.Schedule, "ShowScheduleSettings", false, -1, false, false); },
       [](L& l) {
         // The row's own flag decides the mode, so an alarm schedule opens in alarm mode again.
         const bool alarm = l.CurrentValue(bptSchedule, S("isAlarm")).toInt() != 0;
         Run(l.Editors.Schedule, "ShowScheduleSettings", false, RowId(l, bptSchedule, "IdSchedule"), false, alarm);
         return true;
       },
       [](L& l) { l.Book().DeleteSchedule(RowId(l, bptSchedule, "IdSchedule")); }, false, "Schedule", "Schedule",
       "IdSchedule", false},
      {bptPanic, [](L& l) { Run(l.Editors.PanicFunction, "ShowBookPanicFunction", false, -1); },
       [](L& l) {
         Run(l.Editors.PanicFunction, "ShowBookPanicFunction", false, l.CurrentId(bptPanic));
         return true;
       },
       [](L& l) { l.Book().DeletePanicFunction(l.CurrentId(bptPanic)); }, true, "Panic Function", "PanicFunctions",
       "IdPanicFunction", false},
      {bptAlarm, [](L& l) { Run(l.Editors.AlarmFunction, "ShowBookAlarmFunction", false, -1); },
       [](L& l) {
         Run(l.Editors.AlarmFunction, "ShowBookAlarmFunction", false, l.CurrentId(bptAlarm));
         return true;
       },
       [](L& l) { l.Book().DeleteAlarmFunction(l.CurrentId(bptAlarm)); }, true, "Alarm", "AlarmFunctions",
       "IdAlarmFunction", false},
      {bptXYPanels,
       [](L& l) {
         // Two steps: the first dialog picks a panel and the second sets it up. A pick of -1 means
         // none was chosen and ends the command.
         const int panel = Run(l.Editors.SelectXYPanel, "SelectXYPanel", -1);
         if (panel != -1) Run(l.Editors.SetupXYPanel, "ShowSetupXYPanel", false, panel);
       },
       [](L& l) {
         // The module is moved to the row by idXYPanel before the dialog opens with idKXYPanel;
         // both ids come from the same current row.
         RunVoid(l.Editors.PositionXYPanel, "the XY panel module", RowId(l, bptXYPanels, "idXYPanel"));
         Run(l.Editors.SetupXYPanel, "ShowSetupXYPanel", false, RowId(l, bptXYPanels, "idKXYPanel"));
         return true;
       },
       [](L& l) {
         const int id = RowId(l, bptXYPanels, "idXYPanel");
         // Delete skips CheckNotEmpty for this page, so an empty page arrives here with -1 and
         // must not reach the book.
         if (id >= 0) l.Book().DeleteXYPanel(id);
       },
       true, "XY Panel", "XYPanel", "idXYPanel", false},
      {bptTouchPanel,
       [](L& l) {
         Run(l.Editors.TouchPanel, "ShowTouchPanel", false, -1);
         // New does not call ReopenPage for touch panels, so the entry refreshes them itself
         // through the window's function.
         if (l.ReopenTouchPanels) l.ReopenTouchPanels();
       },
       [](L& l) {
         // Without a current panel the editor gets -1, the same id that New passes.
         Run(l.Editors.TouchPanel, "ShowTouchPanel", false, l.CurrentTouchPanel ? l.CurrentTouchPanel() : -1);
         if (l.ReopenTouchPanels) l.ReopenTouchPanels();
         // The panels were refreshed just above, so false keeps Edit from reopening the page a
         // second time.
         return false;
       },
       [](L& l) {
         RunVoid(l.DeleteTouchPanel, "the touch panel module", l.CurrentTouchPanel ? l.CurrentTouchPanel() : -1);
       },
       false, nullptr, nullptr, nullptr, false},
      {bptLocalPanel, [](L& l) { l.NewLocalPanel(); }, [](L&) { return false; }, [](L& l) { l.DeleteLocalPanel(); },
       false, nullptr, nullptr, nullptr, false},
      {bptCUs, [](L& l) { Run(l.Editors.CU, "ShowBookCU", false, -1); },
       [](L& l) { return Run(l.Editors.CU, "ShowBookCU", false, RowId(l, bptCUs, "IdCU")); },
       [](L& l) { l.Book().DeleteCU(RowId(l, bptCUs, "IdCU")); }, false, nullptr, nullptr, nullptr, false},
      {bptRouter, [](L& l) { Run(l.Editors.RouterCrosspoints, "ShowRouterCrosspoints", false); },
       [](L& l) {
         Run(l.Editors.RouterCrosspoints, "ShowRouterCrosspoints", false);
         return true;
       },
       [](L& l) { l.Book().DeleteTransportCrosspoint(RowId(l, bptRouter, "IdTransCross")); }, false, nullptr, nullptr,
       nullptr, false},
  };
  for (const TDispatch& d : table)
    if (d.Tag == tag) return &d;
  // Book data and the system log have no entry. New, Edit and Delete then do nothing, since they
  // test for null.
  return nullptr;
}

// ---------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------

TBookWindowLogic::TBookWindowLogic(TdmBook& book, TBookEditors editors) : Editors(std::move(editors)), book_(book) {}

TBookDataSet* TBookWindowLogic::DataSet(int tag) const {
  const TBookPageInfo* page = BookPage(tag);
  // Null for an unknown tag and for pages without a query, such as the touch panels.
  if (!page || page->DataSet.isEmpty()) return nullptr;
  return book_.DataSet(page->DataSet);
}

// Stored unchecked; CurrentRow tests the number each time it is read, so a stale row does no harm
// here.
void TBookWindowLogic::SetCurrentRow(int tag, int row) { rows_[tag] = row; }

// The remembered row counts only while it is within the data and shown by the filter; otherwise
// the first shown row takes its place. With row 7 remembered and 5 records left, the answer is row
// 0 if the filter shows it. A closed query or a page with no shown row gives -1.
int TBookWindowLogic::CurrentRow(int tag) const {
  TBookDataSet* ds = DataSet(tag);
  if (!ds || !ds->Active()) return -1;
  auto it = rows_.find(tag);
  if (it != rows_.end() && it->second >= 0 && it->second < ds->RecordCount() && RowShown(tag, it->second))
    return it->second;
  for (int row = 0; row < ds->RecordCount(); ++row)
    if (RowShown(tag, row)) return row;
  return -1;
}

QVariant TBookWindowLogic::CurrentValue(int tag, const QString& field) const {
  TBookDataSet* ds = DataSet(tag);
  const int row = CurrentRow(tag);
  // An invalid QVariant when there is no current row, which RowId turns into -1.
  return ds && row >= 0 ? ds->Value(row, field) : QVariant();
}

// Serves just the pages whose id TdmBook can tell from a row. The others get -1 here and read
// their id column through RowId instead.
int TBookWindowLogic::CurrentId(int tag) const {
  const int row = CurrentRow(tag);
  switch (tag) {
    case bptPhysicLines:
      return book_.CurrentPhysicLineId(row);
    case bptLogicLines:
      return book_.CurrentLogicLineId(row);
    case bptIOResources:
      return book_.CurrentLogicIOResourceId(row);
    case bptMacros:
      return book_.CurrentMacroId(row);
    case bptSalvos:
      return book_.CurrentSalvoId(row);
    case bptPanic:
      return book_.CurrentPanicFunctionId(row);
    case bptAlarm:
      return book_.CurrentAlarmFunctionId(row);
    default:
      return -1;
  }
}

void TBookWindowLogic::FilterPage(int tag) {
  // Other tags are ignored: on these four pages alone can rows be hidden by their access profile.
  if (tag == bptLogicLines || tag == bptIOResources || tag == bptMacros || tag == bptSalvos) filtered_[tag] = true;
}

bool TBookWindowLogic::IsFiltered(int tag) const {
  auto it = filtered_.find(tag);
  return it != filtered_.end() && it->second;
}

bool TBookWindowLogic::RowShown(int tag, int row) const {
  // Both the page's flag and the SetupAccess function are needed to hide a row; without either,
  // each row is shown.
  if (!IsFiltered(tag) || !SetupAccess) return true;
  TBookDataSet* ds = DataSet(tag);
  // A row without an access profile is judged as profile 0.
  return SetupAccess(ds ? ds->Value(row, QStringLiteral("IdAccessProfile")).toInt() : 0);
}

// The numbers are rows of the data set in ascending order, not positions in the grid. With row 1
// hidden out of 4, the result is 0, 2, 3. MovePrior and PurgeRows rely on this.
std::vector<int> TBookWindowLogic::ShownRows(int tag) const {
  std::vector<int> rows;
  TBookDataSet* ds = DataSet(tag);
  if (!ds || !ds->Active()) return rows;
  rows.reserve(static_cast<size_t>(ds->RecordCount()));
  for (int row = 0; row < ds->RecordCount(); ++row)
    if (RowShown(tag, row)) rows.push_back(row);
  return rows;
}

// Gate for commands that need a current item. It tells the user why nothing happens, so callers
// just return when it answers false.
bool TBookWindowLogic::CheckNotEmpty(int tag) {
  bool has = false;
  // Touch panels have no data set here, so the window's function decides, and a missing function
  // counts as no panel.
  if (tag == bptTouchPanel)
    has = CurrentTouchPanel && CurrentTouchPanel() >= 0;
  else
    has = CurrentRow(tag) >= 0;
  if (has) return true;
  const QString message = BookEmptyMessage(tag);
  if (!message.isEmpty()) MessageDlg(Translate(message), MsgDlgType::Information, mbOK);
  return false;
}

bool TBookWindowLogic::Allowed(const char* command) const {
  // Without a MayEdit function the right counts as missing. The refusal is logged and shows no
  // box.
  if (MayEdit && MayEdit()) return true;
  qCInfo(lcBookEdit) << "book window:" << command << "needs the right to edit books";
  return false;
}

void TBookWindowLogic::ReopenPage(int tag) {
  // The window's own function replaces the default completely, so it also has to refresh the
  // macros of the local panel.
  if (Reopen) {
    Reopen(tag);
    return;
  }
  if (TBookDataSet* ds = DataSet(tag)) book_.Open(ds->Name());
  // This page has a second query beside its main one, and both must be read again to agree.
  if (tag == bptLocalPanel) book_.Open(QStringLiteral("qryLPanelMacros"));
}

QString TBookWindowLogic::ItemName(int tag) const {
  const auto text = [this, tag](const char* field) { return CurrentValue(tag, S(field)).toString(); };
  switch (tag) {
    case bptCross:
      // The row is tested first, because an empty page would otherwise give a name made of the
      // arrow alone.
      return CurrentRow(tag) < 0 ? QString() : text("InputName") + QStringLiteral(" => ") + text("OutputName");
    case bptRouter:
      return CurrentRow(tag) < 0 ? QString() : text("NormalName") + QStringLiteral(" => ") + text("TransName");
    case bptTouchPanel: {
      const int panel = CurrentTouchPanel ? CurrentTouchPanel() : -1;
      // The panel's name is read straight from the table, since the page has no data set to take
      // it from.
      return panel < 0 ? QString()
                       : SqlValue(book_.Book(),
                                  QStringLiteral("SELECT PanelName FROM TouchPanel WHERE IDTouchPanel = ?"), {panel})
                             .toString();
    }
    default:
      return text("Name");
  }
}

// Asks the table itself, as the rows held in the data set may still list an item that was deleted.
bool TBookWindowLogic::ItemExists(const char* table, const char* key, int id) const {
  return SqlValue(book_.Book(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(S(table), S(key)), {id})
             .toInt() > 0;
}

void TBookWindowLogic::MovePrior(int tag) {
  const int row = CurrentRow(tag);
  const std::vector<int> shown = ShownRows(tag);
  auto it = std::find(shown.begin(), shown.end(), row);
  // Goes to the previous shown row, not simply to the number before. If the page shows rows 2, 5
  // and 9 and stands on 5, it moves to 2. On the first shown row there is nothing above, so the
  // number is kept.
  if (it != shown.end() && it != shown.begin()) rows_[tag] = *(it - 1);
}

void TBookWindowLogic::New(int tag) {
  if (!Allowed("New")) return;
  const TDispatch* d = Find(tag);
  if (!d) return;
  d->New(*this);
  // Reopened even after a cancelled dialog; touch panels were already refreshed by their own
  // entry.
  if (tag != bptTouchPanel) ReopenPage(tag);
}

void TBookWindowLogic::Edit(int tag) {
  if (!Allowed("Edit")) return;
  const TDispatch* d = Find(tag);
  if (!d || tag == bptLocalPanel) return;
  // Touch panels go on without a current item, as their entry deals with that case itself.
  if (tag != bptTouchPanel && !CheckNotEmpty(tag)) return;
  if (d->Edit(*this)) ReopenPage(tag);
}

void TBookWindowLogic::Delete(int tag) {
  if (!Allowed("Delete")) return;
  const TDispatch* d = Find(tag);
  if (!d) return;
  // The local panel has its own routine with its own checks, question and refresh; going on here
  // would ask twice.
  if (tag == bptLocalPanel) {
    d->Delete(*this);
    return;
  }
  // The XY panels' entry tests the id itself, so an empty page shows no message here.
  if (tag != bptXYPanels && !CheckNotEmpty(tag)) return;
  if (!AskDelete(ItemName(tag))) {
    // These two pages are refreshed even when the user declines; the others stay untouched.
    if (tag == bptCUs || tag == bptTouchPanel) {
      if (tag == bptTouchPanel && ReopenTouchPanels) ReopenTouchPanels();
      if (tag == bptCUs) ReopenPage(tag);
    }
    return;
  }
  try {
    // The item asked about goes first; only then does the page step up to
    // the row above it. A routine that refuses with its own dialog or
    // question returns without deleting: the page then stays on the item.
    const int id = d->PriorRow ? RowId(*this, tag, d->Key) : -1;
    d->Delete(*this);
    // The id was read before the deletion, because afterwards the same row may stand for another
    // item. The step up must also come before the page is reopened, while the row numbers still
    // match the list.
    if (id >= 0 && !ItemExists(d->Table, d->Key, id)) MovePrior(tag);
  } catch (const EDatabaseError& e) {
    qCInfo(lcBookEdit) << "book window: deletion refused:" << e.Message();
    // A refusal by the database is shown, and the code goes on to refresh the page, so the list
    // agrees with the book either way.
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  if (tag == bptTouchPanel) {
    if (ReopenTouchPanels) ReopenTouchPanels();
    return;
  }
  ReopenPage(tag);
}

void TBookWindowLogic::AccessProfile(int tag) {
  const TDispatch* d = Find(tag);
  if (!d || !d->ProfileKind) {
    // Pages without a profile are just read again, and this happens before the right to edit is
    // checked.
    ReopenPage(tag);
    return;
  }
  if (!Allowed("Access Profile")) return;
  if (!CheckNotEmpty(tag)) return;
  const int idKey = RowId(*this, tag, d->Key);
  // A null profile is passed to the dialog as 0.
  const int profile = CurrentValue(tag, QStringLiteral("IdAccessProfile")).toInt();
  // For a macro named M1 with the alias Intro the caption reads "Macro: M1 (Intro)", with the kind
  // translated.
  const QString caption = Translate(S(d->ProfileKind)) + QStringLiteral(": ") +
                          CurrentValue(tag, QStringLiteral("Name")).toString() + QStringLiteral(" (") +
                          CurrentValue(tag, QStringLiteral("Alias")).toString() + QStringLiteral(")");
  TBookRowProfile row(book_, S(d->Table), S(d->Key), idKey);
  try {
    // The template arguments are spelled out because deduction would find plain types for the
    // arguments, which clash with the reference parameters of the entry.
    Run<bool, TAccessProfileTarget&, int, const QString&, bool>(Editors.AccessProfile, "the access profile dialog",
                                                                false, row, profile, caption, d->HidePriority);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "book window: access profile not stored:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  ReopenPage(tag);
}

// ---------------------------------------------------------------------------
// Page tools
// ---------------------------------------------------------------------------

void TBookWindowLogic::Wizard() {
  if (Allowed("the lines wizard")) RunVoid(Editors.LinesWizard, "the lines wizard");
  // The physical lines are read again even when the right was missing and the wizard did not run.
  ReopenPage(bptPhysicLines);
}

void TBookWindowLogic::NewAlarmSchedule() {
  if (!Allowed("New Alarm Schedule")) return;
  // The id -1 asks for a new schedule, and the last argument opens the editor in alarm mode, the
  // one difference from New on this page.
  Run(Editors.Schedule, "ShowScheduleSettings", false, -1, false, true);
  ReopenPage(bptSchedule);
}

// Copies the current schedule with its action, stands on the copy and opens it for editing.
// Answers the copy's id, or -1 when the right or the selection is missing or the copy fails. Both
// inserts share one transaction, so no action is left behind without its schedule.
int TBookWindowLogic::CloneSchedule() {
  if (!Allowed("Clone schedule")) return -1;
  if (!CheckNotEmpty(bptSchedule)) return -1;
  const int old = RowId(*this, bptSchedule, "IdSchedule");
  int copy = -1;
  QString error;
  const QSqlDatabase db = book_.Book();
  const bool done = InBookTransaction(
      db,
      [&] {
        QSqlQuery object(db);
        // The action is copied first, because the new schedule needs its id. Each clone gets an
        // action row of its own, so a change to the copy leaves the original's action alone.
        object.prepare(
            QStringLiteral("INSERT INTO SCHEDULEOBJECT (IDSALVOGROUP,IDSALVO,IDMACROGROUP,IDMACRO,INPUTGROUP,"
                           "INPUTLINE,OUTPUTGROUP,OUTPUTLINE,CONNECTED,PROTECT,IDIORESOURCE,IDACTIONTAKE,"
                           "IDACTIONRELEASE) SELECT IDSALVOGROUP,IDSALVO,IDMACROGROUP,IDMACRO,INPUTGROUP,INPUTLINE,"
                           "OUTPUTGROUP,OUTPUTLINE,CONNECTED,PROTECT,IDIORESOURCE,IDACTIONTAKE,IDACTIONRELEASE "
                           "FROM SCHEDULEOBJECT WHERE IDOBJECT=(SELECT IDOBJECT FROM SCHEDULE WHERE IDSCHEDULE=?)"));
        object.addBindValue(old);
        if (!object.exec()) throw EDatabaseError(object.lastError().text());
        // INSERT with SELECT succeeds even when the SELECT finds nothing, so the row count is the
        // only sign of a missing action. The throw ends the job before a schedule without an
        // action is written.
        if (object.numRowsAffected() < 1)
          throw EBookError(Translate(QStringLiteral("The schedule has no action to copy; nothing was cloned.")));
        const int idObject = object.lastInsertId().toInt();
        QSqlQuery schedule(db);
        // Copies each listed column as it is except two: the object id is replaced by the new
        // action's, and the name gets a suffix, so "News" becomes "News (NEW)".
        schedule.prepare(QStringLiteral(
            "INSERT INTO SCHEDULE (IDOBJECT,ISALARM,NAME,ALIAS,VALIDSTARTTIME,VALIDENDTIME,ACTIONSTARTTIME,"
            "ACTIONENDTIME,CONFLICTACTION,TIMERTYPE,INTERVALDAY,INTERVALHOUR,MONTHLY,WEEKDAY,OBJECTTYPE) "
            "SELECT ?,ISALARM,NAME || ' (NEW)',ALIAS,VALIDSTARTTIME,VALIDENDTIME,ACTIONSTARTTIME,ACTIONENDTIME,"
            "CONFLICTACTION,TIMERTYPE,INTERVALDAY,INTERVALHOUR,MONTHLY,WEEKDAY,OBJECTTYPE FROM SCHEDULE "
            "WHERE IDSCHEDULE=?"));
        // The placeholders are bound by position: the new object id stands in the select list, the
        // old schedule's id in the condition.
        schedule.addBindValue(idObject);
        schedule.addBindValue(old);
        if (!schedule.exec()) throw EDatabaseError(schedule.lastError().text());
        // The same check as for the action, in case the schedule row itself is not there.
        if (schedule.numRowsAffected() < 1)
          throw EBookError(Translate(QStringLiteral("The schedule was not found; nothing was cloned.")));
        copy = schedule.lastInsertId().toInt();
      },
      error);
  // The result is tested and not the copy's id, because a failed commit leaves an id set for a row
  // that was rolled back.
  if (!done) {
    qCWarning(lcBookEdit) << "book window: schedule" << old << "not cloned:" << error;
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return -1;
  }
  // The query is read again so that the new row can be found by its id. Its number is remembered
  // before ReopenPage, so that the page comes back standing on the copy.
  book_.Open(QStringLiteral("qryScheduler"));
  TBookDataSet* ds = DataSet(bptSchedule);
  for (int row = 0; row < ds->RecordCount(); ++row)
    if (ds->Value(row, QStringLiteral("IdSchedule")).toInt() == copy) rows_[bptSchedule] = row;
  ReopenPage(bptSchedule);
  // The current row is now the copy, so this reads the flag it took over from the original.
  const bool alarm = CurrentValue(bptSchedule, QStringLiteral("isAlarm")).toInt() != 0;
  Run(Editors.Schedule, "ShowScheduleSettings", false, copy, false, alarm);
  // A second refresh, as the editor may have changed the copy. A cancelled editor still leaves the
  // clone in the book.
  ReopenPage(bptSchedule);
  return copy;
}

// Common loop of the two purges. Purge answers whether it deleted the row it was given. The result
// is the number of deletions, or -1 when the right is missing or the user declines, so 0 means
// that the purge ran and deleted nothing.
int TBookWindowLogic::PurgeRows(int tag, const QString& question, const std::function<bool(int row)>& purge,
                                const std::function<void(int)>& progress) {
  if (!Allowed("Delete unused lines")) return -1;
  if (MessageDlg(Translate(question), MsgDlgType::Information, mbYesNo, mbNo) != mrYes) return -1;
  TBookDataSet* ds = DataSet(tag);
  if (!ds->Active()) book_.Open(ds->Name());
  // The rows are listed before the first deletion, and Purge reads its values by these numbers.
  // The data set must therefore not be reloaded inside the loop. Rows hidden by the filter are
  // left out and stay in the book.
  const std::vector<int> rows = ShownRows(tag);
  // At least 1 row is assumed, which avoids a division by zero on an empty page. With 8 rows each
  // step is 12.5, and the progress reads 13, 25, 38 and so on up to 100.
  const double step = 100.0 / std::max<double>(static_cast<double>(rows.size()), 1.0);
  double sum = 0;
  int deleted = 0;
  if (progress) progress(0);
  try {
    for (int row : rows) {
      if (purge(row)) ++deleted;
      // The exact sum is kept and only the reported value is rounded, so rounding errors do not
      // add up.
      sum += step;
      if (progress) progress(static_cast<int>(std::lround(sum)));
    }
  } catch (const EDatabaseError& e) {
    // The first error ends the loop. The deletions made before it are still counted in the result.
    qCWarning(lcBookEdit) << "book window: purge of page" << tag << "stopped:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  ReopenPage(tag);
  return deleted;
}

int TBookWindowLogic::PurgePhysicLines(const std::function<void(int)>& progress) {
  TBookDataSet* ds = DataSet(bptPhysicLines);
  return PurgeRows(
      bptPhysicLines,
      QStringLiteral("Really delete all physical lines not associated to a board (lines not used)?\r\nThis process "
                     "may take several minutes!"),
      [&](int row) {
        // A null HasLine reads as 0 and is treated as a line without a board, so that line is
        // deleted.
        if (ds->Value(row, QStringLiteral("HasLine")).toInt() != 0) return false;
        // Removes the line together with its layers, where Delete on this page calls
        // DeletePhysicLine.
        book_.DeletePhysicLineAndLayers(ds->Value(row, QStringLiteral("IdPhysicLine")).toInt());
        return true;
      },
      progress);
}

// Counts in the book and not in a data set, so the answer reflects the deletions made earlier in
// the same purge.
bool TBookWindowLogic::LogicLineHasLayers(int idLogicLine) {
  return SqlValue(book_.Book(), QStringLiteral("SELECT COUNT(*) FROM PLLayers WHERE IdLogicLine = ?"), {idLogicLine})
             .toInt() > 0;
}

int TBookWindowLogic::PurgeLogicLines(const std::function<void(int)>& progress) {
  TBookDataSet* ds = DataSet(bptLogicLines);
  return PurgeRows(
      bptLogicLines,
      QStringLiteral("Really delete all logical lines without physical layers (except summing busses)?\r\nThis "
                     "process may take several minutes!"),
      [&](int row) {
        const int id = ds->Value(row, QStringLiteral("IdLogicLine")).toInt();
        // One layer is enough to keep the line; false tells PurgeRows not to count it.
        if (LogicLineHasLayers(id)) return false;
        book_.DeleteLogicLineAndReferences(id);
        return true;
      },
      progress);
}

void TBookWindowLogic::ShowIS() {
  // This and the next two dialogs belong to no row of the page, so nothing is looked up before and
  // no page is reopened after them.
  if (Allowed("IS")) RunVoid(Editors.InternationalSound, "the International Sound IDs");
}
void TBookWindowLogic::ShowISTalkover() {
  if (Allowed("IS talkover")) RunVoid(Editors.ISTalkover, "the talkover list");
}
void TBookWindowLogic::ShowCUPassword() {
  if (Allowed("CU password")) RunVoid(Editors.CUPassword, "the CU password");
}

bool TBookWindowLogic::HasLocalPanel() {
  // Asks the table, so the answer does not depend on whether the page's query is open.
  return SqlValue(book_.Book(), QStringLiteral("SELECT COUNT(*) FROM LocalPanel")).toInt() > 0;
}

void TBookWindowLogic::NewLocalPanel() {
  // Without the function the kernel counts as having no board, and the message below is shown
  // instead of adding a panel.
  if (KernelHasLocalPanelBoard && KernelHasLocalPanelBoard()) {
    book_.AddLocalPanel();
    return;
  }
  MessageDlg(Translate(QStringLiteral("No Local Panels available!")), MsgDlgType::Information, mbOK);
}

void TBookWindowLogic::DeleteLocalPanel() {
  // Macros block the deletion before any question is asked. The count takes in all rows of the
  // table, not just those of the current panel.
  if (SqlValue(book_.Book(), QStringLiteral("SELECT COUNT(*) FROM LPanelMacros")).toInt() > 0) {
    MessageDlg(Translate(QStringLiteral("There are Local Panel Macros!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (!AskDelete(ItemName(bptLocalPanel))) return;
  if (!CheckNotEmpty(bptLocalPanel)) return;
  try {
    book_.DeleteLocalPanel(RowId(*this, bptLocalPanel, "IdLocalPanel"));
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // Also reached after a refusal by the database, so the page shows what the book really holds.
  ReopenPage(bptLocalPanel);
}

void TBookWindowLogic::NewLocalPanelMacro() {
  // The right is tested first, so a user without it does not see the message about an empty page.
  if (!Allowed("New local panel macro") || !CheckNotEmpty(bptLocalPanel)) return;
  // Line -1 asks for a new macro; EditLocalPanelMacro passes the line of the selected one.
  Run(Editors.LocalPanelMacro, "ShowLocalPanelMacro", false, RowId(*this, bptLocalPanel, "IdLocalPanel"), -1);
  ReopenPage(bptLocalPanel);
}

void TBookWindowLogic::EditLocalPanelMacro() {
  if (!Allowed("Edit local panel macro") || !CheckNotEmpty(bptLocalPanel)) return;
  TBookDataSet* macros = book_.DataSet(QStringLiteral("qryLPanelMacros"));
  // The macros have their own current row, macroRow_, apart from the rows kept by page. Without a
  // macro on that row the value is invalid and the command ends.
  const QVariant line = macros->Value(macroRow_, QStringLiteral("IdLine"));
  if (!line.isValid()) return;
  Run(Editors.LocalPanelMacro, "ShowLocalPanelMacro", false, RowId(*this, bptLocalPanel, "IdLocalPanel"), line.toInt());
  ReopenPage(bptLocalPanel);
}

void TBookWindowLogic::DeleteLocalPanelMacro() {
  if (!Allowed("Delete local panel macro")) return;
  TBookDataSet* macros = book_.DataSet(QStringLiteral("qryLPanelMacros"));
  const QVariant line = macros->Value(macroRow_, QStringLiteral("IdLine"));
  if (!line.isValid()) return;
  try {
    // A macro is identified by its line alone, so no panel id is needed here.
    book_.DeleteLocalPanelMacro(line.toInt());
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  ReopenPage(bptLocalPanel);
}

void TBookWindowLogic::EditBookData(int innerPage, bool isNew, int currentId) {
  if (!Allowed(isNew ? "New book data" : "Edit book data")) return;
  // Editing needs a selected item, while a new one goes on without and is passed as -1.
  if (!isNew && currentId < 0) return;
  Run(Editors.BookData, "TfmModBookData", false, innerPage, isNew, isNew ? -1 : currentId);
}

bool TBookWindowLogic::DeleteBookData(int innerPage, int id, int count) {
  if (!Allowed("Delete book data")) return false;
  // Inner page 0 holds the working groups; any other number is treated as the signal types.
  const bool groups = innerPage == 0;
  // Either sign of an empty list is enough to refuse: no rows, or no selected id.
  if (count <= 0 || id < 0) {
    MessageDlg(Translate(groups ? QStringLiteral("No Working Groups available! ")
                                : QStringLiteral("No Signal Types available!")),
               MsgDlgType::Information, mbOK);
    return false;
  }
  if (MessageDlg(Translate(groups ? QStringLiteral("Delete Working Group?") : QStringLiteral("Delete Signal Types?")),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return false;
  try {
    // The book's answer goes back unchanged, so the caller learns whether something was deleted.
    // The refresh is left to the caller.
    return groups ? book_.DeleteWorkingGroup(id) : book_.DeleteSignalType(id);
  } catch (const EDatabaseError& e) {
    qCInfo(lcBookEdit) << "book window: deletion refused:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
}

void TBookWindowLogic::AddTouchPanelUserClick() {
  if (!Allowed("Add user")) return;
  const int panel = CurrentTouchPanel ? CurrentTouchPanel() : -1;
  if (panel < 0) return;
  // The picker only chooses; storing the user is the job of AddTouchPanelUser. An unbound picker
  // answers -1 like a cancelled one.
  const int user = Run(Editors.TouchPanelUser, "the touch panel's user picker", -1, panel);
  if (user != -1) {
    try {
      RunVoid(AddTouchPanelUser, "the touch panel module", user);
    } catch (const EDatabaseError& e) {
      MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    }
  }
  // The panels are refreshed even when no user was chosen or the database refused.
  if (ReopenTouchPanels) ReopenTouchPanels();
}

void TBookWindowLogic::RemoveTouchPanelUserClick() {
  if (!Allowed("Remove user")) return;
  const int user = CurrentTouchPanelUser ? CurrentTouchPanelUser() : -1;
  // Without a selected user, or without the function that tells it, nothing happens and nothing is
  // refreshed.
  if (user < 0) return;
  try {
    RunVoid(RemoveTouchPanelUser, "the touch panel module", user);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  if (ReopenTouchPanels) ReopenTouchPanels();
}

// ---------------------------------------------------------------------------
// System log
// ---------------------------------------------------------------------------

const QStringList& TSystemLogLists::Options() {
  // These texts are also the lines stored in the book, and Load matches them exactly. A changed or
  // translated text would no longer be found in a book saved earlier.
  static const QStringList options{S("Crosspoint"),      S("Input Gain"), S("Output Gain"),
                                   S("Crosspoint Gain"), S("Alarm"),      S("Protection"),
                                   S("Connection"),      S("Action"),     S("GPO State Change"),
                                   S("Salvo"),           S("New Config"), S("Reload Config")};
  return options;
}

const QStringList& TSystemLogLists::Devices() {
  // The position in this list is the value of Device, so the two entries must keep their order.
  static const QStringList devices{S("Ram Log"), S("USB Device Log")};
  return devices;
}

void TSystemLogLists::Load(TdmBook& book) {
  std::unique_ptr<QStringList> lines;
  Active = book.LoadSystemLog(lines);
  Available.clear();
  Current.clear();
  Device = 0;
  // No stored lines at all: every option is offered, none is chosen and the device stays 0.
  if (!lines) {
    Available = Options();
    return;
  }
  if (lines->contains(Devices()[1])) Device = 1;
  // Tested last, so the first device wins when the lines name both. Lines that name neither leave
  // the 0 set above.
  if (lines->contains(Devices()[0])) Device = 0;
  // Each known option goes into exactly one of the two lists, in the order of Options. A stored
  // line that matches no option is dropped and will be missing after the next Save.
  for (const QString& option : Options()) (lines->contains(option) ? Current : Available) << option;
}

// The chosen options come first, followed by one line for the device; Load finds them by text, so
// it does not depend on this order.
QStringList TSystemLogLists::Lines() const {
  QStringList lines = Current;
  lines << Devices()[Device == 0 ? 0 : 1];
  return lines;
}

// Any device number other than 0 is stored as 1, the same rule that Lines follows.
void TSystemLogLists::Save(TdmBook& book) const { book.SaveSystemLog(Active, Current, Device == 0 ? 0 : 1); }

// Moves one option to the end of the chosen ones and answers the row to select next: 0 while
// options remain, or -1 when the list is empty. A wrong index moves nothing but gets the same kind
// of answer.
int TSystemLogLists::Add(int index) {
  if (index < 0 || index >= Available.size()) return Available.isEmpty() ? -1 : 0;
  Current << Available.takeAt(index);
  return Available.isEmpty() ? -1 : 0;
}

void TSystemLogLists::Remove(int index) {
  if (index < 0 || index >= Current.size()) return;
  // The option is put at the end and not back at its old place; the order of Options returns with
  // the next Load.
  Available << Current.takeAt(index);
}

// Taking from the end reverses the order: A, B, C left in Available are appended to Current as C,
// B, A.
void TSystemLogLists::AddAll() {
  while (!Available.isEmpty()) Current << Available.takeLast();
}

// Reverses the order in the same way, so AddAll followed by RemoveAll restores a list when the
// other one was empty at the start.
void TSystemLogLists::RemoveAll() {
  while (!Current.isEmpty()) Available << Current.takeLast();
}

}  // namespace talmaro
