/*
 * Shows a salvo's crosspoints on a preview grid in a modal dialog that ends with mrOk or mrAbort.
 * The logic object gathers the distinct input and output lines when it is built; Fill then sizes
 * the grid, labels its headers and marks one cell per table row. A click goes from the grid to
 * zolXYCellClick, which turns the cell into a pair of line ids, and ShowDetail copies what Detail
 * reports into the widgets. The conflict table is held by reference, so it must outlive the
 * window. Fill and Detail both move current_, the row whose conflict text is shown.
 */
#include "control/views/uLVCConflictXY.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// Gives 5 as "[5]" and 0 as "[0]".
QString Bracketed(int value) { return QStringLiteral("[%1]").arg(value); }

// Adds the id and name to Lines unless the id is there already.
void AddDistinct(std::vector<TConflictXYLogic::TLine>& lines, int id, const QString& name) {
  // Only the id is compared, so the first name wins: a later row with the same id and another name
  // changes nothing.
  for (const auto& line : lines)
    if (line.first == id) return;
  lines.emplace_back(id, name);
}

QLabel* ColouredBox(QWidget* parent, const QColor& colour) {
  auto* box = new QLabel(parent);
  box->setFixedSize(14, 14);
  // A label leaves its background unpainted by default; without this the palette colour set below
  // would not show.
  box->setAutoFillBackground(true);
  QPalette p = box->palette();
  p.setColor(QPalette::Window, colour);
  box->setPalette(p);
  box->setFrameShape(QFrame::Box);
  return box;
}

QLabel* ColouredLabel(QWidget* parent, const QString& text, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  QPalette p = label->palette();
  // WindowText is the palette role in which a label draws its text.
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  return label;
}

}  // namespace

// ------------------------------------------------------------------ logic

TConflictXYLogic::TConflictXYLogic(const TMemTable<TSalvoConflictRow>& table, int userPriority)
    : table_(table), userPriority_(userPriority) {
  // Rows for the pairs (1,5), (1,6) and (2,5) give inputs 1, 2 and outputs 5, 6. The grid then
  // also has a cell for (2,6), which no row holds; Locate answers -1 for it.
  for (const TSalvoConflictRow& row : table_.Rows) {
    AddDistinct(inputs_, row.InputLine, row.InputName);
    AddDistinct(outputs_, row.OutputLine, row.OutputName);
  }
  // With an empty table current_ stays -1, which Detail checks before it reads a row.
  if (!table_.Rows.empty()) current_ = 0;
}

QString TConflictXYLogic::Title() const {
  return Tr("SALVO: ") + (table_.Rows.empty() ? QString() : table_.Rows.front().Name);
}

// A linear search over the rows; if a pair is listed twice, the first row is the one found.
int TConflictXYLogic::Locate(int input, int output) const {
  for (size_t i = 0; i < table_.Rows.size(); ++i)
    if (table_.Rows[i].InputLine == input && table_.Rows[i].OutputLine == output) return int(i);
  return -1;
}

// Not const, because a found pair moves current_. For a pair outside the salvo the flags keep
// their defaults and the names stay empty, while the description still comes from the row that was
// current before.
TConflictDetail TConflictXYLogic::Detail(int input, int output) {
  TConflictDetail d;
  const int found = Locate(input, output);
  if (found >= 0) {
    current_ = found;
    const TSalvoConflictRow& r = table_.Rows[size_t(found)];
    d.Found = true;
    d.InputName = r.InputName;
    d.OutputName = r.OutputName;
    d.Conflict = r.ConflictType != sctNone;
    d.SalvoConnectEnabled = r.SalvoConnected;
    // A connecting salvo shows its own priority, else the operator's: with SalvoConnectPri 3 and
    // user priority 7 the caption is "[3]" when SalvoConnected is set and "[7]" on a disabled
    // button when it is not.
    d.SalvoConnectCaption = Bracketed(r.SalvoConnected ? r.SalvoConnectPri : userPriority_);
    // Action 2 hides the protect button and action 1 enables it with the salvo's protect priority.
    // Any other action leaves it visible but disabled, with the operator's priority as its
    // caption.
    d.SalvoProtectVisible = r.SalvoProtectAction != 2;
    d.SalvoProtectEnabled = r.SalvoProtectAction == 1;
    d.SalvoProtectCaption = Bracketed(d.SalvoProtectEnabled ? r.SalvoProtectPri : userPriority_);
    d.StatusConnectEnabled = r.CurrentConnected;
    if (r.CurrentConnected) d.StatusConnectCaption = Bracketed(r.CurrentConnectPri);
    // Zero counts as a protection and is shown as "[0]"; a negative value disables the button and
    // leaves its caption empty.
    d.StatusProtectEnabled = r.CurrentProtectPri >= 0;
    if (d.StatusProtectEnabled) d.StatusProtectCaption = Bracketed(r.CurrentProtectPri);
  }
  // Outside the branch above on purpose, so that it also runs when the pair was not found. The
  // range test covers the empty table and a table that has shrunk since current_ was set.
  if (current_ >= 0 && current_ < int(table_.Rows.size()))
    d.ProblemDesc = SalvoConflictText(table_.Rows[size_t(current_)].ConflictType);
  return d;
}

void TConflictXYLogic::Fill(TzolXY& grid) {
  // Sized first: a change of size recreates every cell.
  grid.SetRowCount(int(inputs_.size()) + 1);
  // One more than the number of lines, for the header: 3 inputs and 2 outputs make 4 rows by 3
  // columns.
  grid.SetColCount(int(outputs_.size()) + 1);
  // GetCell takes the column first, then the row: input i is labelled at column 0, row i + 1, and
  // the outputs below run along row 0.
  for (size_t i = 0; i < inputs_.size(); ++i) {
    TCellStatus h = grid.GetCell(0, int(i) + 1);
    // The grid keeps 16-bit ids, so hardware ids must fit in -32768 to 32767. The lookup below
    // narrows them the same way, so that they match these headers.
    h.SetLineId(qint16(inputs_[i].first));
    h.SetCaption(inputs_[i].second);
  }
  for (size_t i = 0; i < outputs_.size(); ++i) {
    TCellStatus h = grid.GetCell(int(i) + 1, 0);
    h.SetLineId(qint16(outputs_[i].first));
    h.SetCaption(outputs_[i].second);
  }
  // Must follow the header loops, which give the lines their ids, and precede the lookups by line
  // id below.
  grid.BuildLineIndex();
  grid.SetPreviewConnections(true);
  for (const TSalvoConflictRow& r : table_.Rows) {
    TCellStatus cell = grid.GetCellByLines(qint16(r.InputLine), qint16(r.OutputLine));
    // A crosspoint without a cell is logged and skipped; the remaining rows are still marked.
    if (!cell) {
      qCWarning(lcViews) << "conflict window: no cell for the crosspoint" << r.InputLine << r.OutputLine;
      continue;
    }
    cell.SetConflict(r.ConflictType != sctNone);
    cell.SetConnected(r.SalvoConnected);
    // Directly on the cell: the grid's selection list stays empty.
    cell.SetSelected(true);
    // With -2 the cell falls back on the protection now in force: -2 and a current priority of 4
    // mark 4, while a salvo priority of 6 marks 6 whatever the current one is.
    cell.SetProtectPriority(r.SalvoProtectPri == -2 ? r.CurrentProtectPri : r.SalvoProtectPri);
  }
  // The table's cursor ends on its last row.
  if (!table_.Rows.empty()) current_ = int(table_.Rows.size()) - 1;
}

// ----------------------------------------------------------------- window

TfmConflictXY::TfmConflictXY(QWidget* owner, const TMemTable<TSalvoConflictRow>& conflicts, int userPriority)
    : QDialog(owner), logic_(conflicts, userPriority) {
  setObjectName(QStringLiteral("fmConflictXY"));
  setWindowTitle(Tr("Conflict Resolution XY View"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);

  // Title bar.
  auto* bar = new QHBoxLayout;
  auto* title = new QLabel(Tr("Conflict Connections"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  bar->addWidget(title);
  panTitle = new QLabel(this);
  panTitle->setObjectName(QStringLiteral("panTitle"));
  panTitle->setFont(bold);
  // The stretch gives the salvo title all spare width, which keeps the buttons at the right end.
  bar->addWidget(panTitle, 1);
  const auto button = [this, bar](const char* name, const char* hint, const char* text) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(Tr(hint));
    b->setText(Tr(text));
    bar->addWidget(b);
    return b;
  };
  sbExecute = button("sbExecute", "Execute", "Execute");
  sbCancelSalvo = button("sbCancelSalvo", "Cancel Salvo take", "Cancel");
  // Kept for its place in the bar; it does nothing and is never shown.
  sbExecIgnoreConflict = button("sbExecIgnoreConflict", "Execute without conflict crosspoints", "Ignore");
  sbExecIgnoreConflict->hide();
  main->addLayout(bar);

  // Legend.
  auto* legend = new QHBoxLayout;
  legend->addWidget(new QLabel(Tr("Legend"), this));
  legend->addWidget(ColouredBox(this, QColor(255, 0, 0)));
  legend->addWidget(new QLabel(Tr("Crosspoints to Disconnect"), this));
  legend->addWidget(ColouredBox(this, QColor(0, 128, 0)));
  legend->addWidget(new QLabel(Tr("Crosspoints to Connect"), this));
  legend->addStretch();
  main->addLayout(legend);

  // The grid.
  zolXY = new TzolXY(this);
  zolXY->setObjectName(QStringLiteral("zolXY"));
  zolXY->SetReadOnly(true);
  zolXY->SetDefaultColWidth(33);
  zolXY->SetDefaultRowHeight(33);
  zolXY->SetFirstRowSize(140);
  zolXY->SetFirstColSize(140);
  zolXY->SetMinRowSize(33);
  zolXY->SetMinColSize(33);
  zolXY->SetExtendSelection(false);
  zolXY->SetPriority(0);
  zolXY->SetHCaption(Tr("INPUT"));
  zolXY->SetVCaption(Tr("OUTPUT"));
  zolXY->Colors.DisabledLineColor = QColor(128, 128, 128);
  zolXY->Colors.DisabledLineTextColor = QColor(255, 255, 255);
  main->addWidget(zolXY, 1);

  // Detail panel.
  panResolution = new QFrame(this);
  panResolution->setObjectName(QStringLiteral("panResolution"));
  auto* detail = new QGridLayout(panResolution);
  auto* pair = new QHBoxLayout;
  lbInput = new QLabel(panResolution);
  lbOutput = new QLabel(panResolution);
  pair->addWidget(new QLabel(Tr(" INPUT:"), panResolution));
  pair->addWidget(lbInput);
  pair->addWidget(new QLabel(QStringLiteral("<==>"), panResolution));
  pair->addWidget(lbOutput);
  pair->addWidget(new QLabel(Tr(":OUTPUT"), panResolution));
  pair->addStretch();
  detail->addLayout(pair, 0, 0, 1, 6);
  detail->addWidget(new QLabel(Tr("SALVO SETTINGS"), panResolution), 1, 0, 1, 2);
  detail->addWidget(new QLabel(Tr("CURRENT STATUS"), panResolution), 1, 2, 1, 2);
  detail->addWidget(new QLabel(Tr("CONFLICT"), panResolution), 1, 4, 1, 2);
  const char* headings[] = {"Connection", "Protection", "Connection", "Protection", "Status", "Problem Description"};
  // The order of the headings matches the columns of row 3 below: four buttons, the status labels,
  // then the description.
  for (int i = 0; i < 6; ++i) detail->addWidget(new QLabel(Tr(headings[i]), panResolution), 2, i);
  // Display only: their enabled look tells whether the item applies, so
  // they take no presses nor focus instead of sitting on a disabled panel
  // (which would grey them all).
  auto* buttons = new QWidget(panResolution);
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  const auto display = [buttons, buttonRow](const char* name) {
    auto* b = new QToolButton(buttons);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(48);
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    buttonRow->addWidget(b);
    return b;
  };
  sbSalvoConnect = display("sbSalvoConnect");
  sbSalvoProtect = display("sbSalvoProtect");
  sbStatusConnect = display("sbStatusConnect");
  sbStatusProtect = display("sbStatusProtect");
  // The four buttons share one widget across columns 0 to 3, beneath the first four headings.
  detail->addWidget(buttons, 3, 0, 1, 4);
  lbCorrect = ColouredLabel(panResolution, Tr("Correct"), QColor(0, 0, 128));
  lbConflict = ColouredLabel(panResolution, Tr("Conflict"), QColor(255, 0, 0));
  auto* status = new QVBoxLayout;
  status->addWidget(lbCorrect);
  status->addWidget(lbConflict);
  detail->addLayout(status, 3, 4);
  lbProblemDesc = new QLabel(panResolution);
  lbProblemDesc->setObjectName(QStringLiteral("lbProblemDesc"));
  lbProblemDesc->setWordWrap(true);
  detail->addWidget(lbProblemDesc, 3, 5);
  // Stays hidden until ShowDetail gets a pair that belongs to the salvo.
  panResolution->hide();
  main->addWidget(panResolution);

  connect(sbExecute, &QToolButton::clicked, this, &TfmConflictXY::sbExecuteClick);
  connect(sbCancelSalvo, &QToolButton::clicked, this, &TfmConflictXY::sbCancelSalvoClick);
  zolXY->OnCellClick = [this](TCellStatus cell, const QRect&) { zolXYCellClick(cell); };

  // closeEvent refuses to close until the result is mrOk or mrAbort, so the window must start with
  // neither.
  setResult(mrNone);
  zolXY->SetExtendSelection(false);
  logic_.Fill(*zolXY);
  panTitle->setText(logic_.Title());

  // It opens over its owner, the main window.
  resize(673, 586);
}

// Any answer but Yes leaves the window open, with the salvo still undecided.
void TfmConflictXY::sbExecuteClick() {
  if (MessageDlg(Tr("Execute?"), MsgDlgType::Confirmation, mbYesNo, mbNo) == mrYes) done(mrOk);
}

void TfmConflictXY::sbCancelSalvoClick() { done(mrAbort); }

void TfmConflictXY::zolXYCellClick(TCellStatus cell) {
  if (!cell) return;
  // The ids come from the headers that Fill wrote, so they can be compared with the ids in the
  // table.
  const int input = zolXY->GetRowLineId(cell.Row());
  const int output = zolXY->GetColLineId(cell.Col());
  ShowDetail(input, output);
  // The read-only press deselected it: a salvo crosspoint keeps its colour.
  cell.SetSelected(logic_.Locate(input, output) >= 0);
}

void TfmConflictXY::ShowDetail(int input, int output) {
  const TConflictDetail d = logic_.Detail(input, output);
  lbInput->setText(d.InputName);
  lbOutput->setText(d.OutputName);
  // For an unknown pair the buttons keep their previous look, which does not show because the
  // whole panel is hidden below.
  if (d.Found) {
    lbConflict->setVisible(d.Conflict);
    lbCorrect->setVisible(!d.Conflict);
    sbSalvoConnect->setEnabled(d.SalvoConnectEnabled);
    sbSalvoConnect->setText(d.SalvoConnectCaption);
    sbSalvoProtect->setVisible(d.SalvoProtectVisible);
    sbSalvoProtect->setEnabled(d.SalvoProtectEnabled);
    sbSalvoProtect->setText(d.SalvoProtectCaption);
    sbStatusConnect->setEnabled(d.StatusConnectEnabled);
    sbStatusConnect->setText(d.StatusConnectCaption);
    sbStatusProtect->setEnabled(d.StatusProtectEnabled);
    sbStatusProtect->setText(d.StatusProtectCaption);
  }
  panResolution->setVisible(d.Found);
  lbProblemDesc->setText(d.ProblemDesc);
}

// The base method stores the result, hides the dialog and ends exec; returning before it leaves
// the window open and its result unchanged.
void TfmConflictXY::done(int result) {
  // Only the two buttons end the window.
  if (result != mrOk && result != mrAbort) return;
  QDialog::done(result);
}

// QDialog calls this for the Escape key; the empty body keeps the window open.
void TfmConflictXY::reject() {}

// The base handler is not called. Once done has stored one of the two results the event stays
// accepted and the window can close.
void TfmConflictXY::closeEvent(QCloseEvent* event) {
  if (result() != mrOk && result() != mrAbort) event->ignore();
}

void TfmConflictXY::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The grid was filled in the constructor, before the window was on the screen, so it is drawn
  // afresh at every show.
  zolXY->Repaint();
}

}  // namespace talmaro
