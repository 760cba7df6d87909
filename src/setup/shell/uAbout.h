#pragma once
// The about box of TalmaroSetup: the program's version strings (compiled
// into the program), the program file's date and MD5 digest, and the
// project's web link. A borderless window; clicking the picture or "Close"
// closes it.

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>

class QLabel;
class QToolButton;

namespace talmaro {

class TDSUrlLabel;

// The version strings of the program (CompanyName, FileDescription,
// FileVersion, LegalCopyright, OriginalFilename, ProductName,
// ProductVersion).
using TVersionInfo = QMap<QString, QString>;
TVersionInfo ProgramVersionInfo();

// One version string: the translated "Sorry, no VersionInfo available in
// this executable!" when there are none, "This information is not
// available in this executable!" when that one is missing.
QString GetVersionInfoValue(const TVersionInfo& info, const QString& key);
// The file's last modification (local time); invalid when it is missing.
QDateTime GetFileDateTime(const QString& fileName);
// A date-time as the about box writes it: the short date, and the long time
// unless it is exactly midnight.
QString FileDateText(const QDateTime& time);

// The project's web address and the caption shown for it.
inline constexpr char kProjectUrl[] = "https://talmaro.example.org/";
inline constexpr char kProjectHost[] = "talmaro.example.org";

class TfmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfmAbout(QWidget* parent = nullptr);

  // Fills the value labels from the program file (ProgramFilePath unless
  // another file is named) and the version strings.
  void LoadInfo(const TVersionInfo& info = ProgramVersionInfo(), const QString& programFile = QString());

  QLabel* Image1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Close"
  QLabel* lb0 = nullptr;                // CompanyName
  QLabel* lb1 = nullptr;                // FileDescription
  QLabel* lb2 = nullptr;                // FileVersion
  QLabel* lb3 = nullptr;                // date
  QLabel* lb4 = nullptr;                // LegalCopyright
  QLabel* lb5 = nullptr;                // OriginalFilename
  QLabel* lb6 = nullptr;                // ProductName
  QLabel* lb7 = nullptr;                // ProductVersion (not shown)
  QLabel* lb8 = nullptr;                // MD5
  QLabel* lbProdVersion = nullptr;
  TDSUrlLabel* lbUrl = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Creates, fills and shows the about box modally: a window without an
// owner, centred on the screen of From (the window it is asked from).
void ShowAboutBox(QWidget* from = nullptr);

}  // namespace talmaro
