// The controller's event log and GPIO log decoders over bytes: every event
// type's detail text, the optional head, the millisecond counter carried
// across files, names and the source address, and damaged files (cut
// records, lengths past the end, records without their end) that keep the
// rows read so far.

#include <gtest/gtest.h>

#include <QMap>

#include "control/core/EventLogFile.h"
#include "control/core/GpioLogFile.h"

namespace talmaro::test {
namespace {

// A record: head (time, user, source, length, type), data, closing FF.
QByteArray Record(int type, const QByteArray& data, int hour = 10, int minute = 0, int second = 0, int user = 0,
                  int source = 0, int length = -1, const QByteArray& tail = QByteArray("\xFF", 1)) {
  // Callers may claim a length that differs from the data, as the damaged-file test does with 500
  // for five bytes. The default of -1 takes the real size.
  if (length < 0) length = static_cast<int>(data.size());
  QByteArray r;
  r.append(char(hour)).append(char(minute)).append(char(second));
  // Two-byte fields go high byte first, so user 5 becomes 00 05 and source 0x0A05 becomes 0A 05.
  // Three time bytes, three such fields and the type make a head of 10 bytes, which the cut
  // lengths in the damaged-file test rely on.
  r.append(char(user >> 8)).append(char(user & 0xFF));
  r.append(char(source >> 8)).append(char(source & 0xFF));
  r.append(char(length >> 8)).append(char(length & 0xFF));
  r.append(char(type));
  return r + data + tail;
}

// Takes ints so that values above 127, such as 0xFF, can be listed without a cast; each one is
// narrowed to a single byte.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

// Names of a small fixture: inputs "In<tdm>", outputs "Out<tdm>", logic
// lines "LI<id>" and "LO<id>", user 5 "anna", alarm 7 "Fire", GPO 3 "Door".
TEventLogNames FixtureNames() {
  TEventLogNames n;
  n.PhysicLine = [](int tdm, bool in) -> QString {
    // The name is built from the number and the direction passed in, so an expected text such as
    // "In1 => Out2" also proves which bytes were read as input and which as output.
    return (in ? QStringLiteral("In") : QStringLiteral("Out")) + QString::number(tdm);
  };
  n.LogicLine = [](int id, bool in) -> QString {
    return (in ? QStringLiteral("LI") : QStringLiteral("LO")) + QString::number(id);
  };
  // An empty string means the id has no name. The decoder then puts its own text in place:
  // "Unknow" for a user, "UNKNOWN" for an alarm or a GPO.
  n.UserName = [](int id) { return id == 5 ? QStringLiteral("anna") : QString(); };
  n.AlarmName = [](int id) { return id == 7 ? QStringLiteral("Fire") : QString(); };
  n.GpoName = [](int id) { return id == 3 ? QStringLiteral("Door") : QString(); };
  n.Action = [](int id, const QDateTime&, QString& type, QString& name) {
    // Data bytes 1, 2 form the id 0x0102. Returning false reports the action as not found, which
    // makes the decoder drop the whole event and not just its detail line.
    if (id != 0x0102) return false;
    type = QStringLiteral("MACRO");
    name = QStringLiteral("Morning");
    return true;
  };
  return n;
}

// Gives each test its own decoder with the fixture names and the first two octets of the station's
// address. Rows, keys and the millisecond count build up over successive Decode calls, so a test
// that wants a fresh start calls Clear, which leaves the name callbacks in place.
class EventLogDecode : public ::testing::Test {
 public:
  EventLogDecode() {
    decoder.Names = FixtureNames();
    decoder.AddressPrefix = QStringLiteral("192.168.");
  }
  QStringList DetailTexts() const {
    QStringList out;
    for (const TMemLogDetailRow& d : decoder.Details) out << d.DetailData;
    return out;
  }
  // The date is handed to Decode separately from the file name, so tests that do not care about
  // the name pass just "x.log".
  const QDate day{2026, 12, 14};
  TEventLogDecoder decoder;
};

// Decodes one record per case and compares the event's name and its detail lines, including the
// fallback texts for unknown ids, sources and modes.
TEST_F(EventLogDecode, EveryEventTypeGivesItsDetailLines) {
  struct Case {
    const char* name;
    int type;
    QByteArray data;
    int formatByte;  // -1: no head
    QString eventText;
    QStringList details;
  };
  // Crosspoint data comes in groups of five bytes: input, output, on or off. The first case has 11
  // bytes, so two groups are read and the odd 9 is ignored. Outputs above 255 show the byte order:
  // 1, 0 is 256. A gain byte of 32 reads as 0.0 db for an input or output, but a crosspoint gain
  // reads 0.0 db at 0. With a head, GPO data starts with a frame id: 2, 4, 9, 1, 0, 0 is frame 2,
  // GPO 4, mode 9, duration 256, state off. Without one, the frame is shown as 0.
  const QList<Case> cases = {
      {"crosspoint, on and off, a short tail ignored",
       0,
       Bytes({0, 1, 0, 2, 1, 0, 3, 0, 4, 0, 9}),
       -1,
       "Crosspoint",
       {"CONNECT: In1 => Out2", "DISCONNECT: In3 => Out4"}},
      {"salvo as crosspoints", 9, Bytes({0, 5, 1, 0, 1}), -1, "Salvo", {"CONNECT: In5 => Out256"}},
      {"input gain", 1, Bytes({0, 8, 32}), -1, "Input Gain", {"INPUT GAIN: 0.0  db => In8"}},
      {"output gain", 2, Bytes({0, 9, 32}), -1, "Output Gain", {"OUTPUT GAIN: 0.0  db => Out9"}},
      {"crosspoint gain",
       3,
       Bytes({0, 1, 0, 2, 0}),
       -1,
       "Crosspoint Gain",
       {"CROSSPOINT GAIN: 0.0 db => In1 <=> Out2"}},
      {"alarm on from the controller", 4, Bytes({0, 0, 7, 1}), -1, "Alarm", {"ALARM [ON]: Source CONTROLLER: Fire"}},
      {"alarm paused by a user", 4, Bytes({1, 0, 7, 1}), -1, "Alarm", {"ALARM [Paused]: Source USER: Fire"}},
      {"alarm enabled by a user", 4, Bytes({2, 0, 7, 0}), -1, "Alarm", {"ALARM [Enabled]: Source USER: Fire"}},
      {"alarm of an unknown source and event",
       4,
       Bytes({6, 0, 8, 0}),
       -1,
       "Alarm",
       {"ALARM [OFF]: Source UNKNOWN:6: UNKNOWN"}},
      {"protection", 5, Bytes({0, 1, 0, 2, 4}), -1, "Protection", {"PROTECTION PRIORITY [4]: LI1 <=> LO2"}},
      {"connection", 6, Bytes({0, 3, 0, 4, 9}), -1, "Connection", {"CONNECTION PRIORITY [9]: LI3 <=> LO4"}},
      {"action found", 7, Bytes({1, 2}), -1, "Action", {"MACRO : Morning"}},
      {"GPO without head: no frame id",
       8,
       Bytes({3, 1, 0, 20, 1}),
       -1,
       "GPO State Change",
       {"IDFrame 0 GPO Door: STATE [ON], ACTIVATION MODE [PULSE], DURATION [20]"}},
      {"GPO with head: frame id first",
       8,
       Bytes({2, 4, 9, 0x01, 0x00, 0}),
       1,
       "GPO State Change",
       {"IDFrame 2 GPO UNKNOWN: STATE [OFF], ACTIVATION MODE [UNKNOWN], DURATION [256]"}},
      {"new config", 10, Bytes({1}), -1, "New Config", {"AUDIO RESET: YES"}},
      {"new config without reset", 10, Bytes({0}), -1, "New Config", {"AUDIO RESET: NO"}},
      {"reload config", 11, Bytes({4}), -1, "Reload Config", {"CONFIGURATION RELOADED: LOGIC ACTIONS"}},
      {"reload of an unknown part", 11, Bytes({7}), -1, "Reload Config", {"CONFIGURATION RELOADED: UNKNOWN"}},
      {"unknown type: no detail", 12, Bytes({1, 2, 3}), -1, "UNKNOWN [12]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the rows of the previous case would stay in Log, and both the size check and
    // the expected key of 1 would fail.
    decoder.Clear();
    // The optional head is an FF followed by the format byte, placed once before the first record.
    QByteArray file = c.formatByte < 0 ? QByteArray() : Bytes({0xFF, c.formatByte});
    file += Record(c.type, c.data);
    ASSERT_TRUE(decoder.Decode(file, day, "261214.log")) << decoder.Error().toStdString();
    ASSERT_EQ(decoder.Log.size(), 1u);
    EXPECT_EQ(decoder.Log[0].EventType, c.eventText);
    EXPECT_EQ(DetailTexts(), c.details);
    for (std::size_t i = 0; i < decoder.Details.size(); ++i) {
      // Key ties a detail line to its event, while DetailKey counts the lines within that event
      // from 1. The two crosspoint lines therefore share Key 1 and have DetailKey 1 and 2.
      EXPECT_EQ(decoder.Details[i].Key, 1);
      EXPECT_EQ(decoder.Details[i].DetailKey, static_cast<int>(i) + 1);
    }
  }
}

// User 0 is shown as the controller although the fixture has no name for it; user 5 is found by
// name, and user 6 gets the fallback text.
TEST_F(EventLogDecode, RecordHeadGivesUserSourceAndDate) {
  QByteArray file = Record(10, Bytes({0}), 8, 30, 15, 0, 0x0A05) + Record(10, Bytes({0}), 8, 30, 16, 5) +
                    Record(10, Bytes({0}), 8, 30, 17, 6);
  ASSERT_TRUE(decoder.Decode(file, day, "261214.log"));
  ASSERT_EQ(decoder.Log.size(), 3u);
  // The source's low byte comes first in the address: 0x0A05 gives 005 and then 010, each padded
  // to three digits and added to the prefix.
  EXPECT_EQ(decoder.Log[0].SourceAddress, "192.168.005.010");
  EXPECT_EQ(decoder.Log[0].UserName, "CONTROLLER");
  EXPECT_EQ(decoder.Log[1].UserName, "anna");
  EXPECT_EQ(decoder.Log[1].UserId, 5);
  EXPECT_EQ(decoder.Log[2].UserName, "Unknow");
  EXPECT_EQ(decoder.Log[0].Date, day);
  EXPECT_EQ(decoder.Log[0].Time, QTime(8, 30, 15));
  EXPECT_EQ(decoder.Log[2].Key, 3);
  // Without the station's address only the frame's octets remain.
  decoder.Clear();
  decoder.AddressPrefix.clear();
  ASSERT_TRUE(decoder.Decode(Record(10, Bytes({0}), 1, 0, 0, 0, 0x0A05), day, "x.log"));
  EXPECT_EQ(decoder.Log[0].SourceAddress, "005.010");
}

// The log stores whole seconds, so the decoder numbers records of the same second in the
// milliseconds. File a ends at 10:00:00.001, file b goes on with .002, and its second record, at
// 10:00:01, starts again at .000.
TEST_F(EventLogDecode, RecordsOfOneSecondKeepTheirOrderAcrossFiles) {
  ASSERT_TRUE(decoder.Decode(QByteArray(Record(10, Bytes({0})) + Record(10, Bytes({0}))), day, "a.log"));
  // The next file goes on counting while the second stays the same, and
  // restarts with a new second.
  ASSERT_TRUE(decoder.Decode(QByteArray(Record(10, Bytes({0})) + Record(10, Bytes({0}), 10, 0, 1)), day, "b.log"));
  ASSERT_EQ(decoder.Log.size(), 4u);
  EXPECT_EQ(decoder.Log[0].Time, QTime(10, 0, 0, 0));
  EXPECT_EQ(decoder.Log[1].Time, QTime(10, 0, 0, 1));
  EXPECT_EQ(decoder.Log[2].Time, QTime(10, 0, 0, 2));
  EXPECT_EQ(decoder.Log[3].Time, QTime(10, 0, 1, 0));
  EXPECT_EQ(decoder.Log[3].Key, 4) << "keys go on across files";
}

// A row whose time cannot be built stays in the log at 0:00 but gets no detail lines. It still
// uses up a key.
TEST_F(EventLogDecode, BadTimesKeepTheirRowWithoutDetails) {
  // Midnight is a valid time; hour 24 is not, and its data is still passed
  // over, even when it holds an FF.
  QByteArray file = Record(10, Bytes({1}), 0, 0, 0) + Record(0, Bytes({0, 0xFF, 0, 1, 1}), 24, 0, 0) +
                    Record(11, Bytes({1}), 0, 0, 0);
  ASSERT_TRUE(decoder.Decode(file, day, "x.log")) << decoder.Error().toStdString();
  ASSERT_EQ(decoder.Log.size(), 3u);
  EXPECT_EQ(decoder.Log[1].Time, QTime(0, 0));
  EXPECT_EQ(DetailTexts(), QStringList({"AUDIO RESET: YES", "CONFIGURATION RELOADED: SCHEDULER"}));
  // The bad row took key 2, so the second detail line belongs to event 3.
  EXPECT_EQ(decoder.Details[1].Key, 3);

  // The 1001st record of one second.
  decoder.Clear();
  QByteArray many;
  // Milliseconds 0 to 999 number the first 1000 records. The last one would need 1000, which is no
  // valid time, so it is treated like hour 24: the row stays at 0:00 and 1000 detail lines remain.
  for (int i = 0; i < 1001; ++i) many += Record(10, Bytes({1}));
  ASSERT_TRUE(decoder.Decode(many, day, "x.log"));
  EXPECT_EQ(decoder.Log[999].Time, QTime(10, 0, 0, 999));
  EXPECT_EQ(decoder.Log[1000].Time, QTime(0, 0));
  EXPECT_EQ(decoder.Details.size(), 1000u);
}

// An action that the lookup does not find leaves neither a row nor a gap in the keys. Of three
// records the id 0x0009 is dropped, and the next two get keys 1 and 2. This differs from a bad
// time, which keeps its row.
TEST_F(EventLogDecode, UnfoundActionDropsItsEvent) {
  QByteArray file = Record(7, Bytes({0, 9})) + Record(7, Bytes({1, 2})) + Record(10, Bytes({0}));
  ASSERT_TRUE(decoder.Decode(file, day, "x.log"));
  ASSERT_EQ(decoder.Log.size(), 2u);
  EXPECT_EQ(decoder.Log[0].EventType, "Action");
  EXPECT_EQ(decoder.Log[0].Key, 1);
  EXPECT_EQ(decoder.Log[1].Key, 2);
  EXPECT_EQ(decoder.Details[0].Key, 1);
  EXPECT_EQ(decoder.Details[1].Key, 2);
}

TEST_F(EventLogDecode, ActionIsLookedUpAtTheEventsTime) {
  QDateTime seen;
  // Replaces the fixture's lookup to catch the moment it is asked about; returning true keeps the
  // event.
  decoder.Names.Action = [&](int, const QDateTime& when, QString& type, QString& name) {
    seen = when;
    type = name = QStringLiteral("x");
    return true;
  };
  ASSERT_TRUE(decoder.Decode(Record(7, Bytes({1, 2}), 13, 14, 15), day, "x.log"));
  // The moment joins the day passed to Decode with the record's own time; as the first record of
  // its second it has 0 milliseconds.
  EXPECT_EQ(seen, QDateTime(day, QTime(13, 14, 15)));
}

TEST_F(EventLogDecode, DataBeforeTheEndIsPassedOver) {
  // Bytes the decoder does not read, up to the FF, belong to the record.
  QByteArray file = Record(10, Bytes({1, 2, 3, 4})) + Record(12, Bytes({5, 6})) + Record(11, Bytes({2}));
  ASSERT_TRUE(decoder.Decode(file, day, "x.log"));
  ASSERT_EQ(decoder.Log.size(), 3u);
  EXPECT_EQ(DetailTexts(), QStringList({"AUDIO RESET: YES", "CONFIGURATION RELOADED: ACTIONS"}));
}

// Puts one intact record before each kind of damage. Decode must return false and name the file in
// its error, yet leave the intact record's row and detail line readable.
TEST_F(EventLogDecode, DamagedFilesKeepTheRowsReadSoFar) {
  const QByteArray good = Record(10, Bytes({1}));
  struct Case {
    const char* name;
    QByteArray tail;
  };
  // A cut at 6 bytes falls inside the 10-byte head. A cut at 12 leaves two of the alarm's four
  // data bytes. The last two cases have whole data but no FF before the file stops, once with
  // nothing after it and once with three more bytes.
  const QList<Case> cases = {
      {"cut inside a record head", Record(10, Bytes({1})).left(6)},
      {"cut inside fixed event data", Record(4, Bytes({0, 0, 7, 1})).left(12)},
      {"a length running past the file", Record(0, Bytes({0, 1, 0, 2, 1}), 10, 0, 0, 0, 0, 500)},
      {"a record without its end", Record(10, Bytes({1}), 10, 0, 0, 0, 0, -1, QByteArray())},
      {"a record ending in data bytes", Record(10, Bytes({1}), 10, 0, 0, 0, 0, -1, Bytes({1, 2, 3}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decoder.Clear();
    EXPECT_FALSE(decoder.Decode(QByteArray(good + c.tail), day, "261214.log"));
    EXPECT_TRUE(decoder.Error().contains("261214.log"));
    // At least one row is asked for, not exactly one, so the test leaves open whether the damaged
    // record gets a row of its own.
    ASSERT_GE(decoder.Log.size(), 1u);
    EXPECT_EQ(decoder.Details.front().DetailData, "AUDIO RESET: YES");
  }
}

// A file without records is valid, whether it is empty or holds just the two head bytes.
TEST_F(EventLogDecode, HeadAndEmptyFiles) {
  ASSERT_TRUE(decoder.Decode(QByteArray(), day, "x.log"));
  EXPECT_TRUE(decoder.Log.empty());
  ASSERT_TRUE(decoder.Decode(Bytes({0xFF, 3}), day, "x.log"));
  EXPECT_EQ(decoder.FormatByte(), 3);
  EXPECT_TRUE(decoder.Log.empty());
  // A lone FF is no head: it is read as a record and is cut short.
  EXPECT_FALSE(decoder.Decode(Bytes({0xFF}), day, "x.log"));
  // There was no Clear after the head with 3, so this shows that Decode itself resets the format
  // byte when a file has no head.
  EXPECT_EQ(decoder.FormatByte(), 0);
}

TEST(EventLogNames, DatesFromFileNamesAndAddressPrefix) {
  struct Case {
    const char* name;
    QDate date;
  };
  const QList<Case> cases = {
      {"261214.log", QDate(2026, 12, 14)},
      {"000101x.log", QDate(2000, 1, 1)},
      {"261314.log", QDate()},
      {"2612.log", QDate()},
      {"ab1214.log", QDate()},
      {"26-1-1.log", QDate()},
  };
  for (const Case& c : cases) EXPECT_EQ(EventLogFileDate(QString::fromLatin1(c.name)), c.date) << c.name;
  EXPECT_EQ(SourceAddressPrefix("192.168.1.2"), "192.168.");
  EXPECT_EQ(SourceAddressPrefix("10.0.1.2"), "010.000.");
  EXPECT_EQ(SourceAddressPrefix("fe80::1"), "");
  EXPECT_EQ(SourceAddressPrefix(""), "");
}

// --- GPIO log ---------------------------------------------------------------------

QByteArray GpioRecord(int day, int month, int year, int hour, int minute, int second, int slot, int port, int type,
                      int active) {
  // A record is ten bytes with no marker or length, so its place in the file is known just from
  // its offset. The date runs day, month, year, with 26 meaning 2026 and 0 meaning 2000.
  return Bytes({day, month, year, hour, minute, second, slot, port, type, active});
}

// Slot and port are stored from 0 and shown from 1, and the name lookup gets the shown numbers
// along with the stored type plus 1.
TEST(GpioLogRead, RecordsWithSlotsAndPortsFromOneAndTheirNames) {
  TGpioLogReader reader;
  QList<QList<int>> asked;
  reader.Name = [&](int slot, int port, int type) {
    asked.append({slot, port, type});
    // Matches the first record, stored as slot 0, port 0, type 1. Passing the stored numbers on
    // unchanged would miss this name.
    return slot == 1 && port == 1 && type == 2 ? QStringLiteral("Tally") : QString();
  };
  // The third record uses 29 February of a leap year, which must be accepted, and a type of 5,
  // which has no letter and gives an empty text.
  const QByteArray file = GpioRecord(14, 12, 26, 9, 5, 7, 0, 0, 1, 1) + GpioRecord(1, 1, 0, 0, 0, 0, 3, 7, 0, 0) +
                          GpioRecord(29, 2, 24, 23, 59, 59, 0, 0, 5, 200);
  ASSERT_TRUE(reader.Read(file, "log_gpios.dat")) << reader.Error().toStdString();
  ASSERT_EQ(reader.Rows.size(), 3u);
  EXPECT_EQ(reader.Rows[0].DateTime, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
  EXPECT_EQ(reader.Rows[0].Slot, 1);
  EXPECT_EQ(reader.Rows[0].Port, 1);
  EXPECT_EQ(GpioTypeText(reader.Rows[0].Type), "O");
  EXPECT_TRUE(reader.Rows[0].Active);
  EXPECT_EQ(reader.Rows[0].Name, "Tally");
  EXPECT_EQ(reader.Rows[1].Slot, 4);
  EXPECT_EQ(reader.Rows[1].Port, 8);
  EXPECT_EQ(GpioTypeText(reader.Rows[1].Type), "I");
  EXPECT_FALSE(reader.Rows[1].Active);
  EXPECT_EQ(reader.Rows[1].Name, "");
  EXPECT_EQ(GpioTypeText(reader.Rows[2].Type), "");
  EXPECT_TRUE(reader.Rows[2].Active) << "any value but 0 is active";
  EXPECT_EQ(asked[1], QList<int>({4, 8, 1})) << "type + 1: 1 GPI, 2 GPO";
  EXPECT_EQ(reader.Rows[2].Key, 3);

  EXPECT_TRUE(reader.Read(QByteArray(), "log_gpios.dat"));
  // Read starts afresh: the three rows of the previous call are gone, whereas the event log
  // decoder keeps adding to its rows.
  EXPECT_TRUE(reader.Rows.empty());
}

// Reading stops at the first record with an impossible date or time and reports the file by name,
// keeping the rows before it.
TEST(GpioLogRead, DamagedFilesKeepTheRowsBefore) {
  const QByteArray good = GpioRecord(14, 12, 26, 9, 5, 7, 0, 0, 1, 1);
  struct Case {
    const char* name;
    QByteArray tail;
    std::size_t rowsKept;
  };
  // The first case is 13 bytes long, and its one whole record is still read. In the second an
  // intact record follows the bad one; one row kept means that reading does not resume after the
  // damage.
  const QList<Case> cases = {
      {"size not a multiple of 10", Bytes({1, 2, 3}), 1},
      {"day 31 of February", GpioRecord(31, 2, 26, 0, 0, 0, 0, 0, 0, 0) + good, 1},
      {"month 0", GpioRecord(1, 0, 26, 0, 0, 0, 0, 0, 0, 0), 1},
      {"hour 24", GpioRecord(1, 1, 26, 24, 0, 0, 0, 0, 0, 0), 1},
      {"second 60", GpioRecord(1, 1, 26, 1, 0, 60, 0, 0, 0, 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGpioLogReader reader;
    EXPECT_FALSE(reader.Read(QByteArray(good + c.tail), "log_gpios.dat"));
    EXPECT_TRUE(reader.Error().contains("log_gpios.dat"));
    EXPECT_EQ(reader.Rows.size(), c.rowsKept);
  }
}

}  // namespace
}  // namespace talmaro::test

namespace talmaro::test {
namespace {

// A file of every kind of record cut after each of its bytes: a cut that
// falls between records reads cleanly, any other is reported, and no
// detail line outlives its event.
TEST(EventLogCuts, EveryCutIsReadOrReported) {
  // The head is present, so the GPO record below carries six data bytes, starting with its frame
  // id.
  QByteArray file = Bytes({0xFF, 1});
  QList<qsizetype> recordEnds;
  const QList<QPair<int, QByteArray>> records = {
      {0, Bytes({0, 1, 0, 2, 1})}, {1, Bytes({0, 8, 32})},          {4, Bytes({0, 0, 7, 1})},
      {7, Bytes({1, 2})},          {8, Bytes({1, 3, 1, 0, 20, 1})}, {12, Bytes({9})},
  };
  for (const auto& [type, data] : records) {
    file += Record(type, data);
    // Each record adds 11 bytes to its data, so the ends fall at 18, 32, 47, 60, 77 and 89.
    recordEnds << file.size();
  }
  // Starts at 2 because a cut at 1 would leave the lone FF, which is read as a broken record and
  // not as a head.
  for (qsizetype cut = 2; cut <= file.size(); ++cut) {
    TEventLogDecoder decoder;
    decoder.Names = FixtureNames();
    // The view covers the first cut bytes without copying them; file stays unchanged while it is
    // in use.
    const bool ok = decoder.Decode(QByteArrayView(file.constData(), cut), QDate(2026, 12, 14), "x.log");
    EXPECT_EQ(ok, cut == 2 || recordEnds.contains(cut)) << cut;
    EXPECT_EQ(ok, decoder.Error().isEmpty()) << cut;
    // Keys count from 1, so a key above the number of rows would point to an event that was never
    // kept.
    for (const TMemLogDetailRow& d : decoder.Details) EXPECT_LE(d.Key, static_cast<int>(decoder.Log.size())) << cut;
  }
}

}  // namespace
}  // namespace talmaro::test
