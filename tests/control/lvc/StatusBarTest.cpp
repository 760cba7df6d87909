// The main window's status bar: what each panel shows for the link, the
// user and the configuration warning; only the warning panel stretches; the
// receive lamp goes out 500 ms after the first line of a burst; the alarm
// lamp blinks while alarms are on and stops cleared; the lamp raised under
// the mouse answers a click, nothing else does; each refusal flashes and
// counts, a long one is drawn cut with "..." and its tool tip has it whole;
// the DSP load gauges and their hints.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <climits>

#include "control/lvc/LVCStatusBar.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

// A paint device that keeps the texts painted on it, with where each began.
class TTextRecorder : public QPaintDevice {
 public:
  struct TText {
    QString Text;
    QPointF At;
  };
  explicit TTextRecorder(QSize size) : engine_(texts_), size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  QList<TText> Texts() const { return texts_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  class TEngine : public QPaintEngine {
   public:
    explicit TEngine(QList<TText>& texts) : QPaintEngine(AllFeatures), texts_(texts) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      texts_ << TText{item.text(), painter()->transform().map(at)};
    }
    Type type() const override { return User; }

   private:
    QList<TText>& texts_;
  };

  QList<TText> texts_;
  mutable TEngine engine_;
  QSize size_;
};

TEST(StatusBarModel, LinkPanelByStateAndOfflineMode) {
  struct Case {
    bool offline;
    int state;
    const char* text;
    QColor background;
    QColor textColour;
  };
  const Case cases[] = {
      {false, lsNotConnected, "NOT CONNECTED", Qt::red, Qt::white},
      {false, lsConnected, "CONNECTED", QColor(0, 128, 0), Qt::white},
      {false, lsConnecting, "CONNECTING...", Qt::blue, Qt::white},
      // Offline the panel says DEMO whatever the state holds.
      {true, lsNotConnected, "DEMO", Qt::yellow, Qt::black},
      {true, lsConnected, "DEMO", Qt::yellow, Qt::black},
      {true, lsConnecting, "DEMO", Qt::yellow, Qt::black},
  };
  for (const Case& c : cases) {
    TLVCStatusBarModel model;
    model.SetOfflineMode(c.offline);
    model.SetLinkState(c.state);
    const TStatusPanelLook look = model.Look(spLinkState, kNow);
    EXPECT_EQ(look.Text, QString::fromLatin1(c.text)) << c.state << c.offline;
    EXPECT_EQ(look.Background, c.background) << c.text;
    EXPECT_EQ(look.TextColor, c.textColour) << c.text;
    EXPECT_TRUE(look.Bold);
    EXPECT_TRUE(look.Centred);
  }
}

TEST(StatusBarModel, UnknownLinkStatesLeaveTheState) {
  TLVCStatusBarModel model;
  QSignalSpy changed(&model, &TLVCStatusBarModel::LinkStateChanged);
  model.SetLinkState(lsConnecting);
  for (int bad : {-1, 3, 99}) model.SetLinkState(bad);
  EXPECT_EQ(model.LinkState(), lsConnecting);
  EXPECT_EQ(changed.count(), 1);
}

TEST(StatusBarModel, UserHostClockAndConfigurationPanels) {
  TLVCStatusBarModel model;
  TStatusPanelLook user = model.Look(spUser, kNow);
  EXPECT_EQ(user.Text, QStringLiteral("Not logged"));
  EXPECT_EQ(user.Background, Qt::red);
  model.SetUserName(QStringLiteral("demo"));
  user = model.Look(spUser, kNow);
  EXPECT_EQ(user.Text, QStringLiteral("demo"));
  EXPECT_EQ(user.Background, QColor(0, 128, 0));
  EXPECT_EQ(user.TextColor, Qt::white);
  EXPECT_EQ(user.TextLeft, 22);

  model.SetHost(QStringLiteral("10.0.0.1"));
  EXPECT_EQ(model.Look(spHost, kNow).Text, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(model.Look(spHost, kNow).Background, Qt::white);

  const TStatusPanelLook clock = model.Look(spClock, kNow);
  EXPECT_TRUE(clock.Text.endsWith(QStringLiteral(" 14:07:09"))) << clock.Text.toStdString();
  EXPECT_EQ(clock.Background, QColor(0xAF, 0xD5, 0xDC));

  EXPECT_TRUE(model.Look(spConfigChanged, kNow).Text.isEmpty());
  model.ShowConfigChanged();
  const TStatusPanelLook config = model.Look(spConfigChanged, kNow);
  EXPECT_EQ(config.Text, QStringLiteral("CONFIG. CHANGED. RELOAD LVC."));
  EXPECT_EQ(config.Background, Qt::red);
  EXPECT_EQ(config.TextColor, Qt::white);
}

// Each refusal is seen as new: the panel flashes, the same refusal again
// counts up; a message of its own starts the count afresh; clearing ends
// both. The panel shows a brief form where one was given, the message
// stays whole (the panel's tool tip).
TEST(StatusBarModel, EachRefusalIsVisiblyNew) {
  TLVCStatusBarModel model;
  const QString why = QStringLiteral("The controller is not connected: nothing was sent.");
  const QString brief = QStringLiteral("Link down: not sent");
  struct Step {
    const char* what;
    QString text;
    QString brief;
    QString shown;
    int repeats;
  };
  const Step steps[] = {
      {"first refusal", why, brief, brief, 1},
      {"the same again", why, brief, brief + QStringLiteral(" (×2)"), 2},
      {"and again", why, brief, brief + QStringLiteral(" (×3)"), 3},
      {"another reason", QStringLiteral("Salvo refused"), {}, QStringLiteral("Salvo refused"), 1},
      {"the first reason anew", why, brief, brief, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    QSignalSpy changed(&model, &TLVCStatusBarModel::PanelChanged);
    model.ShowMessage(step.text, step.brief);
    EXPECT_EQ(model.Message(), step.text);
    EXPECT_EQ(model.ShownMessage(), step.shown);
    EXPECT_EQ(model.MessageRepeats(), step.repeats);
    EXPECT_TRUE(model.MessageFlashing());
    EXPECT_GE(changed.count(), 1) << "painted again, even for the same text";
    const TStatusPanelLook flash = model.Look(spConfigChanged, kNow);
    EXPECT_EQ(flash.Text, step.shown);
    EXPECT_EQ(flash.TextColor, Qt::white);
    EXPECT_EQ(flash.Background, Qt::darkRed);
    // The flash ends on its own; the message stays.
    ASSERT_TRUE(WaitUntil([&] { return !model.MessageFlashing(); }, 3000));
    const TStatusPanelLook steady = model.Look(spConfigChanged, kNow);
    EXPECT_EQ(steady.Text, step.shown);
    EXPECT_EQ(steady.TextColor, Qt::darkRed);
    EXPECT_FALSE(steady.Background.isValid());
  }
  model.ShowMessage(QString());
  EXPECT_TRUE(model.ShownMessage().isEmpty());
  EXPECT_EQ(model.MessageRepeats(), 0);
  EXPECT_FALSE(model.MessageFlashing());
  EXPECT_TRUE(model.Look(spConfigChanged, kNow).Text.isEmpty());
  // The configuration warning still comes first.
  model.ShowMessage(why, brief);
  model.ShowConfigChanged();
  EXPECT_EQ(model.Look(spConfigChanged, kNow).Text, QStringLiteral("CONFIG. CHANGED. RELOAD LVC."));
}

TEST(StatusBar, OnlyTheWarningPanelChangesWidthOnResize) {
  TLVCStatusBarModel model;
  TLVCStatusBar bar(model);
  bar.resize(1400, 20);
  QList<int> before;
  for (int i = 0; i < spPanelCount; ++i) before << bar.PanelRect(i).width();
  bar.resize(1600, 20);
  for (int i = 0; i < spPanelCount; ++i) {
    if (i == spConfigChanged)
      EXPECT_EQ(bar.PanelRect(i).width(), before[i] + 200);
    else
      EXPECT_EQ(bar.PanelRect(i).width(), before[i]) << i;
  }
  EXPECT_EQ(before[spConfigChanged], 1400 - (225 + 110 + 125 + 20 * 3 + 120 + 40 + 40 + 20));
  // A bar narrower than the fixed panels leaves the warning no room.
  EXPECT_EQ(TLVCStatusBarModel::StretchWidth(300), 0);
}

TEST(StatusBarModel, ReceiveLampGoesOutHalfASecondAfterTheFirstLineOfABurst) {
  TLVCStatusBarModel model;
  model.SetLinkState(lsConnecting);
  QElapsedTimer clock;
  clock.start();
  model.ShowRxActivity();
  // The first line ends the connecting state.
  EXPECT_EQ(model.LinkState(), lsConnected);
  EXPECT_TRUE(model.RxLamp());
  // Lines keep coming every 100 ms: the lamp still goes out after 500 ms.
  QTimer burst;
  QObject::connect(&burst, &QTimer::timeout, &model, [&] {
    if (model.RxLamp()) model.ShowRxActivity();
  });
  burst.start(100);
  ASSERT_TRUE(WaitUntil([&] { return !model.RxLamp(); }, 3000));
  const qint64 out = clock.elapsed();
  EXPECT_GE(out, 450);
  EXPECT_LT(out, 1000);
  burst.stop();
  // The next line lights it again.
  model.ShowRxActivity();
  EXPECT_TRUE(model.RxLamp());
  EXPECT_TRUE(model.tiClearIn()->isActive());
}

TEST(StatusBarModel, SendAndKeyLampsGoOutOnTheirTimers) {
  TLVCStatusBarModel model;
  model.ShowTxActivity();
  model.ShowKeyActivity();
  EXPECT_TRUE(model.TxLamp());
  EXPECT_TRUE(model.KeyLamp());
  EXPECT_EQ(model.tiKey()->interval(), 200);
  EXPECT_EQ(model.tiClearOut()->interval(), 500);
  ASSERT_TRUE(WaitUntil([&] { return !model.KeyLamp(); }, 2000));
  EXPECT_TRUE(model.TxLamp()) << "the key lamp's 200 ms end first";
  ASSERT_TRUE(WaitUntil([&] { return !model.TxLamp(); }, 2000));
  EXPECT_FALSE(model.tiKey()->isActive());
  EXPECT_FALSE(model.tiClearOut()->isActive());
}

TEST(StatusBarModel, AlarmLampBlinksWhileActiveAndStopsCleared) {
  TLVCStatusBarModel model;
  EXPECT_FALSE(model.Look(spAlarm, kNow).Background.isValid());
  model.SetAlarmActive(true);
  EXPECT_TRUE(model.tiAlarm()->isActive());
  EXPECT_EQ(model.tiAlarm()->interval(), 500);
  EXPECT_FALSE(model.AlarmBlink());
  QList<bool> seen;
  QObject::connect(&model, &TLVCStatusBarModel::PanelChanged, &model, [&](int panel) {
    if (panel == spAlarm) seen << model.AlarmBlink();
  });
  ASSERT_TRUE(WaitUntil([&] { return seen.size() >= 3; }, 3000));
  EXPECT_EQ(seen.mid(0, 3), (QList<bool>{true, false, true}));
  // Red while on.
  while (!model.AlarmBlink()) QCoreApplication::processEvents();
  EXPECT_EQ(model.Look(spAlarm, kNow).Background, Qt::red);
  EXPECT_EQ(model.Look(spAlarm, kNow).Picture, TStatusPicture::Alarm);

  model.SetAlarmActive(false);
  EXPECT_FALSE(model.tiAlarm()->isActive());
  EXPECT_FALSE(model.AlarmBlink());
  EXPECT_FALSE(model.Look(spAlarm, kNow).Background.isValid()) << "the bar's own colour";
  EXPECT_EQ(model.Look(spAlarm, kNow).Picture, TStatusPicture::None);
}

TEST(StatusBar, RaisedAlarmLampAnswersAClickNothingElseDoes) {
  TLVCStatusBarModel model;
  TLVCStatusBar bar(model);
  bar.resize(1400, 20);
  QSignalSpy requested(&bar, &TLVCStatusBar::AlarmViewRequested);
  const QPoint onLamp = bar.PanelRect(spAlarm).center();
  const QPoint elsewhere = bar.PanelRect(spHost).center();

  // No alarm: hovering the lamp raises nothing.
  bar.StatusBarMouseMove(onLamp);
  EXPECT_FALSE(model.AlarmRaised());
  bar.StatusBarClick();
  EXPECT_EQ(requested.count(), 0);

  model.SetAlarmActive(true);
  bar.StatusBarMouseMove(elsewhere);
  bar.StatusBarClick();
  EXPECT_EQ(requested.count(), 0) << "a click outside the raised lamp does nothing";
  bar.StatusBarMouseMove(onLamp);
  EXPECT_TRUE(model.AlarmRaised());
  EXPECT_EQ(bar.cursor().shape(), Qt::PointingHandCursor);
  bar.StatusBarClick();
  EXPECT_EQ(requested.count(), 1);
  EXPECT_FALSE(model.AlarmRaised());

  // The mouse leaving the lamp elsewhere in the program lowers it, but
  // only when it left it both across and up and down.
  bar.StatusBarMouseMove(onLamp);
  const QRect lamp = bar.PanelRect(spAlarm);
  bar.AppMouseMove(bar.mapToGlobal(QPoint(lamp.left() - 30, lamp.center().y())));
  EXPECT_TRUE(model.AlarmRaised());
  bar.AppMouseMove(bar.mapToGlobal(QPoint(lamp.left() - 30, lamp.bottom() + 40)));
  EXPECT_FALSE(model.AlarmRaised());
}

// A refusal longer than its panel is drawn cut, ending in "...", within the
// panel; a short one whole. Its tool tip holds it whole, over its panel
// only, and only while the panel shows it.
TEST(StatusBar, ALongMessageIsDrawnCutAndItsToolTipHasItWhole) {
  TLVCStatusBarModel model;
  TLVCStatusBar bar(model);
  bar.resize(1100, 20);
  bar.show();
  const QRect panel = bar.PanelRect(spConfigChanged);
  const QString brief = QStringLiteral("Link down: not sent");
  const QString whole = QStringLiteral(
      "The controller is not connected: the take of \"Studio 1 Main Program\" to "
      "\"Transmitter Feed Left\" was not sent, and neither was any later command");
  ASSERT_GT(bar.fontMetrics().horizontalAdvance(whole), panel.width()) << "longer than its panel";
  const struct {
    const char* what;
    QString text;
    QString brief;
    bool cut;
  } cases[] = {{"a brief form that fits", whole, brief, false}, {"a long text alone", whole, QString(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model.ShowMessage(QString());
    model.ShowMessage(c.text, c.brief);
    TTextRecorder recorder(bar.size());
    bar.render(&recorder);
    QStringList inPanel;
    for (const TTextRecorder::TText& t : recorder.Texts())
      if (panel.contains(t.At.toPoint())) inPanel << t.Text;
    ASSERT_EQ(inPanel.size(), 1) << inPanel.join('|').toStdString();
    const QString drawn = inPanel.first();
    if (c.cut) {
      const bool ellipsis = drawn.endsWith(QChar(0x2026));
      ASSERT_TRUE(ellipsis || drawn.endsWith(QStringLiteral("..."))) << drawn.toStdString();
      const QString kept = drawn.chopped(ellipsis ? 1 : 3);
      EXPECT_FALSE(kept.isEmpty());
      EXPECT_TRUE(whole.startsWith(kept)) << drawn.toStdString();
      QFont bold = bar.font();
      bold.setBold(true);
      EXPECT_LE(QFontMetrics(bold).horizontalAdvance(drawn), panel.width());
    } else {
      EXPECT_EQ(drawn, c.brief);
    }

    // The tool tip over the panel holds the message whole.
    QHelpEvent over(QEvent::ToolTip, panel.center(), bar.mapToGlobal(panel.center()));
    QCoreApplication::sendEvent(&bar, &over);
    EXPECT_EQ(QToolTip::text(), c.text);
    // Over another panel there is none.
    const QPoint host = bar.PanelRect(spHost).center();
    QHelpEvent elsewhere(QEvent::ToolTip, host, bar.mapToGlobal(host));
    QCoreApplication::sendEvent(&bar, &elsewhere);
    EXPECT_TRUE(WaitUntil([] { return QToolTip::text().isEmpty(); }));
  }
  // While the configuration warning fills the panel, the message's tool tip
  // does not show.
  model.ShowConfigChanged();
  QHelpEvent over(QEvent::ToolTip, panel.center(), bar.mapToGlobal(panel.center()));
  QCoreApplication::sendEvent(&bar, &over);
  EXPECT_TRUE(WaitUntil([] { return QToolTip::text().isEmpty(); }));
}

TEST(DspLoad, GaugesWarningsAndHints) {
  TLVCDspLoadState state;
  const std::vector<int> cards{22, 25};
  struct Case {
    int kind;
    int gauge;
    int load;
    bool warning;
  };
  const Case cases[] = {{0, 0, 40, false}, {1, 1, 0, true}, {2, 2, 101, true}, {3, 3, 100, false}, {5, 4, 1, false}};
  for (const Case& c : cases) {
    state.DspLoadChanged(c.kind, c.load, &cards);
    const TDspGauge& g = state.Gauges[static_cast<size_t>(c.gauge)];
    EXPECT_EQ(g.Position, c.load);
    EXPECT_EQ(g.Warning, c.warning) << c.kind << " " << c.load;
    EXPECT_EQ(g.Hint, QStringLiteral("DSP Board List:  [F-3] [F-6]"));
  }
  EXPECT_EQ(state.Gauges[4].Caption, QStringLiteral("Codec"));
  state.DspLoadChanged(0, 50, nullptr);
  EXPECT_EQ(state.Gauges[0].Hint, QStringLiteral("NO DSP boards"));
  const std::vector<int> none;
  state.DspLoadChanged(1, 50, &none);
  EXPECT_EQ(state.Gauges[1].Hint, QStringLiteral("NO DSP boards"));

  // Kind 4: the backup group.
  state.DspLoadChanged(4, 1, &cards);
  EXPECT_TRUE(state.BackupReady);
  EXPECT_FALSE(state.NoBackupShown);
  EXPECT_EQ(state.BackupCount, 2);
  EXPECT_EQ(state.BackupText, QStringLiteral("DSP\u00B4s ready for Backup"));
  state.DspLoadChanged(4, 0, &none);
  EXPECT_FALSE(state.BackupReady);
  EXPECT_TRUE(state.NoBackupShown);
  EXPECT_EQ(state.BackupCount, 0);
  EXPECT_EQ(state.BackupText, QStringLiteral("There is no DSP board for backup"));
  // Other kinds change nothing.
  const auto before = state.Gauges;
  state.DspLoadChanged(6, 77, &cards);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(state.Gauges[i].Position, before[i].Position);
}

}  // namespace
}  // namespace talmaro::test
