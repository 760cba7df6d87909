/*
 * Builds the modal window that edits the startup crosspoints, and the grid setup, toolbar, status
 * labels and progress callback that crosspoint windows share. The window alternates between two
 * states, held in editing_: first cells are selected on the grid, then Edit Data fills the panel
 * and OK hands the panel to TCrossPointsLogic, which saves it to the selected cells. The controls
 * come first, the logic is then created on the finished grid, and only its Open() yields the frame
 * to show. The crosspoint rows are read and written by the logic alone; the window moves values
 * between its controls and a TCrossPanel.
 */
#include "setup/book/uCrossPoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "ui/LayoutCheck.h"
#include "ui/SliderScale.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// The level of a crosspoint gain index as the scale speaks it: off (index
// 0) as minus infinity, any other index in dB.
QString CrosspointGainLevelText(int index) {
  if (index == 0) return QStringLiteral("-\u221E dB");
  return CrosspointGainText(index, false).trimmed() + QStringLiteral(" dB");
}

// Fits the cells of a grid to it whenever its viewport gets a new size.
class TGridFitter : public QObject {
 public:
  // The grid is the filter's parent, so the filter is deleted with it and grid_ stays valid for as
  // long as events arrive.
  explicit TGridFitter(TzolXY* grid) : QObject(grid), grid_(grid) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == grid_->viewport()) {
      // Switched on to fit the cells once and off again straight away, the same pair of calls
      // FinishGridBuild uses after a build.
      grid_->SetAutoSize(true);
      grid_->SetAutoSize(false);
    }
    // The resize is only observed: it has to go on to the viewport, which still needs to handle
    // its new size.
    return QObject::eventFilter(watched, event);
  }

 private:
  TzolXY* grid_;
};

}  // namespace

void SetupCrosspointGrid(TzolXY& grid, const QString& rowsCaption, const QString& columnsCaption) {
  // The corner's horizontal caption labels the row headers below it, the
  // turned one the column headers at its right.
  grid.SetHCaption(rowsCaption);
  grid.SetVCaption(columnsCaption);
  grid.SetDefaultColWidth(147);
  grid.SetDefaultRowHeight(67);
  grid.SetFirstColSize(180);
  grid.SetFirstRowSize(180);
  grid.SetMinColSize(15);
  grid.SetMinRowSize(15);
  grid.Colors.ColorMpxBack = QColor(0xF5, 0xFA, 0xF5);
  grid.Colors.ColorEthernetBack = QColor(0xF5, 0xFA, 0xF5);
  grid.Colors.ConnectedMpxColor = QColor(0x02, 0x96, 0xB5);
  grid.Colors.ConnectedOverCellMpxColor = QColor(0xC1, 0xFF, 0xF2);
  grid.Colors.OverCellLineMpxColor = QColor(0x9E, 0x9E, 0x9E);
  grid.Colors.ConnectedEthernetColor = QColor(0xFE, 0xB3, 0x5F);
  grid.Colors.ConnectedOverCellEthernetColor = QColor(0xFE, 0xD7, 0xAB);
  grid.Colors.OverCellLineEthernetColor = QColor(0x69, 0x69, 0x69);
  grid.Colors.DisabledLineColor = Qt::white;
  grid.Colors.DisabledLineTextColor = Qt::black;
}

void CrosspointHeaderTexts(TzolXY& grid, int col, int row, QString& input, QString& output) {
  // Index 0 is the header itself and -1 means the mouse is off the grid; both leave a null handle
  // and so an empty text. Over the header of column 3 (col 3, row 0), only the output text is
  // filled.
  const TCellStatus rowHeader = row > 0 ? grid.GetCell(0, row) : TCellStatus();
  const TCellStatus colHeader = col > 0 ? grid.GetCell(col, 0) : TCellStatus();
  input = rowHeader ? QStringLiteral("INPUT: ") + rowHeader.Caption() : QString();
  output = colHeader ? QStringLiteral("OUTPUT: ") + colHeader.Caption() : QString();
}

// The widgets belong to the window, but the toolbar layout has no parent yet: the caller must add
// it to a layout of its own. The two captions arrive already translated, while the button texts
// are translated here.
TCrosspointWindowParts MakeCrosspointWindowParts(QDialog& window, const QString& rowsCaption,
                                                 const QString& columnsCaption, std::function<bool()> frozen) {
  TCrosspointWindowParts p;
  auto toolButton = [&window](const QString& text, const QString& hint) {
    auto* b = new QToolButton(&window);
    b->setText(Translate(text));
    b->setToolTip(Translate(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  p.EditData = toolButton(QStringLiteral("Edit Data"), QStringLiteral("Edit Crosspoint data"));
  p.Clear = toolButton(QStringLiteral("Clear"), QStringLiteral("Clear Selection"));
  p.Close = toolButton(QStringLiteral("Close"), QStringLiteral("Close"));
  p.Frame = new QComboBox(&window);
  p.Toolbar = new QHBoxLayout;
  p.Toolbar->addWidget(p.EditData);
  p.Toolbar->addWidget(p.Clear);
  p.Toolbar->addSpacing(12);
  p.Toolbar->addWidget(new QLabel(Translate(QStringLiteral("Select Frame")), &window));
  p.Toolbar->addWidget(p.Frame, 1);
  p.Toolbar->addStretch(1);
  p.Toolbar->addWidget(p.Close);

  p.Grid = new TzolXY(&window);
  SetupCrosspointGrid(*p.Grid, rowsCaption, columnsCaption);
  // The cells fill the grid once it has its size, and again after each
  // change of it: a fit before the window is shown would size them to a
  // grid that has none yet.
  p.Grid->viewport()->installEventFilter(new TGridFitter(p.Grid));
  p.Progress = new QProgressBar(&window);
  p.Progress->setTextVisible(false);
  p.Progress->setValue(0);
  p.Status = new QStatusBar(&window);
  p.Status->setSizeGripEnabled(false);
  p.Input = new QLabel(p.Status);
  p.Output = new QLabel(p.Status);
  p.Input->setFixedWidth(300);
  p.Output->setFixedWidth(300);
  p.Status->addWidget(p.Input);
  p.Status->addWidget(p.Output);

  // The lambdas below outlive p, which is returned by value, so they capture copies of the
  // pointers and not p itself.
  TzolXY* grid = p.Grid;
  QObject::connect(p.Clear, &QToolButton::clicked, grid, [grid] { grid->DeselectAll(); });
  QObject::connect(p.Close, &QToolButton::clicked, &window, &QDialog::reject);
  QLabel* input = p.Input;
  QLabel* output = p.Output;
  grid->OnMouseMove = [grid, input, output, frozen = std::move(frozen)](QMouseEvent* event) {
    // While frozen, the labels keep the last pair they showed, whatever the mouse passes over.
    if (frozen()) return;
    int col = 0, row = 0;
    // Off the cells both indexes become -1, which makes CrosspointHeaderTexts clear the two labels
    // instead of leaving the previous pair there.
    if (!grid->MouseToCell(event->position().toPoint(), col, row)) col = row = -1;
    QString in, out;
    CrosspointHeaderTexts(*grid, col, row, in, out);
    input->setText(in);
    output->setText(out);
  };
  return p;
}

std::function<void(int, int)> ProgressTo(QProgressBar* bar) {
  // The callback holds the bare pointer, so it must not be called after the bar is gone. Ok()
  // calls it with the count of cells done before each cell and with total, total at the end.
  return [bar](int done, int total) {
    // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator, so a total
    // of 0 is raised to 1.
    bar->setMaximum(std::max(total, 1));
    bar->setValue(done);
  };
}

TfmCrossPoints::TfmCrossPoints(TdmBook& book, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmCrossPoints"));
  setWindowTitle(Translate(QStringLiteral("Matrix Status on System Startup")));
  resize(1000, 760);

  // The frozen callback reads editing_ at each mouse move, so the labels stop and resume with the
  // edit without further wiring.
  TCrosspointWindowParts parts = MakeCrosspointWindowParts(
      *this, Translate(QStringLiteral("INPUTS")), Translate(QStringLiteral("OUTPUTS")), [this] { return editing_; });
  btEditData = parts.EditData;
  btClear = parts.Clear;
  btClose = parts.Close;
  cbFrame = parts.Frame;
  // The logic works on one frame, so the combo only displays it and offers no choice; its item is
  // added after Open().
  cbFrame->setEnabled(false);
  zolXY = parts.Grid;
  zolXY->viewport()->installEventFilter(this);
  // Lets eventFilter see the grid's key presses, which F5 needs.
  zolXY->installEventFilter(this);
  pbProgress = parts.Progress;
  sbStatus = parts.Status;
  lbInput = parts.Input;
  lbOutput = parts.Output;

  // The data panel.
  paData = new QWidget(this);
  cbMacroOnConn = new QComboBox(paData);
  cbMacroOnDisc = new QComboBox(paData);
  // A pair may run no macro: an empty choice is "none".
  AllowBlankChoice(cbMacroOnConn);
  AllowBlankChoice(cbMacroOnDisc);
  btClearMacroOnConn = new QPushButton(QStringLiteral("X"), paData);
  btClearMacroOnDisc = new QPushButton(QStringLiteral("X"), paData);
  btClearMacroOnConn->setToolTip(Translate(QStringLiteral("Clear")));
  btClearMacroOnDisc->setToolTip(Translate(QStringLiteral("Clear")));
  {
    TBookDataSet macros(QStringLiteral("qryMacros"),
                        QStringLiteral("SELECT IdMacro, Name, IdAccessProfile FROM Macros ORDER BY Name"));
    for (QComboBox* combo : {cbMacroOnConn, cbMacroOnDisc}) {
      // Caught for each combo on its own: a macro list that cannot be read is logged, and the
      // window still opens.
      try {
        FillComboBySetupAccess(book.Book(), *combo, macros);
      } catch (const EDatabaseError& e) {
        qCWarning(lcBookEdit) << "macro list not read:" << e.Message();
      }
      // Filling may leave an item current. Index -1 is what Panel() turns into "no macro", so both
      // combos start there.
      combo->setCurrentIndex(-1);
      combo->installEventFilter(this);
    }
  }
  tbGain = new QSlider(Qt::Horizontal, paData);
  // The slider counts gain indexes, not dB: 0 is off, 51 (kDefaultGain) is the 0 dB mark and 63 is
  // 12 dB.
  tbGain->setRange(0, 63);
  tbGain->setSingleStep(1);
  tbGain->setValue(TCrossPanel::kDefaultGain);
  // The text is set here because valueChanged is connected further down, so the setValue above
  // does not reach the label.
  lbGain = new QLabel(CrosspointGainLevelText(TCrossPanel::kDefaultGain), paData);
  // Reserves room for a long level text, so that the slider beside it does not change its width as
  // the level changes.
  lbGain->setMinimumWidth(lbGain->fontMetrics().horizontalAdvance(QStringLiteral("-00.0 dB")));
  // Each caption under the index of its level: -60 dB, the first step above
  // off, is not marked.
  scGain = new TSliderScale(tbGain,
                            {{0, QStringLiteral("-\u221E")},
                             {2, QStringLiteral("-50")},
                             {9, QStringLiteral("-40")},
                             {16, QStringLiteral("-30")},
                             {23, QStringLiteral("-24")},
                             {30, QStringLiteral("-18")},
                             {37, QStringLiteral("-12")},
                             {44, QStringLiteral("-6")},
                             {51, QStringLiteral("0")},
                             {58, QStringLiteral("6")},
                             {63, QStringLiteral("12")}},
                            paData);
  chConnect = new QCheckBox(Translate(QStringLiteral("Connection Priority")), paData);
  seConnect = new QSpinBox(paData);
  chProtect = new QCheckBox(Translate(QStringLiteral("Protection Priority")), paData);
  seProtect = new QSpinBox(paData);
  for (QSpinBox* spin : {seConnect, seProtect}) {
    // Starts at 1 because a stored 0 means "no priority"; that case is expressed by the check box,
    // not by the spin box.
    spin->setRange(1, 31);
    spin->setEnabled(false);
  }
  chInvertPhase = new QCheckBox(Translate(QStringLiteral("Invert Input Phase")), paData);
  // Hidden, yet still in use: EditDataClick loads the stored phase into it and Panel() reads it
  // back, so a save carries the value along. Without the box, saving would reset InvertPhase.
  chInvertPhase->setVisible(false);
  btOK = new QPushButton(Translate(QStringLiteral("OK")), paData);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), paData);
  btOK->setDefault(true);

  // The lambda is called on the spot, so macroRow is the finished layout, not a function. The
  // second row is built by hand in the same way.
  auto* macroRow = [](QComboBox* combo, QPushButton* clear) {
    auto* row = new QHBoxLayout;
    row->addWidget(combo, 1);
    clear->setFixedWidth(28);
    row->addWidget(clear);
    return row;
  }(cbMacroOnConn, btClearMacroOnConn);
  auto* macroRow2 = new QHBoxLayout;
  macroRow2->addWidget(cbMacroOnDisc, 1);
  btClearMacroOnDisc->setFixedWidth(28);
  macroRow2->addWidget(btClearMacroOnDisc);
  auto* form = new QFormLayout;
  form->addRow(Translate(QStringLiteral("Macro To Execute When Connected")), macroRow);
  form->addRow(Translate(QStringLiteral("Macro To Execute When Disconnected")), macroRow2);
  auto* gainBox = new QGroupBox(Translate(QStringLiteral("Gain")), paData);
  auto* gainLayout = new QVBoxLayout(gainBox);
  // The slider over its scale, the level and the unit at their right.
  auto* gainGrid = new QGridLayout;
  gainGrid->setVerticalSpacing(0);
  gainGrid->addWidget(tbGain, 0, 0);
  gainGrid->addWidget(lbGain, 0, 1);
  gainGrid->addWidget(scGain, 1, 0);
  gainGrid->addWidget(new QLabel(QStringLiteral("dB"), paData), 1, 1);
  gainGrid->setColumnStretch(0, 1);
  gainLayout->addLayout(gainGrid);
  auto* priorities = new QGridLayout;
  priorities->addWidget(chConnect, 0, 0);
  priorities->addWidget(seConnect, 0, 1);
  priorities->addWidget(chProtect, 1, 0);
  priorities->addWidget(seProtect, 1, 1);
  priorities->addWidget(chInvertPhase, 2, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  buttons->addStretch(1);
  auto* dataLayout = new QHBoxLayout(paData);
  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(gainBox);
  dataLayout->addLayout(left, 3);
  dataLayout->addLayout(priorities, 1);
  dataLayout->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(parts.Toolbar);
  layout->addWidget(zolXY, 1);
  layout->addWidget(pbProgress);
  layout->addWidget(sbStatus);
  layout->addWidget(paData);

  connect(btEditData, &QToolButton::clicked, this, &TfmCrossPoints::EditDataClick);
  connect(btOK, &QPushButton::clicked, this, &TfmCrossPoints::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmCrossPoints::CancelClick);
  connect(btClearMacroOnConn, &QPushButton::clicked, this, [this] { cbMacroOnConn->setCurrentIndex(-1); });
  connect(btClearMacroOnDisc, &QPushButton::clicked, this, [this] { cbMacroOnDisc->setCurrentIndex(-1); });
  // toggled also fires when EditDataClick sets the box from code, so the spin box follows a loaded
  // value as well as a click.
  connect(chConnect, &QCheckBox::toggled, seConnect, &QSpinBox::setEnabled);
  connect(chProtect, &QCheckBox::toggled, seProtect, &QSpinBox::setEnabled);
  connect(tbGain, &QSlider::valueChanged, this, [this](int v) { lbGain->setText(CrosspointGainLevelText(v)); });

  // The logic keeps references to the book and the grid. The book must outlive the window; the
  // grid does outlive the logic, since logic_ is destroyed before QWidget deletes its children.
  logic_ = std::make_unique<TCrossPointsLogic>(book, *zolXY);
  // Set before Open(). Each click goes to CellClicked, which on an output without mixing adjusts
  // the selection of the whole column.
  zolXY->OnCellClick = [this](TCellStatus cell, const QRect&) { logic_->CellClicked(cell.Col(), cell.Row()); };

  {
    TWaitCursor wait;
    logic_->Open();
  }
  // Frame() is filled by Open(), so this has to follow it. Without a frame the combo stays empty.
  if (const auto& frame = logic_->Frame())
    cbFrame->addItem(QStringLiteral("%1 (%2)").arg(frame->Name, frame->Address), frame->IdRack);
  // The window starts in the selecting state: the panel is off, and the toolbar buttons are on.
  EnableDataPanel(false);
}

TfmCrossPoints::~TfmCrossPoints() = default;

// Takes a snapshot of the controls, whether or not they are enabled. A spin box's value is handed
// over even when its box is not ticked; the save then ignores it and looks at the tick first.
TCrossPanel TfmCrossPoints::Panel() const {
  TCrossPanel p;
  p.ConnectTicked = chConnect->isChecked();
  p.ConnectPriority = seConnect->value();
  p.ProtectTicked = chProtect->isChecked();
  p.ProtectPriority = seProtect->value();
  auto macro = [](const QComboBox* combo) -> std::optional<int> {
    // No current item means no macro, which the save stores as NULL.
    if (combo->currentIndex() < 0) return std::nullopt;
    return combo->currentData().value<TObjectID>().Id;
  };
  p.MacroOnConn = macro(cbMacroOnConn);
  p.MacroOnDisc = macro(cbMacroOnDisc);
  p.Gain = tbGain->value();
  p.InvertPhase = chInvertPhase->isChecked();
  return p;
}

void TfmCrossPoints::SelectMacroItem(QComboBox* combo, const std::optional<int>& id) {
  combo->setCurrentIndex(id ? FindComboItemById(*combo, *id) : -1);
}

// Loads the panel from the first selected cell only, while OK writes the panel to every selected
// cell. With three cells selected, the values of the first replace those of the other two.
void TfmCrossPoints::EditDataClick() {
  TCrossPanel panel;
  // With nothing selected there is nothing to edit, and the window stays in the selecting state.
  if (!logic_->EditData(panel)) return;
  editing_ = true;
  // A priority counts only with its tick; otherwise the spin box goes to 1, its lowest value. A
  // stored ConnectValue of 5 with a ProtectValue of 0 gives a ticked 5 and an unticked 1.
  seConnect->setValue(panel.ConnectTicked ? panel.ConnectPriority : 1);
  seProtect->setValue(panel.ProtectTicked ? panel.ProtectPriority : 1);
  chConnect->setChecked(panel.ConnectTicked);
  chProtect->setChecked(panel.ProtectTicked);
  chInvertPhase->setChecked(panel.InvertPhase);
  tbGain->setValue(panel.Gain);
  SelectMacroItem(cbMacroOnConn, panel.MacroOnConn);
  SelectMacroItem(cbMacroOnDisc, panel.MacroOnDisc);
  // Comes after the boxes are set, because it derives the state of the spin boxes from their
  // ticks; toggled alone is not enough, as it stays silent when a tick does not change.
  EnableDataPanel(true);
}

void TfmCrossPoints::OkClick() {
  if (!editing_) return;
  QString error;
  // Declared outside the block so that the wait cursor is gone before a message box can open.
  bool ok;
  {
    TWaitCursor wait;
    ok = logic_->Ok(Panel(), error, ProgressTo(pbProgress));
    // Empties the bar after success and failure alike, as a failed save can stop at any cell.
    pbProgress->setValue(0);
  }
  // saved_ is set and not cleared again, so a later failure or Cancel does not take back an
  // earlier success.
  if (ok)
    saved_ = true;
  else
    MessageDlg(Translate(QStringLiteral("The startup crosspoints were not saved:")) + QLatin1Char('\n') + error,
               MsgDlgType::Error, mbOK);
  // A failed save ends the edit too: the logic has already reloaded the grid from the stored rows.
  // The next Edit Data refills the controls.
  editing_ = false;
  EnableDataPanel(false);
}

// Nothing needs restoring: the panel's values reach the logic only through OkClick, and the next
// EditDataClick overwrites the controls.
void TfmCrossPoints::CancelClick() {
  editing_ = false;
  EnableDataPanel(false);
}

// Switches between the two states. The panel and the toolbar buttons are never enabled together,
// so another Edit Data, Clear or Close has to wait until OK or Cancel ends the edit.
void TfmCrossPoints::EnableDataPanel(bool enabled) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{cbMacroOnConn, cbMacroOnDisc, btClearMacroOnConn, btClearMacroOnDisc, chConnect,
                                       chProtect, tbGain, chInvertPhase, btOK, btCancel})
    w->setEnabled(enabled);
  // A spin box needs both an open panel and its own tick; enabling it with the rest would allow a
  // priority that the save ignores.
  seConnect->setEnabled(enabled && chConnect->isChecked());
  seProtect->setEnabled(enabled && chProtect->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{btEditData, btClear, btClose}) w->setEnabled(!enabled);
}

bool TfmCrossPoints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Backspace clears the macro choice. Returning true keeps the key from the combo, which would
    // otherwise handle it as well.
    if ((watched == cbMacroOnConn || watched == cbMacroOnDisc) && key->key() == Qt::Key_Backspace) {
      static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
      return true;
    }
    if (watched == zolXY && key->key() == Qt::Key_F5) {
      zolXY->Repaint();
      return true;
    }
  }
  // Everything else passes through, so the watched widgets keep their normal behaviour.
  return QDialog::eventFilter(watched, event);
}

void TfmCrossPoints::keyPressEvent(QKeyEvent* event) {
  // QDialog closes on Escape, so during an edit the key must not reach the base class, or the
  // whole window would go instead of the edit alone.
  if (editing_ && event->key() == Qt::Key_Escape) {
    CancelClick();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowCrossPoints(TdmBook& book, QWidget* parent) {
  TfmCrossPoints dialog(book, parent);
  dialog.exec();
  // The result of exec() says nothing here: Close and Escape both reject the dialog even after a
  // successful OK, so the answer comes from Saved().
  return dialog.Saved();
}

}  // namespace talmaro
