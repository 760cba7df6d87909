// The local panel's macro keys.

#include "setup/book/uBookLocalPanel.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

TLocalPanelMacro LoadLocalPanelMacro(const QSqlDatabase& book, int idLine) {
  QSqlQuery q = OpenSql(book,
                        QStringLiteral("Select IdLocalPanel, IdAccessProfile, Name, IdAction, ConflictAction From "
                                       "LPanelMacros Where IdLine = ?"),
                        {idLine});
  if (!q.next()) throw EBookError(Translate(QStringLiteral("The local panel macro no longer exists.")));
  TLocalPanelMacro key;
  key.IdLine = idLine;
  key.IdLocalPanel = q.value(0).toInt();
  // A null profile reads as 0, the value for "no profile"; SaveLocalPanelMacro turns it back into
  // null.
  key.IdAccessProfile = q.value(1).toInt();
  key.Name = q.value(2).toString();
  // A null becomes -1, the same "no macro" value a new key starts with. Plain toInt() would give
  // 0, which LocalPanelMacroRefusal lets through.
  key.IdAction = q.value(3).isNull() ? -1 : q.value(3).toInt();
  // A stored number outside 0 to 2 moves to the nearest end, so 7 becomes 2, and a null reads as
  // 0. The dialog has one radio button for each of the three values.
  key.ConflictAction = std::clamp(q.value(4).toInt(), 0, 2);
  return key;
}

QString LocalPanelMacroRefusal(const TLocalPanelMacro& key) {
  // The name is trimmed only for this test; it is saved with its outer spaces. It is tested first,
  // so a key lacking both name and macro reports only the name.
  if (key.Name.trimmed().isEmpty()) return QStringLiteral("Empty Name");
  if (key.IdAction < 0) return QStringLiteral("Macro Needed.");
  return {};
}

void SaveLocalPanelMacro(const QSqlDatabase& book, TLocalPanelMacro& key) {
  const QVariant profile = key.IdAccessProfile > 0 ? QVariant(key.IdAccessProfile) : QVariant();
  // A negative IdLine marks a key that has no row yet.
  if (key.IdLine < 0) {
    QSqlQuery q = OpenSql(book,
                          QStringLiteral("Insert Into LPanelMacros (IdLocalPanel, IdAccessProfile, Name, IdAction, "
                                         "ConflictAction) Values (?, ?, ?, ?, ?)"),
                          {key.IdLocalPanel, profile, key.Name, key.IdAction, key.ConflictAction});
    // The new id goes into the caller's key, so saving the same key again updates this row instead
    // of inserting a second one.
    key.IdLine = q.lastInsertId().toInt();
    return;
  }
  ExecSql(book,
          QStringLiteral("Update LPanelMacros Set IdLocalPanel = ?, IdAccessProfile = ?, Name = ?, IdAction = ?, "
                         "ConflictAction = ? Where IdLine = ?"),
          {key.IdLocalPanel, profile, key.Name, key.IdAction, key.ConflictAction, key.IdLine});
}

std::vector<TMacroChoice> SetupMacros(const QSqlDatabase& book) {
  QSqlQuery q = OpenSql(book, QStringLiteral("Select IdMacro, Name, IdAccessProfile From Macros Order By Name"));
  std::vector<TMacroChoice> macros;
  // Without an installed BookSetupTest every macro is offered. A macro without a profile is tested
  // with 0.
  while (q.next())
    if (!BookSetupTest || BookSetupTest(q.value(2).toInt()))
      macros.push_back({q.value(0).toInt(), q.value(1).toString()});
  return macros;
}

namespace {

// The dialog's working copy as the target of the access profile dialog:
// the profile is kept with the key and written on OK.
class TLocalPanelProfileTarget : public TAccessProfileTarget {
 public:
  explicit TLocalPanelProfileTarget(TfmBookLocalPanel& dialog) : dialog_(dialog) {}
  // The working copy counts as a record that exists and is already being edited, so Edit and Post
  // have nothing to do.
  bool IsEmpty() const override { return false; }
  bool IsEditing() const override { return true; }
  void Edit() override {}
  void SetIdAccessProfile(int id) override { dialog_.SetAccessProfile(id); }
  void Post() override {}

 private:
  TfmBookLocalPanel& dialog_;
};

}  // namespace

TfmBookLocalPanel::TfmBookLocalPanel(TdmBook& book, int idLocalPanel, int idLine, bool readOnly, QWidget* parent,
                                     const TAccessProfileModules& access)
    : QDialog(parent), book_(book), access_(access) {
  setObjectName(QStringLiteral("fmBookLocalPanel"));
  setWindowTitle(Translate(QStringLiteral("Local Panel")));
  // A negative idLine leaves key_ at its defaults, with IdLine -1, which makes OK insert a row.
  // The load throws before any control is built.
  if (idLine >= 0) key_ = LoadLocalPanelMacro(book.Book(), idLine);
  // Set after the load, so the caller's panel replaces the stored one and is what OK writes.
  key_.IdLocalPanel = idLocalPanel;

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edName = new QLineEdit(key_.Name, this);
  SetBookNameEdit(edName, 30);
  cbMacro = new QComboBox(this);
  form->addRow(Translate(QStringLiteral("Name :")), edName);
  form->addRow(Translate(QStringLiteral("Macro To Execute :")), cbMacro);
  layout->addLayout(form);
  auto* conflict = new QGroupBox(Translate(QStringLiteral("On Conflict")), this);
  auto* conflictLayout = new QHBoxLayout(conflict);
  rbNormal = new QRadioButton(Translate(QStringLiteral("Normal")), conflict);
  rbCancel = new QRadioButton(Translate(QStringLiteral("Cancel")), conflict);
  rbOverwrite = new QRadioButton(Translate(QStringLiteral("Overwrite")), conflict);
  for (QRadioButton* r : {rbNormal, rbCancel, rbOverwrite}) conflictLayout->addWidget(r);
  layout->addWidget(conflict);
  btAccessProfile = new QPushButton(Translate(QStringLiteral("Access Profile")), this);
  // Keeps Enter in the name field from pressing this button in place of OK.
  btAccessProfile->setAutoDefault(false);
  // OkCancelRow creates btOK and btCancel, so the code that connects and disables them has to come
  // later.
  QHBoxLayout* row = OkCancelRow(this, btOK, btCancel);
  row->insertWidget(0, btAccessProfile);
  layout->addLayout(row);

  // A failed read is only logged and the dialog still opens. If the list stays empty, OK answers
  // "Macro Needed.".
  try {
    for (const TMacroChoice& m : SetupMacros(book.Book())) cbMacro->addItem(m.Name, m.IdMacro);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "macros not read:" << e.Message();
  }
  // The key's own macro when the user may set it up, else the first one.
  const int own = cbMacro->findData(key_.IdAction);
  cbMacro->setCurrentIndex(own >= 0 ? own : (cbMacro->count() > 0 ? 0 : -1));
  (key_.ConflictAction == 1 ? rbCancel : key_.ConflictAction == 2 ? rbOverwrite : rbNormal)->setChecked(true);

  connect(btOK, &QPushButton::clicked, this, &TfmBookLocalPanel::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmBookLocalPanel::reject);
  connect(btAccessProfile, &QPushButton::clicked, this, &TfmBookLocalPanel::AccessProfileClick);
  // OK is the only way from the controls into the book, so disabling it keeps a read-only key as
  // stored.
  btOK->setEnabled(!readOnly);
  btAccessProfile->setEnabled(!readOnly);
}

void TfmBookLocalPanel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edName->setFocus();
}

void TfmBookLocalPanel::OkClick() {
  key_.Name = edName->text();
  // An empty list has index -1 and no data, which would convert to 0 and pass as a macro id, so -1
  // is set explicitly.
  key_.IdAction = cbMacro->currentIndex() >= 0 ? cbMacro->currentData().toInt() : -1;
  key_.ConflictAction = rbCancel->isChecked() ? 1 : rbOverwrite->isChecked() ? 2 : 0;
  const QString refusal = LocalPanelMacroRefusal(key_);
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Information, mbOK);
    edName->setFocus();
    return;
  }
  // The write works on a copy because an insert sets IdLine inside the transaction. If that fails,
  // key_ still has IdLine -1 and the next OK inserts again rather than updating a row that was
  // never kept.
  TLocalPanelMacro saved = key_;
  QString error;
  if (!InBookTransaction(
          book_.Book(), [&] { SaveLocalPanelMacro(book_.Book(), saved); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  key_ = saved;
  accept();
}

void TfmBookLocalPanel::AccessProfileClick() {
  TLocalPanelProfileTarget target(*this);
  try {
    // The caption uses the text in the edit field because key_.Name is refreshed only by OK. The
    // chosen profile comes back through target into key_.
    ApplyAccessProfile(access_, target, key_.IdAccessProfile,
                       Translate(QStringLiteral("Local Panel: ")) + edName->text(), true, false);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

bool ShowLocalPanelMacro(TdmBook& book, const TAccessProfileModules& access, int idLocalPanel, int idLine,
                         bool readOnly, QWidget* parent) {
  return ExecBookDialog<TfmBookLocalPanel>(book, idLocalPanel, idLine, readOnly, parent, access);
}

}  // namespace talmaro
