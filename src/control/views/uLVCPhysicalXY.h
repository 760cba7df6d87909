#pragma once
// "Physical XY View": for one logical crosspoint, the physical lines behind
// its input and output logic lines on a read-only crosspoint grid, and the
// physical crosspoints that join them: the real ones the controller
// reports when the logical crosspoint is connected, or the layer pairs a
// connection would make (in blue) when it is not. Gains of the connected
// physical crosspoints are kept in the cells' Tag and shown on hovering.
//
// TPhysicalXYLayout reads the rows, columns and connections from the live
// model, so that the rules are tested without the window.

#include <QDialog>
#include <QString>
#include <vector>

#include "ui/zolXY.h"

class QLabel;
class QToolButton;
class QWidget;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TLVCLogicItem;

// One header of the physical grid.
struct TPhysicalXYLine {
  int TdmPos = 0;
  QString Caption;
  quint8 LineStyle = TzolXY::lsNone;
  bool Enabled = true;
  bool operator==(const TPhysicalXYLine&) const = default;
};

// A physical crosspoint to set: row and column header TDM positions.
struct TPhysicalXYConnection {
  int RowTdm = 0;
  int ColTdm = 0;
  bool Connected = true;
  bool operator==(const TPhysicalXYConnection&) const = default;
};

class TPhysicalXYLayout {
 public:
  // The headers of the logical crosspoint (Input, Output: hardware ids);
  // no headers when the live model lacks either line.
  TPhysicalXYLayout(const TdmLVCStatus& live, int input, int output);

  QString LogicInName;
  QString LogicOutName;
  std::vector<TPhysicalXYLine> Rows;
  std::vector<TPhysicalXYLine> Cols;
  // Some line shown does not allow audio processing (and is marked).
  bool NoAudioProcess = false;

  // The layer pairs a connection of the two logic lines would make.
  static std::vector<TPhysicalXYConnection> LayerConnections(const TdmLVCStatus& live, int input, int output);
  // The physical connections of the crosspoint in the live model's list;
  // none when it is not there.
  static std::vector<TPhysicalXYConnection> CrosspointConnections(TdmLVCStatus& live, int input, int output);
  // Both lines are conference lines: the reverse direction is shown too,
  // from the output's partner to the input's partner.
  static bool ReversePair(const TdmLVCStatus& live, int input, int output, int& reverseInput, int& reverseOutput);

 private:
  void Place(const TLVCLogicItem& logic, bool ofInput, std::vector<int>& placed);
};

class TfmPhysicalXY : public QDialog {
  Q_OBJECT
 public:
  // Input, Output: hardware ids of the logic lines; Connected: the logical
  // crosspoint is connected (else the expected routing is shown). The
  // caller shows it modally; it frees itself when closed.
  TfmPhysicalXY(TLvcSession& session, int input, bool connected, int output, QWidget* parent = nullptr);

  bool ExpectedMode() const { return expected_; }

  TzolXY* zolXY1 = nullptr;
  QToolButton* sbClose = nullptr;
  QLabel* lbInput = nullptr;
  QLabel* lbOutput = nullptr;
  QLabel* lbCrossPoint = nullptr;
  QLabel* lbLogicIn = nullptr;
  QLabel* lbLogicOut = nullptr;
  QLabel* lbNoAP = nullptr;
  QLabel* panExpect = nullptr;

  // Marks every layer pair between the two logic lines connected.
  void ShowLayerConnections(int input, int output);
  // Sets the physical connections of the crosspoint in the live model.
  void ShowCrosspointConnections(int input, int output);
  // The labels for the hovered cell.
  void zolXY1MouseMove();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Apply(const std::vector<TPhysicalXYConnection>& connections);
  void zolXY1Connection(TCellStatus cell, bool connected);

  TLvcSession& session_;
  bool expected_ = false;
};

}  // namespace talmaro
