#pragma once
// The physical connections behind one logic crosspoint ("Physical
// Connections"): one row per pair of physical layers, the source on one
// cross layer and the destination on another, with names, signal types,
// identifiers, styles, I/O types and the input, output and crosspoint
// gains; the DSP editors of one source physical line open from a row.
//
// The rows and the menu rules live in TPhysicalConnections, which a test
// drives without the window.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

#include "control/views/DspMenu.h"
#include "control/views/LineEditors.h"

class QMenu;
class QTableView;

namespace talmaro {

class TdmLVCStatus;

struct TPhysicalConnectionRow {
  int CrossLayer = 0;
  QString SName, SDescription, SSignalType, SId, SLineStyle, SIOType, SGain;
  QString Separador;
  int DCrossLayer = 0;
  QString DName, DDescription, DSignalType, Did, DLineStyle, DIOType, DGain;
  QString CrossGain;
  // 1 processed with an active process, 0 not, -1 no live item (empty).
  int Processed = -1;
  int TDMIn = 0;
  int IdHwLogicInputLine = 0;
};

class TPhysicalConnections {
 public:
  TPhysicalConnections(QSqlDatabase book, TdmLVCStatus* live);

  // The rows of the logic pair (hardware ids), sorted by source cross
  // layer; empty when the pair has no physical layers. False when the book
  // could not be read.
  bool LoadConnections(int input, int output);
  // The Processed column anew from the live model.
  void RefreshView();
  // The DSP menu of a row's source physical line.
  TDspMenuState DspMenu(int row) const;

  std::vector<TPhysicalConnectionRow> Rows;

 private:
  QSqlDatabase book_;
  TdmLVCStatus* live_;
};

class TfmLVCPhysicalConnection : public QDialog {
  Q_OBJECT
 public:
  TfmLVCPhysicalConnection(QSqlDatabase book, TdmLVCStatus* live, int input, int output, QWidget* parent = nullptr);

  void RefreshView();
  // The editor of the tag for the current row's one physical line, then
  // the table anew.
  void OnDSPClick(int tag);
  void popDSPPopup();

  TPhysicalConnections Connections;
  TLineEditors Editors;
  QTableView* cxgPhysicConnView = nullptr;
  QMenu* popDSP = nullptr;

 private:
  class TModel;
  TModel* model_;
};

}  // namespace talmaro
