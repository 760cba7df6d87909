#pragma once
// A frame's time source and time zone: the NTP server the frame controller
// polls, how often (minutes), whether the frame serves time itself, and
// the index of its zone in the time-zone table.

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TIpAddressEdit;
class TSetupSession;

// The time fields of a frame's Rack row.
struct TRackNtp {
  QString ServerIP = QStringLiteral("0.0.0.0");
  int PoolInterval = 0;  // 0 to 65535 minutes
  bool LocalServer = false;
  int IdTimeZone = 0;
  bool operator==(const TRackNtp&) const = default;
};

// The frame's fields; nothing when the frame does not exist. Null columns
// read as the defaults.
std::optional<TRackNtp> ReadRackNtp(TSetupSession& session, int idRack);
// Stores the fields (the address must be an IPv4 text, the interval and
// zone in range: otherwise nothing is written and the answer is false).
bool WriteRackNtp(TSetupSession& session, int idRack, const TRackNtp& ntp);

class TfmRackNTPConfig : public QDialog {
  Q_OBJECT
 public:
  TfmRackNTPConfig(TSetupSession& session, int idRack, QWidget* parent = nullptr);
  // Fills "Zona Horaria" with every zone name and selects the frame's zone.
  void FillTimeZones();
  // Whether the frame was found (and so is edited).
  bool Editing() const { return ntp_.has_value(); }
  // Whether OK stored the fields.
  bool Stored() const { return stored_; }

  // "Frame <name> at <address>:<port>".
  QLabel* lbFrame = nullptr;
  TIpAddressEdit* edServerIP = nullptr;
  QSpinBox* sePoolInterval = nullptr;
  QCheckBox* cbLocalServer = nullptr;
  QListWidget* lbTimeZones = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OkClick();

  TSetupSession& session_;
  int idRack_;
  std::optional<TRackNtp> ntp_;
  bool stored_ = false;
};

}  // namespace talmaro
