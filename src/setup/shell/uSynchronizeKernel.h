#pragma once
// Hardware synchronisation ("Synchronize Kernel"): reads a frame's card
// inventory from its controller ("HARDWARE") and brings the kernel's boards
// of that frame into line: cards only the frame reports are added, cards in
// slots the frame reports empty are removed (when the user agrees), cards
// of another model are replaced. TSynchronizeKernel holds the two lists and
// the rules; TfmSynchronizeKernel shows them side by side and runs the
// dialogue over the system editor's controller link.

#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>
#include <functional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QWidget;

namespace talmaro {

class TSetupSession;
class TdmKernel;
class TdmNetwork;

// A card the frame reports.
struct THardwareCard {
  int IdRack = 0;
  int RackSlot = 0;  // from 1
  int BoardModel = 0;
  QString Model;  // "Model - Description"
};

// Status of a kernel card against the frame.
enum TSyncStatus { ssOK = 0, ssNewCard = 1, ssRemoved = 2, ssDifferent = 3 };

// A card of the kernel, or one found only in the frame.
struct TKernelCard {
  QString RackName;
  QString RackIP;
  int IdBoard = 0;
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model;
  int Status = ssOK;
  int IdRack = 0;
};

// A model of the kernel's BoardModel table.
struct TSyncBoardModel {
  QString Description;  // "Model - Description"
  int NumGPI = 0;
  int NumGPO = 0;
  int NumInputs = 0;
  int NumOutputs = 0;
};

class TSynchronizeKernel {
 public:
  // The frame: the address it is reached at (its cluster address, or its
  // controller's when it has none; FrameAddress).
  TSynchronizeKernel(TdmKernel& kernel, const QSqlDatabase& db, const QString& address);

  // "OK", "New Card", "Card Remv", "Diff Card"; empty for any other status.
  static QString StatusText(int status);
  // Black, green, red, orange; black for any other status.
  static QColor StatusColour(int status);

  QString Address() const { return address_; }

  // The kernel's models (qryBoardModels) and its cards of the frame
  // (qryLocal, racks without boards left out, sorted by frame and slot).
  void LoadBoardModels();
  void LoadLocal();

  // One group of a HARDWARE reply: Text holds pairs of a slot counted from
  // 0 and a model, each a decimal number followed by a comma (a number that
  // cannot be read counts 0). Replaces the frame's list by the pairs whose
  // model the kernel knows and whose slot a frame has, sorted by slot, and
  // marks the list received.
  void HardwareReceived(int slot, const QString& text);

  // Sets each kernel card's status against the frame's list (by slot) and
  // appends the frame's cards the kernel lacks; answers whether any
  // difference exists.
  bool CompareBoards();

  // Both models exist and have the same GPI, GPO, input and output counts.
  bool IsCompatibleModel(int kernelModel, int frameModel) const;

  // A question of the synchronisation with its buttons and the one Enter
  // presses (No or Cancel: never an answer that changes the kernel);
  // answers the modal result.
  using TAsk = std::function<int(const QString& question, unsigned buttons, unsigned defaultButton)>;

  // Applies the differences: new cards are added; a removed card is
  // deleted when Ask answers Yes (Yes/No, No the default); a different
  // card of a compatible model is replaced by the frame's on Yes, deleted
  // on No and left as it is on Cancel (Yes/No/Cancel, Cancel the default:
  // every other answer changes the kernel); a different card of an
  // incompatible model is deleted. Progress(step, count) after each row.
  // Each change made is logged.
  void Apply(const TAsk& ask, const std::function<void(int step, int count)>& progress = {});

  // The rows that still differ after a comparison, one line a card
  // ("R - 4: Card Remv <model>").
  QStringList Differences() const;

  QVector<THardwareCard> Hardware;
  QVector<TKernelCard> Local;
  bool Received = false;
  bool TimedOut = false;

 private:
  // Deletes the kernel card of row Row with everything attached to it and
  // removes the row.
  void DeleteRow(int row);
  int RackOfFrame() const;

  TdmKernel& kernel_;
  QSqlDatabase db_;
  QString address_;
  QMap<int, TSyncBoardModel> models_;
};

// The rows of one of the two lists for a grid: "Frame", "Slot", "Model"
// (and "Status" for the kernel's list, with its colours).
class TSyncCardsModel : public QAbstractTableModel {
 public:
  TSyncCardsModel(const TSynchronizeKernel& sync, bool kernelSide, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void Refresh();

 private:
  const TSynchronizeKernel& sync_;
  bool kernelSide_;
};

class TfmSynchronizeKernel : public QDialog {
  Q_OBJECT
 public:
  // Installs its handlers on the link, reconnects it to the frame on the
  // port of [SETUP] PORT, asks for the cards, loads the kernel's list and
  // enables "Synchronize" only for a user holding action right 22.
  TfmSynchronizeKernel(TSetupSession& session, TdmNetwork& link, const QString& address, QWidget* parent = nullptr);
  ~TfmSynchronizeKernel() override;

  // How long the frame's list is waited for.
  int TimeOutMs = 10000;

  // The whole dialogue; answers whether differences remain after it.
  bool WaitForHardware();

  TSynchronizeKernel& Sync() { return sync_; }
  // Compares the frame's cards with the kernel's and shows the statuses,
  // each column as wide as its texts; answers whether they differ.
  bool CompareBoards();
  void HardwareReceived(int slot, const QString& text);
  void SendHardwareRequest();
  void sbSyncMatrixClick();
  void CancelSync();

  QTableView* grHardware = nullptr;
  QTableView* grLocal = nullptr;
  QPushButton* sbSyncMatrix = nullptr;
  QPushButton* sbCancelMatrix = nullptr;
  QWidget* paProgress = nullptr;
  QProgressBar* pbProgress = nullptr;

 private:
  void RefreshGrids();

  TSetupSession& session_;
  TdmNetwork& link_;
  TSynchronizeKernel sync_;
  TSyncCardsModel* hardwareModel_;
  TSyncCardsModel* localModel_;
  QHBoxLayout* grids_ = nullptr;  // the two lists side by side
  QTimer* tiTimeOut_;
  QList<QMetaObject::Connection> linkConnections_;
  std::exception_ptr applyError_;
};

}  // namespace talmaro
