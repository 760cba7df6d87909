#pragma once
// "Transport Router Crosspoints": which physical line of a frame (the
// normal line, a row) each line of a transport card with the transport
// router switched on (a column) carries, stored one row per pair in
// TransportCrosspoints. TRouterCrosspointsLogic holds the rules on a grid
// that need not be shown; TfmRouterCrosspoints is the window around it.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "setup/book/uCrossPoints.h"
#include "ui/zolXY.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace talmaro {

class TdmBook;

// A physical line of the router grid.
struct TRouterLine {
  int IdPhysicLine = 0;
  int IOType = 0;
  QString Alias;
  QString Name;
};
// The sources of a frame (its boards' lines, and those of boards without a
// frame, but for the MADI and QX413 cards) or its destinations (the lines
// of its QX413 and MADI cards whose transport router is on), by name.
std::vector<TRouterLine> RouterLines(const QSqlDatabase& book, int idRack, bool destinations);

// A stored transport crosspoint between two physical lines.
struct TTransportPair {
  int NormalLine = 0;
  int TransLine = 0;
  bool operator==(const TTransportPair&) const = default;
};
// The pairs of physical lines, in table order (rows that carry a logic
// line are not pairs of physical lines and are left out).
std::vector<TTransportPair> TransportPairs(const QSqlDatabase& book);

class TRouterCrosspointsLogic {
 public:
  TRouterCrosspointsLogic(TdmBook& book, TzolXY& grid);

  // The first opening: the first frame, its grid built and loaded.
  void Open();
  int IdRack() const { return idRack_; }
  // A new frame: the selection is dropped (nothing saved) and the grid
  // rebuilt from what is stored for it.
  void SetFrame(int idRack);
  const std::vector<TRouterLine>& Sources() const { return sources_; }
  const std::vector<TRouterLine>& Destinations() const { return destinations_; }

  void BuildGrid();
  void LoadTransportCrosspoints();

  // OK: takes the selected cells (a free cell becomes a stored pair, a
  // stored one loses its row) in one transaction, then reloads the grid
  // from what is stored (also when the save failed). False with the
  // database's text in Error when nothing was saved.
  bool Ok(QString& error, const std::function<void(int, int)>& progress = {});

 private:
  void Reload();

  TdmBook& book_;
  TzolXY& grid_;
  int idRack_ = -1;
  std::vector<TRouterLine> sources_;
  std::vector<TRouterLine> destinations_;
};

class TfmRouterCrosspoints : public QDialog {
  Q_OBJECT
 public:
  TfmRouterCrosspoints(TdmBook& book, QWidget* parent = nullptr);
  ~TfmRouterCrosspoints() override;

  TRouterCrosspointsLogic& Logic() { return *logic_; }
  bool Editing() const { return editing_; }
  bool Saved() const { return saved_; }

  QToolButton* btEditData = nullptr;
  QToolButton* btClear = nullptr;
  QToolButton* btClose = nullptr;
  QComboBox* cbFrame = nullptr;
  TzolXY* zolXY = nullptr;
  QProgressBar* pbProgress = nullptr;
  QStatusBar* sbStatus = nullptr;
  QLabel* lbInput = nullptr;
  QLabel* lbOutput = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  void EditDataClick();
  void OkClick();
  void CancelClick();
  void FrameChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetToolbarEnabled(bool enabled);

  std::unique_ptr<TRouterCrosspointsLogic> logic_;
  bool editing_ = false;
  bool saved_ = false;
};

// Shows the transport router crosspoints modally; true when an OK wrote
// the book.
bool ShowRouterCrosspoints(TdmBook& book, QWidget* parent = nullptr);

}  // namespace talmaro
