#pragma once
// The status bar of TalmaroSetup's main window: three panels drawn by the
// window itself: the date and time (repainted every second), the logged-on
// user on green or "Not logged!" on red, and a last small panel.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

class QTimer;

namespace talmaro {

// What one panel shows.
struct TSetupStatusPanel {
  QString Text;
  QColor Background;
  QColor TextColour;
  bool Bold = false;
};

class TSetupStatusBar : public QWidget {
  Q_OBJECT
 public:
  explicit TSetupStatusBar(QWidget* parent = nullptr);

  // Widths of panels 1 and 2; panel 0 takes the rest.
  static constexpr int kUserWidth = 200;
  static constexpr int kLastWidth = 40;

  void SetUserName(const QString& name);
  const QString& UserName() const { return userName_; }
  // What panel Index (0..2) shows at that moment.
  TSetupStatusPanel Panel(int index, const QDateTime& now = QDateTime::currentDateTime()) const;
  int PanelWidth(int index) const;

  // Repaints every second.
  QTimer* tiTime = nullptr;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString userName_;
};

}  // namespace talmaro
