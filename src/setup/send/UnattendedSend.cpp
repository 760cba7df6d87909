#include "setup/send/UnattendedSend.h"

#include <stdexcept>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/SendLog.h"
#include "setup/send/SendSession.h"
#include "setup/send/SetupCommandLine.h"
#include "setup/send/uUploadBook.h"

namespace talmaro {

QString RunUnattendedSend(const TSetupCommandLine& line, TSendSession& session, TUnattendedSendFeedback& feedback,
                          int* exitCode) {
  feedback.Job = line.BatchTag;
  const auto ended = [exitCode](int code) {
    if (exitCode) *exitCode = code;
  };
  ended(uecSent);
  try {
    if (!session.Engine) session.Engine = std::make_unique<TdmSQLEngine>();
    TdmSQLEngine& engine = *session.Engine;
    engine.DataDir = line.Folder;
    // A kernel it cannot use ends the send with its reason alone: nobody is
    // at a screen to be shown the box of a start with windows, nor asked
    // to try again while another program holds it.
    if (!engine.TryOpenKernel()) {
      ended(engine.KernelInUse ? uecDatabaseInUse : uecDatabasesUnusable);
      return engine.KernelRefusal;
    }
    if (!session.Kernel) session.Kernel = std::make_unique<TdmKernel>(&engine);
    TdmBook::RegisterWithEngine(engine, *session.Kernel);
    try {
      engine.OpenBook(1);
    } catch (const EDatabaseError& e) {
      ended(e.InUse() ? uecDatabaseInUse : uecDatabasesUnusable);
      return e.Message();
    }
    struct TCloseBook {
      TdmSQLEngine& e;
      ~TCloseBook() {
        try {
          e.OpenBook(-1);
        } catch (const std::exception& ex) {
          qCWarning(lcSend) << "closing the book after the send:" << ex.what();
        }
      }
    } closeBook{engine};
    qCInfo(lcSend) << "unattended send of book 1 from" << line.Folder << "job" << line.BatchTag
                   << (line.GenerateOnly ? "(generation only)" : "");
    TUploadBook send(session, feedback);
    send.RunUnattended(line.GenerateOnly);
  } catch (const std::exception& e) {
    // The caller says it, once.
    ended(uecFailed);
    return QString::fromUtf8(e.what());
  }
  return {};
}

}  // namespace talmaro
