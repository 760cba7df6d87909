#pragma once
// The VCU list "Book VCU": the virtual control units of the open book (a
// program, coordination, talkback and international-sound line set with two
// names and an IS gain). It edits the list and, from the CU editor, chooses
// one VCU. Each VCU is written when its own OK is pressed.

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace talmaro {

class TdmBook;

// The line fields of a VCU as its dialog offers them.
enum TVCUField {
  vfPrgGo,     // "Program" "GO": Idprg_rgo
  vfPrgFb,     // "Program" "FEEDBACK": Idprg_fb
  vfPrgSum,    // "Program" "SUM GO": Idprg_go
  vfCcGo,      // "Coordination" "GO": Idcc_rgo
  vfCcFb,      // "Coordination" "FEEDBACK": Idcc_fb
  vfCcSum,     // "Coordination" "SUM GO": Idcc_go
  vfTalkback,  // "TALKBACK": Idtb_go and Idtb_fb
  vfIsLine1,   // "IS LINE 1": Idis
  vfIsLine2,   // "IS LINE 2": Idis2
  vfFieldCount
};

struct TVCUFieldInfo {
  QString Page;
  QString Row;
  // The logic line types the picker offers.
  std::vector<int> LineTypes;
};
TVCUFieldInfo VCUFieldInfo(TVCUField field);

// The highest IS gain code.
constexpr int kMaxISGain = 63;
// The IS gain as the dialog shows it: the crosspoint gain text with its
// unit, a minus-infinity mark for code 0.
QString ISGainText(int code);

// Whether the book holds the logic line; RequireLogicLine raises EBookError
// naming it when not (a line deleted while an editor still showed it).
bool LogicLineExists(TdmBook& book, int idLogicLine);
void RequireLogicLine(TdmBook& book, int idLogicLine);
// The display text and name of a logic line; both empty when it is gone.
struct TLineLabels {
  QString DisplayText;
  QString Name;
};
TLineLabels LogicLineLabels(TdmBook& book, int idLogicLine);

// One line row of the CU and VCU pages: its label, the chosen line's
// display text and name, a pick and a clear button.
struct TLineRow {
  QLabel* Display = nullptr;
  QLabel* Name = nullptr;
  QToolButton* Pick = nullptr;
  QToolButton* Clear = nullptr;
};
TLineRow AddLineRow(QGridLayout* grid, const QString& label);

// The pages of a tab widget by name, each a grid made on first use (Head
// fills its first rows).
class TPageGrids {
 public:
  TPageGrids(QTabWidget* tabs, std::function<void(QGridLayout*)> head = {});
  QGridLayout* Page(const QString& name);

 private:
  QTabWidget* tabs_;
  std::function<void(QGridLayout*)> head_;
  std::map<QString, QGridLayout*> grids_;
};

// One row of the list.
struct TVCURow {
  int IdVCU = 0;
  QString PrgName;
  QString CCName;
};
// Every VCU of the book by id.
std::vector<TVCURow> BookVCUs(TdmBook& book);

// The working copy of one VCU.
class TBookVCUEdit {
 public:
  // VCU Id of the book, or a new one for -1 (every line 0, names empty,
  // gain 0). Raises EBookError when the stored VCU does not exist.
  TBookVCUEdit(TdmBook& book, int idVCU);

  int IdVCU() const { return idVCU_; }
  bool IsNew() const { return idVCU_ < 0; }
  QString PrgName;
  QString CCName;
  int Line(TVCUField field) const { return lines_[field]; }
  // 0 clears the field; the talkback sets both of its columns.
  void SetLine(TVCUField field, int idLogicLine);
  int Gain() const { return gain_; }
  void GainDown();
  void GainUp();

  // The first failing rule, untranslated; empty when valid.
  QString Validate() const;
  // Inserts or updates the row; a line that is no longer in the book is
  // refused. False and Error when nothing was written.
  bool Save(QString& error);

 private:
  TdmBook& book_;
  int idVCU_;
  std::array<int, vfFieldCount> lines_{};
  int tbFeedback_ = 0;
  int gain_ = 0;
};

// Deletes the VCU unless a CU selects it; the refusal (untranslated) when
// it is in use, empty when deleted. Raises EDatabaseError.
QString RemoveVCU(TdmBook& book, int idVCU);

class TfmBookVCU : public QDialog {
  Q_OBJECT
 public:
  TfmBookVCU(TdmBook& book, QWidget* parent = nullptr);
  ~TfmBookVCU() override;

  // The VCU chosen with "&Select"; -1 otherwise.
  int Result() const { return result_; }
  // The VCU of the current table row, -1 when the table is empty.
  int CurrentId() const;
  TBookVCUEdit* Edit() { return edit_.get(); }

  QStackedWidget* pages = nullptr;
  QTableWidget* grid = nullptr;
  QPushButton* btSelect = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btRemove = nullptr;
  QTabWidget* tabs = nullptr;
  QLineEdit* edPrgName = nullptr;
  QLineEdit* edCCName = nullptr;
  std::array<QLabel*, vfFieldCount> lbDisplay{};
  std::array<QLabel*, vfFieldCount> lbName{};
  std::array<QToolButton*, vfFieldCount> btPick{};
  std::array<QToolButton*, vfFieldCount> btClear{};
  QToolButton* btGainDown = nullptr;
  QToolButton* btGainUp = nullptr;
  QLabel* lbGain = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  // Lists the VCUs standing on CurrentId, or on row OrRow (the last when
  // beyond it) when that VCU is not there.
  void FillList(int currentId, int orRow = 0);
  void Open(int idVCU);
  void ShowLine(TVCUField field);
  void ShowGain();
  void Pick(TVCUField field);
  void OkClick();
  void RemoveClick();

  TdmBook& book_;
  std::unique_ptr<TBookVCUEdit> edit_;
  int result_ = -1;
};

// The VCU list in choosing mode: the VCU chosen with "&Select", or -1.
int SelectVCU(TdmBook& book, QWidget* parent = nullptr);

}  // namespace talmaro
