// The lines wizard's window: pages, navigation, checks and the run.

#include "setup/book/uWizard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// Runs a seven-page dialog that lists the boards of an open book, lets the user choose their mode
// and names, and makes lines for them. NextClick and BackClick move through the page stack, and
// EnterPage then prepares the page now shown: it loads the boards, copies the chosen ones into the
// second list, fills the defaults or starts the run. Two instances of one table model hold the
// boards, and a delegate edits their cells through the model's edit role. There the mode travels
// as the untranslated text given here, while the screen shows its translation. The run takes the
// second list and the three default keys, so both must be settled before the processing page is
// entered.
QString ModeText(bool stereo) { return stereo ? QStringLiteral("Stereo") : QStringLiteral("Mono"); }

// The Mode column's drop-down list and the name column's edit.
class TWizardDelegate : public QStyledItemDelegate {
 public:
  // A column given as -1 matches no cell, since a valid index has a column of 0 or more. The
  // boards page passes -1 for the name and the generate page -1 for the mode, so each grid gets
  // only the special editor it needs.
  TWizardDelegate(int modeColumn, int nameColumn, QObject* parent)
      : QStyledItemDelegate(parent), modeColumn_(modeColumn), nameColumn_(nameColumn) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == modeColumn_) return ModeCombo(parent);
    if (index.column() == nameColumn_) {
      auto* edit = new QLineEdit(parent);
      // The 30 is the same limit that the model's setData applies to a line name; change both
      // together.
      SetBookNameEdit(edit, 30);
      return edit;
    }
    // Other columns take the stock editor, though the model's flags keep them from being opened
    // for editing.
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  // The mode's cell is as wide as its choice box, arrow and all, so that the
  // columns fitted to their cells leave the box room for its text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() != modeColumn_) return hint;
    // Building a combo box just to measure it is costly and this is called for many cells, so the
    // width is measured once, in the view's font, and kept. The member is mutable because sizeHint
    // is const, and 0 means not measured yet.
    if (modeWidth_ == 0) {
      const std::unique_ptr<QComboBox> combo(ModeCombo(nullptr));
      if (option.widget) combo->setFont(option.widget->font());
      modeWidth_ = combo->sizeHint().width();
    }
    // Only the width can grow, as the 0 leaves the height alone: a cell hint of 60 by 24 with a
    // combo width of 90 gives 90 by 24.
    return hint.expandedTo(QSize(modeWidth_, 0));
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // Looks the entry up by its data, not by its visible text, so it works in any interface
      // language. The edit role gives "Stereo", which findData turns into index 1.
      combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // Hands over the untranslated data, which setData compares with ModeText(true). Passing the
      // visible text would turn a translated "Stereo" into mono.
      model->setData(index, combo->currentData(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  static QComboBox* ModeCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItem(Translate(QStringLiteral("Mono")), ModeText(false));
    combo->addItem(Translate(QStringLiteral("Stereo")), ModeText(true));
    return combo;
  }

  int modeColumn_;
  int nameColumn_;
  mutable int modeWidth_ = 0;
};

// The SQL must select the key first and the name second: the name becomes the visible text and the
// key the item's data, which FillDefaults and GenerateLines read back. A failed read is logged and
// not shown to the user. The list then keeps the entries added so far, and with none the index is
// -1, which LeaveRefusal turns into a refusal to go on.
void FillLookup(QComboBox* combo, const QSqlDatabase& book, const QString& sql) {
  combo->clear();
  try {
    QSqlQuery q = OpenSql(book, sql);
    while (q.next()) combo->addItem(q.value(1).toString(), q.value(0));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "lines wizard: a list cannot be read:" << e.Message();
  }
  // The one entry of a list is the choice; of several, none is chosen yet.
  combo->setCurrentIndex(combo->count() == 1 ? 0 : -1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The boards lists
// ---------------------------------------------------------------------------

TWizardBoardsModel::TWizardBoardsModel(bool generateList, QObject* parent)
    : QAbstractTableModel(parent), generateList_(generateList) {}

// A reset emits no dataChanged, so the column fitting connected to that signal does not run.
// Callers fit the columns themselves after this call.
void TWizardBoardsModel::SetBoards(std::vector<TWizardBoard> boards) {
  beginResetModel();
  boards_ = std::move(boards);
  endResetModel();
}

void TWizardBoardsModel::SetAllStereo(bool stereo) {
  for (TWizardBoard& b : boards_) b.Stereo = stereo;
  // One signal covers the whole table instead of one for each row. With no boards the last row
  // would be -1 and the indexes invalid, hence the check.
  if (!boards_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TWizardBoardsModel::SetAllGenerate(bool generate) {
  for (TWizardBoard& b : boards_) b.Generate = generate;
  if (!boards_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TWizardBoardsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(boards_.size());
}

int TWizardBoardsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant TWizardBoardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TWizardBoard& b = boards_[static_cast<size_t>(index.row())];
  const int column = index.column();
  // The tick column answers to the check state role alone and returns no text, so that nothing is
  // drawn beside the box.
  if (!generateList_ && column == colGenerate) {
    if (role == Qt::CheckStateRole) return b.Generate ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // The two lists hold the same fields at different columns: column 1 is the mode in the boards
  // list and the frame in the generate list. The constants are picked here once so that the
  // comparisons below serve both.
  const int mode = generateList_ ? genMode : colMode;
  const int frame = generateList_ ? genFrame : colFrame;
  const int slot = generateList_ ? genSlot : colSlot;
  if (column == mode)
    return role == Qt::EditRole ? QVariant(ModeText(b.Stereo)) : QVariant(Translate(ModeText(b.Stereo)));
  if (column == frame) return b.IdRack;
  if (column == slot) return b.RackSlot;
  // colModel and genModel are both 4, so this one test serves both lists. If either constant
  // moves, it must be split as the others are.
  if (column == colModel) return b.BoardModel;
  if (generateList_ && column == genName) return b.LineName;
  return {};
}

// Returns false, without a signal, for a cell or role that cannot be changed. An accepted value
// always emits dataChanged, even if it equals the old one, and in the boards list this refits the
// columns.
bool TWizardBoardsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) return false;
  TWizardBoard& b = boards_[static_cast<size_t>(index.row())];
  const int column = index.column();
  if (!generateList_ && column == colGenerate && role == Qt::CheckStateRole) {
    // A check state arrives as a number. Only Qt::Checked sets the flag; a partial state counts as
    // not ticked.
    b.Generate = value.toInt() == Qt::Checked;
  } else if (role != Qt::EditRole) {
    return false;
  } else if (column == (generateList_ ? genMode : colMode)) {
    // Any text other than the untranslated "Stereo" makes the board mono.
    b.Stereo = value.toString() == ModeText(true);
  } else if (generateList_ && column == genName) {
    // "#" separates the fields of the configuration files.
    b.LineName = value.toString().remove(QLatin1Char('#')).left(30);
  } else {
    return false;
  }
  Q_EMIT dataChanged(index, index);
  return true;
}

// Decides what the user can change, and is narrower than setData: the mode is editable only in the
// boards list, so in the generate list it is shown as chosen one page earlier. There only the line
// name can be edited.
Qt::ItemFlags TWizardBoardsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!index.isValid()) return f;
  if (!generateList_ && index.column() == colGenerate) return f | Qt::ItemIsUserCheckable;
  if (!generateList_ && index.column() == colMode) return f | Qt::ItemIsEditable;
  if (generateList_ && index.column() == genName) return f | Qt::ItemIsEditable;
  return f;
}

QVariant TWizardBoardsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Both arrays follow the order of the col and gen constants, and their length of 5 matches
  // columnCount. Moving a column means changing all three.
  static const char* const boards[] = {"Generate", "Mode", "Frame Id", "Frame Slot", "Board Model"};
  static const char* const generate[] = {"Mode", "Frame Id", "Slot", "Logic Line Name", "Board Model"};
  if (section < 0 || section >= 5) return {};
  return Translate(QString::fromUtf8(generateList_ ? generate[section] : boards[section]));
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

TfmWizard::TfmWizard(TdmBook& book, QWidget* parent) : QDialog(parent), book_(book) {
  setWindowTitle(Translate(QStringLiteral("Lines Wizard")));
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  lbStep = new QLabel(this);
  layout->addWidget(lbStep);
  lbMissing = new QLabel(this);
  lbMissing->setObjectName(QStringLiteral("lbMissing"));
  lbMissing->setWordWrap(true);
  lbMissing->setStyleSheet(QStringLiteral("color: red"));
  layout->addWidget(lbMissing);
  pages = new QStackedWidget(this);
  layout->addWidget(pages, 1);
  // The order of the addWidget calls gives the pages their numbers, on which EnterPage,
  // LeaveRefusal, kDefaultsPage and PageCount rely: 0 welcome, 1 boards, 2 generate, 3 defaults, 4
  // finish, 5 processing, 6 result. A page added in between shifts all those that follow.
  pages->addWidget(MakeTextPage({QStringLiteral("Welcome to Talmaro Lines Wizard..."),
                                 QStringLiteral("With this wizard you can automatically create physic and logic "
                                                "lines with few steps.")}));
  pages->addWidget(MakeBoardsPage());
  pages->addWidget(MakeGeneratePage());
  pages->addWidget(MakeDefaultsPage());
  pages->addWidget(MakeTextPage(
      {QStringLiteral("Press Finish to continue."), QStringLiteral("Lines will be automatically generated.")}));
  pages->addWidget(MakeProcessingPage());
  auto* last = new QWidget(this);
  auto* lastLayout = new QVBoxLayout(last);
  // The text assumes success; GenerateLines replaces it when the run stops. That is why this page
  // is built here with a member label and not by MakeTextPage.
  lbResult = new QLabel(Translate(QStringLiteral("Process completed sucesfully")), last);
  lbResult->setWordWrap(true);
  lastLayout->addWidget(lbResult);
  lastLayout->addStretch();
  pages->addWidget(last);

  auto* bar = new QHBoxLayout;
  bar->addStretch();
  btBack = new QPushButton(Translate(QStringLiteral("Back")), this);
  btNext = new QPushButton(Translate(QStringLiteral("Next")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btNext->setDefault(true);
  bar->addWidget(btBack);
  bar->addWidget(btNext);
  bar->addWidget(btCancel);
  layout->addLayout(bar);
  connect(btBack, &QPushButton::clicked, this, &TfmWizard::BackClick);
  connect(btNext, &QPushButton::clicked, this, &TfmWizard::NextClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmWizard::reject);

  pages->setCurrentIndex(0);
  btBack->setEnabled(false);
  lbStep->setText(Translate(QStringLiteral("Step %1 of %2")).arg(1).arg(PageCount));
  // Said before the user chooses cards and types names, not only when the
  // defaults' page cannot be left.
  try {
    // If this read throws, the label's text stays empty and ShowMissing hides it, so the wizard
    // still opens.
    lbMissing->setText(Translate(WizardMissingData(book_.Book())));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "lines wizard: the book's signal types and working groups cannot be read:" << e.Message();
  }
  ShowMissing();
}

void TfmWizard::ShowMissing() { lbMissing->setVisible(!lbMissing->text().isEmpty() && Page() <= kDefaultsPage); }

QWidget* TfmWizard::MakeTextPage(const QStringList& texts) {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  for (const QString& text : texts) {
    auto* label = new QLabel(Translate(text), page);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  layout->addStretch();
  return page;
}

QWidget* TfmWizard::MakeBoardsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* text = new QLabel(Translate(QStringLiteral("Select the boards to generate lines for and their use (mono or "
                                                   "stereo). All lines can be set up manually.")),
                          page);
  text->setWordWrap(true);
  layout->addWidget(text);
  boards_ = new TWizardBoardsModel(false, this);
  grBoards = new QTableView(page);
  grBoards->setModel(boards_);
  // The delegate and its grid's page are made together, with the grid as the delegate's parent,
  // because a view does not take ownership of its delegate.
  grBoards->setItemDelegate(new TWizardDelegate(TWizardBoardsModel::colMode, -1, grBoards));
  grBoards->verticalHeader()->hide();
  layout->addWidget(grBoards, 1);
  // "All Stereo" and the mode's choice change the texts: the columns follow.
  connect(boards_, &QAbstractItemModel::dataChanged, grBoards,
          [this] { FitColumns(grBoards, TWizardBoardsModel::colModel); });
  auto* buttons = new QHBoxLayout;
  btAllStereo = new QPushButton(Translate(QStringLiteral("All Stereo")), page);
  btAllMono = new QPushButton(Translate(QStringLiteral("All Mono")), page);
  btSelectAll = new QPushButton(Translate(QStringLiteral("Select All")), page);
  btSelectNone = new QPushButton(Translate(QStringLiteral("Select None")), page);
  for (QPushButton* b : {btAllStereo, btAllMono, btSelectAll, btSelectNone}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(btAllStereo, &QPushButton::clicked, this, [this] { boards_->SetAllStereo(true); });
  connect(btAllMono, &QPushButton::clicked, this, [this] { boards_->SetAllStereo(false); });
  connect(btSelectAll, &QPushButton::clicked, this, [this] { boards_->SetAllGenerate(true); });
  connect(btSelectNone, &QPushButton::clicked, this, [this] { boards_->SetAllGenerate(false); });
  return page;
}

QWidget* TfmWizard::MakeGeneratePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* text = new QLabel(Translate(QStringLiteral("Stereo physic lines get \"L\" and \"R\" tags. Give a card a "
                                                   "Logic Line Name to name its lines after it. This will generate "
                                                   "both physic and logic lines.")),
                          page);
  text->setWordWrap(true);
  layout->addWidget(text);
  generate_ = new TWizardBoardsModel(true, this);
  grGenerate = new QTableView(page);
  grGenerate->setModel(generate_);
  grGenerate->setItemDelegate(new TWizardDelegate(-1, TWizardBoardsModel::genName, grGenerate));
  grGenerate->verticalHeader()->hide();
  layout->addWidget(grGenerate, 1);
  return page;
}

QWidget* TfmWizard::MakeDefaultsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  cbSignalType = new QComboBox(page);
  cbInputGroup = new QComboBox(page);
  cbOutputGroup = new QComboBox(page);
  form->addRow(Translate(QStringLiteral("Select Default Signal Type")), cbSignalType);
  form->addRow(Translate(QStringLiteral("Select Default Working Group for Inputs")), cbInputGroup);
  form->addRow(Translate(QStringLiteral("Select Default Working Group for Outputs")), cbOutputGroup);
  layout->addLayout(form);
  auto* note = new QLabel(Translate(QStringLiteral("Note:")) + QLatin1Char(' ') +
                              Translate(QStringLiteral("If drop down lists are empty you need to fill those data on "
                                                       "Book Data Page.")),
                          page);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch();
  return page;
}

QWidget* TfmWizard::MakeProcessingPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Data Processing...")), page));
  lbProcessing = new QLabel(Translate(QStringLiteral("Lines generation...")), page);
  layout->addWidget(lbProcessing);
  pbProgress = new QProgressBar(page);
  pbProgress->setValue(0);
  layout->addWidget(pbProgress);
  layout->addStretch();
  return page;
}

int TfmWizard::Page() const { return pages->currentIndex(); }

// Called by NextClick before the page changes; going back is not checked. Page 1 needs at least
// one ticked board, which also ensures that the run gets a list that is not empty. Page 3 needs a
// choice in all three lists, so that the keys read by GenerateLines are real ones.
QString TfmWizard::LeaveRefusal() {
  switch (Page()) {
    case 1: {
      // An edit still open in the grid is posted first.
      grBoards->setCurrentIndex(QModelIndex());
      for (const TWizardBoard& b : boards_->Boards())
        if (b.Generate) return {};
      return QStringLiteral("Must select a board!");
    }
    case 3:
      if (cbSignalType->currentIndex() < 0 || cbInputGroup->currentIndex() < 0 || cbOutputGroup->currentIndex() < 0)
        return QStringLiteral("Must fill all fields!");
      return {};
    default:
      return {};
  }
}

// Serves as Next, Finish and Close. Once the result page has set complete_, a click refreshes the
// book's line queries and accepts the dialog, and nothing below is reached.
void TfmWizard::NextClick() {
  if (complete_) {
    book_.RefreshLineQueries();
    accept();
    return;
  }
  const QString refusal = LeaveRefusal();
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Error, mbOK);
    return;
  }
  // Must come before EnterPage, which disables Back again for the processing page; the other way
  // round would leave it enabled there.
  btBack->setEnabled(true);
  if (Page() + 1 >= PageCount) return;
  pages->setCurrentIndex(Page() + 1);
  EnterPage(false);
}

void TfmWizard::BackClick() {
  btNext->setEnabled(true);
  if (Page() > 0) pages->setCurrentIndex(Page() - 1);
  btBack->setEnabled(Page() > 0);
  EnterPage(true);
}

// Called after the current page has changed. The flag comingBack matters on page 2 alone: coming
// from page 1 rebuilds the list, while coming back from page 3 keeps the names already typed.
void TfmWizard::EnterPage(bool comingBack) {
  lbStep->setText(Translate(QStringLiteral("Step %1 of %2")).arg(Page() + 1).arg(PageCount));
  ShowMissing();
  switch (Page()) {
    case 1:
      // Loaded only while the list is empty, so ticks and modes survive leaving the page and
      // coming back. After a failed read the list is still empty, and the next visit tries again.
      if (boards_->rowCount() == 0) {
        try {
          boards_->SetBoards(WizardBoards(book_.Book()));
          FitColumns(grBoards, TWizardBoardsModel::colModel);
        } catch (const EDatabaseError& e) {
          qCWarning(lcBookEdit) << "lines wizard: the boards cannot be read:" << e.Message();
          MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
        }
      }
      break;
    case 2:
      // Coming back from the finish page leads through page 3, which restores the same text, as
      // page 4 had changed it to "Finish".
      btNext->setText(Translate(QStringLiteral("Next")));
      if (!comingBack) {
        std::vector<TWizardBoard> chosen;
        for (const TWizardBoard& b : boards_->Boards())
          if (b.Generate) chosen.push_back(b);
        // Works on copies, so the boards list keeps its own names. The names start out empty each
        // time the user moves forward from page 1, even if some had been typed before.
        for (TWizardBoard& b : chosen) b.LineName.clear();
        generate_->SetBoards(std::move(chosen));
        FitColumns(grGenerate, TWizardBoardsModel::genModel);
      }
      break;
    case 3:
      btNext->setText(Translate(QStringLiteral("Next")));
      FillDefaults();
      break;
    case 4:
      btNext->setText(Translate(QStringLiteral("Finish")));
      break;
    case 5:
      // The buttons are locked before the run, because GenerateLines does not return until it is
      // over.
      btBack->setEnabled(false);
      btNext->setEnabled(false);
      btCancel->setEnabled(false);
      GenerateLines();
      // By now GenerateLines has moved to the result page and called EnterPage for it, so Next
      // already reads "Close". Back stays disabled and is hidden there.
      btNext->setEnabled(true);
      btCancel->setEnabled(true);
      break;
    case 6:
      btNext->setText(Translate(QStringLiteral("Close")));
      btBack->hide();
      // Set whether or not the run succeeded; succeeded_ holds that result. From here on Next
      // closes the wizard and cancelling no longer asks.
      complete_ = true;
      break;
    default:
      break;
  }
}

// Reads the lists anew on each visit, so entries added to the book in the meantime appear. The
// keys are saved first because FillLookup clears the lists.
void TfmWizard::FillDefaults() {
  // The choices already made stay when the page is shown again.
  const QVariant signal = cbSignalType->currentData();
  const QVariant in = cbInputGroup->currentData();
  const QVariant out = cbOutputGroup->currentData();
  const QSqlDatabase db = book_.Book();
  FillLookup(cbSignalType, db, QStringLiteral("Select IdSignalType, Name From SignalTypes Order By Name"));
  const QString groups = QStringLiteral("Select IdWorkingGroup, Name From WorkingGroup Order By Name");
  FillLookup(cbInputGroup, db, groups);
  FillLookup(cbOutputGroup, db, groups);
  // With no earlier choice the saved key is invalid and the selection made by FillLookup stands.
  // If the chosen entry is no longer in the book, findData gives -1 and the user has to choose
  // again, even when a single entry is left.
  if (signal.isValid()) cbSignalType->setCurrentIndex(cbSignalType->findData(signal));
  if (in.isValid()) cbInputGroup->setCurrentIndex(cbInputGroup->findData(in));
  if (out.isValid()) cbOutputGroup->setCurrentIndex(cbOutputGroup->findData(out));
}

void TfmWizard::GenerateLines() {
  TWaitCursor wait;
  // The order of the keys matters: signal type, input group, output group. LeaveRefusal has made
  // sure that each list has a selection; without one toInt would give 0.
  TWizardRun run(book_, {cbSignalType->currentData().toInt(), cbInputGroup->currentData().toInt(),
                         cbOutputGroup->currentData().toInt()});
  run.Progress = [this](int done, int count) {
    // The maximum is set before the value, because a progress bar ignores a value outside its
    // range.
    pbProgress->setMaximum(count);
    pbProgress->setValue(done);
    // The label names the card in work, counted from 1: with 4 cards, done 0 shows 1/4 and done 3
    // shows 4/4. At done 4 the text is left alone, as it would read 5/4.
    if (done < count)
      lbProcessing->setText(Translate(QStringLiteral("Lines generation...")) +
                            QStringLiteral(" %1/%2").arg(done + 1).arg(count));
    // The run holds up the event loop, so an ordinary update would wait until its end; repaint
    // draws at once.
    lbProcessing->repaint();
    pbProgress->repaint();
  };
  QString error;
  succeeded_ = run.Run(generate_->Boards(), error);
  if (!succeeded_) {
    lbResult->setText(Translate(QStringLiteral("Process stopped:")) + QLatin1Char(' ') + error);
    MessageDlg(error, MsgDlgType::Error, mbOK);
  }
  // Goes on to the result page after a failure too, where lbResult then shows the reason.
  // EnterPage is called from within its own handling of page 5 here, so that call is still open
  // until this one returns.
  pages->setCurrentIndex(PageCount - 1);
  EnterPage(false);
}

// Before the run has ended, only Yes lets the wizard close; No, Cancel or dismissing the question
// keeps it open.
bool TfmWizard::MayClose() {
  if (complete_) return true;
  return MessageDlg(Translate(QStringLiteral("Really close wizard?")), MsgDlgType::Confirmation, mbYesNoCancel, mbNo) ==
         mrYes;
}

void TfmWizard::reject() {
  if (MayClose()) QDialog::reject();
}

bool ShowLinesWizard(TdmBook& book, QWidget* parent) {
  TfmWizard wizard(book, parent);
  wizard.exec();
  // True means that the result page was reached, not that all the lines were written. It does not
  // depend on which button closed the window, so the result of exec is not used.
  return wizard.Complete();
}

}  // namespace talmaro
