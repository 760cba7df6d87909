#pragma once
// The questions of the data layers as the programs ask them: message boxes
// and input boxes of the dialog service (platform/DialogService.h), so that
// they look as every other question of the program, Enter giving the safe
// answer, and answer as that service does (its scripted form in the tests,
// the unattended answers when nobody is at the screen). Both programs
// install one on their engine at start.

#include "database/UserQuestions.h"

namespace talmaro {

class TDialogQuestions final : public IUserQuestions {
 public:
  TAnswer Confirm(const QString& text, TChoices choices) override;
  void Inform(const QString& text, TNoticeKind kind, TNoticeClose close = TNoticeClose::Ok) override;
  bool InputText(const QString& caption, const QString& prompt, QString& value) override;
};

// Asks, through the dialog service, whether to try again to open a
// database that is in use (InUse: the text that says so): true for Retry.
// Enter, Escape and nobody answer Cancel.
bool AskTryAgain(const QString& inUse);

}  // namespace talmaro
