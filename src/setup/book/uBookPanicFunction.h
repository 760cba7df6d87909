#pragma once
// The panic function editor "Book Panic Function": a named action of the
// open book that runs one macro. Enter anywhere in the dialog acts as OK.

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace talmaro {

class TdmBook;

// The working copy of one panic function.
class TBookPanicEdit {
 public:
  // Panic function Id of the book, or a new one for -1. Raises EBookError
  // when the stored one does not exist.
  TBookPanicEdit(TdmBook& book, int idPanicFunction);

  int Id() const { return id_; }
  bool IsNew() const { return id_ < 0; }
  QString Name;
  QString Alias;
  int IdMacro = -1;

  // The first failing OK check, untranslated; empty when valid.
  QString Validate() const;
  // Inserts or updates the row (its access profile and working groups are
  // left alone). False and Error when nothing was written.
  bool Save(QString& error);

 private:
  TdmBook& book_;
  int id_;
};

class TfmBookPanicFunction : public QDialog {
  Q_OBJECT
 public:
  TfmBookPanicFunction(TdmBook& book, int idPanicFunction, QWidget* parent = nullptr);
  ~TfmBookPanicFunction() override;

  TBookPanicEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QComboBox* cbMacro = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OkClick();

  std::unique_ptr<TBookPanicEdit> edit_;
};

// Edits panic function Id (-1: a new one); true when it closed with OK.
bool ShowBookPanicFunction(TdmBook& book, int idPanicFunction, QWidget* parent = nullptr);

}  // namespace talmaro
