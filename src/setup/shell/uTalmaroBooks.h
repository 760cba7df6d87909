#pragma once
// The books list ("Talmaro Books Module"): the module that the tree's
// "Books" node opens. It lists the kernel's books and creates, edits,
// activates and deletes them, opens a book's DSP windows, sends the active
// book to the frames, reads the whole configuration back from the frame and
// prints the frames. Its buttons follow the user's action rights 23
// (books), 25 (activating) and 28 (sending and DSP settings).

#include <QIdentityProxyModel>

#include "setup/shell/SetupModule.h"

class QAction;
class QTableView;
class QToolButton;

namespace talmaro {

class TSetupSession;
class TdmResources;

// Which commands of the list are enabled.
struct TBooksButtons {
  bool AddBook = false;
  bool EdBook = false;
  bool DelBook = false;
  bool SetActive = false;
  bool UploadConfig = false;
  bool DSP = false;

  // For a user with or without rights 23, 25 and 28, on a current row whose
  // book is active or not (no row counts as not active).
  static TBooksButtons For(bool right23, bool right25, bool right28, bool currentActive);
  bool operator==(const TBooksButtons&) const = default;
};

// The grid's view of the books table: IsActive as a picture.
class TBooksGridModel : public QIdentityProxyModel {
 public:
  // Resources: the pictures of the "Active" column; none without.
  TBooksGridModel(const TdmResources* resources, QObject* parent)
      : QIdentityProxyModel(parent), resources_(resources) {}
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const TdmResources* resources_;
};

class TfmTalmaroBooks : public TSetupModule {
  Q_OBJECT
 public:
  explicit TfmTalmaroBooks(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmTalmaroBooks() override;

  QTableView* Grid = nullptr;
  QToolButton* btAddBook = nullptr;
  QToolButton* btEdBook = nullptr;
  QToolButton* btDelBook = nullptr;
  QToolButton* btSetActive = nullptr;
  QToolButton* tbsDSP = nullptr;
  QAction* Processes1 = nullptr;
  QAction* Codecs1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Read config from frame"
  QToolButton* btUploadConfig = nullptr;
  QToolButton* ToolButton1 = nullptr;  // "Print"
  QToolButton* ToolButton9 = nullptr;  // "Close"

  // The current row's book: -1 when the list is empty.
  int CurrentBookId() const;
  bool CurrentIsActive() const;
  int RowCount() const;
  // Makes the row of that book current; false when it is not listed.
  bool LocateBook(int idBook);

  void btAddBookClick();
  void btEdBookClick();
  void GridDblClick();
  void btSetActiveClick();
  void btDelBookClick();
  void Processes1Click();
  void Codecs1Click();
  void btUploadConfigClick();
  void btDown();
  // "Print": every frame with the current book's line names; a printout
  // that fails says so.
  void ToolButton1Click();
  // Enables the commands for the current row.
  void dsBooksDataChange();

 private:
  void RefreshBooks();
  // Hides every column of the books table but IDBOOK, NAME, ALIAS and
  // IsActive.
  void ShowBooksColumns();
  // Sets IsActive of a book and tells the kernel a books row was posted.
  void PostActive(int idBook, bool active);
  // Runs a command; an error is shown and the list goes on.
  void Run(const std::function<void()>& job);

  TSetupSession& session_;
  TBooksGridModel* gridModel_ = nullptr;
};

}  // namespace talmaro
