// The working groups and signal types of the book.

#include "setup/book/uModBookData.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "ui/TitleFit.h"

namespace talmaro {

// Reads one row by its id. The second selected column differs by table (Alias or DoAudioProcess),
// so a page other than bdpWorkingGroup reads SignalTypes.
TBookDataEntry LoadBookDataEntry(const QSqlDatabase& book, int page, int id) {
  QSqlQuery q = OpenSql(book,
                        page == bdpWorkingGroup
                            ? QStringLiteral("Select Name, Alias From WorkingGroup Where IdWorkingGroup = ?")
                            : QStringLiteral("Select Name, DoAudioProcess From SignalTypes Where IdSignalType = ?"),
                        {id});
  // A fresh query stands before its first row, so next() both moves onto the row and tells whether
  // the id still exists.
  if (!q.next()) throw EBookError(Translate(QStringLiteral("The entry no longer exists.")));
  TBookDataEntry entry;
  entry.Id = id;
  entry.Name = q.value(0).toString();
  // The field of the other page keeps its default. For a signal type, NULL and 0 both read as
  // false and any other number as true.
  if (page == bdpWorkingGroup)
    entry.Alias = q.value(1).toString();
  else
    entry.DoAudioProcess = q.value(1).toInt() != 0;
  return entry;
}

// Checks the name first, so a working group with both fields blank is refused for its name.
// Trimming serves the test alone: "  " is refused, while " Mics " passes and keeps its spaces. The
// text must stay untranslated here because OkClick looks for "Alias" in it to choose the field to
// focus.
QString BookDataRefusal(int page, const TBookDataEntry& entry) {
  if (page == bdpWorkingGroup) {
    if (entry.Name.trimmed().isEmpty()) return QStringLiteral("Error: Must indicate Working Group Name.");
    if (entry.Alias.trimmed().isEmpty()) return QStringLiteral("Error: Must indicate Working Group Alias");
    return {};
  }
  if (entry.Name.trimmed().isEmpty()) return QStringLiteral("Error: Must indicate Signal Type Name.");
  return {};
}

// A negative Id means insert, anything else updates that row. Both statements bind Name first and
// the page's own second column next, so one value list serves either table. The insert writes the
// new row's id back into entry, even if the surrounding transaction fails later.
void SaveBookDataEntry(const QSqlDatabase& book, int page, TBookDataEntry& entry) {
  const bool group = page == bdpWorkingGroup;
  const QVariant second = group ? QVariant(entry.Alias) : QVariant(SqlBool(entry.DoAudioProcess));
  if (entry.Id < 0) {
    QSqlQuery q = OpenSql(book,
                          group ? QStringLiteral("Insert Into WorkingGroup (Name, Alias) Values (?, ?)")
                                : QStringLiteral("Insert Into SignalTypes (Name, DoAudioProcess) Values (?, ?)"),
                          {entry.Name, second});
    entry.Id = q.lastInsertId().toInt();
    return;
  }
  ExecSql(book,
          group ? QStringLiteral("Update WorkingGroup Set Name = ?, Alias = ? Where IdWorkingGroup = ?")
                : QStringLiteral("Update SignalTypes Set Name = ?, DoAudioProcess = ? Where IdSignalType = ?"),
          {entry.Name, second, entry.Id});
}

// Any page but bdpSignalType becomes bdpWorkingGroup, and page_ rather than page is used from then
// on. The free functions above treat an odd page the other way, as a signal type, so passing the
// raw value on would mix the two tables.
TfmModBookData::TfmModBookData(TdmBook& book, int page, int id, QWidget* parent)
    : QDialog(parent), book_(book), page_(page == bdpSignalType ? bdpSignalType : bdpWorkingGroup) {
  setObjectName(QStringLiteral("fmModBookData"));
  // Loaded before any widget is made, since title and fields need it. If the entry is gone the
  // exception leaves the constructor. A negative id keeps the default entry, whose Id of -1 marks
  // it as new.
  if (id >= 0) entry_ = LoadBookDataEntry(book.Book(), page_, id);
  const bool editing = entry_.Id >= 0;
  if (page_ == bdpWorkingGroup)
    setWindowTitle(editing ? Translate(QStringLiteral("Update Working Group ")) + entry_.Name
                           : Translate(QStringLiteral("New Working Group")));
  else
    setWindowTitle(editing ? Translate(QStringLiteral("Update Signal Type ")) + entry_.Name
                           : Translate(QStringLiteral("New Signal Type")));
  WidenToTitle(*this);

  auto* layout = new QVBoxLayout(this);
  // Both pages are built whatever the page. They must be added in the order of TBookDataPage,
  // because page_ is used directly as the stack index: 0 the group page, 1 the signal page.
  pages = new QStackedWidget(this);
  auto* groupPage = new QWidget(pages);
  auto* groupForm = new QFormLayout(groupPage);
  edGroupName = new QLineEdit(groupPage);
  edGroupAlias = new QLineEdit(groupPage);
  SetBookNameEdit(edGroupName, 30);
  SetBookNameEdit(edGroupAlias, 30);
  groupForm->addRow(Translate(QStringLiteral("Name:")), edGroupName);
  groupForm->addRow(Translate(QStringLiteral("Description:")), edGroupAlias);
  pages->addWidget(groupPage);
  auto* signalPage = new QWidget(pages);
  auto* signalForm = new QFormLayout(signalPage);
  edSignalName = new QLineEdit(signalPage);
  SetBookNameEdit(edSignalName, 30);
  cbAudioProcess = new QCheckBox(Translate(QStringLiteral("Audio Process")), signalPage);
  signalForm->addRow(Translate(QStringLiteral("Name:")), edSignalName);
  signalForm->addRow(QString(), cbAudioProcess);
  pages->addWidget(signalPage);
  pages->setCurrentIndex(page_);
  layout->addWidget(pages);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));

  // Both pages are filled from the same entry, but OkClick reads back just the one on show.
  edGroupName->setText(entry_.Name);
  edGroupAlias->setText(entry_.Alias);
  edSignalName->setText(entry_.Name);
  cbAudioProcess->setChecked(entry_.DoAudioProcess);
  connect(btOK, &QPushButton::clicked, this, &TfmModBookData::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmModBookData::reject);
}

void TfmModBookData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  (page_ == bdpWorkingGroup ? edGroupName : edSignalName)->setFocus();
}

// Works on a copy so that entry_ changes only after a successful save. Say a new entry is inserted
// as id 7 and the transaction then fails: edited.Id is 7 but entry_.Id is still -1, so the next OK
// inserts again instead of updating a row that was rolled back.
void TfmModBookData::OkClick() {
  TBookDataEntry edited = entry_;
  if (page_ == bdpWorkingGroup) {
    edited.Name = edGroupName->text();
    edited.Alias = edGroupAlias->text();
  } else {
    edited.Name = edSignalName->text();
    edited.DoAudioProcess = cbAudioProcess->isChecked();
  }
  const QString refusal = BookDataRefusal(page_, edited);
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Information, mbOK);
    // The page is tested first; within the group page the untranslated wording tells the two
    // refusals apart, so rewording the Alias message would send the focus to the name.
    QLineEdit* focus = page_ == bdpSignalType                      ? edSignalName
                       : refusal.contains(QStringLiteral("Alias")) ? edGroupAlias
                                                                   : edGroupName;
    focus->setFocus();
    return;
  }
  QString error;
  if (!InBookTransaction(
          book_.Book(), [&] { SaveBookDataEntry(book_.Book(), page_, edited); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  entry_ = edited;
  accept();
}

bool ShowModBookData(TdmBook& book, int page, int id, QWidget* parent) {
  return ExecBookDialog<TfmModBookData>(book, page, id, parent);
}

}  // namespace talmaro
