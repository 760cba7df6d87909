/*
 * Builds a module's frame inside paMain, a header bar above a body for the subclass, and runs its
 * closing. CloseModule may be refused, which stops it before FinishClose; CloseWithoutQuestions
 * goes there directly. FinishClose runs once, since closing_ is not reset.
 */
#include "setup/shell/SetupModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"

namespace talmaro {

TSetupModule::TSetupModule(const QString& objectName, const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  setWindowTitle(title);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  paMain = new QWidget(this);
  paMain->setObjectName(QStringLiteral("paMain"));
  outer->addWidget(paMain);

  auto* layout = new QVBoxLayout(paMain);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget(paMain);
  // Without this the header would not paint its own navy Window colour.
  header->setAutoFillBackground(true);
  QPalette pal = header->palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 128));
  pal.setColor(QPalette::WindowText, Qt::white);
  header->setPalette(pal);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(8, 4, 4, 4);
  lbTitle = new QLabel(Translate(title), header);
  QFont bold = lbTitle->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  lbTitle->setFont(bold);
  headerLayout->addWidget(lbTitle, 1);
  btClose = new QToolButton(header);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setText(Translate(QStringLiteral("Close")));
  btClose->setToolTip(Translate(QStringLiteral("Close")));
  headerLayout->addWidget(btClose);
  layout->addWidget(header);
  body_ = new QWidget(paMain);
  layout->addWidget(body_, 1);
  connect(btClose, &QToolButton::clicked, this, [this] { CloseModule(); });
}

TSetupModule::~TSetupModule() = default;

bool TSetupModule::CloseModule() {
  // A close already under way counts as agreed, so a second call asks nothing again.
  if (closing_) return true;
  if (!ModuleCanClose()) return false;
  if (OnCloseQuery && !OnCloseQuery(*this)) return false;
  FinishClose();
  return true;
}

void TSetupModule::CloseWithoutQuestions() {
  if (!closing_) FinishClose();
}

void TSetupModule::FinishClose() {
  // Set before ModuleClose and the signal, so a close requested from inside either does not run
  // this again.
  closing_ = true;
  ModuleClose();
  // The panel comes back to the module, which frees both.
  paMain->hide();
  paMain->setParent(this);
  layout()->addWidget(paMain);
  Q_EMIT ModuleClosed();
  // A click on btClose can be what led here, and btClose belongs to this module: deleting at once
  // would destroy the button while its signal is still running.
  deleteLater();
}

}  // namespace talmaro
