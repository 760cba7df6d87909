// The touch-panel button editor and its rules.

#include "setup/book/uTouchPanelButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "ui/LayoutCheck.h"

namespace talmaro {

namespace {

// The colours the pickers offer, as stored values.
struct TNamedColour {
  // English text that goes through Translate when the pickers are filled. Code that looks for a
  // colour does so by Value, so a translation does not affect stored data.
  const char* Name;
  // Red sits in the low byte and blue in the high one, the reverse of the usual web notation: Red
  // is 0x0000FF and Blue is 0xFF0000.
  int Value;
};
// The order here is the order in both pickers. Black and White must stay in the table with these
// values, as the constructor selects 0 and 0xFFFFFF as the starting colours.
const TNamedColour kColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Limits in pixels for the height and width boxes, applied by BoundButtonDimension when an edit is
// finished.
constexpr int kMinDimension = 20;
constexpr int kMaxDimension = 640;

}  // namespace

// Decides which controls make sense for a work mode, without touching a widget. Toggle needs an up
// action and a group, push-to-talk needs an up action, and other modes keep the defaults of the
// struct.
TWorkModeView TouchWorkModeView(int workMode) {
  TWorkModeView v;
  switch (workMode) {
    case twmToggle:
      v.UpVisible = true;
      v.GroupVisible = true;
      break;
    case twmPtt:
      // Asking for confirmation is not offered in this mode, so the box is both disabled and
      // cleared. Disabling alone would leave an earlier tick in place, and Edit would still read
      // it.
      v.AskEnabled = false;
      v.ClearAsk = true;
      v.UpVisible = true;
      break;
    default:
      break;
  }
  return v;
}

// For example, 15 becomes 20, 700 becomes 640 and 128 stays as it is.
int BoundButtonDimension(int value) { return std::clamp(value, kMinDimension, kMaxDimension); }
// There is a lower limit only. ApplyTouchButtonEdit uses the same 4 and 3, so the two places
// should be changed together.
int BoundButtonLeft(int value) { return std::max(value, 4); }
int BoundButtonTop(int value) { return std::max(value, 3); }

// Returns the first rule that fails, or nothing when the edit can be applied. Each error names the
// control to put right, and btnOKClick looks it up by object name, so these strings must match the
// names set in the constructor.
std::optional<TTouchButtonError> CheckTouchButtonEdit(const TTouchButtonEdit& edit, int nameWidth) {
  if (edit.Name.trimmed().isEmpty()) return TTouchButtonError{Translate(QStringLiteral("Empty Button Name")), "edName"};
  // A missing choice is an empty optional, so an action with the id 0 would pass this test.
  if (!edit.DownAction) return TTouchButtonError{Translate(QStringLiteral("Empty On Down Action")), "lookDown"};
  if ((edit.WorkMode == twmToggle || edit.WorkMode == twmPtt) && !edit.UpAction)
    return TTouchButtonError{Translate(QStringLiteral("Empty On UP Action")), "lookUP"};
  // Just exact equality is refused. Two colours that differ slightly pass, even if the name is
  // hard to read.
  if (edit.FontColor == edit.ButtonColor)
    return TTouchButtonError{Translate(QStringLiteral("Same Font and Button Color. Can\u00B4t see name")), "cbFont"};
  // The name needs 20 pixels of room beyond its own width. On a button 128 wide a name of 108
  // pixels fits, since 128 is not greater than 128, while 109 pixels is refused.
  if (nameWidth + 20 > edit.Width) return TTouchButtonError{Translate(QStringLiteral("Name Text too long.")), "edName"};
  return std::nullopt;
}

// Copies an edit into the button and normalises it on the way. It does no checking, so
// CheckTouchButtonEdit should have passed before.
void ApplyTouchButtonEdit(const TTouchButtonEdit& edit, TTouchButton& button) {
  button.ButtonName = edit.Name;
  button.AskConfirmation = edit.AskConfirmation;
  button.WorkMode = edit.WorkMode;
  button.FontColor = edit.FontColor;
  button.ButtonColor = edit.ButtonColor;
  button.FontSize = edit.FontSize;
  // The floor of 10 also holds for values that did not go through the bounds of the size boxes. A
  // height of 5 is stored as 10, and there is no upper limit at this point.
  button.ButtonHeight = std::max(edit.Height, 10);
  button.ButtonWidth = std::max(edit.Width, 10);
  button.XPos = std::max(edit.Left, 4);
  button.YPos = std::max(edit.Top, 3);
  button.OnDownActionType = edit.DownType;
  button.OnUpActionType = edit.UpType;
  // In the button 0 stands for no action. TouchButtonEditOf turns it back into an empty optional,
  // so both directions have to keep this meaning.
  button.OnDownAction = edit.DownAction.value_or(0);
  // The editor hides the up action and the group in modes that do not use them but keeps their
  // values. They are dropped here, so a choice left over from another mode is not stored.
  const bool withUp = edit.WorkMode == twmToggle || edit.WorkMode == twmPtt;
  button.OnUpAction = withUp ? edit.UpAction.value_or(0) : 0;
  button.IdGroup = edit.WorkMode == twmToggle ? edit.IdGroup : 0;
}

// The reverse of ApplyTouchButtonEdit, used to fill the editor from an existing button.
TTouchButtonEdit TouchButtonEditOf(const TTouchButton& button) {
  TTouchButtonEdit e;
  e.Name = button.ButtonName;
  e.AskConfirmation = button.AskConfirmation;
  e.WorkMode = button.WorkMode;
  e.FontColor = button.FontColor;
  e.ButtonColor = button.ButtonColor;
  e.FontSize = button.FontSize;
  e.IdGroup = button.IdGroup;
  // While the button has a widget on the designer, that widget's geometry wins over the stored
  // numbers, so a button that was dragged or resized opens with what is on the screen. Without a
  // widget the stored values are used.
  const QWidget* control = button.DesignerButton.data();
  e.Left = control ? control->x() : button.XPos;
  e.Top = control ? control->y() : button.YPos;
  e.Height = control ? control->height() : button.ButtonHeight;
  e.Width = control ? control->width() : button.ButtonWidth;
  e.DownType = button.OnDownActionType;
  e.UpType = button.OnUpActionType;
  if (button.OnDownAction != 0) e.DownAction = button.OnDownAction;
  if (button.OnUpAction != 0) e.UpAction = button.OnUpAction;
  return e;
}

// --- the window ---------------------------------------------------------------------------------

namespace {

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  // The range must be set before the value, because setValue clamps to the current range. With
  // Qt's default of 0 to 99, a width of 128 would turn into 99.
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

// Three radio buttons "Exec Macro", "Take Salvo", "Release Salvo" in a box.
QButtonGroup* TypeRadios(QWidget* box, QLayout* layout, const QString& prefix) {
  auto* group = new QButtonGroup(box);
  // The position of a text becomes the id of its radio button, and that id is used as the action
  // type by FillLookup and Edit. The list must therefore keep the order of the type values.
  const QStringList texts = TouchActionTypeTexts();
  for (int i = 0; i < texts.size(); ++i) {
    auto* r = new QRadioButton(texts[i], box);
    // Object names count from 1 while ids count from 0, so cxDown1 is the button with id 0.
    r->setObjectName(QStringLiteral("%1%2").arg(prefix).arg(i + 1));
    group->addButton(r, i);
    layout->addWidget(r);
  }
  // There must be at least one text for button 0 to exist. Checking it from code does not emit
  // idClicked, which is why the constructor fills the lookups itself.
  group->button(0)->setChecked(true);
  return group;
}

}  // namespace

// Builds the controls with usable defaults, connects them, and then runs the two refresh methods
// once to match the view to those defaults. The engine is kept as a plain pointer and used at each
// switch of an action type, so it must outlive the dialog.
TfmTouchPanelButton::TfmTouchPanelButton(TdmSQLEngine* engine, QWidget* parent) : QDialog(parent), engine_(engine) {
  setObjectName(QStringLiteral("fmTouchPanelButton"));
  setWindowTitle(Translate(QStringLiteral("Touch Panel Button")));
  auto* main = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  // The limit also holds for text set from code: a stored name of more than 30 characters is cut
  // when SetEdit fills the box.
  edName->setMaxLength(30);
  top->addRow(Translate(QStringLiteral("Name :")), edName);
  ckAskConf = new QCheckBox(this);
  ckAskConf->setObjectName(QStringLiteral("ckAskConf"));
  top->addRow(Translate(QStringLiteral("Ask Confirmation :")), ckAskConf);
  main->addLayout(top);

  ckWorkMode = new QGroupBox(Translate(QStringLiteral("Button Behaviour :")), this);
  ckWorkMode->setObjectName(QStringLiteral("ckWorkMode"));
  auto* wm = new QVBoxLayout(ckWorkMode);
  workModes = new QButtonGroup(ckWorkMode);
  // As with the action types, the position in this list is the id of the radio button and is
  // stored as the work mode.
  const QStringList modes = TouchWorkModeTexts();
  for (int i = 0; i < modes.size(); ++i) {
    auto* r = new QRadioButton(modes[i], ckWorkMode);
    r->setObjectName(QStringLiteral("rbWorkMode%1").arg(i));
    workModes->addButton(r, i);
    wm->addWidget(r);
  }
  workModes->button(0)->setChecked(true);
  main->addWidget(ckWorkMode);

  auto* actions = new QHBoxLayout;
  auto* paDown = new QGroupBox(Translate(QStringLiteral("On Down")), this);
  paDown->setObjectName(QStringLiteral("paDown"));
  auto* dl = new QVBoxLayout(paDown);
  downTypes = TypeRadios(paDown, dl, QStringLiteral("cxDown"));
  lookDown = new QComboBox(paDown);
  lookDown->setObjectName(QStringLiteral("lookDown"));
  dl->addWidget(lookDown);
  actions->addWidget(paDown);
  paUP = new QGroupBox(Translate(QStringLiteral("On Up")), this);
  paUP->setObjectName(QStringLiteral("paUP"));
  auto* ul = new QVBoxLayout(paUP);
  upTypes = TypeRadios(paUP, ul, QStringLiteral("cxUP"));
  lookUP = new QComboBox(paUP);
  lookUP->setObjectName(QStringLiteral("lookUP"));
  ul->addWidget(lookUP);
  actions->addWidget(paUP);
  main->addLayout(actions);
  // Each switch of an action type clears its choice, which OK then asks for:
  // an action stays unchosen until the person picks one.
  AllowBlankChoice(lookDown);
  AllowBlankChoice(lookUP);
  auto* groupRow = new QHBoxLayout;
  lbGroup = new QLabel(Translate(QStringLiteral("Group")), this);
  edIdGroup = Spin(this, "edIdGroup", 0, 100, 0);
  groupRow->addWidget(lbGroup);
  groupRow->addWidget(edIdGroup);
  groupRow->addStretch();
  main->addLayout(groupRow);

  auto* look = new QGroupBox(Translate(QStringLiteral("Button Appearance :")), this);
  auto* ll = new QFormLayout(look);
  cbFont = new QComboBox(look);
  cbFont->setObjectName(QStringLiteral("cbFont"));
  cbButtonColor = new QComboBox(look);
  cbButtonColor->setObjectName(QStringLiteral("cbButtonColor"));
  for (QComboBox* c : {cbFont, cbButtonColor})
    for (const TNamedColour& colour : kColours) c->addItem(Translate(QString::fromUtf8(colour.Name)), colour.Value);
  SelectColour(cbFont, 0);
  SelectColour(cbButtonColor, 0xFFFFFF);
  ll->addRow(Translate(QStringLiteral("Text Color")), cbFont);
  ll->addRow(Translate(QStringLiteral("Button Color")), cbButtonColor);
  edButtonFont = Spin(look, "edButtonFont", 8, 36, 10);
  // Changed by its arrows only.
  edButtonFont->findChild<QLineEdit*>()->setReadOnly(true);
  ll->addRow(Translate(QStringLiteral("Font Size")), edButtonFont);
  btnSample = new QPushButton(Translate(QStringLiteral("Sample button")), look);
  btnSample->setObjectName(QStringLiteral("btnSample"));
  ll->addRow(btnSample);
  main->addWidget(look);

  auto* place = new QGroupBox(Translate(QStringLiteral("Button Position :")), this);
  auto* pl = new QFormLayout(place);
  // These four boxes accept a wide range, and the real limits are applied when editing finishes,
  // through the connections further down.
  edButtonTop = Spin(place, "edButtonTop", 0, 99999, 3);
  edButtonLeft = Spin(place, "edButtonLeft", 0, 99999, 4);
  pl->addRow(Translate(QStringLiteral("Button Top")), edButtonTop);
  pl->addRow(Translate(QStringLiteral("Button Left")), edButtonLeft);
  main->addWidget(place);
  auto* size = new QGroupBox(Translate(QStringLiteral("Button Dimensions :")), this);
  auto* sl = new QFormLayout(size);
  edButtonHeight = Spin(size, "edButtonHeight", 0, 99999, 64);
  edButtonWidth = Spin(size, "edButtonWidth", 0, 99999, 128);
  sl->addRow(Translate(QStringLiteral("Button Height")), edButtonHeight);
  sl->addRow(Translate(QStringLiteral("Button Width")), edButtonWidth);
  main->addWidget(size);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);

  // Both lists start with macros, in line with the first radio button that is checked in each
  // group.
  FillLookup(lookDown, tatExecMacro);
  FillLookup(lookUP, tatExecMacro);
  // idClicked reports clicks by the person and not setChecked from code. SetEdit therefore has to
  // call the matching refresh methods itself.
  connect(workModes, &QButtonGroup::idClicked, this, [this] { ckWorkModeClick(); });
  connect(downTypes, &QButtonGroup::idClicked, this, [this](int type) { FillLookup(lookDown, type); });
  connect(upTypes, &QButtonGroup::idClicked, this, [this](int type) { FillLookup(lookUP, type); });
  for (QComboBox* c : {cbFont, cbButtonColor})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ChangeAppearance(); });
  // valueChanged, like the index change of the colour boxes, is also emitted when code sets a
  // value, so SetEdit may redraw the sample several times. That costs a little work and changes
  // nothing else.
  connect(edButtonFont, &QSpinBox::valueChanged, this, [this] { ChangeAppearance(); });
  connect(edName, &QLineEdit::editingFinished, this, [this] { ChangeAppearance(); });
  // Pairs each box with its rule. Since the rule runs at the end of an edit, typing 128 can pass
  // through 1 and 12 undisturbed, while a finished 15 in the height box becomes 20. The lambdas
  // take copies of the box and the function, as this array is gone once the constructor returns.
  const std::pair<QSpinBox*, int (*)(int)> bounds[] = {{edButtonHeight, BoundButtonDimension},
                                                       {edButtonWidth, BoundButtonDimension},
                                                       {edButtonLeft, BoundButtonLeft},
                                                       {edButtonTop, BoundButtonTop}};
  for (const auto& [box, bound] : bounds)
    connect(box, &QSpinBox::editingFinished, this, [box = box, bound = bound] { box->setValue(bound(box->value())); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ckWorkModeClick();
  ChangeAppearance();
}

TfmTouchPanelButton::~TfmTouchPanelButton() {
  // Deleting the children moves the focus, and a line edit or spin box losing
  // it reports its edit finished: by then this dialog is half destroyed.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// Lists macros for the macro type and salvos for any other, so taking and releasing a salvo offer
// the same list. The id goes into the item data, which is what SetEdit searches and Edit reads,
// and the list ends without a selection.
void TfmTouchPanelButton::FillLookup(QComboBox* lookup, int type) {
  lookup->clear();
  const QString sql = type == tatExecMacro ? QStringLiteral("Select idMacro as ID, Name From Macros Order by Name")
                                           : QStringLiteral("Select idSalvo as ID, Name From Salvos Order by Name");
  // A failure is logged and the dialog stays usable. With an empty list no action can be chosen,
  // and OK then refuses the button wherever that action is required.
  try {
    QSqlQuery q = OpenSql(RequireEngine(engine_).ConnBook(), sql);
    while (q.next()) lookup->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const std::exception& e) {
    qCWarning(lcBookEdit) << "touch button actions could not be listed:" << e.what();
  }
  // The key is cleared with every switch of the type.
  lookup->setCurrentIndex(-1);
}

int TfmTouchPanelButton::LookupCount(bool up) const { return (up ? lookUP : lookDown)->count(); }

// Applies the view of the checked mode to the controls. The up action and the group are hidden but
// not reset, so they reappear when the person returns to a mode that uses them; a cleared
// confirmation tick does not come back.
void TfmTouchPanelButton::ckWorkModeClick() {
  const TWorkModeView v = TouchWorkModeView(workModes->checkedId());
  ckAskConf->setEnabled(v.AskEnabled);
  if (v.ClearAsk) ckAskConf->setChecked(false);
  paUP->setVisible(v.UpVisible);
  lbGroup->setVisible(v.GroupVisible);
  edIdGroup->setVisible(v.GroupVisible);
}

// Selects a colour by its stored value. One that is missing from the picker is added at the end,
// so an existing button keeps its colour: with the 16 named colours present, a new value gets
// index 16. Asking for it again finds that entry and adds no second one.
void TfmTouchPanelButton::SelectColour(QComboBox* combo, int value) {
  int index = combo->findData(value);
  if (index < 0) {
    combo->addItem(TouchColourName(value), value);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

int TfmTouchPanelButton::ColourOf(const QComboBox* combo) { return combo->currentData().toInt(); }

// Brings the sample button in line with the chosen font size, colours and name. NameWidth measures
// with the sample's font, so this must run after a change of size and before the width is checked.
void TfmTouchPanelButton::ChangeAppearance() {
  QFont font = btnSample->font();
  font.setPixelSize(TouchCaptionPixels(edButtonFont->value()));
  btnSample->setFont(font);
  btnSample->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                               .arg(TouchColourName(ColourOf(cbButtonColor)), TouchColourName(ColourOf(cbFont))));
  // An empty name shows the placeholder on the sample only. The name itself stays empty, and OK
  // will refuse it.
  btnSample->setText(edName->text().isEmpty() ? Translate(QStringLiteral("Sample button")) : edName->text());
}

// Measures with the font of the sample and not that of the edit box, since the name is drawn on
// the button at the chosen size.
int TfmTouchPanelButton::NameWidth() const { return QFontMetrics(btnSample->font()).horizontalAdvance(edName->text()); }

// Fills the controls from an edit. The order matters in two places: the mode is applied after the
// confirmation tick, and the lookups are filled before their actions are selected.
void TfmTouchPanelButton::SetEdit(const TTouchButtonEdit& e) {
  edName->setText(e.Name);
  ckAskConf->setChecked(e.AskConfirmation);
  // A mode without a radio button leaves the current choice checked.
  if (QAbstractButton* mode = workModes->button(e.WorkMode)) mode->setChecked(true);
  // Runs after the tick was set, so a push-to-talk button that was stored with confirmation opens
  // with the tick cleared.
  ckWorkModeClick();
  SelectColour(cbFont, e.FontColor);
  SelectColour(cbButtonColor, e.ButtonColor);
  edButtonFont->setValue(e.FontSize);
  edIdGroup->setValue(e.IdGroup);
  // Setting a value from code does not emit editingFinished, so the bounds are not applied here. A
  // stored height of 12 is shown as 12 until an edit of that box finishes.
  edButtonLeft->setValue(e.Left);
  edButtonTop->setValue(e.Top);
  edButtonHeight->setValue(e.Height);
  edButtonWidth->setValue(e.Width);
  const std::pair<QButtonGroup*, std::pair<QComboBox*, int>> types[] = {{downTypes, {lookDown, e.DownType}},
                                                                        {upTypes, {lookUP, e.UpType}}};
  for (const auto& [group, which] : types) {
    if (QAbstractButton* r = group->button(which.second)) r->setChecked(true);
    // Loads the list that belongs to the type of this edit. It also clears the selection, so the
    // actions can be set only after this loop.
    FillLookup(which.first, which.second);
  }
  // If the stored macro or salvo no longer exists, findData gives -1 and the box stays blank. The
  // person then has to choose again before OK accepts a required action.
  lookDown->setCurrentIndex(e.DownAction ? lookDown->findData(*e.DownAction) : -1);
  lookUP->setCurrentIndex(e.UpAction ? lookUP->findData(*e.UpAction) : -1);
  ChangeAppearance();
}

// Reads the controls as they stand, hidden ones included, and checks nothing. What the mode does
// not use is dropped later by ApplyTouchButtonEdit.
TTouchButtonEdit TfmTouchPanelButton::Edit() const {
  TTouchButtonEdit e;
  e.Name = edName->text();
  e.AskConfirmation = ckAskConf->isChecked();
  // checkedId is -1 when no button of the group is checked; that counts as the first entry.
  e.WorkMode = std::max(0, workModes->checkedId());
  e.FontColor = ColourOf(cbFont);
  e.ButtonColor = ColourOf(cbButtonColor);
  e.FontSize = edButtonFont->value();
  e.IdGroup = edIdGroup->value();
  e.Left = edButtonLeft->value();
  e.Top = edButtonTop->value();
  e.Height = edButtonHeight->value();
  e.Width = edButtonWidth->value();
  e.DownType = std::max(0, downTypes->checkedId());
  e.UpType = std::max(0, upTypes->checkedId());
  // Without a selection the optional stays empty. Reading currentData regardless would give 0,
  // which the check could not tell from a real choice.
  if (lookDown->currentIndex() >= 0) e.DownAction = lookDown->currentData().toInt();
  if (lookUP->currentIndex() >= 0) e.UpAction = lookUP->currentData().toInt();
  return e;
}

// The single place where the edit reaches the button. On an error the dialog stays open and Target
// is untouched.
void TfmTouchPanelButton::btnOKClick() {
  // Refreshes the sample first, so that NameWidth below measures with the font size that is set
  // now.
  ChangeAppearance();
  const TTouchButtonEdit e = Edit();
  if (const auto error = CheckTouchButtonEdit(e, NameWidth())) {
    // The error carries an object name, and a name that matches no child just skips the focus.
    if (auto* control = findChild<QWidget*>(error->Control)) control->setFocus();
    MessageDlg(error->Text, MsgDlgType::Error, mbOK);
    return;
  }
  // Target is not owned and may be null; the dialog then closes as accepted, and the caller can
  // still read the result through Edit.
  if (Target) ApplyTouchButtonEdit(e, *Target);
  accept();
}

std::unique_ptr<TTouchButton> NewTouchButton(TdmSQLEngine* engine, int x, int y, const TLastButtonValues& last,
                                             QWidget* parent) {
  auto button = std::make_unique<TTouchButton>();
  TfmTouchPanelButton editor(engine, parent);
  // Starts from the editor's own defaults and replaces just the place, the size and the look. The
  // name, mode and actions keep what the constructor set.
  TTouchButtonEdit e = editor.Edit();
  // The position is shown as given. A value below the margin is raised on OK, so a left of 0
  // becomes 4 and a top of 0 becomes 3.
  e.Left = x;
  e.Top = y;
  e.Width = last.Width;
  e.Height = last.Height;
  e.FontSize = last.FontSize;
  e.FontColor = last.FontColor;
  e.ButtonColor = last.ButtonColor;
  editor.SetEdit(e);
  editor.Target = button.get();
  // Ownership passes to the caller on OK. After Cancel the new button is destroyed here and the
  // caller gets null.
  return editor.exec() == QDialog::Accepted ? std::move(button) : nullptr;
}

// The variant without a position or earlier values: the dialog opens with the constructor's
// defaults, 128 by 64 at left 4 and top 3.
std::unique_ptr<TTouchButton> NewTouchButton(TdmSQLEngine* engine, QWidget* parent) {
  auto button = std::make_unique<TTouchButton>();
  TfmTouchPanelButton editor(engine, parent);
  editor.Target = button.get();
  return editor.exec() == QDialog::Accepted ? std::move(button) : nullptr;
}

// Edits the button in place and returns true when it was changed by OK. The dialog works on a
// copy, so Cancel leaves the button as it was. The designer widget is read for its geometry but
// not moved here, so placing it by the new values is left to the caller.
bool EditTouchPanelButton(TdmSQLEngine* engine, TTouchButton& button, QWidget* parent) {
  TfmTouchPanelButton editor(engine, parent);
  editor.SetEdit(TouchButtonEditOf(button));
  editor.Target = &button;
  return editor.exec() == QDialog::Accepted;
}

}  // namespace talmaro
