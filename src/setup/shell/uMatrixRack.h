#pragma once
// The frame editor: the modal dialog that creates a frame or changes one
// (one row of the kernel's Rack table), and that gives a running frame new
// controller addresses by writing "ipact.cfg" into two of its folders over
// FTP.

#include <QDialog>
#include <QString>
#include <QVariant>

class QGroupBox;
class QSqlDatabase;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TSetupSession;
class TdmKernel;

// An address control's text that counts as no address: empty after
// trimming, or the bare dots "...".
bool IsBlankAddress(const QString& text);
// The one line of "ipact.cfg": the cluster address, IP1, IP2, gateway and
// mask, each followed by "#", ended by CR LF.
QByteArray IpactContent(const QString& cluster, const QString& ip1, const QString& ip2, const QString& gateway,
                        const QString& mask);
// Writes the file into the frame's folders framefolder::Live and
// framefolder::Supervisor (transfer/FrameFolders.h) at Host; Text becomes
// the host, " : " and the outcome. True when the frame took the file.
bool UploadIpact(const QString& host, int port, const QString& cluster, const QString& ip1, const QString& ip2,
                 const QString& gateway, const QString& mask, QString& text);
// Links a newly stored frame: the first frame becomes master of itself,
// any later one the slave of the master; its IDHWFrame becomes its IdRack.
void RegisterFrame(TdmKernel& kernel, const QSqlDatabase& db, int idRack);

class TfmRack : public QDialog {
  Q_OBJECT
 public:
  ~TfmRack() override;

  // "New frame": a new record with the defaults of a new frame.
  static TfmRack* CreateNewFrame(TSetupSession& session, QWidget* parent = nullptr);
  // "Update frame": the frame's record; FoundFrame tells whether it exists.
  static TfmRack* CreateForFrame(TSetupSession& session, int idRack, QWidget* parent = nullptr);

  bool FoundFrame = false;
  // The stored frame's IdRack (-1 while a new frame is not stored).
  int IdRack() const { return idRack_; }
  bool Inserting() const { return state_ == State::Insert; }
  bool Editing() const { return state_ == State::Edit; }
  // The FTP port of the frames ([FTP] Port when made).
  int FtpPort = 21;

  QLineEdit* edName = nullptr;
  QLineEdit* edPort1 = nullptr;
  QLineEdit* edPortVu1 = nullptr;
  QLineEdit* edMcIP = nullptr;
  QSpinBox* spMcPort = nullptr;
  QLineEdit* edIP1 = nullptr;
  QLineEdit* edIP2 = nullptr;
  QLineEdit* edClusterIP = nullptr;
  QLineEdit* edGateway = nullptr;
  QLineEdit* edMask = nullptr;
  QGroupBox* gbAddresses = nullptr;
  QGroupBox* gbSetIPs = nullptr;
  QLineEdit* edCurrentIP1 = nullptr;
  QLineEdit* edCurrentIP2 = nullptr;
  QLineEdit* edNewIP1 = nullptr;
  QLineEdit* edNewIP2 = nullptr;
  QLineEdit* edNewCluster = nullptr;
  QPushButton* btShow = nullptr;
  QPushButton* btUploadConfig = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  bool ValidateFrame();
  void btShowClick();
  void btUploadConfigClick();
  void done(int result) override;

 private:
  enum class State { Browse, Edit, Insert };
  TfmRack(TSetupSession& session, QWidget* parent);
  bool AddressInUse(const QString& address);
  // Stores the controls into the row (inserting or updating it).
  void Post();
  // Post, and the link of a new frame, as one change.
  void Store();
  // True when the record may close with OK.
  bool CloseQueryOk();

  TSetupSession& session_;
  State state_ = State::Browse;
  int idRack_ = -1;
  QString openedIP1_;
};

}  // namespace talmaro
