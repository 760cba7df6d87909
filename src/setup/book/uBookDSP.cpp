/*
 * Lets the user edit the five codec line counts of a book and shows the load they put on the codec
 * cards. The constructor builds the widgets, fills the five edits from DSPData and only then
 * connects them; from there a change of an edit runs Recalculate, which turns the edits and the
 * card count into gauges, totals and the overload panel. Counts can also be loaded from the
 * multiplexer settings; either way they live only in the edits until OK writes them in one
 * transaction. While filling_ is set, edits change without recalculating.
 */
#include "setup/book/uBookDSP.h"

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
#include "database/udmKernel.h"
#include "platform/DialogService.h"
#include "setup/book/BookDspWidgets.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

struct TCodecRow {
  int Kind;
  const char* Caption;
  const char* Edit;
  const char* Gauge;
};

// The order here is only the order of the grid rows; the widget arrays are indexed by Kind. Each
// kind needs its entry, as Lines and Recalculate use every slot and a missing one would leave a
// null pointer.
constexpr TCodecRow kRows[CodecKindCount] = {
    {ckPCM, "PCM Audio SRC (3.5Khz,7.5Khz,10Khz,15Khz)", "edPCM", "gaPCM"},
    {ckZol35, "Zol 3.5Khz", "edZol35", "gaZol35"},
    {ckG722, "G.722", "edG722", "gaG722"},
    {ckLD, "LD EXTEND", "edLD", "gaLD"},
};

// The book's codec rows.
constexpr int kCodecIdDSP = 5;
// Must match the size of RowEdits: a row's Line, 1 to 5, less one is the index of its edit.
constexpr int kCodecRows = 5;
// Two digits at most.
constexpr int kMaxLines = 99;

}  // namespace

TfmBookDSP::TfmBookDSP(TdmBook& book, TdmKernel& kernel, QWidget* parent)
    : QDialog(parent), book_(book), kernel_(kernel) {
  setObjectName(QStringLiteral("fmBookDSP"));
  setMinimumWidth(600);
  auto* layout = new QVBoxLayout(this);
  AddDspTitle(*this, layout, Translate(QStringLiteral("Talmaro Codecs DSP")));

  auto* grid = new QGridLayout;
  std::array<QLabel*, CodecKindCount> weights{};
  int line = 0;
  for (const TCodecRow& row : kRows) {
    const auto k = static_cast<size_t>(row.Kind);
    lines_[k] = MakeDspCountEdit(this, QLatin1String(row.Edit), kMaxLines);
    gauges_[k] = MakeDspGauge(this, QLatin1String(row.Gauge));
    // The percent of one card a line of the class takes.
    weights[k] = new QLabel(QString::number(CodecKindWeight(row.Kind), 'f', 2) + QStringLiteral(" %"), this);
    grid->addWidget(new QLabel(Translate(QLatin1String(row.Caption)), this), line, 0);
    grid->addWidget(lines_[k], line, 1);
    grid->addWidget(gauges_[k], line, 2);
    grid->addWidget(weights[k], line, 3);
    ++line;
  }
  edPCM = lines_[ckPCM];
  edZol35 = lines_[ckZol35];
  edG722 = lines_[ckG722];
  edLD = lines_[ckLD];
  gaPCM = gauges_[ckPCM];
  gaZol35 = gauges_[ckZol35];
  gaG722 = gauges_[ckG722];
  gaLD = gauges_[ckLD];
  lbPCM = weights[ckPCM];
  LbZol = weights[ckZol35];
  lbG722 = weights[ckG722];
  lbLD = weights[ckLD];
  edTotal = MakeDspCountEdit(this, QStringLiteral("edTotal"), kMaxLines);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Concurrent Physical Lines")), this), line, 0);
  grid->addWidget(edTotal, line, 1);
  ++line;
  mmTotal = AddDspTotalGauge(this, grid, line);
  layout->addLayout(grid);

  auto* cards = new QFormLayout;
  lNumRCodecs = new QLabel(this);
  lNumRCodecs->setObjectName(QStringLiteral("lNumRCodecs"));
  lbTotalProc = new QLabel(this);
  lbTotalProc->setObjectName(QStringLiteral("lbTotalProc"));
  cards->addRow(Translate(QStringLiteral("Codec DSP s")), lNumRCodecs);
  cards->addRow(Translate(QStringLiteral("Total number of coded lines")), lbTotalProc);
  layout->addLayout(cards);

  paOverload = MakeDspOverloadPanel(this, lbDSPMore);
  layout->addWidget(paOverload);
  layout->addStretch(1);

  layout->addLayout(DspButtonRow(this, Translate(QStringLiteral("Load Multiplexor Lines")), btLoadMultiplexor,
                                 btRefresh, btOK, btCancel));

  connect(btLoadMultiplexor, &QPushButton::clicked, this, &TfmBookDSP::LoadMultiplexorLinesClick);
  connect(btRefresh, &QPushButton::clicked, this, &TfmBookDSP::Recalculate);
  connect(btOK, &QPushButton::clicked, this, &TfmBookDSP::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmBookDSP::reject);

  // Runs before the edits are connected, and after the named pointers are set, since RowEdits
  // reads those. A database error here leaves the constructor.
  ReadCodecData();
  for (QSpinBox* edit : RowEdits())
    connect(edit, &QSpinBox::valueChanged, this, [this] {
      if (!filling_) Recalculate();
    });
  Recalculate();
}

// The edits are children of the window and are deleted by the base class destructors, when the
// members of this class are already gone.
TfmBookDSP::~TfmBookDSP() {
  // The edits must not recalculate into a window that is going.
  for (QSpinBox* edit : RowEdits()) edit->disconnect(this);
}

std::array<QSpinBox*, 5> TfmBookDSP::RowEdits() const { return {edPCM, edZol35, edG722, edLD, edTotal}; }

TCodecLines TfmBookDSP::Lines() const {
  TCodecLines lines{};
  for (size_t k = 0; k < lines.size(); ++k) lines[k] = lines_[k]->value();
  return lines;
}

void TfmBookDSP::ReadCodecData() {
  const std::array<QSpinBox*, 5> edits = RowEdits();
  QSqlQuery q =
      OpenSql(book_.Book(), QStringLiteral("SELECT Line, Ndata FROM DSPData WHERE IdDSP = ? AND Line BETWEEN 1 AND ?"),
              {kCodecIdDSP, kCodecRows});
  int found = 0;
  filling_ = true;
  while (q.next()) {
    edits[static_cast<size_t>(q.value(0).toInt() - 1)]->setValue(q.value(1).toInt());
    ++found;
  }
  filling_ = false;
  if (found < kCodecRows)
    qCInfo(lcBookEdit) << "the book has" << found << "of its" << kCodecRows << "codec rows; OK makes the others";
}

// When the cards can't be counted, the figures and widgets keep what the previous run left.
void TfmBookDSP::Recalculate() {
  int codecCards = 0;
  try {
    codecCards = book_.CountQX420InMode(5);
  } catch (const EDatabaseError& e) {
    ReportDspError("codec cards of the kernel not counted:", e);
    return;
  }
  figures_ = CodecFigures(Lines(), edTotal->value(), codecCards);
  lNumRCodecs->setText(QString::number(codecCards));
  lbTotalProc->setText(QString::number(figures_.Lines));
  // Without GaugesSet the gauges keep their earlier values, while the texts above and the overload
  // panel still follow the new figures.
  if (figures_.GaugesSet) {
    for (size_t k = 0; k < gauges_.size(); ++k) SetDspGauge(gauges_[k], figures_.Gauge[k]);
    SetDspGauge(mmTotal, figures_.Total);
  }
  ShowDspOverload(*this, paOverload, lbDSPMore, figures_);
}

void TfmBookDSP::LoadMultiplexorLinesClick() {
  TCodecSettings settings;
  // Both database reads finish before the first edit is touched, so a failure leaves the entered
  // counts as they were.
  try {
    std::array<int, 5> counts{};
    book_.OpenMultiplexerLineSettings(counts);
    settings = MultiplexerCodecSettings(counts, kernel_.SumQX417Messages());
  } catch (const EDatabaseError& e) {
    ReportDspError("multiplexer lines not counted:", e);
    return;
  }
  // Setting five edits would otherwise recalculate up to five times, on mixes of old and new
  // counts; one run follows once all are set.
  filling_ = true;
  for (size_t k = 0; k < lines_.size(); ++k) lines_[k]->setValue(settings.Lines[k]);
  edTotal->setValue(settings.Concurrent);
  filling_ = false;
  Recalculate();
}

void TfmBookDSP::WriteCodecData() {
  const QSqlDatabase db = book_.Book();
  const std::array<QSpinBox*, 5> edits = RowEdits();
  for (int line = 1; line <= kCodecRows; ++line) {
    const int ndata = edits[static_cast<size_t>(line - 1)]->value();
    const bool exists =
        SqlValue(db, QStringLiteral("SELECT count(*) FROM DSPData WHERE IdDSP = ? AND Line = ?"), {kCodecIdDSP, line})
            .toInt() > 0;
    if (exists)
      ExecSql(db, QStringLiteral("UPDATE DSPData SET Ndata = ? WHERE IdDSP = ? AND Line = ?"),
              {ndata, kCodecIdDSP, line});
    else
      ExecSql(db, QStringLiteral("INSERT INTO DSPData (IdDSP, Line, Ndata) VALUES (?, ?, ?)"),
              {kCodecIdDSP, line, ndata});
  }
}

void TfmBookDSP::OkClick() {
  // Refreshes the display only: neither an overload nor a failed card count keeps the counts from
  // being written.
  Recalculate();
  QString error;
  if (!InBookTransaction(
          book_.Book(), [this] { WriteCodecData(); }, error)) {
    qCWarning(lcBookEdit) << "codec lines not written:" << error;
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

bool ShowBookDSP(TdmBook& book, TdmKernel& kernel, QWidget* parent) {
  return ExecDspWindow<TfmBookDSP>("codec lines not read:", book, kernel, parent);
}

}  // namespace talmaro
