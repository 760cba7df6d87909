/*
 * Supplies the steps and widgets that the book's edit dialogs share. A dialog builds its head and
 * button row here, keeps its groups in a TWorkingGroupList shown through ShowGroupNames, and on OK
 * calls AcceptBookEdit with a save function. InBookTransaction fits that save function: it answers
 * success as a bool and puts the database's text in Error. Failures travel as EDatabaseError
 * inside a job and as a bool with a text outside it.
 */
#include "setup/book/BookEditCommon.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "setup/book/BookEditLog.h"
#include "ui/WaitCursor.h"

namespace talmaro {

bool InBookTransaction(const QSqlDatabase& book, const std::function<void()>& job, QString& error) {
  // The transaction calls are not const, hence the copy; copies of a QSqlDatabase share one
  // connection, so the job's statements run inside this transaction.
  QSqlDatabase db = book;
  if (!db.transaction()) {
    error = db.lastError().text();
    qCWarning(lcBookEdit) << "no transaction on the book:" << error;
    return false;
  }
  try {
    // The job has to throw EDatabaseError to report a failure. A failed statement that it passes
    // over would be committed along with the rest.
    job();
    // A failed commit is thrown so that it takes the same path as a failed job, with rollback and
    // error text.
    if (!db.commit()) throw EDatabaseError(db.lastError().text());
    return true;
  } catch (const EDatabaseError& e) {
    error = e.Message();
    // A failed rollback is only logged, so Error still holds the original cause.
    if (!db.rollback()) qCWarning(lcBookEdit) << "rollback failed:" << db.lastError().text();
    qCWarning(lcBookEdit) << "book not written:" << error;
    return false;
  }
}

void AcceptBookEdit(QDialog& dialog, const QStringList& refusals, const std::function<void(const QString&)>& focus,
                    const std::function<bool(QString&)>& save, const QString& notSaved) {
  if (!refusals.isEmpty()) {
    for (const QString& text : refusals) MessageDlg(Translate(text), MsgDlgType::Information, mbOK);
    // Focus may be an empty function. It gets the untranslated text, which the dialog can compare
    // with its own constants.
    if (focus) focus(refusals.last());
    return;
  }
  QString error;
  bool saved = false;
  {
    // The block ends the wait cursor before a message box can open.
    TWaitCursor wait;
    saved = save(error);
  }
  if (!saved) {
    MessageDlg(Translate(notSaved) + QLatin1Char(' ') + error, MsgDlgType::Error, mbOK);
    return;
  }
  dialog.accept();
}

void SetBookNameEdit(QLineEdit* edit, int maxLength) {
  edit->setMaxLength(maxLength);
  // The pattern must match the whole text, so pasted text containing "#" is refused as well. The
  // edit owns the validator.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^#]*")), edit));
}

std::map<int, QString> WorkingGroupNames(const QSqlDatabase& book) {
  std::map<int, QString> names;
  try {
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT IdWorkingGroup, Name FROM WorkingGroup"));
    while (q.next()) names[q.value(0).toInt()] = q.value(1).toString();
  } catch (const EDatabaseError& e) {
    // A failed read is logged and the names found so far are returned; ShowGroupNames then shows
    // ids for the others.
    qCWarning(lcBookEdit) << "working groups not read:" << e.Message();
  }
  return names;
}

bool TWorkingGroupList::Add(int idWorkingGroup) {
  if (std::find(ids_.begin(), ids_.end(), idWorkingGroup) != ids_.end()) return false;
  ids_.push_back(idWorkingGroup);
  return true;
}

void TWorkingGroupList::Delete(int index) {
  // An index out of range, such as the -1 of a list without a current row, deletes nothing.
  if (index >= 0 && index < static_cast<int>(ids_.size())) ids_.erase(ids_.begin() + index);
}

// Form has no parent and GroupsBox is in no layout yet, so the caller must place both in the
// dialog.
TBookItemHead MakeBookItemHead(QWidget* parent, const std::map<int, QString>& groupNames, int wantedGroup) {
  TBookItemHead h;
  h.Name = new QLineEdit(parent);
  h.Alias = new QLineEdit(parent);
  SetBookNameEdit(h.Name, 30);
  SetBookNameEdit(h.Alias, 30);
  h.AskConfirmation = new QCheckBox(Translate(QStringLiteral("Ask Confirmation")), parent);
  h.Form = new QFormLayout;
  h.Form->addRow(Translate(QStringLiteral("Name:")), h.Name);
  h.Form->addRow(Translate(QStringLiteral("Description:")), h.Alias);
  h.Form->addRow(QString(), h.AskConfirmation);

  h.GroupsBox = new QGroupBox(Translate(QStringLiteral("Working Groups")), parent);
  h.Group = new QComboBox(h.GroupsBox);
  std::vector<std::pair<QString, int>> byName;
  // The map is sorted by id; turning the pairs round sorts the lookup by name, with the id
  // deciding between equal names.
  for (const auto& [id, name] : groupNames) byName.emplace_back(name, id);
  std::sort(byName.begin(), byName.end());
  for (const auto& [name, id] : byName) h.Group->addItem(name, QVariant::fromValue(TObjectID::Create(id, 0)));
  // This has to follow the filling, since the search runs over the items just added.
  h.Group->setCurrentIndex(FindComboItemById(*h.Group, wantedGroup));
  h.AddGroup = new QPushButton(Translate(QStringLiteral("Add")), h.GroupsBox);
  h.DeleteGroup = new QPushButton(Translate(QStringLiteral("Delete")), h.GroupsBox);
  h.AddGroup->setAutoDefault(false);
  h.DeleteGroup->setAutoDefault(false);
  h.Groups = new QListWidget(h.GroupsBox);
  auto* layout = new QGridLayout(h.GroupsBox);
  layout->addWidget(h.Group, 0, 0);
  layout->addWidget(h.AddGroup, 0, 1);
  layout->addWidget(h.DeleteGroup, 0, 2);
  layout->addWidget(h.Groups, 1, 0, 1, 3);
  return h;
}

void ShowGroupNames(QListWidget* list, const std::vector<int>& ids, const std::map<int, QString>& groupNames) {
  list->clear();
  for (int id : ids) {
    const auto name = groupNames.find(id);
    list->addItem(name != groupNames.end() ? name->second : QString::number(id));
  }
}

QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(Translate(QStringLiteral("OK")), parent);
  cancel = new QPushButton(Translate(QStringLiteral("Cancel")), parent);
  // OK answers Enter, and Cancel gives up auto-default so that Enter does not pick it when it has
  // the focus.
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// For 5 rows of 24 pixels, a header of 26, a scroll bar of 16 and a frame of 1, the minimum is 26
// + 120 + 16 + 2 = 164 pixels.
void SetMinimumRows(QAbstractItemView* view, int rows) {
  int rowHeight = view->fontMetrics().height() + 4;
  int header = 0;
  if (auto* table = qobject_cast<QTableView*>(view)) {
    rowHeight = table->verticalHeader()->defaultSectionSize();
    // isHidden tells whether the header was hidden explicitly, so the test also works before the
    // window is shown.
    if (!table->horizontalHeader()->isHidden()) header = table->horizontalHeader()->sizeHint().height();
  } else if (view->model() && view->model()->rowCount() > 0) {
    // A list with items measures its first row; an empty one keeps the estimate from the font.
    rowHeight = std::max(rowHeight, view->sizeHintForRow(0));
  }
  const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  view->setMinimumHeight(header + rows * rowHeight + scrollBar + 2 * view->frameWidth());
}

}  // namespace talmaro
