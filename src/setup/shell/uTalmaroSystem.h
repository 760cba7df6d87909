#pragma once
// The hardware system editor: the module of the tree's "Talmaro System"
// node. It shows the kernel's frames with their cards and lines, the GPIO
// resources, system events, kernel XY panels, external resources, the
// frames' time servers, VCCUs, operator circuits and VoIP channels, and
// writes every change to the kernel at once (there is no save step).
//
// The rules of the pages and buttons are plain functions below so that they
// can be checked without a window.

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "setup/shell/SetupModule.h"

class QAction;
class QComboBox;
class QItemSelectionModel;
class QPushButton;
class QSqlDatabase;
class QSqlTableModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace talmaro {

class TKernelDataSet;
class TSetupSession;
class TdmKernel;
class TdmNetwork;

// ---- Rules of the editor ---------------------------------------------------

// A page of the editor: its caption and tag (the tag picks what the page
// reloads when it is entered).
struct TSystemPage {
  QString Caption;
  int Tag = 0;
};
// The pages in their order; without the control units ([SHOW] CU false) the
// "VCCUs", "Operator Circuits" and "VoIP" pages do not exist.
std::vector<TSystemPage> SystemPages(bool showControlUnits);

// The "Extra Info" text of a board: the backup text ("Card Backup", "..."
// without a partner, else "Slot %d"), replaced by a DSP card's work mode
// when it has one.
QString BoardExtraInfo(bool backup, int backupSlot, const QVariant& workMode);
// The "Slot Num." caption: the slot's name, empty for a board of model 0.
QString BoardSlotCaption(int rackSlot, int boardModel);
// "&Setup Board Interface" and "Config. Backup" for a board's model.
bool HasBoardInterface(int boardModel);
bool HasBackupConfig(int boardModel);

// Which of the two sub-frame buttons shows for the current frame.
struct TSubFrameButtons {
  bool ConnectSubFrames = false;
  bool SetupSubFrameChannels = false;
};
// FrameCount frames, the current frame IdRack and the master frame (-1
// none).
TSubFrameButtons SubFrameButtons(int frameCount, int idRack, int masterRack);

// The name of a new VCCU or operator circuit after the last row's name
// (none: an empty table): that number plus one, "1" for the first; nothing
// when the last name is no decimal integer.
std::optional<QString> NextNumberedName(const std::optional<QString>& lastName);

// ---- The module ------------------------------------------------------------

// A compact model of the chosen frame's boards.
class TBoardListModel;

class TfmTalmaroSystem : public TSetupModule {
  Q_OBJECT
 public:
  explicit TfmTalmaroSystem(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmTalmaroSystem() override;

  // One board of the list.
  struct TBoardRow {
    int IdBoard = 0;
    int IdRack = 0;
    int RackSlot = 0;
    int BoardModel = 0;
    bool Backup = false;
    int BackupSlot = 0;
    QString Model;
    QString Description;
    QVariant WorkMode;
  };

  QTabWidget* pgSystem = nullptr;
  // Matrices page.
  QComboBox* lcFrame = nullptr;  // "Frame:"
  QTableView* grFrames = nullptr;
  QTableView* grRacks = nullptr;
  QTableView* grBoards = nullptr;
  QTableView* grLines = nullptr;
  QPushButton* btFrames = nullptr;  // "   Frames" drop-down
  QPushButton* btBoards = nullptr;  // "  Boards" drop-down
  QAction* acAddFrame = nullptr;
  QAction* acModifyFrame = nullptr;
  QAction* acDeleteFrame = nullptr;
  QAction* acAddBoard = nullptr;
  QAction* acSetupBoard = nullptr;
  QAction* acDeleteBoard = nullptr;
  QPushButton* btConnectSubFrames = nullptr;
  QPushButton* btSubFrameChannels = nullptr;
  QPushButton* btGetBoardList = nullptr;
  QPushButton* btConfigBackup = nullptr;
  // Other pages.
  QTableView* grPhysicalLines = nullptr;
  QTableView* grGPIO = nullptr;
  QTableView* grSystemEvents = nullptr;
  QTableView* grXYPanels = nullptr;
  QPushButton* btNewXYPanel = nullptr;
  QPushButton* btModifyXYPanel = nullptr;
  QPushButton* btDeleteXYPanel = nullptr;
  QTableView* grExtResources = nullptr;
  QTableView* grNTP = nullptr;
  QPushButton* btModifyNTP = nullptr;
  QTableView* grVCCU = nullptr;
  QPushButton* btNewVCCU = nullptr;
  QPushButton* btDeleteVCCU = nullptr;
  QTableView* grMonCircuits = nullptr;
  QPushButton* btNewMonCircuit = nullptr;
  QPushButton* btDeleteMonCircuit = nullptr;
  QTableView* grVoip = nullptr;
  QToolButton* btVoipWizard = nullptr;
  QToolButton* btVoipAdd = nullptr;
  QToolButton* btVoipEdit = nullptr;
  QToolButton* btVoipDelete = nullptr;

  // The page captions in their order.
  QStringList PageCaptions() const;
  // Makes the page with this (untranslated) caption the current one; false
  // when absent.
  bool ShowPage(const QString& caption);

  // The lookup's key (-1 when empty) and the rows of the lists.
  int CurrentFrameId() const;
  int FrameCount() const;
  QString FrameText(int row) const;
  bool SelectFrame(int idRack);
  int BoardCount() const;
  const TBoardRow* CurrentBoard() const;
  bool SelectBoard(int rackSlot);
  // The "Slot Num.", "Board Model", "Description", "Extra Info" texts of a
  // board row.
  QStringList BoardTexts(int row) const;
  int LineCount() const;
  QString LineText(int row, int column) const;

  void LoadFrame(int idRack);
  void UpdateFrameButtons();
  void dsBoardDataChange();

  void acAddFrameClick();
  void acModifyFrameClick();
  void acDeleteFrameClick();
  void acAddBoardClick();
  void acSetupBoardClick();
  void acDeleteBoardClick();
  void btConnectSubFramesClick();
  void btSubFrameChannelsClick();
  void btGetBoardListClick();
  // How long "Get Frame Board List" waits for the frame's list.
  int BoardListTimeOutMs = 10000;
  void btConfigBackupClick();
  void btNewXYPanelClick();
  void btModifyXYPanelClick();
  void btDeleteXYPanelClick();
  void btModifyNTPClick();
  void btNewVCCUClick();
  void btDeleteVCCUClick();
  void btNewMonCircuitClick();
  void btDeleteMonCircuitClick();
  void btVoipAddClick();
  void btVoipEditClick();
  void btVoipDeleteClick();

  // The data sets behind the other pages (for their readers).
  TKernelDataSet* XYPanels() const { return xyPanels_; }
  TKernelDataSet* VCCUs() const { return vccu_; }
  QSqlTableModel* MonCircuits() const { return monCircuits_; }
  QSqlTableModel* ExtResources() const { return extResources_; }
  TKernelDataSet* Voip() const { return voip_; }
  TKernelDataSet* Frames() const { return frames_; }

 protected:
  void ModuleClose() override;

 private:
  QWidget* MakeMatricesPage();
  QWidget* MakeListPage(QTableView*& grid, const char* name);
  QPushButton* PageButton(QWidget* page, const char* name, const char* caption, void (TfmTalmaroSystem::*click)());
  void PageChanged(int index);
  void RefreshFrames();
  void ReloadLookup(int idRack);
  void OpenBoards(int idRack);
  void OpenLines();
  // Opens or reads again a list; a failure is logged and leaves it as it was.
  void Reopen(TKernelDataSet* ds);
  void RefreshXYPanels();
  void UpdateListButtons();
  void AddNumbered(const QString& table);
  void DeleteLastNumbered(const QString& table, const QString& key);
  int CurrentVoipRow() const;
  QSqlDatabase Db() const;

  TSetupSession& session_;
  TdmKernel& kernel_;
  bool showControlUnits_ = false;
  // Set while the boards list is read again (one reload of the lines).
  bool loadingBoards_ = false;
  TKernelDataSet* frames_ = nullptr;
  TKernelDataSet* racks_ = nullptr;
  TBoardListModel* boards_ = nullptr;
  TKernelDataSet* lines_ = nullptr;
  TKernelDataSet* xyPanels_ = nullptr;
  TKernelDataSet* vccu_ = nullptr;
  TKernelDataSet* ntp_ = nullptr;  // the NTP Server page's list of frames
  TKernelDataSet* voip_ = nullptr;
  QSqlTableModel* monCircuits_ = nullptr;
  QSqlTableModel* extResources_ = nullptr;
  std::unique_ptr<TdmNetwork> link_;
};

// Sets session.CreateSystemEditor to make the editor.
void InstallSystemEditor(TSetupSession& session);

}  // namespace talmaro
