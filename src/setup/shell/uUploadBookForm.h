#pragma once
// The send dialog "Config Frame(s)": lays out the check list, the buttons
// and the bars, and shows what the window-free send TUploadBook
// (setup/send/uUploadBook.h) tells its feedback: its state (what may be
// started, what runs, how far each step has come) and its overall
// progress; every rule lives there. The send's questions and messages come
// up as message boxes, and the activation of the main frame's new
// configuration shows the dialog "Connecting to Frame".

#include <QDialog>
#include <functional>
#include <memory>

#include "setup/send/SendFeedback.h"

class QLabel;
class QProgressBar;
class QTableView;
class QToolButton;
class QWidget;

namespace talmaro {

class TSetupSession;
class TUploadBook;

// The send's feedback in windows: questions and messages through the
// program's dialog service, the talk with the controller in the dialog
// "Connecting to Frame" over Parent.
class TSendWindows : public TSendFeedback {
 public:
  explicit TSendWindows(QWidget* parent = nullptr) : parent_(parent) {}
  void RunNewConfig(TNewConfigToFrame& task) override;

 private:
  QWidget* parent_;
};

class TfmUploadBook : public QDialog {
  Q_OBJECT
 public:
  TfmUploadBook(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmUploadBook() override;

  TUploadBook& Logic() { return *logic_; }

  QLabel* Label1 = nullptr;
  QLabel* lbTypeUpload = nullptr;
  QLabel* lbCheckList = nullptr;
  QToolButton* btClose = nullptr;
  QToolButton* btTest = nullptr;
  QToolButton* btUpload = nullptr;
  QToolButton* btActivate = nullptr;
  QToolButton* btReload = nullptr;
  QTableView* grCheck = nullptr;
  QWidget* paMain = nullptr;
  QWidget* paPg = nullptr;
  QProgressBar* pb = nullptr;
  QProgressBar* pbupdate = nullptr;
  QProgressBar* pbSend = nullptr;
  QProgressBar* pgOverAll = nullptr;

  // Shows the send's state as it stands.
  void Refresh();

 private:
  // The send's feedback: TSendWindows over the dialog, which also shows the
  // send's state and overall progress.
  class TDialogFeedback;
  void Show(const TSendState& state);
  void Click(const std::function<void()>& action);
  std::unique_ptr<TDialogFeedback> feedback_;
  TUploadBook* logic_;
};

// The modal dialog for the open book.
void ShowUploadBook(TSetupSession& session, QWidget* parent = nullptr);
// Sets the session's entry point to the dialog.
void InstallUploadBook(TSetupSession& session);

}  // namespace talmaro
