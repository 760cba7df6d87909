#pragma once
// The customisation dialog of a "VU Meters and Status" view ("Vu Meters and
// Status View Customize"): the view's rows unpacked into panels, the VU
// lines and the status items of the current panel and the view-wide fonts
// and colours (TVuStatusCustomModel), edited with three small dialogs
// ("Panel", "VU Item", "Status Item") and written back only on OK.

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <utility>

#include "control/views/VuStatusCustomModel.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace talmaro {

class TLvcSession;

// The kernel IO number of a GPO at (board, port): the GPIs come first,
// four on boards up to slot 21, seven above.
int GpoIoNumber(int board, int port);
// An IO of the kernel at (board slot, number, IO type 1 input / 2 output).
bool KernelIoExists(const QSqlDatabase& kernel, int board, int number, int ioType);
// The name of the book's logic IO at (board slot, number, IO type); empty
// when there is none.
QString LogicIoName(const QSqlDatabase& book, int board, int number, int ioType);
// The logic line ids of an alarm function's EventData: hex text whose first
// two characters are skipped, then one 4-digit id after another. A group
// that is not hex, or a cut last group, is skipped.
QList<int> ModulationLineIds(const QString& eventData);
// The lines of the audio modulation alarms of the book (id, name), in the
// order of their alarms.
QList<std::pair<int, QString>> ModulationLines(const QSqlDatabase& book);

// "Panel".
class TfmLVCCustomVUsStatusPnl : public QDialog {
  Q_OBJECT
 public:
  TfmLVCCustomVUsStatusPnl(bool adding, QWidget* parent = nullptr);
  void cbTYpeChange();

  QLineEdit* edName = nullptr;
  QComboBox* cbTYpe = nullptr;  // "Status", "Vu Meter"
  QLineEdit* edText = nullptr;
  QLineEdit* edText2 = nullptr;
  QComboBox* cbVU = nullptr;  // "Standard", "Medium", "Big"
};

// "VU Item".
class TfmLVCVUItem : public QDialog {
  Q_OBJECT
 public:
  explicit TfmLVCVUItem(QWidget* parent = nullptr);
  QLineEdit* edName = nullptr;
  QSpinBox* spLevel = nullptr;
  QSpinBox* spOffset = nullptr;
};

// "Status Item": adding checks that the GPO or GPI exists in the kernel.
class TfmLVCCustomVUsStatusSt : public QDialog {
  Q_OBJECT
 public:
  TfmLVCCustomVUsStatusSt(TLvcSession& session, bool adding, QWidget* parent = nullptr);

  void cbTYpeChange();
  void GpoChanged();
  void GpiChanged();
  void ModulationClicked();
  void accept() override;

  // The chosen item: type 1-3, board slot or logic line id, port.
  int ItemType() const;
  int RackSlot() const;
  int Port() const;

  QComboBox* cbTYpe = nullptr;  // "GPO", "GPI", "Audio Modulation"
  QLineEdit* edName = nullptr;
  QSpinBox* spAlarm = nullptr;
  QStackedWidget* pages = nullptr;
  QSpinBox* spGpoBoard = nullptr;
  QSpinBox* spGpoPort = nullptr;
  QSpinBox* spGpiBoard = nullptr;
  QSpinBox* spGpiPort = nullptr;
  QListWidget* lstModulation = nullptr;  // "LogicLine Name"; item data: the line id

 private:
  TLvcSession& session_;
  bool adding_;
};

class TfmLVCCustomVUsStatus : public QDialog {
  Q_OBJECT
 public:
  TfmLVCCustomVUsStatus(TLvcSession& session, QWidget* parent = nullptr);

  void LoadFromView(const TVuViewRows& rows);
  TVuViewRows SaveToView();

  void btAddInLayerClick();
  void btEditinLayerClick();
  void btDelInLayerClick();
  void btAddInLinesClick();
  void btEditLinesClick();
  void btDelInLinesClick();
  void btUpLinesClick();
  void btDownLinesClick();
  void btaddStatusClick();
  void btEditStatusClick();
  void btDelStatusClick();
  void btUpStatusClick();
  void btDownStatusClick();

  // The current panel's id, 0 when none.
  int CurrentPanel() const;
  TVuStatusCustomModel Model;

  QTableWidget* grPanels = nullptr;
  QTabWidget* pcItems = nullptr;
  QTableWidget* grLines = nullptr;
  QTableWidget* grStatus = nullptr;
  QFontComboBox* JvFontTitle = nullptr;
  QFontComboBox* JvFontItem = nullptr;
  QSpinBox* spTitle = nullptr;
  QSpinBox* spItem = nullptr;
  QToolButton* spTitleBold = nullptr;
  QToolButton* spItemBold = nullptr;
  QPushButton* JvCStatus = nullptr;
  QComboBox* cbColorFont = nullptr;

 private:
  void FillPanels(int select);
  void FillItems();
  void Enable();
  QString LineName(int id) const;
  int CurrentRow(QTableWidget* grid) const;
  TLvcSession& session_;
  QColor status_;
};

// Runs the dialog on the rows of a view: true, with the rows rewritten,
// on OK; false, the rows untouched, otherwise.
bool ShowCustomVUsStatus(TLvcSession& session, TVuViewRows& rows, QWidget* parent = nullptr);

}  // namespace talmaro
