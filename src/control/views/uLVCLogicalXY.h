#pragma once
// The logical crosspoint window ("Logical Lines XY View"): a crosspoint
// grid over the window's input lines (rows) and output lines (columns),
// where the operator selects crosspoints and takes or protects them, with
// a salvo bar and a macro bar. The window never changes a cell after a
// command: the cells follow the main window's notifications. Its rules live
// in TLogicalXY (LogicalXY.h); the window wires its controls to them.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "control/views/LogicalXY.h"
#include "control/views/ViewFormKind.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace talmaro {

class TLvcSession;

// What the window asks of the main window; an unset service is logged and
// does nothing.
struct TXYServices {
  // The salvo's take or release action, the macro's action (with the
  // conflict check and questions of the main window).
  std::function<bool(int actionId, bool release, bool override)> ExecuteSalvo;
  std::function<bool(int hwAction, bool override)> ExecuteMacro;
  // Every other connection view, the logical windows included.
  std::function<void(QWidget* except)> RefreshOtherViews;
  // The panic dialog (modal).
  std::function<void(QWidget* owner)> ShowPanic;
  // The physical crosspoint window (modal) for (input, connected, output).
  std::function<void(QWidget* owner, int input, bool connected, int output)> ShowPhysicXY;
  // The physical layer (multiplexer) or bandwidth (data line) window.
  std::function<void(QWidget* owner, int lineId, bool dataLine, bool optimizedCodecs, bool isInput)> ShowLayerCfg;
  // The logic line picker of the customization (the chosen ids).
  std::function<QList<int>(QWidget* parent, const QList<int>& types)> PickLines;
};

class TfmLVCLogicalXY : public QWidget {
  Q_OBJECT
 public:
  // Customize: whether "Customize..." is offered.
  TfmLVCLogicalXY(TLvcSession& session, int formId, bool customize, QWidget* parent = nullptr);
  ~TfmLVCLogicalXY() override;

  int FormId() const { return Logic.FormId; }
  bool OptimizedCodecs = false;
  TXYServices Services;

  // --- what the main window calls ---
  void CrosspointChanged(int input, int output, bool connected) { Logic.CrosspointChanged(input, output, connected); }
  void ConnectPriorityChanged(int input, int output, int priority) {
    Logic.ConnectPriorityChanged(input, output, priority);
  }
  void ProtectChanged(int input, int output, int priority) { Logic.ProtectChanged(input, output, priority); }
  void SetLineState(int input, bool flag) { Logic.SetLineState(input, flag); }
  void RefreshUnlessTimed() { Logic.LoadCrosspoints(); }
  void SelectNone();
  void RefreshLineHeaders() { Logic.RefreshLineHeaders(); }
  void SetBarsVisible(bool toolBar, bool salvoBar);
  bool ToolBarVisible() const;
  bool SalvoBarVisible() const;

  // --- actions ---
  void actTakeExecute();
  void actProtectExecute();
  void bdiagonalClick();
  void SelectNone1Click();
  void Customize1Click();
  void RenameView1Click();
  void actConnectSalvoExecute();
  void actDisconnectSalvoExecute();
  void actExecMacroExecute();
  void GainControl1Click();
  void ViewVUs1Click();
  void EditLabel(bool input);
  void DspItemClick(int tag);
  // The context menu's items for the hovered cell (what popping it up does).
  void PreparePopup();
  void UpdateActions();
  // Where "Custom..." opens its menu: at the button's top, 5 pixels in.
  QPoint CustomPopupPos() const;
  // Fills the salvo and macro group lists, then their items.
  void FillBars();
  void RefillSalvos();
  void RefillMacros();

  // The customization dialog on the two lists (true on OK); replaceable
  // by tests.
  std::function<bool(QList<TXYLine>& inputs, QList<TXYLine>& outputs)> ShowCustomize;

  // The grid first: the logic works on it.
  TzolXY* zolXY1 = nullptr;
  TLogicalXY Logic;
  QWidget* PaToolbar = nullptr;
  QWidget* paSalvos = nullptr;
  QWidget* paMacros = nullptr;
  QWidget* paGrid = nullptr;
  QPushButton* btTake = nullptr;
  QPushButton* btProtect = nullptr;
  QPushButton* btPanic = nullptr;
  QPushButton* btClose = nullptr;
  QPushButton* btCustom = nullptr;
  QPushButton* btTake1 = nullptr;
  QPushButton* bdiagonal = nullptr;
  QProgressBar* ga = nullptr;
  QStatusBar* hd = nullptr;
  QLabel* hdInput = nullptr;
  QLabel* hdOutput = nullptr;
  QComboBox* cbSalvoGroup = nullptr;
  QComboBox* cbSalvo = nullptr;
  QPushButton* sbSalvoConnect = nullptr;
  QPushButton* sbSalvoDisConnect = nullptr;
  QPushButton* ckOverrideSalvo = nullptr;
  QComboBox* cbMacroGroup = nullptr;
  QComboBox* cbMacro = nullptr;
  QPushButton* sbMacroExecute = nullptr;
  QPushButton* sbOverrideMacro = nullptr;
  QAction* actTake = nullptr;
  QAction* actProtect = nullptr;
  QMenu* popXY = nullptr;
  QMenu* popCustom = nullptr;
  QMenu* mnLayerProcesses = nullptr;
  QAction* mnName = nullptr;
  QAction* mnPhysicXY = nullptr;
  QAction* mnPhysicLayerCfg = nullptr;
  QAction* GainControl1 = nullptr;
  QAction* mnAllLayers = nullptr;
  QAction* mnDsp[10] = {};
  QAction* EditOutputLabel1 = nullptr;
  QAction* EditLabel1 = nullptr;
  QAction* ViewVUs1 = nullptr;
  QAction* Customize1 = nullptr;
  QAction* ViewToolBar = nullptr;
  QAction* ViewSalvos = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // Why the last press or take left cells as they were (empty clears it).
  void ShowRefusal(const QString& text);
  // While the controller link is down: the line says so and the command
  // (What, for the log) does nothing.
  bool LinkRefuses(const char* what);
  void LayerChosen(int tdm, const QString& name);
  void UpdateDspChecks();
  int UserPriority() const;
  void RunBarAction(QPushButton* a, QPushButton* b, const std::function<void()>& run);
  // Activation repaints the grid: a window of its own is told through
  // changeEvent, an MDI child through its frame's state.
  void WatchFrame();
  void Activated();

  TLvcSession& session_;
  QTimer* tiPaint = nullptr;
  int popCol_ = 0;
  int popRow_ = 0;
  int layerTag_ = -1;
  // Set while the cell menu is shown again after a layer choice: that
  // opening keeps the menu's items as they are.
  bool rePopup_ = false;
  QPoint popupPos_;
  QPointer<QWidget> frame_;
};

// The kind of window of style 7 for the main window.
class TLogicalXYKind : public TViewFormKind {
 public:
  int Style() const override { return 7; }
  QString Name() const override { return QStringLiteral("fmLVCLogicalXY"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
  bool LoadView(QWidget* window, const TViewForm& row) override;
  void SaveView(QWidget* window, TViewForm& row) override;
  void Notify(QWidget* window, const TViewNotice& notice) override;
  // Handed to every window it makes.
  TXYServices Services;
};

}  // namespace talmaro
