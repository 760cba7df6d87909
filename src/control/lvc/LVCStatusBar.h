#pragma once
// The status bar at the bottom of the operator's main window and the lamps
// it carries: clock, configuration-change warning, controller address, link
// state, the programmable-key, receive and send lamps, the logged user and
// the blinking alarm lamp. TLVCStatusBarModel decides what every panel
// shows and runs the timers that put the lamps out; TLVCStatusBar only
// paints what the model says. The DSP load panel above it shows the load
// of the DSP cards per role (TLVCDspLoadState decides, TLVCDspLoadPanel
// paints).

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "common/cdsIni.h"

class QTimer;

namespace talmaro {

class TSettingsWatch;

// The panels of the bar, in order.
enum TStatusPanel : int {
  spClock = 0,
  spConfigChanged = 1,
  spHost = 2,
  spLinkState = 3,
  spKeyLamp = 4,
  spRxLamp = 5,
  spTxLamp = 6,
  spUser = 7,
  spAlarm = 8,
  spPicture = 9,
  spPlain = 10,
  spPanelCount = 11,
};

// Link states of the main window.
enum TLinkState : int { lsNotConnected = 0, lsConnected = 1, lsConnecting = 2 };

// The small pictures the bar draws.
enum class TStatusPicture { None, Clock, User, Alarm, Fixed };

// What one panel shows. An invalid Background means the bar's own colour.
struct TStatusPanelLook {
  QString Text;
  QColor Background;
  QColor TextColor = Qt::black;
  bool Bold = false;
  bool Centred = false;
  bool Framed = false;  // the clock's frame
  int TextLeft = 1;     // text offset from the panel's left (not centred)
  TStatusPicture Picture = TStatusPicture::None;
  QPoint PictureAt;  // offset from the panel's top left
};

class TLVCStatusBarModel : public QObject {
  Q_OBJECT
 public:
  explicit TLVCStatusBarModel(QObject* parent = nullptr);

  // Widths in pixels; panel 1 is stretched (StretchWidth).
  static int PanelWidth(int panel);
  // Raised bevel (the others are lowered).
  static bool PanelRaised(int panel);
  // The width of panel 1 for a bar of that client width: what the other
  // panels leave of it (never below 0).
  static int StretchWidth(int clientWidth);

  // What a panel shows now. Now: the clock's time.
  TStatusPanelLook Look(int panel, const QDateTime& now) const;
  // The clock's text: short date, a blank and the time.
  static QString ClockText(const QDateTime& now);

  // --- state shown ---------------------------------------------------------
  int LinkState() const { return linkState_; }
  // 0, 1 and 2; other values leave the state as it is.
  void SetLinkState(int state);
  bool OfflineMode() const { return offline_; }
  void SetOfflineMode(bool offline);
  QString UserName() const { return userName_; }
  void SetUserName(const QString& name);
  QString Host() const { return host_; }
  void SetHost(const QString& host);
  bool ConfigChanged() const { return configChanged_; }

  bool KeyLamp() const { return keyLamp_; }
  bool RxLamp() const { return rxLamp_; }
  bool TxLamp() const { return txLamp_; }
  bool AlarmActive() const { return alarmActive_; }
  bool AlarmBlink() const { return alarmBlink_; }
  // The alarm lamp stands out under the mouse (only while alarms are on).
  bool AlarmRaised() const { return alarmRaised_; }
  void SetAlarmRaised(bool raised);

  // --- lamps -----------------------------------------------------------------
  // A line came in: the receive lamp lights; a link that was connecting is
  // now connected. The lamp goes out 500 ms after the first line of a burst.
  void ShowRxActivity();
  // A message went out: the send lamp lights for 500 ms.
  void ShowTxActivity();
  // A programmable key fired: the key lamp lights for 200 ms.
  void ShowKeyActivity();
  // The controller's configuration database changed.
  void ShowConfigChanged();
  // Why the operator's last command was not carried out, in the panel of
  // the configuration warning while there is none; empty clears it. Brief,
  // when given, is what the panel shows of it (Text stays the panel's
  // tool tip). Every refusal is seen as new: the panel flashes, and the
  // same refusal again counts up, "(×2)", "(×3)"...
  void ShowMessage(const QString& text, const QString& brief = QString());
  QString Message() const { return message_; }
  // The station's connection table fell behind the live model (why: the
  // database's reason); shown in the same panel, before any message, until
  // an empty text says it is in step again.
  void SetTableStale(const QString& why);
  QString TableStale() const { return tableStale_; }
  // What the panel shows of the message: its brief form and the count.
  QString ShownMessage() const;
  // How often the message was given in a row (0 without one).
  int MessageRepeats() const { return repeats_; }
  // The panel stands out for a moment after each refusal.
  bool MessageFlashing() const { return flashing_; }
  // Alarms on: the lamp blinks every 500 ms; off: it stops, blink cleared.
  void SetAlarmActive(bool active);

  QTimer* tiTime() const { return tiTime_; }
  QTimer* tiKey() const { return tiKey_; }
  QTimer* tiClearIn() const { return tiClearIn_; }
  QTimer* tiClearOut() const { return tiClearOut_; }
  QTimer* tiAlarm() const { return tiAlarm_; }
  QTimer* tiFlash() const { return tiFlash_; }

  TdsIni Ini;
  // The watch of the settings the bar uses ([MAINBAR] AutoRefresh).
  const TSettingsWatch& SettingsWatch() const { return *settingsWatch_; }
  bool AutoRefresh() const { return autoRefresh_; }

 Q_SIGNALS:
  // A panel must be painted again; -1: the whole bar.
  void PanelChanged(int panel);
  // The link state changed (the window shows it).
  void LinkStateChanged(int state);

 private:
  void TimeTick();

  int linkState_ = lsNotConnected;
  bool offline_ = false;
  QString userName_;
  QString host_;
  bool configChanged_ = false;
  QString message_;
  QString tableStale_;
  QString brief_;
  int repeats_ = 0;
  bool flashing_ = false;
  bool keyLamp_ = false;
  bool rxLamp_ = false;
  bool txLamp_ = false;
  bool alarmActive_ = false;
  bool alarmBlink_ = false;
  bool alarmRaised_ = false;
  QTimer* tiTime_;
  QTimer* tiKey_;
  QTimer* tiClearIn_;
  QTimer* tiClearOut_;
  QTimer* tiAlarm_;
  QTimer* tiFlash_;
  TSettingsWatch* settingsWatch_ = nullptr;
  bool autoRefresh_ = false;
};

// The painted bar. Hovering the alarm lamp while alarms are on raises it;
// clicking the raised lamp asks for the alarm view.
class TLVCStatusBar : public QWidget {
  Q_OBJECT
 public:
  explicit TLVCStatusBar(TLVCStatusBarModel& model, QWidget* parent = nullptr);

  // The panel's rectangle in the bar as it is laid out now.
  QRect PanelRect(int panel) const;
  // The last rectangles painted of the clock, the lamps and the alarm lamp.
  QRect LastPainted(int panel) const { return painted_[static_cast<size_t>(panel)]; }
  // The panel under a point of the bar, -1 when none.
  int PanelAt(const QPoint& point) const;

  // The mouse moved over the bar / the application: raises or lowers the
  // alarm lamp (only while alarms are on).
  void StatusBarMouseMove(const QPoint& point);
  // A mouse move anywhere in the program (screen coordinates): a raised
  // lamp is lowered when the mouse left it both across and up and down.
  void AppMouseMove(const QPoint& globalPoint);
  // A click: only a raised lamp reacts (lowered, then AlarmViewRequested).
  void StatusBarClick();

  QSize sizeHint() const override;

 Q_SIGNALS:
  void AlarmViewRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The message panel's tool tip: the message in full.
  bool event(QEvent* event) override;

 private:
  void DrawPicture(QPainter& p, TStatusPicture picture, const QPoint& at) const;

  TLVCStatusBarModel& model_;
  std::array<QRect, spPanelCount> painted_{};
};

// One gauge of the DSP load panel.
struct TDspGauge {
  QString Caption;
  int Position = 0;
  QString Hint;
  bool Warning = false;  // its warning picture is shown
};

// The DSP load panel's state, from the load reports of the live model.
class TLVCDspLoadState {
 public:
  TLVCDspLoadState();

  // The hint of a load report: "NO DSP boards" without cards, else "DSP
  // Board List: " and " [F-n]" for each card (n = its slot less 19).
  static QString LoadHint(const std::vector<int>* cards);
  // The warning of a gauge: no load at all, or more than the cards can do.
  static bool LoadWarning(int load) { return load > 100 || load == 0; }

  // Kinds 0 "Vu Meters", 1 "Matrix", 2 "Audio Process", 3 "Routing" and 5
  // "Codec" set their gauge; 4 the backup group. Other kinds change
  // nothing. Cards may be null (no list).
  void DspLoadChanged(int kind, int load, const std::vector<int>* cards);

  // The gauges in the order shown: Vu Meters, Matrix, Audio Process,
  // Routing, Codec.
  std::array<TDspGauge, 5> Gauges;
  // The gauge of a kind; null for 4 and unknown kinds.
  TDspGauge* GaugeOfKind(int kind);

  // Backup group.
  bool BackupReady = false;
  bool NoBackupShown = true;
  int BackupCount = 0;
  QString BackupText;
  QString BackupHint;
};

// The "DSP Load" panel: black, the five gauges with their warnings and the
// backup group.
class TLVCDspLoadPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TLVCDspLoadPanel(QWidget* parent = nullptr);
  TLVCDspLoadState State;
  // Shows the state again (after DspLoadChanged).
  void Refresh();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect GaugeRect(int index) const;
  QRect BackupRect() const;
};

}  // namespace talmaro
