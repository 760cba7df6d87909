#pragma once
// "VU Meters and Status": an operator-designed wall of panels. A panel holds
// either one or two rows of VU frames of one size ("Standard", "Medium",
// "Big") or status items that show a general-purpose output (GPO), a
// general-purpose input (GPI) or the audio modulation of a logic line and
// sound an alarm for failures until acknowledged. The whole design is the
// small table of rows of VuStatusRows.h, edited by the customisation dialog
// and stored with saved views.
//
// The window follows the live model itself: every GPI, GPO or modulation
// update refreshes its status items, and acknowledgements of the logged-on
// user reach them. Closing sends no ACTVUMTR off: other windows may show
// the same levels.

#include <QFrame>
#include <QMdiArea>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "control/views/VuStatusItemState.h"
#include "control/views/VuStatusRows.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;

namespace talmaro {

class TLvcSession;
class TVuMeterLogicLine;
class TVuVerticalFrame;

// One status item (451 x 58).
class TfrStatusitem : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 451;
  static constexpr int kHeight = 58;

  TfrStatusitem(TLvcSession& session, int itemType, int board, int port, int alarmMinutes, int priority,
                QWidget* parent);

  // The state of the item's source from the link's live lists.
  void RefreshStatus();
  void StatusEvent(int board, int port, int code);
  // One blink tick (the timer's, every 500 ms while the item blinks).
  void tmBlinkTimer();
  void btnGPOClick();
  void sbSoundClick();

  TVuStatusItemState State;
  // How many times the item decided to play "Alarm.Wav".
  int AlarmsPlayed = 0;

  QWidget* Panel1 = nullptr;
  QLabel* lbStaItem = nullptr;
  QToolButton* sbSound = nullptr;
  QPushButton* btnGPO = nullptr;
  QLabel* pnlbtn = nullptr;
  QTimer* tmBlink = nullptr;

 private:
  void Show();
  TLvcSession& session_;
};

// One panel of the view: a top strip, the text above, the first row, the
// second row (VU panels, hidden until used) and the text below.
class TfrPanelStatus : public QFrame {
  Q_OBJECT
 public:
  explicit TfrPanelStatus(QWidget* parent);

  // The parts stacked from the top in the panel's width.
  void Relayout();

  int PanelType = 1;  // 1 status, 2 VU
  int VuType = 0;     // 0 none, 1 "Standard", 2 "Medium", 3 "Big"
  QWidget* Panel1 = nullptr;
  QLabel* lbStatustext1 = nullptr;
  QWidget* pnlStatus1 = nullptr;
  QLabel* lbStatustext2 = nullptr;
  QWidget* pnlstatus2 = nullptr;
  std::vector<TfrStatusitem*> Items;
  std::vector<TVuVerticalFrame*> Frames;  // of both rows, in the order added
};

// Floats out of the desktop and back. The user's rights of views do not
// apply to it: it keeps every box of its frame or window.
class TfmLVCVUsStatus : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCVUsStatus(TLvcSession& session, QWidget* parent = nullptr);
  ~TfmLVCVUsStatus() override;

  // The saved form of the view (the rows in a window stream); false, with
  // the view left empty, for a stream that cannot be read.
  bool LoadView(const QByteArray& stream);
  QByteArray SaveViewStream() const;
  // The rows replaced and the panels rebuilt.
  void SetRows(const TVuViewRows& rows);
  const TVuViewRows& Rows() const { return dxMemLines; }

  void BuildPanels();
  // ACTVUMTR on for the meters of every panel (after building them, and
  // each time the link comes up).
  void StartMeters();
  void ArrangePanels();
  void ClearPanels();
  void RefreshStatusItems();
  void StatusEvent(int board, int port, int code);

  void Customize1Click();
  void RenameView1Click();
  void miHideShowClick();
  void MinInOutClick();
  void tbCustomClick();
  // A click on a panel's upper text: a logon when the view has status
  // panels; the user's operate priority acknowledges from then on.
  void PanelTextClicked();

  const std::vector<TfrPanelStatus*>& Panels() const { return panels_; }
  bool Floating() const { return floating_; }

  // The header font settings read from the header row.
  QFont TitleFont() const { return titleFont_; }
  QFont ItemFont() const { return itemFont_; }

  QWidget* pVUStatusView = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QMenu* popCustom = nullptr;
  QAction* miHideShow = nullptr;
  QAction* MinInOut = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddVuFrame(TfrPanelStatus& panel, TVuMeterLogicLine& line, int row, const QString& text, int offset);
  void AddStatusItem(TfrPanelStatus& panel, const TVuViewRow& row);
  int UserPriority() const;
  void FormClose();
  // The frame that holds the view (the desk's, or the view's own while it
  // floats) has borders exactly while the header shows.
  void ShowBorders();

  TLvcSession& session_;
  TVuViewRows dxMemLines;
  QWidget* content_ = nullptr;
  std::vector<TfrPanelStatus*> panels_;
  std::vector<std::unique_ptr<TVuMeterLogicLine>> lines_;
  QFont titleFont_;
  QFont itemFont_;
  QColor statusColour_;
  QColor statusFontColour_;
  bool floating_ = false;
  bool closed_ = false;
  QPointer<QMdiArea> dockDesk_;  // the desk it floated from
};

// The table of a view in a window stream and back; false for a stream that
// is damaged or holds no view table.
QByteArray VuViewRowsStream(const TVuViewRows& rows);
bool ReadVuViewRows(const QByteArray& stream, TVuViewRows& rows, QString* error = nullptr);

}  // namespace talmaro
