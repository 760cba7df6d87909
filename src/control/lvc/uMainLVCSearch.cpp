// The main window's "Search" buttons beside its selectors, and its "Panic"
// button.

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCPickers.h"
#include "database/SecurityObjects.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "setup/book/uLVCSearch.h"

namespace talmaro {

namespace {

// Puts a search button beside each selector and opens the search and panic windows, both limited
// by the user's access profiles. Each button carries its mode, its selector and, for lines, salvos
// and macros, the group selector that narrows the search; SearchInto reads the group only at the
// click. The panic window runs its macros through ExecuteMacro and follows the link's signals
// while it is open.
int GroupId(const QComboBox* group) {
  const QVariant data = group ? group->currentData() : QVariant();
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : 0;
}

// Whether the logged-on user's access profiles include a profile (0
// always does).
std::function<bool(int)> ProfileTest(TdmSecurity* security) {
  // The profiles are looked up at each call, and without them nothing is allowed. The pointer is
  // only borrowed, so the security module must outlive the returned test.
  return [security](int profile) {
    return security && security->AllowedProfiles && security->AllowedProfiles->FindProfile(profile) >= 0;
  };
}

}  // namespace

// Meant to run once: a second call would wrap every selector in another box with another button.
void TfmMainLVC::BuildSearchButtons() {
  const struct {
    QComboBox* target;
    QComboBox* group;
    int mode;
    const char* name;
  } searches[] = {
      {cbInputGroup, nullptr, smWorkingGroups, "sbSearchInputGroup"},
      {cbInput, cbInputGroup, smInputLines, "sbSearchInput"},
      {cbOutputGroup, nullptr, smWorkingGroups, "sbSearchOutputGroup"},
      {cbOutput, cbOutputGroup, smOutputLines, "sbSearchOutput"},
      {cbSalvoGroup, nullptr, smWorkingGroups, "sbSearchSalvoGroup"},
      {cbSalvo, cbSalvoGroup, smSalvos, "sbSearchSalvo"},
      {cbMacroGroup, nullptr, smWorkingGroups, "sbSearchMacroGroup"},
      {cbMacro, cbMacroGroup, smMacros, "sbSearchMacro"},
  };
  for (const auto& s : searches) {
    QWidget* host = s.target->parentWidget();
    auto* box = new QWidget(host);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The box takes the selector's place while the selector is still in the host's layout; adding
    // it to the row first would move it out. replaceWidget hands back the old layout item, which
    // the caller must delete; the selector itself lives on.
    delete host->layout()->replaceWidget(s.target, box);
    row->addWidget(s.target, 1);
    auto* button = new QToolButton(box);
    button->setObjectName(QString::fromLatin1(s.name));
    button->setText(Translate(QStringLiteral("Search")));
    row->addWidget(button);
    // The values are copied into the handler because the table is gone by the time of a click.
    connect(button, &QToolButton::clicked, this, [this, target = s.target, group = s.group, mode = s.mode] {
      RunReported([&] { SearchInto(mode, target, group); });
    });
  }
  connect(Entry(QStringLiteral("tbPanic")), &QAction::triggered, this, Reported(&TfmMainLVC::tbPanicClick));
}

bool TfmMainLVC::SearchInto(int mode, QComboBox* target, QComboBox* group) {
  if (!session_->Engine) return false;
  const int idGroup = GroupId(group);
  // Lines, salvos and macros are searched within a group, so with none chosen no window opens. A
  // group search has no group selector and goes on with 0.
  if (mode != smWorkingGroups && idGroup <= 0) return false;
  auto allowed = ProfileTest(session_->Security.get());
  QString caption = group ? group->currentText() : QString();
  TfmLVcSearch search(session_->Engine->ConnBook(), idGroup, mode, target, caption, allowed, this);
  // A salvo entry holds a TSalvoAction, so its id is the TakeId; an entry with other data gives
  // -1.
  if (mode == smSalvos)
    search.ItemId = [](const QVariant& data) {
      return data.canConvert<TSalvoAction>() ? data.value<TSalvoAction>().TakeId : -1;
    };
  return search.exec() == QDialog::Accepted;
}

void TfmMainLVC::tbPanicClick() {
  if (!session_->Engine) return;
  auto allowed = ProfileTest(session_->Security.get());
  TfmLVCPanic panic(
      session_->Engine->ConnBook(), allowed,
      [this](int hwAction) {
        // Behind the modal window the status bar is out of sight: the window
        // says itself why nothing went.
        if (ExecuteMacro(hwAction, true) || !session_->Live || !session_->Live->LinkDown()) return QString();
        return TdmNetwork::NotConnectedText();
      },
      this);
  // The window says from the start while the controller cannot be reached,
  // and follows the link while it is open.
  panic.LinkDownText = TdmNetwork::NotConnectedText();
  if (TdmNetwork* link = session_->Link.get()) {
    // The state is read anew at each signal, so one handler serves all three. With the window as
    // receiver, the connections end when it is destroyed, and the reference to it is not used
    // afterwards.
    const auto follow = [&panic, link] { panic.ShowLinkState(link->Down()); };
    if (link->Down()) panic.ShowLinkState(true);
    connect(link, &TdmNetwork::Connected, &panic, follow);
    connect(link, &TdmNetwork::Disconnected, &panic, follow);
    connect(link, &TdmNetwork::ErrorOccurred, &panic, follow);
  }
  panic.exec();
}

}  // namespace talmaro
