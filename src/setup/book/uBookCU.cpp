/*
 * Loads one CU with its signal and VCU assignments into a working copy, lets a dialog change that
 * copy, and writes it back on OK. The signal and VCU buttons change the copy at once and redraw
 * from it, while the name, slot, interface and other plain controls are copied over only when OK
 * is clicked. OK then validates, and only a valid copy is saved, in one transaction. References to
 * lines or VCUs that have disappeared are emptied and counted at loading, so the user can be
 * warned before the dialog runs, and checked once more while saving.
 */
#include "setup/book/uBookCU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookVCU.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro {

namespace {

// Limits both the edit field and Validate, whose message spells out the number 16 and has to be
// changed together with this constant.
constexpr int kCUNameLength = 16;
// The BoardModel value by which QX417Slots picks the cards a CU can sit on.
constexpr int kQX417Model = 17;

// The constructor uses this to drop a stale VCU id, and Save uses it to refuse one that vanished
// while the dialog was open.
bool VCUExists(TdmBook& book, int idVCU) {
  return SqlValue(book.Book(), QStringLiteral("SELECT count(*) FROM VCU WHERE IdVCU = ?"), {idVCU}).toInt() > 0;
}

}  // namespace

// Works out the page and label from the number, seven feedbacks to a commentary. Signal 9, for
// example, gives (9 - 1) / 7 + 1 = 2 and (9 - 1) % 7 + 1 = 2, so it is FEEDBACK 2 on the page
// "Commentary 2". The page text is also the key under which the dialog finds the page again for
// the KRW boxes.
TCUSignalInfo CUSignalInfo(int idSignal) {
  if (idSignal >= 1 && idSignal <= 3 * kCUFeedbacks) {
    const int commentary = (idSignal - 1) / kCUFeedbacks + 1;
    const int feedback = (idSignal - 1) % kCUFeedbacks + 1;
    return {QStringLiteral("Commentary %1").arg(commentary), QStringLiteral("FEEDBACK %1").arg(feedback), {1, 3, 8}};
  }
  // Signals 22 and 23 become AUX 1 and AUX 2 by subtracting 21.
  if (idSignal == 22 || idSignal == 23)
    return {QStringLiteral("Aux"), QStringLiteral("AUX %1").arg(idSignal - 21), {1, 3, 8}};
  // AUX 3 stands apart because its picker offers line type 2 where the other signals offer type 1.
  if (idSignal == 24) return {QStringLiteral("Aux"), QStringLiteral("AUX 3"), {2, 3, 8}};
  // A number outside 1 to 24 gives empty texts and no line types.
  return {};
}

QString CUPositionText(TCUPosition position) {
  switch (position) {
    case cpCommentary1:
      return QStringLiteral("Commentary 1");
    case cpCommentary2:
      return QStringLiteral("Commentary 2");
    case cpCommentary3:
      return QStringLiteral("Commentary 3");
    case cpGuest:
      return QStringLiteral("Commentary  Guest");
    // cpCount is the number of positions and not a position itself, so it falls through to the
    // empty text.
    case cpCount:
      break;
  }
  return {};
}

// Box n sets bit n: the first and third box checked give 1 + 4 = 5, which is the number stored in
// the KRW column.
int KRWMask(const std::array<bool, 3>& boxes) {
  int mask = 0;
  for (size_t bit = 0; bit < boxes.size(); ++bit)
    if (boxes[bit]) mask |= 1 << bit;
  return mask;
}

// Reads the lowest three bits only. A mask of 5 checks the first and third box, and higher bits
// are ignored.
std::array<bool, 3> KRWBoxes(int mask) { return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0}; }

// Fills the dialog's slot list and is asked again by Validate, so a card removed in between is
// noticed on OK.
std::vector<int> QX417Slots(TdmBook& book) {
  std::vector<int> slots;
  QSqlQuery q =
      OpenSql(book.KernelDb(), QStringLiteral("SELECT RackSlot FROM Board WHERE BoardModel = ? ORDER BY RackSlot"),
              {kQX417Model});
  while (q.next()) slots.push_back(q.value(0).toInt());
  return slots;
}

// ---- TBookCUEdit -----------------------------------------------------------------

TBookCUEdit::TBookCUEdit(TdmBook& book, int idCU) : book_(book), idCU_(idCU < 0 ? -1 : idCU) {
  // A new CU keeps the defaults of the member initialisers. Any negative id was turned into -1
  // before this, a value Validate and Save can use without further checks.
  if (IsNew()) return;
  const QSqlDatabase db = book_.Book();
  QSqlQuery row = OpenSql(db,
                          QStringLiteral("SELECT Name, RackSlot, Interface, CUPosition, VCU1, VCU2, VCU3, VCUI, "
                                         "ActiveGuest, IsLine, KRW FROM CU WHERE IdCU = ?"),
                          {idCU_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The CU is no longer in the book.")));
  Name = row.value(0).toString();
  RackSlot = row.value(1).toInt();
  Interface = row.value(2).toInt();
  CUPosition = row.value(3).toInt();
  // Columns 4 to 7 hold VCU1, VCU2, VCU3 and VCUI in the order of TCUPosition, so p = 3 reads VCUI
  // for the guest. The column order in the query and the enum must stay in step.
  for (int p = 0; p < cpCount; ++p) {
    const int vcu = row.value(4 + p).toInt();
    if (vcu != 0 && !VCUExists(book_, vcu)) {
      qCWarning(lcBookEdit) << "CU" << idCU_ << "names the VCU" << vcu << "that is no longer in the book";
      ++dropped_;
      // The position keeps its initial 0, which Save then writes over the stale id in the CU row.
      continue;
    }
    vcu_[static_cast<size_t>(p)] = vcu;
  }
  ActiveGuest = row.value(8).toInt() != 0;
  IsLine = row.value(9).toInt() != 0;
  KRW = KRWBoxes(row.value(10).toInt());
  QSqlQuery data = OpenSql(
      db, QStringLiteral("SELECT IdSignal, IdPhysicLine FROM CUDATA WHERE IdCU = ? ORDER BY IdSignal"), {idCU_});
  while (data.next()) {
    const int signal = data.value(0).toInt();
    int line = data.value(1).toInt();
    if (line != 0 && !LogicLineExists(book_, line)) {
      // Cleared, so that OK removes the stale row.
      qCWarning(lcBookEdit) << "CU" << idCU_ << "signal" << signal << "names the logic line" << line
                            << "that is no longer in the book";
      ++dropped_;
      line = 0;
    }
    signals_[signal] = line;
  }
}

int TBookCUEdit::SignalLine(int idSignal) const {
  // Uses find so that merely showing a signal does not list it. Save acts on listed signals only,
  // and a listed 0 means "delete the row", which is different from not being listed.
  const auto found = signals_.find(idSignal);
  return found == signals_.end() ? 0 : found->second;
}

void TBookCUEdit::SetSignal(int idSignal, int idLogicLine) {
  if (idSignal < 1 || idSignal > kCUSignalCount) return;
  // A cleared signal stays in the map with 0 instead of being erased from it, because that entry
  // is what makes Save delete its stored row. Negative ids are stored as 0 too.
  signals_[idSignal] = std::max(idLogicLine, 0);
}

// Copies within the numbering: the line of signal 3 goes to 3 + 7 = 10 and 3 + 14 = 17, replacing
// whatever was there. A feedback without a line in commentary 1 is skipped, so it does not clear
// its counterparts.
void TBookCUEdit::SameTalkbacks() {
  for (int n = 1; n <= kCUFeedbacks; ++n) {
    const int line = SignalLine(n);
    if (line <= 0) continue;
    signals_[n + kCUFeedbacks] = line;
    signals_[n + 2 * kCUFeedbacks] = line;
  }
}

// Ids of 0 or less are ignored here, so a position can be emptied through ClearVCU only. With the
// VCUs {0, 4, 0, 0}, setting 7 for commentary 1 gives {7, 4, 7, 7}: positions that already have a
// VCU keep it.
void TBookCUEdit::SetVCU(TCUPosition position, int idVCU) {
  if (position < 0 || position >= cpCount || idVCU <= 0) return;
  vcu_[position] = idVCU;
  if (position != cpCommentary1) return;
  for (int& other : vcu_)
    if (other == 0) other = idVCU;
}

// The checks run from the name to the slot to the slot and interface pair, and the first failure
// ends them. OkClick compares the returned texts to choose the control to focus, so a change of
// wording here must be made there as well.
QString TBookCUEdit::Validate() const {
  if (Name.trimmed().isEmpty()) return QStringLiteral("Name required!");
  // Counts the text as typed, with leading and trailing blanks, since Save stores it that way.
  if (Name.size() > kCUNameLength) return QStringLiteral("A CU name has at most 16 characters.");
  if (Name.contains(QLatin1Char('#'))) return QStringLiteral("A CU name cannot hold \"#\".");
  const std::vector<int> slots = QX417Slots(book_);
  // Refuses "None", which is slot 0, and also a slot that no longer holds a QX417 card.
  if (RackSlot <= 0 || std::find(slots.begin(), slots.end(), RackSlot) == slots.end())
    return QStringLiteral("Empty Slot!");
  // The CU's own row is left out, or saving it unchanged would count as a duplicate. For a new CU
  // the id is -1, so the rows of all stored CUs are compared.
  if (SqlValue(book_.Book(),
               QStringLiteral("SELECT count(*) FROM CU WHERE RackSlot = ? AND Interface = ? AND IdCU <> ?"),
               {RackSlot, Interface, idCU_})
          .toInt() > 0)
    return QStringLiteral("Slot & Interface duplicated!");
  return {};
}

// Checks the references, writes the CU row and then the signal rows, which need the CU's id. An
// exception thrown inside the lambda ends the transaction and comes back as the error text.
bool TBookCUEdit::Save(QString& error) {
  const QSqlDatabase db = book_.Book();
  // A new id is kept in this local until the transaction has succeeded. After a failed insert the
  // working copy is therefore still new, and another OK inserts again instead of updating a row
  // that does not exist.
  int id = idCU_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // Repeats the check made at loading, because a VCU or line may have been deleted since the
        // dialog opened.
        for (int vcu : vcu_)
          if (vcu != 0 && !VCUExists(book_, vcu))
            throw EBookError(Translate(QStringLiteral("The VCU %1 is no longer in the book.")).arg(vcu));
        for (const auto& [signal, line] : signals_)
          if (line > 0) RequireLogicLine(book_, line);
        // The values are bound by position, so their order must match the column lists of both the
        // INSERT and the UPDATE below.
        const QVariantList values{RackSlot,
                                  Interface,
                                  Name,
                                  vcu_[cpCommentary1],
                                  vcu_[cpCommentary2],
                                  vcu_[cpCommentary3],
                                  vcu_[cpGuest],
                                  SqlBool(ActiveGuest),
                                  SqlBool(IsLine),
                                  CUPosition,
                                  KRWMask(KRW)};
        if (IsNew()) {
          ExecSql(db,
                  QStringLiteral("INSERT INTO CU (RackSlot, Interface, Name, VCU1, VCU2, VCU3, VCUI, ActiveGuest, "
                                 "IsLine, CUPosition, KRW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
          // Has to be read before the signal rows are inserted, since each insert on this
          // connection changes last_insert_rowid().
          id = SqlValue(db, QStringLiteral("SELECT last_insert_rowid()")).toInt();
        } else {
          // An UPDATE that matches no row is not an error in SQL, so a CU deleted in the meantime
          // has to be detected explicitly.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM CU WHERE IdCU = ?"), {id}).toInt() == 0)
            throw EBookError(Translate(QStringLiteral("The CU is no longer in the book.")));
          ExecSql(db,
                  QStringLiteral("UPDATE CU SET RackSlot = ?, Interface = ?, Name = ?, VCU1 = ?, VCU2 = ?, VCU3 = ?, "
                                 "VCUI = ?, ActiveGuest = ?, IsLine = ?, CUPosition = ?, KRW = ? WHERE IdCU = ?"),
                  values + QVariantList{id});
        }
        // Signals that were never loaded, picked or cleared are not in the map, and their rows are
        // left alone.
        for (const auto& [signal, line] : signals_) {
          if (line <= 0) {
            ExecSql(db, QStringLiteral("DELETE FROM CUDATA WHERE IdCU = ? AND IdSignal = ?"), {id, signal});
            continue;
          }
          // Tries the update first and inserts only when no row was hit, so a signal that already
          // has a row does not get a second one.
          ExecSql(db, QStringLiteral("UPDATE CUDATA SET IdPhysicLine = ? WHERE IdCU = ? AND IdSignal = ?"),
                  {line, id, signal});
          // changes() reports on the latest write of the connection, so nothing may be written
          // between the UPDATE and this query. SQLite counts matched rows even when the value
          // stays the same, so an unchanged line does not lead to an insert.
          if (SqlValue(db, QStringLiteral("SELECT changes()")).toInt() == 0)
            ExecSql(db, QStringLiteral("INSERT INTO CUDATA (IdCU, IdSignal, IdPhysicLine) VALUES (?, ?, ?)"),
                    {id, signal, line});
        }
      },
      error);
  if (ok) idCU_ = id;
  return ok;
}

// ---- TfmBookCU ---------------------------------------------------------------------

TfmBookCU::TfmBookCU(TdmBook& book, int idCU, QWidget* parent)
    : QDialog(parent), book_(book), edit_(std::make_unique<TBookCUEdit>(book, idCU)) {
  setObjectName(QStringLiteral("fmBookCU"));
  setWindowTitle(Translate(QStringLiteral("Book CU")));

  edName = new QLineEdit(this);
  SetBookNameEdit(edName, kCUNameLength);
  lbNumber = new QLabel(this);
  cbSlot = new QComboBox(this);
  edInterface = new QSpinBox(this);
  // With two interfaces and the duplicate check in Validate, one slot has room for two CUs.
  edInterface->setRange(1, 2);
  edPosition = new QSpinBox(this);
  edPosition->setRange(0, 9999);
  auto* head = new QFormLayout;
  head->addRow(Translate(QStringLiteral("Name:")), edName);
  head->addRow(Translate(QStringLiteral("Nº CU:")), lbNumber);
  head->addRow(Translate(QStringLiteral("QX417 Slot:")), cbSlot);
  head->addRow(Translate(QStringLiteral("Interface:")), edInterface);
  head->addRow(Translate(QStringLiteral("Commentary Position:")), edPosition);

  auto* guest = new QGroupBox(Translate(QStringLiteral("  Guest  ")), this);
  ckActiveGuest = new QCheckBox(Translate(QStringLiteral("Active")), guest);
  auto* audioMode = new QGroupBox(Translate(QStringLiteral("Audio Mode")), guest);
  rbMicro = new QRadioButton(Translate(QStringLiteral("Micro")), audioMode);
  rbLine = new QRadioButton(Translate(QStringLiteral("Line")), audioMode);
  auto* modeLayout = new QHBoxLayout(audioMode);
  modeLayout->addWidget(rbMicro);
  modeLayout->addWidget(rbLine);
  auto* guestLayout = new QVBoxLayout(guest);
  guestLayout->addWidget(ckActiveGuest);
  guestLayout->addWidget(audioMode);

  btSameTalkbacks = new QPushButton(Translate(QStringLiteral("Same     Talkbacks")), this);
  // In a QDialog an auto-default button can be triggered by Enter, which here would overwrite the
  // talkback lines.
  btSameTalkbacks->setAutoDefault(false);

  // Signal pages.
  tabs = new QTabWidget(this);
  TPageGrids pageGrids(tabs, [](QGridLayout* g) {
    g->addWidget(new QLabel(Translate(QStringLiteral("Display Text"))), 0, 1);
    g->addWidget(new QLabel(Translate(QStringLiteral(" Name"))), 0, 2);
  });
  // Builds one row per signal. The page comes from CUSignalInfo, and the widgets go to index
  // signal - 1, which ShowSignal relies on.
  for (int signal = 1; signal <= kCUSignalCount; ++signal) {
    const TCUSignalInfo info = CUSignalInfo(signal);
    const TLineRow row = AddLineRow(pageGrids.Page(info.Page), info.Label);
    const auto i = static_cast<size_t>(signal - 1);
    lbDisplay[i] = row.Display;
    lbName[i] = row.Name;
    btPick[i] = row.Pick;
    btClear[i] = row.Clear;
    // The signal number is captured by value, because the loop variable is gone by the time the
    // button is clicked.
    connect(btPick[i], &QToolButton::clicked, this, [this, signal] { PickSignal(signal); });
    connect(btClear[i], &QToolButton::clicked, this, [this, signal] {
      edit_->ClearSignal(signal);
      ShowSignal(signal);
    });
  }
  // Runs after the signal loop, so rowCount() puts each box below the feedback rows of its
  // commentary. The page name must be spelled as in CUSignalInfo to reach the same page.
  for (int c = 0; c < 3; ++c) {
    QGridLayout* g = pageGrids.Page(QStringLiteral("Commentary %1").arg(c + 1));
    ckKRW[static_cast<size_t>(c)] = new QCheckBox(Translate(QStringLiteral("Mode KRW")));
    g->addWidget(ckKRW[static_cast<size_t>(c)], g->rowCount(), 0, 1, 3);
  }
  {
    auto* w = new QWidget(tabs);
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(Translate(QStringLiteral("VCU"))), 0, 1);
    g->addWidget(new QLabel(Translate(QStringLiteral("Program Name"))), 0, 2);
    g->addWidget(new QLabel(Translate(QStringLiteral("Coord. Name"))), 0, 3);
    // Row 0 holds the headings, so position p is shown in row p + 1.
    for (int p = 0; p < cpCount; ++p) {
      const auto position = static_cast<TCUPosition>(p);
      lbVCU[position] = new QLabel(w);
      lbPrgName[position] = new QLabel(w);
      lbCCName[position] = new QLabel(w);
      btVCU[position] = new QToolButton(w);
      btVCU[position]->setText(QStringLiteral("..."));
      btClearVCU[position] = new QToolButton(w);
      btClearVCU[position]->setText(QStringLiteral("X"));
      g->addWidget(new QLabel(Translate(CUPositionText(position)), w), p + 1, 0);
      g->addWidget(lbVCU[position], p + 1, 1);
      g->addWidget(lbPrgName[position], p + 1, 2);
      g->addWidget(lbCCName[position], p + 1, 3);
      g->addWidget(btVCU[position], p + 1, 4);
      g->addWidget(btClearVCU[position], p + 1, 5);
      connect(btVCU[position], &QToolButton::clicked, this, [this, position] { PickVCU(position); });
      connect(btClearVCU[position], &QToolButton::clicked, this, [this, position] {
        edit_->ClearVCU(position);
        ShowVCU(position);
      });
    }
    // The empty row below the positions takes the spare height and keeps the others together at
    // the top.
    g->setRowStretch(cpCount + 1, 1);
    tabs->addTab(w, Translate(QStringLiteral("VCU")));
  }

  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  auto* top = new QHBoxLayout;
  top->addLayout(head, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(guest);
  side->addWidget(btSameTalkbacks);
  top->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tabs, 1);
  layout->addLayout(buttons);
  // Room for the lines' display texts and names beside their captions.
  resize(620, sizeHint().height());

  // The slot list: "None", then the QX417 cards by slot.
  cbSlot->addItem(Translate(QStringLiteral("None")), 0);
  // A failed read is only logged and leaves "None" as the sole choice, so the dialog still opens
  // and shows the rest of the CU.
  try {
    for (int slot : QX417Slots(book_)) cbSlot->addItem(Translate(QStringLiteral("Slot %1")).arg(slot), slot);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "QX417 cards not read:" << e.Message();
  }
  // Searches by the slot number stored as item data, not by the text. A stored slot whose card is
  // gone is not found and shows as "None", which Validate refuses until another slot is chosen.
  const int slotIndex = cbSlot->findData(edit_->RackSlot);
  cbSlot->setCurrentIndex(edit_->IsNew() || slotIndex < 0 ? 0 : slotIndex);

  // The working copy.
  edName->setText(edit_->Name);
  lbNumber->setText(edit_->IsNew() ? QString() : QString::number(edit_->IdCU()));
  edInterface->setValue(edit_->Interface);
  edPosition->setValue(edit_->CUPosition);
  ckActiveGuest->setChecked(edit_->ActiveGuest);
  (edit_->IsLine ? rbLine : rbMicro)->setChecked(true);
  for (size_t c = 0; c < ckKRW.size(); ++c) ckKRW[c]->setChecked(edit_->KRW[c]);
  for (int signal = 1; signal <= kCUSignalCount; ++signal) ShowSignal(signal);
  for (int p = 0; p < cpCount; ++p) ShowVCU(static_cast<TCUPosition>(p));

  connect(btSameTalkbacks, &QPushButton::clicked, this, [this] {
    edit_->SameTalkbacks();
    // All signals are redrawn, since the copy may have changed any feedback of commentaries 2 and
    // 3.
    for (int signal = 1; signal <= kCUSignalCount; ++signal) ShowSignal(signal);
  });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  edName->setFocus();
}

TfmBookCU::~TfmBookCU() = default;

void TfmBookCU::ShowSignal(int idSignal) {
  const TLineLabels labels = LogicLineLabels(book_, edit_->SignalLine(idSignal));
  const auto i = static_cast<size_t>(idSignal - 1);
  lbDisplay[i]->setText(labels.DisplayText);
  lbName[i]->setText(labels.Name);
}

// Loads the VCU through its own working copy just to read its names. The number is set after that
// load, so when the VCU cannot be read all three labels are empty and no number stands there
// alone.
void TfmBookCU::ShowVCU(TCUPosition position) {
  const int id = edit_->VCU(position);
  QString number, prgName, ccName;
  if (id != 0) {
    try {
      TBookVCUEdit vcu(book_, id);
      number = QString::number(id);
      prgName = vcu.PrgName;
      ccName = vcu.CCName;
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "VCU" << id << "not read:" << e.Message();
    }
  }
  lbVCU[position]->setText(number);
  lbPrgName[position]->setText(prgName);
  lbCCName[position]->setText(ccName);
}

// The choice goes into the working copy and the labels are redrawn from it. A negative answer from
// the picker leaves the signal as it was.
void TfmBookCU::PickSignal(int idSignal) {
  const int line = SelectLogicLineOfTypes(book_, CUSignalInfo(idSignal).LineTypes, true, this);
  if (line < 0) return;
  edit_->SetSignal(idSignal, line);
  ShowSignal(idSignal);
}

void TfmBookCU::PickVCU(TCUPosition position) {
  const int id = SelectVCU(book_, this);
  if (id < 0) return;
  edit_->SetVCU(position, id);
  // Setting the VCU of commentary 1 can fill other positions as well, so every position is
  // redrawn.
  for (int p = 0; p < cpCount; ++p) ShowVCU(static_cast<TCUPosition>(p));
}

// Copies the plain controls into the working copy before validating. Signals and VCUs are not
// collected here, because their buttons have already changed the copy.
void TfmBookCU::OkClick() {
  edit_->Name = edName->text();
  edit_->RackSlot = cbSlot->currentData().toInt();
  edit_->Interface = edInterface->value();
  edit_->CUPosition = edPosition->value();
  edit_->ActiveGuest = ckActiveGuest->isChecked();
  edit_->IsLine = rbLine->isChecked();
  for (size_t c = 0; c < ckKRW.size(); ++c) edit_->KRW[c] = ckKRW[c]->isChecked();
  QString invalid;
  // Validate queries the database and can fail for that reason alone. The error is then shown and
  // the dialog stays open with its entries.
  try {
    invalid = edit_->Validate();
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  AcceptBookEdit(
      *this, invalid.isEmpty() ? QStringList() : QStringList{invalid},
      [this](const QString& refusal) {
        // Compares with the exact, untranslated texts of Validate. Any other refusal concerns the
        // name.
        if (refusal == QStringLiteral("Empty Slot!"))
          cbSlot->setFocus();
        else if (refusal == QStringLiteral("Slot & Interface duplicated!"))
          edInterface->setFocus();
        else
          edName->setFocus();
      },
      [this](QString& error) { return edit_->Save(error); }, QStringLiteral("The CU was not saved:"));
}

bool ShowBookCU(TdmBook& book, int idCU, QWidget* parent) {
  // Declared outside the try block so that the dialog outlives it. Only the construction, which
  // reads the stored CU, is guarded here.
  std::unique_ptr<TfmBookCU> dialog;
  try {
    dialog = std::make_unique<TfmBookCU>(book, idCU, parent);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  // Shown before the dialog runs, because the emptied entries look just like ones that were never
  // assigned.
  if (dialog->Edit().DroppedReferences() > 0)
    MessageDlg(Translate(QStringLiteral("Some lines or VCUs of this CU are no longer in the book; they are shown "
                                        "empty and OK removes them from the CU.")),
               MsgDlgType::Warning, mbOK);
  return dialog->exec() == QDialog::Accepted;
}

}  // namespace talmaro
