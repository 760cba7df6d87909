#pragma once
// What the side windows of the View menu share (the active VU meters, the
// card changes and the active processes): a read-only grid over rows the
// window's list keeps, and the tool bar "Refresh", the deactivation
// buttons and "Close". Each window lives inside a frame of the main
// window's desktop and is freed with it when closed.

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "control/views/ViewFormKind.h"

class QAction;
class QTableView;
class QToolBar;

namespace talmaro {

// A grid model whose rows and cells the owner answers; Reload shows the
// owner's rows anew.
class TSideListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TSideListModel(QStringList headers, std::function<int()> rows, std::function<QString(int row, int column)> cell,
                 QObject* parent = nullptr);

  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList headers_;
  std::function<int()> rows_;
  std::function<QString(int, int)> cell_;
};

class TSideListWindow : public QWidget {
  Q_OBJECT
 public:
  // Caption and object name of the window; DeactivateText empty: the window
  // offers no deactivation (only "Refresh" and "Close").
  TSideListWindow(const QString& caption, const QString& objectName, const QString& deactivateText,
                  QWidget* parent = nullptr);

  // The grid's current row, -1 when the grid is empty.
  int CurrentRow() const;
  void SetCurrentRow(int row);

  QToolBar* tbMain = nullptr;
  QAction* actRefresh = nullptr;
  QAction* actDeactivate = nullptr;     // null without deactivation
  QAction* actDeactivateAll = nullptr;  // null without deactivation
  QAction* actClose = nullptr;
  QTableView* Grid = nullptr;

 protected:
  // The grid over the model (owned by the window from then on).
  void SetModel(TSideListModel* model);
  TSideListModel* Model() const { return model_; }
  // Shows the rows anew and goes to the first.
  void ReloadRows();

 private:
  TSideListModel* model_ = nullptr;
};

// A side window of the main window's View menu: one window at most, not
// saved with views; Window is made from the session and its parent.
template <class Window>
class TSideWindowKind : public TViewFormKind {
 public:
  explicit TSideWindowKind(QString name) : name_(std::move(name)) {}
  int Style() const override { return 0; }
  QString Name() const override { return name_; }
  bool Single() const override { return true; }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override {
    (void)open;
    return new Window(session, parent);
  }

 private:
  QString name_;
};

}  // namespace talmaro
