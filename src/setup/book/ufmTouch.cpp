// The touch panel designer.

#include "setup/book/ufmTouch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>

#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/mover.h"
#include "setup/book/uTouchPanelButton.h"

namespace talmaro {

// --- rules ------------------------------------------------------------------------------------------

QPoint TTouchDesignerRules::AddPlace(int place, bool hasButtons, std::optional<QRect> surrounded,
                                     const TLastButtonValues& last, QPoint here) {
  if (!hasButtons) return {4, 3};
  // Right and Bottom are measured from the button the mover has surrounded, or from the
  // last-button values if there is none. From 4, 3 with a size of 128 by 64, Right gives x = 4 +
  // 128 + 7 = 139 and y = 3; Bottom gives x = 4 and y = 3 + 64 + 7 = 74.
  const QRect from = surrounded ? *surrounded : QRect(last.X, last.Y, last.Width, last.Height);
  switch (place) {
    case tapRight:
      return {from.x() + from.width() + 7, from.y()};
    case tapBottom:
      return {from.x(), from.y() + from.height() + 7};
    default:
      return here;
  }
}

std::optional<TTouchDesignerRules::Refusal> TTouchDesignerRules::CheckOk(int buttonCount, const QString& name,
                                                                         int position) {
  // Answers the first thing missing, in the order buttons, name, position. The last part of a
  // refusal is the object name of the field to focus, which must match the names set in the
  // constructor; it is empty here, as no field is to blame.
  if (buttonCount == 0) return Refusal{Translate(QStringLiteral("At least one button must be configured!")), mbOK, {}};
  if (name.trimmed().isEmpty())
    return Refusal{Translate(QStringLiteral("You must indicate Touch Panel name! ")), mbCancel, "edname"};
  if (position < 0)
    return Refusal{Translate(QStringLiteral("You must indicate Touch Panel position on LVC!")), mbOK, "edPos"};
  return std::nullopt;
}

void TTouchDesignerRules::Save(TdmSQLEngine* engine, TdmTouchPanel& module, const TTouchButtonList& buttons,
                               const QString& name, int position) {
  // The steps up to Commit belong to one change. An exception on the way skips Commit and reaches
  // btOkClick.
  TSqlChange change(RequireEngine(engine).ConnBook());
  for (const auto& b : buttons) {
    // A button with a widget is saved where the widget stands now; the stored numbers serve if
    // there is none. Priority comes from the button, which is how Bring to Front and Send to Back
    // reach the module.
    const QWidget* c = b->DesignerButton.data();
    const QRect r = c ? c->geometry() : QRect(b->XPos, b->YPos, b->ButtonWidth, b->ButtonHeight);
    module.MoveButton(b->IdButton, r.x(), r.y(), r.width(), r.height(), b->Priority);
  }
  TTouchPanelRow& panel = module.Panel();
  panel.ButtonHeight = module.LastButton.Height;
  panel.ButtonWidth = module.LastButton.Width;
  // The panel's size follows from the extent answered here, so this comes before PostPanel. A
  // rightmost edge at 267 gives a panel 275 wide, with 8 as margin.
  const TTouchExtent extent = module.SaveButtons();
  panel.PanelWidth = extent.MaxRight + 8;
  panel.PanelHeight = extent.MaxBottom + 8;
  panel.PanelName = name;
  panel.Position = position;
  module.PostPanel();
  change.Commit();
}

// --- the window -------------------------------------------------------------------------------------

TfmTouch::TfmTouch(TdmSQLEngine* engine, TdmTouchPanel& module, int idTouchPanel, QWidget* parent)
    : QDialog(parent), engine_(engine), module_(module) {
  // Object names matter in this window: ReadPositions uses them as section names, and btOkClick
  // finds the field to focus by them.
  setObjectName(QStringLiteral("fmTouch"));
  setWindowTitle(Translate(QStringLiteral("TouchPanel")));
  auto* layout = new QVBoxLayout(this);
  // The name has the whole width beside its caption: a panel's name may
  // be long.
  auto* nameRow = new QHBoxLayout;
  edname = new QLineEdit(this);
  edname->setObjectName(QStringLiteral("edname"));
  edname->setMaxLength(100);
  nameRow->addWidget(new QLabel(Translate(QStringLiteral("Name")), this));
  nameRow->addWidget(edname, 1);
  layout->addLayout(nameRow);
  auto* positionRow = new QHBoxLayout;
  edPos = new QComboBox(this);
  edPos->setObjectName(QStringLiteral("edPos"));
  edPos->addItems(TouchPanelPositionTexts());
  // Filling an empty combo box selects its first entry. Clearing that makes the user pick, since
  // CheckOk refuses a negative index.
  edPos->setCurrentIndex(-1);
  positionRow->addWidget(new QLabel(Translate(QStringLiteral("Touch Panel Position on LVC")), this));
  positionRow->addWidget(edPos, 1);
  layout->addLayout(positionRow);
  paMain = new QScrollArea(this);
  paMain->setObjectName(QStringLiteral("paMain"));
  paCustom = new QWidget;
  paCustom->setObjectName(QStringLiteral("paCustom"));
  paCustom->setMinimumSize(400, 200);
  paCustom->setAutoFillBackground(true);
  paCustom->setBackgroundRole(QPalette::Dark);
  paCustom->setContextMenuPolicy(Qt::CustomContextMenu);
  paMain->setWidget(paCustom);
  layout->addWidget(paMain, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btOk = new QPushButton(Translate(QStringLiteral("OK")), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  resize(800, 560);

  PopupPanel = new QMenu(this);
  PopupPanel->setObjectName(QStringLiteral("PopupPanel"));
  QMenu* add = PopupPanel->addMenu(Translate(QStringLiteral("&Add Button")));
  const std::pair<const char*, int> places[] = {{"Here", tapHere}, {"Right", tapRight}, {"Bottom", tapBottom}};
  for (const auto& [text, tag] : places)
    connect(add->addAction(Translate(QString::fromUtf8(text))), &QAction::triggered, this,
            [this, tag = tag] { Here1Click(tag); });
  PopupButton = new QMenu(this);
  PopupButton->setObjectName(QStringLiteral("PopupButton"));
  connect(PopupButton->addAction(Translate(QStringLiteral("&Change This Button..."))), &QAction::triggered, this,
          [this] { mnEdClick(); });
  connect(PopupButton->addAction(Translate(QStringLiteral("&Delete This Button"))), &QAction::triggered, this,
          [this] { mnDelClick(); });
  connect(PopupButton->addAction(Translate(QStringLiteral("&Bring to Front"))), &QAction::triggered, this,
          [this] { mnUPClick(); });
  connect(PopupButton->addAction(Translate(QStringLiteral("&Send to Back"))), &QAction::triggered, this,
          [this] { mnDownClick(); });
  // The click is stored before the menu opens, because the Here action carries no position of its
  // own.
  connect(paCustom, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    SetHerePlace(pos);
    PopupPanel->popup(paCustom->mapToGlobal(pos));
  });
  connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });

  NewButton = [this](int x, int y, const TLastButtonValues& last) { return NewTouchButton(engine_, x, y, last, this); };
  EditButton = [this](TTouchButton& b) { return EditTouchPanelButton(engine_, b, this); };

  mover_ = std::make_unique<TMover>();
  mover_->AddControl(paCustom);
  // A right click notes which button was hit, and the commands of PopupButton then work on
  // selected_. A control that leads to no button opens no menu here.
  mover_->OnRightButton = [this](QWidget* control, QPoint global) {
    selected_ = ButtonOfControl(control);
    if (selected_) PopupButton->popup(global);
  };
  ReadPositions();

  // The opening: the last-button values of a fresh designer, then the panel.
  newPanel_ = idTouchPanel == -1;
  // The module belongs to the caller and outlives this window, so values from an earlier designer
  // are replaced here.
  module_.LastButton = TLastButtonValues{4, 3, 128, 64, 10, 0, 0xFFFFFF};
  if (newPanel_) {
    panelId_ = module_.NewPanel();
  } else {
    module_.OpenPanel(idTouchPanel);
    panelId_ = idTouchPanel;
    edname->setText(module_.Panel().PanelName);
    edPos->setCurrentIndex(module_.Panel().Position);
  }
}

TfmTouch::~TfmTouch() {
  // The designer buttons go before the mover that watches them.
  buttons_.Clear();
  mover_.reset();
}

int TfmTouch::ShowTouchPanel(TdmSQLEngine* engine, TdmTouchPanel& module, int idTouchPanel, QWidget* parent) {
  TfmTouch designer(engine, module, idTouchPanel, parent);
  return designer.exec();
}

void TfmTouch::ReadPositions() {
  // Places kept in the program's settings file, by component name.
  TdsIni ini;
  QList<QWidget*> widgets{this};
  // Covers the dialog and its direct children. A missing entry falls back to the present value, so
  // a widget with nothing saved compares equal and is left alone.
  widgets += findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : widgets) {
    const QString section = w->objectName();
    if (section.isEmpty()) continue;
    const QRect now = w->geometry();
    const QRect saved(ini.ReadInteger(section, QStringLiteral("Left"), now.x()),
                      ini.ReadInteger(section, QStringLiteral("Top"), now.y()),
                      ini.ReadInteger(section, QStringLiteral("Width"), now.width()),
                      ini.ReadInteger(section, QStringLiteral("Height"), now.height()));
    if (saved == now) continue;
    if (w == this)
      setGeometry(saved);
    else
      w->setGeometry(saved);
  }
}

void TfmTouch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Activation comes again whenever a dialog of the designer closes; the
  // stored buttons are made once.
  LoadButtons();
  mover_->SetEnabled(true);
}

QWidget* TfmTouch::MakeDesignerButton(TTouchButton& button) {
  auto* b = new QPushButton(paCustom);
  // ButtonOfControl uses this id to get from the widget back to its button, so IdButton has to be
  // set before the widget is made. Ids may be negative: -5 gives the name C5, while 5 gives B5.
  b->setProperty("Tag", button.IdButton);
  b->setObjectName(button.IdButton < 0 ? QStringLiteral("C%1").arg(-button.IdButton)
                                       : QStringLiteral("B%1").arg(button.IdButton));
  button.DesignerButton = b;
  button.ApplyToControl();
  // A child added to a parent that is already visible stays hidden until it is shown.
  b->show();
  mover_->AddControl(b);
  return b;
}

TTouchButton* TfmTouch::ButtonOfControl(QWidget* control) const {
  return control ? buttons_.FindById(control->property("Tag").toInt()) : nullptr;
}

void TfmTouch::Grow(QWidget* control) {
  const QSize s = TMoverGeometry::Fit(paCustom->size(), control->geometry());
  if (s == paCustom->size()) return;
  paCustom->setMinimumSize(s);
  paCustom->resize(s);
}

void TfmTouch::LoadButtons() {
  if (loaded_) return;
  // Set before the query, so a failed load is not repeated at the next show event.
  loaded_ = true;
  if (newPanel_) return;
  // The query supplies the order and the ids; the values come from the module's rows, and an id
  // the module does not find is skipped. Later siblings lie on top in Qt, so making the buttons by
  // rising priority restores which one covers which.
  QSqlQuery q = OpenSql(RequireEngine(engine_).ConnBook(),
                        QStringLiteral("Select * From TouchPanelButtons Where (idTouchPanel = ?) "
                                       "order by Priority, XPos, YPos"),
                        {panelId_});
  while (q.next()) {
    const TTouchButtonRow* row = module_.FindButton(q.value(QStringLiteral("IDButton")).toInt());
    if (!row) continue;
    lowest_ = std::min(lowest_, row->Priority);
    highest_ = std::max(highest_, row->Priority);
    TTouchButton* b = buttons_.Add(TTouchButton::FromRow(*row));
    Grow(MakeDesignerButton(*b));
  }
}

void TfmTouch::SetHerePlace(QPoint inContainer) { here_ = TMoverGeometry::Snap(inContainer); }

void TfmTouch::Here1Click(int tag) {
  // The mover stays off while the command and its dialog run. The commands of the button menu do
  // the same.
  mover_->SetEnabled(false);
  std::optional<QRect> surrounded;
  if (QWidget* s = mover_->Surrounded()) surrounded = s->geometry();
  const QPoint at = TTouchDesignerRules::AddPlace(tag, buttons_.Count() > 0, surrounded, module_.LastButton, here_);
  if (std::unique_ptr<TTouchButton> made = NewButton ? NewButton(at.x(), at.y(), module_.LastButton) : nullptr) {
    TTouchButton* b = buttons_.Add(std::move(made));
    // The widget takes its tag and name from this id, so the module has to assign it first.
    b->IdButton = module_.AddButton(b->ToRow());
    Grow(MakeDesignerButton(*b));
  }
  mover_->SetEnabled(true);
}

void TfmTouch::mnEdClick() {
  mover_->SetEnabled(false);
  // EditButton changes the button in place. When it answers true, the widget, the container's size
  // and the module's row are brought into line with it.
  if (selected_ && EditButton && EditButton(*selected_)) {
    selected_->ApplyToControl();
    if (selected_->DesignerButton) Grow(selected_->DesignerButton);
    module_.UpdateButton(selected_->IdButton, selected_->ToRow());
  }
  mover_->SetEnabled(true);
}

void TfmTouch::mnDelClick() {
  mover_->SetEnabled(false);
  if (selected_ &&
      MessageDlg(Translate(QStringLiteral("Really delete button %s ? ")).replace("%s", selected_->ButtonName),
                 MsgDlgType::Warning, mbYesNoCancel, mbNo) == mrYes) {
    // The module and the mover are told by id while the button is still in the list. selected_ is
    // cleared afterwards, so that no later command works on the removed button.
    const int id = selected_->IdButton;
    module_.MarkButtonDeleted(id);
    mover_->RemoveControl(id);
    buttons_.Remove(selected_);
    selected_ = nullptr;
  }
  mover_->SetEnabled(true);
}

void TfmTouch::mnUPClick() {
  mover_->SetEnabled(false);
  if (selected_) {
    if (selected_->DesignerButton) selected_->DesignerButton->raise();
    // With 12 as the highest priority so far, the button gets 13. The number goes to the module at
    // Save, and loading sorts by it, so the same stacking comes back. Send to Back mirrors this
    // from the lowest priority downwards.
    selected_->Priority = ++highest_;
  }
  mover_->SetEnabled(true);
}

void TfmTouch::mnDownClick() {
  mover_->SetEnabled(false);
  if (selected_) {
    if (selected_->DesignerButton) selected_->DesignerButton->lower();
    selected_->Priority = --lowest_;
  }
  mover_->SetEnabled(true);
}

void TfmTouch::btOkClick() {
  if (const auto refusal = TTouchDesignerRules::CheckOk(buttons_.Count(), edname->text(), edPos->currentIndex())) {
    MessageDlg(refusal->Text, MsgDlgType::Warning, refusal->Buttons);
    // findChild with an empty name matches children of whatever name, so a refusal without a field
    // needs the second test.
    if (auto* focus = findChild<QWidget*>(refusal->Focus); focus && !refusal->Focus.isEmpty()) focus->setFocus();
    return;
  }
  try {
    TTouchDesignerRules::Save(engine_, module_, buttons_, edname->text(), edPos->currentIndex());
  } catch (const std::exception& e) {
    // Nothing was kept; the designer stays open with the reason.
    qCWarning(lcBookEdit) << "touch panel" << panelId_ << "not saved:" << e.what();
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
    return;
  }
  // Comes after a successful save; on failure the buttons are not closed, and the user can press
  // OK again.
  module_.CloseButtons();
  closing_ = true;
  accept();
}

void TfmTouch::btCancelClick() {
  // A new panel already exists in the module, so cancelling means deleting it. If the answer is
  // not yes, the designer stays open with its buttons.
  if (newPanel_ && module_.DeletePanel(panelId_) != mrYes) return;
  module_.CloseButtons();
  closing_ = true;
  QDialog::reject();
}

void TfmTouch::reject() {
  // Esc and the window's close button arrive here and take the same way as Cancel. Once closing_
  // is set, the buttons are closed and the question about a new panel is settled, so neither is
  // repeated.
  if (closing_) {
    QDialog::reject();
    return;
  }
  btCancelClick();
}

}  // namespace talmaro
