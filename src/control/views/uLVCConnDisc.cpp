/*
 * Lists the inputs of one output in a modal table and hands back the one the operator picked.
 * Execute fills the table, places the dialog over its owner, runs it and then reads the current
 * row. Fill keeps a copy of the entries in the order of the table's rows, so that a row number
 * leads straight back to its input.
 */
#include "control/views/uLVCConnDisc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "ui/TitleFit.h"

namespace talmaro {

TfmLVCConnDisc::TfmLVCConnDisc(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("fmLVCConnDisc"));
  setWindowTitle(Translate(QStringLiteral("Disconnect Lines")));
  auto* layout = new QVBoxLayout(this);
  cxGrid1DBTableView1 = new QTableWidget(0, 3, this);
  cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
  cxGrid1DBTableView1->setHorizontalHeaderLabels({Translate(QStringLiteral("Name")),
                                                  Translate(QStringLiteral("Connected")),
                                                  Translate(QStringLiteral("Protected"))});
  cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With whole-row, single selection the current row is the operator's one choice, which is what
  // Execute reads.
  cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
  cxGrid1DBTableView1->horizontalHeader()->setSectionsMovable(false);
  cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1DBTableView1->verticalHeader()->hide();
  layout->addWidget(cxGrid1DBTableView1);
  auto* buttons = new QHBoxLayout;
  ckUnprotect = new QToolButton(this);
  ckUnprotect->setObjectName(QStringLiteral("ckUnprotect"));
  ckUnprotect->setText(Translate(QStringLiteral("Unprotect")));
  ckUnprotect->setCheckable(true);
  buttons->addWidget(ckUnprotect);
  buttons->addStretch();
  BitBtn1 = new QPushButton(Translate(QStringLiteral("OK")), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 260);
}

void TfmLVCConnDisc::Fill(const QList<tPnlInConnected>& entries, bool actionsAllowed) {
  // Must stay in step with the table: row r shows entries_[r], and sorting the view alone would
  // make Execute return the wrong input.
  entries_ = entries;
  // Cancel is left enabled, so a read-only list can still be closed.
  BitBtn1->setEnabled(actionsAllowed);
  ckUnprotect->setEnabled(actionsAllowed);
  cxGrid1DBTableView1->setRowCount(static_cast<int>(entries.size()));
  for (int r = 0; r < entries.size(); ++r) {
    const tPnlInConnected& e = entries[r];
    cxGrid1DBTableView1->setItem(r, 0, new QTableWidgetItem(e.Name));
    for (int c : {1, 2}) {
      auto* item = new QTableWidgetItem;
      // Without ItemIsUserCheckable the boxes show the state but cannot be toggled.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setCheckState((c == 1 ? e.Connected : e.Protected) ? Qt::Checked : Qt::Unchecked);
      cxGrid1DBTableView1->setItem(r, c, item);
    }
  }
  // Lets OK work at once on the first entry; an empty list leaves the current row at -1.
  if (!entries.isEmpty()) cxGrid1DBTableView1->selectRow(0);
}

void TfmLVCConnDisc::CentreOnOwner() {
  QWidget* owner = parentWidget();
  // Without a visible owner there is nothing to centre on, and the dialog's position is left
  // alone.
  if (!owner || !owner->isVisible()) return;
  // The owner is the connection panel, a window of the desk's frame, not
  // the main window that holds the desk: the dialog is centred on the panel
  // as it shows on the screen, its frame reckoned as the main window's (the
  // window manager's frame is known only once the dialog shows).
  const QWidget* top = owner->window();
  const QRect outer = top->frameGeometry();
  const QRect inner = top->geometry();
  // The frame's thickness on each side: an outer rectangle of 800 x 630 at (100,100) around an
  // inner one of 792 x 600 at (104,126) gives 4 left, 26 top, 4 right and 4 bottom. If the outer
  // does not enclose the inner, no frame is reckoned.
  const QMargins margins = outer.contains(inner)
                               ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                          outer.right() - inner.right(), outer.bottom() - inner.bottom())
                               : QMargins();
  // A floating panel counts with its frame; a docked one is mapped to screen coordinates first.
  const QRect panel = owner->isWindow() ? outer : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
  // With those margins a 420 x 260 dialog is centred as 428 x 290. They come off again below,
  // because setGeometry takes the area inside the frame.
  QRect frame = QRect(QPoint(0, 0), size().expandedTo(minimumSizeHint())).marginsAdded(margins);
  frame.moveCenter(panel.center());
  SetOpensAt(*this, TOpensAt::Anywhere);
  // Where the panel reaches past the screen, the frame is brought back
  // inside it once shown (as every window placed by its own code).
  setGeometry(frame.marginsRemoved(margins));
}

// The two output arguments are written only when the result is true.
bool TfmLVCConnDisc::Execute(const QList<tPnlInConnected>& entries, bool actionsAllowed, int& input, bool& unprotect) {
  Fill(entries, actionsAllowed);
  CentreOnOwner();
  if (exec() != QDialog::Accepted || !actionsAllowed) return false;
  const int row = cxGrid1DBTableView1->currentRow();
  // Covers the empty list, where OK can be pressed with no current row.
  if (row < 0 || row >= entries_.size()) return false;
  input = entries_[row].Input;
  unprotect = ckUnprotect->isChecked();
  return true;
}

}  // namespace talmaro
