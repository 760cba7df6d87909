#pragma once
// The GPIO resource editor "Books GPIO Resource": gives a name and
// behaviour to one GPI or GPO of the hardware (a kernel IO resource) in the
// open book. The row is written on OK only, after the checks in their order.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

#include "platform/DialogService.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TdmBook;

// One kernel IO resource of the list: IOType 1 GPI, 2 GPO.
struct TKernelIOResource {
  int IdIOResource = 0;
  int IOType = 0;
  QString Text;
};

// "frame : type: ( hw,  slot,  number)": each number with a leading blank
// for its sign; a board in slot 42 shows slot 22.
QString IOResourceText(const QString& frame, const QString& ioType, int hwFrame, int slot, int number);
// Every kernel IO resource by id, as the book's link to the kernel sees it.
std::vector<TKernelIOResource> KernelIOResources(const QSqlDatabase& book);

// What the editor writes. ActivationMode 1 level, 2 pulse, 3 change, 0
// none; State 0 low, 1 high; ConflictAction 0 normal, 1 cancel, 2
// overwrite.
struct TIOResourceFields {
  QString Name;
  QString Alias;
  int IdIOResource = -1;
  int ActivationMode = 2;
  int Duration = 0;
  int State = 0;
  int Priority = 1;
  int ConflictAction = 0;
  int IdMacroToFire = -1;
};

// The first OK rule that fails: its untranslated text, box type and
// buttons, and the control that gets the focus. Valid when Text is empty.
struct TIOResourceCheck {
  enum TFocus { fNone, fResource, fName, fMode, fMacro };
  QString Text;
  MsgDlgType Type = MsgDlgType::Error;
  MsgDlgButtons Buttons = mbOK;
  TFocus Focus = fNone;
};
// IOType is that of the chosen kernel resource (0 when none is chosen).
TIOResourceCheck CheckIOResource(const TIOResourceFields& fields, int ioType);

// Reads resource Id (-1: the defaults of a new one); raises EBookError when
// it does not exist.
TIOResourceFields LoadIOResource(const QSqlDatabase& book, int idLogicIOResource);
// Writes the fields (a new row for -1): the macro only for an input
// (IOType 1). False and Error when the write failed; the book is then
// unchanged. Id receives the key of a new row.
bool SaveIOResource(const QSqlDatabase& book, int& idLogicIOResource, const TIOResourceFields& fields, int ioType,
                    QString& error);

class TfmBooksIOResource : public QDialog {
  Q_OBJECT
 public:
  TfmBooksIOResource(TdmBook& book, int idLogicIOResource, QWidget* parent = nullptr);

  int IdLogicIOResource() const { return id_; }
  // The controls' values and the chosen kernel resource's IO type.
  TIOResourceFields Fields() const;
  int ChosenIOType() const;

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QComboBox* cbResource = nullptr;
  QComboBox* cbActivation = nullptr;
  QSpinBox* edDuration = nullptr;
  QComboBox* cbState = nullptr;
  QSpinBox* edPriority = nullptr;
  QComboBox* cbConflict = nullptr;
  QGroupBox* gbMacro = nullptr;
  QComboBox* cbMacro = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void ResourceChosen();
  void OkClick();

  QSqlDatabase book_;
  int id_;
  std::vector<TKernelIOResource> resources_;
};

// Edits GPIO resource Id (-1: a new one); true when it closed with OK.
bool ShowBookIOResource(TdmBook& book, int idLogicIOResource, QWidget* parent = nullptr);

}  // namespace talmaro
