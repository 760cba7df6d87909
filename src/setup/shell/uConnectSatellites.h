#pragma once
// The links between the main frame and its sub-frames: each MADI interface
// of a main-frame MADI card (models 11 and 12) may be linked to one
// interface of a sub-frame MADI card. "Connect Satellites" shows and edits
// them; "Select Frame" chooses the main frame and the sub-frame card
// picker chooses the far end of a link. Every change is stored at once.

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace talmaro {

class TSetupSession;

// A frame of a frame list: its IdRack and the text shown.
struct TFrameItem {
  int IdRack = 0;
  QString Text;
  bool operator==(const TFrameItem&) const = default;
};

// The number as the database engine's Str writes it: a blank in front of a
// number that is not negative.
QString JetStr(int value);
// Every frame, by name, as "Select Frame" lists it.
QList<TFrameItem> SelectFrameItems(TSetupSession& session);
// The sub-frames (frames some other frame is master of), by IdRack, as
// "Name [ClusterIP]".
QList<TFrameItem> SubFrameItems(TSetupSession& session);

// Whether interface Iface (1 or 2) of a sub-frame card can take no link: it
// is linked already, it is switched off, or it is the second interface of a
// one-interface card (model 11).
bool SubframeInterfaceUsed(int iface, int model, bool active, bool linked);

// A MADI card of a sub-frame in the card picker.
struct TSubframeCard {
  int IdBoard = 0;
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model, Description;
  bool Used1 = true, Used2 = true;
};
QList<TSubframeCard> SubframeCards(TSetupSession& session, int idRack);

// One MADI interface of a main-frame card and the sub-frame card it links
// (SatelliteID empty when none).
struct TSatelliteLink {
  int IDBoard = 0;
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model, Description;
  int Interface = 1;
  bool Active = false;
  bool Backup = false;
  QVariant SatelliteID;  // IdRack of the linked card's frame
  int SatBoard = -1;
  int SatBoardSlot = 0;
  int SatBoardModel = 0;
  QString SatModel, SatBoardDescription;
  int SatInterface = 0;
  QString SatDescription;  // the linked card's frame name
  bool SatBackup = false;
  bool Linked() const { return SatelliteID.isValid() && !SatelliteID.isNull(); }
};
// The interfaces of a frame's MADI cards by slot: two rows for a model-12
// card, one for a model-11 card.
QList<TSatelliteLink> SatelliteLinks(TSetupSession& session, int idRack);

// "Select Frame": every frame; OK only while one is chosen.
class TfmSelectFrame : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelectFrame(TSetupSession& session, QWidget* parent = nullptr);
  // The chosen frame, -1 when none.
  int IdRack() const;

  QComboBox* cbFrame = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};
// The chosen frame's IdRack, -1 when cancelled.
int SelectFrame(TSetupSession& session, QWidget* parent = nullptr);

// The sub-frame card picker.
class TfmSelectSubframeBoard : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelectSubframeBoard(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmSelectSubframeBoard() override;
  // Loads the cards of the frame chosen in the frame list.
  void LoadCards();
  int IdRack() const;
  // The card of the current grid row, -1 when none.
  int IdBoard() const;
  // The interface chosen: 1 unless "Select Interface 2" ended the dialog.
  int Interface() const { return interface_; }
  const QList<TSubframeCard>& Cards() const { return cards_; }

  QComboBox* cbFrame = nullptr;
  QTableWidget* grid = nullptr;  // Board Model, Board Description, Slot, Interface 1, Interface 2
  QPushButton* btSelect1 = nullptr;
  QPushButton* btSelect2 = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void UpdateButtons();

  TSetupSession& session_;
  QList<TSubframeCard> cards_;
  int interface_ = 1;
};
// True when the user chose a card's interface: the sub-frame, the card and
// the interface (1 or 2).
bool SelectSubframeBoard(TSetupSession& session, int& idRack, int& idBoard, int& iface, QWidget* parent = nullptr);

// One panel of "Connect Satellites".
struct TSatellitePanel {
  QFrame* Panel = nullptr;
  QToolButton* ConfigBoard = nullptr;  // interface-1 rows only
  QLabel* Active = nullptr;            // "Interface Disabled" or empty
  QLabel* Backup = nullptr;            // "Backup" or empty
  QPushButton* ConnectTo = nullptr;    // the selected panel only
  QFrame* Satellite = nullptr;         // the linked card, when there is one
  QLabel* SatBackup = nullptr;
  QToolButton* SatConfigBoard = nullptr;
  QToolButton* Remove = nullptr;
};

class TfmConnectSatellites : public QDialog {
  Q_OBJECT
 public:
  explicit TfmConnectSatellites(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmConnectSatellites() override;
  // The first activation shows the main frame.
  void Activate();
  // Shows a frame (none when it does not exist).
  void ShowFrame(int idRack);
  // Reads the rows again and rebuilds the panels.
  void RebuildRows();
  void SelectRow(int row);
  int SelectedRow() const { return selected_; }
  int ShownRack() const { return idRack_; }
  const QList<TSatelliteLink>& Links() const { return links_; }
  const QList<TSatellitePanel>& Panels() const { return panels_; }

  void SelectMainFrameClick();
  void ConnectToClick(int row);
  void RemoveClick(int row);
  void ConfigBoardClick(int row, bool satellite);

  QLabel* lbName = nullptr;
  QLabel* lbClusterIP = nullptr;
  QLabel* lbNoMainFrame = nullptr;
  QPushButton* btSelectMainFrame = nullptr;
  QScrollArea* grid = nullptr;
  QPushButton* btOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSatellitePanel MakePanel(int row, QWidget* parent);

  TSetupSession& session_;
  bool activated_ = false;
  int idRack_ = -1;
  int selected_ = -1;
  QList<TSatelliteLink> links_;
  QList<TSatellitePanel> panels_;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
};

}  // namespace talmaro
