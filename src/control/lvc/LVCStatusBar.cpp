/*
 * Keeps what the operator's status bar shows, paints it, and does the same for a panel of DSP load
 * gauges. Setters and timers change the bar's model, which emits PanelChanged with a panel number,
 * or -1 for the whole bar; the widget answers with a repaint that asks Look() how the panels
 * appear. Mouse movement flows back into the model as the raised state of the alarm panel, and a
 * click while it is raised requests the alarm view. The gauges work without signals:
 * DspLoadChanged() fills a plain state object, and Refresh() has it painted.
 */
#include "control/lvc/LVCStatusBar.h"

#include <QCursor>
#include <QDateTime>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include "common/SettingsKeys.h"
#include "common/SettingsWatch.h"
#include "common/udmResources.h"

namespace talmaro {

namespace {

// Pixel widths indexed by panel number, so their order must follow the panel enumeration. In the
// bar's layout the entry of spConfigChanged gives way to the stretched width; it still counts in
// sizeHint().
constexpr std::array<int, spPanelCount> kWidths = {225, 200, 110, 125, 20, 20, 20, 120, 40, 40, 20};
constexpr int kBarHeight = 20;

// Colours of the bar, as the operators know them.
const QColor kClockColour(0xAF, 0xD5, 0xDC);
const QColor kKeyColour(0x88, 0x8E, 0xE1);
const QColor kLime(0, 255, 0);
const QColor kGreen(0, 128, 0);

// The parent owns the timer and deletes it with itself, so there is nothing to free by hand.
QTimer* MakeTimer(QObject* parent, int ms, bool enabled) {
  auto* t = new QTimer(parent);
  t->setInterval(ms);
  if (enabled) t->start();
  return t;
}

}  // namespace

// --- model -------------------------------------------------------------------------

TLVCStatusBarModel::TLVCStatusBarModel(QObject* parent)
    : QObject(parent),
      tiTime_(MakeTimer(this, 500, true)),
      tiKey_(MakeTimer(this, 200, false)),
      tiClearIn_(MakeTimer(this, 500, false)),
      tiClearOut_(MakeTimer(this, 500, false)),
      tiAlarm_(MakeTimer(this, 500, false)),
      tiFlash_(MakeTimer(this, 600, false)) {
  // The flash ends by itself after 600 ms. The other timers repeat, which is why the lamp handlers
  // below have to stop theirs.
  tiFlash_->setSingleShot(true);
  connect(tiFlash_, &QTimer::timeout, this, [this] {
    flashing_ = false;
    Q_EMIT PanelChanged(spConfigChanged);
  });
  // Read at start and when the settings change, not on every tick.
  settingsWatch_ = new TSettingsWatch(
      Ini, [this] { autoRefresh_ = ReadSetting(Ini, ini::MainBarAutoRefresh); }, this);
  connect(tiTime_, &QTimer::timeout, this, &TLVCStatusBarModel::TimeTick);
  connect(tiKey_, &QTimer::timeout, this, [this] {
    tiKey_->stop();
    keyLamp_ = false;
    Q_EMIT PanelChanged(spKeyLamp);
  });
  connect(tiClearIn_, &QTimer::timeout, this, [this] {
    rxLamp_ = false;
    Q_EMIT PanelChanged(spRxLamp);
    tiClearIn_->stop();
  });
  connect(tiClearOut_, &QTimer::timeout, this, [this] {
    txLamp_ = false;
    Q_EMIT PanelChanged(spTxLamp);
    tiClearOut_->stop();
  });
  // One toggle per 500 ms makes a full blink of the alarm lamp last a second.
  connect(tiAlarm_, &QTimer::timeout, this, [this] {
    alarmBlink_ = !alarmBlink_;
    Q_EMIT PanelChanged(spAlarm);
  });
}

// A number outside the table gives 0 rather than reading past the array.
int TLVCStatusBarModel::PanelWidth(int panel) {
  return panel >= 0 && panel < spPanelCount ? kWidths[static_cast<size_t>(panel)] : 0;
}

bool TLVCStatusBarModel::PanelRaised(int panel) {
  return panel == spHost || panel == spLinkState || panel == spUser || panel == spPicture;
}

// Gives spConfigChanged whatever the fixed panels leave over. On a bar 100 pixels wider than
// sizeHint() it gets its table width plus 100; on one too narrow for the fixed panels it gets 0,
// and paintEvent() then skips it.
int TLVCStatusBarModel::StretchWidth(int clientWidth) {
  int others = 0;
  for (int i = 0; i < spPanelCount; ++i)
    if (i != spConfigChanged) others += PanelWidth(i);
  return std::max(0, clientWidth - others);
}

// The date follows the system's locale, but the time keeps the fixed 24-hour form with seconds.
QString TLVCStatusBarModel::ClockText(const QDateTime& now) {
  return QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         now.time().toString(QStringLiteral("HH:mm:ss"));
}

// Works out a panel's appearance from the stored state and the given time alone, changing nothing,
// so it can be called on any repaint. Whatever a case leaves unset keeps the defaults of
// TStatusPanelLook; an invalid background makes the painter use the bar's own colour.
TStatusPanelLook TLVCStatusBarModel::Look(int panel, const QDateTime& now) const {
  TStatusPanelLook look;
  switch (panel) {
    case spClock:
      look.Background = kClockColour;
      look.Framed = true;
      look.Text = ClockText(now);
      look.TextLeft = 22;
      look.Picture = TStatusPicture::Clock;
      look.PictureAt = QPoint(3, 2);
      break;
    case spConfigChanged:
      // Three notices share this panel and the first that applies wins: changed configuration,
      // then stale table, then message. A hidden one keeps its state and appears once those above
      // it are gone.
      if (configChanged_) {
        look.Text = Translate(QStringLiteral("CONFIG. CHANGED. RELOAD LVC."));
        look.Background = Qt::red;
        look.TextColor = Qt::white;
        look.Bold = true;
        look.Centred = true;
      } else if (!tableStale_.isEmpty()) {
        look.Text = Translate(QStringLiteral("The station's connection table is stale (%1): connection lists may "
                                             "lack the latest changes."))
                        .arg(tableStale_);
        look.TextColor = Qt::darkRed;
        look.Bold = true;
      } else if (!message_.isEmpty()) {
        look.Text = ShownMessage();
        look.Bold = true;
        if (flashing_) {
          look.Background = Qt::darkRed;
          look.TextColor = Qt::white;
        } else {
          look.TextColor = Qt::darkRed;
        }
      }
      break;
    case spHost:
      look.Text = host_;
      look.Background = Qt::white;
      look.Bold = true;
      look.Centred = true;
      break;
    case spLinkState:
      look.Bold = true;
      look.Centred = true;
      look.TextColor = Qt::white;
      // Offline mode hides the link state without altering it, so leaving that mode shows the
      // current state again.
      if (offline_) {
        look.Text = QStringLiteral("DEMO");
        look.Background = Qt::yellow;
        look.TextColor = Qt::black;
      } else if (linkState_ == lsConnected) {
        look.Text = QStringLiteral("CONNECTED");
        look.Background = kGreen;
      } else if (linkState_ == lsConnecting) {
        look.Text = QStringLiteral("CONNECTING...");
        look.Background = Qt::blue;
      } else {
        look.Text = QStringLiteral("NOT CONNECTED");
        look.Background = Qt::red;
      }
      break;
    case spKeyLamp:
      if (keyLamp_) look.Background = kKeyColour;
      break;
    case spRxLamp:
      if (rxLamp_) look.Background = kLime;
      break;
    case spTxLamp:
      if (txLamp_) look.Background = Qt::blue;
      break;
    case spUser:
      look.Bold = true;
      look.TextColor = Qt::white;
      look.TextLeft = 22;
      look.Picture = TStatusPicture::User;
      look.PictureAt = QPoint(3, 1);
      if (userName_.isEmpty()) {
        look.Text = Translate(QStringLiteral("Not logged"));
        look.Background = Qt::red;
      } else {
        look.Text = userName_;
        look.Background = kGreen;
      }
      break;
    case spAlarm:
      // The picture stays for as long as the alarm is active; only the red background blinks.
      if (alarmActive_) {
        if (alarmBlink_) look.Background = Qt::red;
        look.Picture = TStatusPicture::Alarm;
        look.PictureAt = QPoint(10, 0);
      }
      break;
    case spPicture:
      look.Background = Qt::white;
      look.Picture = TStatusPicture::Fixed;
      look.PictureAt = QPoint(1, 1);
      break;
    default:
      break;
  }
  return look;
}

// Ignores numbers outside the range from lsNotConnected to lsConnecting, which relies on these
// being the lowest and highest states. Setting the present state again repaints the panel but does
// not emit LinkStateChanged, so listeners hear of real changes only.
void TLVCStatusBarModel::SetLinkState(int state) {
  if (state < lsNotConnected || state > lsConnecting) return;
  if (state == linkState_) {
    Q_EMIT PanelChanged(spLinkState);
    return;
  }
  linkState_ = state;
  Q_EMIT PanelChanged(spLinkState);
  Q_EMIT LinkStateChanged(state);
}

void TLVCStatusBarModel::SetOfflineMode(bool offline) {
  offline_ = offline;
  Q_EMIT PanelChanged(spLinkState);
}

void TLVCStatusBarModel::SetUserName(const QString& name) {
  userName_ = name;
  Q_EMIT PanelChanged(spUser);
}

void TLVCStatusBarModel::SetHost(const QString& host) {
  host_ = host;
  Q_EMIT PanelChanged(spHost);
}

// The mouse handler calls this on each move during an alarm; returning early when nothing changes
// spares a repaint per move.
void TLVCStatusBarModel::SetAlarmRaised(bool raised) {
  if (raised == alarmRaised_) return;
  alarmRaised_ = raised;
  Q_EMIT PanelChanged(spAlarm);
}

void TLVCStatusBarModel::ShowRxActivity() {
  rxLamp_ = true;
  // A received line proves the link works, so a pending connection becomes connected here. From
  // lsNotConnected the state stays as it is.
  if (linkState_ == lsConnecting) SetLinkState(lsConnected);
  Q_EMIT PanelChanged(spRxLamp);
  // A running timer is not restarted: the lamp goes out 500 ms after the
  // first line of a burst.
  if (!tiClearIn_->isActive()) tiClearIn_->start();
}

// Sending lights the lamp but, unlike receiving, says nothing about the link, so the link state is
// left alone.
void TLVCStatusBarModel::ShowTxActivity() {
  txLamp_ = true;
  Q_EMIT PanelChanged(spTxLamp);
  if (!tiClearOut_->isActive()) tiClearOut_->start();
}

void TLVCStatusBarModel::ShowKeyActivity() {
  keyLamp_ = true;
  Q_EMIT PanelChanged(spKeyLamp);
  // As with the other lamps, further keys do not prolong the light: it goes out 200 ms after the
  // first key of a burst, and the next key lights it anew.
  if (!tiKey_->isActive()) tiKey_->start();
}

// An empty text clears the message together with its count and flash. Otherwise the same text in a
// row is counted and another text starts again at 1: "A", "A", "B" gives the counts 1, 2, 1. The
// full text is compared, not the brief one, so two messages with equal briefs still count as
// different.
void TLVCStatusBarModel::ShowMessage(const QString& text, const QString& brief) {
  if (text.isEmpty()) {
    if (message_.isEmpty()) return;
    message_.clear();
    brief_.clear();
    repeats_ = 0;
    flashing_ = false;
    tiFlash_->stop();
  } else {
    repeats_ = text == message_ ? repeats_ + 1 : 1;
    message_ = text;
    brief_ = brief;
    flashing_ = true;
    // Starting a running timer restarts it, so a repeated message flashes for its full 600 ms
    // again.
    tiFlash_->start();
  }
  Q_EMIT PanelChanged(spConfigChanged);
}

void TLVCStatusBarModel::SetTableStale(const QString& why) {
  if (why == tableStale_) return;
  tableStale_ = why;
  Q_EMIT PanelChanged(spConfigChanged);
}

// Prefers the brief text when there is one and adds the count from the second showing on, so a
// message given three times ends in "(×3)".
QString TLVCStatusBarModel::ShownMessage() const {
  if (message_.isEmpty()) return {};
  const QString text = brief_.isEmpty() ? message_ : brief_;
  return repeats_ > 1 ? Translate(QStringLiteral("%1 (×%2)")).arg(text).arg(repeats_) : text;
}

// This notice outranks the others in Look(), so messages given afterwards are stored and counted
// without being seen.
void TLVCStatusBarModel::ShowConfigChanged() {
  configChanged_ = true;
  Q_EMIT PanelChanged(spConfigChanged);
}

// The blink restarts in its dark phase, so the red first shows when the timer next fires. Ending
// the alarm also lowers the panel, since a raised panel is what makes a click request the alarm
// view.
void TLVCStatusBarModel::SetAlarmActive(bool active) {
  const bool changed = active != alarmActive_;
  alarmActive_ = active;
  alarmBlink_ = false;
  if (!active) alarmRaised_ = false;
  if (active) {
    if (!tiAlarm_->isActive()) tiAlarm_->start();
  } else {
    tiAlarm_->stop();
  }
  // Both the picture and the bevel depend on the alarm, and the whole bar is repainted, but not
  // when the call repeats the present state.
  if (changed) Q_EMIT PanelChanged(-1);
}

// Runs twice a second, so the clock's seconds lag by half a second or so at most. With the
// automatic refresh set, the whole bar is repainted as well.
void TLVCStatusBarModel::TimeTick() {
  Q_EMIT PanelChanged(spClock);
  if (autoRefresh_) Q_EMIT PanelChanged(-1);
}

// --- painted bar ---------------------------------------------------------------------

TLVCStatusBar::TLVCStatusBar(TLVCStatusBarModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("StatusBar"));
  // Without tracking, Qt reports moves only while a button is pressed, and hovering could not
  // raise the alarm panel.
  setMouseTracking(true);
  setFixedHeight(kBarHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&model_, &TLVCStatusBarModel::PanelChanged, this, [this](int panel) {
    if (panel < 0)
      update();
    else
      update(PanelRect(panel));
  });
}

QSize TLVCStatusBar::sizeHint() const {
  int width = 0;
  for (int i = 0; i < spPanelCount; ++i) width += TLVCStatusBarModel::PanelWidth(i);
  return {width, kBarHeight};
}

// Adds up the widths from the left on each call, with the stretching panel at its present width,
// so painting, hit tests and partial updates agree after a resize. An unknown panel gives an empty
// rectangle.
QRect TLVCStatusBar::PanelRect(int panel) const {
  int left = 0;
  for (int i = 0; i < spPanelCount; ++i) {
    const int w = i == spConfigChanged ? TLVCStatusBarModel::StretchWidth(width()) : TLVCStatusBarModel::PanelWidth(i);
    if (i == panel) return {left, 0, w, height()};
    left += w;
  }
  return {};
}

int TLVCStatusBar::PanelAt(const QPoint& point) const {
  for (int i = 0; i < spPanelCount; ++i)
    if (PanelRect(i).contains(point)) return i;
  return -1;
}

void TLVCStatusBar::DrawPicture(QPainter& p, TStatusPicture picture, const QPoint& at) const {
  const QRect box(at, QSize(14, 14));
  // Saving and restoring keeps the smoothing, pen and brush of a picture away from the panels
  // painted after it; a brush left behind would fill frames drawn later.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case TStatusPicture::Clock:
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawEllipse(box.adjusted(1, 1, -1, -1));
      p.drawLine(box.center(), box.center() + QPoint(0, -4));
      p.drawLine(box.center(), box.center() + QPoint(3, 0));
      break;
    case TStatusPicture::User:
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QRect(box.left() + 4, box.top() + 1, 6, 6));
      p.drawRoundedRect(QRect(box.left() + 2, box.top() + 8, 10, 6), 2, 2);
      break;
    case TStatusPicture::Alarm:
      p.setPen(Qt::black);
      p.setBrush(Qt::yellow);
      p.drawPolygon(QPolygon({QPoint(box.center().x(), box.top() + 2), QPoint(box.right(), box.bottom()),
                              QPoint(box.left(), box.bottom())}));
      p.drawText(box.adjusted(0, 3, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
      break;
    case TStatusPicture::Fixed:
      p.setPen(Qt::darkBlue);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(at, QSize(34, 14)));
      p.drawText(QRect(at, QSize(34, 14)), Qt::AlignCenter, QStringLiteral("LVC"));
      break;
    case TStatusPicture::None:
      break;
  }
  p.restore();
}

void TLVCStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor face = palette().color(QPalette::Button);
  p.fillRect(rect(), face);
  // The time is taken once, so the whole pass is painted for the same instant.
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < spPanelCount; ++i) {
    const QRect r = PanelRect(i);
    if (r.width() <= 0) continue;
    const TStatusPanelLook look = model_.Look(i, now);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    p.fillRect(inner, look.Background.isValid() ? look.Background : face);
    // The bevel: raised panels light at the top left, lowered ones dark.
    const bool raised = TLVCStatusBarModel::PanelRaised(i) || (i == spAlarm && model_.AlarmRaised());
    p.setPen(raised ? palette().color(QPalette::Light) : palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? palette().color(QPalette::Dark) : palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (look.Framed) {
      p.setPen(look.Background.darker(130));
      // A rectangle drawn with a one-pixel pen reaches one pixel beyond its width and height,
      // hence the shortening at right and bottom.
      p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    if (look.Picture != TStatusPicture::None) DrawPicture(p, look.Picture, inner.topLeft() + look.PictureAt);
    if (!look.Text.isEmpty()) {
      QFont font = p.font();
      // Set for plain text too, because the painter keeps the font from one panel to the next and
      // bold would carry over.
      font.setBold(look.Bold);
      p.setFont(font);
      p.setPen(look.TextColor);
      const int textWidth = p.fontMetrics().horizontalAdvance(look.Text);
      // Centred example: a panel of 110 pixels has an inner width of 108, so a text 60 wide starts
      // 1 + (108 - 60) / 2 = 25 pixels from the inner left edge.
      const int left = look.Centred ? inner.left() + 1 + (inner.width() - textWidth) / 2 : inner.left() + look.TextLeft;
      // A text longer than its panel ends in "..." (the message panel's
      // tool tip has it whole).
      const int room = inner.right() - left + 1;
      p.drawText(QRect(left, inner.top() + 1, room, inner.height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(look.Text, Qt::ElideRight, room));
    }
    if (i == spClock || i == spKeyLamp || i == spRxLamp || i == spTxLamp || i == spAlarm)
      painted_[static_cast<size_t>(i)] = inner;
  }
}

// Does nothing without an active alarm, so the panel rises and the hand cursor appears only when
// there is an alarm to open.
void TLVCStatusBar::StatusBarMouseMove(const QPoint& point) {
  if (!model_.AlarmActive()) return;
  const bool inside = PanelRect(spAlarm).contains(point);
  model_.SetAlarmRaised(inside);
  if (inside)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void TLVCStatusBar::AppMouseMove(const QPoint& globalPoint) {
  if (!model_.AlarmRaised()) return;
  const QPoint local = mapFromGlobal(globalPoint);
  const QRect lamp = PanelRect(spAlarm);
  const bool outsideAcross = local.x() < lamp.left() || local.x() > lamp.right();
  const bool outsideUpDown = local.y() < lamp.top() || local.y() > lamp.bottom();
  if (outsideAcross && outsideUpDown) {
    model_.SetAlarmRaised(false);
    unsetCursor();
  }
}

// Needs no position, as the raised state stands for the pointer on the alarm panel. The panel is
// lowered before the signal goes out, so its receivers find the bar already settled.
void TLVCStatusBar::StatusBarClick() {
  if (!model_.AlarmRaised()) return;
  model_.SetAlarmRaised(false);
  unsetCursor();
  Q_EMIT AlarmViewRequested();
}

bool TLVCStatusBar::event(QEvent* event) {
  // The tip gives the full message even where the panel shows the brief one. Returning true marks
  // the event as handled on the other panels too, where any open tip is hidden.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (PanelAt(help->pos()) == spConfigChanged && !model_.ConfigChanged() && !model_.Message().isEmpty())
      QToolTip::showText(help->globalPos(), model_.Message(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

void TLVCStatusBar::mouseMoveEvent(QMouseEvent* event) { StatusBarMouseMove(event->position().toPoint()); }

void TLVCStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StatusBarClick();
}

// --- DSP load ----------------------------------------------------------------------------

TLVCDspLoadState::TLVCDspLoadState() {
  const char* captions[] = {"Vu Meters", "Matrix", "Audio Process", "Routing", "Codec"};
  // The loop runs over Gauges but reads captions, so a further gauge needs a caption here as well.
  for (size_t i = 0; i < Gauges.size(); ++i) Gauges[i].Caption = QString::fromLatin1(captions[i]);
  BackupText = QStringLiteral("There is no DSP board for backup");
}

// A null list and an empty one read the same. Card numbers are shown less 19, so cards 20 and 23
// appear as [F-1] and [F-4].
QString TLVCDspLoadState::LoadHint(const std::vector<int>* cards) {
  if (!cards || cards->empty()) return QStringLiteral("NO DSP boards");
  QString hint = QStringLiteral("DSP Board List: ");
  for (int card : *cards) hint += QStringLiteral(" [F-") + QString::number(card - 19) + QLatin1Char(']');
  return hint;
}

// Kinds 0 to 3 are also the gauge indexes, while kind 5 takes index 4 because kind 4 is the backup
// report and has no gauge. The result is null for kind 4 and for unknown kinds, so callers must
// test it.
TDspGauge* TLVCDspLoadState::GaugeOfKind(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
      return &Gauges[static_cast<size_t>(kind)];
    case 5:
      return &Gauges[4];
    default:
      return nullptr;
  }
}

// A gauge kind stores its load unclamped, and the painter limits it. For kind 4 the load decides
// the ready lamp while the card list gives count and text, so the two are set independently. Other
// kinds change nothing.
void TLVCDspLoadState::DspLoadChanged(int kind, int load, const std::vector<int>* cards) {
  const QString hint = LoadHint(cards);
  if (TDspGauge* gauge = GaugeOfKind(kind)) {
    gauge->Warning = LoadWarning(load);
    gauge->Position = load;
    gauge->Hint = hint;
    return;
  }
  if (kind != 4) return;
  const int count = cards ? static_cast<int>(cards->size()) : 0;
  BackupReady = load > 0;
  NoBackupShown = load <= 0;
  BackupCount = count;
  BackupText =
      count > 0 ? QStringLiteral("DSP\u00B4s ready for Backup") : QStringLiteral("There is no DSP board for backup");
  BackupHint = hint;
}

TLVCDspLoadPanel::TLVCDspLoadPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnDSPLoad"));
  setAutoFillBackground(false);
  setFixedHeight(sizeHint().height());
}

QSize TLVCDspLoadPanel::sizeHint() const { return {6 * 130, 44}; }

// Gauges stand 130 pixels apart with bars 100 wide. The first bar covers 8 to 107 and the second
// starts at 138, which leaves the gap for the warning triangle.
QRect TLVCDspLoadPanel::GaugeRect(int index) const { return {8 + index * 130, 20, 100, 14}; }

QRect TLVCDspLoadPanel::BackupRect() const { return {8 + 5 * 130, 4, 200, 36}; }

// Changing State paints nothing by itself, so this has to follow for new loads to be seen.
void TLVCDspLoadPanel::Refresh() { update(); }

void TLVCDspLoadPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setPen(Qt::white);
  for (size_t i = 0; i < State.Gauges.size(); ++i) {
    const TDspGauge& g = State.Gauges[i];
    const QRect r = GaugeRect(static_cast<int>(i));
    p.setPen(Qt::white);
    p.drawText(QRect(r.left(), 2, r.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, Translate(g.Caption));
    // Lime to yellow up to 50, yellow to red above.
    QLinearGradient gradient(r.topLeft(), r.topRight());
    gradient.setColorAt(0.0, QColor(0, 255, 0));
    gradient.setColorAt(0.5, Qt::yellow);
    gradient.setColorAt(1.0, Qt::red);
    // The clamp keeps the bar inside its frame: a load of 130 fills all 100 pixels, a negative one
    // none. The gradient spans the whole gauge, not the filled part, so a colour stands for the
    // same load at any filling.
    const int filled = r.width() * std::clamp(g.Position, 0, 100) / 100;
    p.fillRect(QRect(r.left(), r.top(), filled, r.height()), gradient);
    p.setPen(Qt::gray);
    p.drawRect(r);
    // Peak marks of the audio-process and routing gauges.
    const int peak = i == 2 ? 90 : i == 3 ? 98 : -1;
    if (peak > 0) {
      const int x = r.left() + r.width() * peak / 100;
      p.setPen(Qt::white);
      p.drawLine(x, r.top(), x, r.bottom());
    }
    if (g.Warning) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::yellow);
      const QPoint at(r.right() + 6, r.top());
      p.drawPolygon(QPolygon({at + QPoint(6, 0), at + QPoint(12, 12), at + QPoint(0, 12)}));
    }
  }
  const QRect b = BackupRect();
  p.setPen(Qt::white);
  p.setBrush(State.BackupReady ? QColor(0, 255, 0) : Qt::red);
  p.drawEllipse(QRect(b.left(), b.top() + 4, 12, 12));
  p.drawText(QRect(b.left() + 18, b.top(), 30, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString::number(State.BackupCount));
  p.drawText(QRect(b.left() + 40, b.top(), b.width() - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
             Translate(State.BackupText));
}

bool TLVCDspLoadPanel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString hint;
    // The sensitive area reaches 18 pixels up, to the top of the caption, and 20 to the right,
    // over the warning triangle. At 120 pixels wide and 130 apart, the areas of neighbouring
    // gauges do not overlap.
    for (size_t i = 0; i < State.Gauges.size(); ++i)
      if (GaugeRect(static_cast<int>(i)).adjusted(0, -18, 20, 0).contains(help->pos())) hint = State.Gauges[i].Hint;
    if (BackupRect().contains(help->pos())) hint = State.BackupHint;
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace talmaro
