/*
 * Turns a scheduled task into editable entries and back, and shows those entries in a modal
 * dialog. ShowTaskEditor takes the caller's task or makes a new one, and TfmLVCTask fills its
 * lists from the open book before it selects what LoadTaskEntries read from the task. On OK,
 * Entries reads the controls, ValidateTaskEntries checks them and SaveTaskEntries writes them into
 * that same task object, so Cancel leaves it untouched. The load, check and save steps use no
 * widgets; TTaskEntries is all that passes between them and the dialog. The page number ties the
 * parts together: it is at once the action kind and the index in the stacked widget.
 */
#include "control/views/uLVCTask.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCSchedule.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCPickers.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "ui/ReadOnlyField.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

template <class F>
void Guarded(const char* what, F f) {
  GuardedFill("Task editor", what, f);
}

// The id behind the chosen item, or 0 when nothing is chosen, which ValidateTaskEntries counts as
// missing. A salvo item answers with its take number, so the release has to be derived from it on
// saving.
int ComboId(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return 0;
  const QVariant data = combo->currentData();
  if (data.canConvert<TSalvoAction>()) return data.value<TSalvoAction>().TakeId;
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : 0;
}

// Matches by the same ids that ComboId gives back; the first match wins, and -1 means the list
// does not hold the id.
int FindComboId(const QComboBox* combo, int id) {
  for (int i = 0; i < combo->count(); ++i) {
    const QVariant data = combo->itemData(i);
    const int itemId = data.canConvert<TSalvoAction>() ? data.value<TSalvoAction>().TakeId : data.value<TObjectID>().Id;
    if (itemId == id) return i;
  }
  return -1;
}

// Selecting another group also refills the dependent list through its signal, but a group that is
// already current emits none. An unknown group leaves the selection alone and answers -1.
int SelectGroupById(QComboBox* groupCombo, int idGroup) {
  const int index = FindComboId(groupCombo, idGroup);
  if (index >= 0) groupCombo->setCurrentIndex(index);
  return index;
}

}  // namespace

// --- entries ------------------------------------------------------------------------------------

int UserOperatePriority(const TLvcSession& session) {
  // Any missing link in the chain from session to user counts as priority 0, which the next line
  // raises to 1, the lowest priority a task can have.
  const int priority = session.Security && session.Security->CurrentSecurity && session.Security->CurrentSecurity->User
                           ? session.Security->CurrentSecurity->User->OperatePriority
                           : 0;
  return std::max(priority, 1);
}

// Reads a GPO action text: hex fields back to back, two digits each for kind, GPO number,
// activation and state, with four for the duration before the state. For example 000501006401 is
// kind 00, GPO 5, activation 1, duration 0x64 = 100, state 1. A text of another kind answers false
// and leaves the entries as they were.
bool LoadGpoEntries(QByteArrayView text, TdmLVCSchedule& data, TTaskEntries& entries) {
  if (text.size() < 2 || HexAt(text, 1, 2) != 0 || !(text[0] == '0' && text[1] == '0')) return false;
  const int hwGpo = static_cast<int>(HexAt(text, 3, 2));
  entries.Activation = static_cast<int>(HexAt(text, 5, 2));
  entries.Duration = static_cast<int>(HexAt(text, 7, 4));
  entries.GpoState = static_cast<int>(HexAt(text, 11, 2));
  entries.GpoResource = data.GpoResourceOfHw(hwGpo);
  return true;
}

// Works out the page in two ways: a hardware number known to the book decides by its action type,
// otherwise the action text decides. The task itself is only read.
TTaskEntries LoadTaskEntries(TTask& task, TdmLVCSchedule& data, int userPriority) {
  TTaskEntries e;
  // The upper bound must be at least 1 here, because the next clamp needs its low limit not to
  // exceed its high one.
  e.MaxPriority = std::clamp(userPriority, 1, 31);
  // A task above the user's own level is lowered to it: priority 20 opened by a user of level 10
  // becomes 10, and OK then stores 10.
  e.Priority = std::clamp(task.Priority, 1, e.MaxPriority);
  int idObject = 0, type = 0;
  // Action 0 means the action text carries the action; hardware number 0
  // may still name a salvo or GPO of the book, which the task is not.
  const bool found = task.Action >= 1 && data.FindHwAction(task.Action, idObject, type);
  // Shared by both ways of finding a crosspoint. The lines and modes are taken over only when the
  // text parses; otherwise the entries keep their defaults.
  const auto loadCrosspoint = [&] {
    int in = 0, out = 0, connected = 1, protect = 2;
    if (data.ParseCrosspointAction(task.ActionText, in, out, connected, protect)) {
      e.InputLine = in;
      e.OutputLine = out;
      e.CrossAction = std::clamp(connected, 0, 2);
      e.Protect = std::clamp(protect, 0, 2);
    }
  };
  if (found) {
    const int group = data.WorkingGroupOfAction(type, idObject);
    switch (type) {
      case hatMacro:
        e.Page = tpMacro;
        e.MacroGroup = group;
        e.MacroAction = task.Action;
        break;
      case hatSalvoTake:
      case hatSalvoRelease:
        e.Page = tpSalvo;
        e.SalvoRelease = type == hatSalvoRelease;
        e.SalvoGroup = group;
        // This is the task's own number, so for a release it is the release number.
        // SaveTaskEntries expects the take number instead; the dialog converts between them by
        // selecting the salvo in its list.
        e.SalvoAction = task.Action;
        break;
      case hatCrosspointTake:
      case hatCrosspointRelease:
        e.Page = tpCrosspoint;
        e.SalvoRelease = type == hatCrosspointRelease;
        loadCrosspoint();
        break;
      default:
        break;
    }
  } else if (task.ActionText.size() > 1) {
    // The second character tells the kinds of action text apart: 1 is a crosspoint, anything else
    // is treated as a GPO. The size test above makes this index valid.
    if (task.ActionText[1] == '1') {
      e.Page = tpCrosspoint;
      loadCrosspoint();
    } else {
      e.Page = tpGpo;
      LoadGpoEntries(task.ActionText, data, e);
    }
  }
  const QDateTime start = task.StartDateTime();
  e.StartDate = start.date();
  e.StartTime = start.time();
  e.Expected = task.EndDateTime();
  // Values above 2 have no radio button, so they fall back to 1 (Cancel), the same choice the
  // dialog starts with.
  e.Conflict = task.Conflict <= 2 ? task.Conflict : 1;
  return e;
}

// Answers the message to show, or an empty string when the entries can be saved. Missing action
// data is reported before a missing date. The time is not checked, since SaveTaskEntries takes
// midnight for an invalid one.
QString ValidateTaskEntries(const TTaskEntries& e) {
  bool complete = false;
  switch (e.Page) {
    case tpCrosspoint:
      complete = e.InputLine > 0 && e.OutputLine > 0;
      break;
    case tpSalvo:
      complete = e.SalvoAction > 0;
      break;
    case tpMacro:
      complete = e.MacroAction > 0;
      break;
    case tpGpo:
      // Entries gives -1 for no GPO chosen, so both that and 0 fail here; a duration of 0 fails as
      // well.
      complete = e.GpoResource > 0 && e.Duration > 0;
      break;
    default:
      break;
  }
  if (!complete) return Tr("You must indicate all data!");
  if (!e.StartDate.isValid()) return Tr("You must indicate date!");
  return QString();
}

// Expects entries that passed ValidateTaskEntries, with MaxPriority at least 1 for the clamp.
// Priority, start and conflict are written for every page; the action depends on the page.
void SaveTaskEntries(const TTaskEntries& e, TTask& task, TdmLVCSchedule& data) {
  task.Priority = std::clamp(e.Priority, 1, e.MaxPriority);
  // The moment first scheduled is kept as the expected one.
  if (!task.StartText.isEmpty() && task.EndText.isEmpty()) task.EndText = task.StartText;
  // The new start is set only after the old one has been kept above. On a later edit EndText is
  // already filled, so it goes on holding the earliest moment, not the previous one.
  task.SetStart(QDateTime(e.StartDate, e.StartTime.isValid() ? e.StartTime : QTime(0, 0)));
  task.Conflict = static_cast<std::uint8_t>(std::clamp(e.Conflict, 0, 2));
  switch (e.Page) {
    case tpCrosspoint: {
      QByteArray text;
      data.CrosspointActionText(e.InputLine, e.OutputLine, e.CrossAction, e.Protect, text);
      // Action 0 marks the text as the carrier of the action, so the next LoadTaskEntries skips
      // the hardware lookup. The salvo and macro cases do the reverse and clear the text.
      task.Action = 0;
      task.ActionText = text;
      break;
    }
    case tpSalvo:
      // A salvo's release number is its take number plus 1: take 40 is stored as 40 to connect and
      // as 41 to disconnect.
      task.Action = static_cast<std::uint16_t>(e.SalvoAction + (e.SalvoRelease ? 1 : 0));
      task.ActionText.clear();
      break;
    case tpMacro:
      task.Action = static_cast<std::uint16_t>(e.MacroAction);
      task.ActionText.clear();
      break;
    default:
      break;  // the GPO action stays as loaded
  }
}

// --- dialog -------------------------------------------------------------------------------------

namespace {

// Button ids are the positions in items, and callers store and compare these ids directly, so
// reordering the captions changes the meaning of the saved values. Names may be shorter than
// items; items must not be empty, because the first button gets checked.
QButtonGroup* RadioGroup(QWidget* owner, QBoxLayout* into, const QString& title, const QStringList& items,
                         const QStringList& names = {}) {
  auto* box = new QGroupBox(title, owner);
  auto* layout = new QHBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], box);
    if (i < names.size()) button->setObjectName(names[i]);
    layout->addWidget(button);
    group->addButton(button, i);
  }
  group->button(0)->setChecked(true);
  into->addWidget(box);
  return group;
}

QComboBox* Combo(QWidget* owner, QFormLayout* form, const QString& label, const char* name) {
  auto* combo = new QComboBox(owner);
  combo->setObjectName(QString::fromLatin1(name));
  form->addRow(label, combo);
  return combo;
}

}  // namespace

// The order matters: controls first, then connections, then the lists, and the task's entries
// last, since they can only be selected in lists that are already filled.
TfmLVCTask::TfmLVCTask(TLvcSession& session, TTask& task, QWidget* parent)
    : QDialog(parent), session_(session), task_(task) {
  setObjectName(QStringLiteral("fmLVCTask"));
  setWindowTitle(Tr("Task"));
  userPriority_ = UserOperatePriority(session);
  auto* main = new QVBoxLayout(this);
  // The ids 0, 1 and 2 are also the indexes of the first three pages below, so the pages must be
  // added in this order. The GPO page comes fourth and has no button.
  rgAction = RadioGroup(this, main, Tr("Action"), {Tr("Cross Point"), Tr("Salvo"), Tr("Macro")});
  pgAction = new QStackedWidget(this);
  main->addWidget(pgAction);

  auto* tbConnect = new QWidget(pgAction);
  auto* connectLayout = new QVBoxLayout(tbConnect);
  auto* lines = new QFormLayout;
  connectLayout->addLayout(lines);
  cbInputLineGroup = Combo(tbConnect, lines, Tr("Input group"), "cbInputLineGroup");
  cbInputLogicline = Combo(tbConnect, lines, Tr("Input"), "cbInputLogicline");
  cbOutputLineGroup = Combo(tbConnect, lines, Tr("Output group"), "cbOutputLineGroup");
  cbOutputLogicline = Combo(tbConnect, lines, Tr("Output"), "cbOutputLogicline");
  rgCrossAction = RadioGroup(tbConnect, connectLayout, Tr(" Crosspoint Action "),
                             {Tr("Disconnect"), Tr("Connect"), Tr("No Change")});
  rgProt = RadioGroup(tbConnect, connectLayout, Tr(" Protect "), {Tr("Unprotect"), Tr("Protect"), Tr("No Change")});
  pgAction->addWidget(tbConnect);

  auto* tbSalvo = new QWidget(pgAction);
  auto* salvoLayout = new QVBoxLayout(tbSalvo);
  auto* salvoForm = new QFormLayout;
  salvoLayout->addLayout(salvoForm);
  cbSalvoGroup = Combo(tbSalvo, salvoForm, Tr("Group"), "cbSalvoGroup");
  cbSalvo = Combo(tbSalvo, salvoForm, Tr("Salvo"), "cbSalvo");
  rgSalvoSense = RadioGroup(tbSalvo, salvoLayout, QString(), {Tr("Connect"), Tr("Disconnect")},
                            {QStringLiteral("rbConnected"), QStringLiteral("rbDisconnected")});
  pgAction->addWidget(tbSalvo);

  auto* tbMacro = new QWidget(pgAction);
  auto* macroForm = new QFormLayout(tbMacro);
  cbMacroGroup = Combo(tbMacro, macroForm, Tr("Group"), "cbMacroGroup");
  cbMacro = Combo(tbMacro, macroForm, Tr("Macro"), "cbMacro");
  pgAction->addWidget(tbMacro);

  auto* tbGPO = new QWidget(pgAction);
  auto* gpoLayout = new QVBoxLayout(tbGPO);
  auto* gpoForm = new QFormLayout;
  gpoLayout->addLayout(gpoForm);
  cbGPO = Combo(tbGPO, gpoForm, Tr("GPO"), "cbGPO");
  seDuration = new QSpinBox(tbGPO);
  // A GPO text can hold a longer duration, which the box then shows as 1000. The cap does not
  // reach the task, because saving does not rewrite a GPO action.
  seDuration->setRange(0, 1000);
  gpoForm->addRow(Tr("Duration"), seDuration);
  rgActivation = RadioGroup(tbGPO, gpoLayout, Tr("Activation"), {Tr("Level"), Tr("Pulse"), Tr("Change")});
  rgState = RadioGroup(tbGPO, gpoLayout, Tr("State"), {Tr("Off"), Tr("On")});
  pgAction->addWidget(tbGPO);

  auto* times = new QFormLayout;
  main->addLayout(times);
  auto* when = new QHBoxLayout;
  dtpStartDate = new QDateEdit(this);
  dtpStartDate->setCalendarPopup(true);
  dtpStartTime = new QTimeEdit(this);
  dtpStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  when->addWidget(dtpStartDate);
  when->addWidget(dtpStartTime);
  times->addRow(Tr("Action Time :"), when);
  // Never visible or editable: ShowEntries fills it with the expected moment, and Entries does not
  // read it back.
  deExpected = new QDateTimeEdit(this);
  deExpected->setVisible(false);
  deExpected->setEnabled(false);
  rgConflict = RadioGroup(this, main, Tr("On Conflict :"), {Tr("Normal"), Tr("Cancel"), Tr("Overwrite")},
                          {QStringLiteral("rbWait"), QStringLiteral("rbCancel"), QStringLiteral("rbOverwrite")});
  rgConflict->button(0)->setToolTip(Tr("Task is executed and takes into count protections, priority, etc"));
  rgConflict->button(1)->setToolTip(Tr("If any lock is found does not execute"));
  rgConflict->button(2)->setToolTip(Tr("Execute action as it is. Overriding levels, etc"));
  // Replaces the first button, which RadioGroup checked, with Cancel as the starting choice.
  rgConflict->button(1)->setChecked(true);

  auto* priority = new QHBoxLayout;
  spPriority = new QSpinBox(this);
  spPriority->setRange(1, std::clamp(userPriority_, 1, 31));
  // For a user of level 1 the range is 1 to 1, which leaves nothing to choose.
  ShowReadOnly(*spPriority, spPriority->minimum() == spPriority->maximum());
  btPri = new QPushButton(QString::number(userPriority_), this);
  btPri->setObjectName(QStringLiteral("btPri"));
  priority->addWidget(new QLabel(Tr("Task Priority :"), this));
  priority->addWidget(spPriority);
  priority->addWidget(btPri);
  main->addLayout(priority);

  auto* buttons = new QHBoxLayout;
  bbOk = new QPushButton(Tr("OK"), this);
  bbOk->setObjectName(QStringLiteral("bbOk"));
  bbCancel = new QPushButton(Tr("Cancel"), this);
  bbCancel->setObjectName(QStringLiteral("bbCancel"));
  buttons->addStretch();
  buttons->addWidget(bbOk);
  buttons->addWidget(bbCancel);
  main->addLayout(buttons);

  // idClicked comes only from the user's clicks, not from setChecked, so ShowEntries has to switch
  // the page itself.
  connect(rgAction, &QButtonGroup::idClicked, pgAction, &QStackedWidget::setCurrentIndex);
  connect(cbInputLineGroup, &QComboBox::currentIndexChanged, this, [this] { RefillInputs(); });
  connect(cbOutputLineGroup, &QComboBox::currentIndexChanged, this, [this] { RefillOutputs(); });
  connect(cbSalvoGroup, &QComboBox::currentIndexChanged, this, [this] { RefillSalvos(); });
  connect(cbMacroGroup, &QComboBox::currentIndexChanged, this, [this] { RefillMacros(); });
  // The spin box limits the value to its own range, so this button cannot push the priority past
  // the maximum.
  connect(btPri, &QPushButton::clicked, this, [this] { spPriority->setValue(userPriority_); });
  connect(bbOk, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Without a book data_ stays null: the dialog still opens, but TryAccept refuses to save. The
  // book is asked for again through the function rather than kept as a pointer.
  if (session_.Book())
    data_ = std::make_unique<TdmLVCSchedule>([this] { return session_.Book(); }, session_.Engine->ConnBook());
  FillCombos();
  if (data_) {
    try {
      // If loading throws, the dialog stays usable with the starting values of its controls.
      ShowEntries(LoadTaskEntries(task_, *data_, userPriority_));
    } catch (const std::exception& e) {
      qCWarning(lcViews) << "Task editor: loading the task failed:" << e.what();
    }
  }
}

// Defined here, where TdmLVCSchedule is a complete type, as deleting data_ requires.
TfmLVCTask::~TfmLVCTask() = default;

// Fills the four group lists first, then the lists that depend on the chosen group, and the GPOs
// last.
void TfmLVCTask::FillCombos() {
  TdmBook* book = session_.Book();
  if (!book) return;
  const std::pair<QComboBox*, void (TdmBook::*)()> groups[] = {{cbInputLineGroup, &TdmBook::OpenInputLineGroups},
                                                               {cbOutputLineGroup, &TdmBook::OpenOutputLineGroups},
                                                               {cbSalvoGroup, &TdmBook::OpenSalvoGroups},
                                                               {cbMacroGroup, &TdmBook::OpenMacroGroups}};
  for (const auto& [combo, open] : groups)
    Guarded("a group list", [&, combo = combo, open = open] {
      // Filling a group list changes its current index, which would start a refill each time; the
      // dependent lists are filled once, after the loop. All four groups are read from the same
      // qryWorkingGroup data set, so each must be copied into its combo before the next one is
      // opened.
      const QSignalBlocker block(combo);
      (book->*open)();
      FillComboByGroup(book->Book(), nullptr, *combo, *book->DataSet(QStringLiteral("qryWorkingGroup")));
    });
  Guarded("the inputs", [&] { RefillInputs(); });
  Guarded("the outputs", [&] { RefillOutputs(); });
  Guarded("the salvos", [&] { RefillSalvos(); });
  Guarded("the macros", [&] { RefillMacros(); });
  Guarded("the GPOs", [&] {
    // The logic resources of the kernel's GPO resources (I/O type 2).
    QSet<int> gpos;
    // The I/O type is in the kernel database and the names are in the book database. The two are
    // separate connections, so the ids are collected here and matched in code instead of in a
    // join.
    QSqlQuery k =
        OpenSql(session_.Engine->ConnKernel(), QStringLiteral("SELECT IdIOResource FROM IOResources WHERE IOType = 2"));
    while (k.next()) gpos.insert(k.value(0).toInt());
    QSqlQuery q =
        OpenSql(session_.Engine->ConnBook(),
                QStringLiteral("SELECT IdLogicIOResource, Name, IdIOResource FROM LogicIOResources ORDER BY Name"));
    cbGPO->clear();
    while (q.next())
      if (gpos.contains(q.value(2).toInt()))
        cbGPO->addItem(q.value(1).toString(), QVariant::fromValue(TObjectID::Create(q.value(0).toInt(), 0)));
    // A combo selects its first item by itself when items are added; clearing that makes an
    // unchosen GPO show up as missing.
    cbGPO->setCurrentIndex(-1);
  });
}

// Runs when the group changes, from FillCombos, and from SelectLine for each group it tries. Like
// the other refills it asks the session for the book each time and leaves the list alone when
// there is none.
void TfmLVCTask::RefillInputs() {
  if (!session_.Book()) return;
  Guarded("the inputs", [&] {
    FillLogicLineCombo(session_.Pickers(), cbInputLineGroup, *cbInputLogicline,
                       *session_.Book()->DataSet(QStringLiteral("qryInputLogicLines")), true, false);
  });
}

void TfmLVCTask::RefillOutputs() {
  if (!session_.Book()) return;
  Guarded("the outputs", [&] {
    FillLogicLineCombo(session_.Pickers(), cbOutputLineGroup, *cbOutputLogicline,
                       *session_.Book()->DataSet(QStringLiteral("qryOutputLogicLines")), true, false);
  });
}

void TfmLVCTask::RefillSalvos() {
  if (!session_.Book()) return;
  Guarded("the salvos", [&] {
    FillSalvoCombo(session_.Pickers(), cbSalvoGroup, *cbSalvo,
                   *session_.Book()->DataSet(QStringLiteral("qrySalvosLVC")));
  });
}

void TfmLVCTask::RefillMacros() {
  if (!session_.Book()) return;
  Guarded("the macros", [&] {
    FillMacroCombo(session_.Pickers(), cbMacroGroup, *cbMacro,
                   *session_.Book()->DataSet(QStringLiteral("qryMacrosLVC")));
  });
}

// The entries hold a line but not its group, so the groups are tried in order, each with a refill,
// until the line turns up. The first group that contains it wins; if none does, the last group
// tried stays selected.
void TfmLVCTask::SelectLine(QComboBox* groupCombo, QComboBox* lineCombo, void (TfmLVCTask::*refill)(),
                            int idLogicLine) {
  if (idLogicLine <= 0) return;
  for (int g = 0; g < groupCombo->count(); ++g) {
    {
      // Blocked so that the change signal does not add a second refill to the explicit one below.
      const QSignalBlocker block(groupCombo);
      groupCombo->setCurrentIndex(g);
    }
    (this->*refill)();
    const int index = FindComboId(lineCombo, idLogicLine);
    if (index >= 0) {
      lineCombo->setCurrentIndex(index);
      return;
    }
  }
}

// Puts entries into the controls. Groups are selected before their items, because the item lists
// hold only what the chosen group offers.
void TfmLVCTask::ShowEntries(const TTaskEntries& e) {
  if (e.Page <= tpMacro) {
    rgAction->button(e.Page)->setChecked(true);
  } else {
    // The GPO page has no choice of its own.
    rgAction->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // just for this loop.
    for (QAbstractButton* b : rgAction->buttons()) b->setChecked(false);
    rgAction->setExclusive(true);
  }
  pgAction->setCurrentIndex(e.Page);
  // Crosspoint.
  SelectLine(cbInputLineGroup, cbInputLogicline, &TfmLVCTask::RefillInputs, e.InputLine);
  SelectLine(cbOutputLineGroup, cbOutputLogicline, &TfmLVCTask::RefillOutputs, e.OutputLine);
  rgCrossAction->button(e.CrossAction)->setChecked(true);
  rgProt->button(e.Protect)->setChecked(true);
  rgSalvoSense->button(e.SalvoRelease ? 1 : 0)->setChecked(true);
  // Salvo: the one whose take is the action, else the one whose take is the
  // action - 1 (a release).
  if (e.SalvoAction > 0) {
    // The explicit refill covers the case where the group was already current and no signal came.
    if (SelectGroupById(cbSalvoGroup, e.SalvoGroup) >= 0) RefillSalvos();
    // With takes 40 and 50 in the list, action 41 is not found itself, so 40 is tried and
    // selected, while the sense button above shows Disconnect.
    int index = FindComboId(cbSalvo, e.SalvoAction);
    if (index < 0) index = FindComboId(cbSalvo, e.SalvoAction - 1);
    if (index >= 0) cbSalvo->setCurrentIndex(index);
  }
  if (e.MacroAction > 0) {
    if (SelectGroupById(cbMacroGroup, e.MacroGroup) >= 0) RefillMacros();
    const int index = FindComboId(cbMacro, e.MacroAction);
    if (index >= 0) cbMacro->setCurrentIndex(index);
  }
  // GPO.
  cbGPO->setCurrentIndex(FindComboId(cbGPO, e.GpoResource));
  // Activation comes unchecked from the hex text, and an id without a button would give a null
  // pointer.
  rgActivation->button(std::clamp(e.Activation, 0, 2))->setChecked(true);
  seDuration->setValue(e.Duration);
  rgState->button(e.GpoState != 0 ? 1 : 0)->setChecked(true);
  // Times, conflict, priority.
  if (e.StartDate.isValid()) dtpStartDate->setDate(e.StartDate);
  if (e.StartTime.isValid()) dtpStartTime->setTime(e.StartTime);
  if (e.Expected.isValid()) deExpected->setDateTime(e.Expected);
  if (QAbstractButton* b = rgConflict->button(e.Conflict)) b->setChecked(true);
  // The maximum must come before the value, or the old limit could cut the value down.
  spPriority->setMaximum(e.MaxPriority);
  spPriority->setValue(e.Priority);
  ShowReadOnly(*spPriority, spPriority->minimum() == spPriority->maximum());
}

TTaskEntries TfmLVCTask::Entries() const {
  TTaskEntries e;
  // Taken from the stack and not from the radio buttons, none of which is checked while the GPO
  // page shows.
  e.Page = pgAction->currentIndex();
  e.InputLine = ComboId(cbInputLogicline);
  e.OutputLine = ComboId(cbOutputLogicline);
  e.CrossAction = rgCrossAction->checkedId();
  e.Protect = rgProt->checkedId();
  e.SalvoAction = ComboId(cbSalvo);
  e.SalvoRelease = rgSalvoSense->checkedId() == 1;
  e.MacroAction = ComboId(cbMacro);
  e.GpoResource = cbGPO->currentIndex() >= 0 ? ComboId(cbGPO) : -1;
  e.Activation = rgActivation->checkedId();
  e.Duration = seDuration->value();
  e.GpoState = rgState->checkedId();
  e.StartDate = dtpStartDate->date();
  e.StartTime = dtpStartTime->time();
  // No checked button counts as 2, Overwrite.
  e.Conflict = rgConflict->checkedId() < 0 ? 2 : rgConflict->checkedId();
  e.Priority = spPriority->value();
  // Carried along so that SaveTaskEntries limits the priority by the same maximum the user saw.
  e.MaxPriority = spPriority->maximum();
  return e;
}

// Checks and saves, and closes the dialog only when both succeed. LastMessage keeps the reason for
// a refusal and is empty after a success.
bool TfmLVCTask::TryAccept() {
  try {
    const TTaskEntries e = Entries();
    LastMessage = ValidateTaskEntries(e);
    // This also guarantees that data_ is set when it is dereferenced for saving below.
    if (LastMessage.isEmpty() && !data_) LastMessage = Tr("You must indicate all data!");
    if (!LastMessage.isEmpty()) {
      // The comparison works on translated text, so the wording here must stay the same as in
      // ValidateTaskEntries.
      if (LastMessage == Tr("You must indicate date!")) dtpStartDate->setFocus();
      MessageDlg(LastMessage, MsgDlgType::Information, mbOK);
      return false;
    }
    SaveTaskEntries(e, task_, *data_);
  } catch (const std::exception& e) {
    // Any failure counts as invalid entries: the dialog stays open.
    qCWarning(lcViews) << "Task editor: the task could not be saved:" << e.what();
    LastMessage = ExceptionText(e);
    return false;
  }
  accept();
  return true;
}

// Edits the given task in place, or makes a new one when task is null; answers whether the dialog
// ended with OK.
bool ShowTaskEditor(TLvcSession& session, TTask* task, std::unique_ptr<TTask>* created, QWidget* parent) {
  std::unique_ptr<TTask> made;
  if (!task) {
    // One more than the number of tasks the link lists, or 1 without a link.
    const int number = session.Link ? session.Link->Tasks().Count() + 1 : 1;
    made = std::make_unique<TTask>(number);
    made->Origin = toUserDefined;
    made->Priority = UserOperatePriority(session);
    // A new task is proposed for one hour from now by this computer's clock, with its expected
    // moment set to the same time.
    const QDateTime inHour = QDateTime::currentDateTime().addSecs(3600);
    made->SetStart(inHour);
    made->SetEnd(inHour);
    task = made.get();
  }
  bool ok = false;
  {
    // The dialog holds a reference to the task, so the inner block destroys it before the task is
    // handed on.
    TfmLVCTask dialog(session, *task, parent);
    ok = dialog.exec() == QDialog::Accepted;
  }
  // Only a confirmed edit turns a programmed task into a user-changed one; other origins stay as
  // they are.
  if (ok && task->Origin == toProgrammed) task->Origin = toUserChanged;
  // The new task is handed over after Cancel too, so the caller must go by the answer and not by
  // whether created is filled. Without created it is deleted on return.
  if (created && made) *created = std::move(made);
  return ok;
}

}  // namespace talmaro
