#pragma once
// Walking a program's windows as a person opens them: the entries of its
// menus, tool bars and buttons are triggered one by one, and every window
// that comes up (a modal dialog, a new top-level window, an MDI child, a
// form docked in the main window) is named by its class, walked in turn
// and closed again. The tests hold the names against the program's
// gallery; the programs' sweep (--sweep) checks, under a window manager,
// where each window opened (ui/FrameCheck.h, CheckPlacement).

#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/FrameCheck.h"
#include "ui/WindowGallery.h"

namespace talmaro {

// The class of a window without its namespace: the meta-object's when the
// class declares one, else the C++ type's.
QString WindowClass(const QWidget& window);

// An entry or a button that acts at once rather than open a window (or
// works on the frame, or changes the data the walk runs on): not triggered.
bool ActsAtOnce(const QString& label);

// The label an entry or a button is known by in the walk's records.
QString Label(const QAction& action);
QString Label(const QAbstractButton& button);

// The entries of a menu bar or a tool bar, those of submenus included
// (guarded: a menu may be rebuilt while the walk goes on). Menus rebuilt as
// they open (the touch panels, the windows) are filled first.
QList<QPointer<QAction>> Entries(const QList<QAction*>& actions);

class TWindowWalk {
 public:
  // Where each window class was reached from (the first way found).
  QMap<QString, QString> Reached;

  // Runs Act (which triggers an entry known by Via, in the window From);
  // records each modal window that comes up while it runs, walks into it
  // (Enter) and rejects it, and records each window that is shown new
  // afterwards. Answers the new windows, still open.
  QList<QPointer<QWidget>> Trigger(const QString& via, const std::function<void()>& act, const QWidget* from = nullptr);

  // Records a window reached another way (a module docked in a main window).
  void Record(const QString& via, const QWidget& window);

  // How deep the walk goes: the controls of the windows it reaches are
  // pressed in turn (PressEach), down to this many windows below the one
  // the walk starts in.
  int MaxDepth = 2;
  // Walks into a window reached by Via, unless it lies too deep.
  void Enter(const QString& via, QWidget& window);

  // Where each top-level window opened, checked as the window manager
  // framed it (CheckPlacement) once it says it is placed (ui/TitleFit.h),
  // when the program's main window (whose menu bar windows keep clear of)
  // is set and frames can be checked. A window
  // opens over the window it belongs to (its parent's, or the one it was
  // opened from), unless its class opens elsewhere by design (OpensAt).
  QPointer<QWidget> Main;
  QMap<QString, TOpensAt> OpensAt;
  // What the checks found, one line each ("<via> > <window>: <finding>"),
  // how many windows they checked and how many findings of each kind.
  QStringList Findings;
  int Checked = 0;
  // The windows checked: their classes, and their object names.
  QSet<QString> Placed;
  int OffScreen = 0;
  int OverMenu = 0;
  int AwayFromPlace = 0;
  // Windows that did not say they were placed within their time
  // (kSettleLimitSeconds): checked no further.
  int NotSettled = 0;

 private:
  bool IsWindow(const QWidget& widget) const;
  // Checks a top-level window shown while the walk acted in From, once.
  void CheckWhereItOpened(const QString& via, QWidget& window, const QWidget* from);
  int level_ = 0;
};

// The sweep's result of a walk: what its checks found, and each window of
// MustReach (a class or an object name) whose place the walk never checked
// named as not opened.
TGalleryResult SweepResult(const TWindowWalk& walk, const QStringList& mustReach);

// Triggers, within a window, each enabled entry and each push or tool
// button that does not act at once; the windows these open are recorded,
// walked in turn (TWindowWalk::Enter) and closed. Buttons and entries
// already pressed (in Done) are skipped.
void PressEach(TWindowWalk& walk, const QString& via, QWidget& window, QSet<QObject*>& done);

// Closes a window the walk opened as its user would (its frame, for an MDI
// child): freed when it frees itself on closing, else hidden for its
// opener to show again.
void CloseWindow(QWidget* window);

}  // namespace talmaro
