/*
 * Runs a controller link against a simulator in the same process and records what passes between
 * them. StartSim() comes first, as the settings and the link take their ports from the simulator;
 * then the link is made, opened and waited for. The fixture owns both objects.
 */
#include "support/live/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace talmaro::test {

void RecordReplies(TdmNetwork& link, TReplyLog& into) {
  // The hooks keep a reference to the log, so it must outlive them; the field bytes are copied
  // because a view does not own them.
  for (int i = 0; i < rwReplyWordCount; ++i)
    link.SetReplyHook(i, [&into](int word, QByteArrayView fields) { into << qMakePair(word, fields.toByteArray()); });
}

LinkFixtureBase::LinkFixtureBase() {
  QDir(MirrorFolder()).removeRecursively();
  scope_ = std::make_unique<ProgramPathScope>(dir_.path(), "TalmaroLVC");
}

LinkFixtureBase::~LinkFixtureBase() {
  // The link goes first: its clock hook writes to clockSets_, a member that would otherwise be
  // destroyed before it. The mirror folder is emptied last, when nothing is left to write to it.
  link_.reset();
  sim_.reset();
  scope_.reset();
  QDir(MirrorFolder()).removeRecursively();
}

void LinkFixtureBase::WriteSettings(const QMap<QString, QString>& extra) {
  QMap<QString, QMap<QString, QString>> sections;
  sections["REGISTRY"]["UPDATED"] = "1";
  sections["CONTROLLER"]["Connect"] = "1";
  // Without an earlier StartSim() the key is left out.
  if (sim_) sections["CONTROLLER"]["TIMEPORT"] = QString::number(sim_->TimePort());
  // Extra keys come after the defaults and replace them: "CONTROLLER/Connect" with "0" turns
  // Connect off. A key needs its slash, as p[1] is read unchecked.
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

sim::TFrameSimulator& LinkFixtureBase::StartSim() {
  sim_ = std::make_unique<sim::TFrameSimulator>();
  EXPECT_TRUE(sim_->Start(QHostAddress::LocalHost, 0, 0)) << sim_->ListenError().toStdString();
  sim_->BindDatagramSource(QHostAddress::LocalHost);
  return *sim_;
}

TdmNetwork& LinkFixtureBase::MakeLink(const QString& host, quint16 port) {
  // Port 0 stands for the simulator's port and needs a running simulator; another port does not.
  link_ = std::make_unique<TdmNetwork>(host, "CLIENT", port ? port : sim_->CommandPort());
  link_->ClockSetter = [this](const QDateTime& t) {
    clockSets_ << t;
    return true;
  };
  return *link_;
}

bool LinkFixtureBase::OpenAndWait(TdmNetwork& link) {
  QObject::connect(&link, &TdmNetwork::Connected, [] {});
  link.Open();
  // The station count is tested first, so that station 0 is asked for only once it exists.
  return WaitUntil([&] { return sim_->StationCount() > 0 && !sim_->StationHello(0).isEmpty() && link.IsConnected(); });
}

bool LinkFixtureBase::WaitForWord(const QByteArray& word, int n, int ms) {
  return WaitUntil([&] { return sim_->ReceivedWord(word).size() >= n; }, ms);
}

}  // namespace talmaro::test
