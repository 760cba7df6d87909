#pragma once
// One entry of the book's two reference lists: a working group (name and
// description) or a signal type (name and whether its audio is processed).
// The dialog edits a working copy and writes it on OK.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace talmaro {

class TdmBook;

// The inner pages.
enum TBookDataPage { bdpWorkingGroup = 0, bdpSignalType = 1 };

// A WorkingGroup row (Alias the description) or a SignalTypes row.
struct TBookDataEntry {
  int Id = -1;  // -1 for a new entry
  QString Name;
  QString Alias;
  bool DoAudioProcess = false;
};

// Entry Id of the page's table; raises EBookError when it does not exist.
TBookDataEntry LoadBookDataEntry(const QSqlDatabase& book, int page, int id);
// The refusal of OK, untranslated; empty when the entry may be written.
QString BookDataRefusal(int page, const TBookDataEntry& entry);
// Writes the entry (a new one gets its Id); raises EDatabaseError.
void SaveBookDataEntry(const QSqlDatabase& book, int page, TBookDataEntry& entry);

class TfmModBookData : public QDialog {
  Q_OBJECT
 public:
  // Page: bdpWorkingGroup or bdpSignalType; Id -1 for a new entry. Raises
  // EBookError when the entry does not exist.
  TfmModBookData(TdmBook& book, int page, int id, QWidget* parent = nullptr);

  const TBookDataEntry& Entry() const { return entry_; }

  QStackedWidget* pages = nullptr;
  QLineEdit* edGroupName = nullptr;
  QLineEdit* edGroupAlias = nullptr;
  QLineEdit* edSignalName = nullptr;
  QCheckBox* cbAudioProcess = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OkClick();

  TdmBook& book_;
  int page_;
  TBookDataEntry entry_;
};

// Edits entry Id (-1: a new one) of the working groups (page 0) or the
// signal types (page 1); true when it closed with OK.
bool ShowModBookData(TdmBook& book, int page, int id, QWidget* parent = nullptr);

}  // namespace talmaro
