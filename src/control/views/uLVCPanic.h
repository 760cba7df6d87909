#pragma once
// "Panic Functions": the operator picks one of the panic functions his
// access profiles allow and fires its macro with "Exec".

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace talmaro {

struct TPanicFunction {
  int IdPanicFunction = 0;
  QString Name;
  QString Alias;
  int IdHwAction = 0;
};

// The panic functions of the book whose macro exists, in name order,
// listed only for the profiles ProfileAllowed accepts (all when null);
// empty (the reason logged) when the query fails.
std::vector<TPanicFunction> LoadPanicFunctions(const QSqlDatabase& book,
                                               const std::function<bool(int)>& profileAllowed);

class TfmLVCPanic : public QDialog {
  Q_OBJECT
 public:
  // Execute runs a macro's action (the main window's ExecuteMacro) and
  // answers why nothing was sent (empty when it went, or when the operator
  // did not confirm it).
  TfmLVCPanic(const QSqlDatabase& book, std::function<bool(int)> profileAllowed,
              std::function<QString(int hwAction)> execute, QWidget* parent = nullptr);

  // Runs the chosen function's macro; without a choice it does nothing.
  // The message line says why a chosen function's macro did not run.
  // Nothing is chosen as the window opens.
  void sbMacroExecuteClick();
  // The link to the controller went down (the message line says
  // LinkDownText) or came back (that text goes).
  void ShowLinkState(bool down);
  // What the line says while the link is down (set by the main window).
  QString LinkDownText;

  std::vector<TPanicFunction> Functions;
  QComboBox* DBLookupComboBox1 = nullptr;
  QPushButton* sbMacroExecute = nullptr;
  QPushButton* sbClose = nullptr;
  QLabel* lbMessage = nullptr;

 private:
  std::function<QString(int)> execute_;
};

}  // namespace talmaro
