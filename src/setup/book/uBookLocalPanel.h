#pragma once
// "Local Panel": one macro key of the book's local panel, a named key that
// runs a macro with the action to take on a conflict. The dialog edits a
// working copy and writes it on OK.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <vector>

#include "database_ui/uAccessProfile.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace talmaro {

class TdmBook;

// One LPanelMacros row.
struct TLocalPanelMacro {
  int IdLine = -1;  // -1 for a new key
  int IdLocalPanel = 0;
  int IdAccessProfile = 0;
  QString Name;
  int IdAction = -1;       // the macro, -1 for none
  int ConflictAction = 0;  // 0 "Normal", 1 "Cancel", 2 "Overwrite"
};

// The key IdLine of the book; raises EBookError when it does not exist.
TLocalPanelMacro LoadLocalPanelMacro(const QSqlDatabase& book, int idLine);
// The refusal of OK, untranslated ("Empty Name", "Macro Needed."); empty
// when the key may be written.
QString LocalPanelMacroRefusal(const TLocalPanelMacro& key);
// Writes the key (a new one gets its IdLine); raises EDatabaseError.
void SaveLocalPanelMacro(const QSqlDatabase& book, TLocalPanelMacro& key);

// A macro the user may set up.
struct TMacroChoice {
  int IdMacro = 0;
  QString Name;
};
// The book's macros by name whose access profile passes the setup test.
std::vector<TMacroChoice> SetupMacros(const QSqlDatabase& book);

class TfmBookLocalPanel : public QDialog {
  Q_OBJECT
 public:
  // IdLine -1: a new key of panel IdLocalPanel. ReadOnly: nothing can be
  // changed (the user may not edit the book). Raises EBookError when the
  // key does not exist. Access: what the "Access Profile" button edits the
  // key's profile with.
  TfmBookLocalPanel(TdmBook& book, int idLocalPanel, int idLine, bool readOnly, QWidget* parent = nullptr,
                    const TAccessProfileModules& access = {});

  const TLocalPanelMacro& Key() const { return key_; }
  // Sets the access profile the key gets on OK.
  void SetAccessProfile(int idAccessProfile) { key_.IdAccessProfile = idAccessProfile; }

  QLineEdit* edName = nullptr;
  QComboBox* cbMacro = nullptr;
  QRadioButton* rbNormal = nullptr;
  QRadioButton* rbCancel = nullptr;
  QRadioButton* rbOverwrite = nullptr;
  QPushButton* btAccessProfile = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OkClick();
  void AccessProfileClick();

  TdmBook& book_;
  TAccessProfileModules access_;
  TLocalPanelMacro key_;
};

// Edits key IdLine of the local panel (-1: a new key); true when it closed
// with OK.
bool ShowLocalPanelMacro(TdmBook& book, const TAccessProfileModules& access, int idLocalPanel, int idLine,
                         bool readOnly, QWidget* parent = nullptr);

}  // namespace talmaro
