#include "ui/WindowWalk.h"

#include <cxxabi.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ui/TitleFit.h"

namespace talmaro {

namespace {

QString WithoutNamespace(QString name) {
  const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

// The project's own classes are named T...; Qt's own windows (a menu
// popping up, a tool tip) are not windows of the program.
bool ProjectClass(const QString& name) { return name.size() > 1 && name[0] == QLatin1Char('T'); }

QSet<QWidget*> AllWidgets() {
  const QWidgetList all = QApplication::allWidgets();
  return QSet<QWidget*>(all.begin(), all.end());
}

// A window of its own on the screen: a dialog, a message box, a tool window
// (not a menu popping up or a tool tip).
bool TopLevel(const QWidget& widget) {
  if (!widget.isWindow() || !widget.isVisible()) return false;
  const Qt::WindowType type = widget.windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

}  // namespace

QString WindowClass(const QWidget& window) {
  const QString meta = WithoutNamespace(QString::fromLatin1(window.metaObject()->className()));
  if (ProjectClass(meta)) return meta;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? WithoutNamespace(QString::fromLatin1(name.get())) : meta;
}

bool ActsAtOnce(const QString& label) {
  // Leaving, printing, deleting, the frame's own commands, the views'
  // arrangement and anything that writes the data the walk runs on.
  static const QRegularExpression acts(
      QStringLiteral("delete|\\bdel|\\bbtdel|\\btbdel|remove|purge|clear|erase|exit|close|log ?off|change user|"
                     "print|send|upload|activate|synchron|board list|restore|ping|reset|import|export|"
                     "apply|cancel|refresh|cascade|tile|arrange|minimi|undo|redo|clone|copy|paste|\\bup\\b|"
                     "\\bdown\\b|\\bok\\b|accept|finish|save(?! view)|configuration|from frame|to frame|into "
                     "frame|disconnect|take|salvo now|execute|run\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return acts.match(label).hasMatch();
}

QString Label(const QAction& action) {
  QString text = action.text();
  text.remove(QLatin1Char('&'));
  return QStringLiteral("%1 %2 %3").arg(text, action.toolTip(), action.objectName()).simplified();
}

QString Label(const QAbstractButton& button) {
  QString text = button.text();
  text.remove(QLatin1Char('&'));
  return QStringLiteral("%1 %2 %3").arg(text, button.toolTip(), button.objectName()).simplified();
}

QList<QPointer<QAction>> Entries(const QList<QAction*>& actions) {
  QList<QPointer<QAction>> out;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    if (QMenu* menu = action->menu()) {
      Q_EMIT menu->aboutToShow();
      out << Entries(menu->actions());
    } else {
      out << action;
    }
  }
  return out;
}

bool TWindowWalk::IsWindow(const QWidget& widget) const {
  if (!widget.isVisible() || !ProjectClass(WindowClass(widget))) return false;
  if (widget.isWindow()) return true;
  if (qobject_cast<QMdiSubWindow*>(widget.parentWidget())) return true;
  // A form docked in its main window.
  return WindowClass(widget).startsWith(QStringLiteral("Tfm"));
}

void TWindowWalk::Record(const QString& via, const QWidget& window) {
  const QString name = WindowClass(window);
  if (ProjectClass(name) && !Reached.contains(name)) Reached.insert(name, via);
}

void TWindowWalk::CheckWhereItOpened(const QString& via, QWidget& window, const QWidget* from) {
  // Once a window: marked by a property that goes with it.
  static constexpr char kChecked[] = "talmaroPlaceChecked";
  if (!Main || !FramesCanBeChecked() || !TopLevel(window) || window.property(kChecked).toBool()) return;
  window.setProperty(kChecked, true);
  // A window belongs to its parent's window; one without a parent, or whose
  // parent's window is hidden (a module whose panel shows in the main
  // window), to the window it was opened from, or, that one hidden too, to
  // the main window.
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible()) owner = from ? from->window() : nullptr;
  if (!owner || !owner->isVisible()) owner = Main.data();
  const QString name = WindowClass(window);
  const QPointer<QWidget> checked(&window);
  const QPointer<const QWidget> ownerKept(owner);
  const bool settled = WaitUntilPlaced(window, kSettleLimitSeconds * 1000);
  // A window that closed itself meanwhile (a question answered) is left.
  if (!checked) return;
  ++Checked;
  Placed << name;
  if (!window.objectName().isEmpty()) Placed << window.objectName();
  if (!settled) {
    Findings << QStringLiteral("%1 > %2: %3").arg(via, name, NotSettledFinding());
    ++NotSettled;
    return;
  }
  const QList<TFrameFinding> findings = CheckPlacement(window, ownerKept ? ownerKept.data() : Main.data(),
                                                       OpensAt.value(name, TOpensAt::Owner), Main.data());
  for (const TFrameFinding& finding : findings) {
    Findings << QStringLiteral("%1 > %2: %3").arg(via, name, finding.Describe());
    (finding.Kind == TFrameFinding::TKind::OffScreen  ? OffScreen
     : finding.Kind == TFrameFinding::TKind::OverMenu ? OverMenu
                                                      : AwayFromPlace) += 1;
  }
}

QList<QPointer<QWidget>> TWindowWalk::Trigger(const QString& via, const std::function<void()>& act,
                                              const QWidget* from) {
  const QSet<QWidget*> before = AllWidgets();
  const QPointer<const QWidget> opener(from);
  // The windows shown since the act began, checked where they opened while
  // they are up (one shown only while a question is asked, too).
  const auto checkNew = [&] {
    for (QWidget* widget : AllWidgets() - before)
      if (TopLevel(*widget)) CheckWhereItOpened(via, *widget, opener.data());
  };
  // A modal window is named and sent away as soon as it is the active one;
  // one that does not go (a dialog that refuses to close) is hidden.
  QTimer modal;
  modal.setInterval(5);
  QObject::connect(&modal, &QTimer::timeout, [&] {
    const QPointer<QWidget> window = QApplication::activeModalWidget();
    if (!window) return;
    Record(via, *window);
    // Walked while this watch rests: the windows it opens have their own.
    modal.stop();
    checkNew();
    if (window) Enter(via, *window);
    modal.start();
    if (!window) return;
    if (auto* dialog = qobject_cast<QDialog*>(window.data()))
      dialog->reject();
    else
      window->close();
    if (window && QApplication::activeModalWidget() == window) window->hide();
  });
  modal.start();
  act();
  QCoreApplication::processEvents();
  modal.stop();
  checkNew();
  QList<QPointer<QWidget>> opened;
  for (QWidget* widget : AllWidgets() - before)
    if (IsWindow(*widget)) {
      Record(via, *widget);
      opened << widget;
    }
  return opened;
}

TGalleryResult SweepResult(const TWindowWalk& walk, const QStringList& mustReach) {
  TGalleryResult result;
  result.Sweep = true;
  result.Checked = walk.Checked;
  result.OffScreen = walk.OffScreen;
  result.OverMenu = walk.OverMenu;
  result.AwayFromPlace = walk.AwayFromPlace;
  result.NotSettled = walk.NotSettled;
  result.Findings = walk.Findings;
  for (const QString& name : mustReach)
    if (!walk.Placed.contains(name)) result.Failed << name;
  return result;
}

void TWindowWalk::Enter(const QString& via, QWidget& window) {
  if (level_ >= MaxDepth) return;
  ++level_;
  QSet<QObject*> done;
  PressEach(*this, via + QStringLiteral(" > ") + WindowClass(window), window, done);
  --level_;
}

void PressEach(TWindowWalk& walk, const QString& via, QWidget& window, QSet<QObject*>& done) {
  // The commands on a chosen item (edit, properties) work on the first row
  // of each list.
  for (QAbstractItemView* list : window.findChildren<QAbstractItemView*>())
    if (list->isVisible() && list->model() && list->model()->rowCount() > 0 && !list->currentIndex().isValid())
      list->setCurrentIndex(list->model()->index(0, 0));
  QList<QPointer<QObject>> controls;
  for (QAction* action : window.findChildren<QAction*>())
    if (!action->isSeparator() && !action->menu()) controls << action;
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    auto* tool = qobject_cast<QToolButton*>(button);
    // A button with a menu shows it; its entries are walked as entries.
    if (!(qobject_cast<QPushButton*>(button) || tool) || button->isCheckable()) continue;
    if ((tool && tool->menu()) || (qobject_cast<QPushButton*>(button) && static_cast<QPushButton*>(button)->menu()))
      continue;
    controls << button;
  }
  const QPointer<QWidget> from(&window);
  for (const QPointer<QObject>& control : controls) {
    if (!control || done.contains(control)) continue;
    auto* action = qobject_cast<QAction*>(control);
    auto* button = qobject_cast<QAbstractButton*>(control);
    const QString label = action ? Label(*action) : Label(*button);
    // One on a page not shown yet waits for its page.
    if (action ? !action->isEnabled() : !(button->isVisible() && button->isEnabled())) continue;
    done.insert(control);
    if (ActsAtOnce(label)) continue;
    const QList<QPointer<QWidget>> opened = walk.Trigger(
        via + QStringLiteral(" > ") + label,
        [&] {
          if (action)
            action->trigger();
          else
            button->click();
        },
        from.data());
    for (const QPointer<QWidget>& w : opened) {
      if (w) walk.Enter(via + QStringLiteral(" > ") + label, *w);
      CloseWindow(w);
    }
  }
}

void CloseWindow(QWidget* window) {
  if (!window) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
    sub->close();
  else
    window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace talmaro
