// The main window's desktop: the kinds of child windows and how each is
// opened, restored from a saved view and told of changes of the live
// model; closing and arranging the children.

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCActionRights.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/ViewFrame.h"
#include "control/views/uTouchPanel.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmTouchPanel.h"
#include "platform/DialogService.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

// The child window's style and kind, kept on the window itself.
const char* const kStyleProperty = "talmaroViewStyle";
const char* const kKindProperty = "talmaroViewKind";
// A restored VU meter window's saved IdForm.
const char* const kIdFormProperty = "talmaroIdForm";

// Connection lists, connection panels and "VU Meters and Status" windows
// share one counter; every other style has its own.
int CounterGroup(int style) {
  return style == vfsConnectionPanel || style == vfsVuStatus ? static_cast<int>(vfsConnectionList) : style;
}

// An open window of Style's counter group ends its title with the number:
// a window restored from a view (or renamed) keeps the number it was saved
// with, and a new window must not take it again.
bool NumberInUse(const QList<QWidget*>& windows, int style, int number) {
  const QString end = QLatin1Char(' ') + QString::number(number);
  for (const QWidget* w : windows) {
    const int other = w->property(kStyleProperty).toInt();
    if (other > 0 && CounterGroup(other) == CounterGroup(style) && w->windowTitle().endsWith(end)) return true;
  }
  return false;
}

// The hourglass and the grey cover over the desktop, and the keep-alive
// watcher held, while a long change of the desktop runs; all given back
// however it ends.
class TDesktopBusy {
 public:
  TDesktopBusy(QWidget* cover, TdmNetwork* link, bool holdLink) : cover_(cover), link_(holdLink ? link : nullptr) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (link_) link_->SetKeepAliveHold(true);
    cover_->setGeometry(cover_->parentWidget()->rect());
    cover_->raise();
    cover_->show();
  }
  ~TDesktopBusy() {
    cover_->hide();
    if (link_) link_->SetKeepAliveHold(false);
    QApplication::restoreOverrideCursor();
  }
  TDesktopBusy(const TDesktopBusy&) = delete;
  TDesktopBusy& operator=(const TDesktopBusy&) = delete;

 private:
  QWidget* cover_;
  TdmNetwork* link_;
};

}  // namespace

// --- kinds ------------------------------------------------------------------------------

void TfmMainLVC::AddViewKind(std::unique_ptr<TViewFormKind> kind) {
  if (!kind) return;
  std::erase_if(viewKinds_, [&](const std::unique_ptr<TViewFormKind>& k) {
    return (kind->Style() > 0 && k->Style() == kind->Style()) || k->Name() == kind->Name();
  });
  viewKinds_.push_back(std::move(kind));
}

TViewFormKind* TfmMainLVC::ViewKind(int style) const {
  if (style <= 0) return nullptr;
  for (const auto& k : viewKinds_)
    if (k->Style() == style) return k.get();
  return nullptr;
}

TViewFormKind* TfmMainLVC::ViewKindNamed(const QString& name) const {
  for (const auto& k : viewKinds_)
    if (k->Name() == name) return k.get();
  return nullptr;
}

int TfmMainLVC::WindowCounter(int style) const {
  const auto it = counters_.find(CounterGroup(style));
  return it == counters_.end() ? 0 : it->second;
}

// --- opening ------------------------------------------------------------------------------

QMdiSubWindow* TfmMainLVC::FrameOf(const QWidget* window) const {
  for (QMdiSubWindow* frame : MDIArea->subWindowList())
    if (frame->widget() == window) return frame;
  return nullptr;
}

QList<QWidget*> TfmMainLVC::ViewForms() const {
  QList<QWidget*> out;
  for (QMdiSubWindow* frame : MDIArea->subWindowList(QMdiArea::StackingOrder))
    if (frame->widget()) out << frame->widget();
  // The views floating outside the desk, windows of the main window of
  // their own: still the operator's views (saved with a view, told of
  // changes), though no frame holds them.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (ViewFloats(child) && !child->isHidden()) out << child;
  return out;
}

int TfmMainLVC::GetViewFormStyle(const QWidget* window) const {
  if (!window) return -1;
  const QVariant style = window->property(kStyleProperty);
  return style.isValid() && style.toInt() > 0 ? style.toInt() : -1;
}

QWidget* TfmMainLVC::OpenViewForm(int style, const TViewForm* row) {
  TViewFormKind* kind = ViewKind(style);
  if (!kind) {
    qCInfo(lcLvc) << "no window of style" << style << "is available; skipped";
    return nullptr;
  }
  if (kind->Single()) {
    for (QWidget* open : ViewForms())
      if (open->property(kKindProperty).toString() == kind->Name()) {
        // Shown where it is: a window the operator took out of the desk
        // stays out. Only a saved view's row puts it back on the desk.
        if (row) {
          if (ViewFloats(open) && DockView(open, MDIArea)) ApplyViewRights(FrameOf(open));
          ApplyViewFormSettings(open, *row, style);
        }
        if (QMdiSubWindow* frame = FrameOf(open)) {
          MDIArea->setActiveSubWindow(frame);
        } else {
          open->show();
          open->raise();
          open->activateWindow();
        }
        return open;
      }
  }
  TViewFormOpen open;
  open.Row = row;
  open.OptimizedCodecs = OptimizedCodecs;
  if (style == vfsVuMeter) {
    open.VuCards = session_->Live ? session_->Live->CountDspVuCards() : 0;
    if (open.VuCards < 1) {
      // The operator asked for it (or a saved view holds one): said, not
      // passed over.
      qCInfo(lcLvc) << "no VU meter window: no DSP card works as VU meter";
      ShowMessage(Translate(QStringLiteral("No DSP card works as VU meter: a VU meter window cannot be opened.")));
      return nullptr;
    }
  }
  if (style == vfsLogicalXY) {
    ++NextXYId;
    // A new view's id is its caption's number too.
    if (!row)
      while (NumberInUse(ViewForms(), style, NextXYId)) ++NextXYId;
    CopyXYViewLines(row ? row->IdForm : 0, NextXYId);
    open.XYId = NextXYId;
    QAction* entry = Entry(QStringLiteral("miNewLogicalXY"));
    open.XYEnabled = !entry || entry->isEnabled();
  }
  QWidget* window = kind->Create(*session_, open, nullptr);
  if (!window) {
    qCWarning(lcLvc) << "the window" << kind->Name() << "did not open";
    return nullptr;
  }
  // Taken before the frame lays the window out at the frame's own size.
  const QSize wanted = WantedViewSize(window);
  window->setProperty(kStyleProperty, style);
  window->setProperty(kKindProperty, kind->Name());
  auto* frame = new TViewFrame;
  frame->setWidget(window);
  MDIArea->addSubWindow(frame);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  if (row) {
    ApplyViewFormSettings(window, *row, style);
    if (!kind->LoadView(window, *row)) {
      qCWarning(lcLvc) << "the saved layout of" << row->Name << "could not be read; default layout";
      ShowMessage(Translate(QStringLiteral("The saved layout of %1 could not be read; it opens with its default "
                                           "layout."))
                      .arg(row->Name));
    }
  } else {
    int number = NextXYId;
    if (style != vfsLogicalXY) {
      int& counter = counters_[CounterGroup(style)];
      do {
        number = ++counter;
      } while (NumberInUse(ViewForms(), style, number));
    }
    window->setWindowTitle(window->windowTitle() + QLatin1Char(' ') + QString::number(number));
  }
  frame->show();
  // The desktop places a new frame when it is first shown, at the frame's
  // own idea of its size: the window gets the size it asked for, inside
  // the free desk. A saved window keeps its place and size as far as the
  // desk holds them. The rights hold it from there.
  FitFrameInto(frame, row ? window->size() : wanted, MDIArea->viewport()->rect());
  ApplyViewRights(frame);
  if (row && row->State == vwsFloating) FloatAsSaved(window, *kind, *row);
  return window;
}

void TfmMainLVC::FloatAsSaved(QWidget* window, TViewFormKind& kind, const TViewForm& row) {
  if (!kind.Float(window)) return;
  // Where it floated, at its own size: the row's frame less what the desk's
  // frame adds, whether or not the desk holds that place.
  const QSize size = QSize(row.Width, row.Height) - FloatingFrameDecoration(window);
  window->resize(size.expandedTo(window->minimumSize()));
  window->move(MDIArea->viewport()->mapToGlobal(QPoint(row.Left, row.Top)));
  talmaro::ApplyViewRights(session_->Security.get(), window);
}

void TfmMainLVC::ApplyViewRights(QMdiSubWindow* frame) {
  if (frame) talmaro::ApplyViewRights(session_->Security.get(), frame->widget());
}

QWidget* TfmMainLVC::ShowSingleWindow(const QString& name) {
  TViewFormKind* kind = ViewKindNamed(name);
  if (!kind) {
    qCInfo(lcLvc) << "the window" << name << "is not available";
    return nullptr;
  }
  if (kind->Style() > 0) return OpenViewForm(kind->Style());
  for (QWidget* open : ViewForms())
    if (open->property(kKindProperty).toString() == name) {
      MDIArea->setActiveSubWindow(FrameOf(open));
      return open;
    }
  QWidget* window = kind->Create(*session_, TViewFormOpen{}, nullptr);
  if (!window) {
    qCWarning(lcLvc) << "the window" << name << "did not open";
    return nullptr;
  }
  const QSize wanted = WantedViewSize(window);
  window->setProperty(kKindProperty, name);
  QMdiSubWindow* frame = MDIArea->addSubWindow(window);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->show();
  FitFrameInto(frame, wanted, MDIArea->viewport()->rect());
  return window;
}

void TfmMainLVC::StatusBarAlarmClick() {
  for (QWidget* open : ViewForms()) {
    if (GetViewFormStyle(open) != vfsAlarm) continue;
    QMdiSubWindow* frame = FrameOf(open);
    if (!frame) continue;
    if (frame->isMinimized()) frame->showNormal();
    frame->show();
    MDIArea->setActiveSubWindow(frame);
    frame->raise();
    return;
  }
  const TUserAction* rights = session_->Security ? session_->Security->ActionRights.get() : nullptr;
  if (!ActionGranted(rights, arAlarms)) {
    qCInfo(lcLvc) << "the alarm view was not opened: the user may not open alarm views";
    ShowMessage(Translate(QStringLiteral("Your profile does not allow opening the alarm view.")));
    return;
  }
  OpenAlarmView();
}

void TfmMainLVC::ApplyViewFormSettings(QWidget* window, const TViewForm& row, int style) {
  QMdiSubWindow* frame = FrameOf(window);
  window->setWindowTitle(row.Name);
  if (frame) {
    frame->setGeometry(row.Left, row.Top, row.Width, row.Height);
    switch (row.State) {
      case vwsNormal:
      case vwsFloating:  // on the desk first, as it was before it floated
        frame->showNormal();
        break;
      case vwsMinimized:
        frame->showMinimized();
        break;
      case vwsMaximized:
        frame->showMaximized();
        break;
      default:
        break;  // any other value leaves the state
    }
  }
  if (style == vfsVuMeter) {
    window->setProperty(kIdFormProperty, row.IdForm);
    if (session_->Live) session_->Live->SetVuMetersLoaded(false);
    if (session_->Link && !session_->Link->RequestVuMeters())
      qCInfo(lcLvc) << "the VU list was not asked: the controller is not connected";
  }
}

void TfmMainLVC::CopyXYViewLines(int fromFormId, int toFormId) {
  if (!session_->Engine || !session_->Engine->BookConnected()) return;
  const QSqlDatabase db = session_->Engine->ConnBook();
  ExecSql(db, QStringLiteral("DELETE FROM XYSource WHERE IdForm = ?"), {toFormId});
  ExecSql(db, QStringLiteral("DELETE FROM XYDestination WHERE IdForm = ?"), {toFormId});
  ExecSql(db,
          QStringLiteral("INSERT INTO XYSource SELECT ? AS IdForm, xys.Id, xys.Input FROM ViewXYSource xys "
                         "WHERE xys.IdForm = ?"),
          {toFormId, fromFormId});
  ExecSql(db,
          QStringLiteral("INSERT INTO XYDestination SELECT ? AS IdForm, xyd.Id, xyd.Output FROM ViewXYDestination xyd "
                         "WHERE xyd.IdForm = ?"),
          {toFormId, fromFormId});
}

// --- saved views --------------------------------------------------------------------------------

void TfmMainLVC::RestoreViewForms(const TSavedView& view) {
  const TDesktopBusy busy(pnCover, session_->Link.get(), true);
  if (TdmBook* book = session_->Book()) {
    book->ClearTable(QStringLiteral("XYSOURCE"));
    book->ClearTable(QStringLiteral("XYDESTINATION"));
  }
  QWidget* active = nullptr;
  for (const TViewForm& row : view.Forms) {
    QWidget* window = nullptr;
    try {
      window = OpenViewForm(row.IdFormStyle, &row);
    } catch (const std::exception& e) {
      qCWarning(lcLvc) << "the window" << row.Name << "of view" << view.Name << "was not restored:" << e.what();
    }
    if (window && row.Active) active = window;
  }
  if (QMdiSubWindow* frame = active ? FrameOf(active) : nullptr) MDIArea->setActiveSubWindow(frame);

  ShowTouchPanel(-1);
  const TUserAction* rights = session_->Security ? session_->Security->ActionRights.get() : nullptr;
  if (ActionGranted(rights, arKeyHook) && session_->LvcDatabase) {
    // The view's own touch panel, found by the view (a view without
    // programmable buttons keeps it too).
    const int panel = session_->LvcDatabase->ViewTouchPanel(view.IdSavedView);
    if (panel > 0 && session_->Book() && session_->Book()->TouchPanelExists(panel)) ShowTouchPanel(panel);
  }
}

bool TfmMainLVC::RestoreView(int idSavedView) {
  if (!session_->LvcDatabase || !session_->LvcDatabase->LocateView(idSavedView)) return false;
  const TSavedView view = session_->LvcDatabase->ReadView(idSavedView);
  LoadViewBars(view);
  CloseEveryView();
  RestoreViewForms(view);
  return true;
}

void TfmMainLVC::RestoreDefaultView() {
  StatusBar->update();
  if (!session_->LvcDatabase) return;
  try {
    const int id = session_->LvcDatabase->DefaultUserView(UserId);
    if (id > 0) RestoreView(id);
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "the default view was not restored:" << e.what();
  }
}

TMainWindowView TfmMainLVC::CurrentView() const {
  TMainWindowView view;
  view.ToolBar = Entry(QStringLiteral("mnToolbar"))->isChecked();
  view.ConnectionPanel = Entry(QStringLiteral("mnViewConn"))->isChecked();
  view.ProgButtons = Entry(QStringLiteral("mnPrgBtn"))->isChecked();
  view.DebugWindow = Entry(QStringLiteral("mnAux"))->isChecked();
  const QList<QWidget*> windows = ViewForms();
  const QMdiSubWindow* activeFrame = MDIArea->activeSubWindow();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* window = windows[i];
    const int style = GetViewFormStyle(window);
    // Side windows are not part of a view.
    if (style <= 0) continue;
    // A floating view keeps its place over the desk, and the size of the
    // desk frame it would have: a row's place and size are a frame's.
    QWidget* frame = FrameOf(window);
    const bool floats = !frame;
    if (!frame) frame = window;
    TViewForm row;
    row.IdFormStyle = style;
    row.Name = window->windowTitle();
    const QRect place = frame->isMinimized() || frame->isMaximized() ? frame->normalGeometry() : frame->geometry();
    QRect at = place.isValid() ? place : frame->geometry();
    if (floats) {
      at.moveTopLeft(MDIArea->viewport()->mapFromGlobal(window->pos()));
      at.setSize(at.size() + FloatingFrameDecoration(window));
    }
    row.Left = at.left();
    row.Top = at.top();
    row.Width = at.width();
    row.Height = at.height();
    row.State = floats                 ? vwsFloating
                : frame->isMinimized() ? vwsMinimized
                : frame->isMaximized() ? vwsMaximized
                                       : vwsNormal;
    row.Active = frame == activeFrame;
    if (TViewFormKind* kind = ViewKind(style)) kind->SaveView(window, row);
    view.Children << row;
  }
  return view;
}

void TfmMainLVC::miOpenClick() {
  if (!session_->LvcDatabase) return;
  TfmLVCViews dialog(*session_, UserId, this);
  if (dialog.exec() != QDialog::Accepted || dialog.SelectedView() <= 0) return;
  RestoreView(dialog.SelectedView());
}

void TfmMainLVC::miSaveClick() {
  if (!session_->LvcDatabase) return;
  TfmLVCSaveView dialog(*session_, UserId, 0, this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    session_->LvcDatabase->SaveWholeView(dialog.ViewName(), CurrentView(), UserId, dialog.Users(), dialog.IsDefault(),
                                         ViewButtons(), touchPanelId_ > 0 ? touchPanelId_ : 0);
  } catch (const std::exception& e) {
    qCWarning(lcLvc) << "the view" << dialog.ViewName() << "was not saved:" << e.what();
    MessageDlg(Translate(QStringLiteral("The view was not saved: %1")).arg(ExceptionText(e)), MsgDlgType::Error, mbOK);
  }
}

// --- notifications --------------------------------------------------------------------------

void TfmMainLVC::NotifyViews(QWidget* except, const TViewNotice& notice, bool (*wants)(int style, const TViewNotice&)) {
  QList<QWidget*> windows = ViewForms();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* window = windows[i];
    if (window == except) continue;
    const int style = GetViewFormStyle(window);
    if (!wants(style, notice)) continue;
    if (TViewFormKind* kind = ViewKind(style)) kind->Notify(window, notice);
  }
}

namespace {

bool ConnectionViews(int style, const TViewNotice& n) {
  if (style == vfsLogicalXY) return n.WithXY;
  return style == vfsConnectionList || style == vfsConnectionPanel;
}
bool ListsAndXY(int style, const TViewNotice&) { return style == vfsConnectionList || style == vfsLogicalXY; }
bool AllConnectionViews(int style, const TViewNotice&) {
  return style == vfsConnectionList || style == vfsLogicalXY || style == vfsConnectionPanel;
}
bool XYOnly(int style, const TViewNotice&) { return style == vfsLogicalXY; }

qint64 Tenths() { return QDateTime::currentMSecsSinceEpoch() / 100; }

}  // namespace

void TfmMainLVC::RefreshConnectionViews(QWidget* except, bool withXY) {
  LastViewsRefresh = Tenths();
  NotifyViews(except, TViewNotice{TViewNotice::RefreshConnectionViews, withXY, 0, 0, 0, {}}, ConnectionViews);
  LastViewsRefresh = Tenths();
}

void TfmMainLVC::ResetConnectionViews(QWidget* except, bool withXY) {
  LastViewsRefresh = Tenths();
  NotifyViews(except, TViewNotice{TViewNotice::ResetConnectionViews, withXY, 0, 0, 0, {}},
              [](int style, const TViewNotice& n) {
                return style == vfsConnectionList || (style == vfsLogicalXY && n.WithXY);
              });
  LastViewsRefresh = Tenths();
}

void TfmMainLVC::NotifyCrosspointChanged(QWidget* except, int input, int output, int connected) {
  NotifyViews(except, TViewNotice{TViewNotice::CrosspointChanged, true, input, output, connected, {}},
              AllConnectionViews);
}

void TfmMainLVC::NotifyConnectPriorityChanged(QWidget* except, int input, int output, int priority) {
  NotifyViews(except, TViewNotice{TViewNotice::ConnectPriorityChanged, true, input, output, priority, {}}, ListsAndXY);
}

void TfmMainLVC::NotifyProtectChanged(QWidget* except, int input, int output, int protection) {
  NotifyViews(except, TViewNotice{TViewNotice::ProtectChanged, true, input, output, protection, {}},
              AllConnectionViews);
}

void TfmMainLVC::LogicLineDspChanged(int logicLine, int state) {
  NotifyViews(nullptr, TViewNotice{TViewNotice::LogicLineDspChanged, true, logicLine, 0, state, {}}, ListsAndXY);
}

void TfmMainLVC::RefreshXYLineHeaders() {
  if (OptimizedCodecs) return;
  NotifyViews(nullptr, TViewNotice{TViewNotice::RefreshXYLineHeaders, true, 0, 0, 0, {}}, XYOnly);
}

void TfmMainLVC::VuMetersLoaded() {
  const int capacity = session_->Live ? session_->Live->CountDspVuCards() : 0;
  QList<QWidget*> windows = ViewForms();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* window = windows[i];
    if (GetViewFormStyle(window) != vfsVuMeter) continue;
    TViewNotice notice{TViewNotice::VuMetersLoaded, true, 0, 0, capacity, {}};
    const int idForm = window->property(kIdFormProperty).toInt();
    if (idForm > 0 && session_->Engine && session_->Engine->BookConnected()) {
      try {
        QSqlQuery q = OpenSql(session_->Engine->ConnBook(),
                              QStringLiteral("SELECT o.IDLOGICLINE FROM ViewVuOptions o, ViewForms f "
                                             "WHERE o.IDFORM = f.IdForm AND f.IdForm = ? AND f.IdFormStyle = ? "
                                             "ORDER BY o.POSITION"),
                              {idForm, static_cast<int>(vfsVuMeter)});
        while (q.next()) notice.Lines << q.value(0).toInt();
      } catch (const std::exception& e) {
        qCWarning(lcLvc) << "the meters of VU window" << idForm << "could not be read:" << e.what();
      }
    }
    if (TViewFormKind* kind = ViewKind(vfsVuMeter)) kind->Notify(window, notice);
  }
}

// --- closing and arranging ------------------------------------------------------------------

void TfmMainLVC::miClose1Click() { MDIArea->closeActiveSubWindow(); }

void TfmMainLVC::miCloseAll1Click() {
  const TDesktopBusy busy(pnCover, session_->Link.get(), false);
  CloseEveryView();
}

void TfmMainLVC::CloseEveryView() {
  // The frames of the desk, and the views floating outside it, which are
  // the operator's views too. Each is freed at once: a window that refused
  // to close all the same, and none is left to be found again while it
  // waits to be freed.
  QList<QPointer<QWidget>> windows;
  for (QMdiSubWindow* frame : MDIArea->subWindowList()) windows << frame;
  for (QWidget* view : ViewForms())
    if (ViewFloats(view)) windows << view;
  for (const QPointer<QWidget>& window : windows) {
    if (window) window->close();
    delete window.data();
  }
}

namespace {

// The children side by side (Across) or one above the other, each normal.
void Tile(QMdiArea* area, bool across) {
  const QList<QMdiSubWindow*> frames = area->subWindowList();
  if (frames.isEmpty()) return;
  const QRect room = area->viewport()->rect();
  const int count = static_cast<int>(frames.size());
  const int step = std::max(1, (across ? room.width() : room.height()) / count);
  int at = 0;
  for (QMdiSubWindow* frame : frames) {
    frame->showNormal();
    frame->setGeometry(across ? QRect(at, 0, step, room.height()) : QRect(0, at, room.width(), step));
    at += step;
  }
}

}  // namespace

void TfmMainLVC::TileHorizontal() { Tile(MDIArea, false); }

void TfmMainLVC::TileVertical() { Tile(MDIArea, true); }

void TfmMainLVC::ArrangeIcons() {
  // The minimised windows in a row along the bottom of the desktop.
  const QRect area = MDIArea->viewport()->rect();
  int left = 0;
  for (QMdiSubWindow* frame : MDIArea->subWindowList()) {
    if (!frame->isMinimized()) continue;
    const QSize size = frame->size();
    frame->move(left, area.height() - size.height());
    left += size.width();
  }
}

void TfmMainLVC::MinimizeAll() {
  for (QMdiSubWindow* frame : MDIArea->subWindowList()) frame->showMinimized();
}

// --- touch panel ----------------------------------------------------------------------------

void TfmMainLVC::ShowTouchPanel(int id) {
  TWaitCursor wait;
  TfmTouchPanel::Free(touchPanel_);
  touchPanel_ = nullptr;
  touchPanelId_ = id;
  for (QAction* item : mnTouchPanels->actions())
    if (item->isCheckable()) item->setChecked(item->data().toInt() == id);
  if (id == -1) return;
  if (!touchModule_) touchModule_ = std::make_unique<TdmTouchPanel>(session_->Engine.get());
  try {
    touchModule_->SelectPanel(id);
  } catch (...) {
    touchPanelId_ = -1;
    for (QAction* item : mnTouchPanels->actions()) item->setChecked(false);
    throw;
  }
  touchPanel_ = new TfmTouchPanel(
      *touchModule_, session_->Engine.get(), [this](TTouchButton& b, int& state) { TouchButtonPressed(b, state); },
      this);
  if (TdmLVCStatus* live = session_->Live.get()) {
    touchPanel_->SetButtonStates(live->TouchButtons());
    // The controller's reports of button states, for as long as the panel
    // lives.
    connect(&live->Events(), &TLiveEvents::TouchButtons, touchPanel_,
            [panel = touchPanel_.data()](const std::vector<int>& ids) { panel->SetButtonStates(ids); });
  }
  ArrangeTopPanels();
}

void TfmMainLVC::TouchPanelMenuClick(QAction* item) { ShowTouchPanel(item->isChecked() ? item->data().toInt() : -1); }

void TfmMainLVC::TouchButtonPressed(TTouchButton& button, int& state) {
  TTouchExecutorServices services;
  services.LinkRefuses = [this] { return session_->Live && session_->Live->RefusesCommand("the touch button"); };
  services.MacroAsksConfirmation = [this](int hw) {
    TdmBook* book = session_->Book();
    return book && book->GetAskConfirmation(hw, QStringLiteral("Macros"), QStringLiteral("IdHwAction"));
  };
  services.SendExec = [this](int hw) { return session_->Live && session_->Live->SendExec(hw, false); };
  services.SendButtons = [this](QByteArrayView records) {
    return session_->Live && session_->Live->SendTouchPanelButton(records);
  };
  // Said in the status bar, without a box in the operator's way.
  services.Refused = [this](const QString& why) { barModel_->ShowMessage(why); };
  ExecuteTouchButton(button, state, services);
}

// --- entries ----------------------------------------------------------------------------------

void TfmMainLVC::WireViewEntries() {
  const std::pair<const char*, int> openers[] = {
      {"miNewLogicalXY", vfsLogicalXY},
      {"tbXYWindow", vfsLogicalXY},
      {"miNewVuMeter", vfsVuMeter},
      {"tbVuMeters", vfsVuMeter},
      {"miNewVuStatus", vfsVuStatus},
      {"tbVuStatus", vfsVuStatus},
      {"miNewConnectionList", vfsConnectionList},
      {"tbConnectionList", vfsConnectionList},
      {"miNewConnectionPanel", vfsConnectionPanel},
      {"tbConnectionPanel", vfsConnectionPanel},
      {"miNewSchedule", vfsSchedule},
      {"tbSchedules", vfsSchedule},
      {"miNewAlarm", vfsAlarm},
      {"tbAlarms", vfsAlarm},
      {"miNewLog", vfsLog},
      {"tbLog", vfsLog},
      {"mnScheduleLVC", vfsScheduleStatus},
  };
  connect(Entry(QStringLiteral("miOpen")), &QAction::triggered, this, Reported(&TfmMainLVC::miOpenClick));
  connect(Entry(QStringLiteral("miSave")), &QAction::triggered, this, Reported(&TfmMainLVC::miSaveClick));
  connect(Entry(QStringLiteral("tbProgButtons")), &QAction::triggered, this, Reported(&TfmMainLVC::tbProgButtonsClick));
  for (const auto& [entry, style] : openers)
    connect(Entry(QString::fromLatin1(entry)), &QAction::triggered, this,
            [this, style = style] { RunReported([&] { OpenViewForm(style); }); });
  // The side windows of the View menu, one of each; the list of active VU
  // meters is asked of the controller first.
  connect(Entry(QStringLiteral("mnActiveVU")), &QAction::triggered, this, [this] {
    RunReported([&] {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const bool asked = session_->Link && session_->Link->RequestVuMeters();
      QApplication::restoreOverrideCursor();
      if (!asked) qCInfo(lcLvc) << "the VU list was not asked: the controller is not connected";
      ShowSingleWindow(QStringLiteral("fmActiveVuMeters"));
    });
  });
  const std::pair<const char*, const char*> sideWindows[] = {
      {"mnActiveProcesses", "fmActiveProcesses"},
      {"mnCardChanges", "fmCardChangesView"},
      {"mnGpiosLog", "fmLVCGPIOsLog"},
  };
  for (const auto& [entry, name] : sideWindows)
    connect(Entry(QString::fromLatin1(entry)), &QAction::triggered, this,
            [this, name = QString::fromLatin1(name)] { RunReported([&] { ShowSingleWindow(name); }); });
}

}  // namespace talmaro
