#pragma once
// The connections list ("Connection View List"): the crosspoints that are
// connected or protected, one row per logic crosspoint of vBook_Connections,
// from which the operator disconnects or changes the protection of the
// selected rows, opens the gain and DSP editors of a row and looks at its
// physical connections. It follows the live state through throttled
// refreshes that keep the current crosspoint.
//
// The rows, filters and decisions live in TConnectionList, which a test
// drives without the window.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "control/views/DspMenu.h"
#include "control/views/LineEditors.h"
#include "control/views/ViewFormKind.h"
#include "database/SqlHelpers.h"

class QAction;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TfmLVCPhysicalConnection;

struct TConnectionRow {
  QString InputName, InputAlias, InputDescLineType;
  QString Direction;  // "1" connected, "0" not
  QString OutputName, OutputAlias, OutputDescLineType;
  int InputLine = 0, OutputLine = 0;  // hardware ids
  int IdConnection = 0;
  int InputLogicLineType = 0, OutputLogicLineType = 0;
  int ProtectPriority = -1;  // null read as -1
  int ConnectPriority = -1;  // null read as -1
  bool ProtectNull = true;
  int InputIdHwLogicLine = 0, OutputIdHwLogicLine = 0;
  int IdColor = 0, IdUser = 0, IdConnType = 0;
  QString DateTimeInfo, Comment;
  int InputProfile = 0, OutputProfile = 0;
  // Calculated and looked up.
  bool Protected = false;
  bool Processed = false;
  QString Users, Type;
};

class TConnectionList {
 public:
  // UserPriority: the logged-on user's operate priority. ProfileAllowed:
  // whether the user's access profiles include a profile (0 always passes;
  // null lets every row pass).
  TConnectionList(QSqlDatabase book, TdmLVCStatus* live, int userPriority, std::function<bool(int)> profileAllowed);

  // "ConnectPriority <= filter": P, or 31 while the priority button is down.
  int PriorityFilter;
  void TogglePriorityFilter();

  // The rows anew; the current crosspoint kept (the same pair, else the
  // first row of the same input, else the first row). False when the
  // query failed (no rows then).
  bool RefreshConnections();
  // The Processed column anew from the live model.
  void RefreshProcessed();

  // Throttled refresh: at once when the last one lies more than Interval
  // in the past, else once when tiAuto (300 ms) runs out. Asked while the
  // live model applies changes that arrived together (a reply of the
  // controller), the request waits for ChangesApplied, so that the list
  // reads such a reply once and whole. Asked while a refresh runs, the
  // follow-up shows what it asks for.
  void RequestRefresh();
  void RefreshIfDue();
  void tiAutoTimer();
  // The live model holds every change that arrived together: a request
  // made meanwhile is made now.
  void ChangesApplied();
  int Interval = 2000;
  qint64 LastRefresh = 0;
  QTimer tiAuto;
  // Milliseconds since some start; replaceable by tests.
  std::function<qint64()> Clock;

  bool CanSelect(int row) const;
  // The question for the selection (translated); empty for none.
  QString DisconnectQuestion(const QList<int>& rows) const;
  QString ProtectQuestion(const QList<int>& rows) const;
  // The CROSSPOINT records of the selected unprotected rows the user's
  // priority reaches; protected rows are skipped.
  QList<QByteArray> DisconnectRecords(const QList<int>& rows) const;
  // The MXPR records: unprotected rows protected with P, protected rows P
  // reaches unprotected (0), others skipped.
  QByteArray ProtectRecords(const QList<int>& rows) const;
  // The DSP menu of a row's input.
  TDspMenuState DspMenu(int row) const;
  // The pair the physical connections window shows for a row: conference
  // lines the other way round through their partners.
  std::pair<int, int> PhysicalPair(int row) const;

  std::vector<TConnectionRow> Rows;
  int Current = -1;
  // Called after every refresh.
  std::function<void()> Refreshed;
  const QSqlDatabase& Book() const { return book_; }

 private:
  QSqlDatabase book_;
  TdmLVCStatus* live_;
  int userPriority_;
  std::function<bool(int)> profileAllowed_;
  // The list's statement, and the opening of the book it was prepared on.
  std::unique_ptr<QSqlQuery> query_;
  TConnectionMark queryOn_;
  // A request waits for the changes under way.
  bool owed_ = false;
  bool refreshing_ = false;
};

class TfmLVCConnection : public QWidget {
  Q_OBJECT
 public:
  // The list reads the session's book.
  explicit TfmLVCConnection(TLvcSession& session, QWidget* parent = nullptr);
  // The list reads Book.
  TfmLVCConnection(TLvcSession& session, QSqlDatabase book, QWidget* parent = nullptr);
  ~TfmLVCConnection() override;

  QByteArray GetViewStream() const;
  bool LoadView(const QByteArray& stream);

  // The handlers; each asks its question through the dialog service.
  void miClearClick();
  void miProtectClick();
  void PhysicConnections();
  void Gain(int which);  // 0 input, 1 cross, 2 output
  void onDSPClick(int tag);
  void popDSPPopup();
  void MiRenameClick();
  void pmEditViewClick();
  QList<int> SelectedRows() const;

  TConnectionList List;
  QTableView* cxgConnView = nullptr;
  QToolBar* tbMain = nullptr;
  QToolButton* tbPriority = nullptr;
  QAction* actDisconnect = nullptr;
  QAction* actProtect = nullptr;
  QAction* miEditView = nullptr;
  QMenu* popDSP = nullptr;
  QMenu* popGain = nullptr;
  QMenu* PopupMenu = nullptr;
  // The gain and DSP editors of the rows.
  TLineEditors Editors;
  // Shows the physical connections of a pair modally (the window is kept
  // in Physical meanwhile); replaceable by tests.
  std::function<void(int input, int output)> ShowPhysical;
  TfmLVCPhysicalConnection* Physical = nullptr;

 private:
  class TModel;
  TModel* model_;
  TLvcSession& session_;
};

// The kind of window of style 1 for the main window.
class TConnectionListKind : public TViewFormKind {
 public:
  int Style() const override { return 1; }
  QString Name() const override { return QStringLiteral("fmLVCConnection"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
  bool LoadView(QWidget* window, const TViewForm& row) override;
  void SaveView(QWidget* window, TViewForm& row) override;
  // A refresh of the connection views asks for a throttled refresh; a
  // reset refreshes only when due.
  void Notify(QWidget* window, const TViewNotice& notice) override;
};

}  // namespace talmaro
