// Every reply handler fed what a faulty controller might send: truncated
// fields, extra fields, ids and positions out of range, text that is not
// hex, nothing at all. The model keeps its invariants and the link goes on.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "control/core/LiveStationTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

class ReplyBadInput : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    Offline();
  }
};

// The faulty forms of one well-formed field text.
QList<QPair<QString, QByteArray>> BadForms(const QByteArray& fields) {
  QByteArray nonHex = fields;
  for (qsizetype i = 0; i < nonHex.size(); i += 3) nonHex[i] = "ZG-"[i % 3];
  QByteArray wide = fields;
  for (char& c : wide) c = 'F';
  QByteArray high = fields;
  for (qsizetype i = 0; i < high.size(); i += 4) high[i] = '7';
  return {{"empty", ""},
          {"one digit", fields.left(1)},
          {"half", fields.left(fields.size() / 2)},
          {"one digit short", fields.left(std::max<qsizetype>(0, fields.size() - 1))},
          {"extra record", fields + fields.left(5)},
          {"extra fields", fields + "0102FFFF7FFF00"},
          {"all FF", wide},
          {"high ids", high},
          {"not hex", nonHex},
          {"lower case", fields.toLower()},
          {"odd 00 inside", "00" + fields}};
}

}  // namespace

TEST_F(ReplyBadInput, EveryHandlerKeepsTheModelConsistent) {
  // The alarm address is set, but the mail server is refused: a mail that
  // fails is reported, the line handled.
  K(QStringLiteral("UPDATE Users SET DESTEMAIL = 'ops@example.org', HOST = '127.0.0.1' WHERE IdUser = 1"));
  const ClosedTcpPort closed;
  inst.WriteSetting(QStringLiteral("EMAIL_ALARM"), QStringLiteral("PORT"), QString::number(closed.port()));
  QStringList failures;
  QObject::connect(link.get(), &TdmNetwork::ReplyFailed,
                   [&](const QString& word, const QString& message) { failures << word + ": " + message; });
  for (const auto& [word, fields] : SampleReplies()) {
    const std::string name(kReplyWords[static_cast<size_t>(word)]);
    for (const auto& [form, text] : BadForms(fields)) {
      SCOPED_TRACE(name + " / " + form.toStdString());
      Feed(name.c_str(), text);
      ExpectConsistent();
    }
  }
  // Only alarm mails failed, each once with its own message.
  for (const QString& f : failures) EXPECT_TRUE(f.startsWith("ALARM: ")) << f.toStdString();
  // The link still reads good replies.
  model->CrossPoints().Clear();
  Feed("CROSSPOINT", "000A001401");
  EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr);
}

TEST_F(ReplyBadInput, RandomFieldsForEveryWord) {
  QRandomGenerator random(7);
  const char digits[] = "0123456789ABCDEFabcdefZ ";
  for (int round = 0; round < 20; ++round)
    for (int word = 0; word < rwReplyWordCount; ++word) {
      QByteArray text;
      const int length = static_cast<int>(random.bounded(0, 160));
      for (int i = 0; i < length; ++i) text += digits[random.bounded(static_cast<int>(sizeof digits - 1))];
      Feed(kReplyWords[static_cast<size_t>(word)].data(), text);
    }
  ExpectConsistent();
}
