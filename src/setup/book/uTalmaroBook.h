#pragma once
// The book window "Talmaro Book Module": the editor of the open book. A
// header with the book's name and description, one page per catalogue of
// the book with a read-only grid, and one toolbar whose New, Edit, Delete
// and Access Profile commands act on the active page; the page tools
// (schedules, purges, system log, book data, touch panel users, local
// panel) sit on their pages. The rules live in TBookWindowLogic; the
// window shows them. It is shown modally, or its panel paMain is taken
// into TalmaroSetup's main window.

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "setup/book/BookWindowEditors.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace talmaro {

class TBookDataSet;
class TdmAccessProfile;
class TdmActions;
class TdmBook;
class TdmBookSettings;
class TdmKernel;
class TdmResources;
class TdmSQLEngine;
class TdmTouchPanel;
class TdsIni;

// A read-only grid over one data set: the columns of its page, the rows the
// access filter shows, and the colours of its row style (normal and
// selected, through the roles below).
class TBookGridModel : public QAbstractTableModel {
 public:
  static constexpr int SelectedTextRole = Qt::UserRole + 10;
  static constexpr int SelectedBackRole = Qt::UserRole + 11;
  // The data-set row of a grid row.
  static constexpr int SourceRowRole = Qt::UserRole + 12;

  using RowStyle = std::function<std::optional<TBookRowStyle>(const TBookDataSet&, int row)>;
  using RowFilter = std::function<bool(int row)>;

  TBookGridModel(TBookDataSet& dataSet, std::vector<TBookGridColumn> columns, QObject* parent = nullptr);

  void SetRowStyle(RowStyle style) { style_ = std::move(style); }
  void SetRowFilter(RowFilter filter);
  TBookDataSet& DataSet() const { return dataSet_; }
  // Reads the rows of the data set again (after it was reopened).
  void Reload();
  int SourceRow(int gridRow) const;
  int GridRow(int sourceRow) const;
  std::optional<TBookRowStyle> Style(int gridRow) const;
  // The fields of columns that the open data set does not return (a
  // column bound to one of them would always show nothing).
  QStringList MissingFields() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TBookDataSet& dataSet_;
  std::vector<TBookGridColumn> columns_;
  std::vector<int> fieldIndex_;
  std::vector<int> rows_;
  RowStyle style_;
  RowFilter filter_;
};

// Paints a selected row in its style's selected colours (white on navy by
// default), active or not.
class TBookGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

struct TTalmaroBookOptions {
  TdmBook* Book = nullptr;
  TdmKernel* Kernel = nullptr;
  TdmSQLEngine* Engine = nullptr;
  TdsIni* Settings = nullptr;
  // The program's access profiles and action rights, for the access-profile
  // dialog of the book's items and the right to edit the book (refused
  // without Actions).
  TdmAccessProfile* AccessProfiles = nullptr;
  TdmActions* Actions = nullptr;
  // Whether the user may see a row of that access profile; every row
  // without.
  std::function<bool(int idAccessProfile)> SetupAccess;
  // The program's pictures (the header's book picture); none without.
  TdmResources* Resources = nullptr;
  // The program's DSP presets, for the logic line editor's DSP settings.
  TdmBookSettings* Presets = nullptr;
  // The kernel's BOOKS row the header edits.
  int IdBook = -1;
  // Binds the editors (BindBookEditors by default); tests put stand-ins.
  std::function<void(TBookEditors&, const TBookEditorContext&)> BindEditors;
};

class TfmTalmaroBook : public QDialog {
  Q_OBJECT
 public:
  explicit TfmTalmaroBook(TTalmaroBookOptions options, QWidget* parent = nullptr);
  ~TfmTalmaroBook() override;

  TBookWindowLogic& Logic() { return *logic_; }

  QWidget* paMain = nullptr;
  QLabel* lbTitle = nullptr;
  QLabel* imBook = nullptr;
  QToolButton* btClose = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QTabWidget* pgBook = nullptr;
  // The pages' tab buttons, in rows over the pages; a button's id is its
  // page's index.
  QWidget* paPageButtons = nullptr;
  QButtonGroup* bgPages = nullptr;
  // The caption of the page shown.
  QLabel* lbPageTitle = nullptr;

  QWidget* tbEdit = nullptr;
  QToolButton* btWizard = nullptr;
  QToolButton* btAdd = nullptr;
  QToolButton* btSchAlarm = nullptr;
  QToolButton* btEd = nullptr;
  QToolButton* btDel = nullptr;
  QToolButton* btnCloneSchedule = nullptr;
  QToolButton* btProfile = nullptr;
  QToolButton* btDelPhysic = nullptr;
  QToolButton* btDelLogic = nullptr;
  QToolButton* btIS = nullptr;
  QToolButton* btISTalkover = nullptr;
  QToolButton* btCUPassword = nullptr;

  // Book Data page.
  QTabWidget* pgBookData = nullptr;
  QTableView* grWorkingGroups = nullptr;
  QTableView* grSignalTypes = nullptr;
  QToolButton* tbAddBookData = nullptr;
  QToolButton* tbEdBookData = nullptr;
  QToolButton* tbDelBookData = nullptr;
  QToolButton* tbProfileBookData = nullptr;
  // System Log page.
  QWidget* paSystemLog = nullptr;
  QCheckBox* ckSystemLog = nullptr;
  QWidget* gbLogOptions = nullptr;
  QListWidget* lbAvailableLog = nullptr;
  QListWidget* lbCurrentLog = nullptr;
  QToolButton* btAddLog = nullptr;
  QToolButton* btAddAllLog = nullptr;
  QToolButton* btRemoveLog = nullptr;
  QToolButton* btRemoveAllLog = nullptr;
  QRadioButton* rbRAM = nullptr;
  QRadioButton* rbUSB = nullptr;
  QPushButton* btSaveLog = nullptr;
  // Touch Panel page.
  QTableView* grTouchUsers = nullptr;
  QToolButton* btAddUser = nullptr;
  QToolButton* btDelUser = nullptr;
  // Local Panel page.
  QTableView* grLPanelMacros = nullptr;
  QToolButton* btAddLMacro = nullptr;
  QToolButton* btEdtLMacro = nullptr;
  QToolButton* btDelLMacro = nullptr;

  // The grid of a page (the touch-panel list for Tag 15, the panels for
  // 17); null for the pages without one.
  QTableView* Grid(int tag) const;
  TBookGridModel* GridModel(int tag) const;
  // The Tag of the active page.
  int ActiveTag() const;
  // Makes the page of that Tag active; false when the window has none.
  bool ShowPage(int tag);

  // The dispatching commands and a grid's double click.
  void btAddClick();
  void btEdClick();
  void btDelClick();
  void btProfileClick();
  void GridDblClick(int tag);
  void pgBookChange();
  bool CheckNotEmpty(int tag) { return logic_->CheckNotEmpty(tag); }
  void ApplyEditRights();
  void RefreshActivePage();
  // The header's close button: posts name and description, then closes
  // (or asks the host to, when the window is embedded).
  void btCloseClick();
  // Set by a host that embeds paMain: the close button asks it.
  std::function<void()> CloseRequested;
  // Writes the header's name and description when they changed.
  void PostHeader();

  // Page tools.
  void btSchAlarmClick();
  void btnCloneScheduleClick();
  void btDelPhysicClick();
  void btDelLogicClick();
  void LoadSystemLogPage();
  void ckSystemLogClick();
  void btSaveLogClick();
  void MoveLog(bool toCurrent, bool all);
  void tbAddBookDataClick();
  void tbEdBookDataClick();
  void tbDelBookDataClick();
  void btAddUserClick();
  void btDelUserClick();
  void dsTouchPanelDataChange();
  void btAddLMacroClick();
  void btEdtLMacroClick();
  void btDelLMacroClick();
  // The rounded percentage the last purge showed.
  int LastProgress() const { return lastProgress_; }
  TSystemLogLists& SystemLog() { return systemLog_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape ends the window too: it keeps the header as the close button does.
  void done(int result) override;

 private:
  QWidget* MakeGridPage(const TBookPageInfo& page);
  QWidget* MakeBookDataPage();
  QWidget* MakeSystemLogPage();
  QWidget* MakeTouchPanelPage();
  QWidget* MakeLocalPanelPage();
  void MakeToolbar();
  void PlaceToolbar();
  void ShowToolbar(const TBookToolbar& shown);
  void Reopen(int tag);
  // Sizes the columns of the page's grid to its rows and caption.
  void FitPage(int tag);
  void ReopenTouchPanels();
  void ShowSystemLogLists();
  void ReopenBookData();
  bool KernelHasXYPanel(int idKXYPanel) const;
  void LoadHeader();
  void Purge(bool physic);

  TTalmaroBookOptions options_;
  std::unique_ptr<TBookWindowLogic> logic_;
  std::unique_ptr<TdmTouchPanel> ownTouchPanel_;
  TdmTouchPanel* touchPanel_ = nullptr;
  std::map<int, QTableView*> grids_;
  std::map<int, QVBoxLayout*> pageLayouts_;
  std::unique_ptr<TBookDataSet> touchPanels_;
  std::unique_ptr<TBookDataSet> touchUsers_;
  TBookGridModel* touchUsersModel_ = nullptr;
  TBookGridModel* lpMacrosModel_ = nullptr;
  TBookGridModel* workingGroupsModel_ = nullptr;
  TBookGridModel* signalTypesModel_ = nullptr;
  std::vector<int> kernelXYPanels_;
  TSystemLogLists systemLog_;
  QString headerName_;
  QString headerAlias_;
  int lastProgress_ = -1;
  bool closed_ = false;
};

// The window for the open book, shown modally.
void ShowTalmaroBook(TTalmaroBookOptions options, QWidget* parent = nullptr);

}  // namespace talmaro
