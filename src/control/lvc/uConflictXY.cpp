/*
 * Shows the conflicting crosspoints of a salvo in a read-only table and ends with the operator's
 * choice. The rows are copied into the table once, in the constructor, so later changes of the
 * conflict table do not show here. Each button closes the dialog with its own result code, which
 * the caller reads to run or drop the salvo.
 */
#include "control/lvc/uConflictXY.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "platform/DialogService.h"

namespace talmaro {

TfmConflictXY::TfmConflictXY(QWidget* owner, const TMemTable<TSalvoConflictRow>& conflicts) : QDialog(owner) {
  setObjectName(QStringLiteral("fmConflictXY"));
  setWindowTitle(Translate(QStringLiteral("Salvo Conflicts")));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  grConflicts = new QTableWidget(this);
  grConflicts->setColumnCount(4);
  grConflicts->setHorizontalHeaderLabels({Translate(QStringLiteral("Salvo")), Translate(QStringLiteral("Input")),
                                          Translate(QStringLiteral("Output")), Translate(QStringLiteral("Conflict"))});
  grConflicts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grConflicts->setSelectionBehavior(QAbstractItemView::SelectRows);
  grConflicts->verticalHeader()->hide();
  grConflicts->horizontalHeader()->setStretchLastSection(true);
  // The rows must exist before the cells are set, as the table does not store an item outside its
  // size.
  grConflicts->setRowCount(static_cast<int>(conflicts.Rows.size()));
  int row = 0;
  for (const TSalvoConflictRow& c : conflicts.Rows) {
    const QStringList cells{c.Name, c.InputName, c.OutputName, SalvoConflictText(c.ConflictType)};
    // The table takes ownership of each item.
    for (int col = 0; col < cells.size(); ++col) grConflicts->setItem(row, col, new QTableWidgetItem(cells[col]));
    ++row;
  }
  // Done after filling, since the widths come from the cell texts.
  grConflicts->resizeColumnsToContents();
  layout->addWidget(grConflicts);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btExecute = new QPushButton(Translate(QStringLiteral("Execute")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel Salvo take")), this);
  buttons->addWidget(btExecute);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  connect(btExecute, &QPushButton::clicked, this, &TfmConflictXY::btExecuteClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmConflictXY::btCancelClick);
  resize(640, 320);
}

void TfmConflictXY::btExecuteClick() {
  // Any answer but Yes leaves the window open, so the operator can still cancel.
  if (MessageDlg(Translate(QStringLiteral("Execute?")), MsgDlgType::Confirmation, mbYesNo) == mrYes) done(mrOk);
}

void TfmConflictXY::btCancelClick() { done(mrAbort); }

}  // namespace talmaro
