#pragma once
// The lines wizard "Lines Wizard": seven pages that choose cards, their
// mode and names, and the default signal type and working groups, then make
// the physical and logic lines of the open book for those cards (the run
// itself is TWizardRun).

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <vector>

#include "setup/book/uWizardLines.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace talmaro {

class TdmBook;

// The boards list of page 2 (Generate, Mode, Frame Id, Frame Slot, Board
// Model) or the boards to generate of page 3 (Mode, Frame Id, Slot, Logic
// Line Name, Board Model).
class TWizardBoardsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TWizardBoardsModel(bool generateList, QObject* parent = nullptr);

  void SetBoards(std::vector<TWizardBoard> boards);
  const std::vector<TWizardBoard>& Boards() const { return boards_; }
  void SetAllStereo(bool stereo);
  void SetAllGenerate(bool generate);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The columns of each list.
  static constexpr int colGenerate = 0, colMode = 1, colFrame = 2, colSlot = 3, colModel = 4;
  static constexpr int genMode = 0, genFrame = 1, genSlot = 2, genName = 3, genModel = 4;

 private:
  bool generateList_;
  std::vector<TWizardBoard> boards_;
};

class TfmWizard : public QDialog {
  Q_OBJECT
 public:
  static constexpr int PageCount = 7;
  // The page of the default signal type and working groups, from 0.
  static constexpr int kDefaultsPage = 3;

  explicit TfmWizard(TdmBook& book, QWidget* parent = nullptr);

  // The page shown, from 0.
  int Page() const;
  bool Complete() const { return complete_; }
  // Whether every chosen card was written.
  bool Succeeded() const { return succeeded_; }
  TWizardBoardsModel& BoardsList() { return *boards_; }
  TWizardBoardsModel& GenerateList() { return *generate_; }

  QLabel* lbStep = nullptr;
  // What the book lacks for a run, shown from the first page on until the
  // defaults are chosen; hidden when nothing is missing.
  QLabel* lbMissing = nullptr;
  QStackedWidget* pages = nullptr;
  QTableView* grBoards = nullptr;
  QTableView* grGenerate = nullptr;
  QPushButton* btAllStereo = nullptr;
  QPushButton* btAllMono = nullptr;
  QPushButton* btSelectAll = nullptr;
  QPushButton* btSelectNone = nullptr;
  QComboBox* cbSignalType = nullptr;
  QComboBox* cbInputGroup = nullptr;
  QComboBox* cbOutputGroup = nullptr;
  QLabel* lbProcessing = nullptr;
  QProgressBar* pbProgress = nullptr;
  QLabel* lbResult = nullptr;
  QPushButton* btBack = nullptr;
  QPushButton* btNext = nullptr;
  QPushButton* btCancel = nullptr;

  // Cancel, Escape and the close box: before the run only after "Really
  // close wizard?" is answered Yes.
  void reject() override;
  // The run (page 6's entry action).
  void GenerateLines();

 private:
  QWidget* MakeTextPage(const QStringList& texts);
  QWidget* MakeBoardsPage();
  QWidget* MakeGeneratePage();
  QWidget* MakeDefaultsPage();
  QWidget* MakeProcessingPage();
  void NextClick();
  void BackClick();
  // The refusal of leaving the page shown, untranslated; empty when it may.
  QString LeaveRefusal();
  void EnterPage(bool comingBack);
  void ShowMissing();
  void FillDefaults();
  bool MayClose();

  TdmBook& book_;
  TWizardBoardsModel* boards_ = nullptr;
  TWizardBoardsModel* generate_ = nullptr;
  bool complete_ = false;
  bool succeeded_ = false;
};

// Shows the wizard over the open book; true when a run was made (the
// book's line queries are then refreshed).
bool ShowLinesWizard(TdmBook& book, QWidget* parent = nullptr);

}  // namespace talmaro
