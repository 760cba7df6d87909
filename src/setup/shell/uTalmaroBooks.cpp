/*
 * Shows the kernel's books in a grid and runs the toolbar's commands on the current row. A command
 * runs inside Run, which turns exceptions into a message; it takes the book's id from the grid and
 * works through the session's Engine and Kernel. Commands that change books then call
 * RefreshBooks, and several call LocateBook too, because reading the table anew can lose the
 * current row. The tblBooks data set is the kernel's, so the grid also follows resets made
 * elsewhere. Row changes and resets end in dsBooksDataChange, which recomputes the row-dependent
 * buttons.
 */
#include "setup/shell/uTalmaroBooks.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "setup/shell/FrameConfigReader.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uPrintRACK.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"
#include "ui/uLoadApp.h"

namespace talmaro {

namespace {

// The data set is looked up by name at each use, so no pointer to it is kept here. The kernel must
// know tblBooks, because the result is dereferenced at once.
TKernelDataSet& Books(TSetupSession& s) { return *s.Kernel->DataSet(QStringLiteral("tblBooks")); }

// Finds a column by its header text, ignoring case, so "IsActive" also matches ISACTIVE. A missing
// column gives -1, which no valid index has, so the comparisons in TBooksGridModel::data simply
// fail.
int Column(const QAbstractItemModel* model, const char* name) {
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

// A database error carries its own message text, so the cast looks for that type before falling
// back to the general text.
void ShowError(const std::exception& e) {
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
    MessageDlg(db->Message(), MsgDlgType::Error, mbOK);
  else
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
}

}  // namespace

// With all three rights, an active book gets AddBook, EdBook, UploadConfig and DSP but neither
// DelBook nor SetActive; an inactive one gets AddBook, EdBook, DelBook and SetActive but neither
// UploadConfig nor DSP. The active book can therefore not be deleted from here until another one
// is made active.
TBooksButtons TBooksButtons::For(bool right23, bool right25, bool right28, bool currentActive) {
  TBooksButtons b;
  b.AddBook = right23;
  b.EdBook = right23;
  b.DelBook = right23 && !currentActive;
  b.SetActive = right25 && !currentActive;
  b.UploadConfig = currentActive && right28;
  b.DSP = b.UploadConfig;
  return b;
}

QVariant TBooksGridModel::data(const QModelIndex& index, int role) const {
  if (index.isValid() && index.column() == Column(this, "IsActive")) {
    // Read through the base class, because this override blanks the display text of the same cell.
    // The stored -1 converts to true and 0 to false.
    const bool active = QIdentityProxyModel::data(index, Qt::EditRole).toBool();
    // The number is suppressed so that it does not stand beside the picture.
    if (role == Qt::DisplayRole) return QVariant();
    if (role == Qt::DecorationRole) {
      // An inactive book, absent resources and an empty picture list all give an empty cell.
      if (!active || !resources_ || resources_->imgActiveBooks.empty()) return QVariant();
      return resources_->imgActiveBooks.front();
    }
  }
  if (role == Qt::TextAlignmentRole && index.isValid() && index.column() == Column(this, "IDBOOK"))
    return int(Qt::AlignCenter);
  return QIdentityProxyModel::data(index, role);
}

// Builds the toolbar and grid first, then connects the signals, then attaches the data.
// RefreshBooks comes after these because it uses the grid, the proxy and the buttons.
TfmTalmaroBooks::TfmTalmaroBooks(TSetupSession& session, QWidget* parent)
    : TSetupModule(QStringLiteral("fmTalmaroBooks"), QStringLiteral("Talmaro Books Module"), parent),
      session_(session) {
  setWindowTitle(Translate(QStringLiteral("Talmaro Books Module")));
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(Body());
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Adds the button to the bar at once, so the order of the calls is the order on the toolbar.
  auto button = [&](const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
  };
  btAddBook = button("btAddBook", Translate(QStringLiteral("&New Book")), Translate(QStringLiteral("New Book")));
  btEdBook = button("btEdBook", Translate(QStringLiteral("Edit book")), Translate(QStringLiteral("Edit Book")));
  btDelBook = button("btDelBook", Translate(QStringLiteral("Del Book")), Translate(QStringLiteral("Delete")));
  btSetActive = button("btSetActive", Translate(QStringLiteral("&Active")), Translate(QStringLiteral("Start up Book")));
  bar->addSeparator();
  tbsDSP = button("tbsDSP", Translate(QStringLiteral("DSPs")), Translate(QStringLiteral("DSPs")));
  auto* dspMenu = new QMenu(tbsDSP);
  Processes1 = dspMenu->addAction(Translate(QStringLiteral("Processes")));
  Processes1->setObjectName(QStringLiteral("Processes1"));
  Codecs1 = dspMenu->addAction(Translate(QStringLiteral("Codecs")));
  Codecs1->setObjectName(QStringLiteral("Codecs1"));
  tbsDSP->setMenu(dspMenu);
  // The button has no command of its own: a click opens the menu with Processes and Codecs.
  tbsDSP->setPopupMode(QToolButton::InstantPopup);
  SpeedButton1 = button("SpeedButton1", Translate(QStringLiteral("Read config from frame")),
                        Translate(QStringLiteral("Read config from frame")));
  btUploadConfig = button("btUploadConfig", Translate(QStringLiteral("Send config To frame")),
                          Translate(QStringLiteral("Send config To frame")));
  ToolButton1 = button("ToolButton1", Translate(QStringLiteral("Print")), Translate(QStringLiteral("Print")));
  bar->addSeparator();
  ToolButton9 = button("ToolButton9", Translate(QStringLiteral("Close")), Translate(QStringLiteral("Close")));
  layout->addWidget(bar);

  Grid = new QTableView(Body());
  Grid->setObjectName(QStringLiteral("cxGrid1"));
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are not edited in place, which leaves the double click free for GridDblClick.
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid, 1);

  // The command connections wrap their slot in Run because an exception must not travel through
  // Qt's signal delivery.
  connect(btAddBook, &QToolButton::clicked, this, [this] { Run([this] { btAddBookClick(); }); });
  connect(btEdBook, &QToolButton::clicked, this, [this] { Run([this] { btEdBookClick(); }); });
  connect(btDelBook, &QToolButton::clicked, this, [this] { Run([this] { btDelBookClick(); }); });
  connect(btSetActive, &QToolButton::clicked, this, [this] { Run([this] { btSetActiveClick(); }); });
  connect(Processes1, &QAction::triggered, this, [this] { Run([this] { Processes1Click(); }); });
  connect(Codecs1, &QAction::triggered, this, [this] { Run([this] { Codecs1Click(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Run([this] { btDown(); }); });
  connect(btUploadConfig, &QToolButton::clicked, this, [this] { Run([this] { btUploadConfigClick(); }); });
  connect(ToolButton1, &QToolButton::clicked, this, [this] { Run([this] { ToolButton1Click(); }); });
  connect(ToolButton9, &QToolButton::clicked, this, [this] { CloseModule(); });
  connect(Grid, &QTableView::doubleClicked, this, [this] { Run([this] { GridDblClick(); }); });

  // FormCreate.
  const bool right23 = session_.Actions->IsActionAllowed(23);
  // New and Edit depend on right 23 alone, not on the row, so they are set once here;
  // dsBooksDataChange leaves them as they are.
  btAddBook->setEnabled(right23);
  btEdBook->setEnabled(right23);
  Processes1->setVisible(true);
  TKernelDataSet& books = Books(session_);
  gridModel_ = new TBooksGridModel(session_.Resources, this);
  gridModel_->setSourceModel(&books);
  Grid->setModel(gridModel_);
  // setModel gives the grid a new selection model, so this connection has to come after it.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfmTalmaroBooks::dsBooksDataChange);
  // The list follows every rebuild of the books table. A rebuild (the tree's
  // after every books post, the send's, the kernel reopened after a read
  // from the frame) gives the grid fresh columns, all shown: the list's own
  // four are chosen again.
  connect(gridModel_, &QAbstractItemModel::modelReset, this, &TfmTalmaroBooks::ShowBooksColumns);
  connect(gridModel_, &QAbstractItemModel::columnsInserted, this, &TfmTalmaroBooks::ShowBooksColumns);
  // Slots run in the order they were connected. The proxy connected to this data set in
  // setSourceModel, so it has passed the reset on to the grid by now, and the grid can be given a
  // current row again.
  connect(&books, &QAbstractItemModel::modelReset, this, [this] {
    if (gridModel_->rowCount() > 0 && !Grid->currentIndex().isValid()) Grid->selectRow(0);
    dsBooksDataChange();
  });
  RefreshBooks();
  try {
    // A failure here is only logged: the books list does not depend on the kernel lines and stays
    // usable.
    if (TKernelDataSet* lines = session_.Kernel->DataSet(QStringLiteral("qryKernelPhysicalLines")))
      if (lines->Active()) lines->Refresh();
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "the kernel lines were not read again:" << e.what();
  }
}

TfmTalmaroBooks::~TfmTalmaroBooks() = default;

// EAbort ends a command without a message; any other std::exception is logged and shown. The rest
// of a command after the throwing step is skipped, its closing RefreshBooks included.
void TfmTalmaroBooks::Run(const std::function<void()>& job) {
  try {
    job();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "books list:" << e.what();
    ShowError(e);
  }
}

void TfmTalmaroBooks::RefreshBooks() {
  // The id is taken before the table is read again, because the current row may not survive that.
  const int id = CurrentBookId();
  TKernelDataSet& books = Books(session_);
  if (books.Active())
    books.Refresh();
  else
    books.Open(session_.Engine->ConnKernel());
  ShowBooksColumns();
  // Falls back to the first row when nothing was current (-1) or the book is no longer listed.
  if (id < 0 || !LocateBook(id)) {
    if (gridModel_->rowCount() > 0) Grid->selectRow(0);
  }
  // Called directly as well, because an empty list makes no row current and so sends no row
  // change.
  dsBooksDataChange();
}

void TfmTalmaroBooks::ShowBooksColumns() {
  int active = -1;
  for (int c = 0; c < gridModel_->columnCount(); ++c) {
    const QString name = gridModel_->headerData(c, Qt::Horizontal).toString().toUpper();
    // Hidden columns belong to the view and are set by position, so they have to be chosen again
    // whenever the columns are rebuilt.
    Grid->setColumnHidden(c, name != QStringLiteral("IDBOOK") && name != QStringLiteral("NAME") &&
                                 name != QStringLiteral("ALIAS") && name != QStringLiteral("ISACTIVE"));
    // Remembers where the active mark stands for FitColumns; it stays -1 when the table has no
    // such column.
    if (name == QStringLiteral("ISACTIVE")) active = c;
  }
  // Names and aliases show whole; the active mark takes the room left.
  FitColumns(Grid, active);
}

int TfmTalmaroBooks::RowCount() const { return gridModel_->rowCount(); }

int TfmTalmaroBooks::CurrentBookId() const {
  // The constructor makes the proxy after the grid and buttons, so there may be no list yet.
  if (!gridModel_) return -1;
  const QModelIndex current = Grid->currentIndex();
  if (!current.isValid()) return -1;
  // An identity proxy keeps the row numbers of its source, so the grid's row can index the data
  // set directly.
  return Books(session_).record(current.row()).value(QStringLiteral("IDBOOK")).toInt();
}

bool TfmTalmaroBooks::CurrentIsActive() const {
  const QModelIndex current = Grid->currentIndex();
  // Without a current row the answer is false, and dsBooksDataChange then treats it like an
  // inactive book.
  if (!current.isValid()) return false;
  return Books(session_).record(current.row()).value(QStringLiteral("IsActive")).toBool();
}

bool TfmTalmaroBooks::LocateBook(int idBook) {
  TKernelDataSet& books = Books(session_);
  for (int row = 0; row < books.rowCount(); ++row) {
    if (books.record(row).value(QStringLiteral("IDBOOK")).toInt() == idBook) {
      Grid->selectRow(row);
      // The current cell goes to column 1 of the row found. The commands use just the row of the
      // current index.
      Grid->setCurrentIndex(gridModel_->index(row, 1));
      return true;
    }
  }
  return false;
}

// The rights are asked for again at each call, so the four buttons set here follow the session's
// answer at that moment. Disabling tbsDSP blocks both entries of its menu.
void TfmTalmaroBooks::dsBooksDataChange() {
  const TBooksButtons b =
      TBooksButtons::For(session_.Actions->IsActionAllowed(23), session_.Actions->IsActionAllowed(25),
                         session_.Actions->IsActionAllowed(28), CurrentIsActive());
  btDelBook->setEnabled(b.DelBook);
  btSetActive->setEnabled(b.SetActive);
  btUploadConfig->setEnabled(b.UploadConfig);
  tbsDSP->setEnabled(b.DSP);
}

void TfmTalmaroBooks::PostActive(int idBook, bool active) {
  // True is stored as -1, as in every kernel.
  session_.Engine->ExecSQL(QStringLiteral("UPDATE Books SET IsActive = ? WHERE IdBook = ?"), false,
                           {active ? -1 : 0, idBook});
  // A posted books row rebuilds the main window's tree.
  if (session_.Kernel->OnBooksAfterPost) session_.Kernel->OnBooksAfterPost();
}

// --- commands ------------------------------------------------------------------------------------

void TfmTalmaroBooks::btAddBookClick() {
  // The book exists before its window opens. It is read into the list first, since LocateBook can
  // find only rows already listed.
  const int id = session_.Kernel->AddBook();
  RefreshBooks();
  LocateBook(id);
  if (session_.ShowBookWindow) {
    TWaitCursor wait;
    session_.ShowBookWindow(session_, 0, id);
  } else {
    qCInfo(lcSetup) << "book" << id << "made; no book window in this program";
  }
  // Reads the list a second time to pick up what the book window changed; RefreshBooks keeps the
  // new book current by its id.
  RefreshBooks();
}

void TfmTalmaroBooks::btEdBookClick() {
  if (RowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Book does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int id = CurrentBookId();
  // The book is opened before the user is loaded and before the window is shown, as the window is
  // given the id and relies on the session for the rest.
  session_.Engine->OpenBook(id);
  {
    // The inner block ends the splash's life, so it is gone before the book window opens.
    TfmLoadApp splash(false);
    session_.Security->LoadUser(session_.UserName, true, &splash);
  }
  if (session_.ShowBookWindow)
    session_.ShowBookWindow(session_, 0, id);
  else
    qCInfo(lcSetup) << "no book window in this program";
  // With no active book, the edited book becomes the active one: the book
  // just edited, by its id, whatever row the list shows now.
  if (session_.Kernel->GetActiveBookId() == 0) PostActive(id, true);
  RefreshBooks();
  LocateBook(id);
}

void TfmTalmaroBooks::GridDblClick() {
  // The double click is the "Edit book" button, with its right.
  if (btEdBook->isEnabled()) btEdBookClick();
}

void TfmTalmaroBooks::btSetActiveClick() {
  if (RowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Book does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (CurrentIsActive()) return;
  const int id = CurrentBookId();
  // The kernel is switched before PostActive, whose callback rebuilds the tree, so the tree is
  // drawn after both steps are done.
  session_.Kernel->SetActiveBook(id);
  PostActive(id, true);
  RefreshBooks();
  LocateBook(id);
}

void TfmTalmaroBooks::btDelBookClick() {
  if (RowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Book does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int id = CurrentBookId();
  // The position is noted before the deletion, because afterwards the id finds nothing. Of five
  // books, deleting row 1 makes the next book, now row 1, current; deleting row 4 leaves four, and
  // the clamp gives row 3.
  const int row = Grid->currentIndex().row();
  if (MessageDlg(Translate(QStringLiteral("Really delete this book? This operation cannot be undone!")),
                 MsgDlgType::Warning, mbYesNo, mbNo) != mrYes)
    return;
  session_.Engine->DeleteBook(id);
  // The callback is optional; when set, it runs after the deletion so that the tree no longer
  // finds the book.
  if (session_.Kernel->OnBooksAfterPost) session_.Kernel->OnBooksAfterPost();
  RefreshBooks();
  // The book that took the deleted one's place (the last after the last)
  // is current, not the first of the list.
  if (RowCount() > 0)
    LocateBook(Books(session_).record(std::clamp(row, 0, RowCount() - 1)).value(QStringLiteral("IDBOOK")).toInt());
  dsBooksDataChange();
}

void TfmTalmaroBooks::Processes1Click() {
  // The window receives only the session, so the book is handed over by making it the engine's
  // open book.
  session_.Engine->OpenBook(CurrentBookId());
  if (session_.ShowProcessSettings) session_.ShowProcessSettings(session_);
}

void TfmTalmaroBooks::Codecs1Click() {
  session_.Engine->OpenBook(CurrentBookId());
  if (session_.ShowBookDSP) session_.ShowBookDSP(session_);
}

void TfmTalmaroBooks::btUploadConfigClick() {
  session_.Engine->OpenBook(CurrentBookId());
  if (session_.ShowUploadBook)
    session_.ShowUploadBook(session_);
  else
    qCInfo(lcSetup) << "no send dialog in this program";
  // Taken after the dialog and before OpenBook(-1) below, so the row made current is that of the
  // book the engine has open at this point.
  const int sent = session_.Engine->OpenBookId;
  RefreshBooks();
  LocateBook(sent);
  session_.Engine->OpenBook(-1);
}

void TfmTalmaroBooks::ToolButton1Click() {
  if (RowCount() == 0) return;
  // The line names come from this book, which stays open afterwards.
  session_.Engine->OpenBook(CurrentBookId());
  TfmPrintRACK report(*session_.Engine, this);
  report.PrintFrameHeader = true;
  if (!report.Execute(this))
    MessageDlg(
        Translate(QStringLiteral("The frames could not be printed.")) + QStringLiteral("\n") + report.LastError(),
        MsgDlgType::Error, mbOK);
}

void TfmTalmaroBooks::btDown() {
  // The module itself is a hidden window while its panel is docked: the
  // progress belongs to the window the panel shows in, above it.
  QProgressDialog progress(Translate(QStringLiteral("Progress..")), QString(), 0, 100, paMain->window());
  progress.setObjectName(QStringLiteral("fmProgress"));
  progress.setWindowTitle(QStringLiteral("Progress.."));
  // There is no cancel button: the read runs until the reader returns or throws.
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(0);
  // Left on, these two settings would reset and hide the dialog as soon as a value reached 100,
  // even with steps still to report.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.show();
  // Declared after the dialog, so it is destroyed first and its callback never refers to a dead
  // dialog.
  TFrameConfigReader reader(session_, ReadSetting(session_.Settings, ini::FtpPort));
  reader.OnProgress = [&progress](const QString& text, int percent) {
    // An empty text keeps the label and a negative percentage keeps the bar, so either can be
    // reported alone.
    if (!text.isEmpty()) progress.setLabelText(text);
    if (percent >= 0) progress.setValue(percent);
  };
  // If this throws, the dialog closes as the stack unwinds and Run shows the error.
  reader.Run();
  progress.setLabelText(QString());
  progress.hide();
  RefreshBooks();
  // The books may have changed with the read, so the main window's tree is rebuilt as it is after
  // a posted row.
  if (session_.Kernel->OnBooksAfterPost) session_.Kernel->OnBooksAfterPost();
}

}  // namespace talmaro
