/*
 * Builds the window of a configuration send and keeps its buttons, bars and check list in step
 * with the TUploadBook behind it, which does the work. A click on a send button runs through Click
 * into that object, which answers through TDialogFeedback: a state goes to Show, an overall value
 * to the last bar. Refresh pulls the same state after a click, so the window is current even if
 * nothing was pushed. The feedback must exist before the send and outlive it, which fixes the
 * order of construction and teardown.
 */
#include "setup/shell/uUploadBookForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "platform/DialogService.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uNewConfigToFrameForm.h"

namespace talmaro {

namespace {

// Cells in the colour of their row's status: white on the status colour
// in the selected row of the focused grid, else the status colour.
class TCheckDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the whole cell itself and never calls the base class, so icons, check marks or a focus
  // frame would not appear. A Completed row shows dark green text on the normal background, and
  // white text on dark green once it is selected.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto* list = qobject_cast<const TCheckListModel*>(index.model());
    // A model of another type, or a row beyond the list's end, counts as NotTested instead of
    // being read out of bounds.
    const TCheckStatus status =
        list && index.row() < list->Rows().size() ? list->Rows()[index.row()].Status : TCheckStatus::NotTested;
    // Selection alone is not enough: the cell must have the focus or its window be active. The bar
    // therefore stays while another widget of the active window has the focus.
    const bool selected = (option.state & QStyle::State_Selected) &&
                          (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Active);
    QColor textColour;
    if (selected) {
      painter->fillRect(option.rect, Colour(status, QColor(0, 0, 128)));
      textColour = Qt::white;
    } else {
      painter->fillRect(option.rect, option.palette.base());
      textColour = Colour(status, QColor(Qt::black));
    }
    // The background is filled before this return, so an empty cell still joins in its row's
    // selection bar.
    if (text.isEmpty()) return;
    // The painter is shared with the cells drawn after this one, so the pen must be put back.
    painter->save();
    painter->setPen(textColour);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
  }

 private:
  // Red for an error, green for a row completed, else NotTested.
  static QColor Colour(TCheckStatus status, const QColor& notTested) {
    // NotTested falls out of the switch because its colour depends on the use: navy as a selected
    // background, black as text.
    switch (status) {
      case TCheckStatus::ErrorFound:
        return Qt::red;
      case TCheckStatus::Completed:
        return Qt::darkGreen;
      case TCheckStatus::NotTested:
        break;
    }
    return notTested;
  }
};

// Expects a caption that is already translated. The expanding width lets the buttons of a row fill
// it together; a button that should keep its own size needs its policy set again afterwards.
QToolButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

QProgressBar* Bar(const QString& name, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setTextVisible(true);
  return bar;
}

// The bars' captions until their step says what it works on.
constexpr const char* kBuildCaption = "Generate Config Data";
constexpr const char* kUpdateCaption = "Update Realtime Control Data";
constexpr const char* kSaveCaption = "Save Data Into Frame(s)";

// A bar showing a step of the send: what the step works on, else Caption.
void ShowBar(QProgressBar* bar, const TStepProgress& step, const char* caption) {
  // The maximum must come first, since QProgressBar ignores a value outside its range. With a bar
  // still at 100 and a step at 180 of 250, setting the value first would leave the bar where it
  // was. A maximum of 0 gives Qt's busy display.
  bar->setMaximum(step.Max);
  bar->setValue(step.Position);
  // The text serves as the bar's format, so Qt replaces %p, %v and %m in it with the bar's
  // numbers.
  bar->setFormat(Translate(step.Text.isEmpty() ? QString::fromLatin1(caption) : step.Text));
}

}  // namespace

// exec blocks until the dialog is closed, so the calling send goes on only then. The dialog's own
// result is not used here.
void TSendWindows::RunNewConfig(TNewConfigToFrame& task) {
  TfmNewConfigToFrame dialog(task, parent_);
  dialog.exec();
}

// The link from the send back to its window. It doesn't own the dialog, and its pointer is null
// once Detach has run; the two overrides test it and then do nothing. The dialog is also the
// parent handed to TSendWindows, so "Connecting to Frame" opens over it.
class TfmUploadBook::TDialogFeedback final : public TSendWindows {
 public:
  explicit TDialogFeedback(TfmUploadBook* dialog) : TSendWindows(dialog), dialog_(dialog) {}
  void StateChanged(const TSendState& state) override {
    if (dialog_) dialog_->Show(state);
  }
  // Moves the overall bar; as a send starts again from zero it keeps its
  // place until the steps move it.
  void OverallProgress(int value) override {
    if (dialog_) dialog_->pgOverAll->setValue(value);
  }
  // The dialog goes: its send tells nothing any more.
  void Detach() { dialog_ = nullptr; }

 private:
  TfmUploadBook* dialog_;
};

TfmUploadBook::TfmUploadBook(TSetupSession& session, QWidget* parent)
    : QDialog(parent),
      feedback_(std::make_unique<TDialogFeedback>(this)),
      logic_(new TUploadBook(session, *feedback_, this)) {
  // The members are initialised in the order of their declaration, feedback_ before logic_, so the
  // send gets a feedback that already exists. Swapping the two in the header would break this.
  setObjectName(QStringLiteral("fmUploadBook"));
  setWindowTitle(Translate(QStringLiteral("Config Frame(s)")));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  Label1 = new QLabel(Translate(QStringLiteral("Talmaro Frames Config")), this);
  QFont big = Label1->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  Label1->setFont(big);
  btClose = Button(Translate(QStringLiteral("Close")), QStringLiteral("btClose"), this);
  // Undoes the expanding width from Button, so that the title takes the free space and Close stays
  // small at the right.
  btClose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  top->addWidget(Label1, 1);
  top->addWidget(btClose);
  layout->addLayout(top);

  lbTypeUpload = new QLabel(this);
  lbTypeUpload->setObjectName(QStringLiteral("lbTypeUpload"));
  layout->addWidget(lbTypeUpload);

  paMain = new QWidget(this);
  paMain->setObjectName(QStringLiteral("paMain"));
  auto* buttons = new QHBoxLayout(paMain);
  buttons->setContentsMargins(0, 0, 0, 0);
  btTest = Button(Translate(QStringLiteral("Start Test")), QStringLiteral("btTest"), paMain);
  // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
  btUpload = Button(Translate(QStringLiteral("Save Configuration && Reset")), QStringLiteral("btUpload"), paMain);
  btActivate = Button(Translate(QStringLiteral("Reset (Activate) Frame(s)")), QStringLiteral("btActivate"), paMain);
  btReload = Button(Translate(QStringLiteral("Save Configuration && Reload")), QStringLiteral("btReload"), paMain);
  for (QToolButton* b : {btTest, btUpload, btActivate, btReload}) buttons->addWidget(b);
  layout->addWidget(paMain);

  lbCheckList = new QLabel(Translate(QStringLiteral("Checklist:")), this);
  lbCheckList->setObjectName(QStringLiteral("lbCheckList"));
  layout->addWidget(lbCheckList);

  paPg = new QWidget(this);
  paPg->setObjectName(QStringLiteral("paPg"));
  auto* bars = new QGridLayout(paPg);
  bars->setContentsMargins(0, 0, 0, 0);
  pb = Bar(QStringLiteral("pb"), paPg);
  pbupdate = Bar(QStringLiteral("pbupdate"), paPg);
  pbSend = Bar(QStringLiteral("pbSend"), paPg);
  pgOverAll = Bar(QStringLiteral("pgOverAll"), paPg);
  // Matched by position with the list of bars in the loop below, so both must change together.
  const char* captions[] = {kBuildCaption, kUpdateCaption, kSaveCaption, "Overall Process"};
  int row = 0;
  for (QProgressBar* bar : {pb, pbupdate, pbSend, pgOverAll}) {
    bars->addWidget(new QLabel(Translate(QString::fromUtf8(captions[row])), paPg), row, 0);
    bars->addWidget(bar, row, 1);
    ++row;
  }
  // This bar never goes through ShowBar: it keeps Qt's percentage as its text, and its range is
  // set once here.
  pgOverAll->setMaximum(TUploadBook::OverallMax);
  pgOverAll->setValue(logic_->OverallProgress);
  layout->addWidget(paPg);

  grCheck = new QTableView(this);
  grCheck->setObjectName(QStringLiteral("grCheck"));
  grCheck->setModel(&logic_->CheckList());
  // The view doesn't take ownership of a delegate, so the grid is made its parent to have it
  // deleted.
  grCheck->setItemDelegate(new TCheckDelegate(grCheck));
  grCheck->setSelectionBehavior(QAbstractItemView::SelectRows);
  grCheck->setSelectionMode(QAbstractItemView::SingleSelection);
  grCheck->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grCheck->verticalHeader()->hide();
  // The header has its sections only after setModel, so the resize modes must be set after it.
  grCheck->horizontalHeader()->setSectionResizeMode(TCheckListModel::colSubject, QHeaderView::Stretch);
  grCheck->horizontalHeader()->setSectionResizeMode(TCheckListModel::colStatus, QHeaderView::ResizeToContents);
  layout->addWidget(grCheck, 1);
  resize(620, 480);

  connect(btClose, &QToolButton::clicked, this, &QDialog::close);
  // The four send buttons go through Click so that an exception is caught there; Qt doesn't
  // support one leaving a slot.
  connect(btTest, &QToolButton::clicked, this, [this] { Click([this] { logic_->btTestClick(); }); });
  connect(btUpload, &QToolButton::clicked, this, [this] { Click([this] { logic_->btUploadClick(); }); });
  connect(btReload, &QToolButton::clicked, this, [this] { Click([this] { logic_->btReloadClick(); }); });
  connect(btActivate, &QToolButton::clicked, this, [this] { Click([this] { logic_->btActivateClick(); }); });
  // Sets the first state of the buttons, labels and bars, which until here are all enabled and
  // visible.
  Refresh();
}

// The send is a child of the dialog, but left to Qt it would be deleted by the base class, after
// the member feedback_ is gone. That is why the body deletes it by hand, once the feedback is
// detached.
TfmUploadBook::~TfmUploadBook() {
  // The send's link and progress must not call into a half-destroyed
  // window.
  feedback_->Detach();
  // The clicks' lambdas reach logic_ through this window, so their connections end before it is
  // deleted.
  for (QToolButton* b : {btClose, btTest, btUpload, btReload, btActivate}) disconnect(b, nullptr, this, nullptr);
  // The send goes before the feedback it speaks to.
  delete logic_;
}

// Runs a button's action and ends its errors here. EAbort is a quiet stop, neither logged nor
// shown; another standard exception is logged and displayed. Refresh follows in each of these
// cases, because an action that broke off may have changed the state already.
void TfmUploadBook::Click(const std::function<void()>& action) {
  try {
    action();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The program's standard error display.
    qCWarning(lcSetup) << "send stopped:" << e.what();
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
  }
  Refresh();
}

void TfmUploadBook::Refresh() { Show(logic_->State); }

// Sets each widget from the state alone and remembers nothing, so it can be called at any time and
// repeatedly, by Refresh or by the feedback.
void TfmUploadBook::Show(const TSendState& state) {
  btTest->setEnabled(state.CanTest);
  btUpload->setEnabled(state.CanSendFull);
  btActivate->setEnabled(state.CanActivate);
  btReload->setEnabled(state.CanSendPartial);
  // Disabling the panel disables its four buttons whatever their own flags say, so a button works
  // only if both its flag and ActionsOpen are set.
  paMain->setEnabled(state.ActionsOpen);
  // The bars of a send in place of the check list's caption.
  paPg->setVisible(state.Sending);
  lbCheckList->setVisible(!state.Sending);
  // Started is empty until a mode is chosen; the label is then cleared.
  lbTypeUpload->setText(state.Started ? Translate(SendModeText(*state.Started)) : QString());
  ShowBar(pb, state.Build, kBuildCaption);
  ShowBar(pbupdate, state.Update, kUpdateCaption);
  ShowBar(pbSend, state.Save, kSaveCaption);
  if (state.Busy)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

// --- the session's entry point -------------------------------------------------------------

void ShowUploadBook(TSetupSession& session, QWidget* parent) {
  // The dialog and its send live only for this call. The check list is filled before exec, so it
  // is complete when the window appears.
  TfmUploadBook dialog(session, parent);
  dialog.Logic().FillCheckList();
  dialog.Logic().LinkText.clear();
  dialog.exec();
}

void InstallUploadBook(TSetupSession& session) {
  // The lambda captures nothing and uses the session it is called with; the dialog opens without a
  // parent.
  session.ShowUploadBook = [](TSetupSession& s) { ShowUploadBook(s); };
}

}  // namespace talmaro
