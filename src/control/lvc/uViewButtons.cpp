/*
 * Edits a list of programmable buttons in place, with the rules kept apart from the controls. A
 * press on a square loads its button into the edit fields; Insert and Modify switch the mode and
 * swap the squares for the edit panel; OK gathers the fields and hands them to the rules, which
 * check them and only then change the list. One index stands for the same button in the list, the
 * places and the squares, so each change to the list must be followed by rebuilding both. A
 * finished OK or Delete has already changed the caller's list, and closing the window does not
 * take it back.
 */
#include "control/lvc/uViewButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/ReportedCommand.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCPickers.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "ui/TitleFit.h"

namespace talmaro {

// --- rules ----------------------------------------------------------------------------

TViewButtonsLogic::TViewButtonsLogic(TSortButtonsList& buttons) : buttons_(buttons) { RebuildPlaces(); }

// Makes one place for each item in list order, so that place i belongs to item i. RebuildSquares
// reads both with the same index and relies on this.
void TViewButtonsLogic::RebuildPlaces() {
  places_.Clear();
  for (int i = 0; i < buttons_.Count(); ++i) places_.Add(TProgButton(i, buttons_.At(i)->Caption));
}

// Inserting offers one place more than there are buttons, the one behind the last. With three
// buttons that is 0 to 3, otherwise 0 to 2. An empty list outside insert mode gives no entries.
QStringList TViewButtonsLogic::Positions() const {
  QStringList out;
  const int last = mode_ == mdInsert ? buttons_.Count() : buttons_.Count() - 1;
  for (int i = 0; i <= last; ++i) out << QString::number(i);
  return out;
}

void TViewButtonsLogic::Insert() { mode_ = mdInsert; }

bool TViewButtonsLogic::Modify(int chosen) {
  if (buttons_.Count() == 0) return false;
  // An index outside the list falls back to the last button: with four buttons both -1 and 9 give
  // 3. The mode changes only when there is something to modify.
  remembered_ = chosen >= 0 && chosen < buttons_.Count() ? chosen : buttons_.Count() - 1;
  mode_ = mdModify;
  return true;
}

// All checks come before the first change, so a warning leaves the list and the mode as they were
// and the user can correct the fields and press OK again.
QString TViewButtonsLogic::Ok(const TButtonFields& fields) {
  if (fields.Position < 0) return Translate(QStringLiteral("Must indicate a position."));
  if (fields.IdHwAction <= 0) return Translate(QStringLiteral("Must indicate a Macro"));
  TSortButtonItemPtr item;
  if (mode_ == mdModify) {
    item = buttons_.Item(remembered_);
    if (!item) return Translate(QStringLiteral("Must indicate a position."));
    // The modified item leaves the list before it is added again, so it is not listed twice and
    // can move to another position. The shared pointer in item keeps it alive in between.
    buttons_.RemoveAt(remembered_);
  } else {
    item = std::make_shared<TSortButtonItem>();
  }
  // The position must be set before Add, which receives nothing but the item to place it by.
  item->Position = fields.Position;
  item->ShortCut = fields.ShortCut;
  // The label edit has the same limit; cutting here keeps it for callers that fill the fields
  // without the window.
  item->Caption = fields.Caption.left(TSortButtonItem::kCaptionLength);
  item->Visible = fields.ShowOnBar;
  item->ImageIndex = fields.ShowOnBar ? 0 : 2;
  item->IdHwAction = fields.IdHwAction;
  item->IdMacro = fields.IdMacro;
  item->IdWorkingGroup = fields.IdWorkingGroup;
  buttons_.Add(item);
  buttons_.Renumber();
  RebuildPlaces();
  mode_ = mdBrowse;
  return QString();
}

// Expects the index of an existing button and leaves the mode alone. tbDeleteClick asks for
// confirmation and passes the pressed index.
void TViewButtonsLogic::Delete(int index) {
  buttons_.RemoveAt(index);
  buttons_.Renumber();
  RebuildPlaces();
}

QString TViewButtonsLogic::CloseRefusal() const {
  return mode_ == mdBrowse ? QString() : Translate(QStringLiteral("Cancel insert/edit ButtonView"));
}

// Looks only at the first combination of the sequence and returns portable text, the form in which
// items store their shortcut. F5 becomes "Alt+F5", Ctrl+K stays "Ctrl+K", and the digit 5 gives an
// empty text.
QString TViewButtonsLogic::ShortCutText(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return QString();
  const QKeyCombination combination = sequence[0];
  const int key = combination.key();
  const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
  const bool function = key >= Qt::Key_F1 && key <= Qt::Key_F24;
  if (!letter && !function) return QString();
  Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  // Alt replaces the modifiers instead of joining them, so Meta+F5 becomes Alt+F5. Meta stays only
  // beside Shift, Ctrl or Alt.
  if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) modifiers = Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, combination.key())).toString(QKeySequence::PortableText);
}

QString TViewButtonsLogic::ShortCutNote(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return QString();
  const QString kept = ShortCutText(sequence);
  if (kept.isEmpty()) return Translate(QStringLiteral("Only the keys A to Z and F1 to F24 make a shortcut."));
  // The modifiers are read from the sequence as typed; the kept text already contains the added
  // Alt and could not show that it was missing.
  const Qt::KeyboardModifiers held = sequence[0].keyboardModifiers();
  if (!(held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    return Translate(QStringLiteral("A key without Ctrl, Shift or Alt takes Alt: %1")).arg(kept);
  return QString();
}

QString TViewButtonsLogic::LabelNote() {
  return Translate(QStringLiteral("A label holds at most %1 characters.")).arg(TSortButtonItem::kCaptionLength);
}

// --- window -------------------------------------------------------------------------

TfmViewButtons::TfmViewButtons(TLvcSession& session, TSortButtonsList& buttons, QWidget* parent)
    : QDialog(parent), session_(session), buttons_(buttons), logic_(buttons) {
  setObjectName(QStringLiteral("fmViewButtons"));
  setWindowTitle(Translate(QStringLiteral("Programmable Buttons")));
  setFixedSize(661, 247);
  SetOpensAt(*this, TOpensAt::Screen);

  tbInsert = new QPushButton(Translate(QStringLiteral("Insert")), this);
  tbModify = new QPushButton(Translate(QStringLiteral("Modify")), this);
  tbDelete = new QPushButton(Translate(QStringLiteral("Delete")), this);
  tbClose = new QPushButton(Translate(QStringLiteral("Close")), this);
  pButtons = new QWidget(this);
  pButtons->setObjectName(QStringLiteral("pButtons"));
  pButtons->setAutoFillBackground(true);
  pButtons->setBackgroundRole(QPalette::Dark);
  // Without tracking, mouse moves arrive only while a button is held down, and the status line
  // could not follow the pointer. The filter installed next turns these moves into the status
  // text.
  pButtons->setMouseTracking(true);
  pButtons->installEventFilter(this);
  lbEmpty = new QLabel(QStringLiteral("EMPTY"), pButtons);
  StatusBar = new QLabel(this);

  pnEdit = new QWidget(this);
  edShortCut = new QKeySequenceEdit(pnEdit);
  // The keys typed into it, whichever of its parts has the focus.
  edShortCut->installEventFilter(this);
  for (QWidget* part : edShortCut->findChildren<QWidget*>()) part->installEventFilter(this);
  cbPosition = new QComboBox(pnEdit);
  edLabel = new QLineEdit(pnEdit);
  edLabel->setMaxLength(TSortButtonItem::kCaptionLength);
  ckShowOnBar = new QCheckBox(Translate(QStringLiteral("Show On Bar")), pnEdit);
  cbMacroGroup = new QComboBox(pnEdit);
  cbMacro = new QComboBox(pnEdit);
  bbOk = new QPushButton(Translate(QStringLiteral("OK")), pnEdit);
  bbCancel = new QPushButton(Translate(QStringLiteral("Cancel")), pnEdit);
  auto* edit = new QGridLayout(pnEdit);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Shortcut")), pnEdit), 0, 0);
  edit->addWidget(edShortCut, 0, 1);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Position")), pnEdit), 0, 2);
  edit->addWidget(cbPosition, 0, 3);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Label")), pnEdit), 1, 0);
  edit->addWidget(edLabel, 1, 1);
  edit->addWidget(ckShowOnBar, 1, 2, 1, 2);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Macro To Execute When Shortcut")), pnEdit), 2, 0, 1, 4);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Group")), pnEdit), 3, 0);
  edit->addWidget(cbMacroGroup, 3, 1);
  edit->addWidget(new QLabel(Translate(QStringLiteral("Macro")), pnEdit), 3, 2);
  edit->addWidget(cbMacro, 3, 3);
  edit->addWidget(bbOk, 4, 2);
  edit->addWidget(bbCancel, 4, 3);

  auto* layout = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  for (QPushButton* b : {tbInsert, tbModify, tbDelete, tbClose}) tools->addWidget(b);
  tools->addStretch();
  layout->addLayout(tools);
  layout->addWidget(pButtons, 1);
  layout->addWidget(pnEdit, 1);
  layout->addWidget(StatusBar);

  const auto guarded = [this](void (TfmViewButtons::*handler)()) { return ReportedCommand(this, handler); };
  connect(tbInsert, &QPushButton::clicked, this, guarded(&TfmViewButtons::tbInsertClick));
  connect(tbModify, &QPushButton::clicked, this, guarded(&TfmViewButtons::tbModifyClick));
  connect(tbDelete, &QPushButton::clicked, this, guarded(&TfmViewButtons::tbDeleteClick));
  connect(tbClose, &QPushButton::clicked, this, &TfmViewButtons::reject);
  connect(bbOk, &QPushButton::clicked, this, guarded(&TfmViewButtons::bbOkClick));
  connect(bbCancel, &QPushButton::clicked, this, guarded(&TfmViewButtons::bbCancelClick));
  connect(cbMacroGroup, &QComboBox::currentIndexChanged, this, [this] { FillMacros(); });
  // What typing loses (a key that makes no shortcut, a label's fifth
  // character) or changes (Alt added) is said on the status line.
  connect(edLabel, &QLineEdit::inputRejected, this, [this] { StatusBar->setText(TViewButtonsLogic::LabelNote()); });
  // The note is made from the sequence as typed, before the edit is corrected. The correction runs
  // with signals blocked: otherwise the corrected sequence would come back here, need no note and
  // wipe the message just shown. Typing F5 thus leaves "Alt+F5" in the edit and the note about Alt
  // on the status line.
  connect(edShortCut, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
    const QString text = TViewButtonsLogic::ShortCutText(sequence);
    StatusBar->setText(TViewButtonsLogic::ShortCutNote(sequence));
    if (text != sequence.toString(QKeySequence::PortableText)) {
      const QSignalBlocker block(edShortCut);
      edShortCut->setKeySequence(QKeySequence::fromString(text, QKeySequence::PortableText));
    }
  });

  // The order matters: ShowButton checks a square and selects an entry of the position combo, so
  // the squares must exist and ShowMode must have filled the combo.
  RebuildSquares();
  ShowMode();
  if (!Squares.isEmpty()) ShowButton(0);
}

// Deletes the squares at once and builds them anew from the places and the list. It must not run
// from a square's own click, which would destroy the sender while its signal is still being
// handled.
void TfmViewButtons::RebuildSquares() {
  qDeleteAll(Squares);
  Squares.clear();
  const tListProgButtons& places = logic_.Places();
  // The squares are created from the last to the first, so a lower index lies above a higher one,
  // and prepending keeps Squares[i] the square of button i.
  for (int i = places.Count() - 1; i >= 0; --i) {
    const TSortButtonItemPtr item = buttons_.Item(i);
    auto* square = new QToolButton(pButtons);
    square->setObjectName(QStringLiteral("Square%1").arg(i));
    square->setCheckable(true);
    square->setGeometry(places.At(i).Left, places.At(i).Top, tListProgButtons::kStep, tListProgButtons::kStep);
    square->setText(item && !item->Caption.isEmpty() ? item->Caption : QString::number(i));
    square->setToolTip(item ? item->ShortCut : QString());
    square->setMouseTracking(true);
    square->installEventFilter(this);
    // The captured index holds only until the list changes, which is why each change is followed
    // by a rebuild.
    connect(square, &QToolButton::clicked, this, [this, i] { ShowButton(i); });
    // A child created after its parent is already on screen stays hidden until it is shown
    // explicitly.
    square->show();
    Squares.prepend(square);
  }
  lbEmpty->setVisible(Squares.isEmpty());
}

// Brings the controls in line with the mode: squares while browsing, edit panel while inserting or
// modifying. The position combo is emptied and refilled, which loses its selection, so callers
// choose the position after this call.
void TfmViewButtons::ShowMode() {
  const TViewButtonsLogic::TMode mode = logic_.Mode();
  const bool browse = mode == TViewButtonsLogic::mdBrowse;
  pnEdit->setVisible(!browse);
  pButtons->setVisible(browse);
  tbInsert->setEnabled(browse);
  tbClose->setEnabled(browse);
  tbModify->setEnabled(browse && buttons_.Count() > 0);
  tbDelete->setEnabled(browse && buttons_.Count() > 0);
  const QSignalBlocker block(cbPosition);
  cbPosition->clear();
  cbPosition->addItems(logic_.Positions());
}

void TfmViewButtons::FillMacroGroups() {
  TdmBook* book = session_.Book();
  if (!book) return;
  // Keeps currentIndexChanged from running FillMacros while the groups are being filled; callers
  // choose a group and fill the macros themselves.
  const QSignalBlocker block(cbMacroGroup);
  book->OpenMacroGroups();
  FillComboByGroup(book->Book(), nullptr, *cbMacroGroup, *book->DataSet(QStringLiteral("qryWorkingGroup")));
}

void TfmViewButtons::FillMacros() {
  TdmBook* book = session_.Book();
  if (!book) return;
  FillMacroCombo(session_.Pickers(), cbMacroGroup, *cbMacro, *book->DataSet(QStringLiteral("qryMacrosLVC")));
}

// Loads a button into the edit fields and makes it the pressed one; an index without an item
// changes nothing. It also runs while browsing, when the edit panel is hidden.
void TfmViewButtons::ShowButton(int index) {
  const TSortButtonItemPtr item = buttons_.Item(index);
  if (!item) return;
  pressed_ = index;
  // A click toggles a checkable square by itself, so a second click on the pressed one would
  // release it. Setting each square here keeps exactly the shown one pressed.
  for (int i = 0; i < Squares.size(); ++i) Squares[i]->setChecked(i == index);
  edShortCut->setKeySequence(QKeySequence::fromString(item->ShortCut, QKeySequence::PortableText));
  cbPosition->setCurrentIndex(index);
  ckShowOnBar->setChecked(item->Visible);
  edLabel->setText(item->Caption);
  // Reading the macro needs the database. A failure is only logged, since the other fields are
  // already filled and the button can still be shown.
  try {
    FillMacroGroups();
    const QString group =
        SqlValue(session_.Engine->ConnBook(), QStringLiteral("SELECT Name FROM WorkingGroup WHERE IdWorkingGroup = ?"),
                 {item->IdWorkingGroup})
            .toString();
    // The stored group id is turned into a name and matched against the entries' texts. A group
    // that is unknown or not listed ends the search here.
    const int at = cbMacroGroup->findText(group);
    if (group.isEmpty() || at < 0) return;
    cbMacroGroup->setCurrentIndex(at);
    // Selecting the group fills the macros only if the index really changes. The explicit call
    // covers the case where the group was already the current one.
    FillMacros();
    const QString macro = SqlValue(session_.Engine->ConnBook(),
                                   QStringLiteral("SELECT Name FROM Macros WHERE IdMacro = ?"), {item->IdMacro})
                              .toString();
    const int m = cbMacro->findText(macro);
    if (m >= 0) {
      cbMacro->setCurrentIndex(m);
    } else if (cbMacro->count() == 0) {
      // The group has no macros to choose from, so its combo is emptied too and no group stays
      // selected.
      cbMacroGroup->clear();
    }
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "the macro of programmable button" << index << "could not be shown:" << e.what();
  }
}

void TfmViewButtons::tbInsertClick() {
  // The mode is switched first because ShowMode reads it, both to open the edit panel and to offer
  // the extra position at the end.
  logic_.Insert();
  edShortCut->clear();
  ckShowOnBar->setChecked(true);
  edLabel->clear();
  ShowMode();
  // A new button goes after the others unless another place is chosen.
  cbPosition->setCurrentIndex(cbPosition->count() - 1);
  StatusBar->clear();
  FillMacroGroups();
  if (cbMacroGroup->count() > 0) cbMacroGroup->setCurrentIndex(0);
  FillMacros();
  edShortCut->setFocus();
}

void TfmViewButtons::tbModifyClick() {
  if (!logic_.Modify(pressed_)) return;
  // Logic may have chosen another index than the pressed one: with nothing pressed it takes the
  // last button. From here on only the remembered index counts.
  const int index = logic_.Remembered();
  ShowMode();
  ShowButton(index);
  cbPosition->setCurrentIndex(index);
  // Cleared last, because loading the shortcut into the edit can itself write a note to the status
  // line.
  StatusBar->clear();
  edShortCut->setFocus();
}

void TfmViewButtons::tbDeleteClick() {
  if (buttons_.Count() == 0 || pressed_ < 0) return;
  if (MessageDlg(Translate(QStringLiteral("Really Delete Programmable Button?")), MsgDlgType::Confirmation, mbYesNo,
                 mbNo) != mrYes)
    return;
  logic_.Delete(pressed_);
  // The index no longer stands for the deleted button. ShowButton sets a new one if there are
  // buttons left; otherwise -1 stays and a further Delete does nothing.
  pressed_ = -1;
  RebuildSquares();
  ShowMode();
  if (!Squares.isEmpty()) ShowButton(0);
}

void TfmViewButtons::bbOkClick() {
  TButtonFields fields;
  // The index is tested first because the empty text of a combo without a selection would convert
  // to 0, which is a real position. The -1 makes Ok ask for one.
  fields.Position = cbPosition->currentIndex() >= 0 ? cbPosition->currentText().toInt() : -1;
  fields.ShortCut = edShortCut->keySequence().toString(QKeySequence::PortableText);
  fields.Caption = edLabel->text();
  fields.ShowOnBar = ckShowOnBar->isChecked();
  const QVariant macro = cbMacro->currentData();
  // The macro combo carries the id of the hardware action, not of the macro. IdMacro is looked up
  // from it below, and only when a macro is chosen, as Ok refuses the fields otherwise.
  fields.IdHwAction = macro.canConvert<TObjectID>() ? macro.value<TObjectID>().Id : 0;
  const QVariant group = cbMacroGroup->currentData();
  fields.IdWorkingGroup = group.canConvert<TObjectID>() ? group.value<TObjectID>().Id : -1;
  if (fields.IdHwAction > 0)
    fields.IdMacro = SqlValue(session_.Engine->ConnBook(),
                              QStringLiteral("SELECT IdMacro FROM Macros WHERE IdHwAction = ?"), {fields.IdHwAction})
                         .toInt();
  const QString warning = logic_.Ok(fields);
  if (!warning.isEmpty()) {
    MessageDlg(warning, MsgDlgType::Warning, mbOK);
    return;
  }
  RebuildSquares();
  ShowMode();
  // The item now sits at the chosen position, which may differ from the one it had when Modify was
  // pressed.
  ShowButton(fields.Position);
}

// Nothing has to be undone, since the list changes only in Ok and Delete. Loading the first button
// again replaces what was typed into the fields.
void TfmViewButtons::bbCancelClick() {
  logic_.Cancel();
  ShowMode();
  if (!Squares.isEmpty()) ShowButton(0);
}

// The Close button, the Escape key and the window's own close control all end here, so none of
// them can leave an insert or modify half done.
void TfmViewButtons::reject() {
  const QString refusal = logic_.CloseRefusal();
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, MsgDlgType::Warning, mbOK);
    return;
  }
  QDialog::reject();
}

bool TfmViewButtons::eventFilter(QObject* watched, QEvent* event) {
  // A shortcut is one key with its modifiers: each key pressed in the
  // shortcut edit is the whole shortcut at once (kept, given Alt or
  // refused), and the next key starts a new one. The edit's own recording
  // would wait a second for more keys, showing "…", and take a key pressed
  // meanwhile as the second of a sequence.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      (watched == edShortCut || edShortCut->isAncestorOf(static_cast<QWidget*>(watched)))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Modifier keys are consumed as well, so the edit's own recording does not start on them.
    switch (key->key()) {
      case Qt::Key_Shift:
      case Qt::Key_Control:
      case Qt::Key_Alt:
      case Qt::Key_AltGr:
      case Qt::Key_Meta:
      case Qt::Key_unknown:
        return true;  // a modifier alone makes no shortcut yet
      default:
        break;
    }
    // Other flags, such as the one for the numeric keypad, are dropped so that they do not become
    // part of the shortcut.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // This emits keySequenceChanged, whose handler adds Alt or clears the edit. Tab, Return and
    // Escape take the same path: they are refused there and do not move the focus or close the
    // window.
    edShortCut->setKeySequence(QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(key->key()))));
    return true;
  }
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
    if (watched == pButtons) {
      StatusBar->clear();
    } else if (const int at = static_cast<int>(Squares.indexOf(static_cast<QToolButton*>(watched))); at >= 0) {
      const TSortButtonItemPtr item = buttons_.Item(at);
      StatusBar->setText(item && !item->ShortCut.isEmpty() ? item->ShortCut : Translate(QStringLiteral("None")));
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace talmaro
