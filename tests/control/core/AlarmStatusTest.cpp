// The alarm table of the live model kept by the controller's ALARM reports:
// the active count behind the alarm lamp, the texts of the event data, the
// access rule, and the mail to the operator's alarm address through a real
// SMTP server on loopback, whose failure must not stop the link.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "control/core/KeepAliveThread.h"
#include "control/core/LiveStationTestSupport.h"
#include "support/servers/SmtpServer.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

const QString kPassword = QStringLiteral("S3cret!pw");

// Every Qt message while it lives.
class MessageLog {
 public:
  MessageLog() {
    current_ = this;
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { current_->lines << text; });
  }
  ~MessageLog() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  QStringList lines;

 private:
  static inline MessageLog* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

class AlarmStatus : public LiveStation {
 protected:
  // The user's alarm address and mail account on the SMTP server.
  void MailAccount(quint16 port, const QString& address = QStringLiteral("ops@studio.test")) {
    K(QStringLiteral("UPDATE Users SET DESTEMAIL = ?, HOST = '127.0.0.1', EUSER = 'ops', EPWD = ? WHERE IdUser = 1"),
      {address, kPassword});
    inst.WriteSetting(QStringLiteral("EMAIL_ALARM"), QStringLiteral("PORT"), QString::number(port));
  }
  bool StartSmtp() {
    SmtpServer::Options options;
    options.user = QStringLiteral("ops");
    options.password = kPassword;
    if (smtp.Start(options)) return true;
    ADD_FAILURE() << smtp.Error().toStdString();
    return false;
  }
  const TAlarmRow* Row(int hwEvent) const {
    for (const TAlarmRow& r : model->memAlarms.Rows)
      if (r.IdHwEvent == hwEvent) return &r;
    return nullptr;
  }
  static QString Plain(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
  // The text of the card alarm's event data: the analogue card in slot 3
  // and a slot of frame 1 that holds no card.
  QString CardFailData() {
    const QString description =
        SqlValue(Book(), QStringLiteral("SELECT Description FROM BoardModel WHERE IdBoardModel = 1")).toString();
    return QStringLiteral("Board Slot: B03 - QX401 - %1\nBoard Slot not Found: 9\n").arg(description);
  }

  SmtpServer smtp;
};

}  // namespace

TEST_F(AlarmStatus, AnAlarmOnTwiceCountsOnceAndIsMailedEachTime) {
  ASSERT_TRUE(StartSmtp());
  MailAccount(smtp.Port());
  Offline();
  QList<bool> lamp;
  QObject::connect(&model->Events(), &TLiveEvents::AlarmActive, [&](bool on) { lamp << on; });
  Feed("ALARM", "000501");
  Feed("ALARM", "000501");
  EXPECT_EQ(model->ActiveAlarmCount, 1);
  EXPECT_EQ(lamp, QList<bool>{true});
  const TAlarmRow* row = Row(5);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->AlarmON);
  EXPECT_EQ(row->AlarmCondition, 1);
  QList<SmtpServer::Message> mails = smtp.Messages();
  ASSERT_EQ(mails.size(), 2);
  for (const SmtpServer::Message& m : mails) {
    EXPECT_EQ(m.Headers.value("subject"), "Talmaro Message: Alarm CardFail ON");
    EXPECT_EQ(Plain(m.Body).trimmed(), CardFailData().trimmed());
    EXPECT_EQ(m.MailFrom, "ops@studio.test");
    EXPECT_EQ(m.Recipients, QStringList{"ops@studio.test"});
    EXPECT_EQ(m.Login, "ops");
  }
  // Off: one mail more; disabling an alarm that is on: no mail.
  Feed("ALARM", "000500");
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  mails = smtp.Messages();
  ASSERT_EQ(mails.size(), 3);
  EXPECT_EQ(mails[2].Headers.value("subject"), "Talmaro Message: Alarm CardFail OFF");
  Feed("ALARM", "000501");
  Feed("ALARM", "000502");
  EXPECT_EQ(smtp.Messages().size(), 4);
  EXPECT_FALSE(row->AlarmON);
  EXPECT_FALSE(row->IsEnabled);
  EXPECT_EQ(row->AlarmCondition, -1);
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  EXPECT_EQ(lamp, (QList<bool>{true, false, true, false}));
  // A disabled alarm that reports on stays off and is not counted.
  model->HandleAlarmEvent(5, 1, 0);
  EXPECT_FALSE(row->AlarmON);
  EXPECT_EQ(model->ActiveAlarmCount, 0);
}

TEST_F(AlarmStatus, RowsTextsAndAccess) {
  Offline();
  ASSERT_TRUE(model->LoadAlarms());
  ASSERT_EQ(model->memAlarms.RecordCount(), 2) << "the alarm of profile 99 and the one without event are left out";
  const TAlarmRow* card = Row(5);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->AlarmName, "CardFail");
  EXPECT_EQ(card->AlarmAlias, "cf");
  EXPECT_EQ(card->InitDelay, 2500);
  EXPECT_EQ(card->EndDelay, 100);
  EXPECT_EQ(card->SystemEventDesc, "Card Failure");
  EXPECT_EQ(card->EventType, "Alarm");
  EXPECT_EQ(card->MacroONName, "On");
  EXPECT_EQ(card->MacroOFFName, "Off");
  EXPECT_EQ(card->AlarmCondition, 0);
  EXPECT_EQ(Plain(card->AlarmData), CardFailData());
  const TAlarmRow* silence = Row(6);
  ASSERT_NE(silence, nullptr);
  EXPECT_EQ(Plain(silence->AlarmData), "Audio below -40 db\nLine Mic\nLine not Found: 99\n");
  // Events of unknown or forbidden alarms change nothing.
  Feed("ALARM", "000701");
  Feed("ALARM", "006301");
  EXPECT_EQ(model->memAlarms.RecordCount(), 2);
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  // The third state: off, counted out, shown as such.
  Feed("ALARM", "000601");
  EXPECT_EQ(model->ActiveAlarmCount, 1);
  Feed("ALARM", "000603");
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  EXPECT_EQ(silence->AlarmCondition, 3);
  // Reloading starts from nothing and never mails (no address anyway).
  Feed("ALARM", "000501");
  ASSERT_TRUE(model->ReloadAlarms());
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  EXPECT_FALSE(Row(5)->AlarmON);
}

TEST_F(AlarmStatus, ReloadingNeverMailsAndTheSettingSilencesMail) {
  ASSERT_TRUE(StartSmtp());
  MailAccount(smtp.Port());
  Offline();
  Feed("ALARM", "000501");
  ASSERT_EQ(smtp.Messages().size(), 1);
  ASSERT_TRUE(model->ReloadAlarms());
  ASSERT_TRUE(model->LoadAlarms());
  EXPECT_EQ(smtp.Messages().size(), 1);
  inst.WriteSetting(QStringLiteral("EMAIL_ALARM"), QStringLiteral("ACTIVE"), QStringLiteral("0"));
  Feed("ALARM", "000501");
  Feed("ALARM", "000500");
  EXPECT_EQ(smtp.Messages().size(), 1);
  EXPECT_EQ(model->ActiveAlarmCount, 0);
  // Another user without an address: nothing is sent.
  inst.WriteSetting(QStringLiteral("EMAIL_ALARM"), QStringLiteral("ACTIVE"), QStringLiteral("1"));
  userId = 2;
  Feed("ALARM", "000501");
  EXPECT_EQ(smtp.Messages().size(), 1);
}

TEST_F(AlarmStatus, AFailedMailIsReportedOnceAndTheLinkGoesOn) {
  MessageLog log;
  const ClosedTcpPort closed;
  MailAccount(closed.port());
  Online();
  QStringList failures;
  QObject::connect(link.get(), &TdmNetwork::ReplyFailed,
                   [&](const QString& word, const QString& message) { failures << word + ": " + message; });
  sim->SendReply("ALARM", "000501");
  sim->SendReply("CROSSPOINT", "000A001401");
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(1, 2) != nullptr; }));
  EXPECT_EQ(failures, QStringList{"ALARM: Unable to connect to server. Host not found."});
  EXPECT_EQ(model->ActiveAlarmCount, 1) << "the table is updated before the mail";
  ASSERT_NE(link->KeepAliveThread(), nullptr);
  EXPECT_FALSE(link->KeepAliveThread()->Hold()) << "the hold is released after the failed line";
  EXPECT_TRUE(link->IsConnected());
  // Without a receiver the failure goes to the log, once.
  QObject::disconnect(link.get(), &TdmNetwork::ReplyFailed, nullptr, nullptr);
  sim->SendReply("ALARM", "000500");
  ASSERT_TRUE(Sync());
  EXPECT_EQ(log.lines.filter(QStringLiteral("Unable to connect to server")).size(), 1);
  for (const QString& line : log.lines) EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

TEST_F(AlarmStatus, ARefusedLogOnOrMessageIsReported) {
  MessageLog log;
  SmtpServer::Options options;
  options.user = QStringLiteral("ops");
  options.password = QStringLiteral("another");
  ASSERT_TRUE(smtp.Start(options)) << smtp.Error().toStdString();
  MailAccount(smtp.Port());
  Offline();
  QStringList failures;
  QObject::connect(link.get(), &TdmNetwork::ReplyFailed,
                   [&](const QString&, const QString& message) { failures << message; });
  Feed("ALARM", "000501");
  EXPECT_EQ(failures, QStringList{"Unable to connect to server. Host not found."});
  EXPECT_TRUE(smtp.Messages().isEmpty());
  for (const QString& line : log.lines) EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
  // Straight from the model the failure is an exception with the message.
  try {
    model->SendAlarmMail(QStringLiteral("s"), QStringLiteral("b"));
    ADD_FAILURE() << "no exception";
  } catch (const EAlarmMailError& e) {
    EXPECT_EQ(e.Message, "Unable to connect to server. Host not found.");
  }
}
