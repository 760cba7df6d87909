#pragma once
// The connection panel window ("Connection Panel View"): pages of input
// tiles and output tiles built from the panel's definition table, from
// which the operator selects one input and one output and takes, releases
// or disconnects them, protecting, unprotecting or overriding at the same
// time. The tiles never change their own state after a command: the output
// tiles show what the live model reports back (the connected input's name,
// "SOME LINES", the padlock).
//
// The decisions live in TConnectionPanel, which a test drives without the
// window; the window draws its tiles and wires its controls to it.

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <unordered_map>
#include <vector>

#include "control/core/LogicTake.h"
#include "control/views/PanelDefinition.h"
#include "control/views/ViewFormKind.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;

// One input seen on an output tile: connected to it, protected on it, or
// both; it exists while one of the two holds.
struct tPnlInConnected {
  int Input = 0;  // the input's logic line id
  QString Name;   // the input tile's caption
  bool Protected = false;
  bool Connected = false;
  bool operator==(const tPnlInConnected&) const = default;
};

struct TPanelTile {
  int IdLogicLine = 0;
  int Layer = 0;
  QString Caption;
  // The live model's hardware id of the line; -1 when the model has no
  // such line (a saved panel naming a line no longer configured): the
  // tile is shown disabled, cannot be selected and sends nothing.
  int HardwareId = -1;
  int Page = 0;    // index among the pages of its kind
  int Column = 0;  // from 1
  int Row = 0;     // from 1
  bool Selected = false;
  // Output tiles only.
  QList<tPnlInConnected> Entries;

  bool Known() const { return HardwareId >= 0; }
  // The label under an output tile's name: empty, one input's name or
  // "SOME LINES".
  QString InputsText() const;
  bool Padlock() const;

  void SetInputConnected(int input, const QString& name, bool connected);
  void SetInputProtected(int input, const QString& name, int protectPriority);
};

struct TPanelPage {
  int Layer = 0;
  QString Caption;
  QList<int> Tiles;  // indexes into the tile list of the page's kind
};

class TConnectionPanel {
 public:
  // Live or Take may be null (no book): tiles stay unknown and nothing is
  // sent.
  TConnectionPanel(TdmLVCStatus* live, TLogicTake* take);

  // The pages and tiles of the definition (BuildTiles without the
  // widgets): both selections cleared; line rows beyond rows x tiles per
  // row get no tile; a layer without lines gives an empty page.
  void Build(const TPanelDefinition& definition);
  void Clear();
  // Every crosspoint of the live model: CrosspointChanged and
  // ProtectChanged.
  void LoadCrosspoints();
  // The live model's notifications; the output tiles that changed are
  // reported through OutputChanged.
  void CrosspointChanged(int inputHw, int outputHw, bool connected);
  void ProtectChanged(int inputHw, int outputHw, int protectPriority);

  // A click on a tile toggles it; another tile of the kind loses its
  // selection. Unknown tiles cannot be selected.
  void ClickInput(int index);
  void ClickOutput(int index);

  // The take of the selected pair (TLogicTake with the panel's rules).
  // Nothing without both selections (Stopped). Both selections are
  // cleared whatever the take came to, except when the link is down
  // (NotConnected): nothing was tried, and the choice stays for the next
  // try.
  TTakeResult Take(int userPriority, TTakeOptions options, const TCrosspointInfo& info);
  // ReleaseLines: Input -1 takes the selected input tile's line, else the
  // one input of the selected output tile's entries. Stopped when no pair
  // is known. Unknown tiles send nothing. The selections go as with Take.
  TTakeResult Release(int input, int userPriority, TTakeOptions options);
  // What the operator must still choose before a take or a release of the
  // selected tiles can go, said as the panel's message; empty when the
  // pair is known, and for a release of an output alone whose inputs are
  // not exactly one (nothing happens). Asked before the press, it names
  // what the press leaves chosen: a take keeps its tiles, a release
  // without an output keeps none.
  QString TakeMissing() const;
  QString ReleaseMissing() const;

  std::vector<TPanelTile> Inputs;
  std::vector<TPanelTile> Outputs;
  QList<TPanelPage> InputPages;
  QList<TPanelPage> OutputPages;
  int SelectedInput = -1;
  int SelectedOutput = -1;

  // An output tile's entries or a tile's selection changed (its index,
  // and whether it is an output tile).
  std::function<void(int index, bool output)> TileChanged;

 private:
  void Select(std::vector<TPanelTile>& tiles, int& selected, int index, bool output);
  void Deselect(std::vector<TPanelTile>& tiles, int& selected, bool output);
  int FirstInputTile(int hw) const;
  template <class Apply>
  void ForOutputs(int outputHw, Apply apply);

  TdmLVCStatus* live_;
  TLogicTake* take_;
  std::unordered_multimap<int, int> outputsByHw_;
  std::unordered_map<int, int> inputsByHw_;  // the first tile of each line
};

// A tile (TFrInLine for inputs, TfrOutLine for outputs): a border that
// shows the selection, a gradient panel with the line's name, and for an
// output the connected input and the padlock. Painted, no child widgets.
class TPanelTileWidget : public QWidget {
  Q_OBJECT
 public:
  TPanelTileWidget(TConnectionPanel& panel, int index, bool output, QWidget* parent);

  // Sizing to H x W against the minimum (the definition's tile size): an
  // input tile takes only a dimension at least its minimum, an output tile
  // is raised to its minimum.
  void SizeTo(int h, int w);
  void SetMinimum(int h, int w) {
    minHeight_ = h;
    minWidth_ = w;
  }
  int Index() const { return index_; }
  bool IsOutput() const { return output_; }

  // The output tile's name was double-clicked (the read-only list).
  std::function<void(int index)> NameDoubleClicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TConnectionPanel& panel_;
  int index_;
  bool output_;
  int minHeight_ = 70;
  int minWidth_ = 125;
};

class TfmLVCConnectionPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCConnectionPanel(TLvcSession& session, QWidget* parent = nullptr);
  ~TfmLVCConnectionPanel() override;

  // Loads the definition from a saved view's stream and builds; false for
  // a stream that cannot be read (the panel then stays empty).
  bool LoadView(const QByteArray& stream);
  QByteArray GetViewStream() const { return Definition.Stream(); }
  // Rebuilds the pages and tiles from Definition, then the crosspoints and
  // the arrangement.
  void Rebuild();
  void ArrangeTiles();

  // The buttons.
  void sbLogicLineConnectClick();
  void sbLogicLineDisConnectClick();
  void sbDisconnectClick();
  void Customize1Click();
  void RenameView1Click();

  // The "Disconnect Lines" dialog for an output tile: true when confirmed,
  // with the chosen input and the "Unprotect" state. Replaceable by tests.
  std::function<bool(const TPanelTile& tile, bool actionsAllowed, int& input, bool& unprotect)> ShowDisconnectDialog;
  // The customisation dialog on the definition: true when confirmed.
  std::function<bool(TPanelDefinition& definition)> ShowCustomize;
  // The logged-on user's operate priority (the live model's when unbound).
  std::function<int()> UserPriority;

  TPanelDefinition Definition;
  TConnectionPanel Panel;
  QPushButton* btCustom = nullptr;
  QToolButton* ckProtect = nullptr;
  QToolButton* ckUnprotect = nullptr;
  QToolButton* ckOverride = nullptr;
  QPushButton* sbLogicLineConnect = nullptr;
  QPushButton* sbLogicLineDisConnect = nullptr;
  QPushButton* sbDisconnect = nullptr;
  QComboBox* cbTypeConn = nullptr;
  QComboBox* cbColorConn = nullptr;
  QPlainTextEdit* MemoConn = nullptr;
  // Why the last take or release was not carried out (empty when it was).
  QLabel* lbMessage = nullptr;
  QTabWidget* PgCntrlInput = nullptr;
  QTabWidget* PgCntrlOutput = nullptr;
  QMenu* popCustom = nullptr;
  QList<TPanelTileWidget*> InputTiles;
  QList<TPanelTileWidget*> OutputTiles;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildTiles();
  void ClearPanel();
  // A minimum height that shows a row of tiles on each side; the window
  // grows to it.
  void FitTiles();
  void FillConnectionTypes();
  void ResetConnectionOptions();
  TTakeOptions Options() const;
  void ShowRefusal(TTakeResult result) const;

  TLvcSession& session_;
};

// The kind of window of style 9 for the main window.
class TConnectionPanelKind : public TViewFormKind {
 public:
  int Style() const override { return 9; }
  QString Name() const override { return QStringLiteral("fmLVCConnectionPanel"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
  bool LoadView(QWidget* window, const TViewForm& row) override;
  void SaveView(QWidget* window, TViewForm& row) override;
};

}  // namespace talmaro
