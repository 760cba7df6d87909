#pragma once
// "Setup XY Panel": the book's setup of one hardware XY panel. A user of
// the panel is chosen; the page tree then shows the user page of the panel,
// the user's content lists (inputs, outputs, salvos, macros) and key pages.
// A click on a key picks its action; the lists are added to, deleted from
// and ordered. The rules live in TXYPanelSetup; the Alias is stored when
// the window closes.
//
// Also "Select XY Panel To Setup", which offers the kernel panels the book
// does not use yet.

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "setup/book/XYPanelSetup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace talmaro {

class TdmBook;
class TdmResources;
class TdmXYPanel;

// A content list shown: Name, "Description", then "Type" or "Ask
// Confirmation".
class TXYListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TXYListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void SetItems(std::vector<TXYListItem> items, bool lines);
  const std::vector<TXYListItem>& Items() const { return items_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TXYListItem> items_;
  bool lines_ = true;
};

class TfmSetupXYPanel : public QDialog {
  Q_OBJECT
 public:
  // The panel current in Module (opened by OpenPanel). Resources: the
  // program's pictures, for the salvo and macro pickers.
  TfmSetupXYPanel(TdmBook& book, TdmXYPanel& module, QWidget* parent = nullptr, TdmResources* resources = nullptr);

  // The user chosen in "Select User To Setup".
  void SetUser(int idUser);
  // Shows the page of the tree node (0 empty, 1..4 lists, 5..10 keys).
  void ShowPage(int page);
  int CurrentPage() const { return page_; }
  TXYPanelSetup& Setup() { return setup_; }
  // The tree node of a page.
  QTreeWidgetItem* PageNode(int page) const;

  // A click on key N (0..11) of the shown key page.
  void KeyClick(int n);
  // "Empty Key" of key N.
  void EmptyKeyClick(int n);
  // The list page's tool bar.
  void AddItemClick();
  void DeleteItemClick();
  void MoveClick(bool up);
  // "Panel Users Setup".
  void UsersClick();

  QLabel* lbName = nullptr;
  QLabel* lbIP = nullptr;
  QLineEdit* edAlias = nullptr;
  QComboBox* cbUser = nullptr;
  QPushButton* btUsers = nullptr;
  QTreeWidget* tvPages = nullptr;
  QStackedWidget* pages = nullptr;
  QLabel* lbListCaption = nullptr;
  QTableView* grList = nullptr;
  QToolButton* btAddItem = nullptr;
  QToolButton* btDeleteItem = nullptr;
  QToolButton* btUp = nullptr;
  QToolButton* btDown = nullptr;
  struct TKeyControls {
    QToolButton* Key = nullptr;
    QLabel* Type = nullptr;
    QLabel* Action = nullptr;
    QPushButton* Empty = nullptr;
  };
  std::array<TKeyControls, kXYPanelKeys> keys{};
  QPushButton* btClose = nullptr;

  void done(int result) override;

 private:
  void FillUsers();
  void LoadList();
  void ShowKeys();
  // Runs a change of the book; a refusal is logged and shown.
  bool Change(const std::function<void()>& job);

  TdmBook& book_;
  TdmXYPanel& module_;
  TdmResources* resources_;
  TXYPanelSetup setup_;
  TXYListModel* model_ = nullptr;
  int page_ = 0;
};

// Modal "Select XY Panel To Setup": the kernel panels without a book row.
class TfmSelectXYPanel : public QDialog {
  Q_OBJECT
 public:
  TfmSelectXYPanel(const std::vector<TKernelXYPanel>& panels, QWidget* parent = nullptr);
  int Chosen() const;

  QTreeWidget* grPanels = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;
};

// The IdKXYPanel of the kernel panel chosen, -1 after Cancel or when every
// kernel panel is in the book ("No XY Panels available!").
int SelectXYPanel(TdmBook& book, QWidget* parent = nullptr);
// Opens the book's row of the kernel panel (made when missing) and shows
// the setup window; false when the panel cannot be opened (said so).
bool ShowSetupXYPanel(TdmBook& book, int idKXYPanel, QWidget* parent = nullptr, TdmResources* resources = nullptr);

}  // namespace talmaro
