#pragma once
// "Adjust Satellite Channels": per sub-frame, the state and channel count
// of each MADI interface of its cards, the router size of the sub-frame
// against the size of its links to the main frame, and the work mode of
// its satellite cards (transport or satellite). Every change is stored at
// once.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace talmaro {

class TSetupSession;

// Interface states.
enum TSatelliteState { ssFree = 0, ssLinked = 1, ssDisabled = 2 };
// "Free", "Linked", "Disabled".
QString SatelliteStateText(int state);

// One board of the sub-frame.
struct TSatelliteBoard {
  int IdRack = 0;
  int IdBoard = 0;
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model, Description;
  bool InterMadi1 = false, InterMadi2 = false;
  // The main-frame card whose link 1 (IdBoard1, INT1) and link 2 (IdBoard2,
  // INT2) names this card, with the interface of this card it uses; -1 when
  // none.
  int IdBoard1 = -1, Int1 = -1, IdBoard2 = -1, Int2 = -1;
  // Computed.
  int State1 = ssFree, State2 = ssFree;
  int NChannels1 = 0, NChannels2 = 0;
  bool Used1 = false, Used2 = false;
};

// Fills the computed columns of a board; CountLines gives the channels laid
// out on an interface (IdBoard, interface).
void ComputeSatelliteBoard(TSatelliteBoard& board, const std::function<int(int, int)>& countLines);
// The boards of a frame, by slot, computed.
QList<TSatelliteBoard> SatelliteBoards(TSetupSession& session, int idRack);

struct TSubframeSizes {
  QList<QPair<QString, int>> BoardInfo;  // line type and count
  int RouterSize = 0;
  int LinkSize = 0;
  bool LinkTooSmall() const { return LinkSize < RouterSize; }
  bool WorkModeEnabled() const { return LinkSize > 0; }
};
TSubframeSizes SubframeSizes(TSetupSession& session, int idRack);

// One board of the strip.
struct TSatelliteBoardPanel {
  QFrame* Panel = nullptr;
  QLabel* State1 = nullptr;  // MADI cards only
  QLabel* Channels1 = nullptr;
  QLabel* State2 = nullptr;  // model 12 only
  QLabel* Channels2 = nullptr;
};

class TfmSatelliteChannels : public QDialog {
  Q_OBJECT
 public:
  TfmSatelliteChannels(TSetupSession& session, int idRack, QWidget* parent = nullptr);
  ~TfmSatelliteChannels() override;

  // Loads a frame: its boards, sizes and work mode.
  void LoadFrame(int idRack);
  int LoadedRack() const { return idRack_; }
  const QList<TSatelliteBoard>& Boards() const { return boards_; }
  const QList<TSatelliteBoardPanel>& Panels() const { return panels_; }
  const TSubframeSizes& Sizes() const { return sizes_; }
  // The selected board's row, -1 when none.
  int SelectedRow() const { return selected_; }
  void SelectRow(int row);
  // Whether the work-mode balloon is up, and how often it came up.
  bool BalloonVisible() const;
  int BalloonCount() const { return balloons_; }

  void SaveChannelsClick(int iface);
  void SetupBoardClick();
  void TransportModeClick();
  void SatelliteModeClick();

  QComboBox* cbFrame = nullptr;
  QGridLayout* strip = nullptr;
  QGroupBox* gbSetupBoard = nullptr;
  QPushButton* btSetupBoard = nullptr;
  QLabel* lbAutoChannels = nullptr;
  QGroupBox* gbInterface1 = nullptr;
  QSpinBox* seChannels1 = nullptr;
  QPushButton* btSave1 = nullptr;
  QGroupBox* gbInterface2 = nullptr;
  QSpinBox* seChannels2 = nullptr;
  QPushButton* btSave2 = nullptr;
  QTableWidget* tbBoardInfo = nullptr;
  QLabel* lbRouterSize = nullptr;
  QLabel* lbLinkSize = nullptr;
  QLabel* lbLinkWarning = nullptr;
  QGroupBox* gbWorkMode = nullptr;
  QRadioButton* rbTransport = nullptr;
  QRadioButton* rbSatellite = nullptr;
  QRadioButton* rbUnknown = nullptr;  // never shown
  QLabel* lbBalloon = nullptr;
  QPushButton* btOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowBoards();
  void ShowSizes();
  void ShowWorkMode();
  void ShowBalloonIfUndecided();
  void ReloadSelecting(int idBoard);

  TSetupSession& session_;
  int idRack_ = -1;
  bool activated_ = false;
  int selected_ = -1;
  int balloons_ = 0;
  int mode_ = 0;
  QList<TSatelliteBoard> boards_;
  QList<TSatelliteBoardPanel> panels_;
  TSubframeSizes sizes_;
  QScrollArea* stripArea_ = nullptr;
};

}  // namespace talmaro
