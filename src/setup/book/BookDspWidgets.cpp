/*
 * Builds and updates the widgets that the process and codec windows have in common. The Make and
 * Add functions create children of the given parent, so Qt frees them with the window, and hand
 * back pointers for the window to fill and connect. After that the window passes its computed
 * figures to SetDspGaugeMax, SetDspGauge and ShowDspOverload. A gauge's maximum has to be set
 * before its value, because the value is clamped to the range in force at that moment.
 */
#include "setup/book/BookDspWidgets.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

void AddDspTitle(QDialog& window, QVBoxLayout* layout, const QString& title) {
  window.setWindowTitle(title);
  auto* label = new QLabel(title, &window);
  QFont big = label->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  label->setFont(big);
  layout->addWidget(label);
}

QProgressBar* AddDspTotalGauge(QWidget* parent, QGridLayout* grid, int row) {
  QProgressBar* gauge = MakeDspGauge(parent, QStringLiteral("mmTotal"));
  // The caption spans the first two columns so that the gauge lands in column 2, the one that
  // takes the spare width.
  grid->addWidget(new QLabel(Translate(QStringLiteral("Total Computational Consumption")), parent), row, 0, 1, 2);
  grid->addWidget(gauge, row, 2);
  grid->setColumnStretch(2, 1);
  return gauge;
}

QHBoxLayout* DspButtonRow(QWidget* parent, const QString& loadCaption, QPushButton*& load, QPushButton*& refresh,
                          QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  load = new QPushButton(loadCaption, parent);
  // Buttons in a dialog are auto-default in Qt, so Enter could start a load while this one has the
  // focus. Both left-hand buttons give that up and leave Enter to OK.
  load->setAutoDefault(false);
  refresh = new QPushButton(Translate(QStringLiteral("Refresh Data")), parent);
  refresh->setAutoDefault(false);
  row->addWidget(load);
  row->addWidget(refresh);
  row->addStretch(1);
  row->addLayout(OkCancelRow(parent, ok, cancel));
  return row;
}

void ReportDspError(const char* what, const EDatabaseError& error) {
  qCWarning(lcBookEdit) << what << error.Message();
  MessageDlg(error.Message(), MsgDlgType::Error, mbOK);
}

QSpinBox* MakeDspCountEdit(QWidget* parent, const QString& name, int max) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(0, max);
  edit->setAccelerated(true);
  return edit;
}

QProgressBar* MakeDspGauge(QWidget* parent, const QString& name, int max) {
  auto* gauge = new QProgressBar(parent);
  gauge->setObjectName(name);
  // A maximum of 0 is raised to 1, since Qt draws a range of 0 to 0 as a busy indicator.
  gauge->setRange(0, std::max(max, 1));
  gauge->setValue(0);
  return gauge;
}

void SetDspGaugeMax(QProgressBar* gauge, int max) { gauge->setRange(0, std::max(max, 1)); }

void SetDspGauge(QProgressBar* gauge, int value) {
  // QProgressBar ignores a value outside its range and would keep the old reading. Clamped, 130 on
  // a gauge of 100 shows as 100.
  gauge->setValue(std::clamp(value, gauge->minimum(), gauge->maximum()));
}

// The caller receives the number label through lbDSPMore and has to keep it for ShowDspOverload,
// which writes the missing boards into it.
QFrame* MakeDspOverloadPanel(QWidget* parent, QLabel*& lbDSPMore) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QStringLiteral("paOverload"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(panel);
  auto* title = new QLabel(Translate(QStringLiteral("System Overload")), panel);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setStyleSheet(QStringLiteral("color: red"));
  layout->addWidget(title);
  auto* reason = new QLabel(Translate(QStringLiteral("Current configuration exceeds maximum computational power. This "
                                                     "configuration can not be uploaded to controller.")),
                            panel);
  reason->setWordWrap(true);
  layout->addWidget(reason);
  // The number of boards stands in the gap of the sentence.
  const QString need =
      Translate(QStringLiteral("If you want to apply this configuration you need               more DSP boards."));
  // The first run of two or more blanks marks the place of the number, so single blanks between
  // words do not count. The text splits into "... you need" and "more DSP boards." with the label
  // between them.
  static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
  const QRegularExpressionMatch m = gap.match(need);
  auto* row = new QHBoxLayout;
  // A translation without such a gap is shown whole, and the number then follows it.
  row->addWidget(new QLabel(m.hasMatch() ? need.left(m.capturedStart()) : need, panel));
  lbDSPMore = new QLabel(panel);
  lbDSPMore->setObjectName(QStringLiteral("lbDSPMore"));
  lbDSPMore->setFont(bold);
  row->addWidget(lbDSPMore);
  if (m.hasMatch()) row->addWidget(new QLabel(need.mid(m.capturedEnd()), panel));
  row->addStretch(1);
  layout->addLayout(row);
  panel->hide();
  return panel;
}

void ShowDspOverload(QDialog& window, QFrame* panel, QLabel* lbDSPMore, const TDspCardNeed& need) {
  // Without an overload the label keeps its old text, which is hidden together with the panel.
  if (need.Overload) lbDSPMore->setText(QString::number(need.MoreCards));
  panel->setVisible(need.Overload);
  // The height is fixed and not just resized, so the process window switches between 572 and 648
  // and the user cannot drag it to another height.
  window.setFixedHeight(need.Height);
}

}  // namespace talmaro
