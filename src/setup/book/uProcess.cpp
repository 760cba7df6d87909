/*
 * Edits the HwConfig row of a book and shows the load its counts cause. The kRows table drives the
 * widgets, the SQL column list and the order of the bound values, while the widget arrays are
 * indexed by process kind. Opening reads the row into the spin boxes; from then on a changed count
 * runs ChangeProcess, which counts the cards, computes the figures and refreshes the display.
 * Filling several counts at once is bracketed by filling_ so that one recalculation follows.
 * Nothing typed reaches the book until OkClick writes all counts in one transaction.
 */
#include "setup/book/uProcess.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/uDSPSetting.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"
#include "setup/book/BookDspWidgets.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

// Ties a process kind to its caption, the names of its two widgets and its column. Position in the
// table and Kind are separate things: position sets the grid line and the place in the SQL, Kind
// sets the index into counts_, gauges_ and buttons_.
struct TProcessRow {
  int Kind;
  const char* Button;  // the caption of the kind's button
  const char* Edit;
  const char* Gauge;
  const char* Column;  // its count in HwConfig
};

// In the window's order; the test generators are kept in NumPitch.
constexpr TProcessRow kRows[ProcessKindCount] = {
    {pkEQ, "Equalizer", "nProcEQ", "gaEQ", "NumEQ"},
    {pkFilter, "Filter", "nProcFilter", "gaHP", "NumFilter"},
    {pkCompressor, "Compressor", "nProcComp", "gaComp", "NumCompressor"},
    {pkDLP, " DLP", "nProcDLP", "gaDLP", "NumDLP"},
    {pkNoiseGate, "Noise Gate", "nProcNG", "gaNG", "NumNGate"},
    {pkDelay, "Delay", "nProcDelay", "gaDelay", "NumDelay"},
    {pkReverb, "Reverb", "nProcRev", "gaRev", "NumReverb"},
    {pkTest, "Test", "nProcTest", "gaTest", "NumPitch"},
};

constexpr int kMaxCount = 500;

// "NumEQ, NumFilter, ..., MaxConcurrent" in the order of kRows.
QString HwConfigColumns(const QString& separator) {
  // The separator is put after each column name, before the commas. An empty one gives "NumEQ,
  // NumFilter, ..." for INSERT and SELECT; " = ?" gives "NumEQ = ?, NumFilter = ?, ..." for
  // UPDATE.
  QStringList columns;
  for (const TProcessRow& row : kRows) columns << QLatin1String(row.Column) + separator;
  columns << QStringLiteral("MaxConcurrent") + separator;
  return columns.join(QStringLiteral(", "));
}

}  // namespace

TfmProcess::TfmProcess(TdmBook& book, TdmBookSettings& presets, QWidget* parent)
    : QDialog(parent), book_(book), presets_(presets) {
  setObjectName(QStringLiteral("fmProcess"));
  setMinimumWidth(560);
  auto* layout = new QVBoxLayout(this);
  AddDspTitle(*this, layout, Translate(QStringLiteral("Talmaro DSP Processing Settings")));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Translate(QStringLiteral("Process")), this), 0, 0);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Processes")), this), 0, 1);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Load of each card")), this), 0, 2);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Per process")), this), 0, 3);
  int line = 1;
  for (const TProcessRow& row : kRows) {
    // Indexed by kind, not by line, so that the button's tag, Counts() and the preset counts all
    // address the same entry.
    const auto k = static_cast<size_t>(row.Kind);
    auto* button = new QPushButton(Translate(QLatin1String(row.Button)), this);
    button->setObjectName(QStringLiteral("btProcess%1").arg(row.Kind));
    button->setProperty("Tag", row.Kind);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a count edit could then
    // open a process editor.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, tag = row.Kind] { ProcessButtonClick(tag); });
    buttons_[k] = button;
    counts_[k] = MakeDspCountEdit(this, QLatin1String(row.Edit), kMaxCount);
    gauges_[k] = MakeDspGauge(this, QLatin1String(row.Gauge));
    grid->addWidget(button, line, 0);
    grid->addWidget(counts_[k], line, 1);
    grid->addWidget(gauges_[k], line, 2);
    grid->addWidget(new QLabel(QStringLiteral("%1 %").arg(ProcessKindWeight(row.Kind, false)), this), line, 3);
    ++line;
  }
  // The named members point to the same widgets as the arrays; they own nothing and must be set
  // after the loop has filled the arrays.
  nProcEQ = counts_[pkEQ];
  nProcFilter = counts_[pkFilter];
  nProcComp = counts_[pkCompressor];
  nProcDLP = counts_[pkDLP];
  nProcNG = counts_[pkNoiseGate];
  nProcDelay = counts_[pkDelay];
  nProcRev = counts_[pkReverb];
  nProcTest = counts_[pkTest];
  gaEQ = gauges_[pkEQ];
  gaHP = gauges_[pkFilter];
  gaComp = gauges_[pkCompressor];
  gaDLP = gauges_[pkDLP];
  gaNG = gauges_[pkNoiseGate];
  gaDelay = gauges_[pkDelay];
  gaRev = gauges_[pkReverb];
  gaTest = gauges_[pkTest];
  nMaxConc = MakeDspCountEdit(this, QStringLiteral("nMaxConc"), kMaxCount);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Concurrent Processes")), this), line, 0);
  grid->addWidget(nMaxConc, line, 1);
  ++line;
  mmTotal = AddDspTotalGauge(this, grid, line);
  layout->addLayout(grid);

  auto* cards = new QFormLayout;
  lNumRProc = new QLabel(this);
  lNumRProc->setObjectName(QStringLiteral("lNumRProc"));
  lNumVU = new QLabel(this);
  lNumVU->setObjectName(QStringLiteral("lNumVU"));
  lbTotalProc = new QLabel(this);
  lbTotalProc->setObjectName(QStringLiteral("lbTotalProc"));
  cards->addRow(Translate(QStringLiteral("Processing DSP s")), lNumRProc);
  cards->addRow(Translate(QStringLiteral("VU DSP s")), lNumVU);
  cards->addRow(Translate(QStringLiteral("Total number of concurrent DSP processes")), lbTotalProc);
  layout->addLayout(cards);

  paOverload = MakeDspOverloadPanel(this, lbDSPMore);
  layout->addWidget(paOverload);
  layout->addStretch(1);

  layout->addLayout(
      DspButtonRow(this, Translate(QStringLiteral("Load processes")), btLoadProcesses, btRefresh, btOK, btCancel));
  btRefresh->hide();

  connect(btLoadProcesses, &QPushButton::clicked, this, &TfmProcess::LoadProcessesClick);
  connect(btRefresh, &QPushButton::clicked, this, &TfmProcess::ChangeProcess);
  connect(btOK, &QPushButton::clicked, this, &TfmProcess::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmProcess::reject);

  // Read before the edits are connected, so the first fill triggers nothing; the ChangeProcess
  // call below then computes once. The search for spin boxes also finds nMaxConc, so they all have
  // to exist by now.
  ReadHwConfig();
  for (QSpinBox* edit : findChildren<QSpinBox*>())
    connect(edit, &QSpinBox::valueChanged, this, [this] {
      if (!filling_) ChangeProcess();
    });
  ChangeProcess();
}

// The spin boxes are child widgets, deleted by the base class after the members of this class are
// gone.
TfmProcess::~TfmProcess() {
  // The edits must not recalculate into a window that is going.
  for (QSpinBox* edit : findChildren<QSpinBox*>()) edit->disconnect(this);
}

// Indexed by kind; the concurrent maximum is not part of it and is passed to ProcessFigures
// separately.
TProcessCounts TfmProcess::Counts() const {
  TProcessCounts counts{};
  for (size_t k = 0; k < counts.size(); ++k) counts[k] = counts_[k]->value();
  return counts;
}

// Makes sure a row exists, then loads it and remembers its id for WriteHwConfig. An added row is
// written while the window opens, so Cancel does not remove it.
void TfmProcess::ReadHwConfig() {
  const QSqlDatabase db = book_.Book();
  if (SqlValue(db, QStringLiteral("SELECT count(*) FROM HwConfig")).toInt() == 0) {
    qCInfo(lcBookEdit) << "the book has no HwConfig row: one with every count 0 is added";
    // One zero per column of the INSERT: eight kinds, MaxConcurrent and TotalProcesses, ten in
    // all. WriteHwConfig leaves TotalProcesses alone.
    const QStringList zeros(static_cast<qsizetype>(std::size(kRows)) + 2, QStringLiteral("0"));
    ExecSql(db, QStringLiteral("INSERT INTO HwConfig (%1, TotalProcesses) VALUES (%2)")
                    .arg(HwConfigColumns({}), zeros.join(QStringLiteral(", "))));
  }
  // Should the table hold several rows, the one with the lowest id is used.
  QSqlQuery q = OpenSql(
      db, QStringLiteral("SELECT IdHwConfig, %1 FROM HwConfig ORDER BY IdHwConfig LIMIT 1").arg(HwConfigColumns({})));
  if (!q.next()) throw EDatabaseError(Translate(QStringLiteral("The book has no DSP process settings.")));
  idHwConfig_ = q.value(0).toInt();
  filling_ = true;
  // Column 0 is the id, so row i of kRows is column i + 1: NumEQ is 1, NumPitch is 8, and
  // MaxConcurrent follows as 9.
  for (size_t i = 0; i < std::size(kRows); ++i)
    counts_[static_cast<size_t>(kRows[i].Kind)]->setValue(q.value(static_cast<int>(i) + 1).toInt());
  nMaxConc->setValue(q.value(static_cast<int>(std::size(kRows)) + 1).toInt());
  filling_ = false;
}

// Takes the counts from the edits and the cards from the book anew on each call. If the cards
// cannot be counted, it returns before touching anything, so figures_, labels and gauges keep
// their last state.
void TfmProcess::ChangeProcess() {
  int processCards = 0;
  int vuCards = 0;
  try {
    processCards = book_.CountQX420InMode(2);
    vuCards = book_.CountQX420InMode(0);
  } catch (const EDatabaseError& e) {
    ReportDspError("DSP cards of the kernel not counted:", e);
    return;
  }
  figures_ = ProcessFigures(Counts(), nMaxConc->value(), processCards, vuCards);
  lNumRProc->setText(QString::number(processCards));
  lNumVU->setText(QString::number(vuCards));
  // Without GaugesSet the gauges per kind keep what they showed before, while the totals below are
  // still updated.
  if (figures_.GaugesSet)
    for (size_t k = 0; k < gauges_.size(); ++k) SetDspGauge(gauges_[k], figures_.Gauge[k]);
  // The maximum goes before the position, as a QProgressBar ignores a value outside its current
  // range.
  SetDspGaugeMax(mmTotal, figures_.TotalMax);
  SetDspGauge(mmTotal, figures_.TotalPosition);
  lbTotalProc->setText(QString::number(figures_.TotalProcesses));
  ShowDspOverload(*this, paOverload, lbDSPMore, figures_);
}

// Fills the edits from the presets without saving; OkClick does that. The counts are read into a
// local array first, so a failed read leaves the edits as they were.
void TfmProcess::LoadProcessesClick() {
  std::array<int, 9> presets{};
  try {
    book_.CountPresetsByDspType(presets);
  } catch (const EDatabaseError& e) {
    ReportDspError("presets of the logic lines not counted:", e);
    return;
  }
  filling_ = true;
  // The counts come by button tag; test generators are 0 with VU cards.
  for (size_t k = 0; k < counts_.size(); ++k) counts_[k]->setValue(presets[k]);
  // Entries 0 to 7 are the kinds, entry 8 is the number of concurrent processes.
  nMaxConc->setValue(presets[8]);
  filling_ = false;
  ChangeProcess();
}

// A tag outside 0 to ProcessKindCount - 1 is ignored, since it has no preset table to look up.
void TfmProcess::ProcessButtonClick(int tag) {
  if (tag < 0 || tag >= ProcessKindCount) return;
  try {
    TBookDataSet* table = presets_.PresetTable(ProcessKindPresetTable(tag));
    // Read on this book: the presets may have been read on another.
    table->Open(book_.Book());
    QString text;
    // An empty preset table has no current row to read, so the editor then starts with an empty
    // text.
    if (table->RecordCount() > 0) text = table->Value(PresetCurrentRow(*table), QStringLiteral("DSPConfig")).toString();
    // The editor manages the presets; its text is not kept here.
    EditDspText(ProcessKindDspType(tag), &presets_, table, text, this);
  } catch (const EDatabaseError& e) {
    ReportDspError("presets of a process not opened:", e);
  }
}

// The values must follow HwConfigColumns exactly, as they are bound by position: the eight counts
// in kRows order, MaxConcurrent, and last the row id for the WHERE.
void TfmProcess::WriteHwConfig() {
  QVariantList values;
  for (const TProcessRow& row : kRows) values << counts_[static_cast<size_t>(row.Kind)]->value();
  values << nMaxConc->value() << idHwConfig_;
  ExecSql(book_.Book(),
          QStringLiteral("UPDATE HwConfig SET %1 WHERE IdHwConfig = ?").arg(HwConfigColumns(QStringLiteral(" = ?"))),
          values);
}

// Recalculates first so that Figures() matches the counts being written, but the result does not
// decide whether to save. If the write fails the window stays open with its edits, and OK can be
// pressed again.
void TfmProcess::OkClick() {
  ChangeProcess();
  QString error;
  if (!InBookTransaction(
          book_.Book(), [this] { WriteHwConfig(); }, error)) {
    qCWarning(lcBookEdit) << "DSP process settings not written:" << error;
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

void ShowProcessSettings(TdmBook& book, TdmBookSettings& presets, QWidget* parent) {
  ExecDspWindow<TfmProcess>("DSP process settings not read:", book, presets, parent);
}

}  // namespace talmaro
