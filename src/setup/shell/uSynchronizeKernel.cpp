/*
 * Brings the boards stored for one frame into line with the cards the frame reports, under the
 * user's control. The dialog's constructor loads the model table, connects the link, asks for the
 * cards and reads the stored boards. WaitForHardware then waits for the reply, compares the two
 * lists, opens the dialog if they differ, and compares again after Apply has worked through the
 * rows. Hardware and Local in TSynchronizeKernel are the shared state: the rules change them in
 * place, and both grid models read them by reference, so a change must be followed by
 * RefreshGrids.
 */
#include "setup/shell/uSynchronizeKernel.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/FrameTexts.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/HardwareCards.h"
#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// The right to apply a synchronisation.
constexpr int kRightSynchronize = 22;
// Rack slots a frame has: the rear 1..21 and the front 2..24 stored as
// 22..44.
constexpr int kFirstSlot = 1;
// The rear and front ranges join without a gap: a front slot is stored as its number plus 20, so
// front 2 becomes 22 and front 24 becomes 44.
constexpr int kLastSlot = 44;

}  // namespace

// --- the rules -------------------------------------------------------------------

TSynchronizeKernel::TSynchronizeKernel(TdmKernel& kernel, const QSqlDatabase& db, const QString& address)
    : kernel_(kernel), db_(db), address_(address) {}

// Gives the untranslated text, which data() and Differences() pass through Translate before
// showing it.
QString TSynchronizeKernel::StatusText(int status) {
  switch (status) {
    case ssOK:
      return QStringLiteral("OK");
    case ssNewCard:
      return QStringLiteral("New Card");
    case ssRemoved:
      return QStringLiteral("Card Remv");
    case ssDifferent:
      return QStringLiteral("Diff Card");
    default:
      return QString();
  }
}

// Used by the kernel grid as the text colour of every cell in the row, not of the status column
// alone.
QColor TSynchronizeKernel::StatusColour(int status) {
  switch (status) {
    case ssNewCard:
      return QColor(Qt::green);
    case ssRemoved:
      return QColor(Qt::red);
    case ssDifferent:
      return QColor(255, 128, 64);
    default:
      return QColor(Qt::black);
  }
}

// Must run before a card list arrives: HardwareReceived leaves out each card whose model is not in
// this map, and IsCompatibleModel answers false for it.
void TSynchronizeKernel::LoadBoardModels() {
  models_.clear();
  QSqlQuery q =
      OpenSql(db_, QStringLiteral("SELECT IdBoardModel, TRIM(bounded(Model, 'BoardModel', 'Model')) || ' - ' || "
                                  "TRIM(bounded(Description, 'BoardModel', 'Description')) AS "
                                  "ModelDescription, NumGPI, NumGPO, NumInputs, NumOutputs FROM BoardModel"));
  while (q.next()) {
    TSyncBoardModel m;
    m.Description = q.value(1).toString();
    m.NumGPI = q.value(2).toInt();
    m.NumGPO = q.value(3).toInt();
    m.NumInputs = q.value(4).toInt();
    m.NumOutputs = q.value(5).toInt();
    models_.insert(q.value(0).toInt(), m);
  }
}

// Starts from the racks rather than the boards, with left joins, so a board whose model is absent
// from BoardModel still gets a row. Rows from an earlier comparison, including those for cards
// found only in the frame, are dropped.
void TSynchronizeKernel::LoadLocal() {
  Local.clear();
  // Sorted by the card models as shown: the texts are bounded before the
  // sort, which then carries no more of them.
  QSqlQuery q = OpenSql(
      db_,
      QStringLiteral(
          "SELECT bounded(rk.Name, 'Rack', 'NAME') AS RackName, rk.IP1 AS RackIP, b.IdBoard, b.RackSlot, b.BoardModel, "
          "TRIM(bounded(bm.Model, 'BoardModel', 'Model')) || ' - ' || "
          "TRIM(bounded(bm.Description, 'BoardModel', 'Description')) AS Model, 0 AS Status, "
          "rk.IdRack "
          "FROM Rack rk LEFT JOIN Board b ON b.IdRack = rk.IdRack "
          "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
          "WHERE ") +
          FrameAddressSql(QStringLiteral("rk")) +
          QStringLiteral(" = ? ORDER BY bounded(bm.Model, 'BoardModel', 'Model')"),
      {address_});
  while (q.next()) {
    TKernelCard c;
    c.RackName = q.value(0).toString();
    c.RackIP = q.value(1).toString();
    c.IdBoard = q.value(2).toInt();
    c.RackSlot = q.value(3).toInt();
    c.BoardModel = q.value(4).toInt();
    c.Model = q.value(5).toString();
    // Only a starting value: CompareBoards sets the real status of each row once the frame's list
    // is there.
    c.Status = ssOK;
    c.IdRack = q.value(7).toInt();
    if (c.BoardModel == 0) continue;  // a frame without boards
    Local << c;
  }
  // Rack and slot decide the final order. As the sort is stable, the model order of the query
  // survives only between rows with the same rack and slot.
  std::stable_sort(Local.begin(), Local.end(), [](const TKernelCard& a, const TKernelCard& b) {
    return a.IdRack != b.IdRack ? a.IdRack < b.IdRack : a.RackSlot < b.RackSlot;
  });
}

// When several racks share the address, the one with the lowest id is taken; 0 means that no rack
// has it. All cards of the frame's list carry this one id, and Apply adds new boards under it.
int TSynchronizeKernel::RackOfFrame() const {
  const QVariant id = SqlValue(db_,
                               QStringLiteral("SELECT IdRack FROM Rack WHERE ") +
                                   FrameAddressSql(QStringLiteral("Rack")) + QStringLiteral(" = ? ORDER BY IdRack"),
                               {address_});
  return id.isValid() ? id.toInt() : 0;
}

// Each reply replaces the whole list, so a repeated request does no harm to it. The first argument
// is not used, as the slots come from the text. For example, "0,12,3,7," gives model 12 in rack
// slot 1 and model 7 in rack slot 4, provided the kernel knows both models.
void TSynchronizeKernel::HardwareReceived(int, const QString& text) {
  Hardware.clear();
  const int idRack = RackOfFrame();
  for (const auto& [slot, model] : ParseHardwareCards(text)) {
    const auto found = models_.constFind(model);
    if (found == models_.cend()) {
      qCInfo(lcSetup) << "frame" << address_ << "reports model" << model << "at slot" << slot
                      << ", which the kernel does not know: left out";
      continue;
    }
    // A slot no frame has would put a board where none can be.
    if (slot < kFirstSlot - 1 || slot > kLastSlot - 1) {
      qCWarning(lcSetup) << "frame" << address_ << "reports a card at slot" << slot << ", outside the frame: left out";
      continue;
    }
    // The reply counts slots from 0 and the kernel from 1, so the accepted 0 to 43 become 1 to 44.
    // Without the shift every card would be compared with its neighbour's slot.
    Hardware << THardwareCard{idRack, slot + 1, model, found->Description};
  }
  std::stable_sort(Hardware.begin(), Hardware.end(),
                   [](const THardwareCard& a, const THardwareCard& b) { return a.RackSlot < b.RackSlot; });
  // Set even when every pair was left out. It means that a reply came, not that it held usable
  // cards, which is why WaitForHardware also tests for an empty list.
  Received = true;
}

// Works in two passes: the first goes through the frame's cards and finds matching, differing and
// new ones, the second finds kernel cards the frame did not report. Slots alone are compared, not
// rack ids. A row appended here counts as a kernel card in the next comparison and would then turn
// ssOK, so WaitForHardware compares again only after Apply or when nothing differed.
bool TSynchronizeKernel::CompareBoards() {
  for (const THardwareCard& h : std::as_const(Hardware)) {
    const auto local =
        std::find_if(Local.begin(), Local.end(), [&](const TKernelCard& c) { return c.RackSlot == h.RackSlot; });
    if (local != Local.end()) {
      local->Status = local->BoardModel == h.BoardModel ? ssOK : ssDifferent;
    } else {
      // RackName and IdBoard stay unset, since no board exists yet; Apply fills in IdBoard when it
      // adds the card.
      TKernelCard c;
      c.IdRack = h.IdRack;
      c.RackSlot = h.RackSlot;
      c.BoardModel = h.BoardModel;
      c.Model = h.Model;
      c.Status = ssNewCard;
      Local << c;
    }
  }
  // Needed because the first pass never touches a row whose slot is missing from the reply, and
  // such a row would keep the ssOK it was loaded with. Rows appended above are always reported, so
  // they keep ssNewCard.
  for (TKernelCard& c : Local) {
    const bool reported = std::any_of(Hardware.cbegin(), Hardware.cend(),
                                      [&](const THardwareCard& h) { return h.RackSlot == c.RackSlot; });
    if (!reported) c.Status = ssRemoved;
  }
  return std::any_of(Local.cbegin(), Local.cend(), [](const TKernelCard& c) { return c.Status != ssOK; });
}

// Compares the line counts only, so two different models can be compatible: 8 inputs against 8
// inputs passes if the other three counts agree too, 8 against 16 does not. The answer decides
// whether Apply asks the user about a differing card or deletes it without a question.
bool TSynchronizeKernel::IsCompatibleModel(int kernelModel, int frameModel) const {
  const auto a = models_.constFind(kernelModel);
  const auto b = models_.constFind(frameModel);
  if (a == models_.cend() || b == models_.cend()) return false;
  return a->NumGPI == b->NumGPI && a->NumGPO == b->NumGPO && a->NumInputs == b->NumInputs &&
         a->NumOutputs == b->NumOutputs;
}

// Needs a row that has a board in the kernel. Removing the row shifts the later ones down and
// invalidates references into Local, so the caller must not use its card afterwards.
void TSynchronizeKernel::DeleteRow(int row) {
  kernel_.DeleteBoardData(Local[row].IdBoard, db_);
  Local.remove(row);
}

// Reads the statuses as the last CompareBoards or Apply left them and compares nothing itself.
QStringList TSynchronizeKernel::Differences() const {
  QStringList out;
  for (const TKernelCard& c : Local)
    if (c.Status != ssOK)
      out << TdmKernel::SlotName(c.RackSlot) + QStringLiteral(": ") + Translate(StatusText(c.Status)) +
                 QLatin1Char(' ') + c.Model;
  return out;
}

// Goes through Local once, row by row, and changes the kernel as it goes. An exception from the
// database leaves the loop at once, with the earlier rows already done. CompareBoards must have
// run before, since the status alone selects what happens to a row.
void TSynchronizeKernel::Apply(const TAsk& ask, const std::function<void(int, int)>& progress) {
  // Taken before any row is deleted, so that the progress can reach its end: with 5 rows of which
  // one is removed, step still runs to 5 while Local shrinks to 4.
  const int count = static_cast<int>(Local.size());
  const QString lineEnd = QStringLiteral("\n\r");
  int step = 0;
  int row = 0;
  while (row < Local.size()) {
    TKernelCard& c = Local[row];
    bool rowGone = false;
    if (c.Status == ssNewCard) {
      const int id = kernel_.AddBoard(c.IdRack, c.RackSlot, c.BoardModel);
      qCInfo(lcSetup) << "synchronisation: model" << c.BoardModel << "added at slot" << c.RackSlot << "as board" << id;
      // The row now stands for a stored board: with its id and ssOK it is treated like one loaded
      // by LoadLocal.
      c.IdBoard = id;
      c.Status = ssOK;
    } else if (c.Status == ssRemoved) {
      int inputs = 0, outputs = 0;
      kernel_.GetModelLineCounts(c.BoardModel, inputs, outputs);
      QString question =
          Translate(QStringLiteral("Removing Card at slot ")) + TdmKernel::SlotName(c.RackSlot) + lineEnd;
      // The warning about lost lines appears only for a model that has inputs or outputs; a card
      // without any gets just the plain question.
      if (inputs > 0 || outputs > 0)
        question += Translate(QStringLiteral("All lines configured in this board will be lost!")) + lineEnd;
      question += Translate(QStringLiteral("Are you sure?"));
      // Any answer but Yes keeps the board and its ssRemoved status, so it shows up among the
      // remaining differences. The log entry comes before DeleteRow because c refers into Local
      // and is invalid after it.
      if (ask(question, mbYesNo, mbNo) == mrYes) {
        qCInfo(lcSetup) << "synchronisation: board" << c.IdBoard << "at slot" << c.RackSlot << "removed";
        DeleteRow(row);
        rowGone = true;
      }
    } else if (c.Status == ssDifferent) {
      // Looks up what the frame has in this slot. If nothing is found the model is 0, which counts
      // as incompatible unless the model table holds an entry 0.
      const auto frameCard = std::find_if(Hardware.cbegin(), Hardware.cend(),
                                          [&](const THardwareCard& h) { return h.RackSlot == c.RackSlot; });
      const int frameModel = frameCard != Hardware.cend() ? frameCard->BoardModel : 0;
      const bool compatible = IsCompatibleModel(c.BoardModel, frameModel);
      // Every answer but Cancel changes the kernel: Cancel is the one Enter
      // presses, and it leaves the slot as it is.
      const int answer = compatible ? ask(Translate(QStringLiteral("Compatible cards! Change board model in Kernel?")),
                                          mbYesNoCancel, mbCancel)
                                    : mrNo;
      // An incompatible card arrives here as mrNo without the user having been asked, and so goes
      // straight to deletion below.
      if (answer == mrYes) {
        const auto match = std::find_if(Hardware.cbegin(), Hardware.cend(), [&](const THardwareCard& h) {
          return h.IdRack == c.IdRack && h.RackSlot == c.RackSlot;
        });
        if (match != Hardware.cend()) {
          const THardwareCard h = *match;
          // The old board goes first, as the new one takes the same rack and slot. What was
          // attached to the old board is deleted with it and is not carried over to the new one.
          kernel_.DeleteBoardData(c.IdBoard, db_);
          // The row now stands for the frame's card, which is in the
          // kernel from here on.
          c.IdBoard = kernel_.AddBoard(h.IdRack, h.RackSlot, h.BoardModel);
          c.BoardModel = h.BoardModel;
          c.Model = h.Model;
          c.Status = ssOK;
          qCInfo(lcSetup) << "synchronisation: slot" << h.RackSlot << "now holds model" << h.BoardModel;
        }
      } else if (answer == mrNo) {
        // The kernel's card does not match the frame's either way; answered
        // No, the slot is left for the next synchronisation to fill.
        qCInfo(lcSetup) << "synchronisation: board" << c.IdBoard << "of"
                        << (compatible ? "a compatible model not changed" : "an incompatible model")
                        << "removed from slot" << c.RackSlot;
        // The frame's card is not added in this run. The comparison after Apply therefore finds
        // the slot empty in the kernel and lists it as a new card.
        DeleteRow(row);
        rowGone = true;
      } else {
        qCInfo(lcSetup) << "synchronisation: board" << c.IdBoard << "at slot" << c.RackSlot << "left as it is";
      }
    }
    // After a deletion the next card has moved up into this index, so advancing would skip it.
    // With rows A, B, C and B deleted at index 1, C is the one now at index 1.
    if (!rowGone) ++row;
    if (progress) progress(++step, count);
  }
}

// --- the grids -------------------------------------------------------------------

TSyncCardsModel::TSyncCardsModel(const TSynchronizeKernel& sync, bool kernelSide, QObject* parent)
    : QAbstractTableModel(parent), sync_(sync), kernelSide_(kernelSide) {}

// A flat table: rows have no children, so a valid parent gets 0, as Qt expects of table models.
int TSyncCardsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(kernelSide_ ? sync_.Local.size() : sync_.Hardware.size());
}

int TSyncCardsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kernelSide_ ? 4 : 3; }

QVariant TSyncCardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  QString frame, model;
  int slot = 0, boardModel = 0, status = ssOK;
  if (kernelSide_) {
    const TKernelCard& c = sync_.Local[row];
    // Empty for a card found only in the frame, whose row carries no rack name. The hardware list
    // below shows the rack id in this column instead of a name.
    frame = c.RackName;
    slot = c.RackSlot;
    boardModel = c.BoardModel;
    model = c.Model;
    status = c.Status;
  } else {
    const THardwareCard& h = sync_.Hardware[row];
    frame = QString::number(h.IdRack);
    slot = h.RackSlot;
    boardModel = h.BoardModel;
    model = h.Model;
  }
  // Only the kernel list is coloured, as the frame's cards have no status of their own.
  if (role == Qt::ForegroundRole && kernelSide_) return TSynchronizeKernel::StatusColour(status);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return frame;
    case 1:
      return boardModel != 0 ? TdmKernel::SlotName(slot) : QString();
    case 2:
      return model;
    case 3:
      return Translate(TSynchronizeKernel::StatusText(status));
    default:
      return {};
  }
}

QVariant TSyncCardsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const names[] = {"Frame", "Slot", "Model", "Status"};
  return section >= 0 && section < 4 ? Translate(QString::fromUtf8(names[section])) : QVariant();
}

// Local and Hardware are changed directly, without row signals to the views, so a full reset is
// what tells a grid about new row counts and statuses. Without it a view could ask data() for a
// row that no longer exists, and data() does not check the row against the list.
void TSyncCardsModel::Refresh() {
  beginResetModel();
  endResetModel();
}

// --- the dialog ------------------------------------------------------------------

TfmSynchronizeKernel::TfmSynchronizeKernel(TSetupSession& session, TdmNetwork& link, const QString& address,
                                           QWidget* parent)
    : QDialog(parent),
      session_(session),
      link_(link),
      sync_(*session.Kernel, session.Engine->ConnKernel(), address),
      hardwareModel_(new TSyncCardsModel(sync_, false, this)),
      localModel_(new TSyncCardsModel(sync_, true, this)),
      tiTimeOut_(new QTimer(this)) {
  setObjectName(QStringLiteral("fmSynchronizeKernel"));
  setWindowTitle(Translate(QStringLiteral("Synchronize Kernel")));
  auto* layout = new QVBoxLayout(this);
  grids_ = new QHBoxLayout;
  const auto makeGrid = [&](const QString& title, TSyncCardsModel* model, const QString& name) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(Translate(title), this));
    auto* grid = new QTableView(this);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(grid);
    grids_->addLayout(box);
    return grid;
  };
  // The order of these two calls fixes the layout indexes, 0 for the frame and 1 for the kernel,
  // which RefreshGrids uses when it shares out the width.
  grHardware = makeGrid(QStringLiteral("Hardware Information"), hardwareModel_, QStringLiteral("grHardware"));
  grLocal = makeGrid(QStringLiteral("Kernel Information"), localModel_, QStringLiteral("grLocal"));
  layout->addLayout(grids_);

  paProgress = new QWidget(this);
  auto* progressLayout = new QHBoxLayout(paProgress);
  progressLayout->addWidget(new QLabel(Translate(QStringLiteral("Synchronizing Kernel. Wait ...")), paProgress));
  pbProgress = new QProgressBar(paProgress);
  progressLayout->addWidget(pbProgress);
  paProgress->hide();
  layout->addWidget(paProgress);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  sbSyncMatrix = new QPushButton(Translate(QStringLiteral("Synchronize")), this);
  sbSyncMatrix->setObjectName(QStringLiteral("sbSyncMatrix"));
  sbCancelMatrix = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  sbCancelMatrix->setObjectName(QStringLiteral("sbCancelMatrix"));
  buttons->addWidget(sbSyncMatrix);
  buttons->addWidget(sbCancelMatrix);
  // Enter changes nothing in the kernel: it presses "Cancel"; "Synchronize"
  // is pressed by the mouse or Space only.
  sbSyncMatrix->setAutoDefault(false);
  sbCancelMatrix->setDefault(true);
  layout->addLayout(buttons);
  connect(sbSyncMatrix, &QPushButton::clicked, this, &TfmSynchronizeKernel::sbSyncMatrixClick);
  connect(sbCancelMatrix, &QPushButton::clicked, this, &TfmSynchronizeKernel::CancelSync);
  resize(sizeHint().width(), 460);

  tiTimeOut_->setSingleShot(true);
  // Only sets the flags; the polling in WaitForHardware notices them and ends the wait.
  connect(tiTimeOut_, &QTimer::timeout, this, [this] {
    sync_.TimedOut = true;
    sync_.Received = false;
  });

  // Comes before the link is set up, because a reply can only be read with the models at hand.
  sync_.LoadBoardModels();
  // Connected before Reconnect, so that the first Connected signal is not missed. The connections
  // are kept for the destructor to cut.
  linkConnections_ << connect(&link_, &TdmNetwork::Connected, this, &TfmSynchronizeKernel::SendHardwareRequest)
                   << connect(&link_, &TdmNetwork::Hardware, this, &TfmSynchronizeKernel::HardwareReceived);
  link_.Reconnect(address, static_cast<quint16>(ReadSetting(session_.Settings, ini::SetupPort)));
  // The cards are asked for here and again at each Connected signal. Two replies are no problem,
  // as the later one replaces the earlier.
  link_.RequestHardware();
  sync_.LoadLocal();
  RefreshGrids();
  // Without an Actions object the button stays disabled too. The lists can still be viewed and
  // cancelled.
  sbSyncMatrix->setEnabled(session_.Actions && session_.Actions->IsActionAllowed(kRightSynchronize));
}

TfmSynchronizeKernel::~TfmSynchronizeKernel() {
  // Cut here, while the members the handlers use still exist. Left to the QObject base, the
  // connections would outlive sync_ and the rest of this class for a moment.
  for (const QMetaObject::Connection& c : std::as_const(linkConnections_)) disconnect(c);
}

void TfmSynchronizeKernel::SendHardwareRequest() { link_.RequestHardware(); }

void TfmSynchronizeKernel::HardwareReceived(int slot, const QString& text) {
  // Stopped first, so that a list which came in time cannot be turned into a time-out later.
  tiTimeOut_->stop();
  sync_.HardwareReceived(slot, text);
  RefreshGrids();
}

bool TfmSynchronizeKernel::CompareBoards() {
  const bool differences = sync_.CompareBoards();
  RefreshGrids();
  return differences;
}

// The models are reset before the columns are measured, since the widths depend on the texts now
// in the lists. Also runs after each row of Apply, when the dialog is already open and keeps its
// size.
void TfmSynchronizeKernel::RefreshGrids() {
  hardwareModel_->Refresh();
  localModel_->Refresh();
  // Every model name shows whole; the last column takes the room left.
  FitColumns(grHardware, hardwareModel_->columnCount() - 1);
  FitColumns(grLocal, localModel_->columnCount() - 1);
  // The two lists share the width as their columns need it (the kernel's
  // has one column more: the status that says what "Synchronize" does).
  const int hardware = ColumnsWidth(grHardware);
  const int local = ColumnsWidth(grLocal);
  grids_->setStretch(0, hardware);
  grids_->setStretch(1, local);
  // Before it opens, the dialog is made wide enough for both lists side by
  // side with every column whole, up to the width of the screen.
  if (isVisible()) return;
  WidenForColumns(*this, hardware + local + grids_->spacing());
}

bool TfmSynchronizeKernel::WaitForHardware() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out, including the early returns and the rethrow below.
  struct CursorScope {
    ~CursorScope() { QApplication::restoreOverrideCursor(); }
  } cursor;
  sync_.TimedOut = false;
  // The log names the address and port tried; a frame that refused the
  // connection ends in the time-out as one that never answers.
  const QString tried = FrameAt(link_.Host(), link_.Port());
  // The waiting time starts here and not in the constructor. Received is deliberately not cleared
  // with TimedOut: a list that came in between is used at once and the loop below is skipped.
  tiTimeOut_->start(TimeOutMs);
  QEventLoop loop;
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (sync_.Received || sync_.TimedOut) loop.quit();
  });
  if (!sync_.Received) {
    poll.start(10);
    loop.exec();
  }
  tiTimeOut_->stop();
  // Tested before Received: once the timer has fired, a list arriving before the next poll no
  // longer rescues the run.
  if (sync_.TimedOut) {
    qCWarning(lcSetup) << "no card list from the frame" << sync_.Address() << "at" << tried
                       << (link_.IsOpen() ? "in time" : ": the connection was not made");
    MessageDlg(Translate(QStringLiteral("Controller Comunication Timeout! Process aborted!")), MsgDlgType::Warning,
               mbOK);
    return false;
  }
  // An empty list must not reach CompareBoards, which would mark every board of the frame as
  // removed and offer them all for deletion.
  if (!sync_.Received || sync_.Hardware.isEmpty()) {
    qCWarning(lcSetup) << "the frame" << sync_.Address() << "at" << tried << "gave no card the kernel knows";
    MessageDlg(Translate(QStringLiteral("Board list from frame was not received!")), MsgDlgType::Information, mbOK);
    return false;
  }
  bool differences = CompareBoards();
  if (differences) {
    // Qt keeps override cursors on a stack. The wait cursor is taken off while the user works in
    // the dialog and put back afterwards, so that CursorScope finds exactly one to remove.
    QApplication::restoreOverrideCursor();
    const int result = exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Comes before the test of the result, because the dialog is accepted after an error as well.
    // The exchange empties applyError_, so the same error is not thrown again by a later call.
    if (applyError_) std::rethrow_exception(std::exchange(applyError_, nullptr));
    if (result != QDialog::Accepted) {
      MessageDlg(Translate(QStringLiteral("Hardware and kernel synchronization cancelled! Process aborted!")),
                 MsgDlgType::Warning, mbOK);
      return false;
    }
  }
  // Compares with the same reply as before, without asking the frame again. It finds what the user
  // declined and the slots whose unmatched card was deleted.
  differences = CompareBoards();
  // The end says that the kernel is in line with the frame, or what still
  // differs (the log keeps each change made).
  if (!differences) {
    MessageDlg(Translate(QStringLiteral("Information synchronized!")), MsgDlgType::Information, mbOK);
  } else {
    qCInfo(lcSetup) << "synchronisation of" << sync_.Address() << "ended with differences:" << sync_.Differences();
    MessageDlg(Translate(QStringLiteral("The kernel still differs from the frame:")) + QLatin1Char('\n') +
                   sync_.Differences().join(QLatin1Char('\n')),
               MsgDlgType::Warning, mbOK);
  }
  return differences;
}

void TfmSynchronizeKernel::sbSyncMatrixClick() {
  paProgress->show();
  // Matches the count Apply takes at its start, so the bar fills exactly when the last row is
  // done.
  pbProgress->setRange(0, static_cast<int>(sync_.Local.size()));
  pbProgress->setValue(0);
  try {
    sync_.Apply(
        [](const QString& question, unsigned buttons, unsigned defaultButton) {
          // Enter presses the answer that changes nothing: Cancel or No.
          if (defaultButton == mbCancel) return MessageDlg(question, MsgDlgType::Confirmation, buttons, mbCancel);
          return MessageDlg(question, MsgDlgType::Confirmation, buttons, mbNo);
        },
        [this](int step, int) {
          // Runs after each row, so both grids show the current lists before the next question is
          // asked.
          pbProgress->setValue(step);
          RefreshGrids();
        });
  } catch (...) {
    // Handed to the caller once the dialog's own loop is left; the rows
    // applied so far stay applied.
    qCWarning(lcSetup) << "the synchronisation stopped on a database error";
    // An exception must not pass through Qt's event loop, which called this slot. It is stored
    // here, accept() ends the loop, and WaitForHardware throws it again.
    applyError_ = std::current_exception();
  }
  RefreshGrids();
  paProgress->hide();
  accept();
}

void TfmSynchronizeKernel::CancelSync() { reject(); }

}  // namespace talmaro
