#pragma once
// What the engineer's journey through TalmaroSetup drives its windows and
// frames with: a typed wait for a modal dialog that another dialog opens,
// choosing a grid row by its text, and the unattended send by the real
// program with the records its receiver "TfmSendConfigs" hears.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLocalServer>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "support/ModalDriver.h"

namespace talmaro::test {

// Closes a modal dialog that is still open, failing the test.
inline void CloseIfOpen(QDialog& dialog) {
  if (!dialog.isVisible()) return;
  ADD_FAILURE() << dialog.metaObject()->className() << " stayed open";
  dialog.reject();
}

// Runs Job on the next modal dialog of type T once it is the active modal
// window (within five seconds); fails the test when none comes. Armed
// before the action that opens the dialog, it also reaches a dialog that
// another dialog opens, which WhileModal cannot.
template <class T>
void WhenModal(std::function<void(T&)> job) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, job = std::move(job)] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && ++*ticks < 1000) return;
    timer->stop();
    timer->deleteLater();
    ASSERT_NE(dialog, nullptr) << "no " << T::staticMetaObject.className();
    job(*dialog);
    CloseIfOpen(*dialog);
  });
  timer->start(5);
}

// Runs Open, which shows a T modally, and Act on it once it is the active
// modal window; true when it came. A dialog that Act left open is closed
// (and the test failed), so that a refusal never hangs the run.
template <class T>
bool Drive(const std::function<void()>& open, const std::function<void(T&)>& act) {
  return WhileModal<T>(open, [&](T& dialog) {
    act(dialog);
    CloseIfOpen(dialog);
  });
}

// Makes the row whose Column shows Text the current one; false when no row
// does.
bool SelectRow(QTableView* grid, const QString& text, int column = 0);
bool SelectItem(QTreeWidget* tree, const QString& text);

// One WM_COPYDATA record of the unattended send.
struct TSendRecord {
  quint32 Handle = 0;
  quint32 Code = 0;
  QByteArray Text;  // without its zero byte
};

// The real TalmaroSetup copied into a program folder and run there without
// a display, with the receiver "TfmSendConfigs" listening in the folder's
// private temporary folder.
class TUnattendedRun {
 public:
  // Copies the program (and its dictionary) into Folder and makes its
  // private folders; false (with the test failed) when it cannot.
  bool Prepare(const QString& folder);
  // Runs it with these parameters; its exit code (-1 when it crashed).
  int Run(const QStringList& parameters);
  // The records heard, one a connection, in their order.
  QList<TSendRecord> Records() const;
  quint32 Pid() const { return pid_; }
  QByteArray Output() const { return output_; }

 private:
  bool Complete() const;

  QString folder_;
  QLocalServer server_;
  QList<QByteArray> buffers_;
  QProcess process_;
  quint32 pid_ = 0;
  QByteArray output_;
};

}  // namespace talmaro::test
