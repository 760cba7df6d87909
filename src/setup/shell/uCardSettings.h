#pragma once
// "Setup Board": the modal editor of the settings of one card of a frame.
// One page per card family, chosen by the card's model; each page edits the
// card's kernel settings row (or, on the line cards, one row per line) and
// has the kernel lay out the card's lines again where its settings say how
// many there are. The rules live in CardSettingsRules.h.

#include <QDialog>
#include <QGroupBox>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "setup/shell/CardSettingsRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;

namespace talmaro {

class TKernelDataSet;
class TSetupSession;

// A group of exclusive choices, as the pages show their coded settings.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  // The items top to bottom, in Columns columns filled one after another.
  TRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr, int columns = 1);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int Count() const;

 Q_SIGNALS:
  void Clicked(int index);

 private:
  QButtonGroup* buttons_;
};

class TfmSpecialBoards : public QDialog {
  Q_OBJECT
 public:
  // As the satellite dialogs open it: no DSP page, no backup flag.
  static TfmSpecialBoards* CreateForBoard(TSetupSession& session, QWidget* owner, int idBoard, int boardModel,
                                          const QString& boardText, int rackSlot);
  // As the hardware tree opens it on a card of frame IdRack.
  static TfmSpecialBoards* CreateForFrameBoard(TSetupSession& session, QWidget* owner, int idRack, int idBoard,
                                               int boardModel, const QString& boardText, int rackSlot, bool backup);
  ~TfmSpecialBoards() override;

  bool Changed() const { return changed_; }
  bool HasPage() const { return hasPage_; }
  TBoardPage Page() const { return page_; }
  int IdBoard() const { return idBoard_; }

  // The result is OK when something was saved, whatever ends the dialog.
  void done(int result) override;

  // ---- frame ----
  QLabel* lbBoard;
  QLabel* lbFrame;
  QToolButton* sbClose;
  QStackedWidget* pcBoards;

  // ---- line pages (QX401, QX402, QX403) ----
  QTableView* gdQX401;
  QPushButton* sbEditQX401;
  QWidget* pnEditQX401;
  QLabel* lbLineQX401;
  QLabel* lbStyleQX401;
  QLabel* lbGainQX401;
  QSpinBox* seGainQX401;
  QCheckBox* cbPhaseQX401;
  QPushButton* biOkQX401;
  QPushButton* biCancelQX401;

  QTableView* gdQX402;
  QPushButton* sbEditQX402;
  QWidget* pnEditQX402;
  QLabel* lbLineQX402;
  QLabel* lbStyleQX402;
  QCheckBox* cbPhaseQX402;
  TRadioGroup* rgFrequency;
  QPushButton* biOkQX402;
  QPushButton* biCancelQX402;

  QTableView* gdQX403;
  QPushButton* sbEditQX403;
  QWidget* pnEditQX403;
  QLabel* lbLineQX403;
  QLabel* lbStyleQX403;
  QSpinBox* seGainQX403;
  QCheckBox* cbPhaseQX403;
  QCheckBox* cbPhantom;
  TRadioGroup* rgMicType;
  QPushButton* btOkQX403;
  QPushButton* btCancelQX403;

  // ---- DSP card ----
  QLabel* lbWorkMode;
  QLabel* lbVUCapacity;
  QPushButton* btBackUP;
  QPushButton* ColorSpeedButton2;
  QPushButton* btVU;
  QPushButton* btCodec;
  QPushButton* btProcesses;
  QLabel* lbProcesses;

  // ---- MADI ----
  QCheckBox* cbInterMadi1;
  QCheckBox* cbInterMadi2;
  TRadioGroup* rgHardware1;
  TRadioGroup* rgHardware2;
  TRadioGroup* rgMadiWorkMode;
  TRadioGroup* rgMadiFrequency;
  QSpinBox* seSynchMadi;
  QCheckBox* cbBackupMode;
  QCheckBox* cbTransportMode;
  QCheckBox* cbSatelliteMode;
  QCheckBox* cbSendReturn;
  QCheckBox* cbTransportRouter;
  QLabel* lbTransportRouter;
  QCheckBox* cbRemoteSync;
  QCheckBox* cbNoPattern;
  QCheckBox* cbAutoBackupMadi;
  QSpinBox* sePartnerMadi;
  QGroupBox* gbEthernet;
  QSpinBox* seBandwidth1;
  QLabel* lbBandwidth2;
  QSpinBox* seBandwidth2;
  QPushButton* btAdvanced;
  QGroupBox* gbChannels;
  QSpinBox* seChannels1;
  QLabel* lbChannels2;
  QSpinBox* seChannels2;
  QPushButton* btSaveChannels;
  QPushButton* btOKQXMADI;
  QPushButton* btCancelQXMADI;

  // ---- QX413, QX414 ----
  QCheckBox* cbTransportMode413;
  QSpinBox* seSynch413;
  QCheckBox* cbPattern413;
  QCheckBox* cbTransportRouter413;
  QLabel* lbTransportRouter413;
  QCheckBox* cbRemoteSync413;
  QSpinBox* seChannels413;
  QLabel* lbBandwidth413;
  QSpinBox* seBandwidth413;
  QCheckBox* cbAutoBackup413;
  QSpinBox* sePartner413;
  QPushButton* btOkQX413;
  QPushButton* btCancelQX413;

  QCheckBox* cbTransportMode414;
  QSpinBox* seSynch414;
  QSpinBox* seChannels414;
  QCheckBox* cbAutoBackup414;
  QSpinBox* sePartner414;
  QPushButton* btOkQX414;
  QPushButton* btCancelQX414;

  // ---- router card ----
  QTableView* gdQXRVLN;
  QWidget* pnButtonsRVLN;
  QPushButton* btEditInterface;
  QPushButton* btAddInterface;
  QPushButton* btDeleteInterface;
  QWidget* pnEditRVLN;
  QSpinBox* seInterface;
  QSpinBox* seChannelsRVLN;
  QPushButton* btOkRVLN;
  QPushButton* btCancelRVLN;

  // ---- multiplexer ----
  QSpinBox* seInChannels;
  QSpinBox* seOutChannels;
  TRadioGroup* rgLinkType;
  TRadioGroup* rgFraming;
  TRadioGroup* rgCable;
  TRadioGroup* rgComms;
  TRadioGroup* rgImpedance;
  TRadioGroup* rgDistance;
  QCheckBox* cbCRC4;
  QLabel* lbThreshold;
  QToolButton* sbThresholdDown;
  QToolButton* sbThresholdUp;
  QSpinBox* seMaxBandwidth415;
  QComboBox* cbQX416Link;
  QSpinBox* seSynch415;
  QCheckBox* cbAutoBackup415;
  QSpinBox* sePartner415;
  QPushButton* btOkQX415;
  QPushButton* btCancelQX415;

  // ---- Ethernet ----
  QTabWidget* tsQX416;
  QSpinBox* seMaxBandwidth416;
  QCheckBox* cbAddress416;
  QLineEdit* edMac416;
  QCheckBox* cbMcfilter;
  QLineEdit* edHash;
  QCheckBox* cbBroadcast;
  QCheckBox* cbArp;
  QCheckBox* cbEmw;
  QCheckBox* cbIpv6;
  QCheckBox* cbIpv4;
  QCheckBox* cbIeee;
  QCheckBox* cbPromiscue;
  QCheckBox* cbPeth;
  QSpinBox* seMsb;
  QSpinBox* seLsb;
  QComboBox* cbSpeedDuplex;
  QPushButton* btOkQX416;
  QPushButton* btCancelQX416;
  QTableView* gdMAC;
  QPushButton* btAddFilter;
  QPushButton* btDeleteFilter;
  QWidget* pnFilter;
  QLineEdit* edFilterMac;
  TRadioGroup* rgFilterType;
  QPushButton* btOkFilter;
  QPushButton* btCancelFilter;
  QPushButton* btCloseFilters;

  // ---- control unit, IP and VoIP cards ----
  TRadioGroup* rgCU1;
  TRadioGroup* rgCU2;
  TRadioGroup* rgCU1Power;
  TRadioGroup* rgCU2Power;
  QSpinBox* seMessages;
  QCheckBox* cbAutoBackup417;
  QSpinBox* sePartner417;
  QPushButton* btOkQX417;
  QPushButton* btCancelQX417;

  QLineEdit* edIP418;
  QCheckBox* cbAddress418;
  QLineEdit* edMac418;
  QPushButton* btOkQX418;
  QPushButton* btCancelQX418;

  QLineEdit* edIP419;
  QLineEdit* edMask419;
  QLineEdit* edGateway419;
  QLineEdit* edLogIP419;
  QCheckBox* cbAddress419;
  QLineEdit* edMac419;
  QComboBox* cbSpeed419;
  QSpinBox* seChannels419;
  QPushButton* btOkQX419;
  QPushButton* btCancelQX419;

  // The remembered receive threshold code of the multiplexer page.
  int ThresholdCode() const { return threshold_; }

 private:
  TfmSpecialBoards(TSetupSession& session, QWidget* owner, int idRack, int idBoard, int boardModel,
                   const QString& boardText, int rackSlot, bool backup, bool fromFrame);

  // One line page's controls and what differs between the three.
  struct TLinePage {
    TBoardPage Page = TBoardPage::None;
    QTableView* Grid = nullptr;
    QPushButton* Edit = nullptr;
    QWidget* Panel = nullptr;
    QLabel* LineNumber = nullptr;
    QLabel* Style = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    std::function<void()> Fill;   // row -> panel
    std::function<void()> Write;  // panel -> row
    std::function<void()> AfterPost;
  };

  void AddPage(TBoardPage page, QWidget* widget);
  // A spin edit of the pages; ButtonsOnly: changed by its arrows alone.
  static QSpinBox* Spin(QWidget* parent, int min, int max, int step = 1, bool buttonsOnly = false);
  // OK and Cancel at the foot of a page.
  static QHBoxLayout* OkCancel(QPushButton*& ok, QPushButton*& cancel, QWidget* parent);
  // " Autobackup": "Enabled" and the partner slot (1..21).
  static QGroupBox* AutoBackupGroup(QCheckBox*& enabled, QSpinBox*& partner, const QString& partnerCaption,
                                    QWidget* parent);
  // A spin edit that writes straight into the settings row.
  QSpinBox* BoundSpin(QSpinBox* spin, const QString& column);
  QSqlDatabase Kernel() const;
  // Runs a handler; a database error is logged and shown, the editor stays.
  void Guard(const std::function<void()>& handler);
  QCheckBox* Bound(QCheckBox* box, const QString& column);
  void FillBound();

  void BuildLinePages();
  void BuildDspPage();
  void BuildMadiPages();
  void BuildNetPages();
  QWidget* LinePageWidget(TLinePage& page);

  void OpenPage(bool fromFrame);
  // Sizes the window to the page shown, inside the screen.
  void FitToPage();
  // The page's parts shown with the window settle its size: it opens at it.
  void showEvent(QShowEvent* event) override;
  void OpenLinePage(TLinePage& page);
  void LineEdit(TLinePage& page);
  void LineOk(TLinePage& page);
  void LineCancel(TLinePage& page);
  void ConfigureLineGrid(TLinePage& page);
  TLinePage* CurrentLinePage();

  void ShowVUCapacity();
  void ShowDspWorkMode();
  void SetDspWorkModeClick(int mode);

  void LoadMadiPage();
  void MadiBackupModeClicked();
  void MadiChannels1Changed();
  void MadiAutoBackupClicked();
  void MadiSaveChannels();
  void MadiOk();
  void LoadQX413Page();
  void QX413Ok();
  void LoadQX414Page();
  void QX414Ok();
  void OpenRouterList();
  void RouterListChanged();
  void RouterAdd();
  void RouterEdit();
  void RouterOk();
  void RouterDelete();
  void RouterCancel();

  void LoadQX415Page();
  void FillQX416LinkList();
  void ApplyLinkTypeRule();
  void StepThreshold(int step);
  void QX415Ok();
  void LoadQX416Page();
  void OpenMacList();
  void QX416Ok();
  void AddFilterClick();
  void FilterOk();
  void DeleteFilterClick();
  void LoadQX417Page();
  void QX417Ok();
  void LoadQX418Page();
  void QX418Ok();
  void LoadQX419Page();
  void QX419Ok();
  void CancelRowAndClose();

  TSetupSession& session_;
  int idRack_ = 0;
  int idBoard_ = 0;
  int boardModel_ = 0;
  int rackSlot_ = 0;
  QString boardText_;
  bool backup_ = false;
  bool fromFrame_ = false;
  bool changed_ = false;
  bool hasPage_ = true;
  TBoardPage page_ = TBoardPage::None;

  TLinePage qx401_, qx402_, qx403_;
  std::unique_ptr<TKernelDataSet> lineList_;
  std::unique_ptr<TKernelDataSet> routerList_;
  std::unique_ptr<TKernelDataSet> macList_;
  // The settings row of the page, or the line being edited.
  TCardRow row_;
  TCardRow lineRow_;
  std::vector<std::pair<QCheckBox*, QString>> bound_;
  bool filling_ = false;
  int lineIOType_ = 0;  // of the line being edited

  // MADI page: the layout and channel counts it opened with.
  TMadiLayout madiOpened_;
  int madiChannels1_ = 0;
  int madiChannels2_ = 0;
  // Router page: a row is being added (not edited).
  bool routerAdding_ = false;
  int threshold_ = 0;
  std::vector<QWidget*> pages_;
};

}  // namespace talmaro
