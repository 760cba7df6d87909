#pragma once
// Walking a program's windows offscreen: the entries of its menus, tool
// bars and buttons are triggered one by one, and every window that comes up
// (a modal dialog, a new top-level window, an MDI child, a form docked in
// the main window) is named by its class and closed again. The names are
// then held against the program's gallery.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace talmaro::test {

// The class of a window without its namespace: the meta-object's when the
// class declares one, else the C++ type's.
QString WindowClass(const QWidget& window);

// Whether a gallery of these picture names holds a picture of that class:
// its own name, or one of its variants "<class>-<variant>".
QStringList PicturesOf(const QString& windowClass, const QStringList& gallery);

// An entry or a button that acts at once rather than open a window (or
// works on the frame, or changes the data the walk runs on): not triggered.
bool ActsAtOnce(const QString& label);

// The label an entry or a button is known by in the walk's records.
QString Label(const QAction& action);
QString Label(const QAbstractButton& button);

class TWindowWalk {
 public:
  // Where each window class was reached from (the first way found).
  QMap<QString, QString> Reached;

  // Runs Act (which triggers an entry known by Via); records each modal
  // window that comes up while it runs, walks into it (Enter) and rejects
  // it, and records each window that is shown new afterwards. Answers the
  // new windows, still open.
  QList<QPointer<QWidget>> Trigger(const QString& via, const std::function<void()>& act);

  // Records a window reached another way (a module docked in a main window).
  void Record(const QString& via, const QWidget& window);

  // How deep the walk goes: the controls of the windows it reaches are
  // pressed in turn (PressEach), down to this many windows below the one
  // the test walks.
  int MaxDepth = 2;
  // Walks into a window reached by Via, unless it lies too deep.
  void Enter(const QString& via, QWidget& window);

  // The windows of the walk that the gallery lacks, one line each.
  QStringList Missing(const QStringList& gallery) const;
  // The gallery's pictures of the windows of the walk.
  QStringList Pictures(const QStringList& gallery) const;

 private:
  bool IsWindow(const QWidget& widget) const;
  int level_ = 0;
};

// Triggers, within a window, each enabled entry and each push or tool
// button that does not act at once; the windows these open are recorded,
// walked in turn (TWindowWalk::Enter) and closed. Buttons and entries
// already pressed (in Done) are skipped.
void PressEach(TWindowWalk& walk, const QString& via, QWidget& window, QSet<QObject*>& done);

// Closes a window the walk opened as its user would (its frame, for an MDI
// child): freed when it frees itself on closing, else hidden for its
// opener to show again.
void CloseWindow(QWidget* window);

}  // namespace talmaro::test
