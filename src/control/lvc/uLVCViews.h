#pragma once
// "Open Views": the saved views of one user, to open, edit, delete or make
// the default. The button rules are in ViewsButtonsFor and MakeViewDefault
// (control/views/ViewUserLists.h).

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace talmaro {

class TLvcSession;

class TfmLVCViews : public QDialog {
  Q_OBJECT
 public:
  TfmLVCViews(TLvcSession& session, int idUser, QWidget* parent = nullptr);

  // The view chosen with "Open View" (0 before).
  int SelectedView() const { return selected_; }
  // The view of the current row, 0 when none.
  int CurrentView() const;
  // Re-reads the user's views, keeping the current row where it can.
  void Reload();

  void btOpenClick();
  void btDeleteClick();
  void btEditClick();
  void btDefaultClick();

  QTableView* grViews = nullptr;
  QPushButton* btOpen = nullptr;
  QPushButton* btDelete = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btDefault = nullptr;
  QPushButton* btClose = nullptr;

 private:
  void UpdateButtons();

  TLvcSession& session_;
  int idUser_;
  int selected_ = 0;
  QStandardItemModel* model_;
};

}  // namespace talmaro
