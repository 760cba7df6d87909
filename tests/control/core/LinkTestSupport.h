#pragma once
// A command channel and a simulated controller on loopback ports, with a
// private settings file, for the tests of the controller link.

#include <QDir>
#include <QHostAddress>
#include <QMap>
#include <QSignalSpy>
#include <memory>

#include "framesim/FrameSimulator.h"
#include "support/TestUtil.h"
#include "control/core/uNetwork.h"

namespace talmaro::test {

// The replies a link handed to its hooks: (word index, field text).
using TReplyLog = QList<QPair<int, QByteArray>>;

// Registers a hook on every word of the table that logs the reply.
inline void RecordReplies(TdmNetwork& link, TReplyLog& into) {
  for (int i = 0; i < rwReplyWordCount; ++i)
    link.SetReplyHook(i, [&into](int word, QByteArrayView fields) { into << qMakePair(word, fields.toByteArray()); });
}

class LinkFixtureBase {
 public:
  LinkFixtureBase() {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(dir_.path(), "TalmaroLVC");
  }
  ~LinkFixtureBase() {
    link_.reset();
    sim_.reset();
    scope_.reset();
    QDir(MirrorFolder()).removeRecursively();
  }

  // Writes the settings file: [CONTROLLER] Connect=1, the simulator's clock
  // port and the extra keys given as "SECTION/Key" -> value.
  void WriteSettings(const QMap<QString, QString>& extra = {}) {
    QMap<QString, QMap<QString, QString>> sections;
    sections["REGISTRY"]["UPDATED"] = "1";
    sections["CONTROLLER"]["Connect"] = "1";
    if (sim_) sections["CONTROLLER"]["TIMEPORT"] = QString::number(sim_->TimePort());
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
      const QStringList p = it.key().split('/');
      sections[p[0]][p[1]] = it.value();
    }
    QByteArray text;
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
      text += "[" + s.key().toLatin1() + "]\n";
      for (auto k = s.value().cbegin(); k != s.value().cend(); ++k)
        text += k.key().toLatin1() + "=" + k.value().toLatin1() + "\n";
    }
    dir_.write("TalmaroLVC.INI", text);
  }

  sim::TFrameSimulator& StartSim() {
    sim_ = std::make_unique<sim::TFrameSimulator>();
    EXPECT_TRUE(sim_->Start(QHostAddress::LocalHost, 0, 0));
    sim_->BindDatagramSource(QHostAddress::LocalHost);
    return *sim_;
  }

  // A link to the simulator; the computer's clock is never touched.
  TdmNetwork& MakeLink(const QString& host = "127.0.0.1", quint16 port = 0) {
    link_ = std::make_unique<TdmNetwork>(host, "CLIENT", port ? port : sim_->CommandPort());
    link_->ClockSetter = [this](const QDateTime& t) {
      clockSets_ << t;
      return true;
    };
    return *link_;
  }

  // Opens the link and waits until the simulator has its hello; the
  // Connected signal is bound so that the connected flag is set.
  bool OpenAndWait(TdmNetwork& link) {
    QObject::connect(&link, &TdmNetwork::Connected, [] {});
    link.Open();
    return WaitUntil([&] { return sim_->StationCount() > 0 && !sim_->StationHello(0).isEmpty() && link.IsConnected(); });
  }

  // Waits until the simulator has received N lines with this word.
  bool WaitForWord(const QByteArray& word, int n = 1, int ms = 5000) {
    return WaitUntil([&] { return sim_->ReceivedWord(word).size() >= n; }, ms);
  }

  TempDir dir_;
  std::unique_ptr<ProgramPathScope> scope_;
  std::unique_ptr<sim::TFrameSimulator> sim_;
  std::unique_ptr<TdmNetwork> link_;
  QList<QDateTime> clockSets_;
};

}  // namespace talmaro::test
