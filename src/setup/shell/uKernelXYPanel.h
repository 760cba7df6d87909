#pragma once
// The "Kernel XY Panel" dialog: the name, address, mask, gateway and model
// of one XY control panel of the kernel (one XYPanels row).

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace talmaro {

class TSetupSession;

// The mask of a panel by the first number of its address: 10 "255.0.0.0",
// 172 "255.255.0.0", anything else "255.255.255.0".
QString XYPanelDefaultMask(const QString& ip);

class TfmKernelXYPanel : public QDialog {
  Q_OBJECT
 public:
  // IdKXYPanel -1 edits a new panel.
  TfmKernelXYPanel(TSetupSession& session, int idKXYPanel, QWidget* parent = nullptr);
  ~TfmKernelXYPanel() override;

  QLineEdit* edName = nullptr;
  QLineEdit* edIP = nullptr;
  // Read-only: the mask that OK stores for the address typed.
  QLineEdit* edMask = nullptr;
  QLineEdit* edGateway = nullptr;
  QComboBox* cbPanelModel = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

  int IdKXYPanel() const { return id_; }
  void BitBtn1Click();
  void BitBtn2Click();

 private:
  bool IPExists(const QString& ip);
  void ShowMask();

  TSetupSession& session_;
  int id_;
  QString openedIP_;
};

// Edits a kernel XY panel (-1: a new one); true when stored.
bool ShowKernelXYPanel(TSetupSession& session, int idKXYPanel, QWidget* parent = nullptr);

}  // namespace talmaro
