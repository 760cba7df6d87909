#pragma once
// "Disconnect Lines": the inputs seen on one output tile of a connection
// panel (connected, protected or both), from which the operator picks the
// one to disconnect, optionally lifting its protection. Opened read-only as
// a list of what feeds and protects the output.

#include <QDialog>
#include <QList>

#include "control/views/uLVCPanelConnections.h"

class QCheckBox;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace talmaro {

class TfmLVCConnDisc : public QDialog {
  Q_OBJECT
 public:
  explicit TfmLVCConnDisc(QWidget* owner = nullptr);

  // Fills one row per entry, the first current; OK and "Unprotect" only
  // when actions are allowed. True when confirmed, with the current row's
  // input and the "Unprotect" state.
  bool Execute(const QList<tPnlInConnected>& entries, bool actionsAllowed, int& input, bool& unprotect);
  // Fills the rows without showing the dialog.
  void Fill(const QList<tPnlInConnected>& entries, bool actionsAllowed);

  QTableWidget* cxGrid1DBTableView1 = nullptr;
  QToolButton* ckUnprotect = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

  // Centres the dialog on its owner, the connection panel, on the desk or
  // floating (Execute does so before it shows).
  void CentreOnOwner();

 private:
  QList<tPnlInConnected> entries_;
};

}  // namespace talmaro
