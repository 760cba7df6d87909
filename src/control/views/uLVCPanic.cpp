/*
 * Lists the panic functions of the book and fires the macro of the one the operator picks.
 * LoadPanicFunctions joins each function to its macro and drops those the profile test refuses;
 * the constructor keeps the result in Functions and fills the combo box from it in the same order.
 * Exec takes the combo's index straight into Functions and hands that entry's action to the
 * callback, whose answer becomes the message line. ShowLinkState shares that line, so each of the
 * two can replace what the other wrote.
 */
#include "control/views/uLVCPanic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/views/ViewsLog.h"
#include "ui/LayoutCheck.h"

namespace talmaro {

std::vector<TPanicFunction> LoadPanicFunctions(const QSqlDatabase& book,
                                               const std::function<bool(int)>& profileAllowed) {
  std::vector<TPanicFunction> out;
  QSqlQuery q(book);
  // Sorted by the names as shown: the texts are bounded before the sort,
  // which then carries no more of them.
  if (!q.exec(QStringLiteral("SELECT pf.IdPanicFunction, bounded(pf.Name, 'PanicFunctions', 'Name') AS Name, "
                             "bounded(pf.Alias, 'PanicFunctions', 'Alias') AS Alias, pf.IdAccessProfile, m.IdHwAction "
                             "FROM PanicFunctions pf, Macros m WHERE pf.IdMacroToFire = m.IdMacro ORDER BY Name"))) {
    qCWarning(lcViews) << "panic functions not read:" << q.lastError().text();
    return out;
  }
  while (q.next()) {
    // Column 3, the access profile, serves only this test and is not kept in the result.
    if (profileAllowed && !profileAllowed(q.value(3).toInt())) continue;
    out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(4).toInt()});
  }
  return out;
}

TfmLVCPanic::TfmLVCPanic(const QSqlDatabase& book, std::function<bool(int)> profileAllowed,
                         std::function<QString(int)> execute, QWidget* parent)
    : QDialog(parent), execute_(std::move(execute)) {
  setObjectName(QStringLiteral("fmLVCPanic"));
  setWindowTitle(Translate(QStringLiteral("Panic Control")));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(Translate(QStringLiteral("Panic Functions")), this);
  title->setStyleSheet(QStringLiteral("font-weight: bold"));
  layout->addWidget(title);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Translate(QStringLiteral("Function:")), this));
  DBLookupComboBox1 = new QComboBox(this);
  DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
  row->addWidget(DBLookupComboBox1, 1);
  sbMacroExecute = new QPushButton(Translate(QStringLiteral("Exec")), this);
  sbMacroExecute->setObjectName(QStringLiteral("sbMacroExecute"));
  sbMacroExecute->setToolTip(Translate(QStringLiteral("Execute")));
  row->addWidget(sbMacroExecute);
  layout->addLayout(row);
  // Why the last Exec ran nothing.
  lbMessage = new QLabel(this);
  lbMessage->setObjectName(QStringLiteral("lbMessage"));
  lbMessage->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
  lbMessage->setWordWrap(true);
  layout->addWidget(lbMessage);
  sbClose = new QPushButton(Translate(QStringLiteral("Close")), this);
  sbClose->setObjectName(QStringLiteral("sbClose"));
  layout->addWidget(sbClose, 0, Qt::AlignRight);
  connect(sbMacroExecute, &QPushButton::clicked, this, &TfmLVCPanic::sbMacroExecuteClick);
  connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);

  Functions = LoadPanicFunctions(book, profileAllowed);
  // One item per entry, in order: the click handler uses the combo's index as the index into
  // Functions, so sorting or skipping items here would fire the wrong macro.
  for (const TPanicFunction& f : Functions)
    DBLookupComboBox1->addItem(f.Alias.isEmpty() ? f.Name : f.Name + QStringLiteral(" - ") + f.Alias,
                               f.IdPanicFunction);
  // Nothing is chosen as the window opens, even with one function: only a
  // function the operator picks runs.
  DBLookupComboBox1->setCurrentIndex(-1);
  AllowBlankChoice(DBLookupComboBox1);
}

// Clearing compares the shown text with LinkDownText, so an answer from Exec that replaced it
// stays when the link returns. LinkDownText must therefore not change while the link is down, or
// the old text would no longer be recognised.
void TfmLVCPanic::ShowLinkState(bool down) {
  // What was said about the link holds only while the link is down.
  if (down)
    lbMessage->setText(LinkDownText);
  else if (lbMessage->text() == LinkDownText)
    lbMessage->clear();
}

void TfmLVCPanic::sbMacroExecuteClick() {
  // Without a chosen function Exec does nothing.
  const int at = DBLookupComboBox1->currentIndex();
  // With nothing chosen the index is -1, which must not reach the cast to size_t below.
  if (at < 0 || at >= static_cast<int>(Functions.size())) return;
  // An empty answer also clears the reason left by an earlier try.
  if (execute_) lbMessage->setText(execute_(Functions[static_cast<size_t>(at)].IdHwAction));
}

}  // namespace talmaro
