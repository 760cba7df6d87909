#pragma once
// The IS talkover pairs "International Sound Mixer (Talk over)": each pair
// joins a programme "go" summing line and an IS "go" summing line (logic
// lines of type 8). A list page and a data page; a pair is written on OK.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

#include "setup/book/uBookCUIS.h"

class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace talmaro {

class TdmBook;

struct TTalkoverPair {
  int PrgGo = 0;    // Idprg_go, the key
  int ProgSGo = 0;  // Idprog_sgo
  QString NameGo;
  QString NameSGo;
};

// The pairs whose two lines both exist, by "PRG GO SUM" id; the names are
// the lines' names.
std::vector<TTalkoverPair> LoadTalkoverPairs(const QSqlDatabase& book);
// Writes the pair: a new one when Key is 0, else the pair stored under Key.
// Raises EDatabaseError (also for a "PRG GO SUM" line another pair has).
void SaveTalkoverPair(const QSqlDatabase& book, int key, const TTalkoverPair& pair);
void DeleteTalkoverPair(const QSqlDatabase& book, int prgGo);

class TfmBookISTalkover : public QDialog {
  Q_OBJECT
 public:
  // ReadOnly: the pairs are only shown (the user may not edit the book).
  TfmBookISTalkover(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

  // Picks a summing line (type 8); -1 when none was chosen. The line picker
  // by default.
  std::function<int()> PickLine;

  bool Changed() const { return changed_; }
  // Closing is refused while a pair is being added or edited.
  void reject() override;
  const std::vector<TTalkoverPair>& Pairs() const { return pairs_; }

  QStackedWidget* pages = nullptr;
  QTableView* grid = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btRemove = nullptr;
  QPushButton* btClose = nullptr;
  TLogicLineRow lineGo;
  TLogicLineRow lineSGo;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void Reload(int current);
  void ShowData(const TTalkoverPair& pair, int key);
  void Pick(bool go);
  int CurrentRow() const;
  void EditClick();
  void RemoveClick();
  void OkClick();

  TdmBook& book_;
  bool readOnly_;
  bool changed_ = false;
  std::vector<TTalkoverPair> pairs_;
  TTalkoverPair current_;
  int key_ = 0;
  QStandardItemModel* model_ = nullptr;
};

// Shows the talkover pairs of the open book; true when one was written or
// removed.
bool ShowBookISTalkover(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

}  // namespace talmaro
