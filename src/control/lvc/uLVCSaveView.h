#pragma once
// "Save View": names a view of the desktop and picks the users it is
// offered to (the owner always among them), possibly as their default; in
// edit mode ("Edit View") for a view that exists. The list rules are in
// TViewUserLists.

#include <QDialog>
#include <memory>

#include "control/views/ViewUserLists.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace talmaro {

class TLvcSession;

class TfmLVCSaveView : public QDialog {
  Q_OBJECT
 public:
  // A new view of Owner (IdSavedView 0), or editing that view.
  TfmLVCSaveView(TLvcSession& session, int owner, int idSavedView = 0, QWidget* parent = nullptr);
  ~TfmLVCSaveView() override;

  QString ViewName() const;
  bool IsDefault() const;
  // The users of the right list.
  QList<int> Users() const;
  const TViewUserLists& Lists() const { return *lists_; }

  QLineEdit* edName = nullptr;
  QCheckBox* ckDefault = nullptr;
  QListWidget* lbUsers = nullptr;
  QListWidget* lbViewUsers = nullptr;
  QPushButton* btRight = nullptr;
  QPushButton* btAllRight = nullptr;
  QPushButton* btLeft = nullptr;
  QPushButton* btAllLeft = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btCancel = nullptr;

  void done(int result) override;

 private:
  void ShowLists();
  static QList<int> SelectedRows(const QListWidget* list);
  std::unique_ptr<TViewUserLists> lists_;
};

}  // namespace talmaro
