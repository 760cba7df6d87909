/*
 * Generates VoIP channel rows for several boards at once through a dialog. NextClick drives the
 * work: it reads the boards from the kernel database, turns the ticked ones into parameter rows,
 * checks those rows and replaces the channels of their slots. The card table and cards_ are tied
 * together by row number, so the tables must be filled in page order. The functions that read,
 * check and write need no dialog. Success sets completed_, which lets the window close without a
 * question.
 */
#include "setup/shell/uVoIPWizard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/HardwareDialogParts.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uVoIp.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// Must equal the number of pages the constructor adds, since ShowStep takes kSteps - 1 as the last
// page. The order in which the pages are added must also match the cases in NextClick.
constexpr int kSteps = 6;
enum ParamColumn { pcFrame, pcSlot, pcChannels, pcCodec, pcStartPort };

}  // namespace

// Boards whose frame is the slave of another frame are left out; a frame entered as its own slave
// stays in. The left join keeps a board that has no model row, with an empty description.
QList<TVoipWizardCard> VoipWizardCards(TSetupSession& session) {
  QSqlQuery q = OpenSql(session.Engine->ConnKernel(),
                        QStringLiteral("SELECT b.IdRack, b.RackSlot, bm.Description FROM Board b "
                                       "LEFT JOIN BoardModel bm ON bm.IdBoardModel = b.BoardModel "
                                       "WHERE b.BoardModel = ? AND b.IdRack NOT IN "
                                       "(SELECT IdSlaveRack FROM Racks WHERE IdMasterRack <> IdSlaveRack) "
                                       "ORDER BY b.IdRack, b.RackSlot"),
                        {19});
  QList<TVoipWizardCard> cards;
  while (q.next()) cards.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
  return cards;
}

// Stops at the first bad row, so the message names one slot. The frame plays no part: slot 3 in
// two frames is a collision, even when one of the rows asks for 0 channels.
QString VoipGenerationRefusal(const QList<TVoipWizardRow>& rows) {
  QSet<int> slots;
  for (const TVoipWizardRow& row : rows) {
    if (slots.contains(row.Slot))
      return Translate(QStringLiteral("Two boards share slot %1: VoIP channels belong to a slot number, so "
                                      "theirs would collide. Untick one of them. Nothing was generated."))
          .arg(row.Slot);
    slots.insert(row.Slot);
    // The last channel has the highest port, so testing it covers the whole row: 20 channels from
    // 5004 end at 5004 + 2 x 19 = 5042, and the highest start for 20 channels is 65497. A codec
    // outside 0 to 2 is refused with the same message.
    const bool valid = row.Channels >= 0 && row.Channels <= 20 && row.Codec >= 0 && row.Codec <= 2 &&
                       row.StartPort >= 1000 && VoipWizardPort(row.StartPort, row.Channels) <= 65535;
    if (!valid)
      return Translate(QStringLiteral("The parameters of slot %1 are out of range (channels 0 to 20, ports 1000 to "
                                      "65535). Nothing was generated."))
          .arg(row.Slot);
  }
  return {};
}

void GenerateVoipChannels(TSetupSession& session, const QList<TVoipWizardRow>& rows) {
  const QString refusal = VoipGenerationRefusal(rows);
  if (!refusal.isEmpty()) throw EDatabaseError(refusal);
  const QSqlDatabase db = session.Engine->ConnKernel();
  // The deletes and inserts below take effect together at Commit; an exception on the way leaves
  // this scope without reaching it.
  TSqlChange change(db);
  // All slots are emptied before the first insert, so the generated channel numbers meet no old
  // row of the same slot. A row with 0 channels therefore just clears its slot.
  for (const TVoipWizardRow& row : rows) session.Kernel->DeleteVoipSlot(row.Slot, db);
  // Channels count from 1: three channels from port 5004 get 5004, 5006 and 5008. Addresses and
  // remote ports are not set here, so those entered earlier for these slots are gone with the old
  // rows.
  for (const TVoipWizardRow& row : rows)
    for (int channel = 1; channel <= row.Channels; ++channel)
      ExecSql(db, QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort) VALUES (?, ?, ?, ?)"),
              {row.Slot, channel, row.Codec, VoipWizardPort(row.StartPort, channel)});
  change.Commit();
  qCInfo(lcSetup) << "VoIP channels generated for" << rows.size() << "cards";
}

TfmVoIPWizard::TfmVoIPWizard(TSetupSession& session, QWidget* parent) : QDialog(parent), session_(session) {
  setWindowTitle(Translate(QStringLiteral("VoIP Wizard")));
  auto* layout = new QVBoxLayout(this);
  lbStep = new QLabel(this);
  layout->addWidget(lbStep);
  pages = new QStackedWidget(this);
  layout->addWidget(pages, 1);

  const auto textPage = [this](const QString& title, const QString& text) {
    auto* page = new QWidget(pages);
    auto* l = new QVBoxLayout(page);
    l->addWidget(BoldLabel(title, page));
    auto* body = new QLabel(text, page);
    body->setWordWrap(true);
    l->addWidget(body);
    l->addStretch();
    return page;
  };

  // The pages are the wizard's own steps, as its caption counts them ("Step
  // 1 of 6"). Step 1: the welcome.
  pages->addWidget(textPage(
      Translate(QStringLiteral("Welcome to Talmaro VoIP Wizard...")),
      Translate(QStringLiteral("With this wizard you can automatically define VoIP channels with few steps."))));
  // Step 2: the cards.
  auto* cardsPage = new QWidget(pages);
  auto* cardsLayout = new QVBoxLayout(cardsPage);
  tbCards = new QTableWidget(0, 4, cardsPage);
  tbCards->setHorizontalHeaderLabels({Translate(QStringLiteral("Generate")), Translate(QStringLiteral("Frame Id")),
                                      Translate(QStringLiteral("Frame Slot")),
                                      Translate(QStringLiteral("Board Model"))});
  tbCards->horizontalHeader()->setStretchLastSection(true);
  tbCards->verticalHeader()->hide();
  tbCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cardsLayout->addWidget(tbCards, 1);
  auto* ticks = new QHBoxLayout;
  btSelectAll = new QPushButton(Translate(QStringLiteral("Select All")), cardsPage);
  btSelectNone = new QPushButton(Translate(QStringLiteral("Select None")), cardsPage);
  ticks->addWidget(btSelectAll);
  ticks->addWidget(btSelectNone);
  ticks->addStretch();
  cardsLayout->addLayout(ticks);
  pages->addWidget(cardsPage);
  // Step 3: the parameters.
  auto* paramsPage = new QWidget(pages);
  auto* paramsLayout = new QVBoxLayout(paramsPage);
  tbParams = new QTableWidget(0, 5, paramsPage);
  tbParams->setHorizontalHeaderLabels({Translate(QStringLiteral("Frame Id")), Translate(QStringLiteral("Slot")),
                                       Translate(QStringLiteral("Channels")), Translate(QStringLiteral("Codec")),
                                       Translate(QStringLiteral("Start Port"))});
  tbParams->horizontalHeader()->setStretchLastSection(true);
  tbParams->verticalHeader()->hide();
  tbParams->setEditTriggers(QAbstractItemView::NoEditTriggers);
  paramsLayout->addWidget(tbParams, 1);
  pages->addWidget(paramsPage);
  // Steps 4, 5 and 6: the summary, the generation, the end.
  pages->addWidget(textPage(Translate(QStringLiteral("Press \"finish\" to complete wizard")),
                            Translate(QStringLiteral("Channels will be automatically generated."))));
  pages->addWidget(
      textPage(Translate(QStringLiteral("Data Processing...")), Translate(QStringLiteral("Channels generation..."))));
  pages->addWidget(textPage(Translate(QStringLiteral("Process completed sucesfully")), QString()));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btBack = new QPushButton(Translate(QStringLiteral("Back")), this);
  btNext = new QPushButton(Translate(QStringLiteral("Next")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addWidget(btBack);
  buttons->addWidget(btNext);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  resize(560, 380);

  connect(btSelectAll, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
  connect(btSelectNone, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
  connect(btBack, &QPushButton::clicked, this, &TfmVoIPWizard::BackClick);
  connect(btNext, &QPushButton::clicked, this, &TfmVoIPWizard::NextClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmVoIPWizard::reject);
  ShowStep(0);
}

TfmVoIPWizard::~TfmVoIPWizard() {
  // The buttons and tables go with the dialog: nothing of theirs may call
  // back into it meanwhile.
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

int TfmVoIPWizard::Step() const { return pages->currentIndex() + 1; }

// Sets caption and buttons from the page index alone, so it serves moves in both directions. Back
// is hidden on the last page, because the channels are already written by then.
void TfmVoIPWizard::ShowStep(int index) {
  pages->setCurrentIndex(index);
  lbStep->setText(Translate(QStringLiteral("Step %1 of %2")).arg(index + 1).arg(kSteps));
  btBack->setEnabled(index > 0);
  btBack->setVisible(index < kSteps - 1);
  btNext->setEnabled(true);
  if (index == 3)
    btNext->setText(Translate(QStringLiteral("Finish")));
  else if (index == kSteps - 1)
    btNext->setText(Translate(QStringLiteral("Close")));
  else
    btNext->setText(Translate(QStringLiteral("Next")));
}

void TfmVoIPWizard::FillCards() {
  // Keeps the ticks when the user goes back to the welcome page and on again. An empty list is
  // read anew on each visit, which also retries after a failed read.
  if (tbCards->rowCount() > 0) return;
  try {
    cards_ = VoipWizardCards(session_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "VoIP cards cannot be read:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    cards_.clear();
  }
  tbCards->setRowCount(static_cast<int>(cards_.size()));
  // Table row and index in cards_ are the same number; BuildParams relies on it, so the table must
  // not be sorted.
  for (int row = 0; row < cards_.size(); ++row) {
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    tick->setCheckState(Qt::Checked);
    tbCards->setItem(row, 0, tick);
    tbCards->setItem(row, 1, new QTableWidgetItem(QString::number(cards_[row].IdRack)));
    tbCards->setItem(row, 2, new QTableWidgetItem(QString::number(cards_[row].RackSlot)));
    tbCards->setItem(row, 3, new QTableWidgetItem(cards_[row].Description));
  }
}

void TfmVoIPWizard::SetAllTicks(bool ticked) {
  for (int row = 0; row < tbCards->rowCount(); ++row)
    tbCards->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfmVoIPWizard::BuildParams() {
  // Starts over each time the cards page is left with Next, so parameters entered earlier are lost
  // after a trip back to it. Going back from the summary keeps them, since leaving the parameter
  // page rebuilds nothing.
  tbParams->setRowCount(0);
  for (int card = 0; card < tbCards->rowCount(); ++card) {
    if (tbCards->item(card, 0)->checkState() != Qt::Checked) continue;
    const int row = tbParams->rowCount();
    tbParams->insertRow(row);
    tbParams->setItem(row, pcFrame, new QTableWidgetItem(QString::number(cards_[card].IdRack)));
    tbParams->setItem(row, pcSlot, new QTableWidgetItem(QString::number(cards_[card].RackSlot)));
    auto* channels = new QSpinBox(tbParams);
    // The box starts at 0, so a card left untouched generates no channels and has its slot
    // cleared.
    channels->setRange(0, 20);
    tbParams->setCellWidget(row, pcChannels, channels);
    auto* codec = new QComboBox(tbParams);
    // Added in codec order, so the index of the chosen entry is the codec number that Rows reads.
    for (int c = 0; c < 3; ++c) codec->addItem(TdmKernel::VoipCodecText(c));
    tbParams->setCellWidget(row, pcCodec, codec);
    auto* port = new QSpinBox(tbParams);
    port->setRange(1000, 65535);
    port->setSingleStep(2);
    port->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    port->setValue(5004);
    // Makes an odd entry even once editing ends: 5005 becomes 5004. The port box itself is the
    // context object, so the connection ends with it when BuildParams drops the row.
    connect(port, &QSpinBox::editingFinished, port, [port] { port->setValue(CorrectVoipPort(port->value())); });
    tbParams->setCellWidget(row, pcStartPort, port);
  }
}

QList<TVoipWizardRow> TfmVoIPWizard::Rows() const {
  QList<TVoipWizardRow> rows;
  for (int row = 0; row < tbParams->rowCount(); ++row) {
    TVoipWizardRow r;
    r.IdRack = tbParams->item(row, pcFrame)->text().toInt();
    r.Slot = tbParams->item(row, pcSlot)->text().toInt();
    // The casts are unchecked: they hold because BuildParams puts exactly these widget types in
    // these columns.
    r.Channels = static_cast<QSpinBox*>(tbParams->cellWidget(row, pcChannels))->value();
    r.Codec = static_cast<QComboBox*>(tbParams->cellWidget(row, pcCodec))->currentIndex();
    r.StartPort = static_cast<QSpinBox*>(tbParams->cellWidget(row, pcStartPort))->value();
    rows.append(r);
  }
  return rows;
}

// Returns false after showing the reason, and NextClick then goes back to the summary. The rows
// are checked here first, so a refusal appears without starting the write.
bool TfmVoIPWizard::Generate() {
  const QList<TVoipWizardRow> rows = Rows();
  const QString refusal = VoipGenerationRefusal(rows);
  if (!refusal.isEmpty()) {
    qCWarning(lcSetup) << "VoIP channels not generated:" << refusal;
    MessageDlg(refusal, MsgDlgType::Error, mbOK);
    return false;
  }
  try {
    TWaitCursor wait;
    GenerateVoipChannels(session_, rows);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "VoIP channels not generated:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  return true;
}

void TfmVoIPWizard::NextClick() {
  const int index = pages->currentIndex();
  switch (index) {
    case 0:
      FillCards();
      ShowStep(1);
      break;
    case 1: {
      bool ticked = false;
      for (int row = 0; row < tbCards->rowCount(); ++row)
        ticked = ticked || tbCards->item(row, 0)->checkState() == Qt::Checked;
      if (!ticked) {
        MessageDlg(Translate(QStringLiteral("Must select a board!")), MsgDlgType::Error, mbOK);
        return;
      }
      BuildParams();
      ShowStep(2);
      break;
    }
    case 2:
      ShowStep(3);
      break;
    case 3:
      // The page must change before the work starts, because the nested NextClick below reads the
      // current index and has to find 4.
      ShowStep(4);
      if (!Generate()) {
        ShowStep(3);
        return;
      }
      // The generation presses Next itself.
      NextClick();
      break;
    case 4:
      // Set after a successful generation; from here on reject closes without asking.
      completed_ = true;
      ShowStep(5);
      break;
    default:
      // Opens the channel list again so that it shows the new rows. A failure is only logged, as
      // the channels are already stored.
      if (session_.Kernel)
        if (TKernelDataSet* list = session_.Kernel->DataSet(QStringLiteral("qryVoIP"))) {
          try {
            list->Open(session_.Engine->ConnKernel());
          } catch (const EDatabaseError& e) {
            qCWarning(lcSetup) << "VoIP list cannot be read again:" << e.Message();
          }
        }
      accept();
      break;
  }
}

void TfmVoIPWizard::BackClick() {
  const int index = pages->currentIndex();
  if (index > 0) ShowStep(index - 1);
}

// Escape ends up here too. An answer other than Yes, Cancel included, keeps the wizard open.
void TfmVoIPWizard::reject() {
  if (!completed_ && MessageDlg(Translate(QStringLiteral("Really close wizard?")), MsgDlgType::Confirmation,
                                mbYesNoCancel, mbNo) != mrYes)
    return;
  QDialog::reject();
}

void ShowVoipWizard(TSetupSession& session, QWidget* parent) {
  TfmVoIPWizard wizard(session, parent);
  wizard.exec();
}

}  // namespace talmaro
