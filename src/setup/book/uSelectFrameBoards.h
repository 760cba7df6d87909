#pragma once
// The frame-board picker "Select Frame Board (s)": one or more cards of the
// hardware, optionally of one frame and limited by board model; the result
// names each chosen card by frame, slot and model.

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;

namespace talmaro {

// A model filter: empty accepts every model; "20,15" only those; "N20,30"
// every model but those. Only whole numbers count; anything else in the
// text is left out.
struct TBoardModelFilter {
  bool Exclude = false;
  bool Empty = true;
  std::vector<int> Models;
  static TBoardModelFilter Parse(const QString& text);
  bool Accepts(int boardModel) const;
};

struct TFrameBoardRow {
  int IdRack = 0;
  QString Frame;  // name [cluster IP]
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model;
  QString Description;
  // "R - n" / "F - n"; empty for a row without a model.
  QString SlotText() const;
};

// The boards of every frame (IdRack -1) or of one, by frame, slot and model.
std::vector<TFrameBoardRow> FrameBoards(const QSqlDatabase& kernel, int idRack, const TBoardModelFilter& filter);
// Two hex digits each of frame, slot and model per row, in order.
QString SelectedBoardsText(const std::vector<TFrameBoardRow>& rows);

class TFrameBoardModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(std::vector<TFrameBoardRow> rows);
  const std::vector<TFrameBoardRow>& Rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TFrameBoardRow> rows_;
};

class TfmSelelectFrameBoards : public QDialog {
  Q_OBJECT
 public:
  TfmSelelectFrameBoards(const QSqlDatabase& kernel, const QString& modelFilter, QWidget* parent = nullptr);
  // Shows the boards of the frame (-1: all) and selects it in the lookup.
  void FilterBoards(int idRack);
  QString SelectedBoardsText() const;

  QComboBox* cbFrame = nullptr;
  QTableView* grid = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  QSqlDatabase kernel_;
  TBoardModelFilter filter_;
  TFrameBoardModel* model_ = nullptr;
};

// Result: the chosen boards' text, empty after Cancel.
void SelectFrameBoards(const QSqlDatabase& kernel, int idRack, const QString& modelFilter, QString& result,
                       QWidget* parent = nullptr);

}  // namespace talmaro
