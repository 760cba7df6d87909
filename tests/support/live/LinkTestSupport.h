#pragma once
// A command channel and a simulated controller on loopback ports, with a
// private settings file, for the tests of the controller link.

#include <QDir>
#include <QHostAddress>
#include <QMap>
#include <QSignalSpy>
#include <memory>

#include "control/core/uNetwork.h"
#include "framesim/FrameSimulator.h"
#include "support/TestUtil.h"

namespace talmaro::test {

// The replies a link handed to its hooks: (word index, field text).
using TReplyLog = QList<QPair<int, QByteArray>>;

// Registers a hook on every word of the table that logs the reply.
void RecordReplies(TdmNetwork& link, TReplyLog& into);

class LinkFixtureBase {
 public:
  LinkFixtureBase();
  ~LinkFixtureBase();

  // Writes the settings file: [CONTROLLER] Connect=1, the simulator's clock
  // port and the extra keys given as "SECTION/Key" -> value.
  void WriteSettings(const QMap<QString, QString>& extra = {});

  sim::TFrameSimulator& StartSim();

  // A link to the simulator; the computer's clock is never touched.
  TdmNetwork& MakeLink(const QString& host = "127.0.0.1", quint16 port = 0);

  // Opens the link and waits until the simulator has its hello; the
  // Connected signal is bound so that the connected flag is set.
  bool OpenAndWait(TdmNetwork& link);

  // Waits until the simulator has received N lines with this word.
  bool WaitForWord(const QByteArray& word, int n = 1, int ms = 5000);

  TempDir dir_;
  std::unique_ptr<ProgramPathScope> scope_;
  std::unique_ptr<sim::TFrameSimulator> sim_;
  std::unique_ptr<TdmNetwork> link_;
  QList<QDateTime> clockSets_;
};

}  // namespace talmaro::test
