/*
 * Swaps the session's picker and schedule opener in for the installed ones, keeps those, and puts
 * them back on destruction. Both handlers hold the session by reference, so it must outlive this
 * object.
 */
#include "control/lvc/LvcBookDialogs.h"

#include <QApplication>

#include "control/lvc/LvcLog.h"
#include "control/views/LvcSession.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro {

TLvcBookDialogs::TLvcBookDialogs(TLvcSession& session) {
  // Several lines of the types, the filter panel hidden, microphone lines
  // kept.
  previousPicker_ = SetSelectLogicLines([&session](QWidget* parent, const QList<int>& types) {
    // Asked for at each call, so the handler follows whichever book the session has then.
    TdmBook* book = session.Book();
    if (!book) {
      qCWarning(lcLvc) << "logic line picker: no book is open";
      return QList<int>();
    }
    std::vector<int> chosen;
    SelectLogicLines(*book, std::vector<int>(types.begin(), types.end()), false, true, chosen, parent);
    return QList<int>(chosen.begin(), chosen.end());
  });
  previousOpener_ =
      SetScheduleDialogOpener([&session](TScheduleDialog which, int idSchedule, bool readOnly, bool asAlarm) {
        TdmBook* book = session.Book();
        if (!book) {
          qCWarning(lcLvc) << "schedule" << idSchedule << "not shown: no book is open";
          return;
        }
        // Null when no window of the program is active; the dialog then has no parent.
        QWidget* parent = QApplication::activeWindow();
        if (which == TScheduleDialog::Settings)
          ShowScheduleSettings(*book, idSchedule, readOnly, asAlarm, parent);
        else
          ShowScheduleStatus(*book, session.Settings, idSchedule, parent);
      });
}

TLvcBookDialogs::~TLvcBookDialogs() {
  // Objects must go in reverse order of creation: if A goes before a later B, B puts A's handlers
  // back although A is gone.
  SetSelectLogicLines(std::move(previousPicker_));
  SetScheduleDialogOpener(std::move(previousOpener_));
}

}  // namespace talmaro
